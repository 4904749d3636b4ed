// The chart view's value scale, layout, painting, hit tests, the view info class getter, the
// image rendering and the unit start.
#include "grid/cxGrid.h"
#include "gridviews/internal/cxGridChartViewInfo.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "rtl/Finally.h"
#include "rtl/Math.h"
#include "rtl/Variants.h"

namespace korvan {

// Lays out, paints and hit-tests a chart view made of a title, a legend and a column or bar
// diagram. A calculation rebuilds the parts, cuts the title and then the legend from the client
// area and gives the rest to the diagram, which reads the data, picks a value scale, reserves
// margins for labels and turns marks and values into pixels. Inside the diagram, painting runs
// front to back: what is drawn early is excluded from the clip, and later fills go round it. Image
// rendering runs the same layout and painting on a bitmap. The unit start registers the view and
// the painter factories.
KORVAN_IMPLEMENT_CLASS(TcxGridChartTitleHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendItemHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartValueHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartDiagramHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartHistogramPlotHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartHistogramAxisHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartHistogramCategoryAxisTitleHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridChartHistogramValueAxisTitleHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartPartViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartTitleViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartTitleViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramAxisTitleViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramLegendViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramCategoryAxisTitleViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramValueAxisTitleViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramTickMarkLabelsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagramValueViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramValueViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagramValueCaptionViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagramViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridChartViewInfo)

// ---- value scale ---------------------------------------------------------------------------------

namespace {

// Relative tolerance of the step search and of whole-number tests.
constexpr double kRelTol = 1e-9;

// The tolerance is absolute up to 1 and grows with x beyond it, so a quotient such as 0.3 / 0.1,
// which comes out as 2.9999999999999996, still counts as whole.
bool NearlyWhole(double x) { return std::fabs(x - std::round(x)) <= kRelTol * std::max(1.0, std::fabs(x)); }

// Repeated multiplication keeps powers up to 10^22 exact in a double. The sign of e is dropped
// here; StepValue deals with it by dividing.
double Pow10(Integer e) {
  double p = 1;
  for (Integer i = 0; i < std::abs(e); ++i) p *= 10;
  return p;
}

// m x 10^e, divided for negative e so that 5 x 10^-2 is the double nearest 0.05.
double StepValue(Integer m, Integer e) { return e >= 0 ? m * Pow10(e) : m / Pow10(-e); }

}  // namespace

// Finds the smallest step of 1, 2 or 5 times a power of ten that is greater than a tenth of the
// range, so the range spans fewer than ten steps. For 0 to 95 a tenth is 9.5 and the step is 10.
// For 0 to 100 a tenth is 10, which is not greater than itself, so the step is 20. With
// integerOnly the step is at least 1. An empty range gives 0, which callers must read as no step.
double GridChartValueStep(double min, double max, bool integerOnly) {
  double a = (max - min) / 10;
  // Written as a negation so that a NaN range also returns 0 instead of reaching the logarithm.
  if (!(a > 0)) return 0;
  Integer e = Integer(std::floor(std::log10(a)));
  // The search below only moves upwards, so it has to start at a power of ten not above a;
  // starting higher would miss smaller steps that fit.
  if (StepValue(1, e) > a * (1 + kRelTol)) --e;  // log10 rounded up at a power of ten
  // Starting at 10^0 keeps the marks on whole numbers: for a range of 0 to 3 the step becomes 1
  // instead of 0.5.
  if (e < 0 && integerOnly) e = 0;
  static const Integer multipliers[3] = {1, 2, 5};
  for (;; ++e)
    for (Integer m : multipliers) {
      double step = StepValue(m, e);
      // The tolerance treats a step that differs from a by rounding only as equal to it, and an
      // equal step is refused.
      if (step > a * (1 + kRelTol)) return step;
    }
}

// Builds an axis that contains 0, because values are drawn from the zero line, and whose ends are
// multiples of the step. An end that already falls on a multiple gets one more step of room,
// unless it is 0: data from 0 to 100 with step 20 gives an axis of 0 to 120, while 0 to 95 with
// step 10 is rounded up to 100.
TcxGridChartValueScale GridChartValueScale(double min, double max, bool integerOnly) {
  TcxGridChartValueScale s;
  s.Min = std::min(min, 0.0);
  s.Max = std::max(max, 0.0);
  s.Step = GridChartValueStep(s.Min, s.Max, integerOnly);
  if (s.Step > 0) {
    double lo = s.Min / s.Step, hi = s.Max / s.Step;
    // The whole-number test comes before floor and ceil because a quotient a hair off a whole
    // number would otherwise gain or miss a step through rounding alone.
    double kLo = NearlyWhole(lo) ? std::round(lo) - (s.Min != 0 ? 1 : 0) : std::floor(lo);
    double kHi = NearlyWhole(hi) ? std::round(hi) + (s.Max != 0 ? 1 : 0) : std::ceil(hi);
    s.AxisMin = kLo * s.Step;
    s.AxisMax = kHi * s.Step;
  } else {
    s.AxisMin = s.Min;
    s.AxisMax = s.Max;
  }
  // When all values are 0 both ends are 0. Widening the axis to 0 to 1 keeps the range that
  // ValueToPixel divides by above zero. Step stays 0 in that case, so there are no value marks.
  if (s.AxisMax - s.AxisMin <= 0) s.AxisMax = s.AxisMin + 1;
  return s;
}

// Counts the marks including both ends: an axis of 0 to 120 with step 20 has 120 / 20 + 1 = 7. The
// quotient is rounded, not truncated, since it can come out just below a whole number.
Integer TcxGridChartValueScale::MarkCount() const {
  if (Step <= 0) return 0;
  return Integer(std::llround((AxisMax - AxisMin) / Step)) + 1;
}

// ---- helpers ----------------------------------------------------------------------------------------

namespace {

// Measuring and drawing both take the font from here, so a style without a font is measured with
// the same font its text is painted in. Keep the two in step, as the layout relies on the measured
// sizes.
TFont* FontOf(const TcxStyleParams& params) { return params.Font ? params.Font : LazyScreenCanvas()->CurrentFont(); }
Integer TextWidth(const TcxStyleParams& params, const String& s) {
  return s.empty() ? 0 : MeasureTextWidthInFont(FontOf(params), s);
}
Integer LineHeight(const TcxStyleParams& params) { return MeasureTextHeightInFont(FontOf(params), "Qq"); }

// A line or tick as a one-pixel-wide rectangle: filled, then kept out of later fills.
void PaintLine(TcxCanvas* canvas, const TRect& r, TColor color) {
  // ValueAxisLine returns an empty rectangle when there are no category marks; nothing is filled
  // or excluded for it.
  if (r.IsEmpty()) return;
  canvas->FillRectColor(r, color);
  canvas->ExcludeFromClip(r);
}

// Aligns a part of the given size inside [a, b).
Integer AlignIn(Integer a, Integer b, Integer size, TcxGridChartPartAlignment alignment) {
  // The size is not limited to the space: a part of 120 centred in 0 to 100 starts at -10 and
  // sticks out equally on both sides.
  switch (alignment) {
    case cpaStart: return a;
    case cpaEnd: return b - size;
    default: return (a + b - size) / 2;
  }
}

// Draws a title's text, rotated upwards when vertical.
void DrawTitleText(TcxCanvas* canvas, TcxCustomGridChartTitleViewInfo* info) {
  String text = info->Text;
  if (text.empty()) return;
  canvas->ApplyFont(FontOf(info->Params));
  canvas->CurrentFont()->SetColor(info->Params.TextColor);
  // A clear brush leaves what is already painted behind the letters. The solid style is set again
  // at the end for the fills that follow on the same canvas.
  canvas->CurrentBrush()->SetStyle(bsClear);
  TRect r = info->Bounds;
  // For turned text, y is the lower end and the text covers the w pixels above it. With Top 100,
  // Bottom 300 and w 80, start alignment gives y 180 and covers 100 to 180, end gives 300 and
  // covers 220 to 300, and centre gives 240 and covers 160 to 240. Across the axis, x centres one
  // line height in the bounds.
  if (info->IsVertical()) {
    Integer w = TextWidth(info->Params, text), h = LineHeight(info->Params);
    Integer x = (r.Left + r.Right - h) / 2;
    // Along the axis: start at the top, the text running upwards from its bottom end.
    Integer y = info->GetAlignment() == cpaStart ? r.Top + w
                : info->GetAlignment() == cpaEnd  ? r.Bottom
                                                  : (r.Top + r.Bottom + w) / 2;
    canvas->RotateFont(90);
    canvas->OutputText(text, TRect(x, y, x + w, y + h), ctfLeft | ctfTop | ctfSingleLine | ctfNoClip);
    // The angle belongs to the canvas font, so it is set back before another part draws with the
    // same canvas.
    canvas->RotateFont(0);
  } else {
    TcxTextFlags horz = info->GetAlignment() == cpaStart ? ctfLeft : info->GetAlignment() == cpaEnd ? ctfRight : ctfHCenter;
    canvas->OutputText(text, r, horz | ctfVCenter | ctfSingleLine | ctfNoClip);
  }
  canvas->CurrentBrush()->SetStyle(bsSolid);
}

}  // namespace

// ---- painters ----------------------------------------------------------------------------------------

class TcxGridChartTitlePainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartTitlePainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* info = static_cast<TcxCustomGridChartTitleViewInfo*>(ViewInfo());
    // Axis titles ask for clNone and so are written straight onto the background the diagram has
    // painted, while the chart title normally has a colour of its own or that of the view.
    if (info->Params.Color != clDefault && info->Params.Color != clNone) Canvas()->FillRectColor(info->Bounds, info->Params.Color);
    DrawTitleText(Canvas(), info);
  }
};

// Fills the legend's content area first and then lets the items paint themselves over it; the
// other order would wipe out the items.
class TcxGridChartLegendPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartLegendPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* info = static_cast<TcxGridChartLegendViewInfo*>(ViewInfo());
    DrawBackground(info->ContentBounds());
    for (Integer i = 0; i < info->ItemCount(); ++i) info->Items(i)->Paint(Canvas());
  }
};

// Draws the colour key and the text from rectangles worked out on the fly from the item's bounds.
// KeyParams are filled by the item's GetViewParams together with Params, so both belong to the
// same entry.
class TcxGridChartLegendItemPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartLegendItemPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override {
    auto* info = static_cast<TcxGridChartLegendItemViewInfo*>(ViewInfo());
    TRect key = info->KeyBounds();
    Canvas()->FillRectColor(key, info->KeyParams.Color);
    if (info->Legend()->LegendOptions()->GetKeyBorder() == lbSingle) Canvas()->DrawFrameSides(key, info->Params.TextColor);
    Canvas()->ApplyFont(FontOf(info->Params));
    Canvas()->CurrentFont()->SetColor(info->Params.TextColor);
    Canvas()->CurrentBrush()->SetStyle(bsClear);
    Canvas()->OutputText(info->Text, info->TextBounds(), ctfLeft | ctfVCenter | ctfSingleLine | ctfNoClip);
    Canvas()->CurrentBrush()->SetStyle(bsSolid);
  }
};

// Fills a value inside its border and asks to be excluded from the clip afterwards. Without that
// exclusion the grid lines and the plot fill, which the diagram paints later, would cover the
// value.
class TcxGridChartColumnDiagramValuePainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartColumnDiagramValuePainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override { DrawBackground(ViewInfo()->ContentBounds()); }
  bool ExcludeFromClipping() override { return true; }
};

class TcxGridChartColumnDiagramTickMarkLabelsPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartColumnDiagramTickMarkLabelsPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  // The cell counts as visible even when its labels are switched off, because DrawContent also
  // paints the axis title, which does not depend on LabelsShown.
  bool IsVisible() override { return true; }
  void DrawContent() override {
    auto* info = static_cast<TcxGridChartColumnDiagramTickMarkLabelsViewInfo*>(ViewInfo());
    if (info->LabelsShown()) {
      TcxTextFlags horz = !info->IsVertical() ? ctfHCenter : info->Position() == cppLeft ? ctfRight : ctfLeft;
      Canvas()->ApplyFont(FontOf(info->Params));
      Canvas()->CurrentFont()->SetColor(info->Params.TextColor);
      Canvas()->CurrentBrush()->SetStyle(bsClear);
      for (Integer i = 0; i < info->LabelCount(); ++i) {
        TRect r = info->LabelBounds(i);
        // Thins out crowded vertical labels: each drawn label is cut from the clip, and a label
        // that is then not fully visible is left out. With labels 14 pixels high and marks 10
        // pixels apart, the second label overlaps the first and is skipped, the third is drawn,
        // and so on.
        if (info->IsVertical() && !Canvas()->IsRectFullyVisible(r)) continue;
        Canvas()->OutputText(info->LabelText(i), r, horz | ctfVCenter | ctfSingleLine | ctfEndEllipsis | ctfNoClip);
        if (info->IsVertical()) Canvas()->ExcludeFromClip(r);
      }
      Canvas()->CurrentBrush()->SetStyle(bsSolid);
    }
    info->AxisTitle()->Paint(Canvas());
  }
};

// Paints a diagram's values (each excluded from the clip once painted) and, over the whole
// diagram, the value captions.
class TcxGridChartDiagramPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TcxGridChartDiagramPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  TcxGridChartDiagramViewInfo* DiagramInfo() const { return static_cast<TcxGridChartDiagramViewInfo*>(ViewInfo()); }

  // Values are painted in list order, and as each leaves the clip, an earlier value stays in front
  // of a later one that overlaps it.
  void DrawValues() {
    for (Integer i = 0; i < DiagramInfo()->ValueViewInfoCount(); ++i) DiagramInfo()->ValueViewInfo(i)->Paint(Canvas());
  }

  // Captions are painted after the cell itself, when the diagram's content painting has put the
  // clip back, so a caption can lie over its value, over an axis or outside the plot. Where
  // captions overlap the earlier one stays on top, and a caption that is completely hidden is
  // skipped.
  void Paint() override {
    TcxCustomGridCellPainter::Paint();
    TcxGridChartDiagramViewInfo* info = DiagramInfo();
    for (Integer i = 0; i < info->ValueViewInfoCount(); ++i) {
      TcxGridChartDiagramValueCaptionViewInfo* caption = info->ValueViewInfo(i)->Caption();
      if (!caption->IsCellVisible() || !Canvas()->IsRectPartlyVisible(caption->Bounds)) continue;
      caption->Paint(Canvas());
      Canvas()->ExcludeFromClip(caption->Bounds);
    }
  }
};

class TcxGridChartColumnDiagramPainter : public TcxGridChartDiagramPainter {
  KORVAN_CLASS(TcxGridChartColumnDiagramPainter, TcxGridChartDiagramPainter)
 public:
  using TcxGridChartDiagramPainter::TcxGridChartDiagramPainter;
  TcxGridChartColumnDiagramViewInfo* Info() const { return static_cast<TcxGridChartColumnDiagramViewInfo*>(ViewInfo()); }

  // Paints from front to back: axis lines and tick marks, values, grid lines, plot, and last the
  // diagram's background. Each step is cut from the clip, so axes stay in front of values and
  // values in front of grid lines. Moving a step changes what covers what; moving the plot fill to
  // the start would leave nothing of the plot area for the rest to draw on.
  void DrawContent() override {
    TcxGridChartColumnDiagramViewInfo* info = Info();
    TcxGridChartColumnDiagram* diagram = info->Diagram();
    TcxGridChartColumnDiagramStyles* styles = diagram->ColumnStyles();
    TcxCanvas* canvas = Canvas();
    // The exclusions made below are meant for this block only. The Finally object puts the saved
    // region back on leaving it, also when a custom draw handler throws.
    TcxRegion* saved = canvas->CopyClipRegion();
    {
      Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
      TRect plot = info->PlotBounds();
      bool columns = info->IsCategoryAxisHorizontal();
      // Without values there are no categories to place an axis against, so both axis lines and
      // their tick marks are left out.
      bool hasValues = info->ValueCount() > 0;
      TcxStyleParams p;
      if (diagram->AxisCategory()->Visible() && hasValues) {
        styles->GetParams(TcxGridChartColumnDiagramStyles::dsCategoryAxis, p);
        TRect line = info->CategoryAxisLine();
        PaintLine(canvas, line, p.Color);
        Integer len = info->CategoryTickMarkLength();
        TcxGridChartHistogramTickMarkKind kind = diagram->AxisCategory()->TickMarkKind();
        // For the category axis, inside means towards positive values: up for columns, right for
        // bars. The pixel of the axis line belongs to the tick in each case. For columns with y
        // 200 and len 4, an inside tick covers 196 to 201, an outside one 200 to 205 and a cross
        // 196 to 205.
        bool in = kind == tmkInside || kind == tmkCross, out = kind == tmkOutside || kind == tmkCross;
        for (const auto& m : info->CategoryMarks()) {
          if (columns) {
            Integer y = line.Top, x = m.Position;
            PaintLine(canvas, TRect(x, in ? y - len : y, x + 1, out ? y + 1 + len : y + 1), p.Color);
          } else {
            Integer x = line.Left, y = m.Position;
            PaintLine(canvas, TRect(out ? x - len : x, y, in ? x + 1 + len : x + 1, y + 1), p.Color);
          }
        }
      }
      if (diagram->AxisValue()->Visible() && hasValues) {
        styles->GetParams(TcxGridChartColumnDiagramStyles::dsValueAxis, p);
        TRect line = info->ValueAxisLine();
        PaintLine(canvas, line, p.Color);
        Integer len = info->ValueTickMarkLength();
        TcxGridChartHistogramTickMarkKind kind = diagram->AxisValue()->TickMarkKind();
        TcxGridChartPartPosition pos = diagram->GetValueAxisPosition();
        // Outside is away from the plot: left, right, down or up.
        bool awayNegative = pos == cppLeft || pos == cppTop;
        bool out = kind == tmkOutside || kind == tmkCross, in = kind == tmkInside || kind == tmkCross;
        Integer before = (awayNegative ? out : in) ? len : 0, after = (awayNegative ? in : out) ? len : 0;
        for (const auto& m : info->ValueMarks()) {
          if (columns)
            PaintLine(canvas, TRect(line.Left - before, m.Position, line.Right + after, m.Position + 1), p.Color);
          else
            PaintLine(canvas, TRect(m.Position, line.Top - after, m.Position + 1, line.Bottom + before), p.Color);
        }
      }
      DrawValues();
      // Drawn after the values, so the lines show only where no value, axis or tick has been
      // painted. Category lines come before value lines and stay in front where they cross.
      if (diagram->AxisCategory()->GridLines()) {
        styles->GetParams(TcxGridChartColumnDiagramStyles::dsCategoryGridLines, p);
        for (const auto& m : info->CategoryMarks())
          PaintLine(canvas, columns ? TRect(m.Position, plot.Top, m.Position + 1, plot.Bottom)
                                    : TRect(plot.Left, m.Position, plot.Right, m.Position + 1), p.Color);
      }
      if (diagram->AxisValue()->GridLines()) {
        styles->GetParams(TcxGridChartColumnDiagramStyles::dsValueGridLines, p);
        for (const auto& m : info->ValueMarks())
          PaintLine(canvas, columns ? TRect(plot.Left, m.Position, plot.Right, m.Position + 1)
                                    : TRect(m.Position, plot.Top, m.Position + 1, plot.Bottom), p.Color);
      }
      bool done = false;
      // The values' handlers ran: one may have freed the view.
      if (diagram->HasCustomDrawPlot() && !info->ChartView()->IsFreed()) {
        // The handler gets the canvas set up with the plot's style. If it does not take over the
        // drawing, PlotParams are captured from the canvas before the fill below reads their
        // colour.
        canvas->RestoreViewParams(info->PlotParams);
        done = diagram->DoCustomDrawPlot(canvas, info, plot);
        if (!done) canvas->CaptureViewParams(info->PlotParams);
      }
      if (!done) canvas->FillRectColor(plot, info->PlotParams.Color);
      canvas->ExcludeFromClip(plot);
      // The plot has just been excluded, so this fills only the margins round it, apart from axis
      // and tick pixels that reach into them.
      DrawBackground(info->Bounds);
    }
    // Has to follow the block above: the labels and axis titles go onto the margin background that
    // was filled there, and with the restored clip they are not cut by the exclusions.
    Info()->CategoryLabels()->Paint(canvas);
    Info()->ValueLabels()->Paint(canvas);
  }
};

KORVAN_IMPLEMENT_CLASS(TcxGridChartTitlePainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegendItemPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramValuePainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramTickMarkLabelsPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagramPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramPainter)

template <class P>
static void RegisterChartPainter() {
  // Ties a painter class to a function that creates it for a canvas and a view info. The lambda
  // captures nothing; the concrete type comes in through the template argument.
  RegisterGridCellPainterFactory(P::StaticClass(), [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) { return new P(c, v); });
}

// View infos name their painter through GetPainterClass, so a painter class added to this chart
// needs an entry here as well as its class implementation line.
void RegisterGridChartPainters() {
  RegisterChartPainter<TcxGridChartTitlePainter>();
  RegisterChartPainter<TcxGridChartLegendPainter>();
  RegisterChartPainter<TcxGridChartLegendItemPainter>();
  RegisterChartPainter<TcxGridChartColumnDiagramValuePainter>();
  RegisterChartPainter<TcxGridChartColumnDiagramTickMarkLabelsPainter>();
  RegisterChartPainter<TcxGridChartDiagramPainter>();
  RegisterChartPainter<TcxGridChartColumnDiagramPainter>();
}

// ---- parts ---------------------------------------------------------------------------------------------

TRect TcxCustomGridChartPartViewInfo::CutFrom(TRect& area) {
  // Takes a strip off the side the part is docked to, plus a gap of 10, and returns the part's
  // rectangle aligned along that side. In an area from 10 to 310, a left part 80 wide gets 10 to
  // 90 and the area then starts at 100. A part cut earlier can use the full side, so the order of
  // calls shapes the layout. A hidden part, or one without a position, leaves the area unchanged.
  // Text and style must be ready first because the size depends on them.
  EnsureTextAndParams();
  if (!IsCellVisible()) return TRect();
  Integer w = PartWidth(), h = PartHeight();
  TcxGridChartPartAlignment a = GetAlignment();
  switch (GetPosition()) {
    case cppLeft: case cppRight: {
      bool left = GetPosition() == cppLeft;
      Integer x = left ? area.Left : area.Right - w;
      if (left) area.Left += w + 10; else area.Right -= w + 10;
      Integer y = AlignIn(area.Top, area.Bottom, h, a);
      return TRect(x, y, x + w, y + h);
    }
    case cppTop: case cppBottom: {
      bool top = GetPosition() == cppTop;
      Integer y = top ? area.Top : area.Bottom - h;
      if (top) area.Top += h + 10; else area.Bottom -= h + 10;
      Integer x = AlignIn(area.Left, area.Right, w, a);
      return TRect(x, y, x + w, y + h);
    }
    default:
      return TRect();
  }
}

// Gives the size of the text as if written horizontally; PartWidth and PartHeight swap the two for
// a vertical title. An empty text measures 0 in both directions.
TSize TcxCustomGridChartTitleViewInfo::TextSize() {
  EnsureTextAndParams();
  String text = title_->Text();
  return TSize(TextWidth(Params, text), text.empty() ? 0 : LineHeight(Params));
}

Integer TcxCustomGridChartTitleViewInfo::PartWidth() { return IsVertical() ? TextSize().cy : TextSize().cx; }
Integer TcxCustomGridChartTitleViewInfo::PartHeight() { return IsVertical() ? TextSize().cx : TextSize().cy; }

TcxCustomGridCellPainterClass TcxCustomGridChartTitleViewInfo::GetPainterClass() {
  return TcxGridChartTitlePainter::StaticClass();
}

void TcxGridChartTitleViewInfo::GetViewParams(TcxStyleParams& params) {
  TcxStyleParams bg;
  ChartView()->GetStyles()->GetBackgroundParams(bg);
  ChartView()->GetStyles()->GetParams(TcxGridChartViewStyles::vsTitle, params);
  // A title style without a colour takes the colour of the view's background, so the title's
  // rectangle blends in with its surroundings.
  if (params.Color == clDefault) params.Color = bg.Color;
}

TcxGridChartColumnDiagramAxisTitleViewInfo::TcxGridChartColumnDiagramAxisTitleViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram, TcxGridChartColumnDiagramAxis* axis)
    : TcxCustomGridChartTitleViewInfo(diagram->GridViewInfo(), axis->Title()), diagram_(diagram) {}

void TcxGridChartColumnDiagramAxisTitleViewInfo::GetViewParams(TcxStyleParams& params) {
  diagram_->Diagram()->ColumnStyles()->GetParams(GetStyleIndex(), params);
  // Overrides whatever colour the style holds, so that the title painter does no fill and the
  // diagram's background stays visible behind the text.
  params.Color = clNone;
}

TcxGridChartColumnDiagramCategoryAxisTitleViewInfo::TcxGridChartColumnDiagramCategoryAxisTitleViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram)
    : TcxGridChartColumnDiagramAxisTitleViewInfo(diagram, diagram->Diagram()->AxisCategory()) {}

TClass TcxGridChartColumnDiagramCategoryAxisTitleViewInfo::GetHitTestClass() {
  return TcxGridChartHistogramCategoryAxisTitleHitTest::StaticClass();
}

Integer TcxGridChartColumnDiagramCategoryAxisTitleViewInfo::GetStyleIndex() const {
  return TcxGridChartColumnDiagramStyles::dsCategoryAxisTitle;
}

TcxGridChartColumnDiagramValueAxisTitleViewInfo::TcxGridChartColumnDiagramValueAxisTitleViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram)
    : TcxGridChartColumnDiagramAxisTitleViewInfo(diagram, diagram->Diagram()->AxisValue()) {}

TClass TcxGridChartColumnDiagramValueAxisTitleViewInfo::GetHitTestClass() {
  return TcxGridChartHistogramValueAxisTitleHitTest::StaticClass();
}

Integer TcxGridChartColumnDiagramValueAxisTitleViewInfo::GetStyleIndex() const {
  return TcxGridChartColumnDiagramStyles::dsValueAxisTitle;
}

void TcxGridChartColumnDiagramAxisTitleViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridChartTitleViewInfo::InitHitTest(hitTest);
  // The unchecked cast relies on GetHitTestClass of the derived titles returning a class based on
  // TcxCustomGridChartDiagramHitTest. A new axis title class has to keep to that.
  static_cast<TcxCustomGridChartDiagramHitTest*>(hitTest)->Diagram = diagram_->Diagram();
}

// ---- legend -------------------------------------------------------------------------------------------------

TcxGridChartLegendItemViewInfo::TcxGridChartLegendItemViewInfo(TcxGridChartLegendViewInfo* legend, Integer index)
    : TcxCustomGridViewCellViewInfo(legend->GridViewInfo()), legend_(legend), index_(index) {}

// Turns the place in the list into the number of the series or category shown there. With four
// items in reversed order, place 0 shows number 3. Text, colours and hit tests go through this, so
// they agree on the entry.
Integer TcxGridChartLegendItemViewInfo::ObjectIndex() const {
  return legend_->IsReversed() ? legend_->ItemCount() - 1 - index_ : index_;
}

TSharedString TcxGridChartLegendItemViewInfo::GetText() {
  TcxGridChartView* view = legend_->ChartView();
  if (legend_->ShowsCategories()) return view->GetViewData()->GetCategory(ObjectIndex());
  return view->GetVisibleSeries(ObjectIndex())->GetDisplayText();
}

// Fills two styles at once: params for the text, and KeyParams for the colour key as a side
// effect. When categories are listed and there is exactly one visible series, its colours are
// asked for by series 0; with several series -1 stands for no particular series. Likewise -1 as
// value index means the series as a whole.
void TcxGridChartLegendItemViewInfo::GetViewParams(TcxStyleParams& params) {
  legend_->Diagram()->Styles()->ResolveViewParams(TcxGridChartDiagramStyles::dsLegend, nullptr, nullptr, params);
  TcxGridChartView* view = legend_->ChartView();
  if (legend_->ShowsCategories())
    legend_->Diagram()->Styles()->GetValueParams(view->GetVisibleSeriesCount() == 1 ? 0 : -1, ObjectIndex(), KeyParams);
  else
    legend_->Diagram()->Styles()->GetValueParams(ObjectIndex(), -1, KeyParams);
  KeyParams.TextColor = params.TextColor;
}

void TcxGridChartLegendItemViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  auto* h = static_cast<TcxGridChartLegendItemHitTest*>(hitTest);
  TcxGridChartView* view = legend_->ChartView();
  // Index is the place in the legend as shown, whereas ValueIndex and Series below are resolved
  // through ObjectIndex. The two differ when the list is reversed.
  h->Index = index_;
  if (legend_->ShowsCategories()) {
    h->Series = view->GetVisibleSeriesCount() == 1 ? view->GetVisibleSeries(0) : nullptr;
    h->ValueIndex = ObjectIndex();
  } else {
    h->Series = view->GetVisibleSeries(ObjectIndex());
    h->ValueIndex = -1;
  }
}

TcxCustomGridCellPainterClass TcxGridChartLegendItemViewInfo::GetPainterClass() {
  return TcxGridChartLegendItemPainter::StaticClass();
}

bool TcxGridChartLegendItemViewInfo::CustomDraw(TcxCanvas* canvas) {
  // The diagram's handler may have freed the view: the view's is not asked then (nor any of a
  // later cell: DoCustomDraw).
  TcxGridChartView* view = legend_->ChartView();
  if (legend_->Diagram()->DoCustomDrawLegendItem(canvas, this)) return true;
  return !view->IsFreed() && view->DoCustomDrawLegendItem(canvas, this);
}

// The key is a square of three quarters of the line height, measured once; a negative keySize_
// means not yet measured.
Integer TcxGridChartLegendItemViewInfo::KeySize() {
  EnsureTextAndParams();
  if (keySize_ < 0) keySize_ = MulDiv(LineHeight(Params), 3, 4);
  return keySize_;
}

// Adds up the text, the key, a gap g between them and g / 2 at either end. With a line height of
// 16 the key is 12 and g is 6, so the item is 3 + 12 + 6 + 3 = 24 wider than its text. KeyBounds
// and TextBounds use the same parts and have to change together with this.
Integer TcxGridChartLegendItemViewInfo::ItemWidth() {
  Integer k = KeySize(), g = k / 2;
  return TextWidth(Params, Text) + k + g + 2 * (g / 2);
}

Integer TcxGridChartLegendItemViewInfo::ItemHeight() {
  EnsureTextAndParams();
  // An entry with an empty text is measured with a sample, so it keeps the height of a line and
  // its key still has room.
  return MeasureTextHeightInFont(FontOf(Params), Text.empty() ? String("Qq") : Text.Get());
}

TRect TcxGridChartLegendItemViewInfo::KeyBounds() {
  Integer k = KeySize(), g = k / 2;
  Integer left = Bounds.Left + g / 2;
  Integer top = MulDiv(Bounds.Top + Bounds.Bottom - k, 1, 2);
  return TRect(left, top, left + k, top + k);
}

TRect TcxGridChartLegendItemViewInfo::TextBounds() {
  Integer k = KeySize(), g = k / 2;
  // With a key of 12 the text starts 3 + 6 + 12 = 21 pixels in and ends 3 before the right edge,
  // which leaves exactly the text width that ItemWidth reserved.
  return TRect(Bounds.Left + g / 2 + g + k, Bounds.Top, Bounds.Right - g / 2, Bounds.Bottom);
}

TcxGridChartLegendViewInfo::TcxGridChartLegendViewInfo(TcxCustomGridViewInfo* info, TcxGridChartDiagram* diagram)
    : TcxCustomGridChartPartViewInfo(info), diagram_(diagram) {
  // Runs while a derived legend is not yet constructed. The items therefore store only their index
  // here, and text, colours and display order are worked out later, when they are asked for.
  CreateItems();
}

bool TcxGridChartLegendViewInfo::ShowsCategories() { return diagram_->IsCategoriesColored(); }

// A legend at the top or bottom lists its entries in order; at other positions the list runs
// backwards.
bool TcxGridChartLegendViewInfo::IsReversed() {
  TcxGridChartPartPosition p = LegendOptions()->GetPosition();
  return p != cppTop && p != cppBottom;
}

// Categories in reverse order turn the list round once more.
bool TcxGridChartColumnDiagramLegendViewInfo::IsReversed() {
  // The comparison works as an exclusive or: two reversals cancel each other, so a legend at the
  // side with categories in reverse order shows its entries in plain order.
  return TcxGridChartLegendViewInfo::IsReversed() != columnDiagram_->AxisCategory()->CategoriesInReverseOrder();
}

void TcxGridChartLegendViewInfo::CreateItems() {
  TcxGridChartView* view = ChartView();
  Integer n = ShowsCategories() ? view->GetViewData()->GetValueCount() : view->GetVisibleSeriesCount();
  for (Integer i = 0; i < n; ++i) items_.push_back(MakeFreePtr<TcxGridChartLegendItemViewInfo>(this, i));
}

TcxGridChartPartPosition TcxGridChartLegendViewInfo::GetPosition() {
  // A legend without entries reports no position, so CutFrom takes no space for it and the diagram
  // gets the whole area.
  return items_.empty() ? cppNone : LegendOptions()->GetPosition();
}

void TcxGridChartLegendViewInfo::GetViewParams(TcxStyleParams& params) {
  diagram_->Styles()->ResolveViewParams(TcxGridChartDiagramStyles::dsLegend, nullptr, nullptr, params);
}

TcxCustomGridCellPainterClass TcxGridChartLegendViewInfo::GetPainterClass() { return TcxGridChartLegendPainter::StaticClass(); }

TcxBorders TcxGridChartLegendViewInfo::GetBorders() {
  return LegendOptions()->GetBorder() == lbSingle ? cxBordersAll : TcxBorders();
}

bool TcxGridChartLegendViewInfo::CustomDraw(TcxCanvas* canvas) {
  // The diagram's handler is asked first and may take over the drawing. The view's handler is
  // asked only after that, and not if the view was freed in the meantime.
  if (diagram_->DoCustomDrawLegend(canvas, this)) return true;
  return !ChartView()->IsFreed() && ChartView()->DoCustomDrawLegend(canvas, this);
}

// Returns a quarter of the line height, used between items and as padding on each side within the
// border. It is measured once, with a negative value meaning not yet known.
Integer TcxGridChartLegendViewInfo::Spacing() {
  EnsureTextAndParams();
  if (spacing_ < 0) spacing_ = MulDiv(LineHeight(Params), 1, 4);
  return spacing_;
}

// In a horizontal legend the item widths and the gaps between them add up; in a vertical one the
// widest item counts. For items of 40 and 60, spacing 4 and borders of 1, that gives 40 + 60 + 4 +
// 2 + 8 = 114 when horizontal and 60 + 2 + 8 = 70 when vertical. PartHeight does the same with the
// directions exchanged.
Integer TcxGridChartLegendViewInfo::PartWidth() {
  Integer s = Spacing(), w = 0;
  bool horizontal = GetOrientation() == cpoHorizontal;
  for (auto& item : items_) {
    item->EnsureTextAndParams();
    w = horizontal ? w + item->ItemWidth() : std::max(w, item->ItemWidth());
  }
  if (horizontal && !items_.empty()) w += s * (ItemCount() - 1);
  return w + EffectiveBorderWidth(bLeft) + EffectiveBorderWidth(bRight) + 2 * s;
}

Integer TcxGridChartLegendViewInfo::PartHeight() {
  Integer s = Spacing(), h = 0;
  bool horizontal = GetOrientation() == cpoHorizontal;
  for (auto& item : items_) {
    item->EnsureTextAndParams();
    h = horizontal ? std::max(h, item->ItemHeight()) : h + item->ItemHeight();
  }
  if (!horizontal && !items_.empty()) h += s * (ItemCount() - 1);
  return h + EffectiveBorderWidth(bTop) + EffectiveBorderWidth(bBottom) + 2 * s;
}

// Places the items one after another inside the border, with the same spacing that PartWidth and
// PartHeight counted. If one of the three changes alone, items run over the edge or leave a gap.
// Items keep their own width, so those in a vertical legend can differ in width.
void TcxGridChartLegendViewInfo::AfterCalculateBounds() {
  TcxCustomGridChartPartViewInfo::AfterCalculateBounds();
  Integer s = Spacing();
  TRect content = ContentBounds();
  Integer x = content.Left + s, y = content.Top + s;
  bool horizontal = GetOrientation() == cpoHorizontal;
  for (auto& item : items_) {
    Integer w = item->ItemWidth(), h = item->ItemHeight();
    item->CalculateInRect(TRect(x, y, x + w, y + h));
    if (horizontal) x += w + s; else y += h + s;
  }
}

TcxCustomGridHitTest* TcxGridChartLegendViewInfo::GetHitTest(const TPoint& p) {
  if (!IsVisibleForHitTest() || !HasPoint(p)) return nullptr;
  // Items come before the legend itself, whose area encloses them and would otherwise answer for a
  // point on an item.
  for (auto& item : items_)
    if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  return TcxCustomGridChartPartViewInfo::GetHitTest(p);
}

// ---- tick-mark labels ------------------------------------------------------------------------------------------

TcxGridChartColumnDiagramTickMarkLabelsViewInfo::TcxGridChartColumnDiagramTickMarkLabelsViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram, TcxGridChartColumnDiagramAxisTitleViewInfo* title)
    : TcxCustomGridViewCellViewInfo(diagram->GridViewInfo()), diagram_(diagram), title_(title) {}

TcxGridChartColumnDiagramTickMarkLabelsViewInfo::~TcxGridChartColumnDiagramTickMarkLabelsViewInfo() = default;

TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo::TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram)
    : TcxGridChartColumnDiagramTickMarkLabelsViewInfo(diagram,
                                                      new TcxGridChartColumnDiagramCategoryAxisTitleViewInfo(diagram)) {}

TcxGridChartColumnDiagramAxis* TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo::Axis() const {
  return diagram_->Diagram()->AxisCategory();
}

Integer TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo::GetStyleIndex() const {
  return TcxGridChartColumnDiagramStyles::dsCategoryAxis;
}

TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo::TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo(
    TcxGridChartColumnDiagramViewInfo* diagram)
    : TcxGridChartColumnDiagramTickMarkLabelsViewInfo(diagram,
                                                      new TcxGridChartColumnDiagramValueAxisTitleViewInfo(diagram)) {}

TcxGridChartColumnDiagramAxis* TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo::Axis() const {
  return diagram_->Diagram()->AxisValue();
}

Integer TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo::GetStyleIndex() const {
  return TcxGridChartColumnDiagramStyles::dsValueAxis;
}

bool TcxGridChartColumnDiagramTickMarkLabelsViewInfo::LabelsShown() const {
  // Labels need the axis itself to be visible. The title is not covered by this test, so it may
  // take space when no labels are shown.
  return Axis()->Visible() && Axis()->TickMarkLabels();
}

void TcxGridChartColumnDiagramTickMarkLabelsViewInfo::GetViewParams(TcxStyleParams& params) {
  diagram_->Diagram()->ColumnStyles()->GetParams(GetStyleIndex(), params);
}

TcxCustomGridCellPainterClass TcxGridChartColumnDiagramTickMarkLabelsViewInfo::GetPainterClass() {
  return TcxGridChartColumnDiagramTickMarkLabelsPainter::StaticClass();
}

Integer TcxGridChartColumnDiagramTickMarkLabelsViewInfo::LineHeight() {
  EnsureTextAndParams();
  // The qualified name is needed to reach the free function; a plain LineHeight would find this
  // member and call it with the wrong arguments.
  if (lineHeight_ < 0) lineHeight_ = ::korvan::LineHeight(Params);
  return lineHeight_;
}

// Widths are measured on first use and kept, with -1 meaning not measured. The index must be below
// LabelCount, as it is not checked.
Integer TcxGridChartColumnDiagramTickMarkLabelsViewInfo::LabelWidth(Integer i) {
  EnsureTextAndParams();
  if (widths_[size_t(i)] < 0) widths_[size_t(i)] = TextWidth(Params, texts_[size_t(i)]);
  return widths_[size_t(i)];
}

// Must run before any measuring or placing of labels: it sizes the width and rectangle lists to
// match the texts, drops old measurements and returns to a single row.
void TcxGridChartColumnDiagramTickMarkLabelsViewInfo::SetTexts(std::vector<String> texts) {
  texts_ = std::move(texts);
  widths_.assign(texts_.size(), -1);
  rects_.assign(texts_.size(), TRect());
  twoLines_ = false;
}

// Gives the space needed beside the plot by a vertical axis: the widest label, the title, and 10
// between them when both are shown. The distance to the plot is added by CalculatePlot.
Integer TcxGridChartColumnDiagramTickMarkLabelsViewInfo::LabelsWidth() {
  Integer w = 0;
  bool titleVisible = title_->IsCellVisible();
  if (LabelsShown()) {
    for (Integer i = 0; i < LabelCount(); ++i) w = std::max(w, LabelWidth(i));
    if (titleVisible) w += 10;
  }
  if (titleVisible) w += title_->PartWidth();
  return w;
}

// Depends on twoLines_, so CalculateTwoLines has to be called first. Two rows take two line
// heights plus 4 between them: with a line height of 14 that is 32 instead of 14.
Integer TcxGridChartColumnDiagramTickMarkLabelsViewInfo::LabelsHeight() {
  Integer h = 0;
  bool titleVisible = title_->IsCellVisible();
  if (LabelsShown()) {
    h = twoLines_ ? 2 * LineHeight() + 4 : LineHeight();
    if (titleVisible) h += 10;
  }
  if (titleVisible) h += title_->PartHeight();
  return h;
}

// Switches to two staggered rows as soon as one label is wider than its share of the axis length.
// With 400 pixels and a span count of 4 the share is 100, and a single label of 101 is enough.
// Fewer than two labels always stay in one row.
void TcxGridChartColumnDiagramTickMarkLabelsViewInfo::CalculateTwoLines(Integer availableLength) {
  twoLines_ = false;
  Integer n = LabelCount();
  if (!LabelsShown() || n < 2) return;
  Integer per = availableLength / GetLabelSpanCount(n);
  for (Integer i = 0; i < n; ++i)
    if (LabelWidth(i) > per) {
      twoLines_ = true;
      return;
    }
}

// Stores a rectangle for each label, centred on its position along the axis, and places the title
// beyond the labels as seen from the plot. The positions must match the texts given to SetTexts
// one by one. The title spans the plot's length, not that of the whole area, so its alignment
// refers to the plot.
void TcxGridChartColumnDiagramTickMarkLabelsViewInfo::CalculateLabels(const std::vector<Integer>& positions,
                                                                        const TRect& area, const TRect& plot) {
  CalculateInRect(area);
  Integer lh = LineHeight();
  TcxGridChartPartPosition pos = Position();
  bool titleVisible = title_->IsCellVisible();
  Integer n = LabelCount();
  if (IsVertical()) {
    Integer tw = titleVisible ? title_->PartWidth() : 0;
    TRect labelArea = area;
    TRect titleRect;
    if (pos == cppLeft) {
      titleRect = TRect(area.Left, plot.Top, area.Left + tw, plot.Bottom);
      if (titleVisible) labelArea.Left = titleRect.Right + 10;
    } else {
      titleRect = TRect(area.Right - tw, plot.Top, area.Right, plot.Bottom);
      if (titleVisible) labelArea.Right = titleRect.Left - 10;
    }
    for (Integer i = 0; i < n; ++i) {
      Integer top = positions[size_t(i)] - lh / 2;
      rects_[size_t(i)] = TRect(labelArea.Left, top, labelArea.Right, top + lh);
    }
    title_->CalculateInRect(titleVisible ? titleRect : TRect());
  } else {
    Integer labelsH = LabelsShown() ? (twoLines_ ? 2 * lh + 4 : lh) : 0;
    Integer th = titleVisible ? title_->PartHeight() : 0;
    bool bottom = pos == cppBottom;
    Integer labelsTop = bottom ? area.Top : area.Bottom - labelsH;
    for (Integer i = 0; i < n; ++i) {
      Integer w = LabelWidth(i), x = positions[size_t(i)];
      // Labels with odd numbers go to the lower row, one line height plus 4 further down.
      Integer top = labelsTop + (twoLines_ && i % 2 == 1 ? lh + 4 : 0);
      TRect r(x - w / 2, top, x - w / 2 + w, top + lh);
      // Each label is cut back to 2 pixels short of the positions of its neighbours, which sit in
      // the other row. With positions 50, 100 and 150, the first label ends by 98 and the third
      // starts from 102, so labels sharing a row cannot meet. The painter shortens the cut text
      // with an ellipsis. Positions may run either way, as reversed categories go from right to
      // left.
      if (twoLines_) {
        // Display order: left to right along the pixels.
        if (i > 0) {
          Integer neighbour = positions[size_t(i - 1)];
          if (neighbour < x) r.Left = std::max(r.Left, neighbour + 2); else r.Right = std::min(r.Right, neighbour - 2);
        }
        if (i + 1 < n) {
          Integer neighbour = positions[size_t(i + 1)];
          if (neighbour > x) r.Right = std::min(r.Right, neighbour - 2); else r.Left = std::max(r.Left, neighbour + 2);
        }
      }
      rects_[size_t(i)] = r;
    }
    // The gap is needed only when there is something on both sides of it; a title without labels
    // moves up to where the labels would have been.
    Integer gap = LabelsShown() && titleVisible ? 10 : 0;
    TRect titleRect = bottom ? TRect(plot.Left, labelsTop + labelsH + gap, plot.Right, labelsTop + labelsH + gap + th)
                             : TRect(plot.Left, labelsTop - gap - th, plot.Right, labelsTop - gap);
    title_->CalculateInRect(titleVisible ? titleRect : TRect());
  }
}

// ---- values ------------------------------------------------------------------------------------------------------

TcxGridChartDiagramValueViewInfo::TcxGridChartDiagramValueViewInfo(TcxGridChartColumnDiagramViewInfo* diagram,
                                                                   Integer visibleSeriesIndex, Integer valueIndex)
    : TcxCustomGridViewCellViewInfo(diagram->GridViewInfo()),
      diagram_(diagram),
      visibleSeriesIndex_(visibleSeriesIndex),
      valueIndex_(valueIndex),
      caption_(MakeFreePtr<TcxGridChartDiagramValueCaptionViewInfo>(this)) {}

TcxGridChartDiagramValueViewInfo::~TcxGridChartDiagramValueViewInfo() = default;

TcxGridChartSeries* TcxGridChartDiagramValueViewInfo::Series() const {
  return diagram_->ChartView()->GetVisibleSeries(visibleSeriesIndex_);
}

// Reads the number cached by the diagram's CalculateValues, not the data itself, so it is the same
// number the bounds were computed from.
double TcxGridChartDiagramValueViewInfo::Value() const { return diagram_->GetValue(visibleSeriesIndex_, valueIndex_); }

void TcxGridChartDiagramValueViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  auto* h = static_cast<TcxGridChartValueHitTest*>(hitTest);
  h->Series = Series();
  h->ValueIndex = valueIndex_;
}

void TcxGridChartDiagramValueViewInfo::GetViewParams(TcxStyleParams& params) {
  diagram_->Diagram()->Styles()->GetValueParams(visibleSeriesIndex_, valueIndex_, params);
}


bool TcxGridChartDiagramValueViewInfo::CustomDraw(TcxCanvas* canvas) {
  // A series a handler freed during this paint is drawn plainly, its handlers not asked (those
  // of a freed view are not asked: DoCustomDraw).
  if (Series()->IsFreed()) return false;
  if (Series()->DoCustomDrawValue(canvas, this)) return true;
  return !GridView()->IsFreed() && diagram_->Diagram()->DoCustomDrawValue(canvas, this);
}


bool TcxGridChartDiagramValueViewInfo::HasHint() { return diagram_->ChartView()->GetOptionsBehavior()->ValueHints(); }

String TcxGridChartDiagramValueViewInfo::GetHintText() {
  String text;
  diagram_->ChartView()->GetController()->GetValueHintText(Series(), valueIndex_, text);
  return text;
}

// Offers a hint only over the value itself, when hints are on and the text is not empty. The
// rectangle starts 27 pixels below the given point and is as wide as the text on a single line.
bool TcxGridChartDiagramValueViewInfo::NeedsHint(const TPoint& p, String& text, TRect& textRect, bool& isMultiLine) {
  if (!HasHint() || !HasPoint(p)) return false;
  text = GetHintText();
  if (text.empty()) return false;
  // Placed below the mouse pointer.
  Integer w = TextWidth(Params, text), h = ::korvan::LineHeight(Params);
  textRect = TRect(p.X, p.Y + 27, p.X + w, p.Y + 27 + h);
  isMultiLine = false;
  return true;
}

Integer TcxGridChartColumnDiagramValueViewInfo::GetBorderWidth(TcxBorder) {
  return DiagramInfo()->Diagram()->Values()->BorderWidth();
}

TcxCustomGridCellPainterClass TcxGridChartColumnDiagramValueViewInfo::GetPainterClass() {
  return TcxGridChartColumnDiagramValuePainter::StaticClass();
}

void TcxGridChartColumnDiagramValueViewInfo::AfterCalculateBounds() {
  TcxGridChartDiagramValueViewInfo::AfterCalculateBounds();
  // The caption's place derives from the value's bounds, so it can be set only after they are
  // known.
  if (Caption()->IsCellVisible()) Caption()->Place();
}

TcxGridChartDiagramValueCaptionViewInfo::TcxGridChartDiagramValueCaptionViewInfo(TcxGridChartDiagramValueViewInfo* value)
    : TcxCustomGridViewCellViewInfo(value->GridViewInfo()), value_(value) {}

TSharedString TcxGridChartDiagramValueCaptionViewInfo::GetText() {
  String text;
  value_->DiagramInfo()->Diagram()->GetValueDisplayText(value_->Series(), value_->ValueIndex(), text);
  return text;
}

void TcxGridChartDiagramValueCaptionViewInfo::GetViewParams(TcxStyleParams& params) {
  value_->DiagramInfo()->Diagram()->Styles()->ResolveViewParams(TcxGridChartDiagramStyles::dsValueCaptions, nullptr,
                                                                nullptr, params);
}

bool TcxGridChartDiagramValueCaptionViewInfo::IsCellVisible() {
  return value_->DiagramInfo()->Diagram()->Values()->CaptionPosition() != cdvcpNone;
}

// Works out the caption's rectangle from the value's bounds. For a positive column from 100 down
// to 180 and a text height of 14, inside base gives 166 to 180, inside end 100 to 114, and the
// default, beyond the end, 86 to 100. Negative values are mirrored. The result may lie outside the
// plot.
void TcxGridChartDiagramValueCaptionViewInfo::Place() {
  EnsureTextAndParams();
  TRect r = value_->Bounds;
  Integer w = TextWidth(Params, Text) + 4, h = ::korvan::LineHeight(Params);
  bool columns = value_->DiagramInfo()->IsCategoryAxisHorizontal();
  // A value of 0 counts as positive, so its caption goes above the zero line for columns and to
  // the right for bars.
  bool negative = value_->Value() < 0;
  TcxGridChartColumnDiagramValueCaptionPosition pos = value_->DiagramInfo()->Diagram()->Values()->CaptionPosition();
  TRect c;
  if (columns) {
    Integer left = (r.Left + r.Right - w) / 2;
    // Base at value 0: the bottom for positive values, the top for negative ones.
    Integer base = negative ? r.Top : r.Bottom, end = negative ? r.Bottom : r.Top, dir = negative ? 1 : -1;
    switch (pos) {
      case cdvcpInsideBase: c = TRect(left, std::min(base, base + dir * h), left + w, std::max(base, base + dir * h)); break;
      case cdvcpCenter: c = TRect(left, r.Top, left + w, r.Bottom); break;
      case cdvcpInsideEnd: c = TRect(left, std::min(end, end - dir * h), left + w, std::max(end, end - dir * h)); break;
      default: c = TRect(left, std::min(end, end + dir * h), left + w, std::max(end, end + dir * h)); break;
    }
  } else {
    Integer top = (r.Top + r.Bottom - h) / 2;
    // The same scheme turned by a quarter: positive bars run to the right, so base is the left
    // edge and dir is 1.
    Integer base = negative ? r.Right : r.Left, end = negative ? r.Left : r.Right, dir = negative ? -1 : 1;
    switch (pos) {
      case cdvcpInsideBase: c = TRect(std::min(base, base + dir * w), top, std::max(base, base + dir * w), top + h); break;
      case cdvcpCenter: c = TRect(r.Left, top, r.Right, top + h); break;
      case cdvcpInsideEnd: c = TRect(std::min(end, end - dir * w), top, std::max(end, end - dir * w), top + h); break;
      default: c = TRect(std::min(end, end + dir * w), top, std::max(end, end + dir * w), top + h); break;
    }
  }
  CalculateInRect(c);
}

// ---- diagram -------------------------------------------------------------------------------------------------------

TcxGridChartDiagramViewInfo::TcxGridChartDiagramViewInfo(TcxCustomGridViewInfo* info, TcxGridChartDiagram* diagram)
    : TcxCustomGridViewCellViewInfo(info), baseDiagram_(diagram) {}

TcxGridChartDiagramViewInfo::~TcxGridChartDiagramViewInfo() = default;

// Takes ownership of the value. Callers add values category by category with the series inside,
// the order FindValueViewInfo computes its index from.
void TcxGridChartDiagramViewInfo::AddValueViewInfo(TFreePtr<TcxGridChartDiagramValueViewInfo> value, const TRect& bounds) {
  values_.push_back(std::move(value));
  values_.back()->CalculateInRect(bounds);
}

TcxCustomGridHitTest* TcxGridChartDiagramViewInfo::GetValueHitTest(const TPoint& p) {
  for (auto& value : values_)
    if (TcxCustomGridHitTest* h = value->GetHitTest(p)) return h;
  return nullptr;
}

void TcxGridChartDiagramViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  // The hit test may be of another kind, hence the checked cast; the diagram is filled in only
  // where there is a field for it.
  if (auto* h = dynamic_cast<TcxCustomGridChartDiagramHitTest*>(hitTest)) h->Diagram = baseDiagram_;
}

TcxGridChartColumnDiagramViewInfo::TcxGridChartColumnDiagramViewInfo(TcxCustomGridViewInfo* info,
                                                                     TcxGridChartColumnDiagram* diagram)
    : TcxGridChartDiagramViewInfo(info, diagram), diagram_(diagram) {
  // Created in the body because the labels and their axis titles reach back to this object for its
  // diagram, which the initializer list has set by now.
  categoryLabels_ = MakeFreePtr<TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo>(this);
  valueLabels_ = MakeFreePtr<TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo>(this);
}

TcxGridChartColumnDiagramViewInfo::~TcxGridChartColumnDiagramViewInfo() = default;

void TcxGridChartColumnDiagramViewInfo::GetViewParams(TcxStyleParams& params) {
  ChartView()->GetStyles()->GetBackgroundParams(params);
  // PlotParams are filled here as a side effect, so they are available once the cell's own style
  // has been fetched.
  diagram_->ColumnStyles()->GetParams(TcxGridChartColumnDiagramStyles::dsPlot, PlotParams);
}

TcxCustomGridCellPainterClass TcxGridChartColumnDiagramViewInfo::GetPainterClass() {
  return TcxGridChartColumnDiagramPainter::StaticClass();
}

// The cache is laid out by category with the series side by side: with 3 series, value 2 of series
// 1 is at 2 * 3 + 1 = 7. Indexes are not checked here.
double TcxGridChartColumnDiagramViewInfo::GetValue(Integer visibleSeriesIndex, Integer valueIndex) const {
  return values_cache_[size_t(valueIndex) * size_t(seriesCount_) + size_t(visibleSeriesIndex)];
}

// Reads the data once into the cache and derives the scale from it. The smallest and largest value
// start at 0, so the zero line stays in range. Whole-number steps are used only if all visible
// series hold integers.
void TcxGridChartColumnDiagramViewInfo::CalculateValues() {
  TcxGridChartView* view = ChartView();
  TcxGridChartViewData* data = view->GetViewData();
  seriesCount_ = view->GetVisibleSeriesCount();
  valueCount_ = data->GetValueCount();
  values_cache_.assign(size_t(seriesCount_) * size_t(valueCount_), 0.0);
  double min = 0, max = 0;
  bool integerOnly = true;
  std::vector<Integer> seriesIndexes;
  for (Integer s = 0; s < seriesCount_; ++s) {
    TcxGridChartSeries* series = view->GetVisibleSeries(s);
    // Series are counted by their visible position here, but the data is addressed by the series'
    // own index, so hidden series in between must be skipped through this table.
    seriesIndexes.push_back(series->Index());
    integerOnly = integerOnly && series->DataBinding()->IsValueTypeInteger();
  }
  for (Integer v = 0; v < valueCount_; ++v)
    for (Integer s = 0; s < seriesCount_; ++s) {
      double x = data->GetValue(seriesIndexes[size_t(s)], v).AsDouble();
      values_cache_[size_t(v) * size_t(seriesCount_) + size_t(s)] = x;
      min = std::min(min, x);
      max = std::max(max, x);
    }
  scale_ = GridChartValueScale(min, max, integerOnly);
}

// Sets where the marks are in category units and axis values; their pixel positions stay 0 until
// the plot is known. With 10 units per category and three categories, marks between categories are
// at 0, 10, 20 and 30, one more than there are categories, while marks on categories are at 5, 15
// and 25.
void TcxGridChartColumnDiagramViewInfo::CalculateMarks() {
  Integer u = CategoryUnits();
  categoryMarks_.clear();
  if (diagram_->AxisCategory()->ValueAxisBetweenCategories()) {
    for (Integer i = 0; i <= valueCount_; ++i) categoryMarks_.push_back({double(u * i), 0});
  } else {
    for (Integer i = 0; i < valueCount_; ++i) categoryMarks_.push_back({double(u * (2 * i + 1) / 2), 0});
  }
  valueMarks_.clear();
  for (Integer k = 0; k < scale_.MarkCount(); ++k) valueMarks_.push_back({scale_.Mark(k), 0});
}

// Scales category units to the length of the plot. With a width of 300 and 30 units in all, unit
// 10 lies 100 pixels from the left edge, or from the right one in reverse order. For bars,
// categories run upwards from the bottom unless reversed. Without categories the total is 0, and
// the division is avoided.
Integer TcxGridChartColumnDiagramViewInfo::CategoryUnitToPixel(Integer units) const {
  Integer total = CategoryUnits() * valueCount_;
  bool reverse = diagram_->AxisCategory()->CategoriesInReverseOrder();
  if (IsCategoryAxisHorizontal()) {
    Integer d = total > 0 ? MulDiv(plot_.Width(), units, total) : 0;
    return reverse ? plot_.Right - d : plot_.Left + d;
  }
  Integer d = total > 0 ? MulDiv(plot_.Height(), units, total) : 0;
  return reverse ? plot_.Top + d : plot_.Bottom - d;
}

// Maps a value linearly to a pixel inside the plot. The length is one less than the plot's size,
// so both ends of the axis hit a pixel of the plot. With Top 0, Bottom 201 and an axis from 0 to
// 120, value 0 gives 200, value 60 gives 100 and value 120 gives 0.
Integer TcxGridChartColumnDiagramViewInfo::ValueToPixel(double value) const {
  bool vertical = IsCategoryAxisHorizontal();
  Integer length = (vertical ? plot_.Height() : plot_.Width()) - 1;
  double range = scale_.AxisMax - scale_.AxisMin;
  Integer d = Integer(std::lround((value - scale_.AxisMin) * length / range));
  return vertical ? plot_.Bottom - d - 1 : plot_.Left + d;
}

// Leaves 3 units before the first series of a category and gives each series 4, so the first two
// cover units 3 to 7 and 7 to 11 and touch each other. The min and max calls allow for negative
// values and reversed categories.
TRect TcxGridChartColumnDiagramViewInfo::CalculateValueBounds(Integer s, Integer v) const {
  Integer o = v * CategoryUnits() + 4 * s + 3;
  Integer c1 = CategoryUnitToPixel(o), c2 = CategoryUnitToPixel(o + 4);
  Integer v1 = ValueToPixel(0), v2 = ValueToPixel(GetValue(s, v));
  TRect r = IsCategoryAxisHorizontal() ? TRect(std::min(c1, c2), std::min(v1, v2), std::max(c1, c2), std::max(v1, v2))
                                       : TRect(std::min(v1, v2), std::min(c1, c2), std::max(v1, v2), std::max(c1, c2));
  // ValueToPixel names a pixel, while the far side of a rectangle is exclusive. The extra pixel
  // makes the value include the zero line and gives a value of 0 a thickness of one pixel.
  if (IsCategoryAxisHorizontal()) ++r.Bottom; else ++r.Right;
  return r;
}

// Lies at value 0, not at the edge of the plot. This works because GridChartValueScale always
// keeps 0 on the axis.
TRect TcxGridChartColumnDiagramViewInfo::CategoryAxisLine() const {
  Integer p = ValueToPixel(0);
  return IsCategoryAxisHorizontal() ? TRect(plot_.Left, p, plot_.Right, p + 1) : TRect(p, plot_.Top, p + 1, plot_.Bottom);
}

TRect TcxGridChartColumnDiagramViewInfo::ValueAxisLine() const {
  if (categoryMarks_.empty()) return TRect();
  TcxGridChartPartPosition pos = diagram_->GetValueAxisPosition();
  // The line goes through the first or last category mark. The first one is at the left or bottom
  // in normal order and on the opposite side when reversed, so an axis on the left with reversed
  // categories uses the last mark.
  bool atFirst = (pos == cppLeft || pos == cppBottom) != diagram_->AxisCategory()->CategoriesInReverseOrder();
  Integer p = (atFirst ? categoryMarks_.front() : categoryMarks_.back()).Position;
  return IsCategoryAxisHorizontal() ? TRect(p, plot_.Top, p + 1, plot_.Bottom) : TRect(plot_.Left, p, plot_.Right, p + 1);
}

// Shrinks the diagram's bounds by margins for labels and titles. The order matters: side margins
// come first, since they fix the length left for the horizontal labels, that length decides
// between one and two rows, and the rows decide the margin above or below.
void TcxGridChartColumnDiagramViewInfo::CalculatePlot() {
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo* vert = IsCategoryAxisHorizontal() ? valueLabels_.get() : categoryLabels_.get();
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo* horz = IsCategoryAxisHorizontal() ? categoryLabels_.get() : valueLabels_.get();
  Integer mL = 0, mT = 0, mR = 0, mB = 0;
  if (vert->IsCellVisible()) (vert->Position() == cppLeft ? mL : mR) = vert->LabelsWidth() + 10;
  // Ends of the value axis, so that its end labels fit.
  if (vert == valueLabels_.get() && vert->LabelsShown()) {
    // Half a line height at both ends, because the outermost labels are centred on marks at the
    // very ends of the axis.
    mT = std::max(mT, vert->LineHeight() / 2);
    mB = std::max(mB, vert->LineHeight() / 2);
  }
  if (horz == valueLabels_.get() && horz->LabelsShown() && horz->LabelCount() > 0) {
    // Same for a horizontal value axis, where half of the first and of the last label sticks out
    // sideways.
    mL = std::max(mL, horz->LabelWidth(0) / 2);
    mR = std::max(mR, horz->LabelWidth(horz->LabelCount() - 1) / 2);
  }
  Integer length = Bounds.Width() - mL - mR;
  horz->CalculateTwoLines(length);
  Integer n = horz->LabelCount();
  if (horz == categoryLabels_.get() && horz->TwoLines() && n >= 2) {
    Integer w = length / n;
    // b and c are the parts of the first and last label that would stick out beyond the diagram,
    // each centred on a category w wide and with the present margin taken off.
    Integer b = std::max<Integer>(0, (horz->LabelWidth(0) - w) / 2 - mL);
    Integer c = std::max<Integer>(0, (horz->LabelWidth(n - 1) - w) / 2 - mR);
    // Widening the margins narrows the categories too, which moves the outer label centres
    // outwards again, so b and c alone are not enough; the formula solves for both margins
    // together. For two categories over 200 pixels, no margins and labels of 120 and 100, b is 10
    // and c is 0: the left margin grows by 60 / 4 = 15 and the right by 20 / 4 = 5. The categories
    // are then 90 wide, and the first label starts at 15 + 45 - 60 = 0.
    mL += MulDiv(b * (4 * n - 2) + 2 * c, 1, 4 * n - 4);
    mR += MulDiv(c * (4 * n - 2) + 2 * b, 1, 4 * n - 4);
  }
  if (horz->IsCellVisible()) {
    Integer& m = horz->Position() == cppTop ? mT : mB;
    m = std::max(m, horz->LabelsHeight() + 10);
  }
  plot_ = TRect(Bounds.Left + mL, Bounds.Top + mT, Bounds.Right - mR, Bounds.Bottom - mB);
  // When the margins exceed the available space the plot collapses to zero size instead of turning
  // inside out.
  if (plot_.Right < plot_.Left) plot_.Left = plot_.Right;
  if (plot_.Bottom < plot_.Top) plot_.Top = plot_.Bottom;
}

// The steps build on each other: values give the scale, the scale gives the marks, the marks give
// the label texts, the texts give the margins and so the plot, and only with the plot can marks,
// labels and values get pixel positions. Old value cells are dropped first, so a repeated
// calculation does not add to them.
void TcxGridChartColumnDiagramViewInfo::AfterCalculateBounds() {
  TcxGridChartDiagramViewInfo::AfterCalculateBounds();
  ClearValueViewInfos();
  CalculateValues();
  CalculateMarks();
  TcxGridChartViewData* data = ChartView()->GetViewData();
  std::vector<String> categories;
  for (Integer i = 0; i < valueCount_; ++i) categories.push_back(data->GetCategory(i));
  categoryLabels_->SetTexts(std::move(categories));
  std::vector<String> marks;
  for (const auto& m : valueMarks_) marks.push_back(diagram_->AxisValue()->GetTickMarkLabelText(m.Value));
  valueLabels_->SetTexts(std::move(marks));
  // Tick marks are a quarter of the line height of their axis labels, so they grow with the font.
  categoryTickLength_ = MulDiv(categoryLabels_->LineHeight(), 1, 4);
  valueTickLength_ = MulDiv(valueLabels_->LineHeight(), 1, 4);
  CalculatePlot();

  Integer total = CategoryUnits() * valueCount_;
  bool horizontalCategories = IsCategoryAxisHorizontal();
  for (auto& m : categoryMarks_) {
    m.Position = CategoryUnitToPixel(Integer(m.Value));
    if ((horizontalCategories && Integer(m.Value) == total) || (!horizontalCategories && Integer(m.Value) == 0)) --m.Position;
  }
  for (auto& m : valueMarks_) m.Position = ValueToPixel(m.Value);

  // Labels in their areas: between the diagram's edge and the plot less 10.
  auto area = [this](TcxGridChartPartPosition p) {
    switch (p) {
      case cppLeft: return TRect(Bounds.Left, Bounds.Top, plot_.Left - 10, Bounds.Bottom);
      case cppRight: return TRect(plot_.Right + 10, Bounds.Top, Bounds.Right, Bounds.Bottom);
      case cppTop: return TRect(Bounds.Left, Bounds.Top, Bounds.Right, plot_.Top - 10);
      default: return TRect(Bounds.Left, plot_.Bottom + 10, Bounds.Right, Bounds.Bottom);
    }
  };
  std::vector<Integer> categoryPositions;
  // Labels are centred on their categories even when the tick marks lie between categories, which
  // is why these positions are computed apart from the marks.
  for (Integer i = 0; i < valueCount_; ++i) categoryPositions.push_back(CategoryUnitToPixel(CategoryUnits() * (2 * i + 1) / 2));
  categoryLabels_->CalculateLabels(categoryPositions, area(diagram_->GetCategoryAxisPosition()), plot_);
  std::vector<Integer> valuePositions;
  for (const auto& m : valueMarks_) valuePositions.push_back(m.Position);
  valueLabels_->CalculateLabels(valuePositions, area(diagram_->GetValueAxisPosition()), plot_);

  for (Integer v = 0; v < valueCount_; ++v)
    for (Integer s = 0; s < seriesCount_; ++s)
      AddValueViewInfo(MakeFreePtr<TcxGridChartColumnDiagramValueViewInfo>(this, s, v), CalculateValueBounds(s, v));
}

// Relies on the values having been added by category, with series as the inner loop. Returns null
// for indexes outside the current data, so callers can ask without checking.
TcxGridChartDiagramValueViewInfo* TcxGridChartColumnDiagramViewInfo::FindValueViewInfo(Integer s, Integer v) const {
  if (s < 0 || s >= seriesCount_ || v < 0 || v >= valueCount_) return nullptr;
  return ValueViewInfo(v * seriesCount_ + s);
}

// Values are asked before the axis titles, and the plot comes last because it lies behind the
// values. A point in the margins that is on neither a value nor a title gives null, even though it
// is within the diagram's bounds.
TcxCustomGridHitTest* TcxGridChartColumnDiagramViewInfo::GetHitTest(const TPoint& p) {
  if (!HasPoint(p)) return nullptr;
  if (TcxCustomGridHitTest* h = GetValueHitTest(p)) return h;
  for (auto* labels : {categoryLabels_.get(), valueLabels_.get()})
    if (labels->AxisTitle()->IsCellVisible())
      if (TcxCustomGridHitTest* h = labels->AxisTitle()->GetHitTest(p)) return h;
  if (!plot_.Contains(p)) return nullptr;
  return TcxGridChartDiagramViewInfo::GetHitTest(p);
}


// ---- the chart ----------------------------------------------------------------------------------------------------

TcxGridChartViewInfo::~TcxGridChartViewInfo() { DestroyPartViewInfos(false); }

// If the active diagram is not a column diagram, the diagram and legend stay null; layout, hit
// tests and painting check for that. The title is created in each case.
void TcxGridChartViewInfo::CreatePartViewInfos() {
  TcxGridChartView* view = ChartView();
  title_ = MakeFreePtr<TcxGridChartTitleViewInfo>(this, view->Title());
  if (auto* diagram = dynamic_cast<TcxGridChartColumnDiagram*>(view->ActiveDiagram())) {
    diagram_ = MakeFreePtr<TcxGridChartColumnDiagramViewInfo>(this, diagram);
    legend_ = MakeFreePtr<TcxGridChartColumnDiagramLegendViewInfo>(this, diagram);
  }
}

void TcxGridChartViewInfo::DestroyPartViewInfos(bool) {
  legend_.reset();
  diagram_.reset();
  title_.reset();
}

void TcxGridChartViewInfo::Calculate() {
  // The parts are made anew on every calculation: series, values and the active diagram may
  // have changed since the last one.
  DestroyPartViewInfos(true);
  CreatePartViewInfos();
  TRect area = ClientBounds();
  area.Left += 10;
  area.Top += 10;
  area.Right -= 10;
  area.Bottom -= 10;
  // The title is cut first and so may use the full width or height, the legend takes its place
  // from what remains, and the diagram gets the rest. Swapping the calls would change which part
  // reaches into the corners.
  TRect titleRect = title_->CutFrom(area);
  TRect legendRect = legend_ ? legend_->CutFrom(area) : TRect();
  if (diagram_) diagram_->CalculateInRect(area);
  if (legend_) legend_->CalculateInRect(legendRect);
  title_->CalculateInRect(titleRect);
}

// Asks the diagram, then the legend, then the title; a point that belongs to none of them falls
// through to the general view handling.
TcxCustomGridHitTest* TcxGridChartViewInfo::GetContentHitTest(const TPoint& p) {
  if (diagram_)
    if (TcxCustomGridHitTest* h = diagram_->GetHitTest(p)) return h;
  if (legend_)
    if (TcxCustomGridHitTest* h = legend_->GetHitTest(p)) return h;
  if (title_ && title_->IsCellVisible())
    if (TcxCustomGridHitTest* h = title_->GetHitTest(p)) return h;
  return TcxCustomGridViewInfo::GetContentHitTest(p);
}

void TcxGridChartViewInfo::GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) {
  // The height offered is capped at 2^30 - 1 before it reaches the base class. Whatever the base
  // class reports about being fully visible is then replaced by false.
  TcxCustomGridViewInfo::GetHeight(TPoint(maxSize.X, std::min<Integer>(maxSize.Y, 1073741823)), height, fullyVisible);
  fullyVisible = false;
}

// Paints the visible parts and takes each part's bounds out of the view's background, which would
// otherwise be filled over them. The diagram fills its own bounds completely, margins included.
void TcxGridChartPainter::PaintViewContent() {
  auto* info = static_cast<TcxGridChartViewInfo*>(PaintViewInfo());
  if (TcxGridChartLegendViewInfo* legend = info->LegendViewInfo(); legend && legend->IsCellVisible()) {
    legend->Paint(Canvas());
    ExcludeFromBackground(legend->Bounds);
  }
  if (TcxGridChartTitleViewInfo* title = info->TitleViewInfo(); title && title->IsCellVisible()) {
    title->Paint(Canvas());
    ExcludeFromBackground(title->Bounds);
  }
  if (TcxGridChartColumnDiagramViewInfo* diagram = info->DiagramViewInfo()) {
    diagram->Paint(Canvas());
    ExcludeFromBackground(diagram->Bounds);
  }
}

TClass TcxGridChartView::GetViewInfoClass() { return TcxGridChartViewInfo::StaticClass(); }

// ---- image ------------------------------------------------------------------------------------------------------------

TGraphic* CreateImage(TcxGridChartView* view, TClass graphicClass, Integer width, Integer height) {
  // Returns null for a missing view or class, for detail mode 1 and for classes that are neither
  // metafiles nor bitmaps. Otherwise the caller owns the graphic. Until the release at the end a
  // smart pointer holds it, so an exception on the way does not leak it.
  if (!view || !graphicClass) return nullptr;
  TcxCustomDataController* dc = view->DataController();
  if (dc && dc->DetailMode() == 1) return nullptr;
  bool metafile = graphicClass->InheritsFrom(TMetafile::StaticClass());
  if (!metafile && !graphicClass->InheritsFrom(TBitmap::StaticClass())) return nullptr;
  width = view->GetDefaultWidth(width);
  height = view->GetDefaultHeight(height);
  std::unique_ptr<TGraphic> graphic(static_cast<TGraphic*>(graphicClass->Create(nullptr)));
  graphic->SetWidth(width);
  graphic->SetHeight(height);
  // The library's canvas draws on the device context (clip regions, rotated fonts), which a
  // metafile canvas does not record: a metafile receives the chart drawn on a bitmap of its
  // size through its metafile canvas.
  std::unique_ptr<TBitmap> picture;
  TBitmap* target;
  if (metafile) {
    graphic->SetTransparent(true);
    picture = std::make_unique<TBitmap>(kStandalone);
    picture->SetSize(width, height);
    target = picture.get();
  } else {
    target = static_cast<TBitmap*>(graphic.get());
  }
  {
    // A view info of its own is laid out for the requested size, so the one the view uses on
    // screen keeps its layout. The canvas is declared after it and is thus destroyed first.
    std::unique_ptr<TcxCustomGridViewInfo> info(view->CreateViewInfo());
    info->SetInternal(true);
    info->SetClientBounds(TRect(0, 0, width, height));
    info->PlaceAndCalculate(TRect(0, 0, width, height));
    std::unique_ptr<TcxCanvas> canvas(new TcxCanvas(target->Canvas()));
    view->Painter()->Paint(canvas.get(), info.get());
  }
  // The inner block ends the metafile canvas before the graphic is released, so that recording is
  // finished when the caller receives the metafile.
  if (metafile) {
    TMetafileCanvas metafileCanvas(static_cast<TMetafile*>(graphic.get()));
    metafileCanvas.Draw(0, 0, picture.get());
  }
  return graphic.release();
}

// ---- unit start --------------------------------------------------------------------------------------------------------

void InitializeCxGridChartView() {
  // Later calls do nothing. The flag is set before the work starts, so a call that comes back here
  // during initialization returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // The grid itself comes first, as the chart view is entered into the grid's list of registered
  // views right after.
  InitializeCxGrid();
  GridRegisteredViews()->Register(TcxGridChartView::StaticClass(), "Chart");
  RegisterClass(TcxGridChartView::StaticClass());
  RegisterClass(TcxGridChartSeries::StaticClass());
  RegisterGridChartPainters();
}

}  // namespace korvan
