/*
 * Makes a mask edit with embedded buttons available to streaming and to the editor registry. The
 * property tables tell the streaming code how to read, write and skip each published property. A
 * new properties object starts with one ellipsis button, and the edit drops that button again when
 * loading begins. Registration runs through the unit's initialiser, which the properties
 * constructor also calls.
 */
#include "editors/cxButtonEdit.h"

#include "editors/cxEditPaintUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomButtonEditProperties)
KORVAN_IMPLEMENT_CLASS(TcxCustomButtonEdit)

namespace {
using TButtonProps = TcxCustomButtonEditProperties;
// The read lambdas get a const object; this cast lets them call accessors that are not const.
TButtonProps* Mutable(const TButtonProps* p) { return const_cast<TButtonProps*>(p); }
// The names stand for the enum's values by position, so their order has to follow the declaration
// of TcxTextEditViewStyle.
PTypeInfo ViewStyleType() {
  return EnumTypeInfo("TcxTextEditViewStyle", {"vsNormal", "vsHideCursor", "vsButtonsOnly", "vsButtonsAutoWidth"});
}
}  // namespace

// Default only declares the value that is left out when saving; it sets nothing. It must therefore
// match what a new object really holds, or a property saved at its declared default would come
// back with another value.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxButtonEditProperties) {
  p.Object("Alignment", [](const TButtonProps* o) { return Mutable(o)->Alignment(); }, &TButtonProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TButtonProps::IsAlignmentStored);
  p.Bool("AutoSelect", &TButtonProps::AutoSelect, &TButtonProps::SetAutoSelect).Default(true);
  p.Bool("BeepOnError", &TButtonProps::BeepOnError, &TButtonProps::SetBeepOnError).Default(false);
  p.Object("Buttons", &TButtonProps::Buttons, &TButtonProps::SetButtons, TcxEditButtons::StaticClass());
  p.Bool("CaseInsensitive", &TButtonProps::CaseInsensitive, &TButtonProps::SetCaseInsensitive).Default(true);
  p.Enum("CharCase", &TButtonProps::CharCase, &TButtonProps::SetCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Int("ClearKey", &TButtonProps::ClearKey, &TButtonProps::SetClearKey).Default(0);
  p.Int("ClickKey", &TButtonProps::ClickKey, &TButtonProps::SetClickKey).Default(16397);
  p.Enum("EchoMode", &TButtonProps::EchoMode, &TButtonProps::SetEchoMode, EditEchoModeTypeInfo()).Default(eemNormal);
  p.Str("EditMask", [](const TButtonProps* o) { return Mutable(o)->EditMask(); }, &TButtonProps::SetEditMask);
  p.Bool("HideSelection", &TButtonProps::HideSelection, &TButtonProps::SetHideSelection).Default(true);
  p.Enum("ImeMode", &TButtonProps::ImeMode, &TButtonProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TButtonProps::ImeName, &TButtonProps::SetImeName);
  p.Bool("IgnoreMaskBlank", &TButtonProps::IgnoreMaskBlank, &TButtonProps::SetIgnoreMaskBlank).Default(false);
  p.Bool("IncrementalSearch", &TButtonProps::IncrementalSearch, &TButtonProps::SetIncrementalSearch).Default(true);
  p.Enum("MaskKind", &TButtonProps::MaskKind, &TButtonProps::SetMaskKind, EditMaskKindTypeInfo()).Default(emkStandard);
  // With no fixed default, IsMaxLengthStored alone decides whether the value is written. ReadOnly
  // below works the same way.
  p.Int("MaxLength", [](const TButtonProps* o) { return Mutable(o)->MaxLength(); }, &TButtonProps::SetMaxLength)
      .NoDefault()
      .Stored(&TButtonProps::IsMaxLengthStored);
  p.Bool("OEMConvert", &TButtonProps::OEMConvert, &TButtonProps::SetOEMConvert).Default(false);
  p.Int("PasswordChar", &TButtonProps::PasswordChar, &TButtonProps::SetPasswordChar).Default(0);
  p.Bool("ReadOnly", [](const TButtonProps* o) { return Mutable(o)->ReadOnly(); }, &TButtonProps::SetReadOnly)
      .NoDefault()
      .Stored(&TButtonProps::IsReadOnlyStored);
  p.Bool("ValidateOnEnter", &TButtonProps::ValidateOnEnter, &TButtonProps::SetValidateOnEnter).Default(true);
  p.Enum("ViewStyle", [](const TButtonProps* o) { return Mutable(o)->ViewStyle(); }, &TButtonProps::SetViewStyle,
         ViewStyleType())
      .Default(vsNormal);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxButtonEdit) {
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Object("Properties", &TcxButtonEdit::Properties, &TcxButtonEdit::SetProperties,
           TcxButtonEditProperties::StaticClass());
  p.Str("Text", &TControl::Text, &TControl::SetText);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryButtonItem) {
  p.Object("Properties", &TcxEditRepositoryButtonItem::Properties, &TcxEditRepositoryButtonItem::SetProperties, TcxButtonEditProperties::StaticClass());
}

// Calling the initialiser here registers the editor even if the properties are the first thing
// created, and counts on InitUnit to run its body once. Descendants inherit the default ellipsis
// button, so one that wants other buttons must change or clear the list.
TcxCustomButtonEditProperties::TcxCustomButtonEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
  InitializeCxButtonEdit();
  TcxEditButton* button = Buttons()->AddButton();
  button->SetKind(bkEllipsis);
  button->SetDefault(true);
}

// A descendant with an edit class of its own has to override this, or it gets a TcxButtonEdit.
TClass TcxCustomButtonEditProperties::GetContainerClass() { return TcxButtonEdit::StaticClass(); }

TcxCustomButtonEdit::TcxCustomButtonEdit(TComponent* owner, TClass properties_class)
    : TcxCustomMaskEdit(owner, false, properties_class) {}

// Removes the constructor's button so that loading starts from an empty list. The flag limits this
// to the first call: clearing again on a second one would lose the buttons added in between.
void TcxButtonEdit::Loading() {
  if (!buttonsClearedForLoading_) {
    Properties()->Buttons()->Clear();
    GetEffectiveProperties()->Buttons()->Clear();
    buttonsClearedForLoading_ = true;
  }
  TcxCustomButtonEdit::Loading();
}

void InitializeCxButtonEdit() {
  InitUnit(
      "cxButtonEdit",
      [] {
        // The mask edit comes first because the classes registered next are built on it.
        InitializeCxMaskEdit();
        RegisterEditorClasses(TcxButtonEdit::StaticClass(), TcxButtonEditProperties::StaticClass(),
                              TcxEditRepositoryButtonItem::StaticClass(),
                              "ButtonEdit|Represents an edit control with embedded buttons");
      },
      [] { UnregisterEditorClasses(TcxButtonEditProperties::StaticClass()); });
}

}  // namespace korvan
