// The table view model: the application's view read from a form description, the option
// defaults and clamps, style resolution, column summaries, the stored layout, grouping with
// hiding and showing, abilities, editor properties and the deferred writes of a layout.
#include <gtest/gtest.h>

#include "TableViewTestSupport.h"
#include "editors/cxEdit.h"
#include "editors/cxEditRepositoryItems.h"
#include "foundation/dxOffice11.h"
#include "gridviews/cxGridRows.h"
#include "rtl/SysUtils.h"
#include "vcl/FormReader.h"

using namespace korvan;

namespace {

// Adds the shared sample data to the grid form fixture. The tests count on three columns in the
// order country, city, amount and on four rows, two for Japan and then two for France, so a
// changed row or column order breaks the index-based checks below.
class TableViewFixture : public gridviewstest::GridFormFixture {
 protected:
  // This one-argument Bind hides the base class's name, so the call inside has to be qualified.
  // Data row 0 is Japan/Tokyo/10 and data row 3 is France/Lyon/1 until a test groups or sorts.
  void Bind(TcxGridDBTableView* view) {
    GridFormFixture::Bind(view, {{Variant("Japan"), Variant("Tokyo"), Variant(10)},
                                 {Variant("Japan"), Variant("Osaka"), Variant(5)},
                                 {Variant("France"), Variant("Paris"), Variant(7)},
                                 {Variant("France"), Variant("Lyon"), Variant(1)}});
  }
};

// Sets the background colour and nothing else, so the text colour and font of a resolved style
// must come from another source. The style goes to the owner passed in, which is why the tests
// keep raw pointers and delete none of them.
TcxStyle* NewStyle(TComponent* owner, TColor color) {
  auto* style = new TcxStyle(owner);
  style->SetColor(color);
  return style;
}

// Asks through the column's own styles, the entry point from which the column, the view, the sheet
// and the painter are consulted in turn. The answer is the colour of whichever source won, so a
// test can tell sources apart by giving each its own colour.
TColor HeaderColor(TcxGridColumn* column) {
  TcxStyleParams params;
  column->GetStyles()->GetHeaderParams(params);
  return params.Color;
}

// ---- the application's view ---------------------------------------------------------------------

const char* kAppForm = R"(object AppForm: TForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object DataSource1: TDataSource
  end
  object Grid: TcxGrid
    Left = 8
    Top = 8
    Width = 360
    Height = 240
    object GridView: TcxGridDBTableView
      DataController.DataSource = DataSource1
      OptionsView.Indicator = True
      Styles.StyleSheet = GridSheet
    end
    object GridLevel: TcxGridLevel
      GridView = GridView
    end
  end
  object Repository: TcxStyleRepository
    object OddStyle: TcxStyle
      Color = 15658734
    end
    object BoxStyle: TcxStyle
      Color = 12632256
      TextColor = 255
    end
    object GridSheet: TcxGridTableViewStyleSheet
      Styles.ContentOdd = OddStyle
      Styles.GroupByBox = BoxStyle
    end
  end
end
)";

// Reads a whole form from text and then gives it data, so that both the references between
// components and the styles that reach painted rows are checked on a view no code has configured.
TEST_F(TableViewFixture, TheApplicationsViewReadsFromAFormAndTakesTheSheetsStyles) {
  auto* form = new TForm(Application);
  ReadComponentFromText(form, kAppForm);
  auto* view = dynamic_cast<TcxGridDBTableView*>(form->FindComponent("GridView"));
  auto* source = dynamic_cast<TDataSource*>(form->FindComponent("DataSource1"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(source, nullptr);
  // The form text names the data source, the style sheet and the view only by identifier. These
  // checks prove that each name became a pointer to the component read from the same text.
  EXPECT_EQ(view->GetDataController()->DataSource(), source);
  EXPECT_TRUE(view->GetOptionsView()->Indicator());
  auto* sheet = dynamic_cast<TcxGridTableViewStyleSheet*>(form->FindComponent("GridSheet"));
  ASSERT_NE(sheet, nullptr);
  // GridSheet stands after the grid in the text, so when the view's Styles.StyleSheet is read the
  // sheet does not exist yet. The reference has to be kept and resolved once the repository has
  // been read.
  EXPECT_EQ(view->GetStyles()->StyleSheet(), sheet);

  // The data set lives on the stack with no owner, while the data source belongs to the form. That
  // difference in lifetime decides the clean-up order at the end of the test.
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("Name", ftString, 10);
  ds.AddFieldDef("Total", ftInteger);
  ds.AppendRow({Variant("a"), Variant(1)});
  ds.AppendRow({Variant("b"), Variant(2)});
  ds.Open();
  source->SetDataSet(&ds);
  // Emptying the items first makes the count of two come from the data set's fields alone. Each
  // created column is named after the view plus its field, here GridView and Name giving
  // GridViewName, and takes its caption from the field.
  view->ClearItems();
  view->GetDataController()->CreateAllItems();
  ASSERT_EQ(view->GetColumnCount(), 2);
  EXPECT_EQ(view->GetColumn(0)->Name(), "GridViewName");
  EXPECT_EQ(view->GetColumn(1)->Caption(), "Total");
  EXPECT_EQ(view->GetVisibleColumnCount(), 2);
  EXPECT_NE(dynamic_cast<TcxGridDBColumn*>(view->GetColumn(0)), nullptr);

  // ContentOdd paints odd rows; even rows keep the content default.
  TcxCustomGridRecord* even = view->GetViewData()->GetRow(0);
  // Odd and even go by the zero-based row index, so the second row is the first odd one. The sheet
  // sets ContentOdd but no ContentEven, which sends row 0 on to the painter's colour.
  TcxCustomGridRecord* odd = view->GetViewData()->GetRow(1);
  TcxStyleParams p;
  view->GetStyles()->GetCellContentParams(odd, view->GetColumn(0), p);
  EXPECT_EQ(p.Color, TColor(15658734));
  view->GetStyles()->GetCellContentParams(even, view->GetColumn(0), p);
  EXPECT_EQ(p.Color, grid_->CurrentPainter()->ContentColor());
  TcxStyleParams box;
  // The group-by box belongs to neither a record nor a column, hence the two null arguments. Both
  // colours are checked because BoxStyle sets a text colour as well as a background.
  view->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, box);
  EXPECT_EQ(box.Color, TColor(12632256));
  EXPECT_EQ(box.TextColor, TColor(255));
  // The link is cut while both ends still exist: freeing the form destroys the data source, and
  // the data set goes only when the function returns.
  source->SetDataSet(nullptr);
  form->Free();
}

// ---- options: defaults and clamps ------------------------------------------------------------------

TEST_F(TableViewFixture, OptionDefaultsOfANewTableView) {
  // The view is created but not bound, so the values below are those of construction, untouched by
  // data or by a form description.
  TcxGridDBTableView* v = AddView();
  TcxGridTableOptionsView* ov = v->GetOptionsView();
  // Holding everything as Integer lets booleans, enumerations, colours and pixel sizes share one
  // table. A boolean default therefore reads 1 or 0, and an enumeration is compared by its
  // ordinal.
  struct Case {
    const char* name;
    Integer actual, expected;
  } cases[] = {
      {"GroupByBox", ov->GroupByBox(), 1},
      {"Header", ov->Header(), 1},
      {"Footer", ov->Footer(), 0},
      {"Indicator", ov->Indicator(), 0},
      {"NewItemRow", ov->NewItemRow(), 0},
      {"IndicatorWidth", ov->IndicatorWidth(), 12},
      {"NewItemRowSeparatorWidth", ov->NewItemRowSeparatorWidth(), 6},
      {"GroupFooters", ov->GroupFooters(), gfInvisible},
      {"GroupRowStyle", ov->GroupRowStyle(), grsStandard},
      {"GridLines", ov->GridLines(), glBoth},
      {"ExpandButtonsForEmptyDetails", ov->ExpandButtonsForEmptyDetails(), 1},
      {"GridLineColor", ov->GridLineColor(), clDefault},
      {"RowSeparatorColor", ov->RowSeparatorColor(), clDefault},
      {"NewItemRowSeparatorColor", ov->NewItemRowSeparatorColor(), clDefault},
      {"DataRowHeight", ov->DataRowHeight(), 0},
      {"NavigatorOffset", ov->NavigatorOffset(), 50},
      {"ColumnHeaderHints", v->GetOptionsBehavior()->ColumnHeaderHints(), 1},
      {"CopyPreviewToClipboard", v->GetOptionsBehavior()->CopyPreviewToClipboard(), 1},
      {"ExpandMasterRowOnDblClick", v->GetOptionsBehavior()->ExpandMasterRowOnDblClick(), 1},
      {"ColumnHidingOnGrouping", v->GetOptionsCustomize()->ColumnHidingOnGrouping(), 1},
      {"ColumnHorzSizing", v->GetOptionsCustomize()->ColumnHorzSizing(), 1},
      {"ColumnHiding", v->GetOptionsCustomize()->ItemHiding(), 0},
      {"GroupBySorting", v->GetOptionsCustomize()->GroupBySorting(), 0},
      {"CellSelect", v->GetOptionsSelection()->CellSelect(), 1},
      {"CellMultiSelect", v->GetOptionsSelection()->CellMultiSelect(), 0},
      {"InvertSelect", v->GetOptionsSelection()->InvertSelect(), 1},
      {"Preview.AutoHeight", v->Preview()->AutoHeight(), 1},
      {"Preview.LeftIndent", v->Preview()->LeftIndent(), 20},
      {"Preview.MaxLineCount", v->Preview()->MaxLineCount(), 3},
      {"Preview.RightIndent", v->Preview()->RightIndent(), 5},
      {"Preview.Visible", v->Preview()->Visible(), 0},
      {"Preview.Place", v->Preview()->Place(), ppBottom},
  };
  // EXPECT rather than ASSERT keeps the loop going after a mismatch, so one run reports every
  // changed default, each under its name.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  EXPECT_EQ(ov->NewItemRowInfoText(), "Click here to add a new row");
  // The prompt has a default text that does not count as stored. Assigning another text, here
  // "Add", turns the stored rule on, and from then on the text belongs in a written form.
  EXPECT_FALSE(ov->IsNewItemRowInfoTextStored());
  ov->SetNewItemRowInfoText("Add");
  EXPECT_TRUE(ov->IsNewItemRowInfoTextStored());
  EXPECT_EQ(v->GetCustomizationCaption(), "Columns customization");
  EXPECT_EQ(v->Preview()->Column(), nullptr);
}

TEST_F(TableViewFixture, OutOfRangeOptionValuesClamp) {
  TcxGridDBTableView* v = AddView();
  TcxGridTableOptionsView* ov = v->GetOptionsView();
  TcxGridPreview* pv = v->Preview();
  // Each case pairs a setter with its getter, because the clamp happens on the way in and shows
  // only when the value is read back. The closures hold references to the locals above and must
  // run before those go out of scope.
  struct Case {
    const char* name;
    std::function<void(Integer)> set;
    std::function<Integer()> get;
    Integer value, expected;
  } cases[] = {
      {"NewItemRowSeparatorWidth", [&](Integer x) { ov->SetNewItemRowSeparatorWidth(x); },
       [&] { return ov->NewItemRowSeparatorWidth(); }, 1, 2},
      {"NewItemRowSeparatorWidth -3", [&](Integer x) { ov->SetNewItemRowSeparatorWidth(x); },
       [&] { return ov->NewItemRowSeparatorWidth(); }, -3, 2},
      {"HeaderHeight", [&](Integer x) { ov->SetHeaderHeight(x); }, [&] { return ov->HeaderHeight(); }, -5, 0},
      {"IndicatorWidth", [&](Integer x) { ov->SetIndicatorWidth(x); }, [&] { return ov->IndicatorWidth(); }, -1, 0},
      {"RowSeparatorWidth", [&](Integer x) { ov->SetRowSeparatorWidth(x); }, [&] { return ov->RowSeparatorWidth(); },
       -2, 0},
      {"CellTextMaxLineCount", [&](Integer x) { ov->SetCellTextMaxLineCount(x); },
       [&] { return ov->CellTextMaxLineCount(); }, -2, 0},
      {"NavigatorOffset", [&](Integer x) { ov->SetNavigatorOffset(x); }, [&] { return ov->NavigatorOffset(); }, -9, 0},
      {"DataRowHeight negative", [&](Integer x) { ov->SetDataRowHeight(x); }, [&] { return ov->DataRowHeight(); }, -4,
       0},
      {"GroupRowHeight negative", [&](Integer x) { ov->SetGroupRowHeight(x); }, [&] { return ov->GroupRowHeight(); },
       -4, 0},
      {"Preview.LeftIndent", [&](Integer x) { pv->SetLeftIndent(x); }, [&] { return pv->LeftIndent(); }, -1, 0},
      {"Preview.RightIndent", [&](Integer x) { pv->SetRightIndent(x); }, [&] { return pv->RightIndent(); }, -1, 0},
      {"Preview.MaxLineCount", [&](Integer x) { pv->SetMaxLineCount(x); }, [&] { return pv->MaxLineCount(); }, -1, 0},
      {"BestFitMaxRecordCount", [&](Integer x) { v->GetOptionsBehavior()->SetBestFitMaxRecordCount(x); },
       [&] { return v->GetOptionsBehavior()->BestFitMaxRecordCount(); }, -1, 0},
      {"ColumnsQuickCustomizationMaxDropDownCount",
       [&](Integer x) { v->GetOptionsCustomize()->SetItemsQuickCustomizationMaxDropDownCount(x); },
       [&] { return v->GetOptionsCustomize()->ItemsQuickCustomizationMaxDropDownCount(); }, -1, 0},
  };
  // Negative values end at 0, except for the separator of the new item row, whose floor is 2: both
  // 1 and -3 come back as 2. None of the setters is expected to raise an error.
  for (const Case& c : cases) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.expected) << c.name;
  }
}

TEST_F(TableViewFixture, PositiveRowHeightsBelowTheMinimumTakeIt) {
  TcxGridDBTableView* v = AddView();
  TcxGridTableOptionsView* ov = v->GetOptionsView();
  // One is positive but too small for a row, so the setter stores the minimum instead, and reading
  // it back is how the test learns that value. Zero is a separate case: it means automatic height
  // and is not raised to the minimum.
  ov->SetDataRowHeight(1);
  const Integer minimum = ov->DataRowHeight();
  EXPECT_GT(minimum, 4);  // a text line plus the cell indents
  // A height above the minimum is kept exactly, which shows that the setter enforces a lower bound
  // and does not round or replace larger values.
  ov->SetDataRowHeight(minimum + 30);
  EXPECT_EQ(ov->DataRowHeight(), minimum + 30);
  ov->SetDataRowHeight(0);
  EXPECT_EQ(ov->DataRowHeight(), 0);  // automatic again
  // The minimum is the rows' default data row height: a content line, its indents and the
  // horizontal grid line.
  TcxStyleParams content;
  // The minimum depends on the content font, so the expected height is rebuilt from the resolved
  // content style. The font must be applied to the canvas before measuring, or the height would be
  // that of whatever font was selected last.
  v->GetStyles()->GetContentParams(nullptr, nullptr, content);
  LazyScreenCanvas()->ApplyFont(content.Font);
  // "Qq" has a tall capital and a descender, and so spans a text line. The 4 is for the cell
  // indents and the 1 for the grid line: a text height of 13, for instance, would make the minimum
  // 18.
  EXPECT_EQ(minimum, LazyScreenCanvas()->MeasureTextHeight("Qq") + 4 + 1);
  // The rows' layout supplies the measured minimum once it exists.
  ov->MinGroupRowHeight = [] { return 23; };
  // The callback is asked when the height is set, so 5 is compared with its 23 and raised to it.
  // The options object needs no knowledge of how the rows are laid out.
  ov->SetGroupRowHeight(5);
  EXPECT_EQ(ov->GroupRowHeight(), 23);
}

TEST_F(TableViewFixture, GroupFootersKeepThePreviousModeAndNewItemRowReachesTheData) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridTableOptionsView* ov = v->GetOptionsView();
  // PrevGroupFooters remembers exactly one step. Going from invisible to always visible to visible
  // when expanded, it reads invisible after the first change and always visible after the second.
  ov->SetGroupFooters(gfAlwaysVisible);
  EXPECT_EQ(ov->PrevGroupFooters(), gfInvisible);
  ov->SetGroupFooters(gfVisibleWhenExpanded);
  EXPECT_EQ(ov->PrevGroupFooters(), gfAlwaysVisible);
  EXPECT_EQ(v->GetViewData()->GetNewItemRow(), nullptr);
  // One option drives two places that must stay in step: the data controller's editing mode and
  // the extra row object in the view data. Switching it off has to undo both, and the row pointer
  // becomes null again.
  ov->SetNewItemRow(true);
  EXPECT_TRUE(v->DataController()->UseNewItemRowForEditing());
  EXPECT_NE(v->GetViewData()->GetNewItemRow(), nullptr);
  ov->SetNewItemRow(false);
  EXPECT_FALSE(v->DataController()->UseNewItemRowForEditing());
  EXPECT_EQ(v->GetViewData()->GetNewItemRow(), nullptr);
}

TEST_F(TableViewFixture, CellMultiSelectForcesItsThreeCompanions) {
  TcxGridDBTableView* v = AddView();
  TcxGridTableOptionsSelection* os = v->GetOptionsSelection();
  // CellSelect is on by default, so it is turned off first. Otherwise the check that
  // CellMultiSelect forces it on would pass without anything having been forced.
  os->SetCellSelect(false);
  os->SetCellMultiSelect(true);
  EXPECT_TRUE(os->CellSelect());
  EXPECT_FALSE(os->InvertSelect());
  EXPECT_TRUE(os->MultiSelect());
  // While it is set the companions refuse the contrary values and are not stored.
  os->SetMultiSelect(false);
  os->SetCellSelect(false);
  os->SetInvertSelect(true);
  EXPECT_TRUE(os->MultiSelect());
  EXPECT_TRUE(os->CellSelect());
  EXPECT_FALSE(os->InvertSelect());
  EXPECT_FALSE(os->IsMultiSelectStored());
  EXPECT_FALSE(os->IsInvertSelectStored());
  EXPECT_FALSE(os->IsCellSelectStored());
  // Releasing the option gives InvertSelect and MultiSelect the values they had before it was set.
  // CellSelect stays on, although it had been switched off before CellMultiSelect forced it.
  os->SetCellMultiSelect(false);
  EXPECT_TRUE(os->InvertSelect());
  EXPECT_FALSE(os->MultiSelect());
  EXPECT_TRUE(os->CellSelect());
  // Assignment copies CellMultiSelect first, so the companions follow it.
  TcxGridDBTableView* w = AddView("tw");
  os->SetCellMultiSelect(true);
  w->GetOptionsSelection()->AssignFrom(os);
  EXPECT_TRUE(w->GetOptionsSelection()->CellMultiSelect());
  EXPECT_TRUE(w->GetOptionsSelection()->MultiSelect());
}

// ---- styles -------------------------------------------------------------------------------------------

TEST_F(TableViewFixture, HeaderStylesResolveColumnFirstThenViewThenSheetThenPainter) {
  // The sources are added from the weakest to the strongest, and none is removed on the way. Each
  // step therefore proves that the new source beats all those already in place, with the colours 1
  // to 5 telling which one answered.
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* c = v->GetColumn(0);
  auto* sheet = new TcxGridTableViewStyleSheet(form_);
  TcxStyle* sheetStyle = NewStyle(form_, 0x000001);
  TcxStyle* viewStyle = NewStyle(form_, 0x000002);
  TcxStyle* viewEventStyle = NewStyle(form_, 0x000003);
  TcxStyle* columnStyle = NewStyle(form_, 0x000004);
  TcxStyle* columnEventStyle = NewStyle(form_, 0x000005);
  sheet->Styles()->SetHeader(sheetStyle);

  // Nothing is assigned yet, so the painter's colour is the baseline and the last resort of the
  // whole chain.
  EXPECT_EQ(HeaderColor(c), grid_->CurrentPainter()->HeaderColor());
  v->GetStyles()->SetStyleSheet(sheet);
  EXPECT_EQ(HeaderColor(c), TColor(0x000001));
  v->GetStyles()->SetHeader(viewStyle);
  EXPECT_EQ(HeaderColor(c), TColor(0x000002));
  // An event answers by writing a style into its reference parameter. It is consulted ahead of the
  // style property at the same level, so the view's event wins over viewStyle although that stays
  // assigned.
  v->GetStyles()->OnGetHeaderStyle = [&](TcxGridTableView*, TcxGridColumn*, TcxStyle*& s) { s = viewEventStyle; };
  EXPECT_EQ(HeaderColor(c), TColor(0x000003));
  EXPECT_EQ(HeaderColor(v->GetColumn(1)), TColor(0x000003));  // every header
  c->GetStyles()->SetHeader(columnStyle);
  EXPECT_EQ(HeaderColor(c), TColor(0x000004));
  c->GetStyles()->OnGetHeaderStyle = [&](TcxGridTableView*, TcxGridColumn*, TcxStyle*& s) { s = columnEventStyle; };
  EXPECT_EQ(HeaderColor(c), TColor(0x000005));
  // A column's style and event reach that column only. Column 1 has neither and falls back to the
  // view's event, which still answers 3.
  EXPECT_EQ(HeaderColor(v->GetColumn(1)), TColor(0x000003));
  // The sheet belongs to the form and not to the view, so the view lets go of it while both still
  // exist.
  v->GetStyles()->SetStyleSheet(nullptr);
}

TEST_F(TableViewFixture, ContentFooterAndPreviewStylesResolveInOrder) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* c = v->GetColumn(2);
  TcxCustomGridRecord* row0 = v->GetViewData()->GetRow(0);
  TcxCustomGridRecord* row1 = v->GetViewData()->GetRow(1);
  // Resolves the colour of one cell from scratch on each call. Nothing is kept between calls, so
  // every check sees the styles and events assigned up to that point.
  auto content = [&](TcxCustomGridRecord* r, TcxGridColumn* col) {
    TcxStyleParams p;
    v->GetStyles()->GetCellContentParams(r, col, p);
    return p.Color;
  };
  EXPECT_EQ(content(row0, c), grid_->CurrentPainter()->ContentColor());
  v->GetStyles()->SetContent(NewStyle(form_, 0x10));
  EXPECT_EQ(content(row0, c), TColor(0x10));
  // Row 0 counts as even, and the more specific ContentEven beats Content there. Row 1 keeps 0x10,
  // since an absent odd style falls through to Content and not to the even one.
  v->GetStyles()->SetContentEven(NewStyle(form_, 0x11));
  EXPECT_EQ(content(row0, c), TColor(0x11));
  EXPECT_EQ(content(row1, c), TColor(0x10));  // no ContentOdd: Content
  TcxStyle* viewEvent = NewStyle(form_, 0x12);
  v->GetStyles()->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*,
                                          TcxStyle*& s) { s = viewEvent; };
  EXPECT_EQ(content(row1, c), TColor(0x12));
  // The column's plain style beats even the view's event, because every source of the column is
  // tried before any source of the view. The column's own event in turn beats its style.
  c->GetStyles()->SetContent(NewStyle(form_, 0x13));
  EXPECT_EQ(content(row1, c), TColor(0x13));
  TcxStyle* columnEvent = NewStyle(form_, 0x14);
  c->GetStyles()->OnGetContentStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*,
                                          TcxStyle*& s) { s = columnEvent; };
  EXPECT_EQ(content(row1, c), TColor(0x14));

  // Footer: column event, column style, view event, view style, painter.
  auto footer = [&] {
    TcxStyleParams p;
    c->GetStyles()->GetFooterParams(nullptr, -1, p);
    return p.Color;
  };
  EXPECT_EQ(footer(), grid_->CurrentPainter()->FooterColor());
  // The footer is built up in the same way as the content, from the painter to the column's event,
  // and its colours start at 0x20 so that a content style leaking into the footer would show.
  v->GetStyles()->SetFooter(NewStyle(form_, 0x20));
  EXPECT_EQ(footer(), TColor(0x20));
  TcxStyle* viewFooterEvent = NewStyle(form_, 0x21);
  v->GetStyles()->OnGetFooterStyleEx = [&](TcxGridTableView*, TcxCustomGridRow*, TcxGridColumn*, Integer,
                                           TcxStyle*& s) { s = viewFooterEvent; };
  EXPECT_EQ(footer(), TColor(0x21));
  c->GetStyles()->SetFooter(NewStyle(form_, 0x22));
  EXPECT_EQ(footer(), TColor(0x22));
  TcxStyle* columnFooterEvent = NewStyle(form_, 0x23);
  c->GetStyles()->OnGetFooterStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*,
                                         TcxStyle*& s) { s = columnFooterEvent; };
  EXPECT_EQ(footer(), TColor(0x23));

  // Preview: the preview column's content takes the preview style, text colour from the painter.
  v->Preview()->SetColumn(v->GetColumn(1));
  // The styles made here set no text colour, so the painter's preview text colour comes through
  // even though content styles are still assigned.
  TcxStyleParams p;
  v->GetStyles()->GetContentParams(row0, v->GetColumn(1), p);
  EXPECT_EQ(p.TextColor, grid_->CurrentPainter()->PreviewTextColor());
  v->GetStyles()->SetPreview(NewStyle(form_, 0x30));
  // The view's content event is still installed and would answer 0x12. Getting 0x30 shows that the
  // preview column leaves the content chain and resolves through the preview style, and then
  // through the preview event below.
  v->GetStyles()->GetContentParams(row0, v->GetColumn(1), p);
  EXPECT_EQ(p.Color, TColor(0x30));
  TcxStyle* previewEvent = NewStyle(form_, 0x31);
  v->GetStyles()->OnGetPreviewStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*,
                                          TcxStyle*& s) { s = previewEvent; };
  v->GetStyles()->GetContentParams(row0, v->GetColumn(1), p);
  EXPECT_EQ(p.Color, TColor(0x31));
}

TEST_F(TableViewFixture, GroupRowColoursOfBothGroupRowStyles) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  // Grouping by the first column makes row 0 a group row instead of the record for Tokyo. The view
  // data is asked for the row only after that, and the cast confirms its kind before the group
  // styles are tested.
  v->GetColumn(0)->SetGroupIndex(0);
  TcxCustomGridRecord* group = v->GetViewData()->GetRow(0);
  ASSERT_NE(dynamic_cast<TcxGridGroupRow*>(group), nullptr);
  TcxStyleParams p;
  v->GetStyles()->GetGroupParams(group, -1, p);
  EXPECT_EQ(p.Color, grid_->CurrentPainter()->GroupColor());
  EXPECT_EQ(p.TextColor, grid_->CurrentPainter()->GroupTextColor());
  // The Office 11 style gives two backgrounds: an existing group record takes the window colour,
  // while a call with no record and level 0 takes the group row colour. The text colour then
  // follows the content instead of the group.
  v->GetOptionsView()->SetGroupRowStyle(grsOffice11);
  v->GetStyles()->GetGroupParams(group, -1, p);
  EXPECT_EQ(p.Color, clWindow);
  v->GetStyles()->GetGroupParams(nullptr, 0, p);
  EXPECT_EQ(p.Color, Office11GroupRowColor);
  EXPECT_EQ(p.TextColor, grid_->CurrentPainter()->ContentTextColor());
  // A group row's record content is its group style; the event gets the record's level.
  Integer level = -2;
  // The level starts at -2, which matches neither the 0 expected nor the -1 passed above, so
  // reading 0 proves both that the event ran and that the level came from the record. The event
  // assigns no style and so leaves the colour as it was.
  v->GetStyles()->OnGetGroupStyle = [&](TcxGridTableView*, TcxCustomGridRecord*, Integer l, TcxStyle*&) { level = l; };
  v->GetStyles()->GetRecordContentParams(group, nullptr, p);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(p.Color, clWindow);
}

// ---- summaries ----------------------------------------------------------------------------------------

TEST_F(TableViewFixture, ColumnSummariesAreTheDataControllersSummaryItems) {
  // The column's summary settings are a view onto items held by the data controller. The test
  // writes through the column and counts the items on the controller's side.
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* amount = v->GetColumn(2);
  TcxDataSummary* summary = v->DataController()->Summary();
  TcxGridColumnSummary* s = amount->Summary();
  // The steps build on each other: each starts from the state the one before left behind, so they
  // can be neither reordered nor run alone. The expected numbers are totals after the step, not
  // changes made by it.
  struct Step {
    const char* what;
    std::function<void()> act;
    Integer footerItems, groupItems;
    TcxSummaryKind footerKind, groupFooterKind, groupKind;
  } steps[] = {
      {"footer sum", [&] { s->SetFooterKind(skSum); }, 1, 0, skSum, skNone, skNone},
      {"group kind", [&] { s->SetGroupKind(skSum); }, 1, 1, skSum, skNone, skSum},
      {"group footer", [&] { s->SetGroupFooterKind(skCount); }, 1, 2, skSum, skCount, skSum},
      {"footer to max", [&] { s->SetFooterKind(skMax); }, 1, 2, skMax, skCount, skSum},
      {"group format keeps item", [&] { s->SetGroupFormat("n=0"); }, 1, 2, skMax, skCount, skSum},
      {"group kind none keeps (format)", [&] { s->SetGroupKind(skNone); }, 1, 2, skMax, skCount, skNone},
      {"group format cleared removes", [&] { s->SetGroupFormat(""); }, 1, 1, skMax, skCount, skNone},
      {"footer cleared", [&] { s->SetFooterKind(skNone); }, 0, 1, skNone, skCount, skNone},
      {"group footer cleared", [&] { s->SetGroupFooterKind(skNone); }, 0, 0, skNone, skNone, skNone},
  };
  // The group kind and the group footer kind each have an item of their own in the default group
  // list, hence the count of 2. An item lives as long as it has a kind or a format: with "n=0"
  // set, kind none still leaves 2 items, and clearing the format brings the count to 1. Changing a
  // kind from sum to max edits the item and adds none.
  for (const Step& st : steps) {
    st.act();
    EXPECT_EQ(summary->FooterSummaryItems()->Count(), st.footerItems) << st.what;
    EXPECT_EQ(summary->DefaultGroupSummaryItems()->Count(), st.groupItems) << st.what;
    EXPECT_EQ(s->FooterKind(), st.footerKind) << st.what;
    EXPECT_EQ(s->GroupFooterKind(), st.groupFooterKind) << st.what;
    EXPECT_EQ(s->GroupKind(), st.groupKind) << st.what;
  }
  // The steps end with both lists empty, so item 0 can only be the one this call creates.
  s->SetGroupKind(skSum);
  TcxDataSummaryItem* item = summary->DefaultGroupSummaryItems()->Items(0);
  EXPECT_EQ(item->Position(), spGroup);
  auto* linked = dynamic_cast<TcxGridDBTableSummaryItem*>(item);
  ASSERT_NE(linked, nullptr);  // the view's summary item class
  EXPECT_EQ(linked->Column(), amount);
  Variant stored;
  // The item's Column property is stored as the column's stored name and not as a pointer, so that
  // it survives writing and reading. Setting it looks the name up again among the view's columns
  // and links the item to the match.
  linked->GetPropertyValue("Column", stored);
  EXPECT_EQ(stored.AsString(), amount->GetStoredName());
  linked->SetPropertyValue("Column", Variant(v->GetColumn(1)->GetStoredName()));
  EXPECT_EQ(linked->Column(), v->GetColumn(1));
  // Assignment copies the six settings.
  s->SetFooterKind(skAverage);
  s->SetFooterFormat("avg 0");
  // The group item was just moved to column 1, so the copy is judged by the footer kind and
  // format, which still belong to the amount column.
  v->GetColumn(0)->Summary()->AssignFrom(s);
  EXPECT_EQ(v->GetColumn(0)->Summary()->FooterKind(), skAverage);
  EXPECT_EQ(v->GetColumn(0)->Summary()->FooterFormat(), "avg 0");
}

// ---- stored layout --------------------------------------------------------------------------------------

TEST_F(TableViewFixture, StoredLayoutNamesOfViewAndColumn) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TStringList names{kStandalone};
  v->GetStoredProperties(&names);
  // Only the first five names and their order are fixed for the view, so more may follow them. The
  // column's list below is checked for its exact length as well.
  ASSERT_GE(names.Count(), 5);
  EXPECT_EQ(names.Strings(0), "Footer");
  EXPECT_EQ(names.Strings(1), "GroupByBox");
  EXPECT_EQ(names.Strings(2), "GroupFooters");
  EXPECT_EQ(names.Strings(3), "NewItemRow");
  EXPECT_EQ(names.Strings(4), "Version");
  TStringList columnNames{kStandalone};
  v->GetColumn(0)->GetStoredProperties(&columnNames);
  const char* expected[] = {"GroupIndex", "Width", "AlignmentHorz", "Index", "Visible", "SortOrder", "SortIndex",
                            "WasVisibleBeforeGrouping"};
  ASSERT_EQ(columnNames.Count(), 8);
  for (Integer i = 0; i < 8; ++i) EXPECT_EQ(columnNames.Strings(i), expected[i]);

  // The mode can be read from a boolean text as well as from an ordinal: "True" gives visible when
  // expanded and "False" invisible, while 0, 1 and 2 are the modes themselves.
  struct Case {
    Variant value;
    TcxGridGroupFootersMode mode;
  } cases[] = {{Variant("True"), gfVisibleWhenExpanded},
               {Variant("False"), gfInvisible},
               {Variant(2), gfAlwaysVisible},
               {Variant(1), gfVisibleWhenExpanded},
               {Variant(0), gfInvisible}};
  // Each value asks for another mode than the one before it, starting from the invisible default,
  // so a write that was silently ignored would fail at its own case.
  for (const Case& c : cases) {
    v->SetStoredPropertyValue("GroupFooters", c.value);
    EXPECT_EQ(v->GetOptionsView()->GroupFooters(), c.mode) << c.value.AsString();
  }
  v->SetStoredPropertyValue("Footer", Variant(true));
  EXPECT_TRUE(v->GetOptionsView()->Footer());
  Variant value;
  // Reading gives the ordinal whatever form was written. The last case left the footers invisible,
  // and that is the value expected here.
  v->GetStoredPropertyValue("GroupFooters", value);
  EXPECT_EQ(value.AsInteger(), Integer(gfInvisible));
  v->GetColumn(1)->SetStoredPropertyValue("Width", Variant(77));
  v->GetColumn(1)->GetStoredPropertyValue("Width", value);
  EXPECT_EQ(value.AsInteger(), 77);
}

TEST_F(TableViewFixture, GroupAndSortWritesWaitForTheEndOfLayoutLoading) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  // From here until EndLoadingLayout, writes of group, sort and column positions are only
  // remembered. A layout lists its columns in any order, and a position applied too early would be
  // counted against an incomplete set.
  v->BeginLoadingLayout();
  // City asks for group position 1 before anything holds position 0. Applied at once, that could
  // not give the intended order, whereas after the wait Country comes first and City second.
  v->GetColumn(1)->SetStoredPropertyValue("GroupIndex", Variant(1));
  v->GetColumn(0)->SetStoredPropertyValue("GroupIndex", Variant(0));
  // The sort orders apply at once (in the order written); the sort positions wait.
  TcxGridColumn* amount = v->GetColumn(2);
  // The columns are held by pointer because amount moves from index 2 to index 0 when loading
  // ends, after which the old indexes name other columns.
  TcxGridColumn* city = v->GetColumn(1);
  amount->SetStoredPropertyValue("SortOrder", Variant(Integer(soAscending)));
  amount->SetStoredPropertyValue("SortIndex", Variant(1));
  city->SetStoredPropertyValue("SortOrder", Variant(Integer(soDescending)));
  city->SetStoredPropertyValue("SortIndex", Variant(0));
  amount->SetStoredPropertyValue("Index", Variant(0));
  // Still nothing is grouped or moved. Amount got its sort order first and therefore sits at sort
  // position 0, although 1 has been written for it.
  EXPECT_EQ(v->GetGroupedColumnCount(), 0);
  EXPECT_EQ(amount->SortIndex(), 0);
  EXPECT_EQ(v->GetColumn(0)->Caption(), "Country");
  // Applies the waiting positions together. City then sorts first and amount second, the reverse
  // of the order in which their sort orders were written.
  v->EndLoadingLayout();
  ASSERT_EQ(v->GetGroupedColumnCount(), 2);
  EXPECT_EQ(v->GetGroupedColumn(0)->Caption(), "Country");
  EXPECT_EQ(v->GetGroupedColumn(1)->Caption(), "City");
  EXPECT_EQ(v->GetColumn(0), amount);  // moved to index 0
  EXPECT_EQ(city->SortIndex(), 0);
  EXPECT_EQ(amount->SortIndex(), 1);
  EXPECT_EQ(amount->SortOrder(), soAscending);
  // Grouping applied from a layout keeps the stored WasVisibleBeforeGrouping.
  EXPECT_FALSE(v->GetGroupedColumn(0)->WasVisibleBeforeGrouping());
}

TEST_F(TableViewFixture, AFormDescriptionGroupsAfterItIsRead) {
  // City comes first in the text with group index 1, and Country follows with 0, so the right
  // group order is possible only if grouping waits until all the columns have been read.
  const char* text = R"(object F: TForm
  object G: TcxGrid
    object GV: TcxGridDBTableView
      object GVCity: TcxGridDBColumn
        DataBinding.FieldName = 'City'
        GroupIndex = 1
      end
      object GVCountry: TcxGridDBColumn
        Caption = ''
        DataBinding.FieldName = 'Country'
        GroupIndex = 0
        Options.HorzSizing = False
      end
    end
    object GL: TcxGridLevel
      GridView = GV
    end
  end
end
)";
  auto* form = new TForm(Application);
  ReadComponentFromText(form, text);
  auto* view = dynamic_cast<TcxGridDBTableView*>(form->FindComponent("GV"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetGroupedColumnCount(), 2);
  EXPECT_EQ(view->GetGroupedColumn(0)->Name(), "GVCountry");
  EXPECT_EQ(view->GetGroupedColumn(1)->Name(), "GVCity");
  // The column was declared as a TcxGridDBColumn in the text, which makes the downcast valid and
  // gives access to its field binding.
  auto* country = static_cast<TcxGridDBColumn*>(view->GetGroupedColumn(0));
  EXPECT_EQ(country->DataBinding()->FieldName(), "Country");
  EXPECT_FALSE(country->GetOptions()->HorzSizing());
  // Turning off horizontal sizing for the column is what makes its width fixed. No width is given
  // in the text, so the option alone decides.
  EXPECT_TRUE(country->HasFixedWidth());
  // An empty caption written in the form counts as assigned. It must stay empty and not be
  // replaced by a default caption.
  EXPECT_TRUE(country->IsCaptionAssigned());
  EXPECT_EQ(country->Caption(), "");
  form->Free();
}

TEST_F(TableViewFixture, AWrittenViewReadsBackAndKeepsItsStoredRules) {
  TcxGridDBTableView* v = AddView("tv");
  Bind(v);
  // ChangeGroupIndex also hides the column, as the user's grouping would, so the text has to carry
  // both the grouping and the hidden state. The copy is checked for both.
  v->GetColumn(1)->ChangeGroupIndex(0);
  v->GetColumn(2)->SetWidth(90);
  v->GetOptionsView()->SetFooter(true);
  v->GetOptionsSelection()->SetCellMultiSelect(true);
  v->GetFiltering()->SetColumnMRUItemsListCount(8);
  v->GetFiltering()->SetColumnPopupDropDownWidth(240);
  // The whole form is written, and the checks search its text. MultiSelect is looked for with its
  // OptionsSelection prefix because the bare word is also part of CellMultiSelect, which is
  // expected to be there.
  const String text = WriteComponentToText(form_);
  // What a stored rule leaves out: the untouched resource text, the selection flags that
  // CellMultiSelect forces, the preview column's visibility.
  for (const char* absent : {"NewItemRowInfoText", "OptionsSelection.MultiSelect", "InvertSelect", "CellSelect ="})
    EXPECT_EQ(text.find(absent), String::npos) << absent << "\n" << text;
  for (const char* present : {"OptionsView.Footer = True", "GroupIndex = 0", "Width = 90", "CellMultiSelect = True",
                              "DataBinding.FieldName = 'City'", "Filtering.ColumnMRUItemsListCount = 8"})
    EXPECT_NE(text.find(present), String::npos) << present << "\n" << text;

  // Reading into a second form keeps the copies apart from the originals, which carry the same
  // component names.
  auto* copy = new TForm(Application);
  ReadComponentFromText(copy, text);
  auto* view = dynamic_cast<TcxGridDBTableView*>(copy->FindComponent("tv"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetColumnCount(), 3);
  ASSERT_EQ(view->GetGroupedColumnCount(), 1);
  EXPECT_EQ(view->GetGroupedColumn(0)->Name(), v->GetColumn(1)->Name());
  EXPECT_FALSE(view->GetGroupedColumn(0)->Visible());
  EXPECT_EQ(view->GetColumn(2)->Width(), 90);
  EXPECT_TRUE(view->GetOptionsView()->Footer());
  // MultiSelect was left out of the text, yet it reads True: setting CellMultiSelect during
  // reading forces it again. This is why leaving it out loses nothing.
  EXPECT_TRUE(view->GetOptionsSelection()->MultiSelect());
  EXPECT_EQ(view->GetFiltering()->ColumnMRUItemsListCount(), 8);
  // The width was set through the column-named setter and is read through the item-named getter.
  // Both reach the same value.
  EXPECT_EQ(view->GetFiltering()->ItemPopupDropDownWidth(), 240);
  copy->Free();
}

TEST_F(TableViewFixture, AssigningAViewCopiesItsColumnsByID) {
  TcxGridDBTableView* v = AddView("tv");
  Bind(v);
  v->GetColumn(1)->ChangeGroupIndex(0);
  v->GetColumn(2)->SetWidth(90);
  v->GetColumn(2)->SetCaption("Sum");
  v->GetColumn(2)->Summary()->SetFooterKind(skSum);
  v->GetColumn(0)->GetOptions()->SetCellMerging(true);
  v->Preview()->SetColumn(v->GetColumn(0));
  v->GetOptionsView()->SetFooter(true);
  TcxGridDBTableView* w = AddView("tw");
  // Unlike the first view, this one is attached by hand and given no columns, so the three it has
  // afterwards come from the assignment.
  w->GetDataController()->SetDataSource(&source_);
  w->Assign(v);
  ASSERT_EQ(w->GetColumnCount(), 3);
  // Columns of the two views are matched by ID and not by name or position, so the IDs have to be
  // equal after the copy for a later assignment to find its partners.
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(w->GetColumn(i)->ID(), v->GetColumn(i)->ID());
  EXPECT_EQ(w->GetColumn(2)->Width(), 90);
  EXPECT_EQ(w->GetColumn(2)->Caption(), "Sum");
  EXPECT_EQ(w->GetColumn(2)->Summary()->FooterKind(), skSum);
  EXPECT_TRUE(w->GetColumn(0)->GetOptions()->CellMerging());
  ASSERT_EQ(w->GetGroupedColumnCount(), 1);
  EXPECT_EQ(w->GetGroupedColumn(0)->ID(), v->GetColumn(1)->ID());
  // The preview reference is translated and not copied: it must point to the target's own column
  // 0, since the source's column belongs to another view.
  EXPECT_EQ(w->Preview()->Column(), w->GetColumn(0));
  EXPECT_TRUE(w->GetOptionsView()->Footer());
  // The ID counter is copied along with the columns, so a column added to the copy does not reuse
  // an ID that came from the source.
  EXPECT_EQ(w->NextID(), v->NextID());
  // Assigning a view with fewer items frees the rest.
  v->GetColumn(2)->Free();
  w->Assign(v);
  EXPECT_EQ(w->GetColumnCount(), 2);
  // This view got its data source by hand and not through Bind, so it is detached by hand as well,
  // before the fixture takes its source down.
  w->GetDataController()->SetDataSource(nullptr);
}

// ---- grouping and visibility ------------------------------------------------------------------------------

TEST_F(TableViewFixture, ChangeGroupIndexHidesOnGroupingAndShowsOnUngrouping) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* country = v->GetColumn(0);
  // The call groups the column, remembers that it was visible and then hides it, which takes the
  // visible count from 3 to 2. Ungrouping uses the remembered flag and brings the column back to
  // its old first place.
  EXPECT_TRUE(country->ChangeGroupIndex(0));
  EXPECT_EQ(country->GroupIndex(), 0);
  EXPECT_FALSE(country->Visible());
  EXPECT_TRUE(country->WasVisibleBeforeGrouping());
  EXPECT_EQ(v->GetVisibleColumnCount(), 2);
  EXPECT_TRUE(country->ChangeGroupIndex(-1));
  EXPECT_TRUE(country->Visible());
  EXPECT_EQ(v->GetVisibleColumn(0), country);
  // Without ShowOnUngroup the column stays hidden.
  country->ChangeGroupIndex(0);
  country->ChangeGroupIndex(-1, false);
  EXPECT_FALSE(country->Visible());
  // The column was left hidden by the step above and has to be visible again, or the next check
  // could not show that grouping leaves it so.
  country->SetVisible(true);
  // Not hiding on grouping.
  v->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
  country->ChangeGroupIndex(0);
  EXPECT_TRUE(country->Visible());
  country->ChangeGroupIndex(-1);
  // A column that cannot be grouped answers False and stays as it is.
  country->GetOptions()->SetGrouping(false);
  EXPECT_FALSE(country->ChangeGroupIndex(0));
  EXPECT_EQ(country->GroupIndex(), -1);
  // A column hidden before grouping is not shown on ungrouping.
  v->GetOptionsCustomize()->SetColumnHidingOnGrouping(true);
  TcxGridColumn* city = v->GetColumn(1);
  // With the column hidden beforehand, grouping remembers it as not visible. Ungrouping shows only
  // what grouping itself had hidden.
  city->SetVisible(false);
  city->ChangeGroupIndex(0);
  city->ChangeGroupIndex(-1);
  EXPECT_FALSE(city->Visible());
}

TEST_F(TableViewFixture, GroupBySortingUngroupsShowsAndClearsSorting) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  v->GetColumn(0)->ChangeGroupIndex(0);
  v->GetColumn(2)->SetSortOrder(soDescending);
  ASSERT_FALSE(v->GetColumn(0)->Visible());
  // The reset belongs to the change of the option and not to its new value, so both directions are
  // tried. Grouping, the hiding that came with it and the sorting must all be gone afterwards.
  for (bool value : {true, false}) {
    v->GetOptionsCustomize()->SetGroupBySorting(value);
    EXPECT_EQ(v->GetGroupedColumnCount(), 0);
    EXPECT_TRUE(v->GetColumn(0)->Visible());
    EXPECT_EQ(v->GetColumn(2)->SortOrder(), soNone);
    // Groups and sorts once more, so that the second pass, which switches the option off, has
    // something to clear.
    v->GetColumn(1)->ChangeGroupIndex(0);
    v->GetColumn(2)->SetSortOrder(soAscending);
  }
}

// ---- abilities and editor properties ------------------------------------------------------------------

TEST_F(TableViewFixture, AbilitiesFollowTheViewAndColumnOptions) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* c = v->GetColumn(0);
  TcxGridTableOptionsCustomize* oc = v->GetOptionsCustomize();
  // Each ability has a switch on the view and one on the column, and both must be on. The cases
  // turn off one at a time to show that either of them is enough to take the ability away.
  struct Case {
    const char* what;
    std::function<void(bool)> set;
    std::function<bool()> ability;
  } cases[] = {
      {"sort by view", [&](bool b) { oc->SetItemSorting(b); }, [&] { return c->CanSort(); }},
      {"sort by column", [&](bool b) { c->GetOptions()->SetSorting(b); }, [&] { return c->CanSort(); }},
      {"group by view", [&](bool b) { oc->SetItemGrouping(b); }, [&] { return c->CanGroup(); }},
      {"group by column", [&](bool b) { c->GetOptions()->SetGrouping(b); }, [&] { return c->CanGroup(); }},
      {"filter by view", [&](bool b) { oc->SetItemFiltering(b); }, [&] { return c->CanFilter(true); }},
      {"filter by column", [&](bool b) { c->GetOptions()->SetFiltering(b); }, [&] { return c->CanFilter(false); }},
      {"move by view", [&](bool b) { oc->SetItemMoving(b); }, [&] { return c->CanMove(); }},
      {"move by column", [&](bool b) { c->GetOptions()->SetMoving(b); }, [&] { return c->CanMove(); }},
      {"size by view", [&](bool b) { oc->SetColumnHorzSizing(b); }, [&] { return c->CanHorzSize(); }},
      {"size by column", [&](bool b) { c->GetOptions()->SetHorzSizing(b); }, [&] { return c->CanHorzSize(); }},
  };
  // Every switch is put back at the end of its turn, because the next case may test the same
  // ability and expects to find it on.
  for (const Case& k : cases) {
    EXPECT_TRUE(k.ability()) << k.what;
    k.set(false);
    EXPECT_FALSE(k.ability()) << k.what;
    k.set(true);
  }
  // The only visible column cannot be hidden.
  v->GetColumn(1)->SetVisible(false);
  // With columns 1 and 2 hidden, c is the last one visible and may not be hidden, as the view
  // would then show no column. A second visible column is enough to lift the ban.
  v->GetColumn(2)->SetVisible(false);
  EXPECT_FALSE(c->CanHide());
  v->GetColumn(2)->SetVisible(true);
  EXPECT_TRUE(c->CanHide());
}

TEST_F(TableViewFixture, CurrentPropertiesComeFromOwnRepositoryOrDefault) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* c = v->GetColumn(0);
  // GetProperties gives the properties in effect, while Properties gives only those the column
  // owns. With nothing assigned the former comes from the field, and the pointer is kept to
  // recognise it later.
  TcxCustomEditProperties* byDefault = c->GetProperties();
  ASSERT_NE(byDefault, nullptr);  // the field's default editor
  // Naming a class makes the column create properties of its own, which then take the place of the
  // field's default even though the class is the same.
  c->SetPropertiesClassName(byDefault->ClassType()->ClassName());
  ASSERT_NE(c->Properties(), nullptr);
  EXPECT_EQ(c->GetProperties(), c->Properties());
  // A repository item comes before the column's own properties, which stay in place underneath and
  // take over again when the item is gone.
  auto* repository = new TcxEditRepository(form_);
  TcxEditRepositoryItem* item = repository->CreateItem(TcxEditRepositoryItem::StaticClass());
  c->SetRepositoryItem(item);
  EXPECT_EQ(c->GetProperties(), item->Properties());
  item->Free();  // the column forgets it
  EXPECT_EQ(c->RepositoryItem(), nullptr);
  EXPECT_EQ(c->GetProperties(), c->Properties());
  // An unknown class name raises no error. It drops the column's own properties, leaves the class
  // name empty and so lets the field's default, the very object seen at the start, take effect
  // again.
  c->SetPropertiesClassName("TNoSuchProperties");
  EXPECT_EQ(c->Properties(), nullptr);
  EXPECT_EQ(c->PropertiesClassName(), "");
  EXPECT_EQ(c->GetProperties(), byDefault);
}

TEST_F(TableViewFixture, CellMergingComparisonAndHeaderClicks) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* c = v->GetColumn(0);
  TcxCustomEditProperties* p = c->GetProperties();
  ASSERT_NE(p, nullptr);
  // Values merge when they are equal under the same editor properties. In the third call the
  // values match but one side has no properties, and that alone makes the cells different.
  EXPECT_TRUE(c->DoCompareValuesForCellMerging(nullptr, p, Variant("Japan"), nullptr, p, Variant("Japan")));
  EXPECT_FALSE(c->DoCompareValuesForCellMerging(nullptr, p, Variant("Japan"), nullptr, p, Variant("France")));
  EXPECT_FALSE(c->DoCompareValuesForCellMerging(nullptr, p, Variant("Japan"), nullptr, nullptr, Variant("Japan")));
  // The value event answers first, the row event last.
  std::vector<std::string> calls;
  c->OnCompareValuesForCellMerging = [&](TcxGridColumn*, TcxCustomEditProperties*, const Variant&,
                                         TcxCustomEditProperties*, const Variant&, bool& equal) {
    calls.push_back("values");
    equal = true;
  };
  c->OnCompareRowValuesForCellMerging = [&](TcxGridColumn*, TcxCustomGridRow*, TcxCustomEditProperties*,
                                            const Variant&, TcxCustomGridRow*, TcxCustomEditProperties*,
                                            const Variant&, bool& equal) {
    calls.push_back(equal ? "rows:equal" : "rows:different");
    equal = false;
  };
  // "a" and "b" differ, but the first event changes the answer to equal, which the second event
  // receives and logs as "rows:equal". It then sets False, and the last word is what the method
  // returns.
  EXPECT_FALSE(c->DoCompareValuesForCellMerging(nullptr, p, Variant("a"), nullptr, p, Variant("b")));
  EXPECT_EQ(calls, (std::vector<std::string>{"values", "rows:equal"}));
  // Merging needs the option, no preview and no row separators.
  EXPECT_FALSE(v->HasCellMergingColumns());
  c->GetOptions()->SetCellMerging(true);
  EXPECT_TRUE(v->HasCellMergingColumns());
  // A separator one pixel wide is enough to rule merging out for the whole view, although the
  // column's option is still on.
  v->GetOptionsView()->SetRowSeparatorWidth(1);
  EXPECT_FALSE(v->HasCellMergingColumns());

  // The log still holds the merging calls, so it is emptied before the click order is recorded.
  calls.clear();
  c->OnHeaderClick = [&](TObject*) { calls.push_back("column"); };
  v->OnColumnHeaderClick = [&](TcxGridTableView*, TcxGridColumn* column) {
    calls.push_back(column == c ? "view" : "view:other");
  };
  // A header click tells the column's own handler first and the view's second, and the view's
  // handler is passed the column that was clicked.
  c->DoHeaderClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"column", "view"}));
  // Border positions: leftmost first, rightmost last, always topmost and bottommost.
  EXPECT_TRUE(v->GetColumn(0)->IsLeftmost());
  EXPECT_FALSE(v->GetColumn(0)->IsRightmost());
  EXPECT_TRUE(v->GetColumn(2)->IsRightmost());
  EXPECT_TRUE(v->GetColumn(1)->IsTopmost() && v->GetColumn(1)->IsBottommost());
  // The layout depends on the width with auto width or an active preview.
  EXPECT_FALSE(v->IsLayoutWidthDependent());
  // Nothing but auto width changes here, and no preview is active, so the different answer comes
  // from this option alone.
  v->GetOptionsView()->SetColumnAutoWidth(true);
  EXPECT_TRUE(v->IsLayoutWidthDependent());
}

// ---- bad input --------------------------------------------------------------------------------------------

TEST_F(TableViewFixture, IndexesOutsideTheirCountRaiseTheListIndexError) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  // One grouped column makes 0 the only valid group index, so the checks below can test both sides
  // of that limit. All three lists raise the same error for a bad index and never return null.
  v->GetColumn(0)->SetGroupIndex(0);
  EXPECT_THROW(v->GetColumn(3), EListError);
  EXPECT_THROW(v->GetColumn(-1), EListError);
  EXPECT_THROW(v->GetVisibleColumn(3), EListError);
  EXPECT_THROW(v->GetGroupedColumn(1), EListError);
  EXPECT_NO_THROW(v->GetGroupedColumn(0));
}

TEST_F(TableViewFixture, FreeingThePreviewColumnLeavesTheViewUsable) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  TcxGridColumn* notes = v->GetColumn(1);
  // The preview needs a column and has to be visible before it counts as active. Being the preview
  // column is what takes notes out of the visible columns, so its hidden state is not written to a
  // form as if the user had chosen it.
  v->Preview()->SetColumn(notes);
  v->Preview()->SetVisible(true);
  EXPECT_TRUE(v->Preview()->Active());
  EXPECT_FALSE(notes->Visible());
  EXPECT_TRUE(notes->Hidden());
  EXPECT_TRUE(notes->IsPreview());
  EXPECT_FALSE(notes->IsVisibleStored());
  EXPECT_EQ(v->GetVisibleColumnCount(), 2);
  EXPECT_FALSE(v->CanCellMerging());
  // An active preview rules out merging for the whole view, so turning on the column's own option
  // changes nothing.
  v->GetColumn(0)->GetOptions()->SetCellMerging(true);
  EXPECT_FALSE(v->GetColumn(0)->CanCellMerging());
  // Copying ends with the preview column.
  std::vector<TcxCustomGridTableItem*> items;
  // Two columns are visible, yet three items come back: the regular columns in order and then the
  // preview column, although it stands between them in the view.
  v->GetItemsForCopy(items, true);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.back(), notes);

  // The preview still refers to this column when it is freed. The view has to drop the reference,
  // which ends the active preview and makes merging possible again.
  notes->Free();
  EXPECT_EQ(v->Preview()->Column(), nullptr);
  EXPECT_FALSE(v->Preview()->Active());
  EXPECT_TRUE(v->CanCellMerging());
  EXPECT_EQ(v->GetColumnCount(), 2);
  EXPECT_EQ(v->GetVisibleColumnCount(), 2);
  // A column of another view is no preview column.
  TcxGridDBTableView* w = AddView("tw");
  // The second view creates columns of the grid column kind, so the downcast holds. The preview
  // turns the foreign column down and its reference stays null.
  TcxGridColumn* foreign = static_cast<TcxGridColumn*>(w->CreateItem());
  v->Preview()->SetColumn(foreign);
  EXPECT_EQ(v->Preview()->Column(), nullptr);
}

TEST_F(TableViewFixture, CopyWithCellMultiSelectTakesOnlySelectedColumns) {
  TcxGridDBTableView* v = AddView();
  Bind(v);
  v->GetOptionsSelection()->SetCellMultiSelect(true);
  // Only the amount column is selected, so the call with false has to leave out the other two
  // visible columns. With true the selection is ignored and all three come back.
  v->GetColumn(2)->SetSelected(true);
  std::vector<TcxCustomGridTableItem*> items;
  v->GetItemsForCopy(items, false);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], v->GetColumn(2));
  // Emptied between the calls so that the second count can come only from the second call.
  items.clear();
  v->GetItemsForCopy(items, true);
  EXPECT_EQ(items.size(), 3u);
}

}  // namespace
