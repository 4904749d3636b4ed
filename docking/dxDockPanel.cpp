// The dock panel.
#include "docking/dxDockPanel.h"

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/internal/dxDockZones.h"
#include "foundation/cxGraphics.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

// Lets the panel accept, build and leave docking layouts, and gives it a single tab of its own in
// the nonclient area. CanDockHost says which drops are possible, and CreateLayout then either
// inserts into the container around the panel or wraps the panel in a new one. CalculateNC stores
// the strip and tab rectangles in window coordinates; NCPaint and the mouse handlers read them, so
// NCChanged must follow a change of the settings they depend on. tabPressed_ ties a press on the
// tab to the move that starts a drag or the release that ends it. A parent assigned from outside
// goes through SetParent, which turns it into a dock or a float.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxDockPanel) {
  p.Set("AllowDock", &TdxDockPanel::AllowDock, &TdxDockPanel::SetAllowDock, dxDockingTypesTypeInfo()).Default(62);
  p.Set("AllowDockClients", &TdxDockPanel::AllowDockClients, &TdxDockPanel::SetAllowDockClients,
        dxDockingTypesTypeInfo())
      .Default(62);
  p.Bool("AllowFloating", &TdxDockPanel::AllowFloating, &TdxDockPanel::SetAllowFloating);
  p.Bool("AutoHide", &TdxDockPanel::AutoHide, &TdxDockPanel::SetAutoHide);
  p.Set("CaptionButtons", &TdxDockPanel::CaptionButtons, &TdxDockPanel::SetCaptionButtons, dxCaptionButtonsTypeInfo())
      .Default(7);
  p.Str("Caption", &TdxDockPanel::Caption, &TdxDockPanel::SetCaption);
  p.Bool("Dockable", &TdxDockPanel::Dockable, &TdxDockPanel::SetDockable).Default(1);
  p.Int("ImageIndex", &TdxDockPanel::ImageIndex, &TdxDockPanel::SetImageIndex).Default(-1);
  p.Bool("ShowCaption", &TdxDockPanel::ShowCaption, &TdxDockPanel::SetShowCaption).Default(1);
  p.Bool("ShowSingleTab", &TdxDockPanel::ShowSingleTab, &TdxDockPanel::SetShowSingleTab).Default(0);
  p.Enum("TabPosition", &TdxDockPanel::TabPosition, &TdxDockPanel::SetTabPosition,
         EnumTypeInfo("TdxTabContainerTabsPosition", {"tctpTop", "tctpBottom"}))
      .Default(tctpBottom);
}

namespace {
// The constructor of this one object runs during static initialisation, so the class is registered
// by name without a call from elsewhere.
struct PanelClassRegistration {
  PanelClassRegistration() { RegisterClass(TdxDockPanel::StaticClass()); }
} panelClassRegistration;
}  // namespace

TdxDockPanel::TdxDockPanel(TComponent* owner) : TdxCustomDockControl(owner) {
  useDoubleBufferedNC_ = true;
  SetBounds(0, 0, 185, 140);
}

// While loading, the answer is yes without asking for a host, since the tree may still be
// incomplete. Afterwards a host site is needed, and a panel whose AutoHideControl is some other
// control refuses: it can't hide apart from that control.
bool TdxDockPanel::CanAutoHide() {
  if (IsLoading()) return true;
  TdxCustomDockControl* ahc = AutoHideControl();
  return AutoHideHostSite() && (!ahc || ahc == this);
}

bool TdxDockPanel::CanMaximize() {
  TdxSideContainerDockSite* s = SideContainer();
  return !AutoHide() && s && s->HasValidChildren(2);
}

bool TdxDockPanel::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  // A panel offers itself as a target only inside a dock tree: the layouts it builds replace
  // it in its parent dock control.
  if (!ParentDockControl()) return false;
  TdxDockingOptions o = Options();
  // This range test relies on dtLeft to dtBottom being consecutive in the enumeration, with
  // dtClient outside them.
  bool side = type >= dtLeft && type <= dtBottom;
  bool allowed;
  if (TdxContainerDockSite* c = Container()) {
    allowed = c->HasDockType(type);
    // Inside a tab container the sides need an option, because they nest a side container in it.
    // Inside another container it is the client type that nests a tab container, and the sides
    // that nest a further side container; each has its own option.
    if (dynamic_cast<TdxTabContainerDockSite*>(c)) {
      allowed = allowed || (o.Contains(doSideContainerCanInTabContainer) && side);
    } else {
      allowed = allowed || (o.Contains(doTabContainerCanInSideContainer) && type == dtClient) ||
                (o.Contains(doSideContainerCanInSideContainer) && side);
    }
  } else {
    allowed = type >= dtClient && type <= dtBottom;
  }
  // The container rules only narrow the choice; the base class can still refuse.
  return allowed && TdxCustomDockControl::CanDockHost(control, type);
}

void TdxDockPanel::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  TdxContainerDockSite* c = Container();
  // The container's own dock type comes first, so a drop of that type joins the existing container
  // instead of nesting a new one. The caller's index is ignored in this branch.
  if (c && c->HasDockType(type)) {
    // The tail type inserts after this panel and any other type before it. With DockIndex 2, the
    // tail type gives 3; the other gives 2, the panel's own place.
    Integer i = DockIndex() + (type == c->GetTailDockType() ? 1 : 0);
    c->BeginUpdateLayout();
    {
      // Ends the layout update even if CreateLayout throws; otherwise the container would stay
      // locked.
      Finally end{[&] { c->EndUpdateLayout(); }};
      c->CreateLayout(control, type, i);
    }
  } else if (type == dtClient) {
    CreateTabContainerLayout(control, type, index);
  } else if (type >= dtLeft && type <= dtBottom) {
    CreateContainerLayout(control, type, index);
  } else {
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxContainerDockSite")}));
  }
}

void TdxDockPanel::AssignTabContainerSiteProperties(TdxTabContainerDockSite* site) {
  TdxCustomDockControl::AssignTabContainerSiteProperties(site);
  // Runs after the base has assigned its properties, so the side chosen for the single tab wins
  // over the one set there.
  if (showSingleTab_) site->SetTabsPosition(tabPosition_);
}

// HasCaption builds on this, so a panel that loses its border loses its caption too. That happens
// when it floats, when it shares a tab container with other valid children, or when that tab
// container is auto-hidden. A panel that is itself auto-hidden keeps both.
bool TdxDockPanel::HasBorder() {
  if (DockingState() == dsFloating) return false;
  TdxTabContainerDockSite* tc = TabContainer();
  if (tc && !AutoHide() && (tc->HasValidChildren(2) || tc->AutoHide())) return false;
  return true;
}

bool TdxDockPanel::HasCaption() { return ShowCaption() && HasBorder(); }

// Inside a tab container the panel shows no tab of its own, even with showSingleTab_ set.
bool TdxDockPanel::HasTabs() { return showSingleTab_ && !TabContainer(); }

void TdxDockPanel::SetTabPosition(TdxTabContainerTabsPosition v) {
  if (tabPosition_ == v) return;
  tabPosition_ = v;
  NCChanged();
}

TdxTabContainerTabsPosition TdxDockPanel::EffectiveTabPosition() {
  if (showSingleTab_) return tabPosition_;
  if (const TdxDockingManager* m = Controller()->DefaultSitesPropertiesManager(ParentForm()))
    return m->DefaultTabContainerSiteProperties()->TabsPosition;
  return tctpBottom;
}

// Both rectangles are worked out even when no tab is shown, because the drop preview of
// TdxDockPanelClientZone draws its outline from TabRect. Only a shown tab takes space from r.
void TdxDockPanel::CalculateNC(TRect& r) {
  TdxCustomDockControl::CalculateNC(r);
  TdxDockControlPainter* p = Painter();
  Integer t = p->GetTabsHeight(), v = p->GetTabVertOffset(), h = p->GetTabHorizOffset();
  TdxTabContainerTabsPosition position = EffectiveTabPosition();
  tabsRect_ = Rect(r.Left, r.Top, r.Right, r.Top + t);
  if (position == tctpBottom) {
    tabsRect_.Bottom = r.Bottom;
    // The strip doesn't start above r, even when r is lower than the strip: with r from 0 to 10
    // and a height of 20, it starts at 0 and not at -10.
    tabsRect_.Top = std::max(r.Bottom - t, r.Top);
    tabsRect_.Bottom = tabsRect_.Top + t;
  }
  if (HasTabs()) {
    if (position == tctpBottom)
      r.Bottom = tabsRect_.Top;
    else
      r.Top = tabsRect_.Bottom;
  }
  // With h 4, a caption 60 wide and images 16 wide, the tab is 4 + 60 + 4 = 68, plus 8 + 16 for
  // the image, so 92.
  Integer width = h + MeasureTextWidthInFont(Font(), Caption()) + h;
  if (p->GetImageWidth() > 0) width += 2 * h + p->GetImageWidth();
  tabRect_.Left = tabsRect_.Left + h;
  // The side facing the panel's content gets twice the vertical gap. With v 2, a bottom strip from
  // 100 to 124 holds a tab from 104 to 122, and a top strip from 0 to 24 one from 2 to 20.
  tabRect_.Top = tabsRect_.Top + v + (position == tctpBottom ? v : 0);
  tabRect_.Bottom = tabsRect_.Bottom - v - (position == tctpTop ? v : 0);
  // A long caption is cut so that the tab ends h before the strip does.
  tabRect_.Right = std::min(tabRect_.Left + width, tabsRect_.Right - h);
}

void TdxDockPanel::NCPaint(TCanvas* canvas) {
  TdxCustomDockControl::NCPaint(canvas);
  if (!HasTabs()) return;
  TdxDockControlPainter* p = Painter();
  // The strip goes first, because the tab is painted over it. tabPosition_ agrees with
  // EffectiveTabPosition here, since HasTabs implies showSingleTab_.
  p->DrawTabs(canvas, tabsRect_, tabRect_, tabPosition_);
  p->DrawTab(canvas, this, tabRect_, true, tabPosition_);
}

bool TdxDockPanel::MouseLeftDown(TPoint client) {
  if (TdxCustomDockControl::MouseLeftDown(client)) return true;
  // The point goes through screen to window coordinates, the system tabRect_ is kept in. The
  // assignment also clears a press left over from before.
  tabPressed_ = HasTabs() && tabRect_.Contains(ScreenToWindow(ClientToScreen(client)));
  // With the capture, moves and the release still arrive when the pointer has left the panel.
  if (tabPressed_) SetMouseCapture(true);
  return true;
}

bool TdxDockPanel::MouseMoved(TPoint client) {
  if (TdxCustomDockControl::MouseMoved(client)) return true;
  if ((!FloatFormActive() && !IsParentFormActive() && !IsDesigning()) || !tabPressed_) return false;
  if (!CheckDragStart(client, tabRect_)) return false;
  // The press has become a drag, so a later release must not be taken by MouseLeftUp as the end of
  // a plain click on the tab.
  tabPressed_ = false;
  return true;
}

bool TdxDockPanel::MouseLeftUp(TPoint client) {
  if (TdxCustomDockControl::MouseLeftUp(client)) return true;
  if (!tabPressed_) return false;
  SetMouseCapture(false);
  tabPressed_ = false;
  return true;
}

bool TdxDockPanel::MouseLeftDoubleClick(TPoint client) {
  if (TdxCustomDockControl::MouseLeftDoubleClick(client)) return true;
  if (IsDesigning() || !Options().Contains(doDblClickDocking) || AutoHide() || !HasTabs() ||
      !tabRect_.Contains(ScreenToWindow(ClientToScreen(client))))
    return false;
  // Taken before docking starts, because moving the panel changes what ClientToScreen returns for
  // the same client point.
  TPoint screen = ClientToScreen(client);
  TdxDockingWork work(this);
  if (OnStartDocking) OnStartDocking(this, screen.X, screen.Y);
  // The OnStartDocking handler may free the panel, so nothing more is done with it in that case.
  // The test before OnEndDocking covers the same event during the move itself.
  if (IsFreed()) return true;
  if (DockingState() == dsFloating)
    RestoreDockPosition(screen);
  else
    MakeFloatingAtCurrentPos();
  if (OnEndDocking && !IsFreed()) OnEndDocking(this, nullptr, screen.X, screen.Y);
  return true;
}

void TdxDockPanel::SetShowSingleTab(bool v) {
  if (showSingleTab_ == v) return;
  showSingleTab_ = v;
  NCChanged();
}

void TdxDockPanel::SetParent(TWinControl* parent) {
  // (A request for the parent it has still counts: TdxCustomDockControl::SetParent.)
  if (parent == Parent()) return TdxCustomDockControl::SetParent(parent);
  // During a layout update, destruction or loading, the parent is simply stored, since the docking
  // code or the loader is arranging the tree. It must still be a dock control, or the auto-hide
  // container while the panel is auto-hidden; null passes.
  if (IsUpdateLayoutLocked() || IsDestroying() || (parent && parent->ComponentState().Contains(csLoading))) {
    if (parent && !dynamic_cast<TdxCustomDockControl*>(parent) &&
        !(AutoHide() && dynamic_cast<TdxDockSiteAutoHideContainer*>(parent)))
      throw Exception(Format(sdxInvalidParent, {ClassName()}));
    TdxCustomDockControl::SetParent(parent);
    return;
  }
  // A parent set from outside the docking operations docks or floats the panel.
  if (auto* site = dynamic_cast<TdxCustomDockControl*>(parent)) {
    // The first type the site accepts wins, so client docking is preferred and the sides follow in
    // this order.
    for (TdxDockingType t : {dtClient, dtLeft, dtTop, dtRight, dtBottom}) {
      if (site->CanDockHost(this, t)) {
        DockTo(site, t, -1);
        return;
      }
    }
  }
  // With no site to take it, the panel floats at its present Left and Top, read as client
  // coordinates of the new parent, or of the current one when the parent is set to null. At 10, 20
  // in a parent whose client origin is at 300, 200, it floats at 310, 220. An ordinary form given
  // as parent therefore ends up here too.
  TWinControl* origin = parent ? parent : Parent();
  TPoint p(Left(), Top());
  if (origin) p = origin->ClientToScreen(p);
  MakeFloating(p.X, p.Y);
}

void TdxDockPanel::ValidateInsert(TComponent* c) {
  // Checked before the base sees the component, so a refused dock control isn't inserted. A null
  // component passes the cast and goes on to the base.
  if (dynamic_cast<TdxCustomDockControl*>(c)) throw Exception(Format(sdxInvalidPanelChild, {c->ClassName()}));
  TdxCustomDockControl::ValidateInsert(c);
}

}  // namespace korvan
