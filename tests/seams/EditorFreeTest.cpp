// An in-place editor of a grid view open while program code frees what holds the view: the
// level, the view, the grid, the tab sheet or page control the grid is on, the dock panel it is
// in, the form. The editor closes as part of the free (its text written when it converts and
// dropped when it does not), the free completes, and the record's edit ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "db/DB.h"
#include "db/MemDataSet.h"
#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"
#include "editors/cxEdit.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridDBDataDefinitions.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridDBTableView.h"
#include "korvan/Korvan.h"
#include "pagecontrol/cxPC.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// The banded and card views over a data set (the library has the table view's only).
class TEditorFreeBandedView : public TcxGridBandedTableView {
  KORVAN_CLASS(TEditorFreeBandedView, TcxGridBandedTableView)

 public:
  using TcxGridBandedTableView::TcxGridBandedTableView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};
KORVAN_IMPLEMENT_CLASS(TEditorFreeBandedView)

class TEditorFreeCardView : public TcxGridCardView {
  KORVAN_CLASS(TEditorFreeCardView, TcxGridCardView)

 public:
  using TcxGridCardView::TcxGridCardView;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDBDataController>(); }
};
KORVAN_IMPLEMENT_CLASS(TEditorFreeCardView)

enum Host { kTable, kGrouped, kBanded, kCard };
enum Place { kOnForm, kOnPage, kInDockPanel };
enum What { kLevel, kView, kGrid, kPage, kPageControl, kDockPanel, kDockSite, kForm };
const char* const kHostNames[] = {"table", "grouped table", "banded table", "card"};
const char* const kPlaceNames[] = {"on the form", "on a tab sheet", "in a dock panel"};
const char* const kWhatNames[] = {"level", "view", "grid", "tab sheet", "page control", "dock panel", "dock site",
                                  "form"};

class EditorHandlerFreesTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeKorvan();
  }
  void TearDown() override {
    Pump();
    FinalizeDockingController();
    THeadlessFixture::TearDown();
  }
};

// A form with a grid of the host's kind at the place, over Country, City and Amount of four
// records; everything but the data is the form's.
struct TEditedGrid {
  TMemDataSet ds{nullptr};
  TDataSource source{nullptr};
  TForm* form = nullptr;
  TcxPageControl* pages = nullptr;
  TcxTabSheet* sheet = nullptr;
  TdxDockSite* site = nullptr;
  TdxDockPanel* panel = nullptr;
  TcxGrid* grid = nullptr;
  TcxGridLevel* level = nullptr;
  TcxCustomGridTableView* view = nullptr;

  TEditedGrid(Host host, Place place) {
    ds.AddFieldDef("Country", ftString, 20);
    ds.AddFieldDef("City", ftString, 20);
    ds.AddFieldDef("Amount", ftInteger);
    for (const auto& r : std::vector<std::vector<Variant>>{
             {"Norway", "Oslo", 1}, {"Italy", "Rome", 2}, {"Italy", "Milan", 3}, {"Peru", "Lima", 4}})
      ds.AppendRow(r);
    ds.Open();
    source.SetDataSet(&ds);
    form = new TForm(Application);
    form->SetBounds(100, 100, 460, 360);
    TWinControl* parent = form;
    if (place == kOnPage) {
      pages = new TcxPageControl(form);
      pages->SetBounds(0, 0, 440, 330);
      pages->SetParent(form);
      sheet = new TcxTabSheet(form);
      sheet->SetCaption("Data");
      sheet->SetPageControl(pages);
      parent = sheet;
    } else if (place == kInDockPanel) {
      site = new TdxDockSite(form);
      site->SetBounds(0, 0, 440, 330);
      site->SetParent(form);
      panel = new TdxDockPanel(form);
      panel->SetCaption("Data");
      panel->DockTo(site, dtClient, -1);
      parent = panel;
    }
    grid = new TcxGrid(form);
    grid->SetBounds(0, 0, 420, 290);
    grid->SetParent(parent);
    TClass cls = host == kBanded ? TEditorFreeBandedView::StaticClass()
                 : host == kCard ? TEditorFreeCardView::StaticClass()
                                 : TcxGridDBTableView::StaticClass();
    view = static_cast<TcxCustomGridTableView*>(grid->CreateView(cls));
    level = grid->Levels()->Add();
    level->SetGridView(view);
    if (host == kBanded) static_cast<TcxGridBandedTableView*>(view)->Bands()->Add()->SetCaption("Band");
    view->TableOptionsData()->SetEditing(true);
    auto* dc = static_cast<TcxGridDBDataController*>(view->DataController());
    dc->SetDataSource(&source);
    dc->CreateAllItems();
    for (Integer i = 0; i < view->ItemCount(); ++i)
      if (auto* column = dynamic_cast<TcxGridColumn*>(view->Items(i))) column->SetWidth(90);
    if (host == kGrouped) {
      static_cast<TcxGridColumn*>(view->Items(0))->SetGroupIndex(0);
      view->DataController()->Groups()->FullExpand();
    }
    form->Show();
  }
  TcxCustomGridTableController* Controller() const {
    return static_cast<TcxCustomGridTableController*>(view->Controller());
  }
};

// The table of what goes x where the grid is x the view's kind x what was typed: a convertible
// Amount is written, one that does not convert is dropped and the record keeps its old one, and
// a City typed before into the same record is written either way. (Freeing the level ended the
// program: its view left the grid before it went, so the editor closed as on a plain focus
// change and the conversion error came out of the level's destructor.)
TEST_F(EditorHandlerFreesTest, AFreeOfWhatHoldsTheViewClosesItsEditorAndCompletes) {
  struct Typed {
    const char* amount;
    Integer amountAfter;
  };
  const Typed typed[] = {{"7", 7}, {"-", 2}};
  const std::vector<What> whatByPlace[] = {
      {kLevel, kView, kGrid, kForm},
      {kLevel, kView, kGrid, kPage, kPageControl, kForm},
      {kLevel, kView, kGrid, kDockPanel, kDockSite, kForm},
  };
  for (Place place : {kOnForm, kOnPage, kInDockPanel})
    for (What what : whatByPlace[place])
      for (Host host : {kTable, kGrouped, kBanded, kCard})
        for (const Typed& t : typed)
          for (bool cityTyped : {false, true}) {
            SCOPED_TRACE(String(kWhatNames[what]) + " freed, " + kHostNames[host] + " " + kPlaceNames[place] +
                         ", Amount typed \"" + t.amount + "\"" + (cityTyped ? ", City typed before" : ""));
            TEditedGrid g(host, place);
            TWeakRef<TForm> form(g.form);
            Pump();
            TcxCustomGridTableController* c = g.Controller();
            ASSERT_TRUE(g.view->DataController()->ChangeFocusedRecordIndex(1));  // Rome, 2
            g.view->Site()->SetFocus();
            Pump();
            auto edit = [&](Integer item, const char* text) {
              c->SetFocusedItem(g.view->Items(item));
              S().PressKey(VK_F2);
              ASSERT_TRUE(c->IsEditing());
              S().PressKey(VK_END);
              for (int i = 0; i < 8; ++i) S().PressKey(VK_BACK);
              S().TypeText(text);
              ASSERT_EQ(VarToStr(c->EditingController()->Edit()->GetDisplayValue()), text);
            };
            if (cityTyped) edit(1, "Bergen");
            edit(2, t.amount);
            TObject* freed = nullptr;
            switch (what) {
              case kLevel: freed = g.level; break;
              case kView: freed = g.view; break;
              case kGrid: freed = g.grid; break;
              case kPage: freed = g.sheet; break;
              case kPageControl: freed = g.pages; break;
              case kDockPanel: freed = g.panel; break;
              case kDockSite: freed = g.site; break;
              case kForm: freed = g.form; break;
            }
            EXPECT_NO_THROW(freed->Free());
            Pump();
            EXPECT_EQ(g.ds.State(), dsBrowse);
            EXPECT_EQ(g.ds.FieldByName("City")->AsString(), cityTyped ? "Bergen" : "Rome");
            EXPECT_EQ(g.ds.FieldByName("Amount")->AsInteger(), t.amountAfter);
            if (what == kLevel) {
              // The view stays, out of the grid, its editor closed.
              EXPECT_FALSE(c->IsEditing());
              EXPECT_EQ(g.view->Level(), nullptr);
            }
            if (form) {
              form->Invalidate();
              Pump();
              form->Free();
            }
          }
}

}  // namespace
