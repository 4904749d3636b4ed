// Handlers of the data set, its fields, the data source and a bound data controller that free or
// change what they are handed or what surrounds it: the data set, the data source, a field, the
// controller or its owner, or that close the data set, switch the source to another data set or
// delete the current record. Nothing freed is touched afterwards (the sanitizer build sees it),
// what was freed is gone from the lists at once, and the controller's records stay the data
// set's.
#include <functional>
#include <optional>

#include "rtl/Finally.h"
#include "tests/data/DBDataFixture.h"

using namespace korvan;

using namespace dbdata_fixture;

namespace {

class TOwnedController;
using TControllerEvent = TEvent<void(TcxDBDataController* sender)>;

// A bound controller without a grid: its owner hears the focus move through its own event.
class TOwnedController : public TcxDBDataController {
 public:
  explicit TOwnedController(TComponent* owner) : TcxDBDataController(owner) {}
  int AddColumn(const String& fieldName) {
    items_.push_back(std::make_unique<TObject>());
    AddItem(items_.back().get());
    const int index = GetItemCount() - 1;
    ChangeItemFieldName(index, fieldName);
    return index;
  }
  TObject* ItemObject(int i) const { return items_.at(std::size_t(i)).get(); }
  void UpdateControl(TcxUpdateControlInfo* info) override {
    if (dynamic_cast<TcxFocusedRecordChangedInfo*>(info) && OnFocusedRecordChanged) OnFocusedRecordChanged(this);
  }
  TControllerEvent OnFocusedRecordChanged;
  // What runs when a load is over, inside the update that made it: the controllers that waited
  // for its walk of the data set read their records there, and their owners' handlers run.
  TControllerEvent OnRecordsLoaded;

 protected:
  void DoDataLoaded() override {
    TcxDBDataController::DoDataLoaded();
    if (OnRecordsLoaded && !IsFreed()) OnRecordsLoaded(this);
  }

 private:
  std::vector<std::unique_ptr<TObject>> items_;
};

// What owns the controller (a view without a grid): the controller goes with it.
class TControllerOwner : public TComponent {
 public:
  explicit TControllerOwner(TComponent* owner) : TComponent(owner), controller_(new TOwnedController(this)) {}
  ~TControllerOwner() override {
    if (TOwnedController* c = controller_.Get()) c->Free();
  }
  TOwnedController* Controller() const { return controller_.Get(); }

 private:
  TWeakRef<TOwnedController> controller_;
};

// A form with a data set of people (id, name, city), its data source, another data set and a
// controller's owner; everything a handler may free is made with new.
struct TScene {
  TFreePtr<TComponent> form{new TComponent(nullptr)};
  TWeakRef<TMemDataSet> ds, other;
  TWeakRef<TDataSource> src;
  TWeakRef<TControllerOwner> owner;
  TWeakRef<TOwnedController> dc;
  TWeakRef<TField> calc;  // with persistent fields only
  int id = -1, name = -1, city = -1;

  explicit TScene(bool persistentFields = false) {
    ds = MakePeople(5, "n");
    other = MakePeople(3, "o");
    if (persistentFields) {
      auto field = [&](TField* f, const char* n, TFieldKind kind) {
        f->SetFieldName(n);
        f->SetFieldKind(kind);
        f->SetDataSet(ds.Get());
        return f;
      };
      field(new TIntegerField(form.get()), "id", fkData);
      field(new TStringField(form.get()), "name", fkData);
      field(new TStringField(form.get()), "city", fkData);
      calc = field(new TStringField(form.get()), "calc", fkCalculated);
    }
    auto* source = new TDataSource(form.get());
    src = source;
    source->SetDataSet(ds.Get());
    ds->Open();
    other->Open();
    owner = new TControllerOwner(form.get());
    dc = owner->Controller();
    id = dc->AddColumn("id");
    name = dc->AddColumn("name");
    city = dc->AddColumn("city");
    dc->SetDataSource(source);
  }

  TMemDataSet* MakePeople(int count, const char* prefix) {
    auto* d = new TMemDataSet(form.get());
    d->AddFieldDef("id", ftInteger);
    d->AddFieldDef("name", ftString, 20);
    d->AddFieldDef("city", ftString, 20);
    const char* cities[] = {"Oslo", "Rome", "Lima", "Kyiv"};
    for (int i = 1; i <= count; ++i) d->AppendRow({i, prefix + std::to_string(i), cities[(i - 1) % 4]});
    return d;
  }
};

// The ids of a data set's records, walked from the first; the cursor is put back.
std::vector<Integer> DataSetIds(TDataSet* ds) {
  std::vector<Integer> ids;
  const TBookmarkStr saved = ds->Bookmark();
  ds->DisableControls();
  Finally enable{[ds] { ds->EnableControls(); }};
  ds->First();
  while (!ds->Eof()) {
    ids.push_back(ds->FieldByName("id")->AsInteger());
    ds->Next();
  }
  if (!saved.empty() && ds->BookmarkValid(saved)) ds->SetBookmark(saved);
  return ids;
}

// The ids of the controller's records, in storage order.
std::vector<Integer> ControllerIds(TcxDBDataController* dc, int item) {
  std::vector<Integer> ids;
  for (int r = 0; r < dc->GetRecordCount(); ++r) {
    const Variant v = dc->GetValue(r, item);
    ids.push_back(v.IsNull() ? -1 : v.AsInteger());
  }
  return ids;
}

// What must hold once the program is back in its loop: what was freed is gone from the lists,
// and a controller still bound shows the records of its data set.
void ExpectConsistent(TScene& s) {
  ReleaseHeldObjects();
  EXPECT_EQ(HeldObjectCount(), 0u);
  if (s.src) {
    const bool bound = s.dc && s.dc->DataSource() == s.src.Get();
    EXPECT_EQ(s.src->DataLinkCount(), bound ? 1 : 0) << "a freed controller left the source";
    if (s.src->DataSet() != nullptr) {
      EXPECT_TRUE(s.src->DataSet() == s.ds.Get() || s.src->DataSet() == s.other.Get());
    }
  }
  if (!s.dc) return;
  if (s.owner) {
    EXPECT_EQ(s.owner->Controller(), s.dc.Get());
  }
  TDataSet* ds = s.dc->BoundDataSet();
  if (ds == nullptr || !ds->Active()) {
    EXPECT_EQ(s.dc->GetRecordCount(), 0) << "no data set, no records";
    return;
  }
  if (ds->State() != dsBrowse) ds->Cancel();
  if (ds->FindField("id") == nullptr) return;
  // Read first: the walk over the data set makes the controller read its records anew.
  const std::vector<Integer> shown = ControllerIds(s.dc.Get(), s.id);
  EXPECT_EQ(shown, DataSetIds(ds));
}

// What a handler does, once.
enum class TAction {
  FreeDataSet, CloseDataSet, FreeSource, SwitchDataSet, FreeField, DeleteRecord, FreeOwner, FreeController
};
const TAction kActions[] = {TAction::FreeDataSet, TAction::CloseDataSet,  TAction::FreeSource,
                            TAction::SwitchDataSet, TAction::FreeField,   TAction::DeleteRecord,
                            TAction::FreeOwner,     TAction::FreeController};
const char* ActionName(TAction a) {
  static const char* const names[] = {"free the data set", "close the data set", "free the source",
                                      "switch the source", "free a field", "delete the record",
                                      "free the owner", "free the controller"};
  return names[int(a)];
}

void Act(TScene& s, TAction a) {
  switch (a) {
    case TAction::FreeDataSet:
      if (s.ds) s.ds->Free();
      break;
    case TAction::CloseDataSet:
      if (s.ds) s.ds->Close();
      break;
    case TAction::FreeSource:
      if (s.src) s.src->Free();
      break;
    case TAction::SwitchDataSet:
      if (s.src) s.src->SetDataSet(s.other.Get());
      break;
    case TAction::FreeField:
      if (s.ds)
        if (TField* f = s.ds->FindField("name")) f->Free();
      break;
    case TAction::DeleteRecord:
      // The platform refuses what the data set's state does not allow (inside a calculation,
      // on an empty or closed data set); the handler lets that pass to its caller.
      if (s.ds) s.ds->Delete();
      break;
    case TAction::FreeOwner:
      if (s.owner) s.owner->Free();
      break;
    case TAction::FreeController:
      if (s.dc) s.dc->Free();
      break;
  }
}

// An event, how a handler is put on it, and what raises it.
struct TEventCase {
  const char* name;
  bool persistentFields;
  std::function<void(TScene&, std::function<void()>)> install;
  std::function<void(TScene&)> raise;
  std::function<void(TScene&)> prepare = nullptr;
};

TField* NameField(TScene& s) { return s.ds->FieldByName("name"); }

void EditName(TScene& s) {
  s.ds->Edit();
  if (s.ds && s.ds->State() == dsEdit) NameField(s)->SetAsString("edited");
}

void EditAndPost(TScene& s) {
  s.ds->Edit();
  if (s.ds && s.ds->State() == dsEdit) NameField(s)->SetAsString("edited");
  if (s.ds && s.ds->State() == dsEdit) s.ds->Post();
}

using TFire = std::function<void()>;
#define DS_EVENT(Event) [](TScene& s, TFire f) { s.ds->Event = [f](TDataSet*) { f(); }; }

const TEventCase kEventCases[] = {
    {"BeforeOpen", false, DS_EVENT(BeforeOpen), [](TScene& s) { s.ds->Open(); }, [](TScene& s) { s.ds->Close(); }},
    {"AfterOpen", false, DS_EVENT(AfterOpen), [](TScene& s) { s.ds->Open(); }, [](TScene& s) { s.ds->Close(); }},
    {"BeforeClose", false, DS_EVENT(BeforeClose), [](TScene& s) { s.ds->Close(); }},
    {"AfterClose", false, DS_EVENT(AfterClose), [](TScene& s) { s.ds->Close(); }},
    {"BeforeScroll", false, DS_EVENT(BeforeScroll), [](TScene& s) { s.ds->Next(); }},
    {"AfterScroll", false, DS_EVENT(AfterScroll), [](TScene& s) { s.ds->Next(); }},
    {"AfterScroll on a focus move", false, DS_EVENT(AfterScroll), [](TScene& s) { s.dc->ChangeFocusedRowIndex(3); }},
    {"AfterScroll on Last", false, DS_EVENT(AfterScroll), [](TScene& s) { s.ds->Last(); }},
    {"AfterScroll on a locate", false, DS_EVENT(AfterScroll), [](TScene& s) { s.ds->Locate("id", 4, {}); }},
    // The controller walks the records (a display-text handler makes it read each through its
    // fields) and the handler runs between two of them.
    {"AfterScroll while the controller loads", false,
     [](TScene& s, TFire f) {
       s.ds->AfterScroll = [f](TDataSet* d) {
         if (d->RecNo() == 2) f();
       };
     },
     [](TScene& s) { s.ds->Refresh(); },
     [](TScene& s) { s.ds->FieldByName("city")->OnGetText = [](TField*, String& text, bool) { text = "c"; }; }},
    {"BeforeInsert", false, DS_EVENT(BeforeInsert), [](TScene& s) { s.ds->Insert(); }},
    {"AfterInsert", false, DS_EVENT(AfterInsert), [](TScene& s) { s.ds->Append(); }},
    {"AfterInsert by the controller", false, DS_EVENT(AfterInsert), [](TScene& s) { s.dc->Append(); }},
    {"OnNewRecord", false, DS_EVENT(OnNewRecord), [](TScene& s) { s.ds->Insert(); }},
    {"BeforeEdit", false, DS_EVENT(BeforeEdit), [](TScene& s) { s.ds->Edit(); }},
    {"AfterEdit", false, DS_EVENT(AfterEdit), [](TScene& s) { s.ds->Edit(); }},
    {"BeforePost", false, DS_EVENT(BeforePost), EditAndPost},
    {"AfterPost", false, DS_EVENT(AfterPost), EditAndPost},
    {"BeforePost by the controller", false, DS_EVENT(BeforePost),
     [](TScene& s) {
       s.dc->ChangeFocusedRowIndex(1);
       if (s.dc) s.dc->SetEditValue(s.name, "typed", 0);
       if (s.dc) s.dc->Post();
     }},
    {"BeforeCancel", false, DS_EVENT(BeforeCancel),
     [](TScene& s) {
       EditName(s);
       if (s.ds) s.ds->Cancel();
     }},
    {"AfterCancel", false, DS_EVENT(AfterCancel),
     [](TScene& s) {
       EditName(s);
       if (s.ds) s.ds->Cancel();
     }},
    {"BeforeDelete", false, DS_EVENT(BeforeDelete), [](TScene& s) { s.ds->Delete(); }},
    {"AfterDelete", false, DS_EVENT(AfterDelete), [](TScene& s) { s.ds->Delete(); }},
    {"AfterDelete by the controller", false, DS_EVENT(AfterDelete),
     [](TScene& s) {
       s.dc->ChangeFocusedRowIndex(2);
       if (s.dc) s.dc->DeleteFocused();
     }},
    {"OnCalcFields", true, DS_EVENT(OnCalcFields), [](TScene& s) { s.ds->Next(); }},
    {"OnCalcFields while opening", true, DS_EVENT(OnCalcFields), [](TScene& s) { s.ds->Open(); },
     [](TScene& s) { s.ds->Close(); }},
    {"OnFilterRecord", false,
     [](TScene& s, TFire f) { s.ds->OnFilterRecord = [f](TDataSet*, bool&) { f(); }; },
     [](TScene& s) { s.ds->SetFiltered(true); }},
    {"OnFilterRecord on a post", false,
     [](TScene& s, TFire f) {
       s.ds->OnFilterRecord = [f](TDataSet*, bool&) {};
       s.ds->SetFiltered(true);
       s.ds->OnFilterRecord = [f](TDataSet*, bool&) { f(); };
     },
     EditAndPost},
    {"a field's OnChange", false,
     [](TScene& s, TFire f) { NameField(s)->OnChange = [f](TField*) { f(); }; }, EditName},
    {"a field's OnValidate", false,
     [](TScene& s, TFire f) { NameField(s)->OnValidate = [f](TField*) { f(); }; }, EditName},
    {"a field's OnGetText", false,
     [](TScene& s, TFire f) { NameField(s)->OnGetText = [f](TField*, String& text, bool) { f(); text = "t"; }; },
     [](TScene& s) { s.ds->Refresh(); }},
    // The next column's text is read after the handler: a freed data set's field raises nothing.
    {"a field's OnGetText, another field's after it", false,
     [](TScene& s, TFire f) {
       NameField(s)->OnGetText = [f](TField*, String& text, bool) {
         f();
         text = "t";
       };
       s.ds->FieldByName("city")->OnGetText = [](TField*, String& text, bool) { text = "c"; };
     },
     [](TScene& s) { s.ds->Refresh(); }},
    {"a field's OnSetText", false,
     [](TScene& s, TFire f) {
       NameField(s)->OnSetText = [f](TField* field, const String& text) {
         f();
         if (!field->IsFreed() && field->DataSet() && field->DataSet()->State() == dsEdit) field->SetAsString(text);
       };
     },
     [](TScene& s) {
       s.dc->ChangeFocusedRowIndex(1);
       if (s.dc) s.dc->SetEditValue(s.name, "typed", 0);
     }},
    {"the source's OnDataChange", false,
     [](TScene& s, TFire f) { s.src->OnDataChange = [f](TDataSource*, TField*) { f(); }; },
     [](TScene& s) { s.ds->Next(); }},
    {"the source's OnStateChange", false,
     [](TScene& s, TFire f) { s.src->OnStateChange = [f](TObject*) { f(); }; }, EditName},
    {"the source's OnUpdateData", false,
     [](TScene& s, TFire f) { s.src->OnUpdateData = [f](TObject*) { f(); }; }, EditAndPost},
    {"the controller's OnDataChanged", false,
     [](TScene& s, TFire f) { s.dc->OnDataChanged = [f](TObject*) { f(); }; }, EditAndPost},
    {"the controller's OnRecordChanged", false,
     [](TScene& s, TFire f) { s.dc->OnRecordChanged = [f](TcxCustomDataController*, int, int) { f(); }; },
     [](TScene& s) { s.dc->SetValue(1, s.name, "stored"); }},
    // The data change is told after the record change: a controller its OnRecordChanged freed
    // tells no more (the test programs end at an event raised from a freed controller).
    {"the controller's OnRecordChanged before its OnDataChanged", false,
     [](TScene& s, TFire f) {
       s.dc->OnRecordChanged = [f](TcxCustomDataController*, int, int) { f(); };
       s.dc->OnDataChanged = [](TObject*) {};
     },
     [](TScene& s) { s.dc->SetValue(1, s.name, "stored"); }},
    {"the controller's OnFilterRecord", false,
     [](TScene& s, TFire f) { s.dc->SetOnFilterRecord([f](TcxCustomDataController*, int, bool&) { f(); }); },
     EditAndPost},
    // The recalculation goes on after the filter with the summaries and their handlers: a freed
    // controller's are not raised.
    {"the controller's OnFilterRecord before the summaries", false,
     [](TScene& s, TFire f) {
       TcxDataSummary* summary = s.dc->Summary();
       summary->FooterSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spFooter, "", skCount);
       summary->DefaultGroupSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spGroup, "", skCount);
       summary->FooterSummaryItems()->OnSummary = [](TcxDataSummaryItems*, const TcxSummaryEventArguments&,
                                                     TcxSummaryEventOutArguments&) {};
       summary->OnAfterSummary = [](TcxDataSummary*) {};
       s.dc->Groups()->ChangeItemGroupIndex(s.city, 0);
       s.dc->SetOnFilterRecord([f](TcxCustomDataController*, int, bool&) { f(); });
     },
     EditAndPost},
    {"the controller's OnCompare", false,
     [](TScene& s, TFire f) {
       s.dc->OnCompare = [f](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int&) { f(); };
     },
     [](TScene& s) { s.dc->ChangeItemSortOrder(s.name, soDescending); }},
    {"the controller's OnSortingChanged", false,
     [](TScene& s, TFire f) { s.dc->OnSortingChanged = [f](TObject*) { f(); }; },
     [](TScene& s) { s.dc->ChangeItemSortOrder(s.name, soDescending); }},
    {"the controller's OnGroupingChanged", false,
     [](TScene& s, TFire f) { s.dc->OnGroupingChanged = [f](TObject*) { f(); }; },
     [](TScene& s) { s.dc->Groups()->ChangeItemGroupIndex(s.city, 0); }},
    {"a summary's OnSummary", false,
     [](TScene& s, TFire f) {
       s.dc->Summary()->FooterSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spFooter, "", skCount);
       s.dc->Summary()->FooterSummaryItems()->OnSummary =
           [f](TcxDataSummaryItems*, const TcxSummaryEventArguments&, TcxSummaryEventOutArguments&) { f(); };
     },
     EditAndPost},
    // Each record's summary handler, and then the groups', follow: a freed controller's are not
    // raised.
    {"a summary's OnSummary over groups", false,
     [](TScene& s, TFire f) {
       TcxDataSummary* summary = s.dc->Summary();
       summary->FooterSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spFooter, "", skCount);
       summary->DefaultGroupSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spGroup, "", skCount);
       summary->OnAfterSummary = [](TcxDataSummary*) {};
       s.dc->Groups()->ChangeItemGroupIndex(s.city, 0);
       auto handler = [f](TcxDataSummaryItems*, const TcxSummaryEventArguments&, TcxSummaryEventOutArguments&) { f(); };
       summary->FooterSummaryItems()->OnSummary = handler;
       summary->DefaultGroupSummaryItems()->OnSummary = handler;
     },
     EditAndPost},
    {"a summary's OnAfterSummary", false,
     [](TScene& s, TFire f) {
       s.dc->Summary()->FooterSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spFooter, "", skCount);
       s.dc->Summary()->OnAfterSummary = [f](TcxDataSummary*) { f(); };
     },
     EditAndPost},
    {"a summary item's OnGetText", false,
     [](TScene& s, TFire f) {
       TcxDataSummaryItem* item = s.dc->Summary()->FooterSummaryItems()->AddLinked(s.dc->ItemObject(s.id), spFooter, "", skCount);
       item->OnGetText = [f](TcxDataSummaryItem*, const Variant&, bool, String&) { f(); };
     },
     [](TScene& s) { s.dc->Summary()->FooterSummaryDisplayText(0); }},
    {"the owner's focus change", false,
     [](TScene& s, TFire f) { s.dc->OnFocusedRecordChanged = [f](TcxDBDataController*) { f(); }; },
     [](TScene& s) { s.dc->ChangeFocusedRowIndex(3); }},
};
#undef DS_EVENT

struct TCase {
  const TEventCase* event;
  TAction action;
};

std::vector<TCase> AllCases() {
  std::vector<TCase> cases;
  for (const TEventCase& e : kEventCases)
    for (TAction a : kActions) cases.push_back({&e, a});
  return cases;
}

class DBDataHandlerFreesTest : public testing::TestWithParam<TCase> {};

TEST_P(DBDataHandlerFreesTest, WhatTheHandlerFreesIsGoneAndTheRecordsStayTheDataSets) {
  const TCase& c = GetParam();
  TScene s(c.event->persistentFields);
  if (c.event->prepare) c.event->prepare(s);
  bool fired = false;
  TScene* scene = &s;
  const TAction action = c.action;
  c.event->install(s, [scene, action, &fired] {
    if (fired) return;
    fired = true;
    Act(*scene, action);
  });
  // A handler may run as it is put on the event already (a filter of the controller applies at
  // once); the event is raised otherwise.
  try {
    if (!fired) c.event->raise(s);
  } catch (const EDatabaseError&) {
    // An operation the data set's state refuses.
  }
  EXPECT_TRUE(fired) << "the event was raised";
  ExpectConsistent(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, DBDataHandlerFreesTest, testing::ValuesIn(AllCases()), [](const auto& p) {
  std::string n = std::string(p.param.event->name) + "_" + ActionName(p.param.action);
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace

namespace {

// Scroll handlers the controller's walk over the records runs (a display-text handler makes it
// walk) that change the records or move the cursor: once the load is over, the controller holds
// the data set's records, each once.
TEST(DBDataLoadWithScrollHandlers, TheControllerHoldsTheRecordsWhateverTheHandlersDid) {
  struct Case {
    const char* name;
    TDataSetNotifyEvent TDataSet::*event;
    Integer atRecord;  // the handler acts on this record once
    std::function<void(TDataSet*)> act;
    int visit = 1;  // the how-manieth scroll to that record
  } cases[] = {
      {"BeforeScroll of the first move appends", &TDataSet::BeforeScroll, 1,
       [](TDataSet* d) {
         d->Append();
         d->FieldByName("id")->SetAsInteger(9);
         d->Post();
       }},
      {"AfterScroll of the first move moves on", &TDataSet::AfterScroll, 1, [](TDataSet* d) { d->MoveBy(2); }},
      {"AfterScroll of the first move goes to the last", &TDataSet::AfterScroll, 1, [](TDataSet* d) { d->Last(); }},
      {"AfterScroll of a later move goes to the last", &TDataSet::AfterScroll, 2, [](TDataSet* d) { d->Last(); }},
      {"AfterScroll of a later move goes back", &TDataSet::AfterScroll, 3, [](TDataSet* d) { d->First(); }},
      // The walk over, the cursor is put back where it was: the handler of that scroll inserts.
      {"AfterScroll of the move back inserts", &TDataSet::AfterScroll, 1,
       [](TDataSet* d) {
         d->Insert();
         d->FieldByName("id")->SetAsInteger(9);
         d->Post();
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s;
    s.ds->FieldByName("city")->OnGetText = [](TField*, String& text, bool) { text = "c"; };
    bool acted = false, loading = true;
    int visits = 0;
    s.ds.Get()->*c.event = [&](TDataSet* d) {
      if (!loading || acted || d->RecNo() != c.atRecord || ++visits != c.visit) return;
      acted = true;
      c.act(d);
    };
    s.ds->Refresh();
    loading = false;
    EXPECT_TRUE(acted);
    ExpectConsistent(s);
  }
}

// Five people, closed, and a controller with their columns.
struct TClosedPeople {
  TClosedPeople() {
    c.SetDataSource(&p.src);
    c.ColumnsFromDataSet();
  }
  People p{5, false};
  TTestDBController c;
};

// Every load meets records its handlers changed: an AfterScroll handler moves the cursor on
// during each of the first thousands of loads, so each load asks for another. Each is taken in
// the change round's next pass, never by entering the round again from the end of the update that
// read the records: the stack stays as deep as for one load, and the controller ends with the
// data set's records, telling its owner once. (Each load entered the round anew from inside the
// one before, until the stack ran out; a depth guard stops the handler before that.)
TEST(DBDataLoadWithScrollHandlers, LoadsThatEachAskForAnotherAreTakenOneAfterTheOther) {
  TClosedPeople s;
  People& p = s.p;
  TTestDBController& c = s.c;
  constexpr int kLoads = 5000;
  constexpr std::ptrdiff_t kGuard = 1 << 20;  // well within the stack, far beyond one load's depth
  int moves = 0;
  const char* base = nullptr;
  std::ptrdiff_t deepest = 0;
  p.ds.AfterScroll = [&](TDataSet* d) {
    // The frame, not a local: under AddressSanitizer locals may live on a stack of its own.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (base == nullptr) base = here;
    deepest = std::max(deepest, base - here);
    // On the first record of a walk: the walk then misses it and reads again.
    if (moves >= kLoads || deepest > kGuard || !d->Bof() || d->Eof()) return;
    ++moves;
    d->Next();
  };
  p.ds.Open();
  p.ds.AfterScroll = nullptr;
  EXPECT_EQ(moves, kLoads);
  EXPECT_LT(deepest, 64 * 1024);
  EXPECT_EQ(c.GetRecordCount(), 5);
  EXPECT_EQ(c.Reloads, 1);
}

// A scroll handler of each walk asks the controller to take its items in again (as a handler
// that re-binds an item does) while nothing changed: the load reports the records changed
// meanwhile. The change round takes that report in with one pass, whose load leaves the source as
// it read it whole: the round reads it no further and ends, telling the owner once. (Each pass
// asked for another, until the handler stopped after 100.)
TEST(DBDataLoadWithScrollHandlers, ARecordsChangedReportWithNothingChangedEndsTheRound) {
  TClosedPeople s;
  People& p = s.p;
  TTestDBController& c = s.c;
  constexpr int kMost = 100;
  int reports = 0;
  p.ds.AfterScroll = [&](TDataSet* d) {
    // On the first record of a walk (the walk has the controls off).
    if (reports >= kMost || !d->ControlsDisabled() || !d->Bof() || d->Eof()) return;
    ++reports;
    c.UpdateItems(false);
  };
  const int loads = c.LoadCount();
  p.ds.Open();
  p.ds.AfterScroll = nullptr;
  EXPECT_LT(reports, kMost);
  EXPECT_EQ(c.LoadCount() - loads, 2);  // the open's load, and the pass that took its report in
  EXPECT_EQ(c.GetRecordCount(), 5);
  EXPECT_EQ(c.Reloads, 1);
}

// A record read anew after a post runs the display-text handler of a column that keeps its
// texts; a handler that switches the source there changes the controller's columns once the
// read is over, and the controller shows the other data set.
TEST(DBDataLoadWithScrollHandlers, ATextHandlerThatSwitchesTheSourceWhileARecordIsReadAgain) {
  TScene s;
  s.dc->ChangeTextStored(s.name, true);
  bool armed = false;
  TScene* scene = &s;
  s.ds->FieldByName("name")->OnGetText = [&armed, scene](TField*, String& text, bool) {
    text = "t";
    if (!armed) return;
    armed = false;
    scene->src->SetDataSet(scene->other.Get());
  };
  s.ds->Edit();
  s.ds->FieldByName("name")->SetAsString("edited");
  armed = true;
  s.ds->Post();
  EXPECT_FALSE(armed);
  EXPECT_EQ(s.dc->BoundDataSet(), static_cast<TDataSet*>(s.other.Get()));
  ExpectConsistent(s);
}

// A change of the data set or the source that reaches the controller as a load is over, before
// the update that made the load ends (a handler that ran there switched the source, unbound it or
// closed the data set): the controller applies it once the update is over and shows the records
// of the data set the source then has. (It was taken for part of the update and dropped: the
// controller kept what that update had read, the closed data set's none; bound again while the
// closing data set's fields were let go of, its items read nothing of the other.)
TEST(DBDataLoadWithScrollHandlers, ASourceChangeAsALoadIsOverIsAppliedAfterTheUpdate) {
  const struct {
    const char* name;
    std::function<void(TScene&)> load, change;
    bool other;  // the source ends with the other data set
  } cases[] = {
      {"the data set reopened, the source switched",
       [](TScene& s) {
         s.ds->Close();
         s.ds->Open();
       },
       [](TScene& s) { s.src->SetDataSet(s.other.Get()); }, true},
      {"the source switched, and back", [](TScene& s) { s.src->SetDataSet(s.other.Get()); },
       [](TScene& s) { s.src->SetDataSet(s.ds.Get()); }, false},
      {"the data set reopened, the source unbound",
       [](TScene& s) {
         s.ds->Close();
         s.ds->Open();
       },
       [](TScene& s) { s.src->SetDataSet(nullptr); }, false},
      {"the data set reopened and closed",
       [](TScene& s) {
         s.ds->Close();
         s.ds->Open();
       },
       [](TScene& s) { s.ds->Close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s;
    int changes = 0;
    TScene* scene = &s;
    s.dc->OnRecordsLoaded = [&changes, &c, scene](TcxDBDataController*) {
      if (changes++ == 0) c.change(*scene);
    };
    c.load(s);
    EXPECT_GE(changes, 1);
    s.dc->OnRecordsLoaded = nullptr;
    EXPECT_EQ(s.dc->BoundDataSet(), c.other ? static_cast<TDataSet*>(s.other.Get()) : s.src->DataSet());
    ExpectConsistent(s);
  }
}

}  // namespace

namespace {

// The controller reads the record it starts to edit; a display-text handler that runs there
// adds records to the data set: the controller holds them once the edit has begun.
TEST(DBDataEditWithTextHandlers, ATextHandlerThatAddsRecordsWhileTheEditedRecordIsRead) {
  TScene s;
  s.dc->ChangeTextStored(s.name, true);
  bool armed = false, acted = false;
  int calls = 0;
  s.ds->FieldByName("name")->OnGetText = [&](TField* f, String& text, bool) {
    text = "t";
    if (!armed || calls >= 2) return;
    acted = true;
    // The second call comes as the first one appends: it inserts a record before that one.
    const int call = ++calls;
    TDataSet* d = f->DataSet();
    call == 1 ? d->Append() : d->Insert();
    d->FieldByName("id")->SetAsInteger(6 + call);
    d->Post();
  };
  s.dc->ChangeFocusedRowIndex(1);
  armed = true;
  s.dc->SetEditValue(s.name, "typed", 0);
  armed = false;
  EXPECT_TRUE(acted);
  ExpectConsistent(s);
}

// A display-text handler that sorts the controller while it edits (which posts the edit), and
// a handler of that post that unbinds the source (sets no data set, or frees the source): the
// records go once the sort is over. The unbinding reaches the controller inside the sort, and
// the check it makes there reported the change it waited for.
TEST(DBDataEditWithTextHandlers, ASortDuringTheEditWhosePostUnbindsTheSource) {
  for (const bool freeSource : {false, true}) {
    SCOPED_TRACE(freeSource ? "the source freed" : "the source set to no data set");
    TScene s;
    s.dc->ChangeTextStored(s.name, true);
    bool armed = false, unbound = false;
    TScene* scene = &s;
    s.src->OnUpdateData = [&unbound, scene, freeSource](TObject*) {
      if (unbound) return;
      unbound = true;
      freeSource ? scene->src->Free() : scene->src->SetDataSet(nullptr);
    };
    s.ds->FieldByName("name")->OnGetText = [&armed, scene](TField*, String& text, bool) {
      text = "t";
      if (!armed || !scene->dc) return;
      armed = false;
      scene->dc->ChangeItemSortOrder(scene->id, soDescending);
    };
    s.dc->ChangeFocusedRowIndex(1);
    armed = true;
    if (s.dc->SetEditValue(s.name, "typed", 0) && s.dc && s.dc->IsEditing()) s.dc->Post();
    EXPECT_TRUE(unbound);
    ExpectConsistent(s);
  }
}

// A source given a data set whose controls are off, opened meanwhile: once they are back, the
// controller holds its records (a handler that switches the source in such a bracket, or a
// program that does).
TEST(DBDataBindWhileTheDataSetGivesNoRecords, TheRecordsAreReadWhenTheControlsAreBack) {
  for (bool openFirst : {true, false}) {
    SCOPED_TRACE(openFirst ? "opened, then bound" : "bound, then opened");
    TScene s;
    s.other->Close();
    s.other->DisableControls();
    if (openFirst) s.other->Open();
    s.src->SetDataSet(s.other.Get());
    if (!openFirst) s.other->Open();
    s.other->EnableControls();
    EXPECT_EQ(s.dc->BoundDataSet(), static_cast<TDataSet*>(s.other.Get()));
    EXPECT_EQ(s.dc->GetRecordCount(), 3);
    ExpectConsistent(s);
  }
}

// A filter handler of a data set being opened gives the source that data set: the records are
// read once it is open.
TEST(DBDataBindWhileTheDataSetGivesNoRecords, AFilterHandlerThatBindsTheDataSetItFilters) {
  TScene s;
  s.other->Close();
  bool acted = false;
  TScene* scene = &s;
  s.other->OnFilterRecord = [&acted, scene](TDataSet* d, bool& accept) {
    accept = true;
    if (acted) return;
    acted = true;
    try {
      scene->src->SetDataSet(d);
    } catch (const EDatabaseError&) {
      // The load the switch starts cannot walk a data set that filters a record.
    }
  };
  s.other->SetFiltered(true);
  s.other->Open();
  EXPECT_TRUE(acted);
  EXPECT_EQ(s.dc->BoundDataSet(), static_cast<TDataSet*>(s.other.Get()));
  ExpectConsistent(s);
}

}  // namespace

namespace {

// The controller's walk over the records ends as the data set's controls come back, which runs
// the source's data-change handler: a record it adds is the controller's too.
TEST(DBDataLoadWithSourceHandlers, ADataChangeHandlerThatAddsARecordAsTheWalkEnds) {
  const std::pair<const char*, std::function<void(TScene&)>> cases[] = {
      {"a delete", [](TScene& s) { s.ds->Delete(); }},
      {"the controller bound again",
       [](TScene& s) {
         s.dc->SetDataSource(nullptr);
         s.dc->SetDataSource(s.src.Get());
       }},
  };
  for (const auto& [name, act] : cases) {
    SCOPED_TRACE(name);
    TScene s;
    bool armed = true, acted = false;
    TScene* scene = &s;
    s.src->OnDataChange = [&, scene](TDataSource*, TField*) {
      if (!armed || acted) return;
      acted = true;
      TDataSet* d = scene->ds.Get();
      d->Insert();
      d->FieldByName("id")->SetAsInteger(9);
      d->Post();
    };
    act(s);
    armed = false;
    EXPECT_TRUE(acted);
    ExpectConsistent(s);
  }
}

}  // namespace

namespace {

// A master keyed by its ids whose expanded records each hold a clone of the pattern; `OnCloneGone`
// runs as a clone goes, with the clone's owner.
struct TMasterOfClones : TTestDBController {
  TcxDBDataController* Pattern = nullptr;
  TDataSource* Details = nullptr;
  std::function<void()> OnCloneGone;
  struct TLink : TObject {
    TMasterOfClones* Master = nullptr;
    TFreePtr<TTestDBController> Clone;
    ~TLink() override {
      Clone.reset();
      if (auto gone = Master->OnCloneGone) gone();
    }
  };
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) override {
    auto* link = new TLink;
    link->Master = this;
    link->Clone = MakeFreePtr<TTestDBController>();
    link->Clone->AddColumn("item");
    link->Clone->SetDetailKeyFieldNames("master");
    link->Clone->SetMasterKeyFieldNames("id");
    link->Clone->SetDataSource(Details);
    link->Clone->SetMasterRelation(relation, recordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* link) override {
    auto* l = dynamic_cast<TLink*>(link);
    return l ? l->Clone.get() : nullptr;
  }
};

}  // namespace

// A master's deletion applied in place lets the clones of its expanded records go first; the owner
// of the first clone that goes lets the detail level go (its pattern freed) and reads each record's
// expansion, which lets every record's detail object go: the deletion touches none of them after.
TEST(DBDataDetailsGoingWithAClone, TheDeletionTouchesNoDetailObjectThatWent) {
  People masters(5);
  TMemDataSet details(nullptr);
  details.AddFieldDef("master", ftInteger);
  details.AddFieldDef("item", ftString, 4);
  for (int m = 1; m <= 5; ++m) details.AppendRow({m, "i" + std::to_string(m)});
  TDataSource detailSrc(nullptr);
  detailSrc.SetDataSet(&details);
  details.Open();
  TMasterOfClones master;
  master.Details = &detailSrc;
  master.AddColumn("id");
  master.SetKeyFieldNames("id");
  master.SetDataSource(&masters.src);
  TcxCustomDataRelation* relation = master.RelationList()->AddRelation(nullptr);
  auto* pattern = new TcxDBDataController(nullptr);
  pattern->SetDataSource(&detailSrc);
  pattern->SetMasterMode(relation, true);
  master.Pattern = pattern;
  ASSERT_TRUE(master.ChangeDetailExpanding(1, true));
  ASSERT_TRUE(master.ChangeDetailExpanding(3, true));
  ASSERT_NE(master.GetDetailDataController(1, 0), nullptr);
  ASSERT_NE(master.GetDetailDataController(3, 0), nullptr);
  int gone = 0;
  master.OnCloneGone = [&] {
    if (gone++ != 0 || master.Pattern == nullptr) return;
    master.Pattern->SetDataSource(nullptr);
    master.Pattern->Free();
    master.Pattern = nullptr;
    for (int r = 0; r < master.GetRecordCount(); ++r) master.GetDetailExpanding(r);
  };
  const int loads = master.LoadCount();
  masters.ds.SetRecNo(3);
  masters.ds.Delete();
  EXPECT_EQ(master.LoadCount(), loads) << "the deletion was applied in place";
  EXPECT_EQ(gone, 2);
  EXPECT_EQ(master.Column(0), (std::vector<String>{"1", "2", "4", "5"}));
  for (int r = 0; r < master.GetRecordCount(); ++r) EXPECT_FALSE(master.GetDetailExpanding(r)) << r;
}
