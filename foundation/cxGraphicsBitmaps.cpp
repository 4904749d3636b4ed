// TcxBitmap and its pixel filters, blending, DrawImageWithState, TcxImageList, glyph drawing,
// drag insertion arrows, parent backgrounds and the system-derived blend colours.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/cxGraphics.h"
#include "foundation/cxGraphicsInternal.h"
#include "foundation/dxUxTheme.h"
#include "rtl/Finally.h"
#include "user/Windows.h"

namespace korvan {

using namespace cxgraphics_internal;

// Composes 32-bit images in memory and copies the finished pixels to a device context. Pixels
// travel as 0xAARRGGBB rows through ReadBitmapPixels and WriteBitmapPixels for the filters, while
// BlendPixel supplies the one formula behind all blending here. DrawImageWithState is the centre:
// it takes a glyph or a list item, derives a transparency mask, applies the disabled look and
// blends over a background. TcxImageList and the disabled branch of DrawGlyph end up there. Parent
// backgrounds are painted by sending the parent's own paint messages to a canvas with shifted
// origin and clip, and saved device states must stay balanced around that.
KORVAN_IMPLEMENT_CLASS(TcxColorList)
KORVAN_IMPLEMENT_CLASS(TcxBitmap)
KORVAN_IMPLEMENT_CLASS(TcxImageList)

namespace {
// The narrowing cast to Byte drops the higher channels, so no masking is needed: 0x80FF4020 gives
// A 0x80, R 0xFF, G 0x40 and B 0x20.
inline Byte A(TRGBQuadValue p) { return Byte(p >> 24); }
inline Byte R(TRGBQuadValue p) { return Byte(p >> 16); }
inline Byte G(TRGBQuadValue p) { return Byte(p >> 8); }
inline Byte B(TRGBQuadValue p) { return Byte(p); }
inline TRGBQuadValue Quad(Byte r, Byte g, Byte b, Byte a) {
  return (TRGBQuadValue(a) << 24) | (TRGBQuadValue(r) << 16) | (TRGBQuadValue(g) << 8) | b;
}

// Guards the code that takes scan lines or canvas handles, treating a null bitmap and an empty one
// alike.
bool UsableBitmap(TBitmap* b) { return b && !b->Empty(); }

// A 32-bit bitmap of the given size with every pixel 0.
void Prepare32(TBitmap* b, Integer w, Integer h) {
  // The row clearing below assumes 4 bytes per pixel, so the format has to be 32-bit by then.
  b->SetPixelFormat(pf32bit);
  b->SetSize(w, h);
  if (w > 0 && h > 0)
    for (Integer y = 0; y < h; ++y) std::memset(b->ScanLine(y), 0, size_t(w) * 4);
}
}  // namespace

// A COLORREF holds red in its low byte and a pixel holds blue there, so the channels are taken
// apart and reassembled. Red 0x0000FF with alpha 192 becomes 0xC0FF0000.
TRGBQuadValue ColorToRGBQuad(TColor color, Byte alpha) {
  COLORREF c = ColorToRGB(color) & 0xFFFFFF;
  return Quad(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

// ---- colour list ---------------------------------------------------------------------------

void TcxColorList::AddColor(TColor color) { AddPixel(ColorToRGBQuad(color, 0)); }

bool TcxColorList::ContainsPixel(TRGBQuadValue pixel) const {
  // Stored items have their alpha cleared, so the searched pixel must lose its alpha too. A listed
  // black therefore matches 0xFF000000 as well as 0.
  pixel &= 0x00FFFFFFu;
  return std::find(items_.begin(), items_.end(), pixel) != items_.end();
}

// ---- pixel access --------------------------------------------------------------------------

void InitPixelHeader(BITMAPINFO& header, TBitmap* bitmap, bool topDown) {
  header = BITMAPINFO();
  header.bmiHeader.biSize = 40;
  header.bmiHeader.biWidth = bitmap ? bitmap->Width() : 0;
  // A negative height marks a top-down DIB: 16 rows are announced as -16 for top-down and 16 for
  // bottom-up.
  header.bmiHeader.biHeight = bitmap ? (topDown ? -bitmap->Height() : bitmap->Height()) : 0;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
}

void ReadBitmapPixels(TBitmap* bitmap, bool topDown, TRGBColors& pixels) {
  pixels.clear();
  if (!UsableBitmap(bitmap)) return;
  Integer w = bitmap->Width(), h = bitmap->Height();
  pixels.resize(size_t(w) * size_t(h));
  for (Integer y = 0; y < h; ++y) {
    Integer row = topDown ? y : h - 1 - y;
    std::memcpy(&pixels[size_t(row) * size_t(w)], bitmap->ScanLine(y), size_t(w) * 4);
  }
}

void WriteBitmapPixels(TBitmap* bitmap, TRGBColors& pixels, bool topDown) {
  if (UsableBitmap(bitmap)) {
    Integer w = bitmap->Width(), h = bitmap->Height();
    // An array too short for the bitmap leaves the bitmap as it was, rather than being read past
    // its end or written in part.
    if (pixels.size() >= size_t(w) * size_t(h)) {
      for (Integer y = 0; y < h; ++y) {
        Integer row = topDown ? y : h - 1 - y;
        std::memcpy(bitmap->ScanLine(y), &pixels[size_t(row) * size_t(w)], size_t(w) * 4);
      }
    }
  }
  // Reached on the refused paths as well, so a caller cannot count on its pixels after the call.
  pixels.clear();
}

// ---- bitmaps -------------------------------------------------------------------------------

TBitmap* CreateSizedBitmap(Integer width, Integer height, TPixelFormat format) {
  auto* b = new TBitmap(kStandalone);
  b->SetPixelFormat(format);
  // Negative sizes, as from an inverted rectangle, become 0 and give an empty bitmap. The caller
  // owns the result.
  b->SetSize(std::max(0, width), std::max(0, height));
  return b;
}

TBitmap* CreateBitmapOfSize(const TSize& size, TPixelFormat format) {
  return CreateSizedBitmap(size.cx, size.cy, format);
}

TBitmap* CreateBitmapOfRect(const TRect& r, TPixelFormat format) {
  return CreateSizedBitmap(r.Width(), r.Height(), format);
}

TcxBitmap* CopyDCArea(HDC dc, const TRect& r) {
  // The constructor clears the pixels, so an empty rectangle still returns an object, with nothing
  // copied into it. The caller owns the bitmap.
  auto* b = new TcxBitmap(std::max(0, r.Width()), std::max(0, r.Height()), kStandalone);
  if (!b->Empty()) BitBlt(b->Canvas()->Handle(), 0, 0, r.Width(), r.Height(), dc, r.Left, r.Top, SRCCOPY);
  return b;
}

void StretchCopyBitmap(TBitmap* dest, TBitmap* src) {
  if (!UsableBitmap(dest) || !UsableBitmap(src)) return;
  StretchBlt(dest->Canvas()->Handle(), 0, 0, dest->Width(), dest->Height(), src->Canvas()->Handle(), 0, 0,
             src->Width(), src->Height(), SRCCOPY);
}

void BitBltRect(HDC destDC, HDC srcDC, const TRect& destRect, DWORD rop, const TPoint& srcTopLeft) {
  BitBlt(destDC, destRect.Left, destRect.Top, destRect.Width(), destRect.Height(), srcDC, srcTopLeft.X,
         srcTopLeft.Y, rop);
}

void CopyBitmapRect(TBitmap* dest, TBitmap* src, const TPoint& destOffset, const TRect& r, const TPoint& srcOffset) {
  if (!UsableBitmap(dest) || !UsableBitmap(src)) return;
  TRect d = ShiftedRectByPoint(r, destOffset);
  TRect s = ShiftedRectByPoint(r, srcOffset);
  // The size comes from the destination rectangle and only the corner of the source one is used.
  // With r (0, 0, 8, 8), destOffset (2, 0) and srcOffset (16, 0), the pixels at 16..23 go to 2..9.
  BitBltRect(dest->Canvas()->Handle(), src->Canvas()->Handle(), d, SRCCOPY, s.TopLeft());
}

bool GlyphHasImage(TBitmap* bitmap) { return UsableBitmap(bitmap); }

bool ImageIndexValid(TCustomImageList* images, Integer index) {
  return images && index >= 0 && index < images->Count();
}

// ---- blending ------------------------------------------------------------------------------

void BlendPixel(TRGBQuadValue src, TRGBQuadValue& dst, Byte alpha) {
  // The source colour is premultiplied, so it is scaled by the constant alpha alone, while the
  // destination keeps the share the source does not cover. Source 0x80800000 over 0xFF0000FF with
  // alpha 255 has k = 1 and f = 127/255, which gives 0xFF80007F.
  float k = float(alpha) / 255.0f;
  float f = 1.0f - float(A(src)) * k / 255.0f;
  auto c = [&](Byte s, Byte d) -> Byte {
    float v = float(s) * k + float(d) * f;
    // The sum passes 255 when a source channel is larger than its alpha allows. Without the cap
    // the cast to Byte would wrap a bright channel to a dark one.
    if (v >= 255.0f) return 255;
    return Byte(std::lround(v));
  };
  dst = Quad(c(R(src), R(dst)), c(G(src), G(dst)), c(B(src), B(dst)), c(A(src), A(dst)));
}

void BlendBitmapOnto(TBitmap* dest, TBitmap* src, Byte alpha) {
  // The library's own formula over whole rows, so every result is exactly BlendPixel's.
  if (!UsableBitmap(dest) || !UsableBitmap(src)) return;
  // Limited to the common top-left area. Pixels of dest beyond the size of src stay unchanged,
  // because nothing is stretched here.
  Integer w = std::min(dest->Width(), src->Width()), h = std::min(dest->Height(), src->Height());
  for (Integer y = 0; y < h; ++y) {
    auto* d = static_cast<TRGBQuadValue*>(dest->ScanLine(y));
    auto* s = static_cast<const TRGBQuadValue*>(src->ScanLine(y));
    for (Integer x = 0; x < w; ++x) BlendPixel(s[x], d[x], alpha);
  }
}

void BlendDCArea(HDC destDC, HDC srcDC, const TRect& destRect, const TRect& srcRect, bool smooth, Byte alpha) {
  (void)smooth;
  if (destRect.Width() <= 0 || destRect.Height() <= 0 || srcRect.Width() <= 0 || srcRect.Height() <= 0) return;
  // Both areas are copied before anything is written back, so source and destination may overlap
  // on the same device context.
  std::unique_ptr<TcxBitmap> src(CopyDCArea(srcDC, srcRect));
  std::unique_ptr<TcxBitmap> dst(CopyDCArea(destDC, destRect));
  TcxBitmap stretched(destRect.Width(), destRect.Height(), kStandalone);
  StretchBlt(stretched.Canvas()->Handle(), 0, 0, destRect.Width(), destRect.Height(), src->Canvas()->Handle(), 0,
             0, srcRect.Width(), srcRect.Height(), SRCCOPY);
  // The source was first stretched to the destination size, so the two bitmaps match and the blend
  // covers the whole of dst.
  BlendBitmapOnto(dst.get(), &stretched, alpha);
  BitBlt(destDC, destRect.Left, destRect.Top, destRect.Width(), destRect.Height(), dst->Canvas()->Handle(), 0, 0,
         SRCCOPY);
}

void BlendBitmapArea(TBitmap* dest, TBitmap* src, const TRect& destRect, const TRect& srcRect, bool smooth,
                     Byte alpha) {
  if (!UsableBitmap(dest) || !UsableBitmap(src)) return;
  BlendDCArea(dest->Canvas()->Handle(), src->Canvas()->Handle(), destRect, srcRect, smooth, alpha);
}

// ---- TcxBitmap -----------------------------------------------------------------------------

TcxBitmap::TcxBitmap(Integer width, Integer height, TEnclosure enclosing) : TBitmap(enclosing) {
  SetPixelFormat(pf32bit);
  SetSize(std::max(0, width), std::max(0, height));
  ClearPixels();
}

TcxBitmap::~TcxBitmap() = default;

void TcxBitmap::ReadPixels(TRGBColors& pixels) const {
  ReadBitmapPixels(const_cast<TcxBitmap*>(this), true, pixels);
}

void TcxBitmap::WritePixels(const TRGBColors& pixels) {
  // WriteBitmapPixels empties the array it is given, so the caller's constant array is protected
  // by a copy.
  TRGBColors copy = pixels;
  WriteBitmapPixels(this, copy, true);
}

void TcxBitmap::ClearPixels() {
  for (Integer y = 0; y < Height() && Width() > 0; ++y) std::memset(ScanLine(y), 0, size_t(Width()) * 4);
}

void TcxBitmap::CopyFrom(TBitmap* src, DWORD rop) {
  if (!UsableBitmap(src) || Empty()) return;
  // Copies from (0, 0) without stretching, over the size of this bitmap. The raster operation
  // decides how the source combines with the pixels already here.
  BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), src->Canvas()->Handle(), 0, 0, rop);
}

void TcxBitmap::CutOutMask(TcxBitmap* mask) {
  if (!UsableBitmap(mask) || Empty()) return;
  // The raster operation is destination AND NOT source on whole pixels. A mask pixel of 0xFFFFFFFF
  // clears colour and alpha, 0 keeps both, and 0x00FFFFFF would clear the colour but leave the
  // alpha.
  BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), mask->Canvas()->Handle(), 0, 0, 0x00220326);
}

void TcxBitmap::AddEmbossEdge(TcxBitmap* mask, Integer offset, TColor color) {
  if (!UsableBitmap(mask) || Empty()) return;
  Integer w = Width(), h = Height();
  // T: white where the mask is transparent, 0 elsewhere.
  TcxBitmap t(mask->Width(), mask->Height(), kStandalone);
  // T starts as the mask itself, so the AND below can leave colour only where the mask is white,
  // outside the opaque shape.
  t.CopyFrom(mask);
  // Colour exactly where T is white and the mask pixel `offset` up and left is opaque
  // (destination AND brush AND NOT source).
  HDC tdc = t.Canvas()->Handle();
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  HGDIOBJ old = SelectObject(tdc, brush);
  // Drawing the mask shifted by `offset` makes the coloured pixels a rim at the lower right of the
  // shape. With offset 1 and an opaque pixel at (4, 4), the pixel at (5, 5) gets the colour if the
  // mask is white there.
  BitBlt(tdc, offset, offset, t.Width(), t.Height(), mask->Canvas()->Handle(), 0, 0, 0x00200F09);
  SelectObject(tdc, old);
  DeleteObject(brush);
  // Pixels outside the shifted mask keep no colour.
  TRGBColors tp;
  // The shifted blit starts at (offset, offset), so the first `offset` rows and columns of T still
  // hold the mask's white and are zeroed by hand. Otherwise they would show as lines along the top
  // and left.
  t.ReadPixels(tp);
  for (Integer y = 0; y < t.Height(); ++y)
    for (Integer x = 0; x < t.Width(); ++x)
      if (x < offset || y < offset) tp[size_t(y) * size_t(t.Width()) + size_t(x)] = 0;
  t.WritePixels(tp);
  // Rim pixels left with alpha 0 become opaque, and pixels that are 0 stay transparent.
  t.ApplyPixelFilter(TcxPixelFilter::FixAlpha);
  // The rim is combined by OR, which gives its exact colour only over pixels that are 0.
  // DrawImageWithState ensures this by cutting the mask out of the image first.
  BitBlt(Canvas()->Handle(), offset, offset, w, h, tdc, offset, offset, SRCPAINT);
  // Moves the picture back up and left by half the rim's offset. The division is an integer one,
  // so offset 1 moves nothing and offset 2 moves one pixel, leaving the last row and column 0.
  Integer shift = offset / 2;
  if (shift > 0) {
    TRGBColors px;
    ReadPixels(px);
    TRGBColors moved(px.size(), 0);
    for (Integer y = 0; y + shift < h; ++y)
      for (Integer x = 0; x + shift < w; ++x)
        moved[size_t(y) * size_t(w) + size_t(x)] = px[size_t(y + shift) * size_t(w) + size_t(x + shift)];
    WritePixels(moved);
  }
}

bool TcxBitmap::IsTransparentPixel(TRGBQuadValue pixel) const {
  // The pixel 0 is transparent whatever the list holds, while opaque black 0xFF000000 is not
  // unless black was added to the list.
  return pixel == 0 || transparentColors_.ContainsPixel(pixel);
}

void TcxBitmap::ApplyPixelFilter(TcxPixelFilter filter) {
  if (Empty()) return;
  TRGBColors px;
  // Read bottom-up and written back bottom-up at the end. The two flags must agree or the picture
  // would be flipped; the filters themselves look at one pixel at a time and do not depend on row
  // order.
  ReadBitmapPixels(this, false, px);
  Integer w = Width(), h = Height();
  TRGBQuadValue shadow = ColorToRGBQuad(clBtnShadow, 192);
  for (Integer x = 0; x < w; ++x)
    for (Integer y = 0; y < h; ++y) {
      TRGBQuadValue& p = px[size_t(y) * size_t(w) + size_t(x)];
      switch (filter) {
        case TcxPixelFilter::MakeOpaque: p |= 0xFF000000u; break;
        case TcxPixelFilter::TransparencyMask: p = IsTransparentPixel(p) ? 0xFFFFFFFFu : 0; break;
        case TcxPixelFilter::FixAlpha:
          // Example: 0x00336699 becomes 0xFF336699, while 0 and pixels of a listed transparent
          // colour are left alone.
          if (!IsTransparentPixel(p) && A(p) == 0) p |= 0xFF000000u;
          break;
        case TcxPixelFilter::DisabledTint: {
          // Without this test the blend below would give the shadow colour to the empty
          // surroundings of the image.
          if (IsTransparentPixel(p)) break;
          // Pure red 0xFFFF0000 has luminance 76. Blending the shadow (alpha 192) with constant
          // 238 adds about 93% of the shadow to about 30% of the grey, so a shadow level of 128
          // gives 142.
          Byte g = Byte(std::lround(0.299 * R(p) + 0.587 * G(p) + 0.114 * B(p)));
          p = Quad(g, g, g, A(p));
          BlendPixel(shadow, p, 238);
          break;
        }
        case TcxPixelFilter::AlphaGrey: {
          if (IsTransparentPixel(p)) break;
          // The weights add up to 1, so the grey never exceeds the brightest channel. A
          // premultiplied pixel thus stays valid with the alpha kept below.
          Byte g = Byte(std::lround(0.0729 * R(p) + 0.7146 * G(p) + 0.2125 * B(p)));
          p = Quad(g, g, g, A(p));
          break;
        }
      }
    }
  WriteBitmapPixels(this, px, false);
}

bool TcxBitmap::HasAlphaChannel() const {
  // One pixel with a non-zero alpha is enough, so a fully opaque bitmap with alpha 255 counts as
  // having alpha too. An empty bitmap has none.
  for (Integer y = 0; y < Height(); ++y) {
    auto* row = static_cast<const TRGBQuadValue*>(const_cast<TcxBitmap*>(this)->ScanLine(y));
    for (Integer x = 0; x < Width(); ++x)
      if (A(row[x]) != 0) return true;
  }
  return false;
}

void TcxBitmap::BlendOnto(TBitmap* dest, const TRect& destRect, bool smooth, Byte alpha) {
  (void)smooth;
  if (!UsableBitmap(dest) || Empty()) return;
  TRect clipped;
  // Scan lines are written directly, with no device clipping, so the loops must stay inside dest.
  // A rectangle wholly outside it draws nothing.
  if (!IntersectRectsOrEmpty(clipped, destRect, TRect(0, 0, dest->Width(), dest->Height()))) return;
  // The scratch image has the full destination size, even where that lies outside dest, so
  // clipping cuts the picture and does not change its scale.
  TcxBitmap area(destRect.Width(), destRect.Height(), kStandalone);
  if (destRect.Width() == Width() && destRect.Height() == Height())
    area.CopyFrom(this);
  else
    StretchBlt(area.Canvas()->Handle(), 0, 0, area.Width(), area.Height(), Canvas()->Handle(), 0, 0, Width(),
               Height(), SRCCOPY);
  for (Integer y = clipped.Top; y < clipped.Bottom; ++y) {
    auto* d = static_cast<TRGBQuadValue*>(dest->ScanLine(y));
    // Rows and columns are converted from dest to the scratch image. With destRect.Left at -3,
    // drawing starts at x 0 and reads source column 3.
    auto* s = static_cast<const TRGBQuadValue*>(area.ScanLine(y - destRect.Top));
    for (Integer x = clipped.Left; x < clipped.Right; ++x) BlendPixel(s[x - destRect.Left], d[x], alpha);
  }
}

// ---- image lists ---------------------------------------------------------------------------

void ExtractImageListBitmap(HBITMAP bitmapHandle, TBitmap* bitmap, const TRect& sourceRect) {
  TSurface* s = GetBitmapSurface(bitmapHandle);
  // Checked before the target is touched, so a bad handle or an empty cell leaves the target as it
  // was.
  if (!s || !bitmap || sourceRect.Width() <= 0 || sourceRect.Height() <= 0) return;
  TBitmap tmp(kStandalone);
  tmp.SetPixelFormat(pf32bit);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmapHandle);
  Prepare32(bitmap, sourceRect.Width(), sourceRect.Height());
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, sourceRect.Width(), sourceRect.Height(), mem, sourceRect.Left,
         sourceRect.Top, SRCCOPY);
  // The caller's bitmap is deselected before the context goes away, since a bitmap stays tied to a
  // context it is selected into. The handle itself is not freed here.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void GetImageListItemBitmaps(TCustomImageList* list, Integer index, TBitmap* maskBitmap, TBitmap* imageBitmap) {
  // The list keeps each item as premultiplied 32-bit pixels. An item whose alpha is only 0
  // or 255 was added with a mask: its colour image carries no alpha and its mask is white
  // where the alpha is 0. Any other item is an alpha image without a mask.
  if (!ImageIndexValid(list, index)) return;
  TBitmap* item = list->Image(index);
  if (!UsableBitmap(item)) return;
  Integer w = item->Width(), h = item->Height();
  // Assumed until a pixel with partial alpha is found; one pixel of alpha 128 makes the whole item
  // an alpha image. A fully opaque item stays `masked` and gets a mask of zeros.
  bool masked = true;
  for (Integer y = 0; y < h && masked; ++y) {
    auto* row = static_cast<const TRGBQuadValue*>(item->ScanLine(y));
    for (Integer x = 0; x < w; ++x)
      if (A(row[x]) != 0 && A(row[x]) != 255) {
        masked = false;
        break;
      }
  }
  if (imageBitmap) {
    Prepare32(imageBitmap, w, h);
    for (Integer y = 0; y < h; ++y) {
      auto* s = static_cast<const TRGBQuadValue*>(item->ScanLine(y));
      auto* d = static_cast<TRGBQuadValue*>(imageBitmap->ScanLine(y));
      // Dropping the alpha of a masked item makes HasAlphaChannel answer false later, which sends
      // DrawImageWithState down its mask branch.
      for (Integer x = 0; x < w; ++x) d[x] = masked ? (s[x] & 0x00FFFFFFu) : s[x];
    }
  }
  if (maskBitmap) {
    Prepare32(maskBitmap, w, h);
    for (Integer y = 0; y < h; ++y) {
      auto* s = static_cast<const TRGBQuadValue*>(item->ScanLine(y));
      auto* d = static_cast<TRGBQuadValue*>(maskBitmap->ScanLine(y));
      for (Integer x = 0; x < w; ++x) d[x] = (masked && A(s[x]) == 0) ? 0x00FFFFFFu : 0;
    }
  }
}

void DrawImageWithState(HDC dc, const TRect& glyphRect, const TRect& backgroundRect, TBitmap* glyph,
                        TCustomImageList* images, Integer imageIndex, Integer state, bool smooth, HBRUSH bkBrush,
                        TColor transparentColor, bool useGlyphTransparency) {
  // A usable glyph wins over the image list, even when the index is valid as well.
  bool hasGlyph = GlyphHasImage(glyph);
  if (!hasGlyph && !ImageIndexValid(images, imageIndex)) return;
  if (backgroundRect.Width() <= 0 || backgroundRect.Height() <= 0) return;
  // 1. Background
  std::unique_ptr<TcxBitmap> bg;
  // With a brush, the old contents of the background rectangle are replaced by the brush. Without
  // one they are copied and kept under the image.
  if (bkBrush) {
    bg = std::make_unique<TcxBitmap>(backgroundRect.Width(), backgroundRect.Height(), kStandalone);
    TRect all = bg->ClientRect();
    FillRect(bg->Canvas()->Handle(), &all, bkBrush);
  } else {
    bg.reset(CopyDCArea(dc, backgroundRect));
  }
  // From device context coordinates to those of the background bitmap: a glyph at (12, 10) over a
  // background at (10, 10) is blended at (2, 0).
  TRect gr = ShiftedRect(glyphRect, -backgroundRect.Left, -backgroundRect.Top);
  // 2. Image
  Integer w = hasGlyph ? glyph->Width() : images->Width();
  Integer h = hasGlyph ? glyph->Height() : images->Height();
  TcxBitmap image(w, h, kStandalone);
  if (hasGlyph)
    image.CopyFrom(glyph);
  else
    GetImageListItemBitmaps(images, imageIndex, nullptr, &image);
  // 3. Alpha
  bool hasAlpha = image.HasAlphaChannel();
  // Must come before the mask is made. It turns real black into 0xFF000000, which no longer equals
  // the transparent pixel 0, and it gives the blend a full alpha to cover the background with.
  if (!hasAlpha) image.ApplyPixelFilter(TcxPixelFilter::MakeOpaque);
  // 4. Mask
  TcxBitmap mask(w, h, kStandalone);
  mask.CopyFrom(&image);
  // An image with its own alpha ignores the item mask and the transparent colours; there, just
  // pixels equal to 0 count as transparent.
  if (!hasAlpha) {
    if (!hasGlyph) {
      TcxBitmap itemMask(w, h, kStandalone);
      GetImageListItemBitmaps(images, imageIndex, &itemMask, nullptr);
      // The item mask marks transparency with 0x00FFFFFF. It needs alpha 255 to clear the alpha
      // that MakeOpaque set; otherwise the pixel would stay 0xFF000000 and be masked as opaque
      // black.
      itemMask.ApplyPixelFilter(TcxPixelFilter::FixAlpha);
      mask.CutOutMask(&itemMask);
    }
    if (transparentColor != clNone) mask.TransparentColors()->AddColor(transparentColor);
    if (useGlyphTransparency && hasGlyph) {
      // clDefault and clNone name no real colour here, so they add nothing to the list.
      TColor tc = glyph->TransparentColor();
      if (tc != clDefault && tc != clNone) mask.TransparentColors()->AddColor(tc);
    }
  }
  // Turns the copy of the image into the mask proper. The colours added above must be in the list
  // by now, since this filter consults it.
  mask.ApplyPixelFilter(TcxPixelFilter::TransparencyMask);
  // 5.
  image.CutOutMask(&mask);
  // 6. State
  Byte alpha = 255;
  if (state == 1) {
    // An alpha image is greyed and blended at 151/255, about 59% strength. A masked image gets the
    // shadow tint and a one-pixel highlight rim, which needs the mask and the pixels already cut
    // out.
    if (hasAlpha) {
      image.ApplyPixelFilter(TcxPixelFilter::AlphaGrey);
      alpha = 151;
    } else {
      image.ApplyPixelFilter(TcxPixelFilter::DisabledTint);
      image.AddEmbossEdge(&mask, 1, clBtnHighlight);
    }
  }
  // 7.
  image.BlendOnto(bg.get(), gr, smooth, alpha);
  // The composed result reaches the device context in a single copy, so no intermediate step is
  // visible there.
  BitBlt(dc, backgroundRect.Left, backgroundRect.Top, backgroundRect.Width(), backgroundRect.Height(),
         bg->Canvas()->Handle(), 0, 0, SRCCOPY);
}

TcxImageList::TcxImageList(TComponent* owner) : TDragImageList(owner) {}
TcxImageList::TcxImageList(TComponent* owner, Integer width, Integer height) : TDragImageList(owner, width, height) {}

void TcxImageList::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TCustomImageList*>(source);
  if (!src) {
    TDragImageList::Assign(source);
    return;
  }
  BeginImageUpdate();
  {
    // Ends the update even if a setter or a copy throws. The notifications raised in between are
    // held back by the counter, and one follows at the end unless an outer update is still open.
    Finally end{[&] { EndImageUpdate(true); }};
    // Size and settings from the source, then its images copied one by one.
    SetWidth(src->Width());
    SetHeight(src->Height());
    SetBkColor(src->BkColor());
    SetBlendColor(src->BlendColor());
    SetDrawingStyle(src->DrawingStyle());
    SetImageType(src->ImageType());
    SetAllocBy(src->AllocBy());
    // The old images go before the copy, so the indexes match those of the source.
    Clear();
    CopyImages(src, 0, -1);
  }
}

Integer TcxImageList::AddBitmapPair(TBitmap* image, TBitmap* mask) {
  Integer index = -1;
  if (UsableBitmap(image)) {
    // An image carrying alpha keeps it; otherwise the mask decides transparency.
    TcxBitmap probe(image->Width(), image->Height(), kStandalone);
    probe.CopyFrom(image);
    // A given mask takes precedence over alpha in the image; the alpha is used when there is no
    // usable mask.
    if (!UsableBitmap(mask) && probe.HasAlphaChannel()) {
      BeginImageUpdate();
      index = AddAlpha(image);
      // Ends without notifying, because the common Change below reports the addition once. That
      // call also happens when nothing was added and -1 is returned.
      EndImageUpdate(false);
    } else {
      BeginImageUpdate();
      index = Add(image, UsableBitmap(mask) ? mask : nullptr);
      EndImageUpdate(false);
    }
  }
  Change();
  return index;
}

void TcxImageList::EndImageUpdate(bool notify) {
  // An end without a matching begin is ignored, which keeps the counter from going negative and
  // sends no notification.
  if (updateCount_ <= 0) return;
  --updateCount_;
  // The counter is lowered first, so Change passes the notification on when this was the outermost
  // update and swallows it when the update was nested.
  if (notify) Change();
}

void TcxImageList::Change() {
  if (!IsUpdating()) TDragImageList::Change();
}

void TcxImageList::DoDraw(Integer index, TCanvas* canvas, Integer x, Integer y, TDrawingStyle style, bool enabled) {
  if (!canvas) return;
  // Without alpha blending the inherited drawing is used, and `style` has no effect on it.
  if (!alphaBlending_) {
    Draw(canvas, x, y, index, enabled);
    return;
  }
  DrawInRect(index, canvas, Bounds(x, y, Width(), Height()), style, false, false, enabled);
}

void TcxImageList::DrawInRect(Integer index, TCanvas* canvas, const TRect& r, TDrawingStyle style, bool stretch,
                              bool smooth, bool enabled) {
  (void)style;
  if (!canvas) return;
  // The image is stretched to r or centred in it at its own size. In both cases the whole of r is
  // the background and is written back.
  TRect glyphRect = stretch ? r : CenteredRect(r, Width(), Height());
  DrawImageWithState(canvas->Handle(), glyphRect, r, nullptr, this, index, enabled ? 0 : 1, smooth, nullptr, clNone,
                     true);
}

void TcxImageList::CopyImages(TCustomImageList* source, Integer first, Integer last) {
  if (!source) return;
  // With 5 images, last 9 becomes 4 and first -2 becomes 0. An empty source gives last -1, so the
  // loop does not run.
  last = last == -1 ? source->Count() - 1 : std::min(source->Count() - 1, last);
  first = std::max(0, first);
  TBitmap image(kStandalone), mask(kStandalone);
  for (Integer i = first; i <= last; ++i) {
    GetImageListItemBitmaps(source, i, &mask, &image);
    // An item without a mask pixel is stored as an alpha image (or opaque).
    AddBitmapPair(&image, &mask);
  }
}

// ---- glyphs --------------------------------------------------------------------------------

void TcxCanvas::DrawGlyph(Integer x, Integer y, TBitmap* glyph, bool enabled, TColor bkColor) {
  if (!GlyphHasImage(glyph)) return;
  Integer w = glyph->Width(), h = glyph->Height();
  if (enabled) {
    // Brush copy: the glyph's transparent colour becomes the brush (or stays unpainted with
    // a clear brush).
    TBrushStyle style = canvas_->Brush()->Style();
    if (bkColor == clNone)
      canvas_->Brush()->SetStyle(bsClear);
    else
      SetBrushColor(bkColor);
    TRect dest = Bounds(x, y, w, h);
    // Starts from what is already on the device, so keyed pixels under a clear brush keep the
    // picture behind the glyph.
    std::unique_ptr<TcxBitmap> area(CopyDCArea(DeviceContext(), dest));
    TRGBQuadValue key = ColorToRGBQuad(glyph->TransparentColor(), 0);
    TRGBQuadValue brush = ColorToRGBQuad(canvas_->Brush()->Color(), 0);
    bool clear = canvas_->Brush()->Style() == bsClear;
    for (Integer row = 0; row < h; ++row) {
      // Glyph rows are read as 32-bit pixels, so the glyph must have that format.
      auto* s = static_cast<const TRGBQuadValue*>(glyph->ScanLine(row));
      auto* d = static_cast<TRGBQuadValue*>(area->ScanLine(row));
      for (Integer col = 0; col < w; ++col) {
        // Compared without alpha, because the key was built with alpha 0 and an opaque glyph pixel
        // would otherwise never match.
        if ((s[col] & 0xFFFFFF) == key)
          d[col] = clear ? d[col] : brush;
        else
          d[col] = s[col] & 0xFFFFFF;
      }
    }
    BitBlt(DeviceContext(), dest.Left, dest.Top, w, h, area->Canvas()->Handle(), 0, 0, SRCCOPY);
    if (canvas_->Brush()->Style() != style) canvas_->Brush()->SetStyle(style);
    return;
  }
  // The disabled look comes from a temporary list with this one image, freed on leaving. Its item
  // is drawn with enabled false, which selects state 1 in DrawImageWithState.
  TFreePtr<TcxImageList> list = MakeFreePtr<TcxImageList>(nullptr, w, h);
  // A fixed transparent colour masks as it is; otherwise the list takes the glyph's own.
  TColor key = glyph->TransparentMode() == tmFixed ? glyph->TransparentColor() : clDefault;
  list->AddMasked(glyph, key);
  if (bkColor != clNone) {
    // DrawInRect takes its background from the target canvas, so bkColor is painted on a scratch
    // bitmap first and the finished picture is copied over.
    TBitmap bmp(kStandalone);
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(bkColor);
    bmp.Canvas()->FillRect(TRect(0, 0, w, h));
    list->DrawInRect(0, bmp.Canvas(), TRect(0, 0, w, h), dsNormal, false, false, false);
    BitBlt(DeviceContext(), x, y, w, h, bmp.Canvas()->Handle(), 0, 0, SRCCOPY);
  } else {
    list->DrawInRect(0, canvas_, Bounds(x, y, w, h), dsNormal, false, false, false);
  }
}

// ---- others --------------------------------------------------------------------------------

void DrawDragInsertionArrows(TcxCanvas* canvas, const TRect& r, Integer side, TColor brushColor, TColor penColor) {
  if (!canvas || side < 0 || side > 3) return;
  // Outlines relative to the arrow's tip, which is the first point. `down` and `right` end one
  // pixel before the target, while `up` and `left` start on it, since a rectangle's Right and
  // Bottom lie just outside it.
  static const TPoint down[7] = {{0, -1}, {-5, -6}, {-2, -6}, {-2, -9}, {2, -9}, {2, -6}, {5, -6}};
  static const TPoint up[7] = {{0, 0}, {5, 5}, {2, 5}, {2, 8}, {-2, 8}, {-2, 5}, {-5, 5}};
  static const TPoint right[7] = {{-1, 0}, {-6, -5}, {-6, -2}, {-9, -2}, {-9, 2}, {-6, 2}, {-6, 5}};
  static const TPoint left[7] = {{0, 0}, {5, 5}, {5, 2}, {8, 2}, {8, -2}, {5, -2}, {5, -5}};
  TPoint a1, a2;
  switch (side) {
    // The arrows point at each other from the two ends of the chosen side. For r (10, 20, 110,
    // 40), side 0 puts a down tip at (10, 19) and an up tip at (10, 40).
    case 0: a1 = {r.Left, r.Top}; a2 = {r.Left, r.Bottom}; break;
    case 1: a1 = {r.Left, r.Top}; a2 = {r.Right, r.Top}; break;
    case 2: a1 = {r.Right, r.Top}; a2 = {r.Right, r.Bottom}; break;
    default: a1 = {r.Left, r.Bottom}; a2 = {r.Right, r.Bottom}; break;
  }
  bool vertical = side == 0 || side == 2;
  canvas->CurrentBrush()->SetStyle(bsSolid);
  canvas->SetBrushColor(brushColor);
  // System colours are resolved before inverting, since the bits of a system colour constant are
  // not a colour. 0x0000FF gives the pen 0xFFFF00.
  canvas->CurrentPen()->SetColor(penColor == clDefault ? TColor(~ColorToRGB(brushColor) & 0xFFFFFF) : penColor);
  auto poly = [&](const TPoint* shape, TPoint at) {
    TPoint pts[7];
    for (int i = 0; i < 7; ++i) pts[i] = TPoint(shape[i].X + at.X, shape[i].Y + at.Y);
    canvas->DrawPolygon(pts, 7);
  };
  poly(vertical ? down : right, a1);
  poly(vertical ? up : left, a2);
}

namespace {
// Paints `painted` into the canvas as a copy: the window origin moves by `shift` (the
// painted control's position in the canvas's coordinates) and the clip is intersected with
// `clip` (in the painted control's coordinates). A sibling (not the parent) first gets its
// window edge. With `stopAt`, the windowed children before it are painted over it.
void PaintCopy(TWinControl* painted, bool isParent, TcxCanvas* canvas, TPoint shift, const TRect& clip,
               TControl* stopAt) {
  canvas->PushDeviceState();
  TPoint wo = canvas->WindowOrigin();
  // For a control at (30, 8) in its parent the origin goes from (0, 0) to (30, 8), so that parent
  // point lands on the control's corner. A sibling gets a negative shift, as the canvas is then in
  // parent coordinates.
  canvas->SetWindowOrigin(TPoint(wo.X + shift.X, wo.Y + shift.Y));
  // Has to follow the origin change, because `clip` is in the coordinates of the painted control.
  canvas->IntersectClip(clip);
  std::unique_ptr<TcxRegion> visible(canvas->CopyClipRegion(true));
  // Nothing would show, so no paint messages are sent. The saved state must still be popped on
  // this way out.
  if (visible->IsEmpty()) {
    canvas->PopDeviceState();
    return;
  }
  // Tells the control, while it handles the messages below, that it is painting a copy. The flag
  // is taken off again once the siblings are done.
  painted->SetControlState(painted->ControlState() + csPaintCopy);
  // Painting into a given context covers the client area, so a sibling's window edge has to be
  // drawn here.
  if (!isParent && painted->HandleAllocated()) {
    LONG_PTR ex = GetWindowLongPtr(painted->Handle(), GWL_EXSTYLE);
    LONG_PTR st = GetWindowLongPtr(painted->Handle(), GWL_STYLE);
    TRect er = clip;
    bool edged = true;
    if (ex & WS_EX_CLIENTEDGE)
      DrawEdge(canvas->DeviceContext(), &er, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (st & WS_BORDER)
      DrawEdge(canvas->DeviceContext(), &er, 3, BF_RECT | BF_ADJUST | BF_MONO);
    else
      edged = false;
    if (edged) {
      // BF_ADJUST has shrunk `er` to the inside of the edge. The clip protects the edge from the
      // client painting, and the origin moves so that client (0, 0) lies inside it: an edge 2
      // pixels wide moves it by -2.
      canvas->IntersectClip(er);
      TPoint o = canvas->WindowOrigin();
      canvas->SetWindowOrigin(TPoint(o.X - er.Left, o.Y - er.Top));
    }
  }
  // The lock keeps the canvas's device context from being released while the message handlers draw
  // on it.
  canvas->Canvas()->Lock();
  HDC dc = canvas->DeviceContext();
  // Erase comes before paint, as in normal window painting, and both carry the device context in
  // WPARAM so the control draws there.
  painted->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
  painted->Perform(WM_PAINT, WPARAM(dc), 0);
  canvas->Canvas()->Unlock();
  if (stopAt)
    for (Integer i = 0; i < painted->ControlCount(); ++i) {
      TControl* child = painted->Controls(i);
      // Children are visited from back to front, so stopping here leaves out the control itself
      // and whatever lies above it.
      if (child == stopAt) break;
      // Only windowed children need a separate pass; graphic ones are drawn by the parent's own
      // WM_PAINT.
      auto* win = dynamic_cast<TWinControl*>(child);
      if (!win || !win->Visible()) continue;
      PaintCopy(win, false, canvas, TPoint(-win->Left(), -win->Top()), TRect(0, 0, win->Width(), win->Height()),
                nullptr);
    }
  painted->SetControlState(painted->ControlState() - csPaintCopy);
  // Popped after the siblings, since their shifts and clips build on the parent's origin set
  // above.
  canvas->PopDeviceState();
}
}  // namespace

void PaintParentUnderControl(TControl* control, TcxCanvas* canvas, const TRect& r, bool withSiblings) {
  // Without a parent there is nothing to paint, and the canvas stays as it was.
  if (!control || !canvas || !control->Parent()) return;
  // The parent's point (Left, Top) lands on the control's (0, 0).
  TRect pr = ShiftedRect(r, control->Left(), control->Top());
  PaintCopy(control->Parent(), true, canvas, TPoint(control->Left(), control->Top()), pr,
            withSiblings ? control : nullptr);
}

void PaintControlParentBackground(TControl* control, TcxCanvas* canvas, const TRect& r) {
  if (!control || !canvas) return;
  TWinControl* parent = control->Parent();
  // A double-buffered parent is painted through its own messages into this canvas; other cases go
  // to the theme service.
  if (parent && parent->DoubleBuffered()) {
    PaintParentUnderControl(control, canvas, r, false);
    return;
  }
  auto* win = dynamic_cast<TWinControl*>(control);
  // HandleAllocated is asked first, because reading Handle would create the window as a side
  // effect. A graphic control passes no window.
  HWND wnd = win && win->HandleAllocated() ? win->Handle() : nullptr;
  UxDrawThemeParentBackground(wnd, canvas->DeviceContext(), &r);
}

void PaintControlParentBackgroundOnCanvas(TControl* control, TCanvas* canvas, const TRect& r) {
  if (!canvas) return;
  TcxCanvas c(canvas);
  PaintControlParentBackground(control, &c, r);
}

TColor NearestScreenColor(TColor color) {
  // A memory DC holding a 1 x 1 bitmap of the screen's format answers as the screen does; the
  // screen's own DC would first present every pending window and copy the frame buffer, which
  // its release compares again.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP pixel = CreateCompatibleBitmap(nullptr, 1, 1);
  HGDIOBJ old = SelectObject(dc, pixel);
  COLORREF c = GetNearestColor(dc, ColorToRGB(color));
  // The bitmap must be deselected before it is deleted, as a bitmap selected into a context cannot
  // be freed.
  SelectObject(dc, old);
  DeleteObject(pixel);
  DeleteDC(dc);
  return TColor(c);
}

TColor MixSystemColorsByPercent(Integer facePct, Integer highlightPct, Integer windowPct) {
  COLORREF face = ColorToRGB(clBtnFace) & 0xFFFFFF;
  COLORREF hl = ColorToRGB(clHighlight) & 0xFFFFFF;
  COLORREF win = ColorToRGB(clWindow) & 0xFFFFFF;
  // With a pure black or pure white button face the highlight colour is returned unmixed and the
  // percentages are ignored.
  if (face == 0 || face == 0xFFFFFF) return TColor(hl);
  auto mix = [&](BYTE f, BYTE h, BYTE w) {
    // MulDiv rounds each share separately, and a negative percentage subtracts. Face 240,
    // highlight 0 and window 255 at -2, 30 and 72 give -5 + 0 + 184 = 179. Face 0 with the others
    // at 255 gives 77 + 184 = 261, which the clamp cuts to 255.
    Integer v = MulDiv(f, facePct, 100) + MulDiv(h, highlightPct, 100) + MulDiv(w, windowPct, 100);
    return BYTE(std::clamp(v, 0, 255));
  };
  return TColor(RGB(mix(GetRValue(face), GetRValue(hl), GetRValue(win)),
                    mix(GetGValue(face), GetGValue(hl), GetGValue(win)),
                    mix(GetBValue(face), GetBValue(hl), GetBValue(win))));
}

// The shares add up to 98, so a pressed blend of three equal colours comes out slightly darker
// than they are: a level of 200 gives 28 + 88 + 80 = 196, before the match to the nearest screen
// colour.
TColor PressedBlendColor() { return NearestScreenColor(MixSystemColorsByPercent(14, 44, 40)); }
TColor HotTrackBlendColor() { return NearestScreenColor(MixSystemColorsByPercent(-2, 30, 72)); }

}  // namespace korvan
