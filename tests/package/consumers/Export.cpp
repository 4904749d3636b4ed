// A grid exported as HTML: the file holds the grid's values.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Consumer.h"
#include "export/cxExportGrid4Link.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridTableView.h"

using namespace korvan;

// The path is made outside the check because the file must outlive it: Run turns a failed check or
// a std::exception into 1, so the removal below still happens.
CONSUMER_MAIN(Export) {
  // The process id keeps runs at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korvan-export-consumer-" + std::to_string(::getpid()) + ".html");
  const int result = consumer::Run<THeadlessBackend>("export", [&] {
    TForm* form = consumer::ShownForm(480, 320);
    auto* grid = new TcxGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
    grid->Levels()->Add()->SetGridView(view);
    view->CreateItem();
    TcxCustomDataController* data = view->DataController();
    // Two records, 0 and 1, each filled in item 0, the view's one item.
    data->SetRecordCount(2);
    data->SetValue(0, 0, Variant(String("first exported value")));
    data->SetValue(1, 0, Variant(String("second exported value")));
    consumer::Show(form);
    ExportGridToHtml(file.string(), grid, true, true, "html");
    // If the file can't be opened, html stays empty and the check fails.
    std::ifstream in(file);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return html.find("first exported value") != std::string::npos &&
           html.find("second exported value") != std::string::npos;
  });
  // With an error_code, remove reports failure without throwing, so the result stands.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return result;
}
