// Footers, group footers and the indicator of the table view: footer geometry for every look
// and feel, cells with and without summaries, the group-footer modes, the indicator kinds, its
// header and footer items and custom drawing, the row sizing edge, real clicks on the
// indicator, best fit over footer widths; a sheet.
#include <algorithm>
#include <gtest/gtest.h>

#include <map>

#include "TableViewTestSupport.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/internal/cxGridTableHitTests.h"

using namespace korvan;

namespace {

// Lays out a real grid on a form and compares the bounds, texts, hit codes and painted cells of
// its footer, group footers and indicator with values worked out from the painter's metrics and a
// small table of records. The fixture builds the common starting point: a look, a bound view with
// three 80-pixel columns, and short accessors for the view's footer, indicator and rows. The tests
// change options, call Relayout and then read the view info, because new option values show in the
// geometry after a layout. Mouse tests send input to the site window and pump messages before they
// look at the outcome. The last test stands outside the fixture with its own session and data, and
// writes a picture of three grids.
class TableFootersFixture : public gridviewstest::GridFormFixture {
 protected:
  // Japan (Tokyo 1, Osaka 2) and France (Paris 3, Lyon 4); extra rows of Chile.
  TcxGridDBTableView* Shown(TcxLookAndFeelKind kind = lfUltraFlat, Integer extra = 0) {
    grid_->LookAndFeel()->SetKind(kind);
    TcxGridDBTableView* v = AddView();
    // The expected texts depend on these amounts: Japan sums to 1 + 2 = 3, France to 3 + 4 = 7 and
    // the whole column to 10. A changed row also changes "3.00", "7.00" and "10.00" in the tests
    // below.
    std::vector<std::vector<Variant>> rows = {{Variant("Japan"), Variant("Tokyo"), Variant(1)},
                                              {Variant("Japan"), Variant("Osaka"), Variant(2)},
                                              {Variant("France"), Variant("Paris"), Variant(3)},
                                              {Variant("France"), Variant("Lyon"), Variant(4)}};
    for (Integer i = 0; i < extra; ++i) rows.push_back({Variant("Chile"), Variant("Santiago"), Variant(5 + i)});
    Bind(v, rows);
    // Grouped columns stay in the header, so an item index keeps matching its column index after
    // grouping. GetItemViewInfo(2) is still the amount when column 0 is grouped.
    v->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
    // The 80 pixels are a premise of later checks: best fit has to end wider than that, and the
    // long summary text has to wrap inside it.
    ShowWithColumnWidth(v, 80);
    return v;
  }
  TcxGridRowsViewInfo* Rows(TcxGridTableView* v) {
    return static_cast<TcxGridRowsViewInfo*>(v->GetViewInfo()->RecordsViewInfo());
  }
  TcxGridFooterViewInfo* Footer(TcxGridTableView* v) { return v->GetViewInfo()->FooterViewInfo(); }
  TcxGridIndicatorViewInfo* Indicator(TcxGridTableView* v) { return v->GetViewInfo()->IndicatorViewInfo(); }
  // Gives the line height of a font, from a capital and a descender. The font has to be applied
  // before measuring, and it stays selected on the shared screen canvas afterwards.
  Integer Qq(TFont* font) {
    LazyScreenCanvas()->ApplyFont(font);
    return LazyScreenCanvas()->MeasureTextHeight("Qq");
  }
};

TEST_F(TableFootersFixture, FooterGeometryForEveryLookAndFeel) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetFooter(true);
  const TcxLookAndFeelKind kinds[] = {lfFlat, lfStandard, lfUltraFlat, lfOffice11};
  for (TcxLookAndFeelKind kind : kinds) {
    SCOPED_TRACE(Integer(kind));
    grid_->LookAndFeel()->SetKind(kind);
    Relayout(v);
    TcxCustomLookAndFeelPainterClass painter = v->GetViewInfo()->GetLookAndFeelPainter();
    TcxGridFooterViewInfo* footer = Footer(v);
    ASSERT_TRUE(footer->Visible);
    TcxStyleParams params;
    // The font of column 0 stands for the whole footer: the same cell height is expected of all
    // three cells, so the columns must not differ in their footer style here.
    v->GetColumn(0)->GetStyles()->GetFooterParams(nullptr, -1, params);
    // Text height plus 4 pixels, then the cell's frame and the spacing around it, both counted
    // twice. With a text of 13, a frame of 1 and a spacing of 1 this is 13 + 4 + 2 + 2 = 21.
    const Integer cellHeight = Qq(params.Font) + 4 + 2 * painter->FooterCellFrameWidth() + 2 * painter->FooterCellSpacing();
    const Integer frame = painter->FooterFrameWidth();
    // The separator counts only at the top, and the frame counts only on the sides the painter
    // says it has. With a separator of 2, a frame of 1 on both sides and cells of 21, the footer
    // is 2 + 1 + 21 + 1 = 25 high.
    const Integer top = painter->FooterSeparatorWidth() + (painter->FooterFrameSides().Contains(bTop) ? frame : 0);
    const Integer bottom = painter->FooterFrameSides().Contains(bBottom) ? frame : 0;
    EXPECT_EQ(footer->Height(), top + cellHeight + bottom);
    // Below the rows, at the bottom of the view, as wide as the header.
    const TRect client = v->GetViewInfo()->ClientBounds();
    // The client bounds already leave out the footer, so the footer starts exactly where they end.
    EXPECT_EQ(footer->Bounds.Top, client.Bottom);
    EXPECT_EQ(footer->Bounds.Left, v->GetViewInfo()->HeaderViewInfo()->Bounds.Left);
    EXPECT_EQ(footer->Bounds.Width(), v->GetViewInfo()->HeaderViewInfo()->Bounds.Width());
    // Cells under their headers, shrunk by the spacing, the outer ones inside the frame.
    const Integer spacing = painter->FooterCellSpacing();
    for (Integer i = 0; i < 3; ++i) {
      TcxGridColumnHeaderViewInfo* header = v->GetViewInfo()->HeaderViewInfo()->GetItemViewInfo(i);
      TcxGridColumnHeaderViewInfo* cell = footer->GetItemViewInfo(i);
      ASSERT_TRUE(cell->Calculated());
      // Inner cells start at the header's left plus its overlap, since a header may reach over its
      // neighbour's border while footer cells do not. A header at 80 with an overlap of 1 and a
      // spacing of 1 gives a cell starting at 82.
      const Integer left = i == 0 ? footer->ContentBounds().Left : header->Bounds.Left + header->Overlap();
      EXPECT_EQ(cell->Bounds.Left, left + spacing) << i;
      const Integer right = i == 2 ? footer->ContentBounds().Right : header->Bounds.Right;
      EXPECT_EQ(cell->Bounds.Right, right - spacing) << i;
      EXPECT_EQ(cell->Bounds.Height(), cellHeight - 2 * spacing) << i;
    }
  }
}

TEST_F(TableFootersFixture, FooterCellsWithAndWithoutSummaries) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetFooter(true);
  // This is the one summary in the view, which is why index 0 of the footer summaries means the
  // amount column throughout this test.
  v->GetColumn(2)->Summary()->SetFooterKind(skSum);
  Relayout(v);
  TcxDataSummary* summary = v->DataController()->Summary();
  struct Case {
    Integer column;
    bool hasSummary;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    auto* cell = static_cast<TcxGridFooterCellViewInfo*>(Footer(v)->GetItemViewInfo(c.column));
    EXPECT_EQ(cell->HasSummary(), c.hasSummary);
    EXPECT_EQ(cell->GetText(), c.hasSummary ? summary->FooterSummaryDisplayText(0) : String());
    // Every cell answers hit tests as a footer cell of its column, painted or not.
    TcxCustomGridHitTest* h = v->GetViewInfo()->GetHitTest(cell->Bounds.Left + 3, cell->Bounds.Top + 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetHitTestCode(), 206);
    EXPECT_EQ(static_cast<TcxGridFooterCellHitTest*>(h)->Column, v->GetColumn(c.column));
  }
  EXPECT_EQ(summary->FooterSummaryDisplayText(0), "10.00");
  // Between cells: the footer itself.
  const TRect b = Footer(v)->Bounds;
  // The top pixel row of the footer lies above the cells, so the hit falls through to the footer.
  EXPECT_EQ(v->GetViewInfo()->GetHitTest(b.Left + 1, b.Top)->GetHitTestCode(), 205);
  // The footer's custom draw reaches the column's handler, then the view's.
  std::vector<String> drawn;
  // This handler leaves its done flag alone, which lets the view's handler run after it. The
  // expected list has just two entries, so it also shows that the two columns without a summary
  // raise no event.
  v->GetColumn(2)->OnCustomDrawFooterCell = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo* cell,
                                                bool&) { drawn.push_back("column " + cell->Text); };
  v->OnCustomDrawFooterCell = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo* cell, bool& done) {
    drawn.push_back("view " + cell->Text);
    done = true;
  };
  v->Site()->Repaint();
  EXPECT_EQ(drawn, (std::vector<String>{"column 10.00", "view 10.00"}));
  // Best fit makes room for the footer's text.
  v->GetColumn(2)->Summary()->SetFooterFormat("Total amount of everything: 0");
  Relayout(v);
  v->GetColumn(2)->ApplyBestFit();
  Relayout(v);
  auto* cell = static_cast<TcxGridFooterCellViewInfo*>(Footer(v)->GetItemViewInfo(2));
  // The cell's bounds are the column less one spacing on each side, so they may fall short of the
  // preferred width by that much. With a preferred width of 150 and a spacing of 1, 148 is enough.
  EXPECT_GE(cell->Bounds.Width(), cell->GetPreferredWidth() - 2 * v->GetViewInfo()->GetLookAndFeelPainter()->FooterCellSpacing());
  EXPECT_GT(v->GetColumn(2)->Width(), 80);
}

// A column with a footer total bound again to the field another column shows sums that field's
// total, at once and once laid out (it kept the old field's total, which went to print and export
// too).
TEST_F(TableFootersFixture, AColumnBoundToAnotherFieldShowsThatFieldsTotal) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetFooter(true);
  v->GetColumn(1)->Summary()->SetFooterKind(skSum);
  Relayout(v);
  TcxDataSummary* summary = v->DataController()->Summary();
  // Looks the cell up on each call, so the text read after the layout comes from the current view
  // info and not from a pointer taken before it.
  auto text = [&] { return static_cast<TcxGridFooterCellViewInfo*>(Footer(v)->GetItemViewInfo(1))->GetText(); };
  // Guards the check at the end: if the city column already showed "10.00", the later match would
  // prove nothing about the new field.
  ASSERT_NE(text(), "10.00");
  static_cast<TcxGridItemDBDataBinding*>(v->GetColumn(1)->DataBinding())->SetFieldName("Amount");
  // Read before any layout on purpose: the data summary has to follow the new field by itself, and
  // the view only picks the value up later.
  EXPECT_EQ(summary->FooterSummaryValueAt(0).AsInteger(), 10);
  Relayout(v);
  EXPECT_EQ(text(), "10.00");
}

TEST_F(TableFootersFixture, FooterAutoHeightWrapsLongSummaries) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetFooter(true);
  v->GetColumn(2)->Summary()->SetFooterKind(skSum);
  v->GetColumn(2)->Summary()->SetFooterFormat("Sum of all the amounts: 0");
  Relayout(v);
  // Taken while auto height is off, as the base from which the growth is measured.
  const Integer single = Footer(v)->Height();
  auto* cell = static_cast<TcxGridFooterCellViewInfo*>(Footer(v)->GetItemViewInfo(2));
  EXPECT_FALSE(cell->MultiLine());
  v->GetOptionsView()->SetFooterAutoHeight(true);
  Relayout(v);
  cell = static_cast<TcxGridFooterCellViewInfo*>(Footer(v)->GetItemViewInfo(2));
  EXPECT_TRUE(cell->MultiLine());
  // The text no longer fits one line of an 80-pixel column: the footer grows by whole lines.
  EXPECT_GT(Footer(v)->Height(), single);
  TcxStyleParams params;
  v->GetColumn(2)->GetStyles()->GetFooterParams(nullptr, -1, params);
  // Extra height may only come from added text lines, as frame and spacing are already in the
  // single-line height. With a line of 13 pixels, a text wrapped to three lines adds 26, and 26 %
  // 13 is 0. The check above rules out a growth of zero.
  EXPECT_EQ((Footer(v)->Height() - single) % Qq(params.Font), 0);
}

TEST_F(TableFootersFixture, GroupFooterModes) {
  TcxGridDBTableView* v = Shown();
  v->GetColumn(2)->Summary()->SetGroupFooterKind(skSum);
  v->GetColumn(0)->SetGroupIndex(0);
  // Rows outside the client area need not be laid out, and the loop below sees laid-out rows only.
  // The grid is made tall enough for six rows and their footers, or entries would be missing from
  // the map.
  grid_->SetBounds(10, 10, 300, 500);
  // Rows: France, Paris, Lyon, Japan, Tokyo, Osaka (groups sorted, records in their order).
  struct Case {
    TcxGridGroupFootersMode mode;
    bool collapseJapan;
    // Row text -> (footer count, indent of the first footer in level indents).
    std::map<String, std::pair<Integer, Integer>> footers;
  } cases[] = {
      {gfInvisible, false, {}},
      {gfVisibleWhenExpanded, false, {{"Lyon", {1, 1}}, {"Osaka", {1, 1}}}},
      {gfVisibleWhenExpanded, true, {{"Lyon", {1, 1}}}},
      {gfAlwaysVisible, false, {{"Lyon", {1, 0}}, {"Osaka", {1, 0}}}},
      {gfAlwaysVisible, true, {{"Lyon", {1, 0}}, {"Japan", {1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Integer(c.mode) * 10 + c.collapseJapan);
    // The cases share one view, and the one before may have left Japan collapsed. Expanding first
    // also fixes the row numbers: France 0, Paris 1, Lyon 2, Japan 3, so index 3 in the next step
    // is Japan.
    v->DataController()->Groups()->FullExpand();
    if (c.collapseJapan) v->DataController()->Groups()->ChangeRowExpanding(3, false, false);
    v->GetOptionsView()->SetGroupFooters(c.mode);
    Relayout(v);
    TcxGridRowsViewInfo* rows = Rows(v);
    const Integer indent = v->GetViewInfo()->LevelIndent();
    std::map<String, std::pair<Integer, Integer>> seen;
    for (Integer i = 0; i < rows->CalculatedRowCount(); ++i) {
      TcxCustomGridRowViewInfo* row = rows->Row(i);
      TcxGridRowFootersViewInfo* footers = row->RowFooters();
      ASSERT_NE(footers, nullptr);
      // Rows without footers stay out of the map, so comparing the whole map at the end catches a
      // missing footer as well as one on the wrong row.
      if (footers->Count() == 0) continue;
      // An expanded group hangs its footer on its last data row, named here by its city. A
      // collapsed group has no data row on show, so in the always-visible mode its footer hangs on
      // the group row, named by its country.
      auto* data = dynamic_cast<TcxGridDataRow*>(row->GridRecord());
      const String key = data ? data->GetDisplayText(1) : static_cast<TcxGridGroupRow*>(row->GridRecord())->GetDisplayText(0);
      TcxGridRowFooterViewInfo* first = footers->Items(0);
      // The offset is counted in whole level indents: with an indent of 18, a footer starting 18
      // pixels inside its row gives 1, and one starting at the row's left gives 0.
      seen[key] = {footers->Count(), (first->Bounds.Left - row->Bounds.Left) / indent};
      // The footer lies below the content, above the separator; its cell shows the group's sum.
      EXPECT_EQ(first->Bounds.Top, row->Bounds.Top + row->GetRowContentHeight());
      EXPECT_EQ(first->Bounds.Right, row->Bounds.Right);
      auto* cell = static_cast<TcxGridFooterCellViewInfo*>(first->GetItemViewInfo(2));
      EXPECT_TRUE(cell->HasSummary());
      // Lyon closes France with 3 + 4 = 7. The other keys, Osaka when Japan is expanded and Japan
      // when it is collapsed, both stand for 1 + 2 = 3.
      EXPECT_EQ(cell->GetText(), key == "Lyon" ? "7.00" : "3.00");
      EXPECT_FALSE(static_cast<TcxGridFooterCellViewInfo*>(first->GetItemViewInfo(1))->HasSummary());
      TcxCustomGridHitTest* h = v->GetViewInfo()->GetHitTest(cell->Bounds.Left + 2, cell->Bounds.Top + 2);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->GetHitTestCode(), 208);
    }
    EXPECT_EQ(seen, c.footers);
  }
}

TEST_F(TableFootersFixture, ARowClosingTwoGroupsGetsTwoIndentedFooters) {
  TcxGridDBTableView* v = Shown();
  v->GetColumn(2)->Summary()->SetGroupFooterKind(skSum);
  v->GetColumn(0)->SetGroupIndex(0);
  v->GetColumn(1)->SetGroupIndex(1);
  v->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  grid_->SetBounds(10, 10, 300, 500);
  v->DataController()->Groups()->FullExpand();
  Relayout(v);
  TcxGridRowsViewInfo* rows = Rows(v);
  const Integer indent = v->GetViewInfo()->LevelIndent();
  // France, Lyon, (4), Paris, (3): the row of Paris closes the city and the country.
  TcxCustomGridRowViewInfo* paris = nullptr;
  TcxCustomGridRowViewInfo* lyon = nullptr;
  for (Integer i = 0; i < rows->CalculatedRowCount(); ++i)
    if (auto* data = dynamic_cast<TcxGridDataRow*>(rows->Row(i)->GridRecord())) {
      if (data->GetDisplayText(1) == "Paris") paris = rows->Row(i);
      if (data->GetDisplayText(1) == "Lyon") lyon = rows->Row(i);
    }
  ASSERT_TRUE(paris && lyon);
  ASSERT_EQ(paris->RowFooters()->Count(), 2);
  // Footers are numbered from the innermost group outwards, the reverse of the group levels: item
  // 0 belongs to level 1 and item 1 to level 0.
  TcxGridRowFooterViewInfo* inner = paris->RowFooters()->Items(0);
  TcxGridRowFooterViewInfo* outer = paris->RowFooters()->Items(1);
  EXPECT_EQ(inner->GroupLevel(), 1);
  EXPECT_EQ(outer->GroupLevel(), 0);
  // A footer is indented by its group level plus one: level 1 by two indents and level 0 by one.
  // With an indent of 18 that is 36 and 18.
  EXPECT_EQ(inner->Bounds.Left - paris->Bounds.Left, 2 * indent);
  EXPECT_EQ(outer->Bounds.Left - paris->Bounds.Left, indent);
  EXPECT_EQ(outer->Bounds.Top, inner->Bounds.Bottom);
  // Paris is alone in its city group, so the inner sum is its own 3, while the outer one adds
  // Lyon's 4 and gives 7.
  EXPECT_EQ(static_cast<TcxGridFooterCellViewInfo*>(inner->GetItemViewInfo(2))->GetText(), "3.00");
  EXPECT_EQ(static_cast<TcxGridFooterCellViewInfo*>(outer->GetItemViewInfo(2))->GetText(), "7.00");
  // The city's indent column ends above the country's footer, which covers it; the country's
  // runs on beside both footers.
  EXPECT_EQ(paris->GetLevelIndentBounds(1).Bottom, outer->Bounds.Top);
  EXPECT_EQ(paris->GetLevelIndentBounds(0).Bottom, paris->Bounds.Bottom);
  // Footers are part of the row's own bounds, so the height is the content, both footers and the
  // separator. Whatever positions rows by their height has to count them in.
  EXPECT_EQ(paris->Bounds.Height(),
            rows->DataRowHeight() + inner->Bounds.Height() + outer->Bounds.Height() + paris->GetSeparatorWidth());
  // Paris still follows within France, so Lyon closes its city group only and gets one footer.
  ASSERT_EQ(lyon->RowFooters()->Count(), 1);
  EXPECT_EQ(lyon->RowFooters()->Items(0)->GroupLevel(), 1);
  // Best fit of the amount column counts the group footers' texts.
  v->GetColumn(2)->Summary()->SetGroupFooterFormat("Sum of the city and of the country: 0");
  Relayout(v);
  v->GetColumn(2)->ApplyBestFit();
  Relayout(v);
  for (Integer i = 0; i < Rows(v)->CalculatedRowCount(); ++i)
    if (TcxGridRowFootersViewInfo* footers = Rows(v)->Row(i)->RowFooters())
      for (Integer f = 0; f < footers->Count(); ++f) {
        auto* cell = static_cast<TcxGridFooterCellViewInfo*>(footers->Items(f)->GetItemViewInfo(2));
        EXPECT_GE(cell->Bounds.Width() + 2 * v->GetViewInfo()->GetLookAndFeelPainter()->FooterCellSpacing(),
                  cell->GetPreferredWidth());
      }
}

TEST_F(TableFootersFixture, IndicatorKindsAndItems) {
  TcxGridDBTableView* v = Shown();
  // Hidden: no width, the header starts at the view's left.
  EXPECT_EQ(Indicator(v)->IndicatorWidth(), 0);
  const Integer left = v->GetViewInfo()->ViewLeft();
  EXPECT_EQ(v->GetViewInfo()->HeaderViewInfo()->Bounds.Left, left);
  v->GetOptionsView()->SetIndicator(true);
  v->GetOptionsView()->SetFooter(true);
  Relayout(v);
  TcxGridIndicatorViewInfo* indicator = Indicator(v);
  const Integer width = v->GetOptionsView()->IndicatorWidth();
  EXPECT_EQ(indicator->Bounds.Width(), width);
  EXPECT_EQ(v->GetViewInfo()->HeaderViewInfo()->Bounds.Left, left + width);
  EXPECT_EQ(indicator->Bounds.Top, v->GetViewInfo()->HeaderViewInfo()->Bounds.Top);
  EXPECT_EQ(indicator->Bounds.Bottom, Footer(v)->Bounds.Bottom);
  ASSERT_NE(indicator->HeaderItem(), nullptr);
  ASSERT_NE(indicator->FooterItem(), nullptr);
  EXPECT_EQ(indicator->HeaderItem()->Bounds.Height(), v->GetViewInfo()->HeaderViewInfo()->Height());
  EXPECT_EQ(indicator->FooterItem()->Bounds, TRect(left, Footer(v)->Bounds.Top, left + width, Footer(v)->Bounds.Bottom));
  EXPECT_EQ(v->GetViewInfo()->GetHitTest(left + 2, indicator->HeaderItem()->Bounds.Top + 2)->GetHitTestCode(), 215);

  TcxGridTableController* c = v->GetController();
  TcxCustomDataController* dc = v->DataController();
  struct Case {
    bool multiSelect;
    Integer focused;
    std::vector<Integer> selected;
    bool edit;
    std::vector<TcxIndicatorKind> kinds;  // of the four rows
  } cases[] = {
      {false, 0, {}, false, {ikArrow, ikNone, ikNone, ikNone}},
      {false, 2, {}, false, {ikNone, ikNone, ikArrow, ikNone}},
      {true, 1, {1, 3}, false, {ikNone, ikMultiArrow, ikNone, ikMultiDot}},
      {false, 1, {}, true, {ikNone, ikEdit, ikNone, ikNone}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.focused * 10 + k.multiSelect);
    v->GetOptionsSelection()->SetMultiSelect(k.multiSelect);
    c->FocusRowAtIndex(k.focused);
    // Comes after the focus move, so that whatever focusing selected is dropped and just the rows
    // listed in the case are selected.
    dc->ClearSelection();
    for (Integer r : k.selected) dc->ChangeRowSelection(r, true);
    if (k.edit) dc->Edit();
    Relayout(v);
    for (Integer i = 0; i < 4; ++i) {
      TcxGridIndicatorRowItemViewInfo* item = Rows(v)->Row(i)->IndicatorItem();
      ASSERT_NE(item, nullptr);
      // In the multi-select case rows 1 and 3 are selected and row 1 has the focus: row 1 shows
      // the arrow for a selected row, row 3 the dot, and rows 0 and 2 nothing.
      EXPECT_EQ(item->IndicatorKind(), k.kinds[size_t(i)]) << i;
      EXPECT_EQ(item->Bounds, TRect(left, Rows(v)->Row(i)->Bounds.Top, left + width, Rows(v)->Row(i)->Bounds.Bottom)) << i;
      EXPECT_EQ(Indicator(v)->GetRowItemBounds(Rows(v)->Row(i)->GridRecord()), item->Bounds);
    }
    // Ends the edit so that the dataset is out of edit mode before the insert below starts.
    if (k.edit) dc->Cancel();
  }
  // The record being inserted shows the insert glyph.
  v->GetOptionsSelection()->SetMultiSelect(false);
  c->FocusRowAtIndex(0);
  dc->Insert();
  Relayout(v);
  // The new record is reached through the focus, not by a row number, so the check does not depend
  // on where the record is placed.
  TcxCustomGridRecord* focused = c->FocusedRecord();
  ASSERT_NE(focused, nullptr);
  ASSERT_NE(focused->ViewInfo(), nullptr);
  EXPECT_EQ(static_cast<TcxCustomGridRowViewInfo*>(focused->ViewInfo())->IndicatorItem()->IndicatorKind(), ikInsert);
  dc->Cancel();
  // Every indicator cell goes through the view's custom draw event.
  std::vector<TClass> drawn;
  v->OnCustomDrawIndicatorCell = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo* cell, bool&) {
    drawn.push_back(cell->ClassType());
  };
  Relayout(v);
  // The layout may already have painted. Clearing here leaves the counts to the single repaint
  // that follows, where one item per laid-out row is expected.
  drawn.clear();
  v->Site()->Repaint();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), TcxGridIndicatorHeaderItemViewInfo::StaticClass()), 1);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), TcxGridIndicatorFooterItemViewInfo::StaticClass()), 1);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), TcxGridIndicatorRowItemViewInfo::StaticClass()),
            Rows(v)->CalculatedRowCount());
}

TEST_F(TableFootersFixture, RowSizingEdgeAndRealIndicatorClicks) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetIndicator(true);
  Relayout(v);
  HWND site = v->Site()->Handle();
  v->Site()->SetFocus();
  Pump();
  auto rowItem = [&](Integer i) { return Rows(v)->Row(i)->IndicatorItem(); };
  // Without row sizing the bottom edge is the row's indicator.
  const TRect b1 = rowItem(1)->Bounds;
  // The cases probe both ends of the sizing band around the bottom of row 1: 2 pixels above and 3
  // below are inside it, 6 above and 5 below are outside. With sizing switched off the same point
  // gives the plain row indicator.
  struct Case {
    bool sizing;
    Integer dy;  // from the bottom of row 1's item
    Integer code;
  } cases[] = {{false, -2, 213}, {true, -2, 214}, {true, 3, 214}, {true, -6, 213}, {true, 5, 213}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy * 10 + c.sizing);
    v->GetOptionsCustomize()->SetDataRowSizing(c.sizing);
    Relayout(v);
    TcxCustomGridHitTest* h = v->GetViewInfo()->GetHitTest(3, b1.Bottom + c.dy);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetHitTestCode(), c.code);
    if (c.code == 214) {
      EXPECT_EQ(h->GetCursor(), crcxVertSize);
      // The point 3 pixels below the bottom already lies beside row 2, yet the edge still belongs
      // to row 1, the row above it.
      EXPECT_EQ(static_cast<TcxGridRecordHitTest*>(h)->GridRecord, Rows(v)->Row(1)->GridRecord());
    }
  }
  // A real click beside a row focuses it; with cell multi-selection it selects all its cells.
  v->GetOptionsSelection()->SetCellMultiSelect(true);
  Relayout(v);
  // Aims at the middle of the item because row sizing is still on from the last case, and a click
  // near the bottom would land on the sizing edge.
  S().Click(site, POINT{3, rowItem(2)->Bounds.Top + rowItem(2)->Bounds.Height() / 2});
  Pump();
  TcxGridTableController* c = v->GetController();
  ASSERT_NE(c->FocusedRecord(), nullptr);
  EXPECT_EQ(c->FocusedRecord()->Index(), 2);
  EXPECT_TRUE(v->DataController()->IsRowSelected(2));
  EXPECT_EQ(c->GetSelectedColumnCount(), 3);
  // A double click on the sizing edge gives the rows their automatic height back.
  v->GetOptionsSelection()->SetCellMultiSelect(false);
  v->GetOptionsView()->SetDataRowHeight(40);
  Relayout(v);
  EXPECT_EQ(Rows(v)->DataRowHeight(), 40);
  // Lets time pass so that the earlier click cannot count as part of the double click.
  Advance(1000);
  S().DoubleClick(site, POINT{3, rowItem(0)->Bounds.Bottom - 1});
  Pump();
  // A row height option of 0 means automatic. The next check makes sure the rows really shrink
  // from 40 and not just the option.
  EXPECT_EQ(v->GetOptionsView()->DataRowHeight(), 0);
  EXPECT_LT(Rows(v)->DataRowHeight(), 40);
}

TEST_F(TableFootersFixture, QuickCustomizationShowsTheIndicatorAndItsHeaderButton) {
  TcxGridDBTableView* v = Shown();
  struct Case {
    bool indicator, quick;
    bool shown, pressable;
  } cases[] = {{false, false, false, false}, {true, false, true, false}, {false, true, true, true}, {true, true, true, true}};
  // The third case is the telling one: quick customization shows the indicator even though its own
  // option is off, because its header item is what opens the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indicator * 10 + c.quick);
    v->GetOptionsView()->SetIndicator(c.indicator);
    v->GetOptionsCustomize()->SetItemsQuickCustomization(c.quick);
    Relayout(v);
    TcxGridIndicatorViewInfo* indicator = Indicator(v);
    EXPECT_EQ(indicator->Bounds.Width(), c.shown ? v->GetOptionsView()->IndicatorWidth() : 0);
    if (!c.shown) continue;
    ASSERT_NE(indicator->HeaderItem(), nullptr);
    EXPECT_EQ(indicator->HeaderItem()->IsHotTrackable(), c.pressable);
    EXPECT_EQ(indicator->HeaderItem()->HasHint(), c.pressable);
    if (c.pressable) { EXPECT_EQ(indicator->HeaderItem()->GetHintText(), "Click here to select visible columns"); }
    // The header item answers as the indicator (the quick customization opens from it).
    const TRect b = indicator->HeaderItem()->Bounds;
    TcxCustomGridHitTest* h = v->GetViewInfo()->GetHitTest(b.Left + 2, b.Top + 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetHitTestCode(), 215);
    EXPECT_EQ(h->ViewInfo(), indicator->HeaderItem());
  }
}

// The header item's hint (it names no clipped text) shows while the mouse is over the item,
// its text placed 5 pixels below the item.
TEST_F(TableFootersFixture, QuickCustomizationHintShowsBelowTheHeaderItem) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsCustomize()->SetItemsQuickCustomization(true);
  Relayout(v);
  TcxGridIndicatorHeaderItemViewInfo* item = Indicator(v)->HeaderItem();
  ASSERT_NE(item, nullptr);
  const TRect b = item->Bounds;
  S().MoveMouse(v->Site()->Handle(), POINT{b.Left + 3, b.Top + 3});
  Pump();
  TcxCustomGridController* c = v->Controller();
  ASSERT_NE(c->HintWindow(), nullptr);
  EXPECT_EQ(c->HintCell(), item);
  EXPECT_TRUE(IsWindowVisible(c->HintWindow()->Handle()));
  EXPECT_EQ(c->HintWindow()->Caption(), "Click here to select visible columns");
  // The window stands out of the text's place by its border plus 2 pixels.
  const TPoint text = v->Site()->ClientToScreen(TPoint(b.Left, b.Bottom + 5));
  THintWindow* w = c->HintWindow();
  // Half the difference between window and client height is the border on one side. With a window
  // of 20 and a client of 18 the offset is 1 + 2 = 3, so the window's top lies 3 pixels above the
  // text's place.
  const Integer by = (w->Height() - w->ClientHeight()) / 2 + 2;
  EXPECT_EQ(w->BoundsRect().Top, text.Y - by);
  S().MoveMouse(v->Site()->Handle(), POINT{b.Right + 40, b.Bottom + 40});
  Advance(200);
  EXPECT_EQ(c->HintCell(), nullptr);
}

TEST_F(TableFootersFixture, RowSizingByTheMouse) {
  TcxGridDBTableView* v = Shown();
  v->GetOptionsView()->SetIndicator(true);
  v->GetOptionsCustomize()->SetDataRowSizing(true);
  v->GetOptionsCustomize()->SetGroupRowSizing(true);
  v->GetColumn(0)->SetGroupIndex(0);
  grid_->SetBounds(10, 10, 300, 400);
  v->DataController()->Groups()->FullExpand();
  Relayout(v);
  HWND site = v->Site()->Handle();
  // The automatic height, taken before any drag. It is also the smallest height a data row can be
  // dragged to, which the second case expects.
  const Integer data0 = Rows(v)->DataRowHeight();
  // Row 0 is a group row, row 1 a data row. (row, vertical drag, Esc) -> the option's value.
  struct Case {
    Integer row, dy;
    bool escape;
    Integer startDataRowHeight;
    Integer dataRowHeight, groupRowHeight;  // -1: the row's content height plus dy
  } cases[] = {
      {1, 10, false, 0, -1, 0},           // taller data rows
      {1, -400, false, 30, data0, 0},     // snaps to the smallest data row height
      {1, -400, false, 0, 0, 0},          // already the smallest: nothing is stored
      {0, 12, false, 0, 0, -1},           // taller group rows
      {1, 15, true, 0, 0, 0},             // Esc cancels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row * 1000 + c.dy);
    // Both heights are set again for each case, as a drag stores its result in the option and
    // would otherwise carry over into the next one.
    v->GetOptionsView()->SetDataRowHeight(c.startDataRowHeight);
    v->GetOptionsView()->SetGroupRowHeight(0);
    Relayout(v);
    TcxCustomGridRowViewInfo* row = Rows(v)->Row(c.row);
    // Read before the drag starts, since the expected height is this one plus the distance moved:
    // a content of 17 dragged down by 10 stores 27.
    const Integer content = row->GetDataHeight();
    const TRect item = row->IndicatorItem()->Bounds;
    const POINT from{item.Left + 3, item.Bottom - 1};
    // Keeps this press apart from the one of the case before. Two quick presses on the edge would
    // make a double click, which resets the height instead of dragging it.
    Advance(1000);
    S().MouseDown(site, from);
    S().MoveMouse(site, POINT{from.X, from.Y + c.dy / 2});
    S().MoveMouse(site, POINT{from.X, from.Y + c.dy});
    // Pressed while the button is still down, so the release that follows must no longer store a
    // height.
    if (c.escape) S().PressKey(VK_ESCAPE);
    S().MouseUp(site, POINT{from.X, from.Y + c.dy});
    Pump();
    const Integer expectedData = c.dataRowHeight == -1 ? content + c.dy : c.dataRowHeight;
    const Integer expectedGroup = c.groupRowHeight == -1 ? content + c.dy : c.groupRowHeight;
    // Both options are compared in each case, so a drag on a data row that also changed the group
    // rows, or the reverse, would fail.
    EXPECT_EQ(v->GetOptionsView()->DataRowHeight(), expectedData);
    EXPECT_EQ(v->GetOptionsView()->GroupRowHeight(), expectedGroup);
    // Every row of the kind follows.
    if (expectedData > 0) { EXPECT_EQ(Rows(v)->Row(2)->Bounds.Height(), Rows(v)->Row(1)->Bounds.Height()); }
    if (expectedGroup > 0) { EXPECT_EQ(Rows(v)->GroupRowHeight(), expectedGroup); }
  }
}

}  // namespace

// Footers, group footers and the indicator in the application's look and two others.
TEST(TableFootersSheet, FootersGroupFootersAndIndicator) {
  testing_support::THeadlessSession session;
  InitializeADODB();
  InitializeCxGridDBTableView();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 430, 3 * 250 + 40);
  TMemDataSet ds(nullptr);
  ds.AddFieldDef("Country", ftString, 20);
  ds.AddFieldDef("City", ftString, 20);
  ds.AddFieldDef("Amount", ftInteger);
  // The four amounts add up to 10 + 4 + 7 + 2 = 23, the number looked for in the footer text at
  // the end.
  ds.AppendRow({Variant("Japan"), Variant("Tokyo"), Variant(10)});
  ds.AppendRow({Variant("Japan"), Variant("Osaka"), Variant(4)});
  ds.AppendRow({Variant("France"), Variant("Paris"), Variant(7)});
  ds.AppendRow({Variant("France"), Variant("Lyon"), Variant(2)});
  ds.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&ds);
  const TcxLookAndFeelKind kinds[] = {lfUltraFlat, lfStandard, lfOffice11};
  const TcxGridGroupFootersMode modes[] = {gfVisibleWhenExpanded, gfAlwaysVisible, gfVisibleWhenExpanded};
  std::vector<TcxGridTableView*> views;
  for (int i = 0; i < 3; ++i) {
    auto* grid = new TcxGrid(form);
    grid->SetBounds(8, 8 + i * 250, 400, 240);
    grid->SetParent(form);
    grid->LookAndFeel()->SetKind(kinds[i]);
    auto* view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    view->GetDataController()->SetDataSource(&source);
    view->GetDataController()->CreateAllItems();
    view->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
    view->GetOptionsView()->SetIndicator(true);
    view->GetOptionsView()->SetFooter(true);
    view->GetOptionsView()->SetGroupFooters(modes[i]);
    view->GetOptionsSelection()->SetMultiSelect(true);
    view->GetOptionsCustomize()->SetItemsQuickCustomization(i == 0);
    // The sum is set before the count of column 1 further down, and the check at the end reads it
    // as footer summary 0.
    view->GetColumn(2)->Summary()->SetFooterKind(skSum);
    view->GetColumn(2)->Summary()->SetGroupFooterKind(skSum);
    view->GetColumn(1)->Summary()->SetFooterKind(skCount);
    view->GetColumn(0)->ChangeGroupIndex(0);
    if (kinds[i] == lfOffice11) view->GetOptionsView()->SetGroupRowStyle(grsOffice11);
    views.push_back(view);
  }
  form->Show();
  session.Pump();
  for (TcxGridTableView* view : views) {
    view->DataController()->Groups()->FullExpand();
    // The second view always shows its group footers, so collapsing its first group puts a footer
    // under a collapsed group row into the picture.
    if (view == views[1]) view->DataController()->Groups()->ChangeRowExpanding(0, false, false);
    // Both numbers mean the row of Tokyo. Fully expanded, the rows are France, Paris, Lyon, Japan,
    // Tokyo, which makes it row 4; with France collapsed they are France, Japan, Tokyo, which
    // makes it row 2.
    view->DataController()->ChangeRowSelection(view == views[1] ? 2 : 4, true);
  }
  session.Pump();
  for (TcxGridTableView* view : views) {
    auto* sum = static_cast<TcxGridFooterCellViewInfo*>(view->GetViewInfo()->FooterViewInfo()->GetItemViewInfo(2));
    EXPECT_EQ(sum->GetText(), view->DataController()->Summary()->FooterSummaryDisplayText(0));
    EXPECT_NE(sum->GetText().Get().find("23"), String::npos);
  }
  session.Snapshot(form->Handle(), "gridviews_table_footers.png");
  // The form takes its grids with it while the data source and dataset still exist. Both are
  // locals that the views point to, so the form has to go before the end of the scope.
  form->Free();
}
