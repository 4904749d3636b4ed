/*
 * Runs a combo box whose drop-down list is a grid and whose edit value may be the key of a list
 * record. The properties find records by text and pass on the list's data changes, while the
 * lookup data keeps the current key, the focused record and the edit's text in step. InitPopup and
 * FinalizeList bracket the time the list is shown and hold its data change reports back in
 * between. Moves and typed text focus a record first and then turn it into the key, under a lookup
 * lock so that the list's own reports do not come back as properties changes.
 */
#include "editors-extra/cxLookupEdit.h"

#include <algorithm>

#include "data/cxDataUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomLookupEditProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomLookupEditLookupData)
KORVAN_IMPLEMENT_CLASS(TcxCustomLookupEdit)

namespace {
// Raises a properties' lookup lock for a scope (lowered also when an exception passes).
class TLookupLock {
 public:
  explicit TLookupLock(TcxCustomLookupEditProperties* p) : p_(p) { p_->LockLookup(); }
  ~TLookupLock() { p_->UnlockLookup(); }
  // A copy would lower the lock a second time.
  TLookupLock(const TLookupLock&) = delete;
  TLookupLock& operator=(const TLookupLock&) = delete;

 private:
  TcxCustomLookupEditProperties* p_;
};
}  // namespace

// ---- properties -----------------------------------------------------------------------------

TcxCustomLookupEditProperties::TcxCustomLookupEditProperties(TPersistent* owner)
    : TcxCustomComboBoxProperties(owner) {
  SetPopupHeight(0);
  SetPopupWidth(0);
  SetDropDownListStyle(lsEditFixedList);
  SetPopupAutoSize(false);
  SetPopupSizeable(false);
}

TcxCustomLookupEditProperties::~TcxCustomLookupEditProperties() = default;

void TcxCustomLookupEditProperties::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxCustomLookupEditProperties*>(source);
  if (!src) {
    TcxCustomComboBoxProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomComboBoxProperties::Assign(source);
    // The index is clamped to this object's own columns, so it can come out lower than the
    // source's: 4 with three columns becomes 2. Properties defined by a lookup keep their own
    // index.
    if (!IsDefinedByLookup()) SetListIndex(src->GetListIndex());
    incrementalFiltering_ = src->incrementalFiltering_;
  }
}

TClass TcxCustomLookupEditProperties::GetContainerClass() { return TcxCustomLookupEdit::StaticClass(); }

Word TcxCustomLookupEditProperties::GetSupportedOperations() {
  Word ops = TcxCustomComboBoxProperties::GetSupportedOperations();
  if (EditValueSource(false) == 0) ops |= 0x200;  // columns sort by display text
  return ops;
}

TClass TcxCustomLookupEditProperties::GetLookupDataClass() { return TcxCustomLookupEditLookupData::StaticClass(); }

void TcxCustomLookupEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue,
                                                        bool editFocused) {
  // An array is a key of several fields even where the value would be the text (an in-place
  // editor given its key before it takes the focus): it is never formatted as text.
  if (IsTextKey() || (CheckDefinedByLookup() && !editFocused && !editValue.IsArray())) {
    TcxCustomComboBoxProperties::PrepareDisplayValue(editValue, displayValue, editFocused);
    return;
  }
  // The value is a key here, so its text comes from the list. Array keys and the focused editor of
  // a value defined by the lookup end up here too.
  displayValue = Variant(GetDisplayTextByKey(editValue));
}

bool TcxCustomLookupEditProperties::FindLookupText(const String& text) {
  return GetListColumnCount() > 0 && FindRecordByText(GetEffectiveListIndex(), text, false) != -1;
}

// Home and End move in the list only with Ctrl, so without it they are left to the text. With Alt
// no key counts as a list move.
bool TcxCustomLookupEditProperties::IsNavigationKey(Word key, TShiftState shift) {
  if (shift.Contains(ssAlt)) return false;
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return true;
    case VK_END:
    case VK_HOME: return shift.Contains(ssCtrl);
    default: return false;
  }
}

int TcxCustomLookupEditProperties::FindRecordByText(int itemIndex, const String& text, bool partial) {
  TcxCustomDataController* dc = GetListDataController();
  // A missing controller or column gives the same -1 as a text that is not found, so callers need
  // no test of their own.
  if (!dc || itemIndex < 0) return -1;
  return dc->FindRecordIndexByText(0, itemIndex, text, partial, false, true);
}

Integer TcxCustomLookupEditProperties::GetEffectiveListIndex() {
  const Integer count = GetListColumnCount();
  // A stored index past the end gives the last column (4 with three columns gives 2), and no
  // columns give -1, which callers take as "no column". The stored index itself is not changed.
  return GetListIndex() < count ? GetListIndex() : count - 1;
}

// The listener captures this object, so DetachListDataChanged has to run before these properties
// go, and while GetListDataController still returns the same controller.
void TcxCustomLookupEditProperties::AttachListDataChanged() {
  if (TcxCustomDataController* dc = GetListDataController())
    dc->AddDataChangedListener(this, [this](TObject* sender) { ListDataChanged(sender); });
}

void TcxCustomLookupEditProperties::DetachListDataChanged() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->RemoveDataChangedListener(this);
}

void TcxCustomLookupEditProperties::ListDataChanged(TObject*) {
  // Reports are dropped here, not kept for later. The listChanging_ flag stops a loop when the
  // notification itself makes the list report another change.
  if (listChanging_ || IsLookupLocked() || IsListDataChangeLocked()) return;
  listChanging_ = true;
  {
    Finally restore{[&] { listChanging_ = false; }};
    NotifyPropertiesChanged();
  }
}

bool TcxCustomLookupEditProperties::IsListDataChangeLocked() {
  TcxCustomDataController* dc = GetListDataController();
  return dc && dc->IsDataChangeLocked();
}

// Each call needs its EndListUpdate. InitPopup leaves one open for as long as the list is shown,
// and the pair in MoveItem nests inside it.
void TcxCustomLookupEditProperties::BeginListUpdate() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->LockDataChanged();
}

void TcxCustomLookupEditProperties::EndListUpdate() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->UnlockDataChanged();
}

void TcxCustomLookupEditProperties::SetListIndex(Integer index) {
  const Integer count = GetListColumnCount();
  // No columns are handled apart because std::clamp needs a lower bound that is not above the
  // upper one, and 0 to -1 would break that. With three columns, 5 becomes 2 and -1 becomes 0.
  index = count == 0 ? 0 : std::clamp(index, Integer(0), count - 1);
  if (index == listIndex_) return;
  listIndex_ = index;
  NotifyPropertiesChanged();
}

void TcxCustomLookupEditProperties::ValidateListIndex() {
  // With no columns this passes -1, which SetListIndex turns into 0; an index that is 0 already
  // then reports nothing.
  if (listIndex_ >= GetListColumnCount()) SetListIndex(GetListColumnCount() - 1);
}

void TcxCustomLookupEditProperties::DetachListGrid() {
  // The counterpart of CreateListIn: the grid loses its parent but is not freed here.
  if (TcxCustomLookupGrid* grid = GetListGrid()) grid->SetParent(nullptr);
}

// ---- lookup data ----------------------------------------------------------------------------

TcxCustomLookupEditLookupData::TcxCustomLookupEditLookupData(TPersistent* owner)
    : TcxCustomTextEditLookupData(owner) {}

TcxCustomLookupEditProperties* TcxCustomLookupEditLookupData::Properties() {
  // The cast is unchecked, so the owner edit's effective properties must be of this class.
  return static_cast<TcxCustomLookupEditProperties*>(OwnerEdit()->GetEffectiveProperties());
}

bool TcxCustomLookupEditLookupData::CanResizeList(TSize& size, Integer) {
  // The proposed height is adjusted in place and the resize is never refused.
  if (Properties()->CanAlignListHeight()) size.cy = Properties()->AlignListHeight(size.cy);
  return true;
}

void TcxCustomLookupEditLookupData::InitPopup() {
  TcxCustomLookupEditProperties* p = Properties();
  TLookupLock lock(p);
  // This hold outlives the method and ends in FinalizeList, whereas the lookup lock above lasts
  // only for this call.
  p->BeginListUpdate();
  p->ListOpeningHook();
  p->SetListHandlers([this](TObject*) { CommitListItem(); }, nullptr,
                     [this](TObject*, bool accept) { ListCloseRequestHandler(accept); });
  p->ApplyListAppearance(OwnerEdit()->LookAndFeel(), OwnerEdit()->Color(), OwnerEdit()->Font());
  p->StoreListMousePosition();
  // This has to be set before the syncs. SyncWithText then leaves a focused record alone when its
  // text matches, so the record found by the key stands even if an earlier record has the same
  // text.
  listShown_ = true;
  SyncListWithKey();
  SyncWithText();
}

void TcxCustomLookupEditLookupData::FinalizeList() {
  TcxCustomLookupEditProperties* p = Properties();
  TLookupLock lock(p);
  // The filter is dropped while reports are still held back, so bringing the hidden rows back is
  // not reported row by row.
  if (TcxCustomDataController* dc = ListController()) dc->ResetIncrementalFilter();
  listShown_ = false;
  // The handlers capture this object; clearing them keeps the grid from calling into it once the
  // list is closed.
  p->SetListHandlers(nullptr, nullptr, nullptr);
  p->ReleaseListMouseCapture();
  p->ListClosedHook();
  // Ends the hold begun in InitPopup, so the two methods must run in pairs. It comes last to cover
  // the changes made above.
  p->EndListUpdate();
}

void TcxCustomLookupEditLookupData::ListCloseRequestHandler(bool accept) {
  if (auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(OwnerEdit())) edit->CloseUp(accept ? 4 : 3);
}

void TcxCustomLookupEditLookupData::GetListContentSize(TSize& size) {
  TcxCustomLookupEditProperties* p = Properties();
  int rows = p->DropDownRows();
  if (TcxCustomDataController* dc = ListController()) rows = std::min(rows, dc->RowCount());
  // With 8 drop-down rows and 3 list rows the height is that of 3 rows; an empty list still gets
  // the height of one.
  rows = std::max(rows, 1);
  size = TSize(p->GetListPreferredWidth(), p->GetListHeightForRows(rows));
}

// Works on an open or a closed list. Kinds 0 and 1 go to the first and last record, 2 and 3 one
// record on or back, 4 and 5 a page of DropDownRows back or on; another kind moves nothing.
void TcxCustomLookupEditLookupData::MoveItem(Integer kind, bool circular) {
  TcxCustomDataController* dc = ListController();
  if (!dc || dc->GetRecordCount() == 0) return;
  TcxCustomLookupEditProperties* p = Properties();
  TLookupLock lock(p);
  // Without the filter, records it had hidden can be reached by the move.
  ResetListFilter();
  UpdateListHeight();
  p->BeginListUpdate();
  {
    Finally end{[&] { p->EndListUpdate(); }};
    switch (kind) {
      case 0: dc->GotoFirst(); break;
      case 1: dc->GotoLast(); break;
      case 2:
        // The relative moves start from the record of the current key, not from wherever the focus
        // was left. The jumps to the first and last record need no starting point.
        SyncListWithKey();
        if (circular && dc->IsEOF()) dc->GotoFirst();
        else dc->GotoNext();
        break;
      case 3:
        SyncListWithKey();
        if (circular && dc->IsBOF()) dc->GotoLast();
        else dc->GotoPrev();
        break;
      case 4:
        SyncListWithKey();
        // A circular page wraps only when the focus already stands at the very start; from
        // elsewhere it is a plain page move.
        if (circular && dc->IsBOF()) dc->GotoLast();
        else dc->MoveBy(-p->DropDownRows());
        break;
      case 5:
        SyncListWithKey();
        if (circular && dc->IsEOF()) dc->GotoFirst();
        else dc->MoveBy(p->DropDownRows());
        break;
      default: break;
    }
  }
  const int record = dc->FocusedRecordIndex();
  // The key follows the focus only when a record is focused. Otherwise it stays as it was, though
  // the selection is still reported below.
  if (record >= 0) ItemIndexToKey(record);
  dc->ChangeFocusedRowSelected(record >= 0);
  FireSelectItem();
}

void TcxCustomLookupEditLookupData::CreateListIn(TWinControl* parent) {
  if (TcxCustomLookupGrid* grid = Properties()->GetListGrid()) grid->SetParent(parent);
}

bool TcxCustomLookupEditLookupData::HasNoItems() {
  TcxCustomDataController* dc = ListController();
  return !(Properties()->GetEffectiveListIndex() != -1 && dc && dc->GetRecordCount() != 0);
}

bool TcxCustomLookupEditLookupData::PointOverList(const TPoint& screenPoint) {
  TcxCustomLookupGrid* grid = Properties()->GetListGrid();
  return grid && Properties()->IsListRowAtPoint(grid->ScreenToClient(screenPoint));
}

void TcxCustomLookupEditLookupData::PlaceList(const TRect& r) {
  TcxCustomLookupGrid* grid = Properties()->GetListGrid();
  if (!grid) return;
  // The bounds come first and the window is made next, because which rows fit, and so how far to
  // scroll, depends on the height.
  grid->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  grid->HandleNeeded();
  Properties()->MakeListFocusedRowVisible();
}

bool TcxCustomLookupEditLookupData::IsFocusedRowChosen() {
  TcxCustomDataController* dc = ListController();
  // A focused row alone is not enough: a failed text search leaves the focus in place but takes
  // the selection off, and such a row must not be committed.
  return dc && dc->CountSelectedRows() == 1 && dc->GetSelectedRowIndex(0) == dc->FocusedRowIndex();
}

void TcxCustomLookupEditLookupData::CommitListItem() {
  if (!IsFocusedRowChosen()) return;
  ItemIndexToKey(ListController()->FocusedRecordIndex());
  FireSelectItem();
}

void TcxCustomLookupEditLookupData::WriteCurrentKey(const Variant& key) {
  // The key is stored before the sync, which reads it to find the record to focus.
  key_ = key;
  SyncListWithKey();
}

void TcxCustomLookupEditLookupData::SyncWithEditText() {
  TcxCustomTextEdit* edit = OwnerEdit();
  // The lookup is active while the list is shown or the editing style is a list style.
  const bool active = listShown_ || Properties()->GetEditingStyle() != tesFreeText;
  if (!edit->Focused() || !active) return;
  TLookupLock lock(Properties());
  SyncWithText();
}

void TcxCustomLookupEditLookupData::SyncFocusWithKey() {
  TcxCustomDataController* dc = ListController();
  if (!dc) return;
  // The key is taken as a record index here, so key 7 focuses record 7. A null or empty key keeps
  // the -1, which takes the focus off.
  int record = -1;
  if (!key_.IsNull() && !key_.IsEmpty()) {
    try {
      record = key_.AsInteger();
    } catch (...) {
      record = -1;  // a key that is no record index focuses nothing
    }
  }
  dc->ChangeFocusedRecordIndex(record);
}

void TcxCustomLookupEditLookupData::SyncListWithKey() {
  SyncFocusWithKey();
  Properties()->MakeListFocusedRowVisible();
}

void TcxCustomLookupEditLookupData::ResetListFilter() {
  if (TcxCustomDataController* dc = ListController()) dc->ResetIncrementalFilter();
}

void TcxCustomLookupEditLookupData::UpdateListHeight() {
  TcxCustomDataController* dc = ListController();
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(OwnerEdit());
  if (!listShown_ || !dc || !edit || !edit->DroppedDown() || !IsVisiblePopup(edit->PopupWindow())) return;
  TcxCustomLookupEditProperties* p = Properties();
  const int rows = std::max(std::min(dc->RowCount(), int(p->DropDownRows())), 1);
  TcxCustomLookupGrid* grid = p->GetListGrid();
  // The popup is placed again only when the wanted height differs from the grid's present one, and
  // not once its size has been changed. A filter that cuts 20 rows to 3 thus makes a list of 8
  // rows ask for 3.
  if (grid && p->GetListHeightForRows(rows) != grid->ClientHeight()) {
    if (!edit->PopupSizeChanged()) edit->PositionPopupWindow();
  }
}

bool TcxCustomLookupEditLookupData::LocateTextExactly(const String& text) {
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomDataController* dc = ListController();
  const Integer column = p->GetEffectiveListIndex();
  if (column == -1 || !dc) return false;
  const int record = p->FindRecordByText(column, text, false);
  if (record == -1) {
    // A miss takes the selection off but leaves the focus and the key as they were, so callers
    // must go by the result and not by the key.
    dc->ChangeFocusedRowSelected(false);
    return false;
  }
  dc->ChangeFocusedRecordIndex(record);
  ItemIndexToKey(record);
  dc->ChangeFocusedRowSelected(true);
  return true;
}

// Finds a record by the beginning of its text. On success the text and tail together hold the
// record's whole text; on a miss both are left as they came in.
bool TcxCustomLookupEditLookupData::LocateText(String& text, String& tail) {
  TcxCustomLookupEditProperties* p = Properties();
  TLookupLock lock(p);
  TcxCustomDataController* dc = ListController();
  const Integer column = p->GetEffectiveListIndex();
  if (column == -1 || !dc) return false;
  int record;
  if (listShown_ && p->IsIncrementalFilteringActive()) {
    if (!text.empty()) {
      const String previous = dc->GetIncrementalFilterText();
      record = dc->ChangeIncrementalFilterText(column, text);
      // Putting the old filter back does not change record, so the search still ends as a miss
      // below. With lsEditList the new filter stays, even if it leaves no rows.
      if (record == -1 && p->DropDownListStyle() != lsEditList) {
        // The list keeps the previous filter rather than going empty.
        if (previous.empty()) dc->ResetIncrementalFilter();
        else dc->ChangeIncrementalFilterText(column, previous);
      }
    } else {
      ResetListFilter();
      record = p->FindRecordByText(column, text, true);
    }
    UpdateListHeight();
  } else {
    record = p->FindRecordByText(column, text, true);
  }
  if (record == -1) {
    dc->ChangeFocusedRowSelected(false);
    return false;
  }
  dc->ChangeFocusedRecordIndex(record);
  ItemIndexToKey(record);
  const String found = dc->GetDisplayText(record, column);
  // Typing "Ber" for "Berlin" gives the text "Ber" and the tail "lin". The typed part is taken
  // from the record, so its spelling wins, and the minimum keeps both substr calls in range when
  // the record's text is the shorter.
  const size_t typed = std::min(text.size(), found.size());
  text = found.substr(0, typed);
  tail = found.substr(typed);
  dc->ChangeFocusedRowSelected(true);
  return true;
}

void TcxCustomLookupEditLookupData::SyncWithText() {
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomDataController* dc = ListController();
  if (!dc) return;
  const String text = OwnerEdit()->Text();
  // The edit's text may have changed without passing through LocateText, so a filter in use is
  // brought in line with it before the records are compared.
  if (listShown_ && p->IsIncrementalFilteringActive() && dc->IsIncrementalFiltering() &&
      dc->GetIncrementalFilterText() != text) {
    dc->ChangeIncrementalFilterText(p->GetEffectiveListIndex(), text);
    UpdateListHeight();
  }
  const Integer column = p->GetEffectiveListIndex();
  if (column < 0) return;
  const int focused = dc->FocusedRecordIndex();
  bool matches = focused >= 0 && TextMatches(dc->GetDisplayText(focused, column), text, false);
  // An open list is searched only when the focused record does not match. A closed one is searched
  // regardless, so the first record with that text gives the key. A miss leaves the key alone and
  // only takes the selection off.
  if (!matches || !listShown_) {
    const int record = p->FindRecordByText(column, text, false);
    if (record != -1) {
      dc->ChangeFocusedRecordIndex(record);
      ItemIndexToKey(record);
      matches = true;
    }
  }
  dc->ChangeFocusedRowSelected(matches);
}

// ---- edit -----------------------------------------------------------------------------------

TcxCustomLookupEdit::TcxCustomLookupEdit(TComponent* owner, bool inPlace, TClass propertiesClass)
    : TcxCustomComboBox(owner, inPlace, propertiesClass) {
  SetWidth(145);
}

void TcxCustomLookupEdit::EnterEdit() {
  TcxCustomComboBox::EnterEdit();
  // Comes after the base has entered the edit, since the sync does nothing while the edit lacks
  // the focus.
  if (TcxCustomLookupEditLookupData* data = LookupEditData()) data->SyncWithEditText();
}

void TcxCustomLookupEdit::DisplayToEditValue(const Variant& displayValue, Variant& editValue, bool) {
  TcxCustomLookupEditProperties* p = LookupProperties();
  if (p->IsTextKey()) {
    editValue = displayValue;
    return;
  }
  TcxCustomLookupEditLookupData* data = LookupEditData();
  const Variant key = data->ReadCurrentKey();
  const String display = displayValue.IsNull() ? String() : displayValue.AsString();
  // The current key is kept as long as its own text is the one shown. If keys 3 and 9 both read
  // "Smith" and 9 is current, a search by text could return 3 and change the value unasked.
  if (!key.IsNull() && data->ItemTextForKey(key) == display) {
    editValue = key;
    return;
  }
  // A successful search has just set the current key, so it is read only afterwards. A text found
  // nowhere gives the null key, not the previous one.
  editValue = data->LocateTextExactly(display) ? data->ReadCurrentKey() : p->GetNullKey();
}

void InitializeCxLookupEdit() {
  InitUnit(
      "cxLookupEdit",
      [] {
        // The grid and the combo box that the classes here build on are started from this unit's
        // own start.
        InitializeCxLookupGrid();
        InitializeCxComboBox();
      },
      [] {});
}

}  // namespace korvan
