// 3-D edges, frame controls (buttons, scroll arrows and grips, caption buttons, menu
// glyphs) and the focus rectangle, in the classic system colours.
#include <algorithm>

#include "gdi/GdiInternal.h"

namespace korvan {

using namespace gdi;

namespace {
// Empty or inverted rectangles draw nothing, and the glyph code relies on this: on very small
// controls some strokes collapse to zero or negative size.
void Fill(HDC__* dc, int l, int t, int r, int b, int sysColor) {
  if (r > l && b > t) FillSolid(dc, RECT(l, t, r, b), GetSysColor(sysColor));
}
void Dot(HDC__* dc, int x, int y, int sysColor) { Fill(dc, x, y, x + 1, y + 1, sysColor); }

// One ring of an edge: top and left in tl, bottom and right in br, on the flagged sides.
void Ring(HDC__* dc, const RECT& r, UINT flags, int tl, int br) {
  if (flags & BF_LEFT) Fill(dc, r.Left, r.Top, r.Left + 1, r.Bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
  if (flags & BF_TOP) Fill(dc, r.Left, r.Top, r.Right - ((flags & BF_RIGHT) ? 1 : 0), r.Top + 1, tl);
  if (flags & BF_BOTTOM) Fill(dc, r.Left, r.Bottom - 1, r.Right, r.Bottom, br);
  if (flags & BF_RIGHT) Fill(dc, r.Right - 1, r.Top, r.Right, r.Bottom, br);
}

// Moves in just the sides that Ring painted, so on an unflagged side the next ring or the middle
// fill still reaches the original boundary.
void Deflate(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.Left;
  if (flags & BF_TOP) ++r.Top;
  if (flags & BF_RIGHT) --r.Right;
  if (flags & BF_BOTTOM) --r.Bottom;
}
}  // namespace

// Works inwards on a copy of the rectangle: the outer ring is drawn and the copy shrunk, then the
// inner ring likewise, so BF_MIDDLE fills what the rings left. The caller's rectangle changes only
// with BF_ADJUST, which hands back that remaining interior for content.
BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags) {
  HDC__* dc = Dc(hdc);
  if (!dc || !rc) return FALSE;
  RECT r = *rc;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  bool soft = flags & BF_SOFT;
  // Picks the two colours of one ring. BF_MONO wins over BF_FLAT, and both ignore the raised and
  // sunken bits, which is why callers can pass plain BDR_OUTER with them. Otherwise BF_SOFT
  // changes just the top-left colour, swapping the outer and inner choices: a raised edge goes
  // from light outside and highlight inside to highlight outside and light inside.
  auto colours = [&](bool isOuter, UINT bits, int& tl, int& br) {
    if (flags & BF_MONO) {
      tl = br = isOuter ? COLOR_WINDOWFRAME : COLOR_WINDOW;
    } else if (flags & BF_FLAT) {
      tl = br = isOuter ? COLOR_BTNSHADOW : COLOR_BTNFACE;
    } else if (isOuter) {
      if (bits & BDR_RAISEDOUTER) {
        tl = soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT;
        br = COLOR_3DDKSHADOW;
      } else {
        tl = soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW;
        br = COLOR_BTNHIGHLIGHT;
      }
    } else {
      if (bits & BDR_RAISEDINNER) {
        tl = soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT;
        br = COLOR_BTNSHADOW;
      } else {
        tl = soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW;
        br = COLOR_3DLIGHT;
      }
    }
  };
  if (flags & BF_DIAGONAL) {
    // A diagonal edge: a line from one corner to the opposite, in the outer colour.
    int tl, br;
    colours(true, outer ? outer : inner, tl, br);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(br));
    HGDIOBJ old = SelectObject(hdc, pen);
    // The BF_TOP and BF_RIGHT flags name the corner where the line ends. LineTo leaves out its end
    // point, so the target lies one pixel beyond that corner: for (0,0,10,10) ending top right,
    // the line runs from (0,9) towards (10,-1) and its last drawn pixel is (9,0).
    bool endTop = (flags & BF_TOP) != 0, endRight = (flags & BF_RIGHT) != 0;
    MoveToEx(hdc, endRight ? r.Left : r.Right - 1, endTop ? r.Bottom - 1 : r.Top, nullptr);
    LineTo(hdc, endRight ? r.Right : r.Left - 1, endTop ? r.Top - 1 : r.Bottom);
    // The old pen goes back first, so that the temporary one is no longer selected when it is
    // deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
    return TRUE;
  }
  if (outer) {
    int tl, br;
    colours(true, outer, tl, br);
    Ring(dc, r, flags, tl, br);
    Deflate(r, flags);
  }
  if (inner) {
    int tl, br;
    colours(false, inner, tl, br);
    Ring(dc, r, flags, tl, br);
    Deflate(r, flags);
  }
  if (flags & BF_MIDDLE) Fill(dc, r.Left, r.Top, r.Right, r.Bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

// The focus rectangle: a one-pixel frame XORed with a checkerboard, so that drawing it twice
// removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  HDC__* dc = Dc(hdc);
  if (!dc || !rc || !Target(dc)) return FALSE;
  // From here on the coordinates are the surface's, which is what the region fill and the pattern
  // origin use.
  RECT s = ToSurface(dc, *rc);
  if (s.IsEmpty()) return TRUE;
  Region frame(s);
  frame.Subtract(Region(RECT(s.Left + 1, s.Top + 1, s.Right - 1, s.Bottom - 1)));
  // A checkerboard pattern fixed to the device origin, XORed in: its set squares with the
  // background colour, the others with the text colour (black by default: no change).
  Paint p;
  p.mode = Paint::Pattern;
  p.px = dc->origin.X;
  p.py = dc->origin.Y;
  uint32_t on = DevicePixel(dc, dc->s.bkColor), off = DevicePixel(dc, dc->s.textColor);
  // Index i is a cell of an 8 x 8 tile, with row i >> 3 and column i & 7. An even sum is a set
  // square: i = 9 is row 1, column 1 and set, while i = 1 is row 0, column 1 and not.
  for (int i = 0; i < 64; ++i) p.pat[i] = ((i >> 3) + (i & 7)) % 2 == 0 ? on : off;
  FillRegionClipped(dc, frame, p, R2_XORPEN);
  return TRUE;
}

namespace {

// A fixed 7 x 7 tick that does not scale, so callers centre it themselves. Each column is three
// pixels tall and starts at its entry in tops: the stroke falls to column 2 (rows 4 to 6) and
// rises to column 6 (rows 0 to 2).
void CheckMark(HDC__* dc, int x, int y, int color) {
  static const int tops[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) Fill(dc, x + i, y + tops[i], x + i + 1, y + tops[i] + 3, color);
}

void Radio(HDC__* dc, const RECT& rc, UINT state) {
  int w = rc.Width(), h = rc.Height();
  // The diameter is rounded down to an even number so that the 4 x 4 dot can sit exactly in the
  // middle. A 13 x 13 cell gives a 12-pixel circle at its top left, as the spare pixel halves to
  // 0.
  int d = std::min(w, h) & ~1;
  if (d <= 0) return;
  int l = rc.Left + (w - d) / 2, t = rc.Top + (h - d) / 2;
  UINT kind = state & 0x7;
  if (kind == DFCS_BUTTONRADIOMASK) {
    // Mask: white around, black circle.
    FillSolid(dc, rc, 0xFFFFFF);
    Paint black;
    black.color = DevicePixel(dc, 0);
    RECT sr = ToSurface(dc, RECT(l, t, l + d, t + d));
    FillSpansClipped(dc, EllipseSpans(sr.Left, sr.Top, sr.Right, sr.Bottom), black, R2_COPYPEN);
    return;
  }
  RECT sr = ToSurface(dc, RECT(l, t, l + d, t + d));
  Region outer = SpansToRegion(EllipseSpans(sr.Left, sr.Top, sr.Right, sr.Bottom));
  // The circle is peeled into two rings and a body by subtracting each inner region from the one
  // around it, so the bevel follows the same outline as the disc.
  Region in1 = outer.Inner();
  Region in2 = in1.Inner();
  Region ring1 = outer, ring2 = in1;
  ring1.Subtract(in1);
  ring2.Subtract(in2);
  bool flat = state & DFCS_FLAT, mono = state & DFCS_MONO;
  int body = (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW;
  // Split a ring along the diagonal from the top-right to the bottom-left corner.
  auto half = [&](const Region& ring, bool upperLeft) {
    std::vector<RECT> rects;
    int n = 0;
    const pixman_box32_t* b = ring.Boxes(&n);
    for (int i = 0; i < n; ++i)
      for (int y = b[i].y1; y < b[i].y2; ++y)
        for (int x = b[i].x1; x < b[i].x2; ++x) {
          int rx = x - sr.Left, ry = y - sr.Top;
          // Pixels on the diagonal itself are shared between the halves. With d = 12 they satisfy
          // rx + ry = 11: those with rx 0 to 5 join the upper-left half, and those with rx 6 to 11
          // the lower-right, so (3,8) is dark and (8,3) light.
          bool ul = rx + ry < d - 1 || (rx + ry == d - 1 && rx <= d / 2 - 1);
          if (ul == upperLeft) rects.push_back({x, y, x + 1, y + 1});
        }
    Region r;
    r.SetRects(rects);
    return r;
  };
  auto paint = [&](const Region& r, int sys) {
    Paint p;
    p.color = DevicePixel(dc, GetSysColor(sys));
    FillRegionClipped(dc, r, p, R2_COPYPEN);
  };
  if (mono || flat) {
    paint(ring1, mono ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    paint(ring2, body);
  } else {
    paint(half(ring1, true), COLOR_BTNSHADOW);
    paint(half(ring1, false), COLOR_BTNHIGHLIGHT);
    paint(half(ring2, true), COLOR_3DDKSHADOW);
    paint(half(ring2, false), COLOR_3DLIGHT);
  }
  paint(in2, body);
  if (state & DFCS_CHECKED) {
    int c = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
    int x = l + d / 2 - 2, y = t + d / 2 - 2;
    // Two overlapping bars, 2 x 4 and 4 x 2, make a 4 x 4 dot without its corners. Its size does
    // not follow the circle's. These calls take logical coordinates, hence l and t here and not
    // sr.
    Fill(dc, x + 1, y, x + 3, y + 4, c);
    Fill(dc, x, y + 1, x + 4, y + 3, c);
  }
}

// The low five bits of state choose the kind and the higher bits the look. For push buttons the
// looks are tested in the order mono, flat, pushed, checked, so the first one set decides.
void Button(HDC__* dc, HDC hdc, RECT* rc, UINT state) {
  UINT kind = state & 0x1F;
  if (kind == DFCS_BUTTONPUSH) {
    RECT r = *rc;
    if (state & DFCS_MONO) {
      DrawEdge(hdc, &r, BDR_OUTER, BF_RECT | BF_MONO | BF_MIDDLE | BF_ADJUST);
    } else if (state & DFCS_FLAT) {
      DrawEdge(hdc, &r, BDR_OUTER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
    } else if (state & DFCS_PUSHED) {
      // Pushed: a dark frame with the shadow inside it.
      Fill(dc, r.Left, r.Top, r.Right, r.Bottom, COLOR_3DDKSHADOW);
      InflateRect(&r, -1, -1);
      Fill(dc, r.Left, r.Top, r.Right, r.Bottom, COLOR_BTNSHADOW);
      InflateRect(&r, -1, -1);
      Fill(dc, r.Left, r.Top, r.Right, r.Bottom, COLOR_BTNFACE);
    } else if (state & DFCS_CHECKED) {
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      Fill(dc, r.Left, r.Top, r.Right, r.Bottom, COLOR_BTNHIGHLIGHT);
    } else {
      DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
    }
    // The drawing above used a copy, so this is the one place where the caller's rectangle
    // changes. It shrinks by two pixels a side whatever the look, even where the edge drawn is one
    // pixel wide.
    if (state & DFCS_ADJUSTRECT) InflateRect(rc, -2, -2);
    return;
  }
  if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
    // Radio tells a mask from an ordinary button by the low three bits, so they are cleared and
    // only the mask bit is put back.
    Radio(dc, *rc, (state & ~0x7u) | (kind & DFCS_BUTTONRADIOMASK ? DFCS_BUTTONRADIOMASK : 0));
    return;
  }
  // Check boxes (two- and three-state).
  int w = rc->Width(), h = rc->Height();
  int s = std::min(w, h);
  if (s <= 0) return;
  RECT box(rc->Left + (w - s) / 2, rc->Top + (h - s) / 2, 0, 0);
  box.Right = box.Left + s;
  box.Bottom = box.Top + s;
  RECT inner = box;
  if (state & DFCS_MONO)
    DrawEdge(hdc, &inner, BDR_OUTER, BF_RECT | BF_MONO | BF_ADJUST);
  else if (state & DFCS_FLAT)
    DrawEdge(hdc, &inner, BDR_OUTER, BF_RECT | BF_FLAT | BF_ADJUST);
  else
    DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // A checked three-state box is the undetermined state: it gets the grey ground here and a
  // shadow-coloured tick below. Unchecked, it looks like an ordinary empty box.
  bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) || (kind == DFCS_BUTTON3STATE && (state & DFCS_CHECKED));
  Fill(dc, inner.Left, inner.Top, inner.Right, inner.Bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED) {
    int c = (state & DFCS_INACTIVE) || kind == DFCS_BUTTON3STATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
    // In a 13 x 13 box the sunken edge takes two pixels a side, leaving 9, so the 7-pixel tick
    // starts one pixel in. With the one-pixel flat or mono edge, 11 are left and it starts two in.
    CheckMark(dc, inner.Left + (inner.Width() - 7) / 2, inner.Top + (inner.Height() - 7) / 2, c);
  }
}

// A filled triangle pointing in dir (0 up, 1 down, 2 left, 3 right) centred in r.
void Arrow(HDC__* dc, const RECT& r, int dir, int color) {
  int s = std::min(r.Width(), r.Height());
  int n = std::max(1, (s + 1) / 4);  // rows of the triangle
  int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  for (int i = 0; i < n; ++i) {
    int k = (dir == 0 || dir == 2) ? i : n - 1 - i;  // half width at this row
    if (dir <= 1) {
      int y = cy - n / 2 + i;
      Fill(dc, cx - k - 1 + 1, y, cx + k + 1, y + 1, color);
    } else {
      int x = cx - n / 2 + i;
      Fill(dc, x, cy - k, x + 1, cy + k + 1, color);
    }
  }
}

void ArrowGlyph(HDC__* dc, RECT r, int dir, UINT state) {
  if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
  // The disabled look is an embossed glyph: a highlight copy one pixel down and right, then the
  // shadow copy over it. Reversing the order would let the highlight cut into the glyph.
  if (state & DFCS_INACTIVE) {
    RECT e = r;
    OffsetRect(&e, 1, 1);
    Arrow(dc, e, dir, COLOR_BTNHIGHLIGHT);
    Arrow(dc, r, dir, COLOR_BTNSHADOW);
  } else {
    Arrow(dc, r, dir, COLOR_BTNTEXT);
  }
}

// With BF_FLAT the sunken bits have no effect on colour, so a pushed face gets the same single
// shadow ring as a flat one. What shows the press is the one-pixel shift that ArrowGlyph and
// Caption give the glyph.
void ButtonFace(HDC hdc, HDC__* dc, RECT r, UINT state) {
  if (state & DFCS_FLAT)
    DrawEdge(hdc, &r, BDR_OUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
  else if (state & DFCS_PUSHED)
    DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
  else
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
}

void Scroll(HDC hdc, HDC__* dc, RECT* rc, UINT state) {
  UINT kind = state & 0x1F;
  if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
    RECT r = *rc;
    if (!(state & DFCS_TRANSPARENT)) Fill(dc, r.Left, r.Top, r.Right, r.Bottom, COLOR_BTNFACE);
    int s = std::min(r.Width(), r.Height());
    // Diagonal ridges from the bottom-right corner: highlight, two shadow lines, a gap.
    for (int d = 1; d < s; ++d) {
      int m = d % 4;
      if (m == 0) continue;
      int c = m == 1 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
      // Diagonal d has d pixels, from (Right - d, Bottom - 1) up to (Right - 1, Bottom - d). So d
      // = 1 is the corner pixel alone, and a 13-pixel grip ends at d = 12 with three complete
      // ridges.
      for (int i = 0; i < d; ++i) Dot(dc, r.Right - d + i, r.Bottom - 1 - i, c);
    }
    return;
  }
  ButtonFace(hdc, dc, *rc, state);
  // Kinds not named here, the combo box button among them, get the down arrow.
  int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
  ArrowGlyph(dc, *rc, dir, state);
}

void Caption(HDC hdc, HDC__* dc, RECT* rc, UINT state) {
  ButtonFace(hdc, dc, *rc, state);
  RECT r = *rc;
  // Leaves about four pixels around the glyph, but keeps it at least 3 pixels in size. A 16 x 14
  // button gives s = 6, placed at offset (5, 4); the restore glyph there has t = 9 and starts at
  // (3, 2).
  int s = std::max(3, std::min(r.Width(), r.Height()) - 8);
  // The restore glyph, two window outlines, needs a little more room than the others: it
  // fills the button's face (less a pixel for the pushed offset).
  const int t = (state & 0x1F) == DFCS_CAPTIONRESTORE ? s + 3 : s;
  int x = r.Left + (r.Width() - t) / 2, y = r.Top + (r.Height() - t) / 2;
  if (state & DFCS_PUSHED) {
    ++x;
    ++y;
  }
  auto glyph = [&](int gx, int gy, int c) {
    switch (state & 0x1F) {
      case DFCS_CAPTIONCLOSE:
        for (int i = 0; i < s; ++i) {
          Fill(dc, gx + i, gy + i, gx + i + 2, gy + i + 1, c);
          // The strokes are two pixels wide, so the cross spans s + 1 columns over s rows.
          Fill(dc, gx + s - 1 - i, gy + i, gx + s + 1 - i, gy + i + 1, c);
        }
        break;
      case DFCS_CAPTIONMIN: Fill(dc, gx + 1, gy + s - 2, gx + s - 1, gy + s, c); break;
      case DFCS_CAPTIONMAX: {
        Fill(dc, gx, gy, gx + s, gy + 2, c);
        Fill(dc, gx, gy, gx + 1, gy + s, c);
        Fill(dc, gx + s - 1, gy, gx + s, gy + s, c);
        Fill(dc, gx, gy + s - 1, gx + s, gy + s, c);
        break;
      }
      case DFCS_CAPTIONRESTORE: {
        // A window behind at the top right, offset by d, and one in front at the bottom left
        // (each k square with a two-pixel title bar); the one behind shows only where the one
        // in front does not cover it.
        const int d = std::max(2, t / 4), k = t - d;
        Fill(dc, gx + d, gy, gx + t, gy + 2, c);
        Fill(dc, gx + d, gy, gx + d + 1, gy + d, c);
        Fill(dc, gx + t - 1, gy, gx + t, gy + k, c);
        Fill(dc, gx + k, gy + k - 1, gx + t, gy + k, c);
        const int fy = gy + d;
        Fill(dc, gx, fy, gx + k, fy + 2, c);
        Fill(dc, gx, fy, gx + 1, fy + k, c);
        Fill(dc, gx + k - 1, fy, gx + k, fy + k, c);
        Fill(dc, gx, fy + k - 1, gx + k, fy + k, c);
        break;
      }
      case DFCS_CAPTIONHELP: {
        // A question mark: hook, stem, dot.
        Fill(dc, gx + 1, gy, gx + s - 1, gy + 2, c);
        Fill(dc, gx + s - 2, gy, gx + s, gy + s / 2, c);
        Fill(dc, gx + s / 2 - 1, gy + s / 2 - 1, gx + s - 1, gy + s / 2 + 1, c);
        // The stem needs s of at least 7: with s = 6 it would run from row 3 to row 3, and Fill
        // skips it.
        Fill(dc, gx + s / 2 - 1, gy + s / 2, gx + s / 2 + 1, gy + s - 3, c);
        Fill(dc, gx + s / 2 - 1, gy + s - 2, gx + s / 2 + 1, gy + s, c);
        break;
      }
    }
  };
  if (state & DFCS_INACTIVE) {
    glyph(x + 1, y + 1, COLOR_BTNHIGHLIGHT);
    glyph(x, y, COLOR_BTNSHADOW);
  } else {
    glyph(x, y, COLOR_BTNTEXT);
  }
}

// Menu glyphs: black on white, as masks.
void Menu(HDC__* dc, RECT* rc, UINT state) {
  RECT r = *rc;
  FillSolid(dc, r, 0xFFFFFF);
  int s = std::min(r.Width(), r.Height());
  int x = r.Left + (r.Width() - s) / 2, y = r.Top + (r.Height() - s) / 2;
  switch (state & 0x1F) {
    case DFCS_MENUCHECK: CheckMark(dc, x + (s - 7) / 2, y + (s - 7) / 2, COLOR_WINDOWFRAME); break;
    case DFCS_MENUBULLET: {
      // The bullet is a square of a third of the glyph size, at least two pixels. For s = 13, k is
      // 4 and it covers 4 to 7 both ways.
      int k = std::max(2, s / 3);
      FillSolid(dc, RECT(x + (s - k) / 2, y + (s - k) / 2, x + (s + k) / 2, y + (s + k) / 2), 0);
      break;
    }
    default: Arrow(dc, r, 3, COLOR_WINDOWFRAME); break;
  }
}
}  // namespace

// The low bits of state mean different things for each type, so type picks the decoder first. An
// unknown type gives FALSE with nothing drawn, while a control too small to draw still gives TRUE.
// The rectangle is altered only for a push button with DFCS_ADJUSTRECT.
BOOL DrawFrameControl(HDC hdc, RECT* rc, UINT type, UINT state) {
  HDC__* dc = Dc(hdc);
  if (!dc || !rc) return FALSE;
  switch (type) {
    case DFC_BUTTON: Button(dc, hdc, rc, state); return TRUE;
    case DFC_SCROLL: Scroll(hdc, dc, rc, state); return TRUE;
    case DFC_CAPTION: Caption(hdc, dc, rc, state); return TRUE;
    case DFC_MENU:
    case DFC_POPUPMENU: Menu(dc, rc, state); return TRUE;
    default: return FALSE;
  }
}

// Renders the sheet through DrawFrameControl, so its cells match controls drawn directly and take
// the system colours of the moment. The caller owns the returned bitmap; later colour changes do
// not reach it.
HBITMAP LoadSystemBitmap(int id) {
  if (id != OBM_CHECKBOXES) return nullptr;
  const int cell = 13;
  HBITMAP bmp = CreateBitmap(4 * cell, 3 * cell, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all(0, 0, 4 * cell, 3 * cell);
  // The cells need a ground first, because a round button does not paint the corners around its
  // circle.
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const UINT kinds[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
  const UINT states[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      RECT r(col * cell, row * cell, (col + 1) * cell, (row + 1) * cell);
      DrawFrameControl(dc, &r, DFC_BUTTON, kinds[row] | states[col]);
    }
  // The bitmap must leave the context before it is handed out, since DeleteObject refuses one that
  // is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

}  // namespace korvan
