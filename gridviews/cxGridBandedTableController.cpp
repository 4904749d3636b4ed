// The banded controller (reading-order Tab, Up and Down through band rows, the pressed band),
// the band operations that read the layout (forced widths, best fit, frozen auto widths) and
// the unit start of the banded view.
#include <algorithm>

#include "grid/cxGridCustomTableController.h"
#include "gridviews/internal/cxGridBandedTableDragDrop.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridBandedTableController)

// ---- band and column operations that read the layout -----------------------------------------------

namespace {

// Yields null both for a missing view and for a controller of another class, so the callers below
// need one test before they use the interaction state (forcing, sizing) it holds.
TcxGridBandedTableController* BandedController(TcxGridBandedTableView* view) {
  return view ? dynamic_cast<TcxGridBandedTableController*>(view->Controller()) : nullptr;
}

// Band view infos are fetched by visible index, and the layout may be older than the band list. A
// hidden band (index below 0), an index past the laid out count or an item that belongs to another
// band all give null, so a caller never measures the wrong band.
TcxGridBandViewInfo* BandViewInfoOf(TcxGridBand* band) {
  TcxGridBandedTableView* view = band->GridView();
  auto* info = view ? dynamic_cast<TcxGridBandedTableViewInfo*>(view->ViewInfo()) : nullptr;
  if (!info || !info->HeaderViewInfo() || band->GetVisibleIndex() < 0) return nullptr;
  TcxGridBandsViewInfo* bands = info->GetBandsViewInfo();
  if (band->GetVisibleIndex() >= bands->Count()) return nullptr;
  TcxGridBandViewInfo* item = bands->GetItem(band->GetVisibleIndex());
  return item->GetBand() == band ? item : nullptr;
}

// The band takes the content width it shows.
void FreezeBandWidth(TcxGridBand* band) {
  if (TcxGridBandViewInfo* info = BandViewInfoOf(band)) band->SetWidth(info->GetContentWidth());
}

void FreezeChildren(TcxGridBand* parent) {
  for (Integer i = 0; i < parent->GetVisibleChildBandCount(); ++i) FreezeBandWidth(parent->GetVisibleChildBand(i));
}

}  // namespace

// Tells which bands hold their width when the view shares out its width. A fixed width comes
// first, then a forced width in progress, then a column being sized. While a band is forced the
// answer comes from the forcing band alone, and a sizing column is not looked at.
bool TcxGridBand::KeepsWidthInAutoWidth() const {
  if (HasFixedWidth()) return true;
  TcxGridBandedTableController* controller = BandedController(GridView());
  if (!controller) return false;
  if (controller->ForcingWidthBand) return controller->IsBandLeftOfForcingWidth(this);
  // While a column is dragged wider or narrower, the band to hold is the one that owns the width
  // of the column's band, which can be an ancestor of that band.
  if (auto* sizing = dynamic_cast<TcxGridBandedColumn*>(controller->SizingColumn))
    if (TcxGridBand* band = sizing->Position()->Band()) return band->GetWidthOwner() == this;
  return false;
}

// Sets a width so that the neighbours do not jump: the shown widths are stored, the new width is
// laid out with the forcing band marked, and the resulting widths are stored again. With three
// sibling bands A, B and C in auto width, forcing B keeps A and B, and C is left to take up the
// difference.
void TcxGridBand::ForceWidth(Integer value) {
  TcxGridBandedTableView* view = GridView();
  TcxGridBandedTableController* controller = BandedController(view);
  // Used twice: before the change it stores what is on screen as the starting point, afterwards it
  // stores what the new layout gave. It writes nothing when the band has no width owner and auto
  // width is off, since the neighbours are then independent.
  auto freeze = [this, view] {
    if (!view) return;
    view->BeginUpdate();
    Finally end{[view] { view->EndUpdate(); }};
    const bool autoWidth = view->GetOptionsView()->ColumnAutoWidth();
    if (GetWidthOwner() || autoWidth) {
      if (parent_) FreezeChildren(parent_);
      if (autoWidth) {
        // In auto width a change spreads outwards, so the siblings at each ancestor level are
        // stored too. The topmost ancestor has no parent and is passed over here; the loop over
        // the visible root bands covers that level.
        for (TcxGridBand* b = parent_; b; b = b->ParentBand())
          if (b->ParentBand()) FreezeChildren(b->ParentBand());
        for (Integer i = 0; i < Bands()->GetVisibleRootBandCount(); ++i) FreezeBandWidth(Bands()->GetVisibleRootBand(i));
      }
    }
  };
  freeze();
  {
    // KeepsWidthInAutoWidth reads this mark during the layout below. The guard clears it at the
    // end of the block, also when an exception leaves it, so that later layouts share out the
    // width in the normal way.
    if (controller) controller->ForcingWidthBand = this;
    Finally clear{[controller] {
      if (controller) controller->ForcingWidthBand = nullptr;
    }};
    SetWidth(value);
    // The layout follows at once while the neighbours keep their widths, so that the widths
    // frozen below are the ones it shows.
    if (view && !view->IsUpdateLocked() && view->ViewInfo()) view->ViewInfo()->Calculate();
  }
  freeze();
  Changed(2);
}

// Works from the bottom up: a bottom band fits the columns of its visible rows, a band with
// children passes the call to them. Only then is the band's own header caption compared with the
// width they gave. With checkSizing a band that cannot be sized is left as it is, children
// included.
void TcxGridBand::ApplyBestFit(bool checkSizing, bool fireEvents) {
  if (checkSizing && !CanSize()) return;
  TcxGridBandedTableView* view = GridView();
  // Width 0 means the band has no width of its own, so its width follows from its contents. A
  // width left in place here would hide the effect of the fitted columns.
  SetWidth(0);
  if (IsBottom()) {
    for (Integer r = 0; r < rows_->VisibleCount(); ++r) {
      TcxGridBandRow* row = rows_->VisibleItems(r);
      for (Integer i = 0; i < row->VisibleCount(); ++i) row->VisibleItems(i)->ApplyBestFit(checkSizing, fireEvents);
    }
  } else {
    for (Integer i = 0; i < GetVisibleChildBandCount(); ++i) GetVisibleChildBand(i)->ApplyBestFit(checkSizing, fireEvents);
  }
  if (!view || !view->GetOptionsView()->BandHeaders() || !IsActuallyVisible()) return;
  // The header's caption may be wider than the columns: the band widens to it.
  if (view->ViewInfo() && !view->IsUpdateLocked()) {
    // The column widths have just changed, so the layout must be renewed before the content width
    // is read. If the content is then 80 wide and the caption needs 120, the band is forced to
    // 120; with content of 150 nothing more happens.
    view->ViewInfo()->Calculate();
    if (TcxGridBandViewInfo* info = BandViewInfoOf(this)) {
      const Integer preferred = info->GetHeaderViewInfo()->GetPreferredWidth();
      if (info->GetContentWidth() < preferred) ForceWidth(preferred);
    }
  }
  if (view->Controller()) view->Controller()->NotifyDesignerModified();
}

// Writes the shown widths into the columns that share space with this one, so that a later change
// to one of them starts from what is on screen. How far it reaches depends on who decides the
// width: the band itself, a width owner above it, or the rows.
void TcxGridBandedColumn::FreezeAutoWidths() {
  TcxGridBandedTableView* view = GridView();
  TcxGridBand* band = position_->Band();
  if (!view || !band || view->IsUpdateLocked()) return;
  auto* info = dynamic_cast<TcxGridBandedTableViewInfo*>(view->ViewInfo());
  if (!info || !info->HeaderViewInfo()) return;
  TcxGridBandedHeaderViewInfo* header = info->GetHeaderViewInfo();
  // Headers are looked up by visible index, so the header must have been built for the same number
  // of visible columns. Otherwise a width could be stored in the wrong column.
  if (header->GetItemViewInfoCount() != view->GetVisibleColumnCount()) return;
  auto freezeRow = [header](TcxGridBandRow* row) {
    for (Integer i = 0; i < row->VisibleCount(); ++i) {
      TcxGridBandedColumn* c = row->VisibleItems(i);
      if (TcxGridBandedColumnHeaderViewInfo* h = header->ColumnHeader(c->VisibleIndex()))
        c->SetWidth(h->CalculateWidth() - header->GetColumnIndent(c));
    }
  };
  // Held in a std::function so that it can call itself through the child bands down to the rows at
  // the bottom.
  std::function<void(TcxGridBand*)> freezeBand = [&](TcxGridBand* b) {
    for (Integer r = 0; r < b->Rows()->VisibleCount(); ++r) freezeRow(b->Rows()->VisibleItems(r));
    for (Integer i = 0; i < b->GetVisibleChildBandCount(); ++i) freezeBand(b->GetVisibleChildBand(i));
  };
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  // A band with its own width confines the sharing to one row: the columns of other rows and bands
  // are not affected.
  if (band->Width() != 0) {
    freezeRow(position_->GetRow());
    return;
  }
  // The width is set by a band higher up, so every visible row beneath that owner takes part and
  // is stored.
  if (TcxGridBand* owner = band->GetWidthOwner()) {
    freezeBand(owner);
    return;
  }
  TcxGridBandRow* row = position_->GetRow();
  if (!row) return;
  // This row sets the width of the band, being the only one or at least as wide as the rows
  // together. Other columns are affected only in auto width, and then the rows of all visible
  // columns are stored. A narrower row, say 200 in a band whose rows are 300 wide, is stretched
  // within the band and is stored alone below.
  if (band->Rows()->VisibleCount() < 2 || row->Width() >= band->Rows()->Width()) {
    if (view->GetOptionsView()->ColumnAutoWidth())
      for (Integer i = 0; i < view->GetVisibleColumnCount(); ++i) freezeRow(view->GetVisibleColumn(i)->Position()->GetRow());
    return;
  }
  freezeRow(row);
}

// Merged cells must run on without a gap from record to record, so the column has to fill the full
// height of the band rows. In a header of two lines a column one line high does not merge; without
// a header the height counts as one line.
bool TcxGridBandedColumn::CanCellMerging() {
  TcxGridBandedTableView* view = GridView();
  auto* info = view ? dynamic_cast<TcxGridBandedTableViewInfo*>(view->ViewInfo()) : nullptr;
  const Integer lines = info && info->HeaderViewInfo() ? info->GetHeaderViewInfo()->GetLineCount() : 1;
  return TcxGridColumn::CanCellMerging() && position_->LineCount() == lines;
}

// ---- view class getters -----------------------------------------------------------------------------------

TClass TcxGridBandedTableView::GetControllerClass() { return TcxGridBandedTableController::StaticClass(); }
TClass TcxGridBandedTableView::GetPainterClass() { return TcxGridBandedTablePainter::StaticClass(); }
TClass TcxGridBandedTableView::GetViewInfoClass() { return TcxGridBandedTableViewInfo::StaticClass(); }

TcxGridBandedTableController* TcxGridBandedTableView::GetController() const {
  return static_cast<TcxGridBandedTableController*>(Controller());
}

TcxGridBandedTableViewInfo* TcxGridBandedTableView::GetViewInfo() const {
  return static_cast<TcxGridBandedTableViewInfo*>(ViewInfo());
}

// The bands popup takes the focus away from the grid while it is open, yet the view should go on
// counting as focused. The test does not create the popup.
bool TcxGridBandedTableView::IsControlFocused() {
  if (TcxGridTableView::IsControlFocused()) return true;
  TcxGridBandedTableController* controller = BandedController(this);
  return controller && controller->HasBandsCustomizationPopup() && controller->IsBandsPopupVisible();
}

// Fixed bands must stay in place, so the offset is allowed only when no fixed kind is in use.
bool TcxGridBandedTableView::CanOffsetHorz() { return TcxGridTableView::CanOffsetHorz() && bands_->GetFixedKinds() == 0; }

// ---- the controller -------------------------------------------------------------------------------------

TcxGridBandedTableView* TcxGridBandedTableController::GridBandedView() const {
  return static_cast<TcxGridBandedTableView*>(GridView());
}

// Repaints the header that loses the pressed look and the one that gains it. A band without a laid
// out header is simply not repainted. CancelMode, EndDragAndDrop and MouseUp all pass null, so
// that no header stays pressed whichever way the mouse action ends.
void TcxGridBandedTableController::SetPressedBand(TcxGridBand* band) {
  if (pressedBand_.Get() == band) return;
  auto invalidate = [this](TcxGridBand* b) {
    if (!b) return;
    if (TcxGridBandViewInfo* info = BandViewInfoOf(b)) GridView()->QueueRepaint(info->GetHeaderViewInfo()->Bounds);
  };
  invalidate(pressedBand_.Get());
  pressedBand_ = band;
  invalidate(band);
}

void TcxGridBandedTableController::CancelMode() {
  TcxGridTableController::CancelMode();
  SetPressedBand(nullptr);
}

void TcxGridBandedTableController::EndDragAndDrop(bool accepted) {
  SetPressedBand(nullptr);
  TcxGridTableController::EndDragAndDrop(accepted);
}

void TcxGridBandedTableController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxGridTableController::MouseUp(button, shift, x, y);
  SetPressedBand(nullptr);
}

// The sizing column itself counts as left, so its new width is held. In a row A, B, C with B being
// sized, A and B answer true and C takes the difference. With C being sized, no column stands to
// its right to take it, so only C is held and A and B must give way.
bool TcxGridBandedTableController::IsColumnLeftOfSizing(const TcxGridColumn* column) const {
  auto* sizing = dynamic_cast<TcxGridBandedColumn*>(SizingColumn);
  auto* c = dynamic_cast<const TcxGridBandedColumn*>(column);
  if (!sizing || !c) return false;
  if (c == sizing) return true;
  TcxGridBandRow* row = sizing->Position()->GetRow();
  if (!row || row->VisibleCount() == 0 || row->VisibleItems(row->VisibleCount() - 1) == sizing) return false;
  const Integer index = row->VisibleIndexOf(c);
  return index != -1 && index < row->VisibleIndexOf(sizing);
}

// The same rule as for columns, applied to sibling bands: the forcing band is held, and so are the
// siblings before it unless it is the last visible one. Bands under another parent always answer
// false.
bool TcxGridBandedTableController::IsBandLeftOfForcingWidth(const TcxGridBand* band) const {
  TcxGridBand* forcing = ForcingWidthBand;
  if (!forcing || !band) return false;
  if (band == forcing) return true;
  if (forcing->IsLastVisibleSibling() || band->ParentBand() != forcing->ParentBand()) return false;
  return band->Position()->VisibleColIndex() < forcing->Position()->VisibleColIndex();
}

bool TcxGridBandedTableController::IsCellMultiSelect() const {
  if (!TcxGridTableController::IsCellMultiSelect()) return false;
  // Cell ranges need one band row: with more, the columns are not one line.
  return GridBandedView()->Bands()->GetMaxRowCount() <= 1;
}

void TcxGridBandedTableController::LeftPosChanged() {
  TcxGridBandedTableView* view = GridBandedView();
  if (view->Preview()->Active() && view->Preview()->AutoHeight() && view->Bands()->GetFixedKinds() != 0)
    view->QueueSizeChange(false, false);
  else
    TcxGridTableController::LeftPosChanged();
}

// The list starts after the start column, which is itself left out; a null start gives the whole
// order. A hidden start, or one found in no visible row, gives an empty list.
void TcxGridBandedTableController::GetColumnsInReadingOrder(TcxGridBandedColumn* start, bool forward,
                                                            std::vector<TcxGridBandedColumn*>& list) {
  list.clear();
  if (start && !start->GetActuallyVisible()) return;
  // A record reads as a page: the band rows by the line they start at, those that start at the
  // same line by their bottom bands from left to right, each row's columns from left to right;
  // backward the same order the other way. A row from line 2 thus reads on in the next band's row
  // from line 2, and every column comes once: a rule that took the next band's row holding the
  // line (or, past the last band, the next row index) went round two columns of rows of
  // different heights for ever and never reached the others.
  struct TRowAt {
    Integer line, band;
    TcxGridBandRow* row;
  };
  std::vector<TRowAt> rows;
  TcxGridBands* bands = GridBandedView()->Bands();
  for (Integer b = 0; b < bands->GetBottomBandCount(); ++b) {
    TcxGridBandRows* bandRows = bands->GetBottomBand(b)->Rows();
    for (Integer r = 0; r < bandRows->VisibleCount(); ++r) rows.push_back(TRowAt{bandRows->LineOffset(r), b, bandRows->VisibleItems(r)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const TRowAt& x, const TRowAt& y) {
    return x.line != y.line ? x.line < y.line : x.band < y.band;
  });
  std::vector<TcxGridBandedColumn*> order;
  for (const TRowAt& at : rows)
    for (Integer c = 0; c < at.row->VisibleCount(); ++c) order.push_back(at.row->VisibleItems(c));
  if (!forward) std::reverse(order.begin(), order.end());
  auto from = order.begin();
  if (start) {
    from = std::find(order.begin(), order.end(), start);
    if (from == order.end()) return;
    ++from;
  }
  list.assign(from, order.end());
}

// Searches the columns after the start, then with cycle the whole order once more. An index
// outside the visible columns starts from the very beginning, or from the end when going backward.
// Returns a visible index, or -1 when no column can take the focus.
Integer TcxGridBandedTableController::FindNextItem(Integer index, bool forward, bool cycle, bool& cycled,
                                                    TcxCustomGridRecord* record) {
  cycled = false;
  TcxGridBandedTableView* view = GridBandedView();
  TcxGridBandedColumn* start = index >= 0 && index < view->GetVisibleColumnCount() ? view->GetVisibleColumn(index) : nullptr;
  std::vector<TcxGridBandedColumn*> list;
  for (Integer pass = 0; pass < 2; ++pass) {
    GetColumnsInReadingOrder(pass == 0 ? start : nullptr, forward, list);
    for (TcxGridBandedColumn* c : list)
      if (c->CanFocus(record)) return c->VisibleIndex();
    if (!cycle || pass == 1) break;
    // The second pass includes the start column, so a sole focusable column finds itself again and
    // reports cycled as true.
    cycled = true;
  }
  cycled = false;
  return -1;
}

// Moves between the rows of the column's own band and never into another band. The return value is
// a visible index in the view, while the search runs on places in the list built here.
Integer TcxGridBandedTableController::FindNextVerticalItem(Integer index, bool down, bool cycle) {
  TcxGridBandedTableView* view = GridBandedView();
  if (index < 0 || index >= view->GetVisibleColumnCount()) return -1;
  TcxGridBandedColumnPosition* p = view->GetVisibleColumn(index)->Position();
  TcxGridBand* band = p->Band();
  if (!band) return -1;
  // One column per band row: the one at the column's place, or the row's last.
  std::vector<TcxGridBandedColumn*> list;
  // A shorter row gives its last column: from place 2, a row of two columns gives place 1. The
  // column's own row always gives the column itself, so the search below can find its starting
  // point.
  const Integer col = p->GetVisibleColIndex();
  for (Integer r = 0; r < band->Rows()->VisibleCount(); ++r) {
    TcxGridBandRow* row = band->Rows()->VisibleItems(r);
    if (row->VisibleCount() == 0) continue;
    list.push_back(row->VisibleItems(std::min(col, row->VisibleCount() - 1)));
  }
  auto it = std::find(list.begin(), list.end(), view->GetVisibleColumn(index));
  if (it == list.end()) return -1;
  bool cycled = false;
  TcxCustomGridRecord* record = FocusedRecord();
  const Integer found = FindNextIndex(Integer(it - list.begin()), Integer(list.size()), down, cycle,
                                      [&](Integer i) { return list[size_t(i)]->CanFocus(record); }, cycled);
  return found == -1 ? -1 : list[size_t(found)]->VisibleIndex();
}

bool TcxGridBandedTableController::FocusNextVerticalItem(Integer index, bool down, bool cycle) {
  const Integer found = FindNextVerticalItem(index, down, cycle);
  if (found == -1) return false;
  SetFocusedItem(GridBandedView()->GetVisibleColumn(found));
  return true;
}

// Up and Down first try the rows within the focused record. Only when there is no further row does
// the base class move to another record, and the focus is then put in that record's first or last
// row.
void TcxGridBandedTableController::HandleKeyDown(Word& key, TShiftState shift) {
  const bool vertical = key == VK_UP || key == VK_DOWN;
  const bool down = key == VK_DOWN;
  auto cellFocus = [this] {
    TcxCustomGridRecord* record = FocusedRecord();
    return record && record->HasCells() && GridBandedView()->GetOptionsSelection()->CellSelect() && FocusedItem();
  };
  // No cycling here, since wrapping round within the record would keep the key from ever reaching
  // the next one. A zeroed key marks it as handled.
  if (vertical && cellFocus() && FocusNextVerticalItem(FocusedItem()->VisibleIndex(), down, false)) {
    key = 0;
    return;
  }
  TcxCustomGridRecord* before = FocusedRecord();
  // Key handling can lead to the view being freed. The guard keeps it alive long enough for
  // IsFreed to be asked before anything else is touched.
  TInUse use(GridView());
  TcxGridTableController::HandleKeyDown(key, shift);
  if (GridView()->IsFreed() || !vertical) return;
  TcxCustomDataController* dc = DataController();
  // In grid mode the focused record can be the same object after the dataset has moved, so
  // comparing records is not enough. Not standing at the end in the direction of travel counts as
  // a move.
  const bool gridModeMove = dc->IsGridMode() && (down ? !dc->IsEOF() : !dc->IsBOF());
  if ((FocusedRecord() != before || gridModeMove) && cellFocus())
    // Down from the last band row lands in the first of the next record, Up in the last.
    FocusNextVerticalItem(FocusedItem()->VisibleIndex(), down, true);
}

// The popup is made on demand by GetBandsCustomizationPopup and freed by the controller itself.
TcxGridBandedTableController::~TcxGridBandedTableController() { FreeBandsPopup(); }

// ---- unit start ---------------------------------------------------------------------------------------------

void InitializeCxGridBandedTableView() {
  // Later calls return at once, so the view and its classes are registered a single time.
  static bool done = false;
  if (done) return;
  done = true;
  InitializeCxGridTableView();
  GridRegisteredViews()->Register(TcxGridBandedTableView::StaticClass(), "Banded Table");
  RegisterClass(TcxGridBandedColumn::StaticClass());
  RegisterClass(TcxGridBandedTableViewStyleSheet::StaticClass());
  RegisterClass(TcxGridBandedTableView::StaticClass());
  RegisterGridBandedTableViewInfoPainters();
  // Until this has run, the drag classes handed out by the band hit tests are null and neither
  // bands nor line heights can be dragged.
  RegisterGridBandedTableDragObjects();
}

}  // namespace korvan
