// Best fit of fields and of the "Data" pseudo field: the widths of their header texts, of their
// group-value headers and of their data cells.
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// Works out the widths at which headers and values fit without being cut. A field's fit first
// settles pending changes, then takes the widest of its header or its group-value headers, found
// by walking the row or column tree, and, on the column side, its data cells. Data cells are
// measured in one pass into a map by summary field. During a fit of the whole grid that map is
// shared through BestFitWidths(); otherwise a local one is filled.
bool InRowTree(TcxPivotGridViewDataItem* item) {
  while (item->Parent()) item = item->Parent();
  return item == item->GroupItem()->PivotGrid()->ViewData()->RowRoot();
}

}  // namespace

// An item of the wanted field returns its own width without looking at its children; other items
// pass on the widest result below them, or 0. The root has no parent, so it is never measured
// itself.
int TcxPivotGridViewDataItem::GetBestWidth(TcxPivotGridField* field, bool includeTotals) {
  if (Parent() && GetField() == field && (!IsTotal() || includeTotals)) {
    TcxCustomPivotGrid* grid = field->PivotGrid();
    TcxStyleParams params;
    if (InRowTree(this)) grid->Styles()->GetRowHeaderParams(this, params);
    else grid->Styles()->GetColumnHeaderParams(this, params);
    // A text of 50 gives 54 with its margin. An expand button 9 wide adds 9 + 4, so the item asks
    // for 67.
    int w = 4 + MeasureTextWidthInFont(params.Font ? params.Font : grid->Font(), GetDisplayText());
    TAlignment h = taLeftJustify;
    TcxAlignmentVert v = vaTop;
    if (!IsDataItem() && field->GetGroupImageIndex(this, h, v) >= 0) w += grid->GroupHeaderImages()->Width() + 4;
    if (IsExpandable()) w += grid->ViewPainter()->ExpandButtonExtent() + 4;
    return w;
  }
  int best = 0;
  for (auto* i : items_) best = std::max(best, i->GetBestWidth(field, includeTotals));
  return best;
}

void TcxPivotGridViewData::GetDataCellsBestWidths(std::unordered_map<TcxPivotGridField*, int>& widths) {
  TcxPivotGridViewInfo* vi = grid_->ViewInfo();
  bool dataInRows = grid_->OptionsDataField()->Area() == dfaRow;
  TcxPivotGridDataCellViewInfo cell(nullptr, nullptr, nullptr);
  TcxPivotGridCrossCellSummary* previous = nullptr;
  for (auto* row : rowLeaves_)
    for (auto* column : columnLeaves_) {
      // One cell object is pointed at each crossing of row and column in turn, which avoids
      // creating a cell for each.
      cell.Init(row, column, vi->GetDataFieldForItem(dataInRows ? row : column));
      cell.Calculate();
      TcxPivotGridCrossCellSummary* summary = cell.Summary();
      // Skips crossings without a summary and a summary just measured. Only the previous one is
      // remembered; measuring one again later cannot change the maximum.
      if (!summary || summary == previous) continue;
      previous = summary;
      TcxStyleParams params;
      grid_->Styles()->GetContentParams(&cell, params);
      int w = MeasureTextWidthInFont(params.Font ? params.Font : grid_->Font(), cell.DisplayText);
      int& best = widths[summary->Field()];
      best = std::max(best, w);
    }
}

int TcxPivotGridViewData::GetDataCellsBestWidth(TcxPivotGridField* field) {
  if (!field->Visible()) return 0;
  // The shared map is used as it stands, and a field that is not in it gets 0.
  if (grid_->BestFitWidths()) return (*grid_->BestFitWidths())[field];
  std::unordered_map<TcxPivotGridField*, int> widths;
  GetDataCellsBestWidths(widths);
  return widths[field];
}

void TcxPivotGridField::ApplyBestFit() {
  if (!pivotGrid_ || !IsShownInView() || area_ == faFilter) return;
  TcxCustomPivotGrid* grid = pivotGrid_;
  // Must come before the trees and widths are read, since pending changes would leave them out of
  // date.
  grid->CheckChanges();
  PushHourglassCursor();
  Finally pop{[] { PopHourglassCursor(); }};
  TcxPivotGridViewData* vd = grid->ViewData();
  // Data fields are stacked as rows when the "Data" field is in the row area, so they are then
  // measured like row fields.
  bool rowLike = area_ == faRow || (area_ == faData && grid->OptionsDataField()->Area() == dfaRow);
  int width;
  if (rowLike) {
    width = std::max(GetHeaderViewInfo()->BestWidth() + 4, vd->RowRoot()->GetBestWidth(this, false) + 2);
    // Alone (its edge double-clicked) the field takes at most the room the other columns of
    // the row area leave within the limit; the grid's fit limits all of them at its end.
    if (!grid->BestFitWidths()) {
      // With row headers 280 wide, an own width of 100 and a limit of 300, the others take 180 and
      // 120 remains: a best width of 150 becomes 120. A data field subtracts nothing, and
      // minWidth_ wins over the room left.
      int others = grid->ViewInfo()->RowHeadersWidth - (area_ == faRow ? GetActualWidth() : 0);
      width = std::min(width, std::max(minWidth_, grid->RowAreaBestFitLimit() - others));
    }
  } else {
    // Totals count for columns but not for rows, where GetBestWidth gets false.
    width = std::max(minWidth_, vd->ColumnRoot()->GetBestWidth(this, true) + 2);
    // The data cells are measured in one pass for every summary field.
    std::unordered_map<TcxPivotGridField*, int> local;
    std::unordered_map<TcxPivotGridField*, int>* cells = grid->BestFitWidths();
    if (!cells) {
      vd->GetDataCellsBestWidths(local);
      cells = &local;
    }
    if (area_ == faData) width = std::max(width, (*cells)[this] + 2);
    // The values of every summary field can stand under a column field, so its width has to suit
    // the widest of them.
    if (area_ == faColumn)
      for (int i = 0; i < grid->SummaryFields().Count(); ++i)
        width = std::max(width, (*cells)[grid->SummaryFields()[i]] + 2);
  }
  SetWidth(width);
}

void TcxPivotGridOptionsDataField::ApplyBestFit() {
  pivotGrid_->BeginUpdate();
  {
    Finally end{[&] { pivotGrid_->EndUpdate(); }};
    TcxPivotGridFields& data = pivotGrid_->DataBuilder()->DataFields();
    // In the row area all data headers share one width, so the widest header, including the "Data"
    // header itself, decides. In other cases each data field is fitted on its own.
    if (area_ == dfaRow) {
      int best = GetHeaderViewInfo()->BestWidth();
      for (int i = 0; i < data.Count(); ++i) best = std::max(best, data[i]->GetHeaderViewInfo()->BestWidth());
      SetWidth(best);
    } else {
      for (int i = 0; i < data.Count(); ++i) data[i]->ApplyBestFit();
    }
  }
}

}  // namespace korvan
