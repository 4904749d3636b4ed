// Field drag and drop and header resizing of the pivot grid. The dragged header's picture and
// the insert arrows are drawn on the screen (over every window of the program); the pixels
// they cover are saved first and put back, so nothing is repainted while dragging.
#include <algorithm>
#include <cmath>
#include <memory>

#include "pivotgrid/cxPivotGridCustomization.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "rtl/Finally.h"

namespace korvan {

// Carries out two mouse drags over the pivot grid: moving a vertical line that sets a new width,
// and moving a half-transparent header picture that puts a field in another place or hides it.
// StartDrag gathers bounds and bitmaps, MoveDrag redraws at the new point, and BeforeFinishDrag
// takes the drawing off. The width is set there, while a field's move or hiding is just noted
// there and carried out in FinishDrag. In a field drag the picture lies above the insert arrows,
// so it must come off before them and go back after them; otherwise its saved pixels would hold
// stale arrows.
KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomDragDropObject)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridResizingObject)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridDragAndDropObject)

TcxCustomPivotGrid* TcxPivotGridCustomDragDropObject::PivotGrid() {
  // The cast is unchecked, so these objects may be created for a pivot grid and nothing else.
  return static_cast<TcxCustomPivotGrid*>(OwnerControl());
}

// ---- resizing ------------------------------------------------------------------------------------------

TCursor TcxPivotGridResizingObject::CursorFor(bool) { return crcxHorzSize; }

TRect TcxPivotGridResizingObject::LineRect() const {
  int delta = CurrentX - StartX;
  // The edge is clamped to the bounds and the line straddles it by a pixel on either side. With
  // bounds 100 to 500, an edge at 200 and the mouse moved 150 left, 50 becomes 100 and the line
  // covers 99 to 101.
  int x = std::min(std::max(LineBounds.Left, ResizeStart + delta), LineBounds.Right) - 1;
  return TRect(x, LineBounds.Top, x + 2, LineBounds.Bottom);
}

// Works as a pair: the erasing call must see the same CurrentX and LineBounds as the drawing one,
// and lineShown_ tells the callers which of the two comes next.
void TcxPivotGridResizingObject::DirtyToggled() {
  // Inverting draws the line and inverting again erases it.
  if (TcxCanvas* c = PivotGrid()->Canvas()) c->InvertArea(LineRect());
}

void TcxPivotGridResizingObject::StartDrag() {
  TcxCustomPivotGrid* grid = PivotGrid();
  TcxPivotGridViewInfo* vi = grid->ViewInfo();
  TcxPivotGridHitTest* ht = grid->HitTest();
  TPoint p = LastPoint();
  LineBounds = vi->RowHeadersBounds;
  LineBounds.Right = vi->Bounds.Right;
  // With the pointer at or above the top of the row headers, the line also spans the column side:
  // it starts one row height above the bottom of the column headers.
  if (vi->RowHeadersBounds.Top >= p.Y) {
    LineBounds.Left = vi->ColumnHeadersBounds.Left;
    LineBounds.Top = vi->ColumnHeadersBounds.Bottom - vi->RowHeight();
  }
  StartX = CurrentX = p.X;
  ResizeObject = ht->ResizeObject;
  ResizeStart = ht->ResizeStart;
  EdgeOffset = ResizeStart - StartX;
  // The line stops where the object would reach its minimum width. With the edge at 300, an actual
  // width of 80 and a minimum of 20, the left limit is 240, which is 60 to the left.
  if (ResizeObject) LineBounds.Left = ResizeStart + ResizeObject->GetMinWidth() - ResizeObject->GetActualWidth();
  lineShown_ = true;
  DirtyToggled();
}

void TcxPivotGridResizingObject::MoveDrag(const TPoint& p, bool& accepted) {
  accepted = true;
  // Purely vertical moves leave the line alone, as its place depends on X.
  if (p.X != CurrentX) {
    // The old line must be erased before CurrentX changes, since LineRect is computed from it;
    // afterwards the inversion would hit the new place and leave the old line standing.
    if (lineShown_) DirtyToggled();
    CurrentX = p.X;
    DirtyToggled();
    lineShown_ = true;
  }
  TcxDragAndDropObject::MoveDrag(p, accepted);
}

void TcxPivotGridResizingObject::BeforeFinishDrag(bool accepted) {
  // Erased while CurrentX and LineBounds still describe the drawn line, and before the width
  // changes the layout under it.
  if (lineShown_) DirtyToggled();
  lineShown_ = false;
  int delta = CurrentX - StartX;
  // A drag that ends where it began sets nothing, so an automatic width is not turned into a fixed
  // one by a mere click.
  if (accepted && delta != 0 && ResizeObject) {
    // Dragged past the minimum gives the minimum, never 0 (which would mean automatic).
    ResizeObject->SetWidth(std::max(ResizeObject->GetMinWidth(), ResizeObject->GetActualWidth() + delta));
    PivotGrid()->NotifyDesignerModified();
  }
  TcxDragAndDropObject::BeforeFinishDrag(accepted);
}

// ---- field drag ------------------------------------------------------------------------------------------

TcxPivotGridDragAndDropObject::TcxPivotGridDragAndDropObject(TcxControl* control)
    : TcxPivotGridCustomDragDropObject(control) {}

// A screen canvas for one step of the drag (a move, a hide, a show), freed after it: taking it
// brings the screen up to date with what the windows painted, and releasing it shows what was
// drawn. Steps inside a step share its canvas.
struct TcxPivotGridDragAndDropObject::TScreenStep {
  // The outermost step creates the canvas and publishes it in stepCanvas_. A nested one finds it
  // there and leaves its own pointer empty, which is how the destructor knows who must clear it.
  explicit TScreenStep(TcxPivotGridDragAndDropObject* o) : owner(o) {
    if (owner->stepCanvas_) return;
    own.reset(TcxScreenCanvas::CreateOnScreen());
    owner->stepCanvas_ = own.get();
  }
  ~TScreenStep() {
    // Runs before the member `own` frees the canvas, so stepCanvas_ does not outlive what it
    // points to.
    if (own) owner->stepCanvas_ = nullptr;
  }
  TcxScreenCanvas* Canvas() const { return owner->stepCanvas_; }
  HDC DC() const { return owner->stepCanvas_->DeviceContext(); }
  TcxPivotGridDragAndDropObject* owner;
  std::unique_ptr<TcxScreenCanvas> own;
};

TcxPivotGridDragAndDropObject::~TcxPivotGridDragAndDropObject() {
  // Freed with its control in the middle of the drag: the screen gets its pixels back.
  if (!ImageShown && !ArrowsShown) return;
  // One step around both hides makes them a single screen update.
  TScreenStep step(this);
  HideImage();
  HideArrows();
}

TPoint TcxPivotGridDragAndDropObject::ScreenPoint(const TPoint& p) {
  TcxCustomPivotGrid* grid = PivotGrid();
  // Without a window there is no client origin to convert from, so the point is returned
  // unchanged.
  return grid->HandleAllocated() ? grid->ClientToScreen(p) : p;
}

// The header that stands for the dragged item. For a field in a visible group it is that of the
// group's first field, because the group is dragged as a whole; an item that is no
// TcxPivotGridField, such as the "Data" header, gives its own.
TcxPivotGridFieldHeaderCellViewInfo* TcxPivotGridDragAndDropObject::Header() {
  if (!DragField) return nullptr;
  if (auto* f = dynamic_cast<TcxPivotGridField*>(DragFieldObject))
    if (f->Group() && f->Group()->Visible() && f->Group()->FieldCount() > 0) return f->Group()->Fields(0)->GetHeaderViewInfo();
  return DragField->GetHeaderViewInfo();
}

// The leading fields of the dragged field's group, up to the first one that is not shown. An empty
// list means there is no visible group run to drag, and callers then fall back to the single
// header.
std::vector<TcxPivotGridField*> TcxPivotGridDragAndDropObject::GroupMembers() {
  std::vector<TcxPivotGridField*> list;
  auto* f = dynamic_cast<TcxPivotGridField*>(DragFieldObject);
  if (!f || !f->Group() || !f->Group()->Visible()) return list;
  TcxPivotGridFieldGroup* g = f->Group();
  for (int i = 0; i < g->FieldCount(); ++i) {
    if (!g->Fields(i)->IsShownInView()) break;
    list.push_back(g->Fields(i));
  }
  return list;
}

TSize TcxPivotGridDragAndDropObject::GetDragImageSize() {
  // The size is computed once and kept for the drag: the bitmaps are made with it, and hiding the
  // picture must cover exactly the area that was saved.
  if (ImageSizeCalculated) return ImageSize;
  ImageSize = TSize(0, 0);
  std::vector<TcxPivotGridField*> members = GroupMembers();
  if (members.empty()) {
    if (TcxPivotGridFieldHeaderCellViewInfo* h = Header())
      ImageSize = TSize(h->Bounds.Width(), h->Bounds.Height());
  } else {
    for (std::size_t i = 0; i < members.size(); ++i) {
      TRect b = members[i]->GetHeaderViewInfo()->Bounds;
      // Neighbouring headers are 3 pixels apart: widths of 60, 50 and 40 give 60 + 53 + 43 = 156.
      ImageSize.cx += b.Width() + (i > 0 ? 3 : 0);
      ImageSize.cy = std::max(ImageSize.cy, b.Height());
    }
  }
  // Without a usable header the picture gets a width of 100 and the layout's header height, both
  // at least 1, so that the bitmaps are not empty.
  if (ImageSize.cx <= 0 || ImageSize.cy <= 0) {
    TcxPivotGridViewInfo* vi = PivotGrid()->ViewInfo();
    ImageSize = TSize(std::max(1, ImageSize.cx > 0 ? ImageSize.cx : 100), std::max(1, vi->HeaderHeight));
  }
  ImageSizeCalculated = true;
  return ImageSize;
}

// Paints the dragged header, or the group's headers side by side, into a new bitmap that the
// caller owns. It also fills GapColumns, which BlendImage reads.
TBitmap* TcxPivotGridDragAndDropObject::CreateDragImage() {
  TSize size = GetDragImageSize();
  TBitmap* image = CreateSizedBitmap(size.cx, size.cy, pf32bit);
  // One flag for each pixel column, set where the column lies between two headers.
  GapColumns.assign(std::size_t(size.cx), 0);
  TcxCanvas canvas(image->Canvas());
  TcxCustomPivotGrid* grid = PivotGrid();
  TcxPivotGridFieldHeaderCustomDraw draw = [grid](TcxCanvas* c, TcxPivotGridFieldHeaderCellViewInfo* cell, bool& done) {
    grid->DoCustomDrawFieldHeader(c, cell, done);
  };
  std::vector<TcxPivotGridField*> members = GroupMembers();
  if (members.empty()) {
    if (TcxPivotGridFieldHeaderCellViewInfo* h = Header()) h->PaintTo(&canvas, TRect(0, 0, size.cx, size.cy), draw, cxbsNormal);
    return image;
  }
  // Weak references, because the raw pointers in `members` cannot show that a handler has freed a
  // field.
  std::vector<TWeakRef<TcxPivotGridField>> held(members.begin(), members.end());
  int x = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // A header's custom-draw handler may have freed the fields after it, or the grid.
    if (!held[i] || held[i]->IsFreed() || grid->IsFreed()) break;
    TcxPivotGridFieldHeaderCellViewInfo* h = members[i]->GetHeaderViewInfo();
    int w = h->Bounds.Width();
    h->PaintTo(&canvas, TRect(x, 0, x + w, size.cy), draw, cxbsNormal);
    x += w;
    // After a first header 60 wide, columns 60 to 62 are flagged and the next header starts at 63.
    // The last header has no gap after it.
    if (i + 1 < members.size())
      for (int g = 0; g < 3 && x + g < size.cx; ++g) GapColumns[std::size_t(x + g)] = 1;
    x += 3;
  }
  return image;
}

void TcxPivotGridDragAndDropObject::StartDrag() {
  TcxCustomPivotGrid* grid = PivotGrid();
  DragField = grid->Controller()->TakePressedField();
  // Without a pressed field no bitmaps are made, and the later steps then draw and drop nothing.
  if (!DragField) return;
  // The same item seen as a TObject: FieldFreed compares it by identity, and the casts to
  // TcxPivotGridField start from it.
  DragFieldObject = dynamic_cast<TObject*>(DragField);
  DragImage.reset(CreateDragImage());
  // The image's header ran its custom-draw handler, which may have freed the field or the grid:
  // the drag goes on without a field, and without an image, then.
  if (!DragField || grid->IsFreed()) {
    DragImage.reset();
    return;
  }
  TSize size = GetDragImageSize();
  // ImageBackground keeps the screen pixels under the picture, and WorkImage takes the blend of
  // the two.
  ImageBackground.reset(CreateSizedBitmap(size.cx, size.cy, pf32bit));
  WorkImage.reset(CreateSizedBitmap(size.cx, size.cy, pf32bit));
  TPoint start = LastPoint();
  TcxPivotGridFieldHeaderCellViewInfo* h = Header();
  TPoint headerTopLeft = h && h->Visible ? h->Bounds.TopLeft() : TPoint(0, 0);
  // The offset from the pointer to the picture's corner, added to the pointer in MoveDrag. A
  // header at (100, 40) grabbed at (110, 45) gives (-10, -5), so the picture stays under the same
  // spot of the mouse.
  HotSpot = TPoint(headerTopLeft.X - start.X, headerTopLeft.Y - start.Y);
  // The header stays pressed while it is dragged.
  DragField->SetHeaderState(cxbsPressed);
}

// Ends the field's part in the drag while the mouse may still be down. Both field pointers are
// cleared together, and with DragField null the later steps neither draw, drop nor hide.
void TcxPivotGridDragAndDropObject::FieldFreed(TObject* field) {
  if (field != DragFieldObject) return;
  {
    TScreenStep step(this);
    HideImage();
    HideArrows();
  }
  imagePutAway_ = arrowsPutAway_ = false;
  DragField = nullptr;
  DragFieldObject = nullptr;
  HasDropArea = false;
  Accepted = false;
}

bool TcxPivotGridDragAndDropObject::IsOverCustomizationForm() {
  TcxPivotGridCustomization* c = PivotGrid()->Customization();
  if (!c || !c->Visible()) return false;
  TcxPivotGridCustomCustomizationForm* form = c->FormIfCreated();
  // The form's bounds are compared in screen coordinates, hence the conversion of the pointer.
  return form->BoundsRect().Contains(ScreenPoint(CurrentPoint()));
}

// A field dragged out of every drop area is hidden while the field list shows: anywhere with
// OptionsCustomize.Hiding, else only over the field list.
bool TcxPivotGridDragAndDropObject::CanRemove() {
  TcxCustomPivotGrid* grid = PivotGrid();
  if (!DragField || !grid->Customization() || !grid->Customization()->Visible() || !DragField->CanHide()) return false;
  return grid->OptionsCustomize()->Hiding() || IsOverCustomizationForm();
}

// The result tells whether the field may go there, while `area` is set even when it may not. A
// null `area` thus means the pointer is outside all drop areas.
bool TcxPivotGridDragAndDropObject::FindDropArea(const TPoint& p, TcxPivotGridDragDropAreaInfo*& area) {
  area = nullptr;
  for (auto& a : PivotGrid()->ViewInfo()->DropAreas)
    if (a->Bounds.Contains(p)) {
      area = a.get();
      break;
    }
  return area && DragField && DragField->IsAreaAllowed(area->Area);
}

// Tells whether a drop would leave the field where it is. A hidden field, or one from another
// area, is not at the same position whatever the index.
bool TcxPivotGridDragAndDropObject::IsSamePosition() {
  if (!DragField || !HasDropArea || !DragField->GetVisible()) return false;
  TcxPivotGridFieldHeaderCellViewInfo* h = DragField->GetHeaderViewInfo();
  if (!h || h->AreaIndex < 0 || h->Area != DropArea.Area) return false;
  std::vector<TcxPivotGridField*> members = GroupMembers();
  if (!members.empty()) {
    int start = members.front()->GetHeaderViewInfo()->AreaIndex;
    // The places before, inside and just after the group's own run change nothing: a run of 3
    // starting at index 2 covers insert positions 2 to 5.
    return DropArea.AreaIndex >= start && DropArea.AreaIndex <= start + int(members.size());
  }
  int d = DropArea.AreaIndex - h->AreaIndex;
  // Inserting before the field or right after it keeps its place: for a header at index 3 these
  // are positions 3 and 4.
  return d == 0 || d == 1 || DropArea.Field == DragFieldObject;
}

namespace {

// No field group may be split: the insert position must not fall inside another group's run.
bool GroupsAcceptPosition(TcxCustomPivotGrid* grid, TcxPivotGridFieldArea area, int index, TObject* dragged) {
  auto* draggedField = dynamic_cast<TcxPivotGridField*>(dragged);
  TcxPivotGridViewInfo* vi = grid->ViewInfo();
  for (int i = 0; i < vi->FieldHeaders.Count(); ++i) {
    auto* h = static_cast<TcxPivotGridFieldHeaderCellViewInfo*>(vi->FieldHeaders[i]);
    // A header at index 0 has nothing before it, so inserting there cannot split a group.
    if (h->Area != area || !h->Group || h->AreaIndex <= 0) continue;
    if (draggedField && draggedField->Group() == h->Group) continue;
    TcxPivotGridField* f = h->Field();
    // Before a group's first field is allowed, before a later one is not. For a group at indexes 2
    // to 4, positions 2 and 5 pass while 3 and 4 are refused.
    if (f && h->Group->IndexOf(f) > 0 && h->AreaIndex == index) return false;
  }
  return true;
}

}  // namespace

TCursor TcxPivotGridDragAndDropObject::CursorFor(bool accepted) {
  bool remove = CanRemove();
  // Over the field list a field that can be hidden gets the normal arrow, as over a drop area that
  // accepts it; elsewhere the remove cursor announces the hiding.
  if (accepted || (remove && IsOverCustomizationForm())) return crArrow;
  return remove ? crcxRemove : crcxNoDrop;
}

void TcxPivotGridDragAndDropObject::BlendImage() {
  TRGBColors image, background;
  ReadBitmapPixels(DragImage.get(), true, image);
  ReadBitmapPixels(ImageBackground.get(), true, background);
  int w = DragImage->Width(), h = DragImage->Height();
  int middle = h / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      bool gap = x < int(GapColumns.size()) && GapColumns[std::size_t(x)] && y != middle;
      // Gaps between headers show the plain background except in the middle row, which is blended
      // too and joins the headers with a thin line.
      if (gap) continue;
      TRGBQuadValue a = image[i], b = background[i], r = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        // The weights are 200/255 for the picture and 55/255 for the background and add up to 1. A
        // channel of 100 over 200 gives 78 + 43 = 121.
        long v = std::lround(((a >> shift) & 0xFF) * 0.7843137254901961) +
                 std::lround(((b >> shift) & 0xFF) * 0.21568627450980393);
        r |= TRGBQuadValue(std::min(255L, v)) << shift;
      }
      background[i] = r | 0xFF000000u;
    }
  // The blend goes to WorkImage, so ImageBackground keeps the untouched pixels that HideImage
  // needs.
  WriteBitmapPixels(WorkImage.get(), background, true);
}

void TcxPivotGridDragAndDropObject::ShowImage(const TPoint& pos) {
  if (!DragImage || ImageShown) return;
  TScreenStep step(this);
  HDC screen = step.DC();
  TSize size = GetDragImageSize();
  ImagePos = pos;
  TRect local(0, 0, size.cx, size.cy);
  // The screen is saved before the picture is drawn; the other way round, hiding would put the
  // picture itself back. Arrows already on the screen are saved as part of the background.
  BitBltRect(ImageBackground->Canvas()->Handle(), screen, local, SRCCOPY, pos);
  BlendImage();
  BitBltRect(screen, WorkImage->Canvas()->Handle(), RectFromPosSize(pos.X, pos.Y, size.cx, size.cy), SRCCOPY,
             TPoint(0, 0));
  ImageShown = true;
}

// Moves a shown picture to an overlapping place in one screen update: the old place gets its
// saved pixels back and the new place's pixels are saved, all in a buffer over both places.
void TcxPivotGridDragAndDropObject::MoveImage(const TPoint& pos) {
  TScreenStep step(this);
  HDC screen = step.DC();
  TSize size = GetDragImageSize();
  TRect oldRect = RectFromPosSize(ImagePos.X, ImagePos.Y, size.cx, size.cy);
  TRect newRect = RectFromPosSize(pos.X, pos.Y, size.cx, size.cy);
  // The rectangle around both places. A picture of 100 by 20 moved from (10, 10) to (15, 12) needs
  // a buffer of 105 by 22, whose coordinates are relative to this corner.
  TRect u(std::min(oldRect.Left, newRect.Left), std::min(oldRect.Top, newRect.Top),
          std::max(oldRect.Right, newRect.Right), std::max(oldRect.Bottom, newRect.Bottom));
  std::unique_ptr<TBitmap> buffer(CreateSizedBitmap(u.Width(), u.Height(), pf32bit));
  HDC b = buffer->Canvas()->Handle();
  BitBltRect(b, screen, TRect(0, 0, u.Width(), u.Height()), SRCCOPY, u.TopLeft());
  // First the buffer is rid of the picture at the old place. Only then may the new place be saved,
  // as the two overlap and the saved pixels would otherwise contain part of the picture.
  BitBltRect(b, ImageBackground->Canvas()->Handle(),
             RectFromPosSize(oldRect.Left - u.Left, oldRect.Top - u.Top, size.cx, size.cy), SRCCOPY, TPoint(0, 0));
  BitBltRect(ImageBackground->Canvas()->Handle(), b, TRect(0, 0, size.cx, size.cy), SRCCOPY,
             TPoint(newRect.Left - u.Left, newRect.Top - u.Top));
  // Must follow the save, since it blends with the new ImageBackground.
  BlendImage();
  BitBltRect(b, WorkImage->Canvas()->Handle(),
             RectFromPosSize(newRect.Left - u.Left, newRect.Top - u.Top, size.cx, size.cy), SRCCOPY, TPoint(0, 0));
  BitBltRect(screen, b, u, SRCCOPY, TPoint(0, 0));
  ImagePos = pos;
}

void TcxPivotGridDragAndDropObject::HideImage() {
  if (!ImageShown) return;
  TScreenStep step(this);
  HDC screen = step.DC();
  TSize size = GetDragImageSize();
  BitBltRect(screen, ImageBackground->Canvas()->Handle(), RectFromPosSize(ImagePos.X, ImagePos.Y, size.cx, size.cy),
             SRCCOPY, TPoint(0, 0));
  ImageShown = false;
}

void TcxPivotGridDragAndDropObject::ShowArrows(const TRect& mark) {
  TScreenStep step(this);
  HDC screen = step.DC();
  // One bitmap serves both arrows: rows 0 to 19 for the upper one, rows 20 to 39 for the lower
  // one.
  if (!ArrowsBackground) ArrowsBackground.reset(CreateSizedBitmap(20, 40, pf32bit));
  // Kept because HideArrows finds the pixels to put back from it, and DirtyToggled shows the
  // arrows again there.
  MarkBounds = mark;
  HDC bg = ArrowsBackground->Canvas()->Handle();
  BitBltRect(bg, screen, TRect(0, 0, 20, 20), SRCCOPY, TPoint(mark.Left - 10, mark.Top - 10));
  BitBltRect(bg, screen, TRect(0, 20, 20, 40), SRCCOPY, TPoint(mark.Left - 10, mark.Bottom));
  DrawDragInsertionArrows(step.Canvas(), mark, 0, PivotGrid()->OptionsView()->DropArrowColor(), clBtnText);
  ArrowsShown = true;
}

void TcxPivotGridDragAndDropObject::HideArrows() {
  if (!ArrowsShown) return;
  TScreenStep step(this);
  HDC screen = step.DC();
  HDC bg = ArrowsBackground->Canvas()->Handle();
  // Puts back 10 pixels to either side of the mark's left edge, in the 10 rows above the mark and,
  // below, the 10 rows under it. For a left of 200, a top of 50 and a bottom of 70, that is 190 to
  // 210 across, 40 to 50 and 70 to 80 down.
  BitBltRect(screen, bg, TRect(MarkBounds.Left - 10, MarkBounds.Top - 10, MarkBounds.Left + 10, MarkBounds.Top), SRCCOPY,
             TPoint(0, 0));
  BitBltRect(screen, bg, TRect(MarkBounds.Left - 10, MarkBounds.Bottom, MarkBounds.Left + 10, MarkBounds.Bottom + 10),
             SRCCOPY, TPoint(0, 20));
  ArrowsShown = false;
}

void TcxPivotGridDragAndDropObject::MoveDrag(const TPoint& p, bool& accepted) {
  TcxCustomPivotGrid* grid = PivotGrid();
  TcxPivotGridDragDropAreaInfo* area = nullptr;
  accepted = DragField && FindDropArea(p, area);
  // Noted even when the area refuses the field; whether a drop is allowed is kept apart, in
  // Accepted.
  HasDropArea = area != nullptr;
  if (area) DropArea = *area;
  // The field's own place counts as accepted, but it skips the group test and shows no arrows.
  bool same = accepted && IsSamePosition();
  if (accepted && !same) accepted = GroupsAcceptPosition(grid, DropArea.Area, DropArea.AreaIndex, DragFieldObject);
  TcxDragAndDropObject::MoveDrag(p, accepted);
  if (!DragField) {
    Accepted = false;
    return;
  }
  TPoint screenPoint = ScreenPoint(p);
  TPoint pos(screenPoint.X + HotSpot.X, screenPoint.Y + HotSpot.Y);
  // This move draws afresh, so what DirtyToggled had put away must not be shown again later.
  imagePutAway_ = arrowsPutAway_ = false;
  TScreenStep step(this);
  if (!ImageShown) {
    ShowImage(pos);
  } else if (!(pos == ImagePos)) {
    TSize size = GetDragImageSize();
    // Both distances must be below the size. For 100 by 20, a move of 30 across and 25 down does
    // not overlap, so the picture is hidden and shown anew instead of using a buffer over both
    // places.
    bool overlap = std::abs(pos.X - ImagePos.X) < size.cx && std::abs(pos.Y - ImagePos.Y) < size.cy;
    if (overlap) {
      MoveImage(pos);
    } else {
      HideImage();
      ShowImage(pos);
    }
  }
  if (!accepted || same) {
    if (ArrowsShown) {
      // The picture's saved pixels may include the arrows, so it comes off first and goes back
      // once they are gone.
      HideImage();
      HideArrows();
      ShowImage(pos);
    }
  } else {
    TRect mark = DropArea.MarkBounds;
    TPoint tl = ScreenPoint(mark.TopLeft()), br = ScreenPoint(mark.BottomRight());
    TRect screenMark(tl, br);
    // While the insert position stays the same, the arrows are left standing and just the picture
    // moves.
    if (!ArrowsShown || !(screenMark == MarkBounds)) {
      HideImage();
      HideArrows();
      ShowArrows(screenMark);
      ShowImage(pos);
    }
  }
  Accepted = accepted;
}

void TcxPivotGridDragAndDropObject::DropTo(TcxPivotGridFieldArea area, int index) {
  TcxCustomPivotGrid* grid = PivotGrid();
  if (!DragField) return;
  // Null for the "Data" header, which takes its own path below.
  auto* field = dynamic_cast<TcxPivotGridField*>(DragFieldObject);
  // The move rebuilds the grid, whose handlers may free the field or the grid.
  TInUse use(field);
  if (!IsSamePosition()) {
    PushHourglassCursor();
    Finally pop{[] { PopHourglassCursor(); }};
    if (!field) {
      // The "Data" header reports its move itself, after its own update bracket.
      DragField->SetAreaPosition(area, index);
      grid->NotifyDesignerModified();
      return;
    }
    grid->BeginUpdate();
    {
      // The update ends with this inner block, so the tests for a freed grid and field come after
      // the handlers it may run.
      Finally end{[&] { grid->EndUpdate(); }};
      field->SetAreaPosition(area, index);
    }
    if (grid->IsFreed()) return;
    grid->NotifyDesignerModified();
  }
  // Every drop is reported, one at the place it came from too: the handler may act on the
  // field's area whether or not it moved.
  grid->DoFieldPosChanged(field && !field->IsFreed() ? field : nullptr);
}

void TcxPivotGridDragAndDropObject::DirtyToggled() {
  if (!DragField) return;
  TScreenStep step(this);
  if (DirtyState()) {
    // Must be read before the hides, which reset both flags.
    imagePutAway_ = ImageShown;
    arrowsPutAway_ = ArrowsShown;
    HideImage();
    HideArrows();
    return;
  }
  // Arrows first, then the picture, so that the pixels saved under the picture include them.
  if (arrowsPutAway_) ShowArrows(MarkBounds);
  if (imagePutAway_) ShowImage(ImagePos);
  imagePutAway_ = arrowsPutAway_ = false;
}

void TcxPivotGridDragAndDropObject::BeforeFinishDrag(bool accepted) {
  {
    TScreenStep step(this);
    HideImage();
    HideArrows();
  }
  imagePutAway_ = arrowsPutAway_ = false;
  if (DragField) DragField->SetHeaderState(cxbsNormal);
  // A drop takes precedence over hiding, so at most one of the two is pending. Both are decided
  // here, and FinishDrag still checks DragField because the field may be freed in between.
  dropPending_ = accepted && Accepted && HasDropArea && DragField;
  hidePending_ = accepted && !dropPending_ && CanRemove();
  // Released after the hides above, which read the saved pixels from these bitmaps.
  DragImage.reset();
  ImageBackground.reset();
  WorkImage.reset();
  ArrowsBackground.reset();
  GapColumns.clear();
  TcxDragAndDropObject::BeforeFinishDrag(accepted);
}

// The drop comes last: a handler of the field's move may free the grid and with it this object.
void TcxPivotGridDragAndDropObject::FinishDrag(bool) {
  if (hidePending_ && DragField) {
    // Cleared before the field changes, so that a nested call would not hide it a second time.
    hidePending_ = false;
    // Hidden by dragging out: the whole field group when the field has one.
    auto* field = dynamic_cast<TcxPivotGridField*>(DragFieldObject);
    if (field && field->Group())
      field->Group()->SetVisible(false);
    else
      DragField->SetVisible(false);
    PivotGrid()->NotifyDesignerModified();
  }
  if (!dropPending_) return;
  dropPending_ = false;
  DropTo(DropArea.Area, DropArea.AreaIndex);
}

}  // namespace korvan
