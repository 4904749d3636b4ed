// The inner edit window of the text editors: forwarding of keys, characters, mouse, focus and
// clipboard to the owner editor, and the helper that implements its interface.
#include "editors/cxTextEdit.h"

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "user/WinUser.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

namespace korvan {

// Lets an inner edit window do the typing while the editor that owns it decides what each message
// means. A message goes through WndProc, where the owner may take it, then to Dispatch, which
// handles keys, clipboard, selection and input-method messages, and on to the virtual handlers
// such as KeyDown and KeyPress. Those offer the key to the owner first and record in keyConsumed_
// whether it was used up, which Dispatch reads once the base class returns. The helper gives the
// owner its view of the window and holds a buffered selection while imeState_ is above zero. Owner
// callbacks can destroy the window, so weak references are tested before members are touched
// again.
KORVAN_IMPLEMENT_CLASS(TcxCustomInnerTextEditHelper)
KORVAN_IMPLEMENT_CLASS(TcxCustomInnerTextEdit)

namespace {
// Runs a step with a Boolean set, restoring it afterwards (also on an exception).
class TUserChangeScope {
 public:
  // The weak reference lets the destructor skip the restore when the editor was destroyed inside
  // the scope.
  TUserChangeScope(TcxCustomEdit* edit, bool value) : edit_(edit), saved_(edit->UserChange()) {
    edit_->SetUserChange(value);
  }
  ~TUserChangeScope() {
    if (edit_) edit_->SetUserChange(saved_);
  }
  TWeakRef<TcxCustomEdit> edit_;
  bool saved_;
};
}  // namespace

// ---- helper ---------------------------------------------------------------------------------------

TcxCustomInnerTextEditHelper::TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* edit)
    : TcxInterfacedPersistent(nullptr), edit_(edit) {}

TWinControl* TcxCustomInnerTextEditHelper::InnerControl() { return edit_; }
// Null when the window's owner is not a text editor, because OwningContainer relies on the cast in
// OwnerEdit.
TcxContainer* TcxCustomInnerTextEditHelper::ContainerControl() { return edit_->OwningContainer(); }
LRESULT TcxCustomInnerTextEditHelper::CallEditWndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  return edit_->CallEditProc(msg, wparam, lparam);
}
Variant TcxCustomInnerTextEditHelper::GetTextValue() { return Variant(edit_->Text()); }
TNotifyEvent TcxCustomInnerTextEditHelper::GetChangeEvent() { return edit_->OnChange; }
bool TcxCustomInnerTextEditHelper::IsReadOnly() { return edit_->ReadOnly(); }
void TcxCustomInnerTextEditHelper::LockBoundsChanges(bool lock) { edit_->LockBounds(lock); }

// Turns AutoSelect off for the duration of SetFocus, so that gaining focus leaves the selection
// alone. The saved value comes back even if SetFocus throws.
void TcxCustomInnerTextEditHelper::FocusWithoutSelecting() {
  const bool saved = edit_->AutoSelect();
  edit_->SetAutoSelect(false);
  {
    Finally restore{[&] { edit_->SetAutoSelect(saved); }};
    if (edit_->CanFocus()) edit_->SetFocus();
  }
}

void TcxCustomInnerTextEditHelper::SetTextValue(const Variant& value) {
  const String text = VarToStr(value);
  const String old = edit_->Text();
  edit_->SetText(text);
  // At design time the change notification is raised by hand, and just when the text really
  // differs, so assigning an equal value stays silent.
  if (edit_->ComponentState().Contains(csDesigning) && text != old) edit_->Change();
}

void TcxCustomInnerTextEditHelper::SetParentControl(TWinControl* parent) { edit_->SetParent(parent); }
void TcxCustomInnerTextEditHelper::SetChangeEvent(TNotifyEvent handler) { edit_->OnChange = std::move(handler); }
void TcxCustomInnerTextEditHelper::SetReadOnlyState(bool value) { edit_->SetReadOnly(value); }
void TcxCustomInnerTextEditHelper::ClearSelection() { edit_->ClearSelection(); }
void TcxCustomInnerTextEditHelper::CopyToClipboard() { edit_->CopyToClipboard(); }
TAlignment TcxCustomInnerTextEditHelper::Alignment() { return edit_->InnerAlignment(); }
bool TcxCustomInnerTextEditHelper::GetAutoSelect() { return edit_->AutoSelect(); }
TEditCharCase TcxCustomInnerTextEditHelper::GetCharCase() { return edit_->CharCase(); }
TcxEditEchoMode TcxCustomInnerTextEditHelper::GetEchoMode() { return edit_->EchoMode(); }
bool TcxCustomInnerTextEditHelper::GetHideSelection() { return edit_->HideSelection(); }
// Reads 0 in every state but 2. WM_IME_CHAR sets state 1, so a whole character in progress reports
// no pending byte.
Byte TcxCustomInnerTextEditHelper::GetPendingImeByte() { return edit_->ImeState() == 2 ? edit_->ImeByte() : 0; }
bool TcxCustomInnerTextEditHelper::GetKeyConsumed() { return edit_->KeyConsumed(); }
Integer TcxCustomInnerTextEditHelper::MaxLength() { return edit_->TCustomEdit::MaxLength(); }
bool TcxCustomInnerTextEditHelper::GetOEMConvert() { return edit_->OEMConvert(); }
TImeMode TcxCustomInnerTextEditHelper::GetImeMode() { return edit_->ImeMode(); }
TImeName TcxCustomInnerTextEditHelper::GetImeName() { return edit_->ImeName(); }
TNotifyEvent TcxCustomInnerTextEditHelper::GetOnSelChange() { return edit_->OnSelChange; }
char32_t TcxCustomInnerTextEditHelper::GetPasswordChar() { return edit_->InnerPasswordChar(); }

// While an input-method character is in progress (imeState_ above 0) the length comes from the
// buffer, not from the window. GetSelStart follows the same rule, so the two values belong
// together.
Integer TcxCustomInnerTextEditHelper::GetSelLength() {
  return edit_->ImeState() <= 0 ? edit_->TCustomEdit::SelLength() : BufferedSelLength;
}
Integer TcxCustomInnerTextEditHelper::GetSelStart() {
  return edit_->ImeState() <= 0 ? edit_->TCustomEdit::SelStart() : BufferedSelStart;
}
String TcxCustomInnerTextEditHelper::GetSelText() { return edit_->SelText(); }

void TcxCustomInnerTextEditHelper::SelectAll() {
  // Without a window the call does nothing, so selecting does not force a handle to be created.
  if (edit_->HandleAllocated()) edit_->SelectAll();
}

void TcxCustomInnerTextEditHelper::SetAlignment(TAlignment value) {
  TcxCustomTextEdit* owner = edit_->OwnerEdit();
  // The owner's properties can overrule the requested alignment: with UseLeftAlignmentOnEditing
  // set, a request for taCenter still ends as taLeftJustify.
  if (owner && owner->GetEffectiveProperties()->UseLeftAlignmentOnEditing()) value = taLeftJustify;
  edit_->SetInnerAlignment(value);
}

void TcxCustomInnerTextEditHelper::SetAutoSelect(bool value) { edit_->SetAutoSelect(value); }
void TcxCustomInnerTextEditHelper::SetCharCase(TEditCharCase value) { edit_->SetCharCase(value); }
void TcxCustomInnerTextEditHelper::SetEchoMode(TcxEditEchoMode value) { edit_->SetEchoMode(value); }
void TcxCustomInnerTextEditHelper::SetHideSelection(bool value) { edit_->SetHideSelection(value); }
void TcxCustomInnerTextEditHelper::SetKeyConsumed(bool value) { edit_->SetKeyConsumed(value); }
void TcxCustomInnerTextEditHelper::SetMaxLength(Integer value) { edit_->SetMaxLength(value); }
void TcxCustomInnerTextEditHelper::SetOEMConvert(bool value) { edit_->SetOEMConvert(value); }
void TcxCustomInnerTextEditHelper::SetImeMode(TImeMode value) { edit_->SetImeMode(value); }
void TcxCustomInnerTextEditHelper::SetImeName(const TImeName& value) { edit_->SetImeName(value); }
void TcxCustomInnerTextEditHelper::SetOnSelChange(TNotifyEvent handler) { edit_->OnSelChange = std::move(handler); }
void TcxCustomInnerTextEditHelper::SetPasswordChar(char32_t value) { edit_->SetInnerPasswordChar(value); }

// A selection the program sets is reported as one the window sets (EM_SETSEL): the owner's mask
// mode reads the caret from the edit again before the next key.
void TcxCustomInnerTextEditHelper::SetSelLength(Integer value) {
  // With no window there is no selection to set; the value is dropped, not kept for later.
  if (!edit_->HandleAllocated()) return;
  // During an input-method character the value is just buffered. The WM_CHAR branch of Dispatch
  // may apply it once the character has been typed; no OnSelChange is raised here.
  if (edit_->ImeState() > 0) {
    BufferedSelLength = value;
    return;
  }
  // Setting the selection can run handlers that destroy the edit, so the weak reference is tested
  // before OnSelChange is read.
  TWeakRef<TcxCustomInnerTextEdit> edit(edit_);
  edit_->TCustomEdit::SetSelLength(value);
  if (edit && edit_->OnSelChange) edit_->OnSelChange(edit_);
}

void TcxCustomInnerTextEditHelper::SetSelStart(Integer value) {
  if (!edit_->HandleAllocated()) return;
  // WM_IME_CHAR fills both buffered values first, so changing the start alone still leaves a valid
  // length beside it.
  if (edit_->ImeState() > 0) {
    BufferedSelStart = value;
    return;
  }
  TWeakRef<TcxCustomInnerTextEdit> edit(edit_);
  edit_->TCustomEdit::SetSelStart(value);
  if (edit && edit_->OnSelChange) edit_->OnSelChange(edit_);
}

void TcxCustomInnerTextEditHelper::SetSelText(const String& value) { edit_->SetSelText(value); }

// ---- unit routines -----------------------------------------------------------------------------------

void SaveEditState(IcxInnerTextEdit* helper, bool save_text, TcxCustomInnerTextEditPrevState& state) {
  state.TextSaved = save_text;
  if (save_text) state.Text = VarToStr(helper->GetTextValue());
  state.SelStart = helper->GetSelStart();
  state.SelLength = helper->GetSelLength();
}

bool EditStateChanged(IcxInnerTextEdit* helper, const TcxCustomInnerTextEditPrevState& state) {
  // A window that has lost its handle counts as changed, which keeps callers from treating the key
  // as one that had no effect.
  if (!helper->InnerControl()->HandleAllocated()) return true;
  // The selection is compared first; the text is fetched just when the selection is equal and a
  // text was saved.
  if (helper->GetSelStart() != state.SelStart || helper->GetSelLength() != state.SelLength) return true;
  return state.TextSaved && AnsiCompareText(VarToStr(helper->GetTextValue()), state.Text) != 0;
}

Integer CaretCharIndex(TCustomEdit* control) {
  POINT caret{};
  GetCaretPos(&caret);
  const String text = control->Text();
  Integer count = 0;
  // The loop has no step of its own: DecodeUtf8 moves i past one character, so count is in
  // characters, not bytes.
  for (size_t i = 0; i < text.size();) {
    DecodeUtf8(text, i);
    ++count;
  }
  const auto x_of = [&](Integer i) {
    // The x position is the low word and must be read as signed, since characters scrolled out on
    // the left have negative positions.
    return Integer(SHORT(LOWORD(uintptr_t(control->Perform(EM_POSFROMCHAR, WPARAM(i))))));
  };
  Integer lo = 0, hi = count - 1;
  // Empty text gives hi = -1, and the caret can then be only at 0.
  if (hi < 0) return 0;
  // Stops with lo and hi equal or adjacent. Going on with adjacent bounds would make mid equal lo,
  // and lo = mid would never end.
  while (hi - lo >= 2) {
    const Integer mid = (lo + hi) / 2;
    if (x_of(mid) < caret.X)
      lo = mid;
    else
      hi = mid;
  }
  if (x_of(lo) == caret.X) return lo;
  if (x_of(hi) == caret.X) return hi;
  return hi + 1;
}

// ---- inner edit -----------------------------------------------------------------------------------

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* owner) : TCustomEdit(owner) {
  // SetBounds ignores calls while this flag is set, so the property setters below cannot move or
  // size a half-built control.
  creating_ = true;
  helper_ = MakeOwned<TcxCustomInnerTextEditHelper>(this);
  ControlStyle().Include(csDoubleClicks);
  SetParentColor(true);
  SetParentFont(false);
  ApplyPasswordChar();
  creating_ = false;
}

TcxCustomInnerTextEdit::~TcxCustomInnerTextEdit() = default;

TcxCustomTextEdit* TcxCustomInnerTextEdit::OwnerEdit() const {
  // Null when the owner is some other component. The callers test for that and fall back to plain
  // edit behaviour.
  return dynamic_cast<TcxCustomTextEdit*>(Owner());
}

TcxContainer* TcxCustomInnerTextEdit::OwningContainer() { return OwnerEdit(); }

void TcxCustomInnerTextEdit::ApplyPasswordChar() {
  // Normal echo passes 0, which turns masking off. Any other mode uses the chosen character, or
  // '*' when none is set.
  TCustomEdit::SetPasswordChar(echoMode_ == eemNormal ? 0 : innerPasswordChar_ ? innerPasswordChar_ : U'*');
}

void TcxCustomInnerTextEdit::SetEchoMode(TcxEditEchoMode value) {
  if (echoMode_ == value) return;
  echoMode_ = value;
  ApplyPasswordChar();
}

void TcxCustomInnerTextEdit::SetInnerPasswordChar(char32_t value) {
  if (innerPasswordChar_ == value) return;
  innerPasswordChar_ = value;
  // In other modes the character is stored without touching the window; a later SetEchoMode call
  // applies it.
  if (echoMode_ == eemPassword) ApplyPasswordChar();
}

void TcxCustomInnerTextEdit::SetInnerAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // Alignment is a window style that CreateParams supplies, so an existing window is recreated.
  // Without a handle the next creation picks it up.
  if (HandleAllocated()) RecreateWnd();
}

// Locks nest: two locks need two unlocks before SetBounds works again. A surplus unlock is
// ignored, so the count never drops below zero.
void TcxCustomInnerTextEdit::LockBounds(bool lock) {
  if (lock)
    ++boundsLockCount_;
  else if (boundsLockCount_ > 0)
    --boundsLockCount_;
}

bool TcxCustomInnerTextEdit::CanFocus() {
  TcxCustomTextEdit* owner = OwnerEdit();
  return owner ? owner->CanTakeFocus() && TCustomEdit::CanFocus() : TCustomEdit::CanFocus();
}

void TcxCustomInnerTextEdit::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Bounds that arrive during a lock are discarded, not replayed on unlock; the caller has to set
  // them again.
  if (creating_ || boundsLockCount_ > 0) return;
  TcxContainer* container = OwningContainer();
  if (!container) {
    TCustomEdit::SetBounds(left, top, width, height);
    return;
  }
  // The container's alignment is held while its child changes size, so the change does not start a
  // new layout from within. Finally releases it on an exception too.
  container->SuspendAlignment(true);
  Finally resume{[&] { container->SuspendAlignment(false); }};
  TCustomEdit::SetBounds(left, top, width, height);
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // Clears the base class's alignment and frame styles first; otherwise two alignment bits could
  // be combined below.
  params.Style &= ~(ES_LEFT | ES_RIGHT | ES_CENTER | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
  // Indexed by alignment_, so the order must follow TAlignment: left, right, centre.
  static const DWORD kAlignStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  params.Style |= kAlignStyles[alignment_] | ES_AUTOHSCROLL;
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxCustomInnerTextEdit::CreateHandle() {
  // The container's child region is reset before the new window exists.
  if (TcxContainer* container = OwningContainer()) container->ResetChildRegion();
  TCustomEdit::CreateHandle();
}

void TcxCustomInnerTextEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // Margins belong to the window, not the control, so each newly created window needs them again.
  AdjustMargins();
}

void TcxCustomInnerTextEdit::AdjustMargins() {
  // The low word is the left margin and the high word the right one: 0x10000 means 0 pixels left
  // and 1 pixel right.
  SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0x10000);
}

void TcxCustomInnerTextEdit::MouseLeave(TControl*) {
  if (TcxContainer* container = OwningContainer()) container->RefreshStateAtCursor(true);
}

void TcxCustomInnerTextEdit::Click() {
  TCustomEdit::Click();
  if (TcxCustomTextEdit* owner = OwnerEdit()) owner->Click();
}

void TcxCustomInnerTextEdit::DblClick() {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::DblClick();
  // A double-click handler may close the form and free this control, so both checks come before
  // OwnerEdit is used.
  if (self && !IsFreed())
    if (TcxCustomTextEdit* owner = OwnerEdit()) owner->InnerDblClick();
}

// The owner sees the key before the base class and consumes it by setting it to 0. The base
// handler is then skipped and keyConsumed_ tells Dispatch not to raise the trailing key event.
void TcxCustomInnerTextEdit::KeyDown(Word& key, TShiftState shift) {
  keyConsumed_ = false;
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  if (TcxCustomTextEdit* owner = OwnerEdit()) {
    try {
      owner->InnerKeyDown(key, shift);
    } catch (...) {
      // A handler may clear the key and then throw; the key still counts as consumed before the
      // exception goes on.
      if (self && !IsFreed() && key == 0) keyConsumed_ = true;
      throw;
    }
    if (!self || IsFreed()) return;
  }
  if (key == 0) {
    keyConsumed_ = true;
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TcxCustomInnerTextEdit::KeyPress(char32_t& key) {
  keyConsumed_ = false;
  if (key == U'\t') key = 0;  // a single line never takes a tab
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TcxCustomTextEdit* owner = OwnerEdit();
  if (key != 0 && owner) {
    try {
      owner->InnerKeyPress(key);
    } catch (...) {
      if (self && !IsFreed() && key == 0) keyConsumed_ = true;
      throw;
    }
    if (!self || IsFreed()) return;
    // Read again because the handler may have changed the owner.
    owner = OwnerEdit();
  }
  // Swallows Enter and Escape in place, any character while a close key is pending, and Enter when
  // BeepOnEnter is off. For example, Enter (13) in a standalone editor with BeepOnEnter on and
  // nothing pending goes on to the base class, while with BeepOnEnter off it becomes 0 here.
  if (owner && key != 0 &&
      (((key == 13 || key == 27) && owner->InPlace()) || owner->CloseKeyPending() ||
       (!owner->BeepOnEnter() && key == 13))) {
    key = 0;
    owner->SetCloseKeyPending(false);
  }
  if (key == 0) {
    keyConsumed_ = true;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TcxCustomInnerTextEdit::KeyUp(Word& key, TShiftState shift) {
  keyConsumed_ = false;
  // The release of Tab is treated as consumed and is not reported to the owner.
  if (key == VK_TAB) key = 0;
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  if (key != 0)
    if (TcxCustomTextEdit* owner = OwnerEdit()) {
      try {
        owner->InnerKeyUp(key, shift);
      } catch (...) {
        if (self && !IsFreed() && key == 0) keyConsumed_ = true;
        throw;
      }
      if (!self || IsFreed()) return;
    }
  if (key == 0) {
    keyConsumed_ = true;
    return;
  }
  TCustomEdit::KeyUp(key, shift);
}

void TcxCustomInnerTextEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::MouseDown(button, shift, x, y);
  if (!self || IsFreed()) return;
  TcxCustomTextEdit* owner = OwnerEdit();
  if (!owner) return;
  // The flag is up just while the owner handles the press. The owner is held weakly because
  // InnerMouseDown may destroy it before the flag is lowered.
  owner->SetInnerMouseDown(true);
  TWeakRef<TcxCustomTextEdit> owner_ref(owner);
  {
    Finally restore{[&] { if (owner_ref) owner_ref->SetInnerMouseDown(false); }};
    // Coordinates are relative to this window; adding Left and Top moves them into the parent's.
    // With Left at 3, x = 5 becomes 8.
    owner->InnerMouseDown(button, shift, x + Left(), y + Top());
  }
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::MouseMove(shift, x, y);
  if (self && !IsFreed())
    if (TcxCustomTextEdit* owner = OwnerEdit()) owner->InnerMouseMove(shift, x + Left(), y + Top());
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::MouseUp(button, shift, x, y);
  if (self && !IsFreed())
    if (TcxCustomTextEdit* owner = OwnerEdit()) owner->InnerMouseUp(button, shift, x + Left(), y + Top());
}

// Tells the dialog keyboard handling which keys to leave to this window. GetKeyState is negative
// while a key is down, so Ctrl+Tab is not claimed through DLGC_WANTTAB. In place or with a
// drop-down open, DLGC_WANTALLKEYS also keeps Enter and Escape from the form's default and cancel
// buttons.
void TcxCustomInnerTextEdit::WMGetDlgCode(TMessage& m) {
  TCustomEdit::WMGetDlgCode(m);
  m.Result |= DLGC_WANTCHARS;
  TcxCustomTextEdit* owner = OwnerEdit();
  if (!owner) return;
  // Tab while the editor counts as in place for painting (in place, or a drop-down open with
  // PostPopupValueOnTab).
  if (owner->IsInplaceForPaint() && GetKeyState(VK_CONTROL) >= 0) m.Result |= DLGC_WANTTAB;
  if (owner->InPlace() || owner->IsPopupOpen()) m.Result |= DLGC_WANTALLKEYS;
}

void TcxCustomInnerTextEdit::WMSetFocus(TMessage& m) {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::WMSetFocus(m);
  if (!self || IsFreed() || ComponentState().Contains(csDestroying)) return;
  TcxCustomTextEdit* owner = OwnerEdit();
  // WParam is the window that lost the focus. If that is the owner itself, focus has just moved
  // inside the editor and no change is reported.
  if (owner && !(owner->HandleAllocated() && reinterpret_cast<HWND>(m.WParam) == owner->Handle()))
    owner->NotifyFocusChanged();
}

void TcxCustomInnerTextEdit::WMKillFocus(TMessage& m) {
  TWeakRef<TcxCustomInnerTextEdit> self(this);
  TCustomEdit::WMKillFocus(m);
  if (!self || IsFreed() || ComponentState().Contains(csDestroying)) return;
  if (TcxCustomTextEdit* owner = OwnerEdit()) owner->NotifyFocusChanged();
}

void TcxCustomInnerTextEdit::WndProc(TMessage& m) {
  TcxCustomTextEdit* owner = OwnerEdit();
  // The owner gets two chances to take a message before dragging and normal handling; a true
  // result ends processing here.
  if (owner && owner->InnerEditMessage(m)) return;
  if (owner && owner->PreviewInnerMessage(m)) return;
  // Automatic dragging is the owner's setting, so the press starts the owner's drag and never
  // reaches the edit, which would otherwise move the caret or begin selecting.
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && owner && owner->DragMode() == dmAutomatic &&
      !owner->ComponentState().Contains(csDesigning)) {
    owner->BeginDrag(false);
    return;
  }
  TCustomEdit::WndProc(m);
}

void TcxCustomInnerTextEdit::DefaultHandler(TMessage& m) {
  // Last chance for the owner to take a message before the base class's default handling.
  if (TcxCustomTextEdit* owner = OwnerEdit())
    if (owner->PreviewInnerDefaultMessage(m)) return;
  TCustomEdit::DefaultHandler(m);
}

void TcxCustomInnerTextEdit::Dispatch(TMessage& m) {
  TcxCustomTextEdit* owner = OwnerEdit();
  switch (m.Msg) {
    case WM_KEYDOWN: {
      if (!owner) break;
      // With the drop-down open, keys meant for its list go straight to the list window, so they
      // move its selection and not the caret. If there is no lookup or list control, the key is
      // handled as usual.
      if (owner->IsPopupOpen() &&
          owner->EffectiveTextProperties()->IsLookupListKey(Word(m.WParam), KeyDataToShiftState(m.LParam)))
        if (IcxTextEditLookupData* lookup = owner->QueryLookupData())
          if (TWinControl* list = lookup->GetListControl()) {
            m.Result = SendMessage(list->Handle(), WM_KEYDOWN, m.WParam, m.LParam);
            return;
          }
      TcxCustomInnerTextEditPrevState state;
      // Must be taken before the base class handles the key, or there would be nothing to compare
      // with afterwards.
      SaveEditState(helper_.get(), true, state);
      keyConsumed_ = false;
      TWeakRef<TcxCustomInnerTextEdit> self(this);
      TCustomEdit::Dispatch(m);
      if (!self || IsFreed()) return;
      owner = OwnerEdit();
      // The trailing event fires for a key that nobody consumed and that changed nothing. For
      // example, Right at the end of the text leaves text and selection equal, so the owner is
      // told; in the middle the start moves and it is not.
      if (owner && !keyConsumed_ && !EditStateChanged(helper_.get(), state) && m.WParam != 0) {
        Word key = Word(m.WParam);
        owner->FireTrailingKeyEvent(key, KeyDataToShiftState(m.LParam));
        // The handler may replace or clear the key, so the result is written back to the message.
        m.WParam = key;
      }
      return;
    }
    case WM_CHAR: {
      if (!owner) break;
      TcxCustomInnerTextEditPrevState state;
      SaveEditState(helper_.get(), true, state);
      keyConsumed_ = false;
      TWeakRef<TcxCustomInnerTextEdit> self(this);
      TWeakRef<TcxCustomTextEdit> owner_ref(owner);
      TCustomEdit::Dispatch(m);
      if (!self || IsFreed() || !owner_ref) return;
      // WM_IME_CHAR sets the state to 1, so one WM_CHAR brings it to 0. It is lowered only after
      // the base class has run, so key handlers still work on the buffered selection, which is
      // then applied if the owner has a find selection.
      if (imeState_ > 0) {
        --imeState_;
        if (imeState_ == 0 && owner->FindSelection()) {
          TCustomEdit::SetSelStart(helper_->BufferedSelStart);
          TCustomEdit::SetSelLength(helper_->BufferedSelLength);
        }
      }
      owner->SetLookupTextChange(false);
      // Compared after any buffered selection is applied, so that selection counts too. An
      // unconsumed character that changed the text or selection ends the find selection.
      if (!keyConsumed_ && EditStateChanged(helper_.get(), state)) owner->SetFindSelection(false);
      return;
    }
    case WM_IME_COMPOSITION:
      // Composed text reaches the edit only when the editor may change its value.
      if (owner && !owner->CanModify()) return;
      break;
    case WM_IME_CHAR: {
      // One input-method character is one whole character: its code arrives whole and its
      // selection is buffered until the character has been typed.
      imeState_ = 1;
      imeByte_ = 0;
      // Read through the base class because imeState_ is already 1 and the helper would return its
      // own buffer.
      helper_->BufferedSelStart = TCustomEdit::SelStart();
      helper_->BufferedSelLength = TCustomEdit::SelLength();
      TCustomEdit::Dispatch(m);
      return;
    }
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: {
      if (!owner) break;
      // Paste and clear are dropped when read-only; cut goes on, since it can still copy.
      if (m.Msg != WM_CUT && ReadOnly()) return;
      // Marks what follows as the user's change, and the mark is undone when the block is left.
      TUserChangeScope scope(owner, true);
      if (m.Msg == WM_CUT) {
        if (ReadOnly())
          owner->CopyTextOut();
        else
          owner->CutToClipboard();
      } else if (m.Msg == WM_PASTE) {
        owner->PasteFromClipboard();
      } else {
        owner->ClearSelectionText();
      }
      return;
    }
    // Nothing is painted outside the client area; CreateParams has removed the borders.
    case WM_NCPAINT: m.Result = 0; return;
    case EM_SETSEL:
    case WM_UNDO: {  // Undo moves the caret with the text it brings back
      TWeakRef<TcxCustomInnerTextEdit> self(this);
      TCustomEdit::Dispatch(m);
      // Raised after the base class has acted, so the handler reads the new selection.
      if (self && !IsFreed() && OnSelChange) OnSelChange(this);
      return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TWeakRef<TcxCustomInnerTextEdit> self(this);
      TCustomEdit::Dispatch(m);
      if (!self || IsFreed()) return;
      auto* control = reinterpret_cast<TControl*>(m.LParam);
      // A null LParam means the message concerns this control itself and not a child.
      if (!control) control = this;
      if (m.Msg == CM_MOUSEENTER)
        MouseEnter(control);
      else
        MouseLeave(control);
      return;
    }
    case WM_SIZE: {
      TCustomEdit::Dispatch(m);
      // The margins are set again once the base class has handled the new size.
      if (HandleAllocated()) AdjustMargins();
      return;
    }
    default: break;
  }
  TCustomEdit::Dispatch(m);
}

}  // namespace korvan
