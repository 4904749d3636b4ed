// Floating: MakeFloating, the float site that holds a floating control and the float form it
// lives in, and float forms hidden, shown and kept on top with their forms.
#include <algorithm>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/dxDockPanel.h"
#include "docking/internal/dxDockZones.h"
#include "foundation/cxControls.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/Windows.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

// The getters answer from the float form when there is one, so a saved site has the form's present
// place and client size and not the values last assigned.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxFloatDockSite) {
  p.Int("FloatLeft", &TdxFloatDockSite::FloatLeft, &TdxFloatDockSite::SetFloatLeft);
  p.Int("FloatTop", &TdxFloatDockSite::FloatTop, &TdxFloatDockSite::SetFloatTop);
  p.Int("FloatWidth", &TdxFloatDockSite::FloatWidth, &TdxFloatDockSite::SetFloatWidth);
  p.Int("FloatHeight", &TdxFloatDockSite::FloatHeight, &TdxFloatDockSite::SetFloatHeight);
}

KORVAN_IMPLEMENT_CLASS(TdxFloatForm)

namespace {
// Constructing the static object registers the class during static initialization, so that a form
// being loaded can create the site by its class name.
struct FloatClassRegistration {
  FloatClassRegistration() { RegisterClass(TdxFloatDockSite::StaticClass()); }
} floatClassRegistration;
}  // namespace

// ---- the dock control's side ---------------------------------------------------------------

TdxFloatDockSite* TdxCustomDockControl::FloatDockSite() const { return dynamic_cast<TdxFloatDockSite*>(parentDockControl_); }

// Looks at the topmost control, so a control nested deep in containers finds the form too.
// FloatDockSite, in contrast, looks at the direct parent alone.
TdxFloatForm* TdxCustomDockControl::FloatForm() {
  auto* site = dynamic_cast<TdxFloatDockSite*>(TopMostDockControl());
  return site ? site->FloatFormOf() : nullptr;
}

bool TdxCustomDockControl::FloatFormActive() {
  TdxFloatForm* f = FloatForm();
  return f && f->Active();
}

bool TdxCustomDockControl::FloatFormVisible() {
  TdxFloatForm* f = FloatForm();
  // Asks Windows about the real window; a form that has no window yet counts as not visible.
  return f && f->HandleAllocated() && IsWindowVisible(f->Handle());
}

void TdxCustomDockControl::AssignFloatSiteProperties(TdxFloatDockSite* site) {
  if (const TdxDockingManager* m = Controller()->DefaultSitesPropertiesManager(ParentForm()))
    m->DefaultFloatSiteProperties()->AssignTo(site);
}

// A control in a docked layout is taken out and put into a new float site, which is then placed,
// sized and shown before the creation events are raised. Nothing happens if the control may not
// dock or float.
void TdxCustomDockControl::MakeFloating(Integer x, Integer y) {
  if (!CanDock() || !allowFloating_) return;
  TdxDockingWork work(this);
  // Each step raises events: a handler that frees this control (or its form) ends the floating,
  // one that docks it elsewhere meanwhile leaves it there.
  InUpdateNC([&] {
    // A control that already sits directly in a float site just has its form moved: no new site is
    // made and no event of this method is raised.
    if (TdxFloatDockSite* fs = FloatDockSite()) {
      fs->SetFloatFormPosition(x, y);
      return;
    }
    // Has to come before UnDock, while the control still has a place in the layout to record.
    StoreDockPosition(TPoint(x, y));
    if (IsFreed()) return;
    // Copied before UnDock, so that changes of size on the way out do not reach the new form.
    Integer w = originalWidth_, h = originalHeight_;
    UnDock();
    if (IsFreed() || parentDockControl_ || !Owner()) return;
    // (The new site's first events may reach a handler that floats or docks this control, or
    // frees it: the site, left empty, goes.)
    auto* site = new TdxFloatDockSite(Owner());
    NameCreatedSite(site);
    site->CreateLayout(this, dtClient, 0);
    if (IsFreed() || site->IsFreed() || parentDockControl_ != site) return;
    // Position and size are set before the form is shown, so it appears where and as large as it
    // should be and does not jump.
    site->SetFloatFormPosition(x, y);
    site->SetFloatFormSize(w, h);
    site->ShowFloatForm();
    if (IsFreed() || site->IsFreed()) return;
    AssignFloatSiteProperties(site);
    if (IsFreed() || site->IsFreed()) return;
    if (OnCreateFloatSite) OnCreateFloatSite(this, site);
    if (IsFreed() || site->IsFreed()) return;
    if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnCreateFloatSite)
      m->OnCreateFloatSite(this, site);
    // The site is not used beyond this point, so the checks that follow ask about the control
    // alone.
    if (IsFreed()) return;
    if (OnMakeFloating) OnMakeFloating(this, x, y);
    if (IsFreed()) return;
    if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnLayoutChanged)
      m->OnLayoutChanged(this);
    if (!IsFreed() && Options().Contains(doActivateAfterDocking)) Activate();
  });
}

// ---- the float site ------------------------------------------------------------------------

TdxFloatDockSite::TdxFloatDockSite(TComponent* owner) : TdxCustomDockSite(owner) { CreateFloatForm(); }

TdxFloatDockSite::~TdxFloatDockSite() {
  // DestroyFloatForm clears the pointer through DetachSite, so a form that Withdraw has already
  // destroyed is not destroyed again here.
  if (floatForm_) DestroyFloatForm();
}

void TdxFloatDockSite::BeforeDestruction() {
  // Checked before the inherited teardown starts, so a site that still holds a living child is
  // left whole when the exception is raised.
  if (!CanDestroy()) throw Exception(sdxInvalidFloatSiteDeleting);
  TdxCustomDockSite::BeforeDestruction();
}

void TdxFloatDockSite::Withdraw() {
  if (!CanDestroy()) throw Exception(sdxInvalidFloatSiteDeleting);
  TdxCustomDockSite::Withdraw();
  // The float form, which reaches the site, goes with it now.
  DestroyFloatForm();
}

bool TdxFloatDockSite::CanDestroy() {
  TdxCustomDockControl* c = Child();
  // A child that is itself being destroyed does not stand in the way; otherwise the site could not
  // go together with its contents.
  return ChildCount() == 0 || (c && c->IsDestroying());
}

void TdxFloatDockSite::CreateFloatForm() {
  InLayoutUpdate(this, [&] {
    // Read before the site is attached, since taking its place on the form can change the site's
    // size.
    Integer w = OriginalWidth(), h = OriginalHeight();
    // The constructor and Loaded both come here, and the second call keeps the form there is. The
    // form is owned by Application and not by the site, so DestroyFloatForm has to free it.
    if (!floatForm_) floatForm_ = new TdxFloatForm(Application);
    floatForm_->AttachSite(this);
    SetFloatFormPosition(floatLeft_, floatTop_);
    SetFloatFormSize(w, h);
    if (Options().Contains(doFloatingOnTop) || IsDesigning()) floatForm_->SetOnTop();
  });
}

void TdxFloatDockSite::DestroyFloatForm() {
  if (!floatForm_) return;
  InLayoutUpdate(this, [&] {
    // Kept in a local because DetachSite clears floatForm_. A form whose own destruction has begun
    // is detached but not freed a second time.
    TdxFloatForm* f = floatForm_;
    f->DetachSite();
    if (!f->ComponentState().Contains(csDestroying)) f->Free();
  });
}

void TdxFloatDockSite::Loaded() {
  TdxCustomDockSite::Loaded();
  // The form was made by the constructor, before the properties were read; this call attaches it
  // again and places it by the values loaded since.
  CreateFloatForm();
  UpdateCaption();
  ShowFloatForm();
  SetFloatFormSize(OriginalWidth(), OriginalHeight());
}

Integer TdxFloatDockSite::FloatLeft() const { return floatForm_ ? floatForm_->Left() : floatLeft_; }
Integer TdxFloatDockSite::FloatTop() const { return floatForm_ ? floatForm_->Top() : floatTop_; }
// (A float form without a window yet has the client size it is to take when it gets one.)
Integer TdxFloatDockSite::FloatWidth() const {
  if (!floatForm_) return floatWidth_;
  if (floatForm_->HandleAllocated()) return floatForm_->ClientWidth();
  // A pending size of -1 means that none is waiting; then the form's outer width is the best
  // answer there is.
  return floatForm_->pendingClientWidth_ >= 0 ? floatForm_->pendingClientWidth_ : floatForm_->Width();
}
Integer TdxFloatDockSite::FloatHeight() const {
  if (!floatForm_) return floatHeight_;
  if (floatForm_->HandleAllocated()) return floatForm_->ClientHeight();
  return floatForm_->pendingClientHeight_ >= 0 ? floatForm_->pendingClientHeight_ : floatForm_->Height();
}
void TdxFloatDockSite::SetFloatLeft(Integer v) {
  // Stored even when a form exists, so that CreateFloatForm has a position to apply if the form is
  // made later.
  floatLeft_ = v;
  if (floatForm_) floatForm_->SetLeft(v);
}
void TdxFloatDockSite::SetFloatTop(Integer v) {
  floatTop_ = v;
  if (floatForm_) floatForm_->SetTop(v);
}
void TdxFloatDockSite::SetFloatWidth(Integer v) {
  floatWidth_ = v;
  if (!floatForm_) return;
  if (floatForm_->HandleAllocated())
    floatForm_->SetClientWidth(v);
  else
    floatForm_->SetWidth(v);
}
void TdxFloatDockSite::SetFloatHeight(Integer v) {
  floatHeight_ = v;
  if (!floatForm_) return;
  if (floatForm_->HandleAllocated())
    floatForm_->SetClientHeight(v);
  else
    floatForm_->SetHeight(v);
}

void TdxFloatDockSite::UpdateFloatPosition() {
  // Moves of a hidden form are ignored, so the stored position stays the one it last had on the
  // screen.
  if (!floatForm_ || !floatForm_->Visible()) return;
  floatLeft_ = floatForm_->Left();
  floatTop_ = floatForm_->Top();
}

void TdxFloatDockSite::ShowFloatForm() {
  if (!floatForm_ || !Visible() || (!IsParentFormVisible() && !IsDesigning())) return;
  floatForm_->Show();
  // Read back after showing, because the form may come up at a place other than the one asked for.
  floatLeft_ = floatForm_->Left();
  floatTop_ = floatForm_->Top();
}

void TdxFloatDockSite::HideFloatForm() {
  if (floatForm_) floatForm_->Hide();
}

void TdxFloatDockSite::SetFloatFormPosition(Integer x, Integer y) {
  if (!floatForm_) return;
  TRect work;
  MonitorWorkAreaAt(TPoint(x, y), work);
  // Keeps the top of the form, and so its caption, within reach on the monitor. With a work area
  // from 0 to 1040 and a form 300 high, y -20 becomes 0 and y 1100 becomes 740. The x position is
  // not limited.
  if (y < work.Top) y = work.Top;
  if (y >= work.Bottom) y = work.Bottom - floatForm_->Height();
  floatForm_->SetBounds(x, y, floatForm_->Width(), floatForm_->Height());
}

// The float form's client area is the site's size: its original size too, also while the form is
// hidden and the site's window keeps a stale size.
void TdxFloatDockSite::SetFloatFormSize(Integer width, Integer height) {
  if (!floatForm_) return;
  SetOriginalWidth(width);
  SetOriginalHeight(height);
  if (floatForm_->HandleAllocated()) {
    floatForm_->SetClientWidth(width);
    floatForm_->SetClientHeight(height);
  } else {
    // The client size cannot be set before the frame exists, so it waits here until CreateWnd
    // applies it.
    floatForm_->pendingClientWidth_ = width;
    floatForm_->pendingClientHeight_ = height;
  }
}

TdxCustomDockControl* TdxFloatDockSite::GetActivatableChild() {
  TdxCustomDockControl* c = Child();
  if (dynamic_cast<TdxDockPanel*>(c)) return c;
  if (auto* sc = dynamic_cast<TdxSideContainerDockSite*>(c)) {
    // A side container may have no active child; then the first valid one stands in. Other
    // containers can answer null, and Activate falls back on the child itself.
    if (sc->ActiveChild()) return sc->ActiveChild();
    return sc->HasValidChildren(1) ? sc->FirstValidChild() : nullptr;
  }
  if (auto* cs = dynamic_cast<TdxContainerDockSite*>(c)) return cs->ActiveChild();
  return nullptr;
}

void TdxFloatDockSite::DoSetFloatFormCaption() {
  TdxDockingWork work(this);
  if (OnSetFloatFormCaption) OnSetFloatFormCaption(this, floatForm_);
  if (IsFreed()) return;
  if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnSetFloatFormCaption)
    m->OnSetFloatFormCaption(this, floatForm_);
}

void TdxFloatDockSite::StartDocking(TPoint p) {
  // The child is what gets dragged, not the site: the zones are asked about the child, and its
  // grab offset is taken from this site's form.
  if (TdxCustomDockControl* c = Child()) c->StartDocking(p);
}

void TdxFloatDockSite::RestoreDockPosition(TPoint p) {
  if (TdxCustomDockControl* c = Child(); c && c->Dockable()) c->RestoreDockPosition(p);
}

void TdxFloatDockSite::Activate() {
  if (TdxCustomDockControl* c = GetActivatableChild())
    c->Activate();
  else if (TdxCustomDockControl* ch = Child())
    ch->Activate();
}

void TdxFloatDockSite::DoClose() {
  if (TdxCustomDockControl* c = Child()) c->DoClose();
}

void TdxFloatDockSite::UpdateCaption() {
  if (Child() && floatForm_) floatForm_->SetCaption(Child()->Caption());
  // Handlers run after the child's caption has been set, so they can replace it. Setting the
  // caption may itself have freed the site.
  if (!IsFreed()) DoSetFloatFormCaption();
}

void TdxFloatDockSite::ChildVisibilityChanged(TdxCustomDockControl* child) {
  if (child != Child()) return;
  TdxDockingWork work(this);
  SetVisible(child->Visible());
  if (IsFreed() || child->IsFreed()) return;
  // The form follows the child but stays hidden while the parent form is hidden; ShowFloatForms
  // brings it back later.
  if (floatForm_) floatForm_->SetVisible(child->Visible() && IsParentFormVisible());
}

void TdxFloatDockSite::AdjustControlBounds(TdxCustomDockControl* control) {
  if (floatForm_)
    SetFloatFormSize(control->OriginalWidth(), control->OriginalHeight());
  else
    TdxCustomDockSite::AdjustControlBounds(control);
}

void TdxFloatDockSite::UpdateControlOriginalSize(TdxCustomDockControl* control) {
  // While the form is hidden the site's size may be out of date, so the child keeps the original
  // size it has.
  if (!floatForm_ || !floatForm_->Visible()) return;
  control->SetOriginalHeight(Height());
  control->SetOriginalWidth(Width());
}

void TdxFloatDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  // A float site holds a single child. More controls are joined by a container that becomes this
  // child, so the index is not used and 0 is passed.
  if (ChildCount() > 0) throw Exception(Format(sdxInternalErrorCreateLayout, {ClassName()}));
  control->IncludeToDock(this, type, 0);
  // A control a handler placed elsewhere (or freed) meanwhile leaves the site empty.
  SettleLayout();
}

void TdxFloatDockSite::DestroyLayout(TdxCustomDockControl* control) {
  if (ChildCount() != 1) throw Exception(Format(sdxInternalErrorDestroyLayout, {ClassName()}));
  TdxDockingWork work(this);
  // Leaves the site empty, upon which SettleLayout destroys it together with its form.
  control->ExcludeFromDock();
  SettleLayout();
}

void TdxFloatDockSite::SettleLayout() {
  if (ChildCount() == 0 && !IsDestroying() && !IsFreed()) DoDestroy();
}

void TdxFloatDockSite::SetParent(TWinControl* parent) {
  // (A request for the parent it has still counts: TdxCustomDockControl::SetParent.)
  if (parent == Parent()) return TdxCustomDockControl::SetParent(parent);
  // A change of parent from outside is refused. AttachSite, when called from CreateFloatForm, and
  // DetachSite make theirs inside InLayoutUpdate, and a parent that is still loading is let
  // through.
  if (!IsUpdateLayoutLocked() && !IsDestroying() && !(parent && parent->ComponentState().Contains(csLoading)))
    throw Exception(sdxInvalidParentAssigning);
  // Only the float form holds a float site (any other form was let through before).
  if (parent && !dynamic_cast<TdxFloatForm*>(parent)) throw Exception(sdxInvalidFloatSiteParent);
  TdxCustomDockSite::SetParent(parent);
}

// ---- the float form ------------------------------------------------------------------------

TdxFloatForm::TdxFloatForm(TComponent* owner) : TCustomForm(owner) {
  SetAutoScroll(false);
  SetBorderStyle(bsSizeToolWin);
  SetDefaultMonitor(dmDesktop);
  // The form starts hidden; ShowFloatForm decides later whether the site and its parent form allow
  // it to be seen.
  SetVisible(false);
}

TdxFloatForm::~TdxFloatForm() {
  // Clears the site's pointer to this form, which would otherwise dangle when the form goes first,
  // for instance with its owner.
  if (floatSite_) DetachSite();
}

TObject* TdxFloatForm::EnclosingObject() const {
  if (floatSite_)
    if (TCustomForm* f = floatSite_->ParentForm()) return f;
  return TCustomForm::EnclosingObject();
}

void TdxFloatForm::AttachSite(TdxFloatDockSite* site) {
  floatSite_ = site;
  // While a designed owner is loading, the dock type is left as it is.
  if (!(site->IsDesigning() && site->Owner() && site->Owner()->ComponentState().Contains(csLoading)))
    site->SetDockType(dtClient);
  site->SetParent(this);
  siteAttached_ = true;
}

void TdxFloatForm::DetachSite() {
  siteAttached_ = false;
  TdxFloatDockSite* site = floatSite_;
  // Cleared before the parent changes, so that messages caused by the change find a form without a
  // site and do not call back into it.
  floatSite_ = nullptr;
  if (!site) return;
  InLayoutUpdate(site, [&] { site->SetParent(nullptr); });
  site->floatForm_ = nullptr;
}

void TdxFloatForm::SetOnTop() {
  if (onTop_) return;
  onTop_ = true;
  // The owner window and the style are fixed when the window is created, so a change means making
  // it anew. Without a window the flag alone is enough, as CreateParams reads it later.
  if (HandleAllocated()) RecreateWnd();
}

void TdxFloatForm::ClearOnTop() {
  if (!onTop_) return;
  onTop_ = false;
  if (HandleAllocated()) RecreateWnd();
}

void TdxFloatForm::CreateParams(TCreateParams& p) {
  TCustomForm::CreateParams(p);
  if (!onTop_) return;
  p.Style |= WS_POPUP | WS_BORDER | WS_SYSMENU;
  // For a popup this is the owner and not a container: Windows keeps an owned window above its
  // owner and hides it when the owner is minimized. It stays null if the parent form has no
  // window.
  p.WndParent = nullptr;
  if (floatSite_ && !floatSite_->IsDestroying())
    if (TCustomForm* f = floatSite_->ParentForm(); f && f->HandleAllocated()) p.WndParent = f->Handle();
}

void TdxFloatForm::CreateWnd() {
  TCustomForm::CreateWnd();
  if (pendingClientWidth_ >= 0) SetClientWidth(pendingClientWidth_);
  if (pendingClientHeight_ >= 0) SetClientHeight(pendingClientHeight_);
  // Reset once applied, so that a later RecreateWnd does not bring back an old size after the user
  // has changed it.
  pendingClientWidth_ = pendingClientHeight_ = -1;
}

void TdxFloatForm::WndProc(TMessage& m) {
  // In use while it handles a message, also one sent directly (a visibility change, which
  // shows the site's child): a handler of the child's events that frees the site frees this
  // form too, and the change goes on with it.
  TInUse use(this);
  // Taken before the message is handled. The cases that call the inherited handler first read
  // floatSite_ again, since that call may have detached the site.
  TdxFloatDockSite* site = floatSite_;
  switch (m.Msg) {
    case WM_CLOSE:
      // The form does not close itself: the site passes the request to its child, and when
      // designing it is ignored.
      if (site && !site->IsDesigning()) site->DoClose();
      m.Result = 0;
      return;
    case WM_MOVE:
      // The inherited handler goes first, so that Left and Top already hold the new position when
      // the site copies them.
      TCustomForm::WndProc(m);
      if (floatSite_) floatSite_->UpdateFloatPosition();
      return;
    case WM_MOUSEACTIVATE:
      TCustomForm::WndProc(m);
      if (floatSite_) floatSite_->Activate();
      return;
    case WM_NCLBUTTONDOWN:
      if (m.WParam == HTCAPTION && site && !IsIconic(Handle())) {
        // No caption drag of the window manager: a move starts drag docking instead.
        SendMessage(site->Handle(), WM_MOUSEACTIVATE, WPARAM(Handle()), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN));
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        captionPressed_ = true;
        // Non-client messages carry screen coordinates, so this point can be compared directly
        // with GetCursorPos below.
        pressPoint_ = PointOf(m.LParam);
        // Moves reach the form until the button goes up, also when they leave the caption.
        SetCapture(Handle());
        m.Result = 0;
        return;
      }
      break;
    // With the mouse captured the release arrives as the client message even over the caption, so
    // both kinds end the press; the same holds for the two move messages below.
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
      if (captionPressed_ && GetCapture() == Handle()) ReleaseCapture();
      captionPressed_ = false;
      break;
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
      if (captionPressed_) {
        POINT p;
        GetCursorPos(&p);
        // Windows can send a move message although the mouse stands still, so a drag starts just
        // when the position really differs.
        if (p.X != pressPoint_.X || p.Y != pressPoint_.Y) {
          // The press is ended and the capture given up before the drag starts, so later moves do
          // not start another one and StartDocking can take the mouse for the child.
          captionPressed_ = false;
          if (GetCapture() == Handle()) ReleaseCapture();
          if (site) site->StartDocking(TPoint(p.X, p.Y));
          return;
        }
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (m.WParam == HTCAPTION && site && !site->IsDesigning() && !IsIconic(Handle())) {
        captionPressed_ = false;
        POINT p;
        GetCursorPos(&p);
        // A double click on the caption sends the child back to its docked place; the inherited
        // handler, which would maximize a form, is not reached.
        site->RestoreDockPosition(TPoint(p.X, p.Y));
        m.Result = 0;
        return;
      }
      break;
    case DXM_DOCK_HIDEFLOATFORM: Hide(); return;
    case DXM_DOCK_SHOWFLOATFORM: Show(); return;
    default: break;
  }
  TCustomForm::WndProc(m);
}

// ---- the controller's float forms ----------------------------------------------------------

TdxFloatDockSite* TdxDockingController::FloatSiteAtPos(TPoint p) const {
  auto* form = dynamic_cast<TdxFloatForm*>(FindControl(WindowFromPoint(POINT{p.X, p.Y})));
  if (!form || !form->HandleAllocated()) return nullptr;
  // The form itself is asked what lies at the point. A float site is a target here just by its
  // caption; over the rest of the form this finds nothing.
  if (SendMessage(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)) != HTCAPTION) return nullptr;
  return form->FloatSite();
}

static bool FloatSiteBelongs(TdxFloatDockSite* site, TCustomForm* form) {
  TCustomForm* f = site->ParentForm();
  // With no form given, all sites match. An MDI main form also covers the sites that belong to its
  // MDI children.
  return !form || f == form || (form->FormStyle() == fsMDIForm && f && f->FormStyle() == fsMDIChild);
}

void TdxDockingController::HideFloatForms(TCustomForm* form) {
  // Works on weak references, because hiding or showing a form can run handlers that free sites
  // further along the list.
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow()) {
    auto* site = dynamic_cast<TdxFloatDockSite*>(Live(each));
    if (!site || !site->FloatFormOf() || !FloatSiteBelongs(site, form)) continue;
    TdxFloatForm* f = site->FloatFormOf();
    // A running form is hidden by a posted message, so that happens after the present message is
    // done; a form without a window has nothing to hide. When designing the form is hidden at
    // once.
    if (site->IsDesigning())
      f->Hide();
    else if (f->HandleAllocated())
      PostMessage(f->Handle(), DXM_DOCK_HIDEFLOATFORM, 0, 0);
  }
}

void TdxDockingController::ShowFloatForms(TCustomForm* form) {
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow()) {
    auto* site = dynamic_cast<TdxFloatDockSite*>(Live(each));
    if (!site || !site->FloatFormOf() || !site->Visible() || !FloatSiteBelongs(site, form)) continue;
    TdxFloatForm* f = site->FloatFormOf();
    // Showing uses SendMessage where hiding posts, so the forms are up when this method returns.
    if (site->IsDesigning())
      f->Show();
    else
      SendMessage(f->Handle(), DXM_DOCK_SHOWFLOATFORM, 0, 0);
  }
}

void TdxDockingController::SetFloatFormsOnTop(TCustomForm* form, bool onTop) {
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow()) {
    auto* site = dynamic_cast<TdxFloatDockSite*>(Live(each));
    // Sites being designed are left out, as CreateFloatForm puts their forms on top regardless of
    // the option. Sites being destroyed are left out because the change may recreate the window.
    if (!site || !site->FloatFormOf() || site->IsDesigning() || site->IsDestroying()) continue;
    if (!FloatSiteBelongs(site, form)) continue;
    if (onTop)
      site->FloatFormOf()->SetOnTop();
    else
      site->FloatFormOf()->ClearOnTop();
  }
}

}  // namespace korvan
