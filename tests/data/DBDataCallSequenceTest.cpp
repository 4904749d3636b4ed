// Random call sequences on the data-set binding: two in-memory data sets, a data source and a
// data controller bound to it (owned by a component, no grid), driven by seeded random steps of
// what a program does with them (move, edit, insert, delete, filter, close and open, switch the
// source, sort, group, focus), while handlers of every kind (data set, field, source and
// controller events) take random steps too: free the data set, the source, a field, the
// controller or its owner, close the data set, switch the source, delete the current record.
// After every step, once the program is back in its loop, what was freed is gone (out of the
// form's list, its name free for a new one, its links let go), and a bound controller holds the
// records of its data set, in its order.
//
// CTest runs fixed seeds; KORVAN_SEQUENCE_SEED / _COUNT / _STEPS run others
// (tests/support/SequenceSeeds.h). A failure names the seed and the steps so far.
#include <functional>
#include <string>
#include <vector>

#include "rtl/Finally.h"
#include "tests/data/DBDataFixture.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"

using namespace korvan;

namespace {

using TSequenceFocusEvent = TEvent<void(TcxDBDataController* sender)>;

// The controller of a view without a grid: its owner hears the focus move through an event.
class TSequenceController : public TcxDBDataController {
 public:
  explicit TSequenceController(TComponent* owner) : TcxDBDataController(owner) {
    for (const char* name : {"id", "name", "city"}) {
      items_.push_back(std::make_unique<TObject>());
      AddItem(items_.back().get());
      ChangeItemFieldName(GetItemCount() - 1, name);
    }
  }
  TObject* ItemObject(int i) const { return items_.at(std::size_t(i)).get(); }
  void UpdateControl(TcxUpdateControlInfo* info) override {
    if (dynamic_cast<TcxFocusedRecordChangedInfo*>(info) && OnFocusedRecordChanged) OnFocusedRecordChanged(this);
  }
  TSequenceFocusEvent OnFocusedRecordChanged;

 private:
  std::vector<std::unique_ptr<TObject>> items_;
};

// Owns the controller, which goes with it.
class TSequenceOwner : public TComponent {
 public:
  explicit TSequenceOwner(TComponent* owner) : TComponent(owner), controller_(new TSequenceController(this)) {}
  ~TSequenceOwner() override {
    if (TSequenceController* c = controller_.Get()) c->Free();
  }
  TSequenceController* Controller() const { return controller_.Get(); }

 private:
  TWeakRef<TSequenceController> controller_;
};

constexpr int kIdItem = 0;
// Steps a handler may take (the first kHandlerKinds kinds); the test takes all of them.
enum TStepKind {
  skFreeDataSet, skCloseOrOpen, skFreeSource, skSwitchSource, skFreeField, skDelete, skFreeOwner,
  skFreeController, skMove, skEditPost, skAppendPost, skSort, skGroup, skLabel,
  kHandlerKinds,
  skMake = kHandlerKinds, skFocus, skControllerEdit, skControllerAppend, skControllerDelete, skFilter,
  skControllerFilter, skSummary, skDisabled, skRefresh, skBind,
  kStepKinds
};

class TBindingSequence {
 public:
  TBindingSequence(unsigned seed, int steps)
      : seed_(seed), steps_(steps), run_(seed, kHandlerKinds, [this](int kind) { HandlerStep(kind); }) {}

  void Run() {
    for (int i = 0; i < 2; ++i) MakeDataSet(i);
    MakeSource();
    MakeOwner();
    Check("start");
    // TRandomRun arms the handlers one step in three (two chances in kTestChoices + 2); the
    // test's own steps are weighted below.
    constexpr int kTestChoices = 4;
    run_.Run(steps_, kTestChoices, [this] { Arm(); }, [this] { Check("after a step"); });
    // The form ends with whatever is left, in use by nothing; its handlers take no steps then.
    checking_ = true;
    form_.reset();
    ReleaseHeldObjects();
    EXPECT_EQ(HeldObjectCount(), 0u) << Trace();
  }

 private:
  // --- the scene -----------------------------------------------------------------------------

  TMemDataSet* DataSet(int i) const { return data_[i].Get(); }
  // The data set the source holds (nullptr without source or data set).
  TDataSet* Bound() const { return src_ ? src_->DataSet() : nullptr; }
  TSequenceController* Controller() const { return owner_ ? owner_->Controller() : nullptr; }

  void MakeDataSet(int i) {
    if (data_[i]) return;
    auto* d = new TMemDataSet(form_.get());
    d->SetName(i == 0 ? "DataA" : "DataB");
    d->AddFieldDef("id", ftInteger);
    d->AddFieldDef("name", ftString, 20);
    d->AddFieldDef("city", ftString, 20);
    const char* cities[] = {"Oslo", "Rome", "Lima"};
    const int count = i == 0 ? 6 : 3;
    for (int k = 1; k <= count; ++k) d->AppendRow({k + 100 * i, "n" + std::to_string(k), cities[k % 3]});
    data_[i] = d;
    d->Open();
  }
  void MakeSource() {
    if (src_) return;
    auto* s = new TDataSource(form_.get());
    s->SetName("Source");
    src_ = s;
    s->SetDataSet(DataSet(run_.Pick(2)));
    if (TSequenceController* c = Controller()) c->SetDataSource(s);
  }
  void MakeOwner() {
    if (owner_) return;
    auto* o = new TSequenceOwner(form_.get());
    o->SetName("Owner");
    owner_ = o;
    controller_ = o->Controller();
    o->Controller()->SetDataSource(src_.Get());
  }

  // Handlers on everything there is now: each may take a step (TRandomRun::Handler).
  void Arm() {
    Note("armed");
    auto h = [this](const char* event) {
      if (checking_) return;
      event_ = event;
      const bool was = inHandler_;
      inHandler_ = true;
      Finally back{[this, was] { inHandler_ = was; }};
      run_.Handler();
    };
    for (int i = 0; i < 2; ++i) {
      TMemDataSet* d = DataSet(i);
      if (!d) continue;
      const std::pair<TDataSetNotifyEvent*, const char*> events[] = {
          {&d->BeforeScroll, "BeforeScroll"}, {&d->AfterScroll, "AfterScroll"}, {&d->BeforePost, "BeforePost"},
          {&d->AfterPost, "AfterPost"},       {&d->BeforeDelete, "BeforeDelete"}, {&d->AfterDelete, "AfterDelete"},
          {&d->AfterOpen, "AfterOpen"},       {&d->BeforeClose, "BeforeClose"}, {&d->AfterClose, "AfterClose"},
          {&d->BeforeInsert, "BeforeInsert"}, {&d->AfterInsert, "AfterInsert"}, {&d->OnNewRecord, "OnNewRecord"},
          {&d->BeforeEdit, "BeforeEdit"},     {&d->AfterCancel, "AfterCancel"}};
      for (const auto& ev : events) *ev.first = [h, name = ev.second](TDataSet*) { h(name); };
      d->OnFilterRecord = [this, h](TDataSet* ds, bool& accept) {
        h("OnFilterRecord");
        if (!ds->IsFreed() && rejectOdd_ && ds->FindField("id")) accept = ds->FindField("id")->AsInteger() % 2 == 0;
      };
      for (Integer f = 0; f < d->FieldCount(); ++f) {
        TField* field = d->Fields()->Fields(f);
        field->OnChange = [h](TField*) { h("a field's OnChange"); };
        field->OnValidate = [h](TField*) { h("a field's OnValidate"); };
        if (run_.Pick(3) == 0) field->OnGetText = [h](TField* sender, String& text, bool) {
          h("a field's OnGetText");
          text = sender->IsFreed() ? String() : VarToStr(sender->Value());
        };
      }
    }
    if (src_) {
      src_->OnDataChange = [h](TDataSource*, TField*) { h("OnDataChange"); };
      src_->OnStateChange = [h](TObject*) { h("OnStateChange"); };
      src_->OnUpdateData = [h](TObject*) { h("OnUpdateData"); };
    }
    if (TSequenceController* c = Controller()) {
      c->OnDataChanged = [h](TObject*) { h("OnDataChanged"); };
      c->OnRecordChanged = [h](TcxCustomDataController*, int, int) { h("OnRecordChanged"); };
      c->OnSortingChanged = [h](TObject*) { h("OnSortingChanged"); };
      c->OnGroupingChanged = [h](TObject*) { h("OnGroupingChanged"); };
      c->OnFocusedRecordChanged = [h](TcxDBDataController*) { h("the owner's focus change"); };
      c->OnCompare = [h](TcxCustomDataController*, int, int, int, const Variant& a, const Variant& b, int& result) {
        h("OnCompare");
        result = VarCompare(a, b);
      };
      c->Summary()->OnAfterSummary = [h](TcxDataSummary*) { h("OnAfterSummary"); };
    }
  }

  static int VarCompare(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    const std::string x = VarToStr(a), y = VarToStr(b);
    return x < y ? -1 : (x == y ? 0 : 1);
  }

  // --- steps ---------------------------------------------------------------------------------

  // TRandomRun takes the test's steps and the handlers' through here: a handler's of the kind
  // given, the test's of a kind chosen by weight (what is missing is made again often).
  void HandlerStep(int kind) {
    if (checking_) return;
    if (inHandler_) {
      Step(kind, (std::string("  handler of ") + event_).c_str());
      return;
    }
    const bool missing = !DataSet(0) || !DataSet(1) || !src_ || !owner_ || !Controller();
    if (missing && run_.Pick(5) < 2) {
      Step(skMake, "test");
      return;
    }
    static const int weights[kStepKinds] = {
        1, 1, 1, 2, 1, 2, 1, 1,  // frees, close, switch, delete
        3, 3, 2, 1, 1, 1,        // move, edit, append, sort, group, label
        0, 3, 2, 1, 1, 1,        // make, focus, controller edit, append, delete, data set filter
        1, 1, 1, 1, 1};          // controller filter, summary, disabled, refresh, bind
    int total = 0;
    for (int w : weights) total += w;
    int pick = run_.Pick(total);
    int chosen = 0;
    while (pick >= weights[chosen]) pick -= weights[chosen++];
    Step(chosen, "test");
  }

  // Takes a step of a kind; what the data set's state refuses raises, which a handler's caller
  // may meet as well: it is no fault here.
  void Step(int kind, const char* who) {
    Note(std::string(who) + " " + KindName(kind));
    try {
      TakeStep(kind);
    } catch (const Exception& e) {
      Note(std::string("  refused: ") + std::string(e.Message()));
    }
  }

  void TakeStep(int kind) {
    TDataSet* ds = Bound();
    TSequenceController* c = Controller();
    switch (kind) {
      case skFreeDataSet:
        if (TMemDataSet* d = DataSet(run_.Pick(2))) {
          Note("  (" + std::string(d->Name()) + (d == ds ? ", the bound one)" : ")"));
          d->Free();
        }
        break;
      case skCloseOrOpen:
        if (TMemDataSet* d = DataSet(run_.Pick(2))) {
          Note(std::string(d->Active() ? "  (close " : "  (open ") + std::string(d->Name()) + (d == ds ? ", the bound one)" : ")"));
          d->Active() ? d->Close() : d->Open();
        }
        break;
      case skFreeSource:
        if (src_) src_->Free();
        break;
      case skSwitchSource:
        if (src_) {
          TDataSet* to = run_.Pick(4) == 0 ? nullptr : DataSet(run_.Pick(2));
          Note(std::string("  (to ") + (to ? std::string(to->Name()) : "none") + ")");
          src_->SetDataSet(to);
        }
        break;
      case skFreeField:
        if (ds && ds->FieldCount() > 0) {
          TField* f = ds->Fields()->Fields(run_.Pick(ds->FieldCount()));
          Note("  (" + std::string(f->FieldName()) + " of " + std::string(ds->Name()) + ")");
          f->Free();
        }
        break;
      case skDelete:
        if (ds && ds->Active() && !ds->IsEmpty()) ds->Delete();
        break;
      case skFreeOwner:
        if (owner_) owner_->Free();
        break;
      case skFreeController:
        if (c) c->Free();
        break;
      case skMove:
        if (ds && ds->Active()) {
          const int how = run_.Pick(4);
          Note(std::string("  (") + (how == 0 ? "first" : how == 1 ? "last" : how == 2 ? "by" : "locate") + " in " +
               std::string(ds->Name()) + ")");
          switch (how) {
            case 0: ds->First(); break;
            case 1: ds->Last(); break;
            case 2: ds->MoveBy(run_.Pick(5) - 2); break;
            default: ds->Locate("id", run_.Pick(7), {}); break;
          }
        }
        break;
      case skEditPost:
        if (ds && ds->Active() && !ds->IsEmpty()) {
          // A program goes on with a data set its handlers may have freed only after asking.
          ds->Edit();
          if (TField* f = !ds->IsFreed() && ds->State() == dsEdit ? ds->FindField("name") : nullptr)
            f->SetAsString("e" + std::to_string(++texts_));
          if (!ds->IsFreed() && ds->State() == dsEdit) run_.Pick(4) == 0 ? ds->Cancel() : ds->Post();
        }
        break;
      case skAppendPost:
        if (ds && ds->Active()) {
          const bool append = run_.Pick(2) == 0;
          Note(std::string(append ? "  (append to " : "  (insert into ") + std::string(ds->Name()) + ")");
          append ? ds->Append() : ds->Insert();
          if (TField* f = !ds->IsFreed() && ds->State() == dsInsert ? ds->FindField("id") : nullptr)
            f->SetAsInteger(200 + ++texts_);
          if (!ds->IsFreed() && ds->State() == dsInsert) ds->Post();
        }
        break;
      case skSort:
        if (c) run_.Pick(3) == 0 ? c->ClearSorting(false) : c->ChangeItemSortOrder(run_.Pick(3), run_.Pick(2) ? soAscending : soDescending);
        break;
      case skGroup:
        if (c) c->Groups()->ChangeItemGroupIndex(1 + run_.Pick(2), run_.Pick(2) - 1);
        break;
      case skLabel:
        if (ds && ds->FieldCount() > 0) ds->Fields()->Fields(run_.Pick(ds->FieldCount()))->SetDisplayLabel("L" + std::to_string(++texts_));
        break;
      case skMake: {
        // An owner whose controller was freed goes for a new one.
        if (owner_ && !Controller()) owner_->Free();
        MakeDataSet(run_.Pick(2));
        const bool source = run_.Pick(2) == 0 && !src_, owner = run_.Pick(2) == 0 && !owner_;
        Note(std::string("  (") + (source ? "a source, " : "") + (owner ? "an owner, " : "") + "data sets " +
             (DataSet(0) ? "A" : "") + (DataSet(1) ? "B" : "") + ")");
        if (source) MakeSource();
        if (owner) MakeOwner();
        break;
      }
      case skFocus:
        if (c && c->RowCount() > 0) c->ChangeFocusedRowIndex(run_.Pick(c->RowCount()));
        break;
      case skControllerEdit:
        if (c && c->RowCount() > 0) {
          c->ChangeFocusedRowIndex(run_.Pick(c->RowCount()));
          if (Controller() == c && c->SetEditValue(1, Variant(String("t" + std::to_string(++texts_))), 0) && Controller() == c)
            run_.Pick(4) == 0 ? c->Cancel() : c->Post();
        }
        break;
      case skControllerAppend:
        if (c) {
          c->Append();
          if (Controller() == c && c->IsEditing() && c->SetEditValue(kIdItem, 300 + ++texts_, 0) && Controller() == c) c->Post();
        }
        break;
      case skControllerDelete:
        if (c) c->DeleteFocused();
        break;
      case skFilter:
        if (TMemDataSet* d = DataSet(run_.Pick(2))) {
          if (d->Active() && d->State() != dsBrowse) break;
          rejectOdd_ = run_.Pick(2) == 0;
          d->SetFiltered(!d->Filtered());
        }
        break;
      case skControllerFilter:
        if (c) {
          if (c->OnFilterRecord())
            c->SetOnFilterRecord(nullptr);
          else
            c->SetOnFilterRecord([this](TcxCustomDataController*, int, bool& accept) {
              accept = true;
              if (checking_) return;
              const bool was = inHandler_;
              inHandler_ = true;
              event_ = "the controller's OnFilterRecord";
              Finally back{[this, was] { inHandler_ = was; }};
              run_.Handler();
            });
        }
        break;
      case skSummary:
        if (c) {
          TcxDataSummaryItems* items = c->Summary()->FooterSummaryItems();
          if (items->Count() > 0)
            items->Items(0)->Free();
          else
            items->AddLinked(c->ItemObject(kIdItem), spFooter, "", run_.Pick(2) ? skSum : skCount);
        }
        break;
      case skDisabled:
        if (TMemDataSet* d = DataSet(run_.Pick(2))) {
          Note("  (" + std::string(d->Name()) + (d == ds ? ", the bound one)" : ")"));
          TWeakRef<TMemDataSet> kept(d);
          d->DisableControls();
          Finally enable{[&kept] {
            if (kept) kept->EnableControls();
          }};
          for (int i = 1 + run_.Pick(3); i > 0; --i) Step(run_.Pick(kHandlerKinds), "disabled");
        }
        break;
      case skRefresh:
        if (ds && ds->Active()) ds->Refresh();
        break;
      case skBind:
        if (c) c->SetDataSource(run_.Pick(5) == 0 ? nullptr : src_.Get());
        break;
    }
  }

  static const char* KindName(int kind) {
    static const char* const names[] = {
        "free a data set", "close or open a data set", "free the source", "switch the source", "free a field",
        "delete the record", "free the owner", "free the controller", "move", "edit and post", "append and post",
        "sort", "group", "label", "make what is missing", "focus a row", "edit through the controller",
        "append through the controller", "delete through the controller", "filter a data set",
        "filter the controller", "a summary", "steps with controls disabled", "refresh", "bind the controller"};
    return kind >= 0 && kind < int(std::size(names)) ? names[kind] : "?";
  }

  // --- what must hold ------------------------------------------------------------------------

  void Check(const char* when) {
    checking_ = true;
    Finally done{[this] { checking_ = false; }};
    ReleaseHeldObjects();
    ++step_;
    SCOPED_TRACE(std::string(when) + ", seed " + std::to_string(seed_) + ", step " + std::to_string(step_));
    EXPECT_EQ(HeldObjectCount(), 0u) << Trace();
    // What was freed is out of the form's list and its name is free; counts are right.
    Integer live = 0;
    for (int i = 0; i < 2; ++i) {
      const char* name = i == 0 ? "DataA" : "DataB";
      EXPECT_EQ(form_->FindComponent(name), static_cast<TComponent*>(DataSet(i))) << name << Trace();
      live += DataSet(i) ? 1 : 0;
    }
    EXPECT_EQ(form_->FindComponent("Source"), static_cast<TComponent*>(src_.Get())) << Trace();
    EXPECT_EQ(form_->FindComponent("Owner"), static_cast<TComponent*>(owner_.Get())) << Trace();
    live += (src_ ? 1 : 0) + (owner_ ? 1 : 0);
    EXPECT_EQ(form_->ComponentCount(), live) << Trace();
    // The controller went with its owner.
    if (!owner_) {
      EXPECT_FALSE(controller_) << Trace();
    }
    TSequenceController* c = Controller();
    if (src_) {
      const bool bound = c && c->DataSource() == src_.Get();
      EXPECT_EQ(src_->DataLinkCount(), bound ? 1 : 0) << Trace();
      EXPECT_TRUE(src_->DataSet() == nullptr || src_->DataSet() == DataSet(0) || src_->DataSet() == DataSet(1)) << Trace();
    }
    for (int i = 0; i < 2; ++i)
      if (TMemDataSet* d = DataSet(i)) {
        EXPECT_FALSE(d->ControlsDisabled()) << "the controls a walk disabled are back" << Trace();
      }
    if (!c) return;
    TDataSet* ds = c->BoundDataSet();
    if (c->DataSource() != nullptr && c->DataSource() != src_.Get()) ADD_FAILURE() << "bound to a freed source" << Trace();
    // Every item's data-set field is one a data set lists (a field freed is let go at once).
    for (int item = 0; item < c->GetItemCount(); ++item) {
      TField* f = c->ItemDataSetField(item);
      if (f == nullptr) continue;
      bool listed = false;
      for (int i = 0; i < 2; ++i) listed = listed || (DataSet(i) && DataSet(i)->Fields()->IndexOf(f) >= 0);
      EXPECT_TRUE(listed) << "item " << item << " keeps a freed field" << Trace();
    }
    if (ds == nullptr || !ds->Active()) {
      EXPECT_EQ(c->GetRecordCount(), 0) << "no data set, no records" << Trace();
      return;
    }
    if (ds->State() != dsBrowse) ds->Cancel();
    if (ds->FindField("id") == nullptr || c->ItemDataSetField(kIdItem) == nullptr) return;
    // Read first: the walk over the data set makes the controller read its records anew.
    const std::vector<Integer> shown = ControllerIds(c);
    EXPECT_EQ(shown, DataSetIds(ds)) << Trace();
  }

  static std::vector<Integer> DataSetIds(TDataSet* ds) {
    std::vector<Integer> ids;
    const TBookmarkStr saved = ds->Bookmark();
    ds->DisableControls();
    Finally enable{[ds] { ds->EnableControls(); }};
    TField* id = ds->FieldByName("id");
    for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(id->IsNull() ? -1 : id->AsInteger());
    if (!saved.empty() && ds->BookmarkValid(saved)) ds->SetBookmark(saved);
    return ids;
  }
  static std::vector<Integer> ControllerIds(TcxDBDataController* c) {
    std::vector<Integer> ids;
    for (int r = 0; r < c->GetRecordCount(); ++r) {
      const Variant v = c->GetValue(r, kIdItem);
      ids.push_back(v.IsNull() ? -1 : v.AsInteger());
    }
    return ids;
  }

  void Note(const std::string& s) { trace_.push_back(std::to_string(step_) + ": " + s); }
  std::string Trace() const {
    std::string t = "\nsteps (seed " + std::to_string(seed_) + "):";
    for (const std::string& s : trace_) t += "\n  " + s;
    return t;
  }

  unsigned seed_;
  int steps_;
  TWeakRef<TMemDataSet> data_[2];
  TWeakRef<TDataSource> src_;
  TWeakRef<TSequenceOwner> owner_;
  TWeakRef<TSequenceController> controller_;
  testing_support::TRandomRun run_;
  bool checking_ = false;
  bool inHandler_ = false;
  bool rejectOdd_ = false;
  const char* event_ = "";  // the event whose handler runs
  int texts_ = 0;
  int step_ = 0;
  std::vector<std::string> trace_;
  // Last, so that it goes first: its handlers use what is declared above.
  TFreePtr<TComponent> form_{new TComponent(nullptr)};
};

TEST(DBDataCallSequenceTest, RandomFreesAndChangesWithHandlersThatDoTheSame) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 60, 80);
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TBindingSequence sequence(seed, seeds.Steps);
    EXPECT_NO_THROW(sequence.Run());
    if (HasFatalFailure()) return;
  }
}

// Seeds of fresh runs that found a fault, each failing on the code before its mend: 833153989,
// an editing record read on after a column's display-text handler freed the data set.
TEST(DBDataCallSequenceTest, KeptSeeds) {
  for (unsigned seed : {833153989u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TBindingSequence sequence(seed, 80);
    EXPECT_NO_THROW(sequence.Run());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
