// Reading a field's stored value as a typed cell, or every record's at once as the storage's
// column (the data-set controller's load paths): the values match the fields' values in the
// walk's order, and the data set refuses where its fields' values are not the stored ones or a
// walk would run handlers.
#include <gtest/gtest.h>

#include <vector>

#include "db/MemDataSet.h"
#include "db/MemStorage.h"

using namespace korvan;

namespace {

// Each cell read by ReadStoredCell is checked against Value() of the same field on the same
// record, so the typed read and the ordinary one must agree in kind and in value.
TEST(StoredCell, GivesTheStoredValuesOfDataFields) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("n", ftInteger);
  ds.AddFieldDef("x", ftFloat);
  ds.AddFieldDef("d", ftDateTime);
  ds.AddFieldDef("s", ftString, 10);
  // The explicit length 3 keeps the zero byte inside the text; built from the bare literal, the
  // string would end after "a".
  ds.AppendRow({-7, 2.5, VarFromDateTime(45000.25), String("a\0b", 3)});
  // The empty text is deliberate: the table below expects kind Text for it, while the three nulls
  // must come back as Null.
  ds.AppendRow({Null(), Null(), Null(), ""});
  ds.Open();
  struct Case {
    const char* field;
    TStoredCell::TKind kind[2];  // in the two records
  };
  const Case cases[] = {
      {"n", {TStoredCell::TKind::Int, TStoredCell::TKind::Null}},
      {"x", {TStoredCell::TKind::Float, TStoredCell::TKind::Null}},
      {"d", {TStoredCell::TKind::Float, TStoredCell::TKind::Null}},
      {"s", {TStoredCell::TKind::Text, TStoredCell::TKind::Text}},
  };
  // Open leaves the data set on the first record and Next runs only after all four fields are
  // checked, so r matches both the current record and the index into kind.
  for (int r = 0; r < 2; ++r) {
    for (const Case& c : cases) {
      TField* f = ds.FieldByName(c.field);
      TStoredCell cell;
      ASSERT_TRUE(ds.ReadStoredCell(f, cell)) << c.field;
      EXPECT_EQ(cell.Kind, c.kind[r]) << c.field << r;
      Variant v = f->Value();
      switch (cell.Kind) {
        case TStoredCell::TKind::Null: EXPECT_TRUE(v.IsNull()) << c.field; break;
        case TStoredCell::TKind::Int: EXPECT_EQ(cell.IntValue, v.AsInt64()) << c.field; break;
        case TStoredCell::TKind::Float: EXPECT_EQ(cell.FloatValue, v.AsDouble()) << c.field; break;
        // Value() may report the empty text as null or as an empty string; either way the cell's
        // text has to be empty.
        case TStoredCell::TKind::Text: EXPECT_EQ(String(cell.TextValue), v.IsNull() ? String() : v.AsString()) << c.field; break;
      }
    }
    ds.Next();
  }
}

TEST(StoredCell, EveryRecordsColumnValuesInTheWalksOrder) {
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("n", ftInteger);
  ds.AddFieldDef("s", ftString, 10);
  for (int i = 0; i < 7; ++i) ds.AppendRow({i, "s" + std::to_string(i % 3)});
  ds.Open();
  // The empty filter walks all seven records; the other keeps n = 1, 4, 5 and 6, so the walk gives
  // "1s1", "4s1", "5s2", "6s0".
  for (const char* filter : {"", "n > 3 OR n = 1"}) {
    ds.SetFilter(filter);
    ds.SetFiltered(*filter != 0);
    std::vector<String> walked, stored;
    for (ds.First(); !ds.Eof(); ds.Next()) walked.push_back(ds.FieldByName("n")->AsString() + ds.FieldByName("s")->AsString());
    TStoredRecords records;
    ASSERT_TRUE(ds.GetStoredRecords(records)) << filter;
    const TMemColumn* n = ds.StoredColumn(ds.FieldByName("n"));
    const TMemColumn* s = ds.StoredColumn(ds.FieldByName("s"));
    ASSERT_TRUE(n && s);
    for (std::size_t k = 0; k < records.Count; ++k) {
      // A null Rows means that record k is storage row k. Otherwise Rows maps the walk's position
      // to the row: under the filter, k = 1 must lead to row 4.
      std::size_t row = records.Rows ? records.Rows[k] : k;
      // Int and Text are read with no IsNull check because no appended row holds a null.
      stored.push_back(std::to_string(n->Int(row)) + String(s->Text(row)));
    }
    EXPECT_EQ(stored, walked) << filter;
  }
}

TEST(StoredCell, RefusedForEditedRecordsCalculatedFieldsAndOtherDataSets) {
  TMemDataSet ds(nullptr), other(nullptr);
  ds.AddFieldDef("n", ftInteger);
  ds.AppendRow({1});
  other.AddFieldDef("n", ftInteger);
  other.AppendRow({2});
  other.Open();
  // The fields are made by hand so the test can pass their addresses; declared after ds, they are
  // destroyed before it.
  TIntegerField n(&ds);
  n.SetFieldName("n");
  n.SetDataSet(&ds);
  TIntegerField twice(&ds);
  twice.SetFieldName("twice");
  twice.SetFieldKind(fkCalculated);
  twice.SetDataSet(&ds);
  ds.OnCalcFields = [&](TDataSet*) { twice.SetAsInteger(n.AsInteger() * 2); };
  ds.Open();
  TStoredCell cell;
  TStoredRecords records;
  EXPECT_TRUE(ds.ReadStoredCell(&n, cell));
  EXPECT_NE(ds.StoredColumn(&n), nullptr);
  EXPECT_FALSE(ds.ReadStoredCell(&twice, cell)) << "a calculated value is not stored";
  EXPECT_EQ(ds.StoredColumn(&twice), nullptr);
  EXPECT_FALSE(ds.GetStoredRecords(records)) << "a walk would calculate every record";
  // The other data set has its own "n", so a matching name is not enough: the field object itself
  // must belong to the data set asked.
  EXPECT_FALSE(other.ReadStoredCell(&n, cell)) << "a field of another data set";
  EXPECT_EQ(other.StoredColumn(&n), nullptr);
  EXPECT_TRUE(other.GetStoredRecords(records));
  // An empty handler is enough for the refusal, since being assigned is what counts, not what it
  // does. The call just before it succeeds on the same data set.
  other.AfterScroll = [](TDataSet*) {};
  EXPECT_FALSE(other.GetStoredRecords(records)) << "a walk would run the scroll handler for every record";
  ds.Edit();
  n.SetAsInteger(5);
  EXPECT_FALSE(ds.ReadStoredCell(&n, cell)) << "the edited value is not the stored one yet";
  EXPECT_EQ(ds.StoredColumn(&n), nullptr);
  // Cancel drops the 5, so the stored 1 is again the field's value and reading is allowed once
  // more.
  ds.Cancel();
  EXPECT_TRUE(ds.ReadStoredCell(&n, cell));
  EXPECT_EQ(cell.IntValue, 1);
}

}  // namespace
