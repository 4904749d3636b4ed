// The data controller: the record model behind grid views, the pivot grid, lookup editors and
// export links. It owns its records (through a provider and the record storage), one data
// field per item of its owner, the filter, the sort/group pipeline, focus and selection, and
// tells its owner what changed through update-info objects delivered at the outermost end of
// an update bracket.
//
// Indexes: record indexes address storage records (0 and up; internal records are negative,
// and -1 is never used for one, so -1 always means "no record"); row indexes address what the
// pipeline shows now and change with every rebuild; item indexes are field positions.
#pragma once

#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/cxDataConsts.h"
#include "data/cxDataStorage.h"
#include "data/cxDataUtils.h"
#include "data/cxFilter.h"
#include "rtl/RankedList.h"
#include "rtl/StdParts.h"

namespace korvan {

KORVAN_EXCEPTION(EcxInvalidDataControllerOperation, Exception);

class TcxCustomDataController;
class TcxCustomDataControllerInfo;
class TcxCustomDataProvider;
class TcxCustomDataSource;
class TcxCustomDataField;
class TcxCustomDataFieldList;
class TcxDataSummary;
class TcxDataSummaryItems;
class TcxDataFilterValueList;
class TcxDataSortKeys;
struct TcxRecordRuns;

// No record is being edited (distinct from -1, no record).
constexpr int cxNullEditingRecordIndex = -2147483647;

// Raises EcxInvalidDataControllerOperation with the loaded text of `rec`.
[[noreturn]] void cxDataControllerError(const TcxResourceStringRec& rec);

// ---------------------------------------------------------------------------------------------
// Options and change kinds

enum TcxDataControllerOption {
  dcoAnsiSort, dcoCaseInsensitive, dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding,
  dcoSortByDisplayText, dcoFocusTopRowAfterSorting, dcoGroupsAlwaysExpanded, dcoImmediatePost,
  dcoInsertOnNewItemRowFocusing
};
using TcxDataControllerOptions = TSet<TcxDataControllerOption, 16>;

enum TcxDataControllerChange {
  dccLayout, dccData, dccFocus, dccSelection, dccDetail, dccExpanding, dccSearch, dccSorting, dccGrouping,
  dccDetailData, dccBookmark, dccUpdateRecord
};
using TcxDataControllerChanges = TSet<TcxDataControllerChange, 16>;

enum TcxDataSortOrder : Byte { soNone, soAscending, soDescending };

// Data-change kinds of TcxDataChangedInfo.
enum : Byte { dckValue = 0, dckRecord = 1, dckAdded = 2, dckDeleted = 3, dckAll = 4 };

// Edit state bits (GetEditState) and edit flags (GetEditFlags).
enum : int { dceAppend = 1, dceDelete = 2, dceModify = 4, dceInsert = 8, dceInplace = 16 };
enum : int { dceInserting = 1, dceEditing = 2, dceChanging = 4, dceModified = 8 };

// ---------------------------------------------------------------------------------------------
// Update-info objects: what the controller tells its owner. The owner must not keep them.

// What an update-info object tells, so that an owner picks its reaction with one read (each
// change of a record reaches it).
enum TcxUpdateControlKind : Byte {
  uckOther, uckLayoutChanged, uckDataChanged, uckFocusedRowChanged, uckFocusedRecordChanged, uckSelectionChanged,
  uckSearchChanged, uckBookmarkChanged, uckUpdateRecord, uckGroupingChanging
};

class TcxUpdateControlInfo : public TObject {
 public:
  virtual ~TcxUpdateControlInfo() = default;
  // Made for one call: nothing encloses it. The controller that hands it to its owner's handler
  // raises nothing once it is freed (UpdateControl).
  TObject* EnclosingObject() const override { return nullptr; }
  TcxUpdateControlKind UpdateKind() const { return kind_; }

 protected:
  explicit TcxUpdateControlInfo(TcxUpdateControlKind kind) : kind_(kind) {}

 private:
  TcxUpdateControlKind kind_;
};
class TcxLayoutChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxLayoutChangedInfo() : TcxUpdateControlInfo(uckLayoutChanged) {}
};
class TcxDataChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxDataChangedInfo(Byte kind, int itemIndex, int recordIndex)
      : TcxUpdateControlInfo(uckDataChanged), Kind(kind), ItemIndex(itemIndex), RecordIndex(recordIndex) {}
  Byte Kind;
  int ItemIndex;
  int RecordIndex;
};
class TcxFocusedRowChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxFocusedRowChangedInfo(int row, int prevRow)
      : TcxUpdateControlInfo(uckFocusedRowChanged), FocusedRowIndex(row), PrevFocusedRowIndex(prevRow) {}
  int FocusedRowIndex;
  int PrevFocusedRowIndex;
};
class TcxFocusedRecordChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxFocusedRecordChangedInfo(int prevRecord, int record, int row, int prevRow, bool newItemRowChanged)
      : TcxUpdateControlInfo(uckFocusedRecordChanged),
        PrevFocusedRecordIndex(prevRecord), FocusedRecordIndex(record), FocusedRowIndex(row),
        PrevFocusedRowIndex(prevRow), NewItemRowFocusingChanged(newItemRowChanged) {}
  int PrevFocusedRecordIndex;
  int FocusedRecordIndex;
  int FocusedRowIndex;
  int PrevFocusedRowIndex;
  bool NewItemRowFocusingChanged;
};
class TcxSelectionChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxSelectionChangedInfo() : TcxUpdateControlInfo(uckSelectionChanged) {}
  std::vector<int> RowIndexes;
  int ChangedRowCount() const { return int(RowIndexes.size()); }
  int ChangedRowIndex(int i) const { return RowIndexes.at(std::size_t(i)); }
};
class TcxSearchChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxSearchChangedInfo() : TcxUpdateControlInfo(uckSearchChanged) {}
};
class TcxBookmarkChangedInfo : public TcxUpdateControlInfo {
 public:
  TcxBookmarkChangedInfo() : TcxUpdateControlInfo(uckBookmarkChanged) {}
};
class TcxUpdateRecordInfo : public TcxUpdateControlInfo {
 public:
  explicit TcxUpdateRecordInfo(int recordIndex) : TcxUpdateControlInfo(uckUpdateRecord), RecordIndex(recordIndex) {}
  int RecordIndex;
};
class TcxGroupingChangingInfo : public TcxUpdateControlInfo {
 public:
  TcxGroupingChangingInfo() : TcxUpdateControlInfo(uckGroupingChanging) {}
};

// ---------------------------------------------------------------------------------------------
// Data fields: one per item of the owner, plus internal fields of the controller.

class TcxCustomDataField : public TObject {
 public:
  explicit TcxCustomDataField(TcxCustomDataFieldList* fieldList) : fieldList_(fieldList) {}
  ~TcxCustomDataField() override;

  virtual void AdoptStorage(TcxCustomDataField* source);
  // Drops what the field holds of its own when it starts to share another's storage: a field
  // that refers to another keeps nothing that could go stale behind its back.
  virtual void ReleaseStorage();
  virtual void ComponentRemoved(TComponent* component) {}
  // Whether the field can take an edited value of a value source (0 value, 1 text, 2 lookup key).
  virtual bool CanStoreValue(int valueSource) const;
  virtual bool IsUnboundField() const { return false; }
  virtual bool IsInternalValue() const { return internal_; }

  int Index() const;
  TcxCustomDataController* OwnerController() const;
  TcxCustomDataFieldList* FieldList() const { return fieldList_; }
  TObject* Item() const { return item_; }
  void SetItem(TObject* item);
  bool IsInternal() const { return internal_; }
  TcxValueDef* ValueDef() const;
  TcxValueTypeClass ValueTypeClass() const;
  bool IsTextStored() const;
  TcxCustomDataField* ReferenceField() const { return referenceField_; }
  bool ValueCompare() const { return valueCompare_; }
  void SetValueCompare(bool v) { valueCompare_ = v; }
  int CompareMark() const { return compareMark_; }
  void SetCompareMark(int v) { compareMark_ = v; }
  bool Processed() const { return processed_; }
  void SetProcessed(bool v) { processed_ = v; }

  void MoveTo(int index);
  void ChangeInternal(bool value);
  void ChangeReferenceField(TcxCustomDataField* field);
  void ChangeTextStored(bool value);
  void ChangeValueTypeClass(TcxValueTypeClass value);
  void SuspendValueDef();
  void ResumeValueDef();
  void CreateValueDef();
  void NotifyStructureChanged();

 private:
  // Every write of referenceField_ goes through here (the list counts the fields with one).
  void SetReference(TcxCustomDataField* field);
  friend class TcxCustomDataFieldList;
  friend class TcxCustomDataController;
  TcxCustomDataFieldList* fieldList_;
  // The position in the list, kept by the list (-1 outside it).
  int index_ = -1;
  // Taken out of the list by TcxCustomDataController::TakeItemOut: its end does not leave it again.
  bool takenOut_ = false;
  bool internal_ = false;
  TObject* item_ = nullptr;
  int valueDefLock_ = 0;
  bool valueCompare_ = false;
  int compareMark_ = 0;
  bool processed_ = false;
  TcxCustomDataField* referenceField_ = nullptr;
  bool textStored_ = false;
  TcxValueDef* valueDef_ = nullptr;
  TcxValueTypeClass valueTypeClass_ = nullptr;
};

class TcxCustomDataFieldList : public TObject {
 public:
  explicit TcxCustomDataFieldList(TcxCustomDataController* controller);
  ~TcxCustomDataFieldList() override;

  virtual void ComponentRemoved(TComponent* component);

  TcxCustomDataField* FieldByItem(TObject* item) const;
  void AddField(TcxCustomDataField* field);
  void Clear();
  int Count() const { return int(items_.size()); }
  int ExternalCount() const { return Count() - internalCount_; }
  TcxCustomDataField* Items(int i) const { return items_.at(std::size_t(i)); }
  int IndexOf(const TcxCustomDataField* f) const;
  TcxCustomDataController* DataController() const { return controller_; }
  bool FieldDestroyed() const { return fieldDestroyed_; }
  // Whether any field of the list shares another's storage (saves scans for sharing fields).
  bool HasReferences() const { return referenceCount_ > 0; }
  void SetFieldDestroyed(bool v) { fieldDestroyed_ = v; }

 private:
  friend class TcxCustomDataField;
  friend class TcxCustomDataController;
  void RemoveField(TcxCustomDataField* field);
  void ReleaseReferences(TcxCustomDataField* field);
  void Recount();
  // The fields from `from` on have moved (added, moved): every index is set anew.
  void Renumber(std::size_t from);
  // byItem_ holds the field of each item of a listed field; an item borne by two fields
  // makes FieldByItem search the list.
  void LinkItem(TcxCustomDataField* field);
  void UnlinkItem(TcxCustomDataField* field);
  struct TItemIndex;  // a hash map from item to field (cxCustomData.cpp)
  TOwnedPtr<TItemIndex> byItem_;
  bool itemsShared_ = false;
  TcxCustomDataController* controller_;
  bool fieldDestroyed_ = false;
  int internalCount_ = 0;
  int referenceCount_ = 0;
  TGapList<TcxCustomDataField*> items_;  // n fields leaving in any order move no others
  TcxListPlaces places_;  // the fields' places from their indexes as fields leave
};

// ---------------------------------------------------------------------------------------------
// Custom data source and data provider

class TcxCustomDataSource : public TObject {
 public:
  TcxCustomDataSource() = default;
  ~TcxCustomDataSource() override;

  virtual int AppendRecord() { return -1; }
  virtual void CustomSort() {}
  virtual void DeleteRecord(int recordHandle) {}
  virtual int GetDefaultItemID(int itemIndex);
  virtual bool GetDetailHasChildren(int recordIndex, int relationIndex) { return false; }
  virtual String GetDisplayText(int recordHandle, int itemHandle);
  virtual bool GetInfoForCompare(int recordHandle, int itemHandle, const void*& data);
  virtual int GetItemHandle(int itemIndex) { return itemIndex; }
  virtual int GetRecordCount() { return 0; }
  virtual Variant GetRecordId(int recordHandle) { return Null(); }
  virtual int GetRecordHandle(int recordIndex) { return recordIndex; }
  virtual Variant GetValue(int recordHandle, int itemHandle) { return Null(); }
  virtual int InsertRecord(int recordHandle) { return AppendRecord(); }
  virtual bool IsCustomSorting() { return false; }
  virtual bool IsNativeCompare() { return false; }
  virtual bool IsNativeCompareFunc() { return false; }
  virtual bool IsRecordIdSupported() { return false; }
  virtual void LoadRecordHandles();
  virtual int NativeCompareFunc(int recordHandle1, int recordHandle2, int itemHandle) { return 0; }
  virtual void SetRecordCount(int count) {}
  virtual void SetValue(int recordHandle, int itemHandle, const Variant& value) {}
  // Tells the bound controllers that the data changed outside them.
  virtual void DataChanged();

  TcxCustomDataProvider* Provider() const { return currentProvider_ ? currentProvider_ : defaultProvider_; }
  TcxCustomDataController* DataController() const;
  int GetRecordHandleByIndex(int recordIndex);
  int GetRecordIndexByHandle(int recordHandle);
  int AddRecordHandle(int recordHandle);

 private:
  friend class TcxCustomDataProvider;
  void DetachProviders();
  TcxCustomDataProvider* currentProvider_ = nullptr;
  TcxCustomDataProvider* defaultProvider_ = nullptr;
  std::vector<TcxCustomDataProvider*> providers_;
};

class TcxCustomDataProvider : public TObject {
  KORVAN_CLASS(TcxCustomDataProvider, TObject)

 public:
  using CreateArgType = TcxCustomDataController*;
  explicit TcxCustomDataProvider(TcxCustomDataController* controller);
  ~TcxCustomDataProvider() override;

  virtual void NotifyDataSource();
  // What the controller is asked to take in waits for its source (its link has not heard of a
  // change the source's other links are hearing of): the controller applies it later.
  virtual bool ChangesWait() { return false; }
  // What the records are read from, as one number (0: not known): the same number before and
  // after a load that read them whole means the load read what there is.
  virtual uint64_t SourceStamp() { return 0; }
  virtual bool IsCustomDataSourceSupported() { return true; }
  virtual bool IsCustomSorting();
  virtual bool IsGridMode() { return false; }
  virtual bool IsActiveDataSet() { return false; }
  virtual bool IsOtherInsert() { return false; }
  virtual bool IsRecordIdSupported();
  virtual bool IsSyncMode() { return false; }
  virtual bool IsDataAvailable() { return customDataSource_ != nullptr; }
  virtual bool IsStructureAvailable() { return false; }
  virtual bool IsBOF() { return true; }
  virtual bool IsChanging() { return changing_; }
  virtual bool IsEditing() { return editingRecordIndex_ != cxNullEditingRecordIndex; }
  virtual bool IsEOF() { return true; }
  virtual bool IsGridModeUpdating() { return false; }
  virtual bool IsInserting() { return IsEditing() && inserting_; }
  virtual bool IsModified() { return modified_; }
  virtual bool IsStorageEditing() { return !CanModify(); }
  virtual void RecordAppended(int recordIndex) {}
  virtual void First() { recreatedFields_ = false; }
  virtual void Prior() {}
  virtual void Next() {}
  virtual void Last() {}
  virtual void MoveBy(int distance) {}
  virtual void Scroll(int distance) {}
  virtual void BeginLoad() {}
  virtual void EndLoad() {}
  virtual bool CanAppend() { return CanModify(); }
  virtual bool CanDelete();
  virtual bool CanInitEditing(int recordIndex);
  virtual bool CanInsert() { return CanModify(); }
  virtual bool CanModify() { return true; }
  virtual void Append() { InsertOrAppend(true); }
  virtual bool Cancel();
  virtual void UpdateData();
  virtual int DeleteFocused();
  virtual void Delete(std::vector<int>& recordIndexes);
  virtual void DeleteSelection();
  virtual void Edit() { EditRecord(); }
  // The value of a record for editing, read as the value source asks (0 value, 1 text, 2 key).
  virtual Variant GetValue(int recordIndex, TcxCustomDataField* field, int valueSource);
  virtual void Insert() { InsertOrAppend(false); }
  virtual void Post();
  virtual void PostEditingData() {
    UpdateData();
    EndChanging();
  }
  virtual bool SetEditValue(int recordIndex, TcxCustomDataField* field, int valueSource, const Variant& value);
  virtual void SaveNearestRecord();
  virtual void ClearNearestRecord();
  virtual void SetGroupingValue(int recordIndex, TcxCustomDataField* field, const Variant& value);
  virtual void AssignGroupingValues(int recordIndex, const std::vector<Variant>& values);
  virtual void BeginEditing();
  virtual void InsertOrAppend(bool append);
  virtual void EndChanging() { changing_ = false; }
  virtual void ResetEditing();
  virtual void ResetModified() { modified_ = false; }
  virtual void BeginChanging() { changing_ = true; }
  virtual void EditRecord() { BeginEditing(); }
  virtual void SetModified() { modified_ = true; }
  virtual void BeginLocate() { ++locateCount_; }
  virtual void EndLocate() { --locateCount_; }
  virtual void LockNotification() { ++notificationLockCount_; }
  virtual void UnlockNotification() { --notificationLockCount_; }
  virtual int AppendRecord();
  virtual void DeleteRecord(int recordIndex);
  virtual bool GetDetailHasChildren(int recordIndex, int relationIndex);
  virtual String GetDisplayText(int recordIndex, TcxCustomDataField* field);
  virtual String GetGridModeDisplayText(int recordIndex, TcxCustomDataField* field) { return String(); }
  virtual Variant GetGridModeValue(int recordIndex, TcxCustomDataField* field) { return Null(); }
  virtual Variant GetRecordId(int recordIndex);
  virtual int GetGridModeFocusedRecordIndex() { return -1; }
  virtual Variant GetRecordValue(int recordIndex, TcxCustomDataField* field);
  virtual int InsertRecord(int recordIndex);
  virtual void LoadGridModeBuffer() {}
  virtual int CompareRecords(int recordIndex1, int recordIndex2, TcxCustomDataField* field);
  virtual int NativeCompare(int recordIndex1, int recordIndex2, TcxCustomDataField* field);
  virtual void SetDisplayText(int recordIndex, TcxCustomDataField* field, const String& text) {}
  virtual void SetRecordCount(int count);
  virtual void SetValue(int recordIndex, TcxCustomDataField* field, const Variant& value);
  virtual void ActiveChanged(bool active);
  virtual void DataChanged(Byte kind, int itemIndex, int recordIndex);
  // What the provider does once the controller heard of a change of the data: an edit under way
  // through the provider ends.
  void DataChangeHeard();
  virtual void LayoutChanged();
  virtual void UpdateItems(bool updateFields);

  void SetCustomDataSource(TcxCustomDataSource* source);
  TcxCustomDataSource* CustomDataSource() const { return customDataSource_; }
  void LoadRecordHandles();
  int AddRecordFromSource(int recordHandle);
  // Lets the source append a record and returns its handle (-1 without a source).
  int AppendSourceRecord();
  // The reader that fills a storage record from the provider's current record.
  // The reader class that loads records; CreateValueDefReader makes one.
  virtual TClass GetValueDefReaderClass() const;
  TOwnedPtr<TcxValueDefReader> CreateValueDefReader();
  void SaveRecord(int recordIndex);
  void FreeSavedRecord();

  TcxCustomDataController* DataController() const { return controller_; }
  int EditingRecordIndex() const { return editingRecordIndex_; }
  void SetEditingRecordIndex(int v) { editingRecordIndex_ = v; }
  int PrevNeighbourRecord() const { return prevNeighbour_; }
  int NextNeighbourRecord() const { return nextNeighbour_; }
  bool HasNeighbour() const {
    return prevNeighbour_ != cxNullEditingRecordIndex || nextNeighbour_ != cxNullEditingRecordIndex;
  }
  int InsertedRecordIndex() const { return insertedRecordIndex_; }
  void SetInsertedRecordIndex(int v) { insertedRecordIndex_ = v; }
  int SavedRecordIndex() const { return savedRecordIndex_; }
  void SetSavedRecordIndex(int v) { savedRecordIndex_ = v; }
  int LocateCount() const { return locateCount_; }
  int NotificationLockCount() const { return notificationLockCount_; }
  // A data change reported while the notification lock was held (the walk holding it cancelled
  // the data set's pending edit, say): the controller takes it when the walk ends, unless the
  // walk loaded the records, which read it.
  bool ChangedWhileLocked() const { return changedWhileLocked_; }
  void ForgetChangeWhileLocked() { changedWhileLocked_ = false; }
  bool DataChangedLocked() const { return dataChangedLocked_; }
  bool Activating() const { return activating_; }
  bool RecreatedFields() const { return recreatedFields_; }
  bool InInserting() const { return inInserting_; }
  bool LoadAllNeeded() const { return loadAllNeeded_; }
  void SetLoadAllNeeded(bool v) { loadAllNeeded_ = v; }

 protected:
  // The records are read anew once the update or the wait under way is over.
  void RecordsChangedMeanwhile();
  bool activating_ = false;
  bool inInserting_ = false;
  bool recreatedFields_ = false;

 private:
  int HandleOf(int recordIndex);
  int ItemHandleOf(TcxCustomDataField* field);
  bool changing_ = false;
  TcxCustomDataSource* customDataSource_ = nullptr;
  bool dataChangedLocked_ = false;
  TcxCustomDataController* controller_;
  int editingRecordIndex_ = cxNullEditingRecordIndex;
  int prevNeighbour_ = cxNullEditingRecordIndex;
  int nextNeighbour_ = cxNullEditingRecordIndex;
  int insertedRecordIndex_ = -1;
  bool inUpdateData_ = false;
  int locateCount_ = 0;
  int notificationLockCount_ = 0;
  bool changedWhileLocked_ = false;
  bool modified_ = false;
  int savedRecordIndex_ = 0;
  bool inserting_ = false;
  bool loadAllNeeded_ = false;
};

// ---------------------------------------------------------------------------------------------
// The pipeline's lists

struct TcxSortingFieldEntry {
  TcxCustomDataField* Field;
  TcxDataSortOrder SortOrder;
};

class TcxSortingFieldList {
 public:
  virtual ~TcxSortingFieldList() = default;
  virtual void SetFieldOrder(TcxCustomDataField* field, TcxDataSortOrder order);
  int Find(const TcxCustomDataField* field) const;
  void Add(TcxCustomDataField* field, TcxDataSortOrder order);
  void Insert(int index, TcxCustomDataField* field, TcxDataSortOrder order);
  void Delete(int index);
  void Remove(const TcxCustomDataField* field);
  void Move(int from, int to);
  void SetOrderAt(int index, TcxDataSortOrder order);
  void Clear();
  void Merge(const TcxSortingFieldList& other);
  int Count() const { return int(items_.size()); }
  const TcxSortingFieldEntry& Items(int i) const { return items_.at(std::size_t(i)); }
  TEvent<void()> OnChanged;

 protected:
  void Changed() {
    if (OnChanged) OnChanged();
  }
  std::vector<TcxSortingFieldEntry> items_;
};

// Grouping fields are always ordered: soNone becomes soAscending.
class TcxGroupingFieldList : public TcxSortingFieldList {
 public:
  void SetFieldOrder(TcxCustomDataField* field, TcxDataSortOrder order) override;
};

// One selected row: level (-1 for a group row), record (the group index for a group row), row.
struct TcxDataSelectionEntry {
  int Level;
  int RecordIndex;
  int RowIndex;
};

class TcxDataSelection : public TSubObject<TObject> {
  KORVAN_CLASS(TcxDataSelection, TObject)

 public:
  using CreateArgType = TcxCustomDataController*;
  explicit TcxDataSelection(TcxCustomDataController* controller);

  virtual void ClearAnchor() { anchorRowIndex_ = -1; }
  virtual void InsertEntry(int position, int row, int level, int record);
  virtual void ClearEntries() {
    entries_.clear();
    ForgetDeletions();
    liveSelected_.Clear();
    liveAll_ = false;
    liveList_ = liveStorage_ = nullptr;
  }
  virtual void DeleteEntry(int position);
  // Deletes the entries whose flag is set (one a position) in one pass, as DeleteEntry deletes
  // one.
  virtual void DeleteEntries(const std::vector<bool>& drop);
  virtual void ResizeTo(int count);
  void AddEntry(int position, int row, int level, int record) {
    InsertEntry(position, row, level, record);
    Changed();
  }
  bool FindRow(int row, int& position) const;
  void Reserve(std::size_t count) { entries_.reserve(count); }

  void ClearRows() {
    ClearEntries();
    Changed();
  }
  void ResetAll() {
    ClearAnchor();
    ClearEntries();
    Changed();
  }
  void Delete(int position) {
    DeleteEntry(position);
    Changed();
  }
  int FindGroupEntry(int groupIndex) const;
  int FindRecordEntry(int recordIndex) const;
  bool IsRecordSelected(int recordIndex) const;
  bool IsRowSelected(int row) const;
  // The row of entry `i`, as Entries(i).RowIndex.
  int RowOf(int i) const;
  void SortByRow();
  void Changed() {
    if (OnChanged) OnChanged();
  }
  int Count() const {
    if (IsLive()) return int(liveAll_ ? liveList_->size() : liveSelected_.size());
    SettleDeletions();
    return int(entries_.size());
  }
  // Whether no entry is held, before the deletions that wait are applied (which only drop
  // entries): true means Count() is 0.
  bool HoldsNoEntries() const {
    return IsLive() ? (liveAll_ ? liveList_->empty() : liveSelected_.empty()) : entries_.empty();
  }
  TcxDataSelectionEntry& Entries(int i) {
    SettleDeletions();
    return entries_.at(std::size_t(i));
  }
  const TcxDataSelectionEntry& Entries(int i) const {
    SettleDeletions();
    return entries_.at(std::size_t(i));
  }
  int AnchorRowIndex() const { return anchorRowIndex_; }
  void SetAnchorRowIndex(int row) { anchorRowIndex_ = row; }
  TcxCustomDataController* DataController() const { return controller_; }
  TEvent<void()> OnChanged;

  // Record `record` deleted: its entry goes and the entries of the records after it move down
  // a number. The deletions wait and are applied together when the entries are next read (every
  // read goes through Count() or Entries(), which apply them first), so n records deleted one by
  // one with every row selected walk the entries once, not n times.
  void RecordDeleted(int record);
  // Drops the record entries whose record is `count` or after it (a record count that
  // shrank); with deletions waiting, when they are applied.
  void DropRecordsFrom(int count);
  void SettleLive() const {
    if (IsLive()) SettleLiveList();
  }
  void SettleDeletions() const {
    SettleLive();
    if (!deletions_.empty()) const_cast<TcxDataSelection*>(this)->ApplyDeletions();
  }

  // While the view's record list is live (TcxCustomDataControllerInfo::GoLive) a selection of
  // records of one level, ungrouped, is held as the records' live numbers in row order instead of
  // entries: each entry's record and row are read through the live lists (`list`, the numbers in
  // the list's order, and `storage`, in the storage's order), and a record deleted in place takes
  // its own number out and nothing else (LiveRecordDeleted). Count, IsRowSelected,
  // IsRecordSelected and RowOf answer from there; any other read or change makes the entries
  // again first, and the whole list with them (SettleLiveList). A selection of every row of the
  // list holds no numbers: it stays every row of the list (liveAll_), and a deletion costs it
  // nothing. False, changing nothing, when an entry is not the record at its row of the list or
  // the rows are not in order.
  bool GoLive(const TRankedList& list, const TRankedList& storage);
  bool IsLive() const { return liveList_ != nullptr; }
  // The entries from the live numbers, as the whole run would have left them; the live lists are
  // still those of GoLive.
  void Settle();
  // The record of live number `number`, at place `row` of the list, deleted in place: its entry
  // goes (the anchor with it when the anchor is that row). The storage and the list still hold it.
  void LiveRecordDeleted(int number, int row);

 protected:
  // Whether deletions may wait: not while entries have companions kept beside them by
  // position that a subclass reads on its own.
  virtual bool DeletionsMayWait() { return true; }

 private:
  void ApplyDeletions();
  // The controller's live list made flat again, which settles this selection first.
  void SettleLiveList() const;
  void ForgetDeletions() {
    deletions_.clear();
    dropFrom_ = kNoDrop;
  }
  static constexpr int kNoDrop = std::numeric_limits<int>::max();
  int anchorRowIndex_ = -1;
  TcxCustomDataController* controller_;
  std::vector<TcxDataSelectionEntry> entries_;
  // Records deleted since the entries were last read, each numbered after the ones before it,
  // and the first record number to drop (numbered after all of them).
  std::vector<int> deletions_;
  int dropFrom_ = kNoDrop;
  // While live: the lists of the controller's live record list, and the selected records' numbers.
  const TRankedList* liveList_ = nullptr;
  const TRankedList* liveStorage_ = nullptr;
  TRankedList liveSelected_;
  bool liveAll_ = false;
  // Whether the entries are every row of `list`, each its record of `storage` (see GoLive).
  bool EntriesAreEveryRow(const TRankedList& list, const TRankedList& storage) const;
};

// The summary values of a group, one per summary item of its level. The first is held in
// place (a level mostly has one item), so that tens of thousands of groups take no allocation
// each for their values.
class TcxGroupSummaryValues {
 public:
  TcxGroupSummaryValues() = default;
  TcxGroupSummaryValues& operator=(const std::vector<Variant>& values);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Variant& operator[](std::size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
  const Variant& operator[](std::size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
  void push_back(const Variant& v) {
    if (size_ == 0)
      first_ = v;
    else
      PushRest(v);
    ++size_;
  }
  void clear() {
    first_ = Variant();
    rest_.clear();
    size_ = 0;
  }
  std::vector<Variant> ToVector() const;

 private:
  void PushRest(const Variant& v);
  Variant first_;
  std::vector<Variant> rest_;
  std::size_t size_ = 0;
};

struct TcxDataGroupInfo {
  bool Expanded = false;  // changed through TcxDataGroups (SetExpanded and the like), which notes it
  int Level = 0;
  int BeginIndex = 0;
  int EndIndex = 0;
  TcxGroupSummaryValues SummaryValues;  // one per summary item of the level; none before a calculation
  int Parent = -1;    // the group of the level above; -1 for level 0
  int FirstPos = 0;   // first and last positions in the record list covered by the group
  int LastPos = 0;
};

struct TcxRowInfo {
  bool Expanded = false;
  int Level = 0;
  int RecordIndex = -1;
  int GroupIndex = -1;  // the group shown in the row (a data row: its innermost group); -1 ungrouped
};

class TcxDataGroups {
 public:
  void Clear() {
    fields_.clear();
    items_.clear();
    lastLevel_.clear();
    lastLevelBegin_.clear();
    lastLevelSearches_ = 0;
    topLevel_.clear();
    rows_.clear();
    rowTree_.clear();
    rowStarts_.clear();
    rowStartReads_ = 0;
    rowCount_ = 0;
    hidesExpanded_ = -1;
    valuesNone_ = true;
    shiftTree_.clear();
    shifted_ = false;
  }
  void AddField(TcxCustomDataField* field);
  // Called once the groups are built: indexes the top-level and last-level groups.
  void FinishBuild();
  // The groups BuildGroups would cut from the record list less its entry at `pos`: positions after
  // it one lower, a group it leaves empty gone (with its ancestors it leaves empty), every group
  // collapsed as built; or, with `keepExpanded`, each group left expanded that was expanded with
  // every group above it (what saving the expansion and finding each group again gives). The
  // groups' summary values go, or stay with their groups (`keepValues`) for a calculation that
  // writes only those of the groups the position left.
  // `holder`: the innermost group holding `pos` (LastLevelGroupOfRecordPos), -1 for none.
  void RemoveRecordPos(int pos, bool keepExpanded, bool keepValues, int holder);
  // One grouping level: the record list's entry at `from` moved to `to` (a position in the list
  // without it) inside the range of `group` (an index after `leaving` went), or into a group of
  // its own opened at `group` (`opening`); `leaving`: the group it emptied, which goes (-1: its old
  // group keeps others). The groups' positions follow it, their order and states stay.
  void MoveRecordPos(int from, int group, int to, int leaving = -1, bool opening = false);
  void Reserve(std::size_t groups);
  TcxDataGroupInfo& AddGroup();
  void SetExpanded(int groupIndex, bool expanded) {
    items_.at(std::size_t(groupIndex)).Expanded = expanded;
    hidesExpanded_ = -1;
  }
  int Count() const { return int(items_.size()); }
  bool IsExpanded(int groupIndex) const { return items_.at(std::size_t(groupIndex)).Expanded; }
  // A group with its positions as they are (the shifts a deletion left pending applied first).
  TcxDataGroupInfo& Items(int i) {
    valuesNone_ = false;  // the caller may write the group's summary values
    SettleShifts();
    return items_.at(std::size_t(i));
  }
  const TcxDataGroupInfo& Items(int i) const {
    SettleShifts();
    return items_.at(std::size_t(i));
  }
  // The summary values of a group, read or written without settling the positions.
  const TcxGroupSummaryValues& SummaryValuesOf(int i) const { return items_.at(std::size_t(i)).SummaryValues; }
  TcxGroupSummaryValues& SummaryValuesOf(int i) {
    valuesNone_ = false;
    return items_.at(std::size_t(i)).SummaryValues;
  }
  // Every group's summary values gone; nothing to do while none was handed out since the last.
  void ClearSummaryValues();
  int LevelCount() const { return int(fields_.size()); }
  TcxCustomDataField* FieldAt(int level) const { return fields_.at(std::size_t(level)); }
  const std::vector<TcxCustomDataField*>& Fields() const { return fields_; }

  int RowCount() const;
  // The row showing the group: its own while it is shown, else that of the collapsed group
  // that hides it.
  int RowOf(int groupIndex) const;
  // The group shown at the row; -1 for a data row, with `nearest` the group before it.
  int FindGroupOfRow(int row, int* nearest = nullptr) const;
  // The group whose row shows this one: itself, or the outermost collapsed group hiding it.
  int ShownGroupOfRow(int groupIndex) const;
  bool IsShownInOwnRow(int groupIndex) const { return ShownGroupOfRow(groupIndex) == groupIndex; }
  TcxRowInfo RowInfo(int row) const;  // record field holds the record position
  // The first and last positions in the record list the group covers.
  int FirstRecordPos(int groupIndex) const;
  int LastRecordPos(int groupIndex) const;
  int GroupOfRecordPos(int recordPos, int level) const;
  int LastLevelGroupOfRecordPos(int recordPos) const;
  int GroupIndexOfRow(int row) const { return GroupIndexOfRowAtLevel(row, -1); }
  int GroupIndexOfRowAtLevel(int row, int level) const;
  int ChildCount(int groupIndex) const;
  int ChildGroupIndex(int groupIndex, int n) const;
  int ChildRecordPos(int groupIndex, int n) const;
  // Calls f(child) for each child group of a group (of -1: each top-level group), in order.
  template <class F>
  void ForEachChildGroup(int groupIndex, F f) const {
    if (groupIndex == -1) {
      for (int g : topLevel_) f(g);
      return;
    }
    if (groupIndex < 0 || groupIndex >= Count()) return;
    const auto& g = items_[std::size_t(groupIndex)];
    int last = LevelCount() - 1;
    if (g.Level == last) return;
    for (int c = g.BeginIndex; c <= g.EndIndex; c = items_[std::size_t(c)].Level == last ? c + 1 : items_[std::size_t(c)].EndIndex + 1)
      f(c);
  }
  int TopLevelCount() const { return ChildCount(-1); }
  int TopLevelGroupIndex(int n) const { return ChildGroupIndex(-1, n); }
  int LevelOf(int groupIndex) const {
    return groupIndex >= 0 && groupIndex < Count() ? items_[std::size_t(groupIndex)].Level : -1;
  }
  int ParentOf(int groupIndex) const {
    return groupIndex >= 0 && groupIndex < Count() ? items_[std::size_t(groupIndex)].Parent : -1;
  }
  // Whether the group covers one position alone (the shifts pending move both its ends alike).
  bool HoldsOnePos(int groupIndex) const {
    const TcxDataGroupInfo& g = items_[std::size_t(groupIndex)];
    return g.FirstPos == g.LastPos;
  }
  void SetRowExpanded(int row, bool expanded, bool recursive);
  void SetAllExpanded(bool expanded);
  bool ExpandParents(int groupIndex, bool includeSelf);
  // Each group inside a collapsed one collapsed, as a reload leaves them (it saves the expanded
  // groups shown and finds them again); hidden, they change no row.
  void CollapseHiddenGroups();
  // The rows of every group again, after the groups or their expansion changed.
  void Renumber();

 private:
  // The rows of the group and of the groups below it again, after their expansion changed.
  void RenumberBelow(int groupIndex);
  int LastDescendant(int groupIndex) const;
  // Whether an expanded group sits in a collapsed one (a deletion's regrouping collapses it); kept
  // until a group's expansion or the groups change.
  bool HidesExpandedGroup() const;
  // What the positions of the group (and an innermost group's BeginIndex and EndIndex) lag behind
  // by: the deletions before it not yet written into it.
  int ShiftOf(int groupIndex) const;
  // The positions of every group after this one one lower, written into them later.
  void ShiftAfter(int groupIndex);
  // Writes the pending shifts into the groups.
  void SettleShifts() const;
  // Adds to the rows of one group (the sums of the row tree with it).
  void AddRows(int groupIndex, int rows);
  // The rows of the groups before this one.
  int RowsBefore(int groupIndex) const;
  // Whether rowStarts_ holds the rows before each group; made from rows_ once the reads since the
  // rows last changed pass a share of the groups.
  bool RowStartsReady() const;

  std::vector<TcxCustomDataField*> fields_;
  // Mutable: a read through Items writes the pending shifts in first (the values read stay those
  // the groups have).
  mutable std::vector<TcxDataGroupInfo, TcxLargeAllocator<TcxDataGroupInfo>> items_;
  // The shifts of the positions deletions left pending, a Fenwick tree over the groups of the
  // differences between each group's shift and the one before: a deletion lowers every group after
  // its holder in log time instead of stepping through them, and a group's shift is a prefix sum.
  // Empty, or one a group, while shifted_.
  mutable std::vector<int> shiftTree_;
  mutable bool shifted_ = false;
  std::vector<int> lastLevel_;
  // The first position (BeginIndex) of each last-level group, made after many searches.
  mutable std::vector<int> lastLevelBegin_;
  mutable int lastLevelSearches_ = 0;
  std::vector<int> topLevel_;
  // The rows each group takes (its own row while it is shown, and an expanded innermost group's
  // data rows), and their sums in a Fenwick tree in group order: a group's row and the group at
  // a row are found in log time, and expanding or collapsing a group rewrites the sums of the
  // groups it shows or hides only.
  std::vector<int> rows_, rowTree_;
  // The rows before each group side by side while no group's rows changed: reads of every row
  // (a paint of many rows, every row selected) search it as a flat array, faster than the tree's
  // dependent steps; a change of one group's rows drops it, so expanding groups one by one never
  // pays for it again.
  mutable std::vector<int> rowStarts_;
  mutable int rowStartReads_ = 0;
  int rowCount_ = 0;
  // HidesExpandedGroup's answer; -1 until asked since the last change.
  mutable signed char hidesExpanded_ = -1;
  // No group holds summary values: since ClearSummaryValues, no group was added or handed out
  // to be written (Items).
  bool valuesNone_ = true;
};

enum : Byte { esExpanded = 1, esSelected = 2 };

// A saved group: its level, the record whose value names it (its first record), its index
// among the groups it was saved from, and its states.
struct TcxDataExpandingInfo {
  int Level;
  int RecordIndex;
  int GroupIndex;
  Byte State;
  // The grouping value of the record, read when the state was saved outside a run (the records
  // may change before the run that restores it: a data set's deletion reloads them); inside a
  // run the record still holds it when it is looked for, and it is read then.
  Variant Value = Variant();
  bool HasValue = false;
};

class TcxDataExpandingInfos {
 public:
  void AddField(TcxCustomDataField* field);
  // The fields of groups already built (each once), with no state saved yet.
  void SetFields(const std::vector<TcxCustomDataField*>& fields) {
    fields_ = fields;
    items_.clear();
  }
  void AddInfo(int level, int recordIndex, int groupIndex, Byte state, const Variant* value = nullptr);
  int IndexOfField(const TcxCustomDataField* field) const;
  void Clear() {
    fields_.clear();
    items_.clear();
    saveStates_ = 0;
    groupsToken_ = 0;
    readOutside_ = false;
  }
  void DropForField(const TcxCustomDataField* field) {
    if (IndexOfField(field) != -1) Clear();
  }
  int FieldCount() const { return int(fields_.size()); }
  // Nothing saved (as Clear leaves it).
  bool IsEmpty() const {
    return fields_.empty() && items_.empty() && saveStates_ == 0 && groupsToken_ == 0 && !readOutside_;
  }
  TcxCustomDataField* Fields(int i) const { return fields_.at(std::size_t(i)); }
  int Count() const { return int(items_.size()); }
  const TcxDataExpandingInfo& Items(int i) const { return items_.at(std::size_t(i)); }
  Byte SaveStates() const { return saveStates_; }
  void SetSaveStates(Byte s) { saveStates_ = s; }
  // The token of the groups the states were saved from (see the pipeline's GroupsToken).
  uint64_t GroupsToken() const { return groupsToken_; }
  void SetGroupsToken(uint64_t token) { groupsToken_ = token; }
  // Saved outside a run, each group with its value, from the records the storage held at its
  // ClearStamp `clearStamp`.
  void SetReadOutside(uint64_t clearStamp) {
    readOutside_ = true;
    readFrom_ = clearStamp;
  }
  // The storage was emptied and read anew since such a save (a data set's reload): the groups
  // not yet cut again name other records, and the saved values are all that is left of the states.
  bool ReadBeforeClear(uint64_t clearStamp) const { return readOutside_ && readFrom_ != clearStamp; }
  // Keeps of the saved states those in `states` only.
  void KeepStates(Byte states);

 private:
  std::vector<TcxCustomDataField*> fields_;
  std::vector<TcxDataExpandingInfo> items_;
  Byte saveStates_ = 0;
  uint64_t groupsToken_ = 0;
  bool readOutside_ = false;
  uint64_t readFrom_ = 0;
};

struct TcxDataFocusingInfo {
  bool Changed = false;
  int Level = -1;
  bool PrevNewItemRowFocused = false;
  int PrevRecordIndex = -1;
  int RecordIndex = -1;
  int RowIndex = -1;
  void Reset() { Level = RecordIndex = RowIndex = -1; }
  void CopyFrom(const TcxDataFocusingInfo& o) {
    Level = o.Level;
    PrevRecordIndex = o.PrevRecordIndex;
    RecordIndex = o.RecordIndex;
    RowIndex = o.RowIndex;
    Changed = PrevNewItemRowFocused = false;
  }
};

// Change bits of the pipeline.
enum : Word {
  dcicRecords = 0x0001, dcicGrouping = 0x0002, dcicSorting = 0x0004, dcicFocus = 0x0008, dcicLayout = 0x0010,
  dcicExpanding = 0x0020, dcicFocusedRecord = 0x0040, dcicSelection = 0x0080, dcicSummary = 0x0100,
  dcicFocusedRecordChanged = 0x0200
};

// ---------------------------------------------------------------------------------------------
// The pipeline: which records pass the filters, in which order, how they form groups and rows,
// which row is focused and which rows are selected.

class TcxCustomDataControllerInfo : public TObject {
 public:
  explicit TcxCustomDataControllerInfo(TcxCustomDataController* controller);
  ~TcxCustomDataControllerInfo() override;

  void CheckSelection();
  void Recalculate();

  // Change requests.
  void Lock() { ++lockCount_; }
  void Unlock() {
    --lockCount_;
    CheckChanges();
  }
  int LockCount() const { return lockCount_; }
  void CheckChanges();
  void RefreshRecords() {
    NoteRecordsChanged();
    CheckChanges();
  }
  // What a change of the records asks of the next run (RefreshRecords without the run).
  void NoteRecordsChanged();
  // How many runs the pipeline made (tests count the work of a change).
  std::size_t RunCount() const { return runCount_; }
  // A number that changes whenever the record list is made or changed (what a kept summary of
  // it holds for).
  uint64_t ListBuild() const { return listBuild_; }
  // While a run makes the record list, its groups and summaries (a filter, comparison or summary
  // handler may be running): a record added or deleted then would leave the list naming other
  // records, so the controller refuses it (EListError).
  bool InRecordPass() const { return recordPass_ != 0; }
  // A deletion of one storage record that the next run may apply in place (taking its entry out
  // of the record list and the groups, where the whole run would filter, sort and group again):
  // the filter, the order and the groups of the records left are those of the records before
  // less that one. Asked before the record leaves the storage; false when the whole run is the
  // rules' result (a filter, comparison or summary handler, groups sorted by a summary, an order
  // a comparison made, an edited record held between neighbours, provider or grid mode, a master
  // or detail, a bracket open, other changes waiting) or the incremental changes are off.
  bool PrepareDeletionInPlace(int record);
  // An edit of one value of a record that the run it makes may apply in place (asked before the
  // value is written): an ungrouped, unfiltered view with no row selected whose list is live or
  // may go live, sorted by Integer columns compared as stored (or not at all). The run takes the
  // record out of the live list and puts it at the place its values give; the footer takes its
  // part out and in again. In a grouped view, an edit of `field` when no filter, sort or grouping
  // reads it: the list and the groups stay, the footer takes the record's part out and in again
  // and the summaries of the record's group and its ancestors are calculated again; an edit of
  // the key of a single grouping level (KeyMovableField): the record moves to its new group.
  bool PrepareEditInPlace(int record, TcxCustomDataField* field = nullptr) {
    // Values set inside a bracket (records filled one by one) ask nothing more.
    if (lockCount_ != 0 || changes_ != 0) {
      DropInPlaceChange();
      return false;
    }
    return PrepareEditInPlaceOfRecord(record, field);
  }
  // One record appended or inserted at `record` (asked before the storage takes it) that the run
  // it makes may place in the live list, in the views where an edit stays live: the storage's
  // order takes its number when it arrives (ShiftRecordIndexes, AppendedInPlace), the run puts it
  // where its values sort it and the footer takes its part in.
  bool PrepareInsertionInPlace(int record) {
    DropInPlaceChange();
    if (lockCount_ != 0 || changes_ != 0) return false;
    return PrepareInsertionInPlaceOfRecord(record);
  }
  // The record made ready above was appended (at the storage's end).
  void AppendedInPlace(int record) {
    if (inPlaceInsertion_ && inPlaceRecord_ == record) TakeInLiveStorage(record);
  }
  // The change made ready above did not happen (the value was refused): the next run is a whole
  // one, whatever it is for. Every preparation starts from here too, so a step made ready for a
  // change that made no run is never taken by another change's run.
  void DropInPlaceChange() {
    inPlaceDeletion_ = inPlaceEdit_ = inPlaceInsertion_ = inPlaceGroupedEdit_ = inPlaceKeyEdit_ = false;
  }
  // Records were added or deleted while a run was under way after its record pass (an
  // after-summary handler): the run is made again once it is over, from the records there are.
  void RecordsChangedInRun() {
    if (inCalculation_) rerun_ = true;
  }
  void CheckFocusingRecord();
  // What CheckFocusingRecord asks of the next run, without the run: the focus goes to the synced
  // record (GetSyncFocusedRecordIndex) within the run of a change under way.
  void NoteFocusingRecord();
  void SummaryChanged(bool layoutOnly);
  void ExpandingChanged() {
    changes_ |= dcicExpanding;
    expandingFlag_ = true;
  }
  void FocusedRecordChanged(bool markPrevious);
  void GroupingChanged() { changes_ |= dcicGrouping | dcicSorting | dcicSummary; }
  void SortingChanged() { changes_ |= dcicSorting; }
  void SelectionChanged();
  // Replaces the selection with a new one from the controller's factory.
  void RecreateSelection();
  void RemoveField(TcxCustomDataField* field);
  void UpdateField(TcxCustomDataField* field);
  void SetSortOrder(TcxCustomDataField* field, TcxDataSortOrder order);
  void ChangeSortIndex(TcxCustomDataField* field, int index);
  void ClearSorting(bool keepGroupingFields);
  void ChangeGroupIndex(TcxCustomDataField* field, int groupIndex);
  void ClearGrouping() { groupingFields_.Clear(); }

  // Queries.
  bool IsGrouped() const { return groups_.Count() > 0; }
  bool GroupsAlwaysExpanded() const;
  bool IsSummaryOnSelection() const;
  bool IsSortingBySummary() const;
  bool InCalculation() const { return inCalculation_; }
  Word Changes() const { return changes_; }

  int RowCount() const;
  // The records of the list, and the record at a place of it: every read of one record of the list
  // goes through here, which answers from the live list (see Settle) without making the list; a
  // record held in the list after it left (liveHeld_) reads -1 (npos).
  int ListSize() const { return live_ ? int(liveList_.size()) : int(Records().size()); }
  int RecordAt(int position) const {
    return live_ ? LiveRecordOf(liveList_[std::size_t(position)]) : Records()[std::size_t(position)];
  }
  void CheckRowIndex(int row) const;
  TcxRowInfo RowInfo(int row) const;
  int RowIndexByRecordIndex(int record, bool expand);
  int NearestRowIndex(int row) const;
  int FocusedRowIndex() const { return focusingInfo_.RowIndex; }
  int FocusedRecordIndex() const;
  int RecordListIndexOf(int record) const;  // position in the record list, -1
  // The positions of about `count` records are about to be asked for: makes the table at once
  // when that many searches would cost more.
  void ExpectPositions(int count);

  // Focus.
  // `rowLevel` (>= 0, with force alone) is the level of the row as FocusedRecordRowIndex found it
  // for the focused record: the row is not read again.
  void ChangeFocusedRow(int row, bool force, int rowLevel = -1);
  void FocusRow(int row);
  void ResetAndFocusRow(int row);
  // Where FocusedRecordRowIndex found the focused record: its place in the record list and the
  // level of its row (-1: none found).
  struct TFocusedRowFound {
    int Pos = -1;
    int Level = -1;
  };
  // `found`, when given, takes where the row was found (before a collapse).
  int FocusedRecordRowIndex(bool afterCollapse, TFocusedRowFound* found = nullptr);
  void FocusAfterCollapse();

  // Expansion.
  void ChangeExpanding(int row, bool expanded, bool recursive);
  void FullExpand();
  void FullCollapse();

  // Selection.
  void ChangeRowSelection(int row, bool selected);
  void ClearSelection() {
    selection_->ClearRows();
    CheckChanges();
  }
  void ClearSelectionAnchor() { selection_->ClearAnchor(); }
  int SelectedCount() const { return selection_->Count(); }
  int SelectedRowIndex(int i) const { return selection_->RowOf(i); }
  bool IsRowSelected(int row) const {
    CheckRowIndex(row);
    return selection_->IsRowSelected(row);
  }
  void UpdateSelectionRows();
  void SaveExpandingState(Byte states);
  // Drops the saved group states (at the end of every run).
  void ClearExpandingState() { expandingInfos_.Clear(); }

  // Records were inserted into or deleted from the storage at `record`: record indexes held
  // here (selection, focus) move with their records.
  // With `inRecordList`, the record list still names the records as before the change.
  void ShiftRecordIndexes(int record, int delta, bool inRecordList = true);

  int CompareGroupValues(int a, int b, int level);
  int SortCompare(int a, int b);

  TcxDataGroups& DataGroups() { return groups_; }
  const TcxDataGroups& DataGroups() const { return groups_; }
  TcxSortingFieldList& SortingFields() { return sortingFields_; }
  TcxGroupingFieldList& GroupingFields() { return groupingFields_; }
  TcxSortingFieldList& TotalSortingFields() { return totalSortingFields_; }
  TcxDataSelection* Selection() const { return selection_.get(); }
  const TcxRecordIndexList& RecordList() const { return Records(); }
  // The record list into `out` as RecordList() would give it, without making it again when it is
  // live (the footer's whole calculation between in-place changes keeps it live); false, and
  // `out` as it was, when the list is not live.
  bool CopyLiveList(TcxRecordIndexList& out) const {
    if (!live_) return false;
    LiveRecordsInto(out);
    return true;
  }
  TcxDataFocusingInfo& FocusingInfo() { return focusingInfo_; }
  TcxDataFocusingInfo& PrevFocusingInfo() { return prevFocusingInfo_; }
  TcxDataExpandingInfos& ExpandingInfos() { return expandingInfos_; }
  TcxCustomDataController* DataController() const { return controller_; }
  bool InCanFocusCheck() const { return inCanFocus_; }
  // The typed keys of stored columns, kept across runs while the stored values stay: the sort
  // fields' and the test keys of the columns the last filter pass tested.
  TcxDataSortKeys* SortKeys() const { return sortKeys_.get(); }
  // While a run that cut the groups from the runs of typed keys lasts: the innermost group of
  // each run (see TcxDataSortKeys::RecordRuns for the run of each record); empty otherwise.
  const std::vector<int>& GroupOfRun() const { return groupOfRun_; }
  // A number naming the groups when they were cut from the runs of a kept order of every
  // record (the same number: the same groups, built again from the same order); 0 otherwise.
  uint64_t GroupsToken() const { return groupsToken_; }
  // When this run's groups are those of an earlier run, built again: their summary values of
  // then, moved into the groups. The summary takes them when it knows they still hold.
  bool TakeCarriedSummaries();
  // A number that changes whenever the groups are built or replaced: summary values computed
  // into the groups of one build stay theirs while it holds.
  uint64_t GroupsBuild() const { return groupsBuild_; }
  // After the run that cut them, while the groups are those cut from the runs of the kept
  // order of every record and the stored values stay: the run of each record (see
  // TcxDataSortKeys::KeptRecordRuns; `merged` its scratch) and the innermost group of each run.
  bool KeptGroupRuns(TcxRecordRuns& runs, std::vector<uint32_t>& merged, std::vector<int>& groupOfRun) const;
  // The groups less the deleted record's position (RemoveRecordPos), as a build would leave them;
  // `summariesFollow`: the group summaries are calculated next.
  void RemoveFromGroups(int pos, bool summariesFollow);

 private:
  friend class TcxCustomDataController;
  // The end of a run, whichever road it took: the run's state let go, the changes applied (told
  // as the controller's changes).
  void FinishRun();
  // A deletion applied in place in an ungrouped live list (RunsDeletionInPlace) runs only the
  // steps it has something to do in: the record out of the list (taken out already), the
  // summaries' leaving taken out, the focus and the bookmark checked, the footer.
  bool RunsDeletionInPlace() const;
  void RunDeletionInPlace(bool summaryNeeded);
  // All records in index order, filtered.
  void LoadRecordList();
  // The storage holds no record (the data set closed, the source unbound): what was sized by
  // the records before goes now (record list, positions, sort keys and orders, groups), not when
  // the controller goes.
  void ReleaseRecordArrays();
  // The filter of criteria alone over the records 0 .. n - 1 into the record list; false
  // (nothing done) for any other filter.
  bool FilterRecordNumbers(int n);
  // The filter (handler, incremental filter, criteria) over the record list.
  void FilterRecords();
  // The records first .. first + count - 1 whose `matching` is true, written to kept[at] on;
  // answers the place after the last one written.
  static std::size_t KeepMatching(int first, const bool* matching, int count, int* kept, std::size_t at);
  // After a filter dropped records: positions, selection and the focus check.
  void RecordsFilteredOut();
  // A focus check a filter change left for the next pass that leaves records out: the focus is
  // checked as after a filter (FilterChangedFlag).
  void PassFocusCheckAfterFilter();
  void SortRecords();
  void PrepareSortFields();
  void UnprepareSortFields();
  void BuildGroups();
  void FocusTopRowAfterSorting();
  void RestoreViewState();
  void RestoreFocus();
  void RestoreExpandingState();
  // An anchor whose row is no longer selected is let go (the end of a restore).
  void DropUnselectedAnchor();
  // The group states this run saves (expanded, selected), saved at once.
  void ChooseSaveStates();
  void ReapplySavedGroups(bool& opened);
  void FixGroupedSelection();
  void FixPlainSelection();
  bool IsGroupingConsistent() const;
  // The record whose grouping values name the group of the record list's positions first ..
  // last, -1 when none is left.
  int GroupNameRecord(int first, int last) const;
  void SyncGroupingOrders();
  int GroupRowAtLevel(int group, int level, int* rowLevel = nullptr);
  int DataRowOfRecordPos(int group, int pos, bool expand);
  void RebuildPositions();
  bool BuildFastKeys();
  void SortFast();
  void SortGroupsBySummary();
  // Takes back the kept groups as this build's groups; false when they are not for the grouping
  // fields.
  bool ReuseKeptGroups();
  int CompareFastKeys(int a, int b, int entryFrom, int entryTo) const;

  Word changes_ = 0;
  TcxCustomDataController* controller_;
  TcxDataGroups groups_;
  TcxDataExpandingInfos expandingInfos_;
  bool expandingFlag_ = false;
  bool focusing_ = false;
  TcxDataFocusingInfo focusingInfo_;
  TcxGroupingFieldList groupingFields_;
  bool inCanFocus_ = false;
  bool inCalculation_ = false;
  int lockCount_ = 0;
  std::size_t runCount_ = 0;
  int recordPass_ = 0;
  bool rerun_ = false;
  uint64_t listBuild_ = 1;
  // A deletion the next run applies in place (PrepareDeletionInPlace): its record, and whether the
  // record list was in index order before it.
  bool inPlaceDeletion_ = false;
  // The run's in-place deletion keeps the groups' expansion (ChooseSaveStates) instead of saving
  // it and finding each group again by its values.
  bool keepExpansion_ = false;
  int inPlaceRecord_ = -1;
  bool inPlaceInOrder_ = false;
  // The order of the record list is a total order of the records' values and indexes (typed keys,
  // or index order): the records left by a deletion keep it as they are.
  bool orderKeptByDeletion_ = true;
  // The record list less the entry of the deletion applied in place; answers its position, -1.
  int RemoveDeletedFromList();
  // Records deleted one by one in place keep the list "live" instead of writing it whole at each:
  // every record has a number that no deletion rewrites (its index when the list went live), the
  // list holds the numbers in its order (liveList_) and the storage's order of the numbers
  // (liveStorage_) translates a number to its record's index. A deletion takes one number out of
  // each (a block's length plus log n steps). The list is made again (Settle) when code reads it
  // whole, or when a change other than an in-place deletion comes; reads of one record (RecordAt,
  // RecordListIndexOf, the row count) answer from the live list. An ungrouped view goes live, with its
  // selected rows where they may (TcxDataSelection::GoLive); episodes that settle again at once make the next ones wait (liveSkip_), so
  // that a road that reads the list whole at each change pays no more than before.
  bool GoLive();
  void Settle() const;
  friend class TcxDataSelection;  // settles the list when its entries are read
  // Whether the selection may be held live with the list (TcxDataSelection::GoLive): not when the
  // footer is calculated over it, or grouped.
  bool SelectionMayGoLive() const;
  // The live list's records, in its order.
  void LiveRecordsInto(TcxRecordIndexList& out) const;
  // Takes the in-place deletion of `record` (the storage has let it go) out of the live list;
  // answers its place there, -1 when the list did not hold it, and its number in `number`.
  int TakeOutLive(int record, int& number);
  // The record's number, taken out of the storage's order and counted in the episode's deletions.
  int TakeLiveNumber(int record);
  // In a grouped view the deletion's record leaves the storage's order only: its entry stays in
  // the list (reading -1, as the flat list's noted deletion does) until the run takes it out with
  // its position in the groups (liveHeld_), so the groups' positions name the list's entries
  // throughout. Answers its place, -1 when the list did not hold it.
  int TakeOutLiveStorage(int record);
  mutable bool liveHeld_ = false;
  // The edited record out of the live list and in again where its values sort it.
  void MoveEditedInLive(int record);
  // The conditions every change applied in place shares (see PrepareDeletionInPlace).
  bool CanChangeInPlace() const;
  bool PrepareEditInPlaceOfRecord(int record, TcxCustomDataField* field);
  // An edit in a grouped view of a field no filter, sort or grouping reads (see
  // PrepareEditInPlace), and what the run does with the groups for it: they stay as they are,
  // collapsed as a build leaves them (the run restores their states as after a build).
  bool PrepareGroupedValueEdit(int record, TcxCustomDataField* field);
  void KeepGroupsOfEdit();
  // An edit of the grouping key of a view grouped by one Integer column compared as stored, with
  // no other sort and no row selected: the record leaves its group for another that exists or for
  // a group of its own, or leaves a group it empties (which goes) for one that exists (PlanKeyMove,
  // once the value is written: false for anything else, which runs the whole pipeline). The list
  // entry moves (MoveKeyEdited; in the live list the list goes to at such an edit, log n steps) to
  // the place the whole sort gives it (its group's records by index), the groups' positions with it.
  bool KeyMovableField(TcxCustomDataField* field);
  bool PlanKeyMove(int record);
  void MoveKeyEdited(int record);
  bool inPlaceKeyEdit_ = false;
  int keyMoveFrom_ = -1, keyMoveTo_ = -1, keyMoveOldGroup_ = -1, keyMoveGroup_ = -1;
  // The group the record leaves empty (it goes; -1: none), and whether it opens a group of its own.
  int keyMoveLeaving_ = -1;
  bool keyMoveOpening_ = false;
  // What BuildGroups leaves behind it (no kept groups, a new build), without cutting the groups
  // again: for the groups a change in place keeps.
  void LeaveGroupsAsBuilt();
  bool inPlaceGroupedEdit_ = false;
  // Whether the view's order is one a binary search with the sort's comparison finds a record's
  // place in (Integer columns compared as stored, or no sort) and nothing else keeps it whole;
  // the list is then live (made live here unless an episode that settled at once makes it wait).
  bool LiveForPlacing();
  // Whether an insertion or an edit in an unsorted list with no footer runs whole instead of
  // making the live lists: an edit's run keeps the list as it is, an insertion's writes every
  // record's number in order, and neither reads a record, which for the first insertions into a
  // long list costs less than the live lists' memory (fresh pages, 16 bytes a record); once
  // insertions go on, the lists are made.
  bool RunsWholeUnsorted(bool insertion);
  bool PrepareInsertionInPlaceOfRecord(int record);
  // The inserted record's new number into the storage's order at its index (not yet in the list);
  // false when the live list does not hold every other record.
  bool TakeInLiveStorage(int record);
  // The inserted record's number into the live list where its values and index sort it.
  void PlaceInsertedInLive(int record);
  // `record` (its number `number`, not in the list) into the live list where it sorts.
  void PlaceInLive(int record, int number);
  // PlaceInLive's search reads the sort fields' values of the list's records from keys kept by
  // number, one per field (a Null below every integer), in one array: made at the first placing of
  // an episode and written again for each record placed, so a search reads neither the records nor
  // the storage's order. They hold what the records hold: while the list is live every value the
  // sort reads changes through an in-place step, which places its record, and any other change
  // (of a value, of the sort fields) makes the list again, which drops them. Answers the number of
  // fields.
  std::size_t LiveKeysFor(int record, int number);
  void WriteLiveKeys(int record, int number);
  std::vector<int64_t> liveKeys_;
  std::vector<TcxValueDef*> liveKeyDefs_;
  std::vector<bool> liveKeyDescending_;
  mutable bool liveKeysMade_ = false;
  // The storage's order holds the numbers in increasing order (none was inserted amid the others
  // since the list went live: deletions and appends keep it), so a tie of the keys compares numbers.
  bool liveNumbersInOrder_ = false;
  // The record of a live number and the number of a record: the same while the storage's order
  // holds every number given, in order (no deletion or insertion amid the others since the list
  // went live).
  int LiveRecordOf(int number) const {
    if (liveNumbersInOrder_ && liveStorage_.size() == liveStorage_.Span()) return number;
    return int(liveStorage_.PlaceOf(number));
  }
  int LiveNumberOf(int record) const {
    if (liveNumbersInOrder_ && liveStorage_.size() == liveStorage_.Span()) return record;
    return liveStorage_[std::size_t(record)];
  }
  bool inPlaceEdit_ = false;
  // An insertion made ready (PrepareInsertionInPlace) and whether its number is in the storage's
  // order already.
  bool inPlaceInsertion_ = false, insertedInLive_ = false;
  mutable bool live_ = false;
  mutable TRankedList liveList_, liveStorage_;
  // The deletion's place in the live list (-1: not held); deletions taken this episode; in-place
  // deletions left to go by before the list goes live again, and the wait after the next short episode.
  int livePos_ = -1;
  mutable int liveTaken_ = 0, liveSkip_ = 0, liveNextSkip_ = 1;
  // Insertions into an unsorted list made whole by their runs (RunsWholeUnsorted).
  int wholeInsertions_ = 0;
  TcxDataFocusingInfo prevFocusingInfo_;
  // The record list, with the deletions noted since it was last read applied (every read goes
  // through here): n records deleted one by one shift the list once, not n times.
  TcxRecordIndexList& Records() const {
    if (live_) Settle();
    if (!pendingDeletes_.empty()) ApplyPendingDeletes();
    return recordList_;
  }
  void ApplyPendingDeletes() const;
  mutable TcxRecordIndexList recordList_;
  // Records deleted from the storage since the list was last read, each by its index then.
  mutable std::vector<int> pendingDeletes_;
  // While deletions are pending: the list held every record in index order (0 .. n - 1) when
  // the first of them came, so that with them applied it is 0 .. n - 1 again for the n left.
  bool plainBeforeDeletes_ = false;
  // Whether the list is 0 .. n - 1 for the `n` records there are (or will be, once the pending
  // deletions apply): an in-order list of distinct records of that size is nothing else.
  bool IsPlainList(int n) const;
  TcxRecordIndexList filterKept_;  // the records a filter of records one by one keeps, built beside the list
  TcxRecordIndexList positions_;  // record index -> position in the record list, -1
  bool positionsValid_ = false;
  // Since the table went stale, the one record whose position was looked for in the list itself
  // (the focused one, asked again by each step of a change): its position.
  bool positionsScanned_ = false;
  int scannedRecord_ = -1, scannedPosition_ = -1;
  // Positions searched for since the table went stale: after enough of them the table is made.
  int positionSearches_ = 0;
  bool listInOrder_ = false;  // the record list is in index order: searched, no table needed
  // The record list as the typed keys sorted it (by their keys, ties by record index) over the
  // values of that change stamp: a record is searched for by its keys.
  bool keyedList_ = false;
  uint64_t keyedListStamp_ = 0;
  // The list changed: the positions found in it before (the table, the scanned record, a keyed
  // search) no longer hold.
  void ForgetPositions() {
    positionsValid_ = positionsScanned_ = keyedList_ = false;
    positionSearches_ = 0;
    liveFoundRecord_ = -1;
  }
  // While the list is live: the record whose place was looked up last (-1: none since the list
  // changed) and that place (-1: not in the list). A deletion in place moves it with the others
  // (ShiftRecordIndexes), so the focused record's place, asked after each deletion, is looked up
  // once.
  int liveFoundRecord_ = -1, liveFoundPos_ = -1;
  TOwnedPtr<TcxDataSelection> selection_;
  TcxSortingFieldList sortingFields_;
  TcxSortingFieldList totalSortingFields_;
  // Typed sort keys of the sort fields, kept across runs while the stored values stay.
  TOwnedPtr<TcxDataSortKeys> sortKeys_;
  int fastFieldCount_ = 0;
  // The innermost group of each run of sort keys, when the runs made the groups of this run.
  std::vector<int> groupOfRun_;
  // See GroupsToken. The groups of the last build that had a token are kept until the next
  // build, which takes them back when it would cut the same groups; their summary values are
  // carried through that run.
  uint64_t groupsToken_ = 0;
  uint64_t groupsBuild_ = 0;
  TcxDataGroups keptGroups_;
  uint64_t keptGroupsToken_ = 0;
  std::vector<TcxGroupSummaryValues, TcxLargeAllocator<TcxGroupSummaryValues>> carriedSummaries_;  // one a group
};

// ---------------------------------------------------------------------------------------------
// The grouping facade

class TcxDataControllerGroups : public TObject {
 public:
  explicit TcxDataControllerGroups(TcxCustomDataController* controller) : controller_(controller) {}

  int GroupingLevelCount() const;
  int ItemIndexOfLevel(int level) const;
  int LevelOfField(const TcxCustomDataField* field) const;
  int LevelOfItem(int itemIndex) const;
  void ChangeItemGroupIndex(int itemIndex, int level);
  void ClearGrouping();
  void ChangeRowExpanding(int row, bool expanded, bool recursive);
  void FullExpand();
  void FullCollapse();
  int GroupIndexOfRow(int row) const;
  int LevelOfGroup(int groupIndex) const;
  int ChildCount(int groupIndex) const;
  int ChildGroupIndex(int groupIndex, int n) const;
  int RecordOfChild(int groupIndex, int n) const;
  void CollectGroupRecords(std::vector<int>& list, int groupIndex) const;
  void CollectRowRecords(std::vector<int>& list, int row) const;
  bool IsRowInsideGroupRow(int row, int groupRow) const;

 private:
  TcxCustomDataControllerInfo* Info() const;
  TcxCustomDataController* controller_;
};

// ---------------------------------------------------------------------------------------------
// The controller's filter

class TcxDataFilterValueList;
using TcxDataFilterGetValueListEvent = TEvent<void(TcxFilterCriteria*, int itemIndex, TcxDataFilterValueList*)>;

class TcxDataFilterCriteria : public TcxFilterCriteria {
  KORVAN_CLASS(TcxDataFilterCriteria, TcxFilterCriteria)

 public:
  using CreateArgType = TcxCustomDataController*;
  explicit TcxDataFilterCriteria(TcxCustomDataController* controller);
  ~TcxDataFilterCriteria() override;

  void Assign(TPersistent* source) override;
  Integer GetIDByItemLink(TObject* link) override;
  void GetNameByItemLink(TObject* link, String& s) override;
  TcxFilterCriteriaItemClass GetItemClass() override;
  TObject* GetItemLinkByID(Integer id) override;
  TObject* GetItemLinkByName(const String& name) override;
  void DoChanged() override;
  TcxFilterCriteriaItem* AddItem(TcxFilterCriteriaItemList* group, TObject* itemLink, TcxFilterOperatorKind kind,
                                 const Variant& value, const String& displayValue) override;
  TcxFilterCriteriaItem* ItemByItemLink(TObject* link) override;

  TcxFilterValueListClass GetValueListClass() override;
  virtual TcxDataFilterValueList* CreateValueList();
  TcxDataFilterGetValueListEvent OnGetValueList;
  virtual bool IsFiltering();
  bool Active() const { return active_; }
  void SetActive(bool value);
  bool IsRecordMatching(int recordIndex) { return IsSatisfiedByRecord(reinterpret_cast<Pointer>(intptr_t(recordIndex))); }

 protected:
  // Conditions on a stored column: numbers compared in place, texts of a pooled column tested
  // once per distinct text.
  TOwnedPtr<TcxFilterValueTest> CreateValueTest(TcxFilterCriteriaItem* condition,
                                                const Variant& preparedValue) override;

 public:
  void RemoveField(TcxCustomDataField* field) { RemoveItemsByItemLink(field); }
  bool IsDestroying() const;
  bool IsInFilterList() const;
  bool IsLoading() const;
  TcxCustomDataController* DataController() const { return controller_; }

 private:
  TObject* FieldOfLink(TObject* link) const;
  bool active_ = false;
  TcxCustomDataController* controller_;
  bool destroying_ = false;
};

// The entries of a column's filter drop-down, read from the controller's records.
class TcxDataFilterValueList : public TcxFilterValueList {
 public:
  explicit TcxDataFilterValueList(TcxFilterCriteria* criteria) : TcxFilterValueList(criteria) {}
  virtual void Load(int itemIndex, bool compareByDisplayText = true, bool filteredOnly = false);
};

class TcxDataFilterCriteriaItem : public TcxFilterCriteriaItem {
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  void GetDataValue(Pointer data, Variant& v) override;
  void GetFieldCaption(String& s) override;
  void GetFieldName(String& s) override;
  TObject* GetItemLink() const override;
  TcxCustomDataField* Field() const;
};

// ---------------------------------------------------------------------------------------------
// Saved keys (selection kept across deletions by record key)

class TcxSaveObject;

// A saved record key: the record's key values (an array for several key fields).
class TcxKeyInfo : public TObject {
 public:
  Variant Key;
};

// A saved selection entry: its position in the selection.
class TcxSelectedKeyInfo : public TcxKeyInfo {
 public:
  int SelectedIndex = 0;
};

// An expanded master record: its active relation and the saved state of its detail.
class TcxDetailKeyInfo : public TcxKeyInfo {
 public:
  int ActiveRelationIndex = 0;
  TOwnedPtr<TcxSaveObject> SubDetail;
};

// Record keys saved from a controller and matched against its records again afterwards.
class TcxKeys : public TObject {
 public:
  TcxKeys() = default;
  TcxKeys(const TcxKeys&) = delete;
  TcxKeys& operator=(const TcxKeys&) = delete;
  ~TcxKeys() override { ClearKeys(); }
  // Clears, binds, saves and sorts the key infos by key.
  void SaveFrom(TcxCustomDataController* controller);
  // Binds; when keys were saved, restores them and clears.
  void RestoreInto(TcxCustomDataController* controller);
  virtual void ClearKeys();
  bool IsEmpty() const { return keys_.empty(); }

 protected:
  virtual void DoRestore() {}
  virtual void DoSave() {}
  virtual void FreeKeyInfo(TcxKeyInfo* info) { delete info; }
  void BindController(TcxCustomDataController* controller);
  // The first key info (in list order) equal to the record's key.
  bool FindRecordKey(int recordIndex, int& position);
  void DeleteKey(int position);
  TcxCustomDataController* DataController() const { return controller_; }
  Variant RecordKey(int recordIndex) const;

  std::vector<TcxKeyInfo*> keys_;  // owned

 private:
  TcxCustomDataController* controller_ = nullptr;
  std::vector<TcxCustomDataField*> keyFields_;
};

// The selected data rows by key; group rows are re-applied by value (expanding state).
class TcxSelectedKeys : public TcxKeys {
 protected:
  void DoRestore() override;
  void DoSave() override;
};

// The expanded master records by key, each with its active relation and its detail's state.
class TcxDetailKeys : public TcxKeys {
 protected:
  void DoRestore() override;
  void DoSave() override;
};

// Selection and expanded details kept across changes that renumber records.
class TcxSaveObject : public TObject {
 public:
  void SaveFrom(TcxCustomDataController* controller);
  void RestoreTo(TcxCustomDataController* controller);
  bool IsEmpty() const { return detailKeys_.IsEmpty() && selectedKeys_.IsEmpty(); }

 private:
  TcxDetailKeys detailKeys_;
  TcxSelectedKeys selectedKeys_;
};

// ---------------------------------------------------------------------------------------------
// Summaries

enum TcxSummaryKind : Byte { skNone, skSum, skMin, skMax, skCount, skAverage };
enum TcxSummaryPosition : Byte { spGroup, spFooter };
enum TcxSummaryOption { soNullIgnore, soSelectedRecords, soMultipleSelectedRecords };
using TcxSummaryOptions = TSet<TcxSummaryOption, 8>;

class TcxDataSummary;
class TcxDataSummaryItem;
class TcxDataSummaryItems;
struct TcxSummaryEventArguments;
struct TcxSummaryEventOutArguments;

// Running values and counts of a summary calculation, one per item.
using TcxDataSummaryValues = std::vector<Variant>;
using TcxDataSummaryCountValues = std::vector<int>;
using TcxDataSummaryItemGetTextEvent = TEvent<void(TcxDataSummaryItem*, const Variant&, bool isFooter, String& text)>;
using TcxSummaryEvent =
    TEvent<void(TcxDataSummaryItems*, const TcxSummaryEventArguments&, TcxSummaryEventOutArguments&)>;
using TcxAfterSummaryEvent = TEvent<void(TcxDataSummary*)>;

class TcxDataSummaryGroup;

// One summary item of a collection (footer, default group or summary group items). Its class
// is the controller's GetSummaryItemClass; form descriptions store Format, Kind and Position.
// An item of a summary collection linked to a field of the controller.
class TcxCustomDataSummaryItem : public TCollectionItem {
  KORVAN_CLASS(TcxCustomDataSummaryItem, TCollectionItem)

 public:
  using CreateArgType = TCollection*;
  using TCollectionItem::TCollectionItem;
  // Links the item the own controller finds for the source's linked item (same ID).
  void Assign(TPersistent* source) override;
  virtual TcxCustomDataController* DataController() const = 0;
  // Its collection, and so the summary and the controller, enclose it (a handler it is handed
  // to may free the controller or its owner).
  TObject* EnclosingObject() const override { return Collection(); }
  TcxCustomDataField* Field() const { return field_; }
  TObject* LinkedItem() const;
  // Links the controller's field of `item` (none for an item without a field).
  void ChangeLinkedItem(TObject* item);

 protected:
  // Runs before `field` is linked, inside the collection's update bracket.
  virtual void LinkedFieldChanging(TcxCustomDataField* field) {}
  void BeginCollectionUpdate();
  void EndCollectionUpdate();

 private:
  friend class TcxDataSummary;
  TcxCustomDataField* field_ = nullptr;
};

class TcxDataSummaryItem : public TcxCustomDataSummaryItem {
  KORVAN_CLASS(TcxDataSummaryItem, TcxCustomDataSummaryItem)

 public:
  using CreateArgType = TCollection*;
  // Raises EInvalidOperation outside a summary item collection.
  explicit TcxDataSummaryItem(TCollection* collection);
  ~TcxDataSummaryItem() override;
  void Assign(TPersistent* source) override;
  virtual bool CanCalculate() const;
  virtual String GetValueDisplayText(const Variant& value, bool isFooter) const;
  // The field whose values the item summarises: by default the field of the linked item.
  virtual TcxCustomDataField* DataField() const { return Field(); }
  // Whether values of type `t` are shown in the currency format.
  virtual bool IsCurrencyValueType(TVarType t) const;
  // Copies what a descendant adds, after the base properties were copied from `source`.
  virtual void AssignFrom(TcxDataSummaryItem* source) {}
  TcxCustomDataController* DataController() const override;
  TcxSummaryKind Kind() const { return kind_; }
  void SetKind(TcxSummaryKind kind);
  // As the collection reports it: footer items always report spFooter.
  TcxSummaryPosition Position() const;
  void SetPosition(TcxSummaryPosition p);
  bool PositionStored() const;
  const String& Format() const { return format_; }
  void SetFormat(const String& f);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TcxDataSummaryItemGetTextEvent OnGetText;
  TcxDataSummary* Summary() const { return summary_; }
  TcxDataSummaryItems* SummaryItems() const;

 private:
  friend class TcxDataSummaryItems;
  friend class TcxDataSummary;
  TcxDataSummary* summary_;
  String format_;
  TcxSummaryKind kind_ = skNone;
  TcxSummaryPosition position_ = spFooter;
  bool sorted_ = false;
};

struct TcxSummaryEventArguments {
  int RecordIndex;
  TcxDataSummaryItem* SummaryItem;
  // The item a summary handler is handed stays whole for the calculation (TEvent).
  template <class Mark>
  void HandedObjects(Mark& mark) const {
    mark(SummaryItem);
  }
};
struct TcxSummaryEventOutArguments {
  Variant Value;
  Variant SummaryValue;
  int CountValue;
  bool Done;
};
KORVAN_HANDS_NO_OBJECTS(TcxSummaryEventOutArguments);

class TcxDataSummaryItems : public TcxCollection {
 public:
  TcxDataSummaryItems(TcxDataSummary* summary, TClass itemClass);
  ~TcxDataSummaryItems() override;
  TObject* EnclosingObject() const override;
  TcxDataSummaryItem* Add();
  TcxDataSummaryItem* AddLinked(TObject* item, TcxSummaryPosition position, const String& format, TcxSummaryKind kind);
  TcxDataSummaryItem* Items(int i) const { return static_cast<TcxDataSummaryItem*>(TcxCollection::Items(i)); }
  int IndexOf(const TcxDataSummaryItem* item) const;
  int IndexOfField(const TcxCustomDataField* field) const;
  // The first item linked to the controller item (a column), -1 for none.
  int IndexOfItemLink(const TObject* item) const;
  virtual bool IsFooter() const { return false; }
  // The position `item` reports, and whether it is written to form descriptions.
  virtual TcxSummaryPosition GetItemPosition(const TcxDataSummaryItem* item) const { return item->position_; }
  virtual bool IsItemPositionStored(const TcxDataSummaryItem* item) const { return true; }
  // Group row text of the summary values; empty outside group collections.
  virtual String GetGroupSummaryText(const Variant& values) const { return String(); }
  // The item that orders the groups of its level; none outside group collections.
  virtual TcxDataSummaryItem* SortedItem() const { return nullptr; }
  // The first item of the controller item at `position` (and of `kind` when `checkKind`);
  // raises "ItemIndex out of range" for a bad item index.
  TcxDataSummaryItem* FindItem(int itemIndex, TcxSummaryPosition position, TcxSummaryKind kind = skNone,
                               bool checkKind = false) const;
  // Per-column access of the grid's summary options: an item is added when data is set and
  // removed again when its kind, format and sorting are all empty.
  TcxSummaryKind GetKindOf(int itemIndex, TcxSummaryPosition position) const;
  String GetFormatOf(int itemIndex, TcxSummaryPosition position) const;
  void SetKindOf(int itemIndex, TcxSummaryPosition position, TcxSummaryKind kind);
  void SetFormatOf(int itemIndex, TcxSummaryPosition position, const String& format);
  void Assign(TPersistent* source) override;
  TcxSummaryEvent OnSummary;
  TcxDataSummary* Summary() const { return summary_; }

 protected:
  friend class TcxDataSummaryItem;
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;
  // An item added or taken out: a calculation under way starts again (TcxDataSummary).
  void Notify(TCollectionItem* item, TCollectionNotification action) override;
  // Runs before `item`'s sorted flag becomes `value`.
  virtual void SortedChanging(TcxDataSummaryItem* item, bool value) {}
  void ChangedRedraw();

 private:
  TcxDataSummary* summary_;
};

// The footer's items: every item reports spFooter and its position is not stored.
class TcxDataFooterSummaryItems : public TcxDataSummaryItems {
 public:
  using TcxDataSummaryItems::TcxDataSummaryItems;
  bool IsFooter() const override { return true; }
  TcxSummaryPosition GetItemPosition(const TcxDataSummaryItem* item) const override { return spFooter; }
  bool IsItemPositionStored(const TcxDataSummaryItem* item) const override { return false; }
};

// Group items: their texts in group rows, and at most one item ordering the groups.
class TcxDataGroupSummaryItems : public TcxDataSummaryItems {
 public:
  // `group` is the summary group holding the items (nullptr for the summary's own).
  TcxDataGroupSummaryItems(TcxDataSummary* summary, TClass itemClass, TcxDataSummaryGroup* group = nullptr);
  // The group-position items' texts joined by Separator, in BeginText and EndText.
  String GetGroupSummaryText(const Variant& values) const override;
  TcxDataSummaryItem* SortedItem() const override;
  // The texts around and between a group row's summaries; a change redraws.
  const String& BeginText() const { return beginText_; }
  void SetBeginText(const String& v);
  const String& EndText() const { return endText_; }
  void SetEndText(const String& v);
  const String& Separator() const { return separator_; }
  void SetSeparator(const String& v);
  void Assign(TPersistent* source) override;

 protected:
  TPersistent* GetOwner() const override;
  void SortedChanging(TcxDataSummaryItem* item, bool value) override;

 private:
  TcxDataSummaryGroup* group_;
  String beginText_ = "(";
  String endText_ = ")";
  String separator_ = ",";
};

// A link from a summary group to a controller item (a grouping column); the controller's
// GetSummaryGroupItemLinkClass names its class.
class TcxDataSummaryGroupItemLink : public TcxCustomDataSummaryItem {
  KORVAN_CLASS(TcxDataSummaryGroupItemLink, TcxCustomDataSummaryItem)

 public:
  using CreateArgType = TCollection*;
  explicit TcxDataSummaryGroupItemLink(TCollection* collection);
  TcxCustomDataController* DataController() const override;

 protected:
  // An item is linked by one group at most: every other group's link to it is unlinked.
  void LinkedFieldChanging(TcxCustomDataField* field) override;

 private:
  TcxDataSummaryGroup* group_;
};

class TcxDataSummaryGroupItemLinks : public TcxCollection {
 public:
  TcxDataSummaryGroupItemLinks(TcxDataSummaryGroup* group, TClass linkClass);
  ~TcxDataSummaryGroupItemLinks() override;
  TcxDataSummaryGroupItemLink* Add() { return static_cast<TcxDataSummaryGroupItemLink*>(TcxCollection::Add()); }
  TcxDataSummaryGroupItemLink* ItemAt(int i) const {
    return static_cast<TcxDataSummaryGroupItemLink*>(TcxCollection::Items(i));
  }
  int IndexOfLinkedItem(TObject* item) const;
  TcxDataSummaryGroup* Group() const { return group_; }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

 private:
  TcxDataSummaryGroup* group_;
};

// A set of group items for the grouping levels whose grouping item is one of its links.
class TcxDataSummaryGroup : public TCollectionItem {
  KORVAN_CLASS(TcxDataSummaryGroup, TCollectionItem)

 public:
  using CreateArgType = TCollection*;
  explicit TcxDataSummaryGroup(TCollection* collection);
  ~TcxDataSummaryGroup() override;
  void Assign(TPersistent* source) override;
  TcxDataGroupSummaryItems* SummaryItems() const { return items_.get(); }
  void SetSummaryItems(TcxDataSummaryItems* v) { items_->Assign(v); }
  // The link collection, made on first use.
  TcxDataSummaryGroupItemLinks* GetLinks() const;
  void SetLinks(TcxDataSummaryGroupItemLinks* v) { GetLinks()->Assign(v); }
  // Links the controller item; an item is linked by one group at most (the last one linking it).
  void AddLink(TObject* item);
  void RemoveLink(TObject* item);
  int LinkCount() const { return links_ ? links_->Count() : 0; }
  TObject* Links(int i) const { return GetLinks()->ItemAt(i)->LinkedItem(); }
  bool IsLinked(TObject* item) const;
  TcxDataSummary* Summary() const { return summary_; }

 private:
  friend class TcxDataSummary;
  TcxDataSummary* summary_;
  TOwnedPtr<TcxDataGroupSummaryItems> items_;
  mutable TOwnedPtr<TcxDataSummaryGroupItemLinks> links_;
};

class TcxDataSummaryGroups : public TcxCollection {
 public:
  explicit TcxDataSummaryGroups(TcxDataSummary* summary);
  ~TcxDataSummaryGroups() override;
  TcxDataSummaryGroup* Add() { return static_cast<TcxDataSummaryGroup*>(TcxCollection::Add()); }
  TcxDataSummaryGroup* SummaryGroupAt(int i) const { return static_cast<TcxDataSummaryGroup*>(TcxCollection::Items(i)); }
  TcxDataSummary* Summary() const { return summary_; }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

 private:
  TcxDataSummary* summary_;
};

// The summaries of a controller. Form descriptions store DefaultGroupSummaryItems,
// FooterSummaryItems, SummaryGroups and Options. The item collections are made on first use
// with the controller's item and link classes (a descendant controller names its own).
class TcxDataSummary : public TPersistent {
  KORVAN_CLASS(TcxDataSummary, TPersistent)

 public:
  explicit TcxDataSummary(TcxCustomDataController* controller);
  ~TcxDataSummary() override;
  TObject* EnclosingObject() const override;

  void StartCalculation() { CalculateFooter(); }
  void FinishCalculation() {
    CalculateGroups();
    DoAfterSummary();
  }
  void CalculateAll() {
    StartCalculation();
    FinishCalculation();
  }
  void CalculateFooter();
  void CalculateGroups();
  virtual void DoAfterSummary();
  virtual void Changed(bool redrawOnly);
  void BeginChange();
  void EndChange();
  void DropFieldItems(TcxCustomDataField* field);

  Variant FooterSummaryValueAt(int index) const;
  String FooterSummaryDisplayText(int index) const;
  // Whether a summary handler (OnSummary of the footer, default group or a summary group's
  // items) takes part in the calculation.
  bool HasSummaryHandler() const {
    return FooterSummaryItems()->OnSummary || DefaultGroupSummaryItems()->OnSummary ||
           (SummaryGroupCount() != 0 && SummaryGroupHasHandler());
  }
  // A record of the controller's storage is about to be deleted in place (before it leaves the
  // storage): its values of the footer items' fields are noted. TakeOutLeaving then takes its
  // part out of the footer's running values when they were kept exactly and the record was in
  // the list, so that the next footer calculation reads no record; anything else makes it read
  // every record again.
  void NoteLeaving(int record);
  void TakeOutLeaving(bool inList);
  // After TakeOutLeaving, an edited record's part put back with its values now; a value the kept
  // running values cannot take (not an integer, a sum out of range) makes the footer read every
  // record again.
  void TakeInArriving(int record);
  // Before a value of a record is edited in place in a grouped view (the groups stay): whether
  // the groups hold the values of the last calculation by merging, over the values stored now,
  // with every item read typed. RecalculateGroupChain may then calculate again only the summaries
  // of the edited record's innermost group (over its records) and of its ancestors (over their
  // children's values); false when it cannot (CalculateGroups then calculates every group).
  void NoteGroupValuesBeforeEdit(int record);
  // `also`: the group the edited record left for `group` (its grouping key changed); `leftGone`:
  // it left a group it emptied, which went.
  bool RecalculateGroupChain(int group, int also = -1, bool leftGone = false);
  // The groups' indexes moved: the group `removed` went (-1: none) and one opened at `inserted`
  // (-1: none); the running values kept of each group follow it.
  void MoveChainGroups(int removed, int inserted);
  // Before a record is inserted in place: nothing leaves (TakeOutLeaving(false) then keeps the
  // values as they are for TakeInArriving).
  void NoteArriving();
  // The same for the group summaries: while the groups hold the values of the last calculation by
  // merging, the record's values of their items are noted (NoteLeavingGroups, before it leaves the
  // storage); once it left (NoteLeft), TakeOutOfGroups takes its part out of the running values
  // of its group and the group's ancestors, where that is exact (counts, integer sums and
  // averages within the range no order of additions leaves, a minimum or maximum that stays),
  // before the groups let its position go; the next group calculation then reads the records of
  // no other group. A group whose value cannot be taken out exactly is calculated again alone.
  void NoteLeavingGroups(int record);
  void NoteLeft();
  // True when the next group calculation takes the values from there: it then writes the
  // values of the record's groups alone, the other groups keeping theirs when `keepValues`.
  // `holder`: the innermost group holding the record's position (LastLevelGroupOfRecordPos), -1
  // for none (the list did not hold it).
  bool TakeOutOfGroups(const TcxDataGroups& groups, int holder, bool keepValues = false);
  // The records went (the data set closed, the source unbound): the running values kept a group
  // each go with them; the next group calculation reads the records there are then.
  void ReleaseKeptGroups();
  TcxDataSummaryItems* GroupSummaryItemsOfLevel(int level) const;
  // Whether the summary's own group items or a summary group's have an item ordering the groups.
  bool AnyGroupItemsSorted() const;
  String GroupSummaryText(int rowIndex) const;
  Variant GroupSummaryValueAt(int rowIndex, int level, int itemIndex) const;
  String GroupSummaryDisplayTextAt(int rowIndex, int level, int itemIndex) const;
  // The index of the first item of the level's group items that is at spFooter and linked to
  // `item`; -1 when there is none.
  int IndexOfGroupFooterItem(int level, TObject* item) const;

  void Assign(TPersistent* source) override;
  TcxDataSummaryGroup* AddSummaryGroup();
  void DeleteSummaryGroup(int index);
  int SummaryGroupCount() const { return Groups()->Count(); }
  TcxDataSummaryGroup* SummaryGroups(int i) const { return Groups()->SummaryGroupAt(i); }
  // The collections are made on first use (the Make functions); read inline after that.
  TcxDataSummaryGroups* Groups() const { return groups_ ? groups_.get() : MakeGroups(); }
  void SetGroups(TcxDataSummaryGroups* v) { Groups()->Assign(v); }
  TcxDataSummaryGroup* GroupOfLinkedItem(TObject* item) const;
  TcxDataFooterSummaryItems* FooterSummaryItems() const {
    return footerItems_ ? footerItems_.get() : MakeFooterSummaryItems();
  }
  void SetFooterSummaryItems(TcxDataSummaryItems* v) { FooterSummaryItems()->Assign(v); }
  TcxDataGroupSummaryItems* DefaultGroupSummaryItems() const {
    return groupItems_ ? groupItems_.get() : MakeDefaultGroupSummaryItems();
  }
  void SetDefaultGroupSummaryItems(TcxDataSummaryItems* v) { DefaultGroupSummaryItems()->Assign(v); }
  TcxSummaryOptions Options() const { return options_; }
  void SetOptions(TcxSummaryOptions value);
  TcxCustomDataController* DataController() const { return controller_; }
  TcxAfterSummaryEvent OnAfterSummary;
  // The controller's item and link classes.
  TClass GetItemClass() const;
  TClass GetItemLinkClass() const;

 protected:
  TPersistent* GetOwner() const override;

 private:
  friend class TcxCustomDataControllerInfo;
  friend class TcxDataSummaryItem;
  friend class TcxDataSummaryGroup;
  friend class TcxDataSummaryGroupItemLink;
  void AccumulateRecord(TcxDataSummaryItem* item, int recordIndex, int& count, Variant& value);
  void AccumulateValue(TcxDataSummaryItem* item, int recordIndex, const Variant& value, int& count, Variant& sv);
  void MergePartial(TcxDataSummaryItem* item, const Variant& child, int childCount, Variant& parent, int& parentCount);
  bool CalculateGroupsByMerging();
  void FinalizeValue(TcxDataSummaryItem* item, Variant& value, int count);
  int RecordForSummary(int position) const;
  // The running values of a footer item of the last whole calculation, where a record's part can
  // be taken out again: a count, or Nulls and integers of its field read without a handler (a
  // sum's or an average's exact total, a minimum's or maximum's extreme, how many of the values
  // were Null, integers, 64-bit). Exact while they describe every value the list holds: they give
  // the whole calculation's result then, whose type follows from the total.
  struct TKeptFooterItem {
    bool Exact = false;
    // The item's value may differ from the one CalculateFooter last made of these.
    bool Moved = false;
    __int128 Acc = 0;
    int Count = 0;  // the calculation's count (Nulls in it unless they are ignored)
    int Wide = 0;
    int Ints = 0;
    int Nulls = 0;
  };
  // A value as the kept values take it: a Null, an integer (not a Boolean) or another value.
  struct TKeptRead {
    enum TWhat : Byte { kNull, kInteger, kOther };
    TWhat What = kNull;
    Int64 X = 0;
    TVarType Type = varNull;
  };
  static TKeptRead KeptReadOf(const Variant& v);
  // Takes a value of the item's field, read as KeptReadOf reads it (or ReadKept, off a record
  // buffer), into the kept values (`In`) or out of them, and notes whether the item's value
  // moved; false where they cannot (a value other than Null or an integer, an extreme that
  // leaves while other integers stay).
  template <bool In>
  static bool TakeKeptValue(TKeptFooterItem& e, TcxSummaryKind kind, const TKeptRead& v, bool nullIgnore);
  TcxValueDef* IntegerColumnOf(TcxCustomDataField* field) const;
  // An integer column (IntegerColumnOf; none: Def null) as the kept values read it: its type
  // then, and whether its values are 64-bit.
  struct TKeptColumn {
    const TcxValueDef* Def = nullptr;
    TcxValueTypeClass Type = nullptr;
    bool Wide = false;
  };
  TKeptColumn KeptColumnOf(TcxCustomDataField* field) const;
  static TKeptRead ReadKept(const TKeptColumn& column, const Byte* b);
  // A Min's or Max's extreme `v` of `field` leaves while other integers stay: the extreme of the
  // list as it is now (the record gone) is read instead, and the value's part taken out; false
  // (nothing changed) where that cannot be (another kind or value, a value no integer).
  bool TakeOutExtreme(TKeptFooterItem& e, TcxSummaryKind kind, const TKeptRead& v, TcxCustomDataField* field);
  template <bool In>
  static bool TakeKeptInteger(TKeptFooterItem& e, TcxSummaryKind kind, Int64 x, TVarType t);
  // `list`: the record list read (the controller's when null). `runs`: the integer running values
  // (defined with AccumulateRange) of a caller that adds several ranges into the same values and
  // turns them into the values itself (FlushRuns); the pass's own when null.
  struct TIntegerRun;
  using TIntegerRuns = std::vector<TIntegerRun>;
  static bool TakeIntoRun(TcxSummaryKind kind, const Variant& v, bool isInt, Int64 x, bool nullIgnore, TIntegerRun& run,
                          int& count, const Variant& sv);
  static void FlushRuns(TIntegerRuns& runs, TcxDataSummaryValues& values);
  void MergeRuns(TcxDataSummaryItem* item, TIntegerRun& childRun, Variant& child, int childCount, TIntegerRun& parentRun,
                 Variant& parent, int& parentCount);
  void AccumulateRange(TcxDataSummaryItems* items, int from, int to, TcxDataSummaryValues& values,
                       TcxDataSummaryCountValues& counts, const TcxRecordIndexList* list = nullptr,
                       TIntegerRuns* runs = nullptr);
  // The kept values of the footer's items over the list of the last whole calculation, taken at
  // the first change in place after it (before the change).
  void TakeKeptOfList();
  // An integer column's values over `list` (null: every stored record): how many were Null,
  // integers and 64-bit ones, and the integers' total and extremes.
  struct TColumnTotals {
    int Ints = 0, Wide = 0, Nulls = 0;
    __int128 Sum = 0;
    Int64 Min = 0, Max = 0;
  };
  static TColumnTotals TotalsOfColumn(const TcxRecordIndexList* list, TcxDataStorage* storage,
                                      const TcxValueDef* column);
  std::vector<TKeptFooterItem> keptFooter_;
  // The items' kinds as the kept values took them (an item's kind changed drops the kept values).
  std::vector<TcxSummaryKind> keptKinds_;
  // The record list's build the kept values are of (TcxCustomDataControllerInfo::ListBuild); 0
  // when none are kept. A record's part taken out since the footer was calculated.
  uint64_t keptFooterBuild_ = 0;
  bool footerTakenOut_ = false;
  bool footerKeptAsIs_ = false;
  // soNullIgnore as the kept values took their Nulls.
  bool keptNullIgnore_ = false;
  // A record changed in place since the last calculation: the list is not in index order.
  bool footerInPlace_ = false;
  // What NoteLeaving or NoteArriving noted for TakeOutLeaving: a record's values of the fields
  // (noteRead_) or an arriving record, for leavingCount_ items (none noted: 0).
  enum class TLeaving : Byte { None, Record, Arriving };
  TLeaving leaving_ = TLeaving::None;
  std::size_t leavingCount_ = 0;
  // The footer items' fields and each item's among them, and the fields' values, as a change in
  // place notes them (their room kept from one change to the next).
  std::vector<TcxCustomDataField*> noteFields_;
  std::vector<int> noteSource_;
  std::vector<TKeptRead> noteRead_;
  // The integer column of each of noteFields_ as the kept values took them (KeptColumnOf).
  std::vector<TKeptColumn> noteColumns_;
  // noteFields_ and noteSource_ were taken with the kept values, at itemsChanges_ then: the
  // changes in place after it read them as they are.
  bool noteSourcesKept_ = false;
  unsigned noteItemsChanges_ = 0;
  // footerValues_ were made of the kept values (not by a whole calculation): those of the items
  // whose kept values did not move since (Moved) are not made again.
  bool footerFromKept_ = false;
  // The item's value the kept values give, as FinalizeValue makes it of the whole calculation's.
  static Variant ValueOfKept(TcxSummaryKind kind, const TKeptFooterItem& e, bool nullIgnore);
  // Turns the running values of the items into their results, in place.
  void FinalizeValues(TcxDataSummaryItems* items, TcxDataSummaryValues& values, TcxDataSummaryCountValues& counts);
  TcxCustomDataController* controller_;
  mutable TOwnedPtr<TcxDataGroupSummaryItems> groupItems_;
  mutable TOwnedPtr<TcxDataFooterSummaryItems> footerItems_;
  mutable TOwnedPtr<TcxDataSummaryGroups> groups_;
  TcxDataFooterSummaryItems* MakeFooterSummaryItems() const;
  TcxDataGroupSummaryItems* MakeDefaultGroupSummaryItems() const;
  TcxDataSummaryGroups* MakeGroups() const;
  // Whether a summary group's items have an OnSummary handler (HasSummaryHandler).
  bool SummaryGroupHasHandler() const;
  bool destroying_ = false;
  // The footer items' values (FooterSummaryValueAt); none: every value Null.
  TcxDataSummaryValues footerValues_;
  bool inAfterSummary_ = false;
  int lockCount_ = 0;
  // Counts the items and summary groups added or taken out. A summary handler may free or add
  // them while a calculation goes by index over the items: the calculation compares this after
  // each handler, drops its pass when it moved and starts again over the items as they are.
  friend class TcxDataSummaryItems;
  friend class TcxDataSummaryGroups;
  unsigned itemsChanges_ = 0;
  // The items of this summary whose Sorted flag was set and not cleared since (an item freed
  // with it set may stay counted): none, and no item sorts the groups by its own flag.
  int sortedItems_ = 0;
  TcxSummaryOptions options_;
  // What the last group calculation by merging read: the groups (their token), the stored
  // values, the items (field and kind) and the Null option. Groups built again from the same
  // kept order take their carried values while all of it stays.
  struct TMergedFrom {
    uint64_t GroupsToken = 0;
    uint64_t ChangeStamp = 0;
    bool NullIgnore = false;
    std::vector<std::pair<TcxCustomDataField*, TcxSummaryKind>> Items;
    bool operator==(const TMergedFrom&) const = default;
  };
  TMergedFrom MergedFromNow(TcxDataSummaryItems* items) const;
  // The same written into `from` (its room for the items kept).
  void MergedFromNowInto(TcxDataSummaryItems* items, TMergedFrom& from) const;
  // Whether mergedFrom_ holds what MergedFromNow gives, read in place (no list made): all of it,
  // or (`itemsOnly`) its items and Null option.
  bool MergedFromIsNow(TcxDataSummaryItems* items, bool itemsOnly = false) const;
  TMergedFrom mergedFrom_;
  uint64_t mergedBuild_ = 0;  // the groups' build (see GroupsBuild) that holds those values
  // The running values of the last calculation by merging (see NoteLeavingGroups), while every
  // item was read typed; defined with them.
  struct TKeptGroups;
  std::unique_ptr<TKeptGroups> keptGroups_;
  // The kept values after a record's part was taken out: those of the groups calculated again
  // alone, then every group's results.
  bool CalculateKeptGroups(TcxDataSummaryItems* items);
  // The groups kept their summary values through the deletion (TakeOutOfGroups): a calculation
  // other than CalculateKeptGroups lets them go first.
  bool groupValuesKept_ = false;
  void DropKeptGroupValues();
  // NoteGroupValuesBeforeEdit found the groups' values ready for RecalculateGroupChain.
  bool groupChainReady_ = false;
  // The running values of each innermost group RecalculateGroupChain read the records of, one per
  // item over an Integer column (a sum's or an average's exact total, a minimum or maximum, the
  // count), for the groups' values it left (chainFrom_, chainBuild_): the next edit of a record in
  // the group takes its old value out and its new one in (a total always, an extreme that does not
  // leave), and reads the group's records again otherwise.
  struct TChainItem {
    Int64 Acc = 0;
    int Count = 0;
    bool HasValue = false;
  };
  std::unordered_map<int, std::vector<TChainItem>> chainItems_;
  TMergedFrom chainFrom_;
  uint64_t chainBuild_ = 0;
  // The edited record, and whether each item's value in it was Null and its value before the edit.
  int chainRecord_ = -1;
  std::vector<std::pair<bool, Int64>> chainOld_;
};

// ---------------------------------------------------------------------------------------------
// Incremental search

class TcxDataControllerSearch : public TObject {
  KORVAN_CLASS(TcxDataControllerSearch, TObject)

 public:
  using CreateArgType = TcxCustomDataController*;
  explicit TcxDataControllerSearch(TcxCustomDataController* controller) : controller_(controller) {}

  virtual void FocusRecordAt(int position);
  virtual int DoSearch(int start, int end, bool forward, const String& text);
  virtual bool Locate(int itemIndex, const String& text);
  virtual bool LocateNext(bool forward);
  virtual void Lock() { locked_ = true; }
  virtual void Unlock() { locked_ = false; }

  void Cancel();
  int ItemIndex() const;
  bool Searching() const;
  String SearchText() const;
  void SetItemIndex(int itemIndex);
  TcxCustomDataController* DataController() const { return controller_; }

 private:
  TcxCustomDataController* controller_;
  bool locked_ = false;
};

// ---------------------------------------------------------------------------------------------
// Record readers and locate objects

// Values set one by one for value definitions (key values of a locate object).
class TcxValueDefUnboundReader : public TcxValueDefReader {
 public:
  void SetValue(TcxValueDef* def, const Variant& value);
  void ClearValues() { values_.clear(); }
  // Keeps the values of the first `count` definitions only.
  void TruncateValues(int count) {
    if (count < int(values_.size())) values_.resize(std::size_t(count));
  }
  Variant ReadValue(TcxValueDef* def) override;
  bool IsSkipped(TcxValueDef* def) override;

 private:
  std::vector<TcxValueDef*> items_;
  std::vector<TOwnedPtr<Variant>> values_;
};

// Reads the values of one record of a controller.
class TcxValueDefRecordReader : public TcxValueDefReader {
 public:
  TcxValueDefRecordReader(TcxCustomDataController* controller, int recordIndex)
      : controller_(controller), recordIndex_(recordIndex) {}
  String ReadDisplayText(TcxValueDef* def) override;
  Variant ReadValue(TcxValueDef* def) override;
  bool IsSkipped(TcxValueDef* def) override;

 private:
  TcxCustomDataController* controller_;
  int recordIndex_;
};

class TcxDataControllerLocateObject : public TObject {
 public:
  explicit TcxDataControllerLocateObject(TcxCustomDataController* controller) : controller_(controller) {}
  ~TcxDataControllerLocateObject() override { ReleaseKeyRecord(); }
  virtual void ReleaseKeyRecord();
  virtual int FindRecordIndex() = 0;
  void ReadData(TcxValueDefReader* reader);
  int KeyRecordIndex() const { return keyRecordIndex_; }
  TcxCustomDataController* DataController() const { return controller_; }

 protected:
  TcxCustomDataController* controller_;
  int keyRecordIndex_ = 0;
};

class TcxDataControllerKeyLocateObject : public TcxDataControllerLocateObject {
 public:
  using TcxDataControllerLocateObject::TcxDataControllerLocateObject;
  int FindRecordIndex() override;
  std::vector<TcxCustomDataField*> KeyFields;
};

class TcxDataControllerGroupLocateObject : public TcxDataControllerLocateObject {
 public:
  explicit TcxDataControllerGroupLocateObject(TcxCustomDataController* controller);
  int FindRecordIndex() override;
  void SetLevel(int level);
  int Level() const { return level_; }

 private:
  void PrepareFindFields();
  std::vector<TcxCustomDataField*> groupingFields_;
  std::vector<TcxCustomDataField*> findFields_;
  bool binarySearch_ = true;
  int level_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Master-detail relations

class TcxCustomDataRelationList;

// Per master record and relation: the owner's object that owns the detail controller, and the
// cached answer whether the detail has records.
class TcxDetailInfoObject {
 public:
  ~TcxDetailInfoObject();
  TObject* LinkObject = nullptr;  // owned
  bool HasChildren = false;
  bool HasChildrenAssigned = false;
};

class TcxDetailObject;

// The detail objects of a relation list that hold more than a fresh one: expanded, a link object
// made or an active relation chosen. The in-place roads of a master walk these, not its records.
struct TcxHeldDetails {
  std::unordered_set<TcxDetailObject*> Objects;
};

// Kept in each master record (in the relation data field): the active relation, whether the
// details are shown, and one info per relation.
class TcxDetailObject : public TObject {
 public:
  ~TcxDetailObject() override;
  // Joins the list's held objects until it goes.
  void Hold(const std::shared_ptr<TcxHeldDetails>& held);
  int ActiveRelationIndex = -1;
  bool Expanded = false;
  TcxDetailInfoObject* InfoAt(int index) const {
    return index >= 0 && index < int(infos_.size()) ? infos_[std::size_t(index)].get() : nullptr;
  }
  TObject* LinkObjectAt(int index) const {
    TcxDetailInfoObject* i = InfoAt(index);
    return i ? i->LinkObject : nullptr;
  }
  TcxDetailInfoObject* EnsureInfo(int index);
  void SetLinkObject(int index, TObject* link) { EnsureInfo(index)->LinkObject = link; }
  void FreeInfo(int index) {
    if (index >= 0 && index < int(infos_.size())) infos_[std::size_t(index)].reset();
  }
  void Clear() { infos_.clear(); }
  bool HasNoLinks() const;
  bool ClearHasChildrenFlags();
  void CheckActiveRelation(TcxCustomDataRelationList* list);
  int InfoCount() const { return int(infos_.size()); }

 private:
  std::vector<TOwnedPtr<TcxDetailInfoObject>> infos_;
  std::shared_ptr<TcxHeldDetails> held_;
};

class TcxCustomDataRelation : public TObject {
 public:
  TcxCustomDataRelation(TcxCustomDataRelationList* list, TObject* item);
  ~TcxCustomDataRelation() override;
  virtual void FieldRemoved(TcxCustomDataField* field) {}
  virtual void AssignFrom(TcxCustomDataRelation* source) {}
  void Changed();
  int IndexInList() const;
  TcxCustomDataController* DataController() const;
  TcxCustomDataController* DetailDataController() const { return detail_; }
  TObject* Item() const { return item_; }
  TcxCustomDataRelationList* RelationList() const { return list_; }

 private:
  friend class TcxCustomDataController;
  friend class TcxCustomDataRelationList;
  TcxCustomDataController* detail_ = nullptr;
  TObject* item_;
  TcxCustomDataRelationList* list_;
};

class TcxCustomDataRelationList : public TObject {
 public:
  explicit TcxCustomDataRelationList(TcxCustomDataController* controller) : controller_(controller) {}
  ~TcxCustomDataRelationList() override;

  TcxCustomDataRelation* AddRelation(TObject* item);
  int RelationCount() const { return int(items_.size()); }
  TcxCustomDataRelation* Relations(int i) const { return items_.at(std::size_t(i)); }
  TcxCustomDataRelation* FindByItem(TObject* item) const;
  void MoveRelation(int from, int to);
  void LockChanges() { ++lockCount_; }
  void UnlockChanges() {
    if (--lockCount_ == 0) Changed(nullptr);
  }
  void Clear();
  void AssignRelations(TcxCustomDataRelationList* source);
  void FieldRemoved(TcxCustomDataField* field);
  void Changed(TcxCustomDataRelation* relation);
  TcxDetailObject* DetailObjectOf(int recordIndex);
  TcxDetailObject* GetDetailObject(int recordIndex);
  bool HasNoDetails() const;
  bool HasDetailLink(int recordIndex, int relationIndex);
  bool ClearDetailLinks(int recordIndex, int relationIndex);
  TcxCustomDataField* RelationDataField() const { return relationDataField_; }
  TcxCustomDataController* DataController() const { return controller_; }
  // The detail objects that hold more than a fresh one (each joins at its first such change).
  const std::shared_ptr<TcxHeldDetails>& HeldDetails() const { return held_; }

 private:
  friend class TcxCustomDataRelation;
  friend class TcxCustomDataController;
  void InsertRelation(TcxCustomDataRelation* relation);
  void RemoveRelation(TcxCustomDataRelation* relation);
  void UpdateRelations(TcxCustomDataRelation* relation);
  TcxCustomDataController* controller_;
  TcxCustomDataField* relationDataField_ = nullptr;
  std::vector<TcxCustomDataRelation*> items_;
  int lockCount_ = 0;
  std::shared_ptr<TcxHeldDetails> held_ = std::make_shared<TcxHeldDetails>();
};

// ---------------------------------------------------------------------------------------------
// The controller

using TcxDataControllerNotifyEvent = TEvent<void(TcxCustomDataController*)>;
using TcxDataRecordEvent = TEvent<void(TcxCustomDataController*, int recordIndex)>;
using TcxDataFilterRecordEvent = TEvent<void(TcxCustomDataController*, int recordIndex, bool& accept)>;
using TcxDataControllerCompareEvent = TEvent<void(TcxCustomDataController*, int record1, int record2,
                                                         int itemIndex, const Variant& v1, const Variant& v2,
                                                         int& compare)>;
using TcxDataRecordChangedEvent = TEvent<void(TcxCustomDataController*, int recordIndex, int itemIndex)>;
// A detail was expanded or collapsed: (data controller, record index).
using TcxDataDetailExpandedEvent = TcxDataRecordEvent;
using TcxDataDetailExpandingEvent = TEvent<void(TcxCustomDataController*, int recordIndex, bool& allow)>;
using TcxSenderEvent = TEvent<void(TObject* sender)>;


class TcxCustomDataController : public TPersistent {
  // Ends through Free(): BeforeDestruction marks it destroying before the destructors run.
  KORVAN_FREED_BY_FREE(TcxCustomDataController)

 public:
  explicit TcxCustomDataController(TComponent* owner);
  ~TcxCustomDataController() override;
  void BeforeDestruction() override;
  // A clone freed while in use leaves its master's relation at once: the master may free the
  // relation before the held clone ends.
  void Withdraw() override;
  void Assign(TPersistent* source) override;
  // The owner (a view, a pivot grid) encloses the controller: freed while the controller is in
  // use, it stays whole for it, and the controller is freed with it (IsFreed).
  TObject* EnclosingObject() const override { return owner_; }

  int AddRefNoCount() { return -1; }
  int ReleaseNoCount() { return -1; }

  // Makes the provider, the filter and the selection again through the factories below. The
  // base constructor's virtual calls reach only the base factories, so a descendant that
  // returns companions of its own calls this at the end of its constructor.
  void RecreateCompanions();

  // --- virtual operations
  virtual TcxCustomDataField* CreateInternalField();
  virtual TcxCustomDataField* CreateField();
  virtual int GetFocusedRecordIndexForEditing();
  virtual bool DoDetailExpandingOrCollapsing(int recordIndex, bool expanding);
  virtual bool CanFocusRecord(int recordIndex);
  virtual bool CanSelectRow(int rowIndex) { return true; }
  virtual void CheckBookmarkValid(int recordIndex);
  virtual void ResetDataSetCurrent() {}
  virtual void CheckEditingRecordDeleted(int recordIndex);
  virtual bool CanChangeFocusedRow() { return true; }
  virtual void LoadRecord(int sourceRecordIndex, int recordIndex);
  virtual void DeleteStorageRecord(int recordIndex);
  virtual void DoAfterCancel();
  virtual void DoAfterDelete();
  virtual void DoAfterInsert();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoBeforeDelete(int recordIndex);
  virtual void DoBeforeInsert();
  virtual void DoBeforePost();
  virtual bool DoFilterRecord(int recordIndex);
  virtual bool HasFilterRecordHandler() { return bool(OnFilterRecord_); }
  virtual void DoNewRecord(int recordIndex);
  virtual void DoDataChanged();
  // Whether a data change reaches more than the owner: a handler or a listener (DoDataChanged).
  bool DataChangeHeard() const { return OnDataChanged || OnRecordChanged || !dataChangedListeners_.empty(); }
  virtual void RecordAppended(int recordIndex);
  virtual TObject* FindItemByID(int id);
  virtual TObject* FindItemByName(const String& name);
  virtual int GetFocusedRecordIndex();
  // The classes of the controller's companions; a descendant controller names its own.
  virtual TClass GetDataProviderClass() const;
  virtual TClass GetDataSelectionClass() const;
  virtual TClass GetFilterCriteriaClass() const;
  virtual TClass GetSearchClass() const;
  TcxCustomDataProvider* CreateDataProvider();
  TcxDataSelection* CreateDataSelection();
  virtual int GetEditState();
  virtual int GetEditFlags();
  virtual TcxCustomDataField* NewField();
  TcxDataFilterCriteria* CreateFilterCriteria();
  virtual String GetDisplayTextByField(int recordIndex, TcxCustomDataField* field);
  virtual int GetItemID(TObject* item) { return -1; }
  virtual String GetItemName(TObject* item);
  virtual Variant GetKeyValues(int recordIndex, const std::vector<TcxCustomDataField*>& keyFields);
  virtual Variant GetValueByField(int recordIndex, TcxCustomDataField* field);
  virtual void GetKeyFields(std::vector<TcxCustomDataField*>& list) {}
  virtual int GetSyncFocusedRecordIndex();
  virtual bool IsBookmarkAffected(int recordIndex);
  virtual void ClearBookmark() { bookmarkRecordIndex_ = -1; }
  virtual bool GotoBookmark() { return ChangeFocusedRecordIndex(bookmarkRecordIndex_); }
  virtual bool SaveBookmark();
  virtual bool IsProviderField(TcxCustomDataField* field);
  virtual bool IsDestroying() const;
  virtual bool IsSingleSelection() const { return !multiSelect_; }
  virtual bool IsImmediatePost();
  virtual bool HasRecordKeys();
  virtual bool IsLoading() const;
  virtual bool IsStructureRecreated();
  virtual bool IsProviderMode() const;
  virtual bool IsSmartLoad() { return false; }
  virtual bool NeedsFocusReset() { return false; }
  virtual bool IsUnboundStorage();
  virtual void ClearData();
  virtual bool IsSummaryLocked() { return false; }
  virtual void DoDataLoaded() {}
  virtual void UpdateField(TcxCustomDataField* field) {}
  virtual void CopyStoredValue(TcxValueDef* def, int sourceRecord, int destRecord);
  virtual void ComponentRemoved(TComponent* component);
  virtual void UpdateStructure();
  virtual void DataLoaded();
  virtual void UpdateFields();
  virtual void CheckFocusing();
  virtual bool NeedsRecordIDs() { return false; }
  virtual void ClearInternalRecordsHandler();
  virtual void FieldRemoved(TcxCustomDataField* field);
  virtual void FilterChanged();
  virtual void SummaryChanged(bool redrawOnly);
  virtual void ActiveChanged(bool active);
  virtual void DataChanged(Byte kind, int itemIndex, int recordIndex);
  virtual void ProviderLayoutChanged() { CheckFocusing(); }
  virtual void LayoutChanged(int changes);
  virtual void BeforeFocusedRowChange(int newRowIndex) {}
  virtual void ItemValueTypeClassChanged(int itemIndex) {}
  virtual void UpdateControl(TcxUpdateControlInfo* info);
  virtual String GetSearchDisplayText(int recordIndex, int itemIndex) { return GetDisplayText(recordIndex, itemIndex); }
  virtual String GetFilterDisplayText(int recordIndex, int itemIndex) { return GetDisplayText(recordIndex, itemIndex); }
  virtual int CompareByField(int record1, int record2, TcxCustomDataField* field);
  virtual int CompareEqual(int record1, int record2) { return record1 < record2 ? -1 : (record1 > record2 ? 1 : 0); }
  virtual int CompareWithSortOrder(int record1, int record2, bool forGrouping, const TcxSortingFieldEntry& entry);
  virtual Variant GetComparedValue(int recordIndex, TcxCustomDataField* field);
  virtual bool UseControllerCompare(TcxCustomDataField* field);
  virtual bool IsFilterItemSortByDisplayText(int itemIndex);
  virtual bool NeedConversion(TcxCustomDataField* field);
  virtual bool IsSortByDisplayText(TcxCustomDataField* field);
  virtual void BeginUpdate() { BeginInfoUpdate(); }
  virtual void EndUpdate() { EndInfoUpdate(); }
  // A filter criteria the controller frees at its end; one freed before leaves the list.
  virtual TcxDataFilterCriteria* CreateFilter();
  // Frees a criteria made by CreateFilter (the controller frees the rest at its end).
  void DestroyFilter(TcxDataFilterCriteria* filter);
  virtual TcxCustomDataField* AddItem(TObject* item);
  virtual bool RefreshIfSorted(int itemIndex);
  virtual void DoPendingNotifications();
  virtual void RemoveItem(TObject* item);
  // Takes the item out of the items at once, for every observer, like RemoveItem, but leaves
  // its field and the values stored for it whole for code under way that still reads them:
  // the caller deletes the field when that is over. nullptr when the item has no field.
  TcxCustomDataField* TakeItemOut(TObject* item);
  virtual void UpdateItemIndexes();
  virtual bool IsDataChangeLocked() const { return dataChangeLockCount_ != 0; }
  virtual void ChangeItemValueCompare(int itemIndex, bool value);
  virtual void ChangeTextStored(int itemIndex, bool value);
  virtual void ChangeValueTypeClass(int itemIndex, TcxValueTypeClass value);
  // The item at a position: by default the item object the field was added with.
  virtual TObject* GetItem(int index);
  virtual int GetItemCount() const;
  virtual bool IsItemTextStored(int itemIndex, bool forSorting) { return GetItemTextStored(itemIndex); }
  virtual Variant GetValueForGrouping(int recordIndex, TcxCustomDataField* field) { return GetValueByField(recordIndex, field); }
  virtual std::vector<Variant> GetGroupingValues(int recordIndex);
  virtual String GetDisplayText(int recordIndex, int itemIndex);
  virtual int GetRecordCount() const;
  virtual Variant GetRecordId(int recordIndex);
  virtual Variant GetValue(int recordIndex, int itemIndex);
  virtual void Refresh();
  virtual void SetDisplayText(int recordIndex, int itemIndex, const String& text);
  virtual void SetRecordCount(int count);
  virtual void SetValue(int recordIndex, int itemIndex, const Variant& value);
  virtual void Append();
  virtual void Cancel();
  virtual bool CanInitEditing(int itemIndex);
  virtual void EnsureBrowseMode() {}
  virtual void DeleteFocused();
  virtual void DeleteSelection();
  virtual void Edit();
  virtual Variant GetEditValue(int itemIndex, int valueSource);
  virtual int GetItemValueSource(int itemIndex) { return 1; }
  virtual void Insert();
  virtual void Post();
  virtual void PostEditingData();
  virtual void RefreshExternalData() {}
  virtual bool SetEditValue(int itemIndex, const Variant& value, int valueSource);
  virtual void UpdateEditingData() {}
  virtual int GetEditingRecordIndex();
  virtual int GetNewItemRecordIndex();
  virtual void EndDataLoad();
  virtual void BeginDataLoad();
  virtual bool IsBookmarkAvailable() const { return bookmarkRecordIndex_ != -1; }
  virtual bool IsBookmarkRow(int rowIndex);
  virtual Variant GetFilterDataValue(int recordIndex, TcxCustomDataField* field) { return GetValueByField(recordIndex, field); }
  // The column whose stored value GetValueByField and GetFilterDataValue answer for `field` in
  // every ordinary record, which passes over many records (filters, the pivot grid) then read
  // in place; nullptr where either answers anything else (a descendant that overrides one of
  // them overrides this too).
  virtual TcxValueDef* InPlaceValueDef(TcxCustomDataField* field);
  virtual String GetFilterItemFieldCaption(TObject* item) { return String(); }
  virtual String GetFilterItemFieldName(TObject* item) { return GetFilterItemFieldCaption(item); }
  virtual bool GetItemSortByDisplayText(int itemIndex, bool defaultValue) { return false; }
  virtual bool IsIncrementalFiltering() { return incrementalFilterField_ != nullptr && !incrementalFilterText_.empty(); }
  virtual bool MatchesIncrementalFilter(int recordIndex);
  virtual bool LocateInGridMode(const String& text, bool forward, bool next) { return false; }
  TcxDataControllerSearch* CreateSearch();
  virtual void ChangeRowSelection(int rowIndex, bool selected);
  virtual void ClearSelectionAnchor();
  virtual Variant GetSelectionRecordKey(int recordIndex) { return Variant(recordIndex); }
  virtual int GetSelectedRowIndex(int index);
  virtual int GetSelectionAnchorRowIndex();
  virtual bool IsSelectionAnchorAssigned() { return GetSelectionAnchorRowIndex() != -1; }
  virtual void SelectAll();
  virtual void SelectFromAnchor(int rowIndex, bool keepSelection);
  virtual void SetSelectionAnchor(int rowIndex);
  virtual void SelectFocusedRow();
  virtual int CountSelectedRows();
  virtual bool IsRowSelected(int rowIndex);
  virtual void ClearSelection();

  // --- brackets and delivery
  void BeginInfoUpdate() { info_->Lock(); }
  void EndInfoUpdate();
  int InfoLockCount() const { return info_->LockCount(); }
  void BeginUpdateFields() { ++updateFieldsLockCount_; }
  bool UpdateFieldsLocked() const { return updateFieldsLockCount_ != 0; }
  void EndUpdateFields();
  void BeginKeepState();
  void EndKeepState();
  void BeginLocate();
  void EndLocate();
  void LockDataChanged() { ++dataChangeLockCount_; }
  void UnlockDataChanged() { --dataChangeLockCount_; }
  bool IsNotificationLocked() const;
  void Change(TcxDataControllerChanges changes) {
    changes_ += changes;
    CheckChanges();
  }
  // Tells the owner; the info lives for the call (made on the caller's stack).
  void NotifyControl(TcxUpdateControlInfo& info);
  void CheckChanges();
  void AddDataChangedListener(TObject* object, const TcxSenderEvent& handler);
  void RemoveDataChangedListener(TObject* object);
  void UpdateItems(bool updateFields);
  void UpdateData(bool updateFields);
  void UpdateUseRecordIDs();
  void CheckSelectionAndBookmark(int recordIndex);
  void NotifyGroupingChanging();
  void RequestRefresh() { Refresh(); }
  bool IsInfoReady() const { return !info_->InCalculation(); }
  // How many runs the pipeline made (tests count the work of a change).
  std::size_t PipelineRunCount() const { return info_->RunCount(); }
  // Raises EListError while the pipeline makes the record list (InRecordPass): a record added or
  // deleted from a filter, comparison or summary handler.
  void CheckRecordsMayChange();
  void CheckItemRange(int itemIndex) const;
  void CheckRecordRange(int recordIndex);
  // The record index is one CheckRecordRange accepts (a record that exists, the new item record).
  bool IsRecordInRange(int recordIndex);
  TcxValueTypeClass ItemValueTypeClass(int itemIndex);
  bool GetItemValueCompare(int itemIndex);
  bool GetItemTextStored(int itemIndex);
  void SetValueTypeClass(int itemIndex, TcxValueTypeClass value) { ChangeValueTypeClass(itemIndex, value); }
  TcxCustomDataField* FieldOfItem(int itemIndex) const;
  bool IsNewItemRecord(int recordIndex);

  // --- values and records
  Variant GetStoredValue(int recordIndex, TcxCustomDataField* field);
  int AppendRecord();
  int InsertRecord(int recordIndex);
  void DeleteRecord(int recordIndex);
  // Smart load: appends one record taken from the provider, without reloading the others.
  int LoadStorage();
  // A bracket for appending many records: the pipeline learns of them once, at the end.
  void BeginReadRecords();
  void EndReadRecords();
  // Appends a storage record: in provider mode the record of `recordHandle`, otherwise one
  // filled from `reader` (all null without one). Returns its index, -1 when none was added.
  int AppendRecordFromReader(TcxValueDefReader* reader, int recordHandle = -1);
  int CompareRecordValues(int record1, int record2, TcxCustomDataField* field);
  // Allocates an internal record; never -1.
  int NewInternalRecord();

  // --- rows and focus
  int RowCount() const { return info_->RowCount(); }
  TcxRowInfo RowInfoAt(int rowIndex) const { return info_->RowInfo(rowIndex); }
  int RowIndexOfRecord(int recordIndex, bool expand = true);
  int GetNearestRowIndex(int rowIndex) const { return info_->NearestRowIndex(rowIndex); }
  String RowDisplayText(const TcxRowInfo& info, int& itemIndex);
  Variant RowValue(const TcxRowInfo& info, int itemIndex);
  int FocusedRowIndex() const { return info_->FocusedRowIndex(); }
  int FocusedRecordIndex() { return GetFocusedRecordIndex(); }
  bool ChangeFocusedRowIndex(int rowIndex);
  void SetFocusedRowIndex(int rowIndex) { ChangeFocusedRowIndex(rowIndex); }
  bool ChangeFocusedRecordIndex(int recordIndex);
  void CheckFocusedRow();
  int LastRecordIndex();
  void FocusNearestRecord();
  bool IsGridMode();
  void GotoFirst();
  void GotoLast();
  void GotoNext();
  void GotoPrev();
  void MoveBy(int distance);
  bool IsBOF();
  bool IsEOF();
  bool IsEditing();
  void PostIfEditing() {
    if (IsEditing()) Post();
  }
  void SetNewItemRowFocused(bool value);
  void ResetNewItemRowFocused() { newItemRowFocused_ = false; }
  bool NewItemRowFocused() const { return newItemRowFocused_; }
  void SetUseNewItemRowForEditing(bool value);
  bool UseNewItemRowForEditing() const { return useNewItemRowForEditing_; }
  bool IsNewItemRowEditing() const;

  // --- sorting, grouping, selection, bookmark
  TcxDataSortOrder ItemSortOrder(int itemIndex);
  int ItemSortIndex(int itemIndex);
  int SortingItemCount() { return info_->SortingFields().Count(); }
  int SortingItemIndex(int position) { return info_->SortingFields().Items(position).Field->Index(); }
  void ChangeItemSortOrder(int itemIndex, TcxDataSortOrder order);
  void ChangeItemSortIndex(int itemIndex, int position);
  void ClearSorting(bool keepGrouping);
  void SetMultiSelect(bool value);
  bool MultiSelect() const { return multiSelect_; }
  void SelectRows(int row1, int row2);
  void ChangeFocusedRowSelected(bool value);
  virtual bool FocusSelectedRow(int index);
  bool SaveBookmarkNotify();
  void ClearBookmarkNotify();
  bool GotoBookmarkIfAvailable() { return IsBookmarkAvailable() && GotoBookmark(); }
  int BookmarkRecordIndex() const { return bookmarkRecordIndex_; }
  // Every selected row (in selection order), or every row, with its row info.
  virtual void ForEachRow(bool selectedOnly, const std::function<void(int rowIndex, const TcxRowInfo& info)>& proc);
  // An action handled by the controller (none here; a bound controller passes it to its link).
  virtual bool ExecuteAction(TObject* action) { return false; }
  virtual bool UpdateAction(TObject* action) { return false; }
  int SortingBySummaryDataItemIndex() const { return sortingBySummaryField_ ? sortingBySummaryField_->Index() : -1; }
  void SetSortingBySummaryDataItemIndex(int itemIndex);
  // The item of this controller with the ID of `item`; items without an ID (-1) correspond only
  // to themselves, so that they never all map onto the first item.
  // The classes of summary items and of summary group links (TCollectionItem descendants
  // created with their collection).
  virtual TClass GetSummaryItemClass() const { return TcxDataSummaryItem::StaticClass(); }
  virtual TClass GetSummaryGroupItemLinkClass() const { return TcxDataSummaryGroupItemLink::StaticClass(); }
  virtual TObject* FindCorrespondingItem(TObject* item) {
    int id = GetItemID(item);
    if (id == -1) return fields_->FieldByItem(item) != nullptr ? item : nullptr;
    return FindItemByID(id);
  }
  int FindKeyRecord(int keyRecord, const std::vector<TcxCustomDataField*>& fields);
  int FindGroupRecord(int keyRecord, int levelCount);
  virtual void BeforeLocate() {}
  virtual void AfterLocate() {}

  // --- master-detail
  TcxCustomDataRelationList* RelationList();
  bool HasRelations() const { return relations_ != nullptr; }
  int DetailMode() const;  // 0 normal, 1 pattern, 2 clone
  bool IsDetailMode() const { return masterRelation_ != nullptr; }
  virtual TcxCustomDataController* GetMasterDataController() const;
  virtual int GetMasterRecordIndex() const { return masterRecordIndex_; }
  virtual TcxCustomDataRelation* GetMasterRelation() const { return masterRelation_; }
  TcxCustomDataController* GetRootDataController();
  TcxCustomDataController* GetPatternDataController();
  // Whether each record with expanded details has a key no other record has (a record key of
  // integers, texts or Nulls; found once, then kept until the records are read again or an
  // expansion changes).
  bool ExpandedDetailKeysAlone();
  // The held detail objects' clones go, as a reload lets them go with their records: each detail
  // object keeps its expansion and active relation, and a read of its detail makes a fresh clone.
  void FreeHeldDetailLinks();
  virtual void SetMasterRelation(TcxCustomDataRelation* relation, int masterRecordIndex);
  void SetMasterMode(TcxCustomDataRelation* relation, bool isPattern);
  void SetIsPattern(bool value);
  virtual TcxCustomDataRelation* NewRelation(TcxCustomDataRelationList* list, TObject* item) {
    return new TcxCustomDataRelation(list, item);
  }
  virtual int GetDefaultActiveRelationIndex() { return 0; }
  virtual TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, int recordIndex) { return nullptr; }
  virtual TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* linkObject) { return nullptr; }
  virtual void DoDetailExpanded(int recordIndex);
  virtual void DoDetailCollapsed(int recordIndex);
  virtual bool IsDetailFocusSynchronized() { return false; }
  virtual void ShiftDetailsAfterInsert(int recordIndex);
  virtual void ShiftDetailsAfterDelete(int recordIndex);
  virtual bool UpdateDetailControllers();
  virtual void NotifyMasterOrChange();
  // Called by the owning view: a detail that follows its master brings its records in line
  // (the base has nothing to do).
  virtual void SyncMasterPosition() {}
  int GetDetailActiveRelationIndex(int recordIndex);
  void ChangeDetailActiveRelationIndex(int recordIndex, int relationIndex);
  bool GetDetailExpanding(int recordIndex);
  bool ChangeDetailExpanding(int recordIndex, bool expand);
  TObject* GetDetailLinkObject(int recordIndex, int relationIndex);
  TcxCustomDataController* GetDetailDataController(int recordIndex, int relationIndex) {
    return GetDetailDataControllerByLinkObject(GetDetailLinkObject(recordIndex, relationIndex));
  }
  bool IsDetailDataControllerExist(int recordIndex, int relationIndex);
  bool GetDetailHasChildren(int recordIndex, int relationIndex);
  void ClearDetailLinkObject(int recordIndex, int relationIndex);
  void ClearDetails();
  void CollapseDetails();
  void ResetHasChildrenFlags();
  void ResetRelationDetails(TObject* relationItem);
  void CheckMasterHasChildren();
  bool CanHaveDetails();
  void FocusActiveDetail(int recordIndex);
  // Calls `proc` with every existing detail controller of `relation`, walking from the root
  // controller down the chain of relations that leads to it.
  void ForEachDetail(TcxCustomDataRelation* relation, const std::function<void(TcxCustomDataController*)>& proc);

  // --- the unbound data stream "DataController1"
  void WriteDataToStream(TStream& stream);
  void ReadDataFromStream(TStream& stream);

  // --- incremental filter and text location
  int ChangeIncrementalFilterText(int itemIndex, const String& text);
  bool SetIncrementalFilterText(const String& text);
  void ResetIncrementalFilter();
  const String& GetIncrementalFilterText() const { return incrementalFilterText_; }
  int FindRecordIndexByText(int start, int itemIndex, const String& text, bool partial, bool wrap, bool forward);
  int FilteredRecordCount() const { return info_->ListSize(); }
  int FilteredRecordIndex(int position) const {
    if (position < 0 || position >= info_->ListSize()) return info_->RecordList().at(std::size_t(position));
    return info_->RecordAt(position);
  }
  int FilteredRecordListIndexOf(int recordIndex) const { return info_->RecordListIndexOf(recordIndex); }
  void SyncSelectionWithFocus();
  TcxDataControllerSearch* Search() const { return search_.get(); }
  bool Searching() const { return incrementalSearching_; }
  const String& SearchText() const { return incrementalSearchText_; }

  // --- companions and state
  TComponent* Owner() const { return owner_; }
  TcxDataStorage* Storage() const { return storage_.get(); }
  TcxCustomDataFieldList* Fields() const { return fields_.get(); }
  TcxCustomDataProvider* Provider() const { return provider_.get(); }
  TcxCustomDataControllerInfo* Info() const { return info_.get(); }
  TcxDataControllerGroups* Groups() const { return groups_.get(); }
  TcxDataFilterCriteria* Filter() const { return filter_.get(); }
  void SetFilter(TcxDataFilterCriteria* value) { filter_->Assign(value); }
  TcxDataSummary* Summary() const { return summary_.get(); }
  TcxCustomDataField* RecordHandlesField() const { return recordHandlesField_; }
  TcxDataControllerOptions GetOptions() const { return options_; }
  void SetOptions(TcxDataControllerOptions value);
  TcxDataControllerChanges PendingChanges() const { return changes_; }
  // Counts the changes of the data the controller has been told of: opened or closed, records
  // or fields changed, added, deleted or loaded anew, also while it is locked and before its
  // owner hears of them. What was read from the controller stays current while the count
  // (and the storage's change stamp) stays, however the state looks again by then.
  uint64_t DataGeneration() const { return dataGeneration_; }
  bool Active() const { return active_; }
  bool InSetCustomDataSource() const { return inSetCustomDataSource_; }
  void SetInSetCustomDataSource(bool v) { inSetCustomDataSource_ = v; }
  bool InDeleteSelection() const { return inDeleteSelection_; }
  bool InLoadStorage() const { return inLoadStorage_; }
  bool InNotifyControl() const { return inNotifyControl_; }
  bool IsPattern() const { return DetailMode() == 1; }
  int NearestRecordIndex() const { return nearestRecordIndex_; }
  void SetNearestRecordIndex(int v) { nearestRecordIndex_ = v; }
  bool FocusCheckAfterFilter() const { return focusCheckAfterFilter_; }
  void SetFocusCheckAfterFilter(bool v) { focusCheckAfterFilter_ = v; }
  bool& GroupingChangedFlag() { return groupingChanged_; }
  bool& SortingChangedFlag() { return sortingChanged_; }
  bool& FilterChangedFlag() { return filterChanged_; }
  bool& StorageLoadedFlag() { return storageLoaded_; }
  bool& SortingBySummaryChangedFlag() { return sortingBySummaryChanged_; }
  // The groups are ordered by a summary anew: sets the flag and signals dccSorting.
  void SortingBySummaryChanged();
  bool FocusedRowSelected() const { return focusedRowSelected_; }
  bool InCancel() const { return inCancel_; }
  bool InternalFind() const { return internalFind_; }
  void SetInternalFind(bool v) { internalFind_ = v; }
  void UpdatePrevSelectionInfo();
  void RefreshSelectionAfterChange();
  bool HasCompareHandler() const { return bool(OnCompare); }

  // Events.
  TcxDataControllerNotifyEvent OnAfterCancel, OnAfterDelete, OnAfterInsert, OnAfterPost, OnBeforeCancel,
      OnBeforeInsert, OnBeforePost;
  TcxDataRecordEvent OnBeforeDelete, OnNewRecord;
  const TcxDataFilterRecordEvent& OnFilterRecord() const { return OnFilterRecord_; }
  void SetOnFilterRecord(const TcxDataFilterRecordEvent& handler);
  TcxDataControllerCompareEvent OnCompare;
  TcxSenderEvent OnDataChanged;
  TcxDataDetailExpandingEvent OnDetailCollapsing, OnDetailExpanding;
  TcxDataDetailExpandedEvent OnDetailCollapsed, OnDetailExpanded;
  TcxSenderEvent OnGroupingChanged, OnSortingChanged;
  TcxDataRecordChangedEvent OnRecordChanged;
  // The public hook every update-info object reaches (the base UpdateControl calls it).
  TEvent<void(TcxUpdateControlInfo*)> OnUpdateControl;

 protected:
  // The deletion steps shared by DeleteFocused, DeleteSelection and the provider.
  void DoDeleteRecords(std::vector<int>& list);
  void DoDeleteFocused();
  void DispatchChanges();
  // The kind a data-change description is delivered as: a value change without an item is a
  // change of its record, a change of a record that names none is a change of everything.
  Byte DeliveredDataChangeKind(Byte kind, int itemIndex, int recordIndex);
  void NotifyFocusChanged();
  void NotifySelectionChanged();
  void ResetDataChangeInfo();
  void LoadRecordsFromProvider();
  // The records are read anew when the update under way ends (a change of the data that
  // reached the controller while its records were in use: a run of the pipeline, a load).
  void RecordsChangedMeanwhile();
  // The owner is told of the changes that follow as of everything (kind 4), as a reload tells
  // it: a data-set controller that applies its data set's change to the records it holds,
  // instead of reading them all again, tells it as the reload it stands for.
  void NoteEverythingChanged();
  // Whether a structure change waits for the change round (the records are read anew then).
  bool StructureChangeWaits() const { return structureChanged_; }
  // Set while a descendant loads the records (walking its data set, whose handlers may change
  // it): changes of the data wait until the load is over.
  bool loadingRecords_ = false;
  // The source as the last load read it whole (the provider's SourceStamp as the load began);
  // 0 when no load of the change round's pass read it whole. A pass that asked for another and
  // leaves the source as its load read it changed nothing: another would read the same.
  uint64_t readWhole_ = 0;
  // A deletion of a master's record is applied in place with the other records' details kept
  // (TcxDBDataController::ApplyDataSetChange): the deletion's first data change ends it.
  bool detailsKeptInPlace_ = false;

 private:
  friend class TcxCustomDataControllerInfo;
  friend class TcxCustomDataProvider;
  friend class TcxSaveObject;
  friend class TcxKeys;
  friend class TcxSelectedKeys;
  friend class TcxDetailKeys;
  friend class TcxDataFilterCriteria;
  friend class TcxDataSummary;
  friend class TcxDataControllerSearch;
  friend class TcxCustomDataRelation;
  friend class TcxCustomDataRelationList;

  bool active_ = false;
  bool afterSummaryPending_ = false;
  int bookmarkRecordIndex_ = -1;
  bool dataChangedPending_ = false;
  int dataChangeLockCount_ = 0;
  TcxDataControllerChanges changes_;
  bool focusCheckAfterFilter_ = false;
  struct Listener {
    TObject* Object;
    TcxSenderEvent Handler;
  };
  std::vector<Listener> dataChangedListeners_;
  bool destroying_ = false;
  bool groupingChanged_ = false;
  bool storageLoaded_ = false;
  bool filterChanged_ = false;
  bool focusedRowSelected_ = true;
  bool inCancel_ = false;
  bool inLoadStorage_ = false;
  bool inNotifyControl_ = false;
  bool inSortingChangedEvent_ = false;
  bool internalFind_ = false;
  bool inSetCustomDataSource_ = false;
  bool inSmartLoad_ = false;
  int readRecordsLockCount_ = 0;
  bool readRecordsAppended_ = false;
  int locateCount_ = 0;
  int updateFieldsLockCount_ = 0;
  bool updateFieldsPending_ = false;
  int newItemRecordIndex_ = 0;
  bool newItemRowFocused_ = false;
  bool multiSelect_ = false;
  TComponent* owner_;
  TcxDataControllerOptions options_;
  int prevSelectedCount_ = 0, prevSelectedRow_ = -1;
  TcxCustomDataField* recordHandlesField_ = nullptr;
  TOwnedPtr<TcxSaveObject> keptState_;
  int keptStateLockCount_ = 0;
  int selectedCount_ = 0, selectedRow_ = -1;
  bool sortingBySummaryChanged_ = false;
  bool sortingChanged_ = false;
  bool structureChanged_ = false;
  bool structureRecreated_ = false;
  uint64_t dataGeneration_ = 0;
  bool updatingItems_ = false;
  // A change round (CheckChanges) is under way: changes asked for meanwhile wait for its next pass.
  bool inChangeRound_ = false;
  bool useNewItemRowForEditing_ = false;
  TcxDataFilterRecordEvent OnFilterRecord_;
  // The merged description of the data changes since the last delivery; `dataChangeSet_` is
  // set while one is pending.
  Byte dataChangeKind_ = dckAll;
  int dataChangeItem_ = -1;
  int dataChangeRecord_ = -1;
  bool dataChangeSet_ = false;
  // The notice of a data change the round hands the owner (DispatchChanges).
  TcxDataChangedInfo dataChangedInfo_{dckAll, -1, -1};
  bool inDeleteSelection_ = false;
  int nearestRecordIndex_ = -1;
  TcxDataFocusingInfo reportedFocus_;
  // A change of one record updates what it touches in place (the record lists, groups, rows and
  // summaries) where the result is the whole run's; switched off (by the tests alone, through
  // TcxDataControllerTestAccess, data/cxCustomDataInternal.h), every change runs the whole
  // pipeline.
  bool incrementalChanges_ = true;
  // How often each road of a change was taken (TcxDataRoad, data/cxCustomDataInternal.h).
  static constexpr int kRoadSlots = 24;
  uint64_t roads_[kRoadSlots] = {};
  friend class TcxDataControllerTestAccess;

 protected:
  bool IncrementalChanges() const { return incrementalChanges_; }
  void CountRoad(int road) { ++roads_[road]; }

 private:
  // NotifyControl's call of the owner, with InNotifyControl set for it.
  void NotifyOwner(TcxUpdateControlInfo& info);

  TOwnedPtr<TcxDataStorage> storage_;
  TOwnedPtr<TcxCustomDataFieldList> fields_;
  TOwnedPtr<TcxDataControllerGroups> groups_;
  std::vector<TcxDataFilterCriteria*> filters_;
  TOwnedPtr<TcxDataFilterCriteria> filter_;
  TOwnedPtr<TcxDataSummary> summary_;
  TOwnedPtr<TcxDataControllerSearch> search_;
  TOwnedPtr<TcxCustomDataRelationList> relations_;
  TcxCustomDataRelation* masterRelation_ = nullptr;
  int masterRecordIndex_ = -1;
  bool patternRequested_ = false;
  TcxCustomDataController* creatingDetail_ = nullptr;
  bool creatingLinkObject_ = false;
  bool recreatingLinkObject_ = false;
  bool detailExpanding_ = false;
  bool inFocusDetails_ = false;
  // Whether the key of each record with expanded details is its alone (TcxDetailKeys restores an
  // expansion on every record of the key): -1 not known since an expansion or active relation
  // changed, 0 no, 1 yes, while the records are those read at detailKeysClearStamp_ (a deletion
  // in place keeps it so; a bound master's records change otherwise only by a reload).
  int detailKeysAlone_ = -1;
  uint64_t detailKeysClearStamp_ = 0;  // the storage's ClearStamp when detailKeysAlone_ was found
  TcxCustomDataField* incrementalFilterField_ = nullptr;
  TcxCustomDataField* sortingBySummaryField_ = nullptr;
  String incrementalFilterText_;
  TcxCustomDataField* incrementalSearchField_ = nullptr;
  bool incrementalSearching_ = false;
  String incrementalSearchText_;
  TOwnedPtr<TcxCustomDataProvider> provider_;
  TOwnedPtr<TcxCustomDataControllerInfo> info_;
};

// A controller that is active from its creation.
class TcxDataController : public TcxCustomDataController {
 public:
  explicit TcxDataController(TComponent* owner);
};

}  // namespace korvan
