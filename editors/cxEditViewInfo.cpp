// The edit view info: paints an editor or a cell (border, background, buttons), hit-tests its
// buttons and computes what changed between two calculations.
#include "editors/cxEdit.h"

#include <algorithm>

#include "editors/cxEditPaintUtils.h"
#include "foundation/cxContainer.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxUxTheme.h"
#include "gdi/Gdi.h"
#include "rtl/Finally.h"
#include "user/WinUser.h"

namespace korvan {

// Turns a calculated editor or cell layout into pixels and compares two such layouts so that only
// what differs is repainted. Painting enters through PaintTo and reaches PaintEditViewBackground,
// which draws border and fill and then has the view info draw its buttons; a button goes through
// border, background and symbol, and hooks can take over the stages before the symbol. Rectangles,
// states and colours live in the view info and its button objects, so they must be calculated
// before painting. The comparison side copies a layout, then checks a later one against it, either
// building a region or invalidating the window directly.
KORVAN_IMPLEMENT_CLASS(TcxEditButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomEditViewInfo)

namespace {

// Nothing is clamped: a rectangle narrower than twice dx, or lower than twice dy, comes out
// inverted. Deflating (0,0,3,10) by 2 gives Left 2 and Right 1.
TRect Deflated(const TRect& r, Integer dx, Integer dy) {
  return TRect(r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy);
}

TRect Moved(const TRect& r, Integer dx, Integer dy) {
  return TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
}

}  // namespace

// ---- button view info -----------------------------------------------------------------------------

void TcxEditButtonViewInfo::Assign(TPersistent* source) {
  // Copies just the fields that comparing and repainting need, not the caption, glyph or kind. A
  // source of another type, or null, goes to the base class.
  auto* other = dynamic_cast<TcxEditButtonViewInfo*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  NativeState = other->NativeState;
  BackgroundColor = other->BackgroundColor;
  Bounds = other->Bounds;
  Style = other->Style;
  State = other->State;
}

// A null button counts as different. Bounds is left out on purpose of the test, so equality here
// speaks of appearance and says nothing about position.
bool TcxEditButtonViewInfo::SameLook(const TcxEditButtonViewInfo* other) const {
  return other && Style == other->Style && State == other->State &&
         BackgroundColor == other->BackgroundColor && NativeState == other->NativeState;
}

// Gives the button's present Bounds as a whole or an empty region; there is no finer split by
// border or symbol.
TcxRegion* TcxEditButtonViewInfo::ChangedRegion(TcxEditButtonViewInfo* other) {
  return SameLook(other) ? TcxRegion::CreateEmpty() : TcxRegion::CreateFromRect(Bounds);
}

// Invalidates through the window instead of building a region. True means the look differs, even
// when the control has no handle yet and nothing could be invalidated.
bool TcxEditButtonViewInfo::Repaint(TWinControl* control, TcxEditButtonViewInfo* other,
                                    const TPoint& offset) {
  if (SameLook(other)) return false;
  if (control && control->HandleAllocated()) {
    // InvalidateRect wants client coordinates, so the offset carries Bounds there when the view
    // info is laid out from another origin.
    const TRect r = Moved(Bounds, offset.X, offset.Y);
    InvalidateRect(control->Handle(), &r, HasBackground);
  }
  return true;
}

// ---- button metrics ------------------------------------------------------------------------------

Integer ButtonContentVerticalOffset(TcxCanvas*, TcxEditButtonStyle style, bool native) {
  if (native && CanPaintNatively(true, tcButton)) return 4;  // no visual styles here: a guess
  switch (style) {
    case btsDefault: return 0;
    case bts3D: return 4;
    default: return 2;
  }
}

Integer EditButtonWidth(TcxCanvas* canvas, TcxEditButtonViewInfo* button) {
  // Either theme class being available is enough for the wider native margins, whichever of the
  // two the button is later drawn with.
  const bool native = button->NativeStyle && (CanPaintNatively(true, tcComboBox) ||
                                              CanPaintNatively(true, tcButton));
  const Integer margins = native ? 6 : 4;
  // An explicit width wins over the content but never drops below the margins: a Width of 3
  // becomes 4 without native style and 6 with it.
  if (button->Width >= 1) return std::max(button->Width, margins);
  const Integer scroll = GetSystemMetrics(SM_CYHSCROLL);
  if (button->Kind == bkGlyph && IsGlyphAssigned(button->Glyph))
    return button->Glyph->Width() + margins;
  if (button->Kind == bkText) {
    // Without a canvas the caption counts as 0 wide. With a caption of 30 and margins of 4 the
    // result is 37, unless the scroll bar metric is larger.
    const Integer caption = canvas ? canvas->MeasureTextWidth(button->VisibleCaption) : 0;
    return std::max(scroll, margins + caption + 3);
  }
  // Reached by the other kinds and by a glyph button that has no glyph assigned, so such a button
  // still gets a usable width.
  return scroll;
}

// Must run after State, NativeStyle and ComboLook are set and before painting. NativePart 0 is the
// signal for "not themed": the drawing code then falls back to the border style even if
// NativeStyle is on.
void CalculateNativeButtonState(TcxEditButtonViewInfo* button) {
  // Reset first, because the two early returns below must not leave values from an earlier
  // calculation behind.
  button->NativePart = 0;
  button->NativeState = 0;
  button->PartiallyTransparent = false;
  if (!button->NativeStyle) return;
  const TdxThemeClass cls = button->ComboLook ? tcComboBox : tcButton;
  if (OpenThemeCached(cls) == 0) return;
  button->NativePart = 1;
  switch (button->State) {
    case ebsDisabled: button->NativeState = 4; break;
    case ebsPressed: button->NativeState = 3; break;
    case ebsSelected: button->NativeState = 2; break;
    default: button->NativeState = 1; break;
  }
  // PaintEditViewBackground reads this flag to decide whether the editor's background has to be
  // painted beneath the buttons.
  button->PartiallyTransparent =
      UxIsThemeBackgroundPartiallyTransparent(OpenThemeCached(cls), 1, button->NativeState);
}

// ---- view info ------------------------------------------------------------------------------------

TcxCustomEditViewInfo::TcxCustomEditViewInfo() = default;
TcxCustomEditViewInfo::~TcxCustomEditViewInfo() = default;

// Keeps the objects that stay in range and adds or drops at the end only, so surviving buttons
// retain their state. The count must be zero or more.
void TcxCustomEditViewInfo::SetButtonCount(Integer count) {
  while (Integer(Buttons.size()) > count) Buttons.pop_back();
  while (Integer(Buttons.size()) < count) Buttons.push_back(MakeOwned<TcxEditButtonViewInfo>());
}

// The hooks share one pattern: handled starts false, so having no handler means default drawing.
// They are also called with a null canvas merely to ask whether the handler would draw, so a
// handler must set handled without touching the canvas in that case.
bool TcxCustomEditViewInfo::DoDrawBackground(TcxCanvas* canvas) {
  bool handled = false;
  if (OnDrawBackground) OnDrawBackground(this, canvas, handled);
  return handled;
}

bool TcxCustomEditViewInfo::DoDrawButton(TcxCanvas* canvas, Integer index) {
  bool handled = false;
  if (OnDrawButton) OnDrawButton(this, canvas, index, handled);
  return handled;
}

bool TcxCustomEditViewInfo::DoDrawButtonBackground(TcxCanvas* canvas, const TRect& r, Integer index) {
  bool handled = false;
  if (OnDrawButtonBackground) OnDrawButtonBackground(this, canvas, r, index, handled);
  return handled;
}

// The handler may also change content, which then becomes the area the symbol is drawn in.
bool TcxCustomEditViewInfo::DoDrawButtonBorder(TcxCanvas* canvas, Integer index,
                                               const TRect& bounds, TRect& content) {
  bool handled = false;
  if (OnDrawButtonBorder) OnDrawButtonBorder(this, canvas, index, bounds, content, handled);
  return handled;
}

// State is passed by reference and stays as the caller set it when no handler is attached.
void TcxCustomEditViewInfo::DoGetButtonState(Integer index, TcxEditButtonState& state) {
  if (OnGetButtonState) OnGetButtonState(this, index, state);
}

// Asks the three button hooks in turn with a null canvas and stops at the first that claims the
// part. An index out of range is still passed on, with empty bounds.
bool TcxCustomEditViewInfo::IsPartCustomDrawn(Integer index) {
  TRect content;
  const TRect bounds = index >= 0 && index < Integer(Buttons.size()) ? Buttons[size_t(index)]->Bounds
                                                                     : TRect();
  return DoDrawButton(nullptr, index) || DoDrawButtonBackground(nullptr, bounds, index) ||
         DoDrawButtonBorder(nullptr, index, bounds, content);
}

// Picks the way DrawBackgroundPart fills: 0 the hook, 1 the complete editor background, 2 nothing,
// 3 the plain fill colour, 4 the parent as seen under the control, 5 the parent's themed
// background. For a standalone editor transparency is tested first, so it wins over the parent's
// theme.
Integer TcxCustomEditViewInfo::GetBackgroundMode() {
  if (InPlace) {
    if (DoDrawBackground(nullptr)) return 0;
    return Transparent ? 2 : 3;
  }
  if (Transparent || EditTransparent || (Edit && Edit->IsTransparent())) return 4;
  if (Edit && Edit->UsesParentThemeBackground()) return 5;
  return UsesTheme ? 3 : 1;
}

void TcxCustomEditViewInfo::DrawBackgroundPart(TcxCanvas* canvas, const TRect& r,
                                               const TRect& excluded, bool keep_excluded) {
  canvas->PushDeviceState();
  // With keep_excluded set, the excluded area is painted like the rest; otherwise it is clipped
  // out and keeps its pixels.
  if (!keep_excluded && !excluded.IsEmpty()) canvas->ExcludeFromClip(excluded);
  switch (GetBackgroundMode()) {
    case 0:
      // The hook is not told the rectangle, so the clip is what confines it to r.
      canvas->IntersectClip(r);
      DoDrawBackground(canvas);
      break;
    // This path repaints the editor as a whole, not just r, and ends by drawing the buttons too.
    case 1: PaintEditViewBackground(canvas, this, true, 0); break;
    case 3: FillRectWithColor(canvas, r, FillColor); break;
    case 4:
      if (Edit) PaintParentUnderControl(Edit, canvas, r, true);
      break;
    case 5:
      if (Edit) PaintControlParentBackground(Edit, canvas, r);
      break;
    default: break;  // transparent: the owner paints what lies under it
  }
  canvas->PopDeviceState();
}

// OnPaint runs first, so the editor is painted over whatever the handler draws.
void TcxCustomEditViewInfo::PaintTo(TcxCanvas* canvas) {
  if (OnPaint) OnPaint(this, canvas);
  DrawEditor(canvas);
}

void TcxCustomEditViewInfo::DrawEditor(TcxCanvas* canvas) {
  PaintEditViewBackground(canvas, this, true, 0);
}

void TcxCustomEditViewInfo::DrawButtons(TcxCanvas* canvas) {
  // The flag stops recursion: a button hook that repaints the background through
  // PaintEditViewBackground would otherwise come back here and start the buttons again.
  if (paintingButtons_ || (Edit && Edit->PaintsOwnButtons(canvas->DeviceContext()))) return;
  paintingButtons_ = true;
  {
    // Clears the flag even if a hook throws; left set, it would suppress all later button painting
    // of this view info.
    Finally restore{[&] { paintingButtons_ = false; }};
    for (Integer i = 0; i < Integer(Buttons.size()); ++i) DrawButton(canvas, i);
  }
}

void TcxCustomEditViewInfo::DrawButton(TcxCanvas* canvas, Integer index) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  // Set before the visibility test, so hidden buttons carry the current fill colour as well and
  // SameLook compares up-to-date values.
  b->BackgroundColor = FillColor;
  if (b->VisibleBounds.IsEmpty()) return;
  // A clip is needed only when part of the button is cut off; a fully visible button skips the
  // save and restore.
  const bool clip = b->Bounds != b->VisibleBounds;
  if (clip) {
    canvas->PushDeviceState();
    canvas->IntersectClip(b->VisibleBounds);
  }
  if (!DoDrawButton(canvas, index)) PaintButtonAt(canvas, index);
  if (clip) canvas->PopDeviceState();
}

void TcxCustomEditViewInfo::PaintButtonAt(TcxCanvas* canvas, Integer index) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  // Other kinds are drawn straight onto the canvas. The test for empty bounds also keeps a bitmap
  // without area from being created.
  if (b->Kind != bkGlyph || !IsGlyphAssigned(b->Glyph) || b->Bounds.IsEmpty()) {
    PaintButtonParts(canvas, index);
    return;
  }
  // A glyph button is drawn off screen (the bitmap starts as what lies under the button, its
  // origin at the button's top-left) and copied in one piece.
  const TRect& r = b->Bounds;
  TBitmap bitmap(kStandalone);
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(r.Width(), r.Height());
  TcxCanvas target(bitmap.Canvas());
  target.CopyFromCanvas(TRect(0, 0, r.Width(), r.Height()), canvas, r);
  // Lets the painting code go on using editor coordinates: for a button at (100,5), a pixel drawn
  // at (100,5) lands at (0,0) in the bitmap.
  target.SetWindowOrigin(r.TopLeft());
  PaintButtonParts(&target, index);
  // The copy below addresses the bitmap from (0,0), so the shifted origin has to be undone first.
  target.SetWindowOrigin(TPoint(0, 0));
  canvas->CopyFromCanvas(r, &target, TRect(0, 0, r.Width(), r.Height()));
}

void TcxCustomEditViewInfo::PaintButtonParts(TcxCanvas* canvas, Integer index) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  // The border step narrows fill from the full bounds to what is left inside the border and sets
  // content. An empty fill skips the background and an empty content skips the symbol.
  TRect fill = b->Bounds, content;
  TColor text_color = clBtnText, background = clBtnFace;
  DrawButtonBorder(canvas, index, fill, content, text_color, background);
  if (!fill.IsEmpty() && !DoDrawButtonBackground(canvas, fill, index)) {
    if (b->NativeStyle && b->NativePart != 0)
      DrawNativeButtonBackground(canvas, b, fill);
    else
      DrawButtonBackgroundFill(canvas, b, fill, background);
  }
  // A pressed button's symbol shifts when its editor control's content metrics ask for it;
  // a cell's never does.
  const bool pressed_shift =
      b->State == ebsPressed && Edit && (Edit->CachedContentMetrics().Flags & 2) != 0;
  if (!content.IsEmpty())
    DrawButtonSymbol(canvas, index, content, text_color, background, pressed_shift);
}

void TcxCustomEditViewInfo::DrawButtonBorder(TcxCanvas* canvas, Integer index, TRect& fill_rect,
                                             TRect& content_rect, TColor& text_color,
                                             TColor& background_color) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  TRect content = b->Bounds;
  if (DoDrawButtonBorder(canvas, index, b->Bounds, content)) {
    content_rect = content;
    // An empty fill tells PaintButtonParts to leave the background alone, since the hook has drawn
    // the border and may have covered it.
    fill_rect = TRect();
    return;
  }
  if (b->NativeStyle && b->NativePart != 0) {
    // The hooks are asked about the painted button itself.
    fill_rect = b->Bounds;
    // If a hook claims any part, the symbol gets the whole button, as the theme's content margins
    // need not fit custom drawing.
    if (IsPartCustomDrawn(index)) {
      content_rect = b->Bounds;
    } else if (b->ComboLook) {
      // The combo box theme part already contains the arrow, so no symbol may be drawn over it.
      content_rect = TRect();
    } else {
      TRect themed;
      // If the theme cannot supply a content rectangle, the full bounds serve instead.
      if (UxGetThemeBackgroundContentRect(OpenThemeCached(tcButton), canvas->DeviceContext(), 1,
                                          b->NativeState, b->Bounds, themed) == S_OK)
        content_rect = themed;
      else
        content_rect = b->Bounds;
    }
    text_color = clBtnText;
    background_color = clBtnFace;
    return;
  }
  DrawButtonBorderByStyle(canvas, b, fill_rect, content_rect, text_color, background_color);
}

// On entry r is the full button; on return it is the area to fill, and content is where the symbol
// goes. Both colours are outputs that the fill and symbol steps use afterwards.
void TcxCustomEditViewInfo::DrawButtonBorderByStyle(TcxCanvas* canvas, TcxEditButtonViewInfo* b,
                                                    TRect& r, TRect& content, TColor& text_color,
                                                    TColor& background) {
  const bool pressed = b->State == ebsPressed;
  const bool hot = b->State == ebsSelected;
  TcxEditButtonStyle style = b->Style;
  // A simple button has no pressed or hot look of its own, so it borrows the flat bevel for those
  // states.
  if (style == btsSimple && (pressed || hot)) style = btsFlat;
  const TColor editor_background = b->BackgroundColor;
  text_color = clBtnText;
  background = b->Transparent ? editor_background : clBtnFace;
  switch (style) {
    case bts3D:
      // Both branches draw two nested frames, one flat and dark when pressed, one raised
      // otherwise.
      if (pressed) {
        FrameAndShrink(canvas, r, clBtnShadow);
        FrameAndShrink(canvas, r, background);
      } else {
        FrameTwoColorAndShrink(canvas, r, cl3DLight, cl3DDkShadow);
        FrameTwoColorAndShrink(canvas, r, clBtnHighlight, clBtnShadow);
      }
      break;
    case btsFlat:
      DrawBorderSides(canvas, r, cxbsLeftSide, editor_background);
      // The last column is held back from the bevel and returned afterwards, so the right side can
      // be drawn in the editor's background.
      r.Right -= 1;
      if (pressed) FrameTwoColorAndShrink(canvas, r, clBtnShadow, clBtnHighlight);
      else FrameTwoColorAndShrink(canvas, r, clBtnHighlight, clBtnShadow);
      r.Right += 1;
      DrawBorderSides(canvas, r, cxbsRightSide, editor_background);
      break;
    case btsHotFlat: {
      if (!b->Transparent)
        background = pressed ? clBtnText : hot ? clBtnShadow : clBtnFace;
      // The innermost button is the one nearest the text: leftmost in a right-aligned group,
      // rightmost in a left-aligned one. It gets a full frame; the others get their inner side in
      // the editor's background instead of a shadow line.
      const bool innermost = (b->LeftAlignment && b->Rightmost) || (!b->LeftAlignment && b->Leftmost);
      if (innermost) {
        FrameAndShrink(canvas, r, clBtnShadow);
      } else {
        const Integer outer = b->LeftAlignment ? cxbsLeftSide : cxbsRightSide;
        const Integer inner = b->LeftAlignment ? cxbsRightSide : cxbsLeftSide;
        DrawBorderSides(canvas, r, cxbsTopSide | cxbsBottomSide | outer, clBtnShadow);
        DrawBorderSides(canvas, r, inner, editor_background);
      }
      DrawBorderSides(canvas, r, cxbsLeftSide | cxbsRightSide, editor_background);
      // The text turns light because the pressed and hot backgrounds above are dark. A transparent
      // hot button has no such background and takes the shadow colour.
      if (pressed) text_color = clWindow;
      else if (hot) text_color = b->Transparent ? clBtnShadow : clWindow;
      break;
    }
    case btsSimple:
      if (!Transparent) FrameAndShrink(canvas, r, editor_background);
      DrawBorderSides(canvas, r, cxbsLeftSide | cxbsRightSide, editor_background);
      break;
    case btsUltraFlat:
    case btsOffice11: {
      const bool office = style == btsOffice11;
      const TColor highlight = HighlightBorderColor(office);
      if (!b->Transparent) {
        if (pressed || hot) background = UltraFlatButtonFaceColor(pressed, office);
        else if (office && b->State == ebsNormal)
          background = TcxOffice11LookAndFeelPainter::Class()->ButtonFaceColor(cxbsNormal);
      }
      // Here the button gets a frame on all sides or none: highlighted when pressed or hot, in the
      // editor's background at rest. A transparent editor only shrinks the rectangle, so the
      // content keeps its place without a frame being painted.
      if (!(pressed || hot) || (b->InPlace && !(PaintOptions & 4))) {
        if (pressed || hot) FrameAndShrink(canvas, r, highlight);
        else if (!Transparent) FrameAndShrink(canvas, r, editor_background);
        else r = Deflated(r, 1, 1);
        content = Deflated(r, 1, 0);
        return;
      }
      // Only sides that do not touch the editor's interior edge get a line. With an interior of
      // (2,2,98,20) and a rightmost, right-aligned button at (80,2,98,20), just the left side is
      // drawn.
      Integer sides = 0;
      if (!(b->LeftAlignment && b->Leftmost) && b->Bounds.Left != InteriorRect.Left) sides |= cxbsLeftSide;
      if (b->Bounds.Top != InteriorRect.Top) sides |= cxbsTopSide;
      if (!(!b->LeftAlignment && b->Rightmost) && b->Bounds.Right != InteriorRect.Right) sides |= cxbsRightSide;
      if (b->Bounds.Bottom != InteriorRect.Bottom) sides |= cxbsBottomSide;
      DrawBorderSides(canvas, r, sides, highlight);
      content = Deflated(r, 1, 0);
      return;
    }
    default: break;
  }
  content = r;
}

void TcxCustomEditViewInfo::DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* b,
                                                       const TRect& r) {
  // The class must follow ComboLook just as in CalculateNativeButtonState, because NativeState was
  // worked out for that class.
  UxDrawThemeBackground(OpenThemeCached(b->ComboLook ? tcComboBox : tcButton), canvas->DeviceContext(), 1,
                        b->NativeState, r, r);
}

void TcxCustomEditViewInfo::DrawButtonBackgroundFill(TcxCanvas* canvas, TcxEditButtonViewInfo* b,
                                                     const TRect& r, TColor color) {
  if (b->Style == btsOffice11 && b->Gradient && !b->Transparent && b->State != ebsDisabled) {
    TColor c1 = Office11LightFaceColor, c2 = Office11DarkFaceColor;
    // At rest the gradient reaches one pixel beyond the interior above and below; pressed and hot
    // ones fit it exactly. An interior from 2 to 20 gives 1 to 21 at rest.
    Integer extra = 1;
    if (b->State == ebsPressed) {
      c1 = Office11PressedFaceColor;
      c2 = Office11PressedFaceDarkColor;
      extra = 0;
    } else if (b->State == ebsSelected) {
      c1 = Office11HotFaceColor;
      c2 = Office11HotFaceDarkColor;
      extra = 0;
    }
    canvas->PushDeviceState();
    // The gradient is computed over the interior's height, not the button's, so buttons of
    // different heights shade alike; the clip keeps it inside r.
    canvas->IntersectClip(r);
    FillGradientRect(canvas->DeviceContext(),
                     TRect(r.Left, InteriorRect.Top - extra, r.Right, InteriorRect.Bottom + extra),
                     c1, c2, false);
    canvas->PopDeviceState();
    return;
  }
  FillRectWithColor(canvas, r, color);
}

void TcxCustomEditViewInfo::DrawButtonSymbol(TcxCanvas* canvas, Integer index, const TRect& r,
                                             TColor text_color, TColor background_color,
                                             bool pressed_shift) {
  TcxEditButtonViewInfo* b = Buttons[size_t(index)].get();
  const bool disabled = b->State == ebsDisabled;
  canvas->PushDeviceState();
  canvas->IntersectClip(r);
  switch (b->Kind) {
    case bkEllipsis: {
      const Integer side = r.Width() > 11 ? 2 : 1;
      // Three dots with gaps of two pixels: side 2 gives 3*2+4 = 10 and side 1 gives 7. In a width
      // of 16 the pattern starts 3 pixels in and ends at 13.
      const Integer pattern = 3 * side + 4;
      Integer x = r.Left + (r.Width() - pattern) / 2, y = r.Top + (r.Height() - side) / 2;
      // The shift is dropped when it would push the last dot past the right edge.
      if (pressed_shift && x + pattern < r.Right) {
        ++x;
        ++y;
      }
      auto dots = [&](Integer dx, TColor color) {
        for (Integer k = 0; k < 3; ++k) {
          const Integer left = x + dx + k * (side + 2);
          FillRectWithColor(canvas, TRect(left, y + dx, left + side, y + dx + side), color);
        }
      };
      if (disabled) {
        // The light copy goes down one pixel right and below first; the dark one must follow,
        // since the two overlap when dots are 2 wide.
        dots(1, clBtnHighlight);
        dots(0, clBtnShadow);
      } else {
        dots(0, text_color);
      }
      break;
    }
    case bkDown: {
      TRect a = r;
      const Integer extra_w = b->Bounds.Width() - a.Width();
      // Widens the arrow's box to the full button width, so it is centred on the button and not on
      // the content. The extra 1 rounds odd differences up: 3 spare pixels move the box 2 left,
      // but 1 when the pressed shift applies.
      a.Left -= (extra_w + (pressed_shift ? 0 : 1)) / 2;
      a.Right = a.Left + b->Bounds.Width();
      if (b->InPlace) {
        const Integer extra_h = b->Bounds.Height() - a.Height();
        a.Top -= (extra_h + (pressed_shift ? 0 : 1)) / 2;
        a.Bottom = a.Top + b->Bounds.Height();
      }
      if (pressed_shift) a = Moved(a, 1, 1);
      auto painter = TcxStandardLookAndFeelPainter::Class();
      if (disabled) {
        painter->PaintArrow(canvas, Moved(a, 1, 1), adDown, clBtnHighlight);
        painter->PaintArrow(canvas, a, adDown, clBtnShadow);
      } else {
        painter->PaintArrow(canvas, a, adDown, text_color);
      }
      break;
    }
    case bkGlyph:
      if (IsGlyphAssigned(b->Glyph)) {
        // A glyph larger than the content gets a negative offset and sticks out on both sides,
        // where the clip cuts it off.
        Integer x = r.Left + (r.Width() - b->Glyph->Width()) / 2;
        Integer y = r.Top + (r.Height() - b->Glyph->Height()) / 2;
        if (pressed_shift) {
          ++x;
          ++y;
        }
        DrawGlyph(canvas, x, y, b->Glyph, !disabled);
      }
      break;
    case bkText: {
      // Keeps the text output from filling behind the letters and wiping out the button
      // background.
      canvas->CurrentBrush()->SetStyle(bsClear);
      if (Font) canvas->ApplyFont(Font);
      TRect t = Deflated(r, 1, b->InPlace ? 0 : 1);
      t.Right -= 1;
      TcxTextFlags flags = ctfVCenter | ctfSingleLine | ctfShowPrefix | ctfEndEllipsis;
      flags |= b->ContentAlignment == taLeftJustify ? ctfLeft
               : b->ContentAlignment == taRightJustify ? ctfRight
                                                       : ctfHCenter;
      // Same embossed effect as the dots: the light copy lies one pixel lower right and is drawn
      // before the dark text.
      if (disabled) {
        canvas->CurrentFont()->SetColor(clBtnHighlight);
        canvas->OutputText(b->Caption, Moved(t, 1, 1), flags, true);
        canvas->CurrentFont()->SetColor(clBtnShadow);
        canvas->OutputText(b->Caption, t, flags, true);
      } else {
        // A pressed or hot btsHotFlat button must use the colour chosen by the border step to stay
        // readable on its background; others use their own colour, and clDefault falls back to the
        // editor's.
        TColor color = (b->Style == btsHotFlat && (b->State == ebsPressed || b->State == ebsSelected))
                           ? text_color
                           : b->TextColor;
        if (color == clDefault) color = TextColor;
        canvas->CurrentFont()->SetColor(color);
        canvas->OutputText(b->Caption, pressed_shift ? Moved(t, 1, 1) : t, flags, true);
      }
      break;
    }
  }
  canvas->PopDeviceState();
}

// Looks at the buttons' states, not at HotButton, so it is right only once the states have been
// calculated.
bool TcxCustomEditViewInfo::HasHotButton() const {
  for (const auto& b : Buttons)
    if (b->State == ebsSelected) return true;
  return false;
}

// Tests the full Bounds, so a point on the cut-off part of a button counts too.
bool TcxCustomEditViewInfo::IsPointOnButton(const TPoint& p) const {
  for (const auto& b : Buttons)
    if (b->Bounds.Contains(p)) return true;
  return false;
}

// Passes an empty rectangle on to QueryHintInRect.
bool TcxCustomEditViewInfo::QueryHint(TcxCanvas* canvas, const TPoint& p, String& text,
                                      bool& is_multi_line, TRect& text_bounds) {
  text.clear();
  return QueryHintInRect(canvas, p, TRect(), text, is_multi_line, text_bounds);
}

// The default gives no hint: the text is emptied, while the multi-line flag and the bounds stay as
// the caller passed them.
bool TcxCustomEditViewInfo::QueryHintInRect(TcxCanvas*, const TPoint&, const TRect&, String& text,
                                            bool&, TRect&) {
  text.clear();
  return false;
}

void TcxCustomEditViewInfo::CopyLayoutFrom(TcxContainerViewInfo* other) {
  if (auto* o = dynamic_cast<TcxCustomEditViewInfo*>(other)) {
    SetFillColor(o->FillColor);
    FrameColor = o->FrameColor;
    EditBorderStyle = o->EditBorderStyle;
    StateFlags = o->StateFlags;
    ThemeState = o->ThemeState;
    // The counts must match before the loop, which indexes both lists. Buttons are copied field by
    // field into this object's own instances, so later changes to the source do not reach the
    // copy.
    SetButtonCount(Integer(o->Buttons.size()));
    for (size_t i = 0; i < Buttons.size(); ++i) Buttons[i]->Assign(o->Buttons[i].get());
    PressedButton = o->PressedButton;
    HotButton = o->HotButton;
  }
  TcxContainerViewInfo::CopyLayoutFrom(other);
}

// When frame, theme state and button count agree, just the buttons that look different are added
// to the base class's region; otherwise the whole outer rectangle is. Another type of view info,
// or null, also ends in the whole rectangle.
TcxRegion* TcxCustomEditViewInfo::CreateChangedRegion(TcxContainerViewInfo* other) {
  TcxRegion* region = TcxContainerViewInfo::CreateChangedRegion(other);
  auto* o = dynamic_cast<TcxCustomEditViewInfo*>(other);
  const bool has_border = EditBorderStyle != ebsNone;
  // The frame colour matters only if a border is drawn, so a change of it without a border adds
  // nothing.
  if (o && o->EditBorderStyle == EditBorderStyle && (!has_border || o->FrameColor == FrameColor) &&
      o->Buttons.size() == Buttons.size() && o->ThemeState == ThemeState) {
    for (size_t i = 0; i < Buttons.size(); ++i) {
      TcxRegion* part = Buttons[i]->ChangedRegion(o->Buttons[i].get());
      region->CombineWith(part, roAdd, true);
    }
  } else if (!OuterRect.IsEmpty()) {
    region->CombineWith(TcxRegion::CreateFromRect(OuterRect), roAdd, true);
  }
  return region;
}

// Button rectangles share the editor's coordinates and must move along with it, or painting and
// hit-testing would still use the old place.
void TcxCustomEditViewInfo::TranslateBy(Integer dx, Integer dy) {
  TcxContainerViewInfo::TranslateBy(dx, dy);
  InnerRect = Moved(InnerRect, dx, dy);
  BorderRectCopy = Moved(BorderRectCopy, dx, dy);
  for (auto& b : Buttons) {
    b->Bounds = Moved(b->Bounds, dx, dy);
    b->VisibleBounds = Moved(b->VisibleBounds, dx, dy);
  }
}

bool TcxCustomEditViewInfo::Repaint(TWinControl* control, TcxCustomEditViewInfo* old_view_info) {
  return RepaintExcept(control, TRect(), old_view_info);
}

// Invalidates what differs from old and leaves out the excluded area where the change allows it.
// True means a difference was found and invalidated; with no old layout to compare, the editor is
// invalidated but the result is false.
bool TcxCustomEditViewInfo::RepaintExcept(TWinControl* control, const TRect& excluded,
                                          TcxCustomEditViewInfo* old) {
  if (!control || !control->HandleAllocated()) return false;
  HWND wnd = control->Handle();
  const TRect r = OuterRect;
  TRect client;
  GetClientRect(wnd, &client);
  auto clip_to_client = [&](const TRect& a) {
    TRect out;
    return IntersectRect(&out, &a, &client) ? out : TRect();
  };
  if (!old) {
    InvalidateAroundRect(wnd, r, clip_to_client(excluded), Erase);
    return false;
  }
  bool result = false;
  bool repaint = false;
  TRect keep;
  // These changes affect the interior, so everything but the excluded area is invalidated. A
  // change of state flags counts only for editors that repaint on it.
  if (old->ThemeState != ThemeState || old->FillColor != FillColor ||
      (RepaintsOnStateChange() && !(old->StateFlags == StateFlags)) ||
      old->Buttons.size() != Buttons.size()) {
    repaint = true;
    keep = clip_to_client(excluded);
  } else if ((EditBorderStyle != ebsNone && old->FrameColor != FrameColor) ||
             old->EditBorderStyle != EditBorderStyle) {
    repaint = true;
    // Only the border differs here, so the interior keeps its pixels.
    keep = InteriorRect;
  }
  // If the kept area equals the outer rectangle, there is nothing around it to invalidate.
  if (repaint && !r.IsEmpty() && r != keep) {
    InvalidateAroundRect(wnd, r, keep, old->Erase);
    result = true;
  }
  // With different counts there are no pairs to compare, and the branch above has already asked
  // for a full repaint. The |= has each pair compared and invalidated, even after a first
  // difference.
  if (old->Buttons.size() == Buttons.size())
    for (size_t i = 0; i < Buttons.size(); ++i)
      result |= Buttons[i]->Repaint(control, old->Buttons[i].get(), TPoint(0, 0));
  return result;
}

// ---- background -----------------------------------------------------------------------------------

namespace {

// Rebuilds the frame's rectangle outwards from InteriorRect, draws shadow and border, then fills.
// The border is drawn even if the background is transparent; only the fill is skipped.
void PaintPlainBackground(TcxCanvas* canvas, TcxCustomEditViewInfo* vi, bool fill_client) {
  const TcxBorders edges = vi->FrameSides;
  const Integer w = BorderWidthOfStyle(vi->EditBorderStyle);
  TRect r = vi->InteriorRect;
  r.Left -= w;
  r.Top -= w;
  // The shadow must hug the visible frame, so a missing right or bottom side is not counted yet.
  // With an interior of (2,2,98,20), width 2 and no right side, the shadow gets (0,0,98,22) and
  // the frame (0,0,100,22).
  if (edges.Contains(bRight)) r.Right += w;
  if (edges.Contains(bBottom)) r.Bottom += w;
  if (vi->HasShadow) PaintContainerShadow(canvas, r);
  if (!edges.Contains(bRight)) r.Right += w;
  if (!edges.Contains(bBottom)) r.Bottom += w;
  switch (vi->EditBorderStyle) {
    case ebsSingle:
    case ebsThick:
    case ebsUltraFlat:
    case ebsOffice11: canvas->DrawFrameSides(r, vi->FrameColor, w, edges); break;
    case ebsFlat:
      canvas->DrawBevelEdge(r, true, true, edges);
      canvas->DrawFrameSides(Deflated(r, 1, 1), clBtnFace, 1, edges);
      break;
    case ebs3D:
      canvas->DrawBevelEdge(r, true, true, edges);
      canvas->DrawTwoColorFrame(Deflated(r, 1, 1), cl3DDkShadow, cl3DLight, edges, 1);
      break;
    default: break;
  }
  if (vi->IsBackgroundTransparent()) return;
  // A cell fills its outer rectangle. When the client is not to be filled, only the band between
  // outer and interior rectangle is painted, and only if the cell has content offsets.
  if (vi->InPlace) {
    if (fill_client) FillRectWithColor(canvas, vi->OuterRect, vi->FillColor);
    else if (vi->HasInplaceContentOffsets)
      FillRectExcept(canvas, vi->OuterRect, vi->InteriorRect, ObtainSolidBrush(vi->FillColor));
  } else if (fill_client) {
    FillRectWithColor(canvas, vi->InteriorRect, vi->FillColor);
  }
}

}  // namespace

namespace {

// The visual style's edit background over the bounds of a standalone editor with a border;
// otherwise the bounds in the background colour.
void PaintNativeBackground(TcxCanvas* canvas, TcxCustomEditViewInfo* vi, bool fill_client,
                           Integer content_mode) {
  const bool transparent = vi->IsBackgroundTransparent();
  const TRect& bounds = vi->OuterRect;
  if (vi->InPlace || vi->EditBorderStyle == ebsNone) {
    if (!transparent) FillRectWithColor(canvas, bounds, vi->FillColor);
    return;
  }
  HTHEME theme = OpenThemeCached(tcEdit);
  TRect content;
  // Chooses the area the theme must not paint: 0 takes the theme's own content rectangle, or 2
  // pixels in if that fails; 1 goes 3 pixels in but stops one short of the client's right edge;
  // other values take the client area.
  switch (content_mode) {
    case 0:
      if (UxGetThemeBackgroundContentRect(theme, canvas->DeviceContext(), 1, vi->ThemeState,
                                          bounds, content) != S_OK)
        content = Deflated(bounds, 2, 2);
      break;
    case 1:
      content = Deflated(bounds, 3, 3);
      content.Right = vi->ClientArea.Right - 1;
      break;
    default: content = vi->ClientArea; break;
  }
  canvas->PushDeviceState();
  // The content is cut out so that the theme draws just the surround; the fill below, or whatever
  // lies under a transparent editor, supplies the rest.
  canvas->ExcludeFromClip(content);
  UxDrawThemeBackground(theme, canvas->DeviceContext(), 1, vi->ThemeState, bounds, bounds);
  canvas->PopDeviceState();
  if (transparent) return;
  // The client is left alone here, but the strip between interior and content would stay
  // unpainted, so it is filled separately.
  if (!fill_client && content_mode != 2) {
    FillRectExcept(canvas, vi->InteriorRect, content, ObtainSolidBrush(vi->FillColor));
    content = vi->InteriorRect;
  }
  if (fill_client) FillRectWithColor(canvas, content, vi->FillColor);
}

}  // namespace

void PaintEditViewBackground(TcxCanvas* canvas, TcxCustomEditViewInfo* vi, bool fill_client,
                             Integer content_mode) {
  ObtainSolidBrush(vi->FillColor);
  // Partly transparent buttons need the background beneath them, so they are not cut out. The
  // first button decides for the whole row.
  const bool cut_buttons = !vi->Buttons.empty() && !vi->Buttons[0]->PartiallyTransparent;
  canvas->PushDeviceState();
  if (cut_buttons)
    for (const auto& b : vi->Buttons)
      if (!b->VisibleBounds.IsEmpty()) canvas->ExcludeFromClip(b->VisibleBounds);
  // Only a cell offers its background to the hook, which draws under the same clip and so cannot
  // paint over cut-out buttons.
  if (!(vi->InPlace && vi->DoDrawBackground(canvas))) {
    if (vi->UsesTheme && OpenThemeCached(tcEdit) != 0)
      PaintNativeBackground(canvas, vi, fill_client, content_mode);
    else
      PaintPlainBackground(canvas, vi, fill_client);
  }
  canvas->PopDeviceState();
  // Has to come after the clip is restored, since the button areas may have been excluded from it.
  vi->DrawButtons(canvas);
}

}  // namespace korvan
