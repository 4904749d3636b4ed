/*
 * Supplies the table view's column customization and the drop-down of a header's filter button.
 * The list box draws its entries as column headers with the grid's current painter, and turns a
 * dragged entry into a column header hit test marked as coming from the customization form. The
 * controller methods choose the form and popup classes and keep the form below the headers. The
 * filter button has no popup of its own: it reaches the one held by the table controller through
 * its column's view.
 */
#include "gridviews/internal/cxGridTableCustomization.h"

#include <algorithm>

#include "grid/cxGrid.h"
#include "grid/cxGridFilterPopup.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "gridviews/internal/cxGridTableViewDragDrop.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridTableItemsListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridTableColumnsListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridTableCustomizationForm)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnsCustomizationPopup)

namespace {
const TcxResourceStringRec scxGridCustomizationFormColumnsPageCaption{"scxGridCustomizationFormColumnsPageCaption",
                                                                      "Columns"};
}

// ---- the columns list --------------------------------------------------------------------------

TcxGridTableItemsListBox::TcxGridTableItemsListBox(TcxCustomGridCustomizationForm* form)
    : TcxCustomGridTableItemsListBox(form) {
  Style()->SetColor(clBtnFace);
}

// A view without a grid control falls back to the standard painter, so measuring and painting work
// in both cases.
TcxCustomLookAndFeelPainterClass TcxGridTableItemsListBox::Painter() const {
  TcxCustomGrid* grid = GridView()->Control();
  return grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
}

// Adds the header frame above and below, the height of text with a capital and a descender, and 4
// spare pixels: a frame of 2 and a text height of 13 give 2 * 2 + 13 + 4 = 21.
Integer TcxGridTableItemsListBox::CalculateItemHeight() {
  return 2 * Painter()->HeaderFrameWidth() + MeasureTextHeightInFont(Font(), "Qq") + 4;
}

void TcxGridTableItemsListBox::PaintItem(TcxCanvas* canvas, const TRect& rect, Integer index, bool focused) {
  TcxCustomLookAndFeelPainterClass painter = Painter();
  const Integer frame = painter->HeaderFrameWidth();
  // The negative growth keeps the text inside the frame, and 2 more pixels come off each side.
  // With a frame of 2, an item from 0 to 100 has its text between 4 and 96.
  TRect textArea = GrowRect(rect, -frame, -frame);
  textArea.Left += 2;
  textArea.Right -= 2;
  const bool selected = index == ItemIndex();
  canvas->CurrentFont()->SetColor(clBtnText);
  painter->PaintHeader(canvas, rect, textArea, TcxNeighbors(), cxBordersAll, selected ? cxbsHot : cxbsNormal,
                       taLeftJustify, vaCenter, false, GetEndEllipsis(), Items()->Strings(index), canvas->CurrentFont(),
                       clBtnText, clBtnFace,
                       [this](TcxCanvas* c, const TRect& r) { return DrawItemBackground(c, r); });
  if (selected) painter->PaintHeaderBackground(canvas, GrowRect(rect, -frame, -frame));
  if (focused) canvas->DrawFocusFrame(rect);
}

// PaintItem hands this to the painter as a callback. False means that nothing was drawn here
// because the view has no header bitmap or an empty one.
bool TcxGridTableColumnsListBox::DrawItemBackground(TcxCanvas* canvas, const TRect& rect) {
  TBitmap* bitmap = TableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader);
  if (!bitmap || bitmap->Empty()) return false;
  canvas->FillBackground(rect, bitmap);
  return true;
}

bool TcxGridTableColumnsListBox::GetEndEllipsis() { return TableView()->GetOptionsView()->HeaderEndEllipsis(); }

// Returns null when the entry is not a column.
TcxCustomGridHitTest* TcxGridTableColumnsListBox::GetDragHitTest(Integer index) {
  auto* column = dynamic_cast<TcxGridColumn*>(GetDragItem(index));
  if (!column) return nullptr;
  // The hit test is pooled, so every field used here is set again on each call. The entry has no
  // header on screen, hence the point (-1, -1) and the null view info.
  auto* hitTest = GetPooledHitTest<TcxGridColumnHeaderHitTest>(TPoint(-1, -1));
  hitTest->SetViewInfo(nullptr);
  hitTest->SetGridView(TableView());
  hitTest->Column = column;
  hitTest->ColumnContainerKind = ickCustomizationForm;
  return hitTest;
}

String TcxGridTableCustomizationForm::GetItemsPageCaption() {
  return LoadReplaceableResString(scxGridCustomizationFormColumnsPageCaption);
}

void TcxGridColumnsCustomizationPopup::SetItemChecked(TObject* item, bool checked) {
  // The inherited call comes first, so the view is notified after the check has been applied. The
  // cast is unchecked: item must be a column.
  TcxCustomGridItemsCustomizationPopup::SetItemChecked(item, checked);
  GetGridView()->DoColumnPosChanged(static_cast<TcxGridColumn*>(item));
}

// ---- the table controller ----------------------------------------------------------------------

TClass TcxGridTableController::GetCustomizationFormClass() { return TcxGridTableCustomizationForm::StaticClass(); }

TClass TcxGridTableController::GetItemsCustomizationPopupClass() {
  return TcxGridColumnsCustomizationPopup::StaticClass();
}

// The form's top is not above the bottom of the column headers.
void TcxGridTableController::AdjustCustomizationFormBounds(TRect& bounds) {
  TcxGridTableViewInfo* info = TableViewInfoOfView();
  if (!info || !Site()) return;
  // Converted to screen coordinates to match bounds. With the header bottom at 340, a form from
  // 300 to 500 moves to 340 to 540, keeping its height.
  const Integer headerBottom = Site()->ClientToScreen(TPoint(0, info->HeaderViewInfo()->Bounds.Bottom)).Y;
  if (bounds.Top < headerBottom) bounds = ShiftedRect(bounds, 0, headerBottom - bounds.Top);
}

// ---- the column header filter button -----------------------------------------------------------------

namespace {
// Null for a missing column, a column without a view, or a controller of another type; the callers
// below rely on this.
TcxCustomGridTableController* TableControllerOf(TcxGridColumn* column) {
  return column && column->GridView() ? dynamic_cast<TcxCustomGridTableController*>(column->GridView()->Controller())
                                      : nullptr;
}
}  // namespace

// The drop-down is made by the first press, not by the questions asked before.
bool TcxGridColumnHeaderFilterButtonViewInfo::HasPopup() { return TableControllerOf(Column()) != nullptr; }

IcxCustomGridPopup* TcxGridColumnHeaderFilterButtonViewInfo::GetPopup() {
  // Asks HasFilterPopup first, because calling FilterPopup would create the popup.
  TcxCustomGridTableController* controller = TableControllerOf(Column());
  return controller && controller->HasFilterPopup() ? controller->FilterPopup() : nullptr;
}

void TcxGridColumnHeaderFilterButtonViewInfo::ShowPopup() {
  // Called for its side effect: the popup must exist before the inherited ShowPopup runs, since
  // GetPopup returns null until then.
  if (TcxCustomGridTableController* controller = TableControllerOf(Column())) controller->FilterPopup();
  TcxGridColumnHeaderAreaViewInfo::ShowPopup();
}

TcxCustomGridTableItem* TcxGridColumnHeaderFilterButtonViewInfo::GetFilterItem() { return Column(); }

}  // namespace korvan
