// Helpers of the program's desktop checks (through the SDL2 backend, with real input): the main
// window with the sample imported, its pages, fields and filter buttons, and the drop-down shown.
#pragma once

#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "backend/Sdl.h"
#include "foundation/cxContainer.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/ManagedDisplay.h"
#include "vcl/Dialogs.h"

using namespace korvan;

namespace appdesktop {

inline TPoint Middle(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
inline void ClickMiddle(TControl* c) { desktopcheck::ClickAt(c, TPoint(c->Width() / 2, c->Height() / 2)); }
inline TRect ScreenRectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// The one drop-down shown (null when none is).
inline HWND ShownDropDown() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        if (!IsWindowVisible(h) || !dynamic_cast<TcxCustomPopupWindow*>(FindControl(h))) return TRUE;
        *reinterpret_cast<HWND*>(p) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The program's main window with the sample imported (the open dialog answered without being
// shown); freed with the dialog hook and the backend also when a step fails early. As the
// application's main form, the dialogs are its own, as in the program.
struct TImportedProgram {
  enum TMainForm { kJustAForm, kApplicationsMainForm };
  explicit TImportedProgram(TMainForm main = kJustAForm) {
    SetBackend(&backend);
    InitializeKorvanApp();
    Application->SetTitle("Korvan for CSV");
    if (main == kApplicationsMainForm) Application->CreateForm(form);
    else form = CreateForm<TForm1>(Application);
    form->Show();
    // A window manager maps the window when it gets to it: a click before that goes to the
    // screen behind.
    const unsigned long id = desktopcheck::DisplayedWindowOf(form->Handle());
    desktopcheck::RunUntil([id] { return desktopcheck::ManagedWindow(id).viewable; });
    const String sample = testing_support::SamplePath("sales.csv");
    SetFileDialogHook([sample](TOpenDialog* d) {
      d->SetFileName(sample);
      return true;
    });
    ClickMiddle(form->cxButton18);
    imported = desktopcheck::RunUntil([this] { return form->grdPivot->FieldCount() == 9; });
    SetFileDialogHook(nullptr);
  }
  ~TImportedProgram() {
    SetDialogShowHook(nullptr);
    form->Free();
    SetBackend(nullptr);
  }
  TImportedProgram(const TImportedProgram&) = delete;
  TImportedProgram& operator=(const TImportedProgram&) = delete;

  TcxPivotGridField* Field(const String& name) {
    TcxCustomPivotGrid* pivot = form->grdPivot;
    for (int i = 0; i < pivot->FieldCount(); ++i)
      if (static_cast<TcxDBPivotGridField*>(pivot->Fields(i))->DataBinding()->FieldName() == name) return pivot->Fields(i);
    return nullptr;
  }
  bool ShowPage(int index) {
    TcxPageControl* pages = form->cxPageControl1;
    if (pages->ActivePageIndex() == index) return true;
    desktopcheck::ClickAt(pages, Middle(pages->Tabs()->Tabs(index)->FullRect()));
    return desktopcheck::RunUntil([pages, index] { return pages->ActivePageIndex() == index; });
  }
  // The middle of the pivot grid's filter button of the field, on the screen.
  TPoint PivotFilterButton(const String& field) {
    TcxPivotGridField* f = Field(field);
    f->GetHeaderViewInfo()->CheckCalculated();
    const TRect button = f->GetHeaderViewInfo()->FilterButtonRect;
    EXPECT_FALSE(button.IsEmpty());
    return form->grdPivot->ClientToScreen(Middle(button));
  }
  // The middle of the grouping grid's filter button of its second column, on the screen.
  TPoint GridFilterButton() {
    TcxGridDBTableView* view = form->grvGrouping;
    view->QueueLayoutChange();
    desktopcheck::Settle();
    TcxGridColumnHeaderViewInfo* header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(1);
    TRect button;
    for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
      if (auto* b = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) button = b->Bounds;
    EXPECT_FALSE(button.IsEmpty());
    return view->Site()->ClientToScreen(Middle(button));
  }

  TSdlBackend backend;  // declared first: outlives the program, which lets go of it
  TForm1* form = nullptr;
  bool imported = false;
};

}  // namespace appdesktop
