/*
 * Binds the lookup grid to a data set. The grid's constructor swaps in its own data controller and
 * column collection, and a column then reaches that controller through its grid, using its own
 * index to read or change the field it shows. Caption, default editor and default width are
 * derived from that field. In grid mode the rows are a window on the data set, so a move past the
 * window's edge, and for a sequenced data set the vertical scroll bar too, work on the data set's
 * records rather than on the buffered rows.
 */
#include "editors-extra/cxLookupDBGrid.h"

#include <algorithm>

#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxLookupDBGridColumn) {}
KORVAN_IMPLEMENT_CLASS(TcxLookupDBGridColumns)
KORVAN_IMPLEMENT_CLASS(TcxCustomLookupDBGrid)
KORVAN_IMPLEMENT_CLASS(TcxLookupDBGrid)
KORVAN_IMPLEMENT_CLASS(TcxLookupDBGridDefaultValuesProvider)

namespace {
// Null for a column without a grid or in a grid of another class, so callers must test the result.
TcxLookupGridDBDataController* ControllerOf(const TcxLookupGridColumn* column) {
  auto* grid = dynamic_cast<TcxCustomLookupDBGrid*>(column->Grid());
  return grid ? grid->DBDataController() : nullptr;
}
}  // namespace

// ---- column ---------------------------------------------------------------------------------

void TcxLookupDBGridColumn::Assign(TPersistent* source) {
  // The name is read through the source's controller and written through this column's own, so a
  // copy between two grids works.
  if (auto* src = dynamic_cast<TcxLookupDBGridColumn*>(source)) SetFieldName(src->FieldName());
  TcxLookupGridColumn::Assign(source);
}

String TcxLookupDBGridColumn::FieldName() const {
  TcxLookupGridDBDataController* dc = ControllerOf(this);
  return dc ? dc->ItemFieldName(Index()).Get() : pendingName_;
}

void TcxLookupDBGridColumn::SetFieldName(const String& v) {
  pendingName_ = v;
  // The controller's name wins in FieldName, so the pending one shows only while the column has no
  // such grid.
  if (TcxLookupGridDBDataController* dc = ControllerOf(this)) dc->ChangeItemFieldName(Index(), v);
  ReportChanged();
}

TField* TcxLookupDBGridColumn::Field() const {
  TcxLookupGridDBDataController* dc = ControllerOf(this);
  return dc ? dc->ItemDataSetField(Index()) : nullptr;
}

String TcxLookupDBGridColumn::GetDefaultCaption() const {
  TField* f = Field();
  return f ? f->DisplayName() : FieldName();
}

TcxEditRepositoryItem* TcxLookupDBGridColumn::GetDefaultRepositoryItem() {
  return GetDefaultEditDBRepositoryItems()->GetItemByField(Field());
}

Integer TcxLookupDBGridColumn::CalcDefaultWidth() const {
  TField* f = Field();
  TcxCustomLookupGrid* grid = Grid();
  Integer width = 64;
  if (f && grid) {
    TcxScreenCanvas canvas;
    canvas.ApplyFont(grid->ViewInfo()->GetContentFont());
    // DisplayWidth counts characters, so it is scaled by the width of a "0": at 7 pixels each, a
    // width of 10 gives 7 * 10 + 4 = 74. Without a field or a grid the 64 above stands.
    width = canvas.MeasureTextWidth("0") * f->DisplayWidth() + 4;
    if (grid->Options()->ShowHeader()) {
      const Integer header = grid->Painter()->LFPainter()->HeaderWidthForText(
          &canvas, cxBordersAll, Caption(), grid->ViewInfo()->GetHeaderFont());
      width = std::max(width, header);
    }
  }
  return CheckWidth(width);
}

TcxLookupDBGridColumn* TcxLookupDBGridColumns::FindByFieldName(const String& name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiCompareText(Column(i)->FieldName(), name) == 0) return Column(i);
  return nullptr;
}

// ---- data controller ------------------------------------------------------------------------

TcxLookupGridDBDataController::TcxLookupGridDBDataController(TcxCustomLookupGrid* grid)
    : TcxDBDataController(grid), grid_(grid) {
  DataModeController()->SetSyncMode(false);
  DataModeController()->SyncInserts = false;
}

TObject* TcxLookupGridDBDataController::GetItem(int index) {
  if (index >= 0 && index < grid_->Columns()->Count()) return grid_->Columns()->Column(index);
  return TcxDBDataController::GetItem(index);
}

void TcxLookupGridDBDataController::GridModeScrolled() {
  TcxDBDataController::GridModeScrolled();
  // The thumb of a sequenced data set stands at its record number, so the bars are refreshed once
  // the base has handled the scroll.
  if (IsDataSetSequenced()) grid_->RefreshScrollBars();
}

// ---- grid -----------------------------------------------------------------------------------

TcxCustomLookupDBGrid::TcxCustomLookupDBGrid(TComponent* owner) : TcxCustomLookupGrid(owner) {
  // DBDataController and DBColumns cast without a check, so both replacements have to be made
  // before a column is asked for its field.
  ReplaceDataController(new TcxLookupGridDBDataController(this));
  ReplaceColumns(new TcxLookupDBGridColumns(this, TcxLookupDBGridColumn::StaticClass()));
}

void TcxCustomLookupDBGrid::SetFieldNames(const String& names) {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  Columns()->Clear();
  std::vector<String> list;
  // "ID; Name" gives the columns ID and Name, since blanks are trimmed after the split. A blank
  // text leaves the list empty and the grid without columns.
  if (!Trim(names).empty()) SplitFieldNames(names, list);
  for (String& n : list) n = Trim(n);
  CreateColumnsForFields(list);
}

void TcxCustomLookupDBGrid::CreateColumnsForFields(const std::vector<String>& names) {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // The column is added before it is named, so the name goes to the data controller under the
  // column's index.
  for (const String& name : names) DBColumns()->AddColumn()->SetFieldName(name);
}

void TcxCustomLookupDBGrid::MoveFocusedRow(int delta) {
  TcxLookupGridDBDataController* dc = DBDataController();
  const int row = FocusedRowIndex();
  const bool atEdge = delta > 0 ? row == RowCount() - 1 : row == 0;
  // With 10 buffered rows and the focus on row 9, a move of +1 scrolls the window by one and finds
  // the same record again in row 8; the base then moves to row 9, which now holds the next record.
  // At the data set's own end nothing scrolls.
  if (dc->IsGridMode() && RowCount() > 0 && atEdge && !(delta > 0 ? dc->IsEOF() : dc->IsBOF())) {
    // The window moves by one record; the focused record keeps its place when it did.
    const Variant key = dc->GetRecordId(dc->FocusedRecordIndex());
    dc->ScrollInGridMode(delta > 0 ? 1 : -1);
    const int record = dc->LocateByKey(key);
    if (record >= 0) dc->ChangeFocusedRecordIndex(record);
  }
  TcxCustomLookupGrid::MoveFocusedRow(delta);
}

void TcxCustomLookupDBGrid::DataChanged() {
  for (Integer i = 0; i < Columns()->Count(); ++i) {
    TcxLookupDBGridColumn* column = DBColumns()->Column(i);
    if (auto* provider = dynamic_cast<TcxLookupDBGridDefaultValuesProvider*>(column->DefaultValuesProvider()))
      provider->SetField(column->Field());
  }
  TcxCustomLookupGrid::DataChanged();
}

bool TcxCustomLookupDBGrid::InSequencedGridMode() {
  return DBDataController()->IsGridMode() && DBDataController()->IsDataSetSequenced();
}

void TcxCustomLookupDBGrid::ComputeScrollBarData() {
  if (!InSequencedGridMode()) {
    TcxCustomLookupGrid::ComputeScrollBarData();
    return;
  }
  const int visible = ViewInfo()->VisibleRowCount;
  // A scroll bar's last reachable position is its maximum less the page plus 1. With 100 records
  // and 10 visible rows the maximum is 108 and the last position 108 - 10 + 1 = 99, which stands
  // for record number 100.
  StoreScrollBarParams(sbVertical, 0, DBDataController()->DataSetRecordCount() + visible - 2, 1, visible,
                       DBDataController()->DataSetRecNo() - 1, true, true);
}

void TcxCustomLookupDBGrid::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind != sbVertical || !InSequencedGridMode()) {
    TcxCustomLookupGrid::PanScroll(kind, code, position);
    return;
  }
  Word key = 0;
  switch (code) {
    case scLineUp: key = VK_UP; break;
    case scLineDown: key = VK_DOWN; break;
    case scPageUp: key = VK_PRIOR; break;
    case scPageDown: key = VK_NEXT; break;
    // Positions count from 0 and record numbers from 1, so position 99 moves to record 100.
    case scPosition: DBDataController()->MoveDataSetToRecNo(position + 1); break;
    default: break;
  }
  if (key) KeyDown(key, TShiftState());
  // The thumb is put where the data set really stands, also when the code moved nothing or the
  // move fell short.
  position = DBDataController()->DataSetRecNo() - 1;
}

}  // namespace korvan
