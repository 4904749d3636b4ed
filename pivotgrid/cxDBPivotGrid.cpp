// The data-set pivot grid.
#include "pivotgrid/cxDBPivotGrid.h"

#include "foundation/cxClasses.h"
#include "pivotgrid/cxPivotGridDataControllerInternal.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// Connects the pivot grid to a data set by way of its data controller. A grid field names a
// data-set field through its binding, and the binding passes that name to the controller under the
// field's item index. Caption, display format and currency flag are then looked up through the
// same path, with the base class as fallback. The grid's constructor has to put its own controller
// in place first, since the binding finds names and data-set fields only through that class.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDBPivotGridFieldDataBinding) {
  using B = TcxDBPivotGridFieldDataBinding;
  p.Str("FieldName", &B::FieldName, &B::SetFieldName);
}

// The data binding is redeclared with the data-set binding class (its field name).
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDBPivotGridField) {
  using F = TcxDBPivotGridField;
  // The class argument narrows the property to the data-set binding, which is what makes FieldName
  // reachable when the property is read or written.
  p.Object("DataBinding", &F::DataBinding, &F::SetDataBinding, TcxDBPivotGridFieldDataBinding::StaticClass());
}

KORVAN_IMPLEMENT_CLASS(TcxCustomDBPivotGrid)

void InitializeCxDBPivotGrid() {
  // The base grid and the data layer are initialized before the classes here are registered,
  // because these build on both.
  InitUnit("cxDBPivotGrid", [] {
    InitializeCxCustomPivotGrid();
    InitializeDB();
    RegisterClass(TcxDBPivotGrid::StaticClass());
    RegisterClass(TcxDBPivotGridField::StaticClass());
  });
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxDBPivotGrid) {
  using G = TcxDBPivotGrid;
  p.Object("DataSource", &G::DataSource, &G::SetDataSource, TDataSource::StaticClass());
  p.Object("FieldHeaderImages", &G::FieldHeaderImages, &G::SetFieldHeaderImages, TCustomImageList::StaticClass());
  p.Object("GroupHeaderImages", &G::GroupHeaderImages, &G::SetGroupHeaderImages, TCustomImageList::StaticClass());
}

// ---- binding and field ---------------------------------------------------------------------------------

TcxDBPivotGridDataController* TcxDBPivotGridFieldDataBinding::Controller() const {
  // Gives null when the field has no grid or the grid has a different kind of controller. Callers
  // test for that and fall back on what the binding itself holds.
  TcxCustomPivotGrid* g = Field()->PivotGrid();
  return g ? dynamic_cast<TcxDBPivotGridDataController*>(g->DataController()) : nullptr;
}

const TSharedString& TcxDBPivotGridFieldDataBinding::FieldName() const {
  TcxDBPivotGridDataController* c = Controller();
  // While the field has an item, the controller's name is the valid one; fieldName_ answers only
  // when there is no controller or no item. The result is a reference into one of these two
  // places.
  return c && Field()->ItemIndex() >= 0 ? c->ItemFieldName(Field()->ItemIndex()) : fieldName_;
}

void TcxDBPivotGridFieldDataBinding::SetFieldName(const TSharedString& name) {
  // Stored first, so the name is kept even if the field is not yet, or no longer, part of a grid.
  fieldName_ = name;
  // A field freed while the grid is in use has no item any more: it keeps the name alone.
  TcxDBPivotGridDataController* c = Controller();
  if (const int item = Field()->ItemIndex(); c && item >= 0) c->ChangeItemFieldName(item, name);
}

TField* TcxDBPivotGridFieldDataBinding::DataSetField() const {
  TcxDBPivotGridDataController* c = Controller();
  return c && Field()->ItemIndex() >= 0 ? c->ItemDataSetField(Field()->ItemIndex()) : nullptr;
}

TSharedString TcxDBPivotGridFieldDataBinding::DisplayName() const {
  TField* f = DataSetField();
  return f ? f->SharedDisplayName() : FieldName();
}

void TcxDBPivotGridFieldDataBinding::Assign(TPersistent* source) {
  // Only the name needs handling here. The base Assign is called for every source, including one
  // of this class, so the common part is copied as well.
  if (auto* b = dynamic_cast<TcxDBPivotGridFieldDataBinding*>(source)) SetFieldName(b->FieldName());
  TcxPivotGridFieldDataBinding::Assign(source);
}

TSharedString TcxDBPivotGridField::GetCaption() {
  // A caption set by the user wins. Otherwise a bound field shows the display name, and a field
  // with no name gets the base caption.
  if (!IsCaptionAssigned() && !DataBinding()->FieldName().empty()) return DataBinding()->DisplayName();
  return TcxPivotGridField::GetCaption();
}

String TcxDBPivotGridField::GetDisplayFormat() {
  String f = TcxPivotGridField::GetDisplayFormat();
  // The data-set field's format is used only if the grid field has none, and only numeric fields
  // supply one.
  if (f.empty())
    if (auto* n = dynamic_cast<TNumericField*>(DataBinding()->DataSetField())) f = n->DisplayFormat();
  return f;
}

bool TcxDBPivotGridField::IsCurrencyValueType(TcxValueTypeClass valueTypeClass) {
  TField* f = DataBinding()->DataSetField();
  // Each cast fails on a null field, so an unbound grid field ends at the base class, which judges
  // by the value type.
  if (auto* x = dynamic_cast<TFloatField*>(f)) return x->Currency();
  if (auto* x = dynamic_cast<TBCDField*>(f)) return x->Currency();
  if (auto* x = dynamic_cast<TAggregateField*>(f)) return x->Currency();
  return TcxPivotGridField::IsCurrencyValueType(valueTypeClass);
}

TcxPivotGridDataBuilder* TcxDBPivotGridField::GetDataBuilder() {
  return PivotGrid() ? PivotGrid()->DataBuilder() : nullptr;
}

// ---- grid --------------------------------------------------------------------------------------------------

TcxCustomDBPivotGrid::TcxCustomDBPivotGrid(TComponent* owner) : TcxCustomPivotGrid(owner) {
  // Runs the unit's start-up, then replaces the controller made by the base constructor. A virtual
  // call made during base construction does not reach this class's CreateDataController().
  InitializeCxDBPivotGrid();
  // The base constructor reached only the base factory.
  dataController_.reset(CreateDataController());
}

TcxCustomDataController* TcxCustomDBPivotGrid::CreateDataController() { return new TcxDBPivotGridDataController(this); }

TcxDBDataController* TcxCustomDBPivotGrid::DBDataController() const {
  // The unchecked cast relies on CreateDataController() having made the controller, so a derived
  // grid that overrides it must return this class or one derived from it.
  return static_cast<TcxDBPivotGridDataController*>(DataController());
}

TDataSource* TcxCustomDBPivotGrid::DataSource() const { return DBDataController()->DataSource(); }

void TcxCustomDBPivotGrid::SetDataSource(TDataSource* value) {
  // Setting the same source again does nothing, which spares the controller a needless rebinding.
  if (DataSource() != value) DBDataController()->SetDataSource(value);
}

bool TcxCustomDBPivotGrid::CanRetrieveFields(bool& isActive) {
  TDataSource* s = DataSource();
  // The return value is true even with no source; whether there is an open data set is told
  // through isActive alone.
  isActive = s && s->DataSet() && s->DataSet()->Active();
  return true;
}

void TcxCustomDBPivotGrid::CreateAllFields() {
  TDataSource* s = DataSource();
  TDataSet* ds = s ? s->DataSet() : nullptr;
  // An empty data set leaves the grid untouched, without opening an update bracket.
  if (!ds || ds->FieldCount() == 0) return;
  BeginUpdate();
  {
    // Closes the bracket on every way out of the block, so the grid updates once for the whole set
    // of fields, also when creating one of them raises.
    Finally end{[&] { EndUpdate(); }};
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* df = ds->Fields()->Fields(i);
      auto* f = static_cast<TcxDBPivotGridField*>(CreateField());
      // The name is set before the field is moved to its area, so the field is already bound when
      // it is placed.
      f->DataBinding()->SetFieldName(df->SharedFieldName());
      // Components are named only if the grid has an owner, as the unique name is sought among
      // that owner's components.
      if (TComponent* owner = Owner())
        f->SetName(GenerateUniqueComponentName(owner, this, f, String(), df->FieldName()));
      // New fields start in the filter area, where they are visible but do not yet group or sum
      // anything.
      f->SetArea(faFilter);
      f->SetVisible(true);
    }
  }
}

TcxDBPivotGrid::TcxDBPivotGrid(TComponent* owner) : TcxCustomDBPivotGrid(owner) {}

}  // namespace korvan
