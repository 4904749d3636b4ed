/*
 * Runs a grid drag with a picture that follows the mouse and two arrows that mark the drop place.
 * The base object reaches the view, its view info and its controller through the site that owns
 * the drag. The moving object paints the dragged cell or list row into a bitmap at the start, then
 * copies it straight onto the screen, keeping the covered pixels in a second bitmap so they can be
 * put back. Arrows go on before the image and come off after it, because the image's saved pixels
 * may contain parts of them.
 */
#include "grid/cxGridDragAndDrop.h"

#include <algorithm>
#include <memory>

#include "foundation/cxGraphics.h"
#include "grid/cxGridCustomizationForm.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomGridDragAndDropObject)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridMovingObject)

// ---- the base ----------------------------------------------------------------------------------

TcxGridSite* TcxCustomGridDragAndDropObject::Site() const { return dynamic_cast<TcxGridSite*>(OwnerControl()); }

// Null when the owner control is not a grid site; ViewInfo and Controller pass that null on, so
// callers test the result.
TcxCustomGridView* TcxCustomGridDragAndDropObject::GridView() const { return Site() ? Site()->GridView() : nullptr; }

TcxCustomGridViewInfo* TcxCustomGridDragAndDropObject::ViewInfo() const {
  return GridView() ? GridView()->ViewInfo() : nullptr;
}

TcxCustomGridController* TcxCustomGridDragAndDropObject::Controller() const {
  return GridView() ? GridView()->Controller() : nullptr;
}

TcxCustomGridDragAndDropObject* TcxCustomGridDragAndDropObject::InitDrag(const TPoint& p, TcxCustomGridHitTest*) {
  // Kept for the whole drag: GetDragImageHotSpot later measures the grab point from it.
  SourcePoint = p;
  return this;
}

void TcxCustomGridDragAndDropObject::FinishDrag(bool accepted) {
  TcxDragAndDropObject::FinishDrag(accepted);
  // Runs after the inherited finish, and only for an accepted drop; a cancelled drag leaves the
  // designer unnotified.
  if (accepted && Controller()) Controller()->NotifyDesignerModified();
}

// ---- the moving object -------------------------------------------------------------------------

namespace {
// The pieces of `r` outside `cut` (left, top, right, bottom strips; empty ones left out).
std::vector<TRect> StripsOutside(const TRect& r, const TRect& cut) {
  // The left and right strips take the full height of r, while top and bottom are limited to the
  // width of the cut, so no pixel falls in two strips. With r (0,0,10,10) and cut (3,2,13,12) the
  // result is (0,0,3,10) and (3,0,10,2).
  std::vector<TRect> strips;
  if (cut.Left > r.Left) strips.emplace_back(r.Left, r.Top, std::min(cut.Left, r.Right), r.Bottom);
  if (cut.Top > r.Top) strips.emplace_back(std::max(r.Left, cut.Left), r.Top, std::min(r.Right, cut.Right), std::min(cut.Top, r.Bottom));
  if (cut.Right < r.Right) strips.emplace_back(std::max(cut.Right, r.Left), r.Top, r.Right, r.Bottom);
  if (cut.Bottom < r.Bottom)
    strips.emplace_back(std::max(r.Left, cut.Left), std::max(cut.Bottom, r.Top), std::min(r.Right, cut.Right), r.Bottom);
  std::vector<TRect> result;
  for (const TRect& s : strips)
    if (s.Left < s.Right && s.Top < s.Bottom) result.push_back(s);
  return result;
}

TRect Shifted(const TRect& r, const TPoint& origin) {
  return TRect(r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y);
}
}  // namespace

TcxCustomGridMovingObject::TcxCustomGridMovingObject(TcxControl* control) : TcxCustomGridDragAndDropObject(control) {}

TcxCustomGridMovingObject::~TcxCustomGridMovingObject() = default;

TPoint TcxCustomGridMovingObject::GetDragImageHotSpot() {
  const TRect source = GetSourceItemBounds();
  // Needs the image already painted. An empty source would mean a division by zero in the scaling,
  // so the hot spot falls back to the image's corner.
  if (!dragImage_ || source.Width() <= 0 || source.Height() <= 0) return TPoint(0, 0);
  // Scales the grab point from source size to image size: 30 pixels into a source 200 wide gives
  // 30 on an image of equal width, but 15 on one 100 wide.
  return TPoint(MulDiv(SourcePoint.X - source.Left, dragImage_->Width(), source.Width()),
                MulDiv(SourcePoint.Y - source.Top, dragImage_->Height(), source.Height()));
}

TRect TcxCustomGridMovingObject::GetArrowAreaBounds() { return ViewInfo() ? ViewInfo()->ClientBounds() : TRect(); }

TRect TcxCustomGridMovingObject::GetArrowBounds(Integer index) {
  TRect d = CalculateDestinationPoints();
  const TRect area = GetArrowAreaBounds();
  // The upper limit is never below the lower one, even for an empty area, since std::clamp
  // requires ordered limits.
  auto clampX = [&](Integer x) { return std::clamp(x, area.Left, std::max(area.Left, area.Right - 1)); };
  auto clampY = [&](Integer y) { return std::clamp(y, area.Top, std::max(area.Top, area.Bottom - 1)); };
  TRect r;
  // Index 0 is the arrow above or left of the destination, index 1 the one below or right. For a
  // vertical pair with d.Left 40, d.Top 20 and d.Bottom 60, all inside the area, the rectangles
  // are (35,11,46,20) and (35,60,46,69).
  if (AreArrowsVertical()) {
    const Integer x = clampX(d.Left);
    r = index == 0 ? TRect(x - 5, clampY(d.Top) - 9, x + 6, clampY(d.Top))
                   : TRect(x - 5, clampY(d.Bottom), x + 6, clampY(d.Bottom) + 9);
  } else {
    const Integer y = clampY(d.Top);
    r = index == 0 ? TRect(clampX(d.Left) - 9, y - 5, clampX(d.Left), y + 6)
                   : TRect(clampX(d.Right), y - 5, clampX(d.Right) + 9, y + 6);
  }
  const TPoint origin = OwnerControl()->ClientToScreen(TPoint(0, 0));
  // Shifted subtracts its origin, so the negated one turns client coordinates into screen
  // coordinates.
  return Shifted(r, TPoint(-origin.X, -origin.Y));
}

TRect TcxCustomGridMovingObject::GetDragImageScreenBounds(const TPoint& screenPos) {
  const Integer w = dragImage_ ? dragImage_->Width() : 0, h = dragImage_ ? dragImage_->Height() : 0;
  return TRect(screenPos.X - hotSpot_.X, screenPos.Y - hotSpot_.Y, screenPos.X - hotSpot_.X + w,
               screenPos.Y - hotSpot_.Y + h);
}

TRect TcxCustomGridMovingObject::GetSourceItemBounds() {
  if (TcxCustomGridCellViewInfo* cell = GetSourceItemViewInfo()) return cell->Bounds;
  TcxCustomGridItemsListBox* list = IsDraggedFromCustomizationForm() ? GetCustomizationListBox() : nullptr;
  // Without a source cell the item is looked up in the customization list; if it is not there
  // either, the bounds are empty.
  const Integer index = list && SourceItem ? list->Items()->IndexOfObject(SourceItem.Get()) : -1;
  if (index == -1 || !Site()) return TRect();
  const TRect r = list->ItemRect(index);
  // List rows are converted through the screen into the site's client coordinates.
  const TPoint topLeft = Site()->ScreenToClient(list->ClientToScreen(r.TopLeft()));
  return TRect(topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height());
}

void TcxCustomGridMovingObject::PaintListItem(TcxCanvas* canvas, const TRect& r, TObject* item) {
  TcxCustomGridItemsListBox* list = GetCustomizationListBox();
  const Integer index = list ? list->Items()->IndexOfObject(item) : -1;
  if (index == -1) return;
  canvas->CurrentFont()->Assign(list->Font());
  list->PaintItem(canvas, r, index, false);
}

void TcxCustomGridMovingObject::PaintDragImage() {
  const TRect bounds = GetSourceItemBounds();
  // At least one pixel each way, so that empty source bounds still give a bitmap.
  dragImage_.reset(CreateSizedBitmap(std::max(1, bounds.Width()), std::max(1, bounds.Height())));
  if (TcxCustomGridCellViewInfo* cell = GetSourceItemViewInfo()) {
    TcxCanvas canvas(dragImage_->Canvas());
    canvas.PushDeviceState();
    // The cell paints at its own view position; moving the origin puts a cell at (200,50) on the
    // bitmap's (0,0).
    canvas.SetWindowOrigin(bounds.TopLeft());
    GridView()->HoldChanges([&] { cell->Paint(&canvas); });
    canvas.PopDeviceState();
  } else if (IsDraggedFromCustomizationForm()) {
    TcxCanvas canvas(dragImage_->Canvas());
    if (SourceItem) PaintListItem(&canvas, TRect(0, 0, dragImage_->Width(), dragImage_->Height()), SourceItem.Get());
  }
}

TCursor TcxCustomGridMovingObject::CursorFor(bool accepted) {
  if (accepted) return crArrow;
  return CanRemove() ? TCursor(crcxRemove) : TCursor(crcxNoDrop);
}

TPoint TcxCustomGridMovingObject::MouseScreenPos() { return OwnerControl()->ClientToScreen(LastPoint()); }

void TcxCustomGridMovingObject::StartDrag() {
  // The order matters: the save bitmap takes its size from the drag image, and the hot spot is
  // scaled to it.
  PaintDragImage();
  screenSave_.reset(CreateSizedBitmap(dragImage_->Width(), dragImage_->Height()));
  hotSpot_ = GetDragImageHotSpot();
  TcxCustomGridDragAndDropObject::StartDrag();
}

namespace {
// A screen canvas for one drawing step, freed after it: taking it brings the screen up to date
// with what the windows painted, so the pixels saved and drawn over are the current ones.
struct TTemporaryScreenCanvas {
  std::unique_ptr<TcxScreenCanvas> canvas{TcxScreenCanvas::CreateOnScreen()};
  HDC DC() const { return canvas->DeviceContext(); }
};
}  // namespace

void TcxCustomGridMovingObject::ShowImage() {
  // A second call must not get through, or the image itself would be saved as background.
  if (imageShown_ || !dragImage_) return;
  imagePos_ = MouseScreenPos();
  const TRect r = GetDragImageScreenBounds(imagePos_);
  TTemporaryScreenCanvas temporary;
  HDC screen = temporary.DC();
  BitBltRect(screenSave_->Canvas()->Handle(), screen, TRect(0, 0, r.Width(), r.Height()), SRCCOPY, r.TopLeft());
  BitBltRect(screen, dragImage_->Canvas()->Handle(), r, SRCCOPY, TPoint(0, 0));
  imageShown_ = true;
}

// The old place gets back only the pixels the new place does not cover, and only the pixels of
// the new place outside the old one are read from the screen.
void TcxCustomGridMovingObject::MoveImage() {
  const TPoint pos = MouseScreenPos();
  if (pos == imagePos_) return;
  const TRect oldRect = GetDragImageScreenBounds(imagePos_), newRect = GetDragImageScreenBounds(pos);
  TRect common(std::max(oldRect.Left, newRect.Left), std::max(oldRect.Top, newRect.Top),
               std::min(oldRect.Right, newRect.Right), std::min(oldRect.Bottom, newRect.Bottom));
  // With no overlap nothing can be reused, so a plain hide and show does the work.
  if (common.Left >= common.Right || common.Top >= common.Bottom) {
    HideImage();
    ShowImage();
    return;
  }
  TTemporaryScreenCanvas temporary;
  HDC screen = temporary.DC();
  HDC save = screenSave_->Canvas()->Handle();
  // Screen position becomes an offset in the save bitmap by subtracting the old corner.
  for (const TRect& s : StripsOutside(oldRect, newRect)) BitBltRect(screen, save, s, SRCCOPY, Shifted(s, oldRect.TopLeft()).TopLeft());
  TOwnedPtr<TBitmap> moved(CreateSizedBitmap(screenSave_->Width(), screenSave_->Height()));
  HDC m = moved->Canvas()->Handle();
  // The background under the overlap is taken from the old save, as the screen there still shows
  // the image. Moving a 50 by 20 image from (100,100) to (110,105) copies 40 by 15 pixels from
  // offset (10,5) to (0,0).
  BitBltRect(m, save, Shifted(common, newRect.TopLeft()), SRCCOPY, Shifted(common, oldRect.TopLeft()).TopLeft());
  // Must come before the image is drawn at its new place, while these strips still show the
  // background.
  for (const TRect& s : StripsOutside(newRect, oldRect)) BitBltRect(m, screen, Shifted(s, newRect.TopLeft()), SRCCOPY, s.TopLeft());
  screenSave_ = std::move(moved);
  BitBltRect(screen, dragImage_->Canvas()->Handle(), newRect, SRCCOPY, TPoint(0, 0));
  imagePos_ = pos;
}

void TcxCustomGridMovingObject::HideImage() {
  if (!imageShown_) return;
  const TRect r = GetDragImageScreenBounds(imagePos_);
  TTemporaryScreenCanvas temporary;
  BitBltRect(temporary.DC(), screenSave_->Canvas()->Handle(), r, SRCCOPY, TPoint(0, 0));
  imageShown_ = false;
}

void TcxCustomGridMovingObject::ShowArrows() {
  if (arrowsShown_ || !Accepted || !IsValidDestination()) return;
  // Two cells of 11 by 11, enough for an arrow of 11 by 9 or 9 by 11; the second starts at x 11.
  if (!arrowSave_) arrowSave_.reset(CreateSizedBitmap(22, 11));
  TTemporaryScreenCanvas temporary;
  HDC screen = temporary.DC();
  for (Integer i = 0; i < 2; ++i) {
    // The rectangles are remembered so that HideArrows restores the same places even if the
    // destination has changed since.
    arrowRects_[i] = GetArrowBounds(i);
    BitBltRect(arrowSave_->Canvas()->Handle(), screen, TRect(i * 11, 0, i * 11 + arrowRects_[i].Width(), arrowRects_[i].Height()),
               SRCCOPY, arrowRects_[i].TopLeft());
  }
  // Both arrows point at the destination's edge: the rectangle between their tips.
  const TRect& a = arrowRects_[0];
  const TRect& b = arrowRects_[1];
  if (AreArrowsVertical())
    DrawDragInsertionArrows(temporary.canvas.get(), TRect(a.Left + 5, a.Bottom, a.Left + 5, b.Top), 0, TColor(0x00FF00), clBlack);
  else
    DrawDragInsertionArrows(temporary.canvas.get(), TRect(a.Right, a.Top + 5, b.Left, a.Top + 5), 1, TColor(0x00FF00), clBlack);
  arrowsShown_ = true;
}

void TcxCustomGridMovingObject::HideArrows() {
  if (!arrowsShown_) return;
  TTemporaryScreenCanvas temporary;
  HDC screen = temporary.DC();
  for (Integer i = 0; i < 2; ++i) BitBltRect(screen, arrowSave_->Canvas()->Handle(), arrowRects_[i], SRCCOPY, TPoint(i * 11, 0));
  arrowsShown_ = false;
}

void TcxCustomGridMovingObject::ShowDragImages() {
  ShowArrows();
  ShowImage();
}

void TcxCustomGridMovingObject::HideDragImages() {
  // Reverse order of ShowDragImages: the image's saved pixels may hold arrow pixels, which
  // HideArrows then replaces.
  HideImage();
  HideArrows();
}

void TcxCustomGridMovingObject::DirtyToggled() {
  // Both pictures stay off the screen while the dirty state is set and return when it clears.
  if (DirtyState()) HideDragImages();
  else ShowDragImages();
}

void TcxCustomGridMovingObject::MoveDrag(const TPoint& p, bool& accepted) {
  // Stored before the inherited call, since ShowArrows reads it if the pictures are shown during
  // that call.
  Accepted = accepted;
  TcxCustomGridDragAndDropObject::MoveDrag(p, accepted);
  if (DirtyState()) return;
  // Only the image follows the mouse here; the arrows are redrawn only after a hide.
  if (imageShown_) MoveImage();
  else ShowDragImages();
}

void TcxCustomGridMovingObject::BeforeFinishDrag(bool accepted) {
  // Has to precede the resets below, because hiding copies the background out of the save bitmap.
  HideDragImages();
  TcxCustomGridDragAndDropObject::BeforeFinishDrag(accepted);
  dragImage_.reset();
  screenSave_.reset();
}

}  // namespace korvan
