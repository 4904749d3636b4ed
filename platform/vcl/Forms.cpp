/*
 * Runs the form side of the library: reading a form from its text resource, showing, activating,
 * focusing, closing and destroying it, and the message loop, hints and exception reports around
 * it. A form enters the screen's list when constructed, InitializeForm then reads its text and
 * raises OnCreate, and from there messages reach it through Dispatch. Focus is recorded twice, by
 * the form for its own controls and by the screen for the form in use, and handlers may free a
 * form at many points, so code rechecks IsFreed or a weak reference after raising them.
 * Application and Screen exist only between the start and the shutdown steps of InitializeForms,
 * which has to run before a form is made.
 */
#include "vcl/Forms.h"

#include <algorithm>
#include <map>
#include <new>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Consts.h"
#include "vcl/FormReader.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Resources.h"

namespace korvan {

// Both globals are empty before the start step of InitializeForms and again during its shutdown
// step, which is why code reachable from destructors tests them before use.
TUnitObject<TApplication> Application{"The application object (Application)", "InitializeForms"};
TUnitObject<TScreen> Screen{"The screen object (Screen)", "InitializeForms"};

// ---- services for controls -----------------------------------------------------------------

void HandleControlException(TObject* sender) {
  // Must be called from inside a catch block: HandleException and the bare throw below both work
  // on the exception being handled. With no Application to report it, the exception goes on to the
  // caller.
  if (Application) {
    Application->HandleException(sender);
    return;
  }
  throw;
}

// Makes the two globals drop their raw pointers to a dying control: the application those for
// mouse and hint tracking, the screen those for active and focused controls and its entry in the
// form list.
void ApplicationControlDestroyed(TControl* control) {
  if (Application) Application->ControlDestroyed(control);
  if (Screen) Screen->ControlDestroyed(control);
}

namespace {
// Forms on the screen and the application's data modules, found by name.
TComponent* FindFormOrDataModule(const String& name) {
  // An empty name would otherwise match the first form that has no name.
  if (name.empty()) return nullptr;
  if (Screen)
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (SameText(Screen->Forms(i)->Name(), name)) return Screen->Forms(i);
  if (Application)
    for (Integer i = 0; i < Application->ComponentCount(); ++i)
      if (auto* d = dynamic_cast<TDataModule*>(Application->Components(i)); d && SameText(d->Name(), name)) return d;
  return nullptr;
}
// Registers the lookup while static objects are constructed, before InitializeForms can have run,
// so the function has to cope with empty globals.
struct FindGlobalRegistration {
  FindGlobalRegistration() { RegisterFindGlobalComponentProc(&FindFormOrDataModule); }
} findGlobalRegistration;

// Whether c is inside (or is) the control `within`, by the parent chain of c. Reads only c
// and its parents, so `within` may already be half destroyed.
bool IsWithin(TControl* c, const TControl* within) {
  while (c && c != within) c = c->Parent();
  // A null `within` gives false, because the walk then runs past the topmost parent and ends with
  // c null.
  return c && c == within;
}
}  // namespace

// Works without a screen too, falling back to the system arrow.
HCURSOR ScreenCursorHandle(TCursor cursor) {
  if (Screen) return Screen->Cursors(cursor);
  return LoadCursor(nullptr, IDC_ARROW);
}

TCursor ScreenCursor() { return Screen ? Screen->Cursor() : crDefault; }

// ---- form resources ------------------------------------------------------------------------

void RegisterFormResource(const String& name, const String& text) {
  RegisterResource(name, RT_RCDATA_NAME, text.data(), text.size());
}

bool FindFormResource(const String& name, String& text) { return FindResourceData(name, RT_RCDATA_NAME, text); }

// ---- published names -----------------------------------------------------------------------

struct TPublishedNames::TNames {
  // Setters and handlers are kept by name, so that names met in a form's text can be tied to
  // members of the object.
  std::map<String, std::function<void(TComponent*)>> fields;
  std::map<String, std::any> methods;
};

TPublishedNames::TPublishedNames() = default;
TPublishedNames::~TPublishedNames() = default;

// The table is allocated at the first binding, so an object that binds nothing carries only a null
// pointer. Binding the same name again replaces the setter.
void TPublishedNames::BindField(const String& name, std::function<void(TComponent*)> set) {
  if (names_ == nullptr) names_ = MakeOwned<TNames>();
  names_->fields[name] = std::move(set);
}

void TPublishedNames::BindMethod(const String& name, std::any handler) {
  if (names_ == nullptr) names_ = MakeOwned<TNames>();
  names_->methods[name] = std::move(handler);
}

// Scans the map instead of using find, since names match by SameText. False means that nothing was
// bound under the name, which leaves the caller to decide what that implies.
bool TPublishedNames::SetField(const String& name, TComponent* c) {
  if (names_ == nullptr) return false;
  for (auto& [n, set] : names_->fields) {
    if (SameText(n, name)) {
      set(c);
      return true;
    }
  }
  return false;
}

// An empty std::any stands for a name that has no handler.
std::any TPublishedNames::MethodAddress(const String& name) const {
  if (names_ == nullptr) return {};
  for (auto& [n, m] : names_->methods)
    if (SameText(n, name)) return m;
  return {};
}

bool TPublishedNames::HasMethod(const String& name) const {
  return names_ != nullptr && names_->methods.count(name) != 0;
}

// ---- scrolling container -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TScrollingWinControl) {
  p.Bool("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll);
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

// ---- forms ---------------------------------------------------------------------------------

namespace {
PTypeInfo BorderStyleType() {
  return EnumTypeInfo("TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
}
PTypeInfo PositionType() {
  return EnumTypeInfo("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                    "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
}
PTypeInfo FormStyleType() { return EnumTypeInfo("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}); }
PTypeInfo WindowStateType() { return EnumTypeInfo("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}); }
PTypeInfo BorderIconsType() {
  // The set type is built on the first call and kept, so later calls return the same pointer.
  static PTypeInfo t =
      SetTypeInfo("TBorderIcons", EnumTypeInfo("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
  return t;
}
PTypeInfo DefaultMonitorType() {
  return EnumTypeInfo("TDefaultMonitor", {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"});
}
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomForm) {
  p.Object("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl, TWinControl::StaticClass());
  p.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, BorderStyleType()).Default(bsSizeable);
  // In the order of the names in BorderIconsType, 7 is 1 + 2 + 4: system menu, minimize and
  // maximize are on, while biHelp, worth 8, is off.
  p.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons, BorderIconsType()).Default(7);
  // The client sizes go through their own setters, since while loading they have to be turned into
  // outer sizes before a window exists.
  p.Int("ClientHeight", &TCustomForm::ClientHeightProp, &TCustomForm::SetClientHeightProp);
  p.Int("ClientWidth", &TCustomForm::ClientWidthProp, &TCustomForm::SetClientWidthProp);
  p.Enum("DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor, DefaultMonitorType()).Default(dmActiveForm);
  p.Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, FormStyleType()).Default(fsNormal);
  p.Object("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon, TIcon::StaticClass());
  p.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
  p.Bool("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
  p.Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
  p.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, PositionType()).Default(poDefaultPosOnly);
  p.Bool("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  p.Int("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
  p.Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, WindowStateType()).Default(wsNormal);
  // While the form loads, this setter only records the wish, and InitializeForm acts on it after
  // OnCreate.
  p.Bool("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Default(false);
  p.Event("OnCreate", &TCustomForm::OnCreate);
  p.Event("OnDestroy", &TCustomForm::OnDestroy);
  p.Event("OnShow", &TCustomForm::OnShow);
  p.Event("OnHide", &TCustomForm::OnHide);
  p.Event("OnActivate", &TCustomForm::OnActivate);
  p.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Event("OnPaint", &TCustomForm::OnPaint);
  p.Event("OnClose", &TCustomForm::OnClose, "TCloseEvent");
  p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery, "TCloseQueryEvent");
}

namespace {
// A form belongs to the application: made before the components are started (InitializeKorvan,
// or InitializeForms alone), it raises ENotInitialized naming them, before anything of it is
// made, where starting the forms there would run the program on half of them until something
// else failed.
TComponent* OwnerOfForm(TComponent* owner) {
  (void)*Application;
  return owner;
}
}  // namespace

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(OwnerOfForm(owner)), canvas_(new TControlCanvas(*this)), icon_(new TIcon(*this)) {
  static_cast<TControlCanvas*>(canvas_.get())->SetControl(this);
  // The starting state is written straight into the fields: there is no window yet that would have
  // to be told.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  visible_ = false;
  left_ = 0;
  top_ = 0;
  width_ = 320;
  height_ = 240;
  color_ = clBtnFace;
  brush_->SetColor(color_);
  parentFont_ = false;
  font_->SetName("MS Sans Serif");
  // From here the screen holds a raw pointer to the form, which BeforeDestruction and the
  // destructor take back through RemoveForm.
  Screen->AddForm(this);
  // Does nothing while the application's window exists, and makes a new one if that window has
  // been destroyed.
  Application->CreateHandle();
}

// The window goes before the canvas because PaintWindow uses the canvas without testing it.
TCustomForm::~TCustomForm() {
  if (Screen) Screen->RemoveForm(this);
  DestroyHandle();
  // Destroying the children's windows may have focused one of them again (a popup closing
  // gives the focus back to its owner): the screen must not keep this form.
  if (Screen) Screen->RemoveForm(this);
  canvas_.reset();
}

// Clearing the main form is what ends TApplication::Run when the main form is freed. OnDestroy is
// skipped for a form freed while its text is still being read, as its OnCreate has not run either.
void TCustomForm::BeforeDestruction() {
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  if (!formState_.Contains(fsCreating)) DoDestroy();
  if (Screen) Screen->RemoveForm(this);
  TScrollingWinControl::BeforeDestruction();
}

// Reads the form's text, raises OnCreate, then shows the form if it asked to be visible. While
// fsCreating is set, SetVisible(true) only adds fsVisible, so the form does not appear half built.
// A class without a resource still gets its OnCreate.
void TCustomForm::InitializeForm() {
  formState_ += fsCreating;
  {
    // Also runs when reading throws, so a failed form does not stay marked as being created.
    Finally restore{[&] { formState_ -= fsCreating; }};
    String text;
    if (FindFormResource(ClassName(), text)) ReadFormText(text);
  }
  DoCreate();
  if (formState_.Contains(fsVisible)) {
    // The flag is cleared before Show so that the recorded wish is carried out once.
    formState_ -= fsVisible;
    Show();
  }
}

void TCustomForm::ReadFormText(const String& text) { ReadComponentFromText(this, text); }

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // SetActiveControl stores its value unchecked during loading, when parents and visibility may
  // not be set yet. The check is made up for here, and a control that cannot take the focus is
  // dropped.
  if (activeControl_ && !activeControl_->CanFocus()) activeControl_ = nullptr;
}

// The three members are plain pointers to components the form does not own through them, so they
// are cleared when one of those is removed.
void TCustomForm::Notification(TComponent* c, TOperation op) {
  TScrollingWinControl::Notification(c, op);
  if (op == opRemove) {
    if (c == activeControl_) activeControl_ = nullptr;
    if (c == focusedControl_) focusedControl_ = nullptr;
    if (c == popupParent_) popupParent_ = nullptr;
  }
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
// Reports a failing handler and carries on, so that the form is still destroyed. Without an
// Application, HandleControlException throws the exception on.
void TCustomForm::DoDestroy() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleControlException(this);
    }
  }
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
// The handler receives the action by reference, and what it leaves there decides what Close or
// CloseModal does next.
void TCustomForm::DoClose(TCloseAction& a) {
  if (OnClose) OnClose(this, a);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// Returns whether the form is still there after its handler, so a caller must stop on false. The
// flag changes before the handler runs: a nested request for the same state returns at once and
// raises no second event. This matters because both WM_ACTIVATE and the focus change in
// SetFocusedControl arrive here.
bool TCustomForm::ChangeActivation(bool active) {
  if (IsFreed()) return false;
  if (active_ == active) return true;
  active_ = active;
  if (active) Activate();
  else Deactivate();
  return !IsFreed();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  // The client size is measured under the old frame, then asked for again under the new style,
  // since it is the client area and not the outer size that the controls are laid out in. While
  // loading, the sizes come from the form's text.
  TRect cr = ClientRect();
  borderStyle_ = v;
  if (!IsLoading()) SetClientSize({cr.Width(), cr.Height()});
  // The border is decided in CreateParams, so an existing window has to be made anew.
  RecreateWnd();
}

// Only staying on top touches an existing window, and leaving that style puts it back among the
// ordinary ones. Without a window the style is just stored, and CreateParams applies it.
void TCustomForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  if (HandleAllocated()) SetWindowPos(Handle(), v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A hidden form only remembers the state. CMShowingChanged uses it when the form is shown.
void TCustomForm::SetWindowState(TWindowState v) {
  if (v == windowState_) return;
  windowState_ = v;
  if (HandleAllocated() && Showing())
    ShowWindow(Handle(), v == wsMaximized ? SW_SHOWMAXIMIZED : v == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
}

// Turns the form's properties into window styles. ClientRect also calls this to compute the frame
// of a form without a window, so it must not need a handle. For example, bsSingle with the default
// icons gives a caption, a thin border, the system menu and both boxes, while bsDialog with the
// same icons gets only the system menu.
void TCustomForm::CreateParams(TCreateParams& p) {
  TScrollingWinControl::CreateParams(p);
  p.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS);
  p.Style |= WS_CLIPCHILDREN;
  // The owner window: the popup parent when given, else the main form (secondary forms stay
  // above it and go with it), else none.
  p.WndParent = nullptr;
  if (popupParent_ && popupParent_->HandleAllocated()) p.WndParent = popupParent_->Handle();
  else if (Application && Application->MainForm() && Application->MainForm() != this &&
           Application->MainForm()->HandleAllocated())
    p.WndParent = Application->MainForm()->Handle();
  switch (borderStyle_) {
    case bsNone: p.Style |= WS_POPUP; break;
    case bsSingle: case bsToolWindow: p.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: case bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: p.Style |= WS_POPUP | WS_CAPTION; p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE; break;
  }
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) p.Style |= WS_SYSMENU;
    // Dialogs and tool windows get no minimize or maximize box, even when BorderIcons asks for
    // them.
    if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
      if (borderIcons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  p.WinClassName = "TForm";
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // The window may have been given a different client area than assumed without it.
  Realign();
}

TRect TCustomForm::ClientRect() {
  // With a window the system's answer counts. Without one the frame is found by growing an empty
  // rectangle: if it becomes -8 to 8 it is 16 wide, and a form 320 wide has a client width of 304.
  // A form smaller than its frame gives 0 and not a negative size.
  if (HandleAllocated()) return TScrollingWinControl::ClientRect();
  TCreateParams p;
  CreateParams(p);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  return Rect(0, 0, std::max(0, width_ - frame.Width()), std::max(0, height_ - frame.Height()));
}

void TCustomForm::SetClientWidthProp(Integer v) {
  if (IsLoading()) {
    // Set directly: the frame is known from the styles, the window need not exist.
    TRect cr = ClientRect();
    // Keeps the frame and swaps the client part: width 320 with client width 304 and v = 400 gives
    // 320 - 304 + 400 = 416. The sum is made in 64 bits so that extreme values from the text
    // cannot overflow before they are clamped.
    width_ = ClampCoord(Int64(width_) - cr.Width() + v);
    return;
  }
  SetClientWidth(v);
}

void TCustomForm::SetClientHeightProp(Integer v) {
  if (IsLoading()) {
    TRect cr = ClientRect();
    // The same exchange as for the width, with the caption now part of the frame.
    height_ = ClampCoord(Int64(height_) - cr.Height() + v);
    return;
  }
  SetClientHeight(v);
}

// Only records the wish while the form is created or loaded; InitializeForm carries it out later.
void TCustomForm::SetVisible(bool v) {
  if (formState_.Contains(fsCreating) || IsLoading()) {
    if (v) formState_ += fsVisible;
    else formState_ -= fsVisible;
    return;
  }
  if (v == visible_) {
    // Asking a visible form to be visible brings it to the front.
    if (v && HandleAllocated()) BringWindowToTop(Handle());
    return;
  }
  TScrollingWinControl::SetVisible(v);
}

// SetVisible may have done no more than record the wish, in which case there may be no window to
// raise yet.
void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) BringWindowToTop(Handle());
}

// Places the form at its first showing only, so a form the user has moved comes back where it was
// left. Positions other than the centred ones leave the bounds as they are.
void TCustomForm::ApplyPosition() {
  if (positioned_) return;
  positioned_ = true;
  TRect area = Screen->WorkAreaRect();
  TCustomForm* anchor = nullptr;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      // Halves the space left over: in a work area from 0 to 1920 a form 320 wide gets Left =
      // (1920 - 320) / 2 = 800.
      SetBounds(area.Left + (area.Width() - width_) / 2, area.Top + (area.Height() - height_) / 2, width_, height_);
      break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      // The cast gives null for an owner that is not a form, such as the application. Then, and
      // when the main form would be centred on itself, the work area serves instead.
      anchor = position_ == poMainFormCenter ? Application->MainForm() : dynamic_cast<TCustomForm*>(Owner());
      if (anchor && anchor != this) {
        SetBounds(anchor->Left() + (anchor->Width() - width_) / 2, anchor->Top() + (anchor->Height() - height_) / 2,
                  width_, height_);
      } else {
        SetBounds(area.Left + (area.Width() - width_) / 2, area.Top + (area.Height() - height_) / 2, width_, height_);
      }
      break;
    default:
      break;
  }
}

// OnShow comes before the placing, so a size set by its handler counts when the form is centred.
// The window is shown before it is activated and focused. On hiding, OnHide runs while the window
// is still on the screen.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (Showing()) {
    DoShow();
    ApplyPosition();
    int cmd = windowState_ == wsMaximized ? SW_SHOWMAXIMIZED : windowState_ == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    ShowWindow(Handle(), cmd);
    if (formStyle_ == fsStayOnTop)
      SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(Handle());
    SetWindowFocus();
  } else {
    DoHide();
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

void TCustomForm::SetWindowFocus() {
  if (!HandleAllocated()) return;
  if (!activeControl_) {
    // The first control in tab order takes the focus, as when the form is first shown.
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) activeControl_ = first;
  }
  // When the active control cannot take the focus, the form's own window gets it, so the keyboard
  // input still arrives at this form.
  HWND target = activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle() : Handle();
  ::korvan::SetFocus(target);
}

// Makes c the control that has the focus whenever the form is active. Outside loading, c must lie
// in this form, not be the form itself, and be able to take the focus. Null is allowed: on an
// active form SetWindowFocus then picks the first control in tab order.
void TCustomForm::SetActiveControl(TWinControl* c) {
  if (c == activeControl_) return;
  if (IsLoading()) {
    activeControl_ = c;
    return;
  }
  if (c && (c == static_cast<TWinControl*>(this) || GetParentForm(c) != this || !c->CanFocus()))
    throw EInvalidOperation(vcl_consts::SCannotFocus);
  activeControl_ = c;
  // An inactive form only remembers the control, so that setting it does not pull the focus away
  // from another form.
  if (active_ && HandleAllocated()) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* c) {
  // Read before the call, because SetActiveControl moves the focus itself on an active form. Only
  // a form that was inactive needs activating here, and one that is not showing just keeps the
  // control for later.
  bool wasActive = active_;
  SetActiveControl(c);
  if (!wasActive && HandleAllocated() && Showing()) {
    SetActiveWindow(Handle());
    SetWindowFocus();
  }
}

// Carries out a focus change: deactivates the old form, activates this one, sends CM_EXIT and
// CM_ENTER along the parent chain and then tells the screen. False means that a handler freed the
// control or moved the focus elsewhere, so the caller must not go on with c.
bool TCustomForm::SetFocusedControl(TWinControl* c) {
  if (c != this) activeControl_ = c;
  else activeControl_ = nullptr;
  // A nested call for a control already being focused succeeds at once, so a handler setting the
  // focus to the same control does not start the exchange again.
  if (c->ControlState().Contains(csFocusing)) return true;
  c->ControlState() += csFocusing;
  // The cleanup below goes through this reference, since a handler may free c before it runs.
  TWeakRef<TWinControl> guard(c);
  {
    Finally clear{[&] { if (guard) c->ControlState() -= csFocusing; }};
    if (Screen->focusedForm_ != this) {
      TCustomForm* old = Screen->focusedForm_;
      // Set before either message is sent, so a handler that changes the focus again finds this
      // form already recorded and does not repeat the change of forms.
      Screen->focusedForm_ = this;
      if (old) old->Perform(CM_DEACTIVATE);
      Perform(CM_ACTIVATE);
      // The handlers of either form may have freed this one (which encloses the control) or the
      // control.
      if (!guard || c->IsFreed()) return false;
    }
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ != c) {
      // Leaves controls from the inside out until one encloses c. Going from an edit in panel A to
      // an edit in panel B, the first edit gets CM_EXIT, then panel A, and the loop stops at the
      // form holding both. The record moves to the parent before each message, so handlers see the
      // control as already left.
      while (focusedControl_ && !focusedControl_->ContainsControl(c)) {
        TWinControl* leaving = focusedControl_;
        focusedControl_ = focusedControl_->Parent();
        leaving->Perform(CM_EXIT);
        if (!guard || c->IsFreed()) return false;
      }
      while (focusedControl_ != c) {
        // A handler that moved the focus elsewhere meanwhile has ended this change.
        if (!focusedControl_ || !focusedControl_->ContainsControl(c)) return false;
        // Climbs from c to the direct child of the control reached so far, so entering goes from
        // the outside in: in the same example panel B gets CM_ENTER first, then its edit.
        TWinControl* t = c;
        while (t->Parent() != focusedControl_) t = t->Parent();
        focusedControl_ = t;
        t->Perform(CM_ENTER);
        if (!guard || c->IsFreed()) return false;
      }
      Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<NativeInt>(c));
    }
  }
  // The screen hears of the change last, after the handlers. Focus on the form's own window is
  // reported as no active control.
  Screen->SetActive(this, c == this ? nullptr : c);
  return true;
}

void TCustomForm::DefocusControl(TWinControl* c, bool removing) {
  // For a control being removed the record jumps to its parent without CM_EXIT, so the next focus
  // change starts from there.
  if (removing && c->ContainsControl(focusedControl_)) focusedControl_ = c->Parent();
  if (c->ContainsControl(activeControl_)) {
    TWinControl* next = nullptr;
    if (!removing && !ComponentState().Contains(csDestroying)) next = nullptr;
    activeControl_ = next;
    if (c->HandleAllocated() && (c->Focused() || (activeControl_ == nullptr && HandleAllocated() && GetFocus() && IsChild(c->Handle(), GetFocus()))))
      if (HandleAllocated()) ::korvan::SetFocus(Handle());
  }
}

// Clears the pointers to controls inside a dying one without sending messages. The focus record
// falls back to the parent of c if that still lies in this form, and otherwise to null, from which
// SetFocusedControl starts again at the form.
void TCustomForm::ForgetControl(TControl* c) {
  if (IsWithin(activeControl_, c)) activeControl_ = nullptr;
  if (IsWithin(focusedControl_, c)) {
    TWinControl* p = c->Parent();
    focusedControl_ = p && IsWithin(p, this) ? p : nullptr;
  }
}

// Only the active form passes the message on, with the sender in LParam so that the receiver can
// tell who asked.
void TCustomForm::SendCancelMode(TControl* sender) {
  if (active_ && activeControl_) activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<NativeInt>(sender));
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  // A form its handler freed is gone: there is nothing left to close.
  return can && !IsFreed();
}

// Asks OnCloseQuery, then lets OnClose choose the action, with hiding as the default. For the main
// form, whatever action other than caNone is chosen ends the program, caMinimize included.
void TCustomForm::Close() {
  if (formState_.Contains(fsModal)) {
    // A modal form is not closed here: the result makes the loop in ShowModal call CloseModal,
    // which asks the handlers.
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone || IsFreed()) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

void TCustomForm::Release() {
  // Freeing is put off through the queue, so that handlers of this form still running can return
  // before it goes. Dispatch frees it on CM_RELEASE. A form without a window cannot receive the
  // message and is freed at once.
  if (HandleAllocated()) PostMessage(Handle(), CM_RELEASE, 0, 0);
  else Free();
}

// Decides whether a modal result stands. If OnCloseQuery refuses, OnClose chooses caNone or a
// handler throws, the result goes back to mrNone and the loop in ShowModal continues. With caFree
// the release is posted, and the result stays so that the loop ends.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (IsFreed()) return;
    if (action == caNone) modalResult_ = mrNone;
    else if (action == caFree) Release();
  } catch (...) {
    modalResult_ = mrNone;
    Application->HandleException(this);
  }
}

// Runs a message loop of its own until the form has a result, and returns that result, or mrNone
// if the form was freed meanwhile. The form must be hidden, enabled and not modal already.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal)) throw EInvalidOperation(vcl_consts::SCannotShowModal);
  // Another window may hold the mouse, for instance during a button press. It is told to give up
  // before its form is disabled.
  if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  // In use for the loop: a handler that frees the form (its OnShow, OnActivate, a button's
  // OnClick...) ends the loop, and the form stays whole until the loop is over.
  TInUse modal(this);
  Application->ModalStarted();
  formState_ += fsModal;
  // Remembered before Show moves the activation to this form.
  HWND activeWindow = GetActiveWindow();
  // Every other enabled top-level form is disabled while this one is up.
  std::vector<TWeakRef<TCustomForm>> disabled;
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    // Only forms enabled at this moment are recorded, which keeps nested dialogs apart: if A opens
    // B modally and B opens C, A is already disabled when C starts, so the end of C enables B and
    // leaves A for the end of B.
    if (f != this && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
      EnableWindow(f->Handle(), FALSE);
      disabled.emplace_back(f);
    }
  }
  // Declared after `modal`, so it runs before that is released, and the form's members can still
  // be written here even if a handler freed the form. The other forms are enabled before one is
  // activated, so that it can take input at once.
  Finally restore{[&]() {
    for (auto& w : disabled)
      if (TCustomForm* f = w.Get(); f && f->HandleAllocated()) EnableWindow(f->Handle(), TRUE);
    if (activeWindow && IsWindow(activeWindow) && IsWindowVisible(activeWindow)) {
      SetActiveWindow(activeWindow);
    } else if (TCustomForm* main = Application->MainForm();
               main && main != this && main->HandleAllocated() && IsWindowVisible(main->Handle())) {
      // The window active before (a drop-down that opened this dialog) is gone: the main form
      // takes the activation back instead of leaving no window active.
      SetActiveWindow(main->Handle());
    }
    formState_ -= fsModal;
    Application->ModalFinished();
  }};
  TModalResult result = mrNone;
  try {
    Show();
    // Reset after Show, so a result left from an earlier run, or set while the form was being
    // shown, does not end the loop.
    modalResult_ = mrNone;
    while (!IsFreed() && modalResult_ == mrNone) {
      Application->HandleMessage();
      if (IsFreed()) break;
      // When the program is ending, the dialog is cancelled without asking its handlers. Other
      // results have to pass CloseModal, which may set them back to mrNone.
      if (Application->Terminated()) modalResult_ = mrCancel;
      else if (modalResult_ != mrNone) CloseModal();
    }
    if (!IsFreed()) {
      result = modalResult_;
      Hide();
    }
  } catch (...) {
    // An exception that gets out of the loop closes the dialog, and the caller receives it after
    // `restore` has run.
    if (!IsFreed()) Hide();
    throw;
  }
  return result;
}

// Lends the paint context to the canvas for one call. The canvas gives up its own handle first,
// and the borrowed one is taken away even when OnPaint throws, because it is the caller's and may
// not outlive the call.
void TCustomForm::PaintWindow(HDC dc) {
  auto* cc = static_cast<TControlCanvas*>(canvas_.get());
  cc->FreeHandle();
  canvas_->Lock();
  canvas_->SetHandle(dc);
  {
    Finally restore{[&] { canvas_->SetHandle(nullptr); canvas_->Unlock(); }};
    Paint();
  }
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::CMDialogKey(TMessage& m) {
  // GetKeyState is negative while a key is down, so this block runs only with Alt up. The tests on
  // Control and Shift below read the same way.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (m.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Shift up means forward. Ctrl+Tab does not come here but goes to the inherited
          // handling. A result of 1 reports the key as used up.
          SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
          m.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (activeControl_ && activeControl_->Parent()) {
          // Arrows move among the children of the active control's own parent, right and down
          // forwards, left and up backwards, whereas Tab goes through the whole form.
          activeControl_->Parent()->SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
          m.Result = 1;
          return;
        }
        break;
      default:
        break;
    }
  }
  TScrollingWinControl::CMDialogKey(m);
}

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_SIZE:
      // The window state follows the window (its caption buttons, a double click on the
      // caption, the window manager).
      if (Showing()) {
        // Written to the field and not through SetWindowState, which would call ShowWindow again
        // for a change the window has already made. Forms that are not showing keep the state
        // waiting for their first showing.
        if (m.WParam == SIZE_MAXIMIZED) windowState_ = wsMaximized;
        else if (m.WParam == SIZE_MINIMIZED) windowState_ = wsMinimized;
        else if (m.WParam == SIZE_RESTORED) windowState_ = wsNormal;
      }
      TScrollingWinControl::Dispatch(m);
      return;
    case CM_RELEASE:
      // Return at once afterwards: the form may no longer exist.
      Free();
      return;
    case WM_NEXTDLGCTL:
      // LParam 0: WParam 0 the next control in tab order, else the previous one; otherwise
      // WParam is the window to focus.
      if (LOWORD(uintptr_t(m.LParam)) == 0) {
        // Zero in WParam means forwards, so the comparison directly gives the direction SelectNext
        // expects.
        SelectNext(activeControl_, m.WParam == 0, true);
      } else if (auto* c = dynamic_cast<TWinControl*>(FindControl(reinterpret_cast<HWND>(m.WParam)))) {
        if (c->CanFocus()) c->SetFocus();
      }
      return;
    case CM_ACTIVATE:
      ChangeActivation(true);
      return;
    case CM_DEACTIVATE:
      ChangeActivation(false);
      return;
    case WM_ACTIVATE:
      // The inherited handling focuses a control, which may activate the form and raise its
      // handlers: one that frees the form ends the activation.
      TScrollingWinControl::Dispatch(m);
      // The focus is set only if the form survived its OnActivate, which is what the result of
      // ChangeActivation says.
      if (LOWORD(m.WParam) == WA_INACTIVE) ChangeActivation(false);
      else if (ChangeActivation(true)) SetWindowFocus();
      return;
    default:
      TScrollingWinControl::Dispatch(m);
  }
}

// ---- data module ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TDataModule) {
  p.Event("OnCreate", &TDataModule::OnCreate);
  p.Event("OnDestroy", &TDataModule::OnDestroy);
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {}

// As for a form, the text is read before OnCreate, so the handler finds the components in place.
// With no resource only OnCreate runs.
void TDataModule::InitializeForm() {
  String text;
  if (FindFormResource(ClassName(), text)) ReadComponentFromText(this, text);
  if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
  // Raised before the inherited step, so the handler still finds the module whole.
  if (OnDestroy) OnDestroy(this);
  TComponent::BeforeDestruction();
}

// ---- screen --------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TMonitor)

TRect TMonitor::BoundsRect() const {
  MONITORINFO mi;
  // When the monitor cannot be queried, the size of the primary screen at the origin stands in.
  if (!GetMonitorInfo(handle_, &mi)) return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return mi.rcMonitor;
}

TRect TMonitor::WorkareaRect() const {
  MONITORINFO mi;
  // Falls back to the full bounds, which has a fallback of its own.
  if (!GetMonitorInfo(handle_, &mi)) return BoundsRect();
  return mi.rcWork;
}

bool TMonitor::Primary() const {
  MONITORINFO mi;
  return GetMonitorInfo(handle_, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

KORVAN_IMPLEMENT_CLASS(TScreen)

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), hintFont_(new TFont(*this)), menuFont_(new TFont(*this)), iconFont_(new TFont(*this)) {
  hintFont_->SetColor(clInfoText);
  menuFont_->SetColor(clMenuText);
}

TScreen::~TScreen() = default;

// A cursor other than crDefault is set at once. For crDefault the window under the mouse is sent
// WM_SETCURSOR, as though the mouse had moved in its client area, and chooses its own.
void TScreen::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  if (v != crDefault) {
    ::korvan::SetCursor(Cursors(v));
  } else {
    // Let the window under the mouse choose its cursor again.
    POINT p;
    GetCursorPos(&p);
    if (HWND w = WindowFromPoint(p)) SendMessage(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    else ::korvan::SetCursor(Cursors(crArrow));
  }
}

// Registered cursors are searched first, so SetCursors can replace a standard one. Ids known to
// neither give the arrow, and crNone gives null, which shows no cursor.
HCURSOR TScreen::Cursors(TCursor id) {
  for (const auto& [cursor, handle] : cursors_)
    if (cursor == id) return handle;
  const char* name = IDC_ARROW;
  switch (id) {
    case crCross: name = IDC_CROSS; break;
    case crIBeam: name = IDC_IBEAM; break;
    case crSizeNESW: name = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: name = IDC_SIZENS; break;
    case crSizeNWSE: name = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: name = IDC_SIZEWE; break;
    case crUpArrow: name = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: name = IDC_WAIT; break;
    case crNo: case crNoDrop: name = IDC_NO; break;
    case crAppStart: name = IDC_APPSTARTING; break;
    case crHelp: name = IDC_HELP; break;
    case crHandPoint: name = IDC_HAND; break;
    case crSizeAll: name = IDC_SIZEALL; break;
    case crNone: return nullptr;
    default: break;
  }
  return LoadCursor(nullptr, name);
}

// An earlier entry for the id is removed first, and a null handle stops there, which brings back
// the standard cursor. The replaced handle is not destroyed here. crDefault cannot be given a
// handle.
void TScreen::SetCursors(TCursor id, HCURSOR handle) {
  if (id == crDefault) return;
  auto it = std::find_if(cursors_.begin(), cursors_.end(), [id](const auto& c) { return c.first == id; });
  if (it != cursors_.end()) cursors_.erase(it);
  if (handle) cursors_.emplace_back(id, handle);
}

void TScreen::AddForm(TCustomForm* f) {
  if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) forms_.push_back(f);
}

// May be called repeatedly for the same form, as its destruction does. A form that is no longer
// listed does no harm.
void TScreen::RemoveForm(TCustomForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  if (activeCustomForm_ == f) activeCustomForm_ = nullptr;
  if (focusedForm_ == f) focusedForm_ = nullptr;
  // Walks up the parents of activeControl_, so that pointer must still be valid. ControlDestroyed
  // clears it before calling here when the control lies in the dying one.
  if (activeControl_ && GetParentForm(activeControl_) == f) activeControl_ = nullptr;
}

namespace {
// Has every form inside `w` drop `c` as its active or focused control.
void ForgetControlInFormsWithin(TWinControl* w, TControl* c) {
  // Goes down through the windowed children at every depth, as a form may be nested inside other
  // controls.
  for (Integer i = 0; i < w->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(w->Controls(i))) {
      if (auto* f = dynamic_cast<TCustomForm*>(child)) f->ForgetControl(c);
      ForgetControlInFormsWithin(child, c);
    }
}
}  // namespace

void TScreen::ControlDestroyed(TControl* c) {
  // A form's active and focused controls lie within it, so only a form that encloses the
  // control or lies within it may hold one within it: those are asked, not every form, which
  // made n forms freed one after another quadratic (held ones among them).
  for (TControl* p = c; p != nullptr; p = p->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(p)) f->ForgetControl(c);
  // The loop above covered the forms around c. This covers those inside it.
  if (auto* w = dynamic_cast<TWinControl*>(c)) ForgetControlInFormsWithin(w, c);
  if (IsWithin(activeControl_, c)) activeControl_ = nullptr;
  // A form freed while in use (withdrawn, held) is gone for every observer at once: it leaves
  // the screen's list of forms now, not when it ends.
  if (auto* f = dynamic_cast<TCustomForm*>(c)) RemoveForm(f);
}

void TScreen::SetActive(TCustomForm* form, TWinControl* control) {
  bool formChanged = form != activeCustomForm_;
  bool controlChanged = control != activeControl_;
  // Both fields change before either event is raised, so each handler sees the new form and the
  // new control together.
  activeCustomForm_ = form;
  activeControl_ = control;
  if (controlChanged && OnActiveControlChange) OnActiveControlChange(this);
  if (formChanged && OnActiveFormChange) OnActiveFormChange(this);
}

TRect TScreen::WorkAreaRect() const {
  RECT r;
  // If the system does not give the area without the task bar, the whole desktop is used.
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0)) return DesktopRect();
  return r;
}

// Replaces the list and the TMonitor objects in it, so a pointer from an earlier call should not
// be kept. MonitorCount and MonitorFromPoint come here each time, Monitors only when the list is
// empty.
void TScreen::RefreshMonitors() {
  monitors_.clear();
  std::vector<HMONITOR> seen;
  // Probe the desktop for distinct monitors: the primary one first.
  HMONITOR primary = ::korvan::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (primary) seen.push_back(primary);
  Integer w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (w <= 0) w = Width();
  if (h <= 0) h = Height();
  // Probes points an eighth of the desktop apart: at 1920 wide, x takes 0, 240 and so on up to
  // 1680. The lower limit of 1 keeps the step from becoming 0 on a size under 8, which would loop
  // forever.
  for (Integer y = 0; y < h; y += std::max(1, h / 8))
    for (Integer x = 0; x < w; x += std::max(1, w / 8)) {
      HMONITOR m = ::korvan::MonitorFromPoint({x, y}, MONITOR_DEFAULTTONULL);
      if (m && std::find(seen.begin(), seen.end(), m) == seen.end()) seen.push_back(m);
    }
  for (size_t i = 0; i < seen.size(); ++i) monitors_.push_back(MakeOwned<TMonitor>(Integer(i), seen[i]));
}

Integer TScreen::MonitorCount() {
  RefreshMonitors();
  return Integer(monitors_.size());
}

TMonitor* TScreen::Monitors(Integer i) {
  if (monitors_.empty()) RefreshMonitors();
  // The index is checked against the list as it stands, and one out of range raises EListError.
  if (i < 0 || i >= Integer(monitors_.size())) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return monitors_[size_t(i)].get();
}

TMonitor* TScreen::MonitorFromPoint(TPoint p) {
  HMONITOR h = ::korvan::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
  RefreshMonitors();
  for (auto& m : monitors_)
    if (m->Handle() == h) return m.get();
  // If the handle is not among the monitors found, the first one serves, and an empty list gives
  // null.
  return monitors_.empty() ? nullptr : monitors_[0].get();
}

TMonitor* TScreen::MonitorFromRect(const TRect& r) {
  // The monitor is chosen by the centre of the rectangle, so one lying across two monitors belongs
  // to the one holding its middle.
  return MonitorFromPoint({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// Filled on first use and kept by the screen, so the caller must not free it. The list is fixed
// and not read from the system.
TStrings* TScreen::Fonts() {
  if (!fonts_) {
    fonts_ = MakeOwned<TStringList>(*this);
    // The names forms use; each maps to an installed family.
    for (const char* n : {"Arial", "Courier New", "MS Sans Serif", "MS UI Gothic", "Segoe UI", "Tahoma",
                          "Times New Roman", "ＭＳ ゴシック", "ＭＳ Ｐゴシック"})
      fonts_->Add(n);
  }
  return fonts_.get();
}

// ---- application ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TApplication)

TApplication::TApplication(TComponent* owner) : TComponent(owner) { CreateHandle(); }

TApplication::~TApplication() {
  if (hintWindow_) {
    THintWindow* h = hintWindow_;
    // Cleared before Free, so code that runs during the destruction and calls CancelHint finds no
    // hint window.
    hintWindow_ = nullptr;
    h->Free();
  }
  if (handle_ && IsWindow(handle_)) DeallocateHWnd(handle_);
}

void TApplication::Initialize() {}

// Makes a form owned by the application and stores it through ref before InitializeForm, so
// handlers run by the loading can already use the program's form variable. If the loading fails,
// the variable is set back to null, the form is freed and the exception goes on.
void TApplication::CreateForm(TClass cls, void* ref) {
  auto* f = dynamic_cast<TCustomForm*>(cls->Create(this));
  if (!f) throw EInvalidCast("Invalid class typecast");
  *static_cast<TCustomForm**>(ref) = f;
  try {
    f->InitializeForm();
  } catch (...) {
    *static_cast<TCustomForm**>(ref) = nullptr;
    f->Free();
    throw;
  }
  // The first form that loads successfully becomes the main form. During its own OnCreate,
  // MainForm is therefore still null.
  if (!mainForm_) mainForm_ = f;
}

// Runs until Terminate is called or the main form is gone, and returns at once if there is none.
// Exceptions are caught for each message, so a failing handler does not end the program.
void TApplication::Run() {
  terminated_ = false;
  if (mainForm_ && showMainForm_) mainForm_->Show();
  while (!terminated_ && mainForm_) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  // The flag alone would not wake a thread sitting in WaitMessage; the quit message does, and
  // ProcessMessage then sets the flag again.
  PostQuitMessage(0);
}

bool TApplication::IsKeyMsg(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  // Keys go to the window that has captured the mouse, if there is one, and otherwise to the
  // window addressed. The loop below climbs until a window belongs to a control, since the inner
  // windows of a control may not be known themselves.
  HWND wnd = GetCapture();
  if (!wnd) wnd = msg.hwnd;
  TControl* c = nullptr;
  while (wnd && !(c = FindControl(wnd))) wnd = GetParent(wnd);
  if (!c) return false;
  // The control gets the message moved up by CN_BASE, which sets this first offer apart from the
  // normal delivery. A result other than 0 means that the key is used up.
  return c->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::IsHintMsg(MSG& msg) {
  if (hintActive_ && ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                      msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                      msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN || msg.message == WM_ACTIVATE))
    CancelHint();
  // A key or click only removes the hint and still goes on to its window, so the answer is false
  // in each case.
  return false;
}

bool TApplication::PreProcessMessage(MSG& msg) {
  // While a menu is being tracked, its messages are left to the menu.
  if (menuTracking_ > 0) return false;
  IsHintMsg(msg);
  // A drag in progress has the first claim, so a key it uses does not reach the controls.
  if (TDragManager::Instance().HandleMessage(msg)) return true;
  return IsKeyMsg(msg);
}

bool TApplication::ProcessMessage(MSG& msg) {
  // Key and drag messages were already handled on their way out of the queue (see the
  // message hook installed by InitializeForms); those come back as WM_NULL.
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    // Quitting counts as a processed message. The loops end because they test the flag, not
    // because of this result.
    terminated_ = true;
    return true;
  }
  if (msg.message == WM_NULL) return true;
  TranslateMessage(&msg);
  DispatchMessage(&msg);
  return true;
}

// Works off what is waiting and returns without idling when the queue is empty. Handlers run
// inside this call, so a caller's objects may change or go during it.
void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  // Either handles one message or idles, and idling may block until the next message comes.
  if (!ProcessMessage(msg)) Idle(msg);
}

bool TApplication::DoIdle() {
  DoMouseIdle();
  // Stays true without a handler, which lets the thread sleep. A handler that sets it to false is
  // called again without waiting.
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  return done;
}

void TApplication::Idle(const MSG&) {
  bool done = true;
  try {
    done = DoIdle();
  } catch (...) {
    HandleException(this);
  }
  // Not waiting after Terminate lets the loop see the flag at once.
  if (done && !terminated_) WaitMessage();
}

// Works out on idle which control the mouse is over and raises enter, leave and the start of a
// hint when that changes.
void TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  TControl* c = FindDragTarget(p, true);
  if (c != mouseControl_) {
    TControl* old = mouseControl_;
    mouseControl_ = c;
    if (old) old->Perform(CM_MOUSELEAVE);
    // Compared again because the CM_MOUSELEAVE handler may have destroyed c, in which case
    // ControlDestroyed has cleared mouseControl_.
    if (c && mouseControl_ == c) c->Perform(CM_MOUSEENTER);
    // A hint follows the control under the mouse.
    if (hintActive_) CancelHint();
    hintControl_ = nullptr;
    if (c && showHint_ && c->ShowHint() && !c->Hint().empty() && Active()) {
      hintControl_ = c;
      // Kind 1 is the pause before a hint appears; HintTimerExpired then shows it.
      StartHintTimer(hintPause_, 1);
    }
  }
}

// Mouse and hint tracking hold raw pointers, which must be gone before the control is. A hint
// shown or pending for it is cancelled.
void TApplication::ControlDestroyed(TControl* c) {
  if (mouseControl_ == c) mouseControl_ = nullptr;
  if (hintControl_ == c) {
    hintControl_ = nullptr;
    CancelHint();
  }
}

void TApplication::CreateHandle() {
  if (handle_ && IsWindow(handle_)) return;
  // The window procedure keeps `this`, so the window must not outlive the object; the destructor
  // destroys it.
  handle_ = AllocateHWnd([this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return WndProc(w, m, wp, lp); });
  active_ = true;
}

// Both waits share timer 1, so starting one ends the other: kind 1 waits to show a hint, kind 2
// waits to hide it, and 0 means that no timer runs. A time below 1 ms is raised to 1.
void TApplication::StartHintTimer(Integer ms, int kind) {
  StopHintTimer();
  CreateHandle();
  hintTimerKind_ = kind;
  SetTimer(handle_, 1, UINT(std::max(ms, 1)), nullptr);
}

void TApplication::StopHintTimer() {
  if (hintTimerKind_) KillTimer(handle_, 1);
  hintTimerKind_ = 0;
}

void TApplication::HintTimerExpired() {
  // Copied first, because StopHintTimer sets the kind to 0. The stop is needed since a system
  // timer keeps firing until it is killed.
  int kind = hintTimerKind_;
  StopHintTimer();
  if (kind == 1) {
    POINT p;
    GetCursorPos(&p);
    ActivateHint(p);
  } else if (kind == 2) {
    CancelHint();
  }
}

// Null means the standard THintWindow. A program can set its own descendant here before the first
// hint is shown.
TClass HintWindowClass = nullptr;

THintWindow* CreateHintWindow(TComponent* owner) {
  // A class that is no THintWindow or is abstract is passed over, and the standard window is made.
  if (HintWindowClass && HintWindowClass->InheritsFrom(THintWindow::StaticClass()) && !HintWindowClass->IsAbstract())
    if (auto* w = dynamic_cast<THintWindow*>(HintWindowClass->Create(owner))) return w;
  return new THintWindow(owner);
}

// Shows the hint if nobody objects: the control may refuse by answering CM_HINTSHOW with a value
// other than 0 or may change the details in info, then OnShowHint has its say, and an empty text
// shows nothing.
void TApplication::ActivateHint(TPoint cursorPos) {
  TControl* c = hintControl_ ? hintControl_ : FindDragTarget(cursorPos, true);
  if (!c || !showHint_) return;
  THintInfo info{c, cursorPos, c->ClientRect(), c->Hint(), hintHidePause_, 0};
  info.HintStr = GetShortHint(info.HintStr);
  bool canShow = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<NativeInt>(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.empty()) return;
  // Made for the first hint and reused for later ones.
  if (!hintWindow_) {
    hintWindow_ = CreateHintWindow(nullptr);
    hintWindow_->SetColor(hintColor_);
  }
  TRect r = hintWindow_->CalcHintRect(Screen->Width(), info.HintStr);
  Integer cy = GetSystemMetrics(SM_CYCURSOR);
  // Placed below the cursor so that it is not covered: with the cursor at y = 300 and 32 high, the
  // top is 332. A height of 0 from the system is replaced by 20.
  r = Bounds(info.CursorPos.X, info.CursorPos.Y + (cy > 0 ? cy : 20), r.Width(), r.Height());
  hintWindow_->ActivateHint(r, info.HintStr);
  hintActive_ = true;
  SetHint(GetLongHint(c->Hint()));
  // Without a positive timeout the hint stays until something calls CancelHint.
  if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, 2);
}

void TApplication::CancelHint() {
  StopHintTimer();
  // Only the system window goes; the object is kept for the next hint. Stopping the timer above
  // also cancels a hint that was still waiting to appear.
  if (hintWindow_) hintWindow_->ReleaseHandle();
  hintActive_ = false;
}

void TApplication::SetShowHint(bool v) {
  showHint_ = v;
  if (!v) CancelHint();
}

void TApplication::SetHint(const String& v) {
  // OnHint is raised only for a change of text, so repeated hints with the same words stay quiet.
  if (v == hint_) return;
  hint_ = v;
  if (OnHint) OnHint(this);
}

LRESULT TApplication::WndProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER && w == 1) {
    HintTimerExpired();
    return 0;
  }
  if (msg == WM_ACTIVATEAPP) {
    // Set before the handlers run, so they read the new state. A hint does not stay up once the
    // program loses the activation.
    active_ = w != 0;
    if (!active_) CancelHint();
    if (active_ && OnActivate) OnActivate(this);
    if (!active_ && OnDeactivate) OnDeactivate(this);
    return 0;
  }
  if (msg == WM_SYSCOLORCHANGE || msg == WM_SETTINGCHANGE || msg == WM_FONTCHANGE || msg == WM_TIMECHANGE) {
    Cardinal cm = msg == WM_SYSCOLORCHANGE ? CM_SYSCOLORCHANGE
                  : msg == WM_SETTINGCHANGE ? CM_WININICHANGE
                  : msg == WM_FONTCHANGE    ? CM_FONTCHANGE
                                            : CM_TIMECHANGE;
    // The system sends these changes to top-level windows, and this passes them on to the listed
    // forms. Screen and the count are tested in each round, because a handler may free forms.
    for (Integer i = 0; Screen && i < Screen->FormCount(); ++i) Screen->Forms(i)->Perform(cm, w, l);
    return 0;
  }
  return DefWindowProc(wnd, msg, w, l);
}

void TApplication::ModalStarted() {
  ++modalLevel_;
  // Only the outermost modal form raises the events: a dialog opened from a dialog takes the level
  // through 1, 2, 1, 0, giving one OnModalBegin and one OnModalEnd.
  if (modalLevel_ == 1 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  --modalLevel_;
  if (modalLevel_ == 0 && OnModalEnd) OnModalEnd(this);
}

void TApplication::HandleException(TObject* sender) {
  // Released first, as a window still holding the mouse would keep it from the message box.
  if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
  auto report = [&](const Exception& e) {
    if (OnException) OnException(sender, e);
    else ShowException(e);
  };
  try {
    // Thrown again to sort the exception by type, so this method must be called from a catch
    // block. EAbort comes first to stay silent, and bad_alloc comes before its base
    // std::exception. Types not listed go on to the caller.
    throw;
  } catch (const EAbort&) {
    // silent
  } catch (const Exception& e) {
    report(e);
  } catch (const std::bad_alloc&) {
    // Memory ran out where no road said what it was doing (a road that knows raises an
    // Exception saying so): the user reads that, not "std::bad_alloc".
    report(Exception("Out of memory: the last action could not be finished"));
  } catch (const std::exception& e) {
    report(Exception(e.what()));
  }
}

void TApplication::ShowException(const Exception& e) {
  String msg = e.Message();
  if (!msg.empty() && msg.back() != '.') msg += ".";
  MessageBox(msg, title_.empty() ? String("Error") : title_, MB_OK | MB_ICONSTOP);
}

Integer ShowMessageBoxForm(const String& text, const String& caption, UINT flags);

Integer TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
  // An installed hook replaces the box entirely, and its answer is returned as the user's.
  if (messageBoxHook_) return messageBoxHook_(text, caption, flags);
  return ShowMessageBoxForm(text, caption, flags);
}

namespace {
HHOOK g_getMessageHook = nullptr;

// Every message taken from the queue, by any loop (the application's, a modal form's, a test
// pump), passes here first: keys go to the focused control's dialog-key handling and a drag
// in progress takes the mouse. A message used up here becomes WM_NULL.
LRESULT GetMessageHook(int code, WPARAM w, LPARAM l) {
  // Only removed messages count: one merely looked at stays in the queue and would be handled
  // twice.
  if (code >= 0 && w == PM_REMOVE && Application) {
    MSG* m = reinterpret_cast<MSG*>(l);
    try {
      if (Application->PreProcessMessage(*m)) m->message = WM_NULL;
    } catch (...) {
      // The exception is reported here because it must not pass through the system code that
      // called the hook. The message is dropped, so the failing step is not followed by its normal
      // delivery.
      m->message = WM_NULL;
      Application->HandleException(Application);
    }
  }
  return CallNextHookEx(g_getMessageHook, code, w, l);
}
}  // namespace

void InitializeForms() {
  InitUnit(
      "Forms",
      [] {
        InitializeControls();
        InitializeMenus();
        InitializeImgList();
        InitializeComCtrls();
        InitializeDialogs();
        // Made after the units above are started and before Screen; the constructor of a form uses
        // both.
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
        for (TClass c : {TForm::StaticClass(), TCustomForm::StaticClass(), TDataModule::StaticClass()})
          RegisterClass(c);
        // Installed for the current thread only, so the message loops have to run on the thread
        // that calls this.
        g_getMessageHook = SetWindowsHookEx(WH_GETMESSAGE, &GetMessageHook, nullptr, GetCurrentThreadId());
      },
      [] {
        // The hook goes first, so no message reaches an application that is being taken down.
        if (g_getMessageHook) UnhookWindowsHookEx(g_getMessageHook);
        g_getMessageHook = nullptr;
        TApplication* a = Application;
        TScreen* s = Screen;
        // Emptied before Free, so forms freed with the application find no Application and skip
        // the steps that need it. Screen is still there at that point, which lets those forms
        // leave its list, and is therefore freed last.
        Application = nullptr;
        a->Free();
        Screen = nullptr;
        s->Free();
      });
}

KORVAN_IMPLEMENT_CLASS(TForm)

}  // namespace korvan
