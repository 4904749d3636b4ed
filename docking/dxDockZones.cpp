// Drop zones and resize zones: rectangles, hit tests, previews, docking and resizing.
#include "docking/internal/dxDockZones.h"

#include <algorithm>
#include <cassert>

#include "docking/dxDockPanel.h"
#include "foundation/cxGraphics.h"
#include "vcl/ImgList.h"

namespace korvan {

// Turns the pointer position during a drag into a drop or a resize of a dock control. A zone
// belongs to one dock control, describes an area in that control's window coordinates, tests
// points against it, draws the preview and carries out the action. The static Validate functions
// decide whether a control gets a zone; CanDock or GetResizingNewSize must then approve before
// DoDock or DoResize runs, as the latter two repeat few of those tests. Edge zones dock to or move
// one side, client zones fill the owner, and tab zones preview a body with a tab. Previews invert
// pixels, so drawing the same shape again removes it, provided the geometry hasn't changed in
// between.
KORVAN_IMPLEMENT_CLASS(TdxZone)
KORVAN_IMPLEMENT_CLASS(TdxLeftZone)
KORVAN_IMPLEMENT_CLASS(TdxRightZone)
KORVAN_IMPLEMENT_CLASS(TdxTopZone)
KORVAN_IMPLEMENT_CLASS(TdxBottomZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoHideLeftZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoHideRightZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoHideTopZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoHideBottomZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoSizeLeftZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoSizeRightZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoSizeTopZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoSizeBottomZone)
KORVAN_IMPLEMENT_CLASS(TdxHorizContainerZone)
KORVAN_IMPLEMENT_CLASS(TdxVertContainerZone)
KORVAN_IMPLEMENT_CLASS(TdxClientZone)
KORVAN_IMPLEMENT_CLASS(TdxInvisibleClientZone)
KORVAN_IMPLEMENT_CLASS(TdxFloatZone)
KORVAN_IMPLEMENT_CLASS(TdxAutoSizeClientZone)
KORVAN_IMPLEMENT_CLASS(TdxInvisibleAutoSizeClientZone)
KORVAN_IMPLEMENT_CLASS(TdxTabContainerZone)
KORVAN_IMPLEMENT_CLASS(TdxTabContainerCaptionZone)
KORVAN_IMPLEMENT_CLASS(TdxTabContainerTabZone)
KORVAN_IMPLEMENT_CLASS(TdxDockPanelClientZone)
KORVAN_IMPLEMENT_CLASS(TdxDockPanelCaptionClientZone)

namespace {
TRect Offset(TRect r, Integer dx, Integer dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  return r;
}
// Right and bottom edges lie outside, so two rectangles that touch don't both claim a point. From
// 0 to 10, positions 0 to 9 are inside.
bool Contains(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }
}  // namespace

// ---- the base ------------------------------------------------------------------------------

TdxZone::TdxZone(TdxCustomDockControl* owner, Integer width, TdxZoneKind kind)
    : owner_(owner), width_(width), kind_(kind) {
  assert(owner && "You cannot create a TdxZone without the owning TdxCustomDockControl.");
}

Integer TdxZone::SelectionFrameWidth() const { return DockingController()->SelectionFrameWidth(owner_->ParentForm()); }

// Zero means no limit, and the limits themselves are excluded: with a minimum of 100, a width of
// 100 is refused and 101 passes. Both dimensions are tested here; edge zones override this to test
// one.
bool TdxZone::CanResize(Integer width, Integer height) const {
  TSizeConstraints* c = owner_->Constraints();
  auto within = [](Integer v, Integer lo, Integer hi) { return (lo == 0 || v > lo) && (hi == 0 || v < hi); };
  return within(height, c->MinHeight(), c->MaxHeight()) && within(width, c->MinWidth(), c->MaxWidth());
}

bool TdxZone::CanDock(TdxCustomDockControl* control) { return owner_->CanDockHost(control, DockType()); }

TRect TdxZone::OwnerWindowRect() const {
  // Without a window there is no screen position to ask for, so the rectangle starts at 0, 0 and
  // carries only the owner's size.
  if (!owner_->HandleAllocated()) return Rect(0, 0, owner_->Width(), owner_->Height());
  RECT r;
  GetWindowRect(owner_->Handle(), &r);
  return r;
}

TRect TdxZone::GetDockingSelection(TdxCustomDockControl* control) {
  TRect w = OwnerWindowRect();
  // GetRectangle is relative to the owner's window, and the preview is drawn in screen
  // coordinates. IsZonePoint converts the other way, bringing the point into the window.
  return Offset(GetRectangle(), w.Left, w.Top);
}

bool TdxZone::IsZonePoint(TPoint screen) {
  TRect w = OwnerWindowRect();
  return Contains(GetRectangle(), TPoint(screen.X - w.Left, screen.Y - w.Top));
}

void TdxZone::DoDock(TdxCustomDockControl* control) { control->DockTo(owner_, DockType(), DockIndex()); }

// The four bars turn round the frame like a pinwheel, each leaving one corner to its neighbour. If
// two overlapped, the shared pixels would be inverted twice and vanish from the frame. For 100 by
// 60 with h 4, the top bar starts 4 in and is 96 wide, and the right bar starts 4 down and is 56
// high.
void TdxZone::DrawFrameBars(HDC dc, const TRect& r, Integer h) {
  Integer w = r.Right - r.Left, ht = r.Bottom - r.Top;
  PatBlt(dc, r.Left + h, r.Top, w - h, h, PATINVERT);
  PatBlt(dc, r.Right - h, r.Top + h, h, ht - h, PATINVERT);
  PatBlt(dc, r.Left, r.Bottom - h, w - h, h, PATINVERT);
  PatBlt(dc, r.Left, r.Top, h, ht - h, PATINVERT);
}

void TdxZone::DrawDockingSelection(HDC dc, TdxCustomDockControl* control, TPoint) {
  DrawFrameBars(dc, GetDockingSelection(control), SelectionFrameWidth());
}

void TdxZone::DrawResizingSelection(HDC dc, TPoint p) {
  TRect r = GetResizingSelection(p);
  PatBlt(dc, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, PATINVERT);
}

// ---- edge zones ----------------------------------------------------------------------------

Integer TdxEdgeZone::CaptionOffset() const {
  TdxCustomDockControl* o = Owner();
  // Only docking zones move aside for the caption; a resize zone stays on the very edge of its
  // owner.
  if (Kind() != zkDock || !o->Options().Contains(doUseCaptionAreaToClientDocking) || !o->HasCaption()) return 0;
  bool vertical = o->IsCaptionVertical();
  // The strip moves inward only on the edge where the caption stands, leaving the caption free for
  // a client drop. With a horizontal caption 20 high and a border of 2, the top strip starts at 22
  // while the left one still starts at 0.
  if ((DockType() == dtLeft && vertical) || (DockType() == dtTop && !vertical))
    return o->Painter()->GetCaptionHeight() + (o->HasBorder() ? o->Painter()->GetBorderWidth() : 0);
  return 0;
}

TRect TdxLeftZone::GetRectangle() const {
  Integer a = CaptionOffset();
  return Rect(a, 0, a + Width(), Owner()->Height());
}
TRect TdxRightZone::GetRectangle() const {
  return Rect(Owner()->Width() - Width(), 0, Owner()->Width(), Owner()->Height());
}
TRect TdxTopZone::GetRectangle() const {
  Integer a = CaptionOffset();
  return Rect(0, a, Owner()->Width(), a + Width());
}
TRect TdxBottomZone::GetRectangle() const {
  return Rect(0, Owner()->Height() - Width(), Owner()->Width(), Owner()->Height());
}

bool TdxEdgeZone::CanResize(Integer width, Integer height) const {
  TSizeConstraints* c = Owner()->Constraints();
  auto within = [](Integer v, Integer lo, Integer hi) { return (lo == 0 || v > lo) && (hi == 0 || v < hi); };
  // Only the dimension being dragged counts. Since the limits are exclusive, testing both would
  // block a width change whenever the height stood exactly at its limit.
  return Vertical() ? within(width, c->MinWidth(), c->MaxWidth()) : within(height, c->MinHeight(), c->MaxHeight());
}

// The zone's type names the edge that is dragged, so on the left and top, moving outward means
// falling coordinates. For a width of 200 and a drag from X 500 to 480, the left edge gives 220
// and the right edge 180.
Integer TdxEdgeZone::NewSize(TPoint s, TPoint c) const {
  TdxCustomDockControl* o = Owner();
  switch (DockType()) {
    case dtLeft: return o->Width() + s.X - c.X;
    case dtRight: return o->Width() + c.X - s.X;
    case dtTop: return o->Height() + s.Y - c.Y;
    default: return o->Height() + c.Y - s.Y;
  }
}

// For the right and bottom edges the owner's position counts too, because it grows away from
// there. With Left 50 and a new width of 300 in a parent 340 wide, 350 is too far and the size is
// refused. An owner without a parent has no such bound.
bool TdxEdgeZone::WithinParentBound(Integer n) const {
  TdxCustomDockControl* o = Owner();
  TWinControl* parent = o->Parent();
  if (!parent) return true;
  switch (DockType()) {
    case dtLeft: return n < parent->ClientWidth();
    case dtRight: return n + o->Left() < parent->ClientWidth();
    case dtTop: return n < parent->ClientHeight();
    default: return n + o->Top() < parent->ClientHeight();
  }
}

// newSize is written only once the parent bound, the constraints and the owner itself have agreed.
// The dimension across the drag is passed on unchanged.
bool TdxEdgeZone::GetResizingNewSize(TPoint start, TPoint current, Integer& newSize) {
  Integer n = NewSize(start, current);
  if (n <= 0 || !WithinParentBound(n)) return false;
  Integer w = Vertical() ? n : Owner()->Width(), h = Vertical() ? Owner()->Height() : n;
  if (!CanResize(w, h) || !Owner()->CanResizing(w, h)) return false;
  newSize = n;
  return true;
}

TRect TdxEdgeZone::GetDockingSelection(TdxCustomDockControl* control) {
  TdxCustomDockControl* o = Owner();
  // Twice the frame width of the owner stays uncovered, so that a preview of a large control can
  // be told from one that fills the owner. With an owner 300 wide, a control of 400 and a frame of
  // 4, the left preview runs from 0 to 292 and the right one from 8 to 300. A control of 200
  // docked right gets 100 to 300.
  Integer w = o->Width(), h = o->Height(), sfw2 = 2 * SelectionFrameWidth();
  TRect r;
  switch (DockType()) {
    case dtLeft: r = Rect(0, 0, std::min(control->OriginalWidth(), w - sfw2), h); break;
    case dtRight: r = Rect(w - control->OriginalWidth() - sfw2 < 1 ? sfw2 : w - control->OriginalWidth(), 0, w, h); break;
    case dtTop: r = Rect(0, 0, w, std::min(control->OriginalHeight(), h - sfw2)); break;
    default: r = Rect(0, h - control->OriginalHeight() - sfw2 < 1 ? sfw2 : h - control->OriginalHeight(), w, h); break;
  }
  TRect win = OwnerWindowRect();
  return Offset(r, win.Left, win.Top);
}

// A bar as thick as the frame follows the pointer along the full length of the owner's edge. It
// lies on the inner side of the pointer, so its outer edge marks where the owner's edge will be.
TRect TdxEdgeZone::GetResizingSelection(TPoint p) {
  TRect w = OwnerWindowRect();
  Integer s = SelectionFrameWidth();
  switch (DockType()) {
    case dtLeft: return Rect(p.X, w.Top, p.X + s, w.Bottom);
    case dtRight: return Rect(p.X - s, w.Top, p.X, w.Bottom);
    case dtTop: return Rect(w.Left, p.Y, w.Right, p.Y + s);
    default: return Rect(w.Left, p.Y - s, w.Right, p.Y);
  }
}

// Computes the size again without testing it, so it must follow a successful GetResizingNewSize
// with the same two points.
void TdxEdgeZone::DoResize(TPoint start, TPoint current) {
  Integer n = NewSize(start, current);
  if (Vertical())
    Owner()->SetWidth(n);
  else
    Owner()->SetHeight(n);
}

bool TdxEdgeZone::ValidateEdge(TdxCustomDockControl* owner, TdxCustomDockControl* control, TdxDockingType type) {
  if (!owner->AllowDockClients().Contains(type)) return false;
  // Nested controls of one extent offer one strip per edge, the outermost.
  bool vertical = type == dtLeft || type == dtRight;
  for (Integer i = 0; i < control->DockZoneCount(); ++i) {
    TdxZone* z = control->DockZones(i);
    if (z->DockType() != type) continue;
    // The zones collected so far on control decide, so the first one of a given extent keeps the
    // edge and the outer controls must be added before the inner ones. If a left zone belongs to
    // an owner 600 high, a nested control of 600 gets none, but one of 300 still does.
    if (vertical ? z->Owner()->Height() == owner->Height() : z->Owner()->Width() == owner->Width()) return false;
  }
  return true;
}

static bool DockedAs(TdxCustomDockControl* owner, TdxDockingType type) {
  return owner->ParentDockControl() && owner->DockType() == type;
}
// A docked control is resized by the edge facing away from the side it is docked to: docked right,
// it moves its left edge. The three below mirror this.
bool TdxLeftZone::ValidateResizeZone(TdxCustomDockControl* o) { return DockedAs(o, dtRight); }
bool TdxRightZone::ValidateResizeZone(TdxCustomDockControl* o) { return DockedAs(o, dtLeft); }
bool TdxTopZone::ValidateResizeZone(TdxCustomDockControl* o) { return DockedAs(o, dtBottom); }
bool TdxBottomZone::ValidateResizeZone(TdxCustomDockControl* o) { return DockedAs(o, dtTop); }

template <class Edge, TdxAutoHidePosition Bar>
bool TdxAutoHideEdgeZone<Edge, Bar>::ValidateResizeZone(TdxCustomDockControl* owner) {
  // The host is asked for only when the control is auto-hidden, and the control must have a hide
  // bar there. The zone then fits only if that bar stands on the side named by Bar.
  TdxDockSite* host = owner->AutoHide() ? owner->AutoHideHostSite() : nullptr;
  return host && host->GetHideBarByControl(owner) && host->GetControlHideBarPosition(owner) == Bar;
}

template <class Edge, TdxAutoHidePosition Bar>
bool TdxAutoHideEdgeZone<Edge, Bar>::WithinParentBound(Integer n) const {
  // The base class depends on a template parameter, so Owner is found only through this.
  TdxCustomDockControl* o = this->Owner();
  TdxDockSite* host = o->AutoHideHostSite();
  if (!host) return true;
  bool vertical = Bar == ahpLeft || Bar == ahpRight;
  // The client area of an AutoSize host is no measure for the slid-out control, so the limit comes
  // from two levels above the control, less the host's own size. With 800 there and a host 24
  // wide, the new width must stay below 776.
  if (host->AutoSize()) {
    TWinControl* parent = o->Parent() ? o->Parent()->Parent() : nullptr;
    if (!parent) return true;
    return vertical ? n < parent->ClientWidth() - host->Width() : n < parent->ClientHeight() - host->Height();
  }
  return vertical ? n < host->ClientWidth() : n < host->ClientHeight();
}

// The member definitions are in this source file, so other units can link only against the
// combinations instantiated here. The edge is opposite the bar: a control sliding out from a bar
// on the right is resized by its left edge.
template class TdxAutoHideEdgeZone<TdxLeftZone, ahpRight>;
template class TdxAutoHideEdgeZone<TdxRightZone, ahpLeft>;
template class TdxAutoHideEdgeZone<TdxTopZone, ahpBottom>;
template class TdxAutoHideEdgeZone<TdxBottomZone, ahpTop>;

static bool AutoSizeAligned(TdxCustomDockControl* site, std::initializer_list<TAlign> aligns) {
  if (!site->Parent()) return false;
  return std::find(aligns.begin(), aligns.end(), site->Align()) != aligns.end();
}
bool TdxAutoSizeLeftZone::ValidateResizeZone(TdxCustomDockControl* s) { return AutoSizeAligned(s, {alRight}); }
// With alNone the top left corner stays put, so such a site can be resized by its right edge here
// and by its bottom edge below, but not by the left or top.
bool TdxAutoSizeRightZone::ValidateResizeZone(TdxCustomDockControl* s) { return AutoSizeAligned(s, {alNone, alLeft}); }
bool TdxAutoSizeTopZone::ValidateResizeZone(TdxCustomDockControl* s) { return AutoSizeAligned(s, {alBottom}); }
bool TdxAutoSizeBottomZone::ValidateResizeZone(TdxCustomDockControl* s) { return AutoSizeAligned(s, {alNone, alTop}); }

// The ordinary edge tests run first, then the side container must agree to the shift, because its
// other children are affected as well. newSize may already be written when the container refuses,
// so it counts only if the result is true.
bool TdxHorizContainerZone::GetResizingNewSize(TPoint start, TPoint current, Integer& newSize) {
  if (!TdxRightZone::GetResizingNewSize(start, current, newSize)) return false;
  TdxSideContainerDockSite* sc = Owner()->SideContainer();
  return !sc || sc->CanResizeChild(Owner()->SideContainerItem(), current.X - start.X);
}
void TdxHorizContainerZone::DoResize(TPoint start, TPoint current) {
  // The container receives the distance moved, not the new size, and divides the space itself.
  // Setting the width directly, as the plain edge zone does, would bypass it.
  if (TdxSideContainerDockSite* sc = Owner()->SideContainer()) sc->ResizeChild(Owner()->SideContainerItem(), current.X - start.X);
}
bool TdxVertContainerZone::GetResizingNewSize(TPoint start, TPoint current, Integer& newSize) {
  if (!TdxBottomZone::GetResizingNewSize(start, current, newSize)) return false;
  TdxSideContainerDockSite* sc = Owner()->SideContainer();
  return !sc || sc->CanResizeChild(Owner()->SideContainerItem(), current.Y - start.Y);
}
void TdxVertContainerZone::DoResize(TPoint start, TPoint current) {
  if (TdxSideContainerDockSite* sc = Owner()->SideContainer()) sc->ResizeChild(Owner()->SideContainerItem(), current.Y - start.Y);
}

// ---- client zones --------------------------------------------------------------------------

TRect TdxClientZone::GetRectangle() const { return Rect(0, 0, Owner()->Width(), Owner()->Height()); }

// Offered only on the control being asked itself and only while it has no children; a filled site
// is handled by the invisible variants or by zones of its children.
bool TdxClientZone::ValidateDockZone(TdxCustomDockControl* owner, TdxCustomDockControl* control) {
  return owner->AllowDockClients().Contains(dtClient) && owner == control && owner->ChildCount() == 0;
}

// Walks down through the client-docked children to the control that really takes the drop. The
// result is null if a level has children but none that qualifies.
TdxCustomDockControl* TdxInvisibleClientZone::ClientTarget() const {
  TdxCustomDockControl* c = Owner();
  while (c && c->ChildCount() > 0) {
    TdxCustomDockControl* chosen = nullptr;
    for (Integer i = 0; i < c->ChildCount(); ++i) {
      TdxCustomDockControl* k = c->Children(i);
      if (k->DockType() != dtClient) continue;
      // The first candidate may be dockable or simply childless; after that only a dockable one
      // replaces it. A dockable child thus wins over an empty layout site whatever their order,
      // and of several dockable ones the last is taken.
      if (!chosen ? (k->CanDock() || k->ChildCount() == 0) : k->CanDock()) chosen = k;
    }
    if (!chosen || chosen->CanDock()) return chosen;
    c = chosen;  // a layout site: look inside it
  }
  // Reached with a control that has no children, which is then the target itself, dockable or not.
  return c;
}

bool TdxInvisibleClientZone::CanDock(TdxCustomDockControl* control) {
  TdxCustomDockControl* t = ClientTarget();
  if (!t) return false;
  // DoDock tries the same types in the same order, and the two lists must stay alike: a target
  // that refuses client but accepts right makes this true and is then docked to on its right.
  for (TdxDockingType type : {dtClient, dtRight, dtBottom})
    if (t->CanDockHost(control, type)) return true;
  return false;
}

void TdxInvisibleClientZone::DoDock(TdxCustomDockControl* control) {
  TdxCustomDockControl* t = ClientTarget();
  if (!t) return;
  for (TdxDockingType type : {dtClient, dtRight, dtBottom}) {
    if (t->CanDockHost(control, type)) {
      control->DockTo(t, type, -1);
      return;
    }
  }
}

bool TdxInvisibleClientZone::ValidateDockZone(TdxCustomDockControl* owner, TdxCustomDockControl* control) {
  // Meant for a site that looks empty although it has children: exactly two, neither of them
  // valid. A site with no children gets the plain client zone instead.
  return owner->AllowDockClients().Contains(dtClient) && owner == control && owner->ChildCount() == 2 &&
         !owner->IsValidChild(owner->Children(0)) && !owner->IsValidChild(owner->Children(1));
}

TdxFloatZone::TdxFloatZone(TdxFloatDockSite* site) : TdxClientZone(site, 0) {}

// The controller is asked for the floating site at the point instead of comparing rectangles, so a
// site lying beneath another one isn't hit by its area alone.
bool TdxFloatZone::IsZonePoint(TPoint screen) { return DockingController()->FloatSiteAtPos(screen) == Owner(); }

TdxZone* TdxFloatZone::InnerZone() const {
  // The cast holds because the constructor accepts only a TdxFloatDockSite as owner.
  auto* site = static_cast<TdxFloatDockSite*>(Owner());
  TdxCustomDockControl* child = site->Child();
  if (!child) return nullptr;
  for (Integer i = 0; i < child->DockZoneCount(); ++i) {
    TdxZone* z = child->DockZones(i);
    // The child's list can also hold zones owned by other controls, as the owner comparison in
    // ValidateEdge shows, so both the owner and the type are tested. The callers below look the
    // zone up each time; without one, CanDock is false and the drop and its preview do nothing.
    if (z->Owner() == child && z->DockType() == dtClient) return z;
  }
  return nullptr;
}

bool TdxFloatZone::CanDock(TdxCustomDockControl* control) {
  TdxZone* z = InnerZone();
  return z && z->CanDock(control);
}
void TdxFloatZone::DoDock(TdxCustomDockControl* control) {
  if (TdxZone* z = InnerZone()) z->DoDock(control);
}
void TdxFloatZone::DrawDockingSelection(HDC dc, TdxCustomDockControl* control, TPoint p) {
  if (TdxZone* z = InnerZone()) z->DrawDockingSelection(dc, control, p);
}
bool TdxFloatZone::ValidateDockZone(TdxCustomDockControl* owner, TdxCustomDockControl* control) {
  return owner == control && dynamic_cast<TdxFloatDockSite*>(owner);
}

// The selection of a client dock into an AutoSize site, at the size the site will take.
static TRect AutoSizeSelection(TdxZone* zone, TdxCustomDockControl* control) {
  TdxCustomDockControl* o = zone->Owner();
  Integer w = o->Width(), h = o->Height();
  // The site grows to the dropped control's original size if that is larger, and otherwise keeps
  // its own.
  Integer wd = std::max(w, control->OriginalWidth()), hd = std::max(h, control->OriginalHeight());
  TRect win = zone->OwnerWindowRect();
  switch (o->Align()) {
    case alTop: return Rect(win.Left, win.Top, win.Left + w, win.Top + hd);
    // Bottom and right aligned sites are anchored at their far edge and grow inward. A bottom site
    // 10 high whose lower edge is at 700 previews a control of height 200 from 500 to 700.
    case alBottom: return Rect(win.Left, win.Bottom - hd, win.Left + w, win.Bottom);
    case alLeft: return Rect(win.Left, win.Top, win.Left + wd, win.Top + h);
    case alRight: return Rect(win.Right - wd, win.Top, win.Right, win.Top + h);
    // A client-aligned site gets its size from its parent, so the preview doesn't grow.
    case alClient: return Rect(win.Left, win.Top, win.Left + w, win.Top + h);
    default: return Rect(win.Left, win.Top, win.Left + wd, win.Top + hd);
  }
}

TRect TdxAutoSizeClientZone::GetDockingSelection(TdxCustomDockControl* control) { return AutoSizeSelection(this, control); }
bool TdxAutoSizeClientZone::IsZonePoint(TPoint screen) {
  // An AutoSize site can be too small to hit by its rectangle, so the controller's answer for the
  // point counts as well. The invisible variant below relies on that answer alone.
  return TdxZone::IsZonePoint(screen) || DockingController()->DockSiteAtPos(screen) == Owner();
}
TRect TdxInvisibleAutoSizeClientZone::GetDockingSelection(TdxCustomDockControl* control) {
  return AutoSizeSelection(this, control);
}
bool TdxInvisibleAutoSizeClientZone::IsZonePoint(TPoint screen) {
  return DockingController()->DockSiteAtPos(screen) == Owner();
}

// ---- tab zones -----------------------------------------------------------------------------

void dxDrawTabbedSelection(HDC dc, const TRect& r, const TRect& tab, TdxTabContainerTabsPosition position, Integer h) {
  // r is in screen coordinates and tab is relative to its top left corner. The bars follow one
  // outline around body and tab, open between the two, and they meet without overlapping, since
  // pixels inverted twice would show as gaps.
  Integer l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  Integer tl = tab.Left, tt = tab.Top, tr = tab.Right, tb = tab.Bottom;
  if (position == tctpBottom) {
    PatBlt(dc, l + h, t, rt - l - h, h, PATINVERT);
    PatBlt(dc, l, t, h, tt - h, PATINVERT);
    // The body ends at the top of the tab, not at r.Bottom. With r.Top 100, a tab from 180 to 200
    // and h 4, the body's lower bar covers 276 to 280 and the tab's lower bar 296 to 300.
    PatBlt(dc, l, t + tt - h, tl, h, PATINVERT);
    PatBlt(dc, l + tl, t + tt - h, h, tb - tt, PATINVERT);
    PatBlt(dc, l + tl, t + tb - h, tr - tl, h, PATINVERT);
    PatBlt(dc, l + tr - h, t + tt - h, h, tb - tt, PATINVERT);
    PatBlt(dc, l + tr, t + tt - h, rt - l - tr - h, h, PATINVERT);
    PatBlt(dc, rt - h, t + h, h, tt - h, PATINVERT);
  } else {
    // The same outline turned over, with the body starting at the tab's lower edge. The bar on top
    // of the tab lies just above tab.Top here, so the right side of the tab is h longer than the
    // left to close that corner.
    PatBlt(dc, l + h, b - h, rt - l - h, h, PATINVERT);
    PatBlt(dc, l, t + tb, h, b - t - tb, PATINVERT);
    PatBlt(dc, l, t + tb - h, tl, h, PATINVERT);
    PatBlt(dc, l + tl, t + tt, h, tb - tt, PATINVERT);
    PatBlt(dc, l + tl, t + tt - h, tr - tl - h, h, PATINVERT);
    PatBlt(dc, l + tr - h, t + tt - h, h, tb + h - tt, PATINVERT);
    PatBlt(dc, l + tr, t + tb - h, rt - l - tr - h, h, PATINVERT);
    PatBlt(dc, rt - h, t + tb - h, h, b - t - tb, PATINVERT);
  }
}

TdxTabContainerZone::TdxTabContainerZone(TdxTabContainerDockSite* container) : TdxClientZone(container, 0) {}

TdxTabContainerDockSite* TdxTabContainerZone::Container() const {
  return static_cast<TdxTabContainerDockSite*>(Owner());
}

// The control may be a tab container itself or sit in one; either way the container needs an
// active child.
bool TdxTabContainerZone::ValidateDockZone(TdxCustomDockControl* owner, TdxCustomDockControl* control) {
  if (owner != control) return false;
  if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(owner); tc && tc->ActiveChild()) return true;
  TdxTabContainerDockSite* tc = owner->TabContainer();
  return tc && tc->ActiveChild();
}

TRect TdxTabContainerZone::GetTabsRect() { return Container()->TabsRect(); }

TRect TdxTabContainerZone::GetTabRect(TdxCustomDockControl* control) {
  TdxTabContainerDockSite* tc = Container();
  Integer index = DockIndex();
  // An index that names an existing tab previews the drop on that tab. Any other index, such as
  // -1, stands for a new tab behind the last one.
  if (index >= 0 && index < tc->TabCount()) return tc->GetTabRect(index);
  if (tc->TabCount() > 0) {
    TRect last = tc->GetTabRect(tc->TabCount() - 1);
    Integer width = MeasureTextWidthInFont(tc->Font(), control->Caption());
    if (TCustomImageList* images = tc->Painter()->Images()) width += images->Width();
    // The width is an estimate from the caption and one image, without the painter's offsets.
    // After a last tab ending at 180, a caption of 50 and images of 16 give 180 to 246. With no
    // tabs at all the whole zone is used.
    return Rect(last.Right, last.Top, last.Right + width, last.Bottom);
  }
  return GetRectangle();
}

TRect TdxTabContainerZone::ClampedTabRect(TdxCustomDockControl* control) {
  TRect t = GetTabRect(control), s = GetTabsRect();
  // Three frame widths keep the two upright bars of the tab apart, since they would cancel out
  // where they overlap. In a strip from 0 to 200 with a frame of 4, a tab from 196 to 260 becomes
  // 188 to 200.
  Integer h3 = 3 * SelectionFrameWidth();
  if (t.Left < s.Left) {
    t.Left = s.Left;
    t.Right = std::max(t.Right, s.Left + h3);
  }
  if (t.Right > s.Right) {
    t.Right = s.Right;
    t.Left = std::min(t.Left, s.Right - h3);
  }
  return t;
}

void TdxTabContainerZone::DrawDockingSelection(HDC dc, TdxCustomDockControl* control, TPoint) {
  dxDrawTabbedSelection(dc, GetDockingSelection(control), ClampedTabRect(control), Container()->TabsPosition(),
                        SelectionFrameWidth());
}

bool TdxTabContainerCaptionZone::IsZonePoint(TPoint screen) {
  TdxTabContainerDockSite* tc = Container();
  // CaptionRect is in window coordinates, so the screen point is converted first, and it is
  // consulted only if there is a caption.
  return tc->HasCaption() && Contains(tc->CaptionRect(), tc->ScreenToWindow(screen));
}

// Each zone of this kind answers for one tab, the one whose index it holds.
bool TdxTabContainerTabZone::IsZonePoint(TPoint screen) { return Container()->GetTabIndexAtPos(screen) == dockIndex_; }

bool TdxTabContainerTabZone::ValidateDockZone(TdxCustomDockControl* owner, TdxCustomDockControl* control) {
  return owner == control && dynamic_cast<TdxTabContainerDockSite*>(owner) && owner->HasTabs();
}

void TdxDockPanelClientZone::DrawDockingSelection(HDC dc, TdxCustomDockControl* control, TPoint) {
  // Needs a TdxDockPanel as owner. The panel keeps TabRect up to date even while it shows no tab,
  // and EffectiveTabPosition gives the side that rectangle was computed for, so outline and
  // rectangle agree.
  auto* panel = static_cast<TdxDockPanel*>(Owner());
  dxDrawTabbedSelection(dc, GetDockingSelection(control), panel->TabRect(), panel->EffectiveTabPosition(),
                        SelectionFrameWidth());
}

bool TdxDockPanelCaptionClientZone::IsZonePoint(TPoint screen) {
  TdxCustomDockControl* o = Owner();
  return o->HasCaption() && Contains(o->CaptionRect(), o->ScreenToWindow(screen));
}

}  // namespace korvan
