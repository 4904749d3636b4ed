/*
 * Lets a card row be dragged to another place, out of the cards or in from the customization form,
 * and turns the drop into a new row index or a change of visibility. A hit test on a row cell
 * supplies the factory of the moving object; InitDrag takes the source from the hit test, MoveDrag
 * updates the scroll direction before the base class does its part, and EndDrag applies the
 * result. A destination is a zone, an insertion point counted in the view's visible rows and not
 * in one card's positions, so card code translates between the two. The form's list box joins the
 * same path with a row hit test that carries its own container kind.
 */
#include "gridviews/internal/cxGridCardViewDragDrop.h"

#include <algorithm>
#include <memory>

#include "grid/cxGrid.h"
#include "rtl/Finally.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridCardRowMovingObject)
KORVAN_IMPLEMENT_CLASS(TcxGridCardRowsListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridCardViewCustomizationForm)

namespace {
const TcxResourceStringRec scxGridCustomizationFormRowsPageCaption{"scxGridCustomizationFormRowsPageCaption", "Rows"};
}

// The same insertion index in two cards is two different places, so the record has to match as
// well as whatever the base class compares.
bool TcxGridRowContainerZone::IsSameZone(const TcxGridItemContainerZone* zone) const {
  auto* other = dynamic_cast<const TcxGridRowContainerZone*>(zone);
  return TcxGridItemContainerZone::IsSameZone(zone) && other && other->GridRecord.Get() == GridRecord.Get();
}

// ---- the hit tests' drag object -----------------------------------------------------------------

TcxDragAndDropObjectClass TcxGridCardRowCellHitTest::DragAndDropObjectClass() {
  auto* view = dynamic_cast<TcxGridCardView*>(GridView());
  if (!view || !Row() || !Row()->CanMove()) return nullptr;
  return static_cast<TcxGridCardViewController*>(view->Controller())->GetRowMovingObjectClass();
}

TcxDragAndDropObjectClass TcxGridCardViewController::GetRowMovingObjectClass() {
  return [](TcxControl* control) -> TcxDragAndDropObject* { return new TcxGridCardRowMovingObject(control); };
}

TClass TcxGridCardViewController::GetCustomizationFormClass() { return TcxGridCardViewCustomizationForm::StaticClass(); }

// ---- drag scrolling inside a card -----------------------------------------------------------------

void TcxGridCardViewController::CheckDragScroll(const TPoint& p) {
  TcxCustomGridHitTest* hitTest = ViewInfo() ? ViewInfo()->GetHitTest(p) : nullptr;
  bool up = dynamic_cast<TcxGridCardScrollButtonUpHitTest*>(hitTest) != nullptr;
  bool down = dynamic_cast<TcxGridCardScrollButtonDownHitTest*>(hitTest) != nullptr;
  if (!IsOwnHitTest(hitTest) || !(up || down)) {
    SetScrollDirection(0);
    return;
  }
  // The cast relies on both scroll button hit tests being record hit tests. The number kept in
  // dragScrollRow_ is the index of the card's record, not of a row inside the card.
  Integer row = static_cast<TcxGridRecordHitTest*>(hitTest)->GridRecord->Index();
  // Directions 3 and 4 do not tell which card scrolls. When the pointer goes straight from a
  // button of one card to a button of another, the direction is reset first so that scrolling
  // starts afresh for the new card.
  if (row != dragScrollRow_) SetScrollDirection(0);
  dragScrollRow_ = row;
  SetScrollDirection(up ? 3 : 4);
}

// Directions 3 and 4 shift the rows of one card by a single row and do nothing once the drag is
// over. Other values scroll whole records by one line of cards.
void TcxGridCardViewController::ScrollData(Integer direction) {
  if (direction == 3 || direction == 4) {
    if (!IsDragging()) return;
    if (TcxGridCardViewInfo* card = DragScrollCard()) card->SetTopRowIndex(card->TopRowIndex() + (direction == 3 ? -1 : 1));
    return;
  }
  ScrollRecords(direction == 2, CardsPerScrollLine());
}

bool TcxGridCardViewController::CanScrollData(Integer direction) {
  if (direction != 3 && direction != 4) return TcxCustomGridTableController::CanScrollData(direction);
  TcxGridCardViewInfo* card = DragScrollCard();
  return card && (direction == 3 ? card->CanScrollUp() : card->CanScrollDown());
}

Integer TcxGridCardViewController::GetScrollTimerInterval(Integer direction) {
  return direction == 3 || direction == 4 ? 300 : TcxCustomGridTableController::GetScrollTimerInterval(direction);
}

// ---- moving a row ---------------------------------------------------------------------------------------

TcxCustomGridDragAndDropObject* TcxGridCardRowMovingObject::InitDrag(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  TcxCustomGridTableItemMovingObject::InitDrag(p, hitTest);
  if (auto* h = dynamic_cast<TcxGridCardRowCellHitTest*>(hitTest)) {
    SourceItem = h->Row();
    // Only a row taken from a card has a source record. For a row from the customization form it
    // stays null, and CardOf then finds no source card.
    SourceRecord = h->RowContainerKind == rckCard ? h->GridRecord : nullptr;
    SourceItemContainerKind = h->RowContainerKind;
  }
  return this;
}

// Gives null when the view, its view info, the cards or the record is missing, so callers have to
// treat null as having no card to work with.
TcxGridCardViewInfo* TcxGridCardRowMovingObject::CardOf(TcxCustomGridRecord* record) {
  TcxGridCardViewViewInfo* info = CardView() ? CardView()->GetViewInfo() : nullptr;
  TcxGridCardsViewInfo* cards = info ? info->GetCardsViewInfo() : nullptr;
  return record && cards ? dynamic_cast<TcxGridCardViewInfo*>(cards->GetViewInfoOfRecord(record)) : nullptr;
}

TcxGridCardViewInfo* TcxGridCardRowMovingObject::DestinationCard() {
  return DestinationAreaKind == rckCard && RowZone() ? CardOf(RowZone()->GridRecord.Get()) : nullptr;
}

TcxCustomGridCellViewInfo* TcxGridCardRowMovingObject::GetSourceItemViewInfo() {
  return SourceItemContainerKind == rckCard ? CardOf(SourceRecord.Get()) : nullptr;
}

TRect TcxGridCardRowMovingObject::GetSourceItemBounds() {
  if (SourceItemContainerKind != rckCard) return TcxCustomGridTableItemMovingObject::GetSourceItemBounds();
  TcxGridCardViewInfo* card = CardOf(SourceRecord.Get());
  Integer i = card ? card->IndexOfRow(Row()) : -1;
  if (i < 0) return TRect();
  // The caption alone stands for the row, unless the row is of the caption kind or has no caption
  // area; then the whole row does.
  return Row()->Kind() == rkCaption || card->CaptionBounds(i).IsEmpty() ? card->RowBounds(i) : card->CaptionBounds(i);
}

// The row's own CanHide is needed in every case. Beyond that, an open customization or the
// ItemHiding option is enough. Rows that come from the form are refused, as they are not in a
// card.
bool TcxGridCardRowMovingObject::CanRemove() {
  if (SourceItemContainerKind != rckCard || !Row() || !Row()->CanHide()) return false;
  return Controller()->Customization() || CardView()->GetOptionsCustomize()->ItemHiding();
}

// Turns a position in the card into a zone. If a card holds rows with visible indexes 0, 2 and 5,
// position 1 gives zone 2 and position 3, past the end, gives 5 + 1 = 6. An empty card gives 0.
Integer TcxGridCardRowMovingObject::ZoneOfCardPosition(TcxGridCardViewInfo* card, Integer position) {
  if (position < card->RowCount()) return card->Row(position)->VisibleIndex();
  return card->RowCount() > 0 ? card->Row(card->RowCount() - 1)->VisibleIndex() + 1 : 0;
}

// The caller owns the zone returned; GetDestinationArea puts it in its unique_ptr. Null means that
// the point is no place to drop. Scroll buttons are tested before cells, so a drop on one means
// the edge of the rows in sight.
TcxGridRowContainerZone* TcxGridCardRowMovingObject::GetCardZone(const TPoint& p) {
  TcxCustomGridHitTest* hitTest = ViewInfo() ? ViewInfo()->GetHitTest(p) : nullptr;
  auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  if (!recordHit || !Controller()->IsOwnHitTest(hitTest)) return nullptr;
  TcxGridCardViewInfo* card = CardOf(recordHit->GridRecord);
  if (!card) return nullptr;
  TcxCustomGridRecord* record = recordHit->GridRecord;
  Integer end = card->TopRowIndex() + card->FullyVisibleRowCount();
  if (dynamic_cast<TcxGridCardScrollButtonUpHitTest*>(hitTest))
    return new TcxGridRowContainerZone(ZoneOfCardPosition(card, card->TopRowIndex()), record);
  if (dynamic_cast<TcxGridCardScrollButtonDownHitTest*>(hitTest))
    return new TcxGridRowContainerZone(ZoneOfCardPosition(card, end), record);
  auto* cellHit = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest);
  Integer position = cellHit ? card->IndexOfRow(dynamic_cast<TcxGridCardViewRow*>(cellHit->Item)) : -1;
  if (position >= 0) {
    // The lower half of a row: after it.
    TRect r = card->RowBounds(position);
    // For a row from 40 to 60 the middle is 50: at 49 the zone is the row's own index, at 50 it is
    // the next one.
    Integer zone = cellHit->Item->VisibleIndex() + (p.Y >= (r.Top + r.Bottom) / 2 ? 1 : 0);
    return new TcxGridRowContainerZone(zone, record);
  }
  // Below the last row of a card scrolled to its end: after that row.
  Integer laidOut = card->LaidOutRowCount();
  if (!card->CanScrollDown() && laidOut > 0 && p.Y >= card->RowBounds(card->TopRowIndex() + laidOut - 1).Bottom)
    return new TcxGridRowContainerZone(ZoneOfCardPosition(card, end), record);
  return card->FullyVisibleRowCount() > 0 ? nullptr : new TcxGridRowContainerZone(0, record);
}

void TcxGridCardRowMovingObject::GetDestinationArea(const TPoint& p, Integer& areaKind,
                                                    std::unique_ptr<TcxGridItemContainerZone>& zone) {
  TcxCustomGridTableItemMovingObject::GetDestinationArea(p, areaKind, zone);
  // The card is asked only when the base class found no destination, so the base class's areas
  // take precedence.
  if (areaKind != rckNone) return;
  zone.reset(GetCardZone(p));
  if (zone) areaKind = rckCard;
}

// Zones count the dragged row too, so both its own index and the next leave it in place: row 3
// stays put for zones 3 and 4. A hidden row has no place yet, so any zone is a change.
bool TcxGridCardRowMovingObject::IsDestinationChange() {
  if (!RowZone() || !Row()) return false;
  if (!Row()->Visible()) return true;
  const Integer zone = RowZone()->ItemIndex, own = Row()->VisibleIndex();
  return zone != own && zone != own + 1;
}

bool TcxGridCardRowMovingObject::IsValidDestination() { return DestinationAreaKind == rckCard && IsDestinationChange(); }

// The line the arrows point at is the top of the rectangle: the row at the zone, the bottom of
// the last laid-out row past them, the top of the rows area in a card with no whole row.
TRect TcxGridCardRowMovingObject::CalculateDestinationPoints() {
  TcxGridCardViewInfo* card = DestinationCard();
  if (!card) return TRect();
  if (card->FullyVisibleRowCount() == 0 || card->LaidOutRowCount() == 0) return card->RowsAreaBounds();
  // Finds the first row of the card at or after the zone. With visible indexes 0, 2 and 5, zone 3
  // stops at position 2. The result is then kept within the rows laid out.
  Integer position = 0;
  while (position < card->RowCount() && card->Row(position)->VisibleIndex() < RowZone()->ItemIndex) ++position;
  const Integer first = card->TopRowIndex(), last = first + card->LaidOutRowCount() - 1;
  if (position > last) {
    TRect r = card->RowBounds(last);
    r.Top = r.Bottom;
    return r;
  }
  return card->RowBounds(std::max(position, first));
}

void TcxGridCardRowMovingObject::MoveDrag(const TPoint& p, bool& accepted) {
  if (auto* controller = dynamic_cast<TcxGridCardViewController*>(Controller())) controller->CheckDragScroll(p);
  TcxCustomGridTableItemMovingObject::MoveDrag(p, accepted);
}

// Zones count visible rows while SetIndex counts all of them. With A, hidden B, C and D, dropping
// A at zone 2 finds D at index 3; A leaves from before it, so the index becomes 2 and the order B,
// C, A, D.
void TcxGridCardRowMovingObject::MoveRow() {
  TcxGridCardView* view = CardView();
  const Integer zone = RowZone()->ItemIndex;
  Integer index;
  if (zone >= view->GetVisibleRowCount()) {
    index = view->ItemCount() - 1;
  } else {
    index = view->GetVisibleRow(zone)->Index();
    if (Row()->Index() < index) --index;
  }
  Row()->SetIndex(index);
}

void TcxGridCardRowMovingObject::EndDrag(bool accepted) {
  TcxCustomGridTableItemMovingObject::EndDrag(accepted);
  if (auto* controller = dynamic_cast<TcxGridCardViewController*>(Controller())) controller->SetScrollDirection(0);
  TcxGridCardViewRow* row = Row();
  if (!accepted || !row) return;
  bool changed = false;
  TcxCustomGrid* grid = Controller()->Grid();
  grid->BeginUpdate();
  {
    Finally end{[&] { grid->EndUpdate(); }};
    if (DestinationAreaKind == rckCard) {
      if (IsValidDestination()) {
        // The move has to come before the row is shown. The zone was counted with the row still
        // hidden, and showing it first could shift the visible indexes that MoveRow looks up.
        MoveRow();
        row->SetVisible(true);
        changed = true;
      }
    } else if (CanRemove()) {
      row->SetVisible(false);
      changed = true;
    }
  }
  // Reported after the inner block has ended the grid's update, so a handler runs outside that
  // bracket.
  if (changed) CardView()->DoRowPosChanged(row);
}

// ---- the rows customization form ---------------------------------------------------------------------

void TcxGridCardRowsListBox::PaintItem(TcxCanvas* canvas, const TRect& rect, Integer index, bool focused) {
  const bool selected = index == ItemIndex();
  canvas->FillRectColor(rect, selected ? clHighlight : clWindow);
  canvas->CurrentFont()->SetColor(selected ? clHighlightText : clWindowText);
  Integer flags = ctfLeft | ctfVCenter | ctfSingleLine;
  if (CardView()->GetOptionsView()->ItemCaptionEndEllipsis()) flags |= ctfEndEllipsis;
  // The clear brush keeps the text from painting a background over the fill; the solid style is
  // put back for later drawing.
  canvas->CurrentBrush()->SetStyle(bsClear);
  canvas->OutputText(Items()->Strings(index), TRect(rect.Left + 2, rect.Top, rect.Right, rect.Bottom), flags);
  canvas->CurrentBrush()->SetStyle(bsSolid);
  if (focused) canvas->DrawFocusFrame(rect);
}

TcxCustomGridHitTest* TcxGridCardRowsListBox::GetDragHitTest(Integer index) {
  auto* row = dynamic_cast<TcxGridCardViewRow*>(GetDragItem(index));
  if (!row) return nullptr;
  auto* hitTest = GetPooledHitTest<TcxGridCardRowCaptionHitTest>(TPoint(-1, -1));
  // The hit test comes from a pool and may carry values of an earlier use, so each field is
  // written, the null ones included.
  hitTest->SetViewInfo(nullptr);
  hitTest->SetGridView(CardView());
  hitTest->GridRecord = nullptr;
  hitTest->Item = row;
  hitTest->RowContainerKind = rckCustomizationForm;
  return hitTest;
}

String TcxGridCardViewCustomizationForm::GetItemsPageCaption() {
  return LoadReplaceableResString(scxGridCustomizationFormRowsPageCaption);
}

}  // namespace korvan
