// The group box: caption placement, the frame broken by the caption, the children's client
// rectangle, vertical captions in a rotated font, and the accelerator to the first child.
#include "editors/cxGroupBox.h"

#include <algorithm>
#include <memory>

#include "editors/cxEditPaintUtils.h"
#include "foundation/cxContainer.h"
#include "foundation/dxThemeConsts.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "gdi/Gdi.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace korvan {

// Lays out and paints a container box with a caption on one side or in the middle, and keeps child
// controls clear of that caption. The properties object creates a view data object that measures
// and a view info object that paints. CalculateViewInfo refreshes the control's caption font and
// text, then stores the caption rectangle and sizes an off-screen bitmap to it, so it has to run
// before DrawEditor. DrawEditor paints the frame around the caption rectangle and then copies the
// caption in from the bitmap. AdjustClientRect asks fresh view data for the children's margins, so
// alignment and font changes must be followed by a realign.
KORVAN_IMPLEMENT_CLASS(TcxCustomGroupBoxProperties)
KORVAN_IMPLEMENT_CLASS(TcxGroupBoxViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGroupBoxViewData)
KORVAN_IMPLEMENT_CLASS(TcxCustomGroupBox)

namespace {

}  // namespace

PTypeInfo TypeInfoOfCaptionAlignment() {
  // The static local is built on the first call, and later calls return the same pointer.
  static PTypeInfo t = EnumTypeInfo(
      "TcxCaptionAlignment", {"alTopLeft", "alTopCenter", "alTopRight", "alBottomLeft", "alBottomCenter",
                              "alBottomRight", "alLeftTop", "alLeftCenter", "alLeftBottom", "alRightTop",
                              "alRightCenter", "alRightBottom", "alCenterCenter"});
  return t;
}

namespace {

// Tells UpdateCaptionFont whether a vertical caption can use the font, since bitmap fonts cannot
// be turned freely.
bool IsTrueTypeFont(TFont* font) {
  TcxCanvas* canvas = SharedScreenCanvas();
  canvas->ApplyFont(font);
  canvas->MeasureTextHeight("Q");  // selects the font
  TEXTMETRIC tm{};
  // GetTextMetrics describes the font selected in the device context, so the measuring call has to
  // come first. If the query fails the answer is true, which keeps the style's font instead of
  // replacing it.
  if (!GetTextMetrics(canvas->DeviceContext(), &tm)) return true;
  return (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

}  // namespace

// ---- properties ------------------------------------------------------------------------------------

TClass TcxCustomGroupBoxProperties::GetContainerClass() { return TcxGroupBox::StaticClass(); }

TcxCustomEditViewData* TcxCustomGroupBoxProperties::CreateViewData(TcxCustomEditStyle* style, bool is_inplace,
                                                                   bool hide_display_text) {
  // The caller owns the result; AdjustClientRect holds it in a unique_ptr. HideDisplayText is set
  // after InitFromProperties, so the argument has the last word.
  auto* data = new TcxGroupBoxViewData(this, style, is_inplace);
  data->InitFromProperties();
  data->HideDisplayText = hide_display_text;
  return data;
}

TcxCustomEditViewInfo* TcxCustomGroupBoxProperties::CreateViewInfo() { return new TcxGroupBoxViewInfo(); }

// ---- view data ------------------------------------------------------------------------------------------

TcxCustomGroupBox* TcxGroupBoxViewData::Edit() const {
  // Null means there is no caption to lay out: an in-place editor, no style, or a style owned by
  // something other than a group box. Callers have to check for it.
  if (IsInplace || !Style) return nullptr;
  return dynamic_cast<TcxCustomGroupBox*>(Style->OwnerContainer());
}

TcxContainerStateFlags TcxGroupBoxViewData::GetContainerState(const TRect&, const TPoint&, Integer, TShiftState,
                                                              bool) {
  // Only the enabled state counts. The mouse position, button and shift state are ignored, so the
  // box has no hot or pressed look.
  return Enabled ? TcxContainerStateFlags{csfNormal} : TcxContainerStateFlags{csfDisabled};
}

bool TcxGroupBoxViewData::HasShadow() {
  TcxCustomGroupBox* edit = Edit();
  const TcxCaptionAlignment a = edit ? edit->Alignment() : alTopLeft;
  // A bottom or right caption turns the shadow off whatever the style says. Without a control the
  // box is treated as having a top left caption.
  if (!(IsTopCaption(a) || IsLeftCaption(a) || a == alCenterCenter)) return false;
  return TcxCustomEditViewData::HasShadow();
}

TColor TcxGroupBoxViewData::EffectiveBorderColor() {
  const TcxEditBorderStyle style = Style ? Style->BorderStyle() : ebsNone;
  // These two styles choose their own border colour, so the style's BorderColor has no effect on
  // them.
  if (style == ebsUltraFlat || style == ebsOffice11)
    return Enabled ? HighlightBorderColor(style == ebsOffice11) : clBtnShadow;
  return Style ? Style->BorderColor() : clWindowFrame;
}

// Fills extent with margins, not with a rectangle. The base margins stay on three sides, and the
// caption side is replaced, not increased. A negative extra asks for the frame position, while
// zero or more asks for the full caption height plus that gap. With a top caption in a font 13
// high, -1 gives Top = 13 / 2 + 1 = 7 and 3 gives Top = 16.
void TcxGroupBoxViewData::ExtentWithCaption(TRect& extent, Integer extra) {
  TcxCustomEditViewData::GetClientExtent(extent);
  TcxCustomGroupBox* edit = Edit();
  if (IsInplace || !edit || edit->Alignment() == alCenterCenter) return;
  const Integer t = SharedScreenCanvas()->MeasureFontHeight(edit->CaptionFont());
  const TcxCaptionAlignment a = edit->Alignment();
  if (extra >= 0) {
    if (IsTopCaption(a)) extent.Top = t + extra;
    else if (IsBottomCaption(a)) extent.Bottom = t + extra;
    else if (IsLeftCaption(a)) extent.Left = t + extra;
    else extent.Right = t + extra;
    return;
  }
  // The frame line runs through the middle of the caption.
  if (IsTopCaption(a)) extent.Top = t / 2 + 1;
  else if (IsBottomCaption(a)) extent.Bottom = t / 2 + 1;
  else if (IsLeftCaption(a)) extent.Left = t / 2;
  else extent.Right = t / 2;
}

void TcxGroupBoxViewData::GetClientExtent(TRect& extent) { ExtentWithCaption(extent, -1); }

void TcxGroupBoxViewData::CalculateEditRect(TcxCanvas*, TcxCustomEditViewInfo*, TRect& extent) {
  // The 3 keeps children three pixels away from the full caption height, whereas the client extent
  // stops at the frame line.
  ExtentWithCaption(extent, 3);
}

TRect TcxGroupBoxViewData::CalculateCaptionRect(TcxCanvas* canvas) {
  TcxCustomGroupBox* edit = Edit();
  if (!edit || edit->DisplayCaption().empty()) return TRect();
  const Integer W = Bounds.Width(), H = Bounds.Height();
  const Integer h0 = canvas->MeasureFontHeight(edit->CaptionFont());
  // DT_CALCRECT draws nothing and resizes m to the text, starting from zero width. The height
  // never drops below the font height h0.
  TRect m(8, 0, 8, h0);
  canvas->Canvas()->DrawText(edit->DisplayCaption(), m, DT_CALCRECT | edit->CaptionDrawFlags());
  const Integer w = m.Right - m.Left, h = std::max<Integer>(m.Bottom - m.Top, h0);
  // c reserves three pixels for the shadow. With W = 185 and w = 40, a centred caption starts at
  // (185 - 3 - 40) / 2 = 71 with a shadow and at 72 without one.
  const Integer c = Style && Style->Shadow() ? 3 : 0;
  const TcxCaptionAlignment a = edit->Alignment();
  Integer x = 0, y = 0;
  if (!IsVerticalCaptionAlignment(a)) {
    switch (a) {
      case alTopLeft: case alBottomLeft: x = 8; break;
      case alTopCenter: case alBottomCenter: case alCenterCenter: x = (W - c - w) / 2; break;
      default: x = W - c - 8 - w; break;
    }
    if (IsTopCaption(a)) y = 0;
    else if (IsBottomCaption(a)) y = H - h - 2;
    else y = (H - c - h) / 2;
    return TRect(x, y, x + w, y + h);
  }
  // Vertical: h wide, w high.
  const Integer left = IsLeftCaption(a) ? -1 : W - h + 1;
  Integer top = 0;
  switch (a) {
    case alLeftTop: case alRightTop: top = 8; break;
    // Computed from the bottom because left captions read upwards, so an odd spare pixel ends up
    // above the text. With H = 105, c = 3 and w = 41 this gives 102 - 30 - 41 = 31. The right-hand
    // cases leave c out, as HasShadow allows no shadow there.
    case alLeftCenter: top = (H - c) - (H - c - w) / 2 - w; break;
    case alRightCenter: top = (H - w) / 2; break;
    case alLeftBottom: top = H - c - 8 - w; break;
    default: top = H - 8 - w; break;
  }
  return TRect(left, top, left + h, top + w);
}

void TcxGroupBoxViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                            Integer button, TShiftState shift, TcxCustomEditViewInfo* view_info,
                                            bool is_mouse_event) {
  // The cast is unchecked, so view_info must come from this class's CreateViewInfo.
  auto* vi = static_cast<TcxGroupBoxViewInfo*>(view_info);
  vi->IsDesigning = DesignMode;
  TcxCustomEditViewData::CalculateViewInfo(canvas, bounds, p, button, shift, view_info, is_mouse_event);
  vi->Edit = Edit();
  if (IsInplace || !vi->Edit) return;
  // Font and text are refreshed before measuring, because CalculateCaptionRect reads both from the
  // control.
  vi->Edit->UpdateCaptionFont();
  vi->Edit->UpdateDisplayCaption();
  vi->CaptionRect = CalculateCaptionRect(canvas ? canvas : SharedScreenCanvas());
  // The bitmap has exactly the caption's size, as DrawEditor copies it one to one.
  vi->CaptionBitmap()->SetSize(std::max<Integer>(vi->CaptionRect.Width(), 0),
                               std::max<Integer>(vi->CaptionRect.Height(), 0));
}

// ---- view info -------------------------------------------------------------------------------------------

TcxGroupBoxViewInfo::TcxGroupBoxViewInfo() : captionBitmap_(MakeOwned<TBitmap>(*this)) {
  captionBitmap_->SetPixelFormat(pf32bit);
  // This canvas draws through the bitmap's own canvas, so the bitmap has to be created first.
  captionCanvas_ = MakeOwned<TcxCanvas>(captionBitmap_->Canvas());
}

TcxGroupBoxViewInfo::~TcxGroupBoxViewInfo() = default;

void TcxGroupBoxViewInfo::TranslateBy(Integer dx, Integer dy) {
  TcxCustomTextEditViewInfo::TranslateBy(dx, dy);
  // An empty rectangle means no caption and is left alone, so the IsEmpty tests in the drawing
  // code still hold.
  if (!CaptionRect.IsEmpty())
    CaptionRect = TRect(CaptionRect.Left + dx, CaptionRect.Top + dy, CaptionRect.Right + dx, CaptionRect.Bottom + dy);
}

// Under a transparent box lies its parent; a box on its parent's themed background shows that.
void TcxGroupBoxViewInfo::DrawBackground(TcxCanvas* canvas, const TRect& r) {
  // The frame and the caption bitmap both take their background from here, so the caption strip
  // matches the box around it.
  const Integer mode = GetBackgroundMode();
  if (mode == 4 || mode == 5)
    DrawBackgroundPart(canvas, r, TRect(), false);
  else
    canvas->FillRectColor(r, FillColor);
}

// The themed branch paints the background first and the frame over it, then returns, so it draws
// no shadow. The classic branch works the other way round, lines first and fill last. Its clip
// exclusions are still in force on return, and DrawEditor undoes them with PopDeviceState.
void TcxGroupBoxViewInfo::DrawGroupFrame(TcxCanvas* canvas) {
  if (UsesTheme && CanPaintNatively(true, tcButton)) {
    DrawBackground(canvas, OuterRect);
    if (EditBorderStyle == ebsNone) return;
    TRect r = OuterRect;
    // Half the caption height moves the frame edge to the middle of the caption, for example 6
    // pixels for a font 13 high. A centred caption leaves the rectangle whole.
    const Integer t = Edit ? SharedScreenCanvas()->MeasureFontHeight(Edit->CaptionFont()) / 2 : 0;
    if (Edit) {
      const TcxCaptionAlignment a = Edit->Alignment();
      if (IsTopCaption(a)) r.Top += t;
      else if (IsBottomCaption(a)) r.Bottom -= t;
      else if (IsLeftCaption(a)) r.Left += t;
      else if (IsRightCaption(a)) r.Right -= t;
    }
    UxDrawThemeBackground(OpenThemeCached(tcButton), canvas->DeviceContext(), BP_GROUPBOX, Enabled ? 1 : 2, r, r);
    return;
  }
  // The frame lines on the style's edge sides, each removed from the clip once drawn, then
  // the fill of what is left.
  TRect r = InteriorRect;
  const Integer w = FrameThickness;
  // InteriorRect lies inside the frame, so it grows by the frame thickness to reach the outer
  // line, but only on sides that have a frame.
  if (FrameSides.Contains(bLeft)) r.Left -= w;
  if (FrameSides.Contains(bTop)) r.Top -= w;
  if (FrameSides.Contains(bRight)) r.Right += w;
  if (FrameSides.Contains(bBottom)) r.Bottom += w;
  const bool ctl3D = !Edit || Edit->Ctl3D();
  // Draws a one-pixel ring and shrinks rr past it, so a second call lands just inside the first;
  // ebsThick gets its two pixels this way. Sides without a frame do not move, so the other lines
  // still run to that edge.
  auto line = [&](TRect& rr, TColor color) {
    canvas->DrawFrameSides(rr, color, 1, FrameSides, true);
    if (FrameSides.Contains(bLeft)) ++rr.Left;
    if (FrameSides.Contains(bTop)) ++rr.Top;
    if (FrameSides.Contains(bRight)) --rr.Right;
    if (FrameSides.Contains(bBottom)) --rr.Bottom;
  };
  switch (EditBorderStyle) {
    case ebsNone: break;
    case ebsSingle: line(r, FrameColor); break;
    case ebsThick:
      line(r, FrameColor);
      line(r, FrameColor);
      break;
    case ebsFlat:
      line(r, clBtnShadow);
      line(r, clBtnHighlight);
      break;
    case ebs3D:
      if (ctl3D) {
        // Etched: the shadow line, then the highlight one pixel lower and further right.
        TRect shadow(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
        TRect light(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
        canvas->DrawFrameSides(shadow, clBtnShadow, 1, FrameSides, true);
        canvas->DrawFrameSides(light, clBtnHighlight, 1, FrameSides, true);
      } else {
        line(r, clWindowFrame);
        line(r, FillColor);
      }
      break;
    default: line(r, FrameColor); break;
  }
  // The shadow outside the frame (the frame rectangle before its lines moved it in).
  if (HasShadow) {
    TRect frame = InteriorRect;
    if (FrameSides.Contains(bLeft)) frame.Left -= w;
    if (FrameSides.Contains(bTop)) frame.Top -= w;
    if (FrameSides.Contains(bRight)) frame.Right += w;
    if (FrameSides.Contains(bBottom)) frame.Bottom += w;
    PaintContainerShadow(canvas, frame);
  }
  DrawBackground(canvas, OuterRect);
}

void TcxGroupBoxViewInfo::DrawCaption(TcxCanvas* canvas) {
  // Into the bitmap: control coordinates land in it through the window origin.
  if (!Edit || CaptionRect.IsEmpty()) return;
  // The background has to be painted first: the bitmap may still hold an earlier caption, and the
  // text is drawn transparently over it.
  DrawBackground(canvas, CaptionRect);
  canvas->ApplyFont(Edit->CaptionFont());
  canvas->CurrentFont()->SetColor(TextColor);
  HDC dc = canvas->DeviceContext();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(TextColor));
  const String text = Edit->DisplayCaption();
  const TcxCaptionAlignment a = Edit->Alignment();
  if (Edit->IsVerticalCaption()) {
    // Left captions read upwards, so their text starts at the bottom left corner. Right captions
    // read downwards and start at the top right corner. ExtTextOut turns the text around that
    // starting point.
    canvas->RotateFont(IsLeftCaption(a) ? 90 : 270);
    SetTextColor(dc, ColorToRGB(TextColor));
    SetBkMode(dc, TRANSPARENT);
    RECT clip = CaptionRect;
    if (IsLeftCaption(a))
      ExtTextOut(dc, CaptionRect.Left, CaptionRect.Bottom - 1, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
    else
      ExtTextOut(dc, CaptionRect.Right, CaptionRect.Top + 1, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
    canvas->CurrentFont()->SetColor(TextColor);  // deselects the rotated font
  } else {
    TRect r = CaptionRect;
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->Canvas()->DrawText(text, r, Edit->CaptionDrawFlags());
    canvas->CurrentBrush()->SetStyle(bsSolid);
  }
}

void TcxGroupBoxViewInfo::DrawEditor(TcxCanvas* canvas) {
  // An in-place box has neither frame nor caption, so it is filled at most, and not even that when
  // its background is transparent.
  if (InPlace || !Edit) {
    if (!IsBackgroundTransparent()) canvas->FillRectColor(OuterRect, FillColor);
    return;
  }
  // The caption is painted off-screen and copied, so no frame line shows behind it.
  canvas->PushDeviceState();
  // Keeps the frame and its fill out of the caption area. The saved state must be restored before
  // the final copy, or the same exclusion would clip the caption away.
  if (!CaptionRect.IsEmpty()) canvas->ExcludeFromClip(CaptionRect);
  DrawGroupFrame(canvas);
  canvas->PopDeviceState();
  if (CaptionRect.IsEmpty()) return;
  // Maps the caption's control coordinates to the bitmap's corner, so a caption at (8, 0) is drawn
  // at (0, 0). The origin is reset before the copy, whose source rectangle is in bitmap
  // coordinates.
  captionCanvas_->SetWindowOrigin(TPoint(CaptionRect.Left, CaptionRect.Top));
  captionCanvas_->Canvas()->Lock();
  DrawCaption(captionCanvas_.get());
  captionCanvas_->Canvas()->Unlock();
  captionCanvas_->SetWindowOrigin(TPoint(0, 0));
  canvas->CopyFromCanvas(CaptionRect, captionCanvas_.get(), TRect(0, 0, CaptionRect.Width(), CaptionRect.Height()));
}

// ---- the control -------------------------------------------------------------------------------------------

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* owner, bool in_place, TClass properties_class)
    : TcxCustomEdit(owner, in_place, properties_class), captionFont_(MakeOwned<TFont>(*this)) {
  ControlStyle().Include(csAcceptsControls);
  ControlStyle().Include(csCaptureMouse);
  ControlStyle().Include(csClickEvents);
  SetBounds(Left(), Top(), 185, 105);
  UpdateCaptionFont();
  // The box itself is no tab stop, which matches the published default of false.
  SetTabStop(false);
}

TcxCustomGroupBox::~TcxCustomGroupBox() = default;

// Works on a private copy of the style's font, so a change of face name does not reach the style.
// Each call starts from the style's font again, so a caption turned back to horizontal regains its
// own face.
void TcxCustomGroupBox::UpdateCaptionFont() {
  if (InPlace()) return;
  TcxContainerStyle* style = Enabled() ? Style() : StyleDisabled();
  if (style && style->Font()) captionFont_->Assign(style->Font());
  if (IsVerticalCaption() && !IsTrueTypeFont(captionFont_.get())) captionFont_->SetName("Arial");
}

void TcxCustomGroupBox::UpdateDisplayCaption() {
  // ExtTextOut would print the accelerator mark literally, so a vertical "&File" becomes "File".
  // CMDialogChar tests the full Caption, so the accelerator works in both directions.
  displayCaption_ = IsVerticalCaption() ? StripAccelChars(Caption()) : Caption();
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment v) {
  if (alignment_ == v) return;
  // The new value is stored before the updates, because the font and the text both depend on
  // whether the caption is now vertical. Realign follows because the children's margins move to
  // another side.
  alignment_ = v;
  UpdateCaptionFont();
  UpdateDisplayCaption();
  RefreshStateAtCursor(false);
  Realign();
}

bool TcxCustomGroupBox::Ctl3D() {
  // Climbs through enclosing group boxes until one does not inherit. If the parent is no group
  // box, the box's own value is used.
  if (parentCtl3D_)
    if (auto* p = dynamic_cast<TcxCustomGroupBox*>(Parent())) return p->Ctl3D();
  return ctl3D_;
}

void TcxCustomGroupBox::SetCtl3D(bool v) {
  ctl3D_ = v;
  // An explicit value ends the inheritance; otherwise Ctl3D would go on returning the parent's
  // setting.
  parentCtl3D_ = false;
  Invalidate();
}

void TcxCustomGroupBox::SetParentCtl3D(bool v) {
  parentCtl3D_ = v;
  Invalidate();
}

void TcxCustomGroupBox::ApplyStyleToControl(TObject* style) {
  UpdateCaptionFont();
  TcxCustomEdit::ApplyStyleToControl(style);
}

void TcxCustomGroupBox::BorderArea(TRect& r) {
  TcxCustomEdit::BorderArea(r);
  // Stretches the border area to the control's edge on the caption side, so it takes in the whole
  // caption strip.
  if (IsTopCaption(alignment_)) r.Top = 0;
  else if (IsBottomCaption(alignment_)) r.Bottom = Height();
  else if (IsLeftCaption(alignment_)) r.Left = 0;
  else if (IsRightCaption(alignment_)) r.Right = Width();
}

TcxContainerStyle* TcxCustomGroupBox::CurrentStyle() { return Enabled() ? Style() : StyleDisabled(); }

void TcxCustomGroupBox::AdjustClientRect(TRect& rect) {
  // During destruction rect is left as it came in, and no view objects are built from a control
  // that is being torn down.
  if (ComponentState().Contains(csDestroying)) return;
  // Uses temporary view objects, so the result does not depend on an earlier paint. Enabled and
  // Bounds are set by hand because CalculateViewInfo is not run here.
  std::unique_ptr<TcxCustomEditViewData> data(GetEffectiveProperties()->CreateViewData(
      dynamic_cast<TcxCustomEditStyle*>(StyleForCurrentState()), InPlace()));
  data->Enabled = Enabled();
  data->Bounds = TRect(0, 0, Width(), Height());
  TRect extent;
  std::unique_ptr<TcxCustomEditViewInfo> vi(GetEffectiveProperties()->CreateViewInfo());
  data->CalculateEditRect(SharedScreenCanvas(), vi.get(), extent);
  // The extent holds margins, so the right and bottom ones are subtracted from the size. In a box
  // 185 by 105 with a top caption 13 high, children start at y = 16.
  rect = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
}

void TcxCustomGroupBox::CMTextChanged(TMessage& m) {
  TcxCustomEdit::CMTextChanged(m);
  // No realign is needed for new text, because the margins depend on the height of the font and
  // not on the words. CMFontChanged does realign.
  UpdateDisplayCaption();
  RefreshStateAtCursor(false);
}

void TcxCustomGroupBox::CMFontChanged(TMessage& m) {
  TcxCustomEdit::CMFontChanged(m);
  UpdateCaptionFont();
  Realign();
}

void TcxCustomGroupBox::CMDialogChar(TMessage& m) {
  if (IsAccel(char32_t(m.WParam), Caption()) && CanFocus()) {
    selectingFirst_ = true;
    // Setting the focus can run handlers that free this box. The weak reference guards the flag,
    // which is cleared only if the box still exists.
    TWeakRef<TcxCustomGroupBox> self(this);
    // The first child in the tab order takes the focus.
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
    if (self && !IsFreed()) selectingFirst_ = false;
    // Marks the key as handled, even if there was no child to focus.
    m.Result = 1;
    return;
  }
  TcxCustomEdit::CMDialogChar(m);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGroupBox) {
  p.Enum("Alignment", &TcxGroupBox::Alignment, &TcxGroupBox::SetAlignment, TypeInfoOfCaptionAlignment())
      .Default(alTopLeft);
  p.Str("Caption", [](const TcxGroupBox* o) { return o->Caption(); },
        [](TcxGroupBox* o, const String& v) { o->SetCaption(v); });
  p.Int("CaptionBkColor", &TcxGroupBox::CaptionBkColor, &TcxGroupBox::SetCaptionBkColor).Default(clBtnFace);
  // Reading can return the value of an enclosing group box, and writing switches ParentCtl3D off.
  p.Bool("Ctl3D", [](const TcxGroupBox* o) { return const_cast<TcxGroupBox*>(o)->Ctl3D(); },
         &TcxGroupBox::SetCtl3D)
      .Stored(false);
  p.Bool("ParentCtl3D", &TcxGroupBox::ParentCtl3D, &TcxGroupBox::SetParentCtl3D).Default(true);
  p.Bool("TabStop", &TcxGroupBox::TabStop, &TcxGroupBox::SetTabStop).Default(false);
}

void InitializeCxGroupBox() {
  InitUnit("cxGroupBox", [] {
    // The edit unit comes first because the group box is built on its classes. Registering the
    // class lets form streaming find it by name.
    InitializeCxEdit();
    RegisterClass(TcxGroupBox::StaticClass());
  });
}

}  // namespace korvan
