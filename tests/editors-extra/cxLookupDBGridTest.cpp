// The data-set lookup grid: columns by field name (found ignoring case, a name without a field),
// the key fields, the cells' defaults from the columns' fields, and the scroll range and thumb
// release of grid mode.
#include <gtest/gtest.h>

#include "db/MemDataSet.h"
#include "editors-extra/cxLookupDBGrid.h"
#include "editors/cxTextEdit.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Exposes the scroll margins.
class TMarginGrid : public TcxLookupDBGrid {
 public:
  using TcxLookupDBGrid::TcxLookupDBGrid;
  using TcxLookupDBGrid::GetBottomScrollMargin;
  using TcxLookupDBGrid::GetTopScrollMargin;
};

// Each test starts with 1000 records in which record index r holds id r + 1 and the name "N" plus
// that id, and with a shown grid that has the key field "id" but no columns. The tests add their
// own columns through SetFieldNames, and they call Pump after a change before reading ViewInfo.
class LookupDBGridTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxLookupGrid();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 500, 400);
    form_->Show();
    ds_.AddFieldDef("id", ftInteger);
    ds_.AddFieldDef("name", ftString, 20);
    for (int i = 1; i <= 1000; ++i) ds_.AppendRow({Variant(i), Variant("N" + IntToStr(i))});
    ds_.Open();
    source_.SetDataSet(&ds_);
    // The form is both owner and parent of the grid, so freeing the form in TearDown takes the
    // grid with it. The data source and data set are fixture members and outlive both.
    grid_ = new TMarginGrid(form_);
    grid_->SetParent(form_);
    grid_->SetPopupMode(true);
    grid_->SetDataSource(&source_);
    grid_->SetKeyFieldNames("id");
    Pump();
  }
  void TearDown() override {
    form_->Free();
    THeadlessFixture::TearDown();
  }
  TMemDataSet ds_{nullptr};
  TDataSource source_{nullptr};
  TForm* form_ = nullptr;
  TMarginGrid* grid_ = nullptr;
};

TEST_F(LookupDBGridTest, ColumnsByFieldName) {
  // The blank after the semicolon is not part of the name: the second column must be bound to
  // "id", not " id".
  grid_->SetFieldNames("name; id");
  ASSERT_EQ(grid_->Columns()->Count(), 2);
  EXPECT_EQ(grid_->DBColumns()->Column(0)->FieldName(), "name");
  EXPECT_EQ(grid_->DBColumns()->Column(1)->FieldName(), "id");
  EXPECT_EQ(grid_->DBColumns()->FindByFieldName("NAME"), grid_->DBColumns()->Column(0));
  EXPECT_EQ(grid_->DBColumns()->FindByFieldName("other"), nullptr);
  EXPECT_EQ(grid_->DBColumns()->Column(0)->Field(), ds_.FieldByName("name"));
  EXPECT_EQ(grid_->KeyFieldNames(), "id");
  EXPECT_EQ(grid_->DataController()->RowCount(), 1000);
  // The arguments are record and column, so record 0 in the first column gives the name of id 1.
  EXPECT_EQ(grid_->DataController()->GetDisplayText(0, 0), "N1");

  // A column naming no field: its name as caption, width 64 (at least MinWidth).
  grid_->SetFieldNames("missing");
  TcxLookupDBGridColumn* c = grid_->DBColumns()->Column(0);
  EXPECT_EQ(c->Field(), nullptr);
  EXPECT_EQ(c->Caption(), "missing");
  EXPECT_EQ(c->Width(), 64);
  // Raising the minimum above the current width takes effect at once: 64 becomes 80 without a call
  // to set the width.
  c->SetMinWidth(80);
  EXPECT_EQ(c->Width(), 80);
  EXPECT_NE(c->GetDefaultRepositoryItem(), nullptr);

  // An empty list of names removes the existing columns rather than leaving them as they were.
  grid_->SetFieldNames("");
  EXPECT_EQ(grid_->Columns()->Count(), 0);
}

TEST_F(LookupDBGridTest, CellsTakeTheDefaultsOfTheColumnsFields) {
  grid_->SetFieldNames("id;name");
  Pump();
  for (Integer i = 0; i < 2; ++i) {
    TcxLookupDBGridColumn* c = grid_->DBColumns()->Column(i);
    auto* provider = dynamic_cast<TcxLookupDBGridDefaultValuesProvider*>(c->DefaultValuesProvider());
    // The provider is dereferenced next, so a failed cast has to end the test here.
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->Field(), c->Field());
  }
  // The number column's cells are right-aligned like its field, the text column's left-aligned.
  ASSERT_FALSE(grid_->ViewInfo()->Rows.empty());
  const auto& row = grid_->ViewInfo()->Rows.front();
  auto* id = dynamic_cast<TcxCustomTextEditViewInfo*>(row.Cells[0].EditViewInfo.get());
  auto* name = dynamic_cast<TcxCustomTextEditViewInfo*>(row.Cells[1].EditViewInfo.get());
  ASSERT_TRUE(id && name);
  EXPECT_EQ(id->Text, "1");
  EXPECT_EQ(name->Text, "N1");
  // The mask keeps the two low bits that are compared with the alignment constants, so other
  // drawing flags cannot affect the result.
  EXPECT_EQ(id->DrawTextFlags & 3, tofRight);
  EXPECT_EQ(name->DrawTextFlags & 3, tofLeft);
  // A column whose field goes away forgets it.
  grid_->DBColumns()->Column(0)->SetFieldName("missing");
  Pump();
  // The provider must follow the column's current field. "missing" matches no field, so it has to
  // report null instead of the "id" field it had before.
  EXPECT_EQ(dynamic_cast<TcxLookupDBGridDefaultValuesProvider*>(grid_->DBColumns()->Column(0)->DefaultValuesProvider())->Field(),
            nullptr);
}

// Deleting and moving data-set columns while the grid is shown: each remaining column keeps
// its field name and field, and its cells show that field's values.
TEST_F(LookupDBGridTest, DeletedAndMovedColumnsKeepTheirFields) {
  // Three ways to change the columns: deletion by index through the collection, freeing the column
  // object itself, and moving the column by assigning its index.
  enum Op { DeleteAt, FreeAt, MoveToFront };
  struct Case {
    const char* Name;
    Op Operation;
    int Column;
    bool GridMode;
    const char* Names;  // the field names afterwards
  };
  const Case cases[] = {
      {"first freed", FreeAt, 0, false, "missing;name"},
      {"middle deleted", DeleteAt, 1, false, "id;name"},
      {"last deleted in grid mode", DeleteAt, 2, true, "id;missing"},
      {"first freed in grid mode", FreeAt, 0, true, "missing;name"},
      {"last moved to the front", MoveToFront, 2, false, "name;id;missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case changes the columns, so each pass builds the three again. The one without a field
    // sits in the middle, so column positions and data-set field positions differ, and a mix-up
    // between them shows in the texts.
    grid_->SetFieldNames("id;missing;name");
    grid_->DBDataController()->DataModeController()->SetGridMode(c.GridMode);
    Pump();
    TcxLookupDBGridColumns* columns = grid_->DBColumns();
    // The operation runs on a grid that has already been laid out with three columns, and it must
    // not throw while the cells and the controller's items still reflect the old set.
    EXPECT_NO_THROW({
      switch (c.Operation) {
        case DeleteAt: columns->Delete(c.Column); break;
        case FreeAt: columns->Column(c.Column)->Free(); break;
        case MoveToFront: columns->Column(c.Column)->SetIndex(0); break;
      }
    });
    Pump();
    std::vector<String> names;
    SplitFieldNames(c.Names, names);
    ASSERT_EQ(columns->Count(), Integer(names.size()));
    // The data controller keeps one item per column, so its count has to shrink together with the
    // collection.
    EXPECT_EQ(grid_->DataController()->GetItemCount(), int(names.size()));
    const TcxLookupGridRowsViewInfo& rows = grid_->ViewInfo()->Rows;
    ASSERT_FALSE(rows.empty());
    const int record = rows.front().RecordIndex;
    // The id comes from the key field and not from a column, so it can still be read in the cases
    // where the "id" column was freed. The expected texts are derived from it: id 1 gives "1" for
    // "id", "N1" for "name" and an empty text for "missing".
    const int id = grid_->DataController()->GetRecordId(record).AsInteger();
    for (Integer k = 0; k < columns->Count(); ++k) {
      SCOPED_TRACE(k);
      const String& name = names[size_t(k)];
      EXPECT_EQ(columns->Column(k)->FieldName(), name);
      // FindField gives null for an unknown name, so this one comparison also covers the column
      // without a field.
      EXPECT_EQ(columns->Column(k)->Field(), ds_.FindField(name));
      const String text = name == "id" ? IntToStr(id) : name == "name" ? "N" + IntToStr(id) : String();
      // The text is checked twice, here in the data controller and below in the painted cell,
      // because either could keep the old column order after a delete or move.
      EXPECT_EQ(grid_->DataController()->GetDisplayText(record, k), text);
      auto* cell = dynamic_cast<TcxCustomTextEditViewInfo*>(rows.front().Cells[size_t(k)].EditViewInfo.get());
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->Text, text);
    }
  }
}

TEST_F(LookupDBGridTest, GridModeScrollRangeAndThumbRelease) {
  grid_->SetFieldNames("id;name");
  grid_->DBDataController()->DataModeController()->SetGridMode(true);
  grid_->SetHeight(grid_->GetHeightForRows(8));
  Pump();
  ASSERT_EQ(grid_->ViewInfo()->VisibleRowCount, 8);
  // The expectations below count by record number, which needs a sequenced data set.
  ASSERT_TRUE(grid_->DBDataController()->IsDataSetSequenced());
  grid_->ComputeScrollBarData();
  TcxControlScrollBar* bar = grid_->VerticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Min(), 0);
  // The maximum is the last record's zero-based position plus a page less one row: 999 + 7 = 1006.
  // With a page of 8 the thumb then stops at 1006 - 8 + 1 = 999, which gives one position for each
  // record.
  EXPECT_EQ(bar->Max(), 1006);
  EXPECT_EQ(bar->PageSize(), 8);
  Integer position = 500;
  grid_->PanScroll(sbVertical, scPosition, position);
  // Positions start at 0 and record numbers at 1, so releasing the thumb at 500 goes to record
  // 501.
  EXPECT_EQ(ds_.RecNo(), 501);
  EXPECT_EQ(position, 500);
}

TEST_F(LookupDBGridTest, GridModeRowMovesScrollTheWindow) {
  grid_->SetFieldNames("id;name");
  grid_->DBDataController()->DataModeController()->SetGridModeBufferCount(20);
  grid_->DBDataController()->DataModeController()->SetGridMode(true);
  Pump();
  ASSERT_EQ(grid_->RowCount(), 20);
  TcxCustomDataController* dc = grid_->DataController();
  // Reads the id behind the focus, because in grid mode a row index can stay the same while the
  // record under it changes.
  auto focusedId = [&] { return dc->GetRecordId(dc->FocusedRecordIndex()).AsInteger(); };
  grid_->SetFocus();
  grid_->SetFocusedRowIndex(19);
  Pump();
  ASSERT_EQ(focusedId(), 20);
  // Row 19 is the last buffered row, so the key has to move the window by one record. It then
  // holds ids 2 to 21, and the focus stays on row 19, now id 21.
  S().PressKey(VK_DOWN);
  EXPECT_EQ(focusedId(), 21);
  EXPECT_EQ(grid_->FocusedRowIndex(), 19);
  grid_->SetFocusedRowIndex(0);
  const int first = focusedId();
  // The same at the other edge: from row 0 the window moves back by one record.
  S().PressKey(VK_UP);
  EXPECT_EQ(focusedId(), first - 1);
}

// Grid mode: a top row outside the buffered window scrolls the window; one row of margin stays
// on each side while records lie beyond it.
TEST_F(LookupDBGridTest, GridModeTopRowScrollsTheWindowAndMargins) {
  grid_->SetFieldNames("id;name");
  grid_->DBDataController()->DataModeController()->SetGridModeBufferCount(20);
  grid_->DBDataController()->DataModeController()->SetGridMode(true);
  grid_->SetHeight(grid_->GetHeightForRows(8));
  Pump();
  TcxCustomDataController* dc = grid_->DataController();
  // The id in row 0 tells where the buffered window starts in the data set.
  auto firstId = [&] { return dc->GetRecordId(dc->RowInfoAt(0).RecordIndex).AsInteger(); };
  ASSERT_EQ(grid_->ViewInfo()->VisibleRowCount, 8);
  EXPECT_EQ(firstId(), 1);
  EXPECT_EQ(grid_->GetTopScrollMargin(), 0);
  // The window holds ids 1 to 20 of 1000, so only its lower side has records beyond it and gets a
  // margin.
  EXPECT_EQ(grid_->GetBottomScrollMargin(), 1);
  grid_->SetTopRowIndex(-3);  // at the beginning: nothing to scroll
  EXPECT_EQ(firstId(), 1);
  EXPECT_EQ(grid_->TopRowIndex(), 0);

  grid_->SetTopRowIndex(15);  // 3 rows beyond the last full page: the window moves 3 records
  EXPECT_EQ(firstId(), 4);
  // The top row is clamped to 20 - 8 = 12, and the 3 rows left over become the window's move from
  // id 1 to id 4.
  EXPECT_EQ(grid_->TopRowIndex(), 12);
  EXPECT_EQ(grid_->GetTopScrollMargin(), 1);
  // A negative index moves the window back by that many records, from id 4 to id 2, and leaves the
  // top row at 0.
  grid_->SetTopRowIndex(-2);
  EXPECT_EQ(firstId(), 2);
  EXPECT_EQ(grid_->TopRowIndex(), 0);

  grid_->DBDataController()->MoveDataSetToRecNo(1000);
  Pump();
  grid_->SetTopRowIndex(grid_->RowCount() + 5);  // at the end: no scrolling, the last page
  EXPECT_EQ(dc->GetRecordId(dc->RowInfoAt(grid_->RowCount() - 1).RecordIndex).AsInteger(), 1000);
  EXPECT_EQ(grid_->TopRowIndex(), grid_->RowCount() - 8);
  EXPECT_EQ(grid_->GetBottomScrollMargin(), 0);
}

}  // namespace
