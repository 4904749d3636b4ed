// The record-based view's side of the data navigator (its buttons and the IcxNavigator
// answers) and the filter with its recent filters in the view's stored layout. The filter
// options themselves live in cxGridFilterBox and cxGridFilterPopup.
#include <algorithm>

#include "editors-extra/cxExtEditUtils.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCommon.h"
#include "grid/cxGridCustomTableView.h"
#include "grid/cxGridFilterPopup.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"

namespace korvan {

// ---- the view: options, navigator and the filter's recent list --------------------------------

void TcxCustomGridTableView::CreateHandlers() {
  // UpdateNavigatorState uses the notifier without a null check, so it is created before the base
  // class makes its own handlers.
  navigatorNotifier_ = new TcxNavigatorControlNotifier();
  TcxCustomGridView::CreateHandlers();
  navigatorButtons_ = new TcxNavigatorControlButtons(this, GetNavigatorOwner());
  navigatorButtons_->GetNavigator = [this]() -> IcxNavigator* { return this; };
  navigatorButtons_->SetConfirmDelete(false);
}

IcxNavigatorOwner* TcxCustomGridTableView::GetNavigatorOwner() {
  // The navigator's states follow the data: refreshing them lays nothing out (a layout that
  // waits stays waiting, so n records deleted one by one lay out once).
  TcxCustomGridViewInfo* info = ViewInfoAsLaidOut();
  // Null while the view has no view info, so callers test the result before they use it, as
  // UpdateNavigatorState does.
  return info ? info->AsNavigatorOwner() : nullptr;
}

// A change is reported to this view's own notifier and to the navigator owner, if there is one.
// The grid's shared notifier is refreshed only while this view has the focus, so changes in an
// unfocused view do not touch it.
void TcxCustomGridTableView::UpdateNavigatorState() {
  navigatorNotifier_->RefreshNavigatorButtons();
  if (IcxNavigatorOwner* owner = GetNavigatorOwner()) owner->NavigatorStateChanged();
  TcxCustomGrid* grid = Control();
  if (grid && grid->FocusedView() == this) grid->NavigatorNotifier()->RefreshNavigatorButtons();
}

void TcxCustomGridTableView::FilterChanged() {
  if (filtering_) filtering_->FilterChanged();
}

// Like the other answers taken from the controller, this one is false while the view has no
// controller.
bool TcxCustomGridTableView::CanDelete() {
  TcxCustomGridTableController* c = TableController();
  return c && c->CanDelete(true);
}
bool TcxCustomGridTableView::CanEdit() {
  TcxCustomGridTableController* c = TableController();
  return c && c->CanEdit();
}
bool TcxCustomGridTableView::CanInsert() {
  TcxCustomGridTableController* c = TableController();
  return c && c->CanInsert(true);
}
bool TcxCustomGridTableView::IsActive() { return DataController() && DataController()->Active(); }
bool TcxCustomGridTableView::IsBof() {
  TcxCustomGridTableController* c = TableController();
  return c && c->IsAtFirstRecord();
}
bool TcxCustomGridTableView::IsEof() {
  TcxCustomGridTableController* c = TableController();
  return c && c->IsAtLastRecord();
}
// Unlike IsActive, the bookmark and editing calls need a data controller to exist.
bool TcxCustomGridTableView::IsBookmarkAvailable() { return DataController()->IsBookmarkAvailable(); }
bool TcxCustomGridTableView::IsEditing() { return DataController()->IsEditing(); }
void TcxCustomGridTableView::ClearBookmark() { DataController()->ClearBookmark(); }

// Runs the command behind a navigator button. Without a table controller nothing happens, even for
// the buttons that use just the data controller, and an unknown index is ignored.
void TcxCustomGridTableView::DoAction(Integer buttonIndex) {
  TcxCustomGridTableController* c = TableController();
  TcxCustomDataController* dc = DataController();
  if (!c) return;
  switch (buttonIndex) {
    case NBDI_FIRST: c->GoToFirstRecord(); break;
    case NBDI_PRIORPAGE: c->FocusPrevPage(true); break;
    case NBDI_PRIOR: c->GoToPrevRecord(false, true); break;
    case NBDI_NEXT: c->GoToNextRecord(false, true); break;
    case NBDI_NEXTPAGE: c->FocusNextPage(true); break;
    case NBDI_LAST: c->GoToLastRecord(false); break;
    case NBDI_INSERT: c->CreateNewRecord(false); break;
    case NBDI_DELETE: c->DeleteSelection(); break;
    case NBDI_EDIT:
      // The record enters edit mode first, then the focused item opens for editing. With no
      // focused item the record is still put into edit mode.
      dc->Edit();
      if (TcxCustomGridTableItem* item = c->FocusedItem()) item->SetEditing(true);
      break;
    case NBDI_POST:
      // The open editor's value is handed over before the post; in the other order the record
      // would be posted without it.
      c->EditingController()->UpdateValue();
      dc->Post();
      break;
    case NBDI_CANCEL: dc->Cancel(); break;
    case NBDI_REFRESH: dc->RefreshExternalData(); break;
    case NBDI_SAVEBOOKMARK: dc->SaveBookmark(); break;
    case NBDI_GOTOBOOKMARK:
      if (dc->IsBookmarkAvailable()) dc->GotoBookmark();
      break;
    case NBDI_FILTER: Filtering()->CustomizeFilter(nullptr); break;
    default: break;
  }
}

// ---- the view: the filter in the stored layout ----------------------------------------------

namespace {

const char kFilterMRUItem[] = "FilterMRUItem";
// sizeof also counts the terminating zero: 14 bytes for the 13 characters of the prefix.
constexpr size_t kFilterMRUItemLength = sizeof(kFilterMRUItem) - 1;

// The filter is streamed as binary, and hex text lets it travel as an ordinary string property.
String FilterAsHexText(TcxFilterCriteria* filter) {
  TMemoryStream stream;
  filter->StoreToStream(stream);
  return EncodeStreamAsHexText(&stream);
}

void ReadFilterFromHexText(TcxFilterCriteria* filter, const String& text) {
  TMemoryStream stream;
  DecodeHexTextToStream(text, &stream);
  // Decoding leaves the position at the end of what it wrote, so the stream is rewound before the
  // filter is read.
  stream.SetPosition(0);
  filter->ReadData(stream);
}

bool IsFilterMRUName(const String& name) {
  // The name must be longer than the prefix, so a bare "FilterMRUItem" is refused and the callers
  // have at least one character after it.
  return name.size() > kFilterMRUItemLength && name.compare(0, kFilterMRUItemLength, kFilterMRUItem) == 0;
}

}  // namespace

void TcxCustomGridTableView::GetStoredProperties(TStrings* properties) {
  if (StoresFilter) {
    properties->Add("FilterActive");
    properties->Add("Filter");
    // Three recent filters give the names FilterMRUItem2, FilterMRUItem1, FilterMRUItem0.
    // SetStoredPropertyValue depends on this descending order, so turning the loop round would
    // reverse the restored list.
    if (Filtering()->MRUItemsList())
      for (Integer n = Filtering()->MRUItems()->ItemCount() - 1; n >= 0; --n)
        properties->Add(kFilterMRUItem + IntToStr(n));
  }
  TcxCustomGridView::GetStoredProperties(properties);
}

void TcxCustomGridTableView::GetStoredPropertyValue(const String& name, Variant& value) {
  // With StoresFilter off, the filter names are not handled here and go to the base class like
  // other names.
  if (StoresFilter && name == "FilterActive") {
    value = Variant(DataController()->Filter()->Active());
  } else if (StoresFilter && name == "Filter") {
    value = Variant(FilterAsHexText(DataController()->Filter()));
  } else if (StoresFilter && IsFilterMRUName(name)) {
    // "FilterMRUItem12" leaves "12" after the prefix, so n is 12. If the list has no such item,
    // value stays as the caller passed it.
    const Integer n = StrToInt(name.substr(kFilterMRUItemLength));
    TcxGridFilterMRUItems* mru = Filtering()->MRUItems();
    if (n >= 0 && n < mru->ItemCount()) value = Variant(FilterAsHexText(mru->Item(n)->Filter()));
  } else {
    TcxCustomGridView::GetStoredPropertyValue(name, value);
  }
}

void TcxCustomGridTableView::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (StoresFilter && name == "FilterActive") {
    DataController()->Filter()->SetActive(ParseBooleanText(VarToStr(value)));
  } else if (StoresFilter && name == "Filter") {
    // The text is read straight into the data controller's live filter, whereas a recent filter
    // goes through a temporary one.
    ReadFilterFromHexText(DataController()->Filter(), VarToStr(value));
  } else if (StoresFilter && IsFilterMRUName(name)) {
    // Restored from the highest number down, the list ends in its stored order.
    TcxDataFilterCriteria* filter = DataController()->CreateFilter();
    {
      // The temporary filter is deleted when the block ends, also when reading the text throws.
      // The list therefore must not depend on this pointer after Add returns.
      Finally free{[&] { delete filter; }};
      ReadFilterFromHexText(filter, VarToStr(value));
      // The number in the name is not used here: the order of the calls alone decides where each
      // filter ends up.
      Filtering()->MRUItems()->Add(filter);
    }
  } else {
    TcxCustomGridView::SetStoredPropertyValue(name, value);
  }
}

}  // namespace korvan
