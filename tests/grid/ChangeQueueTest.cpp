// The grid's change queue: compaction of a locked batch (duplicates, changes covered by later
// and by earlier ones) and the run rules (deferrable, locked-executable, changes added while
// the queue runs, a raising change, lock, unlock and cancel).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "tests/grid/GridTestSupport.h"
#include "tests/grid/RowView.h"

using namespace korvan;

using namespace gridtest;

namespace {

std::vector<std::string> gRun;
int gAlive = 0;

// The grid's own change classes with Execute recording a label instead of working.
class TRecLayout : public TcxGridLayoutChange {
  KORVAN_CLASS(TRecLayout, TcxGridLayoutChange)
 public:
  TRecLayout(TcxCustomGridView* v, std::string label) : TcxGridLayoutChange(v), label_(std::move(label)) { ++gAlive; }
  ~TRecLayout() override { --gAlive; }
  void Execute() override { gRun.push_back(label_); }
  std::string label_;
};

class TRecSize : public TcxGridSizeChange {
  KORVAN_CLASS(TRecSize, TcxGridSizeChange)
 public:
  TRecSize(TcxCustomGridView* v, bool u, bool k, std::string label) : TcxGridSizeChange(v, u, k), label_(std::move(label)) {
    ++gAlive;
  }
  ~TRecSize() override { --gAlive; }
  void Execute() override { gRun.push_back(label_); }
  std::string label_;
};

class TRecRepaint : public TcxGridViewChange {
  KORVAN_CLASS(TRecRepaint, TcxGridViewChange)
 public:
  TRecRepaint(TcxCustomGridView* v, const TRect& r, std::string label) : TcxGridViewChange(v, r), label_(std::move(label)) {
    ++gAlive;
  }
  ~TRecRepaint() override { --gAlive; }
  void Execute() override { gRun.push_back(label_); }
  std::string label_;
};

class TRecRecordChange : public TcxGridRecordChange {
  KORVAN_CLASS(TRecRecordChange, TcxGridRecordChange)
 public:
  TRecRecordChange(TcxCustomGridView* v, TcxCustomGridRecord* r, TcxCustomGridTableItem* item, std::string label)
      : TcxGridRecordChange(v, r, r->Index(), item), label_(std::move(label)) {
    ++gAlive;
  }
  ~TRecRecordChange() override { --gAlive; }
  void Execute() override { gRun.push_back(label_); }
  std::string label_;
};

// A change of the tests: its run flags and what it does when run are configurable.
class TTestChange : public TcxCustomGridViewChange {
  KORVAN_CLASS(TTestChange, TcxCustomGridViewChange)
 public:
  TTestChange(TcxCustomGridView* v, std::string label) : TcxCustomGridViewChange(v), label_(std::move(label)) { ++gAlive; }
  ~TTestChange() override { --gAlive; }
  void Execute() override {
    gRun.push_back(label_ + (Control() && Control()->IsLocked() ? "(locked)" : ""));
    if (OnExecute) OnExecute(this);
  }
  bool CanExecuteLocked() override { return executeLocked_; }
  bool IsDeferrable() override { return deferrable_; }
  bool CanDropDuplicates() override { return false; }
  std::string label_;
  bool executeLocked_ = true, deferrable_ = true;
  std::function<void(TTestChange*)> OnExecute;
};

}  // namespace

KORVAN_IMPLEMENT_CLASS(TRecLayout)
KORVAN_IMPLEMENT_CLASS(TRecSize)
KORVAN_IMPLEMENT_CLASS(TRecRepaint)
KORVAN_IMPLEMENT_CLASS(TRecRecordChange)
KORVAN_IMPLEMENT_CLASS(TTestChange)

namespace {

struct TCompactionCase {
  std::vector<std::string> queued;
  std::vector<std::string> executed;
};

class ChangeQueueTest : public GridFixture {
 protected:
  // Queues the case's changes (made by `make`) in one bracket and checks what ran.
  void ExpectRun(const TCompactionCase& c, const std::function<TcxCustomGridChange*(const std::string&)>& make) {
    gRun.clear();
    grid_->BeginUpdate();
    for (const std::string& q : c.queued) grid_->AddChange(make(q));
    EXPECT_TRUE(gRun.empty());
    grid_->EndUpdate();
    std::ostringstream q;
    for (auto& s : c.queued) q << s << ' ';
    EXPECT_EQ(gRun, c.executed) << q.str();
    EXPECT_EQ(grid_->QueuedChangeCount(), 0);
  }
  void SetUp() override {
    GridFixture::SetUp();
    a_ = AddView(nullptr, "A");
    b_ = AddView(a_->Level(), "B");  // a detail of A
    c_ = AddView(nullptr, "C");
    gRun.clear();
    gAlive = 0;
  }
  void TearDown() override {
    GridFixture::TearDown();
    EXPECT_EQ(gAlive, 0) << "a change was not freed";
  }
  TcxCustomGridView* ViewOf(char name) {
    switch (name) {
      case 'A': return a_;
      case 'B': return b_;
      case 'C': return c_;
      default: return nullptr;  // '*': the whole grid
    }
  }
  // "L:A" layout of A, "S:*" size of the whole grid, "S:A/u" and "S:A/k" size changes with
  // UpdateGridViewOnly or KeepMaster, "R:A@n" a repaint of A's rectangle (0, 0, n, n).
  TcxCustomGridChange* Make(const std::string& text) {
    TcxCustomGridView* v = ViewOf(text[2]);
    switch (text[0]) {
      case 'L': return new TRecLayout(v, text);
      case 'S': return new TRecSize(v, text.find("/u") != std::string::npos, text.find("/k") != std::string::npos, text);
      case 'R': {
        Integer n = std::stoi(text.substr(text.find('@') + 1));
        return new TRecRepaint(v, TRect(0, 0, n, n), text);
      }
    }
    return nullptr;
  }
  TTestView *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

TEST_F(ChangeQueueTest, ALockedBatchRunsCompacted) {
  const TCompactionCase cases[] = {
      {{"L:A", "L:A"}, {"L:A"}},                                 // duplicates run once
      {{"L:B", "S:A"}, {"S:A"}},                                 // a master's size covers a detail's layout
      {{"S:A", "L:B"}, {"S:A"}},                                 // ... also queued before it
      {{"L:A", "L:B"}, {"L:A"}},                                 // a master's layout covers a detail's layout
      {{"L:*", "L:A", "L:B", "L:C"}, {"L:*"}},                   // the whole grid's layout covers every view's
      {{"L:A", "L:*"}, {"L:*"}},
      {{"L:*", "S:A"}, {"L:*", "S:A"}},                          // a view's size never covers the whole grid
      {{"L:*", "S:*"}, {"S:*"}},                                 // a whole-grid size does
      {{"S:*", "L:*"}, {"S:*"}},
      {{"R:A@10", "L:A"}, {"L:A"}},                              // a repaint under a layout of its view
      {{"L:A", "R:A@10"}, {"L:A"}},
      {{"R:A@10", "S:A"}, {"S:A"}},
      {{"R:B@10", "S:A"}, {"R:B@10", "S:A"}},                    // only the same view's changes cover a repaint
      {{"R:A@10", "R:A@20"}, {"R:A@10", "R:A@20"}},              // different rectangles both run
      {{"R:A@10", "R:A@10"}, {"R:A@10"}},
      {{"S:A/u", "S:A"}, {"S:A"}},                               // a plain size covers the view-only one
      {{"S:A", "S:A/u"}, {"S:A"}},
      {{"S:A/u", "S:A/k"}, {"S:A/u", "S:A/k"}},                  // different KeepMaster: both
      {{"L:C", "R:C@5", "L:A", "S:C", "R:A@7"}, {"L:A", "S:C"}},  // mixed, order kept
  };
  for (const TCompactionCase& c : cases) ExpectRun(c, [this](const std::string& text) { return Make(text); });
}

TEST_F(ChangeQueueTest, RecordRepaintsRunCompacted) {
  // Two record views: "C:D#1.0" repaints record 1 of D for item 0, "C:D#1" all of it.
  std::map<char, TRowsView*> views;
  for (char name : {'D', 'E'}) {
    auto* view = static_cast<TRowsView*>(grid_->CreateView(TRowsView::StaticClass()));
    grid_->Levels()->Add()->SetGridView(view);
    view->CreateItem();
    view->CreateItem();
    view->DataController()->SetRecordCount(3);
    views[name] = view;
  }
  auto make = [&](const std::string& text) -> TcxCustomGridChange* {
    if (text[0] != 'C') {
      TcxCustomGridView* v = text[2] == '*' ? nullptr : views.at(text[2]);
      return text[0] == 'L' ? static_cast<TcxCustomGridChange*>(new TRecLayout(v, text)) : new TRecSize(v, false, false, text);
    }
    TRowsView* v = views.at(text[2]);
    TcxCustomGridRecord* record = v->TableViewData()->FetchRecord(text[4] - '0');
    TcxCustomGridTableItem* item = text.size() > 5 ? v->Items(text[6] - '0') : nullptr;
    return new TRecRecordChange(v, record, item, text);
  };
  const TCompactionCase cases[] = {
      {{"C:D#1", "C:D#1"}, {"C:D#1"}},                                    // the same record runs once
      {{"C:D#1.0", "C:D#1.0"}, {"C:D#1.0"}},                              // ... so does the same cell
      {{"C:D#1", "C:D#2", "C:D#1.0", "C:D#1.1"}, {"C:D#1", "C:D#2", "C:D#1.0", "C:D#1.1"}},
      {{"C:D#1", "L:D"}, {"L:D"}},                                        // a layout of its view covers it
      {{"L:D", "C:D#1.0"}, {"L:D"}},
      {{"C:D#1", "S:D"}, {"S:D"}},                                        // ... so does a size change
      {{"C:D#1", "L:E"}, {"C:D#1", "L:E"}},                               // another view's do not
      {{"C:D#1", "S:E"}, {"C:D#1", "S:E"}},
      {{"C:D#1", "L:*"}, {"C:D#1", "L:*"}},                               // nor the whole grid's layout
  };
  for (const TCompactionCase& c : cases) ExpectRun(c, make);
}

// A change asked for again while its like waits among the last changes queued is not queued again
// (each record deleted with rows selected asks for the view's size, then for its layout): the
// queue keeps one of each while it waits, and runs as it would have. A like further back is
// queued, and the run drops it.
TEST_F(ChangeQueueTest, AChangeAskedForAgainWhileItsLikeWaitsIsQueuedOnce) {
  struct TCase {
    std::vector<std::string> queued;
    Integer waiting;
    std::vector<std::string> executed;
  };
  std::vector<TCase> cases = {
      {{"S:A", "L:A", "S:A", "L:A", "S:A", "L:A"}, 2, {"S:A"}},
      {{"L:A", "L:C", "L:A", "L:C"}, 2, {"L:A", "L:C"}},
      {{"R:A@10", "R:A@20", "R:A@10", "R:A@20"}, 2, {"R:A@10", "R:A@20"}},  // other rectangles are other changes
      {{"S:A/u", "S:A/k", "S:A/u", "S:A/k"}, 2, {"S:A/u", "S:A/k"}},          // so are other flags
  };
  TCase far{{"R:C@1"}, 0, {}};
  for (std::size_t i = 0; i < TcxCustomGrid::kDuplicateLookBack; ++i) far.queued.push_back("R:A@" + std::to_string(10 + i));
  far.queued.push_back("R:C@1");
  far.waiting = Integer(far.queued.size());
  far.executed = far.queued;
  far.executed.pop_back();
  cases.push_back(far);
  for (const TCase& c : cases) {
    gRun.clear();
    grid_->BeginUpdate();
    for (const std::string& q : c.queued) grid_->AddChange(Make(q));
    std::ostringstream q;
    for (auto& s : c.queued) q << s << ' ';
    EXPECT_EQ(grid_->QueuedChangeCount(), c.waiting) << q.str();
    grid_->EndUpdate();
    EXPECT_EQ(gRun, c.executed) << q.str();
  }
}

// Before it makes a size or layout change, a view asks whether its like waits among the last
// changes queued: only one of the same view with the same flags counts, and only while the grid
// holds its changes. A wrong yes loses the view's own change.
TEST_F(ChangeQueueTest, AViewAsksWhetherItsOwnLikeWaitsBeforeItMakesAChange) {
  struct TCase {
    const char* what;
    std::vector<std::string> queued;  // "L:A" is a real layout change here; the queue is cancelled
    char view;
    bool size, updateGridViewOnly, keepMaster;
    bool waits;
  };
  std::vector<TCase> cases = {
      {"its size change", {"S:A"}, 'A', true, false, false, true},
      {"another view's size change", {"S:A"}, 'C', true, false, false, false},
      {"a detail's size change", {"S:B"}, 'A', true, false, false, false},
      {"a view-only size change", {"S:A"}, 'A', true, true, false, false},
      {"a size change keeping the master", {"S:A"}, 'A', true, false, true, false},
      {"its view-only size change", {"S:A/u"}, 'A', true, true, false, true},
      {"its size change keeping the master", {"R:C@1", "S:A/k", "R:C@2"}, 'A', true, false, true, true},
      {"a layout change for a size change", {"L:A"}, 'A', true, false, false, false},
      {"its layout change", {"R:C@1", "L:A", "R:C@2"}, 'A', false, false, false, true},
      {"another view's layout change", {"L:A"}, 'C', false, false, false, false},
      {"a size change for a layout change", {"S:A"}, 'A', false, false, false, false},
  };
  TCase far{"its size change further back than the look-back", {"S:A"}, 'A', true, false, false, false};
  for (std::size_t i = 0; i < TcxCustomGrid::kDuplicateLookBack; ++i) far.queued.push_back("R:C@" + std::to_string(1 + i));
  cases.push_back(far);
  for (const TCase& c : cases) {
    TcxCustomGridView* v = ViewOf(c.view);
    auto asked = [&] { return c.size ? grid_->QueuedSizeChange(v, c.updateGridViewOnly, c.keepMaster) : grid_->QueuedLayoutChange(v); };
    grid_->BeginUpdate();
    for (const std::string& q : c.queued)
      grid_->AddChange(q[0] == 'L' ? new TcxGridLayoutChange(ViewOf(q[2])) : Make(q));
    EXPECT_EQ(asked(), c.waits) << c.what;
    grid_->CancelUpdate();
    EXPECT_FALSE(asked()) << c.what << ", the queue cancelled";
  }
  EXPECT_TRUE(gRun.empty());
}

// The same for a change of exactly one class (a full repaint, asked at each focus change): a
// repaint of a rectangle, one of another class or of another view is not its like.
TEST_F(ChangeQueueTest, AViewAsksWhetherAChangeOfItsClassWaitsBeforeItMakesOne) {
  struct TCase {
    const char* what;
    std::vector<std::string> queued;  // "F:A" a full repaint of A, "B:A" one of a rectangle of it, "L:A" a layout
    char view;
    TClass cls;
    bool waits;
  };
  const TClass repaint = TcxGridViewChange::StaticClass(), layout = TcxGridLayoutChange::StaticClass();
  std::vector<TCase> cases = {
      {"its full repaint", {"R:C@1", "F:A", "R:C@2"}, 'A', repaint, true},
      {"another view's full repaint", {"F:A"}, 'C', repaint, false},
      {"its repaint of a rectangle", {"B:A"}, 'A', repaint, false},
      {"a repaint of another class", {"R:A@10"}, 'A', repaint, false},
      {"its layout change for a repaint", {"L:A"}, 'A', repaint, false},
      {"its layout change", {"L:A"}, 'A', layout, true},
  };
  TCase far{"its full repaint further back than the look-back", {"F:A"}, 'A', repaint, false};
  for (std::size_t i = 0; i < TcxCustomGrid::kDuplicateLookBack; ++i) far.queued.push_back("R:C@" + std::to_string(1 + i));
  cases.push_back(far);
  for (const TCase& c : cases) {
    TcxCustomGridView* v = ViewOf(c.view);
    grid_->BeginUpdate();
    for (const std::string& q : c.queued) {
      TcxCustomGridView* of = ViewOf(q[2]);
      grid_->AddChange(q[0] == 'F'   ? new TcxGridViewChange(of)
                       : q[0] == 'B' ? new TcxGridViewChange(of, TRect(0, 0, 10, 10))
                       : q[0] == 'L' ? new TcxGridLayoutChange(of)
                                     : Make(q));
    }
    EXPECT_EQ(grid_->QueuedViewChange(v, c.cls), c.waits) << c.what;
    grid_->CancelUpdate();
    EXPECT_FALSE(grid_->QueuedViewChange(v, c.cls)) << c.what << ", the queue cancelled";
  }
  EXPECT_TRUE(gRun.empty());
}

TEST_F(ChangeQueueTest, LockUnlockAndCancel) {
  // Unlocked: at once.
  grid_->AddChange(Make("L:A"));
  EXPECT_EQ(gRun, (std::vector<std::string>{"L:A"}));
  // An EndUpdate without BeginUpdate leaves the count at 0.
  grid_->EndUpdate();
  EXPECT_EQ(grid_->LockCount(), 0);
  // Nested brackets run at the outermost end.
  gRun.clear();
  grid_->BeginUpdate();
  grid_->BeginUpdate();
  grid_->AddChange(Make("L:A"));
  grid_->EndUpdate();
  EXPECT_TRUE(gRun.empty());
  grid_->EndUpdate();
  EXPECT_EQ(gRun.size(), 1u);
  // CancelUpdate at 1 frees the queue without running it.
  gRun.clear();
  grid_->BeginUpdate();
  grid_->AddChange(Make("L:A"));
  grid_->AddChange(Make("S:C"));
  grid_->CancelUpdate();
  EXPECT_TRUE(gRun.empty());
  EXPECT_EQ(gAlive, 0);
  EXPECT_EQ(grid_->LockCount(), 0);
  grid_->CancelUpdate();
  EXPECT_EQ(grid_->LockCount(), 0);
}

TEST_F(ChangeQueueTest, ANonDeferrableChangeRunsAtOnceWhileLocked) {
  grid_->BeginUpdate();
  auto* data = new TTestChange(a_, "data");
  data->deferrable_ = false;
  grid_->AddChange(data);
  EXPECT_EQ(gRun, (std::vector<std::string>{"data(locked)"}));
  grid_->EndUpdate();

  // A record view's data change is one: its records follow the rows inside the bracket.
  auto* view = static_cast<TRowsView*>(grid_->CreateView(TRowsView::StaticClass()));
  grid_->Levels()->Add()->SetGridView(view);
  view->CreateItem();
  grid_->BeginUpdate();
  view->DataController()->SetRecordCount(5);
  EXPECT_EQ(view->TableViewData()->CountRecords(), 5);
  grid_->EndUpdate();
}

TEST_F(ChangeQueueTest, ChangesAddedWhileTheQueueRuns) {
  // One queued change: what it adds runs at once, inside it.
  auto adder = [this](const std::string& label) {
    auto* c = new TTestChange(a_, label);
    c->OnExecute = [this, label](TTestChange*) { grid_->AddChange(new TTestChange(c_, label + "+")); };
    return c;
  };
  grid_->BeginUpdate();
  grid_->AddChange(adder("x"));
  grid_->EndUpdate();
  EXPECT_EQ(gRun, (std::vector<std::string>{"x", "x+"}));

  // Two or more: the run holds a lock, so added changes wait for the end of the run.
  gRun.clear();
  grid_->BeginUpdate();
  grid_->AddChange(adder("x"));
  grid_->AddChange(adder("y"));
  grid_->EndUpdate();
  EXPECT_EQ(gRun, (std::vector<std::string>{"x(locked)", "y(locked)", "x+(locked)", "y+(locked)"}));
  EXPECT_EQ(grid_->LockCount(), 0);
}

TEST_F(ChangeQueueTest, AChangeThatCannotRunLockedRunsAfterWhatWasQueuedBeforeIt) {
  grid_->BeginUpdate();
  auto* x = new TTestChange(a_, "x");
  x->OnExecute = [this](TTestChange*) { grid_->AddChange(new TTestChange(c_, "z")); };
  auto* focus = new TTestChange(a_, "focus");
  focus->executeLocked_ = false;
  grid_->AddChange(x);
  grid_->AddChange(focus);
  grid_->AddChange(new TTestChange(a_, "w"));
  grid_->EndUpdate();
  EXPECT_EQ(gRun, (std::vector<std::string>{"x(locked)", "z", "focus", "w(locked)"}));
  EXPECT_EQ(grid_->LockCount(), 0);
}

TEST_F(ChangeQueueTest, AnExecuteThatRaisesEndsTheRunAndFreesTheRest) {
  grid_->BeginUpdate();
  auto* bad = new TTestChange(a_, "bad");
  bad->OnExecute = [this](TTestChange*) {
    grid_->AddChange(new TTestChange(c_, "queued meanwhile"));
    throw Exception("boom");
  };
  grid_->AddChange(bad);
  grid_->AddChange(new TTestChange(a_, "never"));
  EXPECT_THROW(grid_->EndUpdate(), Exception);
  // The extra lock was released, processing what was queued meanwhile.
  EXPECT_EQ(gRun, (std::vector<std::string>{"bad(locked)", "queued meanwhile"}));
  EXPECT_EQ(grid_->LockCount(), 0);
  EXPECT_EQ(gAlive, 0);
  // The grid goes on working.
  grid_->AddChange(Make("L:A"));
  EXPECT_EQ(gRun.back(), "L:A");
}

TEST_F(ChangeQueueTest, AViewFreedWithQueuedChangesFreesThem) {
  grid_->BeginUpdate();
  grid_->AddChange(Make("L:C"));
  grid_->AddChange(Make("R:C@4"));
  grid_->AddChange(Make("L:A"));
  c_->Free();
  c_ = nullptr;
  EXPECT_EQ(gAlive, 1);
  grid_->EndUpdate();
  EXPECT_EQ(gRun, (std::vector<std::string>{"L:A"}));

  // A view freed by a change of the same run: its later changes are dropped, not run.
  gRun.clear();
  auto* killer = new TTestChange(a_, "free B");
  killer->OnExecute = [this](TTestChange*) {
    b_->Free();
    b_ = nullptr;
  };
  grid_->BeginUpdate();
  grid_->AddChange(killer);
  grid_->AddChange(new TTestChange(b_, "of B"));
  grid_->AddChange(new TTestChange(a_, "of A"));
  grid_->EndUpdate();
  EXPECT_EQ(gRun, (std::vector<std::string>{"free B(locked)", "of A(locked)"}));
}

TEST_F(ChangeQueueTest, AGridBeingDestroyedFreesItsChangesWithoutRunningThem) {
  grid_->BeginUpdate();
  grid_->AddChange(Make("L:A"));
  grid_->AddChange(new TTestChange(c_, "queued"));
  grid_->Free();
  grid_ = nullptr;
  EXPECT_TRUE(gRun.empty());
  EXPECT_EQ(gAlive, 0);
  EXPECT_EQ(form_->ComponentCount(), 0);  // the views and levels went with it
}

TEST_F(ChangeQueueTest, ChangesOfAViewThatCannotLayOutAreDropped) {
  // While the view loads.
  a_->Loading();
  EXPECT_FALSE(a_->AddChange(new TTestChange(a_, "loading")));
  a_->Loaded();
  // While its view info calculates.
  bool added = true;
  a_->TestViewInfo()->OnCalculate = [&] { added = a_->AddChange(new TTestChange(a_, "calculating")); };
  a_->ViewInfo()->PlaceAndCalculate(TRect(0, 0, 100, 50));
  EXPECT_FALSE(added);
  a_->TestViewInfo()->OnCalculate = nullptr;
  // While it is destroyed (it loses the focus on the way).
  ASSERT_TRUE(a_->IsFocused());
  added = true;
  a_->OnFocusChangedHook = [&](bool focused) {
    if (!focused) added = a_->AddChange(new TTestChange(a_, "destroying"));
  };
  a_->Free();
  a_ = nullptr;
  EXPECT_FALSE(added);
  EXPECT_TRUE(gRun.empty());
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
