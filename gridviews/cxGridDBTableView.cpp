/*
 * Publishes the summary item's column and the view's data controller as properties, and registers
 * the column class and the view, the latter under the name "DB Table".
 */
#include "gridviews/cxGridDBTableView.h"

#include "data/cxVariants.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridDBColumn)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridDBTableSummaryItem) {
  using I = TcxGridDBTableSummaryItem;
  p.Object("Column", &I::Column, &I::SetColumn, TcxGridDBColumn::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridDBTableView) {
  p.Object("DataController", &TcxGridDBTableView::GetDataController, &TcxGridDBTableView::SetDataControllerObject,
           TcxGridDBDataController::StaticClass());
}

void TcxGridDBTableView::SetDataControllerObject(TcxGridDBDataController* value) {
  // Assigns into the view's own controller, which stays in place; null or that same controller
  // changes nothing.
  if (value && value != GetDataController()) GetDataController()->Assign(value);
}

void InitializeCxGridDBTableView() {
  static bool done = false;
  if (done) return;
  done = true;
  // The base table view's registrations come first; later calls have already returned above.
  InitializeCxGridTableView();
  GridRegisteredViews()->Register(TcxGridDBTableView::StaticClass(), "DB Table");
  RegisterClass(TcxGridDBColumn::StaticClass());
  RegisterClass(TcxGridDBTableView::StaticClass());
}

}  // namespace korvan
