// Zone upkeep of dock controls (which drop and resize zones each control offers), drag docking
// and resizing with their previews on the screen, the keys and cancelling of a drag, and the
// resize cursor.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/dxDockPanel.h"
#include "docking/internal/dxDockZones.h"
#include "rtl/Finally.h"
#include "user/Windows.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

// ---- zone lists ----------------------------------------------------------------------------

namespace {
// Zones freed while a drag or resize runs are kept until it ends: the drag still names one.
std::vector<std::unique_ptr<TdxZone>>& RetiredZones() {
  static std::vector<std::unique_ptr<TdxZone>> zones;
  return zones;
}

// Outside a drag or resize, clear() destroys the zones at once. During one, ownership first moves
// to the retired list and clear() drops just the emptied pointers, so the raw pointers in
// dockingZone_ and resizeZone_ stay valid although the lists are rebuilt.
void ClearZones(TdxZoneList& list) {
  TdxDockingController* c = DockingController();
  if (c->DockingControl() || c->ResizingControl())
    for (auto& z : list) RetiredZones().push_back(std::move(z));
  list.clear();
}

}  // namespace

void TdxCustomDockControl::FreeZones() {
  ClearZones(dockZones_);
  ClearZones(resizeZones_);
}

// Takes ownership of the zone and puts it in front. GetDockZoneAtPos searches from the front, so
// where zones overlap the one inserted last wins, and the order of the insertions in the
// CreateDockZones methods is an order of priority, lowest first.
void TdxCustomDockControl::InsertDockZone(TdxZone* zone) { dockZones_.insert(dockZones_.begin(), std::unique_ptr<TdxZone>(zone)); }
void TdxCustomDockControl::InsertResizeZone(TdxZone* zone) {
  resizeZones_.insert(resizeZones_.begin(), std::unique_ptr<TdxZone>(zone));
}

// The children as the zones of each are made: a handler of one may free or move the others.
namespace {
// The child pointers are copied before the first call, because fn may change the child list while
// it runs. A child that was freed or went to another parent meanwhile is passed over, and the walk
// stops once c itself is freed.
template <class F>
void ForEachChildNow(TdxCustomDockControl* c, F&& fn) {
  std::vector<TdxCustomDockControl*> children;
  for (Integer i = 0; i < c->ChildCount(); ++i) children.push_back(c->Children(i));
  for (TdxCustomDockControl* child : children) {
    if (c->IsFreed()) return;
    if (!child->IsFreed() && child->ParentDockControl() == c) fn(child);
  }
}
}  // namespace

// Rebuilds the list from nothing: the zones of this control, then those its ancestors offer over
// it, then the changes of the handlers, then the same for the children. Handlers can free the
// control, hence the checks after them.
void TdxCustomDockControl::UpdateDockZones() {
  if (IsDestroying() || IsFreed() || !Controller()->CanUpdateZones(this)) return;
  TdxDockingWork work(this);
  ClearZones(dockZones_);
  // The width shrinks on the way up, so that outer zones leave room for inner ones. With a full
  // width of 12 and a depth of 3 the control gets 12, its parent 8 and its grandparent 4. The
  // ancestors' narrower zones are inserted later and so are found first. The depth is a divisor
  // and must not be zero.
  Integer full = DockZonesWidth(), depth = Depth(), width = full;
  for (TdxCustomDockControl* c = this; c; c = c->ParentDockControl()) {
    c->CreateDockZones(this, width);
    width -= full / depth;
  }
  if (OnUpdateDockZones) OnUpdateDockZones(this, dockZones_);
  if (IsFreed()) return;
  if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnUpdateDockZones)
    m->OnUpdateDockZones(this, dockZones_);
  if (IsFreed()) return;
  ForEachChildNow(this, [](TdxCustomDockControl* child) { child->UpdateDockZones(); });
}

// Unlike dock zones, which the whole chain of parents contributes to, the built-in resize zones
// come from a single host. They are still stored in this control's list, where GetResizeZoneAtPos
// looks for them.
void TdxCustomDockControl::UpdateResizeZones() {
  if (IsDestroying() || IsFreed() || !Controller()->CanUpdateZones(this)) return;
  TdxDockingWork work(this);
  ClearZones(resizeZones_);
  // The first host found wins, so the order is a priority: a control for which both
  // SideContainer() and TabContainer() answer is resized through the side container. A control
  // with no such host makes its own zones.
  TdxCustomDockControl* host = AutoHideControl();
  if (!host) host = AutoSizeHostSite();
  if (!host) host = SideContainer();
  if (!host) host = TabContainer();
  if (!host) host = this;
  host->CreateResizeZones(this);
  if (OnUpdateResizeZones) OnUpdateResizeZones(this, resizeZones_);
  if (IsFreed()) return;
  if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnUpdateResizeZones)
    m->OnUpdateResizeZones(this, resizeZones_);
  if (IsFreed()) return;
  ForEachChildNow(this, [](TdxCustomDockControl* child) { child->UpdateResizeZones(); });
}

// The zones belong to this control as their owner but go into the list of the control given, which
// may be a descendant: UpdateDockZones calls this on the control and on its ancestors with the
// same argument.
void TdxCustomDockControl::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  auto edge = [&](auto validate, auto make) {
    // The zone is made by a callback so that nothing is allocated when validation refuses it; a
    // zone that is made goes straight to the list that owns it.
    if (validate(this, control)) control->InsertDockZone(make());
  };
  edge(&TdxLeftZone::ValidateDockZone, [&] { return new TdxLeftZone(this, width, zkDock); });
  edge(&TdxRightZone::ValidateDockZone, [&] { return new TdxRightZone(this, width, zkDock); });
  edge(&TdxTopZone::ValidateDockZone, [&] { return new TdxTopZone(this, width, zkDock); });
  edge(&TdxBottomZone::ValidateDockZone, [&] { return new TdxBottomZone(this, width, zkDock); });
}

// As for dock zones, this control owns the zones and the one given stores them. Insertion at the
// front reverses the order below, so a hit test tries top, bottom, left and right, which matters
// at corners where two zones meet.
void TdxCustomDockControl::CreateResizeZones(TdxCustomDockControl* control) {
  Integer w = ResizeZonesWidth();
  auto add = [&](bool valid, auto make) {
    if (valid) control->InsertResizeZone(make());
  };
  // The control given decides the kind of zone, while validation looks at this one. The two differ
  // when a container or site makes the zones for something it holds.
  if (control->AutoHide() && control->AutoHideHostSite()) {
    add(TdxAutoHideRightZone::ValidateResizeZone(this), [&] { return new TdxAutoHideRightZone(this, w, zkResize); });
    add(TdxAutoHideLeftZone::ValidateResizeZone(this), [&] { return new TdxAutoHideLeftZone(this, w, zkResize); });
    add(TdxAutoHideBottomZone::ValidateResizeZone(this), [&] { return new TdxAutoHideBottomZone(this, w, zkResize); });
    add(TdxAutoHideTopZone::ValidateResizeZone(this), [&] { return new TdxAutoHideTopZone(this, w, zkResize); });
  } else {
    add(TdxRightZone::ValidateResizeZone(this), [&] { return new TdxRightZone(this, w, zkResize); });
    add(TdxLeftZone::ValidateResizeZone(this), [&] { return new TdxLeftZone(this, w, zkResize); });
    add(TdxBottomZone::ValidateResizeZone(this), [&] { return new TdxBottomZone(this, w, zkResize); });
    add(TdxTopZone::ValidateResizeZone(this), [&] { return new TdxTopZone(this, w, zkResize); });
  }
}

// Expects screen coordinates. A zone that contains the point but refuses the control does not end
// the search, so a wider zone behind it can still be chosen. The list keeps ownership of the
// result.
TdxZone* TdxCustomDockControl::GetDockZoneAtPos(TdxCustomDockControl* control, TPoint screen) {
  if (!control->Dockable()) return nullptr;
  for (auto& z : dockZones_)
    if (z->IsZonePoint(screen) && z->CanDock(control)) return z.get();
  return nullptr;
}

// The control's own zones come first, then those of its parents. The parent repeats the whole test
// with its own caption and buttons, so a point on a parent's caption ends the climb with no zone.
TdxZone* TdxCustomDockControl::GetResizeZoneAtPos(TPoint screen) {
  if (!HandleAllocated() || !CanResizeAtPos(ScreenToClient(screen))) return nullptr;
  for (auto& z : resizeZones_)
    if (z->IsZonePoint(screen)) return z.get();
  return parentDockControl_ ? parentDockControl_->GetResizeZoneAtPos(screen) : nullptr;
}

// The point is taken to window coordinates because the caption and button rectangles are compared
// in those. Captions and buttons are left out so that a press on them drags or clicks and does not
// begin a resize.
bool TdxCustomDockControl::CanResizeAtPos(TPoint client) {
  if (IsDesigning()) return false;
  TPoint w = ScreenToWindow(ClientToScreen(client));
  if (HasCaption() && captionRect_.Contains(w)) return false;
  for (const TRect* b : {&closeRect_, &hideRect_, &maximizeRect_})
    if (b->Contains(w)) return false;
  return true;
}

// Without a handler the new size is accepted; a handler refuses it by setting the last argument to
// false.
bool TdxCustomDockControl::CanResizing(Integer newWidth, Integer newHeight) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

// ---- zones each kind of control offers -----------------------------------------------------

void TdxLayoutDockSite::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  TdxCustomDockControl* sibling = SiblingDockControl();
  // A sibling docked as client stops this site from offering zones at all, its four edges
  // included.
  if (sibling && sibling->DockType() == dtClient) return;
  // At most one of the two client zones is made, the invisible one when the ordinary one is
  // refused. It is inserted ahead of the edge zones and so ends up behind them: near an edge the
  // edge wins.
  if (TdxClientZone::ValidateDockZone(this, control))
    control->InsertDockZone(new TdxClientZone(this, width));
  else if (TdxInvisibleClientZone::ValidateDockZone(this, control))
    control->InsertDockZone(new TdxInvisibleClientZone(this, width));
  TdxCustomDockControl::CreateDockZones(control, width);
}

void TdxDockSite::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  // An auto-sized site offers a client zone alone and returns before the edges are reached.
  if (AutoSize()) {
    if (TdxClientZone::ValidateDockZone(this, control))
      control->InsertDockZone(new TdxAutoSizeClientZone(this, width));
    else if (TdxInvisibleAutoSizeClientZone::ValidateDockZone(this, control))
      control->InsertDockZone(new TdxInvisibleAutoSizeClientZone(this, width));
    return;
  }
  if (TdxClientZone::ValidateDockZone(this, control))
    control->InsertDockZone(new TdxClientZone(this, width));
  else if (TdxInvisibleClientZone::ValidateDockZone(this, control))
    control->InsertDockZone(new TdxInvisibleClientZone(this, width));
  TdxCustomDockControl::CreateDockZones(control, width);
}

void TdxDockSite::CreateResizeZones(TdxCustomDockControl* control) {
  // The special zones are for a control held in an auto-sized site. There the site is what gets
  // validated and resized, since its size follows from what it holds; the site itself, or a site
  // of fixed size, gets the ordinary zones.
  if (!AutoSize() || control == this) {
    TdxCustomDockControl::CreateResizeZones(control);
    return;
  }
  Integer w = ResizeZonesWidth();
  if (TdxAutoSizeRightZone::ValidateResizeZone(this)) control->InsertResizeZone(new TdxAutoSizeRightZone(this, w, zkResize));
  if (TdxAutoSizeLeftZone::ValidateResizeZone(this)) control->InsertResizeZone(new TdxAutoSizeLeftZone(this, w, zkResize));
  if (TdxAutoSizeBottomZone::ValidateResizeZone(this))
    control->InsertResizeZone(new TdxAutoSizeBottomZone(this, w, zkResize));
  if (TdxAutoSizeTopZone::ValidateResizeZone(this)) control->InsertResizeZone(new TdxAutoSizeTopZone(this, w, zkResize));
}

void TdxTabContainerDockSite::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  bool captionArea = Options().Contains(doUseCaptionAreaToClientDocking);
  // Inserted before the edge and tab zones, this zone lies behind them and takes what they leave.
  // With the caption option the container's zone is inserted last instead, and is tried before the
  // others.
  if (!captionArea && TdxTabContainerZone::ValidateDockZone(this, control)) InsertDockZone(new TdxTabContainerZone(this));
  TdxCustomDockControl::CreateDockZones(control, width);
  if (TdxTabContainerTabZone::ValidateDockZone(this, control)) {
    // Each tab's zone goes to the front, the last tab's first: inserted together, not one by
    // one in front of all the others (a container of 10,000 tabs moved 50 million of them).
    std::vector<std::unique_ptr<TdxZone>> tabs;
    // The zone gets the index among all children, not among the valid ones: if child 1 of three is
    // not valid, zones are made for 0 and 2.
    for (Integer i = 0; i < ChildCount(); ++i)
      if (IsValidChild(Children(i))) tabs.emplace_back(new TdxTabContainerTabZone(this, i));
    // For tabs 0, 1 and 2 the list then starts with 2, 1, 0, just as three separate insertions at
    // the front would leave it.
    dockZones_.insert(dockZones_.begin(), std::make_move_iterator(tabs.rbegin()), std::make_move_iterator(tabs.rend()));
  }
  if (captionArea && TdxTabContainerZone::ValidateDockZone(this, control))
    InsertDockZone(new TdxTabContainerCaptionZone(this));
}

void TdxSideContainerDockSite::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  if (Options().Contains(doSideContainerCanInSideContainer)) TdxCustomDockControl::CreateDockZones(control, width);
}

void TdxSideContainerDockSite::CreateResizeZones(TdxCustomDockControl* control) {
  TdxCustomDockControl::CreateResizeZones(control);
  TdxCustomDockControl* item = control->SideContainerItem();
  // The extra zone is for the border between an item and the next valid one, so the last valid
  // item gets none: three valid items have two such borders. It is inserted after the ordinary
  // zones and is therefore found before them.
  if (!item || item->SideContainer() != this || NextValidChildIndex(item->DockIndex()) < 0) return;
  Integer w = ResizeZonesWidth();
  if (dynamic_cast<TdxHorizContainerDockSite*>(this))
    control->InsertResizeZone(new TdxHorizContainerZone(item, w, zkResize));
  else
    control->InsertResizeZone(new TdxVertContainerZone(item, w, zkResize));
}

void TdxFloatDockSite::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  // The inherited method is not called: a float site has no edge zones, and without the caption
  // option it offers nothing.
  if (Options().Contains(doUseCaptionAreaToClientDocking) && TdxFloatZone::ValidateDockZone(this, control))
    control->InsertDockZone(new TdxFloatZone(this));
}

void TdxDockPanel::CreateDockZones(TdxCustomDockControl* control, Integer width) {
  bool captionArea = Options().Contains(doUseCaptionAreaToClientDocking);
  // For a panel in a tab container the zone is made for the container, so the drop goes there and
  // not to the panel. If the container's zone is refused, or there is no container, the panel's
  // own client zone is tried.
  auto client = [&](bool caption) {
    TdxTabContainerDockSite* tc = TabContainer();
    if (tc && TdxTabContainerZone::ValidateDockZone(this, control))
      control->InsertDockZone(caption ? new TdxTabContainerCaptionZone(tc) : new TdxTabContainerZone(tc));
    else if (TdxClientZone::ValidateDockZone(this, control))
      control->InsertDockZone(caption ? new TdxDockPanelCaptionClientZone(this) : new TdxDockPanelClientZone(this));
  };
  // The client zone goes in before the edges to lie behind them, or after them to come first when
  // it covers just the caption.
  if (!captionArea) client(false);
  TdxCustomDockControl::CreateDockZones(control, width);
  if (captionArea) client(true);
}

// ---- drag docking --------------------------------------------------------------------------

TRect TdxCustomDockControl::FloatingFrameAt(TPoint p) {
  TRect f;
  if (TdxFloatForm* ff = FloatForm())
    f = Rect(0, 0, ff->Width(), ff->Height());
  else
    f = Rect(0, 0, originalWidth_, originalHeight_);
  // The frame is placed so that the grabbed spot stays under the mouse. With an offset of (30,
  // 10), the mouse at (500, 400) and a size of 200 by 150, it runs from (470, 390) to (670, 540).
  Integer x = p.X - grabOffset_.X, y = p.Y - grabOffset_.Y;
  return Rect(x, y, x + f.Right, y + f.Bottom);
}

void TdxCustomDockControl::StartDocking(TPoint p) {
  // An inherited control raises an exception, while one that is not dockable or is auto-hidden is
  // passed over in silence.
  if (ComponentState().Contains(csAncestor)) throw Exception(sdxAncestorError);
  if (!dockable_ || AutoHideControl()) return;
  TdxDockingWork work(this);
  if (OnStartDocking) OnStartDocking(this, p.X, p.Y);
  // A handler that freed the control or left it no longer draggable, or another drag that began
  // meanwhile, ends this one.
  TdxDockingController* c = Controller();
  auto ended = [&] { return IsFreed() || c->dockingControl_ || !Draggable(); };
  if (ended()) return;
  // The zones were made when the layout last changed; the sizes they compare are final now.
  for (const TWeakRef<TdxCustomDockControl>& each : c->ControlsNow())
    if (TdxCustomDockControl* d = TdxDockingController::Live(each); d && !d->ParentDockControl() && !d->IsDestroying())
      d->UpdateDockZones();
  if (ended()) return;
  // From here on ClearZones retires zones and does not destroy them. The update above ran before
  // this, so the zones it replaced could go at once.
  c->dockingControl_ = this;
  dockingZone_ = nullptr;
  dockingPoint_ = p;
  if (TdxFloatForm* ff = FloatForm()) {
    grabOffset_ = TPoint(p.X - ff->Left(), p.Y - ff->Top());
  } else {
    RECT r = {0, 0, 0, 0};
    if (HandleAllocated()) GetWindowRect(Handle(), &r);
    grabOffset_ = TPoint(p.X - r.Left, p.Y - r.Top);
    // The window may be larger than the frame the control will float in. Grabbed at x 700 in a
    // window 900 wide, with an original width of 200, the offset becomes 100 and the frame is
    // centred under the mouse instead of lying far to its left.
    if (grabOffset_.X < 0 || grabOffset_.X > originalWidth_) grabOffset_.X = originalWidth_ / 2;
    if (grabOffset_.Y < 0 || grabOffset_.Y > originalHeight_) grabOffset_.Y = originalHeight_ / 2;
  }
  // The first preview is the floating frame; a zone is looked for when Docking runs. The preview
  // can call handlers, so the state is checked again before the mouse is captured.
  DrawDockingSelection(nullptr, p, false);
  if (IsFreed() || c->dockingControl_ != this) return;
  if (!Draggable()) {
    EndDocking(p, true);
    return;
  }
  // Has to be read before the capture is taken, as EndDocking gives the mouse back to this
  // control.
  savedCaptureControl_ = GetCaptureControl();
  SetMouseCapture(true);
  c->StartKeyTracking();
}

// Runs for a new mouse position and, from the keyboard hook, when Ctrl changes. It finds the
// control under the point, asks it for a zone, lets handlers refuse that zone, and redraws the
// preview if needed.
void TdxCustomDockControl::Docking(TPoint p) {
  TdxDockingController* c = Controller();
  if (c->DockingControl() != this) return;
  TdxDockingWork work(this);
  TdxCustomDockControl* target = c->DockControlAtPos(p);
  if (!target) target = c->FloatSiteAtPos(p);
  if (!target) target = c->DockSiteAtPos(p);
  TdxZone* zone = nullptr;
  // While Ctrl is held no zone is looked for, so the control floats wherever it is dropped. The
  // high bit of the key state means that the key is down at this moment.
  if (target && !(GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
    TdxDockingWork useTarget(target);
    zone = target->GetDockZoneAtPos(this, p);
    bool accept = true;
    // Read before the handlers run, so that the checks after them can ask the owner without going
    // through the zone.
    TdxCustomDockControl* owner = zone ? zone->Owner() : nullptr;
    if (OnDocking) OnDocking(this, zone, p.X, p.Y, accept);
    // A handler that freed this control ended the drag; one that freed the zone's owner took
    // the zone away.
    if (IsFreed() || c->DockingControl() != this) return;
    if (owner && owner->IsFreed()) zone = nullptr;
    if (zone && owner->OnCanDocking) owner->OnCanDocking(owner, this, zone, p.X, p.Y, accept);
    if (IsFreed() || c->DockingControl() != this) return;
    if (!accept || (owner && owner->IsFreed())) zone = nullptr;
  }
  // An unchanged zone keeps its preview, which avoids flicker. Without a zone the frame follows
  // the mouse, so it is redrawn on each call.
  if (zone != dockingZone_ || !zone) {
    // The old preview has to be erased with the zone and point it was drawn with, so both fields
    // change after this call.
    DrawDockingSelection(dockingZone_, dockingPoint_, true);
    if (IsFreed() || c->DockingControl() != this) return;
    // (The zone's owner freed by a handler of the preview: no zone.)
    if (zone && zone->Owner()->IsFreed()) zone = nullptr;
    dockingPoint_ = p;
    dockingZone_ = zone;
    DrawDockingSelection(dockingZone_, dockingPoint_, false);
    if (IsFreed() || c->DockingControl() != this) return;
  }
  // (Its window gone to a hide bar or hidden by a handler, the control would never see the
  // button go up: the drag ends here.)
  if (!Draggable()) {
    EndDocking(p, true);
    return;
  }
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor is asked for by hand
  // now that dockingZone_ is up to date.
  SendMessage(Handle(), WM_SETCURSOR, WPARAM(Handle()), HTCLIENT);
}

bool TdxCustomDockControl::Draggable() {
  return Parent() && HandleAllocated() && Visible() && !AutoHideControl();
}

// Does nothing unless this control is the one being dragged, so a second call after the drag has
// ended is harmless. With cancel set the control stays where it is and OnEndDocking is not raised.
void TdxCustomDockControl::EndDocking(TPoint p, bool cancel) {
  TdxDockingController* c = Controller();
  if (c->DockingControl() != this) return;
  TdxDockingWork work(this);
  TdxZone* zone = dockingZone_;
  // The order matters: StopKeyTracking leaves the hook in place while a drag is still recorded, so
  // dockingControl_ is cleared first. The retired zones go last, when no field names them any
  // longer.
  auto finish = [&] {
    dockingZone_ = nullptr;
    c->dockingControl_ = nullptr;
    c->StopKeyTracking();
    RetiredZones().clear();
  };
  {
    // Runs on each way out of the block, early returns and exceptions included. Until then the
    // drag counts as running, so zones replaced while DoDock changes the layout are retired and
    // not destroyed beneath it.
    Finally end{[&] { finish(); }};
    // Gives up the mouse under a flag that CaptureLost tests; otherwise the loss of the capture
    // would come back as a cancel of this same drag.
    ReleaseInputCapture();
    if (auto* w = dynamic_cast<TWinControl*>(savedCaptureControl_); w && w != this && w->HandleAllocated())
      SetCaptureControl(w);
    savedCaptureControl_ = nullptr;
    DrawDockingSelection(zone, dockingPoint_, true);
    // A handler of the preview that ended the drag (cancelled it, its zones gone) ends this.
    if (c->DockingControl() != this) return;
    // A handler of the preview freed this control or the zone's owner.
    if (zone && zone->Owner()->IsFreed()) zone = nullptr;
    if (!cancel && !IsFreed()) {
      // A zone takes the control in; without one the control floats at the mouse, less the grab
      // offset, so that it lands where the frame was drawn. If floating is not allowed either,
      // nothing moves.
      if (zone)
        zone->DoDock(this);
      else if (allowFloating_)
        MakeFloating(p.X - grabOffset_.X, p.Y - grabOffset_.Y);
      if (OnEndDocking && !IsFreed()) OnEndDocking(this, zone, p.X, p.Y);
    }
  }
}

// Just the handlers learn whether this call erases. The built-in drawing makes the same calls both
// times, so an erasing call must be given the same zone and point as the call that drew.
void TdxCustomDockControl::DrawDockingSelection(TdxZone* zone, TPoint p, bool erasing) {
  // The preview is drawn on the desktop, over all windows, and DCX_LOCKWINDOWUPDATE lets it
  // through even while window updates are locked. With no device context the preview is skipped
  // and the drag goes on.
  HDC dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!dc) return;
  {
    Finally release{[&] { ReleaseDC(GetDesktopWindow(), dc); }};
    TRect r;
    if (zone) {
      TdxCustomDockControl* top = zone->Owner()->TopMostDockControl();
      TWinControl* clipTo = top;
      if (auto* ds = dynamic_cast<TdxDockSite*>(top); ds && ds->AutoSize() && ds->ParentForm()) clipTo = ds->ParentForm();
      // Clipping keeps the preview inside the window it belongs to. Without a window there is
      // nothing to clip to, and the selection is drawn in full.
      if (clipTo && clipTo->HandleAllocated()) {
        RECT w;
        GetWindowRect(clipTo->Handle(), &w);
        IntersectClipRect(dc, w.Left, w.Top, w.Right, w.Bottom);
      }
      r = zone->GetDockingSelection(this);
    } else {
      r = FloatingFrameAt(p);
    }
    // The control's own handler comes first, the manager's is asked if that one left this false,
    // and the built-in drawing follows if neither took over.
    bool handled = false;
    TdxDockingWork work(this);
    // A handler that ended the drag (it moved this control's window, which lost the mouse) let
    // the zones the drag kept go: the zone is not touched again.
    auto ended = [&] { return IsFreed() || Controller()->DockingControl() != this; };
    if (OnCustomDrawDockingSelection) OnCustomDrawDockingSelection(this, dc, zone, r, erasing, handled);
    if (ended()) return;
    if (!handled)
      if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnCustomDrawDockingSelection)
        m->OnCustomDrawDockingSelection(this, dc, zone, r, erasing, handled);
    if (ended() || (zone && zone->Owner()->IsFreed())) return;
    if (!handled) {
      HGDIOBJ old = SelectObject(dc, Controller()->SelectionBrush());
      if (zone)
        zone->DrawDockingSelection(dc, this, p);
      else if (allowFloating_)
        TdxZone::DrawFrameBars(dc, r, Controller()->SelectionFrameWidth(ParentForm()));
      SelectObject(dc, old);
    }
  }
}

// ---- resizing ------------------------------------------------------------------------------

void TdxCustomDockControl::StartResize(TPoint p) {
  // The zone may belong to a parent, as the search climbs. Without a zone at the point no resize
  // begins.
  TdxZone* zone = GetResizeZoneAtPos(p);
  if (!zone) return;
  TdxDockingWork work(this);
  // The zones are made anew when a handler changes the layout (no resize runs yet to keep them).
  TWeakRef<TdxZone> kept(zone);
  if (OnStartResizing) OnStartResizing(this, zone, p.X, p.Y);
  // A handler that freed the control or the zone's owner, or made the zones anew, ends it.
  TdxDockingController* c = Controller();
  if (IsFreed() || !kept || zone->Owner()->IsFreed() || c->resizingControl_) return;
  c->resizingControl_ = this;
  resizeZone_ = zone;
  // The start point stays fixed for the whole resize, while resizePoint_ moves with the preview;
  // the change of size is worked out from the two.
  resizeStartPoint_ = resizePoint_ = p;
  DrawResizingSelection(zone, p, false);
  if (IsFreed() || c->resizingControl_ != this) return;
  savedCaptureControl_ = GetCaptureControl();
  SetMouseCapture(true);
  c->StartKeyTracking();
}

void TdxCustomDockControl::Resizing(TPoint p) {
  // Receives the new size, which is not used here: what counts is whether the zone accepts it. On
  // a refusal the method returns early, so the preview and resizePoint_ stay at the last accepted
  // point.
  Integer n = 0;
  TdxDockingWork work(this);
  // The zone asks its owner (OnCanResize): each handler may free this control, or the owner
  // (the resize then goes on without a zone).
  if (!resizeZone_ || !resizeZone_->GetResizingNewSize(resizeStartPoint_, p, n)) return;
  if (IsFreed() || !resizeZone_) return;
  if (OnResizing) OnResizing(this, resizeZone_, p.X, p.Y);
  if (IsFreed() || !resizeZone_) return;
  DrawResizingSelection(resizeZone_, resizePoint_, true);
  if (IsFreed() || !resizeZone_) return;
  resizePoint_ = p;
  DrawResizingSelection(resizeZone_, resizePoint_, false);
}

void TdxCustomDockControl::EndResize(TPoint p, bool cancel) {
  TdxDockingController* c = Controller();
  TdxZone* zone = resizeZone_;
  // The zones retired meanwhile go once OnEndResizing has had the last one.
  Finally retire{[] { RetiredZones().clear(); }};
  // The cursor message goes out after resizingControl_ is cleared, because WMSetCursor looks for a
  // zone under the mouse just when neither a drag nor a resize is running.
  auto finish = [&] {
    resizeZone_ = nullptr;
    c->resizingControl_ = nullptr;
    c->StopKeyTracking();
    if (HandleAllocated()) SendMessage(Handle(), WM_SETCURSOR, WPARAM(Handle()), HTCLIENT);
  };
  TdxDockingWork work(this);
  {
    Finally end{[&] { finish(); }};
    ReleaseInputCapture();
    savedCaptureControl_ = nullptr;
    if (zone) {
      DrawResizingSelection(zone, resizePoint_, true);
      // (A handler of the preview that ended the resize raised its end: this one ends here.)
      if (c->ResizingControl() != this) return;
      if (IsFreed() || zone->Owner()->IsFreed()) zone = nullptr;
      // DoResize below is given resizePoint_ and not p, so the control takes the size last shown
      // in the preview even if the mouse went on to a point that was refused.
      if (zone && !cancel && parentDockControl_) {
        TdxCustomDockControl* owner = zone->Owner();
        if (owner->AutoHide()) {
          zone->DoResize(resizeStartPoint_, resizePoint_);
          if (TdxDockSite* host = owner->AutoHideHostSite()) host->UpdateShownBounds(owner);
        } else {
          InUpdateNC([&] {
            parentDockControl_->NCChanged();
            zone->DoResize(resizeStartPoint_, resizePoint_);
          });
        }
      }
    }
  }
  // Raised after the resize has been closed, so a handler finds the controller idle. It is raised
  // for a cancelled resize too, and the zone is null if the control had none left.
  if (OnEndResizing && !IsFreed()) OnEndResizing(this, zone, p.X, p.Y);
}

// Needs a zone, unlike the docking preview, which has a frame to fall back on. The rectangle is
// for the handlers; the built-in drawing works from the point.
void TdxCustomDockControl::DrawResizingSelection(TdxZone* zone, TPoint p, bool erasing) {
  HDC dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!dc) return;
  {
    Finally release{[&] { ReleaseDC(GetDesktopWindow(), dc); }};
    TRect r = zone->GetResizingSelection(p);
    bool handled = false;
    TdxDockingWork work(this);
    // (A handler that ended the resize let the zones it kept go, as for a drag.)
    auto ended = [&] { return IsFreed() || Controller()->ResizingControl() != this; };
    if (OnCustomDrawResizingSelection) OnCustomDrawResizingSelection(this, dc, zone, r, erasing, handled);
    if (ended()) return;
    if (!handled)
      if (TdxDockingManager* m = Controller()->FindManager(ParentForm()); m && m->OnCustomDrawResizingSelection)
        m->OnCustomDrawResizingSelection(this, dc, zone, r, erasing, handled);
    if (ended() || zone->Owner()->IsFreed()) return;
    if (!handled) {
      HGDIOBJ old = SelectObject(dc, Controller()->SelectionBrush());
      zone->DrawResizingSelection(dc, p);
      SelectObject(dc, old);
    }
  }
}

// ---- the drag start, cursor, keys and cancelling -------------------------------------------

bool TdxCustomDockControl::CheckDragStart(TPoint client, const TRect& r) {
  TPoint w = ScreenToWindow(ClientToScreen(client));
  bool start = !r.Contains(w);
  // When designing, a move of more than 3 pixels from the press is enough: from (10, 10) the point
  // (14, 10) starts a drag and (13, 10) does not. Otherwise the mouse has to leave the rectangle,
  // which is in window coordinates.
  if (IsDesigning() && (std::abs(client.X - pressPoint_.X) > 3 || std::abs(client.Y - pressPoint_.Y) > 3)) start = true;
  if (!start) return false;
  // The capture taken for the press is let go first, so that StartDocking does not record this
  // control as the one to give the mouse back to.
  SetMouseCapture(false);
  // The drag starts from where the button went down, not from where the mouse is now, so the grab
  // offset matches the spot that was taken hold of.
  StartDocking(ClientToScreen(pressPoint_));
  return true;
}

void TdxCustomDockControl::WMSetCursor(TMessage& m) {
  TdxDockingController* c = Controller();
  if (TdxCustomDockControl* d = c->DockingControl()) {
    // With no zone and no floating a drop would change nothing, which the crNo cursor tells the
    // user.
    if (!d->DockingZone() && !allowFloating_) {
      ::korvan::SetCursor(ScreenCursorHandle(crNo));
      m.Result = 1;
      return;
    }
  } else if (!c->ResizingControl()) {
    POINT p;
    GetCursorPos(&p);
    // A zone that lies horizontally is moved up and down, hence the vertical split cursor for it.
    // The result 1 tells Windows that the cursor is set.
    if (TdxZone* z = GetResizeZoneAtPos(p)) {
      ::korvan::SetCursor(ScreenCursorHandle(z->Direction() == zdHorizontal ? crVSplit : crHSplit));
      m.Result = 1;
      return;
    }
  }
  TCustomControl::WMSetCursor(m);
}

void TdxCustomDockControl::ReleaseInputCapture() {
  // Set just while the mouse is given up, so that CaptureLost can tell a release made here from a
  // loss caused elsewhere. The flag is reset even if the release raises an exception.
  releasingCapture_ = true;
  Finally done{[&] { releasingCapture_ = false; }};
  SetMouseCapture(false);
}

void TdxCustomDockControl::CaptureLost() {
  // A handler of the drag or resize that moved the window or took the mouse elsewhere: the
  // button goes up elsewhere, so the drag or resize ends here.
  if (releasingCapture_ || IsFreed() || (HandleAllocated() && GetCapture() == Handle())) return;
  TdxDockingController* c = Controller();
  if (c->DockingControl() == this)
    c->CancelDocking();
  else if (c->ResizingControl() == this)
    c->CancelResizing();
}

// The point does not matter here, as a cancelled drag neither floats the control nor raises
// OnEndDocking.
void TdxDockingController::CancelDocking() {
  if (dockingControl_) dockingControl_->EndDocking(TPoint(0, 0), true);
}

// OnEndResizing is raised for a cancel too, and its handlers then receive the point (0, 0).
void TdxDockingController::CancelResizing() {
  if (resizingControl_) resizingControl_->EndResize(TPoint(0, 0), true);
}

void TdxDockingController::StartKeyTracking() {
  // One hook serves drags and resizes, and it sees the keys of this thread alone. A second start
  // while it is in place changes nothing.
  if (!keyHook_) keyHook_ = SetWindowsHookEx(WH_KEYBOARD, &TdxDockingController::KeyHookProc, nullptr, GetCurrentThreadId());
}

void TdxDockingController::StopKeyTracking() {
  // The hook stays while either operation is still recorded, so callers clear their own pointer
  // before they call this.
  if (keyHook_ && !dockingControl_ && !resizingControl_) {
    UnhookWindowsHookEx(keyHook_);
    keyHook_ = nullptr;
  }
}

// Ctrl switches a drag between its zone and the floating frame at once; Esc cancels a drag or
// a resize. Both keys are kept from the focused control meanwhile.
LRESULT TdxDockingController::KeyHookProc(int code, WPARAM wParam, LPARAM lParam) {
  TdxDockingController* self = DockingController();
  // Called before the key is handled, because ending the drag below removes the hook and clears
  // keyHook_.
  LRESULT next = CallNextHookEx(self->keyHook_, code, wParam, lParam);
  if (code < 0) return next;
  // Bit 31 of lParam is set when the key is released and clear when it is pressed.
  bool up = (uintptr_t(lParam) & 0x80000000u) != 0;
  if (wParam == VK_CONTROL) {
    if (TdxCustomDockControl* d = self->dockingControl_) {
      POINT p;
      GetCursorPos(&p);
      // Press and release both lead here. Docking reads the state of Ctrl itself, so the zone is
      // dropped or found again without a move of the mouse.
      d->Docking(p);
      return 1;
    }
  } else if (wParam == VK_ESCAPE) {
    if (!up) {
      POINT p;
      GetCursorPos(&p);
      if (TdxCustomDockControl* d = self->dockingControl_) d->EndDocking(p, true);
      if (TdxCustomDockControl* r = self->resizingControl_) r->EndResize(p, true);
    }
    return 1;
  }
  return next;
}

void TdxLayoutDockSite::WMNCHitTest(TMessage& m) {
  // HTTRANSPARENT hands the mouse to the window beneath. When designing the site lets the mouse
  // through, except during a drag, when it has to be found as a target.
  if (!Visible() || (IsDesigning() && !Controller()->DockingControl()))
    m.Result = HTTRANSPARENT;
  else
    TdxCustomDockSite::WMNCHitTest(m);
}

}  // namespace korvan
