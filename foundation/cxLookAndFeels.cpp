/*
 * Works out the effective look of an object from its own assigned values, then its master, then
 * one global root, and picks a painter slot from the result. A change enters through a setter, an
 * assignment, a new master or a palette broadcast, runs through Recompute, and reaches dependants
 * as LookAndFeelSourceChanged calls, which they filter by their own assigned values. DetectChanges
 * compares against the state saved by RememberState, so the two must bracket a change. A separate
 * reference-counted listener owns the hidden window that feeds the palette notifiers.
 * InitializeCxLookAndFeels has to run before the root exists.
 */
#include "foundation/cxLookAndFeels.h"

#include <algorithm>

#include "foundation/dxOffice11.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
TcxLookAndFeel* rootLookAndFeel = nullptr;
// Indexed by TcxLookAndFeelPainterSlot, so its size must match the five slots. An entry stays null
// until its painter is registered.
TcxCustomLookAndFeelPainterClass painterTable[5] = {};

// The names are listed in the order of the enum's values; a new kind has to be added at the same
// place in both.
PTypeInfo KindType() {
  static PTypeInfo t = EnumTypeInfo("TcxLookAndFeelKind", {"lfFlat", "lfStandard", "lfUltraFlat", "lfOffice11"});
  return t;
}
PTypeInfo ValuesType() {
  static PTypeInfo t = SetTypeInfo(
      "TcxLookAndFeelValues", EnumTypeInfo("TcxLookAndFeelValue", {"lfvKind", "lfvNativeStyle", "lfvSkinName"}));
  return t;
}

// Compares field by field, so the result names exactly the values that differ and is empty for
// equal data.
TcxLookAndFeelValues Differences(const TcxLookAndFeelData& a, const TcxLookAndFeelData& b) {
  TcxLookAndFeelValues r;
  if (a.Kind != b.Kind) r += lfvKind;
  if (a.NativeStyle != b.NativeStyle) r += lfvNativeStyle;
  if (a.SkinName != b.SkinName) r += lfvSkinName;
  return r;
}
}  // namespace

// A slot outside the enum is ignored, and a second registration for the same slot replaces the
// first.
void RegisterLookAndFeelPainter(TcxLookAndFeelPainterSlot slot, TcxCustomLookAndFeelPainterClass painter) {
  if (slot >= lpsFlat && slot <= lpsNative) painterTable[slot] = painter;
}

TcxCustomLookAndFeelPainterClass LookAndFeelPainterOfSlot(TcxLookAndFeelPainterSlot slot) {
  return slot >= lpsFlat && slot <= lpsNative ? painterTable[slot] : nullptr;
}

TcxLookAndFeel* GlobalRootLookAndFeel() { return rootLookAndFeel; }

// ---- TcxLookAndFeel ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxLookAndFeel) {
  p.Set("AssignedValues", &TcxLookAndFeel::AssignedValues, &TcxLookAndFeel::SetAssignedValues, ValuesType());
  p.Enum("Kind", &TcxLookAndFeel::Kind, &TcxLookAndFeel::SetKind, KindType())
      .Stored(&TcxLookAndFeel::IsKindStored);
  p.Bool("NativeStyle", &TcxLookAndFeel::NativeStyle, &TcxLookAndFeel::SetNativeStyle)
      .Stored(&TcxLookAndFeel::IsNativeStyleStored);
  p.Str("SkinName", &TcxLookAndFeel::SkinName, &TcxLookAndFeel::SetSkinName)
      .Stored(&TcxLookAndFeel::IsSkinNameStored);
}

TcxLookAndFeel::TcxLookAndFeel(TPersistent* owner) : TcxInterfacedPersistent(owner) {
  // Must come first so that the root exists for the code below. The root is built with the tagged
  // constructor, which does not call back into this start-up.
  InitializeCxLookAndFeels();
  Construct();
  if (rootLookAndFeel) {
    rootLookAndFeel->RegisterListener(this);
    current_.Kind = OwnOrInheritedKind();
    current_.NativeStyle = OwnOrInheritedNativeStyle();
    current_.SkinName = OwnOrInheritedSkinName();
  }
  // Runs after the inherited values are in place, because the slot is derived from current_.
  SelectPainter({});
}

// Registers with no master, so current_ keeps the defaults of TcxLookAndFeelData until a setter
// changes them.
TcxLookAndFeel::TcxLookAndFeel(TPersistent* owner, TRootTag) : TcxInterfacedPersistent(owner) {
  Construct();
  isRoot_ = true;
  SelectPainter({});
}

void TcxLookAndFeel::Construct() {
  current_ = own_;
  previous_ = own_;
  notifier_ = MakeOwned<TcxSystemPaletteChangedNotifier>(this);
  notifier_->OnPaletteChanged = [this] { HandleSystemPaletteChange(); };
}

TcxLookAndFeel::~TcxLookAndFeel() {
  // Dropped before anything else so that a palette change can no longer reach an object that is
  // being taken apart.
  notifier_.reset();
  // While this is set, UnregisterListener leaves the vector alone and Recompute returns at once,
  // which keeps the indexes in the loop below valid.
  destroying_ = true;
  // Listeners may unregister while they are told; the list stays as it is meanwhile.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->LookAndFeelSourceDestroying(this);
  destroying_ = false;
  listeners_.clear();
  if (TcxLookAndFeel* m = EffectiveMaster()) m->UnregisterListener(this);
  if (isRoot_ && rootLookAndFeel == this) rootLookAndFeel = nullptr;
}

void TcxLookAndFeel::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxLookAndFeel*>(source);
  if (!src) {
    TcxInterfacedPersistent::Assign(source);
    return;
  }
  if (src == this) return;
  // Taken before own_ and assignedValues_ are overwritten; DetectChanges needs the old effective
  // state to tell what differs.
  RememberState();
  own_ = src->own_;
  assignedValues_ = src->assignedValues_;
  TcxLookAndFeel* m = src->EffectiveMaster();
  if (m == this) m = nullptr;  // the source depends on this object: inherit from the root
  // The root never gets a master, and a master that already inherits from this object is refused
  // because EffectiveMaster would then loop. In those cases the values are still copied.
  if (!isRoot_ && m != EffectiveMaster() && !(m && m->DependsOn(this))) {
    // Moved to the new master without a notification of its own: the one below covers it.
    if (TcxLookAndFeel* old = EffectiveMaster()) old->UnregisterListener(this);
    master_ = m;
    if (TcxLookAndFeel* now = EffectiveMaster()) now->RegisterListener(this);
  }
  DetectChanges();
}

// Starts with this object itself, so it also answers true when other is this. The walk ends at the
// root, whose effective master is null.
bool TcxLookAndFeel::DependsOn(const TcxLookAndFeel* other) const {
  for (const TcxLookAndFeel* p = this; p; p = p->EffectiveMaster())
    if (p == other) return true;
  return false;
}

void TcxLookAndFeel::SetAssignedValues(const TcxLookAndFeelValues& v) {
  if (v == assignedValues_) return;
  // Removing a value can change the effective state too: if own Kind is lfFlat, the master has
  // lfOffice11 and lfvKind is removed, Kind goes back to lfOffice11 and listeners are told
  // {lfvKind}.
  RememberState();
  assignedValues_ = v;
  DetectChanges();
}

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind v) {
  TcxLookAndFeelKind before = current_.Kind;
  // The value counts as assigned even when it equals the inherited one. Nothing is announced then,
  // but later changes of the master's Kind no longer get through.
  assignedValues_ += lfvKind;
  own_.Kind = v;
  if (OwnOrInheritedKind() != before) Recompute({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(bool v) {
  bool before = current_.NativeStyle;
  assignedValues_ += lfvNativeStyle;
  own_.NativeStyle = v;
  if (OwnOrInheritedNativeStyle() != before) Recompute({lfvNativeStyle});
}

void TcxLookAndFeel::SetSkinName(const String& v) {
  String before = current_.SkinName;
  assignedValues_ += lfvSkinName;
  own_.SkinName = v;
  if (OwnOrInheritedSkinName() != before) Recompute({lfvSkinName});
}

// Calls that would change nothing, and calls on the root, are silently ignored. Passing null means
// inheriting from the root.
void TcxLookAndFeel::AttachToMaster(TcxLookAndFeel* master) {
  if (isRoot_ || master == this || master == EffectiveMaster()) return;
  // A master that (through its own masters) inherits from this object would make a cycle.
  if (master && master->DependsOn(this)) return;
  RememberState();
  // EffectiveMaster reads master_, so the old master must be left before the field changes and the
  // new one joined after it.
  if (TcxLookAndFeel* old = EffectiveMaster()) old->UnregisterListener(this);
  master_ = master;
  if (TcxLookAndFeel* now = EffectiveMaster()) now->RegisterListener(this);
  DetectChanges();
}

TcxLookAndFeel* TcxLookAndFeel::EffectiveMaster() const {
  if (isRoot_) return nullptr;
  return master_ ? master_ : rootLookAndFeel;
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::EffectivePainter() const {
  return LookAndFeelPainterOfSlot(painterSlot_);
}

// NativeStyle wins over Kind, but just when themes are available. With NativeStyle on, Kind
// lfOffice11 and no themes, the result is lpsOffice11. The default case covers lfUltraFlat.
TcxLookAndFeelPainterSlot TcxLookAndFeel::ChoosePainterSlot(bool themesAvailable) const {
  if (current_.NativeStyle && themesAvailable) return lpsNative;
  switch (current_.Kind) {
    case lfFlat: return lpsFlat;
    case lfStandard: return lpsStandard;
    case lfOffice11: return lpsOffice11;
    default: return lpsUltraFlat;
  }
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::SelectPainter(const TdxThemeClasses& themeClasses) {
  painterSlot_ = ChoosePainterSlot(current_.NativeStyle && AreThemesAvailable(themeClasses));
  return EffectivePainter();
}

// Writes the same painterSlot_ as SelectPainter, so EffectivePainter answers for whichever
// selection ran last.
TcxCustomLookAndFeelPainterClass TcxLookAndFeel::SelectPainterForClass(TdxThemeClass themeClass) {
  painterSlot_ = ChoosePainterSlot(current_.NativeStyle && IsThemeClassAvailable(themeClass));
  return EffectivePainter();
}

void TcxLookAndFeel::RegisterListener(IcxLookAndFeelListener* listener) {
  if (!listener) return;
  bool isController = dynamic_cast<TcxLookAndFeelController*>(listener->GetObject()) != nullptr;
  // Controllers edit the root, so other objects refuse them, and controllerCount_ stays zero
  // there.
  if (isController && !isRoot_) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
  if (isController) ++controllerCount_;
}

void TcxLookAndFeel::UnregisterListener(IcxLookAndFeelListener* listener) {
  if (!listener) return;
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  bool isController = dynamic_cast<TcxLookAndFeelController*>(listener->GetObject()) != nullptr;
  // During destruction the entry stays, since the destructor is still stepping through the list by
  // index and clears it afterwards.
  if (!destroying_) listeners_.erase(it);
  if (isController && isRoot_ && controllerCount_ > 0) {
    // When the last controller leaves, the root drops its assigned values and returns to
    // lfUltraFlat, no native style and an empty skin name.
    if (--controllerCount_ == 0) ResetAssignedValues();
  }
}

// The set decides whether anything happens and what listeners are told; all three values are
// recomputed regardless. An empty set ends the chain here, so dependants further down hear
// nothing.
void TcxLookAndFeel::Recompute(const TcxLookAndFeelValues& changed) {
  if (changed.Empty() || destroying_) return;
  current_.Kind = OwnOrInheritedKind();
  current_.NativeStyle = OwnOrInheritedNativeStyle();
  current_.SkinName = OwnOrInheritedSkinName();
  SelectPainter({});
  if (!current_.NativeStyle) {
    TcxCustomLookAndFeelPainterClass skin = nullptr;
    FindSkinPainter(current_.SkinName, skin);
  }
  // A listener that removes itself does not make the next one be skipped.
  TWeakRef<TcxLookAndFeel> self(this);
  size_t i = 0;
  while (self && i < listeners_.size()) {
    size_t n = listeners_.size();
    listeners_[i]->LookAndFeelSourceChanged(this, changed);
    // A listener may free this object while being told, so no member may be touched before this
    // check.
    if (!self || IsFreed()) return;
    // With listeners A, B and C, if B removes itself at index 1, C moves to index 1 and is told
    // next.
    if (listeners_.size() == n) ++i;
  }
  // Dependants have been updated by now, so a handler that reads them sees their new state.
  if (self && !IsFreed() && OnLookAndFeelChanged) OnLookAndFeelChanged(this, changed);
}

// Reads the values afresh instead of from current_, which still holds the old state until
// Recompute runs.
void TcxLookAndFeel::DetectChanges() {
  TcxLookAndFeelData now{OwnOrInheritedKind(), OwnOrInheritedNativeStyle(), OwnOrInheritedSkinName()};
  Recompute(Differences(now, previous_));
}

// One step up is enough, because the master's Kind is already its effective value.
// InheritedNativeStyle and InheritedSkinName work the same way.
TcxLookAndFeelKind TcxLookAndFeel::InheritedKind() const {
  if (isRoot_) return lfUltraFlat;
  TcxLookAndFeel* m = EffectiveMaster();
  return m ? m->Kind() : lfUltraFlat;
}

bool TcxLookAndFeel::InheritedNativeStyle() const {
  if (isRoot_) return false;
  TcxLookAndFeel* m = EffectiveMaster();
  return m ? m->NativeStyle() : false;
}

String TcxLookAndFeel::InheritedSkinName() const {
  if (isRoot_) return String();
  TcxLookAndFeel* m = EffectiveMaster();
  return m ? m->SkinName() : String();
}

TcxLookAndFeelKind TcxLookAndFeel::OwnOrInheritedKind() const {
  return assignedValues_.Contains(lfvKind) ? own_.Kind : InheritedKind();
}

bool TcxLookAndFeel::OwnOrInheritedNativeStyle() const {
  return assignedValues_.Contains(lfvNativeStyle) ? own_.NativeStyle : InheritedNativeStyle();
}

String TcxLookAndFeel::OwnOrInheritedSkinName() const {
  return assignedValues_.Contains(lfvSkinName) ? own_.SkinName : InheritedSkinName();
}

bool TcxLookAndFeel::FindSkinPainter(const String&, TcxCustomLookAndFeelPainterClass& painter) const {
  painter = nullptr;
  return false;
}

// Passes lfvNativeStyle although the value itself may be unchanged: an empty set would stop
// Recompute before it selects the painter again and tells the listeners.
void TcxLookAndFeel::HandleSystemPaletteChange() { Recompute({lfvNativeStyle}); }

void TcxLookAndFeel::HandleMasterChange(TcxLookAndFeel*, const TcxLookAndFeelValues& changed) {
  // Values assigned here hide the master's. If the master changes Kind and NativeStyle and Kind is
  // assigned here, just {lfvNativeStyle} goes on.
  Recompute(changed - assignedValues_);
}

void TcxLookAndFeel::LookAndFeelSourceDestroying(TcxLookAndFeel* sender) {
  // Falls back to the root when a master goes away. When the root itself is dying there is nothing
  // left to attach to.
  if (sender == EffectiveMaster() && sender != rootLookAndFeel) AttachToMaster(nullptr);
}

// ---- controller ----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxLookAndFeelController) {
  p.Enum("Kind", &TcxLookAndFeelController::Kind, &TcxLookAndFeelController::SetKind, KindType())
      .Default(lfUltraFlat);
  p.Bool("NativeStyle", &TcxLookAndFeelController::NativeStyle, &TcxLookAndFeelController::SetNativeStyle)
      .Default(false);
  p.Str("SkinName", &TcxLookAndFeelController::SkinName, &TcxLookAndFeelController::SetSkinName)
      .Stored(&TcxLookAndFeelController::IsSkinNameStored);
}

TcxLookAndFeelController::TcxLookAndFeelController(TComponent* owner) : TComponent(owner) {
  InitializeCxLookAndFeels();
  if (rootLookAndFeel) rootLookAndFeel->RegisterListener(this);
}

TcxLookAndFeelController::~TcxLookAndFeelController() {
  // The root may already be gone at shutdown. Otherwise this call can reset its assigned values,
  // if no other controller remains.
  if (rootLookAndFeel) rootLookAndFeel->UnregisterListener(this);
}

TcxLookAndFeelKind TcxLookAndFeelController::Kind() const {
  return rootLookAndFeel ? rootLookAndFeel->Kind() : lfUltraFlat;
}
void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind v) {
  if (rootLookAndFeel) rootLookAndFeel->SetKind(v);
}
bool TcxLookAndFeelController::NativeStyle() const { return rootLookAndFeel && rootLookAndFeel->NativeStyle(); }
void TcxLookAndFeelController::SetNativeStyle(bool v) {
  if (rootLookAndFeel) rootLookAndFeel->SetNativeStyle(v);
}
String TcxLookAndFeelController::SkinName() const { return rootLookAndFeel ? rootLookAndFeel->SkinName() : String(); }
void TcxLookAndFeelController::SetSkinName(const String& v) {
  if (rootLookAndFeel) rootLookAndFeel->SetSkinName(v);
}

void TcxLookAndFeelController::NotifyDesigner() {
  // There is no visual designer in this system.
}

// ---- system colour changes -----------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxSystemPaletteChangedNotifier)
KORVAN_IMPLEMENT_CLASS(TcxSystemPaletteChangedListener)

namespace {
TcxSystemPaletteChangedListener* paletteListener = nullptr;
// Counts the notifiers that hold paletteListener: the first one creates it and the last one
// deletes it.
Integer paletteListenerUsers = 0;
}  // namespace

void AcquirePaletteListener() {
  if (paletteListenerUsers++ == 0) paletteListener = new TcxSystemPaletteChangedListener();
}

void ReleasePaletteListener() {
  if (paletteListenerUsers <= 0) return;
  if (--paletteListenerUsers == 0) {
    delete paletteListener;
    paletteListener = nullptr;
  }
}

TcxSystemPaletteChangedListener* PaletteListener() { return paletteListener; }

TcxSystemPaletteChangedNotifier::TcxSystemPaletteChangedNotifier(TObject* enclosing, bool isPrimary)
    : TSubObject(TEnclosure::OrStandalone(enclosing)), isPrimary_(isPrimary) {
  // Has to come before Subscribe, as paletteListener is null until the first user acquires it.
  AcquirePaletteListener();
  paletteListener->Subscribe(this, isPrimary_);
}

TcxSystemPaletteChangedNotifier::~TcxSystemPaletteChangedNotifier() {
  // Unsubscribes before the release, which may delete the listener.
  if (paletteListener) paletteListener->Unsubscribe(this, isPrimary_);
  ReleasePaletteListener();
}

void TcxSystemPaletteChangedNotifier::Fire() {
  if (OnPaletteChanged && MayRaise()) OnPaletteChanged();
}

TcxSystemPaletteChangedListener::TcxSystemPaletteChangedListener() {
  // Paired with ReleaseOffice11ColorSet in the destructor, so the colour set is held for as long
  // as the listener lives.
  AcquireOffice11Colors();
  CreateWindowHandle();
}

void TcxSystemPaletteChangedListener::CreateWindowHandle() {
  window_ = AllocateHWnd([this](HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_SYSCOLORCHANGE) BroadcastChange();
    return DefWindowProc(wnd, msg, wParam, lParam);
  });
}

HWND TcxSystemPaletteChangedListener::Window() {
  if (!window_ || !IsWindow(window_)) CreateWindowHandle();
  return window_;
}

TcxSystemPaletteChangedListener::~TcxSystemPaletteChangedListener() {
  primary_.clear();
  normal_.clear();
  if (window_ && IsWindow(window_)) DeallocateHWnd(window_);
  window_ = nullptr;
  ReleaseOffice11ColorSet();
}

void TcxSystemPaletteChangedListener::Subscribe(TcxSystemPaletteChangedNotifier* notifier, bool isPrimary) {
  if (!notifier) return;
  auto& list = isPrimary ? primary_ : normal_;
  if (std::find(list.begin(), list.end(), notifier) == list.end()) list.push_back(notifier);
}

void TcxSystemPaletteChangedListener::Unsubscribe(TcxSystemPaletteChangedNotifier* notifier, bool isPrimary) {
  auto& list = isPrimary ? primary_ : normal_;
  auto it = std::find(list.begin(), list.end(), notifier);
  if (it != list.end()) list.erase(it);
}

void TcxSystemPaletteChangedListener::BroadcastChange() {
  // The colours are rebuilt first so that the handlers fired below read the new ones.
  RebuildOffice11Colors();
  // Newest first; a notifier freed by an earlier one is skipped.
  for (auto* list : {&primary_, &normal_}) {
    // Handlers may create or free notifiers, which changes the list, so the loop runs over a copy
    // and looks each entry up in the real list before firing it.
    std::vector<TcxSystemPaletteChangedNotifier*> snapshot(list->rbegin(), list->rend());
    for (TcxSystemPaletteChangedNotifier* n : snapshot) {
      // Freeing the last notifier deletes this listener, after which its lists must not be
      // touched.
      if (paletteListener != this) return;
      if (std::find(list->begin(), list->end(), n) != list->end()) n->Fire();
    }
  }
}

void InitializeCxLookAndFeels() {
  InitUnit(
      "cxLookAndFeels",
      [] {
        // The theme and Office11 layers start before the root, whose constructor creates a palette
        // notifier and through it acquires the Office11 colours.
        InitializeDxThemeManager();
        InitializeDxOffice11();
        RegisterClass(TcxLookAndFeelController::StaticClass());
        rootLookAndFeel = new TcxLookAndFeel(nullptr, TcxLookAndFeel::TRootTag{});
      },
      [] {
        delete rootLookAndFeel;
        rootLookAndFeel = nullptr;
      });
}

}  // namespace korvan
