// Data sources, data links and parameters.
#include <algorithm>
#include <exception>
#include <vector>

#include "db/DB.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TDataSource) {
  p.Bool("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(1);
  p.Object("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet, TDataSet::StaticClass());
  p.Bool("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(1);
  p.Event("OnDataChange", &TDataSource::OnDataChange, "TDataChangeEvent");
  p.Event("OnStateChange", &TDataSource::OnStateChange);
  p.Event("OnUpdateData", &TDataSource::OnUpdateData);
}
KORVAN_IMPLEMENT_CLASS(TDataLink)
KORVAN_IMPLEMENT_CLASS(TParam)
KORVAN_IMPLEMENT_CLASS(TParams)

// ---------------------------------------------------------------------------------------------
// Rounds of links

namespace {

int openRounds = 0;                // rounds under way, of every data set and source
std::vector<TDataLink*> waiting;  // links whose owners wait for the end of the outermost round

}  // namespace

TLinkRound::TLinkRound(int& count) : count_(count) {
  ++count_;
  ++openRounds;
}

// The links that waited hear, each once, in the order they began to wait; what they take in may
// run rounds of its own, whose ends tell the links that wait by then. A round left by an
// exception tells nobody: its links hear at the end of the next.
TLinkRound::~TLinkRound() noexcept(false) {
  --count_;
  if (--openRounds != 0 || waiting.empty() || std::uncaught_exceptions() != 0) return;
  while (openRounds == 0 && !waiting.empty()) {
    TDataLink* l = waiting.front();
    waiting.erase(waiting.begin());
    l->waiting_ = false;
    l->LinksHeard();
  }
}

void TLinkRound::Forget(TDataLink* link) {
  if (!link->waiting_) return;
  link->waiting_ = false;
  waiting.erase(std::find(waiting.begin(), waiting.end(), link));
}

bool TDataLink::HoldsChanges() {
  if (openRounds == 0 || hearing_ > 0 || dataSource_ == nullptr) return false;
  TDataSet* ds = dataSource_->DataSet();
  if (dataSource_->linkRounds_ == 0 && (ds == nullptr || ds->linkRounds_ == 0)) return false;
  return AwaitLinksHeard();
}

bool TDataLink::AwaitLinksHeard() {
  if (openRounds == 0) return false;
  if (!waiting_) {
    waiting_ = true;
    waiting.push_back(this);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  // First to last; each leaves before its handlers run, which may free other links.
  decltype(links_)::TCursor next(links_, 0);
  while (TDataLink* l = next.Next()) l->SetDataSource(nullptr);
  if (dataSet_ != nullptr) {
    dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
  }
}

void TDataSource::Withdraw() {
  decltype(links_)::TCursor next(links_, 0);
  while (TDataLink* l = next.Next()) l->SetDataSource(nullptr);
  // The free notifications both ways: the data set lets go of this source and it of the data set.
  TComponent::Withdraw();
}

void TDataSource::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  if (operation == opRemove && c == dataSet_) {
    // The data set is going: it forgets this source too (its destructor detaches the sources
    // it still lists).
    dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
    UpdateState();
  }
}

// The links let go of the old data set before they take the new one: each hears that it became
// inactive, then active again, as if one data set closed and the other opened (the state alone
// may stay dsBrowse, which would tell them nothing). A link's handler may meanwhile free the
// source or give it a data set itself, which then stands.
void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  TInOperation op(this);
  // One round: what a link's handler asks of another link's owner waits until every link has
  // let go of the old data set and taken the new one.
  TLinkRound round(linkRounds_);
  // Letting go of the old data set runs the links' handlers, which may free the new one.
  TInUse use(dataSet);
  if (dataSet_ != nullptr) {
    dataSet_->RemoveDataSource(this);
    dataSet_->RemoveFreeNotification(this);
    dataSet_ = nullptr;
    UpdateState();
    if (IsFreed() || dataSet_ != nullptr || (dataSet != nullptr && dataSet->IsFreed())) return;
  }
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) {
    dataSet_->FreeNotification(this);
    dataSet_->AddDataSource(this);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool v) {
  enabled_ = v;
  UpdateState();
}

void TDataSource::UpdateState() {
  SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (state_ == value) return;
  TDataSetState prior = state_;
  state_ = value;
  TInOperation op(this);
  if (!NotifyDataLinks(deUpdateState, 0, true)) return;
  if (OnStateChange && !(prior == dsInactive && value == dsInactive)) OnStateChange(this);
}

void TDataSource::Edit() {
  if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

// Links with a window of several records (grids) hear an event before single-record links;
// within each group the newest link first. Each link's group is its window's when the round
// begins: a handler that changes a window meanwhile (a view leaving grid mode takes a window of
// 1 as it hears) moves no link to the other group, so none hears twice or never.
// From the end, by a cursor of the list: a link that a handler frees or removes is not called
// afterwards, and the others are each called once, whichever left. A link that joins meanwhile
// (or leaves and joins again) took the source's state as it joined and does not hear the event.
// False when a handler freed the data source itself (its owner may drop it when the data it
// shows goes): its links have let go of it then.
bool TDataSource::NotifyDataLinks(TDataEvent event, NativeInt info, bool visualToo) {
  TInOperation op(this);
  TLinkRound round(linkRounds_);
  // A source with one link (a bound view's) has no order to keep among its links.
  if (links_.size() == 1) {
    TDataLink* l = links_[0];
    if ((!visualToo && l->VisualControl() && event != deDisabledStateChange) ||
        (event == deCheckBrowseMode && !l->hearsBrowseCheck_))
      return true;
    TInUse use(l);
    TLinkRound::THearing hearing(l);
    l->DataEvent(event, info);
    return !IsFreed();
  }
  // The links with a window as the round begins; a link that joined since is none of them, so
  // an address read here names the same link while it stays joined.
  const uint64_t joined = joins_;
  std::vector<const TDataLink*> windows;
  for (std::size_t i = 0, n = links_.size(); i < n; ++i)
    if (links_[i]->BufferCount() > 1) windows.push_back(links_[i]);
  // With no window among them the first pass would hear nobody.
  for (int pass = windows.empty() ? 1 : 0; pass < 2; ++pass) {
    decltype(links_)::TCursor next(links_, links_.size());
    while (TDataLink* l = next.Prev()) {
      if (l->joined_ > joined) continue;
      bool window = std::find(windows.begin(), windows.end(), l) != windows.end();
      if ((pass == 0) != window) continue;
      if (!visualToo && l->VisualControl() && event != deDisabledStateChange) continue;
      if (event == deCheckBrowseMode && !l->hearsBrowseCheck_) continue;
      // In use while it hears: a handler that frees it leaves it whole until the pass is over.
      TInUse use(l);
      TLinkRound::THearing hearing(l);
      l->DataEvent(event, info);
      if (IsFreed()) return false;
    }
  }
  return !IsFreed();
}

// While the data set's controls are disabled, visual links hear only the disabled-state
// change and the data-change handlers stay silent; non-visual links hear everything.
void TDataSource::DataEvent(TDataEvent event, NativeInt info) {
  if (event == deUpdateState) {
    // The state the source took already (it was given the data set while the controls were
    // off, the data set's state changed then): its links still hear that the controls are back.
    if (state_ == (enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive)) {
      NotifyDataLinks(deUpdateState, 0, true);
      return;
    }
    UpdateState();
    return;
  }
  if (!enabled_) return;
  bool disabled = dataSet_ != nullptr && dataSet_->ControlsDisabled();
  if (state_ == dsInactive && !disabled) return;
  if (!NotifyDataLinks(event, info, !disabled) || disabled) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::CountBrowseCheckLinks(Integer delta) {
  browseCheckLinks_ += delta;
  if (dataSet_ != nullptr) dataSet_->browseCheckLinks_ += delta;
}

void TDataSource::AddDataLink(TDataLink* link) {
  if (!links_.Contains(link)) {
    links_.push_back(link);
    link->joined_ = ++joins_;
    if (link->hearsBrowseCheck_) CountBrowseCheckLinks(1);
  }
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  if (links_.Remove(link) && link->hearsBrowseCheck_) CountBrowseCheckLinks(-1);
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  TLinkRound::Forget(this);
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
  dataSource_ = nullptr;
}

void TDataLink::Withdraw() {
  TLinkRound::Forget(this);
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
  dataSource_ = nullptr;
  TPersistent::Withdraw();
}

void TDataLink::SetDataSource(TDataSource* ds) {
  if (ds == dataSource_) return;
  if (dataSource_ != nullptr) dataSource_->RemoveDataLink(this);
  dataSource_ = ds;
  if (dataSource_ != nullptr) dataSource_->AddDataLink(this);
  // The link takes the source's state itself.
  TLinkRound::THearing hearing(this);
  UpdateState();
}

void TDataLink::SetReadOnly(bool v) {
  if (readOnly_ == v) return;
  readOnly_ = v;
  UpdateState();
}

void TDataLink::UpdateState() {
  // Active on another data set than the source has now (a handler switched the source while
  // this link had yet to hear of an earlier switch, and the state stayed active): the link
  // hears that it let go of that one before it takes this one, as in a switch it hears whole.
  if (active_ && activeOn_.Get() != DataSet()) SetActive(false);
  // A non-visual link follows the data set itself while visual ones wait for the controls.
  TDataSetState s = dsInactive;
  if (dataSource_ != nullptr) {
    s = dataSource_->State();
    TDataSet* ds = dataSource_->DataSet();
    if (ds != nullptr && !visualControl_ && dataSource_->Enabled()) s = ds->State();
  }
  SetActive(s != dsInactive);
  SetEditing(s == dsEdit || s == dsInsert || s == dsSetKey);
}

void TDataLink::SetActive(bool v) {
  if (active_ == v) return;
  active_ = v;
  activeOn_ = v ? DataSet() : nullptr;
  if (v) UpdateRange();
  else firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool v) {
  if (editing_ == v) return;
  editing_ = v;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr) return;
  Integer a = ds->activeRecord_;
  Integer min = std::max(0, a - bufferCount_ + 1);
  Integer max = std::min(a, std::max(0, ds->bufferCount_ - bufferCount_));
  if (firstRecord_ < min) firstRecord_ = min;
  if (firstRecord_ > max) firstRecord_ = max;
}

Integer TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr) return 0;
  return ds->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(Integer value) {
  TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr) return;
  ds->activeRecord_ = value + firstRecord_;
}

Integer TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!active_ || ds == nullptr) return 0;
  Integer n = std::min(bufferCount_, ds->recordCount_ - firstRecord_);
  return n < 0 ? 0 : n;
}

void TDataLink::SetBufferCount(Integer value) {
  if (value < 1) value = 1;
  if (bufferCount_ == value) return;
  bufferCount_ = value;
  TDataSet* ds = DataSet();
  if (ds != nullptr) {
    ds->UpdateBufferCount();
    if (active_) UpdateRange();
  }
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  if (updating_) return;
  updating_ = true;
  {
    Finally restore{[&] { updating_ = false; }};
    UpdateData();
  }
}

void TDataLink::DataEvent(TDataEvent event, NativeInt info) {
  // Any event of another data set than the one the link is active on: the link takes that one first.
  if (event == deUpdateState || (event == deDisabledStateChange && !visualControl_) ||
      (active_ && activeOn_.Get() != DataSet())) {
    UpdateState();
    if (event == deUpdateState || event == deDisabledStateChange) return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // `info` of a scroll is how far the data set's buffers moved: the link's window keeps
      // its records, then follows the active record.
      Integer before = firstRecord_ - (event == deDataSetScroll ? Integer(info) : 0);
      firstRecord_ = before;
      UpdateRange();
      Integer distance = firstRecord_ - before;
      if (event == deDataSetChange) DataSetChanged();
      else if (event == deDataSetScroll) DataSetScrolled(distance);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField**>(info));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Parameters

void TParam::SetValue(const Variant& v) {
  value_ = v;
  if (dataType_ != ftUnknown) return;
  switch (VarType(v)) {
    case varSmallint: case varShortInt: case varByte: dataType_ = ftSmallint; break;
    case varInteger: case varWord: case varLongWord: dataType_ = ftInteger; break;
    case varInt64: dataType_ = ftLargeint; break;
    case varSingle: case varDouble: dataType_ = ftFloat; break;
    case varCurrency: dataType_ = ftCurrency; break;
    case varDate: dataType_ = ftDateTime; break;
    case varBoolean: dataType_ = ftBoolean; break;
    case varString: case varOleStr: dataType_ = ftString; break;
    default: break;
  }
}

TParam* TParams::CreateParam(TFieldType type, const String& name, TParamType paramType) {
  items_.push_back(MakeOwned<TParam>(name, type, paramType));
  return items_.back().get();
}

TParam* TParams::Items(Integer i) const {
  if (i < 0 || i >= Count()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return items_[std::size_t(i)].get();
}

TParam* TParams::FindParam(const String& name) const {
  for (const auto& p : items_)
    if (AnsiSameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const String& name) const {
  TParam* p = FindParam(name);
  if (p == nullptr) throw EDatabaseError("Parameter '" + name + "' not found");
  return p;
}

Variant TParams::ParamValues(const String& names) const {
  std::vector<String> list = SplitFieldNames(names);
  if (list.size() == 1) return ParamByName(list[0])->Value();
  std::vector<Variant> values;
  for (const String& n : list) values.push_back(ParamByName(n)->Value());
  return VarArrayOf(values);
}

void TParams::SetParamValues(const String& names, const Variant& value) {
  std::vector<String> list = SplitFieldNames(names);
  if (list.size() == 1) {
    ParamByName(list[0])->SetValue(value);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    ParamByName(list[i])->SetValue(value.GetElement(VarArrayLowBound(value, 1) + Integer(i)));
}

void TParams::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TParams*>(source)) {
    items_.clear();
    for (const auto& p : other->items_) {
      TParam* q = CreateParam(p->DataType(), p->Name(), p->ParamType());
      q->SetValue(p->Value());
    }
    return;
  }
  TPersistent::Assign(source);
}

}  // namespace korvan
