// Call sequences that free or change what the grid is using: handlers that free items (their own
// item too) while the view lays out, paints or handles a click, a card view's focused row freed,
// a data source switched between data sets, and random sequences of all of it with handlers that
// do the same while the views lay out and paint (run them under the sanitizer build too, with
// more seeds: KORVAN_SEQUENCE_SEED, KORVAN_SEQUENCE_COUNT, KORVAN_SEQUENCE_STEPS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "TableViewTestSupport.h"
#include "grid/cxGridCustomTableController.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "rtl/SysUtils.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

namespace {

using gridviewstest::TShownView;

TcxCustomGridTableController* TableControllerOfView(TcxCustomGridTableView* view) {
  return static_cast<TcxCustomGridTableController*>(view->Controller());
}

class CallSequenceTest : public testing_support::THeadlessFixture {
 protected:
  // With a footer sum of Amount; grouped by Country when `grouped`.
  static std::function<void(TcxGridDBTableView*)> Table(bool grouped) {
    return [grouped](TcxGridDBTableView* v) {
      v->GetOptionsView()->SetFooter(true);
      v->GetColumn(2)->Summary()->SetFooterKind(skSum);
      if (grouped) {
        v->GetColumn(0)->SetGroupIndex(0);
        v->DataController()->Groups()->FullExpand();
      }
    };
  }
};

// A handler of an item frees the item, while the view lays out (its display text, data text,
// style, properties), paints (custom draw of its header or its cells) or handles a click on it.
// The view finishes what it was doing with the item whole; the item goes when it is done, and the
// view lays out and paints without it. (A grouped column that freed itself in its display-text
// handler showed "List index out of bounds (0)", the others used the freed item.)
TEST_F(CallSequenceTest, AnItemMayFreeItselfInItsOwnHandlers) {
  using TFree = std::function<void()>;
  struct Case {
    const char* name;
    bool grouped;
    std::function<void(TcxGridColumn*, const TFree&)> install;
    bool click;  // the handler runs on a click on the column's first data cell
  };
  const Case cases[] = {
      {"display text of its group rows", true,
       [](TcxGridColumn* c, const TFree& free) {
         c->OnGetDisplayText = [free](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) { free(); };
       }},
      {"data text", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->OnGetDataText = [free](TcxCustomGridTableItem*, Integer, String&) { free(); };
       }},
      {"content style", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->GetStyles()->OnGetContentStyle = [free](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                    TcxCustomGridTableItem*, TcxStyle*&) { free(); };
       }},
      {"properties", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->OnGetProperties = [free](TcxCustomGridTableItem*, TcxCustomGridRecord*, TcxCustomEditProperties*&) {
           free();
         };
       }},
      {"custom draw of its header", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->OnCustomDrawHeader = [free](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { free(); };
       }},
      {"custom draw of its cells", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->OnCustomDrawCell = [free](TcxCustomGridTableItem*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
           free();
         };
       }},
      {"the view's custom draw of its cells", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->GridView()->OnCustomDrawCell = [c, free](TcxCustomGridTableView*, TcxCanvas*,
                                                     TcxCustomGridCellViewInfo* cell, bool&) {
           if (static_cast<TcxGridTableDataCellViewInfo*>(cell)->Item() == c) free();
         };
       }},
      {"a click on its cell", false,
       [](TcxGridColumn* c, const TFree& free) {
         c->GridView()->OnCellClick = [free](TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton,
                                             TShiftState, bool&) { free(); };
       },
       true},
      {"its header clicked", false,
       [](TcxGridColumn* c, const TFree& free) { c->OnHeaderClick = [free](TObject*) { free(); }; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TcxGridColumn* column = nullptr;
    int calls = 0;
    TShownView s([&](TcxGridDBTableView* v) {
      Table(c.grouped)(v);
      column = v->GetColumn(c.grouped ? 0 : 1);
      c.install(column, [&] {
        if (calls++ == 0) column->Free();
      });
    });
    TcxGridDBTableView* v = s.view;
    TWeakRef<TcxGridColumn> alive(column);
    EXPECT_NO_THROW({
      Pump();
      if (c.click) {
        TRect r = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo()->GetItemViewInfo(1)->Bounds;
        if (String(c.name) == "a click on its cell") r = TRect(r.Left, r.Bottom + 2, r.Right, r.Bottom + 2 + r.Height());
        S().Click(v->Site()->Handle(), Center(r));
      }
      v->Site()->Invalidate();
      Pump();
      v->QueueLayoutChange();
      Pump();
    });
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(alive) << "the item is freed once the view is done with it";
    EXPECT_EQ(v->GetColumnCount(), 2);
    for (Integer i = 0; i < v->GetColumnCount(); ++i) EXPECT_NE(v->GetColumn(i), column);
  }
}

// Several items freed together by code that runs while the view is in use, paints or lays out:
// each freed item is out of every list at once, the others answer their new positions and read
// their own field's values there, and once the view is done the headers and cells it shows name
// only the items left, in order, whichever of the freed ones ends first.
TEST_F(CallSequenceTest, ItemsFreedTogetherLeaveTheOthersInPlaceForEveryObserver) {
  using TWork = std::function<void()>;
  struct TCase {
    const char* name;
    std::function<void(TcxGridDBTableView*, const TWork&)> around;
  };
  const TCase cases[] = {
      {"while the view is in use", [](TcxGridDBTableView* v, const TWork& work) {
         TcxGridViewInUse use(v);
         work();
       }},
      {"while the view paints", [](TcxGridDBTableView* v, const TWork& work) { v->HoldChanges(work); }},
      {"in a content-style handler, while the view lays out or paints",
       [this](TcxGridDBTableView* v, const TWork& work) {
         bool done = false;
         v->GetColumn(0)->GetStyles()->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                               TcxCustomGridTableItem*, TcxStyle*&) {
           if (!std::exchange(done, true)) work();
         };
         v->QueueLayoutChange();
         v->Site()->Invalidate();
         Pump();
         v->GetColumn(0)->GetStyles()->OnGetContentStyle = nullptr;
         ASSERT_TRUE(done);
       }},
  };
  const Integer freed[] = {5, 1, 3, 6};  // by position among the eight, in the order freed
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    TShownView s([](TcxGridDBTableView* v) {
      // Country, City, Amount, then five more on the same fields.
      for (Integer i = 0; i < 5; ++i) {
        auto* c = static_cast<TcxGridDBColumn*>(v->CreateItem());
        c->DataBinding()->SetFieldName(static_cast<TcxGridDBColumn*>(v->GetColumn(i % 3))->DataBinding()->FieldName());
        c->SetWidth(30);
      }
    });
    TcxGridDBTableView* v = s.view;
    Pump();
    std::vector<TcxCustomGridTableItem*> left, gone;
    for (Integer i = 0; i < v->ItemCount(); ++i) left.push_back(v->Items(i));
    ASSERT_EQ(left.size(), 8u);
    std::vector<TWeakRef<TObject>> alive;
    for (Integer at : freed) {
      gone.push_back(left[size_t(at)]);
      alive.emplace_back(gone.back());
    }
    TcxCustomDataController* dc = v->DataController();
    const String lastCity = dc->GetDisplayText(0, 1);  // the last item shows City too
    each.around(v, [&] {
      for (TcxCustomGridTableItem* item : gone) {
        item->Free();  // held whole until the view is done
        left.erase(std::find(left.begin(), left.end(), item));
        ASSERT_EQ(v->ItemCount(), Integer(left.size()));
        ASSERT_EQ(dc->GetItemCount(), Integer(left.size()));
        for (Integer i = 0; i < Integer(left.size()); ++i) {
          EXPECT_EQ(v->Items(i), left[size_t(i)]);
          EXPECT_EQ(left[size_t(i)]->Index(), i);
          EXPECT_EQ(dc->GetItem(i), left[size_t(i)]);
        }
        EXPECT_EQ(dc->GetDisplayText(0, left.back()->Index()), lastCity);
      }
    });
    Pump();
    for (const TWeakRef<TObject>& a : alive) EXPECT_FALSE(a) << "every freed item ends once the view is done";
    ASSERT_EQ(v->VisibleItemCount(), Integer(left.size()));
    TcxGridHeaderViewInfo* headers = static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->HeaderViewInfo();
    ASSERT_EQ(headers->GetItemViewInfoCount(), Integer(left.size()));
    for (Integer i = 0; i < Integer(left.size()); ++i) {
      EXPECT_EQ(v->VisibleItems(i), left[size_t(i)]);
      EXPECT_EQ(headers->GetItemViewInfo(i)->Column(), left[size_t(i)]);
    }
  }
}

// A card view's focused row freed by a plain Free(): the focus moves to another row while the
// freed one leaves the view whole (its cell was refreshed as a card row after it had stopped
// being one: the sanitizer build reported the downcast), and the cards show the rows left.
TEST_F(CallSequenceTest, ACardViewsFocusedRowMayBeFreed) {
  InitializeCxGridCardView();
  TShownView s;
  auto* grid = new TcxGrid(s.form);
  grid->SetBounds(10, 10, 380, 260);
  grid->SetParent(s.form);
  auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
  grid->Levels()->Add()->SetGridView(cards);
  for (const char* caption : {"Name", "City", "Amount"}) cards->CreateRow()->SetCaption(caption);
  TcxCustomDataController* dc = cards->DataController();
  dc->SetRecordCount(3);
  for (Integer r = 0; r < 3; ++r) dc->SetValue(r, 0, Variant("P" + IntToStr(r)));
  grid->SetFocusedView(cards);
  Pump();
  for (Integer freed : {1, 1, 0}) {
    SCOPED_TRACE(freed);
    TcxCustomGridTableController* controller = TableControllerOfView(cards);
    dc->SetFocusedRowIndex(0);
    controller->SetFocusedItem(cards->GetRow(freed));
    Pump();
    ASSERT_EQ(controller->FocusedItem(), cards->GetRow(freed));
    const Integer rows = cards->ItemCount();
    cards->GetRow(freed)->Free();
    Pump();
    EXPECT_EQ(cards->ItemCount(), rows - 1);
    EXPECT_GT(cards->GetViewInfo()->GetCardsViewInfo()->ShownCount(), 0);
  }
}

// While the table view paints, one of its handlers frees a card row, then the focused one: the
// focus moves to a row below the card's visible rows. The card keeps the rows it was laid out
// with until the grid's held layout runs, so it is not scrolled through them then (the scroll
// laid the card out over the freed row).
TEST_F(CallSequenceTest, AHandlerOfAnotherViewMayFreeCardRowsWhileTheFocusMovesPastTheVisibleOnes) {
  InitializeCxGridCardView();
  TShownView s(Table(false));
  auto* grid = new TcxGrid(s.form);
  grid->SetBounds(10, 150, 380, 90);
  grid->SetParent(s.form);
  auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
  grid->Levels()->Add()->SetGridView(cards);
  for (Integer i = 0; i < 10; ++i) cards->CreateRow()->SetCaption("R" + IntToStr(i));
  cards->DataController()->SetRecordCount(2);
  grid->SetFocusedView(cards);
  Pump();
  TcxGridCardViewInfo* card = cards->GetViewInfo()->GetCardsViewInfo()->Columns()->GetColumn(0)->GetCard(0);
  ASSERT_LT(card->FullyVisibleRowCount(), 9) << "the card shows only some of its rows";
  const Integer lastShown = card->TopRowIndex() + card->FullyVisibleRowCount() - 1;
  cards->DataController()->SetFocusedRowIndex(0);
  TableControllerOfView(cards)->SetFocusedItem(cards->GetRow(lastShown));
  Pump();
  TWeakRef<TObject> first(cards->GetRow(0)), focused(cards->GetRow(lastShown));
  int calls = 0;
  s.view->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
    if (calls++ > 0) return;
    first.Get()->Free();
    focused.Get()->Free();
  };
  s.view->Site()->Invalidate();
  EXPECT_NO_THROW(Pump());
  ASSERT_GT(calls, 0);
  EXPECT_FALSE(first);
  EXPECT_FALSE(focused);
  EXPECT_EQ(cards->ItemCount(), 8);
  EXPECT_GT(cards->GetViewInfo()->GetCardsViewInfo()->ShownCount(), 0);
}

// The focused column freed: taking the focus from it runs the focus handler, which frees another
// column. The removal kept its place in the list across the handler, so it erased the wrong
// entry and left the freed column listed (used after its free by the next layout).
TEST_F(CallSequenceTest, AFocusHandlerThatFreesAnotherColumnWhileOneIsRemovedLeavesNeitherListed) {
  TShownView s(Table(false));
  TcxGridDBTableView* v = s.view;
  TcxGridColumn* kept = v->GetColumn(1);
  TWeakRef<TObject> other(v->GetColumn(0)), focused(v->GetColumn(2));
  TableControllerOfView(v)->SetFocusedItem(v->GetColumn(2));
  Pump();
  bool once = false;
  v->OnFocusedItemChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomGridTableItem*) {
    if (once) return;
    once = true;
    if (TObject* o = other.Get()) o->Free();
  };
  focused.Get()->Free();
  Pump();
  ASSERT_TRUE(once);
  EXPECT_FALSE(other);
  EXPECT_FALSE(focused);
  ASSERT_EQ(v->ItemCount(), 1);
  EXPECT_EQ(v->Items(0), kept);
}

// An item freed while the view is in use stays until the view is done with it; a handler that
// shows it again meanwhile (as one run while the view adds the item may), or focuses it, leaves
// it neither focused nor held by the controller once it is gone. (The focus went to the shown
// item, and the controller kept it after its free.)
TEST_F(CallSequenceTest, AnItemFreedWhileTheViewIsInUseTakesNoFocus) {
  struct TCase {
    const char* name;
    std::function<void(TcxCustomGridTableController*, TcxGridColumn*)> meanwhile;
  };
  const TCase cases[] = {
      {"shown again with no item focused",
       [](TcxCustomGridTableController* controller, TcxGridColumn* c) {
         controller->SetFocusedItem(nullptr);
         c->SetVisible(true);
       }},
      {"shown and focused",
       [](TcxCustomGridTableController* controller, TcxGridColumn* c) {
         c->SetVisible(true);
         controller->SetFocusedItem(c);
       }},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.name);
    TShownView s(Table(false));
    TcxGridDBTableView* v = s.view;
    TcxCustomGridTableController* controller = TableControllerOfView(v);
    TcxGridColumn* c = v->GetColumn(1);
    controller->SetFocusedItem(c);
    Pump();
    TWeakRef<TObject> alive(c);
    {
      TcxGridViewInUse use(v);
      c->Free();  // the item stays whole until the grid is idle
      each.meanwhile(controller, c);
      EXPECT_NE(controller->FocusedItem(), c);
    }
    Pump();
    EXPECT_FALSE(alive);
    EXPECT_NE(controller->FocusedItem(), c) << "the controller holds no freed item";
    EXPECT_EQ(v->ItemCount(), 2);
  }
}

// A data source switched from one open data set to another: the view shows the other's records,
// and switching back shows the first's again (the view kept the records it had).
TEST_F(CallSequenceTest, AViewFollowsItsDataSourceToAnotherDataSet) {
  TShownView s;
  TMemDataSet other(nullptr);
  other.AddFieldDef("Country", ftString, 20);
  other.AddFieldDef("City", ftString, 20);
  other.AddFieldDef("Amount", ftInteger);
  other.AppendRow({"Chile", "Santiago", 10});
  other.AppendRow({"Japan", "Osaka", 20});
  other.Open();
  Pump();
  TcxCustomDataController* dc = s.view->DataController();
  struct Step {
    TMemDataSet* to;
    Integer records;
    const char* firstCity;
  };
  for (const Step& step : {Step{&other, 2, "Santiago"}, Step{&s.ds, 4, "Oslo"}, Step{&other, 2, "Santiago"}}) {
    SCOPED_TRACE(step.firstCity);
    s.source.SetDataSet(step.to);
    Pump();
    EXPECT_EQ(dc->GetRecordCount(), step.records);
    EXPECT_EQ(dc->GetValue(0, 1), Variant(step.firstCity));
    EXPECT_EQ(s.Column(1)->DataBinding()->Field(), step.to->FieldByName("City"));
    EXPECT_EQ(s.HeaderText(1), "City");
  }
}

// A header custom-draw handler that sets what is already set (a caption, a width, a minimum
// width, a field's display label, also to the name it shows) changes nothing: the view paints
// once and lays nothing out again. (A minimum width or a display label always reported a change,
// so each paint laid the view out again.)
TEST_F(CallSequenceTest, HandlersThatSetWhatIsSetLayNothingOut) {
  const struct {
    const char* name;
    std::function<void(TShownView&)> set;
  } cases[] = {
      {"caption", [](TShownView& s) { s.Column(1)->SetCaption(s.Column(1)->Caption()); }},
      {"width", [](TShownView& s) { s.Column(1)->SetWidth(s.Column(1)->Width()); }},
      {"minimum width", [](TShownView& s) { s.Column(1)->SetMinWidth(s.Column(1)->MinWidth()); }},
      {"display label", [](TShownView& s) { s.ds.FieldByName("City")->SetDisplayLabel("Town"); }},
      {"display label to the name", [](TShownView& s) { s.ds.FieldByName("City")->SetDisplayLabel("City"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int headers = 0, layouts = 0;
    std::function<void()> set;
    TShownView s([&](TcxGridDBTableView* v) {
      v->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
        ++headers;
        set();
      };
      static_cast<TcxGrid*>(v->Control())->OnLayoutChanged = [&](TcxCustomGrid*, TcxCustomGridView*) { ++layouts; };
    });
    set = [&] { c.set(s); };
    Pump();
    headers = layouts = 0;
    s.view->Site()->Invalidate();
    Pump();
    EXPECT_EQ(headers, s.view->GetVisibleColumnCount());
    EXPECT_EQ(layouts, 0);
  }
}

// A custom-draw handler of the first data cell changes the data controller's rows at once while
// a grouped view paints (it frees the grouping column, or collapses the groups): the rows below,
// laid out before, paint with only what the controller still has (their group lines asked for
// the row after them, past the controller's last row: "RowIndex out of range"), and once the
// grid is idle the view shows the controller's rows.
TEST_F(CallSequenceTest, ACustomDrawHandlerMayTakeRowsFromAGroupedViewWhileItPaints) {
  const struct {
    const char* name;
    std::function<void(TShownView&)> act;
  } cases[] = {
      {"frees the grouping column", [](TShownView& s) { s.Column(0)->Free(); }},
      {"collapses the groups", [](TShownView& s) { s.view->DataController()->Groups()->FullCollapse(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShownView s(Table(true));
    TcxGridDBTableView* v = s.view;
    Pump();
    int calls = 0;
    v->OnCustomDrawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
      if (calls++ == 0) c.act(s);
    };
    v->Site()->Invalidate();
    EXPECT_NO_THROW(Pump());
    EXPECT_GT(calls, 0);
    v->OnCustomDrawCell = nullptr;
    v->Site()->Invalidate();
    EXPECT_NO_THROW(Pump());
    EXPECT_EQ(v->ViewInfo() ? static_cast<TcxGridTableViewInfo*>(v->ViewInfo())->RecordsViewInfo()->Count() : -1,
              v->DataController()->RowCount());
  }
}

// Random sequences over a data-set table view and a card view: freeing items (the focused one
// too), captions, display labels, values, records added and deleted, the data source switched
// between two data sets, the data set closed and opened, focusing, grouping and adding items; the
// views' handlers (display and data texts, styles, custom draw, focus changes) take the same steps
// while the views lay out and paint. When the grid is idle, every item freed is gone, the table
// shows the records of its data set and each header its caption; the sanitizer build sees any
// freed item, cell or record that is used.
TEST_F(CallSequenceTest, RandomFreesAndChangesWithHandlersThatDoTheSame) {
  InitializeCxGridCardView();
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 12, 40);
  struct TSeed {
    unsigned seed;
    int steps;
  };
  std::vector<TSeed> seedList;
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed)
    seedList.push_back({seed, seeds.Steps});
  // Seeds of longer runs that found faults, kept with the defaults: a focus change while the
  // view was in use refreshed a card's cell that its handlers had just laid out anew; a card
  // scrolled to its newly focused row over a row freed while another view painted; a field
  // change inside a paint handler laid the table out over rows the data controller no longer
  // had after the handler had freed the grouping column; a new column freed by a handler of the
  // layout its binding ran told the view of a type change at item index -1 (the last three in
  // runs of 100 steps).
  if (std::getenv("KORVAN_SEQUENCE_SEED") == nullptr)
    for (TSeed kept : {TSeed{508747902u, seeds.Steps}, TSeed{637547570u, 100}, TSeed{82413272u, 100},
                       TSeed{887048206u, 100}})
      seedList.push_back(kept);
  const char* names[] = {"Country", "City", "Amount"};
  for (const TSeed& entry : seedList) {
    // Plain copies: a lambda may not capture a structured binding under every compiler.
    const unsigned seed = entry.seed;
    const int steps = entry.steps;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A failure names the seed, an exception too.
    auto runSeed = [&] {
      // The other data set outlives the views, whose handlers use what is declared below.
      TMemDataSet other(nullptr);
      other.AddFieldDef("Country", ftString, 20);
      other.AddFieldDef("City", ftString, 20);
      other.AddFieldDef("Amount", ftInteger);
      other.AppendRow({"Chile", "Santiago", 10});
      other.Open();
      // The form goes before the handlers' state below (they may run while it goes).
      std::optional<TShownView> shown;
      TShownView& s = shown.emplace(Table(false));
      TcxGridDBTableView* v = s.view;
      auto* grid = new TcxGrid(s.form);
      grid->SetBounds(10, 150, 380, 120);
      grid->SetParent(s.form);
      auto* cards = static_cast<TcxGridCardView*>(grid->CreateView(TcxGridCardView::StaticClass()));
      grid->Levels()->Add()->SetGridView(cards);
      for (const char* caption : names) cards->CreateRow()->SetCaption(caption);
      cards->DataController()->SetRecordCount(5);
      Pump();
      std::vector<TWeakRef<TObject>> freed;
      int text = 0;
      auto view = [&](int which) -> TcxCustomGridTableView* { return which == 0 ? static_cast<TcxCustomGridTableView*>(v) : cards; };
      std::function<void()> arm;
      // Handlers the views call while they lay out or move the focus may also run inside the
      // data set's own events (a layout follows an edit at once): there they free items and set
      // captions and labels only, as a data set changed from inside its own event is undefined.
      bool inLayout = false;
      testing_support::TRandomRun run(seed, 7, [&](int kind) {
        if (inLayout && kind >= 4) return;
        TcxCustomGridTableView* target = view(run.Pick(2));
        TcxCustomDataController* dc = target->DataController();
        TcxCustomGridTableItem* item = target->ItemCount() > 0 ? target->Items(run.Pick(target->ItemCount())) : nullptr;
        TDataSet* ds = s.source.DataSet();
        switch (kind) {
          case 0:  // free an item
            if (item) {
              freed.emplace_back(item);
              item->Free();
            }
            break;
          case 1:  // free the focused item
            if (TcxCustomGridTableItem* focused = TableControllerOfView(target)->FocusedItem()) {
              freed.emplace_back(focused);
              focused->Free();
            }
            break;
          case 2:
            if (item) item->SetCaption("C" + IntToStr(++text));
            break;
          case 3:  // a display label, the one shown or a new one
            if (TField* f = ds ? ds->FindField(names[run.Pick(3)]) : nullptr)
              f->SetDisplayLabel(run.Pick(2) == 0 ? f->DisplayLabel() : "L" + IntToStr(++text));
            break;
          case 4:  // a value, or a record deleted
            if (target == cards) {
              const Integer records = dc->GetRecordCount();
              if (records > 0 && run.Pick(2) == 0) {
                if (dc->GetItemCount() > 0)
                  dc->SetValue(run.Pick(records), run.Pick(dc->GetItemCount()), Variant("V" + IntToStr(++text)));
              } else if (records > 0) {
                dc->DeleteRecord(run.Pick(records));
              }
            } else if (ds && ds->Active() && ds->State() == dsBrowse && !ds->IsEmpty()) {
              // Handlers run meanwhile may close the data set or switch to the other.
              if (run.Pick(2) == 0) {
                ds->Edit();
                if (ds->State() == dsEdit) ds->FieldByName("City")->SetAsString("V" + IntToStr(++text));
                if (ds->State() == dsEdit) ds->Post();
              } else {
                ds->Delete();
              }
            }
            break;
          case 5:  // the data source switched to the other data set
            s.source.SetDataSet(ds == &s.ds ? static_cast<TDataSet*>(&other) : &s.ds);
            break;
          case 6:
            if (ds) ds->Active() ? ds->Close() : ds->Open();
            break;
          case 7: {  // focus a record and an item, kept while the handlers run meanwhile free items
            TcxGridViewInUse use(target);
            if (dc->RowCount() > 0) dc->SetFocusedRowIndex(run.Pick(dc->RowCount()));
            if (item) TableControllerOfView(target)->SetFocusedItem(item);
            break;
          }
          case 8:  // a new item, likewise
            if (target->ItemCount() < 6) {
              TcxGridViewInUse use(target);
              TcxCustomGridTableItem* made = target->CreateItem();
              if (auto* column = dynamic_cast<TcxGridDBColumn*>(made))
                column->DataBinding()->SetFieldName(String(names[run.Pick(3)]));
              else
                made->SetCaption("R" + IntToStr(++text));
            }
            break;
          case 9:  // group by a column or not
            if (v->GetColumnCount() > 0) v->GetColumn(run.Pick(v->GetColumnCount()))->SetGroupIndex(run.Pick(2) - 1);
            break;
          case 10:  // a record added
            if (target == cards) {
              dc->AppendRecord();
            } else if (ds && ds->Active() && ds->State() == dsBrowse) {
              ds->Append();
              if (ds->State() == dsInsert) ds->FieldByName("Country")->SetAsString("New");
              if (ds->State() == dsInsert) ds->Post();
            }
            break;
        }
      });
      // Every handler a view calls while it lays out, paints or moves its focus may take a step.
      auto drawCell = [&](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { run.Handler(); };
      auto drawTable = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { run.Handler(); };
      auto drawItem = [&](TcxCustomGridTableItem*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { run.Handler(); };
      auto layoutHandler = [&] {
        const bool was = inLayout;
        inLayout = true;
        run.Handler();
        inLayout = was;
      };
      auto style = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, TcxStyle*&) {
        layoutHandler();
      };
      for (TcxCustomGridTableView* each : {static_cast<TcxCustomGridTableView*>(v), static_cast<TcxCustomGridTableView*>(cards)}) {
        each->OnCustomDrawCell = drawCell;
        each->OnCustomDrawPartBackground = drawCell;
        each->OnFocusedItemChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomGridTableItem*) {
          layoutHandler();
        };
        each->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, bool) {
          layoutHandler();
        };
      }
      v->OnCustomDrawColumnHeader = drawTable;
      v->OnCustomDrawFooterCell = drawTable;
      v->OnCustomDrawGroupCell = drawTable;
      arm = [&] {
        for (TcxCustomGridTableView* each : {static_cast<TcxCustomGridTableView*>(v), static_cast<TcxCustomGridTableView*>(cards)})
          for (Integer i = 0; i < each->ItemCount(); ++i) {
            TcxCustomGridTableItem* item = each->Items(i);
            item->OnGetDataText = [&](TcxCustomGridTableItem*, Integer, String&) { layoutHandler(); };
            item->OnGetDisplayText = [&](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) { layoutHandler(); };
            item->OnCustomDrawCell = drawItem;
            item->Styles()->OnGetContentStyle = style;
            if (auto* column = dynamic_cast<TcxGridColumn*>(item)) column->OnCustomDrawHeader = drawTable;
          }
        v->Site()->Invalidate();
        cards->Site()->Invalidate();
      };
      Pump();
      run.Run(steps, 11, arm, [&] {
        Pump();
        for (const TWeakRef<TObject>& item : freed) EXPECT_FALSE(item) << "a freed item is gone once the grid is idle";
        TDataSet* ds = s.source.DataSet();
        EXPECT_EQ(v->DataController()->GetRecordCount(), ds && ds->Active() ? ds->RecordCount() : 0);
      });
      v->QueueLayoutChange();
      Pump();
      for (Integer i = 0; i < v->GetColumnCount(); ++i)
        if (v->GetColumn(i)->GroupIndex() < 0) {
          EXPECT_EQ(s.HeaderText(i), v->GetColumn(i)->Caption()) << i;
        }
      shown.reset();
    };
    EXPECT_NO_THROW(runSeed());
  }
}

}  // namespace
