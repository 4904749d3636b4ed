// The unbound data stream "DataController1", record readers and locate objects.
#include <algorithm>
#include <exception>

#include "data/cxCustomData.h"
#include "data/cxDataConsts.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// Saves and restores the controller's records as a binary stream, feeds single records to the
// storage through reader objects, and finds a record matching given key values. Writing and
// reading must agree on the sequence: signature, number of streamed definitions, their type names,
// record count, records. MarkStreamed sets the flags both directions depend on, and StreamingOrder
// must be alive while type names or records pass through. A locate object first loads its key into
// an internal record of the storage, then compares the real records with it, so ReadData has to
// come before FindRecordIndex.
const char kSignature[] = "DataController1";

// A definition with no linked field counts as internal too, so it is neither streamed nor filled
// by the readers below.
bool IsInternalDef(TcxValueDef* def) {
  auto* f = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
  return f == nullptr || f->IsInternalValue();
}

// INT32_MAX sorts definitions without a field behind those of the items.
int ItemIndexOfDef(const TcxValueDef* def) {
  auto* f = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
  return f ? f->Index() : INT32_MAX;
}

[[noreturn]] void InvalidFormat() { cxDataControllerError(cxSDataInvalidStreamFormat); }

// Marks the definitions that are streamed and returns how many there are.
int MarkStreamed(TcxValueDefs* defs) {
  int n = 0;
  for (int i = 0; i < defs->DefCount(); ++i) {
    TcxValueDef* d = defs->DefAt(i);
    d->SetStreamed(!IsInternalDef(d));
    if (d->Streamed()) ++n;
  }
  return n;
}

// Ends streaming in the destructor, so an InvalidFormat thrown halfway still leaves the storage
// out of streaming mode.
struct StreamingOrder {
  TcxDataStorage* storage;
  explicit StreamingOrder(TcxDataStorage* s) : storage(s) {
    storage->StartStreaming([](const TcxValueDef* a, const TcxValueDef* b) { return ItemIndexOfDef(a) < ItemIndexOfDef(b); });
  }
  ~StreamingOrder() { storage->FinishStreaming(); }
};

}  // namespace

void TcxCustomDataController::WriteDataToStream(TStream& stream) {
  // In provider mode the records live in the source and the storage holds only handles: such
  // a stream could not be read back, so it is refused before anything is written.
  if (IsProviderMode()) cxDataControllerError(cxSDataProviderModeError);
  TcxWriter writer(&stream);
  writer.WriteText(kSignature);
  TcxValueDefs* defs = storage_->ValueDefs();
  writer.WriteInt32(MarkStreamed(defs));
  StreamingOrder order(storage_.get());
  for (int i = 0; i < defs->DefCount(); ++i)
    if (defs->DefAt(i)->Streamed()) writer.WriteText(defs->DefAt(i)->ValueType()->ClassName());
  writer.WriteInt32(GetRecordCount());
  for (int r = 0; r < GetRecordCount(); ++r) storage_->SaveRecordToStream(r, stream);
}

void TcxCustomDataController::ReadDataFromStream(TStream& stream) {
  if (IsProviderMode()) cxDataControllerError(cxSDataProviderModeError);
  TcxReader reader(&stream);
  TcxValueDefs* defs = storage_->ValueDefs();
  try {
    if (reader.ReadText() != kSignature) InvalidFormat();
    Integer n = reader.ReadInt32();
    // MarkStreamed runs for its flags as well as its count: the type name check and the record
    // loads below use them.
    if (n != MarkStreamed(defs)) InvalidFormat();
  } catch (EReadError&) {
    InvalidFormat();
  }
  // The current records are kept aside: a stream that fails in the middle of its records leaves
  // the controller as it was instead of half loaded.
  TMemoryStream backup;
  {
    // This scope closes before the second StreamingOrder opens. The backup is a bare count
    // followed by the records, with no signature or type names, as only the handler below reads
    // it.
    StreamingOrder order(storage_.get());
    try {
      for (int i = 0; i < defs->DefCount(); ++i)
        if (defs->DefAt(i)->Streamed() && reader.ReadText() != defs->DefAt(i)->ValueType()->ClassName())
          InvalidFormat();
    } catch (EReadError&) {
      InvalidFormat();
    }
    TcxWriter saver(&backup);
    saver.WriteInt32(GetRecordCount());
    for (int r = 0; r < GetRecordCount(); ++r) storage_->SaveRecordToStream(r, backup);
  }
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  info_->ClearSelection();
  // Declared after `end`, so it is destroyed first: streaming is finished before EndInfoUpdate
  // runs.
  StreamingOrder order(storage_.get());
  try {
    // Every record takes at least its one flag byte.
    Integer count = reader.ReadInt32();
    // With 3 bytes left, a count of 5 is refused here, before any current record is dropped.
    if (count < 0 || count > stream.Size() - stream.Position()) InvalidFormat();
    // The records are first read one after the other into a single record, so that a stream
    // that fails holds no more than one record (a count alone costs nothing); then for real.
    Int64 recordsAt = stream.Position();
    SetRecordCount(0);
    // For a count of 3, record 0 is loaded three times, the stream goes back to recordsAt, and
    // records 0, 1 and 2 are then loaded. A count of 0 makes no record and skips both loops.
    SetRecordCount(std::min(count, 1));
    for (int r = 0; r < count; ++r) storage_->LoadRecordFromStream(0, stream);
    stream.SetPosition(recordsAt);
    SetRecordCount(0);
    SetRecordCount(count);
    for (int r = 0; r < count; ++r) storage_->LoadRecordFromStream(r, stream);
  } catch (Exception& e) {
    // Saving left the backup positioned at its end. The refresh is repeated in this handler
    // because both ways out of it throw and never reach the one after the try.
    backup.SetPosition(0);
    Integer count = StreamReadInt32(backup);
    SetRecordCount(count);
    for (int r = 0; r < count; ++r) storage_->LoadRecordFromStream(r, backup);
    info_->RefreshRecords();
    // A controller error keeps its own message; any other exception caught here is reported as an
    // invalid format.
    if (dynamic_cast<EcxInvalidDataControllerOperation*>(&e) != nullptr) throw;
    InvalidFormat();
  }
  info_->RefreshRecords();
}

// =============================================================================================
// Readers

void TcxValueDefUnboundReader::SetValue(TcxValueDef* def, const Variant& value) {
  auto it = std::find(items_.begin(), items_.end(), def);
  // Taken before the push_back: for a new definition it equals the old size, which is the slot the
  // definition then gets. With two items known, a third gets index 2.
  std::size_t i = std::size_t(it - items_.begin());
  if (it == items_.end()) items_.push_back(def);
  if (values_.size() < items_.size()) values_.resize(items_.size());
  values_[i] = MakeOwned<Variant>(value);
}

Variant TcxValueDefUnboundReader::ReadValue(TcxValueDef* def) {
  // A mirroring definition has no value of its own here; it answers with that of the definition it
  // mirrors.
  if (auto* internal = dynamic_cast<TcxInternalValueDef*>(def); internal && internal->MirroredDef())
    def = internal->MirroredDef();
  auto it = std::find(items_.begin(), items_.end(), def);
  std::size_t i = std::size_t(it - items_.begin());
  // An item can be listed without a value, its slot being absent or empty; that reads as Null,
  // like an unknown definition.
  if (it == items_.end() || i >= values_.size() || !values_[i]) return Null();
  return *values_[i];
}

bool TcxValueDefUnboundReader::IsSkipped(TcxValueDef* def) { return IsInternalDef(def); }

String TcxValueDefRecordReader::ReadDisplayText(TcxValueDef* def) {
  auto* f = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
  if (f == nullptr || f->IsInternal()) return String();
  return controller_->GetDisplayTextByField(recordIndex_, f);
}

Variant TcxValueDefRecordReader::ReadValue(TcxValueDef* def) {
  auto* f = dynamic_cast<TcxCustomDataField*>(def->LinkedObject());
  return f ? controller_->GetValueByField(recordIndex_, f) : Null();
}

bool TcxValueDefRecordReader::IsSkipped(TcxValueDef* def) { return IsInternalDef(def); }

// =============================================================================================
// Locate objects

void TcxDataControllerLocateObject::ReadData(TcxValueDefReader* reader) {
  // Index 0 means no key record yet. One made earlier is loaded over again until ReleaseKeyRecord
  // gives it back.
  if (keyRecordIndex_ == 0) keyRecordIndex_ = controller_->NewInternalRecord();
  controller_->BeforeLocate();
  // AfterLocate also runs when the load throws.
  Finally after{[c = controller_] { c->AfterLocate(); }};
  controller_->Storage()->LoadRecordFromReader(keyRecordIndex_, reader);
}

void TcxDataControllerLocateObject::ReleaseKeyRecord() {
  if (keyRecordIndex_ == 0) return;
  controller_->Storage()->RemoveInternalRecord(keyRecordIndex_);
  keyRecordIndex_ = 0;
}

int TcxDataControllerKeyLocateObject::FindRecordIndex() {
  if (keyRecordIndex_ == 0) return -1;
  return controller_->FindKeyRecord(keyRecordIndex_, KeyFields);
}

TcxDataControllerGroupLocateObject::TcxDataControllerGroupLocateObject(TcxCustomDataController* controller)
    : TcxDataControllerLocateObject(controller) {
  for (int l = 0; l < controller->Groups()->GroupingLevelCount(); ++l) {
    TcxCustomDataField* f = controller->Fields()->Items(controller->Groups()->ItemIndexOfLevel(l));
    groupingFields_.push_back(f);
    // One level sorted by display text is enough to turn the binary search off for the whole
    // object, whatever level is looked for.
    if (controller->IsSortByDisplayText(f)) binarySearch_ = false;
  }
  PrepareFindFields();
}

// Takes the fields of levels 0 to level_, so level 1 of three gives the first two; a level past
// the last takes them all. The binary search passes a level count instead and needs no such list.
void TcxDataControllerGroupLocateObject::PrepareFindFields() {
  if (binarySearch_) return;
  findFields_.assign(groupingFields_.begin(),
                     groupingFields_.begin() + std::min<std::ptrdiff_t>(level_ + 1, std::ptrdiff_t(groupingFields_.size())));
}

void TcxDataControllerGroupLocateObject::SetLevel(int level) {
  if (level == level_) return;
  level_ = level;
  PrepareFindFields();
}

int TcxDataControllerGroupLocateObject::FindRecordIndex() {
  if (keyRecordIndex_ == 0) return -1;
  if (binarySearch_) return controller_->FindGroupRecord(keyRecordIndex_, level_ + 1);
  controller_->SetInternalFind(true);
  // Clears the flag even if the search throws, so later finds are not treated as internal.
  Finally reset{[c = controller_] { c->SetInternalFind(false); }};
  return controller_->FindKeyRecord(keyRecordIndex_, findFields_);
}

// Binary search that relies on the record list being ordered by the grouping fields. It returns
// whichever matching record it meets, not necessarily the first of the group, and -1 for an empty
// list.
int TcxCustomDataController::FindGroupRecord(int keyRecord, int levelCount) {
  const TcxRecordIndexList& list = info_->RecordList();
  int lo = 0, hi = int(list.size()) - 1;
  levelCount = std::min(levelCount, info_->GroupingFields().Count());
  if (info_->TotalSortingFields().Count() < levelCount) {
    // Grouping fields are merged first, so that the leading positions correspond to the grouping
    // levels compared below.
    info_->TotalSortingFields().Clear();
    info_->TotalSortingFields().Merge(info_->GroupingFields());
    info_->TotalSortingFields().Merge(info_->SortingFields());
  }
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int r = 0;
    // Outer levels decide first, and a deeper one is compared only while those before it are
    // equal. A negative result means the listed record comes before the key, so the search moves
    // to the upper half.
    for (int l = 0; l < levelCount && r == 0; ++l) r = info_->CompareGroupValues(list[std::size_t(mid)], keyRecord, l);
    if (r < 0)
      lo = mid + 1;
    else if (r > 0)
      hi = mid - 1;
    else
      return list[std::size_t(mid)];
  }
  return -1;
}

}  // namespace korvan
