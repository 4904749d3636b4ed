// The calendar arithmetic, the clock face, the month calendar (layout, painting, mouse, keys,
// arrow timer and buttons), the popup calendar and the month list.
#include "editors-extra/cxCalendar.h"

#include <cmath>
#include <numbers>

#include "editors/cxDateUtils.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxStandardMask.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "gdi/Gdi.h"
#include "rtl/DateUtils.h"
#include "rtl/Finally.h"
#include "user/WinUser.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {

// Shows one month as a six-week grid and turns clicks, keys, wheel steps and buttons into a
// selected date and a displayed month. Free functions do the date arithmetic; painting and hit
// testing share them together with the rectangles LayoutChanged stores, so layout must have run
// before either is useful. Setters that alter the look lead back to LayoutChanged, while date
// changes only invalidate. The popup variant closes through HidePopups and reports the choice with
// FireDateTimeChanged; the month list hands its pick to SetFirstDate. Handlers may free the
// calendar, so several paths test IsFreed before going on.
const TcxResourceStringRec cxSDateClear = {"cxSDateClear", "Clear"};
const TcxResourceStringRec cxSDateNow = {"cxSDateNow", "Now"};
const TcxResourceStringRec cxSDateToday = {"cxSDateTodayButton", "Today"};
const TcxResourceStringRec cxSDateOK = {"cxSDateOK", "OK"};

// Milliseconds between repeated steps while an arrow is held, about five a second.
constexpr Cardinal kArrowInterval = 200;
constexpr double kPi = std::numbers::pi;


// A fill with a solid brush (texts leave the brush clear).
void FillSolid(TcxCanvas* canvas, const TRect& r, TColor color) {
  canvas->CurrentBrush()->SetStyle(bsSolid);
  canvas->FillRectColor(r, color);
}

}  // namespace

// ---- calendar arithmetic ---------------------------------------------------------------------------

bool IsCalendarDateSupported(TDateTime date) {
  // NoDateValue passes because it stands for an empty selection, so callers that need a real day
  // test for it as well. Adding 1 to the last encoded day makes the upper bound exclusive, so 31
  // December of MaxYear at 18:00 still counts as supported.
  if (date == NoDateValue) return true;
  return std::isfinite(date) && std::trunc(date) >= MinDateValue && date < EncodeDate(MaxYear, 12, 31) + 1;
}

// Callers subtract this from a day to reach the first column of its week, so it has to be 0 for a
// day in that column and 6 for one in the last.
Integer CalendarWeekIndex(TDateTime date) { return WeekDayPosition(date); }

// The day cells' first date: a month starting a week shows the previous week first, except
// the first supported month (whose previous week does not exist). FirstVisibleDate answers
// the same, so hit tests and painting agree in January of year 100 too.
TDateTime CalendarFirstVisibleDate(TDateTime first_date) {
  // With index 3 the grid starts at first_date - 3 and the month begins in row 0; with index 0 it
  // starts at first_date - 7 and the month begins in row 1.
  const Integer i = CalendarWeekIndex(first_date);
  TDateTime d = first_date - i;
  if (i == 0 && first_date > MinDateValue) d -= 7;
  return d;
}

// Each row is a week, so column 2 of row 1 lies nine days after the first visible date. The result
// can fall outside the supported range at either end, which callers check before using it.
TDateTime CalendarCellDate(TDateTime first_date, Integer column, Integer row) {
  return CalendarFirstVisibleDate(first_date) + 7 * row + column;
}

// Six rows of seven days make 42 cells, so the last one is 41 days after the first.
TDateTime CalendarLastVisibleDate(TDateTime first_date) { return CalendarFirstVisibleDate(first_date) + 41; }

// Finds the day a key leads to and leaves result untouched when it returns false. The time of day
// is dropped. Apart from the month steps, the new day is not checked against the supported range
// here; KeyDown does that.
bool CalendarKeyDate(TDateTime date, Word key, TShiftState shift, TDateTime& result) {
  const TDateTime day = std::trunc(date);
  Word y = 0, m = 0, d = 0;
  DecodeDate(day, y, m, d);
  Integer year = y, month = m;
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT: {
      if (key == VK_PRIOR) MonthBack(year, month);
      else MonthForward(year, month);
      TDateTime r = 0;
      // The year is tested before the casts to Word. The day is clamped to the target month, so
      // Page Down on 31 January gives the last day of February instead of failing.
      if (year < 100 || year > MaxYear || !TryEncodeDate(Word(year), Word(month), Word(ClampDay(year, month, d)), r))
        return false;
      result = r;
      return true;
    }
    case VK_HOME:
      // Home and End stay within the week, or within the month with Ctrl. For day 100 with week
      // index 3, Home gives 97 and End gives 100 + 6 - 3 = 103.
      result = shift.Contains(ssCtrl) ? EncodeDate(y, m, 1) : day - CalendarWeekIndex(day);
      return true;
    case VK_END:
      result = shift.Contains(ssCtrl) ? EncodeDate(y, m, Word(MonthLength(y, m))) : day + 6 - CalendarWeekIndex(day);
      return true;
    case VK_LEFT: result = day - 1; return true;
    case VK_RIGHT: result = day + 1; return true;
    case VK_UP:
    case VK_DOWN:
      // Alt with Up or Down is refused because the popup calendar uses that combination to close
      // itself.
      if (shift.Contains(ssAlt)) return false;
      result = day + (key == VK_UP ? -7 : 7);
      return true;
    default:
      return false;
  }
}

// ---- clock face -------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxClock)

TcxClock::TcxClock(TComponent* owner) : TcxControl(owner) {
  SetBorderStyle(cxcbsNone);
  SetColor(clWindow);
  SetTabStop(false);
  SetBounds(0, 0, 90, 90);
}

void TcxClock::SetMinuteDotColor(TColor v) {
  if (minuteDotColor_ == v) return;
  minuteDotColor_ = v;
  Invalidate();
}

void TcxClock::SetTime(TDateTime v) {
  // The fraction of a date before day zero is negative in a TDateTime, so the absolute value is
  // taken to get a plain time of day.
  const TDateTime t = std::fabs(TimeFractionOf(v));
  if (t == time_) return;
  time_ = t;
  Invalidate();
}

// Turns an angle and a share of the radius into a pixel. Since y grows downwards, angle 0 is 3
// o'clock and angles run clockwise. The radii end 2 pixels before the edge, which leaves room for
// the 3 by 3 hour marks. At the default 90 by 90 the centre is 45 and the radius 43, so angle 0
// with fraction 1 gives (88, 45).
TPoint TcxClock::PointAt(double angle, double fraction) const {
  const Integer cx = Width() / 2, cy = Height() / 2;
  const double rx = Width() / 2.0 - 2, ry = Height() / 2.0 - 2;
  return TPoint(Integer(std::lround(cx + fraction * rx * std::cos(angle))),
                Integer(std::lround(cy + fraction * ry * std::sin(angle))));
}

// Fills a four-cornered shape: the tip, one side, the tail behind the centre, the other side. tip
// and tail are shares of the radii, but width is in pixels, so a larger clock gets longer hands,
// not thicker ones.
void TcxClock::PaintHand(TcxCanvas* canvas, double angle, double width, double tail, double tip) {
  const double cx = Width() / 2, cy = Height() / 2;
  const double rx = Width() / 2.0 - 2, ry = Height() / 2.0 - 2;
  auto pt = [](double x, double y) { return POINT{LONG(std::lround(x)), LONG(std::lround(y))}; };
  const POINT t = pt(cx + tip * rx * std::cos(angle), cy + tip * ry * std::sin(angle));
  const POINT pts[4] = {t, pt(cx + width / 2 * std::cos(angle + kPi / 2), cy + width / 2 * std::sin(angle + kPi / 2)),
                        pt(cx + tail * rx * std::cos(angle + kPi), cy + tail * ry * std::sin(angle + kPi)),
                        pt(cx + width / 2 * std::cos(angle + 3 * kPi / 2), cy + width / 2 * std::sin(angle + 3 * kPi / 2))};
  canvas->PutPixel(t.X, t.Y, clTeal);
  // The path is filled through the device context with a brush of its own.
  HDC dc = canvas->DeviceContext();
  HBRUSH brush = CreateSolidBrush(ColorToRGB(clTeal));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  BeginPath(dc);
  MoveToEx(dc, t.X, t.Y, nullptr);
  for (int i = 1; i < 4; ++i) LineTo(dc, pts[i].X, pts[i].Y);
  LineTo(dc, t.X, t.Y);
  EndPath(dc);
  FillPath(dc);
  // The old brush goes back before the delete, because GDI does not delete a brush properly while
  // it is selected into a device context.
  SelectObject(dc, old_brush);
  DeleteObject(brush);
}

void TcxClock::Paint() {
  ++paintCount_;
  TcxCanvas* canvas = Canvas();
  // The clip exclusions and the pen change below are temporary; the matching PopDeviceState at the
  // end drops them.
  canvas->PushDeviceState();
  // Hour marks, clipped out of the background.
  for (Integer i = 0; i < 60; i += 5) {
    // i counts minutes, so the step of 5 gives twelve marks. No quarter-turn offset is needed,
    // since twelve evenly spaced marks look the same from 3 o'clock as from 12.
    const TPoint p = PointAt(i * 2 * kPi / 60, 1.0);
    canvas->PutPixel(p.X, p.Y, clTeal);
    const TPoint light[3] = {TPoint(p.X - 1, p.Y + 1), TPoint(p.X - 1, p.Y - 1), TPoint(p.X, p.Y - 1)};
    const TPoint dark[3] = {TPoint(p.X, p.Y + 1), TPoint(p.X + 1, p.Y + 1), TPoint(p.X + 1, p.Y - 1)};
    for (const TPoint& q : light) canvas->PutPixel(q.X, q.Y, clAqua);
    canvas->PutPixel(p.X - 1, p.Y, clAqua);
    for (const TPoint& q : dark) canvas->PutPixel(q.X, q.Y, clBtnText);
    canvas->PutPixel(p.X + 1, p.Y, clBtnText);
    // Right and bottom of the rectangle are exclusive, so + 2 covers the three pixels from p - 1
    // to p + 1.
    canvas->ExcludeFromClip(TRect(p.X - 1, p.Y - 1, p.X + 2, p.Y + 2));
  }
  FillSolid(canvas, ClientRect(), Color());
  Word h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(time_, h, m, s, ms);
  // One turn is 43200 seconds, and 10800 seconds (three hours) come off because angle 0 is 3
  // o'clock. 15:00:00 gives 3 * 3600 - 10800 = 0, pointing right. Minutes and seconds are
  // included, so the hour hand creeps between marks.
  PaintHand(canvas, ((h % 12) * 3600.0 + m * 60 + s - 10800) * 2 * kPi / 12 / 60 / 60, 9, 0.15, 0.75);
  // One turn is 3600 seconds here and a quarter turn is 900, so 15 minutes past gives angle 0. The
  // second hand below does the same with 60 and 15.
  PaintHand(canvas, (m * 60.0 + s - 900) * 2 * kPi / 60 / 60, 7, 0.2, 0.85);
  canvas->CurrentPen()->SetColor(clRed);
  const TPoint c(Width() / 2, Height() / 2);
  const TPoint e = PointAt((s - 15.0) * 2 * kPi / 60, 0.9);
  canvas->MovePenTo(c.X, c.Y);
  canvas->DrawLineTo(e.X, e.Y);
  canvas->PopDeviceState();
}

// ---- month calendar -----------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TcxCustomCalendar)
KORVAN_IMPLEMENT_CLASS(TcxPopupCalendar)

TcxCustomCalendar::TcxCustomCalendar(TComponent* owner) : TcxControl(owner) {
  SetBorderStyle(cxcbsNone);
  SetColor(clWindow);
  // firstDate_ stays on the first day of a month; the grid arithmetic depends on it, and
  // SetFirstDate keeps it so.
  firstDate_ = StartOfTheMonth(Date());
  selectDate_ = Date();
  // Created without an owner, so the destructor has to free it.
  arrowTimer_ = new TcxTimer(nullptr);
  arrowTimer_->SetEnabled(false);
  arrowTimer_->SetInterval(kArrowInterval);
  arrowTimer_->SetOnTimer([this](TObject* sender) { ArrowTimerTick(sender); });
  monthList_ = new TMonthListBox(this);
  // The order must match the TCalendarButton values: the index becomes the button's tag, which
  // ButtonClick casts back, and its place in buttons_.
  const TcxResourceStringRec* captions[4] = {&cxSDateClear, &cxSDateNow, &cxSDateToday, &cxSDateOK};
  for (Integer i = 0; i < 4; ++i) {
    auto* b = new TcxButton(this);
    b->SetParent(this);
    b->SetTag(i);
    b->SetCaption(LoadReplaceableResString(*captions[i]));
    b->OnClick = [this](TObject* sender) { ButtonClick(sender); };
    // Buttons, time edit and clock start hidden; ArrangeControls later shows those that the kind
    // and the button set call for.
    b->SetVisible(false);
    buttons_[size_t(i)] = b;
  }
  buttons_[btnOk]->SetDefault(true);
  timeEdit_ = new TcxTimeEdit(this);
  timeEdit_->Properties()->SetCircular(true);
  timeEdit_->SetParent(this);
  timeEdit_->SetVisible(false);
  // Changes in the time edit reach the clock face and the date and time line through this handler.
  timeEdit_->Properties()->OnChange = [this](TObject* sender) { TimeChanged(sender); };
  clock_ = new TcxClock(this);
  clock_->SetParent(this);
  clock_->SetVisible(false);
  SetWantedKeys(TcxWantedKeys{wkArrows});
}

TcxCustomCalendar::~TcxCustomCalendar() {
  // The timer has no owner to release it. The month list is destroyed here too, while the calendar
  // it points back to is still a complete TcxCustomCalendar.
  FreeAndNil(arrowTimer_);
  FreeAndNil(monthList_);
}

TcxCustomLookAndFeelPainterClass TcxCustomCalendar::CalendarPainter() {
  // The painter comes from the OK button's look and feel, so the calendar's colours follow the
  // same style as its buttons.
  return buttons_[btnOk]->LookAndFeel()->EffectivePainter();
}

void TcxCustomCalendar::CreateWnd() {
  TcxControl::CreateWnd();
  // LayoutChanged does nothing without a window handle, so properties set earlier take effect on
  // the layout here.
  LayoutChanged();
}

void TcxCustomCalendar::HandleFontChange() {
  TcxControl::HandleFontChange();
  LayoutChanged();
}

// Spacing grows with the font size that LayoutChanged stored: size 8 gives a gap of 4 here and
// margins of 6 in TimePanelMargins.
Integer TcxCustomCalendar::ButtonGap() { return fontSize_ / 2; }

TSize TcxCustomCalendar::TimePanelMargins() {
  const Integer m = MulDiv(fontSize_, 3, 4);
  return TSize(m, m);
}

TDateTime TcxCustomCalendar::LastDateOfMonth() {
  Word y = 0, m = 0, d = 0;
  DecodeDate(firstDate_, y, m, d);
  return EncodeDate(y, m, Word(MonthLength(y, m)));
}

bool TcxCustomCalendar::HasButtonsBand() {
  // Now and OK are shown only in the date-time kind, so in a date calendar just Today or Clear can
  // make the band necessary.
  return kind_ == ckDateTime || buttonSet_.Contains(btnToday) || buttonSet_.Contains(btnClear);
}

// In the date-time kind this reads buttonHeight_, so LayoutChanged must set that before it asks
// for the band.
Integer TcxCustomCalendar::ButtonsBandHeight() {
  TFont* font = Font();
  const Integer wg = MeasureTextHeightInFont(font, "Wg");
  if (kind_ == ckDateTime) {
    const Integer m = MulDiv(fontSize_, 5, 4);
    // m % 2 makes the space around the buttons even, so it splits into equal halves above and
    // below; the extra 1 is the line on top. Size 8 gives m = 10 and 11 extra pixels, size 9 gives
    // m = 11 and 13 extra pixels.
    return m + 1 + (m % 2) + buttonHeight_;
  }
  return MulDiv(fontSize_, 3, 4) + MulDiv(wg, 20, 13) + ButtonGap();
}

// Computes the full size from the stored metrics alone. The height does not depend on
// timePanelWidth_, which LayoutChanged uses to get the height before that width is known.
void TcxCustomCalendar::CalculateSize(Integer& width, Integer& height) {
  // The 5 extra pixels must agree with the weekNumberWidth_ + 5 in LayoutChanged and DayCellRect,
  // or the columns no longer fit the width.
  const Integer week_part = weekNumbers_ ? weekNumberWidth_ + 3 + 1 + 1 : 0;
  const Integer top_offset = kind_ == ckDate && IsOffice11() ? 2 : 0;
  height = dayNameHeight_ + 6 * rowHeight_ + headerHeight_ + 1;
  if (HasButtonsBand()) height += ButtonsBandHeight();
  // The date-time kind has one more header line on top for the date and time text, with a margin
  // between it and the month part.
  if (kind_ == ckDateTime) height += TimePanelMargins().cy + headerHeight_ + ButtonGap();
  else height += 1;
  height += top_offset;
  width = week_part + 2 * sideWidth_ + 7 * colWidth_;
  if (kind_ == ckDateTime) width += 2 * TimePanelMargins().cx + colWidth_ + timePanelWidth_;
}

bool TcxCustomCalendar::CanResize(Integer& width, Integer& height) {
  // The calendar dictates its own size: once the metrics exist, a requested size is replaced by
  // the computed one. Before the first layout the request passes unchanged.
  if (colWidth_ > 0) CalculateSize(width, height);
  return true;
}

// Measures the font, derives the metrics and the size, stores the rectangles that painting and hit
// tests read, and places the child controls last. The order matters, since each stage uses the
// values of the one before.
void TcxCustomCalendar::LayoutChanged() {
  // inLayout_ makes a call that comes back here during the work below return at once, so it cannot
  // overwrite half-computed metrics. The guard clears the flag on every way out.
  if (!HandleAllocated() || inLayout_) return;
  inLayout_ = true;
  Finally guard{[&] { inLayout_ = false; }};
  // Tab order and stops of the children.
  TWinControl* order[5] = {timeEdit_, buttons_[btnToday], buttons_[btnNow], buttons_[btnClear], buttons_[btnOk]};
  for (Integer i = 0; i < 5; ++i) {
    order[i]->SetTabOrder(i);
    order[i]->SetTabStop(kind_ == ckDateTime);
  }
  // In the date kind no child is a tab stop, and the calendar asks for Tab itself so that the
  // popup's KeyDown can act on it. In the date-time kind Tab is left to move between the children.
  SetWantedKeys(kind_ == ckDate ? TcxWantedKeys{wkArrows, wkTab} : TcxWantedKeys{wkArrows});
  TFont* font = Font();
  fontSize_ = font->Size();
  const Integer tw0 = MeasureTextWidthInFont(font, "0"), th0 = MeasureTextHeightInFont(font, "0");
  // Measured at two thirds of the font size because PaintWeekNumbers draws at that size; both must
  // change together.
  weekNumberWidth_ = MeasureTextWidthInFont(font, "99", MulDiv(fontSize_, 2, 3));
  // A column is three digits wide, room for a two-digit day and a margin. Digits 6 pixels wide
  // give columns of 18 and side margins of 12.
  colWidth_ = 3 * tw0;
  sideWidth_ = 2 * tw0;
  rowHeight_ = th0 + 2;
  headerHeight_ = th0 + 5 - (kind_ == ckDate && IsOffice11() ? 1 : 0);
  dayNameHeight_ = rowHeight_ + 1;
  buttonHeight_ = MulDiv(MeasureTextHeightInFont(font, "Wg"), 20, 13) + 1;
  buttonWidth_ = 0;
  // All buttons share one width, that of the widest caption among those shown; a hidden button
  // with a long caption does not widen them. One column width is added afterwards as padding.
  for (Integer i = 0; i < 4; ++i) {
    const bool shown = i == btnOk ? kind_ == ckDateTime
                                  : i == btnNow ? kind_ == ckDateTime && buttonSet_.Contains(btnNow)
                                                : buttonSet_.Contains(TCalendarButton(i));
    if (shown) buttonWidth_ = std::max(buttonWidth_, MeasureTextWidthInFont(font, buttons_[size_t(i)]->Caption()));
  }
  buttonWidth_ += colWidth_;
  // The time panel: what the height leaves beside the month part, at least the time edit.
  timePanelWidth_ = 0;
  if (kind_ == ckDateTime) {
    timeEdit_->SetFont(font);
    const Integer edit_width = MeasureTextWidthInFont(font, VarToStr(timeEdit_->Properties()->BlankValueDisplayText())) +
                               tw0 + 2 * 18;
    timeEdit_->SetWidth(edit_width);
    const Integer band = ButtonsBandHeight();
    const Integer gap = (band - buttonHeight_ - 1) / 2;
    Integer w = 0, h = 0;
    // w is not final yet because timePanelWidth_ is still 0, but only h is used. The panel then
    // becomes about as wide as the height left for the clock, so the clock can be large and
    // square.
    CalculateSize(w, h);
    timePanelWidth_ = std::max(edit_width, h - headerHeight_ - TimePanelMargins().cy - band - timeEdit_->Height() - 3 * gap);
  }
  Integer w = 0, h = 0;
  CalculateSize(w, h);
  SetBounds(Left(), Top(), w, h);
  // Rectangles of the month part.
  const bool office = kind_ == ckDate && IsOffice11();
  const Integer lo = office ? 2 : 0, to = office ? 2 : 0, ro = office ? 2 : 0;
  // One pixel of inset keeps the arrows and texts off the bevel or frame around the header; a flat
  // date calendar has none at its sides.
  const Integer a = kind_ == ckDateTime || !flat_ ? 1 : 0;
  const Integer week_part = weekNumbers_ ? weekNumberWidth_ + 5 : 0;
  const Integer month_w = week_part + 2 * sideWidth_ + 7 * colWidth_;
  const Integer arrow_w = colWidth_ - 2, arrow_h = headerHeight_ - 1 - a;
  const Integer top = a + to;
  // Holds the highest arrow index, not the number of arrows: loops run to i <= arrowCount_, so 1
  // means two arrows and 3 means four.
  arrowCount_ = arrowsForYear_ ? 3 : 1;
  // The index of an arrow carries its meaning: 0 and 1 step the month back and forward, 2 and 3
  // the year. ScrollMonth takes the same numbers, and even indexes are drawn pointing left.
  arrowRects_[0] = TRect(a + lo, top, a + lo + arrow_w, top + arrow_h);
  const Integer right_edge = month_w - a - ro;
  if (!arrowsForYear_) {
    arrowRects_[1] = TRect(right_edge - arrow_w, top, right_edge, top + arrow_h);
    arrowRects_[2] = arrowRects_[3] = TRect();
    monthRect_ = TRect(arrowRects_[0].Right, top, arrowRects_[1].Left, top + arrow_h);
    yearRect_ = TRect();
  } else {
    Integer m_width = 0;
    for (const String& name : FormatSettings.LongMonthNames)
      m_width = std::max(m_width, MeasureTextWidthInFont(font, name));
    const Integer y_width = MeasureTextWidthInFont(font, "9999");
    // The width left after both texts and four arrows, shared between month and year in proportion
    // to their text widths. Each arrow is colWidth_ - 2 wide, hence the + 8. With texts of 60 and
    // 24 and 42 free, the month gets 60 + 60 * 42 / 84 = 90.
    const Integer free = month_w - 2 * a - lo - ro - m_width - y_width - 4 * colWidth_ + 8;
    const Integer next_left = arrowRects_[0].Right + m_width + m_width * free / std::max(1, m_width + y_width);
    arrowRects_[1] = TRect(next_left, top, next_left + arrow_w, top + arrow_h);
    arrowRects_[2] = TRect(arrowRects_[1].Right, top, arrowRects_[1].Right + arrow_w, top + arrow_h);
    arrowRects_[3] = TRect(right_edge - arrow_w, top, right_edge, top + arrow_h);
    monthRect_ = TRect(arrowRects_[0].Right, top, arrowRects_[1].Left, top + arrow_h);
    yearRect_ = TRect(arrowRects_[2].Right, top, arrowRects_[3].Left, top + arrow_h);
  }
  headerRect_ = TRect(0, top, month_w, top + arrow_h);
  daysRect_ = TRect(0, headerRect_.Bottom + 1, month_w, headerRect_.Bottom + 1 + dayNameHeight_ + 6 * rowHeight_ + 1);
  dateTimeRect_ = TRect();
  offset_ = TPoint(0, 0);
  if (kind_ == ckDateTime) {
    dateTimeRect_ = TRect(0, 0, w, headerHeight_);
    if (IsOffice11()) dateTimeRect_ = TRect(2, 2, w - 2, headerHeight_);
    offset_ = TPoint(TimePanelMargins().cx, TimePanelMargins().cy + headerHeight_);
  }
  // Everything so far was placed as if the month part began at the origin; the date-time kind
  // moves it below the extra line and in from the margin. Unused rectangles stay empty, so they
  // never match a hit test.
  for (TRect* r : {&arrowRects_[0], &arrowRects_[1], &arrowRects_[2], &arrowRects_[3], &headerRect_, &daysRect_,
                   &monthRect_, &yearRect_})
    if (!r->IsEmpty()) *r = ShiftedRect(*r, offset_.X, offset_.Y);
  // Hit tests and drawing narrow the texts.
  for (TRect* r : {&monthRect_, &yearRect_}) {
    if (r->IsEmpty()) continue;
    if (kind_ == ckDateTime || !flat_) r->Top += 1;
    r->Bottom -= 1;
  }
  // Must come after the shift, because the controls are placed relative to daysRect_ and offset_.
  ArrangeControls();
  Invalidate();
}

TRect TcxCustomCalendar::ButtonsBandRect() {
  const Integer band = ButtonsBandHeight();
  return TRect(0, ClientHeight() - band, ClientWidth(), ClientHeight());
}

void TcxCustomCalendar::ArrangeControls() {
  if (!HandleAllocated()) return;
  buttons_[btnClear]->SetVisible(buttonSet_.Contains(btnClear));
  buttons_[btnNow]->SetVisible(buttonSet_.Contains(btnNow) && kind_ == ckDateTime);
  buttons_[btnOk]->SetVisible(kind_ == ckDateTime);
  buttons_[btnToday]->SetVisible(buttonSet_.Contains(btnToday));
  clock_->SetVisible(kind_ == ckDateTime);
  timeEdit_->SetVisible(kind_ == ckDateTime);
  const Integer b = buttonWidth_;
  std::vector<TcxButton*> shown;
  // This order is the left-to-right order on the band, with OK last.
  for (TCalendarButton k : {btnToday, btnNow, btnClear, btnOk})
    if (buttons_[k]->Visible()) shown.push_back(buttons_[k]);
  const Integer band = ButtonsBandHeight();
  if (kind_ == ckDate) {
    const Integer month_w = daysRect_.Width();
    const Integer top = ClientHeight() + ButtonGap() - band;
    if (shown.size() == 2) {
      // Two buttons leave three equal gaps. With a month width of 150 and b = 45 the gap is 60 / 3
      // = 20, so the buttons start at 20 and 85.
      shown[0]->SetBounds((month_w - 2 * b) / 3, top, b + 1, buttonHeight_);
      shown[1]->SetBounds(month_w - b - (month_w - 2 * b) / 3, top, b + 1, buttonHeight_);
    } else if (shown.size() == 1) {
      shown[0]->SetBounds((month_w - b) / 2, top, b + 1, buttonHeight_);
    }
    return;
  }
  const Integer g = MulDiv(fontSize_, 5, 4);
  const Integer top = ClientHeight() - band + (band - buttonHeight_) / 2;
  const Integer last_left = ClientWidth() - g - b - 1;
  for (size_t i = 0; i < shown.size(); ++i) {
    Integer left = 0;
    // The last button, OK in this kind, is aligned to the right edge, and a single companion
    // stands next to it. With three or four, the others run from the left margin: g = 10 and b =
    // 50 put them at 10, 71 and so on.
    if (i + 1 == shown.size()) left = last_left;
    else if (shown.size() == 2) left = last_left - b - 1 - (g + 1);
    else left = g + Integer(i) * (g + b + 1);
    shown[i]->SetBounds(left, top, b + 1, buttonHeight_);
  }
  // The time panel beside the month part: the clock on top, the time edit above the band.
  const Integer gap = (band - buttonHeight_ - 1) / 2;
  const Integer panel_left = daysRect_.Right + colWidth_ + TimePanelMargins().cx;
  const Integer panel_top = offset_.Y;
  timeEdit_->SetBounds(panel_left + (timePanelWidth_ - timeEdit_->Width()) / 2,
                       ClientHeight() - band - gap - timeEdit_->Height(), timeEdit_->Width(), timeEdit_->Height());
  // The clock is a square limited by the panel's width and by the height above the time edit; the
  // lower limit of 1 keeps its size positive when there is no room.
  const Integer clock_size = std::max<Integer>(1, std::min(timePanelWidth_, timeEdit_->Top() - gap - panel_top));
  clock_->SetBounds(panel_left + (timePanelWidth_ - clock_size) / 2, panel_top, clock_size, clock_size);
}

// The single source for cell geometry: PaintDays draws with it and DateAtPoint measures from cell
// (0, 0), so a change here moves both alike.
TRect TcxCustomCalendar::DayCellRect(Integer column, Integer row) const {
  const Integer week_part = weekNumbers_ ? weekNumberWidth_ + 5 : 0;
  const Integer left = daysRect_.Left + week_part + sideWidth_ + column * colWidth_;
  const Integer top = daysRect_.Top + dayNameHeight_ + row * rowHeight_;
  return TRect(left, top, left + colWidth_, top + rowHeight_);
}

TDateTime TcxCustomCalendar::DateAtPoint(const TPoint& p) {
  if (!ClientRect().Contains(p)) return NoDateValue;
  const TRect first = DayCellRect(0, 0);
  const Integer right = daysRect_.Right - sideWidth_;
  const Integer bottom = first.Top + 6 * rowHeight_;
  // Points left of or above the first cell must go before the division, which rounds towards zero:
  // -5 / 18 would otherwise count as column 0. The colWidth_ test prevents a division by zero
  // before the first layout.
  if (p.X < first.Left || p.X >= right || p.Y < first.Top || p.Y >= bottom || colWidth_ <= 0) return NoDateValue;
  const Integer c = (p.X - first.Left) / colWidth_, r = (p.Y - first.Top) / rowHeight_;
  if (c > 6 || r > 5) return NoDateValue;
  const TDateTime d = CalendarCellDate(firstDate_, c, r);
  // PaintDays leaves cells outside the supported range blank, so they cannot be picked either.
  return IsCalendarDateSupported(d) && d >= MinDateValue ? d : NoDateValue;
}

// Changes the month on display without touching the selection. Any day of a month will do, and
// another day of the month already shown causes no repaint.
void TcxCustomCalendar::SetFirstDate(TDateTime d) {
  if (!IsCalendarDateSupported(d) || d == NoDateValue) return;
  const TDateTime f = StartOfTheMonth(d);
  if (f == firstDate_) return;
  firstDate_ = f;
  Invalidate();
}

// Clicks and drags pass false for move_month, so the grid stays still under the mouse even when
// the selected day belongs to a neighbouring month.
void TcxCustomCalendar::SelectDateInternal(bool move_month, TDateTime d) {
  if (d == selectDate_ || !IsCalendarDateSupported(d)) return;
  selectDate_ = d;
  if (move_month && d != NoDateValue) SetFirstDate(std::trunc(d));
  Invalidate();
}

// kind is an arrow index. The step starts from the displayed month, not from the selected date,
// which stays as it is.
void TcxCustomCalendar::ScrollMonth(Integer kind) {
  Word y = 0, m = 0, d = 0;
  DecodeDate(firstDate_, y, m, d);
  Integer year = y, month = m;
  switch (kind) {
    case 0: MonthBack(year, month); break;
    case 1: MonthForward(year, month); break;
    case 2: --year; break;
    default: ++year; break;
  }
  TDateTime r = 0;
  // An impossible date is ignored.
  if (year < 100 || year > MaxYear || !TryEncodeDate(Word(year), Word(month), 1, r)) return;
  SetFirstDate(r);
}

void TcxCustomCalendar::SetKind(TcxCalendarKind v) {
  if (kind_ == v) return;
  kind_ = v;
  // DblClick acts only in the date-time kind, so the click styles are switched on just for that
  // kind.
  if (v == ckDateTime) ControlStyle() = ControlStyle() + TControlStyle{csClickEvents, csDoubleClicks};
  else ControlStyle() = ControlStyle() - TControlStyle{csClickEvents, csDoubleClicks};
  LayoutChanged();
}

void TcxCustomCalendar::SetFlat(bool v) {
  if (flat_ == v) return;
  flat_ = v;
  LayoutChanged();
}

void TcxCustomCalendar::SetArrowsForYear(bool v) {
  if (arrowsForYear_ == v) return;
  arrowsForYear_ = v;
  LayoutChanged();
}

void TcxCustomCalendar::SetButtonSet(const TDateButtons& v) {
  if (buttonSet_ == v) return;
  buttonSet_ = v;
  LayoutChanged();
}

void TcxCustomCalendar::SetWeekNumbers(bool v) {
  if (weekNumbers_ == v) return;
  weekNumbers_ = v;
  LayoutChanged();
}

void TcxCustomCalendar::SetTimeFormat(TcxTimeEditTimeFormat v) {
  if (timeEdit_->Properties()->TimeFormat() == v) return;
  timeEdit_->Properties()->SetTimeFormat(v);
  LayoutChanged();
}

void TcxCustomCalendar::SetUse24HourFormat(bool v) {
  if (timeEdit_->Properties()->Use24HourFormat() == v) return;
  timeEdit_->Properties()->SetUse24HourFormat(v);
  LayoutChanged();
}

void TcxCustomCalendar::TimeChanged(TObject*) {
  clock_->SetTime(timeEdit_->Time());
  // Besides the clock, only the line above the month part shows the time, so just the strip down
  // to offset_.Y is repainted. The non-flat look leaves its one-pixel edge out.
  TRect r(0, 0, ClientWidth(), offset_.Y);
  if (!flat_) r = TRect(1, 1, ClientWidth() - 1, offset_.Y);
  InvalidateRect(Handle(), &r, FALSE);
}

// Stops both repeat timers before closing the list, so no later tick scrolls a hidden calendar.
// The reason is ignored here; TcxPopupCalendar passes it on to its event.
void TcxCustomCalendar::HidePopups(Integer) {
  arrowTimer_->SetEnabled(false);
  if (monthList_->Timer()) monthList_->Timer()->SetEnabled(false);
  if (monthList_->Visible()) monthList_->CloseList();
}

void TcxCustomCalendar::ButtonClick(TObject* sender) {
  auto* b = dynamic_cast<TcxButton*>(sender);
  if (!b) return;
  TDateTime d = NoDateValue;
  switch (TCalendarButton(b->Tag())) {
    case btnClear: d = NoDateValue; break;
    case btnNow: d = Now(); break;
    // The time carries the date's sign because the fraction of a negative TDateTime counts away
    // from zero: day -2 at 06:00 is -2.25, not -1.75.
    case btnToday: d = Date() + DateSign(Date()) * clock_->Time(); break;
    case btnOk: d = selectDate_ + DateSign(selectDate_) * clock_->Time(); break;
  }
  // Clock and time edit take the new value's time before the selection changes, so all three agree
  // when the event fires.
  clock_->SetTime(std::fabs(TimeFractionOf(d)));
  timeEdit_->SetTime(clock_->Time());
  SetSelectDate(d);
  FireDateTimeChanged();
  // Its handler may have freed the calendar's edit (and the calendar with it).
  if (IsFreed()) return;
  HidePopups(4);
}

// ---- calendar painting ---------------------------------------------------------------------------------

String TcxCustomCalendar::MonthYearText() {
  Word y = 0, m = 0, d = 0;
  DecodeDate(firstDate_, y, m, d);
  return FormatSettings.LongMonthNames[size_t(m - 1)] + " " + IntToStr(y);
}

void TcxCustomCalendar::PaintDateTimeLine(TcxCanvas* canvas) {
  const TColor header = IsOffice11() ? CalendarPainter()->CalendarFaceColor() : clBtnFace;
  TRect r = dateTimeRect_;
  FillSolid(canvas, r, header);
  if (!IsOffice11()) {
    if (flat_) FillSolid(canvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnText);
    else canvas->DrawBevelEdge(r, false, true);
  }
  String text;
  if (selectDate_ != NoDateValue) {
    // Joins the selected day with the time now in the edit, so the line shows the pending value
    // before OK is pressed. Without a selected date the text stays empty.
    const TDateTime v = std::trunc(selectDate_) + DateSign(selectDate_) * timeEdit_->Time();
    text = DateTimeToStr(v);
  }
  canvas->CurrentFont()->SetColor(clBtnText);
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(text, r, ctfHCenter | ctfVCenter | ctfSingleLine);
  canvas->ExcludeFromClip(r);
}

void TcxCustomCalendar::PaintHeader(TcxCanvas* canvas) {
  const TColor header = IsOffice11() ? CalendarPainter()->CalendarFaceColor() : clBtnFace;
  FillSolid(canvas, headerRect_, header);
  for (Integer i = 0; i <= arrowCount_; ++i) {
    const TRect& r = arrowRects_[size_t(i)];
    FillSolid(canvas, r, header);
    TPoint pts[3];
    TcxCustomLookAndFeelPainter::ComputeArrowPoints(r, i % 2 == 0 ? adLeft : adRight, true, 0, pts);
    canvas->CurrentBrush()->SetColor(clBtnText);
    canvas->CurrentPen()->SetColor(clBtnText);
    canvas->DrawPolygon(pts, 3);
  }
  canvas->CurrentBrush()->SetStyle(bsClear);
  Word y = 0, m = 0, d = 0;
  DecodeDate(firstDate_, y, m, d);
  auto text_color = [this](Integer element) { return hotElement_ == element ? HotTrackTextColor() : clBtnText; };
  canvas->CurrentFont()->SetColor(text_color(cheMonth));
  if (arrowsForYear_) {
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(FormatSettings.LongMonthNames[size_t(m - 1)], monthRect_, ctfHCenter | ctfVCenter | ctfSingleLine);
    canvas->CurrentFont()->SetColor(text_color(cheYear));
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(IntToStr(y), yearRect_, ctfHCenter | ctfVCenter | ctfSingleLine);
  } else {
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(MonthYearText(), monthRect_, ctfHCenter | ctfVCenter | ctfSingleLine);
  }
  if (!flat_) {
    canvas->DrawBevelEdge(headerRect_, false, true);
  } else if (kind_ == ckDateTime) {
    canvas->DrawFrameSides(headerRect_, IsOffice11() ? Color() : clBtnShadow);
  } else if (IsOffice11()) {
    canvas->DrawFrameSides(TRect(headerRect_.Left - 2, headerRect_.Top - 2, headerRect_.Right + 2, headerRect_.Bottom + 1),
                           Color(), 2);
  } else {
    FillSolid(canvas, TRect(headerRect_.Left, headerRect_.Bottom - 1, headerRect_.Right, headerRect_.Bottom), clBtnText);
  }
  canvas->ExcludeFromClip(headerRect_);
}

void TcxCustomCalendar::PaintDays(TcxCanvas* canvas) {
  const TRect& g = daysRect_;
  FillSolid(canvas, g, Color());
  // The lowest two pixel rows of the name area hold a dark line and a light one, ending right
  // above the first row of days.
  const Integer line_y = g.Top + dayNameHeight_ - 2;
  const TRect first = DayCellRect(0, 0);
  FillSolid(canvas, TRect(first.Left, line_y, first.Left + 7 * colWidth_, line_y + 1), clBtnShadow);
  FillSolid(canvas, TRect(first.Left, line_y + 1, first.Left + 7 * colWidth_, line_y + 2), clWindow);
  if (kind_ == ckDate && HasButtonsBand())
    FillSolid(canvas, TRect(first.Left, g.Bottom - 1, first.Left + 7 * colWidth_, g.Bottom), clBtnShadow);
  if (weekNumbers_) {
    // Puts the separator 2 pixels before the first day column, inside the 5 extra pixels of the
    // week part.
    const Integer x = g.Left + sideWidth_ + weekNumberWidth_ + 3;
    FillSolid(canvas, TRect(x, first.Top, x + 1, first.Top + 6 * rowHeight_), clBtnShadow);
  }
  canvas->CurrentBrush()->SetStyle(bsClear);
  const Integer start = GlobalFormatController()->FirstDayOfWeek();
  for (Integer c = 0; c < 7; ++c) {
    // ShortDayNames begins with Sunday. If the week starts on Monday (start = 1), column 6 gives
    // (6 + 1) % 7 = 0, which is Sunday.
    const Integer weekday = (c + start) % 7;  // 0 Sunday
    const String name = FormatSettings.ShortDayNames[size_t(weekday)];
    // The name is split into whole characters first, so a character of several code units is not
    // cut. Mirrored scripts use the last character, and an empty name leaves the heading blank.
    const std::u32string chars = ToMaskChars(name);
    String letter;
    if (!chars.empty())
      letter = FromMaskChars(std::u32string(1, IsMirroredScriptText(Font()->Charset(), name) ? chars.back() : chars.front()));
    TRect cell(first.Left + c * colWidth_, g.Top, first.Left + (c + 1) * colWidth_ - 3, g.Top + dayNameHeight_ - 2);
    canvas->CurrentFont()->SetColor(clWindowText);
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(letter, cell, ctfRight | ctfVCenter | ctfSingleLine);
  }
  TcxCustomLookAndFeelPainterClass painter = CalendarPainter();
  const TDateTime today = Date();
  // With nothing selected, today is highlighted, the same day KeyDown then starts from. The time
  // is cut off because cells hold whole days.
  const TDateTime selected = selectDate_ == NoDateValue ? today : std::trunc(selectDate_);
  Word fy = 0, fm = 0, fd = 0;
  DecodeDate(firstDate_, fy, fm, fd);
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 7; ++c) {
      const TDateTime d = CalendarCellDate(firstDate_, c, r);
      if (!IsCalendarDateSupported(d) || d < MinDateValue) continue;
      TRect cell = DayCellRect(c, r);
      if (d == today) {
        canvas->DrawFrameSides(cell, clMaroon);
        // The cell shrinks by one pixel on each side, so the selection fill below cannot paint
        // over today's frame.
        cell = GrowRect(cell, -1, -1);
      }
      Word y = 0, m = 0, day = 0;
      DecodeDate(d, y, m, day);
      // Comparing the month number alone is enough, since 42 days cannot reach the same month of
      // another year.
      TColor text = m == fm ? clWindowText : clGrayText;
      if (d == selected) {
        FillSolid(canvas, cell, painter->CalendarSelectedDayColor());
        text = painter->CalendarSelectedDayTextColor();
      }
      canvas->CurrentFont()->SetColor(text);
      TRect t = cell;
      // The same 3-pixel right margin as in the day name cells, so numbers and letters line up.
      t.Right -= 3;
      canvas->CurrentBrush()->SetStyle(bsClear);
      canvas->OutputText(IntToStr(day), t, ctfRight | ctfVCenter | ctfSingleLine);
    }
  PaintWeekNumbers(canvas);
  canvas->ExcludeFromClip(g);
}

void TcxCustomCalendar::PaintWeekNumbers(TcxCanvas* canvas) {
  if (!weekNumbers_) return;
  TFont* font = canvas->CurrentFont();
  const Integer size = font->Size();
  // The size is changed on the canvas's own font, so it has to be put back after the loop or later
  // text would be drawn small.
  font->SetSize(MulDiv(size, 2, 3));
  auto* controller = GlobalFormatController();
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->CurrentFont()->SetColor(clWindowText);
  for (Integer r = 0; r < 6; ++r) {
    // A row gets the week number of the date in its first column.
    const TDateTime d = CalendarCellDate(firstDate_, 0, r);
    if (!IsCalendarDateSupported(d) || d < MinDateValue) continue;
    const TRect cell = DayCellRect(0, r);
    const TRect area(daysRect_.Left + sideWidth_, cell.Top, daysRect_.Left + sideWidth_ + weekNumberWidth_, cell.Bottom);
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(IntToStr(WeekNumber(controller->FirstDayOfWeek(), controller->WeekNumberingRule(), d)), area,
                       ctfRight | ctfVCenter | ctfSingleLine);
  }
  font->SetSize(size);
}

void TcxCustomCalendar::PaintButtonsBand(TcxCanvas* canvas) {
  if (kind_ != ckDateTime) return;
  const TRect band = ButtonsBandRect();
  FillSolid(canvas, TRect(band.Left, band.Top, band.Right, band.Top + 1), clBtnText);
  if (!flat_) canvas->DrawBevelEdge(band, false, true);
  FillSolid(canvas, TRect(band.Left, band.Top + 1, band.Right, band.Bottom), Color());
  // With the band out of the clip region, the fill of the whole client area covers only what is
  // still unpainted, such as the margins and the time panel. The dividing line comes afterwards so
  // that it stays visible.
  canvas->ExcludeFromClip(band);
  FillSolid(canvas, ClientRect(), Color());
  const Integer x = daysRect_.Right + colWidth_ / 2;
  FillSolid(canvas, TRect(x, daysRect_.Top, x + 1, timeEdit_->BoundsRect().Bottom), clBtnShadow);
}

void TcxCustomCalendar::Paint() {
  TcxCanvas* canvas = Canvas();
  // Until the first layout there are no usable rectangles, so only the background is painted.
  if (colWidth_ <= 0) {
    FillSolid(canvas, ClientRect(), Color());
    return;
  }
  canvas->ApplyFont(Font());
  // The parts paint from top to bottom, and each removes its area from the clip region, so the
  // last background fill cannot overwrite them. Popping the state gives the full clip back.
  canvas->PushDeviceState();
  if (kind_ == ckDateTime) PaintDateTimeLine(canvas);
  PaintHeader(canvas);
  PaintDays(canvas);
  if (kind_ == ckDateTime) PaintButtonsBand(canvas);
  else FillSolid(canvas, ClientRect(), Color());
  canvas->PopDeviceState();
}

// ---- calendar mouse and keys -----------------------------------------------------------------------------

Integer TcxCustomCalendar::ArrowAt(const TPoint& p) {
  // Returns the arrow's index, which ScrollMonth accepts directly, or -1 when the point is on
  // none.
  for (Integer i = 0; i <= arrowCount_; ++i)
    if (arrowRects_[size_t(i)].Contains(p)) return i;
  return -1;
}

void TcxCustomCalendar::SetHotElement(Integer e) {
  if (hotElement_ == e) return;
  auto rect_of = [this](Integer element) { return element == cheMonth ? monthRect_ : element == cheYear ? yearRect_ : TRect(); };
  const TRect old_rect = rect_of(hotElement_), new_rect = rect_of(e);
  if (HandleAllocated()) {
    InvalidateRect(Handle(), &old_rect, FALSE);
    InvalidateRect(Handle(), &new_rect, FALSE);
  }
  // The cursor is saved when leaving the neutral state and restored on return to it. Moving
  // straight from month to year keeps the first saved cursor.
  if (hotElement_ == cheNone) savedCursor_ = Screen->Cursor();
  else if (e == cheNone) Screen->SetCursor(savedCursor_);
  hotElement_ = e;
}

void TcxCustomCalendar::UpdateHotElement() {
  Integer e = cheNone;
  if (HandleAllocated() && TracksHotElement()) {
    TPoint p;
    // Reads the real cursor position instead of taking coordinates, so NotifyMouseLeave can use
    // this method too.
    QueryCursorPos(p);
    p = ScreenToClient(p);
    if (monthRect_.Contains(p)) e = cheMonth;
    else if (arrowsForYear_ && yearRect_.Contains(p)) e = cheYear;
  }
  SetHotElement(e);
}

void TcxCustomCalendar::NotifyMouseLeave(TControl* control) {
  TcxControl::NotifyMouseLeave(control);
  UpdateHotElement();
}

void TcxCustomCalendar::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseDown(button, shift, x, y);
  if (IsFreed() || button != mbLeft) return;
  UpdateHotElement();
  const TPoint p(x, y);
  const TDateTime d = DateAtPoint(p);
  if (d != NoDateValue) {
    SelectDateInternal(false, d);
    return;
  }
  const Integer arrow = ArrowAt(p);
  if (arrow >= 0) {
    timerArrow_ = arrow;
    // The first step happens at once; the timer then repeats until MouseUp switches it off.
    ScrollMonth(arrow);
    arrowTimer_->SetEnabled(true);
    return;
  }
  if (monthRect_.Contains(p)) monthList_->ShowList();
}

void TcxCustomCalendar::ArrowTimerTick(TObject*) {
  TPoint p;
  QueryCursorPos(p);
  // The arrow is looked up again on each tick, so sliding to another arrow changes the step, and
  // leaving the arrows only pauses the scrolling.
  const Integer arrow = ArrowAt(ScreenToClient(p));
  if (arrow >= 0) ScrollMonth(arrow);
}

void TcxCustomCalendar::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseMove(shift, x, y);
  UpdateHotElement();
  // While an arrow is being held, dragging across the grid must not select days.
  if (arrowTimer_->Enabled()) return;
  if (shift.Contains(ssLeft)) {
    const TDateTime d = DateAtPoint(TPoint(x, y));
    if (d != NoDateValue) SelectDateInternal(false, d);
  }
}

void TcxCustomCalendar::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseUp(button, shift, x, y);
  if (IsFreed()) return;
  // This release only ends arrow scrolling. Returning here keeps it from closing the popup or
  // changing the month.
  if (arrowTimer_->Enabled()) {
    arrowTimer_->SetEnabled(false);
    return;
  }
  if (button != mbLeft) return;
  const TPoint p(x, y);
  if (kind_ == ckDate) {
    if (ClientRect().Contains(p) && !monthRect_.Contains(p) && !yearRect_.Contains(p)) {
      // The hit is tested before HidePopups runs, because the hide event may free the calendar. In
      // the date kind a release on an empty part still closes, but only one on a day reports a
      // change.
      const bool on_day = DateAtPoint(p) != NoDateValue;
      HidePopups(4);
      if (!IsFreed() && on_day) FireDateTimeChanged();
    }
  } else if (selectDate_ != NoDateValue) {
    // The date-time calendar stays open, and only now, with the drag over, moves to the month of
    // the chosen day.
    SetFirstDate(std::trunc(selectDate_));
  }
}

void TcxCustomCalendar::DblClick() {
  TcxControl::DblClick();
  if (IsFreed() || kind_ != ckDateTime) return;
  TPoint p;
  QueryCursorPos(p);
  const TDateTime d = DateAtPoint(ScreenToClient(p));
  if (d == NoDateValue) return;
  // Here a double click on a day is the quick way to choose and close, since a single click in
  // this kind leaves the popup open.
  SelectDateInternal(false, d);
  HidePopups(4);
  if (!IsFreed()) FireDateTimeChanged();
}

bool TcxCustomCalendar::DoMouseWheel(TShiftState shift, Integer delta, TPoint mouse_pos) {
  if (TcxControl::DoMouseWheel(shift, delta, mouse_pos)) return true;
  if (monthList_->Visible()) return false;
  const TPoint p = ScreenToClient(mouse_pos);
  // Turning the wheel forward goes back in time, with the same indexes as the arrows. Elsewhere
  // the result is false, so the wheel message counts as not handled.
  if (monthRect_.Contains(p)) ScrollMonth(delta > 0 ? 0 : 1);
  else if (arrowsForYear_ && yearRect_.Contains(p)) ScrollMonth(delta > 0 ? 2 : 3);
  else return false;
  return true;
}

void TcxCustomCalendar::KeyDown(Word& key, TShiftState shift) {
  TDateTime d = 0;
  const TDateTime from = selectDate_ == NoDateValue ? Date() : selectDate_;
  // Most keys are not range-checked by CalendarKeyDate, so a step past either end is dropped here.
  // key keeps its value, so the inherited handler still sees it.
  if (CalendarKeyDate(from, key, shift, d) && IsCalendarDateSupported(d) && d >= MinDateValue) SetSelectDate(d);
  TcxControl::KeyDown(key, shift);
}

// ---- popup calendar --------------------------------------------------------------------------------------

void TcxPopupCalendar::HidePopups(Integer reason) {
  // Timers and month list are dealt with before the event, whose handler may free the calendar.
  TcxCustomCalendar::HidePopups(reason);
  if (OnHidePopup) OnHidePopup(this, reason);
}

void TcxPopupCalendar::KeyDown(Word& key, TShiftState shift) {
  // The inherited call takes key by reference and may change it, so the switch works on a copy.
  const Word k = key;
  TcxCustomCalendar::KeyDown(key, shift);
  if (IsFreed()) return;
  switch (k) {
    case VK_TAB:
      // Tab leaves the popup only in the date kind: the value is posted if wanted, then the key
      // goes to the owner as a fresh copy.
      if (Kind() == ckDate) {
        if (PostPopupValueOnTab) FireDateTimeChanged();
        if (!IsFreed() && OnOwnerKeyDown) {
          Word tab = VK_TAB;
          OnOwnerKeyDown(tab, shift);
        }
      }
      break;
    case VK_RETURN:
      // While the month list is open, Enter does not accept the date.
      if (!MonthList()->Visible()) {
        HidePopups(4);
        if (!IsFreed()) FireDateTimeChanged();
      }
      break;
    case VK_ESCAPE:
      // Escape first closes just the twelve-month list and leaves the calendar open. A list with
      // years goes together with the popup, through the inherited HidePopups.
      if (MonthList()->Visible() && !MonthList()->ShowsYears()) MonthList()->CloseList();
      else HidePopups(3);
      break;
    case VK_UP:
    case VK_DOWN:
      if (shift.Contains(ssAlt)) HidePopups(2);
      break;
    case VK_F4:
      // Alt+F4 is left alone because it is the system's key for closing a window.
      if (!shift.Contains(ssAlt)) HidePopups(2);
      break;
    default:
      break;
  }
}

void TcxPopupCalendar::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomCalendar::MouseMove(shift, x, y);
  // Dragging out of the calendar brings the owner's date back as the selection; dragging in again
  // selects the day under the mouse. An arrow being held is left out of this.
  if (shift.Contains(ssLeft) && !ClientRect().Contains(TPoint(x, y)) && !ArrowTimer()->Enabled() && OwnerDate) {
    SelectDateInternal(false, OwnerDate());
    Invalidate();
  }
}

// ---- month list -----------------------------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS(TMonthListBox)

TMonthListBox::TMonthListBox(TcxCustomCalendar* calendar) : TcxCustomPopupWindow(calendar), calendar_(calendar) {
  SetTakesFocus(false);
  SetFrameStyle(2);
  // This timer has no owner either, so the list's destructor frees it.
  timer_ = new TcxTimer(nullptr);
  timer_->SetEnabled(false);
  timer_->SetInterval(200);
  timer_->SetOnTimer([this](TObject* sender) { ScrollStep(sender); });
  ControlStyle() = ControlStyle() + TControlStyle{csCaptureMouse, csOpaque};
}

TMonthListBox::~TMonthListBox() {
  FreeAndNil(timer_);
}

void TMonthListBox::CreateParams(TCreateParams& params) {
  TcxCustomPopupWindow::CreateParams(params);
  // CS_SAVEBITS lets Windows keep the pixels under this short-lived window and put them back
  // without a repaint.
  params.WindowClassStyle |= CS_SAVEBITS;
}

// Chooses between two lists: one of seven months with their years, which scrolls and picks on
// mouse release, and a fixed one of twelve month names, which picks on a click.
bool TMonthListBox::ShowsYears() { return !calendar_->ArrowsForYear() || calendar_->YearsInMonthList(); }

// Counts months from the month shown when the list opened. With a base of March 2024 and topIndex_
// -3, index 0 is December 2023. Indexes just outside the list are valid too; ScrollStep uses them
// to look ahead.
void TMonthListBox::ItemMonth(Integer index, Integer& year, Integer& month) const {
  year = baseYear_;
  month = baseMonth_;
  MoveMonths(year, month, topIndex_ + index);
}

void TMonthListBox::ShowList() {
  if (Visible()) return;
  const bool years = ShowsYears();
  if (years) ControlStyle() = ControlStyle() - TControlStyle{csClickEvents};
  else ControlStyle() = ControlStyle() + TControlStyle{csClickEvents};
  itemCount_ = years ? 7 : 12;
  SetFont(calendar_->Font());
  itemHeight_ = calendar_->HeaderHeight() - 2;
  Word y = 0, m = 0, d = 0;
  DecodeDate(calendar_->FirstDate(), y, m, d);
  baseYear_ = y;
  baseMonth_ = m;
  // Starting three months back puts the current month in the middle of seven rows. The other list
  // starts in January: for March, 1 - 3 = -2.
  topIndex_ = years ? -3 : 1 - Integer(m);
  itemIndex_ = -1;
  const Integer w = 6 * calendar_->ColumnWidth() + 2, h = itemCount_ * itemHeight_ + 2;
  const TRect text = calendar_->MonthTextRect();
  const TPoint center = calendar_->ClientToScreen(TPoint((text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2));
  SetAnchorBounds(TRect(center.X - w / 2, center.Y - h / 2, center.X - w / 2 + w, center.Y - h / 2 + h));
  SetBounds(center.X - w / 2, center.Y - h / 2, w, h);
  SetTopmostWithOwner(true);
  ShowPopup(nullptr);
  // The mouse button that opened the list is still down. Capture brings moves outside the window,
  // which scroll, and the release, which picks.
  if (Visible() && years && HandleAllocated()) SetCapture(Handle());
}

void TMonthListBox::CloseList() { ClosePopup(); }

void TMonthListBox::FireClosed() {
  // Capture is given up only if this list holds it, so another window's capture is not disturbed.
  if (GetCapture() == Handle()) ReleaseCapture();
  timer_->SetEnabled(false);
  if (ShowsYears() && itemIndex_ >= 0) {
    Integer y = 0, m = 0;
    // The month is worked out before the index is cleared, and the index is cleared before the
    // calendar changes, so a repeated close cannot apply the pick twice.
    ItemMonth(itemIndex_, y, m);
    itemIndex_ = -1;
    calendar_->SetFirstDate(EncodeDate(Word(y), Word(m), 1));
  }
  TcxCustomPopupWindow::FireClosed();
}

void TMonthListBox::SetItemIndex(Integer v) {
  if (itemIndex_ == v) return;
  itemIndex_ = v;
  Invalidate();
}

void TMonthListBox::Paint() {
  TcxCanvas* canvas = FormCanvas();
  if (!canvas) return;
  const TRect client = ClientRect();
  canvas->DrawFrameSides(client, clBlack);
  canvas->ApplyFont(Font());
  canvas->CurrentBrush()->SetStyle(bsClear);
  const bool years = ShowsYears();
  for (Integer i = 0; i < itemCount_; ++i) {
    const TRect r(1, 1 + i * itemHeight_, client.Right - 1, 1 + (i + 1) * itemHeight_);
    Integer y = 0, m = 0;
    ItemMonth(i, y, m);
    const bool hot = i == itemIndex_;
    FillSolid(canvas, r, hot ? clWindowText : calendar_->Color());
    // Months outside the supported years keep their row but stay blank; MouseMove refuses to
    // highlight them.
    if (y < 100 || y > MaxYear) continue;
    String text = FormatSettings.LongMonthNames[size_t(m - 1)];
    if (years) text += " " + IntToStr(y);
    canvas->CurrentFont()->SetColor(hot ? calendar_->Color() : clWindowText);
    canvas->CurrentBrush()->SetStyle(bsClear);
    canvas->OutputText(text, r, ctfHCenter | ctfVCenter | ctfSingleLine);
  }
}

void TMonthListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomPopupWindow::MouseMove(shift, x, y);
  const TRect client = ClientRect();
  if (client.Contains(TPoint(x, y))) {
    timer_->SetEnabled(false);
    // The 1 is the frame. Points on the frame count to the nearest row: with rows of 15 and seven
    // items, y = 0 gives row 0, and y = 106 gives 105 / 15 = 7, cut back to 6.
    Integer index = itemHeight_ > 0 ? (y - 1) / itemHeight_ : -1;
    if (index >= itemCount_) index = itemCount_ - 1;
    Integer yy = 0, m = 0;
    ItemMonth(index, yy, m);
    SetItemIndex(yy < 100 || yy > MaxYear ? -1 : index);
    return;
  }
  SetItemIndex(-1);
  // Beside the list, at the height of its rows, nothing is highlighted and scrolling stops.
  if (y >= 0 && y < client.Height()) {
    timer_->SetEnabled(false);
    return;
  }
  const Integer distance = y < 0 ? y : y + 1 - client.Height();
  scrollDirection_ = distance < 0 ? -1 : 1;
  // Each further row height away speeds up the scrolling, up to the fourth step. With rows of 15,
  // a distance of 20 gives n = 1 and 250 milliseconds, and 45 or more gives 50.
  const Integer n = std::min<Integer>(3, std::abs(distance) / std::max<Integer>(1, itemHeight_));
  static constexpr Cardinal intervals[4] = {500, 250, 100, 50};
  timer_->SetInterval(intervals[n]);
  timer_->SetEnabled(true);
}

void TMonthListBox::ScrollStep(TObject*) {
  Integer y = 0, m = 0;
  if (scrollDirection_ < 0) {
    // Looks at the month that would come into view and stays put if its year is out of range, so
    // the list cannot scroll past the supported years.
    ItemMonth(-1, y, m);
    if (y < 100) return;
  } else {
    ItemMonth(itemCount_, y, m);
    if (y > MaxYear) return;
  }
  topIndex_ += scrollDirection_;
  Invalidate();
}

void TMonthListBox::Click() {
  TcxCustomPopupWindow::Click();
  if (ShowsYears()) return;
  const Integer index = itemIndex_;
  // The index is copied and cleared before closing. Base month and top index stay as they are, so
  // ItemMonth still finds the clicked month afterwards.
  itemIndex_ = -1;
  CloseList();
  if (index >= 0) {
    Integer y = 0, m = 0;
    ItemMonth(index, y, m);
    calendar_->SetFirstDate(EncodeDate(Word(y), Word(m), 1));
  }
}

void TMonthListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomPopupWindow::MouseUp(button, shift, x, y);
  // Releasing the button closes the list with years, and FireClosed applies the highlighted month.
  // Outside the rows nothing is highlighted, so the release there cancels.
  if (!IsFreed() && ShowsYears()) CloseList();
}

}  // namespace korvan
