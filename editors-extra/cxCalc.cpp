// The calculator control: sizing and button layout, painting, mouse and keys, the engine and
// the clipboard; the popup calculator that shows its editor's text.
#include "editors-extra/cxCalc.h"

#include <algorithm>
#include <cmath>

#include "data/cxVariants.h"
#include "editors-extra/cxExtEditUtils.h"
#include "editors/cxEditPaintUtils.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGeometry.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {
// The error text doubles as a marker: the calculator shows it in the display, and the editor
// compares its text with it when the popup closes.
const TcxResourceStringRec cxSEditError = {"cxSCalcError", "Error"};

// Rows of the table below are picked by casting an index to TcxCalcButtonKind, so their order must
// match the enumeration. A row out of place gives a button another one's caption and colour.
struct TButtonInfo {
  const char* Caption;
  TColor Color;
};
// Captions and colours by kind (the decimal point's caption is the locale's separator).
const TButtonInfo kButtonInfo[CalcButtonCount] = {
    {"Back", clMaroon}, {"CE", clMaroon}, {"C", clMaroon},  {"MC", clRed},     {"MR", clRed},   {"MS", clRed},
    {"M+", clRed},      {"0", clBlue},    {"1", clBlue},    {"2", clBlue},     {"3", clBlue},   {"4", clBlue},
    {"5", clBlue},      {"6", clBlue},    {"7", clBlue},    {"8", clBlue},     {"9", clBlue},   {"+/-", clBlue},
    {".", clBlue},      {"/", clRed},     {"*", clRed},     {"-", clRed},      {"+", clRed},    {"sqrt", clNavy},
    {"%", clNavy},      {"1/x", clNavy},  {"=", clRed}};

// Row and column of the buttons below the top row.
struct TGridPos {
  TcxCalcButtonKind Kind;
  Integer Row, Col;
};
// Row 0 is left out because Back, CE and C are wider and LayoutButtons places them on their own.
// Column 0 holds the memory buttons. A kind that is neither here nor in that top row gets no
// bounds from the layout.
const TGridPos kGrid[] = {
    {ckMemoryClear, 1, 0}, {ckMemoryRecall, 2, 0}, {ckMemoryStore, 3, 0}, {ckMemoryAdd, 4, 0},
    {ckDigit0, 4, 1},      {ckDigit1, 3, 1},       {ckDigit2, 3, 2},      {ckDigit3, 3, 3},
    {ckDigit4, 2, 1},      {ckDigit5, 2, 2},       {ckDigit6, 2, 3},      {ckDigit7, 1, 1},
    {ckDigit8, 1, 2},      {ckDigit9, 1, 3},       {ckNegate, 4, 2},      {ckDecimalPoint, 4, 3},
    {ckDivide, 1, 4},      {ckMultiply, 2, 4},     {ckSubtract, 3, 4},    {ckAdd, 4, 4},
    {ckSquareRoot, 1, 5},  {ckPercent, 2, 5},      {ckReciprocal, 3, 5},  {ckEquals, 4, 5}};

// Nearest integer of a / b (b > 0), ties away from zero.
Integer RoundDiv(Integer a, Integer b) { return Integer(std::lround(double(a) / double(b))); }

// Percent and equals don't count: after them no second operand is awaited, and the square root and
// reciprocal code relies on that.
bool IsOperatorKind(TcxCalcButtonKind k) { return k == ckDivide || k == ckMultiply || k == ckSubtract || k == ckAdd; }

// Returns early on an empty pattern, since the currency string passed in by the paste code may be
// empty in some locales.
String RemoveAll(const String& s, const String& what) {
  if (what.empty()) return s;
  return StringReplace(s, what, String(), TReplaceFlags{rfReplaceAll});
}
}  // namespace

String CalcErrorText() { return LoadReplaceableResString(cxSEditError); }

// Formats to significant digits, at least 2 even when the precision is 0 or 1. The value is
// narrowed to double first, so extra long double digits don't reach the display.
String CalcNumberText(long double value, Integer precision) {
  if (value == 0) value = 0;  // no "-0"
  return FloatToStrF(double(value), ffGeneral, std::max<Integer>(2, precision), 0);
}

KORVAN_IMPLEMENT_CLASS(TcxCustomCalculator)

TcxCustomCalculator::TcxCustomCalculator(TComponent* owner) : TcxControl(owner) {
  // The array index and the kind are the same number, which is what lets the rest of the class
  // write buttons_[kind].
  for (Integer i = 0; i < CalcButtonCount; ++i) {
    buttons_[size_t(i)].Kind = TcxCalcButtonKind(i);
    buttons_[size_t(i)].Caption = kButtonInfo[i].Caption;
    buttons_[size_t(i)].CaptionColor = kButtonInfo[i].Color;
  }
  SetColor(clBtnFace);
  SetParentColor(false);
  SetTabStop(true);
  ControlStyle().Include(csCaptureMouse);
  ControlStyle().Include(csOpaque);
  ControlStyle().Exclude(csDoubleClicks);
  SetWantedKeys(TcxWantedKeys{wkAll, wkArrows, wkChars, wkTab});
  // With resizing_ set, a Resize raised by SetBounds stops after its inherited part, so the
  // starting size is taken as it is and not refitted.
  resizing_ = true;
  SetBounds(Left(), Top(), 198, 131);
  resizing_ = false;
  // Records the size the layout counts as fitted to; CreateWnd compares the real client area with
  // it and refits when they differ.
  fittedClient_ = TSize(198, 131);
  LayoutButtons();
  ResetEngine();
}

// The fallback look. The popup calculator overrides this to follow its editor's look and feel.
TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetPainter() { return TcxStandardLookAndFeelPainter::Class(); }

// Closes nothing by itself: it passes the reason to the handler, which the calculator editor sets
// to its own CloseUp.
void TcxCustomCalculator::HidePopup(Byte reason) {
  if (OnPopupHide) OnPopupHide(this, reason);
}

void TcxCustomCalculator::SetScaleFontWithSize(bool v) {
  if (scaleFontWithSize_ == v) return;
  scaleFontWithSize_ = v;
  Invalidate();
}

void TcxCustomCalculator::SetFocusFrameOnEquals(bool v) {
  if (focusFrameOnEquals_ == v) return;
  focusFrameOnEquals_ = v;
  RepaintButton(ckEquals);
}

void TcxCustomCalculator::SetFrameStyle(TBorderStyle v) {
  if (frameStyle_ == v) return;
  frameStyle_ = v;
  // The edge is a window style applied in CreateParams, so an existing window has to be made again
  // to show the change. Without a handle the next creation picks it up.
  if (HandleAllocated()) RecreateWnd();
}

void TcxCustomCalculator::CreateParams(TCreateParams& params) {
  TcxControl::CreateParams(params);
  if (frameStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---- sizing and layout ----------------------------------------------------------------------------------

void TcxCustomCalculator::ScaleToClient() {
  // Two ways to find the button height: fit it to the client area, or derive it from the font. The
  // other measures then follow from that height. The final ResetEngine means that a rescale also
  // drops the pending operation and the memory.
  if (scaleFontWithSize_) {
    const TRect r = ClientRect();
    // Takes the smaller of the real height and the height that the width allows at 198:131, so the
    // keypad fits in both directions. A client area 396 wide and 200 high gives min(200, 262) =
    // 200.
    const Integer target = std::min<Integer>(r.Height(), RoundDiv(r.Width() * 131, 198));
    // Five button rows with six gaps around them; for h = 22 that is 110 + 18 = 128.
    auto total = [](Integer h) { return 5 * h + 6 * RoundDiv(h * 3, 22); };
    Integer h = 22;
    Integer best = std::abs(total(h) - target);
    // Climbs from 22 while the next height comes closer to the target, so the result is never
    // below 22. For a target of 131, height 22 totals 128 (off by 3), 23 totals 133 (off by 2) and
    // 24 totals 138 (off by 7), so the loop stops at 23.
    while (true) {
      const Integer d = std::abs(total(h + 1) - target);
      if (d >= best) break;
      best = d;
      ++h;
    }
    buttonHeight_ = h;
  } else {
    // The font decides the size here, not the client area, so the caller must set the font before
    // calling and resize the control afterwards, as the editor's SetupPopupWindow does.
    buttonHeight_ = 2 * MeasureTextHeightInFont(Font(), "Qq");
  }
  // The remaining sizes keep the proportions of a button 22 high. A height of 22 gives width 28,
  // gap 3, top row width 48 (47.6 rounded) and font size 8; a height of 44 gives 56, 6, 95 and 16.
  // The top row width depends on buttonWidth_, so that has to come first.
  buttonWidth_ = RoundDiv(buttonHeight_ * 28, 22);
  gap_ = RoundDiv(buttonHeight_ * 3, 22);
  topButtonWidth_ = RoundDiv(buttonWidth_ * 17, 10);
  fontSize_ = RoundDiv(buttonHeight_ * 8, 22);
  LayoutButtons();
  ResetEngine();
}

void TcxCustomCalculator::LayoutButtons() {
  const Integer h = buttonHeight_, w = buttonWidth_, g = gap_;
  // The memory column stands apart from the others by 2 * g + 4 instead of g. With w = 28 and g =
  // 3 the columns start at 3, 41, 72, 103, 134 and 165.
  auto col_left = [&](Integer c) { return c == 0 ? g : g + (w + 2 * g + 4) + (c - 1) * (g + w); };
  for (const TGridPos& pos : kGrid) {
    const Integer top = g + pos.Row * (h + g), left = col_left(pos.Col);
    buttons_[pos.Kind].Bounds = TRect(left, top, left + w, top + h);
  }
  // The top row is placed from the right edge of the last column leftwards, so that C lines up
  // with it. With the sizes above and a top width of 48, C spans 145 to 193, CE 94 to 142 and Back
  // 43 to 91.
  const Integer right = col_left(5) + w;
  buttons_[ckClearAll].Bounds = TRect(right - topButtonWidth_, g, right, g + h);
  const Integer ce_right = buttons_[ckClearAll].Bounds.Left - g;
  buttons_[ckClearEntry].Bounds = TRect(ce_right - topButtonWidth_, g, ce_right, g + h);
  const Integer back_right = buttons_[ckClearEntry].Bounds.Left - g;
  buttons_[ckBack].Bounds = TRect(back_right - topButtonWidth_, g, back_right, g + h);
  // Read again on each layout, so a changed locale separator shows up after the next resize.
  buttons_[ckDecimalPoint].Caption = String(1, FormatSettings.DecimalSeparator);
}

// A pending_ of ckEquals stands for "no operation waiting". accumulator_ needs no reset, because
// it is stored again together with each new pending_ before an operation reads it. The display
// text is left as it is.
void TcxCustomCalculator::ResetEngine() {
  pending_ = ckEquals;
  status_ = csStart;
  memory_ = 0;
  UpdateMemoryButtons();
}

void TcxCustomCalculator::Resize() {
  TcxControl::Resize();
  // SetClientSize below can raise Resize again; the flag stops that nested call from starting
  // another fit.
  if (resizing_) return;
  resizing_ = true;
  {
    // Clears the flag even if scaling or sizing throws; otherwise later resizes would be ignored.
    Finally restore{[&] { resizing_ = false; }};
    ScaleToClient();
    // Snaps the control to the keypad, since whole-pixel button sizes seldom fill the requested
    // area exactly.
    SetClientSize(TSize(TotalWidth(), TotalHeight()));
  }
  fittedClient_ = TSize(ClientWidth(), ClientHeight());
  Invalidate();
}

void TcxCustomCalculator::CreateWnd() {
  TcxControl::CreateWnd();
  // A frame takes its room from the client area within the same bounds: that is a resize.
  if (TSize(ClientWidth(), ClientHeight()) != fittedClient_) Resize();
}

// A point in a gap or margin gives ckNone, which isn't a valid index; callers must test for it
// before using buttons_.
TcxCalcButtonKind TcxCustomCalculator::ButtonAt(const TPoint& p) const {
  for (const TcxCalcButton& b : buttons_)
    if (b.Bounds.Contains(p)) return b.Kind;
  return ckNone;
}

// ---- painting ------------------------------------------------------------------------------------------

void TcxCustomCalculator::Paint() {
  TcxCanvas* canvas = Canvas();
  canvas->CurrentBrush()->SetStyle(bsSolid);
  // The control style includes csOpaque, so painting has to cover the whole client area itself,
  // gaps included.
  canvas->FillRectColor(ClientRect(), Color());
  canvas->ApplyFont(Font());
  if (scaleFontWithSize_) {
    // Changes the canvas font after ApplyFont, so the control's own Font keeps its size and style.
    // Captions turn bold from size 10 up.
    canvas->CurrentFont()->SetSize(fontSize_);
    canvas->CurrentFont()->SetStyle(fontSize_ >= 10 ? TFontStyles{fsBold} : TFontStyles{});
  }
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  const bool focused = Focused();
  for (const TcxCalcButton& b : buttons_) {
    if (!canvas->IsRectPartlyVisible(b.Bounds)) continue;
    // The order of the tests sets the priority: disabled beats pressed, pressed beats hot, and hot
    // beats the default look that equals has while focused. The button held by the mouse isn't
    // drawn hot, even when the cursor has slid off it.
    TcxButtonState state = cxbsNormal;
    if (b.Grayed || !Enabled()) state = cxbsDisabled;
    else if (b.Down) state = cxbsPressed;
    else if (b.Kind == hotButton_ && b.Kind != mousePressed_) state = cxbsHot;
    else if (b.Kind == ckEquals && focused) state = cxbsDefault;
    // The painter draws the face with an empty caption; the text follows separately so that it can
    // have its own colour and move with the pressed face.
    painter->PaintButton(canvas, b.Bounds, String(), state);
    TRect text = b.Bounds;
    if (state == cxbsPressed) {
      const Integer shift = painter->ButtonPressedTextShift();
      text = ShiftedRect(text, shift, shift);
    }
    canvas->CurrentFont()->SetColor(b.CaptionColor);
    // A clear brush keeps the text output from filling over the button face just drawn.
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(b.Caption, text, ctfHCenter | ctfVCenter | ctfSingleLine | ctfShowPrefix,
                       state != cxbsDisabled);
    if (b.Kind == ckEquals && focusFrameOnEquals_ && focused) {
      canvas->DrawFocusFrame(GrowRect(b.Bounds, -3, -3));
    }
  }
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

// With at_once the button is painted before the call returns, so a key press is visible before its
// click is worked out. Without it the repaint waits for the next paint message. Accepts ckNone and
// does nothing.
void TcxCustomCalculator::RepaintButton(TcxCalcButtonKind kind, bool at_once) {
  if (kind == ckNone || !HandleAllocated()) return;
  const TRect r = buttons_[kind].Bounds;
  InvalidateRect(Handle(), &r, FALSE);
  if (at_once) UpdateWindow(Handle());
}

void TcxCustomCalculator::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  // Equals is the one button whose look depends on focus, through its default state and focus
  // frame, so repainting it is enough.
  RepaintButton(ckEquals);
}

void TcxCustomCalculator::CMEnabledChanged(TMessage& m) {
  TcxControl::CMEnabledChanged(m);
  Invalidate();
}

void TcxCustomCalculator::CMFontChanged(TMessage& m) {
  TcxControl::CMFontChanged(m);
  // A font change outside loading cuts the tie to the parent's font. While loading, the flag is
  // left for the streamed properties to settle.
  if (!ComponentState().Contains(csLoading)) SetParentFont(false);
}

// ---- mouse -------------------------------------------------------------------------------------------------

bool TcxCustomCalculator::TracksHot() {
  return GetPainter()->ButtonHotTracks() && Enabled() && DragPhase() == dphNone;
}

void TcxCustomCalculator::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // SetFocus and the inherited handler can run user code that frees this control, so the weak
  // reference is tested after each before members are touched.
  TWeakRef<TcxCustomCalculator> self(this);
  // The popup calculator skips this and doesn't take the focus on a click.
  if (!InDesignMode() && !isPopup_) {
    TCustomForm* form = GetParentForm(this);
    if ((!form || CanFocus()) && !Focused()) SetFocus();
  }
  if (!self || IsFreed()) return;
  TcxControl::MouseDown(button, shift, x, y);
  if (!self || IsFreed() || button != mbLeft) return;
  const TcxCalcButtonKind k = ButtonAt(TPoint(x, y));
  if (k == ckNone || buttons_[k].Grayed) return;
  // Capture keeps move and release messages coming while the cursor is outside the control;
  // without it a button could stay drawn as pressed.
  if (HandleAllocated()) SetCapture(Handle());
  tracking_ = true;
  mousePressed_ = k;
  buttons_[k].Down = true;
  RepaintButton(k);
}

void TcxCustomCalculator::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseMove(shift, x, y);
  const TPoint p(x, y);
  // While a button is held, the move only pushes it in or lets it out as the cursor enters or
  // leaves it. Other buttons don't react and hot tracking pauses.
  if (tracking_) {
    if (mousePressed_ == ckNone) return;
    TcxCalcButton& b = buttons_[mousePressed_];
    const bool down = b.Bounds.Contains(p);
    if (b.Down != down) {
      b.Down = down;
      RepaintButton(b.Kind);
    }
    return;
  }
  if (!TracksHot()) return;
  const TcxCalcButtonKind k = ButtonAt(p);
  if (k == hotButton_) return;
  const TcxCalcButtonKind old = hotButton_;
  hotButton_ = k;
  // A grayed button is drawn disabled whether hot or not, so repainting it would change nothing.
  if (old != ckNone && !buttons_[old].Grayed) RepaintButton(old);
  if (k != ckNone && !buttons_[k].Grayed) RepaintButton(k);
}

void TcxCustomCalculator::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomCalculator> self(this);
  TcxControl::MouseUp(button, shift, x, y);
  if (!self || IsFreed()) return;
  const TcxCalcButtonKind k = mousePressed_;
  // Has to be read before Down is cleared below. Down is false when the cursor was dragged off the
  // button, which is how a press is cancelled.
  const bool counted = k != ckNone && buttons_[k].Down;
  if (tracking_) {
    tracking_ = false;
    if (k != ckNone) {
      buttons_[k].Down = false;
      RepaintButton(k);
    }
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  }
  // The click runs after capture and pressed state are given up, because its handlers may open
  // other windows or free the control; hence the test on the next line.
  if (counted && button == mbLeft) ButtonClick(k);
  if (self && !IsFreed()) mousePressed_ = ckNone;
}

void TcxCustomCalculator::NotifyMouseLeave(TControl* control) {
  TcxControl::NotifyMouseLeave(control);
  if (!TracksHot() || hotButton_ == ckNone) return;
  const TcxCalcButtonKind old = hotButton_;
  hotButton_ = ckNone;
  RepaintButton(old);
}

// ---- keys --------------------------------------------------------------------------------------------------

TcxCalcButtonKind TcxCustomCalculator::KeyToButton(Word key, TShiftState shift) {
  // Covers keys that give no usable character and letters whose meaning depends on Ctrl. Ctrl+C
  // gives ckNone here because copying is done in KeyPress, from the control character.
  const bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_RETURN: return ckEquals;
    case VK_ESCAPE: return ckClearAll;
    case VK_DELETE: return ckClearEntry;
    case VK_F9: return ckNegate;
    case 'C': return ctrl ? ckNone : ckClearAll;
    case 'R': return ctrl ? ckMemoryRecall : ckReciprocal;
    case 'L': return ctrl ? ckMemoryClear : ckNone;
    case 'M': return ctrl ? ckMemoryStore : ckNone;
    case 'P': return ctrl ? ckMemoryAdd : ckNone;
    default: return ckNone;
  }
}

TcxCalcButtonKind TcxCustomCalculator::CharToButton(char32_t c) {
  // Relies on ckDigit0 to ckDigit9 being consecutive: '7' gives ckDigit0 + 7. Both '.' and ','
  // further down stand for the decimal point, whatever the locale's separator is.
  if (c >= U'0' && c <= U'9') return TcxCalcButtonKind(ckDigit0 + (c - U'0'));
  switch (c) {
    case U'+': return ckAdd;
    case U'-': return ckSubtract;
    case U'*': return ckMultiply;
    case U'/': return ckDivide;
    case U'%': return ckPercent;
    case U'=': return ckEquals;
    case U'@': return ckSquareRoot;
    case U'.':
    case U',': return ckDecimalPoint;
    case 8: return ckBack;
    default: return ckNone;
  }
}

void TcxCustomCalculator::PressKeyButton(TcxCalcButtonKind kind) {
  // A held key repeats its message, but the kind then equals keyPressed_ and is ignored, so
  // holding 5 enters a single 5. ReleaseKeyButton lets the key go and allows it again.
  if (kind == ckNone || kind == keyPressed_) return;
  ReleaseKeyButton();
  keyPressed_ = kind;
  buttons_[kind].Down = true;
  RepaintButton(kind, true);
  // Back is shown as pressed here but clicked in KeyPress, which lets it repeat while the key is
  // held.
  if (kind != ckBack) ButtonClick(kind);
}

void TcxCustomCalculator::ReleaseKeyButton() {
  if (keyPressed_ == ckNone) return;
  const TcxCalcButtonKind old = keyPressed_;
  keyPressed_ = ckNone;
  buttons_[old].Down = false;
  RepaintButton(old, true);
}

void TcxCustomCalculator::KeyDown(Word& key, TShiftState shift) {
  TWeakRef<TcxCustomCalculator> self(this);
  TcxControl::KeyDown(key, shift);
  if (!self || IsFreed()) return;
  PressKeyButton(KeyToButton(key, shift));
}

void TcxCustomCalculator::KeyPress(char32_t& key) {
  TWeakRef<TcxCustomCalculator> self(this);
  TcxControl::KeyPress(key);
  if (!self || IsFreed()) return;
  // 22 and 3 are the characters that Ctrl+V and Ctrl+C produce.
  if (key == 22) {
    PasteFromClipboard();
    return;
  }
  if (key == 3) {
    CopyToClipboard();
    return;
  }
  PressKeyButton(CharToButton(key));
  // Runs for repeats too: PressKeyButton returns early for a held Backspace, but keyPressed_ is
  // still ckBack, so each repeat removes another character.
  if (self && !IsFreed() && keyPressed_ == ckBack) ButtonClick(ckBack);
}

void TcxCustomCalculator::KeyUp(Word& key, TShiftState shift) {
  TWeakRef<TcxCustomCalculator> self(this);
  TcxControl::KeyUp(key, shift);
  if (self && !IsFreed()) ReleaseKeyButton();
}

// ---- the engine ----------------------------------------------------------------------------------------------

void TcxCustomCalculator::Beep() {
  if (beepOnError_) MessageBeep(0);
}

// The display text is the store of the current number, so calculations go on from the value as
// shown, rounded to the precision. Blank text and the error state read as 0; thousand separators
// are taken out before conversion.
long double TcxCustomCalculator::DisplayValue() {
  if (status_ == csError) return 0;
  String text = Trim(GetDisplayText());
  if (text.empty()) text = "0";
  RemoveThousandSeparators(text);
  return StrToFloat(text);
}

void TcxCustomCalculator::SetDisplayValue(long double value) {
  // A result beyond the number range would leave a text that reads back as no number.
  if (!std::isfinite(double(value))) {
    ShowError();
    return;
  }
  const String text = CalcNumberText(value, precision_);
  // An unchanged text raises no OnDisplayChanged, for example when adding 0 to the number shown.
  if (text == GetDisplayText()) return;
  SetDisplayText(text);
  if (OnDisplayChanged) OnDisplayChanged(this);
}

// Turns a shown result into a fresh entry: the first key after it replaces the display with "0".
// During typing it does nothing, so keys go on extending the text.
void TcxCustomCalculator::StartNumber() {
  if (status_ != csStart) return;
  status_ = csTyping;
  SetDisplayText("0");
}

void TcxCustomCalculator::ShowError() {
  status_ = csError;
  SetDisplayText(CalcErrorText());
  Beep();
}

void TcxCustomCalculator::UpdateMemoryButtons() {
  // Zero stands for an empty memory, so storing 0 grays MC and MR just as clearing does.
  const bool empty = memory_ == 0;
  for (TcxCalcButtonKind k : {ckMemoryClear, ckMemoryRecall}) {
    buttons_[k].Grayed = empty;
    RepaintButton(k);
  }
}

void TcxCustomCalculator::ButtonClick(TcxCalcButtonKind kind) {
  // The event comes first, before the error test, so listeners also hear of presses that are then
  // refused.
  if (OnButtonPress) OnButtonPress(this, kind);
  if (kind == ckNone) return;
  // After an error CE and C are the way out; other buttons show the error and beep again.
  if (status_ == csError && kind != ckClearEntry && kind != ckClearAll) {
    ShowError();
    return;
  }
  const Integer limit = std::max<Integer>(2, precision_);
  switch (kind) {
    case ckDecimalPoint: {
      StartNumber();
      const String text = GetDisplayText();
      // A second separator is ignored. After a result the entry starts at "0", so pressing the
      // point gives "0.".
      if (text.find(FormatSettings.DecimalSeparator) == String::npos)
        SetDisplayText(text + String(1, FormatSettings.DecimalSeparator));
      break;
    }
    case ckBack: {
      StartNumber();
      String text = GetDisplayText();
      // Keeps the text a number: "12" becomes "1", while "7" and "-7" both become "0" instead of
      // an empty text or a lone minus. After a result StartNumber has already set "0", so Back
      // wipes the result whole.
      if (text.size() <= 1 || (text.size() == 2 && text[0] == '-')) text = "0";
      else text.pop_back();
      SetDisplayText(text);
      break;
    }
    case ckClearEntry:
    case ckClearAll:
      // Leaves the error state and forgets the waiting operation; the memory is kept.
      status_ = csStart;
      SetDisplayValue(0);
      pending_ = ckEquals;
      break;
    case ckMemoryClear:
      memory_ = 0;
      UpdateMemoryButtons();
      break;
    case ckMemoryRecall:
      // Forcing csStart makes StartNumber switch to csTyping, so the recalled number counts as an
      // entered operand: with 2 in memory, 5 + MR = gives 7.
      status_ = csStart;
      StartNumber();
      SetDisplayValue(memory_);
      break;
    case ckMemoryStore:
      // Ends the entry, so the next digit starts a new number instead of extending the stored one.
      status_ = csStart;
      memory_ = DisplayValue();
      UpdateMemoryButtons();
      break;
    case ckMemoryAdd:
      status_ = csStart;
      memory_ += DisplayValue();
      UpdateMemoryButtons();
      break;
    case ckNegate:
      SetDisplayValue(-DisplayValue());
      break;
    case ckDivide:
    case ckMultiply:
    case ckSubtract:
    case ckAdd:
    case ckPercent:
    case ckEquals: {
      // An operation is worked out only when a number was entered since the last one. Pressing
      // another operator just replaces the waiting one: 5 + * 3 = gives 15, because * finds
      // csStart and only changes pending_.
      if (status_ == csTyping) {
        // Set before the calculation, so that a csError set by ShowError isn't overwritten.
        status_ = csStart;
        long double operand = DisplayValue();
        // For * and / the percentage is a plain fraction, so 50 * 10 % is 50 * 0.1 = 5. For + and
        // - it is a share of the first operand, so 200 + 10 % adds 200 * 10 / 100 = 20 and shows
        // 220.
        if (kind == ckPercent) {
          if (pending_ == ckDivide || pending_ == ckMultiply) operand = operand / 100;
          else if (pending_ == ckSubtract || pending_ == ckAdd) operand = accumulator_ * operand / 100;
        }
        switch (pending_) {
          case ckDivide:
            if (operand == 0) ShowError();
            else SetDisplayValue(accumulator_ / operand);
            break;
          case ckMultiply: SetDisplayValue(accumulator_ * operand); break;
          case ckSubtract: SetDisplayValue(accumulator_ - operand); break;
          case ckAdd: SetDisplayValue(accumulator_ + operand); break;
          // With no waiting operation the entered number stays as it is and becomes the first
          // operand below.
          default: break;
        }
      }
      // The result just shown becomes the left operand of the next operation, which chains 2 + 3 *
      // 4 = from left to right to 20, without precedence.
      pending_ = kind;
      accumulator_ = DisplayValue();
      if ((kind == ckPercent || kind == ckEquals) && OnResultReady) OnResultReady(this);
      break;
    }
    case ckSquareRoot:
    case ckReciprocal: {
      // With an operator waiting, the outcome must count as entered: 9 + 16 sqrt = uses 4 as the
      // second operand and gives 13. Otherwise the next digit starts a new number. It is set
      // before the calculation so that an error keeps csError.
      status_ = IsOperatorKind(pending_) ? csTyping : csStart;
      const long double v = DisplayValue();
      if (kind == ckSquareRoot) {
        if (v < 0) ShowError();
        else SetDisplayValue(std::sqrt(v));
      } else {
        if (v == 0) ShowError();
        else SetDisplayValue(1 / v);
      }
      break;
    }
    default: {  // digits
      StartNumber();
      String text = GetDisplayText();
      // Dropping the lone zero keeps leading zeros out of the entry: "0" followed by 5 gives "5".
      if (text == "0") text.clear();
      // A leading minus is found at position 1, which adds one to the allowed length so that the
      // sign uses up no digit. With a limit of 2, "-1" still takes a digit and "-12" beeps. A
      // decimal separator does count towards the length.
      const Integer minus = Pos("-", text);
      if (Integer(text.size()) < limit + minus) SetDisplayText(text + String(1, char('0' + (kind - ckDigit0))));
      else Beep();
      break;
    }
  }
}

// ---- clipboard ------------------------------------------------------------------------------------------------

void TcxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(GetDisplayText()); }

void TcxCustomCalculator::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  const String text = Trim(RemoveAll(Clipboard()->AsText(), FormatSettings.CurrencyString));
  double v = 0;
  if (TryStrToFloat(text, v)) {
    SetDisplayValue(v);
    // The pasted number counts as entered, so a waiting operation uses it as its second operand.
    status_ = csTyping;
  } else {
    SetDisplayValue(0);
  }
}

// ---- popup calculator ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPopupCalculator)

TcxPopupCalculator::TcxPopupCalculator(TComponent* owner) : TcxCustomCalculator(owner) { isPopup_ = true; }

void TcxPopupCalculator::CreateParams(TCreateParams& params) {
  TcxCustomCalculator::CreateParams(params);
  // Taken off after the inherited call, so the popup has no border even with a single frame style.
  params.Style &= ~WS_BORDER;
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxPopupCalculator::ResetKeyButton() { ReleaseKeyButton(); }

// The popup has no text of its own: it reads and writes the editor's text, so what is typed in
// either place is the number the engine works with.
String TcxPopupCalculator::GetDisplayText() { return Edit ? Edit->Text() : String(); }

void TcxPopupCalculator::SetDisplayText(const String& text) {
  // With no editor, or one that can't be modified, the write is dropped and the engine goes on
  // reading the old text.
  if (!Edit || !Edit->CanModify()) return;
  if (IcxInnerTextEdit* inner = Edit->QueryInnerTextEdit()) inner->SetTextValue(Variant(text));
  Edit->SetChangedSinceEnter(true);
}

TcxCustomLookAndFeelPainterClass TcxPopupCalculator::GetPainter() {
  if (Edit && Edit->PopupControlsLookAndFeel()) return Edit->PopupControlsLookAndFeel()->EffectivePainter();
  return TcxCustomCalculator::GetPainter();
}

void TcxPopupCalculator::KeyDown(Word& key, TShiftState shift) {
  TWeakRef<TcxPopupCalculator> self(this);
  // Kept because the handlers called next get the key by reference and may change it.
  const Word k = key;
  // The calculator handles the key first, so Enter has already computed and written the result
  // when the popup is told to accept it.
  TcxCustomCalculator::KeyDown(key, shift);
  if (!self || IsFreed()) return;
  const bool alt = shift.Contains(ssAlt);
  switch (k) {
    case VK_TAB:
      if (Edit) Edit->EditKeyDown(key, shift);
      break;
    case VK_RETURN: HidePopup(crAccept); break;
    case VK_ESCAPE: HidePopup(crCancel); break;
    case VK_UP:
    case VK_DOWN:
      if (alt) HidePopup(crDropDownKey);
      break;
    case VK_F4:
      // Alt+F4 is left alone, as it is the system's key for closing a window.
      if (!alt) HidePopup(crDropDownKey);
      break;
    case VK_INSERT:
      if (shift.Contains(ssShift)) PasteFromClipboard();
      else if (shift.Contains(ssCtrl)) CopyToClipboard();
      break;
    default: break;
  }
}

void TcxPopupCalculator::KeyPress(char32_t& key) {
  TWeakRef<TcxPopupCalculator> self(this);
  const char32_t c = key;
  TcxCustomCalculator::KeyPress(key);
  // The inherited call has already worked out the result, so quick closing accepts the finished
  // number. The weak reference is needed because that call may run event handlers.
  if (self && !IsFreed() && c == U'=' && Edit && Edit->CalcProperties()->QuickClose()) HidePopup(crAccept);
}

// ---- calculator editor properties ------------------------------------------------------------------------

namespace {
using TCalcProps = TcxCustomCalcEditProperties;
// The getters used in the property registration below aren't const, while the registration hands
// out const objects.
TCalcProps* Mutable(const TCalcProps* p) { return const_cast<TCalcProps*>(p); }
const TcxResourceStringRec scxSEditRepositoryCalcItem = {
    "scxSEditRepositoryCalcItem", "CalcEdit|Represents an edit control with a dropdown calculator window"};

// The number of an edit value; False for Null, empty text and text that does not convert.
bool EditValueNumber(const Variant& v, double& number) {
  if (IsVariantNullOrEmptyText(v)) return false;
  if (IsNumericOrBcdVariant(v)) {
    number = v.AsDouble();
    return true;
  }
  return v.IsString() && TryStrToFloat(Trim(VarToStr(v)), number);
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxCalcEditPropertiesValues)

void TcxCalcEditPropertiesValues::Assign(TPersistent* source) {
  // precision_ is a flag here: it says whether a precision was assigned, and the number itself is
  // in the properties.
  if (auto* s = dynamic_cast<TcxCalcEditPropertiesValues*>(source)) precision_ = s->precision_;
  TcxTextEditPropertiesValues::Assign(source);
}

void TcxCalcEditPropertiesValues::RestoreDefaults() {
  precision_ = false;
  TcxTextEditPropertiesValues::RestoreDefaults();
}

void TcxCalcEditPropertiesValues::SetPrecision(bool v) {
  if (precision_ == v) return;
  precision_ = v;
  NotifyPropertiesChanged();
}

// Builds the text from printf's exponent form. For 12345.678 with precision 5, "%.4e" gives
// "1.2346e+04", which becomes "1.2346E+4" with the locale's separator. The value must be finite,
// since infinity and NaN print without an exponent to split at.
String CalcExponentText(double value, Integer precision) {
  precision = std::clamp<Integer>(precision, 1, 17);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", int(precision - 1), value);
  String s = buf;
  const size_t e = s.find('e');
  String mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  const bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  String digits;
  // Collecting just the digits skips printf's own decimal sign, which depends on the C locale; the
  // one from FormatSettings is put in instead.
  for (char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  const char sign = exponent[0] == '-' ? '-' : '+';
  String exp_digits = exponent.substr(1);
  // Drops leading zeros: "04" becomes "4". For "00" nothing but zeros is found, the minimum turns
  // npos into the full length, and the emptied text is set back to "0".
  exp_digits.erase(0, std::min(exp_digits.find_first_not_of('0'), exp_digits.size()));
  if (exp_digits.empty()) exp_digits = "0";
  return String(negative ? "-" : "") + digits.substr(0, 1) + String(1, FormatSettings.DecimalSeparator) +
         digits.substr(1) + "E" + String(1, sign) + exp_digits;
}

String TrimCalcExponentText(const String& text) {
  const size_t e = text.find_first_of("eE");
  String mantissa = text.substr(0, e);
  const String exponent = e == String::npos ? String() : text.substr(e);
  // Zeros are cut only behind a separator, so "1.500E+3" becomes "1.5E+3" and "2.000E+0" becomes
  // "2E+0", while "100" keeps its zeros.
  if (mantissa.find(FormatSettings.DecimalSeparator) != String::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == FormatSettings.DecimalSeparator) mantissa.pop_back();
  }
  return mantissa + exponent;
}

KORVAN_IMPLEMENT_CLASS(TcxCustomCalcEditProperties)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCalcEditProperties) {
  p.Object("Alignment", [](const TCalcProps* o) { return Mutable(o)->Alignment(); }, &TCalcProps::SetAlignment,
           TcxEditAlignment::StaticClass())
      .Stored(&TCalcProps::IsAlignmentStored);
  p.Bool("AutoSelect", &TCalcProps::AutoSelect, &TCalcProps::SetAutoSelect).Default(true);
  p.Bool("BeepOnError", &TCalcProps::BeepOnError, &TCalcProps::SetBeepOnError).Default(true);
  p.Int("ClearKey", &TCalcProps::ClearKey, &TCalcProps::SetClearKey).Default(0);
  p.Enum("ImeMode", &TCalcProps::ImeMode, &TCalcProps::SetImeMode, ImeModeTypeInfo()).Default(imDontCare);
  p.Str("ImeName", &TCalcProps::ImeName, &TCalcProps::SetImeName);
  p.Str("DisplayFormat", [](const TCalcProps* o) { return Mutable(o)->DisplayFormat(); },
           &TCalcProps::SetDisplayFormat);
  p.Bool("ImmediatePost", &TCalcProps::ImmediatePost, &TCalcProps::SetImmediatePost).Default(false);
  p.Int("Precision", [](const TCalcProps* o) { return Mutable(o)->Precision(); }, &TCalcProps::SetPrecision)
      .NoDefault()
      .Stored(&TCalcProps::IsPrecisionStored);
  p.Bool("QuickClose", &TCalcProps::QuickClose, &TCalcProps::SetQuickClose).Default(false);
  p.Bool("ReadOnly", [](const TCalcProps* o) { return Mutable(o)->ReadOnly(); }, &TCalcProps::SetReadOnly)
      .NoDefault()
      .Stored(&TCalcProps::IsReadOnlyStored);
  p.Bool("ScientificFormat", &TCalcProps::ScientificFormat, &TCalcProps::SetScientificFormat).Default(false);
  p.Bool("UseThousandSeparator", &TCalcProps::UseThousandSeparator, &TCalcProps::SetUseThousandSeparator)
      .Default(false);
  p.Bool("ValidateOnEnter", &TCalcProps::ValidateOnEnter, &TCalcProps::SetValidateOnEnter).Default(true);
}

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  // This object adds the flag for an assigned precision, which Precision and SetPrecision read
  // through AssignedValues.
  SetAssignedValuesObject(new TcxCalcEditPropertiesValues(this));
  SetBeepOnError(true);
  SetPopupSizeable(false);
  SetImmediateDropDown(false);
  SetValidateOnEnter(true);
}

void TcxCustomCalcEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomCalcEditProperties*>(source);
  ChangeInUpdate([&] {
    TcxCustomPopupEditProperties::Assign(source);
    if (s) {
      SetBeepOnError(s->BeepOnError());
      // Clearing the flag first lets an unassigned precision in the source stay unassigned here,
      // so this object goes on using its provider's default. It also keeps SetPrecision from
      // returning early on an equal number.
      AssignedValues()->SetPrecision(false);
      if (s->AssignedValues()->Precision()) SetPrecision(s->precision_);
      quickClose_ = s->quickClose_;
      scientificFormat_ = s->scientificFormat_;
      useThousandSeparator_ = s->useThousandSeparator_;
      NotifyPropertiesChanged();
    }
  });
}

TClass TcxCustomCalcEditProperties::GetContainerClass() { return TcxCalcEdit::StaticClass(); }
TClass TcxCustomCalcEditProperties::GetPopupWindowClass() { return TcxCalcEditPopupWindow::StaticClass(); }

// An assigned precision wins over the data provider's default, and 15 applies when there is
// neither. The cap of 15 is the number of decimal digits a double reliably holds, so an assigned
// 20 reads back as 15.
Integer TcxCustomCalcEditProperties::Precision() {
  Integer p = 15;
  if (AssignedValues()->Precision()) p = precision_;
  else if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider()) p = provider->DefaultPrecision();
  return std::min<Integer>(p, 15);
}

void TcxCustomCalcEditProperties::SetPrecision(Integer v) {
  v = std::clamp<Integer>(v, 0, 255);
  // The flag is part of the test: setting the number already held still has to mark it as
  // assigned.
  if (AssignedValues()->Precision() && precision_ == v) return;
  precision_ = v;
  BeginUpdate();
  AssignedValues()->SetPrecision(true);
  NotifyPropertiesChanged();
  EndUpdate(true);
}

bool TcxCustomCalcEditProperties::IsEditValueValid(Variant& edit_value, bool) {
  double number = 0;
  return IsVariantNullOrEmptyText(edit_value) || EditValueNumber(edit_value, number);
}

// The field's own text is shown only without focus and only when no display format was assigned
// here, since an assigned format takes precedence.
bool TcxCustomCalcEditProperties::UsesFieldDisplayText(bool edit_focused) {
  return !edit_focused && !AssignedValues()->DisplayFormat() && HasProviderDisplayFormat(false);
}

String TcxCustomCalcEditProperties::NumberText(double value) {
  // A precision of 0 means full precision, not zero digits.
  const Integer precision = Precision() == 0 ? 15 : Precision();
  // Infinities and NaN have no exponent to format.
  if (scientificFormat_ && std::isfinite(value)) return TrimCalcExponentText(CalcExponentText(value, precision));
  String text = FloatToStrF(value, ffGeneral, precision, 0);
  if (useThousandSeparator_) AddThousandSeparators(text);
  return text;
}

void TcxCustomCalcEditProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value,
                                                      bool edit_focused) {
  double number = 0;
  // Empty values show as empty text; text that isn't a number is shown unchanged instead of being
  // replaced with 0.
  if (!EditValueNumber(edit_value, number)) {
    display_value = Variant(IsVariantNullOrEmptyText(edit_value) ? String() : VarToStr(edit_value));
    return;
  }
  // While focused, the plain number is shown even with a display format, because the text being
  // edited has to convert back to a number.
  if (edit_focused || !AssignedValues()->DisplayFormat()) display_value = Variant(NumberText(number));
  else display_value = Variant(FormatFloat(DisplayFormat(), number));
}

void TcxCustomCalcEditProperties::ValidateDisplayValue(Variant& display_value, String& error_text, bool& error,
                                                       IcxEditValidator* edit) {
  error = false;
  TcxCustomPopupEditProperties::ValidateDisplayValue(display_value, error_text, error, edit);
}

// ---- calculator editor ----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCalcEditPopupWindow)

void TcxCalcEditPopupWindow::KeyDown(Word& key, TShiftState shift) {
  // Enter belongs to the calculator, which computes the result before it closes the popup.
  if (key == VK_RETURN && !shift.Contains(ssAlt)) TcxCustomPopupWindow::KeyDown(key, shift);
  else TcxPopupEditPopupWindow::KeyDown(key, shift);
}

KORVAN_IMPLEMENT_CLASS(TcxCustomCalcEdit)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCalcEdit) {
  p.Object("Properties", &TcxCalcEdit::Properties, &TcxCalcEdit::SetProperties,
           TcxCalcEditProperties::StaticClass());
  // The value is derived from the edit value, so it isn't streamed separately.
  p.Float("Value", [](const TcxCalcEdit* o) { return const_cast<TcxCalcEdit*>(o)->Value(); }, &TcxCalcEdit::SetValue)
      .NoDefault()
      .Stored(false);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryCalcItem) {
  p.Object("Properties", &TcxEditRepositoryCalcItem::Properties, &TcxEditRepositoryCalcItem::SetProperties, TcxCalcEditProperties::StaticClass());
}

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomPopupEdit(owner, in_place, properties_class) {
  ControlStyle().Exclude(csSetCaption);
  // Runs before the calculator exists; PropertiesChanged tests calculator_ for such early calls.
  SetValue(0);
  calculator_ = new TcxPopupCalculator(nullptr);  // freed by the edit; never streamed with it
  calculator_->Edit = this;
  calculator_->SetScaleFontWithSize(false);
  calculator_->SetVisible(false);
  calculator_->OnPopupHide = [this](TObject*, Byte reason) { CloseUp(reason); };
  calculator_->SetBeepOnError(CalcProperties()->BeepOnError());
  calculator_->SetPrecision(CalcProperties()->Precision());
  // Changes are suppressed so that attaching the calculator doesn't set off the properties' change
  // handling during construction.
  Properties()->SuppressChanges(true);
  PopupProperties()->SetPopupControl(calculator_);
  Properties()->SuppressChanges(false);
}

TcxCustomCalcEdit::~TcxCustomCalcEdit() {
  // The popup must let go of the calculator, and both the effective and the own properties must
  // drop their pointer to it, before it is freed; otherwise they would keep a dangling one.
  if (DroppedDown()) RestorePopupControl();
  if (EffectivePopupProperties()->PopupControl() == calculator_) EffectivePopupProperties()->SetPopupControl(nullptr);
  if (PopupProperties()->PopupControl() == calculator_) PopupProperties()->SetPopupControl(nullptr);
  FreeAndNil(calculator_);
}

// Null, empty text and text that doesn't convert read as 0, so a caller who must tell an empty
// editor from zero has to look at the edit value.
double TcxCustomCalcEdit::Value() {
  const Variant v = ReadEditValue();
  if (IsVariantNullOrEmptyText(v)) return 0;
  double number = 0;
  if (IsNumericOrBcdVariant(v)) return v.AsDouble();
  return TryStrToFloat(Trim(VarToStr(v)), number) ? number : 0;
}

void TcxCustomCalcEdit::SetValue(double v) { SetEditValue(Variant(v)); }

void TcxCustomCalcEdit::DisplayToEditValue(const Variant& display_value, Variant& edit_value, bool) {
  String text = VarToStr(display_value);
  if (CalcProperties()->UsesThousandSeparators(true)) RemoveThousandSeparators(text);
  text = Trim(text);
  double number = 0;
  // Empty or unreadable text, the calculator's error text included, becomes Null and not 0.
  edit_value = !text.empty() && TryStrToFloat(text, number) ? Variant(number) : Null();
}

Variant TcxCustomCalcEdit::GetDisplayValue() {
  Variant v;
  DisplayToEditValue(CurrentDisplayText(), v, true);
  return v;
}

bool TcxCustomCalcEdit::CanAcceptChar(char32_t c) {
  const bool separator = c == char32_t(FormatSettings.DecimalSeparator);
  if (!separator && !IsNumberInputChar(c, 2)) return false;
  // Judges the whole text as it would be after the key, so a second separator is refused where a
  // first one is fine. A lone minus isn't a number yet but is let through as the start of one.
  const String text = TextWithTypedChar(this, c);
  if (text == "-") return true;
  double v = 0;
  return TryNumberTextToDouble(text, v);
}

void TcxCustomCalcEdit::DoEditKeyPress(char32_t& key) {
  // Either key on the keyboard works as the decimal separator, whatever the locale uses.
  if (key == U'.' || key == U',') key = char32_t(FormatSettings.DecimalSeparator);
  // Control characters below 32, such as Backspace, skip the test. Setting key to 0 swallows a
  // refused character.
  if (key >= 32 && !CanAcceptChar(key)) {
    key = 0;
    if (CalcProperties()->BeepOnError()) MessageBeep(0);
    return;
  }
  TcxCustomPopupEdit::DoEditKeyPress(key);
}

void TcxCustomCalcEdit::PasteFromClipboard() {
  // Goes through the calculator, which strips the currency symbol and writes the number back into
  // this editor's text.
  if (!GetEffectiveProperties()->ReadOnly() && CanModify()) calculator_->PasteFromClipboard();
}

bool TcxCustomCalcEdit::CanDropDown() {
  return !GetEffectiveProperties()->ReadOnly() && DataBinding()->HasDataAvailable();
}

void TcxCustomCalcEdit::DoInitPopup() {
  TcxCustomPopupEdit::DoInitPopup();
  // The effective properties can be a different object from the one set up in the constructor, so
  // the calculator is attached again.
  EffectivePopupProperties()->SetPopupControl(calculator_);
}

void TcxCustomCalcEdit::DropDown() {
  // The popup window may have been made before this kind could say so.
  if (PopupWindow()) PopupWindow()->SetRunsModalLoop(false);
  TcxCustomPopupEdit::DropDown();
}

void TcxCustomCalcEdit::CreatePopupWindow() {
  TcxCustomPopupEdit::CreatePopupWindow();
  PopupWindow()->SetRunsModalLoop(false);
}

void TcxCustomCalcEdit::SetupPopupWindow() {
  TcxCustomPopupEdit::SetupPopupWindow();
  calculator_->HandleNeeded();
  // The order matters: the calculator doesn't scale its font here, so ScaleToClient measures this
  // font for the button height, and the totals are right only after that. Scaling also resets the
  // engine, so each setup starts without a pending operation or memory.
  calculator_->SetFont(GetActiveEditStyle()->Font());
  calculator_->ScaleToClient();
  calculator_->SetClientSize(TSize(calculator_->TotalWidth(), calculator_->TotalHeight()));
}

void TcxCustomCalcEdit::PopupWindowShown() {
  TcxCustomPopupEdit::PopupWindowShown();
  // Enter and Escape close the popup during KeyDown, so the matching KeyUp may not reach the
  // calculator. Without this reset the key would still count as held and its next press would be
  // ignored.
  calculator_->ResetKeyButton();
}

void TcxCustomCalcEdit::PopupWindowClosed() {
  // Keeps the error text from staying behind as the editor's content: it is replaced with 0 before
  // the text is selected.
  if (Text() == CalcErrorText()) SetEditValue(Variant(0.0));
  if (CalcProperties()->AutoSelect()) SelectWholeText();
  else SelectRange(CharCount(Text()), 0);
  TcxCustomPopupEdit::PopupWindowClosed();
}

void TcxCustomCalcEdit::PropertiesChanged(TcxCustomEditProperties* properties) {
  if (!(CalcProperties()->InFormatChange())) TcxCustomPopupEdit::PropertiesChanged(properties);
  // The calculator holds copies of the beep and precision settings, so they are passed on with
  // each change, even when the inherited handling was skipped for a format change.
  if (!calculator_) return;
  calculator_->SetBeepOnError(CalcProperties()->BeepOnError());
  calculator_->SetPrecision(CalcProperties()->Precision());
  TcxCustomPopupEditProperties* p = EffectivePopupProperties();
  // New properties may carry another popup control. The calculator is put back with changes
  // suppressed, so the assignment doesn't set off another round of notifications.
  if (p->PopupControl() != calculator_) {
    p->SuppressChanges(true);
    p->SetPopupControl(calculator_);
    p->SuppressChanges(false);
  }
}

void TcxCustomCalcEdit::DoEnter() {
  // The shown text differs with and without focus, so it is brought in line before the inherited
  // entry code, and again after the inherited exit code in DoExit.
  SynchronizeDisplayValue();
  TcxCustomPopupEdit::DoEnter();
}

void TcxCustomCalcEdit::DoExit() {
  // The inherited exit can run event handlers that free the editor.
  TWeakRef<TcxCustomCalcEdit> self(this);
  TcxCustomPopupEdit::DoExit();
  if (self && !IsFreed()) SynchronizeDisplayValue();
}

// ---- filter helper and unit start --------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxFilterCalcEditHelper)

TClass TcxFilterCalcEditHelper::ValueEditClass() const { return TcxCalcEdit::StaticClass(); }

void TcxFilterCalcEditHelper::SupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                 TcxFilterControlOperators& operators, bool extended) const {
  operators = {1, 2, 3, 4, 5, 6, 9, 10};
  if (extended) operators.insert(operators.end(), {11, 12, 13, 14});
}

void TcxFilterCalcEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source, bool keep_buttons) const {
  TcxFilterMaskEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  // In a filter, pressing = both computes the value and closes the popup.
  if (auto* p = dynamic_cast<TcxCustomCalcEditProperties*>(properties)) p->SetQuickClose(true);
}

void InitializeCxCalc() {
  InitUnit(
      "cxCalc",
      [] {
        // The popup editor this one builds on is initialised before the calculator classes are
        // registered; the second function undoes the registration.
        InitializeCxPopupEdit();
        RegisterEditorClasses(
            TcxCalcEdit::StaticClass(), TcxCalcEditProperties::StaticClass(), TcxEditRepositoryCalcItem::StaticClass(),
            LoadReplaceableResString(scxSEditRepositoryCalcItem), TcxFilterCalcEditHelper::StaticClass());
      },
      [] { UnregisterEditorClasses(TcxCalcEditProperties::StaticClass(), TcxFilterCalcEditHelper::StaticClass()); });
}

}  // namespace korvan
