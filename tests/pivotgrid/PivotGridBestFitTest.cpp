// Best fit of the shown pivot grid: field captions wider than the values under them.
#include "PivotGridViewFixture.h"

using namespace pivot_fixture;

namespace {

// Products in the rows, quarters in the columns, quantities summed: every value is shorter
// than the caption above it.
struct TNarrowPivot : TPivot {
  TForm* form;
  TcxPivotGridField *product, *quarter, *quantity;
  TNarrowPivot() {
    form = new TForm(Application);
    form->SetBounds(0, 0, 460, 260);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 420, 200);
    grid->LookAndFeel()->SetKind(lfUltraFlat);
    product = Add("product", "String");
    quarter = Add("quarter", "String");
    quantity = Add("quantity", "Integer");
    Fill({{"A", "Q1", 1}, {"B", "Q2", 2}, {"A", "Q2", 3}});
    grid->BeginUpdate();
    product->SetCaption("Product");
    quarter->SetCaption("Quarter");
    quantity->SetCaption("Quantity(Sum)");
    Place(product, faRow);
    Place(quarter, faColumn);
    Place(quantity, faData);
    grid->EndUpdate();
    form->Show();
    session.Pump();
  }
  ~TNarrowPivot() { form->Free(); }
};

}  // namespace

// After the grid's best fit every field header shows its whole caption, however short the
// values under it: the data header in its band above a narrow row field (the band widens), a
// column field over one-character values, a row field over them. The value columns still fit
// their values, not the captions.
TEST(PivotGridBestFit, CaptionsWiderThanTheirValuesStayWhole) {
  struct {
    const char* what;
    const char* rowCaption;
  } cases[] = {{"short row caption", "Id"}, {"long row caption", "Product line of the year"}};
  for (auto& c : cases) {
    TNarrowPivot p;
    p.product->SetCaption(c.rowCaption);
    p.grid->ApplyBestFit();
    p.session.Pump();
    if (&c == &cases[0]) p.session.Snapshot(p.form->Handle(), "pivotgrid_bestfit_captions.png");
    TcxPivotGridViewInfo* vi = p.grid->ViewInfo();
    p.grid->CheckChanges();
    for (auto* f : {p.product, p.quarter, p.quantity}) {
      TcxPivotGridFieldHeaderCellViewInfo* h = f->GetHeaderViewInfo();
      // A placed header is at most 3 pixels narrower than its best width (the gap after it).
      EXPECT_GE(h->Bounds.Width(), h->BestWidth() - 3) << c.what << " " << f->Caption();
      EXPECT_FALSE(h->Bounds.IsEmpty()) << c.what << " " << f->Caption();
    }
    EXPECT_GE(vi->RowHeadersWidth, vi->DataFieldsWidth + 3) << c.what;
    // The value columns keep their own fit: the quarter columns stay narrow.
    EXPECT_LT(p.quarter->GetActualWidth(), p.quarter->GetHeaderViewInfo()->BestWidth()) << c.what;
    EXPECT_GE(p.product->GetActualWidth(), p.product->GetHeaderViewInfo()->BestWidth() + 4) << c.what;
  }
}

// After the grid's best fit no cell cuts its text: the widest sums of a data field, with a
// display format and without, and the group values in the row and column headers, all fit
// the text rectangle they are painted in (the grid lines and text offsets included).
TEST(PivotGridBestFit, NoCellCutsItsTextAfterTheFit) {
  struct {
    const char* what;
    const char* format;
  } cases[] = {{"no format", ""}, {"thousands and decimals", "#,##0.00"}};
  for (auto& c : cases) {
    TShownPivot s(900, 400);
    s.grid->BeginUpdate();
    s.Place(s.city, faFilter);
    s.Place(s.qty, faFilter);
    s.amount->SetDisplayFormat(c.format);
    s.grid->EndUpdate();
    // Values whose sums are wide in the grid's font.
    s.Fill({{"NO", "North", "Oslo", 2023, 1027.04, 1},
            {"NO", "Central", "Oslo", 2024, 3711.0, 2},
            {"IT", "South", "Rome", 2023, 1204.125, 4},
            {"IT", "South", "Rome", 2024, 88888.88, 5}});
    s.grid->ApplyBestFit();
    s.session.Pump();
    TcxPivotGridViewInfo* vi = s.grid->ViewInfo();
    s.grid->CheckChanges();
    vi->DataCells.CheckCalculated();
    ASSERT_GT(vi->DataCells.Count(), 0) << c.what;
    for (int i = 0; i < vi->DataCells.Count(); ++i) {
      auto* cell = static_cast<TcxPivotGridDataCellViewInfo*>(vi->DataCells[i]);
      EXPECT_FALSE(cell->IsTextTruncated(cell->Bounds.TopLeft()))
          << c.what << ": \"" << cell->DisplayText << "\" in " << cell->Bounds.Width() << " px";
    }
    for (TcxPivotGridCells* headers : {&vi->RowHeaders, &vi->ColumnHeaders}) {
      headers->CheckCalculated();
      for (int i = 0; i < headers->Count(); ++i) {
        auto* h = headers->CellAt(i);
        TPoint right(h->Bounds.Right - 1, h->Bounds.Top);
        EXPECT_FALSE(h->IsTextTruncated(right)) << c.what << ": header \"" << h->DisplayText << "\"";
      }
    }
  }
}

// A row value far wider than the grid (a note of 306 characters): after a best fit, of the
// grid or of the row field alone (its edge double-clicked), the row area leaves room for the
// data, every data column can be scrolled into view whole, and the long value is cut, with
// its hint offered.
TEST(PivotGridBestFit, ALongRowValueLeavesEveryDataColumnReachable) {
  const String start = "Shipment split because the warehouse ran short. ";
  const String note = start + String(std::size_t(306 - CharCount(start)), 'x');
  ASSERT_EQ(CharCount(note), 306);
  struct {
    const char* what;
    bool wholeGrid;
    bool secondRowField;
  } cases[] = {{"the grid's fit", true, false},
               {"the field's fit", false, false},
               {"the grid's fit with two row fields", true, true},
               {"the field's fit with two row fields", false, true}};
  for (auto& c : cases) {
    TShownPivot s(640, 300);
    s.grid->BeginUpdate();
    s.Place(s.region, c.secondRowField ? faRow : faFilter);
    s.city->SetAreaIndex(0);
    s.grid->EndUpdate();
    s.Fill({{"NO", "North", note, 2023, 10.0, 1},
            {"NO", "North", "Oslo", 2024, 20.0, 2},
            {"IT", "South", "Rome", 2023, 7.0, 4},
            {"IT", "South", "Rome", 2024, 3.0, 5}});
    if (c.wholeGrid)
      s.grid->ApplyBestFit();
    else
      s.city->ApplyBestFit();
    s.session.Pump();
    TcxPivotGridViewInfo* vi = s.VI();
    const int columns = s.grid->ViewData()->ColumnCount();
    ASSERT_GT(columns, 0) << c.what;
    for (int column = 0; column < columns; ++column) {
      s.grid->ViewData()->SetLeftColumn(column);
      TcxPivotGridDataCellViewInfo* cell = s.Cell(column, 0);
      ASSERT_NE(cell, nullptr) << c.what << " column " << column;
      cell->CheckCalculated();
      EXPECT_LE(cell->Bounds.Right, vi->DataBounds.Right) << c.what << " column " << column;
      EXPECT_GE(cell->Bounds.Left, vi->DataBounds.Left) << c.what << " column " << column;
      EXPECT_FALSE(cell->IsTextTruncated(cell->Bounds.TopLeft())) << c.what << " column " << column;
    }
    s.grid->ViewData()->SetLeftColumn(0);
    TcxPivotGridHeaderCellViewInfo* header = s.Header(true, note);
    ASSERT_NE(header, nullptr) << c.what;
    header->CheckCalculated();
    EXPECT_TRUE(header->IsTextTruncated(TPoint(header->Bounds.Right - 2, header->Bounds.Top + 2))) << c.what;
  }
}
