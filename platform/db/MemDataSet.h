// An in-memory data set: records held in typed columns, writable, with string bookmarks,
// record numbers and filters. Its records stay while it is closed, so a test can fill it
// before opening it and a query can fill it when it opens.
#pragma once

#include <unordered_map>

#include "db/DB.h"
#include "db/MemStorage.h"
#include "rtl/TakenPlaces.h"

namespace korvan {

class TMemDataSet : public TDataSet {
  KORVAN_CLASS(TMemDataSet, TDataSet)

 public:
  explicit TMemDataSet(TComponent* owner);
  ~TMemDataSet() override;

  // The structure, set while closed: one definition per column. Changing it empties the
  // records.
  void AddFieldDef(const String& name, TFieldType type, Integer size = 0, bool required = false);
  void ClearFieldDefs();
  // Adds a record at the end (the data set closed or browsing); values by column, Empty
  // leaving Null. Open data sets see it after a Refresh.
  void AppendRow(const std::vector<Variant>& values);
  // Removes every record.
  void EmptyDataSet();
  Integer RowCount() const { return Integer(rows_ - goneCount_); }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }

  Integer RecordCount() const override;
  Integer RecNo() const override;
  void SetRecNo(Integer value) override;
  bool IsSequenced() const override { return true; }
  bool BookmarkValid(const TBookmarkStr& bookmark) const override;
  Integer CompareBookmarks(const TBookmarkStr& a, const TBookmarkStr& b) const override;
  bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) override;
  Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) override;

 protected:
  // Replaces structure and records at once (the CSV query): one column per definition.
  struct TColumnDef {
    TSharedString Name;
    TFieldType Type;
    Integer Size;
  };
  void LoadColumns(std::vector<TColumnDef> defs, std::vector<TMemColumn> columns, std::size_t rows);

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursorOpen_; }
  TGetResult GetRecord(TRecordBuffer& buf, TGetMode mode) override;
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = ViewCount(); }
  void InternalSetToRecord(const TRecordBuffer& buf) override;
  TBookmarkStr GetBookmarkStr(const TRecordBuffer& buf) const override;
  void InternalGotoBookmark(const TBookmarkStr& bookmark) override;
  Variant GetStoredValue(const TRecordBuffer& buf, Integer fieldNo) const override;
  bool GetStoredCell(const TRecordBuffer& buf, Integer fieldNo, TStoredCell& cell) const override;
  bool GetStoredRecordList(TStoredRecords& records) const override;
  const TMemColumn* GetStoredColumn(Integer fieldNo) const override;
  bool GetHeldStoredColumn(Integer fieldNo, TMemColumnHold& hold) const override;
  bool GetStoredColumnKind(Integer fieldNo, TMemColumnKind& kind) const override;
  void InternalPost() override;
  void InternalDelete() override;
  bool GetCanModify() const override { return !readOnly_; }
  void FilterChanged() override;

 private:
  // Rows are places in the columns, ids_, others_ and view_. A deleted record's row stays, as
  // gone, until the rows are compacted (Compact), so that n deletions in any order cost n log n
  // steps rather than n moves of every column; compacted, the rows are the records in order.
  Integer ViewCount() const;
  std::size_t ViewRow(Integer pos) const;
  Integer ViewPosOfRow(std::size_t row) const;  // -1 when the row (not gone) is filtered out
  Integer RowOfId(Int64 id) const;              // -1 when no record has the id
  Integer RowOfAnyId(Int64 id) const;           // the same, a gone row's too
  bool Gone(std::size_t row) const { return goneCount_ != 0 && gone_[row]; }
  // The row's place in the view's places: the rows, or view_'s entries while filtering; -1
  // when filtered out.
  std::ptrdiff_t PlaceOfRow(std::size_t row) const;
  // Removes the gone rows from the columns, ids_, others_ and view_, one pass each. Before a
  // reader takes whole columns or the record list, before a record is inserted or the view is
  // made again, and once the gone rows outnumber the others. Const for the readers: what the
  // data set shows stays the same.
  void Compact() const;
  void CompactRows();
  Variant ReadCell(std::size_t row, std::size_t col) const;
  void WriteCell(std::size_t row, std::size_t col, const Variant& value);
  void RebuildView();
  void InsertRow(std::size_t row);
  bool ParseBookmark(const TBookmarkStr& bookmark, Int64& id) const;
  Integer FindRow(const String& keyFields, const Variant& keyValues, TLocateOptions options);

  std::vector<TColumnDef> defs_;
  // The columns, which a reader may share (GetHeldStoredColumn): a shared column is copied
  // before it changes (Writable), so the reader keeps the values it took.
  std::vector<std::shared_ptr<TMemColumn>> columns_;
  const TMemColumn& Column(std::size_t col) const { return *columns_[col]; }
  TMemColumn& Writable(std::size_t col);
  std::vector<std::vector<Variant>> others_;  // values of columns of kind Other
  // The record id of each row; while the rows are those loaded or appended in order, row r
  // has id r and the list is not kept (a row costs no more than its values).
  std::vector<Int64> ids_;
  bool idsIdentity_ = true;
  std::size_t rows_ = 0;
  Int64 IdOfRow(std::size_t row) const { return idsIdentity_ ? Int64(row) : ids_[row]; }
  void KeepIds();
  Int64 nextId_ = 0;
  bool idsAscending_ = true;
  mutable std::unordered_map<Int64, Integer> idIndex_;
  mutable bool idIndexValid_ = false;

  bool filtering_ = false;  // the view holds only the accepted rows
  std::vector<std::size_t> view_;
  // Rows gone since the last compaction: a bit per row while any is, and the view's places
  // (rows, or view_'s entries while filtering) that are not gone.
  TMemBits gone_;
  std::size_t goneCount_ = 0;
  TTakenPlaces places_;
  Integer cursor_ = -1;     // position in the view; -1 before the first, ViewCount() after the last
  // The number RecNo gave last in browse mode, of the record of that id, while the records stamp
  // stays that (no record added, deleted, posted or filtered since: every record keeps its number).
  mutable Int64 recNoId_ = -1;
  mutable unsigned recNoStamp_ = 0;
  mutable Integer recNo_ = 0;
  bool cursorOpen_ = false;
  bool readOnly_ = false;
};

// The in-memory data set as a query with parameters (the records are the data set's own).
class TMemQuery : public TMemDataSet {
  KORVAN_CLASS(TMemQuery, TMemDataSet)

 public:
  explicit TMemQuery(TComponent* owner);
  TParams* Params() const { return params_.get(); }
  const String& SQL() const { return sql_; }
  void SetSQL(const String& v) { sql_ = v; }

 private:
  TOwnedPtr<TParams> params_;
  String sql_;
};

}  // namespace korvan
