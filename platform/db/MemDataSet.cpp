/*
 * Keeps records in memory, one typed column per field, and serves them to the TDataSet base
 * through a cursor. Three numbers lead to a record: its row in the columns, its position among the
 * records shown, and its id, which stays while the other two shift. Buffers and bookmarks carry
 * the id; RowOfId turns it into a row, ViewPosOfRow turns that into a position, and ViewRow goes
 * from position back to row. Deleting only marks a row, so code that needs rows without gaps calls
 * Compact first and takes row numbers afterwards.
 */
#include "db/MemDataSet.h"

#include <algorithm>
#include <charconv>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TMemDataSet)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TMemQuery) {
  p.Object("Params", &TMemQuery::Params, nullptr, TParams::StaticClass());
  p.Str("SQL", &TMemQuery::SQL, &TMemQuery::SetSQL);
}

namespace {
// Decides how a field's cells are stored. Booleans share the integer cells, dates the
// floating-point ones, and memos and binary data the text ones; ReadCell restores the variant type
// from the field type. Types not named here keep whole variants in others_.
TMemColumnKind KindOf(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftBoolean:
      return TMemColumnKind::Int;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftDate: case ftTime: case ftDateTime:
    case ftTimeStamp:
      return TMemColumnKind::Float;
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo: case ftBlob:
    case ftGraphic: case ftBytes: case ftVarBytes: case ftGuid: case ftOraClob: case ftOraBlob:
    case ftTypedBinary:
      return TMemColumnKind::Text;
    default:
      return TMemColumnKind::Other;
  }
}
}  // namespace

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner) {}
TMemDataSet::~TMemDataSet() {
  // Closing while being destroyed calls no user handlers.
  Destroying();
  // An exception leaving a destructor would end the program, so one raised by Close stops here.
  try {
    Close();
  } catch (...) {
  }
}

void TMemDataSet::AddFieldDef(const String& name, TFieldType type, Integer size, bool required) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
  for (const TColumnDef& d : defs_)
    if (AnsiSameText(d.Name, name)) DatabaseError("Duplicate field name '" + name + "'", this);
  (void)required;
  // The rows go first: a new column starts with no cells, which fits only when rows_ is 0. The
  // three lists below then grow together, since one index serves them all.
  EmptyDataSet();
  defs_.push_back({name, type, size});
  columns_.push_back(std::make_shared<TMemColumn>(KindOf(type)));
  others_.emplace_back();
}

void TMemDataSet::ClearFieldDefs() {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
  defs_.clear();
  columns_.clear();
  others_.clear();
  EmptyDataSet();
}

// A count above one means that a reader holds the column, so the change goes to a fresh copy. Ask
// for the column again for each change instead of keeping the reference, as a reader may take hold
// in between.
TMemColumn& TMemDataSet::Writable(std::size_t col) {
  std::shared_ptr<TMemColumn>& c = columns_[col];
  if (c.use_count() > 1) c = std::make_shared<TMemColumn>(*c);
  return *c;
}

void TMemDataSet::EmptyDataSet() {
  // Not under a fetch of its own, which reads the rows on.
  if (Active()) CheckNotReading();
  RecordsChanged();
  // New columns: a reader that shares the old ones keeps them as they are.
  for (auto& c : columns_) c = std::make_shared<TMemColumn>(c->Kind());
  for (auto& o : others_) o.clear();
  // nextId_ is left as it is, so a bookmark from before does not name a new record: after five
  // appended rows are emptied, the next one gets id 5, not 0.
  ids_.clear();
  idsIdentity_ = true;
  rows_ = 0;
  view_.clear();
  gone_.clear();
  goneCount_ = 0;
  places_.Clear();
  idIndex_.clear();
  idIndexValid_ = false;
  idsAscending_ = true;
  if (Active()) {
    cursor_ = -1;
    First();
  }
}

void TMemDataSet::AppendRow(const std::vector<Variant>& values) {
  if (Active() && State() != dsBrowse) DatabaseError("Dataset not in browse mode", this);
  Compact();
  // Read after Compact, which lowers rows_ when it removes gone rows.
  std::size_t row = rows_;
  RecordsChanged();
  InsertRow(row);
  // InsertRow has made every cell null, so empty and null values need no write. A short list
  // leaves the remaining columns null, and values beyond the last column are ignored.
  for (std::size_t c = 0; c < columns_.size() && c < values.size(); ++c)
    if (!VarIsEmpty(values[c]) && !VarIsNull(values[c])) WriteCell(row, c, values[c]);
  if (filtering_) RebuildView();
}

// Each column must already hold exactly the given number of rows, as nothing here checks it. Ids
// start again at 0, so bookmarks taken before the load may name other records.
void TMemDataSet::LoadColumns(std::vector<TColumnDef> defs, std::vector<TMemColumn> columns, std::size_t rows) {
  RecordsChanged();
  defs_ = std::move(defs);
  columns_.clear();
  for (TMemColumn& c : columns) columns_.push_back(std::make_shared<TMemColumn>(std::move(c)));
  others_.assign(defs_.size(), {});
  // A column of kind Other brings no variants with it, so its cells read as Null until they are
  // written.
  for (std::size_t c = 0; c < defs_.size(); ++c)
    if (Column(c).Kind() == TMemColumnKind::Other) others_[c].assign(rows, Null());
  ids_.clear();
  idsIdentity_ = true;
  rows_ = rows;
  nextId_ = Int64(rows);
  idsAscending_ = true;
  idIndexValid_ = false;
  view_.clear();
  gone_.clear();
  goneCount_ = 0;
  places_.Clear();
}

// The rows compacted (no row gone).
void TMemDataSet::InsertRow(std::size_t row) {
  // Every column gets a null cell at the same row, and others_ shifts along with it, so that one
  // row number stays right for all of them.
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    TMemColumn& col = Writable(c);
    if (row == col.Count()) col.AppendNull();
    else col.InsertNull(row);
    if (col.Kind() == TMemColumnKind::Other) others_[c].insert(others_[c].begin() + std::ptrdiff_t(row), Null());
  }
  // A new id is higher than all before it, so one put in the middle breaks the order: inserting at
  // row 1 of ids 0, 1, 2 gives 0, 3, 1, 2. RowOfAnyId may then no longer search by halves.
  if (row != rows_) idsAscending_ = false;
  // Ids can stay implied only while the next id equals the next row. With three rows and nextId_
  // 3, an append gets id 3 at row 3 and ids_ stays empty.
  if (idsIdentity_ && row == rows_ && nextId_ == Int64(rows_)) {
    ++nextId_;
  } else {
    // Must run before rows_ grows: it writes out the ids of the old rows, and the new id is then
    // put among them.
    KeepIds();
    ids_.insert(ids_.begin() + std::ptrdiff_t(row), nextId_++);
  }
  ++rows_;
  idIndexValid_ = false;
}

// ---------------------------------------------------------------------------------------------
// Rows, ids and the filtered view

Integer TMemDataSet::RowOfId(Int64 id) const {
  // A gone row keeps its id (in ids_, or as its row) until the rows are compacted.
  Integer row = RowOfAnyId(id);
  return row >= 0 && Gone(std::size_t(row)) ? -1 : row;
}

// Tries the cheapest way first: the id as the row itself, then the id's own place in ids_, then a
// binary search, and last a hash index.
Integer TMemDataSet::RowOfAnyId(Int64 id) const {
  if (id < 0) return -1;
  if (idsIdentity_) return std::size_t(id) < rows_ ? Integer(id) : -1;
  // Ids are unique, so a match here is the answer. In ids 0, 1, 3, id 1 is found at once, while id
  // 3 lies past the end of this test and is found by the search below at row 2.
  if (std::size_t(id) < ids_.size() && ids_[std::size_t(id)] == id) return Integer(id);
  if (idsAscending_) {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return it != ids_.end() && *it == id ? Integer(it - ids_.begin()) : -1;
  }
  // Built by the first lookup that needs it after rows have moved. A deletion leaves it valid,
  // because the row stays in place until CompactRows.
  if (!idIndexValid_) {
    idIndex_.clear();
    for (std::size_t i = 0; i < ids_.size(); ++i) idIndex_[ids_[i]] = Integer(i);
    idIndexValid_ = true;
  }
  auto it = idIndex_.find(id);
  return it == idIndex_.end() ? -1 : it->second;
}

// Writes out the ids that were implied by the row numbers. Call it before rows move or rows_
// changes, or the ids would be taken from the wrong rows.
void TMemDataSet::KeepIds() {
  if (!idsIdentity_) return;
  ids_.resize(rows_);
  for (std::size_t i = 0; i < rows_; ++i) ids_[i] = Int64(i);
  idsIdentity_ = false;
}

Integer TMemDataSet::ViewCount() const {
  if (goneCount_ != 0) return Integer(places_.Taken());
  return filtering_ ? Integer(view_.size()) : Integer(rows_);
}

// The position must be from 0 to ViewCount() - 1. With rows 0 to 4 unfiltered and row 1 gone,
// position 1 is place 2 and so row 2; while filtering, the place is an index into view_ instead.
std::size_t TMemDataSet::ViewRow(Integer pos) const {
  std::size_t place = goneCount_ != 0 ? places_.Find(std::size_t(pos)) : std::size_t(pos);
  return filtering_ ? view_[place] : place;
}

std::ptrdiff_t TMemDataSet::PlaceOfRow(std::size_t row) const {
  if (!filtering_) return std::ptrdiff_t(row);
  // The view's rows are in ascending order, as RebuildView adds them in row order and CompactRows
  // keeps that order, so a binary search works.
  auto it = std::lower_bound(view_.begin(), view_.end(), row);
  return it != view_.end() && *it == row ? it - view_.begin() : -1;
}

Integer TMemDataSet::ViewPosOfRow(std::size_t row) const {
  std::ptrdiff_t place = PlaceOfRow(row);
  if (place < 0 || goneCount_ == 0) return Integer(place);
  // Gone places before the row do not count: with row 1 gone, row 2 is at position 1.
  return Integer(places_.TakenBefore(std::size_t(place)));
}

void TMemDataSet::Compact() const {
  // The rows that a reader sees stay the same: only their places in the storage change.
  if (goneCount_ != 0) const_cast<TMemDataSet*>(this)->CompactRows();
}

// Row numbers taken before this call are out of date after it, but ids are not. rows_ keeps the
// old count until all lists have been walked.
void TMemDataSet::CompactRows() {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    // A column that a reader holds is copied first (Writable): the reader keeps its rows.
    Writable(c).EraseRows(gone_);
    if (Column(c).Kind() != TMemColumnKind::Other) continue;
    std::vector<Variant>& values = others_[c];
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows_; ++r)
      if (!gone_[r]) values[kept++] = std::move(values[r]);
    values.resize(kept);
  }
  // Once rows close up, a row number no longer equals its id, so implied ids are written out
  // first. With row 1 of four gone, the ids become 0, 2, 3, still ascending.
  KeepIds();
  std::size_t kept = 0;
  for (std::size_t r = 0; r < rows_; ++r)
    if (!gone_[r]) ids_[kept++] = ids_[r];
  ids_.resize(kept);
  idIndexValid_ = false;
  // The view's rows, in order, take their new numbers: each moves down by the gone rows before it.
  std::size_t goneBefore = 0, r = 0, kept_view = 0;
  // With rows 0 and 3 gone, a view of 1, 3, 4 becomes 0, 2: row 1 moves down by one, row 3 drops
  // out and row 4 moves down by two. Writing in place works because kept_view never passes the
  // entry being read.
  for (std::size_t row : view_) {
    for (; r < row; ++r) goneBefore += gone_[r];
    if (!gone_[row]) view_[kept_view++] = row - goneBefore;
  }
  view_.resize(kept_view);
  rows_ = kept;
  gone_.clear();
  goneCount_ = 0;
  places_.Clear();
}

void TMemDataSet::RebuildView() {
  Compact();
  // Filtered without a handler or a filter text accepts everything, so no view is kept and
  // positions map straight to rows.
  filtering_ = Filtered() && (OnFilterRecord || !Filter().empty());
  view_.clear();
  if (!filtering_) return;
  // OnFilterRecord may free the data set: the rows are read on from the whole object.
  TInOperation op(this);
  TRecordBuffer buf;
  try {
    for (std::size_t r = 0; r < rows_; ++r) {
      buf.Pos = IdOfRow(r);
      // One buffer serves all rows, so the calculated values of the row before must not stay in
      // it.
      buf.CalcValues.clear();
      if (RecordAccepted(buf)) view_.push_back(r);
      // A handler that freed the data set ends the filtering: the freed set asks no more.
      if (IsFreed()) return;
    }
  } catch (...) {
    // A handler that raised: the records are shown unfiltered (rows may have moved since the
    // view was last made) until the filter changes again.
    filtering_ = false;
    view_.clear();
    throw;
  }
}

void TMemDataSet::FilterChanged() {
  RebuildView();
  // Positions in the old view mean nothing in the new one, so the cursor goes before the first
  // record.
  cursor_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Cells

Variant TMemDataSet::ReadCell(std::size_t row, std::size_t col) const {
  const TMemColumn& c = Column(col);
  if (c.IsNull(row)) return Null();
  switch (c.Kind()) {
    case TMemColumnKind::Int: {
      int64_t v = c.Int(row);
      // The cell holds 64 bits whatever the field type; the cast gives the variant the width of
      // the field. ftInteger and ftAutoInc take the default of 32 bits.
      switch (defs_[col].Type) {
        case ftBoolean: return Variant(v != 0);
        case ftSmallint: return Variant(int16_t(v));
        case ftWord: return Variant(uint16_t(v));
        case ftLargeint: return Variant(Int64(v));
        default: return Variant(int32_t(v));
      }
    }
    case TMemColumnKind::Float: {
      double v = c.Float(row);
      switch (defs_[col].Type) {
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return VarFromDateTime(v);
        // Only ftBCD comes back as Currency. ftCurrency and ftFMTBcd fall to the default and are
        // read as plain doubles.
        case ftBCD: return Variant(Currency(v));
        default: return Variant(v);
      }
    }
    case TMemColumnKind::Text:
      return Variant(String(c.Text(row)));
    case TMemColumnKind::Other:
      return others_[col][row];
  }
  return Null();
}

void TMemDataSet::WriteCell(std::size_t row, std::size_t col, const Variant& value) {
  TMemColumn& c = Writable(col);
  if (VarIsNull(value) || VarIsEmpty(value)) {
    c.SetNull(row);
    // The null mark alone would hide the old variant, but it would still be held in others_.
    if (c.Kind() == TMemColumnKind::Other) others_[col][row] = Null();
    return;
  }
  switch (c.Kind()) {
    case TMemColumnKind::Int:
      // A boolean goes through AsBoolean, so that true is stored as 1 whatever number the variant
      // would give.
      c.SetInt(row, defs_[col].Type == ftBoolean ? (value.AsBoolean() ? 1 : 0) : value.AsInt64());
      break;
    case TMemColumnKind::Float:
      c.SetFloat(row, VarType(value) == varDate ? value.AsDateTime() : value.AsDouble());
      break;
    case TMemColumnKind::Text:
      c.SetText(row, VarToStr(value));
      break;
    case TMemColumnKind::Other:
      // The column itself only records that the cell is not null, which ReadCell tests first; the
      // value is in others_.
      c.SetOther(row);
      others_[col][row] = value;
      break;
  }
}

Variant TMemDataSet::GetStoredValue(const TRecordBuffer& buf, Integer fieldNo) const {
  Integer row = RowOfId(buf.Pos);
  // Field numbers start at 1. Number 0 wraps round to the largest size_t, so the range test below
  // turns it away along with numbers that are too high.
  std::size_t col = std::size_t(fieldNo - 1);
  if (row < 0 || col >= columns_.size()) return Null();
  return ReadCell(std::size_t(row), col);
}

// Gives the cell as stored, without the field type applied: a boolean arrives as 0 or 1 and a date
// as a double. False means no such record or column, or a value of kind Other; a null cell is a
// success with kind Null.
bool TMemDataSet::GetStoredCell(const TRecordBuffer& buf, Integer fieldNo, TStoredCell& cell) const {
  Integer row = RowOfId(buf.Pos);
  std::size_t col = std::size_t(fieldNo - 1);
  if (row < 0 || col >= columns_.size()) return false;
  const TMemColumn& c = Column(col);
  if (c.IsNull(std::size_t(row))) {
    cell.Kind = TStoredCell::TKind::Null;
    return true;
  }
  switch (c.Kind()) {
    case TMemColumnKind::Int:
      cell.Kind = TStoredCell::TKind::Int;
      cell.IntValue = c.Int(std::size_t(row));
      return true;
    case TMemColumnKind::Float:
      cell.Kind = TStoredCell::TKind::Float;
      cell.FloatValue = c.Float(std::size_t(row));
      return true;
    case TMemColumnKind::Text:
      cell.Kind = TStoredCell::TKind::Text;
      cell.TextValue = c.Text(std::size_t(row));
      return true;
    case TMemColumnKind::Other: break;
  }
  return false;
}

bool TMemDataSet::GetStoredRecordList(TStoredRecords& records) const {
  Compact();
  records.Count = std::size_t(ViewCount());
  // A null Rows says that the records are rows 0 to Count - 1 in order, which holds only because
  // Compact has run. Otherwise it points into view_ and is good until the view next changes.
  records.Rows = filtering_ ? view_.data() : nullptr;
  return true;
}

const TMemColumn* TMemDataSet::GetStoredColumn(Integer fieldNo) const {
  std::size_t col = std::size_t(fieldNo - 1);
  if (col >= columns_.size() || Column(col).Kind() == TMemColumnKind::Other) return nullptr;
  Compact();
  // Taken after Compact, which may put a copy in the column's place. This plain pointer does not
  // raise the share count, so a later write can change the column under it; GetHeldStoredColumn
  // gives one that keeps its values.
  return columns_[col].get();
}

bool TMemDataSet::GetStoredColumnKind(Integer fieldNo, TMemColumnKind& kind) const {
  std::size_t col = std::size_t(fieldNo - 1);
  if (col >= columns_.size() || Column(col).Kind() == TMemColumnKind::Other) return false;
  kind = Column(col).Kind();
  return true;
}

bool TMemDataSet::GetHeldStoredColumn(Integer fieldNo, TMemColumnHold& hold) const {
  // The call also compacts the rows, so the column shared below has no gone rows in it. From then
  // on Writable sees the second owner and copies before a change.
  if (GetStoredColumn(fieldNo) == nullptr) return false;
  hold.Column = columns_[std::size_t(fieldNo - 1)];
  return true;
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TMemDataSet::InternalOpen() {
  Compact();
  for (const TColumnDef& d : defs_) FieldDefs()->Add(d.Name, d.Type, d.Size);
  // The rows are not touched by opening or closing, so records appended while closed are shown at
  // once.
  cursorOpen_ = true;
  filtering_ = false;
  cursor_ = -1;
}

void TMemDataSet::InternalClose() {
  // Must come before filtering_ is cleared: places_ counts entries of view_ while filtering, and
  // would be read as counting rows afterwards.
  Compact();
  cursorOpen_ = false;
  filtering_ = false;
  view_.clear();
  cursor_ = -1;
}

TGetResult TMemDataSet::GetRecord(TRecordBuffer& buf, TGetMode mode) {
  Integer count = ViewCount();
  switch (mode) {
    case gmNext:
      // With three records, a step from position 2 sets the cursor to 3, after the last, so that
      // gmPrior then returns to 2. An empty set gives grEOF at once, and the buffer is left as it
      // was.
      if (cursor_ >= count - 1) {
        cursor_ = count;
        return grEOF;
      }
      ++cursor_;
      break;
    case gmPrior:
      if (cursor_ <= 0) {
        cursor_ = -1;
        return grBOF;
      }
      // The view may have shrunk since the cursor was set; without this the step back could still
      // land past the last record.
      if (cursor_ > count) cursor_ = count;
      --cursor_;
      break;
    case gmCurrent:
      if (cursor_ < 0 || cursor_ >= count) return grError;
      break;
  }
  // The buffer gets the id, not the row, so it still finds its record after rows have moved.
  buf.Pos = IdOfRow(ViewRow(cursor_));
  return grOK;
}

void TMemDataSet::InternalSetToRecord(const TRecordBuffer& buf) {
  Integer row = RowOfId(buf.Pos);
  // A record that is gone, or filtered out below, leaves the cursor where it is.
  if (row < 0) return;
  Integer pos = ViewPosOfRow(std::size_t(row));
  if (pos >= 0) cursor_ = pos;
}

// A bookmark is the record's id in decimal digits; it stays valid across inserts and deletes
// of other records.
TBookmarkStr TMemDataSet::GetBookmarkStr(const TRecordBuffer& buf) const { return std::to_string(buf.Pos); }

bool TMemDataSet::ParseBookmark(const TBookmarkStr& bookmark, Int64& id) const {
  if (bookmark.empty()) return false;
  auto r = std::from_chars(bookmark.data(), bookmark.data() + bookmark.size(), id);
  // The whole text must be digits, so "12x" fails although from_chars has by then set id to 12.
  // Use id only when the result is true.
  return r.ec == std::errc() && r.ptr == bookmark.data() + bookmark.size();
}

bool TMemDataSet::BookmarkValid(const TBookmarkStr& bookmark) const {
  Int64 id;
  if (!Active() || !ParseBookmark(bookmark, id)) return false;
  Integer row = RowOfId(id);
  // A record that exists but is filtered out has no position, so its bookmark is not valid either.
  return row >= 0 && ViewPosOfRow(std::size_t(row)) >= 0;
}

Integer TMemDataSet::CompareBookmarks(const TBookmarkStr& a, const TBookmarkStr& b) const {
  if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
  Int64 ia, ib;
  if (!ParseBookmark(a, ia) || !ParseBookmark(b, ib)) return TDataSet::CompareBookmarks(a, b);
  Integer ra = RowOfId(ia), rb = RowOfId(ib);
  // Order follows the rows, not the ids. With ids 0, 3, 1 in row order, bookmark "3" comes before
  // "1". An id without a record has row -1 and sorts before those that have one.
  return ra < rb ? -1 : (ra == rb ? 0 : 1);
}

void TMemDataSet::InternalGotoBookmark(const TBookmarkStr& bookmark) {
  Int64 id;
  Integer row = ParseBookmark(bookmark, id) ? RowOfId(id) : -1;
  Integer pos = row >= 0 ? ViewPosOfRow(std::size_t(row)) : -1;
  // Text that does not parse, a record that is gone and one that is filtered out all end here,
  // with the cursor not yet moved.
  if (pos < 0) DatabaseError("Record not found", this);
  cursor_ = pos;
}

Integer TMemDataSet::RecordCount() const { return Active() ? ViewCount() : 0; }

Integer TMemDataSet::RecNo() const {
  if (!Active() || State() == dsInsert) return 0;
  TRecordBuffer* buf = ReadBuffer();
  if (buf == nullptr) return 0;
  // A change applied by a bound control asks the number of the cursor's record several times.
  const bool browsing = State() == dsBrowse;
  // Finding a row and its position may take searches; the same id under the same stamp gives the
  // same number, so they are skipped.
  if (browsing && buf->Pos == recNoId_ && RecordsStamp() == recNoStamp_) return recNo_;
  Integer row = RowOfId(buf->Pos);
  Integer pos = row >= 0 ? ViewPosOfRow(std::size_t(row)) : -1;
  if (browsing) {
    recNoId_ = buf->Pos;
    recNoStamp_ = RecordsStamp();
    recNo_ = pos + 1;
  }
  // Numbers start at 1, so a position of -1, for a record gone or filtered out, gives 0.
  return pos + 1;
}

void TMemDataSet::SetRecNo(Integer value) {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return;
  Integer count = ViewCount();
  // Also guards the clamp below, whose bounds must not cross: with no records they would be 1 and
  // 0.
  if (count == 0) return;
  value = std::clamp(value, 1, count);
  if (value == RecNo()) return;
  if (BeforeScroll) BeforeScroll(this);
  if (!Continues(dsBrowse)) return;
  // The count is asked again because BeforeScroll may have removed records. If none are left, the
  // cursor becomes -1.
  cursor_ = std::min(value, ViewCount()) - 1;
  Resync(true, false);
  if (AfterScroll && !IsFreed()) AfterScroll(this);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TMemDataSet::InternalPost() {
  TRecordBuffer* buf = ActiveBuffer();
  std::size_t row;
  // An insertion moves the rows after it: the gone ones leave first.
  if (State() != dsEdit) Compact();
  if (State() == dsEdit) {
    Integer r = RowOfId(buf->Pos);
    if (r < 0) DatabaseError("Record not found", this);
    row = std::size_t(r);
  } else {
    // An inserted record goes before the record it was inserted at; appended at the end.
    Integer before = buf->Flag == bfEOF ? -1 : RowOfId(buf->Pos);
    // Inserted at row 2 of five, the record takes row 2 and the old row 2 becomes row 3. With no
    // row to insert before, it takes row 5, the end.
    row = before < 0 ? rows_ : std::size_t(before);
    InsertRow(row);
    // The buffer takes the id that InsertRow gave, by which RowOfId finds the record again after
    // the view is rebuilt.
    buf->Pos = IdOfRow(row);
  }
  for (std::size_t c = 0; c < columns_.size() && c < buf->Values.size(); ++c) WriteCell(row, c, buf->Values[c]);
  if (filtering_) {
    // Made again, the view leaves no row gone: the record's row may have moved.
    RebuildView();
    row = std::size_t(RowOfId(buf->Pos));
  }
  Integer pos = ViewPosOfRow(row);
  // A record that its own filter now rejects has no position, and the cursor is then only kept
  // within the view.
  if (pos >= 0) cursor_ = pos;
  else cursor_ = std::min(cursor_, ViewCount() - 1);
}

void TMemDataSet::InternalDelete() {
  TRecordBuffer* buf = ActiveBuffer();
  Integer r = RowOfId(buf->Pos);
  if (r < 0) DatabaseError("Record not found", this);
  std::size_t row = std::size_t(r);
  // Taken while the row still counts; once it is marked gone, its own position could not be told
  // from that of the next record.
  Integer pos = ViewPosOfRow(row);
  // The row stays, gone, and leaves the view's places; the other records keep their place in
  // the filter without the filter being asked of every record again.
  if (goneCount_ == 0) {
    // The first deletion since a compaction sets up both lists. places_ covers the view's entries
    // or all rows, so the filter must not be switched without a Compact while rows are gone.
    gone_.assign(rows_, false);
    places_.Assign(filtering_ ? view_.size() : rows_);
  }
  gone_.set(row, true);
  ++goneCount_;
  if (pos >= 0) places_.Free(std::size_t(PlaceOfRow(row)));
  // Compacts once more than half of the rows are gone: of ten rows, five gone leave the storage
  // alone and the sixth closes it up to four.
  if (goneCount_ > rows_ - goneCount_) CompactRows();
  Integer count = ViewCount();
  // The next record has moved into the deleted one's position, so the cursor stays there. After
  // deleting the last record it goes to the new last, or to -1 when none is left.
  cursor_ = pos < 0 ? std::min(cursor_, count - 1) : std::min(pos, count - 1);
}

// ---------------------------------------------------------------------------------------------
// Searching without moving through the records one by one

Integer TMemDataSet::FindRow(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  // The result is the position of the first match in view order, -1 when no record matches, or -2
  // when a key field is not a stored column and the caller must use the base's search.
  std::vector<TField*> list;
  GetFieldList(list, keyFields);
  for (TField* f : list)
    if (f->FieldNo() <= 0) return -2;  // calculated fields: the base walks the records
  std::vector<Variant> wanted;
  if (list.size() == 1 && !VarIsArray(keyValues)) {
    wanted.push_back(keyValues);
  } else {
    // Several fields, or one field given an array, take one element per field in order, counted
    // from the array's own low bound.
    Integer lo = VarArrayLowBound(keyValues, 1);
    for (std::size_t i = 0; i < list.size(); ++i) wanted.push_back(keyValues.GetElement(lo + Integer(i)));
  }
  const bool caseless = options.Contains(loCaseInsensitive);
  const bool partial = options.Contains(loPartialKey);
  Integer count = ViewCount();
  for (Integer pos = 0; pos < count; ++pos) {
    std::size_t row = ViewRow(pos);
    bool ok = true;
    for (std::size_t i = 0; i < list.size() && ok; ++i) {
      Variant have = ReadCell(row, std::size_t(list[i]->FieldNo() - 1));
      const Variant& want = wanted[i];
      bool wantNull = VarIsNull(want) || VarIsEmpty(want);
      if (wantNull || VarIsNull(have)) {
        // Null matches only Null, and an empty value counts as Null here.
        ok = wantNull && VarIsNull(have);
        continue;
      }
      // One text side is enough to compare as text, so the number 12 matches "12".
      if (VarIsStr(have) || VarIsStr(want)) {
        String a = VarToStr(have), b = VarToStr(want);
        // The stored text is cut to the length of the key: "Smithson" becomes "Smith" for the key
        // "Smith" and matches. Values that are not text ignore this option.
        if (partial && a.size() > b.size()) a.resize(b.size());
        ok = caseless ? AnsiSameText(a, b) : a == b;
      } else {
        try {
          ok = VarCompareValue(have, want) == vrEqual;
        } catch (const EVariantError&) {
          // Values that cannot be compared count as different, so one such cell does not stop the
          // search.
          ok = false;
        }
      }
    }
    if (ok) return pos;
  }
  return -1;
}

bool TMemDataSet::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  TInOperation op(this);
  CheckBrowseMode();
  if (!Continues(dsBrowse)) return false;
  Integer pos = FindRow(keyFields, keyValues, options);
  if (pos == -2) return TDataSet::Locate(keyFields, keyValues, options);
  // Nothing found means no scroll events and no cursor move.
  if (pos < 0) return false;
  if (BeforeScroll) BeforeScroll(this);
  if (!Continues(dsBrowse)) return false;
  // The handler may have changed the records: the record is looked for again.
  pos = FindRow(keyFields, keyValues, options);
  if (pos < 0) return false;
  cursor_ = pos;
  Resync(true, true);
  if (AfterScroll && !IsFreed()) AfterScroll(this);
  return true;
}

// Reads straight from the found row, so neither the cursor nor the scroll events are involved. The
// match is exact, as no options are passed.
Variant TMemDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  CheckActive();
  Integer pos = FindRow(keyFields, keyValues, {});
  if (pos == -2) return TDataSet::Lookup(keyFields, keyValues, resultFields);
  if (pos < 0) return Null();
  std::vector<TField*> list;
  GetFieldList(list, resultFields);
  std::size_t row = ViewRow(pos);
  std::vector<Variant> values;
  // A result field that is not stored gives Null here, as only the columns are read. One field
  // returns its bare value, several return an array in field order.
  for (TField* f : list) values.push_back(f->FieldNo() > 0 ? ReadCell(row, std::size_t(f->FieldNo() - 1)) : Null());
  return values.size() == 1 ? values[0] : VarArrayOf(values);
}

// The parameters are made with the query and owned by it. SetSQL only stores the text, so changing
// it leaves the records as they are.
TMemQuery::TMemQuery(TComponent* owner) : TMemDataSet(owner), params_(MakeOwned<TParams>()) {}

}  // namespace korvan
