// The cell view infos of the pivot grid: field headers, group-value headers, data cells, area
// backgrounds and the filter separator; each places its parts lazily, paints itself through
// the look-and-feel painter and answers hit tests.
#include <algorithm>

#include "data/cxCustomData.h"
#include "editors/cxDrawTextUtils.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

// Shared edges count as inside, so an image that exactly fills a header is not reported as
// clipped.
bool ContainsRect(const TRect& outer, const TRect& inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// The solid style is set first because text drawing switches the brush to bsClear. A missing or
// empty bitmap is passed on as null, so the area is filled without a picture.
void FillWithParams(TcxCanvas* canvas, const TRect& r, const TcxStyleParams& params) {
  canvas->CurrentBrush()->SetStyle(bsSolid);
  canvas->SetBrushColor(params.Color);
  canvas->FillBackground(r, params.Bitmap && !params.Bitmap->Empty() ? params.Bitmap : nullptr);
}

// Without a font in the params the canvas keeps whichever font it already has, and only the text
// colour changes.
void ApplyTextParams(TcxCanvas* canvas, const TcxStyleParams& params) {
  if (params.Font) canvas->ApplyFont(params.Font);
  canvas->CurrentFont()->SetColor(params.TextColor);
}

}  // namespace

// Each flag names a side to leave out, so four false flags give a full frame and
// BordersExcept(true, false, false, false) gives every side but the top.
TcxBorders BordersExcept(bool noTop, bool noLeft, bool noBottom, bool noRight) {
  TcxBorders b;
  if (!noLeft) b.Include(bLeft);
  if (!noTop) b.Include(bTop);
  if (!noRight) b.Include(bRight);
  if (!noBottom) b.Include(bBottom);
  return b;
}

// ---- base ------------------------------------------------------------------------------------------

TcxPivotGridCustomCellViewInfo::TcxPivotGridCustomCellViewInfo(TcxCustomLookAndFeelPainterClass painter,
                                                               const TcxStyleParams& params, const TRect& clipRect,
                                                               const TRect& bounds)
    : Painter(painter), ViewParams(params) {
  SetBounds(bounds, clipRect);
}

// Bounds keeps the full cell while VisibleBounds is the part inside the clip. Bounds 0..100 with a
// clip of 0..60 give VisibleBounds 0..60, Visible and Clipped both true. Calculated is not touched
// here, so parts placed earlier stay as they are until that flag is cleared.
void TcxPivotGridCustomCellViewInfo::SetBounds(const TRect& bounds, const TRect& clipRect) {
  Bounds = bounds;
  if (!IntersectRectsOrEmpty(VisibleBounds, bounds, clipRect)) VisibleBounds = TRect(0, 0, 0, 0);
  Visible = !VisibleBounds.IsEmpty();
  Clipped = Visible && !(VisibleBounds == Bounds);
}

// Each bordered side takes one pixel: a 0,0,80,20 cell with right and bottom borders has the
// content 0,0,79,19.
TRect TcxPivotGridCustomCellViewInfo::ContentRect(const TRect& r, const TcxBorders& borders) {
  TRect c = r;
  if (borders.Contains(bLeft)) ++c.Left;
  if (borders.Contains(bTop)) ++c.Top;
  if (borders.Contains(bRight)) --c.Right;
  if (borders.Contains(bBottom)) --c.Bottom;
  return c;
}

// Reads the colours back from the canvas, so a handler can recolour a cell just by changing the
// brush or font colour and leave the drawing to Draw. Only the two colours are taken over; a
// different font or bitmap is not.
void TcxPivotGridCustomCellViewInfo::AfterCustomDraw(TcxCanvas* canvas) {
  ViewParams.Color = canvas->CurrentBrush()->Color();
  ViewParams.TextColor = canvas->CurrentFont()->Color();
}

// Must run before the handler and AfterCustomDraw. Otherwise the colours read back would be those
// left on the canvas by the cell painted before this one.
void TcxPivotGridCustomCellViewInfo::BeforeCustomDraw(TcxCanvas* canvas) {
  canvas->CurrentBrush()->SetStyle(bsSolid);
  canvas->SetBrushColor(ViewParams.Color);
  ApplyTextParams(canvas, ViewParams);
}

// Invisible cells are skipped, so their rectangles and text may be unset. The flag is raised only
// after Calculate returns, which means an exception leaves the cell to be calculated again next
// time.
void TcxPivotGridCustomCellViewInfo::CheckCalculated() {
  if (!Visible || Calculated) return;
  Calculate();
  Calculated = true;
}

void TcxPivotGridCustomCellViewInfo::Paint() { FillWithParams(Canvas, VisibleBounds, ViewParams); }

// Keeps later painting off the cell's visible part; the result tells whether there was such a
// part, which overrides use to exclude extra areas.
bool TcxPivotGridCustomCellViewInfo::ExcludeFromClipping(TcxCanvas* canvas) {
  if (Visible) canvas->ExcludeFromClip(VisibleBounds);
  return Visible;
}

// Calculates first because overrides go on to compare the point with button rectangles. On a miss
// HitCell keeps its earlier value.
bool TcxPivotGridCustomCellViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  CheckCalculated();
  bool hit = Visible && VisibleBounds.Contains(hitTest->HitPoint);
  if (hit) hitTest->HitCell = this;
  return hit;
}

void TcxPivotGridCustomCellViewInfo::HandedObjects(const TMarkHanded& mark) const { mark(Canvas); }

// The canvas is held only for the duration of the call, and the guard puts the previous one back
// even when painting throws.
void TcxPivotGridCustomCellViewInfo::Draw(TcxCanvas* canvas) {
  TcxCanvas* previous = Canvas;
  Canvas = canvas;
  Finally restore{[&] { Canvas = previous; }};
  CheckCalculated();
  Paint();
}

// ---- group-value headers ---------------------------------------------------------------------------

void TcxPivotGridHeaderCellViewInfo::HandedObjects(const TMarkHanded& mark) const {
  TcxPivotGridCustomCellViewInfo::HandedObjects(mark);
  mark(Images);
  if (Data) Data->HandedObjects(mark);
}

// Parts are cut from TextRect one after another, so their order fixes the layout: expand button on
// the left, then the sort mark on the right, then the image in what remains. With Bounds
// 0,0,100,20 and all four borders, TextRect starts as 3,3,97,17; a button of size 9 lands at
// 4,4,13,13 and the text then begins at 15.
void TcxPivotGridHeaderCellViewInfo::Calculate() {
  Borders = Painter->HeaderFrameSides(Neighbors);
  TextRect = GrowRect(ContentRect(Bounds, Borders), -2, -2);
  if (HasExpandButton) {
    int size = Painter->ExpandButtonExtent();
    ExpandButtonRect = ShiftedRect(RectFromPosSize(TextRect.Left, TextRect.Top, size, size), 1, 1);
    MarkClipped(Bounds.Right - 2 < ExpandButtonRect.Right + 2);
    TextRect.Left = ExpandButtonRect.Right + 2;
  }
  // This call is virtual: field headers use it to reserve room for their filter button before the
  // sort mark.
  CalculateSortMarkBounds();
  CalculateImageBounds();
  // A header scrolled partly out of view paints from its visible corner.
  Bounds.Left = VisibleBounds.Left;
  // This has to follow the placing of the parts, which are measured from the full header. Right
  // and Bottom stay unclipped, and CheckResizeEdge relies on that for the right edge. The full
  // left and top come back only when Bounds is assigned anew.
  Bounds.Top = VisibleBounds.Top;
}

// Places the mark at the right end of the remaining text area, centred vertically. With TextRect
// 3,3,97,17 and a mark of 8 by 6, the mark gets 89,7,97,13 and the text ends at 89.
void TcxPivotGridHeaderCellViewInfo::CalculateSortMarkBounds() {
  if (SortMark == 0) return;
  TPoint size = Painter->SortMarkAreaSize();
  SortMarkRect.Right = TextRect.Right;
  SortMarkRect.Top = (TextRect.Top + TextRect.Bottom - size.Y) / 2;
  SortMarkRect.Left = SortMarkRect.Right - size.X;
  SortMarkRect.Bottom = SortMarkRect.Top + size.Y;
  MarkClipped(SortMarkRect.Left < Bounds.Left);
  TextRect.Right = SortMarkRect.Left;
}

// Left and right images take their width from the text, with a gap of 3 or 1 pixels. A
// horizontally centred image leaves TextRect alone, so the text may run across it.
void TcxPivotGridHeaderCellViewInfo::CalculateImageBounds() {
  if (ImageIndex == -1 || !Images || ImageIndex >= Images->Count()) return;
  int w = Images->Width(), h = Images->Height();
  ImageRect = CenteredRect(TextRect, w, h);
  // Top alignment is the starting point, two pixels below the header's edge; the bottom and centre
  // cases further down override it.
  ImageRect = MoveRectTopTo(ImageRect, Bounds.Top + 2);
  if (ImageAlignHorz == taLeftJustify) {
    ImageRect = MoveRectLeftTo(ImageRect, TextRect.Left);
    TextRect.Left = ImageRect.Right + 3;
  } else if (ImageAlignHorz == taRightJustify) {
    ImageRect = MoveRectRightTo(ImageRect, TextRect.Right);
    TextRect.Right = ImageRect.Left - 1;
  }
  if (ImageAlignVert == vaBottom) ImageRect = MoveRectBottomTo(ImageRect, Bounds.Bottom - 2);
  else if (ImageAlignVert == vaCenter) ImageRect = MoveRectTopTo(ImageRect, (Bounds.Top + Bounds.Bottom - h) / 2);
  MarkClipped(!ContainsRect(Bounds, ImageRect));
}

// The result tells the painter's callback whether a bitmap was drawn; false means there was none
// to draw.
bool TcxPivotGridHeaderCellViewInfo::DrawBackgroundBitmap(TcxCanvas* canvas, const TRect& r) {
  if (!ViewParams.Bitmap || ViewParams.Bitmap->Empty()) return false;
  canvas->FillBackground(r, ViewParams.Bitmap);
  return true;
}

void TcxPivotGridHeaderCellViewInfo::Paint() {
  TcxCanvas* canvas = Canvas;
  // The painter is given an empty string because the caption is drawn below with the cell's own
  // font and colour. The button, mark and image follow, so they end up on top of the header
  // background.
  Painter->PaintHeader(canvas, Bounds, TextRect, Neighbors, Borders, State, AlignHorz, AlignVert, MultiLine,
                       ShowEndEllipsis, String(), ViewParams.Font, ViewParams.TextColor, ViewParams.Color,
                       [this](TcxCanvas* c, const TRect& r) { return DrawBackgroundBitmap(c, r); }, IsFieldHeader());
  if (!DisplayText.empty()) {
    // A clear brush keeps the text from filling its background over the header just painted; it is
    // made solid again for the drawing that follows.
    canvas->CurrentBrush()->SetStyle(bsClear);
    ApplyTextParams(canvas, ViewParams);
    canvas->OutputText(DisplayText, TextRect, CellTextFlags(AlignHorz, AlignVert, MultiLine, ShowEndEllipsis));
    canvas->CurrentBrush()->SetStyle(bsSolid);
  }
  if (HasExpandButton) Painter->PaintExpandButton(canvas, ExpandButtonRect, Expanded, clDefault);
  // SortMark is 0 for none, 1 for ascending and 2 for descending, so the last argument is true for
  // ascending.
  if (SortMark != 0) Painter->PaintSortMark(canvas, SortMarkRect, SortMark == 1);
  // The same conditions guard CalculateImageBounds, so ImageRect has been placed whenever this
  // draws.
  if (ImageIndex != -1 && Images && ImageIndex < Images->Count())
    canvas->DrawImageListItem(Images, ImageRect.Left, ImageRect.Top, ImageIndex, true);
}

// The grip reaches three pixels to both sides of the visible right edge: with the edge at 100, X
// from 97 to 103 matches. Part of it lies outside the cell.
void TcxPivotGridHeaderCellViewInfo::CheckResizeEdge(TcxPivotGridHitTest* hitTest) {
  if (!SizableObject || !Visible) return;
  const TPoint& p = hitTest->HitPoint;
  if (p.Y < VisibleBounds.Top || p.Y >= VisibleBounds.Bottom) return;
  if (p.X < VisibleBounds.Right - 3 || p.X > VisibleBounds.Right + 3) return;
  hitTest->ResizeObject = SizableObject;
  bool can = SizableObject->CanResize();
  // An object that refuses resizing clears the code again and is dropped from the hit test, so a
  // refusal leaves no resize target behind.
  hitTest->SetCode(HitResizeEdge, can);
  if (!can) hitTest->ResizeObject = nullptr;
  hitTest->ResizeStart = Bounds.Right;
}

bool TcxPivotGridHeaderCellViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  bool hit = TcxPivotGridCustomCellViewInfo::GetHitTest(hitTest);
  // Runs before the early return because a point just right of the header misses the cell but can
  // still be on its resize grip.
  CheckResizeEdge(hitTest);
  if (!hit) return false;
  hitTest->SetCode(HitGroupHeader, true);
  if (HasExpandButton && ExpandButtonRect.Contains(hitTest->HitPoint)) hitTest->SetCode(HitExpandButton, true);
  if (Data) hitTest->HitObject = Data->GetField();
  return true;
}

int TcxPivotGridHeaderCellViewInfo::TextWidth() {
  return ViewParams.Font ? MeasureTextWidthInFont(ViewParams.Font, DisplayText) : 0;
}

// Compares the text with the room left after the button, mark and image were taken out. Points up
// to the expand button's right edge are answered with false, since they are not over the text.
bool TcxPivotGridHeaderCellViewInfo::IsTextTruncated(const TPoint& p) {
  CheckCalculated();
  if (HasExpandButton && ExpandButtonRect.Right >= p.X) return false;
  return TextWidth() > TextRect.Width();
}

// ---- field headers ----------------------------------------------------------------------------------

TcxPivotGridFieldHeaderCellViewInfo::TcxPivotGridFieldHeaderCellViewInfo(TObject* owner) : Owner(owner) {}

// The state is stored even without a grid; a repaint is requested only for a visible header.
void TcxPivotGridFieldHeaderCellViewInfo::SetState(TcxButtonState state, TcxCustomPivotGrid* grid) {
  State = state;
  if (grid && Visible) grid->InvalidateRect(VisibleBounds);
}

void TcxPivotGridFieldHeaderCellViewInfo::HandedObjects(const TMarkHanded& mark) const {
  TcxPivotGridHeaderCellViewInfo::HandedObjects(mark);
  mark(Group);
  mark(Owner);
}

TcxPivotGridField* TcxPivotGridFieldHeaderCellViewInfo::Field() const {
  return dynamic_cast<TcxPivotGridField*>(Owner);
}

// The owner is either a field or the data field options object, and both provide this interface;
// with another kind of owner the result is null.
IcxPivotGridField* TcxPivotGridFieldHeaderCellViewInfo::FieldIntf() const {
  if (auto* f = dynamic_cast<TcxPivotGridField*>(Owner)) return f;
  return dynamic_cast<TcxPivotGridOptionsDataField*>(Owner);
}

// Puts the header back to a neutral state before reading its owner, so nothing from an earlier use
// carries over into the flags. It ends up invisible and uncalculated: SetBounds must follow before
// it can be placed, painted or hit.
void TcxPivotGridFieldHeaderCellViewInfo::InitFieldHeader(TcxCanvas* canvas, TcxCustomLookAndFeelPainterClass painter,
                                                          const TcxStyleParams& params) {
  Images = nullptr;
  ImageAlignHorz = taLeftJustify;
  ImageIndex = -1;
  Canvas = canvas;
  Painter = painter;
  ViewParams = params;
  Visible = false;
  Calculated = false;
  Clipped = false;
  SortMark = 0;
  State = cxbsNormal;
  FilterActive = false;
  FilterState = cxbsDisabled;
  AreaIndex = -1;
  HasExpandButton = false;
  Expanded = false;
  Group = nullptr;
  if (TcxPivotGridField* f = Field()) {
    TcxCustomPivotGrid* grid = f->PivotGrid();
    ImageAlignHorz = f->ImageAlign();
    ImageIndex = f->ImageIndex();
    Images = grid ? grid->FieldHeaderImages() : nullptr;
    Group = f->Group();
    // A button appears only if the group has a further field after this one and not all of the
    // following fields are hidden.
    HasExpandButton = Group && Group->NextField(f) && !Group->HasNoVisibleFieldAfter(f);
    Expanded = HasExpandButton && f->GroupExpanded();
    // A hidden field that belongs to a group shows the group's caption instead of its own.
    DisplayText = f->Visible() || !Group ? f->Caption() : TSharedString(Group->Caption());
    // Both the field and the grid have to allow filtering, and data fields get no filter.
    // Otherwise FilterState stays cxbsDisabled.
    if (grid && f->Options()->Filtering() && grid->OptionsCustomize()->Filtering() && f->Area() != faData) {
      FilterState = cxbsNormal;
      FilterActive = f->Filter()->IsActive();
    }
    if (grid && f->Options()->Sorting() && grid->OptionsCustomize()->Sorting() &&
        (f->Area() == faColumn || f->Area() == faRow))
      SortMark = f->SortOrder() == soDescending ? 2 : 1;
  } else if (auto* o = dynamic_cast<TcxPivotGridOptionsDataField*>(Owner)) {
    DisplayText = o->Caption();
  }
}

// The filter button takes the right end first, then the sort mark.
void TcxPivotGridFieldHeaderCellViewInfo::CalculateSortMarkBounds() {
  if (HasFilterButton()) {
    TPoint size = Painter->FilterDropDownButtonExtent();
    // The button is as tall as the text area; only its width comes from the painter. With
    // TextRect.Right at 97 and a width of 15 it spans 82 to 97, the text ends at 80, and a sort
    // mark 8 wide then takes 72 to 80.
    FilterButtonRect = TextRect;
    FilterButtonRect.Left = FilterButtonRect.Right - size.X;
    TextRect.Right = FilterButtonRect.Left - 2;
    MarkClipped(FilterButtonRect.Left < Bounds.Left);
  }
  TcxPivotGridHeaderCellViewInfo::CalculateSortMarkBounds();
}

// A line one pixel high and three wide that starts at the header's right edge, thus outside
// Bounds.
TRect TcxPivotGridFieldHeaderCellViewInfo::ConnectorRect() const {
  int y = (Bounds.Top + Bounds.Bottom) / 2;
  return TRect(Bounds.Right, y, Bounds.Right + 3, y + 1);
}

void TcxPivotGridFieldHeaderCellViewInfo::Paint() {
  TcxPivotGridHeaderCellViewInfo::Paint();
  if (HasFilterButton()) Painter->PaintFilterDropDownButton(Canvas, FilterButtonRect, FilterState, FilterActive);
  if (HasExpandButton && Expanded) Canvas->FillRectColor(ConnectorRect(), clBtnText);
  if (State == cxbsPressed) Painter->PaintHeaderBackground(Canvas, Bounds);
}

bool TcxPivotGridFieldHeaderCellViewInfo::ExcludeFromClipping(TcxCanvas* canvas) {
  bool visible = TcxPivotGridCustomCellViewInfo::ExcludeFromClipping(canvas);
  // The connector lies outside VisibleBounds and needs its own exclusion, or a background painted
  // later would cover it. The condition must match the one in Paint.
  if (visible && HasExpandButton && Expanded) canvas->ExcludeFromClip(ConnectorRect());
  return visible;
}

// The inherited test marks the point as a group header and may set another object; both are
// replaced here. HitObject can therefore be the data field options object as well as a field.
bool TcxPivotGridFieldHeaderCellViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  if (!TcxPivotGridHeaderCellViewInfo::GetHitTest(hitTest)) return false;
  hitTest->HitObject = Owner;
  hitTest->SetCode(HitGroupHeader, false);
  hitTest->SetCode(HitFieldHeader, true);
  if (HasFilterButton() && FilterButtonRect.Contains(hitTest->HitPoint)) hitTest->SetCode(HitFilterButton, true);
  return true;
}

bool TcxPivotGridFieldHeaderCellViewInfo::IsTextTruncated(const TPoint& p) {
  CheckCalculated();
  if (HasFilterButton() && p.X >= FilterButtonRect.Left) return false;
  return TcxPivotGridHeaderCellViewInfo::IsTextTruncated(p);
}

// Pressed and disabled headers keep their state. The result is true when either state changed:
// moving from the caption onto the filter button leaves State hot but turns FilterState from
// normal to hot, so it reports a change.
bool TcxPivotGridFieldHeaderCellViewInfo::UpdateHotTrackState(const TPoint& p) {
  if (State == cxbsPressed || State == cxbsDisabled) return false;
  TcxButtonState state = cxbsNormal, filter = HasFilterButton() ? cxbsNormal : cxbsDisabled;
  if (Visible && VisibleBounds.Contains(p)) {
    state = cxbsHot;
    if (HasFilterButton() && FilterButtonRect.Contains(p)) filter = cxbsHot;
  }
  bool changed = state != State || filter != FilterState;
  State = state;
  FilterState = filter;
  return changed;
}

// Adds up the room each part takes during placement. Text of 50, a sort mark of 8 and a filter
// button of 15 give 50 + 4 + 8 + 17 + 6 = 85. A left or right image adds its width plus 10 in
// place of the final 6; a centred one adds nothing, as it takes no room from the text.
int TcxPivotGridFieldHeaderCellViewInfo::BestWidth() {
  int w = ViewParams.Font ? MeasureTextWidthInFont(ViewParams.Font, DisplayText) : 0;
  if (!DisplayText.empty()) w += 4;
  if (SortMark != 0) w += Painter->SortMarkAreaSize().X;
  if (HasFilterButton()) w += Painter->FilterDropDownButtonExtent().X + 2;
  if (HasExpandButton) w += Painter->ExpandButtonExtent() + 4;
  bool image = ImageIndex != -1 && Images && ImageIndex < Images->Count() && ImageAlignHorz != taCenter;
  return w + (image ? Images->Width() + 10 : 6);
}

// Measures "Wg" so that the height covers both a capital and a descender and does not depend on
// the caption; 13 stands in when there is no font.
int TcxPivotGridFieldHeaderCellViewInfo::RequiredHeight() {
  int h = Painter->HeaderHeightForText(ViewParams.Font ? MeasureTextHeightInFont(ViewParams.Font, "Wg") : 13);
  if (SortMark != 0) h = std::max(h, int(Painter->SortMarkAreaSize().Y));
  if (FilterState == cxbsNormal) h = std::max(h, int(Painter->FilterDropDownButtonExtent().Y) + 4);
  return h;
}

// Paints the header at another place and in another state by moving it there for the duration of
// the call. The guard restores the geometry and state even if the handler throws, and clears
// Calculated because the parts were placed for r.
void TcxPivotGridFieldHeaderCellViewInfo::PaintTo(TcxCanvas* canvas, const TRect& r,
                                                  const TcxPivotGridFieldHeaderCustomDraw& customDraw,
                                                  TcxButtonState state) {
  TRect bounds = Bounds, visible = VisibleBounds;
  TcxButtonState oldState = State;
  bool wasVisible = Visible, wasClipped = Clipped;
  Finally restore{[&] {
    Bounds = bounds;
    VisibleBounds = visible;
    State = oldState;
    Visible = wasVisible;
    Clipped = wasClipped;
    Calculated = false;
  }};
  Bounds = VisibleBounds = r;
  Visible = !r.IsEmpty();
  Clipped = false;
  State = state;
  Calculated = false;
  BeforeCustomDraw(canvas);
  bool done = false;
  if (customDraw) customDraw(canvas, this, done);
  AfterCustomDraw(canvas);
  if (!done) Draw(canvas);
}

// ---- data cells -------------------------------------------------------------------------------------

void TcxPivotGridDataCellViewInfo::HandedObjects(const TMarkHanded& mark) const {
  TcxPivotGridCustomCellViewInfo::HandedObjects(mark);
  mark(dataField_);
  mark(customTotal_);
  if (row_) row_->HandedObjects(mark);
  if (column_) column_->HandedObjects(mark);
}

TcxPivotGridDataCellViewInfo::TcxPivotGridDataCellViewInfo(TcxPivotGridViewDataItem* row,
                                                           TcxPivotGridViewDataItem* column,
                                                           TcxPivotGridField* dataField)
    : row_(row), column_(column), dataField_(dataField) {}

TcxPivotGridDataCellViewInfo::TcxPivotGridDataCellViewInfo(TcxCustomLookAndFeelPainterClass painter,
                                                           const TcxStyleParams& params, const TRect& clipRect,
                                                           const TRect& bounds)
    : TcxPivotGridCustomCellViewInfo(painter, params, clipRect, bounds) {}

// Clears the results of the previous row and column so that Calculate starts afresh. The total
// flag is worked out at once and can be read before the cell is calculated.
void TcxPivotGridDataCellViewInfo::Init(TcxPivotGridViewDataItem* row, TcxPivotGridViewDataItem* column,
                                        TcxPivotGridField* dataField) {
  row_ = row;
  column_ = column;
  dataField_ = dataField;
  crossCell_ = nullptr;
  summary_ = nullptr;
  customTotal_ = nullptr;
  Calculated = false;
  isTotal_ = false;
  // A cell is a total if its row or column item, or one of their ancestors, is a total. The column
  // chain is walked only when the row chain has found none.
  for (auto* i = row_; i && !isTotal_; i = i->Parent()) isTotal_ = i->IsTotal();
  for (auto* i = column_; i && !isTotal_; i = i->Parent()) isTotal_ = i->IsTotal();
}

void TcxPivotGridDataCellViewInfo::Calculate() {
  // The text fills the cell inside its grid lines: a field's best fit (widest text + 2) is
  // measured against this rectangle.
  TextRect = ContentRect(Bounds, Borders);
  TcxPivotGridGroupItem* rowGroup = row_ ? row_->GetOwningGroupItem(dataField_) : nullptr;
  TcxPivotGridGroupItem* columnGroup = column_ ? column_->GetOwningGroupItem(dataField_) : nullptr;
  // Without a data field, a group on both axes and a valid summary index there is nothing to look
  // up, so the cell shows the placeholder and skips the display text event.
  if (!dataField_ || !rowGroup || !columnGroup || dataField_->SummaryIndex() < 0) {
    DisplayText = cxPivotGridResText("<No data to display>");
    return;
  }
  crossCell_ = rowGroup->GetCrossCell(columnGroup);
  // The crossing may be stored under either group, so the column side is tried when the row side
  // has none.
  if (!crossCell_) crossCell_ = columnGroup->GetCrossCell(rowGroup);
  summaryType_ = dataField_->SummaryType();
  // A custom total on the row takes precedence; the column is asked only if the row has none for
  // this summary type.
  if (!row_->FindCustomTotal(summaryType_, customTotal_)) column_->FindCustomTotal(summaryType_, customTotal_);
  int index = dataField_->SummaryIndex();
  summary_ = crossCell_ && index < crossCell_->SummaryCount() ? crossCell_->Summaries(index) : nullptr;
  if (summary_) {
    // Custom totals show the plain summary even when the field uses a variation; other cells of
    // such a field read the variation slot.
    bool plain = customTotal_ || dataField_->SummaryVariation() == svNone;
    value_ = summary_->Values(plain ? summaryType_ : cxPivotGridVariationSlot);
  } else {
    value_ = Null();
  }
  // Repeated here because a cell built with the row and column constructor has not gone through
  // Init.
  isTotal_ = false;
  for (auto* i = row_; i && !isTotal_; i = i->Parent()) isTotal_ = i->IsTotal();
  for (auto* i = column_; i && !isTotal_; i = i->Parent()) isTotal_ = i->IsTotal();
  // Comes last so that the field is handed a cell whose value, custom total and total flag are
  // already set.
  dataField_->DoGetDisplayText(this);
}

String TcxPivotGridDataCellViewInfo::GetDisplayFormat() {
  if (customTotal_) return customTotal_->DisplayFormat();
  return dataField_ ? dataField_->GetDisplayFormat() : String();
}

void TcxPivotGridDataCellViewInfo::Paint() {
  TcxCanvas* canvas = Canvas;
  // Fills the whole of Bounds, not just the visible part; for a partly visible cell
  // PaintWithCustomDraw has narrowed the clip beforehand.
  FillWithParams(canvas, Bounds, ViewParams);
  canvas->DrawFrameSides(Bounds, GridLineColor, 1, Borders);
  String text = DisplayText;
  canvas->CurrentBrush()->SetStyle(bsClear);
  ApplyTextParams(canvas, ViewParams);
  // A number cut off at the edge could be misread as another value, so all its characters become
  // '#': "12345" turns into "#####". This changes the local copy only, and DisplayText keeps the
  // real text.
  if (MarkNarrow && canvas->MeasureTextWidth(text) > TextRect.Width()) text = String(std::size_t(CharCount(text)), '#');
  canvas->OutputText(text, TextRect, ctfRight | ctfVCenter | ctfSingleLine);
  canvas->CurrentBrush()->SetStyle(bsSolid);
  TRect content = ContentRect(Bounds, Borders);
  if (FocusMark == 1) canvas->DrawFocusFrame(content);
  else if (FocusMark == 2) canvas->InvertFrame(content, 1);
}

bool TcxPivotGridDataCellViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  if (!TcxPivotGridCustomCellViewInfo::GetHitTest(hitTest)) return false;
  hitTest->SetCode(HitDataCell, true);
  return true;
}

// Uses DisplayText as it stands and does not calculate the cell, so CheckCalculated must have run
// before the width means anything.
int TcxPivotGridDataCellViewInfo::BestWidth() {
  return ViewParams.Font ? MeasureTextWidthInFont(ViewParams.Font, DisplayText) : 0;
}

bool TcxPivotGridDataCellViewInfo::IsTextTruncated(const TPoint&) {
  CheckCalculated();
  // The comparison is strict: text 50 wide in a cell of 52 with left and right borders has exactly
  // 50 pixels and is not truncated.
  return BestWidth() > TextRect.Width();
}

// ---- area backgrounds and the filter separator -----------------------------------------------------

void TcxPivotGridHeaderBackgroundCellViewInfo::Paint() {
  FillWithParams(Canvas, Bounds, ViewParams);
  if (!ShowText || DisplayText.empty()) return;
  ApplyTextParams(Canvas, ViewParams);
  Canvas->CurrentBrush()->SetStyle(bsClear);
  HDC dc = Canvas->DeviceContext();
  // The text goes straight to the device context, so colour and transparency are set there too.
  // ColorToRGB is needed because a system colour constant is not an RGB value.
  SetTextColor(dc, ColorToRGB(ViewParams.TextColor));
  SetBkMode(dc, TRANSPARENT);
  TRect r = Bounds;
  TextOutSimpleDC(dc, DisplayText, r, tofLeft | tofCenterVert | tofKeepTopInside | tofWordBreak, 0, 2, 2);
  Canvas->CurrentBrush()->SetStyle(bsSolid);
}

bool TcxPivotGridHeaderBackgroundCellViewInfo::GetHitTest(TcxPivotGridHitTest* hitTest) {
  if (!TcxPivotGridCustomCellViewInfo::GetHitTest(hitTest)) return false;
  hitTest->SetCode(HitHeaderArea, true);
  return true;
}

// TextColor serves as the fill of the middle part here. With Bounds 0..200 and an EndWidth of 10,
// the ends 0..10 and 190..200 get Color and 10..190 gets TextColor.
void TcxPivotGridFilterSeparatorCellViewInfo::Paint() {
  TRect r = Bounds;
  Canvas->FillRectColor(RectWithHorzRange(r, r.Left, r.Left + EndWidth), ViewParams.Color);
  Canvas->FillRectColor(RectWithHorzRange(r, r.Right - EndWidth, r.Right), ViewParams.Color);
  Canvas->FillRectColor(GrowRect(r, -EndWidth, 0), ViewParams.TextColor);
}

// ---- cell lists -------------------------------------------------------------------------------------

void TcxPivotGridCells::Clear() {
  // Only an owning list deletes its cells; otherwise the pointers are just dropped and the cells
  // live on elsewhere.
  if (owns_)
    for (auto* c : items_) delete c;
  items_.clear();
}

void TcxPivotGridCells::CheckCalculated() {
  for (auto* c : items_) c->CheckCalculated();
}

// The first cell in list order that reports a hit wins, and later ones are not asked. Headers
// passed over on the way may still have set the resize edge.
bool TcxPivotGridCells::GetHitTest(TcxPivotGridHitTest* hitTest) {
  for (auto* c : items_)
    if (c->GetHitTest(hitTest)) return true;
  return false;
}

void TcxPivotGridCells::ExcludeFromClipping(TcxCanvas* canvas) {
  for (auto* c : items_) c->ExcludeFromClipping(canvas);
}

// For each visible cell the order is fixed: load its colours, call the handler, read the colours
// back, then draw unless the handler set done. A handler can thus recolour a cell or replace its
// drawing entirely.
void TcxPivotGridCells::PaintWithCustomDraw(TcxCanvas* canvas, const TCustomDraw& customDraw) {
  for (auto* c : items_) {
    if (!c->Visible) continue;
    TcxRegion* saved = nullptr;
    if (c->Clipped) {
      saved = canvas->CopyClipRegion();
      canvas->IntersectClip(c->VisibleBounds);
    }
    // Runs at the end of each pass, also on an exception. Without it the narrowed clip would still
    // be in force for the next cells and cut them off.
    Finally restoreClip{[canvas, saved] {
      if (saved) canvas->ApplyClipRegion(saved);
    }};
    c->BeforeCustomDraw(canvas);
    bool done = false;
    if (customDraw) customDraw(canvas, c, done);
    c->AfterCustomDraw(canvas);
    if (!done) c->Draw(canvas);
  }
}

}  // namespace korvan
