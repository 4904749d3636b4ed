// The hyperlink edit: its settings, the prefix rule, validation, the link style and cell font,
// starting the link by key, double click or single click, the hand cursor, the filter helper
// and the unit start.
#include "editors-extra/cxHyperLinkEdit.h"

#include "editors/cxEditPaintUtils.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "rtl/TypInfo.h"
#include "user/ShellOpen.h"

namespace korvan {

namespace {
using TLinkProps = TcxCustomHyperLinkEditProperties;
// The property readers below receive a const object, while Alignment() and ReadOnly() are called
// on a non-const one. The cast serves those two reads and must not be used to change the object.
TLinkProps* Mutable(const TLinkProps* p) { return const_cast<TLinkProps*>(p); }
const TcxResourceStringRec scxSHyperLinkPrefix = {"scxSHyperLinkPrefix", "http://"};
const TcxResourceStringRec scxSEditRepositoryHyperLinkItem = {
    "scxSEditRepositoryHyperLinkItem", "HyperLink|Represents a text editor with hyperlink functionality"};

// Built on the first call and shared by later ones. The names stand in the order of the enum's
// values (upAlways 0, upOnlyOnExecute 1, upNever 2), so a new value has to be added in both
// places.
PTypeInfo UsePrefixType() {
  static PTypeInfo t = EnumTypeInfo("TcxHyperLinkEditUsePrefix", {"upAlways", "upOnlyOnExecute", "upNever"});
  return t;
}
}  // namespace

String HyperLinkDefaultPrefix() { return LoadReplaceableResString(scxSHyperLinkPrefix); }

// ---- properties ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomHyperLinkEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxHyperLinkEditProperties) {
  p.Object("Alignment", [](const TLinkProps* o) { return Mutable(o)->Alignment(); }, &TLinkProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TLinkProps::IsAlignmentStored);
  // Not stored, because it is only a view of UsePrefix, which is streamed itself. It reads True
  // for upOnlyOnExecute as well, but writing True sets upAlways.
  p.Bool("AutoComplete", &TLinkProps::AutoComplete, &TLinkProps::SetAutoComplete).Stored(false);
  p.Bool("AutoSelect", &TLinkProps::AutoSelect, &TLinkProps::SetAutoSelect).Default(false);
  p.Int("ClearKey", &TLinkProps::ClearKey, &TLinkProps::SetClearKey).Default(0);
  p.Enum("ImeMode", &TLinkProps::ImeMode, &TLinkProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TLinkProps::ImeName, &TLinkProps::SetImeName);
  p.Int("LinkColor", &TLinkProps::LinkColor, &TLinkProps::SetLinkColor).Default(clBlue);
  // Not stored here because DefineProperties writes the same name under its own condition.
  p.Str("Prefix", &TLinkProps::Prefix, &TLinkProps::SetPrefix).Stored(false);
  p.Bool("ReadOnly", [](const TLinkProps* o) { return Mutable(o)->ReadOnly(); }, &TLinkProps::SetReadOnly)
      .NoDefault()
      .Stored(&TLinkProps::IsReadOnlyStored);
  p.Bool("SingleClick", &TLinkProps::SingleClick, &TLinkProps::SetSingleClick).Default(false);
  // 16397 is 16384 (Ctrl) + 13 (Enter). It has to equal the initial value of startKey_: a value
  // equal to the default is left out of the stream, so loading relies on the field's start value.
  p.Int("StartKey", &TLinkProps::StartKey, &TLinkProps::SetStartKey).Default(16397);
  p.Enum("UsePrefix", &TLinkProps::UsePrefix, &TLinkProps::SetUsePrefix, UsePrefixType()).Default(upAlways);
  p.Bool("ValidateOnEnter", &TLinkProps::ValidateOnEnter, &TLinkProps::SetValidateOnEnter).Default(false);
}

// AutoSelect is switched off here to agree with its published default of False. The prefix is
// taken from the resource text at construction, so each object holds its own copy.
TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner), prefix_(HyperLinkDefaultPrefix()) {
  SetAutoSelect(false);
}

void TcxCustomHyperLinkEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomHyperLinkEditProperties*>(source);
  // A source of another class still goes through the base, which takes what it can. The link
  // fields are set directly rather than by their setters, so one notification after the last of
  // them covers the whole change.
  ChangeInUpdate([&] {
    TcxCustomTextEditProperties::Assign(source);
    if (s) {
      linkColor_ = s->linkColor_;
      prefix_ = s->prefix_;
      singleClick_ = s->singleClick_;
      startKey_ = s->startKey_;
      usePrefix_ = s->usePrefix_;
      OnStartClick = s->OnStartClick;
      NotifyPropertiesChanged();
    }
  });
}

void TcxCustomHyperLinkEditProperties::DefineProperties(TFiler* filer) {
  TcxCustomTextEditProperties::DefineProperties(filer);
  // The reader sets the field directly, without the notification SetPrefix would send. The last
  // argument decides whether anything is written, compared with the default text at the time of
  // saving.
  filer->DefineProperty(
      "Prefix", [this](TReader& reader) { prefix_ = reader.ReadString(); },
      [this](TWriter& writer) { writer.WriteString(prefix_); }, prefix_ != HyperLinkDefaultPrefix());
}

TClass TcxCustomHyperLinkEditProperties::GetContainerClass() { return TcxHyperLinkEdit::StaticClass(); }

TcxCustomEditViewInfo* TcxCustomHyperLinkEditProperties::CreateViewInfo() { return new TcxHyperLinkEditViewInfo; }

Word TcxCustomHyperLinkEditProperties::GetSupportedOperations() {
  Word ops = TcxCustomTextEditProperties::GetSupportedOperations();
  // Depends on the current SingleClick, so the result may differ between calls on the same object.
  if (singleClick_) ops |= esoAlwaysHotTrack;
  return ops;
}

void TcxCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                                                            IcxEditValidator* edit) {
  // The prefix is added before the inherited validation, which therefore checks the completed
  // text. With upOnlyOnExecute the text stays as typed and DoStart completes it.
  if (usePrefix_ == upAlways) display_value = Variant(AddPrefix(VarToStr(display_value)));
  TcxCustomTextEditProperties::ValidateDisplayValue(display_value, error_text, error, edit);
}

String TcxCustomHyperLinkEditProperties::AddPrefix(const String& text) {
  const String trimmed = Trim(text);
  if (prefix_.empty() || trimmed.empty() || trimmed.compare(0, prefix_.size(), prefix_) == 0) return trimmed;
  return Trim(prefix_ + trimmed);
}

// ---- view info -------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxHyperLinkEditViewInfo)

void TcxHyperLinkEditViewInfo::PrepareCanvasFont(TcxCanvas* canvas) {
  // The base sets up the font first; the underline is then added to the styles it chose, so bold
  // or italic survive. Without hyperlink properties the base's font stays as it is.
  TcxCustomTextEditViewInfo::PrepareCanvasFont(canvas);
  auto* p = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Properties);
  if (!p) return;
  TFontStyles s = canvas->CurrentFont()->Style();
  s.Include(fsUnderline);
  canvas->CurrentFont()->SetStyle(s);
  // A selected cell keeps the text colour computed for it (the selection's).
  if (!PaintsAsSelection && !Selected && Enabled) {
    TextColor = p->LinkColor();
    canvas->CurrentFont()->SetColor(TextColor);
  }
}

// ---- style ---------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxHyperLinkStyle)

TColor TcxHyperLinkStyle::EffectiveTextColor() {
  // Tested before the owner is looked up, so a detached or disabled style never takes the link
  // colour. Otherwise the colour is read from the properties at each call and no copy in the style
  // can go stale.
  if (Detached() || StyleState() == cssDisabled) return TcxEditStyle::EffectiveTextColor();
  auto* edit = dynamic_cast<TcxCustomHyperLinkEdit*>(OwnerContainer());
  return edit ? edit->LinkProperties()->LinkColor() : TColor(clBlue);
}

TFontStyles TcxHyperLinkStyle::EffectiveTextStyle() {
  TFontStyles s = TcxEditStyle::EffectiveTextStyle();
  s.Include(fsUnderline);
  return s;
}

// ---- the edit ------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomHyperLinkEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxHyperLinkEdit) {
  p.Object("Properties", &TcxHyperLinkEdit::Properties, &TcxHyperLinkEdit::SetProperties,
           TcxHyperLinkEditProperties::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryHyperLinkItem) {
  p.Object("Properties", &TcxEditRepositoryHyperLinkItem::Properties, &TcxEditRepositoryHyperLinkItem::SetProperties, TcxHyperLinkEditProperties::StaticClass());
}

// While the base constructor runs, virtual calls do not reach this class's StyleClass, so the
// styles have to be made again here. The inner edit is updated afterwards to take its look from
// the new ones.
TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomTextEdit(owner, in_place, properties_class) {
  // The text edit's sizing made the styles before TcxHyperLinkStyle could be chosen.
  RemakeStylesOfOwnClass();
  ApplyStyleToInnerEdit();
}

TcxContainerStyle::TFactory TcxCustomHyperLinkEdit::StyleClass() {
  return [](TPersistent* owner, bool detached, TcxContainerStyle* base, TcxContainerStyleState state)
             -> TcxContainerStyle* { return new TcxHyperLinkStyle(owner, detached, base, state); };
}

// Runs the edit's own handler, then the repository item's; if both are assigned, both run. The
// link is opened only when neither exists. A handler may free the edit, so the weak reference is
// tested after each call before any member is touched.
void TcxCustomHyperLinkEdit::DoStart() {
  TWeakRef<TcxCustomHyperLinkEdit> self(this);
  auto* own = static_cast<TcxCustomHyperLinkEditProperties*>(Properties());
  bool handled = false;
  if (own->OnStartClick) {
    handled = true;
    own->OnStartClick(this);
    if (!self || IsFreed()) return;
  }
  if (TcxEditRepositoryItem* item = RepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomHyperLinkEditProperties*>(item->Properties()); p && p->OnStartClick) {
      handled = true;
      p->OnStartClick(this);
      if (!self || IsFreed()) return;
    }
  if (handled) return;
  // The effective properties decide here, whereas the first handler came from the edit's own.
  // AddPrefix runs for upAlways too, which covers text that has not been validated yet; with
  // upNever the trimmed text is opened as it stands.
  TcxCustomHyperLinkEditProperties* p = LinkProperties();
  String link = Trim(VarToStr(CurrentDisplayText()));
  if (p->UsePrefix() != upNever) link = p->AddPrefix(link);
  ShellOpen(link);
}

void TcxCustomHyperLinkEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  // The test for 0 keeps an already consumed key from matching a StartKey of 0, which means no
  // shortcut. The key is cleared before DoStart, and nothing follows the call, since a handler may
  // free the edit.
  if (key != 0 && ShortCut(key, shift) == LinkProperties()->StartKey()) {
    key = 0;
    DoStart();
    return;
  }
  TcxCustomTextEdit::DoEditKeyDown(key, shift);
}

bool TcxCustomHyperLinkEdit::InTextArea(Integer x, Integer y) {
  // A visible inner edit defines the area by its bounds; otherwise the view info's client area
  // does. With neither, no point counts as text and a click starts nothing.
  if (TcxCustomInnerTextEdit* inner = InnerTextEdit(); inner && inner->Visible()) return inner->BoundsRect().Contains(TPoint(x, y));
  TcxCustomEditViewInfo* vi = GetEditViewInfo();
  return vi && vi->ClientArea.Contains(TPoint(x, y));
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomHyperLinkEdit> self(this);
  TcxCustomTextEdit::MouseDown(button, shift, x, y);
  // The inherited call can run handlers that free the edit, so self is tested before any member is
  // used. With SingleClick on, MouseUp starts the link instead, and a double click must not start
  // it here as well.
  if (self && !IsFreed() && button == mbLeft && shift.Contains(ssDouble) && !LinkProperties()->SingleClick() && InTextArea(x, y))
    DoStart();
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomHyperLinkEdit> self(this);
  TcxCustomTextEdit::MouseUp(button, shift, x, y);
  // Waiting for the release lets a drag be told from a click: if text was selected, SelLength() is
  // not 0 and the link stays closed.
  if (self && !IsFreed() && button == mbLeft && LinkProperties()->SingleClick() && SelLength() == 0 && InTextArea(x, y)) DoStart();
}

void TcxCustomHyperLinkEdit::ShowHandCursor() {
  // Repeated calls do nothing while the hand is shown, so the hand itself is never saved as the
  // cursor to restore. A cursor other than crDefault is left alone.
  if (handShown_ || !LinkProperties()->SingleClick() || Cursor() != crDefault) return;
  savedCursor_ = Cursor();
  handShown_ = true;
  SetCursor(crcxHandPoint);
  if (TcxCustomInnerTextEdit* inner = InnerTextEdit()) inner->SetCursor(crcxHandPoint);
}

void TcxCustomHyperLinkEdit::NotifyMouseEnter(TControl* control) {
  TcxCustomTextEdit::NotifyMouseEnter(control);
  ShowHandCursor();
}

void TcxCustomHyperLinkEdit::NotifyMouseLeave(TControl* control) {
  TcxCustomTextEdit::NotifyMouseLeave(control);
  // Tests the flag rather than SingleClick, so the cursor is restored even if SingleClick was
  // turned off while the hand was shown.
  if (!handShown_) return;
  handShown_ = false;
  SetCursor(savedCursor_);
  if (TcxCustomInnerTextEdit* inner = InnerTextEdit()) inner->SetCursor(savedCursor_);
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& edit_data) {
  // Activation by mouse shows the hand without waiting for a mouse enter; if one follows,
  // ShowHandCursor returns at once.
  ShowHandCursor();
  TcxCustomTextEdit::ActivateByMouse(shift, x, y, edit_data);
}

void TcxCustomHyperLinkEdit::SelectWholeText() {
  // Selecting everything in a cell's edit would make SelLength() non-zero, and the MouseUp of the
  // same click would then not start the link.
  if (InPlace() && LinkProperties()->SingleClick()) return;
  TcxCustomTextEdit::SelectWholeText();
}

void TcxCustomHyperLinkEdit::ApplyStyleToInnerEdit() {
  // The base goes first, as the font style and colour set below must override its own. A disabled
  // edit keeps the colour the base gave it.
  TcxCustomTextEdit::ApplyStyleToInnerEdit();
  TcxCustomInnerTextEdit* inner = InnerTextEdit();
  if (!inner || IsInnerEditUnavailable()) return;
  // The style's link look; the enabled edit shows the link colour in every state.
  inner->Font()->SetStyle(Style()->EffectiveTextStyle());
  if (Enabled()) inner->Font()->SetColor(Style()->EffectiveTextColor());
}

void TcxCustomHyperLinkEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  TcxCustomTextEdit::PropertiesChanged(properties);
  // LinkColor may have changed, and the inner edit holds its own copy of the colour in its font,
  // so it is set again.
  ApplyStyleToInnerEdit();
}

// ---- filter helper and unit start ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxFilterHyperLinkEditHelper)

TClass TcxFilterHyperLinkEditHelper::ValueEditClass() const { return TcxHyperLinkEdit::StaticClass(); }

void InitializeCxHyperLinkEdit() {
  InitUnit(
      "cxHyperLinkEdit",
      [] {
        // The text edit unit is started first because the classes registered next derive from its
        // classes.
        InitializeCxTextEdit();
        RegisterEditorClasses(TcxHyperLinkEdit::StaticClass(), TcxHyperLinkEditProperties::StaticClass(),
                              TcxEditRepositoryHyperLinkItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryHyperLinkItem),
                              TcxFilterHyperLinkEditHelper::StaticClass());
      },
      [] {
        // Undoes the registration with the same properties and helper classes; keep the two calls
        // in step when one changes.
        UnregisterEditorClasses(TcxHyperLinkEditProperties::StaticClass(), TcxFilterHyperLinkEditHelper::StaticClass());
      });
}

}  // namespace korvan
