// The view info of the pivot grid: the filter area, the data, row and column field bands,
// the column and row header chains, the data cells, the area backgrounds, fillers and the drop
// areas of field drag and drop, laid out from the view data and the fields.
#include <algorithm>

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

// Lays the whole pivot grid out in one pass. Recalculate reads the bounds, empties the cell lists
// and calls Calculate, which runs headers, columns, rows and data cells in that order, because
// each stage reads rectangles set by the one before. The headers fix the left and top of
// DataBounds, the two axes then fix its right and bottom, and the data cells come from crossing
// RowItems with ColumnItems. Both header chains record items in placed_, so a group shared by
// several leaves gets a single header. Field header cells belong to their owners and are reused,
// while the other cells are allocated here and owned by their lists.
int MulDivInt(int a, int b, int c) { return c == 0 ? 0 : int((long long)a * b / c); }

// An item without children is its own last leaf. The header builders use this to ask whether any
// leaf follows a whole group.
TcxPivotGridViewDataItem* LastLeafOf(TcxPivotGridViewDataItem* item) {
  while (item->HasChildren()) item = item->Items(item->ItemCount() - 1);
  return item;
}

bool IsAncestorOrSelf(TcxPivotGridViewDataItem* ancestor, TcxPivotGridViewDataItem* item) {
  // A null item ends the loop at once and gives false.
  for (; item; item = item->Parent())
    if (item == ancestor) return true;
  return false;
}

// The sizes of the leaves of `item`'s subtree that come before `leaf`.
int PrecedingLeavesSize(TcxPivotGridViewDataItem* item, TcxPivotGridViewDataItem* leaf) {
  int size = 0;
  // The walk stops at the first leaf outside the subtree: with leaves of 50, 60 and 70 under one
  // item, the third gets 110, and an item that is itself the leaf gets 0. Leaves scrolled out of
  // view count too, so a group header can start before the visible band.
  for (auto* p = leaf->PreviousLeaf(); p && IsAncestorOrSelf(item, p); p = p->PreviousLeaf()) size += p->GetSize();
  return size;
}

}  // namespace

TcxPivotGridViewInfo::TcxPivotGridViewInfo(TcxCustomPivotGrid* grid) : grid_(grid) {}

TcxPivotGridViewInfo::~TcxPivotGridViewInfo() = default;

void TcxPivotGridViewInfo::CalculateVisibleCells() {
  FieldHeaders.CheckCalculated();
  ColumnHeaders.CheckCalculated();
  RowHeaders.CheckCalculated();
  Parts.CheckCalculated();
  DataCells.CheckCalculated();
}

// An export starts at leaf 0 whatever the scroll position is.
int TcxPivotGridViewInfo::GetFirstColumnIndex() { return ExportMode ? 0 : grid_->ViewData()->LeftColumn(); }
int TcxPivotGridViewInfo::GetFirstRowIndex() { return ExportMode ? 0 : grid_->ViewData()->TopRow(); }

void TcxPivotGridViewInfo::Recalculate() {
  ++RecalculateCount;
  // The grid's own styles are taken only when none are set, so styles given through SetStyles stay
  // in force across layouts.
  if (!styles_) styles_ = grid_->Styles();
  Canvas = grid_->Canvas();
  Painter = grid_->ViewPainter();
  grid_->ContentBounds(Bounds);
  // An export is not cut at the edge of the control: the far limits move out so that the axis walk
  // can go on past it.
  if (ExportMode) Bounds.Right = Bounds.Bottom = cxPivotGridMaxIndex;
  ClearCells();
  // CalculateRowFieldHeaders only appends to this list and ClearCells leaves it alone, so without
  // this line the offsets of the previous layout would stay in front.
  RowFieldOffsets.clear();
  Calculate();
}

void TcxPivotGridViewInfo::Calculate() {
  TcxPivotGridController* controller = grid_->Controller();
  controller->ResetCells();
  try {
    grid_->Styles()->GetBackgroundParams(BackgroundParams);
    SelectionRect = grid_->ViewData()->NormalizedSelection();
    TcxNeighbors all{nLeft, nTop, nRight, nBottom};
    // True when the painter leaves out at least one border of a header that has neighbours on all
    // four sides. Row headers and the first data column are then shifted by a pixel so that their
    // edges meet.
    HeadersOverlap = !ExportMode && !(Painter->HeaderFrameSides(all) == cxBordersAll);
    DataBounds = Bounds;
    // Every field starts as not placed; PlaceFieldHeader sets the index again for those that get a
    // header in this pass.
    for (int i = 0; i < grid_->FieldCount(); ++i) grid_->Fields(i)->SetHeaderAreaIndex(-1);
    CalculateHeaders();
    CalculateColumns();
    CalculateRows();
    CalculateDataCells();
  } catch (...) {
    // The hit test follows what was laid out; the failure goes to the caller.
    try {
      // A second failure here is swallowed, so that the rethrow below still passes on the first
      // one.
      controller->UpdateHitTest();
    } catch (...) {
    }
    throw;
  }
  controller->UpdateHitTest();
}

// ---- the "Data" header and the bands ------------------------------------------------------------

TcxPivotGridFieldHeaderCellViewInfo* TcxPivotGridViewInfo::DataHeader() {
  return grid_->OptionsDataField()->GetHeaderViewInfo();
}

std::vector<TcxPivotGridField*> TcxPivotGridViewInfo::AreaFields(TcxPivotGridFieldArea area) {
  std::vector<TcxPivotGridField*> list;
  for (int i = 0; i < grid_->FieldCount(); ++i) {
    TcxPivotGridField* f = grid_->Fields(i);
    if (f->Area() == area && f->IsShownInView()) list.push_back(f);
  }
  // Fields with equal AreaIndex keep their order in the grid. The list is rebuilt on each call,
  // and callers combine positions from separate calls, so the order has to come out the same every
  // time.
  std::stable_sort(list.begin(), list.end(),
                   [](TcxPivotGridField* a, TcxPivotGridField* b) { return a->AreaIndex() < b->AreaIndex(); });
  return list;
}

// Gives -1 when there is no area for the header or its band is hidden. The flag affects the row
// band only: passing false still yields a position there, while a hidden column band gives -1
// either way.
int TcxPivotGridViewInfo::DataFieldHeaderPosition(bool checkVisibility) {
  TcxPivotGridOptionsDataField* o = grid_->OptionsDataField();
  TcxPivotGridOptionsView* v = grid_->OptionsView();
  if (o->Area() == dfaNone) return -1;
  if (checkVisibility && o->Area() == dfaRow && !v->RowFields()) return -1;
  if (o->Area() == dfaColumn && !v->ColumnFields()) return -1;
  TcxPivotGridFieldArea area = o->Area() == dfaRow ? faRow : faColumn;
  int count = int(AreaFields(area).size());
  // A negative index puts the header after all the shown fields.
  if (o->AreaIndex() < 0) return count;
  int hidden = 0;
  for (int i = 0; i < grid_->FieldCount(); ++i) {
    TcxPivotGridField* f = grid_->Fields(i);
    if (f->Area() == area && !f->IsShownInView() && f->AreaIndex() >= 0 && f->AreaIndex() < o->AreaIndex()) ++hidden;
  }
  // Hidden fields keep their AreaIndex but have no header, so those before the "Data" header are
  // taken off. With AreaIndex 3, one hidden field at index 1 and four shown, the position is 2.
  // The result is capped at the number of shown fields.
  return std::min(o->AreaIndex() - hidden, count);
}

// A single data field needs no level of its own, hence the minimum of two.
bool TcxPivotGridViewInfo::HasDataLevelInRows() {
  return grid_->DataBuilder()->DataFields().Count() >= 2 && grid_->OptionsDataField()->Area() == dfaRow;
}

// Every area other than the row area counts as columns, dfaNone included: the level then exists
// although no "Data" header is shown for it.
bool TcxPivotGridViewInfo::HasDataLevelInColumns() {
  return grid_->DataBuilder()->DataFields().Count() >= 2 && grid_->OptionsDataField()->Area() != dfaRow;
}

int TcxPivotGridViewInfo::ColumnFieldHeaderCount() {
  // Counts the "Data" header only if it is really shown in the column band, unlike the level count
  // in CalculateHeaders, which follows HasDataLevelInColumns alone.
  bool data = HasDataLevelInColumns() && grid_->OptionsDataField()->Area() == dfaColumn && DataFieldHeaderPosition() >= 0;
  return int(AreaFields(faColumn).size()) + (data ? 1 : 0);
}

int TcxPivotGridViewInfo::RowFieldHeaderCount() {
  // The data level counts even with the row band hidden, because CalculateRowFieldHeaders must
  // still record an offset for it.
  return int(AreaFields(faRow).size()) + (HasDataLevelInRows() ? 1 : 0);
}

TcxPivotGridFieldHeaderCellViewInfo* TcxPivotGridViewInfo::BandHeader(TcxPivotGridFieldArea area, int i) {
  bool rows = area == faRow;
  bool data = rows ? HasDataLevelInRows()
                   : HasDataLevelInColumns() && grid_->OptionsDataField()->Area() == dfaColumn;
  // Rows ask without the visibility check, so that the position stays valid while the row band is
  // hidden.
  int position = data ? DataFieldHeaderPosition(!rows) : -1;
  if (data && position < 0) position = int(AreaFields(area).size());
  if (data && i == position) return DataHeader();
  std::vector<TcxPivotGridField*> fields = AreaFields(area);
  // Positions past the "Data" header move back by one. With fields A and B and the header at 1,
  // position 0 gives A, 1 gives "Data" and 2 gives B.
  int index = data && i > position ? i - 1 : i;
  // A position outside the band yields nullptr, which the band loops test for.
  if (index < 0 || index >= int(fields.size())) return nullptr;
  return fields[std::size_t(index)]->GetHeaderViewInfo();
}

// The cell is reused between layouts, so it gets the current canvas, painter and style before it
// is measured. A null field stands for the "Data" header.
void TcxPivotGridViewInfo::PrepareFieldHeader(TcxPivotGridFieldHeaderCellViewInfo* cell, TcxPivotGridField* field) {
  TcxStyleParams params;
  styles_->GetFieldHeaderParams(field, params);
  cell->InitFieldHeader(Canvas, Painter, params);
}

void TcxPivotGridViewInfo::CalculateHeaderHeight() {
  TcxPivotGridStyles* styles = grid_->Styles();
  TFont* font = HasAssignedValue(styles->FieldHeader(), TcxStyleValue::svFont) ? styles->FieldHeader()->Font()
                                                                               : grid_->Font();
  HeaderHeight = Painter->HeaderHeightForText(MeasureTextHeightInFont(font, "Wg"));
  int imageHeight = 0;
  if (grid_->FieldHeaderImages()) imageHeight = grid_->FieldHeaderImages()->Height();
  if (grid_->GroupHeaderImages()) imageHeight = std::max(imageHeight, grid_->GroupHeaderImages()->Height());
  // Images need 4 pixels beyond their own height: a 16 pixel image makes the headers at least 20
  // high.
  if (imageHeight > 0) HeaderHeight = std::max(HeaderHeight, imageHeight + 4);
  DataFieldsWidth = 0;
  // The loop measures all fields, shown or not, so a hidden field can also raise the common
  // height. Only shown data fields add to DataFieldsWidth, which later decides whether the data
  // headers shrink.
  for (int i = 0; i < grid_->FieldCount(); ++i) {
    TcxPivotGridField* f = grid_->Fields(i);
    TcxPivotGridFieldHeaderCellViewInfo* cell = f->GetHeaderViewInfo();
    PrepareFieldHeader(cell, f);
    if (f->Area() == faData && f->IsShownInView()) DataFieldsWidth += cell->BestWidth();
    HeaderHeight = std::max(HeaderHeight, cell->RequiredHeight());
  }
  PrepareFieldHeader(DataHeader(), nullptr);
  if (DataFieldHeaderPosition() != -1) HeaderHeight = std::max(HeaderHeight, DataHeader()->RequiredHeight());
}

void TcxPivotGridViewInfo::CalculateHeaders() {
  CalculateHeaderHeight();
  RowHeight_ = HeaderHeight;
  // Zeroed first because CalculateFilterArea returns without touching it when the filter area is
  // hidden.
  FilterAreaHeight = 0;
  CalculateFilterArea();
  RowHeadersWidth = 0;
  for (auto* f : AreaFields(faRow)) RowHeadersWidth += f->GetActualWidth();
  // With no width from row fields the view option supplies one, so the row headers still have
  // room; a data level adds its own width after it.
  if (RowHeadersWidth == 0) RowHeadersWidth = grid_->OptionsView()->GetActualWidth();
  if (HasDataLevelInRows()) RowHeadersWidth += grid_->OptionsDataField()->GetActualWidth();
  DataBounds = TRect(Bounds.Left + RowHeadersWidth, Bounds.Top + FilterAreaHeight, Bounds.Right, Bounds.Bottom);
  // At least one level stays even without column fields, which leaves a line for a header above
  // the data.
  ColumnLevelCount = std::max(1, int(AreaFields(faColumn).size()) + (HasDataLevelInColumns() ? 1 : 0));
  ColumnHeadersHeight = ColumnLevelCount * RowHeight_;
  TcxPivotGridOptionsView* v = grid_->OptionsView();
  // The top of the data must clear both stacks: the data and row bands on the left, and the column
  // band plus the column header levels on the right. With HeaderHeight 20, both left bands need
  // 60, while a column band over two levels needs 30 + 40 = 70, so 70 is added.
  DataBounds.Top += std::max((HeaderHeight + 10) * (int(v->DataFields()) + int(v->RowFields())),
                             int(v->ColumnFields()) * (HeaderHeight + 10) + ColumnHeadersHeight);
  // The three bands read DataBounds.Top, so they are laid out only after it is final.
  CalculateDataFieldHeaders();
  CalculateColumnFieldHeaders();
  CalculateRowFieldHeaders();
}

TcxPivotGridHeaderBackgroundCellViewInfo* TcxPivotGridViewInfo::AddAreaBackground(const TRect& r,
                                                                                  TcxPivotGridFieldArea area,
                                                                                  const char* hint, bool showText) {
  TcxStyleParams params;
  styles_->GetHeaderAreaParams(area, params);
  auto* cell = new TcxPivotGridHeaderBackgroundCellViewInfo(Painter, params, Bounds, r);
  cell->Area = area;
  cell->DisplayText = cxPivotGridResText(hint);
  cell->ShowText = showText;
  // Parts takes ownership, so the returned pointer is good until that list is cleared.
  Parts.Add(cell);
  return cell;
}

void TcxPivotGridViewInfo::PlaceFieldHeader(const TRect& r, TcxPivotGridField* field, int index,
                                            TcxPivotGridFieldArea area) {
  TcxPivotGridFieldHeaderCellViewInfo* cell = field ? field->GetHeaderViewInfo() : DataHeader();
  cell->Area = area;
  cell->AreaIndex = index;
  cell->SetBounds(r, Bounds);
  // The cell may still hold parts placed for its old bounds; clearing the flag has them placed
  // again at the next CheckCalculated.
  cell->Calculated = false;
  if (field) field->SetHeaderAreaIndex(index);
  FieldHeaders.Add(cell);
}

void TcxPivotGridViewInfo::CalculateFilterArea() {
  if (!grid_->OptionsView()->FilterFields()) return;
  // One line of headers with 5 pixels above and below. Each further line adds HeaderHeight + 5, so
  // with a height of 20 one line takes 30 and two take 55.
  FilterAreaHeight = HeaderHeight + 10;
  int first = FieldHeaders.Count();
  std::vector<TcxPivotGridField*> fields = AreaFields(faFilter);
  TRect r = RectFromPosSize(Bounds.Left + 3, Bounds.Top + 5, 0, HeaderHeight);
  bool firstOnLine = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TcxPivotGridField* f = fields[i];
    TcxPivotGridFieldHeaderCellViewInfo* cell = f->GetHeaderViewInfo();
    r.Right = r.Left + cell->BestWidth();
    bool laterMember = f->Group() && f->Group()->IndexOf(f) > 0;
    // The very first header is placed where it is even if it is too wide. Later members of a group
    // do not start a line either: the wrap was decided for the group as a whole at its first
    // member.
    if (!firstOnLine && !laterMember) {
      int right = r.Right;
      if (f->Group())
        for (TcxPivotGridField* m = f->Group()->NextField(f); m && m->IsShownInView(); m = m->Group()->NextField(m))
          right += m->GetHeaderViewInfo()->BestWidth() + 5;
      // Here `right` covers the header and the shown members after it in its group, so a group
      // that does not fit moves down together.
      if (Bounds.Right < right) {
        int w = r.Width();
        r.Left = Bounds.Left + 3;
        r.Top = r.Bottom + 5;
        r.Bottom = r.Top + HeaderHeight;
        r.Right = r.Left + w;
        FilterAreaHeight += HeaderHeight + 5;
      }
    }
    PlaceFieldHeader(r, f, int(i), faFilter);
    firstOnLine = false;
    r.Left = r.Right + 3;
  }
  // Taken before the separator adds its height, so the background and the drop areas end above the
  // strip.
  TRect area = RectWithHeight(Bounds, FilterAreaHeight);
  AddAreaBackground(area, faFilter, "Drop Filter Fields Here", fields.empty());
  if (grid_->OptionsView()->FilterSeparator()) {
    FilterAreaHeight += 5;
    // The line is one pixel high inside the 5 pixel strip: when the area grows from 30 to 35, the
    // line sits at 32.
    TRect sep = RectFromPosSize(Bounds.Left, Bounds.Top + FilterAreaHeight - 3, Bounds.Width(), 1);
    if (!ExportMode && grid_->IsVScrollBarShown()) sep.Right += 2;
    TcxStyleParams params;
    grid_->Styles()->GetFilterSeparatorParams(params);
    // The strip around the line belongs to the filter area.
    TcxStyleParams strip;
    styles_->GetHeaderAreaParams(faFilter, strip);
    Parts.Add(new TcxPivotGridCustomCellViewInfo(Painter, strip, Bounds,
                                                 TRect(Bounds.Left, area.Bottom, Bounds.Right, Bounds.Top + FilterAreaHeight)));
    Parts.Add(new TcxPivotGridFilterSeparatorCellViewInfo(Painter, params, Bounds, sep));
  }
  AddDropAreas(area, first, faFilter);
}

void TcxPivotGridViewInfo::CalculateDataFieldHeaders() {
  TcxPivotGridOptionsView* v = grid_->OptionsView();
  TRect area = RectFromPosSize(Bounds.Left, Bounds.Top + FilterAreaHeight, RowHeadersWidth, HeaderHeight + 10);
  // With the row band hidden, the data band takes its place too and reaches down to the data.
  if (!v->RowFields()) area.Bottom = DataBounds.Top;
  std::vector<TcxPivotGridField*> fields = AreaFields(faData);
  if (v->DataFields() || !v->RowFields())
    AddAreaBackground(area, faData, "Drop Data Fields Here", fields.empty() && v->DataFields());
  if (!v->DataFields()) return;
  int first = FieldHeaders.Count();
  int left = area.Left + 3;
  // The headers shrink to the band when their widths together do not fit (widths compared
  // with widths: a bordered grid starts its band right of 0).
  bool shrink = RowHeadersWidth - 3 < DataFieldsWidth;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int best = fields[i]->GetHeaderViewInfo()->BestWidth();
    int right;
    // Each header gets its share of the band. With RowHeadersWidth 103 and best widths 120 and 80,
    // the shares of 100 are 60 and 40; from Bounds.Left 0 the headers run from 3 to 60 and from 63
    // to 100.
    if (shrink)
      right = std::min(left + MulDivInt(best, RowHeadersWidth - 3, DataFieldsWidth), Bounds.Left + RowHeadersWidth);
    else
      right = left + best;
    // The gap between headers comes out of the header's own share.
    right -= 3;
    // A header left with no width is not placed, so its field keeps the area index -1 set in
    // Calculate.
    if (left < right) PlaceFieldHeader(TRect(left, area.Top + 5, right, area.Top + 5 + HeaderHeight), fields[i], int(i), faData);
    left = right + 3;
  }
  AddDropAreas(area, first, faData);
}

void TcxPivotGridViewInfo::CalculateColumnFieldHeaders() {
  TcxPivotGridOptionsView* v = grid_->OptionsView();
  TRect area(Bounds.Left + RowHeadersWidth, Bounds.Top + FilterAreaHeight, Bounds.Right,
             DataBounds.Top - ColumnHeadersHeight);
  int count = ColumnFieldHeaderCount();
  // The background is added even when the band is hidden; only the hint depends on the option.
  AddAreaBackground(area, faColumn, "Drop Column Fields Here", count == 0 && v->ColumnFields());
  if (!v->ColumnFields()) return;
  int first = FieldHeaders.Count();
  int left = area.Left;
  for (int i = 0; i < count; ++i) {
    TcxPivotGridFieldHeaderCellViewInfo* cell = BandHeader(faColumn, i);
    if (!cell) continue;
    TRect r(left, area.Top + 5, left + cell->BestWidth(), area.Top + 5 + HeaderHeight);
    PlaceFieldHeader(r, cell->Field(), i, faColumn);
    left = r.Right + 3;
  }
  AddDropAreas(area, first, faColumn);
}

void TcxPivotGridViewInfo::CalculateRowFieldHeaders() {
  TcxPivotGridOptionsView* v = grid_->OptionsView();
  // The row band starts below the data band if that one is shown, and its headers are aligned to
  // the bottom, next to the row headers.
  TRect area(Bounds.Left, Bounds.Top + FilterAreaHeight + (v->DataFields() ? HeaderHeight + 10 : 0),
             Bounds.Left + RowHeadersWidth, DataBounds.Top);
  int first = FieldHeaders.Count();
  int count = RowFieldHeaderCount();
  int x = Bounds.Left, left = Bounds.Left + 3;
  int bottom = area.Bottom - 5;
  for (int i = 0; i < count; ++i) {
    // Recorded even when the band is hidden: GetRowFieldOffset places the row headers from these
    // offsets, so this method must run before CalculateRows.
    RowFieldOffsets.push_back(x);
    TcxPivotGridFieldHeaderCellViewInfo* cell = BandHeader(faRow, i);
    int w = cell && cell->Field() ? cell->Field()->GetActualWidth() : grid_->OptionsDataField()->GetActualWidth();
    x += w;
    // Widths of 80 and 60 from Bounds.Left 0 give the offsets 0 and 80 and headers from 3 to 77
    // and from 80 to 137.
    int right = x - 3;
    if (v->RowFields() && cell) PlaceFieldHeader(TRect(left, bottom - HeaderHeight, right, bottom), cell->Field(), i, faRow);
    left = right + 3;
  }
  if (!v->RowFields()) return;
  AddAreaBackground(area, faRow, "Drop Row Fields Here", FieldHeaders.Count() == first);
  AddDropAreas(area, first, faRow);
}

// Builds the drop zones from the headers at firstHeader and after it, so it must be called right
// after a band has placed its headers and before the next band adds any.
void TcxPivotGridViewInfo::AddDropAreas(const TRect& areaBounds, int firstHeader, TcxPivotGridFieldArea area) {
  int count = FieldHeaders.Count();
  // An empty band is a single zone with insert position 0, its mark at the left edge.
  if (firstHeader >= count) {
    auto a = MakeOwned<TcxPivotGridDragDropAreaInfo>();
    a->Area = area;
    a->AreaIndex = 0;
    a->Bounds = GrowRect(areaBounds, -3, -6);
    a->MarkBounds = TRect(a->Bounds.Left, a->Bounds.Top, a->Bounds.Left + 1, a->Bounds.Bottom);
    DropAreas.push_back(std::move(a));
    return;
  }
  int lines = 1;
  for (int i = firstHeader + 1; i < count; ++i)
    if (FieldHeaders[i]->Bounds.Top != FieldHeaders[i - 1]->Bounds.Top) ++lines;
  int position = 0, line = 0, height = areaBounds.Height();
  for (int i = firstHeader; i < count; ++i) {
    auto* header = static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(FieldHeaders[i]);
    TRect r = header->Bounds;
    int start = position;
    auto* h = header;
    // The headers of an expanded group merge into one zone, so a field cannot be dropped between
    // them; `position` moves on past the merged headers.
    while (h->Group && h->HasExpandButton && h->Expanded && i + 1 < count) {
      h = static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(FieldHeaders[i + 1]);
      r.Right = h->Bounds.Right;
      ++i;
      ++position;
    }
    TRect left = r, right = r;
    // The left half inserts before the header and the right half after it. A single header at
    // position 2 gives 2 and 3; a merged group over positions 2 to 4 gives 2 and 5.
    left.Right = right.Left = r.Left + r.Width() / 2;
    left.Left = std::max(left.Left - 2, areaBounds.Left);
    right.Right = std::min(right.Right + 1, areaBounds.Right);
    // Kept before the zone is stretched to the end of the band, so the mark stays beside the
    // header.
    int markX = right.Right;
    bool last = i + 1 >= count || FieldHeaders[i + 1]->Bounds.Top != h->Bounds.Top;
    // The lines share the height of the band without gaps: 55 pixels and two lines give 0 to 27
    // and 27 to 55.
    int bandTop = areaBounds.Top + MulDivInt(height, line, lines);
    int bandBottom = areaBounds.Top + MulDivInt(height, line + 1, lines);
    auto a = MakeOwned<TcxPivotGridDragDropAreaInfo>();
    a->Area = area;
    a->AreaIndex = start;
    a->Bounds = TRect(left.Left, bandTop, left.Right, bandBottom);
    a->MarkBounds = TRect(left.Left, r.Top, left.Left + 1, r.Bottom);
    a->Field = header->Owner;
    DropAreas.push_back(std::move(a));
    if (last) {
      right.Right = areaBounds.Right;
      ++line;
    }
    auto b = MakeOwned<TcxPivotGridDragDropAreaInfo>();
    b->Area = area;
    b->AreaIndex = position + 1;
    b->Bounds = TRect(right.Left, bandTop, right.Right, bandBottom);
    b->MarkBounds = TRect(markX, r.Top, markX + 1, r.Bottom);
    b->Field = header->Owner;
    DropAreas.push_back(std::move(b));
    ++position;
  }
}

// ---- columns and rows -----------------------------------------------------------------------------

int TcxPivotGridViewInfo::FillVisibleItems(std::vector<TcxPivotGridViewDataItem*>& list,
                                           TcxPivotGridViewDataItem* first, int& firstIndex, int extent, bool) {
  int total = 0;
  // The leaf that crosses the end of the space is still listed, so the total may exceed the
  // extent.
  for (auto* item = first; item; item = item->NextLeaf()) {
    int size = item->GetSize();
    list.push_back(item);
    total += size;
    extent -= size;
    if (extent <= 0) break;
  }
  // Space left after the last leaf is filled with whole leaves from before the first. With ten
  // leaves of 100, an extent of 300 and a start at 8, leaves 8 and 9 leave 100 free, leaf 7 is put
  // in front and firstIndex becomes 7.
  for (auto* item = first ? first->PreviousLeaf() : nullptr; item && extent > 0; item = item->PreviousLeaf()) {
    int size = item->GetSize();
    extent -= size;
    if (extent < 0) break;
    list.insert(list.begin(), item);
    total += size;
    if (!ExportMode) --firstIndex;
  }
  return total;
}

bool TcxPivotGridViewInfo::CalculateAxis(bool rows, int start, int end, int& dataEnd) {
  TcxPivotGridViewData* vd = grid_->ViewData();
  std::vector<TcxPivotGridViewDataItem*>& list = rows ? RowItems : ColumnItems;
  int firstIndex = rows ? GetFirstRowIndex() : GetFirstColumnIndex();
  int size = FillVisibleItems(list, rows ? vd->RowItem(firstIndex) : vd->ColumnItem(firstIndex), firstIndex, end - start,
                              rows);
  // The start may have moved back while filling, so the corrected scroll position is stored. An
  // export leaves the user's position alone.
  if (!ExportMode) {
    if (rows) vd->StoreTopRow(std::max(0, firstIndex));
    else vd->StoreLeftColumn(std::max(0, firstIndex));
  }
  dataEnd = start + size;
  int count = int(list.size());
  // A last leaf that does not fit counts as not visible.
  bool partial = end < dataEnd;
  if (partial) {
    dataEnd = end;
    // Leaves of 100 in a space of 250 list three items but count two as visible. The cut leaf
    // stays in the list and still gets its header and cells, and the count does not drop below 1
    // here.
    count = std::max(1, count - 1);
  }
  (rows ? vd->VisibleRowCount : vd->VisibleColumnCount) = count;
  return partial;
}

void TcxPivotGridViewInfo::CalculateColumns() {
  // CalculateAxis also moves DataBounds.Right to the end of the leaves, which the filler and the
  // header bounds below depend on.
  if (!CalculateAxis(false, DataBounds.Left, Bounds.Right, DataBounds.Right))
    AddFiller(TRect(DataBounds.Right, DataBounds.Top - ColumnHeadersHeight, Bounds.Right, Bounds.Bottom));
  grid_->ViewData()->DataAreaWidth = DataBounds.Width();
  ColumnHeadersBounds = TRect(DataBounds.Left, DataBounds.Top - ColumnHeadersHeight, DataBounds.Right, DataBounds.Top);
  int left = DataBounds.Left;
  for (auto* leaf : ColumnItems) {
    ColumnHeaderChain(leaf, left);
    left += leaf->GetSize();
  }
}

void TcxPivotGridViewInfo::ColumnHeaderChain(TcxPivotGridViewDataItem* leaf, int left) {
  int bottom = ColumnHeadersBounds.Bottom;
  // Climbs from the leaf and stops at the first item already placed, since its ancestors were
  // placed along with it. Items with a negative level get no header.
  for (auto* item = leaf; item && item->Level() >= 0 && !placed_.count(item); item = item->Parent()) {
    TRect r;
    r.Left = left - PrecedingLeavesSize(item, leaf);
    r.Right = r.Left + item->GetSize();
    r.Bottom = bottom;
    // A data item takes one line at the bottom, while others start at the line of their level and
    // reach down to the child. With lines of 20, a band from 100 to 160 and a leaf at level 1, the
    // leaf spans 120 to 160 and its parent 100 to 120.
    r.Top = item->IsDataItem() ? bottom - RowHeight_ : item->Level() * RowHeight_ + ColumnHeadersBounds.Top;
    placed_[item] = r;
    AddColumnHeader(r, item);
    bottom = r.Top;
  }
}

void TcxPivotGridViewInfo::CalculateRows() {
  if (!CalculateAxis(true, DataBounds.Top, Bounds.Bottom, DataBounds.Bottom))
    AddFiller(TRect(Bounds.Left, DataBounds.Bottom, Bounds.Right, Bounds.Bottom));
  grid_->ViewData()->DataAreaHeight = DataBounds.Height();
  RowHeadersBounds = TRect(Bounds.Left, DataBounds.Top, Bounds.Left + RowHeadersWidth, DataBounds.Bottom);
  int top = DataBounds.Top;
  // The band grows a pixel up and a pixel to the right to overlap its neighbours. `top` was taken
  // before this, so the rows stay level with the data cells.
  if (HeadersOverlap) {
    --RowHeadersBounds.Top;
    ++RowHeadersBounds.Right;
  }
  for (auto* leaf : RowItems) {
    RowHeaderChain(leaf, top);
    top += leaf->GetSize();
  }
}

int TcxPivotGridViewInfo::GetRowFieldOffset(int level, IcxPivotGridSizableObject*& field) {
  field = nullptr;
  int count = int(RowFieldOffsets.size());
  if (level >= 0 && level < count) {
    TcxPivotGridFieldHeaderCellViewInfo* cell = BandHeader(faRow, level);
    // The "Data" header has no field, so resizing its column goes to the data field options.
    if (cell) field = cell->Field() ? static_cast<IcxPivotGridSizableObject*>(cell->Field()) : grid_->OptionsDataField();
    return RowFieldOffsets[std::size_t(level)];
  }
  if (count >= 1) {
    // When "Data" is the only row header, the band holds the option width and then the data width.
    // Level 1 therefore starts after the first: with widths of 100 and 60, at Bounds.Left + 100.
    if (count == 1 && level == 1 && HasDataLevelInRows()) field = grid_->OptionsDataField();
    return Bounds.Left + grid_->OptionsView()->GetActualWidth();
  }
  return Bounds.Left;
}

void TcxPivotGridViewInfo::RowHeaderChain(TcxPivotGridViewDataItem* leaf, int top) {
  // The chain grows leftwards: the leaf reaches the right edge of the band, and each parent ends
  // where its child begins.
  int right = RowHeadersBounds.Right;
  int levelIndex = leaf->Level();
  if (leaf->IsDataItem()) levelIndex = std::max(levelIndex, RowFieldHeaderCount() - 1);
  for (auto* item = leaf; item && item->Level() >= 0; item = item->Parent(), --levelIndex) {
    if (placed_.count(item)) break;
    TRect r;
    r.Top = top - PrecedingLeavesSize(item, leaf);
    r.Bottom = r.Top + item->GetSize();
    IcxPivotGridSizableObject* field = nullptr;
    r.Left = GetRowFieldOffset(levelIndex, field);
    r.Right = right;
    placed_[item] = r;
    AddRowHeader(r, item, field);
    right = r.Left;
  }
}

void TcxPivotGridViewInfo::InitHeaderCell(TcxPivotGridHeaderCellViewInfo* cell, TcxPivotGridViewDataItem* item) {
  cell->Data = item;
  cell->DisplayText = item->GetDisplayText();
  cell->Images = grid_->GroupHeaderImages();
  cell->ImageIndex = -1;
  // Data items keep the image index -1, as do all headers when the grid has no group images.
  if (cell->Images && item->GetField() && !item->IsDataItem())
    cell->ImageIndex = item->GetField()->GetGroupImageIndex(item, cell->ImageAlignHorz, cell->ImageAlignVert);
  cell->HasExpandButton = item->IsExpandable() && !item->IsDataItem() && ShowExpandButtons;
  cell->Expanded = item->IsExpanded();
}

void TcxPivotGridViewInfo::AddColumnHeader(const TRect& r, TcxPivotGridViewDataItem* item) {
  TcxStyleParams params;
  styles_->GetColumnHeaderParams(item, params);
  auto* cell = new TcxPivotGridHeaderCellViewInfo(Painter, params, ColumnHeadersBounds, r);
  if (r.Left > ColumnHeadersBounds.Left) cell->Neighbors.Include(nLeft);
  if (item->Level() != 0) cell->Neighbors.Include(nTop);
  // Decided by the leaves and not by the visible area, so the last visible header still has a
  // right neighbour when more columns follow out of view.
  if (LastLeafOf(item)->NextLeaf()) cell->Neighbors.Include(nRight);
  if (item->HasChildren()) cell->Neighbors.Include(nBottom);
  // Only leaf headers can size a column: a grand total changes the width in the view options,
  // others the width of their field. Headers with children keep a null SizableObject.
  if (!item->HasChildren()) {
    if (item->IsGrandTotal()) cell->SizableObject = grid_->OptionsView();
    else if (item->GetField()) cell->SizableObject = item->GetField();
  }
  InitHeaderCell(cell, item);
  ColumnHeaders.Add(cell);
}

void TcxPivotGridViewInfo::AddRowHeader(const TRect& rect, TcxPivotGridViewDataItem* item,
                                        IcxPivotGridSizableObject* field) {
  TRect r = rect;
  // The band top was raised by one pixel, so the first row is raised to meet it: with data from
  // 100 the band starts at 99 and the header moves from 100 to 99. The top neighbour test below
  // then sees it at the edge.
  if (HeadersOverlap && r.Top - RowHeadersBounds.Top < 2) --r.Top;
  TcxStyleParams params;
  styles_->GetRowHeaderParams(item, params);
  auto* cell = new TcxPivotGridHeaderCellViewInfo(Painter, params, RowHeadersBounds, r);
  if (r.Top > RowHeadersBounds.Top) cell->Neighbors.Include(nTop);
  if (item->Level() != 0) cell->Neighbors.Include(nLeft);
  if (LastLeafOf(item)->NextLeaf()) cell->Neighbors.Include(nBottom);
  if (item->HasChildren()) cell->Neighbors.Include(nRight);
  cell->SizableObject = field;
  // When the grand total is the only row, its width comes from the view options, as in
  // CalculateHeaders without row fields.
  if (item->IsGrandTotal() && grid_->ViewData()->RowCount() == 1) cell->SizableObject = grid_->OptionsView();
  InitHeaderCell(cell, item);
  RowHeaders.Add(cell);
}

// ---- data cells -------------------------------------------------------------------------------------

TcxPivotGridField* TcxPivotGridViewInfo::GetDataFieldForItem(TcxPivotGridViewDataItem* item) {
  TcxPivotGridFields& data = grid_->DataBuilder()->DataFields();
  if (data.Count() == 0) return nullptr;
  if (data.Count() == 1) return data[0];
  // With several data fields the nearest data item up the chain names the field. Failing that, the
  // last field without a summary variation is used, and nullptr results if they all have one.
  for (auto* i = item; i; i = i->Parent())
    if (i->IsDataItem()) return i->GetField();
  for (int i = data.Count() - 1; i >= 0; --i)
    if (data[i]->SummaryVariation() == svNone) return data[i];
  return nullptr;
}

void TcxPivotGridViewInfo::CalculateDataCells() {
  int y = DataBounds.Top;
  for (auto* row : RowItems) {
    int x = DataBounds.Left;
    for (auto* column : ColumnItems) {
      // LeafIndex counts from the start of the axis and not from the first visible leaf, so the
      // indexes can be compared with the selection after scrolling.
      AddDataCell(row, column, y, x, row->LeafIndex(), column->LeafIndex());
      x += column->GetSize();
    }
    y += row->GetSize();
  }
  // Reached when either axis has no leaves; the data area then gets a background, with the hint
  // only if there are no data fields and the column band is shown.
  if (DataCells.Count() == 0) {
    auto* cell = new TcxPivotGridHeaderBackgroundCellViewInfo(Painter, BackgroundParams, Bounds, DataBounds);
    cell->Area = faData;
    cell->DisplayText = cxPivotGridResText("Drop Data Fields Here");
    cell->ShowText = grid_->DataBuilder()->DataFields().Count() == 0 && grid_->OptionsView()->ColumnFields();
    Parts.Add(cell);
  }
}

void TcxPivotGridViewInfo::AddDataCell(TcxPivotGridViewDataItem* row, TcxPivotGridViewDataItem* column, int top,
                                       int left, int rowIndex, int columnIndex) {
  TRect r(left, top, left + column->GetSize(), top + row->GetSize());
  // Gives up the pixel that the row headers took when their band was widened.
  if (HeadersOverlap && left == DataBounds.Left) ++r.Left;
  auto* cell = new TcxPivotGridDataCellViewInfo(Painter, TcxStyleParams(), DataBounds, r);
  switch (grid_->OptionsView()->GridLines()) {
    case pglHorz: cell->Borders = TcxBorders{bBottom}; break;
    case pglVert: cell->Borders = TcxBorders{bRight}; break;
    case pglBoth: cell->Borders = TcxBorders{bRight, bBottom}; break;
    default: break;
  }
  cell->GridLineColor = Painter->GridLineColor();
  // The data field is looked up on the axis that carries the data level.
  cell->Init(row, column,
             GetDataFieldForItem(grid_->OptionsDataField()->Area() == dfaRow ? row : column));
  cell->MarkNarrow = grid_->OptionsView()->MarkNarrowCells();
  cell->RowIndex = rowIndex;
  cell->ColumnIndex = columnIndex;
  // The last row and column of an export get their closing lines whatever grid lines are chosen.
  if (ExportMode && CloseGridAtEnd) {
    if (rowIndex == grid_->ViewData()->RowCount() - 1) cell->Borders.Include(bBottom);
    if (columnIndex == grid_->ViewData()->ColumnCount() - 1) cell->Borders.Include(bRight);
  }
  DataCells.Add(cell);
  // Comes last because it compares the cell's indexes and hands the filled cell to the styles; the
  // cell was created with empty style parameters.
  InitCellSelection(cell);
}

void TcxPivotGridViewInfo::InitCellSelection(TcxPivotGridDataCellViewInfo* cell) {
  const TRect& s = SelectionRect;
  // SelectionRect holds leaf indexes with both ends included: Left 2 and Right 4 select three
  // columns. Nothing is selected in an export or at design time.
  bool selected = !ExportMode && !grid_->InDesignMode() && cell->ColumnIndex >= s.Left && cell->ColumnIndex <= s.Right &&
                  cell->RowIndex >= s.Top && cell->RowIndex <= s.Bottom;
  const TRect& sel = grid_->ViewData()->Selection();
  bool focusedGrid = grid_->IsFocused();
  cell->FocusMark = 0;
  // The mark goes to the cell at Left and Top of the selection as stored, not of the normalized
  // one, and only if that cell is selected.
  if (selected && cell->ColumnIndex == sel.Left && cell->RowIndex == sel.Top) {
    cell->FocusMark = 1;
    if (!focusedGrid) cell->FocusMark = grid_->OptionsSelection()->HideFocusRect() ? 0 : 2;
  }
  cell->Selected = selected && (focusedGrid || !grid_->OptionsSelection()->HideSelection());
  // Asked for after Selected and FocusMark are set, since the styles receive the cell and may look
  // at them.
  styles_->GetContentParams(cell, cell->ViewParams);
}

void TcxPivotGridViewInfo::UpdateCellSelection(TcxPivotGridDataCellViewInfo* cell) {
  bool was = cell->Selected;
  int oldMark = cell->FocusMark;
  InitCellSelection(cell);
  // Cells that were and remain unselected with the same mark are not repainted, which keeps a
  // selection change from redrawing the whole grid.
  if ((was || cell->Selected || oldMark != cell->FocusMark) && cell->Visible) grid_->InvalidateRect(cell->VisibleBounds);
}

void TcxPivotGridViewInfo::UpdateSelection() {
  // Refreshed first, because each cell is compared with this rectangle.
  SelectionRect = grid_->ViewData()->NormalizedSelection();
  for (int i = 0; i < DataCells.Count(); ++i) UpdateCellSelection(static_cast<TcxPivotGridDataCellViewInfo*>(DataCells[i]));
}

void TcxPivotGridViewInfo::AddFiller(const TRect& r) {
  if (ExportMode) return;
  TRect visible;
  if (!IntersectRectsOrEmpty(visible, r, Bounds)) return;
  Parts.Add(new TcxPivotGridCustomCellViewInfo(Painter, BackgroundParams, Bounds, visible));
}

bool TcxPivotGridViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  // The first list that reports a hit ends the search. Field headers lie on the area backgrounds
  // held in Parts, so they must be asked before them.
  return FieldHeaders.GetHitTest(hitTest) || ColumnHeaders.GetHitTest(hitTest) || RowHeaders.GetHitTest(hitTest) ||
         Parts.GetHitTest(hitTest) || DataCells.GetHitTest(hitTest);
}

void TcxPivotGridViewInfo::ReleaseImages(TCustomImageList* images) {
  for (TcxPivotGridCells* list : {&FieldHeaders, &ColumnHeaders, &RowHeaders})
    for (auto* c : list->List())
      if (auto* h = dynamic_cast<TcxPivotGridHeaderCellViewInfo*>(c))
        if (h->Images == images) {
          // The index is reset with the pointer, so the header is left as one without an image.
          h->Images = nullptr;
          h->ImageIndex = -1;
        }
}

void TcxPivotGridViewInfo::ClearCells() {
  // The controller lets go of its cells before the lists below free them.
  grid_->Controller()->ResetCells();
  FieldHeaders.Clear();
  ColumnHeaders.Clear();
  RowHeaders.Clear();
  Parts.Clear();
  DataCells.Clear();
  DropAreas.clear();
  ColumnItems.clear();
  RowItems.clear();
  // The keys are item pointers. An entry left behind would make a header chain stop early and
  // leave out headers in the next layout.
  placed_.clear();
}

}  // namespace korvan
