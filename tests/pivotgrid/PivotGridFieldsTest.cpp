// Fields, dense positions, field groups, options, the data-set grid and bad input.
#include "PivotGridFixture.h"
#include "db/MemDataSet.h"
#include "pivotgrid/cxDBPivotGrid.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

String Positions(TcxCustomPivotGrid* g, TcxPivotGridFieldArea area) {
  String s;
  for (int i = 0; i < g->FieldCount(); ++i)
    if (g->Fields(i)->Area() == area) s += g->Fields(i)->Name() + "=" + std::to_string(g->Fields(i)->AreaIndex()) + " ";
  return s;
}

}  // namespace

TEST(PivotGridFields, DefaultsAndClamps) {
  TPivot p;
  auto* loose = new TcxPivotGridField(&p.owner);
  EXPECT_EQ(loose->Area(), faFilter);
  EXPECT_EQ(loose->AreaIndex(), -1);
  EXPECT_FALSE(loose->Visible());
  TcxPivotGridField* other = p.Add("other", "String");
  p.Place(other, faFilter);
  // Attached and made visible, it goes after the fields of its area.
  loose->SetPivotGrid(p.grid);
  loose->SetVisible(true);
  EXPECT_EQ(loose->AreaIndex(), 1);
  TcxPivotGridField* f = p.Add("f", "String");
  EXPECT_EQ(f->Caption(), "f");
  f->SetCaption("f");
  EXPECT_FALSE(f->IsCaptionAssigned());
  f->SetCaption("Field");
  EXPECT_TRUE(f->IsCaptionAssigned());
  EXPECT_EQ(f->GetActualWidth(), 105);
  f->SetWidth(100);
  f->SetMinWidth(150);
  EXPECT_EQ(f->Width(), 150);
  f->SetGroupIntervalRange(0);
  EXPECT_EQ(f->GroupIntervalRange(), 1);
  std::vector<String> names;
  f->GetStoredProperties(names);
  EXPECT_EQ(names, Texts({"SortOrder", "GroupExpanded", "Visible", "Width", "Area", "AreaIndex"}));
  for (const auto& n : names) {
    try {
      f->GetStoredPropertyValue(n);
      FAIL() << n;
    } catch (const EcxPivotGrid& e) {
      EXPECT_STREQ(e.what(), "Not implemented yet!");
    }
  }
  EXPECT_THROW(f->SetStoredPropertyValue("Area", 1), EcxPivotGrid);
}

TEST(PivotGridFields, OptionClamps) {
  TPivot p;
  TcxPivotGridOptionsView* v = p.grid->OptionsView();
  v->SetFilterDropDownWidth(100);
  EXPECT_EQ(v->FilterDropDownWidth(), 150);
  v->SetFilterDropDownWidth(0);
  EXPECT_EQ(v->FilterDropDownWidth(), 150);
  v->SetGrandTotalWidth(5);
  EXPECT_EQ(v->GrandTotalWidth(), 20);
  v->SetGrandTotalWidth(-3);
  EXPECT_EQ(v->GrandTotalWidth(), 0);
  EXPECT_EQ(v->GetActualWidth(), 105);
  v->SetFilterDropDownMaxItemCount(0);
  EXPECT_EQ(v->FilterDropDownMaxItemCount(), 1);
  TcxPivotGridOptionsDataField* d = p.grid->OptionsDataField();
  d->SetCaption("Data");
  EXPECT_FALSE(d->IsCaptionAssigned());
  d->SetCaption("Values");
  EXPECT_TRUE(d->IsCaptionAssigned());
  d->SetWidth(5);
  EXPECT_EQ(d->Width(), 20);
  d->SetMinWidth(50);
  EXPECT_EQ(d->Width(), 50);
}

TEST(PivotGridFields, DenseRenumbering) {
  TPivot p;
  TcxPivotGridField* a = p.Add("a", "String");
  TcxPivotGridField* b = p.Add("b", "String");
  TcxPivotGridField* c = p.Add("c", "String");
  TcxPivotGridField* hidden = p.Add("hidden", "String");
  p.Place(a, faColumn);
  p.Place(b, faColumn);
  p.Place(c, faColumn);
  EXPECT_EQ(Positions(p.grid, faColumn), "a=0 b=1 c=2 ");
  // Moved by drag and drop to insert position 3 of the shown headers.
  a->SetHeaderAreaIndex(0);
  a->SetAreaPosition(faColumn, 3);
  EXPECT_EQ(Positions(p.grid, faColumn), "a=2 b=0 c=1 ");
  // A new visible field goes to the end of the filter area; an invisible one keeps its place.
  hidden->SetArea(faColumn);
  EXPECT_EQ(hidden->AreaIndex(), 3);
  EXPECT_FALSE(hidden->Visible());
  b->SetHeaderAreaIndex(0);
  b->SetAreaPosition(faRow, 0);
  EXPECT_EQ(Positions(p.grid, faColumn), "a=1 c=0 hidden=2 ");
  EXPECT_EQ(Positions(p.grid, faRow), "b=0 ");
}

// A new field waits in the filter area without a place (AreaIndex -1), builds included, and takes
// the next place of its area when it is shown: shown in the order c, a, the headers read c, a.
TEST(PivotGridFields, NewFieldsTakeTheNextPlaceWhenShown) {
  TPivot p;
  auto text = [&](const char* name) { return p.Add(name, "String"); };
  TcxPivotGridField *a = text("a"), *b = text("b"), *c = text("c"), *d = text("d");
  p.Fill({{"a1", "b1", "c1", "d1"}});
  p.grid->CheckChanges();
  EXPECT_EQ(Positions(p.grid, faFilter), "a=-1 b=-1 c=-1 d=-1 ");
  c->SetVisible(true);
  p.grid->CheckChanges();
  a->SetVisible(true);
  p.grid->CheckChanges();
  EXPECT_EQ(Positions(p.grid, faFilter), "a=1 b=-1 c=0 d=-1 ");
  TcxPivotGridFields& shown = p.grid->DataBuilder()->FilterFields();
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_EQ(shown[0], c);
  EXPECT_EQ(shown[1], a);
  // Moved to another area it is placed there, shown or not; the unplaced ones stay so.
  d->SetArea(faRow);
  b->SetVisible(true);
  p.grid->CheckChanges();
  EXPECT_EQ(Positions(p.grid, faFilter), "a=1 b=2 c=0 ");
  EXPECT_EQ(Positions(p.grid, faRow), "d=0 ");
}

TEST(PivotGridFields, DataHeaderTakesAPositionInItsArea) {
  TPivot p;
  TcxPivotGridField* a = p.Add("a", "String");
  TcxPivotGridField* b = p.Add("b", "String");
  TcxPivotGridField* x = p.Add("x", "Float");
  TcxPivotGridField* y = p.Add("y", "Float");
  p.Fill({{"a1", "b1", 1.0, 2.0}});
  p.Place(a, faColumn);
  p.Place(x, faData);
  p.Place(y, faData);
  p.grid->OptionsDataField()->SetArea(dfaColumn);
  p.grid->OptionsDataField()->SetAreaIndex(1);
  // b moves to shown position 1: before the header, which is renumbered with the fields.
  p.Place(b, faColumn);
  b->SetAreaPosition(faColumn, 1);
  EXPECT_EQ(Positions(p.grid, faColumn), "a=0 b=1 ");
  EXPECT_EQ(p.grid->OptionsDataField()->AreaIndex(), 2);
  // Dragging the header within its area from 2 to insert position 0.
  p.grid->OptionsDataField()->SetAreaPosition(faColumn, 0);
  EXPECT_EQ(p.grid->OptionsDataField()->AreaIndex(), 0);
  p.grid->CheckChanges();
  EXPECT_EQ(Positions(p.grid, faColumn), "a=1 b=2 ");
  // A single column value has no grand total unless asked for.
  EXPECT_EQ(p.Leaves(false), Texts({"x/a1/b1", "y/a1/b1"}));
  p.grid->OptionsView()->SetGrandTotalsForSingleValues(true);
  EXPECT_EQ(p.Leaves(false), Texts({"x/a1/b1", "y/a1/b1", "Grand Total/x", "Grand Total/y"}));
}

TEST(PivotGridFields, FieldGroupsMoveAndUnfoldTogether) {
  TPivot p;
  TcxPivotGridField* year = p.Add("year", "Integer");
  TcxPivotGridField* quarter = p.Add("quarter", "Integer");
  TcxPivotGridField* other = p.Add("other", "String");
  TcxPivotGridField* v = p.Add("v", "Float");
  p.Fill({{2023, 1, "o", 1.0}, {2023, 2, "o", 2.0}, {2024, 3, "o", 4.0}});
  p.Place(other, faRow);
  p.Place(year, faColumn);
  p.Place(quarter, faColumn);
  p.Place(v, faData);
  TcxPivotGridFieldGroup* g = p.grid->Groups()->Add();
  year->SetGroupIndex(0);
  quarter->SetGroupIndex(0);
  EXPECT_EQ(g->Caption(), "year-quarter");
  EXPECT_EQ(p.Tree(false), "2023(1,2),2024(3)");
  // Setting the area of the second field does nothing; the first moves the whole group.
  quarter->SetArea(faRow);
  EXPECT_EQ(quarter->Area(), faColumn);
  year->SetArea(faRow);
  EXPECT_EQ(Positions(p.grid, faRow), "year=1 quarter=2 other=0 ");
  // A leader that is not group-expanded hides the fields after it.
  year->SetGroupExpanded(false);
  EXPECT_EQ(p.Tree(true), "o(2023,2024)");
  EXPECT_EQ(g->VisibleCount(), 1);
  quarter->SetGroupIndex(-1);
  EXPECT_EQ(g->FieldCount(), 1);
}

TEST(PivotGridFields, CreateAndDeleteAllFieldsOfADataSet) {
  testing_support::THeadlessSession session;
  TComponent owner{nullptr};
  TMemDataSet ds{nullptr};
  TDataSource src{nullptr};
  ds.AddFieldDef("A", ftInteger);
  ds.AddFieldDef("B", ftString, 20);
  ds.AddFieldDef("C", ftFloat);
  ds.AppendRow({1, "x", 1.5});
  ds.AppendRow({2, "y", 2.5});
  ds.AppendRow({3, "x", 4.0});
  auto* grid = new TcxDBPivotGrid(&owner);
  grid->SetName("Pivot");
  grid->CreateAllFields();
  EXPECT_EQ(grid->FieldCount(), 0);  // no data set yet
  src.SetDataSet(&ds);
  ds.Open();
  ds.FieldByName("C")->SetDisplayLabel("Amount");
  grid->SetDataSource(&src);
  grid->CreateAllFields();
  ASSERT_EQ(grid->FieldCount(), 3);
  EXPECT_EQ(Positions(grid, faFilter), "PivotA=0 PivotB=1 PivotC=2 ");
  EXPECT_EQ(grid->Fields(2)->Caption(), "Amount");
  EXPECT_TRUE(grid->Fields(0)->Visible());
  grid->BeginUpdate();
  grid->Fields(1)->SetArea(faRow);
  grid->Fields(2)->SetArea(faData);
  grid->EndUpdate();
  EXPECT_EQ(grid->ViewData()->CellText(0, 0), "5.50");
  EXPECT_EQ(grid->ViewData()->CellText(2, 0), "8.00");
  grid->DeleteAllFields();
  EXPECT_EQ(grid->FieldCount(), 0);
  EXPECT_EQ(grid->DataController()->GetItemCount(), 0);
  grid->DeleteAllFields();
}

// Freeing the grid frees its fields: they left the grid but stayed on their owner before, and
// fields made without an owner leaked.
TEST(PivotGridFields, FreeingTheGridFreesItsFields) {
  testing_support::THeadlessSession session;
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "fields owned by the form" : "fields without an owner");
    TComponent owner{nullptr};
    auto* grid = new TcxCustomPivotGrid(owned ? &owner : nullptr);
    TcxPivotGridField* city = grid->CreateField();
    city->SetName("City");
    grid->CreateField()->SetArea(faData);
    EXPECT_EQ(owner.ComponentCount(), owned ? 3 : 0);
    grid->Free();
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(owner.FindComponent("City"), nullptr);
  }
}

// Several fields freed together while the grid is in use (held whole until it is idle), with a
// round of the grid between the frees or not: each leaves the grid and its data controller at
// once, the others answer their new positions, and once the held fields end the grid shows
// what a grid of the remaining fields shows, whichever freed field ends first.
TEST(PivotGridFields, FieldsFreedTogetherLeaveTheGridAsIfNeverAdded) {
  const std::vector<std::vector<Variant>> rows = {
      {"x", "p", 1, "k", 10, 7}, {"y", "q", 2, "k", 20, 8}, {"x", "q", 3, "m", 30, 9}, {"z", "p", 4, "m", 40, 6}};
  TPivot expected;
  TcxPivotGridField* r = expected.Add("R", "String");
  TcxPivotGridField* c = expected.Add("C", "String");
  TcxPivotGridField* n = expected.Add("N", "Integer");
  expected.Fill({{"x", "p", 1}, {"y", "q", 2}, {"x", "q", 3}, {"z", "p", 4}});
  expected.Lay({{r, faRow}, {c, faColumn}, {n, faData}});
  const String table = expected.Table();
  for (bool roundBetween : {false, true}) {
    SCOPED_TRACE(roundBetween ? "a round of the grid after the first two" : "no round meanwhile");
    TPivot p;
    std::vector<TcxPivotGridField*> left = {p.Add("R", "String"),  p.Add("C", "String"),  p.Add("N", "Integer"),
                                            p.Add("Y", "String"),  p.Add("M", "Integer"), p.Add("X", "Integer")};
    p.Fill(rows);
    p.Lay({{left[0], faRow}, {left[3], faRow}, {left[1], faColumn}, {left[2], faData}, {left[4], faData}});
    ASSERT_NE(p.Table(), table);
    const std::vector<TcxPivotGridField*> gone = {left[4], left[3], left[5]};
    std::vector<TWeakRef<TObject>> alive(gone.begin(), gone.end());
    {
      TFreeHold hold;
      TInUse use(p.grid, TInUse::kWithContents);
      for (TcxPivotGridField* f : gone) {
        f->Free();
        left.erase(std::find(left.begin(), left.end(), f));
        ASSERT_EQ(p.grid->FieldCount(), int(left.size()));
        EXPECT_EQ(p.grid->DataController()->GetItemCount(), int(left.size()));
        for (int i = 0; i < int(left.size()); ++i) {
          EXPECT_EQ(p.grid->Fields(i), left[std::size_t(i)]);
          EXPECT_EQ(left[std::size_t(i)]->Index(), i);
          EXPECT_EQ(p.grid->DataController()->GetItem(i), left[std::size_t(i)]);
        }
        if (roundBetween && f == gone[1]) p.grid->CheckChanges();
      }
    }
    ReleaseHeldObjects();
    for (const TWeakRef<TObject>& a : alive) EXPECT_FALSE(a);
    EXPECT_EQ(p.Table(), table);
  }
}

// A field that sorts by another's summaries, through the property or a copy of another
// field's sort, forgets it when that one is freed, outright or while the grid is in use (then
// held): only a field some sort has named looks through the others as it goes.
TEST(PivotGridFields, ASortBySummaryForgetsAFreedField) {
  testing_support::THeadlessSession session;
  for (bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "freed while the grid is in use" : "freed outright");
    TComponent owner{nullptr};
    auto* grid = new TcxCustomPivotGrid(&owner);
    TcxPivotGridField* row = grid->CreateField();
    TcxPivotGridField* copy = grid->CreateField();
    TcxPivotGridField* first = grid->CreateField();
    TcxPivotGridField* second = grid->CreateField();
    row->SortBySummaryInfo()->SetField(first);
    row->SortBySummaryInfo()->SetField(second);
    copy->SortBySummaryInfo()->Assign(row->SortBySummaryInfo());
    auto freeField = [&](TcxPivotGridField* f) {
      TFreeHold hold;
      TInUse use(inUse ? grid : nullptr, TInUse::kWithContents);
      f->Free();
    };
    freeField(first);
    EXPECT_EQ(row->SortBySummaryInfo()->Field(), second);
    freeField(second);
    EXPECT_EQ(row->SortBySummaryInfo()->Field(), nullptr);
    EXPECT_EQ(copy->SortBySummaryInfo()->Field(), nullptr);
    ReleaseHeldObjects();
    grid->Free();
  }
}

TEST(PivotGridFields, BadBindingsAndEmptyDataSetsNeverCrash) {
  testing_support::THeadlessSession session;
  TComponent owner{nullptr};
  TMemDataSet ds{nullptr};
  TDataSource src{nullptr};
  ds.AddFieldDef("A", ftString, 10);
  ds.AppendRow({"k"});
  ds.AppendRow({Null()});
  src.SetDataSet(&ds);
  auto* grid = new TcxDBPivotGrid(&owner);
  grid->SetDataSource(&src);
  auto* missing = static_cast<TcxDBPivotGridField*>(grid->CreateField());
  missing->DataBinding()->SetFieldName("nope");
  auto* a = static_cast<TcxDBPivotGridField*>(grid->CreateField());
  a->DataBinding()->SetFieldName("A");
  grid->BeginUpdate();
  missing->SetArea(faData);
  missing->SetVisible(true);
  a->SetArea(faRow);
  a->SetVisible(true);
  grid->EndUpdate();
  // Closed: no records, one empty grand-total cell.
  EXPECT_EQ(grid->ClipboardText(true), "");
  EXPECT_EQ(grid->ViewData()->RowCount(), 1);
  ds.Open();
  EXPECT_EQ(grid->ViewData()->RowCount(), 3);
  EXPECT_EQ(grid->ClipboardText(true), "\r\n\r\n");
  ds.Close();
  EXPECT_EQ(grid->ViewData()->RowCount(), 1);
}

// Data fields bound to one data-set field read its stored column once and share it; each keeps
// its own summary type, and values that are no numbers (dates, nulls) count as before.
TEST(PivotGridFields, DataFieldsOfOneDataSetFieldShareItsValues) {
  TBoundPivot p;
  TMemDataSet& ds = p.ds;
  TDataSource& src = p.src;
  ds.AddFieldDef("K", ftString, 10);
  ds.AddFieldDef("N", ftInteger);
  ds.AddFieldDef("F", ftFloat);
  ds.AddFieldDef("D", ftDateTime);
  ds.AppendRow({"x", 1, 1.5, Null()});
  ds.AppendRow({"y", 2, Null(), VarFromDateTime(45000)});
  ds.AppendRow({"x", Null(), 4.0, VarFromDateTime(45001)});
  ds.AppendRow({"x", 7, -2.25, VarFromDateTime(45002)});
  ds.Open();
  TcxDBPivotGrid* grid = p.grid;
  grid->BeginUpdate();
  auto add = [&](const char* name, TcxPivotGridFieldArea area, TcxPivotGridSummaryType type = stSum) {
    TcxDBPivotGridField* f = AddBoundField(grid, name, area);
    f->SetSummaryType(type);
    return f;
  };
  add("K", faRow);
  struct TCase {
    TcxDBPivotGridField* field;
    TcxPivotGridSummaryType type;
    const char* x;      // the row "x"
    const char* total;  // the grand total
  };
  const TCase cases[] = {
      {add("F", faData, stSum), stSum, "3.25", "3.25"},
      {add("F", faData, stCount), stCount, "3", "4"},
      {add("F", faData, stAverage), stAverage, "1.08333333333333", "0.8125"},
      {add("F", faData, stMax), stMax, "4", "4"},
      {add("N", faData, stSum), stSum, "8", "10"},
      {add("N", faData, stCount), stCount, "3", "4"},
      {add("D", faData, stCount), stCount, "3", "4"},
      {add("D", faData, stSum), stSum, "", ""},
  };
  grid->SetDataSource(&src);
  grid->EndUpdate();
  TcxPivotGridGroupItem* rows = grid->DataBuilder()->RowRoot();
  TcxPivotGridGroupItem* columns = grid->DataBuilder()->ColumnRoot();
  ASSERT_EQ(rows->ItemCount(), 2);
  for (const auto& c : cases) {
    Variant x, total;
    rows->Items(0)->GetCrossCell(columns)->GetSummaryValue(c.field, c.type, x);
    rows->GetCrossCell(columns)->GetSummaryValue(c.field, c.type, total);
    String name = c.field->DataBinding()->FieldName() + " " + std::to_string(int(c.type));
    EXPECT_EQ(VarToStr(x).substr(0, 16), c.x) << name;
    EXPECT_EQ(VarToStr(total), c.total) << name;
  }
  // Nulls ignored: the shared values still tell a null from a number.
  grid->OptionsData()->SetSummaryNullIgnore(true);
  Variant count;
  grid->DataBuilder()->RowRoot()->GetCrossCell(grid->DataBuilder()->ColumnRoot())->GetSummaryValue(cases[1].field, stCount, count);
  EXPECT_EQ(VarToStr(count), "3");
  // A handler that clears its own summary leaves the other summaries of the column as they were.
  cases[0].field->OnCalculateCustomSummary = [](TcxPivotGridField*, TcxPivotGridCrossCellSummary* s) { s->Clear(); };
  grid->OptionsData()->SetSummaryNullIgnore(false);
  TcxPivotGridCrossCell* total = grid->DataBuilder()->RowRoot()->GetCrossCell(grid->DataBuilder()->ColumnRoot());
  Variant cleared, max;
  total->GetSummaryValue(cases[0].field, stSum, cleared);
  total->GetSummaryValue(cases[1].field, stCount, count);
  total->GetSummaryValue(cases[3].field, stMax, max);
  EXPECT_TRUE(cleared.IsNull());
  EXPECT_EQ(VarToStr(count), "4");
  EXPECT_EQ(VarToStr(max), "4");
}
