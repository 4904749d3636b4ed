/*
 * Implements the drawing tools, the canvas, the image classes and the picture holder over GDI
 * calls. Font, pen and brush objects build their handles on first use; a change notifies the
 * canvas, which deselects the old handle before it is deleted. Canvas methods ask RequiredState
 * for the parts they need, draw, and report the change. Bitmaps hold 32-bit top-down pixels, icons
 * and JPEG images wrap a bitmap, and metafiles hold either recorded drawing functions or the bytes
 * of a file. TPicture owns one graphic at a time, picking its class by file extension or stored
 * class name, and forwards its change events.
 */
#include "vcl/Graphics.h"

#include <jpeglib.h>
#include <memory>

#include <algorithm>
#include <cstring>
#include <map>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Consts.h"

namespace korvan {

// ---- colours -------------------------------------------------------------------------------

namespace {
// One row of the table that translates between colour values and identifiers. Both directions scan
// it from the top, so if two rows had the same value, the first name would be the one written out.
struct ColorName {
  TColor Value;
  const char* Name;
};
const ColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"}, {clNone, "clNone"},
    {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};
}  // namespace

// System colours are the negative values: the low byte is then the index passed to GetSysColor.
// The bit pattern 0x8000000F, for example, is negative as a signed integer and asks for system
// colour 15. Other values already are a COLORREF and pass through unchanged. System colours are
// looked up at each call, so a result must not be kept beyond a change of the system colours.
COLORREF ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return COLORREF(color);
}

bool ColorToIdent(TColor color, String& ident) {
  for (const ColorName& c : kColorNames)
    if (c.Value == color) { ident = c.Name; return true; }
  return false;
}

bool IdentToColor(const String& ident, TColor& color) {
  for (const ColorName& c : kColorNames)
    if (SameText(ident, c.Name)) { color = c.Value; return true; }
  return false;
}

String ColorToString(TColor color) {
  String s;
  if (ColorToIdent(color, s)) return s;
  // The cast to uint32_t comes before the widening to 64 bits, so that a negative colour gives its
  // own eight digits and no sign extension. The value 0x00123456 becomes "$00123456".
  return "$" + IntToHex(Int64(uint32_t(color)), 8);
}

// Names are tried first; other text goes to StrToInt, which therefore has to accept the "$" hex
// form that ColorToString writes for unnamed colours.
TColor StringToColor(const String& s) {
  TColor c;
  if (IdentToColor(s, c)) return c;
  return TColor(StrToInt(s));
}

namespace {
const std::pair<Integer, const char*> kCharsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"}, {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"}, {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"}, {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};
}  // namespace

// Answers false and leaves the ident untouched for a number not in the table, so the caller has to
// write the plain number itself.
bool CharsetToIdent(Integer charset, String& ident) {
  for (auto& [v, n] : kCharsets)
    if (v == charset) { ident = n; return true; }
  return false;
}

bool IdentToCharset(const String& ident, Integer& charset) {
  for (auto& [v, n] : kCharsets)
    if (SameText(ident, n)) { charset = v; return true; }
  return false;
}

// ---- graphics objects ----------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TGraphicsObject)

TGraphicsObject::~TGraphicsObject() { DropHandle(); }

// Deletes the handle without raising OnChange, so it fits only where no canvas still has the
// handle selected, as at destruction. A change of a property goes through Changed instead.
void TGraphicsObject::DropHandle() {
  if (handle_) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
}

void TGraphicsObject::Changed() {
  // The listener (a canvas) deselects the old handle before it is deleted.
  HGDIOBJ old = handle_;
  // Cleared before the event, so that a listener that asks for Handle() gets a new object built
  // from the new values and not the one about to be deleted.
  handle_ = nullptr;
  if (OnChange) OnChange(this);
  if (old) DeleteObject(old);
}

namespace {
PTypeInfo FontStyleType() {
  static PTypeInfo t = SetTypeInfo("TFontStyles", EnumTypeInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  return t;
}
PTypeInfo FontPitchType() { return EnumTypeInfo("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}); }
PTypeInfo PenStyleType() {
  return EnumTypeInfo("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
}
PTypeInfo PenModeType() {
  return EnumTypeInfo("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                   "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                                   "pmNotMask", "pmXor", "pmNotXor"});
}
PTypeInfo BrushStyleType() {
  return EnumTypeInfo("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                      "bsCross", "bsDiagCross"});
}
}  // namespace

PTypeInfo ColorTypeInfo();

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TFont) {
  p.Int("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
  p.Int("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText);
  p.Int("Height", &TFont::Height, &TFont::SetHeight);
  p.Str("Name", &TFont::Name, &TFont::SetName);
  p.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, FontPitchType()).Default(fpDefault);
  // Size is computed from Height, so it is marked as not stored: a stored copy would set the same
  // field a second time, after rounding.
  p.Int("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Set("Style", &TFont::Style, &TFont::SetStyle, FontStyleType()).Default(0);
}

TFont::TFont(TEnclosure enclosing) : TGraphicsObject(enclosing) {}

void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    // Equal fonts return here, which keeps the existing handle and spares the listeners a change
    // event that would make a canvas select the font again.
    if (IsEqual(*f)) return;
    name_ = f->name_;
    height_ = f->height_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// Compares the same fields that Assign copies. A field added to the font has to go into both, or
// Assign would take two different fonts for equal and skip the copy.
bool TFont::IsEqual(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
         charset_ == o.charset_ && pitch_ == o.pitch_;
}

// Builds the GDI font from the fields on the first call and keeps it until Changed or DropHandle
// clears it. The font object owns the result: callers may select it but must not delete it, and
// must not hold it across a property change.
HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONT lf;
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, name_.c_str(), sizeof lf.lfFaceName - 1);
    handle_ = CreateFontIndirect(&lf);
  }
  return static_cast<HFONT>(handle_);
}

// Takes over the description of a GDI font, not the handle itself: the caller still owns the font
// it passed, and the next Handle() call builds a separate one. A handle that GetObject cannot
// describe leaves the fields as they were. The colour stays too, since a LOGFONT carries none.
void TFont::SetHandle(HFONT font) {
  LOGFONT lf;
  if (GetObject(font, sizeof lf, &lf) == 0) return;
  name_ = lf.lfFaceName;
  height_ = lf.lfHeight;
  style_.Clear();
  // The style knows just bold or not bold, so weights are split at FW_BOLD (700): a semi-bold 600
  // is read as normal.
  if (lf.lfWeight >= FW_BOLD) style_ += fsBold;
  if (lf.lfItalic) style_ += fsItalic;
  if (lf.lfUnderline) style_ += fsUnderline;
  if (lf.lfStrikeOut) style_ += fsStrikeOut;
  charset_ = lf.lfCharSet;
  Changed();
}

void TFont::SetName(const String& v) {
  // An empty name is ignored, so the font keeps the face it had.
  if (v.empty() || v == name_) return;
  name_ = v;
  Changed();
}
void TFont::SetHeight(Integer v) {
  if (v == height_) return;
  height_ = v;
  Changed();
}
// Height is negative for a size given in points, as GDI expects for character height, hence the
// sign change. At 96 pixels per inch, SetSize(10) stores -MulDiv(10, 96, 72) = -13, and reading it
// back gives MulDiv(13, 72, 96) = 9.75, rounded to 10. A positive height reads as a negative size.
Integer TFont::Size() const { return -MulDiv(height_, 72, ppi_); }
void TFont::SetSize(Integer v) { SetHeight(-MulDiv(v, ppi_, 72)); }
void TFont::SetStyle(const TFontStyles& v) {
  if (v == style_) return;
  style_ = v;
  Changed();
}
void TFont::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed();
}
void TFont::SetCharset(TFontCharset v) {
  if (v == charset_) return;
  charset_ = v;
  Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (v == pitch_) return;
  pitch_ = v;
  Changed();
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TPen) {
  p.Int("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
  p.Enum("Mode", &TPen::Mode, &TPen::SetMode, PenModeType()).Default(pmCopy);
  p.Enum("Style", &TPen::Style, &TPen::SetStyle, PenStyleType()).Default(psSolid);
  p.Int("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TPen*>(source)) {
    color_ = o->color_;
    width_ = o->width_;
    style_ = o->style_;
    mode_ = o->mode_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HPEN TPen::Handle() {
  if (!handle_) {
    // Indexed by the value of style_, so the order has to follow the pen style enumeration; a
    // style added there needs its entry at the same place here.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    handle_ = CreatePen(styles[style_], width_, ColorToRGB(color_));
  }
  return static_cast<HPEN>(handle_);
}

void TPen::SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
// Negative widths are dropped without an error and the pen keeps its former width.
void TPen::SetWidth(Integer v) { if (v >= 0 && v != width_) { width_ = v; Changed(); } }
void TPen::SetStyle(TPenStyle v) { if (v != style_) { style_ = v; Changed(); } }
void TPen::SetMode(TPenMode v) { if (v != mode_) { mode_ = v; Changed(); } }

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TBrush) {
  p.Int("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
  p.Enum("Style", &TBrush::Style, &TBrush::SetStyle, BrushStyleType()).Default(bsSolid);
}

TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TBrush*>(source)) {
    color_ = o->color_;
    style_ = o->style_;
    bitmap_ = o->bitmap_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// Chooses the kind of brush in order of precedence: a pattern bitmap wins over the style, then
// come clear, solid and hatched. The handle is cached as for the font and pen, except for the
// clear brush.
HBRUSH TBrush::Handle() {
  if (!handle_) {
    if (bitmap_ && bitmap_->Handle()) {
      handle_ = CreatePatternBrush(bitmap_->Handle());
    } else if (style_ == bsClear) {
      handle_ = nullptr;
      // A stock object belongs to the system. It is returned without being stored in handle_, so
      // neither DropHandle nor Changed will try to delete it.
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    } else if (style_ == bsSolid) {
      handle_ = CreateSolidBrush(ColorToRGB(color_));
    } else {
      // Maps the hatch styles by their distance from bsHorizontal, which works because both
      // enumerations list them in the same order: horizontal, vertical, the two diagonals, cross,
      // diagonal cross. Vertical is one past the start and so gives HS_HORIZONTAL + 1.
      handle_ = CreateHatchBrush(int(style_) - int(bsHorizontal) + HS_HORIZONTAL, ColorToRGB(color_));
    }
  }
  return static_cast<HBRUSH>(handle_);
}

void TBrush::SetColor(TColor v) {
  // The same colour is a no-op only for a visible brush. A clear brush goes on even when the
  // colour is equal, because the call also has to turn it solid.
  if (v == color_ && style_ != bsClear) return;
  color_ = v;
  if (style_ == bsClear) style_ = bsSolid;  // choosing a colour makes the brush visible again
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) { if (v != style_) { style_ = v; Changed(); } }
void TBrush::SetBitmap(TBitmap* v) { bitmap_ = v; Changed(); }

// ---- canvas --------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TCanvas)

// The font, pen and brush tell the canvas which handle to select anew: that is the canvas's own
// bookkeeping, which a paint that goes on plainly for a freed control still needs, so they stand
// alone.
// The canvas's own font, pen and brush stand alone: only the canvas hears their changes (to select
// them again), and painting that goes on after a handler freed the control is stopped by the
// painter's own tests, not by a selection.
TCanvas::TCanvas(TEnclosure enclosing)
    : TSubObject(enclosing),
      font_(new TFont(kStandalone)),
      pen_(new TPen(kStandalone)),
      brush_(new TBrush(kStandalone)) {
  // These three handlers complete the protocol of TGraphicsObject::Changed: the event arrives
  // while the old handle still exists, and ObjectChanged takes it out of the device context before
  // Changed deletes it.
  font_->OnChange = [this](TObject* s) { ObjectChanged(s); };
  pen_->OnChange = [this](TObject* s) { ObjectChanged(s); };
  brush_->OnChange = [this](TObject* s) { ObjectChanged(s); };
}

// Detaches from the device context while the font, pen and brush members still exist. The context
// itself is not deleted here; a descendant that created one has to do that, as TBitmapCanvas and
// TMetafileCanvas do.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
  // The caller may draw directly on the returned context, so OnChanging is raised before handing
  // it out. No Changed follows, as the canvas cannot tell when such drawing ends.
  Changing();
  RequiredState({csHandleValid});
  return dc_;
}

// Attaches the canvas to another device context, or to none with null. Leaving the old one puts
// its original objects back and remembers the pen position, which is then set in the new context,
// so the position survives a change of context. The canvas never deletes the context it leaves.
void TCanvas::SetHandle(HDC dc) {
  if (dc_ == dc) return;
  if (dc_) {
    DeselectHandles();
    // Has to run while dc_ is still set: PenPos asks the context for the position and would
    // otherwise just return the old stored value.
    penPos_ = PenPos();
    dc_ = nullptr;
    state_.Exclude(csHandleValid);
  }
  if (dc) {
    state_.Include(csHandleValid);
    dc_ = dc;
    MoveToEx(dc_, penPos_.X, penPos_.Y, nullptr);
  }
}

// Puts back the objects the context had before the canvas selected its own and marks font, pen and
// brush as invalid. The next drawing call then selects them again through RequiredState. GDI
// objects must not be deleted while selected, so this has to come before their deletion or that of
// the context.
void TCanvas::DeselectHandles() {
  if (dc_ && (state_.Contains(csFontValid) || state_.Contains(csPenValid) || state_.Contains(csBrushValid))) {
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
  }
  oldFont_ = oldPen_ = oldBrush_ = nullptr;
  state_.Exclude(csFontValid);
  state_.Exclude(csPenValid);
  state_.Exclude(csBrushValid);
}

void TCanvas::Refresh() { DeselectHandles(); }

// Handles a change of one tool only, leaving the other two selected. Clearing the valid flag is
// what makes the next RequiredState select the tool with its new values; without a context nothing
// is selected and there is nothing to do.
void TCanvas::ObjectChanged(TObject* sender) {
  if (!dc_) return;
  // Put the stock object back so the old handle can be deleted.
  if (sender == font_.get() && state_.Contains(csFontValid)) {
    SelectObject(dc_, oldFont_ ? oldFont_ : GetStockObject(SYSTEM_FONT));
    oldFont_ = nullptr;
    state_.Exclude(csFontValid);
  } else if (sender == pen_.get() && state_.Contains(csPenValid)) {
    SelectObject(dc_, oldPen_ ? oldPen_ : GetStockObject(BLACK_PEN));
    oldPen_ = nullptr;
    state_.Exclude(csPenValid);
  } else if (sender == brush_.get() && state_.Contains(csBrushValid)) {
    SelectObject(dc_, oldBrush_ ? oldBrush_ : GetStockObject(WHITE_BRUSH));
    oldBrush_ = nullptr;
    state_.Exclude(csBrushValid);
  }
}

// Works out which of the requested parts are not yet valid and makes just those, so repeated
// drawing with unchanged tools costs no selections. The handle comes first because the tools are
// selected into it. CreateHandle is expected to call SetHandle; if dc_ is still null afterwards,
// the canvas has nothing to draw on and this raises.
void TCanvas::RequiredState(const TCanvasState& req) {
  TCanvasState needed = req - state_;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!dc_) throw EInvalidOperation(vcl_consts::SNoCanvasHandle);
  }
  if (needed.Contains(csFontValid)) CreateFont();
  if (needed.Contains(csPenValid)) CreatePen();
  if (needed.Contains(csBrushValid)) CreateBrush();
}

void TCanvas::CreateFont() {
  HGDIOBJ old = SelectObject(dc_, font_->Handle());
  // Keeps the first object found in the context, which is the one to restore later. Overwriting it
  // on a later selection would store one of the canvas's own fonts instead.
  if (!oldFont_) oldFont_ = old;
  SetTextColor(dc_, ColorToRGB(font_->Color()));
  state_.Include(csFontValid);
}

void TCanvas::CreatePen() {
  // Indexed by the pen mode, so the order has to match the names listed in PenModeType. The mode
  // is set in the context together with the pen, which is why a mode change also has to invalidate
  // the pen.
  static const int rops[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                             R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,
                             R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN};
  HGDIOBJ old = SelectObject(dc_, pen_->Handle());
  if (!oldPen_) oldPen_ = old;
  SetROP2(dc_, rops[pen_->Mode()]);
  state_.Include(csPenValid);
}

// Besides selecting the brush, this sets the background colour and mode that text and hatch
// drawing use. A solid brush makes text paint its background in the brush colour; any other style
// leaves the background visible behind the text.
void TCanvas::CreateBrush() {
  HGDIOBJ old = SelectObject(dc_, brush_->Handle());
  if (!oldBrush_) oldBrush_ = old;
  if (brush_->Style() == bsSolid) {
    SetBkColor(dc_, ColorToRGB(brush_->Color()));
    SetBkMode(dc_, OPAQUE);
  } else {
    // Hatches draw their gaps in the inverted brush colour, as the platform's canvas does.
    SetBkColor(dc_, ~ColorToRGB(brush_->Color()) & 0xFFFFFF);
    SetBkMode(dc_, TRANSPARENT);
  }
  state_.Include(csBrushValid);
}

void TCanvas::Changed() { if (OnChange) OnChange(this); }
void TCanvas::Changing() { if (OnChanging) OnChanging(this); }

// The context holds the real position while one is attached; penPos_ is just the value saved when
// the last context was left.
TPoint TCanvas::PenPos() {
  if (!dc_) return penPos_;
  POINT p;
  GetCurrentPositionEx(dc_, &p);
  return p;
}

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  RECT r;
  GetClipBox(dc_, &r);
  return r;
}

TColor TCanvas::Pixels(Integer x, Integer y) {
  RequiredState({csHandleValid});
  COLORREF c = GetPixel(dc_, x, y);
  // GetPixel reports CLR_INVALID for a point outside the clipping region, which callers see as
  // clNone.
  return c == CLR_INVALID ? clNone : TColor(c);
}

void TCanvas::SetPixels(Integer x, Integer y, TColor c) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  SetPixel(dc_, x, y, ColorToRGB(c));
  Changed();
}

void TCanvas::MoveTo(Integer x, Integer y) {
  RequiredState({csHandleValid});
  MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(Integer x, Integer y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::LineTo(dc_, x, y);
  Changed();
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::Rectangle(dc_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::korvan::FillRect(dc_, &r, brush_->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::korvan::FrameRect(dc_, &r, brush_->Handle());
  Changed();
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::Ellipse(dc_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::Polygon(dc_, points.data(), int(points.size()));
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::korvan::Polyline(dc_, points.data(), int(points.size()));
  Changed();
}

void TCanvas::TextOut(Integer x, Integer y, const String& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ::korvan::ExtTextOut(dc_, x, y, UINT(textFlags_), nullptr, text.data(), UINT(text.size()), nullptr);
  // Leaves the pen at the end of the text, so a following TextOut at PenPos continues the line:
  // text 40 pixels wide written at x = 10 moves the pen to x = 50 on the same y.
  MoveTo(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const String& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED | UINT(textFlags_);
  // With ETO_OPAQUE the whole rectangle is filled with the background colour that CreateBrush set,
  // not just the area behind the letters. A clear brush leaves it out and what lies under the text
  // stays visible.
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  ::korvan::ExtTextOut(dc_, x, y, options, &r, text.data(), UINT(text.size()), nullptr);
  Changed();
}

// Translates the format set into DrawText flags and draws in the rectangle. With tfCalcRect
// nothing is painted and the rectangle itself is changed to fit the text, so callers have to pass
// a variable whose content they can lose.
void TCanvas::TextRect(TRect& r, String& text, const TTextFormat& f) {
  static const std::pair<TTextFormats, UINT> map[] = {
      {tfBottom, DT_BOTTOM}, {tfCalcRect, DT_CALCRECT}, {tfCenter, DT_CENTER},
      {tfEditControl, DT_EDITCONTROL}, {tfEndEllipsis, DT_END_ELLIPSIS},
      {tfPathEllipsis, DT_PATH_ELLIPSIS}, {tfExpandTabs, DT_EXPANDTABS},
      {tfExternalLeading, DT_EXTERNALLEADING}, {tfNoClip, DT_NOCLIP}, {tfNoPrefix, DT_NOPREFIX},
      {tfRight, DT_RIGHT}, {tfRtlReading, DT_RTLREADING}, {tfSingleLine, DT_SINGLELINE},
      {tfVerticalCenter, DT_VCENTER}, {tfWordBreak, DT_WORDBREAK}};
  UINT flags = 0;
  for (auto& [k, v] : map)
    if (f.Contains(k)) flags |= v;
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  if (brush_->Style() == bsClear || f.Contains(tfCalcRect)) {
    ::korvan::DrawText(dc_, text.c_str(), int(text.size()), &r, flags);
  } else {
    // The rectangle is filled first, then the text goes over it without a background of its own.
    // The former mode has to be put back: the brush is still marked valid, so CreateBrush would
    // not run again to set it.
    int mode = SetBkMode(dc_, TRANSPARENT);
    ::korvan::FillRect(dc_, &r, brush_->Handle());
    ::korvan::DrawText(dc_, text.c_str(), int(text.size()), &r, flags);
    SetBkMode(dc_, mode);
  }
  Changed();
}

Integer TCanvas::DrawText(const String& text, TRect& r, UINT flags) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  Integer h = ::korvan::DrawText(dc_, text.c_str(), int(text.size()), &r, flags);
  Changed();
  return h;
}

// Needs the font selected, because the measure comes from the context's current font. On a canvas
// without a context this creates one, even though nothing is drawn.
TSize TCanvas::TextExtent(const String& text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE s;
  GetTextExtentPoint32(dc_, text.data(), int(text.size()), &s);
  return s;
}

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  graphic->Draw(this, r);
  Changed();
}

void TCanvas::CopyRect(const TRect& d, TCanvas* source, const TRect& s) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  HDC src = source->Handle();
  ::korvan::StretchBlt(dc_, d.Left, d.Top, d.Width(), d.Height(), src, s.Left, s.Top, s.Width(), s.Height(), DWORD(copyMode_));
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::korvan::DrawFocusRect(dc_, &r);
  Changed();
}

void TCanvas::FloodFill(Integer x, Integer y, TColor color, TFillStyle style) {
  // A four-way fill on the pixels: fsSurface fills the area of `color`, fsBorder fills up
  // to the border of `color`.
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  // ClipRect bounds the fill, so the search cannot wander off the drawing area.
  TRect clip = ClipRect();
  COLORREF target = ColorToRGB(color);
  COLORREF fill = ColorToRGB(brush_->Color());
  auto inside = [&](int px, int py) {
    if (!clip.Contains({px, py})) return false;
    COLORREF c = GetPixel(dc_, px, py);
    // A pixel already in the fill colour counts as outside. This ends the loop, since each painted
    // pixel is refused when a neighbour pushes it again. It also means that a surface fill whose
    // target colour equals the brush colour paints nothing.
    if (c == CLR_INVALID || c == fill) return false;
    return style == fsSurface ? c == target : c != target;
  };
  // An explicit stack replaces recursion, so a large area uses heap memory and not call depth.
  // Points may be pushed several times; the test after popping discards those already painted or
  // outside.
  std::vector<TPoint> stack{{x, y}};
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    if (!inside(p.X, p.Y)) continue;
    SetPixel(dc_, p.X, p.Y, fill);
    stack.push_back({p.X + 1, p.Y});
    stack.push_back({p.X - 1, p.Y});
    stack.push_back({p.X, p.Y + 1});
    stack.push_back({p.X, p.Y - 1});
  }
  Changed();
}

// ---- graphics ------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TGraphic)

void TGraphic::LoadFromFile(const String& fileName) {
  TFileStream s(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&s);
}

void TGraphic::SaveToFile(const String& fileName) {
  TFileStream s(fileName, fmCreate);
  SaveToStream(&s);
}

void TGraphic::SetTransparent(bool v) {
  if (v != transparent_) {
    transparent_ = v;
    Changed(this);
  }
}

void TGraphic::Changed(TObject*) {
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::ReadData(TStream& stream) { LoadFromStream(&stream); }
void TGraphic::WriteData(TStream& stream) { SaveToStream(&stream); }

// The data is written under "Data" only when the graphic is not empty. Reading goes through the
// virtual ReadData, so each class can choose its own stored layout.
void TGraphic::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !Empty());
}

// ---- bitmap --------------------------------------------------------------------------------

namespace {
// Takes everything from the current position to the end of the stream. Nothing may follow the
// image in that stream; callers with several items store a length and cut out the part first. A
// position at or past the end gives an empty string.
String ReadRest(TStream* stream) {
  Int64 n = stream->Size() - stream->Position();
  String data(size_t(std::max<Int64>(n, 0)), '\0');
  if (n > 0) stream->ReadBuffer(data.data(), n);
  return data;
}

// A 32-bit top-down BMP of the pixels (alpha kept in the fourth byte).
void WriteBmp(TStream* stream, const uint32_t* bits, int w, int h) {
  // Four bytes per pixel leave each row already a multiple of four, so BMP rows need no padding
  // and the pixels can be written in one block. A 2 by 3 image has 24 pixel bytes after 54 header
  // bytes, a file of 78 bytes.
  const uint32_t imageSize = uint32_t(w) * uint32_t(h) * 4;
  const uint32_t headerSize = 14 + 40;
  auto put16 = [&](uint16_t v) { stream->WriteWord(v); };
  auto put32 = [&](uint32_t v) { stream->WriteUInt32(v); };
  put16(0x4D42);
  put32(headerSize + imageSize);
  put32(0);
  put32(headerSize);
  put32(40);
  put32(uint32_t(w));
  // A negative height marks the rows as stored top to bottom, matching the order in memory. A
  // positive value would make readers show the picture upside down.
  put32(uint32_t(-h));
  put16(1);
  put16(32);
  put32(BI_RGB);
  put32(imageSize);
  put32(3780);
  put32(3780);
  put32(0);
  put32(0);
  if (imageSize) stream->WriteBuffer(bits, imageSize);
}

// The height is negated so that the first row in memory is the top one; ScanLine and the row
// arithmetic in TBitmap rely on it. The pixel memory belongs to the returned bitmap and goes away
// with it. Callers pass sizes of at least 1.
HBITMAP NewDib(int w, int h, uint32_t** bits) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  void* p = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint32_t*>(p);
  return b;
}
}  // namespace

// The canvas of a bitmap: a memory device context with the bitmap selected.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* bmp) : TCanvas(*bmp), bitmap_(bmp) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // Undoes CreateHandle in the required order: the canvas detaches its tools, the original bitmap
  // goes back into the context, and then the context is deleted. Afterwards the bitmap's handle is
  // free to be selected elsewhere or deleted. The canvas stays usable and makes a new context at
  // the next drawing call.
  void FreeContext() {
    if (!dc_) return;
    // Kept in a local because SetHandle(nullptr) clears dc_, while the context is still needed for
    // the two steps after it.
    HDC dc = dc_;
    SetHandle(nullptr);
    if (oldBitmap_) SelectObject(dc, oldBitmap_);
    oldBitmap_ = nullptr;
    DeleteDC(dc);
  }

 protected:
  void CreateHandle() override {
    // A bitmap without a handle gets one now, so there is something to select. SetSize calls back
    // into FreeContext, which returns at once because no context exists yet.
    if (!bitmap_->handle_) bitmap_->SetSize(std::max(bitmap_->width_, 0), std::max(bitmap_->height_, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    if (bitmap_->handle_) oldBitmap_ = SelectObject(dc, bitmap_->handle_);
    SetHandle(dc);
  }

 private:
  TBitmap* bitmap_;
  HGDIOBJ oldBitmap_ = nullptr;
};

KORVAN_IMPLEMENT_CLASS(TBitmap)

TBitmap::TBitmap(TEnclosure enclosing) : TGraphic(enclosing) {}

// The context is released first, since the bitmap must not be selected anywhere when it is
// deleted. The canvas goes before the handle because it refers back to this bitmap.
TBitmap::~TBitmap() {
  Deselect();
  canvas_.reset();
  if (handle_) DeleteObject(handle_);
}

// Has to be called before the handle is deleted, given away or selected into another context: GDI
// allows a bitmap in one device context at a time. The canvas object itself survives.
void TBitmap::Deselect() {
  if (canvas_) static_cast<TBitmapCanvas*>(canvas_.get())->FreeContext();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = MakeOwned<TBitmapCanvas>(this);
  return canvas_.get();
}

// Replaces the pixel memory by one of the new size and carries over the overlapping top left part.
// Negative sizes count as 0. Going from 4 by 3 to 2 by 5 copies three rows of two pixels, 8 bytes
// each. Pointers from ScanLine and handles obtained earlier are invalid after a change of size.
void TBitmap::SetSize(Integer w, Integer h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (handle_ && w == width_ && h == height_) return;
  uint32_t* bits = nullptr;
  // An empty bitmap still gets a DIB of 1 by 1, while width_ and height_ keep the 0; this gives
  // the canvas something to select. Creation comes before the old bitmap is touched, so a failure
  // raises with the old content intact.
  HBITMAP nb = NewDib(std::max(w, 1), std::max(h, 1), &bits);
  if (!nb) throw EOutOfResources(vcl_consts::SInvalidImageSize);
  if (handle_ && bits_) {
    // Keep what fits.
    for (int y = 0; y < std::min(h, height_); ++y)
      std::memcpy(bits + size_t(y) * size_t(std::max(w, 1)), bits_ + size_t(y) * size_t(width_),
                  size_t(std::min(w, width_)) * 4);
  }
  Deselect();
  if (handle_) DeleteObject(handle_);
  handle_ = nb;
  bits_ = bits;
  width_ = w;
  height_ = h;
  Changed(this);
}

// Takes ownership of the given bitmap: its pixels are copied into a fresh DIB and the original is
// deleted, so the caller must not use it afterwards. Null just empties this bitmap.
void TBitmap::SetHandle(HBITMAP bmp) {
  Deselect();
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  if (bmp) {
    // Copy into a DIB of our own so that ScanLine and the pixel layout hold.
    BITMAP info;
    GetObject(bmp, sizeof info, &info);
    SetSize(info.bmWidth, info.bmHeight);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(src, bmp);
    HDC dst = CreateCompatibleDC(nullptr);
    HGDIOBJ o2 = SelectObject(dst, handle_);
    BitBlt(dst, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
    // BitBlt writes alpha 0; take the source alpha as it is.
    if (TSurface* s = GetBitmapSurface(bmp))
      for (int y = 0; y < height_ && y < s->Height(); ++y)
        std::memcpy(bits_ + size_t(y) * size_t(width_), s->Row(y), size_t(std::min(width_, s->Width())) * 4);
    // Both bitmaps leave their contexts before the contexts are deleted. That also frees the
    // source for its deletion and lets our own handle be selected by the canvas later.
    SelectObject(src, o);
    SelectObject(dst, o2);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(bmp);
  }
  Changed(this);
}

// Hands the bitmap over to the caller, who has to delete it. This object forgets it and is empty
// from then on; the canvas context is dropped first so that the caller can select the handle.
HBITMAP TBitmap::ReleaseHandle() {
  Deselect();
  HBITMAP h = handle_;
  handle_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  return h;
}

void TBitmap::Assign(TPersistent* source) {
  if (source == nullptr) {
    SetHandle(nullptr);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    if (b == this) return;
    // Gives both bitmaps the same row length, so the pixels can be copied as one block below. The
    // copy is a separate one: later drawing on either bitmap does not show in the other.
    SetSize(b->width_, b->height_);
    if (bits_ && b->bits_) std::memcpy(bits_, b->bits_, size_t(width_) * size_t(height_) * 4);
    transparent_ = b->transparent_;
    transparentColor_ = b->transparentColor_;
    transparentMode_ = b->transparentMode_;
    pixelFormat_ = b->pixelFormat_;
    Changed(this);
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetSize(g->Width(), g->Height());
    // Other graphics are drawn at their natural size, and a white ground is laid first so that
    // parts they leave unpainted have a defined colour.
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(Rect(0, 0, width_, height_));
    g->Draw(Canvas(), Rect(0, 0, width_, height_));
    return;
  }
  TGraphic::Assign(source);
}

// Reduces the stored pixels to pure black and white, which stay 32 bits wide. The colours are
// lost: switching the flag off again does not bring them back. Drawing done later is not reduced,
// since this runs only when the flag changes.
void TBitmap::SetMonochrome(bool v) {
  if (v == monochrome_) return;
  monochrome_ = v;
  if (v && bits_) {
    // Threshold to black and white, as a 1-bit bitmap would keep it.
    for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i) {
      uint32_t p = bits_[i];
      // Weighted brightness from 0 to 255, split at 128. Pure green gives 255 * 59 / 100 = 150 and
      // turns white; pure red gives 76 and turns black.
      int lum = int(((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      bits_[i] = lum >= 128 ? 0x00FFFFFF : 0;
    }
  }
  Changed(this);
}

// A fixed colour wins; otherwise the bottom left pixel decides. In a 4 by 3 bitmap that is index
// (3 - 1) * 4 = 8. The result thus follows the picture when that pixel is repainted. Without
// pixels the answer is clDefault.
TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (!bits_ || height_ == 0) return clDefault;
  return TColor(PixelToColorRef(bits_[size_t(height_ - 1) * size_t(width_)] & 0xFFFFFF));
}

// The mode follows from the value: clDefault goes back to reading the colour from the picture, any
// other colour fixes it.
void TBitmap::SetTransparentColor(TColor v) {
  transparentColor_ = v;
  transparentMode_ = v == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

// Points straight into the pixel memory, at width_ values of 32 bits laid out as 0x00RRGGBB.
// Writing through it raises no change event, and the pointer is invalid once the bitmap is resized
// or given another handle.
void* TBitmap::ScanLine(Integer y) {
  if (!bits_ || y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return bits_ + size_t(y) * size_t(width_);
}

TSurface* TBitmap::Surface() const { return handle_ ? GetBitmapSurface(handle_) : nullptr; }

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
  if (Empty()) return;
  HDC dst = canvas->Handle();
  HDC src = CreateCompatibleDC(nullptr);
  // The bitmap may still be selected in its own canvas's context, and could then not be selected
  // into the temporary one. The canvas makes a new context when it is next used.
  Deselect();
  HGDIOBJ old = SelectObject(src, handle_);
  // The transparent colour takes precedence over alpha: a 32-bit bitmap with the flag set is drawn
  // by colour key. Only the plain branch honours the copy mode of the target canvas.
  if (transparent_) {
    TransparentBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_,
                   ColorToRGB(TransparentColor()));
  } else if (pixelFormat_ == pf32bit) {
    BLENDFUNCTION bf;
    bf.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_, bf);
  } else {
    StretchBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_, DWORD(canvas->CopyMode()));
  }
  SelectObject(src, old);
  DeleteDC(src);
}

// Decodes the rest of the stream before touching the current content, so data that cannot be read
// raises and leaves the bitmap as it was.
void TBitmap::LoadFromStream(TStream* stream) {
  String data = ReadRest(stream);
  HBITMAP b = LoadBitmapFromMemory(data.data(), data.size());
  if (!b) throw EInvalidGraphic(vcl_consts::SInvalidImage);
  SetHandle(b);
}

void TBitmap::SaveToStream(TStream* stream) {
  Deselect();
  WriteBmp(stream, bits_, bits_ ? width_ : 0, bits_ ? height_ : 0);
}

void TBitmap::SaveToPngFile(const String& fileName, bool withAlpha) {
  Deselect();
  if (!handle_ || !SaveBitmapToPng(handle_, fileName, withAlpha))
    throw EInvalidGraphicOperation("Cannot write " + fileName);
}

// Reads what WriteData stored: a 32-bit length, then the image. The length is checked against what
// is left in the stream before it is used to read, so a damaged count raises the image error and
// does not cause a huge allocation.
void TBitmap::ReadData(TStream& stream) {
  Integer size = stream.ReadInt32();
  if (size < 0 || size > stream.Size() - stream.Position()) throw EInvalidGraphic(vcl_consts::SInvalidImage);
  String data = stream.ReadRawString(size);
  HBITMAP b = LoadBitmapFromMemory(data.data(), data.size());
  if (!b && size > 0) throw EInvalidGraphic(vcl_consts::SInvalidImage);
  SetHandle(b);
}

void TBitmap::WriteData(TStream& stream) {
  // Written to memory first, because the length has to stand in front of the data and is known
  // only afterwards.
  TMemoryStream m;
  SaveToStream(&m);
  stream.WriteInt32(Integer(m.Size()));
  stream.WriteBuffer(m.Memory(), m.Size());
}

// ---- icon ----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TIcon)

TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* source) {
  if (auto* i = dynamic_cast<TIcon*>(source)) {
    SetBitmap(i->bitmap_.get());
    return;
  }
  TGraphic::Assign(source);
}

Integer TIcon::Width() const { return bitmap_ ? bitmap_->Width() : 0; }
Integer TIcon::Height() const { return bitmap_ ? bitmap_->Height() : 0; }

void TIcon::SetBitmap(TBitmap* bmp) {
  if (!bmp) {
    bitmap_.reset();
  } else {
    if (!bitmap_) bitmap_ = MakeOwned<TBitmap>(*this);
    bitmap_->Assign(bmp);
    // Drawing an icon goes through TBitmap::Draw, where this format selects alpha blending unless
    // the bitmap is set transparent. Assign copies the source's format, so it has to be set after
    // it.
    bitmap_->SetPixelFormat(pf32bit);
  }
  Changed(this);
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
  if (bitmap_) bitmap_->Draw(canvas, rect);
}

void TIcon::LoadFromStream(TStream* stream) {
  // Loaded into a new bitmap that replaces the old one only on success; an unreadable stream
  // raises and the icon keeps its picture.
  auto b = MakeOwned<TBitmap>(*this);
  b->LoadFromStream(stream);
  b->SetPixelFormat(pf32bit);
  bitmap_ = std::move(b);
  Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
  if (bitmap_) bitmap_->SaveToStream(stream);
}

// ---- JPEG ----------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TJPEGImage)

TJPEGImage::TJPEGImage(TEnclosure enclosing) : TGraphic(enclosing), bitmap_(new TBitmap(*this)) {}
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(TPersistent* source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    bitmap_->Assign(j->bitmap_.get());
    quality_ = j->quality_;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    bitmap_->Assign(b);
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::LoadFromStream(TStream* stream) {
  String data = ReadRest(stream);
  static const unsigned char soi[] = {0xFF, 0xD8};
  // LoadBitmapFromMemory also serves TBitmap and is not limited to JPEG, so the two start bytes
  // are tested here to refuse other kinds of image. Shorter data fails the size test before the
  // comparison reads it.
  if (data.size() < 2 || std::memcmp(data.data(), soi, 2) != 0) throw EInvalidGraphic("JPEG error #53");
  HBITMAP b = LoadBitmapFromMemory(data.data(), data.size());
  if (!b) throw EInvalidGraphic("JPEG error #53");
  bitmap_->SetHandle(b);
  Changed(this);
}

void TJPEGImage::ReadData(TStream& stream) {
  Integer size = stream.ReadInt32();
  if (size < 0 || size > stream.Size() - stream.Position()) throw EInvalidGraphic("JPEG error #53");
  // LoadFromStream consumes its stream to the end. Wrapping the counted bytes in a stream of their
  // own keeps it from reading on into whatever follows in the outer one.
  TStringStream data(stream.ReadRawString(size));
  LoadFromStream(&data);
}

void TJPEGImage::WriteData(TStream& stream) {
  TMemoryStream m;
  SaveToStream(&m);
  stream.WriteInt32(Integer(m.Size()));
  if (m.Size()) stream.WriteBuffer(m.Memory(), m.Size());
}

namespace {
struct JpegErrorExit {
  jpeg_error_mgr mgr;
};
// The library requires that error_exit does not return, since it would go on with a broken state.
// The exception meets that and turns the failure into the kind of error callers of SaveToStream
// expect.
[[noreturn]] void JpegFail(j_common_ptr) { throw EInvalidGraphicOperation("JPEG error #42"); }
}  // namespace

// Compresses the bitmap row by row into a memory buffer and writes it to the stream in one piece
// at the end, so a failed compression leaves the stream untouched. An empty image writes nothing.
void TJPEGImage::SaveToStream(TStream* stream) {
  if (bitmap_->Empty()) return;
  jpeg_compress_struct c;
  JpegErrorExit err;
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // The buffer is allocated by the library but has to be freed here. This guard stands outside the
  // inner block because the buffer is still needed after the compressor is destroyed.
  Finally release{[&] { free(out); }};
  {
    Finally destroy{[&] { jpeg_destroy_compress(&c); }};
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(bitmap_->Width());
    c.image_height = JDIMENSION(bitmap_->Height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Has to follow the input colour space, from which the defaults are derived, and precede the
    // quality, which the defaults would otherwise overwrite.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(quality_, 1, 100), TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(bitmap_->Width()) * 3);
    for (int y = 0; y < bitmap_->Height(); ++y) {
      const uint32_t* px = static_cast<const uint32_t*>(bitmap_->ScanLine(y));
      for (int x = 0; x < bitmap_->Width(); ++x) {
        // Each pixel is 0x00RRGGBB, while the compressor takes three bytes in the order red,
        // green, blue: 0x00336699 becomes 33, 66, 99 in hex. The fourth byte, alpha, is dropped.
        row[size_t(x) * 3] = (px[x] >> 16) & 0xFF;
        row[size_t(x) * 3 + 1] = (px[x] >> 8) & 0xFF;
        row[size_t(x) * 3 + 2] = px[x] & 0xFF;
      }
      JSAMPROW rp = row.data();
      jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
  }
  stream->WriteBuffer(out, Int64(outSize));
}

// ---- metafile ------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TMetafile)

void TMetafile::Assign(TPersistent* source) {
  if (auto* m = dynamic_cast<TMetafile*>(source)) {
    records_ = m->records_;
    bytes_ = m->bytes_;
    width_ = m->width_;
    height_ = m->height_;
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TMetafile::Clear() {
  records_.clear();
  bytes_.clear();
  width_ = height_ = 0;
  Changed(this);
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
  HDC dc = canvas->Handle();
  int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  if (records_.empty() && !bytes_.empty()) {
    // A metafile file is not replayed: a grey frame crossed from corner to corner.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    ::korvan::Rectangle(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    MoveToEx(dc, rect.Left, rect.Top, nullptr);
    ::korvan::LineTo(dc, rect.Right - 1, rect.Bottom - 1);
    MoveToEx(dc, rect.Right - 1, rect.Top, nullptr);
    ::korvan::LineTo(dc, rect.Left, rect.Bottom - 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  } else {
    TXform xf;
    xf.Dest = rect;
    // At least 1, because the scaling divides by the recorded size, and a metafile may have been
    // given none.
    xf.Width = std::max(width_, 1);
    xf.Height = std::max(height_, 1);
    for (const TRecord& r : records_) r(canvas, xf);
  }
  RestoreDC(dc, saved);
  // RestoreDC brought back the earlier selected objects, so the canvas's flags no longer describe
  // the context. Refresh clears them and the next call selects the tools again.
  canvas->Refresh();
}

namespace {
// Puts the bytes together in little-endian order, whatever the machine's own order and alignment.
// There is no bounds check: callers test the size of the data first.
uint32_t ReadU32(const String& b, size_t at) {
  return uint32_t(Byte(b[at])) | uint32_t(Byte(b[at + 1])) << 8 | uint32_t(Byte(b[at + 2])) << 16 |
         uint32_t(Byte(b[at + 3])) << 24;
}
int32_t ReadI32(const String& b, size_t at) { return int32_t(ReadU32(b, at)); }
uint16_t ReadU16(const String& b, size_t at) { return uint16_t(Byte(b[at]) | Byte(b[at + 1]) << 8); }
int16_t ReadI16(const String& b, size_t at) { return int16_t(ReadU16(b, at)); }
}  // namespace

// Takes the natural size from the header of either metafile kind and keeps the bytes unread
// otherwise. The size tests come first in each condition, so the header fields are inside the data
// when they are read. Recorded functions are thrown away, since a metafile holds either those or
// file bytes.
void TMetafile::LoadFromBytes(const String& bytes) {
  Integer w = 0, h = 0;
  if (bytes.size() >= 88 && ReadU32(bytes, 0) == 1 && ReadU32(bytes, 40) == 0x464D4520) {
    // Enhanced metafile: the frame (0.01 mm) at offset 24.
    w = MulDiv(ReadI32(bytes, 32) - ReadI32(bytes, 24), 96, 2540);
    h = MulDiv(ReadI32(bytes, 36) - ReadI32(bytes, 28), 96, 2540);
  } else if (bytes.size() >= 22 && ReadU32(bytes, 0) == 0x9AC6CDD7 && ReadU16(bytes, 14) != 0) {
    // Placeable metafile (WMF): the bounding box in units of 1/inch.
    const Integer inch = ReadU16(bytes, 14);
    // The header names its own units per inch, tested above to be non-zero because it is the
    // divisor here. A box 2880 units wide at 1440 per inch gives 192 pixels.
    w = MulDiv(ReadI16(bytes, 10) - ReadI16(bytes, 6), 96, inch);
    h = MulDiv(ReadI16(bytes, 12) - ReadI16(bytes, 8), 96, inch);
  } else {
    throw EInvalidGraphic(vcl_consts::SInvalidImage);
  }
  // Checked before any field is changed, so a header with reversed corners raises and leaves the
  // former metafile in place.
  if (w < 0 || h < 0) throw EInvalidGraphic(vcl_consts::SInvalidImage);
  records_.clear();
  bytes_ = bytes;
  width_ = w;
  height_ = h;
  Changed(this);
}

void TMetafile::LoadFromStream(TStream* stream) {
  const Int64 n = stream->Size() - stream->Position();
  String bytes(size_t(std::max<Int64>(n, 0)), '\0');
  if (n > 0) stream->ReadBuffer(bytes.data(), n);
  LoadFromBytes(bytes);
}

void TMetafile::SaveToStream(TStream* stream) {
  // Only a metafile read from a file has its bytes; recorded ones live in memory only.
  if (bytes_.empty()) throw EInvalidGraphicOperation("Metafiles are recorded in memory only");
  stream->WriteBuffer(bytes_.data(), Int64(bytes_.size()));
}

KORVAN_IMPLEMENT_CLASS(TMetafileCanvas)

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile)
    : TCanvas(*metafile), metafile_(metafile), sizeGiven_(metafile->width_ > 0 && metafile->height_ > 0) {
  // Measuring (TextExtent) needs a device context: a memory one.
  SetHandle(CreateCompatibleDC(nullptr));
}

// Finishes the recording: the size is settled and the metafile's change event is raised only here,
// so the canvas has to be destroyed before the metafile is used, and the metafile has to outlive
// it. The context is detached before its deletion, as the base destructor would otherwise still
// work on it.
TMetafileCanvas::~TMetafileCanvas() {
  HDC dc = dc_;
  SetHandle(nullptr);
  DeleteDC(dc);
  if (!sizeGiven_ && !bounds_.IsEmpty()) {
    // The size runs from the origin and not from the leftmost drawing: a single rectangle from x =
    // 10 to x = 30 gives a width of 30, which keeps its left margin. A size set before recording
    // is left alone.
    metafile_->width_ = bounds_.Right;
    metafile_->height_ = bounds_.Bottom;
  }
  metafile_->Changed(metafile_);
}

// Freezes the tools as they are at the moment of recording. Without this, all records would be
// replayed with whatever the canvas had last. The copies are shared by the function object, so
// copying a metafile's records does not duplicate them.
std::function<void(TCanvas*)> TMetafileCanvas::Snapshot() {
  // Copies that the replay keeps: they stand alone.
  auto font = std::make_shared<TFont>(kStandalone);
  font->Assign(Font());
  auto pen = std::make_shared<TPen>(kStandalone);
  pen->Assign(Pen());
  auto brush = std::make_shared<TBrush>(kStandalone);
  brush->Assign(Brush());
  return [font, pen, brush](TCanvas* c) {
    c->Font()->Assign(font.get());
    c->Pen()->Assign(pen.get());
    c->Brush()->Assign(brush.get());
  };
}

// Adds one drawing step, made of the frozen tools followed by the drawing itself, and widens the
// bounds by its rectangle. Nothing is painted now; the overrides that call this work purely by
// recording.
void TMetafileCanvas::Record(const TRect& b, TMetafile::TRecord rec) {
  auto apply = Snapshot();
  metafile_->records_.push_back([apply, rec](TCanvas* c, const TMetafile::TXform& xf) {
    apply(c);
    rec(c, xf);
  });
  // Corners may come in any order, so they are sorted before joining: {30, 40, 10, 20} becomes
  // {10, 20, 30, 40}. Unsorted ones would count as empty or shrink the union.
  TRect n{std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right), std::max(b.Top, b.Bottom)};
  if (bounds_.IsEmpty()) bounds_ = n;
  else bounds_ = {std::min(bounds_.Left, n.Left), std::min(bounds_.Top, n.Top), std::max(bounds_.Right, n.Right),
                  std::max(bounds_.Bottom, n.Bottom)};
}

void TMetafileCanvas::MoveTo(Integer x, Integer y) {
  TCanvas::MoveTo(x, y);
  // Recorded without tools or bounds, as a move paints nothing. It has to be replayed all the
  // same, since a following line starts from there.
  metafile_->records_.push_back([x, y](TCanvas* c, const TMetafile::TXform& xf) { c->MoveTo(xf.X(x), xf.Y(y)); });
}
void TMetafileCanvas::LineTo(Integer x, Integer y) {
  TPoint from = PenPos();
  // The base MoveTo keeps the measuring context's pen position in step without adding a record;
  // the replayed LineTo moves the pen by itself. The old position is read before this, as it is
  // the line's start.
  TCanvas::MoveTo(x, y);
  // Right and bottom are exclusive, hence the 1 added: a level line from (0, 0) to (9, 0) covers
  // {0, 0, 10, 1}, where without it the rectangle would have no height.
  Record({from.X, from.Y, x + 1, y + 1}, [x, y](TCanvas* c, const TMetafile::TXform& xf) { c->LineTo(xf.X(x), xf.Y(y)); });
}
void TMetafileCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Record({x1, y1, x2, y2}, [=](TCanvas* c, const TMetafile::TXform& xf) { c->Rectangle(xf.R({x1, y1, x2, y2})); });
}
void TMetafileCanvas::FillRect(const TRect& r) {
  Record(r, [r](TCanvas* c, const TMetafile::TXform& xf) { c->FillRect(xf.R(r)); });
}
void TMetafileCanvas::FrameRect(const TRect& r) {
  Record(r, [r](TCanvas* c, const TMetafile::TXform& xf) { c->FrameRect(xf.R(r)); });
}
void TMetafileCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Record({x1, y1, x2, y2}, [=](TCanvas* c, const TMetafile::TXform& xf) { c->Ellipse(xf.R({x1, y1, x2, y2})); });
}
void TMetafileCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  Record({x1, y1, x2, y2}, [=](TCanvas* c, const TMetafile::TXform& xf) {
    TRect r = xf.R({x1, y1, x2, y2});
    // The corner sizes are lengths, not positions, so they are scaled by the ratio of the widths
    // and heights without an offset: 10 recorded in a metafile 100 wide and played into 200
    // becomes 20.
    c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, MulDiv(x3, xf.Dest.Width(), xf.Width),
                 MulDiv(y3, xf.Dest.Height(), xf.Height));
  });
}
namespace {
// The smallest rectangle around the points, with exclusive right and bottom edges, so a single
// point still has an extent of 1 by 1. No points give an empty rectangle.
TRect PointsBounds(const std::vector<TPoint>& pts) {
  if (pts.empty()) return {};
  TRect b{pts[0].X, pts[0].Y, pts[0].X + 1, pts[0].Y + 1};
  for (const TPoint& p : pts)
    b = {std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X + 1), std::max(b.Bottom, p.Y + 1)};
  return b;
}
}  // namespace
void TMetafileCanvas::Polygon(const std::vector<TPoint>& pts) {
  Record(PointsBounds(pts), [pts](TCanvas* c, const TMetafile::TXform& xf) {
    std::vector<TPoint> q;
    for (const TPoint& p : pts) q.push_back(xf.P(p));
    c->Polygon(q);
  });
}
void TMetafileCanvas::Polyline(const std::vector<TPoint>& pts) {
  Record(PointsBounds(pts), [pts](TCanvas* c, const TMetafile::TXform& xf) {
    std::vector<TPoint> q;
    for (const TPoint& p : pts) q.push_back(xf.P(p));
    c->Polyline(q);
  });
}
void TMetafileCanvas::TextOut(Integer x, Integer y, const String& text) {
  // Measured now in the memory context, because the bounds need the extent. In the replay the
  // position is scaled, while the font keeps its recorded height.
  TSize s = TextExtent(text);
  Record(Bounds(x, y, s.cx, s.cy), [=](TCanvas* c, const TMetafile::TXform& xf) { c->TextOut(xf.X(x), xf.Y(y), text); });
}
void TMetafileCanvas::TextRect(const TRect& r, Integer x, Integer y, const String& text) {
  Record(r, [=](TCanvas* c, const TMetafile::TXform& xf) { c->TextRect(xf.R(r), xf.X(x), xf.Y(y), text); });
}
void TMetafileCanvas::Draw(Integer x, Integer y, TGraphic* g) {
  if (!g || g->Empty()) return;
  StretchDraw(Bounds(x, y, g->Width(), g->Height()), g);
}
void TMetafileCanvas::StretchDraw(const TRect& r, TGraphic* g) {
  if (!g || g->Empty()) return;
  // Keep a copy: the recorded drawing must not depend on the caller's object.
  std::shared_ptr<TGraphic> copy(static_cast<TGraphic*>(g->ClassType()->Create()));
  copy->Assign(g);
  Record(r, [copy, r](TCanvas* c, const TMetafile::TXform& xf) { c->StretchDraw(xf.R(r), copy.get()); });
}

// ---- picture -------------------------------------------------------------------------------

namespace {
struct FileFormat {
  String Description;
  TClass Class;
  int Order;  // registration order: the newest extension of a class is its own
};
// Continues after the built-in entries, numbered 0 to 6, so formats registered later sort behind
// them. An entry added to the table below has to raise this start value as well.
int fileFormatCount = 7;
std::map<String, FileFormat>& FileFormats() {
  static std::map<String, FileFormat> formats = {
      {"png", {"Portable network graphics", TBitmap::StaticClass(), 0}},
      {"bmp", {"Bitmaps", TBitmap::StaticClass(), 1}},
      {"jpeg", {"JPEG image file", TJPEGImage::StaticClass(), 2}},
      {"jpg", {"JPEG image file", TJPEGImage::StaticClass(), 3}},
      {"ico", {"Icons", TIcon::StaticClass(), 4}},
      {"wmf", {"Metafiles", TMetafile::StaticClass(), 5}},
      {"emf", {"Enhanced metafiles", TMetafile::StaticClass(), 6}},
  };
  return formats;
}
String ExtensionOf(const String& fileName) {
  size_t dot = fileName.rfind('.');
  size_t slash = fileName.find_last_of("/\\");
  // A dot in front of the last separator belongs to a folder: "a.b/c" has no extension.
  // "Photo.JPG" gives "jpg", in lower case like the keys of the table.
  if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}
}  // namespace

KORVAN_IMPLEMENT_CLASS(TPicture)

TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const String& ext, const String& description, TClass cls) {
  // Registering a known extension replaces its description and class and gives it the newest
  // order, so it also becomes the preferred extension of that class.
  FileFormats()[LowerCase(ext)] = {description, cls, fileFormatCount++};
}

// Looks for the class itself and then for its ancestors, so a descendant without a format of its
// own answers that of its parent. Among several extensions the latest wins: TBitmap has "png" at 0
// and "bmp" at 1 and answers "bmp". With no match up to the root the result is empty.
String GraphicExtension(TGraphicClass graphicClass) {
  for (TClass c = graphicClass; c != nullptr; c = c->Parent()) {
    const String* best = nullptr;
    int order = -1;
    for (auto& [ext, f] : FileFormats())
      if (f.Class == c && f.Order > order) best = &ext, order = f.Order;
    if (best) return *best;
  }
  return {};
}

// Builds the filter text of a file dialog in registration order. TJPEGImage gives "All
// (*.jpeg;*.jpg)|*.jpeg;*.jpg|JPEG image file (*.jpeg)|*.jpeg|JPEG image file (*.jpg)|*.jpg".
// Descendants of the class are included; a null class or one without formats gives an empty
// string.
String GraphicFilter(TGraphicClass graphicClass) {
  std::vector<std::pair<int, String>> exts;
  for (auto& [ext, f] : FileFormats())
    if (graphicClass && f.Class->InheritsFrom(graphicClass)) exts.emplace_back(f.Order, ext);
  std::sort(exts.begin(), exts.end());
  String all, pairs;
  for (auto& [order, ext] : exts) {
    const String mask = "*." + ext;
    all += (all.empty() ? "" : ";") + mask;
    pairs += "|" + FileFormats()[ext].Description + " (" + mask + ")|" + mask;
  }
  if (all.empty()) return {};
  return "All (" + all + ")|" + all + pairs;
}

static std::vector<TGraphicClass>& MutableGraphicClassList() {
  static std::vector<TGraphicClass> list = {TBitmap::StaticClass(), TIcon::StaticClass(),
                                            TMetafile::StaticClass(), TJPEGImage::StaticClass()};
  return list;
}

const std::vector<TGraphicClass>& GraphicClassList() { return MutableGraphicClassList(); }

void RegisterGraphicClass(TGraphicClass graphicClass) {
  auto& list = MutableGraphicClassList();
  // Null and classes already listed are ignored, so repeated registration does no harm. The order
  // matters to FindGraphicClassByName, which answers the first match.
  if (graphicClass && std::find(list.begin(), list.end(), graphicClass) == list.end()) list.push_back(graphicClass);
}

TGraphicClass FindGraphicClassByName(const String& name) {
  for (TGraphicClass c : GraphicClassList())
    if (SameText(c->ClassName(), name)) return c;
  return nullptr;
}

void TPicture::Assign(TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    SetGraphic(p->Graphic());
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

// Stores a copy made by the graphic's own class, so the caller keeps its object and has to free
// it. Passing the graphic already held changes nothing, and null empties the picture.
void TPicture::SetGraphic(TGraphic* g) {
  if (g == graphic_.get()) return;
  TOwnedPtr<TGraphic> copy;
  if (g) {
    copy.reset(static_cast<TGraphic*>(g->ClassType()->Create(this)));
    copy->Assign(g);
    // Connected after Assign, so that the copying itself does not raise the picture's event; the
    // call to Changed below reports the whole exchange once.
    copy->OnChange = [this](TObject* s) { Changed(s); };
  }
  graphic_ = std::move(copy);
  Changed(this);
}

// Reading this can change the picture: when it holds another kind of graphic, or none, that one is
// discarded for a new empty bitmap and OnChange is raised. Callers who just want to look should
// test the class of Graphic first. Icon works the same way.
TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) {
    graphic_ = MakeOwned<TBitmap>(*this);
    graphic_->OnChange = [this](TObject* s) { Changed(s); };
    Changed(this);
  }
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) {
    graphic_ = MakeOwned<TIcon>(*this);
    graphic_->OnChange = [this](TObject* s) { Changed(s); };
    Changed(this);
  }
  return static_cast<TIcon*>(graphic_.get());
}

// The extension alone chooses the class, before the file is opened. The new graphic is loaded on
// the side and put in place afterwards, so an unknown extension or a failed load raises and leaves
// the current picture.
void TPicture::LoadFromFile(const String& fileName) {
  String ext = ExtensionOf(fileName);
  auto it = FileFormats().find(ext);
  if (it == FileFormats().end()) throw EInvalidGraphic(Format(vcl_consts::SUnknownExtension, {ext}));
  TOwnedPtr<TGraphic> g(static_cast<TGraphic*>(it->second.Class->Create(this)));
  g->LoadFromFile(fileName);
  g->OnChange = [this](TObject* s) { Changed(s); };
  graphic_ = std::move(g);
  Changed(this);
}

void TPicture::SaveToFile(const String& fileName) {
  if (!graphic_) return;
  String ext = ExtensionOf(fileName);
  auto it = FileFormats().find(ext);
  if (it == FileFormats().end()) throw EInvalidGraphic(Format(vcl_consts::SUnknownExtension, {ext}));
  // PNG needs its own path: its table entry names TBitmap, whose SaveToFile writes the BMP layout.
  // Other graphics are first drawn into a temporary bitmap, and alpha is written only for a 32-bit
  // one.
  if (ext == "png") {
    auto* b = dynamic_cast<TBitmap*>(graphic_.get());
    TBitmap copy(kStandalone);
    if (!b) {
      copy.Assign(graphic_.get());
      b = &copy;
    }
    b->SaveToPngFile(fileName, b->PixelFormat() == pf32bit);
    return;
  }
  // The file's format decides the class: convert when the picture holds another kind.
  if (graphic_->InheritsFrom(it->second.Class)) {
    graphic_->SaveToFile(fileName);
    return;
  }
  std::unique_ptr<TGraphic> converted(static_cast<TGraphic*>(it->second.Class->Create()));
  // Conversion relies on the target class accepting the held graphic in Assign: TBitmap draws any
  // graphic, while TJPEGImage takes bitmaps and its own kind and passes the rest to the base
  // class.
  converted->Assign(graphic_.get());
  converted->SaveToFile(fileName);
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

// The layout is a length byte, the class name, then the graphic's own data. An empty name means an
// empty picture. The name is looked up among the registered classes and then among those of the
// file formats, and must lead to a graphic class, as the object is created from it and cast.
void TPicture::ReadData(TStream& stream) {
  Byte len = stream.ReadByte();
  String className = stream.ReadRawString(len);
  if (className.empty()) {
    graphic_.reset();
    Changed(this);
    return;
  }
  TClass cls = GetClass(className);
  if (!cls) {
    for (auto& [ext, f] : FileFormats())
      if (SameText(f.Class->ClassName(), className)) cls = f.Class;
  }
  if (!cls || !cls->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic(Format(vcl_consts::SClassNotFound, {className}));
  TOwnedPtr<TGraphic> g(static_cast<TGraphic*>(cls->Create(this)));
  g->ReadData(stream);
  g->OnChange = [this](TObject* s) { Changed(s); };
  graphic_ = std::move(g);
  Changed(this);
}

void TPicture::WriteData(TStream& stream) {
  String name = graphic_ ? graphic_->ClassName() : String();
  stream.WriteByte(Byte(name.size()));
  stream.WriteRawString(name);
  // Comes last because some classes, such as TIcon, store no length and read to the end of the
  // stream. Anything written after it would be taken for image data.
  if (graphic_) graphic_->WriteData(stream);
}

void TPicture::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
      graphic_ != nullptr && !graphic_->Empty());
}

// Registers the classes by name, which lets GetClass find them when a stored picture is read.
void InitializeGraphics() {
  InitUnit("Graphics", [] {
    for (TClass c : {TBitmap::StaticClass(), TIcon::StaticClass(), TJPEGImage::StaticClass(),
                     TMetafile::StaticClass(), TPicture::StaticClass(), TFont::StaticClass(),
                     TPen::StaticClass(), TBrush::StaticClass()})
      RegisterClass(c);
  });
}

// ---- pattern bitmaps -----------------------------------------------------------------------

HBITMAP AllocPatternBitmap(TColor bkColor, TColor fgColor) {
  struct Cache {
    std::map<std::pair<COLORREF, COLORREF>, HBITMAP> bitmaps;
    ~Cache() {
      for (auto& [key, bmp] : bitmaps) DeleteObject(bmp);
    }
  };
  static Cache cache;
  COLORREF bk = ColorToRGB(bkColor), fg = ColorToRGB(fgColor);
  HBITMAP& bmp = cache.bitmaps[{bk, fg}];
  if (!bmp) {
    // 32-bit pixels as 0x00RRGGBB, the platform's device order.
    auto pixel = [](COLORREF c) {
      return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | uint32_t(GetBValue(c));
    };
    uint32_t bits[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) bits[y * 8 + x] = (x + y) % 2 == 0 ? pixel(bk) : pixel(fg);
    bmp = CreateBitmap(8, 8, 1, 32, bits);
  }
  return bmp;
}

}  // namespace korvan
