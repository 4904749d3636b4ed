// Master rows: the expand button column, the details area and the details site that hosts the
// detail view of the row's active child level (unit cxGridRows).
#include <algorithm>
#include <climits>

#include "data/cxCustomData.h"
#include "grid/cxGridCustomTableController.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/internal/cxGridTableViewDragDrop.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridDetailsSiteViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridExpandButtonCellViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridExpandButtonCellPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridDetailsAreaViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridMasterDataRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridMasterDataRowPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridDragOpenInfoMasterDataRowTab)

TcxGridRecordViewInfoClass TcxGridMasterDataRow::GetViewInfoClass() {
  return GridRecordViewInfoClassOf<TcxGridMasterDataRowViewInfo>();
}

// ---- the details site ---------------------------------------------------------------------------------

TcxGridDetailsSiteViewInfo::TcxGridDetailsSiteViewInfo(TcxGridMasterDataRowViewInfo* row)
    : TcxCustomGridDetailsSiteViewInfo(row->GridView()->Level()), row_(row) {}

// Callers have to expect null here: GetVisible then answers false, and FindActiveGridView and
// GetActiveLevel return null.
TcxGridMasterDataRow* TcxGridDetailsSiteViewInfo::MasterDataRow() const {
  // A view being freed has lost its data controller: its rows show nothing any more.
  TcxCustomGridView* view = row_->GridView();
  if (!view || view->IsDestroying() || !view->DataController()) return nullptr;
  return row_->MasterDataRow();
}

TcxCanvas* TcxGridDetailsSiteViewInfo::GetCanvas() { return row_->GridViewInfo()->GetCanvas(); }

TcxControl* TcxGridDetailsSiteViewInfo::GetControl() { return row_->GridView()->Site(); }

// Before the first measurement this is the live ViewFits; afterwards it is the value kept with the
// height, so a later change of ViewFits does not alter the answer until ResetCalculated.
bool TcxGridDetailsSiteViewInfo::GetViewFits() { return heightCalculated_ ? fits_ : ViewFits; }

Integer TcxGridDetailsSiteViewInfo::GetHeight() {
  if (!heightCalculated_) {
    // ViewFits and NaturalHeight are read right after CalculateHeight, so that the three kept
    // values belong to the same measurement.
    height_ = CalculateHeight();
    fits_ = ViewFits;
    naturalHeight_ = NaturalHeight;
    heightCalculated_ = true;
  }
  return height_;
}

Integer TcxGridDetailsSiteViewInfo::GetNaturalHeight() {
  // Called for its effect: it fills naturalHeight_ if the site has not been measured yet.
  GetHeight();
  return naturalHeight_;
}

Integer TcxGridDetailsSiteViewInfo::GetWidth() {
  if (!widthCalculated_) {
    width_ = CalculateWidth();
    widthCalculated_ = true;
  }
  return width_;
}

// Drops only the flags; the old numbers stay in the fields until the next GetHeight or GetWidth
// measures again.
void TcxGridDetailsSiteViewInfo::ResetCalculated() { heightCalculated_ = widthCalculated_ = false; }

TcxCustomLookAndFeelPainterClass TcxGridDetailsSiteViewInfo::GetLookAndFeelPainter() {
  return row_->GridViewInfo()->GetLookAndFeelPainter();
}

TcxCustomGridRecord* TcxGridDetailsSiteViewInfo::GetMasterRecord() { return row_->GridRecord(); }

// A negative limit becomes 0 before the level may adjust it. With 15 pixels left below the row's
// top and a data part of 20, the row passes -5 and the level is asked about 0.
Integer TcxGridDetailsSiteViewInfo::ClampHeight(Integer height) {
  height = std::max(height, 0);
  if (Level()) Level()->CheckHeight(height);
  return height;
}

// The row must have worked out its limit before the site is measured;
// TcxGridMasterDataRowViewInfo::CalculateHeight does so just before asking for the height.
Integer TcxGridDetailsSiteViewInfo::GetMaxHeight() { return ClampHeight(row_->DetailsSiteMaxHeight()); }

Integer TcxGridDetailsSiteViewInfo::GetMaxNaturalHeight() {
  // The natural height passes through the same level check as the shown height, so the two can be
  // compared in GetRowHeightForCache.
  return ClampHeight(TcxCustomGridDetailsSiteViewInfo::GetMaxNaturalHeight());
}

Integer TcxGridDetailsSiteViewInfo::GetMaxWidth() {
  TcxGridTableViewInfo* info = row_->TableViewInfo();
  // Takes off the row's own indent and then one more level indent for the expand button column: a
  // client width of 500 with a row indent of 20 and a level indent of 20 leaves 460.
  return info->ClientWidth() - row_->LevelIndentWidth() - info->LevelIndent();
}

TcxCustomGridView* TcxGridDetailsSiteViewInfo::FindActiveGridView() {
  TcxGridMasterDataRow* row = MasterDataRow();
  if (!row || !row->GetExpanded()) return nullptr;
  TcxCustomGridView* view = row->GetActiveDetailGridView();
  // Pending synchronization is applied before the view is handed out, so that callers do not
  // measure or paint it in its earlier state.
  if (view) view->ApplyPendingSynchronization();
  return view;
}

TcxCustomGridView* TcxGridDetailsSiteViewInfo::GetActiveGridView() {
  TcxCustomGridView* view = TcxCustomGridDetailsSiteViewInfo::GetActiveGridView();
  // A measuring layout of the master measures its details the same way.
  if (view && view->ViewInfo()) view->ViewInfo()->SetInternal(row_->GridViewInfo()->IsInternal());
  return view;
}

TcxGridLevel* TcxGridDetailsSiteViewInfo::GetActiveLevel() {
  TcxGridMasterDataRow* row = MasterDataRow();
  return row ? row->GetActiveDetailLevel() : nullptr;
}

bool TcxGridDetailsSiteViewInfo::GetVisible() {
  TcxGridMasterDataRow* row = MasterDataRow();
  // The row is tested before the inherited check, so a collapsed row or a view being freed answers
  // false without going further.
  return row && row->GetExpanded() && TcxCustomGridDetailsSiteViewInfo::GetVisible();
}

void TcxGridDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* hitTest) {
  hitTest->SetOwner(MasterDataRow());
}

void TcxGridDetailsSiteViewInfo::ChangeActiveTab(TcxGridLevel* level, bool byKeyboard) {
  // The change makes the rows anew (this site among them): view and record are taken first.
  TcxGridMasterDataRow* row = MasterDataRow();
  if (!row || !level) return;
  TcxGridTableView* view = row->GridView();
  // The record index outlives the rebuilding of the rows, while the row pointer must not be used
  // after SetActiveDetailIndex.
  const Integer recordIndex = row->RecordIndex();
  row->SetActiveDetailIndex(level->Index());
  // A change made without the keyboard ends here and leaves the focused view alone; a keyboard
  // change goes on to focus the newly active detail.
  if (!byKeyboard) return;
  // The row is looked up again by its record index; the cast gives null if that index no longer
  // leads to a master row, and the focus then stays where it is.
  auto* again = dynamic_cast<TcxGridMasterDataRow*>(view->TableViewData()->RecordByRecordIndex(recordIndex));
  if (!again) return;
  if (TcxCustomGridView* detail = again->GetActiveDetailGridView())
    if (TcxCustomGrid* grid = detail->Control()) grid->SetFocusedView(detail);
}

bool TcxGridDetailsSiteViewInfo::SupportsTabAccelerators() { return row_->SupportsTabAccelerators(); }

void TcxGridDetailsSiteViewInfo::ControlFocusChanged() {
  // Hidden details are not told of the focus change, and the visibility test also keeps
  // GetActiveGridView from being asked for a collapsed row.
  if (GetVisible() && HasActiveGridView())
    if (TcxCustomGridController* controller = GetActiveGridView()->Controller()) controller->ControlFocusChanged();
}

// ---- the expand button cell ------------------------------------------------------------------------------

TcxGridExpandButtonCellViewInfo::TcxGridExpandButtonCellViewInfo(TcxGridMasterDataRowViewInfo* row)
    : TcxGridTableCellViewInfo(row) {}

// The cast holds because the constructor accepts nothing but a master row's view info.
TcxGridMasterDataRowViewInfo* TcxGridExpandButtonCellViewInfo::Row() const {
  return static_cast<TcxGridMasterDataRowViewInfo*>(RecordViewInfo());
}

// The button column runs down beside the details as well: a data part of 20 and details of 150
// make a cell 170 high.
Integer TcxGridExpandButtonCellViewInfo::CalculateHeight() {
  TcxGridMasterDataRowViewInfo* row = Row();
  Integer h = row->GetRowContentHeight();
  if (row->IsDetailsSiteVisible()) h += row->DetailsAreaViewInfo()->CalculateHeight();
  return h;
}

// Exactly one level indent wide; CalculateAt of the row starts the details at this cell's right
// edge.
Integer TcxGridExpandButtonCellViewInfo::CalculateWidth() { return Row()->TableViewInfo()->LevelIndent(); }

TBitmap* TcxGridExpandButtonCellViewInfo::GetBackgroundBitmap() { return Row()->GetBackgroundBitmap(); }

// The right line is tied to the bottom line: it appears only when the row is expanded and its
// cells have a bottom border, since it continues that border down beside the details.
TcxBorders TcxGridExpandButtonCellViewInfo::GetBorders() {
  TcxBorders borders = Row()->GetCellBorders(false);
  if (Row()->Expanded() && borders.Contains(bBottom))
    borders.Include(bRight);
  else
    borders.Exclude(bRight);
  return borders;
}

Integer TcxGridExpandButtonCellViewInfo::GetBorderWidth(TcxBorder) { return Row()->TableViewInfo()->GetGridLineWidth(); }

TColor TcxGridExpandButtonCellViewInfo::GetBorderColor(TcxBorder) { return Row()->TableViewInfo()->GetGridLineColor(); }

TRect TcxGridExpandButtonCellViewInfo::GetSideBorderRect(TcxBorder side) {
  TRect r = TcxGridTableCellViewInfo::GetSideBorderRect(side);
  if (side == bRight) {
    // Only beside the details; it joins the data part's bottom grid line.
    r.Top = Bounds.Top + Row()->GetRowContentHeight() - EffectiveBorderWidth(bBottom);
    r.Bottom = Bounds.Bottom;
  }
  return r;
}

void TcxGridExpandButtonCellViewInfo::GetViewParams(TcxStyleParams& params) {
  // No item is passed, so the cell takes the content style of the record as a whole and not that
  // of a column.
  Row()->GridTableView()->GetStyles()->GetContentParams(GridRecord(), nullptr, params);
}

TcxCustomGridCellPainterClass TcxGridExpandButtonCellViewInfo::GetPainterClass() {
  return TcxGridExpandButtonCellPainter::StaticClass();
}

void TcxGridExpandButtonCellPainter::DrawBorders() {
  TcxCustomGridCellPainter::DrawBorders();
  auto* cell = static_cast<TcxGridExpandButtonCellViewInfo*>(ViewInfo());
  // With a background bitmap the strip is left unpainted, as a plain colour would cover the
  // picture.
  if (!cell->Borders.Contains(bRight) || cell->HasBackgroundBitmap()) return;
  // Beside the data part the column has no right line: the cell's background continues.
  TRect strip = cell->TcxGridTableCellViewInfo::GetSideBorderRect(bRight);
  strip.Bottom = cell->GetSideBorderRect(bRight).Top;
  if (!strip.IsEmpty()) Canvas()->FillRectColor(strip, cell->Params.Color);
}

// ---- the details area ----------------------------------------------------------------------------------

TcxGridDetailsAreaViewInfo::TcxGridDetailsAreaViewInfo(TcxGridMasterDataRowViewInfo* row)
    : TcxGridTableCellViewInfo(row) {}

TcxGridMasterDataRowViewInfo* TcxGridDetailsAreaViewInfo::Row() const {
  return static_cast<TcxGridMasterDataRowViewInfo*>(RecordViewInfo());
}

// The area has no measurement of its own: its height is the one kept by the site, so the site must
// be reset before a new height can show up here.
Integer TcxGridDetailsAreaViewInfo::CalculateHeight() { return Row()->DetailsSiteViewInfo()->GetHeight(); }

// Uses the site's maximum width and not the width of the detail view, so the area and its bottom
// line span the full space even under a narrower detail.
Integer TcxGridDetailsAreaViewInfo::CalculateWidth() { return Row()->DetailsSiteViewInfo()->GetMaxWidth(); }

TcxBorders TcxGridDetailsAreaViewInfo::GetBorders() {
  // Only the bottom line is drawn, and only when the view shows horizontal grid lines.
  const TcxGridLines lines = Row()->GridTableView()->GetOptionsView()->GridLines();
  return lines == glBoth || lines == glHorizontal ? TcxBorders{bBottom} : TcxBorders();
}

Integer TcxGridDetailsAreaViewInfo::GetBorderWidth(TcxBorder) { return Row()->TableViewInfo()->GetGridLineWidth(); }

TColor TcxGridDetailsAreaViewInfo::GetBorderColor(TcxBorder) { return Row()->TableViewInfo()->GetGridLineColor(); }

// ---- the master row ---------------------------------------------------------------------------------------

TcxGridMasterDataRowViewInfo::TcxGridMasterDataRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                           TcxCustomGridRecord* record)
    : TcxGridDataRowViewInfo(recordsViewInfo, record) {
  // The site's height depends on the row's place (the rest height below it): an expanded
  // row measures anew in every layout. Asked before the parts are made: the record's state
  // may raise (a record a handler deleted while the rows were held), and nothing is lost then.
  if (record && record->Index() >= 0 && MasterDataRow()->GetExpanded())
    if (auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->ViewInfoCache()))
      cache->Item(record->Index())->IsRecordHeightAssigned = false;
  // The three parts are made for a collapsed row too, so the methods below use them without a null
  // test and ask IsDetailsSiteVisible instead.
  detailsArea_ = new TcxGridDetailsAreaViewInfo(this);
  detailsSite_ = new TcxGridDetailsSiteViewInfo(this);
  expandButtonCell_ = new TcxGridExpandButtonCellViewInfo(this);
}

TcxGridMasterDataRowViewInfo::~TcxGridMasterDataRowViewInfo() {
  delete expandButtonCell_;
  detailsSite_->Free();
  delete detailsArea_;
}

Integer TcxGridMasterDataRowViewInfo::GetDetailsMaxHeight(Integer dataHeight) {
  // The rest height counts from the row's top and so includes the data part, which is taken off:
  // 300 left and a data part of 20 give the details 280. The result may be negative; the site
  // clamps it.
  return RowsViewInfo()->GetRestHeight(Bounds.Top) - dataHeight;
}

Integer TcxGridMasterDataRowViewInfo::CalculateHeight() {
  Integer h = TcxGridDataRowViewInfo::CalculateHeight();
  if (IsDetailsSiteVisible()) {
    // The order matters: the limit is stored first, then the old measurement is dropped, and only
    // then is the site measured against the new limit.
    detailsSiteMaxHeight_ = GetDetailsMaxHeight(h);
    detailsSite_->ResetCalculated();
    h += detailsSite_->GetHeight();
  }
  return h;
}

Integer TcxGridMasterDataRowViewInfo::GetRowHeightForCache() {
  const Integer height = GetCachedHeight();
  if (!IsDetailsSiteVisible()) return height;
  // Measured upwards, a row above the first one whose details were cut to the rest height
  // would take their whole height once laid out from the top: it cannot be shown partly.
  // A site held at the level's MaxDetailHeight has that height wherever the row is.
  const Integer maxDetailHeight = detailsSite_->Level() ? detailsSite_->Level()->MaxDetailHeight() : 0;
  // The huge height is returned only when the details were cut, the layout runs upwards, this is
  // not the first row laid out, and the cut does not come from MaxDetailHeight; a MaxDetailHeight
  // of 0 means there is no such limit.
  if (!detailsSite_->GetViewFits() && !RowsViewInfo()->GridViewInfo()->CalculateDown && RowsViewInfo()->Items(0) != this &&
      (maxDetailHeight == 0 || detailsSite_->GetHeight() != maxDetailHeight))
    return 0x3FFFFFFF;
  // Otherwise the row counts with all the height its details need: cut off at the bottom,
  // it is not a visible row.
  return height + detailsSite_->GetNaturalHeight() - detailsSite_->GetHeight();
}

TcxCustomGridCellPainterClass TcxGridMasterDataRowViewInfo::GetPainterClass() {
  return TcxGridMasterDataRowPainter::StaticClass();
}

void TcxGridMasterDataRowViewInfo::ResetCalculated() {
  TcxGridDataRowViewInfo::ResetCalculated();
  // Only the area is reset here; the site is reset in CalculateHeight and the button cell in
  // CalculateAt.
  detailsArea_->ResetCalculated();
}

Integer TcxGridMasterDataRowViewInfo::GetRowContentHeight() {
  Integer h = TcxGridDataRowViewInfo::GetRowContentHeight();
  // The inherited value covers the details too, so they are taken off: 170 with details of 150
  // leaves a data part of 20. Borders, button and the site's top rely on this.
  if (IsDetailsSiteVisible()) h -= detailsSite_->GetHeight();
  return h;
}

Integer TcxGridMasterDataRowViewInfo::GetFocusAreaLeft() {
  // The focus area begins after the expand button column; GetFocusAreaWidth takes off the same
  // indent, so the right edge stays where it was.
  return TcxGridDataRowViewInfo::GetFocusAreaLeft() + TableViewInfo()->LevelIndent();
}

Integer TcxGridMasterDataRowViewInfo::GetFocusAreaWidth() {
  return TcxGridDataRowViewInfo::GetFocusAreaWidth() - TableViewInfo()->LevelIndent();
}

void TcxGridMasterDataRowViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  // The inherited layout comes first because the parts below are placed from the row's Bounds.
  TcxGridDataRowViewInfo::CalculateAt(left, top, width, height);
  // Without the reset the cell could keep the size from an earlier layout, for instance from
  // before the row was expanded.
  expandButtonCell_->ResetCalculated();
  expandButtonCell_->CalculateAt(GetContentLeft(), Bounds.Top);
  if (IsDetailsSiteVisible()) {
    const Integer siteLeft = expandButtonCell_->Bounds.Right;
    const Integer siteTop = Bounds.Top + GetRowContentHeight();
    // The site is placed before the area, which takes its height from the site and starts at the
    // same corner, so the two stay aligned.
    detailsSite_->Calculate(siteLeft, siteTop);
    detailsArea_->ResetCalculated();
    detailsArea_->CalculateAt(siteLeft, siteTop);
  }
}

void TcxGridMasterDataRowViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxGridDataRowViewInfo::OffsetBounds(dx, dy);
  // A part that has not been laid out yet has no position to move; it gets the right one from
  // CalculateAt later.
  if (expandButtonCell_->Calculated()) expandButtonCell_->OffsetBounds(dx, dy);
  ExpandButtonBounds = ShiftedRect(ExpandButtonBounds, dx, dy);
  // The detail view moves with its site: the site is placed anew.
  if (IsDetailsSiteVisible() && detailsArea_->Calculated()) {
    detailsArea_->OffsetBounds(dx, dy);
    detailsSite_->Calculate(detailsSite_->Bounds.Left + dx, detailsSite_->Bounds.Top + dy);
  }
}

TcxCustomGridHitTest* TcxGridMasterDataRowViewInfo::GetHitTest(const TPoint& p) {
  // Points on the site go to the detail side first. Points in the details area but outside the
  // site's bounds fall through to the row's own test.
  if (IsDetailsSiteVisible() && detailsArea_->Calculated() && detailsSite_->Bounds.Contains(p))
    return detailsSite_->GetHitTest(p);
  return TcxGridDataRowViewInfo::GetHitTest(p);
}

void TcxGridMasterDataRowViewInfo::GetExpandButtonAreaBounds(TRect& r) {
  // Covers the data part only, from the content's left edge to the start of the focus area, so the
  // button is placed beside the cells and does not move down when the details open.
  r = TRect(GetContentLeft(), Bounds.Top, GetFocusAreaLeft(), Bounds.Top + GetRowContentHeight());
}

void TcxGridMasterDataRowViewInfo::CalculateExpandButtonBounds(TRect& r) {
  TRect area;
  GetExpandButtonAreaBounds(area);
  r = ExpandButtonSquare(area);
}

void TcxGridMasterDataRowViewInfo::ControlFocusChanged() {
  TcxGridDataRowViewInfo::ControlFocusChanged();
  // No visibility test is needed here: the site makes its own before it passes the news on.
  detailsSite_->ControlFocusChanged();
}

bool TcxGridMasterDataRowViewInfo::IsDetailVisible(TcxCustomGridView* detail) {
  // Compares levels, not view pointers: a detail counts as visible when its level is the active
  // one. Null gives false.
  return IsDetailsSiteVisible() && detail && detailsSite_->GetActiveLevel() == detail->Level();
}

void TcxGridMasterDataRowViewInfo::SiteVisibilityChanged(bool visible) {
  if (IsDetailsSiteVisible()) detailsSite_->VisibilityChanged(visible);
}

bool TcxGridMasterDataRowViewInfo::ProcessDialogChar(Word character) {
  // The row's own handling goes first; the site sees the character only if the row did not take it
  // and the details are shown.
  if (TcxGridDataRowViewInfo::ProcessDialogChar(character)) return true;
  return IsDetailsSiteVisible() && detailsSite_->ProcessDialogChar(character);
}

bool TcxGridMasterDataRowViewInfo::SupportsTabAccelerators() {
  TcxCustomGridTableController* controller = TableController();
  // Only the focused row answers to tab accelerators, so that one key does not reach the tabs of
  // several expanded rows.
  return controller && controller->IsFocusedRecord(GridRecord());
}

bool TcxGridMasterDataRowViewInfo::IsDetailsAreaFullyVisible() {
  // Details that are hidden or not yet laid out count as fully visible, since nothing of them is
  // cut off.
  if (!IsDetailsSiteVisible() || !detailsArea_->Calculated()) return true;
  // A site cut to the rest height shows only part of its detail.
  return detailsSite_->GetViewFits() && detailsArea_->Bounds.Bottom <= RowsViewInfo()->ContentBounds.Bottom;
}

void TcxGridMasterDataRowPainter::DrawCells() {
  TcxGridDataRowPainter::DrawCells();
  auto* row = static_cast<TcxGridMasterDataRowViewInfo*>(Row());
  // The button cell is painted after the data cells and also for a collapsed row; the details
  // follow only once they have been laid out.
  row->ExpandButtonCellViewInfo()->Paint(Canvas());
  if (row->IsDetailsSiteVisible() && row->DetailsAreaViewInfo()->Calculated()) {
    row->DetailsAreaViewInfo()->Paint(Canvas());
    // Painting the site may narrow the clip region, so the region is saved and set back; otherwise
    // what is painted next could be cut to the detail's bounds.
    TcxRegion* saved = Canvas()->CopyClipRegion();
    row->DetailsSiteViewInfo()->Paint(Canvas());
    Canvas()->ApplyClipRegion(saved, roSet, true);
  }
}

// ---- drag opening of a detail tab -------------------------------------------------------------------------

TcxGridDragOpenInfoMasterDataRowTab::TcxGridDragOpenInfoMasterDataRowTab(TcxGridLevel* level,
                                                                         TcxGridMasterDataRow* row)
    : TcxGridDragOpenInfoTab(level),
      view_(row->GridView()),
      recordIndex_(row->RecordIndex()) {}

// The row is found afresh from the view and the record index at each call, because rows may be
// made anew during a drag. Null means the view or its data is gone, or the record is not a master
// row.
TcxGridMasterDataRow* TcxGridDragOpenInfoMasterDataRowTab::MasterRow() {
  if (!view_ || !view_->TableViewData()) return nullptr;
  return dynamic_cast<TcxGridMasterDataRow*>(view_->TableViewData()->RecordByRecordIndex(recordIndex_));
}

bool TcxGridDragOpenInfoMasterDataRowTab::IsSameTarget(TcxCustomGridDragOpenInfo* info) {
  // The inherited test has to pass before the cast, which takes the other object to be of this
  // class. The same tab level under another master row is a different target, hence the view and
  // index below.
  if (!TcxGridDragOpenInfoTab::IsSameTarget(info)) return false;
  auto* other = static_cast<TcxGridDragOpenInfoMasterDataRowTab*>(info);
  return other->view_.Get() == view_.Get() && other->recordIndex_ == recordIndex_;
}

void TcxGridDragOpenInfoMasterDataRowTab::OpenTarget() {
  // If the row or the level has gone by the time the tab is to open, nothing happens.
  if (TcxGridMasterDataRow* row = MasterRow())
    if (Level()) row->SetActiveDetailIndex(Level()->Index());
}

}  // namespace korvan
