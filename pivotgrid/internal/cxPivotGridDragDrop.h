// Resizing a header and dragging a field header between the areas (or out of them, to hide it).
// Source: cxPivotGridDragDrop.cpp.
#pragma once

#include <vector>

#include "pivotgrid/cxPivotGridViewInfo.h"

namespace korvan {

// ---- drag and drop -----------------------------------------------------------------------------------

class TcxPivotGridCustomDragDropObject : public TcxDragAndDropObject {
  KORVAN_CLASS(TcxPivotGridCustomDragDropObject, TcxDragAndDropObject)
 public:
  explicit TcxPivotGridCustomDragDropObject(TcxControl* control) : TcxDragAndDropObject(control) {}
  virtual TcxCustomPivotGrid* PivotGrid();
};

// Resizing a header by its right edge: an inverted 2-pixel line follows the pointer.
class TcxPivotGridResizingObject : public TcxPivotGridCustomDragDropObject {
  KORVAN_CLASS(TcxPivotGridResizingObject, TcxPivotGridCustomDragDropObject)
 public:
  explicit TcxPivotGridResizingObject(TcxControl* control) : TcxPivotGridCustomDragDropObject(control) {}
  void DirtyToggled() override;
  TCursor CursorFor(bool) override;
  bool StartsImmediately() override { return true; }
  void StartDrag() override;
  void MoveDrag(const TPoint& p, bool& accepted) override;
  void BeforeFinishDrag(bool accepted) override;
  TRect LineRect() const;

  int CurrentX = 0, StartX = 0, EdgeOffset = 0;
  TRect LineBounds{0, 0, 0, 0};
  IcxPivotGridSizableObject* ResizeObject = nullptr;
  int ResizeStart = 0;

 private:
  bool lineShown_ = false;
};

// Dragging a field header: a blended picture of the header follows the pointer on the screen
// and two arrows mark the insert position; what they cover is saved and put back.
class TcxPivotGridDragAndDropObject : public TcxPivotGridCustomDragDropObject {
  KORVAN_CLASS(TcxPivotGridDragAndDropObject, TcxPivotGridCustomDragDropObject)
 public:
  // Made from its class by the field list (the class its form names).
  using CreateArgType = TcxControl*;
  explicit TcxPivotGridDragAndDropObject(TcxControl* control);
  ~TcxPivotGridDragAndDropObject() override;
  virtual bool CanRemove();
  virtual bool FindDropArea(const TPoint& p, TcxPivotGridDragDropAreaInfo*& area);
  virtual TBitmap* CreateDragImage();
  virtual void DropTo(TcxPivotGridFieldArea area, int index);
  virtual TSize GetDragImageSize();
  virtual bool IsSamePosition();
  TCursor CursorFor(bool accepted) override;
  // Dirty (the grid is about to paint under the picture and the arrows): they are put away;
  // clean again (the grid's new pixels are out): they are drawn where they were.
  void DirtyToggled() override;
  void StartDrag() override;
  void MoveDrag(const TPoint& p, bool& accepted) override;
  void BeforeFinishDrag(bool accepted) override;
  void FinishDrag(bool accepted) override;
  // The drag field's owner was freed: the drag goes on without it and drops nothing.
  void FieldFreed(TObject* field);

  IcxPivotGridField* DragField = nullptr;
  TObject* DragFieldObject = nullptr;
  bool Accepted = false;
  TRect MarkBounds{0, 0, 0, 0};
  bool ImageShown = false, ArrowsShown = false;
  TOwnedPtr<TBitmap> ArrowsBackground, DragImage, ImageBackground, WorkImage;
  TcxPivotGridDragDropAreaInfo DropArea;
  bool HasDropArea = false;
  TSize ImageSize{0, 0};
  bool ImageSizeCalculated = false;
  std::vector<Byte> GapColumns;
  TPoint HotSpot{0, 0};
  TPoint ImagePos{0, 0};

 protected:
  // The pointer in the grid's client coordinates (a drag from the field list converts it).
  virtual TPoint CurrentPoint() { return LastPoint(); }

 private:
  bool dropPending_ = false, hidePending_ = false;
  // The screen canvas of the current step (see TScreenStep in the source).
  TcxScreenCanvas* stepCanvas_ = nullptr;
  // What the grid's paint put away (drawn again at the same places after it).
  bool imagePutAway_ = false, arrowsPutAway_ = false;
  struct TScreenStep;
  bool IsOverCustomizationForm();
  TcxPivotGridFieldHeaderCellViewInfo* Header();
  std::vector<TcxPivotGridField*> GroupMembers();
  void ShowImage(const TPoint& pos);
  void MoveImage(const TPoint& pos);
  void HideImage();
  void BlendImage();
  void ShowArrows(const TRect& mark);
  void HideArrows();
  TPoint ScreenPoint(const TPoint& p);
};

}  // namespace korvan
