// The Office11 painter, the page control's Office11 colours and the palette notifier.
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxOffice11.h"
#include "pagecontrol/internal/cxPCPainters.h"

namespace korvan {

namespace {

// Shared by all Office11 painters. Border and BackgroundLight both being zero marks the table as
// not yet loaded.
TcxPCOffice11Colors gColors{};

class TcxPCOffice11PainterMeta : public TcxPCPainterMeta {
 public:
  const char* ClassName() const override { return "TcxPCOffice11Painter"; }
  TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TcxPCOffice11Painter(control); }
  TcxPCStyleID GetStyleID() const override { return 8; }
  String GetStyleName() const override { return "Office11"; }
  // A null look and feel, or one without an effective painter, gives false.
  bool IsDefaultForLookAndFeel(TcxLookAndFeel* lookAndFeel) const override {
    TcxCustomLookAndFeelPainterClass p = lookAndFeel ? lookAndFeel->EffectivePainter() : nullptr;
    return p && p->PainterStyle() == lfsOffice11;
  }
};

// The named schemes (blue, olive, silver); scheme 0 is derived from the system colours.
const TcxPCOffice11Colors kSchemes[3] = {
    {TColor(RGB(227, 239, 255)), TColor(RGB(175, 210, 255)), TColor(RGB(255, 255, 255)),
     TColor(RGB(204, 225, 252)), TColor(RGB(59, 97, 156)), TColor(RGB(106, 140, 203))},
    {TColor(RGB(244, 247, 222)), TColor(RGB(209, 222, 173)), TColor(RGB(255, 255, 255)),
     TColor(RGB(236, 236, 207)), TColor(RGB(96, 128, 88)), TColor(RGB(96, 128, 88))},
    {TColor(RGB(243, 244, 250)), TColor(RGB(189, 189, 211)), TColor(RGB(255, 255, 255)),
     TColor(RGB(227, 227, 239)), TColor(RGB(124, 124, 148)), TColor(RGB(110, 109, 143))},
};

}  // namespace

// Loads the table on first use. The result refers to the shared table, so a later
// cxPCCopyOffice11Colors call changes the colours seen through a reference that is still held.
const TcxPCOffice11Colors& cxPCOffice11Colors() {
  if (gColors.Border == 0 && gColors.BackgroundLight == 0) cxPCCopyOffice11Colors(Office11SchemeIndex());
  return gColors;
}

// Indexes 1 to 3 select a fixed scheme, so 2 takes kSchemes[1], the olive one. Any other index,
// negative ones included, falls through to the system colours.
void cxPCCopyOffice11Colors(Integer index) {
  if (index >= 1 && index <= 3) {
    gColors = kSchemes[index - 1];
    return;
  }
  ComputeOffice11Colors();
  // System colours such as clWindow are resolved to plain RGB here, so the table is a snapshot
  // that does not follow later system colour changes by itself.
  auto rgb = [](TColor c) { return TColor(ColorToRGB(c)); };
  gColors = {rgb(Office11LightFaceColor), rgb(Office11DarkFaceColor), rgb(clWindow),
             rgb(Office11LightFaceColor), rgb(clBtnShadow),           rgb(Office11DarkFaceColor)};
}

KORVAN_IMPLEMENT_CLASS(TcxPaletteChangedNotifier)

TcxPaletteChangedNotifier::TcxPaletteChangedNotifier() : TcxSystemPaletteChangedNotifier(nullptr) {
  // Rebuilds the snapshot when the palette changes; the lazy load in cxPCOffice11Colors would not,
  // because the table is already filled by then.
  OnPaletteChanged = [] { cxPCCopyOffice11Colors(Office11SchemeIndex()); };
}

// ---- the Office11 painter ------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxPCOffice11Painter)

TcxPCPainterClass TcxPCOffice11Painter::Class() {
  // A single static descriptor gives the class one lasting address, which the factory relies on
  // when it compares pointers to detect duplicates.
  static const TcxPCOffice11PainterMeta meta;
  return &meta;
}

// Both insets shorten the separator across the strip, and a negative one lengthens it. For a tab
// 20 thick, the dark line covers 0 to 18 in the default case and 3 to 21 for bottom or right tabs.
void TcxPCOffice11Painter::GetSeparatorInsets(Integer& start, Integer& end) {
  TcxTabPosition tp = ParentInfo()->TabPosition();
  if (tp == tpBottom || tp == tpRight) {
    start = 3;
    end = -1;
  } else {
    start = 0;
    end = 2;
  }
}

// Only a gradient over the client area depends on the page's size. With either option off the area
// has one flat colour, and old pixels stay valid after a resize.
bool TcxPCOffice11Painter::NeedsRedrawOnResize() {
  TcxPCOptions o = ParentInfo()->Options();
  return o.Contains(pcoGradient) && o.Contains(pcoGradientClientArea);
}

TRect TcxPCOffice11Painter::GetPageClientRect() {
  TRect r = TcxPCUltraFlatPainter::GetPageClientRect();
  if (ParentInfo()->TabAreasOnBothSides() && !HasFrame()) --r.Bottom;
  return r;
}

// Without pcoGradient the pair is reduced to its even mix, so callers always pass both colours and
// need not check the option.
void TcxPCOffice11Painter::FillWithPair(TcxCanvas* canvas, const TRect& r, TColor light, TColor dark) {
  if (r.IsEmpty()) return;
  if (!ParentInfo()->Options().Contains(pcoGradient)) {
    canvas->FillRectColor(r, MixColorsByPercent(light, dark, 50));
    return;
  }
  FillGradientRect(canvas->DeviceContext(), r, light, dark, IsVerticalStrip());
}

void TcxPCOffice11Painter::PaintPageClientArea(TcxCanvas* canvas, const TRect& r) {
  TWinControl* page = ParentInfo()->PageOfMainTab();
  auto* control = dynamic_cast<TControl*>(page);
  // A page with its own colour takes precedence over the scheme. With no page the cast yields
  // null, and the scheme's background is painted.
  if (control && !control->ParentColor()) {
    canvas->FillRectColor(r, ParentInfo()->PageColor(page));
    return;
  }
  const TcxPCOffice11Colors& c = cxPCOffice11Colors();
  TcxPCOptions o = ParentInfo()->Options();
  if (o.Contains(pcoGradient) && o.Contains(pcoGradientClientArea))
    FillGradientRect(canvas->DeviceContext(), r, c.BackgroundLight, c.BackgroundDark, IsVerticalStrip());
  else
    canvas->FillRectColor(r, MixColorsByPercent(c.BackgroundLight, c.BackgroundDark, 50));
}

void TcxPCOffice11Painter::FillTabBackground(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  const TcxPCOffice11Colors& c = cxPCOffice11Colors();
  // A negative index stands for the strip itself rather than a tab; PaintButtonBackground passes
  // -1 for this reason.
  if (visibleIndex < 0) {
    FillWithPair(canvas, r, c.BackgroundLight, c.BackgroundDark);
    return;
  }
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  TColor own = GetTabColor(visibleIndex);
  if (tab->Highlighted() || own != clDefault) {
    // A tab with its own colour: filled plainly and outlined in the background pair.
    canvas->FillRectColor(r, GetTabBackgroundColor(visibleIndex));
    // The main tab is left out because its border comes from PaintMainTabOutline.
    if (visibleIndex != ParentInfo()->MainTabVisibleIndex())
      canvas->DrawTwoColorFrame(r, c.BackgroundLight, c.BackgroundDark);
    return;
  }
  if (visibleIndex == ParentInfo()->MainTabVisibleIndex())
    FillWithPair(canvas, r, c.MainTabLight, c.MainTabDark);
  else
    FillWithPair(canvas, r, c.BackgroundLight, c.BackgroundDark);
}

void TcxPCOffice11Painter::PaintTabBackgroundToBitmap(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  // Captions and rotated images lie on the tab's own fill: the tab's gradient is drawn into the
  // bitmap at the place the bitmap takes on the tab, in the bitmap's (unrotated) axes.
  const TcxPCOffice11Colors& c = cxPCOffice11Colors();
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // Tabs with a plain colour leave the bitmap untouched here, matching the branch of
  // FillTabBackground that uses no gradient.
  if (tab->Highlighted() || GetTabColor(visibleIndex) != clDefault || r.IsEmpty()) return;
  bool main = visibleIndex == ParentInfo()->MainTabVisibleIndex();
  TColor light = main ? c.MainTabLight : c.BackgroundLight, dark = main ? c.MainTabDark : c.BackgroundDark;
  if (!ParentInfo()->Options().Contains(pcoGradient)) {
    canvas->FillRectColor(r, MixColorsByPercent(light, dark, 50));
    return;
  }
  // The gradient must span the full tab, not just the text, or its shades would not meet those
  // already painted around the bitmap.
  TRect full = tab->FullRect(), text = ImageAndTextInfo().TextRect;
  HDC dc = canvas->DeviceContext();
  if (!IsVerticalText()) {
    // Bitmap point (0, 0) is the text's top left corner. With the tab at (10, 5) and the text at
    // (16, 8), the gradient starts at (-6, -3).
    FillGradientRect(dc, ShiftedRect(full, -text.Left, -text.Top), light, dark, IsVerticalStrip());
    return;
  }
  bool topToBottom = IsTopToBottomText();
  if (IsVerticalStrip()) {
    // Across the strip (client x) runs along the bitmap's y.
    Integer y0 = topToBottom ? -(full.Right - text.Right) : -(text.Left - full.Left);
    TRect g(r.Left, y0, r.Right, y0 + full.Width());
    // For top to bottom text the bitmap's y runs against client x, so the colours are swapped to
    // keep the light end at the tab's left.
    FillGradientRect(dc, g, topToBottom ? dark : light, topToBottom ? light : dark, false);
  } else {
    // Client y runs along the bitmap's x.
    Integer x0 = topToBottom ? -(text.Top - full.Top) : -(full.Bottom - text.Bottom);
    TRect g(x0, r.Top, x0 + full.Height(), r.Bottom);
    FillGradientRect(dc, g, topToBottom ? light : dark, topToBottom ? dark : light, true);
  }
}

void TcxPCOffice11Painter::PaintMainTabOutline(TcxCanvas* canvas, Integer visibleIndex, const TRect& r) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  // The side facing the page is left out of the frame, so the main tab opens into its page; a top
  // tab, for example, has no bottom line.
  canvas->DrawFrameSides(r, cxPCOffice11Colors().Border, 1, TcxBorders(cxBordersAll) - [&] {
    switch (cxPCTabSide(Control(), tab)) {
      case tpTop: return TcxBorders{bBottom};
      case tpBottom: return TcxBorders{bTop};
      case tpLeft: return TcxBorders{bRight};
      default: return TcxBorders{bLeft};
    }
  }(), true);
}

void TcxPCOffice11Painter::PaintTabSeparator(TcxCanvas* canvas, Integer visibleIndex) {
  TcxTab* tab = ParentInfo()->VisibleTabs(visibleIndex);
  Integer start, end;
  GetSeparatorInsets(start, end);
  bool reversed = Control()->IsTabsReversed();
  // The separator is two pixels wide and lies just past the tab's end in layout direction. With an
  // origin of 100 and a length of 60 it takes 160 and 161, or 98 and 99 when the tabs are
  // reversed.
  Integer along = reversed ? tab->LayoutOrigin.X - 2 : tab->LayoutOrigin.X + tab->Length();
  TRect area = tab->OnStartSide() ? ParentInfo()->StartTabArea() : ParentInfo()->EndTabArea();
  const TcxPCOffice11Colors& c = cxPCOffice11Colors();
  // The dark line, then the light one a pixel further along and across.
  for (Integer i = 0; i < 2; ++i) {
    TRect r = StripRect(along + i, tab->LayoutOrigin.Y + start + i, along + i + 1,
                        tab->LayoutOrigin.Y + tab->Thickness() - end + i);
    // Clipping to the tab's own area keeps the separator of a partly scrolled tab from spilling
    // over its neighbours, such as the buttons.
    IntersectRectsOrEmpty(r, r, area);
    if (r.IsEmpty()) continue;
    canvas->FillRectColor(r, i == 0 ? c.Separator : clWhite);
    // Excluding the line from the clip region protects it from whatever is painted on this canvas
    // afterwards.
    canvas->ExcludeFromClip(r);
  }
}

void TcxPCOffice11Painter::PaintRowLines(TcxCanvas* canvas, const TRect& band, bool, bool startSide) {
  canvas->FillRectColor(RowLine(band, startSide, 0), cxPCOffice11Colors().Border);
}

void TcxPCOffice11Painter::PaintButtonBackground(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  const TcxPCOffice11Colors& c = cxPCOffice11Colors();
  switch (ParentInfo()->NavigatorButtonState(button)) {
    case nbsHotTrack: FillWithPair(canvas, r, c.MainTabLight, c.MainTabDark); break;
    case nbsPressed:
      FillWithPair(canvas, r, ColorToRGB(Office11PressedFaceColor), ColorToRGB(Office11PressedFaceDarkColor));
      break;
    // Buttons neither hot nor pressed, disabled ones included, take the strip's background and so
    // blend into it.
    default: FillTabBackground(canvas, -1, r); break;
  }
}

void TcxPCOffice11Painter::PaintButtonFrame(TcxCanvas* canvas, TcxPCNavigatorButton button, TRect& r) {
  bool disabled = ParentInfo()->NavigatorButtonState(button) == nbsDisabled || !ParentInfo()->Enabled();
  canvas->DrawFrameSides(r, disabled ? ColorToRGB(Office11DisabledGlyphColor) : cxPCOffice11Colors().Border, 1);
  // The rectangle is passed by reference and shrinks by the one-pixel frame on each side, leaving
  // the caller with the interior.
  r = GrowRect(r, -1, -1);
}

TColor TcxPCOffice11Painter::GetButtonGlyphColor(TcxPCNavigatorButton button) {
  // A disabled control greys its glyphs even if the button's own state is not disabled, by the
  // same test as PaintButtonFrame, so frame and glyph agree.
  bool disabled = ParentInfo()->NavigatorButtonState(button) == nbsDisabled || !ParentInfo()->Enabled();
  return disabled ? ColorToRGB(Office11DisabledGlyphColor) : ColorToRGB(Office11TextColor);
}

void TcxPCOffice11Painter::PaintButtonGlyph(TcxCanvas* canvas, TcxPCNavigatorButton button, const TRect& r) {
  TColor glyph = GetButtonGlyphColor(button);
  DrawGlyph(canvas, button, r, glyph, glyph);
}

}  // namespace korvan
