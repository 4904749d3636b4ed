// The table view's customization form (its bounds, its list of hidden columns, hiding while the
// application is minimised, closing with the view, columns dragged from it into the header and
// from the header onto it) and the columns quick customization popup (sizing, checks, Esc).
#include <gtest/gtest.h>

#include "TableViewTestSupport.h"
#include "editors/cxCheckListBox.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/internal/cxGridTableCustomization.h"
#include "gridviews/internal/cxGridTableViewDragDrop.h"
#include "pagecontrol/cxPC.h"

using namespace korvan;

namespace {

// Shared ground of the tests: a shown table view over two bound rows with three columns, and ways
// to reach its customization form. The form is looked up through the controller at each use,
// because switching the customization off leaves the controller without one and a later opening
// may give another.
class CustomizationFixture : public gridviewstest::GridFormFixture {
 protected:
  // The event handler is attached last, so position changes raised while the view is bound and
  // shown are not counted in posChanged_.
  TcxGridDBTableView* Shown() {
    TcxGridDBTableView* v = AddView();
    Bind(v, {{Variant("Japan"), Variant("Tokyo"), Variant(10)}, {Variant("France"), Variant("Paris"), Variant(7)}});
    ShowWithColumnWidth(v, 60);
    v->OnColumnPosChanged = [this](TcxGridTableView*, TcxGridColumn*) { ++posChanged_; };
    return v;
  }
  TcxGridTableController* Controller(TcxGridTableView* v) { return static_cast<TcxGridTableController*>(v->Controller()); }
  // Gives null when the controller holds no form, which is how the tests tell that the
  // customization is closed.
  TcxGridTableCustomizationForm* Form(TcxGridTableView* v) {
    return dynamic_cast<TcxGridTableCustomizationForm*>(Controller(v)->CustomizationForm());
  }
  // Needs an open form, as the result of Form is used unchecked. The texts keep the list's own
  // order, so comparing them also checks the sorting.
  std::vector<String> Listed(TcxGridTableView* v) {
    std::vector<String> r;
    TStrings* items = Form(v)->ItemsListBox()->Items();
    for (Integer i = 0; i < items->Count(); ++i) r.push_back(items->Strings(i));
    return r;
  }
  TPoint SiteToScreen(TcxGridTableView* v, const TPoint& p) { return v->Site()->ClientToScreen(p); }
  // Counts position events of any column. Tests that change columns while setting up put it back
  // to 0 before the step they measure.
  Integer posChanged_ = 0;
};

TEST_F(CustomizationFixture, FormOpensBelowTheHeaderFirstAndWhereItWasLeftLater) {
  TcxGridDBTableView* v = Shown();
  v->ShowCustomizationForm();
  Pump();
  TcxGridTableCustomizationForm* form = Form(v);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Caption(), "Customization");
  EXPECT_EQ(form->ItemsPage()->Caption(), "Columns");
  // 180 x 300 with its bottom-right corner at the site's, moved down below the headers.
  const TRect site = v->Site()->ClientRect();
  const TPoint corner = SiteToScreen(v, site.BottomRight());
  const Integer headerBottom = SiteToScreen(v, TPoint(0, v->GetViewInfo()->HeaderViewInfo()->Bounds.Bottom)).Y;
  const TRect first = form->BoundsRect();
  EXPECT_EQ(first.Width(), 180);
  EXPECT_EQ(first.Right, corner.X);
  // The higher limit wins. With the corner at Y 500 and the headers ending at 120 the top is 200;
  // with the corner at 350 it would be 50, inside or above the headers, so it becomes 120.
  EXPECT_EQ(first.Top, std::max(corner.Y - 300, headerBottom));
  // Moved by the user, closed, opened again: where it was left.
  form->SetBounds(20, 30, 200, 260);
  v->Controller()->SetCustomization(false);
  EXPECT_EQ(Form(v), nullptr);
  v->ShowCustomizationForm();
  Pump();
  ASSERT_NE(Form(v), nullptr);
  // SetBounds took a width and a height while TRect holds edges: 20 + 200 gives 220 and 30 + 260
  // gives 290. The form is fetched anew, since the earlier pointer belongs to the form that was
  // closed.
  EXPECT_EQ(Form(v)->BoundsRect(), TRect(20, 30, 220, 290));
  // Closing the form by its window switches the customization off.
  Form(v)->Close();
  Pump();
  EXPECT_FALSE(v->Controller()->Customization());
  EXPECT_EQ(Form(v), nullptr);
}

TEST_F(CustomizationFixture, ListHoldsHiddenMovableColumnsSortedAndFollowsTheView) {
  TcxGridDBTableView* v = Shown();
  TcxGridColumn* country = v->GetColumn(0);
  TcxGridColumn* city = v->GetColumn(1);
  TcxGridColumn* amount = v->GetColumn(2);
  v->ShowCustomizationForm();
  Pump();
  EXPECT_TRUE(Listed(v).empty());
  amount->SetVisible(false);
  country->SetVisible(false);
  // Amount comes first although Country is the earlier column, so the order is that of the
  // captions and not of the view. The list is read with no Pump between, so it has to follow each
  // change at once.
  EXPECT_EQ(Listed(v), (std::vector<String>{"Amount", "Country"}));
  // Neither a column that cannot move nor a hidden one is listed.
  amount->GetOptions()->SetMoving(false);
  EXPECT_EQ(Listed(v), (std::vector<String>{"Country"}));
  // Visible and Hidden work in opposite ways here: an invisible column is offered in the list, a
  // hidden one is withdrawn from it.
  country->SetHidden(true);
  EXPECT_TRUE(Listed(v).empty());
  city->SetVisible(false);
  EXPECT_EQ(Listed(v), (std::vector<String>{"City"}));
  // The page's tab shows only while columns may move.
  EXPECT_TRUE(Form(v)->ItemsPage()->TabVisible());
  v->Controller()->SetCustomization(false);
  // Set while the form is closed, so what is tested is the state the form takes on when it opens.
  v->GetOptionsCustomize()->SetItemMoving(false);
  v->ShowCustomizationForm();
  Pump();
  EXPECT_FALSE(Form(v)->ItemsPage()->TabVisible());
}

TEST_F(CustomizationFixture, FormHidesWhileMinimisedAndClosesWithTheView) {
  TcxGridDBTableView* v = Shown();
  v->ShowCustomizationForm();
  Pump();
  TcxGridTableCustomizationForm* form = Form(v);
  ASSERT_NE(form, nullptr);
  form_->SetWindowState(wsMinimized);
  // The form follows the main window on a periodic check, so time has to pass and messages have to
  // run before its visibility is read. The same pair follows each change below.
  Advance(150);
  Pump();
  // The same object must still be there: minimising only hides the form. This has to hold before
  // the old pointer is used on the next line.
  ASSERT_EQ(Form(v), form);
  EXPECT_FALSE(form->Visible());
  form_->SetWindowState(wsNormal);
  Advance(150);
  Pump();
  EXPECT_TRUE(form->Visible());
  // The grid hidden: the next check switches the customization off and frees the form.
  TWeakRef<TcxGridTableCustomizationForm> weak(form);
  grid_->SetVisible(false);
  Advance(150);
  Pump();
  EXPECT_FALSE(v->Controller()->Customization());
  EXPECT_EQ(Form(v), nullptr);
  // The controller has already let go of the form; its destruction is checked after one more round
  // of messages, through the weak reference, as the plain pointer may dangle by now.
  Pump();
  EXPECT_FALSE(weak);
}

TEST_F(CustomizationFixture, ColumnDraggedFromTheListIntoTheHeaderShowsThere) {
  TcxGridDBTableView* v = Shown();
  TcxGridColumn* amount = v->GetColumn(2);
  amount->SetVisible(false);
  v->ShowCustomizationForm();
  Pump();
  TcxGridTableColumnsListBox* list = static_cast<TcxGridTableColumnsListBox*>(Form(v)->ItemsListBox());
  ASSERT_EQ(Listed(v), (std::vector<String>{"Amount"}));
  // Hiding Amount above may have been counted already; from here on only the drop counts.
  posChanged_ = 0;
  // The drag starts in one window and ends in another, so both ends are turned into screen
  // coordinates.
  const TRect item = list->ItemRect(0);
  const TPoint from = list->ClientToScreen(TPoint(item.Left + 10, (item.Top + item.Bottom) / 2));
  // The zone in front of the first header.
  const TRect first = v->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0)->Bounds;
  const TPoint to = SiteToScreen(v, TPoint(first.Left + 3, (first.Top + first.Bottom) / 2));
  S().MouseDownAt(POINT{from.X, from.Y});
  Pump();
  // Four equal steps towards the target. Multiplying before dividing makes the last one land on it
  // exactly: from X 400 to 100 the stops are 325, 250, 175 and 100.
  for (int i = 1; i <= 4; ++i)
    S().MoveMouseTo(POINT{from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4});
  Pump();
  // The press was in the form's list, yet the drag is run by the view's site, so that is where the
  // operation is found.
  auto* moving = dynamic_cast<TcxGridColumnHeaderMovingObject*>(v->Site()->DragOperation());
  ASSERT_NE(moving, nullptr);
  EXPECT_TRUE(moving->IsDraggedFromCustomizationForm());
  EXPECT_TRUE(moving->ImageShown());
  EXPECT_TRUE(moving->ArrowsShown());
  S().MouseUpAt(POINT{to.X, to.Y});
  Pump();
  EXPECT_TRUE(amount->Visible());
  EXPECT_EQ(amount->Index(), 0);
  // Amount both became visible and moved from index 2 to 0, and the handler must hear of this as
  // one change.
  EXPECT_EQ(posChanged_, 1);
  EXPECT_TRUE(Listed(v).empty());
}

TEST_F(CustomizationFixture, EscCancelsADragFromTheList) {
  TcxGridDBTableView* v = Shown();
  TcxGridColumn* amount = v->GetColumn(2);
  amount->SetVisible(false);
  v->ShowCustomizationForm();
  Pump();
  TcxCustomGridTableItemsListBox* list = Form(v)->ItemsListBox();
  const TRect item = list->ItemRect(0);
  const TPoint from = list->ClientToScreen(TPoint(item.Left + 10, (item.Top + item.Bottom) / 2));
  const TRect first = v->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0)->Bounds;
  const TPoint to = SiteToScreen(v, TPoint(first.Left + 3, (first.Top + first.Bottom) / 2));
  S().MouseDownAt(POINT{from.X, from.Y});
  for (int i = 1; i <= 4; ++i)
    S().MoveMouseTo(POINT{from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4});
  Pump();
  ASSERT_NE(v->Site()->DragOperation(), nullptr);
  // Esc comes while the button is still down over a place where a drop would show the column. The
  // release after it must therefore find no drag left to finish.
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(v->Site()->DragOperation(), nullptr);
  S().MouseUpAt(POINT{to.X, to.Y});
  Pump();
  EXPECT_FALSE(amount->Visible());
  EXPECT_EQ(Listed(v), (std::vector<String>{"Amount"}));
}

// One drop of the City header on the form: alone decides which other columns are shown and which
// area kind is expected, hidden what the drop must do.
struct TOntoFormCase {
  const char* name;
  bool alone;   // the only visible column (it cannot be hidden)
  bool hidden;  // the column is hidden by the drop
};

TEST_F(CustomizationFixture, HeaderDroppedOnTheFormHidesItWhenTheColumnMayHide) {
  const TOntoFormCase cases[] = {{"may hide", false, true}, {"the last visible column", true, false}};
  TcxGridDBTableView* v = Shown();
  v->ShowCustomizationForm();
  Pump();
  TcxGridColumn* city = v->GetColumn(1);
  for (const TOntoFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts a second between the presses of two cases, longer than the default double-click time of
    // 500 ms.
    Advance(1000);
    // The first case leaves City hidden. It is shown again before the others are hidden, so the
    // view keeps a visible column throughout.
    city->SetVisible(true);
    v->GetColumn(0)->SetVisible(!c.alone);
    v->GetColumn(2)->SetVisible(!c.alone);
    Relayout(v);
    // The start differs by case: nothing is listed in the first, which ends with 1, while Country
    // and Amount are listed in the second, which stays at 2.
    const size_t listedBefore = Listed(v).size();
    // Header items are counted over the visible columns, so City is item 1 in the first case and
    // item 0 when it stands alone.
    const TRect header = v->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(city->VisibleIndex())->Bounds;
    const TPoint from = SiteToScreen(v, TPoint(header.Left + 10, (header.Top + header.Bottom) / 2));
    const TRect form = Form(v)->BoundsRect();
    const TPoint to(form.Left + form.Width() / 2, form.Top + form.Height() / 2);
    S().MouseDownAt(POINT{from.X, from.Y});
    for (int i = 1; i <= 4; ++i)
      S().MoveMouseTo(POINT{from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4});
    Pump();
    auto* moving = dynamic_cast<TcxGridColumnHeaderMovingObject*>(v->Site()->DragOperation());
    ASSERT_NE(moving, nullptr);
    // A column that may not hide gets no destination at all over the form, so the refusal already
    // shows during the drag and not only at the drop.
    EXPECT_EQ(moving->DestinationAreaKind, c.alone ? ickNone : ickCustomizationForm);
    EXPECT_FALSE(moving->ArrowsShown());
    S().MouseUpAt(POINT{to.X, to.Y});
    Pump();
    EXPECT_EQ(city->Visible(), !c.hidden);
    EXPECT_EQ(Listed(v).size(), listedBefore + (c.hidden ? 1 : 0));
  }
}

// ---- quick customization popup ----------------------------------------------------------------------

class QuickCustomizationFixture : public CustomizationFixture {
 protected:
  // The controller hands out a popup even when none has been opened yet, so a test that asks
  // whether one exists has to use HasItemsCustomizationPopup instead.
  TcxGridColumnsCustomizationPopup* Popup(TcxGridTableView* v) {
    auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Controller(v)->ItemsCustomizationPopup());
    return popup;
  }
  // Columns beyond the three bound ones, with captions C4...
  void AddColumns(TcxGridTableView* v, Integer total) {
    // Adds nothing when the view already has that many columns; it never removes any.
    for (Integer i = v->GetColumnCount(); i < total; ++i) v->CreateItem()->SetCaption("C" + IntToStr(i + 1));
    Relayout(v);
  }
};

// The columns of the view and the limit set on the popup, then the rows and the scroll bar
// expected from them.
struct TQuickSizeCase {
  Integer columns, maxDropDown, rows;
  bool scrollBar;
};

TEST_F(QuickCustomizationFixture, PopupShowsTheMaximumRowsAndAScrollBarOnlyWhenCut) {
  // The rows shown are the smaller of the column count and the limit: 20 columns with a limit of 8
  // give 8 rows and a scroll bar, 5 columns give 5 rows without one. A limit of 0 means no limit,
  // so all 20 are shown.
  const TQuickSizeCase cases[] = {{20, 8, 8, true}, {5, 8, 5, false}, {20, 0, 20, false}};
  TcxGridDBTableView* v = Shown();
  for (const TQuickSizeCase& c : cases) {
    SCOPED_TRACE(c.columns);
    // Together with the loop below this gives exactly the wanted number whatever the last case
    // left: 3 grows to 20, 20 shrinks to 5 from the end, and 5 grows to 20 again. The three bound
    // columns stay.
    AddColumns(v, c.columns);
    while (v->GetColumnCount() > c.columns) v->GetColumn(v->GetColumnCount() - 1)->Free();
    v->GetOptionsCustomize()->SetItemsQuickCustomizationMaxDropDownCount(c.maxDropDown);
    TcxGridColumnsCustomizationPopup* popup = Popup(v);
    popup->PopupShow();
    Pump();
    ASSERT_TRUE(popup->PopupVisible());
    TcxCheckListBox* list = popup->CheckListBox();
    EXPECT_EQ(list->CheckItems()->Count(), c.columns);
    TRect frame;
    list->FrameExtent(frame);
    // GetHeightForRows includes the list's frame, which is taken off to compare with the area of
    // the rows alone.
    EXPECT_EQ(ListRowsAreaSize(list).cy, list->GetHeightForRows(c.rows) - frame.Top - frame.Bottom);
    // The popup is as wide as its widest item and grows by a scroll bar only when rows are cut, so
    // the bar does not cover the texts.
    const Integer expectedWidth = list->GetMaxItemWidth() - frame.Left - frame.Right +
                                  (c.scrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    EXPECT_EQ(ListRowsAreaSize(list).cx, expectedWidth);
    popup->ClosePopup();
    EXPECT_EQ(list->CheckItems()->Count(), 0);  // closing empties the list
  }
}

TEST_F(QuickCustomizationFixture, ChecksShowAndHideColumnsAndEscClosesWithoutChanges) {
  TcxGridDBTableView* v = Shown();
  TcxGridColumn* city = v->GetColumn(1);
  v->GetColumn(2)->SetHidden(true);  // a hidden column is not offered
  TcxGridColumnsCustomizationPopup* popup = Popup(v);
  popup->PopupShow();
  Pump();
  TcxCheckListBox* list = popup->CheckListBox();
  ASSERT_EQ(list->CheckItems()->Count(), 2);
  EXPECT_EQ(list->CheckItems()->Item(1)->Text(), "City");
  EXPECT_TRUE(list->CheckItems()->Item(1)->Checked());
  posChanged_ = 0;
  // Toggled in the inner list, without pumping messages afterwards: the column and the event must
  // follow within the call.
  list->InnerCheckListBox()->ToggleItem(1);
  EXPECT_FALSE(city->Visible());
  EXPECT_EQ(posChanged_, 1);
  EXPECT_TRUE(popup->PopupVisible());
  // A column unchecked here stays in the list, unlike one made hidden, so that it can be checked
  // again.
  ASSERT_EQ(list->CheckItems()->Count(), 2);
  EXPECT_FALSE(list->CheckItems()->Item(1)->Checked());
  list->InnerCheckListBox()->ToggleItem(1);
  EXPECT_TRUE(city->Visible());
  EXPECT_EQ(posChanged_, 2);
  // Esc in the list closes the popup; nothing else changes.
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(popup->PopupVisible());
  EXPECT_TRUE(city->Visible());
  EXPECT_EQ(posChanged_, 2);
}

// The indicator's header item opens the quick customization popup by a real press, only
// with the quick customization on, and stays open while columns are checked.
TEST_F(QuickCustomizationFixture, IndicatorHeaderPressOpensThePopup) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetIndicator(true);
  Relayout(v);
  HWND site = v->Site()->Handle();
  auto pressHeader = [&] {
    // The bounds are read at each press, because the view is laid out again between the two
    // presses.
    const TRect b = v->GetViewInfo()->IndicatorViewInfo()->HeaderItem()->Bounds;
    const POINT p{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    Advance(1000);
    // The pointer first rests 20 pixels to the side, so it comes onto the header item by a move,
    // as a real one does.
    S().MoveMouse(site, POINT{p.X + 20, p.Y});
    S().MoveMouse(site, p);
    Pump();
    S().Click(site, p);
    Pump();
  };
  pressHeader();
  // Asked this way because fetching the popup would itself provide one and spoil the check.
  EXPECT_FALSE(Controller(v)->HasItemsCustomizationPopup());
  v->GetOptionsCustomize()->SetItemsQuickCustomization(true);
  Relayout(v);
  pressHeader();
  ASSERT_TRUE(Controller(v)->HasItemsCustomizationPopup());
  TcxGridColumnsCustomizationPopup* popup = Popup(v);
  ASSERT_TRUE(popup->PopupVisible());
  EXPECT_EQ(popup->PopupOwner(), v->GetViewInfo()->IndicatorViewInfo()->HeaderItem());
  // A check relays the view out; the popup stays open.
  popup->CheckListBox()->InnerCheckListBox()->ToggleItem(1);
  Relayout(v);
  Pump();
  EXPECT_FALSE(v->GetColumn(1)->Visible());
  EXPECT_TRUE(popup->PopupVisible());
  popup->ClosePopup();
}

// Sheets: the customization form beside the grid with its filter drop-down open, and the
// quick customization popup.
TEST_F(QuickCustomizationFixture, SheetOfTheFormAndThePopups) {
  TcxGridDBTableView* v = Shown();
  v->GetColumn(2)->SetVisible(false);
  AddColumns(v, 5);
  // Leaves two columns for the form's list, Amount and C4, while Country, City and C5 stay in the
  // header.
  v->GetColumn(3)->SetVisible(false);
  // Set before the form opens, so it appears at this place, 150 wide and 200 high, instead of its
  // default one, and the picture keeps the same arrangement.
  v->Controller()->SetCustomizationFormBounds(TRect(330, 110, 480, 310));
  v->ShowCustomizationForm();
  Pump();
  auto* filter = static_cast<TcxCustomGridTableController*>(v->Controller())->FilterPopup();
  // Pressed with the real mouse on the Country header's filter button.
  TcxGridColumnHeaderViewInfo* header = v->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0);
  TRect button;
  // The button is found by its type among the header's areas, without relying on its position
  // there.
  for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
    if (dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) button = header->AreaViewInfo(i)->Bounds;
  const POINT at{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
  S().MoveMouse(v->Site()->Handle(), POINT{at.X - 20, at.Y});
  S().MoveMouse(v->Site()->Handle(), at);
  // Only pressed, not released: the drop-down must open on the press.
  S().MouseDown(v->Site()->Handle(), at);
  Pump();
  ASSERT_TRUE(filter->PopupVisible());
  S().SnapshotScreen("gridviews_customization_form_filter.png");
  // Closed before the second picture so that only the quick customization popup is open there,
  // with the customization form still beside the grid.
  filter->ClosePopup();
  TcxGridColumnsCustomizationPopup* popup = Popup(v);
  popup->PopupShow();
  Pump();
  ASSERT_TRUE(popup->PopupVisible());
  S().SnapshotScreen("gridviews_quick_customization.png");
}

}  // namespace
