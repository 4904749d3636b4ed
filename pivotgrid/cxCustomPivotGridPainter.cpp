// The pivot grid's painter and the resolution of its styles: the paint order with the
// custom-draw events, and the view params of every kind of cell (event style, indexed style,
// style sheet, then the look-and-feel defaults).
#include "foundation/dxOffice11.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/Finally.h"

// ---- styles ---------------------------------------------------------------------------------------

TcxCustomPivotGrid* TcxPivotGridStyles::Grid() const { return dynamic_cast<TcxCustomPivotGrid*>(GetOwner()); }

// Supplies the look-and-feel defaults for a style index. The font and colours of the grid are set
// first, and the cases then replace the colours, so an index without a case keeps the grid's own.
// Without a grid the base class's defaults stand.
void TcxPivotGridStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxStyles::DefaultViewParams(index, data, params);
  TcxCustomPivotGrid* grid = Grid();
  if (!grid) return;
  params.Font = grid->Font();
  params.TextColor = grid->Font()->Color();
  params.Color = grid->Color();
  TcxCustomLookAndFeelPainterClass p = grid->ViewPainter();
  switch (index) {
    case psBackground:
    case psContent:
      params.Color = ColorToRGB(p->ContentColor());
      params.TextColor = p->ContentTextColor();
      break;
    case psColumnHeader:
    case psRowHeader:
      params.Color = p->HeaderColor();
      params.TextColor = p->HeaderTextColor();
      break;
    case psFieldHeader:
      params.Color = p->HeaderColor();
      // The "Data" header (resolved without a field) stands out in red.
      params.TextColor = data ? p->HeaderTextColor() : TColor(255);
      break;
    case psColumnHeaderArea:
    case psDataHeaderArea:
    case psFilterHeaderArea:
    case psRowHeaderArea:
      // The four header areas have no colours of their own here. They resolve the common header
      // background style, so a style set for that one reaches them too, and its own case below
      // gives the last default.
      ResolveViewParams(psHeaderBackground, nullptr, nullptr, params);
      break;
    case psFilterSeparator:
      params.Color = p->HeaderBackgroundColor();
      params.TextColor = p->SeparatorColor();
      break;
    case psHeaderBackground:
      params.Color = p->HeaderBackgroundColor();
      params.TextColor = p->HeaderBackgroundTextColor();
      break;
    case psInactive:
      params.Color = p->InactiveColor();
      params.TextColor = p->InactiveTextColor();
      break;
    case psSelected:
      params.Color = p->SelectionColor();
      params.TextColor = p->SelectionTextColor();
      break;
    case psTotal:
      // Totals use the content colour scaled to 90 percent, which sets them apart from ordinary
      // cells under any look and feel. The colour is turned into RGB first, because a system
      // colour constant holds an index and not colour parts that could be scaled.
      params.Color = ScaleColorByPercent(ColorToRGB(p->ContentColor()), 90);
      params.TextColor = p->ContentTextColor();
      break;
    default: break;
  }
}

void TcxPivotGridStyles::GetSelectionParams(TcxStyleParams& params) {
  TcxCustomPivotGrid* grid = Grid();
  // Selected cells take the inactive colours while the grid is without focus, and also when there
  // is no grid to ask.
  ResolveViewParams(grid && grid->IsFocused() ? psSelected : psInactive, nullptr, nullptr, params);
}

// Resolves a data cell's look in two steps: the style from the event, the indexed style or the
// defaults, then the selection colours on top.
void TcxPivotGridStyles::GetContentParams(TcxPivotGridDataCellViewInfo* cell, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetContentStyle) {
    // The handler reads the value and the text.
    if (!cell->Calculated) {
      // The calculation is brought forward only when a handler is set. The flag records that it is
      // done, so asking for the params of the same cell again does not repeat it.
      cell->Calculate();
      cell->Calculated = true;
    }
    OnGetContentStyle(Grid(), cell, style);
  }
  // If the handler leaves style null, resolution goes on with the total or content style of the
  // cell.
  ResolveViewParams(cell->IsTotal() ? psTotal : psContent, nullptr, style, params);
  if (cell->Selected) {
    TcxStyleParams selection;
    GetSelectionParams(selection);
    // Selection replaces the colours and drops the bitmap, which would otherwise still be there as
    // the background. The font stays as resolved, so a bold cell remains bold when selected.
    params.Bitmap = nullptr;
    params.Color = selection.Color;
    params.TextColor = selection.TextColor;
  }
}

void TcxPivotGridStyles::GetColumnHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetColumnHeaderStyle) OnGetColumnHeaderStyle(Grid(), item, style);
  ResolveViewParams(psColumnHeader, nullptr, style, params);
}

void TcxPivotGridStyles::GetRowHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetRowHeaderStyle) OnGetRowHeaderStyle(Grid(), item, style);
  ResolveViewParams(psRowHeader, nullptr, style, params);
}

void TcxPivotGridStyles::GetFieldHeaderParams(TcxPivotGridField* field, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetFieldHeaderStyle) OnGetFieldHeaderStyle(Grid(), field, style);
  // The field is passed as the data argument, and DefaultViewParams tests it: null marks the
  // "Data" header and selects its own text colour.
  ResolveViewParams(psFieldHeader, field, style, params);
}

void TcxPivotGridStyles::GetHeaderAreaParams(TcxPivotGridFieldArea area, TcxStyleParams& params) {
  // Indexed by the area's numeric value, so the order column, row, filter, data has to follow the
  // enumeration. Reordering either one alone would give areas each other's styles.
  static const int indexes[] = {psColumnHeaderArea, psRowHeaderArea, psFilterHeaderArea, psDataHeaderArea};
  ResolveViewParams(indexes[area], nullptr, nullptr, params);
}

// ---- the painter -------------------------------------------------------------------------------------

void TcxPivotGridPainter::Paint(TcxCanvas* canvas) {
  // Canvas and ViewInfo are stored for DoPaint, which reads them as members. The cells are checked
  // before anything is drawn, and AfterPaint follows once drawing has finished.
  Canvas = canvas;
  ViewInfo = PivotGrid->ViewInfo();
  ViewInfo->CheckCellsCalculated();
  DoPaint();
  ViewInfo->AfterPaint();
}

// Paints the groups of cells in a fixed order and gives each group its own event. The lambdas cast
// the common cell type to the one the event expects, so a group must hold only cells of that type.
void TcxPivotGridPainter::DoPaint() {
  TcxCustomPivotGrid* grid = PivotGrid;
  ViewInfo->FieldHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawFieldHeader(c, static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(cell), done);
  });
  // The field headers lie on the area backgrounds.
  ViewInfo->FieldHeaders.ExcludeFromClipping(Canvas);
  ViewInfo->ColumnHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawColumnHeader(c, static_cast<TcxPivotGridHeaderCellViewInfo*>(cell), done);
  });
  // Drawn after the field headers, which are already cut out of the clipping region. Painting the
  // parts first, or leaving out the exclusion, would change which of the two ends up on top.
  ViewInfo->Parts.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawPart(c, cell, done);
  });
  ViewInfo->RowHeaders.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawRowHeader(c, static_cast<TcxPivotGridHeaderCellViewInfo*>(cell), done);
  });
  ViewInfo->DataCells.PaintWithCustomDraw(Canvas, [grid](TcxCanvas* c, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawCell(c, static_cast<TcxPivotGridDataCellViewInfo*>(cell), done);
  });
}

// ---- the grid's paint -----------------------------------------------------------------------------------

void TcxCustomPivotGrid::Paint() {
  // A handler that raised during the last paint left flags behind: this paint starts afresh.
  try {
    // Carries out pending changes before drawing, so that the painter works on a current layout.
    // If that raises, the error is reported and this paint ends.
    CheckChanges();
  } catch (...) {
    HandleControlException(this);
    return;
  }
  // Nothing is painted while changes are still pending or the grid is locked, because the cells
  // may not match the data.
  if (changeFlags_ != 0 || IsLocked()) return;
  RefreshScrollBars();
  TcxControl::Paint();
  try {
    // What a custom-draw handler changes while the grid paints (a caption, the data set) is
    // carried out when the paint is over, as after an update bracket: a layout now would free
    // the cells being painted.
    BeginUpdate();
    // Declared inside the try block, so the bracket is closed before the catch block runs when the
    // painter raises.
    Finally end{[this] { EndUpdate(); }};
    painter_->Paint(Canvas());
  } catch (...) {
    // Reported, not passed on: a raising custom-draw handler must not break the message loop.
    HandleControlException(this);
  }
  // Tells a running drag operation that the grid has just been painted over, since its picture is
  // drawn on the same screen area.
  if (DragPhase() == dphActive && DragOperation()) DragOperation()->DirtyToggled();
}

void TcxCustomPivotGrid::WMPaint(TMessage& m) {
  // Null when no drag is active or when the operation is of another class; both cases take the
  // plain paint below.
  auto* drag =
      DragPhase() == dphActive ? dynamic_cast<TcxPivotGridDragAndDropObject*>(DragOperation()) : nullptr;
  if (!drag) {
    TcxControl::WMPaint(m);
    return;
  }
  // Handlers run during the paint and may free the grid. The guard is asked before any member is
  // touched again.
  TcxObjectLinkGuard link(this);
  drag->UpdateDirty(true);
  TcxControl::WMPaint(m);
  // The operation may have ended or been replaced during the paint, so the old pointer is only
  // compared, and used only if it is still the current one.
  if (link.Alive() && DragOperation() == drag) drag->UpdateDirty(false);
}

void TcxCustomPivotGrid::DoCustomDrawFieldHeader(TcxCanvas* canvas, TcxPivotGridFieldHeaderCellViewInfo* cell,
                                                 bool& done) {
  // Without a handler, done keeps the value the caller gave it. The other custom-draw methods
  // follow the same rule.
  if (OnCustomDrawFieldHeader) OnCustomDrawFieldHeader(this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done) {
  if (OnCustomDrawColumnHeader) OnCustomDrawColumnHeader(this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawPart(TcxCanvas* canvas, TcxPivotGridCustomCellViewInfo* cell, bool& done) {
  if (OnCustomDrawPart) OnCustomDrawPart(this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawRowHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done) {
  if (OnCustomDrawRowHeader) OnCustomDrawRowHeader(this, canvas, cell, done);
}

void TcxCustomPivotGrid::DoCustomDrawCell(TcxCanvas* canvas, TcxPivotGridDataCellViewInfo* cell, bool& done) {
  if (OnCustomDrawCell) OnCustomDrawCell(this, canvas, cell, done);
}
