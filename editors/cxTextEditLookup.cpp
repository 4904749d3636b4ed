// The text editors' incremental lookup data (completion from the lookup items, moves through
// them), the edit list box base and the text kind's unit start.
#include <algorithm>

#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxTextEdit.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

// Tracks where an edit stands in its lookup items with two indexes, -1 meaning none: itemIndex_
// for the row selected in the list and currentKey_ for the item taken as the value. Typed text
// enters through SearchItems, which completes it and moves both indexes through
// SetCurrentKeyIndex. Key moves and picks go through MoveItem and CommitListItem to
// WriteCurrentKey, which also calls FireSelectItem. The item texts come from the properties; the
// list box is created on demand and holds blank rows, and the methods here cope with list_ still
// being null.
KORVAN_IMPLEMENT_CLASS(TcxCustomTextEditLookupData)
KORVAN_IMPLEMENT_CLASS(TcxCustomEditListBox)

TClass TcxCustomTextEditProperties::GetLookupDataClass() {
  return TcxCustomTextEditLookupData::StaticClass();
}

namespace {
// The first characters of a text (whole UTF-8 sequences).
String LookupFirstChars(const String& text, Integer count) {
  // Stops early on a text with fewer than count characters and returns it whole, which is why
  // SearchItems checks the length of the result.
  size_t i = 0;
  for (Integer n = 0; n < count && i < text.size(); ++n) DecodeUtf8(text, i);
  return text.substr(0, i);
}
Integer LookupCharLength(const String& text) {
  Integer n = 0;
  for (size_t i = 0; i < text.size(); ++n) DecodeUtf8(text, i);
  return n;
}
}  // namespace

// ---- lookup data -----------------------------------------------------------------------------------

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* owner)
    : TcxInterfacedPersistent(owner), edit_(dynamic_cast<TcxCustomTextEdit*>(owner)) {}

TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() = default;

String TcxCustomTextEditLookupData::GetItemText(Integer index) {
  TStringList* items = edit_->EffectiveTextProperties()->LookupItems();
  return index >= 0 && index < items->Count() ? items->Strings(index) : String();
}

Integer TcxCustomTextEditLookupData::GetItemCount() {
  return edit_->EffectiveTextProperties()->LookupItems()->Count();
}

// A pick in the list moves itemIndex_ alone; currentKey_ follows when CommitListItem runs.
void TcxCustomTextEditLookupData::ListSelectionChanged() {
  if (list_) itemIndex_ = list_->ItemIndex();
}

void TcxCustomTextEditLookupData::ItemsChanged() {
  if (list_) list_->SetItemCount(GetItemCount());
}

TWinControl* TcxCustomTextEditLookupData::GetListControl() { return list_; }

// A key is an item index here; null, empty and out-of-range keys, -1 included, give an empty text.
String TcxCustomTextEditLookupData::ItemTextForKey(const Variant& key) {
  if (key.IsNull() || key.IsEmpty()) return String();
  const Integer index = Integer(key.AsInteger());
  if (index < 0 || index >= GetItemCount()) return String();
  return GetItemText(index);
}

Integer TcxCustomTextEditLookupData::FindItem(const String& text) {
  const Integer count = GetItemCount();
  for (Integer i = 0; i < count; ++i)
    if (AnsiCompareText(GetItemText(i), text) == 0) return i;
  return -1;
}

void TcxCustomTextEditLookupData::SetCurrentKeyIndex(Integer key) {
  if (key < -1 || key >= GetItemCount()) return;
  currentKey_ = key;
  SelectListItem(key);
}

void TcxCustomTextEditLookupData::SelectListItem(Integer index) {
  if (index < -1 || index >= GetItemCount() || (index == itemIndex_ && index != -1)) return;
  if (list_ && GetItemCount() > 0) {
    if (index == -1) list_->SetItemIndex(0);
    list_->SetItemIndex(index);
  }
  // Written last, so it overrides whatever ListSelectionChanged stored while the list box was
  // being moved, such as the 0 set on the way to -1.
  itemIndex_ = index;
}

// A failed search drops the current item depending on the style: tesListOnly keeps it unless exact
// is set, tesListOrText also drops it for an emptied text when no empty item exists, other styles
// drop it every time.
void TcxCustomTextEditLookupData::NotFoundReset(const String& text, bool exact) {
  switch (edit_->EffectiveTextProperties()->GetEditingStyle()) {
    case tesListOrText:
      if (exact || (text.empty() && FindItem("") == -1)) SetCurrentKeyIndex(-1);
      break;
    case tesListOnly:
      if (exact) SetCurrentKeyIndex(-1);
      break;
    default: SetCurrentKeyIndex(-1); break;
  }
}

// On a prefix match text takes the item's spelling and tail the rest: "be" against "Berlin" gives
// "Be" and "rlin". A failed search leaves both as they came.
bool TcxCustomTextEditLookupData::SearchItems(String& text, String& tail, bool exact, bool next) {
  const Integer count = GetItemCount();
  if (count == 0) {
    NotFoundReset(text, exact);
    return false;
  }
  // Here the whole item has to match. For other lists exact affects just what NotFoundReset
  // clears, and a prefix is still enough.
  if (exact && edit_->EffectiveTextProperties()->IsMRUList()) {
    const Integer i = FindItem(text);
    if (i == -1) {
      SetCurrentKeyIndex(-1);
      return false;
    }
    tail.clear();
    SetCurrentKeyIndex(i);
    return true;
  }
  const Integer length = LookupCharLength(text);
  if (length > 0) {
    // A next search begins behind the selected row and does not wrap: with itemIndex_ 4 it starts
    // at 5, otherwise at 0.
    const Integer start = next ? itemIndex_ : -1;
    for (Integer i = start + 1; i < count; ++i) {
      const String item = GetItemText(i);
      const String head = LookupFirstChars(item, length);
      if (LookupCharLength(head) == length && AnsiCompareText(head, text) == 0) {
        text = head;
        tail = item.substr(head.size());
        SetCurrentKeyIndex(i);
        return true;
      }
    }
  }
  NotFoundReset(text, exact);
  return false;
}

void TcxCustomTextEditLookupData::WriteCurrentKey(const Variant& key) {
  const Integer old = currentKey_;
  SetCurrentKeyIndex(key.IsNull() || key.IsEmpty() ? -1 : Integer(key.AsInteger()));
  // The text the event sets must not search the lookup again.
  Finally scope{[edit = TWeakRef<TcxCustomTextEdit>(edit_)] {
    // The weak reference covers an edit destroyed while FireSelectItem runs.
    if (edit) edit->SetLookupTextChange(false);
  }};
  edit_->SetLookupTextChange(true);
  // An unchanged key is still reported when the edit shows another text, case included: "berlin"
  // typed over the item "Berlin" fires.
  if (currentKey_ == old) {
    if (currentKey_ >= 0 && currentKey_ < GetItemCount() &&
        AnsiCompareStr(GetItemText(currentKey_), VarToStr(edit_->CurrentDisplayText())) != 0)
      FireSelectItem();
  } else {
    FireSelectItem();
  }
}

void TcxCustomTextEditLookupData::CommitListItem() {
  if (itemIndex_ == -1) return;
  if (currentKey_ != itemIndex_ && !edit_->CanModify()) return;
  const Integer before = currentKey_;
  WriteCurrentKey(Variant(itemIndex_));
  if (currentKey_ == before) FireSelectItem();
}

void TcxCustomTextEditLookupData::MoveItem(Integer direction, bool cycle) {
  const Integer n = GetItemCount();
  if (n == 0) return;
  const Integer c = itemIndex_ != -1 ? itemIndex_ : currentKey_;
  const Integer page = edit_->EffectiveTextProperties()->GetLookupPageSize();
  Integer index = c;
  switch (direction) {
    case lmFirst: index = 0; break;
    case lmLast: index = n - 1; break;
    case lmNext: index = c + 1 >= n ? (cycle ? 0 : c) : c + 1; break;
    case lmPrevious: index = c - 1 < 0 ? (cycle ? n - 1 : c) : c - 1; break;
    // A page move keeps one row in common: with a page of 5, row 7 goes up to 3 and down to 11,
    // limited to the item range.
    case lmPageUp:
      if (c != -1)
        index = cycle && c == 0 ? n - 1 : std::max(0, c - page + 1);
      else
        index = cycle ? n - 1 : -1;
      break;
    case lmPageDown:
      index = c == -1 ? page - 1 : c + page - 1;
      if (index >= n) index = cycle && c == n - 1 ? 0 : n - 1;
      break;
    default: return;
  }
  TcxCustomTextEditProperties* properties = edit_->EffectiveTextProperties();
  // While the list is open, a move normally shifts just its selection, and the key waits for
  // CommitListItem; a closed list has nothing to confirm, so the key is written at once.
  if (!list_ || !list_->IsListVisible() || (properties->ImmediateUpdateText() && edit_->CanModify()))
    WriteCurrentKey(Variant(index));
  else
    SelectListItem(index);
}

bool TcxCustomTextEditLookupData::PointOverList(const TPoint& screen_point) {
  // The list's own client rectangle: the point is converted to the list's client coordinates.
  if (!list_ || !list_->HandleAllocated()) return false;
  return list_->ClientRect().Contains(list_->ScreenToClient(screen_point));
}

void TcxCustomTextEditLookupData::DoCreateListIn(TWinControl* parent) {
  if (!list_ && GetListBoxClass())
    list_ = static_cast<TcxCustomEditListBox*>(GetListBoxClass()->Create(parent));
  if (!list_) return;
  list_->SetParent(parent);
  list_->OnSelectionChanged = [this](TObject*) { ListSelectionChanged(); };
  list_->SetItemCount(GetItemCount());
  list_->SetItemIndex(itemIndex_);
  DoSyncWithEditText();
}

void TcxCustomTextEditLookupData::DoPlaceList(const TRect& r) {
  if (list_) list_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TcxCustomTextEditLookupData::DoSyncWithEditText() {
  const String text = VarToStr(edit_->CurrentDisplayText());
  // Keeps the selected row when it already reads as the edit's text, so that among duplicate items
  // the search does not jump to the first.
  if (itemIndex_ < GetItemCount() && AnsiCompareText(ItemTextForKey(Variant(itemIndex_)), text) == 0) return;
  String search = text, tail;
  SearchItems(search, tail, true, false);
}

// ---- edit list box ----------------------------------------------------------------------------------

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* owner) : TcxCustomInnerListBox(owner) {}

void TcxCustomEditListBox::SetItemCount(Integer count) {
  TStrings* items = Items();
  items->BeginUpdate();
  while (items->Count() < count) items->Add("");
  while (items->Count() > count) items->Delete(items->Count() - 1);
  items->EndUpdate();
}

void TcxCustomEditListBox::NotifySelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

// ---- unit start --------------------------------------------------------------------------------------

void InitializeCxTextEdit() {
  InitUnit(
      "cxTextEdit",
      [] {
        InitializeCxEdit();
        RegisterClass(TcxTextEdit::StaticClass());
        InitializeCxFilterControlUtils();
      },
      [] {});
}

}  // namespace korvan
