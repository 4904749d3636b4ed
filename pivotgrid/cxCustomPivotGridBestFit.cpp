// The grid's best fit: every field measured in one run (the data cells once for all of them),
// the row area held to half the grid's width, and the innermost row field widened to the
// "Data" headers above it.
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"

namespace korvan {

void TcxCustomPivotGrid::ApplyBestFit() {
  CheckChanges();
  // The data cells are measured once for all fields of this run.
  std::unordered_map<TcxPivotGridField*, int> widths;
  viewData_->GetDataCellsBestWidths(widths);
  bestFitWidths_ = &widths;
  Finally reset{[&] { bestFitWidths_ = nullptr; }};
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    for (auto* f : std::vector<TcxPivotGridField*>(fields_.begin(), fields_.end())) f->ApplyBestFit();
  }
  LimitRowAreaAfterBestFit();
  FitRowBandToDataHeaders();
}

int TcxCustomPivotGrid::RowAreaBestFitLimit() {
  int width = ViewInfo()->Bounds.Width();
  return width > 0 ? width / 2 : std::numeric_limits<int>::max();
}

// A value wider than the room (a note of hundreds of characters) is cut and shown whole by its
// hint. The narrowest row fields keep their fit; the widest share what is left equally.
void TcxCustomPivotGrid::LimitRowAreaAfterBestFit() {
  CheckChanges();
  int limit = RowAreaBestFitLimit();
  if (ViewInfo()->RowHeadersWidth <= limit) return;
  std::vector<TcxPivotGridField*> rows;
  int room = limit - ViewInfo()->RowHeadersWidth;
  for (auto* f : fields_)
    if (f->Area() == faRow && f->IsShownInView()) {
      rows.push_back(f);
      room += f->GetActualWidth();
    }
  std::stable_sort(rows.begin(), rows.end(), [](TcxPivotGridField* a, TcxPivotGridField* b) {
    return a->GetActualWidth() < b->GetActualWidth();
  });
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      int share = room / int(rows.size() - i);
      if (rows[i]->GetActualWidth() <= share) {
        room -= rows[i]->GetActualWidth();
        continue;
      }
      for (std::size_t j = i; j < rows.size(); ++j) rows[j]->SetWidth(std::max(rows[j]->MinWidth(), share));
      break;
    }
  }
}

void TcxCustomPivotGrid::FitRowBandToDataHeaders() {
  // The data-field headers share the band above the row headers and are squeezed into it when
  // the row fields are narrower: a best fit would cut captions such as "Quantity(Sum)". The
  // innermost row field takes the missing width (3 pixels of margin before the first header).
  TcxPivotGridField* last = nullptr;
  for (auto* f : fields_)
    if (f->Area() == faRow && f->IsShownInView() && (!last || f->AreaIndex() > last->AreaIndex())) last = f;
  if (!last || !OptionsView()->DataFields()) return;
  CheckChanges();
  // Within the best fit's limit of the row area: past it the headers are squeezed.
  int missing = std::min(ViewInfo()->DataFieldsWidth + 3, RowAreaBestFitLimit()) - ViewInfo()->RowHeadersWidth;
  if (missing > 0) last->SetWidth(last->GetActualWidth() + missing);
}

}  // namespace korvan
