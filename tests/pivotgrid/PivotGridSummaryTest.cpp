// Summaries of the cross cells, their result types, group intervals, filters and cell texts.
#include <cmath>
#include <memory>

#include "PivotGridFixture.h"
#include "rtl/DateUtils.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

// One record per entry of values, and the grand total of the given type must equal expected. The
// variant type of expected picks the comparison: 6.0 demands a double result, while the integer 3
// of the count demands an integer one.
struct TSummaryCase {
  const char* name;
  std::vector<Variant> values;
  bool nullIgnore;
  TcxPivotGridSummaryType type;
  Variant expected;  // Null for a Null slot; a double is compared with a tolerance
};

// Gives a double Variant, so the cases built with it go through the tolerance branch below.
Variant Sqrt(double x) { return std::sqrt(x); }

}  // namespace

// For 1, 2, 3 the mean is 2 and the squared deviations add up to 2: divided by n that is 2/3,
// divided by n - 1 it is 1. With a single value n - 1 is 0, hence Null for the sample forms, while
// the population forms give 0. With Nulls counted, 5 is averaged over three records. With Nulls
// ignored the count is 1 against two values that are no numbers, so no sum is formed and Null is
// expected.
TEST(PivotGridSummary, EverySummaryTypeOfOneField) {
  const TSummaryCase cases[] = {
      {"count", {1.0, 2.0, 3.0}, false, stCount, 3},
      {"sum", {1.0, 2.0, 3.0}, false, stSum, 6.0},
      {"min", {1.0, 2.0, 3.0}, false, stMin, 1.0},
      {"max", {1.0, 2.0, 3.0}, false, stMax, 3.0},
      {"average", {1.0, 2.0, 3.0}, false, stAverage, 2.0},
      {"varianceP", {1.0, 2.0, 3.0}, false, stVarianceP, 2.0 / 3},
      {"stdDevP", {1.0, 2.0, 3.0}, false, stStdDevP, Sqrt(2.0 / 3)},
      {"variance", {1.0, 2.0, 3.0}, false, stVariance, 1.0},
      {"stdDev", {1.0, 2.0, 3.0}, false, stStdDev, 1.0},
      {"negative max", {-5.0, -2.0}, false, stMax, -2.0},
      {"negative min", {-5.0, -2.0}, false, stMin, -5.0},
      {"single variance", {4.0}, false, stVariance, Null()},
      {"single stdDev", {4.0}, false, stStdDev, Null()},
      {"single varianceP", {4.0}, false, stVarianceP, 0.0},
      {"single stdDevP", {4.0}, false, stStdDevP, 0.0},
      {"nulls counted", {5.0, Null(), Null()}, false, stCount, 3},
      {"nulls sum", {5.0, Null(), Null()}, false, stSum, 5.0},
      {"nulls average", {5.0, Null(), Null()}, false, stAverage, 5.0 / 3},
      {"nulls ignored count", {5.0, Null(), Null()}, true, stCount, 1},
      {"nulls ignored sum", {5.0, Null(), Null()}, true, stSum, Null()},
      {"nulls ignored average", {5.0, Null(), Null()}, true, stAverage, Null()},
      {"nulls ignored variance", {5.0, Null(), Null()}, true, stVarianceP, Null()},
      {"text counts only", {String("x"), 2.0}, false, stSum, 2.0},
      {"custom not filled", {1.0}, false, stCustom, Null()},
  };
  for (const auto& c : cases) {
    // A new pivot per case, so neither records nor the null option carry over from the case
    // before.
    TPivot p;
    TcxPivotGridField* v = p.Add("v", "Variant");
    std::vector<std::vector<Variant>> rows;
    for (const auto& x : c.values) rows.push_back({x});
    p.Fill(rows);
    p.grid->OptionsData()->SetSummaryNullIgnore(c.nullIgnore);
    p.Place(v, faData);
    // The summary type is an argument of the read; the field's own summary type is left alone.
    Variant got = p.GrandTotal(v, c.type);
    if (c.expected.IsNull()) {
      EXPECT_TRUE(got.IsNull()) << c.name << ": " << VarToStr(got);
    } else if (c.expected.VarType() == varDouble) {
      // An ASSERT, because AsDouble below makes sense only for a double. It ends the whole test,
      // so the cases after a failing one do not run.
      ASSERT_EQ(got.VarType(), varDouble) << c.name;
      EXPECT_NEAR(got.AsDouble(), c.expected.AsDouble(), 1e-12) << c.name;
    } else {
      // The text alone would not do: a double holding a whole number prints without decimals, so
      // an integer and a double could look the same.
      EXPECT_EQ(got.VarType(), c.expected.VarType()) << c.name;
      EXPECT_EQ(VarToStr(got), VarToStr(c.expected)) << c.name;
    }
  }
}

// The type of a total depends on the value type and on the size of the result. Two integers of
// 2000000000 add up to 4000000000, beyond 2147483647, so the sum turns into a double while the
// maximum, being one of the values, stays an integer.
TEST(PivotGridSummary, ResultTypesFollowTheValueType) {
  struct {
    const char* valueType;
    std::vector<Variant> values;
    TVarType sum, average, max;
    const char* sumText;
  } cases[] = {
      {"Integer", {2, 3}, varInteger, varDouble, varInteger, "5"},
      {"Integer", {2000000000, 2000000000}, varDouble, varDouble, varInteger, "4000000000"},
      {"Float", {1.5, 2.0}, varDouble, varDouble, varDouble, "3.5"},
      {"Currency", {Currency(1.25), Currency(2.5)}, varCurrency, varCurrency, varCurrency, "3.75"},
      // A currency sum beyond the currency range is kept as a floating value instead of raising.
      {"Currency", {Currency(500000000000000.0), Currency(500000000000000.0)}, varDouble, varCurrency, varCurrency,
       "1E15"},
  };
  for (const auto& c : cases) {
    TPivot p;
    TcxPivotGridField* v = p.Add("v", c.valueType);
    std::vector<std::vector<Variant>> rows;
    for (const auto& x : c.values) rows.push_back({x});
    p.Fill(rows);
    p.Place(v, faData);
    Variant sum = p.GrandTotal(v, stSum);
    // The sum text goes into the message because two cases share the value type Integer and two
    // share Currency.
    EXPECT_EQ(sum.VarType(), c.sum) << c.valueType << " " << c.sumText;
    EXPECT_EQ(VarToStr(sum), c.sumText) << c.valueType;
    EXPECT_EQ(p.GrandTotal(v, stAverage).VarType(), c.average) << c.valueType;
    EXPECT_EQ(p.GrandTotal(v, stMax).VarType(), c.max) << c.valueType;
    // A count is an integer whatever is counted, so it needs no column in the table.
    EXPECT_EQ(p.GrandTotal(v, stCount).VarType(), varInteger);
  }
}

// Field b has records but is placed in no area, so a cell has no summary for it and the read must
// raise instead of leaving v unset.
TEST(PivotGridSummary, SummaryOfAFieldOutsideTheDataAreaRaises) {
  TPivot p;
  TcxPivotGridField* a = p.Add("a", "Float");
  TcxPivotGridField* b = p.Add("b", "Float");
  p.Fill({{1.0, 2.0}});
  p.Place(a, faData);
  Variant v;
  // The cell is taken straight from the builder's roots, so the pending layout has to be applied
  // first.
  p.grid->CheckChanges();
  TcxPivotGridCrossCell* cell = p.grid->DataBuilder()->RowRoot()->GetCrossCell(p.grid->DataBuilder()->ColumnRoot());
  try {
    cell->GetSummaryValue(b, stSum, v);
    // Reached when the call returns normally. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "no exception";
  } catch (const EcxPivotGrid& e) {
    EXPECT_STREQ(e.what(), "Field must be in data area!");
  }
}

// A numeric group n with range 10 runs from 10n to 10n + 9, also below zero: -10 to -1 is group -1
// and -11 starts group -2. 9.5 is expected in 10-19, so it is not cut down to 9, and text falls
// into group 0. Ages use the same division: 114 weeks by 10 give group 11, shown as 110-119. A
// date 800 days ahead of the clock counts by its distance, giving group 8 of 100 days.
TEST(PivotGridValues, GroupIntervalsAndTheirTexts) {
  // The quarter of a day puts the time at 06:00, so the date intervals must drop the time part.
  TDateTime may15 = EncodeDate(2024, 5, 15) + 0.25;
  struct {
    TcxPivotGridGroupInterval interval;
    int range;
    Variant value;
    const char* group;  // "Null" for Null
    const char* text;
  } cases[] = {
      {giNumeric, 10, 0, "0", "0-9"},
      {giNumeric, 10, 9, "0", "0-9"},
      {giNumeric, 10, 9.5, "1", "10-19"},
      {giNumeric, 10, -1, "-1", "-10--1"},
      {giNumeric, 10, -10, "-1", "-10--1"},
      {giNumeric, 10, -11, "-2", "-20--11"},
      {giNumeric, 10, String("x"), "0", "0-9"},
      {giDateQuarter, 10, VarFromDateTime(may15), "2", "Qtr 2"},
      {giDateMonth, 10, VarFromDateTime(may15), "5", "May"},
      {giDateDayOfWeek, 10, VarFromDateTime(may15), "4", "Wednesday"},
      {giDateDay, 10, VarFromDateTime(may15), "15", "15"},
      {giDateYear, 10, VarFromDateTime(may15), "2024", "2024"},
      {giDateWeekOfYear, 10, VarFromDateTime(may15), "20", "20"},
      {giDateWeekOfMonth, 10, VarFromDateTime(may15), "3", "3"},
      {giDateDayOfYear, 10, VarFromDateTime(may15), "136", "136"},
      {giDate, 10, VarFromDateTime(may15), "5/15/2024", "5/15/2024"},
      {giDateYear, 10, String("not a date"), "Null", ""},
      {giAlphabetical, 10, String("apple"), "a", "a"},
      {giAlphabetical, 10, String("Apple"), "A", "A"},
      {giAlphabetical, 10, String("\xC3\xA4rger"), "\xC3\xA4", "\xC3\xA4"},
      {giAlphabetical, 10, String(""), "", ""},
      // Today is 45000 (the pinned clock); 800 days back are 2 years, 26 months, 114 weeks.
      {giYearAge, 1, VarFromDateTime(44200), "2", "2-2"},
      {giMonthAge, 1, VarFromDateTime(44200), "26", "26-26"},
      {giWeekAge, 10, VarFromDateTime(44200), "11", "110-119"},
      {giDayAge, 100, VarFromDateTime(45800), "8", "800-899"},
  };
  for (const auto& c : cases) {
    TPivot p;
    TcxPivotGridField* f = p.Add("f", "String");
    TcxPivotGridField* d = p.Add("d", "Float");
    // The same column takes numbers, dates and text over the cases, so its value type is changed
    // before the records are filled in.
    f->DataBinding()->SetValueType("Variant");
    p.Fill({{c.value, 1.0}});
    f->SetGroupInterval(c.interval);
    f->SetGroupIntervalRange(c.range);
    p.Place(f, faRow);
    p.Place(d, faData);
    p.grid->CheckChanges();
    Variant g;
    // Record 0 is the only record of the pivot.
    f->GetGroupValue(0, g);
    // The table holds plain C strings, so a Null group is spelled out to be comparable.
    EXPECT_EQ(g.IsNull() ? String("Null") : VarToStr(g), c.group) << int(c.interval) << " " << VarToStr(c.value);
    String text;
    // The text is made from the group value, not from the record: 11 alone has to lead back to
    // 110-119 through the range.
    f->GetGroupValueDisplayText(g, text);
    EXPECT_EQ(text, c.text) << int(c.interval);
  }
}

// Were the values grouped by giDateYear before summing, 2 and 30 would be taken as dates and the
// total would not be 32.
TEST(PivotGridValues, DataFieldIgnoresIntervalsButAlphabetical) {
  TPivot p;
  TcxPivotGridField* d = p.Add("d", "Float");
  p.Fill({{2.0}, {30.0}});
  d->SetGroupInterval(giDateYear);
  p.Place(d, faData);
  EXPECT_EQ(VarToStr(p.GrandTotal(d, stSum)), "32");
  // With an interval the extremes are the raw values; the sum counts numbers only.
  EXPECT_EQ(VarToStr(p.GrandTotal(d, stMax)), "30");
}

// In exclude mode the listed values disappear, in include mode they alone remain. An empty list
// filters nothing in either mode, so include mode without values does not empty the grid.
TEST(PivotGridValues, FiltersInBothModes) {
  struct {
    bool include;
    std::vector<const char*> values;
    const char* rows;
  } cases[] = {
      {false, {"b"}, "a,c"},
      {true, {"b"}, "b"},
      {true, {"a", "c"}, "a,c"},
      {false, {}, "a,b,c"},
      {true, {}, "a,b,c"},
  };
  for (const auto& c : cases) {
    TPivot p;
    TcxPivotGridField* k = p.Add("k", "String");
    TcxPivotGridField* v = p.Add("v", "Float");
    // "b" occurs in two records, which must leave or stay together.
    p.Fill({{"a", 1.0}, {"b", 2.0}, {"c", 4.0}, {"b", 8.0}});
    p.Place(k, faRow);
    p.Place(v, faData);
    k->Filter()->SetIncludeMode(c.include);
    for (auto* x : c.values) k->Filter()->Values()->Add(x);
    EXPECT_EQ(p.Tree(true), c.rows);
  }
}

// City "y" keeps the second and third records. Row "a" drops from 5 to 4 and the grand total from
// 7 to 6, yet "a" stays as a row because one of its records passes.
TEST(PivotGridValues, FilterAreaFieldRemovesRecordsFromEveryTotal) {
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "String");
  TcxPivotGridField* city = p.Add("city", "String");
  TcxPivotGridField* v = p.Add("v", "Float");
  p.Fill({{"a", "x", 1.0}, {"b", "y", 2.0}, {"a", "y", 4.0}});
  p.Place(k, faRow);
  p.Place(city, faFilter);
  p.Place(v, faData);
  city->Filter()->SetIncludeMode(true);
  city->Filter()->Values()->Add("y");
  EXPECT_EQ(p.Table(), "4.00;2.00;6.00");
  EXPECT_EQ(p.Tree(true), "a,b");
}

// The field is placed in no area, so its unique values do not depend on the layout. Null counts as
// a value of its own and sorts first, making three values of four records.
TEST(PivotGridValues, UniqueValuesAreDistinctAndSorted) {
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "String");
  p.Fill({{"b"}, {"a"}, {"b"}, {Null()}});
  TcxPivotGridVariantList* u = k->GetUniqueValues();
  // An ASSERT, since the indexes below rely on there being three values.
  ASSERT_EQ(u->Count(), 3);
  EXPECT_TRUE(u->Values(0).IsNull());
  EXPECT_EQ(VarToStr(u->Values(1)), "a");
  EXPECT_EQ(VarToStr(u->Values(2)), "b");
}

// Calls the formatting function directly, without a grid. With no format an integer stays plain
// while a double gets two decimals. The percent flag appends the sign without multiplying by 100,
// and text passes a numeric format unchanged.
TEST(PivotGridValues, CellFormats) {
  struct {
    Variant value;
    const char* format;
    bool percent;
    const char* text;
  } cases[] = {
      {1234, "", false, "1234"},
      {1234.5, "", false, "1234.50"},
      {12.5, "", true, "12.50%"},
      {Currency(3.5), "", false, "$3.50"},
      {1234.5, "#,##0.0", false, "1,234.5"},
      {Null(), "", false, ""},
      {String("abc"), "0.00", false, "abc"},
      // A format the number formatting rejects shows the value as with no format.
      {1234.5, "0.0E+", false, "1234.50"},
      {1234.5, "a;b;c;d", false, "1234.50"},
      {7, "'open", false, "7"},
  };
  for (const auto& c : cases) {
    String text;
    cxPivotGridFormatValue(c.value, c.format, c.percent, text);
    EXPECT_EQ(text, c.text) << c.format;
  }
}

// Row "a" holds records 0, 2 and 3, column "x" holds 0, 1 and 3, so their cell holds 0 and 3. The
// indexes in the cases follow the sorted items: 0 is "a" or "x", 1 is "b" or "y".
TEST(PivotGridSummary, TheRecordsOfACellOfARowAndAColumnAreTheirCommonRecords) {
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "String");
  TcxPivotGridField* c = p.Add("c", "String");
  TcxPivotGridField* d = p.Add("d", "Float");
  p.Fill({{"a", "x", 1.0}, {"b", "x", 2.0}, {"a", "y", 4.0}, {"a", "x", 8.0}, {"b", "y", 16.0}});
  p.Place(k, faRow);
  p.Place(c, faColumn);
  p.Place(d, faData);
  TcxPivotGridDataBuilder* b = p.grid->DataBuilder();
  const struct {
    int row, column;
    std::vector<int> records;
  } cases[] = {{0, 0, {0, 3}}, {0, 1, {2}}, {1, 0, {1}}, {1, 1, {4}}};
  for (const auto& cs : cases) {
    TcxPivotGridCrossCell* cell = b->RowRoot()->Items(cs.row)->GetCrossCell(b->ColumnRoot()->Items(cs.column));
    // The caller owns the returned list, so it is held by a unique_ptr.
    std::unique_ptr<TcxPivotGridRecords> records(cell->GetRecords());
    // Compares the order too: record numbers are expected ascending.
    EXPECT_EQ(records->List(), cs.records) << cs.row << " " << cs.column;
  }
}

// The handler stores ten times the record count, so the table shows which records each cell was
// given: two for "a", one for "b", three for the total.
TEST(PivotGridSummary, CustomSummaryReadsTheCellsRecordsAndStoresItsResult) {
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "String");
  TcxPivotGridField* d = p.Add("d", "Float");
  p.Fill({{"a", 1.0}, {"b", 2.0}, {"a", 4.0}});
  std::vector<String> seen;
  d->OnCalculateCustomSummary = [&](TcxPivotGridField*, TcxPivotGridCrossCellSummary* s) {
    std::unique_ptr<TcxPivotGridRecords> records(s->GetRecords());
    String list;
    for (int i = 0; i < records->Count(); ++i) {
      Variant v;
      // Entries of the list are record numbers; the value of the summary's field is read through
      // the summary object.
      s->GetRecordValue((*records)[i], v);
      list += VarToStr(v) + " ";
    }
    seen.push_back(list);
    s->SetValue(stCustom, records->Count() * 10);
  };
  d->SetSummaryType(stCustom);
  p.Place(k, faRow);
  p.Place(d, faData);
  EXPECT_EQ(p.Table(), "20;10;30");
  // Three calls, one per cell. The total gets records 1, 2 and 4 themselves in record order, not
  // the results of the two rows.
  EXPECT_EQ(seen, Texts({"1 4 ", "2 ", "1 2 4 "}));
  // The cell's records as a data source: group intervals give their display texts.
  k->SetGroupInterval(giAlphabetical);
  // The interval was changed after the table was read, so the items must be brought up to date
  // before a cell is taken from them.
  p.grid->CheckChanges();
  TcxPivotGridCrossCell* cell = p.grid->DataBuilder()->RowRoot()->Items(0)->GetCrossCell(p.grid->DataBuilder()->ColumnRoot());
  std::unique_ptr<TcxCustomDataSource> source(cell->CreateDataSource());
  ASSERT_EQ(source->GetRecordCount(), 2);
  // GetValue takes the record within the cell, then the field: record 1 here is the third one
  // filled in, "a" with 4.
  EXPECT_EQ(VarToStr(source->GetValue(1, 0)), "a");
  EXPECT_EQ(VarToStr(source->GetValue(1, 1)), "4");
  // Index 2 is past the last of the two records and must read as Null instead of failing.
  EXPECT_TRUE(source->GetValue(2, 1).IsNull());
}
