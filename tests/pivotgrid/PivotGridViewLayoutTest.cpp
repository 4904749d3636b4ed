// The layout of the pivot view as tables of rectangles, computed from the same measuring calls
// (header heights and best widths of the texts in the grid's font), for reference grids.
#include "PivotGridViewFixture.h"

using namespace pivot_fixture;

namespace {

// Rebuilds the header measures outside the view, so the expected rectangles follow the painter and
// font in use instead of fixed pixel sizes. The painter and font are read when the object is
// built, so set the look and feel first.
struct TMetrics {
  TcxCustomLookAndFeelPainterClass p;
  TFont* font;
  int H;
  explicit TMetrics(TcxCustomPivotGrid* grid) : p(grid->ViewPainter()), font(grid->Font()) {
    // The tallest of three things sets the height: a line of text, the sort mark, or the filter
    // button with 4 pixels added. With heights of 17, 8 and 16 the result is max(17, 8, 20) = 20.
    H = std::max({p->HeaderHeightForText(MeasureTextHeightInFont(font, "Wg")), int(p->SortMarkAreaSize().Y),
                  int(p->FilterDropDownButtonExtent().Y) + 4});
  }
  // Adds 4 and 6 pixels around the text, plus the sort mark's width and the filter button's width
  // with 2 more when the header has them. A 40 pixel caption with neither gives 50.
  int Best(const String& caption, bool sortMark, bool filterButton) {
    return MeasureTextWidthInFont(font, caption) + 4 + (sortMark ? p->SortMarkAreaSize().X : 0) +
           (filterButton ? p->FilterDropDownButtonExtent().X + 2 : 0) + 6;
  }
};

struct TRow {
  const char* name;
  TRect actual, expected;
};

// Compares the rectangles as text so that a failure prints both in readable form next to the row's
// name. EXPECT lets the remaining rows run after a mismatch.
void ExpectTable(const std::vector<TRow>& rows) {
  for (const TRow& r : rows) EXPECT_EQ(RectText(r.actual), RectText(r.expected)) << r.name;
}

}  // namespace

TEST(PivotGridViewLayout, ReferenceGridInTheStandardLook) {
  TShownPivot s;
  s.grid->LookAndFeel()->SetKind(lfStandard);
  TcxPivotGridViewInfo* vi = s.VI();
  TMetrics m(s.grid);
  const TRect B = vi->Bounds;
  const int H = m.H;
  EXPECT_EQ(vi->HeaderHeight, H);
  EXPECT_FALSE(vi->HeadersOverlap);
  // A header has 5 pixels above and below it, which makes H + 10, and the filter separator takes
  // another 5.
  const int fah = H + 10 + 5;
  EXPECT_EQ(vi->FilterAreaHeight, fah);
  // Two row fields at 105 pixels each.
  EXPECT_EQ(vi->RowHeadersWidth, 210);
  EXPECT_EQ(vi->ColumnLevelCount, 2);
  // The data starts below the taller of two stacks: the data and row header bands on the left, or
  // the column band with its two header levels on the right. With H = 20 that is max(60, 70) = 70
  // below the filter area; the right stack wins once H passes 10.
  const int dbt = B.Top + fah + std::max((H + 10) * 2, (H + 10) + 2 * H);
  const int bandBottom = dbt - 5;
  int bestAmount = m.Best("Amount", false, false), bestQty = m.Best("Qty", false, false);
  // The right edge is counted from the band's edge, not from the header's left, so a data header
  // is 3 pixels narrower than its best width: a best width of 50 gives 3 to 50, and the next
  // header starts at 53. Filter and column field headers keep the full best width.
  TRect amount(B.Left + 3, B.Top + fah + 5, B.Left + bestAmount, B.Top + fah + 5 + H);
  // Columns are 105 wide. The two years take two data columns each, so the grand total starts
  // after 4 * 105. Row field headers stop 3 pixels before the edge of their column, hence 102 and
  // 207. The data bounds row carries a single number, with zeros in the other places so that it
  // fits the table.
  ExpectTable({
      {"filter header", s.FieldRect(s.country),
       TRect(B.Left + 3, B.Top + 5, B.Left + 3 + m.Best("Country", false, true), B.Top + 5 + H)},
      {"data field header 1", s.FieldRect(s.amount), amount},
      {"data field header 2", s.FieldRect(s.qty),
       TRect(amount.Right + 3, amount.Top, amount.Right + 3 + bestQty - 3, amount.Bottom)},
      {"column field header", s.FieldRect(s.year),
       TRect(B.Left + 210, B.Top + fah + 5, B.Left + 210 + m.Best("Year", true, true), B.Top + fah + 5 + H)},
      {"row field header 1", s.FieldRect(s.region), TRect(B.Left + 3, bandBottom - H, B.Left + 102, bandBottom)},
      {"row field header 2", s.FieldRect(s.city), TRect(B.Left + 105, bandBottom - H, B.Left + 207, bandBottom)},
      {"data bounds top", TRect(0, vi->DataBounds.Top, 0, 0), TRect(0, dbt, 0, 0)},
      {"column header of a year", s.Header(false, "2023")->Bounds,
       TRect(B.Left + 210, dbt - 2 * H, B.Left + 420, dbt - H)},
      {"data header under the year", s.Header(false, "Amount")->Bounds,
       TRect(B.Left + 210, dbt - H, B.Left + 315, dbt)},
      {"grand total column reaches down", s.Header(false, "Grand Total")->Bounds,
       TRect(B.Left + 210 + 4 * 105, dbt - 2 * H, B.Left + 210 + 6 * 105, dbt - H)},
      {"row header of a region", s.Header(true, "North")->Bounds, TRect(B.Left, dbt, B.Left + 105, dbt + 2 * H)},
      {"row header of a city", s.Header(true, "Bergen")->Bounds, TRect(B.Left + 105, dbt, B.Left + 210, dbt + H)},
      {"total row spans both levels", s.Header(true, "North Total")->Bounds,
       TRect(B.Left, dbt + 2 * H, B.Left + 210, dbt + 3 * H)},
      {"first data cell", s.Cell(0, 0)->Bounds, TRect(B.Left + 210, dbt, B.Left + 315, dbt + H)},
  });
  EXPECT_TRUE(s.Cell(0, 0)->Borders == (TcxBorders{bRight, bBottom}));
  // The area hints are hidden while their areas hold fields; the filler covers the right.
  for (int i = 0; i < vi->Parts.Count(); ++i)
    if (auto* bg = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(vi->Parts[i])) {
      EXPECT_FALSE(bg->ShowText);
    }
}

// The parts of the reference grid: the area backgrounds with their hints, the strip and line
// of the filter separator, and the fillers right of the last column and below the last row.
TEST(PivotGridViewLayout, AreaBackgroundsSeparatorAndFillers) {
  // The six columns end at 210 + 6 * 105 = 840, so a width of 900 leaves room for the filler on
  // the right.
  TShownPivot s(900, 400);
  s.grid->LookAndFeel()->SetKind(lfStandard);
  TcxPivotGridViewInfo* vi = s.VI();
  const TRect B = vi->Bounds;
  const int H = vi->HeaderHeight;
  ASSERT_TRUE(s.grid->OptionsView()->FilterSeparator());
  const int filter = B.Top + H + 10;               // bottom of the filter area's background
  const int band = B.Top + H + 10 + 5;             // the separator adds 5
  // Takes the column side without comparing it to the left bands, which holds as long as H is at
  // least 10.
  const int dbt = band + (H + 10) + 2 * H;         // the column band over two header levels
  const int right = B.Left + 210 + 6 * 105;        // six columns of the default width
  const int bottom = dbt + 7 * H;                  // seven rows
  ASSERT_EQ(RectText(vi->DataBounds), RectText(TRect(B.Left + 210, dbt, right, bottom)));
  // The rows stand in the order of the view's parts, because the actual rectangles are filled in
  // by index below. The separator line is one pixel high in the middle of its 5 pixel strip, with
  // two pixels on either side.
  std::vector<TRow> expected = {
      {"filter area \"Drop Filter Fields Here\"", TRect(), TRect(B.Left, B.Top, B.Right, filter)},
      {"separator strip", TRect(), TRect(B.Left, filter, B.Right, band)},
      {"separator line", TRect(), TRect(B.Left, band - 3, B.Right, band - 2)},
      {"data band \"Drop Data Fields Here\"", TRect(), TRect(B.Left, band, B.Left + 210, band + H + 10)},
      {"column band \"Drop Column Fields Here\"", TRect(), TRect(B.Left + 210, band, B.Right, dbt - 2 * H)},
      {"row band \"Drop Row Fields Here\"", TRect(), TRect(B.Left, band + H + 10, B.Left + 210, dbt)},
      {"filler right of the columns, from the column headers down", TRect(), TRect(right, dbt - 2 * H, B.Right, B.Bottom)},
      {"filler below the rows", TRect(), TRect(B.Left, bottom, B.Right, B.Bottom)},
  };
  // Has to stop the test on a mismatch, since the loop indexes the expected rows by part number.
  ASSERT_EQ(vi->Parts.Count(), int(expected.size()));
  for (int i = 0; i < vi->Parts.Count(); ++i) expected[std::size_t(i)].actual = vi->Parts[i]->Bounds;
  ExpectTable(expected);
  EXPECT_NE(dynamic_cast<TcxPivotGridFilterSeparatorCellViewInfo*>(vi->Parts[2]), nullptr);
  // The hints are hidden while the areas hold fields; an emptied area shows its hint.
  auto hint = [&](int i) {
    // Asks for the view info on each call, so the hint comes from the layout as it is after the
    // latest option change.
    auto* bg = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(s.VI()->Parts[i]);
    return bg && bg->ShowText ? bg->DisplayText.Get() : String();
  };
  EXPECT_EQ(hint(0) + hint(3) + hint(4) + hint(5), "");
  // Country is the only field in the filter area, so hiding it empties the area.
  s.country->SetVisible(false);
  EXPECT_EQ(hint(0), "Drop Filter Fields Here");
  // Without the separator the bands start right under the filter area.
  s.grid->OptionsView()->SetFilterSeparator(false);
  EXPECT_EQ(s.VI()->Parts[1]->Bounds.Top, filter);
}

TEST(PivotGridViewLayout, HeadersOverlapInTheUltraFlatLook) {
  for (bool overlap : {true, false}) {
    TShownPivot s;
    s.grid->LookAndFeel()->SetKind(overlap ? lfUltraFlat : lfOffice11);
    TcxPivotGridViewInfo* vi = s.VI();
    EXPECT_EQ(vi->HeadersOverlap, overlap);
    int dbt = vi->DataBounds.Top;
    // With overlapping headers neighbouring frames share a one pixel line. For data bounds
    // starting at 100, the row headers start at 99, while the first cell moves one pixel to the
    // right of the data bounds.
    EXPECT_EQ(vi->RowHeadersBounds.Top, dbt - (overlap ? 1 : 0));
    EXPECT_EQ(s.Header(true, "North")->Bounds.Top, dbt - (overlap ? 1 : 0));
    EXPECT_EQ(s.Cell(0, 0)->Bounds.Left, vi->DataBounds.Left + (overlap ? 1 : 0));
  }
}

TEST(PivotGridViewLayout, GridLinesGiveTheCellBorders) {
  // A cell carries lines only on its right and bottom edges, so horizontal lines map to the bottom
  // border and vertical lines to the right one.
  struct {
    TcxPivotGridLines lines;
    TcxBorders borders;
  } cases[] = {{pglNone, TcxBorders{}}, {pglHorz, TcxBorders{bBottom}}, {pglVert, TcxBorders{bRight}},
               {pglBoth, TcxBorders{bRight, bBottom}}};
  TShownPivot s;
  for (auto& c : cases) {
    s.grid->OptionsView()->SetGridLines(c.lines);
    EXPECT_TRUE(s.Cell(1, 1)->Borders == c.borders) << int(c.lines);
  }
}

TEST(PivotGridViewLayout, FilterHeadersWrapAndTheAreaGrows) {
  // Narrow enough that, with the long captions set below, only two of the three filter headers fit
  // on the first line.
  TShownPivot s(260, 400);
  s.grid->LookAndFeel()->SetKind(lfStandard);
  TMetrics m(s.grid);
  s.grid->BeginUpdate();
  s.region->SetCaption("A rather long region caption");
  s.city->SetCaption("A rather long city caption");
  s.Place(s.region, faFilter);
  s.Place(s.city, faFilter);
  s.grid->EndUpdate();
  TcxPivotGridViewInfo* vi = s.VI();
  TRect first = s.FieldRect(s.country), second = s.FieldRect(s.region), third = s.FieldRect(s.city);
  EXPECT_EQ(second.Top, first.Top);
  EXPECT_EQ(third.Top, first.Bottom + 5);
  EXPECT_EQ(third.Left, vi->Bounds.Left + 3);
  // The first line takes H + 10, the second H + 5 and the separator 5: with H = 20 that is 60.
  EXPECT_EQ(vi->FilterAreaHeight, m.H + 10 + m.H + 5 + 5);
  // As one field group the two wrap together: the group passes the edge as a whole, and its
  // later member stays on the group's line even past the edge.
  s.grid->BeginUpdate();
  TcxPivotGridFieldGroup* group = s.grid->Groups()->Add();
  group->AddField(s.region);
  group->AddField(s.city);
  s.grid->EndUpdate();
  vi = s.VI();
  first = s.FieldRect(s.country), second = s.FieldRect(s.region), third = s.FieldRect(s.city);
  ExpectTable({
      {"group's first member on a new line", second,
       TRect(vi->Bounds.Left + 3, first.Bottom + 5, vi->Bounds.Left + 3 + second.Width(), first.Bottom + 5 + m.H)},
      {"later member beside it", third, TRect(second.Right + 3, second.Top, second.Right + 3 + third.Width(), second.Bottom)},
  });
  // Shows that the later member really passes the edge; otherwise its place beside the first would
  // say nothing about groups staying together.
  EXPECT_GT(third.Right, vi->Bounds.Right);
  // Same height as before grouping: Country is now alone on the first line and the group fills the
  // second.
  EXPECT_EQ(vi->FilterAreaHeight, m.H + 10 + m.H + 5 + 5);
}

TEST(PivotGridViewLayout, ScrolledToTheLastRowAndColumnEarlierOnesFillTheSpace) {
  TShownPivot s(560, 200);
  TcxPivotGridViewData* vd = s.grid->ViewData();
  // Asks for the last column as the first visible one. That would leave empty space to its right,
  // so the view settles on a smaller index, which the checks below read back.
  vd->SetLeftColumn(vd->ColumnCount() - 1);
  vd->SetTopRow(vd->RowCount() - 1);
  TcxPivotGridViewInfo* vi = s.VI();
  EXPECT_EQ(vi->ColumnItems.back(), vd->ColumnItem(vd->ColumnCount() - 1));
  EXPECT_EQ(vi->RowItems.back(), vd->RowItem(vd->RowCount() - 1));
  EXPECT_LT(vd->LeftColumn(), vd->ColumnCount() - 1);
  EXPECT_LT(vd->TopRow(), vd->RowCount() - 1);
  // The last column is visible in full, not cut at the view's edge.
  EXPECT_LE(vi->DataBounds.Right, vi->Bounds.Right);
  EXPECT_EQ(vi->ColumnItems.front(), vd->ColumnItem(vd->LeftColumn()));
  // Only the visible cells exist.
  EXPECT_EQ(vi->DataCells.Count(), int(vi->ColumnItems.size() * vi->RowItems.size()));
}

TEST(PivotGridViewLayout, DropAreasAroundTheHeadersAndInEmptyAreas) {
  TShownPivot s;
  TcxPivotGridViewInfo* vi = s.VI();
  std::vector<TcxPivotGridDragDropAreaInfo*> column, filter;
  for (auto& a : vi->DropAreas) {
    if (a->Area == faColumn) column.push_back(a.get());
    if (a->Area == faFilter) filter.push_back(a.get());
  }
  // One field gives two places to drop: before it, with index 0, and after it, with index 1.
  ASSERT_EQ(column.size(), 2u);
  TRect year = s.FieldRect(s.year);
  EXPECT_EQ(column[0]->AreaIndex, 0);
  EXPECT_EQ(column[1]->AreaIndex, 1);
  EXPECT_EQ(column[0]->MarkBounds.Left, year.Left);
  // The last zone runs on to the view's right edge, so a drop anywhere past the header appends the
  // field.
  EXPECT_EQ(column[1]->Bounds.Right, vi->Bounds.Right);
  EXPECT_EQ(column[1]->MarkBounds.Left, year.Right + 1);
  EXPECT_EQ(column[0]->Field, s.year);
  // An empty area has one zone inside its background.
  s.country->SetVisible(false);
  // The collected pointers belong to the view's drop areas and are gathered again after the field
  // is hidden, because the layout changes with it.
  filter.clear();
  for (auto& a : s.VI()->DropAreas)
    if (a->Area == faFilter) filter.push_back(a.get());
  ASSERT_EQ(filter.size(), 1u);
  EXPECT_EQ(filter[0]->AreaIndex, 0);
  EXPECT_EQ(filter[0]->Field, nullptr);
  EXPECT_EQ(filter[0]->Bounds.Left, s.VI()->Bounds.Left + 3);
}

TEST(PivotGridViewLayout, EmptyDataAreaShowsItsHintWhileColumnFieldsAreShown) {
  TShownPivot s;
  s.grid->BeginUpdate();
  s.amount->SetVisible(false);
  s.qty->SetVisible(false);
  s.grid->EndUpdate();
  for (bool columnFields : {true, false}) {
    s.grid->OptionsView()->SetColumnFields(columnFields);
    bool shown = false;
    TcxPivotGridViewInfo* vi = s.VI();
    // The comparison with the data bounds picks out a background that fills the place of the
    // cells, as opposed to one lying in the header band.
    for (int i = 0; i < vi->Parts.Count(); ++i)
      if (auto* bg = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(vi->Parts[i]))
        if (bg->Area == faData && bg->ShowText && bg->Bounds == vi->DataBounds) shown = true;
    // The hint is expected only when column fields are shown and no cells exist; with either
    // condition missing it must be absent.
    EXPECT_EQ(shown, columnFields && vi->DataCells.Count() == 0) << columnFields;
  }
}

// A bordered grid starts its band right of 0: the data headers still shrink into the band
// when their widths together pass its width.
TEST(PivotGridViewLayout, DataFieldHeadersShrinkIntoTheBand) {
  TShownPivot s;
  s.grid->BeginUpdate();
  // Without row fields the band takes its width from the grand total width, which lets the test
  // set it directly.
  s.region->SetVisible(false);
  s.city->SetVisible(false);
  s.grid->EndUpdate();
  TcxPivotGridViewInfo* vi = s.VI();
  // The offset matters: at 0, mixing up a width with a right edge would go unnoticed.
  ASSERT_GT(vi->Bounds.Left, 0);
  // The band one pixel narrower than the headers want.
  s.grid->OptionsView()->SetGrandTotalWidth(vi->DataFieldsWidth + 2);
  vi = s.VI();
  EXPECT_EQ(vi->RowHeadersWidth, vi->DataFieldsWidth + 2);
  EXPECT_LE(s.FieldRect(s.qty).Right, vi->Bounds.Left + vi->RowHeadersWidth);
  // An unshrunk data header is its best width less 3, so anything smaller proves that it gave way.
  EXPECT_LT(s.FieldRect(s.amount).Width(), s.amount->GetHeaderViewInfo()->BestWidth() - 3);
}

TEST(PivotGridViewLayout, TheDataHeaderInTheColumnAndRowBands) {
  TShownPivot s;
  s.grid->LookAndFeel()->SetKind(lfStandard);
  TMetrics m(s.grid);
  s.grid->OptionsDataField()->SetArea(dfaColumn);
  TcxPivotGridViewInfo* vi = s.VI();
  const TRect B = vi->Bounds;
  TRect year = s.FieldRect(s.year);
  // The data header has neither sort mark nor filter button, so only the fixed 4 and 6 are added
  // to its text.
  int dataBest = MeasureTextWidthInFont(m.font, "Data") + 4 + 6;
  EXPECT_EQ(vi->ColumnFieldHeaderCount(), 2);
  // A null field stands for the data header here; it follows the year header after a 3 pixel gap.
  EXPECT_EQ(RectText(s.FieldRect(nullptr)), RectText(TRect(year.Right + 3, year.Top, year.Right + 3 + dataBest, year.Bottom)));
  EXPECT_EQ(vi->ColumnLevelCount, 2);
  s.grid->OptionsDataField()->SetArea(dfaRow);
  vi = s.VI();
  const int H = vi->HeaderHeight;
  // The data items form a third row level, 3 * 105, and leave the year as the only column level.
  EXPECT_EQ(vi->RowHeadersWidth, 315);
  EXPECT_EQ(vi->ColumnLevelCount, 1);
  int bandBottom = vi->DataBounds.Top - 5;
  // Bergen is two rows high because both data fields now have a row of their own beneath it.
  ExpectTable({
      {"data header in the row band", s.FieldRect(nullptr), TRect(B.Left + 210, bandBottom - H, B.Left + 312, bandBottom)},
      {"data item in the rows", s.Header(true, "Amount")->Bounds,
       TRect(B.Left + 210, vi->DataBounds.Top, B.Left + 315, vi->DataBounds.Top + H)},
      {"its city spans its data items", s.Header(true, "Bergen")->Bounds,
       TRect(B.Left + 105, vi->DataBounds.Top, B.Left + 210, vi->DataBounds.Top + 2 * H)},
  });
  EXPECT_EQ(s.FieldRect(nullptr).Top, s.FieldRect(s.region).Top);
}
