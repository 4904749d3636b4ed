// A grid with a table view that holds its own records (no data set), grouped by a column.
#include "Consumer.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridTableView.h"

using namespace korvan;

CONSUMER_MAIN(GridViews) {
  return consumer::Run<TSdlBackend>("grid views", [] {
    TForm* form = consumer::ShownForm(480, 320);
    auto* grid = new TcxGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    auto* region = static_cast<TcxGridColumn*>(view->CreateItem());
    auto* amount = static_cast<TcxGridColumn*>(view->CreateItem());
    amount->DataBinding()->SetValueType("Integer");
    TcxCustomDataController* data = view->DataController();
    const char* regions[] = {"North", "South", "North", "East", "South"};
    data->SetRecordCount(5);
    for (int r = 0; r < 5; ++r) {
      data->SetValue(r, region->Index(), Variant(String(regions[r])));
      data->SetValue(r, amount->Index(), Variant(r + 1));
    }
    region->SetGroupIndex(0);
    consumer::Show(form);
    return data->RowCount() == 3;  // one collapsed group row per region
  });
}
