// The most-recently-used edit: the list kept by insertion, moving and trimming, the ellipsis
// button, the keys and list choices that enter a text, and the unit start.
#include "editors-extra/cxMRUEdit.h"

#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
using TMRUProps = TcxCustomMRUEditProperties;
// The registry text for the repository item, kept as a named resource string because
// InitializeCxMRUEdit loads it through LoadReplaceableResString, so a replacement can take its
// place at unit start.
const TcxResourceStringRec scxSEditRepositoryMRUItem = {
    "scxSEditRepositoryMRUItem",
    "MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a dropdown "
    "window"};
// Position of the button the constructor adds. The code addresses it by index, so the combo box
// base must have put exactly one button, at index 0, before it.
constexpr Integer kEllipsisButton = 1;
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCustomMRUEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMRUEditProperties) {
  // The two defaults have to agree with the initial values of maxItemCount_ and showEllipsis_ in
  // the class.
  p.Int("MaxItemCount", &TMRUProps::MaxItemCount, &TMRUProps::SetMaxItemCount).Default(0);
  p.Bool("ShowEllipsis", &TMRUProps::ShowEllipsis, &TMRUProps::SetShowEllipsis).Default(true);
}

// The button has to be added before MoveGlyphToButton can name index 1, and the glyph has to be on
// it before its kind is worked out.
TcxCustomMRUEditProperties::TcxCustomMRUEditProperties(TPersistent* owner) : TcxCustomComboBoxProperties(owner) {
  TcxEditButton* ellipsis = Buttons()->AddButton();
  ellipsis->SetKind(bkEllipsis);
  ellipsis->SetDefault(true);
  MoveGlyphToButton(kEllipsisButton);
  UpdateGlyphButtonKind();
  SetDropDownListStyle(lsEditList);
  SetIsMRUList(true);
}

// A source of another class still hands over what the combo box base accepts. SetMaxItemCount runs
// before OnDeleteLookupItem is copied, so items trimmed during the assignment are reported to the
// handler this object had before.
void TcxCustomMRUEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomMRUEditProperties*>(source);
  ChangeInUpdate([&] {
    TcxCustomComboBoxProperties::Assign(source);
    if (s) {
      SetMaxItemCount(s->maxItemCount_);
      SetShowEllipsis(s->showEllipsis_);
      OnButtonClick = s->OnButtonClick;
      OnDeleteLookupItem = s->OnDeleteLookupItem;
    }
  });
}

TClass TcxCustomMRUEditProperties::GetContainerClass() { return TcxMRUEdit::StaticClass(); }

// The copy runs from this object to the argument. The test against this keeps a list from being
// assigned to itself.
void TcxCustomMRUEditProperties::Update(TcxCustomEditProperties* properties) {
  if (auto* p = dynamic_cast<TcxCustomMRUEditProperties*>(properties); p && p != this)
    p->LookupItems()->Assign(LookupItems());
}

// With a maximum of 3 and 5 items, the handler is called for index 4 and then for index 3. It runs
// before the deletion, so the item's text can still be read from the list. The count is read again
// in each pass.
void TcxCustomMRUEditProperties::TrimList() {
  if (maxItemCount_ <= 0) return;
  TStringList* items = LookupItems();
  // The handler and the list's listeners may free the edit these properties belong to.
  while (items->Count() > maxItemCount_) {
    if (OnDeleteLookupItem) OnDeleteLookupItem(this, items->Count() - 1);
    if (IsFreed()) return;
    items->Delete(items->Count() - 1);
    if (IsFreed()) return;
  }
}

// Negative values become 0, which means no limit, so -5 on an unlimited list changes nothing and
// notifies nobody.
void TcxCustomMRUEditProperties::SetMaxItemCount(Integer v) {
  v = std::max<Integer>(v, 0);
  if (v == maxItemCount_) return;
  maxItemCount_ = v;
  TrimList();
  NotifyPropertiesChanged();
}

// The edit's PropertiesChanged calls this on every change, so the early return for a kind that
// already fits keeps a settled button from starting another update.
void TcxCustomMRUEditProperties::UpdateGlyphButtonKind() {
  const Integer index = showEllipsis_ ? kEllipsisButton : GetDropDownButtonIndex();
  if (index >= Buttons()->Count()) return;
  auto* b = static_cast<TcxEditButton*>(Buttons()->Items(index));
  const bool has_glyph = ButtonGlyph() && !ButtonGlyph()->Empty();
  const TcxEditButtonKind kind = has_glyph ? bkGlyph : showEllipsis_ ? bkEllipsis : bkDown;
  if (b->Kind() == kind) return;
  BeginUpdate();
  Finally end{[this] { EndUpdate(false); }};
  b->SetKind(kind);
}

// The field is set first because UpdateGlyphButtonKind reads it to pick the button. Switching the
// ellipsis off hides button 1, gives the glyph back to the drop-down button and then sets that
// button's kind.
void TcxCustomMRUEditProperties::SetShowEllipsis(bool v) {
  if (v == showEllipsis_) return;
  BeginUpdate();
  Finally end{[this] { EndUpdate(true); }};
  showEllipsis_ = v;
  static_cast<TcxEditButton*>(Buttons()->Items(kEllipsisButton))->SetVisible(v);
  MoveGlyphToButton(v ? kEllipsisButton : GetDropDownButtonIndex());
  UpdateGlyphButtonKind();
  NotifyPropertiesChanged();
}

// ---- the edit ------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomMRUEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxMRUEdit) {
  p.Object("Properties", &TcxMRUEdit::Properties, &TcxMRUEdit::SetProperties, TcxMRUEditProperties::StaticClass());
}
KORVAN_IMPLEMENT_CLASS(TcxEditRepositoryMRUItem)

TcxCustomMRUEdit::TcxCustomMRUEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomComboBox(owner, in_place, properties_class) {}

// With the list b, a and a maximum of 2, entering a gives a, b, while entering c gives c, b, a and
// then drops a. A known text is moved and not rewritten, so it keeps its stored spelling, and the
// new-item event fires only for an unknown text.
void TcxCustomMRUEdit::InsertMRUItem(const String& text) {
  if (text.empty()) return;
  TcxCustomMRUEditProperties* p = MRUProperties();
  TStringList* items = p->LookupItems();
  const Integer index = items->IndexOf(text);
  if (index == 0) return;
  if (index < 0) {
    TWeakRef<TcxCustomMRUEdit> self(this);
    FireNewLookupDisplayText(text);
    if (!self || IsFreed()) return;
    items->Insert(0, text);
    // The list's change runs the properties' listeners, whose handlers may free this edit.
    if (IsFreed()) return;
    p->TrimList();
  } else {
    items->Move(index, 0);
  }
}

// The ellipsis fires the edit's own handler first and then the repository item's, both with the
// edit as sender. Own properties are read through Properties(), because MRUProperties() would give
// the repository item's.
void TcxCustomMRUEdit::DoButtonClick(Integer index) {
  if (index != kEllipsisButton) {
    TcxCustomComboBox::DoButtonClick(index);
    return;
  }
  TWeakRef<TcxCustomMRUEdit> self(this);
  auto* own = static_cast<TcxCustomMRUEditProperties*>(Properties());
  if (own->OnButtonClick) own->OnButtonClick(this);
  if (!self || IsFreed()) return;
  if (TcxEditRepositoryItem* item = RepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomMRUEditProperties*>(item->Properties()); p && p->OnButtonClick)
      p->OnButtonClick(this);
}

// Enter adds the typed text before the base handles the key. With the list open on an item it adds
// nothing here, since a choice from the list arrives through LookupItemSelected.
void TcxCustomMRUEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  if (key == VK_RETURN && !shift.Contains(ssAlt) && !(DroppedDown() && ItemIndex() >= 0)) {
    // The new-item handler may free the editor.
    TWeakRef<TcxCustomMRUEdit> self(this);
    InsertMRUItem(Text());
    if (!self || IsFreed()) return;
  }
  TcxCustomComboBox::DoEditKeyDown(key, shift);
}

// The base runs first so that Text() holds the choice. Browsing with the list's navigation is left
// out, because each step would otherwise move its item to the top and reorder the list under the
// user.
void TcxCustomMRUEdit::LookupItemSelected(TObject* sender) {
  TWeakRef<TcxCustomMRUEdit> self(this);
  TcxCustomComboBox::LookupItemSelected(sender);
  if (self && !IsFreed() && !LookupNavigating() && CanModify()) InsertMRUItem(Text());
}

// Saves the outgoing text before the base replaces it; the new value is not added to the list
// here.
void TcxCustomMRUEdit::SetDisplayValue(const Variant& value) {
  TWeakRef<TcxCustomMRUEdit> self(this);
  InsertMRUItem(Text());
  if (!self || IsFreed()) return;
  TcxCustomComboBox::SetDisplayValue(value);
}

// The button's kind is settled before the base works with the changed properties.
void TcxCustomMRUEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  MRUProperties()->UpdateGlyphButtonKind();
  TcxCustomComboBox::PropertiesChanged(properties);
}

// The combo box unit starts first, as the MRU classes derive from its classes.
void InitializeCxMRUEdit() {
  InitUnit(
      "cxMRUEdit",
      [] {
        InitializeCxComboBox();
        RegisterEditorClasses(
            TcxMRUEdit::StaticClass(), TcxMRUEditProperties::StaticClass(), TcxEditRepositoryMRUItem::StaticClass(),
            LoadReplaceableResString(scxSEditRepositoryMRUItem), TcxFilterTextEditHelper::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxMRUEditProperties::StaticClass(), TcxFilterTextEditHelper::StaticClass()); });
}

}  // namespace korvan
