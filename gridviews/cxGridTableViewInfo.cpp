/*
 * Lays out, hit-tests and paints the column parts of a table view: the header, the group-by box,
 * their cells and the sizing edge, filter button, sort mark and glyph inside a cell.
 * TcxGridTableViewInfo::Calculate makes the parts anew, fits automatic column widths, and then
 * lets the inherited calculation place everything. Containers create a cell on first use and keep
 * it by index, and the painters read the bounds left by the calculation. Widths, heights and sums
 * are cached with 0, -1 or a flag for "not computed", so a change of width has to reset what
 * depends on it. Scrolling shifts the finished bounds instead of calculating again.
 */
#include "gridviews/cxGridTableViewInfo.h"

#include <algorithm>
#include <memory>

#include "data/cxCustomData.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

const TcxResourceStringRec scxGridGroupByBoxCaption{"scxGridGroupByBoxCaption",
                                                     "Drag a column header here to group by that column"};

// The canvas for measuring text. The header painter also compares its canvas with this one to tell
// whether it is painting on the view's own canvas.
TcxCanvas* MeasuringCanvas(TcxCustomGridViewInfo* viewInfo) { return GridTableMeasuringCanvas(viewInfo); }

// Native headers hot-track; the drawn looks paint their header cells before the background.
bool IsHeaderHotTrack(TcxCustomLookAndFeelPainterClass painter) { return painter->PainterStyle() == lfsNative; }

}  // namespace

String GridGroupByBoxCaption() { return LoadReplaceableResString(scxGridGroupByBoxCaption); }

KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderAreaViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderHorzSizingEdgeViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderFilterButtonViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderSortingMarkViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderGlyphViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupByBoxColumnHeaderViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnContainerViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridHeaderViewInfoSpecific)
KORVAN_IMPLEMENT_CLASS(TcxGridHeaderViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupByBoxViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnContainerPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupByBoxPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderFilterButtonPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderSortingMarkPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderGlyphPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridTableViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridTablePainter)

// ---- areas ------------------------------------------------------------------------------------------------

TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* columnHeader)
    : TcxCustomGridViewCellViewInfo(columnHeader->GridViewInfo()), columnHeader_(columnHeader) {}

TcxGridColumn* TcxGridColumnHeaderAreaViewInfo::Column() const { return columnHeader_->Column(); }

TRect TcxGridColumnHeaderAreaViewInfo::GetAreaClipBounds() { return columnHeader_->GetAreaClipBounds(); }

TcxCanvas* TcxGridColumnHeaderAreaViewInfo::GetCanvas() { return columnHeader_->GetCanvas(); }

// The header owns the area from here on and deletes it in its destructor.
void TcxGridColumnHeaderViewInfo::AddAreaViewInfo(TcxGridColumnHeaderAreaViewInfo* area) { areas_.push_back(area); }

TcxCanvas* TcxGridColumnHeaderViewInfo::GetCanvas() { return MeasuringCanvas(GridViewInfo()); }

// The header goes first and fills in the column and its container, then the area's own call runs,
// so a value both of them set ends up as the area's.
void TcxGridColumnHeaderAreaViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  columnHeader_->InitHitTest(hitTest);
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
}

// Places one area in the cell. An area that occupies space is cut from textArea, so areas placed
// later, and finally the caption, get what is left; others lie over the whole cell. With text from
// 0 to 100, a right-aligned area 16 wide takes 84 to 100, and a second one 10 wide takes 74 to 84.
void TcxGridColumnHeaderAreaViewInfo::Place(const TRect& whole, TRect& textArea) {
  const bool occupies = OccupiesSpace();
  const TRect area = occupies ? textArea : whole;
  const Integer w = CalculateWidth(), h = CalculateHeight();
  TRect r = area;
  // A width of 0 keeps the full width of the area, as a height of 0 below keeps the full height.
  if (w != 0) {
    switch (GetAlignmentHorz()) {
      case taLeftJustify:
        r.Right = r.Left + w;
        if (occupies) textArea.Left = r.Right;
        break;
      case taRightJustify:
        r.Left = r.Right - w;
        if (occupies) textArea.Right = r.Left;
        break;
      case taCenter: {
        const TcxGridColumnHeaderViewInfo* header = columnHeader_;
        if (occupies && const_cast<TcxGridColumnHeaderViewInfo*>(header)->AlignmentHorz == taCenter) {
          // The area and a centred caption are centred together.
          const Integer t = const_cast<TcxGridColumnHeaderViewInfo*>(header)->CalculateTextWidth() + 4;
          // In an area 100 wide, a mark of 16 and a caption of 40 plus 4 need 60, so the mark
          // starts at 20 and the text runs from 36 to 80. When both do not fit, the mark starts at
          // the left edge and the caption takes the rest.
          if (w + t < area.Width()) r.Left = area.Left + (area.Width() - w - t) / 2;
          r.Right = r.Left + w;
          textArea = TRect(r.Right, textArea.Top, std::min(textArea.Right, r.Right + t), textArea.Bottom);
        } else {
          r.Left = area.Left + (area.Width() - w) / 2;
          r.Right = r.Left + w;
        }
        break;
      }
    }
  }
  // The vertical position does not change textArea: an area takes its room from the caption by
  // width alone.
  if (h != 0) {
    switch (GetAlignmentVert()) {
      case vaTop: r.Bottom = r.Top + h; break;
      case vaBottom: r.Top = r.Bottom - h; break;
      case vaCenter:
        r.Top = area.Top + (area.Height() - h) / 2;
        r.Bottom = r.Top + h;
        break;
    }
  }
  CalculateInRect(r);
}

// The edge straddles the right border, so it can be caught from either side. With the border at
// 200 and a width of 9 it covers 195 to 204: w / 2 is added on both sides, which keeps the full
// width for odd values too. textArea is left alone.
void TcxGridColumnHeaderHorzSizingEdgeViewInfo::Place(const TRect& whole, TRect& textArea) {
  const Integer w = CalculateWidth();
  CalculateInRect(TRect(whole.Right - w + w / 2, whole.Top, whole.Right + w / 2, whole.Bottom));
}

bool TcxGridColumnHeaderHorzSizingEdgeViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                          TShiftState shift) {
  // A double click on the edge fits the column to its contents and ends here, without the
  // inherited mouse handling.
  if (button == mbLeft && shift.Contains(ssDouble)) {
    Column()->ApplyBestFit(true, true);
    return true;
  }
  return TcxGridColumnHeaderAreaViewInfo::MouseDown(hitTest, button, shift);
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateWidth() {
  return GridViewInfo()->GetLookAndFeelPainter()->FilterDropDownButtonExtent().X;
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateHeight() {
  return GridViewInfo()->GetLookAndFeelPainter()->FilterDropDownButtonExtent().Y;
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderFilterButtonViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderFilterButtonPainter::StaticClass();
}

// The button shows as active only while the filter is switched on and holds an item for this
// column. A condition in a filter that is switched off does not count.
bool TcxGridColumnHeaderFilterButtonViewInfo::Active() {
  TcxCustomDataController* dc = Column()->GridView()->DataController();
  return dc && dc->Filter() && dc->Filter()->Active() && dc->Filter()->ItemByItemLink(Column()) != nullptr;
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateWidth() {
  return GridViewInfo()->GetLookAndFeelPainter()->SortMarkAreaSize().X;
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateHeight() {
  return GridViewInfo()->GetLookAndFeelPainter()->SortMarkAreaSize().Y;
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderSortingMarkViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderSortingMarkPainter::StaticClass();
}

// The mark exists only for a sorted column, so false means descending here.
bool TcxGridColumnHeaderSortingMarkViewInfo::Ascending() { return Column()->SortOrder() == soAscending; }

Integer TcxGridColumnHeaderGlyphViewInfo::CalculateWidth() { return Column()->HeaderGlyph()->Width(); }

Integer TcxGridColumnHeaderGlyphViewInfo::CalculateHeight() { return Column()->HeaderGlyph()->Height(); }

TAlignment TcxGridColumnHeaderGlyphViewInfo::GetAlignmentHorz() { return Column()->HeaderGlyphAlignmentHorz(); }

TcxAlignmentVert TcxGridColumnHeaderGlyphViewInfo::GetAlignmentVert() {
  return Column()->HeaderGlyphAlignmentVert();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderGlyphViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderGlyphPainter::StaticClass();
}

// ---- column headers ------------------------------------------------------------------------------------------

TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* container,
                                                         TcxGridColumn* column)
    : TcxCustomGridViewCellViewInfo(container->GridViewInfo()), container_(container), column_(column) {}

// The areas hold a pointer back to this header and are deleted together with it.
TcxGridColumnHeaderViewInfo::~TcxGridColumnHeaderViewInfo() {
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_) delete area;
}

TcxGridTableView* TcxGridColumnHeaderViewInfo::TableView() const { return container_->TableView(); }

// The displayed width without the level indents of the leftmost column. 0 stands for "not
// computed"; SetBoundsWidth and CalculateAt put it back to that when the width may have changed.
Integer TcxGridColumnHeaderViewInfo::RealWidth() {
  if (realWidth_ == 0) realWidth_ = GetDisplayWidth() - container_->GetColumnIndent(column_);
  return realWidth_;
}

// The order counts three times: areas are placed, painted and hit-tested in it. The sizing edge
// comes first and so wins the mouse where it overlaps the filter button, and of two areas on the
// same side the earlier one lies further out.
void TcxGridColumnHeaderViewInfo::CreateAreaViewInfos() {
  if (HasSizingEdge()) areas_.push_back(new TcxGridColumnHeaderHorzSizingEdgeViewInfo(this));
  if (HasFilterButton()) areas_.push_back(new TcxGridColumnHeaderFilterButtonViewInfo(this));
  if (HasSortingMark()) areas_.push_back(new TcxGridColumnHeaderSortingMarkViewInfo(this));
  if (HasGlyph()) areas_.push_back(new TcxGridColumnHeaderGlyphViewInfo(this));
}

bool TcxGridColumnHeaderViewInfo::HasSizingEdge() { return column_->CanHorzSize() && container_->GetContainerKind() == 2; }

bool TcxGridColumnHeaderViewInfo::HasFilterButton() { return column_->CanFilter(true); }

bool TcxGridColumnHeaderViewInfo::HasSortingMark() { return column_->SortOrder() != soNone; }

bool TcxGridColumnHeaderViewInfo::HasGlyph() { return !column_->HeaderGlyph()->Empty(); }

Integer TcxGridColumnHeaderViewInfo::GetCellFrameWidth() { return GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameWidth(); }

// Measures the height the cell needs at its current width, so with wrapped captions the widths
// must be settled first. TcxGridTableViewInfo::Calculate therefore fits the automatic widths
// before anything asks for heights.
Integer TcxGridColumnHeaderViewInfo::CalculateHeight() {
  EnsureTextAndParams();
  TcxCanvas* canvas = MeasuringCanvas(GridViewInfo());
  Integer textHeight;
  if (MultiLine()) {
    // The caption wrapped in the room the header leaves it.
    Integer w = CalculateWidth() - 2 * GetCellFrameWidth() - 4 - (hasLeftArea_ ? 2 : 0) - (hasRightArea_ ? 2 : 0);
    // What is subtracted mirrors CalculateAreas: 2 pixels on each side of the caption, 2 more next
    // to areas on a side, and the areas themselves. A cell of 100 with a frame of 1 and a
    // right-hand button of 16 leaves 100 - 2 - 4 - 2 - 16 = 76 for the text.
    for (TcxGridColumnHeaderAreaViewInfo* area : areas_)
      if (area->OccupiesSpace()) w -= area->CalculateWidth();
    // At least 1 wide, because a narrow column can leave zero or less once the areas are taken
    // off.
    TRect r(0, 0, std::max<Integer>(w, 1), 0);
    if (Params.Font) canvas->ApplyFont(Params.Font);
    canvas->MeasureTextRect(Text, r, (GetTextAttributes(false) & ~ctfVertMask) | ctfTop);
    textHeight = r.Height();
  } else {
    // One line takes the height of the font whatever the caption is, so an empty caption does not
    // make the cell flat.
    textHeight = canvas->MeasureFontHeight(Params.Font);
  }
  return HeightForText(textHeight, GetCellFrameWidth());
}

// Asks the container once and keeps the answer; -1 means not asked yet. After automatic fitting
// the cache holds the fitted width, which can differ from the column's own.
Integer TcxGridColumnHeaderViewInfo::CalculateWidth() {
  if (widthCache_ == -1) widthCache_ = container_->GetColumnWidth(column_);
  return widthCache_;
}

void TcxGridColumnHeaderViewInfo::SetBoundsWidth(Integer w) {
  TcxCustomGridViewCellViewInfo::SetBoundsWidth(w);
  // A new width makes the cached real width stale, and also the header's sums over all cells.
  // Cells in the group-by box have no such sums to tell.
  if (widthCache_ != w) {
    widthCache_ = w;
    realWidth_ = 0;
    if (auto* header = dynamic_cast<TcxGridHeaderViewInfo*>(container_)) header->WidthsChanged();
  }
}

bool TcxGridColumnHeaderViewInfo::CustomDraw(TcxCanvas* canvas) {
  // A freed column's header, or one whose column's handler freed the column or the view, is drawn
  // plainly.
  bool done = false;
  if (column_->IsFreed()) return done;
  // The column's handler comes first, and the view's is called only when that one has not drawn
  // the cell.
  column_->DoCustomDrawHeader(canvas, this, done);
  if (!done && !column_->IsFreed()) TableView()->DoCustomDrawColumnHeader(canvas, this, done);
  return done;
}

bool TcxGridColumnHeaderViewInfo::HasCustomDraw() {
  return bool(column_->OnCustomDrawHeader) || TableView()->HasCustomDrawColumnHeader();
}

// The neighbours and the two side flags are set before the inherited call because GetBorders reads
// the neighbours. The flags need the areas to exist already, which GetItemViewInfo sees to by
// creating them together with the cell.
void TcxGridColumnHeaderViewInfo::CalculateTextAndParams() {
  neighbours_ = container_->GetNeighbours(column_);
  hasLeftArea_ = hasRightArea_ = false;
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_) {
    if (!area->OccupiesSpace()) continue;
    if (area->GetAlignmentHorz() == taLeftJustify) hasLeftArea_ = true;
    if (area->GetAlignmentHorz() == taRightJustify) hasRightArea_ = true;
  }
  TcxCustomGridViewCellViewInfo::CalculateTextAndParams();
}

TAlignment TcxGridColumnHeaderViewInfo::GetAlignmentHorz() { return column_->HeaderAlignmentHorz(); }

TcxAlignmentVert TcxGridColumnHeaderViewInfo::GetAlignmentVert() { return column_->HeaderAlignmentVert(); }

TRect TcxGridColumnHeaderViewInfo::GetAreaClipBounds() { return container_->GetItemClipArea(); }

// An empty bitmap counts as none, so the painter then falls back to the plain header background.
TBitmap* TcxGridColumnHeaderViewInfo::GetBackgroundBitmap() {
  TBitmap* b = TableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader);
  return b && !b->Empty() ? b : nullptr;
}

TcxBorders TcxGridColumnHeaderViewInfo::GetBorders() {
  return GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameSides(neighbours_);
}

bool TcxGridColumnHeaderViewInfo::IsHotTrackable() { return IsHeaderHotTrack(GridViewInfo()->GetLookAndFeelPainter()); }

bool TcxGridColumnHeaderViewInfo::CalculateMultiLine() { return container_->IsMultiLine(); }

// A header of fixed height paints its caption in several lines even without automatic height, so a
// tall fixed header can use its room; its height is still not measured from the text.
bool TcxGridColumnHeaderViewInfo::CalculateMultiLinePainting() {
  return TcxCustomGridViewCellViewInfo::CalculateMultiLinePainting() || container_->IsItemHeightFixed(column_);
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderPainter::StaticClass();
}

bool TcxGridColumnHeaderViewInfo::ShowEndEllipsis() { return TableView()->GetOptionsView()->HeaderEndEllipsis(); }

TSharedString TcxGridColumnHeaderViewInfo::GetText() { return column_->SharedCaption(); }

void TcxGridColumnHeaderViewInfo::GetViewParams(TcxStyleParams& params) {
  column_->GetStyles()->GetHeaderParams(params);
}

// The container records which kind it is and the cell adds its column. Dragging a header starts
// from these two values.
void TcxGridColumnHeaderViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  container_->InitHitTest(hitTest);
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  if (auto* h = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) h->Column = column_;
}

// The text area and the areas are kept in view coordinates, so scrolling has to move them along
// with the cell.
void TcxGridColumnHeaderViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridViewCellViewInfo::OffsetBounds(dx, dy);
  textArea_ = ShiftedRect(textArea_, dx, dy);
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_) area->OffsetBounds(dx, dy);
}

// True when the cell overlaps the client area horizontally. Touching is not enough: a cell from
// -80 to 0 is out of view when the client area starts at 0.
bool TcxGridColumnHeaderViewInfo::CheckVisibility(Integer left, Integer width) {
  const TRect client = GridViewInfo()->ClientBounds();
  return left < client.Right && client.Left < left + width;
}

// A width or height of -1 asks for the cell's own size. Visibility is tested before the cell grows
// over its neighbour, so a shared border alone does not make it visible.
void TcxGridColumnHeaderViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  EnsureTextAndParams();
  overlap_ = 0;
  if (width == -1) width = CalculateWidth();
  if (height == -1) height = CalculateHeight();
  Visible = CheckVisibility(left, width);
  // A header without a left (top) border shares its neighbour's: it grows over it.
  const bool sharesBorders = Borders != cxBordersAll;
  if (sharesBorders) {
    if (!Borders.Contains(bLeft)) {
      const Integer w = GetBorderWidth(bLeft);
      left -= w;
      width += w;
      // Remembered so that GetPreferredWidth can take it off again. A cell at 100, 80 wide, with a
      // left border of 1 becomes 99 and 81, with an overlap of 1.
      overlap_ += w;
    }
    if (!Borders.Contains(bTop)) {
      const Integer w = GetBorderWidth(bTop);
      top -= w;
      height += w;
    }
  }
  TcxCustomGridViewCellViewInfo::CalculateAt(left, top, width, height);
  // The cell now covers the shared borders, so it counts as having all four, and what follows from
  // the bounds is worked out again for them.
  if (sharesBorders) {
    Borders = cxBordersAll;
    AfterCalculateBounds();
  }
  realWidth_ = 0;
  CalculateAreas();
}

// The 2 pixel gaps next to the areas come off last, otherwise the areas would be placed inside
// them. Content from 0 to 100 with a button of 16 on the right gives 2 to 98, then 2 to 82, and
// finally 2 to 80 for the caption.
void TcxGridColumnHeaderViewInfo::CalculateAreas() {
  textArea_ = GrowRect(ContentBounds(), -2, -2);
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_) area->Place(Bounds, textArea_);
  if (hasLeftArea_) textArea_.Left += 2;
  if (hasRightArea_) textArea_.Right -= 2;
}

// Adds up the same gaps and areas that CalculateAreas takes away, so a cell of this width has room
// for its caption.
Integer TcxGridColumnHeaderViewInfo::GetPreferredWidth() {
  EnsureTextAndParams();
  Integer result = TcxCustomGridViewCellViewInfo::GetPreferredWidth() - overlap_;
  if (hasLeftArea_) result += 2;
  if (hasRightArea_) result += 2;
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_)
    if (area->OccupiesSpace()) result += area->CalculateWidth();
  return result;
}

// Areas are asked before the cell itself, otherwise the cell would take clicks meant for the
// sizing edge or the filter button.
TcxCustomGridHitTest* TcxGridColumnHeaderViewInfo::GetHitTest(const TPoint& p) {
  if (!IsVisibleForHitTest()) return nullptr;
  for (TcxGridColumnHeaderAreaViewInfo* area : areas_)
    if (TcxCustomGridHitTest* h = area->GetHitTest(p)) return h;
  return TcxCustomGridViewCellViewInfo::GetHitTest(p);
}

// The controller remembers the pressed column, so the cell still looks pressed when a calculation
// during the click has replaced its view info.
bool TcxGridColumnHeaderViewInfo::IsPressed() {
  if (State() == gcsPressed) return true;
  auto* controller = dynamic_cast<TcxGridTableController*>(Controller());
  return controller && controller->PressedColumn() == column_;
}

bool TcxGridColumnHeaderViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  bool result = TcxCustomGridViewCellViewInfo::MouseDown(hitTest, button, shift);
  // A double click does not press the header again. The column is marked as pressed before its
  // click handler runs, and the click then counts as handled.
  if (button == mbLeft && !shift.Contains(ssDouble) && CanPress()) {
    if (auto* controller = dynamic_cast<TcxGridTableController*>(Controller())) {
      controller->SetPressedColumn(column_);
      column_->DoHeaderClick();
      result = true;
    }
  }
  return result;
}

bool TcxGridColumnHeaderViewInfo::HasHint() { return TableView()->GetOptionsBehavior()->ColumnHeaderHints(); }

// A column that keeps its width under automatic width has that width as its minimum, so neither
// the fitting nor the sizing of another column can count on shrinking it.
Integer TcxGridColumnHeaderViewInfo::GetMinWidth() {
  if (column_->KeepsWidthInAutoWidth()) return CalculateWidth();
  return container_->GetColumnMinWidth(column_);
}

// Without automatic width one general limit applies. With it, the limit depends on the cell's
// position, which is found by comparing pointers, and it is raised to the minimum when the other
// columns leave less room than that.
Integer TcxGridColumnHeaderViewInfo::GetMaxWidth() {
  auto* header = dynamic_cast<TcxGridHeaderViewInfo*>(container_);
  if (!header || !header->IsAutoWidth()) return cxGridMaxColumnWidth;
  for (Integer i = 0; i < header->GetItemViewInfoCount(); ++i)
    if (header->ExistingItemViewInfo(i) == this) return std::max(header->GetAutoWidthMaxWidth(i), GetMinWidth());
  return cxGridMaxColumnWidth;
}

// The minimum is applied last and wins should the two limits ever cross.
void TcxGridColumnHeaderViewInfo::CheckWidth(Integer& width) {
  width = std::max(std::min(width, GetMaxWidth()), GetMinWidth());
}

// All cells of the box share one height, on which the steps of the staircase are based.
Integer TcxGridGroupByBoxColumnHeaderViewInfo::CalculateHeight() { return Container()->GetItemHeight(); }

// ---- column containers ---------------------------------------------------------------------------------------

TcxGridColumnContainerViewInfo::TcxGridColumnContainerViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxCustomGridPartViewInfo(gridViewInfo) {}

TcxGridColumnContainerViewInfo::~TcxGridColumnContainerViewInfo() {
  for (TcxGridColumnHeaderViewInfo* item : items_) delete item;
}

TcxGridTableViewInfo* TcxGridColumnContainerViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GridViewInfo());
}

TcxGridTableView* TcxGridColumnContainerViewInfo::TableView() const {
  return static_cast<TcxGridTableView*>(GridView());
}

TcxCanvas* TcxGridColumnContainerViewInfo::GetCanvas() { return MeasuringCanvas(GridViewInfo()); }

// Deletes the old cells and leaves one empty slot for each item, to be filled by GetItemViewInfo.
// The item height is dropped too, as it may come from the deleted cells.
void TcxGridColumnContainerViewInfo::InitItems() {
  for (TcxGridColumnHeaderViewInfo* item : items_) delete item;
  items_.assign(size_t(std::max<Integer>(GetItemCount(), 0)), nullptr);
  itemHeight_ = -1;
}

TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::CreateItemViewInfo(TcxGridColumn* column) {
  return new TcxGridColumnHeaderViewInfo(this, column);
}

// Creates the cell and its areas the first time an index is asked for; an index out of range
// throws. Code that must not create cells, such as painting, uses ExistingItemViewInfo and has to
// expect null.
TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::GetItemViewInfo(Integer index) {
  TcxGridColumnHeaderViewInfo*& item = items_.at(size_t(index));
  if (!item) {
    item = CreateItemViewInfo(GetItem(index));
    item->CreateAreaViewInfos();
  }
  return item;
}

// -1 means not computed, and InitItems resets it. The value is shared by all cells of the
// container.
Integer TcxGridColumnContainerViewInfo::GetItemHeight() {
  if (itemHeight_ == -1) itemHeight_ = CalculateItemHeight();
  return itemHeight_;
}

Integer TcxGridColumnContainerViewInfo::CalculateItemHeight() {
  EnsureTextAndParams();
  return TcxGridColumnHeaderViewInfo::HeightForText(GetCanvas()->MeasureFontHeight(Params.Font),
                                                    GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameWidth());
}

// The leftmost column also covers the indents of the group levels. With indents of 30 and a column
// width of 100, its header cell is 130 wide, and its minimum grows by the same 30.
Integer TcxGridColumnContainerViewInfo::GetColumnIndent(TcxGridColumn* column) {
  return column->IsLeftmostInView() ? TableViewInfo()->GetLevelIndentsWidth() : 0;
}

Integer TcxGridColumnContainerViewInfo::GetColumnMinWidth(TcxGridColumn* column) {
  return GetColumnIndent(column) + column->MinWidth();
}

Integer TcxGridColumnContainerViewInfo::GetColumnWidth(TcxGridColumn* column) {
  return GetColumnIndent(column) + column->Width();
}

TRect TcxGridColumnContainerViewInfo::GetItemClipArea() { return TableViewInfo()->HorzScrollArea(); }

// Looks only at cells that exist and have been placed; one without bounds has nothing to compare
// the point with.
TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetItemHitTest(const TPoint& p) {
  for (TcxGridColumnHeaderViewInfo* item : items_)
    if (item && item->Calculated())
      if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  return nullptr;
}

TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetHitTest(const TPoint& p) {
  if (TcxCustomGridHitTest* h = GetItemHitTest(p)) return h;
  return TcxCustomGridPartViewInfo::GetHitTest(p);
}

// This is where a hit test learns which container a column header was hit in. Cells and their
// areas pass through here as well.
void TcxGridColumnContainerViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridPartViewInfo::InitHitTest(hitTest);
  if (auto* h = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) h->ColumnContainerKind = GetContainerKind();
}

TcxCustomGridCellPainterClass TcxGridColumnContainerViewInfo::GetPainterClass() {
  return TcxGridColumnContainerPainter::StaticClass();
}

// Cells that were not created yet need no shift: they will be placed from the bounds moved here.
void TcxGridColumnContainerViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridPartViewInfo::OffsetBounds(dx, dy);
  for (TcxGridColumnHeaderViewInfo* item : items_)
    if (item) item->OffsetBounds(dx, dy);
}

void TcxGridColumnContainerViewInfo::ResetCalculated() {
  TcxCustomGridPartViewInfo::ResetCalculated();
  for (TcxGridColumnHeaderViewInfo* item : items_)
    if (item) item->ResetCalculated();
}

// Reaches to the right end of the client area, so that dropping behind the last cell still counts
// as dropping on the container.
TRect TcxGridColumnContainerViewInfo::GetZonesAreaBounds() {
  TRect r = Bounds;
  r.Right = GridViewInfo()->ClientBounds().Right;
  return r;
}

// Cells are cut in the middle: a point left of the middle of cell i, but not left of the one
// before, is in zone i, and behind the last middle it is zone count. With cells 0 to 100 and 100
// to 200, x = 120 gives zone 1 and x = 170 gives zone 2. The caller owns the returned zone; null
// means no drop here.
TcxGridItemContainerZone* TcxGridColumnContainerViewInfo::GetDropZone(const TPoint& p) {
  const TRect area = GetZonesAreaBounds();
  if (!Visible || !area.Contains(p)) return nullptr;
  const Integer count = GetItemViewInfoCount();
  for (Integer i = 0; i <= count; ++i) {
    Integer cut = area.Right;
    if (i < count) {
      const TRect b = GetItemViewInfo(i)->Bounds;
      cut = (b.Left + b.Right) / 2;
    }
    if (cut > p.X) return new TcxGridItemContainerZone(i);
  }
  return nullptr;
}

void TcxGridColumnContainerViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  // The container is placed first because the cells are laid out from its bounds.
  TcxCustomGridPartViewInfo::CalculateAt(left, top, width, height);
  CalculateItems();
}

// ---- the header ---------------------------------------------------------------------------------------------------

Integer TcxGridHeaderViewInfoSpecific::ItemHeight() { return container_->GetItemHeight(); }

TcxGridHeaderViewInfo::~TcxGridHeaderViewInfo() { delete specific_; }

// Made on first use from a class the view info chooses, and deleted in the destructor.
TcxGridHeaderViewInfoSpecific* TcxGridHeaderViewInfo::Specific() {
  if (!specific_)
    specific_ = static_cast<TcxGridHeaderViewInfoSpecific*>(TableViewInfo()->GetHeaderViewInfoSpecificClass()->Create(this));
  return specific_;
}

// A hidden header has height 0, so code that adds or subtracts the header height needs no test of
// its own.
Integer TcxGridHeaderViewInfo::CalculateHeight() { return IsPartVisible() ? Specific()->Height() : 0; }

bool TcxGridHeaderViewInfo::HasFixedHeight() { return TableView()->GetOptionsView()->HeaderHeight() != 0; }

Integer TcxGridHeaderViewInfo::CalculateWidth() { return TableViewInfo()->GetDataWidth(); }

void TcxGridHeaderViewInfo::GetViewParams(TcxStyleParams& params) {
  TableView()->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsHeader, nullptr, nullptr, params);
}

TBitmap* TcxGridHeaderViewInfo::GetBackgroundBitmap() {
  TBitmap* b = TableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader);
  return b && !b->Empty() ? b : nullptr;
}

bool TcxGridHeaderViewInfo::IsPartVisible() { return TableView()->GetOptionsView()->Header(); }

bool TcxGridHeaderViewInfo::IsAutoWidth() { return TableView()->GetOptionsView()->ColumnAutoWidth(); }

bool TcxGridHeaderViewInfo::IsMultiLine() {
  return TableView()->GetOptionsView()->HeaderAutoHeight();
}

// The qualified call asks the header's own rule and bypasses an override in a derived class.
bool TcxGridHeaderViewInfo::IsItemHeightFixed(TcxGridColumn*) { return TcxGridHeaderViewInfo::HasFixedHeight(); }

TcxGridColumn* TcxGridHeaderViewInfo::GetItem(Integer index) { return TableView()->GetVisibleColumn(index); }

Integer TcxGridHeaderViewInfo::GetItemCount() { return TableView()->GetVisibleColumnCount(); }

// A neighbour on a side lets the look and feel leave out the border there; CalculateAt then makes
// the cell share the one next to it.
TcxNeighbors TcxGridHeaderViewInfo::GetNeighbours(TcxGridColumn* column) {
  TcxNeighbors result;
  if (!column->IsLeftmost()) result.Include(nLeft);
  if (!column->IsRightmost()) result.Include(nRight);
  return result;
}

// 15 pixels of tolerance above and below, because the header is a thin target for a drop. The zone
// can therefore overlap the group-by box.
TRect TcxGridHeaderViewInfo::GetZonesAreaBounds() {
  TRect r = TcxGridColumnContainerViewInfo::GetZonesAreaBounds();
  r.Top -= 15;
  r.Bottom += 15;
  return r;
}

// A fixed height from the options wins, otherwise the tallest cell decides. Without visible
// columns there is nothing to measure, and one line of text gives the height.
Integer TcxGridHeaderViewInfo::CalculateItemHeight() {
  if (Integer fixed = TableView()->GetOptionsView()->HeaderHeight()) return fixed;
  Integer h = 0;
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) h = std::max(h, GetItemViewInfo(i)->CalculateHeight());
  return h != 0 ? h : TcxGridColumnContainerViewInfo::CalculateItemHeight();
}

// Distributes the client width over the columns. The results go into the cells, not into the
// columns, so the widths set by the user survive. Items are appended in cell order, which is why
// the same index finds the result of a cell afterwards.
void TcxGridHeaderViewInfo::CalculateAutoWidths() {
  TcxAutoWidthObject autoWidth(GetItemViewInfoCount());
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = GetItemViewInfo(i);
    TcxAutoWidthItem* w = autoWidth.AppendItem();
    w->MinimumWidth = item->GetMinWidth();
    w->BaseWidth = item->CalculateWidth();
    w->KeepWidth = item->Column()->KeepsWidthInAutoWidth();
  }
  autoWidth.AvailableSpace = GridViewInfo()->ClientWidth();
  autoWidth.Distribute();
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i)
    GetItemViewInfo(i)->SetBoundsWidth(autoWidth.ItemAt(i)->ResultWidth);
}

void TcxGridHeaderViewInfo::CheckAutoWidths() {
  if (IsAutoWidth()) CalculateAutoWidths();
}

Integer TcxGridHeaderViewInfo::DisplayWidth() {
  Integer w = 0;
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) w += GetItemViewInfo(i)->CalculateWidth();
  return w;
}

// Entry i holds the sum of all cells before i, so there is one entry more than there are cells.
// Widths of 50, 70 and 30 give 0, 50, 120, 150. A sizing drag asks for limits at every mouse move
// and can then answer from two or three entries.
void TcxGridHeaderViewInfo::CalculateSums() {
  const Integer n = GetItemViewInfoCount();
  widthsBefore_.assign(size_t(n) + 1, 0);
  minWidthsBefore_.assign(size_t(n) + 1, 0);
  for (Integer i = 0; i < n; ++i) {
    TcxGridColumnHeaderViewInfo* item = GetItemViewInfo(i);
    widthsBefore_[size_t(i) + 1] = widthsBefore_[size_t(i)] + item->CalculateWidth();
    minWidthsBefore_[size_t(i) + 1] = minWidthsBefore_[size_t(i)] + item->GetMinWidth();
  }
  sumsValid_ = true;
}

// A column may grow until all columns right of it are at their minimum, while those left of it
// keep their width; for the last column the left ones give way instead. With a client width of 300
// and three columns of 100 with minimum 20, the middle one can reach 300 - 100 - 20 = 180 and the
// last one 300 - 40 = 260.
Integer TcxGridHeaderViewInfo::GetAutoWidthMaxWidth(Integer index) {
  if (!sumsValid_) CalculateSums();
  const Integer n = GetItemViewInfoCount();
  const Integer client = GridViewInfo()->ClientWidth();
  if (index == n - 1) return client - minWidthsBefore_[size_t(index)];
  const Integer minAfter = minWidthsBefore_[size_t(n)] - minWidthsBefore_[size_t(index) + 1];
  return client - widthsBefore_[size_t(index)] - minAfter;
}

// Gives a hidden header bounds of no height at the top of the client area, shifted by the scroll
// position. Its cells then have the same horizontal places as in a visible header. With the client
// area at 12 and a scroll position of 40 they start at -28.
void TcxGridHeaderViewInfo::CalculateHidden() {
  const TRect client = TableViewInfo()->ClientBounds();
  Bounds = TRect(client.Left - TableViewInfo()->LeftPos(), client.Top, client.Left - TableViewInfo()->LeftPos() + CalculateWidth(), client.Top);
  CalculateItems();
  TcxCustomGridPartViewInfo::CalculateHidden();
}

void TcxGridHeaderViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxGridColumnContainerViewInfo::OffsetBounds(dx, dy);
  // Scrolling brings cells in and out of view, so their flags are tested again. In a hidden header
  // they stay as CalculateItems set them.
  if (!Visible) return;
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i)
    if (TcxGridColumnHeaderViewInfo* item = ExistingItemViewInfo(i))
      item->Visible = item->CheckVisibility(item->Bounds.Left, item->Bounds.Width());
}

void TcxGridHeaderViewInfo::CalculateItems() {
  // A hidden header still lays its columns out: the rows take their widths from it.
  const TRect area = GetItemsAreaBounds();
  const Integer h = GetItemHeight();
  Integer x = area.Left;
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = GetItemViewInfo(i);
    const Integer w = item->CalculateWidth();
    item->CalculateAt(x, area.Top, w, h);
    // Only the flag is cleared; the bounds stay valid for whoever reads column positions from
    // them.
    if (!IsPartVisible()) item->Visible = false;
    x += w;
  }
}

// ---- the group-by box ---------------------------------------------------------------------------------------------

TcxGridColumnHeaderViewInfo* TcxGridGroupByBoxViewInfo::CreateItemViewInfo(TcxGridColumn* column) {
  return new TcxGridGroupByBoxColumnHeaderViewInfo(this, column);
}

bool TcxGridGroupByBoxViewInfo::IsPartVisible() { return TableView()->GetOptionsView()->GroupByBox(); }

TcxGridColumn* TcxGridGroupByBoxViewInfo::GetItem(Integer index) { return TableView()->GetGroupedColumn(index); }

Integer TcxGridGroupByBoxViewInfo::GetItemCount() { return TableView()->GetGroupedColumnCount(); }

// In the box a grouped column is as wide as its caption and areas need, not as wide as its data. A
// column without a cell here gets the ordinary width.
Integer TcxGridGroupByBoxViewInfo::GetColumnWidth(TcxGridColumn* column) {
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i)
    if (GetItem(i) == column) return GetItemViewInfo(i)->GetPreferredWidth();
  return TcxGridColumnContainerViewInfo::GetColumnWidth(column);
}

void TcxGridGroupByBoxViewInfo::GetViewParams(TcxStyleParams& params) {
  TableView()->GetStyles()->ResolveViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, params);
}

TBitmap* TcxGridGroupByBoxViewInfo::GetBackgroundBitmap() {
  TBitmap* b = TableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroupByBox);
  return b && !b->Empty() ? b : nullptr;
}

// The hint appears only while no column is grouped; otherwise the cells take its place.
TSharedString TcxGridGroupByBoxViewInfo::GetText() { return GetItemCount() == 0 ? GridGroupByBoxCaption() : String(); }

TRect TcxGridGroupByBoxViewInfo::GetTextAreaBounds() {
  TRect r = GrowRect(ContentBounds(), -2, -2);
  r.Left += 6;
  return r;
}

TcxCustomGridCellPainterClass TcxGridGroupByBoxViewInfo::GetPainterClass() {
  return TcxGridGroupByBoxPainter::StaticClass();
}

Integer TcxGridGroupByBoxViewInfo::CalculateWidth() { return GridViewInfo()->ClientWidth(); }

Integer TcxGridGroupByBoxViewInfo::CalculateHeight() {
  if (!IsPartVisible()) return 0;
  EnsureTextAndParams();
  const Integer n = GetItemViewInfoCount();
  // With nothing grouped, the height follows from the one line of hint text plus margins.
  if (n == 0) return GetCanvas()->MeasureFontHeight(Params.Font) + 4 + 2 + 16;
  const Integer h = GetItemHeight();
  // With an item height of 21 and three columns this is 10 * 4 + 1 + 16 = 57. CalculateItems
  // agrees: the third cell starts at 8 + 20 = 28, ends at 49 and leaves 8 below. The remainder h %
  // 2 makes up for the halves being rounded down.
  return (h / 2) * (n + 1) + h % 2 + 16;
}

void TcxGridGroupByBoxViewInfo::CalculateItems() {
  // The staircase: each grouped column 4 pixels right of and half a header lower than the last.
  const Integer h = GetItemHeight();
  // The top margin of 8 is half of the 16 in CalculateHeight, and GetGroupByBoxArrowsBounds
  // repeats both offsets for an empty box. These places have to change together.
  Integer x = Bounds.Left + 6, y = Bounds.Top + 8;
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = GetItemViewInfo(i);
    item->CalculateAt(x, y, item->GetPreferredWidth(), h);
    if (!Visible) item->Visible = false;
    x = item->Bounds.Right + 4;
    y += h / 2;
  }
}

// ---- painters -------------------------------------------------------------------------------------------------------

void TcxGridColumnContainerPainter::DrawItems() {
  // Cells not created or not placed yet are skipped, so painting does not change the layout.
  TcxGridColumnContainerViewInfo* container = Container();
  for (Integer i = 0; i < container->GetItemViewInfoCount(); ++i)
    if (TcxGridColumnHeaderViewInfo* item = container->ExistingItemViewInfo(i))
      if (item->Calculated()) item->Paint(Canvas());
}

void TcxGridColumnContainerPainter::DrawContent() {
  TcxCanvas* canvas = Canvas();
  // The clip region is put back however the drawing ends, so the parts painted after this one are
  // not cut to its bounds.
  TcxRegion* saved = canvas->CopyClipRegion();
  Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
  canvas->IntersectClip(ViewInfo()->Bounds);
  if (Container()->PaintsItemsFirst()) {
    DrawItems();
    TcxCustomGridPartPainter::DrawContent();
  } else {
    TcxCustomGridPartPainter::DrawContent();
    DrawItems();
  }
}

void TcxGridGroupByBoxPainter::DrawContent() {
  TcxGridColumnContainerPainter::DrawContent();
  DrawConnectors();
}

// Joins each cell to the next with an angled line one pixel thick. For a cell ending at 100 and
// 30, the upright piece covers 92 to 93 and 30 to 34, the level one 92 to 104 and 33 to 34. The
// next cell starts 4 pixels to the right, at 104, so the line just meets it; the last cell gets
// none.
void TcxGridGroupByBoxPainter::DrawConnectors() {
  TcxGridColumnContainerViewInfo* box = Container();
  for (Integer i = 0; i + 1 < box->GetItemViewInfoCount(); ++i) {
    const TRect b = box->GetItemViewInfo(i)->Bounds;
    Canvas()->FillRectColor(TRect(b.Right - 8, b.Bottom, b.Right - 7, b.Bottom + 4), clBtnText);
    Canvas()->FillRectColor(TRect(b.Right - 8, b.Bottom + 3, b.Right + 4, b.Bottom + 4), clBtnText);
  }
}

void TcxGridColumnHeaderPainter::DrawContent() {
  TcxGridColumnHeaderViewInfo* header = Header();
  TcxCanvas* canvas = Canvas();
  // Pressed and hot states belong to the cell in the view. On any other canvas the header is drawn
  // in its normal state.
  const bool own = canvas == header->GetCanvas();
  TcxButtonState state = cxbsNormal;
  if (own) state = header->IsPressed() ? cxbsPressed : GridCellStateToButtonState(header->State());
  TcxDrawBackgroundEvent drawBackground;
  // The callback is set only when there is a bitmap, so an empty one tells the look and feel to
  // paint its own background.
  if (header->HasBackgroundBitmap())
    drawBackground = [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); };
  header->GridViewInfo()->GetLookAndFeelPainter()->PaintHeader(
      canvas, header->Bounds, header->TextArea(), header->Neighbours(), header->Borders, state, header->AlignmentHorz,
      header->AlignmentVert, header->MultiLinePainting(), header->ShowEndEllipsis(), header->Text, header->Params.Font,
      header->Params.TextColor, header->Params.Color, drawBackground, header->Column()->IsRightmostInView());
  DrawAreas();
  if (own && header->IsPressed())
    header->GridViewInfo()->GetLookAndFeelPainter()->PaintHeaderBackground(canvas, header->Bounds);
}

void TcxGridColumnHeaderPainter::DrawAreas() {
  TcxCanvas* canvas = Canvas();
  // Whatever the areas do to the clip region while painting is undone at the end, also when one of
  // them throws.
  TcxRegion* saved = canvas->CopyClipRegion();
  Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
  for (Integer i = 0; i < Header()->AreaViewInfoCount(); ++i) Header()->AreaViewInfo(i)->Paint(canvas);
}

void TcxGridColumnHeaderFilterButtonPainter::DrawContent() {
  auto* area = static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(ViewInfo());
  area->GridViewInfo()->GetLookAndFeelPainter()->PaintFilterDropDownButton(
      Canvas(), area->Bounds, GridCellStateToButtonState(area->State()), area->Active());
}

void TcxGridColumnHeaderSortingMarkPainter::DrawContent() {
  auto* area = static_cast<TcxGridColumnHeaderSortingMarkViewInfo*>(ViewInfo());
  area->GridViewInfo()->GetLookAndFeelPainter()->PaintSortMark(Canvas(), area->Bounds, area->Ascending());
}

void TcxGridColumnHeaderGlyphPainter::DrawContent() {
  auto* area = static_cast<TcxGridColumnHeaderGlyphViewInfo*>(ViewInfo());
  Canvas()->DrawGlyph(area->Bounds.Left, area->Bounds.Top, area->Column()->HeaderGlyph(), true, clNone);
}

// ---- the view info ---------------------------------------------------------------------------------------------------

TcxGridTableViewInfo::~TcxGridTableViewInfo() { DestroyPartViewInfos(false); }

TcxGridTableView* TcxGridTableViewInfo::TableView() const { return static_cast<TcxGridTableView*>(GridView()); }

// The order of registration sets the order of the parts. The indicator is not registered:
// Calculate places it, GetContentHitTest asks it and PaintViewContent paints it explicitly.
void TcxGridTableViewInfo::CreateViewParts() {
  groupByBoxViewInfo_ = static_cast<TcxGridGroupByBoxViewInfo*>(GetGroupByBoxViewInfoClass()->Create(this));
  groupByBoxViewInfo_->Register();
  headerViewInfo_ = static_cast<TcxGridHeaderViewInfo*>(GetHeaderViewInfoClass()->Create(this));
  headerViewInfo_->Register();
  footerViewInfo_ = static_cast<TcxGridFooterViewInfo*>(GetFooterViewInfoClass()->Create(this));
  footerViewInfo_->Register();
  indicatorViewInfo_ = static_cast<TcxGridIndicatorViewInfo*>(GetIndicatorViewInfoClass()->Create(this));
  groupByBoxViewInfo_->InitItems();
  headerViewInfo_->InitItems();
  footerViewInfo_->InitItems();
  // The filter box sits between the group-by box and the header at the top, below the
  // footer at the bottom (a lower list position is further out).
  if (TcxGridFilterViewInfo* filter = FilterViewInfo()) {
    // The filter box goes to the end first, so that taking it out cannot shift its neighbour
    // between looking up the index and using it. From filter, box, header, footer this makes box,
    // header, footer, filter; the header is then at 1, and the second move gives box, filter,
    // header, footer.
    MovePart(filter, PartCount() - 1);
    MovePart(filter, IndexOfPart(filter->GetPartAlignment() == gpaTop
                                     ? static_cast<TcxCustomGridPartViewInfo*>(headerViewInfo_)
                                     : footerViewInfo_));
  }
}

// Deleted in reverse order of creation. The pointers become null, which the tests for missing
// parts elsewhere rely on.
void TcxGridTableViewInfo::DestroyViewParts() {
  FreeAndNil(indicatorViewInfo_);
  FreeAndNil(footerViewInfo_);
  FreeAndNil(headerViewInfo_);
  FreeAndNil(groupByBoxViewInfo_);
}

void TcxGridTableViewInfo::Recalculate() {
  // 0 makes GetDataWidth compute the width again, since the columns may have changed.
  dataWidth_ = 0;
  TcxCustomGridTableViewInfo::Recalculate();
}

// Finds the height the view needs within maxSize by laying out a temporary view info, which leaves
// the one in use untouched.
void TcxGridTableViewInfo::GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) {
  std::unique_ptr<TcxGridTableViewInfo> info(static_cast<TcxGridTableViewInfo*>(GridView()->CreateViewInfo()));
  info->SetInternal(true);
  // Placed like the real site (its border included), off-screen.
  const TRect r(30000, 0, 30000 + maxSize.X, maxSize.Y);
  info->PlaceAndCalculate(r);
  auto* rows = static_cast<TcxGridRowsViewInfo*>(info->RecordsViewInfo());
  // With no rows built, the height allows for the other parts and one data row, and the view
  // counts as fully visible.
  const Integer built = rows ? std::min(rows->CalculatedRowCount(), rows->Count()) : 0;
  if (built == 0) {
    height = info->GetNonRecordsHeight(false) + (rows ? rows->DataRowHeight() : 0);
    fullyVisible = true;
  } else {
    // The last built row (it may reach below the rows area) and the parts below the rows.
    height = rows->Row(built - 1)->Bounds.Bottom + (r.Bottom - rows->Bounds.Bottom);
    TcxCustomGridTableViewData* data = TableView()->TableViewData();
    // Counts from the first record shown, not from the beginning: with 50 records and the first
    // shown at 45, 5 remain. The view is fully visible only when all of these are shown and the
    // last one ends inside the rows area.
    const Integer remaining = data ? data->CountRecords() - std::max(rows->FirstRecordIndex(), 0) : 0;
    fullyVisible = remaining == rows->VisibleCount && rows->AllRowsFullyVisible() &&
                   rows->Row(built - 1)->Bounds.Bottom <= rows->ContentBounds.Bottom;
  }
  CalculateNeededHeight(height);
}

// Shifting records is refused for a master view, whatever the inherited rule says.
bool TcxGridTableViewInfo::CanOffsetRecords(Integer count) {
  return !TableView()->IsMasterView() && TcxCustomGridTableViewInfo::CanOffsetRecords(count);
}

void TcxGridTableViewInfo::BeforeCalculation() {
  TcxCustomGridTableViewInfo::BeforeCalculation();
  CalculateIndentConsts();
}

// A level is as wide as the expand button with 3 pixels on each side: a button of 9 gives 15.
void TcxGridTableViewInfo::CalculateIndentConsts() {
  expandButtonOffset_ = 3;
  levelIndent_ = GetLookAndFeelPainter()->ExpandButtonExtent() + 2 * expandButtonOffset_;
}

void TcxGridTableViewInfo::Calculate() {
  // Every part view info is made anew at every calculation.
  Recalculate();
  // Needed already here, ahead of the inherited calculation, because fitting the header includes
  // the level indents in the leftmost column.
  CalculateIndentConsts();
  // The header fits its columns first: the data width and its height follow from them.
  headerViewInfo_->CheckAutoWidths();
  Finally indicator{[this] {
    // Beside the header, the rows and the footer (row items are placed by their rows).
    if (!indicatorViewInfo_) return;
    // Runs when Calculate is left, after the inherited call has set the bounds and the header
    // height that the indicator is placed by.
    const TRect client = ClientBounds();
    const Integer headerHeight = headerViewInfo_ ? headerViewInfo_->Height() : 0;
    indicatorViewInfo_->Visible = indicatorViewInfo_->IsIndicatorVisible();
    indicatorViewInfo_->CalculateAt(ViewLeft(), client.Top - headerHeight, indicatorViewInfo_->IndicatorWidth(),
                                    indicatorViewInfo_->CalculateHeight());
  }};
  TcxCustomGridTableViewInfo::Calculate();
}

// The client area begins right of the indicator. Code that needs the full width of the rows, such
// as GetVertScrollArea, adds the indicator back.
TRect TcxGridTableViewInfo::GetClientBounds() {
  TRect r = TcxCustomGridTableViewInfo::GetClientBounds();
  if (indicatorViewInfo_) r.Left += indicatorViewInfo_->IndicatorWidth();
  return r;
}

TcxCustomGridHitTest* TcxGridTableViewInfo::GetContentHitTest(const TPoint& p) {
  // Asked here because the indicator is not in the list of parts.
  if (indicatorViewInfo_ && indicatorViewInfo_->Visible && indicatorViewInfo_->Calculated())
    if (TcxCustomGridHitTest* h = indicatorViewInfo_->GetHitTest(p)) return h;
  return TcxCustomGridTableViewInfo::GetContentHitTest(p);
}

void TcxGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* part, TRect& r) {
  TcxCustomGridTableViewInfo::GetPartBounds(part, r);
  // Parts that scroll with the columns are placed to the left by the scroll position; the others
  // keep their place.
  if (part->ScrollsHorizontally()) r = ShiftedRect(r, -LeftPos(), 0);
}

void TcxGridTableViewInfo::OffsetHorizontally(Integer dx, Integer dy) {
  for (Integer i = 0; i < PartCount(); ++i)
    if (Parts(i)->ScrollsHorizontally() && Parts(i)->Visible) Parts(i)->OffsetBounds(dx, 0);
  // The loop passes over hidden parts, but the rows take their column positions from the header
  // even when it is hidden, so it has to move too.
  if (headerViewInfo_ && !headerViewInfo_->Visible) headerViewInfo_->OffsetBounds(dx, 0);
  TcxCustomGridTableViewInfo::OffsetHorizontally(dx, dy);
}

// Vertical scrolling moves the indicator together with the rows, so its width is included, and the
// area starts where the rows' content starts.
void TcxGridTableViewInfo::GetVertScrollArea(TRect& r) {
  r = ClientBounds();
  if (indicatorViewInfo_) r.Left -= indicatorViewInfo_->IndicatorWidth();
  if (RecordsViewInfo()) r.Top = RecordsViewInfo()->ContentBounds.Top;
}

// Splits the area into the pixels that can be copied and the strip to repaint; a negative dy moves
// the rows up. The row at the edge may be only partly drawn and is left out of the copy. With an
// area of 0 to 200, rows of 30, seven of them visible and dy = -20, 20 to 180 is copied to 0 to
// 160 and the strip is 160 to 200.
void TcxGridTableViewInfo::GetVertScrollRects(Integer dy, TRect& scrolled, TRect& strip) {
  TRect area;
  GetVertScrollArea(area);
  scrolled = strip = area;
  TcxCustomGridRecordsViewInfo* rows = RecordsViewInfo();
  if (dy < 0) {
    scrolled.Top -= dy;
    if (rows && rows->VisibleCount > 1 && rows->VisibleCount - 2 < rows->Count())
      scrolled.Bottom = rows->Items(rows->VisibleCount - 2)->Bounds.Bottom;
    strip.Top = scrolled.Bottom + dy;
  } else {
    scrolled.Bottom -= dy;
    // Scrolling down leaves out the first row instead. With the second row at 30 and dy = 20, 30
    // to 180 moves to 50 to 200 and the strip is 0 to 50.
    if (rows && rows->Count() > 1) scrolled.Top = rows->Items(1)->Bounds.Top;
    strip.Bottom = scrolled.Top + dy;
  }
}

// No column is left out here, so the strip is exactly as wide as the shift: over 0 to 400 with dx
// = -50, 50 to 400 is copied and 350 to 400 is painted again.
void TcxGridTableViewInfo::GetHorzScrollRects(Integer dx, TRect& scrolled, TRect& strip) {
  scrolled = strip = HorzScrollArea();
  if (dx < 0) {
    scrolled.Left -= dx;
    strip.Left = strip.Right + dx;
  } else {
    scrolled.Right -= dx;
    strip.Right = strip.Left + dx;
  }
}

// The header and the footer move sideways with the columns, so their heights are added above and
// below the client area. Header cells are clipped to this area as well.
void TcxGridTableViewInfo::GetHorzScrollArea(TRect& r) {
  r = ClientBounds();
  if (headerViewInfo_) r.Top -= headerViewInfo_->Height();
  if (footerViewInfo_) r.Bottom += footerViewInfo_->Height();
}

TcxCustomGridCellPainterClass TcxGridTableViewInfo::GetFooterPainterClass() {
  return TcxGridFooterPainter::StaticClass();
}

Integer TcxGridTableViewInfo::CalculateDataWidth() {
  Integer w = headerViewInfo_ ? headerViewInfo_->DisplayWidth() : 0;
  // Without columns the sum is 0; under automatic width the rows then fill the client area.
  if (w == 0 && TableView()->GetOptionsView()->ColumnAutoWidth()) w = ClientWidth();
  return w;
}

Integer TcxGridTableViewInfo::GetDataWidth() {
  // 0 means not computed, so a width that really is 0 is worked out at every call.
  if (dataWidth_ == 0) dataWidth_ = CalculateDataWidth();
  return dataWidth_;
}

// The Office 11 style draws the data rows at the same indent as the innermost group, which saves a
// level, while a master view needs one more. Two grouped columns in that style in a master view
// give 2 - 1 + 1 = 2.
Integer TcxGridTableViewInfo::GetVisualLevelCount() {
  Integer n = TableView()->GetGroupedColumnCount();
  if (n > 0 && TableView()->GetOptionsView()->GroupRowStyle() == grsOffice11) --n;
  if (TableView()->IsMasterView()) ++n;
  return n;
}

// The counterpart for a single row: with two grouped columns in the Office 11 style, level 2 moves
// to 1 and level 1 stays. Level 0 is excluded so that an ungrouped view does not end at -1.
Integer TcxGridTableViewInfo::GetVisualLevel(Integer level) {
  if (level != 0 && level == TableView()->GetGroupedColumnCount() &&
      TableView()->GetOptionsView()->GroupRowStyle() == grsOffice11)
    return level - 1;
  return level;
}

TColor TcxGridTableViewInfo::GetGridLineColor() { return TableView()->GetOptionsView()->GetGridLineColor(); }

// Cells draw only right and bottom lines, so the line between two neighbours is not drawn twice.
// With horizontal lines alone, the cell at the right edge still gets a right border, which closes
// the grid.
TcxBorders TcxGridTableViewInfo::GetCellBorders(bool atRightEdge) {
  switch (TableView()->GetOptionsView()->GridLines()) {
    case glBoth: return TcxBorders{bRight, bBottom};
    case glVertical: return TcxBorders{bRight};
    case glHorizontal: return atRightEdge ? TcxBorders{bRight, bBottom} : TcxBorders{bBottom};
    default: return TcxBorders();
  }
}

TColor TcxGridTableViewInfo::GetGroupLevelColor(Integer level) {
  TcxStyleParams params;
  TableView()->GetStyles()->GetGroupParams(nullptr, level, params);
  return params.Color;
}

// 0, as for a view that is not scrolled, when the controller is not a grid table controller.
Integer TcxGridTableViewInfo::LeftPos() {
  auto* controller = dynamic_cast<TcxGridTableController*>(Controller());
  return controller ? controller->LeftPos() : 0;
}

// ---- the painter ------------------------------------------------------------------------------------------------------

void TcxGridTablePainter::PaintPart(TcxCustomGridCellViewInfo* part) {
  // An empty part has no pixels to paint and none to keep the records away from.
  if (!part || !part->Visible || part->Bounds.IsEmpty()) return;
  part->Paint(Canvas());
  // The records painted next stay off the part (a last record cut by the footer).
  Canvas()->ExcludeFromClip(part->Bounds);
  ExcludeFromBackground(part->Bounds);
}

// The records come last on purpose: each part painted through PaintPart is cut out of the clip
// region, so rows reaching under it cannot paint over it.
void TcxGridTablePainter::PaintViewContent() {
  TcxGridTableViewInfo* info = TableViewInfo();
  PaintPart(info->GroupByBoxViewInfo());
  DrawFilterBar();
  PaintPart(info->IndicatorViewInfo());
  // Right of a header or footer narrower than the view: the view's background.
  for (TcxGridHeaderViewInfo* part : {info->HeaderViewInfo(), static_cast<TcxGridHeaderViewInfo*>(info->FooterViewInfo())}) {
    PaintPart(part);
    if (!part || !part->Visible) continue;
    const TRect client = info->ClientBounds();
    const TRect strip(part->Bounds.Right, part->Bounds.Top, client.Right, part->Bounds.Bottom);
    if (!strip.IsEmpty()) Canvas()->FillRectColor(strip, info->GetBackgroundColor());
  }
  if (info->IsNavigatorSiteShown()) DrawNavigator();
  DrawRecords();
}

// Scrolling by copying pixels works only when a row looks the same wherever it stands. The
// background bitmaps checked here, merged cells and a master view rule it out, and the view then
// has to be painted again.
bool TcxGridTablePainter::CanScrollWindow() {
  TcxGridTableView* view = static_cast<TcxGridTableView*>(GridView());
  TcxGridTableBackgroundBitmaps* bitmaps = view->GetBackgroundBitmaps();
  auto hasBitmap = [bitmaps](Integer index) {
    TBitmap* b = bitmaps->GetBitmap(index);
    return b && !b->Empty();
  };
  return TcxCustomGridTablePainter::CanScrollWindow() && !hasBitmap(0) &&
         !hasBitmap(TcxGridTableBackgroundBitmaps::bbContent) && !hasBitmap(TcxGridTableBackgroundBitmaps::bbGroup) &&
         !hasBitmap(TcxGridTableBackgroundBitmaps::bbHeader) && !hasBitmap(TcxGridTableBackgroundBitmaps::bbFooter) &&
         !view->HasCellMergingColumns() && !view->IsMasterView();
}

// Collects a line while DrawRecords is running. False means nothing is collecting and the line was
// not taken; an empty rectangle is dropped but still reported as taken.
bool TcxGridTablePainter::AddGridLine(const TRect& r) {
  if (!gridLines_) return false;
  if (!r.IsEmpty()) gridLines_->push_back(r);
  return true;
}

void TcxGridTablePainter::DrawRecords() {
  std::vector<TRect> lines;
  // gridLines_ points to a local vector, so it must be reset before this method ends, even when
  // painting throws. The lines are drawn after all the records and so lie on top of the cells.
  gridLines_ = &lines;
  {
    Finally stop{[this] { gridLines_ = nullptr; }};
    TcxCustomGridTablePainter::DrawRecords();
  }
  DrawGridLines(lines, TableViewInfo()->GetGridLineColor());
}

// Draws all lines with a single GDI call, which is much cheaper than one call for each. A
// rectangle of height 1 becomes a horizontal line and any other a vertical one along its left
// edge. GDI leaves out the end point, which fits the exclusive Right and Bottom.
void TcxGridTablePainter::DrawGridLines(const std::vector<TRect>& lines, TColor color) {
  if (lines.empty()) return;
  std::vector<POINT> points;
  points.reserve(lines.size() * 2);
  for (const TRect& r : lines) {
    if (r.Height() == 1) {
      points.push_back(POINT{r.Left, r.Top});
      points.push_back(POINT{r.Right, r.Top});
    } else {
      points.push_back(POINT{r.Left, r.Top});
      points.push_back(POINT{r.Left, r.Bottom});
    }
  }
  std::vector<DWORD> counts(lines.size(), 2);
  HDC dc = Canvas()->DeviceContext();
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  PolyPolyline(dc, points.data(), counts.data(), DWORD(counts.size()));
  // The old pen goes back in first, because GDI cannot delete a pen that is still selected.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The painter classes named by the GetPainterClass methods here are registered at this point, and
// those of the footer with them, so this has to run before a table view paints.
void RegisterGridTableViewInfoPainters() {
  RegisterGridTableFooterPainters();
  RegisterGridCellPainter<TcxGridColumnContainerPainter>();
  RegisterGridCellPainter<TcxGridGroupByBoxPainter>();
  RegisterGridCellPainter<TcxGridColumnHeaderPainter>();
  RegisterGridCellPainter<TcxGridColumnHeaderFilterButtonPainter>();
  RegisterGridCellPainter<TcxGridColumnHeaderSortingMarkPainter>();
  RegisterGridCellPainter<TcxGridColumnHeaderGlyphPainter>();
}

// The hit tests these parts answer, whose classes only the view's own units see.
TClass TcxGridColumnHeaderHorzSizingEdgeViewInfo::GetHitTestClass() { return TcxGridColumnHeaderHorzSizingEdgeHitTest::StaticClass(); }
TClass TcxGridColumnHeaderFilterButtonViewInfo::GetHitTestClass() { return TcxGridColumnHeaderFilterButtonHitTest::StaticClass(); }
TClass TcxGridColumnHeaderViewInfo::GetHitTestClass() { return TcxGridColumnHeaderHitTest::StaticClass(); }
TClass TcxGridHeaderViewInfo::GetHitTestClass() { return TcxGridHeaderHitTest::StaticClass(); }
TClass TcxGridGroupByBoxViewInfo::GetHitTestClass() { return TcxGridGroupByBoxHitTest::StaticClass(); }
TClass TcxGridFooterCellViewInfo::GetHitTestClass() { return TcxGridFooterCellHitTest::StaticClass(); }
TClass TcxGridFooterViewInfo::GetHitTestClass() { return TcxGridFooterHitTest::StaticClass(); }
TClass TcxGridRowFooterCellViewInfo::GetHitTestClass() { return TcxGridGroupFooterCellHitTest::StaticClass(); }
TClass TcxGridRowFooterViewInfo::GetHitTestClass() { return TcxGridGroupFooterHitTest::StaticClass(); }
TClass TcxCustomGridIndicatorItemViewInfo::GetHitTestClass() { return TcxGridIndicatorHitTest::StaticClass(); }
// Overrides the general indicator answer above, so that a hit on a row's indicator can be told
// from one elsewhere on the indicator.
TClass TcxGridIndicatorRowItemViewInfo::GetHitTestClass() { return TcxGridRowIndicatorHitTest::StaticClass(); }
TClass TcxGridIndicatorViewInfo::GetHitTestClass() { return TcxGridIndicatorHitTest::StaticClass(); }

}  // namespace korvan
