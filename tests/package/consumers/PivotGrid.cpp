// A pivot grid that holds its own records: the Sum of an amount by region.
#include "Consumer.h"
#include "data/cxCustomData.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"

using namespace korvan;

// Builds a two-field pivot grid on a headless form, fills its data controller with four records
// inside one update batch, and passes only if the grand total read back through the data builder
// is right.
CONSUMER_MAIN(PivotGrid) {
  return consumer::Run<THeadlessBackend>("pivot grid", [] {
    TForm* form = consumer::ShownForm(480, 320);
    auto* pivot = new TcxCustomPivotGrid(form);
    pivot->SetParent(form);
    pivot->SetAlign(alClient);
    pivot->BeginUpdate();
    TcxPivotGridField* region = pivot->CreateField();
    region->DataBinding()->SetValueType("String");
    region->SetArea(faRow);
    region->SetVisible(true);
    TcxPivotGridField* amount = pivot->CreateField();
    amount->DataBinding()->SetValueType("Integer");
    amount->SetArea(faData);
    amount->SetSummaryType(stSum);
    amount->SetVisible(true);
    TcxCustomDataController* data = pivot->DataController();
    data->SetRecordCount(4);
    const char* regions[] = {"North", "South", "North", "East"};
    for (int r = 0; r < 4; ++r) {
      // The second argument is the field's index in creation order: 0 is region, 1 is amount.
      data->SetValue(r, 0, Variant(String(regions[r])));
      // Amounts run 10, 20, 30, 40; North has records 0 and 2, so its group sums to 40.
      data->SetValue(r, 1, Variant(10 * (r + 1)));
    }
    pivot->EndUpdate();
    consumer::Show(form);
    TcxPivotGridDataBuilder* builder = pivot->DataBuilder();
    Variant total;
    // Crossing the two root groups covers every record whatever its region: 10 + 20 + 30 + 40 =
    // 100.
    builder->RowRoot()->GetCrossCell(builder->ColumnRoot())->GetSummaryValue(amount, stSum, total);
    return !total.IsNull() && total.AsDouble() == 100;
  });
}
