/*
 * Binds native windows to control objects and turns their messages into virtual handlers and user
 * events. A message enters ControlWndProc, passes WindowProc or WndProc, and Dispatch picks its
 * handler or falls back to DefaultHandler; Perform sends the framework's notifications along the
 * same path without the system queue. SetBounds makes the parent align its children, which sets
 * their bounds in turn, and alignLevel_ keeps that from recursing. User handlers may free
 * controls, so calls to them are often guarded by TInUse, TWeakRef or TFreedMeanwhile. Capture and
 * drag state is global: one capturing control, one drag at a time.
 */
#include "vcl/Controls.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Consts.h"
#include "vcl/DockSupport.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace korvan {

// ---- helpers -------------------------------------------------------------------------------

TShiftState KeysToShiftState(Word keys) {
  // A mouse message carries Shift, Ctrl and the buttons as MK_ flags but has none for Alt, so Alt
  // comes from the keyboard state. Example: 0x0005 is MK_LBUTTON (1) plus MK_SHIFT (4) and gives
  // ssLeft and ssShift.
  TShiftState s;
  if (keys & MK_SHIFT) s += ssShift;
  if (keys & MK_CONTROL) s += ssCtrl;
  if (keys & MK_LBUTTON) s += ssLeft;
  if (keys & MK_RBUTTON) s += ssRight;
  if (keys & MK_MBUTTON) s += ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

// The other way round from the mouse: a key message has a bit for Alt in its key data, while Shift
// and Ctrl must be asked for. GetKeyState answers as of the last message taken from the queue,
// which fits the message being handled.
TShiftState KeyDataToShiftState(NativeInt keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  if (keyData & KF_ALTDOWN_BIT) s += ssAlt;
  return s;
}

// For callers without a message at hand. GetKeyState sets the high bit while a key is down, which
// makes the result negative, hence the comparisons with 0.
TShiftState GetShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s += ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s += ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s += ssMiddle;
  return s;
}

namespace {
// Reads both halves as signed 16-bit numbers: with the mouse captured, or on a monitor left of the
// main one, coordinates can be negative.
TPoint MsgPoint(const TMessage& m) { return {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}; }
// The inverse of MsgPoint. A coordinate is cut to 16 bits and read back with its sign: -5 travels
// as 0xFFFB and comes out as -5. This round trip holds from -32768 to 32767.
LPARAM PointToLParam(TPoint p) { return MAKELPARAM(WORD(SHORT(p.X)), WORD(SHORT(p.Y))); }

// The control whose window is being created: its window procedure binds to it on the first
// message, before CreateWindowEx returns.
TWinControl* g_creatingControl = nullptr;

// Declared ahead because FindControl recognizes the framework's windows by this procedure's
// address.
LRESULT ControlWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace

// The control of a window made by this framework.
TControl* FindControl(HWND wnd) {
  // The order of the checks matters: the user data of a foreign window can hold anything, so it is
  // read as a control only after the window procedure proved to be ours. A window whose procedure
  // was replaced later is therefore not found. The pointer stored is a TWinControl, which callers
  // such as FindVCLWindow rely on when they cast the result down.
  if (!wnd || !IsWindow(wnd)) return nullptr;
  if (GetWindowLongPtr(wnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ControlWndProc)) return nullptr;
  return reinterpret_cast<TWinControl*>(GetWindowLongPtr(wnd, GWLP_USERDATA));
}

namespace {
LRESULT ControlWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* c = reinterpret_cast<TWinControl*>(GetWindowLongPtr(wnd, GWLP_USERDATA));
  // First message of a new window: its user data is still empty, so it belongs to the control
  // CreateWindowHandle announced. The announcement is cleared at once, or another window created
  // while this message is handled would be bound to the same control.
  if (!c && g_creatingControl) {
    c = g_creatingControl;
    g_creatingControl = nullptr;
    SetWindowLongPtr(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
    // The control learns its window now (CreateWindowEx has not returned yet).
    struct Access : TWinControl {
      // handle_ is not accessible from a free function. Naming it through a derived struct is
      // allowed, and the pointer to member obtained has the type of TWinControl itself, so it
      // applies to any such control and not just to Access objects.
      static HWND TWinControl::*Handle() { return &Access::handle_; }
    };
    c->*Access::Handle() = wnd;
  }
  // A window without a control gets the system's default treatment.
  if (!c) return DefWindowProc(wnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  // The control handling a message is in use: freed meanwhile, it stays whole until the
  // message is over.
  TInUse use(c);
  // An exception must not travel through the system's code that called this procedure, so it ends
  // here. The caller then gets whatever Result the handler had set up to that point, 0 if none.
  try {
    // WindowProc is a replaceable hook. When set it takes the place of the virtual WndProc, and it
    // must call that itself if the control is to go on working.
    if (c->WindowProc) c->WindowProc(m);
    else c->WndProc(m);
  } catch (...) {
    HandleControlException(c);
  }
  return m.Result;
}
}  // namespace

// ---- size constraints ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TSizeConstraints) {
  // 0 stands for "no limit": Apply passes over limits that are not above zero.
  p.Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::Apply(Integer& w, Integer& h) const {
  // The maximum is applied before the minimum, so the minimum wins when the two contradict each
  // other: with MaxWidth 100 and MinWidth 150 a width of 120 becomes 100 and then 150.
  if (maxW_ > 0 && w > maxW_) w = maxW_;
  if (minW_ > 0 && w < minW_) w = minW_;
  if (maxH_ > 0 && h > maxH_) h = maxH_;
  if (minH_ > 0 && h < minH_) h = minH_;
}

void TSizeConstraints::Changed() {
  // Sets the bounds the control already has. AcceptBounds applies the new limits to them, so a
  // control that is now too large or too small changes at once, and one that fits stays untouched.
  if (control_) control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

// ---- TControl ------------------------------------------------------------------------------

namespace {
// The names stand in the order of the enumerators, as position gives a name its value. A name
// moved here would be read and written for another alignment.
PTypeInfo AlignType() {
  return EnumTypeInfo("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
}
PTypeInfo AnchorsType() {
  static PTypeInfo t = SetTypeInfo("TAnchors", EnumTypeInfo("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}));
  return t;
}
PTypeInfo DragModeType() { return EnumTypeInfo("TDragMode", {"dmManual", "dmAutomatic"}); }
PTypeInfo DragKindType() { return EnumTypeInfo("TDragKind", {"dkDrag", "dkDock"}); }
}  // namespace

PTypeInfo ImeModeTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TImeMode", {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha",
                                                 "imHira", "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
  return t;
}

PTypeInfo BorderStyleTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TBorderStyle", {"bsNone", "bsSingle"});
  return t;
}

PTypeInfo ColorTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TColor", std::vector<String>{});
  return t;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TControl) {
  p.Int("Left", &TControl::Left, &TControl::SetLeft);
  p.Int("Top", &TControl::Top, &TControl::SetTop);
  p.Int("Width", &TControl::Width, &TControl::SetWidth);
  p.Int("Height", &TControl::Height, &TControl::SetHeight);
  p.Enum("Align", &TControl::Align, &TControl::SetAlign, AlignType()).Default(alNone);
  // The default is the set written as bits, in the order of AnchorsType: akLeft is bit 0 and akTop
  // bit 1, so 1 + 2 = 3.
  p.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, AnchorsType()).Default(3);
  p.Object("Constraints", &TControl::Constraints, &TControl::SetConstraints, TSizeConstraints::StaticClass());
  p.Str("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Int("Color", &TControl::Color, &TControl::SetColor);
  // Registered after Color, as ParentFont is after Font. Setting a colour or a font ends taking it
  // from the parent; when values are applied in this order the flag has the last word.
  p.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  p.Object("Font", &TControl::Font, &TControl::SetFont, TFont::StaticClass());
  p.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  p.Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  p.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  p.Str("Hint", &TControl::Hint, &TControl::SetHint);
  // Stored only when not taken from the parent: reading it would end taking it.
  p.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
  p.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  p.Object("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu, TPopupMenu::StaticClass());
  p.Int("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
  p.Enum("DragMode", &TControl::DragMode, &TControl::SetDragMode, DragModeType()).Default(dmManual);
  p.Enum("DragKind", &TControl::DragKind, &TControl::SetDragKind, DragKindType()).Default(dkDrag);
  p.Int("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag);
  p.Event("OnClick", &TControl::OnClick);
  p.Event("OnDblClick", &TControl::OnDblClick);
  p.Event("OnMouseDown", &TControl::OnMouseDown, "TMouseEvent");
  p.Event("OnMouseMove", &TControl::OnMouseMove, "TMouseMoveEvent");
  p.Event("OnMouseUp", &TControl::OnMouseUp, "TMouseEvent");
  p.Event("OnMouseEnter", &TControl::OnMouseEnter);
  p.Event("OnMouseLeave", &TControl::OnMouseLeave);
  p.Event("OnResize", &TControl::OnResize);
  p.Event("OnContextPopup", &TControl::OnContextPopup, "TContextPopupEvent");
  p.Event("OnDragOver", &TControl::OnDragOver, "TDragOverEvent");
  p.Event("OnDragDrop", &TControl::OnDragDrop, "TDragDropEvent");
  p.Event("OnStartDrag", &TControl::OnStartDrag, "TStartDragEvent");
  p.Event("OnEndDrag", &TControl::OnEndDrag, "TEndDragEvent");
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(new TFont(*this)), constraints_(new TSizeConstraints(this)) {
  controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Catches changes made to the font object itself, such as a new size set through Font(), which
  // do not pass SetFont.
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
  // A virtual call inside a constructor reaches this class's version, not an override in a derived
  // one. That is why TWinControl and TGraphicControl assign the colour again in their own
  // constructors.
  color_ = DefaultColor();
}

TControl::~TControl() {
  // Those who may hold a pointer to this control are told first: the action, the application, the
  // drag manager and the parent. The font is silenced last, because it is destroyed after this
  // body and must not call back into a control that is half gone.
  SetAction(nullptr);
  ApplicationControlDestroyed(this);
  TDragManager::Instance().ControlDestroyed(this);
  if (parent_) parent_->RemoveControl(this);
  font_->OnChange = nullptr;
}

// Leaves the parent while the object is still complete, so the handlers this sets off still reach
// the derived class's overrides. By the time the destructor runs, parent_ is normally null and its
// own removal has nothing to do.
void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  LeaveParent();
}

// The same departure for a control that is freed while still in use: it leaves the screen and the
// layout now, even though its memory stays for a while.
void TControl::Withdraw() {
  TComponent::Withdraw();
  LeaveParent();
}

void TControl::LeaveParent() {
  ApplicationControlDestroyed(this);
  TDragManager::Instance().ControlDestroyed(this);
  if (parent_) SetParent(nullptr);
}

// The popup menu and the action belong to others. SetPopupMenu asked the menu for a notice of its
// end, and this is where the pointer is dropped before it would dangle.
void TControl::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == popupMenu_) popupMenu_ = nullptr;
  if (op == opRemove && c != nullptr && c == Action()) SetAction(nullptr);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A component that is not a TWinControl cannot hold controls and is ignored without an error.
void TControl::SetParentComponent(TComponent* value) {
  if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

namespace {
// Whether `c` is `root` or a control inside it.
bool WithinControl(const TComponent* c, const TWinControl* root) {
  // A component that is not a control, a menu for example, fails the first cast and counts as
  // outside, and so does null.
  for (auto* control = dynamic_cast<const TControl*>(c); control != nullptr; control = control->Parent())
    if (control == root) return true;
  return false;
}

// The controls inside a withdrawn control end with it: those owned outside it (by its form)
// leave their owners at once, their names free again; those it owns itself stay its own.
void ChildrenLeaveOwnersOutside(const TWinControl* parent, const TWinControl* root,
                                std::vector<TWeakRef<TControl>>& left) {
  // Goes down the whole tree with the same root, so a grandchild owned by some other control
  // inside the root keeps its owner. The list collected in left lets the destructor of the root
  // return those that were taken out in the meantime.
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (child->Owner() != nullptr && !WithinControl(child->Owner(), root)) {
      child->LeaveOwnerForNow();
      left.emplace_back(child);
    }
    if (auto* w = dynamic_cast<const TWinControl*>(child)) ChildrenLeaveOwnersOutside(w, root, left);
  }
}

}  // namespace

void TControl::ReturnToOwners() {
  // Undoes ChildrenLeaveOwnersOutside for this control and then for what lies below it, as the
  // whole subtree moved along.
  ReturnToOwner();
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (Integer i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ReturnToOwners();
}

void TControl::SetParent(TWinControl* p) {
  // The checks come before any change, so a refused parent leaves the control where it was.
  // RemoveControl clears parent_ and InsertControl sets it; a null parent just takes the control
  // out, without a call to ParentChanged.
  if (p == parent_) return;
  // A parent among the control's own descendants would make a cycle of parents.
  for (TControl* a = p; a; a = a->parent_)
    if (a == this) throw EInvalidOperation(vcl_consts::SControlParentSetToSelf);
  if (parent_) parent_->RemoveControl(this);
  // A handler of the removal (the old parent's realign) that placed the control has the last word.
  if (parent_) return;
  if (p) {
    p->InsertControl(this);
    // Taken out of a withdrawn control into a live one: back in its owner, not lost.
    if (!p->IsFreed()) ReturnToOwners();
    ParentChanged();
  }
}

// Adds up the offsets on the way to the given parent, or to the direct parent when none is given.
// Example: a control at (10, 20) in a panel at (5, 5) on the form turns (1, 1) into (11, 21) and
// then (16, 26) for the form.
TPoint TControl::ClientToParent(TPoint pt, TWinControl* parent) {
  if (!parent) parent = parent_;
  TControl* c = this;
  while (c && c != parent) {
    pt.X += c->left_;
    pt.Y += c->top_;
    c = c->parent_;
  }
  return pt;
}

// Placing the siblings first and asking OnCanResize call out: a handler that frees the control
// ends the change there. A control freed before (one leaving its layout as it goes) still takes
// its bounds but asks and tells no handler.
bool TControl::AcceptBounds(Integer& l, Integer& t, Integer& w, Integer& h) {
  // The steps build on one another: siblings are placed, the values clamped, the size limits
  // applied, and what remains is compared with the present bounds. The arguments are changed in
  // place, so the caller goes on with the corrected values. A pure move is accepted without
  // asking; a new size needs the consent of CanResize, which may alter it as well.
  TFreedMeanwhile freed(this);
  if (parent_) parent_->PlaceAsRequested(this);
  if (freed) return false;
  l = ClampCoord(l), t = ClampCoord(t), w = ClampCoord(w), h = ClampCoord(h);
  if (constraints_) constraints_->Apply(w, h);
  // Compared after clamping and limiting: asking for a width of 500 under a MaxWidth of 300 is no
  // change for a control already 300 wide. This also lets an alignment pass that confirms the old
  // bounds end here without events.
  if (l == left_ && t == top_ && w == width_ && h == height_) return false;
  return (w == width_ && h == height_) || ((IsFreed() || CanResize(w, h)) && !freed);
}

void TControl::SetBounds(Integer l, Integer t, Integer w, Integer h) {
  TInUse use(this);
  if (!AcceptBounds(l, t, w, h)) return;
  // Marks the area the control still covers, before the fields change; the Invalidate below marks
  // the new area. Without this one the old image would stay on the parent.
  InvalidateControl(Visible(), false);
  bool sized = w != width_ || h != height_;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  // Records the new place as the base for anchoring before the parent aligns. Moves made by that
  // alignment itself are not recorded, see UpdateAnchorRules.
  UpdateAnchorRules();
  Invalidate();
  RequestAlign();
  // Comes last so an OnResize handler finds the bounds and the layout settled. While loading the
  // size is still being put together and no event is due.
  if (sized && !IsLoading() && !IsFreed()) Resize();
}

bool TControl::CanResize(Integer& w, Integer& h) {
  bool ok = true;
  if (OnCanResize) OnCanResize(this, w, h, ok);
  return ok;
}

// Takes over a rectangle silently: no repainting, no alignment, no OnResize and no question to
// OnCanResize.
void TControl::UpdateBoundsRect(const TRect& r) {
  left_ = r.Left;
  top_ = r.Top;
  width_ = r.Width();
  height_ = r.Height();
  UpdateAnchorRules();
}

TRect TControl::ClientRect() { return Rect(0, 0, width_, height_); }

void TControl::SetClientSize(TSize s) {
  TRect cr = ClientRect();
  // Adds the difference between outer and client size to the wish: 208 outside with 200 inside and
  // a wish of 300 gives 208 - 200 + 300 = 308. Computed in 64 bits, so large values reach
  // ClampCoord without overflowing first.
  SetBounds(left_, top_, ClampCoord(Int64(width_) - cr.Width() + s.cx), ClampCoord(Int64(height_) - cr.Height() + s.cy));
}
void TControl::SetClientWidth(Integer v) { SetClientSize({v, ClientHeight()}); }
void TControl::SetClientHeight(Integer v) { SetClientSize({ClientWidth(), v}); }

TPoint TControl::ClientOrigin() {
  // Without a parent the position itself counts as screen coordinates. Otherwise the parent
  // answers first, and one that has a window asks the system.
  if (!parent_) return {left_, top_};
  TPoint o = parent_->ClientOrigin();
  return {o.X + left_, o.Y + top_};
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  // Runs before align_ changes, so the control is still placed by its old alignment and carries
  // the bounds that gave it over to the new edge.
  if (parent_) parent_->PlaceAsRequested(this);
  TAlign old = align_;
  align_ = v;
  // A new alignment replaces the anchors with the ones natural to it, so anchors chosen by hand
  // have to be set after Align. For alTop these are left, top and right: the control follows the
  // parent's width but keeps its height.
  anchors_ = (v == alNone || v == alCustom) ? TAnchors{akLeft, akTop}
             : v == alTop    ? TAnchors{akLeft, akTop, akRight}
             : v == alBottom ? TAnchors{akLeft, akRight, akBottom}
             : v == alLeft   ? TAnchors{akLeft, akTop, akBottom}
             : v == alRight  ? TAnchors{akRight, akTop, akBottom}
                             : TAnchors{akLeft, akTop, akRight, akBottom};
  if (old != alNone || v != alNone) RequestAlign();
}

void TControl::SetAnchors(const TAnchors& v) {
  if (v == anchors_) return;
  // The new anchors count from the present position and the parent's present size, not from where
  // the control was first placed.
  anchors_ = v;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // While the parent moves the control because of its anchors, the base stays as it was. Otherwise
  // every resize would start from bounds that were already rounded, and the halves lost in dx / 2
  // would add up until the control had wandered off.
  if (anchorMove_ || !parent_) return;
  anchorRect_ = BoundsRect();
  TRect pr = parent_->ClientRect();
  anchorParentSize_ = {pr.Width(), pr.Height()};
}

void TControl::RequestAlign() {
  if (parent_) parent_->AlignControl(this);
}

void TControl::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  if (v) AdjustSize();
}

void TControl::AdjustSize() {
  // During loading text and font are not final yet; Loaded calls this again when they are.
  if (!autoSize_ || IsLoading()) return;
  Integer w = width_, h = height_;
  if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

void TControl::ChangeScale(Integer m, Integer d) {
  // MulDiv multiplies in a wider type and rounds to the nearest: scaling 75 by 5/4 gives 93.75 and
  // so 94. A font taken from the parent is left out, because it follows when the parent's own font
  // is scaled.
  if (m == d) return;
  SetBounds(MulDiv(left_, m, d), MulDiv(top_, m, d), MulDiv(width_, m, d), MulDiv(height_, m, d));
  if (!parentFont_) font_->SetSize(MulDiv(font_->Size(), m, d));
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  VisibleChanging();
  // Must run while visible_ is still true, since PlaceAsRequested passes over hidden children. The
  // hidden control then keeps the place it would have had.
  if (!v && parent_) parent_->PlaceAsRequested(this);
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v);
  NotifyDockHost(this, CM_VISIBLECHANGED);
  // Last, so the siblings close up over a hidden control or make room for a shown one.
  RequestAlign();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::FontChanged(TObject*) {
  // The flag separates the two sources of a change. A font assigned by ApplyParentFont leaves
  // parentFont_ alone; a change from elsewhere means the control has its own font from now on.
  if (updatingFont_) return;
  parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::ApplyParentFont() {
  if (!parent_) return;
  // Assign makes the font report a change, which FontChanged would take for a font of the
  // control's own. With the flag up it is ignored, and the message is sent once by hand
  // afterwards.
  updatingFont_ = true;
  font_->Assign(parent_->Font());
  updatingFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  // Switching off keeps the font the control has. Switching on takes the parent's at once, except
  // while loading, where Loaded does it.
  if (v && parent_ && !IsLoading()) ApplyParentFont();
}

void TControl::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  if (v && parent_ && !IsLoading()) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetText(const String& v) {
  if (v == GetText()) return;
  // Stores without telling anyone. The message and the notice to the dock host follow once GetText
  // already returns the new text.
  SetTextValue(v);
  Perform(CM_TEXTCHANGED);
  NotifyDockHost(this, CM_TEXTCHANGED);
}

void TControl::SetTextValue(const String& v) { text_ = v; }

void TControl::SetShowHint(bool v) {
  // The same value still goes through while the hint setting comes from the parent, because
  // setting it ends that.
  if (v == showHint_ && !parentShowHint_) return;
  showHint_ = v;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  if (v == parentShowHint_) return;
  parentShowHint_ = v;
  if (v && parent_ && !IsLoading()) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* v) {
  if (v == popupMenu_) return;
  // The free notification is withdrawn from the old menu and asked of the new one; Notification
  // then clears the pointer when that menu is freed.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TControl::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  Perform(CM_CURSORCHANGED);
}

bool TControl::Showing() const {
  return visible_ && parent_ && parent_->Showing();
}

bool TControl::MouseCapture() const { return Mouse()->Capture() == this; }

void TControl::SetMouseCapture(bool v) {
  // Giving up a capture that another control holds does nothing, so a control cannot take the
  // mouse away from the real holder by releasing.
  if (MouseCapture() == v) return;
  Mouse()->SetCapture(v ? this : nullptr);
}

NativeInt TControl::Perform(Cardinal msg, NativeUInt wParam, NativeInt lParam) {
  // Runs the handlers at once and returns their result, without the system queue. It works for
  // controls without a window too, which is how graphic controls get their messages.
  TMessage m{msg, wParam, lParam, 0};
  if (WindowProc) WindowProc(m);
  else WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks the second press of a quick pair counts as an ordinary one, so fast
    // clicking gives two clicks and not a click and a double click.
    if (m.Msg == WM_LBUTTONDBLCLK && !controlStyle_.Contains(csDoubleClicks)) m.Msg = WM_LBUTTONDOWN;
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
      // Automatic drags start for both kinds: a dock drag docks or floats the control.
      if (dragMode_ == dmAutomatic && !TDragManager::Instance().Active()) {
        // The press goes to the drag and not to OnMouseDown. Not being immediate, the drag begins
        // to show when the pointer has moved past the threshold.
        BeginDrag(false);
        return;
      }
      controlState_ += csLButtonDown;
    } else if (m.Msg == WM_LBUTTONUP) {
      controlState_ -= csLButtonDown;
    }
  }
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
  // The last stage of the path for the messages a windowless control knows. TWinControl's version
  // looks first and comes here for what it does not handle itself.
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(m); break;
    case WM_LBUTTONUP: WMLButtonUp(m); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); break;
    case WM_RBUTTONDOWN: WMRButtonDown(m); break;
    case WM_RBUTTONUP: WMRButtonUp(m); break;
    case WM_MBUTTONDOWN: WMMButtonDown(m); break;
    case WM_MBUTTONUP: WMMButtonUp(m); break;
    case WM_MOUSEMOVE: WMMouseMove(m); break;
    case WM_MOUSEWHEEL: WMMouseWheel(m); break;
    case WM_CONTEXTMENU: WMContextMenu(m); break;
    case WM_CANCELMODE: WMCancelMode(m); break;
    case CM_MOUSEENTER: CMMouseEnter(m); break;
    case CM_MOUSELEAVE: CMMouseLeave(m); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_TEXTCHANGED: CMTextChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
    case CM_CURSORCHANGED: CMCursorChanged(m); break;
    case CM_HITTEST: CMHitTest(m); break;
    case CM_HINTSHOW: CMHintShow(m); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
    case CM_DRAG: CMDrag(m); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::DefaultHandler(TMessage& m) {
  // A control without a window answers the text messages from its own text.
  if (m.Msg == WM_GETTEXTLENGTH) m.Result = NativeInt(GetText().size());
}

namespace {
TShiftState MouseShift(const TMessage& m) { return KeysToShiftState(Word(m.WParam)); }
}  // namespace

void TControl::WMLButtonDown(TMessage& m) {
  SendCancelMode(this);
  // With the capture held, the release arrives here even when the button goes up outside the
  // control.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Set before MouseDown, so a handler that cancels the mode clears it again and no click follows
  // on the release.
  if (controlStyle_.Contains(csClickEvents)) controlState_ += csClicked;
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(mbLeft, MouseShift(m), p.X, p.Y);
}

void TControl::WMLButtonDblClk(TMessage& m) {
  SendCancelMode(this);
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked is not set for the second press, so the release after a double click raises no
  // further OnClick. The MouseDown below tells the handler by ssDouble that it belongs to a double
  // click.
  if (controlStyle_.Contains(csClickEvents)) DblClick();
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(mbLeft, MouseShift(m) + ssDouble, p.X, p.Y);
}

void TControl::WMLButtonUp(TMessage& m) {
  // OnClick runs before OnMouseUp. Its handler may free the control, for instance by closing the
  // form, so the weak reference is asked before any member is touched again.
  TWeakRef<TControl> self(this);
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  TPoint p = MsgPoint(m);
  if (controlState_.Contains(csClicked)) {
    controlState_ -= csClicked;
    // A click needs both halves: the press began here (csClicked) and the release point is
    // accepted too. Dragging off the control before letting go cancels it.
    if (IsControlMouseClick(p.X, p.Y)) Click();
  }
  if (!self || IsFreed()) return;
  if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(mbLeft, MouseShift(m), p.X, p.Y);
}

void TControl::WMRButtonDown(TMessage& m) {
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(mbRight, MouseShift(m), p.X, p.Y);
}

void TControl::WMRButtonUp(TMessage& m) {
  TWeakRef<TControl> self(this);
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(mbRight, MouseShift(m), p.X, p.Y);
  if (!self || IsFreed()) return;
  // The context menu request, in screen coordinates, as the system sends it after the button.
  TPoint s = ClientToScreen(p);
  TWinControl* w = dynamic_cast<TWinControl*>(this);
  // The request carries the window, or null for a control without one, and the screen position.
  // Going through Perform lets it climb the parents in WMContextMenu.
  Perform(WM_CONTEXTMENU, reinterpret_cast<NativeUInt>(w && w->HandleAllocated() ? w->Handle() : nullptr), PointToLParam(s));
}

void TControl::WMMButtonDown(TMessage& m) {
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(mbMiddle, MouseShift(m), p.X, p.Y);
}

void TControl::WMMButtonUp(TMessage& m) {
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(mbMiddle, MouseShift(m), p.X, p.Y);
}

void TControl::WMMouseMove(TMessage& m) {
  TPoint p = MsgPoint(m);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseMove(MouseShift(m), p.X, p.Y);
}

void TControl::WMMouseWheel(TMessage& m) {
  // The wheel message gives its position in screen coordinates, unlike the other mouse messages,
  // so it is passed up the parents unchanged and without translation.
  TPoint p = MsgPoint(m);
  if (DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam)), GET_WHEEL_DELTA_WPARAM(m.WParam), p)) {
    m.Result = 1;
  } else if (parent_) {
    // Not handled here, so the parent is asked, and its parent after it, until one handles the
    // turn. That is how a list inside a scrolling panel leaves the wheel to the panel.
    m.Result = parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
  }
}

bool TControl::DoMouseWheel(TShiftState shift, Integer delta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, mousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::WMContextMenu(TMessage& m) {
  // A result already set means someone answered this request before.
  if (m.Result != 0) return;
  TPoint screen = MsgPoint(m);
  // Windows sends (-1, -1) when the menu was asked for by keyboard. The event handler gets the
  // same pair in place of client coordinates, and the menu then opens at the control's top left
  // corner, since there is no pointer position to use.
  bool keyboard = screen.X == -1 && screen.Y == -1;
  TPoint client = keyboard ? TPoint{-1, -1} : ScreenToClient(screen);
  bool handled = false;
  TWeakRef<TControl> self(this);
  DoContextPopup(client, handled);
  if (!self || IsFreed()) return;
  if (handled) {
    m.Result = 1;
    return;
  }
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup()) {
    SendCancelMode(nullptr);
    // Set before the menu opens, so the handlers of its items can tell which control it was opened
    // for.
    menu->SetPopupComponent(this);
    if (keyboard) screen = ClientToScreen({0, 0});
    menu->Popup(screen.X, screen.Y);
    m.Result = 1;
    return;
  }
  // Neither a handler nor a menu here: the parent gets the original message with its screen
  // position and tries its own.
  if (parent_) m.Result = parent_->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
}

void TControl::WMCancelMode(TMessage&) {
  // Releases the mouse and forgets the press, so a button that goes up afterwards is not taken for
  // a click.
  SetMouseCapture(false);
  controlState_ -= csClicked;
}

void TControl::SendCancelMode(TControl* sender) {
  // Asks the focused control's form to end what it is tracking (a drop-down, a capture).
  TControl* c = this;
  while (c && !dynamic_cast<TCustomForm*>(c)) c = c->parent_;
  if (c) static_cast<TCustomForm*>(c)->SendCancelMode(sender);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, Integer x, Integer y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::Click() {
  // An assigned OnClick takes the place of the linked action; the action runs by itself only
  // without one, and not at design time.
  if (OnClick) OnClick(this);
  else if (actionLink_ && !ComponentState().Contains(csDesigning)) actionLink_->Execute(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::CMMouseEnter(TMessage& m) {
  // An LParam of 0 marks the control the pointer entered itself; the parents are told with that
  // control's pointer in it. So the parents can react to a child being entered while OnMouseEnter
  // is raised for the entered control alone.
  if (parent_) parent_->Perform(CM_MOUSEENTER, 0, m.LParam ? m.LParam : reinterpret_cast<NativeInt>(this));
  if (m.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& m) {
  if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, m.LParam ? m.LParam : reinterpret_cast<NativeInt>(this));
  if (m.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
// Passes true even when the control was just hidden: visible_ is already false then, and the area
// it covered would otherwise not be repainted.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); }
void TControl::CMFontChanged(TMessage&) {
  Invalidate();
  AdjustSize();
}
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustSize();
}
// A control still loading takes its parent's font in Loaded, which runs after its parent's;
// passing it on now would make every level of a nested form apply the font to its whole
// subtree again.
void TControl::CMParentFontChanged(TMessage&) {
  if (parentFont_ && !IsLoading()) ApplyParentFont();
}
void TControl::CMParentColorChanged(TMessage&) {
  if (parentColor_ && parent_) {
    // Written to the field and not through SetColor, which would end following the parent. The
    // flag is set again after the message, in case a handler of it did call SetColor.
    color_ = parent_->Color();
    Perform(CM_COLORCHANGED);
    parentColor_ = true;
  }
}
void TControl::CMParentShowHintChanged(TMessage&) {
  if (parentShowHint_ && parent_) showHint_ = parent_->ShowHint();
}
void TControl::CMCursorChanged(TMessage&) {}
// Any result but 0 claims the point. A control with holes answers 0 for them, and ControlAtPos
// looks further behind it.
void TControl::CMHitTest(TMessage& m) { m.Result = HTCLIENT; }
void TControl::CMHintShow(TMessage&) {}
void TControl::CMSysColorChange(TMessage&) { Invalidate(); }
void TControl::CMDrag(TMessage&) {}

void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) {
    if (parentColor_) {
      // No message is sent for it; TWinControl::Loaded copies the colour into its brush
      // afterwards.
      color_ = parent_->Color();
    }
    if (parentFont_) ApplyParentFont();
    if (parentShowHint_) showHint_ = parent_->ShowHint();
  }
  // Until now the bounds were read piece by piece. The anchors take their base from the finished
  // bounds and the parent's client size.
  UpdateAnchorRules();
  AdjustSize();
}

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  // A control without a window is drawn on its parent's, so its rectangle is marked there.
  // Windowed controls are left out because they invalidate their own window.
  if (!parent_ || !parent_->HandleAllocated() || dynamic_cast<TWinControl*>(this)) return;
  if (!isVisible && !visible_) return;
  TRect r = BoundsRect();
  // The last argument asks for the background to be erased. An opaque control paints its whole
  // area anyway, and erasing beneath it first would just flicker.
  InvalidateRect(parent_->Handle(), &r, !(isOpaque || controlStyle_.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  if (!parent_ || !visible_ || !parent_->HandleAllocated()) return;
  Invalidate();
  parent_->Update();
}

void TControl::SetZOrder(bool topMost) {
  if (parent_) parent_->SetZOrderPosition(this, topMost);
}
void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

void TControl::BeginDrag(bool immediate, Integer threshold) {
  TDragManager::Instance().Begin(this, immediate, threshold < 0 ? Mouse()->DragThreshold() : threshold);
}

void TControl::EndDrag(bool drop) {
  if (Dragging()) TDragManager::Instance().Finish(drop);
}

bool TControl::Dragging() const { return TDragManager::Instance().DragControl() == this; }

void TControl::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // Without a handler the control takes nothing. With one, accept starts as true, so a handler
  // that does not touch it accepts the drag and needs to act just to refuse.
  accept = false;
  if (OnDragOver) {
    accept = true;
    OnDragOver(this, source, x, y, state, accept);
  }
}

void TControl::DragDrop(TObject* source, Integer x, Integer y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, Integer x, Integer y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

// ---- TWinControl ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TWinControl) {
  p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Int("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
  p.Bool("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered);
  p.Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);
  p.Event("OnEnter", &TWinControl::OnEnter);
  p.Event("OnExit", &TWinControl::OnExit);
  p.Event("OnKeyDown", &TWinControl::OnKeyDown, "TKeyEvent");
  p.Event("OnKeyUp", &TWinControl::OnKeyUp, "TKeyEvent");
  p.Event("OnKeyPress", &TWinControl::OnKeyPress, "TKeyPressEvent");
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(new TBrush(*this)) {
  color_ = DefaultColor();
  brush_->SetColor(color_);
}

TWinControl::~TWinControl() {
  // Controls that left their owners with this one and that a handler took out of it meanwhile
  // (without a live parent, or not through SetParent) are their owners' again; one whose owner
  // went too and that has no parent ends here.
  for (TWeakRef<TControl>& ref : leftOwners_) {
    TControl* c = ref.Get();
    if (c == nullptr || WithinControl(c, this)) continue;
    c->ReturnToOwner();
    if (c->Owner() == nullptr && c->Parent() == nullptr) c->Free();
  }
  // Free the child controls first; each leaves this control's lists as it goes.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    // Removed before it is freed, so the list gets shorter and the loop ends even when a child in
    // use stays in memory for a while.
    RemoveControl(c);
    c->Free();
  }
  DestroyHandle();
  // Done here although ~TControl does it too: there the dynamic_cast in RemoveControl would no
  // longer find a TWinControl, and the form would not be made to let go of the focus.
  if (parent_) parent_->RemoveControl(this);
}


void TWinControl::Withdraw() {
  TControl::Withdraw();
  // Remembers in leftOwners_ which children were taken from their owners, for the destructor to
  // settle. It runs after the control has left its parent and before the windows go.
  ChildrenLeaveOwnersOutside(this, this, leftOwners_);
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (!handle_) {
    // Reading the handle creates the window when there is none, and those of the parents before
    // it, since a child window needs its parent's handle. Code that just wants to know whether a
    // window exists asks HandleAllocated instead.
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
  }
  return handle_;
}

void TWinControl::SetParentWindow(HWND v) {
  // For a control that lives in a window outside the framework. It has no meaning for one with a
  // parent control, whose window decides. The old window goes because it was made under another
  // parent.
  if (parent_ || v == parentWindow_) return;
  DestroyHandle();
  parentWindow_ = v;
  UpdateControlState();
}

TWinControl* TWinControl::CreateParented(TClass cls, HWND parentWindow) {
  auto* c = dynamic_cast<TWinControl*>(cls->Create(nullptr));
  if (!c) throw EInvalidCast("Invalid class typecast");
  // Only noted here: the window itself is made when the handle is first needed. The control has no
  // owner, so the caller must free it.
  c->parentWindow_ = parentWindow;
  return c;
}

void TWinControl::CreateParams(TCreateParams& p) {
  // Fills in the common settings. Overrides call this first and then change what they need, as
  // THintWindow does, so the record must be complete here.
  p = TCreateParams();
  p.Caption = text_;
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (controlStyle_.Contains(csAcceptsControls)) {
    // Clipping keeps the container from painting over its child windows, and WS_EX_CONTROLPARENT
    // lets the system's dialog navigation step into them.
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!enabled_) p.Style |= WS_DISABLED;
  if (tabStop_) p.Style |= WS_TABSTOP;
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  // Asking the parent for its handle creates the windows above this one first.
  p.WndParent = parent_ ? parent_->Handle() : parentWindow_;
  p.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  WNDCLASS wc;
  // One registration per class name, made with the first window of it. Later controls of that name
  // share it, so another WindowClassStyle has no effect once the name is registered.
  if (!GetClassInfo(nullptr, p.WinClassName.c_str(), &wc)) {
    static std::vector<std::unique_ptr<String>> names;  // class names must outlive registration
    names.push_back(std::make_unique<String>(p.WinClassName));
    WNDCLASS n;
    n.style = p.WindowClassStyle;
    n.lpfnWndProc = &ControlWndProc;
    n.hCursor = LoadCursor(nullptr, IDC_ARROW);
    n.lpszClassName = names.back()->c_str();
    ::korvan::RegisterClass(&n);
  }
  // Announces the control to ControlWndProc, which binds to it on the first message. Taken back
  // right after the call in case no message used it up, so a later foreign window cannot pick it
  // up.
  g_creatingControl = this;
  HWND h = CreateWindowEx(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                          p.Height, p.WndParent, nullptr, nullptr, nullptr);
  g_creatingControl = nullptr;
  if (!h) throw EOutOfResources("Error creating window");
  // If no message bound the window during creation, the binding is made here.
  if (!handle_) {
    handle_ = h;
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // A child window cannot exist without a parent window. Checked before the system is asked, so
  // the error names the control.
  if ((p.Style & WS_CHILD) && !p.WndParent) throw EInvalidOperation(Format(vcl_consts::SParentRequired, {Name()}));
  CreateWindowHandle(p);
}

void TWinControl::CreateHandle() {
  // A control freed while work under way still holds it gets no window again.
  if (handle_ || IsFreed()) return;
  controlState_ += csCreating;
  {
    Finally restore{[&] { controlState_ -= csCreating; }};
    CreateWnd();
  }
  if (parent_) {
    // Keep the window's place among its siblings' windows.
    HWND after = HWND_TOP;
    // Siblings stand in controls_ from back to front. The next one after this control that has a
    // window is the one it must lie behind: with A, B and C in the list and windows for A and C, a
    // new window for B goes directly behind C and so stays above A.
    auto it = std::find(parent_->controls_.begin(), parent_->controls_.end(), this);
    for (auto j = it + 1; j != parent_->controls_.end(); ++j) {
      auto* w = dynamic_cast<TWinControl*>(*j);
      if (w && w->handle_) { after = w->handle_; break; }
    }
    if (after != HWND_TOP) SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A window made on demand for a visible control whose parent shows, shows too: the showing
    // that would have shown it may have passed while it had none (its window taken away while
    // it was made, and made again by a later read of its handle).
    if (handle_ && !showing_ && visible_ && parent_->showing_ && !IsLoading()) UpdateControlState();
  }
}

void TWinControl::DestroyWindowHandle() {
  HWND h = handle_;
  if (!h) return;
  // DestroyWindow sends its last messages before it returns. The flag keeps the WM_NCDESTROY
  // branch in Dispatch from clearing handle_ meanwhile, so handlers still see the handle, and it
  // is cleared below once the window is gone.
  destroyingHandle_ = true;
  controlState_ += csDestroyingHandle;
  DestroyWindow(h);
  controlState_ -= csDestroyingHandle;
  destroyingHandle_ = false;
  handle_ = nullptr;
}

void TWinControl::DestroyWnd() {
  // Canvases may hold a device context taken from this window, the control's own and those of
  // graphic children, which draw on it. They must be released while the window still exists.
  if (auto* cc = dynamic_cast<TCustomControl*>(this))
    if (auto* canvas = dynamic_cast<TControlCanvas*>(cc->Canvas())) canvas->FreeHandle();
  for (TControl* c : controls_)
    if (auto* g = dynamic_cast<TGraphicControl*>(c))
      if (auto* canvas = dynamic_cast<TControlCanvas*>(g->Canvas())) canvas->FreeHandle();
  DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // The system would destroy the child windows along with this one. Going through each child first
  // lets it release its canvases and reset its own state.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
  showing_ = false;
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to replace: the new settings are read when one is first
  // made.
  if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // The focus is lost with the old window, so it is noted before. UpdateControlState makes the new
  // window when the parents show, hence the second look at handle_ before the focus is given back.
  bool wasFocused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (wasFocused && handle_) ::korvan::SetFocus(handle_);
}

// -- children

void TWinControl::InsertControl(TControl* c) {
  // The order carries the work: the child is linked first, since the messages below look at its
  // parent; colours, font and hints come before its window is made, so it appears with them;
  // alignment and the notices follow when it is fully in place.
  c->parent_ = this;
  controls_.push_back(c);
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    tabList_.push_back(w);
  }
  // A child still loading takes these in its Loaded instead, when its own flags have been read.
  if (!c->IsLoading()) {
    c->Perform(CM_PARENTCOLORCHANGED);
    c->Perform(CM_PARENTFONTCHANGED);
    c->Perform(CM_PARENTSHOWHINTCHANGED);
  }
  c->UpdateAnchorRules();
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    w->UpdateControlState();
  } else if (handle_) {
    c->Invalidate();
  }
  AlignControl(c);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<NativeUInt>(c), 1);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<NativeUInt>(c), 1);
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  // While the child still counts, so it leaves with the bounds its alignment gave it.
  PlaceAsRequested(c);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<NativeUInt>(c), 0);
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(w, true);
    w->DestroyHandle();
    w->showing_ = false;
    // A handler run by the focus change (a control that lost the focus activates itself
    // again) may have given the focus back to the window while it was still here: the form
    // lets go of it again, or it would keep a control that is no longer on it.
    if (c->parent_ == this)
      if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(w, true);
  } else if (handle_) {
    // Needs parent_ still set, because a graphic control is repainted through its parent's window.
    c->InvalidateControl(c->Visible(), false);
  }
  if (captureControl_ == c) captureControl_ = nullptr;
  // Searched for again: the handlers run above may have changed the list, and the first iterator
  // with it.
  it = std::find(controls_.begin(), controls_.end(), c);
  if (it != controls_.end()) controls_.erase(it);
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), c), tabList_.end());
  // A handler run above (the focus taken off the window) may have given it a new parent.
  if (c->parent_ == this) c->parent_ = nullptr;
  // The others close the space the child leaves. A parent that is being destroyed spares itself
  // the work.
  if (!ComponentState().Contains(csDestroying)) Realign();
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<NativeUInt>(c), 0);
}

bool TWinControl::ContainsControl(TControl* c) const {
  while (c && c != this) c = c->parent_;
  return c == this;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  // Walks from the end of the list, where the topmost control stands, so the one in front wins
  // where two overlap. It looks at direct children and does not go down into them.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    bool isWin = dynamic_cast<TWinControl*>(c) != nullptr;
    if (isWin && !allowWinControls) continue;
    if (!c->visible_ || (!c->enabled_ && !allowDisabled)) continue;
    if (!c->BoundsRect().Contains(p)) continue;
    TPoint local{p.X - c->left_, p.Y - c->top_};
    // The child decides in its own coordinates: for a child at (30, 40), the point (35, 42) is
    // asked as (5, 2).
    if (c->Perform(CM_HITTEST, 0, PointToLParam(local)) == 0) continue;
    return c;
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const String& name) const {
  for (TControl* c : controls_)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

void TWinControl::Broadcast(TMessage& m) {
  // A copy, because a handler may add, remove or reorder children. The loop stops at the first
  // child that leaves a result other than 0, which for key messages means the key was used.
  std::vector<TControl*> list = controls_;
  for (TControl* c : list) {
    c->WndProc(m);
    if (m.Result != 0) return;
  }
}

void TWinControl::NotifyControls(Cardinal msg) {
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::SetZOrderPosition(TControl* c, bool topMost) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  // The end of controls_ is the front. Child windows are moved the same way in the system's order,
  // so ControlAtPos and the screen agree.
  controls_.erase(it);
  if (topMost) controls_.push_back(c);
  else controls_.insert(controls_.begin(), c);
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_)
    SetWindowPos(w->handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  else
    c->Invalidate();
}

// -- tab order and focus

void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  if (handle_) {
    LONG style = GetWindowLong(handle_, GWL_STYLE);
    // Changes the bit in the living window's style, which spares making the window again.
    SetWindowLong(handle_, GWL_STYLE, v ? (style | LONG(WS_TABSTOP)) : (style & ~LONG(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

TTabOrder TWinControl::TabOrder() const {
  // Not stored anywhere: the order is the position in the parent's tab list, so moving one control
  // renumbers the others. -1 means there is no parent.
  if (!parent_) return -1;
  auto& l = parent_->tabList_;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : TTabOrder(it - l.begin());
}

void TWinControl::SetTabOrder(TTabOrder v) {
  // The siblings may not have been read yet, so a position now would be wrong. FixupTabList sorts
  // by the noted values when the parent has loaded.
  if (IsLoading()) {
    loadedTabOrder_ = v;
    return;
  }
  if (!parent_) return;
  auto& l = parent_->tabList_;
  auto it = std::find(l.begin(), l.end(), this);
  if (it == l.end()) return;
  l.erase(it);
  // The control was taken out first, so v counts among the others. Moving A to 2 in A, B, C leaves
  // B, C with size 2; 2 is not below that, so A goes to the end: B, C, A. A negative value means
  // the end as well.
  if (v < 0 || v >= TTabOrder(l.size())) l.push_back(this);
  else l.insert(l.begin() + v, this);
}

void TWinControl::FixupTabList() {
  // Children read from a form description bring the tab order they were stored with.
  std::vector<TWinControl*> stored, rest;
  // Children with a noted order come first, sorted by it, the rest after them in their present
  // order: noted values of 2 for A, 0 for B and none for C give B, A, C. The sort is stable, so
  // equal values keep the order in which the children were inserted.
  for (TWinControl* w : tabList_) (w->loadedTabOrder_ >= 0 ? stored : rest).push_back(w);
  std::stable_sort(stored.begin(), stored.end(),
                   [](TWinControl* a, TWinControl* b) { return a->loadedTabOrder_ < b->loadedTabOrder_; });
  // Used up, so a second call does not undo changes made since.
  for (TWinControl* w : stored) w->loadedTabOrder_ = -1;
  stored.insert(stored.end(), rest.begin(), rest.end());
  tabList_ = stored;
}

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return visible_ && enabled_;
  TControl* c = this;
  // One hidden or disabled parent on the way is enough to refuse. The form itself is not looked
  // at, so a control on a form that is not shown yet can still be chosen.
  while (c && c != form) {
    if (!c->visible_ || !c->enabled_) return false;
    c = c->parent_;
  }
  return true;
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  // A control freed while in use takes no focus.
  if (ActingOnWithdrawn(this, "focuses")) return;
  if (TCustomForm* form = GetParentForm(this)) {
    // The form moves the focus, so that it also knows its active control. Setting the window's
    // focus directly is left for controls outside a form.
    form->FocusControl(this);
  } else if (parentWindow_ || !parent_) {
    ::korvan::SetFocus(Handle());
  } else {
    // There is a parent but no form above it. This call throws the error that names the control.
    ValidParentForm(this);
  }
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* w : tabList_) {
    // A container stands before its children, which follow at once, so the list has the order in
    // which Tab walks through nested controls.
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = int(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[size_t(i)] == cur) start = i;
  // When cur is not in the list, the walk starts so that its first step lands on the first control
  // going forward, (n - 1 + 1) % n = 0, or on the last one going back.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[size_t(i)];
    // Walks the circle once. With three controls and cur at 1, going forward tries 2, 0 and then
    // 1: cur itself comes last, so it is returned when it qualifies and no other does.
    if (c == cur && k < n - 1) continue;
    if ((!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  // Without the tab stop check the search stays among the direct children, as arrow keys move
  // inside one group; with it, nested controls take part too.
  TWinControl* next = FindNextControl(cur, goForward, checkTabStop, !checkTabStop);
  if (next) next->SetFocus();
}

// -- alignment

TRect TWinControl::ClientRect() {
  // The window knows its real inner size, without frame and scroll bars. Before it exists the full
  // size has to do, so a layout made earlier may change when the window appears.
  if (handle_) {
    RECT r;
    GetClientRect(handle_, &r);
    return r;
  }
  return Rect(0, 0, width_, height_);
}

void TWinControl::AdjustClientRect(TRect& r) {
  // Narrows the area for aligned children. Anchored children are measured against the plain client
  // rectangle, which the border does not change.
  r.Left += borderWidth_;
  r.Top += borderWidth_;
  r.Right -= borderWidth_;
  r.Bottom -= borderWidth_;
}

void TWinControl::SetBorderWidth(Integer v) {
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Realign();
  Invalidate();
}

void TWinControl::SetParentBackground(bool v) {
  if (v) controlStyle_ += csParentBackground;
  else controlStyle_ -= csParentBackground;
  Invalidate();
}

// Holds are counted, so each call needs its own EnableAlign. Requests made meanwhile just set
// csAlignmentNeeded, and a single pass at the last release does their work.
void TWinControl::DisableAlign() { ++alignLevel_; }

namespace {
// Stamps of the requests made under ordered holds: later requests have larger ones.
UInt64 alignRequests = 0;

bool IsSideAlign(TAlign a) { return a == alTop || a == alBottom || a == alLeft || a == alRight; }
}  // namespace

void TWinControl::DisableAlignInRequestOrder() {
  if (alignLevel_++ > 0) return;  // inside another hold the requests wait unordered
  // The stamp noted here divides the requests: children stamped later than this asked under the
  // hold, older stamps come from earlier ones.
  alignOrder_ = {true, true, alignRequests, 0};
  // Adds the lengths of the children already there to the reach, so the limit is judged for the
  // whole row and not just for what is added under the hold.
  for (TControl* c : controls_)
    if (!KeepsRequestOrder(c)) {
      alignOrder_.recording = false;
      break;
    }
}

void TWinControl::EnableAlign() {
  --alignLevel_;
  if (alignLevel_ == 0 && alignOrder_.held) {
    // The children that asked go first along their edges, the last first.
    const TAlignOrder order = alignOrder_;
    alignOrder_ = {};
    if (!controlState_.Contains(csAlignmentNeeded)) return;
    if (order.recording) alignFirstAfter_ = order.from;
    // The preference for children that asked holds for this one pass, and is taken back even when
    // a handler throws.
    Finally clear{[&] { alignFirstAfter_ = kNoneAsked; }};
    Realign();
    return;
  }
  // An inner hold released under an ordered one: its alignment is a request to that one.
  if ((alignLevel_ == 0 || (alignLevel_ == 1 && alignOrder_.held)) && controlState_.Contains(csAlignmentNeeded))
    Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* c) {
  const bool ordered = alignLevel_ == 1 && alignOrder_.held;  // the ordered hold alone
  // Loading, destruction or a plain hold leave a mark and nothing else. Loaded and EnableAlign
  // look after it later; after destruction it no longer matters.
  if (IsLoading() || ComponentState().Contains(csDestroying) || (alignLevel_ > 0 && !ordered)) {
    controlState_ += csAlignmentNeeded;
    return;
  }
  if (ordered)
    TakeOrderedRequest(c);
  else
    AlignNow(c);
}

void TWinControl::AlignNow(TControl* c) {
  // Placing a child calls its SetBounds, which asks this parent to align again. The raised level
  // turns those requests into marks, so the pass does not recurse. The mark is cleared at the end,
  // because the pass has placed the children already.
  ++alignLevel_;
  {
    Finally restore{[&] { --alignLevel_; }};
    TRect r = ClientRect();
    AlignControls(c, r);
  }
  controlState_ -= csAlignmentNeeded;
}

// A request under an ordered hold alone: stamped to be aligned at the release, or aligned at
// once after the hold stopped keeping the order.
void TWinControl::TakeOrderedRequest(TControl* c) {
  if (!alignOrder_.recording) {
    AlignNow(c);
    return;
  }
  // A request for the whole parent, with a null c, stamps no child.
  if (c) c->alignRequest_ = ++alignRequests;
  controlState_ += csAlignmentNeeded;
  if (KeepsRequestOrder(c)) return;
  // Placed now as at each request so far, and from here on at each request.
  alignOrder_.recording = false;
  AlignRequestsFirst();
}

// Aligns now under the ordered hold, the children that asked under it first, the last first.
void TWinControl::AlignRequestsFirst() {
  alignFirstAfter_ = alignOrder_.from;
  Finally clear{[&] { alignFirstAfter_ = kNoneAsked; }};
  AlignNow(nullptr);
}

// Before a child placed by alignment changes under an ordered hold (its bounds set, hidden,
// taken away, aligned otherwise) the children are placed as aligning at each request so far
// did: the change starts from the bounds the child would have had (whether new bounds change
// it, the length across its old edge that it keeps on a new one, where it stays when hidden).
// Those placed keep their order at the release, by their requests or their positions alike.
void TWinControl::PlaceAsRequested(TControl* c) {
  if (!alignOrder_.held || !alignOrder_.recording || alignLevel_ != 1 || IsLoading() ||
      ComponentState().Contains(csDestroying) || c->ComponentState().Contains(csDestroying))
    return;
  if (c->visible_ && c->align_ != alNone && c->align_ != alCustom) AlignRequestsFirst();
}

// Whether one alignment at the release still places the children as aligning at each request
// would, with `c` (a child that asked, or none) counted. Aligned at each request, an edge keeps
// its order while the positions along it grow strictly: every child but the last has a length,
// and no position reaches the coordinate limit, where it would be clamped.
bool TWinControl::KeepsRequestOrder(TControl* c) {
  if (c && c->visible_ && IsSideAlign(c->align_)) {
    // The length counts along the edge the child sits on: the width for left and right, the height
    // for top and bottom.
    const Integer length = c->align_ == alLeft || c->align_ == alRight ? c->width_ : c->height_;
    if (length <= 0) return false;
    // Adds up over the requests, so a child that asks twice counts twice. The sum can therefore be
    // too large but not too small, which errs towards placing at once.
    alignOrder_.reach += length;
  }
  const TRect r = ClientRect();
  // The farthest edge of the client area from zero, from which the lengths might extend. Half of
  // the coordinate limit is allowed for both together.
  const Int64 extent = std::max({Int64(r.Right), Int64(r.Bottom), -Int64(r.Left), -Int64(r.Top)});
  return extent + alignOrder_.reach <= MaxCoord / 2;
}

// Sets the bounds of a child placed by alignment or anchors.
void TWinControl::PlaceChild(const TWeakRef<TControl>& child, Integer l, Integer t, Integer w, Integer h) {
  // While this is set, the SetBounds below does not record the new bounds as the base for
  // anchoring. The child may be freed by its own handlers, so the flag is cleared through the weak
  // reference.
  child->anchorMove_ = true;
  child->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
  if (TControl* c = child.Get()) c->anchorMove_ = false;
}

// A child's new bounds raise its events, whose handlers may free or move the parent or any
// child: the placing goes over the children it listed before (weak references), passes over one
// freed or moved to another parent meanwhile, and stops when the parent itself was freed.
void TWinControl::AlignControls(TControl* moved, TRect& rect) {
  TInUse use(this);
  TFreedMeanwhile stop(this);  // (a control being freed still places its children)
  auto gone = [this](const TWeakRef<TControl>& c) { return !c || c->parent_ != this; };
  AdjustClientRect(rect);
  TRect client = ClientRect();
  // Anchored controls follow the parent's size relative to where they were placed.
  const std::vector<TWeakRef<TControl>> children(controls_.begin(), controls_.end());
  for (const TWeakRef<TControl>& ref : children) {
    if (stop) return;
    if (gone(ref)) continue;
    TControl* c = ref.Get();
    // Anchored left and top, a child does not move when the parent grows to the right or down, so
    // there is nothing to compute for it.
    if (c->align_ != alNone || c->anchors_ == TAnchors{akLeft, akTop} || c->anchorParentSize_.cx < 0) continue;
    TRect a = c->anchorRect_;
    // Measured from the parent's size when the child was last placed, not from its last size, so
    // nothing adds up over many small steps.
    Integer dx = client.Width() - c->anchorParentSize_.cx;
    Integer dy = client.Height() - c->anchorParentSize_.cy;
    Integer l = a.Left, t = a.Top, w = a.Width(), h = a.Height();
    bool L = c->anchors_.Contains(akLeft), R = c->anchors_.Contains(akRight);
    bool T = c->anchors_.Contains(akTop), B = c->anchors_.Contains(akBottom);
    // Example with a parent grown from 200 to 260, so dx is 60: a child anchored on both sides
    // becomes 60 wider, one anchored on the right moves by 60, one anchored on neither moves by 30
    // and so stays in the middle of the space. The vertical part below works the same way.
    if (L && R) w += dx;
    else if (R) l += dx;
    else if (!L) l += dx / 2;
    if (T && B) h += dy;
    else if (B) t += dy;
    else if (!T) t += dy / 2;
    PlaceChild(ref, l, t, w, h);
  }
  if (stop) return;
  // After an ordered hold the children that asked under it come first, the last first.
  const UInt64 firstAfter = alignFirstAfter_;
  auto asked = [firstAfter](TControl* c) { return c->alignRequest_ > firstAfter; };
  // This order decides who gets the corners: top and bottom children take the full width, left and
  // right ones fit between them, and client children get what is left.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    // The order along the edge: the moved control first, then top and left edges by position
    // in the list's order among equals, bottom and right edges by far edge from the end with
    // the later control first among equals, the client area in the list's order. One stable
    // sort, not an insertion walk per control: a parent of thousands of aligned children
    // aligned them in the square of their number.
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == align && c->visible_) list.push_back(c);
    const bool fromEnd = align == alBottom || align == alRight;
    // Reversed first so the stable sort leaves the later control ahead among equal edges.
    if (fromEnd) std::reverse(list.begin(), list.end());
    // The smallest key goes to the edge first. For bottom and right the far edge is negated:
    // bottoms at 300 and 280 give -300 and -280, so the control lying lowest keeps the edge and
    // the other goes above it.
    auto key = [align](TControl* c) -> Integer {
      switch (align) {
        case alTop: return c->top_;
        case alBottom: return -(c->top_ + c->height_);
        case alLeft: return c->left_;
        case alRight: return -(c->left_ + c->width_);
        default: return 0;
      }
    };
    if (align != alClient)
      std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
        const bool askedA = asked(a), askedB = asked(b);
        if (askedA != askedB) return askedA;
        return askedA ? a->alignRequest_ > b->alignRequest_ : key(a) < key(b);
      });
    // Brings the moved control to the front and shifts those before it by one, without disturbing
    // their order.
    if (auto m = std::find(list.begin(), list.end(), moved); m != list.end()) std::rotate(list.begin(), m, m + 1);
    const std::vector<TWeakRef<TControl>> refs(list.begin(), list.end());
    for (const TWeakRef<TControl>& ref : refs) {
      if (gone(ref)) continue;
      TControl* c = ref.Get();
      // Starts from the space that is left; the side alignments then replace one length with the
      // child's own, and for bottom and right also the position counted from the far edge.
      Integer l = rect.Left, t = rect.Top, w = rect.Width(), h = rect.Height();
      switch (align) {
        case alTop: h = c->height_; break;
        case alBottom: h = c->height_; t = rect.Bottom - h; break;
        case alLeft: w = c->width_; break;
        case alRight: w = c->width_; l = rect.Right - w; break;
        default: break;
      }
      PlaceChild(ref, l, t, w, h);
      if (stop) return;
      if (gone(ref)) continue;
      // Kept within the coordinate limit, where the positions are clamped anyway: the lengths
      // along an edge could add up past the integers.
      switch (align) {
        // Takes away what the child really got, since its size limits or a handler may have
        // changed the height. With two top children of 20 and 30 the first is placed at 0 and the
        // second at 20, and the rest begins at 50. Client children take nothing away, so several
        // of them cover one another.
        case alTop: rect.Top = ClampCoord(Int64(rect.Top) + c->height_); break;
        case alBottom: rect.Bottom = ClampCoord(Int64(rect.Bottom) - c->height_); break;
        case alLeft: rect.Left = ClampCoord(Int64(rect.Left) + c->width_); break;
        case alRight: rect.Right = ClampCoord(Int64(rect.Right) - c->width_); break;
        default: break;
      }
    }
  }
}

// As TControl::SetBounds; the children's alignment calls out too.
void TWinControl::SetBounds(Integer l, Integer t, Integer w, Integer h) {
  TInUse use(this);
  if (!AcceptBounds(l, t, w, h)) return;
  bool sized = w != width_ || h != height_;
  // The fields are set before the window is moved. SetWindowPos sends WM_SIZE before it returns,
  // and WMSize then finds the size it expects and does not do the work twice.
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  if (handle_) {
    TPoint pos{l, t};
    if (!parent_ && !parentWindow_) pos = {l, t};
    SetWindowPos(handle_, nullptr, pos.X, pos.Y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  UpdateAnchorRules();
  RequestAlign();
  if (sized) {
    // The control's own children are placed before OnResize, so its handler sees the finished
    // layout.
    Realign();
    if (!IsLoading() && !IsFreed()) Resize();
  }
}

void TWinControl::WMSize(TMessage& m) {
  DefWndProc(m);
  if (!handle_) return;
  // Covers sizes that did not come through SetBounds, such as the user dragging the frame. The
  // real rectangle is read in screen coordinates, and the position is turned into the parent's.
  RECT r;
  GetWindowRect(handle_, &r);
  TPoint tl = r.TopLeft();
  if (parent_) tl = parent_->ScreenToClient(tl);
  // A size that SetBounds already stored is equal here, and nothing more happens.
  if (r.Width() != width_ || r.Height() != height_) {
    left_ = tl.X;
    top_ = tl.Y;
    width_ = r.Width();
    height_ = r.Height();
    UpdateAnchorRules();
    RequestAlign();
    Realign();
    if (!IsFreed()) Resize();
  }
}

void TWinControl::WMMove(TMessage& m) {
  DefWndProc(m);
  if (!handle_) return;
  RECT r;
  GetWindowRect(handle_, &r);
  TPoint tl = r.TopLeft();
  if (parent_) tl = parent_->ScreenToClient(tl);
  // The position is taken over from the window without events or a new alignment.
  left_ = tl.X;
  top_ = tl.Y;
}

TPoint TWinControl::ClientOrigin() {
  if (handle_) {
    POINT p{0, 0};
    ::korvan::ClientToScreen(handle_, &p);
    return p;
  }
  return TControl::ClientOrigin();
}

// -- showing

void TWinControl::UpdateShowing() {
  // Whether the parents show is decided by the caller (UpdateControlState); a hidden
  // parent's window hides its children's.
  bool show = visible_ && !IsLoading();
  // By a copy of the list, skipping a child that a handler the showing runs (OnShow) freed.
  auto updateChildren = [&] {
    const std::vector<TControl*> list = controls_;
    for (TControl* c : list)
      if (std::find(controls_.begin(), controls_.end(), c) != controls_.end())
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  };
  // The window is made before the children's, as they need it as their parent. When showing, the
  // children are made ready first and this window appears last, so they come up together; when
  // hiding, it goes first.
  if (show) {
    if (!handle_) CreateHandle();
    updateChildren();
  }
  if (handle_ && showing_ != show) {
    // Set before the message because CMShowingChanged reads it to choose between showing and
    // hiding. If a handler throws, the old value comes back, so the next update tries again.
    showing_ = show;
    try {
      Perform(CM_SHOWINGCHANGED);
    } catch (...) {
      showing_ = !show;
      throw;
    }
  }
  if (!show) updateChildren();
}

void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->parent_) {
    c = c->parent_;
    // A parent that does not show ends it here: when it is shown later, its own UpdateShowing
    // reaches this control.
    if (!c->showing_) return;
  }
  // The top of the chain must be a form or sit in a foreign window. A control on a loose panel
  // therefore gets no window just by being made visible.
  if (dynamic_cast<TCustomForm*>(c) || c->parentWindow_) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& m) {
  // The form moves the focus elsewhere before the window is hidden, or key presses would go on to
  // a control nobody sees.
  if (!visible_ && parent_) {
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
  }
  UpdateControlState();
  (void)m;
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  // As with hiding, the focus leaves first: a window disabled while it has the focus would keep it
  // and take no keys.
  if (!enabled_ && parent_) {
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
  }
  if (handle_) EnableWindow(handle_, enabled_);
  TControl::CMEnabledChanged(m);
}

void TWinControl::CMFontChanged(TMessage& m) {
  TControl::CMFontChanged(m);
  // The children decide for themselves by parentFont_; those that follow pass it on to theirs in
  // the same way.
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& m) {
  // The brush comes first, as the repaint that the inherited handler asks for erases the
  // background with it.
  brush_->SetColor(color_);
  TControl::CMColorChanged(m);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMTextChanged(TMessage& m) {
  if (handle_) SetWindowText(handle_, text_.c_str());
  TControl::CMTextChanged(m);
}

void TWinControl::CMSysColorChange(TMessage& m) {
  TControl::CMSysColorChange(m);
  brush_->SetColor(color_);  // a system colour brush takes the new value
  std::vector<TControl*> list = controls_;
  for (TControl* c : list) c->Perform(CM_SYSCOLORCHANGE, m.WParam, m.LParam);
}

void TWinControl::Loaded() {
  // The order follows the needs: colour and font from the parent, then the tab order of the
  // children now present, the brush for the colour taken over, the window, and last the alignment
  // held back while loading, when the window gives the real client size.
  TControl::Loaded();
  FixupTabList();
  brush_->SetColor(color_);
  UpdateControlState();
  Realign();
}

// -- painting

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  if (handle_) RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TWinControl::WMEraseBkgnd(TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (!dc) return;
  TRect r = ClientRect();
  if (ParentBackground() && parent_ && parent_->HandleAllocated()) {
    // Let the parent paint what is behind this control.
    int saved = SaveDC(dc);
    POINT o;
    GetWindowOrgEx(dc, &o);
    // Shifts the origin so that this control's (0, 0) is the parent's (left_, top_): for a control
    // at (10, 20) the parent paints in its own coordinates, and the part from (10, 20) on lands
    // here. RestoreDC takes the shift back.
    SetWindowOrgEx(dc, o.X + left_, o.Y + top_, nullptr);
    parent_->Perform(WM_ERASEBKGND, m.WParam, m.WParam);
    RestoreDC(dc, saved);
  } else {
    ::korvan::FillRect(dc, &r, brush_->Handle());
  }
  // Tells the system that the background is done.
  m.Result = 1;
}

void TWinControl::WMPaint(TMessage& m) {
  // A device context in WParam means that a caller wants the image there. Buffering is for real
  // paint messages, where WParam is 0; this also keeps the inner WM_PAINT below from being
  // buffered again.
  if (m.WParam == 0 && doubleBuffered_ && handle_) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle_, &ps);
    TRect r = ClientRect();
    HDC mem = CreateCompatibleDC(dc);
    // At least one pixel each way, so an empty client area still gives a bitmap to draw on.
    HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(r.Width(), 1), std::max(r.Height(), 1));
    HGDIOBJ old = SelectObject(mem, bmp);
    // The new bitmap has no background of its own, so it is erased in memory too, before the
    // control paints on it.
    Perform(WM_ERASEBKGND, reinterpret_cast<NativeUInt>(mem), reinterpret_cast<NativeInt>(mem));
    TMessage pm{WM_PAINT, reinterpret_cast<NativeUInt>(mem), 0, 0};
    PaintHandler(pm);
    BitBlt(dc, 0, 0, r.Width(), r.Height(), mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(handle_, &ps);
    return;
  }
  PaintHandler(m);
}

void TWinControl::PaintHandler(TMessage& m) {
  // A control freed while in use paints nothing.
  if (ActingOnWithdrawn(this, "paints")) return;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  PAINTSTRUCT ps;
  // A paint message without a context needs BeginPaint, which also marks the area as painted;
  // without it the system would send the message again and again. A context that was passed in
  // stays the caller's to end.
  bool own = dc == nullptr;
  if (own) {
    if (!handle_) return;
    dc = BeginPaint(handle_, &ps);
  }
  {
    Finally end{[&] { if (own) EndPaint(handle_, &ps); }};
    int saved = SaveDC(dc);
    // The window's own drawing must not cover the graphic children painted after it.
    for (TControl* c : controls_) {
      if (dynamic_cast<TWinControl*>(c) || !c->visible_ || !c->controlStyle_.Contains(csOpaque)) continue;
      ExcludeClipRect(dc, c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_);
    }
    PaintWindow(dc);
    // Lifts the exclusions made above. Otherwise the opaque graphic children could not be painted
    // into their own areas now.
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
  }
}

void TWinControl::PaintWindow(HDC dc) {
  // Leaves the drawing to the default handler, which suits the system's window classes.
  // TCustomControl overrides this to draw with its canvas.
  TMessage m{WM_PAINT, reinterpret_cast<NativeUInt>(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto it = controls_.begin();
  if (first) it = std::find(controls_.begin(), controls_.end(), first);
  std::vector<TControl*> list(it, controls_.end());
  for (TControl* c : list) {
    if (dynamic_cast<TWinControl*>(c) || !c->visible_) continue;
    TRect r = c->BoundsRect();
    // Children outside the area to be repainted are passed over.
    if (!RectVisible(dc, &r)) continue;
    int saved = SaveDC(dc);
    POINT o;
    GetWindowOrgEx(dc, &o);
    // Puts the child's (0, 0) at its place on this window, so its painting code need not know
    // where it sits. The clip set next is therefore given in the child's own coordinates and keeps
    // it inside its bounds.
    SetWindowOrgEx(dc, o.X - c->left_, o.Y - c->top_, nullptr);
    IntersectClipRect(dc, 0, 0, c->width_, c->height_);
    c->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(dc), 0);
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintTo(HDC dc, Integer x, Integer y) {
  int saved = SaveDC(dc);
  POINT o;
  GetWindowOrgEx(dc, &o);
  SetWindowOrgEx(dc, o.X - x, o.Y - y, nullptr);
  IntersectClipRect(dc, 0, 0, width_, height_);
  Perform(WM_ERASEBKGND, reinterpret_cast<NativeUInt>(dc), reinterpret_cast<NativeInt>(dc));
  TMessage m{WM_PAINT, reinterpret_cast<NativeUInt>(dc), 0, 0};
  PaintHandler(m);
  // Windowed children are not part of PaintControls and follow here, each shifted to its place
  // within this control, and their children in turn.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->visible_) w->PaintTo(dc, w->left_, w->top_);
  RestoreDC(dc, saved);
}

void TWinControl::ScaleBy(Integer m, Integer d) {
  // Scaling changes the children one after another; held, the alignment runs once at the end and
  // does not work with a mix of old and new sizes.
  DisableAlign();
  for (TControl* c : controls_) c->ChangeScale(m, d);
  EnableAlign();
}

// -- messages

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // The form is asked before the control gets the focus; when it refuses, the message goes no
      // further. The line below does this for a focus given to the form itself, which names its
      // active control, or itself when it has none.
      if (form && form != static_cast<TControl*>(this) && !form->SetFocusedControl(this)) return;
      if (form == static_cast<TControl*>(this) && !form->SetFocusedControl(form->ActiveControl() ? static_cast<TWinControl*>(form->ActiveControl()) : this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // A loss of focus that is part of a focus change under way is not passed on.
      if (controlState_.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST:
      break;
    default:
      if ((m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) || m.Msg == WM_MOUSEWHEEL) {
        // Graphic children have no window to receive the mouse, so the message is offered to them
        // before the control takes it for itself.
        if (IsControlMouseMsg(m)) return;
      }
      break;
  }
  TControl::WndProc(m);
}

bool TWinControl::IsControlMouseMsg(TMessage& m) {
  if (m.Msg == WM_MOUSEWHEEL) return false;
  TControl* target = nullptr;
  TPoint p = MsgPoint(m);
  TControl* cap = Mouse()->Capture();
  // A graphic child that holds the capture gets the message wherever the pointer is. When some
  // other control has the capture, no child is looked for and the message stays here.
  if (cap && cap->parent_ == this && !dynamic_cast<TWinControl*>(cap)) {
    target = cap;
  } else if (!cap || cap == this) {
    target = ControlAtPos(p, false);
  }
  if (!target) return false;
  // The child expects positions in its own coordinates, and its result becomes the result of the
  // original message.
  TPoint local{p.X - target->left_, p.Y - target->top_};
  TMessage fwd{m.Msg, m.WParam, PointToLParam(local), 0};
  target->WndProc(fwd);
  m.Result = fwd.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_WININICHANGE: {
      // The settings-change notification goes on to every child (a form gets it first).
      std::vector<TControl*> list = controls_;
      for (TControl* c : list) c->Perform(CM_WININICHANGE, m.WParam, m.LParam);
      break;
    }
    case WM_PAINT: WMPaint(m); return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_SETFOCUS: WMSetFocus(m); return;
    case WM_KILLFOCUS: WMKillFocus(m); return;
    case WM_KEYDOWN: WMKeyDown(m); return;
    case WM_KEYUP: WMKeyUp(m); return;
    case WM_CHAR: WMChar(m); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(m); return;
    case WM_GETDLGCODE: WMGetDlgCode(m); return;
    case WM_SIZE: WMSize(m); return;
    case WM_MOVE: WMMove(m); return;
    case WM_SETCURSOR: WMSetCursor(m); return;
    case WM_NCHITTEST: WMNCHitTest(m); return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll-bar control's notification goes back to that control (CN_HSCROLL, CN_VSCROLL).
      if (TControl* bar = m.LParam ? FindControl(reinterpret_cast<HWND>(m.LParam)) : nullptr; bar && bar != this) {
        // Example: WM_HSCROLL is 0x0114, so the scroll bar gets 0xBC00 + 0x0114 = 0xBD14 and can
        // tell its own notification from a message sent to it directly.
        m.Result = bar->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
        return;
      }
      TControl::Dispatch(m);
      return;
    case WM_NCDESTROY:
      DefWndProc(m);
      // The last message a window gets. When the window went without DestroyWindowHandle, for
      // instance together with a foreign parent, the control forgets it here and can make a new
      // one later.
      if (!destroyingHandle_) {
        handle_ = nullptr;
        showing_ = false;
      }
      return;
    case CN_BASE + WM_KEYDOWN: CNKeyDown(m); return;
    case CN_BASE + WM_SYSKEYDOWN: CNKeyDown(m); return;
    case CN_BASE + WM_CHAR: CNChar(m); return;
    case CN_BASE + WM_SYSCHAR: CNSysChar(m); return;
    case CM_DIALOGKEY: CMDialogKey(m); return;
    case CM_DIALOGCHAR: CMDialogChar(m); return;
    case CM_CHILDKEY: CMChildKey(m); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(m); return;
    case CM_ENTER: CMEnter(m); return;
    case CM_EXIT: CMExit(m); return;
    case CM_FOCUSCHANGED: CMFocusChanged(m); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(m); return;
    case CM_CONTROLLISTCHANGE: CMControlListChange(m); return;
    case CM_RECREATEWND: CMRecreateWnd(m); return;
    default: TControl::Dispatch(m); return;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (handle_) {
    DefWndProc(m);
    return;
  }
  TControl::DefaultHandler(m);
}

void TWinControl::DefWndProc(TMessage& m) {
  // Context menus are raised by the controls themselves (see WMRButtonUp) and climb the
  // parent chain there; the system's own climbing would raise them twice.
  if (m.Msg == WM_CONTEXTMENU || m.Msg == WM_RBUTTONUP || m.Msg == WM_MOUSEWHEEL) return;
  if (!handle_) return;
  m.Result = DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
}

void TWinControl::WMSetFocus(TMessage& m) { DefWndProc(m); }
void TWinControl::WMKillFocus(TMessage& m) { DefWndProc(m); }

void TWinControl::WMNCHitTest(TMessage& m) { DefWndProc(m); }

void TWinControl::WMSetCursor(TMessage& m) {
  // Applies over the client area of this very window; frames and child windows are left to the
  // default handling.
  if (reinterpret_cast<HWND>(m.WParam) == handle_ && LOWORD(uintptr_t(m.LParam)) == HTCLIENT) {
    TCursor cursor = ScreenCursor();
    // A cursor set for the whole screen, such as an hourglass, has precedence. Otherwise the
    // graphic child under the pointer decides, then this control, and crDefault leaves the choice
    // to the window class.
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      TPoint local = ScreenToClient(p);
      TControl* c = ControlAtPos(local, false);
      cursor = c ? c->cursor_ : cursor_;
    }
    if (cursor != crDefault) {
      ::korvan::SetCursor(ScreenCursorHandle(cursor));
      m.Result = 1;
      return;
    }
  }
  DefWndProc(m);
}

// Wants no special keys, so CNKeyDown offers Tab, arrows, Enter and Esc to the form. Controls that
// need them answer with the matching flags.
void TWinControl::WMGetDlgCode(TMessage& m) { m.Result = 0; }

bool TWinControl::DoKeyDown(Word& key, NativeInt keyData) {
  TCustomForm* form = GetParentForm(this);
  // With KeyPreview the form sees the key before the control. A handler uses up a key by setting
  // it to 0, which makes this return true and keeps the key from the default procedure. DoKeyUp
  // and DoKeyPress follow the same steps.
  if (form && form != static_cast<TControl*>(this) && form->KeyPreview() && form->DoKeyDown(key, keyData)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyDown(key, KeyDataToShiftState(keyData));
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(Word& key, NativeInt keyData) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != static_cast<TControl*>(this) && form->KeyPreview() && form->DoKeyUp(key, keyData)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyUp(key, KeyDataToShiftState(keyData));
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(char32_t& key) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != static_cast<TControl*>(this) && form->KeyPreview() && form->DoKeyPress(key)) return true;
  if (!controlStyle_.Contains(csNoStdEvents)) {
    KeyPress(key);
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::WMKeyDown(TMessage& m) {
  Word key = Word(m.WParam);
  if (!DoKeyDown(key, m.LParam)) DefWndProc(m);
}

void TWinControl::WMSysKeyDown(TMessage& m) {
  Word key = Word(m.WParam);
  if (!DoKeyDown(key, m.LParam)) DefWndProc(m);
}

void TWinControl::WMKeyUp(TMessage& m) {
  Word key = Word(m.WParam);
  if (!DoKeyUp(key, m.LParam)) DefWndProc(m);
}

void TWinControl::WMChar(TMessage& m) {
  char32_t ch = char32_t(m.WParam);
  if (!DoKeyPress(ch)) DefWndProc(m);
  m.WParam = ch;
}

void TWinControl::CNKeyDown(TMessage& m) {
  // 1 means the key is used up before it becomes an ordinary WM_KEYDOWN; the 0 at the end lets it
  // go on. In between it is offered to popup menu shortcuts, then to the parents, then as a
  // navigation key to the form.
  m.Result = 1;
  Word key = Word(m.WParam);
  // A popup menu's shortcut of this control or one of its parents.
  for (TControl* c = this; c; c = c->parent_) {
    if (c->popupMenu_ && c->popupMenu_->IsShortCut(key, KeyDataToShiftState(m.LParam))) return;
  }
  if (Perform(CM_CHILDKEY, key, reinterpret_cast<NativeInt>(this)) != 0) return;
  LRESULT mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  // The form gets the key just when the control does not claim it. An editor that answers
  // WM_GETDLGCODE with DLGC_WANTTAB keeps its Tab; a button, which does not, lets the form move
  // the focus. Letters have no mask and pass by.
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, key) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGKEY, key, m.LParam) != 0) return;
  }
  m.Result = 0;
}

void TWinControl::CNChar(TMessage& m) {
  m.Result = 1;
  // A control that takes text keeps its characters. For the others a letter may be the accelerator
  // of some caption on the form.
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) return;
  }
  m.Result = 0;
}

void TWinControl::CNSysChar(TMessage& m) {
  // Alt with a letter: the control whose caption has that accelerator.
  m.Result = 0;
  // Codes below 32 are control characters and cannot be accelerators.
  if (m.WParam < 32) return;
  TCustomForm* form = GetParentForm(this);
  if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) m.Result = 1;
}

// Goes down through the children until one of them uses the key.
void TWinControl::CMDialogKey(TMessage& m) { Broadcast(m); }

void TWinControl::CMChildKey(TMessage& m) {
  // Parents see their children's keys first, innermost parent first.
  if (parent_) m.Result = parent_->Perform(CM_CHILDKEY, m.WParam, m.LParam);
}
void TWinControl::CMDialogChar(TMessage& m) { Broadcast(m); }

void TWinControl::CMFocusChanged(TMessage& m) {
  Broadcast(m);
  // Cleared so the parent's own broadcast does not stop here and the remaining branches hear of
  // the focus change too.
  m.Result = 0;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}
void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

// ---- painting bases ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TCustomControl)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  auto* c = new TControlCanvas(*this);
  c->SetControl(this);
  canvas_.reset(c);
}

TCustomControl::~TCustomControl() {
  // The window must go while the canvas still exists, because DestroyWnd releases the canvas's
  // device context. In ~TWinControl it would be too late: the object is no longer a TCustomControl
  // there and its canvas is gone.
  DestroyHandle();
  canvas_.reset();
}

void TCustomControl::PaintWindow(HDC dc) {
  auto* cc = static_cast<TControlCanvas*>(canvas_.get());
  // Releases a context the canvas took for itself earlier, then lends it the one being painted on
  // for the length of Paint. The lent handle is taken back even if Paint throws, as it ends with
  // the paint message.
  cc->FreeHandle();
  canvas_->Lock();
  {
    Finally restore{[&] { canvas_->SetHandle(nullptr); canvas_->Unlock(); }};
    canvas_->SetHandle(dc);
    Paint();
  }
}

KORVAN_IMPLEMENT_CLASS(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  auto* c = new TControlCanvas(*this);
  c->SetControl(this);
  canvas_.reset(c);
  color_ = DefaultColor();
}

TGraphicControl::~TGraphicControl() { canvas_.reset(); }

void TGraphicControl::Dispatch(TMessage& m) {
  // The parent sends this from PaintControls with its context in WParam, already shifted and
  // clipped, so Paint draws from (0, 0). Without a context the message is treated like any other.
  if (m.Msg == WM_PAINT && m.WParam != 0) {
    auto* cc = static_cast<TControlCanvas*>(canvas_.get());
    cc->FreeHandle();
    canvas_->Lock();
    {
      Finally restore{[&] { canvas_->SetHandle(nullptr); canvas_->Unlock(); }};
      canvas_->SetHandle(reinterpret_cast<HDC>(m.WParam));
      Paint();
    }
    return;
  }
  TControl::Dispatch(m);
}

KORVAN_IMPLEMENT_CLASS(TControlCanvas)

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* c) {
  if (c == control_) return;
  // The context held so far belongs to the old control's window, so it goes before the change.
  FreeHandle();
  control_ = c;
}

void TControlCanvas::FreeHandle() {
  // deviceContext_ is set just by CreateHandle. A context lent for painting is not noted there, so
  // this does not release it.
  if (!deviceContext_) return;
  HDC dc = deviceContext_;
  deviceContext_ = nullptr;
  SetHandle(nullptr);
  ReleaseDC(window_, dc);
  window_ = nullptr;
}

void TControlCanvas::CreateHandle() {
  if (!control_) return;
  if (auto* w = dynamic_cast<TWinControl*>(control_)) {
    window_ = w->Handle();
    deviceContext_ = GetDC(window_);
  } else {
    TWinControl* p = control_->Parent();
    if (!p) throw EInvalidOperation(Format(vcl_consts::SParentRequired, {control_->Name()}));
    window_ = p->Handle();
    deviceContext_ = GetDC(window_);
    // Drawing goes to the parent's window, with the control's corner as (0, 0) and its size as the
    // limit, so code that draws outside Paint uses the same coordinates as Paint does.
    SetWindowOrgEx(deviceContext_, -control_->Left(), -control_->Top(), nullptr);
    IntersectClipRect(deviceContext_, 0, 0, control_->Width(), control_->Height());
  }
  SetHandle(deviceContext_);
}

// ---- mouse ---------------------------------------------------------------------------------

namespace {
// The system knows which window has the capture; this remembers which control asked for it. The
// two differ for graphic controls, which capture through their parent.
TControl* g_captureControl = nullptr;
}

TMouse* Mouse() {
  static TMouse mouse;
  return &mouse;
}

TPoint TMouse::CursorPos() const {
  POINT p;
  GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(TPoint p) { ::korvan::SetCursorPos(p.X, p.Y); }

Integer TMouse::WheelScrollLines() const {
  UINT lines = 3;
  if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
  // When the user has chosen to scroll a page at a time, Windows reports 0xFFFFFFFF, which arrives
  // here as -1. Callers should expect that value.
  return Integer(lines);
}

TControl* TMouse::Capture() const {
  HWND cap = GetCapture();
  if (!cap) {
    // The system has the last word: it may have taken the capture away without passing SetCapture,
    // and the note is then out of date.
    g_captureControl = nullptr;
    return nullptr;
  }
  if (g_captureControl) {
    // A graphic control holds the capture through its parent's window.
    TWinControl* p = dynamic_cast<TWinControl*>(g_captureControl) ? static_cast<TWinControl*>(g_captureControl)
                                                                   : g_captureControl->Parent();
    if (p && p->HandleAllocated() && p->Handle() == cap) return g_captureControl;
  }
  return FindControl(cap);
}

void TMouse::SetCapture(TControl* c) {
  // Noted before the system is called, since changing the capture sends messages whose handlers
  // may ask for the holder.
  g_captureControl = c;
  if (!c) {
    ReleaseCapture();
    return;
  }
  TWinControl* w = dynamic_cast<TWinControl*>(c) ? static_cast<TWinControl*>(c) : c->Parent();
  if (w) ::korvan::SetCapture(w->Handle());
}

// ---- finding controls ----------------------------------------------------------------------

TWinControl* FindVCLWindow(TPoint screen) {
  HWND wnd = WindowFromPoint(screen);
  while (wnd) {
    if (TControl* c = FindControl(wnd)) return static_cast<TWinControl*>(c);
    // A foreign window inside a control, such as the edit field of a system combo box, is not
    // known to FindControl; the search climbs to the control around it.
    wnd = GetParent(wnd);
  }
  return nullptr;
}

TControl* FindDragTarget(TPoint screen, bool allowDisabled) {
  TWinControl* w = FindVCLWindow(screen);
  if (!w) return nullptr;
  TPoint local = w->ScreenToClient(screen);
  // A child at the point is preferred, graphic ones included; otherwise the window's own control
  // is the target.
  if (TControl* c = w->ControlAtPos(local, allowDisabled)) return c;
  return w;
}

TCustomForm* GetParentForm(TControl* control) {
  // Climbs to the very top, which must be a form itself; a form placed inside another control
  // gives way to the outer one.
  TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

TCustomForm* ValidParentForm(TControl* control) {
  TCustomForm* f = GetParentForm(control);
  if (!f) throw EInvalidOperation(Format(vcl_consts::SParentRequired, {control ? control->Name() : String()}));
  return f;
}

// ---- drag and drop -------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TDragObject)
KORVAN_IMPLEMENT_CLASS(TBaseDragControlObject)
KORVAN_IMPLEMENT_CLASS(TDragControlObject)

void TBaseDragControlObject::Finished(TObject* target, Integer x, Integer y, bool accepted) {
  // A drag that was not accepted ends with a null target and the position (0, 0), which is how an
  // OnEndDrag handler recognizes it.
  if (!accepted) {
    control_->DoEndDrag(nullptr, 0, 0);
  } else {
    control_->DoEndDrag(target, x, y);
  }
}

TCursor TDragControlObject::GetDragCursor(bool accepted, Integer, Integer) {
  return accepted ? control_->DragCursor() : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages() { return control_->GetDragImages(); }
void TDragControlObject::HideDragImage() {}
void TDragControlObject::ShowDragImage() {}

TDragManager& TDragManager::Instance() {
  static TDragManager m;
  return m;
}

void TDragManager::Begin(TControl* control, bool immediate, Integer threshold) {
  // One drag at a time: a second request is ignored while the first runs.
  if (dragObject_) return;
  // Set before the start handler runs, so that Dragging() already answers true in it.
  dragControl_ = control;
  TDragObject* obj = nullptr;
  {
    TInUse use(control);
    control->DoStartDrag(obj);
    // A start handler that freed the control (or its form) ends the drag before it began.
    if (control->IsFreed()) {
      dragControl_ = nullptr;
      return;
    }
  }
  if (!obj) {
    // The start handler may supply its own object, which stays its own to free. The one made here
    // is marked, and Finish and ControlDestroyed free it by that mark.
    obj = new TDragControlObject(control);
    obj->autoCreated_ = true;
  }
  dragObject_ = obj;
  target_ = nullptr;
  accepted_ = false;
  startPos_ = Mouse()->CursorPos();
  threshold_ = threshold;
  started_ = false;
  savedCursor_ = ScreenCursor();
  // With the capture, moves and the release arrive even when the pointer leaves the control or the
  // program's windows.
  control->SetMouseCapture(true);
  if (immediate) {
    started_ = true;
    Move(startPos_);
  }
}

void TDragManager::SetTarget(TControl* target, TPoint screen, TDragState state, bool& accepted) {
  // No target means no acceptance. Otherwise the answer comes from the target's DragOver, which
  // gets the position in its own coordinates.
  accepted = false;
  if (!target) return;
  TPoint p = target->ScreenToClient(screen);
  dragObject_->dragTarget_ = target;
  target->DragOver(dragObject_, p.X, p.Y, state, accepted);
}

void TDragManager::Move(TPoint screen) {
  if (!dragObject_) return;
  if (!started_) {
    // The drag starts when one direction alone reaches the threshold: with 5, a move of (3, 5)
    // starts it and one of (4, 4) does not. Once started it stays so, even if the pointer comes
    // back.
    if (std::abs(screen.X - startPos_.X) < threshold_ && std::abs(screen.Y - startPos_.Y) < threshold_) return;
    started_ = true;
  }
  // The drag object stays whole for the move; a drag-over handler may end the drag (freeing its
  // source ends it: ControlDestroyed), and the move stops then.
  TDragObject* obj = dragObject_;
  TInUse use(obj);
  auto ended = [this, obj] { return dragObject_ != obj; };
  obj->dragPos_ = screen;
  TControl* t = FindDragTarget(screen, false);
  // On a change of target the old one hears the leave before the new one hears the enter; the
  // answer of the leave is not used. Acceptance comes from the enter or the move.
  if (t != target_) {
    bool dummy;
    TWeakRef<TControl> next(t);
    if (target_) SetTarget(target_, screen, dsDragLeave, dummy);
    if (ended()) return;
    // The leave's handler may have freed the control under the pointer too.
    if (t != nullptr && !next) t = FindDragTarget(screen, false);
    target_ = t;
    SetTarget(target_, screen, dsDragEnter, accepted_);
  } else {
    SetTarget(target_, screen, dsDragMove, accepted_);
  }
  if (ended()) return;
  TPoint local = target_ ? target_->ScreenToClient(screen) : screen;
  ::korvan::SetCursor(ScreenCursorHandle(obj->GetDragCursor(accepted_, local.X, local.Y)));
  // A dock drag shows where the drop would put the control.
  if (dragControl_ && dragControl_->DragKind() == dkDock) ShowDockImage(DockDropRect(dragControl_, screen));
}

void TDragManager::ShowDockImage(const TRect& r) {
  // An unchanged rectangle must not be drawn again, because drawing it a second time takes it off
  // the screen.
  if (r == dockRect_) return;
  DrawDockImage(dockRect_);  // removes the old one
  dockRect_ = r;
  DrawDockImage(dockRect_);
}

void TDragManager::Finish(bool drop) {
  if (!dragObject_) return;
  ShowDockImage(TRect());
  TDragObject* obj = dragObject_;
  TControl* source = dragControl_;
  TControl* target = target_;
  // A drop counts when the button was released, not cancelled, the pointer had passed the
  // threshold, and the target agreed the last time it was asked. A press and release without
  // moving is no drop.
  bool accepted = drop && started_ && accepted_ && target;
  // The manager's state is cleared before any handler runs. Freeing the source from one of them
  // then no longer ends the drag a second time in ControlDestroyed.
  dragObject_ = nullptr;
  dragControl_ = nullptr;
  target_ = nullptr;
  // The framework's drag object goes when the drag is over.
  Finally freeObject{[obj] {
    if (obj->autoCreated_) obj->Free();
  }};
  // What the drag holds stays whole to its end: a handler (the target's drop, the source's end)
  // may free any of it, and what it freed hears nothing more.
  TInUse useObject(obj), useSource(source), useTarget(target);
  auto lives = [](TObject* o) { return o != nullptr && !o->IsFreed(); };
  if (source) source->SetMouseCapture(false);
  ::korvan::SetCursor(ScreenCursorHandle(savedCursor_));
  TPoint pos = obj->dragPos_;
  TPoint local = target ? target->ScreenToClient(pos) : pos;
  obj->dropped_ = accepted;
  obj->cancelling_ = !drop;
  // Dock drags end in this branch: the target's OnDragDrop is not raised, and the source learns
  // from Finished whether and where it was docked.
  if (source && source->DragKind() == dkDock) {
    // A dock drag docks the control into the site under the drop point or floats it there.
    bool docked = drop && started_ && DockDropAt(source, pos);
    obj->dropped_ = docked;
    if (lives(source) && lives(obj)) obj->Finished(docked ? HostDockSite(source) : nullptr, local.X, local.Y, docked);
    return;
  }
  if (target && started_) {
    bool dummy;
    TPoint p = target->ScreenToClient(pos);
    dragObject_ = obj;
    // The target hears the leave before the drop, so it can remove its highlighting first.
    target->DragOver(obj, p.X, p.Y, dsDragLeave, dummy);
    dragObject_ = nullptr;
    if (accepted && lives(target) && lives(source)) target->DragDrop(obj, local.X, local.Y);
  }
  // A target freed by its own handler is reported to the source as no target.
  if (!lives(target)) accepted = false;
  if (lives(source) && lives(obj)) obj->Finished(accepted ? target : nullptr, local.X, local.Y, accepted);
}

bool TDragManager::HandleMessage(const MSG& msg) {
  // True means the message was used up by the drag and goes no further.
  if (!dragObject_) return false;
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      Move(msg.pt);
      return true;
    }
    case WM_LBUTTONUP:
      // One more move to the release point, so the target and its answer fit the place where the
      // button went up.
      Move(msg.pt);
      Finish(true);
      return true;
    case WM_RBUTTONDOWN:
      Finish(false);
      return true;
    case WM_KEYDOWN:
      if (msg.wParam == VK_ESCAPE) {
        Finish(false);
        return true;
      }
      // During a drag the other keys are swallowed as well, so they do not reach the focused
      // control.
      return true;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Losing the capture cancels the drag, but the message is still passed on, as other controls
      // may need it.
      Finish(false);
      return false;
    default:
      return false;
  }
}

void TDragManager::ControlDestroyed(TControl* c) {
  // Called when a control leaves its parent and again from its destructor; the second call finds
  // nothing left to do. Losing the target lets the drag go on, losing the source ends it.
  if (target_ == c) target_ = nullptr;
  if (dragObject_ && dragObject_->dragTarget_ == c) dragObject_->dragTarget_ = nullptr;
  if (dragControl_ == c) {
    // The drag ends with its source: the framework's drag object goes (kept whole while a
    // handler it was handed runs), and the screen gets its cursor back.
    ShowDockImage(TRect());
    TDragObject* obj = dragObject_;
    dragObject_ = nullptr;
    dragControl_ = nullptr;
    target_ = nullptr;
    ::korvan::SetCursor(ScreenCursorHandle(savedCursor_));
    if (obj && obj->autoCreated_) obj->Free();
  }
  if (g_captureControl == c) g_captureControl = nullptr;
}

// ---- hint window ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(THintWindow)

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  color_ = clInfoBk;
  brush_->SetColor(color_);
  font_->SetColor(clInfoText);
  parentFont_ = false;
  visible_ = false;
}

void THintWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Replaces the inherited style and does not add to it: without WS_CHILD the hint is a window of
  // its own that may extend past the form. WS_EX_NOACTIVATE keeps the focus where it is.
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  p.WndParent = nullptr;
  p.WinClassName = "THintWindow";
}

TRect THintWindow::CalcHintRect(Integer maxWidth, const String& hint) {
  // DT_CALCRECT measures without drawing and extends the rectangle downwards, breaking lines at
  // maxWidth. The screen's context serves for it, since the hint need not have a window yet. The 6
  // and 2 pixels added leave room for the inset with which Paint draws the text.
  TRect r(0, 0, maxWidth, 0);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  ::korvan::DrawText(dc, hint.c_str(), int(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect rect, const String& hint) {
  SetText(hint);
  // Keep the hint on the screen.
  Integer sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Moves the hint without changing its size: on a screen 1920 wide, 1900 to 2000 becomes 1820 to
  // 1920. Left and top are checked after right and bottom, so a hint larger than the screen shows
  // its beginning.
  if (rect.Right > sw) { rect.Left -= rect.Right - sw; rect.Right = sw; }
  if (rect.Left < 0) { rect.Right -= rect.Left; rect.Left = 0; }
  if (rect.Bottom > sh) { rect.Top -= rect.Bottom - sh; rect.Bottom = sh; }
  if (rect.Top < 0) { rect.Bottom -= rect.Top; rect.Top = 0; }
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  // Creates the window at the first hint. It is then shown directly, without UpdateShowing,
  // because the hint has no parent whose state would matter.
  HWND h = Handle();
  SetWindowPos(h, HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  shown_ = true;
  visible_ = true;
  Invalidate();
  UpdateWindow(h);
}

void THintWindow::ReleaseHandle() {
  // Hides the window and keeps it for the next hint; the handle is not destroyed.
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  shown_ = false;
  visible_ = false;
}

// Lets the mouse through to the window beneath, so the hint does not itself become the control
// under the pointer.
void THintWindow::WMNCHitTest(TMessage& m) { m.Result = HTTRANSPARENT; }

void THintWindow::Paint() {
  TRect r = ClientRect();
  canvas_->Brush()->SetColor(color_);
  canvas_->FillRect(r);
  canvas_->Font()->Assign(font_.get());
  canvas_->Brush()->SetStyle(bsClear);
  r.Left += 2;
  r.Top += 1;
  String t = text_;
  canvas_->TextRect(r, t, {tfLeft, tfWordBreak, tfNoPrefix});
}

String GetShortHint(const String& hint) {
  // A hint can hold two texts: "Save|Saves the file" gives "Save" here and "Saves the file" in
  // GetLongHint. Without a bar both return the whole text.
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

String GetLongHint(const String& hint) {
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(bar + 1);
}

// ---- shortcuts -----------------------------------------------------------------------------

TShortCut ShortCut(Word key, TShiftState shift) {
  // The key takes the low byte and the modifier flags lie above it, so a larger code cannot be
  // represented. 0 stands for no shortcut.
  if (key & 0xFF00) return 0;
  TShortCut s = key;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut sc, Word& key, TShiftState& shift) {
  key = sc & 0xFF;
  shift.Clear();
  if (sc & scShift) shift += ssShift;
  if (sc & scCtrl) shift += ssCtrl;
  if (sc & scAlt) shift += ssAlt;
}

namespace {
struct KeyName {
  Word Key;
  const char* Name;
};
// Used in both directions: ShortCutToText writes these names and TextToShortCut looks for them, so
// a changed name makes texts written earlier unreadable.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
String KeyToText(Word key) {
  for (const KeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  // The virtual key codes of letters and digits equal their characters, so the code can serve as
  // the text.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return String(1, char(key));
  // Example: VK_F1 is 0x70, so 0x74 gives 0x74 - 0x70 + 1 = 5 and the text "F5".
  if (key >= VK_F1 && key <= VK_F24) return "F" + IntToStr(key - VK_F1 + 1);
  return {};
}
}  // namespace

String ShortCutToText(TShortCut sc) {
  String name = KeyToText(sc & 0xFF);
  // A key without a name gives an empty text, not the modifiers alone.
  if (name.empty()) return {};
  String r;
  if (sc & scShift) r += "Shift+";
  if (sc & scCtrl) r += "Ctrl+";
  if (sc & scAlt) r += "Alt+";
  return r + name;
}

TShortCut TextToShortCut(const String& text) {
  auto StartsText = [](const char* prefix, const String& s) {
    size_t n = std::strlen(prefix);
    return s.size() >= n && SameText(s.substr(0, n), prefix);
  };
  TShortCut shift = 0;
  String rest = text;
  // Takes off modifiers in whatever order they come and without regard to case, so "ctrl+shift+F5"
  // and "Shift+Ctrl+F5" give the same value. What remains must be the name of a key.
  for (;;) {
    if (StartsText("Shift+", rest)) { shift |= scShift; rest = rest.substr(6); }
    else if (StartsText("Ctrl+", rest)) { shift |= scCtrl; rest = rest.substr(5); }
    else if (StartsText("Alt+", rest)) { shift |= scAlt; rest = rest.substr(4); }
    else break;
  }
  if (rest.empty()) return 0;
  // Finds the key by naming the codes one after another until one matches, so the names are kept
  // in KeyToText alone. Codes without a name give an empty text and cannot match, as rest is not
  // empty here. An unknown name gives 0.
  for (Word k = 8; k < 255; ++k)
    if (SameText(KeyToText(k), rest)) return TShortCut(k | shift);
  return 0;
}

void InitializeControls() {
  InitUnit("Controls", [] {
    // Graphics comes first, because controls are built on its fonts, brushes and canvases.
    InitializeGraphics();
    RegisterClass(TSizeConstraints::StaticClass());
  });
}

}  // namespace korvan
