// The Tabs and Flat painters and the button painters (Buttons, FlatButtons).
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxThemeConsts.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "pagecontrol/internal/cxPCPainters.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// Accepts a null look and feel and a missing painter, and answers lfsStandard for both. A caller
// for which null must not count as standard has to test the pointer itself, as the descriptors
// below do.
TcxLookAndFeelStyle PainterStyleOf(TcxLookAndFeel* lookAndFeel) {
  TcxCustomLookAndFeelPainterClass p = lookAndFeel ? lookAndFeel->EffectivePainter() : nullptr;
  return p ? p->PainterStyle() : lfsStandard;
}

class TcxPCTabsPainterMeta : public TcxPCPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCTabsPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCTabsPainter(control); }
  TcxPCStyleID GetStyleID() const override { return 1; }
  String GetStyleName() const override { return "Tabs"; }
  // Native counts here besides standard because the Tabs painter does the themed drawing itself,
  // in its native branch.
  bool IsDefaultForLookAndFeel(TcxLookAndFeel* lookAndFeel) const override {
    TcxLookAndFeelStyle s = PainterStyleOf(lookAndFeel);
    return lookAndFeel && (s == lfsStandard || s == lfsNative);
  }
  bool IsNativeDefault(TcxLookAndFeel* lookAndFeel) const override {
    return lookAndFeel && lookAndFeel->NativeStyle();
  }
};

// Narrows the default to the flat style; whatever is not overridden, IsNativeDefault included, is
// answered as for the Tabs painter.
class TcxPCFlatPainterMeta : public TcxPCTabsPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCFlatPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCFlatPainter(control); }
  TcxPCStyleID GetStyleID() const override { return 7; }
  String GetStyleName() const override { return "Flat"; }
  bool IsDefaultForLookAndFeel(TcxLookAndFeel* lookAndFeel) const override {
    return lookAndFeel && PainterStyleOf(lookAndFeel) == lfsFlat;
  }
};

// Holds the answers the two button styles share. It gives no class name, style id or Create, which
// the derived descriptors supply.
class TcxPCButtonedPainterMeta : public TcxPCPainterMeta {
 public:
  bool IsTabAttachedToPage() const override { return false; }
  bool AllowMultiSelect() const override { return true; }
  bool IsButtonLikeTabs() const override { return true; }
};

class TcxPCButtonsPainterMeta : public TcxPCButtonedPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCButtonsPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCButtonsPainter(control); }
  TTabStyle GetStandardStyle() const override { return tsButtons; }
  TcxPCStyleID GetStyleID() const override { return 2; }
  String GetStyleName() const override { return "Buttons"; }
};

class TcxPCFlatButtonsPainterMeta : public TcxPCButtonedPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCFlatButtonsPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override {
    return new TcxPCFlatButtonsPainter(control);
  }
  TTabStyle GetStandardStyle() const override { return tsFlatButtons; }
  TcxPCStyleID GetStyleID() const override { return 3; }
  String GetStyleName() const override { return "FlatButtons"; }
};

// The three sides of a tab away from the page, for a tab on side `side`.
TcxBorders OuterSidesOf(TcxTabPosition side) {
  switch (side) {
    case tpTop: return {bLeft, bTop, bRight};
    case tpBottom: return {bLeft, bBottom, bRight};
    case tpLeft: return {bTop, bLeft, bBottom};
    default: return {bTop, bRight, bBottom};
  }
}

// A rectangle moved in by n on the given sides.
TRect Inset(const TRect& r, const TcxBorders& sides, Integer n) {
  // Sides that are not named stay put. With the outer sides of a top tab and n = 2, (0, 0, 50, 20)
  // becomes (2, 2, 48, 20), so the area still reaches the page edge.
  TRect x = r;
  if (sides.Contains(bLeft)) x.Left += n;
  if (sides.Contains(bTop)) x.Top += n;
  if (sides.Contains(bRight)) x.Right -= n;
  if (sides.Contains(bBottom)) x.Bottom -= n;
  return x;
}

// The strip of width n along the page side of a tab on `side`.
TRect PageSideStrip(const TRect& r, TcxTabPosition side, Integer n) {
  // The strip lies inside r: for a top tab (0, 0, 50, 20) and n = 1 it is (0, 19, 50, 20).
  // PaintTabEdges and PaintTabFrame both rely on this.
  switch (side) {
    case tpTop: return TRect(r.Left, r.Bottom - n, r.Right, r.Bottom);
    case tpBottom: return TRect(r.Left, r.Top, r.Right, r.Top + n);
    case tpLeft: return TRect(r.Right - n, r.Top, r.Right, r.Bottom);
    default: return TRect(r.Left, r.Top, r.Left + n, r.Bottom);
  }
}

}  // namespace

// Asks the tab rather than the control's tab position, because one control can hold tabs on its
// start side and its end side at once.
TcxTabPosition cxPCTabSide(TcxCustomTabControl* control, TcxTab* tab) {
  // The start side is the top (left for vertical strips) of the control.
  if (control->IsVerticalStrip()) return tab->OnStartSide() ? tpLeft : tpRight;
  return tab->OnStartSide() ? tpTop : tpBottom;
}

// RGB(200, 100, 50) lightened by 20 percent gives 240, 120, 60. At 85 percent the factor is held
// at 255 / 200 = 1.275 instead of 1.85, so red stops at 255 and the other channels keep their
// proportion to it.
TColor cxPCLightenColor(TColor color, Integer percent) {
  TColor c = ColorToRGB(color);
  // Brightness is the largest channel; scaling all channels by one factor keeps hue and
  // saturation, capped where the largest channel reaches 255.
  Integer r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  Integer maxC = std::max({r, g, b});
  // Black has no channel to scale, and the division by maxC below needs a value above zero, so
  // black is returned unchanged.
  if (maxC == 0) return TColor(RGB(0, 0, 0));
  long double factor = std::min<long double>((100.0L + percent) / 100.0L, 255.0L / maxC);
  auto scale = [&](Integer v) { return Integer(std::min<long double>(255.0L, std::lround(v * factor))); };
  return TColor(RGB(scale(r), scale(g), scale(b)));
}

// ---- the Tabs painter ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCTabsPainter)

TcxPCPainterClass TcxPCTabsPainter::Class() {
  static const TcxPCTabsPainterMeta meta;
  return &meta;
}

// The four values are changes to the edges, not a rectangle. The main tab grows by 2 at both ends
// and at its outer edge and by 1 towards the page: a top tab (10, 5, 60, 25) becomes (8, 3, 62,
// 26). It therefore overlaps its neighbours, which the paint order and the clip have to allow for.
TRect TcxPCTabsPainter::GetTabRectCorrection(Integer visibleIndex) {
  if (visibleIndex != ParentInfo()->MainTabVisibleIndex()) return TRect();
  switch (cxPCTabSide(Control(), ParentInfo()->VisibleTabs(visibleIndex))) {
    case tpTop: return TRect(-2, -2, 2, 1);
    case tpBottom: return TRect(-2, -1, 2, 2);
    case tpLeft: return TRect(-2, -2, 1, 2);
    default: return TRect(-1, -2, 2, 2);
  }
}

// Adjusts the inherited offsets, so the base call must come first. For the main tab under native
// painting the extra pixel moves from o[3] to o[1]: the content shifts by one while the sum of
// both offsets stays the same.
void TcxPCTabsPainter::GetImageOffsets(Integer visibleIndex, Integer o[4]) {
  TcxPCStandardPainter::GetImageOffsets(visibleIndex, o);
  Integer side = GetTabSideCode(visibleIndex);
  if (side == 5 || side == 7 || side == 10) ++o[3];
  // Natively the main tab's content sits one pixel lower on those sides.
  if ((side == 5 || side == 7 || side == 10) && visibleIndex == ParentInfo()->MainTabVisibleIndex() &&
      IsNativePainting()) {
    ++o[1];
    --o[3];
  }
}

void TcxPCTabsPainter::GetTextOffsets(Integer visibleIndex, Integer o[4]) {
  TcxPCStandardPainter::GetTextOffsets(visibleIndex, o);
  Integer side = GetTabSideCode(visibleIndex);
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  if (side == 5 || side == 7 || side == 10) ++o[3];
  // Without an image list the main tab's text starts 2 pixels later, the same amount by which
  // GetTabRectCorrection moves the tab's leading edge outwards.
  if (main && !ParentInfo()->Images()->BaseImages()) o[0] += 2;
  if ((side == 5 || side == 7 || side == 10) && main && IsNativePainting()) {
    ++o[1];
    --o[3];
  }
}

// An empty visible rectangle is not extended, since growing it could turn a hidden tab into a
// one-pixel line.
TcxRegion* TcxPCTabsPainter::GetTabClipRegion(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->VisibleRect();
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() && !r.IsEmpty()) {
    // One pixel further towards the page, over the page frame.
    switch (cxPCTabSide(Control(), tab)) {
      case tpTop: ++r.Bottom; break;
      case tpBottom: --r.Top; break;
      case tpLeft: ++r.Right; break;
      case tpRight: --r.Left; break;
    }
  }
  return new TcxRegion(r);
}

// The main tab replaces the current clip because its region reaches over the page frame and its
// neighbours, where the current clip could cut it off. Other tabs intersect, so they keep out of
// areas already removed from the clip.
Integer TcxPCTabsPainter::GetTabClipMode(Integer visibleIndex) {
  return visibleIndex == ParentInfo()->MainTabVisibleIndex() ? roSet : roIntersect;
}

// Moves the frame edge one pixel under the tabs, where the main tab's extended clip region covers
// it and opens the page towards the tab. With hidden tabs or no rows there is nothing to join and
// the frame keeps its size.
TRect TcxPCTabsPainter::GetPageFrameRect() {
  TRect r = TcxPCStandardPainter::GetPageFrameRect();
  TcxPCPainterParentInfo* info = ParentInfo();
  if (!info->HideTabs() && info->RowCount() > 0) {
    switch (info->TabPosition()) {
      case tpTop: --r.Top; break;
      case tpBottom: ++r.Bottom; break;
      case tpLeft: --r.Left; break;
      case tpRight: ++r.Right; break;
    }
  }
  return r;
}

// Takes off 2 pixels, and a third unless the tabs are rotated: an inherited height of 20 becomes
// 17, or 18 when rotated.
Integer TcxPCTabsPainter::GetTextAreaHeight() {
  return TcxPCStandardPainter::GetTextAreaHeight() - 2 - (ParentInfo()->Rotate() ? 0 : 1);
}

// The main tab goes first although it overlaps its neighbours. Under native painting
// PaintNativeTab takes its region out of the clip afterwards, so the neighbours cannot draw over
// it. A main tab scrolled out of the range is not painted.
void TcxPCTabsPainter::PaintTabs(TcxCanvas* canvas) {
  TcxCustomTabControl* c = Control();
  Integer main = ParentInfo()->MainTabVisibleIndex();
  if (c->VisibleTabCount() == 0 || c->RowCount() == 0) return;
  bool all = c->MultiLine() && c->RowCount() > 1;
  Integer first = all ? 0 : c->FirstVisibleTab();
  Integer last = all ? c->VisibleTabCount() - 1 : std::min(c->LastVisibleTab(), c->VisibleTabCount() - 1);
  if (first < 0) return;
  if (main >= first && main <= last) PaintTab(canvas, main);
  for (Integer i = first; i <= last; ++i)
    if (i != main) PaintTab(canvas, i);
}

// Rows are counted through both sides of the control, so the outermost row is row 0 on the start
// side and the last row on the end side.
bool TcxPCTabsPainter::InOutermostRow(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  return tab->OnStartSide() ? tab->VisibleRow == 0 : tab->VisibleRow == ParentInfo()->RowCount() - 1;
}

// The colours are those of what lies beside the tab's page-side ends: the control's own colour in
// the outermost row, clBtnFace in the rows further in. For the main tab both values are replaced,
// depending on whether a neighbour in the same row adjoins that end.
void TcxPCTabsPainter::GetTabEdgeColors(Integer visibleIndex, TColor& startColor, TColor& endColor) {
  TColor own = ParentInfo()->Color();
  startColor = endColor = InOutermostRow(visibleIndex) ? own : clBtnFace;
  if (visibleIndex != ParentInfo()->MainTabVisibleIndex()) return;
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // The bounds are tested before the tab is fetched, so the first and last tab can ask about
  // indexes -1 and count without reading outside the list.
  auto sameRow = [&](Integer i) {
    return i >= 0 && i < ParentInfo()->VisibleTabCount() && ParentInfo()->VisibleTabs(i)->Row == tab->Row;
  };
  startColor = sameRow(visibleIndex - 1) ? clBtnFace : own;
  endColor = sameRow(visibleIndex + 1) ? clBtnFace : own;
}

// Must run after the frames, because the side lines of the border reach to the page edge and would
// overwrite these two end pixels. Both border methods therefore call it last.
void TcxPCTabsPainter::PaintTabEdges(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  TColor startColor, endColor;
  GetTabEdgeColors(visibleIndex, startColor, endColor);
  TRect strip = PageSideStrip(r, cxPCTabSide(Control(), tab), 1);
  // The first and last pixel of the page-side edge join the outline to the page frame.
  if (IsVerticalStrip()) {
    canvas->FillRectColor(TRect(strip.Left, strip.Top, strip.Right, strip.Top + 1), startColor);
    canvas->FillRectColor(TRect(strip.Left, strip.Bottom - 1, strip.Right, strip.Bottom), endColor);
  } else {
    canvas->FillRectColor(TRect(strip.Left, strip.Top, strip.Left + 1, strip.Bottom), startColor);
    canvas->FillRectColor(TRect(strip.Right - 1, strip.Top, strip.Right, strip.Bottom), endColor);
  }
}

// Two nested frames on the three outer sides give the raised look. The second is inset on those
// sides alone, so its lines also run to the page edge. The corner pixels come after the frames,
// which would otherwise fill them again.
void TcxPCTabsPainter::PaintTabBorder(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TcxTabPosition side = cxPCTabSide(Control(), tab);
  TcxBorders outer = OuterSidesOf(side);
  TRect r = tab->FullRect();
  canvas->DrawTwoColorFrame(r, clBtnHighlight, cl3DDkShadow, outer);
  canvas->DrawTwoColorFrame(Inset(r, outer, 1), cl3DLight, clBtnShadow, outer);
  // Corners cut by one pixel: the two outer corners take the control's colour.
  TColor bg = ParentInfo()->Color();
  switch (side) {
    case tpTop:
      canvas->PutPixel(r.Left, r.Top, bg);
      canvas->PutPixel(r.Right - 1, r.Top, bg);
      break;
    case tpBottom:
      canvas->PutPixel(r.Left, r.Bottom - 1, bg);
      canvas->PutPixel(r.Right - 1, r.Bottom - 1, bg);
      break;
    case tpLeft:
      canvas->PutPixel(r.Left, r.Top, bg);
      canvas->PutPixel(r.Left, r.Bottom - 1, bg);
      break;
    case tpRight:
      canvas->PutPixel(r.Right - 1, r.Top, bg);
      canvas->PutPixel(r.Right - 1, r.Bottom - 1, bg);
      break;
  }
  PaintTabEdges(canvas, visibleIndex);
}

// The inside starts after the two frame lines. For a top tab (0, 0, 50, 20) it is (2, 2, 48, 20),
// and on a tab that is not the main one its strip (2, 18, 48, 20) is filled with the control's
// colour.
void TcxPCTabsPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TcxTabPosition side = cxPCTabSide(Control(), tab);
  TRect r = tab->FullRect();
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  TRect inside = Inset(r, OuterSidesOf(side), 2);
  if (!main) {
    TRect strip = PageSideStrip(inside, side, 2);
    canvas->FillRectColor(strip, ParentInfo()->Color());
    // Without this the background fill that follows would cover the strip, as it spans the whole
    // inside.
    canvas->ExcludeFromClip(strip);
  }
  canvas->FillRectColor(inside, GetTabBackgroundColor(visibleIndex));
  if (main && ParentInfo()->Focused() && tab->RealEnabled()) {
    canvas->CurrentFont()->SetColor(clBtnText);
    canvas->DrawFocusFrame(GrowRect(inside, -1, -1));
  }
  PaintTabBorder(canvas, visibleIndex);
}

// The cached vertical caption is dropped even without a window handle, so that a later paint does
// not use an outdated one. The invalidated area then depends on the kind of change.
void TcxPCTabsPainter::RepaintTab(Integer visibleIndex, TcxTabChangeKind kind) {
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxTab* tab = info->VisibleTabs(visibleIndex);
  tab->VerticalTextBitmap.reset();
  if (!Control()->HandleAllocated()) return;
  // This tab has just stopped being the main tab. It was larger then and overlapped its
  // neighbours, so its present rectangle is too small and the whole tab area on its side is
  // invalidated.
  if (kind == tckMain && visibleIndex != info->MainTabVisibleIndex()) {
    InvalidateControlRect(Control(), tab->OnStartSide() ? info->StartTabArea() : info->EndTabArea(), false);
    return;
  }
  TRect r = tab->VisibleRect();
  if (r.IsEmpty()) return;
  // Includes the extra pixel towards the page that GetTabClipRegion grants the main tab; without
  // it a stale line could remain on the page frame.
  switch (cxPCTabSide(Control(), tab)) {
    case tpTop: ++r.Bottom; break;
    case tpBottom: --r.Top; break;
    case tpLeft: ++r.Right; break;
    case tpRight: --r.Left; break;
  }
  InvalidateControlRect(Control(), r, false);
}

// ---- native drawing of the Tabs painter ----------------------------------------------------

bool TcxPCTabsPainter::IsNativePainting() {
  TcxCustomTabControl* c = Control();
  // Comes first so that a control being torn down is not asked for its look and feel and no theme
  // is opened for it.
  if (c->IsBeingDestroyed() || c->ComponentState().Contains(csDestroying)) return false;
  TcxLookAndFeel* lf = c->LookAndFeel();
  if (!lf || !lf->NativeStyle() || !AreThemesAvailable()) return false;
  // Themes can be available while this class has none. A zero handle then sends the painter down
  // the ordinary drawing path.
  return OpenThemeCached(tcTab) != 0;
}

// Chooses by the place in the row and by whether the tab is the main one. The left edge is tested
// first, so a tab alone in its row gets the left-edge part. The offsets 1 and 2 follow the theme
// numbering, in which the left-edge and right-edge variants come directly after TABP_TOPTABITEM.
void TcxPCTabsPainter::GetThemeTabPart(Integer visibleIndex, Integer& part, Integer& state) {
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxTab* tab = info->VisibleTabs(visibleIndex);
  bool main = visibleIndex == info->MainTabVisibleIndex();
  auto sameRow = [&](Integer i) {
    return i >= 0 && i < info->VisibleTabCount() && info->VisibleTabs(i)->Row == tab->Row;
  };
  bool first = !sameRow(visibleIndex - 1);
  bool last = !sameRow(visibleIndex + 1);
  // In one line (or ragged rows) only the last visible tab takes the right edge, unless it is
  // the main tab.
  if (!info->MultiLine() || info->RaggedRight()) last = last && visibleIndex == info->VisibleTabCount() - 1 && !main;
  if (first)
    part = main ? TABP_TOPTABITEM + 1 : TABP_TABITEMLEFTEDGE;
  else if (last)
    part = main ? TABP_TOPTABITEM + 2 : TABP_TABITEMRIGHTEDGE;
  else
    part = main ? TABP_TOPTABITEM : TABP_TABITEM;
  // The order is a ranking: a main tab is drawn selected even when disabled or hot, and a disabled
  // tab does not show as hot.
  if (main)
    state = TIS_SELECTED;
  else if (!tab->RealEnabled())
    state = TIS_DISABLED;
  else if (tab->IsHot())
    state = TIS_HOT;
  else
    state = TIS_NORMAL;
}

// Native painting is a mode that lasts for this one call. While nativeCanvas_ is set, the tab,
// button, page frame and caption methods take their themed branch and can count on
// nativeBackground_; otherwise they use the inherited drawing.
void TcxPCTabsPainter::DoPaint(TcxCanvas* canvas) {
  if (!IsNativePainting()) {
    TcxPCStandardPainter::DoPaint(canvas);
    return;
  }
  // The off-screen background: the parent's colour (or the control's), the themed pane over
  // the page frame.
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxCustomTabControl* c = Control();
  TColor back = c->ParentBackground() && c->Parent() ? c->Parent()->Color() : info->Color();
  nativeBackground_ = std::make_unique<TBitmap>(*this);
  nativeBackground_->SetPixelFormat(pf32bit);
  // A control can have no width or height, so the bitmap gets at least one pixel each way.
  nativeBackground_->SetSize(std::max(1, info->Width()), std::max(1, info->Height()));
  {
    TcxCanvas bc(nativeBackground_->Canvas());
    TRect all(0, 0, info->Width(), info->Height());
    bc.FillRectColor(all, back);
    UxDrawThemeBackground(OpenThemeCached(tcTab), bc.DeviceContext(), TABP_PANE, 0, GetPageFrameRect(), all);
  }
  nativeCanvas_ = canvas;
  {
    // Runs on an exception as well, so neither the pointer to the caller's canvas nor the bitmap
    // outlives the call, and the themed branches cannot run later against a canvas that is gone.
    Finally restore{[&] { nativeCanvas_ = nullptr; nativeBackground_.reset(); }};
    TcxPCStandardPainter::DoPaint(canvas);
  }
}

TRect TcxPCTabsPainter::GetPageClientRect() {
  if (!IsNativePainting()) return TcxPCStandardPainter::GetPageClientRect();
  // Inside the themed pane's content margins.
  TRect frame = GetPageFrameRect(), content;
  // The theme needs a device context even to measure. The screen's serves here and has to be
  // released on both outcomes, which is why the result is tested afterwards.
  HDC dc = GetDC(0);
  HRESULT hr = UxGetThemeBackgroundContentRect(OpenThemeCached(tcTab), dc, TABP_PANE, 0, frame, content);
  ReleaseDC(0, dc);
  return SUCCEEDED(hr) ? content : TcxPCStandardPainter::GetPageClientRect();
}

// Tests the canvas pointer instead of IsNativePainting because the themed drawing copies from the
// background bitmap, which exists only while DoPaint runs.
void TcxPCTabsPainter::PaintTab(TcxCanvas* canvas, Integer visibleIndex) {
  if (!nativeCanvas_) {
    TcxPCStandardPainter::PaintTab(canvas, visibleIndex);
    return;
  }
  PaintNativeTab(canvas, visibleIndex);
}

void TcxPCTabsPainter::PaintNativeTab(TcxCanvas* canvas, Integer visibleIndex) {
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxTab* tab = info->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  // Leaves before SaveClip, so the save and restore calls stay paired.
  if (r.IsEmpty()) return;
  SaveClip(canvas);
  canvas->ApplyClipRegion(GetTabClipRegion(visibleIndex), GetTabClipMode(visibleIndex), true);
  TcxCustomTabControl* c = Control();
  // The tab handler is called for owner-drawn controls alone; a false result means it has drawn
  // the tab, and picture, caption and focus frame are skipped.
  const bool defaultDraw = !info->OwnerDraw() || c->DoDrawTab(tab);
  if (defaultDraw) {
    // The tab is drawn as a top tab into its own bitmap, then turned to its side.
    bool vertical = IsVerticalStrip();
    // A vertical tab 24 wide and 80 high is drawn as a bitmap 80 wide and 24 high, the shape of a
    // top tab, since the theme parts used are made for that direction.
    Integer w = vertical ? r.Height() : r.Width(), h = vertical ? r.Width() : r.Height();
    TcxTabPosition side = cxPCTabSide(c, tab);
    TBitmap bmp(kStandalone);
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
    {
      TcxCanvas bc(bmp.Canvas());
      // Theme parts can be partly transparent, so something has to lie beneath them. A top tab
      // takes the matching piece of the prepared background; the other cases get a plain colour,
      // as a copied piece would be turned along with the tab.
      if (side == tpTop && !(info->MultiLine() && info->ScrollOpposite()))
        bc.CopyFromCanvas(TRect(0, 0, w, h), nativeBackground_->Canvas(), r);
      else
        bc.FillRectColor(TRect(0, 0, w, h), c->Parent() ? c->Parent()->Color() : info->Color());
      Integer part, state;
      GetThemeTabPart(visibleIndex, part, state);
      UxDrawThemeBackground(OpenThemeCached(tcTab), bc.DeviceContext(), part, state, TRect(0, 0, w, h),
                            TRect(0, 0, w, h));
    }
    switch (side) {
      case tpBottom: TcxCanvas::RotateBitmapPixels(&bmp, 0, true); break;
      case tpLeft: TcxCanvas::RotateBitmapPixels(&bmp, 1, false); break;
      case tpRight: TcxCanvas::RotateBitmapPixels(&bmp, 2, false); break;
      default: break;
    }
    // Reads the size from the bitmap again, because a quarter turn exchanges width and height and
    // w and h no longer fit. The caption must come after this copy, since
    // PaintTabBackgroundToBitmap takes the tab's pixels from the canvas.
    canvas->CopyFromCanvas(r, bmp.Canvas(), TRect(0, 0, bmp.Width(), bmp.Height()));
    PaintTabImageAndText(canvas, visibleIndex);
    if (visibleIndex == info->MainTabVisibleIndex() && info->Focused() && tab->RealEnabled()) {
      canvas->CurrentFont()->SetColor(clBtnText);
      canvas->DrawFocusFrame(GrowRect(r, -2, -2));
    }
  }
  RestoreClip(canvas);
  DoDrawTabEx(canvas, visibleIndex);
  // Follows RestoreClip on purpose: done earlier, the subtraction would be undone with the
  // restored clip. It keeps the tabs painted later off this one, which is what makes painting the
  // main tab first work.
  canvas->ApplyClipRegion(GetTabClipRegion(visibleIndex), roSubtract, true);
}

Integer TcxPCTabsPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton button) {
  if (button == nbGoDialog && IsNativePainting()) {
    // The go-dialog button takes the width of the theme's arrow part.
    TSize size;
    HDC dc = GetDC(0);
    HRESULT hr = UxGetThemePartSizeNoRect(OpenThemeCached(tcScrollBar), dc, SBP_ARROWBTN, ABS_DOWNNORMAL, TS_TRUE, size);
    ReleaseDC(0, dc);
    // A failed call or a zero width falls through to the inherited width, so the button cannot
    // vanish because of a theme without this size.
    if (SUCCEEDED(hr) && size.cx > 0) return size.cx;
  }
  return TcxPCStandardPainter::GetNavigatorButtonWidth(button);
}

// The offset 0 to 3 stands for normal, hot, pressed and disabled. The theme numbers the states of
// each arrow direction in that order without gaps, so ABS_DOWNNORMAL, which is 5, plus 2 gives the
// pressed down arrow, 7.
void TcxPCTabsPainter::PaintNavigatorButton(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& r) {
  if (!nativeCanvas_) {
    TcxPCStandardPainter::PaintNavigatorButton(canvas, button, r);
    return;
  }
  // Themed: the scroll bar's arrow parts, the window's small close button; the parent's
  // background under partially transparent parts.
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  // A disabled control overrides the state of the single button, so a hot or pressed look cannot
  // remain.
  if (!ParentInfo()->Enabled()) s = nbsDisabled;
  Integer offset = s == nbsHotTrack ? 1 : s == nbsPressed ? 2 : s == nbsDisabled ? 3 : 0;
  TcxCustomTabControl* c = Control();
  canvas->FillRectColor(r, c->Parent() ? c->Parent()->Color() : ParentInfo()->Color());
  if (button == nbClose) {
    static const Integer states[4] = {CBS_NORMAL, CBS_HOT, CBS_PUSHED, CBS_DISABLED};
    UxDrawThemeBackground(OpenThemeCached(tcWindow), canvas->DeviceContext(), WP_SMALLCLOSEBUTTON, states[offset], r, r);
    return;
  }
  bool vertical = IsVerticalStrip();
  // Any button that is neither the close, the dialog nor the top-left one gets the down or right
  // arrow. The dialog button points down for horizontal strips too.
  Integer base = button == nbGoDialog     ? ABS_DOWNNORMAL
                 : button == nbTopLeft    ? (vertical ? ABS_UPNORMAL : ABS_LEFTNORMAL)
                                          : (vertical ? ABS_DOWNNORMAL : ABS_RIGHTNORMAL);
  UxDrawThemeBackground(OpenThemeCached(tcScrollBar), canvas->DeviceContext(), SBP_ARROWBTN, base + offset, r, r);
}

void TcxPCTabsPainter::DrawPageFrame(TcxCanvas* canvas, const TRect& r) {
  // Under native painting the frame is the themed pane of the pre-painted background.
  if (nativeCanvas_) {
    canvas->CopyFromCanvas(r, nativeBackground_->Canvas(), r);
    return;
  }
  TcxPCStandardPainter::DrawPageFrame(canvas, r);
}

void TcxPCTabsPainter::PaintTabBackgroundToBitmap(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  // Under native painting a caption lies on the themed tab already drawn: the tab's pixels
  // under the caption, turned back for vertical text (the caption bitmap is turned later).
  if (!nativeCanvas_ || r.IsEmpty()) return;
  TRect text = ImageAndTextInfo().TextRect;
  if (!IsVerticalText()) {
    canvas->CopyFromCanvas(r, nativeCanvas_, text);
    return;
  }
  // For vertical text the pixels under the caption are fetched upright, in the size of the text
  // rectangle, and turned into the reading direction. The later turn of the caption bitmap brings
  // them back to where they came from, so the background matches the tab around it.
  TBitmap under(kStandalone);
  under.SetPixelFormat(pf24bit);
  under.SetSize(text.Width(), text.Height());
  {
    TcxCanvas uc(under.Canvas());
    uc.CopyFromCanvas(TRect(0, 0, text.Width(), text.Height()), nativeCanvas_, text);
  }
  TcxCanvas::RotateBitmapPixels(&under, IsTopToBottomText() ? 1 : 2, false);
  canvas->DrawGraphic(r.Left, r.Top, &under);
}

// ---- the Flat painter ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCFlatPainter)

TcxPCPainterClass TcxPCFlatPainter::Class() {
  static const TcxPCFlatPainterMeta meta;
  return &meta;
}

Integer TcxPCFlatPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton button) {
  if (button == nbGoDialog) return IsVerticalStrip() ? 11 : 10;
  return 18;
}

// Unlike the Tabs painter, this one does not extend the main tab's region over the page frame.
TcxRegion* TcxPCFlatPainter::GetTabClipRegion(Integer visibleIndex) {
  return new TcxRegion(ParentInfo()->VisibleTabs(visibleIndex)->VisibleRect());
}

// A pressed button swaps light and shadow and so looks sunken. r shrinks by the frame, which
// leaves the inside for what is drawn next.
void TcxPCFlatPainter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  bool pressed = ParentInfo()->NavigatorButtonState(button) == nbsPressed;
  canvas->DrawTwoColorFrame(r, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow);
  r = GrowRect(r, -1, -1);
}

// Works on a copy and enlarges it where needed, so that a page without room still shows a frame:
// with a minimum of 4, a frame from 10 to 10 is drawn from 10 to 14.
void TcxPCFlatPainter::DrawPageFrame(TcxCanvas* canvas, const TRect& frame) {
  TRect r = frame;
  Integer minSize = GetMinPageFrameSize();
  r.Right = std::max(r.Right, r.Left + minSize);
  r.Bottom = std::max(r.Bottom, r.Top + minSize);
  canvas->DrawTwoColorFrame(r, clBtnHighlight, clBtnShadow);
}

void TcxPCFlatPainter::PaintTabBorder(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TcxTabPosition side = cxPCTabSide(Control(), tab);
  TcxBorders outer = OuterSidesOf(side);
  TRect r = tab->FullRect();
  // The side facing away from the page is the far side; the two others are the outer sides.
  TcxBorders far;
  switch (side) {
    case tpTop: far = {bTop}; break;
    case tpBottom: far = {bBottom}; break;
    case tpLeft: far = {bLeft}; break;
    default: far = {bRight}; break;
  }
  // The two sides that run towards the page are light and the far side is dark. The difference of
  // the sets keeps the first call off the far side.
  canvas->DrawFrameSides(r, clBtnHighlight, 1, outer - far);
  canvas->DrawFrameSides(r, clBtnShadow, 1, far);
  // Derived from the tab's own background, so the inner line suits coloured tabs too. On bright
  // colours the 85 percent is cut short by the cap in cxPCLightenColor.
  TColor inner = cxPCLightenColor(GetTabBackgroundColor(visibleIndex), 85);
  canvas->DrawFrameSides(Inset(r, outer, 1), inner, 1, outer);
  PaintTabEdges(canvas, visibleIndex);
}

// ---- the button painters -------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCButtonedPainter)

TcxPCButtonedPainter::TcxPCButtonedPainter(TcxCustomTabControl* control)
    : TcxPCStandardPainter(control), brushBitmap_(std::make_unique<TBitmap>(*this)) {
  brushBitmap_->SetPixelFormat(pf24bit);
  brushBitmap_->SetSize(8, 8);
  // Neighbouring pixels alternate: (0, 0) is clBtnHighlight, (1, 0) and (0, 1) are cl3DLight. The
  // side of 8 is even, so the pattern continues without a seam when the brush repeats it.
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x)
      brushBitmap_->Canvas()->SetPixels(x, y, (x + y) % 2 == 0 ? clBtnHighlight : cl3DLight);
}

TcxPCButtonedPainter::~TcxPCButtonedPainter() = default;

// Tracking is tested before everything else, so even a selected or main tab looks raised while it
// is tracked. TcxPCButtonsPainter replaces this with the opposite answer.
bool TcxPCButtonedPainter::IsTabActiveLook(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (tab->IsTracking()) return false;
  return tab->IsPressed() || tab->Selected() || visibleIndex == ParentInfo()->MainTabVisibleIndex();
}

// The main tab's light colour comes last and so applies just where the tab is neither highlighted
// nor given a colour of its own. FillButtonFace tests the same conditions to choose the checkered
// face.
TColor TcxPCButtonedPainter::GetTabBackgroundColor(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (tab->Highlighted()) return clHighlight;
  TColor c = GetTabColor(visibleIndex);
  if (c != clDefault) return c;
  return visibleIndex == ParentInfo()->MainTabVisibleIndex() ? clBtnHighlight : clBtnFace;
}

void TcxPCButtonedPainter::GetContentMargins(Integer, Integer& leading, Integer& trailing) {
  leading = ParentInfo()->HasImages() ? 3 : 4;
  trailing = 4;
}

void TcxPCButtonedPainter::GetTruncatedContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  GetContentMargins(visibleIndex, leading, trailing);
}

// Button tabs are not attached to the page, so the frame moves 2 pixels away from them, where the
// Tabs painter moves it under the tabs. Without visible rows no gap is needed.
TRect TcxPCButtonedPainter::GetPageFrameRect() {
  TRect r = TcxPCStandardPainter::GetPageFrameRect();
  TcxPCPainterParentInfo* info = ParentInfo();
  if (!info->HideTabs() && info->RowCount() > 0) {
    switch (info->TabPosition()) {
      case tpTop: r.Top += 2; break;
      case tpBottom: r.Bottom -= 2; break;
      case tpLeft: r.Left += 2; break;
      case tpRight: r.Right -= 2; break;
    }
  }
  return r;
}

// The checkered face is for the main tab in its default colours. A highlight or a tab colour would
// be lost under the pattern, so these are filled plainly.
void TcxPCButtonedPainter::FillButtonFace(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  bool checkered = visibleIndex == ParentInfo()->MainTabVisibleIndex() && !tab->Highlighted() &&
                   GetTabColor(visibleIndex) == clDefault;
  if (!checkered) {
    canvas->FillRectColor(r, GetTabBackgroundColor(visibleIndex));
    return;
  }
  TBrush* brush = canvas->CurrentBrush();
  brush->SetBitmap(brushBitmap_.get());
  canvas->Canvas()->FillRect(r);
  // The bitmap belongs to the painter and the brush to the canvas. Resetting it keeps later fills
  // from using the pattern and leaves the brush without a pointer to a bitmap that goes away with
  // the painter.
  brush->SetBitmap(nullptr);
}

KORVAN_IMPLEMENT_CLASS(TcxPCButtonsPainter)

TcxPCPainterClass TcxPCButtonsPainter::Class() {
  static const TcxPCButtonsPainterMeta meta;
  return &meta;
}

bool TcxPCButtonsPainter::IsTabActiveLook(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  return tab->IsTracking() || tab->IsPressed() || tab->Selected() ||
         visibleIndex == ParentInfo()->MainTabVisibleIndex();
}

void TcxPCButtonsPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  // The same four colours serve both looks: a pressed button takes the dark pair at the top left
  // and the light pair at the bottom right, a raised one the reverse. The frames use 2 pixels in
  // either case, so the face below has the same size.
  if (IsTabActiveLook(visibleIndex)) {
    canvas->DrawTwoColorFrame(r, cl3DDkShadow, clBtnHighlight);
    canvas->DrawTwoColorFrame(GrowRect(r, -1, -1), clBtnShadow, cl3DLight);
  } else {
    canvas->DrawTwoColorFrame(r, clBtnHighlight, cl3DDkShadow);
    canvas->DrawTwoColorFrame(GrowRect(r, -1, -1), cl3DLight, clBtnShadow);
  }
  TRect inside = GrowRect(r, -2, -2);
  FillButtonFace(canvas, visibleIndex, inside);
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() && ParentInfo()->Focused() && tab->RealEnabled()) {
    canvas->CurrentFont()->SetColor(clBtnText);
    canvas->DrawFocusFrame(GrowRect(inside, -1, -1));
  }
}

KORVAN_IMPLEMENT_CLASS(TcxPCFlatButtonsPainter)

TcxPCPainterClass TcxPCFlatButtonsPainter::Class() {
  static const TcxPCFlatButtonsPainterMeta meta;
  return &meta;
}

// Returns the space between this tab and the next, or an empty rectangle where no separator
// belongs. The result is in control coordinates, while the layout origins are given along and
// across the strip; StripRect translates between them.
TRect TcxPCFlatButtonsPainter::GetSeparatorGap(Integer visibleIndex) {
  TcxPCPainterParentInfo* info = ParentInfo();
  if (visibleIndex + 1 >= info->VisibleTabCount()) return TRect();
  TcxTab* tab = info->VisibleTabs(visibleIndex);
  TcxTab* next = info->VisibleTabs(visibleIndex + 1);
  Integer gap = GetTabsDistance().X;
  if (info->Rotate()) {
    // Between rows: a tab of the next row starting at the same place.
    if (next->Row == tab->Row || next->LayoutOrigin.X != tab->LayoutOrigin.X) return TRect();
    gap = GetTabsDistance().Y;
    // The next row can lie on either side, so the gap starts at the end of whichever row comes
    // first across the strip: rows at 0 and 28 with a thickness of 20 and a gap of 8 give 20 to
    // 28.
    Integer a1 = std::min(tab->LayoutOrigin.Y, next->LayoutOrigin.Y) + tab->Thickness();
    return StripRect(tab->LayoutOrigin.X, a1, tab->LayoutOrigin.X + tab->Length(), a1 + gap);
  }
  if (next->Row != tab->Row) return TRect();
  // In a reversed strip the next tab lies before this one. With a gap of 8, a tab at 100 has its
  // separator from 92 to 100; in normal order a tab at 10 with length 50 has it from 60 to 68.
  Integer along = Control()->IsTabsReversed() ? tab->LayoutOrigin.X - gap : tab->LayoutOrigin.X + tab->Length();
  return StripRect(along, tab->LayoutOrigin.Y, along + gap, tab->LayoutOrigin.Y + tab->Thickness());
}

// The separator is drawn with the tab before it and cut to the tab area on its side, so it does
// not run into the buttons or the page when the next tab is scrolled away.
void TcxPCFlatButtonsPainter::PaintTab(TcxCanvas* canvas, Integer visibleIndex) {
  TcxPCButtonedPainter::PaintTab(canvas, visibleIndex);
  TRect gap = GetSeparatorGap(visibleIndex);
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (gap.IsEmpty() || !tab->IsShown()) return;
  IntersectRectsOrEmpty(gap, gap, tab->OnStartSide() ? ParentInfo()->StartTabArea() : ParentInfo()->EndTabArea());
  if (gap.IsEmpty()) return;
  canvas->FillRectColor(gap, ParentInfo()->Color());
  // A two-pixel groove centred in the gap, along the gap's long side.
  bool alongX = gap.Width() < gap.Height();
  if (alongX) {
    // A gap 8 pixels wide puts the dark line at offset 3 and the light one at offset 4, which
    // leaves 3 pixels on either side.
    Integer x = gap.Left + (gap.Width() - 2) / 2;
    canvas->FillRectColor(TRect(x, gap.Top, x + 1, gap.Bottom), clBtnShadow);
    canvas->FillRectColor(TRect(x + 1, gap.Top, x + 2, gap.Bottom), clBtnHighlight);
  } else {
    Integer y = gap.Top + (gap.Height() - 2) / 2;
    canvas->FillRectColor(TRect(gap.Left, y, gap.Right, y + 1), clBtnShadow);
    canvas->FillRectColor(TRect(gap.Left, y + 1, gap.Right, y + 2), clBtnHighlight);
  }
  // Takes the whole gap out of the clip, not just the groove, so a background painted later does
  // not cover the separator.
  canvas->ExcludeFromClip(gap);
}

// A tab at rest has no frame, so its face fills the whole rectangle. In the active look a
// one-pixel sunken frame is drawn and the face and focus frame move in by that pixel.
void TcxPCFlatButtonsPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  bool down = IsTabActiveLook(visibleIndex);
  TRect inside = r;
  if (down) {
    canvas->DrawTwoColorFrame(r, clBtnShadow, clBtnHighlight);
    inside = GrowRect(r, -1, -1);
  }
  FillButtonFace(canvas, visibleIndex, inside);
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() && ParentInfo()->Focused() && tab->RealEnabled()) {
    canvas->CurrentFont()->SetColor(clBtnText);
    canvas->DrawFocusFrame(GrowRect(inside, -1, -1));
  }
}

}  // namespace korvan
