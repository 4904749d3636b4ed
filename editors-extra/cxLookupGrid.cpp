/*
 * Lays out, paints and drives a list grid of records, usable on its own or as the drop-down of an
 * editor. Records, sorting, focus and selection live in a data controller whose items must stay in
 * the same order as the columns, since the two are matched by index. A column or option change
 * goes to Changed, which collects it while an update bracket is open and then measures the top row
 * and recalculates the view info; data, focus and selection changes reported by the controller
 * lead to a new layout or to a refresh of single rows. Painting and hit testing read the view
 * info, so it has to be calculated after each change and before either. Mouse and keyboard move
 * the controller's focused row, and a click on a cell or Enter ends in a close request that the
 * owner answers.
 */
#include "editors-extra/cxLookupGrid.h"

#include <algorithm>

#include "editors/cxEditRegisteredRepositoryItems.h"
#include "editors/cxEditRepositoryItems.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

#include "user/Windows.h"
#include "vcl/Forms.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxLookupGridColumn) {}
KORVAN_IMPLEMENT_CLASS(TcxLookupGridColumns)
KORVAN_IMPLEMENT_CLASS(TcxLookupGridOptions)
KORVAN_IMPLEMENT_CLASS(TcxLookupGridDataController)
KORVAN_IMPLEMENT_CLASS(TcxLookupGridDefaultValuesProvider)
KORVAN_IMPLEMENT_CLASS(TcxCustomLookupGrid)
KORVAN_IMPLEMENT_CLASS(TcxLookupGrid)

namespace {
// The screen cursor position of the last mouse move any lookup grid saw.
TPoint gMousePosition(-1, -1);

TPoint CursorPoint() {
  TPoint p;
  QueryCursorPos(p);
  return p;
}
}  // namespace

// ---- column ---------------------------------------------------------------------------------

bool LookupGridColumnTextStored(TPersistent* provider_owner) {
  // Anything that is not a column, or a column outside a grid, counts as not stored as text; the
  // controller is asked by the column's current index.
  auto* column = dynamic_cast<TcxLookupGridColumn*>(provider_owner);
  TcxCustomLookupGrid* grid = column ? column->Grid() : nullptr;
  return grid && grid->DataController()->GetItemTextStored(column->Index());
}

TcxLookupGridColumn::TcxLookupGridColumn(TCollection* collection) : TCollectionItem(collection) {}

// The column leaves the controller while it still has its index and collection. A grid being
// destroyed gets no update bracket, because no layout is wanted any more.
TcxLookupGridColumn::~TcxLookupGridColumn() {
  // Every way a column goes (freed, deleted from or cleared out of the collection) ends here.
  if (TcxCustomLookupGrid* grid = Grid()) {
    if (grid->Destroying()) {
      grid->ColumnRemoved(this);
    } else {
      try {
        // The bracket's closing is tied to this scope, so the relayout it may trigger runs inside
        // the try block.
        grid->BeginUpdate();
        Finally end{[grid] { grid->EndUpdate(); }};
        grid->ColumnRemoved(this);
        // Out of the collection before the bracket closes: the layout that follows counts
        // only the columns that remain, as the data controller does.
        SetCollection(nullptr);
      } catch (...) {
        // A handler raising from the relayout cannot leave a destructor.
        if (Application) Application->HandleException(grid);
      }
    }
  }
  // The repository item outlives the column and would otherwise keep calling a freed listener.
  if (repositoryItem_) repositoryItem_->RemoveListener(this);
  repositoryItem_ = nullptr;
}

TClass TcxLookupGridColumn::GetDefaultValuesProviderClass() {
  return TcxLookupGridDefaultValuesProvider::StaticClass();
}

// Created on first use with this column as its owner and kept for the column's life;
// CreateColumnViewData attaches it to the editor properties for the length of one calculation.
TcxCustomEditDefaultValuesProvider* TcxLookupGridColumn::DefaultValuesProvider() {
  if (!provider_)
    provider_.reset(static_cast<TcxCustomEditDefaultValuesProvider*>(GetDefaultValuesProviderClass()->Create(this)));
  return provider_.get();
}

TcxValueTypeClass TcxLookupGridColumn::ColumnValueTypeClass() const {
  return Grid() ? Grid()->DataController()->ItemValueTypeClass(Index()) : nullptr;
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultRepositoryItem() {
  return DataEditorRegistry()->ItemForValueType(ColumnValueTypeClass());
}

TFont* TcxLookupGridColumn::GetContentFont() const {
  return Grid() ? Grid()->ViewInfo()->GetContentFont() : nullptr;
}

// When no default editor is registered for the value type, a plain text item is made once and kept
// by the column, so the result is not null.
TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultOrTextRepositoryItem() {
  if (TcxEditRepositoryItem* item = GetDefaultRepositoryItem()) return item;
  if (!textItem_) textItem_ = MakeFreePtr<TcxEditRepositoryTextItem>(nullptr);
  return textItem_.get();
}

// Null while the column is in no collection or in one of another class; the destructor relies on
// this too, after it has detached the column.
TcxCustomLookupGrid* TcxLookupGridColumn::Grid() const {
  auto* columns = dynamic_cast<TcxLookupGridColumns*>(Collection());
  return columns ? columns->Grid() : nullptr;
}

// Starts from the defaults and copies the caption and width only if the source had them set
// explicitly, so derived defaults stay derived. The collection bracket merges the setters' change
// reports.
void TcxLookupGridColumn::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxLookupGridColumn*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  TCollection* collection = Collection();
  if (collection) collection->BeginUpdate();
  Finally end{[collection] {
    if (collection) collection->EndUpdate();
  }};
  ResetColumnDefaults();
  if (src->captionAssigned_) SetCaption(src->caption_);
  SetHeaderAlignment(src->headerAlignment_);
  // ResetColumnDefaults has cleared widthAssigned_, so this minimum cannot alter the old width;
  // the source's width follows at the end.
  SetMinWidth(src->minWidth_);
  SetFixed(src->fixed_);
  SetSorting(src->sorting_);
  // Sorting is kept by the controllers: a source outside a grid gives soNone, and a target outside
  // a grid ignores the call.
  SetSortOrder(src->SortOrder());
  SetRepositoryItem(src->repositoryItem_);
  if (src->widthAssigned_) SetWidth(src->width_);
}

void TcxLookupGridColumn::SetIndex(Integer value) {
  TcxCustomLookupGrid* grid = Grid();
  if (!grid) {
    TCollectionItem::SetIndex(value);
    return;
  }
  // The columns and the controller's items are in one order again before anyone looks.
  grid->BeginUpdate();
  Finally end{[grid] { grid->EndUpdate(); }};
  TCollectionItem::SetIndex(value);
  // Sort order, value type and cell data are all requested by Index(), so the controller must be
  // renumbered before the bracket closes and the layout reads them.
  grid->DataController()->UpdateItemIndexes();
}

// The caption counts as assigned even when the text is unchanged, so Assign will copy it.
void TcxLookupGridColumn::SetCaption(const String& v) {
  captionAssigned_ = true;
  if (caption_ == v) return;
  caption_ = v;
  ReportChanged();
}

void TcxLookupGridColumn::SetFixed(bool v) {
  if (fixed_ == v) return;
  fixed_ = v;
  ReportChanged();
}

void TcxLookupGridColumn::SetHeaderAlignment(TAlignment v) {
  if (headerAlignment_ == v) return;
  headerAlignment_ = v;
  ReportChanged();
}

// Negative values become 0. An explicitly assigned width is raised with the minimum: width 50 and
// a new minimum of 80 give width 80. An unassigned width_ is left alone.
void TcxLookupGridColumn::SetMinWidth(Integer v) {
  if (v < 0) v = 0;
  if (minWidth_ == v) return;
  minWidth_ = v;
  if (widthAssigned_ && width_ < v) width_ = v;
  ReportChanged();
}

// The column stores no sort order of its own; outside a grid it reads as soNone.
TcxDataSortOrder TcxLookupGridColumn::SortOrder() const {
  return Grid() ? Grid()->DataController()->ItemSortOrder(Index()) : soNone;
}

void TcxLookupGridColumn::SetSortOrder(TcxDataSortOrder v) {
  if (Grid()) Grid()->DataController()->ChangeItemSortOrder(Index(), v);
}

// The item is referenced, not owned. The column stops listening to the old item before it listens
// to the new one, so at most one item reports to it.
void TcxLookupGridColumn::SetRepositoryItem(TcxEditRepositoryItem* v) {
  if (repositoryItem_ == v) return;
  if (repositoryItem_) repositoryItem_->RemoveListener(this);
  repositoryItem_ = v;
  if (repositoryItem_) repositoryItem_->AddListener(this);
  ReportChanged();
}

// The item is going away, so the pointer is dropped; the column then falls back to its default
// editor.
void TcxLookupGridColumn::ItemRemoved(TcxEditRepositoryItem* item) {
  if (item == repositoryItem_) SetRepositoryItem(nullptr);
}

void TcxLookupGridColumn::ItemPropertiesChanged(TcxEditRepositoryItem* item) {
  if (item == repositoryItem_) ReportChanged();
}

// The width is marked as assigned before the comparison, so setting the current value still makes
// it explicit.
void TcxLookupGridColumn::SetWidth(Integer v) {
  v = CheckWidth(v);
  widthAssigned_ = true;
  if (width_ == v) return;
  width_ = v;
  ReportChanged();
}

bool TcxLookupGridColumn::IsLastColumn() const { return Collection() && Index() == Collection()->Count() - 1; }

// Clears the assigned flags but leaves caption_ and width_ themselves, the repository item and the
// controller's sort order as they are.
void TcxLookupGridColumn::ResetColumnDefaults() {
  captionAssigned_ = false;
  widthAssigned_ = false;
  headerAlignment_ = taLeftJustify;
  minWidth_ = 20;
  fixed_ = false;
  sorting_ = true;
  ReportChanged();
}

// ---- columns --------------------------------------------------------------------------------

TcxLookupGridColumns::TcxLookupGridColumns(TcxCustomLookupGrid* grid, TCollectionItemClass itemClass)
    : TOwnedCollection(grid, itemClass), grid_(grid) {}

// Clearing has to happen here. In the base destructor the object is no longer a
// TcxLookupGridColumns, so the cast in the columns' Grid() would fail and they would not leave the
// data controller.
TcxLookupGridColumns::~TcxLookupGridColumns() { Clear(); }

// A collection bracket is also a grid bracket, which locks the data controller as well. EndUpdate
// releases in reverse order, the grid first. A grid being destroyed is left out of both.
void TcxLookupGridColumns::BeginUpdate() {
  TOwnedCollection::BeginUpdate();
  if (!grid_->Destroying()) grid_->BeginUpdate();
}

void TcxLookupGridColumns::EndUpdate() {
  if (!grid_->Destroying()) grid_->EndUpdate();
  TOwnedCollection::EndUpdate();
}

void TcxLookupGridColumns::ResetColumnDefaults() {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  for (Integer i = 0; i < Count(); ++i) Column(i)->ResetColumnDefaults();
}

// Whichever column changed, the whole grid is laid out, because column widths share one space.
// Changes during loading are skipped; Loaded asks for one layout at the end.
void TcxLookupGridColumns::Update(TCollectionItem*) {
  if (!grid_->ComponentState().Contains(csLoading)) grid_->ColumnsChanged();
}

void TcxLookupGridColumns::Notify(TCollectionItem* item, TCollectionNotification action) {
  TOwnedCollection::Notify(item, action);
  // A column leaves through its destructor (a Free() announces no deletion).
  if (action == cnAdded) grid_->ColumnAdded(static_cast<TcxLookupGridColumn*>(item));
}

// ---- options --------------------------------------------------------------------------------

void TcxLookupGridOptions::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TcxLookupGridOptions*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // A change handler that raises must not leave the grid locked.
  grid_->BeginUpdate();
  Finally end{[this] { grid_->EndUpdate(); }};
  SetAnsiSort(src->AnsiSort());
  SetCaseInsensitive(src->CaseInsensitive());
  // These two flags have no effect on the layout and are read when the mouse acts, so they are
  // copied without a change report.
  columnSorting_ = src->columnSorting_;
  focusRowOnMouseMove_ = src->focusRowOnMouseMove_;
  SetGridLines(src->gridLines_);
  SetRowSelect(src->rowSelect_);
  SetShowHeader(src->showHeader_);
}

// This option and CaseInsensitive live in the data controller. The null tests matter because the
// grid creates its options before its controller; until then both read as false.
bool TcxLookupGridOptions::AnsiSort() const {
  return grid_ && grid_->DataController() && grid_->DataController()->GetOptions().Contains(dcoAnsiSort);
}

bool TcxLookupGridOptions::CaseInsensitive() const {
  return grid_ && grid_->DataController() && grid_->DataController()->GetOptions().Contains(dcoCaseInsensitive);
}

// Reads the whole option set, changes one member and writes it back, so the controller's other
// options survive. Without a controller the request is dropped.
void TcxLookupGridOptions::SetControllerOption(TcxDataControllerOption option, bool v) {
  if (!grid_ || !grid_->DataController()) return;
  TcxDataControllerOptions o = grid_->DataController()->GetOptions();
  if (v) o.Include(option);
  else o.Exclude(option);
  grid_->DataController()->SetOptions(o);
}

void TcxLookupGridOptions::SetAnsiSort(bool v) { SetControllerOption(dcoAnsiSort, v); }
void TcxLookupGridOptions::SetCaseInsensitive(bool v) { SetControllerOption(dcoCaseInsensitive, v); }

void TcxLookupGridOptions::SetGridLines(TcxGridLines v) {
  if (gridLines_ == v) return;
  gridLines_ = v;
  OptionsChanged();
}

// rowSelect_ must be set before the call: SetFocusedColumnIndex clamps -1 to 0 but then, seeing
// row select on, clears the focused column. Turning the option off focuses no column by itself.
void TcxLookupGridOptions::SetRowSelect(bool v) {
  if (rowSelect_ == v) return;
  rowSelect_ = v;
  if (v) grid_->SetFocusedColumnIndex(-1);
}

void TcxLookupGridOptions::SetShowHeader(bool v) {
  if (showHeader_ == v) return;
  showHeader_ = v;
  OptionsChanged();
}

TcxLookupGridOptions::TcxLookupGridOptions(TcxCustomLookupGrid* grid) : TSubObject(*grid), grid_(grid) {}

// The relayout waits for the end of an open update bracket, but OnChanged is raised at once.
void TcxLookupGridOptions::OptionsChanged() {
  grid_->Changed(1);
  if (OnChanged) OnChanged(this);
}

// Maps a controller item index to the column at the same position; an index out of range, or an
// owner that is not a lookup grid, goes to the base class.
TObject* TcxLookupGridDataController::GetItem(int index) {
  auto* grid = dynamic_cast<TcxCustomLookupGrid*>(Owner());
  if (grid && index >= 0 && index < grid->Columns()->Count()) return grid->Columns()->Column(index);
  return TcxCustomDataController::GetItem(index);
}

// ---- part view infos -----------------------------------------------------------------------

TcxLookupGridColumn* TcxLookupGridPartViewInfo::Column() const {
  // View infos hold an index rather than a pointer, so they are valid only until columns are
  // removed or reordered; a layout must follow such a change.
  return gridViewInfo_->Grid()->Columns()->Column(ColumnIndex);
}

int TcxLookupGridColumnsViewInfo::ColumnAt(const TPoint& p) const {
  for (const TcxLookupGridColumnViewInfo& c : *this)
    if (c.Bounds.Contains(p)) return c.ColumnIndex;
  return -1;
}

// The right edge is exclusive, so a shared edge belongs to the right-hand cell: with cells 0 to 50
// and 50 to 120, x = 50 hits the second. Full bounds are used, so a vertical grid line counts as
// part of its cell.
int TcxLookupGridRowViewInfo::CellColumnAt(Integer x) const {
  for (const TcxLookupGridCellViewInfo& cell : Cells)
    if (x >= cell.Bounds.Left && x < cell.Bounds.Right) return cell.ColumnIndex;
  return -1;
}

// Searches by the controller's row index, not by position in the list; null means the row is not
// laid out at present.
TcxLookupGridRowViewInfo* TcxLookupGridRowsViewInfo::FindRow(int row_index) const {
  for (TcxLookupGridRowViewInfo& row : *this)
    if (row.RowIndex == row_index) return &row;
  return nullptr;
}

TcxLookupGridRowViewInfo* TcxLookupGridRowsViewInfo::RowAt(const TPoint& p) const {
  for (TcxLookupGridRowViewInfo& row : *this)
    if (row.Bounds.Contains(p)) return &row;
  return nullptr;
}

// ---- view info ------------------------------------------------------------------------------

TFont* TcxLookupGridViewInfo::GetContentFont() { return grid_->Font(); }
TColor TcxLookupGridViewInfo::GetContentColor() { return grid_->Color(); }
TColor TcxLookupGridViewInfo::GetContentTextColor() { return grid_->Font()->Color(); }
TFont* TcxLookupGridViewInfo::GetHeaderFont() { return grid_->Font(); }
TColor TcxLookupGridViewInfo::GetHeaderColor() { return grid_->Painter()->LFPainter()->HeaderColor(); }
TColor TcxLookupGridViewInfo::GetHeaderTextColor() { return grid_->Painter()->LFPainter()->HeaderTextColor(); }
TColor TcxLookupGridViewInfo::GetSelectionColor() { return grid_->Painter()->LFPainter()->SelectionColor(); }
TColor TcxLookupGridViewInfo::GetSelectionTextColor() { return grid_->Painter()->LFPainter()->SelectionTextColor(); }

// Measures on a screen canvas, so the height can be found before the grid has a window.
Integer TcxLookupGridViewInfo::GetHeaderHeight() {
  TcxScreenCanvas canvas;
  return grid_->Painter()->LFPainter()->HeaderHeightForText(canvas.MeasureFontHeight(GetHeaderFont()));
}

// One style serves all cells of the column; CalculateRowContents rewrites its colours before each
// cell is calculated.
void TcxLookupGridViewInfo::InitColumnStyle(TcxLookupGridColumnViewInfo& column) {
  column.Style = MakeOwned<TcxEditStyle>(nullptr, true);
  column.Style->SetButtonTransparency(ebtHideInactive);
  if (TFont* font = column.Column()->GetContentFont()) column.Style->SetFont(font);
}

// Each call must be paired with FreeColumnViewData, which detaches the column's provider again;
// otherwise shared properties would keep pointing at this column.
TcxCustomEditViewData* TcxLookupGridViewInfo::CreateColumnViewData(TcxLookupGridColumnViewInfo& column) {
  TcxLookupGridColumn* c = column.Column();
  TcxCustomEditProperties* properties = c->GetEffectiveRepositoryItem()->Properties();
  // The properties may be shared (a registered default editor): the column's defaults reach
  // them quietly, for this calculation only.
  const bool suppressed = properties->ChangesSuppressed();
  // The previous suppression state is saved and put back, not simply switched off, so a caller
  // that had already suppressed changes keeps its state.
  properties->SuppressChanges(true);
  properties->AttachDefaultValuesProvider(c->DefaultValuesProvider());
  properties->SuppressChanges(suppressed);
  return properties->CreateViewData(column.Style.get(), true);
}

void TcxLookupGridViewInfo::FreeColumnViewData(TcxLookupGridColumnViewInfo&, TcxCustomEditViewData* data) {
  // Read before the delete, because the properties are still needed to detach the provider.
  TcxCustomEditProperties* properties = data->Properties;
  delete data;
  const bool suppressed = properties->ChangesSuppressed();
  properties->SuppressChanges(true);
  properties->AttachDefaultValuesProvider(nullptr);
  properties->SuppressChanges(suppressed);
}

// All rows share one height: the tallest editor measured with a null value, plus 2 for the
// one-pixel inset above and below the editor. Editors of 17 and 19 pixels give 21; without columns
// the height is 0. Columns must already be laid out.
Integer TcxLookupGridViewInfo::CalcRowHeight() {
  TcxScreenCanvas canvas;
  Integer height = 0;
  for (TcxLookupGridColumnViewInfo& column : Columns) {
    TcxCustomEditViewData* data = CreateColumnViewData(column);
    Finally free{[&] { FreeColumnViewData(column, data); }};
    TSize size;
    MeasureEditValueExtent(data, &canvas, Null(), TcxEditSizeProperties{-1, 0, -1}, nullptr, size);
    height = std::max(height, size.cy);
  }
  return Columns.empty() ? 0 : height + 2;
}

// The order matters: row measuring needs the column styles, rows need the header's edges and the
// row height, and the empty areas are what is left. Rows and Columns are rebuilt, so references
// into them do not survive this call.
void TcxLookupGridViewInfo::Calculate() {
  frameWidth_ = grid_->FrameWidth();
  TRect r = grid_->ClientRect();
  ContentBounds = TRect(r.Left + frameWidth_, r.Top + frameWidth_, r.Right - frameWidth_, r.Bottom - frameWidth_);
  // A control smaller than its frame would give inverted bounds; with width 3 and frame 2, left is
  // 2 and right is 1, so right becomes 2.
  if (ContentBounds.Right < ContentBounds.Left) ContentBounds.Right = ContentBounds.Left;
  if (ContentBounds.Bottom < ContentBounds.Top) ContentBounds.Bottom = ContentBounds.Top;
  LayoutHeaderArea();
  rowHeight_ = CalcRowHeight();
  LayoutRows();
  LayoutEmptyAreas();
}

void TcxLookupGridViewInfo::LayoutHeaderArea() {
  Rows.Clear();
  Columns.Clear();
  HeaderArea = TRect();
  if (grid_->Columns()->Count() == 0) return;
  HeaderArea = ContentBounds;
  // A hidden header gets zero height but keeps its width, since LayoutRows takes the rows' left
  // and right edges from this rectangle.
  HeaderArea.Bottom = HeaderArea.Top + (grid_->Options()->ShowHeader() ? GetHeaderHeight() : 0);
  LayoutColumnHeaders();
}

// Shares the header width among the columns by base width, minimum and fixed flag, then places
// them from left to right without gaps.
void TcxLookupGridViewInfo::LayoutColumnHeaders() {
  auto* painter = grid_->Painter()->LFPainter();
  TcxLookupGridColumns* columns = grid_->Columns();
  TcxAutoWidthObject widths(columns->Count());
  widths.AvailableSpace = HeaderArea.Width();
  for (Integer i = 0; i < columns->Count(); ++i) {
    TcxLookupGridColumn* c = columns->Column(i);
    TcxAutoWidthItem* item = widths.AppendItem();
    item->MinimumWidth = c->MinWidth();
    item->BaseWidth = c->Width();
    item->KeepWidth = c->Fixed();
  }
  widths.Distribute();
  Integer x = HeaderArea.Left;
  for (Integer i = 0; i < columns->Count(); ++i) {
    TcxLookupGridColumn* c = columns->Column(i);
    TcxLookupGridColumnViewInfo& v = Columns.Add(MakeOwned<TcxLookupGridColumnViewInfo>(this, int(i)));
    v.Alignment = c->HeaderAlignment();
    if (!c->IsFirstColumn()) v.Neighbors.Include(nLeft);
    if (!c->IsLastColumn()) v.Neighbors.Include(nRight);
    v.Borders = painter->HeaderFrameSides(v.Neighbors);
    v.SortOrder = c->SortOrder();
    v.Caption = c->Caption();
    InitColumnStyle(v);
    v.Bounds = TRect(x, HeaderArea.Top, x + widths.ItemAt(i)->ResultWidth, HeaderArea.Bottom);
    x = v.Bounds.Right;
    v.TextBounds = painter->HeaderTextBounds(v.Bounds, v.Borders);
  }
  // When the columns do not fill the space, the header ends at the last column and the remainder
  // becomes the right empty area. Columns that overrun the space do not widen it.
  if (x < HeaderArea.Right) HeaderArea.Right = x;
}

// VisibleRowCount counts rows that fit completely, while ShownRowCount includes one cut off at the
// bottom. With 20-pixel rows in a 50-pixel area and enough records, three rows are shown and two
// are visible; RowsArea ends at 60 and VisibleRowsArea at 40.
void TcxLookupGridViewInfo::LayoutRows() {
  Rows.Clear();
  RowsArea = TRect();
  VisibleRowsArea = TRect();
  VisibleRowCount = 0;
  ShownRowCount = 0;
  if (HeaderArea.Width() < 1) return;
  RowsArea = TRect(HeaderArea.Left, HeaderArea.Bottom, HeaderArea.Right, HeaderArea.Bottom);
  VisibleRowsArea = RowsArea;
  const int rowCount = grid_->RowCount();
  // The backward pass only counts and leaves Rows empty, so another Calculate is needed before
  // painting or hit testing.
  if (mode_ == trmBackward) {
    // Counts the rows that fit when the last one is the internal top index.
    Integer top = RowsArea.Top;
    for (int i = internalTop_; i >= 0; --i) {
      const Integer h = rowHeight_ + (grid_->Options()->GridLines() == glBoth || grid_->Options()->GridLines() == glHorizontal ? GetGridLineWidth() : 0);
      top += h;
      if (top > ContentBounds.Bottom) break;
      ++VisibleRowCount;
    }
    return;
  }
  Integer top = RowsArea.Top;
  // The forward pass starts from the trial top row of FindTopRowIndex, the normal pass from the
  // grid's real one.
  for (int i = mode_ == trmForward ? internalTop_ : grid_->TopRowIndex(); i >= 0 && i < rowCount; ++i) {
    const Integer bottom = LayoutRow(i, top);
    ++ShownRowCount;
    RowsArea.Bottom = bottom;
    if (bottom > ContentBounds.Bottom) break;
    ++VisibleRowCount;
    VisibleRowsArea.Bottom = bottom;
    top = bottom;
  }
  // A row taller than the whole area still counts as one visible row; with 0,
  // MakeFocusedRowVisible would give up and the row could not be followed.
  if (ShownRowCount > 0 && VisibleRowCount == 0) VisibleRowCount = 1;
}

// Returns the bottom edge including a horizontal line, which is the next row's top. Vertical lines
// are taken from the cells' content width, while a horizontal line is added below the row height.
Integer TcxLookupGridViewInfo::LayoutRow(int index, Integer top) {
  const TcxGridLines lines = grid_->Options()->GridLines();
  const Integer lineWidth = GetGridLineWidth();
  auto row = MakeOwned<TcxLookupGridRowViewInfo>();
  row->RowIndex = index;
  row->Bounds = TRect(RowsArea.Left, top, RowsArea.Right, top + rowHeight_);
  row->ContentBounds = row->Bounds;
  for (size_t c = 0; c < Columns.size(); ++c) {
    TcxLookupGridCellViewInfo& cell = row->Cells.Add(MakeOwned<TcxLookupGridCellViewInfo>(this, int(c)));
    cell.Bounds = TRect(Columns[c].Bounds.Left, row->Bounds.Top, Columns[c].Bounds.Right, row->Bounds.Bottom);
    cell.ContentBounds = cell.Bounds;
    const bool last = c + 1 == Columns.size();
    // Inner cells have a right line only with vertical lines on; the last cell has one in all
    // modes but glNone, to close the grid, and that line is also recorded on the row.
    if ((!last && (lines == glBoth || lines == glVertical)) || (last && lines != glNone)) {
      cell.ContentBounds.Right -= lineWidth;
      cell.Borders.Include(bRight);
      if (last) {
        row->ContentBounds.Right -= lineWidth;
        row->Borders.Include(bRight);
      }
    }
  }
  // With vertical lines alone, the last record gets a closing line underneath, unless its row
  // already ends exactly at the content's bottom edge.
  const bool lastRowNotAtBottom = index == grid_->RowCount() - 1 && row->Bounds.Bottom != ContentBounds.Bottom;
  if (lines == glBoth || lines == glHorizontal || (lines == glVertical && lastRowNotAtBottom)) {
    row->Bounds.Bottom += lineWidth;
    row->Borders.Include(bBottom);
  }
  TcxLookupGridRowViewInfo& added = Rows.Add(std::move(row));
  // Contents come after the geometry, because each editor is calculated inside its cell's content
  // bounds.
  CalculateRowContents(added);
  return added.Bounds.Bottom;
}

// Refreshes record, focus, colours and editors but not geometry, so InvalidateRow can call it for
// one row without a full layout.
void TcxLookupGridViewInfo::CalculateRowContents(TcxLookupGridRowViewInfo& row) {
  TcxCustomDataController* dc = grid_->DataController();
  row.RecordIndex = dc->RowInfoAt(row.RowIndex).RecordIndex;
  row.Focused = row.RowIndex == dc->FocusedRowIndex();
  const bool selected = dc->IsRowSelected(row.RowIndex);
  TcxLookupGridColumn* focusedColumn = grid_->FocusedColumn();
  TcxScreenCanvas canvas;
  for (TcxLookupGridCellViewInfo& cell : row.Cells) {
    TcxLookupGridColumnViewInfo& column = Columns[size_t(cell.ColumnIndex)];
    cell.Focused = focusedColumn && focusedColumn->Index() == cell.ColumnIndex;
    // Highlighting needs a row both selected and focused; the focused cell keeps the content
    // colours so that it stands out. With row select there is no focused column, so the whole row
    // is highlighted.
    const bool highlighted = selected && row.Focused && !cell.Focused;
    column.Style->SetColor(highlighted ? GetSelectionColor() : GetContentColor());
    column.Style->SetTextColor(highlighted ? GetSelectionTextColor() : GetContentTextColor());
    TcxCustomEditViewData* data = CreateColumnViewData(column);
    Finally free{[&] { FreeColumnViewData(column, data); }};
    cell.EditViewInfo.reset(data->Properties->CreateViewInfo());
    Variant value;
    // A row without a record keeps an empty value. Otherwise the editor decides its source:
    // display text when EditValueSource is nonzero, else the stored value.
    if (row.RecordIndex >= 0)
      value = data->Properties->EditValueSource(false) != 0 ? Variant(dc->GetDisplayText(row.RecordIndex, cell.ColumnIndex))
                                                            : dc->GetValue(row.RecordIndex, cell.ColumnIndex);
    TRect bounds = cell.ContentBounds;
    // Leaves the one-pixel ring that PaintCell fills and CalcRowHeight allows for.
    InflateRect(&bounds, -1, -1);
    data->FillDisplayText(&canvas, value, cell.EditViewInfo.get());
    data->CalculateViewInfo(&canvas, bounds, TPoint(-1, -1), 0, TShiftState(), cell.EditViewInfo.get(), false);
  }
}

// The two areas do not overlap: the right one has full height and the bottom one stops at its left
// edge. With content 200 by 100, columns ending at 150 and rows at 60, they are 150 to 200 over
// the full height, and 0 to 150 from 60 to 100. Without columns the right area covers everything.
void TcxLookupGridViewInfo::LayoutEmptyAreas() {
  RightEmptyArea = TRect();
  BottomEmptyArea = TRect();
  const Integer right = HeaderArea.IsEmpty() && Columns.empty() ? ContentBounds.Left : HeaderArea.Right;
  if (right < ContentBounds.Right)
    RightEmptyArea = TRect(right, ContentBounds.Top, ContentBounds.Right, ContentBounds.Bottom);
  const Integer bottom = Columns.empty() ? ContentBounds.Top : RowsArea.Bottom;
  if (bottom < ContentBounds.Bottom)
    BottomEmptyArea = TRect(ContentBounds.Left, bottom, std::min(right, ContentBounds.Right), ContentBounds.Bottom);
}

// Corrects a wanted top row so that no blank space stays below the last record while earlier rows
// could fill it. With 10 rows, 4 fitting and value 8, the forward pass shows rows 8 and 9;
// counting back from 9 fits 4, giving 9 - 4 + 1 = 6. The view info is left in a measuring state,
// so callers must recalculate.
int TcxLookupGridViewInfo::FindTopRowIndex(int value) {
  const int rowCount = grid_->RowCount();
  mode_ = trmForward;
  internalTop_ = value;
  Calculate();
  if (!BottomEmptyArea.IsEmpty() && rowCount > 0) {
    const int end = std::min(value + std::max(VisibleRowCount, 1) - 1, rowCount - 1);
    mode_ = trmBackward;
    internalTop_ = end;
    Calculate();
    value = std::max(0, end - VisibleRowCount + 1);
  }
  // Back to normal mode, so the next Calculate starts from the grid's own top row again.
  mode_ = trmNone;
  return value;
}

// ---- painter --------------------------------------------------------------------------------

TcxCustomLookAndFeelPainterClass TcxLookupGridPainter::LFPainter() const {
  // Uses the painter class stored by Paint or LookAndFeelUpdated, and before either has run the
  // one in effect in the look and feel.
  return lfPainter_ ? lfPainter_ : grid_->LookAndFeel()->EffectivePainter();
}

// canvas_ is set only during this call, and the other paint methods depend on it. Saving the
// device state lets the clipping added for the frame be undone afterwards.
void TcxLookupGridPainter::Paint(TcxCanvas* canvas) {
  if (!lfPainter_) lfPainter_ = LFPainter();
  canvas_ = canvas;
  canvas_->PushDeviceState();
  PaintControlFrame();
  PaintContent();
  canvas_->PopDeviceState();
  canvas_ = nullptr;
}

void TcxLookupGridPainter::PaintControlFrame() {
  TcxLookupGridViewInfo* vi = grid_->ViewInfo();
  if (vi->FrameWidth() == 0) return;
  LFPainter()->PaintControlBorder(canvas_, grid_->ClientRect());
  // Clipping starts after the border is drawn, so a partly visible last row or an overrunning
  // column cannot paint over the frame. With no frame neither step runs.
  canvas_->IntersectClip(vi->ContentBounds);
}

void TcxLookupGridPainter::PaintContent() {
  PaintHeaders();
  PaintEmptyAreas();
  PaintRows();
}

void TcxLookupGridPainter::PaintHeaders() {
  TcxLookupGridViewInfo* vi = grid_->ViewInfo();
  // Also the way out for a hidden header, whose area has zero height.
  if (vi->HeaderArea.IsEmpty()) return;
  for (const TcxLookupGridColumnViewInfo& c : vi->Columns) {
    TRect text = c.TextBounds;
    InflateRect(&text, -2, -2);
    TRect mark;
    // The mark takes the right end of the text area: with text from 2 to 98 and a mark 12 wide,
    // the mark is 86 to 98 and the text ends at 86. In a narrow column the mark shrinks to the
    // text area instead of passing its left edge.
    if (c.SortOrder != soNone) {
      const Integer w = LFPainter()->SortMarkAreaSize().X;
      mark = TRect(std::max(text.Left, text.Right - w), c.Bounds.Top, text.Right, c.Bounds.Bottom);
      text.Right = mark.Left;
    }
    LFPainter()->PaintHeader(canvas_, c.Bounds, text, c.Neighbors, c.Borders, cxbsNormal, c.Alignment, vaCenter,
                            false, false, c.Caption, vi->GetHeaderFont(), vi->GetHeaderTextColor(), vi->GetHeaderColor());
    // Drawn after the header, which would otherwise paint over it.
    if (c.SortOrder != soNone) LFPainter()->PaintSortMark(canvas_, mark, c.SortOrder == soAscending);
  }
}

void TcxLookupGridPainter::PaintEmptyAreas() {
  TcxLookupGridViewInfo* vi = grid_->ViewInfo();
  if (!vi->RightEmptyArea.IsEmpty()) canvas_->FillRectColor(vi->RightEmptyArea, grid_->Color());
  if (!vi->BottomEmptyArea.IsEmpty()) canvas_->FillRectColor(vi->BottomEmptyArea, grid_->Color());
}

void TcxLookupGridPainter::PaintRows() {
  for (const TcxLookupGridRowViewInfo& row : grid_->ViewInfo()->Rows) PaintRow(row);
}

void TcxLookupGridPainter::PaintRow(const TcxLookupGridRowViewInfo& row) {
  TcxLookupGridViewInfo* vi = grid_->ViewInfo();
  const TColor lineColor = vi->GetGridLineColor();
  const Integer lineWidth = vi->GetGridLineWidth();
  for (const TcxLookupGridCellViewInfo& cell : row.Cells) {
    TcxBorders cellLines = cell.Borders;
    if (size_t(cell.ColumnIndex) + 1 == row.Cells.size()) cellLines.Exclude(bRight);  // the row's own line
    canvas_->DrawFrameSides(cell.Bounds, lineColor, lineWidth, cellLines);
    PaintCell(cell);
  }
  canvas_->DrawFrameSides(row.Bounds, lineColor, lineWidth, row.Borders);
  // A drop-down list does not take the focus on a click, so in popup mode the frame is drawn
  // without it.
  if (row.Focused && (grid_->Focused() || grid_->PopupMode())) canvas_->DrawFocusFrame(row.ContentBounds);
}

void TcxLookupGridPainter::PaintCell(const TcxLookupGridCellViewInfo& cell) {
  TcxCustomEditViewInfo* editor = cell.EditViewInfo.get();
  if (!editor) return;
  editor->PaintTo(canvas_);
  // The ring between the editor's bounds and the cell's content bounds.
  canvas_->DrawFrameSides(cell.ContentBounds, editor->FillColor, 1, cxBordersAll);
}

// ---- grid -----------------------------------------------------------------------------------

TcxCustomLookupGrid::TcxCustomLookupGrid(TComponent* owner) : TcxControl(owner) {
  // Parts are created in order of need: the column collection works with the controller, and the
  // colour and size handlers lead to RefreshLayout, which needs all of them. Calls made from this
  // constructor reach this class's versions, even where a descendant overrides them.
  options_ = MakeOwned<TcxLookupGridOptions>(this);
  painter_ = MakeOwned<TcxLookupGridPainter>(this);
  viewInfo_ = MakeOwned<TcxLookupGridViewInfo>(this);
  CreateDataController();
  columns_ = new TcxLookupGridColumns(this, GetColumnClass());
  SetColor(clWindow);
  SetParentColor(false);
  SetWidth(250);
  SetHeight(200);
  SetWantedKeys(TcxWantedKeys{wkArrows});
}

// The timer goes first, since its tick uses the grid. The flag then silences Changed and
// controller notifications, and columns are deleted before the controller because each column
// removes itself from it.
TcxCustomLookupGrid::~TcxCustomLookupGrid() {
  SetScrollingState(0);
  destroying_ = true;
  delete columns_;
  columns_ = nullptr;
  dataController_.reset();
}

TClass TcxCustomLookupGrid::GetColumnClass() { return TcxLookupGridColumn::StaticClass(); }

void TcxCustomLookupGrid::CreateDataController() { ReplaceDataController(new TcxLookupGridDataController(this)); }

// Takes ownership of the new controller and frees the old one. Existing columns are not added to
// the new one, so replace it before there are any.
void TcxCustomLookupGrid::ReplaceDataController(TcxCustomDataController* controller) {
  dataController_.reset(controller);
  dataController_->OnUpdateControl = [this](TcxUpdateControlInfo* info) { DataControllerChanged(info); };
}

// Deletes the current collection with its columns and takes ownership of the new one.
void TcxCustomLookupGrid::ReplaceColumns(TcxLookupGridColumns* columns) {
  delete columns_;
  columns_ = columns;
}

// Brackets nest and each needs its EndUpdate. The controller is held too, so its notifications
// wait along with the grid's own changes.
void TcxCustomLookupGrid::BeginUpdate() {
  ++lockCount_;
  dataController_->BeginInfoUpdate();
}

void TcxCustomLookupGrid::EndUpdate() {
  {
    // The lock count drops after the controller's update has ended, even if that raises; calls to
    // Changed made meanwhile are still only collected.
    Finally unlock{[this] { --lockCount_; }};
    dataController_->EndInfoUpdate();
  }
  // Adds no change of its own, but lets Changed carry out what was collected.
  if (lockCount_ == 0) Changed(0);
}

// Collects change bits and acts once the last bracket is closed: three Changed(1) calls within
// nested brackets give one layout.
void TcxCustomLookupGrid::Changed(int kinds) {
  pendingChanges_ |= kinds;
  if (lockCount_ != 0 || destroying_) return;
  const int pending = pendingChanges_;
  // Cleared before the work starts, so a change made during the layout or by a handler is recorded
  // as a new one rather than lost.
  pendingChanges_ = 0;
  if (pending & 7) RefreshLayout();
  if (columnsChanged_) {
    // Lowered before the handler runs, so a column change made in it can raise the event again.
    // The event follows the layout, so the handler sees the new one.
    columnsChanged_ = false;
    if (OnColumnsChanged) OnColumnsChanged(this);
  }
}

void TcxCustomLookupGrid::ColumnsChanged() {
  columnsChanged_ = true;
  Changed(1);
}

void TcxCustomLookupGrid::ColumnAdded(TcxLookupGridColumn* column) {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // The controller learns of the column inside the bracket, before a layout can ask for its data
  // by index.
  dataController_->AddItem(column);
  Changed(1);
}

void TcxCustomLookupGrid::ColumnRemoved(TcxLookupGridColumn* column) {
  // The focused column is a plain pointer, so it must be dropped before the column is gone.
  if (focusedColumn_ == column) focusedColumn_ = nullptr;
  dataController_->RemoveItem(column);
  if (destroying_) return;
  // The laid-out headers and cells name columns by index and hold their editors' view infos:
  // none of them may outlive the column until the next layout.
  viewInfo_->Rows.Clear();
  viewInfo_->Columns.Clear();
  Changed(1);
}

void TcxCustomLookupGrid::SetPopupMode(bool v) {
  if (popupMode_ == v) return;
  popupMode_ = v;
  // A drop-down list leaves the keyboard with its editor: a click picks a row without taking
  // the focus (which the hidden list would otherwise keep, leaving the editor unfocused).
  SetClickFocuses(!v);
  // Popup mode sets the frame width to 0, which moves the content bounds.
  Changed(1);
}

// Out-of-range indexes are clamped, so moving right from the last of 3 columns, index 3, stays at
// 2. With row select on the result is no focused column, whatever the index. The focused row is
// scrolled into view even when the column did not change.
void TcxCustomLookupGrid::SetFocusedColumnIndex(int index) {
  if (columns_->Count() == 0) return;
  index = std::clamp(index, 0, columns_->Count() - 1);
  TcxLookupGridColumn* column = options_->RowSelect() ? nullptr : columns_->Column(index);
  if (column != focusedColumn_) {
    focusedColumn_ = column;
    Changed(1);
  }
  MakeFocusedRowVisible();
}

Integer TcxCustomLookupGrid::FrameWidth() { return popupMode_ ? 0 : TcxControl::FrameWidth(); }

// Rounds a height down to the header plus whole rows, within one row and the row count. With
// header 18, rows of 21 and height 100, (100 - 18) / 21 = 3 rows give 18 + 63 = 81. An empty list
// still gets one row, and the r > 0 test avoids a division by zero.
Integer TcxCustomLookupGrid::AlignHeightToRows(Integer height) {
  viewInfo_->Calculate();
  const Integer h = viewInfo_->HeaderArea.Height();
  const TcxGridLines lines = options_->GridLines();
  const Integer r = viewInfo_->RowHeight() + (lines == glBoth || lines == glHorizontal ? viewInfo_->GetGridLineWidth() : 0);
  const int rows = std::max(RowCount(), 1);
  const int n = std::clamp(r > 0 ? (height - h) / r : 1, 1, rows);
  return h + n * r;
}

// Unlike AlignHeightToRows, takes the row count as given, even beyond the existing rows.
Integer TcxCustomLookupGrid::GetHeightForRows(int rowCount) {
  viewInfo_->Calculate();
  const TcxGridLines lines = options_->GridLines();
  const Integer r = viewInfo_->RowHeight() + (lines == glBoth || lines == glHorizontal ? viewInfo_->GetGridLineWidth() : 0);
  return rowCount * r + viewInfo_->HeaderArea.Height();
}

// Kind 1 is the header and kind 2 a cell. A header hit can carry column -1, which HeaderMouseDown
// rejects, and a row hit that meets no cell keeps its row index without becoming kind 2.
TcxLookupGridHitInfo TcxCustomLookupGrid::GetHitInfo(const TPoint& p) {
  TcxLookupGridHitInfo hit;
  if (!viewInfo_->ContentBounds.Contains(p)) return hit;
  if (viewInfo_->HeaderArea.Contains(p)) {
    hit.Kind = 1;
    hit.ColumnIndex = viewInfo_->Columns.ColumnAt(p);
    return hit;
  }
  if (!viewInfo_->RowsArea.Contains(p)) return hit;
  if (const TcxLookupGridRowViewInfo* row = viewInfo_->Rows.RowAt(p)) {
    hit.RowIndex = row->RowIndex;
    hit.ColumnIndex = row->CellColumnAt(p.X);
    if (hit.ColumnIndex >= 0) hit.Kind = 2;
  }
  return hit;
}

// Records where the cursor is now, so that MouseMove ignores a move message that arrives without
// real movement, for instance when a list appears under a resting cursor.
void TcxCustomLookupGrid::StoreMousePosition() { gMousePosition = CursorPoint(); }

// Scrolls as little as possible: with 5 visible rows, top 0 and focus on 7, the new top is 3,
// which shows 3 to 7. Does nothing without a focused row.
void TcxCustomLookupGrid::MakeFocusedRowVisible() {
  const int focused = FocusedRowIndex();
  const int visible = viewInfo_->VisibleRowCount;
  if (focused < 0 || visible <= 0) return;
  if (focused < topRowIndex_) SetTopRowIndex(focused);
  else if (focused > topRowIndex_ + visible - 1) SetTopRowIndex(focused - visible + 1);
}

// In grid mode a top row beyond the loaded rows becomes a provider scroll by the overshoot, unless
// the data is already at that end, and the top is held at the edge. With 10 rows, 4 visible and
// value 8, the provider scrolls by 2 and the top becomes 6.
int TcxCustomLookupGrid::CheckTopRowIndex(int value) {
  TcxCustomDataController* dc = dataController_.get();
  if (dc->IsGridMode()) {
    const int visible = viewInfo_->VisibleRowCount;
    if (value < 0) {
      if (!dc->IsBOF()) dc->Provider()->Scroll(value);
      value = 0;
    } else if (visible > 0 && value > RowCount() - visible) {
      if (!dc->IsEOF()) dc->Provider()->Scroll(value - (RowCount() - visible));
      // This can be negative when fewer rows are loaded than fit; the clamp at the end turns it
      // into 0.
      value = RowCount() - visible;
    } else if (value >= RowCount()) {
      if (!dc->IsEOF()) dc->Provider()->Scroll(value - RowCount() + 1);
      value = RowCount() - 1;
    }
  }
  return std::clamp(value, 0, std::max(RowCount() - 1, 0));
}

// The value is checked first and then corrected for blank space at the bottom, so the resulting
// top row can be smaller than requested.
void TcxCustomLookupGrid::SetTopRowIndex(int value) {
  value = CheckTopRowIndex(value);
  if (value == topRowIndex_) return;
  value = viewInfo_->FindTopRowIndex(value);
  if (value == topRowIndex_) {
    // The top row is unchanged, but FindTopRowIndex has overwritten the view info with its
    // measurements, so it must be rebuilt.
    Recalculate();
    return;
  }
  topRowIndex_ = value;
  // During RefreshLayout the recalculation is left to that method, which does it at its end.
  if (!refreshing_) Recalculate();
}

void TcxCustomLookupGrid::RefreshLayout() {
  refreshing_ = true;
  // The old top row may no longer exist. With top 15 and a list filtered down to 3 rows it is
  // clamped to 2, then pulled back to 0 if all three fit.
  topRowIndex_ = viewInfo_->FindTopRowIndex(std::clamp(topRowIndex_, 0, std::max(RowCount() - 1, 0)));
  refreshing_ = false;
  Recalculate();
}

// The layout is calculated even without a window, so heights can be queried before the grid is
// shown; repainting and scroll bars need the handle.
void TcxCustomLookupGrid::Recalculate() {
  viewInfo_->Calculate();
  if (!HandleAllocated()) return;
  Invalidate();
  RefreshScrollBars();
}

int TcxCustomLookupGrid::GetTopScrollMargin() {
  return dataController_->IsGridMode() && !dataController_->IsBOF() ? 1 : 0;
}

int TcxCustomLookupGrid::GetBottomScrollMargin() {
  return dataController_->IsGridMode() && !dataController_->IsEOF() ? 1 : 0;
}

// In grid mode one extra position at either end stands for records that are not loaded, so the
// thumb can still be moved that way. With 10 rows and more on both sides the range is 0 to 11 and
// top row 0 sits at position 1.
void TcxCustomLookupGrid::ComputeScrollBarData() {
  const int top = GetTopScrollMargin();
  StoreScrollBarParams(sbVertical, 0, RowCount() - 1 + top + GetBottomScrollMargin(), 1, viewInfo_->VisibleRowCount,
                       topRowIndex_ + top, true, true);
}

// Pages overlap by one row: with 5 visible, top 10 goes to 6. With a single visible row that step
// would be zero, so it moves by one instead.
void TcxCustomLookupGrid::ScrollPageUp() {
  const int visible = viewInfo_->VisibleRowCount;
  SetTopRowIndex(visible <= 1 ? topRowIndex_ - 1 : topRowIndex_ - visible + 1);
}

void TcxCustomLookupGrid::ScrollPageDown() {
  const int visible = viewInfo_->VisibleRowCount;
  SetTopRowIndex(visible <= 1 ? topRowIndex_ + 1 : topRowIndex_ + visible - 1);
}

void TcxCustomLookupGrid::PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind != sbVertical) return;
  switch (code) {
    case scLineUp: SetTopRowIndex(topRowIndex_ - 1); break;
    case scLineDown: SetTopRowIndex(topRowIndex_ + 1); break;
    case scPageUp: ScrollPageUp(); break;
    case scPageDown: ScrollPageDown(); break;
    // In grid mode scrolling can make the provider scroll, so the list follows the thumb's final
    // position only; otherwise it follows the thumb while it is dragged. The margin is 0 outside
    // grid mode, so scTrack needs no correction.
    case scPosition:
      if (dataController_->IsGridMode()) SetTopRowIndex(position - GetTopScrollMargin());
      break;
    case scTrack:
      if (!dataController_->IsGridMode()) SetTopRowIndex(position);
      break;
    default: break;
  }
  // Hands back the position actually reached, margin included, since the request may have been
  // clamped.
  position = topRowIndex_ + GetTopScrollMargin();
}

void TcxCustomLookupGrid::MoveFocusedRow(int delta) {
  if (RowCount() == 0) return;
  // With no focused row, index -1, either direction leads to the first row.
  const int index = std::clamp(FocusedRowIndex() + delta, 0, RowCount() - 1);
  SetFocusedRowIndex(index);
  SetFocusedRowSelected(true);
}

void TcxCustomLookupGrid::KeyDown(Word& key, TShiftState shift) {
  // The base class gets the key first and may change it through the reference; the switch works on
  // the result.
  TcxControl::KeyDown(key, shift);
  const bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_RETURN: DoCloseRequest(FocusedRowIndex() != -1); break;
    case VK_PRIOR:
      // Page Up first moves the focus to the top visible row, and scrolls a page only when the
      // focus is already there.
      MakeFocusedRowVisible();
      if (FocusedRowIndex() == topRowIndex_) ScrollPageUp();
      SetFocusedRowIndex(topRowIndex_);
      break;
    case VK_NEXT: {
      MakeFocusedRowVisible();
      const int last = topRowIndex_ + viewInfo_->VisibleRowCount - 1;
      if (FocusedRowIndex() == last) ScrollPageDown();
      // The top row is read again because ScrollPageDown may have moved it. With 5 visible rows in
      // a long list, focus 2 goes to 4, and the next press moves the top to 4 and the focus to 8.
      SetFocusedRowIndex(std::min(topRowIndex_ + viewInfo_->VisibleRowCount - 1, RowCount() - 1));
      break;
    }
    case VK_END:
      if (ctrl || options_->RowSelect()) dataController_->GotoLast();
      else SetFocusedColumnIndex(columns_->Count() - 1);
      break;
    case VK_HOME:
      if (ctrl || options_->RowSelect()) dataController_->GotoFirst();
      else SetFocusedColumnIndex(0);
      break;
    case VK_LEFT: SetFocusedColumnIndex(focusedColumn_ ? focusedColumn_->Index() - 1 : 0); break;
    case VK_RIGHT: SetFocusedColumnIndex(focusedColumn_ ? focusedColumn_->Index() + 1 : 0); break;
    case VK_UP: MoveFocusedRow(-1); break;
    case VK_DOWN: MoveFocusedRow(1); break;
    default: break;
  }
}

void TcxCustomLookupGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A handler called by the base class may free the grid, so it is checked before any member is
  // touched.
  TWeakRef<TcxCustomLookupGrid> self(this);
  TcxControl::MouseDown(button, shift, x, y);
  if (!self || IsFreed()) return;
  const TcxLookupGridHitInfo hit = GetHitInfo(TPoint(x, y));
  if (hit.Kind == 1) HeaderMouseDown(hit.ColumnIndex, shift);
  else if (hit.Kind == 2) {
    RowMouseDown(hit.RowIndex, hit.ColumnIndex, shift);
    // Marks a press that began on a cell, which MouseUp turns into a close request; a click on a
    // header does not close the list.
    mousePressed_ = true;
  }
}

void TcxCustomLookupGrid::RowMouseDown(int row, int column, TShiftState) {
  if (row != -1) SetFocusedRowIndex(row);
  if (column != -1) SetFocusedColumnIndex(column);
}

// A plain click sorts by this column alone and toggles its direction, Shift keeps the other sorted
// columns, and Ctrl, which takes precedence over Shift, removes this column's sorting.
void TcxCustomLookupGrid::HeaderMouseDown(int column, TShiftState shift) {
  if (!options_->ColumnSorting() || column < 0 || column >= columns_->Count()) return;
  TcxLookupGridColumn* c = columns_->Column(column);
  if (!c->Sorting()) return;
  {
    // A sorting handler that raises must not leave the grid locked.
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    if (shift.Contains(ssCtrl)) {
      c->SetSortOrder(soNone);
    } else {
      // Read before ClearSorting; afterwards the column would no longer be seen as ascending and
      // could not toggle to descending.
      const TcxDataSortOrder order = c->SortOrder() == soAscending ? soDescending : soAscending;
      if (!shift.Contains(ssShift)) dataController_->ClearSorting(false);
      c->SetSortOrder(order);
    }
  }
  // Runs after the bracket has closed, when the focused row has its place in the new order.
  MakeFocusedRowVisible();
}

void TcxCustomLookupGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxControl::MouseMove(shift, x, y);
  const TPoint cursor = CursorPoint();
  // Screen positions are compared, so a repeated message for a resting cursor does not take the
  // focused row away from the keyboard.
  if (cursor == gMousePosition) return;
  gMousePosition = cursor;
  if (!MouseCapture() && !IsFocusFollowingMouse()) return;
  const TRect& rows = viewInfo_->VisibleRowsArea;
  // Dragging above or below the fully visible rows starts automatic scrolling; a partly shown last
  // row counts as below.
  if (mousePressed_ && MouseCapture() && (y < rows.Top || y >= rows.Bottom)) {
    SetScrollingState(y < rows.Top ? 1 : 2);
    return;
  }
  SetScrollingState(0);
  const TcxLookupGridHitInfo hit = GetHitInfo(TPoint(x, y));
  if (hit.Kind == 2) {
    SetFocusedRowIndex(hit.RowIndex);
    SetFocusedRowSelected(true);
  }
}

void TcxCustomLookupGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TWeakRef<TcxCustomLookupGrid> self(this);
  TcxControl::MouseUp(button, shift, x, y);
  if (!self || IsFreed()) return;
  SetScrollingState(0);
  if (mousePressed_) {
    // Cleared before the request, because the handler may close the list. Releasing on a cell
    // accepts, releasing elsewhere asks to close without accepting.
    mousePressed_ = false;
    DoCloseRequest(GetHitInfo(TPoint(x, y)).Kind == 2);
  }
}

// Ends scrolling and forgets the press without sending a close request.
void TcxCustomLookupGrid::CancelMouseOperation() {
  TcxControl::CancelMouseOperation();
  SetScrollingState(0);
  mousePressed_ = false;
}

// State 0 frees the timer, 1 means above the rows and 2 below. Switching between 1 and 2 keeps the
// running timer, as each tick looks at the cursor itself.
void TcxCustomLookupGrid::SetScrollingState(int state) {
  if (scrollingState_ == state) return;
  scrollingState_ = state;
  if (state == 0) {
    autoScrollTimer_.reset();
    return;
  }
  if (!autoScrollTimer_) {
    autoScrollTimer_ = MakeFreePtr<TcxTimer>(nullptr);
    autoScrollTimer_->SetInterval(kAutoScrollInterval);
    autoScrollTimer_->SetOnTimer([this](TObject*) { AutoScrollTick(); });
  }
}

void TcxCustomLookupGrid::AutoScrollTick() {
  if (RowCount() == 0) return;
  const TPoint p = ScreenToClient(CursorPoint());
  const TRect& rows = viewInfo_->VisibleRowsArea;
  int index = FocusedRowIndex();
  // The index is put outside the visible rows on purpose, so that MakeFocusedRowVisible below
  // scrolls. With top 0 and 5 visible it becomes 6 on the way down, and the clamp stops it at
  // either end of the list.
  if (p.Y < rows.Top) index = topRowIndex_ - 1;
  else if (p.Y >= rows.Bottom) index = topRowIndex_ + viewInfo_->VisibleRowCount + 1;
  index = std::clamp(index, 0, RowCount() - 1);
  SetFocusedRowIndex(index);
  MakeFocusedRowVisible();
  // The row is focused but not selected while scrolling, so it is not highlighted until the mouse
  // moves over a cell again.
  SetFocusedRowSelected(false);
}

void TcxCustomLookupGrid::SetFocusedRowSelected(bool value) { dataController_->ChangeFocusedRowSelected(value); }

// The grid does not close itself; the handler decides what accepting or cancelling means.
void TcxCustomLookupGrid::DoCloseRequest(bool accept) {
  if (OnCloseRequest) OnCloseRequest(this, accept);
}

void TcxCustomLookupGrid::InvalidateFocusedRow() { InvalidateRow(FocusedRowIndex(), false); }

// Rows that are not laid out, including index -1, are ignored. Contents are recalculated before
// the rectangle is invalidated, so the next paint shows the new state.
void TcxCustomLookupGrid::InvalidateRow(int rowIndex, bool recalculate) {
  TcxLookupGridRowViewInfo* row = viewInfo_->Rows.FindRow(rowIndex);
  if (!row) return;
  if (recalculate) viewInfo_->CalculateRowContents(*row);
  if (HandleAllocated()) {
    TRect r = row->Bounds;
    ::korvan::InvalidateRect(Handle(), &r, FALSE);
  }
}

// The layout comes first, so a handler that reads the grid finds the new rows.
void TcxCustomLookupGrid::DataChanged() {
  RefreshLayout();
  if (OnDataChanged) OnDataChanged(this);
}

void TcxCustomLookupGrid::FocusedRowChanged(int previous, int current) {
  // Between fully visible rows only the two affected rows are refreshed; any other target needs a
  // layout and a scroll.
  if (current >= topRowIndex_ && current < topRowIndex_ + viewInfo_->VisibleRowCount) {
    InvalidateRow(previous, true);
    InvalidateRow(current, true);
  } else {
    RefreshLayout();
    MakeFocusedRowVisible();
  }
}

void TcxCustomLookupGrid::SelectionChanged(TcxSelectionChangedInfo* info) {
  // Without a list of changed rows, any row may be affected, so everything is laid out again.
  if (!info || info->ChangedRowCount() == 0) {
    RefreshLayout();
    return;
  }
  for (int row : info->RowIndexes) InvalidateRow(row, true);
}

// Notifications of other kinds, and a null one, are ignored.
void TcxCustomLookupGrid::DataControllerChanged(TcxUpdateControlInfo* info) {
  if (destroying_) return;
  if (dynamic_cast<TcxDataChangedInfo*>(info)) DataChanged();
  else if (dynamic_cast<TcxLayoutChangedInfo*>(info)) RefreshLayout();
  else if (auto* f = dynamic_cast<TcxFocusedRowChangedInfo*>(info)) FocusedRowChanged(f->PrevFocusedRowIndex, f->FocusedRowIndex);
  else if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info)) SelectionChanged(s);
}

void TcxCustomLookupGrid::PaintBorderAndContent() {
  TcxControl::PaintBorderAndContent();
  painter_->Paint(Canvas());
}

void TcxCustomLookupGrid::HandleBoundsChange() {
  RefreshLayout();
  TcxControl::HandleBoundsChange();
}

void TcxCustomLookupGrid::NotifyFocusChanged() {
  // PaintRow tests the focus while painting, so the row needs repainting but no recalculation.
  InvalidateFocusedRow();
  TcxControl::NotifyFocusChanged();
}

void TcxCustomLookupGrid::HandleFontChange() {
  TcxControl::HandleFontChange();
  // Row and header heights come from the font, so the layout follows the base class's handling.
  RefreshLayout();
}

void TcxCustomLookupGrid::HandleColorChange() {
  // A repaint alone would not do: the colours were built into the cells' editor view infos when
  // the rows were laid out.
  RefreshLayout();
  TcxControl::HandleColorChange();
}

TcxCustomLookAndFeelPainterClass TcxCustomLookupGrid::GetLFPainterClass() { return LookAndFeel()->EffectivePainter(); }

void TcxCustomLookupGrid::LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) {
  TcxControl::LookAndFeelUpdated(sender, changed);
  // The stored painter class must be replaced before the layout, which takes the header height and
  // borders from it.
  painter_->SetLFPainter(GetLFPainterClass());
  Changed(1);
}

void TcxCustomLookupGrid::Loaded() {
  TcxControl::Loaded();
  // Makes up for the column changes that were skipped during loading.
  Changed(1);
}

void InitializeCxLookupGrid() {
  InitUnit(
      "cxLookupGrid",
      [] {
        // The editors and painters are set up before the grid classes are registered, because
        // columns use registered editors and the grid draws through the painters.
        InitializeCxEdit();
        InitializeCxLookAndFeelPainters();
        RegisterClass(TcxLookupGrid::StaticClass());
        RegisterClass(TcxLookupGridColumn::StaticClass());
      },
      [] {});
}

}  // namespace korvan
