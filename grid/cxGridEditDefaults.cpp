/*
 * Lets the view's units work with editor-defaults providers through plain TObject and TClass. The
 * view takes a provider class here, then passes a provider made from it back to get its interface
 * or to bind it to a field. Default editors come from the registry by value type or from the
 * data-set repository items by field.
 */
#include "grid/cxGridEditDefaults.h"

#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors/cxEditRegisteredRepositoryItems.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridDefaultValuesProvider)
KORVAN_IMPLEMENT_CLASS(TcxGridDBDefaultValuesProvider)

TClass GridDefaultValuesProviderClass() { return TcxGridDefaultValuesProvider::StaticClass(); }
TClass GridDBDefaultValuesProviderClass() { return TcxGridDBDefaultValuesProvider::StaticClass(); }

IcxEditDefaultValuesProvider* GridDefaultValuesProviderIntf(TObject* provider) {
  return dynamic_cast<TcxCustomEditDefaultValuesProvider*>(provider);
}

bool IsGridDBDefaultValuesProvider(TObject* provider) {
  return dynamic_cast<TcxGridDBDefaultValuesProvider*>(provider) != nullptr;
}

// The cast is unchecked: call this only for a provider that IsGridDBDefaultValuesProvider has
// answered true for.
void GridDBDefaultValuesProviderInitKnown(TObject* provider, TDataSource* source, TField* field,
                                          const TSharedString& fieldName) {
  auto* p = static_cast<TcxGridDBDefaultValuesProvider*>(provider);
  p->SetDataSource(source);
  p->SetField(field);
  p->SetFieldName(fieldName);
}

TcxEditRepositoryItem* GridDefaultRepositoryItemForValueType(TcxValueTypeClass valueType) {
  return DataEditorRegistry()->ItemForValueType(valueType);
}

TcxEditRepositoryItem* GridDefaultRepositoryItemForField(TField* field) {
  return GetDefaultEditDBRepositoryItems()->GetItemByField(field);
}

}  // namespace korvan
