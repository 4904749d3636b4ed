// The pivot grid's painter: the paint order of the cell lists with the custom-draw events.
#include "pivotgrid/cxPivotGridViewInfo.h"

namespace korvan {

void TcxPivotGridPainter::Paint(TcxCanvas* canvas) {
  Canvas = canvas;
  ViewInfo = PivotGrid->ViewInfo();
  ViewInfo->CalculateVisibleCells();
  DoPaint();
  ViewInfo->AfterPaint();
}

void TcxPivotGridPainter::DoPaint() {
  TcxCustomPivotGrid* grid = PivotGrid;
  ViewInfo->FieldHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawFieldHeader(c, static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(cell), done);
  });
  // A custom-draw handler that frees the grid ends the paint after its list.
  if (grid->IsFreed()) return;
  // The field headers lie on the area backgrounds.
  ViewInfo->FieldHeaders.ExcludeFromClipping(Canvas);
  ViewInfo->ColumnHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawColumnHeader(c, static_cast<TcxPivotGridHeaderCellViewInfo*>(cell), done);
  });
  if (grid->IsFreed()) return;
  ViewInfo->Parts.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawPart(c, cell, done);
  });
  if (grid->IsFreed()) return;
  ViewInfo->RowHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawRowHeader(c, static_cast<TcxPivotGridHeaderCellViewInfo*>(cell), done);
  });
  if (grid->IsFreed()) return;
  ViewInfo->DataCells.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawCell(c, static_cast<TcxPivotGridDataCellViewInfo*>(cell), done);
  });
}

}  // namespace korvan
