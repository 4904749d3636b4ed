// The grid's data controllers: items are the grid's fields, every update reaches the grid.
#pragma once

#include "data/cxCustomData.h"
#include "data/cxDBData.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "rtl/Finally.h"

namespace korvan {

// A data controller whose items are the grid's fields and which reports to the grid; `TBase`
// is the plain or the data-set controller. Its items are in the grid's order; a field freed
// while the grid was in use leaves them at once (TcxCustomPivotGrid::WithdrawField).
template <class TBase>
class TcxPivotGridDataControllerOf : public TBase {
 public:
  explicit TcxPivotGridDataControllerOf(TcxCustomPivotGrid* grid) : TBase(grid), grid_(grid) {}
  int GetItemID(TObject* item) override {
    TcxCustomDataField* field = this->Fields()->FieldByItem(item);
    return field ? field->Index() : -1;
  }
  void UpdateControl(TcxUpdateControlInfo* info) override {
    TBase::UpdateControl(info);
    if (IgnoresInfo(info)) return;
    grid_->DataControllerUpdated(info);
  }
  void UpdateItemIndexes() override {
    grid_->DataControllerItemsUpdated();
    TBase::UpdateItemIndexes();
  }
  // A value written into the storage: the builder notes the record (TcxPivotGridDataBuilder::
  // ValueWriting). The grid is locked meanwhile, so the change it is told of is carried out
  // once the write is noted.
  void SetValue(int recordIndex, int itemIndex, const Variant& value) override {
    TcxPivotGridDataBuilder* builder = grid_->DataBuilder();
    if (builder == nullptr) {
      TBase::SetValue(recordIndex, itemIndex, value);
      return;
    }
    grid_->BeginUpdate();
    Finally end{[this] { grid_->EndUpdate(); }};
    // A provider's write may reload other records: such a write is not one record's.
    builder->ValueWriting(this->IsProviderMode() || this->IsGridMode() ? -1 : recordIndex, itemIndex);
    Finally written{[builder] { builder->ValueWritten(); }};
    TBase::SetValue(recordIndex, itemIndex, value);
  }
  void UpdateEditingData() override { grid_->DataControllerEditingUpdated(); }
  // A reload of the records (a data-set change) waits while the grid holds them.
  void ClearData() override {
    if (grid_->HoldsRecords()) {
      grid_->NoteRecordsOutdated();
      return;
    }
    TBase::ClearData();
  }
  bool CanInitEditing(int) override { return grid_->CanEditData(); }

 protected:
  virtual bool IgnoresInfo(TcxUpdateControlInfo*) { return false; }
  TcxCustomPivotGrid* grid_;
};

class TcxPivotGridDataController : public TcxPivotGridDataControllerOf<TcxCustomDataController> {
 public:
  using TcxPivotGridDataControllerOf::TcxPivotGridDataControllerOf;
};

// The data-set variant ignores the focus changes of the data set's cursor. Its records are the
// data set's own typed columns where it can (TcxDBDataController::BorrowsRecords): the builder
// reads them in place, and the controller itself neither sorts, groups nor sums.
class TcxDBPivotGridDataController : public TcxPivotGridDataControllerOf<TcxDBDataController> {
 public:
  using TcxPivotGridDataControllerOf::TcxPivotGridDataControllerOf;
  bool BorrowsRecords() override { return true; }

 protected:
  bool IgnoresInfo(TcxUpdateControlInfo* info) override {
    return dynamic_cast<TcxFocusedRecordChangedInfo*>(info) || dynamic_cast<TcxFocusedRowChangedInfo*>(info);
  }
};

}  // namespace korvan
