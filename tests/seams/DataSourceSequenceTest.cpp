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
    if (TForm* f = scene_.form.Get())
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

}  // namespace
