// The tab layout: normal sizes from the painter, one scrolling line with navigator buttons or
// several balanced rows, rotation, the display order of rows and the tab areas.
#include <algorithm>
#include <cmath>

#include "pagecontrol/cxPC.h"
#include "pagecontrol/internal/cxPCConsts.h"
#include "rtl/Finally.h"

namespace korvan {

using namespace cxpc_consts;

namespace {

// A row of a group being balanced: visible indexes first..last.
struct TRowInterval {
  // Both ends are inclusive, so First == Last is a row of one tab.
  Integer First, Last;
};

}  // namespace

// True when the first tab sits at the far end of the strip and the following ones run back towards
// its start. PlaceTabsInLine and the arrow logic must agree on this answer.
bool TcxCustomTabControl::IsTabsReversed() const {
  bool topToBottom = options_.Contains(pcoTopToBottomText);
  if (IsVerticalStrip()) return !rotate_ && !topToBottom;
  return rotate_ && topToBottom;
}

// Recomputes the strip and refreshes what depends on it. A call that arrives during a running
// layout just sets layoutAgain_ and returns; the pass loop then starts over instead of recursing.
void TcxCustomTabControl::LayoutChanged() {
  if (ComponentState().Contains(csLoading) || IsBeingDestroyed() || !painter_) return;
  if (layoutInProgress_) {
    layoutAgain_ = true;
    return;
  }
  // Declared outside the block so that it outlives the Finally object, which still writes a member
  // of this control when the block ends.
  TInUse use(this);
  layoutInProgress_ = true;
  {
    Finally restore{[&] { layoutInProgress_ = false; }};
    bool walked = false;
    for (int pass = 0; pass < 4; ++pass) {
      layoutAgain_ = false;
      walked = WalkTabs([&] {
        painter_->PrepareToPaint();
        Integer minWidth = painter_->GetMinTabWidth(-1);
        // Raises a positive limit to the painter's minimum width; zero or less means no limit and
        // stays as it is.
        if (maxRotatedTabWidth_ > 0 && maxRotatedTabWidth_ < minWidth) maxRotatedTabWidth_ = minWidth;
        for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->VerticalTextBitmap.reset();
        CalculateTabsLayout();
      });
      // The walk can run handlers that destroy the control, so this is tested before more members
      // are touched.
      if (IsBeingDestroyed()) return;
      if (walked && !layoutAgain_) break;
    }
    // Handlers that change the tabs at every pass leave no strip until the next change.
    if (!walked) ClearTabsLayout();
    ++layouts_;
    TcxPCImageRotation rotation = irNone;
    if (!painter_->IsNativePainting() && IsVerticalText())
      rotation = options_.Contains(pcoTopToBottomText) ? irTopToBottom : irBottomToTop;
    images_->SetRotation(rotation);
    Realign();
    if (IsBeingDestroyed()) return;
    Invalidate();
    if (TWinControl* page = GetPageOfMainTab()) page->Invalidate();
    SetMainTabFromTabIndex();
    UpdateButtonsState();
    UpdateHotTracking();
  }
}

// Raises an error when there are no tabs. CalculateTabsLayout avoids that by returning early when
// no tab is visible.
void TcxCustomTabControl::CalculateTabNormalSizes() {
  if (tabs_->Count() == 0) RaisePCError("TcxCustomTabControl", "CalculateTabNormalSizes", scxPCTabCountEqualsZero);
  tabs_->TabNormalHeight = painter_->GetTabNormalHeight();
  for (Integer i = 0; i < tabs_->Count(); ++i) {
    TcxTab* tab = tabs_->Tabs(i);
    tab->NormalWidth = tab->Visible() ? painter_->CalculateTabNormalWidth(tab) : 0;
  }
}

// Puts the layout into its "no strip" state and pulls stale indexes back into range. With no
// visible tabs firstVisibleTab_ ends at -1; when tabs appear again, -1 turns into 0. Hot, main,
// pressed and tracking indexes past the end become -1.
void TcxCustomTabControl::ClearTabsLayout() {
  startTabArea_ = endTabArea_ = TRect();
  Integer vc = visibleTabs_.Count();
  if (firstVisibleTab_ == -1 && vc > 0) firstVisibleTab_ = 0;
  firstVisibleTab_ = std::min(firstVisibleTab_, vc - 1);
  lastVisibleTab_ = firstVisibleTab_;
  if (hotTab_ >= vc) hotTab_ = -1;
  if (mainTab_ >= vc) mainTab_ = -1;
  if (pressedTab_ >= vc) pressedTab_ = -1;
  if (trackingTab_ >= vc) trackingTab_ = -1;
  rowCount_ = 0;
  rowsAtStart_ = 0;
  tabIndex_ = std::min(tabIndex_, tabs_->Count() - 1);
  allTabsFit_ = true;
  navigatorButtons_.Clear();
  painter_->CalculateTabsArea(navigatorButtons_, tabsArea_);
}

// Clearing comes first, so the early return leaves a consistent empty strip.
void TcxCustomTabControl::CalculateTabsLayout() {
  ClearTabsLayout();
  if (visibleTabs_.Count() == 0) return;
  CalculateTabNormalSizes();
  if (multiLine_)
    CalculateMultiLine();
  else
    CalculateSingleLine();
}

// After the swap, X is the gap between neighbours in a row and Y the gap between rows, whether or
// not the tabs are rotated.
static TPoint TabGaps(TcxPCCustomPainter* painter, bool rotate) {
  TPoint d = painter->GetTabsDistance();
  if (rotate) std::swap(d.X, d.Y);
  return d;
}

// Places the tabs first..last along the strip, sets lastVisibleTab_ and returns true if the last
// one was reached and ends inside the area. With an area of 0 to 100, gap 2 and four tabs of 40,
// the origins are 0, 42 and 84; the third tab is cut off, placing stops there and the result is
// false.
bool TcxCustomTabControl::PlaceTabsInLine(Integer first, Integer last, bool stopAtEnd, Integer) {
  Integer gap = TabGaps(painter_, rotate_).X;
  bool reversed = IsTabsReversed();
  Integer pos = reversed ? tabsArea_.AlongEnd : tabsArea_.AlongStart;
  Integer placed = first;
  for (Integer i = first; i <= last; ++i) {
    TcxTab* tab = VisibleTabs(i);
    Integer len = tab->Length();
    if (reversed) {
      // The origin is the lower edge in both directions, so the length is subtracted before
      // placing.
      tab->LayoutOrigin.X = pos - len;
      pos -= len + gap;
    } else {
      tab->LayoutOrigin.X = pos;
      pos += len + gap;
    }
    placed = i;
    // The test follows the placing, so a tab that is partly cut off still counts as the last
    // visible one.
    if (stopAtEnd && i < last && (reversed ? pos <= tabsArea_.AlongStart : pos >= tabsArea_.AlongEnd)) break;
  }
  lastVisibleTab_ = placed;
  TcxTab* lastTab = VisibleTabs(placed);
  bool inside = reversed ? lastTab->LayoutOrigin.X >= tabsArea_.AlongStart
                         : lastTab->LayoutOrigin.X + lastTab->Length() <= tabsArea_.AlongEnd;
  return placed == last && inside;
}

// Lays out one line in two attempts: first all tabs without arrows, then, if they don't fit, a
// scrolled strip in the smaller area that remains beside the extra buttons.
void TcxCustomTabControl::CalculateSingleLine() {
  Integer vc = visibleTabs_.Count();
  rowCount_ = 1;
  rowsAtStart_ = tabPosition_ == tpTop || tabPosition_ == tpLeft ? 1 : 0;
  for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->Row = tabs_->Tabs(i)->VisibleRow = 0;
  // The scroll position is set aside because the first attempt starts at tab 0; it is used again
  // only if the tabs don't all fit.
  Integer remembered = firstVisibleTab_;
  firstVisibleTab_ = 0;
  TcxPCNavigatorButtons buttons;
  if (options_.Contains(pcoCloseButton)) buttons += nbClose;
  navigatorButtons_ = buttons;
  painter_->CalculateTabsArea(buttons, tabsArea_);
  auto noStrip = [&] {
    rowCount_ = 0;
    rowsAtStart_ = 0;
    lastVisibleTab_ = firstVisibleTab_;
  };
  if (tabsArea_.Length() <= 0) return noStrip();
  allTabsFit_ = PlaceTabsInLine(0, vc - 1, false, 0);
  if (!allTabsFit_) {
    firstVisibleTab_ = std::clamp(remembered, 0, vc - 1);
    if (!options_.Contains(pcoNoArrows)) buttons += TcxPCNavigatorButtons{nbTopLeft, nbBottomRight};
    if (options_.Contains(pcoGoDialog)) buttons += nbGoDialog;
    navigatorButtons_ = buttons;
    painter_->CalculateTabsArea(buttons, tabsArea_);
    if (tabsArea_.Length() <= 0) return noStrip();
    // From here on allTabsFit_ means that the tabs from firstVisibleTab_ to the end fit, not that
    // the whole set does.
    allTabsFit_ = PlaceTabsInLine(firstVisibleTab_, vc - 1, true, 0);
    if (allTabsFit_) {
      // Scrolled to the end: scroll back while the remaining tabs still fit.
      while (firstVisibleTab_ > 0) {
        // With a length of 100, no gap, five tabs of 30 and a remembered index of 4, tabs 3 and 2
        // still fit (90), tab 1 does not (120), so the strip starts at tab 2.
        --firstVisibleTab_;
        if (!PlaceTabsInLine(firstVisibleTab_, vc - 1, true, 0)) {
          ++firstVisibleTab_;
          // The failed trial has overwritten the origins and lastVisibleTab_, so the line is
          // placed again.
          allTabsFit_ = PlaceTabsInLine(firstVisibleTab_, vc - 1, true, 0);
          break;
        }
      }
    }
  }
  // Buttons that are no longer shown lose their hot and pressed state.
  hotButtons_ = hotButtons_ * navigatorButtons_;
  pressedButtons_ = pressedButtons_ * navigatorButtons_;
  // The order matters: this sets rowThickness_, which both following calls use.
  CalculateRotatedTabWidth();
  PlaceRows();
  CalculateTabAreas();
}

void TcxCustomTabControl::CalculateMultiLine() {
  navigatorButtons_.Clear();
  painter_->CalculateTabsArea(navigatorButtons_, tabsArea_);
  Integer length = tabsArea_.Length();
  if (length <= 0) {
    rowCount_ = 0;
    return;
  }
  Integer gap = TabGaps(painter_, rotate_).X;
  ArrangeTabRows(length, gap);
  // A single row is handed over to the one-line layout, which also provides the close button if
  // the option asks for it.
  if (rowCount_ == 1) {
    CalculateSingleLine();
    return;
  }
  PlaceTabsInRows(length, gap);
  firstVisibleTab_ = 0;
  lastVisibleTab_ = visibleTabs_.Count() - 1;
  allTabsFit_ = true;
  CalculateRotatedTabWidth();
  // PlaceRows needs the VisibleRow and rowsAtStart_ set here.
  AssignVisibleRows();
  PlaceRows();
  CalculateTabAreas();
}

// Fills rows greedily, then balances each run of tabs between oversized ones on its own. With
// length 100, gap 2 and tabs of 40, 40 and 30, used grows to 42 and 84; 84 + 30 exceeds 100, so
// the third tab opens a second row.
void TcxCustomTabControl::ArrangeTabRows(Integer length, Integer gap) {
  Integer vc = visibleTabs_.Count();
  rowCount_ = 1;
  Integer used = 0;
  Integer groupStart = 0;
  auto spansRows = [&](Integer first, Integer last) {
    return last > first && VisibleTabs(first)->Row != VisibleTabs(last)->Row;
  };
  for (Integer i = 0; i < vc; ++i) {
    TcxTab* tab = VisibleTabs(i);
    Integer w = tab->Length();
    if (w < length) {
      if (used + w > length) {
        ++rowCount_;
        used = w + gap;
      } else {
        used += w + gap;
      }
      tab->Row = rowCount_ - 1;
      continue;
    }
    // An oversized tab takes a row of its own.
    if (used > 0) {
      ++rowCount_;
      used = 0;
    }
    // An empty or one-row group has nothing to balance; spansRows also covers i - 1 lying before
    // groupStart.
    if (spansRows(groupStart, i - 1)) BalanceTabRows(groupStart, i - 1, length, gap);
    if (!rotate_ && painter_->GetMinTabWidth(i) < length) tab->NormalWidth = length;
    tab->Row = rowCount_ - 1;
    // The next row is opened only when more tabs follow, otherwise rowCount_ would include an
    // empty row.
    if (i < vc - 1) ++rowCount_;
    groupStart = i + 1;
  }
  if (vc - groupStart >= 2 && spansRows(groupStart, vc - 1)) BalanceTabRows(groupStart, vc - 1, length, gap);
}

// Evens out the rows of one group by moving tabs between neighbouring rows, keeping tab order and
// row count. The steep cost makes the emptiest row dominate: free lengths of 6 and 0 cost 64 + 1 =
// 65, while 3 and 3 cost 8 + 8 = 16.
void TcxCustomTabControl::BalanceTabRows(Integer firstVisible, Integer lastVisible, Integer length, Integer gap) {
  if (rotate_ && raggedRight_) return;
  std::vector<TRowInterval> rows;
  for (Integer i = firstVisible; i <= lastVisible; ++i) {
    if (rows.empty() || VisibleTabs(i)->Row != VisibleTabs(i - 1)->Row)
      rows.push_back({i, i});
    else
      rows.back().Last = i;
  }
  std::vector<Integer> lengths;
  for (Integer i = firstVisible; i <= lastVisible; ++i) lengths.push_back(VisibleTabs(i)->Length());
  auto rowLength = [&](const TRowInterval& r) {
    Integer sum = 0;
    for (Integer i = r.First; i <= r.Last; ++i) sum += lengths[size_t(i - firstVisible)];
    return sum + gap * (r.Last - r.First);
  };
  // The cost grows as 2 to the power of the free length, in extended precision: a wide
  // strip overflows a double long before it overflows this.
  auto rowCost = [&](const TRowInterval& r) { return std::ldexp(1.0L, length - rowLength(r)); };
  auto total = [&](const std::vector<TRowInterval>& rs) {
    long double sum = 0;
    for (const TRowInterval& r : rs) sum += rowCost(r);
    return sum;
  };
  // A trial move on row i: -1 takes the last tab of the row before, +1 the first tab of the
  // row after; accepted when row i's cost falls and its length stays within the strip.
  auto trial = [&](std::vector<TRowInterval>& rs, size_t i, Integer direction) {
    std::vector<TRowInterval> copy = rs;
    if (direction < 0) {
      // A row down to one tab gives nothing away, so no row becomes empty.
      if (i < 1 || copy[i - 1].First == copy[i - 1].Last) return false;
      --copy[i - 1].Last;
      --copy[i].First;
    } else {
      if (i + 1 >= copy.size() || copy[i + 1].First == copy[i + 1].Last) return false;
      ++copy[i].Last;
      ++copy[i + 1].First;
    }
    if (rowLength(copy[i]) > length || !(rowCost(copy[i]) < rowCost(rs[i]))) return false;
    rs = std::move(copy);
    return true;
  };
  // Working from the last row back, each row pulls tabs from the one before as long as the total
  // doesn't rise. Moves pile up in the copy and are kept once the total is strictly lower than at
  // the start.
  auto fillFromEnd = [&] {
    long double before = total(rows);
    std::vector<TRowInterval> copy = rows;
    for (size_t r = copy.size(); r-- > 0;) {
      for (;;) {
        std::vector<TRowInterval> next = copy;
        if (!trial(next, r, -1) || total(next) > total(copy)) break;
        copy = std::move(next);
      }
      if (total(copy) < before) {
        rows = copy;
        return true;
      }
    }
    return false;
  };
  // Tries one single move per row and keeps the first that lowers the total.
  auto shift = [&](Integer direction) {
    long double current = total(rows);
    for (size_t r = 0; r < rows.size(); ++r) {
      std::vector<TRowInterval> copy = rows;
      if (trial(copy, r, direction) && total(copy) < current) {
        rows = std::move(copy);
        return true;
      }
    }
    return false;
  };
  // Every success lowers the total, so the passes end; the bound guards against rounding.
  for (Integer guard = 0; guard < 100000; ++guard)
    if (!fillFromEnd() && !shift(+1) && !shift(-1)) break;
  // The number of rows is unchanged, so the group reuses its old row numbers and later rows stay
  // valid.
  Integer firstRow = VisibleTabs(firstVisible)->Row;
  for (size_t r = 0; r < rows.size(); ++r)
    for (Integer i = rows[r].First; i <= rows[r].Last; ++i) VisibleTabs(i)->Row = firstRow + Integer(r);
}

// Stretches the tabs of each row to fill the strip, unless they are rotated or the right edge may
// stay ragged, then places them.
void TcxCustomTabControl::PlaceTabsInRows(Integer length, Integer gap) {
  Integer vc = visibleTabs_.Count();
  Integer first = 0;
  while (first < vc) {
    Integer last = first;
    while (last + 1 < vc && VisibleTabs(last + 1)->Row == VisibleTabs(first)->Row) ++last;
    if (!rotate_ && !raggedRight_) {
      Integer rowLength = gap * (last - first), widths = 0;
      for (Integer i = first; i <= last; ++i) {
        rowLength += VisibleTabs(i)->Length();
        widths += VisibleTabs(i)->NormalWidth;
      }
      Integer free = length - rowLength;
      if (free > 0 && widths > 0) {
        Integer added = 0;
        for (Integer i = first; i < last; ++i) {
          TcxTab* tab = VisibleTabs(i);
          // The free length is shared in proportion to width, rounded down. For widths 30 and 50
          // with 20 free, the first tab gets 7 and the last takes the remaining 13. Int64 keeps
          // the product from overflowing.
          Integer add = Integer(Int64(tab->NormalWidth) * free / widths);
          tab->NormalWidth += add;
          added += add;
        }
        VisibleTabs(last)->NormalWidth += free - added;
      }
    }
    // PlaceTabsInLine overwrites lastVisibleTab_, which is meant for the strip as a whole, not for
    // one row.
    Integer keepLast = lastVisibleTab_;
    PlaceTabsInLine(first, last, true, 0);
    lastVisibleTab_ = keepLast;
    first = last + 1;
  }
}

// Sets the thickness of a row: the normal tab height or, for rotated tabs, the width of the widest
// tab. In one line without the fixed-width option just the tabs on show are compared, so scrolling
// can change the thickness.
void TcxCustomTabControl::CalculateRotatedTabWidth() {
  rowThickness_ = tabs_->TabNormalHeight;
  rotatedTextWidth_ = 0;
  if (!rotate_) return;
  Integer first = 0, last = visibleTabs_.Count() - 1;
  if (!options_.Contains(pcoFixedTabWidthWhenRotated) && !(multiLine_ && rowCount_ > 1)) {
    first = std::max(firstVisibleTab_, 0);
    last = lastVisibleTab_;
  }
  Integer widest = -1;
  for (Integer i = first; i <= last && i >= 0; ++i)
    if (widest < 0 || VisibleTabs(i)->NormalWidth > VisibleTabs(widest)->NormalWidth) widest = i;
  if (widest < 0) {
    rowThickness_ = 0;
    return;
  }
  rowThickness_ = VisibleTabs(widest)->NormalWidth;
  rotatedTextWidth_ = painter_->CaptionTextWidth(VisibleTabs(widest)->Caption());
  if (maxRotatedTabWidth_ >= 1 && maxRotatedTabWidth_ >= painter_->GetMinTabWidth(-1))
    rowThickness_ = std::min(rowThickness_, maxRotatedTabWidth_);
}

// Turns logical rows into display rows and decides how many of them lie at the start edge; the
// rest go to the end edge.
void TcxCustomTabControl::AssignVisibleRows() {
  bool topToBottom = options_.Contains(pcoTopToBottomText);
  bool reverse = IsVerticalStrip() ? (!rotate_ && topToBottom) != (tabPosition_ == tpRight)
                                   : (rotate_ && !topToBottom) != (tabPosition_ == tpBottom);
  Integer vc = visibleTabs_.Count();
  for (Integer i = 0; i < vc; ++i) {
    TcxTab* tab = VisibleTabs(i);
    tab->VisibleRow = reverse ? rowCount_ - tab->Row - 1 : tab->Row;
  }
  Integer main = visibleTabs_.IndexOf(tabIndex_);
  rowsAtStart_ = rowCount_;
  if (main >= 0) {
    Integer mainRow = VisibleTabs(main)->VisibleRow;
    if (scrollOpposite_) {
      // Rows up to and including the main one stay at the start, the others move to the opposite
      // edge.
      rowsAtStart_ = mainRow + 1;
    } else if (painter_->PainterClass()->IsTabAttachedToPage()) {
      for (Integer i = 0; i < vc; ++i) {
        TcxTab* tab = VisibleTabs(i);
        // Cycles the rows so that the main one comes last, next to the page. With three rows and
        // main row 0, rows 0, 1 and 2 become 2, 0 and 1.
        tab->VisibleRow = (tab->VisibleRow + rowCount_ - mainRow - 1) % rowCount_;
      }
    }
  }
  // The steps above assume a strip at the top or left; for the other sides both the rows and the
  // split are mirrored.
  if (tabPosition_ == tpBottom || tabPosition_ == tpRight) {
    for (Integer i = 0; i < vc; ++i) {
      TcxTab* tab = VisibleTabs(i);
      tab->VisibleRow = rowCount_ - tab->VisibleRow - 1;
    }
    rowsAtStart_ = rowCount_ - rowsAtStart_;
  }
}

void TcxCustomTabControl::PlaceRows() {
  Integer t = rowThickness_, g = TabGaps(painter_, rotate_).Y;
  for (Integer i = 0; i < visibleTabs_.Count(); ++i) {
    TcxTab* tab = VisibleTabs(i);
    Integer r = tab->VisibleRow;
    if (r < rowsAtStart_) {
      tab->LayoutOrigin.Y = tabsArea_.AcrossStart + r * (t + g);
    } else {
      // End rows are counted back from the far edge. With thickness 20, gap 2 and AcrossEnd 200,
      // the last row starts at 180 and the one before at 158.
      Integer k = rowCount_ - r;
      tab->LayoutOrigin.Y = tabsArea_.AcrossEnd - k * t - (k - 1) * g;
    }
  }
}

void TcxCustomTabControl::CalculateTabAreas() {
  Integer t = rowThickness_, g = TabGaps(painter_, rotate_).Y;
  const TcxPCTabsArea& a = tabsArea_;
  Integer startEnd = a.AcrossNear, endBegin = a.AcrossFar;
  bool hasStart = rowsAtStart_ > 0, hasEnd = rowCount_ - rowsAtStart_ > 0;
  if (hasStart)
    startEnd = std::min(a.AcrossStart + rowsAtStart_ * (t + g) - g + a.StartAreaOverlap, a.AcrossFar);
  if (hasEnd) {
    Integer m = rowCount_ - rowsAtStart_;
    endBegin = std::max(a.AcrossEnd - m * t - (m - 1) * g - a.EndAreaOverlap, a.AcrossNear);
  }
  // When both edges hold rows, the side with the main row keeps its extent and the opposite area
  // gives way, leaving the separation between them.
  if (hasStart && hasEnd) {
    if (tabPosition_ == tpTop || tabPosition_ == tpLeft)
      endBegin = std::max(endBegin, startEnd + a.Separation);
    else
      startEnd = std::min(startEnd, endBegin - a.Separation);
  }
  startTabArea_ = hasStart ? painter_->StripRect(a.AlongNear, a.AcrossNear, a.AlongFar, startEnd) : TRect();
  endTabArea_ = hasEnd ? painter_->StripRect(a.AlongNear, endBegin, a.AlongFar, a.AcrossFar) : TRect();
}

// ---- scrolling -----------------------------------------------------------------------------

bool TcxCustomTabControl::IsArrowEnabled(TcxPCNavigatorButton b) const {
  Integer vc = visibleTabs_.Count();
  // In the reversed orientation the bottom arrow leads back to the start.
  bool towardsEnd = (b == nbBottomRight) != IsTabsReversed();
  // The end is reached when the last tab is shown and either fits or is the sole tab on show; in
  // the latter case scrolling further could not reveal more of it.
  if (towardsEnd)
    return !(lastVisibleTab_ == vc - 1 && (allTabsFit_ || firstVisibleTab_ == lastVisibleTab_));
  return firstVisibleTab_ > 0;
}

void TcxCustomTabControl::ScrollOneStep(bool towardsEnd) {
  // The inverse of the mapping in IsArrowEnabled, so the button tested belongs to the requested
  // direction.
  TcxPCNavigatorButton b = towardsEnd != IsTabsReversed() ? nbBottomRight : nbTopLeft;
  if (!IsArrowEnabled(b)) return;
  firstVisibleTab_ += towardsEnd ? 1 : -1;
  LayoutChanged();
}

// Positive counts scroll towards the end. Several rows don't scroll.
void TcxCustomTabControl::ScrollTabs(Integer count) {
  if (multiLine_ && rowCount_ > 1) return;
  for (Integer i = 0; i < std::abs(count); ++i) {
    Integer before = firstVisibleTab_;
    ScrollOneStep(count > 0);
    // The position stays put when the arrow is disabled or the layout has scrolled back; further
    // steps would do the same.
    if (before == firstVisibleTab_) break;
  }
}

// Scrolls as little as needed: a tab before the strip becomes the first one, a tab beyond it
// becomes the last that fits.
void TcxCustomTabControl::MakeTabVisible(Integer visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= visibleTabs_.Count() || !painter_) return;
  if (multiLine_ && rowCount_ > 1) return;
  if (visibleIndex < firstVisibleTab_) {
    firstVisibleTab_ = visibleIndex;
    LayoutChanged();
    return;
  }
  // The last tab on show may be cut off when allTabsFit_ is false, so it is handled like one
  // beyond the strip.
  if (visibleIndex > lastVisibleTab_ || (visibleIndex == lastVisibleTab_ && !allTabsFit_)) {
    TcxPCTabsArea area;
    painter_->CalculateTabsArea(navigatorButtons_, area);
    Integer length = area.Length();
    if (length <= 0) {
      firstVisibleTab_ = visibleIndex;
    } else {
      Integer gap = TabGaps(painter_, rotate_).X;
      Integer first = visibleIndex, used = VisibleTabs(visibleIndex)->Length();
      // With length 100, gap 2, tabs of 30 and index 5, used grows from 30 to 62 and 94; another
      // tab would make 126, so the strip starts at tab 3.
      while (first > 0 && used + gap + VisibleTabs(first - 1)->Length() <= length) {
        used += gap + VisibleTabs(first - 1)->Length();
        --first;
      }
      firstVisibleTab_ = first;
    }
    LayoutChanged();
  }
}

}  // namespace korvan
