/*
 * Lays out, hit-tests and paints the bands of a grid: nested band headers, column headers stacked
 * in rows below them, band backgrounds in data rows, the footer and the indicator. The header owns
 * one bands object, which creates an info per visible band on first use; a bottom band holds rows
 * of column headers, any other band holds child bands. Widths are gathered from columns up to root
 * bands, then shared out downwards while bounds are set. In caches -1 means unknown. Painting goes
 * front to back: finished parts leave the clip region and backgrounds fill the rest.
 */
#include "gridviews/cxGridBandedTableViewInfo.h"

#include <algorithm>

#include "foundation/cxClasses.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "gridviews/internal/cxGridBandedTableDragDrop.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "rtl/Finally.h"

namespace korvan {

namespace {

// Half of this lies on each side of a band header's right edge, see SizingEdgeBounds: for an edge
// at 200 the grip covers 196 to 204.
constexpr Integer cxGridBandSizingEdgeWidth = 8;
// Upper limit that GetMaxWidth gives a band when nothing around it restricts its width. It follows
// the column limit, so changing that one moves both.
constexpr Integer cxGridMaxBandWidth = cxGridMaxColumnWidth;

}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderVertSizingEdgeHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridBandHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridBandHeaderHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridBandHeaderSizingEdgeHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedColumnHeaderViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedDataRowCellsAreaItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedDataRowCellsAreaViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedDataRowCellsAreaItemPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedColumnHeaderVertSizingEdgeViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandHeaderViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandRowViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandRowsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedHeaderViewInfoSpecific)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedHeaderViewInfo)

Integer TcxGridBandedHeaderViewInfoSpecific::Height() { return ItemHeight() * ContainerViewInfo()->GetLineCount(); }
KORVAN_IMPLEMENT_CLASS(TcxGridBandedRowsViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedTableViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedHeaderPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridBandPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridBandHeaderPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedRowsPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedTablePainter)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorBandHeaderItemViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedIndicatorViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedFooterViewInfo)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedFooterPainter)

namespace {
const TcxResourceStringRec scxGridBandsQuickCustomizationHint{"scxGridBandsQuickCustomizationHint",
                                                              "Click here to select visible bands"};
}  // namespace

// ---- column headers --------------------------------------------------------------------------------------

TcxGridBandViewInfo* TcxGridBandedColumnHeaderViewInfo::GetBandViewInfo() {
  // Null unless the container is a banded header and the column sits in a visible band, so callers
  // must test for it. The index check also keeps GetItem from being asked for -1, for which its
  // range-checked lookup would throw.
  auto* header = dynamic_cast<TcxGridBandedHeaderViewInfo*>(Container());
  TcxGridBand* band = GetColumn()->Position()->Band();
  if (!header || !band || band->GetVisibleIndex() < 0) return nullptr;
  return header->GetBandsViewInfo()->GetItem(band->GetVisibleIndex());
}

// Null when the column has no band info, when the band is not a bottom band and so has no rows
// object, or when the column's visible row index lies outside the rows.
TcxGridBandRowViewInfo* TcxGridBandedColumnHeaderViewInfo::GetRowViewInfo() {
  TcxGridBandViewInfo* band = GetBandViewInfo();
  const Integer row = GetColumn()->Position()->GetVisibleRowIndex();
  if (!band || !band->GetRowsViewInfo() || row < 0 || row >= band->GetRowsViewInfo()->GetCount()) return nullptr;
  return band->GetRowsViewInfo()->GetItem(row);
}

void TcxGridBandedColumnHeaderViewInfo::CreateAreaViewInfos() {
  TcxGridColumnHeaderViewInfo::CreateAreaViewInfos();
  // The vertical sizing edge only in the header, for a column that can size its line count.
  if (Container()->GetContainerKind() != 2 || !GetColumn()->CanVertSize()) return;
  auto* edge = new TcxGridBandedColumnHeaderVertSizingEdgeViewInfo(this);
  AddAreaViewInfo(edge);
}

// A column header in a fixed band is clipped to the left and right edges of that band. Top and
// bottom stay as the base class gave them, and a header outside a fixed band keeps the base area
// unchanged.
TRect TcxGridBandedColumnHeaderViewInfo::GetAreaClipBounds() {
  TRect r = TcxGridColumnHeaderViewInfo::GetAreaClipBounds();
  TcxGridBandViewInfo* band = GetBandViewInfo();
  if (band && band->GetFixedKind() != fkNone) {
    r.Left = band->Bounds.Left;
    r.Right = band->Bounds.Right;
  }
  return r;
}

// Widest the column may be sized to without pushing its row out of the band. Columns to its left
// keep their current width and those to its right can shrink to their minimum. With 300 available
// and columns of 100, 80 and 60 whose minimums are 20, 30 and 20, the middle one gets 300 - 100 -
// 20 = 180.
Integer TcxGridBandedColumnHeaderViewInfo::GetMaxWidth() {
  TcxGridBand* band = GetColumn()->Position()->Band();
  TcxGridBandViewInfo* bandInfo = GetBandViewInfo();
  // With neither a set band width nor a width owner the band does not hold its columns back, so
  // the general column limit applies.
  if (!band || !bandInfo || (band->Width() == 0 && !band->GetWidthOwner())) return cxGridMaxColumnWidth;
  TcxGridBandRow* row = GetColumn()->Position()->GetRow();
  const Integer available = band->Width() != 0 ? bandInfo->GetContentWidth() : bandInfo->GetMaxContentWidth();
  Integer used = 0;
  const Integer index = row->VisibleIndexOf(GetColumn());
  auto* header = static_cast<TcxGridBandedHeaderViewInfo*>(Container());
  for (Integer i = 0; i < row->VisibleCount(); ++i) {
    if (i == index) continue;
    TcxGridBandedColumnHeaderViewInfo* other = header->ColumnHeader(row->VisibleItems(i)->VisibleIndex());
    if (!other) continue;
    // Nothing stands to the right of the last column to give way, so the columns before it count
    // with their minimums instead. In the example above the last column may reach 300 - 20 - 30 =
    // 250.
    const bool last = index == row->VisibleCount() - 1;
    used += (i < index && !last) ? other->CalculateWidth() : other->GetMinWidth();
  }
  // The other columns can need more than is available; the result then stops at this column's own
  // minimum.
  return std::max(available - used, GetMinWidth());
}

// Half-open overlap test in which touching edges do not count: a header from 100 to 150 is out of
// sight when the area starts at 150.
bool TcxGridBandedColumnHeaderViewInfo::CheckVisibility(Integer left, Integer width) {
  const TRect area = GetAreaClipBounds();
  return left < area.Right && area.Left < left + width;
}

// The strip straddles the bottom edge of the header: with a height of 8 and a bottom at 40 it runs
// from 36 to 44. An odd height loses a pixel, as both halves round down. The rectangle passed by
// reference is not changed.
void TcxGridBandedColumnHeaderVertSizingEdgeViewInfo::Place(const TRect& whole, TRect&) {
  const Integer h = CalculateHeight();
  CalculateInRect(TRect(whole.Left, whole.Bottom - h / 2, whole.Right, whole.Bottom + h / 2));
}

// ---- band headers ------------------------------------------------------------------------------------------

TcxGridBandHeaderViewInfo::TcxGridBandHeaderViewInfo(TcxGridBandViewInfo* bandViewInfo)
    : TcxCustomGridViewCellViewInfo(bandViewInfo->GridViewInfo()), band_(bandViewInfo) {}

TcxGridBand* TcxGridBandHeaderViewInfo::GetBand() const { return band_->GetBand(); }

TcxGridBandedTableView* TcxGridBandHeaderViewInfo::GridBandedView() const { return band_->GridBandedView(); }

// Header rows the band spans. A bottom band has no child headers below it and stretches to the
// last row: with 3 header rows, one at level 1 spans 3 - 1 = 2.
Integer TcxGridBandHeaderViewInfo::GetRowCount() {
  if (!GetBand()->IsBottom()) return 1;
  return band_->BandsViewInfo()->GetBandHeaderRowCount() - GetBand()->GetLevel();
}

TcxCanvas* TcxGridBandHeaderViewInfo::GetCanvas() { return GridTableMeasuringCanvas(GridViewInfo()); }

// Height of one header row, even for a header that spans several; GetHeaderHeight adds up the
// rows. A set BandHeaderHeight wins over measuring. Otherwise the font must be known first, hence
// EnsureTextAndParams before Params is read.
Integer TcxGridBandHeaderViewInfo::CalculateHeight() {
  TcxGridBandedTableOptionsView* options = GridBandedView()->GetOptionsView();
  if (options->BandHeaderHeight() != 0) return options->BandHeaderHeight();
  EnsureTextAndParams();
  return options->BandHeaderLineCount() * GetTextCellHeight(GridViewInfo(), Params.Font);
}

TAlignment TcxGridBandHeaderViewInfo::GetAlignmentHorz() { return GetBand()->HeaderAlignmentHorz(); }

TcxAlignmentVert TcxGridBandHeaderViewInfo::GetAlignmentVert() { return GetBand()->HeaderAlignmentVert(); }

TRect TcxGridBandHeaderViewInfo::GetAreaClipBounds() { return band_->GetAreaClipBounds(); }

TBitmap* TcxGridBandHeaderViewInfo::GetBackgroundBitmap() {
  return GridBandedView()->GetBackgroundBitmaps()->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandHeader);
}

Integer TcxGridBandHeaderViewInfo::GetBorderWidth(TcxBorder) {
  return GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameWidth();
}

// Room around the text: 4 pixels plus the header frame on both sides. With a frame of 2, a size of
// 50 becomes 50 + 4 + 4 = 58.
Integer TcxGridBandHeaderViewInfo::AddTextMargins(Integer size) {
  return size + 4 + 2 * GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameWidth();
}

TcxCustomGridCellPainterClass TcxGridBandHeaderViewInfo::GetPainterClass() {
  return TcxGridBandHeaderPainter::StaticClass();
}

bool TcxGridBandHeaderViewInfo::IsHotTrackable() {
  return GridViewInfo()->GetLookAndFeelPainter()->PainterStyle() == lfsNative;
}

// A set header height counts as multi-line too, whatever BandHeaderLineCount says, as it may leave
// room for more than one line.
bool TcxGridBandHeaderViewInfo::CalculateMultiLinePainting() {
  return TcxCustomGridViewCellViewInfo::CalculateMultiLinePainting() ||
         GridBandedView()->GetOptionsView()->BandHeaderHeight() != 0 ||
         GridBandedView()->GetOptionsView()->BandHeaderLineCount() > 1;
}

bool TcxGridBandHeaderViewInfo::ShowEndEllipsis() { return GridBandedView()->GetOptionsView()->BandHeaderEndEllipsis(); }

TSharedString TcxGridBandHeaderViewInfo::GetText() { return GetBand()->Caption(); }

void TcxGridBandHeaderViewInfo::GetViewParams(TcxStyleParams& params) { GetBand()->Styles()->GetHeaderParams(params); }

bool TcxGridBandHeaderViewInfo::CustomDraw(TcxCanvas* canvas) {
  bool done = false;
  GridBandedView()->DoCustomDrawBandHeader(canvas, this, done);
  return done;
}

bool TcxGridBandHeaderViewInfo::HasCustomDraw() { return GridBandedView()->HasCustomDrawBandHeader(); }

bool TcxGridBandHeaderViewInfo::HasHint() { return GridBandedView()->GetOptionsBehavior()->BandHeaderHints(); }

// The band's own data goes in first. The base call comes last, so where both write the same field
// the value for this header stands.
void TcxGridBandHeaderViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  band_->InitHitTest(hitTest);
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
}

// Empty for a band that cannot be sized. Otherwise the strip reaches half its width past the
// header, over the neighbour on the right. Neighbouring bands are searched from left to right, so
// the left one gets the point.
TRect TcxGridBandHeaderViewInfo::SizingEdgeBounds() {
  if (!GetBand()->CanSize()) return TRect();
  const Integer half = cxGridBandSizingEdgeWidth / 2;
  return TRect(Bounds.Right - half, Bounds.Top, Bounds.Right + half, Bounds.Bottom);
}

// The sizing edge is tested before the header itself because it covers the header's last 4 pixels,
// where the header would otherwise answer. An invisible or uncalculated header gives null.
TcxCustomGridHitTest* TcxGridBandHeaderViewInfo::GetHitTest(const TPoint& p) {
  if (!Visible || !Calculated()) return nullptr;
  if (SizingEdgeBounds().Contains(p)) {
    auto* h = GetPooledHitTest<TcxGridBandHeaderSizingEdgeHitTest>(p);
    InitHitTest(h);
    return h;
  }
  return TcxCustomGridViewCellViewInfo::GetHitTest(p);
}

// Pressed by its own state or because the controller holds this band as the pressed one. The
// controller is compared by band and not by view info, so the answer does not depend on this
// object being the one that was clicked.
bool TcxGridBandHeaderViewInfo::IsPressed() {
  if (State() == gcsPressed) return true;
  auto* controller = dynamic_cast<TcxGridBandedTableController*>(Controller());
  return controller && controller->PressedBand() == GetBand();
}

// The base class handles the press first, and its result is kept unless one of the two cases below
// applies. The hit test code picks the case: a single press on one code clicks the band, a double
// click on the other fits the band's width.
bool TcxGridBandHeaderViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  bool result = TcxCustomGridViewCellViewInfo::MouseDown(hitTest, button, shift);
  if (button != mbLeft || !hitTest) return result;
  TcxGridBand* band = GetBand();
  TcxGridBandedTableView* view = GridBandedView();
  if (hitTest->GetHitTestCode() == 253 && !shift.Contains(ssDouble)) {
    if (auto* controller = dynamic_cast<TcxGridBandedTableController*>(Controller())) {
      // Registered as pressed before the click handler runs, so the handler already finds the band
      // in that state.
      controller->SetPressedBand(band);
      band->DoHeaderClick();
      result = true;
    }
  } else if (hitTest->GetHitTestCode() == 254 && shift.Contains(ssDouble)) {
    // Width first, then the notice: DoBandSizeChanged reports a fit that has already been applied.
    band->ApplyBestFit(true, false);
    view->DoBandSizeChanged(band);
    result = true;
  }
  return result;
}

// ---- band rows --------------------------------------------------------------------------------------------

TcxGridBandRowViewInfo::TcxGridBandRowViewInfo(TcxGridBandRowsViewInfo* rows, Integer visibleIndex)
    : rows_(rows), visibleIndex_(visibleIndex) {
  // Column headers are borrowed from the header info, in the order of the row's visible columns,
  // and are not freed with the row. A column without a header info is left out, so GetCount can be
  // smaller than the row's VisibleCount.
  TcxGridBandRow* row = BandRow();
  auto* header = rows->BandViewInfo()->BandsViewInfo()->HeaderViewInfo();
  for (Integer i = 0; i < row->VisibleCount(); ++i)
    if (TcxGridBandedColumnHeaderViewInfo* item = header->ColumnHeader(row->VisibleItems(i)->VisibleIndex()))
      items_.push_back(item);
}

TcxGridBandRow* TcxGridBandRowViewInfo::BandRow() const {
  return rows_->BandViewInfo()->GetBand()->Rows()->VisibleItems(visibleIndex_);
}

Integer TcxGridBandRowViewInfo::GetLineCount() {
  if (lineCount_ == -1) lineCount_ = BandRow()->LineCount();
  return lineCount_;
}

Integer TcxGridBandRowViewInfo::GetLineOffset() {
  Integer n = 0;
  for (Integer i = 0; i < visibleIndex_; ++i) n += rows_->GetItem(i)->GetLineCount();
  return n;
}

// The header's item height is the height of a single line, so a row of 2 lines at 20 pixels is 40
// high.
Integer TcxGridBandRowViewInfo::GetHeight() {
  if (height_ == -1)
    height_ = GetLineCount() * rows_->BandViewInfo()->BandsViewInfo()->HeaderViewInfo()->GetItemHeight();
  return height_;
}

// Sum of the widths the columns ask for. Calculate does not reset the cached sum when it hands out
// final widths, so a first call before that step keeps the undistributed figure.
Integer TcxGridBandRowViewInfo::GetNaturalWidth() {
  if (naturalWidth_ == -1) {
    naturalWidth_ = 0;
    for (TcxGridBandedColumnHeaderViewInfo* item : items_) naturalWidth_ += item->CalculateWidth();
  }
  return naturalWidth_;
}

// A sum, as the columns of a row stand side by side; the rows object then takes the largest of
// these sums.
Integer TcxGridBandRowViewInfo::GetMinWidth() {
  Integer w = 0;
  for (TcxGridBandedColumnHeaderViewInfo* item : items_) w += item->GetMinWidth();
  return w;
}

// Turns the widths the columns ask for into final ones and places the headers from left to right.
// Items are appended in the order of items_, which lets ItemAt(i) below be matched with items_[i].
void TcxGridBandRowViewInfo::Calculate(const TRect& bounds) {
  Bounds = bounds;
  // Every band row spans the band's content width: the columns share it in proportion.
  TcxAutoWidthObject autoWidth(GetCount());
  for (TcxGridBandedColumnHeaderViewInfo* item : items_) {
    TcxAutoWidthItem* w = autoWidth.AppendItem();
    w->MinimumWidth = item->GetMinWidth();
    w->BaseWidth = item->CalculateWidth();
    w->KeepWidth = item->Column()->KeepsWidthInAutoWidth();
  }
  autoWidth.AvailableSpace = bounds.Width();
  // With no columns there is nothing to share the width among, and the placement loop does not run
  // either.
  if (!items_.empty()) autoWidth.Distribute();
  auto* header = rows_->BandViewInfo()->BandsViewInfo()->HeaderViewInfo();
  const Integer lineHeight = header->GetItemHeight();
  // Hidden headers still get bounds and are made invisible afterwards, so the layout remains known
  // when the column headers are switched off.
  const bool shown = header->IsPartVisible() && header->GridBandedView()->GetOptionsView()->Header();
  Integer x = bounds.Left;
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxGridBandedColumnHeaderViewInfo* item = items_[size_t(i)];
    const Integer w = autoWidth.ItemAt(i)->ResultWidth;
    item->SetBoundsWidth(w);
    // The height comes from the column's own line count, not the row's. In a 2-line row with
    // 20-pixel lines a 1-line column is 20 high and leaves 20 below it for the band background.
    item->CalculateAt(x, bounds.Top, w, item->GetColumn()->Position()->LineCount() * lineHeight);
    if (!shown) item->Visible = false;
    x += w;
  }
}

// Moves just the row's own rectangle. The column headers in items_ belong to the header info and
// are not shifted here.
void TcxGridBandRowViewInfo::OffsetBounds(Integer dx, Integer dy) { Bounds = ShiftedRect(Bounds, dx, dy); }

// One info per visible row, from the top down, so the place in items_ equals the visible row index
// passed along. GetLineOffset relies on that.
TcxGridBandRowsViewInfo::TcxGridBandRowsViewInfo(TcxGridBandViewInfo* band) : band_(band) {
  for (Integer i = 0; i < band->GetBand()->Rows()->VisibleCount(); ++i)
    items_.push_back(new TcxGridBandRowViewInfo(this, i));
}

TcxGridBandRowsViewInfo::~TcxGridBandRowsViewInfo() {
  for (TcxGridBandRowViewInfo* row : items_) delete row;
}

Integer TcxGridBandRowsViewInfo::GetLineCount() {
  Integer n = 0;
  for (TcxGridBandRowViewInfo* row : items_) n += row->GetLineCount();
  return n;
}

// The widest row decides. A band without rows gets 50 pixels, so it does not collapse to nothing.
Integer TcxGridBandRowsViewInfo::GetWidth() {
  if (width_ == -1) {
    width_ = items_.empty() ? 50 : 0;
    for (TcxGridBandRowViewInfo* row : items_) width_ = std::max(width_, row->GetNaturalWidth());
  }
  return width_;
}

// Zero for a band without rows; the band's own minimum then applies in GetMinContentWidth.
Integer TcxGridBandRowsViewInfo::GetMinWidth() {
  Integer w = 0;
  for (TcxGridBandRowViewInfo* row : items_) w = std::max(w, row->GetMinWidth());
  return w;
}

Integer TcxGridBandRowsViewInfo::GetBandContentWidth() { return band_->GetContentWidth(); }

// Stacks the rows from the top without stretching them. The last row ends where its lines end,
// which can be above bounds.Bottom if another band has more lines.
void TcxGridBandRowsViewInfo::Calculate(const TRect& bounds) {
  Bounds = bounds;
  Integer y = bounds.Top;
  for (TcxGridBandRowViewInfo* row : items_) {
    const Integer h = row->GetHeight();
    row->Calculate(TRect(bounds.Left, y, bounds.Right, y + h));
    y += h;
  }
}

void TcxGridBandRowsViewInfo::OffsetBounds(Integer dx, Integer dy) {
  Bounds = ShiftedRect(Bounds, dx, dy);
  for (TcxGridBandRowViewInfo* row : items_) row->OffsetBounds(dx, dy);
}

// Index of the row at a height, with -1 above the first row and the row count below the last. With
// rows at 100 to 120 and 120 to 160, y = 120 gives 1, 170 gives 2 and 90 gives -1. A band without
// rows answers 0, which is also its row count.
Integer TcxGridBandRowsViewInfo::RowAtY(Integer y) const {
  if (items_.empty() || y < items_.front()->Bounds.Top) return items_.empty() ? 0 : -1;
  for (Integer i = 0; i < GetCount(); ++i)
    if (y < items_[size_t(i)]->Bounds.Bottom) return i;
  return GetCount();
}

// ---- bands ----------------------------------------------------------------------------------------------

TcxGridBandViewInfo::TcxGridBandViewInfo(TcxGridBandsViewInfo* bands, Integer visibleIndex)
    : TcxCustomGridViewCellViewInfo(bands->HeaderViewInfo()->GridViewInfo()),
      bands_(bands),
      visibleIndex_(visibleIndex),
      bottomIndex_(-1),
      band_(bands->Bands()->GetVisibleBand(visibleIndex)) {
  // A bottom index of -1 marks a band that is not at the bottom. It gets no rows object, and the
  // methods below test rows_ to tell the two kinds apart. The band pointer is set in the
  // initializer list because the rows object created here reads it through this object.
  bottomIndex_ = band_->GetBottomIndex();
  header_ = new TcxGridBandHeaderViewInfo(this);
  if (bottomIndex_ != -1) {
    rows_ = new TcxGridBandRowsViewInfo(this);
    // Flat list of the column headers, row by row, for hit testing and painting without going
    // through the rows.
    for (Integer r = 0; r < rows_->GetCount(); ++r)
      for (Integer i = 0; i < rows_->GetItem(r)->GetCount(); ++i) columnHeaders_.push_back(rows_->GetItem(r)->GetItem(i));
  }
}

// columnHeaders_ holds borrowed pointers, so just the rows and the band header are freed here.
TcxGridBandViewInfo::~TcxGridBandViewInfo() {
  delete rows_;
  header_->Free();
}

TcxGridBandedTableView* TcxGridBandViewInfo::GridBandedView() const { return bands_->GridBandedView(); }

// Null for a root band. The parent's info is created on demand if it does not exist yet.
TcxGridBandViewInfo* TcxGridBandViewInfo::GetParentBandViewInfo() {
  TcxGridBand* parent = band_->ParentBand();
  return parent ? bands_->GetItem(parent->GetVisibleIndex()) : nullptr;
}

Integer TcxGridBandViewInfo::GetChildBandViewInfoCount() const { return band_->GetVisibleChildBandCount(); }

TcxGridBandViewInfo* TcxGridBandViewInfo::GetChildBandViewInfo(Integer i) {
  return bands_->GetItem(band_->GetVisibleChildBand(i)->GetVisibleIndex());
}

bool TcxGridBandViewInfo::IsLastBottom() {
  return bottomIndex_ != -1 && bottomIndex_ == bands_->GetBottomBandViewInfoCount() - 1;
}

// On its level, the fixed band next to the scrollable area carries the separator, provided the
// separator has a width. The answer is kept as 0 or 1 from the first call on, so the separator
// options must be settled by then.
bool TcxGridBandViewInfo::IsSeparatorBand() {
  if (separator_ == -1) {
    const TcxGridBandFixedKind kind = GetFixedKind();
    separator_ = kind != fkNone && bands_->GetSeparatorBandViewInfo(kind, band_->GetLevel()) == this &&
                 GridBandedView()->GetOptionsView()->FixedBandSeparatorWidth() > 0;
  }
  return separator_ == 1;
}

// The separator sits on the side that faces the scrollable bands: right of a left-fixed band, left
// of a right-fixed one.
TcxBorders TcxGridBandViewInfo::GetBorders() {
  if (!IsSeparatorBand()) return TcxBorders();
  return GetFixedKind() == fkLeft ? TcxBorders{bRight} : TcxBorders{bLeft};
}

Integer TcxGridBandViewInfo::GetBorderWidth(TcxBorder) {
  return GridBandedView()->GetOptionsView()->FixedBandSeparatorWidth();
}

TColor TcxGridBandViewInfo::GetBorderColor(TcxBorder) {
  return GridBandedView()->GetOptionsView()->GetFixedBandSeparatorColor();
}

Integer TcxGridBandViewInfo::BorderWidthOf(TcxBorder side) {
  return GetBorders().Contains(side) ? GetBorderWidth(side) : 0;
}

// Width including separator borders: the set width, else the widest row, else the sum of the child
// bands, and not less than the minimum. A set width of 120 on a band with a 2-pixel separator
// gives 122. The result stays in displayWidth_ until SetBoundsWidth replaces it with a distributed
// one.
Integer TcxGridBandViewInfo::CalculateWidth() {
  if (displayWidth_ == -1) {
    Integer w;
    if (band_->Width() != 0)
      w = band_->Width() + BorderWidthOf(bLeft) + BorderWidthOf(bRight);
    else if (rows_)
      w = BorderWidthOf(bLeft) + rows_->GetWidth() + BorderWidthOf(bRight);
    else {
      w = 0;
      for (Integer i = 0; i < GetChildBandViewInfoCount(); ++i) w += GetChildBandViewInfo(i)->CalculateWidth();
    }
    displayWidth_ = std::max(w, GetMinWidth());
  }
  return displayWidth_;
}

// Distribution calls this on all visible siblings in turn, so their cached maximums, which depend
// on each other's widths, are dropped together.
void TcxGridBandViewInfo::SetBoundsWidth(Integer w) {
  displayWidth_ = w;
  maxWidth_ = -1;
}

// For a band with children the minimums add up; for one with rows the widest row counts. The first
// bottom band must also hold the level indents, as its cell begins at the left edge of the record.
// If the rows need 40, the indents 60 and the band's own minimum is 20, the result is 60.
Integer TcxGridBandViewInfo::GetMinContentWidth() {
  if (minContentWidth_ == -1) {
    Integer w = 0;
    if (rows_) {
      w = rows_->GetMinWidth();
      if (bottomIndex_ == 0) w = std::max(w, bands_->HeaderViewInfo()->TableViewInfo()->GetLevelIndentsWidth());
    } else {
      for (Integer i = 0; i < GetChildBandViewInfoCount(); ++i) w += GetChildBandViewInfo(i)->GetMinWidth();
    }
    minContentWidth_ = std::max(w, band_->GetMinWidth());
  }
  return minContentWidth_;
}

// Space the band shares with its siblings. A parent with a set width offers what it has now, one
// without may still grow up to its own maximum, and a root band has the client width.
Integer TcxGridBandViewInfo::GetAvailableWidth() {
  TcxGridBandViewInfo* parent = GetParentBandViewInfo();
  if (!parent) return GridViewInfo()->ClientWidth();
  return parent->GetBand()->Width() != 0 ? parent->GetContentWidth() : parent->GetMaxContentWidth();
}

// Same scheme as for columns: bands before this one keep their width, bands after it can shrink,
// and for the last band the others count with their minimums. With a client width of 600 and root
// bands of 200, 150 and 100 with minimums of 50, the middle one may reach 600 - 200 - 50 = 350 and
// the last 600 - 50 - 50 = 500.
Integer TcxGridBandViewInfo::GetMaxWidth() {
  if (maxWidth_ != -1) return maxWidth_;
  // Not stored in maxWidth_, as without auto width or a width owner the limit is a constant.
  if (!GridBandedView()->GetOptionsView()->ColumnAutoWidth() && !band_->GetWidthOwner()) return cxGridMaxBandWidth;
  Integer w = GetAvailableWidth();
  TcxGridBandViewInfo* parent = GetParentBandViewInfo();
  const Integer count = parent ? parent->GetChildBandViewInfoCount() : bands_->GetVisibleRootBandViewInfoCount();
  // Root bands have no parent info, so their siblings come from the list of visible roots. The
  // index below has to count within the same list.
  auto sibling = [&](Integer i) {
    return parent ? parent->GetChildBandViewInfo(i) : bands_->GetVisibleRootBandViewInfo(i);
  };
  const Integer index = band_->Position()->VisibleColIndex();
  const bool last = index == count - 1;
  for (Integer i = 0; i < count; ++i) {
    if (i == index) continue;
    w -= (i < index && !last) ? sibling(i)->CalculateWidth() : sibling(i)->GetMinWidth();
  }
  maxWidth_ = std::max(w, GetMinWidth());
  return maxWidth_;
}

// The upper limit is applied last and wins if the two cross.
void TcxGridBandViewInfo::ClampSizingWidth(Integer& width) {
  width = std::max(width, GetMinContentWidth());
  width = std::min(width, GetMaxContentWidth());
}

// Zero while band headers are switched off, which also hides the header in CalculateInRect. A
// bottom band covers its own row and the rows below it: with rows of 20, 30 and 20, one at level 1
// gets 30 + 20 = 50, while a band with children there gets 30.
Integer TcxGridBandViewInfo::GetHeaderHeight() {
  if (!GridBandedView()->GetOptionsView()->BandHeaders()) return 0;
  const Integer level = band_->GetLevel();
  if (!band_->IsBottom()) return bands_->GetBandHeaderRowHeight(level);
  Integer h = 0;
  for (Integer l = level; l < bands_->GetBandHeaderRowCount(); ++l) h += bands_->GetBandHeaderRowHeight(l);
  return h;
}

// Separators take their room from inside Bounds. CalculateWidth adds the same borders on top of
// the content, so the two must stay in step.
TRect TcxGridBandViewInfo::GetContentBounds() {
  TRect r = Bounds;
  r.Left += BorderWidthOf(bLeft);
  r.Right -= BorderWidthOf(bRight);
  return r;
}

TRect TcxGridBandViewInfo::GetRowsAreaBounds() { return rows_ ? rows_->Bounds : TRect(); }

TcxCustomGridCellPainterClass TcxGridBandViewInfo::GetPainterClass() { return TcxGridBandPainter::StaticClass(); }

void TcxGridBandViewInfo::GetViewParams(TcxStyleParams& params) { band_->Styles()->GetBackgroundParams(params); }

TBitmap* TcxGridBandViewInfo::GetBackgroundBitmap() {
  return GridBandedView()->GetBackgroundBitmaps()->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandBackground);
}

TcxCanvas* TcxGridBandViewInfo::GetCanvas() { return GridTableMeasuringCanvas(GridViewInfo()); }

// Unfixed bands may be scrolled partly under the fixed ones, so they are cut to the scroll area. A
// fixed band lies outside that area and uses its own left and right edges; top and bottom are the
// same for both.
TRect TcxGridBandViewInfo::GetAreaClipBounds() {
  TRect r = bands_->HeaderViewInfo()->TableViewInfo()->HorzScrollArea();
  if (GetFixedKind() != fkNone) {
    r.Left = Bounds.Left;
    r.Right = Bounds.Right;
  }
  return r;
}

bool TcxGridBandViewInfo::HasCustomDrawBackground() { return bool(GridBandedView()->OnCustomDrawPartBackground); }

// The view's event gets its turn after the base class, and just if that has not finished the
// drawing.
bool TcxGridBandViewInfo::CustomDrawBackground(TcxCanvas* canvas) {
  bool done = TcxCustomGridViewCellViewInfo::CustomDrawBackground(canvas);
  TcxGridBandedTableView* view = GridBandedView();
  if (!done && view->OnCustomDrawPartBackground) view->OnCustomDrawPartBackground(view, canvas, this, done);
  return done;
}

// Also runs for the header's hit tests, so a type check guards the band fields. Row -1 means that
// no row is known; GetHitTest fills it in afterwards for points in the rows area.
void TcxGridBandViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(hitTest);
  if (auto* h = dynamic_cast<TcxGridBandHitTest*>(hitTest)) {
    h->SetGridView(GridBandedView());
    h->Band = band_;
    h->BandContainerKind = 0;
    h->VisibleRowIndex = -1;
  }
}

// Searches the band header first, then the child bands or column headers, then the band's free
// area. A band with children has no free area of its own and gives null if none of them is hit.
TcxCustomGridHitTest* TcxGridBandViewInfo::GetHitTest(const TPoint& p) {
  if (!Calculated()) return nullptr;
  if (TcxCustomGridHitTest* h = header_->GetHitTest(p)) return h;
  if (!rows_) {
    for (Integer i = 0; i < GetChildBandViewInfoCount(); ++i)
      if (TcxCustomGridHitTest* h = GetChildBandViewInfo(i)->GetHitTest(p)) return h;
    return nullptr;
  }
  if (GridBandedView()->GetOptionsView()->Header())
    for (TcxGridBandedColumnHeaderViewInfo* item : columnHeaders_)
      if (item->Calculated())
        if (TcxCustomGridHitTest* h = item->GetHitTest(p)) return h;
  TcxCustomGridHitTest* result = TcxCustomGridViewCellViewInfo::GetHitTest(p);
  TRect area = rows_->Bounds;
  auto* controller = dynamic_cast<TcxGridTableController*>(Controller());
  // While a column is dragged the rows area reaches 20 pixels lower (a new last band row).
  if (controller && controller->DragAndDropObject() &&
      dynamic_cast<TcxGridColumnHeaderMovingObject*>(controller->DragAndDropObject()))
    area.Bottom += 20;
  // The 20 extra pixels can lie outside the band, where the base class finds nothing, so a hit
  // test is made here. InitHitTest sets the row to -1, which is why the row is filled in after it.
  // With rows ending at 80, a drag at y = 90 gives the row count.
  if (area.Contains(p)) {
    if (!result) {
      result = GetPooledHitTest<TcxGridBandHitTest>(p);
      InitHitTest(result);
    }
    if (auto* h = dynamic_cast<TcxGridBandHitTest*>(result)) h->VisibleRowIndex = rows_->RowAtY(p.Y);
  }
  return result;
}

// Child bands are not moved from here: TcxGridBandsViewInfo::OffsetBounds goes through every
// calculated band, and a second shift would displace them.
void TcxGridBandViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridViewCellViewInfo::OffsetBounds(dx, dy);
  header_->OffsetBounds(dx, dy);
  if (rows_) rows_->OffsetBounds(dx, dy);
}

// Puts the header on top and gives the rest to the rows or the child bands. This is a recursive
// walk from the roots down, in which a child gets its final width just before it is placed.
void TcxGridBandViewInfo::CalculateInRect(const TRect& r) {
  TcxCustomGridViewCellViewInfo::CalculateInRect(r);
  const TRect content = GetContentBounds();
  const Integer headerHeight = GetHeaderHeight();
  header_->Visible = headerHeight > 0;
  header_->CalculateInRect(TRect(content.Left, r.Top, content.Right, r.Top + headerHeight));
  const TRect below(content.Left, r.Top + headerHeight, content.Right, r.Bottom);
  if (rows_) {
    rows_->Calculate(below);
    return;
  }
  // Has to come before the loop: CalculateWidth then returns the children's shares of this band's
  // content width, not the widths they asked for.
  CalculateChildBandWidths();
  Integer x = below.Left;
  for (Integer i = 0; i < GetChildBandViewInfoCount(); ++i) {
    TcxGridBandViewInfo* child = GetChildBandViewInfo(i);
    const Integer w = child->CalculateWidth();
    child->CalculateInRect(TRect(x, below.Top, x + w, below.Bottom));
    x += w;
  }
}

// Shares the content width among the child bands. Both loops must take the children in the same
// order, as results are matched by index. New widths are stored after Distribute, so the widths
// read in the first loop are not mixed with results.
void TcxGridBandViewInfo::CalculateChildBandWidths() {
  const Integer n = GetChildBandViewInfoCount();
  if (n == 0) return;
  TcxAutoWidthObject autoWidth(n);
  for (Integer i = 0; i < n; ++i) {
    TcxGridBandViewInfo* child = GetChildBandViewInfo(i);
    TcxAutoWidthItem* w = autoWidth.AppendItem();
    w->MinimumWidth = child->GetMinWidth();
    w->BaseWidth = child->CalculateWidth();
    w->KeepWidth = child->GetBand()->KeepsWidthInAutoWidth();
  }
  autoWidth.AvailableSpace = GetContentWidth();
  autoWidth.Distribute();
  for (Integer i = 0; i < n; ++i) GetChildBandViewInfo(i)->SetBoundsWidth(autoWidth.ItemAt(i)->ResultWidth);
}

// Finds the band a dragged band would drop on and the side of it; band and zone are written just
// when the result is true. The target is the header, enlarged to the client's right edge for the
// rightmost band, by 20 pixels upwards for a root band and by 20 downwards for a bottom band.
bool TcxGridBandViewInfo::FindDropBand(const TPoint& p, TcxGridBand*& band, Integer& zone) {
  TRect area = header_->Bounds;
  if (band_->IsRightmost()) area.Right = std::max(area.Right, GridViewInfo()->ClientBounds().Right);
  if (band_->IsRoot()) area.Top -= 20;
  if (band_->IsBottom()) area.Bottom += 20;
  const bool nested = GridBandedView()->GetOptionsCustomize()->NestedBands();
  if (area.Contains(p)) {
    band = band_;
    const TRect h = header_->Bounds;
    if (nested) {
      // The two diagonals of the header cut it into four drop zones.
      const long long L = h.Left, T = h.Top, R = h.Right, B = h.Bottom, x = p.X, y = p.Y;
      // s1 is not negative on or above the diagonal from bottom left to top right, s2 on or above
      // the one from top left to bottom right. The wide integers keep the products from
      // overflowing.
      const long long s1 = (x - L) * (T - B) - (y - B) * (R - L);
      const long long s2 = (x - L) * (B - T) - (y - T) * (R - L);
      // Indexed by both signs: below both diagonals is the bottom zone 3, above the second alone
      // the right zone 2, above the first alone the left zone 0, above both the top zone 1. In a
      // header of 100 by 40 at the origin, point (10, 20) gives s1 = 1600 and s2 = -1600, so entry
      // 2 and zone 0.
      static const Integer zones[] = {3, 2, 0, 1};
      zone = zones[2 * (s1 >= 0 ? 1 : 0) + (s2 >= 0 ? 1 : 0)];
    } else {
      // Without nesting there is just left and right, split at the middle; the numbers match those
      // of the four-zone table.
      zone = p.X < (h.Left + h.Right) / 2 ? 0 : 2;
    }
    return true;
  }
  // The search starts at the roots and goes no deeper unless nesting is allowed, so otherwise a
  // drop lands on a root band.
  if (!nested) return false;
  for (Integer i = 0; i < GetChildBandViewInfoCount(); ++i)
    if (GetChildBandViewInfo(i)->FindDropBand(p, band, zone)) return true;
  return false;
}

// ---- all bands ---------------------------------------------------------------------------------------------

TcxGridBandsViewInfo::TcxGridBandsViewInfo(TcxGridBandedHeaderViewInfo* header) : header_(header) {
  // One slot per visible band, empty until GetItem fills it. The size is fixed here, so the
  // reference GetItem holds while a band is being constructed stays valid.
  items_.assign(size_t(Bands()->GetVisibleCount()), nullptr);
}

TcxGridBandsViewInfo::~TcxGridBandsViewInfo() {
  for (TcxGridBandViewInfo* item : items_)
    if (item) item->Free();
}

TcxGridBandedTableView* TcxGridBandsViewInfo::GridBandedView() const { return header_->GridBandedView(); }

TcxGridBands* TcxGridBandsViewInfo::Bands() const { return GridBandedView()->Bands(); }

// Created on first use. An index outside the visible bands, -1 included, makes at() throw instead
// of reading past the slots.
TcxGridBandViewInfo* TcxGridBandsViewInfo::GetItem(Integer visibleIndex) {
  TcxGridBandViewInfo*& item = items_.at(size_t(visibleIndex));
  if (!item) item = new TcxGridBandViewInfo(this, visibleIndex);
  return item;
}

TcxGridBandViewInfo* TcxGridBandsViewInfo::GetBottomBandViewInfo(Integer index) {
  return GetItem(Bands()->GetBottomBand(index)->GetVisibleIndex());
}

Integer TcxGridBandsViewInfo::GetBottomBandViewInfoCount() const { return Bands()->GetBottomBandCount(); }

TcxGridBandViewInfo* TcxGridBandsViewInfo::GetVisibleRootBandViewInfo(Integer index) {
  return GetItem(Bands()->GetVisibleRootBand(index)->GetVisibleIndex());
}

Integer TcxGridBandsViewInfo::GetVisibleRootBandViewInfoCount() const { return Bands()->GetVisibleRootBandCount(); }

// The band with the most lines sets the count for the whole view: bands of 1, 3 and 2 lines give
// 3. The data row height and the cell positions are worked out from it.
Integer TcxGridBandsViewInfo::GetLineCount() {
  if (lineCount_ == -1) {
    lineCount_ = 0;
    for (Integer i = 0; i < GetBottomBandViewInfoCount(); ++i)
      if (TcxGridBandRowsViewInfo* rows = GetBottomBandViewInfo(i)->GetRowsViewInfo())
        lineCount_ = std::max(lineCount_, rows->GetLineCount());
  }
  return lineCount_;
}

// Counts rows, not lines: a single row of 3 lines is 1 here and 3 in GetLineCount. CalculateLines
// uses it to decide on horizontal lines.
Integer TcxGridBandsViewInfo::GetRowCount() {
  if (rowCount_ == -1) {
    rowCount_ = 0;
    for (Integer i = 0; i < GetBottomBandViewInfoCount(); ++i)
      if (TcxGridBandRowsViewInfo* rows = GetBottomBandViewInfo(i)->GetRowsViewInfo())
        rowCount_ = std::max(rowCount_, rows->GetCount());
  }
  return rowCount_;
}

// Tallest header on each level. A header counts on its own level with the height of one row, even
// if it spans more. The resize fills in zero for levels that have not turned up yet. With no
// visible bands the vector stays empty, which gives a row count of 0.
void TcxGridBandsViewInfo::CalculateBandHeaderRowHeights() {
  if (!rowHeights_.empty()) return;
  for (Integer i = 0; i < Count(); ++i) {
    TcxGridBandViewInfo* band = GetItem(i);
    const size_t level = size_t(band->GetBand()->GetLevel());
    if (rowHeights_.size() <= level) rowHeights_.resize(level + 1, 0);
    rowHeights_[level] = std::max(rowHeights_[level], band->GetHeaderViewInfo()->CalculateHeight());
  }
}

Integer TcxGridBandsViewInfo::GetBandHeaderRowCount() {
  CalculateBandHeaderRowHeights();
  return Integer(rowHeights_.size());
}

Integer TcxGridBandsViewInfo::GetBandHeaderRowHeight(Integer level) {
  CalculateBandHeaderRowHeights();
  return level >= 0 && level < Integer(rowHeights_.size()) ? rowHeights_[size_t(level)] : 0;
}

// Zero when band headers are switched off, otherwise the sum of the row heights. The column
// headers' top edge and the indicator use the same figure, which keeps them level with each other.
Integer TcxGridBandsViewInfo::GetBandHeadersAreaHeight() {
  if (areaHeight_ == -1) {
    areaHeight_ = 0;
    TcxGridBandedTableView* view = GridBandedView();
    if (view->GetOptionsView()->BandHeaders()) {
      for (Integer i = 0; i < GetBandHeaderRowCount(); ++i) areaHeight_ += GetBandHeaderRowHeight(i);
      if (areaHeight_ == 0) {
        // No visible band: one band header high, in the view's band header font.
        if (view->GetOptionsView()->BandHeaderHeight() != 0) {
          areaHeight_ = view->GetOptionsView()->BandHeaderHeight();
        } else {
          TcxStyleParams params;
          view->GetStyles()->GetBandHeaderParams(nullptr, params);
          TcxCanvas* canvas = GridTableMeasuringCanvas(header_->GridViewInfo());
          areaHeight_ = view->GetOptionsView()->BandHeaderLineCount() *
                        TcxGridColumnHeaderViewInfo::HeightForText(
                            canvas->MeasureFontHeight(params.Font),
                            header_->GridViewInfo()->GetLookAndFeelPainter()->HeaderFrameWidth());
        }
      }
    }
  }
  return areaHeight_;
}

Integer TcxGridBandsViewInfo::GetColumnHeadersAreaHeight() {
  if (!GridBandedView()->GetOptionsView()->Header()) return 0;
  return header_->Specific()->Height();
}

// Walks down from the fixed root nearest to the scrollable bands, taking the last child on the
// left side and the first on the right. With two left-fixed roots, the second holding two
// children, level 0 gives the second root and level 1 its second child. Null if no root has this
// kind or the branch ends above the level.
TcxGridBandViewInfo* TcxGridBandsViewInfo::GetSeparatorBandViewInfo(TcxGridBandFixedKind kind, Integer level) {
  TcxGridBands* bands = Bands();
  TcxGridBand* band = nullptr;
  if (kind == fkLeft && bands->GetFirstVisibleRootIndex(fkLeft) <= bands->GetLastVisibleRootIndex(fkLeft))
    band = bands->GetVisibleRootBand(bands->GetLastVisibleRootIndex(fkLeft));
  else if (kind == fkRight && bands->GetFirstVisibleRootIndex(fkRight) <= bands->GetLastVisibleRootIndex(fkRight))
    band = bands->GetVisibleRootBand(bands->GetFirstVisibleRootIndex(fkRight));
  for (Integer l = 0; band && l < level; ++l) {
    const Integer n = band->GetVisibleChildBandCount();
    band = n == 0 ? nullptr : band->GetVisibleChildBand(kind == fkLeft ? n - 1 : 0);
  }
  return band ? GetItem(band->GetVisibleIndex()) : nullptr;
}

// Stops at the first root that accepts the point. A null band tells the caller that nothing was
// hit.
void TcxGridBandsViewInfo::FindDropBand(const TPoint& p, TcxGridBand*& band, Integer& zone) {
  band = nullptr;
  zone = 0;
  for (Integer i = 0; i < GetVisibleRootBandViewInfoCount(); ++i)
    if (GetVisibleRootBandViewInfo(i)->FindDropBand(p, band, zone)) return;
  band = nullptr;
  zone = 0;
}

// Shares the client width among the root bands. Child bands and columns get their shares later, on
// the way down through CalculateInRect.
void TcxGridBandsViewInfo::CalculateAutoWidths() {
  const Integer n = GetVisibleRootBandViewInfoCount();
  if (n == 0) return;
  TcxAutoWidthObject autoWidth(n);
  for (Integer i = 0; i < n; ++i) {
    TcxGridBandViewInfo* band = GetVisibleRootBandViewInfo(i);
    TcxAutoWidthItem* w = autoWidth.AppendItem();
    w->MinimumWidth = band->GetMinWidth();
    w->BaseWidth = band->CalculateWidth();
    w->KeepWidth = band->GetBand()->KeepsWidthInAutoWidth();
  }
  autoWidth.AvailableSpace = header_->GridViewInfo()->ClientWidth();
  autoWidth.Distribute();
  for (Integer i = 0; i < n; ++i) GetVisibleRootBandViewInfo(i)->SetBoundsWidth(autoWidth.ItemAt(i)->ResultWidth);
}

Integer TcxGridBandsViewInfo::DisplayWidth() {
  Integer w = 0;
  for (Integer i = 0; i < GetVisibleRootBandViewInfoCount(); ++i) w += GetVisibleRootBandViewInfo(i)->CalculateWidth();
  return w;
}

// With a client from 0 to 500, a left-fixed band of 80, a right-fixed one of 60 and LeftPos 30,
// the fixed bands get 0 to 80 and 440 to 500. If the header itself does not scroll, the first
// scrollable band starts at 80 - 30 = 50, partly beneath the left one; clipping and the search
// order account for the overlap.
void TcxGridBandsViewInfo::Calculate() {
  TcxGridBands* bands = Bands();
  const TRect r = header_->Bounds;
  TcxGridTableViewInfo* info = header_->TableViewInfo();
  // Left-fixed from the left edge, right-fixed from the right edge, the rest between them.
  Integer x = r.Left;
  // For a kind that no root has, the first index is greater than the last, so the loop does not
  // run.
  for (Integer i = bands->GetFirstVisibleRootIndex(fkLeft); i <= bands->GetLastVisibleRootIndex(fkLeft); ++i) {
    TcxGridBandViewInfo* band = GetVisibleRootBandViewInfo(i);
    const Integer w = band->CalculateWidth();
    band->CalculateInRect(TRect(x, r.Top, x + w, r.Bottom));
    x += w;
  }
  const Integer scrollLeft = x;
  Integer right = info->ClientBounds().Right;
  if (bands->GetFixedKinds() == 0) right = r.Right;
  for (Integer i = bands->GetLastVisibleRootIndex(fkRight); i >= bands->GetFirstVisibleRootIndex(fkRight); --i) {
    TcxGridBandViewInfo* band = GetVisibleRootBandViewInfo(i);
    const Integer w = band->CalculateWidth();
    band->CalculateInRect(TRect(right - w, r.Top, right, r.Bottom));
    right -= w;
  }
  // If the header scrolls as a whole, its left edge is already shifted by LeftPos, and taking that
  // off again here would move the bands twice.
  x = scrollLeft - (header_->ScrollsHorizontally() ? 0 : info->LeftPos());
  for (Integer i = bands->GetFirstVisibleRootIndex(fkNone); i <= bands->GetLastVisibleRootIndex(fkNone); ++i) {
    TcxGridBandViewInfo* band = GetVisibleRootBandViewInfo(i);
    const Integer w = band->CalculateWidth();
    band->CalculateInRect(TRect(x, r.Top, x + w, r.Bottom));
    x += w;
  }
}

// Fixed bands are asked first because scrollable ones can lie beneath them. The order is the same
// as in Paint, so the band seen is the band hit.
TcxCustomGridHitTest* TcxGridBandsViewInfo::GetHitTest(const TPoint& p) {
  TcxGridBands* bands = Bands();
  for (TcxGridBandFixedKind kind : {fkLeft, fkRight, fkNone})
    for (Integer i = bands->GetFirstVisibleRootIndex(kind); i <= bands->GetLastVisibleRootIndex(kind); ++i)
      if (TcxCustomGridHitTest* h = GetVisibleRootBandViewInfo(i)->GetHitTest(p)) return h;
  return nullptr;
}

// Goes through the child bands as well as the roots, as a band does not pass the shift on to its
// children. Bands that are not calculated yet have no position to move.
void TcxGridBandsViewInfo::OffsetBounds(Integer dx, Integer dy) {
  for (TcxGridBandViewInfo* item : items_)
    if (item && item->Calculated()) item->OffsetBounds(dx, dy);
}

void TcxGridBandsViewInfo::Paint(TcxCanvas* canvas) {
  TcxGridBands* bands = Bands();
  // Fixed bands first: they leave the clip region, so scrollable ones never paint over them.
  for (TcxGridBandFixedKind kind : {fkLeft, fkRight, fkNone})
    for (Integer i = bands->GetFirstVisibleRootIndex(kind); i <= bands->GetLastVisibleRootIndex(kind); ++i) {
      TcxGridBandViewInfo* band = GetVisibleRootBandViewInfo(i);
      if (band->Calculated()) band->Paint(canvas);
    }
}

bool TcxGridBandsViewInfo::DrawBackgroundBitmap(TcxCanvas* canvas, const TRect& r, Integer bitmapIndex) {
  TBitmap* bitmap = GridBandedView()->GetBackgroundBitmaps()->GetSetBitmap(bitmapIndex);
  if (!bitmap) return false;
  canvas->FillBackground(r, bitmap);
  return true;
}

// ---- the banded header ------------------------------------------------------------------------------------

TcxGridBandedHeaderViewInfo::TcxGridBandedHeaderViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxGridHeaderViewInfo(gridViewInfo) {
  // The bands object reads the view through this header in its constructor, so it cannot be made
  // before the base class is set up.
  bands_ = new TcxGridBandsViewInfo(this);
}

TcxGridBandedHeaderViewInfo::~TcxGridBandedHeaderViewInfo() { delete bands_; }

TcxGridBandedTableView* TcxGridBandedHeaderViewInfo::GridBandedView() const {
  return static_cast<TcxGridBandedTableView*>(GridView());
}

// The cast relies on CreateItemViewInfo, which creates just this type. An index out of range gives
// null.
TcxGridBandedColumnHeaderViewInfo* TcxGridBandedHeaderViewInfo::ColumnHeader(Integer visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= GetItemViewInfoCount()) return nullptr;
  return static_cast<TcxGridBandedColumnHeaderViewInfo*>(GetItemViewInfo(visibleIndex));
}

TcxGridColumnHeaderViewInfo* TcxGridBandedHeaderViewInfo::CreateItemViewInfo(TcxGridColumn* column) {
  return new TcxGridBandedColumnHeaderViewInfo(this, column);
}

Integer TcxGridBandedHeaderViewInfo::CalculateHeight() {
  if (!IsPartVisible()) return 0;
  return bands_->GetBandHeadersAreaHeight() + bands_->GetColumnHeadersAreaHeight();
}

bool TcxGridBandedHeaderViewInfo::IsPartVisible() {
  TcxGridBandedTableOptionsView* options = GridBandedView()->GetOptionsView();
  return options->BandHeaders() || options->Header();
}

// True for kinds 0 and 2, where the header's left edge moves with LeftPos. For other values the
// edge stays put and TcxGridBandsViewInfo::Calculate shifts just the unfixed bands.
bool TcxGridBandedHeaderViewInfo::ScrollsHorizontally() {
  const Integer kinds = GridBandedView()->Bands()->GetFixedKinds();
  return kinds == 0 || kinds == 2;
}

// Column headers get their places through the bands and their rows, not one after the other as a
// plain list.
void TcxGridBandedHeaderViewInfo::CalculateItems() { bands_->Calculate(); }

// With fixed bands the header spans at least the client area, as right-fixed bands sit at the
// right edge even when the columns are narrow: data of 300 in a client of 500 gives 500.
Integer TcxGridBandedHeaderViewInfo::CalculateWidth() {
  const Integer data = TcxGridHeaderViewInfo::CalculateWidth();
  if (GridBandedView()->Bands()->GetFixedKinds() == 0) return data;
  return std::max(data, GridViewInfo()->ClientWidth());
}

// A hidden header is still laid out, with zero height, since the data rows' background cells take
// their left and right edges from the bands. The column headers are made invisible after
// CalculateItems has placed them.
void TcxGridBandedHeaderViewInfo::CalculateHidden() {
  const TRect client = TableViewInfo()->ClientBounds();
  const Integer left = client.Left - (ScrollsHorizontally() ? TableViewInfo()->LeftPos() : 0);
  Bounds = TRect(left, client.Top, left + CalculateWidth(), client.Top);
  CalculateItems();
  for (Integer i = 0; i < GetItemViewInfoCount(); ++i) GetItemViewInfo(i)->Visible = false;
  TcxCustomGridPartViewInfo::CalculateHidden();
}

// A column of several lines takes its height from the line count, so it counts as fixed.
bool TcxGridBandedHeaderViewInfo::IsItemHeightFixed(TcxGridColumn* column) {
  return TcxGridHeaderViewInfo::IsItemHeightFixed(column) ||
         static_cast<TcxGridBandedColumn*>(column)->Position()->LineCount() > 1;
}

TRect TcxGridBandedHeaderViewInfo::GetItemsAreaBounds() {
  TRect r = TcxGridHeaderViewInfo::GetItemsAreaBounds();
  r.Top += bands_->GetBandHeadersAreaHeight();
  return r;
}

// Column headers answer through their bands in GetHitTest, which puts fixed bands first. A search
// item by item here could find a header that lies beneath a fixed band.
TcxCustomGridHitTest* TcxGridBandedHeaderViewInfo::GetItemHitTest(const TPoint&) { return nullptr; }

TcxCustomGridHitTest* TcxGridBandedHeaderViewInfo::GetHitTest(const TPoint& p) {
  if (Visible)
    if (TcxCustomGridHitTest* h = bands_->GetHitTest(p)) return h;
  return TcxGridHeaderViewInfo::GetHitTest(p);
}

// Stacked rows can give a column neighbours above and below, which are added to those the base
// class reports.
TcxNeighbors TcxGridBandedHeaderViewInfo::GetNeighbours(TcxGridColumn* column) {
  TcxNeighbors result = TcxGridHeaderViewInfo::GetNeighbours(column);
  if (!column->IsTopmost()) result.Include(nTop);
  if (!column->IsBottommost()) result.Include(nBottom);
  return result;
}

void TcxGridBandedHeaderViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxGridHeaderViewInfo::OffsetBounds(dx, dy);
  bands_->OffsetBounds(dx, dy);
}

void TcxGridBandedHeaderViewInfo::ResetCalculated() {
  TcxGridHeaderViewInfo::ResetCalculated();
  for (Integer i = 0; i < bands_->Count(); ++i) bands_->GetItem(i)->ResetCalculated();
}

TcxCustomGridCellPainterClass TcxGridBandedHeaderViewInfo::GetPainterClass() {
  return TcxGridBandedHeaderPainter::StaticClass();
}

// Must run before the bands are placed, since TcxGridBandsViewInfo::Calculate takes the root
// widths as it finds them.
void TcxGridBandedHeaderViewInfo::CheckAutoWidths() {
  if (IsAutoWidth()) bands_->CalculateAutoWidths();
}

Integer TcxGridBandedHeaderViewInfo::DisplayWidth() { return bands_->DisplayWidth(); }

bool TcxGridBandedColumnContainerZone::IsSameZone(const TcxGridItemContainerZone* zone) const {
  // A null zone or one of another type fails the cast and does not count as the same.
  auto* z = dynamic_cast<const TcxGridBandedColumnContainerZone*>(zone);
  return z && z->ItemIndex == ItemIndex && z->Band == Band && z->ColIndex == ColIndex && z->RowIndex == RowIndex;
}

// Translates a point during a drag into a band, row and position for the dropped column. The zone
// is newly allocated and not kept here; null means there is no place to drop.
TcxGridItemContainerZone* TcxGridBandedHeaderViewInfo::GetBandedDropZone(const TPoint& p) {
  TcxCustomGridHitTest* hit = bands_->GetHitTest(p);
  if (auto* h = dynamic_cast<TcxGridColumnHeaderHitTest*>(hit)) {
    auto* column = static_cast<TcxGridBandedColumn*>(h->Column);
    TcxGridBandedColumnHeaderViewInfo* header = ColumnHeader(column->VisibleIndex());
    if (!header) return nullptr;
    TcxGridBandedColumnPosition* pos = column->Position();
    // The left half puts the column before this one, the right half after it. For a header from
    // 100 to 200 at position 2, x = 149 gives 2 and x = 150 gives 3.
    const Integer center = (header->Bounds.Left + header->Bounds.Right) / 2;
    return new TcxGridBandedColumnContainerZone(column->VisibleIndex(), pos->Band(),
                                                pos->GetVisibleColIndex() + (p.X >= center ? 1 : 0),
                                                pos->GetVisibleRowIndex());
  }
  if (hit && hit->GetHitTestCode() == 252) {
    auto* h = static_cast<TcxGridBandHitTest*>(hit);
    // Free space in a band means the row after the one pointed at: row 1 of 3 gives 2. Below the
    // last row the index already equals the count and is used as it is, so the result does not go
    // past the end. A row of -1 means the point is outside the rows area.
    if (h->VisibleRowIndex == -1) return nullptr;
    const Integer count = h->Band->Rows()->VisibleCount();
    return new TcxGridBandedColumnContainerZone(-1, h->Band, 0,
                                                h->VisibleRowIndex == count ? count : h->VisibleRowIndex + 1);
  }
  return nullptr;
}

// ---- rows and the view info ---------------------------------------------------------------------------------

Integer TcxGridBandedRowsViewInfo::CalculateDataRowHeight() {
  // lineHeight_ keeps the height of one line and the record gets it once per line: 20 pixels and 3
  // lines make 60. With a line count of 0 the record keeps the height of a single line.
  lineHeight_ = TcxGridRowsViewInfo::CalculateDataRowHeight();
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
  const Integer lines = info->GetBandsViewInfo()->GetLineCount();
  return lines > 0 ? lineHeight_ * lines : lineHeight_;
}

// With data of 800, a client of 500 and LeftPos 100, kinds 0 gives 800, 1 gives 700, 2 gives 600
// and 3 gives 500. GetDefaultBounds puts the left edge at -100 for 0 and 2 and at 0 otherwise, so
// the right edge falls on 700, 700, 500 and 500.
Integer TcxGridBandedRowsViewInfo::GetRowsWidth() {
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
  const Integer data = info->GetDataWidth(), client = info->ClientWidth();
  const Integer kinds = info->GridBandedView()->Bands()->GetFixedKinds();
  // Right-fixed bands sit at the client's right edge: the rows reach it.
  if (data <= client) return kinds >= 2 ? client : TcxGridRowsViewInfo::GetRowsWidth();
  switch (kinds) {
    case 1: return data - info->LeftPos();
    case 2: return client + info->LeftPos();
    case 3: return client;
    default: return data;
  }
}

// The left edge follows the same rule as the header's, so records and column headers stay in line
// while scrolling.
void TcxGridBandedRowsViewInfo::GetDefaultBounds(TRect& r) {
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
  r = info->ClientBounds();
  if (info->GetHeaderViewInfo()->ScrollsHorizontally()) r.Left -= info->LeftPos();
  r.Right = r.Left + GetRowsWidth();
}

TClass TcxGridBandedRowsViewInfo::GetPainterClass() { return TcxGridBandedRowsPainter::StaticClass(); }

// Decides once whether the data cells can leave parts of a record uncovered. That is so with
// several lines, no visible bands, a fixed or parent band, an empty band, or a band whose columns
// all keep their width and so may not fill it. Otherwise the extra painting pass is skipped.
bool TcxGridBandedRowsViewInfo::NeedsBandCells() {
  if (needsBandCells_ < 0) {
    auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
    TcxGridBands* bands = info->GridBandedView()->Bands();
    bool needs = info->GetBandsViewInfo()->GetLineCount() > 1 || bands->GetVisibleCount() == 0;
    for (Integer i = 0; i < bands->GetVisibleCount() && !needs; ++i) {
      TcxGridBand* band = bands->GetVisibleBand(i);
      // A band with visible child bands has no column headers of its own.
      if (band->FixedKind() != fkNone || band->GetVisibleChildBandCount() > 0) {
        needs = true;
        break;
      }
      Integer columns = 0;
      bool allKeepWidth = true;
      for (Integer r = 0; r < band->Rows()->VisibleCount(); ++r) {
        TcxGridBandRow* bandRow = band->Rows()->VisibleItems(r);
        for (Integer c = 0; c < bandRow->VisibleCount(); ++c, ++columns)
          allKeepWidth = allKeepWidth && bandRow->VisibleItems(c)->KeepsWidthInAutoWidth();
      }
      // One such band is enough to end the loop, since the cells area covers all bottom bands
      // anyway.
      needs = columns == 0 || allKeepWidth;
    }
    needsBandCells_ = needs ? 1 : 0;
  }
  return needsBandCells_ == 1;
}

TOwnedPtr<TcxGridBandedDataRowCellsAreaViewInfo> TcxGridBandedRowsViewInfo::CreateCellsArea(
    TcxGridDataRowViewInfo* row) {
  // The painter passes on the result of its cast, so a row that is not a data row arrives here as
  // null. The area is built anew on each call and handed over to the caller.
  if (!row || !row->Calculated() || !NeedsBandCells()) return nullptr;
  auto area = MakeOwned<TcxGridBandedDataRowCellsAreaViewInfo>(row);
  area->Calculate(row->CellsAreaBounds());
  return area;
}

// ---- band background cells of a data row ---------------------------------------------------------

TcxGridBandedDataRowCellsAreaViewInfo::TcxGridBandedDataRowCellsAreaViewInfo(TcxGridDataRowViewInfo* row)
    : row_(row) {
  // One cell per bottom band, in the order of their bottom indexes; the destructor frees them.
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(row->GridViewInfo());
  TcxGridBandsViewInfo* bands = info->GetBandsViewInfo();
  for (Integer i = 0; i < bands->GetBottomBandViewInfoCount(); ++i)
    items_.push_back(new TcxGridBandedDataRowCellsAreaItemViewInfo(this, bands->GetBottomBandViewInfo(i)));
}

TcxGridBandedDataRowCellsAreaViewInfo::~TcxGridBandedDataRowCellsAreaViewInfo() {
  for (auto* item : items_) item->Free();
}

TcxGridBandedDataRowCellsAreaItemViewInfo* TcxGridBandedDataRowCellsAreaViewInfo::ItemOfBand(
    TcxGridBandViewInfo* band) const {
  for (auto* item : items_)
    if (item->BandViewInfo() == band) return item;
  return nullptr;
}

// Left and right edges come from the bands and top and bottom from the record, so the header's
// bands must be laid out first. A band that is not calculated has its cell made invisible.
void TcxGridBandedDataRowCellsAreaViewInfo::Calculate(const TRect& bounds) {
  Bounds = bounds;
  for (size_t i = 0; i < items_.size(); ++i) {
    TcxGridBandViewInfo* band = items_[i]->BandViewInfo();
    if (!band->Calculated()) {
      items_[i]->Visible = false;
      continue;
    }
    // The first band's cell keeps the area's left edge (the level indents of the first column).
    const Integer left = i == 0 ? bounds.Left : band->Bounds.Left;
    items_[i]->CalculateInRect(TRect(left, bounds.Top, band->Bounds.Right, bounds.Bottom));
  }
}

TcxGridBandedDataRowCellsAreaItemViewInfo::TcxGridBandedDataRowCellsAreaItemViewInfo(
    TcxGridBandedDataRowCellsAreaViewInfo* area, TcxGridBandViewInfo* band)
    : TcxCustomGridViewCellViewInfo(band->GridViewInfo()), area_(area), band_(band) {}

TcxGridDataRowViewInfo* TcxGridBandedDataRowCellsAreaItemViewInfo::RowViewInfo() const { return area_->RowViewInfo(); }

void TcxGridBandedDataRowCellsAreaItemViewInfo::CalculateInRect(const TRect& r) {
  TcxCustomGridViewCellViewInfo::CalculateInRect(r);
  const TcxBorders bandBorders = band_->GetBorders();
  // separatorSide_ has a meaning just when hasSeparator_ is set; without borders it falls back to
  // bRight.
  hasSeparator_ = bandBorders.Contains(bLeft) || bandBorders.Contains(bRight);
  separatorSide_ = bandBorders.Contains(bLeft) ? bLeft : bRight;
  // The lines are derived from the record's data cells, which have to be placed by now.
  CalculateLines();
}

void TcxGridBandedDataRowCellsAreaItemViewInfo::OffsetBounds(Integer dx, Integer dy) {
  TcxCustomGridViewCellViewInfo::OffsetBounds(dx, dy);
  for (TRect& line : lines_) line = ShiftedRect(line, dx, dy);
}

// The strip stops at the cell's far edge if the cell is narrower than the separator. A right-side
// strip of 2 in a cell from 0 to 100 covers 98 to 100.
TRect TcxGridBandedDataRowCellsAreaItemViewInfo::SeparatorBounds() {
  if (!hasSeparator_) return TRect();
  const Integer width = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo())->GetFixedBandSeparatorWidth();
  TRect r = Bounds;
  if (separatorSide_ == bLeft)
    r.Right = std::min(r.Right, r.Left + width);
  else
    r.Left = std::max(r.Left, r.Right - width);
  return r;
}

// Collects the grid lines between cells inside the band. With a single line per record there are
// no vertical ones here, and horizontal ones need a view with at least two band rows and the
// setting for both directions.
void TcxGridBandedDataRowCellsAreaItemViewInfo::CalculateLines() {
  lines_.clear();
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
  TcxGridBandRowsViewInfo* bandRows = band_->GetRowsViewInfo();
  if (!bandRows) return;
  const TcxGridLines gridLines = info->GridBandedView()->GetOptionsView()->GridLines();
  TcxGridBandsViewInfo* bands = info->GetBandsViewInfo();
  const bool vert = bands->GetLineCount() > 1 && (gridLines == glBoth || gridLines == glVertical);
  const bool horz = bands->GetRowCount() >= 2 && gridLines == glBoth;
  if (!vert && !horz) return;
  const Integer w = info->GetGridLineWidth();
  TcxGridDataRowViewInfo* row = RowViewInfo();
  for (Integer r = 0; r < bandRows->GetCount(); ++r) {
    TcxGridBandRowViewInfo* bandRow = bandRows->GetItem(r);
    for (Integer c = 0; c < bandRow->GetCount(); ++c) {
      const Integer index = bandRow->GetItem(c)->Column()->VisibleIndex();
      if (index < 0 || index >= row->CellCount()) continue;
      TcxGridDataCellViewInfo* cell = row->ExistingCell(index);
      if (!cell || !cell->Calculated()) continue;
      const TRect b = cell->Bounds;
      // The line lies just outside the cell, in the gap before it: for a cell starting at 120 and
      // a line width of 1 it covers 119 to 120. The first column of a row and the first row of the
      // band are skipped, as these lines divide cells within the band.
      if (vert && c >= 1) lines_.push_back(TRect(b.Left - w, b.Top, b.Left, b.Bottom));
      if (horz && r >= 1) lines_.push_back(TRect(b.Left, b.Top - w, b.Right, b.Top));
    }
  }
}

void TcxGridBandedDataRowCellsAreaItemViewInfo::GetViewParams(TcxStyleParams& params) {
  TcxGridDataRowViewInfo* row = RowViewInfo();
  // A focused or selected row keeps its own look across the band's free space.
  if (row->Focused() || row->Selected())
    row->GetViewParams(params);
  else
    band_->GetBand()->Styles()->GetContentParams(row->GridRecord(), nullptr, params);
}

TcxCustomGridCellPainterClass TcxGridBandedDataRowCellsAreaItemViewInfo::GetPainterClass() {
  return TcxGridBandedDataRowCellsAreaItemPainter::StaticClass();
}

bool TcxGridBandedDataRowCellsAreaItemViewInfo::HasCustomDrawBackground() {
  return bool(static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo())->GridBandedView()->OnCustomDrawPartBackground);
}

bool TcxGridBandedDataRowCellsAreaItemViewInfo::CustomDrawBackground(TcxCanvas* canvas) {
  bool done = TcxCustomGridViewCellViewInfo::CustomDrawBackground(canvas);
  TcxGridBandedTableView* view = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo())->GridBandedView();
  if (!done && view->OnCustomDrawPartBackground) view->OnCustomDrawPartBackground(view, canvas, this, done);
  return done;
}

TcxGridBandedTableView* TcxGridBandedTableViewInfo::GridBandedView() const {
  return static_cast<TcxGridBandedTableView*>(GridView());
}

TColor TcxGridBandedTableViewInfo::GetFixedBandSeparatorColor() {
  return GridBandedView()->GetOptionsView()->GetFixedBandSeparatorColor();
}

Integer TcxGridBandedTableViewInfo::GetFixedBandSeparatorWidth() {
  return GridBandedView()->GetOptionsView()->FixedBandSeparatorWidth();
}

// Narrows the scroll area to what lies between the fixed bands: from the right edge of the last
// left-fixed root to the left edge of the first right-fixed one. Bands not calculated yet have no
// usable edges and change nothing.
void TcxGridBandedTableViewInfo::GetHorzScrollArea(TRect& r) {
  TcxGridTableViewInfo::GetHorzScrollArea(r);
  if (!HeaderViewInfo()) return;
  TcxGridBandsViewInfo* bands = GetBandsViewInfo();
  if (TcxGridBandViewInfo* left = bands->GetSeparatorBandViewInfo(fkLeft, 0); left && left->Calculated())
    r.Left = left->Bounds.Right;
  if (TcxGridBandViewInfo* right = bands->GetSeparatorBandViewInfo(fkRight, 0); right && right->Calculated())
    r.Right = right->Bounds.Left;
}

// With auto width and no visible band the sum would be 0; the client width is used so that records
// still have an extent.
Integer TcxGridBandedTableViewInfo::CalculateDataWidth() {
  Integer w = HeaderViewInfo() ? GetBandsViewInfo()->DisplayWidth() : 0;
  if (w == 0 && GridBandedView()->GetOptionsView()->ColumnAutoWidth()) w = ClientWidth();
  return w;
}

// The column's share of the record height by lines: at 60 pixels and 3 lines a 2-line column is 40
// high. Multiplying before dividing keeps the rounding small: 50 * 2 / 3 is 33, while 50 / 3 * 2
// would be 32.
Integer TcxGridBandedTableViewInfo::GetCellHeight(Integer visibleIndex, Integer cellHeight) {
  auto* rows = dynamic_cast<TcxGridBandedRowsViewInfo*>(RecordsViewInfo());
  if (!rows || GetBandsViewInfo()->GetLineCount() == 0) return cellHeight;
  const Integer lines = GridBandedView()->GetVisibleColumn(visibleIndex)->Position()->LineCount();
  const Integer total = GetBandsViewInfo()->GetLineCount();
  // Variable row heights stretch the lines in proportion.
  return cellHeight * lines / total;
}

// Distance from the record's top to the column's row, by the same proportion. At 50 pixels and 3
// lines the rows start at 0, 16 and 33. A 1-line cell is 16 high, so the pixel from 32 to 33 is
// left to the band's background cell.
Integer TcxGridBandedTableViewInfo::GetCellTopOffset(Integer visibleIndex, Integer cellHeight) {
  TcxGridBandRow* row = GridBandedView()->GetVisibleColumn(visibleIndex)->Position()->GetRow();
  const Integer total = GetBandsViewInfo()->GetLineCount();
  if (!row || total == 0) return 0;
  return cellHeight * row->LineOffset() / total;
}

// An empty rectangle means no extra clipping, which holds for fixed columns and for views without
// fixed bands. Other columns are cut to the scroll area, as they can reach beneath the fixed
// bands.
TRect TcxGridBandedTableViewInfo::GetCellClipArea(Integer visibleIndex) {
  TcxGridBand* band = GridBandedView()->GetVisibleColumn(visibleIndex)->Position()->Band();
  if (!band || band->FixedKind() != fkNone || GridBandedView()->Bands()->GetFixedKinds() == 0) return TRect();
  return HorzScrollArea();
}

// ---- the footer -------------------------------------------------------------------------------------------------

bool TcxGridBandedFooterViewInfo::ScrollsHorizontally() {
  // Taken from the header, as is the width below, so that footer cells stay under their columns.
  return static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo())->GetHeaderViewInfo()->ScrollsHorizontally();
}

Integer TcxGridBandedFooterViewInfo::CalculateWidth() {
  return static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo())->GetHeaderViewInfo()->CalculateWidth();
}

bool TcxGridBandedFooterViewInfo::IsItemHeightFixed(TcxGridColumn* column) {
  return TcxGridFooterViewInfo::IsItemHeightFixed(column) ||
         static_cast<TcxGridBandedColumn*>(column)->Position()->LineCount() > 1;
}

// Withdrawn as soon as the header has more than one line, because the record height then follows
// from the line count.
bool TcxGridBandedTableViewInfo::SupportsRowHeightOptions() {
  return TcxGridTableViewInfo::SupportsRowHeightOptions() &&
         (!HeaderViewInfo() || GetHeaderViewInfo()->GetLineCount() == 1);
}

TcxCustomGridCellPainterClass TcxGridBandedTableViewInfo::GetFooterPainterClass() {
  return TcxGridBandedFooterPainter::StaticClass();
}

// Paints the footer cells with the clip narrowed step by step, so scrollable cells cannot cover
// fixed ones. Without fixed bands there is no overlap and the base class does the work.
void TcxGridBandedFooterPainter::DrawItems() {
  TcxGridColumnContainerViewInfo* footer = Container();
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(footer->GridViewInfo());
  TcxGridBandedTableView* view = info->GridBandedView();
  if (view->Bands()->GetFixedKinds() == 0) {
    TcxGridFooterPainter::DrawItems();
    return;
  }
  TcxCanvas* canvas = Canvas();
  // The footer areas of the fixed bands, up to and from their separator bands (empty when a
  // kind has none).
  const TRect bounds = footer->Bounds;
  TRect leftArea, rightArea;
  if (TcxGridBandViewInfo* band = info->GetBandsViewInfo()->GetSeparatorBandViewInfo(fkLeft, 0))
    leftArea = TRect(bounds.Left, bounds.Top, band->Bounds.Right, bounds.Bottom);
  if (TcxGridBandViewInfo* band = info->GetBandsViewInfo()->GetSeparatorBandViewInfo(fkRight, 0))
    rightArea = TRect(band->Bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
  // Cells go in visible column order: left-fixed ones with the normal clip, then the
  // right-fixed ones outside the left-fixed area, then the scrollable ones between both areas.
  // The cells keep themselves out of the clip; those painted after the save are excluded again
  // when the saved clip comes back (within the part they were drawn in).
  TcxRegion* saved = nullptr;
  // Moves forward from fkLeft to fkRight to fkNone and does not go back, so the left and right
  // areas are excluded at most once.
  TcxGridBandFixedKind stage = fkLeft;
  std::vector<TRect> painted;
  // Cuts a cell to where the clip let it show: with a left area ending at 80, a cell from 50 to
  // 150 counts as 80 to 150. Excluding the whole cell later would leave a hole in the footer
  // background of the fixed bands.
  auto drawnPart = [&](TRect r) {
    if (!leftArea.IsEmpty()) r.Left = std::max(r.Left, leftArea.Right);
    if (stage == fkNone && !rightArea.IsEmpty()) r.Right = std::min(r.Right, rightArea.Left);
    return r;
  };
  for (Integer i = 0; i < footer->GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = footer->ExistingItemViewInfo(i);
    if (!item || !item->Calculated()) continue;
    TcxGridBand* band = view->GetVisibleColumn(i)->Position()->Band();
    const TcxGridBandFixedKind kind = band ? band->FixedKind() : fkNone;
    // The first cell that is not left-fixed saves the clip. If that cell is scrollable, the next
    // condition is met in the same pass and the right area is excluded as well.
    if (kind != fkLeft && stage == fkLeft) {
      saved = canvas->CopyClipRegion();
      if (!leftArea.IsEmpty()) canvas->ExcludeFromClip(leftArea);
      stage = fkRight;
    }
    if (kind == fkNone && stage == fkRight) {
      if (!rightArea.IsEmpty()) canvas->ExcludeFromClip(rightArea);
      stage = fkNone;
    }
    item->Paint(canvas);
    auto* cell = dynamic_cast<TcxGridFooterCellViewInfo*>(item);
    // Left-fixed cells are painted before the save, so their exclusion is already part of the
    // saved clip. A footer cell without a summary stays in the clip, for the background.
    if (stage != fkLeft && (!cell || cell->HasSummary())) painted.push_back(drawnPart(item->GetVisibleBounds()));
  }
  // No clip was saved if no calculated cell lay outside the left-fixed bands. There is then
  // nothing to restore, and the exclusions made by the cells are still in force.
  if (!saved) return;
  canvas->ApplyClipRegion(saved, roSet, true);
  for (const TRect& r : painted)
    if (!r.IsEmpty()) canvas->ExcludeFromClip(r);
}

// ---- the indicator -----------------------------------------------------------------------------------------------

void TcxGridIndicatorBandHeaderItemViewInfo::GetViewParams(TcxStyleParams& params) {
  GridBandedView()->GetStyles()->GetBandHeaderParams(nullptr, params);
}

TBitmap* TcxGridIndicatorBandHeaderItemViewInfo::GetBackgroundBitmap() {
  return GridBandedView()->GetBackgroundBitmaps()->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandHeader);
}

bool TcxGridIndicatorBandHeaderItemViewInfo::IsHotTrackable() {
  return GridBandedView()->GetOptionsCustomize()->BandsQuickCustomization();
}

String TcxGridIndicatorBandHeaderItemViewInfo::GetHintText() {
  return LoadReplaceableResString(scxGridBandsQuickCustomizationHint);
}

// Null until the controller has the popup, so asking here does not request one. ShowPopup makes
// that request before the base class runs.
IcxCustomGridPopup* TcxGridIndicatorBandHeaderItemViewInfo::GetPopup() {
  TcxGridBandedTableController* controller = GridBandedView()->GetController();
  if (!controller || !controller->HasBandsCustomizationPopup()) return nullptr;
  return controller->GetBandsCustomizationPopup();
}

void TcxGridIndicatorBandHeaderItemViewInfo::ShowPopup() {
  if (TcxGridBandedTableController* controller = GridBandedView()->GetController())
    controller->GetBandsCustomizationPopup();
  TcxCustomGridIndicatorItemViewInfo::ShowPopup();
}

// Quick customization needs the indicator as the place to click, so it shows the indicator even
// when the base class would not.
bool TcxGridBandedIndicatorViewInfo::IsIndicatorVisible() {
  return TcxGridIndicatorViewInfo::IsIndicatorVisible() ||
         static_cast<TcxGridBandedTableView*>(GridView())->GetOptionsCustomize()->BandsQuickCustomization();
}

// The old band item goes first and its pointer is cleared, because the early return below can
// leave the indicator without one. After the base layout the header item is moved down to make
// room for the band item: with band headers of 40 and column headers of 20, the two get 0 to 40
// and 40 to 60 from the top.
void TcxGridBandedIndicatorViewInfo::CalculateAt(Integer left, Integer top, Integer width, Integer height) {
  delete bandItem_;
  bandItem_ = nullptr;
  TcxGridIndicatorViewInfo::CalculateAt(left, top, width, height);
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(GridViewInfo());
  auto* view = static_cast<TcxGridBandedTableView*>(GridView());
  if (!HeaderItem() || !view->GetOptionsView()->BandHeaders()) return;
  TcxGridBandsViewInfo* bands = info->GetBandsViewInfo();
  const Integer bandArea = bands->GetBandHeadersAreaHeight(), columnArea = bands->GetColumnHeadersAreaHeight();
  bandItem_ = new TcxGridIndicatorBandHeaderItemViewInfo(this);
  AddItemAt(Bounds.Top, bandArea, bandItem_);
  HeaderItem()->CalculateAt(Bounds.Left, Bounds.Top + bandArea, IndicatorWidth(), columnArea);
  // Without column headers the item has no height and is hidden, leaving the band item alone.
  HeaderItem()->Visible = columnArea > 0;
}

// ---- painters -----------------------------------------------------------------------------------------------

void TcxGridBandedHeaderPainter::DrawItems() {
  // The bands paint the column headers too, so this takes the place of a loop over the items.
  static_cast<TcxGridBandedHeaderViewInfo*>(Container())->GetBandsViewInfo()->Paint(Canvas());
}

void TcxGridBandPainter::DrawContent() {
  auto* band = static_cast<TcxGridBandViewInfo*>(ViewInfo());
  TcxCanvas* canvas = Canvas();
  TcxRegion* saved = canvas->CopyClipRegion();
  {
    // Restores the clip when the inner block ends, also if a painter throws. The exclusion after
    // the block has to stay outside it, or the restore would undo it. What child bands exclude is
    // lost with the restore, but this band's content bounds cover it.
    Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
    // Keeps a band that is scrolled partly under a fixed one from painting there.
    canvas->IntersectClip(band->GetAreaClipBounds());
    if (band->GetHeaderViewInfo()->Visible) band->GetHeaderViewInfo()->Paint(canvas);
    for (Integer i = 0; i < band->GetColumnHeaderViewInfoCount(); ++i) {
      TcxGridBandedColumnHeaderViewInfo* header = band->GetColumnHeaderViewInfo(i);
      if (header->Calculated() && header->Visible) header->Paint(canvas);
    }
    for (Integer i = 0; i < band->GetChildBandViewInfoCount(); ++i) band->GetChildBandViewInfo(i)->Paint(canvas);
    // The band's background fills what its header and columns leave.
    TcxCustomGridCellPainter::DrawContent();
  }
  // Left out of the header's background behind it.
  canvas->ExcludeFromClip(band->GetContentBounds());
}

// DrawContent excludes just the content bounds. Here each separator side is filled and then
// excluded too, so a background painted later does not cover it.
void TcxGridBandPainter::DrawBorders() {
  auto* band = static_cast<TcxGridBandViewInfo*>(ViewInfo());
  for (TcxBorder side : {bLeft, bRight})
    if (band->GetBorders().Contains(side)) {
      const TRect r = band->GetSideBorderRect(side);
      Canvas()->FillRectColor(r, band->GetBorderColor(side));
      Canvas()->ExcludeFromClip(r);
    }
}

void TcxGridBandHeaderPainter::DrawContent() {
  auto* header = static_cast<TcxGridBandHeaderViewInfo*>(ViewInfo());
  TcxCanvas* canvas = Canvas();
  // Pressed and hot looks belong to the view's own canvas; on another canvas the header is drawn
  // in its normal state.
  const bool own = canvas == header->GetCanvas();
  TcxButtonState state = cxbsNormal;
  if (own) state = header->IsPressed() ? cxbsPressed : GridCellStateToButtonState(header->State());
  // Stays empty without a bitmap, so the look-and-feel painter gets no callback for the
  // background.
  TcxDrawBackgroundEvent drawBackground;
  if (header->HasBackgroundBitmap())
    drawBackground = [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); };
  header->GridViewInfo()->GetLookAndFeelPainter()->PaintHeader(
      canvas, header->Bounds, header->GetTextAreaBounds(), TcxNeighbors(), header->Borders, state,
      header->AlignmentHorz, header->AlignmentVert, header->MultiLinePainting(), header->ShowEndEllipsis(),
      header->Text, header->Params.Font, header->Params.TextColor, header->Params.Color, drawBackground,
      header->GetBand()->IsRightmost());
  if (own && header->IsPressed()) header->GridViewInfo()->GetLookAndFeelPainter()->PaintHeaderBackground(canvas, header->Bounds);
}

// Grid lines and separator come first and leave the clip, so the background drawn last goes around
// them.
void TcxGridBandedDataRowCellsAreaItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridBandedDataRowCellsAreaItemViewInfo*>(ViewInfo());
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(item->GridViewInfo());
  TcxCanvas* canvas = Canvas();
  const TColor lineColor = info->GetGridLineColor();
  for (const TRect& line : item->LineBounds()) {
    canvas->FillRectColor(line, lineColor);
    canvas->ExcludeFromClip(line);
  }
  if (item->HasSeparator()) {
    const TRect separator = item->SeparatorBounds();
    canvas->FillRectColor(separator, info->GetFixedBandSeparatorColor());
    canvas->ExcludeFromClip(separator);
  }
  TcxCustomGridCellPainter::DrawContent();
}

void TcxGridBandedRowsPainter::Paint() {
  TcxGridRowsPainter::Paint();
  // Each bottom band's background cell of a record takes what the record's cells leave free
  // inside the band (below a column with fewer lines than its band row, an empty band), the
  // grid lines inside the record and the fixed bands' separators.
  auto* rows = static_cast<TcxGridBandedRowsViewInfo*>(ViewInfo());
  if (!rows->NeedsBandCells()) return;
  auto* info = static_cast<TcxGridBandedTableViewInfo*>(rows->GridViewInfo());
  TcxCanvas* canvas = Canvas();
  for (Integer i = 0; i < rows->Count() && i < rows->CalculatedRowCount(); ++i) {
    auto* row = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Items(i));
    // Built for this pass and released at the end of the iteration. Null, and so skipped, for rows
    // that are not data rows or not calculated.
    TOwnedPtr<TcxGridBandedDataRowCellsAreaViewInfo> area = rows->CreateCellsArea(row);
    if (!area) continue;
    for (Integer b = 0; b < area->Count(); ++b) {
      TcxGridBandedDataRowCellsAreaItemViewInfo* item = area->Items(b);
      if (!item->Visible || !item->Calculated()) continue;
      // Every band cell starts from the clip the pass began with, since the intersection and
      // exclusions below hold for this one cell.
      TcxRegion* saved = canvas->CopyClipRegion();
      Finally restore{[&] { canvas->ApplyClipRegion(saved, roSet, true); }};
      canvas->IntersectClip(item->GetAreaClipBounds());
      // The row's cells are drawn already: the background goes around them.
      for (Integer c = 0; c < row->CellCount(); ++c) {
        TcxGridDataCellViewInfo* cell = row->ExistingCell(c);
        if (!cell || !cell->Calculated() || !cell->Visible) continue;
        TRect r = cell->Bounds;
        const TRect confine = info->GetCellClipArea(c);
        // Just the part inside the scroll area was painted. Excluding the full bounds would leave
        // an unpainted gap under a fixed band: a cell from 50 to 150 in a scroll area starting at
        // 80 takes out 80 to 150.
        if (!confine.IsEmpty()) IntersectRectsOrEmpty(r, cell->Bounds, confine);
        if (!r.IsEmpty()) canvas->ExcludeFromClip(r);
      }
      item->Paint(canvas);
    }
  }
}

// Shifting what is already painted is ruled out when a band bitmap is set, or when fixed bands
// meet grouped columns or an active preview.
bool TcxGridBandedTablePainter::CanScrollWindow() {
  auto* view = static_cast<TcxGridBandedTableView*>(GridView());
  TcxGridBandedTableBackgroundBitmaps* bitmaps = view->GetBackgroundBitmaps();
  const bool fixedAndShifting =
      view->Bands()->GetFixedKinds() != 0 && (view->GetGroupedColumnCount() > 0 || view->Preview()->Active());
  return TcxGridTablePainter::CanScrollWindow() &&
         !bitmaps->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandBackground) &&
         !bitmaps->GetSetBitmap(TcxGridBandedTableBackgroundBitmaps::bbBandHeader) && !fixedAndShifting;
}

// Makes the painter classes named by the GetPainterClass methods known to the grid, so it belongs
// before the first painting of a banded view. The rows painter goes through a factory of its own,
// as it is built from a canvas and a records info.
void RegisterGridBandedTableViewInfoPainters() {
  RegisterGridCellPainter<TcxGridBandedHeaderPainter>();
  RegisterGridCellPainter<TcxGridBandPainter>();
  RegisterGridCellPainter<TcxGridBandHeaderPainter>();
  RegisterGridCellPainter<TcxGridBandedFooterPainter>();
  RegisterGridCellPainter<TcxGridBandedDataRowCellsAreaItemPainter>();
  RegisterGridRecordsPainterFactory(TcxGridBandedRowsPainter::StaticClass(),
                                    [](TcxCanvas* c, TcxCustomGridRecordsViewInfo* v) -> TcxCustomGridRecordsPainter* {
                                      return new TcxGridBandedRowsPainter(c, v);
                                    });
}

// The hit tests these parts answer, whose classes only the view's own units see.
TClass TcxGridBandedColumnHeaderVertSizingEdgeViewInfo::GetHitTestClass() { return TcxGridColumnHeaderVertSizingEdgeHitTest::StaticClass(); }
TClass TcxGridBandHeaderViewInfo::GetHitTestClass() { return TcxGridBandHeaderHitTest::StaticClass(); }
TClass TcxGridBandViewInfo::GetHitTestClass() { return TcxGridBandHitTest::StaticClass(); }
// Free space in a record answers with the same hit test class as the band in the header.
TClass TcxGridBandedDataRowCellsAreaItemViewInfo::GetHitTestClass() { return TcxGridBandHitTest::StaticClass(); }

}  // namespace korvan
