// The painted scroll bar: layout, thumb tracking, auto-repeat and painting.
#include "foundation/cxScrollBar.h"

#include <algorithm>

#include "foundation/cxControls.h"
#include "foundation/dxThemeManager.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {
PTypeInfo ScrollBarKindType() { return EnumTypeInfo("TScrollBarKind", {"sbHorizontal", "sbVertical"}); }

// The thumb has no step of its own, so it falls to scTrack with the remaining parts.
TScrollCode CodeOfPart(TcxScrollBarPart part) {
  switch (part) {
    case sbpLineUp: return scLineUp;
    case sbpLineDown: return scLineDown;
    case sbpPageUp: return scPageUp;
    case sbpPageDown: return scPageDown;
    default: return scTrack;
  }
}

// Names the parts that keep scrolling while the button is held; the thumb follows the mouse
// instead.
bool IsRepeatPart(TcxScrollBarPart part) {
  return part == sbpLineUp || part == sbpLineDown || part == sbpPageUp || part == sbpPageDown;
}

// Raised by SetScrollParams when Max is below Min or below PageSize.
constexpr const char* kRangeError = "スクロールバー プロパティが範囲を越えました";
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxScrollBar) {
  p.Enum("Kind", &TcxScrollBar::Kind, &TcxScrollBar::SetKind, ScrollBarKindType()).Default(sbHorizontal);
  p.Int("Max", &TcxScrollBar::Max, &TcxScrollBar::SetMax).Default(100);
  p.Int("Min", &TcxScrollBar::Min, &TcxScrollBar::SetMin).Default(0);
  p.Int("PageSize", &TcxScrollBar::PageSize, &TcxScrollBar::SetPageSize).Default(0);
  p.Int("Position", &TcxScrollBar::Position, &TcxScrollBar::SetPosition).Default(0);
  p.Int("SmallChange", &TcxScrollBar::SmallChange, &TcxScrollBar::SetSmallChange).Default(1);
  p.Int("LargeChange", &TcxScrollBar::LargeChange, &TcxScrollBar::SetLargeChange).Default(1);
  p.Bool("UnlimitedTracking", &TcxScrollBar::UnlimitedTracking, &TcxScrollBar::SetUnlimitedTracking).Default(false);
  p.Object("LookAndFeel", &TcxScrollBar::LookAndFeel, &TcxScrollBar::SetLookAndFeel, TcxLookAndFeel::StaticClass());
  p.Event("OnChange", &TcxScrollBar::OnChange);
  p.Event("OnScroll", &TcxScrollBar::OnScroll);
}

// The width is that of a vertical bar and the height that of a horizontal one.
void ReadSystemScrollBarSizes(TSize& size) {
  size = TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

TcxScrollBar::TcxScrollBar(TComponent* owner) : TCustomControl(owner) {
  // The buffer and the look and feel come first: ApplyBounds, Painter and the layout calls use
  // them without a null check.
  bufferBitmap_ = MakeOwned<TBitmap>(*this);
  bufferCanvas_ = MakeOwned<TcxCanvas>(bufferBitmap_->Canvas());
  lookAndFeel_ = MakeOwned<TcxLookAndFeel>(this);
  lookAndFeel_->OnLookAndFeelChanged = [this](TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
    LookAndFeelChanged(sender, changed);
  };
  SetWidth(121);
  SetControlStyle(TControlStyle{csCaptureMouse, csFramed, csOpaque});
  kind_ = sbHorizontal;
  SetHeight(GetSystemMetrics(SM_CYHSCROLL));
  themeNotifier_ = MakeOwned<TdxThemeChangedNotificator>(this);
  themeNotifier_->OnThemeChanged = [this] { ThemeChanged(); };
  repeatTimer_ = new TcxTimer(nullptr);
  repeatTimer_->SetEnabled(false);
  repeatTimer_->SetInterval(400);
  repeatTimer_->SetOnTimer([this](TObject* sender) { RepeatTick(sender); });
  // The minimum thumb size must be known before RecalcLayout, which places the thumb with it.
  RecalcThumbMinSize();
  RecalcLayout();
}

TcxScrollBar::~TcxScrollBar() {
  // The timer has no owner, so it is freed here, and first, so that no tick reaches a
  // half-destroyed bar.
  repeatTimer_->Free();
  themeNotifier_.reset();
  lookAndFeel_.reset();
  // The canvas wraps the bitmap's own canvas and therefore goes before the bitmap.
  bufferCanvas_.reset();
  bufferBitmap_.reset();
}

// Selects again on each call, using the scroll bar theme class, so the answer follows the current
// theme state. It is null while no painter is registered, which callers have to test.
const TcxCustomLookAndFeelPainter* TcxScrollBar::Painter() { return lookAndFeel_->SelectPainterForClass(tcScrollBar); }

void TcxScrollBar::SetKind(TScrollBarKind v) {
  if (v == kind_) return;
  kind_ = v;
  if (HandleAllocated()) {
    const LONG style = GetWindowLong(Handle(), GWL_STYLE);
    // An existing window gets its style bit changed here; CreateParams sets it for a window made
    // later.
    SetWindowLong(Handle(), GWL_STYLE, IsHorizontal() ? style & ~LONG(SBS_VERT) : style | LONG(SBS_VERT));
  }
  // Swaps width and height, so a bar of 121 by 17 becomes 17 by 121. While loading the bounds are
  // left as they are.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  RecalcLayout();
  Invalidate();
}

void TcxScrollBar::Loaded() {
  TCustomControl::Loaded();
  RecalcLayout();
}

void TcxScrollBar::ApplyBounds(Integer left, Integer top, Integer width, Integer height) {
  // Compared before the base call, which changes the bounds and would make the two sides equal.
  bool changed = left != Left() || top != Top() || width != Width() || height != Height();
  TCustomControl::SetBounds(left, top, width, height);
  // An empty size leaves the buffer and the layout as they were until the bar has an area again.
  if (changed && Width() > 0 && Height() > 0) {
    bufferBitmap_->SetSize(Width(), Height());
    RecalcLayout();
  }
}

void TcxScrollBar::SetScrollParams(Integer min, Integer max, Integer position, Integer pageSize, bool redraw) {
  // Checked before any field is written, so a rejected call leaves the bar unchanged. Position is
  // not rejected but clamped: 120 with Max 100 becomes 100.
  if (max < min || max < pageSize) throw EInvalidOperation(kRangeError);
  redraw = redraw && HandleAllocated();
  position = std::clamp(position, min, max);
  if (min == min_ && max == max_ && pageSize == pageSize_ && position == position_) redraw = false;
  min_ = min;
  max_ = max;
  pageSize_ = pageSize;
  if (position != position_) {
    // A call that moves the position also enables the bar.
    SetEnabled(true);
    position_ = position;
    RecalcThumb();
    if (redraw) Invalidate();
    // Comes last, when the fields and the thumb already agree, so a handler sees the finished
    // state.
    Change();
  } else {
    RecalcThumb();
    if (redraw) Invalidate();
  }
}

void TcxScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TcxScrollBar::DoScroll(TScrollCode code, Integer& position) {
  if (OnScroll) OnScroll(this, code, position);
}

// Stores without raising OnChange and without moving thumbRect_, which follows the mouse during a
// drag.
void TcxScrollBar::StorePositionQuietly(Integer v) {
  position_ = v;
  Invalidate();
}

void TcxScrollBar::Scroll(TScrollCode code) {
  // Held in 64 bits so that a step near the Integer limits cannot wrap before it is clamped.
  // Position 95 with LargeChange 10 and Max 100 gives 105, then 100.
  Int64 p = position_;
  switch (code) {
    case scLineUp: p -= smallChange_; break;
    case scLineDown: p += smallChange_; break;
    case scPageUp: p -= largeChange_; break;
    case scPageDown: p += largeChange_; break;
    case scTop: p = min_; break;
    case scBottom: p = max_; break;
    default: break;
  }
  Integer position = Integer(std::clamp<Int64>(p, min_, max_));
  TWeakRef<TControl> self(this);
  DoScroll(code, position);
  if (!self || IsFreed()) return;
  // OnScroll receives the position by reference and may change it, so it is clamped a second time.
  // Codes such as scEndScroll carry the current position and have an effect just when the handler
  // alters it.
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  if (code == scTrack) StorePositionQuietly(position);
  else SetPosition(position);
}

// ---- layout --------------------------------------------------------------------------------

void TcxScrollBar::RecalcLayout() {
  Integer w = Width(), h = Height();
  if (IsHorizontal()) {
    // Each arrow takes at most half the length. With a system size of 17 and a width of 20 both
    // arrows are 10 wide and no track is left.
    Integer arrow = std::min(GetSystemMetrics(SM_CYHSCROLL), w / 2);
    lineUpRect_ = TRect(0, 0, arrow, h);
    lineDownRect_ = TRect(w - arrow, 0, w, h);
  } else {
    Integer arrow = std::min(GetSystemMetrics(SM_CXVSCROLL), h / 2);
    lineUpRect_ = TRect(0, 0, w, arrow);
    lineDownRect_ = TRect(0, h - arrow, w, h);
  }
  RecalcThumb();
}

void TcxScrollBar::RecalcPageAreas() {
  pageUpRect_ = pageDownRect_ = TRect();
  // Without a thumb there is nothing to page around, so both areas stay empty and HitTest finds
  // none.
  if (thumbRect_.IsEmpty()) return;
  if (IsHorizontal()) {
    pageUpRect_ = TRect(lineUpRect_.Right, 0, thumbRect_.Left, Height());
    pageDownRect_ = TRect(thumbRect_.Right, 0, lineDownRect_.Left, Height());
  } else {
    pageUpRect_ = TRect(0, lineUpRect_.Bottom, Width(), thumbRect_.Top);
    pageDownRect_ = TRect(0, thumbRect_.Bottom, Width(), lineDownRect_.Top);
  }
}

void TcxScrollBar::RecalcThumb() {
  // Starts empty, so each early return below leaves a bar without thumb or page areas: when
  // disabled, when the track is too short, or when a paged range has one value.
  thumbRect_ = TRect();
  RecalcPageAreas();
  if (!Enabled()) return;
  bool horz = IsHorizontal();
  Integer trackStart = horz ? lineUpRect_.Right : lineUpRect_.Bottom;
  Integer track = (horz ? lineDownRect_.Left : lineDownRect_.Top) - trackStart;
  Integer length, start = trackStart;
  if (pageSize_ != 0) {
    // Ranges are computed in 64 bits: Max - Min + 1 overflows for the widest ranges.
    Int64 range = Int64(max_) - min_ + 1;
    // The thumb takes the share of the track that the page takes of the range, rounded to nearest.
    // Min 0, Max 99, PageSize 10 and a track of 100 give (1000 + 50) / 100 = 10.
    length = Integer(std::min<Int64>(track, (Int64(pageSize_) * track + range / 2) / range));
    if (track < thumbMinSize_ || max_ == min_) return;
    length = std::max(length, thumbMinSize_);
    Int64 span = Int64(max_) - min_ - pageSize_ + 1;
    if (span > 0) {
      // Positions in the last page are capped at the end of the track. In the same example span is
      // 90: position 45 gives (90 * 45 + 45) / 90 = 45, and position 99 counts as 90, so the thumb
      // ends at 100.
      Int64 offset = std::min<Int64>(Int64(position_) - min_, span);
      start += Integer(((Int64(track) - length) * offset + span / 2) / span);
    }
  } else {
    // Without a page size the thumb has the system's fixed length, and Min to Max is spread over
    // the rest of the track. If Max equals Min it stays at the start.
    length = GetSystemMetrics(horz ? SM_CXHTHUMB : SM_CYVTHUMB);
    if (track < length) return;
    if (track - length > 0 && max_ != min_)
      start += MulDiv(track - length, position_ - min_, max_ - min_);
  }
  thumbRect_ = horz ? TRect(start, 0, start + length, Height()) : TRect(0, start, Width(), start + length);
  // The page areas border on the thumb, so they are computed again now that it has its place.
  RecalcPageAreas();
}

void TcxScrollBar::RecalcThumbMinSize() {
  Integer size = 8;
  const TcxCustomLookAndFeelPainter* painter = Painter();
  if (painter && painter->InheritsFrom(TcxWinXPLookAndFeelPainter::Class())) {
    if (HTHEME theme = OpenThemeCached(tcScrollBar)) {
      Integer part = IsHorizontal() ? 9 : 8;
      TSize minSize, trueSize;
      bool hasMin = UxGetThemePartSizeNoRect(theme, nullptr, part, 1, TS_MIN, minSize) == S_OK;
      bool hasTrue = UxGetThemePartSizeNoRect(theme, nullptr, part, 1, TS_TRUE, trueSize) == S_OK;
      if (hasMin) {
        Integer m = IsHorizontal() ? minSize.cx : minSize.cy;
        // With a known true size the thumb gets at least that plus 4: a minimum of 6 and a true
        // size of 7 give 11. A failed theme query keeps 8, which is also the lower limit below.
        size = hasTrue ? std::max(m, (IsHorizontal() ? trueSize.cx : trueSize.cy) + 4) : m;
      }
    }
  }
  thumbMinSize_ = std::max(size, 8);
}

// The reverse of RecalcThumb, used while dragging. With Min 0, Max 99, PageSize 10, a track of 100
// and a thumb of 10, an offset of 45 gives (90 * 45 + 45) / 90 = 45; the far end gives 90, the
// start of the last page.
Integer TcxScrollBar::PositionFromThumb() {
  bool horz = IsHorizontal();
  Int64 range = Int64(max_) - min_;
  if (pageSize_ > 0) range += 1 - pageSize_;
  Integer trackStart = horz ? lineUpRect_.Right : lineUpRect_.Bottom;
  Integer trackLength = (horz ? lineDownRect_.Left : lineDownRect_.Top) - trackStart;
  Integer thumbStart = horz ? thumbRect_.Left : thumbRect_.Top;
  Integer thumbLength = horz ? thumbRect_.Width() : thumbRect_.Height();
  Integer free = trackLength - thumbLength;
  // A thumb that fills its track has nowhere to move: the position stays at the minimum
  // (a division by zero there would give a position below it).
  if (free <= 0) return min_;
  Int64 offset = Int64(thumbStart - trackStart);
  // Integer division cuts toward zero, so half the divisor is added with the sign of the offset to
  // round to nearest.
  Int64 value = Int64(min_) + (range * offset + (offset >= 0 ? free / 2 : -free / 2)) / free;
  return Integer(std::clamp<Int64>(value, min_, max_));
}

TcxScrollBarPart TcxScrollBar::HitTest(TPoint p) {
  if (!ClientRect().Contains(p)) return sbpNone;
  if (lineUpRect_.Contains(p)) return sbpLineUp;
  if (lineDownRect_.Contains(p)) return sbpLineDown;
  if (thumbRect_.IsEmpty()) return sbpNone;
  if (thumbRect_.Contains(p)) return sbpThumb;
  if (pageUpRect_.Contains(p)) return sbpPageUp;
  if (pageDownRect_.Contains(p)) return sbpPageDown;
  return sbpNone;
}

// ---- mouse ---------------------------------------------------------------------------------

void TcxScrollBar::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TControl> self(this);
  TCustomControl::MouseDown(button, shift, x, y);
  // The base call can run handlers that free the bar, hence the check before any member is used.
  if (!self || IsFreed() || button != mbLeft) return;
  TcxScrollBarPart part = HitTest(TPoint(x, y));
  if (part == sbpNone) return;
  if (part == sbpThumb) {
    // These three values anchor the drag: MouseMove measures from the press point, and returns to
    // the start position when the mouse strays too far.
    trackStartPoint_ = TPoint(x, y);
    trackStartPosition_ = position_;
    trackStartThumb_ = thumbRect_.TopLeft();
    pressedPart_ = hotPart_ = part;
    // The position is unchanged here, so OnScroll hears of the drag's start and nothing is stored
    // unless the handler changes the value.
    Scroll(scTrack);
  } else {
    pressedPart_ = hotPart_ = part;
    Scroll(CodeOfPart(part));
    if (!self || IsFreed()) return;
    // An earlier repeat leaves the interval at 60, so the longer first wait is set again for each
    // press.
    repeatTimer_->SetInterval(400);
    repeatTimer_->SetEnabled(true);
  }
  if (self && !IsFreed()) Repaint();
}

void TcxScrollBar::RepeatTick(TObject*) {
  TWeakRef<TControl> self(this);
  // Losing the mouse capture, or having no repeating part pressed, ends the tracking instead of
  // scrolling on.
  if (Mouse()->Capture() == this && IsRepeatPart(pressedPart_)) {
    // The first tick comes after 400 ms and later ones every 60 ms.
    if (repeatTimer_->Interval() == 400) repeatTimer_->SetInterval(60);
    Scroll(CodeOfPart(pressedPart_));
    if (!self || IsFreed()) return;
    TPoint cursor;
    QueryCursorPos(cursor);
    // The repeat pauses when the pointer leaves the pressed part; MouseMove starts it again when
    // the pointer returns.
    repeatTimer_->SetEnabled(HitTest(ScreenToClient(cursor)) == pressedPart_);
  } else {
    EndTracking();
  }
}

void TcxScrollBar::MouseMove(TShiftState shift, Integer x, Integer y) {
  TWeakRef<TControl> self(this);
  TCustomControl::MouseMove(shift, x, y);
  if (!self || IsFreed()) return;
  TPoint p(x, y);
  if (pressedPart_ != sbpThumb) {
    TcxScrollBarPart part = HitTest(p);
    if (pressedPart_ != sbpNone) repeatTimer_->SetEnabled(part == pressedPart_);
    if (part != hotPart_) {
      hotPart_ = part;
      const TcxCustomLookAndFeelPainter* painter = Painter();
      if (painter && painter->ButtonHotTracks()) Repaint();
    }
    return;
  }
  bool horz = IsHorizontal();
  // The allowed area reaches 34 pixels past the ends of the bar and 136 to its sides;
  // UnlimitedTracking switches the limit off.
  TRect tolerance = horz ? TRect(-34, -136, Width() + 34, Height() + 136) : TRect(-136, -34, Width() + 136, Height() + 34);
  if (unlimitedTracking_ || tolerance.Contains(p)) {
    Integer offset = horz ? x - trackStartPoint_.X : y - trackStartPoint_.Y;
    if (offset == 0) return;
    Integer trackStart = horz ? lineUpRect_.Right : lineUpRect_.Bottom;
    Integer trackEnd = horz ? lineDownRect_.Left : lineDownRect_.Top;
    Integer length = horz ? thumbRect_.Width() : thumbRect_.Height();
    // Measured from the press rather than the previous move, so rounding errors do not add up. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
    Integer start = std::clamp((horz ? trackStartThumb_.X : trackStartThumb_.Y) + offset, trackStart,
                               std::max(trackStart, trackEnd - length));
    // The thumb follows the mouse pixel by pixel and is not snapped to a position until
    // EndTracking.
    thumbRect_ = horz ? TRect(start, 0, start + length, Height()) : TRect(0, start, Width(), start + length);
    RecalcPageAreas();
    Repaint();
    Integer position = PositionFromThumb();
    if (position != position_) {
      // Stored before Scroll, which then finds the position unchanged: the drag raises OnScroll
      // but not OnChange, unless the OnScroll handler picks another value.
      position_ = position;
      Scroll(scTrack);
    }
  } else if (position_ != trackStartPosition_) {
    // Outside the allowed area the bar goes back to where the drag began and reports that once;
    // further moves out there find the positions equal.
    SetPosition(trackStartPosition_);
    if (!self || IsFreed()) return;
    Scroll(scTrack);
  }
}

void TcxScrollBar::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TControl> self(this);
  EndTracking();
  if (!self || IsFreed()) return;
  TCustomControl::MouseUp(button, shift, x, y);
  // EndTracking has cleared hotPart_, so the part under the pointer is looked up again.
  if (self && !IsFreed()) hotPart_ = HitTest(TPoint(x, y));
}

void TcxScrollBar::EndTracking() {
  // Makes the call harmless when nothing is pressed, so the mouse, cancel, enable and visibility
  // paths can all use it.
  if (pressedPart_ == sbpNone) return;
  TWeakRef<TControl> self(this);
  if (pressedPart_ == sbpThumb) {
    Integer position = PositionFromThumb();
    if (position != position_) position_ = position;
    Scroll(scPosition);
    if (!self || IsFreed()) return;
  }
  repeatTimer_->SetEnabled(false);
  // Cleared before scEndScroll is sent, so a handler that leads back here returns at the first
  // line.
  pressedPart_ = hotPart_ = sbpNone;
  Scroll(scEndScroll);
  if (!self || IsFreed()) return;
  // Moves the thumb from where the mouse left it to the exact place of the stored position.
  RecalcThumb();
  Invalidate();
}

void TcxScrollBar::WMCancelMode(TMessage& m) {
  EndTracking();
  TCustomControl::WMCancelMode(m);
}

void TcxScrollBar::CMEnabledChanged(TMessage& m) {
  // RecalcThumb shows no thumb on a disabled bar, so the layout depends on the enabled state.
  RecalcLayout();
  if (!Enabled()) EndTracking();
  TCustomControl::CMEnabledChanged(m);
  Invalidate();
}

void TcxScrollBar::CMVisibleChanged(TMessage& m) {
  if (!Visible()) EndTracking();
  TCustomControl::CMVisibleChanged(m);
}

void TcxScrollBar::CMMouseEnter(TMessage& m) {
  TCustomControl::CMMouseEnter(m);
  const TcxCustomLookAndFeelPainter* painter = Painter();
  // A pressed arrow or page area is drawn according to whether the pointer is over it, so it needs
  // repainting even if the painter has no hot tracking.
  if ((painter && painter->ButtonHotTracks()) || IsRepeatPart(pressedPart_)) Invalidate();
}

void TcxScrollBar::CMMouseLeave(TMessage& m) {
  TCustomControl::CMMouseLeave(m);
  // A dragged thumb stays hot when the pointer leaves the bar, as the drag goes on under mouse
  // capture.
  if (pressedPart_ != sbpThumb) hotPart_ = sbpNone;
  const TcxCustomLookAndFeelPainter* painter = Painter();
  if ((painter && painter->ButtonHotTracks()) || IsRepeatPart(pressedPart_)) Invalidate();
}

void TcxScrollBar::CMSysColorChange(TMessage& m) {
  RefreshScrollBarPatterns();
  TCustomControl::CMSysColorChange(m);
}

void TcxScrollBar::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (!IsHorizontal()) params.Style |= SBS_VERT;
}

void TcxScrollBar::Dispatch(TMessage& m) {
  if (m.Msg == CN_BASE + WM_HSCROLL || m.Msg == CN_BASE + WM_VSCROLL) {
    // The low word of WParam holds the scroll code, which goes through the same path as mouse
    // scrolling.
    Scroll(TScrollCode(LOWORD(m.WParam)));
    return;
  }
  if (m.Msg == SBM_GETSCROLLBARINFO) {
    auto* info = reinterpret_cast<SCROLLBARINFO*>(m.LParam);
    // A wrong structure size or a missing window leaves the result untouched and the structure
    // unfilled.
    if (!info || info->cbSize != sizeof(SCROLLBARINFO) || !HandleAllocated()) return;
    GetWindowRect(Handle(), &info->rcScrollBar);
    const bool horizontal = IsHorizontal();
    info->dxyLineButton = horizontal ? lineUpRect_.Width() : lineUpRect_.Height();
    // The bar's rectangle is in screen coordinates, while the thumb's edges are relative to the
    // bar along its direction.
    info->xyThumbTop = horizontal ? thumbRect_.Left : thumbRect_.Top;
    info->xyThumbBottom = horizontal ? thumbRect_.Right : thumbRect_.Bottom;
    DWORD state = 0;
    if (!Visible()) state |= STATE_SYSTEM_INVISIBLE;
    if (!Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
    info->rgstate[0] = state;
    m.Result = TRUE;
    return;
  }
  if (m.Msg == CN_BASE + WM_CTLCOLORSCROLLBAR) {
    RefreshScrollBarPatterns();
    DefaultHandler(m);
    return;
  }
  TCustomControl::Dispatch(m);
}

// Reports the background as erased. Paint covers the bar from a buffer, and erasing first would
// make it flicker.
void TcxScrollBar::WMEraseBkgnd(TMessage& m) { m.Result = 1; }

// ---- appearance ----------------------------------------------------------------------------

void TcxScrollBar::LookAndFeelChanged(TcxLookAndFeel*, const TcxLookAndFeelValues&) {
  // The minimum size depends on the painter and must be refreshed before RecalcLayout uses it.
  RecalcThumbMinSize();
  RecalcLayout();
  Invalidate();
}

void TcxScrollBar::ThemeChanged() {
  RecalcThumbMinSize();
  RecalcLayout();
  Invalidate();
  RefreshScrollBarPatterns();
  if (Parent()) Parent()->Realign();
}

TcxButtonState TcxScrollBar::PartState(TcxScrollBarPart part) {
  if (!Enabled()) return cxbsDisabled;
  const TcxCustomLookAndFeelPainter* painter = Painter();
  bool hotTracks = painter && painter->ButtonHotTracks();
  // Without hot tracking the thumb looks the same whether idle, hovered or dragged.
  if (part == sbpThumb && !hotTracks) return cxbsNormal;
  if (pressedPart_ != sbpNone) {
    // While one part is held the others are drawn normal, even with the pointer over them.
    if (part != pressedPart_) return cxbsNormal;
    if (part == sbpThumb) return cxbsPressed;
    TPoint cursor;
    QueryCursorPos(cursor);
    // A held arrow or page area looks pressed just while the pointer is on it, matching the pause
    // in the auto-repeat.
    return HitTest(ScreenToClient(cursor)) == part ? cxbsPressed : cxbsNormal;
  }
  if (part == hotPart_ && !ComponentState().Contains(csDesigning)) return cxbsHot;
  return cxbsNormal;
}

void TcxScrollBar::Paint() {
  const TcxCustomLookAndFeelPainter* painter = Painter();
  if (!painter || Width() <= 0 || Height() <= 0) return;
  // Paint copies the whole buffer, so its size has to equal the bar's before anything is drawn
  // into it.
  if (bufferBitmap_->Width() != Width() || bufferBitmap_->Height() != Height()) bufferBitmap_->SetSize(Width(), Height());
  TcxCanvas* c = bufferCanvas_.get();
  bool horz = IsHorizontal();
  if (thumbRect_.IsEmpty()) {
    // With no thumb the entire client area is painted as one page area, and the arrows are then
    // drawn over its ends.
    painter->PaintScrollBarPart(c, horz, ClientRect(), sbpPageUp, Enabled() ? cxbsNormal : cxbsDisabled);
  } else {
    painter->PaintScrollBarPart(c, horz, thumbRect_, sbpThumb, PartState(sbpThumb));
  }
  painter->PaintScrollBarPart(c, horz, lineUpRect_, sbpLineUp, PartState(sbpLineUp));
  painter->PaintScrollBarPart(c, horz, lineDownRect_, sbpLineDown, PartState(sbpLineDown));
  if (!pageUpRect_.IsEmpty()) painter->PaintScrollBarPart(c, horz, pageUpRect_, sbpPageUp, PartState(sbpPageUp));
  if (!pageDownRect_.IsEmpty())
    painter->PaintScrollBarPart(c, horz, pageDownRect_, sbpPageDown, PartState(sbpPageDown));
  // The finished picture reaches the screen in one copy, so no half-drawn state is visible.
  Canvas()->Draw(0, 0, bufferBitmap_.get());
}

}  // namespace korvan
