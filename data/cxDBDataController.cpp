// Data-set controller: the controller itself (companions, fields by name, key fields, focus and
// cursor, loading, grid mode) and the bookmark selection of grid mode.
#include <algorithm>
#include <unordered_map>

#include "data/cxCustomDataInternal.h"
#include "data/cxDBData.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "data/cxVariants.h"
#include "rtl/SysUtils.h"

namespace korvan {

// Tells the controller when a data-set field it is bound to is destroyed.
class TcxDBDataController::TNotifier : public TComponent {
 public:
  explicit TNotifier(TcxDBDataController* controller) : TComponent(nullptr), controller_(controller) {}
  void Notification(TComponent* c, TOperation operation) override {
    TComponent::Notification(c, operation);
    if (operation == opRemove && controller_ != nullptr) controller_->ComponentRemoved(c);
  }
  TcxDBDataController* controller_;
};

// =============================================================================================
// Construction and companions

struct TcxDBDataController::TFieldsByName {
  std::unordered_multimap<TSameTextKey, TcxDBDataField*, TSameTextKeyHash> map;
};

TcxDBDataController::TcxDBDataController(TComponent* owner)
    : TcxCustomDataController(owner), fieldsByName_(new TFieldsByName) {
  dataModeController_ = MakeOwned<TcxDBDataModeController>(this);
  notifier_ = new TNotifier(this);
  RecreateCompanions();
}

// Freed while code under way uses it: it leaves its data source at once (its link, which the
// source reaches, hears nothing more).
void TcxDBDataController::Withdraw() {
  TcxCustomDataController::Withdraw();
  DBProvider()->SetDataSource(nullptr);
}

TcxDBDataController::~TcxDBDataController() {
  // The link goes first: closing data sets must not reach a half-destroyed controller.
  DBProvider()->SetDataSource(nullptr);
  notifier_->controller_ = nullptr;
  notifier_->Free();
  notifier_ = nullptr;
  if (keyField_ != nullptr) {
    delete keyField_;
    keyField_ = nullptr;
  }
  // The fields outlive this part of the controller (the base frees them): the name index goes
  // now, and with it every field's entry, so that no field leaves it afterwards.
  fieldsByName_->map.clear();
  for (int i = 0; i < Fields()->Count(); ++i)
    if (auto* f = dynamic_cast<TcxDBDataField*>(Fields()->Items(i))) f->fieldName_ = TSharedString();
}

TcxCustomDataField* TcxDBDataController::NewField() { return new TcxDBDataField(Fields()); }
KORVAN_IMPLEMENT_CLASS(TcxDBDataProvider)
KORVAN_IMPLEMENT_CLASS(TcxDBDataSelection)
KORVAN_IMPLEMENT_CLASS(TcxDBDataFilterCriteria)

TClass TcxDBDataController::GetDataProviderClass() const { return TcxDBDataProvider::StaticClass(); }
TClass TcxDBDataController::GetDataSelectionClass() const { return TcxDBDataSelection::StaticClass(); }
TClass TcxDBDataController::GetFilterCriteriaClass() const { return TcxDBDataFilterCriteria::StaticClass(); }

void TcxDBDataController::Assign(TPersistent* source) {
  TcxCustomDataController::Assign(source);
  auto* s = dynamic_cast<TcxDBDataController*>(source);
  if (s == nullptr) return;
  SetDataModeController(s->DataModeController());
  SetDataSource(s->DataSource());
  SetKeyFieldNames(s->keyFieldNames_);
  SetDetailKeyFieldNames(s->detailKeyFieldNames_);
  SetMasterKeyFieldNames(s->masterKeyFieldNames_);
  OnDetailHasChildren = s->OnDetailHasChildren;
}

void TcxDBDataController::RegisterFieldNotification(TField* field) { field->FreeNotification(notifier_); }

// =============================================================================================
// Properties

TDataSource* TcxDBDataController::DataSource() const { return DBProvider()->DataSource(); }

void TcxDBDataController::SetDataSource(TDataSource* value) {
  TDataSource* old = DataSource();
  TDataSet* oldSet = BoundDataSet();
  DBProvider()->SetDataSource(value);
  if (oldSet != nullptr && oldSet != BoundDataSet()) {
    // The fields of the data set left behind are no longer ours to read.
    ResetDBFields();
    UpdateFields();
  }
  if (old != DataSource()) {
    TcxDBDataField::BindingsChanged();
    DataSourceChanged();
  }
}

void TcxDBDataController::SetKeyFieldNames(const String& value) {
  if (value == keyFieldNames_) return;
  keyFieldNames_ = value;
  SetNamesField(value, keyField_);
}

void TcxDBDataController::SetDetailKeyFieldNames(const String& value) {
  if (value == detailKeyFieldNames_) return;
  detailKeyFieldNames_ = value;
  if (auto* r = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) r->KeyNamesChanged();
}

void TcxDBDataController::SetMasterKeyFieldNames(const String& value) {
  if (value == masterKeyFieldNames_) return;
  masterKeyFieldNames_ = value;
  if (auto* r = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) r->KeyNamesChanged();
}

// =============================================================================================
// Master-detail by key fields

TcxDBDataRelation::~TcxDBDataRelation() {
  if (masterKeyField_ != nullptr) {
    TcxDBDataField* f = masterKeyField_;
    masterKeyField_ = nullptr;
    delete f;
  }
}

void TcxDBDataRelation::FieldRemoved(TcxCustomDataField* field) {
  TcxCustomDataRelation::FieldRemoved(field);
  if (field == masterKeyField_) masterKeyField_ = nullptr;
}

TcxDBDataController* TcxDBDataRelation::PatternDetail() {
  TcxCustomDataController* master = DataController();
  TcxCustomDataController* pattern = master ? master->GetPatternDataController() : nullptr;
  if (pattern == nullptr || !pattern->HasRelations()) return nullptr;
  int i = IndexInList();
  TcxCustomDataRelationList* list = pattern->RelationList();
  if (i < 0 || i >= list->RelationCount()) return nullptr;
  return dynamic_cast<TcxDBDataController*>(list->Relations(i)->DetailDataController());
}

String TcxDBDataRelation::DetailKeyNames() {
  TcxDBDataController* d = PatternDetail();
  return d ? d->DetailKeyFieldNames() : String();
}

String TcxDBDataRelation::MasterKeyNames() {
  TcxDBDataController* d = PatternDetail();
  return d ? d->MasterKeyFieldNames() : String();
}

bool TcxDBDataRelation::HasKeyLink() { return masterKeyField_ != nullptr && !DetailKeyNames().empty(); }

Variant TcxDBDataRelation::ReadMasterKeyValues(int masterRecordIndex) {
  TcxCustomDataController* master = DataController();
  master->CheckRecordRange(masterRecordIndex);
  if (!HasKeyLink()) return Variant();
  std::vector<TcxCustomDataField*> fields;
  if (masterKeyField_->SubFieldCount() > 0)
    for (int i = 0; i < masterKeyField_->SubFieldCount(); ++i) fields.push_back(masterKeyField_->SubField(i));
  else
    fields.push_back(masterKeyField_);
  return master->GetKeyValues(masterRecordIndex, fields);
}

void TcxDBDataRelation::KeyNamesChanged() {
  TcxCustomDataController* master = DataController();
  if (master == nullptr || master->DetailMode() == 2) return;
  if (auto* m = dynamic_cast<TcxDBDataController*>(master)) m->UpdateRelationKeyFields();
  Changed();
}

bool TcxDBDataController::DoDetailExpandingOrCollapsing(int recordIndex, bool expanding) {
  if (IsGridMode() && expanding) {
    // In grid mode only the focused record of the window can show its details.
    ChangeFocusedRecordIndex(recordIndex);
    if (FocusedRecordIndex() != recordIndex) ChangeFocusedRecordIndex(recordIndex);
    if (FocusedRecordIndex() != recordIndex) return false;
  }
  return TcxCustomDataController::DoDetailExpandingOrCollapsing(recordIndex, expanding);
}

TcxCustomDataRelation* TcxDBDataController::NewRelation(TcxCustomDataRelationList* list, TObject* item) {
  return new TcxDBDataRelation(list, item);
}

void TcxDBDataController::SetMasterRelation(TcxCustomDataRelation* relation, int masterRecordIndex) {
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  masterDetailKeyValues_ = Variant();
  TcxCustomDataController::SetMasterRelation(relation, masterRecordIndex);
  if (auto* r = dynamic_cast<TcxDBDataRelation*>(relation); r != nullptr && masterRecordIndex != -1) {
    masterDetailKeyValues_ = r->ReadMasterKeyValues(masterRecordIndex);
    LayoutChanged(2);
  }
}

void TcxDBDataController::ForEachSiblingDetail(const std::function<void(TcxDBDataController*)>& f) {
  TcxCustomDataRelation* relation = GetMasterRelation();
  TcxCustomDataController* master = GetMasterDataController();
  if (relation == nullptr || master == nullptr || !master->HasRelations()) return;
  int index = relation->IndexInList();
  for (int r = 0; r < master->GetRecordCount(); ++r) {
    TcxDetailObject* d = master->RelationList()->DetailObjectOf(r);
    if (d == nullptr) continue;
    auto* c = dynamic_cast<TcxDBDataController*>(master->GetDetailDataControllerByLinkObject(d->LinkObjectAt(index)));
    if (c != nullptr) f(c);
  }
}

void TcxDBDataController::CheckCurrentQuery() {
  if (!dataModeController_->DetailInSQLMode || !IsDetailMode()) return;
  if (dataModeController_->DetailIsCurrentQuery(DetailKeyFieldNamesInUse(), masterDetailKeyValues_)) return;
  TcxDBDataProvider* p = DBProvider();
  p->LockNotification();
  inCheckCurrentQuery_ = true;
  Finally end{[this, p] {
    inCheckCurrentQuery_ = false;
    p->UnlockNotification();
  }};
  p->First();
  p->BeginLoad();
  p->EndLoad();
  p->dataSetRecordIndex_ = 0;
}

bool TcxDBDataController::IsDetailQueryOutdated() {
  if (!IsDetailMode() || !dataModeController_->DetailInSQLMode) return false;
  if (!dataModeController_->DetailSyncMode) return true;
  if (DBProvider()->IsDataSetCurrent() || masterDetailKeyValues_.IsEmpty()) return false;
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr || DetailKeyFieldNamesInUse().empty()) return false;
  std::vector<TField*> keys;
  ds->GetFieldList(keys, DetailKeyFieldNamesInUse());
  return !VariantsCompareEqual(GetFieldValues(keys), masterDetailKeyValues_);
}

bool TcxDBDataController::CanChangeFocusedRow() {
  if (inResetDataSetCurrent_ || GetMasterRelation() == nullptr) return true;
  TcxCustomDataController* m = GetMasterDataController();
  if (m == nullptr) return true;
  if (!m->CanChangeFocusedRow()) return false;
  // Pending edits up the chain are posted first; either controller may be freed meanwhile.
  TInOperation op(this), masterOp(m);
  m->EnsureBrowseMode();
  if (IsFreed() || m->IsFreed()) return false;
  EnsureBrowseMode();
  return !IsFreed() && !m->IsFreed();
}

void TcxDBDataController::SyncMastersFromDataSet() {
  auto* m = dynamic_cast<TcxDBDataController*>(GetMasterDataController());
  if (updateDataSetPosition_ || inCheckBrowseMode_ || (m != nullptr && m->updateDataSetPosition_)) return;
  LocateMasterChain();
}

bool TcxDBDataController::IsMasterChainSyncable(TcxDBDataController* m) {
  if (!m->Provider()->IsSyncMode() || !m->HasRecordKeys() || m->Provider()->IsEditing()) return false;
  auto* up = dynamic_cast<TcxDBDataController*>(m->GetMasterDataController());
  if (up != nullptr && dynamic_cast<TcxDBDataRelation*>(m->GetMasterRelation())) return IsMasterChainSyncable(up);
  return true;
}

TcxCustomDataController* TcxDBDataController::LocateMasterChain() {
  auto* r = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation());
  if (GetMasterRelation() == nullptr || DetailKeyFieldNamesInUse().empty()) return this;
  auto* m = dynamic_cast<TcxDBDataController*>(GetMasterDataController());
  if (r == nullptr || m == nullptr || !Provider()->IsSyncMode() || !IsMasterChainSyncable(m)) return nullptr;
  TDataSet* ds = BoundDataSet();
  TDataSet* mds = m->BoundDataSet();
  if (ds == nullptr || mds == nullptr) return nullptr;
  TcxCustomDataController* answer = nullptr;
  m->updateDataSetPosition_ = true;
  Finally reset{[m] { m->updateDataSetPosition_ = false; }};
  Variant detailKey = ds->FieldValues(r->DetailKeyNames());
  Variant masterKey = mds->FieldValues(r->MasterKeyNames());
  bool equal = VariantsCompareEqual(masterKey, detailKey);
  if (!equal) {
    m->Provider()->BeginLocate();
    Finally end{[m] { m->Provider()->EndLocate(); }};
    equal = mds->Locate(r->MasterKeyNames(), detailKey, {});
  }
  if (equal) {
    auto* up = dynamic_cast<TcxDBDataController*>(m);
    TcxCustomDataController* b = up->LocateMasterChain();
    if (b != nullptr) answer = ActivateFocusedDetail(b, r->IndexInList(), masterKey);
    DataLoaded();
  }
  return answer;
}

TcxCustomDataController* TcxDBDataController::ActivateFocusedDetail(TcxCustomDataController* c, int relationIndex,
                                                                    const Variant& key) {
  int row = c->FocusedRowIndex();
  if (row < 0) return nullptr;
  int record = c->RowInfoAt(row).RecordIndex;
  c->ChangeDetailExpanding(record, true);
  if (!c->GetDetailExpanding(record)) return nullptr;
  int active = c->GetDetailActiveRelationIndex(record);
  if (active != relationIndex && active >= 0) {
    if (auto* other = dynamic_cast<TcxDBDataController*>(c->GetDetailDataController(record, active))) {
      auto* otherRelation = dynamic_cast<TcxDBDataRelation*>(other->GetMasterRelation());
      TDataSet* ods = other->BoundDataSet();
      if (otherRelation != nullptr && ods != nullptr &&
          VariantsCompareEqual(ods->FieldValues(otherRelation->DetailKeyNames()), key))
        return other;
    }
  }
  c->ChangeDetailActiveRelationIndex(record, relationIndex);
  return c->GetDetailDataController(record, relationIndex);
}

void TcxDBDataController::NotifyMasterOrChange() {
  TcxCustomDataController::NotifyMasterOrChange();
  UpdateRelationKeyFields();
}

void TcxDBDataController::UpdateRelationKeyFields() {
  if (!HasRelations()) return;
  TcxCustomDataRelationList* list = RelationList();
  for (int i = 0; i < list->RelationCount(); ++i) {
    auto* r = dynamic_cast<TcxDBDataRelation*>(list->Relations(i));
    if (r == nullptr) continue;
    String names = r->MasterKeyNames();
    TcxDBDataField* field = r->masterKeyField_;
    if (names.empty() && field == nullptr) continue;
    if (field != nullptr && field->FieldName() == names) continue;
    SetNamesField(names, field);
    r->masterKeyField_ = field;
  }
}

TcxDBProviderDetailFilterAdapter* TcxDBDataController::GetDetailFilterAdapter() {
  int index = -1;
  TDataSet* ds = BoundDataSet();
  TcxDBAdapterList* l = cxDetailFilterAdapters();
  if (ds == nullptr || !l->FindItem(ds->ClassType(), index)) cxDataControllerError(cxSDataDetailFilterControllerNotFound);
  auto* a = dynamic_cast<TcxDBProviderDetailFilterAdapter*>(l->Items(index));
  if (a == nullptr) cxDataControllerError(cxSDataDetailFilterControllerNotFound);
  return a;
}

int TcxDBDataController::DataSetRecordCount() {
  TDataSet* ds = BoundDataSet();
  return ds != nullptr && ds->Active() ? ds->RecordCount() : 0;
}

int TcxDBDataController::DataSetRecNo() {
  TDataSet* ds = BoundDataSet();
  return ds != nullptr && ds->Active() ? ds->RecNo() : -1;
}

void TcxDBDataController::MoveDataSetToRecNo(int recNo) {
  if (TDataSet* ds = BoundDataSet()) ds->SetRecNo(recNo);
}

bool TcxDBDataController::IsDataSetSequenced() { return BoundDataSet() != nullptr && BoundDataSet()->IsSequenced(); }

// =============================================================================================
// Fields by name

TField* TcxDBDataController::ItemDataSetField(int itemIndex) {
  return static_cast<TcxDBDataField*>(FieldOfItem(itemIndex))->SourceField();
}

const TSharedString& TcxDBDataController::ItemFieldName(int itemIndex) {
  return static_cast<TcxDBDataField*>(FieldOfItem(itemIndex))->fieldName_;
}

TField* TcxDBDataController::ItemDataSetField(int itemIndex, const TSharedString*& fieldName) {
  auto* f = static_cast<TcxDBDataField*>(FieldOfItem(itemIndex));
  fieldName = &f->fieldName_;
  return f->SourceField();
}

void TcxDBDataController::ChangeItemFieldName(int itemIndex, const TSharedString& name) {
  auto* f = static_cast<TcxDBDataField*>(FieldOfItem(itemIndex));
  if (f->FieldName() != name) SetFieldName(f, name, false);
}

void TcxDBDataController::RenameField(TcxDBDataField* field, const TSharedString& name) {
  if (field->fieldName_ == name) return;
  if (!field->fieldName_.empty()) {
    auto range = fieldsByName_->map.equal_range(field->fieldName_.SameTextKey());
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == field) {
        fieldsByName_->map.erase(it);
        break;
      }
  }
  field->fieldName_ = name;
  if (!name.empty()) fieldsByName_->map.emplace(field->fieldName_.SameTextKey(), field);
}

void TcxDBDataController::SetFieldName(TcxDBDataField* field, const TSharedString& names, bool subFieldMode) {
  // The field may come to share another's storage, or hand its own over.
  TcxDBDataField::BindingsChanged();
  field->FreeSubFields();
  if (!subFieldMode && names != field->fieldName_ && Fields()->HasReferences()) {
    // Items that shared this field's storage keep it: the first of them adopts it.
    for (int i = 0; i < Fields()->Count(); ++i) {
      TcxCustomDataField* other = Fields()->Items(i);
      if (other != field && other->ReferenceField() == field) {
        other->AdoptStorage(field);
        for (int j = i + 1; j < Fields()->Count(); ++j)
          if (Fields()->Items(j)->ReferenceField() == field) Fields()->Items(j)->ChangeReferenceField(other);
        break;
      }
    }
  }
  RenameField(field, names);
  // A name with ";" is a list of names, unless the data set has a field of that whole name (a
  // CSV column may be called "a;b"): that field is bound as one.
  TDataSet* ds = BoundDataSet();
  const bool severalNames = HasSeveralFieldNames(names) && !(ds != nullptr && ds->FindField(names) != nullptr);
  if (subFieldMode || severalNames) {
    // A field of several names binds no data-set field itself; unbound first, so that the
    // rebinding a new sub-field's name starts does not free the sub-fields made so far (a
    // lookup field, in sub-field mode, keeps its field: its caller binds it again).
    if (!subFieldMode) field->SetField(nullptr);
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    std::vector<String> list;
    SplitFieldNames(names, list);
    for (const String& n : list) {
      auto* sub = static_cast<TcxDBDataField*>(CreateInternalField());
      field->AddSubField(sub);
      SetFieldName(sub, n, false);
    }
    LayoutChanged(1);
    return;
  }
  TcxValueTypeClass before = field->ValueTypeClass();
  // A handler run by the change below may free the field with its item.
  const TWeakRef<TcxDBDataField> alive(field);
  // The first field of the list that bears the same name (ASCII letters in any case) and
  // holds its own storage. Never one that encloses the field: a lookup field bears its key
  // fields' names while it makes its sub-fields, and its storage holds them (a sub-field that
  // shared it would read the lookup's values, and inherit itself as a sub-field with it).
  TcxCustomDataField* same = nullptr;
  if (!names.empty())
    for (auto [it, end] = fieldsByName_->map.equal_range(names.SameTextKey()); it != end; ++it) {
      TcxDBDataField* other = it->second;
      const int at = other->Index();
      if (other != field && at >= 0 && other->ReferenceField() == nullptr && other->parent_ == nullptr &&
          !other->Encloses(field) && (same == nullptr || at < same->Index()))
        same = other;
    }
  if (same != nullptr) {
    // An item reads the other field's values from now on: the filter, the order, the groups and
    // the summaries read them again in the run the change makes, before the owner is told.
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    field->ChangeReferenceField(same);
    if (!field->IsInternal()) Info()->NoteRecordsChanged();
    Change({dccData});
  } else {
    field->ChangeReferenceField(nullptr);
    if (names.empty()) {
      field->SetField(nullptr);
      field->ChangeValueTypeClass(nullptr);
    } else if (BoundDataSet() == nullptr) {
      field->SetField(nullptr);  // nothing to bind the name to: never the field of a data set left
    }
    LayoutChanged(1);
  }
  // A handler run by the change may have freed the field, or taken its item out: no item is
  // told then.
  if (!alive || alive->IsFreed()) return;
  if (const int at = field->Index(); field->ValueTypeClass() != before && !field->IsInternal() && at >= 0 && at < GetItemCount())
    ItemValueTypeClassChanged(at);
}

void TcxDBDataController::SetNamesField(const String& names, TcxDBDataField*& field) {
  if (!names.empty()) {
    if (field == nullptr) field = static_cast<TcxDBDataField*>(CreateInternalField());
    SetFieldName(field, names, false);
  } else if (field != nullptr) {
    delete field;
    field = nullptr;
    Change({dccData});
  }
}

void TcxDBDataController::BindField(TcxDBDataField* field, bool subFieldsOnly) {
  if (field->ReferenceField() != nullptr) return;
  if (subFieldsOnly && !(field->parent_ != nullptr && field->parent_->IsLookup())) return;
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr) {
    // No data set: a field stays bound to none (never to a field of a data set it left).
    field->SetField(nullptr);
    return;
  }
  // The fields of a data set whose default fields are being let go of are not bound again; those
  // of the data set a handler switched the source to meanwhile are.
  const bool resetting = resetDBFields_ && ds == resetDataSet_;
  TField* found = nullptr;
  if (!resetting && !field->fieldName_.empty() && field->subFields_.empty()) {
    found = ds->FindField(field->fieldName_);
    if (found == nullptr && ds->AggFields() != nullptr) found = ds->AggFields()->FindField(field->fieldName_);
  }
  field->SetField(found);
  if (found != nullptr || (field->SourceField() == nullptr && !field->subFields_.empty())) {
    field->UpdateValueType(found);
    if (found != nullptr && found->Lookup() && field->subFields_.empty() && !found->KeyFields().empty()) {
      SetFieldName(field, found->KeyFields(), true);
      field->SetField(found);
      RenameField(field, found->FieldName());
      for (auto* sub : field->subFields_) BindField(sub, false);
    }
  } else if (!resetting) {
    field->NotifyTypeChanged();
  }
}

void TcxDBDataController::UpdateField(TcxCustomDataField* field) {
  if (auto* f = dynamic_cast<TcxDBDataField*>(field)) BindField(f, false);
}

void TcxDBDataController::UpdateFields() {
  TcxCustomDataController::UpdateFields();
  for (int i = 0; i < Fields()->Count(); ++i)
    if (auto* f = dynamic_cast<TcxDBDataField*>(Fields()->Items(i))) BindField(f, true);
}

void TcxDBDataController::ResetDBFields(const std::function<void()>& whileUnbound) {
  const bool wasResetting = resetDBFields_;
  const TDataSet* wasReset = resetDataSet_;
  resetDBFields_ = true;
  resetDataSet_ = BoundDataSet();
  Finally reset{[this, wasResetting, wasReset] {
    resetDBFields_ = wasResetting;
    resetDataSet_ = wasReset;
  }};
  for (int i = 0; i < Fields()->Count(); ++i)
    if (auto* f = dynamic_cast<TcxDBDataField*>(Fields()->Items(i))) f->field_ = nullptr;
  TcxDBDataField::BindingsChanged();
  if (whileUnbound) whileUnbound();
}

void TcxDBDataController::ComponentRemoved(TComponent* component) { TcxCustomDataController::ComponentRemoved(component); }

void TcxDBDataController::ChangeValueTypeClass(int itemIndex, TcxValueTypeClass value) {
  if (ItemDataSetField(itemIndex) != nullptr) return;
  TcxCustomDataController::ChangeValueTypeClass(itemIndex, value);
}

bool TcxDBDataController::IsProviderField(TcxCustomDataField* field) {
  auto* f = dynamic_cast<TcxDBDataField*>(field);
  return TcxCustomDataController::IsProviderField(field) || (f != nullptr && f->SourceField() != nullptr);
}

bool TcxDBDataController::IsItemTextStored(int itemIndex, bool editing) {
  bool stored = TcxCustomDataController::IsItemTextStored(itemIndex, editing);
  if (editing && IsCurrencyField(ItemDataSetField(itemIndex))) return false;
  return stored;
}

namespace {
Variant SubFieldValues(TcxCustomDataController* c, TcxDBDataField* f, int recordIndex,
                       Variant (TcxCustomDataController::*base)(int, TcxCustomDataField*)) {
  int n = f->SubFieldCount();
  if (n == 0) return Null();
  if (n == 1) return (c->*base)(recordIndex, f->SubField(0));
  std::vector<Variant> values;
  for (int i = 0; i < n; ++i) values.push_back((c->*base)(recordIndex, f->SubField(i)));
  return VarArrayOf(values);
}
}  // namespace

Variant TcxDBDataController::GetValueForGrouping(int recordIndex, TcxCustomDataField* field) {
  auto* f = dynamic_cast<TcxDBDataField*>(field);
  if (f != nullptr && f->SubFieldCount() > 0)
    return SubFieldValues(this, f, recordIndex, &TcxCustomDataController::GetValueByField);
  return TcxCustomDataController::GetValueForGrouping(recordIndex, field);
}

Variant TcxDBDataController::GetFilterDataValue(int recordIndex, TcxCustomDataField* field) {
  auto* f = dynamic_cast<TcxDBDataField*>(field);
  if (f != nullptr && (f->IsLookup() || f->SubFieldCount() > 0))
    return SubFieldValues(this, f, recordIndex, &TcxCustomDataController::GetValueByField);
  return TcxCustomDataController::GetFilterDataValue(recordIndex, field);
}

TcxValueDef* TcxDBDataController::InPlaceValueDef(TcxCustomDataField* field) {
  auto* f = dynamic_cast<TcxDBDataField*>(field);
  if (f != nullptr && (f->IsLookup() || f->SubFieldCount() > 0)) return nullptr;
  return TcxCustomDataController::InPlaceValueDef(field);
}

String TcxDBDataController::GetFilterItemFieldName(TObject* item) {
  TcxCustomDataField* base = Fields()->FieldByItem(item);
  auto* f = dynamic_cast<TcxDBDataField*>(base);
  if (f == nullptr) return String();
  bool ignore = DBFilter()->IgnoreOrigin();
  if (f->SubFieldCount() > 0) {
    String s;
    for (int i = 0; i < f->SubFieldCount(); ++i) {
      if (i > 0) s += ";";
      s += GetFilterFieldName(f->SubField(i)->SourceField(), ignore);
    }
    return s;
  }
  return GetFilterFieldName(f->SourceField(), ignore);
}

// =============================================================================================
// Loading

void TcxDBDataController::LoadFromDataSet() {
  TcxDBDataProvider* p = DBProvider();
  ++loadCount_;
  if (p->IsGridMode()) {
    Storage()->StartLoad();
    Finally f{[this] { Storage()->FinishLoad(); }};
    p->LoadGridModeBuffer();
    return;
  }
  // The walk runs the data set's handlers (scrolls, calculated fields, display texts), which may
  // free, close or change the data set, switch the source or free the controller: the records
  // already read stay until the walk is over, and are read anew then when the data set's records
  // changed meanwhile.
  TDataSet* ds = p->DataSet();
  TInOperation op(this), dataSetOp(ds);
  const bool wasLoading = loadingRecords_;
  loadingRecords_ = true;
  Finally loaded{[this, wasLoading] { loadingRecords_ = wasLoading; }};
  // The records' stamp and the source's before the walk, whether the link walked the data set,
  // and whether a handler moved the cursor during it.
  unsigned stamp = 0;
  uint64_t source = 0;
  bool walked = false;
  bool movedOn = false;
  {
    const int loads = loadCount_;
    p->LockNotification();
    Finally unlock{[p] {
      p->loading_ = p->savedPosLoaded_ = false;
      p->UnlockNotification();
    }};
    // Posting a pending edit (LockNotification) makes the data set reload its controls: the
    // records that reload read stand, and reading them again would list each twice.
    if (loadCount_ != loads) return;
    p->BeginLoad();
    // Taken before the first move: its scroll handlers may change the records already.
    stamp = ds != nullptr ? ds->RecordsStamp() : 0;
    source = p->SourceStamp();
    p->First();
    if (IsFreed()) return;
    // A scroll handler that moved the cursor elsewhere leaves the walk without some records (or
    // with some twice): the walk stops there and the records are read anew when it is over.
    // A link that has not heard of the open yet walks nothing (the provider is at its end):
    // nothing moved then, and the records are read when the link hears.
    const bool walks = p->DataLink()->Active();
    walked = walks;
    movedOn = walks && !IsDetailMode() && ds != nullptr && !ds->IsFreed() && ds->Active() && !ds->Bof();
    const bool numbered = walks && !IsDetailMode() && ds != nullptr && ds->IsSequenced();
    // What the walk reads is the data set's records at `stamp` (a handler that changes them
    // meanwhile leaves another stamp, and the records are read anew).
    if (walks && ds != nullptr && !ds->IsFreed()) {
      p->readFrom_ = ds;
      p->readStamp_ = stamp;
    }
    if (p->RecreatedFields()) UpdateFields();
    TcxValueDefDBReader reader;
    TcxDataStorage* s = Storage();
    // A detail's records end where its master's key changes: those are walked. The others are
    // borrowed where the controller lets them be, else copied column by column.
    int first = 0, count = 0;
    if (!IsDetailMode() && !p->IsEOF() &&
        ((BorrowsRecords() && reader.BorrowStoredRecords(s, p->DataSet(), count)) ||
         reader.LoadStoredRecords(s, p->DataSet(), first, count, Info()->SortKeys()))) {
      p->RecordsAppended(first, count);
      movedOn = false;  // read whole, wherever the cursor is
    } else {
      // Each record read is the one after the last; the walk ends on the last record read.
      Integer read = 0;
      for (; !p->IsEOF() && !IsFreed() && p->DataSet() == ds; ++read) {
        if (numbered && ds->RecNo() != read + 1) {
          movedOn = true;
          break;
        }
        int r = s->AddRecord();
        reader.LoadRecord(s, r);
        RecordAppended(r);
        p->Next();
      }
      if (numbered && !movedOn && !IsFreed() && !ds->IsFreed() && ds->Active() && ds->RecNo() != read) movedOn = true;
    }
    if (IsFreed()) return;
    StorageLoadedFlag() = p->IsActivating();
    // Putting the cursor back runs scroll handlers too.
    p->EndLoad();
  }
  // The walk's end (the data set's controls back) runs the source's handlers too.
  if (IsFreed()) return;
  if (movedOn || p->DataSet() != ds || (ds != nullptr && (ds->IsFreed() || ds->RecordsStamp() != stamp))) {
    RecordsChangedMeanwhile();
  } else if (walked) {
    readWhole_ = source;
    // Read whole as the data set has them, in its order: a change that moves the cursor or takes
    // out one record is applied to them from now on (ApplyChangeInPlace).
    p->recordsAsRead_ = !IsDetailMode();
  }
}

bool TcxDBDataController::DetailsMayStay() {
  // The reload expands each record again through the expanding handlers, which may refuse it
  // (a record whose details went) and are told of it.
  if (DetailMode() != 0 || !HasRecordKeys() || OnDetailExpanding || OnDetailExpanded) return false;
  TcxCustomDataRelationList* list = RelationList();
  if (list->RelationDataField() == nullptr) return false;
  // The clones go (FreeHeldDetailLinks) where the reload makes none again: it gives a clone of
  // record keys the selection and the expanded details it had.
  for (TcxDetailObject* d : list->HeldDetails()->Objects) {
    if (!d->Expanded) return false;
    for (int i = 0; i < d->InfoCount(); ++i)
      if (TObject* link = d->LinkObjectAt(i)) {
        TcxCustomDataController* clone = GetDetailDataControllerByLinkObject(link);
        if (clone != nullptr && clone->HasRecordKeys() &&
            (clone->Info()->Selection()->Count() != 0 ||
             (clone->HasRelations() && !clone->RelationList()->HeldDetails()->Objects.empty())))
          return false;
      }
  }
  return ExpandedDetailKeysAlone();
}

namespace {
// A field whose stored text, if any, follows the field alone: not a Boolean, blob or object
// field, whose text follows the item's editing properties too (NeedsStoredText).
bool TextFollowsFieldAlone(TField* f) {
  switch (f->DataType()) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftFixedChar: case ftWideString: case ftLargeint:
    case ftFMTBcd:
      return dynamic_cast<TBooleanField*>(f) == nullptr;
    default:
      return false;
  }
}
}  // namespace

bool TcxDBDataController::BoundShapeHolds(TDataSet* ds) {
  // The stamp is never the same in two data sets: a data set freed and another made where it
  // was is not taken for it, and while it stays no field of the data set was freed.
  if (boundShapeSet_ == nullptr || boundShapeSet_ != ds || boundShapeStamp_ != ds->FieldsStamp() || resetDBFields_)
    return false;
  TcxCustomDataFieldList* list = Fields();
  if (std::size_t(list->Count()) != boundShape_.size()) return false;
  for (std::size_t i = 0; i < boundShape_.size(); ++i) {
    const TBoundField& b = boundShape_[i];
    TcxCustomDataField* f = list->Items(int(i));
    if (f != b.Field || f->ClassType() != b.Class || f->ReferenceField() != b.Reference || f->ValueDef() != b.Def ||
        f->ValueTypeClass() != b.Type || f->IsTextStored() != b.TextStored)
      return false;
    if (b.Source == nullptr) continue;
    // Of the class noted, which was a data-set field's then.
    auto* db = static_cast<TcxDBDataField*>(f);
    if (db->field_ != b.Source || bool(b.Source->OnGetText) != b.GetText) return false;
  }
  return true;
}

void TcxDBDataController::NoteBoundShape(TDataSet* ds) {
  boundShapeSet_ = nullptr;
  boundShape_.clear();
  if (resetDBFields_) return;
  TcxCustomDataFieldList* list = Fields();
  for (int i = 0; i < list->Count(); ++i) {
    TcxCustomDataField* f = list->Items(i);
    TField* source = nullptr;
    // A field that shares another's storage is not bound (BindField): only its sharing counts.
    auto* db = f->ReferenceField() == nullptr ? dynamic_cast<TcxDBDataField*>(f) : nullptr;
    if (db != nullptr) {
      source = db->field_;
      if (source == nullptr || source->DataSet() != ds || db->parent_ != nullptr || !db->subFields_.empty() ||
          source->Lookup() || !TextFollowsFieldAlone(source)) {
        boundShape_.clear();
        return;
      }
    }
    boundShape_.push_back({f->ClassType(), f, f->ReferenceField(), source, source != nullptr && bool(source->OnGetText), f->ValueDef(),
                           f->ValueTypeClass(), f->IsTextStored()});
  }
  boundShapeSet_ = ds;
  boundShapeStamp_ = ds->FieldsStamp();
}

void TcxDBDataController::ClearData() {
  boundShapeSet_ = nullptr;
  DBProvider()->recordsAsRead_ = false;
  BeginKeepState();
  {
    Finally end{[this] { EndKeepState(); }};
    // The groups' states by their values while the records they were cut from are there: the
    // records read anew take other indexes (a deleted record's index names the one after it).
    if (Info()->IsGrouped()) Info()->SaveExpandingState(esExpanded | esSelected);
    Storage()->ClearAll(Provider()->DataChangedLocked());
    DBProvider()->readFrom_ = nullptr;  // until a load reads them
    if (Provider()->IsDataAvailable()) {
      if (!IsPattern()) LoadFromDataSet();
      CheckSelectionAndBookmark(-1);
      CheckFocusing();
    }
    Change({dccData});
    // The load read whatever the provider was told of while it walked the data set.
    Provider()->ForgetChangeWhileLocked();
    DataLoaded();
  }
  DBProvider()->ClearPostLocate();
}

bool TcxDBDataController::CanApplyInPlace() {
  return IncrementalChanges() && !BorrowsRecords() && !IsPattern() && !IsDetailMode() &&
         (!HasRelations() || RelationList()->RelationCount() == 0 || DetailsMayStay()) &&
         !IsGridMode() && !IsLoading() && !loadingRecords_ &&
         !Info()->InCalculation() && !StructureChangeWaits() && !UpdateFieldsLocked() && !Provider()->ChangesWait();
}

void TcxDBDataController::ApplyDataSetChange(int deleted, int focused) {
  TcxDBDataProvider* p = DBProvider();
  TDataSet* ds = p->DataSet();
  // Taken before anything is told: a handler told of it may change the data set again.
  p->readStamp_ = ds->RecordsStamp();
  // The cursor's record number as the move's check read it (-2: not read), which nothing since
  // changed: no group told of the move, no held detail let go.
  int cursorRecord = -2;
  // The reload a move stands for finds again only the expanded groups shown.
  if (deleted < 0) Info()->DataGroups().CollapseHiddenGroups();
  if (deleted < 0 && MoveChangesNothing(ds, cursorRecord, focused)) {
    CountRoad(drDataSetMoveUntold);
    // The focus as the move's run leaves it: on its row, its level found again at the next run
    // (a record that starts its group focused by its group's row then).
    Info()->FocusingInfo().Level = -1;
    DataLoaded();
    if (IsFreed()) return;
    p->ClearPostLocate();
    return;
  }
  // A move told as the focus change alone notes no data change: the records are as read.
  const bool focusAlone = deleted < 0 && MoveIsFocusAlone();
  if (!focusAlone) {
    NoteEverythingChanged();
    // A master's clones go as the reload lets them go (DetailsMayStay): a read makes them fresh.
    FreeHeldDetailLinks();
    if (IsFreed()) return;
  }
  CountRoad(focusAlone ? drDataSetMoveFocused : drDataSetChangeInPlace);
  if (deleted >= 0) {
    p->applyingInPlace_ = true;
    Finally applied{[p] { p->applyingInPlace_ = false; }};
    // The deletion's run focuses the cursor's record, as numbered once the deleted one is gone.
    const int cursor = ds->RecNo() - 1;
    if (!p->IsKeyNavigation()) p->dataSetRecordIndex_ = cursor;
    const int row = FocusedRowIndex();
    // A master's deletion keeps the other records' details (DetailsMayStay).
    detailsKeptInPlace_ = HasRelations() && RelationList()->RelationCount() != 0;
    Finally kept{[this] { detailsKeptInPlace_ = false; }};
    // The reload focuses the cursor's record anew before it tells of the records; so does the
    // deletion's run here (DataChanged) in a view that filters its records (the cursor's record
    // may be hidden, and nothing focused then), and in groups, where a record that starts its
    // group keeps the group's row focused, its expansion as it was, instead of the row the
    // deleted one's shift gives; and where the last record went (the cursor on the new last one,
    // not on the record after the deleted one), whose focus the shift leaves nowhere.
    p->refocusInPlace_ = Groups()->GroupingLevelCount() != 0 || Filter()->IsFiltering() || cursor != deleted ||
                         FocusedRecordIndex() < 0;
    Finally refocused{[p] { p->refocusInPlace_ = false; }};
    DeleteRecord(deleted);
    if (IsFreed()) return;
    // Focused again where the run did not (a key names the record, a handler moved the cursor):
    // a focus told twice otherwise.
    if (!p->IsKeyNavigation()) p->dataSetRecordIndex_ = ds->RecNo() - 1;
    if (!p->refocusInPlace_ &&
        FocusedRecordIndex() != (p->IsKeyNavigation() ? FindRecordIndexByKey() : p->dataSetRecordIndex_))
      CheckFocusing();
    if (IsFreed()) return;
    // The focus as a reload leaves it: on the same row, its record named and its level found
    // again at the next move (which tells the record focused anew, as after a reload).
    if (FocusedRowIndex() == row) Info()->FocusingInfo().Level = -1;
  } else {
    // Nothing of the records changed: the run over them would give what they show already, and
    // the focus follows the cursor. Its owner hears of the groups as the run tells them.
    if (Groups()->GroupingLevelCount() != 0) {
      NotifyGroupingChanging();
      if (IsFreed()) return;
    }
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    if (!p->IsKeyNavigation()) p->dataSetRecordIndex_ = cursorRecord != -2 ? cursorRecord : ds->RecNo() - 1;
    // As the reload focuses, inside the update: the focus is told when the update ends.
    TcxCustomDataController::CheckFocusing();
    if (p->IsSyncMode() && p->IsKeyNavigation()) {
      p->dataSetRecordIndex_ = FindRecordIndexByKey();
      TcxCustomDataController::CheckFocusing();
    }
    if (!focusAlone) Change({dccData});
  }
  if (IsFreed()) return;
  DataLoaded();
  p->ClearPostLocate();
}

bool TcxDBDataController::MoveIsFocusAlone() {
  return Groups()->GroupingLevelCount() == 0 && !DataChangeHeard() &&
         !(HasRelations() && RelationList()->RelationCount() != 0);
}

bool TcxDBDataController::MoveChangesNothing(TDataSet* ds, int& cursorRecord, int focused) {
  if (DataChangeHeard() || (HasRelations() && RelationList()->RelationCount() != 0)) return false;
  // The record the move's run focuses (as its two checks of the focus name it); one other than
  // the record the focus last followed is found moved without asking for the focus.
  TcxDBDataProvider* p = DBProvider();
  int record = -1;
  if (!p->IsKeyNavigation())
    record = cursorRecord = ds->RecNo() - 1;
  else if (p->IsSyncMode())
    record = FindRecordIndexByKey();
  return record >= 0 && record == p->dataSetRecordIndex_ &&
         record == (focused != -2 ? focused : FocusedRecordIndex());
}

void TcxDBDataController::DataChanged(Byte kind, int itemIndex, int recordIndex) {
  // Any change of the records but the deletion applied in place leaves them other than the data
  // set's as read: the deletion's own change is the first it makes, and a handler's change inside
  // it (an owner told of it writes a value) is another.
  TcxDBDataProvider* p = DBProvider();
  if (p->applyingInPlace_) {
    p->applyingInPlace_ = false;
    if (p->refocusInPlace_) {
      if (p->IsKeyNavigation()) p->dataSetRecordIndex_ = FindRecordIndexByKey();
      Info()->NoteFocusingRecord();
    }
  } else {
    p->recordsAsRead_ = false;
  }
  TcxCustomDataController::DataChanged(kind, itemIndex, recordIndex);
}

void TcxDBDataController::UpdateStructure() {
  if (!IsGridMode()) DBProvider()->DataLink()->SetBufferCount(1);
  TcxCustomDataController::UpdateStructure();
}

bool TcxDBDataController::IsSummaryLocked() {
  if (TcxCustomDataController::IsSummaryLocked() || inUpdateGridModeBufferCount_) return true;
  TDataSet* ds = BoundDataSet();
  return ds != nullptr && !ds->Active() && ds->DefaultFields() &&
         ((DBProvider()->IsActivating() && resetDBFields_) || ds->ControlsDisabled());
}

void TcxDBDataController::DoDataLoaded() {
  TcxDBDataProvider* p = DBProvider();
  // While this provider holds its notification lock (the walk whose end runs this is not over),
  // each listener told would wait for it again, and be told again: they are told at the
  // DataLoaded that follows the walk.
  if (p->inNotify_ || p->NotificationLockCount() != 0) return;
  p->inNotify_ = true;
  Finally reset{[p] { p->inNotify_ = false; }};
  while (!p->listeners_.empty()) {
    TcxDBDataProvider* l = p->listeners_.back();
    p->listeners_.pop_back();
    l->DataLink()->DataSetChanged();
  }
}

void TcxDBDataController::DoPendingNotifications() {
  if (!loaded_ && Provider()->IsStructureAvailable()) LayoutChanged(1);
  TcxCustomDataController::DoPendingNotifications();
  loaded_ = true;
}

bool TcxDBDataController::IsDataChangeLocked() const {
  auto* self = const_cast<TcxDBDataController*>(this);
  TDataSet* ds = self->BoundDataSet();
  return TcxCustomDataController::IsDataChangeLocked() ||
         (self->IsGridMode() && ds != nullptr && ds->State() == dsInsert);
}

void TcxDBDataController::RefreshExternalData() {
  if (TDataSet* ds = BoundDataSet()) ds->Refresh();
}

// =============================================================================================
// Key fields

bool TcxDBDataController::HasRecordKeys() { return keyField_ != nullptr && !IsGridMode(); }

void TcxDBDataController::GetKeyFields(std::vector<TcxCustomDataField*>& list) {
  list.clear();
  if (keyField_ == nullptr) return;
  if (keyField_->SubFieldCount() > 0)
    for (int i = 0; i < keyField_->SubFieldCount(); ++i) list.push_back(keyField_->SubField(i));
  else
    list.push_back(keyField_);
}

namespace {
// The data-set fields of the key fields `keys`; a key field without one raises.
void KeyDataSetFieldsOf(const std::vector<TcxCustomDataField*>& keys, std::vector<TField*>& list) {
  list.clear();
  for (TcxCustomDataField* k : keys) {
    TField* f = static_cast<TcxDBDataField*>(k)->SourceField();
    if (f == nullptr) cxDataControllerError(cxSDataKeyFieldNotFound);
    list.push_back(f);
  }
}
}  // namespace

void TcxDBDataController::GetKeyDataSetFields(std::vector<TField*>& list) {
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  KeyDataSetFieldsOf(keys, list);
}

Variant TcxDBDataController::DataSetKeyValues() {
  std::vector<TField*> list;
  GetKeyDataSetFields(list);
  return GetFieldValues(list);
}

Variant TcxDBDataController::GetRecordId(int recordIndex) {
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) cxDataControllerError(cxSDataRecordIndexError);
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  return GetKeyValues(recordIndex, keys);
}

int TcxDBDataController::FindRecordIndexByKey() {
  // Asked at each move and deletion of a keyed view. The records as the data set has them, in its
  // order: the cursor's record number names its record (one of the controller's), without a pass
  // over the records. One key field is read alone, without a list of them.
  const int r = DBProvider()->RecordOfCursor();
  if (keyField_ != nullptr && keyField_->SubFieldCount() == 0) {
    TField* f = keyField_->SourceField();
    if (f == nullptr) cxDataControllerError(cxSDataKeyFieldNotFound);
    if (r >= 0 && VariantsCompareEqual(GetValueByField(r, keyField_), f->Value())) return r;
  } else {
    std::vector<TcxCustomDataField*> keys;
    GetKeyFields(keys);
    std::vector<TField*> check;
    KeyDataSetFieldsOf(keys, check);
    if (r >= 0 && VariantsCompareEqual(GetKeyValues(r, keys), GetFieldValues(check))) return r;
  }
  TcxDataControllerKeyLocateObject locate(this);
  GetKeyFields(locate.KeyFields);
  TcxValueDefDBReader reader;
  locate.ReadData(&reader);
  return locate.FindRecordIndex();
}

int TcxDBDataController::LocateByKey(const Variant& key) {
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  if (keys.empty()) return -1;
  if (IsGridMode()) {
    for (int r = 0; r < GetRecordCount(); ++r)
      if (VariantsCompareEqual(GetKeyValues(r, keys), key)) return r;
    return -1;
  }
  if (keys.size() > 1 && (!key.IsArray() || VarArrayHighBound(key, 1) + 1 != Integer(keys.size()))) return -1;
  TcxDataControllerKeyLocateObject locate(this);
  locate.KeyFields = keys;
  TcxValueDefUnboundReader reader;
  for (std::size_t i = 0; i < keys.size(); ++i)
    reader.SetValue(keys[i]->ValueDef(), keys.size() == 1 ? key : VarArrayGet(key, {Integer(i)}));
  locate.ReadData(&reader);
  return locate.FindRecordIndex();
}

bool TcxDBDataController::LocateByKeyValue(const Variant& key) {
  int r = LocateByKey(key);
  if (r == -1 && IsGridMode()) {
    TDataSet* ds = BoundDataSet();
    if (ds == nullptr) return false;
    Provider()->BeginLocate();
    bool found;
    {
      Finally end{[this] { Provider()->EndLocate(); }};
      found = ds->Locate(keyFieldNames_, key, {});
    }
    if (found) ChangeFocusedRowSelected(true);
    return found;
  }
  int row = r == -1 ? -1 : RowIndexOfRecord(r, true);
  ChangeFocusedRowIndex(row);
  return row != -1;
}

// =============================================================================================
// Focus and cursor

bool TcxDBDataController::CanFocusRecord(int recordIndex) {
  TcxDBDataProvider* p = DBProvider();
  if ((p->IsInserting() && recordIndex == p->EditingRecordIndex()) ||
      (IsNewItemRowEditing() && recordIndex < 0)) {
    if (!p->IsInserting() && recordIndex < 0) Post();
    return true;
  }
  bool result;
  {
    BeginLocate();
    Finally end{[this] { EndLocate(); }};
    if (IsDetailMode() && dataModeController_->DetailSyncMode && !inResetDataSetCurrent_) CheckCurrentQuery();
    if (inResetDataSetCurrent_)
      result = TcxCustomDataController::CanFocusRecord(recordIndex);
    else if (p->IsSyncMode())
      result = SyncDataSetToRecord(recordIndex);
    else
      result = TcxCustomDataController::CanFocusRecord(recordIndex);
  }
  DataLoaded();
  return result;
}

bool TcxDBDataController::SyncDataSetToRecord(int recordIndex) {
  if (recordIndex < 0) return false;
  TcxDBDataProvider* p = DBProvider();
  if (p->IsKeyNavigation()) {
    Variant key = GetRecordId(recordIndex);
    if (VariantsCompareEqual(key, DataSetKeyValues()) && recordIndex == p->DataSetRecordIndex()) {
      EnsureBrowseMode();
      return true;
    }
    EnsureBrowseMode();
    return BoundDataSet()->Locate(keyFieldNames_, key, {});
  }
  EnsureBrowseMode();
  p->MoveBy(recordIndex - p->DataSetRecordIndex());
  return true;
}

void TcxDBDataController::CheckFocusing() {
  {
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    TcxCustomDataController::CheckFocusing();
  }
  TcxDBDataProvider* p = DBProvider();
  if (!p->IsSyncMode()) return;
  if (IsPattern()) {
    if (!IsLoading() && !p->IsActivating() && !p->IsNotificationDeferred()) SyncMastersFromDataSet();
    return;
  }
  if (!p->IsKeyNavigation()) return;
  int r = FindRecordIndexByKey();
  if (r != p->dataSetRecordIndex_) {
    p->dataSetRecordIndex_ = r;
    CheckFocusing();
  }
}

void TcxDBDataController::ResetDataSetCurrent() {
  // A clone whose mark a sibling is taking away does not take it back by losing its focus.
  if (!IsDetailMode() || FocusedRecordIndex() == -1 || inResetDataSetCurrent_) return;
  inResetDataSetCurrent_ = true;
  Finally reset{[this] { inResetDataSetCurrent_ = false; }};
  DBProvider()->SetDataSetCurrent(true);
}

int TcxDBDataController::GetFocusedRecordIndex() {
  if (IsGridMode()) return DBProvider()->DataLink()->ActiveRecord();
  return TcxCustomDataController::GetFocusedRecordIndex();
}

bool TcxDBDataController::NeedsFocusReset() { return DBProvider()->IsSmartRefresh(); }

// =============================================================================================
// Editing

void TcxDBDataController::EnsureBrowseMode() {
  inCheckBrowseMode_ = true;
  Finally reset{[this] { inCheckBrowseMode_ = false; }};
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr || (ds->State() != dsEdit && ds->State() != dsInsert)) return;
  ds->UpdateRecord();
  if (DBProvider()->IsDataSetModified()) {
    bool bracket = !DBProvider()->IsSmartRefresh() && !IsGridMode();
    if (bracket) ds->DisableControls();
    Finally enable{[ds, bracket] {
      if (bracket) ds->EnableControls();
    }};
    ds->Post();
  } else {
    Cancel();
  }
}

void TcxDBDataController::ReadEditingRecord() {
  TcxDBDataProvider* p = DBProvider();
  int e = p->EditingRecordIndex();
  // A reload may have emptied the storage under the edited record.
  if (e == cxNullEditingRecordIndex || e >= GetRecordCount()) return;
  p->updatingRecordIndex_ = e;
  p->updatingRecordIsInserting_ = p->IsInserting();
  ReadRecordFromDataSet(e);
}

void TcxDBDataController::ReadRecordFromDataSet(int recordIndex) {
  DBProvider()->recordsAsRead_ = false;
  // A display-text handler the read runs may switch the source or change the fields: as in a
  // load, what that changes waits until the record is read (the columns stay as they are).
  {
    TInOperation op(this);
    const bool wasLoading = loadingRecords_;
    loadingRecords_ = true;
    Finally loaded{[this, wasLoading] { loadingRecords_ = wasLoading; }};
    TcxValueDefDBReader reader;
    Storage()->LoadRecordFromReader(recordIndex, &reader);
    if (IsFreed()) return;
  }
  RecordAppended(recordIndex);
  if (!DBProvider()->InCanInitEditing())
    Change({dccUpdateRecord});
  else
    CheckChanges();  // what a handler of the read changed, the records read anew
}

// =============================================================================================
// Grid mode

void TcxDBDataController::UpdateGridModeBufferCount() {
  if (!IsGridMode()) return;
  inUpdateGridModeBufferCount_ = true;
  Finally reset{[this] { inUpdateGridModeBufferCount_ = false; }};
  DBProvider()->UpdateGridMode();
}

void TcxDBDataController::ScrollInGridMode(int distance) { DBProvider()->Scroll(distance); }

bool TcxDBDataController::LocateInGridMode(const String& text, bool forward, bool next) {
  Search()->Lock();
  Finally unlock{[this] { Search()->Unlock(); }};
  return DBProvider()->IncrementalSearchInGridMode(text, forward, next);
}

bool TcxDBDataController::IsBookmarkAvailable() const {
  auto* self = const_cast<TcxDBDataController*>(this);
  if (!self->IsGridMode()) return TcxCustomDataController::IsBookmarkAvailable();
  return !bookmark_.empty();
}

bool TcxDBDataController::SaveBookmark() {
  if (!IsGridMode()) return TcxCustomDataController::SaveBookmark();
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr) return false;
  String current = ds->Bookmark();
  if (!bookmark_.empty() && DBProvider()->CompareBookmarks(bookmark_, current) == 0) return false;
  bookmark_ = current;
  return true;
}

bool TcxDBDataController::GotoBookmark() {
  if (!IsGridMode()) return TcxCustomDataController::GotoBookmark();
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr) return false;
  ds->SetBookmark(bookmark_);
  UpdatePrevSelectionInfo();
  return true;
}

void TcxDBDataController::ClearBookmark() {
  bookmark_.clear();
  TcxCustomDataController::ClearBookmark();
}

bool TcxDBDataController::IsBookmarkAffected(int recordIndex) {
  if (!IsGridMode()) return TcxCustomDataController::IsBookmarkAffected(recordIndex);
  return BoundDataSet() == nullptr || !DBProvider()->BookmarkValid(bookmark_);
}

bool TcxDBDataController::IsBookmarkRow(int rowIndex) {
  if (!IsGridMode()) return TcxCustomDataController::IsBookmarkRow(rowIndex);
  if (bookmark_.empty() || BoundDataSet() == nullptr) return false;
  return DBProvider()->CompareBookmarks(DBSelection()->BookmarkOfRow(rowIndex), bookmark_) == 0;
}

// =============================================================================================
// Selection in grid mode

void TcxDBDataController::GetSelectedBookmark(int index, String& bookmark) {
  if (!IsGridMode()) cxDataControllerError(cxSDataNotInGridMode);
  if (IsSingleSelection())
    bookmark = DBSelection()->BookmarkOfRow(FocusedRowIndex());
  else
    bookmark = DBSelection()->Bookmark(index);
}

void TcxDBDataController::GetAnchorBookmark(String& bookmark) {
  if (!IsGridMode()) cxDataControllerError(cxSDataNotInGridMode);
  bookmark = DBSelection()->AnchorBookmark();
}

bool TcxDBDataController::FocusSelectedRow(int index) {
  // Outside grid mode rows have no bookmarks: the base focuses the row itself.
  if (!IsGridMode()) return TcxCustomDataController::FocusSelectedRow(index);
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr) return false;
  String bookmark;
  GetSelectedBookmark(index, bookmark);
  ds->SetBookmark(bookmark);
  return true;
}

void TcxDBDataController::ForEachRow(bool selectedOnly,
                                     const std::function<void(int rowIndex, const TcxRowInfo& info)>& proc) {
  if (!IsGridMode()) {
    TcxCustomDataController::ForEachRow(selectedOnly, proc);
    return;
  }
  TDataSet* ds = BoundDataSet();
  if (ds == nullptr) return;
  // In grid mode the window holds only some records: the data set's cursor visits each row,
  // which then is the focused row.
  auto visitFocused = [&] {
    int row = FocusedRowIndex();
    if (row >= 0) proc(row, RowInfoAt(row));
  };
  if (!selectedOnly) {
    ds->First();
    while (!ds->Eof()) {
      visitFocused();
      ds->Next();
    }
  } else if (IsSingleSelection()) {
    visitFocused();
  } else {
    // The bookmarks first: moving the cursor must not change the list being walked.
    std::vector<String> bookmarks;
    for (int i = 0; i < CountSelectedRows(); ++i) {
      bookmarks.emplace_back();
      GetSelectedBookmark(i, bookmarks.back());
    }
    for (const String& bookmark : bookmarks) {
      ds->SetBookmark(bookmark);
      visitFocused();
    }
  }
}

bool TcxDBDataController::ExecuteAction(TObject* action) {
  return TcxCustomDataController::ExecuteAction(action) || DBProvider()->DataLink()->ExecuteAction(action);
}

bool TcxDBDataController::UpdateAction(TObject* action) {
  return TcxCustomDataController::UpdateAction(action) || DBProvider()->DataLink()->UpdateAction(action);
}

Variant TcxDBDataController::GetSelectionRecordKey(int recordIndex) {
  if (IsGridMode() && recordIndex >= 0) return Variant(DBSelection()->BookmarkOfRow(recordIndex));
  return TcxCustomDataController::GetSelectionRecordKey(recordIndex);
}

int TcxDBDataController::GetSelectedRowIndex(int index) {
  if (!IsGridMode() || IsSingleSelection()) return TcxCustomDataController::GetSelectedRowIndex(index);
  TcxDBDataSelection* s = DBSelection();
  const String& b = s->Bookmark(index);
  int rows = Info()->RowCount();
  if (rows == 0) return -1;
  if (s->CompareBookmarks(b, s->BookmarkOfRow(0)) < 0 || s->CompareBookmarks(b, s->BookmarkOfRow(rows - 1)) > 0)
    return -1;
  for (int r = 0; r < rows; ++r)
    if (s->CompareBookmarks(s->BookmarkOfRow(r), b) == 0) return r;
  return -1;
}

int TcxDBDataController::CountSelectedRows() {
  if (!IsGridMode()) return TcxCustomDataController::CountSelectedRows();
  return IsSingleSelection() ? TcxCustomDataController::CountSelectedRows() : DBSelection()->BookmarkCount();
}

int TcxDBDataController::GetSelectionAnchorRowIndex() {
  if (!IsGridMode()) return TcxCustomDataController::GetSelectionAnchorRowIndex();
  return -1;
}

bool TcxDBDataController::IsSelectionAnchorAssigned() {
  if (!IsGridMode()) return TcxCustomDataController::IsSelectionAnchorAssigned();
  return !DBSelection()->AnchorBookmark().empty();
}

void TcxDBDataController::SelectAll() {
  if (!IsGridMode()) {
    TcxCustomDataController::SelectAll();
    return;
  }
  DBSelection()->SelectAll();
}

void TcxDBDataController::SelectFromAnchor(int rowIndex, bool keepSelection) {
  if (!IsGridMode()) {
    TcxCustomDataController::SelectFromAnchor(rowIndex, keepSelection);
    return;
  }
  Info()->CheckRowIndex(rowIndex);
  if (!DBSelection()->AnchorBookmark().empty())
    DBSelection()->SelectRange(DBSelection()->BookmarkOfRow(rowIndex), keepSelection);
}

void TcxDBDataController::SetSelectionAnchor(int rowIndex) {
  if (!IsGridMode()) {
    TcxCustomDataController::SetSelectionAnchor(rowIndex);
    return;
  }
  Info()->CheckRowIndex(rowIndex);
  DBSelection()->SetAnchorBookmark(DBSelection()->BookmarkOfRow(rowIndex));
}

TcxDBDataSelection::TcxDBDataSelection(TcxCustomDataController* controller) : TcxDataSelection(controller) {}

TcxDBDataController* TcxDBDataSelection::DBController() const {
  return static_cast<TcxDBDataController*>(DataController());
}

bool TcxDBDataSelection::GridMode() { return DBController()->IsGridMode(); }

bool TcxDBDataSelection::CanSelect() { return DBController()->CanSelectRow(-1); }

void TcxDBDataSelection::ClearAnchor() {
  TcxDataSelection::ClearAnchor();
  anchorBookmark_.clear();
}

void TcxDBDataSelection::InsertEntry(int position, int row, int level, int record) {
  TcxDataSelection::InsertEntry(position, row, level, record);
  if (GridMode() && !inSelectAll_) {
    position = std::clamp(position, 0, int(bookmarks_.size()));
    bookmarks_.insert(bookmarks_.begin() + position, BookmarkOfRow(row));
  }
}

void TcxDBDataSelection::ClearEntries() {
  TcxDataSelection::ClearEntries();
  bookmarks_.clear();
}

void TcxDBDataSelection::DeleteEntry(int position) {
  TcxDataSelection::DeleteEntry(position);
  if (!GridMode() || inSelectAll_ || position < 0 || position >= int(bookmarks_.size())) return;
  if (!anchorBookmark_.empty() && CompareBookmarks(bookmarks_[std::size_t(position)], anchorBookmark_) == 0)
    ClearAnchor();
  bookmarks_.erase(bookmarks_.begin() + position);
}

void TcxDBDataSelection::DeleteEntries(const std::vector<bool>& drop) {
  // The bookmarks of grid mode go with their entries.
  if (GridMode() && !inSelectAll_) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
      if (i < drop.size() && drop[i]) {
        if (!anchorBookmark_.empty() && CompareBookmarks(bookmarks_[i], anchorBookmark_) == 0) ClearAnchor();
        continue;
      }
      bookmarks_[kept++] = std::move(bookmarks_[i]);
    }
    bookmarks_.resize(kept);
  }
  TcxDataSelection::DeleteEntries(drop);
}

int TcxDBDataSelection::CompareBookmarks(const String& a, const String& b) {
  return DBController()->DBProvider()->CompareBookmarks(a, b);
}

bool TcxDBDataSelection::FindBookmark(const String& bookmark, int& position) {
  position = 0;
  int lo = 0, hi = int(bookmarks_.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareBookmarks(bookmarks_[std::size_t(mid)], bookmark);
    if (c == 0) {
      position = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  position = lo;
  return false;
}

String TcxDBDataSelection::BookmarkOfRow(int row) {
  if (!GridMode()) return String();
  TcxDBDataLink* link = DBController()->DBProvider()->DataLink();
  TDataSet* ds = link->DataSet();
  if (ds == nullptr) return String();
  int saved = link->ActiveRecord();
  link->SetActiveRecord(row);
  Finally back{[link, saved] { link->SetActiveRecord(saved); }};
  return ds->Bookmark();
}

void TcxDBDataSelection::SyncCount() {
  inSelectAll_ = true;
  Finally reset{[this] { inSelectAll_ = false; }};
  ResizeTo(int(bookmarks_.size()));
}

void TcxDBDataSelection::SelectAll() {
  TcxDBDataController* c = DBController();
  TcxDBDataProvider* p = c->DBProvider();
  TDataSet* ds = p->DataSet();
  if (!GridMode() || ds == nullptr) return;
  p->LockNotification();
  Finally after{[this, c, p] {
    p->UnlockNotification();
    Changed();
    c->Info()->CheckChanges();
    c->DataLoaded();
  }};
  p->BeginLoad();
  p->First();
  TcxDataSelection::ClearEntries();
  bookmarks_.clear();
  try {
    while (!p->IsEOF()) {
      if (CanSelect()) bookmarks_.push_back(ds->Bookmark());
      p->Next();
    }
    SyncCount();
  } catch (...) {
    bookmarks_.clear();
    SyncCount();
    throw;
  }
  p->EndLoad();
}

bool TcxDBDataSelection::QuickAdjust(bool forward, const String& lower, const String& upper) {
  TDataSet* ds = DBController()->BoundDataSet();
  int n = int(bookmarks_.size());
  auto eq = [this](const String& a, const String& b) { return CompareBookmarks(a, b) == 0; };
  if (eq(lower, upper)) {
    bookmarks_.clear();
    if (CanSelect()) bookmarks_.push_back(lower);
    return true;
  }
  if (forward) {
    if (n > 1 && eq(bookmarks_[std::size_t(n - 2)], upper)) {
      if (!eq(bookmarks_[0], lower)) return false;
      bookmarks_.pop_back();
      return true;
    }
    ds->SetBookmark(upper);
    ds->Prior();
    if (eq(bookmarks_[std::size_t(n - 1)], ds->Bookmark()) && eq(bookmarks_[0], lower)) {
      ds->SetBookmark(upper);
      if (CanSelect()) bookmarks_.push_back(upper);
      return true;
    }
    return false;
  }
  if (n > 1 && eq(bookmarks_[1], lower)) {
    if (!eq(bookmarks_[std::size_t(n - 1)], upper)) return false;
    bookmarks_.erase(bookmarks_.begin());
    return true;
  }
  ds->SetBookmark(lower);
  ds->Next();
  if (eq(bookmarks_[0], ds->Bookmark()) && eq(bookmarks_[std::size_t(n - 1)], upper)) {
    ds->SetBookmark(lower);
    if (CanSelect()) bookmarks_.insert(bookmarks_.begin(), lower);
    return true;
  }
  return false;
}

void TcxDBDataSelection::Walk(const String& lower, const String& upper, bool keepSelection) {
  TcxDBDataProvider* p = DBController()->DBProvider();
  TDataSet* ds = p->DataSet();
  if (!keepSelection) bookmarks_.clear();
  bool merging = !bookmarks_.empty();
  int i = 0, j = 0;
  if (merging) {
    FindBookmark(lower, i);
    FindBookmark(upper, j);
    if (i == int(bookmarks_.size())) merging = false;
  }
  ds->SetBookmark(lower);
  while (!p->IsEOF()) {
    String cur = ds->Bookmark();
    bool placed = false;
    if (merging) {
      for (int k = i; k <= j && k < int(bookmarks_.size()); ++k) {
        int c = CompareBookmarks(cur, bookmarks_[std::size_t(k)]);
        if (c < 0) {
          if (CanSelect()) bookmarks_.insert(bookmarks_.begin() + k, cur);
          ++i;
          ++j;
          placed = true;
          break;
        }
        if (c == 0) {
          ++i;
          placed = true;
          break;
        }
      }
    }
    if (!placed && CanSelect()) bookmarks_.push_back(cur);
    if (CompareBookmarks(cur, upper) == 0) break;
    p->Next();
  }
}

void TcxDBDataSelection::SelectRange(const String& bookmark, bool keepSelection) {
  TcxDBDataController* c = DBController();
  TcxDBDataProvider* p = c->DBProvider();
  TDataSet* ds = p->DataSet();
  if (!GridMode() || ds == nullptr) return;
  if (ds->State() == dsInsert && ds->Eof()) return;
  p->LockNotification();
  Finally after{[this, c, p] {
    p->UnlockNotification();
    Changed();
    c->Info()->CheckChanges();
    c->DataLoaded();
  }};
  p->BeginLoad();
  bool forward = CompareBookmarks(anchorBookmark_, bookmark) < 0;
  String lower = forward ? anchorBookmark_ : bookmark, upper = forward ? bookmark : anchorBookmark_;
  {
    Finally sync{[&] { SyncCount(); }};
    try {
      if (keepSelection || bookmarks_.empty() || !QuickAdjust(forward, lower, upper)) Walk(lower, upper, keepSelection);
    } catch (...) {
      bookmarks_.clear();
      throw;
    }
  }
  p->EndLoad();
}

bool TcxDBDataSelection::DropInvalidBookmarks() {
  TcxDBDataProvider* p = DBController()->DBProvider();
  bool removed = false;
  for (int i = int(bookmarks_.size()) - 1; i >= 0; --i) {
    const String& b = bookmarks_[std::size_t(i)];
    if (b.empty() || !p->BookmarkValid(b)) {
      Delete(i);
      removed = true;
    }
  }
  return removed;
}

// =============================================================================================
// Summary items

TClass TcxDBDataController::GetSummaryItemClass() const { return TcxDBDataSummaryItem::StaticClass(); }

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDBDataSummaryItem) {
  p.Str("FieldName", &TcxDBDataSummaryItem::FieldName, &TcxDBDataSummaryItem::SetFieldName);
}

TcxDBDataSummaryItem::~TcxDBDataSummaryItem() {
  delete dataField_;
  dataField_ = nullptr;
}

TcxDBDataController* TcxDBDataSummaryItem::Controller() const {
  return dynamic_cast<TcxDBDataController*>(Summary()->DataController());
}

void TcxDBDataSummaryItem::SetFieldName(const String& value) {
  if (value == fieldName_) return;
  fieldName_ = value;
  if (TcxDBDataController* c = Controller()) {
    c->SetNamesField(value, dataField_);
    Summary()->Changed(false);
  }
}

TcxCustomDataField* TcxDBDataSummaryItem::DataField() const {
  return dataField_ != nullptr ? dataField_ : TcxDataSummaryItem::DataField();
}

bool TcxDBDataSummaryItem::IsCurrencyValueType(TVarType t) const {
  auto* f = dynamic_cast<TcxDBDataField*>(DataField());
  if (f != nullptr && f->IsCurrency()) return true;
  return TcxDataSummaryItem::IsCurrencyValueType(t);
}

void TcxDBDataSummaryItem::AssignFrom(TcxDataSummaryItem* source) {
  if (auto* s = dynamic_cast<TcxDBDataSummaryItem*>(source)) SetFieldName(s->FieldName());
}

}  // namespace korvan
