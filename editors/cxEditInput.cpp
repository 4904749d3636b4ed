// The editor control's keys, characters and focus: the clear and click keys, Tab, Enter, Esc,
// navigation keys, entering and leaving.
#include "editors/cxEdit.h"

#include <memory>

#include "rtl/Finally.h"
#include "user/WinUser.h"
#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace korvan {

namespace {
// Change events locked for a scope, released with notification (also on an exception).
class TChangeEventsLock {
 public:
  explicit TChangeEventsLock(TcxCustomEdit* edit) : edit_(edit) { edit_->LockChangeEvents(true); }
  // Held-back handlers run inside this destructor, so code after the scope must expect that one of
  // them has freed the edit.
  ~TChangeEventsLock() { edit_->LockChangeEvents(false, true); }

 private:
  TcxCustomEdit* edit_;
};
}  // namespace

void TcxCustomEdit::FireTrailingKeyEvent(Word& key, TShiftState shift) {
  if (OnAfterKeyDown) OnAfterKeyDown(this, key, shift);
}

void TcxCustomEdit::KeyDown(Word& key, TShiftState shift) {
  // A new key press drops a pending Esc, so KeyPress swallows only the character that belongs to
  // the Esc which restored the value.
  escPending_ = false;
  // A click key skips the inherited handling and goes straight to DoEditKeyDown. For other keys, a
  // handler may set key to 0 to consume it or may free the edit, hence the test that follows.
  if (!IsClickKey(key, shift)) TcxContainer::KeyDown(key, shift);
  if (key != 0 && !IsFreed()) DoEditKeyDown(key, shift);
}

bool TcxCustomEdit::ValidateKeyDown(Word& key, TShiftState shift) {
  // The order matters: CanModify is asked only for an editing key in an edit that is not yet
  // modified. Once modified, further keys pass without asking again.
  return DataBinding()->IsModified() || !IsEditingKey(key, shift) || CanModify();
}

void TcxCustomEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  const TShortCut shortcut = ShortCut(key, shift);
  // A shortcut of 0 means none, so an unset clear key cannot match. This test comes before
  // ValidateKeyDown, and the value is set with userChange_ true, as a change made by the user.
  if (shortcut != 0 && shortcut == properties->ClearKey()) {
    TChangeEventsLock lock(this);
    const bool saved = userChange_;
    userChange_ = true;
    {
      Finally restore{[&] { userChange_ = saved; }};
      SetInternalEditValue(GetEmptyEditValue());
    }
    validated_ = true;
    key = 0;
    return;
  }
  // The click key of a default button, and only that: a drop-down's wider answer of a closed one
  // (every key with Alt or Ctrl) would swallow the keys of the form and of the window (Alt+F4).
  if (TcxCustomEdit::IsClickKey(key, shift)) {
    // The character of the click key is not typed.
    MSG msg;
    // The character message is already queued when the key-down arrives. It is removed before the
    // click, because a click handler may run its own message loop and would deliver it.
    if (HandleAllocated())
      while (PeekMessage(&msg, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
      }
    ClickDefaultButton();
    key = 0;
    return;
  }
  if (!ValidateKeyDown(key, shift)) {
    // Even a refused key reaches OnAfterKeyDown before it is consumed.
    if (!IsFreed()) FireTrailingKeyEvent(key, shift);
    key = 0;
    return;
  }
  switch (key) {
    case VK_TAB:
      if (Focused() && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && !properties->KeepsTabKey()) {
        HandleTabKey(shift);
        if (!IsFreed()) FireTrailingKeyEvent(key, shift);
        if (IsFreed()) {
          key = 0;
          return;
        }
        // An OnAfterKeyDown handler can cancel the move by setting key to 0. Otherwise the focus
        // goes forward, or backward with Shift.
        if (key != 0) {
          key = 0;
          if (TCustomForm* form = GetParentForm(this))
            form->SelectNext(form->ActiveControl() ? form->ActiveControl() : this,
                             !shift.Contains(ssShift), true);
        }
      }
      break;
    case VK_RETURN:
      if (properties->ValidateOnEnter()) {
        key = 0;
        // Change events wait until both validation and posting are done. The value is posted only
        // if validation accepted it and did not free the edit.
        TChangeEventsLock lock(this);
        if (ValidateEdit(true) && !IsFreed() && CanPostEditValue()) PostEditValue(false);
      }
      break;
    case VK_ESCAPE:
      // With nothing to restore, key stays nonzero, so Esc remains available to whoever handles it
      // next, such as a form's cancel button.
      if (changedSinceEnter_ && CanRestoreEnterValue()) {
        {
          TChangeEventsLock lock(this);
          DataBinding()->Reset();
          SetModifiedFlag(true);
        }
        escPending_ = true;
        key = 0;
      }
      break;
    default:
      break;
  }
  if (IsFreed()) {
    key = 0;
    return;
  }
  // VK_PRIOR to VK_DOWN are the consecutive codes 0x21 to 0x28: Page Up, Page Down, End, Home and
  // the four arrows. An edit that does not use them itself still reports them before consuming
  // them.
  if (!HandlesNavigationKeys() && key >= VK_PRIOR && key <= VK_DOWN) {
    FireTrailingKeyEvent(key, shift);
    key = 0;
  }
}

void TcxCustomEdit::KeyPress(char32_t& key) {
  if (key == 27 && escPending_) {
    escPending_ = false;
    key = 0;
    return;
  }
  TcxContainer::KeyPress(key);
  if (key != 0 && !IsFreed()) DoEditKeyPress(key);
}

void TcxCustomEdit::DoEditKeyPress(char32_t& key) { ValidateKeyPress(key); }

bool TcxCustomEdit::ValidateKeyPress(char32_t& key) {
  // Control characters skip this test: Backspace (8) is never checked by AcceptsChar, but the
  // CanModify test below can still refuse it. An unacceptable character beeps, while a refused
  // modification is silent.
  if (key >= 32 && !AcceptsChar(key)) {
    key = 0;
    MessageBeep(0);
    return false;
  }
  if (!DataBinding()->IsModified() && IsEditingChar(key) && !CanModify()) {
    key = 0;
    return false;
  }
  return true;
}

void TcxCustomEdit::KeyUp(Word& key, TShiftState shift) {
  TcxContainer::KeyUp(key, shift);
  if (key != 0 && !IsFreed()) DoEditKeyUp(key, shift);
}

// ---- messages -------------------------------------------------------------------------------------

void TcxCustomEdit::DispatchWindowMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_COPY:
      CopyTextOut();
      return;
    case WM_CUT:
    case WM_PASTE: {
      // When blocked, a paste does nothing and a cut turns into a plain copy.
      const bool blocked = IsReadOnlyOrNoData();
      if (m.Msg == WM_PASTE && blocked) return;
      // A clipboard change comes from the user: it must pass CanModify.
      const bool saved = userChange_;
      userChange_ = true;
      {
        Finally restore{[&] { userChange_ = saved; }};
        if (m.Msg == WM_PASTE)
          PasteFromClipboard();
        else if (blocked)
          CopyTextOut();
        else
          CutToClipboard();
      }
      return;
    }
    case WM_CONTEXTMENU:
      if (inPlace_) return;
      break;
    case CM_SHOWINGCHANGED: {
      TcxContainer::DispatchWindowMessage(m);
      // Auto size could not measure while hidden.
      if (Showing()) AlignInnerControl();
      return;
    }
    case CM_DIALOGCHAR: {
      TcxEditButtons* buttons = GetEffectiveProperties()->Buttons();
      for (Integer i = 0; i < buttons->Count(); ++i) {
        TcxEditButton* button = buttons->GetButton(i);
        // The first enabled button whose caption carries the accelerator wins; a result of 1 tells
        // the sender that the character was used.
        if (button->Enabled() && IsAccel(char32_t(m.WParam), button->Caption())) {
          DoButtonClick(i);
          m.Result = 1;
          return;
        }
      }
      break;
    }
    default:
      break;
  }
  TcxContainer::DispatchWindowMessage(m);
}

// ---- mouse -----------------------------------------------------------------------------------------

bool TcxCustomEdit::AcceptsMouseWheel(TShiftState shift) {
  // An in-place edit leaves the wheel to others unless its properties claim it or Ctrl is held.
  return !inPlace_ || GetEffectiveProperties()->UseMouseWheel() || shift.Contains(ssCtrl);
}

bool TcxCustomEdit::IsEditorKey(Word key, TShiftState shift) {
  const TShortCut shortcut = ShortCut(key, shift);
  // The same two tests as in DoEditKeyDown, except that a descendant's wider answer to IsClickKey
  // counts here.
  return (shortcut != 0 && shortcut == GetEffectiveProperties()->ClearKey()) || IsClickKey(key, shift);
}

Integer TcxCustomEdit::ButtonAt(const TPoint& p) {
  TcxCustomEditViewInfo* view_info = GetEditViewInfo();
  if (!view_info) return -1;
  for (Integer i = 0; i < Integer(view_info->Buttons.size()); ++i)
    if (view_info->Buttons[size_t(i)]->Bounds.Contains(p)) return i;
  return -1;
}

void TcxCustomEdit::UpdateViewInfoAtCursor() {
  if (!HandleAllocated()) return;
  TPoint p;
  ReadCursorPos(p);
  // Passing false for is_mouse_event refreshes the look under the cursor without raising button
  // events.
  RefreshState(ScreenToClient(p), 0, CurrentShiftState(), false);
}

void TcxCustomEdit::DblClick() {
  TPoint p;
  ReadCursorPos(p);
  if (HandleAllocated()) p = ScreenToClient(p);
  if (!HandleAllocated() || ButtonAt(p) < 0) {
    TcxContainer::DblClick();
    return;
  }
  // The second click of a double click over a button presses it again.
  TWeakRef<TcxCustomEdit> self(this);
  TShiftState shift = CurrentShiftState();
  shift.Include(ssLeft);
  MouseDown(mbLeft, shift, p.X, p.Y);
  if (self && !IsFreed()) Click();
}

void TcxCustomEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomEdit> self(this);
  if (button == mbLeft && doubleClickTimer_->Enabled()) {
    // Must be switched off before DblClick, which can call MouseDown again over a button; with the
    // timer still enabled that call would start another double click.
    doubleClickTimer_->SetEnabled(false);
    auto* view_info = dynamic_cast<TcxCustomEditViewInfo*>(ViewInfo());
    if (!view_info || !view_info->IsPointOnButton(TPoint(x, y))) DblClick();
    if (!self || IsFreed()) return;
  }
  TcxContainer::MouseDown(button, shift, x, y);
  if (!self || IsFreed() || button != mbLeft || GetCapture() != Handle()) return;
  // A press that keeps the capture over a pressed button holds that button.
  if (TcxCustomEditViewInfo* view_info = GetEditViewInfo())
    if (view_info->PressedButton >= 0) pressedButton_ = view_info->PressedButton;
}

TcxContainerViewInfo* TcxCustomEdit::CreateViewInfo() { return GetEffectiveProperties()->CreateViewInfo(); }

bool TcxCustomEdit::RefreshState(const TPoint& p, Integer button, TShiftState shift,
                                 bool is_mouse_event) {
  if (!HandleAllocated() || creating_ || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csReading) || InDestruction())
    return false;
  TcxCustomEditViewInfo* view_info = GetEditViewInfo();
  if (!view_info) return TcxContainer::RefreshState(p, button, shift, is_mouse_event);
  if (pressedButton_ >= 0 && GetCapture() != Handle()) pressedButton_ = -1;
  // A mouse event compares with the state before it.
  std::unique_ptr<TcxCustomEditViewInfo> old_view_info;
  if (is_mouse_event) {
    old_view_info.reset(GetEffectiveProperties()->CreateViewInfo());
    // The copy has to be made before CalculateViewInfo, which writes the new state into the same
    // view_info. Otherwise UpdateButtonStates would compare the new state with itself and report
    // no button events.
    old_view_info->CopyLayoutFrom(view_info);
  }
  std::unique_ptr<TcxCustomEditViewData> view_data(CreateViewData());
  TWeakRef<TcxCustomEdit> self(this);
  view_data->CalculateViewInfo(SharedScreenCanvas(), ClientRect(), p, button, shift, view_info,
                               is_mouse_event);
  TRect excluded;
  if (InnerControl() && IsInnerEditShown()) excluded = InnerControl()->BoundsRect();
  const bool repainted = view_info->RepaintExcept(this, excluded, old_view_info.get());
  // A mouse event that repainted nothing ends here, without realigning the inner control or
  // raising button events.
  if (is_mouse_event && !repainted) return true;
  AlignInnerControl();
  if (is_mouse_event && self) UpdateButtonStates(old_view_info.get(), true);
  // False when a handler run on the way has destroyed the edit.
  return bool(self);
}

void TcxCustomEdit::UpdateButtonStates(TcxCustomEditViewInfo* old_view_info, bool) {
  TcxCustomEditViewInfo* view_info = GetEditViewInfo();
  if (!view_info || !old_view_info) return;
  // The states are read before the first handler runs, since a handler can cause the view info to
  // be recalculated.
  const Integer pressed = view_info->PressedButton;
  const Integer hot = view_info->HotButton;
  const Integer old_pressed = old_view_info->PressedButton;
  const Integer old_hot = old_view_info->HotButton;
  if (pressed == old_pressed && hot == old_hot) return;
  TWeakRef<TcxCustomEdit> self(this);
  // Derives the events from the two states. With button 1 pressed before and none now, releasing
  // over it (hot 1) gives up and click for 1, while releasing over button 2 gives only the up.
  // From no press to button 0, only the down is raised.
  if (old_pressed >= 0 && pressed != old_pressed) {
    // A click completes only when released over the same button.
    DoButtonUp(old_pressed);
    if (self && !IsFreed() && hot == old_pressed) DoButtonClick(old_pressed);
  }
  if (self && !IsFreed() && pressed >= 0 && old_pressed < 0) DoButtonDown(pressed);
}

// ---- focus ----------------------------------------------------------------------------------------

bool TcxCustomEdit::HasFocusInForm() {
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  if (!form || !form->ActiveControl()) return false;
  return form->ActiveControl() == this || (InnerControl() && form->ActiveControl() == InnerControl());
}

void TcxCustomEdit::EnterEdit() {
  PushModifiedState();
  {
    Finally pop{[&] { PopModifiedState(); }};
    TcxContainer::DoEnter();
    if (IsFreed()) return;
    if (SynchronizesOnEnterExit()) DataBinding()->SynchronizeEditor();
    if (IsFreed()) return;
    // Read after the binding has synchronised the editor, so the saved value is the current one
    // and not what was left from before.
    if (GetEffectiveProperties()->CanResetEditValue()) valueSavedOnEnter_ = ReadEditValue();
    if (SynchronizesOnEnterExit()) SynchronizeDisplayValue();
  }
  // Cleared last, so changes made by enter handlers or by the synchronisation do not count when
  // Esc asks whether there is something to restore.
  SetChangedSinceEnter(false);
}

void TcxCustomEdit::DoEnter() {
  if (InDestruction()) return;
  // While focusingForError_ is set, neither entering nor leaving is processed, so the value saved
  // at the real entry and the changed flag survive.
  if (!focusingForError_) EnterEdit();
  RefreshStateAtCursor(false);
}

void TcxCustomEdit::DoExit() {
  if (InDestruction() || focusingForError_) return;
  // The form tells the exit by Perform, which does not mark the edit in use: posting the
  // value may run handlers of others (the data set's) that free it.
  TInUse use(this);
  const bool saved = userChange_;
  // Value changes made while leaving come from validation and posting, not from typing. The old
  // flag returns even if a handler throws.
  userChange_ = false;
  {
    Finally restore{[&] { userChange_ = saved; }};
    ExitEdit(true);
  }
}

void TcxCustomEdit::ExitEdit(bool call_on_exit) {
  PushModifiedState();
  {
    Finally pop{[&] { PopModifiedState(); }};
    LockChangeEvents(true);
    {
      Finally unlock{[&] { LockChangeEvents(false, true); }};
      // Returning here also skips the inherited DoExit and keeps the changed flag. On the way out
      // the change events are released first and the modified state is popped after them.
      if (!ValidateEdit(true) || IsFreed()) return;
      // An in-place edit is only validated here; its value is not posted.
      if (!inPlace_ && CanPostEditValue()) PostEditValue(false);
    }
    // The change events held back meanwhile ran as the lock ended.
    if (IsFreed()) return;
    if (SynchronizesOnEnterExit()) DataBinding()->SynchronizeEditor();
    if (IsFreed()) return;
    RefreshDisplayText();
    RefreshStateAtCursor(false);
  }
  if (call_on_exit) TcxContainer::DoExit();
  SetChangedSinceEnter(false);
}

void TcxCustomEdit::NotifyFocusChanged() {
  if (ComponentState().Contains(csDestroying) || focusingForError_) return;
  const bool focused = HasFocusInside() && Application && Application->Active();
  if (focused == cachedFocus_) return;
  // Stored before anyone is notified, so a nested call that finds the same state returns at once.
  // Moving between the edit and its inner control changes nothing, as the focus stays inside, but
  // an inactive application counts as unfocused.
  cachedFocus_ = focused;
  TcxContainer::NotifyFocusChanged();
  FocusStateChanged();
}

void TcxCustomEdit::FocusStateChanged() {
  RefreshDisplayText();
  if (FocusHasLeftForGood()) ValidateEdit(false);
}

// See "focus has left for good" in docs/ARCHITECTURE.md.
bool TcxCustomEdit::FocusHasLeftForGood() {
  TCustomForm* form = GetParentForm(this);
  // A modal form that is already hidden with a result such as mrOk is closing with its input
  // accepted, so the value still needs validating; mrCancel and mrNone do not qualify.
  if (form && form->FormState().Contains(fsModal) && !form->Visible() &&
      form->ModalResult() != mrNone && form->ModalResult() != mrCancel)
    return true;
  if (Focused() || !HandleAllocated() || !Parent()) return false;
  if (!dynamic_cast<TCustomForm*>(Parent()) || Parent()->ControlCount() != 1) return false;
  const HWND focus = GetFocus();
  // Reached only when the edit is the sole control on its parent form. The focus must now be in
  // the same top-level window; no focus at all, or focus in another window, may be temporary and
  // gives false.
  return focus && GetAncestor(focus, GA_ROOT) == GetAncestor(Handle(), GA_ROOT);
}

}  // namespace korvan
