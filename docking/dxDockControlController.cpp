// The docking controller (registration, per-form values, the active dock control, the update
// bracket with its deferred frame work, the zone bracket, the deferred free) and the docking
// manager.
#include <algorithm>
#include <unordered_set>

#include "docking/internal/dxDockConsts.h"
#include "docking/dxDockControl.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/internal/dxDockControlNETView.h"
#include "docking/internal/dxDockControlOfficeView.h"
#include "docking/internal/dxDockControlXPView.h"
#include "docking/internal/dxDockZones.h"
#include "foundation/cxContainer.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxThemeManager.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/Windows.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

// Keeps the state that the dock controls of a program share, and hands them the values set by the
// docking managers. One controller, made on first use, holds the registered controls and managers;
// a manager's setters store a value and then call the controller's Update methods, which pass it
// to the controls that match the form. Frame and zone work asked for inside a bracket is queued,
// not done, and runs once, parents before children, when the outermost bracket closes. A thread
// message hook feeds in focus, activation and form showing, which drive the active dock control
// and the float forms. Handlers may free controls midway, so most walks go over weak references,
// and controls to be freed later are queued behind a posted message.
KORVAN_IMPLEMENT_CLASS(TdxDockingController)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxDockingManager) {
  // The defaults 500, 20 and 3 are repeated as the fallbacks in AutoHideInterval, DockZonesWidth
  // and ResizeZonesWidth of the controller, for forms without a manager. Change both places
  // together.
  p.Int("AutoHideInterval", &TdxDockingManager::AutoHideInterval, &TdxDockingManager::SetAutoHideInterval).Default(500);
  p.Int("DockZonesWidth", &TdxDockingManager::DockZonesWidth, &TdxDockingManager::SetDockZonesWidth).Default(20);
  p.Int("ResizeZonesWidth", &TdxDockingManager::ResizeZonesWidth, &TdxDockingManager::SetResizeZonesWidth).Default(3);
  p.Bool("UseDefaultSitesProperties", &TdxDockingManager::UseDefaultSitesProperties,
         &TdxDockingManager::SetUseDefaultSitesProperties)
      .Default(1);
}

// Classes are compared for identity, not descent: a class derived from one of the three, or a null
// class, gets the base painter. A new painter class needs its own line here.
TOwnedPtr<TdxDockControlPainter> CreateDockControlPainter(TdxDockControlPainterClass cls,
                                                          TdxCustomDockControl* owner) {
  if (cls == TdxDockControlOfficePainter::StaticClass()) return MakeOwned<TdxDockControlOfficePainter>(owner);
  if (cls == TdxDockControlNETPainter::StaticClass()) return MakeOwned<TdxDockControlNETPainter>(owner);
  if (cls == TdxDockControlXPPainter::StaticClass()) return MakeOwned<TdxDockControlXPPainter>(owner);
  return MakeOwned<TdxDockControlPainter>(owner);
}

namespace {
// Gives a reference to the pointer, so that DockingController can fill it and
// FinalizeDockingController can clear it. Reading it here, as HookProc does, does not create a
// controller.
TdxDockingController*& ControllerInstance() {
  static TdxDockingController* controller = nullptr;
  return controller;
}

// Removes every occurrence of x, so a list that holds a control twice is left without it; an
// absent value changes nothing.
template <class T>
void EraseValue(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

TdxDockingController* DockingController() {
  TdxDockingController*& c = ControllerInstance();
  if (!c) {
    // The controller ends with the units, while the window manager and the hooks it releases
    // still exist (a static object's end ran after theirs and used freed hook lists).
    InitUnit("dxDockingController", nullptr, FinalizeDockingController);
    // The pointer is set only after the constructor returns, so nothing called from the
    // constructor may ask for DockingController(): it would still find null and build a second
    // one.
    c = new TdxDockingController();
  }
  return c;
}

// The pointer stays set while the destructor runs, so a call to DockingController() in that time
// gets this object and does not make a new one. Deleting a null pointer is harmless if none was
// made.
void FinalizeDockingController() {
  delete ControllerInstance();
  ControllerInstance() = nullptr;
}

// ---- creation ------------------------------------------------------------------------------

TdxDockingController::TdxDockingController() {
  // A hidden window gives the controller a place to receive posted messages: DestroyLater posts to
  // it, and the controls are freed when the message loop delivers the message. A change of system
  // colours makes all painters anew and resets the managers' default colours and fonts.
  window_ = AllocateHWnd([this](HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == DXM_DOCK_DESTROYCONTROLS)
      ProcessDestroyList();
    else if (msg == WM_SYSCOLORCHANGE)
      UpdatePainters(nullptr, true);
    // Both handled messages go on to the default handling as well.
    return DefWindowProc(wnd, msg, wParam, lParam);
  });
  defaultFont_ = MakeOwned<TFont>(*this);
  patternBitmap_ = AllocPatternBitmap(clBlack, clWhite);
  selectionBrush_ = CreatePatternBrush(patternBitmap_);
  // With the current thread's id and no module handle, the hook sees only messages sent to windows
  // of this thread. Code that creates the controller must therefore run on the thread that owns
  // the forms.
  hook_ = SetWindowsHookEx(WH_CALLWNDPROC, &TdxDockingController::HookProc, nullptr, GetCurrentThreadId());
}

TdxDockingController::~TdxDockingController() {
  // The hooks go first, so that HookProc is not called while the brush and the window are being
  // released.
  if (hook_) UnhookWindowsHookEx(hook_);
  if (keyHook_) UnhookWindowsHookEx(keyHook_);
  if (selectionBrush_) DeleteObject(selectionBrush_);
  if (window_) DeallocateHWnd(window_);
}

// ---- registration --------------------------------------------------------------------------

void TdxDockingController::RegisterDockControl(TdxCustomDockControl* c) { dockControls_.push_back(c); }

// Drops every reference the controller holds to the control: the current operations, the
// registration, the queues and the active control. A pointer to a control that is added to the
// controller must be cleared here too, or later deferred work would use a freed object.
void TdxDockingController::UnregisterDockControl(TdxCustomDockControl* c) {
  if (activatingControl_ == c) activatingControl_ = nullptr;
  if (recalculatingControl_ == c) recalculatingControl_ = nullptr;
  // Cleared before the zone tests below, so those go through dockingControl_ and resizingControl_
  // only when they point to some other control.
  if (dockingControl_ == c) dockingControl_ = nullptr;
  if (resizingControl_ == c) resizingControl_ = nullptr;
  // A drag over a zone of the control, a resize by one, go on without it.
  if (dockingControl_ && dockingControl_->dockingZone_ && dockingControl_->dockingZone_->Owner() == c)
    dockingControl_->dockingZone_ = nullptr;
  if (resizingControl_ && resizingControl_->resizeZone_ && resizingControl_->resizeZone_->Owner() == c)
    resizingControl_->resizeZone_ = nullptr;
  // The key hook serves a drag or a resize; it is let go once neither is under way.
  if (!dockingControl_ && !resizingControl_) StopKeyTracking();
  // (From the back: a form frees its components last first, so they leave at the end.)
  if (auto it = std::find(dockControls_.rbegin(), dockControls_.rend(), c); it != dockControls_.rend())
    dockControls_.erase(std::next(it).base());
  ++unregisteredCount_;
  EraseValue(destroyList_, c);
  // Each queue is a vector for order plus a set for membership. Both must change together; the set
  // tells whether the slower search of the vector is needed at all.
  if (invalidateSet_.erase(c)) EraseValue(invalidateList_, c);
  if (recalculateSet_.erase(c)) EraseValue(recalculateList_, c);
  if (zoneSet_.erase(c)) EraseValue(zoneList_, c);
  redrawOffSet_.erase(c);
  if (activeDockControl_ == c) activeDockControl_ = nullptr;
}

// Gives the position in order of registration, or -1 for a control that is not registered.
// Positions shift when an earlier control leaves.
Integer TdxDockingController::DockControlIndex(const TdxCustomDockControl* c) const {
  auto it = std::find(dockControls_.begin(), dockControls_.end(), c);
  return it == dockControls_.end() ? -1 : Integer(it - dockControls_.begin());
}

// Raises before the manager is added, so a refused second manager leaves the list as it was. A
// manager without a form conflicts with none, and registering the same manager again does nothing.
void TdxDockingController::RegisterManager(TdxDockingManager* m) {
  TCustomForm* form = m->ParentForm();
  for (TdxDockingManager* other : managers_)
    if (other != m && form && other->ParentForm() == form) throw Exception(sdxManagerError);
  if (std::find(managers_.begin(), managers_.end(), m) != managers_.end()) return;
  managers_.push_back(m);
  ApplyManagerChanges(form);
}

void TdxDockingController::UnregisterManager(TdxDockingManager* m) {
  if (managers_.empty()) return;
  EraseValue(managers_, m);
  // Null stands for all forms here. Forms without a manager use the first one in the list, so its
  // removal can change values elsewhere: with managers A and B, a control on a third form took its
  // colour from A and now takes it from B.
  ApplyManagerChanges(nullptr);
}

// The form's own manager wins wherever it stands in the list; otherwise the first manager not
// freed serves, also for a null form. Null comes back only if there is no usable manager, and the
// getters below then use fixed values.
TdxDockingManager* TdxDockingController::FindManager(TCustomForm* form) const {
  // (A manager whose form a handler freed serves no form: it goes with the form.)
  TdxDockingManager* first = nullptr;
  for (TdxDockingManager* m : managers_) {
    if (m->IsFreed()) continue;
    if (form && m->Owner() == form) return m;
    if (!first) first = m;
  }
  return first;
}

// ---- per-form values -----------------------------------------------------------------------

TColor TdxDockingController::Color(TCustomForm* f) const {
  // The getters that follow share this pattern: the value is looked up at each call and not
  // cached, so a manager that comes or goes counts from the next call on.
  TdxDockingManager* m = FindManager(f);
  return m ? m->Color() : clBtnFace;
}
TFont* TdxDockingController::Font(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  // The default font belongs to the controller; callers get a pointer they do not own.
  return m ? m->Font() : defaultFont_.get();
}
TdxDockingOptions TdxDockingController::Options(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->Options() : dxDockingDefaultOptions;
}
Integer TdxDockingController::DockZonesWidth(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  // Same number as the published default of the manager's property.
  return m ? m->DockZonesWidth() : 20;
}
Integer TdxDockingController::ResizeZonesWidth(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->ResizeZonesWidth() : 3;
}
Integer TdxDockingController::AutoHideInterval(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->AutoHideInterval() : 500;
}
Integer TdxDockingController::AutoShowInterval(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->AutoShowInterval() : 300;
}
Integer TdxDockingController::TabsScrollInterval(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->TabsScrollInterval() : 300;
}
Integer TdxDockingController::AutoHideMovingInterval(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->AutoHideMovingInterval() : 1;
}
Integer TdxDockingController::AutoHideMovingSize(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->AutoHideMovingSize() : 20;
}
TCustomImageList* TdxDockingController::Images(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->Images() : nullptr;
}
Integer TdxDockingController::SelectionFrameWidth(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  return m ? m->SelectionFrameWidth() : 4;
}
TdxDockControlPainterClass TdxDockingController::PainterClass(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  // GetPainterClass may work out and cache the class in the manager, so this const getter can
  // change the manager's state.
  return m ? m->GetPainterClass() : TdxDockControlPainter::StaticClass();
}
const TdxDockingManager* TdxDockingController::DefaultSitesPropertiesManager(TCustomForm* f) const {
  TdxDockingManager* m = FindManager(f);
  // Null has two meanings for the caller: there is no manager, or the manager found has its
  // default site properties switched off.
  return m && m->UseDefaultSitesProperties() ? m : nullptr;
}

// ---- lookups and the active dock control ---------------------------------------------------

TdxCustomDockControl* TdxDockingController::DockControlFromHandle(HWND wnd, HWND requiredWnd) const {
  // Walks from the window up through its parents. Without requiredWnd the innermost dock control
  // is the answer; with it, inner dock controls are passed over until the one that owns
  // requiredWnd is reached. Null means the walk ran out of windows.
  for (HWND h = wnd; h; h = GetParent(h)) {
    // Replaces the window by the one PopupOwnerWindowOf names for it, so the walk can go on where
    // GetParent alone would not lead; a null answer ends it.
    h = PopupOwnerWindowOf(h);
    if (!h) break;
    auto* c = dynamic_cast<TdxCustomDockControl*>(FindControl(h));
    if (c && (!requiredWnd || requiredWnd == h)) return c;
  }
  return nullptr;
}

TdxCustomDockControl* TdxDockingController::DockControlAtPos(TPoint p) const {
  return DockControlFromHandle(WindowFromPoint(POINT{p.X, p.Y}));
}

TdxDockSite* TdxDockingController::DockSiteAtPos(TPoint p) const {
  for (TdxCustomDockControl* c : dockControls_) {
    auto* site = dynamic_cast<TdxDockSite*>(c);
    // Only self-sizing sites that already have a window are considered, since the band is measured
    // from the window's rectangle.
    if (!site || !site->AutoSize() || !site->HandleAllocated()) continue;
    TAlign a = site->Align();
    if (a != alTop && a != alBottom && a != alLeft && a != alRight) continue;
    Integer width = site->DockZonesWidth();
    Integer thickness = a == alLeft || a == alRight ? site->Width() : site->Height();
    // A site thicker than the zone width is skipped; only an empty or very thin one needs a band
    // wider than itself to be hit.
    if (thickness > width) continue;
    RECT wr;
    GetWindowRect(site->Handle(), &wr);
    // The band grows from the site's outer edge inwards. With a zone width of 20, an alLeft site
    // of width 0 at x = 100 answers for x from 100 to 119, and an alRight site whose right edge is
    // 500 for 480 to 499.
    TRect band = wr;
    switch (a) {
      case alTop: band.Bottom = band.Top + width; break;
      case alBottom: band.Top = band.Bottom - width; break;
      case alLeft: band.Right = band.Left + width; break;
      default: band.Left = band.Right - width; break;
    }
    // The point is in screen coordinates, as GetWindowRect gives them. Left and top edges belong
    // to the band, right and bottom do not. Where bands overlap, the site registered first wins.
    if (p.X >= band.Left && p.X < band.Right && p.Y >= band.Top && p.Y < band.Bottom) return site;
  }
  return nullptr;
}

bool TdxDockingController::IsFocusInside(TdxCustomDockControl* c) const {
  // Passing the control's own handle makes a container count as focused even if the focus is in a
  // dock control nested inside it.
  return c && c->HandleAllocated() && DockControlFromHandle(GetFocus(), c->Handle()) == c;
}

// Activates the container first and then the control itself. Example: A is active and C sits in
// tab container T, which sits in a site. The inner call makes T active and tells A and T with
// false as the second argument; then C becomes active, and A and C are told with true. The
// manager's event fires once, for C.
void TdxDockingController::SetActiveDockControl(TdxCustomDockControl* c) {
  if (activeDockControl_ == c) return;
  // True only for the first call of a nested chain. It goes to DoActiveChanged and decides whether
  // the manager's event is raised.
  bool outermost = activationCount_ == 0;
  ++activationCount_;
  {
    Finally restore{[&] { --activationCount_; }};
    // Read before the recursion, which changes activeDockControl_; read later, it would name the
    // container and not the control that was active at the start.
    TdxCustomDockControl* old = activeDockControl_;
    // The handlers may free either control (or their forms) or activate another.
    TdxDockingWork useNew(c), useOld(old);
    if (c && c->ParentDockControl() && !dynamic_cast<TdxDockSite*>(c->ParentDockControl()))
      SetActiveDockControl(c->ParentDockControl());
    // Null is accepted and clears the active control. If c refuses activation or was freed by a
    // handler meanwhile, the state reached so far stays as it is.
    if (!c || (!c->IsFreed() && c->CanActive())) {
      activeDockControl_ = c;
      if (old && !old->IsFreed()) old->DoActiveChanged(false, outermost);
      // The active control is compared again after each round of handlers: if one of them
      // activated another control, the rest of the notices for c are dropped.
      if (c && activeDockControl_ == c && !c->IsFreed()) c->DoActiveChanged(true, outermost);
      if (c && c != old && outermost && activeDockControl_ == c && !c->IsFreed())
        if (TdxDockingManager* m = FindManager(c->ParentForm()); m && m->OnActiveDockControlChanged)
          m->OnActiveDockControlChanged(m);
    }
  }
  activatingControl_ = nullptr;
}

LRESULT TdxDockingController::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  TdxDockingController* self = ControllerInstance();
  // The rest of the hook chain runs first, and its result is returned whatever happens below. A
  // negative code must be passed on without being handled, as the hook rules of Windows require.
  LRESULT result = CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
  if (!self || code < 0) return result;
  const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
  bool appActive = Application && Application->Active();
  // Focus messages that arrive while SetActiveDockControl is running are ignored, because its
  // handlers can move the focus themselves and would start it again.
  if (msg->message == WM_SETFOCUS && self->activationCount_ == 0) {
    TdxCustomDockControl* d = self->DockControlFromHandle(msg->hwnd);
    if (appActive && d && d->HandleAllocated() && d != self->activatingControl_) self->SetActiveDockControl(d);
  } else if (msg->message == WM_KILLFOCUS && self->activationCount_ == 0) {
    TdxCustomDockControl* d = self->DockControlFromHandle(msg->hwnd);
    if (appActive && d && d == self->activeDockControl_ && d != self->activatingControl_) {
      // For WM_KILLFOCUS, wParam is the window about to get the focus. If that window lies in the
      // same dock control, the focus only moves inside it and the control stays active.
      if (self->DockControlFromHandle(reinterpret_cast<HWND>(msg->wParam)) != d) self->SetActiveDockControl(nullptr);
    }
  } else if (msg->message == WM_ACTIVATEAPP) {
    auto* form = dynamic_cast<TCustomForm*>(FindControl(msg->hwnd));
    // Applies to forms under design only: their float forms disappear while another application is
    // in front and come back with this one.
    if (form && !dynamic_cast<TdxFloatForm*>(form) && form->ComponentState().Contains(csDesigning)) {
      if (msg->wParam)
        self->ShowFloatForms(nullptr);
      else
        self->HideFloatForms(nullptr);
    }
    // A zero wParam means the application is losing activation; a drag or a resize is cancelled
    // then and not left half done.
    if (!msg->wParam) {
      self->CancelDocking();
      self->CancelResizing();
    }
    // Repainted on both gain and loss of activation.
    if (TdxCustomDockControl* a = self->activeDockControl_) a->RepaintNC();
  } else if (msg->message == WM_WINDOWPOSCHANGING) {
    // Float forms are hidden and shown with their form; a form shown for the first time
    // after loading dock controls renews their layout.
    auto* form = dynamic_cast<TCustomForm*>(FindControl(msg->hwnd));
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg->lParam);
    if (form && pos && !dynamic_cast<TdxFloatForm*>(form)) {
      // The flags tell what the pending position change will do to the form. Float forms are left
      // out above, so hiding one does not set off this handling for itself.
      if (pos->flags & SWP_HIDEWINDOW) self->HideFloatForms(form);
      if (pos->flags & SWP_SHOWWINDOW) {
        self->ShowFloatForms(form);
        self->FormShown(form);
      }
    }
  }
  return result;
}

// ---- the update bracket and deferred frame work --------------------------------------------

void TdxDockingController::BeginUpdateNC() {
  // Ignored during a recalculation, as is EndUpdateNC, so that a bracket opened and closed by a
  // control being recalculated cannot start RunDeferredWork inside itself.
  if (recalculatingControl_) return;
  ++updateCount_;
}

void TdxDockingController::EndUpdateNC() {
  if (recalculatingControl_) return;
  // Brackets nest: after two Begin calls the first End only lowers the count from 2 to 1, and the
  // second runs the work. An End without a Begin is ignored, so the count does not go below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) RunDeferredWork();
}

namespace {
// The deferred order: controls that are not auto-hidden first, then parents before children,
// then by child index. Keys are computed once per control, not per comparison.
struct DeferredKey {
  bool autoHide;
  Integer depth, index;
  TdxCustomDockControl* control;
  // Example, as (autoHide, depth, index): (true, 0, 1), (false, 2, 0) and (false, 0, 3) come out
  // as (false, 0, 3), (false, 2, 0), (true, 0, 1).
  bool operator<(const DeferredKey& o) const {
    if (autoHide != o.autoHide) return !autoHide;
    if (depth != o.depth) return depth < o.depth;
    return index < o.index;
  }
};

void SortDeferred(std::vector<TdxCustomDockControl*>& list) {
  std::vector<DeferredKey> keys;
  keys.reserve(list.size());
  for (TdxCustomDockControl* c : list) keys.push_back({c->AutoHide(), c->Depth(), c->DockIndex(), c});
  // Stable, so controls with equal keys keep the order in which they were queued.
  std::stable_sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i) list[i] = keys[i].control;
}
}  // namespace

void TdxDockingController::RunDeferredWork() {
  // Recalculations happen with the count at 0, so no new ones are queued meanwhile: one sort
  // of the whole list gives the order (parents first).
  std::vector<TdxCustomDockControl*> recalc;
  // The queue is moved to a local and the set cleared before any control code runs, so requests
  // made from now on start with an empty queue.
  recalc.swap(recalculateList_);
  recalculateSet_.clear();
  SortDeferred(recalc);
  for (TdxCustomDockControl* c : recalc) {
    // While this is set, CanPaintNC queues painting although the update count is 0, and nested
    // update brackets do nothing.
    recalculatingControl_ = c;
    c->RecalculateNC(false);
    recalculatingControl_ = nullptr;
  }
  std::vector<TdxCustomDockControl*> inval;
  // Taken only after the recalculations, so that the paint requests they queued are included in
  // this pass.
  inval.swap(invalidateList_);
  invalidateSet_.clear();
  std::unordered_set<TdxCustomDockControl*> redrawOff;
  redrawOff.swap(redrawOffSet_);
  SortDeferred(inval);
  // Redraw comes back for every control that lost it, visible or not: switching redraw off
  // clears the window's visible style, so visibility is judged by the control, not the window.
  // Turning redraw on shows the window again, so a control hidden meanwhile is hidden anew.
  for (TdxCustomDockControl* c : redrawOff) {
    if (!c->HandleAllocated()) continue;
    // Undoes the WM_SETREDRAW sent by CanRecalculateNC. It comes before the redraws below, which
    // would have no effect on a window with redraw still off.
    SendMessage(c->Handle(), WM_SETREDRAW, TRUE, 0);
    if (!c->Visible()) ShowWindow(c->Handle(), SW_HIDE);
  }
  // The window parents of dock sites are invalidated once each, however many sites they hold.
  // A control inside a window already redrawn with its children is redrawn by it (in a deep
  // tree each redraw would walk the whole subtree again).
  std::vector<HWND> siteParents;
  std::unordered_set<TWinControl*> redrawn;
  // Starts at the parent, so a control does not find itself. It relies on the sort above, which
  // puts parents before children.
  auto insideRedrawn = [&](TdxCustomDockControl* c) {
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
      if (redrawn.count(p)) return true;
    return false;
  };
  for (TdxCustomDockControl* c : inval) {
    if (!c->Visible()) continue;
    if (!redrawOff.count(c)) {
      // A control that only asked to paint kept its redraw on, so invalidating its frame is
      // enough.
      c->InvalidateNC(false);
    } else if (c->HandleAllocated()) {
      // Recorded even if it is then skipped, since its area is covered by the ancestor's redraw
      // just the same.
      redrawn.insert(c);
      if (insideRedrawn(c)) continue;
      RedrawWindow(c->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      if (dynamic_cast<TdxDockSite*>(c) && c->Parent() && c->Parent()->HandleAllocated()) {
        HWND parent = c->Parent()->Handle();
        if (std::find(siteParents.begin(), siteParents.end(), parent) == siteParents.end())
          siteParents.push_back(parent);
      }
    }
  }
  for (HWND parent : siteParents)
    RedrawWindow(parent, nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// True lets the caller paint now. False means the request is queued and the caller must not paint;
// RunDeferredWork sees to it, and repeated requests count once.
bool TdxDockingController::CanPaintNC(TdxCustomDockControl* c) {
  if (updateCount_ == 0 && !recalculatingControl_) return true;
  if (invalidateSet_.insert(c).second) invalidateList_.push_back(c);
  return false;
}

// The same contract for zones: on false the caller leaves its zones alone, and EndZoneUpdate
// rebuilds them for the whole tree.
bool TdxDockingController::CanUpdateZones(TdxCustomDockControl* c) {
  if (zoneUpdateCount_ == 0) return true;
  if (zoneSet_.insert(c).second) zoneList_.push_back(c);
  return false;
}

void TdxDockingController::EndZoneUpdate() {
  // Only the outermost End does the work. The count is 0 from here on, so CanUpdateZones answers
  // true to the updates made below.
  if (--zoneUpdateCount_ > 0) return;
  std::vector<TdxCustomDockControl*> asked;
  asked.swap(zoneList_);
  zoneSet_.clear();
  std::vector<TdxCustomDockControl*> tops;
  std::unordered_set<TdxCustomDockControl*> seen;
  for (TdxCustomDockControl* c : asked) {
    while (c->ParentDockControl()) c = c->ParentDockControl();
    // Requests are reduced to one per tree: three panels of the same site that asked separately
    // give a single rebuild from the top.
    if (seen.insert(c).second) tops.push_back(c);
  }
  // A move that took a part of a tree out of its site (undocked, floated, docked to another
  // site) with a control inside it auto-hidden on its own left that control on the site's bar.
  for (TdxCustomDockControl* top : tops)
    if (auto* site = dynamic_cast<TdxDockSite*>(top); site && !site->IsFreed()) site->ReleaseControlsApart();
  // A second loop on purpose: controls are released from all the sites before any zones are made,
  // so no zones are built from a tree that is still changing.
  for (TdxCustomDockControl* top : tops) {
    top->UpdateDockZones();
    top->UpdateResizeZones();
  }
}

bool TdxDockingController::CanRecalculateNC(TdxCustomDockControl* c) {
  // Tests the count alone, unlike CanPaintNC: a recalculation asked for during RunDeferredWork,
  // when the count is 0, is done at once and not queued.
  if (updateCount_ == 0) return true;
  // The set lets redraw be switched off once per bracket, however often the control asks.
  // RunDeferredWork uses the same set to switch it on again.
  if (redrawOffSet_.insert(c).second && c->HandleAllocated()) SendMessage(c->Handle(), WM_SETREDRAW, FALSE, 0);
  if (recalculateSet_.insert(c).second) recalculateList_.push_back(c);
  if (invalidateSet_.insert(c).second) invalidateList_.push_back(c);
  return false;
}

// ---- deferred free -------------------------------------------------------------------------

void TdxDockingController::DestroyLater(TdxCustomDockControl* c) {
  destroyList_.push_back(c);
  // Posted, not sent, so the control outlives the code now running, which may be one of its own
  // methods.
  PostMessage(window_, DXM_DOCK_DESTROYCONTROLS, 0, 0);
}

void TdxDockingController::ProcessDestroyList() {
  // The list is read afresh on each turn and the entry removed before Free, because freeing one
  // control can free others, which UnregisterDockControl then takes out of the list.
  while (!destroyList_.empty()) {
    TdxCustomDockControl* c = destroyList_.back();
    destroyList_.pop_back();
    if (!c->ComponentState().Contains(csDestroying)) c->Free();
  }
}

// ---- manager changes -----------------------------------------------------------------------

bool TdxDockingController::Matches(TdxCustomDockControl* c, TCustomForm* form) const {
  // A null form matches every control, and so does a manager that has no form of its own.
  // Otherwise the control must be on the form of the manager found.
  if (!form) return true;
  TdxDockingManager* m = FindManager(form);
  if (!m || !m->ParentForm()) return true;
  return c->ParentForm() == m->ParentForm();
}

void TdxDockingController::ApplyManagerChanges(TCustomForm* form) {
  // The zone bracket encloses the frame bracket: when the inner block ends, the deferred frame
  // work runs first, and the zones are made afterwards. The four updates below open brackets of
  // their own, which only raise the count.
  InZoneUpdate([&] {
    BeginUpdateNC();
    applying_ = true;
    // Runs on an exception too, so the update count cannot stay raised and hold back all later
    // painting.
    Finally restore{[&] { applying_ = false; EndUpdateNC(); }};
    UpdateColors(form);
    UpdateFonts(form);
    UpdateOptions(form);
    UpdatePainters(form, false);
  });
}

// A snapshot, because handlers called in a loop may register or free controls and so change
// dockControls_ under it. The weak references show which controls have gone since.
std::vector<TWeakRef<TdxCustomDockControl>> TdxDockingController::ControlsNow() const {
  return std::vector<TWeakRef<TdxCustomDockControl>>(dockControls_.begin(), dockControls_.end());
}

// Null for a control already deleted and for one that is marked as freed but still in memory;
// callers skip both.
TdxCustomDockControl* TdxDockingController::Live(const TWeakRef<TdxCustomDockControl>& c) {
  TdxCustomDockControl* control = c.Get();
  return control && !control->IsFreed() ? control : nullptr;
}

void TdxDockingController::UpdateColors(TCustomForm* form) {
  BeginUpdateNC();
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow()) {
    TdxCustomDockControl* c = Live(each);
    if (!c || !Matches(c, form) || !c->ManagerColor()) continue;
    // Marks the change as coming from the manager, not from a user of the control; it must be
    // reset right after the call.
    c->settingManagerValue_ = true;
    // Looked up by the control's own form, since a null form argument runs over controls of
    // several forms.
    c->SetColor(Color(c->ParentForm()));
    c->settingManagerValue_ = false;
  }
  EndUpdateNC();
  InvalidateFrames(form, false);
}

void TdxDockingController::UpdateFonts(TCustomForm* form) {
  BeginUpdateNC();
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow()) {
    TdxCustomDockControl* c = Live(each);
    // Controls being destroyed are left out here, before their font is touched.
    if (!c || !Matches(c, form) || !c->ManagerFont() || c->IsDestroying()) continue;
    c->settingManagerValue_ = true;
    c->Font()->Assign(Font(c->ParentForm()));
    c->settingManagerValue_ = false;
  }
  EndUpdateNC();
  // A new font can change the size of a caption, so frames are calculated again; for a colour,
  // invalidating them is enough.
  RecalculateFrames(form);
}

void TdxDockingController::UpdateOptions(TCustomForm* form) {
  SetFloatFormsOnTop(nullptr, Options(form).Contains(doFloatingOnTop));
  UpdateLayoutForForm(form);
  RecalculateFrames(form);
}

void TdxDockingController::UpdatePainters(TCustomForm* form, bool resetDefaults) {
  BeginUpdateNC();
  // Null if all managers are meant, either because no form was given or because no manager exists.
  TdxDockingManager* own = form ? FindManager(form) : nullptr;
  // (A manager whose form a handler freed is left alone: it goes with the form.)
  for (TdxDockingManager* m : managers_)
    if (!m->IsFreed() && (!own || m == own)) m->ReleasePainterClass();
  // All painters are released before any class is asked for again, so no control goes on with a
  // painter of the old class. The bracket holds back painting in between.
  for (TdxCustomDockControl* c : dockControls_)
    if (Matches(c, form)) c->ReleasePainter();
  std::vector<TWeakRef<TdxDockingManager>> managers(managers_.begin(), managers_.end());
  for (const TWeakRef<TdxDockingManager>& each : managers) {
    TdxDockingManager* m = each.Get();
    if (!m || m->IsFreed() || (own && m != own)) continue;
    TdxDockControlPainterClass cls = m->GetPainterClass();
    if (resetDefaults) {
      // A temporary painter without an owner control, made only to give the manager the default
      // colour and font of the new style.
      TOwnedPtr<TdxDockControlPainter> view = CreateDockControlPainter(cls, nullptr);
      view->InitManagerColor(m);
      view->InitManagerFont(m);
    }
  }
  EndUpdateNC();
  RecalculateFrames(form);
}

void TdxDockingController::UpdateLayoutForForm(TCustomForm* form) {
  // Each control's update passes every level above it: the zones of each tree are made once.
  InZoneUpdate([&] {
    for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow())
      if (TdxCustomDockControl* c = Live(each))
        if (Matches(c, form) && !c->IsDestroying() && !c->IsUpdateLayoutLocked()) c->UpdateLayout();
  });
}

// A frame recalculated realigns the control's children, whose handlers may free others.
void TdxDockingController::RecalculateFrames(TCustomForm* form) {
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow())
    if (TdxCustomDockControl* c = Live(each); c && Matches(c, form)) c->NCChanged();
}

void TdxDockingController::InvalidateFrames(TCustomForm* form, bool recalculate) {
  // Goes over a snapshot too, as RecalculateFrames does, with freed controls skipped.
  for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow())
    if (TdxCustomDockControl* c = Live(each); c && Matches(c, form)) c->InvalidateNC(recalculate);
}

// Remembers a form whose layout is to be renewed when it is first shown; a second call for the
// same form adds nothing.
void TdxDockingController::FormLoaded(TCustomForm* form) {
  if (std::find(loadedForms_.begin(), loadedForms_.end(), form) == loadedForms_.end()) loadedForms_.push_back(form);
}

void TdxDockingController::ForgetLoadedForm(TCustomForm* form) {
  loadedForms_.erase(std::remove(loadedForms_.begin(), loadedForms_.end(), form), loadedForms_.end());
}

void TdxDockingController::FormShown(TCustomForm* form) {
  auto it = std::find(loadedForms_.begin(), loadedForms_.end(), form);
  if (it == loadedForms_.end()) return;
  // Removed before the layout is updated, so that each loading is answered once and a show message
  // during the update finds nothing to do.
  loadedForms_.erase(it);
  UpdateLayoutForForm(form);
}

// ---- the docking manager -------------------------------------------------------------------

TdxDockingManager::TdxDockingManager(TComponent* owner) : TComponent(owner) {
  floatProperties_ = MakeOwned<TdxFloatDockSiteProperties>(this);
  horizProperties_ = MakeOwned<TdxSideContainerDockSiteProperties>(this);
  vertProperties_ = MakeOwned<TdxSideContainerDockSiteProperties>(this);
  tabProperties_ = MakeOwned<TdxTabContainerDockSiteProperties>(this);
  font_ = MakeOwned<TFont>(*this);
  // Changes made to the font during construction have no effect outside, because FontChanged tests
  // registered_, which is set last.
  font_->OnChange = [this](TObject*) { FontChanged(); };
  lookAndFeel_ = MakeOwned<TcxLookAndFeel>(this);
  lookAndFeel_->OnLookAndFeelChanged = [this](TcxLookAndFeel*, const TcxLookAndFeelValues&) {
    // With any other view style the look and feel does not choose the painter, so its changes are
    // ignored.
    if (viewStyle_ == vsUseLookAndFeel && registered_) DockingController()->UpdatePainters(ParentForm(), true);
  };
  // Must come after the members above are made: registering applies the manager's colour, font,
  // options and painter to the controls at once. If it raises, registered_ stays false and the
  // controller does not keep this manager.
  DockingController()->RegisterManager(this);  // raises for a second manager on the form
  registered_ = true;
}

TdxDockingManager::~TdxDockingManager() {
  if (registered_) DockingController()->UnregisterManager(this);
}

void TdxDockingManager::Withdraw() {
  TComponent::Withdraw();
  if (!registered_) return;
  // Cleared before the call, so the destructor does not unregister a second time and later font or
  // image changes no longer reach the controller.
  registered_ = false;
  DockingController()->UnregisterManager(this);
}

// Null if the owner is not a form. Such a manager's changes go to all controls, as Matches treats
// a null form.
TCustomForm* TdxDockingManager::ParentForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

void TdxDockingManager::Loaded() {
  TComponent::Loaded();
  // ApplyManagerChanges below already renews the layout, so the form need not do it again when it
  // is first shown.
  DockingController()->ForgetLoadedForm(ParentForm());
  DockingController()->ApplyManagerChanges(ParentForm());
}

void TdxDockingManager::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  // The notification moves from the old list to the new one, so that Notification is told when the
  // list in use is freed, and not about one no longer used.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (images_) images_->FreeNotification(this);
  if (registered_) DockingController()->RecalculateFrames(ParentForm());
}

void TdxDockingManager::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  // The image list is owned elsewhere; dropping the pointer here keeps the frames from drawing
  // with a freed list.
  if (operation == opRemove && c == images_) {
    images_ = nullptr;
    if (registered_) DockingController()->RecalculateFrames(ParentForm());
  }
}

void TdxDockingManager::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  // While the form loads, the value is only stored; Loaded then applies everything in one pass.
  if (!ComponentState().Contains(csLoading)) DockingController()->UpdateColors(ParentForm());
}

void TdxDockingManager::FontChanged() {
  if (registered_ && !ComponentState().Contains(csLoading)) DockingController()->UpdateFonts(ParentForm());
}

void TdxDockingManager::SetOptions(TdxDockingOptions v) {
  options_ = v;
  if (!ComponentState().Contains(csLoading)) DockingController()->UpdateOptions(ParentForm());
}

void TdxDockingManager::SetDockZonesWidth(Integer v) {
  dockZonesWidth_ = v;
  DockingController()->UpdateLayoutForForm(ParentForm());
}

void TdxDockingManager::SetResizeZonesWidth(Integer v) {
  resizeZonesWidth_ = v;
  DockingController()->UpdateLayoutForForm(ParentForm());
}

void TdxDockingManager::SetViewStyle(TdxDockingViewStyle v) {
  viewStyle_ = v;
  // The style must be stored first: UpdatePainters has the manager drop its painter class and then
  // asks for it again, which reads viewStyle_. The event comes after the controls have been
  // updated.
  DockingController()->UpdatePainters(ParentForm(), true);
  if (OnViewChanged) OnViewChanged(this);
}

TdxDockControlPainterClass TdxDockingManager::GetPainterClass() {
  // The class is worked out once and kept until ReleasePainterClass, so a change to anything the
  // choice depends on must go through UpdatePainters.
  if (painterClass_) return painterClass_;
  switch (viewStyle_) {
    case vsNET: painterClass_ = TdxDockControlNETPainter::StaticClass(); break;
    case vsOffice11: painterClass_ = TdxDockControlOfficePainter::StaticClass(); break;
    case vsXP: painterClass_ = TdxDockControlXPPainter::StaticClass(); break;
    case vsUseLookAndFeel:
      // Native style counts only if themes are available; otherwise the kind decides. For example,
      // lfUltraFlat gives the NET painter, and a kind not listed gives the base one.
      if (lookAndFeel_->NativeStyle() && AreThemesAvailable()) {
        painterClass_ = TdxDockControlXPPainter::StaticClass();
      } else {
        switch (lookAndFeel_->Kind()) {
          case lfFlat:
          case lfUltraFlat: painterClass_ = TdxDockControlNETPainter::StaticClass(); break;
          case lfOffice11: painterClass_ = TdxDockControlOfficePainter::StaticClass(); break;
          default: painterClass_ = TdxDockControlPainter::StaticClass(); break;
        }
      }
      break;
    default: painterClass_ = TdxDockControlPainter::StaticClass(); break;
  }
  return painterClass_;
}

// ---- the frame bitmap ----------------------------------------------------------------------

TCanvas* TdxDockingController::PrepareFrameBitmap(const TRect& r) {
  if (!frameBitmap_) frameBitmap_ = MakeOwned<TBitmap>(*this);
  // One bitmap is shared by all frames and does not shrink. Spare room of 100 avoids a new size at
  // each small step: at 300 by 40, a request for 350 by 30 makes it 450 by 130. The content is not
  // cleared, so the caller must paint all it uses.
  if (frameBitmap_->Width() < r.Width() || frameBitmap_->Height() < r.Height())
    frameBitmap_->SetSize(std::max(frameBitmap_->Width(), r.Width() + 100),
                          std::max(frameBitmap_->Height(), r.Height() + 100));
  return frameBitmap_->Canvas();
}

// Null until PrepareFrameBitmap has been called once.
TCanvas* TdxDockingController::FrameCanvas() const { return frameBitmap_ ? frameBitmap_->Canvas() : nullptr; }

// ---- default site properties ---------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TdxCustomDockControlProperties)
KORVAN_IMPLEMENT_CLASS(TdxLayoutDockSiteProperties)
KORVAN_IMPLEMENT_CLASS(TdxFloatDockSiteProperties)
KORVAN_IMPLEMENT_CLASS(TdxSideContainerDockSiteProperties)
KORVAN_IMPLEMENT_CLASS(TdxTabContainerDockSiteProperties)

void TdxCustomDockControlProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TdxCustomDockControlProperties*>(source);
  if (!s) {
    // The base class deals with a source of another kind.
    TPersistent::Assign(source);
    return;
  }
  AllowDock = s->AllowDock;
  AllowDockClients = s->AllowDockClients;
  AllowFloating = s->AllowFloating;
  CaptionButtons = s->CaptionButtons;
  Dockable = s->Dockable;
  ImageIndex = s->ImageIndex;
  ShowCaption = s->ShowCaption;
  Color = s->Color;
  ManagerColor = s->ManagerColor;
  ManagerFont = s->ManagerFont;
  ShowHint = s->ShowHint;
  Hint = s->Hint;
  Tag = s->Tag;
}

void TdxCustomDockControlProperties::AssignTo(TPersistent* dest) {
  auto* c = dynamic_cast<TdxCustomDockControl*>(dest);
  if (!c) {
    TPersistent::AssignTo(dest);
    return;
  }
  c->SetAllowDock(AllowDock);
  c->SetAllowDockClients(AllowDockClients);
  c->SetAllowFloating(AllowFloating);
  // The caption is not among these properties; the control's own is emptied.
  c->SetCaption(String());
  c->SetCaptionButtons(CaptionButtons);
  c->SetDockable(Dockable);
  c->SetImageIndex(ImageIndex);
  c->SetShowCaption(ShowCaption);
  // The stored colour is applied only if the control is not to follow the manager.
  if (!ManagerColor) c->SetColor(Color);
  c->SetHint(Hint);
  c->SetManagerColor(ManagerColor);
  c->SetManagerFont(ManagerFont);
  c->SetShowHint(ShowHint);
  c->SetTag(Tag);
}

void TdxTabContainerDockSiteProperties::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TdxTabContainerDockSiteProperties*>(source)) {
    TabsPosition = s->TabsPosition;
    TabsScroll = s->TabsScroll;
  }
  // Called for any source: properties of another site kind still pass on the common values, while
  // the tab settings here keep theirs.
  TdxCustomDockControlProperties::Assign(source);
}

void TdxTabContainerDockSiteProperties::AssignTo(TPersistent* dest) {
  // A control that is not a tab container skips this part and gets only the common values from the
  // base method.
  if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(dest)) {
    tc->SetTabsPosition(TabsPosition);
    tc->SetTabsScroll(TabsScroll);
  }
  TdxCustomDockControlProperties::AssignTo(dest);
}

}  // namespace korvan
