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

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "editors-extra/cxFilterControlDialog.h"
#include "editors-extra/cxFilterDialog.h"
#include "grid/cxGridFilterBox.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "rtl/SysUtils.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "tests/support/desktop/DisplayServer.h"

namespace {

using desktopcheck::RunUntil;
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
  SetDialogShowHook([&](TCustomForm* d) {
    shown.push_back(d->ClassName());
    if (auto* files = dynamic_cast<TFileDialogForm*>(d)) {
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
    } else if (auto* wizard = dynamic_cast<TForm3*>(d)) {
      WhenShown(d, [wizard] { ClickMiddle(wizard->cxButton4); });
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
