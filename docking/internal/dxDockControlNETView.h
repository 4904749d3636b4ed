// The NET view of dock control frames: flat captions along the top, pale tab strips.
#pragma once

#include "docking/dxDockControl.h"

namespace korvan {

// Sizes and colours are answered by small virtual getters, apart from the drawing, so a derived
// view can change a colour and keep the layout. What is not overridden here answers as in
// TdxDockControlPainter.
class TdxDockControlNETPainter : public TdxDockControlPainter {
  KORVAN_CLASS(TdxDockControlNETPainter, TdxDockControlPainter)

 public:
  using TdxDockControlPainter::TdxDockControlPainter;
  void InitManagerFont(TdxDockingManager* manager) override;
  bool CanVerticalCaption() override { return false; }
  // The caption grows with the font and keeps 10 beyond it: a FontSize() of 13 gives a height of
  // 23.
  Integer GetCaptionHeight() override { return FontSize() + 10; }
  Integer GetSpareMetric() override { return 4; }
  Integer GetTabVertOffset() override { return 1; }
  Integer GetTabsHeight() override;
  Integer GetHideBarHeight() override;
  Integer GetHideBarWidth() override;

  TColor GetCaptionColor(bool active) override;
  TColor GetCaptionFontColor(bool active) override;
  // The strip, the hide bar and the inactive tabs take their colour from GetPaleColor(), which is
  // virtual, so one override of it moves them together.
  TColor GetTabsColor() override { return GetPaleColor(); }
  TColor GetHideBarColor() override { return GetPaleColor(); }
  // Only the active tab has the control's own colour; an inactive one has the colour of the strip
  // behind it and does not stand out by its fill.
  TColor GetTabColor(bool active) override { return active ? GetColor() : GetPaleColor(); }
  TColor GetTabFontColor(bool active) override;
  // The colour is the same for both states: an enabled button differs from a disabled one in the
  // shape DrawScrollArrow gives the arrow.
  TColor GetTabsScrollButtonsSignColor(bool enabled) override { return DarkColor(GetColor()); }

  void DrawBorder(TCanvas* canvas, TRect r) override;
  void DrawCaption(TCanvas* canvas, TRect r, bool active) override;
  void DrawCaptionText(TCanvas* canvas, TRect r, bool active) override;
  void DrawCaptionButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot) override;
  void DrawCaptionCloseButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot, bool switched) override;
  void DrawCaptionHideButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot, bool switched) override;
  void DrawCaptionMaximizeButton(TCanvas* canvas, TRect r, bool active, bool down, bool hot, bool switched) override;
  void DrawTabs(TCanvas* canvas, TRect r, TRect activeTabRect, TdxTabContainerTabsPosition position) override;
  void DrawTab(TCanvas* canvas, TdxCustomDockControl* control, TRect r, bool active,
               TdxTabContainerTabsPosition position) override;
  void DrawTabsScrollButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                            TdxTabContainerTabsPosition position) override;
  void DrawTabsScrollRightButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                 TdxTabContainerTabsPosition position) override;
  void DrawTabsScrollLeftButton(TCanvas* canvas, TRect r, bool down, bool hot, bool enabled,
                                TdxTabContainerTabsPosition position) override;
  void DrawHideBar(TCanvas* canvas, TRect r, TdxAutoHidePosition position) override;
  void DrawHideBarButton(TCanvas* canvas, TdxCustomDockControl* control, TRect r,
                         TdxAutoHidePosition position) override;

  // A pale tone of the colour: every channel shifted so that the largest reaches 255.
  virtual TColor GetPaleColor();
  // Static, so a colour can be converted without a painter at hand. By the shift described above,
  // RGB (200, 180, 150) moves by 55 to (255, 235, 205).
  static TColor PaleColorOf(TColor c);

 protected:
  // The arrow of a scroll button: filled when enabled, outlined when not.
  void DrawScrollArrow(TCanvas* canvas, TRect r, bool right, bool enabled);
  // The strip along a hide bar's outer edge, then excluded from clipping.
  TRect HideBarEdgeStrip(TRect r, TdxAutoHidePosition position);
};

}  // namespace korvan
