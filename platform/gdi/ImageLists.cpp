// Image lists over two bitmaps: a 32-bit image strip and a monochrome mask strip.
#include <algorithm>
#include <unordered_set>

#include "gdi/internal/CommCtrl.h"
#include "gdi/GdiInternal.h"

namespace korvan {

// Keeps the images of a list as cells in one horizontal strip, with an optional mask strip of the
// same shape, and draws cells onto device contexts. Image n covers columns n * cx up to (n + 1) *
// cx in both strips, and the strip width divided by cx is the capacity. A handle is used only
// after it is found in a shared set of live lists. Adding images reserves room, copies the cells
// and only then raises the count. The simpler draw calls fill a parameter block for
// ImageList_DrawIndirect, which does the work per pixel.
struct HIMAGELIST__ {
  int cx = 16, cy = 16;
  UINT flags = 0;
  // Cells in use. The strips may be wider, and cells from count on are spare.
  int count = 0;
  // The least number of cells added when the strip has to be enlarged.
  int grow = 4;
  // Colour put behind transparent pixels; CLR_NONE leaves the destination showing there.
  COLORREF bk = CLR_NONE;
  HBITMAP image = nullptr;
  // Stays null unless the list was created with ILC_MASK.
  HBITMAP mask = nullptr;
};

using namespace gdi;

namespace {
// Built on first use, so the set exists whenever the first list is made.
std::unordered_set<HIMAGELIST__*>& Lists() {
  static std::unordered_set<HIMAGELIST__*> lists;
  return lists;
}

// The pointer is only compared, not followed, until it is found, so null or an unknown handle
// gives null.
HIMAGELIST__* Get(HIMAGELIST h) { return Lists().count(h) ? h : nullptr; }

bool Masked(HIMAGELIST__* l) { return (l->flags & ILC_MASK) != 0; }
// 0xFE leaves out the ILC_MASK bit, so a 32-bit list qualifies with or without a mask.
bool Keeps32(HIMAGELIST__* l) { return (l->flags & 0xFE) == ILC_COLOR32; }

// Makes room for n images, keeping the pixels of the first count.
void Reserve(HIMAGELIST__* l, int n) {
  int cap = GetBitmapSurface(l->image)->Width() / l->cx;
  if (n <= cap) return;
  // With room for 4 and grow 4, asking for 5 gives 8 cells, while asking for 20 gives exactly 20.
  int newCap = std::max(n, cap + std::max(1, l->grow));
  auto regrow = [&](HBITMAP& bmp, int bpp) {
    HBITMAP b = CreateBitmap(newCap * l->cx, l->cy, 1, UINT(bpp), nullptr);
    TSurface* from = GetBitmapSurface(bmp);
    TSurface* to = GetBitmapSurface(b);
    for (int y = 0; y < l->cy; ++y) std::copy(from->Row(y), from->Row(y) + from->Width(), to->Row(y));
    // Surface pointers and bitmap handles taken earlier are dead after this. PutCell fetches its
    // surfaces anew, so it must run after Reserve.
    DeleteObject(bmp);
    bmp = b;
  };
  regrow(l->image, 32);
  if (l->mask) regrow(l->mask, 1);
}

// Copies one image cell from a source bitmap (column k of its strip) into list cell index.
void PutCell(HIMAGELIST__* l, int index, TSurface* src, int k, TSurface* msk, COLORREF* key) {
  TSurface* img = GetBitmapSurface(l->image);
  TSurface* m = l->mask ? GetBitmapSurface(l->mask) : nullptr;
  uint32_t keyPixel = key ? ColorRefToPixel(*key) : 0;
  for (int y = 0; y < l->cy; ++y)
    for (int x = 0; x < l->cx; ++x) {
      int sx = k * l->cx + x;
      // A source smaller than the cell is allowed: the pixels it lacks are stored as 0.
      bool inside = sx < src->Width() && y < src->Height();
      uint32_t p = inside ? src->At(sx, y) : 0;
      // Lists that are not 32-bit drop the alpha.
      if (!Keeps32(l)) p &= 0xFFFFFF;
      bool transparent = false;
      if (key && inside) transparent = (p & 0xFFFFFF) == keyPixel;
      // A given mask overrides the key colour: any non-black mask pixel means transparent.
      if (msk && sx < msk->Width() && y < msk->Height()) transparent = (msk->At(sx, y) & 0xFFFFFF) != 0;
      // Keyed pixels are stored as black, while pixels hidden by a mask bitmap keep their colour.
      if (key && transparent) p = 0;
      img->At(index * l->cx + x, y) = p;
      // Written for every pixel, so a cell added without a mask becomes fully opaque and nothing
      // of an earlier image stays.
      if (m) m->At(index * l->cx + x, y) = transparent ? 0xFFFFFF : 0;
    }
}

uint32_t Mix(uint32_t a, uint32_t b, int wa) {  // wa/255 of a, the rest of b (colour only)
  uint32_t r = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    // Adding 127 rounds to the nearest value: 255 over 0 with weight 128 gives (32640 + 127) / 255
    // = 128.
    int v = (int((a >> sh) & 0xFF) * wa + int((b >> sh) & 0xFF) * (255 - wa) + 127) / 255;
    r |= uint32_t(v) << sh;
  }
  return r;
}
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto* l = new HIMAGELIST__();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = std::max(1, grow);
  // Only the starting room is limited to 256 cells; Reserve enlarges it later.
  int cap = std::clamp(initial, 1, 256);
  l->image = CreateBitmap(cap * cx, cy, 1, 32, nullptr);
  if (flags & ILC_MASK) l->mask = CreateBitmap(cap * cx, cy, 1, 1, nullptr);
  Lists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  HIMAGELIST__* l = Get(h);
  if (!l) return FALSE;
  // Taken out of the set before it is freed, so Get no longer accepts the handle.
  Lists().erase(l);
  DeleteObject(l->image);
  if (l->mask) DeleteObject(l->mask);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  HIMAGELIST__* l = Get(h);
  return l ? l->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
  HIMAGELIST__* l = Get(h);
  if (!l || count > 65536) return FALSE;
  // Does nothing when the count shrinks. Cells that a higher count brings into use are not cleared
  // here.
  Reserve(l, int(count));
  l->count = int(count);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  HIMAGELIST__* l = Get(h);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  HIMAGELIST__* l = Get(h);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  l->cx = cx;
  l->cy = cy;
  // Old cells do not fit the new size, so all images are dropped and both strips start again with
  // room for one.
  l->count = 0;
  DeleteObject(l->image);
  l->image = CreateBitmap(cx, cy, 1, 32, nullptr);
  if (l->mask) {
    DeleteObject(l->mask);
    l->mask = CreateBitmap(cx, cy, 1, 1, nullptr);
  }
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF c) {
  HIMAGELIST__* l = Get(h);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = c;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  HIMAGELIST__* l = Get(h);
  return l ? l->bk : CLR_NONE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  HIMAGELIST__* l = Get(h);
  TSurface* src = GetBitmapSurface(image);
  if (!l || !src || src->Width() < l->cx) return -1;
  TSurface* msk = mask && Masked(l) ? GetBitmapSurface(mask) : nullptr;
  // Leftover columns are ignored: a 50-pixel source with 16-pixel cells gives 3 images.
  int n = src->Width() / l->cx;
  int first = l->count;
  Reserve(l, first + n);
  for (int k = 0; k < n; ++k) PutCell(l, first + k, src, k, msk, nullptr);
  l->count += n;
  return first;
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF key) {
  HIMAGELIST__* l = Get(h);
  TSurface* src = GetBitmapSurface(image);
  if (!l || !src || src->Width() < l->cx) return -1;
  int n = src->Width() / l->cx;
  int first = l->count;
  Reserve(l, first + n);
  COLORREF k0 = key & 0xFFFFFF;
  // Without a mask strip the key is not used, and the pixels keep their own colour.
  for (int k = 0; k < n; ++k) PutCell(l, first + k, src, k, nullptr, Masked(l) ? &k0 : nullptr);
  l->count += n;
  return first;
}

BOOL ImageList_Replace(HIMAGELIST h, int index, HBITMAP image, HBITMAP mask) {
  HIMAGELIST__* l = Get(h);
  TSurface* src = GetBitmapSurface(image);
  if (!l || !src || index < 0 || index >= l->count) return FALSE;
  // Only the first cell of the source is taken, whatever its width.
  PutCell(l, index, src, 0, mask && Masked(l) ? GetBitmapSurface(mask) : nullptr, nullptr);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  HIMAGELIST__* l = Get(h);
  if (!l || index < -1 || index >= l->count) return FALSE;
  if (index == -1) {
    l->count = 0;
    return TRUE;
  }
  for (HBITMAP b : {l->image, l->mask}) {
    if (!b) continue;
    TSurface* s = GetBitmapSurface(b);
    for (int y = 0; y < l->cy; ++y) {
      uint32_t* row = s->Row(y);
      // Closes the gap by moving later cells left: removing image 1 of 4 at 16 pixels moves
      // columns 32-63 to 16-47. A forward copy is right because the target starts before the
      // source. For the last image the range is empty.
      std::copy(row + (index + 1) * l->cx, row + l->count * l->cx, row + index * l->cx);
    }
  }
  --l->count;
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST h, int index, IMAGEINFO* info) {
  HIMAGELIST__* l = Get(h);
  if (!l || !info || index < 0 || index >= l->count) return FALSE;
  // The list keeps ownership of both bitmaps. Growing, resizing or destroying it deletes them, so
  // the handles should not be kept.
  info->hbmImage = l->image;
  info->hbmMask = l->mask;
  info->rcImage = RECT(index * l->cx, 0, (index + 1) * l->cx, l->cy);
  return TRUE;
}

BOOL ImageList_DrawIndirect(const IMAGELISTDRAWPARAMS* p) {
  if (!p) return FALSE;
  HIMAGELIST__* l = Get(p->himl);
  HDC__* dc = Dc(p->hdcDst);
  if (!l || !dc || !Target(dc) || p->i < 0 || p->i >= l->count) return FALSE;
  // Zero or negative means the whole cell, and larger sizes are cut to it.
  int w = p->cx > 0 ? std::min(p->cx, l->cx) : l->cx;
  int h = p->cy > 0 ? std::min(p->cy, l->cy) : l->cy;
  TSurface* img = GetBitmapSurface(l->image);
  TSurface* msk = l->mask ? GetBitmapSurface(l->mask) : nullptr;
  TSurface* dst = Target(dc);
  const Region& clip = EffectiveClip(dc);
  COLORREF bkc = p->rgbBk == CLR_DEFAULT ? l->bk : p->rgbBk;
  bool transparent = (p->fStyle & ILD_TRANSPARENT) || bkc == CLR_NONE;
  uint32_t bk = DevicePixel(dc, bkc);
  // Weights out of 255 for Mix: 128 is about half and 64 about a quarter of the foreground colour.
  int blend = (p->fStyle & ILD_BLEND50) ? 128 : (p->fStyle & ILD_BLEND25) ? 64 : 0;
  uint32_t fg = DevicePixel(dc, p->rgbFg == CLR_DEFAULT || p->rgbFg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : p->rgbFg);
  bool grey = p->fState & ILS_SATURATE;
  int alpha = (p->fState & ILS_ALPHA) ? int(std::min<DWORD>(p->Frame, 255)) : 255;
  // A 32-bit image with any alpha draws through its alpha channel.
  bool useAlpha = false;
  // Looks at the whole cell, not just the part drawn, so partial draws of an image choose the same
  // mode.
  if (Keeps32(l))
    for (int y = 0; y < l->cy && !useAlpha; ++y)
      for (int x = 0; x < l->cx; ++x)
        if (img->At(p->i * l->cx + x, y) >> 24) {
          useAlpha = true;
          break;
        }
  int ox = SX(dc, p->x), oy = SY(dc, p->y);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = p->i * l->cx + p->xBitmap + x, sy = p->yBitmap + y;
      // Stops at the cell's right and bottom edges, where the next image's pixels would otherwise
      // show.
      if (sx >= (p->i + 1) * l->cx || sy >= l->cy) continue;
      int dx = ox + x, dy = oy + y;
      if (!clip.Contains(dx, dy)) continue;
      uint32_t& d = dst->At(dx, dy);
      bool hole = msk && (msk->At(sx, sy) & 0xFFFFFF) != 0;
      // Draws the mask itself, white for transparent and black for opaque, and skips colour and
      // blending.
      if (p->fStyle & ILD_MASK) {
        d = hole ? 0xFFFFFF : 0;
        continue;
      }
      uint32_t s = img->At(sx, sy);
      // When the alpha channel is in use, the mask no longer decides what shows.
      int a = useAlpha ? int(s >> 24) : (hole ? 0 : 255);
      if (!useAlpha && hole) {
        if (!transparent) d = bk;
        continue;
      }
      uint32_t c = s & 0xFFFFFF;
      if (grey) {
        // The weights add up to 256, so white stays 255, and pure red gives (255 * 77 + 128) >> 8
        // = 77.
        int g = (int((c >> 16) & 0xFF) * 77 + int((c >> 8) & 0xFF) * 150 + int(c & 0xFF) * 29 + 128) >> 8;
        c = uint32_t(g) * 0x010101;
      }
      if (blend) c = Mix(fg, c, blend);
      if (useAlpha && !transparent && bkc != CLR_NONE) {
        // Straight alpha over the list's background colour first.
        d = bk;
      }
      // Pixel alpha and overall alpha multiply: 128 and 128 give 16384 / 255 = 64.
      int total = a * alpha / 255;
      d = total >= 255 ? c : Mix(c, d & 0xFFFFFF, total);
    }
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                      COLORREF bk, COLORREF fg, UINT style) {
  IMAGELISTDRAWPARAMS p;
  p.himl = list;
  p.i = index;
  p.hdcDst = dc;
  p.x = x;
  p.y = y;
  p.cx = dx;
  p.cy = dy;
  p.rgbBk = bk;
  p.rgbFg = fg;
  p.fStyle = style;
  return ImageList_DrawIndirect(&p);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  // Zero sizes ask for the full cell, and CLR_DEFAULT for the list's background and the system
  // highlight colour.
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

}  // namespace korvan
