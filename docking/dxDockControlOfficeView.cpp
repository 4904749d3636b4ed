// The Office view: the NET view drawn in the Office11 scheme colours, with gradients.
#include "docking/internal/dxDockControlOfficeView.h"

#include "foundation/dxOffice11.h"
#include "user/Windows.h"

namespace korvan {

// Paints the NET layout from the Office11 colour set, with gradients in place of many plain fills.
// The constructor acquires that set and the destructor releases it; the painter keeps no copies
// and reads the colours at each draw, so a rebuild shows at the next paint. Parts not replaced
// here, such as the close and hide signs, run the inherited code on top of this class's button
// background and colours.
KORVAN_IMPLEMENT_CLASS(TdxDockControlOfficePainter)

TdxDockControlOfficePainter::TdxDockControlOfficePainter(TdxCustomDockControl* owner)
    : TdxDockControlNETPainter(owner) {
  AcquireOffice11Colors();
}

TdxDockControlOfficePainter::~TdxDockControlOfficePainter() { ReleaseOffice11ColorSet(); }

void TdxDockControlOfficePainter::RefreshColors() { RebuildOffice11Colors(); }

TColor TdxDockControlOfficePainter::GetFrameColor() { return Office11CaptionColor; }

TColor TdxDockControlOfficePainter::GetCaptionColor(bool active) {
  return active ? Office11ActiveCaptionColor : Office11CaptionColor;
}

TColor TdxDockControlOfficePainter::GetCaptionFontColor(bool active) {
  return active ? Office11ActiveCaptionTextColor : Office11CaptionTextColor;
}

TColor TdxDockControlOfficePainter::GetCaptionSignColor(bool active, bool down, bool hot) {
  // A hot button has a light or pressed gradient behind its sign instead of the caption colour, so
  // the sign takes the inactive text colour there, even on an active caption.
  return GetCaptionFontColor(active && !hot);
}

TColor TdxDockControlOfficePainter::GetTabsScrollButtonsColor() { return Office11BackColor2; }

void TdxDockControlOfficePainter::DrawBorder(TCanvas* canvas, TRect r) {
  Integer bw = GetBorderWidth();
  HDC dc = canvas->Handle();
  FillRect(canvas, Rect(r.Left, r.Top, r.Right, r.Top + bw), Office11CaptionColor);
  FillRect(canvas, Rect(r.Left, r.Bottom - bw, r.Right, r.Bottom), Office11FrameColor);
  // The side strips run the full height and are painted last, so they own the corners. Their
  // gradient starts in the top strip's colour and ends in the bottom strip's, which leaves no
  // seam.
  FillGradientRect(dc, Rect(r.Left, r.Top, r.Left + bw, r.Bottom), Office11CaptionColor, Office11FrameColor, false);
  FillGradientRect(dc, Rect(r.Right - bw, r.Top, r.Right, r.Bottom), Office11CaptionColor, Office11FrameColor, false);
  if (DockControl() && DockControl()->AutoHide()) DrawColorEdge(canvas, r, 64, 0, Office11FrameColor);
}

// Only the pressed and hot states get a gradient and the highlight frame. The early return leaves
// the caption visible in the idle state, and also when the button is down but the pointer has left
// it.
void TdxDockControlOfficePainter::DrawCaptionButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot) {
  HDC dc = canvas->Handle();
  if (down && hot)
    FillGradientRect(dc, r, Office11PressedColor1, Office11PressedColor2, false);
  else if (hot)
    FillGradientRect(dc, r, Office11HotColor1, Office11HotColor2, false);
  else
    return;
  FrameOffice11HighlightRect(dc, r);
}

// The qualified call steps over the NET version and its outline frames.
void TdxDockControlOfficePainter::DrawCaptionMaximizeButton(TCanvas* canvas, TRect r, bool active, bool down,
                                                            bool hot, bool switched) {
  // The standard view's triangles, in the Office sign colour with the pressed shift.
  TdxDockControlPainter::DrawCaptionMaximizeButton(canvas, r, active, down, hot, switched);
}

void TdxDockControlOfficePainter::DrawClient(TCanvas* canvas, TRect r) {
  FillGradientRect(canvas->Handle(), r, Office11BackColor1, Office11BackColor2, false);
}

void TdxDockControlOfficePainter::DrawTabs(TCanvas* canvas, TRect r, TRect activeTabRect,
                                           TdxTabContainerTabsPosition position) {
  FillGradientRect(canvas->Handle(), r, Office11BackColor1, Office11BackColor2, false);
  if (position == tctpTop) {
    DrawColorEdge(canvas, Rect(r.Left, r.Top, r.Right, activeTabRect.Bottom), 8, 0, Office11SelectedColor);
    // An active top tab's gradient ends in this same colour, so tab and band run together. For
    // bottom tabs the band takes the gradient's first colour, Office11HotColor1, for the same
    // reason.
    FillRect(canvas, Rect(r.Left, activeTabRect.Bottom, r.Right, r.Bottom), Office11HotColor2);
  } else {
    DrawColorEdge(canvas, Rect(r.Left, activeTabRect.Top, r.Right, r.Bottom), 2, 0, Office11SelectedColor);
    FillRect(canvas, Rect(r.Left, r.Top, r.Right, activeTabRect.Top), Office11HotColor1);
  }
}

void TdxDockControlOfficePainter::DrawTab(TCanvas* canvas, TdxCustomDockControl* control, TRect r, bool active,
                                          TdxTabContainerTabsPosition position) {
  if (active) {
    FillGradientRect(canvas->Handle(), r, Office11HotColor1, Office11HotColor2, false);
    DrawColorEdge(canvas, r, position == tctpTop ? 20 : 33, 0, Office11SelectedColor);
  } else {
    // A two-tone separator just right of the tab. For a tab (10, 0, 60, 20) the first line is x 60
    // from y 3 to 16, the second x 61 from y 4 to 17.
    TRect s = Rect(r.Left - 1, r.Top + 3, r.Right + 1, r.Bottom - 3);
    DrawColorEdge(canvas, s, 4, 0, Office11TabSeparatorColor1);
    DrawColorEdge(canvas, Rect(s.Left + 1, s.Top + 1, s.Right + 1, s.Bottom + 1), 4, 0, Office11TabSeparatorColor2);
  }
  DrawTabContent(canvas, control, r, active, position);
}

void TdxDockControlOfficePainter::DrawHideBar(TCanvas* canvas, TRect r, TdxAutoHidePosition position) {
  HDC dc = canvas->Handle();
  TRect strip = HideBarEdgeStrip(r, position);
  // Side bars take the flat colour that the top and bottom gradients have at that end:
  // Office11BackColor2 on the left, Office11BackColor1 on the right. The bars therefore match
  // where they meet, and the strips follow the same scheme.
  switch (position) {
    case ahpLeft:
      FillRect(canvas, r, Office11BackColor2);
      FillRect(canvas, strip, Office11DockColor1);
      break;
    case ahpRight:
      FillRect(canvas, r, Office11BackColor1);
      FillRect(canvas, strip, Office11DockColor2);
      break;
    default:
      FillGradientRect(dc, r, Office11BackColor2, Office11BackColor1, true);
      FillGradientRect(dc, strip, Office11DockColor1, Office11DockColor2, true);
      break;
  }
  ExcludeClipRect(dc, strip.Left, strip.Top, strip.Right, strip.Bottom);
}

void TdxDockControlOfficePainter::DrawHideBarButton(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                                                    TdxAutoHidePosition position) {
  static const Integer sides[] = {34, 33, 24, 20};
  TRect fill = r;
  // A tab container's button: only the active child's part.
  if (auto* tc = dynamic_cast<TdxTabContainerDockSite*>(control); tc && tc->ActiveChild()) {
    bool vertical = position == ahpLeft || position == ahpRight;
    Integer length = HideBarSectionLength(position), a = tc->ActiveChild()->DockIndex();
    // Cuts off one section for each valid child before and after the active one, and must agree
    // with the layout in DrawHideBarButtonContent. On a side bar with sections of 24 and r from 0
    // to 200, three valid children with the middle one active leave 24 to 176.
    for (Integer i = 0; i < tc->ChildCount(); ++i) {
      if (i == a || !tc->IsValidChild(tc->Children(i))) continue;
      if (i < a)
        (vertical ? fill.Top : fill.Left) += length;
      else
        (vertical ? fill.Bottom : fill.Right) -= length;
    }
  }
  HDC dc = canvas->Handle();
  switch (position) {
    case ahpLeft: FillGradientRect(dc, fill, Office11ButtonColor2, Office11ButtonColor1, true); break;
    case ahpTop: FillGradientRect(dc, fill, Office11ButtonColor2, Office11ButtonColor1, false); break;
    case ahpRight: FillGradientRect(dc, fill, Office11ButtonColor1, Office11ButtonColor2, true); break;
    default: FillGradientRect(dc, fill, Office11ButtonColor1, Office11ButtonColor2, false); break;
  }
  // Drawn after the gradient, which would cover it, and around the whole button, not just the
  // active part.
  DrawColorEdge(canvas, r, sides[position], 0, Office11SelectedColor);
  DrawHideBarButtonContent(canvas, control, r, position);
}

}  // namespace korvan
