// Handlers of a table view that free or close what the view is using: the clicked record, the
// data set, the data source, the view, the grid, the form; and what such a free looks like to
// everyone else while the view is still busy (the freed item is gone from the lists and its
// name is free at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TableViewTestSupport.h"
#include "editors/cxEdit.h"
#include "grid/cxGridCustomTableController.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"

using namespace korvan;

namespace {

using gridviewstest::TShownView;

class HandlerFreesTest : public testing_support::THeadlessFixture {
 protected:
  // The centre of the first data cell of the view's `column`, in the site's coordinates
  // (grouped views: the first data row under the first group row).
  static POINT DataCellCenter(TcxGridDBTableView* v, Integer column, Integer row = 0) {
    auto* info = static_cast<TcxGridTableViewInfo*>(v->ViewInfo());
    TcxCustomGridRecordsViewInfo* rows = info->RecordsViewInfo();
    Integer seen = 0;
    for (Integer i = 0; i < rows->Count(); ++i) {
      auto* data = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Items(i));
      if (!data) continue;
      if (seen++ < row) continue;
      if (TcxGridTableDataCellViewInfo* cell = data->GetCellViewInfoByItem(v->GetColumn(column)))
        return Center(cell->Bounds);
    }
    ADD_FAILURE() << "no data cell of column " << column << " in row " << row;
    return POINT{0, 0};
  }
  // A table view of its own records on a new top level of a grid on a new form (not shown).
  static TcxGridTableView* NewTableViewOnForm(TForm*& form) {
    form = new TForm(Application);
    form->SetBounds(100, 100, 520, 420);
    auto* grid = new TcxGrid(form);
    grid->SetBounds(10, 10, 480, 360);
    grid->SetParent(form);
    auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    return view;
  }
};

// A click handler of a grouped view that deletes the clicked record, closes or frees the data
// set, or frees the data source: the click ends on whatever is left, and the view shows the
// data set's records afterwards. (The cell went on with its freed view info after the handler.)
TEST_F(HandlerFreesTest, ACellClickHandlerMayDeleteTheRecordOrEndTheData) {
  struct Case {
    const char* name;
    std::function<void(TShownView&)> act;
    Integer recordsAfter;  // -1: the view has no data set left
  };
  const Case cases[] = {
      {"deletes the clicked record", [](TShownView& s) { s.ds.Delete(); }, 3},
      {"closes the data set", [](TShownView& s) { s.ds.Close(); }, 0},
      {"unbinds the data source", [](TShownView& s) { s.source.SetDataSet(nullptr); }, 0},
  };
  for (const Case& c : cases)
    for (Integer row : {0, 1, 2}) {
      SCOPED_TRACE(String(c.name) + ", row " + IntToStr(row));
      TShownView s([](TcxGridDBTableView* v) {
        v->GetColumn(0)->SetGroupIndex(0);
        v->DataController()->Groups()->FullExpand();
      });
      TcxGridDBTableView* v = s.view;
      Pump();
      int calls = 0;
      v->OnCellClick = [&](TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState, bool&) {
        if (calls++ == 0) c.act(s);
      };
      S().Click(v->Site()->Handle(), DataCellCenter(v, 1, row));
      Pump();
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(v->DataController()->GetRecordCount(), c.recordsAfter);
      v->Site()->Invalidate();
      Pump();
    }
}

// Handlers that free what the data comes from or the view itself, on the roads a user takes: a
// click on a cell, F2 on the focused cell (OnEditing), a focus change, a scroll, a custom draw, a
// change of the data.
// Nothing freed is touched afterwards (the sanitizer build and the test allocator see it), and
// what is left works.
TEST_F(HandlerFreesTest, AHandlerMayFreeTheDataSetTheSourceTheViewTheGridOrTheForm) {
  enum What { kDataSet, kSource, kView, kGrid, kForm };
  enum Road { kClick, kClickFocused, kEditing, kFocus, kScroll, kCustomDraw, kDataChange };
  const char* whatNames[] = {"data set", "data source", "view", "grid", "form"};
  const char* roadNames[] = {"cell click", "click on the focused cell", "F2 editing", "focus change", "scroll",
                             "custom draw", "data change"};
  InitializeADODB();
  InitializeCxGridDBTableView();
  for (What what : {kDataSet, kSource, kView, kGrid, kForm})
    for (Road road : {kClick, kClickFocused, kEditing, kFocus, kScroll, kCustomDraw, kDataChange}) {
      SCOPED_TRACE(String(whatNames[what]) + " freed by " + roadNames[road]);
      // Everything may be freed, so it is made here rather than by TShownView.
      auto* ds = new TMemDataSet(nullptr);
      ds->AddFieldDef("Country", ftString, 20);
      ds->AddFieldDef("City", ftString, 20);
      ds->AddFieldDef("Amount", ftInteger);
      for (Integer i = 0; i < 40; ++i)
        ds->AppendRow({Variant("C" + IntToStr(i % 3)), Variant("T" + IntToStr(i)), Variant(i)});
      ds->Open();
      auto* source = new TDataSource(nullptr);
      source->SetDataSet(ds);
      auto* f = new TForm(Application);
      f->SetBounds(100, 100, 420, 320);
      auto* grid = new TcxGrid(f);
      grid->SetBounds(10, 10, 380, 260);
      grid->SetParent(f);
      auto* v = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
      grid->Levels()->Add()->SetGridView(v);
      v->GetOptionsData()->SetEditing(true);
      v->GetDataController()->SetDataSource(source);
      v->GetDataController()->CreateAllItems();
      for (Integer i = 0; i < v->GetColumnCount(); ++i) v->GetColumn(i)->SetWidth(70);
      f->Show();
      TWeakRef<TForm> form(f);
      TWeakRef<TMemDataSet> dsAlive(ds);
      TWeakRef<TDataSource> sourceAlive(source);
      Pump();
      int calls = 0;
      auto act = [&] {
        if (calls++ > 0) return;
        switch (what) {
          case kDataSet: dsAlive->Free(); break;
          case kSource: sourceAlive->Free(); break;
          case kView: v->Free(); break;
          case kGrid: v->Control()->Free(); break;
          case kForm: form->Free(); break;
        }
      };
      switch (road) {
        case kClick:
          v->OnCellClick = [&](TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState,
                               bool&) { act(); };
          S().Click(v->Site()->Handle(), DataCellCenter(v, 1, 1));
          break;
        case kClickFocused:
          // The click on the focused cell goes on to open its editor after the handler (the
          // editor waits for the mouse to come up).
          v->TableOptionsBehavior()->SetImmediateEditor(false);
          S().Click(v->Site()->Handle(), DataCellCenter(v, 1, 1));
          Pump();
          Advance(1000);  // no double click
          v->OnCellClick = [&](TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState,
                               bool&) { act(); };
          S().Click(v->Site()->Handle(), DataCellCenter(v, 1, 1));
          break;
        case kEditing:
          v->OnEditing = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, bool&) { act(); };
          S().Click(v->Site()->Handle(), DataCellCenter(v, 1, 1));
          Pump();
          S().PressKey(VK_F2);
          break;
        case kFocus:
          v->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*,
                                          bool) { act(); };
          S().Click(v->Site()->Handle(), DataCellCenter(v, 1, 2));
          break;
        case kScroll:
          v->OnTopRecordIndexChanged = [&](TObject*) { act(); };
          S().PressKey(VK_NEXT);
          S().PressKey(VK_NEXT);
          break;
        case kCustomDraw:
          v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { act(); };
          v->Site()->Invalidate();
          break;
        case kDataChange:
          v->DataController()->OnDataChanged = [&](TObject*) { act(); };
          ds->Edit();
          if (dsAlive && ds->State() == dsEdit) ds->FieldByName("City")->SetAsString("Changed");
          if (dsAlive && ds->State() == dsEdit) ds->Post();
          break;
      }
      Pump();
      EXPECT_GE(calls, 1);
      if (form) {
        form->Invalidate();
        Pump();
      }
      if (form) form->Free();
      if (dsAlive) dsAlive->Free();
      if (sourceAlive) sourceAlive->Free();
    }
}

}  // namespace

namespace {

// Free() means the same inside a handler as outside it: the freed column leaves the view and
// its name at once, so a loop that frees the first column until none is left ends, and a new
// column may take the freed one's name (a freed column used to stay listed, and its name taken,
// until the paint was over).
TEST_F(HandlerFreesTest, AFreeInsideAHandlerTakesTheItemOutAtOnce) {
  struct Case {
    const char* name;
    std::function<void(TcxGridDBTableView*, TForm*)> inHandler;
    std::function<void(TcxGridDBTableView*, TForm*)> check;
  };
  const Case cases[] = {
      {"every column freed by a loop",
       [](TcxGridDBTableView* v, TForm*) {
         while (v->GetColumnCount() > 0) v->GetColumn(0)->Free();
       },
       [](TcxGridDBTableView* v, TForm*) { EXPECT_EQ(v->GetColumnCount(), 0); }},
      {"a column freed and one of its name made",
       [](TcxGridDBTableView* v, TForm* f) {
         TComponent* old = f->FindComponent("colQuantity");
         ASSERT_NE(old, nullptr);
         const Integer count = v->GetColumnCount();
         old->Free();
         EXPECT_EQ(f->FindComponent("colQuantity"), nullptr);
         EXPECT_EQ(v->GetColumnCount(), count - 1);
         auto* fresh = static_cast<TcxGridColumn*>(v->CreateItem());
         fresh->SetName("colQuantity");
         fresh->SetCaption("Quantity again");
       },
       [](TcxGridDBTableView* v, TForm* f) {
         auto* fresh = dynamic_cast<TcxGridColumn*>(f->FindComponent("colQuantity"));
         ASSERT_NE(fresh, nullptr);
         EXPECT_EQ(fresh->Caption(), "Quantity again");
         EXPECT_EQ(v->GetColumn(v->GetColumnCount() - 1), fresh);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShownView s([](TcxGridDBTableView* v) { v->GetColumn(2)->SetName("colQuantity"); });
    TcxGridDBTableView* v = s.view;
    Pump();
    int calls = 0;
    v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
      if (calls++ == 0) {
        EXPECT_NO_THROW(c.inHandler(v, s.form));
      }
    };
    v->Site()->Invalidate();
    Pump();
    ASSERT_GT(calls, 0);
    c.check(v, s.form);
    v->Site()->Invalidate();
    Pump();
  }
}

// A caption or a width that a handler sets while the view lays out (a content style, a data
// text) shows in that layout, not only in some later one.
TEST_F(HandlerFreesTest, ACaptionOrWidthSetDuringALayoutShowsInIt) {
  struct Case {
    const char* name;
    bool useStyleEvent;
  };
  for (const Case& c : {Case{"content style", true}, Case{"data text", false}}) {
    SCOPED_TRACE(c.name);
    TShownView s;
    TcxGridDBTableView* v = s.view;
    Pump();
    TcxGridColumn* column = v->GetColumn(1);
    bool armed = false;
    auto change = [&] {
      if (!armed) return;
      column->SetCaption("Town");
      column->SetWidth(111);
    };
    if (c.useStyleEvent)
      column->GetStyles()->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                   TcxCustomGridTableItem*, TcxStyle*&) { change(); };
    else
      column->OnGetDataText = [&](TcxCustomGridTableItem*, Integer, String&) { change(); };
    armed = true;
    v->QueueLayoutChange();
    Pump();
    EXPECT_EQ(s.HeaderText(1), "Town");
    auto* headers = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo();
    EXPECT_EQ(headers->GetItemViewInfo(1)->Bounds.Width(), 111);
    armed = false;
  }
}

}  // namespace

// A handler run by the layout a typed value starts changes a field's label: the reload that asks
// for posts the edit, and the records are read once (they were read twice, the data set's own
// reload inside the grid's).
TEST_F(HandlerFreesTest, AFieldChangedByAHandlerWhileAValueIsTypedReloadsOnce) {
  for (const char* field : {"Country", "City", "Amount"}) {
    SCOPED_TRACE(field);
    TShownView s;
    TcxGridDBTableView* v = s.view;
    bool armed = false;
    auto change = [&] {
      if (armed && s.ds.State() == dsEdit) s.ds.FindField(field)->SetDisplayLabel("Changed");
    };
    for (Integer i = 0; i < v->GetColumnCount(); ++i) {
      v->GetColumn(i)->OnGetDisplayText = [&](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) { change(); };
      v->GetColumn(i)->Styles()->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                          TcxCustomGridTableItem*, TcxStyle*&) { change(); };
    }
    Pump();
    s.ds.Edit();
    armed = true;
    s.ds.FieldByName("City")->SetAsString("Bergen");
    if (s.ds.State() == dsEdit) s.ds.Post();
    Pump();
    EXPECT_EQ(v->DataController()->GetRecordCount(), s.ds.RecordCount());
    EXPECT_EQ(s.ds.FieldByName("City")->AsString(), "Bergen");
  }
}

namespace {

// The program's own call raises the event, not a message: a handler of OnTopRecordIndexChanged
// frees the view or the grid while the controller's SetTopRecordIndex still runs on it. The call
// goes on with what the handler freed, and the next free inside the call (a queued change)
// released it under the call.
TEST_F(HandlerFreesTest, AHandlerOfAProgramsCallMayFreeTheViewOrTheGrid) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "the grid" : "the view");
    TShownView s([](TcxGridDBTableView* v) { v->Control()->SetHeight(60); });
    TcxGridDBTableView* v = s.view;
    Pump();
    TWeakRef<TObject> freed(grid ? static_cast<TObject*>(v->Control()) : v);
    int calls = 0;
    v->OnTopRecordIndexChanged = [&](TObject*) {
      ++calls;
      if (grid) v->Control()->Free();
      else v->Free();
    };
    v->GetController()->SetTopRecordIndex(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(freed.Get(), nullptr);
    Pump();
    s.form->Invalidate();
    Pump();
  }
}

}  // namespace

// A form holds a panel, the panel a grid, and a value is being typed into a cell. Program code
// (plain code between events, a timer's handler, the idle handler) frees the grid, its view, the
// edited column, the panel or the form: the editor closes as part of the free, its text written
// into the data set when it converts and dropped when it does not, and the free completes. (It
// raised EAbort out of a destructor, which ended the program, or the conversion error out of
// Free, which left the column alive.) Where the view goes, the record's edit ends as when the
// focus leaves the view; a freed column leaves the record being edited in the view that stays.
TEST_F(HandlerFreesTest, AFreeClosesAnOpenEditorAndCompletes) {
  enum What { kGrid, kView, kColumn, kPanel, kForm };
  enum Road { kPlain, kTimer, kIdle };
  const char* whatNames[] = {"grid", "view", "edited column", "panel", "form"};
  const char* roadNames[] = {"plain code", "a timer", "the idle handler"};
  struct Typed {
    const char* text;
    Integer amountAfter;  // what the data set holds afterwards: the typed value, or the old one
  };
  const Typed typed[] = {{"7", 7}, {"-", 2}};
  InitializeADODB();
  InitializeCxGridDBTableView();
  for (What what : {kGrid, kView, kColumn, kPanel, kForm})
    for (Road road : {kPlain, kTimer, kIdle})
      for (const Typed& t : typed) {
        SCOPED_TRACE(String(whatNames[what]) + " freed by " + roadNames[road] + ", typed \"" + t.text + "\"");
        TMemDataSet ds(nullptr);
        TDataSource source(nullptr);
        auto* f = new TForm(Application);
        f->SetBounds(100, 100, 420, 320);
        auto* panel = new TPanel(f);
        panel->SetBounds(0, 0, 400, 280);
        panel->SetParent(f);
        auto* grid = new TcxGrid(f);
        grid->SetBounds(10, 10, 380, 260);
        grid->SetParent(panel);
        auto* v = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
        grid->Levels()->Add()->SetGridView(v);
        gridviewstest::BindCityRows(v, ds, source, gridviewstest::FourCityRows());
        for (Integer i = 0; i < v->GetColumnCount(); ++i) v->GetColumn(i)->SetWidth(70);
        f->Show();
        TWeakRef<TForm> form(f);
        Pump();
        // The Amount of the second record (Rome, 2).
        S().Click(v->Site()->Handle(), DataCellCenter(v, 2, 1));
        Pump();
        S().PressKey(VK_F2);
        auto* controller = static_cast<TcxGridTableController*>(v->Controller());
        ASSERT_TRUE(controller->IsEditing());
        S().PressKey(VK_BACK);
        S().TypeText(t.text);
        ASSERT_EQ(VarToStr(controller->EditingController()->Edit()->GetDisplayValue()), t.text);
        auto freeIt = [&] {
          switch (what) {
            case kGrid: grid->Free(); break;
            case kView: v->Free(); break;
            case kColumn: v->GetColumn(2)->Free(); break;
            case kPanel: panel->Free(); break;
            case kForm: f->Free(); break;
          }
        };
        int calls = 0;
        switch (road) {
          case kPlain:
            ++calls;
            EXPECT_NO_THROW(freeIt());
            break;
          case kTimer: {
            TFreePtr<TTimer> timer(new TTimer(nullptr));
            timer->SetInterval(10);
            timer->SetOnTimer([&](TObject*) {
              if (calls++ == 0) freeIt();
            });
            Advance(15);
            break;
          }
          case kIdle:
            Application->OnIdle = [&](TObject*, bool& done) {
              if (calls++ == 0) freeIt();
              done = true;
            };
            Application->DoIdle();
            Application->OnIdle = nullptr;
            break;
        }
        Pump();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ds.FieldByName("City")->AsString(), "Rome");
        EXPECT_EQ(ds.FieldByName("Amount")->AsInteger(), t.amountAfter);
        if (what == kColumn) {
          EXPECT_EQ(ds.State(), dsEdit);
          EXPECT_FALSE(controller->IsEditing());
          EXPECT_EQ(v->GetColumnCount(), 2);
          form->Invalidate();
          Pump();
        } else {
          EXPECT_EQ(ds.State(), dsBrowse);
        }
        if (form) form->Free();
      }
}

// F2 or Enter on a focused cell asks OnEditing first; a handler that closes or frees the data
// set, frees the data source or unbinds it (a data-set table view, plain or grouped), or that
// empties the data or deletes the focused record (banded and card views), makes the records
// anew, the one the key reached among them. Nothing of it is touched afterwards (the row read on
// with its own keys on the freed row: only the sanitizer build saw it), and the view goes on with
// what is left.
TEST_F(HandlerFreesTest, AnEditingHandlerMayChangeTheDataUnderTheKeyThatOpensTheEditor) {
  enum View { kDBTable, kDBGrouped, kBanded, kCard };
  enum Act { kCloseDataSet, kFreeDataSet, kFreeSource, kUnbindSource, kEmpty, kDeleteFocused };
  struct Case {
    View view;
    Act act;
    Integer recordsAfter;
  };
  const char* viewNames[] = {"data-set table", "grouped data-set table", "banded", "card"};
  const char* actNames[] = {"closes the data set", "frees the data set", "frees the source", "unbinds the source",
                            "empties the data", "deletes the focused record"};
  const Case cases[] = {
      {kDBTable, kCloseDataSet, 0},   {kDBTable, kFreeDataSet, 0},    {kDBTable, kFreeSource, 0},
      {kDBTable, kUnbindSource, 0},   {kDBGrouped, kCloseDataSet, 0}, {kDBGrouped, kFreeDataSet, 0},
      {kDBGrouped, kFreeSource, 0},   {kDBGrouped, kUnbindSource, 0}, {kBanded, kEmpty, 0},
      {kBanded, kDeleteFocused, 3},   {kCard, kEmpty, 0},             {kCard, kDeleteFocused, 3},
  };
  InitializeADODB();
  InitializeCxGridDBTableView();
  InitializeCxGridBandedTableView();
  InitializeCxGridCardView();
  for (const Case& c : cases)
    for (Word key : {Word(VK_F2), Word(VK_RETURN)}) {
      SCOPED_TRACE(String(viewNames[c.view]) + " view, the handler " + actNames[c.act] +
                   (key == VK_F2 ? ", F2" : ", Enter"));
      auto* f = new TForm(Application);
      f->SetBounds(100, 100, 520, 420);
      auto* grid = new TcxGrid(f);
      grid->SetBounds(10, 10, 480, 360);
      grid->SetParent(f);
      TWeakRef<TMemDataSet> ds;
      TWeakRef<TDataSource> source;
      TcxGridLevel* level = grid->Levels()->Add();
      TcxCustomGridTableView* v = nullptr;
      if (c.view == kDBTable || c.view == kDBGrouped) {
        auto* table = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
        level->SetGridView(table);
        auto* data = new TMemDataSet(nullptr);
        auto* link = new TDataSource(nullptr);
        data->AddFieldDef("Country", ftString, 20);
        data->AddFieldDef("City", ftString, 20);
        data->AddFieldDef("Amount", ftInteger);
        for (const auto& r : gridviewstest::FourCityRows()) data->AppendRow(r);
        data->Open();
        link->SetDataSet(data);
        table->GetDataController()->SetDataSource(link);
        table->GetDataController()->CreateAllItems();
        if (c.view == kDBGrouped) {
          table->GetColumn(0)->SetGroupIndex(0);
          table->DataController()->Groups()->FullExpand();
        }
        ds = TWeakRef<TMemDataSet>(data);
        source = TWeakRef<TDataSource>(link);
        v = table;
      } else {
        if (c.view == kBanded) {
          auto* banded = static_cast<TcxGridBandedTableView*>(grid->CreateView(TcxGridBandedTableView::StaticClass()));
          level->SetGridView(banded);
          banded->Bands()->Add();
          for (Integer i = 0; i < 3; ++i) banded->CreateColumn()->Position()->SetBandIndex(0);
          v = banded;
        } else {
          auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
          level->SetGridView(cards);
          for (Integer i = 0; i < 3; ++i) cards->CreateRow();
          v = cards;
        }
        TcxCustomDataController* dc = v->DataController();
        dc->SetRecordCount(4);
        for (Integer r = 0; r < 4; ++r)
          for (Integer i = 0; i < 3; ++i) dc->SetValue(r, i, Variant("R" + IntToStr(r) + "C" + IntToStr(i)));
      }
      f->Show();
      Pump();
      auto* controller = static_cast<TcxCustomGridTableController*>(v->Controller());
      // The second data row (under the first group row when grouped), its second cell.
      controller->FocusRowAtIndex(c.view == kDBGrouped ? 2 : 1);
      v->Items(1)->SetFocused(true);
      Focus(v->Site());
      ASSERT_TRUE(controller->FocusedRecord() && controller->FocusedRecord()->IsDataRecord());
      ASSERT_FALSE(controller->IsEditing());
      int calls = 0;
      v->OnEditing = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, bool&) {
        if (calls++ > 0) return;
        switch (c.act) {
          case kCloseDataSet: ds->Close(); break;
          case kFreeDataSet: ds->Free(); break;
          case kFreeSource: source->Free(); break;
          case kUnbindSource: source->SetDataSet(nullptr); break;
          case kEmpty: v->DataController()->SetRecordCount(0); break;
          case kDeleteFocused: v->DataController()->DeleteFocused(); break;
        }
      };
      S().PressKey(key);
      Pump();
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(std::max<Integer>(v->DataController()->GetRecordCount(), 0), c.recordsAfter);
      f->Invalidate();
      Pump();
      f->Free();
      if (ds) ds->Free();
      if (source) source->Free();
    }
}

// Program code frees the focused column, and the focus-change handler that this raises frees
// the view, its grid or its form: the column still leaves the view, and nothing of the freed
// view is touched afterwards (the view was destroyed under the column's withdrawal).
TEST_F(HandlerFreesTest, AFocusHandlerMayFreeTheViewWhileProgramCodeFreesAColumn) {
  enum What { kView, kGrid, kForm };
  const char* whatNames[] = {"view", "grid", "form"};
  for (What what : {kView, kGrid, kForm}) {
    SCOPED_TRACE(String("the handler frees the ") + whatNames[what]);
    gridviewstest::TShownView s;
    TcxGridDBTableView* v = s.view;
    Pump();
    v->GetColumn(1)->SetFocused(true);
    Pump();
    int calls = 0;
    v->OnFocusedItemChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomGridTableItem*) {
      if (calls++ > 0) return;
      switch (what) {
        case kView: v->Free(); break;
        case kGrid: v->Control()->Free(); break;
        case kForm: s.form->Free(); break;
      }
    };
    TWeakRef<TcxGridDBColumn> column(s.Column(1));
    EXPECT_NO_THROW(column->Free());
    Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(column);
  }
}

namespace {

// A custom-draw handler of a part of a view frees the view (or its form) while the view paints:
// the second handler of the same cell (the view's after the column's) and the handlers of the
// cells painted after it are not raised on the freed view; the paint draws on plainly. (Before,
// the next column header's, footer cell's or band header's handler, or the view's after the
// column's, was raised on the freed view.)
TEST_F(HandlerFreesTest, AViewFreedByACustomDrawHandlerRaisesNoMoreOfItsHandlers) {
  using TFree = std::function<void()>;
  enum Kind { kTable, kBanded, kCard };
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(TcxCustomGridTableView*, const TFree&)> install;
  };
  auto table = [](TcxCustomGridTableView* v) { return static_cast<TcxGridTableView*>(v); };
  const Case cases[] = {
      {"column headers", kTable, [&](auto* v, const TFree& free) {
         table(v)->OnCustomDrawColumnHeader = [free](auto&&...) { free(); };
       }},
      {"a column's header, then the view's", kTable, [&](auto* v, const TFree& free) {
         table(v)->GetColumn(1)->OnCustomDrawHeader = [free](auto&&...) { free(); };
         table(v)->OnCustomDrawColumnHeader = [free](auto&&...) { free(); };
       }},
      {"footer cells", kTable, [&](auto* v, const TFree& free) {
         table(v)->OnCustomDrawFooterCell = [free](auto&&...) { free(); };
       }},
      {"a column's footer cell, then the view's", kTable, [&](auto* v, const TFree& free) {
         table(v)->GetColumn(1)->OnCustomDrawFooterCell = [free](auto&&...) { free(); };
         table(v)->OnCustomDrawFooterCell = [free](auto&&...) { free(); };
       }},
      {"group cells", kTable, [&](auto* v, const TFree& free) {
         table(v)->OnCustomDrawGroupCell = [free](auto&&...) { free(); };
       }},
      {"indicator cells", kTable, [&](auto* v, const TFree& free) {
         table(v)->OnCustomDrawIndicatorCell = [free](auto&&...) { free(); };
       }},
      {"data cells", kTable, [](auto* v, const TFree& free) { v->OnCustomDrawCell = [free](auto&&...) { free(); }; }},
      {"a column's data cell, then the view's", kTable, [](auto* v, const TFree& free) {
         v->Items(1)->OnCustomDrawCell = [free](auto&&...) { free(); };
         v->OnCustomDrawCell = [free](auto&&...) { free(); };
       }},
      {"part backgrounds", kTable, [](auto* v, const TFree& free) {
         v->OnCustomDrawPartBackground = [free](auto&&...) { free(); };
       }},
      {"band headers", kBanded, [](auto* v, const TFree& free) {
         static_cast<TcxGridBandedTableView*>(v)->OnCustomDrawBandHeader = [free](auto&&...) { free(); };
       }},
      {"band and row backgrounds", kBanded, [](auto* v, const TFree& free) {
         v->OnCustomDrawPartBackground = [free](auto&&...) { free(); };
       }},
      {"a card row's cell, then the view's", kCard, [](auto* v, const TFree& free) {
         v->Items(1)->OnCustomDrawCell = [free](auto&&...) { free(); };
         v->OnCustomDrawCell = [free](auto&&...) { free(); };
       }},
  };
  InitializeCxGridTableView();
  InitializeCxGridBandedTableView();
  InitializeCxGridCardView();
  for (const Case& c : cases)
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(String(c.name) + (freeForm ? ", the form freed" : ", the view freed"));
      auto* f = new TForm(Application);
      f->SetBounds(100, 100, 520, 420);
      auto* grid = new TcxGrid(f);
      grid->SetBounds(10, 10, 480, 360);
      grid->SetParent(f);
      TcxCustomGridTableView* v = nullptr;
      switch (c.kind) {
        case kTable: {
          auto* t = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
          for (Integer i = 0; i < 3; ++i) t->CreateItem();
          for (Integer i = 1; i < 3; ++i) t->GetColumn(i)->Summary()->SetFooterKind(skCount);
          t->GetOptionsView()->SetFooter(true);
          t->GetOptionsView()->SetIndicator(true);
          v = t;
          break;
        }
        case kBanded: {
          auto* b = static_cast<TcxGridBandedTableView*>(grid->CreateView(TcxGridBandedTableView::StaticClass()));
          b->Bands()->Add();
          b->Bands()->Add();
          for (Integer i = 0; i < 3; ++i) b->CreateColumn()->Position()->SetBandIndex(i % 2);
          v = b;
          break;
        }
        case kCard: {
          auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
          for (Integer i = 0; i < 3; ++i) cards->CreateRow();
          v = cards;
          break;
        }
      }
      grid->Levels()->Add()->SetGridView(v);
      TcxCustomDataController* dc = v->DataController();
      dc->SetRecordCount(4);
      for (Integer r = 0; r < 4; ++r)
        for (Integer i = 0; i < 3; ++i) dc->SetValue(r, i, Variant("R" + IntToStr(r % 2) + "C" + IntToStr(i)));
      if (c.kind == kTable) {
        v->Items(0)->SetGroupIndex(0);
        dc->Groups()->FullExpand();
      }
      f->Show();
      TWeakRef<TForm> form(f);
      TWeakRef<TcxCustomGridTableView> view(v);
      Pump();
      int calls = 0;
      c.install(v, [&] {
        ++calls;
        if (freeForm && form) form->Free();
        else if (view) view->Free();
      });
      v->Site()->Invalidate();
      Pump();
      EXPECT_EQ(calls, 1) << "a handler was raised on the freed view";
      if (form) {
        form->Invalidate();
        Pump();
        form->Free();
      }
    }
}

// Columns and records a paint handler frees or deletes one after another, from one place, next
// to each other or apart: after each step, and once the view has painted again, every list
// they left reads as the ones left in their order (the view's columns and their indexes, the
// form's components, the data controller's items and each record's values, the headers shown).
TEST_F(HandlerFreesTest, ColumnsAndRecordsAHandlerTakesOutInARowLeaveTheOthersInOrder) {
  struct Case {
    const char* name;
    std::vector<int> columns;  // the places (at that moment) of the columns freed, in order
    std::vector<int> records;  // the same for the records deleted
  };
  const Case cases[] = {
      {"a run from one place", {3, 3, 3, 3}, {2, 2, 2}},
      {"a run backwards", {6, 5, 4, 3}, {4, 3, 2}},
      {"apart, then next to the first", {1, 7, 2, 5, 0}, {5, 0, 2, 1}},
      {"the last ones", {9, 8, 7}, {5, 4}},
      {"every one from the front", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  InitializeCxGridTableView();
  constexpr int kColumns = 10, kRecords = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* f = nullptr;
    TcxGridTableView* v = NewTableViewOnForm(f);
    TWeakRef<TForm> form(f);
    std::vector<TcxGridColumn*> columns;  // what the lists should read
    std::vector<int> records;             // each record left by its first index
    for (int i = 0; i < kColumns; ++i) {
      columns.push_back(static_cast<TcxGridColumn*>(v->CreateItem()));
      columns.back()->SetWidth(40);
    }
    TcxCustomDataController* dc = v->DataController();
    dc->SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r) {
      records.push_back(r);
      for (int i = 0; i < kColumns; ++i) dc->SetValue(r, i, Variant(r * 100 + i));
    }
    std::vector<int> columnOf(kColumns);  // each column's first index
    for (int i = 0; i < kColumns; ++i) columnOf[i] = i;
    auto check = [&](const String& when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(v->GetColumnCount(), Integer(columns.size()));
      ASSERT_EQ(dc->GetItemCount(), int(columns.size()));
      ASSERT_EQ(dc->GetRecordCount(), int(records.size()));
      std::vector<TcxGridColumn*> owned;
      for (Integer i = 0; i < f->ComponentCount(); ++i) {
        if (auto* col = dynamic_cast<TcxGridColumn*>(f->Components(i))) owned.push_back(col);
        EXPECT_EQ(f->Components(i)->ComponentIndex(), i);
      }
      EXPECT_EQ(owned, columns) << "the form's components";
      for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(v->GetColumn(Integer(i)), columns[i]) << "column " << i;
        EXPECT_EQ(columns[i]->Index(), Integer(i));
        EXPECT_EQ(dc->GetItem(int(i)), columns[i]) << "item " << i;
        for (std::size_t r = 0; r < records.size(); ++r)
          EXPECT_EQ(dc->GetValue(int(r), int(i)), Variant(records[r] * 100 + columnOf[i]))
              << "record " << r << ", item " << i;
      }
    };
    f->Show();
    Pump();
    int calls = 0;
    v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
      if (calls++ > 0) return;
      for (int at : c.columns) {
        columns[std::size_t(at)]->Free();
        columns.erase(columns.begin() + at);
        columnOf.erase(columnOf.begin() + at);
        check("column " + IntToStr(at) + " freed in the handler");
      }
      for (int at : c.records) {
        dc->DeleteRecord(at);
        records.erase(records.begin() + at);
        check("record " + IntToStr(at) + " deleted in the handler");
      }
    };
    v->Site()->Invalidate();
    Pump();
    ASSERT_GT(calls, 0);
    v->Site()->Invalidate();
    Pump();
    check("painted again");
    TcxGridHeaderViewInfo* headers = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo();
    ASSERT_EQ(headers->GetItemViewInfoCount(), Integer(columns.size()));
    for (Integer i = 0; i < headers->GetItemViewInfoCount(); ++i)
      EXPECT_EQ(headers->GetItemViewInfo(i)->Column(), columns[std::size_t(i)]) << "header " << i;
    if (form) form->Free();
  }
}

}  // namespace

// Columns freed one by one before the view paints again, by the program's own code or by a
// handler of an event it raises, in any order: the view lays out once, at the paint or at the
// first read of its layout, not once per column, and that layout shows the columns left.
TEST_F(HandlerFreesTest, ColumnsFreedBeforeAPaintLayTheViewOutOnce) {
  struct Case {
    const char* name;
    bool inHandler;
    bool readLayout;            // the layout is read before the paint
    std::vector<int> freed;     // the columns freed, by their first index, in order
  };
  const Case cases[] = {
      {"plain code, first to last", false, false, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"plain code, last to first, then the layout read", false, true, {9, 8, 7, 6, 5, 4, 3, 2}},
      {"a handler, apart", true, false, {5, 2, 9, 3, 8, 4, 7, 6}},
      {"a handler, then the layout read", true, true, {2, 9, 3, 8}},
  };
  InitializeCxGridTableView();
  constexpr int kColumns = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* f = nullptr;
    TcxGridTableView* v = NewTableViewOnForm(f);
    TWeakRef<TForm> form(f);
    std::vector<TcxGridColumn*> columns;
    for (int i = 0; i < kColumns; ++i) {
      columns.push_back(static_cast<TcxGridColumn*>(v->CreateItem()));
      columns.back()->SetWidth(30);
    }
    v->DataController()->SetRecordCount(3);
    f->Show();
    Pump();
    const Integer laidOut = v->ViewInfo()->LayoutsMade();
    auto layouts = [&] { return v->ViewInfo()->LayoutsMade() - laidOut; };
    std::vector<TcxGridColumn*> left = columns;
    auto freeColumns = [&] {
      for (int at : c.freed) {
        columns[std::size_t(at)]->Free();
        left.erase(std::find(left.begin(), left.end(), columns[std::size_t(at)]));
      }
    };
    if (c.inHandler) {
      TNotifyEvent click = [&](TObject*) { freeColumns(); };
      click(f);
    } else {
      freeColumns();
    }
    if (!c.readLayout) Pump();
    TcxGridHeaderViewInfo* headers = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo();
    EXPECT_EQ(layouts(), 1);
    ASSERT_EQ(headers->GetItemViewInfoCount(), Integer(left.size()));
    for (Integer i = 0; i < headers->GetItemViewInfoCount(); ++i)
      EXPECT_EQ(headers->GetItemViewInfo(i)->Column(), left[std::size_t(i)]) << "header " << i;
    Pump();
    EXPECT_EQ(layouts(), 1) << "laid out again after the paint";
    if (form) form->Free();
  }
}

// Records deleted one by one before the view paints again, by the program's own code or by a
// handler of an event it raises, in any order: the view lays out once, at the paint or at the
// first read of its layout, not once per record, and that layout shows the records left.
TEST_F(HandlerFreesTest, RecordsDeletedBeforeAPaintLayTheViewOutOnce) {
  struct Case {
    const char* name;
    bool inHandler;
    bool readLayout;          // the layout is read before the paint
    std::vector<int> deleted;  // the records deleted, by their index when deleted
  };
  const Case cases[] = {
      {"plain code, from one place", false, false, {2, 2, 2, 2, 2, 2}},
      {"plain code, last to first, then the layout read", false, true, {9, 8, 7, 6, 5}},
      {"a handler, apart", true, false, {5, 0, 6, 1, 3}},
      {"a handler, every one, then the layout read", true, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  InitializeCxGridTableView();
  constexpr int kRecords = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* f = nullptr;
    TcxGridTableView* v = NewTableViewOnForm(f);
    TWeakRef<TForm> form(f);
    v->CreateItem();
    TcxCustomDataController* dc = v->DataController();
    dc->SetRecordCount(kRecords);
    std::vector<int> left;  // each record left by its value
    for (int r = 0; r < kRecords; ++r) {
      dc->SetValue(r, 0, Variant(r));
      left.push_back(r);
    }
    f->Show();
    Pump();
    const Integer laidOut = v->ViewInfo()->LayoutsMade();
    auto layouts = [&] { return v->ViewInfo()->LayoutsMade() - laidOut; };
    auto deleteRecords = [&] {
      for (int at : c.deleted) {
        dc->DeleteRecord(at);
        left.erase(left.begin() + at);
        ASSERT_EQ(dc->GetRecordCount(), int(left.size()));
      }
    };
    if (c.inHandler) {
      TNotifyEvent click = [&](TObject*) { deleteRecords(); };
      click(f);
    } else {
      deleteRecords();
    }
    if (!c.readLayout) Pump();
    TcxCustomGridRecordsViewInfo* rows = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo();
    EXPECT_EQ(layouts(), 1);
    ASSERT_EQ(rows->Count(), Integer(left.size()));
    for (Integer i = 0; i < rows->Count(); ++i)
      EXPECT_EQ(dc->GetValue(rows->Items(i)->GridRecord()->RecordIndex(), 0), Variant(left[std::size_t(i)]))
          << "row " << i;
    Pump();
    EXPECT_EQ(layouts(), 1) << "laid out again after the paint";
    if (form) form->Free();
  }
}

// Records deleted one by one by a handler in a sorted, grouped or filtered view, the view's rows
// read after each: the view's rows are the records left, in the view's order, though the data
// controller left its run waiting after each deletion; the paint after them shows the same.
TEST_F(HandlerFreesTest, RecordsDeletedInASortedGroupedOrFilteredViewReadRightAfterEach) {
  enum TKind { kSorted, kGrouped, kFiltered };
  InitializeCxGridTableView();
  constexpr int kRecords = 24;
  for (TKind kind : {kSorted, kGrouped, kFiltered}) {
    SCOPED_TRACE(int(kind));
    TForm* f = nullptr;
    TcxGridTableView* v = NewTableViewOnForm(f);
    TWeakRef<TForm> form(f);
    v->CreateItem();
    TcxCustomGridTableItem* key = v->CreateItem();
    TcxCustomDataController* dc = v->DataController();
    dc->SetOptions(dc->GetOptions() + dcoGroupsAlwaysExpanded);
    dc->BeginUpdate();
    dc->SetRecordCount(kRecords);
    std::vector<int> values;  // each record's value, in record order
    for (int r = 0; r < kRecords; ++r) {
      values.push_back((r * 7) % kRecords);
      dc->SetValue(r, 0, Variant(values.back()));
      dc->SetValue(r, 1, Variant(values.back() % 3));
    }
    dc->ChangeItemSortOrder(0, soDescending);
    if (kind == kGrouped) dc->Groups()->ChangeItemGroupIndex(1, 0);
    if (kind == kFiltered) {
      dc->Filter()->AddItem(nullptr, key, foNotEqual, 1, "1");
      dc->Filter()->SetActive(true);
    }
    dc->EndUpdate();
    f->Show();
    Pump();
    // The data rows the view shows, by their values; what a model of the view expects.
    auto shown = [&] {
      std::vector<int> rows;
      TcxCustomGridTableViewData* data = v->TableViewData();
      for (Integer i = 0; i < data->CountRecords(); ++i) {
        TcxCustomGridRecord* r = data->RecordAtRowIndex(i);
        if (r != nullptr && r->IsDataRecord()) rows.push_back(dc->GetValue(r->RecordIndex(), 0).AsInteger());
      }
      return rows;
    };
    auto expected = [&] {
      std::vector<int> rows;
      for (int x : values)
        if (kind != kFiltered || x % 3 != 1) rows.push_back(x);
      std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        // The items hold texts: they sort as texts.
        return kind == kGrouped && a % 3 != b % 3 ? a % 3 < b % 3 : std::to_string(a) > std::to_string(b);
      });
      return rows;
    };
    TNotifyEvent click = [&](TObject*) {
      for (int i = 0; i < kRecords; ++i) {
        const int at = (i * 5) % int(values.size());
        dc->DeleteRecord(at);
        values.erase(values.begin() + at);
        if (i % 2 == 0) {
          ASSERT_EQ(shown(), expected()) << "after deleting " << i + 1;
        }
      }
    };
    click(f);
    Pump();
    ASSERT_EQ(shown(), expected());
    ASSERT_EQ(dc->RowCount(), 0);
    if (form) form->Free();
  }
}

// A data set shown in a bound table view, its records deleted one by one (First and Delete) by a
// click handler, its controls left on: the view read after each deletion shows the records left
// with their values, the focused row on the data set's current record; with nothing read between
// the deletions each is applied inside the deletion, and the messages after them read nothing more.
TEST_F(HandlerFreesTest, DataSetRecordsDeletedOneByOneReadRightAfterEachAndNothingAfterAll) {
  for (bool readEach : {true, false}) {
    SCOPED_TRACE(readEach ? "read after each" : "read after all");
    TShownView s;
    constexpr int kAdded = 26;
    for (int i = 0; i < kAdded; ++i) s.ds.AppendRow({"Land", "City" + std::to_string(i), 100 + i});
    s.ds.Refresh();
    Pump();
    auto* dc = static_cast<TcxDBDataController*>(s.view->DataController());
    const int amount = 2;  // the Amount column
    std::vector<int> left;  // the data set's records by Amount, in its order
    for (int i = 1; i <= 4; ++i) left.push_back(i);
    for (int i = 0; i < kAdded; ++i) left.push_back(100 + i);
    auto shown = [&] {
      std::vector<int> rows;
      TcxCustomGridTableViewData* data = s.view->TableViewData();
      for (Integer i = 0; i < data->CountRecords(); ++i)
        rows.push_back(dc->GetValue(data->RecordAtRowIndex(i)->RecordIndex(), amount).AsInteger());
      return rows;
    };
    s.ds.First();
    Pump();
    int loads = dc->LoadCount();
    TNotifyEvent click = [&](TObject*) {
      for (int i = 0; i < 20; ++i) {
        // A move to another record is a read (the focus follows it): only read after each.
        const int at = readEach ? i % 3 : 0;
        s.ds.MoveBy(at);
        s.ds.Delete();
        ASSERT_EQ(dc->GetRecordCount(), int(left.size()) - 1) << "applied inside the deletion " << i;
        left.erase(left.begin() + std::min(at, int(left.size()) - 1));
        s.ds.First();
        if (!readEach) continue;
        // The view's count of its rows, read before any row, is the records left.
        ASSERT_EQ(s.view->TableViewData()->CountRecords(), Integer(left.size())) << "after deletion " << i;
        ASSERT_EQ(shown(), left) << "after deletion " << i;
        TcxCustomGridRecord* focused = static_cast<TcxCustomGridTableController*>(s.view->Controller())->FocusedRecord();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(dc->GetValue(focused->RecordIndex(), amount).AsInteger(),
                  s.ds.FieldByName("Amount")->AsInteger()) << "after deletion " << i;
      }
      loads = dc->LoadCount();
    };
    click(s.form);
    Pump();
    EXPECT_EQ(dc->LoadCount(), loads) << "nothing left for the messages after the deletions";
    EXPECT_EQ(shown(), left);
    TcxCustomGridRecord* focused = static_cast<TcxCustomGridTableController*>(s.view->Controller())->FocusedRecord();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(dc->GetValue(focused->RecordIndex(), amount).AsInteger(), s.ds.FieldByName("Amount")->AsInteger());
  }
}

// Columns freed or hidden one by one, in any order, the focused one among them: after each,
// the view's visible items are the visible columns left in order, each knows its place among
// them, and the focus has passed to the visible column after the one that left; a banded view
// orders its visible items by band, not by index.
TEST_F(HandlerFreesTest, ColumnsThatLeaveKeepTheVisibleListInOrderAndPassTheFocusOn) {
  struct Case {
    const char* name;
    bool banded;           // columns 0-4 in the second band, 5-9 in the first
    bool hide;             // hidden instead of freed
    int focused;           // the column focused first
    std::vector<int> out;  // the columns that leave, by their first index, in order
  };
  const Case cases[] = {
      {"freed first to last, the focus on the first", false, false, 2, {2, 3, 4, 5, 6}},
      {"freed last to first", false, false, 9, {9, 8, 7, 6}},
      {"freed apart, the focus on each in turn", false, false, 5, {5, 6, 1, 7, 0, 8}},
      {"hidden apart", false, true, 3, {7, 3, 4, 0, 9}},
      {"banded, freed, the focus passes by band", true, false, 9, {9, 0, 1, 6, 4}},
      {"banded, hidden", true, true, 4, {4, 5, 2, 8}},
  };
  InitializeCxGridTableView();
  InitializeCxGridBandedTableView();
  constexpr int kColumns = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* f = new TForm(Application);
    TWeakRef<TForm> form(f);
    f->SetBounds(100, 100, 620, 420);
    auto* grid = new TcxGrid(f);
    grid->SetBounds(10, 10, 580, 360);
    grid->SetParent(f);
    TClass viewClass = c.banded ? TcxGridBandedTableView::StaticClass() : TcxGridTableView::StaticClass();
    auto* v = static_cast<TcxGridTableView*>(grid->CreateView(viewClass));
    grid->Levels()->Add()->SetGridView(v);
    auto* banded = dynamic_cast<TcxGridBandedTableView*>(v);
    if (banded) {
      banded->Bands()->Add();
      banded->Bands()->Add();
    }
    std::vector<TcxCustomGridTableItem*> columns;
    for (int i = 0; i < kColumns; ++i) {
      columns.push_back(v->CreateItem());
      if (banded) static_cast<TcxGridBandedColumn*>(columns.back())->Position()->SetBandIndex(i < 5 ? 1 : 0);
    }
    // The visible order: by band in a banded view, else by index.
    std::vector<TcxCustomGridTableItem*> shown;
    for (int i = 0; i < kColumns; ++i) shown.push_back(columns[std::size_t(banded ? (i + 5) % kColumns : i)]);
    v->DataController()->SetRecordCount(2);
    v->TableOptionsSelection()->SetCellSelect(true);
    f->Show();
    Pump();
    auto* controller = static_cast<TcxCustomGridTableController*>(v->Controller());
    controller->SetFocusedItem(columns[std::size_t(c.focused)]);
    ASSERT_EQ(controller->FocusedItem(), columns[std::size_t(c.focused)]);
    for (int at : c.out) {
      TcxCustomGridTableItem* column = columns[std::size_t(at)];
      const auto place = std::find(shown.begin(), shown.end(), column);
      TcxCustomGridTableItem* expectedFocus = controller->FocusedItem();
      if (expectedFocus == column) expectedFocus = place + 1 == shown.end() ? nullptr : *(place + 1);
      shown.erase(place);
      if (c.hide)
        column->SetVisible(false);
      else
        column->Free();
      SCOPED_TRACE("column " + IntToStr(at) + " left");
      ASSERT_EQ(v->VisibleItemCount(), Integer(shown.size()));
      for (Integer i = 0; i < v->VisibleItemCount(); ++i) {
        EXPECT_EQ(v->VisibleItems(i), shown[std::size_t(i)]) << "visible item " << i;
        EXPECT_EQ(shown[std::size_t(i)]->VisibleIndex(), i);
      }
      if (c.hide) {
        EXPECT_EQ(column->VisibleIndex(), -1);
      }
      EXPECT_EQ(controller->FocusedItem(), expectedFocus);
    }
    Pump();
    TcxGridHeaderViewInfo* headers = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo();
    EXPECT_EQ(headers->GetItemViewInfoCount(), Integer(shown.size()));
    if (form) form->Free();
  }
}
