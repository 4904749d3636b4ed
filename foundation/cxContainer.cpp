// Container helpers, view info, styles and style controllers.
#include "foundation/cxContainer.h"

#include <algorithm>

#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
// Runs an action when the scope ends, also when an exception passes.
}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

Integer BorderWidthOfStyle(TcxContainerBorderStyle style) {
  // The table is indexed by the ordinal of the style, so it must keep the order of the enum:
  // cbsSingle is 1 and gives 1, cbs3D is 4 and gives 2. The range test keeps a value outside the
  // enum from reading past the table and yields 0 for it.
  static const Integer widths[] = {0, 1, 2, 2, 2, 1, 1};
  return style >= cbsNone && style <= cbsOffice11 ? widths[style] : 0;
}

// The widths agree with the border style that DefaultBorderStyle picks for each kind: lfFlat and
// lfStandard lead to cbsFlat and cbs3D, both 2 wide, while the other kinds lead to cbsUltraFlat or
// cbsOffice11, both 1 wide. Change the two mappings together.
Integer BorderWidthOfKind(TcxLookAndFeelKind kind) {
  switch (kind) {
    case lfFlat:
    case lfStandard: return 2;
    default: return 1;
  }
}

Integer MapMouseButton(TMouseButton button) {
  switch (button) {
    case mbLeft: return 1;
    case mbRight: return 2;
    case mbMiddle: return 3;
    default: return 0;
  }
}

void GetLocalBounds(TControl* control, TRect& r) { r = TRect(0, 0, control->Width(), control->Height()); }

void GrowRectByEdges(TRect& r, Integer width, const TcxBorders& edges) {
  if (edges.Contains(bLeft)) r.Left -= width;
  if (edges.Contains(bTop)) r.Top -= width;
  if (edges.Contains(bRight)) r.Right += width;
  if (edges.Contains(bBottom)) r.Bottom += width;
}

// Works on the edges that are absent, the reverse of GrowRectByEdges. With r (0, 0, 100, 20), a
// width of 2 and edges holding bLeft and bTop, the result is (0, 0, 98, 18).
void DeflateRectByMissingEdges(TRect& r, Integer width, const TcxBorders& edges) {
  if (!edges.Contains(bLeft)) r.Left += width;
  if (!edges.Contains(bTop)) r.Top += width;
  if (!edges.Contains(bRight)) r.Right -= width;
  if (!edges.Contains(bBottom)) r.Bottom -= width;
}

// The shadow is two strips lying outside r. The lower strip stops at r.Right and the right strip
// runs down to r.Bottom + w, so the corner is painted once. Each strip is then taken out of the
// clip region, so later painting on this canvas does not cover it.
void PaintContainerShadow(TcxCanvas* canvas, const TRect& r) {
  const Integer w = cxContainerShadowWidth;
  TRect bottom(r.Left + w, r.Bottom, r.Right, r.Bottom + w);
  canvas->FillRectColor(bottom, clBtnShadow);
  canvas->ExcludeFromClip(bottom);
  TRect right(r.Right, r.Top + w, r.Right + w, r.Bottom + w);
  canvas->FillRectColor(right, clBtnShadow);
  canvas->ExcludeFromClip(right);
}

namespace {
// Splits the ring into four bands that do not overlap: left and right take the full height, top
// and bottom fit between them. Outer (0, 0, 10, 10) with inner (2, 2, 8, 8) gives (0, 0, 2, 10),
// (2, 0, 8, 2), (8, 0, 10, 10) and (2, 8, 8, 10). Inner must lie within outer.
void FrameBands(const TRect& outer, const TRect& inner, TRect bands[4]) {
  bands[0] = TRect(outer.Left, outer.Top, inner.Left, outer.Bottom);
  bands[1] = TRect(inner.Left, outer.Top, inner.Right, inner.Top);
  bands[2] = TRect(inner.Right, outer.Top, outer.Right, outer.Bottom);
  bands[3] = TRect(inner.Left, inner.Bottom, inner.Right, outer.Bottom);
}
}  // namespace

void FillFrameBetween(TcxCanvas* canvas, const TRect& outer, const TRect& inner, TColor color) {
  if (outer.IsEmpty() || outer == inner) return;
  canvas->SetBrushColor(color);
  // An empty inner rectangle means there is no hole to spare, so the whole outer rectangle is
  // filled.
  if (inner.IsEmpty()) {
    canvas->FillRectColor(outer);
    return;
  }
  TRect bands[4];
  FrameBands(outer, inner, bands);
  for (const TRect& b : bands) canvas->FillRectColor(b);
}

void InvalidateAroundRect(HWND wnd, const TRect& outer, const TRect& inner, bool erase) {
  // InvalidateRect takes a null window to mean every window on the screen, so a missing handle has
  // to stop here.
  if (!wnd) return;
  if (inner.IsEmpty()) {
    RECT r = outer;
    InvalidateRect(wnd, &r, erase);
    return;
  }
  TRect bands[4];
  FrameBands(outer, inner, bands);
  for (const TRect& b : bands) {
    // Where outer and inner share a side, the band on that side has no area and needs no repaint.
    if (b.IsEmpty()) continue;
    RECT r = b;
    InvalidateRect(wnd, &r, erase);
  }
}

void InvalidateControlArea(TWinControl* control, const TRect& r, bool erase) {
  if (!control || !control->HandleAllocated()) return;
  RECT rr = r;
  InvalidateRect(control->Handle(), &rr, erase);
}

// A null result means that the window should have no region at all. Any other result is a new GDI
// object that the caller must delete or hand over to a window.
HRGN BuildFrameRegion(HWND, const TRect& r, bool noRegion, const TRect& cutOut, bool shadow) {
  if (noRegion) return nullptr;
  HRGN rgn = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
  if (shadow) {
    HRGN s = CreateRectRgn(r.Left + cxContainerShadowWidth, r.Top + cxContainerShadowWidth,
                           r.Right + cxContainerShadowWidth, r.Bottom + cxContainerShadowWidth);
    // The shadow is a copy of the frame moved right and down by the shadow width. Joining the two
    // leaves the upper right and lower left corners beside the shadow outside the region.
    CombineRgn(rgn, rgn, s, RGN_OR);
    DeleteObject(s);
  }
  if (!cutOut.IsEmpty()) {
    HRGN c = CreateRectRgn(cutOut.Left, cutOut.Top, cutOut.Right, cutOut.Bottom);
    // The cut-out is subtracted last, so it makes a hole in the shadow as well as in the frame.
    CombineRgn(rgn, rgn, c, RGN_DIFF);
    DeleteObject(c);
  }
  return rgn;
}

// Sets the region only when it differs from the present one, since setting it makes the window
// redraw. Four cases follow: nothing wanted and none set does nothing, nothing wanted but one set
// clears it, an equal region is dropped, and a different or first region is installed.
void UpdateWindowRegion(HWND wnd, const TRect& r, bool noRegion, const TRect& cutOut, bool shadow) {
  HRGN wanted = BuildFrameRegion(wnd, r, noRegion, cutOut, shadow);
  // GetWindowRgn copies into a region that must already exist, hence the empty one made here. It
  // returns ERROR when the window has no region, and that is how hasCurrent is found.
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  bool hasCurrent = GetWindowRgn(wnd, current) != ERROR;
  bool differ;
  if (!wanted) differ = hasCurrent;
  else differ = !hasCurrent || !EqualRgn(wanted, current);
  DeleteObject(current);
  if ((wanted || hasCurrent) && differ) {
    SetWindowRgn(wnd, wanted, TRUE);  // the window owns the region now
  } else if (wanted) {
    // The wanted region equals the current one and was not passed to the window, so it still
    // belongs to this function and must be deleted here.
    DeleteObject(wanted);
  }
}

// The IsEmpty flag means no limit rather than nothing visible: a null region gives the control its
// whole area back. Otherwise the new region passes to the system with SetWindowRgn and must not be
// deleted here.
void InnerRegionOf(TWinControl* control, const TcxContainerInnerControlBounds& bounds) {
  if (!control || !control->HandleAllocated()) return;
  if (bounds.IsEmpty) {
    SetWindowRgn(control->Handle(), nullptr, TRUE);
  } else {
    const TRect& r = bounds.Rect;
    SetWindowRgn(control->Handle(), CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom), TRUE);
  }
}

bool CanPaintNatively(bool nativeStyle, TdxThemeClass themeClass) {
  return nativeStyle && OpenThemeCached(themeClass) != 0;
}

bool StringsEqual(const String& s1, const String& s2, bool caseSensitive) {
  if (caseSensitive) return AnsiCompareStr(s1, s2) == 0;
  return AnsiUpperCase(s1) == AnsiUpperCase(s2);
}

void ReadCursorPos(TPoint& p) {
  POINT pt{};
  GetCursorPos(&pt);
  p = TPoint(pt.X, pt.Y);
}

TShiftState CurrentShiftState() {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  TShiftState s;
  // The high bit of each entry tells that the key is down; the low bit is the toggle state and is
  // ignored. The array starts zeroed, so a failed GetKeyboardState gives an empty set.
  if (keys[VK_SHIFT] & 0x80) s += ssShift;
  if (keys[VK_MENU] & 0x80) s += ssAlt;
  if (keys[VK_CONTROL] & 0x80) s += ssCtrl;
  if (keys[VK_LBUTTON] & 0x80) s += ssLeft;
  if (keys[VK_RBUTTON] & 0x80) s += ssRight;
  if (keys[VK_MBUTTON] & 0x80) s += ssMiddle;
  return s;
}

// Removes waiting messages in the given range: all of them, or at most one when all is false. The
// result tells whether one was removed.
bool PurgeMessages(HWND wnd, UINT first, UINT last, bool all) {
  bool removed = false;
  MSG msg;
  while (PeekMessage(&msg, wnd, first, last, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage returns WM_QUIT whatever range is asked for. It is posted again so the main
      // loop still ends, and the loop must stop here or it would fetch the same message forever.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    removed = true;
    if (!all) break;
  }
  return removed;
}

HWND TopLevelWindowOf(HWND wnd) {
  while (wnd) {
    // The style is tested before moving up, because GetParent returns the owner for a popup window
    // and the walk would otherwise run on into another top-level window.
    if (!(GetWindowLong(wnd, GWL_STYLE) & WS_CHILD)) return wnd;
    wnd = GetParent(wnd);
  }
  return nullptr;
}

bool IsWindowShown(TWinControl* control) {
  return control && control->HandleAllocated() && IsWindowVisible(control->Handle());
}

void CopyFontFrom(TFont* destination, TFont* source) {
  if (destination && source) destination->Assign(source);
}

void RecreateWindowOf(TWinControl* control) {
  if (control) control->RecreateWnd();
}

namespace {
TcxScreenCanvas* gScreenCanvas = nullptr;
}

TcxScreenCanvas* SharedScreenCanvas() {
  // The canvas is created by the unit start, so that has to run before the pointer is read.
  InitializeCxContainer();
  return gScreenCanvas;
}

// ---- view info -------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxContainerViewInfo)

TcxContainerViewInfo* TcxContainerViewInfo::CreateOfClass(TClass cls) {
  // The class test is what makes the static_cast below valid. A null class is refused with the
  // same exception as an unrelated one.
  if (!cls || !cls->InheritsFrom(StaticClass())) throw EInvalidCast("Invalid class typecast");
  return static_cast<TcxContainerViewInfo*>(cls->Create());
}

// Single and thick frames use FrameThickness. Flat and 3D frames are drawn in two passes, the
// second on the rectangle shrunk by 1, which matches their width of 2 in BorderWidthOfStyle. The
// ultra flat and Office 11 styles fall to the default branch and draw nothing here.
void TcxContainerViewInfo::DrawFrame(TcxCanvas* canvas, const TRect& r) {
  switch (FrameStyle) {
    case cbsSingle:
    case cbsThick: canvas->DrawFrameSides(r, FrameColor, FrameThickness); break;
    case cbsFlat: {
      canvas->DrawBevelEdge(r, true, true, FrameSides);
      TRect in = GrowRect(r, -1, -1);
      canvas->DrawFrameSides(in, clBtnFace, 1);
      break;
    }
    case cbs3D: {
      canvas->DrawBevelEdge(r, true, true, FrameSides);
      TRect in = GrowRect(r, -1, -1);
      canvas->DrawTwoColorFrame(in, cl3DDkShadow, cl3DLight, FrameSides, 1);
      break;
    }
    default: break;
  }
}

void TcxContainerViewInfo::PaintFrameAndFill(TcxCanvas* canvas) {
  if (UsesTheme) {
    if (FrameStyle == cbsNone) {
      canvas->FillRectColor(OuterRect, FillColor);
      return;
    }
    HTHEME theme = OpenThemeCached(ThemeClassIndex);
    // Content starts as the whole outer rectangle. If the theme cannot be opened, everything gets
    // the fill colour and FillFrameBetween returns at once, because both rectangles are equal.
    TRect content = OuterRect;
    if (theme) UxGetThemeBackgroundContentRect(theme, canvas->DeviceContext(), ThemePart, ThemeState, OuterRect, content);
    canvas->FillRectColor(content, FillColor);
    COLORREF frame = ColorToRGB(clWindowFrame);
    if (HTHEME combo = OpenThemeCached(tcComboBox)) UxGetThemeColor(combo, 1, 1, 3801, frame);
    FillFrameBetween(canvas, OuterRect, content, TColor(frame));
    return;
  }
  // The rectangle is built in two steps because the shadow and the frame need different ones. With
  // InteriorRect (2, 2, 98, 18), a thickness of 2 and no bRight, the shadow is placed around (0,
  // 0, 98, 20), so it touches the visible edge. The frame then gets (0, 0, 100, 20), and
  // FrameSides decides which sides are drawn.
  TRect r = InteriorRect;
  r.Left -= FrameThickness;
  r.Top -= FrameThickness;
  if (FrameSides.Contains(bRight)) r.Right += FrameThickness;
  if (FrameSides.Contains(bBottom)) r.Bottom += FrameThickness;
  if (HasShadow) PaintContainerShadow(canvas, r);
  if (!FrameSides.Contains(bRight)) r.Right += FrameThickness;
  if (!FrameSides.Contains(bBottom)) r.Bottom += FrameThickness;
  DrawFrame(canvas, r);
  canvas->SetBrushColor(FillColor);
  canvas->FillBackground(InteriorRect);
}

void TcxContainerViewInfo::CopyLayoutFrom(TcxContainerViewInfo* other) {
  if (other) ClientArea = other->ClientArea;
}

TcxRegion* TcxContainerViewInfo::CreateChangedRegion(TcxContainerViewInfo*) { return TcxRegion::CreateEmpty(); }

// The three rectangles share one coordinate space and have to move together.
void TcxContainerViewInfo::TranslateBy(Integer dx, Integer dy) {
  InteriorRect = ShiftedRect(InteriorRect, dx, dy);
  OuterRect = ShiftedRect(OuterRect, dx, dy);
  ClientArea = ShiftedRect(ClientArea, dx, dy);
}

// ---- styles ----------------------------------------------------------------------------------

namespace {
PTypeInfo ContainerBorderStyleType() {
  // The names are matched to values by position, so they must stay in the order of the enum. The
  // static makes the type description once, on first use.
  static PTypeInfo t = EnumTypeInfo(
      "TcxContainerBorderStyle", {"cbsNone", "cbsSingle", "cbsThick", "cbsFlat", "cbs3D", "cbsUltraFlat", "cbsOffice11"});
  return t;
}
PTypeInfo BordersType() {
  static PTypeInfo t = SetTypeInfo("TcxBorders", EnumTypeInfo("TcxBorder", {"bLeft", "bTop", "bRight", "bBottom"}));
  return t;
}
PTypeInfo FontStylesType() {
  static PTypeInfo t =
      SetTypeInfo("TFontStyles", EnumTypeInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  return t;
}
PTypeInfo StyleValuesType() {
  static PTypeInfo t = [] {
    std::vector<String> names = {"svBorderColor", "svBorderStyle", "svColor",     "svEdges",     "svFont",
                                 "svHotTrack",    "svShadow",      "svTextColor", "svTextStyle", "svTransparentBorder"};
    // Ten values have real names; numbers 10 to 31 get filler names such as sv10, so that each of
    // the 32 possible members of the set can be named.
    for (int i = 10; i < 32; ++i) names.push_back("sv" + std::to_string(i));
    return SetTypeInfo("TcxContainerStyleValues", EnumTypeInfo("TcxContainerStyleValue", names));
  }();
  return t;
}
// The style's getters resolve along the controller chain and are not const.
template <class R>
auto Resolved(R (TcxContainerStyle::*get)()) {
  return [get](const TcxContainerStyle* s) { return (const_cast<TcxContainerStyle*>(s)->*get)(); };
}
}  // namespace

// Every value is stored only while assigned (the stored functions); the assigned set itself
// follows from the values read, so it is not written.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxContainerStyle) {
  using S = TcxContainerStyle;
  p.Set("AssignedValues", &S::AssignedValues, &S::SetAssignedValues, StyleValuesType()).Stored(false);
  p.Int("BorderColor", Resolved(&S::BorderColor), &S::SetBorderColor).Stored(&S::IsBorderColorStored);
  p.Enum("BorderStyle", Resolved(&S::BorderStyle), &S::SetBorderStyle, ContainerBorderStyleType())
      .Stored(&S::IsBorderStyleStored);
  p.Int("Color", Resolved(&S::Color), &S::SetColor).Stored(&S::IsColorStored);
  p.Set("Edges", Resolved(&S::Edges), &S::SetEdges, BordersType()).Stored(&S::IsEdgesStored);
  p.Object("Font", Resolved(&S::Font), &S::SetFont, TFont::StaticClass()).Stored(&S::IsFontStored);
  p.Bool("HotTrack", Resolved(&S::HotTrack), &S::SetHotTrack).Stored(&S::IsHotTrackStored);
  // State styles share the base style's look and feel: only the base style stores it.
  p.Object("LookAndFeel", Resolved(&S::LookAndFeel), &S::SetLookAndFeel, TcxLookAndFeel::StaticClass())
      .Stored(&S::IsBaseStyleConst);
  p.Bool("Shadow", Resolved(&S::Shadow), &S::SetShadow).Stored(&S::IsShadowStored);
  p.Object("StyleController", Resolved(&S::StyleController), &S::SetStyleController,
           TcxStyleController::StaticClass())
      .Stored(&S::IsStyleControllerStored);
  p.Int("TextColor", Resolved(&S::TextColor), &S::SetTextColor).Stored(&S::IsTextColorStored);
  p.Set("TextStyle", Resolved(&S::TextStyle), &S::SetTextStyle, FontStylesType()).Stored(&S::IsTextStyleStored);
  p.Bool("TransparentBorder", Resolved(&S::TransparentBorder), &S::SetTransparentBorder)
      .Stored(&S::IsTransparentBorderStored);
}

namespace {
// StyleValueNameOf indexes this array with the ordinal of the style value, so the order must match
// TcxContainerStyleValue and the names in StyleValuesType.
const char* const kStyleValueNames[] = {"BorderColor", "BorderStyle", "Color",    "Edges",     "Font",
                                        "HotTrack",    "Shadow",      "TextColor", "TextStyle", "TransparentBorder"};

// Gives the heavier border for focused and hot states: none becomes flat, single becomes thick,
// flat becomes 3D, and the other styles stay as they are. The index is not checked here;
// SetBorderStyle refuses values outside the enum.
TcxContainerBorderStyle RaisedBorderStyle(TcxContainerBorderStyle s) {
  static const TcxContainerBorderStyle raised[] = {cbsFlat, cbsThick, cbsThick, cbs3D, cbs3D, cbsUltraFlat, cbsOffice11};
  return raised[s];
}
}  // namespace

TcxStyleController* GlobalStyleController = nullptr;

TcxContainerStyle::TcxContainerStyle(TPersistent* owner, bool detached, TcxContainerStyle* baseStyle,
                                     TcxContainerStyleState state)
    : TSubObject(TEnclosure::OrStandalone(owner)), detached_(detached), ownerObject_(owner), state_(state) {
  if (state != cssNormal) baseStyle_ = baseStyle;
  if (detached_) assignedValues_ = {svColor, svFont, svTextColor, svTextStyle};
  // Only an attached base style owns a font. State styles reach it through the base style, and a
  // detached style merely points at a font that it was given.
  if (IsBaseStyle() && !detached_) {
    font_ = new TFont(*this);
    font_->OnChange = [this](TObject* s) { HandleFontChange(s); };
  }
  displayFont_ = MakeOwned<TFont>(*this);
  if (IsBaseStyle()) {
    lookAndFeel_ = MakeOwned<TcxLookAndFeel>(this);
    lookAndFeel_->OnLookAndFeelChanged = [this](TcxLookAndFeel* s, const TcxLookAndFeelValues& v) {
      HandleLookAndFeelChange(s, v);
    };
    // This must come last: registering with the controller uses the look and feel made above, and
    // the refresh that follows writes to font_.
    SetStyleController(DefaultStyleController());
  }
}

TcxContainerStyle::~TcxContainerStyle() {
  // The flag is set first so that no change raised during the teardown reaches OnChanged. Leaving
  // the controller comes before the look and feel is released, because RemoveStyleListener still
  // uses it.
  beingFreed_ = true;
  if (IsBaseStyle() && styleController_) styleController_->RemoveStyleListener(this);
  lookAndFeel_.reset();
  displayFont_.reset();
  if (IsBaseStyle() && !detached_) delete font_;
  font_ = nullptr;
}

TcxContainer* TcxContainerStyle::OwnerContainer() const { return dynamic_cast<TcxContainer*>(ownerObject_); }

// Changes made between BeginUpdate and EndUpdate only set changePending_, and the outermost
// EndUpdate reports them as one. A surplus call leaves the depth at 0.
void TcxContainerStyle::EndUpdate() {
  if (updateDepth_ > 0) --updateDepth_;
  FlushChange();
}

void TcxContainerStyle::NotifyChanged() {
  changePending_ = true;
  FlushChange();
}

void TcxContainerStyle::FlushChange() {
  if (!changePending_ || updateDepth_ != 0) return;
  // Cleared before the handler runs, so a change that the handler makes counts as a new one and is
  // not lost.
  changePending_ = false;
  if (!beingFreed_ && !detached_ && OnChanged) OnChanged(this);
}

void TcxContainerStyle::StyleControllerChanged() {
  // The font is brought up to date first, so that handlers of the change see the new one.
  RefreshFontFromController();
  NotifyChanged();
}

void TcxContainerStyle::ControllerFreed(TcxStyleController* controller) {
  // Passing null falls back to the global controller. When the global controller itself is going
  // away its pointer is already null, so the style ends up with no controller.
  if (controller == ActiveStyleController()) SetStyleController(nullptr);
}

TcxStyleController* TcxContainerStyle::DefaultStyleController() { return GlobalStyleController; }

TcxContainerStyleValues TcxContainerStyle::AssignedValues() const {
  // A detached style reports every value as assigned, whatever its own set holds.
  if (!detached_) return assignedValues_;
  TcxContainerStyleValues all;
  for (Integer i = 0; i < const_cast<TcxContainerStyle*>(this)->StyleValueCount(); ++i)
    all += TcxContainerStyleValue(i);
  return all;
}

// Taking a value out of the set does not clear its field; the lookup merely passes it by and goes
// on to the controller. If svFont is taken out, the refresh loads the controller's font in place
// of the present one.
void TcxContainerStyle::SetAssignedValues(const TcxContainerStyleValues& v) {
  if (v == assignedValues_) return;
  assignedValues_ = v;
  if (IsBaseStyle()) RefreshFontFromController();
  NotifyChanged();
}

// Searches for a value in order: this style if the value is assigned, then the controller's style
// for the same state, then that style's own controller, and so on, since next is the same lookup
// run one level up. A hot style thus asks hot styles only; its base style comes in later, through
// the Default methods. When nothing is found the result is false and out is left unset.
template <class T>
bool TcxContainerStyle::LookupValue(TcxContainerStyleValue v, T TcxContainerStyle::*field, T& out,
                                    bool (TcxContainerStyle::*next)(T&)) {
  if (assignedValues_.Contains(v)) {
    out = this->*field;
    return true;
  }
  if (TcxStyleController* c = ActiveStyleController()) return (c->StyleOfState(state_)->*next)(out);
  return false;
}

bool TcxContainerStyle::LookupBorderColor(TColor& v) {
  return LookupValue(svBorderColor, &TcxContainerStyle::borderColor_, v, &TcxContainerStyle::LookupBorderColor);
}
bool TcxContainerStyle::LookupBorderStyle(TcxContainerBorderStyle& v) {
  return LookupValue(svBorderStyle, &TcxContainerStyle::borderStyle_, v, &TcxContainerStyle::LookupBorderStyle);
}
bool TcxContainerStyle::LookupColor(TColor& v) {
  return LookupValue(svColor, &TcxContainerStyle::color_, v, &TcxContainerStyle::LookupColor);
}
bool TcxContainerStyle::LookupEdges(TcxBorders& v) {
  return LookupValue(svEdges, &TcxContainerStyle::edges_, v, &TcxContainerStyle::LookupEdges);
}
bool TcxContainerStyle::LookupFont(TFont*& v) {
  return LookupValue(svFont, &TcxContainerStyle::font_, v, &TcxContainerStyle::LookupFont);
}
bool TcxContainerStyle::LookupHotTrack(bool& v) {
  return LookupValue(svHotTrack, &TcxContainerStyle::hotTrack_, v, &TcxContainerStyle::LookupHotTrack);
}
bool TcxContainerStyle::LookupShadow(bool& v) {
  return LookupValue(svShadow, &TcxContainerStyle::shadow_, v, &TcxContainerStyle::LookupShadow);
}
bool TcxContainerStyle::LookupTextColor(TColor& v) {
  return LookupValue(svTextColor, &TcxContainerStyle::textColor_, v, &TcxContainerStyle::LookupTextColor);
}
bool TcxContainerStyle::LookupTextStyle(TFontStyles& v) {
  return LookupValue(svTextStyle, &TcxContainerStyle::textStyle_, v, &TcxContainerStyle::LookupTextStyle);
}
bool TcxContainerStyle::LookupTransparentBorder(bool& v) {
  return LookupValue(svTransparentBorder, &TcxContainerStyle::transparentBorder_, v,
                     &TcxContainerStyle::LookupTransparentBorder);
}

// Defaults.

TColor TcxContainerStyle::DefaultBorderColor() {
  switch (state_) {
    case cssNormal: return clWindowFrame;
    case cssDisabled: return clBtnShadow;
    default: return BaseStyle()->BorderColor();
  }
}

// A base style follows the kind of its look and feel. The disabled state repeats the base border,
// while focused and hot raise it if hot tracking is on: a base of cbsSingle then becomes cbsThick.
TcxContainerBorderStyle TcxContainerStyle::DefaultBorderStyle() {
  if (IsBaseStyle()) {
    switch (LookAndFeel()->Kind()) {
      case lfFlat: return cbsFlat;
      case lfStandard: return cbs3D;
      case lfUltraFlat: return cbsUltraFlat;
      default: return cbsOffice11;
    }
  }
  TcxContainerBorderStyle base = BaseStyle()->BorderStyle();
  if (state_ == cssDisabled) return base;
  return HotTrack() ? RaisedBorderStyle(base) : base;
}

TColor TcxContainerStyle::DefaultColor() {
  TcxContainer* c = BaseStyle()->OwnerContainer();
  // With no container, p is true. The normal state then gives clBtnFace and the disabled one keeps
  // the base colour. With p false the normal state gives clWindow and the disabled one clBtnFace,
  // so an editable field visibly changes when it is disabled.
  bool p = !c || c->DefaultParentColor();
  switch (state_) {
    case cssNormal: return p ? clBtnFace : clWindow;
    case cssDisabled: return !p ? clBtnFace : BaseStyle()->GetColor();
    default: return BaseStyle()->GetColor();
  }
}

TColor TcxContainerStyle::DefaultTextColor() {
  switch (state_) {
    // The colour set on the font itself serves as the text colour as long as no style or
    // controller assigns svTextColor.
    case cssNormal: return font_ ? font_->Color() : clWindowText;
    case cssDisabled: return clBtnShadow;
    default: return BaseStyle()->EffectiveTextColor();
  }
}

TFontStyles TcxContainerStyle::DefaultTextStyle() {
  if (IsBaseStyle()) return font_ ? font_->Style() : TFontStyles();
  return BaseStyle()->EffectiveTextStyle();
}

// These values live in the base style alone and hold for all four states. The getters, the setters
// and ReadStyleValue forward them to the base style, so a change to this set has to be made there
// too.
TcxContainerStyleValues TcxContainerStyle::SharedStyleValues() {
  return {svEdges, svFont, svHotTrack, svShadow, svTransparentBorder};
}

bool TcxContainerStyle::StyleValueNameOf(Integer index, String& name) {
  name.clear();
  if (index < 0 || index >= 10) return false;
  name = kStyleValueNames[index];
  return true;
}

// Tells whether the value is assigned anywhere along the controller chain; the value found is
// thrown away. False means that the Default method would supply it.
bool TcxContainerStyle::ReadStyleValue(Integer index) {
  TColor c;
  TcxContainerBorderStyle bs;
  TcxBorders e;
  TFont* f;
  bool b;
  TFontStyles ts;
  switch (index) {
    case svBorderColor: return LookupBorderColor(c);
    case svBorderStyle: return LookupBorderStyle(bs);
    case svColor: return LookupColor(c);
    case svEdges: return BaseStyle()->LookupEdges(e);
    case svFont: return BaseStyle()->LookupFont(f);
    case svHotTrack: return BaseStyle()->LookupHotTrack(b);
    case svShadow: return BaseStyle()->LookupShadow(b);
    case svTextColor: return LookupTextColor(c);
    case svTextStyle: return LookupTextStyle(ts);
    case svTransparentBorder: return BaseStyle()->LookupTransparentBorder(b);
    default: return false;
  }
}

// Getters.

TColor TcxContainerStyle::BorderColor() {
  if (detached_) return clDefault;
  TColor c;
  return LookupBorderColor(c) ? c : DefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::BorderStyle() {
  if (detached_) return assignedValues_.Contains(svBorderStyle) ? borderStyle_ : DefaultBorderStyle();
  TcxContainerBorderStyle s;
  return LookupBorderStyle(s) ? s : DefaultBorderStyle();
}

TColor TcxContainerStyle::GetColor() {
  if (detached_) return color_;
  if (IsBaseStyle()) {
    TcxContainer* c = OwnerContainer();
    // A parent colour wins over both an assigned svColor and the controller, and it is read afresh
    // on each call, so the style follows the parent.
    if (c && c->ParentColor() && c->Parent()) return c->Parent()->Color();
  }
  TColor v;
  return LookupColor(v) ? v : DefaultColor();
}

TcxBorders TcxContainerStyle::Edges() {
  if (detached_) return {};
  if (!IsBaseStyle()) return BaseStyle()->Edges();
  TcxBorders e;
  return LookupEdges(e) ? e : DefaultEdges();
}

TFont* TcxContainerStyle::Font() {
  if (detached_) return font_;
  // The font is not searched for along the chain at reading time. RefreshFontFromController copies
  // the controller's font into font_ beforehand, so each state can return the same object.
  return BaseStyle()->font_;
}

bool TcxContainerStyle::HotTrack() {
  if (detached_) return assignedValues_.Contains(svHotTrack) ? hotTrack_ : DefaultHotTrack();
  if (!IsBaseStyle()) return BaseStyle()->HotTrack();
  bool v;
  return LookupHotTrack(v) ? v : DefaultHotTrack();
}

bool TcxContainerStyle::Shadow() {
  if (detached_) return false;
  if (!IsBaseStyle()) return BaseStyle()->Shadow();
  bool v;
  return LookupShadow(v) ? v : DefaultShadow();
}

TColor TcxContainerStyle::EffectiveTextColor() {
  if (detached_) return textColor_;
  TColor c;
  return LookupTextColor(c) ? c : DefaultTextColor();
}

TFontStyles TcxContainerStyle::EffectiveTextStyle() {
  if (detached_) return font_ ? font_->Style() : TFontStyles();
  TFontStyles s;
  return LookupTextStyle(s) ? s : DefaultTextStyle();
}

bool TcxContainerStyle::TransparentBorder() {
  if (detached_) return true;
  if (!IsBaseStyle()) return BaseStyle()->TransparentBorder();
  bool v;
  return LookupTransparentBorder(v) ? v : DefaultTransparentBorder();
}

TColor TcxContainerStyle::ControlColor() { return GetColor(); }

// Setters.

void TcxContainerStyle::SetBorderColor(TColor v) {
  // Equality alone is not enough to leave early. If the field happens to hold v but is not
  // assigned, the controller's value is still in force, and the call must go on to mark this one
  // as assigned. The other setters follow the same pattern.
  if (assignedValues_.Contains(svBorderColor) && borderColor_ == v) return;
  borderColor_ = v;
  assignedValues_ += svBorderColor;
  NotifyChanged();
}

void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle v) {
  if (v < cbsNone || v > cbsOffice11)
    throw EPropertyError("Invalid property value " + IntToStr(Integer(v)) + " for 'BorderStyle'");
  if (assignedValues_.Contains(svBorderStyle) && borderStyle_ == v) return;
  borderStyle_ = v;
  assignedValues_ += svBorderStyle;
  NotifyChanged();
}

void TcxContainerStyle::SetColor(TColor v) {
  if (assignedValues_.Contains(svColor) && color_ == v) return;
  color_ = v;
  assignedValues_ += svColor;
  NotifyChanged();
}

void TcxContainerStyle::SetTextColor(TColor v) {
  if (assignedValues_.Contains(svTextColor) && EffectiveTextColor() == v) return;
  textColor_ = v;
  assignedValues_ += svTextColor;
  NotifyChanged();
}

void TcxContainerStyle::SetTextStyle(const TFontStyles& v) {
  if (assignedValues_.Contains(svTextStyle) && EffectiveTextStyle() == v) return;
  textStyle_ = v;
  assignedValues_ += svTextStyle;
  NotifyChanged();
}

void TcxContainerStyle::SetEdges(const TcxBorders& v) {
  // A shared value set on a state style goes to the base style and so changes every state.
  if (!IsBaseStyle()) return BaseStyle()->SetEdges(v);
  if (assignedValues_.Contains(svEdges) && edges_ == v) return;
  edges_ = v;
  assignedValues_ += svEdges;
  NotifyChanged();
}

void TcxContainerStyle::SetHotTrack(bool v) {
  if (!IsBaseStyle()) return BaseStyle()->SetHotTrack(v);
  if (assignedValues_.Contains(svHotTrack) && hotTrack_ == v) return;
  hotTrack_ = v;
  assignedValues_ += svHotTrack;
  NotifyChanged();
}

void TcxContainerStyle::SetShadow(bool v) {
  if (!IsBaseStyle()) return BaseStyle()->SetShadow(v);
  if (assignedValues_.Contains(svShadow) && shadow_ == v) return;
  shadow_ = v;
  assignedValues_ += svShadow;
  NotifyChanged();
}

void TcxContainerStyle::SetTransparentBorder(bool v) {
  if (!IsBaseStyle()) return BaseStyle()->SetTransparentBorder(v);
  if (assignedValues_.Contains(svTransparentBorder) && transparentBorder_ == v) return;
  transparentBorder_ = v;
  assignedValues_ += svTransparentBorder;
  NotifyChanged();
}

void TcxContainerStyle::SetFont(TFont* v) {
  if (detached_) {
    // A detached style keeps the pointer without copying or owning the font, so the font must
    // outlive its use here.
    font_ = v;
    return;
  }
  if (!IsBaseStyle()) return BaseStyle()->SetFont(v);
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // Assign fires the font's change event, which notifies as well; the update bracket merges that
  // with the call below into one change. Null or the style's own font changes nothing in the font
  // but still marks it as assigned.
  if (v && v != font_) font_->Assign(v);
  assignedValues_ += svFont;
  NotifyChanged();
}

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* v) {
  if (!IsBaseStyle()) return BaseStyle()->SetLookAndFeel(v);
  if (v) lookAndFeel_->Assign(v);
}

TcxStyleController* TcxContainerStyle::StyleController() {
  if (!IsBaseStyle()) return BaseStyle()->StyleController();
  // The global controller is reported as none, because it is the fallback and not a choice made
  // for this style. The walk in SetStyleController also ends here.
  return styleController_ == GlobalStyleController ? nullptr : styleController_;
}

void TcxContainerStyle::SetStyleController(TcxStyleController* c) {
  if (!IsBaseStyle()) return BaseStyle()->SetStyleController(c);
  TcxStyleController* g = DefaultStyleController();
  // The global controller's own styles must not listen to the controller that they belong to.
  if (g && static_cast<TPersistent*>(g) == ownerObject_) return;
  if (!c) c = g;
  // Walks from the new controller through the ones it follows. If this style belongs to A and c is
  // B, which follows A, the walk reaches A and the call is dropped. Without this the lookups would
  // go round without end.
  for (TcxStyleController* k = c; k;) {
    if (k->BaseStyle() == this) return;  // a controller would style itself
    k = k->BaseStyle()->StyleController();
  }
  if (c == styleController_) return;
  // The old controller is left before the new one is joined, because leaving detaches the look and
  // feel from its master and joining attaches it to the new one.
  if (styleController_) styleController_->RemoveStyleListener(this);
  styleController_ = c;
  if (c) c->AddStyleListener(this);
  StyleControllerChanged();
}

void TcxContainerStyle::HandleFontChange(TObject*) {
  // Any edit of the font counts as an assignment, except while the style itself is filling the
  // font and holds the lock.
  if (!IsFontAssignmentLocked()) assignedValues_ += svFont;
  NotifyChanged();
}

void TcxContainerStyle::LockFontAssignment(bool lock) {
  // A counter rather than a flag, so that locked sections can be nested.
  if (lock) ++fontAssignmentLock_;
  else if (fontAssignmentLock_ > 0) --fontAssignmentLock_;
}

// Copies a new font's settings into the existing object, so pointers to that object stay valid.
void TcxContainerStyle::ResetFont(TFont* font) {
  if (!font) return;
  TFont fresh(kStandalone);
  font->Assign(&fresh);
}

void TcxContainerStyle::RefreshFontFromController() {
  if (detached_ || !IsBaseStyle() || assignedValues_.Contains(svFont)) return;
  // Without the lock, copying would mark svFont as assigned and the style would stop following its
  // controller. The Finally releases it even if Assign throws.
  LockFontAssignment(true);
  Finally unlock{[this] { LockFontAssignment(false); }};
  TFont* f = nullptr;
  // svFont is not assigned at this point, so the search begins at the controller. A font found
  // there is copied and then scaled by the container. If there is none, the font is reset, unless
  // the container takes its font from the parent.
  if (LookupFont(f) && f) {
    font_->Assign(f);
    if (TcxContainer* c = OwnerContainer()) c->ScaleControllerFont(font_);
  } else {
    TcxContainer* c = OwnerContainer();
    if (!c || !c->ParentFont()) ResetFont(font_);
  }
}

TFont* TcxContainerStyle::DisplayFont() {
  // The copy comes first, because it would overwrite the resolved colour and style set after it.
  // The returned font belongs to this style and is refilled on each call.
  if (TFont* f = Font()) displayFont_->Assign(f);
  displayFont_->SetColor(EffectiveTextColor());
  displayFont_->SetStyle(EffectiveTextStyle());
  return displayFont_.get();
}

void TcxContainerStyle::AssignFrom(TPersistent* source) {
  auto* s = dynamic_cast<TcxContainerStyle*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  if (IsBaseStyle()) {
    // Done before the fields are copied, since a change of controller may reload the font, which
    // the code below then replaces.
    SetStyleController(s->StyleController());
    if (s->LookAndFeel()) SetLookAndFeel(s->LookAndFeel());
  }
  borderColor_ = s->borderColor_;
  borderStyle_ = s->borderStyle_;
  edges_ = s->edges_;
  hotTrack_ = s->hotTrack_;
  shadow_ = s->shadow_;
  transparentBorder_ = s->transparentBorder_;
  color_ = s->color_;
  if (detached_) {
    // The source's font is shared, not copied, so it must stay alive while this style uses it.
    font_ = s->Font();
    textColor_ = s->EffectiveTextColor();
  } else {
    if (font_ && s->Font()) {
      LockFontAssignment(true);
      font_->Assign(s->Font());
      // A detached source keeps its text colour apart from its font, so the colour has to be put
      // into the copied font separately.
      if (s->detached_) font_->SetColor(s->EffectiveTextColor());
      LockFontAssignment(false);
    }
    textColor_ = s->EffectiveTextColor();
    textStyle_ = s->EffectiveTextStyle();
  }
  // The set is taken over whole at the end, replacing marks made by the steps above. Values that
  // the source merely inherits therefore stay unassigned here and follow this style's own
  // controller.
  assignedValues_ = s->assignedValues_;
  NotifyChanged();
}

void TcxContainerStyle::RestoreDefaults() {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  SetAssignedValues({});
  TcxContainer* c = OwnerContainer();
  if (IsBaseStyle()) {
    lookAndFeel_->ResetAssignedValues();
    if (c) {
      c->SetParentColor(false);
      c->SetParentFont(true);
    } else if (!detached_) {
      ResetFont(font_);
    }
  }
  if (c && c->DefaultParentColor()) {
    TcxStyleController* ac = ActiveStyleController();
    // GetColor prefers the parent colour to anything from a controller, so it is turned on only
    // when no controller along the chain assigns a colour.
    if (!(ac && ac->BaseStyle()->ReadStyleValue(svColor))) c->SetParentColor(true);
  }
}

bool TcxContainerStyle::FindStyleValue(const String& name, Integer& index) {
  String n;
  for (Integer i = 0; i < StyleValueCount(); ++i)
    if (StyleValueNameOf(i, n) && StringsEqual(n, name, false)) {
      index = i;
      return true;
    }
  return false;
}

bool TcxContainerStyle::IsStateSpecificProperty(const String& name) {
  // These two are not style values, so the name search would miss them and report them as specific
  // to a state.
  if (name == "LookAndFeel" || name == "StyleController") return false;
  Integer i;
  if (!FindStyleValue(name, i)) return true;
  return !SharedStyleValues().Contains(TcxContainerStyleValue(i));
}

// An unassigned value is not stored, and without a container each assigned one is. With a
// container, a state style leaves shared values to the base style, and the container can hold back
// further ones through UnstoredStyleValues.
bool TcxContainerStyle::IsValueStored(TcxContainerStyleValue v) {
  if (!assignedValues_.Contains(v)) return false;
  TcxContainer* c = BaseStyle()->OwnerContainer();
  if (!c) return true;
  String name;
  StyleValueNameOf(v, name);
  bool r = state_ != cssNormal ? BaseStyle()->IsStateSpecificProperty(name) : true;
  Integer i;
  if (r && FindStyleValue(name, i)) r = !c->UnstoredStyleValues().Contains(TcxContainerStyleValue(i));
  return r;
}

void TcxContainerStyle::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  // The flag carries the assignment itself: reading it restores svFont even when loading the
  // font's own properties changes nothing and so raises no change event.
  filer->DefineProperty(
      "IsFontAssigned", [this](TReader& reader) { ReadFontAssignedFlag(reader); }, &WriteIsFontAssigned,
      IsValueStored(svFont));
}

void TcxContainerStyle::ReadFontAssignedFlag(TReader& reader) {
  reader.ReadBoolean();  // the value does not matter
  assignedValues_ += svFont;
}

void TcxContainerStyle::WriteIsFontAssigned(TWriter& writer) { writer.WriteBoolean(true); }

// ---- styles object ---------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxContainerStyles)

TcxContainerStyles::TcxContainerStyles(TPersistent* owner, TcxContainerStyle::TFactory styleClass) {
  // The normal style must exist first, because the other three receive it as their base style.
  styles_[cssNormal] = styleClass(owner, false, nullptr, cssNormal);
  for (auto s : {cssFocused, cssDisabled, cssHot}) styles_[s] = styleClass(owner, false, styles_[cssNormal], s);
}

TcxContainerStyles::~TcxContainerStyles() {
  for (Integer i = 3; i >= 0; --i) delete styles_[i];
}

void TcxContainerStyles::SetChangeHandler(const TNotifyEvent& handler) {
  for (auto* s : styles_) s->OnChanged = handler;
}

// ---- style controller ------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxStyleController) {
  // Read and ignored: descendants publish the styles themselves.
  p.Object("FakeStyleController", &TcxStyleController::FakeStyleController,
           &TcxStyleController::SetFakeStyleController, TcxStyleController::StaticClass())
      .Stored(false);
}

TcxStyleController::TcxStyleController(TComponent* owner) : TComponent(owner) {}

TcxContainerStyles* TcxStyleController::StateStyles() const {
  // The styles are made on first use. While the controller is being freed none are made, so the
  // result can be null then.
  if (!styles_ && !beingFreed_) {
    auto* self = const_cast<TcxStyleController*>(this);
    styles_.reset(self->StylesClass()(self, self->StyleClass()));
    // Attached after creation, so changes raised while the styles are being built do not reach the
    // controller.
    styles_->SetChangeHandler([self](TObject* sender) { self->HandleStylesChange(sender); });
  }
  return styles_.get();
}

TcxStyleController::~TcxStyleController() {
  beingFreed_ = true;
  // Each listener normally removes itself from the list during the call, so the loop runs from the
  // end and checks the index again in case several have gone. The styles are released afterwards,
  // as detaching a look and feel from its master happens during these calls.
  for (Integer i = Integer(listeners_.size()) - 1; i >= 0; --i)
    if (i < Integer(listeners_.size())) listeners_[size_t(i)]->ControllerFreed(this);
  styles_.reset();
  listeners_.clear();
}

void TcxStyleController::Loaded() {
  TComponent::Loaded();
  NotifyStylesChanged();
}

void TcxStyleController::AddStyleListener(TcxContainerStyle* style) {
  // A style is entered once at most. RemoveStyleListener erases a single entry, so a duplicate
  // would leave a pointer to a style that may since have been freed.
  if (!style || std::find(listeners_.begin(), listeners_.end(), style) != listeners_.end()) return;
  listeners_.push_back(style);
  style->LookAndFeel()->AttachToMaster(BaseStyle()->LookAndFeel());
}

void TcxStyleController::RemoveStyleListener(TcxContainerStyle* style) {
  auto it = std::find(listeners_.begin(), listeners_.end(), style);
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  if (!beingFreed_ || styles_) style->LookAndFeel()->AttachToMaster(nullptr);
}

void TcxStyleController::NotifyStylesChanged() {
  if (OnStyleChanged) OnStyleChanged(this);
  if (beingFreed_) return;
  // A listener may join or leave during the calls, so the loop runs over a copy and checks before
  // each call that the style is still registered.
  std::vector<TcxContainerStyle*> copy = listeners_;
  for (auto* s : copy)
    if (std::find(listeners_.begin(), listeners_.end(), s) != listeners_.end()) s->StyleControllerChanged();
}

void TcxStyleController::ScaleFont(Integer m, Integer d) {
  TcxContainerStyle* b = BaseStyle();
  // If this controller assigns the font, it is scaled here, and fontScaled_ limits that to once
  // however often the call comes: size 8 with m 120 and d 96 becomes 10. Otherwise the request
  // moves up to the controller that it follows.
  if (b->StoredAssignedValues().Contains(svFont)) {
    if (fontScaled_) return;
    fontScaled_ = true;
    b->Font()->SetSize(MulDiv(b->Font()->Size(), m, d));
  } else if (TcxStyleController* c = b->ActiveStyleController()) {
    c->ScaleFont(m, d);
  }
}

void InitializeGlobalStyleController() {
  InitUnit(
      "cxEditStyleController",
      [] {
        InitializeCxContainer();
        // The pointer is set before the styles are made, so that SetStyleController can recognise
        // them as the global controller's own.
        GlobalStyleController = new TcxStyleController(nullptr);
        GlobalStyleController->StateStyles();  // made now, not in the middle of a later action
      },
      [] { FinalizeGlobalStyleController(); });
}

void FinalizeGlobalStyleController() {
  TcxStyleController* c = GlobalStyleController;
  // Cleared before the controller is freed, so that listeners falling back to the default find
  // null rather than the object being destroyed.
  GlobalStyleController = nullptr;
  if (c) c->Free();
}

// ---- unit start ------------------------------------------------------------------------------

namespace cxcontainer_internal {
void InstallPopupHooks();
void RemovePopupHooks();
}  // namespace cxcontainer_internal

void InitializeCxContainer() {
  InitUnit(
      "cxContainer",
      [] {
        InitializeCxControls();
        InitializeCxLookAndFeelPainters();
        // Registration lets the streaming system find the class by name when a form is loaded.
        RegisterClass(TcxStyleController::StaticClass());
        cxcontainer_internal::InstallPopupHooks();
        gScreenCanvas = new TcxScreenCanvas();
      },
      [] {
        // The finalizer undoes the start in reverse order: the canvas was made last and goes
        // first.
        delete gScreenCanvas;
        gScreenCanvas = nullptr;
        cxcontainer_internal::RemovePopupHooks();
      });
}

}  // namespace korvan
