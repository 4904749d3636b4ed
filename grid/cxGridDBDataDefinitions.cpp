/*
 * Connects grid items to data-set fields and lets a data-set controller serve a grid view. A
 * binding stores no field name: it asks the data controller by the item's index, so nearly every
 * call first needs a data-set controller and an index of zero or more. Editor defaults, caption
 * and width then come from the field found that way. The controller adds scroll bar figures for
 * sequenced grid mode and can fill a view with one item per field, naming each field through the
 * item's binding.
 */
#include "grid/cxGridDBDataDefinitions.h"

#include <algorithm>

#include "foundation/cxControls.h"
#include "foundation/cxGraphics.h"
#include "grid/internal/cxGridDataControllerProperties.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridItemDBDataBinding) {
  p.Str("FieldName", &TcxGridItemDBDataBinding::FieldName, &TcxGridItemDBDataBinding::SetFieldName);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridDBDataController) {
  using C = TcxGridDBDataController;
  PublishGridDataControllerProperties(p);
  p.Object("DataModeController", &C::DataModeController, &C::SetDataModeController,
           TcxDBDataModeController::StaticClass());
  p.Object("DataSource", &C::DataSource, &C::SetDataSource, TDataSource::StaticClass());
  p.Str("DetailKeyFieldNames", &C::DetailKeyFieldNames, &C::SetDetailKeyFieldNames);
  p.Str("KeyFieldNames", &C::KeyFieldNames, &C::SetKeyFieldNames);
  p.Str("MasterKeyFieldNames", &C::MasterKeyFieldNames, &C::SetMasterKeyFieldNames);
  using HasChildren = decltype(TcxDBDataController::OnDetailHasChildren);
  // The cast turns a pointer to a base class member into a pointer to a member of this class, the
  // form the other properties here are published with.
  p.Event("OnDetailHasChildren", static_cast<HasChildren C::*>(&TcxDBDataController::OnDetailHasChildren),
          "TcxDBDataDetailHasChildrenEvent");
}

// ---- binding ------------------------------------------------------------------------------

TcxDBDataController* TcxGridItemDBDataBinding::DBDataController() const {
  TcxCustomDataController* dc = GetDataController();
  // The dynamic cast runs again only when the controller pointer differs from the last one. With
  // no controller at first, both cached pointers are already null and null is returned.
  if (dc != castFrom_) {
    castFrom_ = dc;
    dbController_ = dynamic_cast<TcxDBDataController*>(dc);
  }
  return dbController_;
}

const TSharedString& TcxGridItemDBDataBinding::FieldName() const {
  TcxDBDataController* dc = DBDataController();
  return dc && Item()->Index() >= 0 ? dc->ItemFieldName(Item()->Index()) : TSharedString::Empty();
}

void TcxGridItemDBDataBinding::SetFieldName(const TSharedString& value) {
  TcxDBDataController* dc = DBDataController();
  // An unchanged name returns here, so the recent filter values are dropped only when the item
  // really moves to another field.
  if (!dc || Item()->Index() < 0 || FieldName() == value) return;
  FilterMRUValueItems()->RemoveAll();
  dc->ChangeItemFieldName(Item()->Index(), value);
}

TField* TcxGridItemDBDataBinding::Field() const {
  TcxDBDataController* dc = DBDataController();
  return dc && Item()->Index() >= 0 ? dc->ItemDataSetField(Item()->Index()) : nullptr;
}

void TcxGridItemDBDataBinding::AssignFrom(TcxGridItemDataBinding* source) {
  // A source of another binding kind leaves the field name as it is; the inherited part is copied
  // either way.
  if (auto* s = dynamic_cast<TcxGridItemDBDataBinding*>(source)) SetFieldName(s->FieldName());
  TcxGridItemDataBinding::AssignFrom(source);
}

String TcxGridItemDBDataBinding::GetFilterFieldName() const {
  TField* f = Field();
  return f ? f->FieldName() : String();
}

void TcxGridItemDBDataBinding::Init() {
  // Run at each data change of the view: the controller and the item's index are found once.
  if (dbProvider_ < 0) dbProvider_ = IsGridDBDefaultValuesProvider(DefaultValuesProvider()) ? 1 : 0;
  if (dbProvider_ == 0) return;
  TcxDBDataController* dc = DBDataController();
  const Integer index = dc ? Item()->Index() : -1;
  // The name starts at the shared empty string, so the provider gets a valid reference even when
  // there is no controller or index and the field lookup is skipped.
  const TSharedString* name = &TSharedString::Empty();
  TField* field = index >= 0 ? dc->ItemDataSetField(index, name) : nullptr;
  GridDBDefaultValuesProviderInitKnown(DefaultValuesProvider(), dc ? dc->DataSource() : nullptr, field, *name);
}

TSharedString TcxGridItemDBDataBinding::GetDefaultCaption() const {
  TField* f = Field();
  // Without a resolved field, for instance when the name matches none, the caption falls back to
  // the bound name.
  return f ? f->SharedDisplayName() : FieldName();
}

TcxEditRepositoryItem* TcxGridItemDBDataBinding::GetDefaultRepositoryItem() {
  return GridDefaultRepositoryItemForField(Field());
}

Integer TcxGridItemDBDataBinding::GetDefaultWidth(bool considerMinWidth) {
  // 64 stands when there is no field, view or storage control. Otherwise a "0" 7 pixels wide and a
  // display width of 10 give 7 * 10 + 4 = 74.
  Integer width = 64;
  TField* f = Field();
  TcxCustomGridTableView* view = GetGridView();
  // The content style's font comes with the item styles; the control's font until then.
  if (f && view && view->StorageControl())
    width = MeasureTextWidthInFont(view->StorageControl()->Font(), "0") * f->DisplayWidth() + 4;
  // A fixed-width item's minimum is its width, which may be this default: no minimum then.
  if (considerMinWidth && !Item()->HasFixedWidth() && width < Item()->MinWidth()) width = Item()->MinWidth();
  return width;
}

// ---- data controller ----------------------------------------------------------------------

TcxCustomGridView* TcxGridDBDataController::GetGridView() { return dynamic_cast<TcxCustomGridView*>(Owner()); }

bool TcxGridDBDataController::IsSequencedGridMode() {
  // Equal record heights are the view's answer once records are laid out; the record-based
  // views of this step all have them.
  return IsGridMode() && IsDataSetSequenced();
}

Integer TcxGridDBDataController::GetScrollBarPosition() {
  if (!IsSequencedGridMode()) return -1;
  // Record numbers count from 1 and scroll positions from 0, so record 5 is position 4. During an
  // insert the last position is kept instead of being read again.
  if (!(Provider() && Provider()->IsInserting())) scrollBarPosition_ = DataSetRecNo() - 1;
  return scrollBarPosition_;
}

Integer TcxGridDBDataController::GetScrollBarRecordCount() {
  if (!IsSequencedGridMode()) return -1;
  // With 100 records in the data set and 10 in the controller this gives 109, so the last record's
  // position, 99, still has a full page of 10 from it on.
  return DataSetRecordCount() + GetRecordCount() - 1;
}

bool TcxGridDBDataController::SetScrollBarPosition(Integer value) {
  if (!IsSequencedGridMode()) return false;
  MoveDataSetToRecNo(value + 1);
  return true;
}

void TcxGridDBDataController::CreateAllItems() {
  TDataSet* ds = BoundDataSet();
  TcxCustomGridTableView* view = GridView();
  if (!ds || !view) return;
  PushHourglassCursor();
  view->BeginUpdate();
  BeginUpdateFields();
  // The visible items are listed once, after the last item is made.
  view->BeginVisibleItemsUpdate();
  {
    // Runs on every way out, exceptions included, and closes the nested updates in the reverse of
    // the order they were opened.
    Finally end{[&] {
      view->EndVisibleItemsUpdate();
      EndUpdateFields();
      view->EndUpdate();
      PopHourglassCursor();
    }};
    for (Integer i = 0; i < ds->Fields()->Count(); ++i) {
      TField* field = ds->Fields()->Fields(i);
      TcxCustomGridTableItem* item = view->CreateItem();
      // The static cast relies on GetItemDataBindingClass naming this binding class for the view's
      // items.
      static_cast<TcxGridItemDBDataBinding*>(item->DataBinding())->SetFieldName(field->SharedFieldName());
      item->SetName(GenerateUniqueComponentName(view->Owner(), view, item, "TcxGrid", field->FieldName()));
      item->SetVisible(field->Visible());
    }
  }
}

void TcxGridDBDataController::DeleteAllItems() {
  if (GridView()) GridView()->ClearItems();
}

void TcxGridDBDataController::ListFakeComponentLinks(std::vector<TComponent*>& list) {
  TDataSource* source = DataSource();
  // Only a data source whose owner differs from the view's owner is listed, and that owner is
  // added once even if the list already holds it.
  if (!source || !source->Owner() || !GridView() || source->Owner() == GridView()->Owner()) return;
  if (std::find(list.begin(), list.end(), source->Owner()) == list.end()) list.push_back(source->Owner());
}

}  // namespace korvan
