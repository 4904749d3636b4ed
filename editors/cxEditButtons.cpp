// The content alignment and the edit buttons.
#include "editors/cxEdit.h"

#include "foundation/cxControls.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// Builds the type information and published properties of the content alignment and the edit
// buttons, and keeps their state. Setters here compare first and call Changed only when a value
// differs, so writing the same value twice stays silent. A button reports to its collection, whose
// Update forwards to OnChange, which is how the holder of the buttons learns of an edit. Buttons
// depend on their collection for one shared rule: making a button the default takes that mark from
// its siblings. The enum tables are function statics, so each is registered on first use and then
// reused.
PTypeInfo EditEchoModeTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TcxEditEchoMode", {"eemNormal", "eemPassword"});
  return t;
}
PTypeInfo EditMaskKindTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TcxEditMaskKind", {"emkStandard", "emkRegExpr", "emkRegExprEx"});
  return t;
}
PTypeInfo CheckBoxStateTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TcxCheckBoxState", {"cbsUnchecked", "cbsChecked", "cbsGrayed"});
  return t;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditAlignment) {
  PTypeInfo horz = AlignmentTypeInfo();
  static PTypeInfo vert =
      EnumTypeInfo("TcxEditVertAlignment", {"taTopJustify", "taBottomJustify", "taVCenter"});
  // Neither alignment has a default value to compare with, so the ShouldStore methods alone decide
  // what is written to form text.
  p.Enum("Horz", &TcxEditAlignment::Horz, &TcxEditAlignment::SetHorz, horz)
      .NoDefault()
      .Stored(&TcxEditAlignment::ShouldStoreHorz);
  p.Enum("Vert", &TcxEditAlignment::Vert, &TcxEditAlignment::SetVert, vert)
      .NoDefault()
      .Stored(&TcxEditAlignment::ShouldStoreVert);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditButton) {
  // What form text lists of a button (a kind that publishes Buttons reads them).
  static PTypeInfo kind = EnumTypeInfo("TcxEditButtonKind", {"bkEllipsis", "bkDown", "bkGlyph", "bkText"});
  using B = TcxEditButton;
  p.Str("Caption", [](const B* b) { return String(b->Caption()); }, &B::SetCaption);
  p.Bool("Default", &B::Default, &B::SetDefault).Default(false);
  p.Bool("Enabled", &B::Enabled, &B::SetEnabled).Default(true);
  p.Enum("Kind", &B::Kind, &B::SetKind, kind).Default(bkDown);
  p.Bool("LeftAlignment", &B::LeftAlignment, &B::SetLeftAlignment).Default(false);
  p.Bool("Visible", &B::Visible, &B::SetVisible).Default(true);
  p.Int("Width", &B::Width, &B::SetWidth).Default(0);
}
KORVAN_IMPLEMENT_CLASS(TcxEditButtons)

// ---- alignment ------------------------------------------------------------------------------------

void TcxEditAlignment::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxEditAlignment*>(source);
  // A source of another class goes to the base, which deals with assignments this class does not
  // know.
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Fields are copied directly, not through SetHorz, because SetHorz would mark the horizontal
  // alignment as assigned even when the source has it unassigned.
  vert_ = other->vert_;
  horz_ = other->horz_;
  horzAssigned_ = other->horzAssigned_;
  Changed();
}

void TcxEditAlignment::ClearHorzAssignment() {
  // Only the mark is dropped; horz_ keeps its last value.
  horzAssigned_ = false;
  Changed();
}

void TcxEditAlignment::SetHorz(TAlignment value) {
  // The value alone is not enough for an early return. After Reset, setting taLeftJustify matches
  // horz_ but must still pass, so that horzAssigned_ becomes true.
  if (horzAssigned_ && horz_ == value) return;
  horzAssigned_ = true;
  horz_ = value;
  Changed();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment value) {
  if (vert_ == value) return;
  vert_ = value;
  Changed();
}

void TcxEditAlignment::Reset() {
  horz_ = taLeftJustify;
  horzAssigned_ = false;
  vert_ = taTopJustify;
}

// ---- buttons --------------------------------------------------------------------------------------

TcxEditButton::TcxEditButton(TCollection* collection) : TCollectionItem(collection) {}
TcxEditButton::~TcxEditButton() = default;

// Null when the button stands in no collection or in one of another class, so callers must check.
TcxEditButtons* TcxEditButton::Buttons() const { return dynamic_cast<TcxEditButtons*>(Collection()); }

void TcxEditButton::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxEditButton*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  TCollection* collection = Collection();
  // The setters below each report a change; the update lock joins them into one notification, and
  // Finally releases it even if a setter throws.
  if (collection) collection->BeginUpdate();
  {
    Finally end{[&] { if (collection) collection->EndUpdate(); }};
    SetCaption(other->caption_);
    visibleCaption_ = other->visibleCaption_;
    SetContentAlignment(other->contentAlignment_);
    // Within one collection, copying from the default button moves the mark: SetDefault clears it
    // on the source.
    SetDefault(other->default_);
    SetEnabled(other->enabled_);
    SetGlyph(other->glyph_.get());
    SetKind(other->kind_);
    SetLeftAlignment(other->leftAlignment_);
    SetStretchable(other->stretchable_);
    SetTextColor(other->textColor_);
    SetVisible(other->visible_);
    SetWidth(other->width_);
  }
}

void TcxEditButton::SetCaption(const String& value) {
  if (caption_ == value) return;
  caption_ = value;
  visibleCaption_ = StripAccelChars(value);
  Changed(false);
}

void TcxEditButton::SetContentAlignment(TAlignment value) {
  if (contentAlignment_ == value) return;
  contentAlignment_ = value;
  Changed(false);
}

void TcxEditButton::SetDefault(bool value) {
  if (default_ == value) return;
  // Siblings are cleared through the field, since calling their setters would raise a notification
  // for each.
  if (value)
    if (TcxEditButtons* buttons = Buttons())
      for (Integer i = 0; i < buttons->Count(); ++i)
        if (buttons->GetButton(i) != this) buttons->GetButton(i)->default_ = false;
  default_ = value;
  // Setting the mark may have altered other buttons, so the whole collection is reported; clearing
  // it concerns this item only.
  Changed(value);
}

void TcxEditButton::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Changed(false);
}

TBitmap* TcxEditButton::Glyph() {
  // The bitmap is made on first request, so plain buttons carry none. Its own edits reach the
  // button through OnChange.
  if (!glyph_) {
    glyph_ = MakeOwned<TBitmap>(*this);
    glyph_->OnChange = [this](TObject* sender) { GlyphChanged(sender); };
  }
  return glyph_.get();
}

void TcxEditButton::SetGlyph(TBitmap* value) {
  if (!value) {
    glyph_.reset();
  } else {
    Glyph()->Assign(value);
  }
  Changed(false);
}

void TcxEditButton::SetKind(TcxEditButtonKind value) {
  if (kind_ == value) return;
  kind_ = value;
  Changed(false);
}

void TcxEditButton::SetLeftAlignment(bool value) {
  if (leftAlignment_ == value) return;
  leftAlignment_ = value;
  Changed(false);
}

void TcxEditButton::SetStretchable(bool value) {
  if (stretchable_ == value) return;
  stretchable_ = value;
  Changed(false);
}

void TcxEditButton::SetTextColor(TColor value) {
  if (textColor_ == value) return;
  textColor_ = value;
  Changed(false);
}

void TcxEditButton::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  Changed(false);
}

void TcxEditButton::SetWidth(Integer value) {
  // A negative width is ignored without an error and the old one stays.
  if (value < 0 || width_ == value) return;
  width_ = value;
  Changed(false);
}

TcxEditButtons::TcxEditButtons(TPersistent* owner)
    : TOwnedCollection(owner, TcxEditButton::StaticClass()) {}

Integer TcxEditButtons::VisibleCount() const {
  Integer n = 0;
  for (Integer i = 0; i < Count(); ++i)
    if (GetButton(i)->Visible()) ++n;
  return n;
}

void TcxEditButtons::Update(TCollectionItem* item) {
  if (OnChange) OnChange(this);
}

}  // namespace korvan
