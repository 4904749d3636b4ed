/*
 * Shows a control borrowed from elsewhere inside the popup and gives it back when the popup
 * closes. CanDropDown needs a control to be set, DoInitPopup refuses one that contains the editor,
 * and PositionPopupWindow saves the control's state before moving it into the popup window.
 * RestorePopupControl undoes the move, on closing or when the editor is destroyed while open.
 * These steps share shownControl_: while it is set, the saved fields are valid. The properties
 * object just refers to the control and drops the reference when the control is freed.
 */
#include "editors/cxPopupEdit.h"

#include "editors/cxEditPaintUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {
const TcxResourceStringRec cxSEditCircularReference = {"cxSEditCircularReference",
                                                        "Circular referencing is not allowed"};
const TcxResourceStringRec scxSEditRepositoryPopupItem = {"scxSEditRepositoryPopupItem",
                                                           "PopupEdit|Represents an edit control with a dropdown list"};
}  // namespace

// ---- properties ------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomPopupEditProperties)

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {
  popupAutoSize_ = true;
  popupHeight_ = 200;
  popupMinHeight_ = 100;
  popupMinWidth_ = 100;
  popupSizeable_ = true;
  popupWidth_ = 250;
}

TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties() {
  // Ends the watch started by SetPopupControl, so that no free notification can reach properties
  // that no longer exist.
  if (popupControl_ && FreeNotificator()) FreeNotificator()->UnwatchComponent(popupControl_);
}

void TcxCustomPopupEditProperties::Assign(TPersistent* source) {
  TcxCustomDropDownEditProperties::Assign(source);
  // Going through the setter makes this object watch the control as well; both properties objects
  // then refer to the same control.
  if (auto* s = dynamic_cast<TcxCustomPopupEditProperties*>(source)) SetPopupControl(s->PopupControl());
}

TClass TcxCustomPopupEditProperties::GetContainerClass() { return TcxCustomPopupEdit::StaticClass(); }

TClass TcxCustomPopupEditProperties::GetPopupWindowClass() { return TcxPopupEditPopupWindow::StaticClass(); }

void TcxCustomPopupEditProperties::ComponentFreed(TComponent* component) {
  TcxCustomDropDownEditProperties::ComponentFreed(component);
  // The field is cleared directly because SetPopupControl would call UnwatchComponent for a
  // component that is just being freed.
  if (component == popupControl_) popupControl_ = nullptr;
}

// Keeps one rule: the control in popupControl_ is the one being watched. The old control is
// released before the field changes, and setting the same control again returns early, so it is
// not watched twice.
void TcxCustomPopupEditProperties::SetPopupControl(TControl* v) {
  if (v == popupControl_) return;
  if (popupControl_) FreeNotificator()->UnwatchComponent(popupControl_);
  popupControl_ = v;
  if (popupControl_) FreeNotificator()->WatchComponent(popupControl_);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPopupEditProperties) {
  using P = TcxPopupEditProperties;
  p.Object("PopupControl", &P::PopupControl, &P::SetPopupControl, TControl::StaticClass());
  // The Default values from here on repeat what the constructors set (200, 100, 100 and 250 for
  // the sizes), so change both places together.
  p.Enum("PopupAlignment", &P::PopupAlignment, &P::SetPopupAlignment, AlignmentTypeInfo()).Default(taLeftJustify);
  p.Bool("PopupAutoSize", &P::PopupAutoSize, &P::SetPopupAutoSize).Default(true);
  p.Bool("PopupClientEdge", &P::PopupClientEdge, &P::SetPopupClientEdge).Default(false);
  p.Int("PopupHeight", &P::PopupHeight, &P::SetPopupHeight).Default(200);
  p.Int("PopupMinHeight", &P::PopupMinHeight, &P::SetPopupMinHeight).Default(100);
  p.Int("PopupMinWidth", &P::PopupMinWidth, &P::SetPopupMinWidth).Default(100);
  p.Bool("PopupSizeable", &P::PopupSizeable, &P::SetPopupSizeable).Default(true);
  p.Bool("PopupSysPanelStyle", &P::PopupSysPanelStyle, &P::SetPopupSysPanelStyle).Default(false);
  p.Int("PopupWidth", &P::PopupWidth, &P::SetPopupWidth).Default(250);
  p.Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown).Default(true);
  p.Bool("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup).Default(true);
  p.Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab).Default(false);
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  immediateDropDown_ = true;
  immediatePopup_ = true;
}

KORVAN_IMPLEMENT_CLASS(TcxPopupEditPopupWindow)

// ---- editor ------------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomPopupEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPopupEdit) {
  p.Bool("BeepOnEnter", &TcxCustomTextEdit::BeepOnEnter, &TcxCustomTextEdit::SetBeepOnEnter).Default(true);
  p.Object("Properties", &TcxPopupEdit::Properties, &TcxPopupEdit::SetProperties, TcxPopupEditProperties::StaticClass());
  p.Str("Text", &TControl::Text, &TControl::SetText);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryPopupItem) {
  p.Object("Properties", &TcxEditRepositoryPopupItem::Properties, &TcxEditRepositoryPopupItem::SetProperties, TcxPopupEditProperties::StaticClass());
}

TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomDropDownEdit(owner, in_place, properties_class) {}

// The control must leave the popup window before that window goes. Inside a destructor the virtual
// call reaches this class's RestorePopupControl, even if a descendant overrides it.
TcxCustomPopupEdit::~TcxCustomPopupEdit() {
  // The control survives on its own parent.
  if (DroppedDown()) RestorePopupControl();
}

bool TcxCustomPopupEdit::CanDropDown() { return EffectivePopupProperties()->PopupControl() != nullptr; }

TWinControl* TcxCustomPopupEdit::PopupFocusControl() {
  // A control that is not a TWinControl cannot take the focus, so the cast gives null for it.
  return dynamic_cast<TWinControl*>(EffectivePopupProperties()->PopupControl());
}

void TcxCustomPopupEdit::PopupContentSize(TSize& size) {
  TControl* c = EffectivePopupProperties()->PopupControl();
  size = c ? TSize(c->Width(), c->Height()) : TSize(0, 0);
}

void TcxCustomPopupEdit::PositionPopupContent(const TRect& r) {
  // Moves the control that is really in the popup, which need not be the one the property names by
  // now.
  if (TControl* c = shownControl_) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TcxCustomPopupEdit::DoInitPopup() {
  TControl* c = EffectivePopupProperties()->PopupControl();
  if (c) {
    // The popup may hold neither itself nor the editor or one of its parents.
    bool circular = c == PopupWindow();
    // Walks from the editor up through its parents. With the editor on a panel on a form, choosing
    // the panel or the form ends in the exception, while a neighbouring panel passes.
    for (TWinControl* p = this; p && !circular; p = p->Parent()) circular = p == c;
    if (circular) throw EcxEditError(LoadReplaceableResString(cxSEditCircularReference));
  }
  // Comes after the check, so a refused control has been neither saved nor moved.
  TcxCustomDropDownEdit::DoInitPopup();
}

void TcxCustomPopupEdit::SavePopupControlState() {
  TControl* c = EffectivePopupProperties()->PopupControl();
  if (!c) return;
  savedAlign_ = c->Align();
  if (auto* form = dynamic_cast<TCustomForm*>(c)) {
    savedBorderStyle_ = form->BorderStyle();
    form->SetBorderStyle(bsNone);
  }
  // Read after the border was taken off, so for a form these are the borderless bounds.
  // RestorePopupControl sets them before it gives the border back.
  savedBounds_ = c->BoundsRect();
  savedParent_ = c->Parent();
  savedVisible_ = c->Visible();
}

void TcxCustomPopupEdit::PositionPopupWindow() {
  TControl* c = EffectivePopupProperties()->PopupControl();
  // Positioning may run again while the popup is open. Without the comparison a second run would
  // save the popup window as the control's parent and lose the original state.
  if (c && shownControl_ != c) {
    SavePopupControlState();
    shownControl_ = c;
    c->SetParent(PopupWindow());
    c->SetVisible(true);
  }
  TcxCustomDropDownEdit::PositionPopupWindow();
  // Set after the inherited positioning; from here on the control fills the popup window's client
  // area.
  if (shownControl_) shownControl_->SetAlign(alClient);
}

void TcxCustomPopupEdit::RestorePopupControl() {
  TControl* c = shownControl_;
  // Cleared first, so a second call, for example from the destructor after closing, finds nothing
  // to do.
  shownControl_ = nullptr;
  // The pointer is compared before it is used: if the control was freed meanwhile, ComponentFreed
  // has set the property to null and c must not be touched.
  if (!c || c != EffectivePopupProperties()->PopupControl()) return;
  // Hidden during the move, so the steps in between do not show; the saved visibility comes back
  // last.
  c->SetVisible(false);
  if (PopupWindow()) PopupWindow()->SetActiveControl(nullptr);
  c->SetParent(savedParent_);
  // The alignment goes back before the bounds, because under alClient the parent would size the
  // control itself and override them.
  c->SetAlign(savedAlign_);
  c->SetBounds(savedBounds_.Left, savedBounds_.Top, savedBounds_.Width(), savedBounds_.Height());
  if (auto* form = dynamic_cast<TCustomForm*>(c)) form->SetBorderStyle(savedBorderStyle_);
  c->SetVisible(savedVisible_);
}

void TcxCustomPopupEdit::PopupWindowClosed() {
  RestorePopupControl();
  TcxCustomDropDownEdit::PopupWindowClosed();
}

void TcxCustomPopupEdit::ClosePopupDeferred(Byte reason) {
  SetCloseUpReason(reason);
  // Posting returns at once, so the popup does not close in the middle of the caller's own message
  // handling. Without a window handle just the reason is stored.
  if (PopupWindow() && PopupWindow()->HandleAllocated()) PostMessage(PopupWindow()->Handle(), DXM_CLOSEPOPUPWINDOW, 0, 0);
}

void InitializeCxPopupEdit() {
  InitUnit(
      "cxPopupEdit",
      [] {
        // The base editor's unit has to be ready before classes derived from it are registered.
        InitializeCxDropDownEdit();
        RegisterEditorClasses(TcxPopupEdit::StaticClass(), TcxPopupEditProperties::StaticClass(),
                              TcxEditRepositoryPopupItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryPopupItem));
      },
      [] { UnregisterEditorClasses(TcxPopupEditProperties::StaticClass()); });
}

}  // namespace korvan
