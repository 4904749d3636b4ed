// The edit styles (the container style with the button and popup values) and the edit style
// controller.
#include "editors/cxEdit.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomEditStyle)
KORVAN_IMPLEMENT_CLASS(TcxEditStyle)
KORVAN_IMPLEMENT_CLASS(TcxEditStyleController)

namespace {
// Entry i names style value 10 + i, so the order must follow the cases of ReadStyleValue: 10 is
// ButtonStyle, 13 is GradientButtons.
const char* const kEditStyleValueNames[] = {"ButtonStyle", "ButtonTransparency",
                                            "PopupBorderStyle", "GradientButtons"};
}

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* owner, bool detached,
                                       TcxContainerStyle* baseStyle, TcxContainerStyleState state)
    : TcxContainerStyle(owner, detached, baseStyle, state) {
  // The container's constructor could not reach this class's default controller.
  if (IsBaseStyle() && !detached) SetStyleController(DefaultStyleController());
}

// A detached style gets no controller, so its values come from its own fields or the defaults.
TcxStyleController* TcxCustomEditStyle::DefaultStyleController() {
  if (Detached()) return nullptr;
  return DefaultEditStyleController();
}

void TcxCustomEditStyle::AssignFrom(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomEditStyle*>(source);
  // A source that is no edit style still hands over its container values; the edit values here
  // stay as they are.
  if (!s) {
    TcxContainerStyle::AssignFrom(source);
    return;
  }
  BeginUpdate();
  // Fields are copied even where the source has not assigned them, and the base class copy runs
  // inside the same update bracket.
  buttonStyle_ = s->buttonStyle_;
  buttonTransparency_ = s->buttonTransparency_;
  gradientButtons_ = s->gradientButtons_;
  popupBorderStyle_ = s->popupBorderStyle_;
  popupCloseButton_ = s->popupCloseButton_;
  TcxContainerStyle::AssignFrom(source);
  NotifyChanged();
  EndUpdate();
}

// Indexes below 10 belong to the container style. The rest are looked up shifted by 10: index 12
// reads entry 2, PopupBorderStyle. From cxEditStyleValueCount up the name is left empty and the
// result is false.
bool TcxCustomEditStyle::StyleValueNameOf(Integer index, String& name) {
  if (index < 10) return TcxContainerStyle::StyleValueNameOf(index, name);
  name.clear();
  if (index >= cxEditStyleValueCount) return false;
  name = kEditStyleValueNames[index - 10];
  return true;
}

// Only tells whether the value can be resolved; the value found goes into a local and is dropped.
// Button style is asked of this very style because each state can have its own, the other three of
// the base style that holds them.
bool TcxCustomEditStyle::ReadStyleValue(Integer index) {
  TcxEditButtonStyle bs;
  TcxEditButtonTransparency bt;
  TcxEditPopupBorderStyle pb;
  bool b;
  switch (index) {
    case 10: return LookupButtonStyle(bs);
    case 11: return ParentEditStyle()->LookupButtonTransparency(bt);
    case 12: return ParentEditStyle()->LookupPopupBorderStyle(pb);
    case 13: return ParentEditStyle()->LookupGradientButtons(b);
    default: return TcxContainerStyle::ReadStyleValue(index);
  }
}

// Gives the controller's style for the same state as this one, so a hot style reads the
// controller's hot style. Null without a controller or when its style is not an edit style.
TcxCustomEditStyle* TcxCustomEditStyle::ControllerEditStyle() {
  TcxStyleController* controller = ActiveStyleController();
  if (!controller) return nullptr;
  return dynamic_cast<TcxCustomEditStyle*>(controller->StyleOfState(StyleState()));
}

// An own assigned value wins; otherwise the search goes to the controller's style of the same
// state, which repeats it through next. The test against this keeps a style from asking itself
// without end. On false, out is not written.
template <class T>
bool TcxCustomEditStyle::LookupEditValue(TcxContainerStyleValue v, T TcxCustomEditStyle::*field,
                                         T& out, bool (TcxCustomEditStyle::*next)(T&)) {
  if (assignedValues_.Contains(v)) {
    out = this->*field;
    return true;
  }
  TcxCustomEditStyle* other = ControllerEditStyle();
  return other && other != this && (other->*next)(out);
}

bool TcxCustomEditStyle::LookupButtonStyle(TcxEditButtonStyle& v) {
  return LookupEditValue(svButtonStyle, &TcxCustomEditStyle::buttonStyle_, v,
                         &TcxCustomEditStyle::LookupButtonStyle);
}
bool TcxCustomEditStyle::LookupButtonTransparency(TcxEditButtonTransparency& v) {
  return LookupEditValue(svButtonTransparency, &TcxCustomEditStyle::buttonTransparency_, v,
                         &TcxCustomEditStyle::LookupButtonTransparency);
}
bool TcxCustomEditStyle::LookupPopupBorderStyle(TcxEditPopupBorderStyle& v) {
  return LookupEditValue(svPopupBorderStyle, &TcxCustomEditStyle::popupBorderStyle_, v,
                         &TcxCustomEditStyle::LookupPopupBorderStyle);
}
bool TcxCustomEditStyle::LookupGradientButtons(bool& v) {
  return LookupEditValue(svGradientButtons, &TcxCustomEditStyle::gradientButtons_, v,
                         &TcxCustomEditStyle::LookupGradientButtons);
}

// The effective value: own (detached: only own), else resolved, else the default operation.
template <class T>
T TcxCustomEditStyle::EditValue(TcxContainerStyleValue v, T TcxCustomEditStyle::*field,
                                bool (TcxCustomEditStyle::*lookup)(T&),
                                T (TcxCustomEditStyle::*default_value)()) {
  // Read only after lookup returned true, since a failed lookup writes nothing to it.
  T out;
  if (Detached()) return assignedValues_.Contains(v) ? this->*field : (this->*default_value)();
  return (this->*lookup)(out) ? out : (this->*default_value)();
}

// Writing the value the field already holds still counts while it is unassigned: the flag is set
// and from then on the field hides the controller's value. Only an assigned, equal value returns
// without a notification.
template <class T>
void TcxCustomEditStyle::SetEditValue(TcxContainerStyleValue v, T TcxCustomEditStyle::*field,
                                      T value) {
  if (assignedValues_.Contains(v) && this->*field == value) return;
  this->*field = value;
  assignedValues_.Include(v);
  NotifyChanged();
}

// Resolved on this style itself, unlike the base-only values below, so a state style can have its
// own button style.
TcxEditButtonStyle TcxCustomEditStyle::ButtonStyle() {
  return EditValue(svButtonStyle, &TcxCustomEditStyle::buttonStyle_,
                   &TcxCustomEditStyle::LookupButtonStyle, &TcxCustomEditStyle::DefaultButtonStyle);
}

void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle value) {
  SetEditValue(svButtonStyle, &TcxCustomEditStyle::buttonStyle_, value);
}

// The base-only values live in the base style; a state style reads and writes them there.
TcxEditButtonTransparency TcxCustomEditStyle::ButtonTransparency() {
  return ParentEditStyle()->EditValue(svButtonTransparency, &TcxCustomEditStyle::buttonTransparency_,
                                      &TcxCustomEditStyle::LookupButtonTransparency,
                                      &TcxCustomEditStyle::DefaultButtonTransparency);
}

void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency value) {
  ParentEditStyle()->SetEditValue(svButtonTransparency, &TcxCustomEditStyle::buttonTransparency_, value);
}

TcxEditPopupBorderStyle TcxCustomEditStyle::PopupBorderStyle() {
  return ParentEditStyle()->EditValue(svPopupBorderStyle, &TcxCustomEditStyle::popupBorderStyle_,
                                      &TcxCustomEditStyle::LookupPopupBorderStyle,
                                      &TcxCustomEditStyle::DefaultPopupBorderStyle);
}

void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle value) {
  ParentEditStyle()->SetEditValue(svPopupBorderStyle, &TcxCustomEditStyle::popupBorderStyle_, value);
}

bool TcxCustomEditStyle::GradientButtons() {
  return ParentEditStyle()->EditValue(svGradientButtons, &TcxCustomEditStyle::gradientButtons_,
                                      &TcxCustomEditStyle::LookupGradientButtons,
                                      &TcxCustomEditStyle::DefaultGradientButtons);
}

void TcxCustomEditStyle::SetGradientButtons(bool value) {
  ParentEditStyle()->SetEditValue(svGradientButtons, &TcxCustomEditStyle::gradientButtons_, value);
}

// Has no assigned flag and no controller lookup: the base style's field is the value.
bool TcxCustomEditStyle::PopupCloseButton() { return ParentEditStyle()->popupCloseButton_; }

void TcxCustomEditStyle::SetPopupCloseButton(bool value) {
  TcxCustomEditStyle* base = ParentEditStyle();
  if (base->popupCloseButton_ == value) return;
  base->popupCloseButton_ = value;
  // The base style is the one that changed, so it sends the notification even when a state style
  // was called.
  base->NotifyChanged();
}

// Ends the search: a state style with nothing of its own and nothing from its controller takes the
// base style's effective value, which runs the same search there and stops at btsDefault.
TcxEditButtonStyle TcxCustomEditStyle::DefaultButtonStyle() {
  return IsBaseStyle() ? btsDefault : ParentEditStyle()->ButtonStyle();
}
TcxEditButtonTransparency TcxCustomEditStyle::DefaultButtonTransparency() {
  return IsBaseStyle() ? ebtNone : ParentEditStyle()->ButtonTransparency();
}
bool TcxCustomEditStyle::DefaultGradientButtons() {
  return IsBaseStyle() ? false : ParentEditStyle()->GradientButtons();
}
TcxEditPopupBorderStyle TcxCustomEditStyle::DefaultPopupBorderStyle() {
  return IsBaseStyle() ? epbsDefault : ParentEditStyle()->PopupBorderStyle();
}

TcxEditStyleController::TcxEditStyleController(TComponent* owner) : TcxStyleController(owner) {}

}  // namespace korvan
