// The edit view data: lays out an editor or a cell (state, border, colours, buttons, client
// rectangle) into a view info and answers size questions.
#include "editors/cxEdit.h"

#include <algorithm>
#include <memory>

#include "editors/cxEditPaintUtils.h"
#include "foundation/cxContainer.h"
#include "foundation/dxUxTheme.h"
#include "gdi/Gdi.h"
#include "user/WinUser.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomEditViewData)

namespace {

// Stands for an unlimited extent. CalculateEditSizeForValue lays out in a rectangle this large,
// and a cell whose right edge equals it does not stretch its buttons, or they would swallow the
// whole range.
constexpr Integer kMaxCoord = 2147483647;

// widths holds four margins, not a rectangle: (0, 0, 100, 20) with margins of 2 gives (2, 2, 98,
// 18). Nothing is clamped, so margins larger than r turn the result inside out.
TRect ShrinkBy(const TRect& r, const TRect& widths) {
  return TRect(r.Left + widths.Left, r.Top + widths.Top, r.Right - widths.Right,
               r.Bottom - widths.Bottom);
}

bool IsEmptyWidths(const TRect& r) {
  return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}

}  // namespace

// Properties must be given, since InitFromProperties reads it at once; Style may be null and is
// tested wherever it is used. InitFromProperties comes last because it needs Style and IsInplace.
TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* properties,
                                             TcxCustomEditStyle* style, bool is_inplace)
    : TSubObject(TEnclosure::OrStandalone(properties)), IsInplace(is_inplace), Properties(properties), Style(style) {
  ResetEditRect();
  OverrideColor1 = clDefault;
  OverrideColor2 = clDefault;
  InitFromProperties();
}

TcxCustomEditViewData::~TcxCustomEditViewData() = default;

// Native painting must be both asked for by the look and feel and possible for edits; without a
// look and feel the answer is false.
bool TcxCustomEditViewData::IsNativeStyle(TcxLookAndFeel* look_and_feel) {
  return look_and_feel && look_and_feel->NativeStyle() && CanPaintNatively(true, tcEdit);
}

// Takes copies of what the layout needs from the properties, so a change there shows only after
// this runs again. The content metrics come last because they read ButtonVisibleCount and
// NativeStyle.
void TcxCustomEditViewData::InitFromProperties() {
  ButtonVisibleCount = Properties->Buttons()->VisibleCount();
  EditValueFlag = Properties->EditValueSource(false) == 0;
  TcxEditAlignment* alignment = Properties->Alignment();
  HorzAlignment = alignment->Horz();
  VertAlignment = alignment->Vert();
  NativeStyle = Style && IsNativeStyle(Style->LookAndFeel());
  InitContentMetrics(ContentMetrics);
}

void TcxCustomEditViewData::GetContentOffsets(TRect& offsets) {
  offsets = IsInplace ? TRect(1, 1, 1, 1) : TRect(1, 1, 1, 3);
}

void TcxCustomEditViewData::InitContentMetrics(TcxEditContentMetrics& metrics) {
  GetContentOffsets(metrics.ContentOffsets);
  // Tops the horizontal offsets up to 3 in total: with 1 on each side the extra is 1.
  metrics.ExtraTextWidth = 3 - metrics.ContentOffsets.Left - metrics.ContentOffsets.Right;
  metrics.ExtraTextHeight = NativeStyle && IsInplace && ButtonVisibleCount > 0 ? 1 : 0;
  metrics.Offsets = TRect();
  metrics.Flags = 2;
}

// Besides the in-place offsets this puts Enabled back to true, so a caller that wants a disabled
// layout sets Enabled afterwards.
void TcxCustomEditViewData::ResetEditRect() {
  InplaceEditContentOffsets = TRect();
  Enabled = true;
}

// Adds bits to PaintOptions without storing them back. With the metrics of InitContentMetrics,
// zero Offsets and Flags of 2, neither bit is added.
Byte TcxCustomEditViewData::PaintOptionBits() const {
  Byte bits = PaintOptions;
  if (!IsEmptyWidths(ContentMetrics.Offsets)) bits |= 4;
  if (ContentMetrics.Flags & 1) bits |= 16;
  return bits;
}

// Without a handler the width is 0.
Integer TcxCustomEditViewData::AskDefaultButtonWidth(Integer index) {
  Integer width = 0;
  if (OnGetDefaultButtonWidth) OnGetDefaultButtonWidth(this, index, width);
  return width;
}

// The handler runs after GetClientText, so it is given the finished text.
void TcxCustomEditViewData::EditValueToDisplayText(const Variant& edit_value, String& text) {
  GetClientText(edit_value, text);
  if (OnGetDisplayText) OnGetDisplayText(this, text);
}

// Null without a style, so callers test the result before applying it to a canvas.
TFont* TcxCustomEditViewData::StyleFont() {
  if (!Style) return nullptr;
  return Style->Detached() ? Style->Font() : Style->DisplayFont();
}

// A style set explicitly wins. The default follows the look and feel in a cell, which has no
// border, and the border style in a standalone editor. Without a Style a cell gets bts3D and a
// standalone editor btsSimple.
TcxEditButtonStyle TcxCustomEditViewData::EffectiveButtonStyle() {
  const TcxEditButtonStyle style = Style ? Style->ButtonStyle() : btsDefault;
  if (style != btsDefault) return style;
  if (IsInplace) {
    switch (Style ? Style->LookAndFeel()->Kind() : lfStandard) {
      case lfFlat: return btsFlat;
      case lfUltraFlat: return btsUltraFlat;
      case lfOffice11: return btsOffice11;
      default: return bts3D;
    }
  }
  // Asks the style's own border, not EffectiveBorderStyle, which would turn ebsUltraFlat and
  // ebsOffice11 into ebsSingle and lose their button styles.
  switch (Style ? Style->BorderStyle() : ebsNone) {
    case ebsNone: return btsSimple;
    case ebsSingle: return btsHotFlat;
    case ebsFlat: return btsFlat;
    case ebsUltraFlat: return btsUltraFlat;
    case ebsOffice11: return btsOffice11;
    default: return bts3D;
  }
}

// An editor control knows its pressed button itself; for a cell the CapturedButton field stands
// in.
Integer TcxCustomEditViewData::CapturedButtonIndex() const {
  return Edit ? Edit->PressedButton() : CapturedButton;
}

bool TcxCustomEditViewData::IsFocusedState() const {
  return Edit ? Edit->HasFocusInside() : Focused;
}

namespace {
// The visual style's state of an edit: disabled, read-only, focused, hot, normal.
Integer NativeEditState(bool enabled, bool read_only, const TcxContainerStateFlags& state) {
  // The first match wins, so the order matters: a read-only editor with the focus gives 6, not 5,
  // and a disabled one gives 4 whatever else holds.
  if (!enabled) return 4;
  if (read_only) return 6;
  if (state.Contains(csfFocused)) return 5;
  if (state.Contains(csfHot)) return 2;
  return 1;
}
constexpr Integer kThemeFillColorProperty = 3802;
}  // namespace

void TcxCustomEditViewData::GetColorSettings(TColor& background, TColor& text_color) {
  text_color = Style ? Style->TextColor() : clWindowText;
  background = Style ? Style->Color() : clWindow;
  // A disabled native editor without a colour of its own takes the visual style's fill.
  if (NativeStyle && !Enabled && Style && !Style->AssignedValues().Contains(svColor) &&
      !(Edit && Edit->DefaultParentColor())) {
    // Only a successful query replaces the background; otherwise the style's colour set above
    // stays.
    COLORREF fill;
    if (UxGetThemeColor(OpenThemeCached(tcEdit), 1,
                        NativeEditState(Enabled, Properties->ReadOnly(), ContainerState),
                        kThemeFillColorProperty, fill) == S_OK)
      background = TColor(fill);
  }
}

TcxContainerStateFlags TcxCustomEditViewData::GetContainerState(const TRect& bounds,
                                                                const TPoint& p, Integer button,
                                                                TShiftState shift,
                                                                bool is_mouse_event) {
  // Disabled stands alone: no focus or hot flag is added, so the later tests for an active editor
  // all fail.
  if (!Enabled) return {csfDisabled};
  TcxContainerStateFlags state;
  // At design time the focus is left out, but the hot flag can still be added below.
  if (DesignMode) state = {csfNormal};
  else state = Focused ? TcxContainerStateFlags{csfFocused} : TcxContainerStateFlags{csfNormal};
  // The hot area: the editor control's own area, or a cell's bounds without the in-place
  // content offsets. A held mouse button keeps the editor hot only while it has the capture.
  TRect hot;
  if (Edit) Edit->HotTrackArea(hot);
  else hot = ShrinkBy(bounds, InplaceEditContentOffsets);
  // HandleAllocated is asked first, so Handle is read only when the window exists. A cell has no
  // Edit and is therefore hot only with an empty shift state.
  const bool captured = Edit && Edit->HandleAllocated() && GetCapture() == Edit->Handle();
  if (hot.Contains(p) && (shift.Empty() || captured)) state += csfHot;
  return state;
}

// Ultra flat and Office 11 borders count as a single line here; what sets them apart is the colour
// from EffectiveBorderColor. A cell has no border.
TcxEditBorderStyle TcxCustomEditViewData::EffectiveBorderStyle() {
  if (IsInplace) return ebsNone;
  const TcxEditBorderStyle style = Style ? Style->BorderStyle() : ebsNone;
  return style == ebsUltraFlat || style == ebsOffice11 ? ebsSingle : style;
}

TColor TcxCustomEditViewData::EffectiveBorderColor() {
  const TcxEditBorderStyle style = Style ? Style->BorderStyle() : ebsNone;
  if (style != ebsUltraFlat && style != ebsOffice11) return Style ? Style->BorderColor() : clWindowFrame;
  // Style is not null from here on, because without one the style is ebsNone and the function has
  // returned. The hot state lights the border only with hot tracking, the focus does so
  // regardless.
  const bool highlight = ContainerState.Contains(csfFocused) ||
                         (ContainerState.Contains(csfHot) && Style->HotTrack()) ||
                         (DesignMode && Enabled);
  return highlight ? HighlightBorderColor(style == ebsOffice11) : clBtnShadow;
}

bool TcxCustomEditViewData::HasShadow() {
  return Style && Style->Shadow() && !IsNativeStyle(Style->LookAndFeel());
}

// Gives the margins between the outer bounds and the interior, not a rectangle. The transparent
// border is tested before ebsNone, so it keeps its 2 pixels even where no border is drawn.
void TcxCustomEditViewData::GetClientExtent(TRect& extent) {
  if (IsInplace) {
    extent = InplaceEditContentOffsets;
    return;
  }
  const TcxEditBorderStyle border = EffectiveBorderStyle();
  if (Style && Style->TransparentBorder()) {
    extent = TRect(2, 2, 2, 2);
  } else if (border == ebsNone) {
    extent = TRect();
  } else if (NativeStyle) {
    extent = TRect(2, 2, 2, 2);
  } else {
    const Integer w = BorderWidthOfStyle(border);
    // A side that is switched off takes no room: with only bLeft and bTop on and a width of w the
    // margins are (w, w, 0, 0).
    const TcxBorders edges = Style ? Style->Edges() : cxBordersAll;
    extent = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0,
                   edges.Contains(bRight) ? w : 0, edges.Contains(bBottom) ? w : 0);
  }
  // The shadow lies right and below, outside the border, and so adds to those two margins only.
  if (HasShadow()) {
    extent.Right += cxContainerShadowWidth;
    extent.Bottom += cxContainerShadowWidth;
  }
}

// Gives the margins of the area the buttons are laid out in. It differs from GetClientExtent for a
// standalone native editor, where the visual style decides the margins instead of the border
// width.
void TcxCustomEditViewData::GetEditRect(TcxCanvas* canvas, TRect& extent) {
  if (IsInplace) {
    extent = InplaceEditContentOffsets;
  } else if (!NativeStyle) {
    GetClientExtent(extent);
  } else if (Style && (Style->TransparentBorder() || Style->BaseStyle()->BorderStyle() != ebsNone)) {
    // Stays in force when the base style has no border or the visual style cannot answer below.
    extent = TRect(2, 2, 2, 2);
    if (Style->BaseStyle()->BorderStyle() != ebsNone) {
      // The margins of the visual style's edit content rectangle.
      const TRect outer(0, 0, 100, 100);
      // The margins are measured on a sample rectangle of 100 by 100: a content of (3, 3, 97, 97)
      // gives 3 on each side.
      TRect content;
      if (UxGetThemeBackgroundContentRect(OpenThemeCached(tcEdit), nullptr, 1, 1, outer, content) == S_OK)
        extent = TRect(content.Left - outer.Left, content.Top - outer.Top,
                       outer.Right - content.Right, outer.Bottom - content.Bottom);
    }
  } else {
    extent = TRect();
  }
}

// Gives the margins from Bounds to the client area, with scroll bars and buttons taken off. Bounds
// and the buttons' rectangles must be set first, so CalculateViewInfo calls this after the button
// layout.
void TcxCustomEditViewData::CalculateEditRect(TcxCanvas* canvas, TcxCustomEditViewInfo* vi,
                                              TRect& extent) {
  GetClientExtent(extent);
  // With a button view mode the side margins are those the buttons were laid out with, so both
  // share the same edges.
  if (Properties->ButtonsViewMode() != 0 && !vi->Buttons.empty()) {
    TRect edit;
    GetEditRect(canvas, edit);
    extent.Left = edit.Left;
    extent.Right = edit.Right;
  }
  extent.Bottom += HScrollBarHeight;
  extent.Right += VScrollBarWidth;
  // Each visible button pushes its side's margin past its inner edge: with Bounds from 0 to 100
  // and a right button from 80 to 98 the right margin becomes 20. Stretched buttons all count as
  // right-aligned by now, so filling 2 to 98 gives margins of 2 and 98 and no client width.
  for (const auto& b : vi->Buttons) {
    if (b->VisibleBounds.IsEmpty()) continue;
    if (b->LeftAlignment) extent.Left = std::max(extent.Left, b->Bounds.Right - Bounds.Left);
    else extent.Right = std::max(extent.Right, Bounds.Right - b->Bounds.Left);
  }
}

void TcxCustomEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* button) {
  CalculateNativeButtonState(button);
}

// Fills vi in order of need: the state first, since style, colours and button visibility depend on
// it, then the frame and colours, the buttons, and last the client area, which is what the buttons
// leave. ContainerState and Bounds are set on the way because the helpers read them from the view
// data.
void TcxCustomEditViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds,
                                              const TPoint& p, Integer button, TShiftState shift,
                                              TcxCustomEditViewInfo* vi, bool is_mouse_event) {
  // State; an editor control lays out with the style of its current state.
  vi->StateFlags = GetContainerState(bounds, p, button, shift, is_mouse_event);
  ActiveOrHot = vi->StateFlags.Contains(csfFocused) || vi->StateFlags.Contains(csfHot);
  // 0 means no hot tracking, 1 tracking but idle, 2 focused or hot. HotTrack is asked of the style
  // held before the switch to the active one below.
  if (DesignMode || !Style || !Style->HotTrack() || IsInplace) vi->HotLevel = 0;
  else vi->HotLevel = ActiveOrHot ? 2 : 1;
  // The active style replaces Style for good, not just for this call, so the helpers called below
  // and later size questions use it too.
  if (Edit)
    if (TcxCustomEditStyle* active = Edit->GetActiveEditStyle()) Style = active;
  // A standalone native editor takes the border of the base style, so the border does not change
  // with the state.
  vi->EditBorderStyle = NativeStyle && !IsInplace && Style ? Style->BaseStyle()->BorderStyle()
                                                            : EffectiveBorderStyle();
  vi->FrameStyle = vi->EditBorderStyle;
  ContainerState = vi->StateFlags;
  vi->Properties = Properties;
  // A cell stretches its buttons in any button view mode if its width is limited, a standalone
  // editor in mode 1 only.
  ButtonsFill = IsInplace ? bounds.Right != kMaxCoord && Properties->ButtonsViewMode() != 0
                          : Properties->ButtonsViewMode() == 1;
  Bounds = bounds;
  vi->OuterRect = bounds;
  vi->Enabled = Enabled;
  vi->Focused = Focused;
  vi->DesignMode = DesignMode;
  vi->InPlace = IsInplace;
  vi->PaintOptions = PaintOptionBits();
  vi->FrameSides = Style ? Style->Edges() : cxBordersAll;
  vi->Font = StyleFont();
  vi->HasShadow = !IsInplace && HasShadow();
  vi->LookAndFeelKind = Style ? Style->LookAndFeel()->Kind() : lfStandard;
  vi->Transparent = Properties->Transparent();
  vi->Edit = Edit;
  vi->Selected = Selected;
  vi->Erase = Edit && Edit->ErasesBackground();
  vi->InnerControlVisible = Edit && Edit->InnerControl() && Edit->InnerControl()->Visible();
  vi->PaintCopy = Edit && Edit->DataBinding()->GetDefaultValuesProvider()->IsDataStorage() &&
                  Edit->ControlState().Contains(csPaintCopy);
  // The cast of a null Edit gives null, so a cell answers false.
  vi->IsInnerControl = dynamic_cast<IcxContainerInnerControl*>(Edit) != nullptr;
  // Border.
  vi->UsesTheme = NativeStyle;
  vi->ThemeState =
      NativeStyle ? NativeEditState(Enabled, Properties->ReadOnly(), vi->StateFlags) : 0;
  TRect extent;
  // The interior leaves out only the border and shadow; the client area further down also leaves
  // out buttons and scroll bars.
  GetClientExtent(extent);
  vi->InteriorRect = ShrinkBy(bounds, extent);
  vi->BorderRectCopy = vi->InteriorRect;
  vi->FrameThickness = BorderWidthOfStyle(vi->EditBorderStyle);
  vi->HasInplaceContentOffsets = !IsEmptyWidths(InplaceEditContentOffsets);
  if (!IsInplace) vi->FrameColor = EffectiveBorderColor();
  TColor background, text_color;
  GetColorSettings(background, text_color);
  vi->TextColor = text_color;
  // Must come before the buttons, which copy the fill colour as their background.
  vi->SetFillColor(background);
  // Buttons, with only the mouse part of the shift state.
  CalculateButtonsViewInfo(canvas, bounds, p, button,
                           shift * TShiftState{ssLeft, ssRight, ssMiddle, ssDouble}, vi,
                           is_mouse_event);
  TRect edit;
  CalculateEditRect(canvas, vi, edit);
  vi->ClientArea = ShrinkBy(bounds, edit);
  vi->InnerRect = vi->ClientArea;
  // Popup border style.
  TcxEditPopupBorderStyle popup = Style ? Style->PopupBorderStyle() : epbsDefault;
  // Only a default popup border is worked out here: from the look and feel in a cell, from the
  // edit's border in a standalone editor, where no border or a flat one gives epbsFlat and others
  // epbsSingle.
  if (popup == epbsDefault) {
    if (IsInplace) {
      switch (vi->LookAndFeelKind) {
        case lfFlat: popup = epbsFlat; break;
        case lfStandard: popup = epbsFrame3D; break;
        default: popup = epbsSingle; break;
      }
    } else {
      popup = vi->EditBorderStyle == ebsNone || vi->EditBorderStyle == ebsFlat ? epbsFlat
                                                                                : epbsSingle;
    }
  }
  vi->PopupBorderStyle = popup;
}

void TcxCustomEditViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds,
                                                     const TPoint& p, Integer button,
                                                     TShiftState shift, TcxCustomEditViewInfo* vi,
                                                     bool is_mouse_event) {
  const TcxEditButtonTransparency transparency = Style ? Style->ButtonTransparency() : ebtNone;
  const bool focused = ContainerState.Contains(csfFocused);
  const bool hot = ContainerState.Contains(csfHot);
  // ebtHideInactive shows the buttons with the focus only, ebtHideUnselected also while hot. With
  // a count of 0 CalculateEditRect finds no buttons, and the client area takes their room.
  if (ButtonVisibleCount == 0 || (transparency == ebtHideInactive && !focused) ||
      (transparency == ebtHideUnselected && !focused && !hot)) {
    vi->SetButtonCount(0);
    return;
  }
  vi->SetButtonCount(ButtonVisibleCount);
  vi->ButtonPressed = false;
  // The pressed button is saved before it is reset below, so the state pass can keep it pressed.
  // Layouts that do not come from the mouse leave the saved index alone.
  if (is_mouse_event) PreviousPressedButton = vi->PressedButton;
  vi->PressedButton = -1;
  vi->HotButton = -1;
  // -1 means no button on that side. CalculateButtonBounds fills these in as it places the
  // buttons.
  LeftSideLeftmostIndex = LeftSideRightmostIndex = -1;
  RightSideLeftmostIndex = RightSideRightmostIndex = -1;
  // Layout from the last button to the first: the last lies outermost.
  TRect edit;
  GetEditRect(canvas, edit);
  TRect r = ShrinkBy(bounds, edit);
  TcxEditButtons* buttons = Properties->Buttons();
  bool font_prepared = false;
  // vi->Buttons holds visible buttons only, and Index leads back to the collection. With three
  // buttons and the middle one hidden, button 2 gets slot 1 and button 0 slot 0.
  // ButtonVisibleCount must match the visible buttons, or the slot runs below 0.
  Integer vi_index = ButtonVisibleCount;
  for (Integer i = buttons->Count() - 1; i >= 0; --i) {
    TcxEditButton* b = buttons->GetButton(i);
    if (!b->Visible()) continue;
    --vi_index;
    // The canvas font is prepared once, and only when a text button needs measuring.
    if (b->Kind() == bkText && !font_prepared && canvas) {
      if (TFont* font = StyleFont()) canvas->ApplyFont(font);
      vi->PrepareCanvasFont(canvas);
      font_prepared = true;
    }
    TcxEditButtonViewInfo* bvi = vi->Buttons[size_t(vi_index)].get();
    bvi->Index = i;
    bvi->Style = EffectiveButtonStyle();
    CalculateButtonViewInfo(canvas, vi, vi_index, r);
  }
  // Stretching: the buttons share what is left of the width.
  const Integer left_over = r.Width();
  if (ButtonsFill && left_over > 0) {
    std::vector<Integer> widths(vi->Buttons.size());
    bool any_stretchable = false;
    // If no button is stretchable, all of them share the width.
    for (const auto& b : vi->Buttons) any_stretchable |= b->Stretchable;
    Integer total = 0;
    for (size_t k = 0; k < vi->Buttons.size(); ++k) {
      widths[k] = vi->Buttons[k]->VisibleBounds.Width();
      if (!any_stretchable || vi->Buttons[k]->Stretchable) total += widths[k];
    }
    Integer rest = left_over;
    Integer last_served = -1;
    // Counting down leaves the lowest index that takes part, the one the next loop reaches last.
    for (Integer k = Integer(vi->Buttons.size()) - 1; k >= 0; --k)
      if (!any_stretchable || vi->Buttons[size_t(k)]->Stretchable) last_served = k;
    for (Integer k = Integer(vi->Buttons.size()) - 1; k >= 0; --k) {
      auto& b = vi->Buttons[size_t(k)];
      if (any_stretchable && !b->Stretchable) continue;
      // Shares go by width, rounded down, and the last one served takes the remainder so no pixel
      // is lost. Widths of 20 and 10 with 10 left over: the second gets 10 * 10 / 30 = 3, the
      // first the remaining 7, making 27 and 13. A total of 0 would divide by zero, hence the
      // test.
      const Integer extra =
          k == last_served ? rest : (total > 0 ? left_over * widths[size_t(k)] / total : 0);
      widths[size_t(k)] += extra;
      rest -= extra;
    }
    // Place again from the outside in.
    Integer left = ShrinkBy(bounds, edit).Left, right = ShrinkBy(bounds, edit).Right;
    // Runs from the last button down like the first layout, so the order on each side stays the
    // same.
    for (Integer k = Integer(vi->Buttons.size()) - 1; k >= 0; --k) {
      auto& b = vi->Buttons[size_t(k)];
      const Integer w = widths[size_t(k)];
      if (b->LeftAlignment) {
        b->Bounds = TRect(left, b->Bounds.Top, left + w, b->Bounds.Bottom);
        left += w;
      } else {
        b->Bounds = TRect(right - w, b->Bounds.Top, right, b->Bounds.Bottom);
        right -= w;
      }
      b->VisibleBounds = b->Bounds;
    }
  }
  // State pass.
  for (Integer k = 0; k < Integer(vi->Buttons.size()); ++k) {
    TcxEditButtonViewInfo* bvi = vi->Buttons[size_t(k)].get();
    TcxEditButton* b = buttons->GetButton(bvi->Index);
    const bool forced = IsButtonForcedPressed(vi, k);
    TcxEditButtonState state;
    // Disabled comes before everything, even a forced press. A forced press in turn needs neither
    // the mouse over the button nor run time.
    if (!Enabled || !b->Enabled()) {
      state = ebsDisabled;
    } else if (!forced && (DesignMode || !bvi->VisibleBounds.Contains(p))) {
      state = ebsNormal;
    } else {
      // The state from the layout before this one, read before it is overwritten below.
      const TcxEditButtonState current = bvi->State;
      const bool left_only = shift == TShiftState{ssLeft} || shift == TShiftState{ssLeft, ssDouble};
      // The left button is still held and the mouse has come back onto the captured button, which
      // went to normal when the mouse left it; it may then be pressed again.
      const bool rearm = button == 0 && shift.Contains(ssLeft) && current == ebsNormal &&
                         k == CapturedButtonIndex();
      const bool click = button == 1 && left_only;
      const bool held = current == ebsPressed && shift.Contains(ssLeft);
      if (forced || click || held || rearm) vi->ButtonPressed = true;
      // With no mouse button down the button under the mouse is merely hot. With one down it is
      // pressed or normal, never hot: holding the right button over it gives ebsNormal.
      if (forced || !shift.Empty() || rearm) {
        const bool pressed =
            forced || (rearm && CanPressButton(vi, k)) ||
            (left_only && ((button == 1 && CanPressButton(vi, k)) || k == PreviousPressedButton)) ||
            held;
        state = pressed ? ebsPressed : ebsNormal;
        if (pressed) vi->PressedButton = k;
      } else {
        state = ebsSelected;
        vi->HotButton = k;
      }
    }
    // DoGetButtonState is called before the state is stored, and the native state is worked out
    // after, once State is set.
    vi->DoGetButtonState(k, state);
    bvi->State = state;
    CalculateButtonNativeInfo(bvi);
  }
  // Edge pass.
  for (auto& b : vi->Buttons) b->Leftmost = b->Rightmost = false;
  // An index of -1, for a side without buttons, marks nothing.
  auto mark = [&](Integer index, bool leftmost) {
    if (index < 0 || index >= Integer(vi->Buttons.size())) return;
    if (leftmost) vi->Buttons[size_t(index)]->Leftmost = true;
    else vi->Buttons[size_t(index)]->Rightmost = true;
  };
  mark(LeftSideLeftmostIndex, true);
  // Stretched left and right groups touch each other, so where both exist their facing sides are
  // inner ones and get no edge mark.
  if (!ButtonsFill || LeftSideRightmostIndex < 0) mark(RightSideLeftmostIndex, true);
  if (!ButtonsFill || RightSideLeftmostIndex < 0) mark(LeftSideRightmostIndex, false);
  mark(RightSideRightmostIndex, false);
  if (ButtonsFill)
    for (auto& b : vi->Buttons) b->LeftAlignment = false;
}

void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* vi,
                                                    Integer index, TRect& r) {
  // Index and Style must already be set by the caller. The bounds are calculated last because the
  // width is asked of the filled-in button.
  TcxEditButtonViewInfo* bvi = vi->Buttons[size_t(index)].get();
  TcxEditButton* b = Properties->Buttons()->GetButton(bvi->Index);
  bvi->Kind = b->Kind();
  // Only a lone visible drop-down button gets the combo look.
  bvi->ComboLook = ButtonVisibleCount == 1 && b->Kind() == bkDown;
  if (b->Kind() == bkText) {
    bvi->Caption = b->Caption();
    bvi->TextColor = b->TextColor();
    bvi->VisibleCaption = b->VisibleCaption();
  }
  bvi->ContentAlignment = b->ContentAlignment();
  bvi->Default = b->Default();
  bvi->Glyph = b->HasGlyph() ? b->Glyph() : nullptr;
  bvi->Gradient = Style && Style->GradientButtons();
  bvi->InPlace = IsInplace;
  bvi->LeftAlignment = b->LeftAlignment();
  bvi->Leftmost = bvi->Rightmost = false;
  bvi->NativeStyle = NativeStyle;
  bvi->Stretchable = b->Stretchable();
  // A width of 0 or less means none was set, and the default is asked from the handler.
  bvi->Width = b->Width() > 0 ? b->Width() : AskDefaultButtonWidth(bvi->Index);
  const TcxEditButtonTransparency transparency = Style ? Style->ButtonTransparency() : ebtNone;
  // ebtInactive makes the button transparent only while the editor is neither focused nor hot.
  bvi->Transparent = transparency == ebtAlways ||
                     (transparency == ebtInactive && !ContainerState.Contains(csfFocused) &&
                      !ContainerState.Contains(csfHot));
  bvi->BackgroundColor = vi->FillColor;
  bvi->HasBackground = vi->Erase;
  CalculateButtonBounds(canvas, vi, index, r);
}

// Cuts the button's place off the outer end of r, which is left holding the room for the next
// ones.
void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* vi,
                                                  Integer index, TRect& r) {
  TcxEditButtonViewInfo* bvi = vi->Buttons[size_t(index)].get();
  // No room is left: the button gets empty rectangles, which CalculateEditRect skips, and does not
  // count as an edge button.
  if (r.IsEmpty()) {
    bvi->Bounds = bvi->VisibleBounds = TRect();
    return;
  }
  const Integer width = EditButtonWidth(canvas, bvi);
  // Bounds keeps the full width while VisibleBounds is cut to the room: a button of 16 in a room
  // of 10 shows 10 and uses up r.
  const Integer visible = std::min(width, r.Width());
  if (bvi->LeftAlignment) {
    bvi->Bounds = TRect(r.Left, r.Top, r.Left + width, r.Bottom);
    bvi->VisibleBounds = TRect(r.Left, r.Top, r.Left + visible, r.Bottom);
    r.Left += visible;
    // The first button placed on a side is the outermost and keeps its index; the inner one moves
    // on with every button.
    if (LeftSideLeftmostIndex < 0) LeftSideLeftmostIndex = index;
    LeftSideRightmostIndex = index;
  } else {
    bvi->Bounds = TRect(r.Right - width, r.Top, r.Right, r.Bottom);
    bvi->VisibleBounds = TRect(r.Right - visible, r.Top, r.Right, r.Bottom);
    r.Right -= visible;
    if (RightSideRightmostIndex < 0) RightSideRightmostIndex = index;
    RightSideLeftmostIndex = index;
  }
}

// size receives what surrounds the client area, frame, scroll bars and buttons together, so vi
// must be laid out already. A client area starting 2 in from the left and ending 20 before the
// right gives a width of 22.
void TcxCustomEditViewData::GetEditSize(TcxCanvas* canvas, bool, const TcxEditSizeProperties&,
                                        TSize& min_content_size, TcxCustomEditViewInfo* vi,
                                        TSize& size) {
  const TRect& b = vi->OuterRect;
  const TRect& c = vi->ClientArea;
  size = TSize((c.Left - b.Left) + (b.Right - c.Right), (c.Top - b.Top) + (b.Bottom - c.Bottom));
  Integer height = 0;
  for (const auto& bvi : vi->Buttons) {
    if (bvi->Kind == bkGlyph && IsGlyphAssigned(bvi->Glyph)) height = std::max(height, bvi->Glyph->Height());
    if (IsInplace && bvi->Kind == bkText && !bvi->VisibleCaption.empty() && canvas) {
      if (TFont* font = StyleFont()) canvas->ApplyFont(font);
      vi->PrepareCanvasFont(canvas);
      height = std::max(height, canvas->MeasureTextHeight(bvi->VisibleCaption));
    }
  }
  min_content_size = TSize(0, 0);
  if (height > 0) {
    TRect edit;
    GetEditRect(canvas, edit);
    // Turns the button content's height into a content height by taking off what size already
    // counts. A glyph of 16 with margins of 2 and 2, a vertical offset of 4 and a size.cy of 4
    // gives 20.
    height += edit.Top + edit.Bottom +
              ButtonContentVerticalOffset(canvas, EffectiveButtonStyle(), NativeStyle) - size.cy;
    min_content_size.cy = std::max<Integer>(0, height);
  }
}

// A view info passed in must be laid out. Without one a temporary is laid out in unlimited space
// with the mouse outside, which also overwrites Bounds and ContainerState of this view data.
void TcxCustomEditViewData::CalculateEditSizeForValue(TcxCanvas* canvas,
                                                      const TcxEditSizeProperties& request,
                                                      TSize& min_content_size,
                                                      TcxCustomEditViewInfo* view_info,
                                                      TSize& size) {
  std::unique_ptr<TcxCustomEditViewInfo> own;
  if (!view_info) {
    own.reset(Properties->CreateViewInfo());
    CalculateViewInfo(canvas, TRect(0, 0, kMaxCoord, kMaxCoord), TPoint(-1, -1), 0, {}, own.get(),
                      false);
    view_info = own.get();
  }
  GetEditSize(canvas, IsInplace, request, min_content_size, view_info, size);
}

// With the offsets from GetContentOffsets the width is 3 and the height 4 standalone; in a cell
// the height is 2, or 3 for a native one with buttons.
void TcxCustomEditViewData::GetBorderSizes(TSize& size) {
  const TRect& o = ContentMetrics.ContentOffsets;
  size = TSize(o.Left + o.Right + ContentMetrics.ExtraTextWidth,
               o.Top + o.Bottom + ContentMetrics.ExtraTextHeight);
}

void TcxCustomEditViewData::MeasureContent(TcxCanvas* canvas, const Variant& edit_value,
                                           const TcxEditSizeProperties& request, TSize& size) {
  // A button view mode shows no value, so the content has no width and is one text line high.
  // Without a canvas only the borders remain.
  if (Properties->ButtonsViewMode() != 0) {
    TSize borders;
    GetBorderSizes(borders);
    Integer text_height = 0;
    if (canvas) {
      if (TFont* font = StyleFont()) canvas->ApplyFont(font);
      // The sample has a capital and a descender, so it covers the full line height.
      text_height = canvas->MeasureTextHeight("Zg");
    }
    size = TSize(0, text_height + borders.cy);
    return;
  }
  GetEditContentSize(canvas, edit_value, request, size);
}

// Adds up the surroundings and the content. A request of 100 with surroundings of 22 leaves 78 for
// measuring the content; a negative width means no limit.
void MeasureEditValueExtent(TcxCustomEditViewData* view_data, TcxCanvas* canvas,
                            const Variant& edit_value, const TcxEditSizeProperties& request,
                            TcxCustomEditViewInfo* view_info, TSize& size) {
  TSize min_content;
  view_data->CalculateEditSizeForValue(canvas, request, min_content, view_info, size);
  TcxEditSizeProperties content_request = request;
  const bool limited = request.Width >= 0;
  if (limited) content_request.Width = std::max<Integer>(0, request.Width - size.cx);
  TSize content;
  view_data->MeasureContent(canvas, edit_value, content_request, content);
  // Takes the height that button glyphs and captions need into account before the surroundings are
  // added.
  EnlargeSize(content, min_content);
  // Surroundings wider than the request are cut to it, and the content then adds no width.
  if (limited && size.cx > request.Width) size.cx = request.Width;
  else size.cx += content.cx;
  size.cy += content.cy;
  // A standalone editor control's size obeys its constraints.
  if (view_data->Edit && !view_data->IsInplace) {
    // A constraint of 0 sets no limit. The minimum is applied after the maximum and so wins a
    // conflict: a maximum of 20 with a minimum of 30 gives 30.
    TSizeConstraints* c = view_data->Edit->Constraints();
    if (c->MaxHeight() > 0) size.cy = std::min(size.cy, c->MaxHeight());
    if (c->MinHeight() > 0) size.cy = std::max(size.cy, c->MinHeight());
    if (c->MaxWidth() > 0) size.cx = std::min(size.cx, c->MaxWidth());
    if (c->MinWidth() > 0) size.cx = std::max(size.cx, c->MinWidth());
  }
}

}  // namespace korvan
