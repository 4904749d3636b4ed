/*
 * Draws panels, images, paint boxes and bevels from their stored settings, and runs a timer on a
 * window of its own. The drawn controls share one pattern: the constructor writes default size and
 * style flags straight into the fields, the setters store a value and invalidate, and Paint works
 * everything out again from the fields. The image also listens to its picture, whose change notice
 * leads to a resize and a repaint. The timer sends its starts and stops through UpdateTimer, and
 * its ticks come back through WndProc. InitializeExtCtrls registers the classes so that a form
 * loader can find them by name.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {
PTypeInfo BevelCutType() { return EnumTypeInfo("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}); }
// The names follow the order of the enumerators in TBevelShape; a new shape has to go at the same
// place in both.
PTypeInfo BevelShapeType() {
  return EnumTypeInfo("TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"});
}
PTypeInfo BevelStyleType() { return EnumTypeInfo("TBevelStyle", {"bsLowered", "bsRaised"}); }

// A one-pixel frame in two colours: top-left and bottom-right.
void Frame3D(HDC dc, TRect& r, TColor topLeft, TColor bottomRight, Integer width) {
  // Each pass draws one ring and shrinks r by a pixel on every side, so the caller gets back the
  // area inside the frame. With width 2, (0,0,100,40) comes back as (2,2,98,38); width 0 draws
  // nothing and leaves r alone.
  for (Integer i = 0; i < width; ++i) {
    HBRUSH tl = CreateSolidBrush(ColorToRGB(topLeft));
    HBRUSH br = CreateSolidBrush(ColorToRGB(bottomRight));
    // The top and left strips stop one pixel short, so the top right and bottom left corner pixels
    // take the bottom-right colour.
    RECT t{r.Left, r.Top, r.Right - 1, r.Top + 1}, l{r.Left, r.Top, r.Left + 1, r.Bottom - 1};
    RECT b{r.Left, r.Bottom - 1, r.Right, r.Bottom}, rr{r.Right - 1, r.Top, r.Right, r.Bottom};
    FillRect(dc, &t, tl);
    FillRect(dc, &l, tl);
    FillRect(dc, &b, br);
    FillRect(dc, &rr, br);
    DeleteObject(tl);
    DeleteObject(br);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
}
}  // namespace

// ---- panel ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomPanel) {
  // The defaults here repeat the field initialisers in the class. A property missing from a form
  // text keeps its initial value, so the two have to change together.
  p.Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, AlignmentTypeInfo()).Default(taCenter);
  p.Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, BevelCutType()).Default(bvNone);
  p.Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, BevelCutType()).Default(bvRaised);
  p.Int("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Enum("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, BorderStyleTypeInfo()).Default(bsNone);
  p.Bool("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // Assigns the whole set rather than adding to it, so flags from the base constructors are
  // dropped unless listed here. csOpaque fits because Paint fills the entire client rectangle.
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  width_ = 185;
  height_ = 41;
  color_ = clBtnFace;
  brush_->SetColor(color_);
}

// Keeps aligned children off the frame by insetting the area by the border and each bevel present.
// A single border with both bevels at width 2 gives 1 + 2 + 2 = 5 pixels a side; the default panel
// gives 1.
void TCustomPanel::AdjustClientRect(TRect& r) {
  TCustomControl::AdjustClientRect(r);
  Integer w = 0;
  if (borderStyle_ == bsSingle) w += 1;
  if (bevelOuter_ != bvNone) w += bevelWidth_;
  if (bevelInner_ != bvNone) w += bevelWidth_;
  r = Rect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
}

// Works from the outside in: every Frame3D call shrinks r, so border, outer bevel, border width,
// inner bevel and text must keep this order to nest properly.
void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  HDC dc = c->Handle();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  if (borderStyle_ == bsSingle) Frame3D(dc, r, clWindowFrame, clWindowFrame, 1);
  if (bevelOuter_ != bvNone)
    Frame3D(dc, r, bevelOuter_ == bvLowered ? clBtnShadow : clBtnHighlight,
            bevelOuter_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
  r = Rect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
  if (bevelInner_ != bvNone)
    Frame3D(dc, r, bevelInner_ == bvLowered ? clBtnShadow : clBtnHighlight,
            bevelInner_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
  if (!text_.empty()) {
    c->Font()->Assign(font_.get());
    // A clear brush keeps the text from painting a background box over the panel; the solid style
    // is put back afterwards because the canvas brush is used again.
    c->Brush()->SetStyle(bsClear);
    UINT f = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS |
             (alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
    c->DrawText(text_, r, f);
    c->Brush()->SetStyle(bsSolid);
  }
}

// ---- image ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TImage) {
  p.Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize);
  p.Bool("Center", &TImage::Center, &TImage::SetCenter);
  p.Object("Picture", &TImage::Picture, &TImage::SetPicture, TPicture::StaticClass());
  p.Bool("Proportional", &TImage::Proportional, &TImage::SetProportional);
  p.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch);
  p.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture(*this)) {
  controlStyle_ += csReplicatable;
  width_ = 105;
  height_ = 105;
  // The handler captures this, which ties it to the lifetime of the image; the destructor takes it
  // off again.
  picture_->OnChange = [this](TObject* s) { PictureChanged(s); };
}

// picture_ is destroyed after this body has run. Without the reset, a change reported during its
// teardown would call into an image that is already partly gone.
TImage::~TImage() { picture_->OnChange = nullptr; }

// The flag is kept even when there is no graphic yet; PictureChanged hands it to the next one that
// arrives.
void TImage::SetTransparent(bool v) {
  transparent_ = v;
  if (picture_->Graphic()) picture_->Graphic()->SetTransparent(v);
  Invalidate();
}

void TImage::PictureChanged(TObject*) {
  if (TGraphic* g = picture_->Graphic()) {
    // Sets the flag only when it differs, so a change notice caused by SetTransparent itself
    // cannot keep coming back here. Metafiles are left with their own setting.
    if (transparent_ != g->Transparent() && !dynamic_cast<TMetafile*>(g)) g->SetTransparent(transparent_);
    // An opaque graphic lets the control count as opaque; a transparent one needs what lies behind
    // it painted first.
    if (!g->Transparent()) controlStyle_ += csOpaque;
    else controlStyle_ -= csOpaque;
  }
  AdjustSize();
  Invalidate();
}

bool TImage::CanAutoSize(Integer& w, Integer& h) {
  // Refusing here leaves w and h untouched, so an image without a picture does not collapse to
  // nothing.
  if (picture_->Width() <= 0 || picture_->Height() <= 0) return false;
  w = picture_->Width();
  h = picture_->Height();
  return true;
}

TCanvas* TImage::ImageCanvas() {
  TBitmap* b = picture_->Bitmap();
  // An empty bitmap has no pixels to draw on, so it first gets the current size of the control; a
  // bitmap with content keeps its size.
  if (b->Empty()) b->SetSize(width_, height_);
  return b->Canvas();
}

// Proportional alone only shrinks a picture that is too big, while together with Stretch it also
// enlarges. A 200x100 picture in a 100x100 control has ratios 0.5 and 1; the smaller wins and
// gives 100x50, which Center places at top 25.
TRect TImage::DestRect() {
  Integer w = picture_->Width(), h = picture_->Height();
  Integer cw = width_, ch = height_;
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    // The size test also guards the divisions below against an empty picture.
    if (proportional_ && w > 0 && h > 0) {
      double xr = double(cw) / w, yr = double(ch) / h;
      double r = std::min(xr, yr);
      w = Integer(w * r);
      h = Integer(h * r);
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r(0, 0, w, h);
  // An unscaled picture larger than the control gets a negative offset, so its middle shows: width
  // 300 in 100 starts at -100.
  if (center_) r = Bounds((cw - w) / 2, (ch - h) / 2, w, h);
  return r;
}

void TImage::Paint() {
  TCanvas* c = Canvas();
  if (!picture_->Graphic() || picture_->Graphic()->Empty()) {
    // At run time an empty image draws nothing; the dashed outline just makes it visible in the
    // designer.
    if (ComponentState().Contains(csDesigning)) {
      c->Pen()->SetStyle(psDash);
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(0, 0, width_, height_);
    }
    return;
  }
  c->StretchDraw(DestRect(), picture_->Graphic());
}

// ---- paint box and bevel -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TPaintBox) { p.Event("OnPaint", &TPaintBox::OnPaint); }

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ += csReplicatable;
  width_ = 105;
  height_ = 105;
}

void TPaintBox::Paint() {
  // Prepares font and brush for the handler but fills nothing, so the background is left to
  // OnPaint.
  Canvas()->Font()->Assign(font_.get());
  Canvas()->Brush()->SetColor(color_);
  if (OnPaint) OnPaint(this);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TBevel) {
  p.Enum("Shape", &TBevel::Shape, &TBevel::SetShape, BevelShapeType()).Default(bsBox);
  p.Enum("Style", &TBevel::Style, &TBevel::SetStyle, BevelStyleType()).Default(bsLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ += csReplicatable;
  width_ = 50;
  height_ = 50;
}

void TBevel::Paint() {
  HDC dc = Canvas()->Handle();
  // a colours the upper or left line and b the one after it; swapping shadow and highlight is all
  // that separates lowered from raised.
  TColor a = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor b = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  TRect r = ClientRect();
  auto line = [&](TRect lr, TColor c) {
    HBRUSH br = CreateSolidBrush(ColorToRGB(c));
    FillRect(dc, &lr, br);
    DeleteObject(br);
  };
  switch (shape_) {
    case bsBox: Frame3D(dc, r, a, b, 1); break;
    case bsFrame: {
      // Frame3D shrinks the rectangle it is given, so the first ring works on a copy and r stays
      // whole for the second.
      TRect o = r;
      Frame3D(dc, o, a, b, 1);
      TRect i(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
      Frame3D(dc, i, b, a, 1);
      break;
    }
    case bsTopLine: line(Rect(0, 0, r.Right, 1), a); line(Rect(0, 1, r.Right, 2), b); break;
    // The two lines take the last two pixel rows: at height 50 these are rows 48 and 49.
    case bsBottomLine: line(Rect(0, r.Bottom - 2, r.Right, r.Bottom - 1), a); line(Rect(0, r.Bottom - 1, r.Right, r.Bottom), b); break;
    case bsLeftLine: line(Rect(0, 0, 1, r.Bottom), a); line(Rect(1, 0, 2, r.Bottom), b); break;
    case bsRightLine: line(Rect(r.Right - 2, 0, r.Right - 1, r.Bottom), a); line(Rect(r.Right - 1, 0, r.Right, r.Bottom), b); break;
    case bsSpacer: break;
  }
}

// ---- timer ---------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TTimer) {
  p.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  p.Int("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  p.Event("OnTimer", &TTimer::OnTimer);
}

// Creates the window but starts nothing. The first start comes from Loaded, from a setter that
// changes a value, or from SetOnTimer.
TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  window_ = AllocateHWnd([this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return WndProc(w, m, wp, lp); });
}

TTimer::~TTimer() {
  enabled_ = false;
  if (running_ && IsWindow(window_)) KillTimer(window_, 1);
  if (IsWindow(window_)) DeallocateHWnd(window_);
}

// Stops a running timer and starts it again if the settings allow, so any change begins a fresh
// full interval. Safe to repeat, since running_ records whether there is a timer to kill.
void TTimer::UpdateTimer() {
  if (!IsWindow(window_))
    window_ = AllocateHWnd([this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return WndProc(w, m, wp, lp); });
  if (running_) KillTimer(window_, 1);
  running_ = false;
  // While a form is loading, Enabled and Interval may arrive in any order; starting waits for
  // Loaded.
  if (ComponentState().Contains(csLoading)) return;
  // An interval of 0 keeps the timer stopped though Enabled still reads true.
  if (!enabled_ || interval_ == 0) return;
  // A timer of a withdrawn object (its form freed while in use) does not start.
  if (ActingOnWithdrawn(this, "starts a timer")) return;
  running_ = SetTimer(window_, 1, interval_, nullptr) != 0;
}

void TTimer::SetEnabled(bool v) {
  // Returning early on an unchanged value keeps a running interval from being restarted.
  if (v == enabled_) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal v) {
  if (v == interval_) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  OnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::Loaded() {
  // The base call goes first, because UpdateTimer will not start anything while csLoading is still
  // set.
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Withdraw() {
  // Cleared before UpdateTimer, which then stops the timer without starting it again.
  enabled_ = false;
  UpdateTimer();
  TComponent::Withdraw();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

LRESULT TTimer::WndProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER) {
    // KillTimer does not remove a WM_TIMER already in the queue, so a late tick of a stopped timer
    // is dropped here.
    if (!running_) return 0;
    // A timer whose owner (its form) was freed while in use does nothing on its own any more.
    if (IsFreed()) {
      enabled_ = false;
      UpdateTimer();
      return 0;
    }
    // An exception must not travel out through the window procedure into the system, so it is
    // reported here and the timer keeps ticking.
    try {
      Timer();
    } catch (...) {
      HandleControlException(this);
    }
    return 0;
  }
  return DefWindowProc(wnd, msg, w, l);
}

void InitializeExtCtrls() {
  InitUnit("ExtCtrls", [] {
    InitializeStdCtrls();
    for (TClass c : {TPanel::StaticClass(), TImage::StaticClass(), TPaintBox::StaticClass(), TBevel::StaticClass(),
                     TTimer::StaticClass()})
      RegisterClass(c);
  });
}

KORVAN_IMPLEMENT_CLASS(TPanel)

}  // namespace korvan
