// A window over one CSV file: a grid table view grouped by a column, and a pivot grid that sums
// a column by two others, both reading the same query.
//
//   grid_and_pivot [--check] [file.csv]
//
// Without --check the window stays until it is closed. With --check the program builds the
// window, lets it lay itself out and paint, reads what the views show and exits: 0 when the
// grid shows one group per region and the pivot grid's total is the file's total quantity, 1
// when not. With SDL_VIDEODRIVER=dummy it needs no display.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "backend/Sdl.h"
#include "data/cxCustomData.h"
#include "db/ADODB.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridDBTableView.h"
#include "korvan/Korvan.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "rtl/Finally.h"
#include "vcl/Forms.h"

using namespace korvan;

#ifndef EXAMPLE_CSV
#define EXAMPLE_CSV "orders.csv"
#endif

namespace {

// What orders.csv holds: four regions, and quantities that add up to 100.
constexpr int kRegions = 4;
constexpr double kTotalQuantity = 100;

// Reads `file` with the CSV query: the connection string names the folder, the statement the
// file.
void OpenCsv(TADOQuery* query, const std::filesystem::path& given) {
  // A bare file name lies in the working folder, which the connection string names.
  const std::filesystem::path file = std::filesystem::absolute(given);
  query->SetConnectionString("DBQ=" + QuoteConnectionStringValue(file.parent_path().string()));
  query->SQL()->SetText("SELECT * FROM " + QuoteTableName(file.filename().string()));
  query->Open();
}

TcxGridDBColumn* ColumnOf(TcxGridDBTableView* view, const String& fieldName) {
  for (Integer i = 0; i < view->GetColumnCount(); ++i) {
    auto* column = static_cast<TcxGridDBColumn*>(view->GetColumn(i));
    if (column->DataBinding()->FieldName() == fieldName) return column;
  }
  throw Exception("The file has no column " + fieldName);
}

TcxDBPivotGridField* AddField(TcxDBPivotGrid* pivot, const String& fieldName, TcxPivotGridFieldArea area) {
  auto* field = static_cast<TcxDBPivotGridField*>(pivot->CreateField());
  field->DataBinding()->SetFieldName(fieldName);
  field->SetArea(area);
  field->SetVisible(true);
  return field;
}

struct TOrdersWindow {
  TForm* form;
  TcxGridDBTableView* view;
  TcxDBPivotGrid* pivot;
  TcxDBPivotGridField* quantity;
};

// The window: the grid above, the pivot grid below, one data source for both.
TOrdersWindow MakeWindow(const std::filesystem::path& file) {
  auto* form = new TForm(Application);
  form->SetCaption("Orders");
  form->SetBounds(100, 100, 760, 560);
  auto* query = new TADOQuery(form);
  auto* source = new TDataSource(form);
  source->SetDataSet(query);
  OpenCsv(query, file);

  auto* grid = new TcxGrid(form);
  grid->SetBounds(8, 8, 736, 260);
  grid->SetParent(form);
  TcxGridLevel* level = grid->Levels()->Add();
  auto* view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  level->SetGridView(view);
  view->GetDataController()->SetDataSource(source);
  view->GetDataController()->CreateAllItems();
  ColumnOf(view, "Region")->SetGroupIndex(0);

  auto* pivot = new TcxDBPivotGrid(form);
  pivot->SetBounds(8, 276, 736, 240);
  pivot->SetParent(form);
  pivot->SetDataSource(source);
  pivot->BeginUpdate();
  Finally endUpdate{[&] { pivot->EndUpdate(); }};
  AddField(pivot, "Region", faRow);
  AddField(pivot, "Product", faColumn);
  TcxDBPivotGridField* quantity = AddField(pivot, "Quantity", faData);
  quantity->SetSummaryType(stSum);
  return {form, view, pivot, quantity};
}

// The pivot grid's grand total of a data field: the cell where the row and column roots cross.
double GrandTotal(TcxDBPivotGrid* pivot, TcxDBPivotGridField* field) {
  pivot->CheckChanges();
  TcxPivotGridDataBuilder* builder = pivot->DataBuilder();
  Variant total;
  builder->RowRoot()->GetCrossCell(builder->ColumnRoot())->GetSummaryValue(field, stSum, total);
  return total.IsNull() ? 0 : total.AsDouble();
}

// Every top-level row of the grid is a group row while the groups are collapsed.
bool Check(const TOrdersWindow& w) {
  bool ok = true;
  const Integer groups = w.view->GetDataController()->RowCount();
  if (groups != kRegions) {
    std::fprintf(stderr, "grid: %d group rows, expected %d\n", int(groups), kRegions);
    ok = false;
  }
  const double total = GrandTotal(w.pivot, w.quantity);
  if (total != kTotalQuantity) {
    std::fprintf(stderr, "pivot grid: total quantity %g, expected %g\n", total, kTotalQuantity);
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::filesystem::path file = EXAMPLE_CSV;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0)
      check = true;
    else
      file = argv[i];
  }
  try {
    TSdlBackend backend;
    SetBackend(&backend);
    InitializeKorvan();
    Finally end{[] {
      FinalizeKorvan();
      SetBackend(nullptr);
    }};
    Application->SetTitle("Grid and pivot");
    TOrdersWindow w = MakeWindow(file);
    Application->SetMainForm(w.form);
    if (!check) {
      Application->Run();
      return 0;
    }
    w.form->Show();
    Application->ProcessMessages();
    return Check(w) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grid_and_pivot: %s\n", e.what());
    return 1;
  }
}
