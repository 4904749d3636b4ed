// The container control: state, layout, painting, window region, the inner control with
// its focus, keys and painted scroll bars; and the inner list box.
#include <algorithm>
#include <functional>

#include "foundation/cxContainer.h"

#include <cstdint>
#include <numeric>
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ControlMessages.h"

namespace korvan {

namespace {
// The framework reflects a control's key messages back to it with CN_BASE added, so each key can
// arrive under two codes. Both forms have to be recognised.
constexpr Cardinal CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP, CN_CHAR = CN_BASE + WM_CHAR,
                   CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;

// The system key messages are left out on purpose of the result: DispatchWindowMessage passes
// whatever is true here to the inner control, so Alt combinations stay with the window that
// received them.
bool IsKeyMessage(Cardinal msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == CN_KEYDOWN || msg == CN_KEYUP ||
         msg == CN_CHAR;
}
}  // namespace

// ---- container -------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxContainer) {
  using C = TcxContainer;
  p.Object("Style", &C::Style, &C::SetStyle, TcxContainerStyle::StaticClass());
  p.Object("StyleDisabled", &C::StyleDisabled, &C::SetStyleDisabled, TcxContainerStyle::StaticClass());
  p.Object("StyleFocused", &C::StyleFocused, &C::SetStyleFocused, TcxContainerStyle::StaticClass());
  p.Object("StyleHot", &C::StyleHot, &C::SetStyleHot, TcxContainerStyle::StaticClass());
  // Read and ignored: the base style's StyleController is what is stored.
  p.Object("FakeStyleController", &C::FakeStyleController, &C::SetFakeStyleController,
           TcxStyleController::StaticClass())
      .Stored(false);
  // The default has to agree with the SetTabStop(true) in the constructor, because streaming
  // treats a value equal to the default as one that need not be written.
  p.Bool("TabStop", &C::TabStop, &C::SetTabStop).Default(true);
}

// Nothing here asks for styles or view info directly. MakeCompanions builds them at first access,
// or at the latest when a parent is set or the window is created.
TcxContainer::TcxContainer(TComponent* owner) : TcxControl(owner) {
  InitializeCxContainer();
  ControlStyle() += csCaptureMouse;
  ControlStyle() += csSetCaption;
  SetTabStop(true);
  SetBorderStyle(cxcbsNone);  // the container draws its own frame
  ResetChildRegion();
}

// Builds the styles and the view info on demand; it is const because the const accessors call it.
// It does nothing if the styles exist or the destructor has begun. styles_ is filled before
// anything below needs a style, since ContainerStyles() would otherwise enter this method again.
// While creating_ is set, ApplyStyleToControl and the resize and alignment handlers return early,
// so a half-built container is not laid out.
void TcxContainer::MakeCompanions() const {
  auto* self = const_cast<TcxContainer*>(this);
  if (styles_ || beingFreed_) return;
  self->creating_ = true;
  Finally done{[self] { self->creating_ = false; }};
  styles_.reset(self->StylesClass()(self, self->StyleClass()));
  styles_->SetChangeHandler([self](TObject* s) { self->ApplyStyleToControl(s); });
  self->cachedStyle_ = Style();
  self->cachedStateFlags_ = {csfNormal};
  if (!viewInfo_) viewInfo_.reset(self->CreateViewInfo());
  self->LookAndFeel()->AttachToMaster(Style()->LookAndFeel());
  // Without this flag HandleColorChange would take the colour set below for a user's choice and
  // write it into the base style.
  self->internalSetting_ = true;
  Finally clear{[self] { self->internalSetting_ = false; }};
  TColor c;
  // The parent's colour is followed only if the default asks for it, the container is not used in
  // place, and the base style finds no colour of its own. Otherwise the container starts with the
  // window colour.
  self->SetParentColor(self->DefaultParentColor() && !self->IsInplace() && !Style()->LookupColor(c));
  if (!self->ParentColor()) self->SetColor(clWindow);
}

// Replaces styles that were already built, so that StylesClass, StyleClass and ViewInfoClass are
// asked again. The order matters: the change handler is removed and the look and feel detached
// while the old styles still live, cachedStyle_ is cleared because it points into them, and
// styles_ must be empty or MakeCompanions would return at once.
void TcxContainer::RemakeStylesOfOwnClass() {
  if (!styles_) return;
  viewInfo_.reset();
  styles_->SetChangeHandler(nullptr);
  LookAndFeel()->AttachToMaster(nullptr);
  cachedStyle_ = nullptr;
  styles_.reset();
  MakeCompanions();
}

TcxContainerViewInfo* TcxContainer::CreateViewInfo() { return TcxContainerViewInfo::CreateOfClass(ViewInfoClass()); }

// Can return null: once beingFreed_ is set, MakeCompanions no longer builds anything.
TcxContainerStyles* TcxContainer::ContainerStyles() const {
  if (!styles_) MakeCompanions();
  return styles_.get();
}

// The second test serves calls that arrive while MakeCompanions is still at work, when the styles
// exist but the view info does not yet.
TcxContainerViewInfo* TcxContainer::ViewInfo() const {
  if (!styles_) MakeCompanions();
  if (!viewInfo_) viewInfo_.reset(const_cast<TcxContainer*>(this)->CreateViewInfo());
  return viewInfo_.get();
}

// The inner list tests its own DragMode in HandleLeftButtonDown to decide whether to start the
// container's drag, so both controls have to carry the same mode.
void TcxContainer::ApplyDragMode(TDragMode v) {
  TcxControl::SetDragMode(v);
  if (innerControl_) innerControl_->SetDragMode(v);
}

void TcxContainer::ApplyDragKind(TDragKind v) {
  TcxControl::SetDragKind(v);
  if (innerControl_) innerControl_->SetDragKind(v);
}

TDragImageList* TcxContainer::InnerDragImages() {
  return innerControl_ ? innerControl_->GetDragImages() : TcxControl::DoGetDragImages();
}

void TcxContainer::ScaleContents(Integer m, Integer d) {
  TcxContainerStyle* base = Style();
  // Read before the inherited scaling runs, since that may change the fonts this answer depends
  // on.
  bool scaleFont = m != d && d != 0 && base->ReadStyleValue(svFont);
  {
    // With a font of its own, the container must not let the inherited scaling write the new size
    // into the base style through HandleFontChangedMessage; the style's font is scaled separately
    // below, and would otherwise be scaled twice.
    internalSetting_ = !ParentFont();
    Finally clear{[this] { internalSetting_ = false; }};
    TcxControl::ChangeScale(m, d);
  }
  if (!scaleFont) return;
  // A font stored in the base style itself is scaled in place: size 8 with m = 3 and d = 2 becomes
  // 12.
  if (base->StoredAssignedValues().Contains(svFont)) {
    base->Font()->SetSize(MulDiv(base->Font()->Size(), m, d));
  } else if (IsLoading()) {
    if (TcxStyleController* c = base->ActiveStyleController()) c->ScaleFont(m, d);
  } else {
    // The font comes from the controller and is copied again at each of its changes: the
    // container keeps the scale and applies it to every copy.
    Int64 nm = Int64(fontScaleM_) * m, nd = Int64(fontScaleD_) * d;
    // Successive scalings are multiplied into one fraction and reduced, so that rounding does not
    // build up and the numbers stay small. A kept scale of 5/4 followed by 144/120 gives 720/480;
    // the divisor 240 leaves 3/2.
    Int64 g = std::gcd(nm < 0 ? -nm : nm, nd < 0 ? -nd : nd);
    if (g > 1) {
      nm /= g;
      nd /= g;
    }
    // A fraction that does not fit in an Integer even when reduced is dropped, which leaves the
    // former scale and font in force.
    if (nm > INT32_MAX || nd > INT32_MAX || nm < INT32_MIN || nd < INT32_MIN || nd == 0) return;
    fontScaleM_ = Integer(nm);
    fontScaleD_ = Integer(nd);
    // The scale has to be stored before this call, because it is applied as the font is copied
    // from the controller.
    base->RefreshFontFromController();
    ApplyStyleToControl(base);
  }
}

// Equal terms mean no scaling, so the size is left untouched. MulDiv rounds to the nearest whole
// number: size 9 at 5/4 is 11.25 and becomes 11.
void TcxContainer::ScaleControllerFont(TFont* font) const {
  if (font && fontScaleM_ != fontScaleD_) font->SetSize(MulDiv(font->Size(), fontScaleM_, fontScaleD_));
}

void TcxContainer::SetParent(TWinControl* parent) {
  // Getting a parent can bring changes of the parent's font and colour, and their handlers read
  // the base style.
  MakeCompanions();
  TcxControl::SetParent(parent);
}

TcxContainer::~TcxContainer() {
  EndMouseTracking(this);
  // Set before the teardown, so that calls coming back in the meantime see InDestruction() and
  // MakeCompanions does not build new styles. The look and feel is detached before the styles go,
  // because its master belongs to the base style.
  beingFreed_ = true;
  viewInfo_.reset();
  if (styles_) {
    styles_->SetChangeHandler(nullptr);
    LookAndFeel()->AttachToMaster(nullptr);
    styles_.reset();
  }
}

void TcxContainer::BeforeDestruction() {
  EndMouseTracking(this);
  TcxControl::BeforeDestruction();
}

// Becomes true before the destructor runs, as csDestroying is set earlier than beingFreed_.
// Handlers ask this before they touch styles, view info or the inner control.
bool TcxContainer::InDestruction() const {
  return beingFreed_ || ComponentState().Contains(csDestroying) || IsFreed();
}

void TcxContainer::AfterLoading() {
  TcxControl::Loaded();
  // ApplyStyleToControl returns early while the component is loading, so the loaded styles take
  // effect here, after Loaded() has ended that state.
  ApplyStyleToControl(Style());
}

void TcxContainer::PrepareWindowParams(TCreateParams& params) {
  TcxControl::PrepareWindowParams(params);
  // With these class styles Windows would invalidate the whole window at every size change.
  // RefreshState invalidates what is needed itself and can spare the inner control.
  params.WindowClassStyle &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TcxContainer::CreateWindowHandle() {
  MakeCompanions();
  TcxControl::CreateWnd();
  // Posted, not called, so that the refresh runs from the message loop after creation is complete,
  // when the window can be found under the cursor.
  PostMessage(Handle(), DXM_CONTAINERSETFOCUS, 0, 0);
}

// The style is looked up again only when StateFlags differ from those of the last look-up. Code
// that changes the state must therefore store StateFlags before it calls this, as
// ComputeStateAndFrame does. MakeCompanions starts the cache with csfNormal and the base style.
TcxContainerStyle* TcxContainer::StyleForCurrentState() {
  if (!(ViewInfo()->StateFlags == cachedStateFlags_)) {
    cachedStateFlags_ = ViewInfo()->StateFlags;
    cachedStyle_ = CurrentStyle();
  }
  return cachedStyle_;
}

// Flags can be combined, so the order of the tests decides: a focused container under the cursor
// has csfFocused and csfHot and gets the focused style. The hot style also needs HotTrack in the
// base style.
TcxContainerStyle* TcxContainer::CurrentStyle() {
  const TcxContainerStateFlags& f = ViewInfo()->StateFlags;
  if (f.Contains(csfDisabled)) return StyleDisabled();
  if (f.Contains(csfFocused)) return StyleFocused();
  if (Style()->HotTrack() && f.Contains(csfHot)) return StyleHot();
  return Style();
}

// Locks nest: alignment resumes when as many unlocks as locks have come. An unlock without a lock
// is ignored, so the count does not go below zero.
void TcxContainer::SuspendAlignment(bool lock) {
  if (lock) ++alignLockCount_;
  else if (alignLockCount_ > 0) --alignLockCount_;
}

// Carries the base style's colour and font over to the control; it is the styles' change handler.
// Both are set under internalSetting_, because the control's change handlers would otherwise write
// them back into the style that they came from.
void TcxContainer::ApplyStyleToControl(TObject*) {
  if (creating_ || InDestruction() || IsLoading()) return;
  RefreshStateAtCursor(false);
  TcxContainerStyle* base = Style();
  // A container that follows its parent's colour keeps it unless the base style has a colour
  // stored explicitly.
  if (!ParentColor() || base->StoredAssignedValues().Contains(svColor)) {
    internalSetting_ = true;
    Finally clear{[this] { internalSetting_ = false; }};
    SetColor(base->ControlColor());
  }
  {
    internalSetting_ = true;
    Finally clear{[this] { internalSetting_ = false; }};
    if (base->Font()) Font()->Assign(base->Font());
  }
  if (base->ReadStyleValue(svFont)) SetParentFont(false);
}

// Recomputes the state from the real cursor position, for changes that bring no coordinates, such
// as focus, colour or size. refreshing_ turns away calls that the refresh itself sets off. The
// result false means that nothing was refreshed.
bool TcxContainer::RefreshStateAtCursor(bool isMouseEvent) {
  if (!HandleAllocated() || InDestruction() || refreshing_) return false;
  refreshing_ = true;
  Finally clear{[this] { refreshing_ = false; }};
  TPoint p;
  ReadCursorPos(p);
  HWND w = WindowFromPoint(POINT{p.X, p.Y});
  // The cursor counts as inside only if the window under it is this one or a child, so a window
  // lying on top prevents the hot state. The point (-1, -1) lies outside the hot-track area, which
  // starts at 0 or further in.
  if (w && (w == Handle() || IsChild(Handle(), w))) p = ScreenToClient(p);
  else p = TPoint(-1, -1);
  return RefreshState(p, 0, CurrentShiftState(), isMouseEvent);
}

// The one path through which state becomes visible. ComputeViewInfo has to come first:
// AlignInnerControl reads its ClientArea, SyncInnerControl its FillColor, and ApplyWindowRegion
// its frame and shadow. While AlignInnerControl moves the inner control, refreshLocked_ makes
// nested calls return at once.
bool TcxContainer::RefreshState(const TPoint& p, Integer, TShiftState shift, bool) {
  if (refreshLocked_ || InDestruction()) return true;
  // A held mouse button or modifier key suppresses the hot state: during a left press shift holds
  // ssLeft and is not empty.
  bool hotAllowed = shift.Empty() && StyleForCurrentState()->HotTrack();
  ComputeViewInfo(p, hotAllowed);
  AlignInnerControl();
  SyncInnerControl();
  ApplyWindowRegion();
  TRect local;
  GetLocalBounds(this, local);
  // With an inner control only the ring around InteriorRect is invalidated, so that the inner
  // control is not repainted and does not flicker each time the frame changes.
  if (!innerControl_) InvalidateControlArea(this, local, false);
  else if (HandleAllocated()) InvalidateAroundRect(Handle(), local, ViewInfo()->InteriorRect, false);
  // Tracking is needed to learn that the mouse has left, since otherwise the container would stay
  // hot.
  if (ViewInfo()->StateFlags.Contains(csfHot)) {
    TRect r;
    HotTrackArea(r);
    BeginMouseTracking(this, r, this);
  }
  return true;
}

// Disabled and design mode exclude the other states; otherwise csfHot is added to either
// csfFocused or csfNormal. HotTrackArea reads FrameStyle and HasShadow as the previous computation
// left them, which is why ComputeViewInfo may run this twice.
void TcxContainer::ComputeStateAndFrame(const TPoint& p, bool hotAllowed) {
  TcxContainerViewInfo* v = ViewInfo();
  TcxContainerStateFlags flags;
  if (!Enabled()) {
    flags = {csfDisabled};
  } else if (InDesignMode()) {
    flags = {csfNormal};
  } else {
    flags = FocusIsInside() ? TcxContainerStateFlags{csfFocused} : TcxContainerStateFlags{csfNormal};
    TRect hot;
    HotTrackArea(hot);
    if (hotAllowed && hot.Contains(p)) flags += csfHot;
  }
  // Must be stored before the next line, since StyleForCurrentState picks the style by these
  // flags.
  v->StateFlags = flags;
  TcxContainerStyle* s = StyleForCurrentState();
  // 0 means that the style does no hot tracking, 1 that it does but the container is idle, and 2
  // that it is focused or hot.
  if (!s->HotTrack()) v->HotLevel = 0;
  else v->HotLevel = (flags.Contains(csfFocused) || flags.Contains(csfHot)) ? 2 : 1;
  // A themed frame takes its kind from the base style whatever the state. Without a theme, the
  // ultra-flat and Office 11 kinds are drawn as a single line, and only the colour chosen in
  // ComputeColors sets them apart.
  if (v->UsesTheme) {
    v->FrameStyle = Style()->BorderStyle();
  } else {
    TcxContainerBorderStyle bs = s->BorderStyle();
    v->FrameStyle = (bs == cbsUltraFlat || bs == cbsOffice11) ? cbsSingle : bs;
  }
}

void TcxContainer::ComputeColors() {
  TcxContainerViewInfo* v = ViewInfo();
  TcxContainerStyle* s = StyleForCurrentState();
  TcxContainerBorderStyle bs = s->BorderStyle();
  if (bs != cbsUltraFlat && bs != cbsOffice11) {
    v->FrameColor = s->BorderColor();
  } else {
    const TcxContainerStateFlags& f = v->StateFlags;
    // An enabled container is shown highlighted in the designer, although its state there is
    // csfNormal.
    bool highlighted = f.Contains(csfFocused) || (f.Contains(csfHot) && s->HotTrack()) || (InDesignMode() && Enabled());
    if (!highlighted) v->FrameColor = clBtnShadow;
    else if (bs == cbsOffice11) v->FrameColor = Office11HighlightFrameColor;
    else v->FrameColor = clHighlight;
  }
  TColor fill = s->GetColor();
  // The theme's fill is used only for the disabled state. c starts as the style's own colour,
  // which therefore stays if no theme can be opened.
  if (v->UsesTheme && !Enabled()) {
    COLORREF c = ColorToRGB(fill);
    if (HTHEME t = OpenThemeCached(v->ThemeClassIndex)) UxGetThemeColor(t, v->ThemePart, v->ThemeState, 3802, c);
    fill = TColor(c);
  }
  v->SetFillColor(fill);
}

// Fills the whole view info in dependency order: state and frame, then theme ids, rectangles,
// shadow and colours. It changes no window; RefreshState applies the result.
void TcxContainer::ComputeViewInfo(const TPoint& p, bool hotAllowed) {
  TcxContainerViewInfo* v = ViewInfo();
  v->UsesTheme = UsesThemes();
  // Remembered now because ComputeStateAndFrame overwrites FrameStyle. If the width falls from 2
  // to 1, the second pass tests the cursor against the area that belongs to the new frame.
  Integer oldWidth = BorderWidthOfStyle(v->FrameStyle);
  ComputeStateAndFrame(p, hotAllowed);
  // The hot-track area depends on the frame width: a thinner frame may change the answer.
  if (!v->UsesTheme && BorderWidthOfStyle(v->FrameStyle) < oldWidth) ComputeStateAndFrame(p, hotAllowed);
  if (v->UsesTheme) {
    // These come after the state pass, since ThemeStateId reads csfHot from StateFlags.
    v->ThemeClassIndex = ThemeClass();
    v->ThemePart = ThemePartId();
    v->ThemeState = ThemeStateId();
  }
  // For a container of 100 by 20 with an extent of 2 on each side, OuterRect is (0, 0, 100, 20)
  // and InteriorRect (2, 2, 98, 18).
  v->OuterRect = TRect(0, 0, Width(), Height());
  TRect e;
  FrameExtent(e);
  v->InteriorRect = TRect(v->OuterRect.Left + e.Left, v->OuterRect.Top + e.Top, v->OuterRect.Right - e.Right,
                          v->OuterRect.Bottom - e.Bottom);
  v->ClientArea = v->InteriorRect;
  v->FrameThickness = BorderWidthOfStyle(v->FrameStyle);
  v->FrameSides = StyleForCurrentState()->Edges();
  v->HasShadow = ShowsShadow();
  ComputeColors();
}

// The fields of e are widths per side, not corners. A transparent border is tested first and so
// reserves 2 pixels on each side even if the style supports no border. An unthemed frame counts
// only the edges present: width 1 with just left and top edges gives (1, 1, 0, 0), to which a
// shadow adds its width on the right and bottom.
void TcxContainer::FrameExtent(TRect& e) {
  TcxContainerStyle* s = StyleForCurrentState();
  bool themed = UsesThemes();
  if (s->TransparentBorder()) {
    e = TRect(2, 2, 2, 2);
  } else if (!s->SupportsBorder() || (themed && Style()->BorderStyle() == cbsNone)) {
    e = TRect(0, 0, 0, 0);
  } else if (themed) {
    e = TRect(2, 2, 2, 2);
  } else {
    Integer w = BorderWidthOfStyle(ViewInfo()->FrameStyle);
    TcxBorders edges = s->Edges();
    e = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
              edges.Contains(bBottom) ? w : 0);
  }
  if (ShowsShadow()) {
    e.Right += cxContainerShadowWidth;
    e.Bottom += cxContainerShadowWidth;
  }
}

// Gets the frame's outer rectangle by growing the interior by the frame's width, then correcting
// it for missing edges. With a transparent extent of 2 and a frame of width 1, a container of 100
// by 20 has the interior (2, 2, 98, 18) and the border area (1, 1, 99, 19). The window region is
// built from this.
void TcxContainer::BorderArea(TRect& r) {
  TRect e;
  FrameExtent(e);
  const TRect& o = ViewInfo()->OuterRect;
  r = TRect(o.Left + e.Left, o.Top + e.Top, o.Right - e.Right, o.Bottom - e.Bottom);
  Integer w = BorderWidthOfStyle(ViewInfo()->GetFrameStyle());
  r = GrowRect(r, w, w);
  DeflateRectByMissingEdges(r, w, StyleForCurrentState()->Edges());
}

// The part of the container in which the mouse makes it hot. In place, that is the whole control;
// otherwise the shadow and the transparent margin are left out.
void TcxContainer::HotTrackArea(TRect& r) {
  r = TRect(0, 0, Width(), Height());
  if (IsInplace()) return;
  TcxContainerViewInfo* v = ViewInfo();
  if (v->HasShadow) {
    r.Right -= cxContainerShadowWidth;
    r.Bottom -= cxContainerShadowWidth;
  }
  TcxContainerStyle* b = Style();
  if (!b->SupportsBorder()) {
    if (b->TransparentBorder()) r = GrowRect(r, -2, -2);
  } else if (v->UsesTheme) {
    if (b->TransparentBorder() && b->BorderStyle() == cbsNone) r = GrowRect(r, -2, -2);
  } else if (b->TransparentBorder()) {
    // Only the part of the 2-pixel margin that the frame does not cover is cut off: 1 pixel for a
    // frame of width 1, nothing for a width of 2.
    Integer w = BorderWidthOfStyle(v->FrameStyle);
    r = GrowRect(r, -(2 - w), -(2 - w));
    DeflateRectByMissingEdges(r, w, v->FrameSides);
  }
  // A very low control can be shrunk past zero: a height of 3 cut by 2 at both ends gives top 2
  // and bottom 1. It is then flattened to zero height.
  if (r.Bottom < r.Top) r = TRect(r.Left, 0, r.Right, 0);
}

bool TcxContainer::ShowsShadow() { return StyleForCurrentState()->Shadow() && !UsesThemes(); }

// False only when a theme draws a visible frame; the window region is built differently in that
// case.
bool TcxContainer::PaintsOwnBorder() { return !(ViewInfo()->UsesTheme && ViewInfo()->FrameStyle != cbsNone); }

bool TcxContainer::UsesThemes() { return CanPaintNatively(Style()->LookAndFeel()->NativeStyle(), ThemeClass()); }

// The order follows CurrentStyle: disabled before focused before hot. Focus is asked live, but the
// hot state comes from the view info, so StateFlags have to be up to date.
Integer TcxContainer::ThemeStateId() {
  if (!Enabled()) return 4;
  if (FocusIsInside()) return 5;
  if (ViewInfo()->StateFlags.Contains(csfHot)) return 2;
  return 1;
}

void TcxContainer::ApplyWindowRegion() {
  if (!HandleAllocated()) return;
  TRect r;
  BorderArea(r);
  UpdateWindowRegion(Handle(), r, !PaintsOwnBorder(), TRect(), ViewInfo()->HasShadow);
}

// Under csPaintCopy the control is painted on a canvas where its window region does not apply, so
// the same region is built here and set as a clip.
void TcxContainer::ClipToWindowRegion() {
  TRect r;
  BorderArea(r);
  HRGN rgn = BuildFrameRegion(HandleAllocated() ? Handle() : nullptr, r, !PaintsOwnBorder(), TRect(),
                              ViewInfo()->HasShadow);
  if (!rgn) return;
  Canvas()->ApplyClipRegion(new TcxRegion(rgn), roIntersect, true);
}

void TcxContainer::PaintViewInfo() {
  if (InDestruction()) return;
  // An empty outer rectangle means that no layout has been computed yet. It is made now with the
  // cursor taken as outside, so that the first painting is not hot.
  if (ViewInfo()->OuterRect.IsEmpty()) ComputeViewInfo(TPoint(-1, -1), false);
  if (!Canvas()->IsRectPartlyVisible(ViewInfo()->OuterRect)) return;
  if (ControlState().Contains(csPaintCopy)) ClipToWindowRegion();
  ViewInfo()->PaintTo(Canvas());
}

void TcxContainer::ClientAreaOfViewInfo(TRect& rect) {
  if (!InDestruction()) rect = ViewInfo()->ClientArea;
}

// Unless the container hosts ordinary child controls, its children are not aligned but clipped:
// each windowed child gets a region limited to the part inside the client area. Locked alignment
// and the container's own scroll parts are passed over.
void TcxContainer::AlignChildWindows(TControl* control, TRect& rect) {
  if (HostsChildControls()) {
    TcxControl::AlignControls(control, rect);
    return;
  }
  if (alignLockCount_ > 0 || (control && IsOwnScrollPart(control))) return;
  if (!control) TcxControl::AlignControls(control, rect);
  if (creating_ || !control) return;
  auto* wc = dynamic_cast<TWinControl*>(control);
  if (!wc || !wc->HandleAllocated()) return;
  TRect area = rect;
  AdjustClientRect(area);
  TcxContainerInnerControlBounds b;
  ChildVisibleRegion(area, control, b);
  if (wc == innerControl_) {
    // Setting a window region causes repainting, so an unchanged one is not set again on the inner
    // control.
    if (b == innerRegion_) return;
    innerRegion_ = b;
  }
  InnerRegionOf(wc, b);
}

// Works in the child's own coordinates. A child 100 by 20 at (-5, 0) in the area (0, 0, 80, 20)
// has the bounds (-5, 0, 95, 20); 5 are cut off on the left and 15 on the right, which leaves (5,
// 0, 85, 20).
void TcxContainer::ChildVisibleRegion(const TRect& area, TControl* child, TcxContainerInnerControlBounds& bounds) {
  bounds = TcxContainerInnerControlBounds();
  if (!child) return;
  TRect local(0, 0, child->Width(), child->Height());
  TRect r = local;
  TRect b = child->BoundsRect();
  if (b.Left < area.Left) r.Left = area.Left - b.Left;
  if (b.Top < area.Top) r.Top = area.Top - b.Top;
  if (area.Right < b.Right) r.Right -= b.Right - area.Right;
  if (area.Bottom < b.Bottom) r.Bottom -= b.Bottom - area.Bottom;
  // IsEmpty says that nothing is cut off and no region is needed, not that the child is invisible.
  bounds.IsEmpty = r == local;
  bounds.Rect = bounds.IsEmpty ? TRect() : r;
}

void TcxContainer::AlignInnerControl() {
  if (!innerControl_) return;
  const TRect& ca = ViewInfo()->ClientArea;
  if (innerControl_->BoundsRect() == ca) return;
  // SetBounds can bring notifications that lead back to RefreshState. The lock holds them off, as
  // the refresh in progress already has the new layout.
  refreshLocked_ = true;
  Finally clear{[this] { refreshLocked_ = false; }};
  innerControl_->SetBounds(ca.Left, ca.Top, ca.Width(), ca.Height());
}

void TcxContainer::SyncInnerControl() {
  if (!innerControl_) return;
  innerControl_->SetColor(ViewInfo()->FillColor);
  CopyFontFrom(innerControl_->Font(), StyleForCurrentState()->DisplayFont());
}

void TcxContainer::TrackedMouseLeave() {
  NotifyMouseLeave(nullptr);
  // NotifyMouseLeave returns early during destruction, before it ends the tracking, so it is ended
  // here in any case.
  EndMouseTracking(this);
}

void TcxContainer::InvalidateWithInner() {
  TcxControl::Invalidate();
  if (innerControl_) innerControl_->Invalidate();
}

void TcxContainer::UpdateWithInner() {
  TcxControl::Update();
  if (innerControl_) innerControl_->Update();
}

// Colours and fonts set on the control flow into the base style.

// Runs before the framework handles the colour change.
void TcxContainer::HandleColorChange() {
  // A colour set from outside goes to the base style below and comes back through the styles'
  // change handler. Colours set by ApplyStyleToControl arrive with internalSetting_ on and take
  // the inherited path, which breaks the circle.
  if (internalSetting_ || InDestruction()) {
    TcxControl::HandleColorChange();
    RefreshStateAtCursor(false);
    return;
  }
  Style()->SetColor(Color());
}

void TcxContainer::HandleFontChangedMessage(TMessage& m) {
  if (internalSetting_ || InDestruction()) {
    TcxControl::HandleFontChangedMessage(m);
    if (InDestruction()) return;
    AlignInnerControl();
    UpdateScrollBarsFromInner(false);
    RefreshStateAtCursor(false);
    return;
  }
  // Copying the control's font into the style must not turn an inherited font into a stored one,
  // so svFont is taken out again if it was not assigned before.
  bool wasAssigned = Style()->StoredAssignedValues().Contains(svFont);
  Style()->SetFont(Font());
  if (!wasAssigned) Style()->ForgetAssignedValue(svFont);
  TcxControl::HandleFontChangedMessage(m);
}

void TcxContainer::HandleParentColorChange(TMessage& m) {
  // Asked before the inherited handler, which may change Color and so write a colour into the base
  // style. Such a value came from the parent and is removed again below.
  bool wasAssigned = Style()->StoredAssignedValues().Contains(svColor);
  TcxControl::CMParentColorChanged(m);
  if (InDestruction()) return;
  if (!wasAssigned || ParentColor()) Style()->ForgetAssignedValue(svColor);
  if (Style()->GetColor() != Color()) ApplyStyleToControl(Style());
  if (TracksParentChanges() && !ParentColor()) Invalidate();
}

void TcxContainer::HandleParentFontChange(TMessage& m) {
  // Same order as for the colour: the inherited handler may write the parent's font into the
  // style, so the earlier state has to be known first.
  bool wasAssigned = Style()->StoredAssignedValues().Contains(svFont);
  TcxControl::CMParentFontChanged(m);
  if (InDestruction()) return;
  if (!ParentFont()) Style()->RefreshFontFromController();
  if (!wasAssigned || ParentFont()) Style()->ForgetAssignedValue(svFont);
}

void TcxContainer::HandleSysColorChange(TMessage& m) {
  TcxControl::CMSysColorChange(m);
  RefreshStateAtCursor(false);
}

void TcxContainer::HandleEnabledChange(TMessage& m) {
  TcxControl::CMEnabledChanged(m);
  SyncScrollBarsEnabled();
  RefreshStateAtCursor(false);
}

void TcxContainer::SyncScrollBarsEnabled() {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* bar = dynamic_cast<TcxScrollBar*>(Controls(i))) bar->SetEnabled(Enabled());
}

void TcxContainer::HandleCursorChange() {
  TcxControl::HandleCursorChange();
  if (innerControl_) innerControl_->SetCursor(Cursor());
}

// Mouse, focus and size.

void TcxContainer::HandleMouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // The inherited handler can run event code that frees the container, so the weak reference is
  // checked before any member is used. The other input handlers follow the same pattern.
  TWeakRef<TcxContainer> self(this);
  TcxControl::HandleMouseDown(button, shift, x, y);
  if (self && !IsFreed()) RefreshState(TPoint(x, y), MapMouseButton(button), shift, true);
}

void TcxContainer::TrackMouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxContainer> self(this);
  TcxControl::HandleMouseUp(button, shift, x, y);
  if (self && !IsFreed()) RefreshState(TPoint(x, y), MapMouseButton(button), shift, true);
}

void TcxContainer::TrackMouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxContainer> self(this);
  TcxControl::HandleMouseMove(shift, x, y);
  if (!self || IsFreed()) return;
  RefreshState(TPoint(x, y), 0, shift, true);
  // RefreshState starts tracking only in the hot state. It is started here regardless, so that
  // leaving is also noticed when the container did not become hot.
  TRect r;
  HotTrackArea(r);
  BeginMouseTracking(this, r, this);
}

void TcxContainer::NotifyMouseEnter(TControl* control) {
  TcxControl::NotifyMouseEnter(control);
  if (InDestruction()) return;
  RefreshStateAtCursor(true);
  TRect r;
  HotTrackArea(r);
  BeginMouseTracking(this, r, this);
}

void TcxContainer::NotifyMouseLeave(TControl* control) {
  TcxControl::NotifyMouseLeave(control);
  if (InDestruction()) return;
  RefreshStateAtCursor(true);
  // Has to follow the refresh, which starts tracking again if the container still counts as hot.
  EndMouseTracking(this);
}

void TcxContainer::NotifyFocusChanged() {
  TcxControl::NotifyFocusChanged();
  RefreshStateAtCursor(false);
}

void TcxContainer::HandleResize() {
  TcxControl::HandleResize();
  if (creating_) return;
  // A resize that arrives during a refresh would be turned away by this flag, and the layout would
  // keep the old size.
  refreshing_ = false;
  RefreshStateAtCursor(false);
}

// The container does not take the focus on a click if the inner control has it, nor while
// ForwardMouseDown passes on a press made in the inner list, where innerMouseDown_ is set. Either
// would pull the focus out of the list.
bool TcxContainer::FocusesOnClick() {
  if (!TcxControl::FocusesOnClick()) return false;
  if (innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused()) return false;
  return !innerMouseDown_;
}

void TcxContainer::HandleContextPopup(TPoint mousePos, bool& handled) {
  // (-1, -1) is the position given for a menu called from the keyboard, so it bypasses the test of
  // the place. Setting handled without showing anything suppresses the menu.
  if (popupMenuLockCount_ == 0 && (mousePos == TPoint(-1, -1) || AllowsContextPopupAt(mousePos))) {
    TcxControl::HandleContextPopup(mousePos, handled);
  } else {
    handled = true;
  }
}

// Focus in the inner control counts as focus of the container. The handle is tested first, so that
// asking does not create a window or touch one being destroyed.
bool TcxContainer::FocusIsInside() {
  if (InDesignMode() || ControlState().Contains(csDestroyingHandle) || !HandleAllocated()) return false;
  HWND f = GetFocus();
  if (f && f == Handle()) return true;
  return innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused();
}

bool TcxContainer::MayFocus() { return !(innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused()); }

void TcxContainer::FocusContainer() {
  if (InDesignMode() || HasFocusInside()) return;
  TcxControl::SetFocus();
  // HandleSetFocus normally passes the focus on already. Only if it is still on the container is
  // it moved here, and the form is told that the inner control is active.
  if (innerControl_ && innerControl_->HandleAllocated() && GetFocus() == Handle()) {
    FocusInnerControl();
    if (TCustomForm* f = GetParentForm(this)) f->FocusControl(innerControl_);
  }
}

void TcxContainer::FocusInnerControl() {
  if (innerControl_ && innerControl_->CanFocus()) innerControl_->SetFocus();
}

void TcxContainer::HandleSetFocus(TMessage& m) {
  if (InDestruction() || !HandleAllocated() || !innerControl_ || !innerControl_->HandleAllocated()) {
    TcxControl::WMSetFocus(m);
    return;
  }
  // WParam names the window that loses the focus. Coming from the inner control, the focus has not
  // left the container: this is no new entry, and sending it straight back would keep Tab from
  // moving on.
  if (reinterpret_cast<HWND>(m.WParam) == innerControl_->Handle()) {
    m.Result = 0;
    return;
  }
  TcxControl::WMSetFocus(m);
  if (innerControl_ && innerControl_->CanFocus()) innerControl_->SetFocus();
}

void TcxContainer::HandleKillFocus(TMessage& m) {
  // Here WParam names the window that receives the focus; a move to the inner control is no exit.
  if (innerControl_ && innerControl_->HandleAllocated() && reinterpret_cast<HWND>(m.WParam) == innerControl_->Handle()) {
    m.Result = 0;
    return;
  }
  TcxControl::WMKillFocus(m);
}

// Event code runs first and may change the key or free the container. Tab then moves the focus on
// by hand, and the key is set to 0 so that the inner list, which calls this through KeyDown, does
// not handle it as well.
void TcxContainer::ProcessKeyDown(Word& key, TShiftState shift) {
  TWeakRef<TcxContainer> self(this);
  TcxControl::HandleKeyDown(key, shift);
  if (!self || IsFreed()) return;
  if (key == VK_TAB && FocusIsInside() && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && TabMovesFocus()) {
    key = 0;
    // The form's active control is the container or its inner control; either stands at the
    // container's place in the tab order (CollectTabOrder).
    if (TCustomForm* f = GetParentForm(this))
      f->SelectNext(f->ActiveControl() ? f->ActiveControl() : this, !shift.Contains(ssShift), true);
    // If the search finds no other control, it can end at the container itself; the focus then
    // goes back to the inner control.
    if (self && !IsFreed() && HandleAllocated() && GetFocus() == Handle() && innerControl_) innerControl_->SetFocus();
  }
}

// The container's own children take no part in the tab order; while the inner control is
// the form's active control it stands in the container's place, so that tabbing from it
// goes on from there.
void TcxContainer::CollectTabOrder(std::vector<TWinControl*>& list) {
  if (HostsChildControls()) {
    TcxControl::GetTabOrderList(list);
    return;
  }
  TCustomForm* form = GetParentForm(this);
  // In these cases the list stays as it came, without the container's children. Only an active
  // inner control takes the container's place, and the container is removed so that the pair does
  // not count twice.
  if (!innerControl_ || !form || form->ActiveControl() != innerControl_ || !CanFocus()) return;
  list.erase(std::remove(list.begin(), list.end(), static_cast<TWinControl*>(this)), list.end());
  list.push_back(innerControl_);
}

void TcxContainer::HandleSetCursor(TMessage& m) {
  if (innerControl_ && reinterpret_cast<HWND>(m.WParam) == Handle() && LOWORD(m.LParam) == HTCLIENT) {
    TPoint p;
    ReadCursorPos(p);
    p = ScreenToClient(p);
    // Over the frame the arrow is shown, not the cursor meant for the content. Result 1 tells
    // Windows that the cursor has been set.
    if (!ViewInfo()->ClientArea.Contains(p)) {
      ::korvan::SetCursor(Screen->Cursors(crArrow));
      m.Result = 1;
      return;
    }
  }
  TcxControl::HandleSetCursor(m);
}

// Lets short cuts of the container's popup menu work while the inner control has the focus. True
// means that the message is used up; the inner list then does not process it.
bool TcxContainer::PreviewInnerMessage(TMessage& m) {
  if (m.Msg != CN_KEYDOWN && m.Msg != CN_SYSKEYDOWN) return false;
  TWMKey key = *reinterpret_cast<TWMKey*>(&m);
  if (PopupMenuTakesShortCut(key)) {
    m.Result = 1;
    return true;
  }
  return false;
}

// A return ends the message here, a break leads on to the inherited processing.
void TcxContainer::DispatchWindowMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
      if (!Visible()) {
        m.Result = 0;
        return;
      }
      break;
    case DXM_CONTAINERSETFOCUS: HandleDeferredRefresh(); return;
    case DXM_UPDATESCROLLBARS: HandleDeferredScrollBarsUpdate(); return;
    case WM_NCPAINT: HandleNonClientPaint(m); return;
    case WM_WINDOWPOSCHANGING: HandleWindowPosChanging(m); return;
    case WM_WINDOWPOSCHANGED: HandleWindowPosChanged(m); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // With automatic dragging the press itself starts the drag, so the inherited click handling
      // does not run.
      if (DragMode() == dmAutomatic && !InDesignMode()) {
        BeginDrag(false);
        return;
      }
      break;
    default:
      // Keys that reach the container's own window are handed to the inner control. It in turn
      // calls the container's KeyDown and KeyPress methods, not its window procedure, so the
      // message does not circle.
      if (IsKeyMessage(m.Msg) && innerControl_ && innerControl_->HandleAllocated()) {
        m.Result = innerControl_->Perform(m.Msg, m.WParam, m.LParam);
        return;
      }
      break;
  }
  TcxControl::ProcessWindowMessage(m);
}

// Posted once the window exists.
void TcxContainer::HandleDeferredRefresh() { RefreshStateAtCursor(false); }

void TcxContainer::HandleDeferredScrollBarsUpdate() { UpdateScrollBarsFromInner(false); }

// The frame is painted with the client area; the non-client area paints nothing.
void TcxContainer::HandleNonClientPaint(TMessage& m) { m.Result = 0; }

void TcxContainer::HandleWindowPosChanging(TMessage& m) {
  if (InDestruction()) {
    m.Result = 0;
    return;
  }
  TcxControl::ProcessWindowMessage(m);
  // If the container's own window holds the focus while it is moved or shown, the focus is passed
  // to the inner control.
  if (HandleAllocated() && GetFocus() == Handle() && innerControl_ && innerControl_->HandleAllocated() &&
      innerControl_->CanFocus())
    if (TCustomForm* f = GetParentForm(this)) f->FocusControl(innerControl_);
}

void TcxContainer::HandleWindowPosChanged(TMessage& m) {
  TcxControl::ProcessWindowMessage(m);
  if (!InDestruction() && TracksParentChanges()) RefreshStateAtCursor(false);
}

// Painted scroll bars mirroring the inner control's bars.

bool PaintedScrollBarsAvailable() { return true; }

// Posted because the inner control may ask in the middle of its own processing. When the message
// is handled, its real bars have reached their new state and can be read.
void TcxContainer::PostScrollBarsUpdate() {
  if (!InDestruction() && HandleAllocated() && innerControl_) PostMessage(Handle(), DXM_UPDATESCROLLBARS, 0, 0);
}

bool TcxContainer::ReadInnerScrollBarInfo(SCROLLBARINFO& info, TScrollBarKind kind) {
  if (InDestruction() || !Parent() || !HandleAllocated() || !innerControl_ || !innerControl_->HandleAllocated())
    return false;
  info = SCROLLBARINFO{};
  // GetScrollBarInfo fails unless the size is filled in beforehand.
  info.cbSize = sizeof(SCROLLBARINFO);
  return GetScrollBarInfo(innerControl_->Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &info) != 0;
}

bool TcxContainer::ScrollBarEnabledFromInfo(TcxControlScrollBar* bar, const SCROLLBARINFO& info) {
  return bar->Parent() && bar->Parent()->Enabled() && !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

void TcxContainer::ScrollBarRectToClient(const SCROLLBARINFO& info, TRect& r) {
  TPoint tl = ScreenToClient(TPoint(info.rcScrollBar.Left, info.rcScrollBar.Top));
  Integer w = info.rcScrollBar.Right - info.rcScrollBar.Left, h = info.rcScrollBar.Bottom - info.rcScrollBar.Top;
  // A bar that starts left of or above the container, or is larger than it, gives an empty result,
  // and SyncScrollBarWithInner then hides the painted bar. With the client origin at (10, 50) on
  // screen, a bar from (110, 50) to (127, 150) gives (100, 0, 17, 100), provided that it fits.
  if (tl.X < 0 || tl.Y < 0 || w > Width() || h > Height()) r = TRect();
  else r = TRect(tl.X, tl.Y, w, h);  // width and height in Right and Bottom
}

bool TcxContainer::IsScrollBarInfoVisible(const SCROLLBARINFO& info) {
  return !(info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
}

// Copies enabled state, place and visibility from the inner control's real bar. A bar that cannot
// be read, is invisible or lies off screen hides its painted counterpart.
void TcxContainer::SyncScrollBarWithInner(TcxControlScrollBar* bar) {
  SCROLLBARINFO info;
  if (!ReadInnerScrollBarInfo(info, bar->Kind()) || !IsScrollBarInfoVisible(info)) {
    ShowScrollBar(bar, false);
    return;
  }
  bar->SetEnabled(ScrollBarEnabledFromInfo(bar, info));
  TRect r;
  ScrollBarRectToClient(info, r);
  bar->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
  ShowScrollBar(bar, r.Right > 0 && r.Bottom > 0);
}

void TcxContainer::ShowScrollBar(TcxControlScrollBar* bar, bool visible) {
  bar->SetVisible(visible);
  if (visible) bar->BringToFront();
}

// Takes range, page and position from the inner control, for visible bars only. With keepPlacement
// the bars are neither moved nor shown or hidden, which suits scrolling, where only the position
// changes.
void TcxContainer::UpdateScrollBarsFromInner(bool keepPlacement) {
  if (!innerControl_ || !WantsScrollBars() || InDestruction() || !PaintedScrollBarsAvailable()) return;
  if (!innerControl_->HandleAllocated()) return;
  scrollBarsSyncing_ = true;
  Finally clear{[this] { scrollBarsSyncing_ = false; }};
  for (TcxControlScrollBar* bar : {HorizontalBar(), VerticalBar()}) {
    if (!bar) continue;
    if (!keepPlacement) SyncScrollBarWithInner(bar);
    if (!bar->Visible()) continue;
    SCROLLINFO si{};
    si.cbSize = sizeof(SCROLLINFO);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(innerControl_->Handle(), bar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT, &si);
    // Keeps the page within the upper end of the range: nMax 5 with a page of 10 gives a page of
    // 5, and nMax -1 gives 0.
    if (si.nMax < Integer(si.nPage)) si.nPage = UINT(std::max(0, si.nMax));
    bar->SetScrollParams(si.nMin, si.nMax, si.nPos, Integer(si.nPage), true);
  }
}

void TcxContainer::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (!innerControl_ || !innerControl_->HandleAllocated()) return;
  int bar = kind == sbHorizontal ? SB_HORZ : SB_VERT;
  // The scroll code travels in the low word and the position in the high word, as Windows expects.
  // The inner control may settle elsewhere than asked, so the position is read back and returned
  // to the caller through the reference.
  SendMessage(innerControl_->Handle(), kind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL,
              MAKEWPARAM(WORD(code), WORD(position)), 0);
  SCROLLINFO si{};
  si.cbSize = sizeof(SCROLLINFO);
  si.fMask = SIF_POS;
  if (GetScrollInfo(innerControl_->Handle(), bar, &si)) position = si.nPos;
  UpdateScrollBarsFromInner(true);
}

TcxContainer* ContainerOfControl(TControl* control) {
  if (auto* c = dynamic_cast<TcxContainer*>(control)) return c;
  if (auto* i = dynamic_cast<IcxContainerInnerControl*>(control)) return i->OwningContainer();
  return nullptr;
}

bool ControlHasOpenPopup(TControl* control) {
  TcxContainer* c = ContainerOfControl(control);
  return c && c->IsPopupOpen();
}

// ---- inner list box --------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomInnerListBox) {
  using L = TcxCustomInnerListBox;
  p.Bool("AutoComplete", &L::AutoComplete, &L::SetAutoComplete).Default(true);
  // In milliseconds, compared with GetTickCount in TypeAheadSearch.
  p.Int64Prop("AutoCompleteDelay", &L::AutoCompleteDelay, &L::SetAutoCompleteDelay).Default(500);
}

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* owner) : TListBox(owner) {
  // The container draws the border: the list has no edge of its own.
  SetBorderStyle(bsNone);
  // In a container the list is no tab stop, because the container stands in the tab order for
  // both. With another owner container_ is null, and the methods below fall back to plain list box
  // behaviour.
  if ((container_ = dynamic_cast<TcxContainer*>(owner))) SetTabStop(false);
}

void TcxCustomInnerListBox::HandleGetDlgCode(TMessage& m) {
  TListBox::WMGetDlgCode(m);
  // Characters and Tab go to the container, which moves the focus on from its own place;
  // Ctrl+Tab is left to the dialog keys.
  if (container_) {
    m.Result |= DLGC_WANTCHARS;
    // GetKeyState is negative while the key is down, so Tab is claimed only when Ctrl is up.
    if (GetKeyState(VK_CONTROL) >= 0) m.Result |= DLGC_WANTTAB;
  }
}

void TcxCustomInnerListBox::UpdateScrollBars() {
  if (container_) container_->PostScrollBarsUpdate();
}

void TcxCustomInnerListBox::ProcessWindowMessage(TMessage& m) {
  // The container looks at the message before the list does; what it has used up goes no further.
  if (container_ && container_->PreviewInnerMessage(m)) return;
  if (m.Msg == WM_LBUTTONDOWN) HandleLeftButtonDown(m);
  else TListBox::WndProc(m);
}

void TcxCustomInnerListBox::ForwardDefaultHandler(TMessage& m) {
  if (container_ && container_->PreviewInnerDefaultMessage(m)) return;
  TListBox::DefaultHandler(m);
}

void TcxCustomInnerListBox::HandleLeftButtonDown(TMessage& m) {
  if (!container_ || DragMode() != dmAutomatic || container_->InDesignMode()) {
    TListBox::WndProc(m);
    return;
  }
  // The container drags, not the list: a press on a selected item of a multi-select list
  // (without Shift alone) keeps the selection and starts the container's drag; other
  // presses select first, and start it unless they extend a multi-selection.
  TWeakRef<TcxCustomInnerListBox> self(this);
  TWeakRef<TcxContainer> owner(container_);
  // In automatic mode the inherited processing would start a drag of the list itself. The mode is
  // put back on every way out, provided that the list still exists.
  TControl::SetDragMode(dmManual);
  Finally restore{[self] {
    if (self && !self->IsFreed()) self->TControl::SetDragMode(dmAutomatic);
  }};
  TShiftState s = KeysToShiftState(Word(m.WParam));
  Integer i = ItemAtPos(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)), true);
  bool shiftOnly = s.Contains(ssShift) && !s.Contains(ssCtrl);
  // With items 2 and 4 selected, a press on 4 keeps both so that they can be dragged together; a
  // press on 3 goes to the list, which changes the selection first.
  if (MultiSelect() && !shiftOnly && i >= 0 && Selected(i)) {
    // The inherited handling, which would give the list the focus, is skipped on this path.
    if (CanFocus() && !Focused()) SetFocus();
    if (owner) owner->BeginDrag(false);
    return;
  }
  TListBox::WndProc(m);
  if (self && !IsFreed() && owner && !(MultiSelect() && (s.Contains(ssCtrl) || s.Contains(ssShift)))) owner->BeginDrag(false);
}

void TcxCustomInnerListBox::HandleKeyDown(Word& key, TShiftState shift) {
  TWeakRef<TcxCustomInnerListBox> self(this);
  if (container_) {
    // The container sees the key first, and with it Tab. A key of 0 afterwards means that it has
    // been used up, and event code may have freed the list.
    container_->KeyDown(key, shift);
    if (!self || IsFreed() || key == 0) return;
  }
  TListBox::KeyDown(key, shift);
}

void TcxCustomInnerListBox::HandleKeyUp(Word& key, TShiftState shift) {
  // The container does not see Tab releases: the Tab press moved the focus away.
  if (container_ && key != VK_TAB) container_->KeyUp(key, shift);
  if (key != 0) TListBox::KeyUp(key, shift);
}

void TcxCustomInnerListBox::HandleKeyPress(char32_t& key) {
  // Tab already acted on the key press in ProcessKeyDown, so its character is dropped before the
  // container or the search can see it.
  if (key == U'\t') key = 0;
  if (key != 0 && container_) {
    TWeakRef<TcxCustomInnerListBox> self(this);
    container_->KeyPress(key);  // the container sees Enter
    if (!self || IsFreed()) return;
  }
  if (key == U'\r') key = 0;
  if (key == 0) return;
  if (OnKeyPress) OnKeyPress(this, key);
  if (key != 0) TypeAheadSearch(key);
}

void TcxCustomInnerListBox::TypeAheadSearch(char32_t& key) {
  if (!autoComplete_) return;
  DWORD now = GetTickCount();
  // With a delay of 500, a key after 400 ms extends the search text, and one after 500 ms begins a
  // new one.
  if (now - lastKeyTime_ >= autoCompleteDelay_) searchText_.clear();
  lastKeyTime_ = now;
  if (key == U'\b') {
    if (!searchText_.empty()) {
      // Steps back over continuation bytes to the lead byte: for the bytes C3 A9 it passes A9 and
      // stops at C3, so both are removed.
      size_t n = searchText_.size();
      do --n;
      while (n > 0 && (Byte(searchText_[n]) & 0xC0) == 0x80);  // a whole UTF-8 character
      searchText_.resize(n);
    }
  } else if (key >= 32) {
    // The search text is kept in UTF-8, so the character is encoded by hand. U+00E9 takes the
    // two-byte form: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
    char32_t c = key;
    if (c < 0x80) searchText_ += char(c);
    else if (c < 0x800) { searchText_ += char(0xC0 | (c >> 6)); searchText_ += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) { searchText_ += char(0xE0 | (c >> 12)); searchText_ += char(0x80 | ((c >> 6) & 0x3F)); searchText_ += char(0x80 | (c & 0x3F)); }
    else { searchText_ += char(0xF0 | (c >> 18)); searchText_ += char(0x80 | ((c >> 12) & 0x3F)); searchText_ += char(0x80 | ((c >> 6) & 0x3F)); searchText_ += char(0x80 | (c & 0x3F)); }
  } else if (key != U'\x1b') {
    return;  // other control characters are no search keys
  }
  // Escape neither extends the text nor searches. Backspace does search, with the shortened text.
  if (key != U'\x1b') Search(false);
  // A character taken into the search is used up; Backspace and Escape stay available to the
  // caller.
  if (!searchText_.empty() && key != U'\b' && key != U'\r' && key != U'\x1b') key = 0;
}

void TcxCustomInnerListBox::Search(bool) {
  // Reached when Backspace has removed the last character: the selection returns to the first
  // item.
  if (searchText_.empty()) {
    if (Count() > 0) SetItemIndex(0);
    return;
  }
  String prefix = AnsiUpperCase(searchText_);
  // Takes the first item from the top that starts with the text, regardless of case. An item
  // shorter than the text does not match, and without a match the selection stays as it was.
  for (Integer i = 0; i < Count(); ++i) {
    String item = AnsiUpperCase(Items()->Strings(i));
    if (item.compare(0, prefix.size(), prefix) == 0) {
      // A multi-select list keeps exactly the found item selected.
      if (MultiSelect()) {
        ClearSelection();
        SetSelected(i, true);
      }
      SetItemIndex(i);
      return;
    }
  }
}

void TcxCustomInnerListBox::HandleDrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  // An index below zero names no item, so just the background is filled.
  if (index < 0) {
    Canvas()->FillRect(rect);
    return;
  }
  DrawItem(index, rect, state);
  // Drawn last, on top of the finished item, because the focus rectangle inverts the pixels below
  // it.
  if (state.Contains(odFocused) && DrawsFocusRect()) Canvas()->DrawFocusRect(rect);
}

// Passes the press on in the container's coordinates: (3, 4) in a list placed at (2, 2) becomes
// (5, 6). innerMouseDown_ is set meanwhile for FocusesOnClick, and it is cleared through a weak
// reference because the container's event code may free it.
void TcxCustomInnerListBox::ForwardMouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerListBox> self(this);
  TListBox::MouseDown(b, s, x, y);
  if (!self || IsFreed() || !container_) return;
  TcxContainer* c = container_;
  c->innerMouseDown_ = true;
  TWeakRef<TcxContainer> cs(c);
  Finally clear{[cs] {
    if (cs) cs->innerMouseDown_ = false;
  }};
  c->MouseDown(b, s, x + Left(), y + Top());
}

void TcxCustomInnerListBox::ForwardMouseMove(TShiftState s, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerListBox> self(this);
  TListBox::MouseMove(s, x, y);
  if (self && !IsFreed() && container_) container_->MouseMove(s, x + Left(), y + Top());
}

void TcxCustomInnerListBox::ForwardMouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) {
  TWeakRef<TcxCustomInnerListBox> self(this);
  TListBox::MouseUp(b, s, x, y);
  if (self && !IsFreed() && container_) container_->MouseUp(b, s, x + Left(), y + Top());
}

void TcxCustomInnerListBox::HandleClick() {
  TWeakRef<TcxCustomInnerListBox> self(this);
  TListBox::Click();
  if (self && !IsFreed() && container_) container_->Click();
}

void TcxCustomInnerListBox::HandleDoubleClick() {
  TWeakRef<TcxCustomInnerListBox> self(this);
  TListBox::DblClick();
  if (self && !IsFreed() && container_) container_->DblClick();
}

// Inside a container the drag events belong to it alone; the list's own handling is used only
// without one.
void TcxCustomInnerListBox::ForwardDragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  if (container_) container_->DragOver(source, x + Left(), y + Top(), state, accept);
  else TListBox::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerListBox::ForwardDragDrop(TObject* source, Integer x, Integer y) {
  if (container_) container_->DragDrop(source, x + Left(), y + Top());
  else TListBox::DragDrop(source, x, y);
}

bool TcxCustomInnerListBox::RouteMouseWheel(TShiftState shift, Integer delta, TPoint mousePos) {
  if (container_) {
    TWeakRef<TcxCustomInnerListBox> self(this);
    // The container may handle the wheel first. If the list was freed on the way, true is returned
    // as well, so that the inherited method is not called on it. The position is passed unshifted
    // because wheel positions are in screen coordinates.
    if (container_->DoMouseWheel(shift, delta, mousePos) || !self) return true;
  }
  return TListBox::DoMouseWheel(shift, delta, mousePos);
}

void TcxCustomInnerListBox::HandleSetFocus() {
  TListBox::DoEnter();
  // The container ignores focus messages exchanged with its inner control, so it has to be told
  // here to recompute its state and frame.
  if (container_) container_->NotifyFocusChanged();
}

void TcxCustomInnerListBox::HandleKillFocus() {
  TListBox::DoExit();
  if (container_) container_->NotifyFocusChanged();
}

}  // namespace korvan
