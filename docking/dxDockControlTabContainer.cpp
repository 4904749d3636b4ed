// The tab container: its strip of tabs in the non-client area, scrolling with the repeat
// timer, the active tab, mouse handling on the strip, and its docking and closing rules.
#include <algorithm>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/internal/dxDockZones.h"
#include "docking/dxDockControl.h"
#include "foundation/cxGraphics.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/Windows.h"
#include "vcl/ImgList.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

namespace {
// WndProc swallows WM_TIMER for this id alone; a timer with another id goes on to the inherited
// handler.
constexpr UINT_PTR kScrollTimerId = 1;


PTypeInfo TabsPositionTypeInfo() { return EnumTypeInfo("TdxTabContainerTabsPosition", {"tctpTop", "tctpBottom"}); }
}  // namespace

// In the manner of VCL streaming, Default names the value that need not be stored and does not set
// the field. Keep each default equal to the value the field starts with, or a stored form reads
// back differently.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxTabContainerDockSite) {
  p.Bool("AutoHide", &TdxTabContainerDockSite::AutoHide, &TdxTabContainerDockSite::SetAutoHide);
  p.Set("CaptionButtons", &TdxTabContainerDockSite::CaptionButtons, &TdxTabContainerDockSite::SetCaptionButtons,
        dxCaptionButtonsTypeInfo())
      .Default(7);
  p.Bool("Dockable", &TdxTabContainerDockSite::Dockable, &TdxTabContainerDockSite::SetDockable).Default(1);
  p.Int("ImageIndex", &TdxTabContainerDockSite::ImageIndex, &TdxTabContainerDockSite::SetImageIndex).Default(-1);
  p.Bool("ShowCaption", &TdxTabContainerDockSite::ShowCaption, &TdxTabContainerDockSite::SetShowCaption).Default(1);
  p.Enum("TabsPosition", &TdxTabContainerDockSite::TabsPosition, &TdxTabContainerDockSite::SetTabsPosition,
         TabsPositionTypeInfo())
      .Default(tctpBottom);
  p.Bool("TabsScroll", &TdxTabContainerDockSite::TabsScroll, &TdxTabContainerDockSite::SetTabsScroll).Default(1);
}

TdxTabContainerDockSite::TdxTabContainerDockSite(TComponent* owner) : TdxContainerDockSite(owner) {}

TdxTabContainerDockSite::~TdxTabContainerDockSite() {
  // The timer belongs to the window, so there is something to stop only while the handle still
  // exists.
  if (scrollTimerRunning_ && HandleAllocated()) KillTimer(Handle(), kScrollTimerId);
}

void TdxTabContainerDockSite::SetTabsPosition(TdxTabContainerTabsPosition v) {
  if (tabsPosition_ == v) return;
  tabsPosition_ = v;
  RecalculateNC(false);
}

void TdxTabContainerDockSite::SetTabsScroll(bool v) {
  if (tabsScroll_ == v) return;
  tabsScroll_ = v;
  // Without scrolling there are no buttons to bring back tabs left of the first visible one, so
  // the strip has to start at index 0 again.
  if (!v) firstVisibleTabIndex_ = 0;
  InvalidateNC(true);
}

void TdxTabContainerDockSite::Assign(TPersistent* source) {
  // The own properties go through their setters so that the strip is laid out again; a source of
  // another type is left to the inherited Assign alone.
  if (auto* s = dynamic_cast<TdxTabContainerDockSite*>(source)) {
    SetTabsPosition(s->TabsPosition());
    SetTabsScroll(s->TabsScroll());
  }
  TdxContainerDockSite::Assign(source);
}

// ---- rules ---------------------------------------------------------------------------------

bool TdxTabContainerDockSite::HasBorder() {
  // A floating container has neither border nor caption here. Otherwise both need two valid
  // children, or the auto-hide state, in which even a single child gets them.
  if (DockingState() == dsFloating) return false;
  return HasValidChildren(2) || AutoHide();
}

bool TdxTabContainerDockSite::HasCaption() {
  return Options().Contains(doTabContainerHasCaption) && ShowCaption() && DockingState() != dsFloating &&
         (HasValidChildren(2) || AutoHide());
}

bool TdxTabContainerDockSite::HasTabs() { return !AutoHide() && HasValidChildren(2); }

// The caption also counts as active when the active control sits directly in this container, but
// only while the application itself is active. A control nested one container deeper does not
// match the Container() test.
bool TdxTabContainerDockSite::IsCaptionActive() {
  if (TdxContainerDockSite::IsCaptionActive()) return true;
  TdxCustomDockControl* a = Controller()->ActiveDockControl();
  return a && a->Container() == this && Application && Application->Active();
}

bool TdxTabContainerDockSite::CanAutoHide() {
  // While loading, the answer is yes without a look at the host site. Afterwards a host is needed,
  // and no other control may already be the one that is auto-hidden for this container.
  if (IsLoading()) return true;
  TdxCustomDockControl* ahc = AutoHideControl();
  return AutoHideHostSite() && (!ahc || ahc == this);
}

// Maximizing needs a side container with at least two valid children, since a lone child has no
// neighbour to take room from.
bool TdxTabContainerDockSite::CanMaximize() {
  TdxSideContainerDockSite* s = SideContainer();
  return !AutoHide() && s && s->HasValidChildren(2);
}

bool TdxTabContainerDockSite::CanAcceptSideContainerItems(TdxSideContainerDockSite* container) {
  return !(Options().Contains(doSideContainerCanInTabContainer) || IsLoading());
}

// Collects permission from several sources, any of which is enough: the container's own dock
// types, those of an enclosing side container, or an option that covers the four sides only. The
// inherited check is still asked last and can refuse, so the options widen the choice of types
// without overriding it.
bool TdxTabContainerDockSite::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  TdxDockingOptions o = Options();
  bool allowed = HasDockType(type);
  bool side = type >= dtLeft && type <= dtBottom;
  if (auto* sc = dynamic_cast<TdxSideContainerDockSite*>(Container())) {
    allowed = allowed || sc->HasDockType(type) || (o.Contains(doSideContainerCanInSideContainer) && side);
  } else if (o.Contains(doTabContainerCanInSideContainer)) {
    allowed = allowed || side;
  }
  return allowed && TdxContainerDockSite::CanDockHost(control, type);
}

// The container has no caption of its own: it shows the active child's, or an empty one without an
// active child. The setter runs only on a real change, the inherited update in both cases.
void TdxTabContainerDockSite::UpdateCaption() {
  String caption = ActiveChild() ? ActiveChild()->Caption() : String();
  if (caption != Caption()) SetCaption(caption);
  TdxContainerDockSite::UpdateCaption();
}

// Switching off comes first and needs no option. Switching on hides the whole container if the
// option permits it; otherwise the request passes to the active child, which then hides alone.
void TdxTabContainerDockSite::ChangeAutoHide() {
  if (AutoHide())
    SetAutoHide(false);
  else if (Options().Contains(doTabContainerCanAutoHide))
    TdxContainerDockSite::ChangeAutoHide();
  else if (ActiveChild())
    ActiveChild()->ChangeAutoHide();
}

void TdxTabContainerDockSite::DoClose() {
  TdxDockingWork work(this);
  // A child's close may free this container (or the form): the closing ends there.
  if (Options().Contains(doTabContainerCanClose)) {
    // The loop runs backwards because closing a child can take it out of the list. The index is
    // tested again each time, as one close may remove several: with three children, if closing
    // index 2 also removes index 1, ChildCount is 1 and index 1 is skipped.
    InLayoutUpdate(this, [&] {
      for (Integer i = ChildCount() - 1; i >= 0 && !IsFreed(); --i)
        if (i < ChildCount() && Children(i)->Visible()) Children(i)->DoClose();
    });
  } else if (ActiveChild()) {
    ActiveChild()->DoClose();
    if (!IsFreed()) ActivateActiveChild();
  }
  if (IsFreed()) return;
  // The host site shows this container among its hidden controls, so its non-client area must
  // follow the closing.
  if (AutoHideControl() == this)
    if (TdxDockSite* host = AutoHideHostSite()) host->NCChanged();
}

void TdxTabContainerDockSite::ActivateActiveChild() {
  if (ActiveChild() && !IsDestroying()) ActiveChild()->Activate();
}

// ---- layout --------------------------------------------------------------------------------

void TdxTabContainerDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  // Three cases: dtClient adds a tab here, a type the outer container knows places the control
  // beside this one, and any other side type wraps both in a new container. Whatever remains is an
  // internal error and throws.
  if (type == dtClient) {
    TdxContainerDockSite::CreateLayout(control, type, index);
    return;
  }
  TdxContainerDockSite* outer = Container();
  if (outer && outer->HasDockType(type)) {
    // The place is worked out before the layout update starts to move things. At dock index 2, the
    // outer container's tail type gives 3, just after this container; its other types give 2, just
    // before it. The index passed in is not used in this case.
    Integer i = DockIndex() + (type == outer->GetTailDockType() ? 1 : 0);
    InLayoutUpdate(outer, [&] { outer->CreateLayout(control, type, i); });
  } else if (type >= dtLeft && type <= dtBottom) {
    CreateContainerLayout(control, type, index);
  } else {
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxTabContainerDockSite")}));
  }
}

void TdxTabContainerDockSite::DestroyLayout(TdxCustomDockControl* control) {
  bool wasActive = control == ActiveChild();
  // The index has to be read before the inherited call, which takes the control out. If the active
  // tab was 1 of four, index 1 afterwards names its former right neighbour, and
  // ValidateActiveChild starts its search there.
  Integer activeIndex = ActiveChild() ? ActiveChild()->DockIndex() : -1;
  TdxDockingWork work(this);
  TdxContainerDockSite::DestroyLayout(control);
  if (wasActive && ChildCount() > 1 && !IsFreed()) ValidateActiveChild(activeIndex);
}

// A site that accepts the items of a tab container receives the children one level up instead of a
// container within a container. An empty container, or a site that refuses, takes the ordinary way
// and the container is docked whole.
void TdxTabContainerDockSite::IncludeToDock(TdxCustomDockControl* site, TdxDockingType type, Integer index) {
  if (!site->CanAcceptTabContainerItems(this) || ChildCount() == 0) {
    TdxContainerDockSite::IncludeToDock(site, type, index);
    return;
  }
  HandOverChildren(site, type, index);
}

void TdxTabContainerDockSite::UpdateLayout() {
  TdxDockingWork work(this);
  TdxContainerDockSite::UpdateLayout();
  // The inherited update can end in this container being freed, so no member may be used before
  // this test.
  if (IsFreed()) return;
  if (ActiveChild()) ActiveChild()->BringToFront();
  RecalculateNC(false);
}

// Brings the new active child above its siblings, then repaints the strip. InvalidateNC gets false
// here because only the look changes; callers that move tabs pass true. An auto-hide host is
// repainted too when this container is the hidden control.
void TdxTabContainerDockSite::ActiveChildChanged() {
  TdxDockingWork work(this);
  TdxContainerDockSite::ActiveChildChanged();
  if (IsFreed()) return;
  if (ActiveChild()) ActiveChild()->BringToFront();
  if (AutoHideControl() == this)
    if (TdxDockSite* host = AutoHideHostSite()) host->InvalidateNC(false);
  InvalidateNC(false);
  UpdateChildrenEnabled();
}

void TdxTabContainerDockSite::UpdateChildrenEnabled() {
  for (Integer i = 0; i < ChildCount(); ++i) Children(i)->UpdateEnabled();
}

// Makes sure the active child is a valid one and that its tab is in view. The index is where the
// lost tab stood, or -1 if the place does not matter. With a valid active child only the scrolling
// part is done.
void TdxTabContainerDockSite::ValidateActiveChild(Integer index) {
  TdxCustomDockControl* a = ActiveChild();
  if (!IsValidChild(a)) {
    TdxContainerDockSite* inner = a ? a->Container() : nullptr;
    // The active control may have moved into a container that is itself a tab here; that container
    // then takes over, so the same content stays in front.
    if (a && inner && IsValidChild(inner)) {
      SetActiveChild(inner);
    } else if (index == -1) {
      SetActiveChild(FirstValidChild());
    } else {
      // The search tries the old place, then to the right, then to the left. If the last of four
      // tabs went away, index 3 is past the end and nothing follows, so the choice falls on the
      // nearest valid child before it. With none left, the active child becomes null.
      TdxCustomDockControl* c = index >= 0 && index < ChildCount() ? Children(index) : nullptr;
      if (!IsValidChild(c)) c = NextValidChild(index);
      if (!c) c = PrevValidChild(index);
      SetActiveChild(c);
    }
  }
  MakeActiveTabVisible();
}

void TdxTabContainerDockSite::ChildVisibilityChanged(TdxCustomDockControl* child) {
  TdxDockingWork work(this);
  TdxContainerDockSite::ChildVisibilityChanged(child);
  // Only a child that has just stopped being valid needs work; one that has become visible ends
  // here.
  if (IsFreed() || child->IsFreed() || IsValidChild(child)) return;
  Integer index = child->DockIndex();
  if (child == ActiveChild()) ValidateActiveChild(index);
  if (IsFreed()) return;
  // A tab that vanished from the visible range leaves room, so the strip scrolls back one tab to
  // use it. ScrollLeft does nothing if there is no earlier valid tab.
  if (index >= firstVisibleTabIndex_ && index <= LastVisibleTabIndex()) ScrollLeft();
}

// ---- tabs ----------------------------------------------------------------------------------

void TdxTabContainerDockSite::CheckMeasuredFont() {
  TFont* f = Font();
  String font = f->Name() + "|" + IntToStr(f->Height()) + "|" + IntToStr(Integer(f->Style().ToMask())) + "|" +
                IntToStr(f->Charset());
  Integer imageWidth = Painter()->GetImageWidth();
  if (font == measuredFont_ && imageWidth == measuredImageWidth_) return;
  textWidths_.clear();
  measuredFont_ = font;
  measuredImageWidth_ = imageWidth;
}

// Text widths are measured once per child and kept; offsets and image are added on each call. With
// a text of 50, an offset of 5 and images 16 wide the tab takes 50 + 10 + 10 + 16 = 86, and
// without images 60.
Integer TdxTabContainerDockSite::GetTabWidth(TdxCustomDockControl* c) {
  if (measuredImageWidth_ < 0) CheckMeasuredFont();
  Integer h = Painter()->GetTabHorizOffset();
  auto it = textWidths_.find(c);
  if (it == textWidths_.end()) it = textWidths_.emplace(c, MeasureTextWidthInFont(Font(), c->Caption())).first;
  Integer w = it->second + 2 * h;
  if (measuredImageWidth_ > 0) w += 2 * h + measuredImageWidth_;
  return w;
}

// Cuts the strip from the rectangle the inherited call leaves and computes all tab and button
// rectangles in window coordinates. Painting, hit tests and scrolling read these results. The
// strip's rectangle is set even when no tabs are shown, but r shrinks only when they are.
void TdxTabContainerDockSite::CalculateNC(TRect& r) {
  TdxContainerDockSite::CalculateNC(r);
  CheckMeasuredFont();
  TdxDockControlPainter* p = Painter();
  Integer v = p->GetTabVertOffset(), h = p->GetTabHorizOffset(), s = p->GetTabsScrollButtonSize();
  Integer t = p->GetTabsHeight();
  bool hasTabs = HasTabs();
  tabsRect_.Left = r.Left;
  tabsRect_.Right = r.Right;
  if (tabsPosition_ == tctpTop) {
    tabsRect_.Top = r.Top;
    tabsRect_.Bottom = r.Top + t;
    if (hasTabs) r.Top = tabsRect_.Bottom;
  } else {
    tabsRect_.Bottom = r.Bottom;
    tabsRect_.Top = r.Bottom - t;
    // If the area is lower than the strip, the strip is pinned to the top edge. With r from 0 to
    // 10 and a height of 24, it would start at -14; it becomes 0 to 24, and r ends up with no
    // height.
    if (tabsRect_.Top < r.Top) {
      tabsRect_.Top = r.Top;
      tabsRect_.Bottom = r.Top + t;
    }
    if (hasTabs) r.Bottom = tabsRect_.Top;
  }
  // Both flags must be off before the layout: LastVisibleTabIndex reserves room for the buttons
  // when either is on, so an old value would keep the buttons on a strip whose tabs now fit.
  leftEnabled_ = rightEnabled_ = false;
  scrollLeftRect_ = scrollRightRect_ = TRect();
  if (tabsScroll_) {
    Integer top = tabsRect_.Top + v + (tabsRect_.Height() - v - s) / 2;
    // The buttons are placed from the right edge inwards. With the strip ending at 200, an offset
    // of 4 and a size of 12, the right button spans 184 to 196 and the left one 171 to 183.
    scrollRightRect_ = Rect(tabsRect_.Right - h - s, top, tabsRect_.Right - h, top + s);
    scrollLeftRect_ = Rect(scrollRightRect_.Left - 1 - s, top, scrollRightRect_.Left - 1, top + s);
  }
  Integer valid = ValidChildCount();
  Integer equalWidth = -1;
  if (!tabsScroll_ && valid > 0) {
    Integer sum = 0;
    for (Integer i = 0; i < ChildCount(); ++i)
      if (IsValidChild(Children(i))) sum += GetTabWidth(Children(i));
    Integer available = tabsRect_.Width() - 2 * h;
    // Without scrolling, tabs that do not fit share the width equally. For a strip of 300 with an
    // offset of 5, 290 are available; four tabs get 72 each and the remaining 2 stay free.
    // Otherwise equalWidth stays -1 and each tab keeps its own width.
    if (sum >= available) equalWidth = available / valid;
  }
  // Rectangles are indexed by child, not by valid child. Entries of invalid children are not
  // written below and may hold an earlier layout, so readers must test IsValidChild first.
  tabsRects_.resize(size_t(ChildCount()));
  Integer top = tabsRect_.Top + v + (tabsPosition_ == tctpBottom ? v : 0);
  Integer bottom = tabsRect_.Bottom - v - (tabsPosition_ == tctpTop ? v : 0);
  auto width = [&](Integer i) { return equalWidth >= 0 ? equalWidth : GetTabWidth(Children(i)); };
  Integer x = tabsRect_.Left + h;
  for (Integer i = std::max(firstVisibleTabIndex_, 0); i < ChildCount(); ++i) {
    if (!IsValidChild(Children(i))) continue;
    Integer w = width(i);
    tabsRects_[size_t(i)] = Rect(x, top, x + w, bottom);
    x += w;
  }
  // Tabs before the first visible one are laid out leftwards from the same starting edge, which
  // puts them outside the strip. Painting and hit tests then leave them out by position.
  x = tabsRect_.Left + h;
  for (Integer i = std::min(firstVisibleTabIndex_, ChildCount()) - 1; i >= 0; --i) {
    if (!IsValidChild(Children(i))) continue;
    Integer w = width(i);
    tabsRects_[size_t(i)] = Rect(x - w, top, x, bottom);
    x -= w;
  }
  UpdateScrollButtonsEnabled();
}

void TdxTabContainerDockSite::UpdateScrollButtonsEnabled() {
  // The order matters: the left flag is set before LastVisibleTabIndex is asked, which uses it. In
  // a strip ending at 200 with the buttons' area starting at 167, a last tab ending at 190 counts
  // as visible while the left button is off, and as cut off once it is on.
  leftEnabled_ = PrevValidChildIndex(firstVisibleTabIndex_) >= 0;
  // With the left button on, the buttons stand at the strip's end and take room from the
  // tabs; the right button follows the last tab that is completely visible then.
  rightEnabled_ = NextValidChildIndex(LastVisibleTabIndex()) >= 0;
}

Integer TdxTabContainerDockSite::LastVisibleTabIndex() {
  // Before there is a window or a layout, the number of valid children stands in for the index,
  // which spares measuring the tabs.
  if (!HandleAllocated() && tabsRects_.empty()) return ValidChildCount();
  // Children were added or removed since the last layout. CalculateNC resizes the rectangles
  // before it comes back to this method, so the counts agree on that inner call and it does not
  // recurse further.
  if (ChildCount() != TabCount()) {
    TRect r = windowRect_.IsEmpty() ? Rect(0, 0, Width(), Height()) : windowRect_;
    CalculateNC(r);
  }
  if (!HasValidChildren(2) || firstVisibleTabIndex_ >= TabCount()) return firstVisibleTabIndex_;
  Integer h = Painter()->GetTabHorizOffset();
  bool buttons = tabsScroll_ && (leftEnabled_ || rightEnabled_);
  Integer limit = std::min(tabsRect_.Right, buttons ? scrollLeftRect_.Left - h : tabsRect_.Right);
  // Starting from the first visible index means that a first tab too wide for the strip still
  // counts as the last visible one; the result is never smaller than the first.
  Integer last = firstVisibleTabIndex_;
  for (Integer i = std::max(firstVisibleTabIndex_, 0); i < TabCount(); ++i) {
    if (!IsValidChild(Children(i))) continue;
    if (tabsRects_[size_t(i)].Right > limit) break;
    last = i;
  }
  return last;
}

bool TdxTabContainerDockSite::ScrollLeft() {
  if (Width() == 0) return false;
  Integer i = PrevValidChildIndex(firstVisibleTabIndex_);
  if (i < 0) return false;
  firstVisibleTabIndex_ = i;
  InvalidateNC(true);
  return true;
}

// Moves the start of the strip by one valid tab. It returns false when there is none or the
// control has no width, and the loops in MakeActiveTabVisible rely on that to end.
bool TdxTabContainerDockSite::ScrollRight() {
  if (Width() == 0) return false;
  Integer i = NextValidChildIndex(firstVisibleTabIndex_);
  if (i < 0) return false;
  firstVisibleTabIndex_ = i;
  InvalidateNC(true);
  return true;
}

void TdxTabContainerDockSite::MakeActiveTabVisible() {
  if (IsLoading() || !ActiveChild() || !HasValidChildren(2)) return;
  Integer a = ActiveChild()->DockIndex();
  // The first visible tab is shown: no need to lay the strip out to know (a container filled
  // tab by tab, its first tab active, would lay out all its tabs for each one added).
  if (a == firstVisibleTabIndex_ || (firstVisibleTabIndex_ <= a && a <= LastVisibleTabIndex())) return;
  // One recalculation and one repaint at the end, however many tabs the strip scrolls by.
  BeginUpdateNC();
  {
    Finally end{[&] { EndUpdateNC(); }};
    InvalidateNC(true);
    if (a < firstVisibleTabIndex_) {
      // Scrolling left ends with the active tab first.
      for (Integer i = firstVisibleTabIndex_; a < i && i >= 0;) {
        i = PrevValidChildIndex(i);
        if (i >= 0) firstVisibleTabIndex_ = i;
      }
    } else if (tabsScroll_ && Width() > 0) {
      // Scrolling right tab by tab stops at the first start from which the tabs up to the
      // active one end before the scroll buttons (shown once the strip has scrolled).
      Integer h = Painter()->GetTabHorizOffset();
      // An example: with the left button at 171, an offset of 4 and a strip starting at 0, the
      // room is 163. For five tabs of 60 with the last active, the sum falls from 300 over 240 and
      // 180 to 120, so the strip starts at index 3 and shows tabs 3 and 4.
      Integer room = scrollLeftRect_.Left - h - (tabsRect_.Left + h);
      Integer sum = 0;
      for (Integer i = firstVisibleTabIndex_; i <= a; ++i)
        if (IsValidChild(Children(i))) sum += GetTabWidth(Children(i));
      Integer f = firstVisibleTabIndex_;
      while (sum > room) {
        Integer next = NextValidChildIndex(f);
        // The start never passes the active tab, even if that tab alone is wider than the room.
        if (next < 0 || next > a) break;
        sum -= GetTabWidth(Children(f));
        f = next;
      }
      firstVisibleTabIndex_ = f;
    }
    InvalidateNC(true);
    // What the arithmetic above left (equal widths without scrolling) goes tab by tab.
    while (a < firstVisibleTabIndex_)
      if (!ScrollLeft()) break;
    while (a > LastVisibleTabIndex())
      if (!ScrollRight()) break;
  }
}

// ---- painting ------------------------------------------------------------------------------

void TdxTabContainerDockSite::NCPaint(TCanvas* canvas) {
  TdxContainerDockSite::NCPaint(canvas);
  if (!HasTabs()) return;
  TdxDockControlPainter* p = Painter();
  TRect activeRect;
  // The rectangle stays empty without an active child, or when that child was added after the last
  // layout and has no entry yet.
  if (ActiveChild() && ActiveChild()->DockIndex() < TabCount()) activeRect = tabsRects_[size_t(ActiveChild()->DockIndex())];
  if (!tabsRects_.empty()) p->DrawTabs(canvas, tabsRect_, activeRect, tabsPosition_);
  if (ScrollButtonsVisible()) {
    p->DrawTabsScrollRightButton(canvas, scrollRightRect_, rightPressed_, rightHot_, rightEnabled_, tabsPosition_);
    p->DrawTabsScrollLeftButton(canvas, scrollLeftRect_, leftPressed_, leftHot_, leftEnabled_, tabsPosition_);
    // The buttons are drawn first and their area is then clipped out, so a tab reaching under them
    // cannot paint over them. LastVisibleTabIndex and GetTabIndexAtPos use the same left edge.
    ExcludeClipRect(canvas->Handle(), scrollLeftRect_.Left - p->GetTabHorizOffset(), tabsRect_.Top, tabsRect_.Right,
                    tabsRect_.Bottom);
  }
  for (Integer i = 0; i < TabCount(); ++i) {
    TdxCustomDockControl* c = Children(i);
    const TRect& r = tabsRects_[size_t(i)];
    // The tab's top left corner decides: tabs scrolled out to the left are skipped, while one that
    // runs past the right end is still drawn in part.
    if (IsValidChild(c) && tabsRect_.Contains(TPoint(r.Left, r.Top)))
      p->DrawTab(canvas, c, r, c == ActiveChild(), tabsPosition_);
  }
}

// ---- mouse ---------------------------------------------------------------------------------

TPoint TdxTabContainerDockSite::ClientToWindowPoint(TPoint client) {
  return HandleAllocated() ? ScreenToWindow(ClientToScreen(client)) : client;
}

// Returns the child index under a screen point, or -1 without tabs, outside the strip, between
// tabs and over the scroll buttons' area. That area is tested first because tab rectangles can run
// on beneath it.
Integer TdxTabContainerDockSite::GetTabIndexAtPos(TPoint screen) {
  if (!HasTabs()) return -1;
  TPoint w = ScreenToWindow(screen);
  if (!tabsRect_.Contains(w)) return -1;
  if (ScrollButtonsVisible() && w.X >= scrollLeftRect_.Left - Painter()->GetTabHorizOffset()) return -1;
  for (Integer i = 0; i < TabCount(); ++i)
    if (IsValidChild(Children(i)) && tabsRects_[size_t(i)].Contains(w)) return i;
  return -1;
}

bool TdxTabContainerDockSite::IsTabsPoint(TPoint screen) { return HasTabs() && tabsRect_.Contains(ScreenToWindow(screen)); }

bool TdxTabContainerDockSite::IsScrollLeftButtonPoint(TPoint screen) {
  return HasTabs() && ScrollButtonsVisible() && scrollLeftRect_.Contains(ScreenToWindow(screen));
}

bool TdxTabContainerDockSite::IsScrollRightButtonPoint(TPoint screen) {
  return HasTabs() && ScrollButtonsVisible() && scrollRightRect_.Contains(ScreenToWindow(screen));
}

void TdxTabContainerDockSite::StartScrollTimer() {
  if (!HandleAllocated()) return;
  // A new press starts a full interval again. With no callback given, the ticks arrive as WM_TIMER
  // in WndProc.
  if (scrollTimerRunning_) KillTimer(Handle(), kScrollTimerId);
  SetTimer(Handle(), kScrollTimerId, UINT(Controller()->TabsScrollInterval(ParentForm())), nullptr);
  scrollTimerRunning_ = true;
}

// Reads the cursor afresh, since a timer message carries no useful client point. Scrolling pauses
// while the pointer is off the pressed button or the button is disabled, and resumes when it
// returns.
void TdxTabContainerDockSite::DoScrollTimer(bool right) {
  POINT cursor;
  GetCursorPos(&cursor);
  TPoint p = cursor;
  if (right && rightPressed_) {
    if (IsScrollRightButtonPoint(p) && rightEnabled_) ScrollRight();
  } else if (!right && leftPressed_) {
    if (IsScrollLeftButtonPoint(p) && leftEnabled_) ScrollLeft();
  }
}

void TdxTabContainerDockSite::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam == kScrollTimerId) {
    if (rightPressed_)
      DoScrollTimer(true);
    else if (leftPressed_)
      DoScrollTimer(false);
    else {
      // Releasing the mouse only clears the pressed flags; the next tick finds neither set and
      // stops the timer here.
      KillTimer(Handle(), kScrollTimerId);
      scrollTimerRunning_ = false;
    }
    return;
  }
  TdxContainerDockSite::WndProc(message);
}

bool TdxTabContainerDockSite::MouseLeftDown(TPoint client) {
  if (TdxContainerDockSite::MouseLeftDown(client)) return true;
  TPoint screen = HandleAllocated() ? ClientToScreen(client) : client;
  if (IsScrollRightButtonPoint(screen) || IsScrollLeftButtonPoint(screen)) {
    bool right = IsScrollRightButtonPoint(screen);
    // A disabled button starts nothing, yet the click counts as handled and does not reach the tab
    // beneath.
    if (right ? rightEnabled_ : leftEnabled_) {
      (right ? rightPressed_ : leftPressed_) = true;
      InvalidateNC(false);
      StartScrollTimer();
      SetMouseCapture(true);
    }
    return true;
  }
  Integer i = GetTabIndexAtPos(screen);
  if (i < 0) return false;
  SetMouseCapture(true);
  TdxCustomDockControl* c = Children(i);
  TdxDockingWork work(this);
  SetActiveChild(c);
  // A handler of the change freed this container or the child, or made another active.
  if (IsFreed() || ActiveChild() != c) return true;
  Controller()->SetActiveDockControl(c);
  // The pressed tab is remembered only after both activations, whose handlers may have changed the
  // children; from then on MouseMoved can turn the press into a drag.
  if (!IsFreed() && ActiveChild() == c) pressedTabIndex_ = i;
  return true;
}

bool TdxTabContainerDockSite::MouseLeftUp(TPoint client) {
  if (TdxContainerDockSite::MouseLeftUp(client)) return true;
  if (rightPressed_ || leftPressed_) {
    SetMouseCapture(false);
    // This step must come before the flags are cleared, because DoScrollTimer tests them. It makes
    // a click shorter than the timer interval scroll by one tab.
    DoScrollTimer(rightPressed_);
    rightPressed_ = leftPressed_ = false;
    InvalidateNC(false);
    return true;
  }
  if (pressedTabIndex_ >= 0) {
    SetMouseCapture(false);
    pressedTabIndex_ = -1;
    return true;
  }
  return false;
}

bool TdxTabContainerDockSite::MouseMoved(TPoint client) {
  if (TdxContainerDockSite::MouseMoved(client)) return true;
  if (!FloatFormActive() && !IsParentFormActive() && !IsDesigning()) return false;
  TPoint screen = HandleAllocated() ? ClientToScreen(client) : client;
  bool right = IsScrollRightButtonPoint(screen), left = IsScrollLeftButtonPoint(screen);
  if (right != rightHot_ || left != leftHot_) {
    rightHot_ = right;
    leftHot_ = left;
    InvalidateNC(false);
  }
  if (pressedTabIndex_ >= 0) {
    // A pointer still at the press point has not left the tab, even if the strip was laid out anew
    // beneath it and another index now lies there.
    if (GetTabIndexAtPos(screen) == pressedTabIndex_ || client == pressPoint_) return true;
    // Leaving the pressed tab drags its control away.
    SetMouseCapture(false);
    pressedTabIndex_ = -1;
    // Docking starts from the point of the press, not from the current one; capture and pressed
    // index are given up beforehand.
    if (TdxCustomDockControl* c = ActiveChild()) c->StartDocking(ClientToScreen(pressPoint_));
    return true;
  }
  return false;
}

bool TdxTabContainerDockSite::MouseLeftDoubleClick(TPoint client) {
  if (TdxContainerDockSite::MouseLeftDoubleClick(client)) return true;
  TPoint screen = HandleAllocated() ? ClientToScreen(client) : client;
  if (IsScrollLeftButtonPoint(screen) || IsScrollRightButtonPoint(screen)) return false;
  Integer i = GetTabIndexAtPos(screen);
  if (i < 0 || IsDesigning() || !Options().Contains(doDblClickDocking) || AutoHide() || !Children(i)->Dockable())
    return false;
  TdxDockingWork work(this);
  if (OnStartDocking) OnStartDocking(this, screen.X, screen.Y);
  if (IsFreed()) return true;
  // The start handler may have removed children, so the index is tested again before use, and the
  // container itself is tested before each further event.
  if (i < ChildCount()) Children(i)->MakeFloatingAtCurrentPos();
  if (OnEndDocking && !IsFreed()) OnEndDocking(this, nullptr, screen.X, screen.Y);
  return true;
}

void TdxTabContainerDockSite::MouseLeft() {
  TdxContainerDockSite::MouseLeft();
  if (rightHot_ || leftHot_) {
    rightHot_ = leftHot_ = false;
    InvalidateNC(false);
  }
}

}  // namespace korvan
