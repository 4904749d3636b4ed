// The grid's styles: the published styles and style sheet, and the view params of every kind
// of cell (event style, indexed style, style sheet, then the look-and-feel defaults).
#include "foundation/dxOffice11.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridStyles) {
  using S = TcxPivotGridStyles;
  TClass style = TcxStyle::StaticClass();
  p.Object("Background", &S::Background, &S::SetBackground, style);
  p.Object("ColumnHeader", &S::ColumnHeader, &S::SetColumnHeader, style);
  p.Object("ColumnHeaderArea", &S::ColumnHeaderArea, &S::SetColumnHeaderArea, style);
  p.Object("Content", &S::Content, &S::SetContent, style);
  p.Object("DataHeaderArea", &S::DataHeaderArea, &S::SetDataHeaderArea, style);
  p.Object("FieldHeader", &S::FieldHeader, &S::SetFieldHeader, style);
  p.Object("FilterHeaderArea", &S::FilterHeaderArea, &S::SetFilterHeaderArea, style);
  p.Object("FilterSeparator", &S::FilterSeparator, &S::SetFilterSeparator, style);
  p.Object("HeaderBackground", &S::HeaderBackground, &S::SetHeaderBackground, style);
  p.Object("Inactive", &S::Inactive, &S::SetInactive, style);
  p.Object("RowHeader", &S::RowHeader, &S::SetRowHeader, style);
  p.Object("RowHeaderArea", &S::RowHeaderArea, &S::SetRowHeaderArea, style);
  p.Object("Selected", &S::Selected, &S::SetSelected, style);
  p.Object("Total", &S::Total, &S::SetTotal, style);
  p.Object("StyleSheet", &S::StyleSheet, &S::SetStyleSheet, TcxCustomStyleSheet::StaticClass());
  p.Event("OnGetColumnHeaderStyle", &S::OnGetColumnHeaderStyle, "TcxPivotGridGetHeaderItemStyleEvent");
  p.Event("OnGetContentStyle", &S::OnGetContentStyle, "TcxPivotGridGetContentStyleEvent");
  p.Event("OnGetFieldHeaderStyle", &S::OnGetFieldHeaderStyle, "TcxPivotGridGetFieldHeaderStyleEvent");
  p.Event("OnGetRowHeaderStyle", &S::OnGetRowHeaderStyle, "TcxPivotGridGetHeaderItemStyleEvent");
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridStyleSheet) {
  using S = TcxPivotGridStyleSheet;
  p.Object("Styles", &S::Styles, &S::SetStyles, TcxPivotGridStyles::StaticClass());
}

// Copies the styles by index, so the ps indexes must run from 0 to StyleCount - 1 without gaps.
// The inherited part runs for any source, also one of another class.
void TcxPivotGridStyles::AssignFromSource(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxPivotGridStyles*>(source))
    for (int i = 0; i < StyleCount; ++i) SetIndexedStyle(i, s->Style(i));
  TcxStyles::AssignFromSource(source);
}

// The index is ignored: a change to one style may bring a new font and so new sizes, and the whole
// layout is redone. Styles whose owner is not a grid have nothing to refresh.
void TcxPivotGridStyles::IndexChanged(Integer) {
  if (auto* grid = dynamic_cast<TcxCustomPivotGrid*>(GetOwner())) grid->LayoutChanged();
}

TcxCustomPivotGrid* TcxPivotGridStyles::Grid() const { return dynamic_cast<TcxCustomPivotGrid*>(GetOwner()); }

// Supplies the values used when neither an event, a style nor the style sheet gives one. The
// grid's font and colors are set first, then most indexes replace the colors with those of the
// look-and-feel painter while the grid's font stays. Without a grid the inherited defaults stand.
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
      // Resolves the common header background in full, so a style assigned to HeaderBackground
      // reaches each of the four areas that has none of its own. It also replaces the font set
      // above. The nested call ends at psHeaderBackground, which takes its colors straight from
      // the painter.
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
      // Totals use the content color scaled by 90 percent. ColorToRGB has to come first, because a
      // system color constant holds an index and not red, green and blue parts that could be
      // scaled.
      params.Color = ScaleColorByPercent(ColorToRGB(p->ContentColor()), 90);
      params.TextColor = p->ContentTextColor();
      break;
    default: break;
  }
}

// Selected cells look active only while the grid has the focus. Styles without a grid resolve to
// the inactive look.
void TcxPivotGridStyles::GetSelectionParams(TcxStyleParams& params) {
  TcxCustomPivotGrid* grid = Grid();
  ResolveViewParams(grid && grid->IsFocused() ? psSelected : psInactive, nullptr, nullptr, params);
}

// Combines the handler's style, the total or content style and, on top of these, the selection.
void TcxPivotGridStyles::GetContentParams(TcxPivotGridDataCellViewInfo* cell, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetContentStyle) {
    // The handler reads the value and the text.
    if (!cell->Calculated) {
      // The cell is calculated early only when a handler is assigned, so that grids without one
      // don't pay for it here. The Calculated flag keeps the work from being repeated.
      cell->Calculate();
      cell->Calculated = true;
    }
    if (TcxCustomPivotGrid* grid = Grid()) grid->RaiseEvent(OnGetContentStyle, grid, cell, style);
  }
  ResolveViewParams(cell->IsTotal() ? psTotal : psContent, nullptr, style, params);
  // The selection overrides whatever was resolved, the handler's style included, but only in the
  // colors. The font stays, so a bold total remains bold when selected. The bitmap is dropped so
  // that it does not stand in for the selection color.
  if (cell->Selected) {
    TcxStyleParams selection;
    GetSelectionParams(selection);
    params.Bitmap = nullptr;
    params.Color = selection.Color;
    params.TextColor = selection.TextColor;
  }
}

// The style stays null unless a handler sets one, and resolving then goes on with the ColumnHeader
// style. GetRowHeaderParams works the same way for rows.
void TcxPivotGridStyles::GetColumnHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (TcxCustomPivotGrid* grid = Grid()) grid->RaiseEvent(OnGetColumnHeaderStyle, grid, item, style);
  ResolveViewParams(psColumnHeader, nullptr, style, params);
}

void TcxPivotGridStyles::GetRowHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (TcxCustomPivotGrid* grid = Grid()) grid->RaiseEvent(OnGetRowHeaderStyle, grid, item, style);
  ResolveViewParams(psRowHeader, nullptr, style, params);
}

void TcxPivotGridStyles::GetFieldHeaderParams(TcxPivotGridField* field, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (TcxCustomPivotGrid* grid = Grid()) grid->RaiseEvent(OnGetFieldHeaderStyle, grid, field, style);
  // The field is passed on as data, where DefaultViewParams tests it: null marks the "Data" header
  // and selects its own text color.
  ResolveViewParams(psFieldHeader, field, style, params);
}

void TcxPivotGridStyles::GetHeaderAreaParams(TcxPivotGridFieldArea area, TcxStyleParams& params) {
  // Indexed by the ordinal of the area, so the entries must follow the order of
  // TcxPivotGridFieldArea: ordinal 2, for example, gives psFilterHeaderArea. The value is not
  // checked, so callers must pass one of the four areas.
  static const int indexes[] = {psColumnHeaderArea, psRowHeaderArea, psFilterHeaderArea, psDataHeaderArea};
  ResolveViewParams(indexes[area], nullptr, nullptr, params);
}

}  // namespace korvan
