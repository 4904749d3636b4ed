// The controller's sorting and grouping interface, record comparison, selection, bookmarks,
// saved selection keys and its filter criteria.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "data/cxCustomData.h"
#include "data/cxDataConsts.h"
#include "data/cxDataSortKeys.h"
#include "data/cxDataUtils.h"
#include "data/cxFilterConsts.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

// =============================================================================================
// Sorting

TcxDataSortOrder TcxCustomDataController::ItemSortOrder(int itemIndex) {
  // Sorting entries are looked up before grouping entries, so an item found in both lists reports
  // its sorting order. An item found in neither reports soNone.
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  int i = info_->SortingFields().Find(f);
  if (i != -1) return info_->SortingFields().Items(i).SortOrder;
  i = info_->GroupingFields().Find(f);
  if (i != -1) return info_->GroupingFields().Items(i).SortOrder;
  return soNone;
}

int TcxCustomDataController::ItemSortIndex(int itemIndex) {
  // The position counts entries of the sorting list only. A grouped item without an entry there
  // gives -1 even though ItemSortOrder reports an order for it, and ChangeItemSortIndex relies on
  // that difference.
  return info_->SortingFields().Find(FieldOfItem(itemIndex));
}

void TcxCustomDataController::ChangeItemSortOrder(int itemIndex, TcxDataSortOrder order) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  // The current order is read from the sorting list alone, not through ItemSortOrder. A grouped
  // item without a sorting entry therefore counts as soNone here, and asking for the order its
  // grouping already has still goes through to SetSortOrder.
  int i = info_->SortingFields().Find(f);
  TcxDataSortOrder cur = i == -1 ? soNone : info_->SortingFields().Items(i).SortOrder;
  if (cur == order) return;
  // The edit is posted before the order changes, and only once a change is certain: asking for the
  // order already in place leaves an edit alone.
  PostIfEditing();
  sortingChanged_ = true;
  info_->SetSortOrder(f, order);
}

void TcxCustomDataController::ChangeItemSortIndex(int itemIndex, int position) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  if (ItemSortIndex(itemIndex) == position) return;
  // The steps below may change the order and then the position. The update bracket joins them, and
  // the Finally object closes it on the early return and on an exception too.
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  // A grouped item sorted ascending and sent to position -1 has its order set to soNone instead of
  // being moved, and the method ends there.
  if (groups_->LevelOfItem(itemIndex) != -1 && ItemSortOrder(itemIndex) == soAscending && position == -1) {
    ChangeItemSortOrder(itemIndex, soNone);
    return;
  }
  // An item must have a sorting entry before it can be given a position. A grouped item is entered
  // with the order of its grouping. An item neither sorted nor grouped passes soNone, which
  // ChangeItemSortOrder returns from at once, so the next line then does nothing for it.
  if (ItemSortIndex(itemIndex) == -1) ChangeItemSortOrder(itemIndex, ItemSortOrder(itemIndex));
  if (ItemSortOrder(itemIndex) != soNone) info_->ChangeSortIndex(f, position);
}

void TcxCustomDataController::ClearSorting(bool keepGrouping) { info_->ClearSorting(keepGrouping); }

// =============================================================================================
// Comparison

int TcxCustomDataController::CompareByField(int record1, int record2, TcxCustomDataField* field) {
  // The shortest route compares the stored values directly. It is taken when the field needs no
  // conversion, display text or compare of its own, and there is either no OnCompare handler or
  // the field is internal.
  if (!UseControllerCompare(field) && (!OnCompare || field->IsInternal()))
    return CompareRecordValues(record1, record2, field);
  // The provider's own compare function is asked only for two real records. A negative index, such
  // as a key record may have, falls through to the comparison by values, and so does every
  // comparison while an OnCompare handler is set.
  if (!OnCompare && IsProviderMode() && provider_->CustomDataSource()->IsNativeCompareFunc() && record1 >= 0 &&
      record2 >= 0)
    return provider_->NativeCompare(record1, record2, field);
  Variant v1 = GetComparedValue(record1, field);
  Variant v2 = GetComparedValue(record2, field);
  // A sort whose compare handler freed the controller goes on by the values alone.
  if (OnCompare && !IsFreed()) {
    // The handler's answer starts at 0, so a handler that leaves it alone declares the two records
    // equal.
    int compare = 0;
    OnCompare(this, record1, record2, field->Index(), v1, v2, compare);
    return compare;
  }
  if (v1.IsString() && v2.IsString()) {
    // The text options apply only when both values are strings. With neither option set, or with a
    // Null on one side, the pair falls through to CompareVariantValues. Ignoring case without the
    // ANSI option means upper-casing both texts and comparing the results.
    bool ansi = options_.Contains(dcoAnsiSort);
    bool ci = options_.Contains(dcoCaseInsensitive);
    if (ansi && ci) return AnsiCompareText(v1.StrRef(), v2.StrRef());
    if (ansi) return AnsiCompareStr(v1.StrRef(), v2.StrRef());
    if (ci) return CompareStr(AnsiUpperCase(v1.StrRef()), AnsiUpperCase(v2.StrRef()));
  }
  return CompareVariantValues(v1, v2);
}

int TcxCustomDataController::CompareWithSortOrder(int record1, int record2, bool, const TcxSortingFieldEntry& entry) {
  int r = CompareByField(record1, record2, entry.Field);
  // Descending order is the ascending result with its sign turned, so equal records stay equal in
  // both directions.
  return entry.SortOrder == soDescending ? -r : r;
}

Variant TcxCustomDataController::GetComparedValue(int recordIndex, TcxCustomDataField* field) {
  // Mark 2 asks for the display text instead of the value. A field whose index lies outside the
  // item range has no item to format it and compares as an empty text.
  if (field->CompareMark() == 2) {
    int item = field->Index();
    return Variant(item >= 0 && item < GetItemCount() ? GetDisplayTextByField(recordIndex, field) : String());
  }
  return GetValueByField(recordIndex, field);
}

bool TcxCustomDataController::UseControllerCompare(TcxCustomDataField* field) {
  // A mark other than 0 is an answer worked out earlier: positive means compare here, negative
  // means compare the stored values. FindKeyRecord sets it so that the tests below are not
  // repeated for each record. A mark left behind after a pass would keep answering after the
  // options had changed.
  if (field->CompareMark() != 0) return field->CompareMark() > 0;
  if (field->ValueCompare() || NeedConversion(field) || IsSortByDisplayText(field)) return true;
  // In provider mode, a field with no special needs is compared here only when the data source
  // does not compare natively.
  if (IsProviderMode()) return !provider_->CustomDataSource()->IsNativeCompare();
  return false;
}

bool TcxCustomDataController::NeedConversion(TcxCustomDataField* field) {
  // Only the ANSI and case options make texts compare differently from their stored form, so
  // without them no field needs conversion.
  if (!options_.Contains(dcoAnsiSort) && !options_.Contains(dcoCaseInsensitive)) return false;
  TcxValueDef* def = field->ValueDef();
  // The value definition decides when there is one. Without it the value type class does, and
  // there a variant column counts as text too, since any of its values may be a string.
  if (def != nullptr) return def->TypeIsString();
  TcxValueTypeClass t = field->ValueTypeClass();
  return t != nullptr && (t->IsString() || t == TcxVariantValueType::Class());
}

bool TcxCustomDataController::IsSortByDisplayText(TcxCustomDataField* field) {
  // An internal find looks for values, so the display text sorting of an item is left out while
  // internalFind_ is set.
  if (internalFind_ || field->IsInternal()) return false;
  return GetItemSortByDisplayText(field->Index(), options_.Contains(dcoSortByDisplayText));
}

bool TcxCustomDataController::IsFilterItemSortByDisplayText(int itemIndex) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  // The value list asks with a default of true, whereas sorting asks with the dcoSortByDisplayText
  // option. Text fields under ANSI sorting go by display text here even when the item itself says
  // no.
  return GetItemSortByDisplayText(itemIndex, true) || (options_.Contains(dcoAnsiSort) && NeedConversion(f));
}

int TcxCustomDataController::FindKeyRecord(int keyRecord, const std::vector<TcxCustomDataField*>& fields) {
  // No key fields would make every record match, so an empty list finds nothing.
  if (fields.empty()) return -1;
  // Whether each field compares here or by stored values is settled once, before the scan. The
  // marks are cleared on every way out, including an exception from a compare, because
  // CompareByField reads them for other sorts as well.
  for (auto* f : fields) f->SetCompareMark(UseControllerCompare(f) ? 1 : -1);
  Finally unmark{[&fields] {
    for (auto* f : fields) f->SetCompareMark(0);
  }};
  // The scan runs in record order and gives the first match. A record is dropped at its first
  // differing field, so placing the most selective field first saves comparisons.
  for (int r = 0; r < GetRecordCount(); ++r) {
    bool match = true;
    for (auto* f : fields)
      if (CompareByField(r, keyRecord, f) != 0) {
        match = false;
        break;
      }
    if (match) return r;
  }
  return -1;
}

// =============================================================================================
// Selection

int TcxCustomDataController::CountSelectedRows() {
  if (multiSelect_) return info_->SelectedCount();
  // Without multiselect there is no list to count: the focused row is the selection as long as
  // focusedRowSelected_ is set. The result is then 0 or 1, and 0 when no row has the focus.
  return focusedRowSelected_ && FocusedRowIndex() != -1 ? 1 : 0;
}

int TcxCustomDataController::GetSelectedRowIndex(int index) {
  if (multiSelect_) return info_->SelectedRowIndex(index);
  // Without multiselect only index 0 can name a row. The result may still be -1 there, when no row
  // is focused, so callers must test it.
  return index == 0 && focusedRowSelected_ ? FocusedRowIndex() : -1;
}

bool TcxCustomDataController::IsRowSelected(int rowIndex) {
  if (multiSelect_) return info_->IsRowSelected(rowIndex);
  // The test against -1 matters when nothing is focused: rowIndex -1 would otherwise equal the
  // focused index and count as selected.
  return focusedRowSelected_ && rowIndex == FocusedRowIndex() && rowIndex != -1;
}

void TcxCustomDataController::ChangeRowSelection(int rowIndex, bool selected) {
  if (multiSelect_) info_->ChangeRowSelection(rowIndex, selected);
}

void TcxCustomDataController::ClearSelection() { info_->ClearSelection(); }

void TcxCustomDataController::SelectRows(int row1, int row2) {
  if (!multiSelect_) return;
  // The two ends may come in either order, as they do when the anchor lies below the row. Rows 7
  // and 3 select 3 to 7, and the reservation below is then 7 - 3 + 1 = 5 entries.
  if (row1 > row2) std::swap(row1, row2);
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  // Room for every row at once: the list grows by one entry a row.
  info_->Selection()->Reserve(std::size_t(info_->Selection()->Count()) + std::size_t(row2 - row1) + 1);
  for (int r = row1; r <= row2; ++r) info_->ChangeRowSelection(r, true);
}

void TcxCustomDataController::SelectAll() {
  // The test keeps an empty view from asking for the range 0 to -1, which SelectRows would swap
  // into -1 to 0.
  if (RowCount() > 0) SelectRows(0, RowCount() - 1);
}

void TcxCustomDataController::SelectFocusedRow() {
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  // Clearing and selecting share one update. Without multiselect SelectRows returns at once, so
  // the clearing is all that happens there.
  ClearSelection();
  if (FocusedRowIndex() != -1) SelectRows(FocusedRowIndex(), FocusedRowIndex());
}

int TcxCustomDataController::GetSelectionAnchorRowIndex() { return info_->Selection()->AnchorRowIndex(); }

void TcxCustomDataController::SetSelectionAnchor(int rowIndex) {
  // The index is checked before the anchor is stored, so a failed check leaves the earlier anchor
  // in place.
  info_->CheckRowIndex(rowIndex);
  info_->Selection()->SetAnchorRowIndex(rowIndex);
}

void TcxCustomDataController::ClearSelectionAnchor() { info_->ClearSelectionAnchor(); }

void TcxCustomDataController::SelectFromAnchor(int rowIndex, bool keepSelection) {
  if (!IsSelectionAnchorAssigned()) return;
  BeginInfoUpdate();
  Finally end{[this] { EndInfoUpdate(); }};
  // The anchor is read after the selection may have been cleared. With keepSelection the range is
  // added to the rows already selected.
  if (!keepSelection) ClearSelection();
  SelectRows(GetSelectionAnchorRowIndex(), rowIndex);
}

void TcxCustomDataController::ChangeFocusedRowSelected(bool value) {
  if (multiSelect_ || value == focusedRowSelected_) return;
  focusedRowSelected_ = value;
  if (FocusedRowIndex() != -1) {
    // The previous selection info is set by hand to the state being reported, one row at the
    // focus, before the change goes out. With no focused row the flag is still kept, but there is
    // no selection to report.
    prevSelectedCount_ = 1;
    prevSelectedRow_ = FocusedRowIndex();
    Change({dccSelection});
  }
}

void TcxCustomDataController::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  multiSelect_ = value;
  // The flag goes back to true on either switch, so a return to single selection begins with the
  // focused row selected.
  focusedRowSelected_ = true;
  {
    // This block closes the update before the summaries are looked at below. Switching on carries
    // the focused row over into the selection list, and switching off empties that list.
    BeginInfoUpdate();
    Finally end{[this] { EndInfoUpdate(); }};
    if (!value)
      info_->ClearSelection();
    else if (FocusedRowIndex() != -1)
      info_->ChangeRowSelection(FocusedRowIndex(), true);
  }
  // Only summaries counted over selected records depend on the mode, so others are not touched.
  TcxSummaryOptions o = summary_->Options();
  if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords)) summary_->Changed(false);
}

bool TcxCustomDataController::FocusSelectedRow(int index) {
  int row = GetSelectedRowIndex(index);
  // The focus change is attempted even for row -1, but the result is true only when a real row was
  // found and the focus actually arrived there.
  ChangeFocusedRowIndex(row);
  return row != -1 && FocusedRowIndex() == row;
}

// =============================================================================================
// Bookmark

bool TcxCustomDataController::SaveBookmark() {
  int r = FocusedRecordIndex();
  // The result tells whether the bookmark moved, not whether one exists. Saving on the record
  // already marked gives false, and so does saving with no focus when there was no bookmark.
  if (r == bookmarkRecordIndex_) return false;
  bookmarkRecordIndex_ = r;
  return true;
}

bool TcxCustomDataController::SaveBookmarkNotify() {
  bool changed = SaveBookmark();
  if (changed) Change({dccBookmark});
  return changed;
}

void TcxCustomDataController::ClearBookmarkNotify() {
  // Availability is compared before and after, so clearing a bookmark that was not set sends no
  // notice.
  bool was = IsBookmarkAvailable();
  ClearBookmark();
  if (was != IsBookmarkAvailable()) Change({dccBookmark});
}

bool TcxCustomDataController::IsBookmarkRow(int rowIndex) {
  return IsBookmarkAvailable() && RowInfoAt(rowIndex).RecordIndex == bookmarkRecordIndex_;
}

bool TcxCustomDataController::IsBookmarkAffected(int recordIndex) {
  // The bookmark is affected when its own record is the one named, or when that record is no
  // longer in the record list, for example after a filter dropped it. Passing -1 skips the first
  // test and leaves the list alone to decide.
  if (recordIndex != -1 && recordIndex == bookmarkRecordIndex_) return true;
  return info_->RecordListIndexOf(bookmarkRecordIndex_) == -1;
}

void TcxCustomDataController::CheckBookmarkValid(int recordIndex) {
  if (IsBookmarkAvailable() && IsBookmarkAffected(recordIndex)) {
    ClearBookmark();
    // The change is only added to the pending set, unlike in ClearBookmarkNotify, which calls
    // Change.
    changes_ += dccBookmark;
  }
}

void TcxCustomDataController::RefreshSelectionAfterChange() { UpdatePrevSelectionInfo(); }

// =============================================================================================
// Saved keys: expanded master records and selected records, found again by their keys

namespace {

// Key matching never raises: values that cannot be compared count as different.
bool KeysEqual(const Variant& a, const Variant& b) {
  // Only Exception and its descendants are caught here; an error of another kind still passes to
  // the caller.
  try {
    return VariantsCompareEqual(a, b);
  } catch (Exception&) {
    return false;
  }
}

// The detail state is only carried into controllers of the master's own class (or a class
// derived from it): other kinds of controllers identify their records differently.
bool SharesKeyScheme(TcxCustomDataController* master, TcxCustomDataController* detail) {
  // The exact C++ type is enough. Otherwise the detail must have a different ClassType that
  // inherits from the master's; the same ClassType with another C++ type is refused.
  if (typeid(*detail) == typeid(*master)) return true;
  TClass mc = master->ClassType();
  return detail->ClassType() != mc && detail->InheritsFrom(mc);
}

// A key's form where two keys are equal exactly when their forms are: integers, texts and
// Nulls, alone or in an array counted from 0 (a key of several fields). `kinds` names each
// place's kind ('i', 's' or 'n' for Null); false for any other key (a float, a date, a Boolean,
// an array in an array), which only the comparison itself tells equal or not.
bool PlainKeyForm(const Variant& key, std::string& form, std::string& kinds) {
  // Both outputs are reused from one call to the next by the callers, so they are emptied first.
  // After a false result they hold a partial form and must not be used.
  form.clear();
  kinds.clear();
  auto add = [&](const Variant& v) {
    if (v.IsNull()) {
      kinds += 'n';
      form += 'n';
    } else if (v.IsString()) {
      kinds += 's';
      const String& t = v.StrRef();
      // The length goes in front of the text so that neighbouring fields cannot run together.
      // Without it the pairs "as","b" and "a","sb" would both read as the letter s, then "as", "s"
      // and "b" in a row; with it the first text is marked 2 long in one and 1 in the other.
      const std::size_t size = t.size();
      form += 's';
      form.append(reinterpret_cast<const char*>(&size), sizeof size);
      form += t;
    } else {
      switch (v.VarType()) {
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
        case varInt64: {
          kinds += 'i';
          // Every integer width is widened to Int64 first, so a Smallint 7 and an Int64 7 give the
          // same bytes, just as they compare equal.
          const Int64 x = v.AsInt64();
          form += 'i';
          form.append(reinterpret_cast<const char*>(&x), sizeof x);
          break;
        }
        default:
          return false;
      }
    }
    return true;
  };
  if (!key.IsArray()) return add(key);
  // Places are told apart by their order alone, so an array that does not start at 0 has no plain
  // form.
  if (VarArrayLowBound(key, 1) != 0) return false;
  form += 'a';
  for (Integer i = 0, high = VarArrayHighBound(key, 1); i <= high; ++i)
    if (!add(key.GetElement(i))) return false;
  // The leading 'a' keeps an array of one text ("as") apart from a plain text ("s"), so the two
  // have shapes of different length.
  kinds.insert(kinds.begin(), 'a');
  return true;
}

// The saved keys by their plain forms, each form at the first key (in list order) that has it,
// where the forms alone tell every match: every key plain, of one shape, each place holding
// values of one kind (or Nulls). A record key whose places hold the same kinds (a Null anywhere)
// then matches exactly the key of its form; any other is searched key by key.
class TPlainKeyIndex {
 public:
  explicit TPlainKeyIndex(const std::vector<TcxKeyInfo*>& keys) {
    std::string form, kinds;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
      // One key that is not plain, or does not fit the others, makes the whole index unusable: a
      // missing form would no longer prove that no saved key is equal. Find then answers -1 each
      // time and the caller searches key by key.
      if (!PlainKeyForm(keys[i]->Key, form, kinds) || !Agree(kinds)) {
        first_.clear();
        usable_ = false;
        return;
      }
      // emplace leaves an existing entry alone, so of several equal keys the first in list order
      // stays, the same one FindRecordKey would reach.
      first_.emplace(form, i);
    }
    usable_ = true;
  }
  // 1 with `position` set when the form found the record key's first equal key, 0 when it told
  // there is none, -1 when only a search can tell.
  int Find(const Variant& key, int& position) {
    if (!usable_ || !PlainKeyForm(key, form_, kinds_) || kinds_.size() != kinds_of_.size()) return -1;
    // A record place of another kind, such as a text against saved integers, might still compare
    // equal by conversion. The form cannot tell, so the search is left to decide.
    for (std::size_t i = 0; i < kinds_.size(); ++i)
      if (kinds_[i] != kinds_of_[i] && kinds_[i] != 'n' && kinds_of_[i] != 'n') return -1;
    auto it = first_.find(form_);
    if (it == first_.end()) return 0;
    position = it->second;
    return 1;
  }

 private:
  // Whether a key of these kinds has the shape of the others and the kinds of their places,
  // Nulls aside; the places' kinds take those it adds.
  bool Agree(const std::string& kinds) {
    // The first key sets the shape and the later ones are held against it.
    if (!shaped_) {
      kinds_of_ = kinds;
      shaped_ = true;
      return true;
    }
    if (kinds.size() != kinds_of_.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      // Place by place, a Null fits anything, and a place seen only as Null takes the first real
      // kind that comes. Keys "an" then "ai" leave "ai"; a later "as" is refused, since its place
      // holds a text where the others hold an integer.
      if (kinds[i] == kinds_of_[i] || kinds[i] == 'n') continue;
      if (kinds_of_[i] != 'n') return false;
      kinds_of_[i] = kinds[i];
    }
    return true;
  }

  std::unordered_map<std::string, int> first_;
  // form_ and kinds_ are working space for Find, kept as members so that a search over many
  // records does not allocate anew each time. As a result Find changes the object although it only
  // looks keys up.
  std::string kinds_of_, form_, kinds_;
  bool shaped_ = false, usable_ = false;
};

}  // namespace

void TcxKeys::ClearKeys() {
  // The list owns its key infos through plain pointers, so each is freed before the pointers are
  // dropped.
  for (TcxKeyInfo* info : keys_) FreeKeyInfo(info);
  keys_.clear();
}

void TcxKeys::BindController(TcxCustomDataController* c) {
  controller_ = c;
  // The key fields are fetched again on each binding, since a restore may go into a controller
  // other than the one saved from. RecordKey uses both and so needs a binding first.
  keyFields_.clear();
  c->GetKeyFields(keyFields_);
}

void TcxKeys::SaveFrom(TcxCustomDataController* c) {
  ClearKeys();
  BindController(c);
  DoSave();
  // DoSave adds the keys in record or selection order; sorting then puts them in key order. The
  // sort is stable, so equal keys keep the order in which they were saved, which decides which of
  // them a search finds first.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const TcxKeyInfo* a, const TcxKeyInfo* b) { return CompareVariantValues(a->Key, b->Key) < 0; });
}

void TcxKeys::RestoreInto(TcxCustomDataController* c) {
  BindController(c);
  // With nothing saved the derived restore step does not run at all. Otherwise the keys are used
  // for a single restore and freed after it.
  if (keys_.empty()) return;
  DoRestore();
  ClearKeys();
}

Variant TcxKeys::RecordKey(int recordIndex) const { return controller_->GetKeyValues(recordIndex, keyFields_); }

bool TcxKeys::FindRecordKey(int recordIndex, int& position) {
  Variant key = RecordKey(recordIndex);
  // The position doubles as the loop counter, so on success it already holds the index of the
  // match. It is set to -1 on failure. The key of the record is built once, outside the loop.
  for (position = 0; position < static_cast<int>(keys_.size()); ++position)
    if (KeysEqual(keys_[position]->Key, key)) return true;
  position = -1;
  return false;
}

void TcxKeys::DeleteKey(int position) {
  FreeKeyInfo(keys_[position]);
  keys_.erase(keys_.begin() + position);
}

void TcxSelectedKeys::DoSave() {
  TcxCustomDataController* c = DataController();
  TcxDataSelection* sel = c->Info()->Selection();
  for (int i = 0; i < sel->Count(); ++i) {
    const auto& e = sel->Entries(i);
    // Entries of level -1 and entries whose record index is out of range get no key. DoRestore
    // leaves the level -1 entries in place for the same reason.
    if (e.Level == -1 || e.RecordIndex < 0 || e.RecordIndex >= c->GetRecordCount()) continue;
    auto* info = new TcxSelectedKeyInfo;
    info->Key = RecordKey(e.RecordIndex);
    // The key remembers its entry's place in the selection list, because the keys are sorted
    // afterwards and DoRestore writes the new record index back into that very entry.
    info->SelectedIndex = i;
    keys_.push_back(info);
  }
  c->Info()->SaveExpandingState(esExpanded | esSelected);
}

void TcxSelectedKeys::DoRestore() {
  TcxCustomDataController* c = DataController();
  TcxDataSelection* sel = c->Info()->Selection();
  if (sel->Count() == 0) return;
  // The scan stops as soon as the last key has found its record. Selected records near the top of
  // the data therefore cost little.
  for (int r = 0, pos; r < c->GetRecordCount() && !keys_.empty(); ++r) {
    if (!FindRecordKey(r, pos)) continue;
    // Each saved key takes one record: the first with that key.
    int index = static_cast<TcxSelectedKeyInfo*>(keys_[pos])->SelectedIndex;
    // The selection may have become shorter since the save, so the remembered place is checked
    // before it is used.
    if (index < sel->Count()) sel->Entries(index).RecordIndex = r;
    DeleteKey(pos);
  }
  // Keys still left found no record. Their entries are marked with -1 here, and the loop below
  // deletes them from the end backwards, so that a deletion does not shift the entries still to be
  // visited.
  for (const TcxKeyInfo* k : keys_) {
    int index = static_cast<const TcxSelectedKeyInfo*>(k)->SelectedIndex;
    if (index < sel->Count()) sel->Entries(index).RecordIndex = -1;
  }
  for (int i = sel->Count() - 1; i >= 0; --i)
    if (sel->Entries(i).Level != -1 && sel->Entries(i).RecordIndex == -1) sel->DeleteEntry(i);
  c->Info()->ExpandingChanged();
}

bool TcxCustomDataController::ExpandedDetailKeysAlone() {
  // The answer is kept while the storage's clear stamp stays the same. A negative detailKeysAlone_
  // means it has not been worked out yet.
  if (detailKeysAlone_ >= 0 && detailKeysClearStamp_ == storage_->ClearStamp()) return detailKeysAlone_ == 1;
  // No is noted before the work starts, so each early return below leaves a remembered no behind;
  // only reaching the end turns it into yes.
  detailKeysAlone_ = 0;
  detailKeysClearStamp_ = storage_->ClearStamp();
  if (!relations_ || relations_->RelationDataField() == nullptr || !HasRecordKeys()) return false;
  std::vector<TcxCustomDataField*> fields;
  GetKeyFields(fields);
  // Per key form, its records and whether one of them is expanded. The forms tell equal keys
  // where every record's key has one shape and each place one kind (or Null), as the restore's
  // index needs them.
  std::unordered_map<std::string, std::pair<int, bool>> forms;
  std::string form, kinds, shape;
  for (int r = 0; r < GetRecordCount(); ++r) {
    if (!PlainKeyForm(GetKeyValues(r, fields), form, kinds)) return false;
    if (r == 0) shape = kinds;
    if (kinds.size() != shape.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      // This is the rule of TPlainKeyIndex::Agree applied to the records: a Null fits any place,
      // and a place known only as Null takes the first real kind.
      if (kinds[i] == shape[i] || kinds[i] == 'n') continue;
      if (shape[i] != 'n') return false;
      shape[i] = kinds[i];
    }
    TcxDetailObject* d = relations_->DetailObjectOf(r);
    auto& f = forms[form];
    ++f.first;
    // The flag stays set once one record of the form is expanded, whatever order the records come
    // in.
    f.second = f.second || (d != nullptr && d->Expanded);
  }
  for (const auto& entry : forms)
    if (entry.second.second && entry.second.first > 1) return false;
  detailKeysAlone_ = 1;
  return true;
}

void TcxDetailKeys::DoSave() {
  TcxCustomDataController* c = DataController();
  TcxCustomDataRelationList* relations = c->relations_.get();
  if (relations == nullptr || relations->RelationDataField() == nullptr) return;
  for (int r = 0; r < c->GetRecordCount(); ++r) {
    TcxDetailObject* d = relations->DetailObjectOf(r);
    // Only expanded records are saved. Collapsed ones come back collapsed simply because no key
    // names them.
    if (d == nullptr || !d->Expanded) continue;
    auto* info = new TcxDetailKeyInfo;
    info->Key = RecordKey(r);
    info->ActiveRelationIndex = d->ActiveRelationIndex;
    // The nested save object is made even when no detail controller is found, so DoRestore can ask
    // it IsEmpty without a null test.
    info->SubDetail = MakeOwned<TcxSaveObject>();
    keys_.push_back(info);
    // Only the active relation's detail is saved, and saving it runs the same steps one level
    // down, so nested expanded details are carried along.
    if (TcxCustomDataController* detail = c->GetDetailDataControllerByLinkObject(d->LinkObjectAt(d->ActiveRelationIndex)))
      if (SharesKeyScheme(c, detail)) info->SubDetail->SaveFrom(detail);
  }
}

void TcxDetailKeys::DoRestore() {
  TcxCustomDataController* c = DataController();
  // A saved key is not used up by its first match: every record with that key is expanded.
  // Plain keys are found by their forms (a search of every key for each record took the
  // records times the keys at each reload of a master with expanded details).
  TPlainKeyIndex index(keys_);
  // Each record is asked of the index first. An answer of 0 settles it without a search, while -1
  // falls back to FindRecordKey, which goes through the keys one by one.
  for (int r = 0, pos; r < c->GetRecordCount(); ++r) {
    const int found = index.Find(RecordKey(r), pos);
    if (found == 0 || (found < 0 && !FindRecordKey(r, pos))) continue;
    auto* info = static_cast<TcxDetailKeyInfo*>(keys_[pos]);
    c->ChangeDetailExpanding(r, true);
    c->ChangeDetailActiveRelationIndex(r, info->ActiveRelationIndex);
    // The expanding or the switch of relation may not have taken effect, so both are read back.
    // The saved state belongs to that one relation and is not given to another.
    if (!c->GetDetailExpanding(r) || c->GetDetailActiveRelationIndex(r) != info->ActiveRelationIndex) continue;
    // The detail is created again only when there is a state to give it.
    if (info->SubDetail->IsEmpty()) continue;
    if (TcxCustomDataController* detail = c->GetDetailDataController(r, info->ActiveRelationIndex))
      if (SharesKeyScheme(c, detail)) info->SubDetail->RestoreTo(detail);
  }
}

void TcxSaveObject::SaveFrom(TcxCustomDataController* c) {
  // Old keys go first, so a controller that may not be saved leaves an empty object rather than
  // the state of an earlier save.
  detailKeys_.ClearKeys();
  selectedKeys_.ClearKeys();
  if (c->creatingLinkObject_ || c->IsDestroying() || !c->HasRecordKeys()) return;
  detailKeys_.SaveFrom(c);
  selectedKeys_.SaveFrom(c);
}

void TcxSaveObject::RestoreTo(TcxCustomDataController* c) {
  if (c->creatingLinkObject_) return;
  // Without record keys nothing can be matched, so the selection and the bookmark are only checked
  // against the records as they now are.
  if (!c->HasRecordKeys()) {
    c->CheckSelectionAndBookmark(-1);
    return;
  }
  // Details come before the selection, the same order as in SaveFrom. Each list frees its keys
  // after use, so a second restore from this object has nothing to give.
  detailKeys_.RestoreInto(c);
  selectedKeys_.RestoreInto(c);
}

// =============================================================================================
// Filter criteria of the controller

TcxDataFilterCriteria::TcxDataFilterCriteria(TcxCustomDataController* controller)
    : TcxFilterCriteria(controller), controller_(controller) {
  SetFormatVersion(3);
}

TcxDataFilterCriteria::~TcxDataFilterCriteria() {
  // The flag is set first so that IsDestroying already answers true for anything that asks during
  // the rest of the teardown.
  destroying_ = true;
  active_ = false;
  // A criteria made by CreateFilter and freed by its user leaves the controller's list.
  if (controller_) {
    auto& list = controller_->filters_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TcxDataFilterCriteria::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxDataFilterCriteria*>(source);
  if (src == nullptr) {
    TcxFilterCriteria::Assign(source);
    return;
  }
  // The conditions and the active state are copied under one lock, since each can signal a change
  // of its own. Any other kind of source has no active state to copy and goes to the base class
  // alone.
  LockChanges();
  Finally unlock{[this] { UnlockChanges(); }};
  TcxFilterCriteria::Assign(source);
  SetActive(src->Active());
}

Integer TcxDataFilterCriteria::GetIDByItemLink(TObject* link) {
  // Conditions hold fields, while the controller identifies items. The field is turned into its
  // item first; a link that is no field is passed on as it is.
  auto* f = dynamic_cast<TcxCustomDataField*>(link);
  return controller_->GetItemID(f ? f->Item() : link);
}

void TcxDataFilterCriteria::GetNameByItemLink(TObject* link, String& s) {
  auto* f = dynamic_cast<TcxCustomDataField*>(link);
  s = controller_->GetItemName(f ? f->Item() : link);
}

TcxFilterCriteriaItemClass TcxDataFilterCriteria::GetItemClass() {
  return &CreateFilterCriteriaItem<TcxDataFilterCriteriaItem>;
}

TObject* TcxDataFilterCriteria::GetItemLinkByID(Integer id) { return FieldOfLink(controller_->FindItemByID(id)); }
TObject* TcxDataFilterCriteria::GetItemLinkByName(const String& name) {
  return FieldOfLink(controller_->FindItemByName(name));
}

TObject* TcxDataFilterCriteria::FieldOfLink(TObject* link) const {
  // Null and fields come back unchanged, so the call may be repeated on its own result. An item
  // the controller has no field for is returned as itself.
  if (link == nullptr || dynamic_cast<TcxCustomDataField*>(link) != nullptr) return link;
  TcxCustomDataField* f = controller_->Fields()->FieldByItem(link);
  return f ? f : link;
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::AddItem(TcxFilterCriteriaItemList* group, TObject* itemLink,
                                                      TcxFilterOperatorKind kind, const Variant& value,
                                                      const String& displayValue) {
  // The link is turned into a field before it is stored, because TcxDataFilterCriteriaItem::Field
  // casts the stored link to a field and gives null for anything else.
  return TcxFilterCriteria::AddItem(group, FieldOfLink(itemLink), kind, value, displayValue);
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::ItemByItemLink(TObject* link) {
  // Conditions store fields but show their items: look the condition up by the item.
  auto* f = dynamic_cast<TcxCustomDataField*>(link);
  return TcxFilterCriteria::ItemByItemLink(f ? f->Item() : link);
}

// An active criteria without conditions does not count as filtering, nor does any criteria in grid
// mode.
bool TcxDataFilterCriteria::IsFiltering() { return active_ && !IsEmpty() && !controller_->IsGridMode(); }

void TcxDataFilterCriteria::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  SignalChanged();
}

bool TcxDataFilterCriteria::IsDestroying() const { return destroying_ || controller_->IsDestroying(); }

// The controller has one main filter, and any other criteria bound to it counts as a member of its
// list. DoChanged acts only for the main one.
bool TcxDataFilterCriteria::IsInFilterList() const { return controller_->Filter() != this; }

bool TcxDataFilterCriteria::IsLoading() const { return controller_->IsLoading(); }

void TcxDataFilterCriteria::DoChanged() {
  if (IsInFilterList() || IsDestroying() || IsLoading()) return;
  // An edit in progress is posted before the filter runs, unless the provider works on an active
  // data set. OnChanged is called last, when the controller has already taken the new filter.
  if (!controller_->Provider()->IsActiveDataSet()) controller_->Post();
  controller_->FilterChanged();
  if (OnChanged) OnChanged(this);
}

// ---------------------------------------------------------------------------------------------
// In-place tests of a filter pass

TcxValueDef* TcxCustomDataController::InPlaceValueDef(TcxCustomDataField* field) {
  // A field fed by the provider, in provider or grid mode, gets no definition here, and
  // CreateValueTest then makes no in-place test for it.
  if (field == nullptr || ((IsProviderMode() || IsGridMode()) && IsProviderField(field))) return nullptr;
  return field->ValueDef();
}

namespace {

// A number as the variant layer compares it: an integer of any width, or a double (a date too).
struct TFilterNumber {
  bool IsInteger = false;
  Int64 I = 0;
  double D = 0;
};

bool IsIntegerVarType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

// Reads a scalar operand the in-place comparison handles; false for any other value.
bool OperandNumber(const Variant& v, TFilterNumber& n) {
  // Types outside these lists, such as Null, a text or a Boolean, are refused, and the condition
  // then gets no in-place test.
  TVarType t = v.VarType();
  if (IsIntegerVarType(t)) {
    n.IsInteger = true;
    n.I = v.AsInt64();
    return true;
  }
  if (t == varDouble || t == varDate) {
    n.D = v.AsDouble();
    return true;
  }
  return false;
}

// Doubles in a total order, NaN before every number (the order of mixed kinds).
int CompareMixed(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaNs are equal here and a NaN is below any number: NaN against 5 gives -1.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

// CompareVariantValues of two numbers that are not null.
int CompareNumbers(const TFilterNumber& a, const TFilterNumber& b) {
  if (a.IsInteger && b.IsInteger) return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
  // Two doubles follow the plain operators, where NaN is neither equal nor less and so gives 1.
  // NaN is thus above 5.0 as a double but below the integer 5, which the next line compares
  // through CompareMixed. PrepareRange has to keep this difference.
  if (!a.IsInteger && !b.IsInteger) return a.D == b.D ? 0 : (a.D < b.D ? -1 : 1);
  return CompareMixed(a.IsInteger ? double(a.I) : a.D, b.IsInteger ? double(b.I) : b.D);
}

enum class TNumberTest { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Between, NotBetween };

// Integer, Smallint, Word and LargeInt columns, Float and DateTime columns, compared in place.
class TStoredNumberTest : public TcxFilterValueTest {
 public:
  TStoredNumberTest(TcxDataStorage* storage, TcxValueDef* def, TNumberTest test, TFilterNumber low, TFilterNumber high)
      : storage_(storage), def_(def), test_(test), low_(low), high_(high) {
    TcxValueTypeClass t = def->ValueType();
    size_ = def->DataSize();
    // The column counts as integer unless it is a float or date. The width and the sign are needed
    // to read it, and all three must be set before PrepareRange, which reads integer_.
    integer_ = t != TcxFloatValueType::Class() && t != TcxDateTimeValueType::Class();
    unsigned_ = t == TcxWordValueType::Class();
    PrepareRange();
  }
  static bool Handles(TcxValueTypeClass t) {
    return t == TcxIntegerValueType::Class() || t == TcxSmallintValueType::Class() || t == TcxWordValueType::Class() ||
           t == TcxLargeIntValueType::Class() || t == TcxFloatValueType::Class() ||
           t == TcxDateTimeValueType::Class();
  }
  int Test(Pointer data) override {
    // The pointer carries a record index, not an address. A result of -1 means this test gives no
    // answer, as for a Null value or an index out of range; 0 and 1 are the real answers.
    int r = int(reinterpret_cast<intptr_t>(data));
    if (r < 0 || r >= storage_->RecordsCount()) return -1;
    const Byte* b = storage_->BufferOf(r);
    if (def_->IsNullIn(b) || def_->BufferSize() == 0) return -1;
    TFilterNumber v;
    const Byte* p = def_->DataArea(b);
    v.IsInteger = integer_;
    // The bytes are copied out rather than read through a typed pointer, because a value following
    // its one flag byte in the buffer need not be aligned.
    if (!integer_) std::memcpy(&v.D, p, 8);
    else if (size_ == 8) std::memcpy(&v.I, p, 8);
    else if (size_ == 4) v.I = Load<int32_t>(p);
    else v.I = unsigned_ ? Int64(Load<uint16_t>(p)) : Int64(Load<int16_t>(p));
    return Holds(v);
  }
  ~TStoredNumberTest() override {
    // Only a test that was given keys to make reports them, with the number it made, so that the
    // owner can judge whether the set is complete.
    if (make_ != nullptr) keyOwner_->KeysMade(def_, made_);
  }
  bool TestsAhead() const override { return true; }
  // A float or date column under a range of doubles is tested on the column's test keys, which
  // a test over the same values before made while it read the stored values.
  void UseKeys(TcxDataSortKeys* owner) {
    // Keys stand for doubles, so integer columns and tests without a prepared double range keep to
    // the stored values. keys_ and make_ both stay null for them.
    if (integer_ || range_ != TRange::Double || def_->BufferSize() == 0) return;
    keyOwner_ = owner;
    keys_ = owner->FloatTestKeys(storage_, def_, make_);
    uint64_t low = cxFloatSortKey(rangeD_.Low), high = cxFloatSortKey(rangeD_.High);
    keyRange_.Low = low;
    // The span is meaningful only when low does not exceed high. A range such as between 9 and 3,
    // or the empty one from RangeFor, has low above high and is marked Empty, so that the wrapped
    // span is not used.
    keyRange_.Span = high - low;
    keyRange_.Empty = low > high;
    keyRange_.Inside = rangeD_.Negated ? 0 : 1;
    keyRange_.LowHigh = uint32_t(low >> 32);
    keyRange_.HighHigh = uint32_t(high >> 32);
  }
  void TestRecords(const int* records, int count, signed char* results) override {
    // The routes are tried in a fixed order: finished keys, keys to be made, a prepared range,
    // then the general loop. Each gives the same answers; they differ in how much they read and
    // compare per record.
    if (def_->BufferSize() == 0) return TcxFilterValueTest::TestRecords(records, count, results);
    if (keys_ != nullptr) return TestKeys(records, count, results);
    if (make_ != nullptr) return MakeKeysAndTest(records, count, results);
    if (range_ == TRange::Double) {
      if (!integer_) return TestRange<double>(records, count, results, rangeD_);
      if (size_ == 8) return TestRange<Int64>(records, count, results, rangeD_);
      if (size_ == 4) return TestRange<int32_t>(records, count, results, rangeD_);
      if (unsigned_) return TestRange<uint16_t>(records, count, results, rangeD_);
      return TestRange<int16_t>(records, count, results, rangeD_);
    }
    if (range_ == TRange::Integer) {
      if (size_ == 8) return TestRange<Int64>(records, count, results, rangeI_);
      if (size_ == 4) return TestRange<int32_t>(records, count, results, rangeI_);
      if (unsigned_) return TestRange<uint16_t>(records, count, results, rangeI_);
      return TestRange<int16_t>(records, count, results, rangeI_);
    }
    if (!integer_) TestAll<double>(records, count, results);
    else if (size_ == 8) TestAll<Int64>(records, count, results);
    else if (size_ == 4) TestAll<int32_t>(records, count, results);
    else if (unsigned_) TestAll<uint16_t>(records, count, results);
    else TestAll<int16_t>(records, count, results);
  }

 private:
  template <class T>
  static T Load(const Byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  bool Holds(const TFilterNumber& v) const {
    switch (test_) {
      case TNumberTest::Equal: return CompareNumbers(v, low_) == 0;
      case TNumberTest::NotEqual: return CompareNumbers(v, low_) != 0;
      case TNumberTest::Less: return CompareNumbers(v, low_) < 0;
      case TNumberTest::LessEqual: return CompareNumbers(v, low_) <= 0;
      case TNumberTest::Greater: return CompareNumbers(v, low_) > 0;
      case TNumberTest::GreaterEqual: return CompareNumbers(v, low_) >= 0;
      case TNumberTest::Between: return CompareNumbers(low_, v) <= 0 && CompareNumbers(v, high_) <= 0;
      case TNumberTest::NotBetween: return !(CompareNumbers(low_, v) <= 0 && CompareNumbers(v, high_) <= 0);
    }
    return false;
  }
  // CompareNumbers(value, o) and CompareNumbers(o, value) for a stored value of type T.
  template <class T>
  static int CompareStored(T value, const TFilterNumber& o) {
    // The branches copy CompareNumbers for a known stored type: same kinds compare directly and
    // mixed kinds go through CompareMixed. Any change to one must be made in the other, or Test
    // and TestRecords would disagree.
    if constexpr (std::is_floating_point_v<T>) {
      if (!o.IsInteger) return value == o.D ? 0 : (value < o.D ? -1 : 1);
      return CompareMixed(value, double(o.I));
    } else {
      if (o.IsInteger) return Int64(value) < o.I ? -1 : (Int64(value) > o.I ? 1 : 0);
      return CompareMixed(double(value), o.D);
    }
  }
  template <class T>
  static int CompareOperand(const TFilterNumber& o, T value) {
    if constexpr (std::is_floating_point_v<T>) {
      if (!o.IsInteger) return o.D == value ? 0 : (o.D < value ? -1 : 1);
      return CompareMixed(double(o.I), value);
    } else {
      if (o.IsInteger) return o.I < Int64(value) ? -1 : (o.I > Int64(value) ? 1 : 0);
      return CompareMixed(o.D, double(value));
    }
  }
  // Every test is a closed range [Low, High] of the stored values, or the values outside it
  // (Negated): "less than 5" on integers is [min, 4], on doubles [-inf, the double below 5].
  // A NaN value answers NanResult. The range is worked out once, from the operands.
  template <class B>
  struct TRangeOf {
    B Low, High;
    bool Negated = false;
    signed char NanResult = 0;
  };
  enum class TRange { None, Integer, Double };
  // The range in B (Int64 or double) for the test with operands `low` and `high`.
  template <class B>
  TRangeOf<B> RangeFor(B low, B high) const {
    using L = std::numeric_limits<B>;
    constexpr bool kFloat = std::is_floating_point_v<B>;
    constexpr B kMin = kFloat ? -L::infinity() : L::min();
    constexpr B kMax = kFloat ? L::infinity() : L::max();
    // The next value of B below or above `v` (not called at the ends).
    auto below = [](B v) {
      if constexpr (kFloat) return std::nextafter(v, kMin);
      else return B(v - 1);
    };
    auto above = [](B v) {
      if constexpr (kFloat) return std::nextafter(v, kMax);
      else return B(v + 1);
    };
    // Low above High holds no value, so an empty range needs no flag here: "less than" the
    // smallest possible value matches nothing. The test also keeps below and above from stepping
    // past the end, where an integer would overflow.
    const TRangeOf<B> none{kMax, kMin};
    switch (test_) {
      case TNumberTest::Equal: return {low, low};
      case TNumberTest::NotEqual: return {low, low, true};
      case TNumberTest::Less: return low == kMin ? none : TRangeOf<B>{kMin, below(low)};
      case TNumberTest::LessEqual: return {kMin, low};
      case TNumberTest::Greater: return low == kMax ? none : TRangeOf<B>{above(low), kMax};
      case TNumberTest::GreaterEqual: return {low, kMax};
      case TNumberTest::Between: return {low, high};
      case TNumberTest::NotBetween: return {low, high, true};
    }
    return none;
  }
  // Integer columns with integer operands compare in Int64; float columns, and integer columns
  // with float operands, in double. Mixed operands on an integer column, or a NaN operand,
  // keep the general loop (TestAll).
  void PrepareRange() {
    bool between = test_ == TNumberTest::Between || test_ == TNumberTest::NotBetween;
    // A test with one operand leaves high_ at its default, the double 0. Using low_ in its place
    // keeps an integer test from looking like one with mixed operands.
    TFilterNumber high = between ? high_ : low_;
    if (integer_ && low_.IsInteger && high.IsInteger) {
      rangeI_ = RangeFor<Int64>(low_.I, high.I);
      range_ = TRange::Integer;
      return;
    }
    auto asDouble = [](const TFilterNumber& n) { return n.IsInteger ? double(n.I) : n.D; };
    // Both operands must be doubles for an integer column to reach the double range. With one
    // integer and one double, the two bounds compare in different ways, which a single range
    // cannot express.
    if (integer_ && (low_.IsInteger || high.IsInteger)) return;
    if (std::isnan(asDouble(low_)) || std::isnan(asDouble(high))) return;
    rangeD_ = RangeFor<double>(asDouble(low_), asDouble(high));
    TFilterNumber nan;
    nan.D = std::numeric_limits<double>::quiet_NaN();
    // NaN lies in no range, so its answer comes from the full test once. For "less than 5" on a
    // float column it is 1 with the integer 5 and 0 with the double 5.0.
    rangeD_.NanResult = Holds(nan) ? 1 : 0;
    range_ = TRange::Double;
  }
  // The stored values of type T against a prepared range: the same answers as Test.
  template <class T, class B>
  void TestRange(const int* records, int count, signed char* results, const TRangeOf<B> range) const {
    Byte* const* buffers = storage_->Buffers();
    const unsigned n = unsigned(storage_->RecordsCount());
    const int offset = def_->Offset();
    for (int i = 0; i < count; ++i) {
      // As an unsigned number a negative index becomes very large, so the one comparison with n
      // refuses both ends.
      unsigned r = unsigned(records[i]);
      const Byte* b = r < n ? buffers[r] : nullptr;
      // The byte at the column's offset is 0 for Null and the value starts right after it, hence
      // the + 1 below.
      if (b == nullptr || b[offset] == 0) {
        results[i] = -1;
        continue;
      }
      B v = B(Load<T>(b + offset + 1));
      if constexpr (std::is_floating_point_v<T>) {
        // Only a NaN differs from itself. It must be caught here, since both range comparisons
        // would be false for it and a negated range would then answer 1.
        if (v != v) {
          results[i] = range.NanResult;
          continue;
        }
      }
      // For "not between 3 and 8", the value 5 is inside, and true != true gives 0; the value 9
      // gives false != true, which is 1.
      results[i] = static_cast<signed char>((v >= range.Low && v <= range.High) != range.Negated);
    }
  }
  // The range in the order of the sort keys, which is the order of the doubles (-0 and +0 one
  // key): a record's value lies in [Low, High] when its key lies between theirs. Null (key 0)
  // takes the general route, NaN (the top key) answers NanResult.
  struct TKeyRange {
    uint64_t Low = 0, Span = 0;
    bool Empty = false;
    signed char Inside = 1;
    uint32_t LowHigh = 0, HighHigh = 0;  // the high 32 bits of the bounds' keys
  };
  signed char KeyResult(uint64_t k) const {
    if (k == cxNullSortKey) return -1;
    if (k == cxNaNSortKey) return rangeD_.NanResult;
    // One unsigned comparison tests both bounds: a key below Low wraps round to a number larger
    // than the span. With bounds 10 and 14 the span is 4; key 12 gives 2 and is inside, while key
    // 9 gives the largest value and is outside.
    return !keyRange_.Empty && k - keyRange_.Low <= keyRange_.Span ? keyRange_.Inside
                                                                   : static_cast<signed char>(1 - keyRange_.Inside);
  }
  // The high 32 bits of a key order the values as the key does: strictly between the bounds'
  // high bits the value is inside, beyond them outside; sharing them with a bound, the record's
  // own key decides. 0 is Null's alone, all ones NaN's alone.
  void TestKeys(const int* records, int count, signed char* results) const {
    const unsigned n = unsigned(storage_->RecordsCount());
    const signed char outside = static_cast<signed char>(1 - keyRange_.Inside);
    const uint32_t low = keyRange_.LowHigh, high = keyRange_.HighHigh;
    if (!keyRange_.Empty) {
      // Without a branch on where the value lies (the values of a column fall on either side
      // at random): inside the bounds' high bits or not; Null, NaN and a key sharing its high
      // bits with a bound, which are rare, are mended after.
      const uint32_t span = high - low;
      const signed char inside = keyRange_.Inside;
      for (int i = 0; i < count; ++i) {
        unsigned r = unsigned(records[i]);
        // An index out of range takes key 0, the same as Null, and so gets -1.
        uint32_t k = r < n ? keys_[r] : 0;
        results[i] = k - low <= span ? inside : outside;
        // Sharing the high bits with a bound says nothing about the low ones, so the stored value
        // is read again and its full 64-bit key compared. That is also why the stored values must
        // still be those the keys were made from.
        if (k == 0 || k == ~uint32_t(0) || k == low || k == high) [[unlikely]]
          results[i] = k == 0                ? -1
                       : k == ~uint32_t(0)   ? rangeD_.NanResult
                                             : KeyResult(cxFloatSortKey(Load<double>(storage_->BufferOf(int(r)) + def_->Offset() + 1)));
      }
      return;
    }
    // With an empty range only Null and NaN get an answer of their own; every other record counts
    // as outside, which is 1 for a negated test.
    for (int i = 0; i < count; ++i) {
      unsigned r = unsigned(records[i]);
      uint32_t k = r < n ? keys_[r] : 0;
      if (k == 0) {
        results[i] = -1;
      } else if (k == ~uint32_t(0)) {
        results[i] = rangeD_.NanResult;
      } else if (keyRange_.Empty || k < low || k > high) {
        results[i] = outside;
      } else if (k != low && k != high) {
        results[i] = keyRange_.Inside;
      } else {
        results[i] = KeyResult(cxFloatSortKey(Load<double>(storage_->BufferOf(int(r)) + def_->Offset() + 1)));
      }
    }
  }
  // Reads the stored values, notes each record's key for the tests to come, and tests the key.
  void MakeKeysAndTest(const int* records, int count, signed char* results) {
    Byte* const* buffers = storage_->Buffers();
    const unsigned n = unsigned(storage_->RecordsCount());
    const int offset = def_->Offset();
    for (int i = 0; i < count; ++i) {
      unsigned r = unsigned(records[i]);
      if (r >= n) {
        results[i] = -1;
        continue;
      }
      const Byte* b = buffers[r];
      // A missing buffer and a Null value share one key, so later tests on the keys answer -1 for
      // both, as a read of the stored values would.
      uint64_t k = b == nullptr || b[offset] == 0 ? cxNullSortKey : cxFloatSortKey(Load<double>(b + offset + 1));
      // Only the high half is kept, which is what TestKeys reads. The answer for this record still
      // uses the full key.
      make_[r] = uint32_t(k >> 32);
      ++made_;
      results[i] = KeyResult(k);
    }
  }
  // The stored values of type T: one loop per type, the same answers as Test.
  template <class T>
  void TestAll(const int* records, int count, signed char* results) const {
    int n = storage_->RecordsCount();
    int offset = def_->Offset();
    for (int i = 0; i < count; ++i) {
      int r = records[i];
      const Byte* b = r >= 0 && r < n ? storage_->BufferOf(r) : nullptr;
      if (b == nullptr || b[offset] == 0) {
        results[i] = -1;
        continue;
      }
      // The operands' kinds are looked at again for every value here, so mixed and NaN operands
      // come out as in CompareNumbers without a prepared range.
      T v = Load<T>(b + offset + 1);
      bool holds = false;
      switch (test_) {
        case TNumberTest::Equal: holds = CompareStored(v, low_) == 0; break;
        case TNumberTest::NotEqual: holds = CompareStored(v, low_) != 0; break;
        case TNumberTest::Less: holds = CompareStored(v, low_) < 0; break;
        case TNumberTest::LessEqual: holds = CompareStored(v, low_) <= 0; break;
        case TNumberTest::Greater: holds = CompareStored(v, low_) > 0; break;
        case TNumberTest::GreaterEqual: holds = CompareStored(v, low_) >= 0; break;
        case TNumberTest::Between: holds = CompareOperand(low_, v) <= 0 && CompareStored(v, high_) <= 0; break;
        case TNumberTest::NotBetween: holds = !(CompareOperand(low_, v) <= 0 && CompareStored(v, high_) <= 0); break;
      }
      results[i] = holds ? 1 : 0;
    }
  }
  TcxDataStorage* storage_;
  TcxValueDef* def_;
  TNumberTest test_;
  TFilterNumber low_, high_;
  int size_ = 0;
  bool integer_ = false;
  bool unsigned_ = false;
  TRange range_ = TRange::None;
  TRangeOf<Int64> rangeI_{};
  TRangeOf<double> rangeD_{};
  TcxDataSortKeys* keyOwner_ = nullptr;
  // At most one of keys_ and make_ is meant to serve a test: keys_ holds finished keys to read,
  // make_ is the array to fill. Both belong to the key owner and are not freed here.
  const uint32_t* keys_ = nullptr;
  uint32_t* make_ = nullptr;
  std::size_t made_ = 0;
  TKeyRange keyRange_;
};

// A pooled text column: the condition is evaluated through the general route once per distinct
// text, and its result noted on the pooled text for the rest of the pass.
class TPooledTextTest : public TcxFilterValueTest {
 public:
  TPooledTextTest(TcxFilterCriteria* criteria, TcxFilterCriteriaItem* condition, TcxDataStorage* storage,
                  TcxValueDef* def)
      : criteria_(criteria), condition_(condition), storage_(storage), def_(def), serial_(NextSerial()) {}
  int Test(Pointer data) override {
    int r = int(reinterpret_cast<intptr_t>(data));
    if (r < 0 || r >= storage_->RecordsCount()) return -1;
    const Byte* b = storage_->BufferOf(r);
    if (def_->IsNullIn(b) || def_->BufferSize() == 0) return -1;
    TcxPooledText* text;
    std::memcpy(&text, def_->DataArea(b), sizeof text);
    if (text == nullptr) return -1;
    // The memo holds the serial in its upper 31 bits and the answer in the lowest. Serial 5 with a
    // true answer is 5 * 2 + 1 = 11; shifting right gives 5 back and the last bit gives 1. A memo
    // left by another test has another serial and is ignored.
    if ((text->FilterMemo >> 1) == serial_) return int(text->FilterMemo & 1);
    Variant v;
    def_->ValueType()->DataToVariant(def_->DataArea(b), v);
    // The general route is given the value itself, so the pooled test follows whatever operator
    // the condition has. The text has a single memo: when two conditions test the same column they
    // overwrite each other's, and the text is then evaluated again.
    bool result = criteria_->IsValueSatisfying(condition_, v);
    text->FilterMemo = (serial_ << 1) | (result ? 1 : 0);
    return result;
  }
  // Ahead, only the texts already tested in this pass answer; the others are tested in their
  // records' turn.
  bool TestsAhead() const override { return true; }
  void TestRecords(const int* records, int count, signed char* results) override {
    if (def_->BufferSize() == 0) return TcxFilterValueTest::TestRecords(records, count, results);
    int n = storage_->RecordsCount();
    int offset = def_->Offset();
    for (int i = 0; i < count; ++i) {
      int r = records[i];
      const Byte* b = r >= 0 && r < n ? storage_->BufferOf(r) : nullptr;
      TcxPooledText* text = nullptr;
      if (b != nullptr && b[offset] != 0) std::memcpy(&text, b + offset + 1, sizeof text);
      // Nothing is evaluated here. A text without this test's memo gets -1, as does a Null, and
      // Test fills in the memo when the record's turn comes.
      results[i] = text != nullptr && (text->FilterMemo >> 1) == serial_ ? static_cast<signed char>(text->FilterMemo & 1) : -1;
    }
  }

 private:
  // Serials of 31 bits, never 0 (the memo of a text no pass has seen).
  static uint32_t NextSerial() {
    static uint32_t last = 0;
    // The wrap goes to 1 and leaves out 0. The limit of 31 bits keeps the shifted serial and the
    // answer bit within the 32 bits of the serial's type.
    last = last >= 0x7FFFFFFF ? 1 : last + 1;
    return last;
  }
  TcxFilterCriteria* criteria_;
  TcxFilterCriteriaItem* condition_;
  TcxDataStorage* storage_;
  TcxValueDef* def_;
  uint32_t serial_;
};

}  // namespace

TOwnedPtr<TcxFilterValueTest> TcxDataFilterCriteria::CreateValueTest(TcxFilterCriteriaItem* condition,
                                                                     const Variant& preparedValue) {
  auto* item = dynamic_cast<TcxDataFilterCriteriaItem*>(condition);
  TcxCustomDataField* field = item ? item->Field() : nullptr;
  // A field of another controller would have its values in another storage, while the record
  // indexes given to the test belong to this one.
  if (field == nullptr || field->OwnerController() != controller_) return nullptr;
  TcxValueDef* def = controller_->InPlaceValueDef(field);
  TcxDataStorage* storage = controller_->Storage();
  // Borrowed records have no buffers to test in place.
  if (def == nullptr || controller_->GetRecordCount() != storage->RecordsCount() || storage->IsBorrowed()) return nullptr;
  // Pooled texts come before the operator check because their test works through the criteria and
  // so suits any operator.
  if (def->IsPooled()) return MakeOwned<TPooledTextTest>(this, condition, storage, def);
  if (!TStoredNumberTest::Handles(def->ValueType())) return nullptr;
  // Only the operators' own classes: a descendant may test otherwise.
  static const std::pair<TClass, TNumberTest> tests[] = {
      {TcxFilterEqualOperator::StaticClass(), TNumberTest::Equal},
      {TcxFilterNotEqualOperator::StaticClass(), TNumberTest::NotEqual},
      {TcxFilterLessOperator::StaticClass(), TNumberTest::Less},
      {TcxFilterLessEqualOperator::StaticClass(), TNumberTest::LessEqual},
      {TcxFilterGreaterOperator::StaticClass(), TNumberTest::Greater},
      {TcxFilterGreaterEqualOperator::StaticClass(), TNumberTest::GreaterEqual},
      {TcxFilterBetweenOperator::StaticClass(), TNumberTest::Between},
      {TcxFilterNotBetweenOperator::StaticClass(), TNumberTest::NotBetween}};
  TClass opClass = condition->Operator()->ClassType();
  for (const auto& [cls, test] : tests) {
    if (cls != opClass) continue;
    TFilterNumber low, high;
    if (test == TNumberTest::Between || test == TNumberTest::NotBetween) {
      // An operand that is no pair of numbers takes the general route.
      if (!preparedValue.IsArray() || VarArrayDimCount(preparedValue) != 1) return nullptr;
      // The pair is read from the array's own low bound, which need not be 0. At least two
      // elements are needed and only the first two are used: bounds 0 and 1 give 1 - 0 + 1 = 2.
      Integer lo = VarArrayLowBound(preparedValue, 1);
      if (VarArrayHighBound(preparedValue, 1) - lo + 1 < 2) return nullptr;
      if (!OperandNumber(preparedValue.GetElement(lo), low) || !OperandNumber(preparedValue.GetElement(lo + 1), high))
        return nullptr;
    } else if (!OperandNumber(preparedValue, low)) {
      return nullptr;
    }
    auto t = MakeOwned<TStoredNumberTest>(storage, def, test, low, high);
    // The keys are attached after construction because UseKeys needs the prepared range to decide
    // whether the column's keys apply.
    t->UseKeys(controller_->Info()->SortKeys());
    return t;
  }
  return nullptr;
}

TcxCustomDataField* TcxDataFilterCriteriaItem::Field() const {
  return dynamic_cast<TcxCustomDataField*>(ItemLink());
}

void TcxDataFilterCriteriaItem::GetDataValue(Pointer data, Variant& v) {
  TcxCustomDataField* f = Field();
  // A condition whose link is no field reads as Null for every record.
  if (f == nullptr) {
    v = Null();
    return;
  }
  // The data pointer carries a record index here as well, matching what the in-place tests take.
  v = f->OwnerController()->GetFilterDataValue(int(reinterpret_cast<intptr_t>(data)), f);
}

void TcxDataFilterCriteriaItem::GetFieldCaption(String& s) {
  TcxCustomDataField* f = Field();
  s = f && f->Item() ? f->OwnerController()->GetFilterItemFieldCaption(f->Item()) : String();
}

void TcxDataFilterCriteriaItem::GetFieldName(String& s) {
  TcxCustomDataField* f = Field();
  s = f && f->Item() ? f->OwnerController()->GetFilterItemFieldName(f->Item()) : String();
}

TObject* TcxDataFilterCriteriaItem::GetItemLink() const {
  TcxCustomDataField* f = Field();
  return f ? f->Item() : nullptr;
}

// =============================================================================================
// Incremental search, incremental filter and text location

void TcxDataControllerSearch::Cancel() {
  // While locked_ is set the search stays as it is, so that its own focus changes in FocusRecordAt
  // do not end it.
  if (locked_ || !controller_->incrementalSearching_) return;
  controller_->incrementalSearchText_.clear();
  controller_->incrementalSearching_ = false;
  controller_->Change({dccSearch});
}

int TcxDataControllerSearch::ItemIndex() const {
  return controller_->incrementalSearchField_ ? controller_->incrementalSearchField_->Index() : -1;
}

bool TcxDataControllerSearch::Searching() const { return controller_->incrementalSearching_; }
String TcxDataControllerSearch::SearchText() const { return controller_->incrementalSearchText_; }

void TcxDataControllerSearch::SetItemIndex(int itemIndex) {
  // The text and the searching flag are left alone; Locate sets them only after a match.
  controller_->incrementalSearchField_ = controller_->FieldOfItem(itemIndex);
}

int TcxDataControllerSearch::DoSearch(int start, int end, bool forward, const String& text) {
  int item = ItemIndex();
  if (item < 0) return -1;
  int count = controller_->FilteredRecordCount();
  // An end of -1 stands for the far end in the chosen direction, so a caller must not pass a
  // computed -1 as a real bound.
  if (end == -1) end = forward ? count - 1 : 0;
  // The same test as TextMatches (partial, without case), with the search text upper-cased once.
  String upper = AnsiUpperCase(text);
  for (int p = start; forward ? p <= end : p >= end; p += forward ? 1 : -1) {
    if (p < 0 || p >= count) break;
    String t = controller_->GetSearchDisplayText(controller_->FilteredRecordIndex(p), item);
    // An empty search text matches only empty display texts, not every record as a plain prefix
    // test would.
    if (upper.empty()) {
      if (t.empty()) return p;
      continue;
    }
    String u = AnsiUpperCase(t);
    // The text matches when it begins with the search text: "ab" finds "Abel" but not "Cab". The
    // length is tested first, so a shorter text is refused without a comparison.
    if (u.size() >= upper.size() && u.compare(0, upper.size(), upper) == 0) return p;
  }
  return -1;
}

void TcxDataControllerSearch::FocusRecordAt(int position) {
  Lock();
  Finally unlock{[this] { Unlock(); }};
  // The position counts filtered records and is turned into a record index here. Focus and
  // selection both change inside the lock, which is released even if one of them raises.
  controller_->ChangeFocusedRecordIndex(controller_->FilteredRecordIndex(position));
  controller_->SelectFocusedRow();
}

bool TcxDataControllerSearch::Locate(int itemIndex, const String& text) {
  if (text.empty() || controller_->FilteredRecordCount() == 0) return false;
  SetItemIndex(itemIndex);
  bool found = false;
  if (controller_->IsGridMode()) {
    found = controller_->LocateInGridMode(text, true, false);
  } else {
    int focused = controller_->FocusedRecordIndex();
    // The search begins at the focused record itself, so typing a further letter can stay on the
    // same record. If that record is not in the filtered list the search starts at 0.
    int start = focused == -1 ? 0 : std::max(0, controller_->FilteredRecordListIndexOf(focused));
    int p = DoSearch(start, -1, true, text);
    // The second pass covers the records before the start. It needs start above 0: with 0 the end
    // would be -1, which DoSearch takes as the far end and would search everything again.
    if (p == -1 && start > 0) p = DoSearch(0, start - 1, true, text);
    if (p != -1) {
      FocusRecordAt(p);
      found = true;
    }
  }
  // The search state is stored only after a match, so a failed Locate keeps the earlier text and
  // flag, though the search item has already changed.
  if (found) {
    controller_->incrementalSearching_ = true;
    controller_->incrementalSearchText_ = text;
    controller_->Change({dccSearch});
    controller_->SyncSelectionWithFocus();
  }
  return found;
}

bool TcxDataControllerSearch::LocateNext(bool forward) {
  if (!Searching() || SearchText().empty() || ItemIndex() < 0 || controller_->FilteredRecordCount() == 0) return false;
  bool found = false;
  if (controller_->IsGridMode()) {
    found = controller_->LocateInGridMode(SearchText(), forward, true);
  } else {
    int focused = controller_->FocusedRecordIndex();
    if (focused != -1) {
      // The step of one leaves the current match out, unlike in Locate. There is no wrap: from the
      // last record forward, or the first backward, nothing is found and the focus stays.
      int p = controller_->FilteredRecordListIndexOf(focused) + (forward ? 1 : -1);
      if (p >= 0 && p < controller_->FilteredRecordCount()) {
        int q = DoSearch(p, -1, forward, SearchText());
        if (q != -1) {
          FocusRecordAt(q);
          found = true;
        }
      }
    }
  }
  if (found) controller_->SyncSelectionWithFocus();
  return found;
}

void TcxCustomDataController::SyncSelectionWithFocus() {
  // With multiselect off the focused row is the selection already, so there is nothing to bring in
  // line.
  if (!multiSelect_) return;
  SelectFocusedRow();
}

bool TcxCustomDataController::MatchesIncrementalFilter(int recordIndex) {
  // Without a filter field every record passes, so the method may be asked whether or not an
  // incremental filter is on.
  if (incrementalFilterField_ == nullptr) return true;
  return TextMatches(GetDisplayTextByField(recordIndex, incrementalFilterField_), incrementalFilterText_, true);
}

int TcxCustomDataController::ChangeIncrementalFilterText(int itemIndex, const String& text) {
  incrementalFilterField_ = FieldOfItem(itemIndex);
  incrementalFilterText_ = text;
  // Field and text are both set before the refresh, since MatchesIncrementalFilter reads them
  // while the records are filtered. The result is the first record left, or -1 when none passed.
  Refresh();
  return FilteredRecordCount() == 0 ? -1 : FilteredRecordIndex(0);
}

bool TcxCustomDataController::SetIncrementalFilterText(const String& text) {
  if (incrementalFilterField_ == nullptr || text == incrementalFilterText_) return false;
  ChangeIncrementalFilterText(incrementalFilterField_->Index(), text);
  return true;
}

void TcxCustomDataController::ResetIncrementalFilter() {
  // The state is read before it is cleared. Afterwards IsIncrementalFiltering could no longer tell
  // whether a refresh is due.
  bool was = IsIncrementalFiltering();
  incrementalFilterField_ = nullptr;
  incrementalFilterText_.clear();
  if (was && !IsDestroying()) Refresh();
}

int TcxCustomDataController::FindRecordIndexByText(int start, int itemIndex, const String& text, bool partial,
                                                   bool wrap, bool forward) {
  TcxCustomDataField* f = FieldOfItem(itemIndex);
  int count = FilteredRecordCount();
  // The start is a position among the filtered records, not a record index. A position outside the
  // list, or an empty list, finds nothing.
  if (start < 0 || start >= count) return -1;
  auto scan = [&](int from, int to, int step) {
    for (int p = from; step > 0 ? p <= to : p >= to; p += step) {
      int r = FilteredRecordIndex(p);
      if (TextMatches(GetDisplayTextByField(r, f), text, partial)) return r;
    }
    return -1;
  };
  int r;
  if (forward) {
    r = scan(start, count - 1, 1);
    if (r == -1 && start != 0 && wrap) r = scan(0, start - 1, 1);
  } else {
    r = scan(start, 0, -1);
    // The wrapped pass stops just short of the start, so each record is tested once at most. With
    // 5 records and a backward start at 3 the order is 3, 2, 1, 0 and then 4. A start at the last
    // record leaves this pass empty.
    if (r == -1 && wrap) r = scan(count - 1, start + 1, -1);
  }
  return r;
}

// =============================================================================================
// Filter value list

TcxFilterValueListClass TcxDataFilterCriteria::GetValueListClass() {
  return [](TcxFilterCriteria* criteria) -> TcxFilterValueList* { return new TcxDataFilterValueList(criteria); };
}

TcxDataFilterValueList* TcxDataFilterCriteria::CreateValueList() {
  // The cast is unchecked and holds only as long as GetValueListClass makes a
  // TcxDataFilterValueList or a descendant.
  return static_cast<TcxDataFilterValueList*>(GetValueListClass()(this));
}

void TcxDataFilterValueList::Load(int itemIndex, bool compareByDisplayText, bool filteredOnly) {
  auto* criteria = static_cast<TcxDataFilterCriteria*>(Criteria());
  TcxCustomDataController* c = criteria->DataController();
  TcxCustomDataField* field = c->FieldOfItem(itemIndex);
  RemoveAllValues();
  // The sort mode is set before any value is added. Without compareByDisplayText the list keeps
  // the mode it already had.
  if (compareByDisplayText) SetSortByDisplayText(c->IsFilterItemSortByDisplayText(itemIndex));
  AddValue(fviAll, Null(), cxGetFilterResourceString(cxSFilterStringAll), true);
  AddValue(fviCustom, Null(), cxGetFilterResourceString(cxSFilterStringCustom), true);
  bool blanks = false;
  if (c->IsGridMode()) {
    // In grid mode the values are not read from the records, so whether blanks exist is unknown
    // and the entry is offered in any case.
    blanks = true;
  } else {
    // A filter that leaves no records would leave no values either, so the list then falls back to
    // all records. The cleared flag also skips the condition check further down.
    if (!filteredOnly || c->FilteredRecordCount() == 0) filteredOnly = false;
    int n = filteredOnly ? c->FilteredRecordCount() : c->GetRecordCount();
    for (int i = 0; i < n; ++i) {
      int r = filteredOnly ? c->FilteredRecordIndex(i) : i;
      Variant v = c->GetFilterDataValue(r, field);
      if (criteria->IsNull(v))
        blanks = true;
      else
        AddValue(fviValue, v, c->GetFilterDisplayText(r, itemIndex));
    }
  }
  if (blanks) AddValue(fviBlanks, Null(), cxGetFilterResourceString(cxSFilterStringBlanks), true);
  bool nonBlanksCondition = false;
  // Under a "not null" condition the filtered records hold no blanks, so the blanks flag stays
  // false. The condition itself is looked up so that the non-blanks entry now in use is still
  // offered.
  if (filteredOnly)
    if (TcxFilterCriteriaItem* cond = criteria->ItemByItemLink(field))
      nonBlanksCondition = cond->OperatorKind() == foIsNotNull;
  if (blanks || nonBlanksCondition)
    AddValue(fviNonBlanks, Null(), cxGetFilterResourceString(cxSFilterStringNonBlanks), true);
  // The handler runs last and sees the finished list, which it may still change.
  if (criteria->OnGetValueList) criteria->OnGetValueList(criteria, itemIndex, this);
}

// =============================================================================================
// Rows and sorting by a group summary

void TcxCustomDataController::ForEachRow(bool selectedOnly,
                                         const std::function<void(int rowIndex, const TcxRowInfo& info)>& proc) {
  if (selectedOnly) {
    // The count is asked again at each step, so a proc that changes the selection shifts what
    // follows. Selected rows outside the present row range are passed over.
    for (int i = 0; i < CountSelectedRows(); ++i) {
      int row = GetSelectedRowIndex(i);
      if (row >= 0 && row < RowCount()) proc(row, RowInfoAt(row));
    }
  } else {
    for (int row = 0; row < RowCount(); ++row) proc(row, RowInfoAt(row));
  }
}

void TcxCustomDataController::SetSortingBySummaryDataItemIndex(int itemIndex) {
  // Setting the item already in use sends no change. An index of -1 clears the field and so turns
  // sorting by a summary off.
  if (itemIndex == SortingBySummaryDataItemIndex()) return;
  sortingBySummaryField_ = itemIndex == -1 ? nullptr : FieldOfItem(itemIndex);
  SortingBySummaryChanged();
}

void TcxCustomDataController::SortingBySummaryChanged() {
  // The flag is set before Change is called, so that whatever handles the change already finds it.
  sortingBySummaryChanged_ = true;
  Change({dccSorting});
}

}  // namespace korvan
