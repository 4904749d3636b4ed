/*
 * Translates the filter control's operator codes into captions and data-side operator kinds,
 * prepares editors for entering filter values, and checks those values. A helper class decides per
 * editor kind which operators are offered, which editor is made and how its properties are
 * changed. The controller maps properties classes to helper classes, so a kind has to be
 * registered before LookupHelper can find its helper. CreateFilterEdit and ValidateFilterValue
 * take that helper class and work through its one shared instance from FilterEditHelper.
 */
#include "editors/cxFilterControlUtils.h"

#include <map>
#include <memory>

#include "data/cxFilter.h"
#include "editors/cxEditPaintUtils.h"
#include "editors/cxTextEdit.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxCustomFilterEditHelper)
KORVAN_IMPLEMENT_CLASS(TcxFilterTextEditHelper)

namespace {

// The order is the operator numbering: operator op has its caption at index op - 1, so 1 finds
// "equals" and 36 "is future". The ranges in ToDataFilterOperator and ToFilterControlOperator rely
// on the same order.
const TcxResourceStringRec kOperatorCaptions[36] = {
    {"cxSFilterOperatorEqual", "equals"},
    {"cxSFilterOperatorNotEqual", "does not equal"},
    {"cxSFilterOperatorLess", "is less than"},
    {"cxSFilterOperatorLessEqual", "is less than or equal to"},
    {"cxSFilterOperatorGreater", "is greater than"},
    {"cxSFilterOperatorGreaterEqual", "is greater than or equal to"},
    {"cxSFilterOperatorLike", "like"},
    {"cxSFilterOperatorNotLike", "not like"},
    {"cxSFilterOperatorIsNull", "is blank"},
    {"cxSFilterOperatorIsNotNull", "is not blank"},
    {"cxSFilterOperatorBetween", "between"},
    {"cxSFilterOperatorNotBetween", "not between"},
    {"cxSFilterOperatorInList", "in"},
    {"cxSFilterOperatorNotInList", "not in"},
    {"cxSFilterOperatorYesterday", "is yesterday"},
    {"cxSFilterOperatorToday", "is today"},
    {"cxSFilterOperatorTomorrow", "is tomorrow"},
    {"cxSFilterOperatorLast7Days", "is last 7 days"},
    {"cxSFilterOperatorLastWeek", "is last week"},
    {"cxSFilterOperatorLast14Days", "is last 14 days"},
    {"cxSFilterOperatorLastTwoWeeks", "is last two weeks"},
    {"cxSFilterOperatorLast30Days", "is last 30 days"},
    {"cxSFilterOperatorLastMonth", "is last month"},
    {"cxSFilterOperatorLastYear", "is last year"},
    {"cxSFilterOperatorPast", "is past"},
    {"cxSFilterOperatorThisWeek", "is this week"},
    {"cxSFilterOperatorThisMonth", "is this month"},
    {"cxSFilterOperatorThisYear", "is this year"},
    {"cxSFilterOperatorNext7Days", "is next 7 days"},
    {"cxSFilterOperatorNextWeek", "is next week"},
    {"cxSFilterOperatorNext14Days", "is next 14 days"},
    {"cxSFilterOperatorNextTwoWeeks", "is next two weeks"},
    {"cxSFilterOperatorNext30Days", "is next 30 days"},
    {"cxSFilterOperatorNextMonth", "is next month"},
    {"cxSFilterOperatorNextYear", "is next year"},
    {"cxSFilterOperatorFuture", "is future"},
};

const TcxResourceStringRec cxSFilterControlInvalidValue = {"cxSFilterControlInvalidValue",
                                                           "Invalid value"};

TcxFilterEditsController* filterEditsController = nullptr;

}  // namespace

String FilterOperatorCaption(TcxFilterControlOperator op) {
  if (op < 1 || op > 36) return "";
  return LoadReplaceableResString(kOperatorCaptions[op - 1]);
}

// "Is blank" (9) shares kind 0 with "equals" and "is not blank" (10) shares kind 1 with "does not
// equal", so the kind alone loses the difference and a Null value has to carry it. Codes from 11
// on therefore move down by 3, not 1: "between" 11 becomes 8 and "is future" 36 becomes 33. An
// unknown code falls back to 0.
Integer ToDataFilterOperator(TcxFilterControlOperator op) {
  if (op >= 1 && op <= 8) return op - 1;
  if (op == 9) return 0;
  if (op == 10) return 1;
  if (op >= 11 && op <= 36) return op - 3;
  return 0;
}

// Reverses ToDataFilterOperator with the help of the value: kind 0 gives 9 for a Null value and 1
// otherwise. The null tests have to precede the ranges, which would read 0 and 1 as plain
// comparisons. A kind that fits nowhere gives 0, no operator.
TcxFilterControlOperator ToFilterControlOperator(Integer kind, bool value_is_null) {
  if (value_is_null && kind == 0) return 9;
  if (value_is_null && kind == 1) return 10;
  // The criteria's own null kinds have no code of their own: they read as is (not) blank.
  if (kind == foIsNull) return 9;
  if (kind == foIsNotNull) return 10;
  if (kind >= 0 && kind <= 7) return kind + 1;
  if (kind >= 8 && kind <= 33) return kind + 3;
  return 0;
}

// ---- helpers ------------------------------------------------------------------------------------------

void TcxCustomFilterEditHelper::ClearPropertiesEvents(TcxCustomEditProperties* properties) const {
  properties->OnButtonClick = nullptr;
  properties->OnChange = nullptr;
  properties->OnEditValueChanged = nullptr;
  properties->OnValidate = nullptr;
}

void TcxCustomFilterEditHelper::SupportedOperators(TcxCustomEditProperties*,
                                                   TcxValueTypeClass value_type,
                                                   TcxFilterControlOperators& operators,
                                                   bool extended) const {
  // The list is replaced, not extended. Codes 11 to 14 come only with extended, and the like pair
  // 7 and 8 only for a type that holds strings. A number type without extended thus gets 1 to 6, 9
  // and 10; a null type is treated the same way.
  operators.clear();
  const bool like = value_type && value_type->IsString();
  for (TcxFilterControlOperator op = 1; op <= (extended ? 14 : 10); ++op)
    if (like || (op != fcoLike && op != fcoNotLike)) operators.push_back(op);
}

void TcxCustomFilterEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                        TcxCustomEditProperties* source,
                                                        bool keep_buttons) const {
  // Assign has to come first, because the lines after it override what was taken from the source.
  // The events are cleared last, so handlers that came over with the copy do not run while a
  // filter value is being typed.
  properties->Assign(source);
  properties->Alignment()->SetHorz(taLeftJustify);
  properties->Alignment()->SetVert(taTopJustify);
  properties->SetBeepOnError(false);
  if (!keep_buttons) properties->Buttons()->Clear();
  properties->SetReadOnly(false);
  properties->SetValidateOnEnter(true);
  if (!KeepsDefaultValuesProvider(source)) properties->ClearDefaultValuesProvider();
  ClearPropertiesEvents(properties);
}

bool TcxCustomFilterEditHelper::AcceptsFilterValue(TcxValueTypeClass value_type, Variant& value) const {
  return value_type->IsValueValid(value);
}

void TcxFilterTextEditHelper::PrepareFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* source,
                                                      bool keep_buttons) const {
  // The base runs first, since its Assign could overwrite the settings made below.
  TcxCustomFilterEditHelper::PrepareFilterProperties(properties, source, keep_buttons);
  properties->SetAutoSelect(true);
  if (auto* text = dynamic_cast<TcxCustomTextEditProperties*>(properties)) {
    text->SetHideSelection(true);
    text->SetViewStyle(vsNormal);
  }
}

void TcxCustomFilterEditHelper::PrepareEditForFilter(TcxCustomEdit* edit,
                                                     TcxCustomEditProperties* source) const {
  // The call is virtual, so an override such as the text helper's takes effect without overriding
  // this method as well. KeepsButtons is false in the base, which removes the buttons.
  PrepareFilterProperties(edit->GetEffectiveProperties(), source, KeepsButtons());
}

void TcxCustomFilterEditHelper::GetFilterValue(TcxCustomEdit* edit,
                                               TcxCustomEditProperties* properties, Variant& value,
                                               String& display_text) const {
  // The value is read first because the display text is made from it.
  value = edit->ReadEditValue();
  display_text = properties->ValueToDisplayText(value, true, true);
}

TClass TcxFilterTextEditHelper::ValueEditClass() const { return TcxTextEdit::StaticClass(); }

void TcxFilterTextEditHelper::ApplyFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties*,
                                               const Variant& value) const {
  edit->WriteEditValue(value);
}

TcxCustomEdit* CreateFilterEdit(TClass helper_class, TcxCustomEditProperties* properties,
                                TcxInplaceEditList* list) {
  // A missing helper leaves edit_class null, so the one return below covers both cases and helper
  // can be used unchecked after it.
  const TcxCustomFilterEditHelper* helper = FilterEditHelper(helper_class);
  const TClass edit_class = helper ? helper->ValueEditClass() : nullptr;
  if (!edit_class) return nullptr;
  TcxCustomEdit* edit = list ? list->ObtainEditOfEditClass(edit_class)
                             : static_cast<TcxCustomEdit*>(edit_class->Create(nullptr));
  helper->PrepareEditForFilter(edit, properties);
  return edit;
}

// An instance is made on the first request for its class and stays owned by the map, so callers
// must not delete it. The cast is unchecked: helper_class has to derive from
// TcxCustomFilterEditHelper.
const TcxCustomFilterEditHelper* FilterEditHelper(TClass helper_class) {
  static std::map<TClass, std::unique_ptr<TcxCustomFilterEditHelper>> instances;
  if (!helper_class) return nullptr;
  auto& instance = instances[helper_class];
  if (!instance) instance.reset(static_cast<TcxCustomFilterEditHelper*>(helper_class->Create()));
  return instance.get();
}

// ---- the controller -----------------------------------------------------------------------------------

void TcxFilterEditsController::RegisterHelper(TClass properties_class, TClass helper_class) {
  AddMapping(properties_class->Parent(), helper_class);
}

void TcxFilterEditsController::UnregisterHelper(TClass properties_class, TClass helper_class) {
  RemoveMapping(properties_class->Parent(), helper_class);
  // The global controller deletes itself with its last pair. The pointer is cleared first so that
  // the next FilterEditsController call makes a new object, and no member may be touched after the
  // delete. Any other controller stays alive even when empty.
  if (MappingCount() == 0 && filterEditsController == this) {
    filterEditsController = nullptr;
    delete this;
  }
}

TClass TcxFilterEditsController::LookupHelper(TClass properties_class) {
  return properties_class ? LookupRegisteredClass(properties_class->Parent()) : nullptr;
}

TcxFilterEditsController* FilterEditsController() {
  if (!filterEditsController) filterEditsController = new TcxFilterEditsController();
  return filterEditsController;
}

void RegisterEditorClasses(TClass edit_class, TClass properties_class, TClass repository_item_class,
                           const String& description, TClass filter_helper_class) {
  for (TClass c : {edit_class, properties_class, repository_item_class})
    if (c) RegisterClass(c);
  EditPropertiesRegistry()->AddDescribedClass(properties_class, description);
  if (filter_helper_class) FilterEditsController()->RegisterHelper(properties_class, filter_helper_class);
}

void UnregisterEditorClasses(TClass properties_class, TClass filter_helper_class) {
  EditPropertiesRegistry()->RemoveClass(properties_class);
  // This may free the controller, so a pointer to it must not be kept across the call.
  if (filter_helper_class) FilterEditsController()->UnregisterHelper(properties_class, filter_helper_class);
}

void RaiseFilterControlError(const String& message) { throw EcxFilterControlError(message); }

// Changes the value in place. Empty text for a number type first becomes Null and then passes as
// Null, so the order of the first tests matters. Without a value type nothing is changed or
// checked, and a like pattern is let through because it need not be a value of the type.
void ValidateFilterValue(Variant& value, TcxFilterControlOperator op, TcxValueTypeClass value_type,
                         TClass helper_class) {
  if (!value_type) return;
  if (!value_type->IsString() && value.IsString() && value.AsString().empty()) value = Null();
  if (value.IsNull() || op == fcoLike || op == fcoNotLike) return;
  const TcxCustomFilterEditHelper* helper = FilterEditHelper(helper_class);
  const bool accepted = helper ? helper->AcceptsFilterValue(value_type, value)
                               : value_type->IsValueValid(value);
  if (!accepted) RaiseFilterControlError(LoadReplaceableResString(cxSFilterControlInvalidValue));
}

void InitializeCxFilterControlUtils() {
  InitUnit(
      "cxFilterControlUtils",
      [] {
        FilterEditsController()->RegisterHelper(TcxTextEditProperties::StaticClass(),
                                                TcxFilterTextEditHelper::StaticClass());
      },
      [] {
        // Tests the pointer itself, because FilterEditsController would create a controller just
        // to remove a pair from it.
        if (filterEditsController)
          filterEditsController->UnregisterHelper(TcxTextEditProperties::StaticClass(),
                                                  TcxFilterTextEditHelper::StaticClass());
      });
}

}  // namespace korvan
