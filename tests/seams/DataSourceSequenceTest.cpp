// Views on one data source, whichever link hears of a change first and whatever a handler does
// meanwhile: a table, a banded and a card view and a pivot grid on one source, two data sets of
// different shapes (the first with a lookup into the second). Handlers of one component bind,
// unbind, open, close, switch and group while another's link is still to hear of a change; when
// the program is idle every view holds its data set's records and every step has returned within
// a bound of work. The random sequence runs with fresh seeds by hand: KORVAN_SEQUENCE_SEED,
// KORVAN_SEQUENCE_COUNT, KORVAN_SEQUENCE_STEPS (tests/support/SequenceSeeds.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "SeamsTestSupport.h"
#include "rtl/Finally.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"

namespace seamstest {
KORVAN_IMPLEMENT_CLASS(TSeamBandedView)
KORVAN_IMPLEMENT_CLASS(TSeamCardView)
}  // namespace seamstest

using namespace korvan;
using seamstest::TSeamScene;

namespace {

// Thrown by a handler once a step has done more work than any settled step does: the step
// would not have returned (a change round that asked for pass after pass), or the grids' queues
// of deferred changes grew past any real need.
struct TRunaway {
  const char* what;
};

// The work one step has done so far: the data sets' scrolls and the handlers run, counted by
// the handlers themselves; the grids' queued changes, looked at on every count.
class TStepBound {
 public:
  static constexpr int kWork = 20000;
  static constexpr Integer kQueued = 2000;

  explicit TStepBound(TSeamScene& s) : scene_(s) {}
  void Start() { work_ = 0; }
  void Count() {
    if (++work_ > kWork) throw TRunaway{"the step ran past its bound of work"};
    if (scene_.form)
      for (TcxCustomGridTableView* v : scene_.Views())
        if (v->Control() && static_cast<TcxCustomGrid*>(v->Control())->QueuedChangeCount() > kQueued)
          throw TRunaway{"a grid's queue of deferred changes grew past its bound"};
  }
  // Runs a step; false (and a failure naming `at`) when it ran away.
  bool Run(const String& at, const std::function<void()>& step) {
    Start();
    try {
      step();
    } catch (const TRunaway& r) {
      ADD_FAILURE() << at << ": " << r.what;
      return false;
    }
    return true;
  }

 private:
  TSeamScene& scene_;
  int work_ = 0;
};

// Counts every scroll of both data sets.
void CountScrolls(TSeamScene& s, TStepBound& bound) {
  auto count = [&bound](TDataSet*) { bound.Count(); };
  s.first.AfterScroll = count;
  if (TMemDataSet* second = s.second.Get()) second->AfterScroll = count;
}

class DataSourceSequenceTest : public testing_support::THeadlessFixture {};

// The pivot grid's link hears of the change first: its hit test (the pointer over a data cell)
// asks a field's display text, whose handler re-binds an item of each view before their links have
// heard that the source has records. The change is taken in once every link has heard: the
// step returns and every view holds the data set's records. (Bound to a missing or empty name,
// the view read no record while the data set stood on its first, concluded that a handler had
// moved the cursor and asked for another pass, for ever; its grid queued a size change a pass.)
TEST_F(DataSourceSequenceTest, AHandlerRebindsAViewWhoseLinkHasNotHeardOfTheChangeYet) {
  struct TTrigger {
    const char* name;
    std::function<void(TSeamScene&)> before, after;
  };
  const TTrigger triggers[] = {
      {"the data set opened", [](TSeamScene& s) { s.first.Close(); }, [](TSeamScene& s) { s.first.Open(); }},
      {"the source switched to another data set", [](TSeamScene& s) { s.source.SetDataSet(s.second.Get()); },
       [](TSeamScene& s) { s.source.SetDataSet(&s.first); }},
      {"the source given a data set", [](TSeamScene& s) { s.source.SetDataSet(nullptr); },
       [](TSeamScene& s) { s.source.SetDataSet(&s.first); }},
  };
  for (const TTrigger& trigger : triggers)
    for (const char* name : {"Missing", "", "City"}) {
      const String at = String(trigger.name) + ", bound to '" + name + "'";
      SCOPED_TRACE(at);
      TSeamScene s(6, 5);
      s.Make();
      Pump();
      POINT cell;
      ASSERT_TRUE(s.DataCellCenter(0, cell));
      trigger.before(s);
      Pump();
      S().MoveMouse(s.pivot->Handle(), cell);
      TStepBound bound(s);
      CountScrolls(s, bound);
      int calls = 0;
      for (Integer i = 0; i < s.pivot->FieldCount(); ++i)
        s.pivot->Fields(i)->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) {
          bound.Count();
          if (calls++ == 0)
            for (TcxCustomGridTableView* v : s.Views())
              static_cast<TcxDBDataController*>(v->DataController())->ChangeItemFieldName(0, String(name));
        };
      if (!bound.Run(at, [&] {
            trigger.after(s);
            Pump();
          }))
        continue;
      EXPECT_GT(calls, 0) << "the hit test asked a display text";
      seamstest::ExpectViewsFollowTheSource(s, at);
      EXPECT_EQ(s.SourceRecords(), 6);
      for (TcxCustomGridTableView* v : s.Views())
        EXPECT_EQ(VarToStr(v->DataController()->GetValue(0, 0)), String(name) == "City" ? "Town0" : "") << v->ClassName();
    }
}

// While the data set opened by a header's custom draw is still being taken in (a table item
// unbound and a banded view grouped just before), a pivot field's display-text handler switches
// the source to another data set, or to none, while the pivot grid lays out. When the program
// is idle every view holds the records of the data set the source has then. (The table view kept
// the first data set's 14 records while the source had the second's 5.)
TEST_F(DataSourceSequenceTest, AViewFollowsASwitchAPivotHandlerMakesWhileTheDataSetOpens) {
  const struct {
    const char* name;
    bool toNone;
  } cases[] = {{"to the other data set", false}, {"to none", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSeamScene s(14, 5);
    s.Make();
    Pump();
    s.first.Close();
    Pump();
    static_cast<TcxGridItemDBDataBinding*>(s.table->Items(1)->DataBinding())->SetFieldName("");
    int opened = 0, switched = 0;
    s.table->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
      if (opened++ == 0) s.first.Open();
    };
    for (Integer i = 0; i < s.pivot->FieldCount(); ++i)
      s.pivot->Fields(i)->OnGetDisplayText = [&](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) {
        if (switched++ == 0) s.source.SetDataSet(c.toNone ? nullptr : s.second.Get());
      };
    s.table->Site()->Invalidate();
    s.banded->GetColumn(0)->SetGroupIndex(0);
    TStepBound bound(s);
    CountScrolls(s, bound);
    if (!bound.Run(c.name, [&] { Pump(); })) continue;
    EXPECT_GT(opened, 0);
    EXPECT_GT(switched, 0);
    seamstest::ExpectViewsFollowTheSource(s, c.name);
    EXPECT_EQ(s.SourceRecords(), c.toNone ? 0 : 5);
  }
}

// A view's walk of the records ends (the data set's controls come back) and tells the other
// views that nothing changed; a handler meanwhile appends or deletes a record, either the
// source's data-change handler run by the walk's end or a scroll handler during the walk. Every
// view takes that change in. (The other views took the posted change for the end of the walk,
// a mere position, and kept one record less or more than the data set.)
TEST_F(DataSourceSequenceTest, ARecordChangedWhileAnotherViewsWalkEndsReachesEveryView) {
  enum TWhen { wWalkEnd, wDuringWalk };
  const struct {
    const char* name;
    TWhen when;
    bool append;
  } cases[] = {{"appended by the source's handler at the walk's end", wWalkEnd, true},
               {"deleted by the source's handler at the walk's end", wWalkEnd, false},
               {"appended by a scroll handler during the walk", wDuringWalk, true},
               {"deleted by a scroll handler during the walk", wDuringWalk, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSeamScene s(6, 5);
    s.Make();
    Pump();
    bool armed = true;
    auto change = [&] {
      if (!armed) return;
      armed = false;
      if (c.append) {
        s.first.Append();
        s.first.FieldByName("Amount")->SetAsInteger(99);
        s.first.Post();
      } else {
        s.first.Delete();
      }
    };
    if (c.when == wWalkEnd)
      s.source.OnDataChange = [&](TDataSource*, TField*) { change(); };
    else
      s.first.AfterScroll = [&](TDataSet*) { change(); };
    s.TableController()->ChangeItemFieldName(1, "Missing");
    s.first.AfterScroll = nullptr;
    Pump();
    EXPECT_FALSE(armed);
    EXPECT_EQ(s.SourceRecords(), c.append ? 7 : 5);
    seamstest::ExpectViewsFollowTheSource(s, c.name);
  }
}

}  // namespace

namespace {

// The kinds of steps; handlers take all but the pointer's.
enum TSeamStep {
  sBind,            // a view's item or a pivot field bound to a name: of a data set, missing, none
  sOpenOrClose,     // the source's data set
  sSwitch,          // the source to the first data set, the second or none
  sRemakeSecond,    // the second data set freed, or made again
  sGroup,           // a table's column grouped by or not
  sSort,            // an item or a pivot field sorted otherwise
  sFilter,          // a view filtered by a country, or not
  sAddItem,         // a view's item or a pivot field made and bound
  sFreeItem,        // a view's item or a pivot field freed
  sMovePivotField,  // to another area, or hidden or shown
  sEnable,          // the source disabled or enabled
  sControlsOff,     // the data set's controls off around another step of the data set's
  sEditRecords,     // a record of the source's data set appended, edited or deleted
  sHandlerKinds,
  sPointer = sHandlerKinds,  // the pointer over a pivot data cell: the hit test asks its text
  sTestKinds
};

// Seeded random steps over the form; the handlers of the views (display text, custom draw,
// focus), of the pivot grid (field and group texts, custom draw, the hit test's texts) and of
// the source (data and state changes) take steps too, a bounded number each time the test arms
// them. After every step, when the program is idle: every view and the pivot grid hold the
// source's data set's records, each header shows its caption, nothing freed is held, and the
// step returned within its bound of work.
TEST_F(DataSourceSequenceTest, RandomBindingsAndSourceChangesWithHandlersThatDoTheSame) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 8, 40);
  std::vector<unsigned> seedList;
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) seedList.push_back(seed);
  // Fresh seeds that found faults, kept with the defaults: a view whose link heard of a switch
  // only after a focus handler had switched the source back kept the other data set's records
  // (1431); items kept the fields of a data set the source no longer had, and their headers
  // went on naming them (1032); a data set freed by a handler of its own close ended its fields
  // with the free notifications refused, the freed field as the event's sender (1889); a view
  // whose link waited for the other links read its records while another controller's walk had
  // the data set's controls off, and kept none (3598); a handler of a walk's end appended a record,
  // and the views waiting for the walking provider were told of it over and over while its lock
  // was still held, without end (6946).
  if (std::getenv("KORVAN_SEQUENCE_SEED") == nullptr)
    for (unsigned kept : {1431u, 1032u, 1889u, 3598u, 6946u}) seedList.push_back(kept);
  const TcxPivotGridFieldArea areas[] = {faRow, faColumn, faFilter, faData};
  const TcxDataSortOrder orders[] = {soNone, soAscending, soDescending};
  for (const unsigned seed : seedList) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A sanitizer's report ends the program before any trace: the seed is told first.
    std::fprintf(stderr, "data source sequence: seed %u\n", seed);
    int step = 0;
    auto runSeed = [&] {
      // The scene goes before the handlers' state below (they may run while it goes).
      std::optional<TSeamScene> scene;
      TSeamScene& s = scene.emplace(6, 5);
      TStepBound bound(s);
      std::function<void()> install;
      testing_support::TRandomRun run(seed, sHandlerKinds, [&](int kind) {
        const int which = run.Pick(4);  // a view, or the pivot grid
        TcxCustomGridTableView* view = which < 3 ? s.Views()[size_t(which)] : nullptr;
        TcxCustomGridTableItem* item = view && view->ItemCount() > 0 ? view->Items(run.Pick(view->ItemCount())) : nullptr;
        TcxPivotGridField* field =
            !view && s.pivot->FieldCount() > 0 ? s.pivot->Fields(run.Pick(s.pivot->FieldCount())) : nullptr;
        TDataSet* ds = s.source.DataSet();
        switch (kind) {
          case sBind: {
            const String name = seamstest::kBindNames[run.Pick(7)];
            if (item) static_cast<TcxGridItemDBDataBinding*>(item->DataBinding())->SetFieldName(name);
            if (field) static_cast<TcxDBPivotGridField*>(field)->DataBinding()->SetFieldName(name);
            break;
          }
          case sOpenOrClose:
            if (ds && (ds->State() == dsBrowse || ds->State() == dsInactive)) ds->Active() ? ds->Close() : ds->Open();
            break;
          case sSwitch: {
            TDataSet* to[] = {&s.first, s.second.Get(), nullptr};
            s.source.SetDataSet(to[run.Pick(3)]);
            break;
          }
          case sRemakeSecond:
            if (TMemDataSet* second = s.second.Get())
              second->Free();
            else
              s.MakeSecond();
            break;
          case sGroup: {
            auto* t = which % 2 == 0 ? static_cast<TcxGridTableView*>(s.table) : s.banded;
            if (t->GetColumnCount() > 0) t->GetColumn(run.Pick(t->GetColumnCount()))->SetGroupIndex(run.Pick(2) - 1);
            break;
          }
          case sSort:
            if (item) item->SetSortOrder(orders[run.Pick(3)]);
            if (field) field->SetSortOrder(field->SortOrder() == soDescending ? soAscending : soDescending);
            break;
          case sFilter:
            if (view) {
              TcxDataFilterCriteria* filter = view->DataController()->Filter();
              filter->RemoveAllItems();
              if (item && run.Pick(2) == 0) filter->AddItem(nullptr, item, foEqual, "Peru", "Peru");
              filter->SetActive(true);
            }
            break;
          case sAddItem: {
            const String name = seamstest::kBindNames[run.Pick(7)];
            if (view && view->ItemCount() < 6) {
              static_cast<TcxGridItemDBDataBinding*>(view->CreateItem()->DataBinding())->SetFieldName(name);
            } else if (!view && s.pivot->FieldCount() < 5) {
              TWeakRef<TcxPivotGridField> made(s.pivot->CreateField());
              if (made) static_cast<TcxDBPivotGridField*>(made.Get())->DataBinding()->SetFieldName(name);
              if (made) made->SetArea(areas[run.Pick(4)]);
              if (made) made->SetVisible(true);
            }
            if (install) install();
            break;
          }
          case sFreeItem:
            if (item) item->Free();
            if (field) field->Free();
            break;
          case sMovePivotField:
            if (field && run.Pick(3) == 0)
              field->SetVisible(!field->Visible());
            else if (field)
              field->SetArea(areas[run.Pick(4)]);
            break;
          case sEnable:
            s.source.SetEnabled(!s.source.Enabled());
            break;
          case sControlsOff:
            if (ds) {
              const TWeakRef<TDataSet> off(ds);
              ds->DisableControls();
              const int inner = run.Pick(3);
              if (inner == 0 && (ds->State() == dsBrowse || ds->State() == dsInactive))
                ds->Active() ? ds->Close() : ds->Open();
              else if (inner == 1 && ds->State() == dsBrowse && !ds->IsEmpty())
                ds->SetRecNo(1 + run.Pick(ds->RecordCount()));
              else if (inner == 2)
                s.source.SetDataSet(ds == &s.first ? static_cast<TDataSet*>(s.second.Get()) : &s.first);
              if (TDataSet* d = off.Get(); d && !d->IsFreed()) d->EnableControls();
            }
            break;
          case sEditRecords:
            // Each call may run handlers that close, switch or free the data set: asked again.
            if (ds && ds->State() == dsBrowse) {
              const TWeakRef<TDataSet> data(ds);
              auto in = [&](TDataSetState state) { return data && !data->IsFreed() && data->State() == state; };
              const int what = run.Pick(3);
              if (what == 0) {
                ds->Append();
                if (in(dsInsert)) ds->FieldByName("Amount")->SetAsInteger(100 + step);
                if (in(dsInsert)) ds->Post();
              } else if (!ds->IsEmpty() && what == 1) {
                ds->Edit();
                if (in(dsEdit)) ds->FieldByName("Amount")->SetAsInteger(200 + step);
                if (in(dsEdit)) ds->Post();
              } else if (!ds->IsEmpty()) {
                ds->Delete();
              }
            }
            break;
          case sPointer: {
            POINT at;
            if (s.pivot->HandleAllocated() && s.DataCellCenter(run.Pick(16), at)) S().MoveMouse(s.pivot->Handle(), at);
            break;
          }
        }
      });
      auto handler = [&] {
        bound.Count();
        run.Handler();
      };

      auto onView = [&](TcxCustomGridTableView* v) {
        v->OnCustomDrawCell = [handler](TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) {
          handler();
        };
        v->OnFocusedRecordChanged = [handler](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*,
                                              bool) { handler(); };
        v->OnFocusedItemChanged = [handler](TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                            TcxCustomGridTableItem*) { handler(); };
      };
      auto onPivot = [&](TcxDBPivotGrid* g) {
        g->OnCustomDrawCell = [handler](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) {
          handler();
        };
      };
      // The handlers of every item and field, made later too.
      install = [&] {
        for (TcxCustomGridTableView* v : s.Views())
          for (Integer i = 0; i < v->ItemCount(); ++i)
            v->Items(i)->OnGetDisplayText = [handler](TcxCustomGridTableItem*, TcxCustomGridRecord*, String&) {
              handler();
            };
        for (Integer i = 0; i < s.pivot->FieldCount(); ++i) {
          TcxPivotGridField* f = s.pivot->Fields(i);
          f->OnGetDisplayText = [handler](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { handler(); };
          f->OnGetGroupValueDisplayText = [handler](TcxPivotGridField*, const Variant&, String&) { handler(); };
        }
      };
      s.source.OnDataChange = [handler](TDataSource*, TField*) { handler(); };
      s.source.OnStateChange = [handler](TObject*) { handler(); };
      s.Make(onView, onPivot);
      install();
      CountScrolls(s, bound);
      Pump();
      auto arm = [&] {
        install();
        for (TcxCustomGridTableView* v : s.Views()) v->Site()->Invalidate();
        s.pivot->LayoutChanged();
        s.pivot->Invalidate();
      };
      auto settle = [&] {
        ++step;
        Pump();
        if (TMemDataSet* second = s.second.Get()) second->AfterScroll = s.first.AfterScroll;
        const String at = "step " + IntToStr(step);
        EXPECT_EQ(HeldObjectCount(), 0u) << at;
        seamstest::ExpectViewsFollowTheSource(s, at);
        bound.Start();
      };
      try {
        run.Run(seeds.Steps, sTestKinds, arm, settle);
      } catch (const TRunaway& r) {
        ADD_FAILURE() << "step " << step + 1 << ": " << r.what;
      }
      scene.reset();
      Pump();
    };
    EXPECT_NO_THROW(runSeed());
  }
}

}  // namespace
