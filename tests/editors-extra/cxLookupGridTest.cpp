// The lookup grid: height aligned to rows, grid lines, the layout of headers, rows and the cells'
// editors, sorting by header clicks, column and row keys, popup mouse tracking with auto-scroll
// on the manual clock, and sheets in each look and feel.
#include <gtest/gtest.h>
#include <memory>

#include "data/cxDataStorage.h"
#include "editors/cxCheckBox.h"
#include "editors/cxTextEdit.h"
#include "editors-extra/cxLookupGrid.h"
#include "tests/support/HeadlessFixture.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

class LookupGridTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxLookupGrid();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 700, 500);
    form_->Show();
    Pump();
  }
  void TearDown() override {
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // A grid with two text columns (name, code) and the given names; codes are "C<index>".
  TcxLookupGrid* MakeGrid(const std::vector<String>& names, Integer height = 200) {
    auto* g = new TcxLookupGrid(form_);
    g->SetBounds(10, 10, 250, height);
    g->SetParent(form_);
    g->BeginUpdate();
    g->Columns()->AddColumn()->SetCaption("Name");
    g->Columns()->AddColumn()->SetCaption("Code");
    TcxCustomDataController* dc = g->DataController();
    for (int i = 0; i < 2; ++i) dc->ChangeValueTypeClass(i, TcxStringValueType::Class());
    dc->SetRecordCount(int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) {
      dc->SetValue(r, 0, names[size_t(r)]);
      dc->SetValue(r, 1, "C" + IntToStr(r));
    }
    g->EndUpdate();
    Pump();
    return g;
  }
  std::vector<String> Column0(TcxLookupGrid* g) {
    std::vector<String> out;
    for (int i = 0; i < g->RowCount(); ++i)
      out.push_back(g->DataController()->GetDisplayText(g->DataController()->RowInfoAt(i).RecordIndex, 0));
    return out;
  }
  TForm* form_ = nullptr;
};

TEST_F(LookupGridTest, AlignHeightToRowsAndHeightForRows) {
  auto* g = MakeGrid({"a", "b", "c"});
  const Integer h = g->ViewInfo()->HeaderArea.Height();
  const Integer r = g->ViewInfo()->RowHeight() + 1;  // glBoth adds the line
  ASSERT_GT(h, 0);
  struct Case {
    Integer Height, Expected;
  };
  const Case cases[] = {
      {h + 10 * r, h + 3 * r},  // more room than records: three rows
      {h + 2 * r + 1, h + 2 * r},
      {h + 1, h + r},  // less than one row still gives one
      {0, h + r},
  };
  for (const Case& c : cases) EXPECT_EQ(g->AlignHeightToRows(c.Height), c.Expected) << c.Height;
  EXPECT_EQ(g->GetHeightForRows(5), h + 5 * r);
  g->Options()->SetGridLines(glVertical);
  EXPECT_EQ(g->GetHeightForRows(2), h + 2 * g->ViewInfo()->RowHeight());
  g->DataController()->SetRecordCount(0);
  EXPECT_EQ(g->AlignHeightToRows(1000), h + g->ViewInfo()->RowHeight());
}

TEST_F(LookupGridTest, GridLinesOfCellsAndRows) {
  auto* g = MakeGrid({"a", "b"});
  struct Case {
    TcxGridLines Lines;
    bool FirstRight, LastRight, RowBottom, LastRowBottom;
  };
  const Case cases[] = {
      {glBoth, true, true, true, true},
      {glNone, false, false, false, false},
      {glHorizontal, false, true, true, true},
      // Vertical lines: only the last row gets a bottom line, since it does not end at the bottom.
      {glVertical, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Lines));
    g->Options()->SetGridLines(c.Lines);
    const auto& rows = g->ViewInfo()->Rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Cells[0].Borders.Contains(bRight), c.FirstRight);
    EXPECT_EQ(rows[0].Cells[1].Borders.Contains(bRight), c.LastRight);
    EXPECT_EQ(rows[0].Borders.Contains(bRight), c.LastRight);
    EXPECT_EQ(rows[0].Borders.Contains(bBottom), c.RowBottom);
    EXPECT_EQ(rows[1].Borders.Contains(bBottom), c.LastRowBottom);
    const Integer height = rows[0].Bounds.Height();
    EXPECT_EQ(height, g->ViewInfo()->RowHeight() + (c.RowBottom ? 1 : 0));
  }
}

TEST_F(LookupGridTest, HeadersRowsAndCellEditorsLayout) {
  auto* g = MakeGrid({"Apple", "Banana", "Cherry"});
  TcxLookupGridViewInfo* vi = g->ViewInfo();
  // Headers side by side over the header area, which ends with the last column.
  ASSERT_EQ(vi->Columns.size(), 2u);
  EXPECT_EQ(vi->Columns[0].Bounds.Left, vi->ContentBounds.Left);
  EXPECT_EQ(vi->Columns[0].Bounds.Right, vi->Columns[1].Bounds.Left);
  EXPECT_EQ(vi->HeaderArea.Right, vi->Columns[1].Bounds.Right);
  for (const TcxLookupGridColumnViewInfo& c : vi->Columns) {
    EXPECT_EQ(c.Bounds.Top, vi->HeaderArea.Top);
    EXPECT_EQ(c.Bounds.Bottom, vi->HeaderArea.Bottom);
  }
  EXPECT_EQ(vi->Columns.ColumnAt(TPoint(vi->Columns[1].Bounds.Left, vi->HeaderArea.Top)), 1);
  // Rows one below the other, each the editors' height for an empty value plus its bottom line.
  ASSERT_EQ(vi->Rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vi->Rows[i].Bounds.Top, vi->HeaderArea.Bottom + Integer(i) * (vi->RowHeight() + 1));
    EXPECT_EQ(vi->Rows[i].Bounds.Height(), vi->RowHeight() + 1);
  }
  TcxCustomEditProperties* text = g->Columns()->Column(0)->GetEffectiveRepositoryItem()->Properties();
  TcxEditStyle style(nullptr, true);
  style.SetFont(g->Font());
  TcxScreenCanvas canvas;
  TSize empty;
  text->MeasureEditValueByProperties(&canvas, &style, true, Null(), TcxEditSizeProperties{-1, 0, -1}, empty);
  EXPECT_EQ(vi->RowHeight(), empty.cy + 2);
  const Integer small = vi->RowHeight();
  g->Font()->SetSize(g->Font()->Size() * 2);
  EXPECT_GT(vi->RowHeight(), small);
  g->Font()->SetSize(g->Font()->Size() / 2);

  // Each cell is calculated by its column's editor inside the content bounds less a pixel, and
  // the column's defaults provider is attached only meanwhile.
  const TcxLookupGridCellViewInfo& banana = vi->Rows[1].Cells[0];
  auto* editor = dynamic_cast<TcxCustomTextEditViewInfo*>(banana.EditViewInfo.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text, "Banana");
  TRect inner = banana.ContentBounds;
  InflateRect(&inner, -1, -1);
  EXPECT_EQ(editor->OuterRect, inner);
  EXPECT_EQ(text->DefaultValuesProvider(), nullptr);

  // The focused, selected row shows the selection colours, except in the focused column's cell.
  g->SetFocusedRowIndex(1);
  g->DataController()->ChangeFocusedRowSelected(true);
  EXPECT_TRUE(vi->Rows[1].Focused);
  EXPECT_FALSE(vi->Rows[0].Focused);
  EXPECT_EQ(vi->Rows.RowAt(TPoint(vi->Rows[1].Bounds.Left, vi->Rows[1].Bounds.Top))->RowIndex, 1);
  EXPECT_EQ(vi->Rows[1].Cells[0].EditViewInfo->FillColor, vi->GetSelectionColor());
  EXPECT_EQ(vi->Rows[1].Cells[1].EditViewInfo->FillColor, vi->GetSelectionColor());
  EXPECT_EQ(vi->Rows[0].Cells[0].EditViewInfo->FillColor, vi->GetContentColor());
  g->Options()->SetRowSelect(false);
  g->SetFocusedColumnIndex(1);
  EXPECT_TRUE(vi->Rows[1].Cells[1].Focused);
  EXPECT_EQ(vi->Rows[1].Cells[0].EditViewInfo->FillColor, vi->GetSelectionColor());
  EXPECT_EQ(vi->Rows[1].Cells[1].EditViewInfo->FillColor, vi->GetContentColor());

  // A column with a repository item of another kind paints through that kind's view info.
  auto* check = new TcxEditRepositoryCheckBoxItem(form_);
  g->Columns()->Column(1)->SetRepositoryItem(check);
  std::unique_ptr<TcxCustomEditViewInfo> kind(check->Properties()->CreateViewInfo());
  EXPECT_EQ(vi->Rows[0].Cells[1].EditViewInfo->ClassType(), kind->ClassType());
}

TEST_F(LookupGridTest, ColumnDefaultsProviderFollowsStoredTexts) {
  auto* g = MakeGrid({"a"});
  TcxLookupGridColumn* code = g->Columns()->Column(1);
  TcxCustomEditDefaultValuesProvider* provider = code->DefaultValuesProvider();
  EXPECT_EQ(provider->ClassType(), TcxLookupGridDefaultValuesProvider::StaticClass());
  EXPECT_FALSE(provider->IsDisplayFormatDefined(false));
  g->DataController()->ChangeTextStored(1, true);
  EXPECT_TRUE(provider->IsDisplayFormatDefined(false));
  EXPECT_FALSE(g->Columns()->Column(0)->DefaultValuesProvider()->IsDisplayFormatDefined(false));
}

TEST_F(LookupGridTest, WithoutColumnsNothingIsLaidOut) {
  auto* g = new TcxLookupGrid(form_);
  g->SetBounds(10, 10, 200, 100);
  g->SetParent(form_);
  Pump();
  EXPECT_TRUE(g->ViewInfo()->HeaderArea.IsEmpty());
  EXPECT_TRUE(g->ViewInfo()->Rows.empty());
  EXPECT_FALSE(g->ViewInfo()->RightEmptyArea.IsEmpty());
}

TEST_F(LookupGridTest, SortingByHeaderClicks) {
  auto* g = MakeGrid({"b", "c", "a"});
  TcxLookupGridColumn* name = g->Columns()->Column(0);
  TcxLookupGridColumn* code = g->Columns()->Column(1);
  const POINT nameHeader = Center(g->ViewInfo()->Columns[0].Bounds);
  const POINT codeHeader = Center(g->ViewInfo()->Columns[1].Bounds);
  S().Click(g->Handle(), nameHeader);
  EXPECT_EQ(name->SortOrder(), soAscending);
  EXPECT_EQ(Column0(g), (std::vector<String>{"a", "b", "c"}));
  S().Click(g->Handle(), nameHeader);
  EXPECT_EQ(name->SortOrder(), soDescending);
  EXPECT_EQ(Column0(g), (std::vector<String>{"c", "b", "a"}));
  // Shift adds a column, a plain click leaves one, Ctrl removes it.
  S().KeyDown(VK_SHIFT);
  S().Click(g->Handle(), codeHeader);
  S().KeyUp(VK_SHIFT);
  EXPECT_EQ(name->SortOrder(), soDescending);
  EXPECT_EQ(code->SortOrder(), soAscending);
  S().Click(g->Handle(), codeHeader);
  EXPECT_EQ(name->SortOrder(), soNone);
  EXPECT_EQ(code->SortOrder(), soDescending);
  S().KeyDown(VK_CONTROL);
  S().Click(g->Handle(), codeHeader);
  S().KeyUp(VK_CONTROL);
  EXPECT_EQ(code->SortOrder(), soNone);
  // A column that does not sort, and a grid without column sorting, ignore clicks.
  code->SetSorting(false);
  S().Click(g->Handle(), codeHeader);
  EXPECT_EQ(code->SortOrder(), soNone);
  g->Options()->SetColumnSorting(false);
  S().Click(g->Handle(), nameHeader);
  EXPECT_EQ(name->SortOrder(), soNone);
}

TEST_F(LookupGridTest, KeysMoveRowsAndColumns) {
  auto* g = MakeGrid({"a", "b", "c", "d"});
  g->SetFocus();
  g->SetFocusedRowIndex(1);
  Pump();
  S().PressKey(VK_DOWN);
  EXPECT_EQ(g->FocusedRowIndex(), 2);
  EXPECT_TRUE(g->DataController()->IsRowSelected(2));
  S().PressKey(VK_HOME);  // RowSelect: first row
  EXPECT_EQ(g->FocusedRowIndex(), 0);
  g->Options()->SetRowSelect(false);
  S().PressKey(VK_END);  // columns now
  EXPECT_EQ(g->FocusedRowIndex(), 0);
  ASSERT_NE(g->FocusedColumn(), nullptr);
  EXPECT_EQ(g->FocusedColumn()->Index(), 1);
  S().PressKey(VK_LEFT);
  EXPECT_EQ(g->FocusedColumn()->Index(), 0);
  S().PressKey(VK_END, false, true);  // Ctrl+End: last row
  EXPECT_EQ(g->FocusedRowIndex(), 3);
  S().PressKey(VK_UP);
  S().PressKey(VK_UP);
  S().PressKey(VK_UP);
  S().PressKey(VK_UP);
  EXPECT_EQ(g->FocusedRowIndex(), 0);  // clamped at the first row
  bool accepted = false;
  int requests = 0;
  g->OnCloseRequest = [&](TObject*, bool accept) {
    ++requests;
    accepted = accept;
  };
  S().PressKey(VK_RETURN);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(accepted);
}

TEST_F(LookupGridTest, PopupMouseTrackingAndAutoScroll) {
  std::vector<String> names;
  for (int i = 0; i < 30; ++i) names.push_back("Item " + IntToStr(i));
  auto* g = MakeGrid(names, 150);
  g->SetPopupMode(true);
  Pump();
  EXPECT_EQ(g->FrameWidth(), 0);
  const int visible = g->ViewInfo()->VisibleRowCount;
  ASSERT_GT(visible, 2);
  ASSERT_LT(visible, 30);
  // The focus follows the mouse, but not a move message without cursor movement.
  const POINT row2 = Center(g->ViewInfo()->Rows[2].Bounds);
  S().MoveMouse(g->Handle(), row2);
  EXPECT_EQ(g->FocusedRowIndex(), 2);
  g->SetFocusedRowIndex(0);
  TcxCustomLookupGrid::StoreMousePosition();
  PostMessage(g->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(row2.X, row2.Y));
  Pump();
  EXPECT_EQ(g->FocusedRowIndex(), 0);

  int requests = 0;
  bool accepted = false;
  g->OnCloseRequest = [&](TObject*, bool accept) {
    ++requests;
    accepted = accept;
  };
  // Press on a row, drag below the rows and hold: a row further every 50 ms, unselected.
  const POINT row1 = Center(g->ViewInfo()->Rows[1].Bounds);
  S().MouseDown(g->Handle(), row1);
  EXPECT_EQ(g->FocusedRowIndex(), 1);
  S().MoveMouse(g->Handle(), TPoint(row1.X, g->ClientHeight() + 20));
  EXPECT_EQ(g->AutoScrollState(), 2);
  Advance(50);
  const int first = g->FocusedRowIndex();
  EXPECT_EQ(first, g->TopRowIndex() + visible - 1);
  EXPECT_FALSE(g->DataController()->IsRowSelected(first));
  Advance(200);
  EXPECT_GT(g->FocusedRowIndex(), first);
  EXPECT_GT(g->TopRowIndex(), 0);
  // Releasing outside the rows cancels.
  S().MouseUp(g->Handle(), TPoint(row1.X, g->ClientHeight() + 20));
  EXPECT_EQ(g->AutoScrollState(), 0);
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(accepted);
  const int focused = g->FocusedRowIndex();
  Advance(200);
  EXPECT_EQ(g->FocusedRowIndex(), focused);
  // Releasing over a row accepts.
  S().MouseDown(g->Handle(), row1);
  S().MouseUp(g->Handle(), row1);
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(accepted);
}

TEST_F(LookupGridTest, AColumnListensToItsRepositoryItem) {
  TcxLookupGrid* g = MakeGrid({"a", "b"});
  TcxLookupGridColumn* column = g->Columns()->Column(0);
  auto* first = new TcxEditRepositoryItem(nullptr);
  auto* second = new TcxEditRepositoryItem(nullptr);
  column->SetRepositoryItem(first);
  EXPECT_EQ(first->ListenerCount(), 1);
  column->SetRepositoryItem(second);
  EXPECT_EQ(first->ListenerCount(), 0);
  EXPECT_EQ(second->ListenerCount(), 1);
  // A freed item is forgotten (no dangling item behind the column).
  second->Free();
  EXPECT_EQ(column->RepositoryItem(), nullptr);
  EXPECT_EQ(column->GetEffectiveRepositoryItem(), column->GetDefaultRepositoryItem());
  // A freed column leaves the item's listeners.
  column->SetRepositoryItem(first);
  g->Free();
  EXPECT_EQ(first->ListenerCount(), 0);
  first->Free();
}

// Deleting a column at run time, by the collection's Delete and by freeing the column, while the
// grid is shown: the columns, the data controller's items and the laid-out headers and cells
// stay in step, the values follow their columns, and the focused and the sorted column are let
// go when they are the one deleted.
TEST_F(LookupGridTest, DeletingAColumnKeepsItemsLayoutFocusAndSorting) {
  enum How { ByDelete, ByFree };
  struct Case {
    const char* Name;
    int Columns, Deleted;
    How By;
    int Focused, Sorted;  // -1: none
    bool Popup, Locked;   // Locked: inside the caller's update bracket, painted meanwhile
  };
  const Case cases[] = {
      {"last", 3, 2, ByDelete, -1, -1, false, false},
      {"last freed", 3, 2, ByFree, -1, -1, false, false},
      {"first", 3, 0, ByDelete, -1, -1, false, false},
      {"first freed", 3, 0, ByFree, -1, -1, true, false},
      {"only", 1, 0, ByDelete, -1, -1, false, false},
      {"only freed", 1, 0, ByFree, -1, -1, true, false},
      {"focused", 3, 1, ByFree, 1, -1, false, false},
      {"before the focused", 3, 0, ByDelete, 2, -1, false, false},
      {"sorted", 3, 1, ByDelete, -1, 1, true, false},
      {"sorted freed", 3, 1, ByFree, -1, 1, false, false},
      {"after the sorted", 3, 2, ByFree, -1, 0, false, false},
      {"inside an update", 3, 0, ByDelete, 0, 0, true, true},
  };
  const char* captions[] = {"A", "B", "C"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* g = new TcxLookupGrid(form_);
    g->SetBounds(10, 10, 300, 200);
    g->SetParent(form_);
    g->SetPopupMode(c.Popup);
    g->Options()->SetRowSelect(c.Focused < 0);
    TcxCustomDataController* dc = g->DataController();
    // Column k holds "<caption>0".."<caption>2"; sorting descending reverses the records.
    for (int k = 0; k < c.Columns; ++k) {
      g->Columns()->AddColumn()->SetCaption(captions[k]);
      dc->ChangeValueTypeClass(k, TcxStringValueType::Class());
    }
    dc->SetRecordCount(3);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < c.Columns; ++k) dc->SetValue(r, k, String(captions[k]) + IntToStr(r));
    if (c.Focused >= 0) g->SetFocusedColumnIndex(c.Focused);
    if (c.Sorted >= 0) g->Columns()->Column(c.Sorted)->SetSortOrder(soDescending);
    g->SetFocusedRowIndex(1);
    Pump();
    TcxLookupGridColumn* focused = g->FocusedColumn();
    TcxLookupGridColumn* sorted = c.Sorted >= 0 ? g->Columns()->Column(c.Sorted) : nullptr;
    std::vector<String> kept;
    for (int k = 0; k < c.Columns; ++k)
      if (k != c.Deleted) kept.push_back(captions[k]);

    if (c.Locked) g->BeginUpdate();
    EXPECT_NO_THROW({
      if (c.By == ByDelete) {
        g->Columns()->Delete(c.Deleted);
      } else {
        g->Columns()->Column(c.Deleted)->Free();
      }
    });
    if (c.Locked) {
      g->Invalidate();
      Pump();  // painted while the layout still waits for the bracket
      g->EndUpdate();
    }
    Pump();

    const int left = c.Columns - 1;
    ASSERT_EQ(g->Columns()->Count(), left);
    EXPECT_EQ(dc->GetItemCount(), left);
    TcxLookupGridViewInfo* vi = g->ViewInfo();
    ASSERT_EQ(vi->Columns.size(), size_t(left));
    EXPECT_EQ(vi->Rows.empty(), left == 0);
    EXPECT_EQ(vi->HeaderArea.IsEmpty(), left == 0);
    for (int k = 0; k < left; ++k) {
      EXPECT_EQ(g->Columns()->Column(k)->Caption(), kept[size_t(k)]);
      EXPECT_EQ(vi->Columns[size_t(k)].Caption, kept[size_t(k)]);
    }
    // Each row's cells show the values of their own column's records.
    for (const TcxLookupGridRowViewInfo& row : vi->Rows) {
      ASSERT_EQ(row.Cells.size(), size_t(left));
      for (int k = 0; k < left; ++k)
        EXPECT_EQ(dc->GetDisplayText(row.RecordIndex, k), kept[size_t(k)] + IntToStr(row.RecordIndex));
    }
    EXPECT_EQ(g->FocusedColumn(), c.Focused == c.Deleted ? nullptr : focused);
    if (c.Sorted == c.Deleted) {
      EXPECT_EQ(dc->SortingItemCount(), 0);
      EXPECT_EQ(dc->RowInfoAt(0).RecordIndex, 0);
    } else if (sorted) {
      EXPECT_EQ(sorted->SortOrder(), soDescending);
      EXPECT_EQ(dc->RowInfoAt(0).RecordIndex, 2);
    }
    // The grid goes on working: keys over the columns, a click on a cell.
    Focus(g);
    S().PressKey(VK_END);
    S().PressKey(VK_LEFT);
    if (c.Focused >= 0 && left > 0) {
      EXPECT_EQ(g->FocusedColumn(), g->Columns()->Column(std::max(left - 2, 0)));
    }
    if (!vi->Rows.empty()) {
      const POINT at = Center(vi->Rows.back().Bounds);
      S().MouseDown(g->Handle(), at);
      S().MouseUp(g->Handle(), at);
      EXPECT_EQ(g->FocusedRowIndex(), vi->Rows.back().RowIndex);
    }
    g->Free();
  }
}

TEST_F(LookupGridTest, SheetsInEachLookAndFeel) {
  const TcxLookAndFeelKind kinds[] = {lfStandard, lfFlat, lfUltraFlat, lfOffice11};
  form_->SetBounds(20, 20, 1120, 260);
  Integer left = 10;
  for (int i = 0; i < 4; ++i) {
    auto* g = MakeGrid({"Apple", "Banana", "Cherry", "Date", "Elderberry", "Fig", "Grape", "Honeydew", "Kiwi"}, 180);
    g->LookAndFeel()->SetKind(kinds[i]);
    g->SetLeft(left);
    g->Columns()->Column(0)->SetSortOrder(i % 2 ? soDescending : soAscending);
    g->Options()->SetGridLines(TcxGridLines(i));
    g->SetPopupMode(i >= 2);
    g->SetFocusedRowIndex(2);
    g->DataController()->ChangeFocusedRowSelected(true);
    Pump();
    EXPECT_EQ(Column0(g).front(), i % 2 ? "Kiwi" : "Apple");
    left += 270;
  }
  Pump();
  S().Snapshot(form_->Handle(), "lookup_grid.png", true);
}

}  // namespace
