/*
 * Carries out the mouse and list interaction of banded views: dragging band and column headers,
 * sizing bands and line counts, and choosing bands in the customization form and popup. A hit test
 * supplies the class of drag object, which takes its source from the hit test, follows the mouse
 * to a destination and changes the bands or columns only when the drag finishes. During a drag the
 * controller holds the band or column concerned, and each object clears that mark at the end.
 * Bands listed in the form enter the same path through a hit test built for the list item. Changes
 * to positions are made inside an update lock, with parent or row set before the place within it.
 */
#include "gridviews/internal/cxGridBandedTableDragDrop.h"

#include <algorithm>
#include <memory>

#include "editors/cxCheckListBox.h"
#include "grid/cxGrid.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "pagecontrol/cxPC.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridBandHeaderMovingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedColumnHeaderMovingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnVertSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridBandSizingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedTableBandsListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedTableCustomizationForm)
KORVAN_IMPLEMENT_CLASS(TcxGridBandsCustomizationPopup)

namespace {

const TcxResourceStringRec scxGridCustomizationFormBandsPageCaption{"scxGridCustomizationFormBandsPageCaption",
                                                                    "Bands"};

// Null until RegisterGridBandedTableDragObjects fills them. The hit tests return them as they are,
// so a null means that no drag starts.
TcxDragAndDropObjectClass bandMovingClass = nullptr, bandSizingClass = nullptr, columnVertSizingClass = nullptr;

// Looks a band up by visible index in the current layout. Hidden bands, bands not yet laid out and
// a view without a header give null, which the drag objects treat as having no bounds.
TcxGridBandViewInfo* BandViewInfoIn(TcxGridBandedTableViewInfo* info, TcxGridBand* band) {
  if (!info || !info->HeaderViewInfo() || !band || band->GetVisibleIndex() < 0) return nullptr;
  if (band->GetVisibleIndex() >= info->GetBandsViewInfo()->Count()) return nullptr;
  return info->GetBandsViewInfo()->GetItem(band->GetVisibleIndex());
}

TcxGridBandedTableController* BandedControllerOf(TcxCustomGridController* controller) {
  return dynamic_cast<TcxGridBandedTableController*>(controller);
}

// The band that would hand its columns to another and the one that would take them.
bool HandsColumns(TcxGridBand* from, TcxGridBand* to) {
  // One side is enough to refuse: a band that holds its own columns neither gives columns away nor
  // takes them in.
  return from->Options()->HoldOwnColumnsOnly() || to->Options()->HoldOwnColumnsOnly();
}

}  // namespace

TcxDragAndDropObjectClass TcxGridColumnHeaderVertSizingEdgeHitTest::DragAndDropObjectClass() {
  return columnVertSizingClass;
}

TcxDragAndDropObjectClass TcxGridBandHeaderHitTest::DragAndDropObjectClass() {
  // A null class keeps a band that cannot move from being dragged at all, so the moving object
  // need not test it again.
  return Band && Band->CanMove() ? bandMovingClass : nullptr;
}

TcxDragAndDropObjectClass TcxGridBandHeaderSizingEdgeHitTest::DragAndDropObjectClass() { return bandSizingClass; }

// ---- moving a band ----------------------------------------------------------------------------------------

void TcxGridBandHeaderMovingObject::SetDestination(TcxGridBand* band, Integer zone, bool overForm, bool intoEmpty) {
  // Marked dirty only on a real change, so moving the mouse within one zone does not cause
  // repeated drawing.
  if (band != destBand_.Get() || zone != destZone_ || overForm != overForm_ || intoEmpty != intoEmpty_) SetDirty();
  destBand_ = band;
  destZone_ = zone;
  overForm_ = overForm;
  intoEmpty_ = intoEmpty;
}

TcxCustomGridDragAndDropObject* TcxGridBandHeaderMovingObject::InitDrag(const TPoint& p,
                                                                        TcxCustomGridHitTest* hitTest) {
  TcxCustomGridTableMovingObject::InitDrag(p, hitTest);
  // Serves both sources: a header in the view and an item of the form's list, whose hit test is
  // built by GetDragHitTest. The container kind taken here is what later tells the two apart.
  if (auto* h = dynamic_cast<TcxGridBandHitTest*>(hitTest)) {
    SourceItem = h->Band;
    SourceContainerKind = h->BandContainerKind;
  }
  return this;
}

// Brings the Bands page to the front, so that a band can be dropped on its list without changing
// pages during the drag. The controller's MovingBand stays set until BeforeFinishDrag.
void TcxGridBandHeaderMovingObject::StartDrag() {
  if (auto* form = dynamic_cast<TcxGridBandedTableCustomizationForm*>(Controller()->CustomizationForm()))
    form->ActivatePage(form->BandsPage());
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller())) controller->MovingBand = Band();
  TcxCustomGridTableMovingObject::StartDrag();
}

void TcxGridBandHeaderMovingObject::MoveDrag(const TPoint& p, bool& accepted) {
  TcxCustomGridHitTest* hit = ViewInfo() ? ViewInfo()->GetHitTest(p) : nullptr;
  const bool overForm = hit && hit->GetHitTestCode() == 2;
  TcxGridBand* band = nullptr;
  Integer zone = 0;
  // No band is looked for under the customization form, so a drop on the form cannot also hit a
  // header behind it.
  if (!overForm && BandedViewInfo() && BandedViewInfo()->HeaderViewInfo())
    BandedViewInfo()->GetBandsViewInfo()->FindDropBand(p, band, zone);
  bool intoEmpty = false;
  // With no visible root band there is no header to drop beside, so the whole scrolling area
  // becomes the target.
  if (!overForm && BandedView()->Bands()->GetVisibleRootBandCount() == 0 && BandedViewInfo())
    intoEmpty = BandedViewInfo()->HorzScrollArea().Contains(p);
  // The images on screen were drawn for the old destination and must go before the new one is
  // stored.
  if (band != destBand_.Get() || zone != destZone_) HideDragImages();
  SetDestination(band, zone, overForm, intoEmpty);
  // Has to run before accepted is worked out: it can clear the destination band, and the pointer
  // must then show that the drop is refused.
  CheckHoldOwnColumns();
  accepted = overForm_ || destBand_ || intoEmpty_;
  TcxCustomGridTableMovingObject::MoveDrag(p, accepted);
}

// Only the top and bottom zones turn a band into the parent of another, and a parent holds no
// columns of its own. The columns would pass to the first bottom band beneath it, so the pair is
// tested against HoldOwnColumnsOnly. Left and right zones move no columns and return early.
void TcxGridBandHeaderMovingObject::CheckHoldOwnColumns() {
  TcxGridBand* moved = Band();
  TcxGridBand* dest = destBand_.Get();
  if (!moved || !dest || (destZone_ != bdzTop && destZone_ != bdzBottom)) return;
  bool refuse = false;
  // Dropped below a bottom band with columns, the moved band becomes its child and would take over
  // those columns. In the other case it is the moved band that gets children and would hand its
  // columns down.
  if (destZone_ == bdzBottom && dest->ChildBandCount() == 0 && dest->ColumnCount() > 0)
    refuse = HandsColumns(dest, moved->GetFirstBottomDescendant());
  else if (moved->ChildBandCount() == 0 && moved->ColumnCount() > 0)
    refuse = HandsColumns(moved, dest->GetFirstBottomDescendant());
  if (refuse) SetDestination(nullptr, destZone_, overForm_, intoEmpty_);
}

// A band dragged from the form is hidden already and cannot be removed again. Otherwise hiding
// needs the band's own consent and either the BandHiding option or customization in progress.
bool TcxGridBandHeaderMovingObject::CanRemove() {
  TcxGridBand* band = Band();
  return band && !IsDraggedFromCustomizationForm() && band->CanHide() &&
         (BandedView()->GetOptionsCustomize()->BandHiding() || Controller()->Customization());
}

TRect TcxGridBandHeaderMovingObject::CalculateDestinationPoints() {
  TcxGridBandedTableViewInfo* info = BandedViewInfo();
  if (intoEmpty_ || !destBand_) return info->HeaderViewInfo()->Bounds;
  TcxGridBandViewInfo* band = BandViewInfoIn(info, destBand_.Get());
  if (!band) return TRect();
  TRect r = band->GetHeaderViewInfo()->Bounds;
  // The rectangle shrinks to the edge where the band would land. A header from 100 to 200 gives
  // 200 to 200 for the right zone; the left and top zones keep the whole header, whose left and
  // top edges are already the right ones.
  if (destZone_ == bdzRight) r.Left = r.Right;
  if (destZone_ == bdzBottom) r.Top = r.Bottom;
  return r;
}

TRect TcxGridBandHeaderMovingObject::GetArrowAreaBounds() {
  TRect r = Site()->ClientRect();
  // Bands that are not fixed scroll within this area, so their arrows are kept inside it and do
  // not appear over fixed bands.
  if (!overForm_ && Band() && Band()->FixedKind() == fkNone && BandedViewInfo()) {
    const TRect scroll = BandedViewInfo()->HorzScrollArea();
    r.Left = scroll.Left;
    r.Right = scroll.Right;
  }
  return r;
}

TcxCustomGridItemsListBox* TcxGridBandHeaderMovingObject::GetCustomizationListBox() {
  auto* form = dynamic_cast<TcxGridBandedTableCustomizationForm*>(Controller()->CustomizationForm());
  return form ? form->BandsListBox() : nullptr;
}

TcxCustomGridCellViewInfo* TcxGridBandHeaderMovingObject::GetSourceItemViewInfo() {
  // A band dragged from the form has no header in the view that could serve as the source.
  if (IsDraggedFromCustomizationForm()) return nullptr;
  TcxGridBandViewInfo* band = BandViewInfoIn(BandedViewInfo(), Band());
  return band ? band->GetHeaderViewInfo() : nullptr;
}

// Decides whether a drop would change anything and is allowed. Dropping a band on itself is
// refused, as is a change of fixed kind apart from one case. For a hidden band any other place is
// a change, since the drop also shows it.
bool TcxGridBandHeaderMovingObject::IsValidDestination() {
  if (intoEmpty_) return true;
  TcxGridBand* moved = Band();
  TcxGridBand* dest = destBand_.Get();
  if (!moved || !dest || dest == moved) return false;
  if (moved->FixedKind() != dest->FixedKind()) {
    // A hidden band whose kind shows no root band may go to the border between kinds.
    TcxGridBands* bands = BandedView()->Bands();
    if (moved->Visible() || !dest->IsRoot()) return false;
    // First not above last means that this kind already shows a root band, and the moved band then
    // has to be dropped beside one of those.
    if (bands->GetFirstVisibleRootIndex(moved->FixedKind()) <= bands->GetLastVisibleRootIndex(moved->FixedKind()))
      return false;
    // Gives null for an index outside the visible root bands. As dest is not null here, the
    // comparisons below then fail without a separate range test.
    auto rootAt = [bands](Integer i) {
      return i >= 0 && i < bands->GetVisibleRootBandCount() ? bands->GetVisibleRootBand(i) : nullptr;
    };
    switch (moved->FixedKind()) {
      // Left fixed bands come first, then the unfixed, then the right fixed. A left fixed band may
      // thus go only to the left of the first unfixed one, a right fixed band only to the right of
      // the last, and an unfixed band to either inner border.
      case fkLeft: return destZone_ == bdzLeft && dest == rootAt(bands->GetFirstVisibleRootIndex(fkNone));
      case fkRight: return destZone_ == bdzRight && dest == rootAt(bands->GetLastVisibleRootIndex(fkNone));
      default:
        return (destZone_ == bdzRight && dest == rootAt(bands->GetLastVisibleRootIndex(fkLeft))) ||
               (destZone_ == bdzLeft && dest == rootAt(bands->GetFirstVisibleRootIndex(fkRight)));
    }
  }
  if (!moved->Visible()) return true;
  // Dropped above its own child, the band hands its children to its parent and takes back just
  // this one. With a single child that is the arrangement it started from; with two or more the
  // others move out.
  if (destZone_ == bdzTop && dest->ParentBand() == moved) return moved->GetVisibleChildBandCount() > 1;
  // Dropped at the bottom of its own parent, the band takes its siblings as children. Without
  // visible siblings nothing would change.
  if (destZone_ == bdzBottom && dest == moved->ParentBand()) return dest->GetVisibleChildBandCount() > 1;
  if (dest->ParentBand() == moved->ParentBand()) {
    // For a band at visible place 2, the left of place 3 and the right of place 1 both mean place
    // 2 again.
    const Integer mi = moved->Position()->VisibleColIndex(), di = dest->Position()->VisibleColIndex();
    // Beside itself: the band would stay where it is.
    if (destZone_ == bdzLeft && di == mi + 1) return false;
    if (destZone_ == bdzRight && di == mi - 1) return false;
  }
  return true;
}

// Changes the band tree in a fixed order: parent, place within the parent, then the bands that go
// beneath the moved one, and finally visibility. Returns false when nothing was done.
bool TcxGridBandHeaderMovingObject::ApplyDrop() {
  TcxGridBand* moved = Band();
  TcxGridBandedTableView* view = BandedView();
  if (!moved) return false;
  bool changed = false;
  view->BeginUpdate();
  {
    Finally end{[view] { view->EndUpdate(); }};
    if (TcxGridBand* dest = destBand_.Get()) {
      // MoveDrag accepts any band it finds as a destination, so whether the drop is valid is
      // tested here before anything is changed.
      if (!IsValidDestination()) return false;
      const Integer zone = destZone_;
      // Below a band, that band becomes the parent. In the other zones the moved band joins the
      // destination under the same parent, where -1 stands for the root level.
      Integer parentIndex = zone == bdzBottom ? dest->Index() : dest->Position()->BandIndex();
      if (parentIndex == moved->Index()) {
        // The destination is a child of the moved band: its children first take its place.
        const Integer bandIndex = moved->Position()->BandIndex(), colIndex = moved->Position()->ColIndex();
        // Runs from the last child to the first, because each child leaves the list as it is
        // moved. Since all are put at the same place, the one moved last ends up in front: C, then
        // B, then A gives A, B, C again.
        for (Integer i = moved->ChildBandCount() - 1; i >= 0; --i) {
          TcxGridBand* child = moved->ChildBands(i);
          child->Position()->SetBandIndex(bandIndex);
          child->Position()->SetColIndex(colIndex);
        }
        // The destination has moved up with the other children, so its parent has to be read
        // again. The old value would make the band its own parent.
        parentIndex = dest->Position()->BandIndex();
      }
      Integer colIndex = 0;
      if (zone != bdzBottom) {
        colIndex = dest->Position()->ColIndex() + (zone == bdzRight ? 1 : 0);
        const bool sameParent = moved->Position()->BandIndex() == parentIndex;
        // Leaving its old place shifts the later siblings down by one. A band at place 1 dropped
        // to the right of place 3 first gets 4 and then 3; one at place 5 gets 4 and keeps it.
        if (sameParent && moved->Position()->ColIndex() < colIndex) --colIndex;
      }
      moved->Position()->SetBandIndex(parentIndex);
      moved->Position()->SetColIndex(colIndex);
      // The moved band has just taken the destination's place among its siblings, so the
      // destination can now go beneath it as its first child.
      if (zone == bdzTop) {
        dest->Position()->SetBandIndex(moved->Index());
        dest->Position()->SetColIndex(0);
      } else if (zone == bdzBottom) {
        // The children are collected first, because giving one a new parent alters the list being
        // walked.
        std::vector<TcxGridBand*> others;
        for (Integer i = 0; i < dest->GetVisibleChildBandCount(); ++i)
          if (dest->GetVisibleChildBand(i) != moved) others.push_back(dest->GetVisibleChildBand(i));
        for (TcxGridBand* other : others) other->Position()->SetBandIndex(moved->Index());
      }
      moved->SetVisible(true);
      changed = true;
    } else if (CanRemove()) {
      // No destination band means that the band was dragged away, and it is hidden if that is
      // permitted. This is tested before the empty area, which matters only when the band cannot
      // be removed.
      moved->SetVisible(false);
      changed = true;
    } else if (intoEmpty_) {
      moved->Position()->SetBandIndex(-1);
      moved->SetVisible(true);
      changed = true;
    }
  }
  // Reported after the update lock has been released, so that handlers find the bands in their
  // final arrangement.
  if (changed) view->DoBandPosChanged(moved);
  return changed;
}

void TcxGridBandHeaderMovingObject::BeforeFinishDrag(bool accepted) {
  TcxCustomGridTableMovingObject::BeforeFinishDrag(accepted);
  // Cleared before the drop is applied and also when the drag was cancelled, so that no band
  // remains marked as moving.
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller())) controller->MovingBand = nullptr;
  if (accepted) ApplyDrop();
}

// ---- moving a column in a banded header -----------------------------------------------------------------------

bool TcxGridBandedColumnHeaderMovingObject::AreArrowsVertical() {
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  // An item index of -1 stands for a new row between the existing ones. The insertion line then
  // lies across the band, so the arrows point from the sides.
  if (DestinationAreaKind == ickHeader && zone && zone->ItemIndex == -1) return false;
  return TcxGridColumnHeaderMovingObject::AreArrowsVertical();
}

// Tries the general areas, then the group box, then the banded header, and stops at the first that
// takes the point. It calls the grandparent class, because the parent's search of the header knows
// nothing of band rows. The zone pointer takes ownership of each zone returned.
void TcxGridBandedColumnHeaderMovingObject::GetDestinationArea(const TPoint& p, Integer& areaKind,
                                                              std::unique_ptr<TcxGridItemContainerZone>& zone) {
  TcxCustomGridTableItemMovingObject::GetDestinationArea(p, areaKind, zone);
  if (areaKind != ickNone || !TableViewInfo()) return;
  zone.reset(TableViewInfo()->GroupByBoxViewInfo()->GetDropZone(p));
  if (zone) {
    areaKind = ickGroupByBox;
    return;
  }
  auto* header = static_cast<TcxGridBandedHeaderViewInfo*>(TableViewInfo()->HeaderViewInfo());
  zone.reset(header->GetBandedDropZone(p));
  if (zone) areaKind = ickHeader;
}

void TcxGridBandedColumnHeaderMovingObject::CheckDestinationArea(Integer& areaKind) {
  TcxGridColumnHeaderMovingObject::CheckDestinationArea(areaKind);
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  if (areaKind != ickHeader || !zone) return;
  TcxGridBand* own = BandedColumn()->Position()->Band();
  // Moves within one band are always allowed. Between bands either one can refuse; a column
  // without a band has only the destination to ask.
  if (zone->Band != own && (zone->Band->Options()->HoldOwnColumnsOnly() || (own && own->Options()->HoldOwnColumnsOnly())))
    areaKind = ickNone;
}

bool TcxGridBandedColumnHeaderMovingObject::IsDestinationChange() {
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  if (DestinationAreaKind != ickHeader || !zone) return TcxGridColumnHeaderMovingObject::IsDestinationChange();
  TcxGridBandedColumnPosition* p = BandedColumn()->Position();
  // Coming out of the group box or going to another band is a change whatever the row and place.
  if (SourceItemContainerKind == ickGroupByBox || zone->Band != p->Band()) return true;
  const Integer row = p->GetVisibleRowIndex(), col = p->GetVisibleColIndex();
  if (zone->ItemIndex == -1) {
    TcxGridBandRow* own = p->GetRow();
    // A column alone in row 1 that gets a new row before row 1 or before row 2 ends up as it was.
    // If it shares its row, a new row always changes something.
    return !(own && own->VisibleCount() == 1 && (zone->RowIndex == row || zone->RowIndex == row + 1));
  }
  // For a column at place 1, the insertion places 1 and 2 are its own left and right edges and
  // leave it where it is.
  return !(zone->RowIndex == row && (zone->ColIndex == col || zone->ColIndex == col + 1));
}

TRect TcxGridBandedColumnHeaderMovingObject::GetArrowAreaBounds() {
  TRect r = TcxGridColumnHeaderMovingObject::GetArrowAreaBounds();
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  // The band under the zone decides here, not the one the column comes from, since the arrows are
  // drawn at the destination.
  if (DestinationAreaKind == ickHeader && zone && zone->Band->FixedKind() == fkNone) {
    const TRect scroll = TableViewInfo()->HorzScrollArea();
    r.Left = scroll.Left;
    r.Right = scroll.Right;
  }
  return r;
}

TRect TcxGridBandedColumnHeaderMovingObject::GetHeaderArrowsBounds() {
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(TableViewInfo());
  if (!zone) return TcxGridColumnHeaderMovingObject::GetHeaderArrowsBounds();
  TcxGridBandViewInfo* band = BandViewInfoIn(info, zone->Band);
  if (zone->ItemIndex == -1) {
    if (!band || !band->GetRowsViewInfo()) return TRect();
    TRect r = band->GetRowsViewInfo()->Bounds;
    // The insertion line lies at the bottom of the row before the new one: for row index 2 the top
    // moves to the bottom of row 1. Index 0 keeps the top of the rows area.
    if (zone->RowIndex > 0 && zone->RowIndex - 1 < band->GetRowsViewInfo()->GetCount())
      r.Top = band->GetRowsViewInfo()->GetItem(zone->RowIndex - 1)->Bounds.Bottom;
    return r;
  }
  TcxGridBandedColumnHeaderViewInfo* header = info->GetHeaderViewInfo()->ColumnHeader(zone->ItemIndex);
  if (!header) return TRect();
  TRect r = header->Bounds;
  // The zone names a header and an insertion place. If the place is not that header's own, the
  // column goes in after it and the rectangle shrinks to the right edge.
  if (zone->ColIndex != header->GetColumn()->Position()->GetVisibleColIndex()) r.Left = r.Right;
  return r;
}

// Settles band, row and place in that order, as each index counts within the one before. The
// update lock covers all three, so the steps in between are not laid out.
void TcxGridBandedColumnHeaderMovingObject::MoveInHeader() {
  TcxGridBandedColumnContainerZone* zone = BandedZone();
  if (!zone) return;
  TcxGridBandedColumn* column = BandedColumn();
  TcxGridBandedColumnPosition* p = column->Position();
  TcxGridBand* band = zone->Band;
  TcxGridBandedTableView* view = column->GridView();
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  // Must come before the rows are read, since joining the band can itself alter them.
  p->SetBandIndex(band->Index());
  TcxGridBandRows* rows = band->Rows();
  // Zones count visible rows while positions count all of them. If the middle one of three rows is
  // hidden, visible row 1 is row 2; an index past the visible rows means a row at the end.
  const Integer row =
      zone->RowIndex >= rows->VisibleCount() ? rows->Count() : rows->VisibleItems(zone->RowIndex)->Index();
  if (zone->ItemIndex == -1) rows->Insert(row);
  p->SetRowIndex(row);
  TcxGridBandRow* target = p->GetRow();
  if (!target) return;
  Integer col;
  if (zone->ItemIndex == -1 || zone->ColIndex >= target->VisibleCount()) {
    col = target->Count();
  } else {
    col = target->VisibleItems(zone->ColIndex)->Position()->ColIndex();
    // The column already stands in the target row, so taking it out shifts the later ones down.
    // Moving from place 0 to before place 2 therefore gives 1.
    if (p->ColIndex() < col) --col;
  }
  p->SetColIndex(col);
}

// ---- sizing ------------------------------------------------------------------------------------------------------

Integer TcxGridColumnVertSizingObject::LineHeight() {
  auto* info = static_cast<TcxGridTableViewInfo*>(ViewInfo());
  return info && info->HeaderViewInfo() ? std::max<Integer>(info->HeaderViewInfo()->GetItemHeight(), 1) : 1;
}

void TcxGridColumnVertSizingObject::StartDrag() {
  TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo();
  InitialSize = header ? header->Bounds.Height() : 0;
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller()))
    controller->VertSizingColumn = static_cast<TcxGridBandedColumn*>(Column.Get());
  TcxCustomGridColumnSizingObject::StartDrag();
}

Integer TcxGridColumnVertSizingObject::GetCurrentSize() {
  const Integer size = TcxCustomGridColumnSizingObject::GetCurrentSize();
  const Integer line = LineHeight();
  // Whole lines: rounded to the nearest, at least one.
  const Integer lines = std::max<Integer>((size + line / 2) / line, 1);
  return lines * line;
}

void TcxGridColumnVertSizingObject::BeforeFinishDrag(bool accepted) {
  TcxCustomGridColumnSizingObject::BeforeFinishDrag(accepted);
  auto* column = static_cast<TcxGridBandedColumn*>(Column.Get());
  if (accepted && column) {
    // Divides without remainder, since GetCurrentSize returns whole lines.
    column->Position()->SetLineCount(GetCurrentSize() / LineHeight());
    column->GridView()->DoColumnSizeChanged(column);
  }
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller())) controller->VertSizingColumn = nullptr;
}

TcxGridBandViewInfo* TcxGridBandSizingObject::BandViewInfo() {
  return BandViewInfoIn(static_cast<TcxGridBandedTableViewInfo*>(ViewInfo()), Band.Get());
}

TcxCustomGridDragAndDropObject* TcxGridBandSizingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridSizingObject::InitDrag(p, hitTest);
  if (auto* h = dynamic_cast<TcxGridBandHitTest*>(hitTest)) Band = h->Band;
  return this;
}

void TcxGridBandSizingObject::StartDrag() {
  TcxGridBandViewInfo* info = BandViewInfo();
  // Starts from the shown content width rather than the stored one, which is 0 for a band sized by
  // its contents. BeforeFinishDrag compares the final size with it.
  InitialSize = info ? info->GetContentWidth() : 0;
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller())) controller->SizingBand = Band.Get();
  TcxCustomGridSizingObject::StartDrag();
}

Integer TcxGridBandSizingObject::GetCurrentSize() {
  Integer size = TcxCustomGridSizingObject::GetCurrentSize();
  // Limits apply while dragging too, so the size shown during the drag is the one that will be
  // set.
  if (TcxGridBandViewInfo* info = BandViewInfo()) info->ClampSizingWidth(size);
  return size;
}

TRect TcxGridBandSizingObject::GetSizingItemBounds() {
  TcxGridBandViewInfo* info = BandViewInfo();
  return info ? info->GetContentBounds() : TRect();
}

void TcxGridBandSizingObject::BeforeFinishDrag(bool accepted) {
  TcxCustomGridSizingObject::BeforeFinishDrag(accepted);
  if (TcxGridBandedTableController* controller = BandedControllerOf(Controller())) controller->SizingBand = nullptr;
  if (!accepted || !Band) return;
  const Integer size = GetCurrentSize();
  // Pressing and releasing without a change must not go on to ForceWidth, which would store the
  // widths of the neighbours and raise the size event for nothing.
  if (size == InitialSize) return;
  Band->ForceWidth(size);
  static_cast<TcxGridBandedTableView*>(GridView())->DoBandSizeChanged(Band.Get());
}

// ---- the Bands page --------------------------------------------------------------------------------------

void TcxGridBandedTableBandsListBox::RefreshItems() {
  TcxGridTableItemsListBox::RefreshItems();
  TStrings* items = Items();
  items->BeginUpdate();
  Finally end{[items] { items->EndUpdate(); }};
  items->Clear();
  TcxGridBands* bands = BandedView()->Bands();
  for (Integer i = 0; i < bands->Count(); ++i) {
    TcxGridBand* band = bands->GetBand(i);
    // Lists the bands the user can bring back: movable, not visible and not barred from the list
    // by Hidden. The band travels with its caption, and GetDragHitTest gets it back from there.
    if (band->CanMove() && !band->Hidden() && !band->Visible()) items->AddObject(band->DisplayName(), band);
  }
}

// Builds the hit test that a band header would have given, so a drag from the list runs through
// the same moving object. The point and row of -1 and the null view info say that there is no
// place in the view behind it. An item without a band starts no drag.
TcxCustomGridHitTest* TcxGridBandedTableBandsListBox::GetDragHitTest(Integer index) {
  auto* band = dynamic_cast<TcxGridBand*>(GetDragItem(index));
  if (!band) return nullptr;
  auto* hitTest = GetPooledHitTest<TcxGridBandHeaderHitTest>(TPoint(-1, -1));
  hitTest->SetViewInfo(nullptr);
  hitTest->SetGridView(BandedView());
  hitTest->Band = band;
  hitTest->BandContainerKind = 1;
  hitTest->VisibleRowIndex = -1;
  return hitTest;
}

bool TcxGridBandedTableBandsListBox::GetEndEllipsis() { return BandedView()->GetOptionsView()->BandHeaderEndEllipsis(); }

bool TcxGridBandedTableBandsListBox::DrawItemBackground(TcxCanvas* canvas, const TRect& rect) {
  TBitmap* bitmap = BandedView()->GetBackgroundBitmaps()->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandHeader);
  // False means that nothing was painted and leaves the background to the caller.
  if (!bitmap) return false;
  canvas->FillBackground(rect, bitmap);
  return true;
}

void TcxGridBandedTableCustomizationForm::CreateTabSheets() {
  TcxGridTableCustomizationForm::CreateTabSheets();
  auto* view = static_cast<TcxGridBandedTableView*>(GridView());
  bandsPage_ = CreateTabSheet(LoadReplaceableResString(scxGridCustomizationFormBandsPageCaption),
                              view->GetOptionsCustomize()->BandMoving());
  // The base class has made its pages by now, so the Bands page is moved in front of them and
  // opened first.
  bandsPage_->SetPageIndex(0);
  ActivatePage(bandsPage_);
}

void TcxGridBandedTableCustomizationForm::CreateControls() {
  TcxGridTableCustomizationForm::CreateControls();
  bandsListBox_ = static_cast<TcxGridBandedTableBandsListBox*>(GetBandsListBoxClass()->Create(this));
  bandsListBox_->SetAlign(alClient);
  // Needs the page made in CreateTabSheets, which therefore has to run before this.
  bandsListBox_->SetParent(bandsPage_);
  bandsListBox_->RefreshItems();
}

void TcxGridBandedTableCustomizationForm::RefreshData() {
  TcxGridTableCustomizationForm::RefreshData();
  // The form can be refreshed before CreateControls has made the list, hence the test here and in
  // ReloadItems.
  if (bandsListBox_) bandsListBox_->RefreshItems();
}

void TcxGridBandedTableCustomizationForm::ReloadItems() {
  TcxGridTableCustomizationForm::ReloadItems();
  if (bandsListBox_) bandsListBox_->RefreshItems();
}

// ---- the bands popup ----------------------------------------------------------------------------------------

void TcxGridBandsCustomizationPopup::FillItems() {
  TcxCheckListBoxItems* items = CheckListBox()->CheckItems();
  CheckListBox()->EncodeValue();
  items->BeginUpdate();
  Finally end{[items] { items->EndUpdate(); }};
  items->Clear();
  // Goes from each root band down, so that parents come before their children. A band marked
  // Hidden is left out together with everything beneath it.
  std::function<void(TcxGridBand*)> add = [&](TcxGridBand* band) {
    if (band->Hidden()) return;
    items->AddCheckItem(band->Caption(), band->Visible() ? cbsChecked : cbsUnchecked)->SetItemObject(band);
    // Children of a hidden band are not listed.
    if (band->Visible())
      for (Integer i = 0; i < band->ChildBandCount(); ++i) add(band->ChildBands(i));
  };
  TcxGridBands* bands = BandedView()->Bands();
  for (Integer i = 0; i < bands->GetRootBandCount(); ++i) add(bands->GetRootBand(i));
}

Integer TcxGridBandsCustomizationPopup::GetMaxDropDownCount() {
  return BandedView()->GetOptionsCustomize()->BandsQuickCustomizationMaxDropDownCount();
}

void TcxGridBandsCustomizationPopup::SetItemChecked(TObject* item, bool checked) {
  auto* band = static_cast<TcxGridBand*>(item);
  band->SetVisible(checked);
  // Showing or hiding a band adds its children to the list or takes them away, so the list is
  // rebuilt and the popup fitted to the new length. The item passed in is the band itself, so it
  // outlives the clearing of the list.
  FillItems();
  AdjustSize();
  BandedView()->DoBandPosChanged(band);
}

// ---- the controller's parts that are interaction's -----------------------------------------------------------

TClass TcxGridBandedTableController::GetCustomizationFormClass() {
  return TcxGridBandedTableCustomizationForm::StaticClass();
}

TClass TcxGridBandedTableController::GetBandsCustomizationPopupClass() {
  return TcxGridBandsCustomizationPopup::StaticClass();
}

// Created at first use and kept for later calls. IsBandsPopupVisible looks at the field directly,
// so merely asking does not create it.
TcxGridBandsCustomizationPopup* TcxGridBandedTableController::GetBandsCustomizationPopup() {
  if (!bandsPopup_)
    bandsPopup_ = static_cast<TcxGridBandsCustomizationPopup*>(GetBandsCustomizationPopupClass()->Create(GridView()));
  return bandsPopup_;
}

bool TcxGridBandedTableController::IsBandsPopupVisible() const { return bandsPopup_ && bandsPopup_->Visible(); }

void TcxGridBandedTableController::FreeBandsPopup() {
  if (bandsPopup_) bandsPopup_->Free();
  // With the field null again, a second call does nothing and a later request creates a new popup.
  bandsPopup_ = nullptr;
}

TcxDragAndDropObjectClass TcxGridBandedTableController::GetColumnHeaderMovingObjectClass() {
  return [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxGridBandedColumnHeaderMovingObject(c); };
}

// InitializeCxGridBandedTableView calls this at unit start. Column moving is not among them, since
// the controller hands that class out through its own method.
void RegisterGridBandedTableDragObjects() {
  bandMovingClass = [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxGridBandHeaderMovingObject(c); };
  bandSizingClass = [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxGridBandSizingObject(c); };
  columnVertSizingClass = [](TcxControl* c) -> TcxDragAndDropObject* { return new TcxGridColumnVertSizingObject(c); };
}

}  // namespace korvan
