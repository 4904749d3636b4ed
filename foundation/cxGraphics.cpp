// TcxRegion, TcxCanvas (state, clipping, fills, frames, lines, images) and the screen canvas.
// Text output is in cxGraphicsText.cpp, bitmaps and image drawing in cxGraphicsBitmaps.cpp.
#include "foundation/cxGraphics.h"

#include <algorithm>
#include <memory>

#include "foundation/cxGraphicsInternal.h"
#include "user/Windows.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxRegion)
KORVAN_IMPLEMENT_CLASS(TcxCanvas)
KORVAN_IMPLEMENT_CLASS(TScreenCanvas)
KORVAN_IMPLEMENT_CLASS(TcxScreenCanvas)

namespace cxgraphics_internal {
// Makes the canvas select the requested objects into its device context, for code that then uses
// the raw context and bypasses the canvas's own drawing methods.
void CanvasRequire(TCanvas* canvas, const TCanvasState& state) {
  // The canvas selects its font, pen and brush on demand through a protected call; a
  // pointer to it taken through a derived class is callable on any canvas.
  struct Access : TCanvas {
    static auto Fn() { return &Access::RequiredState; }
  };
  (canvas->*Access::Fn())(state);
}

// Rounds toward negative infinity where C++ division truncates toward zero. For -5 and 16 the
// quotient is 0 with a remainder and differing signs, so the result is -1; -32 and 16 divide
// exactly and stay at -2. b must not be zero.
Integer FloorDiv(Integer a, Integer b) {
  Integer q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace cxgraphics_internal

using namespace cxgraphics_internal;

// ---- TcxRegion -----------------------------------------------------------------------------

TcxRegion::TcxRegion() : handle_(CreateRectRgn(0, 0, 0, 0)) {}
// Takes ownership of the handle, which the destructor deletes. A null handle is replaced by an
// empty region, so the other methods have a region to work on.
TcxRegion::TcxRegion(HRGN handle) : handle_(handle ? handle : CreateRectRgn(0, 0, 0, 0)) {}
TcxRegion::TcxRegion(const TRect& r) : handle_(CreateRectRgnIndirect(&r)) {}
TcxRegion::TcxRegion(Integer left, Integer top, Integer right, Integer bottom)
    : handle_(CreateRectRgn(left, top, right, bottom)) {}

TcxRegion::~TcxRegion() {
  if (handle_) DeleteObject(handle_);
}

// Operations 1, 2 and 3 pick union, difference and intersection from the table, with this region
// as the first operand and the destination. Other values leave it unchanged, yet destroyRegion
// still applies. Passing the object itself does not delete it.
void TcxRegion::CombineWith(TcxRegion* region, Integer operation, bool destroyRegion) {
  if (!region) return;
  static const int modes[] = {RGN_COPY, RGN_OR, RGN_DIFF, RGN_AND};
  if (operation == roSet)
    CombineRgn(handle_, region->handle_, nullptr, RGN_COPY);  // the copy mode copies the first source
  else if (operation > 0 && operation <= 3)
    CombineRgn(handle_, handle_, region->handle_, modes[operation]);
  if (destroyRegion && region != this) delete region;
}

bool TcxRegion::IsEmpty() const {
  RECT r;
  return GetRgnBox(handle_, &r) == NULLREGION || r.Left >= r.Right || r.Top >= r.Bottom;
}

// Two empty regions count as equal whatever their coordinates; a null region equals nothing, not
// even an empty one.
bool TcxRegion::EqualsRegion(const TcxRegion* region) const {
  if (!region) return false;
  if (IsEmpty() && region->IsEmpty()) return true;
  return EqualRgn(handle_, region->handle_) != FALSE;
}

bool TcxRegion::IsEqualToHandle(HRGN rgn) const {
  if (!rgn) return false;
  return EqualRgn(handle_, rgn) != FALSE;
}

void TcxRegion::ShiftBy(Integer dX, Integer dY) {
  if (dX != 0 || dY != 0) OffsetRgn(handle_, dX, dY);
}

bool TcxRegion::ContainsXY(Integer x, Integer y) const { return PtInRegion(handle_, x, y) != FALSE; }

TRect TcxRegion::BoundsRect() const {
  RECT r;
  GetRgnBox(handle_, &r);
  return r;
}

// Ownership of the returned handle passes to the caller. A fresh empty region takes its place, so
// this object stays usable and its destructor does not delete the handle given away.
HRGN TcxRegion::ReleaseHandle() {
  HRGN h = handle_;
  handle_ = CreateRectRgn(0, 0, 0, 0);
  return h;
}

// ---- TcxCanvas: access, origins, state -----------------------------------------------------

TcxCanvas::TcxCanvas(TCanvas* canvas) : canvas_(canvas) {}

TcxCanvas::~TcxCanvas() {
  // Saved states left on the stack are not restored.
}

void TcxCanvas::ApplyFont(TFont* font) {
  if (font) canvas_->SetFont(font);
}

void TcxCanvas::SetBrushColor(TColor color) {
  if (canvas_->Brush()->Color() != color) canvas_->Brush()->SetColor(color);
}

TPoint TcxCanvas::ViewportOrigin() const {
  POINT p;
  GetViewportOrgEx(DeviceContext(), &p);
  return p;
}

TPoint TcxCanvas::WindowOrigin() const {
  POINT p;
  GetWindowOrgEx(DeviceContext(), &p);
  return p;
}

// The offset to add to a logical coordinate to get a device coordinate, as long as the mapping has
// no scaling. With viewport origin 10 and window origin 3 it is 7, so logical 5 lands on device
// 12.
TPoint TcxCanvas::DeviceOrigin() const {
  TPoint v = ViewportOrigin(), w = WindowOrigin();
  return TPoint(v.X - w.X, v.Y - w.Y);
}

void TcxCanvas::SetWindowOrigin(const TPoint& p) { SetWindowOrgEx(DeviceContext(), p.X, p.Y, nullptr); }

// Keeps the level number returned by SaveDC, so that PopDeviceState can return to exactly that
// level even if other code has saved states above it.
void TcxCanvas::PushDeviceState() { savedStates_.push_back(SaveDC(DeviceContext())); }

// An unmatched call is ignored. RestoreDC swaps the selected GDI objects without the canvas
// knowing, so Refresh makes the canvas drop its record of what is selected before the handle is
// requested again.
void TcxCanvas::PopDeviceState() {
  if (savedStates_.empty()) return;
  RestoreDC(DeviceContext(), savedStates_.back());
  savedStates_.pop_back();
  canvas_->Refresh();
  canvas_->Handle();
}

void TcxCanvas::CaptureViewParams(TcxStyleParams& params) const {
  params.Color = canvas_->Brush()->Color();
  params.Font = canvas_->Font();
  params.TextColor = canvas_->Font()->Color();
}

// The font comes before the text color because the color is written to whatever font the canvas
// then holds. A null font keeps the current one and changes just its color.
void TcxCanvas::RestoreViewParams(const TcxStyleParams& params) {
  SetBrushColor(params.Color);
  if (params.Font && params.Font != canvas_->Font()) ApplyFont(params.Font);
  canvas_->Font()->SetColor(params.TextColor);
}

// ---- clipping ------------------------------------------------------------------------------

void TcxCanvas::ExcludeFromClip(const TRect& r) {
  ExcludeClipRect(DeviceContext(), r.Left, r.Top, r.Right, r.Bottom);
}

void TcxCanvas::IntersectClip(const TRect& r) {
  IntersectClipRect(DeviceContext(), r.Left, r.Top, r.Right, r.Bottom);
}

// The caller owns the returned region. GetClipRgn returns 1 only when a clip region is set;
// otherwise a rectangle of 0..30000 in both directions stands for the unclipped area. GDI reports
// clip regions in device coordinates, so considerOrigin shifts the copy back into logical ones.
TcxRegion* TcxCanvas::CopyClipRegion(bool considerOrigin) const {
  auto* region = new TcxRegion();
  if (GetClipRgn(DeviceContext(), region->Handle()) != 1) SetRectRgn(region->Handle(), 0, 0, 30000, 30000);
  if (considerOrigin) {
    TPoint o = DeviceOrigin();
    region->ShiftBy(-o.X, -o.Y);
  }
  return region;
}

// Any operation but roSet is done on a copy of the current clip, which is then applied by a second
// call with roSet. Both calls get the same considerOrigin, so the copy and the region are combined
// in one coordinate system. With destroyRegion the region belongs to this method and must not be
// used afterwards.
void TcxCanvas::ApplyClipRegion(TcxRegion* region, Integer operation, bool destroyRegion, bool considerOrigin) {
  if (!region) return;
  if (operation != roSet) {
    TcxRegion* clip = CopyClipRegion(considerOrigin);
    clip->CombineWith(region, operation, destroyRegion);
    ApplyClipRegion(clip, roSet, true, considerOrigin);
    return;
  }
  TPoint o = considerOrigin ? DeviceOrigin() : TPoint();
  // SelectClipRgn expects device coordinates, so the region is moved there first.
  region->ShiftBy(o.X, o.Y);
  // GDI selects a copy of the region, so it can be deleted or moved back right after this call.
  SelectClipRgn(DeviceContext(), region->Handle());
  if (destroyRegion)
    delete region;
  else
    region->ShiftBy(-o.X, -o.Y);
}

// r is fully visible when cutting it with the clip leaves it whole. A rectangle of zero size
// counts as visible, because two empty regions compare equal. IsRectPartlyVisible asks GDI whether
// any part of r lies inside the clip.
bool TcxCanvas::IsRectFullyVisible(const TRect& r) const {
  std::unique_ptr<TcxRegion> clip(CopyClipRegion(true));
  TcxRegion whole(r);
  clip->CombineWith(&whole, roIntersect, false);
  return clip->EqualsRegion(&whole);
}

bool TcxCanvas::IsRectPartlyVisible(const TRect& r) const { return RectVisible(DeviceContext(), &r) != FALSE; }

// ---- fills and frames ----------------------------------------------------------------------

void TcxCanvas::FillRectColor(const TRect& r, TColor color) {
  // clNone paints nothing, while clDefault paints with the brush color already set.
  if (color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  canvas_->FillRect(r);
}

// Fills r with the current brush, or tiles it with the bitmap if there is one with content. With
// excludeRect, r is afterwards taken out of the clip, so later drawing leaves it alone; callers
// use this to paint front to back.
void TcxCanvas::FillBackground(const TRect& r, TBitmap* bitmap, bool excludeRect) {
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  if (!bitmap || bitmap->Empty()) {
    canvas_->FillRect(r);
  } else {
    // Tiles are aligned to multiples of the bitmap size. Floor division keeps the alignment
    // (and leaves no gap) on the negative side of the origin too.
    Integer w = bitmap->Width(), h = bitmap->Height();
    // The right and bottom sides are exclusive, hence the - 1: with w = 16, a right side of 32
    // ends in column 1 and does not touch column 2.
    Integer col0 = FloorDiv(r.Left, w), col1 = FloorDiv(r.Right - 1, w);
    Integer row0 = FloorDiv(r.Top, h), row1 = FloorDiv(r.Bottom - 1, h);
    HDC src = bitmap->Canvas()->Handle();
    HDC dst = DeviceContext();
    for (Integer row = row0; row <= row1; ++row)
      for (Integer col = col0; col <= col1; ++col) {
        TRect tile = Bounds(col * w, row * h, w, h), part;
        if (!IntersectRectsOrEmpty(part, tile, r)) continue;
        // Copies just the part of the tile inside r. For r.Left = -5 and w = 16 the first tile
        // starts at -16, so copying begins at source column -5 + 16 = 11.
        BitBlt(dst, part.Left, part.Top, part.Width(), part.Height(), src, part.Left - tile.Left,
               part.Top - tile.Top, SRCCOPY);
      }
  }
  if (excludeRect) ApplyClipRegion(new TcxRegion(r), roSubtract, true, true);
}

void TcxCanvas::DrawFrameSides(const TRect& r, TColor color, Integer lineWidth, const TcxBorders& borders,
                               bool excludeFrame) {
  if (r.Left >= r.Right || r.Top >= r.Bottom || lineWidth <= 0 || color == clNone) return;
  if (color != clDefault) SetBrushColor(color);
  // Builds the strip along one side, cut off at the opposite side so that a line wider than r
  // stays inside it.
  auto strip = [&](TcxBorder side) {
    TRect s = r;
    switch (side) {
      case bLeft: s.Right = std::min(r.Right, r.Left + lineWidth); break;
      case bRight: s.Left = std::max(r.Left, r.Right - lineWidth); break;
      case bTop: s.Bottom = std::min(r.Bottom, r.Top + lineWidth); break;
      case bBottom: s.Top = std::max(r.Top, r.Bottom - lineWidth); break;
    }
    // With excludeFrame each painted strip leaves the clip at once, so at the corners the later
    // strips draw only what is still uncovered.
    FillBackground(s, nullptr, excludeFrame);
  };
  for (TcxBorder side : {bLeft, bRight, bTop, bBottom})
    if (borders.Contains(side)) strip(side);
}

// The frame is drawn first and the interior is then reduced by lineWidth on each bordered side, so
// the background does not paint over the lines. With excludeRect both parts are removed from the
// clip as they are drawn.
void TcxCanvas::FillFramedArea(const TRect& r, const TcxStyleParams& params, const TcxBorders& borders,
                               TColor borderColor, Integer lineWidth, bool excludeRect) {
  DrawFrameSides(r, borderColor, lineWidth, borders, excludeRect);
  TRect inner = r;
  if (borders.Contains(bLeft)) inner.Left += lineWidth;
  if (borders.Contains(bTop)) inner.Top += lineWidth;
  if (borders.Contains(bRight)) inner.Right -= lineWidth;
  if (borders.Contains(bBottom)) inner.Bottom -= lineWidth;
  SetBrushColor(params.Color);
  FillBackground(inner, params.Bitmap, excludeRect);
}

void TcxCanvas::DrawTwoColorFrame(const TRect& r, TColor topLeftColor, TColor bottomRightColor,
                                  const TcxBorders& borders, Integer lineWidth) {
  if (lineWidth <= 0) return;
  // The order decides the corners: right and bottom come last, so where all four sides are painted
  // the top right and bottom left corners take bottomRightColor.
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom}) {
    if (!borders.Contains(side)) continue;
    TRect s = r;
    // Strips stay inside the rectangle even when the line is wider than it.
    switch (side) {
      case bLeft: s.Right = std::min(r.Right, r.Left + lineWidth); break;
      case bTop: s.Bottom = std::min(r.Bottom, r.Top + lineWidth); break;
      case bRight: s.Left = std::max(r.Left, r.Right - lineWidth); break;
      case bBottom: s.Top = std::max(r.Top, r.Bottom - lineWidth); break;
    }
    TColor c = (side == bLeft || side == bTop) ? topLeftColor : bottomRightColor;
    if (c == clNone) continue;
    if (c != clDefault) SetBrushColor(c);
    FillBackground(s);
  }
}

// Draws one ring, one unit wide, of a 3D edge. A full two-ring edge takes two calls: outer on r,
// then inner on r reduced by one. Sunken puts the dark colors on the left and top, raised puts
// them on the right and bottom.
void TcxCanvas::DrawBevelEdge(const TRect& r, bool sunken, bool outer, const TcxBorders& borders) {
  TColor tl, br;
  if (sunken) {
    tl = outer ? clBtnShadow : cl3DDkShadow;
    br = outer ? clBtnHighlight : cl3DLight;
  } else {
    tl = outer ? cl3DLight : clBtnHighlight;
    br = outer ? cl3DDkShadow : clBtnShadow;
  }
  DrawTwoColorFrame(r, tl, br, borders, 1);
}

// Selects the canvas font before handing out the context, so that GDI text calls made on it use
// that font.
HDC TcxCanvas::FontDeviceContext() {
  CanvasRequire(canvas_, {csHandleValid, csFontValid});
  return DeviceContext();
}

// GDI draws the focus rectangle by XOR using the context's colors, so fixed black and white keep
// it consistent, and a second identical call erases it. The brush and font colors stay changed
// afterwards.
void TcxCanvas::DrawFocusFrame(const TRect& r) {
  SetBrushColor(clWhite);
  canvas_->Font()->SetColor(clBlack);
  CanvasRequire(canvas_, {csHandleValid, csFontValid});
  canvas_->DrawFocusRect(r);
}

// cmDstInvert flips the destination pixels and ignores the source, so the canvas can serve as its
// own source. The copy mode is left at cmSrcCopy, whatever it was before.
void TcxCanvas::InvertArea(const TRect& r) {
  canvas_->SetCopyMode(cmDstInvert);
  canvas_->CopyRect(r, canvas_, r);
  canvas_->SetCopyMode(cmSrcCopy);
}

// The top and bottom strips run between the left and right ones, because a corner inverted twice
// would show its old pixels. For 0..10 and w = 2 the columns are 0..2, 8..10 and 2..8 between
// them. The frame needs r to be at least 2 * w wide and high.
void TcxCanvas::InvertFrame(const TRect& r, Integer w) {
  InvertArea(TRect(r.Left, r.Top, r.Left + w, r.Bottom));
  InvertArea(TRect(r.Right - w, r.Top, r.Right, r.Bottom));
  InvertArea(TRect(r.Left + w, r.Top, r.Right - w, r.Top + w));
  InvertArea(TRect(r.Left + w, r.Bottom - w, r.Right - w, r.Bottom));
}

// ---- lines and shapes ----------------------------------------------------------------------

void TcxCanvas::MovePenTo(Integer x, Integer y) { canvas_->MoveTo(x, y); }
void TcxCanvas::DrawLineTo(Integer x, Integer y) { canvas_->LineTo(x, y); }

void TcxCanvas::DrawPolygon(const TPoint* points, Integer count) {
  if (!points || count <= 0) return;
  canvas_->Polygon(std::vector<TPoint>(points, points + count));
}

void TcxCanvas::DrawPolyline(const TPoint* points, Integer count) {
  if (!points || count <= 0) return;
  canvas_->Polyline(std::vector<TPoint>(points, points + count));
}

void TcxCanvas::PutPixel(Integer x, Integer y, TColor color) { canvas_->SetPixels(x, y, color); }

// ---- images --------------------------------------------------------------------------------

void TcxCanvas::CopyFromCanvas(const TRect& destRect, TcxCanvas* source, const TRect& sourceRect) {
  if (source) CopyFromCanvas(destRect, source->Canvas(), sourceRect);
}

void TcxCanvas::CopyFromCanvas(const TRect& destRect, TCanvas* source, const TRect& sourceRect) {
  if (source) canvas_->CopyRect(destRect, source, sourceRect);
}

void TcxCanvas::DrawGraphic(Integer x, Integer y, TGraphic* graphic) {
  if (graphic && !graphic->Empty()) canvas_->Draw(x, y, graphic);
}

// A null list or an index out of range returns before the state is saved, which keeps push and pop
// paired. The saved state shields the canvas from whatever the image list selects into the
// context.
void TcxCanvas::DrawImageListItem(TCustomImageList* images, Integer x, Integer y, Integer index, bool enabled) {
  if (!images || index < 0 || index >= images->Count()) return;
  PushDeviceState();
  if (auto* cx = dynamic_cast<TcxImageList*>(images))
    cx->DoDraw(index, canvas_, x, y, dsNormal, enabled);
  else
    images->Draw(canvas_, x, y, index, enabled);
  PopDeviceState();
}

// Codes 1 and 2 are the two quarter turns, 3 is the half turn, and mirror then reverses the row
// order of the result. Code 0 with mirror is just that reversal; any other code does nothing.
void TcxCanvas::RotateBitmapPixels(TBitmap* bitmap, Integer angleCode, bool mirror) {
  if (!bitmap || bitmap->Empty()) return;
  if (angleCode == 0 && !mirror) return;
  if (angleCode < 0 || angleCode > 3) return;
  Integer w = bitmap->Width(), h = bitmap->Height();
  TRGBColors src;
  ReadBitmapPixels(bitmap, true, src);
  bool swap = angleCode == 1 || angleCode == 2;
  // Quarter turns exchange width and height: a 3 x 2 bitmap becomes 2 x 3.
  Integer nw = swap ? h : w, nh = swap ? w : h;
  TRGBColors dst(size_t(nw) * size_t(nh));
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Integer dc = 0, dr = 0;
      // The key is the angle code doubled, plus one for mirror; key 0 has already returned above.
      // Each source pixel goes to its own place in dst. In a 3 x 2 bitmap with code 1, the pixel
      // at x = 2, y = 0 goes to column 0, row 3 - 1 - 2 = 0.
      switch (angleCode * 2 + (mirror ? 1 : 0)) {
        case 1: dc = x; dr = h - 1 - y; break;
        case 2: dc = y; dr = w - 1 - x; break;
        case 3: dc = y; dr = x; break;
        case 4: dc = h - 1 - y; dr = x; break;
        case 5: dc = h - 1 - y; dr = w - 1 - x; break;
        case 6: dc = w - 1 - x; dr = h - 1 - y; break;
        case 7: dc = w - 1 - x; dr = y; break;
      }
      dst[size_t(dr) * size_t(nw) + size_t(dc)] = src[size_t(y) * size_t(w) + size_t(x)];
    }
  // The old pixels are already in src and the rotated ones in dst, so the bitmap can be emptied
  // and resized before it is written.
  if (swap) {
    bitmap->SetHeight(0);
    bitmap->SetSize(nw, nh);
  }
  WriteBitmapPixels(bitmap, dst, true);
}

// ---- screen canvas -------------------------------------------------------------------------

TScreenCanvas::~TScreenCanvas() { ReleaseScreenDC(); }

// Obtains the context of the whole screen and remembers it, because a context from GetDC has to be
// given back with ReleaseDC.
void TScreenCanvas::CreateHandle() {
  screenDC_ = GetDC(nullptr);
  SetHandle(screenDC_);
}

void TScreenCanvas::ReleaseScreenDC() {
  if (!screenDC_) return;
  // The canvas lets go of the handle before it is released, so it does not keep a context that is
  // no longer valid. Clearing screenDC_ makes a repeated call harmless.
  SetHandle(nullptr);
  ReleaseDC(nullptr, screenDC_);
  screenDC_ = nullptr;
}

// The base class is constructed before the screenCanvas_ member exists, so it starts with null and
// gets the real canvas in the body.
TcxScreenCanvas::TcxScreenCanvas() : TcxCanvas(nullptr), screenCanvas_(MakeOwned<TScreenCanvas>()) {
  ResetCanvas(screenCanvas_.get());
}

TcxScreenCanvas::~TcxScreenCanvas() = default;

namespace {
TcxScreenCanvas* lazyScreenCanvas = nullptr;
}

// Creates the shared canvas on first use. It belongs to this unit, whose finish step deletes it,
// so callers must not delete it. The unit is initialized first to have that step in place.
TcxScreenCanvas* LazyScreenCanvas() {
  InitializeCxGraphics();
  if (!lazyScreenCanvas) lazyScreenCanvas = new TcxScreenCanvas();
  return lazyScreenCanvas;
}

// Returns false for a null handle or when GetObject fails; info is meaningful only after true.
bool GetBitmapObjectInfo(HBITMAP handle, BITMAP& info) {
  return handle && GetObject(handle, sizeof info, &info) != 0;
}

// The start step initializes the geometry unit, which this one relies on. The finish step also
// resets the pointer, so a later LazyScreenCanvas call would not return a deleted object.
void InitializeCxGraphics() {
  InitUnit(
      "cxGraphics", [] { InitializeCxGeometry(); },
      [] {
        delete lazyScreenCanvas;
        lazyScreenCanvas = nullptr;
      });
}

}  // namespace korvan
