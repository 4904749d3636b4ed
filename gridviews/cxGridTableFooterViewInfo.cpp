// Footers, group footers and the indicator of the table view (unit cxGridTableView): the
// footer part below the rows with one cell per column, the group footers that close groups
// under their last rows, the indicator column with its header, row and footer items, and
// their painters.
#include <algorithm>

#include "foundation/cxLookAndFeelPainters.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCustomizationForm.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "rtl/SysUtils.h"

namespace korvan {

// Lays out, measures and paints the summary strips of a table and the marker column beside its
// rows. Footer cells take their horizontal place from the header's cells, so the header has to be
// laid out first. A row's group footers reuse the same layout with an indent and a group level,
// and differ in where the summary text comes from. The indicator builds its header and footer
// items when it is laid out itself, while row items are added and placed row by row. Painters read
// bounds, parameters and state from the view infos and leave the drawing to the look-and-feel
// painter.
KORVAN_IMPLEMENT_CLASS(TcxGridFooterCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFooterViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridRowFooterCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridRowFooterViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridRowFootersViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridIndicatorItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorHeaderItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorRowItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorFooterItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridFooterPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridFooterCellPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorHeaderItemPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorRowItemPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorFooterItemPainter)

namespace {

const TcxResourceStringRec scxGridQuickCustomizationHint{"scxGridQuickCustomizationHint",
                                                          "Click here to select visible columns"};

// An empty bitmap counts as none, so the callers have a single null test to make before they fall
// back to a plain colour.
TBitmap* ViewBitmap(TcxGridTableView* view, Integer index) {
  TBitmap* b = view->GetBackgroundBitmaps()->GetBitmap(index);
  return b && !b->Empty() ? b : nullptr;
}

}  // namespace

// ---- footer cells ------------------------------------------------------------------------------------

TcxGridFooterViewInfo* TcxGridFooterCellViewInfo::Footer() const {
  return static_cast<TcxGridFooterViewInfo*>(Container());
}

Integer TcxGridFooterCellViewInfo::GetCellFrameWidth() {
  return GridViewInfo()->GetLookAndFeelPainter()->FooterCellFrameWidth();
}

// The spacing added here is what CalculateCell later takes off the laid-out cell. With a text
// height of 17 and a spacing of 1 the cell asks for 19, and after shrinking by 1 on each side it
// is 17 high again.
Integer TcxGridFooterCellViewInfo::CalculateHeight() {
  return TcxGridColumnHeaderViewInfo::CalculateHeight() +
         2 * GridViewInfo()->GetLookAndFeelPainter()->FooterCellSpacing();
}

Integer TcxGridFooterCellViewInfo::GetPreferredWidth() {
  // The text and font have to be ready before the width is measured from them.
  EnsureTextAndParams();
  // Names the grid's general cell class on purpose: the column header's own preferred width is
  // passed over, and the footer's spacing is added on both sides instead.
  return TcxCustomGridViewCellViewInfo::GetPreferredWidth() +
         2 * GridViewInfo()->GetLookAndFeelPainter()->FooterCellSpacing();
}

// The cell inherits from the column header; this empty override keeps the header's areas from
// being set up in a footer cell.
void TcxGridFooterCellViewInfo::CalculateAreas() {}

bool TcxGridFooterCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  // A freed column's cell, or one whose column's handler freed the column or the view, is drawn
  // plainly.
  bool done = false;
  if (Column()->IsFreed()) return done;
  Column()->DoCustomDrawFooterCell(canvas, this, done);
  // The column's handler goes first, and the view's handler gets its turn when the column's has
  // left done false. The column is asked again whether it is freed because the handler just called
  // may have changed the answer.
  if (!done && !Column()->IsFreed()) TableView()->DoCustomDrawFooterCell(canvas, this, done);
  return done;
}

bool TcxGridFooterCellViewInfo::HasCustomDraw() {
  return bool(Column()->OnCustomDrawFooterCell) || TableView()->HasCustomDrawFooterCell();
}

TAlignment TcxGridFooterCellViewInfo::GetAlignmentHorz() { return Column()->GetFooterAlignmentHorz(); }

TBitmap* TcxGridFooterCellViewInfo::GetBackgroundBitmap() {
  return ViewBitmap(TableView(), TcxGridTableBackgroundBitmaps::bbFooter);
}

TcxCustomGridCellPainterClass TcxGridFooterCellViewInfo::GetPainterClass() {
  return TcxGridFooterCellPainter::StaticClass();
}

// Gives -1 both without a data controller and for a column that no footer summary item is linked
// to. GetText relies on this: any other index means that the data controller exists.
Integer TcxGridFooterCellViewInfo::GetSummaryItemIndex() {
  TcxCustomDataController* dc = TableView()->DataController();
  if (!dc) return -1;
  return dc->Summary()->FooterSummaryItems()->IndexOfItemLink(Column());
}

TSharedString TcxGridFooterCellViewInfo::GetText() {
  const Integer index = GetSummaryItemIndex();
  return index == -1 ? String() : TableView()->DataController()->Summary()->FooterSummaryDisplayText(index);
}

void TcxGridFooterCellViewInfo::GetViewParams(TcxStyleParams& params) {
  // No row and level -1 ask for the style of the view's footer; a group footer's cell passes its
  // row and group level instead.
  Column()->GetStyles()->GetFooterParams(nullptr, -1, params);
}

// ---- the footer -----------------------------------------------------------------------------------------

TcxGridColumnHeaderViewInfo* TcxGridFooterViewInfo::CreateItemViewInfo(TcxGridColumn* column) {
  return new TcxGridFooterCellViewInfo(this, column);
}

bool TcxGridFooterViewInfo::IsPartVisible() { return TableView()->GetOptionsView()->Footer(); }

bool TcxGridFooterViewInfo::IsMultiLine() {
  return TableView()->GetOptionsView()->FooterAutoHeight() && TableViewInfo()->SupportsRowHeightOptions();
}

// The order of the footer's own drawing and its cells is the look-and-feel's choice: cells come
// first unless it asks for a separate item pass.
bool TcxGridFooterViewInfo::PaintsItemsFirst() {
  return !GridViewInfo()->GetLookAndFeelPainter()->FooterItemPassNeeded();
}

Integer TcxGridFooterViewInfo::SeparatorWidth() {
  return HasSeparator() ? GridViewInfo()->GetLookAndFeelPainter()->FooterSeparatorWidth() : 0;
}

TcxBorders TcxGridFooterViewInfo::GetBorders() {
  TcxBorders result = GridViewInfo()->GetLookAndFeelPainter()->FooterFrameSides();
  // The separator is the top strip: it counts as part of the top border.
  if (SeparatorWidth() > 0) result.Include(bTop);
  return result;
}

// The separator adds to the top side even where the frame has no top edge. With a frame 1 wide and
// a separator of 2 the top border is 3 and the bottom 1; if the frame leaves out its top, the top
// border is 2. GetBorders has to name the top side in the same cases.
Integer TcxGridFooterViewInfo::GetBorderWidth(TcxBorder side) {
  TcxCustomLookAndFeelPainterClass painter = GridViewInfo()->GetLookAndFeelPainter();
  Integer w = painter->FooterFrameSides().Contains(side) ? painter->FooterFrameWidth() : 0;
  if (side == bTop) w += SeparatorWidth();
  return w;
}

Integer TcxGridFooterViewInfo::CalculateItemHeight() {
  // The fallback below reads Params.Font, so the footer's parameters have to be resolved by then.
  EnsureTextAndParams();
  Integer h = 0;
  // The tallest cell sets the height of every cell, which keeps the cells of one line level with
  // each other.
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) h = std::max(h, GetItemViewInfo(i)->CalculateHeight());
  // With no columns, or with cells that all report 0, the height comes from the footer's own font,
  // with the same frame and spacing a cell would add. An empty footer so keeps the height of one
  // line of text.
  if (h != 0) return h;
  TcxCustomLookAndFeelPainterClass painter = GridViewInfo()->GetLookAndFeelPainter();
  TcxCanvas* canvas = GetCanvas();
  return TcxGridColumnHeaderViewInfo::HeightForText(canvas->MeasureFontHeight(Params.Font), painter->FooterCellFrameWidth()) +
         2 * painter->FooterCellSpacing();
}

// The footer has as many lines as the header, so that each cell can sit under its column; without
// a header it has one.
Integer TcxGridFooterViewInfo::GetLineCount() {
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  return header ? header->GetLineCount() : 1;
}

// A hidden footer takes no height. Otherwise, with a top border of 3, two lines of 19 and a bottom
// border of 1, the result is 3 + 38 + 1 = 42.
Integer TcxGridFooterViewInfo::CalculateHeight() {
  if (!IsPartVisible()) return 0;
  return GetBorderWidth(bTop) + GetItemHeight() * GetLineCount() + GetBorderWidth(bBottom);
}

void TcxGridFooterViewInfo::GetViewParams(TcxStyleParams& params) {
  TableView()->GetStyles()->GetFooterParams(nullptr, nullptr, -1, params);
}

TBitmap* TcxGridFooterViewInfo::GetBackgroundBitmap() {
  return ViewBitmap(TableView(), TcxGridTableBackgroundBitmaps::bbFooter);
}

TcxCustomGridCellPainterClass TcxGridFooterViewInfo::GetPainterClass() { return TableViewInfo()->GetFooterPainterClass(); }

// Places one cell under its column's header cell. The header must exist and have its bounds;
// CalculateItems tests for it before coming here.
void TcxGridFooterViewInfo::CalculateCell(Integer index) {
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  TcxGridColumnHeaderViewInfo* headerCell = header->GetItemViewInfo(index);
  TcxGridColumnHeaderViewInfo* cell = GetItemViewInfo(index);
  const TRect area = GetItemsAreaBounds();
  const bool leftmost = cell->Column()->IsLeftmostInView();
  // The leftmost cell starts where the footer's items area starts, which for a group footer is
  // already indented. Other cells start at the header cell's left edge plus its overlap: 100 and
  // an overlap of 1 give 101.
  const Integer left = leftmost ? area.Left : headerCell->Bounds.Left + headerCell->Overlap();
  Integer width = headerCell->GetDisplayWidth();
  // The leftmost cell starts further right than its header cell, so it gives up the same amount of
  // width and its right edge stays under the header's. A display width of 100 with a left border
  // of 1 and an indent of 20 leaves 79.
  if (leftmost) width -= EffectiveBorderWidth(bLeft) + GetIndent();
  if (cell->Column()->IsRightmostInView()) width -= EffectiveBorderWidth(bRight);
  // A cell takes its column's lines at its band row's line offset, as the data cells do.
  const Integer linesHeight = GetItemHeight() * GetLineCount();
  TcxGridTableViewInfo* info = TableViewInfo();
  // The cell may still hold an earlier layout, so that state is dropped before new bounds are set.
  cell->ResetCalculated();
  // A column narrower than the border and indent taken off above would come out negative; the
  // width stops at 0.
  cell->CalculateAt(left, area.Top + info->GetCellTopOffset(index, linesHeight), std::max<Integer>(width, 0),
                    info->GetCellHeight(index, linesHeight));
  // The cell keeps the look-and-feel's spacing on every side.
  const Integer spacing = GridViewInfo()->GetLookAndFeelPainter()->FooterCellSpacing();
  if (spacing != 0) {
    cell->Bounds = GrowRect(cell->Bounds, -spacing, -spacing);
    // The bounds were changed after CalculateAt had finished, so what is derived from them has to
    // be worked out again.
    cell->AfterCalculateBounds();
  }
  cell->Visible = true;
}

void TcxGridFooterViewInfo::CalculateItems() {
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  // Without a header there are no column positions to follow, so no cell is laid out.
  if (!header) return;
  for (Integer i = 0; i < GetItemViewInfoCount() && i < header->GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* headerCell = header->GetItemViewInfo(i);
    // Visibility is judged by the header cell, because the footer cell may not have been laid out
    // or even created yet. A column out of view gets no layout, and a cell left from an earlier
    // layout is reset so that it does not stay at its old place.
    if (headerCell->CheckVisibility(headerCell->Bounds.Left, headerCell->Bounds.Width()))
      CalculateCell(i);
    else if (TcxGridColumnHeaderViewInfo* cell = ExistingItemViewInfo(i))
      cell->ResetCalculated();
  }
}

// Scrolls the footer without a full layout. The base call moves what is there, and the loop then
// deals with the columns that came into view or left it. Visibility is read from the header cells'
// current bounds, so the header has to be moved before the footer.
void TcxGridFooterViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxGridColumnContainerViewInfo::OffsetBounds(dx, dy);
  // A vertical move cannot change which columns are in view.
  if (dx == 0) return;
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  for (Integer i = 0; i < GetItemViewInfoCount() && i < header->GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* headerCell = header->GetItemViewInfo(i);
    TcxGridColumnHeaderViewInfo* cell = ExistingItemViewInfo(i);
    const bool shown = headerCell->CheckVisibility(headerCell->Bounds.Left, headerCell->Bounds.Width());
    if (!shown) {
      // The column has scrolled out, so its cell is no longer to count as laid out. There may be
      // no cell at all if the column was not shown before.
      if (cell) cell->ResetCalculated();
    } else if (!cell || !cell->Calculated()) {
      // The column has just come into view: its cell is placed afresh from the header. Cells
      // already calculated are left as the base call moved them.
      CalculateCell(i);
    }
  }
}

// Tells how wide the column must be for its summary to fit. An index out of range and a column
// without a summary give 0, so neither asks for any room. The edge columns get back the border
// that CalculateCell takes off: a preferred width of 60 with a left border of 1 makes 61.
Integer TcxGridFooterViewInfo::GetCellNaturalWidth(Integer index) {
  if (index < 0 || index >= GetItemViewInfoCount()) return 0;
  auto* cell = static_cast<TcxGridFooterCellViewInfo*>(GetItemViewInfo(index));
  // Tested before the width is measured, since an empty cell would still report its spacing.
  if (!cell->HasSummary()) return 0;
  Integer w = cell->GetPreferredWidth();
  if (cell->Column()->IsLeftmostInView()) w += EffectiveBorderWidth(bLeft);
  if (cell->Column()->IsRightmostInView()) w += EffectiveBorderWidth(bRight);
  return w;
}

// ---- group footers ---------------------------------------------------------------------------------------

TcxGridRowFooterViewInfo::TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* container, Integer index)
    : TcxGridFooterViewInfo(container->RowViewInfo()->GridViewInfo()), container_(container), index_(index) {
  // Called in this constructor's body, once container_ and index_ are set and virtual calls reach
  // this class's overrides. From the base constructor neither would hold.
  InitItems();
}

TcxCustomGridRowViewInfo* TcxGridRowFooterViewInfo::RowViewInfo() const { return container_->RowViewInfo(); }

// The level of the group whose summaries this footer shows. For a row at level 2, footers 0, 1 and
// 2 stand for levels 2, 1 and 0; with gfVisibleWhenExpanded each is one less, that is 1, 0 and -1.
// Callers must expect the negative value, as GetSummaryItemIndex does.
Integer TcxGridRowFooterViewInfo::GroupLevel() {
  Integer level = RowViewInfo()->Level() - index_;
  if (TableView()->GetOptionsView()->GroupFooters() == gfVisibleWhenExpanded) --level;
  return level;
}

// Uses the row's level less the footer's index, without the step down that GroupLevel makes for
// gfVisibleWhenExpanded. Footers further out thus have a smaller level to indent by.
Integer TcxGridRowFooterViewInfo::GetIndent() {
  return TableViewInfo()->GetVisualLevel(RowViewInfo()->Level() - index_) * TableViewInfo()->LevelIndent();
}

// CalculateAt in the container shifts the footer right by the same indent, so footers of all
// levels end at one right edge. With a data width of 500 and an indent of 40 the footer is 460
// wide.
Integer TcxGridRowFooterViewInfo::CalculateWidth() { return TableViewInfo()->GetDataWidth() - GetIndent(); }

void TcxGridRowFooterViewInfo::GetViewParams(TcxStyleParams& params) {
  // The cast gives null for a record that is not a grid row; the style lookup then goes by the
  // group level alone.
  TableView()->GetStyles()->GetFooterParams(dynamic_cast<TcxCustomGridRow*>(RowViewInfo()->GridRecord()), nullptr,
                                            GroupLevel(), params);
}

void TcxGridRowFooterViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxGridFooterViewInfo::InitHitTest(hitTest);
}

TcxGridColumnHeaderViewInfo* TcxGridRowFooterViewInfo::CreateItemViewInfo(TcxGridColumn* column) {
  return new TcxGridRowFooterCellViewInfo(this, column);
}

// Footer() can be cast down because these cells are created by the group footer's
// CreateItemViewInfo. A negative group level has no group to summarise and is answered with -1,
// like a missing data controller, before the summary is asked.
Integer TcxGridRowFooterCellViewInfo::GetSummaryItemIndex() {
  auto* footer = static_cast<TcxGridRowFooterViewInfo*>(Footer());
  TcxCustomDataController* dc = TableView()->DataController();
  if (!dc || footer->GroupLevel() < 0) return -1;
  return dc->Summary()->IndexOfGroupFooterItem(footer->GroupLevel(), Column());
}

TSharedString TcxGridRowFooterCellViewInfo::GetText() {
  const Integer index = GetSummaryItemIndex();
  if (index == -1) return String();
  auto* footer = static_cast<TcxGridRowFooterViewInfo*>(Footer());
  TcxCustomGridRecord* record = footer->RowViewInfo()->GridRecord();
  // The record's index and the group level together select the group, so the same column can show
  // a different value in each footer under one row.
  return TableView()->DataController()->Summary()->GroupSummaryDisplayTextAt(record->Index(), footer->GroupLevel(),
                                                                          index);
}

void TcxGridRowFooterCellViewInfo::GetViewParams(TcxStyleParams& params) {
  auto* footer = static_cast<TcxGridRowFooterViewInfo*>(Footer());
  Column()->GetStyles()->GetFooterParams(dynamic_cast<TcxCustomGridRow*>(footer->RowViewInfo()->GridRecord()),
                                         footer->GroupLevel(), params);
}

TcxGridRowFootersViewInfo::TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* row) : row_(row) {
  // Level 0 is included: a row at level 2 is asked about footers 0, 1 and 2. Indexes the row
  // refuses are left out, so a footer's position in items_ can differ from its index. The footers
  // are owned here and deleted in the destructor.
  for (Integer i = 0; i <= row->Level(); ++i)
    if (row->HasFooter(i)) items_.push_back(new TcxGridRowFooterViewInfo(this, i));
}

TcxGridRowFootersViewInfo::~TcxGridRowFootersViewInfo() {
  for (TcxGridRowFooterViewInfo* item : items_) delete item;
}

// Searches by the footer's own index because items_ may have gaps; null means that the row has no
// such footer.
TcxGridRowFooterViewInfo* TcxGridRowFootersViewInfo::GetFooterByIndex(Integer index) const {
  for (TcxGridRowFooterViewInfo* item : items_)
    if (item->FooterIndex() == index) return item;
  return nullptr;
}

Integer TcxGridRowFootersViewInfo::GetHeight() {
  // The sum is kept after the first call. The mark for "not yet known" is -1 and not 0, because 0
  // is a valid result for a row without footers.
  if (height_ == -1) {
    height_ = 0;
    for (TcxGridRowFooterViewInfo* item : items_) height_ += item->CalculateHeight();
  }
  return height_;
}

Integer TcxGridRowFootersViewInfo::GetMaxCellWidth(Integer columnIndex) {
  Integer w = 0;
  // The leftmost cell of a group footer starts at the footer's indent.
  for (TcxGridRowFooterViewInfo* item : items_) {
    Integer cell = item->GetCellNaturalWidth(columnIndex);
    // The indent is added only when there is a summary to show, so an empty cell does not widen
    // the column. A natural width of 61 at an indent of 40 asks for 101, and the widest footer
    // decides.
    if (cell != 0 && item->GetItem(columnIndex)->IsLeftmostInView()) cell += item->GetIndent();
    w = std::max(w, cell);
  }
  return w;
}

// Stacks the footers downwards in the order of items_, so index 0 lies directly at the given top
// and the footers of outer groups follow below it. With heights of 22 and a top of 100 the second
// footer starts at 122.
void TcxGridRowFootersViewInfo::CalculateAt(Integer left, Integer top) {
  for (TcxGridRowFooterViewInfo* item : items_) {
    const Integer h = item->CalculateHeight();
    // Earlier results are cleared before the new position is set, so that the footer's cells are
    // worked out for it again.
    item->ResetCalculated();
    item->Visible = true;
    item->CalculateAt(left + item->GetIndent(), top, item->CalculateWidth(), h);
    top += h;
  }
}

TcxCustomGridHitTest* TcxGridRowFootersViewInfo::GetHitTest(const TPoint& p) {
  // Footers that are not laid out have no valid bounds and are passed over; the first one that
  // reports a hit ends the search.
  for (TcxGridRowFooterViewInfo* item : items_)
    if (item->Calculated())
      if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  return nullptr;
}

void TcxGridRowFootersViewInfo::OffsetBounds(Integer dx, Integer dy) {
  for (TcxGridRowFooterViewInfo* item : items_) item->OffsetBounds(dx, dy);
}

void TcxGridRowFootersViewInfo::ResetCalculated() {
  for (TcxGridRowFooterViewInfo* item : items_) item->ResetCalculated();
}

void TcxGridRowFootersViewInfo::Paint(TcxCanvas* canvas) {
  for (TcxGridRowFooterViewInfo* item : items_)
    if (item->Calculated()) item->Paint(canvas);
}

// ---- indicator items ---------------------------------------------------------------------------------------

TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* indicator)
    : TcxCustomGridViewCellViewInfo(indicator->GridViewInfo()), indicator_(indicator) {}

TcxCustomGridIndicatorItemViewInfo::~TcxCustomGridIndicatorItemViewInfo() {
  // Removes the item from the indicator's list, and from headerItem_ or footerItem_ if it is held
  // there. An item already detached has no indicator to tell.
  if (indicator_) indicator_->RemoveItem(this);
}

TcxGridTableView* TcxCustomGridIndicatorItemViewInfo::TableView() const {
  return static_cast<TcxGridTableView*>(GridView());
}

Integer TcxCustomGridIndicatorItemViewInfo::CalculateWidth() {
  return TableView()->GetOptionsView()->IndicatorWidth();
}

bool TcxCustomGridIndicatorItemViewInfo::CustomDraw(TcxCanvas* canvas) {
  bool done = false;
  TableView()->DoCustomDrawIndicatorCell(canvas, this, done);
  return done;
}

bool TcxCustomGridIndicatorItemViewInfo::HasCustomDraw() { return TableView()->HasCustomDrawIndicatorCell(); }

void TcxCustomGridIndicatorItemViewInfo::GetViewParams(TcxStyleParams& params) {
  TableView()->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsIndicator, nullptr, nullptr, params);
}

void TcxGridIndicatorHeaderItemViewInfo::GetViewParams(TcxStyleParams& params) {
  TableView()->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsHeader, nullptr, nullptr, params);
}

TBitmap* TcxGridIndicatorHeaderItemViewInfo::GetBackgroundBitmap() {
  return ViewBitmap(TableView(), TcxGridTableBackgroundBitmaps::bbHeader);
}

// The indicator is tested because an item can outlive it: row items are detached and kept when the
// indicator goes. The hint and the popup both depend on this answer.
bool TcxGridIndicatorHeaderItemViewInfo::IsHotTrackable() { return Indicator() && Indicator()->IsQuickCustomization(); }

bool TcxGridIndicatorHeaderItemViewInfo::HasHint() { return IsHotTrackable(); }

bool TcxGridIndicatorHeaderItemViewInfo::ShowsQuickCustomizationGlyph() {
  return Indicator() && Indicator()->IsQuickCustomization();
}

String TcxGridIndicatorHeaderItemViewInfo::GetHintText() { return LoadReplaceableResString(scxGridQuickCustomizationHint); }

void TcxGridIndicatorHeaderItemViewInfo::GetHintTextRect(const TPoint&, TRect& r) {
  // The hint goes below the item with a gap of 5 pixels: an item from 0 to 20 gives a hint
  // rectangle from 25 to 45.
  r = ShiftedRect(Bounds, 0, Bounds.Height() + 5);
}

namespace {
TcxCustomGridTableController* TableControllerOf(TcxGridTableView* view) {
  return dynamic_cast<TcxCustomGridTableController*>(view->Controller());
}
}  // namespace

bool TcxGridIndicatorHeaderItemViewInfo::HasPopup() { return IsHotTrackable() && TableControllerOf(TableView()); }

// Gives null until the controller reports that it has the popup, so merely asking does not call
// for one.
IcxCustomGridPopup* TcxGridIndicatorHeaderItemViewInfo::GetPopup() {
  TcxCustomGridTableController* controller = TableControllerOf(TableView());
  return controller && controller->HasItemsCustomizationPopup() ? controller->ItemsCustomizationPopup() : nullptr;
}

void TcxGridIndicatorHeaderItemViewInfo::ShowPopup() {
  // Asked for before the base call, without the test GetPopup makes, because GetPopup answers null
  // until the controller has the popup.
  if (TcxCustomGridTableController* controller = TableControllerOf(TableView())) controller->ItemsCustomizationPopup();
  TcxCustomGridIndicatorItemViewInfo::ShowPopup();
}

TcxCustomGridCellPainterClass TcxGridIndicatorHeaderItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorHeaderItemPainter::StaticClass();
}

TcxGridIndicatorRowItemViewInfo::TcxGridIndicatorRowItemViewInfo(TcxGridIndicatorViewInfo* indicator,
                                                                 TcxCustomGridRowViewInfo* row)
    : TcxCustomGridIndicatorItemViewInfo(indicator), row_(row) {}

TcxGridIndicatorRowItemViewInfo::~TcxGridIndicatorRowItemViewInfo() {
  // Runs before the base destructor takes the item off the indicator's list, so both the row and
  // the indicator are told when a row item goes.
  if (row_) row_->IndicatorItemDestroyed();
}

bool TcxGridIndicatorRowItemViewInfo::IsCellVisible() {
  return Visible && row_ && row_->IsCellVisible();
}

// The order of the tests decides which mark wins. The new item row shows ikInsert whether focused
// or not, and editing comes before selection. With multiselect, a selected row shows ikMultiArrow
// when focused and ikMultiDot when not; a focused row that is not selected still shows ikArrow.
TcxIndicatorKind TcxGridIndicatorRowItemViewInfo::IndicatorKind() {
  TcxCustomGridRecord* record = row_ ? row_->GridRecord() : nullptr;
  if (!record) return ikNone;
  if (record->IsNewItemRecord()) return ikInsert;
  TcxCustomDataController* dc = TableView()->DataController();
  // The edited record must also be the focused one, so a row is not marked as edited on its record
  // index alone.
  if (dc && dc->IsEditing() && dc->GetEditingRecordIndex() == record->RecordIndex() && record->Focused())
    return (dc->GetEditFlags() & dceInserting) != 0 ? ikInsert : ikEdit;
  if (TableView()->GetOptionsSelection()->MultiSelect() && record->Selected())
    return record->Focused() ? ikMultiArrow : ikMultiDot;
  return record->Focused() ? ikArrow : ikNone;
}

// A strip 8 pixels high centred on the row's lower edge: a bottom of 120 gives 116 to 124. A row
// that cannot be sized gives an empty rectangle.
TRect TcxGridIndicatorRowItemViewInfo::SizingEdgeBounds() {
  if (!row_ || !row_->CanSize()) return TRect();
  return TRect(Bounds.Left, Bounds.Bottom - 4, Bounds.Right, Bounds.Bottom + 4);
}

TBitmap* TcxGridIndicatorRowItemViewInfo::GetBackgroundBitmap() {
  return ViewBitmap(TableView(), TcxGridTableBackgroundBitmaps::bbIndicator);
}

TcxCustomGridCellPainterClass TcxGridIndicatorRowItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorRowItemPainter::StaticClass();
}

TcxCustomGridHitTest* TcxGridIndicatorRowItemViewInfo::GetHitTest(const TPoint& p) {
  if (!IsCellVisible()) return nullptr;
  // The edge is tested before the item itself, since its upper half lies within the item's bounds
  // and would otherwise be reported as an ordinary indicator hit.
  if (SizingEdgeBounds().Contains(p)) {
    auto* hitTest = GetPooledHitTest<TcxGridRowSizingEdgeHitTest>(p);
    InitHitTest(hitTest);
    return hitTest;
  }
  return TcxCustomGridIndicatorItemViewInfo::GetHitTest(p);
}

void TcxGridIndicatorRowItemViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridIndicatorItemViewInfo::InitHitTest(hitTest);
  // The hit test object is pooled and may come from an earlier use, so the record is written even
  // when it is null. Both casts are tried because one object may be of both kinds.
  if (auto* h = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) h->GridRecord = row_ ? row_->GridRecord() : nullptr;
  if (auto* h = dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest))
    h->MultiSelect = TableView()->GetOptionsSelection()->MultiSelect();
}

bool TcxGridIndicatorRowItemViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                TShiftState shift) {
  if (!row_) return false;
  if (dynamic_cast<TcxGridRowSizingEdgeHitTest*>(hitTest)) {
    // A double click on the edge gives the rows back their automatic height.
    if (button == mbLeft && shift.Contains(ssDouble)) {
      row_->SetRowHeight(0);
      return true;
    }
    // Other presses on the edge are left unhandled and are not passed to the row, so they do not
    // act as a press on its cells.
    return false;
  }
  // A press beside a row acts on the row as a press on its cells would.
  return row_->MouseDown(hitTest, button, shift);
}

TBitmap* TcxGridIndicatorFooterItemViewInfo::GetBackgroundBitmap() {
  return ViewBitmap(TableView(), TcxGridTableBackgroundBitmaps::bbFooter);
}

TcxCustomGridCellPainterClass TcxGridIndicatorFooterItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorFooterItemPainter::StaticClass();
}

// ---- the indicator ----------------------------------------------------------------------------------------

TcxGridIndicatorViewInfo::TcxGridIndicatorViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxCustomGridViewCellViewInfo(gridViewInfo) {}

TcxGridIndicatorViewInfo::~TcxGridIndicatorViewInfo() {
  // The list is emptied first and each item detached before it is deleted. Otherwise an item's
  // destructor would call RemoveItem and change the list while it is being walked. headerItem_ and
  // footerItem_ are in the list too, so they are freed here without a delete of their own.
  std::vector<TcxCustomGridIndicatorItemViewInfo*> items;
  items.swap(items_);
  for (TcxCustomGridIndicatorItemViewInfo* item : items) {
    item->Detach();
    // Row items belong to their rows.
    if (!dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item)) delete item;
  }
}

void TcxGridIndicatorViewInfo::AddItem(TcxCustomGridIndicatorItemViewInfo* item) { items_.push_back(item); }

TcxGridTableViewInfo* TcxGridIndicatorViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridTableView* TcxGridIndicatorViewInfo::TableView() const { return static_cast<TcxGridTableView*>(GridView()); }

// Quick customization is opened from the indicator's header item, so it shows the indicator even
// when the option for it is off.
bool TcxGridIndicatorViewInfo::IsIndicatorVisible() {
  return TableView()->GetOptionsView()->Indicator() || IsQuickCustomization();
}

bool TcxGridIndicatorViewInfo::IsQuickCustomization() {
  return TableView()->GetOptionsCustomize()->ItemsQuickCustomization();
}

Integer TcxGridIndicatorViewInfo::IndicatorWidth() {
  return IsIndicatorVisible() ? TableView()->GetOptionsView()->IndicatorWidth() : 0;
}

void TcxGridIndicatorViewInfo::RemoveItem(TcxCustomGridIndicatorItemViewInfo* item) {
  // Also used for items already gone from the list; the erase then removes nothing. Clearing the
  // two pointers is what lets CalculateAt delete the old header and footer items without leaving
  // stale addresses.
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  if (item == headerItem_) headerItem_ = nullptr;
  if (item == footerItem_) footerItem_ = nullptr;
}

TcxCustomGridIndicatorItemViewInfo* TcxGridIndicatorViewInfo::AddItemAt(Integer top, Integer height,
                                                                        TcxCustomGridIndicatorItemViewInfo* item) {
  // The item is listed first and then placed at the indicator's left edge, so the indicator's own
  // Bounds must be set by now.
  AddItem(item);
  item->CalculateAt(Bounds.Left, top, IndicatorWidth(), height);
  return item;
}

// Adds the item without a position; CalculateRowItem gives it one once the row has its bounds. The
// row owns the item.
TcxGridIndicatorRowItemViewInfo* TcxGridIndicatorViewInfo::AddRowItem(TcxCustomGridRowViewInfo* row) {
  auto* item = new TcxGridIndicatorRowItemViewInfo(this, row);
  AddItem(item);
  return item;
}

void TcxGridIndicatorViewInfo::CalculateRowItem(TcxCustomGridRowViewInfo* row,
                                                TcxGridIndicatorRowItemViewInfo* item) {
  item->ResetCalculated();
  item->Visible = true;
  // Top and height are copied from the row, so the row must be laid out before this is called, and
  // again after its height changes.
  item->CalculateAt(TableViewInfo()->ViewLeft(), row->Bounds.Top, IndicatorWidth(), row->Bounds.Height());
}

// Items not laid out are skipped because their bounds mean nothing yet; a record without a placed
// item gives an empty rectangle.
TRect TcxGridIndicatorViewInfo::GetRowItemBounds(TcxCustomGridRecord* record) {
  for (TcxCustomGridIndicatorItemViewInfo* item : items_)
    if (auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item))
      if (rowItem->RowViewInfo() && rowItem->RowViewInfo()->GridRecord() == record && rowItem->Calculated())
        return rowItem->Bounds;
  return TRect();
}

// Covers the client area with the header and footer around it. A client height of 300, a header of
// 20 and a footer of 24 make 344, and CalculateAt then puts the footer item 320 below the top.
Integer TcxGridIndicatorViewInfo::CalculateHeight() {
  TcxGridTableViewInfo* info = TableViewInfo();
  Integer h = info->ClientBounds().Height();
  if (info->HeaderViewInfo()) h += info->HeaderViewInfo()->Height();
  if (info->FooterViewInfo()) h += info->FooterViewInfo()->Height();
  return h;
}

void TcxGridIndicatorViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  // Has to come first: the items below are placed from the Bounds it sets.
  TcxCustomGridViewCellViewInfo::CalculateAt(left, top, width, height);
  TcxGridTableViewInfo* info = TableViewInfo();
  // Each destructor reaches RemoveItem, which takes the item off the list and sets the pointer to
  // null. If the header or footer is no longer shown, the pointer therefore stays null. Row items
  // are not touched.
  delete headerItem_;
  delete footerItem_;
  if (info->HeaderViewInfo() && info->HeaderViewInfo()->Visible) {
    headerItem_ = new TcxGridIndicatorHeaderItemViewInfo(this);
    AddItemAt(Bounds.Top, info->HeaderViewInfo()->Height(), headerItem_);
  }
  if (info->FooterViewInfo() && info->FooterViewInfo()->Visible) {
    footerItem_ = new TcxGridIndicatorFooterItemViewInfo(this);
    const Integer h = info->FooterViewInfo()->Height();
    // Measured up from the indicator's bottom so that the item stays level with the footer
    // whatever the height of the rows above.
    AddItemAt(Bounds.Bottom - h, h, footerItem_);
  }
}

void TcxGridIndicatorViewInfo::GetViewParams(TcxStyleParams& params) {
  TcxCustomGridViewCellViewInfo::GetViewParams(params);
  // Set after the base call, which would otherwise overwrite it; the indicator's empty part takes
  // the view's background colour.
  params.Color = GridViewInfo()->GetBackgroundColor();
}

TBitmap* TcxGridIndicatorViewInfo::GetBackgroundBitmap() { return ViewBitmap(TableView(), 0); }

TcxCustomGridCellPainterClass TcxGridIndicatorViewInfo::GetPainterClass() {
  return TcxGridIndicatorPainter::StaticClass();
}

TcxCustomGridHitTest* TcxGridIndicatorViewInfo::GetHitTest(const TPoint& p) {
  if (!Visible) return nullptr;
  // Row items first: a row's sizing edge reaches 4 pixels into the next row's item.
  for (TcxCustomGridIndicatorItemViewInfo* item : std::vector<TcxCustomGridIndicatorItemViewInfo*>(items_))
    if (item->Calculated())
      if (auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item))
        if (rowItem->SizingEdgeBounds().Contains(p) && rowItem->IsCellVisible()) return rowItem->GetHitTest(p);
  for (TcxCustomGridIndicatorItemViewInfo* item : std::vector<TcxCustomGridIndicatorItemViewInfo*>(items_))
    if (item->Calculated() && item->IsCellVisible())
      if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  // A point beside all items, such as the empty part below the last row, is still a hit on the
  // indicator itself.
  return TcxCustomGridViewCellViewInfo::GetHitTest(p);
}

// The header and footer items keep their place while the rows scroll, so the shift is limited to
// row items.
void TcxGridIndicatorViewInfo::OffsetRowItems(Integer dy) {
  for (TcxCustomGridIndicatorItemViewInfo* item : items_)
    if (dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item)) item->OffsetBounds(0, dy);
}

// ---- painters -----------------------------------------------------------------------------------------------

void TcxGridFooterPainter::DrawBorders() {
  auto* footer = static_cast<TcxGridFooterViewInfo*>(ViewInfo());
  TcxCustomLookAndFeelPainterClass painter = footer->GridViewInfo()->GetLookAndFeelPainter();
  TRect r = footer->Bounds;
  // The separator is cut off the top before the frame is drawn, in line with GetBorderWidth. With
  // a top of 100 and a separator of 2 the strip covers 100 to 102 and the frame starts at 102.
  if (const Integer separator = footer->SeparatorWidth()) {
    painter->PaintFooterSeparator(Canvas(), TRect(r.Left, r.Top, r.Right, r.Top + separator));
    r.Top += separator;
  }
  painter->PaintFooterFrame(Canvas(), r);
}

void TcxGridFooterCellPainter::Paint() {
  // A column without a summary leaves the footer's background showing.
  if (!static_cast<TcxGridFooterCellViewInfo*>(ViewInfo())->HasSummary()) return;
  TcxCustomGridCellPainter::Paint();
}

void TcxGridFooterCellPainter::DrawContent() {
  auto* cell = static_cast<TcxGridFooterCellViewInfo*>(ViewInfo());
  // Stays empty when there is no bitmap, which leaves the look-and-feel painter to fill the cell
  // with the colour passed along.
  TcxDrawBackgroundEvent drawBackground;
  if (cell->HasBackgroundBitmap())
    drawBackground = [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); };
  cell->GridViewInfo()->GetLookAndFeelPainter()->PaintFooterCell(
      Canvas(), cell->Bounds, cell->AlignmentHorz, cell->AlignmentVert, cell->MultiLinePainting(), cell->Text,
      cell->Params.Font, cell->Params.TextColor, cell->Params.Color, drawBackground);
}

void TcxGridIndicatorPainter::DrawContent() {
  auto* indicator = static_cast<TcxGridIndicatorViewInfo*>(ViewInfo());
  auto drawItems = [&] {
    for (Integer i = 0; i < indicator->ItemCount(); ++i)
      if (TcxCustomGridIndicatorItemViewInfo* item = indicator->Items(i); item->Calculated()) item->Paint(Canvas());
  };
  // The look-and-feel decides whether the items are drawn before or after the indicator's own
  // content. Both places call the same lambda, and exactly one of them runs, so no item is painted
  // twice.
  const bool itemsFirst = indicator->GridViewInfo()->GetLookAndFeelPainter()->IndicatorItemPassNeeded();
  if (itemsFirst) drawItems();
  TcxCustomGridCellPainter::DrawContent();
  if (!itemsFirst) drawItems();
}

void TcxGridIndicatorHeaderItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridIndicatorHeaderItemViewInfo*>(ViewInfo());
  TcxCustomLookAndFeelPainterClass painter = item->GridViewInfo()->GetLookAndFeelPainter();
  TcxDrawBackgroundEvent drawBackground;
  if (item->HasBackgroundBitmap())
    drawBackground = [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); };
  const bool pressed = item->State() == gcsPressed;
  // The item is drawn as a header section without neighbours, with all borders and no text; the
  // glyph below takes the place of a caption.
  painter->PaintHeader(Canvas(), item->Bounds, item->Bounds, TcxNeighbors(), cxBordersAll,
                       GridCellStateToButtonState(item->State()), taLeftJustify, vaTop, false, false, String(),
                       item->Params.Font, item->Params.TextColor, item->Params.Color, drawBackground, false);
  if (!item->ShowsQuickCustomizationGlyph()) return;
  // The list glyph: five lines 2 pixels apart, the first, third and fifth with a dot.
  const TRect r = item->Bounds;
  // The glyph is 9 pixels high: four steps of 2 and the last line's own pixel. In an item from 0
  // to 21 it starts at 6, with lines at 6, 8, 10, 12 and 14, which leaves 6 pixels above and
  // below.
  const Integer top = (r.Top + r.Bottom - 9) / 2;
  for (Integer i = 0; i < 5; ++i) {
    const Integer y = top + 2 * i;
    Canvas()->FillRectColor(TRect(r.Left + 5, y, r.Right - 3, y + 1), item->Params.TextColor);
    if (i % 2 == 0) Canvas()->FillRectColor(TRect(r.Left + 3, y, r.Left + 4, y + 1), item->Params.TextColor);
  }
  if (pressed) painter->PaintHeaderBackground(Canvas(), r);
}

void TcxGridIndicatorRowItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridIndicatorRowItemViewInfo*>(ViewInfo());
  TcxDrawBackgroundEvent drawBackground;
  if (item->HasBackgroundBitmap())
    drawBackground = [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); };
  item->GridViewInfo()->GetLookAndFeelPainter()->PaintIndicatorHeader(Canvas(), item->Bounds, item->IndicatorKind(),
                                                                      item->Params.Color, drawBackground);
}

void TcxGridIndicatorFooterItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridIndicatorFooterItemViewInfo*>(ViewInfo());
  TcxGridTableViewInfo* info = static_cast<TcxGridTableViewInfo*>(item->GridViewInfo());
  TcxCustomLookAndFeelPainterClass painter = info->GetLookAndFeelPainter();
  TRect r = item->Bounds;
  // Takes the footer's own separator width, so that the strip runs on from the footer into the
  // indicator at the same height.
  const Integer separator = info->FooterViewInfo() ? info->FooterViewInfo()->SeparatorWidth() : 0;
  if (separator) {
    painter->PaintFooterSeparator(Canvas(), TRect(r.Left, r.Top, r.Right, r.Top + separator));
    r.Top += separator;
  }
  TcxStyleParams params;
  // The colour comes from the footer's style and not from the item's own, which the base class
  // resolves as indicator style. The two parts then look like one band.
  info->FooterViewInfo()->GetViewParams(params);
  // A footer bitmap takes the place of the colour. The frame is drawn last so that the background
  // does not cover it.
  if (TBitmap* b = item->GetBackgroundBitmap())
    Canvas()->FillBackground(r, b);
  else
    Canvas()->FillRectColor(r, params.Color);
  painter->PaintFooterFrame(Canvas(), r);
}

// Registers the painter classes implemented at the top of this unit; a new painter needs its line
// in both places.
void RegisterGridTableFooterPainters() {
  RegisterGridCellPainter<TcxGridFooterPainter>();
  RegisterGridCellPainter<TcxGridFooterCellPainter>();
  RegisterGridCellPainter<TcxGridIndicatorPainter>();
  RegisterGridCellPainter<TcxGridIndicatorHeaderItemPainter>();
  RegisterGridCellPainter<TcxGridIndicatorRowItemPainter>();
  RegisterGridCellPainter<TcxGridIndicatorFooterItemPainter>();
}

}  // namespace korvan
