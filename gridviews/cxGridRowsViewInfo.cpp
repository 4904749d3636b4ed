// Layout and painting of the rows: the rows layout with its row heights and visible-rows walk,
// the row base with its level indents and separator, data rows with their cells and cell
// merging, group rows with their group cell and expand button.
#include <algorithm>

#include "data/cxCustomData.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/dxOffice11.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "rtl/Finally.h"

namespace korvan {

// Turns the records of a table view into positioned rows and paints them. A layout pass first
// fixes the common row heights, then walks the records from the first shown one, adding up heights
// until the content area is full, and finally places the rows it counted. A row takes footers,
// separator and closing line off its bottom and level indents off its left; the rest goes to data
// cells and preview, or to the group cell. Cells merge after the rows have been placed, since a
// merging cell stretches over later rows. The painters read the rectangles stored or derived by
// this layout, so layout has to come first.
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridRowsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridRowsPainter)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridRowPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridDataCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDataCellPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridDataRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridDataRowPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupCellPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupRowPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridPreviewHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridPreviewCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridNewItemRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridNewItemRowPainter)

TClass TcxGridTableViewInfo::GetRecordsViewInfoClass() { return TcxGridRowsViewInfo::StaticClass(); }

TcxGridRecordViewInfoClass TcxGridDataRow::GetViewInfoClass() {
  return GridRecordViewInfoClassOf<TcxGridDataRowViewInfo>();
}

TcxGridRecordViewInfoClass TcxGridGroupRow::GetViewInfoClass() {
  return GridRecordViewInfoClassOf<TcxGridGroupRowViewInfo>();
}

namespace {

TcxCanvas* RowsCanvas(TcxCustomGridViewInfo* info) { return GridTableMeasuringCanvas(info); }

// Gives null when the view's painter is of another class; the caller then draws its border itself.
TcxGridTablePainter* CollectingPainter(TcxCustomGridView* view) {
  return dynamic_cast<TcxGridTablePainter*>(view->Painter());
}

}  // namespace

// ---- the row base ------------------------------------------------------------------------------------------

TcxCustomGridRowViewInfo::TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                   TcxCustomGridRecord* record)
    : TcxCustomGridRecordViewInfo(recordsViewInfo, record) {
  // A view without an indicator leaves indicatorItem_ null, so the uses of it below test for that
  // first.
  if (TcxGridIndicatorViewInfo* indicator = TableViewInfo()->IndicatorViewInfo())
    indicatorItem_ = indicator->AddRowItem(this);
}

TcxCustomGridRowViewInfo::~TcxCustomGridRowViewInfo() {
  // The row owns its indicator item. The item is told about the row's end before it is deleted,
  // while this part of the row still exists.
  if (indicatorItem_) {
    indicatorItem_->RowDestroyed();
    delete indicatorItem_;
  }
  delete rowFooters_;
}

// The index is checked against the ancestors for which this record is the last one. With
// gfAlwaysVisible it is shifted by one: for a row at level 2, footer indexes 1 and 2 ask about
// ancestors 0 and 1, and index 0 becomes -1 and yields no footer. That index is left for a
// collapsed group row, which shows its own footer there.
bool TcxCustomGridRowViewInfo::HasFooter(Integer index) {
  const TcxGridGroupFootersMode mode = GridTableView()->GetOptionsView()->GroupFooters();
  if (mode == gfInvisible || !GridRecord()) return false;
  if (mode == gfAlwaysVisible) --index;
  return index >= 0 && index < Level() && GridRecord()->IsLastOfAncestor(index);
}

// Creates the footers on demand, because row heights are asked for during the visible-rows walk,
// before CalculateAt has placed the row.
Integer TcxCustomGridRowViewInfo::GetFootersHeight() {
  if (!rowFooters_) rowFooters_ = new TcxGridRowFootersViewInfo(this);
  return rowFooters_->GetHeight();
}

// Footers made by an earlier height query or layout are thrown away and built anew, so pointers to
// them do not survive a layout. They are placed last because their position is taken from the new
// Bounds.
void TcxCustomGridRowViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  delete rowFooters_;
  rowFooters_ = new TcxGridRowFootersViewInfo(this);
  TcxCustomGridRecordViewInfo::CalculateAt(left, top, width, height);
  if (indicatorItem_) TableViewInfo()->IndicatorViewInfo()->CalculateRowItem(this, indicatorItem_);
  // The bottom parts lie in the order footers, separator or closing line. With a row bottom of
  // 100, footers of 20 and a separator of 5, the footers start at 75 and the separator takes 95 to
  // 100.
  rowFooters_->CalculateAt(Bounds.Left, Bounds.Bottom - GetBottomPartsHeight());
}

void TcxCustomGridRowViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRecordViewInfo::OffsetBounds(dx, dy);
  // The indicator item follows vertical moves only; a horizontal shift of the columns leaves it
  // where it is.
  if (indicatorItem_ && indicatorItem_->Calculated()) indicatorItem_->OffsetBounds(0, dy);
  if (rowFooters_) rowFooters_->OffsetBounds(dx, dy);
}

void TcxCustomGridRowViewInfo::GetItemAreaBounds(TcxCustomGridTableItem* item, TRect& r) {
  TcxCustomGridRecordViewInfo::GetItemAreaBounds(item, r);
  // A null item stands for the whole row here, so the area is widened to take in the indicator
  // item if that is laid out and has a width.
  if (!item && indicatorItem_ && indicatorItem_->Calculated() && indicatorItem_->Bounds.Width() > 0)
    r.Left = indicatorItem_->Bounds.Left;
}

TcxGridTableViewInfo* TcxCustomGridRowViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridRowsViewInfo* TcxCustomGridRowViewInfo::RowsViewInfo() const {
  return static_cast<TcxGridRowsViewInfo*>(TcxCustomGridRecordViewInfo::RecordsViewInfo());
}

TcxGridTableView* TcxCustomGridRowViewInfo::GridTableView() const { return static_cast<TcxGridTableView*>(GridView()); }

Integer TcxCustomGridRowViewInfo::Level() const { return GridRecord() ? GridRecord()->Level() : 0; }

Integer TcxCustomGridRowViewInfo::VisualLevel() { return TableViewInfo()->GetVisualLevel(Level()); }

Integer TcxCustomGridRowViewInfo::LevelIndentWidth() { return VisualLevel() * TableViewInfo()->LevelIndent(); }

Integer TcxCustomGridRowViewInfo::CalculateWidth() { return RowsViewInfo()->GetRowsWidth(); }

// The rows layout can hold more row objects than the last walk counted; those at or past that
// count are reported as not visible.
bool TcxCustomGridRowViewInfo::IsCellVisible() {
  return Index() < RowsViewInfo()->CalculatedRowCount() && TcxCustomGridRecordViewInfo::IsCellVisible();
}

Integer TcxCustomGridRowViewInfo::GetSeparatorWidth() { return HasSeparator() ? RowsViewInfo()->GetRowSeparatorWidth() : 0; }

// With vertical lines alone the rows add no horizontal line to their height, so the last record
// gets a line of its own to close the grid. A separator rules it out.
bool TcxCustomGridRowViewInfo::HasClosingGridLine() {
  return RowsViewInfo()->NeedsClosingGridLine() && GetSeparatorWidth() == 0 && GridRecord() &&
         GridRecord()->GetIsLast();
}

// Height of everything below the row's content. The separator and the closing line exclude each
// other, so at most one of them adds to the footers here. Heights, the footers' position and the
// resize methods depend on this sum, so a new part at the bottom of a row has to be counted here.
Integer TcxCustomGridRowViewInfo::GetBottomPartsHeight() {
  return GetFootersHeight() + GetSeparatorWidth() + (HasClosingGridLine() ? TableViewInfo()->GetGridLineWidth() : 0);
}

void TcxCustomGridRowViewInfo::GetContentAreaBounds(TRect& r) {
  r = Bounds;
  r.Left = GetContentLeft();
  r.Bottom = r.Top + GetRowContentHeight();
}

// The focus rectangle keeps off the grid lines. With a content height of 21 and a horizontal line
// of 1 it is 20 high. Footers and separator are outside it as well, because it is measured from
// the top by the content height.
void TcxCustomGridRowViewInfo::GetFocusRectBounds(TRect& r) {
  r = Bounds;
  r.Left = GetFocusAreaLeft();
  const TcxGridLines lines = GridTableView()->GetOptionsView()->GridLines();
  if (lines != glNone) r.Right -= TableViewInfo()->GetGridLineWidth();
  r.Bottom = r.Top + GetRowContentHeight();
  if (lines == glBoth || lines == glHorizontal) r.Bottom -= TableViewInfo()->GetGridLineWidth();
}

TRect TcxCustomGridRowViewInfo::GetClosingGridLineBounds() {
  TRect r = Bounds;
  r.Top = r.Bottom - TableViewInfo()->GetGridLineWidth();
  return r;
}

TRect TcxCustomGridRowViewInfo::GetSeparatorBounds() {
  TRect r = Bounds;
  r.Left = GetContentLeft();
  // Under the last row of groups the separator reaches left under their indents.
  const Integer closed = GridRecord() ? GridRecord()->GetLastOfAncestorsCount() : 0;
  // The shift is the number of visual levels closed by this row times the indent. For a row at
  // level 3 that closes 2 groups, with an indent of 20 and visual levels equal to levels, it is (3
  // - 1) * 20 = 40. The lower limit of 0 keeps the level asked for from going negative.
  r.Left -= (VisualLevel() - TableViewInfo()->GetVisualLevel(std::max(Level() - closed, 0))) *
            TableViewInfo()->LevelIndent();
  r.Top = r.Bottom - GetSeparatorWidth();
  return r;
}

TColor TcxCustomGridRowViewInfo::GetSeparatorColor() { return GridTableView()->GetOptionsView()->GetRowSeparatorColor(); }

// Level 0 is the leftmost indent and each further level lies one indent to the right. A negative
// level asks for the whole strip left of the content in one rectangle.
TRect TcxCustomGridRowViewInfo::GetLevelIndentBounds(Integer level) {
  TRect r = Bounds;
  if (level < 0) {
    r.Right = GetContentLeft();
    return r;
  }
  r.Left += level * TableViewInfo()->LevelIndent();
  r.Right = r.Left + TableViewInfo()->LevelIndent();
  // The indent of a group the row closes ends above that group's footer.
  if (rowFooters_)
    if (TcxGridRowFooterViewInfo* footer = rowFooters_->GetFooterByIndex(Level() - level))
      if (footer->Calculated()) r.Bottom = footer->Bounds.Top;
  return r;
}

// Splits the indent of one level into the area to fill and the grid lines at its right and bottom.
// A line that does not apply comes back as an empty rectangle, which PaintLevelIndent skips.
void TcxCustomGridRowViewInfo::GetLevelIndentParts(Integer level, TRect& content, TRect& rightLine,
                                                   TRect& bottomLine) {
  const TRect cell = GetLevelIndentBounds(level);
  const Integer line = TableViewInfo()->GetGridLineWidth();
  const TcxGridLines lines = GridTableView()->GetOptionsView()->GridLines();
  content = cell;
  // Above the separator (and the closing line); a footer the cell ends above comes off already.
  const bool footerShown = rowFooters_ && rowFooters_->GetFooterByIndex(Level() - level);
  // The difference of the two heights is what lies below the footers, that is separator and
  // closing line. It is taken off only without a footer, because GetLevelIndentBounds stops the
  // cell above a laid-out footer and a second deduction would leave a gap.
  content.Bottom = cell.Bottom - (footerShown ? 0 : GetBottomPartsHeight() - GetFootersHeight());
  if (lines == glBoth || lines == glHorizontal) content.Right -= line;
  rightLine = TRect(content.Right, cell.Top, cell.Right, content.Bottom);
  bottomLine = TRect();
  // Indents are numbered from the left, while the ancestor index runs the other way. For a row at
  // level 2, indent 0 asks about ancestor 1 and indent 1 about ancestor 0.
  const bool lastInGroup = GridRecord() && GridRecord()->IsLastOfAncestor(Level() - level - 1);
  if (lastInGroup) {
    if (lines != glNone && lines != glVertical) {
      // Both the fill and the right line are shortened by the line width, then the bottom line
      // takes the full cell width, so the corner belongs to the bottom line and is not painted
      // twice.
      content.Bottom -= line;
      rightLine.Bottom = content.Bottom;
      bottomLine = TRect(cell.Left, content.Bottom, cell.Right, content.Bottom + line);
    }
  } else {
    // Inside a group the indent runs on through the separator.
    content.Bottom = cell.Bottom;
    // The right line runs on together with the fill, so that the indents of rows in one group join
    // without a break.
    rightLine.Bottom = cell.Bottom;
  }
}

// Centres the button vertically and sets it off from the left by a fixed offset. In an area from 0
// to 30 with a button of 9, the top is (0 + 30 - 9) / 2 = 10 and the bottom 19. An empty area
// gives an empty square.
TRect TcxCustomGridRowViewInfo::ExpandButtonSquare(const TRect& r) {
  if (r.IsEmpty()) return TRect();
  const Integer size = GridViewInfo()->GetLookAndFeelPainter()->ExpandButtonExtent();
  const Integer left = r.Left + TableViewInfo()->ExpandButtonOffset();
  const Integer top = (r.Top + r.Bottom - size) / 2;
  return TRect(left, top, left + size, top + size);
}

// The order of the tests matters: footers lie inside the row's bounds and are asked first, then
// points left of the content count as the level indent. The expand button is excepted from that,
// so a button placed in the indent still reaches the base class test.
TcxCustomGridHitTest* TcxCustomGridRowViewInfo::GetHitTest(const TPoint& p) {
  if (!IsVisibleForHitTest() || !Bounds.Contains(p)) return nullptr;
  if (rowFooters_)
    if (TcxCustomGridHitTest* h = rowFooters_->GetHitTest(p)) return h;
  if (p.X < GetContentLeft() && !(HasExpandButton() && ExpandButtonBounds.Contains(p))) {
    auto* hitTest = GetPooledHitTest<TcxGridRowLevelIndentHitTest>(p);
    InitHitTest(hitTest);
    return hitTest;
  }
  return TcxCustomGridRecordViewInfo::GetHitTest(p);
}

TcxCustomGridCellPainterClass TcxCustomGridRowViewInfo::GetPainterClass() {
  return TcxCustomGridRowPainter::StaticClass();
}

// ---- the rows layout -----------------------------------------------------------------------------------------

TcxGridTableViewInfo* TcxGridRowsViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridTableView* TcxGridRowsViewInfo::TableView() const { return static_cast<TcxGridTableView*>(GridView()); }

Integer TcxGridRowsViewInfo::GetRowsWidth() { return TableViewInfo()->GetDataWidth(); }

// A DataRowHeight of 0 means that the height is worked out from the fonts. A set height also
// counts for nothing when the view does not support row height options.
bool TcxGridRowsViewInfo::IsDataRowHeightAssigned() {
  return TableView()->GetOptionsView()->DataRowHeight() != 0 && TableViewInfo()->SupportsRowHeightOptions();
}

Integer TcxGridRowsViewInfo::AddHorzGridLineWidth(Integer value) {
  const TcxGridLines lines = TableView()->GetOptionsView()->GridLines();
  return lines == glBoth || lines == glHorizontal ? value + TableViewInfo()->GetGridLineWidth() : value;
}

Integer TcxGridRowsViewInfo::GetRowSeparatorWidth() { return TableView()->GetOptionsView()->RowSeparatorWidth(); }

bool TcxGridRowsViewInfo::NeedsClosingGridLine() {
  return TableView()->GetOptionsView()->GridLines() == glVertical && GetRowSeparatorWidth() == 0;
}

// Two pixels for the thick line under a group row in this style. CalculateGroupRowHeight adds them
// to the row and the group cell uses the same number as its bottom border width, so the two stay
// in step.
Integer TcxGridRowsViewInfo::GetGroupRowExtraHeight() {
  return TableView()->GetOptionsView()->GroupRowStyle() == grsOffice11 ? 2 : 0;
}

// Takes the tallest content font of the visible columns and adds 4. Fonts 13 and 16 high give 20,
// and 21 with a horizontal grid line of 1. Without visible columns the view's own content style
// decides, so that rows still have a height.
Integer TcxGridRowsViewInfo::CalculateDefaultDataRowHeight() {
  TcxCanvas* canvas = RowsCanvas(GridViewInfo());
  Integer h = 0;
  TcxStyleParams params;
  if (TableView()->GetVisibleColumnCount() > 0) {
    for (Integer i = 0; i < TableView()->GetVisibleColumnCount(); ++i) {
      TableView()->GetVisibleColumn(i)->GetStyles()->GetContentParams(nullptr, params);
      h = std::max(h, canvas->MeasureFontHeight(params.Font) + 4);
    }
  } else {
    TableView()->GetStyles()->GetContentParams(nullptr, nullptr, params);
    h = canvas->MeasureFontHeight(params.Font) + 4;
  }
  return AddHorzGridLineWidth(h);
}

Integer TcxGridRowsViewInfo::CalculateDataRowHeight() {
  if (!IsDataRowHeightAssigned()) return CalculateDefaultDataRowHeight();
  // A height below the computed minimum is raised to it.
  return std::max(TableView()->GetOptionsView()->DataRowHeight(), CalculateDefaultDataRowHeight());
}

// The line must hold the font as well as the expand button. With a font of 13, a button of 9 and a
// grid line of 1, a standard row is 13 + 4 + 1 = 18 high. In the grsOffice11 style it is 17 + 2 =
// 19 for a single line and 2 * 17 + 2 = 36 otherwise; the grid line is not added there.
Integer TcxGridRowsViewInfo::CalculateGroupRowHeight(bool singleLine, const TcxStyleParams& params) {
  Integer h = std::max(RowsCanvas(GridViewInfo())->MeasureFontHeight(params.Font),
                       GridViewInfo()->GetLookAndFeelPainter()->ExpandButtonExtent()) +
              4;
  if (TableView()->GetOptionsView()->GroupRowStyle() == grsOffice11) {
    if (!singleLine) h *= 2;
    h += GetGroupRowExtraHeight();
  } else {
    h = AddHorzGridLineWidth(h);
  }
  return h;
}

Integer TcxGridRowsViewInfo::CalculateGroupDefaultRowHeight(bool singleLine) {
  TcxStyleParams params;
  TableView()->GetStyles()->GetGroupParams(nullptr, 0, params);
  return CalculateGroupRowHeight(singleLine, params);
}

// Has to run before any row is measured, because the rows take their heights from these fields.
void TcxGridRowsViewInfo::CalculateConsts() {
  rawDataRowHeight_ = CalculateDataRowHeight();
  dataRowHeight_ = rawDataRowHeight_;
  const Integer fixedGroup = TableView()->GetOptionsView()->GroupRowHeight();
  // A set group row height is raised to at least the single-line minimum: 10 becomes 19 if that is
  // the minimum. An option value of 0 selects the default height, which in the grsOffice11 style
  // is the double one.
  groupRowHeight_ = fixedGroup != 0 ? std::max(fixedGroup, CalculateGroupDefaultRowHeight(true))
                                    : CalculateGroupDefaultRowHeight(false);
}

// Rows differ in height only if the base class and the view allow it. An assigned data row height
// makes them equal again, unless an OnGetCellHeight handler is set, in which case cells are
// measured even then.
bool TcxGridRowsViewInfo::HasVariableRecordHeight() {
  return TcxCustomGridRecordsViewInfo::HasVariableRecordHeight() && TableViewInfo()->SupportsRowHeightOptions() &&
         (!IsDataRowHeightAssigned() || bool(TableView()->OnGetCellHeight));
}

// The rows are as wide as the data, not as the client area, and move left by the scroll position.
// A client area from 0 to 300, a LeftPos of 50 and a data width of 800 give -50 to 750.
void TcxGridRowsViewInfo::GetDefaultBounds(TRect& r) {
  r = GridViewInfo()->ClientBounds();
  r.Left -= TableViewInfo()->LeftPos();
  r.Right = r.Left + TableViewInfo()->GetDataWidth();
}

// During a layout pass the argument is ignored and the height left for the row being walked is
// returned, since that row has no position yet.
Integer TcxGridRowsViewInfo::GetRestHeight(Integer top) {
  return calculating_ ? restHeight_ : ContentBounds.Bottom - top;
}

TcxGridRowsViewInfo::~TcxGridRowsViewInfo() { delete newItemRow_; }

// The new item row stays at the top and takes its height from the records' area. With no such row
// the whole bounds are used.
void TcxGridRowsViewInfo::GetContentBounds(TRect& r) {
  r = Bounds;
  if (newItemRow_) r.Top += newItemRow_->GetCachedHeight();
}

TcxCustomGridHitTest* TcxGridRowsViewInfo::GetHitTest(const TPoint& p) {
  if (TcxCustomGridHitTest* h = TcxCustomGridRecordsViewInfo::GetHitTest(p)) return h;
  return newItemRow_ && newItemRow_->Calculated() ? newItemRow_->GetHitTest(p) : nullptr;
}

// The new item row is not among the items that the base class manages, so its record is compared
// first.
TcxCustomGridRecordViewInfo* TcxGridRowsViewInfo::GetViewInfoOfRecord(TcxCustomGridRecord* record) {
  if (newItemRow_ && record && record == newItemRow_->GridRecord()) return newItemRow_;
  return TcxCustomGridRecordsViewInfo::GetViewInfoOfRecord(record);
}

// Runs the whole layout in a fixed order: constants, new item row, base bounds, the count of the
// rows that fit, and then the position of each counted row.
void TcxGridRowsViewInfo::CalculateBounds() {
  calculating_ = true;
  // Resets the flag on an exception as well; otherwise GetRestHeight would go on returning the
  // height left over from the walk.
  Finally done{[this] { calculating_ = false; }};
  CalculateConsts();
  TcxCustomGridRecord* newItemRecord = ViewData() ? ViewData()->NewItemRecord() : nullptr;
  // Created before the base class lays out the bounds, because GetContentBounds leaves room at the
  // top only once the row exists.
  if (!newItemRow_ && TableView()->GetOptionsView()->NewItemRow() && newItemRecord)
    newItemRow_ = new TcxGridNewItemRowViewInfo(this, newItemRecord);
  TcxCustomGridRecordsViewInfo::CalculateBounds();
  // Placed at the top of Bounds, not of ContentBounds, which starts below this row.
  if (newItemRow_ && GridViewInfo()->CalculateDown) newItemRow_->CalculateAtPos(ContentBounds.Left, Bounds.Top);
  CalculateVisibleCount();
  if (GridViewInfo()->CalculateDown && FirstRecordIndex() != -1)
    for (Integer i = 0; i < calculatedRowCount_ && i < Count(); ++i) CalculateItem(i);
}

// Counts two things: calculatedRowCount_ includes a last row that is cut off, VisibleCount only
// rows that fit whole. With a height of 100 and rows of 30 the running bottom is 30, 60, 90, 120,
// which gives 4 calculated and 3 visible rows. Rows of 25 end exactly at 100, and both counts are
// 4.
void TcxGridRowsViewInfo::CalculateVisibleCount() {
  VisibleCount = 0;
  calculatedRowCount_ = 0;
  allRowsFullyVisible_ = true;
  if (FirstRecordIndex() == -1) return;
  Integer top = ContentBounds.Top;
  const Integer n = GetAvailableRecordCount();
  for (Integer i = 0; i < n; ++i) {
    ++calculatedRowCount_;
    // Set before the row is fetched and measured, so that GetRestHeight answers for this very row.
    restHeight_ = ContentBounds.Bottom - top;
    auto* row = static_cast<TcxCustomGridRowViewInfo*>(FetchRecordViewInfo(i));
    if (!row) {
      // No row came back for this index, so the count raised at the top of the loop is taken back.
      --calculatedRowCount_;
      break;
    }
    top += row->GetRowHeightForCache();
    if (top > ContentBounds.Bottom) break;
    ++VisibleCount;
    // On an exact fit the walk stops, as the next row would have no height left and should not be
    // counted as calculated.
    if (top == ContentBounds.Bottom) break;
  }
  // A first row taller than the whole area still counts as visible, so the count does not drop to
  // 0 while there are records. The flag records that this row does not fit.
  if (VisibleCount == 0 && n > 0) {
    VisibleCount = 1;
    allRowsFullyVisible_ = false;
  }
}

// Each top follows from the row above, so rows must be placed in ascending order, as
// CalculateBounds does. Asking for a row whose predecessor has no position yet gives a meaningless
// result.
Integer TcxGridRowsViewInfo::GetItemTopBound(Integer index) {
  if (index == 0) return ContentBounds.Top;
  TcxCustomGridRecordViewInfo* previous = Items(index - 1);
  return previous->Bounds.Top + previous->GetCachedHeight();
}

// Pixel distance for scrolling by a number of rows, summed over the first rows held. With heights
// 20 and 30, a count of 2 gives -50, as the content moves up, and -2 gives 50. Counts beyond the
// held rows add nothing more.
Integer TcxGridRowsViewInfo::GetPixelScrollSize(Integer count) {
  Integer sum = 0;
  for (Integer i = 0; i < std::abs(count) && i < Count(); ++i) sum += Items(i)->GetCachedHeight();
  return count > 0 ? -sum : sum;
}

void TcxGridRowsViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRecordsViewInfo::OffsetBounds(dx, dy);
  for (Integer i = 0; i < Count(); ++i) Items(i)->OffsetBounds(dx, dy);
}

// Merging waits until here because a cell takes its lower edge from cells in later rows, and those
// need their bounds first.
void TcxGridRowsViewInfo::AfterCalculate() {
  for (Integer i = 0; i < Count(); ++i) Row(i)->PostCalculate();
  TcxCustomGridRecordsViewInfo::AfterCalculate();
}

void TcxGridRowsViewInfo::RefreshRows() {
  for (Integer i = 0; i < Count(); ++i) {
    Row(i)->Refresh();
    Row(i)->PostCalculate();
  }
}

TClass TcxGridRowsViewInfo::GetPainterClass() { return TcxGridRowsPainter::StaticClass(); }

// Draws the new item row and then the counted rows. A row that was not laid out is skipped, since
// its rectangles would be stale or empty.
void TcxGridRowsPainter::Paint() {
  auto* rows = static_cast<TcxGridRowsViewInfo*>(ViewInfo());
  if (TcxCustomGridRowViewInfo* newItemRow = rows->NewItemRowViewInfo())
    if (newItemRow->Calculated()) newItemRow->Paint(Canvas());
  for (Integer i = 0; i < rows->Count() && i < rows->CalculatedRowCount(); ++i)
    if (rows->Items(i)->Calculated()) rows->Items(i)->Paint(Canvas());
}

// ---- the row painter -------------------------------------------------------------------------------------------

void TcxCustomGridRowPainter::Paint() {
  if (!IsVisible()) return;
  PaintRow();
}

// Draws the row from the outside in: footers, indents, closing line and separator, and after them
// the record itself through the base painter. Derived painters replace PaintSeparator or extend
// PaintRow to fit into this sequence.
void TcxCustomGridRowPainter::PaintRow() {
  TcxCustomGridRowViewInfo* row = Row();
  if (row->RowFooters()) row->RowFooters()->Paint(Canvas());
  for (Integer level = 0; level < row->VisualLevel(); ++level) PaintLevelIndent(level);
  if (row->HasClosingGridLine())
    Canvas()->FillRectColor(row->GetClosingGridLineBounds(), row->TableViewInfo()->GetGridLineColor());
  if (row->GetSeparatorWidth() > 0) PaintSeparator();
  TcxCustomGridRecordPainter::Paint();
}

void TcxCustomGridRowPainter::PaintLevelIndent(Integer level) {
  TcxCustomGridRowViewInfo* row = Row();
  TRect content, rightLine, bottomLine;
  row->GetLevelIndentParts(level, content, rightLine, bottomLine);
  // A group background bitmap takes precedence over the level colour; a bitmap that is set but
  // empty is treated as none. The grid lines are drawn over either of them.
  TBitmap* bitmap = row->GridTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroup);
  if (bitmap && !bitmap->Empty())
    Canvas()->FillBackground(content, bitmap);
  else
    Canvas()->FillRectColor(content, row->TableViewInfo()->GetGroupLevelColor(level));
  const TColor lineColor = row->TableViewInfo()->GetGridLineColor();
  if (!rightLine.IsEmpty()) Canvas()->FillRectColor(rightLine, lineColor);
  if (!bottomLine.IsEmpty()) Canvas()->FillRectColor(bottomLine, lineColor);
}

void TcxCustomGridRowPainter::PaintSeparator() {
  Canvas()->FillRectColor(Row()->GetSeparatorBounds(), Row()->GetSeparatorColor());
}

// ---- data cells -------------------------------------------------------------------------------------------------

TcxGridDataCellViewInfo::TcxGridDataCellViewInfo(TcxGridDataRowViewInfo* row, TcxGridColumn* column)
    : TcxGridTableDataCellViewInfo(row, column) {}

TcxGridDataCellViewInfo::~TcxGridDataCellViewInfo() { ResetMerging(); }

TcxGridDataRowViewInfo* TcxGridDataCellViewInfo::Row() const {
  return static_cast<TcxGridDataRowViewInfo*>(RecordViewInfo());
}

Integer TcxGridDataCellViewInfo::CalculateWidth() { return Row()->GetCellWidth(Column()->VisibleIndex()); }

TColor TcxGridDataCellViewInfo::GetBorderColor(TcxBorder) { return Row()->TableViewInfo()->GetGridLineColor(); }

TcxBorders TcxGridDataCellViewInfo::GetBorders() { return Row()->GetCellBorders(Column()->IsRightmostInView()); }

Integer TcxGridDataCellViewInfo::GetBorderWidth(TcxBorder) { return Row()->TableViewInfo()->GetGridLineWidth(); }

TcxCustomGridCellPainterClass TcxGridDataCellViewInfo::GetPainterClass() {
  return TcxGridDataCellPainter::StaticClass();
}

// A merging cell is drawn over the rows below, yet it answers only for points in its own row.
// Points further down are left to the cells of those rows.
bool TcxGridDataCellViewInfo::HasPoint(const TPoint& p) {
  if (merging_) return unmergedBounds_.Contains(p);
  return TcxGridTableDataCellViewInfo::HasPoint(p);
}

void TcxGridDataCellViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxGridTableDataCellViewInfo::OffsetBounds(dx, dy);
  unmergedBounds_ = ShiftedRect(unmergedBounds_, dx, dy);
}

void TcxGridDataCellViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxGridTableDataCellViewInfo::CalculateAt(left, top, width, height);
  // Keeps the cell's plain size from before merging, which HasPoint relies on. CalculateMerging
  // stretches the cell through the base class method and so does not pass through here.
  if (!merging_) {
    unmergedBounds_ = Bounds;
    unmergedHeight_ = Bounds.Height();
  }
}

// An expanded row cannot start a run of merged cells, since what it shows below itself would come
// between its cell and the next row's.
bool TcxGridDataCellViewInfo::CanBeMerged() { return !Row()->Expanded(); }

bool TcxGridDataCellViewInfo::CanMerge() { return CanBeMerged() && Column()->CanCellMerging(); }

// Drops the links to other cells without deleting them; the cells belong to their rows.
void TcxGridDataCellViewInfo::ResetMerging() {
  merged_ = merging_ = false;
  mergedCells_.clear();
  mergingCell_ = nullptr;
}

// Joins this cell with equal cells below it. With the values 5, 5, 5, 7 from top to bottom, the
// first cell takes the next two and stops at 7; those two then return at once because they are
// marked as merged, and the fourth starts its own search. Rows therefore have to be processed from
// top to bottom.
void TcxGridDataCellViewInfo::CalculateMerging() {
  if (merged_ || !CanMerge() || GridViewInfo()->IsInternal()) return;
  TcxGridRowsViewInfo* rows = Row()->RowsViewInfo();
  Integer index = Row()->Index();
  TcxCustomEditProperties* properties = Column()->GetProperties();
  for (Integer i = index + 1; i < rows->Count() && i < rows->CalculatedRowCount(); ++i) {
    auto* next = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Items(i));
    // Rows that are not data rows, and group rows, end the run, so merging does not cross from one
    // group into another.
    if (!next || dynamic_cast<TcxGridGroupRowViewInfo*>(rows->Items(i))) break;
    const Integer visibleIndex = Column()->VisibleIndex();
    if (visibleIndex < 0 || visibleIndex >= next->CellCount()) break;
    // Asks for a cell that is already there and creates none. If the next row has no cell for this
    // column, the run ends.
    TcxGridDataCellViewInfo* other = next->ExistingCell(visibleIndex);
    if (!other) break;
    Variant a = GridRecord()->GetValue(Column()->Index()), b = next->GridRecord()->GetValue(Column()->Index());
    // The comparison is always made with the value of the first cell of the run, not with that of
    // the row directly above.
    if (!Column()->DoCompareValuesForCellMerging(static_cast<TcxCustomGridRow*>(GridRecord()), properties, a,
                                                 static_cast<TcxCustomGridRow*>(next->GridRecord()), properties, b))
      break;
    merging_ = true;
    mergedCells_.push_back(other);
    other->merged_ = true;
    other->mergingCell_ = this;
    // An expanded row may be the last of a run but not lie inside it, so the check comes after the
    // cell has been added.
    if (next->Expanded()) break;
  }
  if (merging_) {
    // The merging cell reaches down to the bottom of its last merged cell.
    TRect r = Bounds;
    r.Bottom = mergedCells_.back()->Bounds.Bottom;
    TcxGridTableDataCellViewInfo::CalculateAt(r.Left, r.Top, r.Width(), r.Height());
  }
}

// If no collecting painter is found, or it does not accept the rectangle, the border is drawn here
// at once.
void TcxGridDataCellPainter::PaintBorderSide(TcxBorder side) {
  // The table painter draws all cell borders at the end in one call.
  if (TcxGridTablePainter* painter = CollectingPainter(static_cast<TcxGridDataCellViewInfo*>(ViewInfo())->GridView()))
    if (painter->AddGridLine(ViewInfo()->GetSideBorderRect(side))) return;
  TcxGridTableDataCellPainter::PaintBorderSide(side);
}

// ---- data rows -----------------------------------------------------------------------------------------------------

TcxGridDataRowViewInfo::TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                               TcxCustomGridRecord* record)
    : TcxCustomGridRowViewInfo(recordsViewInfo, record) {
  // One slot for each header item, all null at first, so that index i is the i-th visible column.
  // The number is fixed for the life of the row, and a view without a header gives a row without
  // cells.
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  cells_.assign(size_t(header ? header->GetItemViewInfoCount() : 0), nullptr);
}

TcxGridDataRowViewInfo::~TcxGridDataRowViewInfo() {
  for (TcxGridDataCellViewInfo* cell : cells_) delete cell;
  delete preview_;
}

bool TcxGridDataRowViewInfo::HasPreview() { return GridTableView()->Preview()->Active(); }

// Measuring the preview is put off until its height is first needed, and it creates preview_ as a
// side effect. A row with no cache entry, for instance one whose record index is negative,
// remembers the height in previewHeight_, where a negative value means not measured yet.
Integer TcxGridDataRowViewInfo::PreviewHeight() {
  if (!HasPreview()) return 0;
  if (!preview_) preview_ = new TcxGridPreviewCellViewInfo(this, GridTableView()->Preview()->Column());
  // A row of the data keeps its preview height in its cache entry across layouts.
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->ViewInfoCache());
  auto* item = cache && GridRecord() && GridRecord()->Index() >= 0
                   ? dynamic_cast<TcxGridTableViewInfoCacheItem*>(cache->Item(GridRecord()->Index()))
                   : nullptr;
  if (!item) {
    if (previewHeight_ < 0) previewHeight_ = preview_->CalculateHeight();
    return previewHeight_;
  }
  if (!item->IsPreviewHeightAssigned) item->SetPreviewHeight(preview_->CalculateHeight());
  return item->PreviewHeight;
}

TcxGridColumnHeaderViewInfo* TcxGridDataRowViewInfo::HeaderCell(Integer index) {
  return TableViewInfo()->HeaderViewInfo()->GetItemViewInfo(index);
}

// Creates the cell on first use, so a call on a column out of view makes a cell as well.
// ExistingCell is the one to use where that is not wanted. An index out of range throws.
TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::Cell(Integer i) {
  TcxGridDataCellViewInfo*& cell = cells_.at(size_t(i));
  if (!cell) cell = new TcxGridDataCellViewInfo(this, GridTableView()->GetVisibleColumn(i));
  return cell;
}

bool TcxGridDataRowViewInfo::HasVariableHeight() { return RowsViewInfo()->HasVariableRecordHeight(); }

// With variable heights the tallest cell decides, but the common height stays the lower limit
// unless OnGetCellHeight is set. For a common height of 21 and cells of 15 with a line of 1, the
// row's data part is 21 without the handler and 16 with it. Preview and bottom parts are added on
// top.
Integer TcxGridDataRowViewInfo::CalculateHeight() {
  Integer h = RowsViewInfo()->DataRowHeight();
  if (HasVariableHeight()) {
    Integer cellsHeight = 0;
    for (Integer i = 0; i < CellCount(); ++i) cellsHeight = std::max(cellsHeight, Cell(i)->CalculateHeight());
    cellsHeight = RowsViewInfo()->AddHorzGridLineWidth(cellsHeight);
    h = GridTableView()->OnGetCellHeight ? cellsHeight : std::max(cellsHeight, h);
  }
  return h + PreviewHeight() + GetBottomPartsHeight();
}

Integer TcxGridDataRowViewInfo::GetCellLeft(Integer index) { return HeaderCell(index)->GetRealLeft(); }

Integer TcxGridDataRowViewInfo::GetCellWidth(Integer index) { return HeaderCell(index)->RealWidth(); }

bool TcxGridDataRowViewInfo::IsColumnVisible(Integer index) { return HeaderCell(index)->Visible; }

void TcxGridDataRowViewInfo::CalculateCell(Integer index) {
  TcxGridDataCellViewInfo* cell = Cell(index);
  cell->ResetCalculated();
  TcxGridTableViewInfo* info = TableViewInfo();
  // The horizontal place comes from the column header, so cells stay in line with it. The table
  // view info may give a column its own top offset and height within the row's cell height.
  cell->CalculateAt(GetCellLeft(index), cellsAreaBounds_.Top + info->GetCellTopOffset(index, cellHeight_),
                    GetCellWidth(index), info->GetCellHeight(index, cellHeight_));
}

void TcxGridDataRowViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomGridRowViewInfo::CalculateAt(left, top, width, height);
  // Starts as the row's content without footers and separator; the preview then takes its share.
  // With a content height of 60 and a preview of 20, the cells get 20 to 60 if the preview is on
  // top, and 0 to 40 otherwise.
  cellsAreaBounds_ = TRect(GetFocusAreaLeft(), Bounds.Top, GetFocusAreaLeft() + GetFocusAreaWidth(),
                           Bounds.Top + GetRowContentHeight());
  // This call also creates the preview cell when the preview is active, which is why preview_ is
  // tested after it and not before.
  const Integer previewHeight = PreviewHeight();
  if (preview_) {
    const bool atTop = GridTableView()->Preview()->Place() == ppTop;
    if (atTop)
      cellsAreaBounds_.Top += previewHeight;
    else
      cellsAreaBounds_.Bottom -= previewHeight;
    preview_->ResetCalculated();
    preview_->CalculateAt(cellsAreaBounds_.Left, atTop ? Bounds.Top : cellsAreaBounds_.Bottom, GetFocusAreaWidth(),
                          previewHeight);
  }
  // Rows of variable height stretch the cells to whatever area is left. Other rows use the common
  // height without measuring any cell.
  cellHeight_ = HasVariableHeight() ? cellsAreaBounds_.Height() : RowsViewInfo()->RawDataRowHeight();
  for (Integer i = 0; i < CellCount(); ++i) {
    if (IsColumnVisible(i)) {
      CalculateCell(i);
    } else if (cells_[size_t(i)]) {
      // Cells are held only for columns in view, which limits their number in wide grids. The slot
      // is set to null because other methods test it.
      delete cells_[size_t(i)];
      cells_[size_t(i)] = nullptr;
    }
  }
}

// Moves the row's parts without a new layout. The area is shifted before the loop, because
// CalculateCell places entering cells relative to it. Visibility and left edge come from the
// header, so the header must already have been moved when a horizontal shift gets here.
void TcxGridDataRowViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRowViewInfo::OffsetBounds(dx, dy);
  cellsAreaBounds_ = ShiftedRect(cellsAreaBounds_, dx, dy);
  if (preview_ && preview_->Calculated()) preview_->OffsetBounds(dx, dy);
  for (Integer i = 0; i < CellCount(); ++i) {
    TcxGridDataCellViewInfo*& cell = cells_[size_t(i)];
    if (cell && cell->Calculated()) cell->OffsetBounds(dx, dy);
    // A vertical move does not change which columns are in view, so the check on them is skipped.
    if (dx == 0) continue;
    // Columns that leave the view lose their cells; those that enter get them.
    if (!IsColumnVisible(i)) {
      delete cell;
      cell = nullptr;
    } else if (!cell || !cell->Calculated()) {
      CalculateCell(i);
    }
  }
}

// A merging cell reaches below its row, so the area the row really covers can be taller than
// Bounds.
TRect TcxGridDataRowViewInfo::GetVisibleBounds() {
  TRect r = Bounds;
  for (TcxGridDataCellViewInfo* cell : cells_)
    if (cell && cell->Merging()) r.Bottom = std::max(r.Bottom, cell->Bounds.Bottom);
  return r;
}

TcxCustomGridHitTest* TcxGridDataRowViewInfo::GetHitTest(const TPoint& p) {
  if (!IsVisibleForHitTest() || !Bounds.Contains(p)) return nullptr;
  // Right of the indents the cells are asked first, then the preview if it has a height. What
  // neither of them claims goes on to the row base with its footers, indents and the record's own
  // test.
  if (p.X >= GetContentLeft()) {
    for (TcxGridDataCellViewInfo* cell : cells_)
      if (cell && cell->Calculated())
        if (TcxCustomGridHitTest* h = cell->GetHitTest(p)) return h;
    if (preview_ && preview_->Calculated() && preview_->Bounds.Height() > 0)
      if (TcxCustomGridHitTest* h = preview_->GetHitTest(p)) return h;
  }
  return TcxCustomGridRowViewInfo::GetHitTest(p);
}

bool TcxGridDataRowViewInfo::CanSize() {
  return GridTableView()->GetOptionsCustomize()->DataRowSizing() && TableViewInfo()->SupportsRowHeightOptions();
}

void TcxGridDataRowViewInfo::SetRowHeight(Integer height) {
  // The data row height option holds the cells' height: the row's other parts come off.
  const Integer value = height - GetNonDataHeight() - PreviewHeight();
  // For a row of 60 with other parts of 10 and a preview of 15, the option becomes 35. It holds
  // for the data rows of the view, not for this row alone, and is left untouched if the height has
  // not changed.
  if (height != Bounds.Height()) GridTableView()->GetOptionsView()->SetDataRowHeight(value);
}

Integer TcxGridDataRowViewInfo::CheckRowHeight(Integer height) {
  const Integer other = GetNonDataHeight() + PreviewHeight();
  const auto& minimum = GridTableView()->GetOptionsView()->MinDataRowHeight;
  // The lower limit of 1 matters because an option value of 0 would mean an automatic height. With
  // a height of 30, other parts of 25 and a minimum of 18, the content is raised from 5 to 18 and
  // the result is 43.
  const Integer content = std::max<Integer>({height - other, 1, minimum ? minimum() : 1});
  return content + other;
}

// Can return null even for a valid column, as a column out of view has no cell and none is created
// here. The preview's column is compared first, since its cell is not in the list.
TcxGridTableDataCellViewInfo* TcxGridDataRowViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* item) {
  if (!item) return nullptr;
  if (preview_ && item == preview_->Item()) return preview_;
  const Integer i = item->VisibleIndex();
  return i >= 0 && i < CellCount() ? cells_[size_t(i)] : nullptr;
}

void TcxGridDataRowViewInfo::GetItemCellBounds(TcxCustomGridTableItem* item, TRect& r) {
  TcxGridTableDataCellViewInfo* cell = GetCellViewInfoByItem(item);
  r = cell ? cell->Bounds : TRect();
}

void TcxGridDataRowViewInfo::PostCalculate() {
  for (TcxGridDataCellViewInfo* cell : cells_)
    if (cell && cell->Calculated()) cell->CalculateMerging();
}

// Undoes merging marks only; the merging cells keep their stretched bounds until they are laid out
// again.
void TcxGridDataRowViewInfo::Refresh() {
  for (TcxGridDataCellViewInfo* cell : cells_)
    if (cell) cell->ResetMerging();
}

TcxCustomGridCellPainterClass TcxGridDataRowViewInfo::GetPainterClass() {
  return TcxGridDataRowPainter::StaticClass();
}

void TcxGridDataRowPainter::DrawCells() {
  auto* row = static_cast<TcxGridDataRowViewInfo*>(Row());
  TcxCanvas* canvas = Canvas();
  TcxRegion* saved = canvas->CopyClipRegion();
  // Brings back the clip region on every way out, including the early return for a row without
  // columns.
  Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
  if (row->CellCount() == 0) {
    // Without visible columns the row shows its empty cells area in its content params.
    TcxStyleParams params;
    row->GridTableView()->GetStyles()->GetContentParams(row->GridRecord(), nullptr, params);
    canvas->FillRectColor(row->CellsAreaBounds(), params.Color);
    return;
  }
  TcxGridTableViewInfo* info = row->TableViewInfo();
  for (Integer i = 0; i < row->CellCount(); ++i) {
    TcxGridDataCellViewInfo* cell = row->ExistingCell(i);
    if (!cell || !cell->Calculated()) continue;
    // An empty rectangle means that this column needs no clipping, not that nothing of it is
    // visible.
    const TRect clip = info->GetCellClipArea(i);
    if (clip.IsEmpty()) {
      cell->Paint(canvas);
      continue;
    }
    // The region is saved for each clipped cell, as the intersections would otherwise add up and
    // cut off the cells after it.
    TcxRegion* before = canvas->CopyClipRegion();
    canvas->IntersectClip(clip);
    cell->Paint(canvas);
    canvas->ApplyClipRegion(before, roSet, true);
  }
  if (TcxGridPreviewCellViewInfo* preview = row->PreviewViewInfo())
    if (preview->Calculated() && preview->Bounds.Height() > 0) preview->Paint(canvas);
}

// ---- preview ---------------------------------------------------------------------------------------------------

Integer TcxGridPreviewCellViewInfo::CalculateWidth() { return Row()->GetFocusAreaWidth(); }

// With automatic height the wrapped text counts, with one line as the least and MaxLineCount as
// the most. For a line height of 13, five lines of text and a maximum of 3, the result is 39 + 4 =
// 43, plus the grid line. Without automatic height the maximum itself sets the height, and a
// maximum of 0 hides the preview.
Integer TcxGridPreviewCellViewInfo::CalculateHeight() {
  TcxGridPreview* preview = Row()->GridTableView()->Preview();
  // Has to come first, because the font in Params is read right after it.
  EnsureTextAndParams();
  TcxCanvas* canvas = RowsCanvas(GridViewInfo());
  const Integer line = canvas->MeasureFontHeight(Params.Font);
  Integer h;
  if (preview->AutoHeight()) {
    // At least 1 wide, so that large indents in a narrow row do not hand a zero or negative width
    // to the text measurement.
    TRect r(0, 0, std::max<Integer>(CalculateWidth() - preview->LeftIndent() - preview->RightIndent(), 1), 0);
    if (Params.Font) canvas->ApplyFont(Params.Font);
    canvas->MeasureTextRect(GetText(), r, ctfLeft | ctfTop | ctfWordBreak);
    h = std::max(r.Height(), line);
    if (preview->MaxLineCount() > 0) h = std::min(h, preview->MaxLineCount() * line);
    h += 4;
  } else {
    h = preview->MaxLineCount() > 0 ? preview->MaxLineCount() * line + 4 : 0;
  }
  // A height of 0 stays 0; adding the grid line would leave a stray strip in rows without a
  // preview.
  return h != 0 ? Row()->RowsViewInfo()->AddHorzGridLineWidth(h) : 0;
}

TBitmap* TcxGridPreviewCellViewInfo::GetBackgroundBitmap() {
  TBitmap* b = Row()->GridTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbPreview);
  return b && !b->Empty() ? b : nullptr;
}

TcxBorders TcxGridPreviewCellViewInfo::GetBorders() { return Row()->GetCellBorders(true); }

TRect TcxGridPreviewCellViewInfo::GetTextAreaBounds() {
  TRect r = GrowRect(TcxGridDataCellViewInfo::GetTextAreaBounds(), 2, 0);
  r.Left += Row()->GridTableView()->Preview()->LeftIndent();
  r.Right -= Row()->GridTableView()->Preview()->RightIndent();
  return r;
}

bool TcxGridPreviewCellViewInfo::IsAutoHeight() { return Row()->GridTableView()->Preview()->AutoHeight(); }

void TcxGridPreviewCellViewInfo::GetEditorContentMargins(TRect& margins) {
  TcxGridPreview* preview = Row()->GridTableView()->Preview();
  margins = TRect(preview->LeftIndent() - 1, 1, preview->RightIndent() - 1, 1);
}

Integer TcxGridPreviewCellViewInfo::GetMaxLineCount() { return Row()->GridTableView()->Preview()->MaxLineCount(); }

// ---- the new item row ---------------------------------------------------------------------------------------------

bool TcxGridNewItemRowViewInfo::ShowsInfoText() { return !(GridRecord() && GridRecord()->Focused()); }

// The hint text is shown as long as the row's record is not focused. Once it has the focus, the
// text is empty and the painter draws the cells instead.
TSharedString TcxGridNewItemRowViewInfo::GetText() {
  return ShowsInfoText() ? GridTableView()->GetOptionsView()->NewItemRowInfoText() : String();
}

TRect TcxGridNewItemRowViewInfo::GetTextAreaBounds() {
  // Centred in the part of the row that is scrolled into view.
  TRect r;
  GetContentAreaBounds(r);
  // For a row content from -50 to 750 and a scroll area from 0 to 300 the text gets 0 to 300. If
  // the data ends before the area does, the right edge stays at the data's end.
  const TRect visible = TableViewInfo()->HorzScrollArea();
  r.Left = visible.Left;
  r.Right = std::min(r.Right, visible.Right);
  return r;
}

void TcxGridNewItemRowViewInfo::GetViewParams(TcxStyleParams& params) {
  TcxGridCellPos pos(GridRecord(), nullptr);
  GridTableView()->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsNewItemRowInfoText, GridRecord(), nullptr,
                                                  params);
}

// Counting the separator here keeps it out of the row's content height, so cells and hint text end
// above it.
Integer TcxGridNewItemRowViewInfo::GetBottomPartsHeight() {
  return TcxGridDataRowViewInfo::GetBottomPartsHeight() + GridTableView()->GetOptionsView()->NewItemRowSeparatorWidth();
}

// Uses the common data row height alone, without measuring cells or a preview, so CalculateConsts
// has to run before it. The result is kept, with 0 meaning not computed yet.
Integer TcxGridNewItemRowViewInfo::CalculateHeight() {
  if (height_ == 0) height_ = RowsViewInfo()->DataRowHeight() + GetBottomPartsHeight();
  return height_;
}

Integer TcxGridNewItemRowViewInfo::GetCellLeft(Integer index) {
  TcxGridColumnHeaderViewInfo* header = HeaderCell(index);
  return header->Bounds.Left + header->Overlap();
}

Integer TcxGridNewItemRowViewInfo::GetCellWidth(Integer index) { return HeaderCell(index)->GetDisplayWidth(); }

TRect TcxGridNewItemRowViewInfo::GetNewItemSeparatorBounds() {
  TRect r = Bounds;
  r.Top = r.Bottom - GridTableView()->GetOptionsView()->NewItemRowSeparatorWidth();
  return r;
}

TcxCustomGridCellPainterClass TcxGridNewItemRowViewInfo::GetPainterClass() {
  return TcxGridNewItemRowPainter::StaticClass();
}

void TcxGridNewItemRowPainter::DrawCells() {
  if (!static_cast<TcxGridNewItemRowViewInfo*>(Row())->ShowsInfoText()) TcxGridDataRowPainter::DrawCells();
}

// The background goes on first, then the usual row parts, and the hint text last so that nothing
// covers it. DrawCells paints no cells in this state.
void TcxGridNewItemRowPainter::PaintRow() {
  auto* row = static_cast<TcxGridNewItemRowViewInfo*>(Row());
  if (row->ShowsInfoText()) {
    TRect content;
    row->GetContentAreaBounds(content);
    Canvas()->FillRectColor(content, row->Params.Color);
  }
  TcxGridDataRowPainter::PaintRow();
  if (row->ShowsInfoText()) DrawText();
  TcxGridTableView* view = row->GridTableView();
  const TRect separator = row->GetNewItemSeparatorBounds();
  // The separator is drawn as a header without text. A separator width of 0 gives an empty
  // rectangle and nothing is drawn.
  if (!separator.IsEmpty())
    row->GridViewInfo()->GetLookAndFeelPainter()->PaintHeader(
        Canvas(), separator, separator, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false,
        String(), nullptr, clBtnText, view->GetOptionsView()->GetNewItemRowSeparatorColor());
}

// ---- group rows -----------------------------------------------------------------------------------------------------

TcxGridGroupCellViewInfo::TcxGridGroupCellViewInfo(TcxGridGroupRowViewInfo* row) : TcxGridTableCellViewInfo(row) {}

TcxGridGroupRowViewInfo* TcxGridGroupCellViewInfo::Row() const {
  return static_cast<TcxGridGroupRowViewInfo*>(RecordViewInfo());
}

TSharedString TcxGridGroupCellViewInfo::GetText() {
  TcxGridGroupRow* row = Row()->GroupRow();
  String text = row->GetGroupText();
  // A grouping column freed by a handler while the view lays out (with its view, or alone)
  // shows the text as it is, asking no handler.
  TcxGridColumn* column = row->GetGroupedColumn();
  if (column && !column->IsFreed()) column->DoGetDisplayText(row, text);
  return text;
}

// An expandable row keeps the first indent width free for its expand button, the same width that
// GetExpandButtonAreaBounds allows.
TRect TcxGridGroupCellViewInfo::GetTextAreaBounds() {
  TRect r = TcxGridTableCellViewInfo::GetTextAreaBounds();
  if (Row()->GroupRow()->GetExpandable()) r.Left += Row()->TableViewInfo()->LevelIndent();
  return r;
}

TcxAlignmentVert TcxGridGroupCellViewInfo::GetAlignmentVert() { return Row()->IsOffice11() ? vaBottom : vaCenter; }

// Selection takes precedence over the group style, and a selected row is styled differently while
// the selection is not active.
void TcxGridGroupCellViewInfo::GetViewParams(TcxStyleParams& params) {
  if (Selected()) {
    TcxGridCellPos pos(GridRecord(), nullptr);
    TableView()->TableStyles()->ResolveViewParams(TableView()->IsSelectionActive(GridRecord())
                                                      ? TcxCustomGridTableViewStyles::vsSelection
                                                      : TcxCustomGridTableViewStyles::vsInactive,
                                                  &pos, nullptr, params);
  } else {
    Row()->GridTableView()->GetStyles()->GetGroupParams(GridRecord(), -1, params);
  }
}

// In the grsOffice11 style the bottom border is there whatever grid lines are set, with its own
// width and colour from the two methods below.
TcxBorders TcxGridGroupCellViewInfo::GetBorders() {
  TcxBorders borders = Row()->TableViewInfo()->GetCellBorders(true);
  if (Row()->IsOffice11()) borders.Include(bBottom);
  return borders;
}

Integer TcxGridGroupCellViewInfo::GetBorderWidth(TcxBorder side) {
  if (side == bBottom && Row()->IsOffice11()) return Row()->RowsViewInfo()->GetGroupRowExtraHeight();
  return Row()->TableViewInfo()->GetGridLineWidth();
}

TColor TcxGridGroupCellViewInfo::GetBorderColor(TcxBorder side) {
  if (side == bBottom && Row()->IsOffice11()) return Office11GroupLineColor;
  return Row()->TableViewInfo()->GetGridLineColor();
}

TRect TcxGridGroupCellViewInfo::GetSideBorderRect(TcxBorder side) {
  TRect r = TcxGridTableCellViewInfo::GetSideBorderRect(side);
  // Under an expanded standard group the line starts right of the expand button's indent.
  if (side == bBottom && !Row()->IsOffice11() && Row()->Expanded()) r.Left = Bounds.Left + Row()->TableViewInfo()->LevelIndent();
  return r;
}

TBitmap* TcxGridGroupCellViewInfo::GetBackgroundBitmap() {
  TBitmap* b = Row()->GridTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroup);
  return b && !b->Empty() ? b : nullptr;
}

bool TcxGridGroupCellViewInfo::HasCustomDraw() { return Row()->GridTableView()->HasCustomDrawGroupCell(); }

bool TcxGridGroupCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  bool done = false;
  Row()->GridTableView()->DoCustomDrawGroupCell(canvas, this, done);
  return done;
}

TcxCustomGridCellPainterClass TcxGridGroupCellViewInfo::GetPainterClass() {
  return TcxGridGroupCellPainter::StaticClass();
}

// Fills the piece that GetSideBorderRect leaves out under an expanded standard group. With the
// cell at 40 and an indent of 20, the line starts at 60 and 40 to 60 is filled here. The full line
// is taken from the base class, because the cell's own method has already cut this piece off.
void TcxGridGroupCellPainter::DrawBorders() {
  TcxCustomGridCellPainter::DrawBorders();
  auto* cell = static_cast<TcxGridGroupCellViewInfo*>(ViewInfo());
  TcxGridGroupRowViewInfo* row = cell->Row();
  if (!cell->Borders.Contains(bBottom) || row->IsOffice11() || !row->Expanded()) return;
  // The part of the bottom line under the expand button takes the group's colour.
  TRect r = cell->TcxCustomGridCellViewInfo::GetSideBorderRect(bBottom);
  r.Right = cell->Bounds.Left + row->TableViewInfo()->LevelIndent();
  if (cell->HasBackgroundBitmap())
    DrawBackgroundBitmap(Canvas(), r);
  else
    Canvas()->FillRectColor(r, row->TableViewInfo()->GetGroupLevelColor(row->Level()));
}

TcxGridGroupRowViewInfo::TcxGridGroupRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                 TcxCustomGridRecord* record)
    : TcxCustomGridRowViewInfo(recordsViewInfo, record), cell_(new TcxGridGroupCellViewInfo(this)) {}

TcxGridGroupRowViewInfo::~TcxGridGroupRowViewInfo() { delete cell_; }

bool TcxGridGroupRowViewInfo::IsOffice11() const {
  return GridTableView()->GetOptionsView()->GroupRowStyle() == grsOffice11;
}

Integer TcxGridGroupRowViewInfo::CalculateHeight() {
  Integer h = RowsViewInfo()->GroupRowHeight();
  // Calls the base class method on purpose: the rows layout's own version also depends on the data
  // row height option, which should not stop group rows from being sized by their own font. A set
  // group row height switches this off.
  if (RowsViewInfo()->TcxCustomGridRecordsViewInfo::HasVariableRecordHeight() && GridTableView()->GetOptionsView()->GroupRowHeight() == 0) {
    cell_->EnsureTextAndParams();
    h = RowsViewInfo()->CalculateGroupRowHeight(false, cell_->Params);
  }
  return h + GetBottomPartsHeight();
}

void TcxGridGroupRowViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  TcxCustomGridRowViewInfo::CalculateAt(left, top, width, height);
  cell_->ResetCalculated();
  // The cell begins after the indents of the outer groups and has the content height, so it ends
  // above footers and separator.
  cell_->CalculateAt(Bounds.Left + LevelIndentWidth(), Bounds.Top, Bounds.Width() - LevelIndentWidth(),
                     GetRowContentHeight());
}

void TcxGridGroupRowViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridRowViewInfo::OffsetBounds(dx, dy);
  cell_->OffsetBounds(dx, dy);
  ExpandButtonBounds = ShiftedRect(ExpandButtonBounds, dx, dy);
}

void TcxGridGroupRowViewInfo::GetExpandButtonAreaBounds(TRect& r) {
  r = cell_->ContentBounds();
  r.Right = std::min(r.Right, r.Left + TableViewInfo()->LevelIndent());
}

void TcxGridGroupRowViewInfo::CalculateExpandButtonBounds(TRect& r) {
  TRect area = cell_->ContentBounds();
  if (IsOffice11()) {
    // Beside the bottom-aligned text: its line is the text height + 4 above the content bottom.
    TcxCanvas* canvas = RowsCanvas(GridViewInfo());
    // With the content bottom at 36 and a font of 13, the area starts at 19, and a button of 9
    // then sits at (19 + 36 - 9) / 2 = 23. The font is read from the cell's Params, which must
    // have been filled by then.
    area.Top = area.Bottom - (canvas->MeasureFontHeight(cell_->Params.Font) + 4);
  }
  r = ExpandButtonSquare(area);
}

// Ends at the cell's content instead of the row's content, which keeps the rectangle off the
// bottom border, whose width depends on the group row style.
void TcxGridGroupRowViewInfo::GetFocusRectBounds(TRect& r) {
  TcxCustomGridRowViewInfo::GetFocusRectBounds(r);
  r.Bottom = cell_->ContentBounds().Bottom;
}

TRect TcxGridGroupRowViewInfo::GetSeparatorBounds() {
  TRect r = TcxCustomGridRowViewInfo::GetSeparatorBounds();
  // The rows of an expanded group are indented by one more level, so the separator starts there as
  // well. PaintSeparator fills the piece left free.
  if (Expanded()) r.Left += TableViewInfo()->LevelIndent();
  return r;
}

// A collapsed group has no last row on show that could carry its footer, so the group row shows it
// itself at index 0. The base class gives no footer for that index in this mode.
bool TcxGridGroupRowViewInfo::HasFooter(Integer index) {
  if (index == 0 && GridTableView()->GetOptionsView()->GroupFooters() == gfAlwaysVisible && !Expanded()) return true;
  return TcxCustomGridRowViewInfo::HasFooter(index);
}

bool TcxGridGroupRowViewInfo::CanSize() { return GridTableView()->GetOptionsCustomize()->GroupRowSizing(); }

void TcxGridGroupRowViewInfo::SetRowHeight(Integer height) {
  const Integer value = height - GetNonDataHeight();
  if (height != Bounds.Height()) GridTableView()->GetOptionsView()->SetGroupRowHeight(value);
}

// Works like the data row's version but without a preview. The limit of 1 keeps the option from
// becoming 0, which would mean the default height.
Integer TcxGridGroupRowViewInfo::CheckRowHeight(Integer height) {
  const Integer other = GetNonDataHeight();
  const auto& minimum = GridTableView()->GetOptionsView()->MinGroupRowHeight;
  const Integer content = std::max<Integer>({height - other, 1, minimum ? minimum() : 1});
  return content + other;
}

TcxCustomGridHitTest* TcxGridGroupRowViewInfo::GetHitTest(const TPoint& p) {
  return TcxCustomGridRowViewInfo::GetHitTest(p);
}

TcxCustomGridCellPainterClass TcxGridGroupRowViewInfo::GetPainterClass() {
  return TcxGridGroupRowPainter::StaticClass();
}

void TcxGridGroupRowPainter::DrawCells() {
  static_cast<TcxGridGroupRowViewInfo*>(Row())->GroupCell()->Paint(Canvas());
}

void TcxGridGroupRowPainter::PaintSeparator() {
  auto* row = static_cast<TcxGridGroupRowViewInfo*>(Row());
  // Left of the separator of an expanded group: the indent of the group's own level.
  if (row->Expanded()) {
    // Takes the base class rectangle, which is not yet moved right for the expanded group, and
    // keeps its first indent width. Together with the separator drawn below it covers the full
    // width without a gap.
    TRect left = row->TcxCustomGridRowViewInfo::GetSeparatorBounds();
    left.Right = left.Left + row->TableViewInfo()->LevelIndent();
    if (!left.IsEmpty()) Canvas()->FillRectColor(left, row->TableViewInfo()->GetGroupLevelColor(row->Level()));
  }
  TcxCustomGridRowPainter::PaintSeparator();
}

void RegisterGridRowPainters() {
  RegisterGridCellPainter<TcxCustomGridRowPainter>();
  RegisterGridCellPainter<TcxGridDataRowPainter>();
  RegisterGridCellPainter<TcxGridGroupRowPainter>();
  RegisterGridCellPainter<TcxGridDataCellPainter>();
  RegisterGridCellPainter<TcxGridGroupCellPainter>();
  RegisterGridCellPainter<TcxGridNewItemRowPainter>();
  RegisterGridCellPainter<TcxGridMasterDataRowPainter>();
  RegisterGridCellPainter<TcxGridExpandButtonCellPainter>();
  // Ties the painter class that TcxGridRowsViewInfo::GetPainterClass returns to a function that
  // creates such a painter. The object is made with new and handed over to the caller.
  RegisterGridRecordsPainterFactory(TcxGridRowsPainter::StaticClass(), [](TcxCanvas* c, TcxCustomGridRecordsViewInfo* v) {
    return new TcxGridRowsPainter(c, v);
  });
}

}  // namespace korvan
