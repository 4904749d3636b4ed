// The dock tree: construction, the tree queries, the docking rules and operations, the dock
// position memory, visibility, closing and the stored form properties of dock controls.
#include "docking/dxDockControl.h"

#include <algorithm>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/internal/dxDockZones.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "user/Windows.h"

namespace korvan {

using namespace dock_consts;

TAlign dxDockingTypeAlign(TdxDockingType type) {
  switch (type) {
    case dtClient: return alClient;
    case dtLeft: return alLeft;
    case dtTop: return alTop;
    case dtRight: return alRight;
    case dtBottom: return alBottom;
    default: return alNone;
  }
}

PTypeInfo dxDockingTypesTypeInfo() {
  return SetTypeInfo("TdxDockingTypes",
                     EnumTypeInfo("TdxDockingType", {"dtNone", "dtClient", "dtLeft", "dtTop", "dtRight", "dtBottom"}));
}
PTypeInfo dxCaptionButtonsTypeInfo() {
  return SetTypeInfo("TdxCaptionButtons", EnumTypeInfo("TdxCaptionButton", {"cbMaximize", "cbHide", "cbClose"}));
}

using namespace dock_brackets;

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxCustomDockControl) {
  // Colour and font of their own are stored only when they follow neither manager nor parent.
  p.Int("Color", &TControl::Color, &TControl::SetColor).Stored(&TdxCustomDockControl::IsColorStored);
  p.Object("Font", &TControl::Font, &TControl::SetFont, TFont::StaticClass())
      .Stored(&TdxCustomDockControl::IsFontStored);
  p.Bool("ManagerColor", &TdxCustomDockControl::ManagerColor, &TdxCustomDockControl::SetManagerColor).Default(1);
  p.Bool("ManagerFont", &TdxCustomDockControl::ManagerFont, &TdxCustomDockControl::SetManagerFont).Default(1);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxCustomDockSite) {
  p.Set("AllowDockClients", &TdxCustomDockSite::AllowDockClients, &TdxCustomDockSite::SetAllowDockClients,
        dxDockingTypesTypeInfo())
      .Default(62);
}

KORVAN_IMPLEMENT_CLASS(TdxLayoutDockSite)

KORVAN_IMPLEMENT_CLASS(TdxDockSiteAutoHideContainer)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TdxDockSite) {
  p.Bool("AutoSize", &TdxDockSite::AutoSize, &TdxDockSite::SetAutoSize).Default(0);
}

namespace {
// The unit start: the classes a form description may name.
struct DockClassRegistration {
  DockClassRegistration() {
    RegisterClass(TdxLayoutDockSite::StaticClass());
    RegisterClass(TdxContainerDockSite::StaticClass());
    RegisterClass(TdxTabContainerDockSite::StaticClass());
    RegisterClass(TdxSideContainerDockSite::StaticClass());
    RegisterClass(TdxVertContainerDockSite::StaticClass());
    RegisterClass(TdxHorizContainerDockSite::StaticClass());
    RegisterClass(TdxDockSite::StaticClass());
    RegisterClass(TdxDockingManager::StaticClass());
  }
} dockClassRegistration;
}  // namespace

// ---- construction --------------------------------------------------------------------------

TdxCustomDockControl::TdxCustomDockControl(TComponent* owner) : TCustomControl(owner) {
  creationFailed_ = true;
  if (!dynamic_cast<TCustomForm*>(owner)) throw Exception(sdxInvalidOwner);
  creationFailed_ = false;
  DockingController()->RegisterDockControl(this);
  controlStyle_ = {csAcceptsControls, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 300, 200);
  parentColor_ = false;
  parentFont_ = false;
  settingManagerValue_ = true;
  SetColor(ManagerColorValue());
  Font()->Assign(ManagerFontValue());
  settingManagerValue_ = false;
}

TdxCustomDockControl::~TdxCustomDockControl() {
  if (creationFailed_) return;
  if (parentDockControl_ || !children_.empty()) DetachFromLayout();
  painter_.reset();
  DockingController()->UnregisterDockControl(this);
}

void TdxCustomDockControl::BeforeDestruction() {
  if (!CanDestroy()) throw Exception(sdxInvalidFloatingDeleting);
  TCustomControl::BeforeDestruction();
  DetachFromLayout();
}

void TdxCustomDockControl::Withdraw() {
  if (!CanDestroy()) throw Exception(sdxInvalidFloatingDeleting);
  TCustomControl::Withdraw();
  DetachFromLayout();
  // Out of the controller's lists now (registered, active, dragged, deferred work); the
  // destructor does it again when the control ends.
  Controller()->UnregisterDockControl(this);
}

bool TdxCustomDockControl::IsDestroying() const {
  return ComponentState().Contains(csDestroying) || destroying_ ||
         (Application && Application->ComponentState().Contains(csDestroying));
}

TCustomForm* TdxCustomDockControl::ParentForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

bool TdxCustomDockControl::IsFormEnding() const {
  TCustomForm* f = ParentForm();
  return f && f->ComponentState().Contains(csDestroying);
}

TdxDockingController* TdxCustomDockControl::Controller() const { return DockingController(); }
TdxDockingOptions TdxCustomDockControl::Options() const { return Controller()->Options(ParentForm()); }
Integer TdxCustomDockControl::DockZonesWidth() const { return Controller()->DockZonesWidth(ParentForm()); }
Integer TdxCustomDockControl::ResizeZonesWidth() const { return Controller()->ResizeZonesWidth(ParentForm()); }
TColor TdxCustomDockControl::ManagerColorValue() const { return Controller()->Color(ParentForm()); }
TFont* TdxCustomDockControl::ManagerFontValue() const { return Controller()->Font(ParentForm()); }

TdxDockControlPainter* TdxCustomDockControl::Painter() {
  if (!painter_) painter_ = CreateDockControlPainter(Controller()->PainterClass(ParentForm()), this);
  return painter_.get();
}

void TdxCustomDockControl::ReleasePainter() { painter_.reset(); }

// ---- the tree ------------------------------------------------------------------------------

Integer TdxCustomDockControl::DockIndex() const {
  if (!parentDockControl_) return -1;
  const auto& list = parentDockControl_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : Integer(it - list.begin());
}

bool TdxCustomDockControl::IsValidChild(const TdxCustomDockControl* c) const {
  // The parent link stands for a place in the list: both change together.
  return c && c->parentDockControl_ == this && c->Visible() && !c->autoHide_;
}

Integer TdxCustomDockControl::ValidChildCount() const {
  return Integer(std::count_if(children_.begin(), children_.end(), [&](auto* c) { return IsValidChild(c); }));
}

bool TdxCustomDockControl::HasValidChildren(Integer count) const {
  for (auto it = children_.begin(); count > 0 && it != children_.end(); ++it)
    if (IsValidChild(*it)) --count;
  return count <= 0;
}

TdxCustomDockControl* TdxCustomDockControl::ValidChildren(Integer index) const {
  for (TdxCustomDockControl* c : children_)
    if (IsValidChild(c) && index-- == 0) return c;
  return nullptr;
}

Integer TdxCustomDockControl::Depth() const {
  Integer d = 0;
  for (const TdxCustomDockControl* c = this; c; c = c->parentDockControl_) ++d;
  return d;
}

bool TdxCustomDockControl::IsAncestorOrSelf(const TdxCustomDockControl* c) const {
  for (const TdxCustomDockControl* p = this; p; p = p->parentDockControl_)
    if (p == c) return true;
  return false;
}

TdxDockingState TdxCustomDockControl::DockingState() const {
  if (destroying_) return dsDestroyed;
  if (!parentDockControl_ && !Parent()) return dsUndocked;
  if (!Visible()) return dsHidden;
  if (dynamic_cast<TdxFloatDockSite*>(parentDockControl_)) return dsFloating;
  return dsDocked;
}

TdxCustomDockControl* TdxCustomDockControl::TopMostDockControl() {
  return parentDockControl_ ? parentDockControl_->TopMostDockControl() : this;
}

TdxLayoutDockSite* TdxCustomDockControl::LayoutDockSite() const {
  if (!parentDockControl_ || parentDockControl_->ChildCount() != 2) return nullptr;
  Integer i = DockIndex();
  return dynamic_cast<TdxLayoutDockSite*>(parentDockControl_->Children(1 - i));
}

TdxDockSite* TdxCustomDockControl::AutoHideHostSite() { return dynamic_cast<TdxDockSite*>(TopMostDockControl()); }

TdxDockSite* TdxCustomDockControl::HideBarSite() {
  // (The bar that takes the control names its site; no walk over every dock control.)
  TdxDockSite* host = hideBarSite_.Get();
  return host && !host->IsDestroying() && host->GetHideBarByControl(this) ? host : nullptr;
}

TdxCustomDockControl* TdxCustomDockControl::AutoHideControl() {
  for (TdxCustomDockControl* c = this; c; c = c->parentDockControl_)
    if (c->autoHide_) return c;
  return nullptr;
}

TdxDockSite* TdxCustomDockControl::AutoSizeHostSite() const {
  auto* s = dynamic_cast<TdxDockSite*>(parentDockControl_);
  return s && s->AutoSize() ? s : nullptr;
}

TdxContainerDockSite* TdxCustomDockControl::Container() const {
  return dynamic_cast<TdxContainerDockSite*>(parentDockControl_);
}

TdxTabContainerDockSite* TdxCustomDockControl::TabContainer() const {
  return dynamic_cast<TdxTabContainerDockSite*>(parentDockControl_);
}

TdxSideContainerDockSite* TdxCustomDockControl::SideContainer() const {
  if (auto* s = dynamic_cast<TdxSideContainerDockSite*>(parentDockControl_)) return s;
  if (TdxTabContainerDockSite* t = TabContainer()) return t->SideContainer();
  return nullptr;
}

TdxCustomDockControl* TdxCustomDockControl::SideContainerItem() const {
  if (dynamic_cast<TdxSideContainerDockSite*>(parentDockControl_)) return const_cast<TdxCustomDockControl*>(this);
  if (TdxTabContainerDockSite* t = TabContainer(); t && t->SideContainer()) return t;
  return nullptr;
}

Integer TdxCustomDockControl::SideContainerIndex() const {
  TdxCustomDockControl* item = SideContainerItem();
  return item ? item->DockIndex() : -1;
}

bool TdxCustomDockControl::IsMaximized() const {
  TdxSideContainerDockSite* s = SideContainer();
  return s && s->ActiveChild() && s->ActiveChild() == SideContainerItem();
}

void TdxCustomDockControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Dock children first, in child order; then the ordinary controls placed on this one.
  for (TdxCustomDockControl* c : children_)
    if (c->Owner() == root) proc(c);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    auto* d = dynamic_cast<TdxCustomDockControl*>(c);
    if (d && d->parentDockControl_ == this) continue;
    if (c->Owner() == root) proc(c);
  }
}

// ---- rules ---------------------------------------------------------------------------------

bool TdxCustomDockControl::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  return control && control->ParentForm() == ParentForm() && !IsAncestorOrSelf(control) && control->CanDock() &&
         control->allowDock_.Contains(type) && allowDockClients_.Contains(type) && !AutoHideControl();
}

void TdxCustomDockControl::SetAllowDock(TdxDockingTypes v) {
  if (allowDock_ == v) return;
  allowDock_ = v;
  if (IsLoading()) return;
  CheckDockRules();
  UpdateDockZones();
}

void TdxCustomDockControl::SetAllowDockClients(TdxDockingTypes v) {
  if (allowDockClients_ == v) return;
  allowDockClients_ = v;
  if (IsLoading()) return;
  CheckDockClientsRules();
  UpdateDockZones();
}

void TdxCustomDockControl::CheckDockRules() {
  if (CanDock() && dockType_ != dtNone && parentDockControl_ && !allowDock_.Contains(dockType_)) {
    SetAutoHide(false);
    allowFloating_ = true;
    MakeFloatingAtCurrentPos();
  }
}

void TdxCustomDockControl::CheckDockClientsRules() {
  for (bool found = true; found;) {
    found = false;
    for (TdxCustomDockControl* c : children_) {
      if (!allowDockClients_.Contains(c->dockType_) && c->CanDock()) {
        c->SetAutoHide(false);
        c->allowFloating_ = true;
        TPoint p = ClientToScreen(TPoint(0, 0));
        c->MakeFloating(p.X, p.Y);
        // A control that could not leave must not be found again.
        found = c->parentDockControl_ != this;
        break;
      }
    }
  }
}

void TdxCustomDockControl::SetAllowFloating(bool v) {
  if (DockingState() == dsFloating) return;
  allowFloating_ = v;
}


void TdxCustomDockControl::SetCaptionButtons(TdxCaptionButtons v) {
  captionButtons_ = v;
  InvalidateNC(true);
}

void TdxCustomDockControl::SetImageIndex(Integer v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  if (HasCaption()) NCChanged();
}

void TdxCustomDockControl::SetShowCaption(bool v) {
  if (showCaption_ == v) return;
  showCaption_ = v;
  NCChanged();
}

void TdxCustomDockControl::SetManagerColor(bool v) {
  if (managerColor_ == v) return;
  if (v && !IsLoading()) {
    settingManagerValue_ = true;
    SetColor(ManagerColorValue());
    settingManagerValue_ = false;
  }
  managerColor_ = v;
  InvalidateNC(false);
}

void TdxCustomDockControl::SetManagerFont(bool v) {
  if (managerFont_ == v) return;
  if (v && !IsLoading()) {
    settingManagerValue_ = true;
    Font()->Assign(ManagerFontValue());
    settingManagerValue_ = false;
  }
  managerFont_ = v;
  NCChanged();
}

void TdxCustomDockControl::CMFontChanged(TMessage& m) {
  TCustomControl::CMFontChanged(m);
  if (!settingManagerValue_ && !IsLoading()) {
    managerFont_ = false;
    NCChanged();
  }
}

void TdxCustomDockControl::CMColorChanged(TMessage& m) {
  TCustomControl::CMColorChanged(m);
  if (!settingManagerValue_ && !IsLoading()) {
    managerColor_ = false;
    InvalidateNC(false);
  }
}

void TdxCustomDockControl::CMTextChanged(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  UpdateCaption();
  // A panel's own tab is as wide as its caption.
  if (HasCaption() || HasTabs()) InvalidateNC(HasTabs());
  if (TdxTabContainerDockSite* tc = TabContainer()) {
    tc->ForgetTabWidth(this);
    tc->InvalidateNC(true);
  }
  if (TdxSideContainerDockSite* sc = dynamic_cast<TdxSideContainerDockSite*>(parentDockControl_))
    sc->InvalidateNC(false);
}

void TdxCustomDockControl::WMNCHitTest(TMessage& m) {
  // Caption and border clicks arrive as client mouse messages; a hidden control lets them by.
  m.Result = Visible() ? HTCLIENT : HTTRANSPARENT;
}

// ---- docking operations --------------------------------------------------------------------

void TdxCustomDockControl::DockTo(TdxCustomDockControl* site, TdxDockingType type, Integer index) {
  if (!site || !CanDock() || !site->CanDockHost(this, type)) return;
  TdxDockingWork work(this);
  // Each level the change passes on its way up updates its layout: the zones of the trees
  // are made once at the end instead.
  InZoneUpdate([&] {
    InUpdateNC([&] {
      TdxCustomDockControl* target = site;
      if (site == LayoutDockSite()) target = parentDockControl_;
      TdxContainerDockSite* container = Container();
      if (site == container && container->ChildCount() == 2 && !container->HasDockType(type))
        target = container->Children(DockIndex() != 0 ? 0 : 1);
      // A host that another move is taking apart or settling takes no control meanwhile (a
      // handler of that move docks here): the control stays where it is.
      if (target->takingApart_ > 0) return;
      InLayoutUpdate(target, [&] {
        if (parentDockControl_) {
          // Moving inside its own container the control only leaves its place there.
          if (target == container && container->HasDockType(type))
            ExcludeFromDock();
          else
            UnDock();
        }
        // A handler of the undocking freed the control or the target, docked it elsewhere or
        // began to take the target apart.
        if (IsFreed() || target->IsFreed() || parentDockControl_ || target->takingApart_ > 0) return;
        target->CreateLayout(this, type, index);
      });
      if (IsFreed() || !parentDockControl_) return;
      if (OnDock) OnDock(this, target, type, index);
      if (IsFreed()) return;
      TdxDockingManager* m = Controller()->FindManager(ParentForm());
      if (m && m->OnLayoutChanged) m->OnLayoutChanged(this);
      if (!IsFreed() && Options().Contains(doActivateAfterDocking)) Activate();
    });
  });
}

void TdxCustomDockControl::UnDock() {
  if (!CanDock()) return;
  TdxDockingWork work(this);
  // A control being freed reads as freed from the start: for it a handler that frees what holds
  // it (its parent, the site around it, the form) ends the undock, which would raise events
  // inside what was freed.
  const TObject* holder = parentDockControl_ ? static_cast<const TObject*>(parentDockControl_) : ParentForm();
  TFreedMeanwhile freed(this), holderFreed(holder ? holder : this);
  auto ended = [&] { return freed || holderFreed; };
  InZoneUpdate([&] {
    InUpdateNC([&] {
      if (autoHide_) SetAutoHide(false);
      if (ended()) return;
      if (TdxCustomDockControl* p = parentDockControl_) {
        InLayoutUpdate(p, [&] {
          if (OnUnDock) OnUnDock(this, p);
          if (ended()) return;
          // (A handler that switched auto-hide on again: the control leaves its bar too.)
          if (autoHide_) SetAutoHide(false);
          if (ended()) return;
          // A handler that changed the layout meanwhile (a container dissolved into its place)
          // may have moved the control to another parent: it leaves that one. (A parent freed
          // meanwhile let its children go.)
          TdxCustomDockControl* now = parentDockControl_;
          if (!now || now->IsFreed()) return;
          InLayoutUpdate(now == p ? nullptr : now, [&] { now->DestroyLayout(this); });
        });
      }
      if (ended()) return;
      // Standing alone it is docked nowhere (a handler may have docked it elsewhere meanwhile).
      if (!parentDockControl_) SetDockType(dtNone);
      TdxDockingManager* m = Controller()->FindManager(ParentForm());
      if (m && m->OnLayoutChanged) m->OnLayoutChanged(this);
    });
  });
}

void TdxCustomDockControl::MakeFloatingAtCurrentPos() {
  TPoint p = HandleAllocated() ? ClientToScreen(TPoint(0, 0)) : TPoint(0, 0);
  MakeFloating(p.X, p.Y);
}

void TdxCustomDockControl::IncludeToDock(TdxCustomDockControl* site, TdxDockingType type, Integer index) {
  // A control a handler placed elsewhere while the caller moved it (floated it, docked it)
  // stays there: no two parents ever list it.
  if (parentDockControl_ && parentDockControl_ != site) return;
  TdxDockingWork work(this);
  InLayoutUpdate(this, [&] {
    site->RecalculateNC(false);
    SetDockType(type);
    // A handler of the frame or alignment change freed one of the two, or placed the control
    // elsewhere (floated it, docked it): nothing joins.
    if (IsFreed() || site->IsFreed() || (parentDockControl_ && parentDockControl_ != site)) return;
    // The parent link and the place in the list change together (validity relies on it).
    parentDockControl_ = site;
    auto& list = site->children_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    if (index < 0 || index >= Integer(list.size()))
      list.push_back(this);
    else
      list.insert(list.begin() + index, this);
    // (A control switching auto-hide on is not on its bar yet: its window comes along, and the
    // switch takes it on to the sliding window unless a handler ended the switch meanwhile.)
    const bool slides = autoHide_ && HideBarSite();
    if (!slides) SetParent(site);
    // (Freed meanwhile, either left the other.) A site that reads as freed because a handler
    // freed what holds it took no window: the control leaves its list again and stands alone
    // (a move under way may yet take the site out of what was freed).
    if (!IsFreed() && site->IsFreed() && !slides && parentDockControl_ == site && Parent() != site)
      LeaveParentList();
    if (IsFreed() || site->IsFreed()) return;
    UpdateOriginalSize();
    UpdateCaption();
    if (IsFreed() || site->IsFreed()) return;
    site->LayoutChanged();
  });
}

void TdxCustomDockControl::LeaveParentList() {
  if (TdxCustomDockControl* p = parentDockControl_) {
    auto& list = p->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ++Controller()->leftParentCount_;
  }
  parentDockControl_ = nullptr;
}

void TdxCustomDockControl::ExcludeFromDock() {
  TdxDockingWork work(this);
  TFreedMeanwhile freed(this);
  InLayoutUpdate(this, [&] {
    // The parent link and the place in the list change together, before the window's parent
    // change raises its events.
    TdxCustomDockControl* p = parentDockControl_;
    if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(p)) tc->ForgetTabWidth(this);
    LeaveParentList();
    // A handler of the window's parent change (or of the realign of the parent) may dock the
    // control elsewhere: it keeps the alignment and bounds of its new place, and its window
    // follows it there when the handler ran before the window left.
    bool placed = false, outOfFreed = false;
    if (!autoHide_) {
      TWinControl* was = Parent();
      SetParent(nullptr);
      // Until its window left, a parent a handler of the move freed enclosed this control,
      // which read as freed meanwhile: work a handler did inside it stopped half-way.
      outOfFreed = was && was->IsFreed() && !IsFreed();
      placed = !freed && parentDockControl_;
      if (placed && !autoHide_ && Parent() != parentDockControl_) SetParent(parentDockControl_);
      if (!freed && !placed) SetAlign(alNone);
    }
    if (p && !p->IsFreed() && p->NeedsRecalcOnChildRemoval()) p->RecalculateNC(false);
    if (!freed && !placed) {
      AdjustControlBounds(this);
      FreeZones();
    }
    if (p && !p->IsFreed()) p->LayoutChanged();
    if (outOfFreed && !IsFreed()) SettleTree();
  });
}

void TdxCustomDockControl::SettleTree() {
  std::vector<TWeakRef<TdxCustomDockControl>> tree, stray;
  auto collect = [&](auto& self, TdxCustomDockControl* c) -> void {
    tree.emplace_back(c);
    for (Integer i = 0; i < c->ControlCount(); ++i)
      if (auto* k = dynamic_cast<TdxCustomDockControl*>(c->Controls(i)); k && !k->parentDockControl_) stray.emplace_back(k);
    for (TdxCustomDockControl* k : c->children_) self(self, k);
  };
  collect(collect, this);
  // A control whose move out of the tree stopped as its window was to leave (it read as freed
  // then) is listed nowhere with its window still here: it finishes leaving.
  for (const TWeakRef<TdxCustomDockControl>& each : stray)
    if (TdxCustomDockControl* k = each.Get(); k && !k->IsFreed() && !k->parentDockControl_ && k->Parent())
      InLayoutUpdate(k, [&] {
        k->SetParent(nullptr);
        if (!k->IsFreed() && !k->parentDockControl_ && !k->Parent()) k->SetAlign(alNone);
      });
  // Children first: a host settles after what it holds did.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) SettleIfHalfBuilt(it->Get());
}

void TdxCustomDockControl::SettleIfHalfBuilt(TdxCustomDockControl* c) {
  if (!c || c->IsFreed()) return;
  const bool container = dynamic_cast<TdxContainerDockSite*>(c) != nullptr;
  if (container ? c->ChildCount() == 0 : c->ChildCount() == 1) SettlePlace(c);
}

void TdxCustomDockControl::SetDockType(TdxDockingType type) {
  dockType_ = type;
  // (An auto-hidden control takes the sliding window's alignment once it is on its bar.)
  if (type != dtNone && (!autoHide_ || IsLoading() || !HideBarSite())) SetAlign(dxDockingTypeAlign(type));
}

void TdxCustomDockControl::NameCreatedSite(TComponent* site) {
  TComponent* owner = site->Owner();
  String base = site->ClassName();
  if (base.size() > 1 && base[0] == 'T') base.erase(0, 1);
  for (Integer i = 1;; ++i) {
    String name = base + IntToStr(i);
    if (!owner || !owner->FindComponent(name)) {
      site->SetName(name);
      return;
    }
  }
}

namespace {
// Events of a site (a layout site, a container) just created by a docking target (unless a
// handler of the moves, or of the first event, freed either).
template <class Site>
void NotifySiteCreated(TdxCustomDockControl* target, Site* site, const TdxCreateLayoutSiteEvent& own,
                       TdxCreateLayoutSiteEvent TdxDockingManager::*managerEvent) {
  if (target->IsFreed() || site->IsFreed()) return;
  if (own) own(target, site);
  if (target->IsFreed() || site->IsFreed()) return;
  TdxDockingManager* m = DockingController()->FindManager(target->ParentForm());
  if (m && m->*managerEvent) (m->*managerEvent)(target, site);
}
}  // namespace

void TdxCustomDockControl::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  auto newLayoutSite = [&] {
    auto* site = new TdxLayoutDockSite(Owner());
    NameCreatedSite(site);
    return site;
  };
  // (Handlers of the moves may have freed this control or the new site.)
  auto notify = [&](TdxLayoutDockSite* site) {
    if (IsFreed() || site->IsFreed()) return;
    if (const TdxDockingManager* m = Controller()->DefaultSitesPropertiesManager(ParentForm()))
      site->SetAllowDockClients(m->DefaultLayoutSiteAllowDockClients());
    NotifySiteCreated(this, site, OnCreateLayoutSite, &TdxDockingManager::OnCreateLayoutSite);
  };
  if (ChildCount() == 0) {
    TdxLayoutDockSite* site = newLayoutSite();
    site->IncludeToDock(this, dtClient, 0);
    control->IncludeToDock(this, type, 1);
    SettleLayout();
    notify(site);
  } else if (ChildCount() == 2) {
    std::vector<TdxCustomDockControl*> taken = TakeOutChildren();
    // (Freed by a handler of the moves, this control leaves the two undocked.)
    if (IsFreed()) return;
    TdxLayoutDockSite* site = newLayoutSite();
    site->IncludeToDock(this, dtClient, 0);
    for (size_t i = 0; i < taken.size(); ++i)
      if (!taken[i]->IsFreed() && !site->IsFreed()) taken[i]->IncludeToDock(site, taken[i]->dockType_, Integer(i));
    control->IncludeToDock(this, type, 1);
    if (!site->IsFreed()) site->SettleLayout();
    SettleLayout();
    notify(site);
  } else if (ChildCount() == 1) {
    // A host another move is still taking apart (a handler of that move docks here): the
    // control stays undocked, the move under way ends the layout.
    return;
  } else {
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxCustomDockControl")}));
  }
}

void TdxCustomDockControl::DestroyLayout(TdxCustomDockControl* control) {
  control->ExcludeFromDock();
  SettleLayout();
}

void TdxCustomDockControl::SettlePlace(TdxCustomDockControl* p) {
  if (p && !p->IsFreed() && p->takingApart_ == 0) p->SettleLayout();
}

void TdxCustomDockControl::SettleLayout() {
  ++takingApart_;
  Finally done{[&] { --takingApart_; }};
  // Each move raises the parent change events, whose handlers may free a control on its way.
  while (!IsFreed() && ChildCount() == 1) {
    TdxCustomDockControl* site = children_[0];
    if (!dynamic_cast<TdxLayoutDockSite*>(site)) {
      // The layout site beside it was freed: the control left alone gets a new one.
      site->ExcludeFromDock();
      if (!site->IsFreed() && !IsFreed() && ChildCount() == 0) CreateLayout(site, site->dockType_, 1);
      return;
    }
    if (site->ChildCount() == 1) {
      site->SettleLayout();
      if (site->ChildCount() == 1) return;
      continue;
    }
    if (site->ChildCount() == 0) {
      site->ExcludeFromDock();
    } else if (site->ChildCount() == 2) {
      std::vector<TdxCustomDockControl*> taken = site->TakeOutChildren();
      if (!site->IsFreed()) site->ExcludeFromDock();
      for (size_t i = 0; i < taken.size(); ++i)
        if (!taken[i]->IsFreed() && !IsFreed()) taken[i]->IncludeToDock(this, taken[i]->dockType_, Integer(i));
    } else {
      throw Exception(Format(sdxInternalErrorDestroyLayout, {String("TdxCustomDockControl")}));
    }
    // (A layout site that a handler gave children meanwhile stays, back in its place.)
    if (site->IsFreed()) continue;
    if (site->ChildCount() == 0)
      site->DoDestroy();
    else if (!site->ParentDockControl() && !IsFreed())
      site->IncludeToDock(this, dtClient, 0);
  }
}

std::vector<TdxCustomDockControl*> TdxCustomDockControl::TakeOutChildren() {
  ++takingApart_;
  Finally done{[&] { --takingApart_; }};
  std::vector<TdxCustomDockControl*> taken;
  while (!IsFreed() && ChildCount() > 0 && taken.size() < 2) {
    TdxCustomDockControl* c = children_[0];
    c->ExcludeFromDock();
    taken.push_back(c);
  }
  // (A control a handler placed, freed, or dissolved meanwhile (a container whose other
  // children it moved away, handed to the deferred free) is not put back.)
  std::erase_if(taken, [](TdxCustomDockControl* c) { return c->IsFreed() || c->IsDestroying() || c->ParentDockControl(); });
  return taken;
}

// The two layouts below raise events at each move: a handler may free the target, the control
// docked or the place. The target freed, its place settles; the control freed, the target takes
// its place again; either freed once the container is built, the container settles (dissolves
// into what is left); what stood beside the place freed, the place settles around the container.
void TdxCustomDockControl::CreateTabContainerLayout(TdxCustomDockControl* control, TdxDockingType type,
                                                    Integer index) {
  Integer oldIndex = DockIndex();
  TdxCustomDockControl* p = parentDockControl_;
  TdxDockingType ownType = dockType_ == dtNone ? dtClient : dockType_;
  TdxTabContainerDockSite* tc = nullptr;
  InLayoutUpdate(p, [&] {
    ExcludeFromDock();
    if (!StaysForLayout(control, p, ownType, oldIndex)) return;
    tc = new TdxTabContainerDockSite(Owner());
    NameCreatedSite(tc);
    InLayoutUpdate(tc, [&] {
      tc->AdjustControlBounds(this);
      tc->IncludeToDock(p, ownType, oldIndex);
      IncludeToDock(tc, dtClient, 0);
      control->IncludeToDock(tc, dtClient, index);
    });
  });
  if (!ContainerBuilt(tc, p)) return;
  AssignTabContainerSiteProperties(tc);
  NotifySiteCreated(this, tc, OnCreateTabContainer, &TdxDockingManager::OnCreateTabContainer);
}

void TdxCustomDockControl::CreateContainerLayout(TdxCustomDockControl* control, TdxDockingType type,
                                                 Integer index) {
  TdxSideContainerDockSite* sc = nullptr;
  if (type != dtLeft && type != dtRight && type != dtTop && type != dtBottom)
    throw Exception(Format(sdxInternalErrorCreateLayout, {String("TdxSideContainerDockSite")}));
  Integer oldIndex = DockIndex();
  TdxCustomDockControl* p = parentDockControl_;
  TdxDockingType ownType = dockType_;
  InLayoutUpdate(p, [&] {
    ExcludeFromDock();
    if (!StaysForLayout(control, p, ownType, oldIndex)) return;
    if (type == dtLeft || type == dtRight)
      sc = new TdxHorizContainerDockSite(Owner());
    else
      sc = new TdxVertContainerDockSite(Owner());
    NameCreatedSite(sc);
    sc->AdjustControlBounds(this);
    InLayoutUpdate(sc, [&] {
      sc->IncludeToDock(p, ownType, oldIndex);
      IncludeToDock(sc, dtTop, 0);
      if (index == -1) {
        if (type == sc->GetHeadDockType())
          control->IncludeToDock(sc, sc->GetHeadDockType(), 0);
        else
          control->IncludeToDock(sc, sc->GetTailDockType(), 1);
      } else {
        control->IncludeToDock(sc, sc->GetHeadDockType(), index);
      }
      if (!sc->IsFreed() && !control->IsFreed() && control->ParentDockControl() == sc) sc->AdjustChildrenBounds(control);
    });
  });
  if (!ContainerBuilt(sc, p)) return;
  AssignSideContainerSiteProperties(sc);
  NotifySiteCreated(this, sc, OnCreateSideContainer, &TdxDockingManager::OnCreateSideContainer);
}

bool TdxCustomDockControl::StaysForLayout(TdxCustomDockControl* control, TdxCustomDockControl* p,
                                          TdxDockingType type, Integer index) {
  // (A target without a place, left there by a handler, has none to build the layout in.)
  if (IsFreed() || !Owner() || !p || p->IsFreed()) return false;
  if (!control->IsFreed()) return true;
  IncludeToDock(p, type, index);
  return false;
}

bool TdxCustomDockControl::ContainerBuilt(TdxCustomDockControl* site, TdxCustomDockControl* p) {
  if (!site || site->IsFreed() || site->ChildCount() < 2) {
    if (site && !site->IsFreed()) site->SettleLayout();
    SettlePlace(p);
    return false;
  }
  SettlePlace(p);
  return !IsFreed() && !site->IsFreed();
}

void TdxCustomDockControl::AssignSideContainerSiteProperties(TdxSideContainerDockSite* site) {
  const TdxDockingManager* m = Controller()->DefaultSitesPropertiesManager(ParentForm());
  if (!m) return;
  if (dynamic_cast<TdxVertContainerDockSite*>(site))
    m->DefaultVertContainerSiteProperties()->AssignTo(site);
  else
    m->DefaultHorizContainerSiteProperties()->AssignTo(site);
}

void TdxCustomDockControl::AssignTabContainerSiteProperties(TdxTabContainerDockSite* site) {
  if (const TdxDockingManager* m = Controller()->DefaultSitesPropertiesManager(ParentForm()))
    m->DefaultTabContainerSiteProperties()->AssignTo(site);
}

void TdxCustomDockControl::DetachFromLayout() {
  if (autoHide_) {
    TdxDockSite* host = AutoHideHostSite();
    if (!host || !host->IsDestroying()) SetAutoHide(false);
  }
  // Freed by a handler while auto-hide was switched off, or while its part of the tree stood
  // apart from the site (a docking operation under way), the control is still on a bar.
  // A handler of that switch that freed the site (and with it what its window holds) or its
  // form leaves the rest to their release: nothing inside raises an event any more, and the
  // control leaves the bar quietly (the site reads its bars as it goes, after this control).
  if (TdxDockSite* host = hideBarSite_.Get())
    if (TdxDockSiteHideBar* bar = host->GetHideBarByControl(this)) {
      if (!host->IsFreed() && !host->IsDestroying())
        host->RemoveAutoHideControl(this);
      else
        bar->ForgetControl(this);
    }
  if (TdxCustomDockControl* p = parentDockControl_) {
    if (p->IsDestroying() || p->IsFreed()) {
      LeaveParentList();
    } else if (CanDock()) {
      UnDock();
    } else {
      // A site that cannot undock itself (a layout site freed by its owner) leaves directly.
      InLayoutUpdate(p, [&] { ExcludeFromDock(); });
    }
  }
  // (Weak: a handler of what follows may free a child, which then ends at once when no code
  // under way holds it.)
  std::vector<TWeakRef<TdxCustomDockControl>> left;
  for (TdxCustomDockControl* c : children_) {
    c->parentDockControl_ = nullptr;
    left.emplace_back(c);
  }
  children_.clear();
  // A dock site lets go of every control on its bars, those auto-hidden inside a child too.
  // (Not while its form ends: the controls on the bars go with it, some of them gone already.)
  if (auto* site = dynamic_cast<TdxDockSite*>(this))
    if (!IsFormEnding()) site->ReleaseAutoHiddenControls();
  // A child auto-hidden on its own stands in no site now: it leaves its bar.
  for (const TWeakRef<TdxCustomDockControl>& each : left)
    if (TdxCustomDockControl* c = each.Get(); c && c->autoHide_ && !c->IsFreed() && !c->IsDestroying())
      c->SetAutoHide(false);
}

void TdxCustomDockControl::DoDestroy() {
  DetachFromLayout();
  destroying_ = true;
  Controller()->DestroyLater(this);
}

void TdxCustomDockControl::AdjustControlBounds(TdxCustomDockControl* control) {
  Integer w = control->originalWidth_, h = control->originalHeight_;
  SetBounds(Left(), Top(), w, h);
  originalWidth_ = w;
  originalHeight_ = h;
}

// ---- sizes ---------------------------------------------------------------------------------

// The container's adjustment and the new bounds raise events: a handler that frees the
// control ends the change.
void TdxCustomDockControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TInUse use(this);
  TFreedMeanwhile freed(this);
  bool placed = SideContainerItem() == this && SideContainer()->ChildBoundsChanged(this, width, height);
  if (freed || placed) return;
  TCustomControl::SetBounds(left, top, width, height);
  if (!freed && !IsUpdateLayoutLocked()) UpdateOriginalSize();
}

void TdxCustomDockControl::UpdateOriginalSize() {
  if (IsLoading()) return;
  // At rest on its bar a control has its original size, the size it slides out to: a size set
  // there becomes it.
  if (autoHide_ && !Visible() && HideBarSite()) {
    originalWidth_ = Width();
    originalHeight_ = Height();
    return;
  }
  // A hidden control takes a size set in code as its original too: shown again without a new
  // length (a side container shown by a child docked into it), it stands at that size.
  TdxCustomDockControl* host = AutoSizeHostSite();
  if (!host) host = SideContainer();
  if (!host) host = TabContainer();
  if (!host) host = this;
  host->UpdateControlOriginalSize(this);
}

void TdxCustomDockControl::UpdateControlOriginalSize(TdxCustomDockControl* control) {
  switch (dockType_) {
    case dtClient: break;
    case dtLeft:
    case dtRight: control->originalWidth_ = control->Width(); break;
    case dtTop:
    case dtBottom: control->originalHeight_ = control->Height(); break;
    case dtNone:
      control->originalWidth_ = control->Width();
      control->originalHeight_ = control->Height();
      break;
  }
}

void TdxCustomDockControl::AlignControls(TControl* control, TRect& rect) {
  InUpdateNC([&] { TCustomControl::AlignControls(control, rect); });
}

// ---- layout and visibility -----------------------------------------------------------------

void TdxCustomDockControl::EndUpdateLayout() {
  --layoutLock_;
  LayoutChanged();
}

void TdxCustomDockControl::LayoutChanged() {
  if (IsUpdateLayoutLocked() || IsDestroying()) return;
  TdxDockingWork work(this);
  UpdateLayout();
  if (IsFreed()) return;
  if (OnLayoutChanged) OnLayoutChanged(this);
}

void TdxCustomDockControl::UpdateLayout() {
  TdxDockingWork work(this);
  UpdateRelatedVisibility();
  if (IsFreed()) return;
  UpdateDockZones();
  if (IsFreed()) return;
  UpdateResizeZones();
  if (IsFreed()) return;
  UpdateEnabled();
}

void TdxCustomDockControl::UpdateRelatedVisibility() {
  TdxDockingWork work(this);
  InUpdateNC([&] {
    BeginVisibilityUpdate();
    {
      Finally end{[&] { EndVisibilityUpdate(); }};
      UpdateAutoHideHostSite();
      UpdateParentVisibility();
      if (IsFreed()) return;
      UpdateLayoutDockSiteVisibility();
    }
  });
}

void TdxCustomDockControl::UpdateAutoHideHostSite() {
  TdxDockSite* host = AutoHideHostSite();
  TdxCustomDockControl* ahc = AutoHideControl();
  if (host && ahc && ahc != this) InUpdateNC([&] { host->NCChanged(); });
}

void TdxCustomDockControl::UpdateParentVisibility() {
  TdxCustomDockControl* p = parentDockControl_;
  if (!p) return;
  InUpdateNC([&] {
    NCChanged();
    if (!autoHide_) p->NCChanged();
    p->ChildVisibilityChanged(this);
    if (IsFreed() || p->IsFreed()) return;
    if (!autoHide_) p->UpdateLayout();
  });
}

void TdxCustomDockControl::UpdateLayoutDockSiteVisibility() {
  TdxLayoutDockSite* l = LayoutDockSite();
  if (!l) return;
  l->BeginVisibilityUpdate();
  {
    Finally end{[&] { l->EndVisibilityUpdate(); }};
    // An auto-hidden control counts as at rest on its bar, hidden, also while it is shown or
    // slides: the empty layout site beside it then stands as it does once the control is back
    // (and as a load leaves it). Left visible while the control was out, it was saved visible
    // at the size of that moment, and the load hid it.
    if ((Visible() && !autoHide_) || l->ChildCount() > 0)
      l->SetVisible(true);
    else
      l->SetVisible(false);
  }
}

// A freed control raises no more events of its own.
void TdxCustomDockControl::VisibleChanging() {
  TCustomControl::VisibleChanging();
  if (OnVisibleChanging && !IsFreed()) OnVisibleChanging(this);
}

void TdxCustomDockControl::CMVisibleChanged(TMessage& m) {
  // A freed control (a handler of the change freed it) is out of its layout already.
  if (IsFreed()) {
    TCustomControl::CMVisibleChanged(m);
    return;
  }
  TdxDockingWork work(this);
  // Each level the change passes on its way up updates its layout: the zones of the tree are
  // made once at the end instead.
  InZoneUpdate([&] {
    bool relate = !IsLoading() && (parentDockControl_ || Parent()) && visibilityLock_ == 0;
    if (relate) UpdateRelatedVisibility();
    if (IsFreed()) return;
    if (relate) UpdateCaption();
    if (IsFreed()) return;
    TCustomControl::CMVisibleChanged(m);
    if (!IsLoading()) UpdateAutoHideVisibility();
    if (IsFreed()) return;
    if (OnVisibleChanged) OnVisibleChanged(this);
  });
}

// ---- closing and activation ----------------------------------------------------------------

void TdxCustomDockControl::DoClose() {
  TdxDockingWork work(this);
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  // A handler that freed this control (or its site, its form) ends the close.
  if (!canClose || IsFreed()) return;
  if (Controller()->ActiveDockControl() == this) Controller()->SetActiveDockControl(nullptr);
  if (IsFreed()) return;
  if (OnClose) OnClose(this);
  if (IsFreed()) return;
  TdxDockingOptions o = Options();
  if (o.Contains(doFreeOnClose))
    DoDestroy();
  else if (o.Contains(doUndockOnClose))
    UnDock();
  else
    SetVisible(false);
}

void TdxCustomDockControl::UpdateCaption() {
  if (TdxContainerDockSite* c = Container())
    c->UpdateCaption();
  else if (TdxFloatDockSite* f = FloatDockSite())
    f->UpdateCaption();
}

void TdxCustomDockControl::UpdateEnabled() {
  TdxTabContainerDockSite* tc = TabContainer();
  SetEnabled(!tc || tc->ActiveChild() == this || autoHide_);
}

bool TdxCustomDockControl::IsCaptionActive() {
  return Controller()->ActiveDockControl() == this && Application && Application->Active();
}

void TdxCustomDockControl::ChangeAutoHide() { SetAutoHide(!autoHide_); }

void TdxCustomDockControl::DoMaximize() {
  TdxSideContainerDockSite* s = SideContainer();
  if (!s) return;
  Integer i = SideContainerIndex();
  if (s->ActiveChild() && s->ActiveChild()->DockIndex() == i)
    s->SetActiveChild(nullptr);
  else
    s->SetActiveChildByIndex(i);
}

void TdxCustomDockControl::Activate() { Controller()->SetActiveDockControl(this); }

bool TdxCustomDockControl::CanFocusEx() {
  if (!CanFocus()) return false;
  // A control on no form (undocked, or out of its layout) has no window to focus: the
  // platform's CanFocus answers True for it, and SetFocus then raises.
  TCustomForm* f = GetParentForm(this);
  return f && f->CanFocus() && f->Enabled() && f->Visible();
}

void TdxCustomDockControl::DoActiveChanged(bool active, bool callEvent) {
  TdxDockingWork work(this);
  TFreedMeanwhile freed(this);
  if (TdxTabContainerDockSite* tc = TabContainer()) {
    if (active) tc->SetActiveChild(this);
    if (freed) return;
    tc->InvalidateNC(false);
  }
  // Activating an auto-hidden control shows it.
  if (active && autoHide_ && !Visible()) SetVisible(true);
  if (freed) return;
  if (active && !Controller()->IsFocusInside(this)) DoActivate();
  if (freed) return;
  RepaintNC();
  if (callEvent && OnActivate) OnActivate(this, active);
}

void TdxCustomDockControl::DoActivate() {
  if (Controller()->ActiveDockControl() != this || IsDesigning() || !CanActivate() || !CanFocusEx() ||
      Controller()->IsFocusInside(this))
    return;
  SetFocus();
  // The focus goes on to the first tab stop inside, when there is one.
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TdxCustomDockControl::DoEnter() {
  TCustomControl::DoEnter();
  TdxCustomDockControl* active = Controller()->ActiveDockControl();
  if (active != this && !(active && active->IsAncestorOrSelf(this))) Activate();
}

// ---- dock position memory ------------------------------------------------------------------

void TdxCustomDockControl::StoreDockPosition(TPoint p) {
  auto replace = [&](TdxCustomDockControl*& field, TdxCustomDockControl* value) {
    field = value;
    if (value) value->FreeNotification(this);
  };
  dockPosition_.DockIndex = DockIndex();
  replace(dockPosition_.Parent, parentDockControl_);
  replace(dockPosition_.SiblingAfter, nullptr);
  replace(dockPosition_.SiblingBefore, nullptr);
  dockPosition_.DockType = dockType_;
  if (TdxContainerDockSite* c = Container()) {
    Integer i = DockIndex();
    replace(dockPosition_.SiblingAfter, i + 1 < c->ChildCount() ? c->Children(i + 1) : nullptr);
    replace(dockPosition_.SiblingBefore, i > 0 ? c->Children(i - 1) : nullptr);
    dockPosition_.DockType = c->GetTailDockType() == dockType_ ? c->GetTailDockType() : c->GetHeadDockType();
  }
  dockPosition_.OriginalHeight = originalHeight_;
  dockPosition_.OriginalWidth = originalWidth_;
  if (OnStoreDockPosition) OnStoreDockPosition(this, dockPosition_);
}

void TdxCustomDockControl::RestoreDockPosition(TPoint p) {
  TdxDockingWork work(this);
  if (OnRestoreDockPosition) OnRestoreDockPosition(this, dockPosition_);
  if (IsFreed()) return;
  for (TdxCustomDockControl* c : {dockPosition_.Parent, dockPosition_.SiblingBefore, dockPosition_.SiblingAfter}) {
    if (!c || c->IsFreed()) continue;
    TdxDockingState s = c->DockingState();
    if ((s != dsDocked && s != dsFloating) || !c->CanDockHost(this, dockPosition_.DockType)) continue;
    originalHeight_ = dockPosition_.OriginalHeight;
    originalWidth_ = dockPosition_.OriginalWidth;
    if (OnStartDocking) OnStartDocking(this, p.X, p.Y);
    if (IsFreed()) return;
    // (A candidate freed meanwhile takes nothing: DockTo asks it.)
    DockTo(c, dockPosition_.DockType, dockPosition_.DockIndex);
    if (IsFreed()) return;
    if (OnEndDocking) OnEndDocking(this, nullptr, p.X, p.Y);
    if (IsFreed()) return;
    dockPosition_.Parent = dockPosition_.SiblingAfter = dockPosition_.SiblingBefore = nullptr;
    return;
  }
}

void TdxCustomDockControl::Notification(TComponent* c, TOperation operation) {
  TCustomControl::Notification(c, operation);
  if (operation != opRemove) return;
  for (TdxCustomDockControl** f : {&dockPosition_.Parent, &dockPosition_.SiblingAfter, &dockPosition_.SiblingBefore})
    if (*f == c) *f = nullptr;
}

// ---- parent and stored form ----------------------------------------------------------------

void TdxCustomDockControl::SetParent(TWinControl* parent) {
  // Every request counts, also one for the parent the window is still leaving: a handler run
  // while the window leaves its old parent (the focus taken off it) has the last word.
  const unsigned request = ++parentRequests_;
  requestedParent_ = parent;
  if (parent == Parent()) return;
  // A freed control raises no more events of its own; one freed by the first handler (or whose
  // new parent was) takes no new parent.
  bool events = !IsLoading() && !IsFreed();
  TInUse useParent(parent);
  if (events && OnParentChanging) {
    TdxDockingWork work(this);
    TWinControl* was = Parent();
    OnParentChanging(this);
    // (Or one that placed the window itself meanwhile: floated the control, say.)
    if (IsFreed() || (parent && parent->IsFreed()) || Parent() != was || parentRequests_ != request) return;
  }
  TWinControl* left = Parent();
  // A dock control stands alone alive: one whose window left a parent a handler freed meanwhile
  // for none is back in its owner at once with what it holds, not when that parent ends.
  auto standsAlone = [&] {
    if (left && left->IsFreed() && !Parent() && !IsFreed() && !ComponentState().Contains(csDestroying))
      ReturnToOwners();
  };
  TCustomControl::SetParent(parent);
  if (parentRequests_ != request || (parent && parent->IsFreed())) {
    // A handler of the removal asked for another parent (or freed the new one): the window goes
    // where it asked last, or nowhere.
    // (Inside a freed window the control reads as freed too: only its own going counts.)
    TWinControl* wanted = parentRequests_ != request ? requestedParent_.Get() : nullptr;
    if (wanted && wanted->IsFreed()) wanted = nullptr;
    if (!ComponentState().Contains(csDestroying) && Parent() != wanted) TCustomControl::SetParent(wanted);
    standsAlone();
    return;
  }
  standsAlone();
  if (events && OnParentChanged && !IsFreed()) OnParentChanged(this);
}

void TdxCustomDockControl::ReadState(TComponent* readParent) {
  TCustomControl::ReadState(readParent);
  auto* site = dynamic_cast<TdxCustomDockControl*>(readParent);
  if (site && dockType_ != dtNone) IncludeToDock(site, dockType_, -1);
}

void TdxCustomDockControl::Loaded() {
  TCustomControl::Loaded();
  // A control stored auto-hidden goes onto its bar (at its stored edge when there is one).
  if (autoHide_)
    if (TdxDockSite* host = AutoHideHostSite())
      InUpdateNC([&] {
        TdxAutoHidePosition position = autoHidePosition_ == ahpUndefined ? GetAutoHidePosition() : autoHidePosition_;
        host->AddAutoHideControl(this, position);
      });
  if (TCustomForm* f = ParentForm()) Controller()->FormLoaded(f);
}

void TdxCustomDockControl::DefineProperties(TFiler* filer) {
  TCustomControl::DefineProperties(filer);
  auto intProp = [&](const char* name, std::function<Integer()> get, std::function<void(Integer)> set, bool has) {
    filer->DefineProperty(
        name, [set](TReader& r) { set(r.ReadInteger()); },
        [get](TWriter& w) { w.WriteInteger(get()); }, has);
  };
  intProp("AutoHidePosition", [this] { return Integer(autoHidePosition_); },
          [this](Integer v) { autoHidePosition_ = TdxAutoHidePosition(v); }, autoHide_);
  intProp("DockType", [this] { return Integer(dockType_); },
          [this](Integer v) { SetDockType(TdxDockingType(v)); }, true);
  intProp("OriginalWidth", [this] { return originalWidth_; }, [this](Integer v) { originalWidth_ = v; }, true);
  intProp("OriginalHeight", [this] { return originalHeight_; }, [this](Integer v) { originalHeight_ = v; }, true);
}

// ---- sites ---------------------------------------------------------------------------------

void TdxCustomDockSite::ValidateInsert(TComponent* c) {
  if (dynamic_cast<TdxCustomDockControl*>(c)) return;
  if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(ParentForm());
  throw Exception(Format(sdxInvalidSiteChild, {c->ClassName()}));
}

TdxLayoutDockSite::TdxLayoutDockSite(TComponent* owner) : TdxCustomDockSite(owner) {
  controlStyle_.Include(csDesignInteractive);
}

TdxCustomDockControl* TdxLayoutDockSite::SiblingDockControl() const {
  TdxCustomDockControl* p = ParentDockControl();
  if (!p || p->ChildCount() != 2) return nullptr;
  return p->Children(1 - DockIndex());
}

bool TdxLayoutDockSite::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  if (!TdxCustomDockSite::CanDockHost(control, type)) return false;
  return type != dtClient || ChildCount() == 0;
}

bool TdxLayoutDockSite::CanDestroy() {
  TdxCustomDockControl* p = ParentDockControl();
  if (!p || p->IsDestroying()) return true;
  if (ChildCount() > 0) return false;
  return p->ChildCount() == 1;
}

void TdxLayoutDockSite::BeforeDestruction() {
  if (!CanDestroy()) throw Exception(sdxInvalidLayoutSiteDeleting);
  TdxCustomDockSite::BeforeDestruction();
}

void TdxLayoutDockSite::Withdraw() {
  if (!CanDestroy()) throw Exception(sdxInvalidLayoutSiteDeleting);
  TdxCustomDockSite::Withdraw();
}

void TdxLayoutDockSite::SetParent(TWinControl* parent) {
  // (A request for the parent it has still counts: TdxCustomDockControl::SetParent.)
  if (parent == Parent()) return TdxCustomDockControl::SetParent(parent);
  bool allowed = IsUpdateLayoutLocked() || IsDestroying() ||
                 (parent && parent->ComponentState().Contains(csLoading));
  if (!allowed) throw Exception(sdxInvalidParentAssigning);
  if (parent && !dynamic_cast<TdxCustomDockControl*>(parent))
    throw Exception(Format(sdxInvalidParent, {ClassName()}));
  TdxCustomDockSite::SetParent(parent);
}

void TdxLayoutDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  TdxCustomDockSite::CreateLayout(control, type, index);
  if (TdxCustomDockControl* s = SiblingDockControl()) s->UpdateRelatedVisibility();
}

void TdxLayoutDockSite::DestroyLayout(TdxCustomDockControl* control) {
  TdxCustomDockSite::DestroyLayout(control);
  if (TdxCustomDockControl* s = SiblingDockControl()) s->UpdateRelatedVisibility();
}

// ---- the form-level dock site --------------------------------------------------------------



void TdxDockSite::SetAutoSize(bool v) {
  if (autoSize_ == v || (v && !CanAutoSize())) return;
  autoSize_ = v;
  if (v) AdjustAutoSizeBounds();
}

bool TdxDockSite::CanAutoSize() { return autoSize_ || ChildCount() == 0 || IsLoading(); }

TdxCustomDockControl* TdxDockSite::GetAutoSizeClientControl() {
  if (!autoSize_ || ChildCount() <= 1) return nullptr;
  if (Children(0)->CanDock()) return Children(0);
  if (Children(1)->CanDock()) return Children(1);
  return nullptr;
}

bool TdxDockSite::CanDockHost(TdxCustomDockControl* control, TdxDockingType type) {
  if (!TdxCustomDockSite::CanDockHost(control, type)) return false;
  if (type == dtClient && ChildCount() > 0) return false;
  if (autoSize_) return type == dtClient && !GetAutoSizeClientControl();
  return true;
}

void TdxDockSite::SetAutoSizeSize(Integer w, Integer h) {
  if (!autoSize_) return;
  autoSizeWidth_ = w;
  autoSizeHeight_ = h;
}

void TdxDockSite::AdjustAutoSizeBounds() {
  if (IsDestroying() || !autoSize_ || Align() == alClient) return;
  BeginUpdateLayout();  // the site's own size is not an original size of its clients
  if (ChildCount() > 0)
    SetBounds(Left(), Top(), autoSizeWidth_, autoSizeHeight_);
  else
    SetBounds(Left(), Top(), OriginalWidth(), OriginalHeight());
  --layoutLock_;
  BringToFront();
}

void TdxDockSite::CreateLayout(TdxCustomDockControl* control, TdxDockingType type, Integer index) {
  Integer w = control->OriginalWidth(), h = control->OriginalHeight();
  TdxCustomDockSite::CreateLayout(control, type, index);
  SetAutoSizeSize(w, h);
  AdjustAutoSizeBounds();
}

void TdxDockSite::DestroyLayout(TdxCustomDockControl* control) {
  TdxCustomDockSite::DestroyLayout(control);
  AdjustAutoSizeBounds();
}

void TdxDockSite::ChildVisibilityChanged(TdxCustomDockControl* child) {
  if (!autoSize_ || child != GetAutoSizeClientControl()) return;
  if (child->Visible())
    SetAutoSizeSize(child->OriginalWidth(), child->OriginalHeight());
  else
    SetAutoSizeSize(OriginalWidth(), OriginalHeight());
  AdjustAutoSizeBounds();
}

void TdxDockSite::UpdateControlOriginalSize(TdxCustomDockControl* control) {
  if (!autoSize_ && control != this) {
    TdxCustomDockSite::UpdateControlOriginalSize(control);
    return;
  }
  if (control == this || control->visibilityLock_ > 0 || control->IsUpdateLayoutLocked()) {
    if (autoSize_ && ChildCount() > 0) return;
    control->SetOriginalWidth(Width());
    control->SetOriginalHeight(Height());
    return;
  }
  switch (Align()) {
    case alTop:
    case alBottom: control->SetOriginalHeight(Height()); break;
    case alLeft:
    case alRight: control->SetOriginalWidth(Width()); break;
    default: break;
  }
}

void TdxDockSite::SetParent(TWinControl* parent) {
  if (IsDesigning() && !IsLoading() && parent && IsInsideDockControl(parent))
    throw Exception(sdxInvalidDockSiteParent);
  TdxCustomDockSite::SetParent(parent);
}

// ---- unit functions ------------------------------------------------------------------------

bool IsInsideDockControl(TControl* c) {
  for (TControl* p = c; p; p = p->Parent())
    if (dynamic_cast<TdxCustomDockControl*>(p)) return true;
  return false;
}

bool ContainsDockSite(TControl* c) {
  auto* w = dynamic_cast<TWinControl*>(c);
  if (!w) return false;
  if (dynamic_cast<TdxDockSite*>(w)) return true;
  for (Integer i = 0; i < w->ControlCount(); ++i)
    if (ContainsDockSite(w->Controls(i))) return true;
  return false;
}

}  // namespace korvan
