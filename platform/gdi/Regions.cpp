// Regions: the pixman-backed value type, shapes rasterised to rows (ellipses, rounded
// rectangles, polygons) and the region API.
#include <algorithm>
#include <cmath>

#include "gdi/GdiInternal.h"

namespace korvan {

namespace gdi {

// SetRect starts by releasing r_, so r_ must already be a valid region here; the empty init gives
// it one.
Region::Region(const RECT& rc) {
  pixman_region32_init(&r_);
  SetRect(rc);
}

// Width and height go to pixman as unsigned, where a negative size would become a huge one, so
// empty rectangles have to be turned aside before the cast.
void Region::SetRect(const RECT& rc) {
  pixman_region32_fini(&r_);
  if (rc.IsEmpty())
    pixman_region32_init(&r_);
  else
    pixman_region32_init_rect(&r_, rc.Left, rc.Top, unsigned(rc.Width()), unsigned(rc.Height()));
}

// The rectangles may overlap and come in any order: pixman_region32_init_rects sorts and merges
// them into its own banded form. The rasterisers below rely on this and hand over unmerged one-row
// rectangles.
void Region::SetRects(const std::vector<RECT>& rects) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const RECT& r : rects)
    if (!r.IsEmpty()) boxes.push_back({r.Left, r.Top, r.Right, r.Bottom});
  // The old region is released only after the boxes are gathered, so an allocation that throws
  // above leaves the region as it was.
  pixman_region32_fini(&r_);
  if (boxes.empty())
    pixman_region32_init(&r_);
  else
    pixman_region32_init_rects(&r_, boxes.data(), int(boxes.size()));
}

void Region::IntersectRect(const RECT& rc) {
  if (rc.IsEmpty()) {
    Clear();
    return;
  }
  pixman_region32_intersect_rect(&r_, &r_, rc.Left, rc.Top, unsigned(rc.Width()),
                                 unsigned(rc.Height()));
}

void Region::UnionRect(const RECT& rc) {
  if (rc.IsEmpty()) return;
  pixman_region32_union_rect(&r_, &r_, rc.Left, rc.Top, unsigned(rc.Width()),
                             unsigned(rc.Height()));
}

// Builds (this - o) united with (o - this). Both differences are taken from copies and *this is
// written last, so o may be the same object; the result is then empty.
void Region::Xor(const Region& o) {
  Region a(*this), b(o);
  a.Subtract(o);
  b.Subtract(*this);
  a.Union(b);
  *this = a;
}

bool Region::Overlaps(const RECT& rc) const {
  if (rc.IsEmpty()) return false;
  pixman_box32_t box{rc.Left, rc.Top, rc.Right, rc.Bottom};
  // Pixman answers OUT, PART or IN. Anything but OUT means shared pixels, while Covers below
  // accepts IN alone.
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box) !=
         PIXMAN_REGION_OUT;
}

bool Region::Covers(const RECT& rc) const {
  pixman_box32_t box{rc.Left, rc.Top, rc.Right, rc.Bottom};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box) == PIXMAN_REGION_IN;
}

RECT Region::Bounds() const {
  if (Empty()) return {};
  const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
  return {e->x1, e->y1, e->x2, e->y2};
}

// Judged by the number of boxes and not by the outline: an L shape takes two boxes and is already
// COMPLEXREGION.
int Region::Complexity() const {
  int n = Count();
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// A pixel stays when it and the pixels at exactly (+dx, +dy) and (-dx, -dy) from it are in the
// region. The row [0, 10) with dx 1 meets [-1, 9) and [1, 11) and leaves [1, 9). With larger steps
// the pixels in between are not tested, so FrameRgn repeats steps of one.
Region Region::Eroded(int dx, int dy) const {
  Region a(*this), b(*this);
  a.Offset(-dx, -dy);
  b.Offset(dx, dy);
  Region r(*this);
  r.Intersect(a);
  r.Intersect(b);
  return r;
}

// Keeps the pixels whose left, right, upper and lower neighbours are all in the region; diagonal
// neighbours are not tested. A 10 x 10 square leaves 8 x 8, and a line one pixel thick leaves
// nothing.
Region Region::Inner() const {
  Region r(*this);
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    Region s(*this);
    s.Offset(dx, dy);
    r.Intersect(s);
  }
  return r;
}

// Pixel (x, y) belongs to the ellipse inscribed in [l, r) x [t, b) when its centre does.
// The span of row y, or false when the row is empty.
static bool EllipseRow(double l, double t, double r, double b, int y, int& x0, int& x1) {
  // For the box [0, 4) x [0, 4) and row 0: dy is -0.75, q is 0.4375 and ext about 1.32, so x0 =
  // ceil(0.18) = 1 and x1 = floor(2.82) + 1 = 3. The box must have a height, since bb divides;
  // both callers see to that.
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double a = (r - l) / 2.0, bb = (b - t) / 2.0;
  double dy = (y + 0.5 - cy) / bb;
  double q = 1.0 - dy * dy;
  if (q < 0) return false;
  // The tiny addition keeps a pixel whose centre lies exactly on the curve from being lost to
  // rounding.
  double ext = a * std::sqrt(q) + 1e-9;
  x0 = std::max(int(std::ceil(cx - ext - 0.5)), int(l));
  x1 = std::min(int(std::floor(cx + ext - 0.5)) + 1, int(r));
  return x0 < x1;
}

std::vector<Span> EllipseSpans(int l, int t, int r, int b, int minY, int maxY) {
  std::vector<Span> spans;
  if (r - l <= 0 || b - t <= 0) return spans;
  // Only rows in [minY, maxY) are computed, so a huge ellipse costs no more than the rows asked
  // for.
  for (int y = std::max(t, minY); y < std::min(b, maxY); ++y) {
    int x0, x1;
    if (EllipseRow(l, t, r, b, y, x0, x1)) spans.push_back({y, x0, x1});
  }
  return spans;
}

// w and h are the full width and height of the ellipse whose quarters form the corners. With a 10
// x 10 box and w = h = 4, row 0 takes ellipse row 0 and row 9 takes ellipse row 3; both are inset
// by 1 and give [1, 9).
std::vector<Span> RoundRectSpans(int l, int t, int r, int b, int w, int h, int minY, int maxY) {
  std::vector<Span> spans;
  if (r - l <= 0 || b - t <= 0) return spans;
  w = std::clamp(w, 0, r - l);
  h = std::clamp(h, 0, b - t);
  int y0 = std::max(t, minY), y1 = std::min(b, maxY);
  // A corner ellipse under two pixels in either direction rounds nothing off, so the rows keep
  // their full width.
  if (w < 2 || h < 2) {
    for (int y = y0; y < y1; ++y) spans.push_back({y, l, r});
    return spans;
  }
  int half = h / 2;
  for (int y = y0; y < y1; ++y) {
    // k is the row of the corner ellipse level with y, counted from its top; -1 marks the straight
    // rows between the corners, which get no inset.
    int k = -1;
    if (y - t < half)
      k = y - t;
    else if (b - 1 - y < half)
      k = h - (b - y);
    int in = 0;
    if (k >= 0) {
      int x0, x1;
      if (!EllipseRow(0, 0, w, h, k, x0, x1)) continue;
      in = x0;
    }
    if (l + in < r - in) spans.push_back({y, l + in, r - in});
  }
  return spans;
}

Region SpansToRegion(const std::vector<Span>& spans) {
  std::vector<RECT> rects;
  rects.reserve(spans.size());
  for (const Span& s : spans) rects.push_back({s.x0, s.y, s.x1, s.y + 1});
  Region r;
  r.SetRects(rects);
  return r;
}

// Scan conversion at pixel centres: a pixel is inside when its centre is, by the fill rule.
Region PolygonRegion(const POINT* pts, const int* counts, int polys, int fillMode, int minRow,
                     int maxRow) {
  // Edges are stored top to bottom (y0 < y1); dir keeps the direction they were drawn in, 1 for
  // down and -1 for up, for the winding rule.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  // These starting values leave minY above maxY when there are no points, so the row loop never
  // runs.
  int minY = INT32_MAX, maxY = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, so callers need not repeat the starting
      // point.
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min(minY, a.Y);
      maxY = std::max(maxY, a.Y);
      // A horizontal edge never crosses a row's centre line, and its zero height would be a
      // divisor below. It still counts towards minY and maxY.
      if (a.Y == b.Y) continue;
      if (a.Y < b.Y)
        edges.push_back({double(a.X), double(a.Y), double(b.X), double(b.Y), 1});
      else
        edges.push_back({double(b.X), double(b.Y), double(a.X), double(a.Y), -1});
    }
    p += n;
  }
  std::vector<RECT> rects;
  std::vector<std::pair<double, int>> xs;
  for (int y = std::max(minY, minRow); y < std::min(maxY, maxRow); ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (yc >= e.y0 && yc < e.y1)
        xs.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // WINDING adds up directions and fills where the sum is not 0; otherwise crossings are
      // counted and odd stretches filled. Two nested squares drawn the same way are thus solid
      // under WINDING and have a hole under the other rule.
      wind += fillMode == WINDING ? xs[i].second : 1;
      bool inside = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // Both ends round alike, so a centre on a left edge is in and one on a right edge is out:
      // crossings at 0 and 3.5 give [0, 3). Shapes that share an edge therefore neither overlap
      // nor leave a gap.
      int x0 = int(std::ceil(xs[i].first - 0.5));
      int x1 = int(std::ceil(xs[i + 1].first - 0.5));
      if (x0 < x1) rects.push_back({x0, y, x1, y + 1});
    }
  }
  Region r;
  r.SetRects(rects);
  return r;
}

}  // namespace gdi

using namespace gdi;

BOOL SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
  HRGN__* r = Rgn(h);
  if (!r) return FALSE;
  r->rgn.SetRect(RECT(std::min(left, right), std::min(top, bottom), std::max(left, right),
                      std::max(top, bottom)));
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  HRGN__* d = Rgn(dst);
  HRGN__* a = Rgn(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // A copy needs only src1, so src2 is not looked at for this mode.
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    return d->rgn.Complexity();
  }
  HRGN__* b = Rgn(src2);
  if (!b) return ERROR;
  // The result is built in a copy and stored last, so dst may be either source as well.
  Region r = a->rgn;
  switch (mode) {
    case RGN_AND: r.Intersect(b->rgn); break;
    case RGN_OR: r.Union(b->rgn); break;
    case RGN_XOR: r.Xor(b->rgn); break;
    case RGN_DIFF: r.Subtract(b->rgn); break;
  }
  d->rgn = r;
  return d->rgn.Complexity();
}

int OffsetRgn(HRGN h, int dx, int dy) {
  HRGN__* r = Rgn(h);
  if (!r) return ERROR;
  r->rgn.Offset(dx, dy);
  return r->rgn.Complexity();
}

BOOL PtInRegion(HRGN h, int x, int y) {
  HRGN__* r = Rgn(h);
  return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  HRGN__* r = Rgn(h);
  if (!r || !rc) return FALSE;
  // The corners may come in any order; they are sorted before the test.
  RECT n(std::min(rc->Left, rc->Right), std::min(rc->Top, rc->Bottom),
         std::max(rc->Left, rc->Right), std::max(rc->Top, rc->Bottom));
  return r->rgn.Overlaps(n);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  HRGN__* ra = Rgn(a);
  HRGN__* rb = Rgn(b);
  if (!ra || !rb) return ERROR;
  return ra->rgn == rb->rgn;
}

int GetRgnBox(HRGN h, RECT* rc) {
  HRGN__* r = Rgn(h);
  if (!r || !rc) return ERROR;
  *rc = r->rgn.Bounds();
  return r->rgn.Complexity();
}

int GetRgnRects(HRGN h, std::vector<RECT>& rects) {
  // Cleared before the handle is checked, so a failed call leaves an empty list and not the
  // caller's old one.
  rects.clear();
  HRGN__* r = Rgn(h);
  if (!r) return ERROR;
  int n = 0;
  const pixman_box32_t* boxes = r->rgn.Boxes(&n);
  for (int i = 0; i < n; ++i) rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return r->rgn.Complexity();
}

namespace {
// A region given in logical coordinates, moved to surface coordinates.
Region ToSurfaceRegion(HDC__* dc, const Region& logical) {
  Region r = logical;
  r.Offset(SX(dc, 0), SY(dc, 0));
  return r;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hb) {
  HDC__* dc = Dc(hdc);
  HRGN__* r = Rgn(h);
  HBRUSH__* b = Brush(hb);
  if (!dc || !r || !b) return FALSE;
  FillRegionClipped(dc, ToSurfaceRegion(dc, r->rgn), BrushPaint(dc, b), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN h) {
  HDC__* dc = Dc(hdc);
  HRGN__* r = Rgn(h);
  if (!dc || !r) return FALSE;
  // Unlike FillRgn, this uses the DC's own brush and its current raster operation.
  FillRegionClipped(dc, ToSurfaceRegion(dc, r->rgn), BrushPaint(dc, dc->s.brush), dc->s.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
  HDC__* dc = Dc(hdc);
  HRGN__* r = Rgn(h);
  if (!dc || !r) return FALSE;
  // R2_NOT inverts what is already there and takes nothing from the source, so a default Paint
  // will do.
  Paint p;
  FillRegionClipped(dc, ToSurfaceRegion(dc, r->rgn), p, R2_NOT);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hb, int w, int hh) {
  HDC__* dc = Dc(hdc);
  HRGN__* r = Rgn(h);
  HBRUSH__* b = Brush(hb);
  if (!dc || !r || !b || w < 0 || hh < 0) return FALSE;
  Region inner = r->rgn;
  // Erosion goes one pixel at a time so that holes and gaps narrower than the frame still get
  // their border. A 10 x 10 square with w = 2 and hh = 1 leaves the inner part [2, 8) x [1, 9),
  // and the frame is the rest.
  for (int i = 0; i < w; ++i) inner = inner.Eroded(1, 0);
  for (int i = 0; i < hh; ++i) inner = inner.Eroded(0, 1);
  Region frame = r->rgn;
  frame.Subtract(inner);
  FillRegionClipped(dc, ToSurfaceRegion(dc, frame), BrushPaint(dc, b), R2_COPYPEN);
  return TRUE;
}

}  // namespace korvan
