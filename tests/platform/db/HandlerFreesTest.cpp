// Handlers of a data set, its fields and its data source that free or change them: the data set,
// the source or a field freed while in use is gone for its links and lists at once and ends
// when the program is back in its loop; an operation whose handler freed, closed or moved the
// data set stops there; inside a fetch of its own (calculated fields, filtering) the data set
// refuses to be closed, moved, edited or filtered anew.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>

#include "db/MemDataSet.h"

using namespace korvan;

namespace {

// Counts what reaches it and what it makes of it.
class TWatchLink : public TDataLink {
 public:
  explicit TWatchLink(TDataSource* source) { SetDataSource(source); }
  int Events = 0;
  void DataEvent(TDataEvent event, NativeInt info) override {
    ++Events;
    TDataLink::DataEvent(event, info);
  }
};

// A form with a data set of five people, its source and a link on it; what a handler may free is
// made with new.
struct TPeople {
  TFreePtr<TComponent> form{new TComponent(nullptr)};
  TWeakRef<TMemDataSet> ds;
  TWeakRef<TDataSource> src;
  TWeakRef<TField> calc;
  std::unique_ptr<TWatchLink> link;

  explicit TPeople(bool calculated = false) {
    auto* d = new TMemDataSet(form.get());
    d->SetName("People");
    ds = d;
    d->AddFieldDef("id", ftInteger);
    d->AddFieldDef("name", ftString, 20);
    for (int i = 1; i <= 5; ++i) d->AppendRow({i, "n" + std::to_string(i)});
    if (calculated) {
      for (const char* n : {"id", "name", "calc"}) {
        TField* f = std::string(n) == "id" ? static_cast<TField*>(new TIntegerField(form.get()))
                                           : static_cast<TField*>(new TStringField(form.get()));
        f->SetFieldName(n);
        f->SetName(String("Field_") + n);
        if (std::string(n) == "calc") {
          f->SetFieldKind(fkCalculated);
          calc = f;
        }
        f->SetDataSet(d);
      }
    }
    auto* s = new TDataSource(form.get());
    src = s;
    s->SetDataSet(d);
    link = std::make_unique<TWatchLink>(s);
    d->Open();
  }
  ~TPeople() { link.reset(); }

  // The ids a walk from the first record visits (the cursor is put back).
  std::vector<Integer> Ids() {
    std::vector<Integer> ids;
    const TBookmarkStr saved = ds->Bookmark();
    for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(ds->FieldByName("id")->AsInteger());
    if (!saved.empty() && ds->BookmarkValid(saved)) ds->SetBookmark(saved);
    return ids;
  }
};

enum class TAction { FreeDataSet, CloseDataSet, FreeSource, FreeField, DeleteRecord };
const TAction kActions[] = {TAction::FreeDataSet, TAction::CloseDataSet, TAction::FreeSource, TAction::FreeField,
                            TAction::DeleteRecord};
const char* const kActionNames[] = {"FreeDataSet", "CloseDataSet", "FreeSource", "FreeField", "DeleteRecord"};

void Act(TPeople& p, TAction a) {
  switch (a) {
    case TAction::FreeDataSet:
      p.ds->Free();
      break;
    case TAction::CloseDataSet:
      p.ds->Close();
      break;
    case TAction::FreeSource:
      p.src->Free();
      break;
    case TAction::FreeField:
      p.ds->FieldByName("name")->Free();
      break;
    case TAction::DeleteRecord:
      p.ds->Delete();
      break;
  }
}

using TFire = std::function<void()>;
struct TEventCase {
  const char* name;
  bool calculated;
  std::function<void(TPeople&, TFire)> install;
  std::function<void(TPeople&)> raise;
  std::function<void(TPeople&)> prepare = nullptr;
};

void EditAndPost(TPeople& p) {
  p.ds->Edit();
  if (p.ds && p.ds->State() == dsEdit) p.ds->FieldByName("id")->SetAsInteger(9);
  if (p.ds && p.ds->State() == dsEdit) p.ds->Post();
}

#define DS_EVENT(Event) [](TPeople& p, TFire f) { p.ds->Event = [f](TDataSet*) { f(); }; }
const TEventCase kFreeingEvents[] = {
    {"BeforeOpen", false, DS_EVENT(BeforeOpen), [](TPeople& p) { p.ds->Open(); }, [](TPeople& p) { p.ds->Close(); }},
    {"AfterOpen", false, DS_EVENT(AfterOpen), [](TPeople& p) { p.ds->Open(); }, [](TPeople& p) { p.ds->Close(); }},
    {"BeforeClose", false, DS_EVENT(BeforeClose), [](TPeople& p) { p.ds->Close(); }},
    {"AfterClose", false, DS_EVENT(AfterClose), [](TPeople& p) { p.ds->Close(); }},
    {"BeforeScroll", false, DS_EVENT(BeforeScroll), [](TPeople& p) { p.ds->Next(); }},
    {"AfterScroll", false, DS_EVENT(AfterScroll), [](TPeople& p) { p.ds->Last(); }},
    {"BeforeInsert", false, DS_EVENT(BeforeInsert), [](TPeople& p) { p.ds->Insert(); }},
    {"OnNewRecord", false, DS_EVENT(OnNewRecord), [](TPeople& p) { p.ds->Append(); }},
    {"BeforeEdit", false, DS_EVENT(BeforeEdit), [](TPeople& p) { p.ds->Edit(); }},
    {"BeforePost", false, DS_EVENT(BeforePost), EditAndPost},
    {"AfterPost", false, DS_EVENT(AfterPost), EditAndPost},
    {"BeforeCancel", false, DS_EVENT(BeforeCancel),
     [](TPeople& p) {
       p.ds->Edit();
       if (p.ds) p.ds->Cancel();
     }},
    {"BeforeDelete", false, DS_EVENT(BeforeDelete), [](TPeople& p) { p.ds->Delete(); }},
    {"AfterDelete", false, DS_EVENT(AfterDelete), [](TPeople& p) { p.ds->Delete(); }},
    {"OnCalcFields", true, DS_EVENT(OnCalcFields), [](TPeople& p) { p.ds->Last(); }},
    {"OnFilterRecord", false, [](TPeople& p, TFire f) { p.ds->OnFilterRecord = [f](TDataSet*, bool&) { f(); }; },
     [](TPeople& p) { p.ds->SetFiltered(true); }},
    {"a field's OnValidate", false,
     [](TPeople& p, TFire f) { p.ds->FieldByName("name")->OnValidate = [f](TField*) { f(); }; },
     [](TPeople& p) {
       p.ds->Edit();
       if (p.ds && p.ds->State() == dsEdit) p.ds->FieldByName("name")->SetAsString("x");
     }},
    {"a field's OnChange", false,
     [](TPeople& p, TFire f) { p.ds->FieldByName("name")->OnChange = [f](TField*) { f(); }; },
     [](TPeople& p) {
       p.ds->Edit();
       if (p.ds && p.ds->State() == dsEdit) p.ds->FieldByName("name")->SetAsString("x");
     }},
    {"a field's OnGetText", false,
     [](TPeople& p, TFire f) { p.ds->FieldByName("name")->OnGetText = [f](TField*, String&, bool) { f(); }; },
     [](TPeople& p) { p.ds->FieldByName("name")->DisplayText(); }},
    {"the source's OnStateChange", false,
     [](TPeople& p, TFire f) { p.src->OnStateChange = [f](TObject*) { f(); }; }, [](TPeople& p) { p.ds->Edit(); }},
    {"the source's OnDataChange", false,
     [](TPeople& p, TFire f) { p.src->OnDataChange = [f](TDataSource*, TField*) { f(); }; },
     [](TPeople& p) { p.ds->Next(); }},
    {"the source's OnUpdateData", false,
     [](TPeople& p, TFire f) { p.src->OnUpdateData = [f](TObject*) { f(); }; }, EditAndPost},
};
#undef DS_EVENT

struct TCase {
  const TEventCase* event;
  TAction action;
};

class DataSetHandlerFreesTest : public testing::TestWithParam<TCase> {};

TEST_P(DataSetHandlerFreesTest, WhatTheHandlerFreesIsGoneAtOnceAndTheDataSetStaysWhole) {
  const TCase& c = GetParam();
  TPeople p(c.event->calculated);
  if (c.event->prepare) c.event->prepare(p);
  bool fired = false;
  size_t heldAfter = 0;
  TPeople* people = &p;
  const TAction action = c.action;
  c.event->install(p, [&fired, people, action] {
    if (fired) return;
    fired = true;
    Act(*people, action);
  });
  try {
    c.event->raise(p);
  } catch (const EDatabaseError&) {
    // What the data set's state refuses (closing it while it calculates a record, deleting from
    // an empty one).
  }
  ASSERT_TRUE(fired);
  heldAfter = HeldObjectCount();
  // Gone for every observer at once, though the operation was still using it.
  switch (action) {
    case TAction::FreeDataSet:
      EXPECT_FALSE(p.ds);
      EXPECT_EQ(p.src->DataSet(), nullptr);
      EXPECT_EQ(p.link->DataSet(), nullptr);
      EXPECT_FALSE(p.link->Active());
      EXPECT_EQ(p.form->FindComponent("People"), nullptr) << "its name is free";
      break;
    case TAction::FreeSource:
      EXPECT_FALSE(p.src);
      EXPECT_EQ(p.link->DataSource(), nullptr);
      EXPECT_FALSE(p.link->Active());
      break;
    case TAction::FreeField:
      if (p.ds) {
        EXPECT_EQ(p.ds->FindField("name"), nullptr);
      }
      break;
    default:
      break;
  }
  ReleaseHeldObjects();
  EXPECT_EQ(HeldObjectCount(), 0u) << heldAfter << " held until the loop";
  // What stays is consistent: the link sees the data set's window, a walk visits its records.
  if (p.ds && p.ds->Active()) {
    if (p.ds->State() != dsBrowse) p.ds->Cancel();
    const Integer count = p.ds->RecordCount();
    if (p.ds->FindField("id")) {
      EXPECT_EQ(Integer(p.Ids().size()), count);
    }
    if (p.link->DataSet() == p.ds.Get()) {
      EXPECT_EQ(p.link->RecordCount(), std::min<Integer>(count, 1));
    }
  }
}

std::vector<TCase> AllCases() {
  std::vector<TCase> cases;
  for (const TEventCase& e : kFreeingEvents)
    for (TAction a : kActions) cases.push_back({&e, a});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetHandlerFreesTest, testing::ValuesIn(AllCases()), [](const auto& param) {
  std::string n = std::string(param.param.event->name) + "_" + kActionNames[int(param.param.action)];
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// A handler that frees, closes or moves the data set in a Before event ends the operation: the
// After event is not raised and the records are as the handler left them.
TEST(DataSetHandlerStops, ABeforeHandlerThatClosesTheDataSetEndsTheOperation) {
  struct Case {
    const char* name;
    TDataSetNotifyEvent TDataSet::*before;
    TDataSetNotifyEvent TDataSet::*after;
    std::function<void(TMemDataSet&)> raise;
  } cases[] = {
      {"scroll", &TDataSet::BeforeScroll, &TDataSet::AfterScroll, [](TMemDataSet& d) { d.Next(); }},
      {"edit", &TDataSet::BeforeEdit, &TDataSet::AfterEdit, [](TMemDataSet& d) { d.Edit(); }},
      {"insert", &TDataSet::BeforeInsert, &TDataSet::AfterInsert, [](TMemDataSet& d) { d.Insert(); }},
      {"post", &TDataSet::BeforePost, &TDataSet::AfterPost,
       [](TMemDataSet& d) {
         d.Edit();
         d.FieldByName("id")->SetAsInteger(9);
         d.Post();
       }},
      {"delete", &TDataSet::BeforeDelete, &TDataSet::AfterDelete, [](TMemDataSet& d) { d.Delete(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPeople p;
    int after = 0;
    p.ds.Get()->*c.before = [](TDataSet* d) { d->Close(); };
    p.ds.Get()->*c.after = [&after](TDataSet*) { ++after; };
    c.raise(*p.ds.Get());
    EXPECT_FALSE(p.ds->Active());
    EXPECT_EQ(after, 0);
    p.ds.Get()->*c.before = nullptr;
    p.ds->Open();
    EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 2, 3, 4, 5})) << "nothing was posted or deleted";
  }
}

// A source switched to another data set lets go of the old one first; a handler run then that
// frees the new one leaves the source without a data set.
TEST(DataSetHandlerStops, ASourceWhoseHandlerFreesTheDataSetItSwitchesToHoldsNone) {
  TPeople p;
  TWeakRef<TMemDataSet> other(new TMemDataSet(p.form.get()));
  other->AddFieldDef("id", ftInteger);
  other->Open();
  p.src->OnStateChange = [&other](TObject*) {
    if (other) other->Free();
  };
  p.src->SetDataSet(other.Get());
  ReleaseHeldObjects();
  EXPECT_FALSE(other);
  EXPECT_EQ(p.src->DataSet(), nullptr);
  EXPECT_EQ(p.form->ComponentCount(), 2) << "the data set and the source are left";
}

// A change of a field's display label reaches the links as a layout change; a link that frees
// the data set then ends the event there.
TEST(DataSetHandlerStops, ALinkThatFreesTheDataSetOnAFieldsLayoutChangeEndsTheEvent) {
  class TFreeingLink : public TDataLink {
   public:
    TWeakRef<TMemDataSet>* target = nullptr;
    void DataEvent(TDataEvent event, NativeInt info) override {
      TDataLink::DataEvent(event, info);
      if (event == deLayoutChange && *target) (*target)->Free();
    }
  };
  TPeople p;
  TFreeingLink freeing;
  freeing.target = &p.ds;
  freeing.SetDataSource(p.src.Get());
  p.ds->FieldByName("name")->SetDisplayLabel("Name");
  ReleaseHeldObjects();
  EXPECT_FALSE(p.ds);
  EXPECT_EQ(p.src->DataSet(), nullptr);
}

// A link that frees the field whose change it hears: the source's OnDataChange after it is
// handed the field freed but whole.
TEST(DataSetHandlerStops, ALinkThatFreesTheFieldChangedLeavesItWholeForTheSourcesHandler) {
  class TFreeingLink : public TDataLink {
   public:
    void DataEvent(TDataEvent event, NativeInt info) override {
      TDataLink::DataEvent(event, info);
      if (event == deFieldChange) reinterpret_cast<TField*>(info)->Free();
    }
  };
  TPeople p;
  TFreeingLink freeing;
  freeing.SetDataSource(p.src.Get());
  bool heardFreed = false;
  p.src->OnDataChange = [&heardFreed](TDataSource*, TField* field) {
    if (field != nullptr) heardFreed = field->IsFreed();
  };
  p.ds->Edit();
  p.ds->FieldByName("name")->SetAsString("x");
  EXPECT_TRUE(heardFreed);
  ReleaseHeldObjects();
  EXPECT_EQ(p.ds->FindField("name"), nullptr);
}

// Inside OnCalcFields and OnFilterRecord the data set reads a record for a fetch of its own:
// what would change its cursor or its records there raises EDatabaseError, and the fetch ends
// as it began.
TEST(DataSetHandlerStops, TheDataSetRefusesToChangeWhileItCalculatesOrFiltersARecord) {
  const std::function<void(TDataSet*)> changes[] = {
      [](TDataSet* d) { d->Close(); },   [](TDataSet* d) { d->Next(); },
      [](TDataSet* d) { d->First(); },   [](TDataSet* d) { d->Edit(); },
      [](TDataSet* d) { d->Append(); },  [](TDataSet* d) { d->Delete(); },
      [](TDataSet* d) { d->Refresh(); }, [](TDataSet* d) { static_cast<TMemDataSet*>(d)->EmptyDataSet(); },
  };
  for (bool filtering : {false, true}) {
    for (std::size_t k = 0; k < std::size(changes); ++k) {
      SCOPED_TRACE(std::string(filtering ? "filter" : "calc") + " change " + std::to_string(k));
      TPeople p(true);
      int refused = 0;
      auto handler = [&](TDataSet* d) {
        try {
          changes[k](d);
        } catch (const EDatabaseError& e) {
          EXPECT_NE(std::string(e.Message()).find("calculates or filters a record"), std::string::npos);
          ++refused;
        }
      };
      if (filtering) {
        p.ds->OnFilterRecord = [&](TDataSet* d, bool&) { handler(d); };
        p.ds->SetFiltered(true);
      } else {
        p.ds->OnCalcFields = [&](TDataSet* d) { handler(d); };
        p.ds->Last();
      }
      EXPECT_GT(refused, 0);
      p.ds->OnCalcFields = nullptr;
      p.ds->OnFilterRecord = nullptr;
      EXPECT_TRUE(p.ds->Active());
      EXPECT_EQ(p.ds->State(), dsBrowse);
      EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 2, 3, 4, 5}));
    }
  }
}

// A handler that raises while the data set filters leaves it unfiltered, not half filtered.
TEST(DataSetHandlerStops, AFilterHandlerThatRaisesLeavesTheRecordsUnfiltered) {
  TPeople p;
  int calls = 0;
  p.ds->OnFilterRecord = [&](TDataSet*, bool& accept) {
    accept = false;
    if (++calls == 3) throw EDatabaseError("refused");
  };
  EXPECT_THROW(p.ds->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(p.ds->Filtered());
  EXPECT_EQ(p.Ids(), (std::vector<Integer>{1, 2, 3, 4, 5}));
}

// The stamp by which a reader of every record sees whether a handler changed them meanwhile.
TEST(DataSetRecordsStamp, ChangesWithTheRecordsNotWithTheCursor) {
  const auto filtered = [](TMemDataSet& d) {
    d.SetFilter("id > 2");
    d.SetFiltered(true);
  };
  struct Case {
    const char* name;
    std::function<void(TMemDataSet&)> op;
    bool changes;
    std::function<void(TMemDataSet&)> before = nullptr;
  } cases[] = {
      {"next", [](TMemDataSet& d) { d.Next(); }, false},
      {"last", [](TMemDataSet& d) { d.Last(); }, false},
      {"locate", [](TMemDataSet& d) { d.Locate("id", 3, {}); }, false},
      {"edit and cancel", [](TMemDataSet& d) { d.Edit(); d.Cancel(); }, false},
      {"post", [](TMemDataSet& d) { d.Edit(); d.FieldByName("id")->SetAsInteger(7); d.Post(); }, true},
      {"delete", [](TMemDataSet& d) { d.Delete(); }, true},
      {"filter", [](TMemDataSet& d) { d.SetFilter("id > 2"); d.SetFiltered(true); }, true},
      {"close and open", [](TMemDataSet& d) { d.Close(); d.Open(); }, true},
      {"a row appended", [](TMemDataSet& d) { d.AppendRow({6, "n6"}); }, true},
      {"closed", [](TMemDataSet& d) { d.Close(); }, true},
      {"emptied", [](TMemDataSet& d) { d.EmptyDataSet(); }, true},
      {"the filter text changed while filtered", [](TMemDataSet& d) { d.SetFilter("id > 3"); }, true, filtered},
      {"the filter options changed while filtered", [](TMemDataSet& d) { d.SetFilterOptions({foCaseInsensitive}); },
       true, filtered},
      {"the filter text changed while unfiltered", [](TMemDataSet& d) { d.SetFilter("id > 3"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPeople p;
    if (c.before) c.before(*p.ds.Get());
    const unsigned before = p.ds->RecordsStamp();
    c.op(*p.ds.Get());
    EXPECT_EQ(p.ds->RecordsStamp() != before, c.changes);
  }
}

}  // namespace

// A data source tells its links of a change one after another, the newest first; a link's
// handler may remove or free links, itself among them. Each link still joined when its turn
// comes hears once, none twice, and none that left before its turn hears; nothing freed is read
// (ASan).
namespace links_pass {

enum class TDo { RemoveTold, RemoveUntold, RemoveSelf, FreeSelf, FreeOthers, RemoveAllUntold };
struct TLinkCase {
  const char* name;
  TDo action;
};
const TLinkCase kLinkCases[] = {
    {"RemoveTold", TDo::RemoveTold},     {"RemoveUntold", TDo::RemoveUntold},
    {"RemoveSelf", TDo::RemoveSelf},     {"FreeSelf", TDo::FreeSelf},
    {"FreeOthers", TDo::FreeOthers},     {"RemoveAllUntold", TDo::RemoveAllUntold},
};
void PrintTo(const TLinkCase& c, std::ostream* os) { *os << c.name; }

struct TPassLink;
struct TPass {
  std::vector<TPassLink*> links;  // in the order they joined; nullptr once freed
  std::vector<int> heard;         // per link: how often it heard the event raised
  std::vector<bool> gone;         // per link: left before its turn came
  TDataEvent event = deDataSetChange;
  bool raising = false;
};

struct TPassLink : TDataLink {
  TPassLink(TPass& pass, int index, TDataSource* src) : pass(pass), index(index) { SetDataSource(src); }
  ~TPassLink() override { pass.links[std::size_t(index)] = nullptr; }
  void DataEvent(TDataEvent event, NativeInt info) override {
    if (!pass.raising || event != pass.event) return TDataLink::DataEvent(event, info);
    EXPECT_FALSE(pass.gone[std::size_t(index)]) << "link " << index << " heard after it left";
    ++pass.heard[std::size_t(index)];
    TDataLink::DataEvent(event, info);
    if (act) std::exchange(act, nullptr)();
  }
  TPass& pass;
  int index;
  std::function<void()> act;
};

class DataLinksPassTest : public testing::TestWithParam<std::tuple<TLinkCase, TDataEvent>> {};

TEST_P(DataLinksPassTest, EachLinkStillJoinedHearsOnce) {
  const TLinkCase c = std::get<0>(GetParam());
  TPeople p;
  TPass pass;
  pass.event = std::get<1>(GetParam());
  const int n = 6, actor = 3;  // told in the order 5, 4, 3, 2, 1, 0
  pass.heard.assign(n, 0);
  pass.gone.assign(n, false);
  for (int i = 0; i < n; ++i) pass.links.push_back(new TPassLink(pass, i, p.src.Get()));
  auto leave = [&](int i, bool free) {
    if (i < actor) pass.gone[std::size_t(i)] = true;
    if (free) pass.links[std::size_t(i)]->Free();
    else pass.links[std::size_t(i)]->SetDataSource(nullptr);
  };
  pass.links[actor]->act = [&] {
    switch (c.action) {
      case TDo::RemoveTold:
        leave(4, false);
        break;
      case TDo::RemoveUntold:
        leave(1, false);
        break;
      case TDo::RemoveSelf:
        leave(actor, false);
        break;
      case TDo::FreeSelf:
        leave(actor, true);
        break;
      case TDo::FreeOthers:
        for (int i = 0; i < n; ++i)
          if (i != actor) leave(i, true);
        break;
      case TDo::RemoveAllUntold:
        for (int i = 0; i < actor; ++i) leave(i, false);
        break;
    }
  };
  pass.raising = true;
  if (pass.event == deRecordChange) p.ds->Edit();
  else p.ds->First();
  pass.raising = false;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pass.heard[std::size_t(i)], pass.gone[std::size_t(i)] ? 0 : 1);
  }
  EXPECT_EQ(p.link->Events > 0, true) << "the first link joined heard too";
  ReleaseHeldObjects();
  for (TPassLink* l : pass.links) delete l;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataLinksPassTest,
                         testing::Combine(testing::ValuesIn(kLinkCases), testing::Values(deDataSetChange, deRecordChange)),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) == deRecordChange ? "_RecordChanged" : "_DataSetChanged");
                         });

}  // namespace links_pass

// A data set tells its sources of a change first to last; a source's handler may detach or free
// sources, itself among them. Each source still attached when its turn comes hears once, none
// twice, none that left before its turn.
namespace sources_pass {

enum class TDo { DetachTold, DetachUntold, DetachSelf, FreeTold, FreeUntold, FreeSelf, FreeOthers };
struct TSourceCase {
  const char* name;
  TDo action;
};
const TSourceCase kSourceCases[] = {
    {"DetachTold", TDo::DetachTold}, {"DetachUntold", TDo::DetachUntold}, {"DetachSelf", TDo::DetachSelf},
    {"FreeTold", TDo::FreeTold},     {"FreeUntold", TDo::FreeUntold},     {"FreeSelf", TDo::FreeSelf},
    {"FreeOthers", TDo::FreeOthers},
};
void PrintTo(const TSourceCase& c, std::ostream* os) { *os << c.name; }

class DataSourcesPassTest : public testing::TestWithParam<TSourceCase> {};

TEST_P(DataSourcesPassTest, EachSourceStillAttachedHearsOnce) {
  const TSourceCase c = GetParam();
  TPeople p;
  const int n = 6, actor = 2;  // told in the order 0 .. 5, after the people's own source
  std::vector<TWeakRef<TDataSource>> sources;
  std::vector<int> heard(n, 0);
  std::vector<bool> gone(n, false);
  bool raising = false, acted = false;
  for (int i = 0; i < n; ++i) {
    auto* s = new TDataSource(p.form.get());
    s->SetDataSet(p.ds.Get());
    sources.emplace_back(s);
  }
  auto leave = [&](int i, bool free) {
    if (i > actor) gone[std::size_t(i)] = true;
    if (free) sources[std::size_t(i)]->Free();
    else sources[std::size_t(i)]->SetDataSet(nullptr);
  };
  for (int i = 0; i < n; ++i)
    sources[std::size_t(i)]->OnDataChange = [&, i](TDataSource*, TField*) {
      if (!raising) return;
      EXPECT_FALSE(gone[std::size_t(i)]) << "source " << i << " heard after it left";
      ++heard[std::size_t(i)];
      if (i != actor || std::exchange(acted, true)) return;
      switch (c.action) {
        case TDo::DetachTold:
          leave(1, false);
          break;
        case TDo::DetachUntold:
          leave(4, false);
          break;
        case TDo::DetachSelf:
          leave(actor, false);
          break;
        case TDo::FreeTold:
          leave(0, true);
          break;
        case TDo::FreeUntold:
          leave(3, true);
          break;
        case TDo::FreeSelf:
          leave(actor, true);
          break;
        case TDo::FreeOthers:
          for (int k = 0; k < n; ++k)
            if (k != actor) leave(k, true);
          break;
      }
    };
  raising = true;
  p.ds->First();
  raising = false;
  ASSERT_TRUE(acted);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heard[std::size_t(i)], gone[std::size_t(i)] ? 0 : 1);
  }
  ReleaseHeldObjects();
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSourcesPassTest, testing::ValuesIn(kSourceCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace sources_pass
