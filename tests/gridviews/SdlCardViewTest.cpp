// Card rows moved and hidden with the real mouse on a desktop through the SDL2 backend and
// xdotool: a row caption dragged to the top of a card moves the row; dropped on the rows
// customization form it hides the row, and dragged back from the form's list it shows again.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_gridviews
//   --gtest_filter=SdlCardView*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "grid/cxGrid.h"
#include "gridviews/internal/cxGridCardViewDragDrop.h"
#include "rtl/SysUtils.h"
#include "tests/grid/GridOnForm.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::DragOnScreen;
using desktopcheck::RunUntil;
using desktopcheck::Settle;

TEST(SdlCardViewTest, DISABLED_RowsMovedAndHiddenWithTheRealMouse) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxGridCardView();
  const auto shown = gridtest::GridOnForm<TcxGridCardView>("Cards", 520, 380, 490, 330);
  TForm* form = shown.form;
  TcxGridCardView* view = shown.view;
  for (const char* c : {"Name", "City", "Amount"}) view->CreateRow()->SetCaption(c);
  view->GetOptionsCustomize()->SetItemMoving(true);
  TcxCustomDataController* dc = view->DataController();
  dc->SetRecordCount(6);
  for (int r = 0; r < 6; ++r) {
    dc->SetValue(r, 0, Variant("Person " + IntToStr(r)));
    dc->SetValue(r, 1, Variant("Town " + IntToStr(r)));
    dc->SetValue(r, 2, Variant(r * 10));
  }
  Integer moved = 0;
  view->OnRowPosChanged = [&](TcxGridCardView*, TcxGridCardViewRow*) { ++moved; };
  form->Show();
  desktopcheck::Sync();  // shown and laid out
  auto card = [&] { return static_cast<TcxGridCardViewInfo*>(view->GetViewInfo()->GetCardsViewInfo()->Items(0)); };
  auto site = [&](Integer x, Integer y) { return view->Site()->ClientToScreen(TPoint(x, y)); };
  TcxGridCardViewRow* amount = view->GetRow(2);

  // Amount's caption to the upper half of the first row.
  TRect caption = card()->CaptionBounds(2), first = card()->RowBounds(0);
  TPoint from = site(caption.Left + 8, (caption.Top + caption.Bottom) / 2), to = site(first.Left + 20, first.Top + 2);
  DragOnScreen(from.X, from.Y, to.X, to.Y);
  EXPECT_TRUE(RunUntil([&] { return amount->VisibleIndex() == 0; }));
  EXPECT_EQ(moved, 1);
  Settle();
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("gridviews_sdl_cards_row_moved.png"));

  // Onto the customization form: hidden there; back from its list: shown at the end.
  view->Controller()->SetCustomizationFormBounds(TRect(600, 60, 760, 300));
  view->ShowCustomizationForm();
  auto* custom = dynamic_cast<TcxGridCardViewCustomizationForm*>(view->Controller()->CustomizationForm());
  ASSERT_NE(custom, nullptr);
  ASSERT_TRUE(RunUntil([&] { return custom->HandleAllocated() && IsWindowVisible(custom->Handle()); }));
  caption = card()->CaptionBounds(0);
  from = site(caption.Left + 8, (caption.Top + caption.Bottom) / 2);
  DragOnScreen(from.X, from.Y, 680, 200);
  EXPECT_TRUE(RunUntil([&] { return !amount->Visible() && custom->ItemsListBox()->Items()->Count() == 1; }));
  ASSERT_EQ(custom->ItemsListBox()->Items()->Count(), 1);
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("gridviews_sdl_cards_customization_form.png"));
  const TRect item = custom->ItemsListBox()->ItemRect(0);
  from = custom->ItemsListBox()->ClientToScreen(TPoint(item.Left + 10, (item.Top + item.Bottom) / 2));
  TRect last = card()->RowBounds(card()->RowCount() - 1);
  to = site(last.Left + 20, last.Bottom - 2);
  DragOnScreen(from.X, from.Y, to.X, to.Y);
  EXPECT_TRUE(RunUntil([&] { return amount->Visible(); }));
  EXPECT_EQ(amount->VisibleIndex(), 2);
  EXPECT_EQ(custom->ItemsListBox()->Items()->Count(), 0);
  EXPECT_EQ(moved, 3);
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
