// Selection with Shift and Ctrl by mouse and keys, pull focusing, dragging records, and the
// unselect-on-exit rule.
#include <gtest/gtest.h>

#include <set>

#include "tests/grid/RecordViewTestSupport.h"

using namespace korvan;

namespace gridtest {
namespace {

// Reads and sets the selection through the data controller, so that expectations do not depend on
// the mouse and key handling under test.
class SelectionTest : public RecordViewFixture {
 protected:
  // Has to run before anything else in a test, because the options and helpers need the view it
  // starts.
  void Start(Integer rows = 30) {
    RecordViewFixture::Start(rows, 2);
    view_->TableOptionsSelection()->SetMultiSelect(true);
  }
  // A set makes comparisons independent of the order in which rows were selected.
  std::set<Integer> Selected() {
    std::set<Integer> rows;
    for (Integer i = 0; i < dc_->CountSelectedRows(); ++i) rows.insert(dc_->GetSelectedRowIndex(i));
    return rows;
  }
  // Replaces the whole selection. Tests that depend on the focused row or the anchor set those
  // separately.
  void Select(const std::set<Integer>& rows) {
    dc_->ClearSelection();
    for (Integer r : rows) dc_->ChangeRowSelection(r, true);
  }
  POINT RowPoint(Integer row) {
    // Items counts from the top record: with row 2 on top, row 5 is item 3. The row must therefore
    // be laid out at the current scroll position.
    TRect b = view_->Info()->Rows()->Items(row - Ctrl()->TopRecordIndex())->Bounds;
    return POINT{b.Left + 10, b.Top + b.Height() / 2};
  }
  // Each call with down true needs a matching one with false, or the key stays held for later
  // input.
  void Modifiers(bool shift, bool ctrl, bool down) {
    if (shift) down ? S().KeyDown(VK_SHIFT) : S().KeyUp(VK_SHIFT);
    if (ctrl) down ? S().KeyDown(VK_CONTROL) : S().KeyUp(VK_CONTROL);
  }
};

// Selection is checked after the press and again after the release, because clicking a selected
// row changes it only on release: with 1, 2 and 3 selected, a plain press on 2 keeps all three and
// the release leaves 2. Clicking an unselected row settles it on the press.
TEST_F(SelectionTest, ClicksWithShiftAndCtrl) {
  struct {
    const char* name;
    std::set<Integer> before;
    Integer focused;  // and anchor
    Integer clicked;
    bool shift, ctrl;
    std::set<Integer> afterDown, afterUp;
  } cases[] = {
      {"plain on a selected one", {1, 2, 3}, 1, 2, false, false, {1, 2, 3}, {2}},
      {"plain on an unselected one", {1, 2, 3}, 1, 5, false, false, {5}, {5}},
      {"ctrl on a selected one", {1, 2, 3}, 1, 2, false, true, {1, 2, 3}, {1, 3}},
      {"ctrl on an unselected one", {1, 2, 3}, 1, 5, false, true, {1, 2, 3, 5}, {1, 2, 3, 5}},
      {"shift: the range only", {1, 2, 3}, 2, 5, true, false, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {"ctrl+shift: the range added", {0, 8}, 2, 5, true, true, {0, 2, 3, 4, 5, 8}, {0, 2, 3, 4, 5, 8}},
  };
  Start();
  HWND site = view_->Site()->Handle();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Advance(GetDoubleClickTime() + 10);  // no double click with the last case
    view_->Site()->SetFocus();
    // Focus and anchor come before Select, which clears whatever focusing selected and puts the
    // case's own rows in place.
    Ctrl()->FocusRowAtIndex(c.focused);
    dc_->SetSelectionAnchor(c.focused);
    Select(c.before);
    Pump();
    // The modifiers stay down until after the mouse release, since the release can also change the
    // selection.
    Modifiers(c.shift, c.ctrl, true);
    S().MouseDown(site, RowPoint(c.clicked));
    EXPECT_EQ(Row(), c.clicked);
    EXPECT_EQ(Selected(), c.afterDown);
    S().MouseUp(site, RowPoint(c.clicked));
    Modifiers(c.shift, c.ctrl, false);
    EXPECT_EQ(Selected(), c.afterUp);
    // Whatever the press put off must be settled by now, or it would leak into the next case.
    EXPECT_FALSE(Ctrl()->PostponedSelection());
  }
}

TEST_F(SelectionTest, KeysWithShiftAndCtrl) {
  Start(100);
  // Fully shown rows only, so the last of them is row page - 1 while row 0 is on top.
  Integer page = view_->Info()->Rows()->VisibleCount;
  // Keys go straight to the controller with an explicit shift state; Pump then lets pending work
  // finish before the checks.
  auto key = [&](Word k, TShiftState shift = {}) {
    Ctrl()->KeyDown(k, shift);
    Pump();
  };
  // PageDown alone: only the new focused record is selected.
  Select({0, 1});
  key(VK_NEXT);
  EXPECT_EQ(Row(), page - 1);
  EXPECT_EQ(Selected(), std::set<Integer>{page - 1});
  // Shift: the range from the anchor.
  key(VK_PRIOR, {ssShift});
  EXPECT_EQ(Row(), 0);
  // The anchor is row page - 1 from the PageDown before, so going back to row 0 selects 0 to page
  // - 1.
  std::set<Integer> range;
  for (Integer i = 0; i < page; ++i) range.insert(i);
  EXPECT_EQ(Selected(), range);
  // Ctrl: the focus (and the anchor) move, the selection stays.
  key(VK_NEXT, {ssCtrl});
  EXPECT_EQ(Row(), page - 1);
  EXPECT_EQ(Selected(), range);
  // Ctrl+Space toggles the focused record; its character is swallowed.
  key(VK_SPACE, {ssCtrl});
  // Row page - 1 was part of the range, so the first toggle removes it and the second, below, puts
  // it back.
  EXPECT_EQ(Selected().count(page - 1), 0u);
  // With incremental search on, a space that got through would start a search; KeyPress takes the
  // character by reference and sets it to 0 instead.
  view_->TableOptionsBehavior()->SetIncSearch(true);
  char32_t space = U' ';
  Ctrl()->KeyPress(space);
  EXPECT_EQ(space, 0u);
  EXPECT_FALSE(Ctrl()->IsIncSearching());
  key(VK_SPACE, {ssCtrl});
  EXPECT_EQ(Selected().count(page - 1), 1u);
}

// IsKeyForController (key, shift, focused row changed).
TEST_F(SelectionTest, WhichKeysSelect) {
  // The changed flag matters for keys such as Down, which count only if the focus moved. Ctrl+C
  // and Ctrl+Insert are refused even with the flag set, while the same keys without Ctrl are
  // accepted.
  Start(5);
  struct {
    Word key;
    TShiftState shift;
    bool changed, result;
  } cases[] = {
      {VK_SPACE, {}, false, true},   {VK_NEXT, {}, false, true},        {VK_PRIOR, {ssShift}, false, true},
      {VK_DOWN, {}, false, false},   {VK_DOWN, {}, true, true},         {'C', {ssCtrl}, true, false},
      {VK_INSERT, {ssCtrl}, true, false}, {VK_INSERT, {}, true, true}, {'C', {}, true, true},
  };
  for (auto& c : cases) EXPECT_EQ(Ctrl()->IsKeyForController(c.key, c.shift, c.changed), c.result) << c.key;
}

TEST_F(SelectionTest, PullFocusingFollowsTheMouseAndScrollsEvery50ms) {
  Start(100);
  view_->TableOptionsBehavior()->SetPullFocusing(true);
  HWND site = view_->Site()->Handle();
  // The press on row 1 fixes the start of the range, so pulling to row 4 selects 1 to 4.
  S().MouseDown(site, RowPoint(1));
  ASSERT_TRUE(Ctrl()->IsPullFocusing());
  S().MoveMouse(site, RowPoint(4));
  EXPECT_EQ(Row(), 4);
  EXPECT_EQ(Selected(), (std::set<Integer>{1, 2, 3, 4}));
  // Below the records: one record every 50 ms, scrolling.
  TRect records = view_->Info()->Rows()->Bounds;
  // Taken before the view scrolls, as the later expectations count from this row.
  Integer last = Ctrl()->TopRecordIndex() + view_->Info()->Rows()->VisibleCount - 1;
  S().MoveMouse(site, POINT{records.Left + 10, records.Bottom + 5});
  EXPECT_TRUE(Ctrl()->PullFocusingTimerRunning());
  Advance(50);
  EXPECT_EQ(Row(), last + 1);
  Advance(50);
  EXPECT_EQ(Row(), last + 2);
  // The view started at row 0 and each of the two ticks brought in one row, so the top is now 2.
  EXPECT_EQ(Ctrl()->TopRecordIndex(), 2);
  S().MouseUp(site, POINT{records.Left + 10, records.Bottom + 5});
  EXPECT_FALSE(Ctrl()->IsPullFocusing());
  EXPECT_FALSE(Ctrl()->PullFocusingTimerRunning());
  // Long enough for four more ticks; the row staying put shows that the release ended the
  // scrolling.
  Advance(200);
  EXPECT_EQ(Row(), last + 2);
}

TEST_F(SelectionTest, DraggingRecords) {
  Start(100);
  view_->TableOptionsBehavior()->SetDragDropText(true);
  TDragObject* dragObject = nullptr;
  // The drag cursor: one record, then several.
  Select({0});
  // StartDrag picks the cursor from the number of selected rows, so it is called again after each
  // change of selection.
  Ctrl()->StartDrag(dragObject);
  EXPECT_EQ(view_->Site()->DragCursor(), crcxDrag);
  EXPECT_EQ(Ctrl()->DragText(), "r0c0");
  Select({0, 1});
  Ctrl()->StartDrag(dragObject);
  EXPECT_EQ(view_->Site()->DragCursor(), crcxMultiDrag);
  // The drag image: the text plus 35 by 10 pixels, drawn in nested frames.
  TSize size;
  Ctrl()->GetDragImagesSize(size);
  TSize text = view_->Site()->Canvas()->MeasureTextSize("r0c0");
  EXPECT_EQ(size, TSize(text.cx + 35, text.cy + 10));
  // The bitmap has exactly the size reported above. The picture is saved for viewing; nothing here
  // compares its pixels.
  TBitmap bitmap{kStandalone};
  bitmap.SetSize(size.cx, size.cy);
  TcxCanvas canvas(bitmap.Canvas());
  Ctrl()->PaintDragImage(&canvas, TRect(0, 0, size.cx, size.cy));
  bitmap.SaveToPngFile(testing_support::SheetPath("grid_drag_image.png"));
  // Over the last shown record the view scrolls one record every 20 ms; over the first it
  // goes back; elsewhere and at leaving it stops.
  bool accept = true;
  Integer page = view_->Info()->Rows()->VisibleCount;
  // The last fully shown row, which is where scrolling forward begins.
  POINT p = RowPoint(page - 1);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  EXPECT_EQ(Ctrl()->DragScrollDirection(), 4);
  EXPECT_EQ(Ctrl()->DragHighlightedRecord(), view_->TableViewData()->FetchRecord(page - 1));
  Advance(20);
  EXPECT_EQ(Ctrl()->TopRecordIndex(), 1);
  Advance(20);
  EXPECT_EQ(Ctrl()->TopRecordIndex(), 2);
  // RowPoint allows for the top now being 2, so row 5 is the fourth row shown, away from both
  // edges, and the timer stops.
  p = RowPoint(5);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  EXPECT_FALSE(Ctrl()->DragScrollTimerRunning());
  // Row 2 is now the first one shown, so one tick takes the top back from 2 to 1.
  p = RowPoint(2);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  Advance(20);
  EXPECT_EQ(Ctrl()->TopRecordIndex(), 1);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragLeave, accept);
  EXPECT_FALSE(Ctrl()->DragScrollTimerRunning());
  EXPECT_EQ(Ctrl()->DragHighlightedRecord(), nullptr);
  // Focusing on drag over.
  view_->TableOptionsBehavior()->SetDragFocusing(dfDragOver);
  p = RowPoint(6);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  EXPECT_EQ(Row(), 6);
  // Ending the drag must clean up as leaving does: no timer running and no highlighted record.
  Ctrl()->EndDrag(nullptr, p.X, p.Y);
  EXPECT_FALSE(Ctrl()->DragScrollTimerRunning());
  EXPECT_EQ(Ctrl()->DragHighlightedRecord(), nullptr);
}

// The records are made anew when the data changes: the one that was drag-highlighted goes,
// and the drag goes on over the new ones.
TEST_F(SelectionTest, ADataChangeDropsTheDragHighlightedRecord) {
  Start(10);
  bool accept = true;
  POINT p = RowPoint(3);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  ASSERT_NE(Ctrl()->DragHighlightedRecord(), nullptr);
  // The highlight must be gone right after this call, before any pumping, because it points to a
  // record that the change discards.
  dc_->SetRecordCount(8);
  EXPECT_EQ(Ctrl()->DragHighlightedRecord(), nullptr);
  // Lets the rows be laid out again; RowPoint needs the bounds of the new ones.
  Pump();
  p = RowPoint(5);
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
  EXPECT_EQ(Ctrl()->DragHighlightedRecord(), view_->TableViewData()->FetchRecord(5));
  Ctrl()->DragOver(nullptr, p.X, p.Y, dsDragLeave, accept);
}

TEST_F(SelectionTest, LeavingTheViewUnselectsALoneFocusedRecord) {
  Start(10);
  // Row 3 is both focused and the only one selected, the one combination that is cleared when
  // another control takes the focus.
  Ctrl()->FocusRowAtIndex(3);
  Select({3});
  other_->SetFocus();
  Pump();
  EXPECT_TRUE(Selected().empty());
  view_->Site()->SetFocus();
  // With a second row selected, the same change of focus leaves the selection alone.
  Select({3, 4});
  other_->SetFocus();
  Pump();
  EXPECT_EQ(Selected(), (std::set<Integer>{3, 4}));
  // Not with the option off.
  view_->Site()->SetFocus();
  view_->TableOptionsSelection()->SetUnselectFocusedRecordOnExit(false);
  // The same lone focused row as in the first part, so only the option can account for the
  // different result.
  Select({3});
  other_->SetFocus();
  Pump();
  EXPECT_EQ(Selected(), std::set<Integer>{3});
}

}  // namespace
}  // namespace gridtest
