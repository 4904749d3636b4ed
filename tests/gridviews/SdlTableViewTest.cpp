// The table view over a CSV file on a desktop through the SDL2 backend, driven by real input
// from xdotool: a header click sorts, the wheel and the scroll bar scroll, a click on a group
// row's expand button expands and collapses it; a header dragged into the group-by box groups
// the rows and dragged back ungroups them; a filtered grid whose records all fit does not move
// under the wheel; a click on the partly shown last row reaches it; numeric-pad plus and minus
// expand and collapse the focused group row; the filter box's drop-down of earlier filters opens
// under the filter text. Run alone:
//   tests/support/desktop/run-desktop-checks.sh build/tests/test_gridviews --gtest_filter=SdlTableView*
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "db/ADODB.h"
#include "editors/cxListBox.h"
#include "foundation/cxControls.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridFilterBox.h"
#include "gridviews/cxGridDBTableView.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"
#include "rtl/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/desktop/DesktopCheck.h"
#include "user/Windows.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

using desktopcheck::RunUntil;
using desktopcheck::ClickAt;
using desktopcheck::Settle;
using desktopcheck::Xdotool;

// A press, a few moves and a release with the real mouse.
void DragWithMouse(TControl* control, const TPoint& from, const TPoint& to) {
  TPoint a = control->ClientToScreen(from), b = control->ClientToScreen(to);
  desktopcheck::DragOnScreen(a.X, a.Y, b.X, b.Y);
}

// A form with a grid whose table view shows the query's records from the CSV files of the
// folder, its columns fitted to their texts; shown and laid out.
TcxGridDBTableView* ShowCsvGrid(const std::filesystem::path& folder, const String& sql, Integer formHeight,
                                TForm*& form) {
  InitializeADODB();
  InitializeCxGridDBTableView();
  form = new TForm(Application);
  form->SetCaption("Grouping Matrix");
  form->SetBounds(40, 40, 520, formHeight);
  auto* query = new TADOQuery(form);
  query->SetConnectionString("Provider=TextProvider;Extended Properties=\"DRIVER={Text Driver (*.txt; *.csv)};DBQ=" +
                             folder.string() + "\"");
  query->SQL()->SetText(sql);
  query->Open();
  auto* source = new TDataSource(form);
  source->SetDataSet(query);
  auto* grid = new TcxGrid(form);
  grid->SetBounds(10, 10, 490, formHeight - 50);
  grid->SetParent(form);
  grid->LookAndFeel()->SetKind(lfUltraFlat);
  auto* view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  grid->Levels()->Add()->SetGridView(view);
  view->GetDataController()->SetDataSource(source);
  view->GetDataController()->CreateAllItems();
  view->ApplyBestFit();
  form->Show();
  desktopcheck::Sync();
  return view;
}

// A folder holding regions.csv: 100 records (Region, City, Amount), every `northEvery`-th of
// them in "North", the rest in "South".
std::filesystem::path WriteRegionsCsv(const char* name, int northEvery) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  std::ofstream f(folder / "regions.csv", std::ios::binary);
  f << "Region,City,Amount\r\n";
  for (int i = 0; i < 100; ++i) f << (i % northEvery == 0 ? "North" : "South") << ",City" << i << "," << i << "\r\n";
  return folder;
}

// The view of ShowCsvGrid over a regions.csv of WriteRegionsCsv, on the SDL2 backend; the form,
// the backend and the folder go at the end of the check, also when it stops early.
struct TShownRegionsGrid {
  TShownRegionsGrid(const char* name, int northEvery, Integer formHeight) : folder(WriteRegionsCsv(name, northEvery)) {
    SetBackend(&backend);
    view = ShowCsvGrid(folder, "SELECT * FROM regions.csv", formHeight, form);
  }
  ~TShownRegionsGrid() {
    form->Free();
    SetBackend(nullptr);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  TSdlBackend backend;
  TForm* form = nullptr;
  TcxGridDBTableView* view = nullptr;
};

// `text` chosen by real clicks in the filter drop-down of the view's first column.
void ChooseInFirstColumnsFilter(TcxGridDBTableView* view, const String& text) {
  TcxGridTableController* c = view->GetController();
  TcxGridColumnHeaderViewInfo* header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0);
  TRect button;
  for (Integer i = 0; i < header->AreaViewInfoCount(); ++i)
    if (auto* b = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->AreaViewInfo(i))) button = b->Bounds;
  ASSERT_FALSE(button.IsEmpty());
  desktopcheck::HoverAndClick(
      view->Site()->ClientToScreen(TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2)));
  ASSERT_TRUE(RunUntil([&] { return c->HasFilterPopup() && c->FilterPopup()->PopupVisible(); }));
  TcxGridFilterPopup* popup = c->FilterPopup();
  const Integer index = popup->Strings()->IndexOf(text);
  ASSERT_GE(index, 0);
  const TRect line = popup->ListBox()->ItemRect(index);
  ClickAt(popup->ListBox(), TPoint(line.Left + 20, (line.Top + line.Bottom) / 2));
}

TEST(SdlTableViewTest, DISABLED_HeaderClicksSortTheWheelAndScrollBarScrollGroupsExpand) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvan_sdl_table";
  std::filesystem::create_directories(folder);
  {
    std::ofstream f(folder / "cities.csv", std::ios::binary);
    f << "Country,City,Amount\r\n";
    const char* countries[] = {"Japan", "France", "Chile"};
    for (int i = 0; i < 60; ++i) f << countries[i % 3] << ",City" << i << "," << (i * 37) % 100 << "\r\n";
  }
  TSdlBackend backend;
  SetBackend(&backend);
  TForm* form = nullptr;
  TcxGridDBTableView* view = ShowCsvGrid(folder, "SELECT TOP 100 * FROM cities.csv", 380, form);
  TcxGridTableViewInfo* info = view->GetViewInfo();

  // A real click on the Amount header sorts by it, a second one reverses the order.
  TcxGridColumnHeaderViewInfo* header = info->HeaderViewInfo()->GetItemViewInfo(2);
  ClickAt(view->Site(), TPoint(header->Bounds.Left + 6, header->Bounds.Top + 4));
  EXPECT_TRUE(RunUntil([&] { return view->GetColumn(2)->SortOrder() == soAscending; }));
  // The sort mark now cuts the caption: its hint shows over the header until the mouse leaves;
  // the second click comes after the double-click time.
  const uint64_t first = GetTickCount();
  TPoint away = form->ClientToScreen(TPoint(5, 5));
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(away) + " mousemove_relative --sync 2 2");
  RunUntil([&] { return GetTickCount() - first > GetDoubleClickTime(); });
  header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(2);
  ClickAt(view->Site(), TPoint(header->Bounds.Left + 6, header->Bounds.Top + 4));
  EXPECT_TRUE(RunUntil([&] { return view->GetColumn(2)->SortOrder() == soDescending; }));

  // The wheel scrolls the rows down.
  TRect rows = view->GetViewInfo()->RecordsViewInfo()->ContentBounds;
  TPoint over = view->Site()->ClientToScreen(TPoint(rows.Left + 40, rows.Top + 30));
  Xdotool("mousemove --sync " + IntToStr(over.X) + " " + IntToStr(over.Y) + " click 5");
  EXPECT_TRUE(RunUntil([&] { return view->GetController()->TopRecordIndex() > 0; }));
  // The scroll bar's up arrow scrolls back.
  const Integer top = view->GetController()->TopRecordIndex();
  TRect bar;
  view->Site()->VScrollBarRect(bar);
  ClickAt(view->Site(), TPoint((bar.Left + bar.Right) / 2, bar.Top + 5));
  EXPECT_TRUE(RunUntil([&] { return view->GetController()->TopRecordIndex() < top; }));
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_sorted.png"));

  // The Country header dragged into the group-by box groups by country; a click on the first
  // group's expand button expands it, another collapses it.
  header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0);
  const TRect box = view->GetViewInfo()->GroupByBoxViewInfo()->Bounds;
  DragWithMouse(view->Site(), TPoint(header->Bounds.Left + 8, header->Bounds.Top + 5),
                TPoint(box.Left + 20, (box.Top + box.Bottom) / 2));
  EXPECT_TRUE(RunUntil([&] { return view->GetColumn(0)->GroupIndex() == 0; }));
  view->GetController()->SetTopRecordIndex(0);
  Settle();
  auto* group = dynamic_cast<TcxGridGroupRowViewInfo*>(view->GetViewInfo()->RecordsViewInfo()->Items(0));
  ASSERT_NE(group, nullptr);
  ClickAt(view->Site(), TPoint(group->ExpandButtonBounds.Left + 3, group->ExpandButtonBounds.Top + 3));
  EXPECT_TRUE(RunUntil([&] { return view->GetViewData()->GetRow(0)->GetExpanded(); }));
  // (The focused record's group was expanded with the grouping and scrolls into view.)
  view->GetController()->SetTopRecordIndex(0);
  Settle();
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_grouped.png"));
  group = dynamic_cast<TcxGridGroupRowViewInfo*>(view->GetViewInfo()->RecordsViewInfo()->Items(0));
  ASSERT_NE(group, nullptr);
  const uint64_t expanded = GetTickCount();
  Xdotool("mousemove --sync " + desktopcheck::AtScreen(away));
  RunUntil([&] { return GetTickCount() - expanded > GetDoubleClickTime(); });
  ClickAt(view->Site(), TPoint(group->ExpandButtonBounds.Left + 3, group->ExpandButtonBounds.Top + 3));
  EXPECT_TRUE(RunUntil([&] { return !view->GetViewData()->GetRow(0)->GetExpanded(); }));
  // Dragged back from the box onto the header, the column is ungrouped and shown again.
  const TRect cell = view->GetViewInfo()->GroupByBoxViewInfo()->GetItemViewInfo(0)->Bounds;
  header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(0);
  DragWithMouse(view->Site(), TPoint(cell.Left + 8, cell.Top + 5), TPoint(header->Bounds.Left + 3, header->Bounds.Top + 5));
  EXPECT_TRUE(RunUntil([&] { return view->GetColumn(0)->GroupIndex() < 0 && view->GetColumn(0)->Visible(); }));
  form->Free();
  SetBackend(nullptr);
  std::filesystem::remove_all(folder);
}

// An edit beside the grid has the focus: the real wheel over the rows scrolls the grid under
// the pointer, the wheel's tilt (buttons 6 and 7) and Shift with the wheel scroll it sideways;
// the edit keeps the focus.
TEST(SdlTableViewTest, DISABLED_TheWheelScrollsTheGridUnderThePointerAndTiltAndShiftScrollItSideways) {
  TShownRegionsGrid shown("korvan_sdl_wheel_under", 8, 460);
  TcxGridDBTableView* view = shown.view;
  TcxGridSite* site = view->Site();
  TControl* grid = view->Control();
  grid->SetHeight(grid->Height() - 30);
  auto* edit = new TEdit(shown.form);
  edit->SetBounds(10, grid->Top() + grid->Height() + 4, 200, 21);
  edit->SetParent(shown.form);
  for (Integer i = 0; i < view->GetColumnCount(); ++i) view->GetColumn(i)->SetWidth(250);
  auto painted = [&] { return !GetUpdateRect(site->Handle(), nullptr, FALSE); };
  ASSERT_TRUE(RunUntil([&] { return site->IsHScrollBarShown() && painted(); }));
  ClickAt(edit, TPoint(20, 10));
  ASSERT_TRUE(RunUntil([&] { return edit->Focused(); }));
  const TRect area = view->GetViewInfo()->RecordsViewInfo()->ContentBounds;
  // The wheel acts where the program has the pointer: the move is taken in before the first.
  const TPoint over = site->ClientToScreen(TPoint(area.Left + 40, area.Top + 30));
  desktopcheck::XdotoolAndWait("mousemove --sync " + desktopcheck::AtScreen(over));
  ASSERT_TRUE(RunUntil([&] {
    POINT p;
    GetCursorPos(&p);
    return p.X == over.X && p.Y == over.Y;
  })) << "the program did not take the pointer's move over the rows";
  struct {
    const char* input;
    Integer top;      // -1: more than 0
    Integer leftPos;  // -1: more than 0
  } steps[] = {
      {"click 5", -1, 0},
      {"click 7", -1, -1},
      {"click 6", -1, 0},
      {"keydown shift click 5 keyup shift", -1, -1},
      {"keydown shift click 4 keyup shift", -1, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.input);
    desktopcheck::XdotoolAndWait(step.input);
    TcxGridTableController* c = view->GetController();
    EXPECT_TRUE(RunUntil([&] {
      return painted() && (step.top < 0 ? c->TopRecordIndex() > 0 : c->TopRecordIndex() == step.top) &&
             (step.leftPos < 0 ? c->LeftPos() > 0 : c->LeftPos() == step.leftPos);
    })) << "top record " << c->TopRecordIndex() << ", left " << c->LeftPos();
    EXPECT_TRUE(edit->Focused());
    if (step.leftPos < 0) {
      const String sheet = testing_support::SheetPath("gridviews_sdl_wheel_sideways.png");
      THeadlessBackend::SaveWindowPng(shown.form->Handle(), sheet);
    }
  }
}

// A filter that leaves fewer records than the rows area holds, its bar shown under the rows:
// the wheel over the rows moves nothing, and below the last row the site shows only its
// background (no row, no grid line of a row painted before).
TEST(SdlTableViewTest, DISABLED_TheWheelLeavesAFilteredGridThatFitsWhereItIs) {
  TShownRegionsGrid shown("korvan_sdl_filter_fit", 8, 460);
  TForm* form = shown.form;
  TcxGridDBTableView* view = shown.view;
  TcxGridTableController* c = view->GetController();
  TcxGridSite* site = view->Site();

  // "North" chosen in the Region column's filter drop-down.
  ChooseInFirstColumnsFilter(view, "North");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 13; }));
  auto painted = [&] { return !GetUpdateRect(site->Handle(), nullptr, FALSE); };
  ASSERT_TRUE(RunUntil([&] { return view->GetViewInfo()->FilterViewInfo()->Visible && painted(); }));
  TcxCustomGridRecordsViewInfo* records = view->GetViewInfo()->RecordsViewInfo();
  ASSERT_EQ(records->VisibleCount, 13);
  ASSERT_GT(records->ContentBounds.Bottom - records->Items(12)->Bounds.Bottom, records->Items(0)->Bounds.Height())
      << "the rows area must hold more rows than the filter leaves";
  EXPECT_FALSE(site->VerticalBar()->Visible());

  // Two wheel notches over the rows: every notch is taken in (the input sent, then the grid
  // painted) and the first record is still the top row.
  const TRect area = records->ContentBounds;
  const TPoint over = site->ClientToScreen(TPoint(area.Left + 40, area.Top + 30));
  ClickAt(site, TPoint(area.Left + 40, area.Top + 5));
  ASSERT_TRUE(RunUntil([&] { return site->Focused() && c->FocusedRowIndex() == 0; }));
  desktopcheck::XdotoolAndWait("mousemove --sync " + IntToStr(over.X) + " " + IntToStr(over.Y) + " click 5 click 5");
  ASSERT_TRUE(RunUntil(painted));
  EXPECT_EQ(c->TopRecordIndex(), 0);
  records = view->GetViewInfo()->RecordsViewInfo();
  EXPECT_EQ(records->Items(0)->Bounds.Top, area.Top);
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_filter_fit_wheel.png"));

  // Below the last row down to the bar: the site's background colour only.
  TSurface pixels;
  ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(site->Handle(), pixels, true));
  const TRect below(area.Left, records->Items(records->VisibleCount - 1)->Bounds.Bottom, area.Right, area.Bottom);
  const uint32_t background = pixels.At((below.Left + below.Right) / 2, (below.Top + below.Bottom) / 2);
  int other = 0;
  for (int y = below.Top; y < below.Bottom; ++y)
    for (int x = below.Left; x < below.Right; ++x) other += pixels.At(x, y) != background;
  EXPECT_EQ(other, 0) << "pixels below the last row that are not the background";
}


// regions.csv (every 8th record in "North") in a grid on the SDL2 backend, for one check: the
// form, the backend and the folder go also when the check stops early.
struct TShownRegions {
  explicit TShownRegions(const char* name) : folder(WriteRegionsCsv(name, 8)) {
    SetBackend(&backend);
    view = ShowCsvGrid(folder, "SELECT * FROM regions.csv", 460, form);
  }
  ~TShownRegions() {
    if (form) form->Free();
    SetBackend(nullptr);
    std::filesystem::remove_all(folder);
  }
  TShownRegions(const TShownRegions&) = delete;
  TShownRegions& operator=(const TShownRegions&) = delete;
  TSdlBackend backend;
  std::filesystem::path folder;
  TForm* form = nullptr;
  TcxGridDBTableView* view = nullptr;
};

// The filter box's drop-down of earlier filters, opened by a real click on its button: it opens
// under the filter text (its item's text starts where the filter text does) and inside the
// grid and the screen's work area; a click on its item brings that filter back.
TEST(SdlTableViewTest, DISABLED_TheEarlierFiltersOpenUnderTheFilterText) {
  TShownRegions shown("korvan_sdl_filter_mru");
  TcxGridDBTableView* view = shown.view;
  auto* c = static_cast<TcxCustomGridTableController*>(view->Controller());
  TcxGridSite* site = view->Site();
  ChooseInFirstColumnsFilter(view, "North");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 13; }));
  ChooseInFirstColumnsFilter(view, "South");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 87; }));
  auto painted = [&] { return !GetUpdateRect(site->Handle(), nullptr, FALSE); };
  TcxGridFilterViewInfo* bar = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    bar = view->GetViewInfo()->FilterViewInfo();
    return bar && bar->Visible && bar->ButtonsViewInfo()->DropDownButton()->Visible && painted();
  }));
  const TRect button = bar->ButtonsViewInfo()->DropDownButton()->Bounds;
  const TPoint text = site->ClientToScreen(bar->GetTextAreaBounds().TopLeft());
  ClickAt(site, TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return c->HasFilterMRUItemsPopup() && c->FilterMRUItemsPopup()->PopupVisible(); }));
  TcxGridFilterMRUItemsPopup* popup = c->FilterMRUItemsPopup();
  ASSERT_TRUE(RunUntil([&] { return !GetUpdateRect(popup->Handle(), nullptr, FALSE); }));
  ASSERT_EQ(popup->ListBox()->Items()->Count(), 1);
  EXPECT_EQ(popup->ListBox()->Items()->Strings(0), "(Region = North)");
  TcxInnerListBox* inner = popup->ListBox()->InnerListBox();
  const TRect line = inner->ItemRect(0);
  EXPECT_EQ(inner->ClientToScreen(line.TopLeft()).X + popup->ListBox()->TextIndentLeft, text.X);
  const TRect bounds = popup->BoundsRect();
  TRect work;
  MonitorWorkAreaAt(bounds.TopLeft(), work);
  EXPECT_TRUE(bounds.Left >= work.Left && bounds.Right <= work.Right && bounds.Top >= work.Top && bounds.Bottom <= work.Bottom);
  EXPECT_LE(bounds.Right, site->ClientToScreen(TPoint(site->ClientWidth(), 0)).X);
  THeadlessBackend::SaveScreenPng(testing_support::SheetPath("gridviews_sdl_filter_mru.png"));
  ClickAt(inner, TPoint(line.Left + 20, (line.Top + line.Bottom) / 2));
  EXPECT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 13; }));
}

// Makes the rows area `whole` rows and a half high, rows being as high as the view's first row.
void MakeRowsAreaShowALastRowInPart(TcxGridDBTableView* view, TForm* form, Integer whole) {
  TcxCustomGridRecordsViewInfo* records = view->GetViewInfo()->RecordsViewInfo();
  const Integer rowHeight = records->Items(0)->Bounds.Height();
  const Integer grow = whole * rowHeight + rowHeight / 2 - records->ContentBounds.Height();
  form->SetBounds(form->Left(), form->Top(), form->Width(), form->Height() + grow);
  view->Control()->SetBounds(view->Control()->Left(), view->Control()->Top(), view->Control()->Width(),
                             view->Control()->Height() + grow);
}

// The road a user took: rows sorted and scrolled to the end, then a filter leaving more rows
// than fit, in a rows area that shows its last row in part. The view comes back to its first
// records and the partly shown row is painted like the others.
TEST(SdlTableViewTest, DISABLED_AFilterBringingAScrolledGridBackPaintsItsPartlyShownRow) {
  TShownRegionsGrid shown("korvan_sdl_filter_part", 7, 460);
  TForm* form = shown.form;
  TcxGridDBTableView* view = shown.view;
  TcxGridTableController* c = view->GetController();
  TcxGridSite* site = view->Site();
  auto painted = [&] { return !GetUpdateRect(site->Handle(), nullptr, FALSE); };

  // The records area made 13 and a half rows high below the filter bar.
  view->DataController()->Filter()->AddItem(nullptr, view->GetColumn(0), foEqual, Variant("North"), "North");
  view->DataController()->Filter()->SetActive(true);
  ASSERT_TRUE(RunUntil([&] { return view->GetViewInfo()->FilterViewInfo()->Visible && painted(); }));
  MakeRowsAreaShowALastRowInPart(view, form, 13);
  view->DataController()->Filter()->SetActive(false);
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 100 && painted(); }));

  // Sorted by Amount by a click on its header, scrolled to the end by Ctrl+End.
  TcxGridColumnHeaderViewInfo* header = view->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(2);
  ClickAt(site, TPoint(header->Bounds.Left + 6, header->Bounds.Top + 4));
  ASSERT_TRUE(RunUntil([&] { return view->GetColumn(2)->SortOrder() == soAscending && painted(); }));
  desktopcheck::XdotoolAndWait("key --clearmodifiers ctrl+End");
  ASSERT_TRUE(RunUntil([&] { return c->TopRecordIndex() > 50 && painted(); }));

  // "North" chosen in the Region column's filter drop-down.
  ChooseInFirstColumnsFilter(view, "North");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 15 && painted(); }));
  ASSERT_EQ(c->TopRecordIndex(), 0);
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_filter_part_row.png"));

  // Every row shown, the partly shown one too, carries its text: not only the background.
  TcxCustomGridRecordsViewInfo* records = view->GetViewInfo()->RecordsViewInfo();
  const Integer rowHeight = records->Items(0)->Bounds.Height();
  ASSERT_EQ(records->VisibleCount, 13);
  TSurface pixels;
  ASSERT_TRUE(THeadlessBackend::CopyWindowPixels(site->Handle(), pixels, true));
  const TRect area = records->ContentBounds;
  const uint32_t background = pixels.At(area.Right - 2, area.Bottom - 2);
  for (Integer row = 0; row <= 13; ++row) {
    const Integer top = area.Top + row * rowHeight + 1;
    const Integer bottom = std::min(area.Bottom, top + rowHeight - 2);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = area.Left + 2; x < area.Left + 60; ++x) ink += pixels.At(x, y) != background;
    EXPECT_GT(ink, 0) << "row " << row << " shows nothing";
  }
}

// Real clicks on the visible part of the partly shown last row: on a record it focuses the
// record, on a group row's expand button it expands the group; either way the row scrolls
// fully into view.
TEST(SdlTableViewTest, DISABLED_AClickOnThePartlyShownLastRowFocusesItOrExpandsItsGroup) {
  TShownRegionsGrid shown("korvan_sdl_part_click", 7, 360);
  TForm* form = shown.form;
  TcxGridDBTableView* view = shown.view;
  TcxGridTableController* c = view->GetController();
  TcxGridSite* site = view->Site();
  auto painted = [&] { return !GetUpdateRect(site->Handle(), nullptr, FALSE); };
  auto rows = [&] { return view->GetViewInfo()->RecordsViewInfo(); };
  // The partly shown last row.
  auto lastRow = [&] { return rows()->Items(rows()->VisibleCount); };

  MakeRowsAreaShowALastRowInPart(view, form, 10);
  ASSERT_TRUE(RunUntil([&] { return rows()->VisibleCount == 10 && painted(); }));
  TcxCustomGridRecordViewInfo* last = lastRow();
  ASSERT_GT(last->Bounds.Bottom, rows()->ContentBounds.Bottom);
  ClickAt(site, TPoint(last->Bounds.Left + 30, (last->Bounds.Top + rows()->ContentBounds.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return c->FocusedRowIndex() == 10 && painted(); }));
  EXPECT_EQ(c->TopRecordIndex(), 1);
  EXPECT_LE(rows()->GetViewInfoOfRecord(c->FocusedRecord())->Bounds.Bottom, rows()->ContentBounds.Bottom);
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_part_row_clicked.png"));

  // Grouped by City: a group row for each record, all collapsed; the last one shows in part.
  view->GetColumn(1)->SetGroupIndex(0);
  c->SetTopRecordIndex(0);
  ASSERT_TRUE(RunUntil([&] { return dynamic_cast<TcxGridGroupRowViewInfo*>(rows()->Items(0)) && painted(); }));
  MakeRowsAreaShowALastRowInPart(view, form, 10);
  ASSERT_TRUE(RunUntil([&] { return rows()->VisibleCount == 10 && c->TopRecordIndex() == 0 && painted(); }));
  last = lastRow();
  ASSERT_NE(dynamic_cast<TcxGridGroupRowViewInfo*>(last), nullptr);
  const Integer index = last->GridRecord()->Index();
  const TRect button = last->ExpandButtonBounds;
  const Integer bottom = std::min(button.Bottom, rows()->ContentBounds.Bottom);
  ASSERT_LT(button.Top + 2, bottom) << "a part of the button shows";
  ClickAt(site, TPoint((button.Left + button.Right) / 2, (button.Top + bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return view->GetViewData()->GetRow(index)->GetExpanded() && painted(); }));
  EXPECT_EQ(c->TopRecordIndex(), 1);
  TcxCustomGridRecordViewInfo* expanded = rows()->GetViewInfoOfRecord(view->GetViewData()->GetRow(index));
  ASSERT_NE(expanded, nullptr);
  EXPECT_LE(expanded->Bounds.Bottom, rows()->ContentBounds.Bottom);
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_part_row_expanded.png"));
}

// Numeric-pad plus and minus typed on the keyboard expand and collapse the focused group row.
TEST(SdlTableViewTest, DISABLED_NumericPadPlusAndMinusExpandAndCollapseTheFocusedGroupRow) {
  TShownRegionsGrid shown("korvan_sdl_keypad", 7, 360);
  TForm* form = shown.form;
  TcxGridDBTableView* view = shown.view;
  TcxGridTableController* c = view->GetController();
  TcxGridSite* site = view->Site();
  view->GetColumn(0)->SetGroupIndex(0);  // North and South, collapsed
  ASSERT_TRUE(RunUntil([&] { return view->DataController()->RowCount() == 2; }));
  TcxCustomGridRecordViewInfo* north = view->GetViewInfo()->RecordsViewInfo()->Items(0);
  ClickAt(site, TPoint(north->Bounds.Left + 60, (north->Bounds.Top + north->Bounds.Bottom) / 2));
  ASSERT_TRUE(RunUntil([&] { return site->Focused() && c->FocusedRowIndex() == 0; }));
  auto expanded = [&] { return view->GetViewData()->GetRow(0)->GetExpanded(); };
  ASSERT_FALSE(expanded());
  struct {
    const char* key;
    bool expandedAfter;
    Integer rows;
  } steps[] = {{"KP_Add", true, 2 + 15}, {"KP_Subtract", false, 2}, {"KP_Add", true, 2 + 15}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    desktopcheck::XdotoolAndWait(String("key ") + step.key);
    ASSERT_TRUE(RunUntil([&] { return expanded() == step.expandedAfter; }));
    EXPECT_EQ(view->DataController()->RowCount(), step.rows);
    EXPECT_EQ(c->FocusedRowIndex(), 0);
  }
  THeadlessBackend::SaveWindowPng(form->Handle(), testing_support::SheetPath("gridviews_sdl_keypad_expanded.png"));
}

}  // namespace
