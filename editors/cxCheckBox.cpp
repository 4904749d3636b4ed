// The check box kind: properties, the check-square routines, the view data and view info, and
// the control with its keyboard, mouse and action link.
#include "editors/cxCheckBox.h"

#include <algorithm>
#include <memory>

#include "data/cxVariants.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "foundation/cxContainer.h"
#include "foundation/dxThemeConsts.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "gdi/Gdi.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

namespace korvan {

// Draws and runs a three-state check box whose state is derived from the edit value: properties
// map the value to unchecked, checked or grayed, and every other part works from that state. View
// data turns bounds, style and mouse position into rectangles and a button state held in the view
// info, which then paints background, square, caption and focus frame in that order. User input
// ends in Toggle, which writes a new edit value through SetState; InternalSetEditValue compares
// the state before and after and raises Click and the change event. The view info outlives a
// single calculation, because its last button state decides whether a press continues or has just
// been released.
KORVAN_IMPLEMENT_CLASS(TcxCustomCheckBoxProperties)
KORVAN_IMPLEMENT_CLASS(TcxCheckBoxStyle)
KORVAN_IMPLEMENT_CLASS(TcxCustomCheckBoxViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomCheckBoxViewData)
KORVAN_IMPLEMENT_CLASS(TcxCheckBoxActionLink)
KORVAN_IMPLEMENT_CLASS(TcxCustomCheckBox)

namespace {

// These texts are loaded when a properties object is constructed, so replacing the resource later
// reaches only properties created afterwards.
const TcxResourceStringRec scxSEditCheckBoxChecked = {"scxSEditCheckBoxChecked", "True"};
const TcxResourceStringRec scxSEditCheckBoxUnchecked = {"scxSEditCheckBoxUnchecked", "False"};
const TcxResourceStringRec scxSEditRepositoryCheckBoxItem = {
    "scxSEditRepositoryCheckBoxItem", "CheckBox|Represents a check box control that allows selecting an option"};

PTypeInfo NullStyleType() {
  static PTypeInfo t = EnumTypeInfo("TcxCheckBoxNullValueShowingStyle",
                                    {"nssUnchecked", "nssInactive", "nssGrayedChecked"});
  return t;
}

// Null until CheckMarkMask first builds it; the unit's end routine deletes it.
TBitmap* checkMarkMask = nullptr;

// Fixes the button state code used throughout the unit: 0 normal, 1 hot, 2 pressed, 3 disabled.
// Any other number counts as normal.
TcxButtonState PainterState(Byte button_state) {
  switch (button_state) {
    case 1: return cxbsHot;
    case 2: return cxbsPressed;
    case 3: return cxbsDisabled;
    default: return cxbsNormal;
  }
}

}  // namespace

using TProps = TcxCustomCheckBoxProperties;

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCheckBoxProperties) {
  // The getter is not const, while the published accessor receives a const object, hence the cast.
  p.Enum("Alignment", [](const TProps* o) { return const_cast<TProps*>(o)->Alignment(); }, &TProps::SetAlignment,
         AlignmentTypeInfo())
      .Default(taLeftJustify);
  p.Bool("AllowGrayed", &TProps::AllowGrayed, &TProps::SetAllowGrayed).Default(false);
  p.Str("DisplayChecked", &TProps::DisplayChecked, &TProps::SetDisplayChecked).Stored(&TProps::IsDisplayCheckedStored);
  p.Str("DisplayUnchecked", &TProps::DisplayUnchecked, &TProps::SetDisplayUnchecked)
      .Stored(&TProps::IsDisplayUncheckedStored);
  p.Str("DisplayGrayed", &TProps::DisplayGrayed, &TProps::SetDisplayGrayed).Stored(&TProps::IsDisplayGrayedStored);
  p.Bool("FullFocusRect", &TProps::FullFocusRect, &TProps::SetFullFocusRect).Default(false);
  // Six frames are three states in the normal look followed by the same three pressed, the order
  // in which PaintCheckMark indexes them.
  p.Int("GlyphCount", &TProps::GlyphCount, &TProps::SetGlyphCount).Default(6);
  p.Bool("ImmediatePost", &TProps::ImmediatePost, &TProps::SetImmediatePost).Default(false);
  p.Bool("MultiLine", &TProps::MultiLine, &TProps::SetMultiLine).Default(false);
  p.Enum("NullStyle", &TProps::NullStyle, &TProps::SetNullStyle, NullStyleType()).Default(nssGrayedChecked);
  p.Bool("ReadOnly", [](const TProps* o) { return const_cast<TProps*>(o)->ReadOnly(); }, &TProps::SetReadOnly)
      .Default(false);
  p.Bool("UseAlignmentWhenInplace", &TProps::UseAlignmentWhenInplace, &TProps::SetUseAlignmentWhenInplace)
      .Default(false);
  // The three values are streamed one after another, so two of them may be equal for a moment;
  // AcceptsValue lets this pass while the owner is loading.
  p.Var("ValueChecked", &TProps::ValueChecked, &TProps::SetValueChecked);
  p.Var("ValueGrayed", &TProps::ValueGrayed, &TProps::SetValueGrayed);
  p.Var("ValueUnchecked", &TProps::ValueUnchecked, &TProps::SetValueUnchecked);
  p.Event("OnChange", static_cast<TNotifyEvent TcxCheckBoxProperties::*>(&TcxCustomEditProperties::OnChange));
  p.Event("OnEditValueChanged",
          static_cast<TNotifyEvent TcxCheckBoxProperties::*>(&TcxCustomEditProperties::OnEditValueChanged));
}

// ---- check square routines --------------------------------------------------------------------------

bool IsCheckGlyphUsable(TBitmap* glyph, Integer glyph_count) {
  // Callers divide the glyph width by the count, so a count of zero or less must be refused here
  // before any size is computed.
  return glyph && !glyph->Empty() && glyph->Width() > 0 && glyph->Height() > 0 && glyph_count > 0;
}

// The first source that applies wins: glyph, skin, system theme, then the standard painter. A
// glyph sheet 78 wide and 13 high with a count of 6 gives a 13 by 13 square. A null canvas is
// allowed, as the theme is then asked without a device context, and a failed theme query falls
// through to the standard size.
TSize GetEditCheckSize(TcxCanvas* canvas, bool native, TBitmap* glyph, Integer glyph_count,
                       TcxCustomLookAndFeelPainterClass skin_painter) {
  if (IsCheckGlyphUsable(glyph, glyph_count)) return TSize(glyph->Width() / glyph_count, glyph->Height());
  if (skin_painter) return skin_painter->CheckBoxExtent();
  if (native && CanPaintNatively(true, tcButton)) {
    TSize size;
    HTHEME theme = OpenThemeCached(tcButton);
    if (UxGetThemePartSizeNoRect(theme, canvas ? canvas->DeviceContext() : nullptr, BP_CHECKBOX, 1,
                                 TS_TRUE, size) == S_OK)
      return size;
  }
  return PainterForLookAndFeel(false, lfStandard)->CheckBoxExtent();
}

// Border and inset together take 2 pixels on each side of a self-painted square: a border 1 wide
// leaves an inset of 1, a border 2 wide leaves 0. Glyph, theme and skin fill the whole rectangle
// themselves and need no inset.
Integer GetEditCheckBorderOffset(TcxEditBorderStyle border_style, bool native, bool glyph_usable,
                                 TcxCustomLookAndFeelPainterClass skin_painter) {
  if (native || glyph_usable || skin_painter) return 0;
  return 2 - BorderWidthOfStyle(border_style);
}

// The same sum for lists, with the border width taken from the look: ultra-flat and Office 11
// count as 1 and give an inset of 1, the others count as 2 and give 0.
Integer GetListCheckBorderOffset(TcxLookAndFeelKind kind, bool native, bool glyph_usable,
                                 TcxCustomLookAndFeelPainterClass skin_painter) {
  if (native || glyph_usable || skin_painter) return 0;
  return 2 - ((kind == lfUltraFlat || kind == lfOffice11) ? 1 : 2);
}

// Builds the mark's shape once from the system check box bitmap and keeps it. The first two cells
// of the sheet are compared pixel by pixel, and where they differ the mask turns black, which
// leaves the mark without its frame. The unit owns the returned bitmap, so callers must not delete
// it.
TBitmap* CheckMarkMask() {
  // Starts the unit first, because its end routine is what frees the mask.
  InitializeCxCheckBox();
  if (checkMarkMask) return checkMarkMask;
  const TSize size = PainterForLookAndFeel(false, lfStandard)->CheckBoxExtent();
  checkMarkMask = new TBitmap(kStandalone);
  checkMarkMask->SetPixelFormat(pf32bit);
  checkMarkMask->SetSize(size.cx, size.cy);
  TCanvas* mask = checkMarkMask->Canvas();
  mask->Brush()->SetColor(clWhite);
  // White means no mark. If the system bitmap cannot be loaded, the all-white mask is kept and
  // nothing is ever stamped from it.
  mask->FillRect(TRect(0, 0, size.cx, size.cy));
  HBITMAP sheet = LoadSystemBitmap(OBM_CHECKBOXES);
  if (!sheet) return checkMarkMask;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, sheet);
  for (Integer y = 0; y < size.cy; ++y)
    for (Integer x = 0; x < size.cx; ++x)
      if (GetPixel(dc, x, y) != GetPixel(dc, x + size.cx, y)) mask->SetPixels(x, y, clBlack);
  // The sheet has to be selected out before it is deleted, since GDI does not delete a bitmap that
  // is still selected into a device context.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(sheet);
  return checkMarkMask;
}

namespace {

// Each ring shrinks r, so the next one falls just inside it. Single draws one ring, thick, flat
// and 3D draw two, and the remaining styles draw one ring whose colour follows the button state.
void DrawOwnCheckBorder(TcxCanvas* canvas, TRect& r, TcxEditBorderStyle style, TColor border_color,
                        Byte button_state, bool designing, bool focused) {
  switch (style) {
    case ebsNone: break;
    case ebsSingle: FrameAndShrink(canvas, r, border_color); break;
    case ebsThick:
      FrameAndShrink(canvas, r, border_color);
      FrameAndShrink(canvas, r, border_color);
      break;
    case ebsFlat:
      canvas->DrawBevelEdge(r, true, true);
      // Shrunk by hand because the bevel call, unlike the frame helpers, is not relied on to
      // narrow r.
      r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      FrameAndShrink(canvas, r, clBtnFace);
      break;
    case ebs3D:
      canvas->DrawBevelEdge(r, true, true);
      r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      FrameTwoColorAndShrink(canvas, r, cl3DDkShadow, cl3DLight);
      break;
    default: {
      const bool office = style == ebsOffice11;
      TColor color;
      // The highlight shows when hot or pressed, at design time unless disabled, and when normal
      // but focused. Of what remains, a normal Office 11 box gets the text colour, while a
      // disabled one and the other styles get the shadow colour.
      if (button_state == 1 || button_state == 2 || (designing && button_state != 3) ||
          (button_state == 0 && focused))
        color = HighlightBorderColor(office);
      else
        color = office && button_state == 0 && !focused && !designing ? clBtnText : clBtnShadow;
      FrameAndShrink(canvas, r, color);
      break;
    }
  }
}

// Paints the interior and the mark within r. The square is passed as well because the mask is laid
// out from the square's corner, not from the smaller r. Ultra-flat and Office 11 stamp the mask in
// a chosen colour; the other styles let the system draw the frame control.
void DrawOwnCheckMark(TcxCanvas* canvas, const TRect& square, const TRect& r, TcxCheckBoxState state,
                      Byte button_state, TcxEditBorderStyle style,
                      TcxCheckBoxNullValueShowingStyle null_style) {
  // A grayed box carries a mark only with nssGrayedChecked; with nssInactive the grayed state
  // shows through the face colour instead.
  const bool marked = state == cbsChecked || (state == cbsGrayed && null_style == nssGrayedChecked);
  if (style == ebsUltraFlat || style == ebsOffice11) {
    const bool office = style == ebsOffice11;
    TColor fill;
    switch (button_state) {
      case 3: fill = clBtnFace; break;
      case 1: fill = UltraFlatButtonFaceColor(false, office); break;
      case 2: fill = UltraFlatButtonFaceColor(true, office); break;
      default: fill = state == cbsGrayed && null_style == nssInactive ? clBtnFace : clWindow;
    }
    canvas->FillRectColor(r, fill);
    if (!marked) return;
    // The dark colour is kept for a checked, enabled box. A grayed or disabled mark uses the
    // shadow colour so that it stays distinct from a real check.
    const TColor color = state == cbsChecked && button_state != 3 ? clBtnText : clBtnShadow;
    // The mask's black pixels are stamped in the colour, inside the rectangle.
    TBitmap* mask = CheckMarkMask();
    canvas->PushDeviceState();
    // The mask covers the whole square, so the clip keeps stray pixels of it off the border
    // already drawn.
    canvas->IntersectClip(r);
    // SetPixel needs a real RGB value, while the colour chosen above is a system colour constant.
    const TColor pixel = ColorToRGB(color);
    for (Integer y = 0; y < mask->Height(); ++y)
      for (Integer x = 0; x < mask->Width(); ++x)
        if (mask->Canvas()->Pixels(x, y) == clBlack) SetPixel(canvas->DeviceContext(), square.Left + x, square.Top + y, pixel);
    canvas->PopDeviceState();
    return;
  }
  UINT flags = DFCS_BUTTONCHECK;
  // A disabled box goes through the three-state pushed form, with the mark kept as DFCS_CHECKED
  // where one is wanted and DFCS_INACTIVE otherwise.
  if (button_state == 3) {
    flags |= DFCS_BUTTON3STATE | DFCS_PUSHED | (marked ? DFCS_CHECKED : DFCS_INACTIVE);
  } else {
    if (state == cbsChecked) flags |= DFCS_CHECKED;
    else if (state == cbsGrayed)
      flags |= DFCS_BUTTON3STATE | (null_style == nssInactive ? DFCS_INACTIVE : DFCS_CHECKED);
    if (button_state == 2) flags |= DFCS_PUSHED;
  }
  if (style != ebs3D) flags |= DFCS_FLAT;
  // Only the frame control's face and mark show: it is clipped to the mark's rectangle.
  RECT fr = TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2);
  canvas->PushDeviceState();
  canvas->IntersectClip(r);
  DrawFrameControl(canvas->DeviceContext(), &fr, DFC_BUTTON, flags);
  canvas->PopDeviceState();
}

}  // namespace

// Paints one check square with the first painter that applies: usable glyph, skin, system theme,
// then the unit's own drawing. This order must match GetEditCheckSize, otherwise r would be sized
// for one painter and filled by another.
void PaintCheckMark(TcxCanvas* canvas, const TRect& r, TcxCheckBoxState state, Byte button_state,
                    TBitmap* glyph, Integer glyph_count, TcxEditBorderStyle border_style,
                    bool native, TColor border_color, TColor background_color,
                    bool draw_background, bool designing, bool focused,
                    TcxCustomLookAndFeelPainterClass skin_painter,
                    TcxCheckBoxNullValueShowingStyle null_style) {
  if (!draw_background) background_color = clNone;
  // With nssUnchecked a grayed box is turned into an unchecked one before any painter is chosen,
  // so the painters need not know about this style.
  if (state == cbsGrayed && null_style == nssUnchecked) state = cbsUnchecked;
  if (IsCheckGlyphUsable(glyph, glyph_count)) {
    // Frames run unchecked, checked, grayed, then the same three pressed. Pressed and grayed gives
    // 2 + 3 = 5; on a sheet of three frames the index drops back to 5 % 3 = 2, the plain grayed
    // frame.
    Integer index = Integer(state) + (button_state == 2 ? 3 : 0);
    if (index >= glyph_count && index >= 3) index %= 3;
    const Integer frame = glyph->Width() / glyph_count;
    TBitmap bitmap(kStandalone);
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(r.Width(), r.Height());
    // Takes the middle rows when the rectangle is lower than the glyph: a glyph 16 high in a
    // rectangle 10 high is copied from row 3.
    const Integer top = (glyph->Height() - r.Height()) / 2;
    bitmap.Canvas()->CopyRect(TRect(0, 0, r.Width(), r.Height()), glyph->Canvas(),
                              TRect(index * frame, top, index * frame + r.Width(), top + r.Height()));
    // The frame is copied to its own bitmap so that transparency is worked out for that frame
    // alone and not for the whole sheet.
    bitmap.SetTransparent(true);
    DrawGlyph(canvas, r.Left, r.Top, &bitmap, button_state != 3, background_color);
    return;
  }
  if (skin_painter) {
    if (draw_background) canvas->FillRectColor(r, background_color);
    skin_painter->PaintCheckBox(canvas, r, PainterState(button_state), state == cbsChecked);
    return;
  }
  if (native && CanPaintNatively(true, tcButton)) {
    // Theme state ids come in groups of four per check state, starting at 1. Checked and pressed
    // is 1 + 4 * 1 + 2 = 7, grayed and disabled is 1 + 4 * 2 + 3 = 12. The order of both
    // enumerations therefore matters.
    UxDrawThemeBackground(OpenThemeCached(tcButton), canvas->DeviceContext(), BP_CHECKBOX,
                          1 + 4 * Integer(state) + button_state, r, r);
    return;
  }
  TRect rect = r;
  const Integer inset = GetEditCheckBorderOffset(border_style, false, false);
  // The inset ring is painted in the background colour when a background is wanted. Otherwise it
  // is only skipped, so what lies beneath stays visible.
  if (draw_background && inset > 0) {
    for (Integer i = 0; i < inset; ++i) FrameAndShrink(canvas, rect, background_color);
  } else {
    rect = TRect(rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset);
  }
  DrawOwnCheckBorder(canvas, rect, border_style, border_color, button_state, designing, focused);
  const TRect square = r;
  // The mark lies two pixels further in than the inset: a 13 by 13 square at the origin with an
  // inset of 1 gives a mark rectangle from 3 to 10 both ways.
  TRect mark(r.Left + inset + 2, r.Top + inset + 2, r.Right - inset - 2, r.Bottom - inset - 2);
  DrawOwnCheckMark(canvas, square, mark, state, button_state, border_style, null_style);
}

// ---- properties ---------------------------------------------------------------------------------------

TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner),
      displayChecked_(LoadReplaceableResString(scxSEditCheckBoxChecked)),
      displayUnchecked_(LoadReplaceableResString(scxSEditCheckBoxUnchecked)),
      valueChecked_(true),
      valueGrayed_(Null()),
      valueUnchecked_(false) {}

TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() = default;

// A source of another kind gets only the base assignment. For a check box source all changes run
// inside one update bracket, and Finally closes it even if a setter throws.
void TcxCustomCheckBoxProperties::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
  if (!src) {
    TcxCustomEditProperties::Assign(source);
    return;
  }
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    TcxCustomEditProperties::Assign(source);
    allowGrayed_ = src->allowGrayed_;
    displayChecked_ = src->displayChecked_;
    displayUnchecked_ = src->displayUnchecked_;
    displayGrayed_ = src->displayGrayed_;
    SetFullFocusRect(src->fullFocusRect_);
    SetGlyph(src->glyph_.get());
    SetGlyphCount(src->glyphCount_);
    SetMultiLine(src->multiLine_);
    SetNullStyle(src->nullStyle_);
    SetUseAlignmentWhenInplace(src->useAlignmentWhenInplace_);
    const Variant &c = src->valueChecked_, &g = src->valueGrayed_, &u = src->valueUnchecked_;
    // The three values are copied as a set and not through their setters, which refuse a value
    // still held by another state. Swapping true and false one at a time would fail at the first
    // step. A source whose values clash, or whose checked or unchecked value is null, leaves the
    // present three untouched.
    if (!VariantsEqualStrict(c, g) && !VariantsEqualStrict(c, u) && !VariantsEqualStrict(g, u) &&
        !c.IsNull() && !u.IsNull()) {
      valueChecked_ = c;
      valueGrayed_ = g;
      valueUnchecked_ = u;
      NotifyPropertiesChanged();
    }
  }
}

void TcxCustomCheckBoxProperties::DefineProperties(TFiler* filer) {
  TcxCustomEditProperties::DefineProperties(filer);
  // Caption is accepted from form text but has no writer, so it is read into the properties and
  // not saved back from them.
  filer->DefineProperty("Caption", [this](TReader& reader) { SetCaption(reader.ReadString()); }, nullptr, false);
}

TClass TcxCustomCheckBoxProperties::GetContainerClass() { return TcxCheckBox::StaticClass(); }

// Every value that matches neither the checked nor the unchecked one counts as grayed, null and
// foreign values included. There is no error result, so callers that need a strict answer use
// IsEditValueValid.
TcxCheckBoxState TcxCustomCheckBoxProperties::StateOfValue(const Variant& value) {
  if (SameVariantValues(value, valueChecked_)) return cbsChecked;
  if (SameVariantValues(value, valueUnchecked_)) return cbsUnchecked;
  return cbsGrayed;
}

// The reverse of StateOfValue for the three configured values. A foreign value does not survive
// the round trip: it reads as grayed and comes back as valueGrayed_.
Variant TcxCustomCheckBoxProperties::ValueOfState(TcxCheckBoxState state) {
  switch (state) {
    case cbsChecked: return valueChecked_;
    case cbsUnchecked: return valueUnchecked_;
    default: return valueGrayed_;
  }
}

// Two different values compare equal here when they show the same state, such as the grayed value
// and one that matches none of the three.
bool TcxCustomCheckBoxProperties::DisplayValuesEqual(const Variant& a, const Variant& b) {
  return StateOfValue(a) == StateOfValue(b);
}

String TcxCustomCheckBoxProperties::ValueToDisplayText(const Variant& edit_value, bool, bool) {
  switch (StateOfValue(edit_value)) {
    case cbsChecked: return displayChecked_;
    case cbsUnchecked: return displayUnchecked_;
    default: return displayGrayed_;
  }
}

// Stricter than StateOfValue: the value must equal one of the three configured ones, so a value
// that merely paints as grayed is not valid. The base check runs first on the same reference, and
// the comparison sees whatever it leaves there.
bool TcxCustomCheckBoxProperties::IsEditValueValid(Variant& edit_value, bool edit_focused) {
  return TcxCustomEditProperties::IsEditValueValid(edit_value, edit_focused) &&
         (VariantsEqualStrict(edit_value, valueChecked_) || VariantsEqualStrict(edit_value, valueGrayed_) ||
          VariantsEqualStrict(edit_value, valueUnchecked_));
}

// The display value is the state's number, 0 unchecked, 1 checked, 2 grayed;
// TcxCustomCheckBox::DisplayToEditValue turns it back.
void TcxCustomCheckBoxProperties::PrepareDisplayValue(const Variant& edit_value, Variant& display_value, bool) {
  display_value = Integer(StateOfValue(edit_value));
}

// The bitmap is created on first need, and its change hook makes edits to the bitmap itself count
// as property changes.
TBitmap* TcxCustomCheckBoxProperties::EnsureGlyph() {
  if (!glyph_) {
    glyph_ = MakeOwned<TBitmap>(*this);
    glyph_->OnChange = [this](TObject*) { NotifyPropertiesChanged(); };
  }
  return glyph_.get();
}

// Null drops the bitmap. Otherwise the content is assigned to the properties' own bitmap, so the
// caller keeps its object.
void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* v) {
  if (!v) glyph_.reset();
  else EnsureGlyph()->Assign(v);
  NotifyPropertiesChanged();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(Integer v) {
  if (glyphCount_ == v) return;
  glyphCount_ = v;
  // The count has no visible effect without a glyph, so the change is then stored quietly.
  if (glyph_) NotifyPropertiesChanged();
}

void TcxCustomCheckBoxProperties::SetAlignment(TAlignment v) { TcxCustomEditProperties::Alignment()->SetHorz(v); }

// The caption belongs to the control, so it is only parked here; the notification makes the
// control collect it in PropertiesChanged.
void TcxCustomCheckBoxProperties::SetCaption(const String& v) {
  caption_ = v;
  captionPending_ = true;
  NotifyPropertiesChanged();
}

String TcxCustomCheckBoxProperties::TakePendingCaption() {
  // Cleared on collection, so that later property changes do not overwrite a caption set on the
  // control in the meantime.
  captionPending_ = false;
  return caption_;
}

// An owner that is not a component, or no owner at all, counts as not loading.
bool TcxCustomCheckBoxProperties::OwnerLoading() const {
  auto* c = dynamic_cast<TComponent*>(Owner());
  return c && c->ComponentState().Contains(csLoading);
}

// Keeps the three values distinct, since two equal ones would make a state unreachable. A value
// already held by any state is refused, the one being set included, so repeating a value causes no
// notification. While the owner loads everything passes: ValueChecked = false may be read while
// the unchecked value is still its default false.
bool TcxCustomCheckBoxProperties::AcceptsValue(const Variant& v, bool allow_null) const {
  if (OwnerLoading()) return true;
  if (v.IsNull() && !allow_null) return false;
  return !VariantsEqualStrict(v, valueChecked_) && !VariantsEqualStrict(v, valueGrayed_) &&
         !VariantsEqualStrict(v, valueUnchecked_) && !SameVariantValues(v, valueChecked_) &&
         !SameVariantValues(v, valueGrayed_) && !SameVariantValues(v, valueUnchecked_);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& v) {
  if (!AcceptsValue(v, false)) return;
  valueChecked_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& v) {
  // Null is allowed for the grayed value alone; it is also its default.
  if (!AcceptsValue(v, true)) return;
  valueGrayed_ = v;
  NotifyPropertiesChanged();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& v) {
  if (!AcceptsValue(v, false)) return;
  valueUnchecked_ = v;
  NotifyPropertiesChanged();
}

TcxCustomEditViewData* TcxCustomCheckBoxProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                   bool hide_display_text) {
  // The caller owns the returned object; RefreshState, for one, holds it in a unique_ptr.
  auto* data = new TcxCustomCheckBoxViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomCheckBoxProperties::CreateViewInfo() { return new TcxCustomCheckBoxViewInfo(); }

// ---- view data ------------------------------------------------------------------------------------------

TcxCustomCheckBox* TcxCustomCheckBoxViewData::CheckBox() const { return dynamic_cast<TcxCustomCheckBox*>(Edit); }

// Right alignment moves the square, not the text, so the caption is left-aligned in every case but
// centred. Only a standalone multi-line caption starts at the top; all others are centred
// vertically.
TcxTextFlags TcxCustomCheckBoxViewData::GetDrawTextFlags() {
  TcxCustomCheckBoxProperties* props = CheckProperties();
  TcxTextFlags flags = props->Alignment() == taCenter ? ctfHCenter : ctfLeft;
  flags |= ctfShowPrefix;
  flags |= props->MultiLine() ? (ctfNoClip | ctfWordBreak) : ctfSingleLine;
  flags |= (props->MultiLine() && !IsInplace) ? ctfTop : ctfVCenter;
  return flags;
}

// Fills the view info in a fixed order: the border style decides the inset, the square's size and
// alignment decide the rectangles, and the focus frame needs the finished text rectangle. The same
// view info is passed again at the next call, so its previous button state is an input too.
void TcxCustomCheckBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                  Integer button, TShiftState shift,
                                                  TcxCustomEditViewInfo* view_info, bool is_mouse_event) {
  auto* vi = static_cast<TcxCustomCheckBoxViewInfo*>(view_info);
  // Saved before anything overwrites it; step 6 uses it to tell a continuing press from a button
  // dragged in from elsewhere.
  previousMarkState_ = vi->MarkButtonState;
  TcxCustomEditViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  TcxCustomCheckBoxProperties* props = CheckProperties();
  // 1. Text attributes: a read-only single text.
  vi->EditingStyle = tesNoTyping;
  vi->InnerEditShowsText = false;
  vi->PaintsAsSelection = false;
  vi->CaptionFlags = GetDrawTextFlags();
  vi->TextRect = vi->ClientArea;
  if (Edit) vi->Text = Edit->Caption();
  // 2. The square's alignment.
  const bool inplaceCentred = IsInplace && !props->UsesInplaceLayout() && !props->UseAlignmentWhenInplace() &&
                              vi->Text.empty();
  // In a plain cell without caption the square is centred whatever the alignment says, unless
  // UseAlignmentWhenInplace asks for it.
  vi->MarkAlignment = inplaceCentred ? taCenter : props->Alignment();
  // 3. The square's border, highlighted while hot-tracked.
  TcxEditBorderStyle border = Style ? Style->BorderStyle() : ebsNone;
  // Hot tracking moves the border one step up: none to flat, single to thick, flat to 3D. Other
  // styles stay as they are.
  if (vi->HotLevel == 2) {
    if (border == ebsNone) border = ebsFlat;
    else if (border == ebsSingle) border = ebsThick;
    else if (border == ebsFlat) border = ebs3D;
  }
  vi->MarkBorderStyle = border;
  // 4. Glyph and inset.
  vi->MarkGlyph = props->GlyphIfAny();
  vi->MarkGlyphCount = props->GlyphCount();
  vi->NullShowingStyle = props->NullStyle();
  vi->MarkGlyphUsable = IsCheckGlyphUsable(vi->MarkGlyph, vi->MarkGlyphCount);
  // Computed from the promoted border, so a border that grows while hot eats into the inset and
  // the square keeps its outer size.
  vi->MarkInset = GetEditCheckBorderOffset(border, NativeStyle, vi->MarkGlyphUsable);
  // 5. Rectangles: C the square, T the text.
  const TSize check = GetEditCheckSize(canvas, NativeStyle, vi->MarkGlyph, vi->MarkGlyphCount);
  TRect c = vi->ClientArea, t = vi->ClientArea;
  if (IsInplace) {
    if (vi->MarkAlignment == taLeftJustify) {
      t.Right -= 2;
      c.Left += 2;
    } else if (vi->MarkAlignment == taRightJustify) {
      t.Left += 2;
      c.Right -= 2;
    }
    t.Top += ContentMetrics.ContentOffsets.Top;
    t.Bottom -= ContentMetrics.ContentOffsets.Bottom;
  } else {
    // A standalone box keeps margins of its own. With a client area 121 wide and a check 13 wide,
    // left-aligned, the square spans 2 to 15 and the text starts at 18.
    t = TRect(t.Left + 2, t.Top + 1, t.Right - 2, t.Bottom - 2);
    c = TRect(c.Left + 2, c.Top + 2, c.Right - 2, c.Bottom - 2);
  }
  // Centres the square vertically when there is room; in a lower area it keeps the whole height
  // available.
  if (check.cy < c.Height()) {
    c.Top += (c.Height() - check.cy) / 2;
    c.Bottom = c.Top + check.cy;
  }
  // Without enough width for the square the text rectangle collapses to nothing. In the centred
  // case the text rectangle is left alone, as DrawEditor paints no caption there.
  if (check.cx >= c.Width()) {
    t.Right = t.Left;
  } else if (vi->MarkAlignment == taCenter) {
    c.Left += (c.Width() - check.cx) / 2;
    c.Right = c.Left + check.cx;
  } else if (vi->MarkAlignment == taLeftJustify) {
    c.Right = c.Left + check.cx;
    t.Left = c.Right + 3;
  } else {
    c.Left = c.Right - check.cx;
    t.Right = c.Left - 3;
  }
  // The extra pixel for disabled, unthemed text is the counterpart of the one GetEditSize takes
  // off the requested width.
  if (!Enabled && !NativeStyle) {
    ++t.Right;
    ++t.Bottom;
  }
  vi->MarkRect = c;
  vi->TextRect = t;
  // 6. The square's button state.
  if (!Enabled) vi->MarkButtonState = 3;
  else if (CheckBox() && CheckBox()->SpacePressed()) vi->MarkButtonState = 2;
  else if (!DesignMode && vi->BorderRectCopy.Contains(p) && vi->OuterRect.Contains(p)) {
    // Modifier keys are masked out so that Shift or Ctrl does not stop a press. A press starts
    // with button 1 and lasts while the previous state was pressed. Dragging out resets the state
    // to 0, so coming back with the button still down gives 0 and the release does not toggle.
    const TShiftState mouse = shift * TShiftState{ssLeft, ssRight, ssMiddle};
    // Hot needs an entirely empty shift state. RefreshState takes the change from 2 to 1 as a
    // completed click.
    if (shift.Empty()) vi->MarkButtonState = 1;
    else if (mouse == TShiftState{ssLeft})
      vi->MarkButtonState = (button == 1 || previousMarkState_ == 2) ? 2 : 0;
    else vi->MarkButtonState = 0;
  } else {
    vi->MarkButtonState = 0;
  }
  // 7. Focus frame and the in-place single border's colour.
  CalculateFocusFrame(canvas, vi);
  if (IsInplace && vi->MarkBorderStyle == ebsSingle)
    vi->FrameColor = vi->MarkButtonState == 1 || (DesignMode && Enabled) ? clHighlight : clBtnShadow;
  // 8.
  vi->TextColorAssigned = Style && Style->AssignedValues().Contains(svTextColor);
}

// Runs at the end of CalculateViewInfo and again from FillDisplayText, which may clear the caption
// the frame is built on. It starts from an empty frame, so every early return means no frame.
void TcxCustomCheckBoxViewData::CalculateFocusFrame(TcxCanvas* canvas, TcxCustomCheckBoxViewInfo* vi) {
  TcxCustomCheckBoxProperties* props = CheckProperties();
  vi->FocusFrameRect = TRect();
  if (!Focused) return;
  // The frame goes round the caption when the edit has its own layout and the square is not
  // centred. A centred square in a cell gets a frame round the client area, and only if the paint
  // option bit is set.
  const bool own = (!IsInplace || props->UsesInplaceLayout()) && vi->MarkAlignment != taCenter;
  const bool centred = IsInplace && vi->MarkAlignment == taCenter && (vi->PaintOptions & 16);
  if (!own && !centred) return;
  TRect r;
  if (vi->MarkAlignment == taCenter) {
    const TRect& c = vi->ClientArea;
    r = TRect(c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1);
    r.Top = std::max(r.Top, c.Top);
    r.Bottom = std::min(r.Bottom, c.Bottom);
  } else {
    if (vi->Text.empty()) return;
    r = vi->TextRect;
    // Without FullFocusRect the frame hugs the measured caption. With no canvas to measure on, the
    // whole text rectangle is used.
    if (!props->FullFocusRect() && canvas) {
      if (vi->Font) canvas->ApplyFont(vi->Font);
      TRect m = vi->TextRect;
      canvas->MeasureTextRect(vi->Text, m, vi->CaptionFlags);
      r = m;
    }
    // Grows the frame by one pixel and then limits it to the text rectangle's surroundings. A
    // caption measured at 18 to 60 in a text rectangle from 18 to 119 gets a frame from 17 to 61.
    // In a cell the limit lies one pixel inside at top and bottom, to stay off the cell's edges.
    r = TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
    TRect lim = vi->TextRect;
    lim = IsInplace ? TRect(lim.Left - 1, lim.Top + 1, lim.Right + 1, lim.Bottom - 1)
                    : TRect(lim.Left - 1, lim.Top - 1, lim.Right + 1, lim.Bottom + 1);
    r = TRect(std::max(r.Left, lim.Left), std::max(r.Top, lim.Top), std::min(r.Right, lim.Right),
              std::min(r.Bottom, lim.Bottom));
    r.Right = std::min(r.Right, vi->BorderRectCopy.Right - 1);
  }
  // The limits can cross in a very small edit; such a rectangle becomes empty, which DrawEditor
  // reads as no frame.
  if (r.Right <= r.Left || r.Bottom <= r.Top) r = TRect();
  vi->FocusFrameRect = r;
}

void TcxCustomCheckBoxViewData::FillDisplayText(TcxCanvas* canvas, const Variant& edit_value,
                                                TcxCustomEditViewInfo* view_info) {
  auto* vi = static_cast<TcxCustomCheckBoxViewInfo*>(view_info);
  // With hidden display text the box is shown checked whatever the value is.
  vi->CheckedState = HideDisplayText ? cbsChecked : CheckProperties()->StateOfValue(edit_value);
  // A plain cell shows no caption, although CalculateViewInfo may have copied one from the edit;
  // the focus frame is therefore worked out again below.
  if (IsInplace && !CheckProperties()->UsesInplaceLayout()) vi->Text.clear();
  CalculateFocusFrame(canvas, vi);
}

// Adds the check box's share to the size computed by the base. Its margins must agree with those
// in CalculateViewInfo, or the caption would be cut off or leave a gap.
void TcxCustomCheckBoxViewData::GetEditSize(TcxCanvas* canvas, bool is_inplace,
                                            const TcxEditSizeProperties& request, TSize& min_content_size,
                                            TcxCustomEditViewInfo* view_info, TSize& size) {
  TcxCustomEditViewData::GetEditSize(canvas, is_inplace, request, min_content_size, view_info, size);
  TcxCustomCheckBoxProperties* props = CheckProperties();
  const TSize check = GetEditCheckSize(canvas, NativeStyle, props->GlyphIfAny(), props->GlyphCount());
  const bool glyphUsable = IsCheckGlyphUsable(props->GlyphIfAny(), props->GlyphCount());
  const Integer inset = GetEditCheckBorderOffset(Style ? Style->BorderStyle() : ebsNone, NativeStyle, glyphUsable);
  // Accelerator marks are not drawn as characters, so they must not count towards the width.
  const String caption = Edit ? StripAccelChars(Edit->Caption()) : String();
  Integer width = check.cx;
  if (is_inplace) {
    const bool centred = !props->UsesInplaceLayout() && !props->UseAlignmentWhenInplace() && caption.empty();
    if (!caption.empty() && !centred && props->Alignment() != taCenter) {
      if (TFont* font = StyleFont()) canvas->ApplyFont(font);
      // Two pixels of margin and three between square and text: a caption 40 wide with a check of
      // 13 needs 58. Without a caption the same check needs 13 + 4 = 17.
      width = canvas->MeasureTextWidth(caption) + check.cx + 2 + 3;
    } else {
      width = check.cx + 4;
    }
  }
  // For a check 13 high, a cell needs 15 with an inset of 0 and 13 with an inset of 1; a
  // standalone box needs 17.
  Integer height = is_inplace ? check.cy + 2 * (1 - inset) : check.cy + 4;
  if (canvas) {
    TSize text;
    TcxEditSizeProperties r = request;
    if (!Enabled && !NativeStyle && r.Width > 0) --r.Width;
    // Sample letters stand in for the caption when it is empty, centred or in a cell, so the
    // height still fits one line of the font.
    const String measured = (props->Alignment() == taCenter || is_inplace) ? String("Gg") : caption;
    MeasureTextContent(canvas, this, measured.empty() ? String("Gg") : measured, text, false, 0, r,
                       tofSingleLine | tofCharBreak);
    height = std::max(height, text.cy);
  }
  size.cx += width;
  // A negative height from the base counts as zero before the content is added.
  size.cy = std::max(size.cy, 0) + height;
}

// ---- view info -------------------------------------------------------------------------------------------

void TcxCustomCheckBoxViewInfo::DrawText(TcxCanvas* canvas) {
  // Leaves before the canvas font and brush are touched when there is nothing to write.
  if (Text.empty()) return;
  if (Font) canvas->ApplyFont(Font);
  canvas->CurrentFont()->SetColor(TextColor);
  PrepareCanvasFont(canvas);
  canvas->CurrentBrush()->SetStyle(bsClear);
  // The disabled look is used only for a disabled, unthemed box with no text colour of its own
  // that is not an inner control.
  const bool enabledLook = Enabled || UsesTheme || TextColorAssigned || IsInnerControl;
  canvas->OutputText(Text, TextRect, CaptionFlags, enabledLook);
  // Puts the solid brush back, as later fills on the same canvas would otherwise paint nothing.
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

void TcxCustomCheckBoxViewInfo::DrawEditor(TcxCanvas* canvas) {
  // The background stops at the square without its inset ring, since PaintCheckMark covers the
  // rest.
  const TRect square(MarkRect.Left + MarkInset, MarkRect.Top + MarkInset, MarkRect.Right - MarkInset,
                     MarkRect.Bottom - MarkInset);
  // A transparent box shows what lies under it (the parent, or nothing in a cell).
  const bool includeSquare = IsBackgroundTransparent() && MarkGlyphUsable;
  DrawBackgroundPart(canvas, OuterRect, includeSquare ? TRect() : square, false);
  PaintCheckMark(canvas, MarkRect, CheckedState, MarkButtonState, MarkGlyph, MarkGlyphCount, MarkBorderStyle,
                 UsesTheme, FrameColor, FillColor, !IsBackgroundTransparent(), DesignMode, Focused, nullptr,
                 NullShowingStyle);
  // A centred square leaves no separate place for a caption.
  if (MarkAlignment != taCenter) DrawText(canvas);
  if (!FocusFrameRect.IsEmpty()) {
    canvas->CurrentFont()->SetColor(clBtnText);
    canvas->SetBrushColor(FillColor);
    canvas->DrawFocusFrame(FocusFrameRect);
  }
}

// The button state has to travel with the layout: the next CalculateViewInfo reads it as the
// previous state, and a press in progress would otherwise be lost.
void TcxCustomCheckBoxViewInfo::CopyLayoutFrom(TcxContainerViewInfo* other) {
  TcxCustomTextEditViewInfo::CopyLayoutFrom(other);
  if (auto* o = dynamic_cast<TcxCustomCheckBoxViewInfo*>(other)) {
    MarkButtonState = o->MarkButtonState;
    CheckedState = o->CheckedState;
  }
}

// Adds the square when its button or check state differs. The base may return null for no change,
// in which case a region is created for the square alone.
TcxRegion* TcxCustomCheckBoxViewInfo::CreateChangedRegion(TcxContainerViewInfo* other) {
  TcxRegion* region = TcxCustomTextEditViewInfo::CreateChangedRegion(other);
  auto* o = dynamic_cast<TcxCustomCheckBoxViewInfo*>(other);
  if (o && (o->MarkButtonState != MarkButtonState || o->CheckedState != CheckedState)) {
    if (!region) region = new TcxRegion(MarkRect);
    else region->CombineWith(new TcxRegion(MarkRect), roAdd);
  }
  return region;
}

void TcxCustomCheckBoxViewInfo::TranslateBy(Integer dx, Integer dy) {
  TcxCustomTextEditViewInfo::TranslateBy(dx, dy);
  MarkRect = TRect(MarkRect.Left + dx, MarkRect.Top + dy, MarkRect.Right + dx, MarkRect.Bottom + dy);
  // An empty rectangle stands for no focus frame and is left as it is.
  if (!FocusFrameRect.IsEmpty())
    FocusFrameRect = TRect(FocusFrameRect.Left + dx, FocusFrameRect.Top + dy, FocusFrameRect.Right + dx,
                           FocusFrameRect.Bottom + dy);
}

bool TcxCustomCheckBoxViewInfo::RepaintExcept(TWinControl* control, const TRect& excluded,
                                              TcxCustomEditViewInfo* old_view_info) {
  bool changed = TcxCustomTextEditViewInfo::RepaintExcept(control, excluded, old_view_info);
  auto* o = dynamic_cast<TcxCustomCheckBoxViewInfo*>(old_view_info);
  // Asks for an existing window first, because reading Handle would otherwise create one just to
  // invalidate it.
  if (control && control->HandleAllocated() && o &&
      (o->MarkButtonState != MarkButtonState || o->CheckedState != CheckedState)) {
    RECT r = MarkRect;
    InvalidateRect(control->Handle(), &r, false);
    changed = true;
  }
  return changed;
}

// ---- the control ------------------------------------------------------------------------------------------

namespace {
// Change events held and the value-assignment counter raised (no Click), both released
// without notification.
class TSilentAssignment {
 public:
  // Released in the reverse order by the destructor. Guards may be nested as long as each one
  // lives in its own scope.
  explicit TSilentAssignment(TcxCustomEdit* edit) : edit_(edit) {
    edit_->LockChangeEvents(true);
    edit_->LockValueAssignment(true);
  }
  ~TSilentAssignment() {
    // The edit may be destroyed while the guard is alive; the weak reference then reads null and
    // there is nothing to release.
    if (!edit_) return;
    edit_->LockValueAssignment(false);
    edit_->LockChangeEvents(false, false);
  }

 private:
  TWeakRef<TcxCustomEdit> edit_;
};
}  // namespace

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomEdit(owner, in_place, properties_class) {
  // Works together with WndProc, which turns a double-click message into a plain button press, so
  // that two quick clicks toggle twice.
  ControlStyle().Exclude(csDoubleClicks);
  SetWidth(121);
  InternalSetEditValue(DisplayToEditValue(Variant(Integer(cbsUnchecked))), false);
}

// Maps the state numbers made by PrepareDisplayValue back to edit values. Booleans are refused
// although they are ordinal, since they are not state numbers; they and any other number give an
// unassigned variant.
Variant TcxCustomCheckBox::DisplayToEditValue(const Variant& display_value) {
  TcxCustomCheckBoxProperties* props = ActiveProperties();
  if (!VarIsOrdinal(display_value) || display_value.VarType() == varBoolean) return Variant();
  switch (display_value.AsInteger()) {
    case 0: return props->ValueUnchecked();
    case 1: return props->ValueChecked();
    case 2: return props->ValueGrayed();
    default: return Variant();
  }
}

TcxCheckBoxState TcxCustomCheckBox::State() { return ActiveProperties()->StateOfValue(ReadEditValue()); }

// While the form loads, the state is only remembered, because the values that define it may not
// have been read yet. Loaded applies it later, and inLoaded_ lets that call through while
// csLoading is still set.
void TcxCustomCheckBox::SetState(TcxCheckBoxState v) {
  if (ComponentState().Contains(csLoading) && !inLoaded_) {
    loadedState_ = v;
    stateAssignedWhileLoading_ = true;
    return;
  }
  if (v == State()) return;
  SetInternalEditValue(DisplayToEditValue(Variant(Integer(v))));
}

void TcxCustomCheckBox::AssignCheckedSilently(bool v) {
  TSilentAssignment silent(this);
  SetChecked(v);
}

// Steps unchecked, grayed, checked, unchecked; without AllowGrayed the grayed step is left out,
// but a box that is already grayed still moves to checked. Change events are held until the step
// is complete and marked as a user change.
void TcxCustomCheckBox::Toggle() {
  TWeakRef<TcxCustomCheckBox> self(this);
  LockChangeEvents(true);
  const bool saved = UserChange();
  SetUserChange(true);
  {
    // Handlers run by the assignment or by the release of the events may destroy the control, so
    // every access after them checks the weak reference first.
    Finally unlock{[&] { if (self && !IsFreed()) { SetUserChange(saved); LockChangeEvents(false); } }};
    switch (State()) {
      case cbsUnchecked: SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
      case cbsChecked: SetState(cbsUnchecked); break;
      case cbsGrayed: SetState(cbsChecked); break;
    }
  }
  if (!self || IsFreed()) return;
  // Posts at once only when the value may be posted and passes validation. The self test comes
  // first, as the earlier handlers may have freed the control.
  if (self && !IsFreed() && ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) PostEditValue();
}

// Click and the change event follow the state, not the value: going from one grayed-looking value
// to another raises neither here. The weak reference is tested after each call that can run
// handlers.
void TcxCustomCheckBox::InternalSetEditValue(const Variant& value, bool flag) {
  TWeakRef<TcxCustomCheckBox> self(this);
  const TcxCheckBoxState before = State();
  TcxCustomEdit::InternalSetEditValue(value, flag);
  if (!self || IsFreed()) return;
  const TcxCheckBoxState after = State();
  if (before != after) {
    // Updated before Click, so that a repaint from within a handler already shows the new state.
    if (TcxCustomCheckBoxViewInfo* vi = CheckViewInfo()) vi->CheckedState = after;
    Click();
    if (!self || IsFreed()) return;
    NotifyChange();
    if (!self || IsFreed()) return;
  }
  RefreshStateAtCursor(false);
}

// A property change can alter the state while the edit value stays the same: with the value "Y",
// setting ValueChecked to "Y" turns a grayed box into a checked one. Such a change raises Click
// and the change event like an edit would.
void TcxCustomCheckBox::PropertiesChanged(TcxCustomEditProperties* properties) {
  TWeakRef<TcxCustomCheckBox> self(this);
  auto* props = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
  // Taken first, so that the base refresh at the end already works with the new caption.
  if (props && props->CaptionPending()) SetCaption(props->TakePendingCaption());
  if (TcxCustomCheckBoxViewInfo* vi = CheckViewInfo(); vi && vi->CheckedState != State()) {
    vi->CheckedState = State();
    if (HandleAllocated()) {
      RECT r = vi->MarkRect;
      InvalidateRect(Handle(), &r, false);
    }
    // While events are held both calls are skipped here, Click included.
    if (!ChangeEventsLocked()) {
      Click();
      if (!self || IsFreed()) return;
      NotifyChange();
      if (!self || IsFreed()) return;
    }
  }
  TcxCustomEdit::PropertiesChanged(properties);
}

// Recalculates the existing view info for the given mouse position and toggles on a completed
// click. False means that nothing was refreshed or that the control was destroyed by a handler.
bool TcxCustomCheckBox::RefreshState(const TPoint& p, Integer button, TShiftState shift, bool is_mouse_event) {
  if (!HandleAllocated() || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading) ||
      InDestruction())
    return false;
  TcxCustomCheckBoxViewInfo* vi = CheckViewInfo();
  if (!vi) return TcxCustomEdit::RefreshState(p, button, shift, is_mouse_event);
  // Read before the calculation overwrites it, as the click is recognised by comparing old and new
  // button state.
  const Byte oldState = vi->MarkButtonState;
  std::unique_ptr<TcxCustomEditViewData> data(ActiveProperties()->CreateViewData(
      dynamic_cast<TcxCustomEditStyle*>(StyleForCurrentState()), InPlace()));
  auto* view_data = static_cast<TcxCustomCheckBoxViewData*>(data.get());
  view_data->Edit = this;
  view_data->Enabled = Enabled();
  view_data->Focused = Focused();
  view_data->DesignMode = ComponentState().Contains(csDesigning);
  view_data->CalculateViewInfo(SharedScreenCanvas(), ClientRect(), p, button, shift, vi, is_mouse_event);
  // Must follow CalculateViewInfo: it sets the check state, may clear the caption and then
  // recomputes the focus frame.
  view_data->FillDisplayText(SharedScreenCanvas(), ReadEditValue(), vi);
  Invalidate();
  // A press released over the box (pressed becomes hot) toggles it.
  if (is_mouse_event && oldState == 2 && vi->MarkButtonState == 1) {
    TWeakRef<TcxCustomCheckBox> self(this);
    Toggle();
    // Toggle runs handlers that may free the control, so no member is touched after it.
    return bool(self);
  }
  return true;
}

bool TcxCustomCheckBox::ClickWhileLoading() { return DataBinding()->GetDefaultValuesProvider()->IsDataStorage(); }

bool TcxCustomCheckBox::PaintsOwnBorder() { return !InPlace() || ActiveProperties()->UsesInplaceLayout(); }

TcxEditSizeProperties TcxCustomCheckBox::GetEditSizeProperties() {
  return {-1, ActiveProperties()->MultiLine() ? 0 : 1, Width()};
}

// Space only presses the box; the toggle waits for the key to come up, as with the mouse. The base
// runs first and may consume the key.
void TcxCustomCheckBox::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomEdit::DoEditKeyDown(key, shift);
  if (key != VK_SPACE) return;
  TcxCustomCheckBoxViewInfo* vi = CheckViewInfo();
  // States 2 and 3 are left out, so key repeat does not press again and a disabled box does not
  // react.
  if (vi && vi->MarkButtonState < 2) {
    // Set before the refresh, because the calculation reads it to keep the square pressed wherever
    // the mouse is.
    spacePressed_ = true;
    vi->MarkButtonState = 2;
    RefreshStateAtCursor(false);
    key = 0;
  }
}

// Covers a space character that reaches a cell without a preceding key press here. If
// DoEditKeyDown has already pressed the box, its state is 2 and the toggle is left to the key
// release, so one stroke does not toggle twice.
void TcxCustomCheckBox::DoEditKeyPress(char32_t& key) {
  if (key == U' ' && InPlace()) {
    TcxCustomCheckBoxViewInfo* vi = CheckViewInfo();
    if (!vi || vi->MarkButtonState == 0) {
      key = 0;
      Toggle();
      return;
    }
  }
  TcxCustomEdit::DoEditKeyPress(key);
}

void TcxCustomCheckBox::DoEditKeyUp(Word& key, TShiftState shift) {
  TcxCustomEdit::DoEditKeyUp(key, shift);
  TcxCustomCheckBoxViewInfo* vi = CheckViewInfo();
  // Both conditions are needed: a square held down by the mouse is also in state 2, and releasing
  // Space must not complete that press.
  if (key == VK_SPACE && vi && vi->MarkButtonState == 2 && spacePressed_) {
    // Cleared before Toggle, whose refresh would otherwise find the key still down and draw the
    // square pressed again.
    spacePressed_ = false;
    vi->MarkButtonState = 0;
    if (HandleAllocated()) {
      RECT r = vi->MarkRect;
      InvalidateRect(Handle(), &r, false);
    }
    Toggle();
  }
}

void TcxCustomCheckBox::DoExit() {
  // Leaving the control cancels a press in progress, so a later release of Space does not toggle.
  spacePressed_ = false;
  TcxCustomEdit::DoExit();
}

void TcxCustomCheckBox::CMDialogChar(TMessage& m) {
  if (IsAccel(char32_t(m.WParam), Caption()) && CanFocus()) {
    TWeakRef<TcxCustomCheckBox> self(this);
    SetFocus();
    // Taking the focus runs the exit code of another control, which may keep the focus or destroy
    // this one; the box toggles only if it really has the focus.
    if (self && !IsFreed() && Focused()) Toggle();
    m.Result = 1;
    return;
  }
  TcxCustomEdit::CMDialogChar(m);
}

// Both adjustments come before the base call, since that is where the message is acted upon.
void TcxCustomCheckBox::WndProc(TMessage& m) {
  // Each click toggles: a quick second click is a click.
  if (m.Msg == WM_LBUTTONDBLCLK) m.Msg = WM_LBUTTONDOWN;
  // The toggle on release clicks; the framework adds no click of its own.
  if (m.Msg == WM_LBUTTONUP) ControlState().Exclude(csClicked);
  TcxCustomEdit::WndProc(m);
}

void TcxCustomCheckBox::CMTextChanged(TMessage& m) {
  TcxCustomEdit::CMTextChanged(m);
  if (TcxCustomCheckBoxViewInfo* vi = CheckViewInfo()) vi->Text = Caption();
  RefreshStateAtCursor(false);
  Invalidate();
}

// Applies the remembered state once all properties are read. The silent guard covers the base call
// too, so loading raises neither Click nor change events.
void TcxCustomCheckBox::Loaded() {
  TWeakRef<TcxCustomCheckBox> self(this);
  inLoaded_ = true;
  {
    TSilentAssignment silent(this);
    TcxCustomEdit::Loaded();
    // Without a streamed state an edit whose provider is not a data storage is set to unchecked.
    // This matters when ValueUnchecked was streamed as, say, "N": the false set by the constructor
    // would no longer match and would read as grayed.
    if (stateAssignedWhileLoading_) SetState(loadedState_);
    else if (!DataBinding()->GetDefaultValuesProvider()->IsDataStorage()) SetState(cbsUnchecked);
  }
  // Reset only after the guarded block, since SetState there depends on it; the base call may have
  // destroyed the control.
  if (self && !IsFreed()) inLoaded_ = false;
}

void TcxCustomCheckBox::ActionChange(TObject* sender, bool check_defaults) {
  TcxCustomEdit::ActionChange(sender, check_defaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  const bool loading = ComponentState().Contains(csLoading) || inLoaded_;
  // A state read from the form wins over the action's while loading. With check_defaults set, the
  // action's value is taken only if the box is still unchecked, so a state chosen on purpose is
  // kept.
  if ((!loading || !stateAssignedWhileLoading_) && (!check_defaults || State() == cbsUnchecked))
    AssignCheckedSilently(action->Checked());
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCheckBox) {
  p.Object("Properties", &TcxCheckBox::Properties, &TcxCheckBox::SetProperties,
           TcxCheckBoxProperties::StaticClass());
  // Not stored, because State carries the same information and can express grayed as well.
  p.Bool("Checked", [](const TcxCheckBox* o) { return const_cast<TcxCheckBox*>(o)->Checked(); },
         &TcxCheckBox::SetChecked)
      .Stored(false);
  p.Enum("State", [](const TcxCheckBox* o) { return const_cast<TcxCheckBox*>(o)->State(); }, &TcxCheckBox::SetState,
         CheckBoxStateTypeInfo())
      .Default(cbsUnchecked)
      .Stored(&TcxCheckBox::IsStateStored);
  p.Str("Caption", [](const TcxCheckBox* o) { return o->Caption(); },
        [](TcxCheckBox* o, const String& v) { o->SetCaption(v); });
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryCheckBoxItem) {
  p.Object("Properties", &TcxEditRepositoryCheckBoxItem::Properties, &TcxEditRepositoryCheckBoxItem::SetProperties, TcxCheckBoxProperties::StaticClass());
}

// A state equal to the linked action's need not be saved, as the action supplies it again. Grayed
// never equals either of the action's two states and is therefore saved.
bool TcxCheckBox::IsStateStored() const {
  auto* action = dynamic_cast<TCustomAction*>(Action());
  auto* self = const_cast<TcxCheckBox*>(this);
  return !(action && (action->Checked() ? cbsChecked : cbsUnchecked) == self->State());
}

// ---- action link --------------------------------------------------------------------------------------

TcxCheckBoxActionLink::TcxCheckBoxActionLink(TObject* client) : TWinControlActionLink(client) {
  // The base constructor cannot reach this class's AssignClient, so it is called here to fill
  // checkBox_.
  AssignClient(client);
}

void TcxCheckBoxActionLink::AssignClient(TObject* client) {
  TWinControlActionLink::AssignClient(client);
  // Null when the client is not a check box; IsCheckedLinked then reports no link, and SetChecked
  // does nothing.
  checkBox_ = dynamic_cast<TcxCustomCheckBox*>(client);
}

// A grayed box counts as unlinked, since the action has only two states. So does a box whose state
// was changed apart from the action.
bool TcxCheckBoxActionLink::IsCheckedLinked() {
  auto* action = dynamic_cast<TCustomAction*>(action_);
  return TWinControlActionLink::IsCheckedLinked() && checkBox_ && checkBox_->State() != cbsGrayed &&
         checkBox_->Checked() == action->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool v) {
  // Silent, so a change coming from the action does not raise Click on the control in return.
  if (IsCheckedLinked()) checkBox_->AssignCheckedSilently(v);
}

// ---- unit start ------------------------------------------------------------------------------------

void InitializeCxCheckBox() {
  InitUnit(
      "cxCheckBox",
      [] {
        // The units this one builds on are started before the editor is registered with them.
        InitializeCxEdit();
        InitializeActnList();
        RegisterEditorClasses(TcxCheckBox::StaticClass(), TcxCheckBoxProperties::StaticClass(),
                              TcxEditRepositoryCheckBoxItem::StaticClass(),
                              LoadReplaceableResString(scxSEditRepositoryCheckBoxItem));
      },
      [] {
        UnregisterEditorClasses(TcxCheckBoxProperties::StaticClass());
        delete checkMarkMask;
        // Reset so that a later CheckMarkMask call builds a new mask instead of returning a
        // deleted one.
        checkMarkMask = nullptr;
      });
}

}  // namespace korvan
