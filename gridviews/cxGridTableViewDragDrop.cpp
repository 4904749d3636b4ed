/*
 * Drag objects that move a column between the header, the group-by box and the customization form,
 * and that size columns and rows with the mouse. While a header is dragged, each mouse move finds
 * a destination area and a drop zone, lets the checks veto them and keeps the result in
 * DestinationAreaKind and zone_. EndDrag then applies that result to the column inside one grid
 * update. The sizing objects draw an inverted mark that follows the mouse and apply the new size
 * in BeforeFinishDrag, after the mark is gone. RegisterGridTableViewDragObjects puts the factories
 * for these objects into the hit test classes.
 */
#include "gridviews/internal/cxGridTableViewDragDrop.h"

#include <algorithm>
#include <memory>

#include "grid/cxGrid.h"
#include "grid/cxGridCustomizationForm.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableMovingObject)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableItemMovingObject)

TcxCustomGridTableController* TcxCustomGridTableMovingObject::GetTableController() const {
  // Null when the controller is of another kind, so callers test the result before using it.
  return dynamic_cast<TcxCustomGridTableController*>(Controller());
}

void TcxCustomGridTableMovingObject::MoveDrag(const TPoint& p, bool& accepted) {
  TcxCustomGridMovingObject::MoveDrag(p, accepted);
  if (TcxCustomGridTableController* controller = GetTableController()) controller->CheckDragScrollingHorz(p);
}
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderMovingObject)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridColumnSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHorzSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridRowSizingObject)

// ---- moving items ------------------------------------------------------------------------------

void TcxCustomGridTableItemMovingObject::GetDestinationArea(const TPoint& p, Integer& areaKind,
                                                            std::unique_ptr<TcxGridItemContainerZone>& zone) {
  // At this level the customization form is the one possible destination. It has no insertion
  // position, so the zone stays empty; derived classes add areas that do have one.
  TcxCustomGridHitTest* hitTest = ViewInfo() ? ViewInfo()->GetHitTest(p) : nullptr;
  areaKind = hitTest && hitTest->GetHitTestCode() == 2 ? ickCustomizationForm : ickNone;
  zone.reset();
}

// A visible item dropped on the customization form must be removable.
void TcxCustomGridTableItemMovingObject::CheckDestinationArea(Integer& areaKind) {
  if (!IsDraggedFromCustomizationForm() && areaKind == ickCustomizationForm && !CanRemove()) areaKind = ickNone;
}

void TcxCustomGridTableItemMovingObject::StartDrag() {
  // The form, when open, is switched to its items page, so that the list the item may be dropped
  // on is in view.
  if (auto* form = dynamic_cast<TcxCustomGridTableCustomizationForm*>(Controller()->CustomizationForm()))
    form->ActivatePage(form->ItemsPage());
  // Set before the inherited start, so that whatever the start triggers already finds the moving
  // item.
  if (TcxCustomGridTableController* controller = GetTableController())
    controller->MovingItem = dynamic_cast<TcxCustomGridTableItem*>(SourceItem.Get());
  TcxCustomGridTableMovingObject::StartDrag();
}

void TcxCustomGridTableItemMovingObject::EndDrag(bool accepted) {
  TcxCustomGridTableMovingObject::BeforeFinishDrag(accepted);
  // Cleared for a cancelled drag as well, otherwise the controller would go on treating the item
  // as being moved.
  if (TcxCustomGridTableController* controller = GetTableController()) controller->MovingItem = nullptr;
}

TcxCustomGridItemsListBox* TcxCustomGridTableItemMovingObject::GetCustomizationListBox() {
  auto* form = dynamic_cast<TcxCustomGridTableCustomizationForm*>(Controller()->CustomizationForm());
  return form ? form->ItemsListBox() : nullptr;
}

// Recomputes the destination at each mouse move but touches the drag images only when it differs.
// Moving from the left to the right half of header 1 keeps the area ickHeader, yet the zone goes
// from 1 to 2, so the images are hidden and the new zone is stored.
void TcxCustomGridTableItemMovingObject::MoveDrag(const TPoint& p, bool& accepted) {
  Integer area = ickNone;
  std::unique_ptr<TcxGridItemContainerZone> zone;
  GetDestinationArea(p, area, zone);
  CheckDestinationArea(area);
  // A vetoed area loses its zone too, so that ickNone always goes with an empty zone and two such
  // states compare as the same.
  if (area == ickNone) zone.reset();
  const bool same = area == DestinationAreaKind && (zone ? zone->IsSameZone(zone_.get()) : !zone_);
  if (!same) {
    // The arrows move: take image and arrows off before the destination changes under them.
    HideDragImages();
    DestinationAreaKind = area;
    zone_ = std::move(zone);
  }
  accepted = DestinationAreaKind != ickNone;
  TcxCustomGridTableMovingObject::MoveDrag(p, accepted);
}

// ---- moving a column header ----------------------------------------------------------------------

TcxCustomGridDragAndDropObject* TcxGridColumnHeaderMovingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridTableItemMovingObject::InitDrag(p, hitTest);
  // The header cell filled in Column and its container filled in ColumnContainerKind when the hit
  // test was made. Another kind of hit test leaves the source unset.
  if (auto* h = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) {
    SourceItem = h->Column;
    SourceItemContainerKind = h->ColumnContainerKind;
  }
  return this;
}

// Decides whether dropping outside the header and the group-by box may take the column away from
// its source. From the group-by box this needs the right to group; from the header the column must
// be hideable, and either customization is running or item hiding is allowed. A column from any
// other source has nothing to be removed from.
bool TcxGridColumnHeaderMovingObject::CanRemove() {
  if (!Column()) return false;
  if (SourceItemContainerKind == ickGroupByBox) return Column()->CanGroup();
  if (SourceItemContainerKind == ickHeader)
    return Column()->CanHide() && (Controller()->Customization() || TableView()->GetOptionsCustomize()->ItemHiding());
  return false;
}

// The index tests matter: GetItemViewInfo throws for an index out of range, and a hidden or
// ungrouped column has a negative one.
TcxCustomGridCellViewInfo* TcxGridColumnHeaderMovingObject::GetSourceItemViewInfo() {
  if (!Column() || !TableViewInfo()) return nullptr;
  if (SourceItemContainerKind == ickHeader && Column()->VisibleIndex() >= 0)
    return TableViewInfo()->HeaderViewInfo()->GetItemViewInfo(Column()->VisibleIndex());
  if (SourceItemContainerKind == ickGroupByBox && Column()->GroupIndex() >= 0)
    return TableViewInfo()->GroupByBoxViewInfo()->GetItemViewInfo(Column()->GroupIndex());
  return nullptr;
}

// The order of the tests decides overlaps. The header accepts drops up to 15 pixels above itself,
// which can reach into the group-by box, so the box is asked first. GetDropZone returns a new
// object, which zone takes over.
void TcxGridColumnHeaderMovingObject::GetDestinationArea(const TPoint& p, Integer& areaKind,
                                                         std::unique_ptr<TcxGridItemContainerZone>& zone) {
  TcxCustomGridTableItemMovingObject::GetDestinationArea(p, areaKind, zone);
  if (areaKind != ickNone || !TableViewInfo()) return;
  zone.reset(TableViewInfo()->GroupByBoxViewInfo()->GetDropZone(p));
  if (zone) {
    areaKind = ickGroupByBox;
    return;
  }
  zone.reset(TableViewInfo()->HeaderViewInfo()->GetDropZone(p));
  if (zone) areaKind = ickHeader;
}

void TcxGridColumnHeaderMovingObject::CheckDestinationArea(Integer& areaKind) {
  if (areaKind == ickGroupByBox && !Column()->CanGroup()) areaKind = ickNone;
  TcxCustomGridTableItemMovingObject::CheckDestinationArea(areaKind);
}

// Zone i lies in front of item i, so both the zone at the column's own index and the one after it
// leave the column where it is. For visible index 2, zones 2 and 3 change nothing while 1 and 4
// do. A grouped column dropped on the header counts as a change at any zone, because the drop also
// ungroups it.
bool TcxGridColumnHeaderMovingObject::IsDestinationChange() {
  if (!DestinationZone()) return false;
  const Integer zone = DestinationZone()->ItemIndex;
  if (DestinationAreaKind == ickHeader && SourceItemContainerKind != ickGroupByBox)
    return zone != Column()->VisibleIndex() && zone != Column()->VisibleIndex() + 1;
  if (DestinationAreaKind == ickGroupByBox) return zone != Column()->GroupIndex() && zone != Column()->GroupIndex() + 1;
  return true;
}

// A hidden column dropped on the header, or an ungrouped one dropped on the box, is valid at any
// zone, since it appears there for the first time. The customization form yields false here;
// EndDrag handles it through CanRemove instead.
bool TcxGridColumnHeaderMovingObject::IsValidDestination() {
  if (!Column()) return false;
  if (DestinationAreaKind == ickHeader) return !Column()->Visible() || IsDestinationChange();
  if (DestinationAreaKind == ickGroupByBox) return Column()->GroupIndex() < 0 || IsDestinationChange();
  return false;
}

TRect TcxGridColumnHeaderMovingObject::CalculateDestinationPoints() {
  return DestinationAreaKind == ickGroupByBox ? GetGroupByBoxArrowsBounds() : GetHeaderArrowsBounds();
}

// The header and the group-by box lie above the client bounds: the arrows may use the whole
// height of the site, and the client bounds' width.
TRect TcxGridColumnHeaderMovingObject::GetArrowAreaBounds() {
  TRect r = Site()->ClientRect();
  const TRect client = TcxCustomGridTableItemMovingObject::GetArrowAreaBounds();
  r.Left = client.Left;
  r.Right = client.Right;
  return r;
}

// Arrows mark the cell the column will go in front of. Past the last cell the result is a
// rectangle of no width at that cell's right edge, and with no cells at all it is the whole
// header.
TRect TcxGridColumnHeaderMovingObject::GetHeaderArrowsBounds() {
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  const Integer count = header->GetItemViewInfoCount();
  const Integer zone = DestinationZone() ? DestinationZone()->ItemIndex : count;
  if (zone < count) return header->GetItemViewInfo(zone)->Bounds;
  if (count == 0) return header->Bounds;
  TRect r = header->GetItemViewInfo(count - 1)->Bounds;
  r.Left = r.Right;
  return r;
}

TRect TcxGridColumnHeaderMovingObject::GetGroupByBoxArrowsBounds() {
  TcxGridGroupByBoxViewInfo* box = TableViewInfo()->GroupByBoxViewInfo();
  const Integer count = box->GetItemViewInfoCount();
  const Integer zone = DestinationZone() ? DestinationZone()->ItemIndex : count;
  // The same 6 and 8 pixel margins at which CalculateItems of the box places its first cell.
  if (count == 0) {
    TRect r = box->Bounds;
    r.Left += 6;
    r.Top += 8;
    r.Bottom -= 8;
    return r;
  }
  // Cells stand 4 pixels apart, so moving 2 pixels left puts the arrows in the middle of the gap.
  // With an item height of 20 each cell is 10 lower than the last, and the top is raised by 5 for
  // every cell but the first.
  if (zone < count) {
    TRect r = box->GetItemViewInfo(zone)->Bounds;
    r.Left -= 2;
    // Between two cells of the staircase: half of the cell offset (half a cell) higher.
    if (zone > 0) r.Top -= box->GetItemHeight() / 2 / 2;
    return r;
  }
  TRect r = box->GetItemViewInfo(count - 1)->Bounds;
  r.Left = r.Right + 2;
  return r;
}

// Turns a zone, counted in visible columns, into an index among all columns. With A, B, C, D at 0
// to 3, dropping A in front of C gives zone 2 and index 2; since C stands after A, taking A out
// shifts C down by one, so A goes to index 1. A zone past the last visible column means the very
// last index. The zone must exist, which holds because the header becomes the destination only
// together with a zone.
void TcxGridColumnHeaderMovingObject::MoveInHeader() {
  TcxGridTableView* view = TableView();
  const Integer zone = DestinationZone()->ItemIndex;
  Integer index;
  if (zone >= view->GetVisibleColumnCount()) {
    index = view->GetColumnCount() - 1;
  } else {
    index = view->GetVisibleColumn(zone)->Index();
    if (index > Column()->Index()) --index;
  }
  Column()->SetIndex(index);
}

void TcxGridColumnHeaderMovingObject::EndDrag(bool accepted) {
  TcxCustomGridTableItemMovingObject::EndDrag(accepted);
  TcxGridColumn* column = Column();
  if (!accepted || !column) return;
  TcxGridTableView* view = TableView();
  // Kept to tell after the update whether the grouping changed, whichever branch below did it.
  const Integer oldGroupIndex = column->GroupIndex();
  bool changed = false;
  TcxCustomGrid* grid = Controller()->Grid();
  grid->BeginUpdate();
  {
    // Ends the update even when a setter or an event handler throws, so the grid is not left
    // locked.
    Finally end{[&] { grid->EndUpdate(); }};
    if (DestinationAreaKind == ickHeader) {
      if (IsValidDestination()) {
        // Moves first: the zone was counted with the columns visible during the drag, and
        // ungrouping or showing the column could shift those positions.
        MoveInHeader();
        if (SourceItemContainerKind == ickGroupByBox && column->CanGroup()) column->SetGroupIndex(-1);
        column->SetVisible(true);
        changed = true;
      }
    } else if (DestinationAreaKind == ickGroupByBox) {
      if (IsValidDestination()) {
        Integer index = DestinationZone()->ItemIndex;
        // The column leaves its old place among the grouped ones first. Grouped at 0 and dropped
        // at zone 2, it ends at index 1.
        if (column->GroupIndex() >= 0 && column->GroupIndex() < index) --index;
        changed = column->ChangeGroupIndex(index, true);
      }
    } else if (CanRemove()) {
      // Reached for destinations other than the header and the box. A column from the header is
      // hidden; one from the box is ungrouped.
      if (SourceItemContainerKind == ickHeader) {
        if (column->CanHide()) {
          column->SetVisible(false);
          changed = true;
        }
      } else if (SourceItemContainerKind == ickGroupByBox) {
        const bool keepHidden = DestinationAreaKind == ickCustomizationForm ||
                                (view->GetOptionsCustomize()->ItemHiding() && column->CanHide()) ||
                                Controller()->Customization();
        column->ChangeGroupIndex(-1, !keepHidden);
      }
    }
  }
  // Done after the update has ended. Grouping changes which rows exist and where they stand, so
  // the focused record may have gone out of view.
  if (column->GroupIndex() != oldGroupIndex) view->GetController()->MakeFocusedRecordVisible();
  if (changed) view->DoColumnPosChanged(column);
}

// ---- sizing -----------------------------------------------------------------------------------------

TcxCustomGridDragAndDropObject* TcxCustomGridSizingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridDragAndDropObject::InitDrag(p, hitTest);
  mouseX_ = p.X;
  mouseY_ = p.Y;
  return this;
}

// The bounds are taken when the mark is drawn and reused to erase it. Inverting other pixels than
// the ones drawn would leave traces, and by then the size may already have changed. Without a
// feedback canvas nothing is drawn and markShown_ stays as it was.
void TcxCustomGridSizingObject::SetMark(bool shown) {
  if (shown == markShown_ || !FeedbackCanvas()) return;
  // Inverting draws the mark and inverting again erases it.
  if (shown) markBounds_ = GetSizingMarkBounds();
  FeedbackCanvas()->InvertArea(markBounds_);
  markShown_ = shown;
}

// The mark goes off before the coordinate changes and comes back after it, because SetMark does
// nothing while the mark is already shown. A mark that was hidden stays hidden.
void TcxCustomGridSizingObject::SetMousePosX(Integer v) {
  if (v == mouseX_) return;
  const bool shown = markShown_;
  SetMark(false);
  mouseX_ = v;
  SetMark(shown);
}

void TcxCustomGridSizingObject::SetMousePosY(Integer v) {
  if (v == mouseY_) return;
  const bool shown = markShown_;
  SetMark(false);
  mouseY_ = v;
  SetMark(shown);
}

void TcxCustomGridSizingObject::DirtyToggled() { SetMark(!DirtyState()); }

TCursor TcxCustomGridSizingObject::CursorFor(bool) {
  return IsHorizontalSizing() ? TCursor(crcxHorzSize) : TCursor(crcxVertSize);
}

// Only the coordinate along the sizing direction is followed, and any position is acceptable,
// since GetCurrentSize in the derived classes limits the size.
void TcxCustomGridSizingObject::MoveDrag(const TPoint& p, bool& accepted) {
  if (IsHorizontalSizing()) SetMousePosX(p.X);
  else SetMousePosY(p.Y);
  accepted = true;
  TcxCustomGridDragAndDropObject::MoveDrag(p, accepted);
}

// Derived classes call this before they apply a size, so the mark is erased while the pixels under
// it are still those it inverted.
void TcxCustomGridSizingObject::BeforeFinishDrag(bool accepted) {
  SetMark(false);
  TcxCustomGridDragAndDropObject::BeforeFinishDrag(accepted);
}

// The mark lies just inside the future right edge and runs down to the bottom of the client area.
// With an item at 100, a current size of 80 and a mark 2 wide, it covers 178 to 180.
TRect TcxCustomGridSizingObject::GetHorzSizingMarkBounds() {
  const TRect item = GetSizingItemBounds();
  const Integer right = item.Left + GetCurrentSize();
  return TRect(right - GetSizingMarkWidth(), item.Top, right, ViewInfo()->ClientBounds().Bottom);
}

TRect TcxCustomGridSizingObject::GetVertSizingMarkBounds() {
  const TRect item = GetSizingItemBounds();
  const Integer bottom = item.Top + GetCurrentSize();
  return TRect(ViewInfo()->ClientBounds().Left, bottom - GetSizingMarkWidth(), ViewInfo()->ClientBounds().Right, bottom);
}

// Null without a column or view info and for a column that is not visible; callers then fall back
// to an empty rectangle or a zero size.
TcxGridColumnHeaderViewInfo* TcxCustomGridColumnSizingObject::ColumnHeaderViewInfo() const {
  auto* viewInfo = static_cast<TcxGridTableViewInfo*>(ViewInfo());
  if (!Column || !viewInfo || Column->VisibleIndex() < 0) return nullptr;
  return viewInfo->HeaderViewInfo()->GetItemViewInfo(Column->VisibleIndex());
}

TcxCustomGridDragAndDropObject* TcxCustomGridColumnSizingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridSizingObject::InitDrag(p, hitTest);
  if (auto* h = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) Column = h->Column;
  return this;
}

TRect TcxCustomGridColumnSizingObject::GetSizingItemBounds() {
  TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo();
  return header ? header->Bounds : TRect();
}

void TcxGridColumnHorzSizingObject::StartDrag() {
  TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo();
  InitialSize = header ? header->GetDisplayWidth() : 0;
  TcxCustomGridColumnSizingObject::StartDrag();
}

// The size is limited here rather than at the end of the drag, so the mark itself stops at the
// column's smallest and largest width.
Integer TcxGridColumnHorzSizingObject::GetCurrentSize() {
  Integer size = TcxCustomGridColumnSizingObject::GetCurrentSize();
  if (TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo()) header->CheckWidth(size);
  return size;
}

void TcxGridColumnHorzSizingObject::BeforeFinishDrag(bool accepted) {
  TcxCustomGridColumnSizingObject::BeforeFinishDrag(accepted);
  TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo();
  if (!accepted || !header) return;
  const Integer size = GetCurrentSize();
  // A drag that ends at the starting width neither sets a width nor raises the size event.
  if (size == InitialSize) return;
  TcxGridColumn* column = Column.Get();
  // The header cell of the leftmost column includes the level indents, the column's own width does
  // not. A cell sized to 120 with an indent of 20 stores 100.
  column->ChangeWidthByUser(size - header->Container()->GetColumnIndent(column));
  static_cast<TcxGridTableView*>(GridView())->DoColumnSizeChanged(column);
}

// Looks the view info up at each call instead of keeping it, and gives null when the record has
// none of the row kind.
TcxCustomGridRowViewInfo* TcxGridRowSizingObject::RowViewInfo() const {
  return Row ? dynamic_cast<TcxCustomGridRowViewInfo*>(Row->ViewInfo()) : nullptr;
}

TcxCustomGridDragAndDropObject* TcxGridRowSizingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridSizingObject::InitDrag(p, hitTest);
  if (auto* h = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) Row = h->GridRecord;
  return this;
}

TRect TcxGridRowSizingObject::GetSizingItemBounds() {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  return row ? row->Bounds : TRect();
}

void TcxGridRowSizingObject::StartDrag() {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  InitialSize = row ? row->Bounds.Height() : 0;
  TcxCustomGridSizingObject::StartDrag();
}

// The row itself adjusts the height, so the mark shows the height that will really be set. Without
// a row the raw size is returned.
Integer TcxGridRowSizingObject::GetCurrentSize() {
  const Integer size = TcxCustomGridSizingObject::GetCurrentSize();
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  return row ? row->CheckRowHeight(size) : size;
}

void TcxGridRowSizingObject::BeforeFinishDrag(bool accepted) {
  TcxCustomGridSizingObject::BeforeFinishDrag(accepted);
  // Every row of the kind takes the new height through the kind's height option.
  if (TcxCustomGridRowViewInfo* row = RowViewInfo(); accepted && row) row->SetRowHeight(GetCurrentSize());
}

TcxDragAndDropObjectClass TcxGridTableController::GetColumnHeaderMovingObjectClass() {
  return TcxGridColumnHeaderHitTest::MovingObjectClass;
}

// Fills the static factories of three hit test classes. It has to run before a drag begins on a
// header or a sizing edge; GetColumnHeaderMovingObjectClass hands out the header factory set here.
void RegisterGridTableViewDragObjects() {
  TcxGridRowSizingEdgeHitTest::SizingObjectClass = [](TcxControl* c) -> TcxDragAndDropObject* {
    return new TcxGridRowSizingObject(c);
  };
  TcxGridColumnHeaderHitTest::MovingObjectClass = [](TcxControl* c) -> TcxDragAndDropObject* {
    return new TcxGridColumnHeaderMovingObject(c);
  };
  TcxGridColumnHeaderHorzSizingEdgeHitTest::SizingObjectClass = [](TcxControl* c) -> TcxDragAndDropObject* {
    return new TcxGridColumnHorzSizingObject(c);
  };
}

}  // namespace korvan
