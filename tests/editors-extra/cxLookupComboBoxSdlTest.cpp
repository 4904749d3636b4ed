// A lookup combo box on a desktop through the SDL2 backend, driven by real input from xdotool:
// opened by a click on its button, the list's focus following the pointer (the row under it
// painted in the selection colours by its cells' editors), and a record taken by a click.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_editors_extra
//   --gtest_filter=SdlLookupCombo*
#include <gtest/gtest.h>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "db/MemDataSet.h"
#include "editors-extra/cxDBLookupComboBox.h"
#include "gdi/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

using desktopcheck::ClickAt;
using desktopcheck::MoveTo;
using desktopcheck::RunUntil;
using desktopcheck::Settle;

TEST(SdlLookupComboBoxTest, DISABLED_TheListFollowsThePointerAndAClickTakesTheRecord) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeCxDBLookupComboBox();
  TMemDataSet cities(nullptr);
  cities.AddFieldDef("id", ftInteger);
  cities.AddFieldDef("name", ftString, 20);
  const char* names[] = {"Oslo", "Bergen", "Tromso", "Bodo"};
  for (int i = 0; i < 4; ++i) cities.AppendRow({Variant(i + 1), Variant(names[i])});
  cities.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&cities);

  auto* form = new TForm(Application);
  form->SetCaption("Lookup combo box");
  form->SetBounds(40, 40, 420, 300);
  auto* combo = new TcxLookupComboBox(form);
  combo->SetBounds(12, 12, 220, 21);
  combo->SetParent(form);
  TcxLookupComboBoxProperties* p = combo->ComboBoxProperties();
  p->SetListSource(&source);
  p->SetKeyFieldNames("id");
  p->SetListFieldNames("name;id");
  combo->PopupWindow()->SetRunsModalLoop(false);  // the test drives the popup from outside
  form->Show();

  const TRect b = combo->GetEditViewInfo()->Buttons[0]->Bounds;
  ClickAt(combo, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return combo->DroppedDown(); }));
  TcxCustomLookupDBGrid* grid = p->Grid();
  ASSERT_TRUE(RunUntil([&] { return grid->HandleAllocated() && grid->ViewInfo()->Rows.size() == 4; }));
  Settle();

  // The pointer over Tromso's row focuses and selects it; its cells paint the selection colour
  // where the text does not reach, the other rows the window colour.
  const TcxLookupGridRowViewInfo& tromso = grid->ViewInfo()->Rows[2];
  const TPoint center((tromso.Bounds.Left + tromso.Bounds.Right) / 2, (tromso.Bounds.Top + tromso.Bounds.Bottom) / 2);
  const TPoint screen = grid->ClientToScreen(center);
  MoveTo(screen.X, screen.Y);
  ASSERT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == 2; }));
  ASSERT_TRUE(RunUntil([&] {
    Settle();
    TSurface pixels;
    if (!THeadlessBackend::CopyWindowPixels(grid->Handle(), pixels, true)) return false;
    const TcxLookupGridViewInfo* vi = grid->ViewInfo();
    const TRect name = vi->Rows[2].Cells[0].ContentBounds;
    const TRect other = vi->Rows[0].Cells[0].ContentBounds;
    const auto at = [&](const TRect& r) { return PixelToColorRef(pixels.At(r.Right - 4, r.Top + 2) & 0xFFFFFF); };
    return at(name) == ColorToRGB(clHighlight) && at(other) == ColorToRGB(clWindow);
  }));
  THeadlessBackend::SaveWindowPng(combo->PopupWindow()->Handle(),
                                  testing_support::SheetPath("lookup_combo_sdl_hot_row.png"));

  // A click on the row takes the record and closes the list.
  ClickAt(grid, center);
  EXPECT_TRUE(RunUntil([&] { return !combo->DroppedDown(); }));
  EXPECT_EQ(combo->EditValue().AsInteger(), 3);
  EXPECT_EQ(combo->Text(), "Tromso");
  form->Free();
  SetBackend(nullptr);
}

}  // namespace
