// The button group and radio group: value and index mapping, column counts, the button
// layout, one child button per item through item changes, arrows across columns, Tab into
// the checked button, a read-only group, cells painted by the view info, auto size, a dialog
// read from form text; and the painted radio button's states, caption rectangles and menus.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "editors/cxRadioGroup.h"
#include "gdi/Gdi.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/ControlMessages.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "user/Windows.h"

using namespace korvan;

namespace {

// Adding an item and setting its caption are two separate changes, so a properties object with a
// handler hears of each item twice. ItemChangesNotifyOnce counts on that order.
void AddItems(TcxCustomRadioGroupProperties* p, std::initializer_list<const char*> captions) {
  for (const char* c : captions) p->Items()->AddItem()->SetCaption(c);
}

// Items A and B have no value and answer by their captions, while C and D share the value 7.
// Matching is case-sensitive for texts ("b" finds nothing) but crosses types: the text "7" finds
// the number 7 at index 2. A value without an item, Null included, gives index -1 and the default
// caption.
TEST(RadioGroupProperties, ValueAndIndexMapping) {
  InitializeCxRadioGroup();
  TcxRadioGroupProperties p(nullptr);
  AddItems(&p, {"A", "B", "C", "D"});
  p.Items()->Item(2)->SetValue(7);
  p.Items()->Item(3)->SetValue(7);  // two items of one value: the first wins
  p.SetDefaultCaption("(none)");
  p.SetDefaultValue(-1);
  struct Case {
    Variant value;
    Integer index;
    String text;
  } cases[] = {
      {"B", 1, "B"}, {"b", -1, "(none)"}, {7, 2, "C"}, {"7", 2, "C"}, {Null(), -1, "(none)"}, {99, -1, "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p.IndexOfValue(c.value), c.index) << VarToStr(c.value);
    EXPECT_EQ(p.ValueToDisplayText(c.value, true, true), c.text);
  }
  EXPECT_EQ(p.ValueOfIndex(0).AsString(), "A");  // no value: the caption
  EXPECT_EQ(p.ValueOfIndex(2).AsInteger(), 7);
  EXPECT_EQ(p.ValueOfIndex(-1).AsInteger(), -1);  // DefaultValue
  // The number 7 and the text "7" both map to item 2 in the table above, so they count as equal
  // for display although their types differ.
  EXPECT_TRUE(p.DisplayValuesEqual(7, "7"));
}

// The rows are the items divided by the columns, rounded up: 4 items in 3 columns need 2 rows.
// Those 2 rows fill just 2 columns, which is what the button group reports. The radio group
// reports the set columns limited by the item count, here 3, and never less than 1 in these cases,
// even when empty.
TEST(RadioGroupProperties, ColumnAndRowCountsOfBothKinds) {
  struct Case {
    Integer items, columns, buttonCols, radioCols, rows;
  } cases[] = {
      {4, 3, 2, 3, 2}, {7, 3, 3, 3, 3}, {0, 3, 0, 1, 0}, {2, 5, 2, 2, 1}, {5, 1, 1, 1, 5},
  };
  for (const auto& c : cases) {
    TcxRadioGroupProperties radio(nullptr);
    TcxCustomButtonGroupProperties group(nullptr);
    for (Integer i = 0; i < c.items; ++i) {
      radio.Items()->AddItem()->SetCaption("x");
      group.Items()->AddItem()->SetCaption("x");
    }
    radio.SetColumns(c.columns);
    group.SetColumns(c.columns);
    EXPECT_EQ(group.GetColumnCount(), c.buttonCols) << c.items << "/" << c.columns;
    EXPECT_EQ(radio.GetColumnCount(), c.radioCols) << c.items << "/" << c.columns;
    EXPECT_EQ(radio.RowCount(), c.rows);
    // Without items no division by a zero column count: no rows.
    if (c.items == 0) {
      EXPECT_EQ(group.RowCount(), 0);
    }
  }
  TcxRadioGroupProperties p(nullptr);
  // Zero columns are raised to 1, so a layout can rely on a setting of at least one column.
  p.SetColumns(0);
  EXPECT_EQ(p.Columns(), 1);
}

// Each log entry is the change's action and the item's index, or "whole" when the handler is
// called outside an item change. As the expected log shows, 0 is an item added, 1 one deleted and
// 2 one changed. AddItems gives four entries for two items, then come one changed caption and one
// deletion. An extra notification would break the exact comparison.
TEST(RadioGroupProperties, ItemChangesNotifyOnce) {
  TcxRadioGroupProperties p(nullptr);
  std::vector<String> log;
  p.PropertiesChangedHandler = [&](TObject*) {
    auto* items = p.Items();
    log.push_back(items->Changing() ? IntToStr(items->ChangeAction()) + ":" + IntToStr(items->ChangedItemIndex())
                                    : String("whole"));
  };
  AddItems(&p, {"A", "B"});
  p.Items()->Item(1)->SetCaption("b");
  p.Items()->Item(1)->SetCaption("b");  // no change
  p.Items()->Item(1)->SetTag(5);        // not reported
  p.Items()->Delete(0);
  EXPECT_EQ(log, (std::vector<String>{"0:0", "2:0", "0:1", "2:1", "2:1", "1:0"}));
}

// ---- layout and cells ----------------------------------------------------------------------------

class RadioGroupCellTest : public ::testing::Test {
 protected:
  // Cells are painted into a bitmap, so these tests need no form or window. The white fill gives
  // the saved sheet a defined background.
  void SetUp() override {
    InitializeCxRadioGroup();
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(520, 200);
    canvas_ = std::make_unique<TcxCanvas>(bitmap_.Canvas());
    canvas_->FillRectColor(TRect(0, 0, 520, 200), clWhite);
  }
  // Runs the steps a cell goes through: the view data lays out the view info for the bounds and
  // the mouse, then the value's text and state are filled in. The view data dies on return, so
  // callers may use just the returned view info. The default point (-1, -1) lies outside cells
  // with non-negative coordinates, so no button is hot unless a test passes a point.
  std::unique_ptr<TcxCustomRadioGroupViewInfo> Calc(const TRect& bounds, const Variant& value,
                                                    TPoint p = TPoint(-1, -1), TShiftState shift = {}) {
    std::unique_ptr<TcxCustomEditViewData> data(props_.CreateViewData(&style_, true));
    std::unique_ptr<TcxCustomRadioGroupViewInfo> vi(static_cast<TcxCustomRadioGroupViewInfo*>(props_.CreateViewInfo()));
    data->CalculateViewInfo(canvas_.get(), bounds, p, shift.Contains(ssLeft) ? 1 : 0, shift, vi.get(), false);
    data->FillDisplayText(canvas_.get(), value, vi.get());
    return vi;
  }
  // The canvas wraps this bitmap's own canvas. Members are destroyed in reverse order of
  // declaration, so the bitmap must stay declared before canvas_ to outlive it.
  TBitmap bitmap_{kStandalone};
  std::unique_ptr<TcxCanvas> canvas_;
  TcxRadioGroupProperties props_{nullptr};
  TcxEditStyle style_{nullptr, false};
};

// Seven items in 3 columns make 3 rows, filled downwards: items 0 to 2 in the first column, 3 to 5
// in the second and 6 alone at the top of the third. The row height is the whole part of 100 / 3,
// so the item at index 2 starts at 2 * 33 = 66.
TEST_F(RadioGroupCellTest, ButtonsFillColumnsTopToBottomAndShareTheHeight) {
  AddItems(&props_, {"a", "b", "c", "d", "e", "f", "g"});
  props_.SetColumns(3);
  auto vi = Calc(TRect(0, 0, 301, 100), "a");
  ASSERT_EQ(vi->Buttons.size(), 7u);
  // In place: no frame; 3 rows of 33 (100 mod 3 = 1: the first starts 0 lower).
  EXPECT_EQ(vi->GroupButton(0)->Bounds, TRect(1, 0, 100, 33));
  EXPECT_EQ(vi->GroupButton(2)->Bounds.Top, 66);
  EXPECT_EQ(vi->GroupButton(3)->Column, 1);
  EXPECT_EQ(vi->GroupButton(6)->Column, 2);
  EXPECT_EQ(vi->GroupButton(6)->Row, 0);
  // One pixel more leaves 101 mod 3 = 2 pixels over. Half of them goes above the first row, so the
  // top moves from 0 to 1.
  EXPECT_EQ(Calc(TRect(0, 0, 301, 101), "a")->GroupButton(0)->Bounds.Top, 1);
  EXPECT_EQ(vi->ItemIndex, 0);
  // Hot and pressed from the mouse.
  const TPoint over(vi->GroupButton(4)->Bounds.Left + 3, vi->GroupButton(4)->Bounds.Top + 3);
  // The same point is hot without a mouse button and pressed with the left one held. Item 4 is the
  // middle of the second column, so this also checks that the hit test follows the column layout.
  EXPECT_EQ(Calc(TRect(0, 0, 301, 100), "a", over)->HotButton, 4);
  EXPECT_EQ(Calc(TRect(0, 0, 301, 100), "a", over, {ssLeft})->PressedButton, 4);
}

TEST_F(RadioGroupCellTest, AutoSizeByCaptionsAndByWidth) {
  // The style's font has to be on the canvas before the caption is measured below, or the widest
  // text would be taken in another font than the one the expected size is meant for.
  canvas_->ApplyFont(style_.Font());
  TSize empty;
  TSize min_size;
  std::unique_ptr<TcxCustomEditViewData> data(props_.CreateViewData(&style_, true));
  // A group without items has no width to ask for but still a height, so an empty control does not
  // collapse to nothing.
  data->CalculateEditSizeForValue(canvas_.get(), {-1, 1, -1}, min_size, nullptr, empty);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_GT(empty.cy, 0);
  AddItems(&props_, {"Short", "A much longer caption"});
  TSize size;
  // The same view data is used again after the items were added, so the size has to come from the
  // properties as they are now and not from what they held when the view data was made.
  data->CalculateEditSizeForValue(canvas_.get(), {-1, 1, -1}, min_size, nullptr, size);
  const Integer widest = canvas_->MeasureTextWidth("A much longer caption");
  EXPECT_GE(size.cx, widest + 13);
  EXPECT_EQ(size.cy % 2, 0);  // two rows of equal height
  props_.SetWordWrap(true);
  TSize wrapped;
  // A new view data is made after word wrap is switched on. With the width fixed at 60 the long
  // caption no longer fits on one line, so the group must grow in height beyond the unwrapped
  // size.
  data.reset(props_.CreateViewData(&style_, true));
  data->PaintOptions |= 2;
  data->CalculateEditSizeForValue(canvas_.get(), {-1, 0, 60}, min_size, nullptr, wrapped);
  EXPECT_EQ(wrapped.cx, 60);
  EXPECT_GT(wrapped.cy, size.cy);
}

// Paints a sheet to look at; nothing is asserted here. Each look-and-feel kind gets a row 48
// pixels apart, the last at 4 + 3 * 48 = 148, which with its height of 40 ends at 188 and fits the
// bitmap's 200. The right cell has the mouse 10 pixels in and 5 down, over its first button, so it
// shows a hot button beside the checked "Four".
TEST_F(RadioGroupCellTest, CellSheet) {
  AddItems(&props_, {"One", "Two", "Three", "Four"});
  props_.SetColumns(2);
  Integer y = 4;
  for (TcxLookAndFeelKind kind : {lfStandard, lfFlat, lfUltraFlat, lfOffice11}) {
    style_.LookAndFeel()->SetKind(kind);
    Calc(Bounds(4, y, 240, 40), "Two")->PaintTo(canvas_.get());
    Calc(Bounds(260, y, 240, 40), "Four", TPoint(270, y + 5))->PaintTo(canvas_.get());
    y += 48;
  }
  bitmap_.SaveToPngFile(testing_support::SheetPath("editors_radio_group_cells.png"));
}

// ---- the control ----------------------------------------------------------------------------------

class RadioGroupControlTest : public testing_support::THeadlessFixture {
 protected:
  // Seven items in 3 columns give 3 rows: Sum, Count, Min; Max, Average, Variance; and Deviation
  // alone in the last column. The tests' index arithmetic depends on this grid. The handlers are
  // set after the items are added, so filling the group does not reach the log.
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxRadioGroup();
    form_ = new TForm(Application);
    form_->SetBounds(0, 0, 500, 400);
    before_ = new TEdit(form_);
    before_->SetBounds(10, 5, 100, 21);
    before_->SetParent(form_);
    group_ = new TcxRadioGroup(form_);
    group_->SetBounds(10, 40, 300, 120);
    group_->SetCaption("&Summary");
    group_->SetParent(form_);
    AddItems(group_->Properties(), {"Sum", "Count", "Min", "Max", "Average", "Variance", "Deviation"});
    group_->Properties()->SetColumns(3);
    group_->OnClick = [this](TObject*) { log_.push_back("click " + IntToStr(group_->ItemIndex())); };
    group_->Properties()->OnChange = [this](TObject*) { log_.push_back("change"); };
    form_->Show();
    Pump();
  }
  // The form goes first, while the fixture's environment is still up, and takes the controls it
  // owns with it.
  void TearDown() override {
    form_->Free();
    THeadlessFixture::TearDown();
  }
  TForm* form_ = nullptr;
  TEdit* before_ = nullptr;
  TcxRadioGroup* group_ = nullptr;
  std::vector<String> log_;
};

// The button at index 3 is remembered by its address and must turn up at index 2 after the
// deletion. That shows the remaining buttons are kept and not built anew, so focus or a pointer
// held to one of them survives.
TEST_F(RadioGroupControlTest, OneChildButtonPerItemThroughItemChanges) {
  ASSERT_EQ(group_->ButtonCount(), 7);
  EXPECT_EQ(group_->Button(4)->Caption(), "Average");
  TcxRadioButton* third = group_->Button(3);
  group_->Properties()->Items()->Delete(2);
  ASSERT_EQ(group_->ButtonCount(), 6);
  EXPECT_EQ(group_->Button(2), third);  // exactly the button at the deleted index went
  group_->Properties()->Items()->AddItem()->SetCaption("Median");
  ASSERT_EQ(group_->ButtonCount(), 7);
  EXPECT_EQ(group_->Button(6)->Caption(), "Median");
  // Laid out by the view info: the first column 6 pixels in from the frame.
  const TRect b0 = group_->Button(0)->BoundsRect();
  EXPECT_EQ(b0, group_->ButtonsViewInfo()->Buttons[0]->Bounds);
  // The button at index 3 begins the second column, as 7 items again make 3 rows. The comparison
  // lets the columns touch: a left edge equal to the first button's right edge passes.
  EXPECT_GT(group_->Button(3)->Left(), b0.Right - 1);
  group_->Properties()->Items()->Clear();
  EXPECT_EQ(group_->ButtonCount(), 0);
}

// An index past the end becomes the last one (10 gives 6), and a negative one becomes -1, meaning
// no item is checked. The value follows the index both ways, and a text that differs just in case
// matches no item. Clearing returns to DefaultValue, which is Null until it is set.
TEST_F(RadioGroupControlTest, ItemIndexClampedAndValueMapped) {
  group_->SetItemIndex(10);
  EXPECT_EQ(group_->ItemIndex(), 6);
  EXPECT_TRUE(group_->Button(6)->Checked());
  EXPECT_EQ(group_->EditValue().AsString(), "Deviation");
  group_->SetItemIndex(-5);
  EXPECT_EQ(group_->ItemIndex(), -1);
  EXPECT_TRUE(group_->EditValue().IsNull());  // DefaultValue
  group_->Properties()->SetDefaultValue("none");
  group_->SetEditValue("Min");
  EXPECT_EQ(group_->ItemIndex(), 2);
  group_->SetEditValue("min");
  EXPECT_EQ(group_->ItemIndex(), -1);
  group_->ClearValue();
  EXPECT_EQ(group_->EditValue().AsString(), "none");
}

// Without a window there are no child buttons to ask, so the index has to be worked out from the
// value. Once the group gets a parent the buttons are made, and the one for the stored value must
// come up checked.
TEST_F(RadioGroupControlTest, WindowlessGroupAnswersItsIndexFromTheValue) {
  auto* loose = new TcxRadioGroup(form_);  // no parent: no window, no buttons
  AddItems(loose->Properties(), {"x", "y", "z"});
  loose->SetItemIndex(2);
  EXPECT_EQ(loose->ButtonCount(), 0);
  EXPECT_EQ(loose->ItemIndex(), 2);
  EXPECT_EQ(loose->EditValue().AsString(), "z");
  loose->SetParent(form_);
  Pump();
  EXPECT_EQ(loose->ButtonCount(), 3);
  EXPECT_TRUE(loose->Button(2)->Checked());
}

// Up and Down step by one item, Left and Right by the number of rows, so Right from 1 gives 1 + 3
// = 4. A step that leaves the grid is dropped, as with Left from 0. Down from 6 and Right from 4
// would both reach index 7, beyond the last item, and so stay where they are.
TEST_F(RadioGroupControlTest, ClicksSelectAndArrowsMoveAcrossColumns) {
  const TRect b = group_->Button(1)->BoundsRect();
  S().Click(group_->Button(1)->Handle(), POINT{8, b.Height() / 2});
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 1);
  EXPECT_TRUE(group_->Button(1)->Focused());
  // Rows 3: Right from 1 to 4, Down to 5, Left back to 2, Up to 1.
  struct Step {
    int vk;
    Integer index;
  } steps[] = {{VK_RIGHT, 4}, {VK_DOWN, 5}, {VK_LEFT, 2}, {VK_UP, 1}, {VK_UP, 0}, {VK_LEFT, 0}};
  for (const auto& s : steps) {
    S().PressKey(s.vk);
    Pump();
    EXPECT_EQ(group_->ItemIndex(), s.index) << s.vk;
  }
  // From item 6 (the last column holds one) Down does nothing; from 4 Right does nothing.
  group_->Button(6)->SetFocus();
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 6);
  S().PressKey(VK_DOWN);
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 6);
  group_->Button(4)->SetFocus();
  Pump();
  S().PressKey(VK_RIGHT);
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 4);
}

// The checked button is the fourth, so landing on it cannot be mistaken for going to the group's
// first button.
TEST_F(RadioGroupControlTest, TabGoesIntoTheCheckedButton) {
  group_->SetItemIndex(3);
  before_->SetFocus();
  Pump();
  S().PressKey(VK_TAB);
  Pump();
  EXPECT_TRUE(group_->Button(3)->Focused());
  EXPECT_EQ(group_->ItemIndex(), 3);
  // The accelerator goes to the checked button too.
  before_->SetFocus();
  Pump();
  // The message is sent to the group's own window with a lower-case letter, which must match the
  // "S" marked in "&Summary". The answer 1 says the character was handled.
  EXPECT_EQ(SendMessage(group_->Handle(), CM_DIALOGCHAR, 's', 0), 1);
  EXPECT_TRUE(group_->Button(3)->Focused());
}

// Read-only holds back the user, not the program. Button 0 takes the focus because its item is
// already the selected one, so focusing it changes nothing by itself.
TEST_F(RadioGroupControlTest, ReadOnlyGroupRefusesSpaceAndClicks) {
  group_->SetItemIndex(0);
  group_->Properties()->SetReadOnly(true);
  group_->Button(0)->SetFocus();
  Pump();
  S().Click(group_->Button(2)->Handle(), POINT{8, 8});
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 0);
  S().PressKey(VK_SPACE);
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 0);
  // Code still sets it.
  group_->SetItemIndex(2);
  EXPECT_EQ(group_->ItemIndex(), 2);
}

// A point in a button becomes the group's by adding the button's position, so (7, 5) arrives as
// (Left + 7, Top + 5). The size checks also catch an event passed on twice, and they stop the test
// before an empty vector is indexed.
TEST_F(RadioGroupControlTest, ButtonMouseEventsReachTheGroupInItsCoordinates) {
  std::vector<TPoint> downs, ups;
  group_->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) { downs.emplace_back(x, y); };
  group_->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) { ups.emplace_back(x, y); };
  TcxRadioButton* b = group_->Button(4);
  S().Click(b->Handle(), POINT{7, 5});
  Pump();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0], TPoint(b->Left() + 7, b->Top() + 5));
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0], TPoint(b->Left() + 7, b->Top() + 5));
}

// The group drags as one: a press on a button with the group's automatic drag drags the group,
// and dragging over or dropping on a button reaches the group in its coordinates.
TEST_F(RadioGroupControlTest, DragsAndDropsAreTheGroups) {
  // Item 0 is selected first so that a press on button 3 which selected as well as dragged would
  // show in the index.
  group_->SetItemIndex(0);
  group_->SetDragMode(dmAutomatic);
  EXPECT_EQ(group_->Button(3)->DragMode(), dmAutomatic);
  TcxRadioButton* b = group_->Button(3);
  S().MouseDown(b->Handle(), POINT{8, 8});
  EXPECT_EQ(TDragManager::Instance().DragControl(), group_);
  // Escape ends the drag before the mouse button is released, so the release is no drop and must
  // not turn into a click on the button.
  S().PressKey(VK_ESCAPE);
  S().MouseUp(b->Handle(), POINT{8, 8});
  EXPECT_EQ(group_->ItemIndex(), 0);  // the press dragged, it did not select
  group_->SetDragMode(dmManual);

  std::vector<String> log;
  // The drop arrives only if the drag-over handler accepts. Just the entering is logged, so the
  // second move, from (6, 6) to (7, 5), adds no entry and the log holds exactly one enter and one
  // drop.
  group_->OnDragOver = [&](TObject*, TObject*, Integer x, Integer y, TDragState state, bool& accept) {
    accept = true;
    if (state == dsDragEnter) log.push_back("enter " + IntToStr(x) + "," + IntToStr(y));
  };
  group_->OnDragDrop = [&](TObject*, TObject*, Integer x, Integer y) {
    log.push_back("drop " + IntToStr(x) + "," + IntToStr(y));
  };
  before_->SetDragMode(dmAutomatic);
  S().MouseDown(before_->Handle(), POINT{5, 5});
  S().MoveMouse(b->Handle(), POINT{6, 6});
  S().MoveMouse(b->Handle(), POINT{7, 5});
  S().MouseUp(b->Handle(), POINT{7, 5});
  const String at = IntToStr(b->Left() + 7) + "," + IntToStr(b->Top() + 5);
  EXPECT_EQ(log, (std::vector<String>{"enter " + IntToStr(b->Left() + 6) + "," + IntToStr(b->Top() + 6), "drop " + at}));
}

// In place, the press that opens the editor reaches the button under it; opened otherwise, the
// checked button (the first when none is) takes the focus.
TEST_F(RadioGroupControlTest, InPlaceActivation) {
  auto* host = new TPanel(form_);
  host->SetBounds(10, 200, 300, 100);
  host->SetParent(form_);
  auto* edit = static_cast<TcxRadioGroup*>(TcxCustomEdit::CreateInplace(TcxRadioGroup::StaticClass(), form_));
  AddItems(edit->Properties(), {"one", "two", "three"});
  edit->SetParent(host);
  edit->SetBounds(5, 5, 200, 80);
  Pump();
  ASSERT_EQ(edit->ButtonCount(), 3);
  TcxCustomEditData* data = nullptr;
  edit->ActivateInPlace(data);
  Pump();
  // No item is checked yet, so the first button takes the focus. After the index is set to 1,
  // activating again must go to that button instead.
  EXPECT_TRUE(edit->Button(0)->Focused());
  edit->SetItemIndex(1);
  edit->ActivateInPlace(data);
  Pump();
  EXPECT_TRUE(edit->Button(1)->Focused());

  const TRect b = edit->Button(2)->BoundsRect();
  // The button's bounds are relative to the edit and the edit's position is relative to the panel,
  // so both are added to get a point in the panel's coordinates.
  const POINT in_host{edit->Left() + b.Left + 10, edit->Top() + b.Top + b.Height() / 2};
  S().MouseDown(host->Handle(), in_host);
  // The press went to the panel, before the editor was active. Activation is given the same point
  // while the button is still down, and must carry the press on to the third button so that the
  // release completes a selection there.
  edit->ActivateByMouse(TShiftState{ssLeft}, in_host.X, in_host.Y, data);
  S().MouseUp(host->Handle(), in_host);
  Pump();
  EXPECT_EQ(edit->ItemIndex(), 2);
  EXPECT_TRUE(edit->Button(2)->Focused());
  edit->Free();
}

// Setting the index in code may leave entries of its own, so the log is searched and not compared
// whole. Finding "click 2" shows that ItemIndex already holds the new item when OnClick runs.
TEST_F(RadioGroupControlTest, ChangeAndClickEvents) {
  group_->SetItemIndex(1);
  S().Click(group_->Button(2)->Handle(), POINT{8, 8});
  Pump();
  EXPECT_EQ(group_->ItemIndex(), 2);
  EXPECT_NE(std::find(log_.begin(), log_.end(), "click 2"), log_.end());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "change"), log_.end());
  S().Snapshot(form_->Handle(), "editors_radio_group.png", true);
}

TEST_F(RadioGroupControlTest, SummaryDialogReadFromFormText) {
  // The dialog's root is built apart from the fixture's form and has to be freed at the end of
  // this test, as TearDown frees just form_. In the text ItemIndex follows the items, which
  // matters because an index is limited to the items present when it is set.
  auto* root = new TForm(Application);
  ReadComponentFromText(root,
                        "object SummaryForm: TForm\n"
                        "  object Kind: TcxRadioGroup\n"
                        "    Left = 8\n"
                        "    Top = 8\n"
                        "    Caption = 'Summary type'\n"
                        "    Properties.Columns = 2\n"
                        "    Properties.Items = <\n"
                        "      item\n"
                        "        Caption = 'Sum'\n"
                        "      end\n"
                        "      item\n"
                        "        Caption = 'Count'\n"
                        "        Value = 2\n"
                        "      end\n"
                        "      item\n"
                        "        Caption = 'Average'\n"
                        "      end>\n"
                        "    ItemIndex = 1\n"
                        "  end\n"
                        "  object Frame: TcxGroupBox\n"
                        "    Left = 8\n"
                        "    Top = 140\n"
                        "    Width = 300\n"
                        "    Height = 80\n"
                        "    Caption = '&Display format'\n"
                        "    Alignment = alTopCenter\n"
                        "    object FormatLabel: TLabel\n"
                        "      Left = 8\n"
                        "      Top = 24\n"
                        "      Caption = 'Format'\n"
                        "    end\n"
                        "    object FormatEdit: TEdit\n"
                        "      Left = 60\n"
                        "      Top = 22\n"
                        "      Width = 120\n"
                        "      Text = '#,##0.00'\n"
                        "    end\n"
                        "  end\n"
                        "end\n");
  root->SetBounds(0, 0, 400, 300);
  root->Show();
  Pump();
  auto* kind = dynamic_cast<TcxRadioGroup*>(root->FindComponent("Kind"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->Properties()->Items()->Count(), 3);
  EXPECT_EQ(kind->ItemIndex(), 1);
  // "Count" has a value of its own, so the edit value is 2 and not the caption.
  EXPECT_EQ(kind->EditValue().AsInteger(), 2);
  EXPECT_EQ(kind->ButtonCount(), 3);
  auto* frame = dynamic_cast<TcxGroupBox*>(root->FindComponent("Frame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Alignment(), alTopCenter);
  // The label and the edit sit in the frame; the caption's accelerator focuses the edit.
  auto* edit = dynamic_cast<TEdit*>(root->FindComponent("FormatEdit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), frame);
  EXPECT_EQ(dynamic_cast<TLabel*>(root->FindComponent("FormatLabel"))->Parent(), frame);
  // The label comes first in the frame but cannot take the focus, so the accelerator of "&Display
  // format" has to pass over it to the edit.
  EXPECT_EQ(SendMessage(frame->Handle(), CM_DIALOGCHAR, 'd', 0), 1);
  Pump();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->Text(), "#,##0.00");
  // A button taking the focus selects its item.
  kind->RadioButton(0)->SetFocus();
  Pump();
  EXPECT_EQ(kind->ItemIndex(), 0);
  root->Free();
}

// ---- the painted radio button ---------------------------------------------------------------------

class RadioButtonControlTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxRadioGroup();
    form_ = new TForm(Application);
    form_->SetBounds(0, 0, 300, 200);
    button_ = new TcxRadioButton(form_);
    button_->SetBounds(10, 10, 150, 21);
    button_->SetCaption("&Option");
    button_->SetParent(form_);
    form_->Show();
    Pump();
  }
  void TearDown() override {
    form_->Free();
    THeadlessFixture::TearDown();
  }
  TForm* form_ = nullptr;
  TcxRadioButton* button_ = nullptr;
};

// Follows one press through the states. The button is 150 wide, so x = 200 is outside it: with the
// mouse still held it shows hot there, not normal. The release happens inside and checks the
// button. Disabling comes last, with the mouse still over the button, and must win over the hot
// state.
TEST_F(RadioButtonControlTest, StatesFromTheMouse) {
  EXPECT_EQ(button_->ButtonState(), cxrbsNormal);
  S().MoveMouse(button_->Handle(), POINT{5, 5});
  Pump();
  EXPECT_EQ(button_->ButtonState(), cxrbsHot);
  S().MouseDown(button_->Handle(), POINT{5, 5});
  Pump();
  EXPECT_EQ(button_->ButtonState(), cxrbsPressed);
  // Moving out while pressed shows hot until the mouse comes back.
  S().MoveMouse(button_->Handle(), POINT{200, 5});
  Pump();
  EXPECT_EQ(button_->ButtonState(), cxrbsHot);
  S().MoveMouse(button_->Handle(), POINT{5, 5});
  Pump();
  EXPECT_EQ(button_->ButtonState(), cxrbsPressed);
  S().MouseUp(button_->Handle(), POINT{5, 5});
  Pump();
  EXPECT_TRUE(button_->Checked());
  button_->SetEnabled(false);
  Pump();
  EXPECT_EQ(button_->ButtonState(), cxrbsDisabled);
}

// Each case starts from the same rectangle (0, 0, 100, 20), which the call changes in place. In
// these cases the top moves up by 1 and the bottom stays. The left inset depends on wrapping
// alone, 2 without and 5 with, while the right edge depends on the alignment as well.
TEST_F(RadioButtonControlTest, CaptionRectanglePerAlignmentAndWordWrap) {
  struct Case {
    TAlignment alignment;
    bool wrap;
    TRect adjusted;
  } cases[] = {
      {taLeftJustify, false, TRect(2, -1, 99, 20)},
      {taLeftJustify, true, TRect(5, -1, 100, 20)},
      {taRightJustify, false, TRect(2, -1, 94, 20)},
      {taRightJustify, true, TRect(5, -1, 98, 20)},
  };
  for (const auto& c : cases) {
    button_->SetAlignment(c.alignment);
    button_->SetWordWrap(c.wrap);
    TRect r(0, 0, 100, 20);
    button_->AdjustCaptionRect(r, false);
    EXPECT_EQ(r, c.adjusted) << int(c.alignment) << c.wrap;
  }
  // The glyph sits at the left for a caption on its right, at the right edge otherwise.
  button_->SetAlignment(taRightJustify);
  button_->Repaint();
  Pump();
  EXPECT_EQ(button_->ButtonRect().Left, 1);
  button_->SetAlignment(taLeftJustify);
  button_->Repaint();
  Pump();
  // With the caption on the left the glyph ends at the control's full width, the 150 given in
  // SetUp.
  EXPECT_EQ(button_->ButtonRect().Right, 150);
}

TEST_F(RadioButtonControlTest, FocusFrameAroundTheCaptionOnlyWhenFocused) {
  // The pixels of the caption area that are not the button's colour: text, plus the dotted
  // frame when focused.
  auto inked = [&] {
    // The button is painted and the messages handled before its pixels are read, so each count
    // belongs to the current focus state.
    button_->Repaint();
    Pump();
    HDC dc = GetDC(button_->Handle());
    Integer n = 0;
    // Counting begins to the right of the glyph, so a change in the glyph itself does not add to
    // the difference. The button's colour goes through ColorToRGB because it may be a system
    // colour, while GetPixel returns plain RGB.
    for (Integer y = 0; y < button_->Height(); ++y)
      for (Integer x = button_->ButtonRect().Right; x < button_->Width(); ++x)
        n += GetPixel(dc, x, y) != ColorToRGB(button_->Color());
    ReleaseDC(button_->Handle(), dc);
    return n;
  };
  const Integer plain = inked();
  button_->SetFocus();
  Pump();
  // The margin of 20 pixels makes sure that a whole frame was drawn and not just a few stray
  // pixels changed.
  EXPECT_GT(inked(), plain + 20);
}

TEST_F(RadioButtonControlTest, PopupMenuKindsAndTheContextMenu) {
  auto* menu = new TPopupMenu(form_);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Item");
  menu->Items()->Add(item);
  button_->SetCxPopupMenu(menu);
  EXPECT_EQ(button_->CxPopupMenu(), menu);
  // Refusing a component that is no menu also clears the menu set before, so the property is null
  // afterwards and has to be set again for the rest of the test.
  button_->SetCxPopupMenu(form_);  // not a menu: refused
  EXPECT_EQ(button_->CxPopupMenu(), nullptr);
  button_->SetCxPopupMenu(menu);
  // The keyboard's context menu opens the menu at the button; Down and Enter choose the item.
  bool chosen = false;
  item->OnClick = [&](TObject*) { chosen = true; };
  // The keys are arranged before the message is sent, because an open menu runs its own loop and
  // the call below does not return until it closes. Down moves to the single item and Enter picks
  // it.
  S().Backend().OnIdle([] {
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    InputKey(VK_RETURN, true);
    InputKey(VK_RETURN, false);
  });
  // Both coordinates are -1, which is how Windows marks a context menu asked for by keyboard, with
  // no mouse position to open at.
  SendMessage(button_->Handle(), WM_CONTEXTMENU, WPARAM(button_->Handle()), MAKELPARAM(0xFFFF, 0xFFFF));
  Pump();
  EXPECT_TRUE(chosen);
  // The button holds a reference to a menu it does not own. It has to let go when the menu is
  // freed, or the next context menu would use a dead object.
  menu->Free();
  EXPECT_EQ(button_->CxPopupMenu(), nullptr);  // a freed menu is dropped
}

}  // namespace
