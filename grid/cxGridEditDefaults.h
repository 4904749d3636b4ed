// The editor-defaults providers of the grid's item bindings: the base one, and the data-set
// one that answers from the bound field. (Kept apart from the view's headers; see
// cxGridEditLinks.h.)
#pragma once

#include "editors-extra/cxDBEdit.h"
#include "editors/cxEdit.h"
#include "grid/cxGridEditLinks.h"

namespace korvan {

class TcxGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  KORVAN_CLASS(TcxGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)

 public:
  explicit TcxGridDefaultValuesProvider(TPersistent* owner) : TcxCustomEditDefaultValuesProvider(owner) {}
  bool IsDisplayFormatDefined(bool isInplace) override { return GridItemDisplayFormatDefined(GetOwner(), isInplace); }
};

class TcxGridDBDefaultValuesProvider : public TcxCustomDBEditDefaultValuesProvider {
  KORVAN_CLASS(TcxGridDBDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)

 public:
  explicit TcxGridDBDefaultValuesProvider(TPersistent* owner) : TcxCustomDBEditDefaultValuesProvider(owner) {}
  // The item's field name, shared with the data controller (it may be megabytes long).
  const String& FieldName() const { return fieldName_; }
  // Set at each data change of the view, mostly to the name it holds: the same shared text, or
  // a short own text equal to it, is not copied again.
  void SetFieldName(const TSharedString& v) {
    if (fieldName_.c_str() == v.c_str() || (!v.IsShared() && !fieldName_.IsShared() && fieldName_.Get() == v.Get()))
      return;
    fieldName_ = v;
  }
  // An item without a field name is unbound and may always change its value.
  bool DefaultCanModify() override {
    return fieldName_.empty() || TcxCustomDBEditDefaultValuesProvider::DefaultCanModify();
  }
  bool IsDisplayFormatDefined(bool isInplace) override { return GridItemDisplayFormatDefined(GetOwner(), isInplace); }

 private:
  TSharedString fieldName_;
};

}  // namespace korvan
