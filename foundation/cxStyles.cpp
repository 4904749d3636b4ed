// Styles, styles objects, style sheets and the style repository.
#include "foundation/cxStyles.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
// Implements shared visual styles and the collections, sheets and repository that use them. A
// styles object maps role indexes to styles and subscribes to them, and an index without its own
// entry falls back to the attached style sheet, which holds a styles object of its own and may
// fall back further. A style edit travels from the style to its listeners, becomes one report per
// affected index, and passes through a host sheet to the users of that sheet. Resolving view
// parameters merges a caller's style, the style found for the index and the defaults. Repositories
// list styles and sheets, and delete those still listed when they are destroyed.
PTypeInfo StyleValuesSetType() {
  static PTypeInfo element = EnumTypeInfo("TcxStyleValue", {"svBitmap", "svColor", "svFont", "svTextColor"});
  return SetTypeInfo("TcxStyleValues", element);
}
}  // namespace

// ---- TcxCustomStyle ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomStyle)

TcxCustomStyle::TcxCustomStyle(TComponent* owner) : TComponent(owner) {}

// Listeners are detached before the style leaves its repository, so they can still unsubscribe
// from a live listener list.
TcxCustomStyle::~TcxCustomStyle() {
  // Every listener unsubscribes itself when told that the style goes away.
  while (!listeners_.empty()) {
    size_t before = listeners_.size();
    IcxStyleListener* last = listeners_.back();
    last->StyleDetached(this);
    // A listener that did not remove itself is dropped here. Without this the loop would call the
    // same last entry forever.
    if (listeners_.size() == before && listeners_.back() == last) listeners_.pop_back();
  }
  MoveToRepository(nullptr);
}

void TcxCustomStyle::NotifyModified() {
  // Walks backwards and rechecks the bound, because a listener may unsubscribe itself or others
  // during the call and shrink the list.
  for (size_t i = listeners_.size(); i-- > 0;)
    if (i < listeners_.size()) listeners_[i]->StyleModified(this);
}

// A listener is held once however many role indexes use the style. TcxCustomStyles::StyleModified
// then fans the single call out to each matching index.
void TcxCustomStyle::Subscribe(IcxStyleListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void TcxCustomStyle::Unsubscribe(IcxStyleListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

// The style sits in at most one repository list: it is erased from the old one before being
// appended to the new one. Null just removes it, which is how the destructor uses this.
void TcxCustomStyle::MoveToRepository(TcxStyleRepository* repository) {
  if (repository_ == repository) return;
  if (repository_) {
    auto& list = repository_->styles_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  repository_ = repository;
  if (repository_) repository_->styles_.push_back(this);
}

TComponent* TcxCustomStyle::GetParentComponent() const { return repository_; }

void TcxCustomStyle::SetParentComponent(TComponent* value) {
  auto* repository = dynamic_cast<TcxStyleRepository*>(value);
  // A null parent is accepted and detaches the style, while a non-null parent of another class
  // raises before anything changes.
  if (value && !repository) throw EInvalidCast("Invalid class typecast");
  MoveToRepository(repository);
}

// Gives false for a null style and for a custom style that is not a TcxStyle, so callers need no
// check of their own.
bool HasAssignedValue(TcxCustomStyle* style, TcxStyleValue value) {
  auto* s = dynamic_cast<TcxStyle*>(style);
  return s && s->AssignedValues().Contains(value);
}

// ---- TcxStyle ------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxStyle) {
  p.Set("AssignedValues", &TcxStyle::AssignedValues, &TcxStyle::SetAssignedValues, StyleValuesSetType()).Default(0);
  p.Object("Bitmap", &TcxStyle::Bitmap, &TcxStyle::SetBitmap, TBitmap::StaticClass()).Stored(&TcxStyle::IsBitmapStored);
  p.Int("Color", &TcxStyle::Color, &TcxStyle::SetColor).Stored(&TcxStyle::IsColorStored);
  p.Object("Font", &TcxStyle::Font, &TcxStyle::SetFont, TFont::StaticClass()).Stored(&TcxStyle::IsFontStored);
  p.Int("TextColor", &TcxStyle::TextColor, &TcxStyle::SetTextColor).Stored(&TcxStyle::IsTextColorStored);
}

TcxStyle::TcxStyle(TComponent* owner) : TcxCustomStyle(owner) {
  bitmap_ = MakeOwned<TBitmap>(*this);
  bitmap_->OnChange = [this](TObject* s) { BitmapChanged(s); };
  font_ = MakeOwned<TFont>(*this);
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TcxStyle::~TcxStyle() {
  // Both handlers capture this, so they are cleared before the members and the base part are torn
  // down.
  bitmap_->OnChange = nullptr;
  font_->OnChange = nullptr;
}

void TcxStyle::SetAssignedValues(const TcxStyleValues& v) {
  if (v == assignedValues_) return;
  assignedValues_ = v;
  NotifyModified();
}

// The color and its assigned flag move together: clDefault means "not set" and removes svColor,
// while another value adds it. An equal value returns early, leaving the flag as it was and
// notifying nobody.
void TcxStyle::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  if (v == clDefault) assignedValues_ -= TcxStyleValue::svColor;
  else assignedValues_ += TcxStyleValue::svColor;
  NotifyModified();
}

void TcxStyle::SetTextColor(TColor v) {
  if (v == textColor_) return;
  textColor_ = v;
  if (v == clDefault) assignedValues_ -= TcxStyleValue::svTextColor;
  else assignedValues_ += TcxStyleValue::svTextColor;
  NotifyModified();
}

void TcxStyle::BitmapChanged(TObject*) {
  // An emptied bitmap counts as unassigned, so lookups go on to the next source instead of
  // painting nothing.
  if (bitmap_->Empty()) assignedValues_ -= TcxStyleValue::svBitmap;
  else assignedValues_ += TcxStyleValue::svBitmap;
  NotifyModified();
}

void TcxStyle::SetFont(TFont* v) {
  fontChangeSeen_ = false;
  font_->Assign(v);
  // If Assign did not fire OnChange, FontChanged is called by hand. Setting a font therefore marks
  // svFont and notifies listeners even when the assignment raised no change event.
  if (!fontChangeSeen_) FontChanged(nullptr);
}

void TcxStyle::FontChanged(TObject*) {
  fontChangeSeen_ = true;
  assignedValues_ += TcxStyleValue::svFont;
  NotifyModified();
}

void TcxStyle::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxStyle*>(source)) {
    SetBitmap(s->Bitmap());
    SetColor(s->Color());
    SetFont(s->Font());
    SetTextColor(s->TextColor());
    // The flags are copied last because the setters above alter them. For a source without svFont,
    // SetFont has just added that flag here, and this line takes it away again.
    SetAssignedValues(s->AssignedValues());
    return;
  }
  TcxCustomStyle::Assign(source);
}

void TcxStyle::ResetValues() {
  assignedValues_ = {};
  // The handler is unhooked while the bitmap is emptied, so listeners get the one notification at
  // the end, when the colors are reset too. The font object keeps its contents; only its assigned
  // flag is cleared.
  bitmap_->OnChange = nullptr;
  bitmap_->SetSize(0, 0);
  bitmap_->OnChange = [this](TObject* s) { BitmapChanged(s); };
  color_ = clDefault;
  textColor_ = clDefault;
  NotifyModified();
}

// ---- TcxCustomStyles -----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomStyles)

TcxCustomStyles::TcxCustomStyles(TPersistent* owner) : TcxInterfacedPersistent(owner) {}

TcxCustomStyles::~TcxCustomStyles() {
  // Silences ReportIndexChange, so removing entries and leaving the sheet below does not call back
  // into an object being destroyed.
  inTeardown_ = true;
  while (!entries_.empty()) DeleteAt(ItemCount() - 1);
  SetStyleSheet(nullptr);
}

void TcxCustomStyles::AssignFromSource(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomStyles*>(source)) {
    SetStyleSheet(s->StyleSheet());
    return;
  }
  TcxInterfacedPersistent::Assign(source);
}

// Binary search over entries sorted by RoleIndex, with position set on both outcomes. With indexes
// 2, 5, 9 and a search for 7, low moves to 2, then high to 1, and the result is false with
// position 2, the place where 7 must be inserted to keep the order.
bool TcxCustomStyles::FindIndex(Integer index, Integer& position) const {
  Integer low = 0, high = ItemCount() - 1;
  while (low <= high) {
    Integer middle = (low + high) / 2;
    Integer current = entries_[size_t(middle)]->RoleIndex;
    if (current == index) {
      position = middle;
      return true;
    }
    if (current < index) low = middle + 1;
    else high = middle - 1;
  }
  position = low;
  return false;
}

// An own entry wins over the sheet, and the sheet's styles object repeats the same lookup, so a
// chain of sheets is followed until one has the index.
TcxCustomStyle* TcxCustomStyles::StyleAt(Integer index) {
  Integer position;
  if (FindIndex(index, position)) return entries_[size_t(position)]->Style;
  if (styleSheet_) {
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    // While the owning component is being written the fallback is off, so styles inherited from
    // the sheet are not taken for the object's own.
    if (!owner || !owner->ComponentState().Contains(csWriting)) return styleSheet_->OwnedStyles()->StyleAt(index);
  }
  return nullptr;
}

void TcxCustomStyles::SetStyleAt(Integer index, TcxCustomStyle* style) {
  if (style && !style->Name().empty()) {
    TPersistent* rootP = this;
    // Climbs the persistent owners to the outermost one, which is the object whose class is
    // compared with the class of the style's owner.
    for (TPersistent* o = PersistentOwnerOf(rootP); o; o = PersistentOwnerOf(o)) rootP = o;
    auto* root = dynamic_cast<TComponent*>(rootP);
    TComponent* styleOwner = style->Owner();
    // When the root is an instance of the style owner's class or a descendant, but a different
    // object, the style is replaced by the component of the same name in the root. The root then
    // refers to its own copy, not to one in another instance.
    if (root && styleOwner && root != styleOwner && root->ClassType()->InheritsFrom(styleOwner->ClassType())) {
      TComponent* same = root->FindComponent(style->Name());
      style = dynamic_cast<TcxCustomStyle*>(same);
    }
  }
  // The comparison includes the sheet fallback, so assigning the style the sheet already supplies
  // creates no own entry.
  if (style == StyleAt(index)) return;
  Integer position;
  if (FindIndex(index, position)) {
    TcxCustomStylesItem* item = entries_[size_t(position)].get();
    item->Style->Unsubscribe(this);
    if (style) {
      item->Style = style;
      style->Subscribe(this);
    } else {
      entries_.erase(entries_.begin() + position);
    }
    ReportIndexChange(index);
  } else if (style) {
    auto item = MakeOwned<TcxCustomStylesItem>();
    item->RoleIndex = index;
    item->Style = style;
    // FindIndex left position at the insertion point, which keeps entries_ sorted for later
    // searches.
    entries_.insert(entries_.begin() + position, std::move(item));
    style->Subscribe(this);
    ReportIndexChange(index);
  }
}

// Tells this object first and then, if it belongs to a sheet, the users of that sheet. Those users
// may belong to sheets themselves, so the report climbs through the whole chain.
void TcxCustomStyles::ReportIndexChange(Integer index) {
  if (inTeardown_) return;
  IndexChanged(index);
  if (hostSheet_) hostSheet_->BroadcastIndexChange(index);
}

void TcxCustomStyles::DeleteAt(Integer position) {
  // The item is moved out before the erase, so its style and role index stay readable while the
  // handlers already see the list without it.
  TOwnedPtr<TcxCustomStylesItem> item = std::move(entries_.at(size_t(position)));
  entries_.erase(entries_.begin() + position);
  item->Style->Unsubscribe(this);
  ReportIndexChange(item->RoleIndex);
}

void TcxCustomStyles::ClearStyles() {
  while (!entries_.empty()) DeleteAt(ItemCount() - 1);
}

void TcxCustomStyles::StyleModified(TcxCustomStyle* sender) {
  // Indexes are gathered before reporting, because a handler may add or remove entries and
  // invalidate the iteration.
  std::vector<Integer> indexes;
  for (auto& item : entries_)
    if (item->Style == sender) indexes.push_back(item->RoleIndex);
  for (Integer index : indexes) ReportIndexChange(index);
}

void TcxCustomStyles::StyleDetached(TcxCustomStyle* sender) {
  // Runs from the end so that deletions do not shift entries still to be visited, and rechecks the
  // bound because DeleteAt reports a change that may remove more.
  for (Integer i = ItemCount() - 1; i >= 0; --i)
    if (i < ItemCount() && entries_[size_t(i)]->Style == sender) DeleteAt(i);
}

// Null is accepted, since it means detaching. Otherwise the sheet's styles class must equal this
// class exactly, and for styles inside a sheet the chain must not form a loop, which would make
// StyleAt and change reports recurse without end.
bool TcxCustomStyles::IsSheetUsable(TcxCustomStyleSheet* sheet) const {
  if (!sheet) return true;
  if (sheet == hostSheet_) return false;
  if (sheet->StylesClass() != ClassType()) return false;
  if (hostSheet_) {
    // The candidate's fallback chain must not lead back to the sheet that owns us.
    std::vector<TcxCustomStyleSheet*> seen;
    for (TcxCustomStyleSheet* s = sheet; s; s = s->OwnedStyles()->StyleSheet()) {
      if (s == hostSheet_ || std::find(seen.begin(), seen.end(), s) != seen.end()) return false;
      seen.push_back(s);
    }
  }
  return true;
}

// Adds each role index found along the fallback chain once, skipping those already in the list, so
// calls for two sheets can share one list.
void TcxCustomStyles::CollectSheetIndexes(TcxCustomStyleSheet* sheet, std::vector<Integer>& indexes) const {
  std::vector<TcxCustomStyleSheet*> seen;
  for (TcxCustomStyleSheet* s = sheet; s && std::find(seen.begin(), seen.end(), s) == seen.end();
       s = s->OwnedStyles()->StyleSheet()) {
    seen.push_back(s);
    TcxCustomStyles* styles = s->OwnedStyles();
    for (Integer i = 0; i < styles->ItemCount(); ++i) {
      Integer index = styles->ItemAt(i)->RoleIndex;
      if (std::find(indexes.begin(), indexes.end(), index) == indexes.end()) indexes.push_back(index);
    }
  }
}

void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* sheet) {
  if (sheet == styleSheet_ || !IsSheetUsable(sheet)) return;
  std::vector<Integer> indexes;
  if (styleSheet_) {
    auto& users = styleSheet_->users_;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
    // The old sheet's indexes are read before the switch, as they may lose their style. If the old
    // sheet covers 1 and 3 and the new one 3 and 4, the reports are 1, 3 and 4, all sent after the
    // new sheet is in place.
    if (!inTeardown_) CollectSheetIndexes(styleSheet_, indexes);
  }
  styleSheet_ = sheet;
  if (styleSheet_) {
    styleSheet_->users_.push_back(this);
    CollectSheetIndexes(styleSheet_, indexes);
  }
  for (Integer index : indexes) ReportIndexChange(index);
}

// ---- TcxStyles -----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxStyles)

void TcxStyles::DefaultViewParams(Integer index, TObject*, TcxStyleParams& params) {
  params.Bitmap = nullptr;
  // Records the highest index asked for, which bounds the scan in HandleDefaultFontChange.
  maxDefaultIndex_ = std::max(maxDefaultIndex_, index);
}

// Each value is settled separately: the passed style first, then the style for the index, then the
// defaults. If the passed style assigns only a color and the indexed one a color and a font, the
// result has the first color, the second font and the default text color.
void TcxStyles::ResolveViewParams(Integer index, TObject* data, TcxStyle* style, TcxStyleParams& params) {
  using enum TcxStyleValue;
  auto* s = dynamic_cast<TcxStyle*>(StyleAt(index));
  auto has = [](TcxStyle* st, TcxStyleValue v) { return st && st->AssignedValues().Contains(v); };
  params = TcxStyleParams();
  if (wantsBitmap_) {
    if (has(style, svBitmap)) params.Bitmap = style->Bitmap();
    else if (has(s, svBitmap)) params.Bitmap = s->Bitmap();
  }
  params.Color = has(style, svColor) ? style->Color() : has(s, svColor) ? s->Color() : clDefault;
  params.Font = has(style, svFont) ? style->Font() : has(s, svFont) ? s->Font() : nullptr;
  params.TextColor = has(style, svTextColor) ? style->TextColor() : has(s, svTextColor) ? s->TextColor() : clDefault;
  bool complete = (!wantsBitmap_ || params.Bitmap) && params.Color != clDefault && params.Font &&
                  params.TextColor != clDefault;
  // Defaults are asked for only when something is still missing. A bitmap counts as missing only
  // if wantsBitmap_ is set.
  if (complete) return;
  TcxStyleParams defaults;
  DefaultViewParams(index, data, defaults);
  if (!params.Bitmap) params.Bitmap = defaults.Bitmap;
  if (params.Color == clDefault) params.Color = defaults.Color;
  if (!params.Font) params.Font = defaults.Font;
  if (params.TextColor == clDefault) params.TextColor = defaults.TextColor;
}

TBitmap* TcxStyles::GetStyleBitmap(Integer index) {
  auto* s = dynamic_cast<TcxStyle*>(StyleAt(index));
  if (s && s->AssignedValues().Contains(TcxStyleValue::svBitmap) && !s->Bitmap()->Empty()) return s->Bitmap();
  return nullptr;
}

void TcxStyles::HandleDefaultFontChange(TObject*, TFont* font) {
  for (Integer index = 0; index <= maxDefaultIndex_; ++index) {
    // An index whose style assigns a font does not show the default one, so it needs no report.
    if (HasAssignedValue(StyleAt(index), TcxStyleValue::svFont)) continue;
    TcxStyleParams defaults;
    DefaultViewParams(index, nullptr, defaults);
    if (defaults.Font == font) ReportIndexChange(index);
  }
}

// ---- TcxCustomStyleSheet -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomStyleSheet) {
  p.Str("Caption", &TcxCustomStyleSheet::Caption, &TcxCustomStyleSheet::SetCaption)
      .Stored(&TcxCustomStyleSheet::IsCaptionStored);
}

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* owner) : TcxComponent(owner) {
  builtIn_ = ComponentState().Contains(csDesigning);
}

TcxCustomStyleSheet::~TcxCustomStyleSheet() {
  if (!ComponentState().Contains(csDestroying)) Destroying();
  while (!users_.empty()) users_.back()->SetStyleSheet(nullptr);
  MoveToRepository(nullptr);
  if (ownedStyles_) {
    ownedStyles_->SetStyleSheet(nullptr);
    ownedStyles_->Free();
    ownedStyles_ = nullptr;
  }
}

// Created on first use with this sheet as owner, and freed in the destructor. The hostSheet_ link
// is what lets changes inside it reach the sheet's users.
TcxCustomStyles* TcxCustomStyleSheet::OwnedStyles() {
  if (!ownedStyles_) {
    auto* styles = dynamic_cast<TcxCustomStyles*>(StylesClass()->Create(this));
    if (!styles) throw EInvalidCast("Invalid class typecast");
    ownedStyles_ = styles;
    ownedStyles_->hostSheet_ = this;
  }
  return ownedStyles_;
}

String TcxCustomStyleSheet::Caption() const { return captionText_.empty() ? Name() : captionText_; }

void TcxCustomStyleSheet::SetCaption(const String& v) {
  if (v == captionText_) return;
  // A caption equal to the name, ignoring case, is stored as empty, so Caption() keeps following
  // the name if it changes later.
  if (SameText(v, Name())) captionText_.clear();
  else captionText_ = v;
}

void TcxCustomStyleSheet::MoveToRepository(TcxStyleRepository* repository) {
  if (repository_ == repository) return;
  if (repository_) {
    auto& list = repository_->sheets_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  repository_ = repository;
  if (repository_) repository_->sheets_.push_back(this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() const { return repository_; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* value) {
  auto* repository = dynamic_cast<TcxStyleRepository*>(value);
  if (value && !repository) throw EInvalidCast("Invalid class typecast");
  MoveToRepository(repository);
}

void TcxCustomStyleSheet::CopyFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomStyleSheet*>(source)) {
    // Caption() may return the source's name. Copying an uncaptioned sheet named Blue into one
    // named Red gives the target the explicit caption Blue.
    SetCaption(s->Caption());
    AssignStyles(s->OwnedStyles());
    return;
  }
  TcxComponent::Assign(source);
}

void TcxCustomStyleSheet::BroadcastIndexChange(Integer index) {
  // Iterates over a copy and checks that each user is still registered, since a handler may detach
  // or destroy users during the broadcast.
  std::vector<TcxCustomStyles*> users = users_;
  for (TcxCustomStyles* u : users)
    if (std::find(users_.begin(), users_.end(), u) != users_.end()) u->ReportIndexChange(index);
  RefreshFakeLinks();
}

void TcxCustomStyleSheet::DefineProperties(TFiler* filer) {
  TcxComponent::DefineProperties(filer);
  filer->DefineProperty(
      "BuiltIn", [this](TReader& r) { builtIn_ = r.ReadBoolean(); },
      [this](TWriter& w) { w.WriteBoolean(builtIn_); }, true);
}

void TcxCustomStyleSheet::ListLinkedComponents(std::vector<TComponent*>& list) {
  if (!Owner()) return;
  for (TcxCustomStyles* u : users_) {
    auto* owner = dynamic_cast<TComponent*>(PersistentOwnerOf(u));
    // Lists owners of the users outside the sheet's own owner, each once.
    if (owner && owner != Owner() && std::find(list.begin(), list.end(), owner) == list.end()) list.push_back(owner);
  }
}

// ---- TcxStyleRepository --------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxStyleRepository)

TcxStyleRepository::TcxStyleRepository(TComponent* owner) : TComponent(owner) {}

// The loops end because each destructor takes its object out of the list through
// MoveToRepository(nullptr).
TcxStyleRepository::~TcxStyleRepository() {
  while (!styles_.empty()) styles_.back()->Free();
  while (!sheets_.empty()) sheets_.back()->Free();
}

// The owner and the repository are separate: the owner given here controls lifetime as a
// component, while the repository lists the style and also frees it if it is destroyed first.
TcxCustomStyle* TcxStyleRepository::NewStyleOwnedBy(TClass styleClass, TComponent* owner) {
  auto* style = dynamic_cast<TcxCustomStyle*>(styleClass->Create(owner));
  if (!style) throw EInvalidCast("Invalid class typecast");
  style->MoveToRepository(this);
  return style;
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheetOwnedBy(TClass sheetClass, TComponent* owner) {
  auto* sheet = dynamic_cast<TcxCustomStyleSheet*>(sheetClass->Create(owner));
  if (!sheet) throw EInvalidCast("Invalid class typecast");
  sheet->MoveToRepository(this);
  return sheet;
}

void TcxStyleRepository::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TcxCustomStyle* s : styles_)
    if (s->Owner() == root) proc(s);
  for (TcxCustomStyleSheet* s : sheets_)
    if (s->Owner() == root) proc(s);
}

void InitializeCxStyles() {
  // Controls are initialized before the classes are registered, and registration lets the
  // streaming system create them by name.
  InitUnit("cxStyles", [] {
    InitializeCxControls();
    RegisterClass(TcxStyle::StaticClass());
    RegisterClass(TcxStyleRepository::StaticClass());
    RegisterClass(TcxCustomStyleSheet::StaticClass());
  });
}

}  // namespace korvan
