// The table view's controller: the horizontal position in pixels, header clicks that sort and
// group, keys of rows under column headers, column cell multi-selection and the scroll bars.
#pragma once

#include "grid/cxGridCustomTableController.h"
#include "gridviews/cxGridTableView.h"

namespace korvan {

class TcxCustomGridDragOpenInfo;

class TcxGridTableController : public TcxCustomGridTableController {
  KORVAN_CLASS(TcxGridTableController, TcxCustomGridTableController)

 public:
  explicit TcxGridTableController(TcxCustomGridView* v) : TcxCustomGridTableController(v) {}
  TcxGridTableView* TableGridView() const;
  TcxGridTableViewInfo* TableViewInfoOfView() const;
  // The horizontal scroll position in pixels, clamped to 0 ... data width - client width.
  Integer LeftPos() const { return leftPos_; }
  // The column the user is sizing (null when none).
  TcxGridColumn* SizingColumn = nullptr;
  // The column being sized and, unless it is the last visible one, the columns left of it.
  virtual bool IsColumnLeftOfSizing(const TcxGridColumn* column) const;
  void SetLeftPos(Integer value);
  // The column whose header is held down by the left button.
  TcxGridColumn* PressedColumn() const { return pressedColumn_; }
  void SetPressedColumn(TcxGridColumn* value);
  TcxGridColumn* FocusedColumn() const { return static_cast<TcxGridColumn*>(FocusedItem()); }
  // Column cell multi-selection: the columns whose cell-selection flag is set.
  Integer GetSelectedColumnCount() const;
  TcxGridColumn* GetSelectedColumn(Integer index) const;
  void ClearColumnSelection();
  void SelectAllColumns() { SelectColumns(nullptr, nullptr); }
  void SelectColumns(TcxGridColumn* fromColumn, TcxGridColumn* toColumn);
  TcxGridColumn* CellSelectionAnchor() const { return cellSelectionAnchor_; }
  void SetCellSelectionAnchor(TcxGridColumn* value) { cellSelectionAnchor_ = value; }
  virtual bool IsCellMultiSelect() const;
  // Shows every grouped column and clears the grouping.
  void UngroupAll();
  // A header click: sorts by the column (Shift adds, Ctrl removes), grouping with GroupBySorting.
  void ProcessHeaderClick(TcxGridColumn* column, TShiftState shift);
  void ItemRemoved(TcxCustomGridTableItem* item) override;
  // 1 left, 2 right (LeftPos by 10 pixels), 3 up, 4 down (one record).
  void ScrollData(Integer direction) override;
  bool CanScrollData(Integer direction) override;
  // The auto-scroll direction near the edges of the scroll areas (0 none).
  Integer GetDragScrollDirection(Integer x, Integer y) override;
  // While a column header is dragged: the automatic scrolling turns left or right near the ends
  // of the area that scrolls sideways, and stops elsewhere.
  void CheckDragScrollingHorz(const TPoint& p) override;

  void CheckCoordinates() override;
  void CancelMode() override;
  Integer GetMouseWheelScrollingKind() override { return 2; }
  bool CanHideBothScrollBars(TScrollBarKind kind) override { return kind == sbHorizontal; }
  void InitScrollBarsParameters() override;
  bool AllRecordsFit() override;
  void Scroll(TScrollBarKind kind, TScrollCode code, Integer& pos) override;
  void EndDragAndDrop(bool accepted) override;
  // A drag held over a master row's detail tab opens that tab after the grid's wait.
  TcxCustomGridDragOpenInfo* GetDragOpenInfo(TcxCustomGridHitTest* hitTest) override;
  // The customization form and the columns quick customization popup of the table view.
  TClass GetCustomizationFormClass() override;
  TClass GetItemsCustomizationPopupClass() override;
  void AdjustCustomizationFormBounds(TRect& bounds) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void HandleKeyDown(Word& key, TShiftState shift) override;
  bool CanAppend() override;
  // The new item row cannot be deleted.
  bool CanDelete(bool checkOptions) override;
  // A view that loses the focus unfocuses its new item row first.
  void FocusLost() override;
  bool IsNewItemRowFocused() const;
  void FocusedItemChanged(TcxCustomGridTableItem* prevItem) override;
  void ClearSelection() override;
  void MakeItemVisible(TcxCustomGridTableItem* item) override;
  void SelectAll() override;
  virtual void LeftPosChanged();
  // The drag object of a column header (the moving step fills the table's).
  virtual TcxDragAndDropObjectClass GetColumnHeaderMovingObjectClass();
  // Column cell multi-selection through the record selection of clicks and keys.
  void KeyDown(Word& key, TShiftState shift) override;
  bool CanPostponeRecordSelection() override;
  bool IsSelectionClick(TcxCustomGridHitTest* hitTest, TShiftState shift) override;
  void DoNormalSelection(TcxCustomGridHitTest* hitTest = nullptr) override;
  void DoRangeSelection(bool clearOthers, TcxCustomGridHitTest* hitTest = nullptr) override;
  void SelectFocusedRecordOnly() override;
  bool IsKeyForController(Word key, TShiftState shift, bool focusedRowChanged) override;
  void DoKeyboardSelection(Word key, TShiftState shift) override;
  bool CanAddRangeToSelection() override { return !IsCellMultiSelect(); }
  bool CanToggleRecordSelection() override { return !IsCellMultiSelect(); }
  virtual bool CanChangeColumnSelectionOnKey(TcxGridColumn* prevFocusedColumn);
  virtual void SelectColumnsOnKey(Word key, TShiftState shift);
  // Paging and pulling the focus beyond the edges (1 left, 2 right, 3 up, 4 down).
  void ShowNextPage() override;
  void ShowPrevPage() override;
  void DoPullFocusingScrolling(Integer direction) override;
  bool GetPullFocusingScrollingDirection(Integer x, Integer y, Integer& direction) override;
  bool SupportsPullFocusing() override;
  // The detail of the last master row is cut off: the view may scroll one record further.
  virtual bool IsLastDetailPartlyVisible(bool allRows);
  Integer GetMaxTopRecordIndex() override;
  Integer GetScrollBarRecordCount() override;

 private:
  Integer leftPos_ = 0;
  TcxGridColumn* pressedColumn_ = nullptr;
  TcxGridColumn* cellSelectionAnchor_ = nullptr;
  TPoint pressPos_;
};

}  // namespace korvan
