// Every cell of the grid, totals included, against the records it stands for: the records whose
// group values along its row item's and its column item's paths are the items' values, summed
// here one by one. Through layout changes (the grouping is kept), edits and appended records,
// filters, intervals, Nulls ignored, top values, values of mixed kinds that compare equal,
// extremes of a data field's values themselves, a data set edited after a layout change, and
// two floats whose grouping keys have the same bits.
#include <cstring>

#include "PivotGridFixture.h"
#include "data/cxVariants.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

// The items of a tree, root first.
void TotalsItemsOf(TcxPivotGridGroupItem* item, std::vector<TcxPivotGridGroupItem*>& out) {
  out.push_back(item);
  for (int i = 0; i < item->ItemCount(); ++i) TotalsItemsOf(item->Items(i), out);
}

// Whether a record's group values are those of an item and its parents; an "Others" item holds
// what none of its named siblings holds.
bool TotalsItemHolds(TcxPivotGridGroupItem* item, int r) {
  for (TcxPivotGridGroupItem* i = item; i->Parent(); i = i->Parent()) {
    Variant v;
    i->Field()->GetGroupValue(r, v);
    if (!i->IsOthers()) {
      if (CompareVariantValues(v, i->Value()) != 0) return false;
      continue;
    }
    for (int k = 0; k < i->Parent()->ItemCount(); ++k) {
      TcxPivotGridGroupItem* sibling = i->Parent()->Items(k);
      if (!sibling->IsOthers() && CompareVariantValues(v, sibling->Value()) == 0) return false;
    }
  }
  return true;
}

// The Count, Sum, Min and Max of a data field over the unexcluded records of a row item and a
// column item, as the summaries form them (a numeric value counts and adds up, Null and other
// values count apart; no sum once every counted value is no number).
struct TTotalsExpected {
  Variant count, sum, min, max;
};

TTotalsExpected TotalsOfRecords(TcxCustomPivotGrid* grid, TcxPivotGridField* data, TcxPivotGridGroupItem* row,
                                TcxPivotGridGroupItem* column) {
  bool nullIgnore = grid->OptionsData()->SummaryNullIgnore();
  int count = 0, nonNumeric = 0, numeric = 0;
  long double sum = 0;
  double min = 0, max = 0;
  for (int r = 0; r < grid->DataController()->GetRecordCount(); ++r) {
    if (grid->DataBuilder()->IsRecordExcluded(r) || !TotalsItemHolds(row, r) || !TotalsItemHolds(column, r)) continue;
    Variant v;
    data->GetRecordValue(r, v);
    if (!IsNumericOrBcdVariant(v)) {
      ++nonNumeric;
      if (!(v.IsNull() && nullIgnore)) ++count;
      continue;
    }
    double x = v.AsDouble();
    min = numeric == 0 ? x : std::min(min, x);
    max = numeric == 0 ? x : std::max(max, x);
    ++numeric;
    ++count;
    sum += x;
  }
  TTotalsExpected e;
  if (count == 0) return e;
  e.count = count;
  if (count > nonNumeric) {
    e.sum = double(sum);
    e.min = min;
    e.max = max;
  }
  return e;
}

// Expects every cell of the grid to hold the Count, Sum, Min and Max of its records.
void ExpectTotalsOfTheirRecords(TcxCustomPivotGrid* grid, TcxPivotGridField* data, const String& step) {
  grid->CheckChanges();
  std::vector<TcxPivotGridGroupItem*> rows, columns;
  TotalsItemsOf(grid->DataBuilder()->RowRoot(), rows);
  TotalsItemsOf(grid->DataBuilder()->ColumnRoot(), columns);
  for (auto* row : rows)
    for (auto* column : columns) {
      TTotalsExpected e = TotalsOfRecords(grid, data, row, column);
      TcxPivotGridCrossCell* cell = row->GetCrossCell(column);
      String where = step + ": " + row->GetDisplayText() + " x " + column->GetDisplayText();
      for (auto [type, expected] : {std::pair{stCount, e.count}, {stSum, e.sum}, {stMin, e.min}, {stMax, e.max}}) {
        Variant got;
        cell->GetSummaryValue(data, type, got);
        EXPECT_EQ(VarToStr(got), VarToStr(expected)) << where << " (summary " << int(type) << ")";
      }
    }
}

// Regions and cities, the date twice (by year and by quarter), a quantity and an amount whose
// sums are exact in any order.
struct TTotalsSales : TPivot {
  TcxPivotGridField *region, *city, *year, *quarter, *qty, *amount;
  TTotalsSales() {
    const struct {
      TcxPivotGridField** field;
      const char *name, *type;
    } columns[] = {{&region, "region", "String"},  {&city, "city", "String"}, {&year, "year", "DateTime"},
                   {&quarter, "quarter", "DateTime"}, {&qty, "qty", "Integer"}, {&amount, "amount", "Float"}};
    for (const auto& c : columns) *c.field = Add(c.name, c.type);
    // A record: region, city, date (twice), quantity, amount.
    auto row = [](const Variant& r, const Variant& c, const Variant& d, const Variant& q, const Variant& a) {
      return std::vector<Variant>{r, c, d, d, q, a};
    };
    auto day = [](Word y, Word m, Word d) { return VarFromDateTime(EncodeDate(y, m, d)); };
    Fill({row("North", "Oslo", day(2023, 1, 5), 3, 10.5), row("North", "Oslo", day(2023, 5, 1), 1, 2.25),
          row("North", "Bergen", day(2024, 2, 1), 2, Null()), row("South", "Rome", day(2023, 1, 9), 3, -4.0),
          row("South", "Rome", day(2024, 11, 2), 5, 8.0), row("South", "Lima", day(2024, 7, 7), Null(), 1.5),
          row(Null(), "Oslo", day(2023, 2, 2), 1, 3.0), row("North", Null(), Null(), 2, 0.75),
          row("South", "Rome", day(2023, 1, 9), 3, 6.0), row("North", "Oslo", day(2024, 5, 1), 4, -0.5)});
    year->SetGroupInterval(giDateYear);
    quarter->SetGroupInterval(giDateQuarter);
    Lay({{region, faRow}, {city, faRow}, {year, faColumn}, {quarter, faColumn}, {amount, faData}});
  }
  void Move(TcxPivotGridField* f, TcxPivotGridFieldArea area, int index) {
    grid->BeginUpdate();
    f->SetArea(area);
    f->SetAreaIndex(index);
    grid->EndUpdate();
  }
};

}  // namespace

TEST(PivotGridTotals, EveryCellHoldsTheRecordsOfItsItemsAcrossChanges) {
  TTotalsSales s;
  TcxCustomDataController* dc = s.grid->DataController();
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"as laid out", [] {}},
      {"year moved first in the rows", [&] { s.Move(s.year, faRow, 0); }},
      {"city moved to the columns", [&] { s.Move(s.city, faColumn, 1); }},
      {"an amount edited", [&] { dc->SetValue(1, 5, 100.0); }},
      {"a region edited", [&] { dc->SetValue(6, 0, "North"); }},
      {"a date edited into another year", [&] {
         dc->SetValue(0, 2, VarFromDateTime(EncodeDate(2025, 1, 1)));
         dc->SetValue(0, 3, VarFromDateTime(EncodeDate(2025, 1, 1)));
       }},
      {"a city filtered out", [&] { s.city->Filter()->Values()->Add("Oslo"); }},
      {"the filter cleared", [&] { s.city->Filter()->Clear(); }},
      {"quarters become months", [&] { s.quarter->SetGroupInterval(giDateMonth); }},
      {"years become ages in years", [&] {
         s.grid->BeginUpdate();
         s.year->SetGroupInterval(giYearAge);
         s.year->SetGroupIntervalRange(1);
         s.grid->EndUpdate();
       }},
      {"a hundred days later, the city moved back", [&] {
         s.session.Clock().SetNow(s.session.Clock().Now() + 100);
         s.Move(s.city, faRow, 1);
       }},
      {"Nulls ignored", [&] { s.grid->OptionsData()->SetSummaryNullIgnore(true); }},
      {"regions descending, cities hidden", [&] {
         s.grid->BeginUpdate();
         s.region->SetSortOrder(soDescending);
         s.city->SetVisible(false);
         s.grid->EndUpdate();
       }},
      {"every field in the columns", [&] {
         s.Move(s.region, faColumn, 0);
         s.Move(s.year, faColumn, 0);
       }},
      {"the quantity in the rows", [&] { s.Place(s.qty, faRow); }},
      {"a record appended", [&] {
         s.grid->BeginUpdate();
         int r = dc->GetRecordCount();
         dc->SetRecordCount(r + 1);
         for (auto [i, v] : {std::pair{0, Variant("West")}, {1, Variant("Oslo")}, {4, Variant(2)}, {5, Variant(7.25)}})
           dc->SetValue(r, i, v);
         s.grid->EndUpdate();
       }},
      {"the quantity moved to the columns", [&] { s.Move(s.qty, faColumn, 0); }},
  };
  for (const auto& step : steps) {
    step.change();
    ExpectTotalsOfTheirRecords(s.grid, s.amount, step.name);
  }
}

TEST(PivotGridTotals, TopValuesLeaveEveryTotalTheSumOfItsRecords) {
  const struct {
    const char* name;
    int top;
    bool others;
  } cases[] = {{"the rest cut", 1, false}, {"the rest in Others", 1, true}, {"two kept, others shown", 2, true}};
  for (const auto& c : cases) {
    TTotalsSales s;
    s.grid->BeginUpdate();
    for (auto* f : {s.region, s.city}) {
      f->SortBySummaryInfo()->SetField(s.amount);
      f->SetSortOrder(soDescending);
      f->SetTopValueCount(c.top);
      f->SetTopValueShowOthers(c.others);
    }
    s.quarter->SortBySummaryInfo()->SetField(s.amount);
    s.quarter->SetTopValueCount(1);
    s.quarter->SetTopValueShowOthers(c.others);
    s.grid->EndUpdate();
    ExpectTotalsOfTheirRecords(s.grid, s.amount, c.name);
    // A layout change afterwards starts from every record again.
    s.Move(s.year, faRow, 0);
    ExpectTotalsOfTheirRecords(s.grid, s.amount, String(c.name) + ", then the year moved");
  }
}

TEST(PivotGridTotals, ValuesOfMixedKindsThatCompareEqualAreOneGroup) {
  // 1, 1.0 and 1 as a currency are one value; the second key joins them at the leaves.
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "Variant");
  TcxPivotGridField* j = p.Add("j", "Variant");
  TcxPivotGridField* x = p.Add("x", "Float");
  p.Fill({{1, "a", 1.0}, {1.0, "a", 2.0}, {Currency(1), 2, 4.0}, {2, 2.0, 8.0}, {Null(), "a", 16.0}, {1, 2.0, 32.0}});
  p.grid->BeginUpdate();
  p.Place(k, faRow);
  p.Place(j, faColumn);
  p.Place(x, faData);
  p.grid->EndUpdate();
  EXPECT_EQ(p.Tree(true), ",1,2");
  ExpectTotalsOfTheirRecords(p.grid, x, "mixed kinds");
  p.grid->BeginUpdate();
  k->SetArea(faColumn);
  j->SetArea(faRow);
  p.grid->EndUpdate();
  ExpectTotalsOfTheirRecords(p.grid, x, "mixed kinds, areas swapped");
}

TEST(PivotGridTotals, AnIntegralFloatAndATinyFloatOfTheSameBitsAreTwoValues) {
  // 5000.0 groups by its integer and the tiny float by its bits, both 5000: over three records
  // neither goes to the memos' tables, and in their hash they stay two keys, as groups and as
  // filter results.
  const uint64_t bits = 5000;
  double tiny;
  std::memcpy(&tiny, &bits, sizeof tiny);
  TPivot p;
  TcxPivotGridField* k = p.Add("k", "Float");
  TcxPivotGridField* x = p.Add("x", "Float");
  p.Fill({{5000.0, 1.0}, {tiny, 2.0}, {5000.0, 4.0}});
  p.Lay({{k, faRow}, {x, faData}});
  EXPECT_EQ(p.grid->DataBuilder()->RowRoot()->ItemCount(), 2);
  ExpectTotalsOfTheirRecords(p.grid, x, "two keys of the same bits");
  k->Filter()->SetIncludeMode(false);
  k->Filter()->Values()->Add(Variant(5000.0));
  EXPECT_EQ(p.GrandTotal(x, stSum), Variant(2.0));
}

TEST(PivotGridTotals, ExtremesOfADataFieldWithAnIntervalAreItsValuesOwn) {
  // The first letters of the names: their extremes per cell, while the sums count them.
  TPivot p;
  TcxPivotGridField* g = p.Add("g", "String");
  TcxPivotGridField* h = p.Add("h", "Integer");
  TcxPivotGridField* name = p.Add("name", "String");
  p.Fill({{"a", 1, "delta"}, {"a", 2, "bravo"}, {"b", 1, "echo"},
          {"a", 1, "alpha"}, {"b", 2, Null()}, {"b", 2, "zulu"}});
  name->SetGroupInterval(giAlphabetical);
  p.grid->BeginUpdate();
  p.Place(g, faRow);
  p.Place(h, faColumn);
  p.Place(name, faData);
  p.grid->EndUpdate();
  std::vector<TcxPivotGridGroupItem*> rows, columns;
  TotalsItemsOf(p.grid->DataBuilder()->RowRoot(), rows);
  TotalsItemsOf(p.grid->DataBuilder()->ColumnRoot(), columns);
  for (auto* row : rows)
    for (auto* column : columns) {
      Variant min, max;
      for (int r = 0; r < p.grid->DataController()->GetRecordCount(); ++r) {
        if (!TotalsItemHolds(row, r) || !TotalsItemHolds(column, r)) continue;
        Variant v;
        name->GetGroupValue(r, v);
        if (min.IsEmpty() || CompareVariantValues(min, v) > 0) min = v;
        if (max.IsEmpty() || CompareVariantValues(max, v) < 0) max = v;
      }
      String where = row->GetDisplayText() + " x " + column->GetDisplayText();
      Variant got;
      row->GetCrossCell(column)->GetSummaryValue(name, stMin, got);
      EXPECT_EQ(VarToStr(got), VarToStr(min)) << where;
      row->GetCrossCell(column)->GetSummaryValue(name, stMax, got);
      EXPECT_EQ(VarToStr(got), VarToStr(max)) << where;
    }
}

TEST(PivotGridTotals, ADataSetEditedAfterALayoutChangeIsCountedAnew) {
  TBoundPivot p;
  TMemDataSet& ds = p.ds;
  ds.AddFieldDef("region", ftString, 10);
  ds.AddFieldDef("year", ftInteger);
  ds.AddFieldDef("amount", ftFloat);
  ds.AppendRow({"North", 2023, 1.5});
  ds.AppendRow({"South", 2023, 2.0});
  ds.AppendRow({"North", 2024, 4.0});
  ds.Open();
  TcxDBPivotGrid* grid = p.grid;
  grid->BeginUpdate();
  TcxPivotGridField* region = AddBoundField(grid, "region", faRow);
  TcxPivotGridField* year = AddBoundField(grid, "year", faColumn);
  TcxPivotGridField* amount = AddBoundField(grid, "amount", faData);
  grid->SetDataSource(&p.src);
  grid->EndUpdate();
  ExpectTotalsOfTheirRecords(grid, amount, "loaded");
  year->SetArea(faRow);
  ExpectTotalsOfTheirRecords(grid, amount, "the year moved to the rows");
  ds.SetRecNo(2);
  ds.Edit();
  ds.FieldByName("region")->SetValue("North");
  ds.FieldByName("amount")->SetValue(8.0);
  ds.Post();
  ExpectTotalsOfTheirRecords(grid, amount, "a record edited");
  region->SetArea(faColumn);
  ExpectTotalsOfTheirRecords(grid, amount, "the region moved to the columns");
  Variant total;
  TcxPivotGridDataBuilder* b = grid->DataBuilder();
  b->RowRoot()->GetCrossCell(b->ColumnRoot())->GetSummaryValue(amount, stSum, total);
  EXPECT_EQ(VarToStr(total), "13.5");
}

// A report of the data controller while no stored value changed (the storage's change stamp)
// keeps the trees and their cells; what a build would still change with the same records
// happens: a year collapsed under one region is saved as collapsed, so it is collapsed under
// every region.
TEST(PivotGridTotals, AReportWithNoStoredChangeKeepsTheTreesAndAppliesTheSavedExpanding) {
  TTotalsSales s;
  s.grid->BeginUpdate();
  s.Move(s.year, faRow, 1);
  s.Move(s.quarter, faRow, 2);
  s.city->SetVisible(false);
  s.grid->EndUpdate();
  EXPECT_EQ(s.Tree(true), "(2023(Qtr 1)),North((),2023(Qtr 1,Qtr 2),2024(Qtr 1,Qtr 2)),South(2023(Qtr 1),2024(Qtr 3,Qtr 4))");
  ExpectTotalsOfTheirRecords(s.grid, s.amount, "laid out");
  TcxPivotGridDataBuilder* b = s.grid->DataBuilder();
  TcxPivotGridGroupItem* north2023 = b->RowRoot()->Items(1)->Items(1);
  TcxPivotGridGroupItem* south2023 = b->RowRoot()->Items(2)->Items(0);
  TcxPivotGridCrossCell* cell = south2023->GetCrossCell(b->ColumnRoot());
  north2023->SetExpanded(false);
  EXPECT_TRUE(south2023->Expanded());
  const int clears = b->ClearCount();
  s.grid->DataController()->DataChanged(dckAll, -1, -1);
  s.grid->CheckChanges();
  // The items are still those of before (a build would have freed them).
  ASSERT_EQ(b->ClearCount(), clears);
  EXPECT_EQ(b->RowRoot()->Items(2)->Items(0), south2023);
  EXPECT_EQ(south2023->GetCrossCell(b->ColumnRoot()), cell);
  EXPECT_FALSE(north2023->Expanded());
  EXPECT_FALSE(south2023->Expanded());
  ExpectTotalsOfTheirRecords(s.grid, s.amount, "after the report");
  // A stored value changed: a build.
  s.grid->DataController()->SetValue(0, 5, 11.5);
  EXPECT_NE(b->ClearCount(), clears);
  ExpectTotalsOfTheirRecords(s.grid, s.amount, "an amount edited");
}

// A grouping of tens of thousands of combinations over two summary columns, as the grouping
// holds them (past its first block of running sums and past a full one), after the rows and
// columns trade places (the grouping kept), and under a top-values cut (the finest cells made
// again from the records); every row meets well over a hundred column items.
TEST(PivotGridTotals, ManyCombinationsAndWideRowsHoldTheirSums) {
  constexpr int kRows = 180, kColumns = 160;
  TPivot p;
  TcxPivotGridField* row = p.Add("row", "Integer");
  TcxPivotGridField* column = p.Add("column", "Integer");
  TcxPivotGridField* amount = p.Add("amount", "Float");
  TcxPivotGridField* qty = p.Add("qty", "Integer");
  // Two records per combination, in an order that is neither by row nor by column; sums exact.
  std::vector<std::vector<Variant>> records;
  std::vector<double> amounts(kRows * kColumns, 0);
  std::vector<int> qtys(kRows * kColumns, 0);
  for (int k = 0; k < 2 * kRows * kColumns; ++k) {
    int cell = int((long(k) * 7919) % (kRows * kColumns));
    int r = cell / kColumns, c = cell % kColumns;
    double a = 0.5 * (k % 97) + 100.0 * r;
    int q = k % 13;
    amounts[std::size_t(cell)] += a;
    qtys[std::size_t(cell)] += q;
    records.push_back({r, c, a, q});
  }
  p.Fill(records);
  p.Lay({{row, faRow}, {column, faColumn}, {amount, faData}, {qty, faData}});
  // Every kept row leaf against every column leaf, and the grand totals.
  auto expect = [&](const char* step, bool rowsInRows, const std::vector<int>& keptRows) {
    p.grid->CheckChanges();
    TcxPivotGridGroupItem* rowRoot = p.grid->DataBuilder()->RowRoot();
    TcxPivotGridGroupItem* columnRoot = p.grid->DataBuilder()->ColumnRoot();
    ASSERT_EQ(rowRoot->ItemCount(), rowsInRows ? int(keptRows.size()) : kColumns) << step;
    double amountTotal = 0;
    for (int i = 0; i < rowRoot->ItemCount(); ++i)
      for (int j = 0; j < columnRoot->ItemCount(); ++j) {
        TcxPivotGridGroupItem* ri = rowRoot->Items(i);
        TcxPivotGridGroupItem* ci = columnRoot->Items(j);
        if (rowsInRows && j == 0) {
          ASSERT_EQ(ri->Value().AsInteger(), keptRows[std::size_t(i)]) << step;
        }
        int r = (rowsInRows ? ri : ci)->Value().AsInteger(), c = (rowsInRows ? ci : ri)->Value().AsInteger();
        Variant a, q;
        ri->GetCrossCell(ci)->GetSummaryValue(amount, stSum, a);
        ri->GetCrossCell(ci)->GetSummaryValue(qty, stSum, q);
        std::size_t cell = std::size_t(r * kColumns + c);
        ASSERT_EQ(a.AsDouble(), amounts[cell]) << step << ": " << r << " x " << c;
        ASSERT_EQ(q.AsInteger(), qtys[cell]) << step << ": " << r << " x " << c;
        amountTotal += amounts[cell];
      }
    EXPECT_EQ(p.GrandTotal(amount, stSum).AsDouble(), amountTotal) << step;
  };
  std::vector<int> every(kRows);
  for (int r = 0; r < kRows; ++r) every[std::size_t(r)] = r;
  expect("as grouped", true, every);
  p.grid->BeginUpdate();
  row->SetArea(faColumn);
  column->SetArea(faRow);
  p.grid->EndUpdate();
  expect("rows and columns traded", false, every);
  p.grid->BeginUpdate();
  row->SetArea(faRow);
  column->SetArea(faColumn);
  row->SortBySummaryInfo()->SetField(amount);
  row->SetSortOrder(soDescending);
  row->SetTopValueCount(5);
  p.grid->EndUpdate();
  // A row's amount grows with the row: the last five are kept, largest first.
  expect("the five largest rows", true, {kRows - 1, kRows - 2, kRows - 3, kRows - 4, kRows - 5});
}

// The row root outlives every build: laid out first without a row field (the root is the one
// row leaf), then with row fields, a filter that refuses every record leaves the root without
// items, and its cells read the cube of this build, not the finest cells of the first one.
TEST(PivotGridTotals, AFilterThatRefusesEveryRecordAfterLayoutsLeavesNoItemAndNullCells) {
  const struct {
    const char* name;
    bool include;
    std::vector<Variant> values;
  } filters[] = {{"include mode, a value no record has", true, {99}},
                 {"exclude mode, every value", false, {0, 1, 2, 3, 4}}};
  for (const auto& filter : filters) {
    SCOPED_TRACE(filter.name);
    TPivot p;
    TcxPivotGridField* f = p.Add("f", "Float");
    TcxPivotGridField* t = p.Add("t", "String");
    TcxPivotGridField* n = p.Add("n", "Integer");
    TcxPivotGridField* x = p.Add("x", "Float");
    std::vector<std::vector<Variant>> records;
    for (int r = 0; r < 10; ++r) records.push_back({0.5 * (r % 4), String(1, char('a' + r % 3)), r % 5, 1.0 * r});
    p.Fill(records);
    auto readEveryCell = [&] {
      p.grid->CheckChanges();
      std::vector<TcxPivotGridGroupItem*> rows, columns;
      TotalsItemsOf(p.grid->DataBuilder()->RowRoot(), rows);
      TotalsItemsOf(p.grid->DataBuilder()->ColumnRoot(), columns);
      for (auto* row : rows)
        for (auto* column : columns) row->GetCrossCell(column);
    };
    p.grid->BeginUpdate();
    f->SetSortOrder(soDescending);
    t->SetSortOrder(soDescending);
    x->SetSummaryType(stCount);
    p.Lay({{f, faColumn}, {t, faColumn}, {x, faData}});
    p.grid->EndUpdate();
    readEveryCell();
    p.grid->BeginUpdate();
    x->SetSummaryType(stAverage);
    p.Lay({{n, faRow}, {t, faRow}});
    p.grid->EndUpdate();
    readEveryCell();
    p.grid->BeginUpdate();
    n->Filter()->SetIncludeMode(filter.include);
    for (const Variant& v : filter.values) n->Filter()->Values()->Add(v);
    p.grid->EndUpdate();
    EXPECT_EQ(p.Tree(true), "");
    EXPECT_EQ(p.Tree(false), "");
    for (auto type : {stCount, stSum, stAverage}) EXPECT_TRUE(p.GrandTotal(x, type).IsNull()) << int(type);
  }
}
