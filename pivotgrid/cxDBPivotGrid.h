// The pivot grid bound to a data set: its data controller, data-aware fields and their binding
// by data-set field name, and the creation of one field per data-set field.
#pragma once

#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/SharedString.h"

namespace korvan {

// The data-set classes the grid only names (db/DB.h, data/cxDBData.h), and its data controller.
class TDataSource;
class TField;
class TcxDBDataController;
class TcxDBPivotGridDataController;

class TcxDBPivotGridFieldDataBinding : public TcxPivotGridFieldDataBinding {
  KORVAN_CLASS(TcxDBPivotGridFieldDataBinding, TcxPivotGridFieldDataBinding)
 public:
  using TcxPivotGridFieldDataBinding::TcxPivotGridFieldDataBinding;
  void Assign(TPersistent* source) override;
  const TSharedString& FieldName() const;
  // Takes a data-set field's shared name without copying it.
  void SetFieldName(const TSharedString& name);
  TField* DataSetField() const;
  // The data-set field's display name (shared with the field), else the field name.
  TSharedString DisplayName() const;

 private:
  TcxDBPivotGridDataController* Controller() const;
  TSharedString fieldName_;
};

class TcxDBPivotGridField : public TcxPivotGridField {
  KORVAN_CLASS(TcxDBPivotGridField, TcxPivotGridField)
 public:
  explicit TcxDBPivotGridField(TComponent* owner) : TcxPivotGridField(owner) {
    dataBinding_.reset(CreateDataBinding());
  }
  TcxPivotGridFieldDataBinding* CreateDataBinding() override { return new TcxDBPivotGridFieldDataBinding(this); }
  TSharedString GetCaption() override;
  String GetDisplayFormat() override;
  bool IsCurrencyValueType(TcxValueTypeClass valueTypeClass) override;
  TcxPivotGridDataBuilder* GetDataBuilder() override;
  TcxDBPivotGridFieldDataBinding* DataBinding() const {
    return static_cast<TcxDBPivotGridFieldDataBinding*>(dataBinding_.get());
  }
  void SetDataBinding(TcxDBPivotGridFieldDataBinding* v) { TcxPivotGridField::SetDataBinding(v); }
};

class TcxCustomDBPivotGrid : public TcxCustomPivotGrid {
  KORVAN_CLASS(TcxCustomDBPivotGrid, TcxCustomPivotGrid)
 public:
  explicit TcxCustomDBPivotGrid(TComponent* owner);
  TClass GetFieldClass() override { return TcxDBPivotGridField::StaticClass(); }
  TcxCustomDataController* CreateDataController() override;
  bool CanRetrieveFields(bool& isActive) override;
  void CreateAllFields() override;
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  // The data controller (of the grid's own class, which only the grid's sources see).
  TcxDBDataController* DBDataController() const;
};

class TcxDBPivotGrid : public TcxCustomDBPivotGrid {
  KORVAN_CLASS(TcxDBPivotGrid, TcxCustomDBPivotGrid)
 public:
  explicit TcxDBPivotGrid(TComponent* owner);
};

// Unit start: the pivot grid's unit, the data layer's classes, and the data-set grid and field
// classes registered for form text.
void InitializeCxDBPivotGrid();

}  // namespace korvan
