// Container sites: the common base (active child, dissolving into the last child) and the
// side containers with their size distribution, maximizing and split resizing.
#include <algorithm>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/dxDockControl.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

using namespace dock_consts;

using namespace dock_brackets;

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxContainerDockSite) {
  p.Int("ActiveChildIndex", &TdxContainerDockSite::ActiveChildIndex, &TdxContainerDockSite::SetActiveChildIndex);
  p.Set("AllowDock", &TdxContainerDockSite::AllowDock, &TdxContainerDockSite::SetAllowDock, dxDockingTypesTypeInfo())
      .Default(62);
  p.Bool("AllowFloating", &TdxContainerDockSite::AllowFloating, &TdxContainerDockSite::SetAllowFloating);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxSideContainerDockSite) {
  p.Bool("AutoHide", &TdxSideContainerDockSite::AutoHide, &TdxSideContainerDockSite::SetAutoHide);
  p.Set("CaptionButtons", &TdxSideContainerDockSite::CaptionButtons, &TdxSideContainerDockSite::SetCaptionButtons,
        dxCaptionButtonsTypeInfo())
      .Default(7);
  p.Bool("Dockable", &TdxSideContainerDockSite::Dockable, &TdxSideContainerDockSite::SetDockable).Default(1);
  p.Int("ImageIndex", &TdxSideContainerDockSite::ImageIndex, &TdxSideContainerDockSite::SetImageIndex).Default(-1);
  p.Bool("ShowCaption", &TdxSideContainerDockSite::ShowCaption, &TdxSideContainerDockSite::SetShowCaption)
      .Default(1);
}
KORVAN_IMPLEMENT_CLASS(TdxHorizContainerDockSite)
KORVAN_IMPLEMENT_CLASS(TdxVertContainerDockSite)

// ---- the container base --------------------------------------------------------------------

TdxContainerDockSite::TdxContainerDockSite(TComponent* owner) : TdxCustomDockSite(owner) {
  useDoubleBufferedNC_ = true;
}

Integer TdxContainerDockSite::ActiveChildIndex() const {
  if (IsLoading() || pendingActivation_) return storedActiveChildIndex_;
  return activeChild_ ? activeChild_->DockIndex() : -1;
}

void TdxContainerDockSite::SetActiveChildIndex(Integer v) {
  if (!IsLoading() && HandleAllocated()) {
    SetActiveChildByIndex(v);
    return;
  }
  // Kept until the window exists (Loaded or CreateWnd apply it).
  storedActiveChildIndex_ = v;
  pendingActivation_ = !IsLoading();
}

void TdxContainerDockSite::SetActiveChildByIndex(Integer index) {
  SetActiveChild(index >= 0 && index < ChildCount() ? Children(index) : nullptr);
}

void TdxContainerDockSite::Loaded() {
  TdxCustomDockSite::Loaded();
  if (HandleAllocated())
    SetActiveChildByIndex(storedActiveChildIndex_);
  else
    pendingActivation_ = true;
}

void TdxContainerDockSite::CreateWnd() {
  TdxCustomDockSite::CreateWnd();
  if (pendingActivation_ && !IsLoading()) {
    pendingActivation_ = false;
    SetActiveChildByIndex(storedActiveChildIndex_);
  }
}

void TdxContainerDockSite::SetActiveChild(TdxCustomDockControl* c) {
  if (c == activeChild_ || (c && !CanActiveChild(c))) return;
  pendingActivation_ = false;
  TdxDockingWork work(this);
  InUpdateNC([&] {
    TdxCustomDockControl* old = activeChild_;
    if (!IsDesigning() && c && old && old->CanFocusEx() && old->HandleAllocated()) {
      // The focus leaves the old child first; a control inside it may refuse.
      TdxDockingController* controller = Controller();
      TdxCustomDockControl* active = controller->ActiveDockControl();
      ++controller->activationCount_;
      {
        Finally restore{[&] {
          --controller->activationCount_;
          // (Unless a handler of the focus change freed it meanwhile.)
          if (!active || !active->IsFreed()) controller->activeDockControl_ = active;
        }};
        old->SetFocus();
      }
      // A handler of the focus change freed this container, the child, or made it leave.
      if (IsFreed() || c->IsFreed() || !CanActiveChild(c)) return;
      TCustomForm* f = ParentForm();
      if (f && f->ActiveControl() != old) return;
    }
    activeChild_ = c;
    if (c) c->FreeNotification(this);
    ActiveChildChanged();
    if (IsFreed() || activeChild_ != c) return;
    if (OnActiveChildChanged) OnActiveChildChanged(this, activeChild_);
  });
}

void TdxContainerDockSite::Notification(TComponent* c, TOperation operation) {
  TdxCustomDockSite::Notification(c, operation);
  if (operation == opRemove && c == activeChild_) activeChild_ = nullptr;
}

void TdxContainerDockSite::ActiveChildChanged() {
  TdxDockingWork work(this);
  ValidateActiveChild(-1);
  if (!IsFreed()) UpdateCaption();
}

void TdxContainerDockSite::HandOverChildren(TdxCustomDockControl* site, TdxDockingType type, Integer index) {
  Integer at = index < 0 || index > site->ChildCount() ? site->ChildCount() : index;
  auto* side = dynamic_cast<TdxSideContainerDockSite*>(site);
  TdxDockingWork work(this);
  while (ChildCount() > 0 && !IsFreed() && !site->IsFreed()) {
    TdxCustomDockControl* c = Children(ChildCount() - 1);
    c->ExcludeFromDock();
    c->IncludeToDock(site, type, at);
    if (side && !site->IsFreed() && !c->IsFreed()) side->AdjustChildrenBounds(c);
  }
  if (!IsFreed() && ChildCount() == 0) DoDestroy();
}

TdxCustomDockControl* TdxContainerDockSite::FirstValidChild() const { return NextValidChild(-1); }

TdxCustomDockControl* TdxContainerDockSite::LastValidChild() const { return PrevValidChild(ChildCount()); }

Integer TdxContainerDockSite::LastValidChildIndex() const { return PrevValidChildIndex(ChildCount()); }

TdxCustomDockControl* TdxContainerDockSite::NextValidChild(Integer index) const {
  Integer i = NextValidChildIndex(index);
  return i < 0 ? nullptr : Children(i);
}

Integer TdxContainerDockSite::NextValidChildIndex(Integer index) const {
  for (Integer i = std::max(index + 1, 0); i < ChildCount(); ++i)
    if (IsValidChild(Children(i))) return i;
  return -1;
}

TdxCustomDockControl* TdxContainerDockSite::PrevValidChild(Integer index) const {
  Integer i = PrevValidChildIndex(index);
  return i < 0 ? nullptr : Children(i);
}

Integer TdxContainerDockSite::PrevValidChildIndex(Integer index) const {
  for (Integer i = std::min(index, ChildCount()) - 1; i >= 0; --i)
    if (IsValidChild(Children(i))) return i;
  return -1;
}

void TdxContainerDockSite::ChildVisibilityChanged(TdxCustomDockControl* child) {
  if (Controller()->IsApplyingManagerChanges()) return;
  FollowChildrenVisibility();
}

void TdxContainerDockSite::FollowChildrenVisibility() {
  bool visible = HasValidChildren(1);
  if (visible && AutoHide() && !Visible()) return;
  SetVisible(visible);
}

void TdxContainerDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  if (!HasDockType(type))
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxContainerDockSite")}));
  control->IncludeToDock(this, type, index);
}

void TdxContainerDockSite::DestroyLayout(TdxCustomDockControl* control) {
  TdxDockingWork work(this);
  InLayoutUpdate(ParentDockControl(), [&] {
    control->ExcludeFromDock();
    SettleLayout();
  });
}

void TdxContainerDockSite::SettleLayout() {
  if (IsFreed() || ChildCount() > 1) return;
  TdxDockingWork work(this);
  Integer ownIndex = DockIndex();
  TdxCustomDockControl* p = ParentDockControl();
  // Each step raises events: a handler that frees this container ends the dissolving (its
  // children go with it); one that frees the child left lets it go, and the place it would
  // have taken in the parent settles.
  InLayoutUpdate(p, [&] {
    if (ChildCount() == 1) {
      bool wasAutoHide = AutoHide();
      if (wasAutoHide) SetAutoHide(false);
      if (IsFreed() || ChildCount() != 1) return;
      TdxContainerDockSite* outer = Container();
      bool wasActive = outer && outer->ActiveChild() == this;
      TdxCustomDockControl* c = Children(0);
      c->ExcludeFromDock();
      if (IsFreed()) return;
      p = ParentDockControl();
      ownIndex = DockIndex();
      // (Freed by a handler as it leaves, it still hands its place to the child on its way.)
      ExcludeFromDock();
      bool placed = false;
      if (!c->IsFreed() && !c->ParentDockControl()) {
        c->SetDockType(dtClient);
        c->AdjustControlBounds(this);
        if (p && !p->IsFreed() && !c->IsFreed()) c->IncludeToDock(p, DockType(), ownIndex);
        placed = p && c->ParentDockControl() == p;
        if (wasActive && placed && c->Container() && !c->Container()->IsFreed()) c->Container()->SetActiveChild(c);
        if (wasAutoHide && !c->IsFreed()) c->SetAutoHide(true);
        // An auto-hidden child left standing apart (this container stood apart from its site,
        // another move under way) is in no site: it leaves the bar it is on.
        if (!placed && !c->IsFreed() && c->AutoHide() && !c->ParentDockControl()) c->SetAutoHide(false);
      }
      if (!IsFreed()) DoDestroy();
      SettlePlace(p);
    } else if (ChildCount() == 0) {
      // A container read from a form with a single child is left empty: it goes as well,
      // rather than staying behind as an empty place in the layout.
      if (p) ExcludeFromDock();
      if (!IsFreed()) DoDestroy();
      SettlePlace(p);
    }
  });
}

// The children changed: the container follows their visibility as when one is hidden or shown
// (the last visible child moved out, or a container built of hidden controls, left an empty
// band beside the client area; a visible control docked into a hidden container stayed unseen).
void TdxContainerDockSite::UpdateLayout() {
  TdxDockingWork work(this);
  TdxCustomDockSite::UpdateLayout();
  if (IsFreed()) return;
  if (ChildCount() > 0 && !Controller()->IsApplyingManagerChanges()) FollowChildrenVisibility();
  if (!IsFreed()) ValidateActiveChild(-1);
}

void TdxContainerDockSite::SetParent(TWinControl* parent) {
  // (A request for the parent it has still counts: TdxCustomDockControl::SetParent.)
  if (parent == Parent()) return TdxCustomDockControl::SetParent(parent);
  bool allowed = IsUpdateLayoutLocked() || IsDestroying() || (parent && parent->ComponentState().Contains(csLoading));
  if (!allowed) throw Exception(sdxInvalidParentAssigning);
  if (parent && !dynamic_cast<TdxCustomDockControl*>(parent) &&
      !(AutoHide() && dynamic_cast<TdxDockSiteAutoHideContainer*>(parent)))
    throw Exception(Format(sdxInvalidParent, {ClassName()}));
  TdxCustomDockSite::SetParent(parent);
}

// ---- side containers -----------------------------------------------------------------------

bool TdxSideContainerDockSite::CanAutoHide() {
  if (IsLoading()) return true;
  TdxCustomDockControl* ahc = AutoHideControl();
  return AutoHideHostSite() && (!ahc || ahc == this);
}

bool TdxSideContainerDockSite::CanMaximize() {
  TdxSideContainerDockSite* s = SideContainer();
  return !AutoHide() && s && s->HasValidChildren(2);
}

bool TdxSideContainerDockSite::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  TdxDockingOptions o = Options();
  bool allowed = HasDockType(type);
  if (o.Contains(doSideContainerCanInSideContainer) && type >= dtLeft && type <= dtBottom) allowed = true;
  if (o.Contains(doSideContainerCanInTabContainer) && type == dtClient) allowed = true;
  return allowed && TdxContainerDockSite::CanDockHost(control, type);
}

bool TdxSideContainerDockSite::CanAcceptSideContainerItems(TdxSideContainerDockSite* container) {
  if (Options().Contains(doSideContainerCanInSideContainer) || IsLoading())
    return container->ClassType() == ClassType();
  return true;
}

bool TdxSideContainerDockSite::CanAcceptTabContainerItems(TdxTabContainerDockSite* container) {
  return !(Options().Contains(doTabContainerCanInSideContainer) || IsLoading());
}

bool TdxSideContainerDockSite::HasBorder() {
  return Options().Contains(doSideContainerHasCaption) && ShowCaption() && DockingState() != dsFloating &&
         HasValidChildren(2);
}

bool TdxSideContainerDockSite::HasCaption() {
  return Options().Contains(doSideContainerHasCaption) && ShowCaption() && DockingState() != dsFloating &&
         (HasValidChildren(2) || AutoHide());
}

void TdxSideContainerDockSite::UpdateCaption() {
  String caption;
  for (Integer i = NextValidChildIndex(-1); i >= 0;) {
    caption += Children(i)->Caption();
    i = NextValidChildIndex(i);
    if (i >= 0) caption += ", ";
  }
  if (caption != Caption()) SetCaption(caption);
  TdxContainerDockSite::UpdateCaption();
}

void TdxSideContainerDockSite::ChangeAutoHide() {
  if (AutoHide()) {
    SetAutoHide(false);
  } else if (Options().Contains(doSideContainerCanAutoHide)) {
    TdxContainerDockSite::ChangeAutoHide();
  } else if (TdxCustomDockControl* c = ActiveChild() ? ActiveChild() : FirstValidChild()) {
    c->ChangeAutoHide();
  }
}

void TdxSideContainerDockSite::DoClose() {
  if (Options().Contains(doSideContainerCanClose))
    TdxContainerDockSite::DoClose();
  else if (TdxCustomDockControl* c = ActiveChild() ? ActiveChild() : FirstValidChild())
    c->DoClose();
}

// The change runs with this container's adjustments held: the children it realigns, and the
// containers inside them, wait for the one adjustment that follows instead of each adjusting
// on its own before it.
template <class F>
void TdxSideContainerDockSite::AdjustOnceAfter(F&& change) {
  TdxDockingWork work(this);
  ++adjustLock_;
  {
    Finally lower{[&] { --adjustLock_; }};
    change();
  }
  if (IsFreed()) return;
  AdjustChildrenBounds(nullptr);
  // When the adjustment did not run (the layout is locked) those postponed inside still do.
  if (adjustLock_ == 0 && !IsInsideAdjustingContainer()) RunPostponedAdjustments(this);
}

void TdxSideContainerDockSite::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  AdjustOnceAfter([&] { TdxContainerDockSite::SetBounds(left, top, width, height); });
}

void TdxSideContainerDockSite::UpdateLayout() {
  AdjustOnceAfter([&] { TdxContainerDockSite::UpdateLayout(); });
}

// The length to share changed with the frame: aligning the children in the new client area is
// no resize of theirs, and they share the new length afterwards.
void TdxSideContainerDockSite::ClientAreaChanged() {
  AdjustOnceAfter([&] { TdxContainerDockSite::ClientAreaChanged(); });
}

// The children stand in the order of the positions the adjustment gave them: a child moved or
// shown does not go ahead of the others on its alignment edge.
void TdxSideContainerDockSite::AlignControls(TControl* control, TRect& rect) {
  TdxContainerDockSite::AlignControls(nullptr, rect);
}

void TdxSideContainerDockSite::BeginAdjustBounds() {
  ++adjustLock_;
  TdxContainerDockSite::BeginAdjustBounds();
}

void TdxSideContainerDockSite::EndAdjustBounds() {
  {
    Finally lower{[&] { --adjustLock_; }};
    TdxContainerDockSite::EndAdjustBounds();
  }
  if (adjustLock_ == 0 && !IsInsideAdjustingContainer()) RunPostponedAdjustments(this);
}

bool TdxSideContainerDockSite::IsInsideAdjustingContainer() const {
  for (TdxCustomDockControl* c = ParentDockControl(); c; c = c->ParentDockControl())
    if (auto* s = dynamic_cast<TdxSideContainerDockSite*>(c); s && s->adjustLock_ > 0) return true;
  return false;
}

void TdxSideContainerDockSite::AdjustPostponed(TdxCustomDockControl* root) {
  auto* s = dynamic_cast<TdxSideContainerDockSite*>(root);
  if (s && s->adjustPostponed_ && s->adjustLock_ == 0 && !s->IsUpdateLayoutLocked()) {
    s->adjustPostponed_ = false;
    s->AdjustChildrenBounds(nullptr);  // its release runs those inside it
  } else {
    RunPostponedAdjustments(root);
  }
}

void TdxSideContainerDockSite::RunPostponedAdjustments(TdxCustomDockControl* c) {
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    TdxCustomDockControl* child = c->Children(i);
    auto* s = dynamic_cast<TdxSideContainerDockSite*>(child);
    if (s && s->adjustLock_ > 0) continue;  // it runs them itself when its lock is released
    if (s && s->adjustPostponed_) {
      s->adjustPostponed_ = false;
      if (!s->IsUpdateLayoutLocked()) {
        s->AdjustChildrenBounds(nullptr);  // its release runs those inside it
        continue;
      }
    }
    RunPostponedAdjustments(child);
  }
}

void TdxSideContainerDockSite::ActiveChildChanged() {
  TdxDockingWork work(this);
  TdxContainerDockSite::ActiveChildChanged();
  if (IsFreed()) return;
  RecalculateNC(false);
  AdjustChildrenBounds(nullptr);
}

void TdxSideContainerDockSite::ValidateActiveChild(Integer index) {
  TdxCustomDockControl* a = ActiveChild();
  if (!a || IsValidChild(a)) return;
  TdxContainerDockSite* inner = a->Container();
  if (inner && IsValidChild(inner))
    SetActiveChild(inner);
  else
    SetActiveChild(nullptr);
}

void TdxSideContainerDockSite::ChildVisibilityChanged(TdxCustomDockControl* child) {
  TdxDockingWork work(this);
  TdxContainerDockSite::ChildVisibilityChanged(child);
  if (IsFreed() || child->IsFreed()) return;
  if (IsValidChild(child))
    AdjustChildrenBounds(child);
  else if (child == ActiveChild())
    ValidateActiveChild(child->DockIndex());
  RecalculateNC(false);
}

void TdxSideContainerDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  if (HasDockType(type)) {
    control->IncludeToDock(this, type, index);
    AdjustChildrenBounds(control);
    return;
  }
  TdxContainerDockSite* outer = Container();
  if (outer && outer->HasDockType(type)) {
    Integer i = DockIndex() + (type == outer->GetTailDockType() ? 1 : 0);
    InLayoutUpdate(outer, [&] { outer->CreateLayout(control, type, i); });
  } else if (type == dtClient) {
    CreateTabContainerLayout(control, type, index);
  } else if (type >= dtLeft && type <= dtBottom) {
    CreateContainerLayout(control, type, index);
  } else {
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxSideContainerDockSite")}));
  }
}

void TdxSideContainerDockSite::IncludeToDock(TdxCustomDockControl* site, TdxDockingType type, Integer index) {
  if (!site->CanAcceptSideContainerItems(this) || ChildCount() == 0) {
    TdxContainerDockSite::IncludeToDock(site, type, index);
    return;
  }
  HandOverChildren(site, type, index);
}

void TdxSideContainerDockSite::UpdateControlOriginalSize(TdxCustomDockControl* control) {
  bool horizontal = GetHeadDockType() == dtLeft;
  TdxDockingType t = control->DockType();
  bool across = horizontal ? (t == dtTop || t == dtBottom) : (t == dtLeft || t == dtRight);
  if (control == this || across) TdxContainerDockSite::UpdateControlOriginalSize(control);
  // Children along the axis keep the lengths the container gives them.
}

Integer TdxSideContainerDockSite::GetFreeSpace() {
  Integer space = GetContainerSize();
  for (Integer i = 0; i < ChildCount(); ++i)
    if (IsValidChild(Children(i))) space -= GetChildOriginalSize(i);
  return space;
}

void TdxSideContainerDockSite::DistributeFreeSpace(Integer delta, TdxCustomDockControl* kept) {
  // The child takes all of `delta` or, when that would leave it below its minimum, gives what
  // it has above it.
  auto give = [&](Integer i) {
    Integer original = GetChildOriginalSize(i), minimum = GetChildMinSize(i);
    if (original <= minimum) return;
    if (original + delta < minimum) {
      delta += original - minimum;
      SetChildOriginalSize(i, minimum);
    } else {
      SetChildOriginalSize(i, original + delta);
      delta = 0;
    }
  };
  for (Integer i = 0; i < ChildCount() && delta != 0; ++i)
    if (IsValidChild(Children(i)) && Children(i) != kept) give(i);
  if (delta != 0 && IsValidChild(kept)) give(kept->DockIndex());
}

void TdxSideContainerDockSite::AdjustChildrenBounds(TdxCustomDockControl* control, bool asked) {
  if (adjustLock_ > 0 || (IsUpdateLayoutLocked() && !control)) return;
  // Inside a container that holds its lock this one's bounds are not final yet: it adjusts
  // once that lock is released, after the outer container has placed it. While a layout is
  // read, it adjusts when the read has ended: the lengths read are kept till then.
  if (Controller()->IsReadingLayout() || (!control && IsInsideAdjustingContainer())) {
    adjustPostponed_ = true;
    return;
  }
  BeginAdjustBounds();
  {
    Finally end{[&] { EndAdjustBounds(); }};
    Integer valid = ValidChildCount();
    if (TdxCustomDockControl* maximized = ActiveChild()) {
      Integer m = maximized->DockIndex();
      for (Integer i = 0; i < m; ++i)
        if (IsValidChild(Children(i))) {
          Children(i)->SetDockType(GetHeadDockType());
          SetChildSize(i, GetChildMinSize(i));
        }
      for (Integer i = ChildCount() - 1; i > m; --i)
        if (IsValidChild(Children(i))) {
          Children(i)->SetDockType(GetTailDockType());
          SetChildSize(i, GetChildMinSize(i));
        }
      if (IsValidChild(maximized)) maximized->SetDockType(dtClient);
    } else if (valid >= 2) {
      Integer share = GetFreeSpace() / (control ? valid - 1 : valid);
      for (Integer i = 0; i < ChildCount(); ++i) {
        TdxCustomDockControl* c = Children(i);
        if (!IsValidChild(c) || c == control) continue;
        SetChildOriginalSize(i, std::max(GetChildOriginalSize(i) + share, GetChildMinSize(i)));
      }
      DistributeFreeSpace(GetFreeSpace(), asked ? control : nullptr);
      Integer previous = -1;
      for (Integer i = 0; i < ChildCount(); ++i) {
        if (!IsValidChild(Children(i))) continue;
        Children(i)->SetDockType(GetHeadDockType());
        if (previous >= 0) SetChildPosition(i, GetChildPosition(previous) + GetChildSize(previous));
        SetChildSize(i, GetChildOriginalSize(i));
        previous = i;
      }
    } else if (valid == 1) {
      ValidChildren(0)->SetDockType(dtClient);
    }
  }
}

bool TdxSideContainerDockSite::CanResizeChild(TdxCustomDockControl* control, Integer delta) {
  Integer i = control ? control->DockIndex() : -1;
  if (i < 0 || control->ParentDockControl() != this) return false;
  Integer j = NextValidChildIndex(i);
  if (j < 0) return false;
  return GetChildMinSize(i) < GetChildOriginalSize(i) + delta && GetChildMinSize(j) < GetChildOriginalSize(j) - delta;
}

void TdxSideContainerDockSite::ResizeChild(TdxCustomDockControl* control, Integer delta) {
  Integer i = control && control->ParentDockControl() == this ? control->DockIndex() : -1;
  if (i < 0) return;
  Integer j = NextValidChildIndex(i);
  if (j < 0) return;
  BeginAdjustBounds();
  {
    Finally end{[&] { EndAdjustBounds(); }};
    if (ActiveChild()) {
      for (Integer k = 0; k < ChildCount(); ++k) SetChildOriginalSize(k, GetChildSize(k));
      SetActiveChild(nullptr);
    }
    SetChildOriginalSize(i, GetChildOriginalSize(i) + delta);
    SetChildOriginalSize(j, GetChildOriginalSize(j) - delta);
    // Neither side of the split goes below its minimum: the other gives up the difference.
    for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
      Integer lack = GetChildMinSize(a) - GetChildOriginalSize(a);
      if (lack > 0) {
        SetChildOriginalSize(a, GetChildMinSize(a));
        SetChildOriginalSize(b, GetChildOriginalSize(b) - lack);
      }
    }
    SetChildSize(i, GetChildOriginalSize(i));
    SetChildSize(j, GetChildOriginalSize(j));
  }
}

// A new length asked of a child beside others is kept: the others share the rest, as far as
// their minimums let them (adjusting as if no child were kept gave the child only its share of
// the change). The adjustment places every child, this one too: the bounds asked, applied over
// it, left a gap or an overlap wherever the length asked did not fit. While the container's
// layout changes, the adjustment that follows the change places the children.
bool TdxSideContainerDockSite::ChildBoundsChanged(TdxCustomDockControl* control, Integer width, Integer height) {
  if (!IsValidChild(control) || adjustLock_ > 0 || Controller()->IsReadingLayout()) return false;
  Integer i = control->DockIndex(), length = GetDimension(width, height);
  // While a child is maximized the others keep their minimums: a length asked of one is the
  // length it takes when the maximized child is restored (applied, it stood below its minimum
  // or over the maximized child until the next adjustment).
  if (TdxCustomDockControl* maximized = ActiveChild()) {
    if (control == maximized || length == GetChildSize(i) || IsUpdateLayoutLocked()) return false;
    SetChildOriginalSize(i, std::max(length, GetChildMinSize(i)));
    AdjustChildrenBounds(nullptr);
    return true;
  }
  bool resized = length != GetChildSize(i) && HasValidChildren(2) && !IsUpdateLayoutLocked();
  // Not below its minimum (its frame), as the others keep theirs: the next adjustment, a load's
  // among them, would raise it there.
  if (resized) length = std::max(length, GetChildMinSize(i));
  SetChildOriginalSize(i, length);
  if (resized)
    AdjustChildrenBounds(control, true);
  else
    AdjustChildrenBounds(nullptr);
  return resized;
}

// ---- the two axes --------------------------------------------------------------------------

Integer TdxHorizContainerDockSite::GetContainerSize() {
  return HandleAllocated() && ClientWidth() > 0 ? ClientWidth() : Width();
}

void TdxHorizContainerDockSite::SetChildOriginalSize(Integer index, Integer value) {
  TdxCustomDockControl* c = Children(index);
  c->SetOriginalWidth(value);
  if (dynamic_cast<TdxTabContainerDockSite*>(c))
    for (Integer i = 0; i < c->ChildCount(); ++i) c->Children(i)->SetOriginalWidth(value);
}

void TdxHorizContainerDockSite::SetChildSize(Integer index, Integer value) { Children(index)->SetWidth(value); }
void TdxHorizContainerDockSite::SetChildPosition(Integer index, Integer value) { Children(index)->SetLeft(value); }

Integer TdxVertContainerDockSite::GetContainerSize() {
  return HandleAllocated() && ClientHeight() > 0 ? ClientHeight() : Height();
}

void TdxVertContainerDockSite::SetChildOriginalSize(Integer index, Integer value) {
  TdxCustomDockControl* c = Children(index);
  c->SetOriginalHeight(value);
  if (dynamic_cast<TdxTabContainerDockSite*>(c))
    for (Integer i = 0; i < c->ChildCount(); ++i) c->Children(i)->SetOriginalHeight(value);
}

void TdxVertContainerDockSite::SetChildSize(Integer index, Integer value) { Children(index)->SetHeight(value); }
void TdxVertContainerDockSite::SetChildPosition(Integer index, Integer value) { Children(index)->SetTop(value); }

}  // namespace korvan
