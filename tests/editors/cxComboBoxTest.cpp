// The combo box: its list in the popup, selection by keys and mouse, incremental search, the
// list styles, popup content size and the filter helper.
#include <gtest/gtest.h>
#include <memory>

#include <random>

#include "backend/Headless.h"
#include "editors/cxCheckBox.h"
#include "editors/cxComboBox.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxEditPaintUtils.h"
#include "rtl/Classes.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/FormReader.h"
#include "tests/support/TestSupport.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

// Fixture for the combo box tests: a shown form with a plain edit beside the place where the combo
// boxes go. Tests build an editor with MakeCombo, open it with Open, send input through S() and
// look at the popup's list through List. Exceptions that reach the application are collected in
// errors_, which most tests expect to be empty at the end.
class ComboBoxTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxComboBox();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 500, 400);
    other_ = new TEdit(form_);
    other_->SetBounds(300, 10, 100, 21);
    other_->SetParent(form_);
    form_->Show();
    // Without this a failure inside a message handler would not show up in the test's own checks;
    // the message is kept so that a test can report it.
    Application->OnException = [this](TObject*, const Exception& e) { errors_.push_back(e.Message()); };
    Pump();
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken off before the fixture goes away.
    Application->OnException = nullptr;
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  // Makes a combo box with the given number of items. The first four have names, two of them
  // starting with "ap" in different case for the search test; from index 4 on the text carries the
  // index, such as "item 4".
  TcxComboBox* MakeCombo(Integer items, TcxEditDropDownListStyle style = lsEditList) {
    auto* e = new TcxComboBox(form_);
    e->SetBounds(10, 10, 150, 21);
    e->SetParent(form_);
    // With a modal loop, opening the popup would not return to the test, which has to send the
    // next key or click itself.
    if (e->PopupWindow()) e->PopupWindow()->SetRunsModalLoop(false);
    TcxComboBoxProperties* p = e->ActiveProperties();
    p->SetDropDownListStyle(style);
    const char* names[] = {"apple", "Apricot", "banana", "cherry"};
    for (Integer i = 0; i < items; ++i) p->Items()->Add(i < 4 ? String(names[i]) : "item " + IntToStr(i));
    Pump();
    return e;
  }
  // Opens by Alt+Down. The key goes to the focused control, so the focus is set and its messages
  // are handled first. Whether the list really opened is left to the caller, as an empty combo box
  // stays closed.
  void Open(TcxComboBox* e) {
    e->SetFocus();
    Pump();
    S().PressKey(VK_DOWN, false, false, true);
    Pump();
  }
  // The cast is unchecked: it relies on the lookup data of a combo box having this list class as
  // its control.
  TcxComboBoxListBox* List(TcxComboBox* e) {
    return static_cast<TcxComboBoxListBox*>(e->GetComboLookupData()->GetListControl());
  }

  TForm* form_ = nullptr;
  TEdit* other_ = nullptr;
  std::vector<String> errors_;
};

// Each list style fixes how text may be edited, and of the three only lsFixedList opens on a
// click.
TEST_F(ComboBoxTest, PropertiesListStylesAndBadRows) {
  auto* e = MakeCombo(0);
  TcxComboBoxProperties* p = e->ActiveProperties();
  struct Case {
    TcxEditDropDownListStyle Style;
    TcxTextEditingStyle Editing;
    bool OnClick;
  };
  for (const Case& c : {Case{lsEditList, tesFreeText, false}, Case{lsEditFixedList, tesListOrText, false},
                        Case{lsFixedList, tesListOnly, true}}) {
    p->SetDropDownListStyle(c.Style);
    EXPECT_EQ(p->GetEditingStyle(), c.Editing);
    EXPECT_EQ(p->DropDownOnClick(), c.OnClick);
  }
  EXPECT_EQ(p->DropDownRows(), 8);
  // Row counts of zero or less are ignored, so the default of 8 stays.
  p->SetDropDownRows(0);
  p->SetDropDownRows(-3);
  EXPECT_EQ(p->DropDownRows(), 8);
  p->SetDropDownRows(5);
  EXPECT_EQ(p->GetLookupPageSize(), 5);
  TcxComboBoxProperties copy(nullptr);
  copy.Assign(p);
  EXPECT_EQ(copy.DropDownRows(), 5);
  EXPECT_EQ(copy.DropDownListStyle(), lsFixedList);
}

// Even the explicit request by Alt+Down opens nothing when there are no items, and it raises no
// error.
TEST_F(ComboBoxTest, NoItemsNeverOpens) {
  auto* e = MakeCombo(0);
  Open(e);
  EXPECT_FALSE(e->DroppedDown());
  EXPECT_TRUE(errors_.empty());
}

// While the list is open, keys move only the list's highlight; the editor's text and item follow
// when Enter is pressed.
TEST_F(ComboBoxTest, OpensWithTheItemsAndKeysMoveTheHighlightThenEnterTakesIt) {
  auto* e = MakeCombo(20);
  e->ActiveProperties()->SetDropDownRows(5);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 20);
  EXPECT_TRUE(list->HandleAllocated() && IsWindowVisible(list->Handle()));
  // Five rows of the font's height fill the content.
  const Integer row = list->ItemHeightFor(0);
  EXPECT_GT(row, 0);
  EXPECT_EQ(list->VisibleCount(), 5);
  EXPECT_EQ(list->ClientHeight(), 5 * row);  // the rows alone: the popup's border is the only frame
  // Down highlights only, page down steps by the rows, Enter takes the highlighted item.
  S().PressKey(VK_DOWN);
  // Nothing was chosen before, so the first Down goes from -1 to item 0.
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(e->Text(), "");
  S().PressKey(VK_NEXT);
  // A page is the visible rows less one: from item 0 with five rows it goes to item 4, the last
  // row in view.
  EXPECT_EQ(list->ItemIndex(), 4);
  S().PressKey(VK_RETURN);
  EXPECT_FALSE(e->DroppedDown());
  EXPECT_EQ(e->Text(), "item 4");
  EXPECT_EQ(e->ItemIndex(), 4);
  EXPECT_TRUE(errors_.empty());
}

// Moving over the list highlights the row under the pointer without a press. The points lie in the
// middle of a row: two and a half rows down is item 2, three and a half is item 3.
TEST_F(ComboBoxTest, ReleaseOnAnItemTakesItAndHotTrackingFollowsThePointer) {
  auto* e = MakeCombo(4);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  const Integer row = list->ItemHeightFor(0);
  S().MoveMouse(list->Handle(), POINT{5, row * 2 + row / 2});
  S().MoveMouse(list->Handle(), POINT{6, row * 2 + row / 2});
  EXPECT_EQ(list->ItemIndex(), 2);
  S().Click(list->Handle(), POINT{6, row * 3 + row / 2});
  Pump();
  EXPECT_FALSE(e->DroppedDown());
  EXPECT_EQ(e->Text(), "cherry");
  EXPECT_TRUE(errors_.empty());
}

// The letters "ap" fit both "apple" and "Apricot"; the "r" leaves only the second. The text takes
// the item's own spelling, capital included, and the item becomes the chosen one.
TEST_F(ComboBoxTest, IncrementalSearchCompletesFromTheItems) {
  auto* e = MakeCombo(4);
  e->SetFocus();
  Pump();
  S().TypeText("apr");
  EXPECT_EQ(e->Text(), "Apricot");
  EXPECT_EQ(e->ItemIndex(), 1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ComboBoxTest, FixedListOpensOnAClickInTheTextAreaOthersDoNot) {
  for (TcxEditDropDownListStyle style : {lsEditList, lsFixedList}) {
    // Both rounds put their editor at the same place, so each one is freed before the next is
    // made.
    auto* e = MakeCombo(4, style);
    e->SetFocus();
    Pump();
    S().Click(e->Handle(), POINT{20, 10});
    Pump();
    EXPECT_EQ(e->DroppedDown(), style == lsFixedList) << int(style);
    e->CloseUp(crCancel);
    e->Free();
    Pump();
  }
  EXPECT_TRUE(errors_.empty());
}

// The same arrow key acts differently by state: closed, it changes the value at once; open, it
// only moves the highlight. Two presses from no item lead to index 1.
TEST_F(ComboBoxTest, ArrowsOnAClosedComboChangeTheValueAndTheWheelScrollsAnOpenList) {
  auto* e = MakeCombo(20);
  e->SetFocus();
  Pump();
  // Closed, the list exists but does not show: a key takes the item at once.
  S().PressKey(VK_DOWN);
  S().PressKey(VK_DOWN);
  EXPECT_EQ(e->ItemIndex(), 1);
  EXPECT_EQ(e->Text(), "Apricot");
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  EXPECT_EQ(list->TopIndex(), 0);
  S().Wheel(list->Handle(), POINT{5, 5}, -WHEEL_DELTA);
  // One notch scrolls by the system's lines per notch, starting from row 0.
  EXPECT_EQ(list->TopIndex(), Mouse()->WheelScrollLines());
  e->CloseUp(crCancel);
  EXPECT_FALSE(e->DroppedDown());
  // Closing with crCancel keeps the value that was chosen before the list opened.
  EXPECT_EQ(e->Text(), "Apricot");
  EXPECT_TRUE(errors_.empty());
}

// The default of eight rows is an upper limit: three items give a list three rows high, with no
// blank space below.
TEST_F(ComboBoxTest, FewerItemsThanRowsShrinkTheList) {
  auto* e = MakeCombo(3);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeightFor(0));
}

TEST_F(ComboBoxTest, AUserResizeSnapsToWholeRows) {
  auto* e = MakeCombo(20);
  // One long item sets the width of the popup's content, so a popup made narrower cuts it off and
  // needs the horizontal scroll bar.
  e->ActiveProperties()->Items()->SetStrings(5, "the widest item of the list");
  e->ActiveProperties()->SetPopupSizeable(true);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  const Integer row = list->ItemHeightFor(0);
  TcxCustomEditPopupWindow* w = e->PopupWindow();
  // Everything in the popup's height that is not list, such as borders and the grip's panel. It is
  // added to whole rows to get the expected popup heights.
  const Integer chrome = w->Height() - list->Height();
  const Integer hbar = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    Integer Rows2;     // the requested content in half rows
    Integer Narrower;  // the requested width less the popup's
    Integer Rows;      // the rows it snaps to: up while shrinking, down while enlarging
    bool HBar;         // the items no longer fit across: a horizontal scroll bar's room
  };
  // The popup opens with 8 rows. A request for 2.5 rows shrinks it and rounds up to 3; 10.5 rows
  // enlarge it and round down to 10; 30 rows stop at the 20 items there are. Made 20 pixels
  // narrower, the rows share the height with the scroll bar, so 10.5 rows end at 9 rows plus the
  // bar.
  for (const Case& c : {Case{5, 0, 3, false}, Case{6, 0, 3, false}, Case{21, 0, 10, false},
                        Case{60, 0, 20, false}, Case{5, 20, 2, true}, Case{21, 20, 9, true}}) {
    // CanResize takes the requested size and changes the two variables to the allowed one. The
    // test does not apply the result to the window, so every case starts from the same popup.
    Integer width = w->Width() - c.Narrower, height = chrome + c.Rows2 * row / 2;
    ASSERT_TRUE(w->CanResize(width, height));
    EXPECT_EQ(height, chrome + c.Rows * row + (c.HBar ? hbar : 0)) << c.Rows2 << " " << c.Narrower;
  }
  // Not beyond the work area below the editor.
  Integer width = w->Width(), height = 2000;
  // Puts the form's top 200 pixels above the bottom of the screen. The popup is then closed and
  // opened again so that it takes its place at the moved editor before the limit is checked.
  form_->SetBounds(100, GetSystemMetrics(SM_CYSCREEN) - 200, 500, 190);
  e->CloseUp(crCancel);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  ASSERT_TRUE(w->CanResize(width, height));
  EXPECT_LE(w->Top() + height, GetSystemMetrics(SM_CYSCREEN));
  // The limit by the screen still leaves whole rows, not a cut one at the bottom.
  EXPECT_EQ((height - chrome) % row, 0);
}

// The height set by dragging is kept in the properties when the popup closes, even by cancel, and
// is used at the next opening until it is reset.
TEST_F(ComboBoxTest, AResizedPopupSnapsIsRememberedAndResetToItsContent) {
  auto* e = MakeCombo(20);
  TcxComboBoxProperties* p = e->ActiveProperties();
  p->SetPopupSizeable(true);
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxCustomEditPopupWindow* w = e->PopupWindow();
  EXPECT_TRUE(w->SysPanelStyle());  // the grip's panel comes with a sizeable combo popup
  TcxComboBoxListBox* list = List(e);
  const Integer row = list->ItemHeightFor(0);
  const Integer content_height = w->Height();
  // Dragging the grip down by one and a half rows gives one more row.
  const TRect g = w->GetPopupViewInfo()->SizeGripRect;
  const POINT grip{(g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2};
  // The drag ends below the popup's lower edge; with the capture the mouse messages still go to
  // the popup there.
  SetCapture(w->Handle());
  S().MouseDown(w->Handle(), grip);
  S().MoveMouse(w->Handle(), POINT{grip.X, grip.Y + row * 3 / 2});
  S().MouseUp(w->Handle(), POINT{grip.X, grip.Y + row * 3 / 2});
  // One and a half rows of enlarging round down to one, so the list goes from 8 rows to 9.
  EXPECT_EQ(w->Height(), content_height + row);
  EXPECT_EQ(list->ClientHeight(), 9 * row);
  e->CloseUp(crCancel);
  EXPECT_EQ(p->PopupHeight(), content_height + row);
  Open(e);
  EXPECT_EQ(w->Height(), content_height + row);
  e->CloseUp(crCancel);
  // Reset: the content's height again.
  e->ResetPopupHeight();
  // A stored height of 0 stands for no height of the user's own: the popup is sized by its content
  // again.
  EXPECT_EQ(p->PopupHeight(), 0);
  Open(e);
  EXPECT_EQ(w->Height(), content_height);
  e->CloseUp(crCancel);
  EXPECT_TRUE(errors_.empty());
}

// An in-place editor keeps the resized height with the cell it edits and not in its properties,
// which may serve many cells.
TEST_F(ComboBoxTest, InPlaceResizedHeightIsRememberedPerCellAndResetForTheCell) {
  auto* e = static_cast<TcxComboBox*>(TcxCustomEdit::CreateInplace(TcxComboBox::StaticClass(), form_));
  e->SetParent(form_);
  e->SetBounds(10, 10, 150, 20);
  e->PopupWindow()->SetRunsModalLoop(false);
  for (Integer i = 0; i < 20; ++i) e->ActiveProperties()->Items()->Add("item " + IntToStr(i));
  e->ActiveProperties()->SetPopupSizeable(true);
  // The cell's data belongs to the test. It is deleted only after the editor has been deactivated
  // and freed, as the editor works with it until then.
  TcxCustomEditData* cell = nullptr;
  e->ActivateInPlace(cell);
  e->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(e->DroppedDown());
  TcxCustomEditPopupWindow* w = e->PopupWindow();
  const Integer content_height = w->Height();
  const Integer row = List(e)->ItemHeightFor(0);
  // Two and a half rows more than the content are asked for; enlarging rounds down, so two more
  // rows are expected after reopening.
  Integer width = w->Width(), height = content_height + 2 * row + row / 2;
  ASSERT_TRUE(w->CanResize(width, height));
  w->SetBounds(w->Left(), w->Top(), width, height);
  // These two flags mark the size as changed by the user and to be remembered. They are set by
  // hand because the size was set directly and no grip was dragged.
  e->SetPopupSizeChanged(true);
  e->SetSizeRemembered(true);
  e->CloseUp(crCancel);
  e->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(w->Height(), content_height + 2 * row);
  e->CloseUp(crCancel);
  e->ResetPopupHeight();
  e->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(w->Height(), content_height);
  EXPECT_EQ(e->ActiveProperties()->PopupHeight(), 0);  // the cell's, not the properties'
  e->DeactivateInPlace();
  e->Free();
  delete cell;
  EXPECT_TRUE(errors_.empty());
}

// One press, drag and release across two windows: the press on the editor opens the list, and the
// release over a row takes it, with no second click.
TEST_F(ComboBoxTest, APressOnTheEditorDraggedIntoTheListAndReleasedOnAnItemTakesIt) {
  auto* e = MakeCombo(4, lsFixedList);
  e->SetFocus();
  Pump();
  S().MouseDown(e->Handle(), POINT{20, 10});  // a fixed list opens on the press
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  const Integer row = list->ItemHeightFor(0);
  // The pointer leaves the editor's window for the list's, so from here on positions are given in
  // screen coordinates.
  const POINT over_item = S().ScreenPoint(list->Handle(), POINT{10, row * 2 + row / 2});
  S().MoveMouseTo(over_item);
  EXPECT_EQ(list->ItemIndex(), 2);
  S().MouseUpAt(over_item);
  Pump();
  EXPECT_FALSE(e->DroppedDown());
  EXPECT_EQ(e->Text(), "banana");
  // A capture left behind after the popup closes would go on drawing all mouse input to one
  // window.
  EXPECT_EQ(GetCapture(), HWND(nullptr));
  EXPECT_TRUE(errors_.empty());
}

// The chosen item follows the text whichever way the text arrives: by a paste, or set before the
// editor is activated in a cell.
TEST_F(ComboBoxTest, TheListFollowsAPasteAndInPlaceActivation) {
  auto* e = MakeCombo(4, lsEditFixedList);
  e->SetFocus();
  Pump();
  S().Backend().SetClipboardText("cherry");
  // A paste that changes the text opens the list (ImmediateDropDown) on the pasted item.
  S().PressKey('V', false, true);
  Pump();
  EXPECT_EQ(e->Text(), "cherry");
  EXPECT_EQ(e->ItemIndex(), 3);
  ASSERT_TRUE(e->DroppedDown());
  EXPECT_EQ(List(e)->ItemIndex(), 3);
  e->CloseUp(crCancel);
  // In place: the editor comes up on the cell's text with the item chosen.
  auto* inplace = static_cast<TcxComboBox*>(TcxCustomEdit::CreateInplace(TcxComboBox::StaticClass(), form_));
  inplace->SetParent(form_);
  inplace->SetBounds(10, 60, 150, 20);
  inplace->ActiveProperties()->Assign(e->ActiveProperties());
  // The text is set before activation, as a cell's value would be; activation then finds "banana"
  // at index 2.
  inplace->SetText("banana");
  TcxCustomEditData* cell = nullptr;
  inplace->ActivateInPlace(cell);
  EXPECT_EQ(inplace->ItemIndex(), 2);
  inplace->DeactivateInPlace();
  inplace->Free();
  delete cell;
  EXPECT_TRUE(errors_.empty());
}

// Reads both ways of storing the choice: an index gives the text, and a text gives the index. In
// the form text the items stand before ItemIndex and Text, so there is a list to look in when
// these are read.
TEST_F(ComboBoxTest, ItemIndexAndTextReadFromFormText) {
  auto* root = new TForm(Application);
  ReadComponentFromText(root,
                        "object Form2: TForm\n"
                        "  object ByIndex: TcxComboBox\n"
                        "    Properties.DropDownListStyle = lsFixedList\n"
                        "    Properties.DropDownRows = 3\n"
                        "    Properties.Items.Strings = (\n"
                        "      'red'\n"
                        "      'green'\n"
                        "      'blue')\n"
                        "    ItemIndex = 1\n"
                        "  end\n"
                        "  object ByText: TcxComboBox\n"
                        "    Properties.Items.Strings = (\n"
                        "      'red'\n"
                        "      'green')\n"
                        "    Properties.Revertable = True\n"
                        "    Text = 'red'\n"
                        "  end\n"
                        "end\n");
  auto* by_index = dynamic_cast<TcxComboBox*>(root->FindComponent("ByIndex"));
  ASSERT_NE(by_index, nullptr);
  EXPECT_EQ(by_index->ActiveProperties()->DropDownListStyle(), lsFixedList);
  EXPECT_EQ(by_index->ActiveProperties()->DropDownRows(), 3);
  EXPECT_EQ(by_index->ItemIndex(), 1);
  EXPECT_EQ(by_index->Text(), "green");
  auto* by_text = dynamic_cast<TcxComboBox*>(root->FindComponent("ByText"));
  ASSERT_NE(by_text, nullptr);
  EXPECT_TRUE(by_text->ActiveProperties()->Revertable());
  EXPECT_EQ(by_text->Text(), "red");
  EXPECT_EQ(by_text->ItemIndex(), 0);
  // This form is a second one besides the fixture's, which TearDown does not free.
  root->Free();
}

// Owner-drawn items: measured rows in the list, and in a fixed list's text area the chosen item
// drawn by the handler (with the editor, and for a cell drawn from its value).
TEST_F(ComboBoxTest, OwnerDrawnItemsInTheListAndInTheTextArea) {
  auto* e = MakeCombo(4, lsFixedList);
  TcxComboBoxProperties* p = e->ActiveProperties();
  struct Drawn {
    TcxCustomComboBox* Control;
    Integer Index;
    TOwnerDrawState State;
  };
  std::vector<Drawn> drawn;
  const TColor colours[] = {clRed, clLime, clBlue, clYellow};
  // Each item fills its rectangle with its own colour, so a single pixel tells which item was
  // drawn. The record also keeps the control and the state that the handler was given.
  p->OnDrawItem = [&](TcxCustomComboBox* control, TcxCanvas* canvas, Integer index, const TRect& r,
                      TOwnerDrawState state) {
    drawn.push_back({control, index, state});
    FillRectWithColor(canvas, r, colours[index & 3]);
  };
  // Gives the four items heights of 14, 18, 22 and 26, all different, so that a list using one
  // height for all its rows would not add up.
  p->OnMeasureItem = [](TWinControl*, Integer index, Integer& height) { height = 14 + 4 * index; };
  e->SetItemIndex(2);
  e->SetFocus();
  Pump();
  // Brings the view info up to date with the chosen item and the focus before its fields are read;
  // the same is done after the list style changes below.
  e->RefreshStateAtCursor(false);
  auto* vi = static_cast<TcxCustomComboBoxViewInfo*>(e->GetEditViewInfo());
  EXPECT_EQ(vi->ItemIndex, 2);
  EXPECT_TRUE(vi->IsOwnerDrawn);
  TBitmap bitmap{kStandalone};
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(e->Width(), e->Height());
  TcxCanvas canvas(bitmap.Canvas());
  // Painting on the screen may already have called the handler, so the record is emptied to count
  // the calls of this one drawing.
  drawn.clear();
  vi->DrawEditor(&canvas);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Control, e);
  EXPECT_EQ(drawn[0].Index, 2);
  EXPECT_TRUE(drawn[0].State.Contains(odComboBoxEdit));
  EXPECT_TRUE(drawn[0].State.Contains(odFocused));
  EXPECT_EQ(GetPixel(canvas.DeviceContext(), 20, e->Height() / 2), ColorToRGB(clBlue));
  // The free-text style draws the text.
  p->SetDropDownListStyle(lsEditList);
  e->RefreshStateAtCursor(false);
  // Item 2 is still the chosen one, but a free-text editor shows text that need not be an item, so
  // its view info names none.
  EXPECT_EQ(vi->ItemIndex, -1);
  EXPECT_FALSE(vi->IsOwnerDrawn);
  p->SetDropDownListStyle(lsFixedList);
  // A cell: the item of the value's text, the handler without a control.
  TcxCustomEditStyle style(nullptr, true);
  std::unique_ptr<TcxCustomEditViewData> data(p->CreateViewData(&style, true));
  std::unique_ptr<TcxCustomEditViewInfo> cell(p->CreateViewInfo());
  // The cell's layout is calculated first, then the value is filled in; the same view info is
  // filled a second time below with a text that no item has.
  data->CalculateViewInfo(&canvas, TRect(0, 0, 100, 20), TPoint(-1, -1), -1, TShiftState(), cell.get(), false);
  data->FillDisplayText(&canvas, Variant(String("Apricot")), cell.get());
  EXPECT_EQ(static_cast<TcxCustomComboBoxViewInfo*>(cell.get())->ItemIndex, 1);
  drawn.clear();
  cell->DrawEditor(&canvas);
  ASSERT_EQ(drawn.size(), 1u);
  // A cell is drawn from the properties alone, with no editor to pass on, so a draw handler has to
  // cope with a null control.
  EXPECT_EQ(drawn[0].Control, nullptr);
  EXPECT_EQ(drawn[0].Index, 1);
  EXPECT_EQ(GetPixel(canvas.DeviceContext(), 50, 10), ColorToRGB(clLime));
  data->FillDisplayText(&canvas, Variant(String("none of them")), cell.get());
  EXPECT_FALSE(static_cast<TcxCustomComboBoxViewInfo*>(cell.get())->IsOwnerDrawn);
  // The open list: rows of the measured heights, each drawn by the handler.
  Open(e);
  ASSERT_TRUE(e->DroppedDown());
  TcxComboBoxListBox* list = List(e);
  // Four items are fewer than the eight rows allowed, so the list is as high as all the measured
  // rows together: 80 pixels.
  EXPECT_EQ(list->ClientHeight(), 14 + 18 + 22 + 26);
  S().SnapshotScreen("editors_combo_box_owner_drawn.png");
  e->CloseUp(crCancel);
  EXPECT_TRUE(errors_.empty());
}

// Random keys, clicks and wheel turns on combo boxes of each list style, with the editor freed
// at random: the popup never stays open without its editor, the chosen item stays in range and
// a fixed list's text is always one of its items.
TEST_F(ComboBoxTest, RandomInputNeverLeavesThePopupWithoutItsEditor) {
  // A fixed seed gives the same sequence in each run, so a failing script can be run again.
  std::mt19937 random(40);
  const int keys[] = {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_RETURN, VK_ESCAPE, VK_F4, 'A', 'C', VK_BACK};
  for (int round = 0; round < 30; ++round) {
    const auto style = TcxEditDropDownListStyle(random() % 3);
    // From 0 to 11 items, so empty lists are among the cases.
    auto* e = MakeCombo(Integer(random() % 12), style);
    e->ActiveProperties()->SetPopupSizeable(random() % 2 == 0);
    e->SetFocus();
    Pump();
    // The weak reference turns null when the popup is destroyed, so the popup can still be asked
    // about after its editor is gone.
    TWeakRef<TcxCustomEditPopupWindow> popup(e->PopupWindow());
    String script;
    for (int step = 0; step < 40; ++step) {
      // Of 20 numbers, 12 press a key, 3 click the editor, 2 click the list, 2 turn the wheel and
      // 1 clicks the other edit. When the list is closed, the two list clicks become wheel turns.
      const int pick = int(random() % 20);
      if (pick < 12) {
        const int key = keys[pick];
        const bool alt = (key == VK_DOWN || key == VK_UP) && random() % 3 == 0;
        script += "k" + IntToStr(key) + (alt ? "a " : " ");
        S().PressKey(key, false, false, alt);
      } else if (pick < 15) {
        const POINT at{Integer(random() % 150), Integer(random() % 21)};
        script += "c" + IntToStr(at.X) + " ";
        S().Click(e->Handle(), at);
      } else if (pick < 17 && e->DroppedDown() && List(e)) {
        const POINT at{Integer(random() % 100), Integer(random() % 120)};
        script += "l" + IntToStr(at.Y) + " ";
        S().Click(List(e)->Handle(), at);
      } else if (pick < 19) {
        script += "w ";
        S().Wheel(e->Handle(), POINT{20, 10}, random() % 2 ? WHEEL_DELTA : -WHEEL_DELTA);
      } else {
        script += "outside ";
        S().Click(other_->Handle(), POINT{5, 5});
        // The click outside took the focus; it is given back so that the next keys reach the combo
        // box.
        e->SetFocus();
      }
      Pump();
      // The text after the assertion is built only when it fails, so front() is not called on an
      // empty vector.
      ASSERT_TRUE(errors_.empty()) << script << errors_.front();
      const Integer count = e->ActiveProperties()->Items()->Count();
      ASSERT_GE(e->ItemIndex(), -1) << script;
      ASSERT_LT(e->ItemIndex(), std::max<Integer>(count, 1)) << script;
      // Before an item is chosen a fixed list's text is empty, which is no item and is therefore
      // left out.
      if (style == lsFixedList && !e->Text().empty()) {
        ASSERT_GE(e->ActiveProperties()->Items()->IndexOf(e->Text()), 0) << script << e->Text();
      }
      if (!e->DroppedDown() && popup) {
        ASSERT_FALSE(IsWindowVisible(popup->Handle())) << script;
      }
    }
    const bool was_open = e->DroppedDown();
    // The editor is freed in whatever state the last step left it, perhaps with the list open; the
    // popup must then be gone or hidden.
    e->Free();
    Pump();
    if (popup) {
      EXPECT_FALSE(popup->HandleAllocated() && IsWindowVisible(popup->Handle())) << was_open;
    }
  }
}

// OnClick reports a change of the value, not the mouse: two clicks fire nothing, setting the item
// from code fires it once.
TEST_F(ComboBoxTest, MouseClicksFireNoClickEventTheValueDoes) {
  auto* e = MakeCombo(4);
  int clicks = 0;
  e->OnClick = [&](TObject*) { ++clicks; };
  e->SetFocus();
  Pump();
  S().Click(e->Handle(), POINT{20, 10});  // on the inner edit
  S().Click(e->Handle(), POINT{1, 1});    // on the editor's own border
  Pump();
  EXPECT_EQ(clicks, 0);
  e->SetItemIndex(2);
  EXPECT_EQ(clicks, 1);
  // A double click still reaches the editor (Revertable cycling).
  e->ActiveProperties()->SetRevertable(true);
  S().DoubleClick(e->Handle(), POINT{20, 10});
  Pump();
  if (e->DroppedDown()) e->CloseUp(crCancel);
  // With Revertable set, a double click goes on to the next item, here from 2 to 3.
  EXPECT_EQ(e->ItemIndex(), 3);
}

// An index beyond the last item is ignored: neither the item nor the text is cleared.
TEST_F(ComboBoxTest, ItemIndexBeyondTheItemsChangesNothing) {
  auto* e = MakeCombo(4);
  e->SetItemIndex(2);
  EXPECT_EQ(e->Text(), "banana");
  e->SetItemIndex(7);
  EXPECT_EQ(e->ItemIndex(), 2);
  EXPECT_EQ(e->Text(), "banana");
}

// From the last item the double click wraps round to the first, 3 to 0.
TEST_F(ComboBoxTest, RevertableDoubleClickCyclesToTheFirstItem) {
  auto* e = MakeCombo(4, lsEditFixedList);
  e->ActiveProperties()->SetRevertable(true);
  e->SetItemIndex(3);
  e->SetFocus();
  Pump();
  S().DoubleClick(e->Handle(), POINT{20, 10});
  Pump();
  if (e->DroppedDown()) e->CloseUp(crCancel);
  EXPECT_EQ(e->ItemIndex(), 0);
}

// Needs no form or input, so it runs without the fixture and registers the combo box classes
// itself.
TEST(FilterComboBoxHelperTest, MakesAFreeTypingComboBox) {
  InitializeCxComboBox();
  TClass helper = FilterEditsController()->LookupHelper(TcxComboBoxProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterComboBoxHelper::StaticClass());
  const TcxCustomFilterEditHelper* h = FilterEditHelper(helper);
  EXPECT_EQ(h->ValueEditClass(), TcxComboBox::StaticClass());
  TcxComboBoxProperties source(nullptr), p(nullptr);
  source.SetDropDownListStyle(lsFixedList);
  source.SetDropDownRows(3);
  source.SetRevertable(true);
  source.Items()->Add("x");
  // The source's settings are copied first, and the helper then overrides them: a filter needs
  // free typing, the default 8 rows, and neither double-click cycling nor a list that opens while
  // typing. The items stay.
  p.Assign(&source);
  h->PrepareFilterProperties(&p, &source, true);
  EXPECT_EQ(p.DropDownListStyle(), lsEditList);
  EXPECT_EQ(p.DropDownRows(), 8);
  EXPECT_FALSE(p.Revertable());
  EXPECT_FALSE(p.ImmediateDropDown());
  EXPECT_EQ(p.Items()->Count(), 1);
}

// Makes one picture per look for comparison by eye; the code itself checks only that the list
// opens and no error is raised. Down moves the highlight off the chosen item, so the pictures show
// a moved highlight.
TEST_F(ComboBoxTest, SheetOfOpenComboBoxesPerLookAndFeel) {
  struct Look {
    TcxLookAndFeelKind Kind;
    const char* Name;
  };
  for (const Look& look : {Look{lfFlat, "flat"}, Look{lfStandard, "standard"}, Look{lfUltraFlat, "ultraflat"},
                           Look{lfOffice11, "office11"}}) {
    auto* e = MakeCombo(12);
    e->Style()->LookAndFeel()->SetKind(look.Kind);
    e->SetItemIndex(2);
    Open(e);
    ASSERT_TRUE(e->DroppedDown()) << look.Name;
    S().PressKey(VK_DOWN);
    S().SnapshotScreen(String("editors_combo_box_open_") + look.Name + ".png");
    e->CloseUp(crCancel);
    e->Free();
    Pump();
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ComboBoxTest, CheckBoxFilterHelperOffersCheckedAndUnchecked) {
  TClass helper = FilterEditsController()->LookupHelper(TcxCheckBoxProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterCheckBoxHelper::StaticClass());
  const TcxCustomFilterEditHelper* h = FilterEditHelper(helper);
  TcxCheckBoxProperties check(nullptr);
  check.SetValueChecked(Variant(String("yes")));
  check.SetValueUnchecked(Variant(String("no")));
  check.SetDisplayChecked("Yes");
  check.SetDisplayUnchecked("No");
  auto* e = MakeCombo(0);
  // The check box's display texts become the items, checked first, in a fixed list, while its
  // stored values stay with the check box properties. The helper therefore needs both sets of
  // properties to translate.
  h->PrepareFilterProperties(e->GetEffectiveProperties(), &check, true);
  TcxComboBoxProperties* p = e->ActiveProperties();
  EXPECT_EQ(p->DropDownListStyle(), lsFixedList);
  ASSERT_EQ(p->Items()->Count(), 2);
  EXPECT_EQ(p->Items()->Strings(0), "Yes");
  EXPECT_EQ(p->Items()->Strings(1), "No");
  struct Case {
    Variant Value;
    Integer Index;
    const char* Read;
  };
  for (const Case& c : {Case{Variant(String("yes")), 0, "yes"}, Case{Variant(String("no")), 1, "no"},
                        Case{Null(), -1, ""}}) {
    // Each value goes in and is read back: "yes" chooses item 0 and returns as "yes" with the
    // display text "Yes". Null matches neither value, leaves no item chosen and returns with an
    // empty text.
    h->ApplyFilterValue(e, &check, c.Value);
    EXPECT_EQ(e->ItemIndex(), c.Index);
    Variant value;
    String text;
    h->GetFilterValue(e, &check, value, text);
    EXPECT_EQ(VarToStr(value), c.Read);
    EXPECT_EQ(text, c.Index == 0 ? "Yes" : c.Index == 1 ? "No" : "");
  }
  TcxFilterControlOperators ops;
  h->SupportedOperators(&check, nullptr, ops, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 9, 10}));
  EXPECT_TRUE(h->FilterUsesDisplayText());
}

TEST_F(ComboBoxTest, RadioGroupFilterHelperOffersTheCaptions) {
  TClass helper = FilterEditsController()->LookupHelper(TcxRadioGroupProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterRadioGroupHelper::StaticClass());
  const TcxCustomFilterEditHelper* h = FilterEditHelper(helper);
  TcxRadioGroupProperties radio(nullptr);
  radio.SetDefaultCaption("none");
  // Value and caption differ for this item, so a helper that mixed them up would return "Red"
  // where 10 is expected.
  TcxRadioGroupItem* a = radio.Items()->AddItem();
  a->SetCaption("Red");
  a->SetValue(Variant(Integer(10)));
  radio.Items()->AddItem()->SetCaption("Blue");  // no value: its caption stands for it
  auto* e = MakeCombo(0);
  h->PrepareFilterProperties(e->GetEffectiveProperties(), &radio, true);
  TcxComboBoxProperties* p = e->ActiveProperties();
  EXPECT_EQ(p->DropDownListStyle(), lsFixedList);
  ASSERT_EQ(p->Items()->Count(), 2);
  EXPECT_EQ(p->Items()->Strings(1), "Blue");
  Variant value;
  String text;
  h->ApplyFilterValue(e, &radio, Variant(Integer(10)));
  EXPECT_EQ(e->ItemIndex(), 0);
  h->GetFilterValue(e, &radio, value, text);
  EXPECT_EQ(VarToStr(value), "10");
  EXPECT_EQ(text, "Red");
  h->ApplyFilterValue(e, &radio, Variant(String("Blue")));
  EXPECT_EQ(e->ItemIndex(), 1);
  // A value that no button has leaves no item chosen, and the text read back is then the group's
  // default caption.
  h->ApplyFilterValue(e, &radio, Variant(Integer(99)));
  EXPECT_EQ(e->ItemIndex(), -1);
  h->GetFilterValue(e, &radio, value, text);
  EXPECT_EQ(text, "none");
  TcxFilterControlOperators ops;
  h->SupportedOperators(&radio, nullptr, ops, false);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 9, 10}));
  // For a radio group the last argument adds operators 13 and 14 to the four basic ones; the check
  // box helper gives just those four even with it set.
  h->SupportedOperators(&radio, nullptr, ops, true);
  EXPECT_EQ(ops, (TcxFilterControlOperators{1, 2, 9, 10, 13, 14}));
}

}  // namespace
