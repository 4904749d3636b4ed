// The Slanted and OneNote painters and the outline helpers of the painter unit.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/dxOffice11.h"
#include "pagecontrol/internal/cxPCPainters.h"

namespace korvan {

namespace {

// Class() hands out one static const instance of this descriptor, so it must stay free of
// per-control state; whatever belongs to a control lives in the painter that Create returns.
class TcxPCSlantedPainterMeta : public TcxPCPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCSlantedPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCSlantedPainter(control); }
  TcxPCStyleID GetStyleID() const override { return 9; }
  String GetStyleName() const override { return "Slanted"; }
};

// Deriving from the Slanted descriptor means that whatever is not overridden here is answered as
// for Slanted. Refusing rotation matters to the painter too: its margins and offsets below have no
// branch for rotated tabs.
class TcxPCOneNotePainterMeta : public TcxPCSlantedPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCOneNotePainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCOneNotePainter(control); }
  TcxPCStyleID GetStyleID() const override { return 10; }
  String GetStyleName() const override { return "OneNote"; }
  bool AllowRotate() const override { return false; }
};

}  // namespace

// The two lists run in parallel, and cxPCCreateOutlineRegion reads both with one index. Adding
// points through this helper keeps them the same length; pushing to one list alone would shift the
// meaning of the points that follow.
void cxPCAddOutlinePoints(TPoints& points, TLinePositions& positions, std::initializer_list<TPoint> add,
                          TLinePosition position) {
  for (const TPoint& p : add) {
    points.push_back(p);
    positions.push_back(position);
  }
}

// The caller owns the returned region. The position of each point decides how it is widened: an
// lpR point at (49, 20) goes in as (50, 20), so that pixel column 49 still lies inside the region.
TcxRegion* cxPCCreateOutlineRegion(const TPoints& points, const TLinePositions& positions) {
  // Fewer than three points enclose no area, so the result is an empty region rather than a failed
  // polygon.
  if (points.size() < 3) return new TcxRegion();
  std::vector<POINT> pts;
  pts.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    POINT p{points[i].X, points[i].Y};
    // A polygon region leaves out its right and bottom edges: points on those segments move
    // one pixel outward so that the region holds the outline drawn on them.
    switch (positions[i]) {
      case lpR: case lpRT: ++p.X; break;
      case lpB: case lpLB: ++p.Y; break;
      case lpRB: ++p.X; ++p.Y; break;
      default: break;
    }
    pts.push_back(p);
  }
  return new TcxRegion(CreatePolygonRgn(pts.data(), int(pts.size()), WINDING));
}

// ---- the Slanted painter -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCSlantedPainter)

TcxPCPainterClass TcxPCSlantedPainter::Class() {
  static const TcxPCSlantedPainterMeta meta;
  return &meta;
}

bool TcxPCSlantedPainter::IsCutCornerOnly() { return ParentInfo()->TabSlants()->Kind() == skCutCorner; }

// A full slant covers one pixel less than the tab height, which makes it a 45 degree line: with a
// height of 20 it moves 19 pixels along while it crosses 19 pixels from page edge to outer edge.
// The 6 for cut corners is repeated in GetContentMargins and GetTopOutline, and the three must
// change together.
Integer TcxPCSlantedPainter::CalculateSlantSize() {
  return IsCutCornerOnly() ? 6 : GetTabNormalHeight() - 1;
}

// Cut corners and rotated tabs report no slanted sides, so that callers treat their sides as
// upright. Code that must also see cut corners reads TabSlants()->Positions() directly.
TcxTabSlantPositions TcxPCSlantedPainter::GetSlantedSides() {
  if (IsCutCornerOnly() || ParentInfo()->Rotate()) return {};
  return ParentInfo()->TabSlants()->Positions();
}

// A negative distance makes neighbours overlap, by half a slant for each slanted side. With a
// slant of 19 and both sides slanted, X is -(19 / 2) * 2 = -18; without slanted sides the tabs
// stand 1 pixel apart.
TPoint TcxPCSlantedPainter::GetTabsDistance() {
  Integer n = Integer(GetSlantedSides().Count());
  return TPoint(n > 0 ? -(slantSize_ / 2) * n : 1, -3);
}

// The border counts on both sides of the image. An image 16 wide with a border of 2 and a text
// distance of 4 takes 16 + 4 + 4 = 24 pixels.
Integer TcxPCSlantedPainter::GetImageAreaSize() {
  TcxPCPainterParentInfo* info = ParentInfo();
  if (!info->HasImages()) return 0;
  return info->Images()->BaseImages()->Width() + 2 * info->ImageBorder() + GetImageTextDistance(-1);
}

// Keeps the two slants from crossing. With a slant of 19 on both sides the minimum is 38 - 4 + 8 =
// 42, so the slants meet the outer edge at offsets 19 and 42 - 1 - 19 = 22. Two cut corners of 6
// give 12 + 0 + 4 = 16 whatever the frame width, as the factor 2 - n is then zero.
Integer TcxPCSlantedPainter::GetSlantMinTabWidth() {
  if (ParentInfo()->Rotate()) return 0;
  TcxTabSlantPositions positions = ParentInfo()->TabSlants()->Positions();
  Integer n = Integer(positions.Count());
  if (n == 0) return 8;
  if (IsCutCornerOnly()) return slantSize_ * n + GetFrameWidth() * (2 - n) + 4;
  return slantSize_ * n - 2 * n + 8;
}

// Takes the larger margin, not the sum, since a tab this narrow has no room for its caption.
// Margins of 19 and 3 with an image area of 24 give 43, which the slant minimum can still raise.
Integer TcxPCSlantedPainter::GetMinTabWidth(Integer visibleIndex) {
  Integer leading, trailing;
  GetContentMargins(visibleIndex, leading, trailing);
  return std::max(std::max(leading, trailing) + GetImageAreaSize(), GetSlantMinTabWidth());
}

Integer TcxPCSlantedPainter::CalculateTabNormalWidth(TcxTab* tab) {
  // A fixed tab width wins outright; neither the caption nor the minimum width is consulted.
  if (ParentInfo()->TabWidth() > 0) return ParentInfo()->TabWidth();
  Integer vi = tab->VisibleIndex();
  Integer leading, trailing;
  GetContentMargins(vi, leading, trailing);
  Integer w = leading + trailing + CaptionTextWidth(tab->Caption());
  // The index is tested first because a tab that is not visible has no valid index to ask about an
  // image; its width is then made up without the image area.
  if (vi >= 0 && TabHasImage(vi)) w += GetImageAreaSize();
  return std::max(w, GetMinTabWidth(vi));
}

// An upright side needs the frame and 2 pixels; a slanted or cut side needs the whole slant so
// that content stays clear of it. Both margins are set before the early return, so rotated tabs
// get the upright values.
void TcxPCSlantedPainter::GetContentMargins(Integer, Integer& leading, Integer& trailing) {
  Integer fw = GetFrameWidth();
  leading = trailing = fw + 2;
  if (ParentInfo()->Rotate()) return;
  TcxTabSlantPositions positions = ParentInfo()->TabSlants()->Positions();
  Integer slanted = IsCutCornerOnly() ? 6 : slantSize_;
  if (positions.Contains(spLeft)) leading = slanted;
  if (positions.Contains(spRight)) trailing = slanted;
}

// Truncating a caption does not shorten the slant, so a truncated tab keeps its full margins.
void TcxPCSlantedPainter::GetTruncatedContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  GetContentMargins(visibleIndex, leading, trailing);
}

// The array holds the leading offset in o[0] and the trailing one in o[2], with the offsets across
// the tab in o[1] and o[3]. The trailing margin is read but not stored, as GetTextOffsets applies
// it to the text.
void TcxPCSlantedPainter::GetImageOffsets(Integer visibleIndex, Integer o[4]) {
  Integer fw = GetFrameWidth(), trailing;
  // The content starts after the leading margin, clear of a slanted side.
  GetContentMargins(visibleIndex, o[0], trailing);
  o[1] = ParentInfo()->Rotate() ? fw + 2 : fw + 3;
  o[2] = 0;
  o[3] = 1;
}

// The text starts one pixel further in across the tab than the image: with a frame width of 1 and
// no rotation, o[1] is 5 here and 4 for the image.
void TcxPCSlantedPainter::GetTextOffsets(Integer visibleIndex, Integer o[4]) {
  Integer fw = GetFrameWidth();
  GetContentMargins(visibleIndex, o[0], o[2]);
  o[1] = ParentInfo()->Rotate() ? fw + 3 : fw + 4;
  o[3] = 1;
}

// Highlighting beats the tab's own colour, and clDefault is replaced by the control's colour, so
// callers that mix or lighten the result do not have to deal with clDefault from the tab.
TColor TcxPCSlantedPainter::GetTabBackgroundColor(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (tab->Highlighted()) return clHighlight;
  TColor c = GetTabColor(visibleIndex);
  return c == clDefault ? ParentInfo()->Color() : c;
}

// Lists the points as for a top tab, X along the strip and Y across it, from the page end of the
// leading side over the outer edge to the page end of the trailing side. The page side stays open.
// With a1 = 10, a2 = 60, outer = 0, page = 19 and two slants of 19 the points are (10, 19), (29,
// 0), (40, 0), (59, 19).
void TcxPCSlantedPainter::GetTopOutline(Integer a1, Integer a2, Integer outer, Integer page, TPoints& points,
                                        TLinePositions& positions) {
  TcxTabSlantPositions sides = GetSlantedSides();
  // This set and the slanted sides are never both filled: one needs cut corners, the other rules
  // them out. For rotated tabs both are empty and the outline is a plain rectangle.
  TcxTabSlantPositions cut = IsCutCornerOnly() && !ParentInfo()->Rotate() ? ParentInfo()->TabSlants()->Positions()
                                                                         : TcxTabSlantPositions{};
  const Integer c = 6;
  if (sides.Contains(spLeft))
    cxPCAddOutlinePoints(points, positions, {TPoint(a1, page), TPoint(a1 + slantSize_, outer)}, lpLT);
  else if (cut.Contains(spLeft))
    cxPCAddOutlinePoints(points, positions, {TPoint(a1, page), TPoint(a1, outer + c), TPoint(a1 + c, outer)}, lpLT);
  else
    cxPCAddOutlinePoints(points, positions, {TPoint(a1, page), TPoint(a1, outer)}, lpL);
  // The trailing points go from the outer edge to the page edge so that they continue the leading
  // side; the other order would make the outline cross itself. a2 is exclusive, hence the last
  // pixel at a2 - 1.
  if (sides.Contains(spRight))
    cxPCAddOutlinePoints(points, positions, {TPoint(a2 - 1 - slantSize_, outer), TPoint(a2 - 1, page)}, lpRT);
  else if (cut.Contains(spRight))
    cxPCAddOutlinePoints(points, positions, {TPoint(a2 - 1 - c, outer), TPoint(a2 - 1, outer + c), TPoint(a2 - 1, page)},
                         lpRT);
  else
    cxPCAddOutlinePoints(points, positions, {TPoint(a2 - 1, outer), TPoint(a2 - 1, page)}, lpR);
}

// Builds the outline once as a top tab and turns it to the tab's side. Region, hit test and border
// all start from here, so a painter that changes GetTopOutline changes the three together.
void TcxPCSlantedPainter::GetTabOutline(Integer visibleIndex, TPoints& points, TLinePositions& positions) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  TcxTabPosition side = cxPCTabSide(Control(), tab);
  bool vertical = IsVerticalStrip();
  Integer a1 = vertical ? r.Top : r.Left, a2 = vertical ? r.Bottom : r.Right;
  Integer thick = vertical ? r.Width() : r.Height();
  TPoints local;
  TLinePositions localPositions;
  // Across: 0 at the outer edge, thick - 1 at the page edge.
  GetTopOutline(a1, a2, 0, thick - 1, local, localPositions);
  for (size_t i = 0; i < local.size(); ++i) {
    Integer along = local[i].X, across = local[i].Y;
    TPoint p;
    TLinePosition lp = localPositions[i];
    switch (side) {
      case tpTop: p = TPoint(along, r.Top + across); break;
      case tpBottom:
        p = TPoint(along, r.Bottom - 1 - across);
        // The positions must be turned with the points, as the region widens right and bottom
        // sides by them. For a bottom tab the slants now face down, while upright left and right
        // sides stay what they are.
        lp = lp == lpLT ? lpLB : lp == lpRT ? lpRB : lp;
        break;
      case tpLeft:
        p = TPoint(r.Left + across, along);
        // Along the strip now means downwards, so the leading side becomes the top and the
        // trailing side the bottom. A leading slant still faces left and up and keeps lpLT.
        lp = lp == lpL ? lpT : lp == lpR ? lpB : lp == lpRT ? lpLB : lp;
        break;
      default:
        p = TPoint(r.Right - 1 - across, along);
        // The final lpRB stands for lpRT alone. This works as long as GetTopOutline uses no
        // positions other than lpL, lpR, lpLT and lpRT; a further one would need its own case.
        lp = lp == lpL ? lpT : lp == lpR ? lpB : lp == lpLT ? lpRT : lpRB;
        break;
    }
    points.push_back(p);
    positions.push_back(lp);
  }
}

TcxRegion* TcxPCSlantedPainter::GetTabRegion(Integer visibleIndex) {
  TPoints points;
  TLinePositions positions;
  GetTabOutline(visibleIndex, points, positions);
  return cxPCCreateOutlineRegion(points, positions);
}

// Cuts the shape down to the visible rectangle, so a partly shown tab keeps its slanted outline
// but does not paint beyond its visible part.
TcxRegion* TcxPCSlantedPainter::GetTabClipRegion(Integer visibleIndex) {
  TcxRegion* region = GetTabRegion(visibleIndex);
  region->CombineWith(new TcxRegion(ParentInfo()->VisibleTabs(visibleIndex)->VisibleRect()), roIntersect, true);
  return region;
}

// Tests the shape, not the rectangle, because the rectangles of slanted neighbours overlap. A
// point in the empty corner beside a slant is refused here and can belong to the neighbour.
bool TcxPCSlantedPainter::IsPointInTab(Integer visibleIndex, const TPoint& p) {
  std::unique_ptr<TcxRegion> region(GetTabRegion(visibleIndex));
  if (!PtInRegion(region->Handle(), p.X, p.Y)) return false;
  // Where the next tab is the main tab and overlaps, the point belongs to the main tab.
  Integer next = visibleIndex + 1;
  if (next < ParentInfo()->VisibleTabCount() && next == ParentInfo()->MainTabVisibleIndex()) {
    std::unique_ptr<TcxRegion> mainRegion(GetTabRegion(next));
    if (PtInRegion(mainRegion->Handle(), p.X, p.Y)) return false;
  }
  return true;
}

void TcxPCSlantedPainter::GetTabGradientColors(Integer visibleIndex, TColor& from, TColor& to) {
  TColor c = GetTabBackgroundColor(visibleIndex);
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  // A hot main tab gets the hot colours just where HighlightsHotMainTab allows it; otherwise it is
  // shaded like the tabs at rest.
  if (tab->IsHot() && (!main || HighlightsHotMainTab())) {
    from = cxPCLightenColor(c, 20);
    to = TColor(ColorToRGB(c));
  } else {
    from = cxPCLightenColor(c, 13);
    to = ScaleColorByPercent(c, 90);
  }
}

void TcxPCSlantedPainter::PaintTabBackground(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  // The clip holds the tab's outline region, so filling its rectangle fills the shape.
  if (!ParentInfo()->Options().Contains(pcoGradient)) {
    canvas->FillRectColor(r, GetTabBackgroundColor(visibleIndex));
    return;
  }
  TColor from, to;
  GetTabGradientColors(visibleIndex, from, to);
  TcxTabPosition side = cxPCTabSide(Control(), tab);
  // The gradient starts at the outer edge. On bottom and right tabs the rectangle begins at the
  // page side, so the two colours change places.
  bool reverse = side == tpBottom || side == tpRight;
  FillGradientRect(canvas->DeviceContext(), r, reverse ? to : from, reverse ? from : to, IsVerticalStrip());
}

// The line is left open towards the page. Reading the last point needs a non-empty outline, which
// holds because GetTopOutline adds points for both sides in each of its branches.
void TcxPCSlantedPainter::PaintTabBorder(TcxCanvas* canvas, Integer visibleIndex) {
  TPoints points;
  TLinePositions positions;
  GetTabOutline(visibleIndex, points, positions);
  canvas->CurrentPen()->SetColor(GetFrameColor());
  canvas->CurrentPen()->SetStyle(psSolid);
  canvas->CurrentPen()->SetWidth(1);
  canvas->DrawPolyline(points.data(), Integer(points.size()));
  // The last point of a polyline is not drawn.
  const TPoint& last = points.back();
  canvas->PutPixel(last.X, last.Y, GetFrameColor());
}

// Marks the hot tab and the main tab with a strip on the outer edge, 4 pixels deep at a frame
// width of 1. It is a plain rectangle that relies on the clip to follow the slants.
void TcxPCSlantedPainter::PaintHotTrackMarker(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (!tab->IsHot() && visibleIndex != ParentInfo()->MainTabVisibleIndex()) return;
  TRect r = tab->FullRect();
  Integer n = GetFrameWidth() + 3;
  switch (cxPCTabSide(Control(), tab)) {
    case tpTop: r.Bottom = r.Top + n; break;
    case tpBottom: r.Top = r.Bottom - n; break;
    case tpLeft: r.Right = r.Left + n; break;
    case tpRight: r.Left = r.Right - n; break;
  }
  canvas->FillRectColor(r, clHighlight);
}

// The order counts: the background would cover the marker, and the border has to lie over the
// marker's ends. The focus frame goes around the caption, so ImageAndTextInfo must already
// describe this tab, and a tab with an empty text rectangle gets none.
void TcxPCSlantedPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  PaintTabBackground(canvas, visibleIndex);
  PaintHotTrackMarker(canvas, visibleIndex);
  PaintTabBorder(canvas, visibleIndex);
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() && ParentInfo()->Focused() && tab->RealEnabled()) {
    TRect f = ImageAndTextInfo().TextRect;
    if (!f.IsEmpty()) {
      canvas->CurrentFont()->SetColor(clBtnText);
      canvas->DrawFocusFrame(GrowRect(f, 1, 1));
    }
  }
}

// Draws one line over the full length of the tab area, at the row's edge nearest the page. A top
// row at origin 0 with thickness 20 gets it at 19; a bottom or right row has it at its origin.
// Side and position come from the first tab, so the range must lie within one row.
void TcxPCSlantedPainter::PaintRowBaseLine(TcxCanvas* canvas, Integer firstVisible, Integer lastVisible) {
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxTab* first = info->VisibleTabs(firstVisible);
  TRect area = first->OnStartSide() ? info->StartTabArea() : info->EndTabArea();
  TcxTabPosition side = cxPCTabSide(Control(), first);
  Integer across = (side == tpTop || side == tpLeft) ? first->LayoutOrigin.Y + first->Thickness() - 1
                                                     : first->LayoutOrigin.Y;
  TRect line = StripRect(IsVerticalStrip() ? area.Top : area.Left, across,
                         IsVerticalStrip() ? area.Bottom : area.Right, across + 1);
  canvas->FillRectColor(line, GetFrameColor());
}

// Paints the main tab before the others and each row's base line after the row's tabs. The main
// tab stays on top, and open towards the page, only if its area is out of the clip by the time the
// rest is drawn.
void TcxPCSlantedPainter::PaintTabs(TcxCanvas* canvas) {
  TcxCustomTabControl* c = Control();
  TcxPCPainterParentInfo* info = ParentInfo();
  if (c->VisibleTabCount() == 0 || c->RowCount() == 0) return;
  Integer main = info->MainTabVisibleIndex();
  bool all = c->MultiLine() && c->RowCount() > 1;
  // With several rows all tabs are painted; otherwise just the scrolled range, whose end is capped
  // at the last visible tab.
  Integer first = all ? 0 : c->FirstVisibleTab();
  Integer last = all ? c->VisibleTabCount() - 1 : std::min(c->LastVisibleTab(), c->VisibleTabCount() - 1);
  if (first < 0) return;
  if (main >= first && main <= last) PaintTab(canvas, main);
  // Rows by visible row: the start-side rows from the page outward, then the end-side rows.
  std::vector<std::vector<Integer>> rows(size_t(c->RowCount()));
  for (Integer i = first; i <= last; ++i) rows[size_t(info->VisibleTabs(i)->VisibleRow)].push_back(i);
  std::vector<Integer> order;
  // With 2 start-side rows out of 3 the order is 1, 0, 2. Rows overlap by GetTabsDistance().Y, so
  // the order decides which of them shows in the shared pixels.
  for (Integer r = info->RowsAtStart() - 1; r >= 0; --r) order.push_back(r);
  for (Integer r = info->RowsAtStart(); r < c->RowCount(); ++r) order.push_back(r);
  for (Integer r : order) {
    const std::vector<Integer>& tabs = rows[size_t(r)];
    if (tabs.empty()) continue;
    for (Integer i : tabs)
      if (i != main) PaintTab(canvas, i);
    PaintRowBaseLine(canvas, tabs.front(), tabs.back());
  }
}

void TcxPCSlantedPainter::DrawPageFrame(TcxCanvas* canvas, const TRect& r) {
  canvas->DrawFrameSides(r, GetFrameColor(), 1);
}

Integer TcxPCSlantedPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton button) {
  switch (button) {
    case nbGoDialog: return 13;
    case nbClose: return 16;
    default: return 17;
  }
}

Integer TcxPCSlantedPainter::GetButtonsDistance(TcxPCNavigatorButton a, TcxPCNavigatorButton b) {
  return a == nbClose || b == nbClose ? 3 : 1;
}

TColor TcxPCSlantedPainter::GetButtonFaceColor(TcxPCNavigatorButton button) {
  switch (ParentInfo()->NavigatorButtonState(button)) {
    case nbsHotTrack: return MixColorsByPercent(clBtnFace, clWhite, 35);
    case nbsPressed: return MixColorsByPercent(clBtnFace, clBlack, 90);
    default: return clBtnFace;
  }
}

TColor TcxPCSlantedPainter::GetButtonGlyphColor(TcxPCNavigatorButton button) {
  if (ParentInfo()->NavigatorButtonState(button) == nbsDisabled || !ParentInfo()->Enabled()) return clBtnShadow;
  return clBtnText;
}

// Shrinks r by the frame it has drawn, so that whatever the caller paints into r next stays inside
// the frame.
void TcxPCSlantedPainter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  canvas->DrawFrameSides(r, s == nbsHotTrack || s == nbsPressed ? clBlack : clBtnShadow, 1);
  r = GrowRect(r, -1, -1);
}

void TcxPCSlantedPainter::PaintButtonGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& r) {
  TColor glyph = GetButtonGlyphColor(button);
  DrawGlyph(canvas, button, r, glyph, glyph);
}

// ---- the OneNote painter -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCOneNotePainter)

TcxPCPainterClass TcxPCOneNotePainter::Class() {
  static const TcxPCOneNotePainterMeta meta;
  return &meta;
}

// The curved side needs the full slant size, the upright side just 4 pixels. For vertical text
// running from top to bottom the two change places; both offset methods call this one and so
// follow the swap.
void TcxPCOneNotePainter::GetContentMargins(Integer, Integer& leading, Integer& trailing) {
  leading = slantSize_;
  trailing = 4;
  if (IsVerticalText() && IsTopToBottomText()) std::swap(leading, trailing);
}

void TcxPCOneNotePainter::GetImageOffsets(Integer visibleIndex, Integer o[4]) {
  Integer trailing;
  GetContentMargins(visibleIndex, o[0], trailing);
  o[1] = 3;
  o[2] = 0;
  o[3] = 1;
}

void TcxPCOneNotePainter::GetTextOffsets(Integer visibleIndex, Integer o[4]) {
  GetContentMargins(visibleIndex, o[0], o[2]);
  o[1] = 4;
  o[3] = 1;
}

// The inherited calculation has to run first, as it fills the area that is then narrowed: a strip
// from 0 to 200 becomes 4 to 196.
void TcxPCOneNotePainter::CalculateTabsArea(const TcxPCNavigatorButtons& buttons, TcxPCTabsArea& area) {
  TcxPCSlantedPainter::CalculateTabsArea(buttons, area);
  area.AlongStart += 4;
  area.AlongEnd -= 4;
}

TColor TcxPCOneNotePainter::GetTabBackgroundColor(Integer visibleIndex) {
  TColor c = TcxPCSlantedPainter::GetTabBackgroundColor(visibleIndex);
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() || tab->Highlighted()) return c;
  // The other tabs lie a shade darker, in the colour of the band behind the main tab.
  return MixColorsByPercent(c, GetFrameColor(), 85);
}

// The curve t * t * (3 - 2 * t) is level at both ends, so it leaves the page edge and reaches the
// outer edge without a kink. With a slant and height of 20, t = 0.1 gives 2 along and 1 up, t =
// 0.5 gives 10 and 10.
void TcxPCOneNotePainter::GetTopOutline(Integer a1, Integer a2, Integer outer, Integer page, TPoints& points,
                                        TLinePositions& positions) {
  // The leading side rises in a smooth curve over the slant size; the trailing side is upright
  // with a rounded corner.
  const Integer steps = 10;
  Integer h = page - outer;
  for (Integer i = 0; i <= steps; ++i) {
    // The cast makes this a floating-point division; in integers t would be 0 for each step but
    // the last.
    long double t = (long double)i / steps;
    long double s = t * t * (3 - 2 * t);
    cxPCAddOutlinePoints(points, positions,
                         {TPoint(a1 + Integer(std::lround(t * slantSize_)), page - Integer(std::lround(s * h)))},
                         i == 0 ? lpL : lpLT);
  }
  cxPCAddOutlinePoints(points, positions,
                       {TPoint(a2 - 3, outer), TPoint(a2 - 1, outer + 2), TPoint(a2 - 1, page)}, lpRT);
}

// Blends the frame colour with the tab's own, so the outline follows the tab's shade. The end
// pixel is set separately because the polyline leaves it out, and it gets a different mix.
void TcxPCOneNotePainter::PaintTabBorder(TcxCanvas* canvas, Integer visibleIndex) {
  TPoints points;
  TLinePositions positions;
  GetTabOutline(visibleIndex, points, positions);
  TColor tab = GetTabBackgroundColor(visibleIndex);
  canvas->CurrentPen()->SetStyle(psSolid);
  canvas->CurrentPen()->SetWidth(1);
  canvas->CurrentPen()->SetColor(MixColorsByPercent(GetFrameColor(), tab, 50));
  canvas->DrawPolyline(points.data(), Integer(points.size()));
  canvas->PutPixel(points.back().X, points.back().Y, MixColorsByPercent(GetFrameColor(), tab, 25));
}

}  // namespace korvan
