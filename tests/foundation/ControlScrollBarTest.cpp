// The painted scroll bar (layout, repeat, thumb tracking) and the scroll bars of TcxControl
// (visibility settling, wheel, panning).
#include <algorithm>
#include <gtest/gtest.h>

#include "rtl/Math.h"
#include "tests/foundation/ControlTestSupport.h"

using namespace korvan;

using namespace controltest;

namespace {

class ScrollBarTest : public ControlFixture {
 protected:
  // Builds a shown bar whose thickness comes from the system metrics and whose length is the
  // argument. The form owns it, so tests do not free it.
  TcxScrollBar* MakeBar(TScrollBarKind kind, Integer length) {
    auto* bar = new TcxScrollBar(form_);
    bar->SetKind(kind);
    if (kind == sbHorizontal) bar->SetBounds(10, 10, length, GetSystemMetrics(SM_CYHSCROLL));
    else bar->SetBounds(10, 10, GetSystemMetrics(SM_CXVSCROLL), length);
    bar->SetParent(form_);
    bar->OnScroll = [this](TObject*, TScrollCode code, Integer& pos) {
      codes_.push_back(code);
      // Writing to pos replaces the position the bar was about to take. Tests switch this on to
      // play a handler that interferes.
      if (overrideScroll_) pos = clampTo_;
    };
    form_->Show();
    Pump();
    return bar;
  }
  TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
  // Scroll codes in the order they were raised, for tests that check the sequence or count one
  // code.
  std::vector<TScrollCode> codes_;
  bool overrideScroll_ = false;
  Integer clampTo_ = 0;
};

TEST_F(ScrollBarTest, ParametersOutOfRangeRaiseAndChangeNothing) {
  TcxScrollBar* bar = MakeBar(sbHorizontal, 200);
  bar->SetScrollParams(0, 50, 20, 10);
  // The first rejected call has its minimum above its maximum; the second pairs a page of 10 with
  // a maximum of 5. Both must leave the values of the accepted call, 50 and 20, in place.
  EXPECT_THROW(bar->SetScrollParams(10, 5, 7, 0), EInvalidOperation);
  EXPECT_THROW(bar->SetScrollParams(-20, 5, 0, 10), EInvalidOperation);
  EXPECT_EQ(bar->Max(), 50);
  EXPECT_EQ(bar->Position(), 20);
  bar->SetScrollParams(0, 50, 80, 10);
  // The limit here is Max itself, not Max less the page: 80 becomes 50 although the page is 10.
  // Dragging the thumb stops earlier, as the thumb test shows.
  EXPECT_EQ(bar->Position(), 50);  // clamped, not rejected
}

TEST_F(ScrollBarTest, ThumbGeometryFollowsRangeAndPageSize) {
  TcxScrollBar* bar = MakeBar(sbVertical, 200);
  Integer arrow = GetSystemMetrics(SM_CXVSCROLL);
  Integer track = 200 - 2 * arrow;
  Integer thumb = GetSystemMetrics(SM_CYVTHUMB);
  // Page 0 gives the system thumb length, and the position is scaled over the track left free by
  // it. With arrows and thumb of 17 the track is 166, and position 50 of 100 lies at 17 +
  // MulDiv(149, 50, 100) = 92. Otherwise the thumb takes the page's share of the range: 50 of 100
  // values is half the track, and its last position is 99 - 50 + 1 = 50. One value in 1000 would
  // be less than a pixel, so the minimum of 8 applies.
  struct Case {
    Integer min, max, position, page;
    Integer top, length;  // -1: no thumb
  } cases[] = {
      {0, 100, 0, 0, arrow, thumb},
      {0, 100, 100, 0, arrow + track - thumb, thumb},
      {0, 100, 50, 0, arrow + MulDiv(track - thumb, 50, 100), thumb},
      {0, 99, 0, 50, arrow, track / 2},
      {0, 99, 50, 50, arrow + (track - track / 2), track / 2},
      {0, 999, 0, 1, arrow, 8},  // the minimum thumb length
      {5, 5, 5, 1, -1, 0},       // Max = Min: no thumb
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " pos " << c.position << " page " << c.page);
    bar->SetScrollParams(c.min, c.max, c.position, c.page);
    if (c.top < 0) {
      EXPECT_TRUE(bar->ThumbRect().IsEmpty());
      // Without a thumb there are no page areas either, so a point in the middle of the track hits
      // nothing.
      EXPECT_EQ(bar->HitTest(TPoint(5, 100)), sbpNone);
    } else {
      EXPECT_EQ(bar->ThumbRect().Top, c.top);
      EXPECT_EQ(bar->ThumbRect().Height(), c.length);
      // The page areas must meet the thumb exactly; a gap or an overlap would make a click between
      // them ambiguous.
      EXPECT_EQ(bar->PageUpRect().Bottom, bar->ThumbRect().Top);
      EXPECT_EQ(bar->PageDownRect().Top, bar->ThumbRect().Bottom);
    }
  }
}

TEST_F(ScrollBarTest, HeldArrowRepeatsAfter400ThenEvery60AndPausesOffThePart) {
  TcxScrollBar* bar = MakeBar(sbHorizontal, 200);
  HWND w = bar->Handle();
  TPoint down = Centre(bar->LineDownRect());
  S().MouseDown(w, down);
  // The press itself makes the first step at once, before any timer runs.
  EXPECT_EQ(bar->Position(), 1);
  // Each pair of advances tests both sides of a limit: nothing at 399 and a step at 400, then
  // nothing at 59 and a step at 60.
  Advance(399);
  EXPECT_EQ(bar->Position(), 1);
  Advance(1);
  EXPECT_EQ(bar->Position(), 2);
  Advance(59);
  EXPECT_EQ(bar->Position(), 2);
  Advance(1);
  EXPECT_EQ(bar->Position(), 3);
  Advance(60);
  EXPECT_EQ(bar->Position(), 4);
  // The button stays down but the pointer is over the other arrow. The 300 ms would be five
  // repeats, yet neither arrow steps.
  S().MoveMouse(w, Centre(bar->LineUpRect()));
  Advance(300);
  EXPECT_EQ(bar->Position(), 4);
  S().MoveMouse(w, down);
  // Back on the pressed arrow the short interval goes on; the first delay of 400 is not waited for
  // again.
  Advance(60);
  EXPECT_EQ(bar->Position(), 5);
  S().MouseUp(w, down);
  Advance(300);
  EXPECT_EQ(bar->Position(), 5);
  // However many steps the hold made, its end is announced once, at the release.
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), scEndScroll), 1);
  S().Snapshot(form_->Handle(), "scrollbar_arrow_released.png", true);
}

TEST_F(ScrollBarTest, ThumbDragTracksStaysInTrackAndSnapsBackFarAway) {
  TcxScrollBar* bar = MakeBar(sbVertical, 200);
  bar->SetScrollParams(0, 99, 0, 20);
  HWND w = bar->Handle();
  TPoint start = Centre(bar->ThumbRect());
  S().MouseDown(w, start);
  // The thumb begins flush with the upper arrow, so after a 40 pixel move its top must be 40
  // pixels below that arrow.
  S().MoveMouse(w, TPoint(start.X, start.Y + 40));
  Integer tracked = bar->Position();
  EXPECT_GT(tracked, 0);
  EXPECT_EQ(bar->ThumbRect().Top, GetSystemMetrics(SM_CXVSCROLL) + 40);
  // Far along the bar (still within the tolerance): the thumb stops at the lower arrow.
  S().MoveMouse(w, TPoint(start.X, bar->Height() + 30));
  EXPECT_EQ(bar->ThumbRect().Bottom, bar->LineDownRect().Top);
  // The thumb covers a page of 20 values, so the last position that can be reached is 99 - 20 + 1
  // = 80, not 99.
  EXPECT_EQ(bar->Position(), 80);
  // Beyond the tolerance across the bar: back to the position at the press.
  S().MoveMouse(w, TPoint(start.X + 200, start.Y + 40));
  EXPECT_EQ(bar->Position(), 0);
  // Leaving the tolerance does not end the drag. Coming back picks up the tracked position again,
  // which the release then confirms.
  S().MoveMouse(w, TPoint(start.X, start.Y + 40));
  // Drops the tracking codes, so what remains is what the release raises: the final position
  // first, then the end of the scroll.
  codes_.clear();
  S().MouseUp(w, TPoint(start.X, start.Y + 40));
  ASSERT_EQ(codes_.size(), 2u);
  EXPECT_EQ(codes_[0], scPosition);
  EXPECT_EQ(codes_[1], scEndScroll);
  EXPECT_EQ(bar->Position(), tracked);
}

TEST_F(ScrollBarTest, UnlimitedTrackingKeepsFollowingFarAway) {
  TcxScrollBar* bar = MakeBar(sbVertical, 200);
  bar->SetScrollParams(0, 99, 0, 20);
  bar->SetUnlimitedTracking(true);
  HWND w = bar->Handle();
  TPoint start = Centre(bar->ThumbRect());
  S().MouseDown(w, start);
  // 300 pixels to the side is further than the 200 that snap the bar back by default, so only the
  // unlimited setting can keep the position above 0.
  S().MoveMouse(w, TPoint(start.X + 300, start.Y + 40));
  EXPECT_GT(bar->Position(), 0);
  S().MouseUp(w, TPoint(start.X + 300, start.Y + 40));
}

TEST_F(ScrollBarTest, ThumbFillingItsTrackKeepsThePositionAtTheMinimum) {
  Integer arrow = GetSystemMetrics(SM_CXVSCROLL);
  // A page of 10 out of 496 values would give a thumb of no visible length, so it is raised to 8
  // and fills the whole track. That leaves it zero pixels to travel, and no position can be worked
  // out from a distance.
  TcxScrollBar* bar = MakeBar(sbVertical, 2 * arrow + 8);  // a track exactly the minimum thumb
  bar->SetScrollParams(5, 500, 5, 10);
  ASSERT_EQ(bar->ThumbRect().Height(), 8);
  HWND w = bar->Handle();
  TPoint p = Centre(bar->ThumbRect());
  std::vector<Integer> positions;
  // Replaces the handler from MakeBar to see each position reported during the press and release,
  // not only the one the bar ends with.
  bar->OnScroll = [&](TObject*, TScrollCode, Integer& pos) { positions.push_back(pos); };
  S().MouseDown(w, p);
  S().MouseUp(w, p);
  EXPECT_EQ(bar->Position(), 5);
  for (Integer pos : positions) EXPECT_GE(pos, 5);
}

TEST_F(ScrollBarTest, OnScrollMayChangeThePositionWithinTheRange) {
  TcxScrollBar* bar = MakeBar(sbHorizontal, 200);
  bar->SetScrollParams(0, 50, 10, 0);
  struct Case {
    Integer handlerPos, expected;
  } cases[] = {{30, 30}, {500, 50}, {-7, 0}};
  // The position from the handler wins over the line step, but is still held to the range 0 to 50:
  // 500 ends as 50 and -7 as 0.
  for (const Case& c : cases) {
    overrideScroll_ = true;
    clampTo_ = c.handlerPos;
    bar->Scroll(scLineDown);
    EXPECT_EQ(bar->Position(), c.expected) << c.handlerPos;
  }
}

TEST_F(ScrollBarTest, ChangingKindAtRunTimeTurnsTheBar) {
  TcxScrollBar* bar = MakeBar(sbHorizontal, 150);
  Integer h = bar->Height();
  // Width and height change places: the length of 150 becomes the height and the old thickness
  // becomes the width.
  bar->SetKind(sbVertical);
  EXPECT_EQ(bar->Width(), h);
  EXPECT_EQ(bar->Height(), 150);
}

// ---- the control's bars --------------------------------------------------------------------

class ControlBarsTest : public ControlFixture {};

TEST_F(ControlBarsTest, VisibilitySettlesByContent) {
  struct Case {
    Integer cw, ch;
    TScrollStyle setting;
    bool h, v;
  } cases[] = {
      {100, 100, ssBoth, false, false},
      {600, 100, ssBoth, true, false},
      {100, 900, ssBoth, false, true},
      {600, 900, ssBoth, true, true},
      {290, 900, ssBoth, true, true},  // fits in width only without the vertical bar
      {600, 900, ssVertical, false, true},
      {600, 900, ssNone, false, false},
  };
  auto* c = MakeControl();
  // One control goes through all cases, so each starts from the bars of the one before and hiding
  // is tested as well as showing. In the 290 by 900 case the height brings in the vertical bar,
  // which takes width away and so makes the horizontal bar necessary too.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cw << "x" << k.ch << " setting " << k.setting);
    c->ContentWidth = k.cw;
    c->ContentHeight = k.ch;
    c->ChangeScrollBarsSetting(k.setting);
    c->RefreshScrollBars();
    EXPECT_EQ(c->HorizontalBar()->Visible(), k.h);
    EXPECT_EQ(c->VerticalBar()->Visible(), k.v);
    // The grip fills the corner between the bars, which exists only while both are shown.
    EXPECT_EQ(c->SizeGripPart()->Visible(), k.h && k.v);
    TRect content;
    c->ContentBounds(content);
    if (k.v) {
      // The bars lie outside the content and touch its edge, and the vertical one is exactly as
      // tall as the content.
      EXPECT_EQ(c->VerticalBar()->BoundsRect(), TRect(content.Right, content.Top, content.Right + c->VerticalBar()->Width(), content.Bottom));
    }
    if (k.h) {
      EXPECT_EQ(c->HorizontalBar()->Top(), content.Bottom);
    }
  }
  // The last case left the setting at ssNone, which would keep the bar out of the picture.
  c->ChangeScrollBarsSetting(ssBoth);
  c->ContentWidth = 100;
  c->ContentHeight = 900;
  c->RefreshScrollBars();
  S().Snapshot(form_->Handle(), "control_vertical_bar.png", true);
}

TEST_F(ControlBarsTest, FittingRangeHidesOrDisablesTheBar) {
  auto* c = MakeControl();
  c->ContentWidth = 100;
  c->ContentHeight = 100;
  c->HideWhenFits = false;
  c->RefreshScrollBars();
  EXPECT_TRUE(c->VerticalBar()->Visible());
  // A bar that must not hide when everything fits stays in place and is disabled instead.
  EXPECT_FALSE(c->VerticalBar()->Enabled());
  c->HideWhenFits = true;
  c->RefreshScrollBars();
  EXPECT_FALSE(c->VerticalBar()->Visible());
}

// Bars needed only because of each other.
class TMutualControl : public TScrollingControl {
 public:
  using TScrollingControl::TScrollingControl;
  // Read by CanHideBothScrollBars, so it must be set before the refresh.
  bool CanHideBoth = false;
  void ComputeScrollBarData() override {
    // Each page falls 10 short of its range, 290 of 300 values and 190 of 200. The numbers do not
    // depend on which bars are shown, so only CanHideBothScrollBars decides whether both go.
    StoreScrollBarParams(sbHorizontal, 0, 299, 1, 290, 0, true, true);
    StoreScrollBarParams(sbVertical, 0, 199, 1, 190, 0, true, true);
  }
  bool CanHideBothScrollBars(TScrollBarKind) override { return CanHideBoth; }
};

TEST_F(ControlBarsTest, BarsNeededOnlyByEachOtherAreBothHiddenWhenAllowed) {
  for (bool allow : {false, true}) {
    auto* c = MakeControl<TMutualControl>();
    c->CanHideBoth = allow;
    c->RefreshScrollBars();
    EXPECT_EQ(c->HorizontalBar()->Visible(), !allow);
    EXPECT_EQ(c->VerticalBar()->Visible(), !allow);
    c->Free();
  }
}

// A descendant whose need for the vertical bar goes away once the bar is shown.
class TAlternatingControl : public TScrollingControl {
 public:
  using TScrollingControl::TScrollingControl;
  // Counts the passes, so the test can tell that the settling came to an end.
  Integer Computations = 0;
  void ComputeScrollBarData() override {
    ++Computations;
    StoreScrollBarParams(sbHorizontal, 0, 10, 1, 100, 0, true, true);
    // Contradicts itself on purpose of the layout: hidden, the bar gets 1000 values for a page of
    // 100 and is needed; shown, it gets 11 and is not. Following each answer would switch the bar
    // on and off for ever.
    bool need = !VerticalBar()->Visible();
    StoreScrollBarParams(sbVertical, 0, need ? 999 : 10, 1, 100, 0, true, true);
  }
};

TEST_F(ControlBarsTest, AlternatingLayoutEndsWithTheBarVisibleAndDisabled) {
  auto* c = MakeControl<TAlternatingControl>();
  c->RefreshScrollBars();
  // The control breaks the cycle by keeping the bar but disabling it. The bound of 50 is loose; it
  // only proves that the passes stop.
  EXPECT_TRUE(c->VerticalBar()->Visible());
  EXPECT_FALSE(c->VerticalBar()->Enabled());
  EXPECT_LT(c->Computations, 50);
}

TEST_F(ControlBarsTest, LockDefersRefreshToTheLastUnlock) {
  auto* c = MakeControl();
  c->ContentHeight = 100;
  c->RefreshScrollBars();
  c->BeginScrollBarsUpdate();
  c->BeginScrollBarsUpdate();
  c->ContentHeight = 900;
  c->RefreshScrollBars();
  // The locks nest. The first End only lowers the count, and the pending refresh waits for the one
  // that brings it to zero.
  c->EndScrollBarsUpdate();
  EXPECT_FALSE(c->VerticalBar()->Visible());
  c->EndScrollBarsUpdate();
  EXPECT_TRUE(c->VerticalBar()->Visible());
}

TEST_F(ControlBarsTest, TheLockForgetsEarlierRequestsAndIgnoresAnUnmatchedUnlock) {
  auto* c = MakeControl();
  c->ContentHeight = 100;
  c->RefreshScrollBars();
  // A refresh asked for under one lock runs at its unlock and is not asked again by the next.
  c->LockScrollBars();
  c->RefreshScrollBars();
  c->UnlockScrollBars();
  // The content now needs a bar, but nobody asks for a refresh. The lock and unlock that follow
  // must not run one because of the request already served.
  c->ContentHeight = 900;
  c->LockScrollBars();
  c->UnlockScrollBars();
  EXPECT_FALSE(c->VerticalBar()->Visible());
  // An unlock without a lock leaves the count at 0: the next lock still holds a refresh back.
  c->UnlockScrollBars();
  // If the extra unlock had taken the count to -1, this lock would only bring it to 0 and the
  // refresh would run at once.
  c->LockScrollBars();
  c->RefreshScrollBars();
  EXPECT_FALSE(c->VerticalBar()->Visible());
  c->UnlockScrollBars();
  EXPECT_TRUE(c->VerticalBar()->Visible());
}

TEST_F(ControlBarsTest, PagesOf32768OrMoreNeverStepBackwards) {
  auto* c = MakeControl();
  // Cut to a signed 16-bit value, 32768 would become -32768, 40000 would become -25536 and 65536
  // would become 0, so a page down would go backwards or stand still. 32767 is the last value that
  // fits.
  for (Integer page : {32767, 32768, 40000, 65536}) {
    c->StoreScrollBarParams(sbVertical, 0, 1000000, 1, page, 0, true, true);
    // Storing the parameters does not yet change the bar; this puts them into effect before
    // LargeChange and Position are read.
    c->VerticalBar()->ApplyPendingState();
    EXPECT_GT(c->VerticalBar()->LargeChange(), 0) << page;
    Integer before = c->VerticalBar()->Position();
    c->VerticalBar()->Scroll(scPageDown);
    EXPECT_GT(c->VerticalBar()->Position(), before) << page;
  }
}

TEST_F(ControlBarsTest, ClickingTheBarsScrollsTheContent) {
  auto* c = MakeControl();
  c->RefreshScrollBars();
  TcxControlScrollBar* v = c->VerticalBar();
  TRect down = v->LineDownRect();
  S().Click(v->Handle(), TPoint(down.Left + 2, down.Top + 2));
  EXPECT_EQ(c->TopPos, 10);
  EXPECT_EQ(c->CountScrolls(sbVertical, scLineDown), 1);
  EXPECT_TRUE(c->Focused());
  // Read only after the first click, because the scroll has moved the thumb and with it the page
  // area.
  TRect page = v->PageDownRect();
  S().Click(v->Handle(), TPoint(page.Left + 2, page.Top + 2));
  TRect content;
  c->ContentBounds(content);
  // A page step is the full height of the content area, added to the 10 of the line step.
  EXPECT_EQ(c->TopPos, 10 + content.Height());
}

TEST_F(ControlBarsTest, WheelScrollsByTheSystemLineCount) {
  struct Case {
    Integer contentHeight;
    UINT lines;
    Integer delta;
    // The distance from the starting TopPos of 40, not the position itself: three lines of 10 each
    // give 30 and an end at 70.
    Integer topPos;
    bool formSawWheel;
  } cases[] = {
      {900, 3, -WHEEL_DELTA, 30, false},
      {900, 1, -WHEEL_DELTA, 10, false},
      {900, 0, -WHEEL_DELTA, 0, false},  // handled, nothing scrolled
      {100, 3, -WHEEL_DELTA, 0, true},   // no vertical bar: left to the framework
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.contentHeight << " lines " << k.lines);
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, k.lines, nullptr, 0);
    auto* c = MakeControl();
    c->ContentHeight = k.contentHeight;
    c->RefreshScrollBars();
    // Starting away from 0 makes a step in the wrong direction visible, since it would not be
    // stopped at the top.
    c->TopPos = 40;
    c->RefreshScrollBars();
    c->SetFocus();
    Pump();
    bool formSaw = false;
    form_->OnMouseWheel = [&](TObject*, TShiftState, Integer, TPoint, bool&) { formSaw = true; };
    S().Wheel(c->Handle(), TPoint(50, 50), k.delta);
    EXPECT_EQ(c->TopPos, k.contentHeight > 200 ? 40 + k.topPos : 40);
    EXPECT_EQ(formSaw, k.formSawWheel);
    // The handler refers to the local formSaw of this round and must not outlive it.
    form_->OnMouseWheel = nullptr;
    c->Free();
  }
}

class PanningTest : public ControlFixture {
 protected:
  // Panning runs its own message loop inside the middle press. Whatever should happen during it is
  // queued here beforehand and runs in order when that loop is idle.
  void Idle(std::function<void()> f) { S().Backend().OnIdle(std::move(f)); }
  void Ticks(Integer n) {
    // Each tick of 20 ms is an idle action of its own, so the loop can handle the timer between
    // two of them. A single large advance would not give it that chance.
    for (Integer i = 0; i < n; ++i) Idle([this] { S().Clock().Advance(20); });
  }
  // Hides the global Screen inside these tests; here the name turns a point of the control into
  // screen coordinates.
  TPoint Screen(TWinControl* c, TPoint p) { return S().ScreenPoint(c->Handle(), p); }
};

TEST_F(PanningTest, MovingAwayFromTheAnchorScrollsAtTheSpeedOfTheDistance) {
  auto* c = MakeControl();
  c->RefreshScrollBars();
  TPoint anchor = Screen(c, TPoint(100, 80));
  bool panningInside = false;
  Idle([&] { InputMouseMove(TPoint(anchor.X, anchor.Y + 60)); });  // speed 10: a step every 3 ticks
  // Twelve ticks at one step every three make four line steps of 10, hence the TopPos of 40 below.
  Ticks(12);
  Idle([&] {
    // Sampled from inside the loop, because panning is already over when the press returns.
    panningInside = c->Panning();
    InputKey(VK_ESCAPE, true);
  });
  S().MouseDown(c->Handle(), TPoint(100, 80), kMouseMiddle);
  EXPECT_TRUE(panningInside);
  EXPECT_FALSE(c->Panning());
  EXPECT_EQ(c->TopPos, 40);
  EXPECT_EQ(c->LeftPos, 0);
  EXPECT_EQ(c->CountScrolls(sbVertical, scLineDown), 4);
  EXPECT_FALSE(Mouse()->Capture());
}

TEST_F(PanningTest, OnlyAVerticalBarNeverScrollsSideways) {
  auto* c = MakeControl();
  c->ContentWidth = 100;
  c->RefreshScrollBars();
  ASSERT_FALSE(c->HorizontalBar()->Visible());
  TPoint anchor = Screen(c, TPoint(100, 80));
  // 150 pixels sideways would be plenty to scroll a control with a horizontal bar; with none
  // shown, 30 ticks raise no scroll event at all. The left button ends this panning.
  Idle([&] { InputMouseMove(TPoint(anchor.X + 150, anchor.Y)); });
  Ticks(30);
  Idle([&] { InputMouseButton(kMouseLeft, true, TPoint(anchor.X + 150, anchor.Y)); });
  S().MouseDown(c->Handle(), TPoint(100, 80), kMouseMiddle);
  EXPECT_FALSE(c->Panning());
  EXPECT_TRUE(c->Scrolls.empty());
}

TEST_F(PanningTest, ClickPanContinuesAfterTheMiddleButtonIsReleased) {
  auto* c = MakeControl();
  c->RefreshScrollBars();
  TPoint anchor = Screen(c, TPoint(100, 80));
  bool afterRelease = false;
  // Released on the anchor without having moved, the button does not end the panning; it goes on
  // until the next press.
  Idle([&] { InputMouseButton(kMouseMiddle, false, anchor); });
  Ticks(2);
  Idle([&] {
    afterRelease = c->Panning();
    InputMouseMove(TPoint(anchor.X - 200, anchor.Y));  // far left: speed capped at 12
  });
  // At the capped speed every tick makes a step, so five ticks give five. Events are counted
  // because the content starts at its left edge, where LeftPos could not show them.
  Ticks(5);
  Idle([&] { InputMouseButton(kMouseMiddle, true, anchor); });
  S().MouseDown(c->Handle(), TPoint(100, 80), kMouseMiddle);
  EXPECT_TRUE(afterRelease);
  EXPECT_FALSE(c->Panning());
  EXPECT_EQ(c->CountScrolls(sbHorizontal, scLineUp), 5);
}

TEST_F(ControlBarsTest, SystemScrollBarSizeChangeResizesTheBars) {
  auto* c = MakeControl();
  c->RefreshScrollBars();
  Integer old = GetSystemMetrics(SM_CXVSCROLL);
  // Changing the metric alone does nothing to the bars; they take the new size when the matching
  // setting change is broadcast.
  SetSystemMetric(SM_CXVSCROLL, old + 6);
  SetSystemMetric(SM_CYHSCROLL, old + 6);
  // Other settings do not reach the controls.
  BroadcastSystemChange(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  Pump();
  EXPECT_EQ(c->VerticalBar()->Width(), old);
  BroadcastSystemChange(WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  Pump();
  EXPECT_EQ(c->VerticalBar()->Width(), old + 6);
  EXPECT_EQ(c->HorizontalBar()->Height(), old + 6);
  TRect content;
  c->ContentBounds(content);
  // The wider bar must also take its room from the content, not just grow over it or past the
  // edge.
  EXPECT_EQ(c->VerticalBar()->Left(), content.Right);
  // The metrics outlast this test, so later ones would see the larger bars. The checks above are
  // all EXPECT, which do not leave the test on failure, so these lines are still reached.
  SetSystemMetric(SM_CXVSCROLL, old);
  SetSystemMetric(SM_CYHSCROLL, old);
}

}  // namespace
