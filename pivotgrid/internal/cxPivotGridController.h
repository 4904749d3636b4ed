// The pivot grid's input: the hit test, hot tracking, hints and the controller that turns mouse
// and keyboard input into sorting, expanding, selecting, scrolling and drags.
// Source: cxPivotGridController.cpp.
#pragma once

#include <cstdint>

#include "pivotgrid/cxPivotGridViewInfo.h"

namespace korvan {

// ---- hit test, hot tracking, hints, controller ------------------------------------------------------

enum TcxPivotGridHitCode : int {
  HitExpandButton = 1, HitDataCell = 2, HitFieldHeaderNoOwner = 3, HitFieldHeader = 4, HitHeaderArea = 5,
  HitFilterButton = 6, HitGroupHeader = 7, HitResizeEdge = 8
};

class TcxPivotGridHitTest {
 public:
  explicit TcxPivotGridHitTest(TcxCustomPivotGrid* grid) : PivotGrid(grid) {}
  virtual ~TcxPivotGridHitTest() = default;
  void Clear();
  void Recalculate();
  bool HasCode(int code) const { return (HitCodes >> code) & 1u; }
  void SetCode(int code, bool value) {
    if (value) HitCodes |= (uint64_t(1) << code);
    else HitCodes &= ~(uint64_t(1) << code);
  }
  void SetHitPoint(const TPoint& p) {
    HitPoint = p;
    Recalculate();
  }
  TcxPivotGridGroupItem* GroupItem();
  // The field interface of a field header hit (nullptr otherwise).
  IcxPivotGridField* HitField();

  TObject* HitObject = nullptr;
  TcxPivotGridCustomCellViewInfo* HitCell = nullptr;
  TPoint HitPoint{0, 0};
  IcxPivotGridSizableObject* ResizeObject = nullptr;
  int ResizeStart = 0;
  uint64_t HitCodes = 0;
  TcxCustomPivotGrid* PivotGrid;
};

class TcxPivotGridController;

class TcxPivotGridHotTrackController {
 public:
  explicit TcxPivotGridHotTrackController(TcxPivotGridController* c) : Controller(c) {}
  virtual ~TcxPivotGridHotTrackController() = default;
  virtual void Clear() { HotCell = nullptr; }
  virtual void Update(TcxPivotGridCustomCellViewInfo* cell);
  TcxPivotGridCustomCellViewInfo* HotCell = nullptr;
  TcxPivotGridController* Controller;
};

class TcxPivotGridHintController : public IcxMouseTrackingCaller {
 public:
  explicit TcxPivotGridHintController(TcxPivotGridController* c);
  ~TcxPivotGridHintController() override;
  virtual bool CanShowHint(TRect& cellBounds, TRect& hintBounds);
  virtual void CheckHintWindow();
  virtual bool NeedShowHint();
  virtual void HideHint();
  virtual void ShowHint();
  void CheckHint();
  void MouseLeave() override { HideHint(); }
  // Forgets a cell that the view info freed.
  void ForgetCells() { LastHintCell = nullptr; }

  TRect HintRect{0, 0, 0, 0};
  TFreePtr<TcxTimer> HintTimer;
  TcxPivotGridCustomCellViewInfo* LastHintCell = nullptr;
  String HintText;
  bool Shown = false;
  THintWindow* HintWindow = nullptr;
  TcxPivotGridController* Controller;

 private:
  void TimerTick(TObject*);
};

class TcxPivotGridFilterPopup;

class TcxPivotGridController {
 public:
  explicit TcxPivotGridController(TcxCustomPivotGrid* grid);
  virtual ~TcxPivotGridController();
  // The field filter drop-down (cxPivotGridFilterPopup.h), owned by the grid, made on first use.
  virtual TcxPivotGridFilterPopup* CreateFilterPopup();
  TcxPivotGridFilterPopup* GetFilterPopup();
  virtual TcxPivotGridHintController* CreateHintController() { return new TcxPivotGridHintController(this); }
  virtual TcxPivotGridHotTrackController* CreateHotTrackController() { return new TcxPivotGridHotTrackController(this); }
  virtual TcxDragAndDropObjectClass GetDragAndDropObjectClass();
  virtual bool ProcessExpandButtonClick();
  virtual bool CanStartDrag(const TPoint& p);
  virtual void Clear();
  virtual void PreviewMouseDown() {}
  virtual void DblClick();
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseLeave();
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void UpdateHitTest();
  TCursor GetCursor(int x, int y);
  void SelectCell(int column, int row, TShiftState shift);
  void MoveFocus(int dx, int dy, TShiftState shift);
  void CheckAutoScroll(int x, int y);
  // Clears every reference to the cells of the last layout (a relayout frees them).
  void ResetCells();
  // Takes the pressed field (the drag object owns it from then on).
  IcxPivotGridField* TakePressedField() {
    IcxPivotGridField* f = PressedField;
    PressedField = nullptr;
    return f;
  }

  TcxCustomPivotGrid* PivotGrid;
  TOwnedPtr<TcxPivotGridHintController> HintController;
  TOwnedPtr<TcxPivotGridHotTrackController> HotTrackController;
  TFreePtr<TcxTimer> ScrollTimer;
  IcxPivotGridField* PressedField = nullptr;
  TcxPivotGridFilterPopup* FilterPopup = nullptr;
  // The filter drop-down closed on the left press on its own filter button: that press opens
  // nothing.
  bool FilterClosedOnButton = false;
  // A left press came for the grid while its filter drop-down was open (seen as it activated
  // the grid's form, before the drop-down closed on that activation).
  bool FilterPressWhileOpen = false;
  bool SelectingCells = false;

 private:
  void PressHeader(TShiftState shift);
  void ScrollTimerTick(TObject*);
};

}  // namespace korvan
