// The view data: the row and column trees flattened into header items (with totals and the
// data items of several data fields), the first visible row and column, the selection and the
// text of a data cell. Source: cxPivotGridViewData.cpp.
#pragma once

#include <unordered_map>
#include <vector>

#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "rtl/StdParts.h"

namespace korvan {

// ---- view data ----------------------------------------------------------------------------------

class TcxPivotGridViewDataItem {
 public:
  TcxPivotGridViewDataItem(TcxPivotGridViewDataItem* parent, TcxPivotGridGroupItem* groupItem);
  virtual ~TcxPivotGridViewDataItem();
  virtual TcxPivotGridField* GetField() { return groupItem_ ? groupItem_->Field() : nullptr; }
  virtual bool IsTotal() { return false; }
  virtual int GetSize();
  virtual String GetDisplayText();

  TcxPivotGridViewDataItem* AddChild(TcxPivotGridGroupItem* groupItem);
  TcxPivotGridViewDataItem* AddTotal(TcxPivotGridGroupItem* groupItem, int totalIndex);
  void ClearItems();
  int ItemCount() const { return int(items_.size()); }
  TcxPivotGridViewDataItem* Items(int i) const { return items_.at(std::size_t(i)); }
  bool HasChildren() const { return !items_.empty(); }
  bool IsExpandable();
  bool IsExpanded();
  bool IsGrandTotal();
  int Level() const;
  TcxPivotGridViewDataItem* NextLeaf();
  TcxPivotGridViewDataItem* PreviousLeaf();
  TcxPivotGridGroupItem* GetOwningGroupItem(TcxPivotGridField*& dataField);
  // The widest header of a field's items in this subtree (best fit).
  int GetBestWidth(TcxPivotGridField* field, bool includeTotals);
  bool FindCustomTotal(TcxPivotGridSummaryType& summaryType, TcxPivotGridCustomTotal*& customTotal);

  // The field of the item's group, kept whole for a handler the item is handed (TEvent).
  void HandedObjects(const TMarkHanded& mark) const;

  int Index() const { return index_; }
  bool IsDataItem() const { return isDataItem_; }
  TcxPivotGridGroupItem* GroupItem() const { return groupItem_; }
  TcxPivotGridViewDataItem* Parent() const { return parent_; }
  int LeafIndex() const { return leafIndex_; }

 protected:
  friend class TcxPivotGridItemsProducer;
  friend class TcxPivotGridViewData;
  int index_ = 0;
  bool isDataItem_ = false;
  std::vector<TcxPivotGridViewDataItem*> items_;
  TcxPivotGridGroupItem* groupItem_;
  TcxPivotGridViewDataItem* parent_;
  int leafIndex_ = -1;
};

class TcxPivotGridViewDataTotalItem : public TcxPivotGridViewDataItem {
 public:
  using TcxPivotGridViewDataItem::TcxPivotGridViewDataItem;
  bool IsTotal() override { return true; }
  String GetDisplayText() override;
  TcxPivotGridCustomTotal* CustomTotal() const { return customTotal_; }

 private:
  friend class TcxPivotGridViewDataItem;
  TcxPivotGridCustomTotal* customTotal_ = nullptr;
};

// The flattened trees, the scroll position and the selection of the data cells.
class TcxPivotGridViewData {
 public:
  explicit TcxPivotGridViewData(TcxCustomPivotGrid* grid);
  virtual ~TcxPivotGridViewData();

  virtual bool Scroll(TScrollCode code, TcxPivotGridViewDataItem* firstItem, int& position, int trackPosition,
                      int areaSize, int maxPosition, int pageSize);
  void Calculate();
  TcxPivotGridViewDataItem* ColumnItem(int i) const;
  TcxPivotGridViewDataItem* RowItem(int i) const;
  String CellText(int row, int column);
  // The widest data cell text of a field, and of every field in one pass (best fit).
  int GetDataCellsBestWidth(TcxPivotGridField* field);
  void GetDataCellsBestWidths(std::unordered_map<TcxPivotGridField*, int>& widths);
  bool ScrollColumns(TScrollCode code, int& position);
  bool ScrollRows(TScrollCode code, int& position);
  void SetTopRow(int v);
  void SetLeftColumn(int v);
  void PageRows(bool down);
  bool MakeSelectionVisible();
  void SetSelection(const TRect& r);
  TRect NormalizedSelection() const;

  int ColumnCount() const { return columnCount_; }
  int RowCount() const { return rowCount_; }
  int LeftColumn() const { return leftColumn_; }
  int TopRow() const { return topRow_; }
  TcxPivotGridViewDataItem* ColumnRoot() const { return columnRoot_.get(); }
  TcxPivotGridViewDataItem* RowRoot() const { return rowRoot_.get(); }
  const TRect& Selection() const { return selection_; }
  int VisibleColumnCount = 1;
  int VisibleRowCount = 1;
  // The size in pixels of the data area (set by the view info), for page-up scrolling.
  int DataAreaWidth = 0;
  int DataAreaHeight = 0;
  bool ExpandAllColumns = false;
  bool ExpandAllRows = false;
  // The first visible row and column as the layout found them (no relayout).
  void StoreTopRow(int v) { topRow_ = v; }
  void StoreLeftColumn(int v) { leftColumn_ = v; }

 private:
  void Normalize(TRect& r) const;
  TcxCustomPivotGrid* grid_;
  int columnCount_ = 0, leftColumn_ = 0, rowCount_ = 0, topRow_ = 0;
  TOwnedPtr<TcxPivotGridViewDataItem> columnRoot_, rowRoot_;
  std::vector<TcxPivotGridViewDataItem*> columnLeaves_, rowLeaves_;
  TRect selection_{0, 0, 0, 0};
};

}  // namespace korvan
