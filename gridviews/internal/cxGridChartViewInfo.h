// Layout, painting and hit tests of the chart view (cxGridChartView.h): the chart view info
// with its title, legend and diagram, the column/bar diagram's plot, marks, labels, axis titles,
// values and value captions, and their hit tests (codes 51 to 57).
#pragma once

#include <vector>

#include "gridviews/cxGridChartView.h"

namespace korvan {

// ---- hit tests ------------------------------------------------------------------------------------

class TcxGridChartTitleHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridChartTitleHitTest, TcxCustomGridViewHitTest)
 public:
  Integer GetHitTestCode() override { return 51; }
};

// Named by the legend's own GetHitTestClass. Its items name a different class, so code 52 stands
// for the legend itself and code 53 for one of its items.
class TcxGridChartLegendHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridChartLegendHitTest, TcxCustomGridViewHitTest)
 public:
  Integer GetHitTestCode() override { return 52; }
};

// A legend lists either categories or series, so a reader has to expect Series to be null or
// ValueIndex to be -1, the values they start with. Test both before using them.
class TcxGridChartLegendItemHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridChartLegendItemHitTest, TcxCustomGridViewHitTest)
 public:
  Integer GetHitTestCode() override { return 53; }
  Integer Index = -1;
  // A plain pointer that owns nothing and isn't cleared when the series is destroyed. Use the hit
  // test while the series still exists and don't keep it across changes to the view.
  TcxGridChartSeries* Series = nullptr;
  Integer ValueIndex = -1;
};

// Series and ValueIndex together name one value of the chart: the series gives the row of numbers,
// the index the category within it.
class TcxGridChartValueHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridChartValueHitTest, TcxCustomGridViewHitTest)
 public:
  Integer GetHitTestCode() override { return 54; }
  TcxGridChartSeries* Series = nullptr;
  Integer ValueIndex = -1;
};

// Declares no code of its own, so the derived classes supply one. It exists to carry the diagram,
// which lets a caller reach it through one cast whichever part of the diagram was hit.
class TcxCustomGridChartDiagramHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxCustomGridChartDiagramHitTest, TcxCustomGridViewHitTest)
 public:
  TcxGridChartDiagram* Diagram = nullptr;
};

class TcxGridChartHistogramPlotHitTest : public TcxCustomGridChartDiagramHitTest {
  KORVAN_CLASS(TcxGridChartHistogramPlotHitTest, TcxCustomGridChartDiagramHitTest)
 public:
  Integer GetHitTestCode() override { return 55; }
};

// Common base of the two axis title hit tests. Code that treats both titles alike can test for
// this class instead of comparing with 56 and 57.
class TcxCustomGridChartHistogramAxisHitTest : public TcxCustomGridChartDiagramHitTest {
  KORVAN_CLASS(TcxCustomGridChartHistogramAxisHitTest, TcxCustomGridChartDiagramHitTest)
};

class TcxGridChartHistogramCategoryAxisTitleHitTest : public TcxCustomGridChartHistogramAxisHitTest {
  KORVAN_CLASS(TcxGridChartHistogramCategoryAxisTitleHitTest, TcxCustomGridChartHistogramAxisHitTest)
 public:
  Integer GetHitTestCode() override { return 56; }
};

class TcxGridChartHistogramValueAxisTitleHitTest : public TcxCustomGridChartHistogramAxisHitTest {
  KORVAN_CLASS(TcxGridChartHistogramValueAxisTitleHitTest, TcxCustomGridChartHistogramAxisHitTest)
 public:
  Integer GetHitTestCode() override { return 57; }
};

// ---- parts -------------------------------------------------------------------------------------------

// A title or legend: a strip along one side of the chart, cut from the client area.
class TcxCustomGridChartPartViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxCustomGridChartPartViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  using TcxCustomGridViewCellViewInfo::TcxCustomGridViewCellViewInfo;
  // An unchecked cast, so parts may only be created under the view info of a chart view.
  TcxGridChartView* ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }
  // These three answers drive the layout and come from the options of the title or legend. cppNone
  // as the position hides the part, and its strip then takes nothing from the chart.
  virtual TcxGridChartPartPosition GetPosition() = 0;
  virtual TcxGridChartPartAlignment GetAlignment() = 0;
  virtual TcxGridChartPartOrientation GetOrientation() = 0;
  bool IsCellVisible() override { return GetPosition() != cppNone; }
  // Natural size (cached per calculation).
  virtual Integer PartWidth() = 0;
  // Belongs with PartWidth: which of the two matters for the strip depends on the side. A part at
  // the top or bottom takes its height from the area, one at the left or right its width.
  virtual Integer PartHeight() = 0;
  // Cuts the part's strip from area (an invisible part gets an empty rectangle).
  TRect CutFrom(TRect& area);
};

// The chart title and the axis titles: vertical when at the left or right.
class TcxCustomGridChartTitleViewInfo : public TcxCustomGridChartPartViewInfo {
  KORVAN_CLASS(TcxCustomGridChartTitleViewInfo, TcxCustomGridChartPartViewInfo)

 public:
  // The title must not be null, as the getters below read it without a check. It belongs to the
  // chart's options, is not owned here and has to outlive this view info.
  TcxCustomGridChartTitleViewInfo(TcxCustomGridViewInfo* info, TcxCustomGridChartTitle* title)
      : TcxCustomGridChartPartViewInfo(info), title_(title) {}
  TcxCustomGridChartTitle* Title() const { return title_; }
  TcxGridChartPartPosition GetPosition() override { return title_->GetPosition(); }
  TcxGridChartPartAlignment GetAlignment() override { return title_->GetAlignment(); }
  TcxGridChartPartOrientation GetOrientation() override { return title_->GetOrientation(); }
  // Follows the orientation the options report, not the position, so text direction and side of
  // the chart are asked for separately.
  bool IsVertical() { return GetOrientation() == cpoVertical; }
  TSharedString GetText() override { return title_->Text(); }
  TAlignment GetAlignmentHorz() override { return taCenter; }
  TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
  Integer PartWidth() override;
  Integer PartHeight() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  bool HasBackground() override { return false; }

 private:
  TSize TextSize();
  TcxCustomGridChartTitle* title_;
};

// Adds to the common title just its hit test and its style; size, alignment and text all come from
// the base class and the options.
class TcxGridChartTitleViewInfo : public TcxCustomGridChartTitleViewInfo {
  KORVAN_CLASS(TcxGridChartTitleViewInfo, TcxCustomGridChartTitleViewInfo)

 public:
  TcxGridChartTitleViewInfo(TcxCustomGridViewInfo* info, TcxCustomGridChartTitle* title)
      : TcxCustomGridChartTitleViewInfo(info, title) {}
  TClass GetHitTestClass() override { return TcxGridChartTitleHitTest::StaticClass(); }
  void GetViewParams(TcxStyleParams& params) override;
};

// Declared ahead because the classes refer to each other: the axis titles point to the diagram's
// view info, which in turn owns the tick mark labels that own the titles.
class TcxGridChartColumnDiagramViewInfo;

// The title of a diagram axis; the category and the value axis title differ in hit test and style.
class TcxGridChartColumnDiagramAxisTitleViewInfo : public TcxCustomGridChartTitleViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramAxisTitleViewInfo, TcxCustomGridChartTitleViewInfo)

 public:
  // Takes the diagram's view info instead of the chart's. That class is still incomplete here, so
  // code that reads its members has to stay in the source file.
  TcxGridChartColumnDiagramAxisTitleViewInfo(TcxGridChartColumnDiagramViewInfo* diagram,
                                             TcxGridChartColumnDiagramAxis* axis);
  void GetViewParams(TcxStyleParams& params) override;
  // The axis title hit tests derive from the diagram hit test, so they have a Diagram field to be
  // filled in addition to what the base class sets.
  void InitHitTest(TcxCustomGridHitTest* hitTest) override;

 protected:
  // The diagram style of the title.
  virtual Integer GetStyleIndex() const = 0;
  // Points back to the owner and is never freed here: the diagram owns the tick mark labels, and
  // these own the title.
  TcxGridChartColumnDiagramViewInfo* diagram_;
};

class TcxGridChartColumnDiagramCategoryAxisTitleViewInfo : public TcxGridChartColumnDiagramAxisTitleViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramCategoryAxisTitleViewInfo, TcxGridChartColumnDiagramAxisTitleViewInfo)

 public:
  // Needs no axis argument: the category axis is found through the diagram, so title and axis
  // can't be paired wrongly.
  explicit TcxGridChartColumnDiagramCategoryAxisTitleViewInfo(TcxGridChartColumnDiagramViewInfo* diagram);
  TClass GetHitTestClass() override;

 protected:
  Integer GetStyleIndex() const override;
};

class TcxGridChartColumnDiagramValueAxisTitleViewInfo : public TcxGridChartColumnDiagramAxisTitleViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramValueAxisTitleViewInfo, TcxGridChartColumnDiagramAxisTitleViewInfo)

 public:
  explicit TcxGridChartColumnDiagramValueAxisTitleViewInfo(TcxGridChartColumnDiagramViewInfo* diagram);
  TClass GetHitTestClass() override;

 protected:
  Integer GetStyleIndex() const override;
};

class TcxGridChartLegendViewInfo;

// One line of the legend, made of a key in the colours of its object and a text beside it.
// KeyBounds and TextBounds divide the item's rectangle between them.
class TcxGridChartLegendItemViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxGridChartLegendItemViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  TcxGridChartLegendItemViewInfo(TcxGridChartLegendViewInfo* legend, Integer index);
  TcxGridChartLegendViewInfo* Legend() const { return legend_; }
  // The place in the legend's list, which isn't the object's number when the legend is reversed.
  // With three series listed from the last, the item at Index 0 shows series 2. Use ObjectIndex to
  // reach the series or category.
  Integer Index() const { return index_; }
  // The category or series number the item shows.
  Integer ObjectIndex() const;
  TSharedString GetText() override;
  TClass GetHitTestClass() override { return TcxGridChartLegendItemHitTest::StaticClass(); }
  void GetViewParams(TcxStyleParams& params) override;
  void InitHitTest(TcxCustomGridHitTest* hitTest) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  bool HasCustomDraw() override { return true; }
  bool CustomDraw(TcxCanvas* canvas) override;
  bool HasBackground() override { return false; }
  Integer KeySize();
  Integer ItemWidth();
  Integer ItemHeight();
  TRect KeyBounds();
  TRect TextBounds();
  // Style of the key, kept apart from the inherited Params, which hold the style of the text. A
  // series colour set here leaves the caption's colours alone.
  TcxStyleParams KeyParams;

 private:
  TcxGridChartLegendViewInfo* legend_;
  Integer index_;
  // -1 means not measured yet. It can't be mistaken for a real size, which 0 could be.
  Integer keySize_ = -1;
};

class TcxGridChartLegendViewInfo : public TcxCustomGridChartPartViewInfo {
  KORVAN_CLASS(TcxGridChartLegendViewInfo, TcxCustomGridChartPartViewInfo)

 public:
  // The diagram must not be null: LegendOptions reads it unchecked, and position, alignment and
  // orientation depend on that. This is why the chart has no legend view info while no diagram is
  // active.
  TcxGridChartLegendViewInfo(TcxCustomGridViewInfo* info, TcxGridChartDiagram* diagram);
  TcxGridChartDiagram* Diagram() const { return diagram_; }
  TcxGridChartLegend* LegendOptions() const { return diagram_->Legend(); }
  TcxGridChartPartPosition GetPosition() override;
  TcxGridChartPartAlignment GetAlignment() override { return LegendOptions()->GetAlignment(); }
  TcxGridChartPartOrientation GetOrientation() override { return LegendOptions()->GetOrientation(); }
  TClass GetHitTestClass() override { return TcxGridChartLegendHitTest::StaticClass(); }
  void GetViewParams(TcxStyleParams& params) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  TcxBorders GetBorders() override;
  // One pixel whatever border is asked for. Which sides get a border at all is decided by
  // GetBorders.
  Integer GetBorderWidth(TcxBorder) override { return 1; }
  // Reads Params, so the style has to be filled by GetViewParams before the border is painted.
  TColor GetBorderColor(TcxBorder) override { return Params.TextColor; }
  bool HasCustomDraw() override { return true; }
  bool CustomDraw(TcxCanvas* canvas) override;
  TcxCustomGridHitTest* GetHitTest(const TPoint& p) override;
  Integer PartWidth() override;
  Integer PartHeight() override;
  void AfterCalculateBounds() override;
  // Items show categories (colours vary by category) or visible series.
  bool ShowsCategories();
  // Whether the items list from the last: a legend at the left or right lists from the bottom.
  virtual bool IsReversed();
  Integer Spacing();
  Integer ItemCount() const { return Integer(items_.size()); }
  // Uses at(), so an index outside 0 to ItemCount() - 1 throws instead of reading past the list.
  // The legend keeps ownership; don't hold the pointer once the items are made anew.
  TcxGridChartLegendItemViewInfo* Items(Integer i) const { return items_.at(size_t(i)).get(); }

 private:
  void CreateItems();
  TcxGridChartDiagram* diagram_;
  std::vector<TFreePtr<TcxGridChartLegendItemViewInfo>> items_;
  // -1 until the spacing is first worked out.
  Integer spacing_ = -1;
};

// ---- column and bar diagram ---------------------------------------------------------------------------------

// The legend of a column or bar diagram: its items also follow the category axis' order.
class TcxGridChartColumnDiagramLegendViewInfo : public TcxGridChartLegendViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramLegendViewInfo, TcxGridChartLegendViewInfo)

 public:
  // The same diagram is stored twice, as the general type in the base class and as the column type
  // here. IsReversed can then ask for the category axis without a cast.
  TcxGridChartColumnDiagramLegendViewInfo(TcxCustomGridViewInfo* info, TcxGridChartColumnDiagram* diagram)
      : TcxGridChartLegendViewInfo(info, diagram), columnDiagram_(diagram) {}
  bool IsReversed() override;

 private:
  TcxGridChartColumnDiagram* columnDiagram_;
};

// Ties a place on a scale to its pixel position. The same type serves both axes, so Value can be
// read only when it is known which list the mark came from: category units in CategoryMarks, axis
// values in ValueMarks.
struct TcxGridChartColumnDiagramMark {
  double Value = 0;  // category units or axis value
  Integer Position = 0;
};
using TcxGridChartColumnDiagramMarks = std::vector<TcxGridChartColumnDiagramMark>;

// Labels of one axis together with that axis' title. The texts have to be set before sizes are
// asked for, as widths are measured from them; the label rectangles exist only after
// CalculateLabels. Derived classes say which axis is meant, which style applies and how labels
// share the length.
class TcxGridChartColumnDiagramTickMarkLabelsViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramTickMarkLabelsViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  // Takes ownership of the title, so the caller must pass a newly created one and not free it.
  // Null isn't allowed, since IsCellVisible asks the title without a check.
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo(TcxGridChartColumnDiagramViewInfo* diagram,
                                                  TcxGridChartColumnDiagramAxisTitleViewInfo* title);
  ~TcxGridChartColumnDiagramTickMarkLabelsViewInfo() override;
  TcxGridChartColumnDiagramViewInfo* DiagramInfo() const { return diagram_; }
  virtual bool IsCategory() const = 0;
  // Pure virtual, and Position, IsVertical and the visibility depend on it. None of them may be
  // called from this class' constructor, where the derived override isn't in place yet.
  virtual TcxGridChartColumnDiagramAxis* Axis() const = 0;
  TcxGridChartPartPosition Position() const { return Axis()->GetPosition(); }
  // Only left and right count as vertical. An axis at cppNone therefore answers false, just as one
  // at the top or bottom does.
  bool IsVertical() const { return Position() == cppLeft || Position() == cppRight; }
  bool LabelsShown() const;
  // A title alone keeps the cell visible. With the labels switched off, hiding the cell would also
  // take away the title, which is laid out as part of it.
  bool IsCellVisible() override { return LabelsShown() || AxisTitle()->IsCellVisible(); }
  // The labels name no hit test class; the axis title, which is a cell of its own, does.
  TClass GetHitTestClass() override { return nullptr; }
  void GetViewParams(TcxStyleParams& params) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  bool HasBackground() override { return false; }
  TcxGridChartColumnDiagramAxisTitleViewInfo* AxisTitle() const { return title_.get(); }

  Integer LineHeight();
  Integer LabelCount() const { return Integer(texts_.size()); }
  String LabelText(Integer i) const { return texts_.at(size_t(i)); }
  Integer LabelWidth(Integer i);
  TRect LabelBounds(Integer i) const { return rects_.at(size_t(i)); }
  // Meaningful only after CalculateTwoLines has run for the current width; until then it is false.
  bool TwoLines() const { return twoLines_; }
  // Width (vertical axis) or height (horizontal axis) the labels and the axis title take.
  Integer LabelsWidth();
  // Depends on the line count, so for a horizontal axis CalculateTwoLines must come first.
  // Otherwise the height reserved could be that of one line while two are painted.
  Integer LabelsHeight();
  // Decides the line count of a horizontal axis from the width available per label.
  void CalculateTwoLines(Integer availableLength);
  void SetTexts(std::vector<String> texts);
  void CalculateLabels(const std::vector<Integer>& positions, const TRect& area, const TRect& plot);

 protected:
  // The diagram style of the labels.
  virtual Integer GetStyleIndex() const = 0;
  // How many spans n labels share along the axis (a label per category, a span between values).
  virtual Integer GetLabelSpanCount(Integer n) const = 0;
  TcxGridChartColumnDiagramViewInfo* diagram_;

 private:
  TFreePtr<TcxGridChartColumnDiagramAxisTitleViewInfo> title_;
  std::vector<String> texts_;
  // Measured widths of the texts, by the same index. New texts make the old widths worthless, so
  // the two lists must change together.
  std::vector<Integer> widths_;
  std::vector<TRect> rects_;
  Integer lineHeight_ = -1;
  bool twoLines_ = false;
};

// The category labels: one per category, under (or beside) its place.
class TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo : public TcxGridChartColumnDiagramTickMarkLabelsViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo, TcxGridChartColumnDiagramTickMarkLabelsViewInfo)

 public:
  explicit TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo(TcxGridChartColumnDiagramViewInfo* diagram);
  bool IsCategory() const override { return true; }
  TcxGridChartColumnDiagramAxis* Axis() const override;

 protected:
  Integer GetStyleIndex() const override;
  // A category label sits in the middle of its own place, so five categories divide the axis into
  // five spans.
  Integer GetLabelSpanCount(Integer n) const override { return n; }
};

// The value labels: one per tick mark of the value scale.
class TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo : public TcxGridChartColumnDiagramTickMarkLabelsViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo, TcxGridChartColumnDiagramTickMarkLabelsViewInfo)

 public:
  explicit TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo(TcxGridChartColumnDiagramViewInfo* diagram);
  bool IsCategory() const override { return false; }
  TcxGridChartColumnDiagramAxis* Axis() const override;

 protected:
  Integer GetStyleIndex() const override;
  // Value labels stand at the marks themselves, including both ends. Labels 0, 20, 40, 60, 80 and
  // 100 are six, with five spans between them. One label gives 0 and none gives -1, so check the
  // result before dividing by it.
  Integer GetLabelSpanCount(Integer n) const override { return n - 1; }
};

class TcxGridChartDiagramValueCaptionViewInfo;

// One value of the diagram, known by its series and category. It owns its caption and hands its
// rectangle to it for placing.
class TcxGridChartDiagramValueViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxGridChartDiagramValueViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  TcxGridChartDiagramValueViewInfo(TcxGridChartColumnDiagramViewInfo* diagram, Integer visibleSeriesIndex,
                                   Integer valueIndex);
  // Defined in the source file because the caption class is only declared at this point, and
  // freeing caption_ needs its full definition.
  ~TcxGridChartDiagramValueViewInfo() override;
  TcxGridChartColumnDiagramViewInfo* DiagramInfo() const { return diagram_; }
  // Counts visible series only. With series A, B and C and B hidden, C has visible index 1
  // although it is the third series. Call Series() for the object instead of indexing the view's
  // whole series list.
  Integer VisibleSeriesIndex() const { return visibleSeriesIndex_; }
  Integer ValueIndex() const { return valueIndex_; }
  TcxGridChartSeries* Series() const;
  double Value() const;
  TClass GetHitTestClass() override { return TcxGridChartValueHitTest::StaticClass(); }
  void InitHitTest(TcxCustomGridHitTest* hitTest) override;
  void GetViewParams(TcxStyleParams& params) override;
  bool HasCustomDraw() override { return true; }
  bool CustomDraw(TcxCanvas* canvas) override;
  bool HasHint() override;
  String GetHintText() override;
  bool NeedsHint(const TPoint& p, String& text, TRect& textRect, bool& isMultiLine) override;
  TcxGridChartDiagramValueCaptionViewInfo* Caption() const { return caption_.get(); }

 private:
  TcxGridChartColumnDiagramViewInfo* diagram_;
  Integer visibleSeriesIndex_, valueIndex_;
  TFreePtr<TcxGridChartDiagramValueCaptionViewInfo> caption_;
};

// A column or bar of the column diagram: framed on all sides (the values' BorderWidth, in the
// text colour), painted by the column value painter, its caption placed against it.
class TcxGridChartColumnDiagramValueViewInfo : public TcxGridChartDiagramValueViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramValueViewInfo, TcxGridChartDiagramValueViewInfo)

 public:
  using TcxGridChartDiagramValueViewInfo::TcxGridChartDiagramValueViewInfo;
  TcxBorders GetBorders() override { return cxBordersAll; }
  Integer GetBorderWidth(TcxBorder) override;
  TColor GetBorderColor(TcxBorder) override { return Params.TextColor; }
  TcxCustomGridCellPainterClass GetPainterClass() override;
  // The caption is placed against the value's rectangle, so this step has to wait until that
  // rectangle is final.
  void AfterCalculateBounds() override;
};

class TcxGridChartDiagramValueCaptionViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxGridChartDiagramValueCaptionViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  explicit TcxGridChartDiagramValueCaptionViewInfo(TcxGridChartDiagramValueViewInfo* value);
  TcxGridChartDiagramValueViewInfo* ValueInfo() const { return value_; }
  TSharedString GetText() override;
  TAlignment GetAlignmentHorz() override { return taCenter; }
  TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
  TcxTextFlags GetTextAttributes(bool forPainting) override {
    // Adds to the base flags instead of replacing them. Without ctfNoClip a caption wider than its
    // rectangle, such as a long number over a narrow column, would be cut.
    return TcxCustomGridViewCellViewInfo::GetTextAttributes(forPainting) | ctfNoClip;
  }
  TClass GetHitTestClass() override { return nullptr; }
  void GetViewParams(TcxStyleParams& params) override;
  bool IsCellVisible() override;
  bool HasBackground() override { return false; }
  // Places the caption against its value's rectangle.
  void Place();

 private:
  // The value that owns this caption. It outlives the caption, so the pointer stays valid for the
  // caption's whole life.
  TcxGridChartDiagramValueViewInfo* value_;
};

// A diagram of the chart: it owns one view info per value (each with its caption), hit-tests
// them before anything else, and marks its hit tests with the diagram.
class TcxGridChartDiagramViewInfo : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TcxGridChartDiagramViewInfo, TcxCustomGridViewCellViewInfo)

 public:
  TcxGridChartDiagramViewInfo(TcxCustomGridViewInfo* info, TcxGridChartDiagram* diagram);
  ~TcxGridChartDiagramViewInfo() override;
  TcxGridChartDiagram* BaseDiagram() const { return baseDiagram_; }
  Integer ValueViewInfoCount() const { return Integer(values_.size()); }
  TcxGridChartDiagramValueViewInfo* ValueViewInfo(Integer i) const { return values_.at(size_t(i)).get(); }
  void InitHitTest(TcxCustomGridHitTest* hitTest) override;

 protected:
  // Frees the values and, through them, their captions. Pointers taken earlier from ValueViewInfo
  // or Caption are dangling afterwards.
  void ClearValueViewInfos() { values_.clear(); }
  // Takes the value over and calculates it in its rectangle.
  void AddValueViewInfo(TFreePtr<TcxGridChartDiagramValueViewInfo> value, const TRect& bounds);
  // The value under the point (null when none).
  TcxCustomGridHitTest* GetValueHitTest(const TPoint& p);

 private:
  TcxGridChartDiagram* baseDiagram_;
  // Owns the values. AddValueViewInfo is the way in, as it also calculates the value; a view info
  // pushed directly would have no rectangle.
  std::vector<TFreePtr<TcxGridChartDiagramValueViewInfo>> values_;
};

// Lays out the plot of columns or bars with its axes. Counts, scale, marks and plot are results of
// a calculation, so read them only after the bounds have been calculated; before that the counts
// are 0 and the lists empty.
class TcxGridChartColumnDiagramViewInfo : public TcxGridChartDiagramViewInfo {
  KORVAN_CLASS(TcxGridChartColumnDiagramViewInfo, TcxGridChartDiagramViewInfo)

 public:
  TcxGridChartColumnDiagramViewInfo(TcxCustomGridViewInfo* info, TcxGridChartColumnDiagram* diagram);
  ~TcxGridChartColumnDiagramViewInfo() override;
  TcxGridChartColumnDiagram* Diagram() const { return diagram_; }
  TcxGridChartView* ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }
  TClass GetHitTestClass() override { return TcxGridChartHistogramPlotHitTest::StaticClass(); }
  void GetViewParams(TcxStyleParams& params) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  void AfterCalculateBounds() override;
  TcxCustomGridHitTest* GetHitTest(const TPoint& p) override;

  // Results of the calculation.
  const TcxGridChartValueScale& Scale() const { return scale_; }
  Integer ValueCount() const { return valueCount_; }
  Integer VisibleSeriesCount() const { return seriesCount_; }
  // Width of one category in whole units, growing by 4 with each visible series: one series gives
  // 10, two give 14, three give 18. Without visible series it is still 6, so dividing by it can't
  // fail.
  Integer CategoryUnits() const { return 4 * seriesCount_ + 6; }
  const TcxGridChartColumnDiagramMarks& CategoryMarks() const { return categoryMarks_; }
  const TcxGridChartColumnDiagramMarks& ValueMarks() const { return valueMarks_; }
  TRect PlotBounds() const { return plot_; }
  Integer CategoryTickMarkLength() const { return categoryTickLength_; }
  Integer ValueTickMarkLength() const { return valueTickLength_; }
  // The base class keeps the values in one flat list, so look them up by this pair instead of
  // computing a position in that list.
  TcxGridChartDiagramValueViewInfo* FindValueViewInfo(Integer visibleSeriesIndex, Integer valueIndex) const;
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo* CategoryLabels() const { return categoryLabels_.get(); }
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo* ValueLabels() const { return valueLabels_.get(); }
  // Style of the plot rectangle alone; the inherited Params cover the diagram around it.
  TcxStyleParams PlotParams;

  // Mapping.
  bool IsCategoryAxisHorizontal() const { return !diagram_->IsHorizontal(); }
  // Gives an x for columns and a y for bars, as the category axis turns with the diagram.
  // ValueToPixel runs along the other axis, so the two results must not be mixed up.
  Integer CategoryUnitToPixel(Integer units) const;
  Integer ValueToPixel(double value) const;
  // Joins both mappings: the category units give the extent along the category axis, the value
  // gives the length across it. The plot and the scale must be settled before.
  TRect CalculateValueBounds(Integer visibleSeriesIndex, Integer valueIndex) const;
  double GetValue(Integer visibleSeriesIndex, Integer valueIndex) const;
  // The category axis line (at value 0) and the value axis line (at the first or last
  // category mark) as one-pixel rectangles.
  TRect CategoryAxisLine() const;
  TRect ValueAxisLine() const;

 private:
  // Has to run before the other two steps, because the scale is derived from the values and the
  // value labels show that scale.
  void CalculateValues();
  // Plot and labels depend on each other: the labels' size reduces the plot, while the length left
  // per category decides whether labels need two lines. Changing the order here can leave labels
  // without room.
  void CalculatePlot();
  // Needs the final plot, since marks store pixel positions. If the plot changes afterwards, the
  // marks are out of date.
  void CalculateMarks();
  TcxGridChartColumnDiagram* diagram_;
  TcxGridChartValueScale scale_;
  Integer valueCount_ = 0, seriesCount_ = 0;
  // A flat list, so finding a number in it depends on the counts it was filled under. Change
  // valueCount_ and seriesCount_ only together with it.
  std::vector<double> values_cache_;
  TcxGridChartColumnDiagramMarks categoryMarks_, valueMarks_;
  TRect plot_;
  Integer categoryTickLength_ = 0, valueTickLength_ = 0;
  TFreePtr<TcxGridChartColumnDiagramTickMarkLabelsViewInfo> categoryLabels_, valueLabels_;
};

// ---- the chart -----------------------------------------------------------------------------------------------------

class TcxGridChartViewInfo : public TcxCustomGridViewInfo {
  KORVAN_CLASS(TcxGridChartViewInfo, TcxCustomGridViewInfo)

 public:
  explicit TcxGridChartViewInfo(TcxCustomGridView* v) : TcxCustomGridViewInfo(v) {}
  ~TcxGridChartViewInfo() override;
  TcxGridChartView* ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }
  // Legend and diagram need a diagram to be built from, so both depend on the view having an
  // active one; the title doesn't.
  void CreatePartViewInfos() override;
  // Frees the parts, so pointers from TitleViewInfo, LegendViewInfo and DiagramViewInfo must be
  // fetched again afterwards.
  void DestroyPartViewInfos(bool isRecreating) override;
  // CutFrom shrinks the area it is given, so the order of the cuts matters. In an area of 400 by
  // 300, a title 30 high at the top leaves 400 by 270 for whatever comes next. The diagram has to
  // come last to get the rest.
  void Calculate() override;
  TcxCustomGridHitTest* GetContentHitTest(const TPoint& p) override;
  void GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) override;

  TcxGridChartTitleViewInfo* TitleViewInfo() const { return title_.get(); }
  // Null while the view has no active diagram.
  TcxGridChartLegendViewInfo* LegendViewInfo() const { return legend_.get(); }
  // Typed as the column diagram's view info, so a diagram kind laid out by another class would
  // need this and diagram_ widened to the base type. Check for null before use.
  TcxGridChartColumnDiagramViewInfo* DiagramViewInfo() const { return diagram_.get(); }

 private:
  TFreePtr<TcxGridChartTitleViewInfo> title_;
  TFreePtr<TcxGridChartLegendViewInfo> legend_;
  TFreePtr<TcxGridChartColumnDiagramViewInfo> diagram_;
};

void RegisterGridChartPainters();

}  // namespace korvan
