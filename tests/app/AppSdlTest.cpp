// The program on a desktop through the SDL2 backend, driven by real input from xdotool: import
// the sample through the open dialog, show "Pivot Matrix", drag two fields into the row and
// data areas, pick "Sum" and a display format in the summary-type dialog, export through the
// export and save dialogs, and read the page written; filter the grouping grid through a
// column's filter drop-down and the custom filter dialog, then open a filter file in the filter
// builder from the filter box. Screens land in the sheets directory.
// Run alone: tests/support/desktop/run-desktop-checks.sh build/tests/test_app --gtest_filter=SdlApp*
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "editors-extra/cxFilterControlDialog.h"
#include "editors-extra/cxFilterDialog.h"
#include "grid/cxGridFilterBox.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "pivotgrid/cxPivotGridCustomization.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"
#include "user/WinUser.h"

using namespace korvan;

namespace {

using desktopcheck::InputSent;
using desktopcheck::RunUntil;
using desktopcheck::TOtherClientAct;
using desktopcheck::Settle;
using desktopcheck::WhenShown;
using desktopcheck::WhenTrue;
using desktopcheck::Xdotool;

void ClickMiddle(TControl* c) { desktopcheck::ClickAt(c, TPoint(c->Width() / 2, c->Height() / 2)); }
void Shot(const char* name) { THeadlessBackend::SaveScreenPng(testing_support::SheetPath(name)); }

// Answers a file dialog once it is up: a click into the name edit, then the name typed and
// Enter.
void AnswerFileDialog(TFileDialogForm* files, const String& name) {
  WhenShown(files, [files, name] {
    ClickMiddle(files->NameEdit());
    WhenTrue(files, [files] { return files->NameEdit()->Focused(); }, [name] {
      Xdotool("type --delay 5 '" + name + "'");
      Xdotool("key Return");
    });
  });
}

// The program's main form, shown; freed with the dialog hook and the backend also when a step
// fails early (the hook holds references to the test's locals).
struct ShownProgram {
  ShownProgram() : form(CreateForm<TForm1>(Application)) {
    form->Show();
    desktopcheck::Sync();
  }
  ~ShownProgram() {
    SetDialogShowHook(nullptr);
    form->Free();
    SetBackend(nullptr);
  }
  ShownProgram(const ShownProgram&) = delete;
  ShownProgram& operator=(const ShownProgram&) = delete;
  // Clicks Import (the test's dialog hook answers the open dialog) and waits for the fields.
  bool Import() {
    ClickMiddle(form->cxButton18);
    return RunUntil([this] { return form->grdPivot->FieldCount() == 9; });
  }
  TForm1* form;
};

TEST(SdlAppTest, DISABLED_ImportDragPickSumAndExport) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  String sample = testing_support::SamplePath("sales.csv");
  String target = testing_support::SheetPath("app_sdl_export.xls");
  std::vector<String> shown;
  TFileDialogForm* lastFiles = nullptr;
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
      lastFiles = files;
      AnswerFileDialog(files, shown.size() == 1 ? sample : target);
    } else if (auto* summary = dynamic_cast<T_SummaryTypeEditor*>(d)) {
      // "Sum", then a display format typed into its edit, then OK.
      WhenShown(d, [summary] {
        TcxRadioGroup* g = summary->rdgSummaryType;
        for (int i = 0; i < g->ControlCount(); ++i)
          if (g->Controls(i)->Caption() == "Sum") ClickMiddle(g->Controls(i));
        ClickMiddle(summary->edtDisplayFormat);
        WhenTrue(summary, [summary] { return summary->edtDisplayFormat->Focused(); },
                 [summary] {
                   Xdotool("type '#,##0'");
                   WhenTrue(summary, [summary] { return summary->edtDisplayFormat->Text() == "#,##0"; },
                            [summary] {
                              Shot("app_sdl_summary.png");
                              ClickMiddle(summary->cxButton1);
                            });
                 });
      });
    } else if (dynamic_cast<TForm3*>(d)) {
      // "&Save" by its Alt shortcut: the letter must not reach the save dialog's name edit
      // (the name typed there would then not be the one written).
      WhenShown(d, [] { Xdotool("key alt+s"); });
    } else {
      // Any other (a file dialog's warning): closed with the file dialog, so that the check
      // fails on what was shown instead of waiting in the dialog.
      WhenShown(d, [d, &lastFiles] {
        d->SetModalResult(mrCancel);
        if (lastFiles) lastFiles->SetModalResult(mrCancel);
      });
    }
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";
  Settle();
  Shot("app_sdl_imported.png");

  TRect tab = form->cxPageControl1->Tabs()->Tabs(1)->FullRect();
  desktopcheck::ClickAt(form->cxPageControl1, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
  EXPECT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == 1; }));

  auto drag = [&](const String& fieldName, TcxPivotGridFieldArea area) {
    TcxPivotGridField* field = nullptr;
    for (int i = 0; i < form->grdPivot->FieldCount(); ++i)
      if (static_cast<TcxDBPivotGridField*>(form->grdPivot->Fields(i))->DataBinding()->FieldName() == fieldName)
        field = form->grdPivot->Fields(i);
    form->grdPivot->CheckChanges();
    TRect to;
    TcxPivotGridCells& parts = form->grdPivot->ViewInfo()->Parts;
    for (int i = 0; i < parts.Count(); ++i)
      if (auto* b = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(parts[i]); b && b->Area == area)
        to = b->Bounds;
    TRect from = field->GetHeaderViewInfo()->Bounds;
    TPoint a = form->grdPivot->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
    TPoint b = form->grdPivot->ClientToScreen(TPoint((to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2));
    desktopcheck::DragOnScreen(a.X, a.Y, b.X, b.Y);
    EXPECT_TRUE(RunUntil([&] { return field->Area() == area; })) << fieldName;
    return field;
  };
  drag("Region", faRow);

  TcxPivotGridField* quantity = drag("Quantity", faData);
  EXPECT_TRUE(RunUntil([&] { return quantity->Caption() == "Quantity(Sum)"; }));
  EXPECT_EQ(quantity->DisplayFormat(), "#,##0");
  Settle();
  Shot("app_sdl_pivot.png");

  String written = testing_support::SheetPath("app_sdl_export.html");
  std::filesystem::remove(written);
  ClickMiddle(form->cxButton16);
  EXPECT_TRUE(RunUntil([&] { return FileExists(written); }));
  Settle();
  Shot("app_sdl_exported.png");
  std::vector<String> expected = {"TFileDialogForm", "T_SummaryTypeEditor", "TForm3", "TFileDialogForm"};
  EXPECT_EQ(shown, expected);
  String page = ReadWholeFile(written);
  EXPECT_NE(page.find("Quantity(Sum)"), String::npos);
  EXPECT_NE(page.find("Central"), String::npos);
  std::printf("exported %s (%zu bytes)\n", written.c_str(), page.size());
}


// The rows of the sample whose region starts with the letter.
int SampleRowsOfRegion(const String& sample, char letter) {
  int count = 0;
  const String text = ReadWholeFile(sample);
  for (size_t at = text.find('\n'); at != String::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
    const size_t comma = text.find(',', at + 1);
    if (comma != String::npos && comma + 1 < text.size() && text[comma + 1] == letter) ++count;
  }
  return count;
}

TEST(SdlAppTest, DISABLED_FilterThroughTheCustomDialogAndTheBuilder) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  String sample = testing_support::SamplePath("sales.csv");
  String filterFile = testing_support::SheetPath("app_sdl_east.flt");
  std::vector<String> shown;
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
      AnswerFileDialog(files, shown.size() == 1 ? sample : filterFile);
    } else if (auto* custom = dynamic_cast<TcxFilterDialog*>(d)) {
      // "like" is the first choice for text: type the pattern and confirm.
      WhenShown(d, [custom] {
        ClickMiddle(custom->Edit1());
        WhenTrue(custom, [custom] { return custom->Edit1()->Focused(); }, [custom] {
          Xdotool("type 'C%'");
          WhenTrue(custom, [custom] { return VarToStr(custom->Edit1()->GetCurrentValue()) == "C%"; }, [custom] {
            Shot("app_sdl_custom_filter.png");
            ClickMiddle(custom->btnOK);
          });
        });
      });
    } else if (auto* builder = dynamic_cast<TfmFilterControlDialog*>(d)) {
      WhenShown(d, [builder, filterFile] {
        Shot("app_sdl_filter_builder.png");
        ClickMiddle(builder->btOpen);
        // Once the file is open (its name is in the caption), OK applies it.
        WhenTrue(builder, [builder, filterFile] { return builder->Caption().find(filterFile) != String::npos; },
                 [builder] {
                   Shot("app_sdl_filter_builder_opened.png");
                   ClickMiddle(builder->btOk);
                 });
      });
    }
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";

  TcxGridDBTableView* view = form->grvGrouping;
  TcxGridDBColumn* region = nullptr;
  for (Integer i = 0; i < view->GetColumnCount(); ++i)
    if (auto* c = static_cast<TcxGridDBColumn*>(view->GetColumn(i)); c->DataBinding()->FieldName() == "Region")
      region = c;
  ASSERT_NE(region, nullptr);
  // A filter file of the east region, as the builder writes it.
  {
    TcxGridViewFilterLink link(view);
    TcxFilterControlModel model(&link);
    model.Criteria()->Root()->AddItem(region, foLike, Variant("E%"), "E%");
    model.BuildViewFromCriteria();
    TFileStream file(filterFile, fmCreate);
    model.SaveToStream(file);
  }

  // The column's filter drop-down: its button (hot first), then "(Custom...)".
  view->QueueLayoutChange();
  Settle();
  TcxGridColumnHeaderViewInfo* header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(region->VisibleIndex());
  TRect button;
  for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
    if (auto* b = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) button = b->Bounds;
  ASSERT_FALSE(button.IsEmpty());
  TcxControl* site = view->Site();
  auto* controller = static_cast<TcxCustomGridTableController*>(view->Controller());
  auto opened = [&] { return controller->HasFilterPopup() && controller->FilterPopup()->PopupVisible(); };
  desktopcheck::HoverAndClick(site->ClientToScreen(TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2)));
  ASSERT_TRUE(RunUntil(opened));
  TcxGridFilterPopup* popup = controller->FilterPopup();
  const Integer custom = popup->Strings()->IndexOf("(Custom...)");
  ASSERT_GE(custom, 0);
  TRect line = popup->ListBox()->ItemRect(custom);
  Shot("app_sdl_filter_drop_down.png");
  desktopcheck::ClickAt(popup->ListBox(), TPoint(line.Left + 20, (line.Top + line.Bottom) / 2));
  const int central = SampleRowsOfRegion(sample, 'C');
  EXPECT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == central; }));
  EXPECT_TRUE(view->DataController()->Filter()->Active());
  Settle();
  Shot("app_sdl_custom_filtered.png");

  // The filter box's customize button opens the builder; its Open reads the file, OK applies.
  view->QueueLayoutChange();
  Settle();
  TcxGridFilterViewInfo* bar = view->GetViewInfo()->FilterViewInfo();
  ASSERT_TRUE(bar && bar->Visible);
  TRect customize = bar->ButtonsViewInfo()->Items(2)->Bounds;
  desktopcheck::ClickAt(site, TPoint((customize.Left + customize.Right) / 2, (customize.Top + customize.Bottom) / 2));
  const int east = SampleRowsOfRegion(sample, 'E');
  EXPECT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == east; }));
  Settle();
  Shot("app_sdl_builder_filtered.png");
  std::vector<String> expected = {"TFileDialogForm", "TcxFilterDialog", "TfmFilterControlDialog", "TFileDialogForm"};
  EXPECT_EQ(shown, expected);
  std::printf("central %d, east %d rows\n", central, east);
}

}  // namespace

// After the open dialog closes, the keyboard is back on the main window: a click on a cell
// and Down move the focus one row further, painted selected.
TEST(SdlAppTest, DISABLED_KeysReachTheGridAfterTheOpenDialogCloses) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  String sample = testing_support::SamplePath("sales.csv");
  SetDialogShowHook([&](TCustomForm* d) {
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) AnswerFileDialog(files, sample);
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";
  TcxGridTableController* c = form->grvGrouping->GetController();
  desktopcheck::ClickAt(form->grvGrouping->Site(), TPoint(170, 100));
  EXPECT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 2; }));
  Xdotool("key Down");
  EXPECT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 3; }));
  Settle();
  Shot("app_sdl_keys.png");
}

namespace {

// Pixels darker than mid grey (text; grid lines and backgrounds are lighter) in the strip of
// one row right under the grouping grid's column headers, as the window shows it.
int TextPixelsUnderTheHeader(TcxGridDBTableView* view) {
  TcxGridTableViewInfo* info = view->GetViewInfo();
  const TRect header = info->HeaderViewInfo()->Bounds;
  const Integer rowHeight = info->RecordsViewInfo()->Items(0)->Bounds.Height();
  const TRect rows = info->ClientBounds();  // right of the indicator, left of the scroll bar
  TSurface window;
  if (!THeadlessBackend::CopyWindowPixels(view->Site()->Handle(), window, true)) return -1;
  int dark = 0;
  for (int y = header.Bottom; y < header.Bottom + rowHeight && y < window.Height(); ++y)
    for (int x = rows.Left; x < rows.Right && x < window.Width(); ++x) {
      const uint32_t p = window.At(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) ++dark;
    }
  return dark;
}

// The program on the desktop with the sample imported through its Import button, the open
// dialog answered without being shown.
struct ProgramWithTheSample {
  ProgramWithTheSample() {
    SetBackend(&backend);
    InitializeKorvanApp();
    Application->SetTitle("Korvan for CSV");
    program.emplace();
    const String sample =
        testing_support::SamplePath("sales.csv");
    SetFileDialogHook([&](TOpenDialog* d) {
      d->SetFileName(sample);
      return true;
    });
    imported = program->Import();
    SetFileDialogHook(nullptr);
    form = program->form;
    view = form->grvGrouping;
    controller = view->GetController();
    site = view->Site();
  }
  TSdlBackend backend;  // declared first: outlives the program, which lets go of it
  std::optional<ShownProgram> program;
  bool imported = false;
  // The main window and its grouping grid.
  TForm1* form = nullptr;
  TcxGridDBTableView* view = nullptr;
  TcxGridTableController* controller = nullptr;
  TcxGridSite* site = nullptr;
};

}  // namespace

// The grouping grid over the sample scrolled by the scroll bar's arrow, the wheel, PageDown
// and the thumb, across a switch of pages, and with a group opened above and one below the
// focused record: after each, once painted, the row right under the column headers shows a
// record's text.
TEST(SdlAppTest, DISABLED_GroupingGridScrollsShowTheTopRecordUnderTheHeader) {
  ProgramWithTheSample run;
  ASSERT_TRUE(run.imported) << "the sample was not imported (no display?)";
  TForm1* form = run.form;
  TcxGridDBTableView* view = run.view;
  TcxGridTableController* c = run.controller;
  TcxGridSite* site = run.site;
  TcxControlScrollBar* bar = site->VerticalBar();
  // The grid and its shown scroll bars have nothing left to paint.
  auto painted = [&] {
    for (TWinControl* w : {static_cast<TWinControl*>(site), static_cast<TWinControl*>(bar),
                           static_cast<TWinControl*>(site->HorizontalBar())})
      if (w->Visible() && GetUpdateRect(w->Handle(), nullptr, FALSE)) return false;
    return true;
  };
  auto rows = [&] { return view->GetViewInfo()->RecordsViewInfo(); };
  auto centre = [](const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
  ASSERT_TRUE(RunUntil([&] { return bar->Visible() && painted(); }));
  // Each step acts and waits until it took effect and the grid is painted again.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  Integer top = 0;
  Integer opened = -1;  // the group row the last step opens
  const Step steps[] = {
      {"down arrow", [&] { desktopcheck::ClickAt(bar, centre(bar->LineDownRect())); }, [&] { return c->TopRecordIndex() == 1; }},
      {"the other page",
       [&] {
         TRect tab = form->cxPageControl1->Tabs()->Tabs(1)->FullRect();
         desktopcheck::ClickAt(form->cxPageControl1, centre(tab));
         ASSERT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == 1; }));
         tab = form->cxPageControl1->Tabs()->Tabs(0)->FullRect();
         desktopcheck::ClickAt(form->cxPageControl1, centre(tab));
       },
       [&] { return form->cxPageControl1->ActivePageIndex() == 0; }},
      {"wheel notch down over the focused grid",
       [&] {
         const TRect row = rows()->Items(0)->Bounds;
         desktopcheck::ClickAt(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2));
         ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 1; }));
         Xdotool("click 5");
       },
       [&] { return c->TopRecordIndex() == 4; }},
      {"PageDown twice", [&] { Xdotool("key Next Next"); }, [&] { return c->TopRecordIndex() > top; }},
      {"thumb dragged down",
       [&] {
         const TPoint from = centre(bar->ThumbRect());
         Xdotool("mousemove --sync " + desktopcheck::At(bar, from) + " mousedown 1 mousemove --sync " +
                 desktopcheck::At(bar, TPoint(from.X, from.Y + 20)) + " mousemove --sync " + desktopcheck::At(bar, TPoint(from.X, from.Y + 40)) +
                 " mouseup 1");
       },
       [&] { return c->TopRecordIndex() > top && !GetCapture(); }},
      {"back to the first record", [&] { Xdotool("key ctrl+Home"); },
       [&] { return c->TopRecordIndex() == 0 && c->FocusedRowIndex() == 0; }},
      // The second record (East) focused, then grouped by Region: "Central", closed, is the
      // first row and the focus is on a row below it.
      {"grouped by Region",
       [&] {
         const TRect row = rows()->Items(1)->Bounds;
         desktopcheck::ClickAt(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2));
         ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 1; }));
         const TRect header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(1)->Bounds;
         const TRect box = view->GetViewInfo()->GroupByBoxViewInfo()->Bounds;
         const TPoint from(header.Left + 8, (header.Top + header.Bottom) / 2);
         Xdotool("mousemove --sync " + desktopcheck::At(site, from) + " mousedown 1 mousemove --sync " +
                 desktopcheck::At(site, TPoint(from.X + 15, from.Y - 10)) + " mousemove --sync " +
                 desktopcheck::At(site, TPoint(box.Left + 40, (box.Top + box.Bottom) / 2)) + " mouseup 1");
       },
       [&] { return view->GetGroupedColumnCount() == 1 && !GetCapture(); }},
      // Opening "Central" pushes the focused record down by fewer rows than are shown: the
      // grid scrolls to keep it in view.
      {"Central expanded above the focused record",
       [&] {
         auto* central = dynamic_cast<TcxGridGroupRowViewInfo*>(rows()->Items(0));
         ASSERT_NE(central, nullptr);
         ASSERT_FALSE(central->GridRecord()->GetExpanded());
         ASSERT_LT(c->FocusedRowIndex(), rows()->VisibleCount);
         desktopcheck::ClickAt(site, centre(central->ExpandButtonBounds));
       },
       [&] { return view->GetViewData()->GetRow(0)->GetExpanded() && c->TopRecordIndex() > 0; }},
      // With the top row focused, a closed group further down opens below it: the top stays.
      {"a group below the focused record expanded",
       [&] {
         const TRect row = rows()->Items(0)->Bounds;
         desktopcheck::ClickAt(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2));
         ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == top; }));
         for (Integer i = 1; i < rows()->VisibleCount; ++i)
           if (auto* group = dynamic_cast<TcxGridGroupRowViewInfo*>(rows()->Items(i));
               group && !group->GridRecord()->GetExpanded()) {
             opened = group->GridRecord()->Index();
             desktopcheck::ClickAt(site, centre(group->ExpandButtonBounds));
             return;
           }
         FAIL() << "no closed group below the top row";
       },
       [&] { return opened >= 0 && view->GetViewData()->GetRow(opened)->GetExpanded() && c->TopRecordIndex() == top; }},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_TRUE(RunUntil([&] { return s.done() && painted(); })) << s.name;
    top = c->TopRecordIndex();
    EXPECT_GT(TextPixelsUnderTheHeader(view), 100) << s.name;
  }
  Shot("app_sdl_scrolled.png");
}

// A sorted column whose caption the sort mark cuts shows its caption as a hint while the
// pointer rests on it; the hint goes when the pointer moves onto a row, off the grid and out
// of the window.
TEST(SdlAppTest, DISABLED_AHeadersHintGoesWhenThePointerLeavesIt) {
  ProgramWithTheSample run;
  ASSERT_TRUE(run.imported) << "the sample was not imported (no display?)";
  TcxGridDBTableView* view = run.view;
  TcxGridSite* site = run.site;
  auto header = [&] { return view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0); };
  auto hintShown = [&] {
    THintWindow* hint = run.controller->HintWindow();
    return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle()) && hint->Caption() == "OrderID";
  };
  // A click on the caption sorts; a small move over it then asks for the hint.
  desktopcheck::ClickAt(site, TPoint(header()->Bounds.Left + 6, (header()->Bounds.Top + header()->Bounds.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return view->GetColumn(0)->SortOrder() == soAscending; }));
  const TRect rows = view->GetViewInfo()->RecordsViewInfo()->Bounds;
  struct {
    const char* name;
    String to;
  } aways[] = {
      {"onto a row", desktopcheck::At(site, TPoint(header()->Bounds.Left + 10, rows.Top + 30))},
      {"off the grid", desktopcheck::At(run.form->cxButton12, TPoint(run.form->cxButton12->Width() / 2, run.form->cxButton12->Height() / 2))},
      {"out of the window", IntToStr(run.form->Left() + run.form->Width() + 40) + " " + IntToStr(run.form->Top() + 20)},
  };
  for (const auto& away : aways) {
    const TRect h = header()->Bounds;
    Xdotool("mousemove --sync " + desktopcheck::At(site, TPoint(h.Left + 8, (h.Top + h.Bottom) / 2)) + " mousemove_relative --sync 2 0");
    EXPECT_TRUE(RunUntil(hintShown)) << away.name;
    Shot("app_sdl_header_hint.png");
    Xdotool("mousemove --sync " + away.to);
    EXPECT_TRUE(RunUntil([&] { return !hintShown(); }, 3000)) << away.name;
  }
}

namespace {

// Pixels of a colour in a rectangle of a window's client area, as the window shows it.
int PixelsOfColour(TWinControl* control, const TRect& r, TColor colour) {
  const uint32_t rgb = ColorToRGB(colour);
  const uint32_t wanted = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  int count = 0;
  for (uint32_t px : testing_support::PixelsIn(control->Handle(), RECT{r.Left, r.Top, r.Right, r.Bottom}))
    if ((px & 0xFFFFFF) == wanted) ++count;
  return count;
}

}  // namespace

// Both grids of the program show whether they have the focus: a click focuses the grid and
// its focused row or cell takes the selection colour; Tab takes the focus away and the inactive
// colour shows; Shift+Tab brings it back and the selection colour shows again.
TEST(SdlAppTest, DISABLED_TheGridsShowWhetherTheyHaveTheFocus) {
  ProgramWithTheSample run;
  ASSERT_TRUE(run.imported) << "the sample was not imported (no display?)";
  TForm1* form = run.form;
  TcxCustomPivotGrid* pivot = form->grdPivot;
  struct Grid {
    const char* name;
    int page;
    TWinControl* control;
    // A cell of the focused record that shows the selection, in the control's client area,
    // and where the click goes from its left edge (in the table, the focused cell before it:
    // the focused cell itself has a look of its own).
    std::function<TRect()> selectedCell;
    int clickDx;
    std::function<bool()> focused;
  } grids[] = {
      {"grouping grid", 0, run.site,
       [&] {
         auto* row = static_cast<TcxGridDataRowViewInfo*>(run.view->GetViewInfo()->RecordsViewInfo()->Items(0));
         return row->Cell(2)->Bounds;
       },
       -4, [&] { return run.site->Focused(); }},
      {"pivot grid", 1, pivot,
       [&] {
         pivot->CheckChanges();
         const TRect& s = pivot->ViewData()->Selection();
         TcxPivotGridCells& cells = pivot->ViewInfo()->DataCells;
         for (int i = 0; i < cells.Count(); ++i)
           if (auto* c = static_cast<TcxPivotGridDataCellViewInfo*>(cells[i]); c->ColumnIndex == s.Left && c->RowIndex == s.Top)
             return c->Bounds;
         return TRect();
       },
       4, [&] { return pivot->Focused(); }},
  };
  // The pivot shows Region by Quantity (placed directly: a drop into the data area asks for the
  // summary type).
  for (int i = 0; i < pivot->FieldCount(); ++i) {
    auto* f = static_cast<TcxDBPivotGridField*>(pivot->Fields(i));
    if (f->DataBinding()->FieldName() == "Region") f->SetArea(faRow);
    if (f->DataBinding()->FieldName() == "Quantity") f->SetArea(faData);
  }
  TcxCustomLookAndFeelPainterClass painter = run.view->GetViewInfo()->GetLookAndFeelPainter();
  TcxStyleParams selection, inactive;
  run.view->TableStyles()->ResolveViewParams(TcxCustomGridTableViewStyles::vsSelection, nullptr, nullptr, selection);
  run.view->TableStyles()->ResolveViewParams(TcxCustomGridTableViewStyles::vsInactive, nullptr, nullptr, inactive);
  const TColor colours[2][2] = {{inactive.Color, selection.Color}, {painter->InactiveColor(), painter->SelectionColor()}};
  for (int g = 0; g < 2; ++g) {
    const Grid& grid = grids[g];
    if (form->cxPageControl1->ActivePageIndex() != grid.page) {
      const TRect tab = form->cxPageControl1->Tabs()->Tabs(grid.page)->FullRect();
      desktopcheck::ClickAt(form->cxPageControl1, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
      ASSERT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == grid.page; })) << grid.name;
    }
    const TRect cell = grid.selectedCell();
    ASSERT_FALSE(cell.IsEmpty()) << grid.name;
    // Most of the cell shows its background; the text takes the rest.
    auto shows = [&](TColor colour) {
      return !GetUpdateRect(grid.control->Handle(), nullptr, FALSE) &&
             PixelsOfColour(grid.control, cell, colour) > cell.Width() * cell.Height() / 2;
    };
    desktopcheck::ClickAt(grid.control, TPoint(cell.Left + grid.clickDx, (cell.Top + cell.Bottom) / 2));
    EXPECT_TRUE(RunUntil([&] { return grid.focused() && shows(colours[g][1]); })) << grid.name << ": clicked";
    Xdotool("key Tab");
    EXPECT_TRUE(RunUntil([&] { return !grid.focused() && shows(colours[g][0]); })) << grid.name << ": Tab";
    Xdotool("key shift+Tab");
    EXPECT_TRUE(RunUntil([&] { return grid.focused() && shows(colours[g][1]); })) << grid.name << ": Shift+Tab";
  }
  Shot("app_sdl_focus.png");
}

// The main window maximized and restored by real clicks on its caption button and by double
// clicks on its caption: the display shows it over the whole work area and back at its place.
TEST(SdlAppTest, DISABLED_MaximizeAndRestoreByTheCaptionButtonAndADoubleClick) {
  TSdlBackend backend;
  SetBackend(&backend);
  InitializeKorvanApp();
  Application->SetTitle("Korvan for CSV");
  ShownProgram program;
  TForm1* form = program.form;
  HWND main = form->Handle();
  const TRect normal = form->BoundsRect(), work = Screen->WorkAreaRect();
  auto displayedAt = [&](const TRect& r) {
    TRect shown;
    return desktopcheck::DisplayedBounds(form->Caption(), shown) && shown == r;
  };
  ASSERT_TRUE(RunUntil([&] { return displayedAt(normal); }));
  auto doubleClickCaption = [&] {
    const POINT p = testing_support::CaptionButtonPoint(main, HTCLOSE);
    const TPoint caption(p.X - 200, p.Y);
    Xdotool("mousemove --sync " + desktopcheck::AtScreen(TPoint(caption.X + 3, caption.Y)) + " mousemove --sync " +
            desktopcheck::AtScreen(caption) + " click --repeat 2 --delay 60 1");
  };
  auto pastDoubleClickTime = [] {
    const uint64_t start = GetTickCount();
    RunUntil([start] { return GetTickCount() - start > GetDoubleClickTime(); });
  };

  const POINT maximize = testing_support::CaptionButtonPoint(main, HTMAXBUTTON);
  desktopcheck::ClickAt(TPoint(maximize.X, maximize.Y));
  EXPECT_TRUE(RunUntil([&] { return form->WindowState() == wsMaximized && displayedAt(work); }));
  Settle();
  THeadlessBackend::SaveWindowPng(main, testing_support::SheetPath("app_sdl_maximized.png"));
  pastDoubleClickTime();
  const POINT restore = testing_support::CaptionButtonPoint(main, HTMAXBUTTON);
  desktopcheck::ClickAt(TPoint(restore.X, restore.Y));
  EXPECT_TRUE(RunUntil([&] { return form->WindowState() == wsNormal && displayedAt(normal); }));
  pastDoubleClickTime();
  doubleClickCaption();
  EXPECT_TRUE(RunUntil([&] { return form->WindowState() == wsMaximized && displayedAt(work); }));
  pastDoubleClickTime();
  doubleClickCaption();
  EXPECT_TRUE(RunUntil([&] { return form->WindowState() == wsNormal && displayedAt(normal); }));
  Settle();
  THeadlessBackend::SaveWindowPng(main, testing_support::SheetPath("app_sdl_restored.png"));
  // The window shrank away from the pointer; a click straight after the pointer comes back
  // (one jump, no further motion) lands where aimed.
  const TRect tab = form->cxPageControl1->Tabs()->Tabs(1)->FullRect();
  const TPoint target = form->cxPageControl1->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(target) + " click 1");
  EXPECT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == 1; }));
}

// Another client destroys windows of the program (xdotool's windowclose, an XDestroyWindow over
// a connection of its own): the pivot grid's field list while the program is busy, which then
// paints it (its drawing draws the first error about the window gone); the export dialog,
// which has the focus, while the program takes in events (the input extension's requests
// about the window that lost the focus draw the first error). What the display answers about
// windows gone is no reason to end the program: input still works, and the windows are
// hidden and freed as usual.
TEST(SdlAppTest, DISABLED_WindowsDestroyedByAnotherClientLeaveTheProgramRunning) {
  ProgramWithTheSample run;
  ASSERT_TRUE(run.imported) << "the sample was not imported (no display?)";
  TForm1* form = run.form;
  TcxPageControl* pages = form->cxPageControl1;
  auto clickTab = [pages](int index) {
    const TRect tab = pages->Tabs()->Tabs(index)->FullRect();
    desktopcheck::ClickAt(pages, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
    return RunUntil([pages, index] { return pages->ActivePageIndex() == index; });
  };
  auto destroy = [](const String& title) { return "search --name '^" + title + "$' windowclose"; };
  auto shownOnTheDisplay = [](TCustomForm* f) {
    TRect shown;
    return RunUntil([&] { return desktopcheck::DisplayedBounds(f->Caption(), shown); });
  };
  ASSERT_TRUE(clickTab(1));
  form->grdPivot->Customization()->SetVisible(true);
  TCustomForm* list = form->grdPivot->Customization()->Form();
  ASSERT_TRUE(shownOnTheDisplay(list));
  ASSERT_TRUE(RunUntil(desktopcheck::InputSent));
  desktopcheck::XdotoolWhileBusy(destroy(list->Caption()));
  RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle();
  Xdotool("key Right");
  EXPECT_TRUE(clickTab(0));
  EXPECT_TRUE(clickTab(1));
  form->grdPivot->Customization()->SetVisible(false);

  TForm3* wizard = CreateForm<TForm3>(form);
  wizard->Show();
  EXPECT_TRUE(shownOnTheDisplay(wizard));
  EXPECT_TRUE(RunUntil([wizard] { return wizard->Active(); }));
  desktopcheck::XdotoolAndWait(destroy(wizard->Caption()));
  EXPECT_TRUE(clickTab(0));
  wizard->Free();
  EXPECT_TRUE(clickTab(1));
}

// Another client destroys a window of the program while the program waits in it (an
// XDestroyWindow over a connection of its own), or asks it to close (WM_DELETE_WINDOW, as a
// window manager's Close does): the pivot grid's field header menu (destroyed, then Escape;
// asked to close, nothing more: the request alone ends its loop); each modal dialog (About, the
// export dialog, the save dialog after it, the open dialog, Set Summary Type). The window ends as if it had been closed, and only it: the menu closes, each modal loop
// ends (Set Summary Type applies its choice, as closing it by any means does), and the main
// window takes clicks and keys again. The program never waits for an event about a window that
// is gone: the watch ends it, naming the step, if it does.
TEST(SdlAppTest, DISABLED_APopupAndModalDialogsDestroyedOrAskedToCloseByAnotherClientEndAsIfClosed) {
  ProgramWithTheSample run;
  ASSERT_TRUE(run.imported) << "the sample was not imported (no display?)";
  desktopcheck::THangWatch watch(120);
  TForm1* form = run.form;
  TcxPageControl* pages = form->cxPageControl1;
  TcxCustomPivotGrid* pivot = form->grdPivot;
  auto field = [pivot](const String& name) -> TcxPivotGridField* {
    for (int i = 0; i < pivot->FieldCount(); ++i)
      if (static_cast<TcxDBPivotGridField*>(pivot->Fields(i))->DataBinding()->FieldName() == name) return pivot->Fields(i);
    return nullptr;
  };
  // The main window takes clicks and keys: a click on the grouping grid's page and on a cell of
  // its second record, Down to the third record, and a click back on the pivot grid's page.
  auto takesInput = [&](const String& after) {
    auto clickTab = [pages](int index) {
      const TRect tab = pages->Tabs()->Tabs(index)->FullRect();
      desktopcheck::ClickAt(pages, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
      return RunUntil([pages, index] { return pages->ActivePageIndex() == index; });
    };
    EXPECT_TRUE(clickTab(0)) << "a click, after " << after;
    TcxGridTableController* grid = form->grvGrouping->GetController();
    const TRect row = form->grvGrouping->GetViewInfo()->RecordsViewInfo()->Items(1)->Bounds;
    desktopcheck::ClickAt(form->grvGrouping->Site(), TPoint(row.Left + 60, (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == 1; })) << "a click on a record, after " << after;
    Xdotool("key Down");
    EXPECT_TRUE(RunUntil([&] { return grid->FocusedRowIndex() == 2; })) << "Down, after " << after;
    EXPECT_TRUE(clickTab(1)) << "a click, after " << after;
  };
  takesInput("nothing");
  field("Region")->SetArea(faRow);
  pivot->CheckChanges();
  Settle();
  const TcxPivotGridFieldArea quantityArea = field("Quantity")->Area();
  // The other client destroys the window (xdotool, queued as input is), or asks it to close at
  // once.
  auto actOn = [](TOtherClientAct act, HWND w) {
    if (act == TOtherClientAct::Destroy) Xdotool(desktopcheck::DestroyFromAnotherClient(w));
    else desktopcheck::ActNowFromAnotherClient(act, desktopcheck::DisplayedWindowOf(w));
  };
  std::vector<String> shown;
  bool toTheSaveDialog = false;
  for (TOtherClientAct act : {TOtherClientAct::Destroy, TOtherClientAct::AskToClose}) {
    const String acted = act == TOtherClientAct::Destroy ? " destroyed" : " asked to close";
    watch.Kick("the field header menu" + acted);
    WhenTrue(form, [] { return desktopcheck::ShownWindowOfClass("TMenuWindow") != nullptr; }, [&actOn, act] {
      actOn(act, desktopcheck::ShownWindowOfClass("TMenuWindow"));
      if (act == TOtherClientAct::Destroy) Xdotool("key Escape");
    });
    const TRect header = field("Region")->GetHeaderViewInfo()->Bounds;
    Xdotool("mousemove --sync " + desktopcheck::At(pivot, TPoint(header.Left + 10, (header.Top + header.Bottom) / 2)) +
            " click 3");
    EXPECT_TRUE(RunUntil([] { return InputSent() && !desktopcheck::ShownWindowOfClass("TMenuWindow"); })) << acted;
    takesInput("the menu" + acted);

    // Each dialog shown is acted on; the export dialog first answers Save when the save dialog
    // after it is the one to act on.
    SetDialogShowHook([&, act](TCustomForm* d) {
      shown.push_back(d->ClassName());
      if (toTheSaveDialog && dynamic_cast<TForm3*>(d)) WhenShown(d, [] { Xdotool("key alt+s"); });
      else WhenShown(d, [&actOn, act, d] { actOn(act, d->Handle()); });
    });
    struct Dialog {
      const char* name;
      std::function<void()> open;
      std::vector<String> shown;
    } dialogs[] = {
        {"About", [&] { ClickMiddle(form->cxButton7); }, {"TForm"}},
        {"the export dialog", [&] { ClickMiddle(form->cxButton16); }, {"TForm3"}},
        {"the save dialog",
         [&] {
           toTheSaveDialog = true;
           ClickMiddle(form->cxButton16);
         },
         {"TForm3", "TFileDialogForm"}},
        {"the open dialog", [&] { ClickMiddle(form->cxButton18); }, {"TFileDialogForm"}},
        {"Set Summary Type",
         [&] {
           // Quantity dragged into the data area.
           TcxPivotGridField* quantity = field("Quantity");
           pivot->CheckChanges();
           TRect to;
           TcxPivotGridCells& parts = pivot->ViewInfo()->Parts;
           for (int i = 0; i < parts.Count(); ++i)
             if (auto* b = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(parts[i]); b && b->Area == faData)
               to = b->Bounds;
           const TRect from = quantity->GetHeaderViewInfo()->Bounds;
           const TPoint a = pivot->ClientToScreen(TPoint((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2));
           const TPoint b = pivot->ClientToScreen(TPoint((to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2));
           desktopcheck::DragOnScreen(a.X, a.Y, b.X, b.Y);
         },
         {"T_SummaryTypeEditor"}},
    };
    for (const Dialog& dialog : dialogs) {
      watch.Kick(dialog.name + acted);
      shown.clear();
      toTheSaveDialog = false;
      dialog.open();
      EXPECT_TRUE(RunUntil([&] { return shown.size() == dialog.shown.size() && Application->ModalLevel() == 0; }))
          << dialog.name << acted;
      EXPECT_EQ(shown, dialog.shown) << dialog.name << acted;
      takesInput(dialog.name + acted);
    }
    // Closed so, Set Summary Type applied its first choice.
    EXPECT_EQ(field("Quantity")->Area(), faData) << acted;
    EXPECT_EQ(field("Quantity")->Caption(), "Quantity(Average)") << acted;
    // Back where it was: dropped into the data area again, it opens Set Summary Type.
    field("Quantity")->SetArea(quantityArea);
    pivot->CheckChanges();
    Settle();
  }
  SetDialogShowHook(nullptr);
}
