// Hit tests and their pool, cell view infos and cell painters, the view info, the view-info
// cache and the view painter.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "data/cxCustomData.h"
#include "foundation/cxContainer.h"
#include "foundation/cxGeometry.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomView.h"
#include "grid/cxGridCustomizationForm.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridViewHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridNoneHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridViewNoneHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridCustomizationFormHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridViewCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridCellPainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridViewInfoCache)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridPainter)

namespace {

// The function-local static is built on first use, so a painter factory registered during static
// initialisation of another source file still finds a constructed map.
std::map<TClass, TcxGridCellPainterFactory>& PainterFactories() {
  static std::map<TClass, TcxGridCellPainterFactory> factories;
  return factories;
}
}  // namespace

// ---- hit tests -------------------------------------------------------------------------------------

TcxCustomGridHitTest::~TcxCustomGridHitTest() {
  // The cell's back reference is cleared only if it still names this hit test; by then another hit
  // test may have taken the cell over.
  if (viewInfo_ && viewInfo_->hitTest_ == this) viewInfo_->hitTest_ = nullptr;
}

// Links hit test and cell both ways: viewInfo_ here and hitTest_ in the cell must name each other
// or nothing. The old cell is released first, then the new one is taken from whichever hit test
// held it. Passing null only breaks the link, which is how a dying cell detaches itself.
void TcxCustomGridHitTest::SetViewInfo(TcxCustomGridCellViewInfo* v) {
  if (v == viewInfo_) return;
  if (viewInfo_ && viewInfo_->hitTest_ == this) viewInfo_->hitTest_ = nullptr;
  viewInfo_ = v;
  if (!v) return;
  // A cell keeps one back reference: a hit test that held the cell before lets it go, so that
  // no hit test is left pointing at a cell that does not know it.
  if (v->hitTest_ && v->hitTest_ != this) v->hitTest_->viewInfo_ = nullptr;
  v->hitTest_ = this;
}

TGridHitTests::~TGridHitTests() {
  // Pooled hit tests belong to the pool. Each one's destructor also clears the back reference of
  // the cell it last pointed at.
  for (TcxCustomGridHitTest* h : items_) h->Free();
}

// Keeps one instance per exact class and reuses it, so a result holds only until the next request
// for the same class. A derived class does not match its base and gets its own instance. The
// position is renewed here, but the cell and view from the previous use remain, so callers must
// set or clear both.
TcxCustomGridHitTest* TGridHitTests::GetPooledInstance(TClass cls, const TPoint& p) {
  TcxCustomGridHitTest* result = nullptr;
  for (TcxCustomGridHitTest* h : items_)
    if (h->ClassType() == cls) {
      result = h;
      break;
    }
  if (!result) {
    result = static_cast<TcxCustomGridHitTest*>(cls->Create());
    items_.push_back(result);
  }
  result->SetPos(p);
  return result;
}

// ---- cells -------------------------------------------------------------------------------------------

TcxCustomGridCellViewInfo::TcxCustomGridCellViewInfo() = default;

// Repeats the detaching for a cell whose BeforeDestruction did not run. Virtual calls no longer
// reach derived classes here, so popup, capture and state are left to BeforeDestruction.
TcxCustomGridCellViewInfo::~TcxCustomGridCellViewInfo() {
  destroying_ = true;
  if (hitTest_) hitTest_->SetViewInfo(nullptr);
  EndMouseTracking(this);
}

// Runs while the object is still whole, so virtual calls such as GetPopup and GetControl reach the
// derived class. The destroying_ flag goes up first so that the change to gcsNone does not queue a
// repaint of a cell about to vanish.
void TcxCustomGridCellViewInfo::BeforeDestruction() {
  destroying_ = true;
  if (hitTest_) hitTest_->SetViewInfo(nullptr);
  if (IcxCustomGridPopup* popup = GetPopup())
    if (popup->PopupOwner() == this) popup->SetPopupOwner(nullptr);
  SetMouseCapture(false);
  SetState(gcsNone);
  // SetState returns early when the state is already gcsNone and then never reaches StateChanged,
  // so tracking is ended explicitly as well.
  EndMouseTracking(this);
  TObject::BeforeDestruction();
}

void TcxCustomGridCellViewInfo::MouseLeave() { SetState(gcsNone); }

// A cell that holds the mouse capture is in the middle of a press and keeps its state until the
// button is released. A pressed cell with a popup also stays pressed, because there the state
// stands for the open popup.
void TcxCustomGridCellViewInfo::ResetHotTrackState() {
  if (IsCapturingMouse()) return;
  if (state_ == gcsHot || (state_ == gcsPressed && !HasPopup())) SetState(gcsNone);
}

// An empty rectangle means "not calculated yet" to InnerBounds and ContentBounds, so this drops
// both caches. It has to follow every change of size in Bounds, or painting would use the old
// inner areas.
void TcxCustomGridCellViewInfo::AfterCalculateBounds() {
  innerBounds_ = TRect();
  contentBounds_ = TRect();
}

// Reads back what the handler left on the canvas, so a handler that only changes colour or font
// and returns false affects the default drawing that follows. DrawCell restores the original
// Params afterwards.
void TcxCustomGridCellViewInfo::AfterCustomDraw(TcxCanvas* canvas) {
  Params.Color = canvas->CurrentBrush()->Color();
  Params.Font = canvas->CurrentFont();
  Params.TextColor = canvas->CurrentFont()->Color();
}

void TcxCustomGridCellViewInfo::BeforeCustomDraw(TcxCanvas* canvas) {
  canvas->SetBrushColor(Params.Color);
  if (Params.Font) canvas->ApplyFont(Params.Font);
  canvas->CurrentFont()->SetColor(Params.TextColor);
}

TRect TcxCustomGridCellViewInfo::CalculateInnerBounds() {
  return TRect(Bounds.Left + EffectiveBorderWidth(bLeft), Bounds.Top + EffectiveBorderWidth(bTop),
               Bounds.Right - EffectiveBorderWidth(bRight), Bounds.Bottom - EffectiveBorderWidth(bBottom));
}

// Calculated on demand and cached. A cell too small to have an inner area yields an empty
// rectangle and is simply recalculated on each call.
TRect TcxCustomGridCellViewInfo::InnerBounds() {
  if (innerBounds_.IsEmpty()) innerBounds_ = CalculateInnerBounds();
  return innerBounds_;
}

TRect TcxCustomGridCellViewInfo::ContentBounds() {
  if (contentBounds_.IsEmpty()) contentBounds_ = CalculateContentBounds();
  return contentBounds_;
}

// The order matters: text measuring uses the font in Params, so the view parameters must be in
// place before CalculateWidth. SetBoundsWidth comes last, which gives Bounds a usable width before
// the cell has been positioned and drops the cached inner rectangles.
void TcxCustomGridCellViewInfo::CalculateTextAndParams() {
  AlignmentHorz = GetAlignmentHorz();
  AlignmentVert = GetAlignmentVert();
  GetViewParams(Params);
  Borders = GetBorders();
  Text = GetText();
  multiLine_ = CalculateMultiLine();
  multiLinePainting_ = CalculateMultiLinePainting();
  SetBoundsWidth(CalculateWidth());
}

// Runs the calculation once per cell. The calculating_ flag stops recursion when an override asks
// for text or parameters in the middle of it, and Finally lowers it even on an exception. The done
// flag is set only after success, so a failed attempt is repeated on the next call.
void TcxCustomGridCellViewInfo::EnsureTextAndParams() {
  if (calculated_ || calculating_ || textAndParamsCalculated_) return;
  calculating_ = true;
  Finally done{[this] { calculating_ = false; }};
  CalculateTextAndParams();
  textAndParamsCalculated_ = true;
}

void TcxCustomGridCellViewInfo::Invalidate() {
  if (destroying_) return;
  TcxControl* control = GetControl();
  if (control && control->HandleAllocated()) InvalidateControlRect(control, Bounds, false);
}

// Returns true when the handler drew the whole cell and nothing more is needed. On false, the
// caller does the default drawing with the Params taken back from the canvas.
bool TcxCustomGridCellViewInfo::DoCustomDraw(TcxCanvas* canvas) {
  if (!HasCustomDraw()) return false;
  BeforeCustomDraw(canvas);
  bool done = CustomDraw(canvas);
  if (!done) AfterCustomDraw(canvas);
  return done;
}

bool TcxCustomGridCellViewInfo::DoCustomDrawBackground(TcxCanvas* canvas) {
  if (!HasCustomDrawBackground()) return false;
  BeforeCustomDraw(canvas);
  bool done = CustomDrawBackground(canvas);
  if (!done) AfterCustomDraw(canvas);
  return done;
}

// The left and right strips run the full height and own the corners; top and bottom fit between
// them, so no pixel is painted twice. With Bounds (0,0,100,20) and four borders of 1, inner is
// (1,1,99,19), left is (0,0,1,20) and top is (1,0,99,1).
TRect TcxCustomGridCellViewInfo::GetSideBorderRect(TcxBorder side) {
  TRect inner = InnerBounds();
  Integer w = EffectiveBorderWidth(side);
  switch (side) {
    case bLeft:
      return TRect(inner.Left - w, inner.Top - EffectiveBorderWidth(bTop), inner.Left,
                   inner.Bottom + EffectiveBorderWidth(bBottom));
    case bTop: return TRect(inner.Left, inner.Top - w, inner.Right, inner.Top);
    case bRight:
      return TRect(inner.Right, inner.Top - EffectiveBorderWidth(bTop), inner.Right + w,
                   inner.Bottom + EffectiveBorderWidth(bBottom));
    case bBottom: return TRect(inner.Left, inner.Bottom, inner.Right, inner.Bottom + w);
  }
  return TRect();
}

TcxControl* TcxCustomGridCellViewInfo::GetControl() { return nullptr; }

TRect TcxCustomGridCellViewInfo::GetFocusRect() { return GrowRect(Bounds, -1, -1); }

bool TcxCustomGridCellViewInfo::IsCapturingMouse() {
  TcxControl* control = GetControl();
  return control && control->MouseCaptureHolder() == this;
}

TcxCustomGridCellPainterClass TcxCustomGridCellViewInfo::GetPainterClass() {
  return TcxCustomGridCellPainter::StaticClass();
}

// Leaves 2 pixels on each side. GetPreferredWidth and AddCellTextIndents add the matching 4, so
// the three have to change together.
TRect TcxCustomGridCellViewInfo::GetTextAreaBounds() { return GrowRect(ContentBounds(), -2, -2); }

TcxTextFlags TcxCustomGridCellViewInfo::GetTextAttributes(bool forPainting) {
  TcxTextFlags flags = 0;
  switch (AlignmentHorz) {
    case taLeftJustify: flags |= ctfLeft; break;
    case taRightJustify: flags |= ctfRight; break;
    case taCenter: flags |= ctfHCenter; break;
  }
  switch (AlignmentVert) {
    case vaTop: flags |= ctfTop; break;
    case vaBottom: flags |= ctfBottom; break;
    case vaCenter: flags |= ctfVCenter; break;
  }
  // Measuring and painting can differ in wrapping: multiLine_ decides how cell heights are
  // measured, multiLinePainting_ how the text is drawn.
  flags |= (forPainting ? multiLinePainting_ : multiLine_) ? ctfWordBreak : ctfSingleLine;
  if (ShowEndEllipsis()) flags |= ctfEndEllipsis;
  return flags;
}

// Measures the display text within the current text area, so a word-wrapped result depends on the
// width Bounds has at the time. The vertical alignment flags are replaced by ctfTop so that the
// measured rectangle starts at the top of the area. Without a canvas the height is 0.
Integer TcxCustomGridCellViewInfo::CalculateTextHeight(Integer angle) {
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return 0;
  if (Params.Font) canvas->ApplyFont(Params.Font);
  if (angle != 0) canvas->RotateFont(angle);
  TRect r = GetTextAreaBounds();
  TcxTextFlags flags = (GetTextAttributes(false) & ~ctfVertMask) | ctfTop;
  canvas->MeasureTextRect(GetDisplayText(), r, flags);
  return r.Height();
}

Integer TcxCustomGridCellViewInfo::CalculateTextWidth() {
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return 0;
  if (Params.Font) canvas->ApplyFont(Params.Font);
  return canvas->MeasureTextWidth(GetDisplayText());
}

// Gives the rectangle the text itself occupies, which may reach beyond the text area; NeedsHint
// relies on that to detect cut text. For centred text with an area from 10 to 110 and a width of
// 40, Left is (10 + 110 - 40) / 2 = 40 and Right is 80.
TRect TcxCustomGridCellViewInfo::GetTextBounds(bool horizontal, bool vertical) {
  TRect area = GetTextAreaBounds();
  TRect r = area;
  // Text that wraps because it is wider than the area fills the area's width, so the horizontal
  // range is then left as it is.
  if (horizontal && !(multiLinePainting_ && area.Width() < CalculateTextWidth())) {
    Integer w = CalculateTextWidth();
    switch (AlignmentHorz) {
      case taLeftJustify: r.Right = r.Left + w; break;
      case taRightJustify: r.Left = r.Right - w; break;
      case taCenter:
        r.Left = (area.Left + area.Right - w) / 2;
        r.Right = r.Left + w;
        break;
    }
  }
  if (vertical) {
    Integer h = CalculateTextHeight();
    switch (AlignmentVert) {
      case vaTop: r.Bottom = r.Top + h; break;
      case vaBottom: r.Top = r.Bottom - h; break;
      case vaCenter:
        r.Top = (area.Top + area.Bottom - h) / 2;
        r.Bottom = r.Top + h;
        break;
    }
  }
  return r;
}

// A single-line cell takes the plain font height, so its height does not depend on its text; only
// a multi-line cell is measured by its content.
Integer TcxCustomGridCellViewInfo::GetTextCellHeight(TcxCustomGridViewInfo* gridViewInfo, TFont* font) {
  Integer h = multiLine_ ? CalculateTextHeight() : gridViewInfo->GetFontHeight(font);
  return AddTextMargins(h);
}

// A cell partly scrolled out of its area answers only for the part that shows. An empty clip
// rectangle means there is no clipping, not that nothing is visible.
bool TcxCustomGridCellViewInfo::HasPoint(const TPoint& p) {
  TRect r = Bounds;
  TRect clip = GetAreaClipBounds();
  if (!clip.IsEmpty() && !IntersectRectsOrEmpty(r, Bounds, clip)) return false;
  return r.Contains(p);
}

bool TcxCustomGridCellViewInfo::HitTestBelongs(TcxCustomGridHitTest* hitTest) {
  TClass cls = GetHitTestClass();
  return hitTest && cls && hitTest->InheritsFrom(cls);
}

void TcxCustomGridCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) { hitTest->SetViewInfo(this); }

// A move changes no sizes, so rectangles already calculated are shifted along instead of being
// dropped and worked out again.
void TcxCustomGridCellViewInfo::OffsetBounds(Integer dx, Integer dy) {
  Bounds = ShiftedRect(Bounds, dx, dy);
  if (!innerBounds_.IsEmpty()) innerBounds_ = ShiftedRect(innerBounds_, dx, dy);
  if (!contentBounds_.IsEmpty()) contentBounds_ = ShiftedRect(contentBounds_, dx, dy);
}

void TcxCustomGridCellViewInfo::SetBoundsHeight(Integer h) {
  Bounds.Bottom = Bounds.Top + h;
  AfterCalculateBounds();
}

void TcxCustomGridCellViewInfo::SetBoundsWidth(Integer w) {
  Bounds.Right = Bounds.Left + w;
  AfterCalculateBounds();
}

// Releasing does nothing unless this very cell holds the capture, so one cell cannot take it away
// from another.
void TcxCustomGridCellViewInfo::SetMouseCapture(bool capture) {
  TcxControl* control = GetControl();
  if (!control || capture == IsCapturingMouse()) return;
  control->SetMouseCaptureHolder(capture ? this : nullptr);
}

// StateChanging still sees the old state and StateChanged the new one. Setting the current state
// again does nothing, which keeps repeated mouse moves from repainting the cell or restarting its
// tracking.
void TcxCustomGridCellViewInfo::SetState(TcxGridCellState v) {
  if (v == state_) return;
  StateChanging();
  state_ = v;
  StateChanged();
}

// Carries out the side effects of a state: gcsNone ends mouse tracking, gcsHot starts it over
// Bounds, and gcsPressed takes the capture where wanted and opens the popup. Code that changes
// state should go through SetState, or these would not follow.
void TcxCustomGridCellViewInfo::StateChanged() {
  if (InvalidateOnStateChange()) InvalidateCell();
  TcxControl* control = GetControl();
  switch (state_) {
    case gcsNone: EndMouseTracking(this); break;
    case gcsHot:
      if (control) BeginMouseTracking(control, Bounds, this);
      break;
    case gcsPressed:
      if (CaptureMouseOnPress()) SetMouseCapture(true);
      if (HasPopup()) ShowPopup();
      break;
  }
}

// A popup that is already visible keeps its present owner. The owner is set before showing, and
// BeforeDestruction clears it if this cell goes first.
void TcxCustomGridCellViewInfo::ShowPopup() {
  IcxCustomGridPopup* popup = GetPopup();
  if (!popup || popup->PopupVisible()) return;
  popup->SetPopupOwner(this);
  popup->PopupShow();
}

// A width or height of -1 asks the cell for its own size. CalculateAt(10, 5, -1, 20) with a
// calculated width of 80 gives Bounds (10,5,90,25). Text and parameters come first because
// measuring needs the font; calculated_ is set last.
void TcxCustomGridCellViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  EnsureTextAndParams();
  if (width == -1) width = CalculateWidth();
  if (height == -1) height = CalculateHeight();
  Bounds = TRect(left, top, left + width, top + height);
  AfterCalculateBounds();
  calculated_ = true;
}

// Negative sizes become 0. Without this an inverted rectangle such as Left 10, Right 9 would pass
// a width of -1, which CalculateAt takes as a request to calculate the width.
void TcxCustomGridCellViewInfo::CalculateInRect(const TRect& r) {
  CalculateAt(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

Integer TcxCustomGridCellViewInfo::GetPreferredWidth() {
  return EffectiveBorderWidth(bLeft) + CalculateTextWidth() + 4 + EffectiveBorderWidth(bRight);
}

// Returns null when the cell is hidden, misses the point or has no hit test class. Otherwise the
// pooled hit test is linked to this cell, replacing whatever it described before, so it must not
// be kept for later use.
TcxCustomGridHitTest* TcxCustomGridCellViewInfo::GetHitTest(const TPoint& p) {
  if (!IsVisibleForHitTest() || !HasPoint(p)) return nullptr;
  TClass cls = GetHitTestClass();
  if (!cls) return nullptr;
  TcxCustomGridHitTest* hitTest = GridHitTests()->GetPooledInstance(cls, p);
  InitHitTest(hitTest);
  return hitTest;
}

bool TcxCustomGridCellViewInfo::PtInBounds(const TPoint& p) { return Bounds.Contains(p); }

// Accepts only a left press whose hit test points at this very cell. With a popup, a press toggles
// between hot and pressed, and entering pressed opens the popup through StateChanged. Without one,
// the cell becomes pressed and Click waits for MouseUp.
bool TcxCustomGridCellViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState) {
  if (button != mbLeft || !IsHotTrackable() || !HitTestBelongs(hitTest) || hitTest->ViewInfo() != this) return false;
  if (HasPopup()) {
    if (state_ == gcsHot)
      SetState(gcsPressed);
    else if (state_ == gcsPressed)
      SetState(gcsHot);
  } else {
    SetState(gcsPressed);
  }
  return true;
}

// A cell showing its popup ignores movement and stays pressed. Otherwise a cell holding the
// capture is pressed while the pointer is over it and hot while it is dragged outside, so
// releasing the button outside does not click. Without capture it is hot under the pointer and
// normal elsewhere.
bool TcxCustomGridCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState) {
  if (!IsHotTrackable()) return false;
  bool own = hitTest && hitTest->ViewInfo() == this;
  if (HasPopup()) {
    if (state_ == gcsPressed) return false;
    SetState(own ? gcsHot : gcsNone);
  } else {
    bool capturing = IsCapturingMouse();
    if (own && capturing)
      SetState(gcsPressed);
    else if (own || capturing)
      SetState(gcsHot);
    else
      SetState(gcsNone);
  }
  return true;
}

// The pressed state is read before it is reset. Click comes last, with capture and state already
// released, and only a local is read after it, so the handler starts from a cell at rest.
bool TcxCustomGridCellViewInfo::MouseUp(TcxCustomGridHitTest*, TMouseButton button, TShiftState) {
  if (button != mbLeft || HasPopup()) return false;
  bool wasPressed = state_ == gcsPressed;
  SetMouseCapture(false);
  SetState(gcsNone);
  if (wasPressed) Click();
  return wasPressed;
}

// A null canvas falls back to the cell's own, and without either nothing is painted. The painter
// lives only for this call, so it cannot carry state from one paint to the next.
void TcxCustomGridCellViewInfo::Paint(TcxCanvas* canvas) {
  if (!IsVisible()) return;
  TClass painterClass = GetPainterClass();
  if (!painterClass) return;
  if (!canvas) canvas = GetCanvas();
  if (!canvas) return;
  std::unique_ptr<TcxCustomGridCellPainter> painter(CreateGridCellPainter(painterClass, canvas, this));
  painter->Paint();
}

// ---- view cells --------------------------------------------------------------------------------------------

TcxCustomGridViewCellViewInfo::TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : gridViewInfo_(gridViewInfo) {}

// The capture has to be released at this level: in the base destructor GetControl would resolve to
// the base version, which returns null. The view info and its view must still be alive here,
// because the cell removes itself from the list and cancels a hint shown for it.
TcxCustomGridViewCellViewInfo::~TcxCustomGridViewCellViewInfo() {
  if (!Destroying()) {
    // Freed without Free: release what the base would have released while whole.
    if (HitTest()) HitTest()->SetViewInfo(nullptr);
    if (IsCapturingMouse()) GetControl()->SetMouseCaptureHolder(nullptr);
  }
  EndMouseTracking(this);
  if (gridViewInfo_) {
    gridViewInfo_->RemoveCell(this);
    if (TcxCustomGridController* c = Controller(); c && c->HintCell() == this) c->CancelHint();
  }
}

TcxCustomGridView* TcxCustomGridViewCellViewInfo::GridView() const { return gridViewInfo_->GridView(); }

TcxCustomGridController* TcxCustomGridViewCellViewInfo::Controller() const { return GridView()->Controller(); }

TcxCanvas* TcxCustomGridViewCellViewInfo::GetCanvas() { return gridViewInfo_->GetCanvas(); }

// A freed view gets no custom draw calls; the cell then reports "not drawn" and falls back to the
// default drawing.
bool TcxCustomGridViewCellViewInfo::DoCustomDraw(TcxCanvas* canvas) {
  return !GridView()->IsFreed() && TcxCustomGridCellViewInfo::DoCustomDraw(canvas);
}

bool TcxCustomGridViewCellViewInfo::DoCustomDrawBackground(TcxCanvas* canvas) {
  return !GridView()->IsFreed() && TcxCustomGridCellViewInfo::DoCustomDrawBackground(canvas);
}

TcxControl* TcxCustomGridViewCellViewInfo::GetControl() { return gridViewInfo_->SiteWindow(); }

void TcxCustomGridViewCellViewInfo::Invalidate() {
  if (Destroying()) return;
  GridView()->QueueRepaint(Bounds);
}

// Text and parameters are brought up to date before the repaint is queued. Both methods do nothing
// during destruction.
void TcxCustomGridViewCellViewInfo::InvalidateCell() {
  if (Destroying()) return;
  EnsureTextAndParams();
  Invalidate();
}

// Hit tests are pooled by class, not by view, so the class alone does not tell whose cell was hit;
// the view has to match too. A hit test that carries no view passes on its class.
bool TcxCustomGridViewCellViewInfo::HitTestBelongs(TcxCustomGridHitTest* hitTest) {
  if (!TcxCustomGridCellViewInfo::HitTestBelongs(hitTest)) return false;
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
  return !viewHitTest || viewHitTest->GridView() == GridView();
}

// The base links the cell, then the view info adds the view. Both are needed because the pooled
// object may still name another view.
void TcxCustomGridViewCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridCellViewInfo::InitHitTest(hitTest);
  gridViewInfo_->InitHitTest(hitTest);
}

// The hint is checked even when the base reports the move as not handled, so cells without hot
// tracking can show hints as well.
bool TcxCustomGridViewCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  bool result = TcxCustomGridCellViewInfo::MouseMove(hitTest, shift);
  if (IsVisible() && HasHint() && hitTest) CheckHint(hitTest->Pos());
  return result;
}

// After a layout, a cell that has arrived under a resting pointer becomes hot without waiting for
// a mouse move. It uses the position BeforeCalculation stored; when there was no usable window,
// that position is INT_MAX on both axes and no ordinary cell contains it.
void TcxCustomGridViewCellViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomGridCellViewInfo::CalculateAt(left, top, width, height);
  if (!HotTrackAfterCalculation() || !IsHotTrackable()) return;
  TcxGridSite* site = gridViewInfo_->SiteWindow();
  if (!site || !site->HandleAllocated() || !gridViewInfo_->CanRecalculate()) return;
  TPoint p = gridViewInfo_->MousePos();
  if (!Bounds.Contains(p)) return;
  TcxCustomGridHitTest* hitTest = GridHitTests()->GetPooledInstance(GetHitTestClass(), p);
  InitHitTest(hitTest);
  MouseMove(hitTest, TShiftState());
}

bool TcxCustomGridViewCellViewInfo::PtInHintArea(const TPoint& p) {
  // Over the cell itself, where the hint area shows it: the hint area of a header is the
  // whole scrolled area, rows included, and a hint kept for all of it outstays its cell.
  TRect area = GetHintAreaBounds();
  return HasPoint(p) && (area.IsEmpty() || area.Contains(p));
}

void TcxCustomGridViewCellViewInfo::GetHintInfo(const TPoint& p, String& text, TRect& textRect, bool& isMultiLine) {
  text = GetHintText();
  GetHintTextRect(p, textRect);
  isMultiLine = IsHintMultiLine();
}

// The output values mean something only when the result is true; they may be filled before a later
// test says no. A hint unrelated to the cell's text is shown whenever the point is in the hint
// area, while a text hint is shown only if part of the text cannot be read in the cell.
bool TcxCustomGridViewCellViewInfo::NeedsHint(const TPoint& p, String& text, TRect& textRect, bool& isMultiLine) {
  if (GetHintText().empty() || !PtInHintArea(p)) return false;
  GetHintInfo(p, text, textRect, isMultiLine);
  if (!IsHintForText()) return true;
  TRect area = GetTextAreaBounds();
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return false;
  if (Params.Font) canvas->ApplyFont(Params.Font);
  // Measuring starts from the text area, so wrapped text is laid out at the real width and shows
  // up as too tall when it does not fit.
  TRect measured = area;
  canvas->MeasureTextRect(GetDisplayText(), measured, (GetTextAttributes(true) & ~ctfVertMask) | ctfTop);
  if (measured.Height() > area.Height()) return true;
  if (!MultiLinePainting() && CalculateTextWidth() > area.Width()) return true;
  TRect visible = GetHintAreaBounds();
  if (visible.IsEmpty()) visible = GetVisibleBounds();
  TRect textBounds = GetTextBounds();
  TRect inter;
  // The text must lie wholly inside the visible area. Text from 10 to 60 in an area from 0 to 50
  // intersects to 10 to 50, which differs from the text bounds, so a hint is needed.
  return !(IntersectRectsOrEmpty(inter, textBounds, visible) && inter == textBounds);
}

// Runs on each mouse move over a cell with hints, and also takes a showing hint away once the cell
// no longer needs it.
void TcxCustomGridViewCellViewInfo::CheckHint(const TPoint& p) {
  String text;
  TRect textRect;
  bool multiLine = false;
  TcxCustomGridController* controller = Controller();
  if (!NeedsHint(p, text, textRect, multiLine)) {
    controller->CancelHint();
    return;
  }
  TRect area = GetHintAreaBounds();
  // The rectangle passed on is the cell's Bounds when there is no hint area, the part of the text
  // rectangle inside the area when there is one, and otherwise the whole area.
  TRect r = area;
  if (area.IsEmpty())
    r = Bounds;
  else if (!textRect.IsEmpty())
    IntersectRectsOrEmpty(r, area, textRect);
  controller->ShowHint(r, textRect, this, Params.Font, multiLine, text);
}

// ---- cell painter -------------------------------------------------------------------------------------

void RegisterGridCellPainterFactory(TClass painterClass, TcxGridCellPainterFactory factory) {
  // Registering the same painter class again replaces the earlier factory.
  PainterFactories()[painterClass] = std::move(factory);
}

TcxCustomGridCellPainter* CreateGridCellPainter(TClass painterClass, TcxCanvas* canvas,
                                                TcxCustomGridCellViewInfo* viewInfo) {
  // The lookup takes the exact class and does not try ancestors: a painter class with no factory
  // of its own is drawn by the plain cell painter, so each derived painter needs a registration.
  // The caller owns the result.
  auto it = PainterFactories().find(painterClass);
  if (it != PainterFactories().end()) return it->second(canvas, viewInfo);
  return new TcxCustomGridCellPainter(canvas, viewInfo);
}

void TcxCustomGridCellPainter::DrawFocusRectIfNeeded() {
  if (CanDrawFocusRect()) PaintFocus(canvas_, viewInfo_);
}

void TcxCustomGridCellPainter::ExcludeFromClipRect() { canvas_->ExcludeFromClip(viewInfo_->GetVisibleBounds()); }

void TcxCustomGridCellPainter::DrawBackground(const TRect& r) {
  if (viewInfo_->HasBackgroundBitmap()) {
    DrawBackgroundBitmap(canvas_, r);
    return;
  }
  canvas_->FillRectColor(r, viewInfo_->Params.Color);
}

bool TcxCustomGridCellPainter::DrawBackgroundBitmap(TcxCanvas* canvas, const TRect& r) {
  TBitmap* bitmap = viewInfo_->GetBackgroundBitmap();
  if (!bitmap || bitmap->Empty()) return false;
  canvas->FillBackground(r, bitmap);
  return true;
}

void TcxCustomGridCellPainter::PaintBorderSide(TcxBorder side) {
  canvas_->FillRectColor(viewInfo_->GetSideBorderRect(side), viewInfo_->GetBorderColor(side));
}

void TcxCustomGridCellPainter::DrawBorders() {
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom})
    if (viewInfo_->Borders.Contains(side)) PaintBorderSide(side);
}

// A cell without a background lets what is already on the canvas show through behind its text. A
// background drawn by a handler replaces only the background; the text is still drawn here.
void TcxCustomGridCellPainter::DrawContent() {
  if (viewInfo_->HasBackground())
    if (!viewInfo_->DoCustomDrawBackground(canvas_)) DrawBackground();
  DrawText();
}

void TcxCustomGridCellPainter::DrawFocusRect(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo) {
  TRect r = viewInfo->GetFocusRect();
  // Thicker focus rectangles are nested frames, each 1 pixel further in: with a width of 2,
  // (1,1,99,19) is followed by (2,2,98,18).
  for (Integer i = 0; i < viewInfo->GetFocusRectWidth(); ++i) {
    canvas->DrawFocusFrame(r);
    r = GrowRect(r, -1, -1);
  }
}

void TcxCustomGridCellPainter::DrawText() {
  const String& text = viewInfo_->GetDisplayText();
  if (text.empty()) return;
  if (viewInfo_->Params.Font) canvas_->ApplyFont(viewInfo_->Params.Font);
  canvas_->CurrentFont()->SetColor(viewInfo_->Params.TextColor);
  // A clear brush keeps the text output from filling the area behind the letters, which would
  // cover a bitmap or custom background. The solid style is set again afterwards for the fills
  // that follow.
  canvas_->CurrentBrush()->SetStyle(bsClear);
  BeforeDrawText();
  canvas_->OutputText(text, viewInfo_->GetTextAreaBounds(), viewInfo_->GetTextAttributes(true));
  AfterDrawText();
  canvas_->CurrentBrush()->SetStyle(bsSolid);
}

bool TcxCustomGridCellPainter::IsVisible() { return canvas_->IsRectPartlyVisible(viewInfo_->GetVisibleBounds()); }

// Custom drawing may change Params, so they are saved and put back even if a handler throws;
// otherwise one paint would leave its colours in the next. The borders come after the restore and
// are drawn even when the handler drew the rest of the cell.
void TcxCustomGridCellPainter::DrawCell() {
  TcxStyleParams saved;
  viewInfo_->SaveParams(saved);
  {
    Finally restore{[&] { viewInfo_->RestoreParams(saved); }};
    if (!viewInfo_->DoCustomDraw(canvas_)) DrawContent();
  }
  DrawBorders();
}

void TcxCustomGridCellPainter::PaintFocus(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo) {
  // The focus is drawn only on the cell's own canvas, so painting the cell onto another canvas
  // leaves the focus rectangle out.
  if (viewInfo->HasFocusRect() && canvas == viewInfo->GetCanvas()) DrawFocusRect(canvas, viewInfo);
}

// The focus rectangle goes on top of the finished cell. Excluding the cell from clipping must be
// last, because nothing more can be drawn in that area afterwards.
void TcxCustomGridCellPainter::Paint() {
  if (!IsVisible()) return;
  BeforePaint();
  DrawCell();
  DrawFocusRectIfNeeded();
  if (ExcludeFromClipping()) ExcludeFromClipRect();
}

TcxButtonState GridCellStateToButtonState(TcxGridCellState state) {
  switch (state) {
    case gcsHot: return cxbsHot;
    case gcsPressed: return cxbsPressed;
    default: return cxbsNormal;
  }
}

void AddCellTextIndents(Integer& size) { size += 4; }

// ---- view info ------------------------------------------------------------------------------------------

TcxCustomGridViewInfo::TcxCustomGridViewInfo(TcxCustomGridView* gridView) : TcxGridViewHandler(gridView) {}

// The list does not own its cells, so clearing it frees none of them. site_ is set to null before
// Free so that code running while the site is destroyed finds no site rather than a half-destroyed
// one.
TcxCustomGridViewInfo::~TcxCustomGridViewInfo() {
  cells_.clear();
  if (site_) {
    TcxGridSite* site = site_;
    site_ = nullptr;
    site->Free();
  }
}

void TcxCustomGridViewInfo::AddCell(TcxCustomGridCellViewInfo* cell) { cells_.push_back(cell); }

void TcxCustomGridViewInfo::CreateSite() {
  if (site_) return;
  site_ = static_cast<TcxGridSite*>(GetSiteClass()->Create(this));
}

TClass TcxCustomGridViewInfo::GetSiteClass() { return TcxGridSite::StaticClass(); }

// Called from the cell's destructor; it only drops the entry and never frees the cell.
void TcxCustomGridViewInfo::RemoveCell(TcxCustomGridCellViewInfo* cell) {
  cells_.erase(std::remove(cells_.begin(), cells_.end(), cell), cells_.end());
}

// Clearing assignedClientBounds_ makes the next PlaceAndCalculate ask the site for its client area
// again. The part view infos are rebuilt here but get their positions only from that layout.
void TcxCustomGridViewInfo::Recalculate() {
  assignedClientBounds_ = false;
  DestroyPartViewInfos(true);
  CreatePartViewInfos();
}

bool TcxCustomGridViewInfo::CanRemoveSite() {
  TcxCustomGrid* grid = Grid();
  // With no grid, or with the view being destroyed, there is no focus or popup left to protect, so
  // the site may always go.
  if (!grid || GridView()->IsDestroying()) return true;
  if (!mayHideSite_) return false;
  // The site, or a window in it (an in-place editor), holds the focus: it stays.
  if (HoldsInputFocus(site_)) return false;
  // A drop-down of the view (filter, quick customization) stays open across layouts.
  for (TcxCustomPopupWindow* popup : ShownPopups())
    if (popup->OwnerControl() == site_) return false;
  TcxCustomGridView* focused = grid->FocusedView();
  // The focused view may be a detail whose window lies inside this site; taking this site out
  // would take the focused window with it.
  if (focused && focused->Site() && site_ && site_->HandleAllocated() && focused->Site()->HandleAllocated() &&
      IsChild(site_->Handle(), focused->Site()->Handle()))
    return false;
  return true;
}

void TcxCustomGridViewInfo::CompleteCalculation() {
  if (!IsInternal() && Controller()) Controller()->RefreshScrollBars();
  if (CanCheckCoordinates() && Controller()) Controller()->CheckCoordinates();
}

// Stores the pointer in site coordinates for the hot tracking done during layout. A left edge of
// 30000 is where SetSiteVisible parks a site it cannot remove, so such a site counts as having no
// pointer over it.
void TcxCustomGridViewInfo::BeforeCalculation() {
  if (!site_ || site_->Left() == 30000 || !site_->HandleAllocated() || site_->ComponentState().Contains(csDesigning)) {
    mousePos_ = TPoint(INT_MAX, INT_MAX);
    return;
  }
  TPoint p;
  QueryCursorPos(p);
  mousePos_ = site_->ScreenToClient(p);
}

void TcxCustomGridViewInfo::CalculateNeededHeight(Integer& height) {
  if (site_ && site_->IsHScrollBarShown()) height += GetSystemMetrics(SM_CYHSCROLL);
}

// The scroll bar is added before the limit is applied: 290 plus a 17 pixel bar with a maximum of
// 300 gives 300, not 307.
void TcxCustomGridViewInfo::CalculateNeededWidth(Integer maxWidth, Integer& width) {
  if (site_ && site_->IsVScrollBarShown()) width += GetSystemMetrics(SM_CXVSCROLL);
  if (width > maxWidth) width = maxWidth;
}

void TcxCustomGridViewInfo::GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) {
  height = maxSize.Y;
  fullyVisible = true;
}

TcxCustomGridHitTest* TcxCustomGridViewInfo::GetContentHitTest(const TPoint& p) {
  auto* hitTest = GetPooledHitTest<TcxGridViewNoneHitTest>(p);
  // The pooled hit test may still name a cell from an earlier use, so the link is cleared: this
  // result stands for the view where no part was hit.
  hitTest->SetViewInfo(nullptr);
  hitTest->SetGridView(GridView());
  return hitTest;
}

TBitmap* TcxCustomGridViewInfo::GetBackgroundBitmap() {
  return GridView()->BackgroundBitmaps() ? GridView()->BackgroundBitmaps()->GetBitmap(0) : nullptr;
}

TColor TcxCustomGridViewInfo::GetBackgroundColor() {
  TcxStyleParams params;
  if (auto* styles = dynamic_cast<TcxCustomGridViewStyles*>(GridView()->Styles())) {
    styles->GetBackgroundParams(params);
    return params.Color;
  }
  return clWindow;
}

// Internal view infos and runs that only measure a size must leave the site's parent and
// visibility alone.
bool TcxCustomGridViewInfo::CanUpdateSiteVisibility() { return !internal_ && !calculatingNeededSize_; }

void TcxCustomGridViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  if (auto* h = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest)) h->SetGridView(GridView());
}

// A visible site is placed in the master view's site, or in the grid if there is none. A site to
// be hidden loses its parent when nothing depends on its window; otherwise it is moved to 30000,
// out of sight, which keeps the window with its focus or popup. The next layout places it again.
void TcxCustomGridViewInfo::SetSiteVisible(bool visible) {
  BeforeCalculation();
  if (!site_) return;
  TcxCustomGrid* grid = Grid();
  if (visible) {
    TcxCustomGridView* master = GridView()->MasterGridView();
    TWinControl* parent = master && master->Site() ? static_cast<TWinControl*>(master->Site()) : grid;
    if (site_->Parent() != parent) site_->SetParent(parent);
    if (!site_->Visible()) site_->SetVisible(true);
  } else if (CanRemoveSite()) {
    site_->SetParent(nullptr);
  } else {
    site_->SetLeft(30000);
  }
}

TcxCustomGridHitTest* TcxCustomGridViewInfo::GetHitTest(const TPoint& p) {
  // A point over the open customization form (in screen coordinates) is the form's.
  TcxCustomGridController* controller = GridView()->Controller();
  if (controller && controller->CustomizationForm() && Site() && Site()->HandleAllocated()) {
    TCustomForm* form = controller->CustomizationForm();
    if (form->Visible() && form->BoundsRect().Contains(Site()->ClientToScreen(p))) {
      auto* hitTest = GetPooledHitTest<TcxGridCustomizationFormHitTest>(p);
      hitTest->SetViewInfo(nullptr);
      hitTest->SetGridView(GridView());
      return hitTest;
    }
  }
  return GetContentHitTest(p);
}

void TcxCustomGridViewInfo::VisibilityChanged(bool visible) {
  // During a layout this is left to PlaceAndCalculate, which updates the visibility itself at the
  // end. Becoming visible needs nothing here, because the layout shows the site.
  if (!visible && !calculating_) UpdateSiteVisibility(false);
}

void TcxCustomGridViewInfo::PlaceAndCalculate(const TRect& bounds) {
  // A layout asked for while one runs (a handler that sets a caption or a width meanwhile) runs
  // again when this one is done, so the view shows the state the handlers leave. Setters that
  // change nothing ask for nothing: a second pass that changes nothing ends it.
  if (calculating_) {
    calculateAgain_ = true;
    return;
  }
  TcxCustomGridView* view = GridView();
  TcxGridViewInUse use(view);
  // A layout made with none of the view's objects taken out meanwhile names none taken out
  // before: those may end without another.
  const long long begun = view->HeldItemList().LayoutBegins();
  // At most three passes, so handlers that ask for another layout every time cannot keep this
  // going forever.
  for (int pass = 0; pass < 3; ++pass) {
    calculateAgain_ = false;
    view->HoldDataChanges([&] {
      BeforeCalculation();
      calculating_ = true;
      // Runs even if Calculate throws. calculating_ is lowered first, so a layout requested while
      // the scroll bars are refreshed starts at once instead of being deferred to a pass.
      Finally restore{[&] { calculating_ = false; CompleteCalculation(); UpdateSiteVisibility(true); }};
      if (site_) site_->SetBoundsRect(bounds);
      if (!assignedClientBounds_ && site_) site_->ContentBounds(clientBounds_);
      Calculate();
    });
    // A handler may have freed the view during the pass; no further layout is made for it then.
    if (!calculateAgain_ || view->IsFreed()) break;
  }
  // (Only the view's own layout counts: one made for a picture or a size leaves it as it is.)
  if (view->ViewInfo() == this) {
    view->HeldItemList().LayoutMade(begun);
    ++layoutsMade_;
  }
}

void TcxCustomGridViewInfo::UpdateSiteVisibility(bool useViewVisibility) {
  if (!CanUpdateSiteVisibility()) return;
  updatingSiteVisibility_ = true;
  Finally done{[this] { updatingSiteVisibility_ = false; }};
  SetSiteVisible(useViewVisibility && GridView()->IsVisible());
}

TcxCanvas* TcxCustomGridViewInfo::GetCanvas() { return site_ ? site_->Canvas() : nullptr; }

// A detail view whose master is being laid out internally counts as internal too, although its own
// flag is not set.
bool TcxCustomGridViewInfo::IsInternalInstance() {
  if (internal_) return true;
  TcxCustomGridView* master = GridView()->MasterGridView();
  return master && master->ViewInfo() && master->ViewInfo()->IsInternal();
}

Integer TcxCustomGridViewInfo::GetFontHeight(TFont* font) {
  // A measuring layout has no site, and a site not placed yet has no window to measure with:
  // the screen measures instead (a measuring layout that took no font height made its band
  // headers and filter bar lower, so it fitted more records than the view shows).
  TcxCanvas* canvas = site_ && (site_->HandleAllocated() || site_->Parent()) ? GetCanvas() : SharedScreenCanvas();
  return canvas ? canvas->MeasureFontHeight(font) : 0;
}

// The flag keeps a measuring run from showing or hiding the site; see CanUpdateSiteVisibility.
// Finally lowers it even if the calculation throws.
Integer TcxCustomGridViewInfo::NeededHeight() {
  calculatingNeededSize_ = true;
  Finally done{[this] { calculatingNeededSize_ = false; }};
  Integer h = 0;
  CalculateNeededHeight(h);
  return h;
}

Integer TcxCustomGridViewInfo::NeededWidth(Integer maxWidth) {
  calculatingNeededSize_ = true;
  Finally done{[this] { calculatingNeededSize_ = false; }};
  Integer w = 0;
  CalculateNeededWidth(maxWidth, w);
  return w;
}

// ---- view-info cache -------------------------------------------------------------------------------------

TcxCustomGridViewInfoCache::~TcxCustomGridViewInfoCache() { SetCount(0); }

// Deletes all items, even when the count grows, because an index may now stand for another record.
// made_ lists the indexes that have an item, so a large, mostly empty cache is not scanned. With
// items at 0 and 3, SetCount(5) deletes those two and leaves five empty slots.
void TcxCustomGridViewInfoCache::SetCount(Integer count) {
  std::vector<Integer> made;
  made.swap(made_);
  for (Integer i : made) {
    delete items_[size_t(i)];
    items_[size_t(i)] = nullptr;
  }
  // No row left (the records went): the room the rows had goes with them.
  if (count <= 0) {
    std::vector<TcxCustomGridViewInfoCacheItem*>().swap(items_);
    return;
  }
  items_.resize(size_t(count), nullptr);
}

// Looks without creating: returns null for an index out of range and for a record that has no item
// yet.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::ExistingItem(Integer index) const {
  return index >= 0 && index < Integer(items_.size()) ? items_[size_t(index)] : nullptr;
}

// Creates the item on first use and notes its index in made_, which SetCount needs to find and
// delete it. An index past the end enlarges the cache: index 7 in a cache of 5 makes it 8 long. A
// negative index gives null.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItem(Integer index) {
  if (index < 0) return nullptr;
  if (index >= Integer(items_.size())) items_.resize(size_t(index) + 1, nullptr);
  if (!items_[size_t(index)]) {
    items_[size_t(index)] = CreateItem(index);
    made_.push_back(index);
  }
  return items_[size_t(index)];
}

void TcxCustomGridViewInfoCache::UnassignValues(bool keepMaster) {
  // Clearing an item may lead back here, and the flag ends that recursion.
  if (unassigning_) return;
  unassigning_ = true;
  Finally done{[this] { unassigning_ = false; }};
  // The loop goes by index and reads the size each time, because an item created during the loop
  // is appended to made_ and would invalidate iterators.
  for (std::size_t k = 0; k < made_.size(); ++k)
    if (TcxCustomGridViewInfoCacheItem* item = items_[size_t(made_[k])])
      item->ClearCachedSizes(keepMaster);
  if (keepMaster) return;
  // A detail's size is part of its master row, so the cached sizes of that row are dropped at each
  // level up to the topmost view. A view with no master record gives a negative index, for which
  // GetItem returns null.
  for (TcxCustomGridView* view = GridView(); view; view = view->MasterGridView()) {
    TcxCustomGridView* master = view->MasterGridView();
    if (!master || !master->ViewInfoCache() || !view->DataController()) continue;
    if (TcxCustomGridViewInfoCacheItem* item =
            master->ViewInfoCache()->GetItem(view->DataController()->GetMasterRecordIndex()))
      item->ClearCachedSizes(keepMaster);
  }
}

// ---- view painter --------------------------------------------------------------------------------------------

TcxCustomGridPainter::~TcxCustomGridPainter() {
  delete backgroundRegion_;
  delete savedClipRegion_;
}

TcxCanvas* TcxCustomGridPainter::Canvas() { return canvas_ ? canvas_ : (ViewInfo() ? ViewInfo()->GetCanvas() : nullptr); }

TcxCustomGridViewInfo* TcxCustomGridPainter::PaintViewInfo() { return viewInfo_ ? viewInfo_ : ViewInfo(); }

// The canvas and view info given apply only during this call; outside it, Canvas and PaintViewInfo
// fall back to the view's own. AfterPaint sits in a Finally, so the background and the clip region
// are dealt with even if painting the content throws.
void TcxCustomGridPainter::Paint(TcxCanvas* canvas, TcxCustomGridViewInfo* viewInfo) {
  canvas_ = canvas;
  viewInfo_ = viewInfo;
  Finally clear{[this] {
    canvas_ = nullptr;
    viewInfo_ = nullptr;
  }};
  if (Controller()) Controller()->BeforePaint();
  BeforePaint();
  GridView()->HoldChanges([this] {
    Finally after{[this] { AfterPaint(); }};
    PaintViewContent();
  });
  if (Controller()) Controller()->AfterPaint();
}

// The background region starts as the whole client area. ExcludeFromBackground takes out what the
// parts cover, and AfterPaint fills the rest. Regions left over from an earlier paint are deleted
// first.
void TcxCustomGridPainter::BeforePaint() {
  delete savedClipRegion_;
  savedClipRegion_ = Canvas()->CopyClipRegion();
  delete backgroundRegion_;
  backgroundRegion_ = new TcxRegion(PaintViewInfo()->ClientBounds());
}

void TcxCustomGridPainter::AfterPaint() {
  // The background is painted after the content and only where nothing was drawn, so drawn areas
  // are not painted twice and do not flicker.
  DrawBackground();
  delete backgroundRegion_;
  backgroundRegion_ = nullptr;
  if (savedClipRegion_) {
    // The last argument hands the region over to the canvas, so the pointer is only set to null
    // here and not deleted.
    Canvas()->ApplyClipRegion(savedClipRegion_, roSet, true);
    savedClipRegion_ = nullptr;
  }
}

void TcxCustomGridPainter::DrawBackground() {
  TcxCanvas* canvas = Canvas();
  TcxCustomGridViewInfo* info = PaintViewInfo();
  if (!backgroundRegion_) return;
  TBitmap* bitmap = info->GetBackgroundBitmap();
  if (bitmap && !bitmap->Empty()) {
    TcxRegion* saved = canvas->CopyClipRegion();
    // A copy is used as the clip because applying it gives it away, while AfterPaint still deletes
    // backgroundRegion_ itself.
    TcxRegion* bg = new TcxRegion();
    bg->CombineWith(backgroundRegion_, roSet, false);
    canvas->ApplyClipRegion(bg, roIntersect, true);
    canvas->FillBackground(info->ClientBounds(), bitmap);
    canvas->ApplyClipRegion(saved, roSet, true);
  } else {
    TcxRegion* saved = canvas->CopyClipRegion();
    TcxRegion* bg = new TcxRegion();
    bg->CombineWith(backgroundRegion_, roSet, false);
    canvas->ApplyClipRegion(bg, roIntersect, true);
    // The fill covers the bounding rectangle, but the clip limits it to the region, so the parts
    // already drawn inside that rectangle stay as they are.
    canvas->FillRectColor(backgroundRegion_->BoundsRect(), info->GetBackgroundColor());
    canvas->ApplyClipRegion(saved, roSet, true);
  }
}

// A focused control gets the normal focus frame; otherwise a 1 pixel frame is made by inverting.
// The side strips start at Top + 1 and end at Bottom - 1, because a corner inverted twice would
// turn back to its original colour.
void TcxCustomGridPainter::DrawFocusRect(const TRect& r, bool hideFocusRect) {
  TcxCanvas* canvas = Canvas();
  if (GridView()->IsControlFocused()) {
    canvas->DrawFocusFrame(r);
  } else if (!hideFocusRect) {
    canvas->InvertArea(TRect(r.Left, r.Top, r.Right, r.Top + 1));
    canvas->InvertArea(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    canvas->InvertArea(TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1));
    canvas->InvertArea(TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1));
  }
}

// Matters only between BeforePaint and AfterPaint; at other times there is no region and the call
// does nothing. The temporary region is handed over with the last argument.
void TcxCustomGridPainter::ExcludeFromBackground(const TRect& r) {
  if (!backgroundRegion_) return;
  backgroundRegion_->CombineWith(new TcxRegion(r), roSubtract, true);
}

// A site without a window has nothing on screen to repaint, and asking for its client area could
// create the window too early, so the handle is checked first.
void TcxCustomGridPainter::Invalidate() {
  TcxGridSite* site = Site();
  if (site && site->HandleAllocated()) InvalidateControlRect(site, site->ClientRect(), false);
}

void TcxCustomGridPainter::InvalidateRect(const TRect& r) {
  TcxGridSite* site = Site();
  if (site && site->HandleAllocated()) InvalidateControlRect(site, r, false);
}

void TcxCustomGridPainter::InvalidateRegion(TcxRegion* region) {
  TcxGridSite* site = Site();
  if (site && site->HandleAllocated()) site->InvalidateRegion(region, false);
}

}  // namespace korvan
