/*
 * Measures, lays out and draws the tab strip and page frame of a tab control in a standard, an
 * extra-flat and an ultra-flat look, each of the flat ones refining the one before. Layout has to
 * run first: CalculateTabsArea reserves room for the navigator and stores the button rectangles
 * that hit testing, painting and repainting read later. Painting runs front to back: buttons, tabs
 * and rows are cut out of the clip region once drawn, and the background fill comes last and takes
 * what remains. Unit start registers the painter classes and keeps the derived colours in step
 * with the system palette.
 */
#include "pagecontrol/internal/cxPCPainters.h"

#include <algorithm>

#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"

namespace korvan {

namespace {

// Cached colour; clNone means it has not been computed yet. A palette change overwrites it through
// the handler installed at unit start.
TColor gLightFaceColor = clNone;

void ComputeLightFaceColor() {
  // The system colour is resolved to real RGB first, because the channel macros below need actual
  // channel values.
  TColor c = ColorToRGB(clBtnFace);
  // Adds 20 per channel and caps at 255 so that a channel cannot wrap: 212 becomes 232, 235
  // becomes 255, and 236 or more also becomes 255.
  auto lift = [](Integer v) { return v > 235 ? 255 : v + 20; };
  gLightFaceColor = TColor(RGB(lift(GetRValue(c)), lift(GetGValue(c)), lift(GetBValue(c))));
}

// Created at unit start and freed at unit end; null outside that span.
TcxSystemPaletteChangedNotifier* gPaletteNotifier = nullptr;

// Class descriptor that names the painter and acts as its factory. Create returns a new painter on
// each call, which the caller takes over.
class TcxPCExtraFlatPainterMeta : public TcxPCPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCExtraFlatPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCExtraFlatPainter(control); }
  TcxPCStyleID GetStyleID() const override { return 5; }
  String GetStyleName() const override { return "ExtraFlat"; }
};

class TcxPCUltraFlatPainterMeta : public TcxPCExtraFlatPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCUltraFlatPainter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCUltraFlatPainter(control); }
  TcxPCStyleID GetStyleID() const override { return 6; }
  String GetStyleName() const override { return "UltraFlat"; }
  // Claims a look-and-feel only if its effective painter has the ultra-flat style. A null
  // look-and-feel, or one without a painter, gives false.
  bool IsDefaultForLookAndFeel(TcxLookAndFeel* lookAndFeel) const override {
    TcxCustomLookAndFeelPainterClass p = lookAndFeel ? lookAndFeel->EffectivePainter() : nullptr;
    return p && p->PainterStyle() == lfsUltraFlat;
  }
};

// The three sides of a tab away from the page.
TcxBorders OuterSides(TcxTabPosition position, bool startSide) {
  // For tabs at the left or right the strip runs vertically, so the side facing the page is a left
  // or right edge rather than a top or bottom one.
  bool vertical = position == tpLeft || position == tpRight;
  // A start-side tab of a horizontal strip gets left, top and right; the bottom is left out
  // because the tab meets the page there.
  if (!vertical) return startSide ? TcxBorders{bLeft, bTop, bRight} : TcxBorders{bLeft, bBottom, bRight};
  return startSide ? TcxBorders{bTop, bLeft, bBottom} : TcxBorders{bTop, bRight, bBottom};
}

// Visible-index intervals of the rows painted: the shown range in one line, every row else.
std::vector<std::pair<Integer, Integer>> PaintedRows(TcxCustomTabControl* c) {
  std::vector<std::pair<Integer, Integer>> rows;
  // No rows or no visible tabs gives an empty list, so callers simply loop zero times.
  if (c->RowCount() == 0 || c->VisibleTabCount() == 0) return rows;
  if (!(c->MultiLine() && c->RowCount() > 1)) {
    // The last shown index is clamped to the tab count, and the check below drops a negative or
    // reversed range, so every index handed out can be passed to VisibleTabs.
    Integer last = std::min(c->LastVisibleTab(), c->VisibleTabCount() - 1);
    if (c->FirstVisibleTab() >= 0 && c->FirstVisibleTab() <= last) rows.push_back({c->FirstVisibleTab(), last});
    return rows;
  }
  for (Integer i = 0; i < c->VisibleTabCount(); ++i) {
    // A new interval starts wherever Row differs from the previous tab, which relies on the tabs
    // of a row being adjacent in visible order. Rows 0, 0, 1 give {0,1} and {2,2}. The empty test
    // comes first so that index -1 is not read when i is 0.
    if (rows.empty() || c->VisibleTabs(i)->Row != c->VisibleTabs(i - 1)->Row)
      rows.push_back({i, i});
    else
      rows.back().second = i;
  }
  return rows;
}

}  // namespace

TColor cxPCLightFaceColor() {
  // Computes on demand, so a caller that runs before unit start still gets a real colour.
  if (gLightFaceColor == clNone) ComputeLightFaceColor();
  return gLightFaceColor;
}

// ---- the standard painter ------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCStandardPainter)

Integer TcxPCStandardPainter::AlongExtent() const {
  // "Along" is the direction in which the tabs follow each other, "across" the one from the tabs
  // to the page. Layout code works in these terms and StripRect turns them into control
  // coordinates.
  auto* info = const_cast<TcxPCStandardPainter*>(this)->ParentInfo();
  return IsVerticalStrip() ? info->Height() : info->Width();
}

Integer TcxPCStandardPainter::AcrossExtent() const {
  auto* info = const_cast<TcxPCStandardPainter*>(this)->ParentInfo();
  return IsVerticalStrip() ? info->Width() : info->Height();
}

// Tells whether the navigator sits at the start of the strip. The same position can differ by
// orientation: npLeftBottom is the near end of a horizontal strip but the far end of a vertical
// one.
bool TcxPCStandardPainter::NavigatorAtNearEnd() const {
  TcxPCNavigatorPosition p = const_cast<TcxPCStandardPainter*>(this)->ParentInfo()->NavigatorPosition();
  if (!IsVerticalStrip()) return p == npLeftTop || p == npLeftBottom;
  return p == npLeftTop || p == npRightTop;
}

Integer TcxPCStandardPainter::GetImageAreaWidth(bool tabHasImage) {
  TcxPCPainterParentInfo* info = ParentInfo();
  // With rotated tabs the image room is reserved even for a tab without an image, as long as the
  // control has images. Otherwise such a tab gets just 12 pixels of padding.
  if (!info->HasImages() || (!tabHasImage && !info->Rotate())) return 12;
  // For 16-pixel images and no image border this is 16 + 0 + 18 = 34.
  return info->Images()->BaseImages()->Width() + 2 * info->ImageBorder() + 18;
}

Integer TcxPCStandardPainter::GetMinTabWidth(Integer visibleIndex) {
  // A negative index stands for no particular visible tab; the control's having images then
  // decides, which gives the wider minimum.
  bool hasImage = visibleIndex < 0 ? ParentInfo()->HasImages() : TabHasImage(visibleIndex);
  return std::max(GetMinTabWidthConstant(), GetImageAreaWidth(hasImage));
}

Integer TcxPCStandardPainter::CalculateTabNormalWidth(TcxTab* tab) {
  // A fixed tab width overrides caption, image and minimum width alike.
  if (ParentInfo()->TabWidth() > 0) return ParentInfo()->TabWidth();
  Integer vi = tab->VisibleIndex();
  // A tab that is not visible has a negative index, which must not reach TabHasImage;
  // GetMinTabWidth copes with it by itself.
  bool hasImage = vi >= 0 && TabHasImage(vi);
  return std::max(GetImageAreaWidth(hasImage) + CaptionTextWidth(tab->Caption()), GetMinTabWidth(vi));
}

Integer TcxPCStandardPainter::GetTextAreaHeight() {
  TcxPCPainterParentInfo* info = ParentInfo();
  // The taller of text and image wins. A 13-pixel caption gives 21, a 16-pixel image without
  // border gives 22, so the result is 22.
  Integer h = CaptionTextHeight() + 8;
  if (info->HasImages()) h = std::max(h, info->Images()->BaseImages()->Height() + 2 * info->ImageBorder() + 6);
  return h;
}

Integer TcxPCStandardPainter::GetMinTabHeight() {
  return PainterClass()->GetStandardStyle() == tsTabs ? 18 : 20;
}

Integer TcxPCStandardPainter::GetTabNormalHeight() {
  TcxPCPainterParentInfo* info = ParentInfo();
  Integer h = std::max(GetTextAreaHeight(), GetMinTabHeight());
  // Gives the height the same parity as the image, so the space left over splits evenly: with a
  // 16-pixel image, 21 becomes 22 and leaves 3 pixels on each side.
  if (info->Rotate() && info->HasImages() && (h % 2) != (info->Images()->BaseImages()->Height() % 2)) ++h;
  // The configured height is applied last and only as a lower limit; it can enlarge a tab but not
  // squeeze its content.
  return std::max(h, info->TabHeight());
}

TPoint TcxPCStandardPainter::GetTabsDistance() {
  switch (PainterClass()->GetStandardStyle()) {
    case tsButtons: return TPoint(3, 3);
    case tsFlatButtons: return TPoint(10, 3);
    default: return TPoint(0, 0);
  }
}

void TcxPCStandardPainter::GetImageOffsets(Integer visibleIndex, Integer o[4]) {
  // The flag doubles as a table index below: row 0 holds the offsets of ordinary tabs, row 1 those
  // of the main tab.
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  static const Integer tabs[2][4] = {{6, 1, 0, 0}, {8, 1, 0, 3}};
  static const Integer buttons[2][4] = {{6, -1, 0, 1}, {7, -1, 0, 1}};
  const Integer* src = PainterClass()->GetStandardStyle() == tsTabs ? tabs[main] : buttons[main];
  // Writes four values, so the caller's array must have room for all of them.
  std::copy(src, src + 4, o);
}

void TcxPCStandardPainter::GetImageOnlyOffsets(Integer, Integer o[2]) { o[0] = o[1] = 0; }

void TcxPCStandardPainter::GetTextOffsets(Integer visibleIndex, Integer o[4]) {
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  static const Integer tabs[2][4] = {{5, 1, 5, -1}, {5, 1, 5, 2}};
  static const Integer buttons[4] = {6, 0, 4, 1};
  // Button styles use one set of text offsets whether or not the tab is the main one; only real
  // tabs tell them apart.
  const Integer* src = PainterClass()->GetStandardStyle() == tsTabs ? tabs[main] : buttons;
  std::copy(src, src + 4, o);
}

void TcxPCStandardPainter::GetContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  switch (PainterClass()->GetStandardStyle()) {
    case tsButtons: leading = trailing = 3; break;
    case tsFlatButtons:
      leading = main ? 4 : 2;
      trailing = 2;
      break;
    default: leading = trailing = main ? 4 : 2; break;
  }
}

void TcxPCStandardPainter::GetTruncatedContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  // Starts from the normal margins and changes a single case: the leading margin of the main flat
  // button drops from 4 to 3.
  GetContentMargins(visibleIndex, leading, trailing);
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex() && PainterClass()->GetStandardStyle() == tsFlatButtons)
    leading = 3;
}

TColor TcxPCStandardPainter::GetTabBackgroundColor(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // Highlighting outranks the tab's own colour, and that in turn outranks the default face colour.
  if (tab->Highlighted()) return clHighlight;
  TColor c = GetTabColor(visibleIndex);
  return c == clDefault ? clBtnFace : c;
}

bool TcxPCStandardPainter::IsTabActiveLook(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // With multiple selection several tabs can look active at once, while only one index is the main
  // tab.
  return visibleIndex == ParentInfo()->MainTabVisibleIndex() || tab->Selected();
}

// ---- navigator -----------------------------------------------------------------------------

Integer TcxPCStandardPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton button) {
  if (button == nbGoDialog) return IsVerticalStrip() ? 13 : 12;
  return 20;
}

std::vector<TcxPCNavigatorButton> TcxPCStandardPainter::GetVisibleNavigatorButtons(
    const TcxPCNavigatorButtons& buttons) {
  // The two orders mirror each other so that the close button ends up at the outer end of the
  // strip and the go-dialog button next to the tabs, whichever end holds the navigator.
  std::vector<TcxPCNavigatorButton> order =
      NavigatorAtNearEnd() ? std::vector<TcxPCNavigatorButton>{nbClose, nbTopLeft, nbBottomRight, nbGoDialog}
                           : std::vector<TcxPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight, nbClose};
  std::vector<TcxPCNavigatorButton> shown;
  for (TcxPCNavigatorButton b : order)
    if (buttons.Contains(b)) shown.push_back(b);
  return shown;
}

Integer TcxPCStandardPainter::GetNavigatorWidth(const TcxPCNavigatorButtons& buttons) {
  std::vector<TcxPCNavigatorButton> shown = GetVisibleNavigatorButtons(buttons);
  // Without buttons nothing is reserved, not even the indents, so the tabs may use the full
  // length.
  if (shown.empty()) return 0;
  Integer length = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    length += GetNavigatorButtonWidth(shown[i]);
    // The distance depends on the pair of neighbours, so it is added from the second button on,
    // using the order in which they are shown.
    if (i > 0) length += GetButtonsDistance(shown[i - 1], shown[i]);
  }
  // The total includes the indent at the strip's end and the gap to the tabs.
  // CalculateNavigatorBlock subtracts both again, so the two methods must change together.
  return length + GetNavigatorEndIndent() + GetNavigatorTabsDistance();
}

void TcxPCStandardPainter::CalculateNavigatorBlock(const TcxPCNavigatorButtons& buttons) {
  // Old positions are dropped before the early return; otherwise hidden buttons would still be
  // repainted at their former places.
  positions_.clear();
  navigatorBlock_ = TRect();
  std::vector<TcxPCNavigatorButton> shown = GetVisibleNavigatorButtons(buttons);
  if (shown.empty()) return;
  Integer length = GetNavigatorWidth(buttons) - GetNavigatorEndIndent() - GetNavigatorTabsDistance();
  Integer thickness = GetNavigatorButtonHeight();
  TcxTabPosition tp = ParentInfo()->TabPosition();
  bool tabSideNear = tp == tpTop || tp == tpLeft;
  // At the near end the block starts after the indent; at the far end it is measured back from the
  // strip's end, so that the indent lies outside it there too.
  Integer along = NavigatorAtNearEnd() ? GetNavigatorEndIndent() : AlongExtent() - GetNavigatorEndIndent() - length;
  // Keeps the buttons by the control's outer edge: counted from zero for top and left strips, back
  // from the far edge for bottom and right ones.
  Integer across = tabSideNear ? GetNavigatorSideIndent() : AcrossExtent() - GetNavigatorSideIndent() - thickness;
  navigatorBlock_ = StripRect(along, across, along + length, across + thickness);
  // Walks the buttons with the widths and distances already summed in GetNavigatorWidth, so the
  // last one ends exactly at along + length. For the ultra-flat painter at the far end, with all
  // four shown, they start 0, 12, 28 and 46 pixels in, and the block is 60 long.
  Integer pos = along;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) pos += GetButtonsDistance(shown[i - 1], shown[i]);
    Integer w = GetNavigatorButtonWidth(shown[i]);
    positions_.push_back({shown[i], StripRect(pos, across, pos + w, across + thickness)});
    pos += w;
  }
}

void TcxPCStandardPainter::PlaceNavigatorButtons(const TcxPCNavigatorButtons& buttons) {
  CalculateNavigatorBlock(buttons);
}

void TcxPCStandardPainter::CalculateTabsArea(const TcxPCNavigatorButtons& buttons, TcxPCTabsArea& area) {
  // The fields serve as margins, not coordinates: Right and Bottom are amounts taken off the far
  // edges.
  TRect extra = GetExtraRect();
  Integer navWidth = GetNavigatorWidth(buttons);
  bool near = NavigatorAtNearEnd();
  bool vertical = IsVerticalStrip();
  Integer alongStart = vertical ? extra.Top : extra.Left, alongEnd = AlongExtent() - (vertical ? extra.Bottom : extra.Right);
  // The navigator takes its room from whichever end it occupies; the other end of the tab range is
  // unaffected.
  if (near)
    alongStart += navWidth;
  else
    alongEnd -= navWidth;
  area = TcxPCTabsArea();
  // Near and Far equal Start and End here, so the area has no extra fringe; the extra-flat painter
  // sets them one pixel further out.
  area.AlongStart = area.AlongNear = alongStart;
  area.AlongEnd = area.AlongFar = alongEnd;
  area.AcrossStart = area.AcrossNear = vertical ? extra.Left : extra.Top;
  area.AcrossEnd = area.AcrossFar = AcrossExtent() - (vertical ? extra.Right : extra.Bottom);
  TPoint gaps = GetTabsDistance();
  area.Separation = ParentInfo()->Rotate() ? gaps.X : gaps.Y;
  // Placing the buttons in the same pass, from the same button set, keeps their rectangles in line
  // with the room just reserved.
  PlaceNavigatorButtons(buttons);
}

Integer TcxPCStandardPainter::GetNavigatorButtonAtPoint(const TPoint& p) {
  // The stored positions date from the last layout, so each is checked against the buttons shown
  // now. A point on none of them gives -1.
  TcxPCNavigatorButtons shown = ParentInfo()->NavigatorButtons();
  for (const auto& pos : positions_)
    if (shown.Contains(pos.Button) && pos.Bounds.Contains(p)) return pos.Button;
  return -1;
}

TRect TcxPCStandardPainter::GetGoDialogButtonBounds() {
  // An empty rectangle means the button is not shown or has not been laid out yet.
  if (!ParentInfo()->NavigatorButtons().Contains(nbGoDialog)) return TRect();
  for (const auto& pos : positions_)
    if (pos.Button == nbGoDialog) return pos.Bounds;
  return TRect();
}

TColor TcxPCStandardPainter::GetButtonFaceColor(TcxPCNavigatorButton) { return clBtnFace; }

TColor TcxPCStandardPainter::GetButtonGlyphColor(TcxPCNavigatorButton button) {
  return ParentInfo()->NavigatorButtonState(button) == nbsHotTrack ? clHotLight : clBtnText;
}

void TcxPCStandardPainter::GetNavigatorButtonState(TcxPCNavigatorButton button, TColor& faceColor,
                                                   TColor& glyphColor, bool& enabled) {
  faceColor = GetButtonFaceColor(button);
  glyphColor = GetButtonGlyphColor(button);
  // A disabled control disables its buttons too, whatever their own state says.
  enabled = ParentInfo()->Enabled() && ParentInfo()->NavigatorButtonState(button) != nbsDisabled;
}

void TcxPCStandardPainter::PaintButtons(TcxCanvas* canvas) {
  TcxPCNavigatorButtons shown = ParentInfo()->NavigatorButtons();
  for (const auto& pos : positions_) {
    if (!shown.Contains(pos.Button)) continue;
    if (canvas->IsRectPartlyVisible(pos.Bounds)) PaintNavigatorButton(canvas, pos.Button, pos.Bounds);
    // Cut out even when the button itself needed no painting, so that the tabs and background
    // drawn later cannot run over it.
    canvas->ExcludeFromClip(pos.Bounds);
  }
}

void TcxPCStandardPainter::PaintNavigatorButton(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& bounds) {
  // Works on a copy because PaintButtonFrame shrinks it. Background and glyph then use only the
  // space inside the frame, so the frame has to come first.
  TRect r = bounds;
  PaintButtonFrame(canvas, button, r);
  PaintButtonBackground(canvas, button, r);
  PaintButtonGlyph(canvas, button, r);
}

void TcxPCStandardPainter::PaintButtonBackground(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  canvas->FillRectColor(r, GetButtonFaceColor(button));
}

void TcxPCStandardPainter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  bool pressed = ParentInfo()->NavigatorButtonState(button) == nbsPressed;
  // Swapping light and dark edges turns the raised look into a sunken one. Two nested one-pixel
  // frames are drawn, so a button 20 pixels wide keeps 16 for its content.
  canvas->DrawTwoColorFrame(r, pressed ? cl3DDkShadow : clBtnHighlight, pressed ? clBtnHighlight : cl3DDkShadow);
  r = GrowRect(r, -1, -1);
  canvas->DrawTwoColorFrame(r, pressed ? clBtnShadow : cl3DLight, pressed ? cl3DLight : clBtnShadow);
  r = GrowRect(r, -1, -1);
}

void TcxPCStandardPainter::DrawGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& r, TColor fill,
                                     TColor outline) {
  bool vertical = IsVerticalStrip();
  if (button == nbClose) {
    // A cross of two-pixel diagonals, 7 by 7, centred.
    Integer size = std::min(7, std::min(r.Width(), r.Height()));
    Integer x0 = r.Left + (r.Width() - size) / 2, y0 = r.Top + (r.Height() - size) / 2;
    // Each row sets a pixel on both diagonals plus a neighbour for thickness. At size 7, row 0
    // covers columns 0, 1, 5 and 6, and row 3 covers 2, 3 and 4.
    for (Integer i = 0; i < size; ++i) {
      canvas->PutPixel(x0 + i, y0 + i, outline);
      canvas->PutPixel(x0 + size - 1 - i, y0 + i, outline);
      // The last row gets no second pixels, since those would fall one column outside the square
      // on either side.
      if (i + 1 < size) {
        canvas->PutPixel(x0 + i + 1, y0 + i, outline);
        canvas->PutPixel(x0 + size - 2 - i, y0 + i, outline);
      }
    }
    return;
  }
  TcxArrowDirection dir;
  Integer size = 0;
  switch (button) {
    // Scroll arrows follow the strip: up and down when it is vertical, left and right otherwise.
    // The go-dialog arrow points down in both cases.
    case nbTopLeft: dir = vertical ? adUp : adLeft; break;
    case nbBottomRight: dir = vertical ? adDown : adRight; break;
    default:
      dir = adDown;
      size = 3;
      break;
  }
  TPoint pts[3];
  TcxCustomLookAndFeelPainter::ComputeArrowPoints(r, dir, true, size, pts);
  // Pen and brush are set completely on each call, as the canvas may carry settings from earlier
  // drawing. They are not put back afterwards.
  canvas->CurrentPen()->SetColor(outline);
  canvas->CurrentPen()->SetStyle(psSolid);
  canvas->CurrentPen()->SetWidth(1);
  canvas->CurrentBrush()->SetStyle(bsSolid);
  canvas->CurrentBrush()->SetColor(fill);
  canvas->DrawPolygon(pts, 3);
}

void TcxPCStandardPainter::PaintButtonGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& bounds) {
  TColor face, glyph;
  bool enabled;
  GetNavigatorButtonState(button, face, glyph, enabled);
  TRect r = bounds;
  // The glyph of a pressed button moves one pixel right and down with the sunken frame; the
  // painter's own offset is added on top.
  if (ParentInfo()->NavigatorButtonState(button) == nbsPressed) r = ShiftedRect(r, 1, 1);
  TPoint offset = GetButtonGlyphOffset(button);
  r = ShiftedRect(r, offset.X, offset.Y);
  if (!enabled) {
    // The light copy, one pixel right and down, goes first and the dark one over it, which gives
    // the engraved disabled look. In the other order the light copy would cover part of the dark
    // one.
    DrawGlyph(canvas, button, ShiftedRect(r, 1, 1), clBtnHighlight, clBtnHighlight);
    DrawGlyph(canvas, button, r, clBtnShadow, clBtnShadow);
    return;
  }
  DrawGlyph(canvas, button, r, glyph, glyph);
}

void TcxPCStandardPainter::RepaintNavigatorButton(TcxPCNavigatorButton button) {
  // Without a window handle there is nothing on screen to invalidate.
  if (!Control()->HandleAllocated()) return;
  for (const auto& pos : positions_)
    if (pos.Button == button) InvalidateControlRect(Control(), pos.Bounds, false);
}

void TcxPCStandardPainter::RepaintNavigatorButtons() {
  // The block is empty when the last layout placed no buttons.
  if (Control()->HandleAllocated() && !navigatorBlock_.IsEmpty())
    InvalidateControlRect(Control(), navigatorBlock_, false);
}

// ---- tabs and frame ------------------------------------------------------------------------

void TcxPCStandardPainter::DoPaint(TcxCanvas* canvas) {
  TcxPCCustomPainter::DoPaint(canvas);
  // Must stay last: it covers the whole control and spares only what earlier steps have cut out of
  // the clip region.
  canvas->FillRectColor(TRect(0, 0, ParentInfo()->Width(), ParentInfo()->Height()), GetBackgroundColor());
}

void TcxPCStandardPainter::PaintTab(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  SaveClip(canvas);
  // GetTabClipRegion returns a new region for each call; it is handed over to the canvas here and
  // again at the end of the method.
  canvas->ApplyClipRegion(GetTabClipRegion(visibleIndex), GetTabClipMode(visibleIndex), true);
  // The owner-draw callback is asked only if owner drawing is on. When it returns false, the tab
  // counts as drawn and the default painting is skipped.
  const bool defaultDraw = !ParentInfo()->OwnerDraw() || Control()->DoDrawTab(tab);
  if (defaultDraw) {
    if (IsNativePainting()) PaintNativeTabBackground(canvas, visibleIndex);
    // Image and text precede the frame because PaintTabFrame also fills the tab's background. They
    // have to be out of the clip region by then, or the fill would wipe them out.
    PaintTabImageAndText(canvas, visibleIndex);
    PaintTabFrame(canvas, visibleIndex);
  }
  // Restoring the clip also undoes the cut-outs made while the tab was drawn, so the branches
  // below make the lasting ones.
  RestoreClip(canvas);
  if (IsTabBackgroundShared(visibleIndex)) {
    // With a shared background only image and text are protected; the area around them stays open
    // for the common background painted later. Both rectangles must still be those of this tab.
    canvas->ExcludeFromClip(imageAndText_.ImageRect);
    canvas->ExcludeFromClip(imageAndText_.TextRect);
  } else {
    DoDrawTabEx(canvas, visibleIndex);
    // A tab with its own background is finished, so its whole region is taken out of the clip.
    canvas->ApplyClipRegion(GetTabClipRegion(visibleIndex), roSubtract, true);
  }
}

void TcxPCStandardPainter::PaintTabs(TcxCanvas* canvas) {
  for (const auto& row : PaintedRows(Control()))
    for (Integer i = row.first; i <= row.second; ++i) PaintTab(canvas, i);
}

void TcxPCStandardPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  // Fill first, frame second: the frame lies inside the same rectangle and would be lost under the
  // fill.
  canvas->FillRectColor(r, GetTabBackgroundColor(visibleIndex));
  TcxBorders sides = OuterSides(ParentInfo()->TabPosition(), tab->OnStartSide());
  canvas->DrawTwoColorFrame(r, clBtnHighlight, cl3DDkShadow, sides);
}

void TcxPCStandardPainter::DrawPageFrame(TcxCanvas* canvas, const TRect& frame) {
  TRect r = frame;
  Integer minSize = GetMinPageFrameSize();
  // A very small or negative size is raised to the minimum, so the two nested frames do not turn
  // inside out.
  r.Right = std::max(r.Right, r.Left + minSize);
  r.Bottom = std::max(r.Bottom, r.Top + minSize);
  canvas->DrawTwoColorFrame(r, clBtnHighlight, cl3DDkShadow);
  canvas->DrawTwoColorFrame(GrowRect(r, -1, -1), cl3DLight, clBtnShadow);
}

void TcxPCStandardPainter::PaintFrame(TcxCanvas* canvas) { DrawPageFrame(canvas, GetPageFrameRect()); }

void TcxPCStandardPainter::RepaintTab(Integer visibleIndex, TcxTabChangeKind) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // The cached bitmap of the vertical text may show the old caption or state; dropping it forces a
  // new one at the next paint.
  tab->VerticalTextBitmap.reset();
  InvalidateTab(visibleIndex);
}

// ---- the extra-flat painter ----------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCExtraFlatPainter)

TcxPCPainterClass TcxPCExtraFlatPainter::Class() {
  // One shared descriptor, built on first use. Its address stays the same, so registering and
  // unregistering refer to the same class.
  static const TcxPCExtraFlatPainterMeta meta;
  return &meta;
}

Integer TcxPCExtraFlatPainter::GetMinTabWidth(Integer visibleIndex) {
  TcxPCPainterParentInfo* info = ParentInfo();
  bool hasImage = visibleIndex < 0 ? info->HasImages() : TabHasImage(visibleIndex);
  // Without room for an image there is no minimum at all; the caption alone then sets the width.
  if (!info->HasImages() || (!hasImage && !info->Rotate())) return 0;
  return info->Images()->BaseImages()->Width() + 2 * info->ImageBorder() + 4;
}

Integer TcxPCExtraFlatPainter::CalculateTabNormalWidth(TcxTab* tab) {
  if (ParentInfo()->TabWidth() > 0) return ParentInfo()->TabWidth();
  Integer vi = tab->VisibleIndex();
  Integer imageArea = GetMinTabWidth(vi);
  // With 16-pixel images, no border and a caption 40 pixels wide, this gives 20 + 49 = 69. An
  // empty caption counts as 12.
  Integer width = imageArea + (tab->Caption().empty() ? 12 : CaptionTextWidth(tab->Caption()) + 9);
  return std::max(width, imageArea);
}

Integer TcxPCExtraFlatPainter::GetTabNormalHeight() {
  TcxPCPainterParentInfo* info = ParentInfo();
  Integer h = std::max(GetTextAreaHeight() - 3, 17);
  if (info->Rotate() && info->HasImages() && (h % 2) != (info->Images()->BaseImages()->Height() % 2)) ++h;
  // The configured height includes 4 pixels that are not part of the tab itself. A setting of 25
  // asks for 21; one below 21 would fall under the 17-pixel minimum and is ignored.
  if (info->TabHeight() - 4 >= 17 && h < info->TabHeight() - 4) h = info->TabHeight() - 4;
  return h;
}

TRect TcxPCExtraFlatPainter::GetTabRectCorrection(Integer visibleIndex) {
  // The values are added to the tab's edges, so the main tab grows by one pixel on every side and
  // overlaps its neighbours. GetTabBandRect allows for the same pixel.
  return visibleIndex == ParentInfo()->MainTabVisibleIndex() ? TRect(-1, -1, 1, 1) : TRect();
}

TPoint TcxPCExtraFlatPainter::GetTabsDistance() { return TPoint(1, 6); }

void TcxPCExtraFlatPainter::CalculateTabsArea(const TcxPCNavigatorButtons& buttons, TcxPCTabsArea& area) {
  Integer along = AlongExtent(), across = AcrossExtent();
  Integer navWidth = GetNavigatorWidth(buttons);
  TcxTabPosition tp = ParentInfo()->TabPosition();
  bool tabSideNear = tp == tpTop || tp == tpLeft;
  area = TcxPCTabsArea();
  area.AlongStart = 6 + (NavigatorAtNearEnd() ? navWidth : 0);
  // Keeps 6 pixels free at both ends besides the navigator. For a length of 300 and a navigator of
  // 60, tabs run from 66 to 294 with the navigator at the near end and from 6 to 234 with it at
  // the far end.
  area.AlongEnd = area.AlongStart + along - navWidth - 12;
  // The one-pixel fringe leaves room for the enlarged main tab when it is the first or last in the
  // row.
  area.AlongNear = area.AlongStart - 1;
  area.AlongFar = area.AlongEnd + 1;
  // The 3 spare pixels lie on the outer side, away from the page: before the tabs for top and left
  // strips, after them for bottom and right ones.
  area.AcrossStart = tabSideNear ? 3 : 0;
  area.AcrossEnd = tabSideNear ? across : across - 3;
  area.AcrossNear = tabSideNear ? area.AcrossStart - 1 : 0;
  area.AcrossFar = tabSideNear ? across : area.AcrossEnd + 1;
  area.StartAreaOverlap = tabSideNear ? 1 : 0;
  area.EndAreaOverlap = tabSideNear ? 0 : 1;
  area.Separation = 5;
  PlaceNavigatorButtons(buttons);
}

void TcxPCExtraFlatPainter::GetImageOffsets(Integer visibleIndex, Integer o[4]) {
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  // The additional pixel for the main tab equals the pixel by which GetTabRectCorrection moves its
  // edge outwards. Text offsets and content margins differ by the same amount.
  o[0] = main ? 3 : 2;
  o[1] = o[2] = o[3] = 0;
}

void TcxPCExtraFlatPainter::GetTextOffsets(Integer visibleIndex, Integer o[4]) {
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  o[0] = main ? 6 : 5;
  o[1] = 2;
  o[2] = 3;
  o[3] = 0;
  Integer side = GetTabSideCode(visibleIndex);
  if (side == 5 || side == 7 || side == 10) o[1] = o[3] = 0;
  // Once the control has images, both kinds of tab end up at 7: 6 + 1 for the main tab and 5 + 2
  // for the others.
  if (ParentInfo()->HasImages()) o[0] += main ? 1 : 2;
}

void TcxPCExtraFlatPainter::GetContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  leading = trailing = visibleIndex == ParentInfo()->MainTabVisibleIndex() ? 3 : 2;
}

void TcxPCExtraFlatPainter::GetTruncatedContentMargins(Integer visibleIndex, Integer& leading, Integer& trailing) {
  GetContentMargins(visibleIndex, leading, trailing);
}

TColor TcxPCExtraFlatPainter::GetTabBackgroundColor(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  if (tab->Highlighted()) return clHighlight;
  TColor c = GetTabColor(visibleIndex);
  if (c != clDefault) return c;
  // Only the main tab falls back to the face colour of the page band; the others blend into the
  // row behind them.
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex()) return clBtnFace;
  return GetRowBackgroundColor();
}

TColor TcxPCExtraFlatPainter::GetPageColor() {
  // Without a main tab there is no page to ask for a colour.
  if (ParentInfo()->MainTabVisibleIndex() < 0) return clBtnFace;
  return ParentInfo()->PageColor(ParentInfo()->PageOfMainTab());
}

TRect TcxPCExtraFlatPainter::GetPageFrameRect() {
  TRect r = TcxPCCustomPainter::GetPageFrameRect();
  if (ParentInfo()->TabAreasOnBothSides()) {
    switch (ParentInfo()->TabPosition()) {
      // When rows also lie beyond the page, the frame gives up 3 pixels on the side opposite the
      // tab position.
      case tpTop: r.Bottom -= 3; break;
      case tpBottom: r.Top += 3; break;
      case tpLeft: r.Right -= 3; break;
      case tpRight: r.Left += 3; break;
    }
  }
  return r;
}

TRect TcxPCExtraFlatPainter::GetPageClientRect() {
  TRect r = TcxPCCustomPainter::GetPageClientRect();
  TcxPCPainterParentInfo* info = ParentInfo();
  if (!info->HideTabs() && info->RowCount() > 0) {
    // The page gives way on the tab side to make room for the coloured band that GetPageBandRect
    // describes.
    Integer grow = HasFrame() ? 1 : 2;
    switch (info->TabPosition()) {
      case tpTop: r.Top += grow; break;
      case tpBottom: r.Bottom -= grow; break;
      case tpLeft: r.Left += grow; break;
      case tpRight: r.Right -= grow; break;
    }
  }
  return r;
}

TRect TcxPCExtraFlatPainter::GetPageBandRect() {
  TcxPCPainterParentInfo* info = ParentInfo();
  // The same condition as in GetPageClientRect: no band is reported unless the client area was
  // reduced for it. Callers test for the empty result.
  if (info->HideTabs() || info->RowCount() == 0) return TRect();
  TRect c = GetPageClientRect();
  switch (info->TabPosition()) {
    // The band is the 2 pixels just outside the client area on the tab side. If the client area
    // starts at 24, the band covers 22 and 23.
    case tpTop: return TRect(c.Left, c.Top - 2, c.Right, c.Top);
    case tpBottom: return TRect(c.Left, c.Bottom, c.Right, c.Bottom + 2);
    case tpLeft: return TRect(c.Left - 2, c.Top, c.Left, c.Bottom);
    case tpRight: return TRect(c.Right, c.Top, c.Right + 2, c.Bottom);
  }
  return TRect();
}

TColor TcxPCExtraFlatPainter::GetPageBandColor() {
  Integer main = ParentInfo()->MainTabVisibleIndex();
  if (main < 0) return clBtnFace;
  // Taking the main tab's own colour makes the tab and its page look like one piece.
  TColor c = GetTabColor(main);
  return c == clDefault ? clBtnFace : c;
}

void TcxPCExtraFlatPainter::DoPaint(TcxCanvas* canvas) {
  PaintFrameAndPage(canvas);
  if (!ParentInfo()->HideTabs()) {
    // Buttons come before tabs so that a tab reaching under the navigator cannot cover it.
    PaintButtons(canvas);
    PaintTabs(canvas);
  }
  canvas->FillRectColor(TRect(0, 0, ParentInfo()->Width(), ParentInfo()->Height()), GetBackgroundColor());
}

void TcxPCExtraFlatPainter::PaintFrameAndPage(TcxCanvas* canvas) {
  TRect band = GetPageBandRect();
  if (!band.IsEmpty()) canvas->FillRectColor(band, GetPageBandColor());
  TcxPCCustomPainter::PaintFrameAndPage(canvas);
}

void TcxPCExtraFlatPainter::PaintFrame(TcxCanvas* canvas) {
  TRect r = GetPageFrameRect();
  TcxPCPainterParentInfo* info = ParentInfo();
  // All four sides apply only if no tabs are shown. Otherwise the side towards the tabs stays
  // open, since the row lines and the page band form the edge there.
  TcxBorders sides = cxBordersAll;
  if (!info->HideTabs() && info->RowCount() > 0) {
    switch (info->TabPosition()) {
      case tpTop: sides = {bLeft, bRight, bBottom}; break;
      case tpBottom: sides = {bLeft, bTop, bRight}; break;
      case tpLeft: sides = {bTop, bRight, bBottom}; break;
      case tpRight: sides = {bLeft, bTop, bBottom}; break;
    }
  }
  canvas->DrawTwoColorFrame(r, GetFrameColor(true), GetFrameColor(false), sides);
}


TRect TcxPCExtraFlatPainter::GetTabBandRect(Integer firstVisible, Integer) {
  TcxPCPainterParentInfo* info = ParentInfo();
  // Any tab of the row will do, as only its across position and thickness are used; the band spans
  // the full strip length.
  TcxTab* tab = info->VisibleTabs(firstVisible);
  Integer a1 = tab->LayoutOrigin.Y, a2 = a1 + tab->Thickness();
  Integer main = info->MainTabVisibleIndex();
  // The row holding the main tab is one pixel larger on both sides, to match the enlarged tab.
  // Without this, the tab's outline would stick out of the band.
  if (main >= 0 && info->VisibleTabs(main)->VisibleRow == tab->VisibleRow) {
    --a1;
    ++a2;
  }
  return StripRect(0, a1, AlongExtent(), a2);
}

TRect TcxPCExtraFlatPainter::RowLinesRect(const TRect& band, bool startSide) {
  Integer n = GetRowLineCount();
  // The lines occupy the page side of the band: the far edge for rows before the page, the near
  // edge for rows after it.
  if (IsVerticalStrip())
    return startSide ? TRect(band.Right - n, band.Top, band.Right, band.Bottom)
                     : TRect(band.Left, band.Top, band.Left + n, band.Bottom);
  return startSide ? TRect(band.Left, band.Bottom - n, band.Right, band.Bottom)
                   : TRect(band.Left, band.Top, band.Right, band.Top + n);
}

TRect TcxPCExtraFlatPainter::RowLine(const TRect& band, bool startSide, Integer i) {
  // Line i counted from the tab side towards the page.
  Integer n = GetRowLineCount();
  if (IsVerticalStrip()) {
    Integer x = startSide ? band.Right - n + i : band.Left + n - 1 - i;
    return TRect(x, band.Top, x + 1, band.Bottom);
  }
  Integer y = startSide ? band.Bottom - n + i : band.Top + n - 1 - i;
  return TRect(band.Left, y, band.Right, y + 1);
}

TcxRegion* TcxPCExtraFlatPainter::GetTabClipRegion(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  auto* region = new TcxRegion(tab->VisibleRect());
  // The main tab keeps its full region and so covers the row lines, which opens it towards the
  // page.
  if (visibleIndex != ParentInfo()->MainTabVisibleIndex()) {
    // The row lines run under the other tabs.
    TRect lines = RowLinesRect(GetTabBandRect(visibleIndex, visibleIndex), tab->OnStartSide());
    region->CombineWith(new TcxRegion(lines), roSubtract, true);
  }
  return region;
}

void TcxPCExtraFlatPainter::PaintRowLines(TcxCanvas* canvas, const TRect& band, bool holdsMainTab, bool startSide) {
  TcxTabPosition tp = ParentInfo()->TabPosition();
  // The line next to the page acts as its edge, light for top and left strips and dark for bottom
  // and right ones. Should there be more than three lines, the index limit below repeats this last
  // colour.
  TColor colors[3] = {clBtnFace, clBtnFace, tp == tpTop || tp == tpLeft ? clWhite : clBlack};
  for (Integer i = 0; i < GetRowLineCount(); ++i)
    canvas->FillRectColor(RowLine(band, startSide, i), colors[std::min<Integer>(i, 2)]);
}

void TcxPCExtraFlatPainter::PaintTabSeparator(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  Integer start, end;
  GetSeparatorInsets(start, end);
  Integer w = GetTabSeparatorWidth();
  bool reversed = Control()->IsTabsReversed();
  // The separator follows the tab in reading direction, so with reversed tabs it stands before the
  // tab's origin.
  Integer along = reversed ? tab->LayoutOrigin.X - w : tab->LayoutOrigin.X + tab->Length();
  TRect r = StripRect(along, tab->LayoutOrigin.Y + start, along + w, tab->LayoutOrigin.Y + tab->Thickness() - end);
  TRect area = tab->OnStartSide() ? ParentInfo()->StartTabArea() : ParentInfo()->EndTabArea();
  // Limited to the tab area, so that the separator of a partly scrolled-out tab does not reach the
  // navigator or the page.
  IntersectRectsOrEmpty(r, r, area);
  if (r.IsEmpty()) return;
  canvas->FillRectColor(r, clBtnShadow);
  // The band is filled after the tabs, so the separator has to be protected from that fill.
  canvas->ExcludeFromClip(r);
}

void TcxPCExtraFlatPainter::PaintTabs(TcxCanvas* canvas) {
  TcxPCPainterParentInfo* info = ParentInfo();
  Integer main = info->MainTabVisibleIndex();
  for (const auto& row : PaintedRows(Control())) {
    SaveClip(canvas);
    for (Integer i = row.first; i <= row.second; ++i) {
      PaintTab(canvas, i);
      // No separator follows the last tab of a row or touches the main tab, whose outline divides
      // it already. With tabs 0 to 4 and main tab 2, separators follow tabs 0 and 3.
      if (i != main && i < row.second && i + 1 != main) PaintTabSeparator(canvas, i);
    }
    TRect band = GetTabBandRect(row.first, row.second);
    TcxTab* first = info->VisibleTabs(row.first);
    // Without a main tab, the row next to the page takes this role. With two rows at the start,
    // that is row 1 on the start side and row 2 on the end side.
    bool holdsMain = main >= 0 ? info->VisibleTabs(main)->VisibleRow == first->VisibleRow
                               : (first->OnStartSide() ? first->VisibleRow == info->RowsAtStart() - 1
                                                       : first->VisibleRow == info->RowsAtStart());
    // The lines on the band's page side, then the rest of the band in the row colour.
    bool start = first->OnStartSide();
    TRect lines = RowLinesRect(band, start);
    SaveClip(canvas);
    // Drawing is held to the line area for the moment; the tabs already painted in this row remain
    // cut out, so the lines run around them.
    canvas->IntersectClip(lines);
    PaintRowLines(canvas, band, holdsMain, start);
    RestoreClip(canvas);
    canvas->ExcludeFromClip(lines);
    // An index of -1 asks for the plain row colour, which fills the gaps between tabs and the ends
    // of the band.
    FillTabBackground(canvas, -1, band);
    RestoreClip(canvas);
    // The restore above has dropped the cut-outs of the single tabs, so the finished band is now
    // excluded as a whole, before the next row and the final background fill.
    canvas->ExcludeFromClip(band);
  }
}

void TcxPCExtraFlatPainter::FillTabBackground(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  if (visibleIndex < 0) {
    canvas->FillRectColor(r, GetRowBackgroundColor());
    return;
  }
  TRect inner = r;
  if (visibleIndex != ParentInfo()->MainTabVisibleIndex()) {
    // Other tabs get a one-pixel rim in the row colour, which sets a coloured tab apart from its
    // neighbours. The main tab is filled right up to its outline.
    canvas->DrawFrameSides(r, GetRowBackgroundColor(), 1);
    inner = GrowRect(r, -1, -1);
  }
  canvas->FillRectColor(inner, GetTabBackgroundColor(visibleIndex));
}

TRect TcxPCExtraFlatPainter::GetMainTabFocusRect(Integer visibleIndex) {
  return ParentInfo()->VisibleTabs(visibleIndex)->FullRect();
}

void TcxPCExtraFlatPainter::PaintMainTabOutline(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TcxBorders sides = OuterSides(ParentInfo()->TabPosition(), tab->OnStartSide());
  // Multiplying sets yields their intersection. For tabs at the top, left and top become light and
  // right dark; for tabs at the bottom, left is light, and right and bottom are dark.
  TcxBorders light = sides * TcxBorders{bLeft, bTop}, dark = sides * TcxBorders{bRight, bBottom};
  canvas->DrawFrameSides(r, clWhite, 1, light, true);
  canvas->DrawFrameSides(r, clBlack, 1, dark, true);
}

void TcxPCExtraFlatPainter::PaintTabFrame(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  // The outline precedes a fill of the same rectangle, so it has to be out of the clip region
  // before that fill runs.
  if (main) PaintMainTabOutline(canvas, visibleIndex, r);
  if (!IsTabBackgroundShared(visibleIndex)) FillTabBackground(canvas, visibleIndex, r);
  // The focus frame shows only while the control has the focus and the main tab is really enabled.
  // It lies one pixel inside the rectangle the painter supplies.
  if (main && ParentInfo()->Focused() && tab->RealEnabled()) {
    TRect f = GrowRect(GetMainTabFocusRect(visibleIndex), -1, -1);
    canvas->CurrentFont()->SetColor(clBtnText);
    canvas->DrawFocusFrame(f);
  }
}

void TcxPCExtraFlatPainter::RepaintTab(Integer visibleIndex, TcxTabChangeKind kind) {
  TcxPCPainterParentInfo* info = ParentInfo();
  TcxTab* tab = info->VisibleTabs(visibleIndex);
  // Done before the handle check, so that the outdated text bitmap goes even if there is no window
  // to repaint.
  tab->VerticalTextBitmap.reset();
  if (!Control()->HandleAllocated()) return;
  bool main = visibleIndex == info->MainTabVisibleIndex();
  // A tab that has just stopped being the main one changes the separators and row lines around it,
  // so its entire tab area is invalidated and not merely its own rectangle.
  if (kind == tckMain && !main) {
    InvalidateControlRect(Control(), tab->OnStartSide() ? info->StartTabArea() : info->EndTabArea(), false);
  } else {
    InvalidateTab(visibleIndex);
  }
  if (main) {
    // The band takes its colour from the main tab, so it has to be redrawn together with that tab.
    TRect band = GetPageBandRect();
    if (!band.IsEmpty()) InvalidateControlRect(Control(), band, false);
    InvalidateControlRect(Control(), tab->OnStartSide() ? info->StartTabArea() : info->EndTabArea(), false);
  }
}

Integer TcxPCExtraFlatPainter::GetButtonsDistance(TcxPCNavigatorButton a, TcxPCNavigatorButton b) {
  // Tested first, so the close button keeps its 3 pixels even beside the go-dialog button, which
  // otherwise adjoins its neighbour without a gap.
  if (a == nbClose || b == nbClose) return 3;
  if (a == nbGoDialog || b == nbGoDialog) return 0;
  return 3;
}

TColor TcxPCExtraFlatPainter::GetButtonFaceColor(TcxPCNavigatorButton button) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  return s == nbsHotTrack || s == nbsPressed ? clBtnFace : GetRowBackgroundColor();
}

TColor TcxPCExtraFlatPainter::GetButtonGlyphColor(TcxPCNavigatorButton button) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  if (s == nbsPressed) return clBtnHighlight;
  if (s == nbsDisabled || !ParentInfo()->Enabled()) return clBtnShadow;
  return clBtnText;
}

TPoint TcxPCExtraFlatPainter::GetButtonGlyphOffset(TcxPCNavigatorButton button) {
  // The go-dialog glyph sits one pixel lower while pressed; the standard shift of pressed
  // glyphs is undone for the others.
  bool pressed = ParentInfo()->NavigatorButtonState(button) == nbsPressed;
  // PaintButtonGlyph adds (1, 1) to this for a pressed button, so the go-dialog glyph moves by (0,
  // 1) and the others by (0, 0).
  if (!pressed) return TPoint();
  return button == nbGoDialog ? TPoint(-1, 0) : TPoint(-1, -1);
}

void TcxPCExtraFlatPainter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  // A button at rest has no frame and keeps its full rectangle, which its background then fills; a
  // hot or pressed one loses a pixel on each side.
  if (s != nbsHotTrack && s != nbsPressed) return;
  bool hot = s == nbsHotTrack;
  canvas->DrawTwoColorFrame(r, hot ? cl3DLight : cl3DDkShadow, hot ? cl3DDkShadow : cl3DLight);
  r = GrowRect(r, -1, -1);
}

void TcxPCExtraFlatPainter::PaintButtonGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& bounds) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  TRect r = bounds;
  TPoint offset = GetButtonGlyphOffset(button);
  if (s == nbsPressed) r = ShiftedRect(r, 1 + offset.X, 1 + offset.Y);
  TColor glyph = GetButtonGlyphColor(button);
  bool disabled = s == nbsDisabled || !ParentInfo()->Enabled();
  // A disabled arrow is filled with the row colour and looks hollow. The close cross is drawn from
  // the outline colour alone, so it just turns grey.
  DrawGlyph(canvas, button, r, disabled ? GetRowBackgroundColor() : glyph, glyph);
}

// ---- the ultra-flat painter ----------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCUltraFlatPainter)

TcxPCPainterClass TcxPCUltraFlatPainter::Class() {
  static const TcxPCUltraFlatPainterMeta meta;
  return &meta;
}

Integer TcxPCUltraFlatPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton button) {
  switch (button) {
    case nbGoDialog: return 11;
    case nbClose: return 14;
    default: return 15;
  }
}

Integer TcxPCUltraFlatPainter::GetButtonsDistance(TcxPCNavigatorButton a, TcxPCNavigatorButton b) {
  // One pixel keeps neighbouring frames apart, since in this look each button has a frame in every
  // state.
  return a == nbClose || b == nbClose ? 3 : 1;
}

TColor TcxPCUltraFlatPainter::GetButtonFaceColor(TcxPCNavigatorButton button) {
  switch (ParentInfo()->NavigatorButtonState(button)) {
    case nbsHotTrack: return clBtnFace;
    case nbsPressed: return clBtnShadow;
    default: return GetRowBackgroundColor();
  }
}

void TcxPCUltraFlatPainter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  TcxPCNavigatorButtonState s = ParentInfo()->NavigatorButtonState(button);
  // The frame is drawn in all states and only its colour changes, so the content area stays the
  // same size when the mouse moves over a button.
  canvas->DrawFrameSides(r, s == nbsHotTrack || s == nbsPressed ? clBlack : clBtnShadow, 1);
  r = GrowRect(r, -1, -1);
}

void TcxPCUltraFlatPainter::PaintButtonGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& r) {
  // Only a disabled control gets the engraved look. A single disabled button in an enabled control
  // is drawn flat in the shadow colour that GetButtonGlyphColor returns.
  if (!ParentInfo()->Enabled()) {
    DrawGlyph(canvas, button, ShiftedRect(r, 1, 1), clBtnHighlight, clBtnHighlight);
    DrawGlyph(canvas, button, r, clBtnShadow, clBtnShadow);
    return;
  }
  TColor glyph = GetButtonGlyphColor(button);
  DrawGlyph(canvas, button, r, glyph, glyph);
}

TRect TcxPCUltraFlatPainter::GetMainTabFocusRect(Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TRect r = tab->FullRect();
  TcxBorders sides = OuterSides(ParentInfo()->TabPosition(), tab->OnStartSide());
  // Moves in by one pixel on the outlined sides only, so the focus frame stays clear of the black
  // outline. The side open to the page has no outline to avoid.
  if (sides.Contains(bLeft)) ++r.Left;
  if (sides.Contains(bTop)) ++r.Top;
  if (sides.Contains(bRight)) --r.Right;
  if (sides.Contains(bBottom)) --r.Bottom;
  return r;
}

void TcxPCUltraFlatPainter::PaintMainTabOutline(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  canvas->DrawFrameSides(r, clBlack, 1, OuterSides(ParentInfo()->TabPosition(), tab->OnStartSide()), true);
}

void TcxPCUltraFlatPainter::PaintRowLines(TcxCanvas* canvas, const TRect& band, bool holdsMainTab, bool startSide) {
  // In the main tab's row the black line is the one next to the page and forms its edge. In other
  // rows it is the middle one, with face colour on both sides.
  static const TColor main[3] = {clBtnFace, clBtnFace, clBlack};
  static const TColor other[3] = {clBtnFace, clBlack, clBtnFace};
  const TColor* colors = holdsMainTab ? main : other;
  for (Integer i = 0; i < GetRowLineCount(); ++i)
    canvas->FillRectColor(RowLine(band, startSide, i), colors[std::min<Integer>(i, 2)]);
}

// ---- unit start ----------------------------------------------------------------------------

void InitializeCxPCPainters() {
  InitUnit(
      "cxPCPainters",
      [] {
        // The look-and-feel unit is initialised first, before any painter class is registered.
        InitializeCxLookAndFeels();
        ComputeLightFaceColor();
        RegisterPainterClass(TcxPCTabsPainter::Class());
        RegisterPainterClass(TcxPCButtonsPainter::Class());
        RegisterPainterClass(TcxPCFlatButtonsPainter::Class());
        RegisterPainterClass(TcxPCExtraFlatPainter::Class());
        RegisterPainterClass(TcxPCUltraFlatPainter::Class());
        RegisterPainterClass(TcxPCFlatPainter::Class());
        RegisterPainterClass(TcxPCOffice11Painter::Class());
        RegisterPainterClass(TcxPCSlantedPainter::Class());
        RegisterPainterClass(TcxPCOneNotePainter::Class());
        InitializeDxOffice11();
        // Has to follow the Office 11 start-up in the line above, as the scheme index is read from
        // there.
        cxPCCopyOffice11Colors(Office11SchemeIndex());
        gPaletteNotifier = new TcxPaletteChangedNotifier();
        // The notifier arrives with a handler of its own. It is copied by value, because the
        // property is overwritten next and the local variable ends with this function.
        auto copyColors = gPaletteNotifier->OnPaletteChanged;
        gPaletteNotifier->OnPaletteChanged = [copyColors] {
          // The light colour is refreshed before the original handler runs, so anything that
          // handler triggers sees the new value.
          ComputeLightFaceColor();
          copyColors();
        };
      },
      [] {
        // The notifier goes first, so no palette change can call the handler while the classes
        // below are being removed.
        if (gPaletteNotifier) gPaletteNotifier->Free();
        gPaletteNotifier = nullptr;
        // Classes are unregistered in the exact reverse of the order in which they were
        // registered; a new painter needs an entry in both lists.
        UnregisterPainterClass(TcxPCOneNotePainter::Class());
        UnregisterPainterClass(TcxPCSlantedPainter::Class());
        UnregisterPainterClass(TcxPCOffice11Painter::Class());
        UnregisterPainterClass(TcxPCFlatPainter::Class());
        UnregisterPainterClass(TcxPCUltraFlatPainter::Class());
        UnregisterPainterClass(TcxPCExtraFlatPainter::Class());
        UnregisterPainterClass(TcxPCFlatButtonsPainter::Class());
        UnregisterPainterClass(TcxPCButtonsPainter::Class());
        UnregisterPainterClass(TcxPCTabsPainter::Class());
      });
}

}  // namespace korvan
