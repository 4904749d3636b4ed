// The chart view: value scale, data reading, diagrams and their rules, layout of plot, values,
// legend, titles and captions, hints, palette, hit tests, the image for the export link and
// the sheet of column and bar diagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "grid/cxGrid.h"
#include "gridviews/internal/cxGridChartViewInfo.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PartEvents.h"
#include "tests/support/TestSupport.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// ---- value scale ---------------------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  double min, max;
  bool integerOnly;
  // Expected results. The marks run from axisMin to axisMax, both ends counted, so 0 to 100 by 10
  // gives 11. A step of 0 goes with 0 marks, as in the all-zero row, whose axis still spans 0 to
  // 1.
  double step, axisMin, axisMax;
  Integer marks;
};

// The table follows one pattern. The range is first widened to take in 0, and the step is the next
// value of the 1, 2, 5 series strictly above a tenth of that range. The axis ends are then
// multiples of the step beyond the data. For -7 to 3 the tenth is 1, so the step is 2 and the axis
// runs from -8 to 4 with 7 marks. For -40 to -5 the range counts as 40, so the step is 5 and the
// axis ends at 0.
TEST(ChartValueScale, RangesStepsAndAxisRanges) {
  const ScaleCase cases[] = {
      {"0 to 95, integers", 0, 95, true, 10, 0, 100, 11},
      {"0 to 100: a multiple gets one step more", 0, 100, true, 20, 0, 120, 7},
      {"-7 to 3", -7, 3, true, 2, -8, 4, 7},
      {"all zero", 0, 0, true, 0, 0, 1, 0},
      {"float 0 to 0.4", 0, 0.4, false, 0.05, 0, 0.45, 10},
      {"integer 0 to 0.4", 0, 0.4, true, 1, 0, 1, 2},
      {"only negative values", -40, -5, false, 5, -45, 0, 10},
      // The tenth of the range is 0.019999999999999997 here: a step of 0.02 would be chosen
      // by floating noise alone where the exact tenth (0.02) asks for the next step.
      {"tenth of the range is a step value", -0.18, 0.02, false, 0.05, -0.2, 0.05, 6},
      // Marks made by adding 0.02 six times stop at 0.1 and lose 0.12.
      {"last mark at 0.12", 0, 0.11, false, 0.02, 0, 0.12, 7},
      {"large values", 0, 2500000, false, 500000, 0, 3000000, 7},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The results are compared with a tolerance because steps such as 0.05 have no exact binary
    // form. The mark count is compared exactly, since a rounding slip there would drop or add a
    // whole mark.
    TcxGridChartValueScale s = GridChartValueScale(c.min, c.max, c.integerOnly);
    EXPECT_NEAR(s.Step, c.step, 1e-12);
    EXPECT_NEAR(s.AxisMin, c.axisMin, 1e-12);
    EXPECT_NEAR(s.AxisMax, c.axisMax, 1e-12);
    ASSERT_EQ(s.MarkCount(), c.marks);
    // With no marks there is no first or last one to ask for, so the all-zero row stops at the
    // count.
    if (c.marks > 0) {
      EXPECT_NEAR(s.Mark(0), c.axisMin, 1e-12);
      EXPECT_NEAR(s.Mark(c.marks - 1), c.axisMax, 1e-12);
    }
  }
}

TEST(ChartValueScale, StepIsCheckedAgainstTheExactTenth) {
  // Ranges whose tenth is a step value choose the next step whatever the rounding.
  for (double range : {1.0, 2.0, 5.0, 0.1, 0.2, 0.5, 10.0, 20.0, 50.0}) {
    double step = GridChartValueStep(0, range, false);
    // The factor 1.5 separates the two possible outcomes. A step equal to the tenth is 1.0 times
    // it and fails, while the next step of the series is at least twice as large. A range of 1 has
    // the tenth 0.1 and must give 0.2, which is above 0.15.
    EXPECT_GT(step, range / 10 * 1.5) << range;
  }
}

TEST(ChartPalette, TwentyFourColoursRepeat) {
  // A colour holds red in its low byte, green in the next and blue in the third, which is why the
  // parts are shifted by 0, 8 and 16.
  EXPECT_EQ(GridChartPaletteColor(0), TColor(255 | (193 << 8) | (96 << 16)));
  EXPECT_EQ(GridChartPaletteColor(23), TColor(165 | (181 << 8) | (156 << 16)));
  EXPECT_EQ(GridChartPaletteColor(24), GridChartPaletteColor(0));
  // The index wraps by 24, so 49 = 2 * 24 + 1 lands on colour 1.
  EXPECT_EQ(GridChartPaletteColor(49), GridChartPaletteColor(1));
}

// ---- fixture -----------------------------------------------------------------------------------------

class ChartViewTest : public testing_support::THeadlessFixture {
 protected:
  // Builds a form with a grid, one level and a chart view on that level. The base fixture comes
  // first and the chart view is initialised before a view of its class is created. The form is the
  // grid's owner, so freeing the form takes the grid along.
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxGridChartView();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 640, 480);
    grid_ = new TcxGrid(form_);
    grid_->SetName("Grid1");
    // The size matters beyond this method: the image test expects 600 by 400 when it asks for an
    // image without giving a size.
    grid_->SetBounds(10, 10, 600, 400);
    grid_->SetParent(form_);
    level_ = grid_->Levels()->Add();
    view_ = static_cast<TcxGridChartView*>(grid_->CreateView(TcxGridChartView::StaticClass()));
    view_->SetName("Chart1");
    level_->SetGridView(view_);
  }
  // The form goes before the base fixture shuts down. Nothing here touches view_, so a test may
  // free the view itself.
  void TearDown() override {
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }

  // Adds a series and, with it, the data item that holds its values. The name doubles as the
  // display text in legends and hints as long as no DisplayText is set, and tests compare against
  // it.
  TcxGridChartSeries* AddSeries(const String& name, const String& valueType = "Float") {
    TcxGridChartSeries* s = view_->CreateSeries();
    s->SetName(name);
    s->DataBinding()->SetValueType(valueType);
    return s;
  }

  // Rows of (category, value of series 0, value of series 1, ...).
  void Fill(const std::vector<std::vector<Variant>>& rows) {
    // The column number in a row is the item index: 0 for the category, then one per series in
    // order of creation. The series must therefore exist before the rows are filled in. The record
    // count is set before any value so that the records are there to write to, and the update
    // bracket groups the writes into one change.
    TcxCustomDataController* dc = view_->DataController();
    dc->BeginUpdate();
    dc->SetRecordCount(Integer(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t i = 0; i < rows[r].size(); ++i) dc->SetValue(Integer(r), Integer(i), rows[r][i]);
    dc->EndUpdate();
  }

  // A view info of its own, laid out in (0, 0, w, h).
  std::unique_ptr<TcxGridChartViewInfo> Layout(Integer w = 600, Integer h = 400) {
    // The caller owns the result, which is a snapshot of the view's settings and data at this
    // moment. A test that changes a setting has to call Layout again. Assigning the new result to
    // the same variable destroys the old one, together with the diagram, legend and value infos
    // that were reached through it.
    std::unique_ptr<TcxGridChartViewInfo> info(static_cast<TcxGridChartViewInfo*>(view_->CreateViewInfo()));
    // Sets this info apart from the view's own one for the screen, which the image test expects to
    // stay not internal.
    info->SetInternal(true);
    info->SetClientBounds(TRect(0, 0, w, h));
    info->PlaceAndCalculate(TRect(0, 0, w, h));
    return info;
  }

  TForm* form_ = nullptr;
  // Owned by form_ and freed with it; the pointer here is just for access.
  TcxGrid* grid_ = nullptr;
  TcxGridLevel* level_ = nullptr;
  // Created by the grid in SetUp. A test that frees it and goes on working with the grid sets it
  // to null.
  TcxGridChartView* view_ = nullptr;
};

// ---- model -----------------------------------------------------------------------------------------------

TEST_F(ChartViewTest, RegisteredAsChartAndNewViewHasTheColumnDiagramActive) {
  EXPECT_GE(GridRegisteredViews()->IndexOfClass(TcxGridChartView::StaticClass()), 0);
  EXPECT_EQ(view_->ActiveDiagram(), view_->DiagramColumn());
  EXPECT_EQ(view_->DiagramColumn()->GetDisplayText(), "Column Diagram");
  EXPECT_EQ(view_->DiagramBar()->GetDisplayText(), "Bar Diagram");
  // Presentation 0 is the column diagram and 1 the bar diagram; the active one is the one reported
  // as checked.
  ASSERT_EQ(view_->GetPresentationCount(), 2);
  EXPECT_TRUE(view_->IsPresentationChecked(0));
  EXPECT_FALSE(view_->CanChangeLayout());
  // As a detail it takes all the height it may have and never counts as completely shown.
  Integer height = 0;
  bool fully = true;
  // The point carries the largest size on offer, and the height comes back as its full 333.
  view_->ViewInfo()->GetHeight(TPoint(600, 333), height, fully);
  EXPECT_EQ(height, 333);
  EXPECT_FALSE(fully);
  // An empty chart: an empty plot, no legend items.
  auto info = Layout();
  ASSERT_NE(info->DiagramViewInfo(), nullptr);
  EXPECT_EQ(info->DiagramViewInfo()->ValueViewInfoCount(), 0);
  EXPECT_FALSE(info->LegendViewInfo()->IsCellVisible());
}

TEST_F(ChartViewTest, ActiveDiagramRules) {
  // Collects the diagrams passed to the event in order, so the end of the test can check both
  // which changes were reported and which were not.
  std::vector<TcxGridChartDiagram*> fired;
  view_->OnActiveDiagramChanged = [&](TcxGridChartView*, TcxGridChartDiagram* d) { fired.push_back(d); };
  // A diagram loses its active state by another one taking it or by being disabled, not by being
  // told to be inactive.
  view_->DiagramColumn()->SetActive(false);  // does nothing
  EXPECT_EQ(view_->ActiveDiagram(), view_->DiagramColumn());
  view_->ExecutePresentation(1);
  EXPECT_EQ(view_->ActiveDiagram(), view_->DiagramBar());
  // Disabling both leaves none, without error; the chart then shows only its title.
  view_->DiagramBar()->SetEnabled(false);
  // Disabling the active diagram hands the role to the one that is still enabled.
  EXPECT_EQ(view_->ActiveDiagram(), view_->DiagramColumn());
  view_->DiagramColumn()->SetEnabled(false);
  EXPECT_EQ(view_->ActiveDiagram(), nullptr);
  view_->Title()->SetText("Only the title");
  auto info = Layout();
  EXPECT_EQ(info->DiagramViewInfo(), nullptr);
  EXPECT_EQ(info->LegendViewInfo(), nullptr);
  EXPECT_TRUE(info->TitleViewInfo()->IsCellVisible());
  // A disabled diagram cannot be made active; enabling the bar diagram makes it active.
  view_->SetActiveDiagram(view_->DiagramColumn());
  EXPECT_EQ(view_->ActiveDiagram(), nullptr);
  view_->DiagramBar()->SetEnabled(true);
  EXPECT_EQ(view_->ActiveDiagram(), view_->DiagramBar());
  // Three reports for the whole sequence: the bar diagram through the presentation, the column
  // diagram when the bar one is disabled, and the bar diagram when it is enabled again. Dropping
  // to no active diagram is not reported, nor are the calls that change nothing.
  EXPECT_EQ(fired, (std::vector<TcxGridChartDiagram*>{view_->DiagramBar(), view_->DiagramColumn(), view_->DiagramBar()}));
}

// Three numberings are kept apart here. The identifier stays with a series for its life, the
// series index is its place in the view, and the item index is its place in the data controller,
// which shifts when an item before it goes.
TEST_F(ChartViewTest, ItemsIdentifiersAndSeriesOrder) {
  TcxGridChartSeries* a = AddSeries("Sales");
  TcxGridChartSeries* b = AddSeries("Costs", "Integer");
  // The category item holds identifier 0, so the series start at 1.
  EXPECT_EQ(view_->Categories()->DataBinding()->ID(), 0);
  EXPECT_EQ(a->ID(), 1);
  EXPECT_EQ(b->ID(), 2);
  EXPECT_EQ(view_->DataController()->GetItem(0), view_->Categories());
  EXPECT_EQ(view_->DataController()->GetItem(2), b);
  EXPECT_EQ(view_->DataController()->GetItemID(b), 2);
  EXPECT_EQ(b->DataBinding()->ValueType(), "Integer");
  EXPECT_TRUE(b->DataBinding()->IsValueTypeInteger());
  // A series takes only numeric value types.
  b->DataBinding()->SetValueType("String");
  // The refused type is dropped without an error and the former one stays in force.
  EXPECT_EQ(b->DataBinding()->ValueType(), "Integer");
  view_->ChangeSeriesIndex(b, 0);
  EXPECT_EQ(view_->GetSeries(0), b);
  EXPECT_EQ(view_->FindSeriesByID(1), a);
  // Only the last identifier issued is given back.
  a->Free();
  EXPECT_EQ(view_->GetSeriesCount(), 1);
  // Identifier 1 was given up while 2 was still the latest issued, so the counter stays at 3.
  // Below, freeing the series with identifier 3 does move it back, from 4 to 3.
  EXPECT_EQ(view_->NextID(), 3);
  TcxGridChartSeries* last = view_->CreateSeries();
  EXPECT_EQ(last->ID(), 3);
  last->Free();
  EXPECT_EQ(view_->NextID(), 3);
  // Display texts: DisplayText, else the name, else "<no display text>".
  b->SetDisplayText("Cost of goods");
  EXPECT_EQ(b->GetDisplayText(), "Cost of goods");
  TcxGridChartSeries* c = view_->CreateSeries();
  EXPECT_EQ(c->GetDisplayText(), "<no display text>");
  // The items after a series that goes move up, and their series find them there.
  TcxGridChartSeries* d = view_->CreateSeries();
  // The items at this point are the category at 0, then b, c and d at 1, 2 and 3. Once b is freed,
  // c and d answer 1 and 2.
  EXPECT_EQ(c->DataBinding()->ItemIndex(), 2);
  b->Free();
  EXPECT_EQ(c->DataBinding()->ItemIndex(), 1);
  EXPECT_EQ(d->DataBinding()->ItemIndex(), 2);
  EXPECT_EQ(view_->DataController()->GetItem(1), c);
  // Clearing frees every series and leaves an empty visible list; the next series made is the
  // first visible one again.
  d->SetVisible(false);
  // One hidden and one visible series are present, so the test covers clearing when the visible
  // list is shorter than the full one.
  view_->ClearSeries();
  EXPECT_EQ(view_->GetSeriesCount(), 0);
  EXPECT_EQ(view_->GetVisibleSeriesCount(), 0);
  TcxGridChartSeries* again = view_->CreateSeries();
  EXPECT_EQ(view_->GetVisibleSeriesCount(), 1);
  EXPECT_EQ(again->VisibleIndex(), 0);
}

TEST_F(ChartViewTest, BadValuesReadAsZeroAndNullCategoriesAsEmptyText) {
  AddSeries("S");
  // A stored form may give the series' item a text type.
  view_->DataController()->ChangeValueTypeClass(1, TcxStringValueType::Class());
  Fill({{Variant("Jan"), Variant(3.5)}, {Null(), Null()}, {Variant("Mar"), Variant("not a number")}, {Variant("Apr"), Variant(Integer(7))}});
  // The same view data object is used through the whole test. It reads from the data controller at
  // each call, so later changes of type and value show up through it.
  TcxGridChartViewData* data = view_->GetViewData();
  ASSERT_EQ(data->GetValueCount(), 4);
  EXPECT_EQ(data->GetCategory(1), "");
  EXPECT_EQ(data->GetValue(0, 1).AsDouble(), 0);
  EXPECT_EQ(data->GetValue(0, 2).AsDouble(), 0);
  EXPECT_EQ(data->GetValue(0, 3).AsDouble(), 0);  // text, though it looks like a number
  // A numeric item reads its values.
  view_->DataController()->ChangeValueTypeClass(1, TcxFloatValueType::Class());
  // Written anew because the cell was filled while the item held text.
  view_->DataController()->SetValue(3, 1, Variant(7.5));
  EXPECT_EQ(data->GetValue(0, 3).AsDouble(), 7.5);
  EXPECT_EQ(data->GetValue(0, 1).AsDouble(), 0);  // Null
  // Past the rows: no record, a zero value, an empty category.
  EXPECT_EQ(data->GetRecordIndex(4), -1);
  // Out-of-range indexes on either side are valid input and give neutral answers, so callers need
  // no bounds check of their own.
  EXPECT_EQ(data->GetValue(0, 9).AsDouble(), 0);
  EXPECT_EQ(data->GetCategory(-1), "");
}

TEST_F(ChartViewTest, ValueCountIsTheRowCountSoFilteredRecordsAreNotCharted) {
  AddSeries("S");
  Fill({{Variant("A"), Variant(1)}, {Variant("B"), Variant(2)}, {Variant("C"), Variant(3)}});
  // Rejects record 1, the one with category B. The handler takes effect with the Refresh that
  // follows.
  view_->DataController()->SetOnFilterRecord([](TcxCustomDataController*, int record, bool& accept) { accept = record != 1; });
  view_->DataController()->Refresh();
  TcxGridChartViewData* data = view_->GetViewData();
  ASSERT_EQ(data->GetValueCount(), 2);
  // The index counts the rows left after filtering, not the records. Row 1 is record 2, hence C
  // with the value 3.
  EXPECT_EQ(data->GetCategory(1), "C");
  EXPECT_EQ(data->GetValue(0, 1).AsDouble(), 3);
  auto info = Layout();
  EXPECT_EQ(info->DiagramViewInfo()->ValueViewInfoCount(), 2);
  // The legend lists series here, so two charted values of one series still make one item.
  EXPECT_EQ(info->LegendViewInfo()->ItemCount(), 1);
  EXPECT_NE(dynamic_cast<TcxGridChartColumnDiagramLegendViewInfo*>(info->LegendViewInfo()), nullptr);
}

// The rows are stored as B 2, C 1, A 3, so the two sort orders give different first rows: A when
// sorted by category, C when sorted by value.
TEST_F(ChartViewTest, SortingACategoryOrSeriesOrdersTheValues) {
  TcxGridChartSeries* s = AddSeries("S");
  Fill({{Variant("B"), Variant(2)}, {Variant("C"), Variant(1)}, {Variant("A"), Variant(3)}});
  view_->Categories()->SetSortOrder(soAscending);
  EXPECT_EQ(view_->GetViewData()->GetCategory(0), "A");
  s->SetSortOrder(soAscending);
  // Sorting by a series replaces the sort by category instead of adding a second key to it.
  EXPECT_EQ(view_->Categories()->SortOrder(), soNone);
  EXPECT_EQ(view_->GetViewData()->GetCategory(0), "C");
}

TEST_F(ChartViewTest, OptionClampsAndEffectiveTitleAndLegendValues) {
  TcxGridChartColumnDiagram* d = view_->DiagramColumn();
  d->Values()->SetBorderWidth(-3);
  EXPECT_EQ(d->Values()->BorderWidth(), 0);
  // Titles: no text, no position.
  view_->Title()->SetPosition(cppLeft);
  EXPECT_EQ(view_->Title()->GetPosition(), cppNone);
  view_->Title()->SetText("T");
  EXPECT_EQ(view_->Title()->GetPosition(), cppLeft);
  // The orientation was not set; it follows from the position, and a title at the left side is
  // vertical.
  EXPECT_EQ(view_->Title()->GetOrientation(), cpoVertical);
  EXPECT_EQ(view_->Title()->GetAlignment(), cpaCenter);
  d->AxisValue()->Title()->SetText("Amount");
  EXPECT_EQ(d->AxisValue()->Title()->GetPosition(), cppLeft);
  // Each diagram has its own axis titles. The text given to the column diagram's title leaves the
  // bar diagram's empty, and so without a position.
  EXPECT_EQ(view_->DiagramBar()->AxisValue()->Title()->GetPosition(), cppNone);
  // Diagram legends inherit the view's legend.
  TcxGridChartLegend* l = d->Legend();
  // Nothing has been set on the diagram's legend or the view's yet, so these are the defaults as
  // they arrive through the inheritance.
  EXPECT_EQ(l->GetPosition(), cppRight);
  EXPECT_EQ(l->GetOrientation(), cpoVertical);
  EXPECT_EQ(l->GetAlignment(), cpaCenter);
  EXPECT_EQ(l->GetBorder(), lbNone);
  EXPECT_EQ(l->GetKeyBorder(), lbSingle);
  view_->Legend()->SetPosition(cppBottom);
  EXPECT_EQ(l->GetPosition(), cppBottom);
  // The orientation is worked out from the inherited position, so moving the view's legend to the
  // bottom turns both diagrams' legends horizontal. An orientation set on the diagram's legend
  // itself wins over that.
  EXPECT_EQ(l->GetOrientation(), cpoHorizontal);
  EXPECT_EQ(view_->DiagramBar()->Legend()->GetOrientation(), cpoHorizontal);
  l->SetOrientation(cpoVertical);
  EXPECT_EQ(l->GetOrientation(), cpoVertical);
}

struct AxisCase {
  bool bar, atMax, reverse;
  // The expected side of the plot for the category axis and for the value axis.
  TcxGridChartPartPosition category, value;
};

// The two options cancel each other out. The value axis leaves its usual side when exactly one of
// them is set, going from left to right for columns and from bottom to top for bars. The category
// axis stays at the bottom or the left in these cases.
TEST_F(ChartViewTest, AxisPositions) {
  const AxisCase cases[] = {
      {false, false, false, cppBottom, cppLeft}, {false, true, false, cppBottom, cppRight},
      {false, true, true, cppBottom, cppLeft},   {false, false, true, cppBottom, cppRight},
      {true, false, false, cppLeft, cppBottom},  {true, true, false, cppLeft, cppTop},
      {true, true, true, cppLeft, cppBottom},
  };
  for (const AxisCase& c : cases) {
    TcxGridChartColumnDiagram* d = c.bar ? view_->DiagramBar() : view_->DiagramColumn();
    // Both options are written for each case because the diagrams keep their settings from one
    // case to the next.
    d->AxisCategory()->SetValueAxisAtMaxCategory(c.atMax);
    d->AxisCategory()->SetCategoriesInReverseOrder(c.reverse);
    SCOPED_TRACE(testing::Message() << c.bar << c.atMax << c.reverse);
    EXPECT_EQ(d->GetCategoryAxisPosition(), c.category);
    EXPECT_EQ(d->GetValueAxisPosition(), c.value);
  }
}

// The value axis looks for a format in two places: its own, and failing that the one its series
// agree on. The series' own texts go on using the series' format.
TEST_F(ChartViewTest, ValueAxisLabelFormat) {
  TcxGridChartSeries* a = AddSeries("A");
  TcxGridChartSeries* b = AddSeries("B");
  TcxGridChartColumnDiagramAxisValue* axis = view_->DiagramColumn()->AxisValue();
  a->SetValueCaptionFormat("0.00");
  b->SetValueCaptionFormat("0.0");
  // The formats of the two series differ, so the axis does not take over "0.00" from the first.
  // With both set to "0.00" the same value reads "2.50".
  EXPECT_EQ(axis->GetTickMarkLabelText(2.5), "2.5");
  b->SetValueCaptionFormat("0.00");
  EXPECT_EQ(axis->GetTickMarkLabelText(2.5), "2.50");
  axis->SetTickMarkLabelFormat("0");
  EXPECT_EQ(axis->GetTickMarkLabelText(7), "7");
  EXPECT_EQ(a->GetValueDisplayText(0), "0.00");
  // Each axis copies its own settings: the value axis its format, the category axis its order.
  view_->DiagramColumn()->AxisCategory()->SetCategoriesInReverseOrder(true);
  // Both settings were made on the column diagram, so the checks that follow can pass only if
  // Assign carries them over to the bar diagram's axes.
  view_->DiagramBar()->Assign(view_->DiagramColumn());
  EXPECT_EQ(view_->DiagramBar()->AxisValue()->TickMarkLabelFormat(), "0");
  EXPECT_TRUE(view_->DiagramBar()->AxisCategory()->CategoriesInReverseOrder());
  // The argument chooses the axis: false asks for the value axis.
  EXPECT_EQ(view_->DiagramBar()->Axis(false), view_->DiagramBar()->AxisValue());
}

// ---- layout ----------------------------------------------------------------------------------------------

TEST_F(ChartViewTest, ColumnsOfTwoSeriesTakeTheirUnitsOfEachCategory) {
  AddSeries("A", "Integer");
  AddSeries("B", "Integer");
  Fill({{Variant("Jan"), Variant(Integer(40)), Variant(Integer(95))}, {Variant("Feb"), Variant(Integer(-7)), Variant(Integer(0))}});
  auto info = Layout();
  TcxGridChartColumnDiagramViewInfo* d = info->DiagramViewInfo();
  // Two series at 4 units each plus 3 units of space on either side make 14 per category.
  EXPECT_EQ(d->CategoryUnits(), 14);
  // The data run from -7 to 95, a range of 102. Its tenth, 10.2, asks for a step of 20, and the
  // ends round outwards to -20 and 100.
  EXPECT_DOUBLE_EQ(d->Scale().Step, 20);
  EXPECT_DOUBLE_EQ(d->Scale().AxisMin, -20);
  EXPECT_DOUBLE_EQ(d->Scale().AxisMax, 100);
  ASSERT_EQ(d->ValueViewInfoCount(), 4);
  TRect plot = d->PlotBounds();
  Integer zero = d->ValueToPixel(0);
  // Series 0 of Jan: units 3 to 7; series 1: units 7 to 11.
  TRect a = d->FindValueViewInfo(0, 0)->Bounds, b = d->FindValueViewInfo(1, 0)->Bounds;
  // Positions are worked out from the whole plot width each time, not by adding up rounded column
  // widths. Neighbouring columns therefore share an edge exactly and no rounding error builds up
  // along the plot.
  EXPECT_EQ(a.Left, plot.Left + MulDiv(plot.Width(), 3, 28));
  EXPECT_EQ(a.Right, plot.Left + MulDiv(plot.Width(), 7, 28));
  EXPECT_EQ(b.Left, a.Right);
  EXPECT_EQ(b.Right, plot.Left + MulDiv(plot.Width(), 11, 28));
  // The bottom of a rectangle is exclusive, so the added 1 puts the pixel row of 0 inside the
  // column. A negative column starts on that same row.
  EXPECT_EQ(a.Bottom, zero + 1);
  EXPECT_EQ(a.Top, d->ValueToPixel(40));
  // A negative value hangs below the line of 0.
  TRect neg = d->FindValueViewInfo(0, 1)->Bounds;
  EXPECT_EQ(neg.Top, zero);
  EXPECT_EQ(neg.Bottom, d->ValueToPixel(-7) + 1);
  // Marks: category boundaries 0, 14, 28 (the last one on the plot's last column); value
  // marks -20 to 100 by 20, the axis minimum on the plot's bottom row.
  ASSERT_EQ(d->CategoryMarks().size(), 3u);
  EXPECT_EQ(d->CategoryMarks()[0].Position, plot.Left);
  // The right edge is exclusive as well. The mark for unit 28 would fall just outside the plot, so
  // it sits one pixel further in.
  EXPECT_EQ(d->CategoryMarks()[2].Position, plot.Right - 1);
  ASSERT_EQ(d->ValueMarks().size(), 7u);
  EXPECT_EQ(d->ValueMarks()[0].Position, plot.Bottom - 1);
  EXPECT_EQ(d->ValueMarks()[6].Position, plot.Top);
  // Labels: the value axis on the left of the plot, the categories under it.
  EXPECT_LE(d->ValueLabels()->LabelBounds(6).Right, plot.Left - 10);
  EXPECT_GE(d->CategoryLabels()->LabelBounds(0).Top, plot.Bottom + 10);
  EXPECT_EQ(d->ValueAxisLine(), TRect(plot.Left, plot.Top, plot.Left + 1, plot.Bottom));
  EXPECT_EQ(d->CategoryAxisLine(), TRect(plot.Left, zero, plot.Right, zero + 1));
  // Without boundaries between categories the marks sit at the category centres.
  view_->DiagramColumn()->AxisCategory()->SetValueAxisBetweenCategories(false);
  // This destroys the layout that d points into, so the checks below start again from info.
  info = Layout();
  ASSERT_EQ(info->DiagramViewInfo()->CategoryMarks().size(), 2u);
  // The value of a category mark is given in units. The centre of the second category is 14 + 7 =
  // 21.
  EXPECT_EQ(info->DiagramViewInfo()->CategoryMarks()[1].Value, 21);
}

// The bar diagram uses the same view info class as the columns with the directions exchanged:
// categories run up the plot and values to the right.
TEST_F(ChartViewTest, BarsRunFromTheBottomAndReverse) {
  AddSeries("A");
  Fill({{Variant("One"), Variant(1.0)}, {Variant("Two"), Variant(2.0)}});
  view_->SetActiveDiagram(view_->DiagramBar());
  auto info = Layout();
  TcxGridChartColumnDiagramViewInfo* d = info->DiagramViewInfo();
  TRect plot = d->PlotBounds();
  TRect first = d->FindValueViewInfo(0, 0)->Bounds, second = d->FindValueViewInfo(0, 1)->Bounds;
  EXPECT_GT(first.Top, second.Top);  // the first category at the bottom
  EXPECT_EQ(first.Left, d->ValueToPixel(0));
  // One pixel more than the value's position, as the right edge is exclusive and the pixel of the
  // value itself belongs to the bar.
  EXPECT_EQ(first.Right, d->ValueToPixel(1.0) + 1);
  EXPECT_EQ(d->CategoryMarks()[0].Position, plot.Bottom - 1);
  EXPECT_GE(d->ValueLabels()->LabelBounds(0).Top, plot.Bottom + 10);
  view_->DiagramBar()->AxisCategory()->SetCategoriesInReverseOrder(true);
  info = Layout();
  // The pointer has to be fetched again, since the layout it came from was destroyed by the line
  // above.
  d = info->DiagramViewInfo();
  EXPECT_LT(d->FindValueViewInfo(0, 0)->Bounds.Top, d->FindValueViewInfo(0, 1)->Bounds.Top);
}

// The hidden third series serves two checks: it must be missing from the legend, and yet it must
// still use up its palette colour.
TEST_F(ChartViewTest, LegendSizesOrderAndKeys) {
  AddSeries("Alpha");
  AddSeries("Beta");
  TcxGridChartSeries* hidden = AddSeries("Gamma");
  hidden->SetVisible(false);
  AddSeries("Delta");
  Fill({{Variant("X"), Variant(1), Variant(2), Variant(3), Variant(4)}});
  auto info = Layout();
  TcxGridChartLegendViewInfo* legend = info->LegendViewInfo();
  ASSERT_EQ(legend->ItemCount(), 3);
  // At the right the list is reversed: the last series first.
  EXPECT_EQ(legend->Items(0)->Text, "Delta");
  EXPECT_EQ(legend->Items(2)->Text, "Alpha");
  // Series colours by series index (hidden series counted).
  EXPECT_EQ(legend->Items(0)->KeyParams.Color, GridChartPaletteColor(3));
  EXPECT_EQ(legend->Items(2)->KeyParams.Color, GridChartPaletteColor(0));
  // Sizes: vertical list, spacing s = h / 4, key K = 3h / 4.
  TcxGridChartLegendItemViewInfo* item = legend->Items(1);
  Integer h = MeasureTextHeightInFont(item->Params.Font, "Qq");
  // All sizes come from the height of a text line. With h = 16 the spacing is 4, the key 12 and
  // the gap between key and text 6.
  Integer s = MulDiv(h, 1, 4), k = MulDiv(h, 3, 4), g = k / 2;
  EXPECT_EQ(legend->Spacing(), s);
  EXPECT_EQ(item->KeyBounds().Width(), k);
  // The item holds the key, the gap and the text, plus half a gap at either end. With k = 12 and g
  // = 6 that is the text width and 24 pixels.
  EXPECT_EQ(item->Bounds.Width(), MeasureTextWidthInFont(item->Params.Font, "Beta") + k + g + 2 * (g / 2));
  Integer widest = 0, heights = 0;
  for (Integer i = 0; i < 3; ++i) {
    widest = std::max(widest, legend->Items(i)->Bounds.Width());
    heights += legend->Items(i)->Bounds.Height();
  }
  EXPECT_EQ(legend->Bounds.Width(), widest + 2 * s);
  // Three items leave two spaces between them, and the frame adds one more space at the top and
  // one at the bottom.
  EXPECT_EQ(legend->Bounds.Height(), heights + 2 * s + 2 * s);
  EXPECT_EQ(legend->Items(0)->Bounds.TopLeft(), TPoint(legend->Bounds.Left + s, legend->Bounds.Top + s));
  EXPECT_EQ(legend->Items(1)->Bounds.Top, legend->Items(0)->Bounds.Bottom + s);
  // At the right edge, 10 in, centred vertically.
  EXPECT_EQ(legend->Bounds.Right, 590);
  // The area inside the margins runs from 10 to 390, and the legend is centred between those two
  // lines.
  EXPECT_EQ(legend->Bounds.Top, (10 + 390 - legend->Bounds.Height()) / 2);
  // At the bottom: horizontal, in series order, with a border.
  view_->Legend()->SetPosition(cppBottom);
  view_->Legend()->SetBorder(lbSingle);
  info = Layout();
  legend = info->LegendViewInfo();
  EXPECT_EQ(legend->Items(0)->Text, "Alpha");
  EXPECT_EQ(legend->Items(1)->Bounds.Left, legend->Items(0)->Bounds.Right + s);
  EXPECT_EQ(legend->Bounds.Bottom, 390);
  // One row of text with a space above and below, and one pixel of border on each of the two
  // sides.
  EXPECT_EQ(legend->Bounds.Height(), h + 2 * s + 2);
  EXPECT_LE(info->DiagramViewInfo()->Bounds.Bottom, legend->Bounds.Top - 10);
  // Reversed categories reverse a top or bottom list.
  view_->DiagramColumn()->AxisCategory()->SetCategoriesInReverseOrder(true);
  // The temporary layout lives until the end of this statement, which is long enough for the
  // comparison. A pointer kept from it would be left dangling.
  EXPECT_EQ(Layout()->LegendViewInfo()->Items(0)->Text, "Delta");
}

// Several series freed together while the chart paints (held whole until it is done): each is
// out of the series and the data at once, the others keep their order and values, and once the
// chart is done its legend names only the series left, whichever freed one ends first.
TEST_F(ChartViewTest, SeriesFreedTogetherWhileItPaintsLeaveTheOthersInPlace) {
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  std::vector<TcxGridChartSeries*> left;
  for (const char* name : names) left.push_back(AddSeries(name));
  Fill({{Variant("X"), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5), Variant(6)}});
  // At the bottom the legend lists the series in their own order, so the checks at the end can
  // compare item i with series i directly.
  view_->Legend()->SetPosition(cppBottom);
  // The legend examined at the end belongs to the view's own info for the screen, so the form has
  // to be shown and its messages handled.
  form_->Show();
  Pump();
  // E, B and C: neither in series order nor its reverse, with two neighbours among them, so that
  // indexes shift between one Free and the next.
  const std::vector<TcxGridChartSeries*> gone = {left[4], left[1], left[2]};
  // Weak references, because the objects may still exist after Free while the view is held. The
  // test asks about them again after the hold has ended.
  std::vector<TWeakRef<TObject>> alive(gone.begin(), gone.end());
  TcxCustomDataController* dc = view_->DataController();
  view_->HoldChanges([&] {
    for (TcxGridChartSeries* series : gone) {
      series->Free();
      left.erase(std::find(left.begin(), left.end(), series));
      // A failed ASSERT leaves this lambda, not the test, so the checks after the hold still run.
      ASSERT_EQ(view_->GetSeriesCount(), Integer(left.size()));
      for (Integer i = 0; i < Integer(left.size()); ++i) {
        EXPECT_EQ(view_->GetSeries(i), left[size_t(i)]);
        EXPECT_EQ(view_->IndexOfSeries(left[size_t(i)]), i);
      }
      // The category and the values of the series left.
      EXPECT_EQ(dc->GetItemCount(), Integer(left.size()) + 1);
    }
  });
  Pump();
  // An empty reference means that the object is really gone, not merely taken out of the series
  // list.
  for (const TWeakRef<TObject>& a : alive) EXPECT_FALSE(a);
  ASSERT_EQ(view_->GetVisibleSeriesCount(), Integer(left.size()));
  TcxGridChartLegendViewInfo* legend = static_cast<TcxGridChartViewInfo*>(view_->ViewInfo())->LegendViewInfo();
  ASSERT_EQ(legend->ItemCount(), Integer(left.size()));
  for (Integer i = 0; i < Integer(left.size()); ++i) {
    EXPECT_EQ(view_->GetVisibleSeries(i), left[size_t(i)]);
    EXPECT_EQ(legend->Items(i)->Text, left[size_t(i)]->Name());
  }
}

TEST_F(ChartViewTest, ColoursVaryByCategoryOnlyWithOneVisibleSeries) {
  TcxGridChartSeries* a = AddSeries("A");
  TcxGridChartSeries* b = AddSeries("B");
  Fill({{Variant("P"), Variant(1), Variant(2)}, {Variant("Q"), Variant(3), Variant(4)}, {Variant("R"), Variant(5), Variant(6)}});
  view_->DiagramColumn()->Values()->SetVaryColorsByCategory(true);
  auto info = Layout();
  // Two series are visible, so the option has no effect yet: the third category of series 1 keeps
  // the colour of its series.
  EXPECT_EQ(info->DiagramViewInfo()->FindValueViewInfo(1, 2)->Params.Color, GridChartPaletteColor(1));
  EXPECT_EQ(info->LegendViewInfo()->ItemCount(), 2);
  a->SetVisible(false);
  info = Layout();
  TcxGridChartColumnDiagramViewInfo* d = info->DiagramViewInfo();
  // The first argument counts visible series. With a hidden, 0 means b, whose columns now take
  // colours 0 to 2 by category.
  EXPECT_EQ(d->FindValueViewInfo(0, 0)->Params.Color, GridChartPaletteColor(0));
  EXPECT_EQ(d->FindValueViewInfo(0, 2)->Params.Color, GridChartPaletteColor(2));
  TcxGridChartLegendViewInfo* legend = info->LegendViewInfo();
  ASSERT_EQ(legend->ItemCount(), 3);  // one per category, reversed at the right
  EXPECT_EQ(legend->Items(0)->Text, "R");
  EXPECT_EQ(legend->Items(0)->KeyParams.Color, GridChartPaletteColor(2));
  // The legend item's hit test carries the only visible series and the value index.
  auto* hit = dynamic_cast<TcxGridChartLegendItemHitTest*>(info->GetHitTest(Center(legend->Items(0)->Bounds)));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Series, b);
  // The reversed list shows the last category first, so the item at position 0 stands for value 2.
  EXPECT_EQ(hit->ValueIndex, 2);
  // Without colouring by category, hiding a series does not change the others' colours.
  view_->DiagramColumn()->Values()->SetVaryColorsByCategory(false);
  // The value found is again one of b, the first visible series, while its colour goes by its
  // series index, which is 1.
  EXPECT_EQ(Layout()->DiagramViewInfo()->FindValueViewInfo(0, 0)->Params.Color, GridChartPaletteColor(1));
}

// Compares title places with sizes measured in the titles' own fonts, so the numbers hold whatever
// font is in use. Margins and the space between the parts are 10 pixels.
TEST_F(ChartViewTest, TitlesAndAxisTitlesWithVerticalText) {
  AddSeries("A");
  Fill({{Variant("X"), Variant(5)}});
  view_->Title()->SetText("Turnover");
  TcxGridChartColumnDiagram* d = view_->DiagramColumn();
  d->AxisValue()->Title()->SetText("Euro");
  d->AxisCategory()->Title()->SetText("Month");
  auto info = Layout();
  TcxGridChartTitleViewInfo* title = info->TitleViewInfo();
  Integer tw = MeasureTextWidthInFont(title->Params.Font, "Turnover");
  Integer th = MeasureTextHeightInFont(title->Params.Font, "Qq");
  // The title is as wide as its text and centred between the margins at 10 and 590.
  EXPECT_EQ(title->Bounds, TRect((10 + 590 - tw) / 2, 10, (10 + 590 - tw) / 2 + tw, 10 + th));
  TcxGridChartColumnDiagramViewInfo* diagram = info->DiagramViewInfo();
  EXPECT_EQ(diagram->Bounds.Top, 10 + th + 10);
  // The value axis title at the left is vertical: as wide as a line, as high as the text.
  TcxGridChartColumnDiagramAxisTitleViewInfo* vt = diagram->ValueLabels()->AxisTitle();
  EXPECT_NE(dynamic_cast<TcxGridChartColumnDiagramValueTickMarkLabelsViewInfo*>(diagram->ValueLabels()), nullptr);
  EXPECT_NE(dynamic_cast<TcxGridChartColumnDiagramValueAxisTitleViewInfo*>(vt), nullptr);
  EXPECT_NE(dynamic_cast<TcxGridChartColumnDiagramCategoryTickMarkLabelsViewInfo*>(diagram->CategoryLabels()), nullptr);
  EXPECT_TRUE(vt->IsVertical());
  EXPECT_EQ(vt->Bounds.Width(), MeasureTextHeightInFont(vt->Params.Font, "Qq"));
  EXPECT_EQ(vt->Bounds.Left, diagram->Bounds.Left);
  TcxGridChartColumnDiagramAxisTitleViewInfo* ct = diagram->CategoryLabels()->AxisTitle();
  EXPECT_FALSE(ct->IsVertical());
  EXPECT_GE(ct->Bounds.Top, diagram->CategoryLabels()->LabelBounds(0).Bottom + 10);
  EXPECT_EQ(dynamic_cast<TcxGridChartHistogramValueAxisTitleHitTest*>(info->GetHitTest(Center(vt->Bounds)))->Diagram, d);
  EXPECT_NE(dynamic_cast<TcxGridChartHistogramCategoryAxisTitleHitTest*>(info->GetHitTest(Center(ct->Bounds))), nullptr);
  EXPECT_EQ(info->GetHitTest(Center(title->Bounds))->GetHitTestCode(), 51);
  // A vertical chart title at the left.
  view_->Title()->SetPosition(cppLeft);
  info = Layout();
  // Width and height change places against the horizontal title: the line height becomes the width
  // and the text width the height.
  EXPECT_EQ(info->TitleViewInfo()->Bounds.Width(), th);
  EXPECT_EQ(info->TitleViewInfo()->Bounds.Height(), tw);
  EXPECT_EQ(info->DiagramViewInfo()->Bounds.Left, 10 + th + 10);
}

TEST_F(ChartViewTest, LongCategoryLabelsGoOnTwoLinesWithinTheirNeighbours) {
  AddSeries("A");
  std::vector<std::vector<Variant>> rows;
  for (Integer i = 0; i < 8; ++i) rows.push_back({Variant("A rather long category " + IntToStr(i)), Variant(i + 1)});
  Fill(rows);
  // Eight categories share the width. At 2400 pixels each has at most 300 and one line is enough;
  // at 500 each has at most 62 and the labels must alternate between two lines.
  auto wide = Layout(2400, 400);
  EXPECT_FALSE(wide->DiagramViewInfo()->CategoryLabels()->TwoLines());
  auto info = Layout(500, 300);
  TcxGridChartColumnDiagramViewInfo* d = info->DiagramViewInfo();
  TcxGridChartColumnDiagramTickMarkLabelsViewInfo* labels = d->CategoryLabels();
  ASSERT_TRUE(labels->TwoLines());
  Integer lh = labels->LineHeight();
  // Odd labels go on the lower line, one line height and 4 pixels down, and even ones stay on the
  // upper line.
  EXPECT_EQ(labels->LabelBounds(1).Top, labels->LabelBounds(0).Top + lh + 4);
  EXPECT_EQ(labels->LabelBounds(2).Top, labels->LabelBounds(0).Top);
  // Each label ends 2 pixels inside its neighbours' positions.
  Integer u = d->CategoryUnits();
  // The first and the last label are left out, as each of them lacks a neighbour on one side.
  for (Integer i = 1; i + 1 < 8; ++i) {
    // The expression gives the centre of a category in units. For i = 1 the neighbours' centres
    // are at u / 2 and 5u / 2, and the label must stay between them.
    EXPECT_GE(labels->LabelBounds(i).Left, d->CategoryUnitToPixel(u * (2 * (i - 1) + 1) / 2) + 2) << i;
    EXPECT_LE(labels->LabelBounds(i).Right, d->CategoryUnitToPixel(u * (2 * (i + 1) + 1) / 2) - 2) << i;
  }
  // The plot leaves room for the two lines below it.
  EXPECT_GE(d->Bounds.Bottom - d->PlotBounds().Bottom, 2 * lh + 4 + 10);
}

TEST_F(ChartViewTest, PlotCustomDrawGetsThePlotParameters) {
  AddSeries("A");
  Fill({{Variant("X"), Variant(2)}});
  TRect seen;
  view_->DiagramColumn()->OnCustomDrawPlot = [&](TcxGridChartColumnDiagram*, TcxCanvas* canvas,
                                                 TcxGridChartColumnDiagramViewInfo*, const TRect& r, bool& done) {
    seen = r;
    // The plot's colour is already set on the canvas when the handler is called, so a handler can
    // fill with the current brush.
    EXPECT_EQ(canvas->CurrentBrush()->Color(), clWhite);
    canvas->FillRectColor(r, clYellow);
    // Tells the chart that the plot has been drawn. The yellow pixel checked below shows that the
    // usual background does not go over it.
    done = true;
  };
  std::unique_ptr<TGraphic> image(CreateImage(view_, TBitmap::StaticClass(), 300, 200));
  // Laid out at the size of the image so the bounds can be compared. Calculating a layout raises
  // no drawing event, so seen still holds the rectangle from the image.
  auto info = Layout(300, 200);
  EXPECT_EQ(seen, info->DiagramViewInfo()->PlotBounds());
  // Two pixels in from the corner is clear of the value axis line, which takes up the first column
  // of the plot.
  TPoint corner(seen.Left + 2, seen.Top + 2);
  EXPECT_EQ(static_cast<TBitmap*>(image.get())->Canvas()->Pixels(corner.X, corner.Y), clYellow);
}

struct CaptionCase {
  TcxGridChartColumnDiagramValueCaptionPosition position;
  bool bar;
};

TEST_F(ChartViewTest, ValueCaptionsInEveryPosition) {
  AddSeries("A");
  // One value on either side of 0, as the base and end of a value change places when it is
  // negative.
  Fill({{Variant("Up"), Variant(80)}, {Variant("Down"), Variant(-60)}});
  const CaptionCase cases[] = {{cdvcpInsideBase, false}, {cdvcpCenter, false}, {cdvcpInsideEnd, false},
                               {cdvcpOutsideEnd, false}, {cdvcpInsideBase, true}, {cdvcpOutsideEnd, true}};
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " bar " << c.bar);
    view_->SetActiveDiagram(c.bar ? static_cast<TcxGridChartDiagram*>(view_->DiagramBar()) : view_->DiagramColumn());
    (c.bar ? view_->DiagramBar() : view_->DiagramColumn())->Values()->SetCaptionPosition(c.position);
    auto info = Layout();
    for (Integer v = 0; v < 2; ++v) {
      TcxGridChartDiagramValueViewInfo* value = info->DiagramViewInfo()->FindValueViewInfo(0, v);
      TRect r = value->Bounds, cap = value->Caption()->Bounds;
      EXPECT_EQ(value->Caption()->Text, v == 0 ? "80" : "-60");
      bool positive = v == 0;
      // Along the value direction: base = the end at 0, end = the value's end.
      Integer rBase, rEnd, cBase, cEnd;
      if (!c.bar) {
        rBase = positive ? r.Bottom : r.Top, rEnd = positive ? r.Top : r.Bottom;
        cBase = positive ? cap.Bottom : cap.Top, cEnd = positive ? cap.Top : cap.Bottom;
        // Compares the sums of the edges, which are twice the centres, and so avoids halves. A
        // column from 10 to 21 and a caption 6 wide cannot share a centre exactly: 12 to 18 gives
        // 30 against 31, hence the tolerance of 1.
        EXPECT_LE(std::abs((cap.Left + cap.Right) - (r.Left + r.Right)), 1);  // centred across
      } else {
        rBase = positive ? r.Left : r.Right, rEnd = positive ? r.Right : r.Left;
        cBase = positive ? cap.Left : cap.Right, cEnd = positive ? cap.Right : cap.Left;
      }
      switch (c.position) {
        case cdvcpInsideBase: EXPECT_EQ(cBase, rBase); break;
        // The caption's rectangle covers the whole height of the column. The table has this
        // position for columns alone, so top and bottom can be compared without regard to
        // direction.
        case cdvcpCenter: EXPECT_EQ(cap.Top, r.Top); EXPECT_EQ(cap.Bottom, r.Bottom); break;
        case cdvcpInsideEnd: EXPECT_EQ(cEnd, rEnd); break;
        default: EXPECT_EQ(cBase, rEnd); break;  // just beyond the value's end
      }
    }
  }
}

TEST_F(ChartViewTest, ValueHintsAndHitTests) {
  TcxGridChartSeries* s = AddSeries("Sales");
  Fill({{Variant("May"), Variant(Integer(12))}});
  auto info = Layout();
  TcxGridChartDiagramValueViewInfo* value = info->DiagramViewInfo()->FindValueViewInfo(0, 0);
  // The hint is put together from the series' display text, the category and the value's text.
  EXPECT_EQ(value->GetHintText(), "Sales for May is 12");
  auto* hit = dynamic_cast<TcxGridChartValueHitTest*>(info->GetHitTest(Center(value->Bounds)));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Series, s);
  EXPECT_EQ(hit->ValueIndex, 0);
  EXPECT_TRUE(view_->GetController()->HandlesDesignTimeMouse(hit));
  // Near the top left corner there is no column, because a category starts with empty units. The
  // hit therefore falls on the plot itself.
  TPoint inPlot(info->DiagramViewInfo()->PlotBounds().Left + 2, info->DiagramViewInfo()->PlotBounds().Top + 2);
  EXPECT_EQ(info->GetHitTest(inPlot)->GetHitTestCode(), 55);
  String text;
  TRect textRect;
  bool multi = true;
  TPoint p = Center(value->Bounds);
  ASSERT_TRUE(value->NeedsHint(p, text, textRect, multi));
  EXPECT_EQ(textRect.Top, p.Y + 27);
  // The handler receives the finished text and may change it in place; here it adds the value
  // index.
  view_->OnGetValueHint = [](TcxGridChartView*, TcxGridChartSeries*, Integer index, String& t) { t += " (" + IntToStr(index) + ")"; };
  EXPECT_EQ(value->GetHintText(), "Sales for May is 12 (0)");
  view_->GetOptionsBehavior()->SetValueHints(false);
  EXPECT_FALSE(value->NeedsHint(p, text, textRect, multi));
}

// Series freed in any order (the last, one in the middle, the first), moved and made anew,
// while the chart paints and after: each series left keeps its place in the view, its index
// and its values in the data, which stay those it was given.
TEST_F(ChartViewTest, SeriesLeftKeepTheirPlacesAndValuesWhicheverGo) {
  // The expected order of the series. The test makes every change both here and in the view, and
  // then compares the two.
  std::vector<TcxGridChartSeries*> model;
  std::vector<Variant> row{Variant("X")};
  for (int i = 0; i < 8; ++i) {
    model.push_back(AddSeries(String("S") + IntToStr(i)));
    row.push_back(Variant(10 * (i + 1)));
  }
  Fill({row});
  // Keyed by series and not by position, so the expected value follows a series through moves and
  // removals.
  std::map<TcxGridChartSeries*, Variant> value;
  for (size_t i = 0; i < model.size(); ++i) value[model[i]] = row[i + 1];
  TcxCustomDataController* dc = view_->DataController();
  auto expectModel = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(view_->GetSeriesCount(), Integer(model.size()));
    for (Integer i = 0; i < Integer(model.size()); ++i) {
      TcxGridChartSeries* s = model[size_t(i)];
      EXPECT_EQ(view_->GetSeries(i), s);
      EXPECT_EQ(s->Index(), i);
      // The cell is looked up through the item index of the series. It cannot be worked out from
      // i, because moving a series in the view need not move its item in the data.
      EXPECT_EQ(dc->GetValue(0, s->DataBinding()->ItemIndex()), value[s]);
    }
  };
  auto freeAt = [&](size_t i) {
    TcxGridChartSeries* s = model[i];
    // Taken out of the model before it is freed, so that the model at no time lists a freed
    // series.
    model.erase(model.begin() + std::ptrdiff_t(i));
    s->Free();
  };
  view_->HoldChanges([&] {
    freeAt(model.size() - 1);
    expectModel("the last freed while it paints");
    freeAt(3);
    expectModel("one in the middle freed while it paints");
    freeAt(0);
    expectModel("the first freed while it paints");
  });
  Pump();
  expectModel("once it is done");
  // The series left are S1, S2, S4, S5 and S6. Moving the last to index 1 gives S1, S6, S2, S4,
  // S5, and the model repeats this with an insert and a pop_back.
  view_->ChangeSeriesIndex(model.back(), 1);
  model.insert(model.begin() + 1, model.back());
  model.pop_back();
  expectModel("the last moved to the second place");
  TcxGridChartSeries* made = view_->CreateSeries();
  model.push_back(made);
  // The map still has entries for freed series, and a new object may get the address of one of
  // them. Writing the value here replaces such an old entry.
  value[made] = Variant(99);
  dc->SetValue(0, made->DataBinding()->ItemIndex(), value[made]);
  expectModel("one made after the others");
  // Frees S5, the last but one, and then S6, the one moved before. S1, S2, S4 and the new series
  // are left.
  freeAt(model.size() - 2);
  freeAt(1);
  expectModel("two freed after the move");
}

TEST_F(ChartViewTest, AssignCopiesSeriesByIdentifier) {
  TcxGridChartSeries* a = AddSeries("A");
  AddSeries("B")->SetDisplayText("Bee");
  a->SetVisible(false);
  view_->DiagramBar()->SetActive(true);
  view_->Title()->SetText("Copied");
  auto* copy = static_cast<TcxGridChartView*>(grid_->CreateView(TcxGridChartView::StaticClass()));
  // Three series with identifiers 1 to 3 meet a source that has 1 and 2. The first two are matched
  // and the third has to go.
  copy->CreateSeries();
  copy->CreateSeries();
  copy->CreateSeries();
  copy->Assign(view_);
  ASSERT_EQ(copy->GetSeriesCount(), 2);
  EXPECT_EQ(copy->GetSeries(1)->GetDisplayText(), "Bee");
  EXPECT_FALSE(copy->GetSeries(0)->Visible());
  EXPECT_EQ(copy->GetVisibleSeriesCount(), 1);
  EXPECT_EQ(copy->ActiveDiagram(), copy->DiagramBar());
  EXPECT_EQ(copy->Title()->Text(), "Copied");
  // The counter is copied too, so the next series made in either view gets the same identifier.
  EXPECT_EQ(copy->NextID(), view_->NextID());
  // Series of the same identifiers are kept and take the source's order.
  TcxGridChartSeries* first = copy->GetSeries(0);
  view_->ChangeSeriesIndex(a, 1);
  copy->Assign(view_);
  ASSERT_EQ(copy->GetSeriesCount(), 2);
  // The same object as before at a new index: Assign moves the existing series into the source's
  // order and does not make it anew.
  EXPECT_EQ(copy->GetSeries(1), first);
  EXPECT_EQ(copy->GetSeries(0)->GetDisplayText(), "Bee");
  ASSERT_EQ(copy->GetVisibleSeriesCount(), 1);
  // The visible list has to be brought up to date after the reordering as well. Bee is now first
  // in both lists.
  EXPECT_EQ(copy->GetVisibleSeries(0), copy->GetSeries(0));
  EXPECT_EQ(copy->GetSeries(0)->VisibleIndex(), 0);
  copy->Free();
}

TEST_F(ChartViewTest, OnTheGridSiteDataChangesRelayoutAndCustomDrawAsksTheDiagramFirst) {
  AddSeries("A");
  Fill({{Variant("X"), Variant(3)}});
  std::vector<std::string> calls;
  view_->DiagramColumn()->OnCustomDrawLegend = [&](TcxGridChartDiagram*, TcxCanvas*, TcxGridChartLegendViewInfo*, bool&) {
    // Leaves the flag alone, so the drawing counts as not done and the view's handler is asked
    // next.
    calls.push_back("diagram");
  };
  view_->OnCustomDrawLegend = [&](TcxGridChartView*, TcxCanvas*, TcxGridChartLegendViewInfo*, bool& done) {
    calls.push_back("view");
    done = false;
  };
  form_->Show();
  Pump();
  auto* info = static_cast<TcxGridChartViewInfo*>(view_->ViewInfo());
  ASSERT_NE(info->DiagramViewInfo(), nullptr);
  EXPECT_EQ(info->DiagramViewInfo()->ValueViewInfoCount(), 1);
  form_->Repaint();
  Pump();
  // Painting may happen more than once, so there is a lower limit on the calls, and the order is
  // checked on the first two.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "diagram");
  EXPECT_EQ(calls[1], "view");
  EXPECT_EQ(info->GetHitTest(info->LegendViewInfo()->Bounds.Left + 1, info->LegendViewInfo()->Bounds.Top + 1)->GetHitTestCode(), 52);
  // A new record reaches the layout through the data controller's notification.
  TcxCustomDataController* dc = view_->DataController();
  // Written without an update bracket, as a program might do it. The layout is checked only after
  // the pending messages have been handled.
  Integer r = dc->AppendRecord();
  dc->SetValue(r, 0, Variant("Y"));
  dc->SetValue(r, 1, Variant(8));
  Pump();
  info = static_cast<TcxGridChartViewInfo*>(view_->ViewInfo());
  EXPECT_EQ(info->DiagramViewInfo()->ValueViewInfoCount(), 2);
  S().Snapshot(form_->Handle(), "gridviews_chart_grid.png");
}

// ---- image -------------------------------------------------------------------------------------------------

TEST_F(ChartViewTest, CreateImageIntoBitmapAndMetafile) {
  AddSeries("A");
  Fill({{Variant("X"), Variant(3)}, {Variant("Y"), Variant(5)}});
  // The caller owns the image, which is why each one goes into a unique_ptr.
  std::unique_ptr<TGraphic> bitmap(CreateImage(view_, TBitmap::StaticClass(), 320, 200));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 320);
  EXPECT_EQ(bitmap->Height(), 200);
  // The plot's white and the first series' colour are in the picture, also when the metafile
  // is played back.
  auto hasChartColours = [](TBitmap* bmp) {
    bool plot = false, column = false;
    // Looks at every second pixel in both directions. That is enough to find filled areas such as
    // the plot and a column, though it could miss a line one pixel wide.
    for (Integer y = 0; y < bmp->Height(); y += 2)
      for (Integer x = 0; x < bmp->Width(); x += 2) {
        TColor c = bmp->Canvas()->Pixels(x, y);
        plot = plot || c == clWhite;
        column = column || c == GridChartPaletteColor(0);
      }
    return plot && column;
  };
  EXPECT_TRUE(hasChartColours(static_cast<TBitmap*>(bitmap.get())));
  std::unique_ptr<TGraphic> metafile(CreateImage(view_, TMetafile::StaticClass(), 320, 200));
  ASSERT_NE(metafile, nullptr);
  EXPECT_TRUE(metafile->Transparent());
  EXPECT_EQ(metafile->Width(), 320);
  EXPECT_FALSE(metafile->Empty());
  TBitmap played{kStandalone};
  played.SetSize(320, 200);
  // Played back at its own size, so the same search for colours applies to the metafile's picture.
  played.Canvas()->StretchDraw(TRect(0, 0, 320, 200), metafile.get());
  EXPECT_TRUE(hasChartColours(&played));
  // Default sizes: the grid's size.
  std::unique_ptr<TGraphic> sized(CreateImage(view_, TBitmap::StaticClass()));
  EXPECT_EQ(sized->Width(), 600);
  EXPECT_EQ(sized->Height(), 400);
  // A class that is neither answers null.
  EXPECT_EQ(CreateImage(view_, TIcon::StaticClass(), 10, 10), nullptr);
  // The screen's view info is not touched.
  EXPECT_FALSE(view_->ViewInfo()->IsInternal());
}

TEST_F(ChartViewTest, CreateImageWithoutAControlSizeIs700By500AndNullForADetailPattern) {
  // Created without a grid, so there is no control whose size could be used and the default of 700
  // by 500 applies.
  auto* lone = static_cast<TcxGridChartView*>(TcxCustomGridView::CreateForGrid(TcxGridChartView::StaticClass(), nullptr));
  std::unique_ptr<TGraphic> image(CreateImage(lone, TBitmap::StaticClass()));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 700);
  EXPECT_EQ(image->Height(), 500);
  lone->Free();
  // A chart on a detail level is a pattern: no image of it.
  TcxGridLevel* detail = level_->Add();
  auto* master = static_cast<TcxGridChartView*>(grid_->CreateView(TcxGridChartView::StaticClass()));
  // The level lets go of the old view before that view is freed, and the master takes its place
  // after that.
  level_->SetGridView(nullptr);
  view_->Free();
  view_ = nullptr;
  level_->SetGridView(master);
  auto* pattern = static_cast<TcxGridChartView*>(grid_->CreateView(TcxGridChartView::StaticClass()));
  detail->SetGridView(pattern);
  // Makes sure that the view really is a pattern; otherwise the null image below could have
  // another cause.
  ASSERT_EQ(pattern->DataController()->DetailMode(), 1);
  EXPECT_EQ(CreateImage(pattern, TBitmap::StaticClass()), nullptr);
}

// A handler frees the chart view while code is under way on it (an export drawing the chart):
// the view is held whole, and its diagram, a part of it, raises no event on it any more; a strict
// run ends at the raise, naming the diagram, so code that draws on without testing IsFreed()
// fails there.
TEST_F(ChartViewTest, TheDiagramOfAViewFreedWhileInUseRaisesNoEvent) {
  // Fetched while the view is alive, as code in the middle of drawing would hold it. The hold
  // keeps the pointer valid after the Free.
  TcxGridChartColumnDiagram* diagram = view_->DiagramColumn();
  int raised = 0;
  diagram->OnCustomDrawValue = [&](TcxGridChartDiagram*, TcxCanvas*, TcxGridChartDiagramValueViewInfo*, bool&) {
    ++raised;
  };
  {
    // Keeps the freed view in memory until the end of this block, so Free withdraws the view
    // without destroying it.
    TInUse exporting(view_);
    view_->Free();
    // With strict checking off the raise is skipped silently and the counter shows it. With it on,
    // the same call ends the process, which EXPECT_DEATH observes in a child process so that the
    // test itself goes on.
    SetStrictLifetime(false);
    diagram->DoCustomDrawValue(nullptr, nullptr);
    SetStrictLifetime(true);
    EXPECT_EQ(raised, 0) << "the freed view's diagram raised its event";
    EXPECT_DEATH(diagram->DoCustomDrawValue(nullptr, nullptr),
                 "raises an event on a TcxGridChartColumnDiagram enclosed by a withdrawn TcxGridChartView");
  }
  // The hold has ended with the block above. After the release no held object may be left over.
  ReleaseHeldObjects();
  EXPECT_EQ(HeldObjectCount(), 0u);
}

// Every event a chart view's diagrams raise: none runs once the view is freed while in use.
TEST_F(ChartViewTest, TheDiagramsOfAViewFreedWhileInUseRaiseNoEvent) {
  using TRaised = std::function<void()>;
  // Each entry makes a view of its own, because that view is freed in the course of the check.
  auto chart = [this] {
    return static_cast<TcxGridChartView*>(grid_->CreateView(TcxGridChartView::StaticClass()));
  };
  // An entry names the part's class and gives a function that sets things up: it puts raised into
  // one event, stores in raise the call that would trigger that event, and returns the view to be
  // freed. A new diagram event can be covered by adding an entry of the same form.
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TcxGridChartColumnDiagram",
       [chart](const TRaised& raised, TRaised& raise) {
         TcxGridChartView* view = chart();
         TcxGridChartColumnDiagram* diagram = view->DiagramColumn();
         diagram->OnCustomDrawLegend = [raised](TcxGridChartDiagram*, TcxCanvas*, TcxGridChartLegendViewInfo*,
                                                bool&) { raised(); };
         raise = [diagram] { diagram->DoCustomDrawLegend(nullptr, nullptr); };
         return view;
       }},
      {"TcxGridChartColumnDiagram",
       [chart](const TRaised& raised, TRaised& raise) {
         TcxGridChartView* view = chart();
         TcxGridChartColumnDiagram* diagram = view->DiagramColumn();
         diagram->OnCustomDrawLegendItem = [raised](TcxGridChartDiagram*, TcxCanvas*,
                                                    TcxGridChartLegendItemViewInfo*, bool&) { raised(); };
         raise = [diagram] { diagram->DoCustomDrawLegendItem(nullptr, nullptr); };
         return view;
       }},
      {"TcxGridChartBarDiagram",
       [chart](const TRaised& raised, TRaised& raise) {
         TcxGridChartView* view = chart();
         TcxGridChartBarDiagram* diagram = view->DiagramBar();
         diagram->OnCustomDrawPlot = [raised](TcxGridChartColumnDiagram*, TcxCanvas*,
                                              TcxGridChartColumnDiagramViewInfo*, const TRect&, bool&) { raised(); };
         // Null and empty arguments will do, since the handler ignores what it is given.
         raise = [diagram] { diagram->DoCustomDrawPlot(nullptr, nullptr, TRect()); };
         return view;
       }},
  });
}

// Draws both diagrams side by side into one picture for looking at. It compares nothing itself.
// The data include negative values, and the two diagrams differ in caption position and legend so
// that one sheet shows several settings.
TEST_F(ChartViewTest, SheetOfColumnAndBarDiagrams) {
  AddSeries("North")->SetDisplayText("North");
  AddSeries("South")->SetDisplayText("South");
  AddSeries("West")->SetDisplayText("West");
  Fill({{Variant("January"), Variant(34.5), Variant(12.0), Variant(-8.25)},
        {Variant("February"), Variant(28.0), Variant(19.5), Variant(4.0)},
        {Variant("March"), Variant(41.0), Variant(-6.0), Variant(15.5)},
        {Variant("April"), Variant(22.0), Variant(25.0), Variant(9.0)}});
  view_->Title()->SetText("Sales by region");
  view_->DiagramColumn()->AxisValue()->Title()->SetText("Thousands");
  view_->DiagramColumn()->AxisCategory()->Title()->SetText("Month");
  view_->DiagramColumn()->Values()->SetCaptionPosition(cdvcpOutsideEnd);
  view_->DiagramBar()->AxisValue()->Title()->SetText("Thousands");
  view_->DiagramBar()->Values()->SetCaptionPosition(cdvcpInsideEnd);
  view_->DiagramBar()->Legend()->SetPosition(cppBottom);
  view_->DiagramBar()->Legend()->SetBorder(lbSingle);
  std::unique_ptr<TBitmap> sheet(new TBitmap(kStandalone));
  sheet->SetSize(1000, 420);
  sheet->Canvas()->Brush()->SetColor(clWhite);
  // Gives the sheet a defined white ground before the two images are drawn onto it.
  sheet->Canvas()->FillRect(TRect(0, 0, 1000, 420));
  std::unique_ptr<TGraphic> column(CreateImage(view_, TBitmap::StaticClass(), 500, 420));
  // An image shows the diagram that is active when it is made, so the switch has to come between
  // the two calls.
  view_->SetActiveDiagram(view_->DiagramBar());
  std::unique_ptr<TGraphic> bar(CreateImage(view_, TBitmap::StaticClass(), 500, 420));
  sheet->Canvas()->Draw(0, 0, column.get());
  sheet->Canvas()->Draw(500, 0, bar.get());
  sheet->SaveToPngFile(testing_support::SheetPath("gridviews_chart_diagrams.png"));
}

}  // namespace
