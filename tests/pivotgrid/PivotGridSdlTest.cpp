// A pivot grid on a desktop through the SDL2 backend, driven by real input from xdotool: the
// filter field is dragged into the data area, and the drag image and arrows leave no trace;
// values are filtered out through the drop-down; a field is dragged from the field list into
// the row area; mid-drag the display shows the header's picture and the arrows; the field list
// stays in front of the grid's window when that is clicked.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_pivotgrid
//   --gtest_filter=SdlPivot*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "data/cxCustomData.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridCustomizationForm.h"
#include "pivotgrid/internal/cxPivotGridFilterPopup.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"
#include "user/Windows.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::DisplayedOver;
using desktopcheck::DragOnScreen;
using desktopcheck::MoveWhilePressed;
using desktopcheck::Press;
using desktopcheck::Release;
using desktopcheck::RunUntil;
using desktopcheck::Settle;
using desktopcheck::Sync;

TEST(SdlPivotTest, DISABLED_DragAFilterFieldIntoTheDataArea) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  auto* form = new TForm(Application);
  form->SetCaption("Pivot");
  form->SetBounds(40, 40, 660, 360);
  auto* grid = new TcxCustomPivotGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 630, 300);
  const char* names[] = {"Country", "Region", "Year", "Amount"};
  const char* types[] = {"String", "String", "Integer", "Float"};
  TcxPivotGridField* f[4];
  for (int i = 0; i < 4; ++i) {
    f[i] = grid->CreateField();
    f[i]->DataBinding()->SetValueType(types[i]);
    f[i]->SetCaption(names[i]);
  }
  grid->BeginUpdate();
  grid->DataController()->SetRecordCount(3);
  Variant rows[3][4] = {{"NO", "North", 2023, 10.0}, {"IT", "South", 2024, 7.0}, {"IT", "South", 2023, 2.0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) grid->DataController()->SetValue(r, c, rows[r][c]);
  TcxPivotGridFieldArea areas[] = {faFilter, faRow, faColumn, faData};
  for (int i = 0; i < 4; ++i) {
    f[i]->SetArea(areas[i]);
    f[i]->SetVisible(true);
  }
  grid->EndUpdate();
  int moved = 0;
  grid->OnFieldPosChanged = [&](TcxCustomPivotGrid*, TcxPivotGridField*) { ++moved; };
  form->Show();
  grid->SetFocus();
  EXPECT_TRUE(RunUntil([&] { return grid->Focused(); }));
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_before.png"));

  TRect from = f[0]->GetHeaderViewInfo()->Bounds, to = f[3]->GetHeaderViewInfo()->Bounds;
  TPoint a = grid->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
  TPoint b = grid->ClientToScreen(TPoint(to.Right - 3, (to.Top + to.Bottom) / 2));
  DragOnScreen(a.X, a.Y, b.X, b.Y);
  EXPECT_TRUE(RunUntil([&] { return f[0]->Area() == faData; }));
  Settle();
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(f[0]->AreaIndex(), 1);
  EXPECT_EQ(grid->DragOperation(), nullptr);
  // The screen shows the grid's own painting only: compare by eye with the sheet before.
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_after.png"));
  form->Free();
  SetBackend(nullptr);
}

// The filter drop-down opened by a real click; two values unchecked and "Ok" pressed by real
// clicks (sent by a timer once the drop-down shows, since its loop runs meanwhile): their rows
// go.
TEST(SdlPivotTest, DISABLED_FilterDropDownByRealClicks) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  auto* form = new TForm(Application);
  form->SetCaption("Pivot filter");
  form->SetBounds(40, 40, 660, 360);
  auto* grid = new TcxCustomPivotGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 630, 300);
  TcxPivotGridField* region = grid->CreateField();
  region->DataBinding()->SetValueType("String");
  region->SetCaption("Region");
  TcxPivotGridField* amount = grid->CreateField();
  amount->DataBinding()->SetValueType("Float");
  amount->SetCaption("Amount");
  grid->BeginUpdate();
  const char* regions[] = {"East", "North", "South", "West"};
  grid->DataController()->SetRecordCount(4);
  for (int r = 0; r < 4; ++r) {
    grid->DataController()->SetValue(r, 0, regions[r]);
    grid->DataController()->SetValue(r, 1, 10.0 * (r + 1));
  }
  region->SetArea(faRow);
  region->SetVisible(true);
  amount->SetArea(faData);
  amount->SetVisible(true);
  grid->EndUpdate();
  form->Show();
  grid->SetFocus();
  EXPECT_TRUE(RunUntil([&] { return grid->Focused(); }));

  auto clickCenter = [](TWinControl* c, const TRect& r) {
    desktopcheck::ClickAt(c, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  // The drop-down runs its own loop: a timer clicks its checks and "Ok", each once the one
  // before has shown its effect.
  auto* timer = new TTimer(form);
  timer->SetInterval(20);
  int step = 0;
  timer->SetOnTimer([&](TObject*) {
    TcxPivotGridFilterPopup* popup = grid->Controller()->FilterPopup;
    if (!popup || !popup->DroppedDown()) return;
    TcxCustomInnerCheckListBox* list = popup->CheckList->InnerCheckListBox();
    TcxCheckListBoxItems* items = popup->CheckList->CheckItems();
    if (step == 0) {
      THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_filter_open.png"));
      clickCenter(list, list->CheckRect(1));
      step = 1;
    } else if (step == 1 && items->Item(1)->State() == cbsUnchecked) {
      clickCenter(list, list->CheckRect(3));
      step = 2;
    } else if (step == 2 && items->Item(3)->State() == cbsUnchecked) {
      clickCenter(popup->OkButton, TRect(0, 0, popup->OkButton->Width(), popup->OkButton->Height()));
      step = 3;
    }
  });
  region->GetHeaderViewInfo()->CheckCalculated();
  clickCenter(grid, region->GetHeaderViewInfo()->FilterButtonRect);
  EXPECT_TRUE(RunUntil([&] { return region->Filter()->Values()->Count() == 2; }));
  Settle();
  EXPECT_EQ(step, 3);
  EXPECT_FALSE(region->Filter()->IncludeMode());
  grid->CheckChanges();
  EXPECT_EQ(grid->ViewData()->RowCount(), 3);  // North, West and the grand total
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_filter_after.png"));
  form->Free();
  SetBackend(nullptr);
}

// A form titled `caption` with a pivot grid over three records: Region in the row area, the
// sum of Amount in the data area, City hidden (the only field in the field list); shown, and
// the field list shown over the grid.
struct TFieldListScene {
  TForm* form = nullptr;
  TcxCustomPivotGrid* grid = nullptr;
  TcxPivotGridField* f[3] = {};
  TcxPivotGridCustomizationForm* list = nullptr;
};

TFieldListScene ShowFieldList(const String& caption) {
  TFieldListScene s;
  s.form = new TForm(Application);
  s.form->SetCaption(caption);
  s.form->SetBounds(40, 40, 660, 360);
  s.grid = new TcxCustomPivotGrid(s.form);
  s.grid->SetParent(s.form);
  s.grid->SetBounds(10, 10, 630, 300);
  const char* names[] = {"Region", "City", "Amount"};
  const char* types[] = {"String", "String", "Float"};
  for (int i = 0; i < 3; ++i) {
    s.f[i] = s.grid->CreateField();
    s.f[i]->DataBinding()->SetValueType(types[i]);
    s.f[i]->SetCaption(names[i]);
  }
  s.grid->BeginUpdate();
  s.grid->DataController()->SetRecordCount(3);
  Variant rows[3][3] = {{"North", "Oslo", 10.0}, {"North", "Bergen", 7.0}, {"South", "Rome", 2.0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s.grid->DataController()->SetValue(r, c, rows[r][c]);
  s.f[0]->SetArea(faRow);
  s.f[0]->SetVisible(true);
  s.f[1]->SetArea(faRow);
  s.f[2]->SetArea(faData);
  s.f[2]->SetVisible(true);
  s.grid->EndUpdate();
  s.form->Show();
  Sync();
  s.grid->Customization()->SetVisible(true);
  s.list = dynamic_cast<TcxPivotGridCustomizationForm*>(s.grid->Customization()->FormIfCreated());
  EXPECT_NE(s.list, nullptr);
  if (!s.list) return s;
  auto* list = s.list;
  EXPECT_TRUE(RunUntil([&] { return list->HandleAllocated() && IsWindowVisible(list->Handle()); }));
  EXPECT_EQ(list->FieldList->Count(), 1);
  return s;
}

// The field list shown, a hidden field dragged by real input from the list into the row area.
TEST(SdlPivotTest, DISABLED_DragFromTheFieldListIntoTheRowArea) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  const TFieldListScene s = ShowFieldList("Pivot field list");
  ASSERT_FALSE(HasFailure());
  int moved = 0;
  s.grid->OnFieldPosChanged = [&](TcxCustomPivotGrid*, TcxPivotGridField*) { ++moved; };
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_field_list_before.png"));

  TRect item = s.list->FieldList->ItemRect(0);
  TPoint a = s.list->FieldList->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
  TRect to = s.f[0]->GetHeaderViewInfo()->Bounds;
  TPoint b = s.grid->ClientToScreen(TPoint(to.Right - 3, (to.Top + to.Bottom) / 2));
  DragOnScreen(a.X, a.Y, b.X, b.Y);
  EXPECT_TRUE(RunUntil([&] { return s.f[1]->Visible(); }));
  Settle();
  EXPECT_EQ(s.f[1]->Area(), faRow);
  EXPECT_EQ(s.f[1]->AreaIndex(), 1);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(s.list->FieldList->Count(), 0);
  EXPECT_EQ(s.list->FieldList->DragOperation(), nullptr);
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_field_list_after.png"));
  s.form->Free();
  SetBackend(nullptr);
}

// The field list is owned by the grid's window: a real click in the main window, which
// activates it, leaves the list in front of it on the screen (with a window manager too, which
// is told the owner); the list stays shown and takes a header dragged out of the grid.
TEST(SdlPivotTest, DISABLED_TheFieldListStaysInFrontOfTheGridsWindow) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  const TFieldListScene s = ShowFieldList("Pivot owner");
  ASSERT_FALSE(HasFailure());
  const String listTitle = s.list->Caption();
  EXPECT_EQ(desktopcheck::OwnerTitle(listTitle), "Pivot owner");
  EXPECT_TRUE(RunUntil([&] { return desktopcheck::StackedInFront(listTitle, "Pivot owner"); }));

  desktopcheck::ClickAt(s.grid, TPoint(30, s.grid->Height() - 20));
  ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == s.form->Handle(); }));
  EXPECT_TRUE(RunUntil([&] { return desktopcheck::StackedInFront(listTitle, "Pivot owner"); }))
      << "the main window covers the field list";
  EXPECT_TRUE(IsWindowVisible(s.list->Handle()));
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_field_list_owned.png"));

  // Region's header dragged out of the grid onto the list: hidden, listed.
  TRect from = s.f[0]->GetHeaderViewInfo()->Bounds;
  TPoint a = s.grid->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
  TPoint b = s.list->FieldList->ClientToScreen(TPoint(s.list->FieldList->Width() / 2, s.list->FieldList->Height() - 10));
  DragOnScreen(a.X, a.Y, b.X, b.Y);
  EXPECT_TRUE(RunUntil([&] { return !s.f[0]->Visible(); }));
  EXPECT_EQ(s.list->FieldList->Count(), 2);
  s.form->Free();
  SetBackend(nullptr);
}

// A field header dragged by real input: mid-drag the display shows the header's picture at the
// pointer and the arrows at the insert position, over the grid and beside it on the form; after
// the drop the display shows the form's own pixels again.
TEST(SdlPivotTest, DISABLED_TheDragPictureAndTheArrowsShowOnTheDisplay) {
  InitializeForms();  // forms belong to the application
  TSdlBackend backend;
  SetBackend(&backend);
  auto* form = new TForm(Application);
  form->SetCaption("Pivot drag feedback");
  form->SetBounds(40, 40, 700, 360);
  auto* grid = new TcxCustomPivotGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 600, 300);
  const char* names[] = {"Country", "Region", "Year", "Amount"};
  const char* types[] = {"String", "String", "Integer", "Float"};
  TcxPivotGridField* f[4];
  for (int i = 0; i < 4; ++i) {
    f[i] = grid->CreateField();
    f[i]->DataBinding()->SetValueType(types[i]);
    f[i]->SetCaption(names[i]);
  }
  grid->BeginUpdate();
  grid->DataController()->SetRecordCount(3);
  Variant rows[3][4] = {{"NO", "North", 2023, 10.0}, {"IT", "South", 2024, 7.0}, {"IT", "South", 2023, 2.0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) grid->DataController()->SetValue(r, c, rows[r][c]);
  TcxPivotGridFieldArea areas[] = {faFilter, faRow, faColumn, faData};
  for (int i = 0; i < 4; ++i) {
    f[i]->SetArea(areas[i]);
    f[i]->SetVisible(true);
  }
  grid->EndUpdate();
  form->Show();
  grid->SetFocus();
  ASSERT_TRUE(RunUntil([&] { return grid->Focused(); }));
  const TColor arrow = grid->OptionsView()->DropArrowColor();
  TRect from = f[0]->GetHeaderViewInfo()->Bounds, to = f[2]->GetHeaderViewInfo()->Bounds;
  TPoint a = grid->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
  TPoint b = grid->ClientToScreen(TPoint(to.Left + 3, (to.Top + to.Bottom) / 2));
  TPoint beside = form->ClientToScreen(TPoint(grid->Left() + grid->Width() + 30, grid->Top() + 150));
  ASSERT_TRUE(Press(a));
  for (int i = 1; i <= 4; ++i) MoveWhilePressed(TPoint(a.X + (b.X - a.X) * i / 4, a.Y + (b.Y - a.Y) * i / 4));
  auto* drag = dynamic_cast<TcxPivotGridDragAndDropObject*>(grid->DragOperation());
  ASSERT_NE(drag, nullptr);
  ASSERT_TRUE(RunUntil([&] { return drag->ArrowsShown && drag->ImageShown; }));
  auto imageRect = [&] {
    TSize size = drag->GetDragImageSize();
    return RectFromPosSize(drag->ImagePos.X, drag->ImagePos.Y, size.cx, size.cy);
  };
  TRect mark = drag->MarkBounds;
  // The arrows above and below the mark (the picture may cover one of them).
  TRect arrows(mark.Left - 10, mark.Top - 10, mark.Left + 10, mark.Bottom + 10);
  TRect image = imageRect();
  EXPECT_TRUE(RunUntil([&] {
    return DisplayedOver(form, arrows, arrow).hasColor &&
           DisplayedOver(form, image, arrow).differing > image.Width() * image.Height() / 4;
  }));
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("pivotgrid_sdl_drag_feedback.png"));
  // Beside the grid: the picture follows; no arrows (no drop area there).
  MoveWhilePressed(beside);
  EXPECT_TRUE(RunUntil([&] {
    TRect r = imageRect();
    return !drag->ArrowsShown && r.Contains(beside) &&
           DisplayedOver(form, r, arrow).differing > r.Width() * r.Height() / 4 &&
           !DisplayedOver(form, arrows, arrow).hasColor;
  }));
  MoveWhilePressed(b);
  ASSERT_TRUE(RunUntil([&] { return drag->ArrowsShown; }));
  ASSERT_TRUE(Release());
  EXPECT_TRUE(RunUntil([&] { return f[0]->Area() == faColumn; }));
  EXPECT_TRUE(RunUntil([&] {
    Settle();
    return DisplayedOver(form, form->BoundsRect(), arrow).differing == 0;
  }));
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
