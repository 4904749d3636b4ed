// The grid's data controllers: items are the grid's fields, every update reaches the grid.
#pragma once

#include "data/cxCustomData.h"
#include "data/cxDBData.h"
#include "pivotgrid/cxCustomPivotGrid.h"

namespace korvan {

// A data controller whose items are the grid's fields and which reports to the grid; `TBase`
// is the plain or the data-set controller.
template <class TBase>
class TcxPivotGridDataControllerOf : public TBase {
 public:
  explicit TcxPivotGridDataControllerOf(TcxCustomPivotGrid* grid) : TBase(grid), grid_(grid) {}
  TObject* GetItem(int index) override { return grid_->Fields(index); }
  int GetItemID(TObject* item) override { return grid_->IndexOfField(dynamic_cast<TcxPivotGridField*>(item)); }
  void UpdateControl(TcxUpdateControlInfo* info) override {
    TBase::UpdateControl(info);
    if (IgnoresInfo(info)) return;
    grid_->DataControllerUpdated(info);
  }
  void UpdateItemIndexes() override {
    grid_->DataControllerItemsUpdated();
    TBase::UpdateItemIndexes();
  }
  void UpdateEditingData() override { grid_->DataControllerEditingUpdated(); }
  bool CanInitEditing(int) override { return grid_->CanEditData(); }

 protected:
  virtual bool IgnoresInfo(TcxUpdateControlInfo*) { return false; }
  TcxCustomPivotGrid* grid_;
};

class TcxPivotGridDataController : public TcxPivotGridDataControllerOf<TcxCustomDataController> {
 public:
  using TcxPivotGridDataControllerOf::TcxPivotGridDataControllerOf;
};

// The data-set variant ignores the focus changes of the data set's cursor.
class TcxDBPivotGridDataController : public TcxPivotGridDataControllerOf<TcxDBDataController> {
 public:
  using TcxPivotGridDataControllerOf::TcxPivotGridDataControllerOf;

 protected:
  bool IgnoresInfo(TcxUpdateControlInfo* info) override {
    return dynamic_cast<TcxFocusedRecordChangedInfo*>(info) || dynamic_cast<TcxFocusedRowChangedInfo*>(info);
  }
};

}  // namespace korvan
