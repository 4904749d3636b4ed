// In-place editors: the host's cache of editors and the editor's activation and deactivation.
#include <algorithm>
#include <memory>

#include "editors/cxEdit.h"
#include "rtl/Finally.h"
#include "user/WinUser.h"

namespace korvan {

// Keeps a cache of editors for in-place use and carries an editor through activation and
// deactivation. Each cache entry pairs an editor with the properties object it is bound to, or
// with null while it is free for the next properties that need its class. A host obtains an editor
// here, activates it by key, by mouse or directly with a cell's edit data, and later deactivates
// it, which validates the value. Every live cache registers itself in one shared list, so that a
// properties object can be unbound from all of them in one call.
KORVAN_IMPLEMENT_CLASS(TcxInplaceEditList)

namespace {
std::vector<TcxInplaceEditList*>& LiveLists() {
  static std::vector<TcxInplaceEditList*> lists;
  return lists;
}

void FreeEdit(TcxCustomEdit* edit) {
  edit->SetParent(nullptr);
  edit->Free();
}
}  // namespace

// Entries match properties by address, so a binding left behind could later match a different
// object created at the same address.
void DisconnectPropertiesFromInplaceLists(TcxCustomEditProperties* properties) {
  for (TcxInplaceEditList* list : LiveLists()) list->UnbindProperties(properties);
}

TClass TcxCustomEditProperties::GetContainerClass() { return TcxCustomEdit::StaticClass(); }

// ---- the cache ------------------------------------------------------------------------------------

TcxInplaceEditList::TcxInplaceEditList() { LiveLists().push_back(this); }

TcxInplaceEditList::~TcxInplaceEditList() {
  auto& lists = LiveLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  std::vector<TItem> items;
  // The entries are moved out first, so whatever reaches this list while an editor is being freed
  // finds it empty and cannot disturb the loop.
  items.swap(items_);
  for (const TItem& item : items) FreeEdit(item.edit);
}

TcxCustomEdit* TcxInplaceEditList::FreeEditOfClass(TClass edit_class) {
  for (const TItem& item : items_)
    if (!item.properties && item.edit->ClassType() == edit_class) return item.edit;
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::AddEdit(TClass edit_class, TcxCustomEditProperties* properties) {
  TcxCustomEdit* edit = TcxCustomEdit::CreateInplace(edit_class, nullptr);
  edit->SetVisible(false);
  items_.push_back({edit, properties});
  return edit;
}

// Takes two full passes, because an editor already bound to these properties must win over a free
// one. With the entries [free, bound to P], a single pass would bind the first as well and leave
// two entries for P, while UnbindProperties and ReleaseEdit handle only the first match.
TcxCustomEdit* TcxInplaceEditList::FindBoundEdit(TcxCustomEditProperties* properties) {
  for (const TItem& item : items_)
    if (item.properties == properties) return item.edit;
  const TClass edit_class = properties->GetContainerClass();
  for (TItem& item : items_)
    if (!item.properties && item.edit->ClassType() == edit_class) {
      item.properties = properties;
      return item.edit;
    }
  return nullptr;
}

TcxCustomEdit* TcxInplaceEditList::ObtainEdit(TcxCustomEditProperties* properties) {
  TcxCustomEdit* edit = FindBoundEdit(properties);
  if (!edit) edit = AddEdit(properties->GetContainerClass(), properties);
  edit->LockChangeEvents(true);
  {
    // Assigning the properties is not an edit by the user, so the lock ends without notification,
    // also when Assign throws.
    Finally unlock{[&] { edit->LockChangeEvents(false, false); }};
    edit->Properties()->Assign(properties);
  }
  return edit;
}

TcxCustomEdit* TcxInplaceEditList::ObtainEditOfClass(TClass properties_class) {
  // The kind's container class, asked of a passing instance of the properties class.
  std::unique_ptr<TcxCustomEditProperties> sample(
      static_cast<TcxCustomEditProperties*>(properties_class->Create(nullptr)));
  const TClass edit_class = sample->GetContainerClass();
  sample.reset();
  return ObtainEditOfEditClass(edit_class);
}

TcxCustomEdit* TcxInplaceEditList::ObtainEditOfEditClass(TClass edit_class) {
  if (TcxCustomEdit* edit = FreeEditOfClass(edit_class)) return edit;
  return AddEdit(edit_class, nullptr);
}

void TcxInplaceEditList::UnbindProperties(TcxCustomEditProperties* properties) {
  for (TItem& item : items_)
    if (item.properties == properties) {
      item.properties = nullptr;
      return;
    }
}

void TcxInplaceEditList::ReleaseEdit(TcxCustomEditProperties* properties) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const TItem& item) { return item.properties == properties; });
  if (it == items_.end()) return;
  TcxCustomEdit* edit = it->edit;
  // The entry goes before the editor is freed, so no lookup can return an editor that is being
  // destroyed.
  items_.erase(it);
  FreeEdit(edit);
}

// ---- activation ------------------------------------------------------------------------------------

void TcxCustomEdit::ActivateInPlace(TcxCustomEditData*& edit_data) {
  // Data is created on the first activation and handed back through the reference; passing it in
  // again later skips InitEditData unless it was cleared in between.
  if (!edit_data && GetEditDataClass()) edit_data = CreateEditData();
  editData_ = edit_data;
  if (editData_ && editData_->Cleared()) {
    InitEditData();
    editData_->SetCleared(false);
  }
  SetVisible(true);
  if (HandleAllocated() && CanFocus()) {
    SetFocus();
    if (GetEffectiveProperties()->AutoSelect()) SelectWholeText();
  }
  SynchronizeDisplayValue();
  // Reset last, so that nothing done during activation leaves the editor marked as modified.
  SetModifiedFlag(false);
}

void TcxCustomEdit::ActivateByKey(char32_t key, TcxCustomEditData*& edit_data) {
  HookInnerEdit();
  {
    Finally unhook{[&] { UnhookInnerEdit(); }};
    ActivateInPlace(edit_data);
    // Sent only after activation, when the editor is visible and has had its chance to take the
    // focus, so the key that opened it can become its first typed character.
    if (SendActivationKey(key)) SendMessage(Handle(), WM_CHAR, WPARAM(key), 0);
  }
}

void TcxCustomEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y,
                                    TcxCustomEditData*& edit_data) {
  ActivateInPlace(edit_data);
  TPoint p(x, y);
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  // Packs y into the high word and x into the low one: (10, 5) gives 0x0005000A. The WORD casts
  // keep a negative x, such as -1, from spilling into y.
  const LPARAM position = LPARAM((DWORD(WORD(p.Y)) << 16) | WORD(p.X));
  const WPARAM keys = ShiftStateToMouseKeys(shift);
  if (shift.Contains(ssLeft)) {
    SendMessage(Handle(), WM_LBUTTONDOWN, keys, position);
    // GetKeyState is negative while the button is down. If it is already up, no release may follow
    // to end the capture, so the capture is dropped here.
    if (GetCapture() == Handle() && GetKeyState(VK_LBUTTON) >= 0) ReleaseCapture();
  } else {
    SendMessage(Handle(), WM_LBUTTONUP, keys, position);
  }
  // The click that opened the editor and the next one form a double click.
  doubleClickTimer_->SetInterval(GetDoubleClickTime());
  doubleClickTimer_->SetEnabled(true);
}

bool TcxCustomEdit::DeactivateInPlace() {
  doubleClickTimer_->SetEnabled(false);
  userChange_ = false;
  // A refused value returns false and leaves the display text and validated_ as they were, but the
  // timer and userChange_ have been reset by then.
  const bool result = ValidateEdit(true);
  if (result) {
    SynchronizeDisplayValue();
    validated_ = true;
  }
  return result;
}

}  // namespace korvan
