// Auto-hide: switching a control to and from auto-hide, the dock site's hide bars with their
// buttons, the window a control slides out in, the site's three timers and the slide.
#include <algorithm>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/dxDockControl.h"
#include "foundation/cxGraphics.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "user/Windows.h"
#include "vcl/ControlMessages.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

namespace {
constexpr UINT_PTR kMovingTimer = 1, kHideTimer = 2, kShowTimer = 3;

[[noreturn]] void AutoHideAssertion() { throw Exception("Internal error while autohide controls."); }

// The windows of a control going onto its bar and of every dock control it holds: with them (and
// so with their frames) the children of each stand in its client area at rest as they do after
// the tree was shown once; a load shows none of them. A control whose window is not (or no
// longer, after a handler of a window's making) inside its parent's is left alone: a move under
// way places it.
void TreeWindowsNeeded(TdxCustomDockControl* control) {
  std::vector<TWeakRef<TdxCustomDockControl>> tree{TWeakRef<TdxCustomDockControl>(control)};
  for (size_t i = 0; i < tree.size(); ++i) {
    TdxCustomDockControl* c = tree[i].Get();
    for (Integer k = 0; k < c->ChildCount(); ++k) tree.emplace_back(c->Children(k));
  }
  for (const TWeakRef<TdxCustomDockControl>& each : tree) {
    TdxCustomDockControl* c = each.Get();
    if (!c || c->IsFreed() || control->IsFreed() || c->AutoHideControl() != control || c->HandleAllocated()) continue;
    if (c == control ? c->Parent() != nullptr : c->Parent() == c->ParentDockControl()) c->HandleNeeded();
  }
}
}  // namespace

// ---- the dock control's side ---------------------------------------------------------------

void TdxCustomDockControl::SetAutoHide(bool v) {
  if (autoHide_ == v || (v && !CanAutoHide())) return;
  TdxDockingWork work(this);
  TFreedMeanwhile freed(this);
  autoHide_ = v;
  ++autoHideSwitches_;
  AutoHideChanged();
  if (!freed) UpdateEnabled();
}

void TdxCustomDockControl::AutoHideChanged() {
  TdxDockSite* const site = AutoHideHostSite();
  TdxDockSite* host = site;
  // Switched off while its part of the tree stands apart from the site (another move under
  // way), the control still leaves the bar it is on.
  if (!host && !autoHide_ && !IsLoading()) host = HideBarSite();
  if (IsLoading() || !host) return;
  TdxDockingWork work(this);
  // A control that is being freed switches auto-hide off as it leaves; a handler that frees it
  // (or its site, its form) meanwhile ends the switch, and the control left its bar then. So
  // does a handler that switches auto-hide again: that switch placed the control.
  TFreedMeanwhile freed(this);
  const unsigned switches = autoHideSwitches_;
  auto ended = [&] {
    return freed || host->IsFreed() || AutoHideHostSite() != site || autoHideSwitches_ != switches;
  };
  // Moved elsewhere by a handler (or its place freed around it), the control still leaves the
  // bar of a site it no longer stands in: switched off, or switched off now.
  auto leaveBarApart = [&] {
    if (freed) return;
    TdxDockSite* bar = HideBarSite();
    if (!bar || bar == AutoHideHostSite()) return;
    if (autoHide_)
      SetAutoHide(false);
    else
      bar->RemoveAutoHideControl(this);
  };
  InUpdateNC([&] {
    if (OnAutoHideChanging) OnAutoHideChanging(this);
    if (ended()) return leaveBarApart();
    host->NCChanged();
    InLayoutUpdate(parentDockControl_, [&] {
      if (autoHide_) {
        TdxAutoHidePosition position = GetAutoHidePosition();
        if (!ended() && autoHide_) host->AddAutoHideControl(this, position);
      } else {
        host->RemoveAutoHideControl(this);
        if (!ended() && !IsDestroying()) Activate();
      }
    });
  });
  if (ended()) return leaveBarApart();
  InUpdateNC([&] {
    if (autoHide_ && !Options().Contains(doImmediatelyHideOnAutoHide)) host->ShowControlImmediately(this);
    if (ended()) return;
    if (!Visible()) UpdateRelatedVisibility();
    if (ended()) return;
    if (OnAutoHideChanged) OnAutoHideChanged(this);
  });
}

TdxAutoHidePosition TdxCustomDockControl::GetAutoHidePosition() {
  TdxCustomDockControl* asker = AutoSizeHostSite();
  if (!asker) asker = SideContainer();
  if (!asker) asker = TabContainer();
  if (!asker) asker = this;
  TdxAutoHidePosition position = asker->GetControlAutoHidePosition(this);
  if (OnGetAutoHidePosition && !IsFreed()) OnGetAutoHidePosition(this, position);
  return position;
}

TdxAutoHidePosition TdxCustomDockControl::GetControlAutoHidePosition(TdxCustomDockControl* control) {
  if (TdxDockSite* s = AutoSizeHostSite()) return s->GetControlAutoHidePosition(control);
  switch (control->DockType()) {
    case dtLeft: return ahpLeft;
    case dtTop: return ahpTop;
    case dtRight: return ahpRight;
    case dtBottom: return ahpBottom;
    default: break;
  }
  TdxDockSite* host = control->AutoHideHostSite();
  if (!control->HandleAllocated() || !host || !host->HandleAllocated()) return ahpLeft;
  RECT r, s;
  GetWindowRect(control->Handle(), &r);
  GetWindowRect(host->Handle(), &s);
  if (r.Height() >= r.Width()) return s.Right - r.Right < r.Left - s.Left ? ahpRight : ahpLeft;
  return s.Bottom - r.Bottom < r.Top - s.Top ? ahpBottom : ahpTop;
}

void TdxCustomDockControl::UpdateAutoHideVisibility() {
  if (visibilityLock_ > 0) return;
  TdxDockingWork work(this);
  TdxCustomDockControl* p = parentDockControl_;
  if (p && p->autoHide_ && !p->HasValidChildren(1)) p->UpdateAutoHideVisibility();
  if (IsFreed()) return;
  TdxDockSite* host = AutoHideHostSite();
  if (!host) return;
  InVisibilityUpdate(this, [&] {
    if (!autoHide_ && Visible() && storedAutoHide_) {
      // Shown again after it was hidden while auto-hidden: back on its bar.
      storedAutoHide_ = false;
      SetAutoHide(true);
      if (autoHide_ && !IsFreed() && !host->IsFreed()) host->ShowControl(this);
    } else if (autoHide_ && Visible()) {
      host->ShowControl(this);
    } else if (autoHide_ && !Visible()) {
      InLayoutUpdate(this, [&] {
        host->NCChanged();
        SetAutoHide(false);
        // (A handler that switched auto-hide back on kept the control on its bar.)
        if (IsFreed() || autoHide_) return;
        storedAutoHide_ = true;
        SetVisible(false);
      });
    }
  });
}

// ---- the auto-hide container ---------------------------------------------------------------

TdxDockSiteAutoHideContainer::TdxDockSiteAutoHideContainer(TComponent* owner) : TWinControl(owner) {
  controlStyle_.Include(csNoDesignVisible);
  SetVisible(false);
}

TdxDockSiteAutoHideContainer::~TdxDockSiteAutoHideContainer() {
  // A control that left its owner as this window was freed while in use (its site freed with
  // the tree it stands in, say) ended with the window: the platform frees it below. Let go, it
  // would stay alive with no parent and its name dropped (the name may be another's by now).
  for (Integer i = ControlCount() - 1; i >= 0; --i)
    if (Controls(i)->Owner()) RemoveControl(Controls(i));
}

void TdxDockSiteAutoHideContainer::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  TWinControl::WndProc(message);
}

// ---- hide bars -----------------------------------------------------------------------------

TdxDockSiteHideBar::~TdxDockSiteHideBar() { ReleaseControls(); }

void TdxDockSiteHideBar::ReleaseControls() {
  // A control is touched only while its container lives (it holds the control then).
  for (size_t i = 0; i < controls_.size(); ++i)
    if (containers_[i]) containers_[i]->Free();
  controls_.clear();
  containers_.clear();
}

void TdxDockSiteHideBar::ForgetContainer(const TComponent* container) {
  for (auto& k : containers_)
    if (k == container) k = nullptr;
}

bool TdxDockSiteHideBar::TakeOff(const TdxCustomDockControl* control, TdxDockSiteAutoHideContainer** container) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return false;
  const size_t i = size_t(it - controls_.begin());
  if (container) *container = containers_[i];
  controls_.erase(it);
  containers_.erase(containers_.begin() + long(i));
  return true;
}

void TdxDockSiteHideBar::ForgetControl(const TdxCustomDockControl* control) {
  TdxDockSiteAutoHideContainer* container = nullptr;
  if (TakeOff(control, &container) && container) container->Free();
}

bool TdxDockSiteHideBar::Contains(const TdxCustomDockControl* c) const {
  return std::find(controls_.begin(), controls_.end(), c) != controls_.end();
}

TdxDockSiteAutoHideContainer* TdxDockSiteHideBar::ContainerOf(const TdxCustomDockControl* c) const {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  return it == controls_.end() ? nullptr : containers_[size_t(it - controls_.begin())];
}

Integer TdxDockSiteHideBar::Thickness() const {
  if (controls_.empty()) return 0;
  TdxDockControlPainter* p = site_->Painter();
  return IsVertical() ? p->GetHideBarWidth() : p->GetHideBarHeight();
}

void TdxDockSiteHideBar::LayOutButtons(Integer start) {
  TdxDockControlPainter* p = site_->Painter();
  Integer hi = p->GetHideBarHorizInterval(), vi = p->GetHideBarVertInterval();
  Integer position = start + hi;
  buttonRects_.resize(controls_.size());
  for (size_t i = 0; i < controls_.size(); ++i) {
    Integer length = GetButtonLength(controls_[i]);
    if (IsVertical())
      buttonRects_[i] = Rect(barRect_.Left + vi, position, barRect_.Right - vi, position + length);
    else
      buttonRects_[i] = Rect(position, barRect_.Top + vi, position + length, barRect_.Bottom - vi);
    position += length + hi;
  }
}

void TdxDockSiteLeftHideBar::Calculate(const TRect& r) {
  SetBarRect(Rect(r.Left, r.Top, r.Left + Thickness(), r.Bottom));
  CalculateButtons();
}

void TdxDockSiteRightHideBar::Calculate(const TRect& r) {
  SetBarRect(Rect(r.Right - Thickness(), r.Top, r.Right, r.Bottom));
  CalculateButtons();
}

void TdxDockSiteTopHideBar::Calculate(const TRect& r) {
  SetBarRect(Rect(r.Left, r.Top, r.Right, r.Top + Thickness()));
  CalculateButtons();
}

void TdxDockSiteBottomHideBar::Calculate(const TRect& r) {
  SetBarRect(Rect(r.Left, r.Bottom - Thickness(), r.Right, r.Bottom));
  CalculateButtons();
}

// The buttons of a side bar start below the top bar when it shows, those of a top or bottom
// bar right of the left bar.
void TdxDockSiteLeftHideBar::CalculateButtons() {
  Integer start = BarRect().Top;
  if (Site()->GetHideBarByPosition(ahpTop)->ControlCount() > 0) start += Site()->Painter()->GetHideBarHeight();
  LayOutButtons(start);
}

void TdxDockSiteTopHideBar::CalculateButtons() {
  Integer start = BarRect().Left;
  if (Site()->GetHideBarByPosition(ahpLeft)->ControlCount() > 0) start += Site()->Painter()->GetHideBarWidth();
  LayOutButtons(start);
}

Integer TdxDockSiteHideBar::GetButtonLength(TdxCustomDockControl* control) {
  TdxDockControlPainter* p = site_->Painter();
  Integer hi = p->GetHideBarHorizInterval();
  TFont* font = site_->Font();
  if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(control)) {
    Integer widest = 0, count = 0;
    for (Integer i = 0; i < tc->ChildCount(); ++i) {
      if (!tc->IsValidChild(tc->Children(i))) continue;
      widest = std::max(widest, MeasureTextWidthInFont(font, tc->Children(i)->Caption()));
      ++count;
    }
    Integer image = IsVertical() ? p->GetDefaultImageHeight() : p->GetDefaultImageWidth();
    return 2 * hi + widest + (2 * hi + image) * count;
  }
  Integer length = hi + MeasureTextWidthInFont(font, control->Caption()) + hi;
  Integer image = IsVertical() ? p->GetImageHeight() : p->GetImageWidth();
  return length + (image <= 0 ? hi : 2 * hi + image);
}

TdxCustomDockControl* TdxDockSiteHideBar::GetTabContainerChildAtPos(TPoint pt, TdxTabContainerDockSite* tc,
                                                                    const TRect& button) {
  TdxDockControlPainter* p = site_->Painter();
  Integer length = 2 * p->GetHideBarHorizInterval() +
                   (IsVertical() ? p->GetDefaultImageHeight() : p->GetDefaultImageWidth());
  TdxCustomDockControl* active = tc->ActiveChild();
  if (!active) return nullptr;
  Integer a = active->DockIndex();
  TRect rest = button;
  for (Integer i = 0; i < a; ++i) {
    if (!tc->IsValidChild(tc->Children(i))) continue;
    TRect section = IsVertical() ? Rect(rest.Left, rest.Top, rest.Right, rest.Top + length)
                                 : Rect(rest.Left, rest.Top, rest.Left + length, rest.Bottom);
    if (section.Contains(pt)) return tc->Children(i);
    (IsVertical() ? rest.Top : rest.Left) += length;
  }
  for (Integer i = tc->ChildCount() - 1; i > a; --i) {
    if (!tc->IsValidChild(tc->Children(i))) continue;
    TRect section = IsVertical() ? Rect(rest.Left, rest.Bottom - length, rest.Right, rest.Bottom)
                                 : Rect(rest.Right - length, rest.Top, rest.Right, rest.Bottom);
    if (section.Contains(pt)) return tc->Children(i);
    (IsVertical() ? rest.Bottom : rest.Right) -= length;
  }
  return active;
}

TdxCustomDockControl* TdxDockSiteHideBar::GetButtonControlAtPos(TPoint p, TdxCustomDockControl** child) {
  if (child) *child = nullptr;
  for (size_t i = 0; i < controls_.size() && i < buttonRects_.size(); ++i) {
    if (!buttonRects_[i].Contains(p)) continue;
    if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(controls_[i]); tc && child)
      *child = GetTabContainerChildAtPos(p, tc, buttonRects_[i]);
    return controls_[i];
  }
  return nullptr;
}

void TdxDockSiteHideBar::AddControl(TdxCustomDockControl* control) {
  bool first = controls_.empty();
  controls_.push_back(control);
  containers_.push_back(nullptr);
  control->hideBarSite_ = site_;
  CreateAutoHideContainer(control);
  if (first) site_->RecalculateNC(true);
}

void TdxDockSiteHideBar::RemoveControl(TdxCustomDockControl* control) {
  if (!Contains(control)) return;
  DestroyAutoHideContainer(control);
  // (The handlers of the move may have taken it off the bar already.)
  if (!TakeOff(control)) return;
  if (control->hideBarSite_.Get() == site_) control->hideBarSite_.Reset();
  if (controls_.empty()) site_->RecalculateNC(true);
}

void TdxDockSiteHideBar::CreateAutoHideContainer(TdxCustomDockControl* control) {
  // Not owned by the site (whose insertion check takes dock controls only): the bar frees it,
  // and the site hears of it when the form frees it first.
  auto* container = new TdxDockSiteAutoHideContainer(nullptr);
  container->FreeNotification(site_);
  containers_.back() = container;
  container->SetAnchors(GetContainerAnchors());
  container->SetParent(site_->Parent());
  container->BringToFront();
  // (A handler of the moves that frees the control takes it off the bar again.)
  TFreedMeanwhile freed(control);
  auto moved = [&] { return freed || ContainerOf(control) != container; };
  InLayoutUpdate(control, [&] {
    InVisibilityUpdate(control, [&] {
      control->SetAlign(GetControlAlign());
      if (moved()) return;
      control->SetParent(container);
      if (moved()) return;
      control->SetVisible(false);
      if (moved()) return;
      if (site_->HandleAllocated()) TreeWindowsNeeded(control);
      if (moved()) return;
      control->AdjustControlBounds(control);
    });
  });
}

void TdxDockSiteHideBar::DestroyAutoHideContainer(TdxCustomDockControl* control) {
  TdxDockSiteAutoHideContainer* container = ContainerOf(control);
  if (!container) return;
  // The moves raise events: a handler that frees the control (it leaves the bar as it goes)
  // or takes it off the bar ends them.
  TFreedMeanwhile freed(control);
  auto moved = [&] { return freed || ContainerOf(control) != container; };
  InLayoutUpdate(control, [&] {
    InVisibilityUpdate(control, [&] {
      if (container->HandleAllocated()) SendMessage(container->Handle(), WM_SETREDRAW, 0, 0);
      control->SetVisible(true);
      if (moved()) return;
      if (TdxCustomDockControl* p = control->ParentDockControl()) control->SetParent(p);
      if (moved()) return;
      control->SetDockType(control->DockType());
      if (moved()) return;
      control->AdjustControlBounds(control);
    });
  });
  // (Unless a handler of the move took the control off the bar, and its container with it.)
  auto it = std::find(containers_.begin(), containers_.end(), container);
  if (it == containers_.end()) return;
  *it = nullptr;
  container->Free();
}

TRect TdxDockSiteHideBar::SiteClientRect() const {
  TPoint origin(site_->Left(), site_->Top());
  if (site_->HandleAllocated() && site_->Parent() && site_->Parent()->HandleAllocated())
    origin = site_->Parent()->ScreenToClient(site_->ClientToScreen(TPoint(0, 0)));
  return Rect(origin.X, origin.Y, origin.X + site_->ClientWidth(), origin.Y + site_->ClientHeight());
}

void TdxDockSiteLeftHideBar::SetExpandedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Top, c->OriginalWidth(), r.Height());
  }
}

void TdxDockSiteRightHideBar::SetExpandedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Right - c->OriginalWidth(), r.Top, c->OriginalWidth(), r.Height());
  }
}

void TdxDockSiteTopHideBar::SetExpandedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Top, r.Width(), c->OriginalHeight());
  }
}

void TdxDockSiteBottomHideBar::SetExpandedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Bottom - c->OriginalHeight(), r.Width(), c->OriginalHeight());
  }
}

void TdxDockSiteLeftHideBar::SetCollapsedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Top, 0, r.Height());
  }
}

void TdxDockSiteRightHideBar::SetCollapsedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Right, r.Top, 0, r.Height());
  }
}

void TdxDockSiteTopHideBar::SetCollapsedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Top, r.Width(), 0);
  }
}

void TdxDockSiteBottomHideBar::SetCollapsedBounds(TdxCustomDockControl* c) {
  if (TdxDockSiteAutoHideContainer* k = ContainerOf(c)) {
    TRect r = SiteClientRect();
    k->SetBounds(r.Left, r.Bottom, r.Width(), 0);
  }
}

void TdxDockSiteHideBar::ChangeContainerSize(TdxCustomDockControl* c, Integer delta) {
  TdxDockSiteAutoHideContainer* k = ContainerOf(c);
  if (!k) return;
  Integer full = IsVertical() ? c->OriginalWidth() : c->OriginalHeight();
  Integer now = IsVertical() ? k->Width() : k->Height();
  // Never past the full extent nor below nothing.
  if (now + delta >= full)
    SetExpandedBounds(c);
  else if (now + delta <= 0)
    SetCollapsedBounds(c);
  else
    ResizeContainer(k, now, delta);
}

// The container grows away from the bar's edge: the left and top edges stay, the right and
// bottom ones move.
void TdxDockSiteLeftHideBar::ResizeContainer(TdxDockSiteAutoHideContainer* k, Integer extent, Integer delta) {
  k->SetWidth(extent + delta);
}

void TdxDockSiteRightHideBar::ResizeContainer(TdxDockSiteAutoHideContainer* k, Integer extent, Integer delta) {
  k->SetBounds(k->Left() - delta, k->Top(), extent + delta, k->Height());
}

void TdxDockSiteTopHideBar::ResizeContainer(TdxDockSiteAutoHideContainer* k, Integer extent, Integer delta) {
  k->SetHeight(extent + delta);
}

void TdxDockSiteBottomHideBar::ResizeContainer(TdxDockSiteAutoHideContainer* k, Integer extent, Integer delta) {
  k->SetBounds(k->Left(), k->Top() - delta, k->Width(), extent + delta);
}

bool TdxDockSiteHideBar::IsCollapsed(TdxCustomDockControl* c) const {
  TdxDockSiteAutoHideContainer* k = ContainerOf(c);
  return !k || (IsVertical() ? k->Width() : k->Height()) < 1;
}

bool TdxDockSiteHideBar::IsExpanded(TdxCustomDockControl* c) const {
  TdxDockSiteAutoHideContainer* k = ContainerOf(c);
  return !k || (IsVertical() ? k->Width() >= c->OriginalWidth() : k->Height() >= c->OriginalHeight());
}

// ---- the dock site's auto-hide -------------------------------------------------------------

TdxDockSite::TdxDockSite(TComponent* owner) : TdxCustomDockSite(owner) {
  hideBars_.push_back(MakeOwned<TdxDockSiteTopHideBar>(this));
  hideBars_.push_back(MakeOwned<TdxDockSiteBottomHideBar>(this));
  hideBars_.push_back(MakeOwned<TdxDockSiteLeftHideBar>(this));
  hideBars_.push_back(MakeOwned<TdxDockSiteRightHideBar>(this));
  useDoubleBufferedNC_ = true;
}

TdxDockSite::~TdxDockSite() {
  for (UINT_PTR id : {kMovingTimer, kHideTimer, kShowTimer}) KillTimer(id);
  for (const auto& b : hideBars_) b->ReleaseControls();
  hideBars_.clear();
}

void TdxDockSite::ValidateInsert(TComponent* c) {
  if (dynamic_cast<TdxDockSiteAutoHideContainer*>(c)) return;
  TdxCustomDockSite::ValidateInsert(c);
}

void TdxDockSite::Notification(TComponent* c, TOperation operation) {
  TdxCustomDockSite::Notification(c, operation);
  if (operation != opRemove) return;
  // (Compared by address: by now the component is no more than a component.) The site's own
  // withdrawal tells it of each sliding window too (the links go both ways): unless the form
  // ends (and frees them), those stay for the release of the controls in them.
  if (c->ComponentState().Contains(csDestroying) || IsFormEnding())
    for (const auto& b : hideBars_) b->ForgetContainer(c);
  if (c == shownControl_) shownControl_ = nullptr;
  if (c == movingControl_) movingControl_ = nullptr;
  if (c == hoverControl_) hoverControl_ = nullptr;
}

TdxDockSiteHideBar* TdxDockSite::GetHideBarByPosition(TdxAutoHidePosition position) const {
  for (const auto& b : hideBars_)
    if (b->GetPosition() == position) return b.get();
  return nullptr;
}

TdxDockSiteHideBar* TdxDockSite::GetHideBarByControl(TdxCustomDockControl* control) const {
  for (const auto& b : hideBars_)
    if (b->Contains(control)) return b.get();
  return nullptr;
}

TdxAutoHidePosition TdxDockSite::GetControlHideBarPosition(TdxCustomDockControl* control) const {
  TdxDockSiteHideBar* b = GetHideBarByControl(control);
  return b ? b->GetPosition() : ahpLeft;
}

TdxDockSiteAutoHideContainer* TdxDockSite::AutoHideContainerOf(TdxCustomDockControl* control) const {
  TdxDockSiteHideBar* b = GetHideBarByControl(control);
  return b ? b->ContainerOf(control) : nullptr;
}

bool TdxDockSite::HasVisibleHideBars() const {
  for (const auto& b : hideBars_)
    if (b->ControlCount() > 0) return true;
  return false;
}

TdxDockSiteHideBar* TdxDockSite::GetHideBarAtPos(TPoint screen) {
  TPoint w = ScreenToWindow(screen);
  for (const auto& b : hideBars_)
    if (b->ControlCount() > 0 && b->BarRect().Contains(w)) return b.get();
  return nullptr;
}

TdxCustomDockControl* TdxDockSite::GetHideBarControlAtPos(TPoint screen, TdxCustomDockControl** child) {
  TPoint w = ScreenToWindow(screen);
  for (const auto& b : hideBars_)
    if (TdxCustomDockControl* c = b->GetButtonControlAtPos(w, child)) return c;
  return nullptr;
}

TdxAutoHidePosition TdxDockSite::GetControlAutoHidePosition(TdxCustomDockControl* control) {
  if (!AutoSize()) return TdxCustomDockSite::GetControlAutoHidePosition(control);
  switch (Align()) {
    case alTop: return ahpTop;
    case alBottom: return ahpBottom;
    case alLeft: return ahpLeft;
    case alRight: return ahpRight;
    default: return control->Height() < control->Width() ? ahpTop : ahpLeft;
  }
}

void TdxDockSite::CalculateNC(TRect& r) {
  TdxCustomDockSite::CalculateNC(r);
  for (const auto& b : hideBars_) b->Calculate(r);
  TdxDockSiteHideBar *top = HideBars(0), *bottom = HideBars(1), *left = HideBars(2), *right = HideBars(3);
  r.Left += left->BarRect().Width();
  r.Right -= right->BarRect().Width();
  r.Top += top->BarRect().Height();
  r.Bottom -= bottom->BarRect().Height();
}

void TdxDockSite::NCPaint(TCanvas* canvas) {
  TdxDockControlPainter* p = Painter();
  for (const auto& b : hideBars_) {
    if (b->ControlCount() == 0) continue;
    p->DrawHideBar(canvas, b->BarRect(), b->GetPosition());
    for (Integer i = 0; i < b->ControlCount(); ++i)
      p->DrawHideBarButton(canvas, b->Controls(i), b->ButtonRect(i), b->GetPosition());
  }
}

void TdxDockSite::AddAutoHideControl(TdxCustomDockControl* control, TdxAutoHidePosition position) {
  TdxDockingWork work(this);
  const bool asked = control->AutoHide();
  RecalculateNC(false);
  HideShownControlImmediately(false);
  // (A handler of the hide freed the site or the control, or switched the control's auto-hide
  // again: that switch placed it.)
  if (IsFreed() || control->IsFreed() || control->AutoHide() != asked) return;
  // A control still on a bar (a handler of its removal switched it on again: the removal's end
  // puts it back) goes onto no second one.
  TdxDockSiteHideBar* bar = GetHideBarByPosition(position);
  if (!bar || GetHideBarByControl(control)) return;
  control->autoHidePosition_ = position;
  movingHideBar_ = bar;
  movingControl_ = control;
  {
    Finally restore{[&] { movingHideBar_ = nullptr; movingControl_ = nullptr; }};
    bar->AddControl(control);
  }
  if (IsFreed() || control->IsFreed() || !bar->Contains(control)) return;
  if (Controller()->ActiveDockControl() == control) Controller()->SetActiveDockControl(nullptr);
}

void TdxDockSite::RemoveAutoHideControl(TdxCustomDockControl* control) {
  TdxDockingWork work(this);
  // (Off for a switch; a load that takes the tree apart removes controls still auto-hidden.)
  const bool asked = control->AutoHide();
  RecalculateNC(false);
  HideShownControlImmediately(true);
  // A handler of the hide that switched the control's auto-hide again (that switch placed it)
  // ends the removal. (A control being freed leaves its bar through here.)
  if (control->AutoHide() != asked) return;
  TdxDockSiteHideBar* bar = GetHideBarByControl(control);
  if (!bar) return;
  const TdxAutoHidePosition position = bar->GetPosition();
  // (A container freed with the form leaves the control on the bar without one.)
  movingHideBar_ = bar;
  movingControl_ = control;
  bar->RemoveControl(control);
  movingHideBar_ = nullptr;
  movingControl_ = nullptr;
  control->autoHidePosition_ = ahpUndefined;
  if (hoverControl_ == control) hoverControl_ = nullptr;
  // A handler of the moves that switched the control's auto-hide back on found it still on the
  // bar, which it has left since: it goes back onto the bar of the site it stands in.
  if (asked || IsFreed() || control->IsFreed() || !control->AutoHide() || control->HideBarSite()) return;
  if (TdxDockSite* host = control->AutoHideHostSite(); host && !host->IsFreed())
    host->AddAutoHideControl(control, host == this ? position : control->GetAutoHidePosition());
}

std::vector<TWeakRef<TdxCustomDockControl>> TdxDockSite::ControlsOnBars() const {
  std::vector<TWeakRef<TdxCustomDockControl>> on;
  for (const auto& b : hideBars_)
    for (Integer i = 0; i < b->ControlCount(); ++i) on.emplace_back(b->Controls(i));
  return on;
}

void TdxDockSite::ReleaseControlsApart() {
  std::vector<TWeakRef<TdxCustomDockControl>> apart = ControlsOnBars();
  // (A control being freed may still be on its bar, switching auto-hide off as it goes: its
  // reference reads nothing.)
  std::erase_if(apart, [this](const TWeakRef<TdxCustomDockControl>& c) { return !c || c->AutoHideHostSite() == this; });
  if (apart.empty()) return;
  TdxDockingWork work(this);
  // Each step raises events: what a handler freed or placed meanwhile is passed over.
  for (const TWeakRef<TdxCustomDockControl>& each : apart) {
    TdxCustomDockControl* c = each.Get();
    if (IsFreed()) return;
    if (!c || c->IsFreed() || c->HideBarSite() != this || c->AutoHideHostSite() == this) continue;
    // (Standing apart, the switch takes it off this bar; in another site it finds no bar
    // there, and this one lets it go.)
    c->SetAutoHide(false);
    if (!IsFreed() && !c->IsFreed() && !c->AutoHide() && c->HideBarSite() == this) RemoveAutoHideControl(c);
  }
}

void TdxDockSite::ReleaseAutoHiddenControls() {
  const std::vector<TWeakRef<TdxCustomDockControl>> on = ControlsOnBars();
  shownControl_ = movingControl_ = hoverControl_ = nullptr;
  movingHideBar_ = nullptr;
  for (const TWeakRef<TdxCustomDockControl>& each : on) {
    TdxCustomDockControl* c = each.Get();
    if (!c || c->IsFreed() || c->IsDestroying()) continue;
    c->autoHide_ = false;
    c->autoHidePosition_ = ahpUndefined;
    if (TdxDockSiteHideBar* bar = GetHideBarByControl(c)) bar->RemoveControl(c);
  }
  // The site hears of no sliding window left (its links went as it was freed): they go now.
  for (const auto& b : hideBars_) b->ReleaseControls();
}

void TdxDockSite::SetControlShown(TdxCustomDockControl* control, bool visible) {
  InVisibilityUpdate(control, [&] { control->SetVisible(visible); });
  // Back at rest on its bar the control takes the size it took going onto the bar, its original
  // size, as a load puts it there: shown, its sliding window stretched it across the site.
  if (!visible && !control->IsFreed() && !control->Visible() && GetHideBarByControl(control))
    InLayoutUpdate(control, [&] { control->AdjustControlBounds(control); });
}

void TdxDockSite::KeepRestSizes(TdxCustomDockControl* control) {
  restSizesOf_ = TWeakRef<TdxCustomDockControl>(control);
  restSizes_.clear();
  std::vector<TdxCustomDockControl*> tree{control};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Integer k = 0; k < tree[i]->ChildCount(); ++k) {
      TdxCustomDockControl* c = tree[i]->Children(k);
      tree.push_back(c);
      restSizes_.push_back({TWeakRef<TdxCustomDockControl>(c), c->Width(), c->Height(), c->OriginalWidth(),
                            c->OriginalHeight()});
    }
}

void TdxDockSite::UpdateRestSizes() {
  TdxCustomDockControl* out = restSizesOf_.Get();
  if (!out || (out != shownControl_ && out != movingControl_) || out->IsFreed()) return;
  // Laid out at rest for a moment, as its return to rest lays it out (its sliding window's
  // alignment let go): a child hidden, shown, docked, maximized or resized while it was out
  // changed the sizes the return to rest gives, and those kept as it left its bar were written.
  TdxDockingWork work(this);
  struct TStood {
    TWeakRef<TdxCustomDockControl> control;
    Integer originalWidth, originalHeight;
  };
  std::vector<TStood> stood;  // the control and those inside it, parents first
  std::vector<TdxCustomDockControl*> tree{out};
  for (size_t i = 0; i < tree.size(); ++i) {
    TdxCustomDockControl* c = tree[i];
    stood.push_back({TWeakRef<TdxCustomDockControl>(c), c->OriginalWidth(), c->OriginalHeight()});
    for (Integer k = 0; k < c->ChildCount(); ++k) tree.push_back(c->Children(k));
  }
  TFreedMeanwhile freed(out);
  const TAlign align = out->Align();
  out->SetAlign(alNone);
  if (freed || IsFreed()) return;
  InLayoutUpdate(out, [&] { out->AdjustControlBounds(out); });
  if (freed || IsFreed() || restSizesOf_.Get() != out) return;
  KeepRestSizes(out);
  // Then stretched again by the window's alignment, the layout of each control held meanwhile
  // and their original sizes those they had: the children would share the stretched length
  // anew, not as they stood. The adjustments as the holds end place them as they stood, the
  // outer first: each container shares the length its parent has just given it. (Ended from
  // the inside out, a container nested three deep along the stretched length shared its length
  // at rest among its children, and those lengths stayed theirs.)
  for (const TStood& s : stood)
    if (TdxCustomDockControl* c = s.control.Get(); c && !c->IsFreed()) c->BeginUpdateLayout();
  Finally release{[&] {
    for (const TStood& s : stood)
      if (TdxCustomDockControl* c = s.control.Get(); c && !c->IsFreed()) c->EndUpdateLayout();
  }};
  if (!freed && !IsFreed()) out->SetAlign(align);
  for (const TStood& s : stood)
    if (TdxCustomDockControl* c = s.control.Get(); c && !c->IsFreed()) {
      c->SetOriginalWidth(s.originalWidth);
      c->SetOriginalHeight(s.originalHeight);
    }
}

bool TdxDockSite::RestSizeOf(TdxCustomDockControl* control, Integer& width, Integer& height, Integer& originalWidth,
                             Integer& originalHeight) const {
  TdxCustomDockControl* out = restSizesOf_.Get();
  if (!out || (out != shownControl_ && out != movingControl_) || control == out) return false;
  for (const TRestSize& r : restSizes_)
    if (r.control.Get() == control) {
      width = r.width;
      height = r.height;
      originalWidth = r.originalWidth;
      originalHeight = r.originalHeight;
      return true;
    }
  return false;
}

void TdxDockSite::ShowControl(TdxCustomDockControl* control) {
  // Another control's slide is cut short for this one (the hide below puts it back to rest): a
  // control made visible to be shown while another slid stayed visible half out, neither shown
  // nor moving, and nothing ever took it back in.
  if (control == shownControl_ || (movingControl_ && (!control || control == movingControl_))) return;
  TdxDockingWork work(this);
  if (control) {
    HideShownControlImmediately(false);
    // A handler of the hide freed the site or the control, or started another slide.
    if (IsFreed() || control->IsFreed() || movingControl_) return;
    TdxDockSiteHideBar* bar = GetHideBarByControl(control);
    if (!bar) return;
    KeepRestSizes(control);
    movingHideBar_ = bar;
    movingControl_ = control;
    TdxDockSiteAutoHideContainer* k = bar->ContainerOf(control);
    if (!k) AutoHideAssertion();
    bar->SetCollapsedBounds(control);
    k->SetVisible(true);
    SetControlShown(control, true);
    // A handler of the show that took the control off its bar (and perhaps put it back in a
    // new container) or started another slide ends this one.
    if (IsFreed() || control->IsFreed() || movingControl_ != control || bar->ContainerOf(control) != k) return;
    k->BringToFront();
    if (OnShowControl) OnShowControl(this, control);
    if (IsFreed() || movingControl_ != control) return;
    showing_ = true;
    DoShowingStep();
  } else if (shownControl_) {
    TdxDockSiteHideBar* bar = GetHideBarByControl(shownControl_);
    if (!bar || !bar->ContainerOf(shownControl_)) AutoHideAssertion();
    movingHideBar_ = bar;
    movingControl_ = shownControl_;
    showing_ = false;
    DoHidingStep();
  }
}

bool TdxDockSite::ChangeMovingSize(Integer delta) {
  TdxDockingWork work(this);
  TdxDockSiteHideBar* const bar = movingHideBar_;
  TdxCustomDockControl* const c = movingControl_;
  bar->ChangeContainerSize(c, delta);
  // A handler of the resize that freed the site or the control, took the control off its bar
  // or started another slide (or none) ends this step.
  return !IsFreed() && !c->IsFreed() && movingHideBar_ == bar && movingControl_ == c;
}

void TdxDockSite::DoShowingStep() {
  if (!movingHideBar_ || !movingControl_) return;
  if (!ChangeMovingSize(Controller()->AutoHideMovingSize(ParentForm()))) return;
  if (movingHideBar_->IsExpanded(movingControl_)) {
    KillTimer(kMovingTimer);
    movingHideBar_ = nullptr;
    shownControl_ = movingControl_;
    ++shows_;
    movingControl_ = nullptr;
    StartHideTimer();
  } else if (!TimerRunning(kMovingTimer)) {
    StartTimer(kMovingTimer, Controller()->AutoHideMovingInterval(ParentForm()));
  }
}

void TdxDockSite::DoHidingStep() {
  if (!movingHideBar_ || !movingControl_) return;
  if (!ChangeMovingSize(-Controller()->AutoHideMovingSize(ParentForm()))) return;
  if (movingHideBar_->IsCollapsed(movingControl_)) {
    TdxDockingWork work(this);
    TdxCustomDockControl* c = movingControl_;
    if (OnHideControl) OnHideControl(this, c);
    // A handler that freed the site or the control (which took it off its bar) ends the slide.
    if (IsFreed() || movingControl_ != c) return;
    KillTimer(kMovingTimer);
    TdxDockSiteAutoHideContainer* k = movingHideBar_->ContainerOf(c);
    if (!k) AutoHideAssertion();
    k->SetVisible(false);
    SetControlShown(c, false);
    movingHideBar_ = nullptr;
    movingControl_ = nullptr;
    shownControl_ = nullptr;
    CheckHideShownControl();
  } else if (!TimerRunning(kMovingTimer)) {
    StartTimer(kMovingTimer, Controller()->AutoHideMovingInterval(ParentForm()));
  }
}

void TdxDockSite::HideShownControlImmediately(bool keepContainer) {
  if (TdxCustomDockControl* c = shownControl_) {
    TdxDockingWork work(this);
    // A handler that freed the site or the control (which hid it as it left), or hid the
    // control (and perhaps showed it again), ends the hide.
    const unsigned shows = shows_;
    auto over = [&] { return IsFreed() || shownControl_ != c || shows_ != shows; };
    if (OnHideControl) OnHideControl(this, c);
    if (over()) return;
    if (!keepContainer)
      if (TdxDockSiteAutoHideContainer* k = AutoHideContainerOf(c)) k->SetVisible(false);
    SetControlShown(c, false);
    if (over()) return;
    if (Controller()->ActiveDockControl() == c && Controller()->ActivatingControl() != c)
      Controller()->SetActiveDockControl(nullptr);
    if (over()) return;
    shownControl_ = nullptr;
    CheckHideShownControl();
  }
  TdxCustomDockControl* const sliding = movingControl_;
  movingControl_ = nullptr;
  movingHideBar_ = nullptr;
  KillTimer(kMovingTimer);
  // A control cut short as it slid out goes back to rest as well: left visible half out, it was
  // neither shown nor moving, so nothing ever took it back in.
  if (sliding && !sliding->IsFreed() && sliding->Visible() && sliding != shownControl_) {
    TdxDockingWork work(this);
    if (OnHideControl) OnHideControl(this, sliding);
    if (IsFreed() || sliding->IsFreed() || movingControl_ || shownControl_ == sliding) return;
    if (TdxDockSiteAutoHideContainer* k = AutoHideContainerOf(sliding)) k->SetVisible(false);
    SetControlShown(sliding, false);
  }
}

void TdxDockSite::ShowControlImmediately(TdxCustomDockControl* control) {
  if (movingControl_ || control == shownControl_) return;
  TdxDockingWork work(this);
  HideShownControlImmediately(false);
  if (IsFreed() || control->IsFreed() || movingControl_ || shownControl_) return;
  TdxDockSiteHideBar* bar = GetHideBarByControl(control);
  if (!bar) return;
  KeepRestSizes(control);
  shownControl_ = control;
  const unsigned shows = ++shows_;
  bar->SetExpandedBounds(control);
  TdxDockSiteAutoHideContainer* k = bar->ContainerOf(control);
  if (k) k->SetVisible(true);
  SetControlShown(control, true);
  // (A handler that hid the control, and perhaps showed it again in a new container, ends it.)
  if (IsFreed() || shownControl_ != control || shows_ != shows) return;
  if (k) k->BringToFront();
  if (OnShowControl) OnShowControl(this, control);
  if (IsFreed()) return;
  StartHideTimer();
}

void TdxDockSite::UpdateShownBounds(TdxCustomDockControl* control) {
  if (TdxDockSiteHideBar* bar = GetHideBarByControl(control)) bar->SetExpandedBounds(control);
}

void TdxDockSite::CheckHideShownControl() {
  TdxDockingController* c = Controller();
  if (movingControl_) return;
  if (!shownControl_) {
    KillTimer(kHideTimer);
    return;
  }
  POINT cursor;
  GetCursorPos(&cursor);
  if (GetHideBarAtPos(cursor)) return;
  TdxCustomDockControl* under = c->DockControlAtPos(cursor);
  if (under && under->AutoHideControl() == shownControl_) return;
  TdxCustomDockControl* active = c->ActiveDockControl();
  if (!Options().Contains(doHideAutoHideIfActive) && active && active->AutoHideControl() == shownControl_) return;
  ShowControl(static_cast<TdxCustomDockControl*>(nullptr));
}

void TdxDockSite::StartTimer(UINT_PTR id, Integer interval) {
  if (!HandleAllocated()) return;
  SetTimer(Handle(), id, UINT(std::max(interval, 1)), nullptr);
  timers_[id] = true;
}

void TdxDockSite::KillTimer(UINT_PTR id) {
  if (!timers_[id]) return;
  if (HandleAllocated()) ::korvan::KillTimer(Handle(), id);
  timers_[id] = false;
}

void TdxDockSite::StartShowTimer() {
  if (TimerRunning(kShowTimer) || IsDestroying()) return;
  StartTimer(kShowTimer, Controller()->AutoShowInterval(ParentForm()));
}

void TdxDockSite::StartHideTimer() {
  KillTimer(kHideTimer);
  if (IsDestroying() || !shownControl_) return;
  StartTimer(kHideTimer, Controller()->AutoHideInterval(ParentForm()));
}

void TdxDockSite::DoShowTimer() {
  KillTimer(kShowTimer);
  POINT cursor;
  GetCursorPos(&cursor);
  TdxCustomDockControl* child = nullptr;
  TdxCustomDockControl* c = GetHideBarControlAtPos(cursor, &child);
  if (!c || c != hoverControl_) return;
  TdxDockingWork work(this);
  auto* tc = dynamic_cast<TdxTabContainerDockSite*>(c);
  if (tc && child && child != tc->ActiveChild()) {
    HideShownControlImmediately(false);
    if (IsFreed() || c->IsFreed() || child->IsFreed()) return;
    tc->SetActiveChild(child);
    if (IsFreed() || c->IsFreed()) return;
  }
  ShowControl(c);
}

void TdxDockSite::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && message.WParam >= kMovingTimer && message.WParam <= kShowTimer) {
    switch (message.WParam) {
      case kMovingTimer:
        if (showing_)
          DoShowingStep();
        else
          DoHidingStep();
        break;
      case kHideTimer: CheckHideShownControl(); break;
      default: DoShowTimer(); break;
    }
    return;
  }
  TdxCustomDockSite::WndProc(message);
}

bool TdxDockSite::MouseMoved(TPoint client) {
  if (TdxCustomDockSite::MouseMoved(client)) return true;
  if (!IsParentFormActive() && !IsDesigning()) return false;
  hoverControl_ = GetHideBarControlAtPos(ClientToScreen(client));
  if (hoverControl_) StartShowTimer();
  return true;
}

bool TdxDockSite::MouseLeftDown(TPoint client) {
  if (TdxCustomDockSite::MouseLeftDown(client)) return true;
  TdxCustomDockControl* c = GetHideBarControlAtPos(ClientToScreen(client));
  if (!c) return false;
  TdxDockingWork work(this);
  Controller()->SetActiveDockControl(c);
  if (!c->IsFreed()) Controller()->SetActivatingControl(c);
  return true;
}

void TdxDockSite::MouseLeft() {
  TdxCustomDockSite::MouseLeft();
  if (shownControl_) StartHideTimer();
}

}  // namespace korvan
