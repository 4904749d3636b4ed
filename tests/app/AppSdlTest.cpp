// The program on a desktop through the SDL2 backend, driven by real input from xdotool: import
// the sample through the open dialog, show "Pivot Matrix", drag two fields into the row and
// data areas, pick "Sum" and a display format in the summary-type dialog, export through the
// export and save dialogs, and read the page written; filter the grouping grid through a
// column's filter drop-down and the custom filter dialog, then open a filter file in the filter
// builder from the filter box. Screens land in the sheets directory.
// Run by hand under a display (xdotool installed):
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tests/test_app
//     --gtest_also_run_disabled_tests --gtest_filter=SdlApp*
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
#include "gridviews/cxGridTableViewInfo.h"
#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "rtl/SysUtils.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"

namespace {

using desktopcheck::RunUntil;
using desktopcheck::Xdotool;

String At(TControl* c, TPoint p) {
  TPoint s = c->ClientToScreen(p);
  return IntToStr(s.X) + " " + IntToStr(s.Y);
}
String Middle(TControl* c) { return At(c, TPoint(c->Width() / 2, c->Height() / 2)); }
// Two moves inside the window before the click: the backend takes the pointer's place from a
// move within the window it is in (the display delivers the moves and the click in order).
String Near(const String& where) {
  size_t space = where.find(' ');
  return IntToStr(StrToInt(where.substr(0, space)) + 3) + " " + IntToStr(StrToInt(where.substr(space + 1)) + 3);
}
void ClickAt(const String& where) {
  Xdotool("mousemove --sync " + Near(where) + " mousemove --sync " + where + " click 1");
}
void Shot(const char* name) { THeadlessBackend::SaveScreenPng(testing_support::SheetPath(name)); }

// The program's main form, shown; freed with the dialog hook and the backend also when a step
// fails early (the hook holds references to the test's locals).
struct ShownProgram {
  ShownProgram() : form(CreateForm<TForm1>(Application)) {
    form->Show();
    // Shown and painted: input sent from here on meets the window.
    RunUntil([this] { return IsWindowVisible(form->Handle()) && !GetUpdateRect(form->Handle(), nullptr, FALSE); }, 5000);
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
    ClickAt(Middle(form->cxButton18));
    return RunUntil([this] { return form->grdPivot->FieldCount() == 9; }, 15000);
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
  // A dialog is placed (centred) after its show handlers ran, so where its controls are on the
  // screen is taken a moment later, once it is shown at its place.
  auto whenPlaced = [](TCustomForm* d, std::function<void()> act) {
    auto* wait = new TTimer(d);
    wait->SetInterval(400);
    wait->OnTimer = [wait, act](TObject*) {
      wait->SetEnabled(false);
      act();
    };
  };
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
      String name = shown.size() == 1 ? sample : target;
      whenPlaced(d, [files, name] {
        ClickAt(Middle(files->NameEdit()));
        Xdotool("sleep 0.8 type --delay 15 '" + name + "'");
        Xdotool("sleep 3.5 key Return");
      });
    } else if (auto* summary = dynamic_cast<T_SummaryTypeEditor*>(d)) {
      whenPlaced(d, [summary] {
        auto* shot = new TTimer(summary);
        shot->SetInterval(4000);
        shot->OnTimer = [shot](TObject*) {
          shot->SetEnabled(false);
          Shot("app_sdl_summary.png");
        };
        TcxRadioGroup* g = summary->rdgSummaryType;
        for (int i = 0; i < g->ControlCount(); ++i)
          if (g->Controls(i)->Caption() == "Sum") ClickAt(Middle(g->Controls(i)));
        String edit = Middle(summary->edtDisplayFormat), ok = Middle(summary->cxButton1);
        Xdotool("sleep 1.5 mousemove --sync " + Near(edit) + " sleep 0.2 mousemove --sync " + edit +
                " sleep 0.2 click 1 sleep 0.3 type '#,##0'");
        Xdotool("sleep 5 mousemove --sync " + Near(ok) + " sleep 0.2 mousemove --sync " + ok + " sleep 0.6 click 1");
      });
    } else if (auto* wizard = dynamic_cast<TForm3*>(d)) {
      whenPlaced(d, [wizard] { ClickAt(Middle(wizard->cxButton4)); });
    }
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";
  RunUntil([] { return false; }, 500);
  Shot("app_sdl_imported.png");

  TRect tab = form->cxPageControl1->Tabs()->Tabs(1)->FullRect();
  ClickAt(At(form->cxPageControl1, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2)));
  EXPECT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == 1; }, 4000));
  RunUntil([] { return false; }, 500);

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
    TPoint a((from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
    TPoint b((to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2);
    Xdotool("mousemove --sync " + At(form->grdPivot, a) + " sleep 0.3 mousedown 1 sleep 0.3 mousemove --sync " +
            At(form->grdPivot, TPoint(a.X + 15, a.Y + 10)) + " sleep 0.2 mousemove --sync " + At(form->grdPivot, b) +
            " sleep 0.3 mouseup 1");
    EXPECT_TRUE(RunUntil([&] { return field->Area() == area; }, 5000)) << fieldName;
    return field;
  };
  drag("Region", faRow);

  TcxPivotGridField* quantity = drag("Quantity", faData);
  EXPECT_TRUE(RunUntil([&] { return quantity->Caption() == "Quantity(Sum)"; }, 10000));
  EXPECT_EQ(quantity->DisplayFormat(), "#,##0");
  RunUntil([] { return false; }, 600);
  Shot("app_sdl_pivot.png");

  ClickAt(Middle(form->cxButton16));
  String written = testing_support::SheetPath("app_sdl_export.html");
  std::filesystem::remove(written);
  EXPECT_TRUE(RunUntil([&] { return FileExists(written); }, 15000));
  RunUntil([] { return false; }, 500);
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
  auto whenPlaced = [](TCustomForm* d, int ms, std::function<void()> act) {
    auto* wait = new TTimer(d);
    wait->SetInterval(ms);
    wait->OnTimer = [wait, act](TObject*) {
      wait->SetEnabled(false);
      act();
    };
  };
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
      String name = shown.size() == 1 ? sample : filterFile;
      whenPlaced(d, 400, [files, name] {
        ClickAt(Middle(files->NameEdit()));
        Xdotool("sleep 0.8 type --delay 15 '" + name + "'");
        Xdotool("sleep 3.5 key Return");
      });
    } else if (auto* custom = dynamic_cast<TcxFilterDialog*>(d)) {
      // "like" is the first choice for text: type the pattern and confirm.
      whenPlaced(d, 400, [custom, whenPlaced] {
        String edit = Middle(custom->Edit1()), ok = Middle(custom->btnOK);
        ClickAt(edit);
        Xdotool("sleep 0.8 type --delay 40 'C%'");
        whenPlaced(custom, 2500, [ok] {
          Shot("app_sdl_custom_filter.png");
          ClickAt(ok);
        });
      });
    } else if (auto* builder = dynamic_cast<TfmFilterControlDialog*>(d)) {
      whenPlaced(d, 400, [builder, filterFile] {
        Shot("app_sdl_filter_builder.png");
        ClickAt(Middle(builder->btOpen));
        // Once the file is open (its name is in the caption), OK applies it.
        auto* poll = new TTimer(builder);
        poll->SetInterval(300);
        poll->OnTimer = [poll, builder, filterFile](TObject*) {
          if (builder->Caption().find(filterFile) == String::npos) return;
          poll->SetEnabled(false);
          Shot("app_sdl_filter_builder_opened.png");
          ClickAt(Middle(builder->btOk));
        };
      });
    }
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";
  RunUntil([] { return false; }, 500);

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

  // The column's filter drop-down: its button, then "(Custom...)".
  view->QueueLayoutChange();
  RunUntil([] { return false; }, 300);
  TcxGridColumnHeaderViewInfo* header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(region->VisibleIndex());
  TRect button;
  for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
    if (auto* b = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) button = b->Bounds;
  ASSERT_FALSE(button.IsEmpty());
  TcxControl* site = view->Site();
  const String center = At(site, TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  const String left = At(site, TPoint(button.Left - 30, (button.Top + button.Bottom) / 2));
  auto* controller = static_cast<TcxCustomGridTableController*>(view->Controller());
  auto opened = [&] { return controller->HasFilterPopup() && controller->FilterPopup()->PopupVisible(); };
  // A press opens the drop-down of a hot button: the pointer comes over it first.
  for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
    Xdotool("mousemove --sync " + left);
    RunUntil([] { return false; }, 250);
    Xdotool("mousemove --sync " + center);
    RunUntil([] { return false; }, 350);
    Xdotool("click 1");
    RunUntil(opened, 1500);
  }
  ASSERT_TRUE(opened());
  RunUntil([] { return false; }, 400);
  TcxGridFilterPopup* popup = controller->FilterPopup();
  const Integer custom = popup->Strings()->IndexOf("(Custom...)");
  ASSERT_GE(custom, 0);
  TRect line = popup->ListBox()->ItemRect(custom);
  Shot("app_sdl_filter_drop_down.png");
  const String entry = At(popup->ListBox(), TPoint(line.Left + 20, (line.Top + line.Bottom) / 2));
  Xdotool("mousemove --sync " + entry);
  RunUntil([] { return false; }, 400);
  Xdotool("click 1");
  const int central = SampleRowsOfRegion(sample, 'C');
  EXPECT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == central; }, 15000));
  EXPECT_TRUE(view->DataController()->Filter()->Active());
  RunUntil([] { return false; }, 500);
  Shot("app_sdl_custom_filtered.png");

  // The filter box's customize button opens the builder; its Open reads the file, OK applies.
  view->QueueLayoutChange();
  RunUntil([] { return false; }, 300);
  TcxGridFilterViewInfo* bar = view->GetViewInfo()->FilterViewInfo();
  ASSERT_TRUE(bar && bar->Visible);
  TRect customize = bar->ButtonsViewInfo()->Items(2)->Bounds;
  ClickAt(At(site, TPoint((customize.Left + customize.Right) / 2, (customize.Top + customize.Bottom) / 2)));
  const int east = SampleRowsOfRegion(sample, 'E');
  EXPECT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == east; }, 20000));
  RunUntil([] { return false; }, 500);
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
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
      auto* wait = new TTimer(d);
      wait->SetInterval(400);
      wait->OnTimer = [wait, files, sample](TObject*) {
        wait->SetEnabled(false);
        ClickAt(Middle(files->NameEdit()));
        Xdotool("sleep 0.8 type --delay 15 '" + sample + "'");
        Xdotool("sleep 2.5 key Return");
      };
    }
  });
  ShownProgram program;
  TForm1* form = program.form;
  ASSERT_TRUE(program.Import()) << "the sample was not imported (no display?)";
  RunUntil([] { return false; }, 800);
  TcxGridTableController* c = form->grvGrouping->GetController();
  TPoint p = form->grvGrouping->Site()->ClientToScreen(TPoint(170, 100));
  ClickAt(IntToStr(p.X) + " " + IntToStr(p.Y));
  EXPECT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 2; }, 3000));
  Xdotool("key Down");
  EXPECT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 3; }, 3000));
  RunUntil([] { return false; }, 500);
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
// and the thumb, across a switch of pages, and with a group opened above the focused record:
// after each, once painted, the row right under the column headers shows a record's text.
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
  ASSERT_TRUE(RunUntil([&] { return bar->Visible() && painted(); }, 5000));
  // Each step acts and waits until it took effect and the grid is painted again.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  Integer top = 0;
  const Step steps[] = {
      {"down arrow", [&] { ClickAt(At(bar, centre(bar->LineDownRect()))); }, [&] { return c->TopRecordIndex() == 1; }},
      {"the other page",
       [&] {
         TRect tab = form->cxPageControl1->Tabs()->Tabs(1)->FullRect();
         ClickAt(At(form->cxPageControl1, centre(tab)));
         ASSERT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == 1; }, 5000));
         tab = form->cxPageControl1->Tabs()->Tabs(0)->FullRect();
         ClickAt(At(form->cxPageControl1, centre(tab)));
       },
       [&] { return form->cxPageControl1->ActivePageIndex() == 0; }},
      {"wheel notch down over the focused grid",
       [&] {
         const TRect row = rows()->Items(0)->Bounds;
         ClickAt(At(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2)));
         ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 1; }, 5000));
         Xdotool("click 5");
       },
       [&] { return c->TopRecordIndex() == 4; }},
      {"PageDown twice", [&] { Xdotool("key Next Next"); }, [&] { return c->TopRecordIndex() > top; }},
      {"thumb dragged down",
       [&] {
         const TPoint from = centre(bar->ThumbRect());
         Xdotool("mousemove --sync " + At(bar, from) + " mousedown 1 mousemove --sync " +
                 At(bar, TPoint(from.X, from.Y + 20)) + " mousemove --sync " + At(bar, TPoint(from.X, from.Y + 40)) +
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
         ClickAt(At(site, TPoint(row.Left + 60, (row.Top + row.Bottom) / 2)));
         ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 1; }, 5000));
         const TRect header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(1)->Bounds;
         const TRect box = view->GetViewInfo()->GroupByBoxViewInfo()->Bounds;
         const TPoint from(header.Left + 8, (header.Top + header.Bottom) / 2);
         Xdotool("mousemove --sync " + At(site, from) + " mousedown 1 mousemove --sync " +
                 At(site, TPoint(from.X + 15, from.Y - 10)) + " mousemove --sync " +
                 At(site, TPoint(box.Left + 40, (box.Top + box.Bottom) / 2)) + " mouseup 1");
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
         ClickAt(At(site, centre(central->ExpandButtonBounds)));
       },
       [&] { return view->GetViewData()->GetRow(0)->GetExpanded() && c->TopRecordIndex() > 0; }},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_TRUE(RunUntil([&] { return s.done() && painted(); }, 5000)) << s.name;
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
  ClickAt(At(site, TPoint(header()->Bounds.Left + 6, (header()->Bounds.Top + header()->Bounds.Bottom) / 2)));
  ASSERT_TRUE(RunUntil([&] { return view->GetColumn(0)->SortOrder() == soAscending; }, 5000));
  const TRect rows = view->GetViewInfo()->RecordsViewInfo()->Bounds;
  struct {
    const char* name;
    String to;
  } aways[] = {
      {"onto a row", At(site, TPoint(header()->Bounds.Left + 10, rows.Top + 30))},
      {"off the grid", Middle(run.form->cxButton12)},
      {"out of the window", IntToStr(run.form->Left() + run.form->Width() + 40) + " " + IntToStr(run.form->Top() + 20)},
  };
  for (const auto& away : aways) {
    const TRect h = header()->Bounds;
    Xdotool("mousemove --sync " + At(site, TPoint(h.Left + 8, (h.Top + h.Bottom) / 2)) + " mousemove_relative --sync 2 0");
    EXPECT_TRUE(RunUntil(hintShown, 5000)) << away.name;
    Shot("app_sdl_header_hint.png");
    Xdotool("mousemove --sync " + away.to);
    EXPECT_TRUE(RunUntil([&] { return !hintShown(); }, 3000)) << away.name;
  }
}

namespace {

// Pixels of a colour in a rectangle of a window's client area, as the window shows it.
int PixelsOfColour(TWinControl* control, const TRect& r, TColor colour) {
  TSurface window;
  if (!THeadlessBackend::CopyWindowPixels(control->Handle(), window, true)) return -1;
  const uint32_t rgb = ColorToRGB(colour);
  const uint32_t wanted = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  int count = 0;
  for (int y = std::max(0, r.Top); y < r.Bottom && y < window.Height(); ++y)
    for (int x = std::max(0, r.Left); x < r.Right && x < window.Width(); ++x)
      if ((window.At(x, y) & 0xFFFFFF) == wanted) ++count;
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
      ClickAt(At(form->cxPageControl1, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2)));
      ASSERT_TRUE(RunUntil([&] { return form->cxPageControl1->ActivePageIndex() == grid.page; }, 5000)) << grid.name;
    }
    const TRect cell = grid.selectedCell();
    ASSERT_FALSE(cell.IsEmpty()) << grid.name;
    // Most of the cell shows its background; the text takes the rest.
    auto shows = [&](TColor colour) {
      return !GetUpdateRect(grid.control->Handle(), nullptr, FALSE) &&
             PixelsOfColour(grid.control, cell, colour) > cell.Width() * cell.Height() / 2;
    };
    ClickAt(At(grid.control, TPoint(cell.Left + grid.clickDx, (cell.Top + cell.Bottom) / 2)));
    EXPECT_TRUE(RunUntil([&] { return grid.focused() && shows(colours[g][1]); }, 5000)) << grid.name << ": clicked";
    Xdotool("key Tab");
    EXPECT_TRUE(RunUntil([&] { return !grid.focused() && shows(colours[g][0]); }, 5000)) << grid.name << ": Tab";
    Xdotool("key shift+Tab");
    EXPECT_TRUE(RunUntil([&] { return grid.focused() && shows(colours[g][1]); }, 5000)) << grid.name << ": Shift+Tab";
  }
  Shot("app_sdl_focus.png");
}
