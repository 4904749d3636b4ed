/*
 * Implements the label, push button, check box, radio button, edit and list box, which paint
 * themselves and answer the messages a native control would. The buttons share a base that turns
 * mouse, space key and accelerator input into Clicked. The edit counts positions in characters
 * while its text is UTF-8, so offsets go through Boundaries, and with lines_ set much of its work
 * passes to a TEditLines. The list box clamps its indexes in ItemsChanged and matches its scroll
 * bars in SyncSystemBar. Handlers may free a control, so several methods test a weak reference
 * before going on.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace korvan {

PTypeInfo EditCharCaseTypeInfo() {
  static PTypeInfo t = EnumTypeInfo("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
  return t;
}

namespace {
PTypeInfo LayoutType() { return EnumTypeInfo("TTextLayout", {"tlTop", "tlCenter", "tlBottom"}); }
PTypeInfo CheckStateType() { return EnumTypeInfo("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}); }

// Byte offsets of each character boundary of a UTF-8 string (size = characters + 1).
std::vector<size_t> Boundaries(const String& s) {
  // Starts with 0, so an empty string has one boundary and the character count is the size minus
  // 1. "aé" gives 0, 1, 3, since the second character takes two bytes.
  std::vector<size_t> b{0};
  size_t i = 0;
  while (i < s.size()) {
    DecodeUtf8(s, i);
    b.push_back(i);
  }
  return b;
}
// The characters [start, start + count) of a UTF-8 string (0-based character positions).
String SubChars(const String& s, Integer start, Integer count) {
  auto b = Boundaries(s);
  Integer n = Integer(b.size()) - 1;
  // Both ends are clamped to the text, so a range past the end is cut short instead of raising an
  // error. For "aéb", start 1 and count 1 take the bytes from 1 to 3.
  start = std::clamp(start, 0, n);
  Integer end = std::clamp(start + count, start, n);
  return s.substr(b[size_t(start)], b[size_t(end)] - b[size_t(start)]);
}
}  // namespace

// ---- label ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomLabel) {
  p.Enum("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, AlignmentTypeInfo()).Default(taLeftJustify);
  p.Bool("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  p.Object("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl, TWinControl::StaticClass());
  p.Enum("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, LayoutType()).Default(tlTop);
  p.Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
  p.Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent);
  p.Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap);
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ = {csSetCaption, csOpaque, csReplicatable, csClickEvents, csCaptureMouse, csDoubleClicks};
  width_ = 65;
  height_ = 17;
  autoSize_ = true;
}

void TCustomLabel::SetTransparent(bool v) {
  // Transparency is kept as the absence of csOpaque in the control style, not in a field of its
  // own.
  if (v) controlStyle_ -= csOpaque;
  else controlStyle_ += csOpaque;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
  // The notification lets Notification clear focusControl_ when that control is freed, so the
  // label keeps no dangling pointer.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* c, TOperation op) {
  TGraphicControl::Notification(c, op);
  if (op == opRemove && c == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::SetAutoSize(bool v) {
  TGraphicControl::SetAutoSize(v);
}

// TextSize and Paint both use these flags, so the measured size fits what is drawn. A new text
// option belongs here, not in one of the two.
UINT TCustomLabel::DrawTextFlags() const {
  UINT f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  if (alignment_ == taRightJustify) f |= DT_RIGHT;
  else if (alignment_ == taCenter) f |= DT_CENTER;
  return f;
}

TSize TCustomLabel::TextSize() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  // An empty text is measured as a blank, so an auto-sized label keeps the height of one line.
  String t = text_.empty() ? String(" ") : text_;
  // With word wrap the current width limits the lines and only the height is found; without it the
  // text may be as wide as it needs.
  RECT r(0, 0, wordWrap_ ? width_ : 0, 0);
  ::korvan::DrawText(dc, t.c_str(), int(t.size()), &r, DrawTextFlags() | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.Width(), r.Height()};
}

bool TCustomLabel::CanAutoSize(Integer& w, Integer& h) {
  TSize s = TextSize();
  // A wrapping label keeps its width, as the width decides where the lines break. Only the height
  // follows the text then.
  if (!wordWrap_) w = s.cx;
  h = s.cy;
  return true;
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(color_);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(font_.get());
  if (!enabled_) c->Font()->SetColor(clGrayText);
  UINT flags = DrawTextFlags();
  // The text is measured first and the top edge moved down. In a label 40 high with text 16 high,
  // tlCenter moves it by 12 and tlBottom by 24.
  if (layout_ != tlTop) {
    RECT calc = r;
    c->DrawText(text_, calc, flags | DT_CALCRECT);
    Integer off = layout_ == tlCenter ? (r.Height() - calc.Height()) / 2 : r.Height() - calc.Height();
    r.Top += off;
  }
  c->DrawText(text_, r, flags);
}

void TCustomLabel::Dispatch(TMessage& m) {
  if (m.Msg == CM_DIALOGCHAR) {
    // A label cannot take the focus, so its hotkey sets the focus to FocusControl. Result 1 marks
    // the character as used; without a match the result is left alone and the message ends here.
    if (focusControl_ && enabled_ && showAccelChar_ && IsAccel(char32_t(m.WParam), text_) && focusControl_->CanFocus()) {
      focusControl_->SetFocus();
      m.Result = 1;
    }
    return;
  }
  TGraphicControl::Dispatch(m);
}

// ---- button base ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TButtonControl)

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csSetCaption, csDoubleClicks, csClickEvents};
  tabStop_ = true;
}

void TButtonControl::Dispatch(TMessage& m) {
  // A single press clears the mark of a second click. WMLButtonUp hands the flag to Clicked, so a
  // derived class can tell a double click from a single one.
  if (m.Msg == WM_LBUTTONDOWN) secondClick_ = false;
  if (m.Msg == WM_LBUTTONDBLCLK) {
    m.Msg = WM_LBUTTONDOWN;  // a quick second click is a click
    TCustomControl::Dispatch(m);
    secondClick_ = true;
    return;
  }
  TCustomControl::Dispatch(m);
}

void TButtonControl::WMLButtonDown(TMessage& m) {
  // SetFocus runs focus handlers, which may free the button, so it is checked before any member is
  // written.
  TWeakRef<TButtonControl> self(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (!self || IsFreed()) return;
  // tracking_ means the button was pressed here and is still held; pressed_ means it looks pushed
  // right now. The capture keeps moves coming when the mouse leaves the button.
  tracking_ = true;
  pressed_ = true;
  SetMouseCapture(true);
  Invalidate();
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  MouseDown(mbLeft, KeysToShiftState(Word(m.WParam)), p.X, p.Y);
}

void TButtonControl::WMMouseMove(TMessage& m) {
  if (tracking_) {
    TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    bool inside = ClientRect().Contains(p);
    // Dragging off the button lifts it and dragging back pushes it again, with a repaint only when
    // that changes.
    if (inside != pressed_) {
      pressed_ = inside;
      Invalidate();
    }
  }
  TCustomControl::WMMouseMove(m);
}

void TButtonControl::WMLButtonUp(TMessage& m) {
  TWeakRef<TButtonControl> self(this);
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Released over the button: a move that would have taken the press off it may not have come.
  bool click = tracking_ && pressed_ && ClientRect().Contains(p);
  // The press is ended and the capture released before Clicked, because the handler may open a
  // dialog or free the button.
  tracking_ = false;
  pressed_ = false;
  SetMouseCapture(false);
  Invalidate();
  if (click) Clicked(secondClick_);
  if (!self || IsFreed()) return;
  MouseUp(mbLeft, KeysToShiftState(Word(m.WParam)), p.X, p.Y);
}

// A cancelled press, by mouse or by space key, ends without a click.
void TButtonControl::WMCancelMode(TMessage& m) {
  tracking_ = pressed_ = spaceDown_ = false;
  Invalidate();
  TCustomControl::WMCancelMode(m);
}

void TButtonControl::WMKeyDown(TMessage& m) {
  // The test of spaceDown_ skips the auto-repeat of a held key, so one press gives one change of
  // state.
  if (m.WParam == VK_SPACE && !spaceDown_) {
    spaceDown_ = true;
    pressed_ = true;
    Invalidate();
  }
  TCustomControl::WMKeyDown(m);
}

void TButtonControl::WMKeyUp(TMessage& m) {
  // The space key clicks on release, and only if its press was seen by this control. A key-up that
  // follows a press made in another control does nothing.
  bool click = m.WParam == VK_SPACE && spaceDown_;
  if (m.WParam == VK_SPACE) {
    spaceDown_ = false;
    pressed_ = false;
    Invalidate();
  }
  TWeakRef<TButtonControl> self(this);
  if (click) Clicked(false);
  if (self && !IsFreed()) TCustomControl::WMKeyUp(m);
}

void TButtonControl::WMKillFocus(TMessage& m) {
  spaceDown_ = false;
  // A space press is dropped with the focus. A mouse press goes on, as it still holds the capture
  // and is settled by the button going up.
  if (!tracking_) pressed_ = false;
  Invalidate();
  TCustomControl::WMKillFocus(m);
}

void TButtonControl::CMDialogChar(TMessage& m) {
  // A hotkey clicks at once and shows no pressed state. Result 1 marks the character as used;
  // otherwise the result is left alone so other controls can be tried.
  if (IsAccel(char32_t(m.WParam), text_) && CanFocus()) {
    Clicked(false);
    m.Result = 1;
  }
}

void TButtonControl::CMEnabledChanged(TMessage& m) {
  TCustomControl::CMEnabledChanged(m);
  Invalidate();
}

// ---- button --------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TButton) {
  p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel);
  p.Bool("Default", &TButton::Default, &TButton::SetDefault);
  p.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  p.Bool("TabStop", &TButton::TabStop, &TButton::SetTabStop).Default(true);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 75;
  height_ = 25;
}

void TButton::SetDefault(bool v) {
  default_ = v;
  if (TCustomForm* f = GetParentForm(this)) {
    TWinControl* ac = f->ActiveControl();
    // active_ says which button Enter clicks now, while default_ is the published setting. As long
    // as some TButton has the focus, that one is active. Otherwise the default button is.
    active_ = (ac && dynamic_cast<TButton*>(ac)) ? ac == this : v;
  } else {
    active_ = v;
  }
  Invalidate();
}

void TButton::Click() {
  TWeakRef<TButton> self(this);
  // The form's modal result is set before OnClick runs, so the handler can still change it, for
  // instance to keep a dialog open. The assignment may reach other code, so the button is checked
  // before the click.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  if (!self || IsFreed()) return;
  TButtonControl::Click();
}

void TButton::CMDialogKey(TMessage& m) {
  // Enter goes to the active button, which need not be the default one, and Escape to a Cancel
  // button. With Shift, Ctrl or Alt held neither key counts.
  bool enter = m.WParam == VK_RETURN && active_;
  bool esc = m.WParam == VK_ESCAPE && cancel_;
  if ((enter || esc) && KeyDataToShiftState(m.LParam).Empty() && CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(m);
}

void TButton::CMFocusChanged(TMessage& m) {
  auto* sender = reinterpret_cast<TWinControl*>(m.LParam);
  // LParam is the control that now has the focus. If it is a TButton, only that button is active;
  // if it is anything else or null, the default button takes over again.
  bool a = dynamic_cast<TButton*>(sender) ? sender == this : default_;
  if (a != active_) {
    active_ = a;
    Invalidate();
  }
  TButtonControl::CMFocusChanged(m);
}

void TButton::WMGetDlgCode(TMessage& m) { m.Result = DLGC_BUTTON | (active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); }

void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  HDC dc = c->Handle();
  if (active_) {
    // The default frame: one dark line around the face.
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    // The face shrinks by one pixel on each side to make room for the dark frame, so the button's
    // outer size stays the same.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  RECT face = r;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0) | (!enabled_ ? DFCS_INACTIVE : 0));
  c->Font()->Assign(font_.get());
  c->Font()->SetColor(enabled_ ? clBtnText : clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect tr = r;
  // A pressed button draws its text one pixel further right and down, to look pushed in.
  if (pressed_) {
    tr.Left += 1;
    tr.Top += 1;
    tr.Right += 1;
    tr.Bottom += 1;
  }
  c->DrawText(text_, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The text needed a clear brush; solid is set back for the focus rectangle and for later
  // drawing.
  c->Brush()->SetStyle(bsSolid);
  if (Focused()) {
    TRect fr(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
    c->Font()->SetColor(clBtnText);
    c->Brush()->SetColor(clBtnFace);
    c->DrawFocusRect(fr);
  }
}

// ---- check box -----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCheckBox) {
  p.Enum("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment, AlignmentTypeInfo()).Default(taRightJustify);
  p.Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed);
  p.Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked);
  p.Enum("State", &TCheckBox::State, &TCheckBox::SetState, CheckStateType()).Default(cbUnchecked);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
  width_ = 97;
  height_ = 17;
}

void TCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Invalidate();
  // Setting the state by code fires the click event like a user's click, except while loading. The
  // inherited Click is called because TCheckBox::Click would move the state on once more.
  if (!IsLoading() && !toggling_) TButtonControl::Click();
}

void TCheckBox::Click() {
  toggling_ = true;
  switch (state_) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, unchecked
    // and checked only. A box that is already gray goes to checked in either case.
    case cbUnchecked: state_ = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbGrayed: state_ = cbChecked; break;
    case cbChecked: state_ = cbUnchecked; break;
  }
  toggling_ = false;
  Invalidate();
  // The inherited Click runs last, so its handler reads the new state.
  TButtonControl::Click();
}

void TCheckBox::WMGetDlgCode(TMessage& m) { m.Result = DLGC_BUTTON; }

void TCheckBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  Integer box = 13;
  // The 13-pixel box is centred: in a control 17 high it starts at 2. The text begins 4 pixels
  // after the box, at 17, or ends 4 pixels before it when the box is on the right.
  Integer y = (r.Height() - box) / 2;
  RECT b = alignment_ == taRightJustify ? Bounds(0, y, box, box) : Bounds(r.Right - box, y, box, box);
  UINT state = DFCS_BUTTONCHECK | (state_ != cbUnchecked ? DFCS_CHECKED : 0) | (pressed_ ? DFCS_PUSHED : 0) |
               (!enabled_ ? DFCS_INACTIVE : 0) | (state_ == cbGrayed ? DFCS_BUTTON3STATE : 0);
  DrawFrameControl(c->Handle(), &b, DFC_BUTTON, state);
  c->Font()->Assign(font_.get());
  if (!enabled_) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect tr = alignment_ == taRightJustify ? Rect(box + 4, 0, r.Right, r.Bottom) : Rect(0, 0, r.Right - box - 4, r.Bottom);
  c->DrawText(text_, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    // The text is measured first so that the focus rectangle hugs it. In a height of 17 with text
    // 13 high, it runs from 1 to 16.
    RECT calc = tr;
    c->DrawText(text_, calc, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    TRect fr(calc.Left - 1, (r.Height() - calc.Height()) / 2 - 1, calc.Right + 1, (r.Height() + calc.Height()) / 2 + 1);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(fr);
  }
  c->Brush()->SetStyle(bsSolid);
}

// ---- radio button ----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TRadioButton) {
  p.Enum("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, AlignmentTypeInfo()).Default(taRightJustify);
  p.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
  p.Bool("WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap).Default(false);
  p.Bool("TabStop", &TRadioButton::TabStop, &TRadioButton::SetTabStop).Default(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 113;
  height_ = 17;
  // Only the checked radio button of a group is a Tab stop. SetChecked moves it along with the
  // mark, and all start without one.
  tabStop_ = false;
}

void TRadioButton::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TRadioButton::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  Invalidate();
}

// The same value again does nothing, so clicking a radio button that is already checked fires no
// Click. The field is set first, which also stops a recursion through the siblings.
void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  SetTabStop(v);
  // checked_ is the property and markChecked_ the mark that Paint draws. With a window the mark is
  // changed by a BM_SETCHECK message, so code that handles this message sees the change; without
  // one it is copied directly.
  if (HandleAllocated()) Perform(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  else markChecked_ = v;
  // Unchecking ends here: no click and no effect on the siblings. The loop below therefore cannot
  // uncheck in circles.
  if (!v) return;
  // The checked siblings go off (a sibling's handler may free controls: walk a weak copy).
  if (TWinControl* p = Parent()) {
    std::vector<TWeakRef<TRadioButton>> siblings;
    for (Integer i = 0; i < p->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this)
        siblings.emplace_back(r);
    for (auto& r : siblings)
      if (r && r->Checked()) r->SetChecked(false);
  }
  // Click follows when the siblings are already off, so its handler finds exactly the new choice
  // checked in this group of siblings.
  if (!clicksDisabled_) Click();
}

void TRadioButton::Clicked(bool twice) {
  // The click takes the route of a button notification to its parent: the code goes in the high
  // word and CNCommand reads it back from there. A double click travels the same way with its own
  // code.
  Perform(CN_COMMAND, WPARAM(twice ? BN_DOUBLECLICKED : BN_CLICKED) << 16, 0);
}

void TRadioButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND: CNCommand(m); return;
    case CN_DRAWITEM: CNDrawItem(m); return;
    case CN_MEASUREITEM: CNMeasureItem(m); return;
    case BM_SETCHECK: BMSetCheck(m); return;
    // Answers with the drawn mark, not the property. The two differ after a BM_SETCHECK sent from
    // outside, which changes only the mark.
    case BM_GETCHECK: m.Result = markChecked_ ? BST_CHECKED : BST_UNCHECKED; return;
  }
  TButtonControl::Dispatch(m);
}

void TRadioButton::CNCommand(TMessage& m) {
  const WORD code = WORD(NativeUInt(m.WParam) >> 16);
  if (code == BN_CLICKED) SetChecked(true);
  else if (code == BN_DOUBLECLICKED) {
    // The second click checks the button like a first one, and only then is DblClick raised.
    SetChecked(true);
    DblClick();
  }
}

void TRadioButton::CNMeasureItem(TMessage& m) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
  if (!mis) return;
  // The default size for an owner-drawn button is the control's own. Negative sizes become 0, as
  // the fields are unsigned.
  mis->itemWidth = UINT(std::max<Integer>(width_, 0));
  mis->itemHeight = UINT(std::max<Integer>(height_, 0));
}

void TRadioButton::BMSetCheck(TMessage& m) {
  // Touches the mark only. checked_, the Tab stop and the siblings stay as they are, and no Click
  // is fired.
  markChecked_ = m.WParam == BST_CHECKED;
  Invalidate();
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_AUTORADIOBUTTON;
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
  if (wordWrap_) params.Style |= BS_MULTILINE;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // Changes made without a window, or a mark set by message in an earlier window, are brought back
  // in line with the property.
  markChecked_ = checked_;
  // An owner-drawn button asks for its size once, right after the window exists, and keeps the
  // answer. CNMeasureItem gives the control's size unless a derived class answers otherwise.
  if (IsOwnerDrawn()) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_BUTTON;
    Perform(CN_MEASUREITEM, 0, reinterpret_cast<NativeInt>(&mis));
    ownerDrawSize_ = TSize(Integer(mis.itemWidth), Integer(mis.itemHeight));
  }
}

bool TRadioButton::IsOwnerDrawn() {
  // The answer comes from the window's style bits, so it is false before the window exists. The
  // type is compared as a whole under the mask because button types are numbers and not single
  // flags.
  return HandleAllocated() && (DWORD(GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void TRadioButton::WMGetDlgCode(TMessage& m) { m.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; }

void TRadioButton::Paint() {
  TCanvas* c = Canvas();
  // Drawing is handed over completely through CN_DRAWITEM, with the state translated into ODS
  // flags. Nothing of the standard look is painted after it.
  if (IsOwnerDrawn()) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (pressed_ ? ODS_SELECTED : 0) | (!enabled_ ? ODS_DISABLED : 0) |
                    (markChecked_ ? ODS_CHECKED : 0) | (Focused() ? ODS_FOCUS : 0);
    dis.hwndItem = Handle();
    dis.hDC = c->Handle();
    dis.rcItem = ClientRect();
    Perform(CN_DRAWITEM, 0, reinterpret_cast<NativeInt>(&dis));
    return;
  }
  TRect r = ClientRect();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  const Integer box = 13;
  const Integer y = (r.Height() - box) / 2;
  RECT b = alignment_ == taRightJustify ? Bounds(0, y, box, box) : Bounds(r.Right - box, y, box, box);
  DrawFrameControl(c->Handle(), &b, DFC_BUTTON,
                   DFCS_BUTTONRADIO | (markChecked_ ? DFCS_CHECKED : 0) | (pressed_ ? DFCS_PUSHED : 0) |
                       (!enabled_ ? DFCS_INACTIVE : 0));
  c->Font()->Assign(font_.get());
  if (!enabled_) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  TRect tr = alignment_ == taRightJustify ? Rect(box + 4, 0, r.Right, r.Bottom) : Rect(0, 0, r.Right - box - 4, r.Bottom);
  // Wrapped text starts at the top, since vertical centring in DrawText works for single lines
  // only.
  const UINT flags = wordWrap_ ? DT_LEFT | DT_WORDBREAK : DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  c->DrawText(text_, tr, flags);
  if (Focused() && !text_.empty()) {
    RECT calc = tr;
    c->DrawText(text_, calc, flags | DT_CALCRECT);
    TRect fr(calc.Left - 1, (r.Height() - calc.Height()) / 2 - 1, calc.Right + 1, (r.Height() + calc.Height()) / 2 + 1);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(fr);
  }
  c->Brush()->SetStyle(bsSolid);
}

// ---- edit ----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomEdit) {
  p.Enum("Alignment", &TCustomEdit::Alignment, &TCustomEdit::SetAlignment, AlignmentTypeInfo()).Default(taLeftJustify);
  p.Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  p.Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, BorderStyleTypeInfo()).Default(bsSingle);
  p.Enum("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, EditCharCaseTypeInfo()).Default(ecNormal);
  p.Bool("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
  p.Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Int("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  p.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  p.Str("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  p.Bool("TabStop", &TCustomEdit::TabStop, &TCustomEdit::SetTabStop).Default(true);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks, csCaptureMouse};
  controlStyle_ -= csSetCaption;
  width_ = 121;
  height_ = 21;
  tabStop_ = true;
  cursor_ = crIBeam;
  color_ = clWindow;
  brush_->SetColor(color_);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Indexed by alignment_, so the order must be that of TAlignment: left, right, centre.
  static const DWORD kAlignStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  params.Style |= kAlignStyles[alignment_] | ES_AUTOHSCROLL;
  if (!hideSelection_) params.Style |= ES_NOHIDESEL;
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (lines_) {
    // A multi-line edit drops horizontal auto-scroll first and gets it back when it has a
    // horizontal bar or does not wrap words. A wrapping edit with no such bar must break its lines
    // at the window's width.
    params.Style = (params.Style & ~DWORD(ES_AUTOHSCROLL)) | ES_MULTILINE;
    const TScrollStyle bars = lines_->ScrollBars();
    if (bars == ssHorizontal || bars == ssBoth) params.Style |= WS_HSCROLL;
    if (bars == ssVertical || bars == ssBoth) params.Style |= WS_VSCROLL;
    if (bars == ssHorizontal || bars == ssBoth || !lines_->WordWrap()) params.Style |= ES_AUTOHSCROLL;
  }
}

// Once lines_ exists, the edit stays multi-line. GetText, SelText, CharCount and many other
// methods then ask lines_ and no longer use text_.
void TCustomEdit::MakeMultiLine() {
  if (!lines_) lines_ = MakeOwned<TEditLines>(this);
}

String TCustomEdit::GetText() const { return lines_ ? lines_->Text() : text_; }

void TCustomEdit::SetTextValue(const String& v) {
  if (lines_) return lines_->SetText(v);
  // A text the program sets empties the undo buffer: Undo never brings back a text from before
  // it (another mask's, another record's). Inside an undo group it is one of the group's changes.
  if (undoGroup_ > 0) RecordUndo();
  else hasUndo_ = false;
  TCustomControl::SetTextValue(v);
}

void TCustomEdit::RecordUndo() {
  // Inside a group only the state before its first change is kept, so one Undo takes back the
  // whole group. Outside a group each call overwrites the single saved state.
  if (undoGroup_ > 0 && undoGroupRecorded_) return;
  undoText_ = text_;
  undoSelStart_ = selStart_;
  hasUndo_ = true;
  undoGroupRecorded_ = undoGroup_ > 0;
}

// Without a window the style reads as 0, which WindowAlignment takes as left.
DWORD TCustomEdit::WindowStyle() { return HandleAllocated() ? DWORD(GetWindowLong(Handle(), GWL_STYLE)) : 0; }

// Alignment is read from the window's style and not from alignment_, so CaretX follows a style
// that was set on the window from outside.
TAlignment TCustomEdit::WindowAlignment() {
  const DWORD style = WindowStyle();
  if (style & ES_RIGHT) return taRightJustify;
  if (style & ES_CENTER) return taCenter;
  return taLeftJustify;
}

void TCustomEdit::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // The alignment is painted from the window's style, so the window must be made again for a
  // change to show. Without a window, CreateParams picks the value up later.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (hideSelection_ == v) return;
  hideSelection_ = v;
  // Paint looks for ES_NOHIDESEL in the window's style, so this property also needs a new window.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  if (HandleAllocated()) RecreateWnd();
}

Integer TCustomEdit::CharCount() const { return lines_ ? lines_->CharCount() : Integer(Boundaries(text_).size()) - 1; }

String TCustomEdit::DisplayText() const {
  if (!passwordChar_) return text_;
  String s;
  // One password character stands for each character of the text. The display text therefore has
  // the same number of characters, and selection positions fit both strings.
  for (Integer i = 0; i < CharCount(); ++i) AppendUtf8(s, passwordChar_);
  return s;
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  // Converts the text that is already there. Later input is converted in ReplaceSelection before
  // it is inserted.
  if (v == ecUpperCase) SetText(AnsiUpperCase(Text()));
  else if (v == ecLowerCase) SetText(AnsiLowerCase(Text()));
}

void TCustomEdit::SetSelStart(Integer v) {
  // Setting the start also drops the selection, so a caller who wants to select sets SelStart
  // first and SelLength after it.
  selStart_ = std::clamp(v, 0, CharCount());
  selLength_ = 0;
  anchor_ = selStart_;
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer v) {
  // A negative length selects backwards: with the start at 5, -3 gives start 2 and length 3. The
  // clamp keeps both ends inside the text, and selLength_ is never left negative.
  selLength_ = std::clamp(v, -selStart_, CharCount() - selStart_);
  if (selLength_ < 0) {
    selStart_ += selLength_;
    selLength_ = -selLength_;
  }
  anchor_ = selStart_;
  UpdateCaret();
  Invalidate();
}

String TCustomEdit::SelText() const {
  return lines_ ? lines_->Range(selStart_, selLength_) : SubChars(text_, selStart_, selLength_);
}

void TCustomEdit::SetSelText(const String& v) { ReplaceSelection(v); }

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = CharCount();
  anchor_ = 0;
  UpdateCaret();
  Invalidate();
}

// Typing, pasting, deleting and EM_REPLACESEL meet here; an empty input deletes the selection.
// Returns false only when a full edit refuses the input and nothing was selected, or as lines_
// reports for a multi-line edit.
bool TCustomEdit::ReplaceSelection(const String& input) {
  if (lines_) return lines_->ReplaceSelection(input);
  String s = input;
  // A single line: stop at the first line break.
  size_t nl = s.find_first_of("\r\n");
  if (nl != String::npos) s = s.substr(0, nl);
  if (charCase_ == ecUpperCase) s = AnsiUpperCase(s);
  else if (charCase_ == ecLowerCase) s = AnsiLowerCase(s);
  auto b = Boundaries(text_);
  // The limit counts characters, and the selection makes room because it is replaced. With
  // MaxLength 5, text "abcd" and one character selected, 3 stay and 2 may be inserted. With no
  // limit, room is not used to cut anything.
  Integer keep = CharCount() - selLength_;
  Integer room = maxLength_ > 0 ? maxLength_ - keep : Integer(s.size());
  if (room <= 0 && !s.empty() && maxLength_ > 0) {
    // A full edit takes nothing more.
    MessageBeep(0);
    // With a selection the edit still deletes it, only nothing is inserted in its place. Without
    // one the text stays untouched.
    if (selLength_ == 0) return false;
    s.clear();
  }
  if (maxLength_ > 0 && Integer(Boundaries(s).size()) - 1 > room) s = SubChars(s, 0, room);
  // The selection is counted in characters, so its ends are translated into byte offsets before
  // the UTF-8 text is cut.
  String n = text_.substr(0, b[size_t(selStart_)]) + s + text_.substr(b[size_t(selStart_ + selLength_)]);
  // Recorded before text_ changes, and only if it will differ. Otherwise an edit without effect
  // would replace the useful undo state.
  if (n != text_) RecordUndo();
  Integer caret = selStart_ + Integer(Boundaries(s).size()) - 1;
  // Written directly rather than through SetTextValue, which would empty the undo buffer just
  // filled.
  text_ = n;
  selStart_ = caret;
  selLength_ = 0;
  anchor_ = caret;
  modified_ = true;
  if (HandleAllocated()) SetWindowText(Handle(), text_.c_str());
  UpdateCaret();
  Invalidate();
  Change();
  return true;
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::CMTextChanged(TMessage& m) {
  Integer n = CharCount();
  // A shorter text may leave the selection past its end. With 5 characters left, start 8 and
  // length 2 become 5 and 0, while start 3 and length 4 become 3 and 2.
  if (selStart_ > n) selStart_ = n;
  if (selStart_ + selLength_ > n) selLength_ = n - selStart_;
  anchor_ = selStart_;
  // The lines are the multi-line edit's text: its window keeps no caption to copy back.
  if (lines_) TControl::CMTextChanged(m);
  else TCustomControl::CMTextChanged(m);
  UpdateCaret();
  // While a form is loading its properties, no OnChange is fired.
  if (!IsLoading()) Change();
}

void TCustomEdit::CMFontChanged(TMessage& m) {
  TCustomControl::CMFontChanged(m);
  // Line positions depend on the font, so the multi-line layout is told before the caret is
  // placed.
  if (lines_) lines_->LayoutChanged();
  UpdateCaret();
}

Integer TCustomEdit::TextHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The old font goes back before the DC is released, so the edit's font is not left selected in a
  // shared screen DC.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// A single line is centred vertically in the client area (at its top when the area is just
// one line high, as an inner edit sized to its text is).
Integer TCustomEdit::TextTop() { return std::max(0, (ClientHeight() - TextHeight()) / 2); }

// The x position of the boundary before character pos, in client coordinates. It may be negative
// or beyond the right edge when the text is scrolled. Caret, hit test and selection painting rest
// on this one calculation.
Integer TCustomEdit::CaretX(Integer pos) {
  String d = DisplayText();
  auto b = Boundaries(d);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  SIZE s;
  // The text up to the position is measured as a whole, not summed by character. A position out of
  // range is clamped to the ends.
  GetTextExtentPoint32(dc, d.data(), int(b[size_t(std::clamp(pos, 0, Integer(b.size()) - 1))]), &s);
  SIZE whole;
  GetTextExtentPoint32(dc, d.data(), int(d.size()), &whole);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The text's origin by the window's alignment (a text wider than the room starts left).
  Integer room = ClientWidth() - leftMargin_ - rightMargin_;
  Integer origin = leftMargin_;
  switch (WindowAlignment()) {
    case taRightJustify:
      // Only a text narrower than the room is shifted. A room of 100 and a text of 60 start 40
      // further right when right-justified and 20 when centred.
      if (whole.cx < room) origin += room - whole.cx;
      break;
    case taCenter:
      if (whole.cx < room) origin += (room - whole.cx) / 2;
      break;
    default: break;
  }
  // scroll_ is the number of pixels the text is moved left. An origin of 1, 40 pixels of text
  // before the caret and a scroll of 10 give 31.
  return s.cx + origin - scroll_;
}

// Tries each caret position, both ends included, and takes the nearest. A click on the right half
// of a character therefore lands after it, and of two equal distances the left one wins.
Integer TCustomEdit::CharAt(Integer x) {
  Integer n = CharCount();
  Integer best = 0, bestDist = INT32_MAX;
  for (Integer i = 0; i <= n; ++i) {
    Integer d = std::abs(CaretX(i) - x);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

void TCustomEdit::UpdateCaret() {
  if (!HandleAllocated()) return;
  if (lines_) return lines_->UpdateCaret();
  // The caret is at the end of the selection that is not the anchor. If the anchor is the start,
  // it is the far end, else the start.
  Integer pos = selStart_ + (anchor_ == selStart_ ? selLength_ : 0);
  Integer x = CaretX(pos);
  Integer left = leftMargin_;
  Integer right = ClientWidth() - rightMargin_;
  // Scrolls by just as much as is needed to show the caret. With a right limit of 100, a caret at
  // 130 adds 30 to the scroll; with a left limit of 0 and a scroll of 50, a caret at -20 brings it
  // down to 30.
  if (x < left) {
    scroll_ = std::max(0, scroll_ + x - left);
  } else if (x > right) {
    scroll_ += x - right;
  }
  // The caret is shared by the thread's windows, so it is moved only while this edit has created
  // it and holds the focus. It is placed with the new scroll.
  if (caretCreated_ && GetFocus() == Handle()) SetCaretPos(CaretX(pos), TextTop());
}

void TCustomEdit::MoveCaret(Integer pos, bool extend) {
  if (lines_) return lines_->MoveCaret(pos, extend);
  pos = std::clamp(pos, 0, CharCount());
  if (!extend) {
    anchor_ = pos;
    selStart_ = pos;
    selLength_ = 0;
  } else {
    // The anchor stays and the caret end moves, so a selection can shrink and grow out on the
    // other side. With the anchor at 4, moving to 1 selects 1 to 4 with the caret at 1.
    selStart_ = std::min(anchor_, pos);
    selLength_ = std::abs(pos - anchor_);
  }
  UpdateCaret();
  if (caretCreated_ && GetFocus() == Handle()) SetCaretPos(CaretX(pos), TextTop());
  Invalidate();
}

namespace {
// Word characters: letters, digits, the underscore and every character beyond ASCII.
bool IsEditWordChar(char32_t c) { return c >= 0x80 || c == U'_' || (c < 0x80 && std::isalnum(int(c))); }
std::vector<char32_t> CharsOf(const String& s) {
  std::vector<char32_t> chars;
  size_t i = 0;
  while (i < s.size()) chars.push_back(DecodeUtf8(s, i));
  return chars;
}
}  // namespace

// The start of the word at or before pos (blanks before it skipped).
Integer TCustomEdit::WordStart(Integer pos) {
  // Positions are characters, so the text is decoded once and indexed directly. In "foo bar", 7
  // leads to 4, and 4 leads over the blank to 0.
  auto c = CharsOf(text_);
  Integer i = std::clamp(pos, 0, Integer(c.size()));
  while (i > 0 && !IsEditWordChar(c[size_t(i - 1)])) --i;
  while (i > 0 && IsEditWordChar(c[size_t(i - 1)])) --i;
  return i;
}

// The start of the next word after pos (the end of the text when none).
Integer TCustomEdit::WordEnd(Integer pos) {
  // First the rest of the current word is passed, then what separates it from the next. In "foo
  // bar", 0 leads to 4 and 4 to the end, 7.
  auto c = CharsOf(text_);
  Integer n = Integer(c.size());
  Integer i = std::clamp(pos, 0, n);
  while (i < n && IsEditWordChar(c[size_t(i)])) ++i;
  while (i < n && !IsEditWordChar(c[size_t(i)])) ++i;
  return i;
}

void TCustomEdit::WMGetDlgCode(TMessage& m) {
  // Asks dialog handling to leave the arrow keys and characters to the edit. DLGC_HASSETSEL says
  // that it understands EM_SETSEL.
  m.Result = lines_ ? lines_->DlgCode() : DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
}

void TCustomEdit::WMSetFocus(TMessage& m) {
  TCustomControl::WMSetFocus(m);
  // The system caret belongs to the focused window, so it is made here and destroyed in
  // WMKillFocus. The height is at least 1.
  CreateCaret(Handle(), nullptr, 1, std::max(TextHeight(), 1));
  caretCreated_ = true;
  // Focus that comes with a mouse press selects nothing, since the press is about to place the
  // caret. Focus by Tab or by code selects the whole text.
  if (autoSelect_ && !controlState_.Contains(csLButtonDown)) SelectAll();
  UpdateCaret();
  if (!lines_) SetCaretPos(CaretX(selStart_ + selLength_), TextTop());
  ShowCaret(Handle());
  Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& m) {
  if (caretCreated_) DestroyCaret();
  caretCreated_ = false;
  Invalidate();
  TCustomControl::WMKillFocus(m);
}

void TCustomEdit::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // The inherited call runs the key handlers first. A handler that sets the key to 0 has used it
  // up, and the edit does nothing more.
  if (key != 0) EditKeyDown(key, shift);
}

void TCustomEdit::EditKeyDown(Word& key, TShiftState shift) {
  if (lines_) {
    // The multi-line part goes first and sets the key to 0 for what it handled. The rest falls
    // through to the common keys below.
    lines_->EditKeyDown(key, shift);
    if (key == 0) return;
  }
  // Finds the moving end of the selection, as UpdateCaret does, so that Shift with an arrow
  // continues from where the caret is seen.
  Integer caret = selLength_ == 0 ? selStart_ : (anchor_ == selStart_ ? selStart_ + selLength_ : selStart_);
  bool ext = shift.Contains(ssShift);
  bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_LEFT:
      if (ctrl) MoveCaret(WordStart(caret), ext);
      else MoveCaret(!ext && selLength_ ? selStart_ : caret - 1, ext);
      key = 0;
      break;
    case VK_RIGHT:
      if (ctrl) MoveCaret(WordEnd(caret), ext);
      else MoveCaret(!ext && selLength_ ? selStart_ + selLength_ : caret + 1, ext);
      key = 0;
      break;
    case VK_HOME: MoveCaret(0, ext); key = 0; break;
    case VK_END: MoveCaret(CharCount(), ext); key = 0; break;
    case VK_DELETE:
      if (ext && selLength_ > 0) {
        // Shift+Delete cuts. It is sent as a message, so code that handles WM_CUT on this window
        // sees it as it would see a cut from elsewhere.
        if (HandleAllocated()) SendMessage(Handle(), WM_CUT, 0, 0);
        key = 0;
        break;
      }
      if (ext) {
        // Shift+Delete without a selection deletes backwards, as Backspace does; the mask
        // edit lets the key through after moving its mode back one character.
        if (!readOnly_ && selStart_ > 0) {
          --selStart_;
          selLength_ = 1;
          ReplaceSelection("");
        }
        key = 0;
        break;
      }
      if (readOnly_) break;
      // With no selection, the character after the caret is selected first, so that
      // ReplaceSelection can remove it like any other selection.
      if (selLength_ == 0 && selStart_ < CharCount()) selLength_ = 1;
      ReplaceSelection("");
      key = 0;
      break;
    case VK_INSERT:
      if (HandleAllocated()) {
        if (ctrl) SendMessage(Handle(), WM_COPY, 0, 0);
        else if (ext) SendMessage(Handle(), WM_PASTE, 0, 0);
      }
      key = 0;
      break;
    default:
      if (ctrl) {
        if (key == 'A') { SelectAll(); key = 0; }
        // Through the window's message, as a program's Undo comes: an edit built on this one
        // sees both alike.
        else if (key == 'Z' && !readOnly_) { Perform(WM_UNDO, 0, 0); key = 0; }
      }
      break;
  }
}

void TCustomEdit::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  // A key press handler may replace the character or set it to 0 to refuse it. What remains is
  // inserted by EditChar.
  if (key != 0) EditChar(key);
}

void TCustomEdit::EditChar(char32_t& key) {
  if (lines_) {
    lines_->EditChar(key);
    if (key == 0) return;
  }
  // Ctrl+C, Ctrl+V and Ctrl+X arrive as characters; the window's messages do the work.
  const UINT clipboard = key == 3 ? WM_COPY : key == 22 ? WM_PASTE : key == 24 ? WM_CUT : 0;
  if (clipboard) {
    if (HandleAllocated()) SendMessage(Handle(), clipboard, 0, 0);
    key = 0;
    return;
  }
  if (key == 13) {  // a single line takes no line break
    MessageBeep(0);
    key = 0;
    return;
  }
  // Read-only is tested after the clipboard characters, so Ctrl+C still copies. WM_CUT and
  // WM_PASTE test it for themselves.
  if (readOnly_) return;
  if (key == 8) {  // backspace
    // Backspace without a selection selects the character before the caret and then deletes it.
    if (selLength_ == 0 && selStart_ > 0) {
      --selStart_;
      selLength_ = 1;
    }
    ReplaceSelection("");
    key = 0;
    return;
  }
  // Other control characters are not inserted and the key is left unchanged for the caller.
  if (key < 32 || key == 127) return;
  String s;
  AppendUtf8(s, key);
  ReplaceSelection(s);
  key = 0;
}

void TCustomEdit::MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  // The second press of a double click is left out, because moving the caret here would disturb
  // the word selection made by DblClick. Shift extends the selection from the old anchor.
  if (b == mbLeft && !s.Contains(ssDouble)) {
    if (CanFocus() && !Focused()) SetFocus();
    if (lines_) lines_->MouseAt(x, y, s.Contains(ssShift));
    else MoveCaret(CharAt(x), s.Contains(ssShift));
  }
  TCustomControl::MouseDown(b, s, x, y);
}

void TCustomEdit::MouseMove(TShiftState s, Integer x, Integer y) {
  // Only a drag that began in this edit selects, which is what the capture shows.
  if (s.Contains(ssLeft) && MouseCapture()) {
    if (lines_) lines_->MouseAt(x, y, true);
    else MoveCaret(CharAt(x), true);
  }
  TCustomControl::MouseMove(s, x, y);
}

void TCustomEdit::DblClick() {
  // The word under the caret (the press placed it) is selected.
  if (lines_) {
    lines_->SelectWord();
    TCustomControl::DblClick();
    return;
  }
  // Grows in both directions from the caret over word characters. In "foo bar" with the caret at
  // 5, this selects 4 to 7.
  Integer caret = selStart_ + (anchor_ == selStart_ ? selLength_ : 0);
  auto c = CharsOf(text_);
  Integer n = Integer(c.size());
  Integer from = caret, to = caret;
  while (from > 0 && IsEditWordChar(c[size_t(from - 1)])) --from;
  while (to < n && IsEditWordChar(c[size_t(to)])) ++to;
  if (from == to && to < n) ++to;  // a lone non-word character
  // The anchor is put at the word's start and the caret moved to its end, so a following
  // Shift+arrow changes the right side.
  anchor_ = from;
  MoveCaret(to, true);
  TCustomControl::DblClick();
}

void TCustomEdit::Undo() {
  if (!hasUndo_) return;
  if (lines_) return lines_->Undo();
  // The saved and the current text change places, so a second Undo brings back what the first one
  // took away. The caret is clamped because the saved position may not fit.
  String t = undoText_;
  Integer sel = undoSelStart_;
  undoText_ = text_;
  undoSelStart_ = selStart_;
  text_ = t;
  selStart_ = std::min(sel, CharCount());
  selLength_ = 0;
  anchor_ = selStart_;
  modified_ = true;
  if (HandleAllocated()) SetWindowText(Handle(), text_.c_str());
  UpdateCaret();
  Invalidate();
  Change();
}

void TCustomEdit::SetMargins(Integer left, Integer right) {
  // Negative margins become 0. The caret is updated because a new margin can push it out of the
  // visible part.
  leftMargin_ = std::max(0, left);
  rightMargin_ = std::max(0, right);
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::Dispatch(TMessage& m) {
  // Edit messages are answered first; what EditMessage does not know goes to the inherited
  // handling.
  if (!EditMessage(m)) TCustomControl::Dispatch(m);
}

// Gives a message the plain edit behaviour. Keys go straight to EditKeyDown and EditChar, past
// KeyDown and KeyPress with their events, and the qualified Dispatch skips an override in a
// derived class.
LRESULT TCustomEdit::EditWndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m{msg, wparam, lparam, 0};
  if (msg == WM_KEYDOWN) {
    Word key = Word(wparam);
    EditKeyDown(key, KeyDataToShiftState(lparam));
    return 0;
  }
  if (msg == WM_CHAR) {
    char32_t ch = char32_t(wparam);
    EditChar(ch);
    return 0;
  }
  if (!EditMessage(m)) TCustomEdit::Dispatch(m);
  return m.Result;
}

bool TCustomEdit::EditMessage(TMessage& m) {
  // The multi-line part may answer first. Messages it leaves are treated the same way for both
  // kinds of edit.
  if (lines_ && lines_->EditMessage(m)) return true;
  switch (m.Msg) {
    case EM_GETSEL: {
      Integer e = selStart_ + selLength_;
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = DWORD(selStart_);
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = DWORD(e);
      // The result has 16 bits for each end. Positions above 65535 come out whole only through the
      // two pointers, either of which may be null.
      m.Result = NativeInt(MAKELONG(WORD(selStart_), WORD(e)));
      return true;
    }
    case EM_SETSEL: {
      // -1 as the start removes the selection; -1 as the end selects to the end.
      Integer a = Integer(NativeInt(m.WParam)), b = Integer(m.LParam);
      Integer n = CharCount();
      if (a < 0) {
        MoveCaret(selStart_ + selLength_, false);
        return true;
      }
      if (b < 0 || b > n) b = n;
      a = std::min(a, n);
      // The start becomes the anchor and the caret goes to the end value. An end before the start
      // is allowed: 5 and 2 select 2 to 5 with the caret at 2.
      anchor_ = a;
      MoveCaret(b, true);
      return true;
    }
    case EM_REPLACESEL:
      if (m.LParam) ReplaceSelection(reinterpret_cast<const char*>(m.LParam));
      return true;
    case EM_GETMODIFY: m.Result = modified_; return true;
    case EM_SETMODIFY: modified_ = m.WParam != 0; return true;
    // Here 0 means no limit, as it does for MaxLength, and EM_GETLIMITTEXT then reports a very
    // large number. A text already longer is not cut.
    case EM_LIMITTEXT: maxLength_ = Integer(m.WParam); return true;
    case EM_GETLIMITTEXT: m.Result = maxLength_ > 0 ? maxLength_ : 0x7FFFFFFE; return true;
    case EM_SETREADONLY: readOnly_ = m.WParam != 0; m.Result = 1; return true;
    case EM_SETPASSWORDCHAR: SetPasswordChar(char32_t(m.WParam)); return true;
    case EM_GETPASSWORDCHAR: m.Result = NativeInt(passwordChar_); return true;
    case EM_CANUNDO: m.Result = hasUndo_; return true;
    case EM_UNDO:
    // The result is taken before Undo runs and tells whether there was something to undo.
    case WM_UNDO: m.Result = hasUndo_; Undo(); return true;
    case EM_EMPTYUNDOBUFFER: hasUndo_ = false; return true;
    case EM_SETMARGINS: {
      Integer l = leftMargin_, r = rightMargin_;
      // Tested first as a whole value, because EC_USEFONTINFO is 0xFFFF and contains the bits of
      // both margins. A margin whose bit is not set keeps its value.
      if (m.WParam == EC_USEFONTINFO) {
        l = r = 1;
      } else {
        if (m.WParam & EC_LEFTMARGIN) l = LOWORD(uintptr_t(m.LParam));
        if (m.WParam & EC_RIGHTMARGIN) r = HIWORD(uintptr_t(m.LParam));
      }
      SetMargins(l, r);
      return true;
    }
    case EM_GETMARGINS: m.Result = NativeInt(MAKELONG(WORD(leftMargin_), WORD(rightMargin_))); return true;
    case EM_GETRECT:
      if (m.LParam) *reinterpret_cast<RECT*>(m.LParam) = Rect(leftMargin_, 0, ClientWidth() - rightMargin_, ClientHeight());
      return true;
    case EM_POSFROMCHAR: {
      Integer pos = Integer(m.WParam);
      if (pos < 0 || pos > CharCount()) { m.Result = -1; return true; }
      // Packed as signed 16-bit values, since a character scrolled off to the left has a negative
      // x.
      m.Result = NativeInt(MAKELONG(WORD(SHORT(CaretX(pos))), WORD(SHORT(TextTop()))));
      return true;
    }
    case EM_CHARFROMPOS: {
      Integer x = GET_X_LPARAM(m.LParam);
      m.Result = CharAt(x);
      return true;
    }
    case EM_SCROLLCARET: UpdateCaret(); Invalidate(); return true;
    case WM_CUT: CutToClipboard(); return true;
    case WM_COPY: CopyToClipboard(); return true;
    case WM_PASTE: if (!readOnly_) PasteFromClipboard(); return true;
    case WM_CLEAR: if (!readOnly_) ReplaceSelection(""); return true;
    // The length is in bytes of UTF-8, like the count WM_GETTEXT returns, and not in characters as
    // in the selection messages.
    case WM_GETTEXTLENGTH: m.Result = NativeInt(text_.size()); return true;
    case WM_GETTEXT: {
      // Copies at most WParam - 1 bytes without splitting a character, zero-terminated.
      auto* buf = reinterpret_cast<char*>(m.LParam);
      size_t room = size_t(m.WParam);
      if (!buf || room == 0) { m.Result = 0; return true; }
      auto b = Boundaries(text_);
      size_t n = 0;
      // Takes the last character boundary that leaves room for the final zero. For "é" and a
      // buffer of 2, one byte is free, the boundaries are 0 and 2, and nothing but the zero is
      // copied.
      for (size_t off : b)
        if (off <= room - 1) n = off;
      std::copy(text_.begin(), text_.begin() + ptrdiff_t(n), buf);
      buf[n] = '\0';
      m.Result = NativeInt(n);
      return true;
    }
    case WM_SETTEXT:
      // A null pointer empties the text. This goes through SetText, so it counts as a text set by
      // the program.
      SetText(m.LParam ? String(reinterpret_cast<const char*>(m.LParam)) : String());
      m.Result = 1;
      return true;
    case WM_IME_CHAR:
      // An input-method character takes the path of a typed one.
      if (HandleAllocated()) SendMessage(Handle(), WM_CHAR, m.WParam, m.LParam);
      return true;
    default: return false;
  }
}

void TCustomEdit::CopyToClipboard() {
  // A password edit gives nothing to the clipboard, and an empty selection leaves the clipboard's
  // content as it was.
  if (selLength_ > 0 && !passwordChar_) SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (readOnly_) return;
  CopyToClipboard();
  ReplaceSelection("");
}

void TCustomEdit::PasteFromClipboard() {
  String s;
  if (GetClipboardText(s)) ReplaceSelection(s);
}

void TCustomEdit::Paint() {
  TCanvas* c = Canvas();
  if (lines_) return lines_->Paint(c);
  TRect r = ClientRect();
  c->Brush()->SetColor(enabled_ ? color_ : clBtnFace);
  c->FillRect(r);
  HDC dc = c->Handle();
  int saved = SaveDC(dc);
  // Clips text that would run into the right margin. SaveDC above and RestoreDC below limit the
  // clip to this painting.
  IntersectClipRect(dc, 0, 0, r.Right - rightMargin_, r.Bottom);
  c->Font()->Assign(font_.get());
  c->Font()->SetColor(enabled_ ? font_->Color() : clGrayText);
  c->Brush()->SetStyle(bsClear);
  String d = DisplayText();
  Integer textH = TextHeight();
  Integer y = TextTop();
  // The whole text is drawn in the normal colour first. The selected part is then covered with the
  // highlight and drawn again on top, in place.
  c->TextOut(CaretX(0), y, d);
  // The selection shows without focus only if the window has ES_NOHIDESEL, which CreateParams sets
  // when HideSelection is off.
  const bool showSelection = Focused() || (WindowStyle() & ES_NOHIDESEL);
  if (selLength_ > 0 && showSelection) {
    Integer x1 = CaretX(selStart_), x2 = CaretX(selStart_ + selLength_);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->FillRect(Rect(x1, y, x2, y + textH));
    c->Font()->SetColor(clHighlightText);
    c->Brush()->SetStyle(bsClear);
    auto b = Boundaries(d);
    c->TextOut(x1, y, d.substr(b[size_t(selStart_)], b[size_t(selStart_ + selLength_)] - b[size_t(selStart_)]));
  }
  c->Brush()->SetStyle(bsSolid);
  RestoreDC(dc, saved);
  // RestoreDC has put back the objects that were selected before, without the canvas taking part.
  // Refresh follows for that reason.
  c->Refresh();
}

// ---- list box ------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomListBox) {
  p.Object("Items", &TCustomListBox::Items, &TCustomListBox::SetItems, TStrings::StaticClass());
  p.Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
  p.Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
  p.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted);
  p.Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  p.Bool("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
  p.Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
         EnumTypeInfo("TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                        "lbVirtualOwnerDraw"}))
      .Default(lbStandard);
  p.Int("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
  p.Int("ScrollWidth", &TCustomListBox::ScrollWidth, &TCustomListBox::SetScrollWidth).Default(0);
  p.Int("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth).Default(0);
  p.Bool("TabStop", &TCustomListBox::TabStop, &TCustomListBox::SetTabStop).Default(true);
  p.Enum("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle, BorderStyleTypeInfo())
      .Default(bsSingle);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  if (HandleAllocated()) RecreateWnd();
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), items_(new TStringList(*this)) {
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  color_ = clWindow;
  brush_->SetColor(color_);
  // Any change to the strings, also one made directly through Items, comes back through this
  // handler to ItemsChanged.
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The handler holds this, so it is removed before the list box's members go. A late change to the
// strings then calls nothing.
TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

// Fits everything that depends on the number of items. The selection flags get one entry per item,
// the anchor is forgotten if it is gone, and the item index falls back to the last item, or to -1
// for an empty list.
void TCustomListBox::ItemsChanged() {
  selected_.resize(size_t(Count()), false);
  if (anchor_ >= Count()) anchor_ = -1;
  if (itemIndex_ >= Count()) itemIndex_ = Count() - 1;
  if (topIndex_ >= Count()) topIndex_ = std::max(0, Count() - 1);
  Invalidate();
  SyncSystemBar();
}

void TCustomListBox::Clear() {
  if (IsVirtual()) SetCount(0);
  else items_->Clear();
}

void TCustomListBox::SetCount(Integer v) {
  v = std::max(0, v);
  // Only a virtual list has a count of its own. For other styles the count comes from the strings
  // and this call does nothing.
  if (!IsVirtual() || v == virtualCount_) return;
  virtualCount_ = v;
  ItemsChanged();
}

String TCustomListBox::ItemText(Integer index) {
  if (index < 0 || index >= Count()) return String();
  if (!IsVirtual()) return items_->Strings(index);
  // A virtual list holds no texts and asks OnData each time one is needed. Without a handler the
  // text is empty.
  String s;
  if (OnData) OnData(this, index, s);
  return s;
}

TObject* TCustomListBox::ItemObject(Integer index) {
  if (index < 0 || index >= Count()) return nullptr;
  if (!IsVirtual()) return items_->Objects(index);
  TObject* o = nullptr;
  if (OnDataObject) OnDataObject(this, index, o);
  return o;
}

bool TCustomListBox::Sorted() const { return items_->Sorted(); }
void TCustomListBox::SetSorted(bool v) { items_->SetSorted(v); }

Integer TCustomListBox::ItemHeight() const {
  // A set height wins. Otherwise it is the font's height plus 2, which leaves one pixel above and
  // below the text that DrawItem puts at top + 1.
  if (itemHeight_ > 0) return itemHeight_;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight + 2;
}

void TCustomListBox::MeasureItem(Integer index, Integer& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

Integer TCustomListBox::ItemHeightOf(Integer index) {
  Integer h = ItemHeight();
  // The list's height is the starting value, so a handler that does not set one leaves it at that.
  // At least 1 is returned, which keeps the loops that add heights moving.
  if (style_ == lbOwnerDrawVariable && index >= 0 && index < Count()) MeasureItem(index, h);
  return std::max(h, 1);
}

Integer TCustomListBox::VisibleCount() {
  const Integer space = ClientHeight();
  // Counts whole rows: a height of 97 with rows of 15 gives 6. At least 1 is returned, as callers
  // divide by it.
  if (style_ != lbOwnerDrawVariable) return std::max(1, space / std::max(ItemHeight(), 1));
  Integer n = 0;
  // With variable heights the rows are added up from the top index, so the result changes with
  // scrolling. Heights 20, 30 and 40 in a space of 60 give 2.
  for (Integer i = topIndex_, y = 0; i < Count(); ++i, ++n) {
    y += ItemHeightOf(i);
    if (y > space) break;
  }
  return std::max(1, n);
}

void TCustomListBox::SetTopIndex(Integer v) {
  Integer last = std::max(0, Count() - VisibleCount());
  if (columns_ > 0) {
    // Whole columns scroll: the top index is the first item of a column.
    const Integer rows = VisibleCount();
    // Rounds down to the start of a column: with 10 rows, 25 becomes 20. The limit is set to the
    // same value so that the clamp below leaves it alone.
    v = std::clamp(v, 0, std::max(0, Count() - 1)) / rows * rows;
    last = v;
  }
  v = std::clamp(v, 0, last);
  if (v == topIndex_) return;
  topIndex_ = v;
  Invalidate();
  SyncSystemBar();
}

void TCustomListBox::SetItemIndex(Integer v) {
  // An index out of range means no item. The method scrolls the item into view but fires no event;
  // the keyboard and mouse code notify by themselves.
  if (v < -1 || v >= Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  if (v >= 0) {
    const Integer shown = columns_ > 0 ? VisibleCount() * columns_ : VisibleCount();
    // Scrolls just far enough. With top 0, 6 rows and index 8, the new top is 3, so rows 3 to 8
    // show. With 3 columns of 10 rows, index 30 gives 30 - 30 + 10 = 10, which moves on by one
    // column.
    if (v < topIndex_) SetTopIndex(v);
    else if (v >= topIndex_ + shown) SetTopIndex(columns_ > 0 ? v - shown + VisibleCount() : v - VisibleCount() + 1);
  }
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  // The two modes keep the selection in different places, one in itemIndex_ and one in the flags,
  // so it is cleared on a switch.
  ClearSelection();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (v < lbStandard || v > lbVirtualOwnerDraw)
    throw EPropertyError("Invalid property value " + IntToStr(Integer(v)) + " for 'Style'");
  if (v == style_) return;
  const bool wasVirtual = IsVirtual();
  style_ = v;
  // A switch to or from virtual changes where the items come from, and with that their number, so
  // the indexes must be fitted again.
  if (wasVirtual != IsVirtual()) ItemsChanged();
  Invalidate();
}

void TCustomListBox::SetColumns(Integer v) {
  v = std::max(0, v);
  if (v == columns_) return;
  columns_ = v;
  // The old top index need not be the start of a column in the new layout, so scrolling begins
  // again at the first item.
  topIndex_ = 0;
  Invalidate();
  SyncSystemBar();
}

void TCustomListBox::SetTabWidth(Integer v) {
  v = std::max(0, v);
  if (v == tabWidth_) return;
  tabWidth_ = v;
  Invalidate();
}

void TCustomListBox::SetScrollWidth(Integer v) {
  v = std::max(0, v);
  if (v == scrollWidth_) return;
  scrollWidth_ = v;
  // A smaller width may leave the current offset too far right, so it is passed through the clamp
  // again.
  SetHorzOffset(horzOffset_);
  Invalidate();
  SyncSystemBar();
}

void TCustomListBox::SetHorzOffset(Integer v) {
  // The text can move until its right end meets the window's: a scroll width of 300 in a client
  // width of 100 allows 0 to 200.
  v = std::clamp(v, 0, std::max(0, scrollWidth_ - std::max(1, ClientWidth())));
  if (v == horzOffset_) return;
  horzOffset_ = v;
  Invalidate();
  SyncSystemBar();
}

bool TCustomListBox::Selected(Integer index) const {
  if (index < 0 || index >= Count()) TList::Error("List index out of bounds (%d)", index);
  // In single selection the item index is the selection, and the flags are not consulted. An index
  // out of range is an error here, unlike in SetItemIndex.
  if (!multiSelect_) return index == itemIndex_;
  return size_t(index) < selected_.size() && selected_[size_t(index)];
}

void TCustomListBox::SetSelected(Integer index, bool v) {
  if (index < 0 || index >= Count()) TList::Error("List index out of bounds (%d)", index);
  if (!multiSelect_) {
    if (v) SetItemIndex(index);
    else if (index == itemIndex_) SetItemIndex(-1);
    return;
  }
  selected_.resize(size_t(Count()), false);
  if ((selected_[size_t(index)] != 0) == v) return;
  selected_[size_t(index)] = v;
  Invalidate();
}

Integer TCustomListBox::SelCount() const {
  if (!multiSelect_) return itemIndex_ >= 0 ? 1 : 0;
  // Counts entries equal to 1, so the flags must hold only 0 or 1.
  return Integer(std::count(selected_.begin(), selected_.end(), Byte(1)));
}

void TCustomListBox::ClearSelection() {
  if (!multiSelect_) {
    SetItemIndex(-1);
    return;
  }
  selected_.assign(size_t(Count()), false);
  Invalidate();
}

void TCustomListBox::SelectRange(Integer from, Integer to, bool clearOthers) {
  if (clearOthers) selected_.assign(size_t(Count()), false);
  selected_.resize(size_t(Count()), false);
  // The ends may come in either order, as the anchor can lie below or above the clicked item. The
  // loop stays within the items.
  if (from > to) std::swap(from, to);
  for (Integer i = std::max(0, from); i <= to && i < Count(); ++i) selected_[size_t(i)] = true;
  Invalidate();
}

TRect TCustomListBox::ItemRect(Integer index) {
  if (columns_ > 0) {
    const Integer rows = VisibleCount(), h = ItemHeight();
    const Integer w = columnWidth_ > 0 ? columnWidth_ : std::max(1, ClientWidth() / columns_);
    const Integer k = index - topIndex_;
    // Items before the top index lie in columns to the left, so the division must round down. With
    // 10 rows, k = -1 gives column -1 and row 9, the last row of the column before.
    const Integer col = k >= 0 ? k / rows : -((-k + rows - 1) / rows);
    const Integer row = k - col * rows;
    return Rect(col * w, row * h, (col + 1) * w, (row + 1) * h);
  }
  if (style_ != lbOwnerDrawVariable) {
    Integer h = ItemHeight();
    return Rect(0, (index - topIndex_) * h, ClientWidth(), (index - topIndex_ + 1) * h);
  }
  Integer y = 0;
  // Heights differ, so the top edge is found by adding rows from the top index, downwards for
  // later items and upwards with negative values for earlier ones.
  if (index >= topIndex_) {
    for (Integer i = topIndex_; i < index; ++i) y += ItemHeightOf(i);
  } else {
    for (Integer i = index; i < topIndex_; ++i) y -= ItemHeightOf(i);
  }
  return Rect(0, y, ClientWidth(), y + ItemHeightOf(index));
}

Integer TCustomListBox::ItemAtPos(TPoint p, bool existing) {
  Integer i;
  if (columns_ > 0) {
    const Integer rows = VisibleCount(), h = std::max(ItemHeight(), 1);
    const Integer w = columnWidth_ > 0 ? columnWidth_ : std::max(1, ClientWidth() / columns_);
    const Integer row = std::clamp(p.Y / h, 0, rows - 1);
    // With columns 50 wide and 10 rows, x = 120 in row 3 is 2 * 10 + 3 = 23 items after the top
    // one. The row is clamped, so the strip below the last full row counts as that row.
    i = p.X < 0 || p.Y < 0 ? -1 : topIndex_ + p.X / w * rows + row;
  } else if (style_ != lbOwnerDrawVariable) {
    Integer h = std::max(ItemHeight(), 1);
    i = topIndex_ + p.Y / h;
    if (p.Y < 0) i = topIndex_ - 1;
  } else {
    i = topIndex_;
    if (p.Y < 0) {
      i = topIndex_ - 1;
    } else {
      // Rows past the items count with the list's item height.
      for (Integer y = ItemHeightOf(i); y <= p.Y; ++i) y += i + 1 < Count() ? ItemHeightOf(i + 1) : std::max(ItemHeight(), 1);
    }
  }
  // With existing set, a place without an item or outside the client area gives -1. Without it the
  // result may lie beyond the items, and the caller must check it.
  if (existing && (i < 0 || i >= Count() || p.X < 0 || p.Y < 0 || p.X >= ClientWidth() || p.Y >= ClientHeight()))
    return -1;
  return i;
}

Integer TCustomListBox::FindText(const String& text, Integer start, bool exact) {
  // A virtual list with a handler does its own search; the start position and the exact flag are
  // not passed to it.
  if (IsVirtual() && OnDataFind) return OnDataFind(this, text);
  const Integer n = Count();
  const String key = AnsiUpperCase(text);
  for (Integer k = 1; k <= n; ++k) {
    // The search begins after start, wraps around and looks at start itself last: for 5 items and
    // start 3 the order is 4, 0, 1, 2, 3. A start of -1 begins at 0. An empty list never reaches
    // the division.
    const Integer i = ((start < 0 ? -1 : start) + k) % n;
    const String item = AnsiUpperCase(ItemText(i));
    if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

void TCustomListBox::NotifySelChange() {
  if (!HandleAllocated() || !Parent() || !Parent()->HandleAllocated()) return;
  // Tells the parent window in the way a native list box does: the control's id in the low word
  // and the notification code in the high word.
  SendMessage(Parent()->Handle(), WM_COMMAND, WPARAM(GetDlgCtrlID(Handle())) | (WPARAM(LBN_SELCHANGE) << 16),
              LPARAM(Handle()));
}

void TCustomListBox::WndProc(TMessage& m) {
  if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL) {
    // For thumb messages the high word carries the position, which limits it to 16 bits.
    Scroll(m.Msg == WM_VSCROLL, LOWORD(m.WParam), Integer(HIWORD(m.WParam)));
    m.Result = 0;
    SyncSystemBar();
    return;
  }
  // Every other message may change the items, the top index or the size: the scroll bars
  // follow afterwards (unless the message freed the list).
  TWeakRef<TCustomListBox> self(this);
  HandleMessage(m);
  // After the destroy messages there is no bar left to adjust.
  if (self && !IsFreed() && m.Msg != WM_NCDESTROY && m.Msg != WM_DESTROY) SyncSystemBar();
}

void TCustomListBox::Scroll(bool vertical, Integer code, Integer thumb) {
  if (vertical) {
    const Integer visible = std::max(1, ClientHeight() / std::max(1, ItemHeight()));
    Integer top = TopIndex();
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= visible; break;
      case SB_PAGEDOWN: top += visible; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = thumb; break;
      case SB_TOP: top = 0; break;
      // Aims past the end on purpose; the clamp below turns it into the last top index that still
      // fills the window.
      case SB_BOTTOM: top = Count(); break;
      default: break;
    }
    SetTopIndex(std::clamp(top, 0, std::max(0, Count() - visible)));
    return;
  }
  const Integer view = std::max(1, ClientWidth());
  Integer pos = HorzOffset();
  switch (code) {
    // One step sideways is 8 pixels and a page is the visible width. SetHorzOffset limits the
    // result to the scroll range.
    case SB_LINELEFT: pos -= 8; break;
    case SB_LINERIGHT: pos += 8; break;
    case SB_PAGELEFT: pos -= view; break;
    case SB_PAGERIGHT: pos += view; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = ScrollWidth(); break;
    default: break;
  }
  SetHorzOffset(pos);
}

void TCustomListBox::SyncSystemBar() {
  // Showing a bar resizes the client area, and the messages for that come back through WndProc to
  // this method. The flag stops that inner round.
  if (syncingBar_ || !HandleAllocated() || ComponentState().Contains(csDestroying)) return;
  syncingBar_ = true;
  Finally clear{[this] { syncingBar_ = false; }};
  // Both bars are decided on the area the list has without any bar, so that a bar shown
  // before cannot keep the other one (and so itself) shown: the vertical bar when the items
  // overflow the rows that fit (a list in columns flows sideways and has none), the
  // horizontal bar when ScrollWidth exceeds the width that is left.
  const DWORD style = DWORD(GetWindowLong(Handle(), GWL_STYLE));
  const bool shown = (style & WS_VSCROLL) != 0;
  const bool hShown = (style & WS_HSCROLL) != 0;
  const Integer vBar = GetSystemMetrics(SM_CXVSCROLL), hBar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer fullWidth = ClientWidth() + (shown ? vBar : 0);
  // Adds the bars that show now back to the client size, which gives the area without any bar.
  const Integer fullHeight = ClientHeight() + (hShown ? hBar : 0);
  auto overflows = [&](Integer height) {
    return columns_ == 0 && Count() > std::max(1, height / std::max(1, ItemHeight()));
  };
  bool needed = overflows(fullHeight);
  bool hNeeded = ScrollWidth() > fullWidth - (needed ? vBar : 0);
  // Each bar takes space from the other. Take a height of 100, rows of 20, 5 items and a bar of
  // 16: all rows fit until the horizontal bar leaves 84, which holds 4, so the vertical bar is
  // needed too. The next line then checks the width again, now with that bar.
  if (hNeeded && !needed) needed = overflows(fullHeight - hBar);
  if (needed) hNeeded = ScrollWidth() > fullWidth - vBar;
  const Integer visible = std::max(1, (fullHeight - (hNeeded ? hBar : 0)) / std::max(1, ItemHeight()));
  SCROLLINFO cur{};
  cur.cbSize = sizeof(SCROLLINFO);
  cur.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &cur);
  SCROLLINFO si{};
  si.cbSize = sizeof(SCROLLINFO);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, Count() - 1);
  // As the bar keeps them (a page no longer than the range, the position within it): compared
  // with the values asked for, a short list would count as changed at every message.
  si.nPage = UINT(std::min(visible, si.nMax + 1));
  // The last position is nMax - nPage + 1. For 10 items with 4 visible that is 9 - 4 + 1 = 6, the
  // top index at which the last item is the lowest row.
  si.nPos = std::clamp(TopIndex(), 0, std::max(0, si.nMax - Integer(si.nPage) + 1));
  bool changed = false;
  // The bar is written only when something differs from what it holds, as this runs after nearly
  // each message.
  if (!(shown == needed && cur.nMax == si.nMax && cur.nPage == si.nPage && cur.nPos == si.nPos)) {
    if (shown != needed) ::korvan::ShowScrollBar(Handle(), SB_VERT, needed);
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    changed = true;
  }
  const Integer view = std::max(1, fullWidth - (needed ? vBar : 0));
  SCROLLINFO hcur{};
  hcur.cbSize = sizeof(SCROLLINFO);
  hcur.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_HORZ, &hcur);
  SCROLLINFO hi{};
  hi.cbSize = sizeof(SCROLLINFO);
  hi.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  hi.nMax = std::max(0, ScrollWidth() - 1);
  hi.nPage = UINT(std::min(view, hi.nMax + 1));
  hi.nPos = std::clamp(HorzOffset(), 0, std::max(0, hi.nMax - Integer(hi.nPage) + 1));
  if (!(hShown == hNeeded && hcur.nMax == hi.nMax && hcur.nPage == hi.nPage && hcur.nPos == hi.nPos)) {
    if (hShown != hNeeded) ::korvan::ShowScrollBar(Handle(), SB_HORZ, hNeeded);
    SetScrollInfo(Handle(), SB_HORZ, &hi, TRUE);
    changed = true;
  }
  // Called once for both bars, and only if at least one was changed.
  if (changed) SystemBarChanged();
}

void TCustomListBox::HandleMessage(TMessage& m) {
  // Outside the range of list box messages the inherited window procedure takes over. The ones
  // inside are answered here and go no further.
  if (m.Msg < LB_ADDSTRING || m.Msg > LB_MSGMAX) {
    TCustomControl::WndProc(m);
    return;
  }
  // Most of these messages carry an index in WParam and a text in LParam. Both are decoded up
  // front, and the few that use them differently read the message again.
  const Integer index = Integer(NativeInt(m.WParam));
  const bool valid = index >= 0 && index < Count();
  const char* text = reinterpret_cast<const char*>(m.LParam);
  m.Result = 0;
  switch (m.Msg) {
    case LB_ADDSTRING: m.Result = items_->Add(text ? text : ""); break;
    case LB_INSERTSTRING:
      if (index > Count()) { m.Result = LB_ERR; break; }
      // A negative index appends, and the result is then the new last index. An index greater than
      // the count is an error, while one equal to it appends as well.
      items_->Insert(index < 0 ? Count() : index, text ? text : "");
      m.Result = index < 0 ? Count() - 1 : index;
      break;
    case LB_DELETESTRING:
      if (!valid || IsVirtual()) { m.Result = LB_ERR; break; }
      items_->Delete(index);
      m.Result = Count();
      break;
    case LB_RESETCONTENT: Clear(); break;
    case LB_SETCOUNT: SetCount(index); break;
    case LB_GETCOUNT: m.Result = Count(); break;
    case LB_SETCURSEL:
      SetItemIndex(valid ? index : -1);
      m.Result = valid ? index : LB_ERR;
      break;
    case LB_GETCURSEL: m.Result = itemIndex_; break;
    // The list keeps one index for both the caret and the current item, so this moves the
    // selection of a single-selection list too. An invalid index changes nothing.
    case LB_SETCARETINDEX: SetItemIndex(valid ? index : itemIndex_); break;
    case LB_GETCARETINDEX: m.Result = itemIndex_; break;
    case LB_SETSEL: {
      // WParam: select or not; LParam: the index, -1 for every item.
      const Integer at = Integer(NativeInt(m.LParam));
      if (at == -1 && multiSelect_) {
        selected_.assign(size_t(Count()), m.WParam != 0);
        Invalidate();
      } else if (at >= 0 && at < Count()) {
        SetSelected(at, m.WParam != 0);
      } else {
        m.Result = LB_ERR;
      }
      break;
    }
    case LB_GETSEL: m.Result = valid ? (Selected(index) ? 1 : 0) : LB_ERR; break;
    case LB_GETSELCOUNT: m.Result = multiSelect_ ? SelCount() : LB_ERR; break;
    case LB_GETTEXT: {
      if (!valid || !m.LParam) { m.Result = LB_ERR; break; }
      const String s = ItemText(index);
      // The caller's buffer must hold LB_GETTEXTLEN bytes plus one for the final zero.
      std::memcpy(reinterpret_cast<char*>(m.LParam), s.c_str(), s.size() + 1);
      m.Result = NativeInt(s.size());
      break;
    }
    case LB_GETTEXTLEN: m.Result = valid ? NativeInt(ItemText(index).size()) : LB_ERR; break;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      // WParam is the item to start after. LB_FINDSTRING and LB_SELECTSTRING match the beginning
      // of an item, LB_FINDSTRINGEXACT the whole text, and all ignore case.
      const Integer found = FindText(text ? text : "", index, m.Msg == LB_FINDSTRINGEXACT);
      if (m.Msg == LB_SELECTSTRING && found >= 0) SetItemIndex(found);
      m.Result = found;
      break;
    }
    case LB_GETTOPINDEX: m.Result = topIndex_; break;
    case LB_SETTOPINDEX: SetTopIndex(index); break;
    case LB_GETITEMHEIGHT: m.Result = ItemHeightOf(index); break;
    case LB_SETITEMHEIGHT:
      // Only heights from 1 to 255 are taken.
      if (LOWORD(m.LParam) == 0 || LOWORD(m.LParam) > 255) m.Result = LB_ERR;
      else SetItemHeight(LOWORD(m.LParam));
      break;
    case LB_GETITEMRECT: {
      if (!valid || !m.LParam) { m.Result = LB_ERR; break; }
      const TRect r = ItemRect(index);
      *reinterpret_cast<RECT*>(m.LParam) = r;
      m.Result = 1;
      break;
    }
    case LB_ITEMFROMPOINT: {
      // The nearest item in the low word, 1 in the high word when the point is outside it.
      const TPoint p(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      Integer i = ItemAtPos(p, false);
      const TRect cr = ClientRect();
      const bool outside = i < 0 || i >= Count() || !PtInRect(&cr, p);
      // The point may lie past the items, so the index is clamped to the nearest one after outside
      // has been worked out from the raw value.
      i = std::clamp(i, 0, std::max(0, Count() - 1));
      m.Result = NativeInt(Word(i)) | (NativeInt(outside ? 1 : 0) << 16);
      break;
    }
    case LB_GETITEMDATA: {
      if (!valid) { m.Result = LB_ERR; break; }
      m.Result = NativeInt(reinterpret_cast<intptr_t>(ItemObject(index)));
      break;
    }
    case LB_SETITEMDATA:
      if (!valid || IsVirtual()) { m.Result = LB_ERR; break; }
      items_->SetObjects(index, reinterpret_cast<TObject*>(m.LParam));
      break;
    case LB_GETHORIZONTALEXTENT: m.Result = scrollWidth_; break;
    case LB_SETHORIZONTALEXTENT: SetScrollWidth(index); break;
    case LB_SETCOLUMNWIDTH:
      columnWidth_ = std::max(0, index);
      Invalidate();
      break;
    case LB_SETTABSTOPS:
      // One distance for all tab stops is supported. Any other count sets the width to 0, which
      // means the default spacing.
      SetTabWidth(m.WParam == 1 && m.LParam ? *reinterpret_cast<const Integer*>(m.LParam) : 0);
      m.Result = 1;
      break;
    default: m.Result = LB_ERR; break;
  }
}

void TCustomListBox::WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  Integer n = Count();
  // A key the handlers used up, or an empty list, ends here. That also makes n - 1 below a valid
  // index.
  if (key == 0 || n == 0) return;
  Integer i = itemIndex_;
  const Integer rows = VisibleCount();
  switch (key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(n - 1, i + 1); break;
    case VK_LEFT:
      // Without columns, Left and Right are not used and keep their value, so the key is not
      // marked as handled.
      if (columns_ == 0) return;
      i = std::max(0, i - rows);
      break;
    case VK_RIGHT:
      if (columns_ == 0) return;
      i = std::min(n - 1, std::max(i, 0) + rows);
      break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    // A page moves by one row less than is visible, so one row stays in view as a reference: with
    // 6 rows, item 10 leads to 5. Page Down starts from 0 if no item is current.
    case VK_PRIOR: i = std::max(0, i - rows + 1); break;
    case VK_NEXT: i = std::min(n - 1, std::max(i, 0) + rows - 1); break;
    default: return;
  }
  key = 0;
  if (multiSelect_ && extendedSelect_) {
    // The focused item moves; Shift extends the range from the anchor, else it alone is selected.
    if (shift.Contains(ssShift) && anchor_ >= 0) {
      SelectRange(anchor_, i, true);
    } else if (!shift.Contains(ssCtrl)) {
      anchor_ = i;
      SelectRange(i, i, true);
    }
  }
  if (i != itemIndex_) {
    TWeakRef<TCustomListBox> self(this);
    SetItemIndex(i);
    // The parent is told before Click. Its handler may free the list, so the list is checked in
    // between.
    NotifySelChange();
    if (self && !IsFreed()) Click();
  }
}

void TCustomListBox::MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  TWeakRef<TCustomListBox> self(this);
  if (b == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    if (!self || IsFreed()) return;
    Integer i = ItemAtPos({x, y}, true);
    bool changed = false;
    if (i >= 0 && multiSelect_) {
      selected_.resize(size_t(Count()), false);
      // Ctrl, or a list without extended selection, flips the one item. Shift selects from the
      // anchor and leaves the anchor in place, so a further Shift+click starts from the same item.
      // A plain click selects only this item.
      if (!extendedSelect_ || s.Contains(ssCtrl)) {
        selected_[size_t(i)] = selected_[size_t(i)] != 0 ? 0 : 1;
        anchor_ = i;
      } else if (s.Contains(ssShift) && anchor_ >= 0) {
        SelectRange(anchor_, i, true);
      } else {
        anchor_ = i;
        SelectRange(i, i, true);
      }
      changed = true;
      Invalidate();
    }
    if (i >= 0 && i != itemIndex_) {
      SetItemIndex(i);
      changed = true;
      controlState_ += csClicked;  // Click follows on the button going up
    } else if (i >= 0) {
      controlState_ += csClicked;
    } else {
      controlState_ -= csClicked;
    }
    if (changed) NotifySelChange();
    if (!self || IsFreed()) return;
  }
  TCustomControl::MouseDown(b, s, x, y);
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, Integer delta, TPoint mousePos) {
  if (TCustomControl::DoMouseWheel(shift, delta, mousePos)) return true;
  // One notch up (120) with 3 lines per notch moves the top index back by 3. SetTopIndex keeps the
  // result in range.
  SetTopIndex(topIndex_ - delta / WHEEL_DELTA * Mouse()->WheelScrollLines());
  return true;
}

void TCustomListBox::CMFocusChanged(TMessage& m) {
  Invalidate();
  TCustomControl::CMFocusChanged(m);
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  HDC dc = c->Handle();
  int saved = SaveDC(dc);
  c->Font()->Assign(font_.get());
  // Only the rows that can show are drawn (every column's with Columns).
  const Integer rows = VisibleCount();
  // One row more than fits is included for the part of a row at the bottom, and with columns one
  // more column for the part at the right.
  Integer last = std::min(Count(), topIndex_ + (columns_ > 0 ? rows * columns_ + rows : rows + 1));
  for (Integer i = topIndex_; i < last; ++i) {
    const TRect ir = ItemRect(i);
    if (ir.Top >= r.Bottom || ir.Left >= r.Right) {
      // In a single column all later rows lie further down, so drawing can stop. With columns a
      // later item may still be visible, so only this one is skipped.
      if (columns_ == 0) break;
      continue;
    }
    TOwnerDrawState state;
    if (Selected(i)) state += odSelected;
    if (i == itemIndex_ && Focused()) state += odFocused;
    if (!Enabled()) state += odDisabled;
    // Colours are set before each item, so an OnDrawItem handler finds the canvas ready for a
    // selected or a normal row.
    c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : color_);
    c->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : font_->Color());
    DrawListItem(i, ir, state);
  }
  RestoreDC(dc, saved);
  c->Refresh();
}

void TCustomListBox::DrawListItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  DrawItem(index, rect, state);
  // Drawn after the item, so the focus rectangle also shows on top of what an OnDrawItem handler
  // painted.
  if (state.Contains(odFocused)) Canvas()->DrawFocusRect(rect);
}

void TCustomListBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  // A handler replaces the whole drawing of the row, background included. An owner-drawn list
  // without one still gets the standard look.
  if (IsOwnerDrawn() && OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(rect);
  c->Brush()->SetStyle(bsClear);
  const String s = ItemText(index);
  // The horizontal offset moves the text only; the row's background keeps the full width.
  Integer x = rect.Left + 2 - horzOffset_;
  if (s.find('\t') == String::npos) {
    c->TextOut(x, rect.Top + 1, s);
  } else {
    // Tab stops every TabWidth dialog units (a quarter of the average character width each),
    // every 8 characters by default.
    TEXTMETRIC tm;
    GetTextMetrics(c->Handle(), &tm);
    const Integer unit = std::max<Integer>(1, tm.tmAveCharWidth);
    // With an average character width of 6, the default stop is 48 pixels and a TabWidth of 20
    // gives 20 * 6 / 4 = 30. At least 1 is needed, because the width is used as a divisor.
    const Integer stop = std::max<Integer>(1, tabWidth_ > 0 ? tabWidth_ * unit / 4 : 8 * unit);
    const Integer origin = x;
    size_t from = 0;
    while (true) {
      const size_t tab = s.find('\t', from);
      const String part = s.substr(from, tab == String::npos ? String::npos : tab - from);
      c->TextOut(x, rect.Top + 1, part);
      if (tab == String::npos) break;
      x += c->TextWidth(part);
      // Goes to the next stop strictly after the text: with stops every 48, a part ending at 50
      // continues at 96, and one ending exactly at 48 also goes to 96. Stops count from the
      // shifted text start, so the columns scroll along.
      x = origin + ((x - origin) / stop + 1) * stop;
      from = tab + 1;
    }
  }
  c->Brush()->SetStyle(bsSolid);
}

void InitializeStdCtrls() {
  InitUnit("StdCtrls", [] {
    // The base controls are set up first, then the classes for use are registered by name; the
    // TCustom classes they derive from are not.
    InitializeControls();
    for (TClass c : {TLabel::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(), TEdit::StaticClass(),
                     TListBox::StaticClass()})
      RegisterClass(c);
  });
}

KORVAN_IMPLEMENT_CLASS(TLabel)
KORVAN_IMPLEMENT_CLASS(TEdit)
KORVAN_IMPLEMENT_CLASS(TListBox)

}  // namespace korvan
