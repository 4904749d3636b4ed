/*
 * Lays out, measures, hit-tests and paints records as stacked rows of side-by-side cells. The
 * records layout fetches row view infos one by one until its area is filled, placing each against
 * the one before, so rows must be calculated in index order. Each row owns its cells and passes
 * every measuring, placing and moving step on to them, and a painter registered at static
 * initialization draws them. The view's RowHeight decides between fixed and measured heights
 * throughout.
 */
#include "tests/grid/RowView.h"

#include <algorithm>

#include "editors/cxTextEdit.h"

using namespace korvan;

namespace gridtest {

KORVAN_IMPLEMENT_CLASS(TRowRecordViewInfo)
Integer TRowRecordViewInfo::Created = 0;
KORVAN_IMPLEMENT_CLASS(TRowRecordPainter)
KORVAN_IMPLEMENT_CLASS(TRowsViewInfo)
KORVAN_IMPLEMENT_CLASS(TTestPart)
KORVAN_IMPLEMENT_CLASS(TRowsTableViewInfo)
KORVAN_IMPLEMENT_CLASS(TRowsViewData)
KORVAN_IMPLEMENT_CLASS(TRowsItem)
KORVAN_IMPLEMENT_CLASS(TRowsController)
KORVAN_IMPLEMENT_CLASS(TRowsView)

namespace {
// Constructing the static object below performs the registration, so no test has to call it. The
// class registered is the same one that the row's GetPainterClass returns.
struct TRowPainterRegistration {
  TRowPainterRegistration() {
    RegisterGridCellPainterFactory(TRowRecordPainter::StaticClass(),
                                   [](TcxCanvas* c, TcxCustomGridCellViewInfo* v) -> TcxCustomGridCellPainter* {
                                     return new TRowRecordPainter(c, v);
                                   });
  }
} rowPainterRegistration;

// The cast is unchecked: rows of this kind must live in a TRowsView, whose RowHeight they read.
TRowsView* ViewOf(TcxCustomGridRecordViewInfo* info) { return static_cast<TRowsView*>(info->GridView()); }
}  // namespace

// ---- row ---------------------------------------------------------------------------------------

TRowRecordViewInfo::TRowRecordViewInfo(TcxCustomGridRecordsViewInfo* owner, TcxCustomGridRecord* record)
    : TcxCustomGridRecordViewInfo(owner, record) {
  // The destructor does not lower this, so it counts rows ever made, not rows alive.
  ++Created;
  TcxCustomGridTableView* view = TableView();
  // One cell per item visible at this moment, in visible order; the row never adds or drops cells
  // later.
  for (Integer i = 0; i < view->VisibleItemCount(); ++i)
    cells_.push_back(new TcxGridTableDataCellViewInfo(this, view->VisibleItems(i)));
}

TRowRecordViewInfo::~TRowRecordViewInfo() {
  for (TcxGridTableDataCellViewInfo* cell : cells_) delete cell;
}

// Gives null for an item that was not visible when the row was made.
TcxGridTableDataCellViewInfo* TRowRecordViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* item) {
  for (TcxGridTableDataCellViewInfo* cell : cells_)
    if (cell->Item() == item) return cell;
  return nullptr;
}

void TRowRecordViewInfo::GetItemCellBounds(TcxCustomGridTableItem* item, TRect& r) {
  TcxGridTableDataCellViewInfo* cell = GetCellViewInfoByItem(item);
  r = cell ? cell->Bounds : TRect();
}

// A fixed height wins only if RowHeight is positive and records may not vary; otherwise the
// tallest cell decides, and a row without cells gets 0.
Integer TRowRecordViewInfo::CalculateHeight() {
  Integer fixed = ViewOf(this)->RowHeight;
  if (fixed > 0 && !HasVariableHeight()) return fixed;
  Integer h = 0;
  for (TcxGridTableDataCellViewInfo* cell : cells_) {
    // The cell gets its width before measuring; the position is provisional until CalculateAt
    // places it.
    cell->Bounds = TRect(0, 0, cell->Item()->Width(), 0);
    h = std::max(h, cell->CalculateHeight());
  }
  return h;
}

Integer TRowRecordViewInfo::CalculateWidth() {
  Integer w = 0;
  for (TcxGridTableDataCellViewInfo* cell : cells_) w += cell->Item()->Width();
  return w;
}

void TRowRecordViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  // The base call comes first because the loop reads Bounds, not the arguments, whose width and
  // height default to -1. With Bounds.Left 0 and item widths 60 and 40, the cells start at 0 and
  // 60.
  TcxCustomGridRecordViewInfo::CalculateAt(left, top, width, height);
  Integer x = Bounds.Left;
  for (TcxGridTableDataCellViewInfo* cell : cells_) {
    cell->ResetCalculated();
    cell->CalculateAt(x, Bounds.Top, cell->Item()->Width(), Bounds.Height());
    x += cell->Item()->Width();
  }
}

void TRowRecordViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRecordViewInfo::OffsetBounds(dx, dy);
  for (TcxGridTableDataCellViewInfo* cell : cells_) cell->OffsetBounds(dx, dy);
}

TcxCustomGridHitTest* TRowRecordViewInfo::GetHitTest(const TPoint& p) {
  if (!Bounds.Contains(p)) return nullptr;
  // Cells are asked before the row, so the row's own hit test answers only where no cell does.
  for (TcxGridTableDataCellViewInfo* cell : cells_)
    if (TcxCustomGridHitTest* h = cell->GetHitTest(p)) return h;
  return TcxCustomGridRecordViewInfo::GetHitTest(p);
}

TcxCustomGridCellPainterClass TRowRecordViewInfo::GetPainterClass() { return TRowRecordPainter::StaticClass(); }

void TRowRecordPainter::DrawCells() {
  auto* row = static_cast<TRowRecordViewInfo*>(RecordViewInfo());
  for (Integer i = 0; i < row->CellCount(); ++i) row->Cell(i)->Paint(Canvas());
}

// ---- rows layout --------------------------------------------------------------------------------

Integer TRowsViewInfo::GetItemTopBound(Integer index) {
  TcxCustomGridRecordViewInfo* item = Items(index);
  Integer h = item->GetCachedHeight();
  // Downwards, row 0 starts at the content top and each row at its predecessor's bottom. Upwards,
  // row 0 sits on the content bottom: with bottom 100 and heights of 20, the tops are 80, then 60.
  if (GridViewInfo()->CalculateDown)
    return index == 0 ? ContentBounds.Top : Items(index - 1)->Bounds.Bottom;
  return (index == 0 ? ContentBounds.Bottom : Items(index - 1)->Bounds.Top) - h;
}

// The sign is opposite to count, as scrolling forward moves rows up: with rows of 20, count 3
// gives -60 and -3 gives 60. Rows beyond Count() add nothing.
Integer TRowsViewInfo::GetPixelScrollSize(Integer count) {
  Integer pixels = 0;
  for (Integer i = 0; i < std::abs(count) && i < Count(); ++i) pixels += Items(i)->GetCachedHeight();
  return count > 0 ? -pixels : pixels;
}

void TRowsViewInfo::CalculateItems() {
  for (Integer i = 0; FetchRecordViewInfo(i); ++i) {
    CalculateItem(i);
    TRect r = Items(i)->Bounds;
    // The test follows the placing, so the row that reaches or crosses the edge is still included,
    // even if cut off.
    if (GridViewInfo()->CalculateDown ? r.Bottom >= ContentBounds.Bottom : r.Top <= ContentBounds.Top) break;
  }
  CalculateVisibleCount();
}

void TRowsViewInfo::CalculateVisibleCount() {
  // Fully shown rows; a single row taller than the area still counts.
  VisibleCount = 0;
  // In an area of 100 with rows of 30, the fourth row ends at 120 and stops the count at 3. Rows
  // not yet calculated stop it too, since their Bounds mean nothing yet.
  for (Integer i = 0; i < Count(); ++i) {
    TRect r = Items(i)->Bounds;
    if (!Items(i)->Calculated()) break;
    bool inside = r.Top >= ContentBounds.Top && r.Bottom <= ContentBounds.Bottom;
    if (!inside && i > 0) break;
    ++VisibleCount;
    if (!inside) break;
  }
}

Integer TRowsViewInfo::GetRecordsPerPage() {
  Integer h = static_cast<TRowsView*>(GridView())->RowHeight;
  // An area of 110 with rows of 20 gives 5, and a tiny area still gives 1; -1 stands for measured
  // rows, which have no common height.
  return h > 0 ? std::max(1, ContentBounds.Height() / h) : -1;
}

void TRowsTableViewInfo::CreateViewParts() {
  for (auto& spec : PartSpecs) {
    auto* part = new TTestPart(this);
    part->Alignment = spec.first;
    part->PartHeight = spec.second;
    part->Register();
    TestParts.push_back(part);
  }
}

void TRowsTableViewInfo::DestroyViewParts() {
  for (TTestPart* part : TestParts) part->Free();
  // Clearing the list drops the freed pointers, so a second call finds nothing to free.
  TestParts.clear();
}

}  // namespace gridtest
