/*
 * Runs the filtering side of a table view: its options, the list of recent filters, the two
 * drop-downs that offer filter values and recent filters, and the calls that turn a choice into
 * conditions. The data controller's filter is the shared state: choices are written to it, and its
 * OnChanged leads back here to recompute which recent filters are visible. A drop-down fills its
 * rows when it opens and later maps the clicked row back by index, so rows and source list must
 * keep the same order. Changes made by a choice run inside BeginUpdate and EndUpdate of the recent
 * list.
 */
#include "grid/cxGridFilterPopup.h"

#include <algorithm>

#include "editors-extra/cxFilterControlDialog.h"
#include "editors-extra/cxFilterDialog.h"
#include "foundation/cxControls.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCustomizationForm.h"
#include "grid/cxGridFilterBox.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridFilterPopupListBox)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterPopup)
KORVAN_IMPLEMENT_CLASS(TcxGridFilterMRUItemsPopup)

namespace {
// The display text of a condition made by "(Blanks)" or "(NonBlanks)".
const TcxResourceStringRec scxGridFilterBlankDisplayText{"scxGridFilterBlankDisplayText", "blank"};

// The stored bytes serve as the identity of a filter: recent entries are compared with each other
// and with the current filter by this string, not by pointer or caption.
std::string FilterStream(TcxFilterCriteria* filter) {
  TStringStream stream;
  filter->StoreToStream(stream);
  return stream.DataString();
}
// An identifier of the type read from a form description; an unknown one is refused.
Integer ReadEnumIdent(TReader& reader, PTypeInfo type, const char* name) {
  const String ident = reader.ReadIdent();
  const Int64 value = GetEnumValue(type, ident);
  // Both enumerations read through here are one Byte wide, so a -1 passed on to the cast would
  // turn into 255, a value outside the enumeration.
  if (value < 0) throw EPropertyError("Invalid property value " + ident + " for '" + name + "'");
  return Integer(value);
}
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableFiltering) {
  using F = TcxCustomGridTableFiltering;
  p.Bool("MRUItemsList", &F::MRUItemsList, &F::SetMRUItemsList).Default(true);
  p.Int("MRUItemsListCount", &F::MRUItemsListCount, &F::SetMRUItemsListCount).Default(10);
}

// ---- recent filters --------------------------------------------------------------------------------

TcxGridFilterMRUItem::TcxGridFilterMRUItem(TcxDataFilterCriteria* filter) : filter_(filter) {}

// The entry owns its filter, which came from the data controller's CreateFilter and goes back
// through the same controller. The controller must therefore still exist when entries are
// destroyed.
TcxGridFilterMRUItem::~TcxGridFilterMRUItem() { filter_->DataController()->DestroyFilter(filter_); }

// An entry of another class never matches, as the cast then gives null.
bool TcxGridFilterMRUItem::IsEqual(const TcxMRUItem* item) const {
  auto* other = dynamic_cast<const TcxGridFilterMRUItem*>(item);
  return other && other->StreamBytes() == StreamBytes();
}

std::string TcxGridFilterMRUItem::StreamBytes() const { return FilterStream(filter_); }

// Stores a copy, so later edits of the live filter don't alter the entry. Null and empty filters
// are left out, which lets callers pass the current filter without checking it. The refresh is
// needed because a newly added filter is usually the current one and must then stay hidden.
void TcxGridFilterMRUItems::Add(TcxFilterCriteria* criteria) {
  if (!criteria || criteria->IsEmpty()) return;
  TcxDataFilterCriteria* copy = filtering_->TableView()->DataController()->CreateFilter();
  copy->AssignItems(criteria);
  AddToTop(new TcxGridFilterMRUItem(copy));
  RefreshVisibleItems();
}

// Rebuilds the visible list as all stored entries except those equal to the current filter: with
// four entries, one of them current, three are visible. The old count is read before the clear so
// that the change can be reported. Inside an update bracket the list is still rebuilt, but no
// change is reported.
void TcxGridFilterMRUItems::RefreshVisibleItems() {
  const Integer oldCount = VisibleCount();
  visible_.clear();
  TcxCustomDataController* dc = filtering_->TableView()->DataController();
  const std::string current = dc && dc->Filter() ? FilterStream(dc->Filter()) : std::string();
  for (Integer i = 0; i < ItemCount(); ++i)
    if (Item(i)->StreamBytes() != current) visible_.push_back(Item(i));
  if (updateCount_ == 0 && VisibleCount() != oldCount) filtering_->MRUVisibleCountChanged(oldCount, VisibleCount());
}

// Brackets may nest. Only the outermost one records the visible count, and only its EndUpdate
// refreshes and reports, so each BeginUpdate needs exactly one EndUpdate; callers here pair them
// with Finally.
void TcxGridFilterMRUItems::BeginUpdate() {
  if (updateCount_++ == 0) countBeforeUpdate_ = VisibleCount();
}

void TcxGridFilterMRUItems::EndUpdate() {
  if (--updateCount_ > 0) return;
  RefreshVisibleItems();
  if (VisibleCount() != countBeforeUpdate_) filtering_->MRUVisibleCountChanged(countBeforeUpdate_, VisibleCount());
}

void TcxGridFilterMRUItems::DeleteEmptyItems() {
  bool deleted = false;
  // Runs from the end because RemoveAt shifts the later entries down, which would make an upward
  // loop skip one.
  for (Integer i = ItemCount() - 1; i >= 0; --i)
    if (Item(i)->Filter()->IsEmpty()) {
      RemoveAt(i);
      deleted = true;
    }
  if (deleted) RefreshVisibleItems();
}

// The visible list holds plain pointers to entries owned by the full list, so a pointer has to
// leave it when its entry is removed, or it would dangle until the next refresh.
void TcxGridFilterMRUItems::ItemRemoving(TcxMRUItem* item) {
  visible_.erase(std::remove(visible_.begin(), visible_.end(), item), visible_.end());
}

// ---- filtering options ---------------------------------------------------------------------------------

TcxCustomGridTableFiltering::TcxCustomGridTableFiltering(TcxCustomGridView* gridView)
    : TcxCustomGridOptions(gridView), mruItems_(MakeOwned<TcxGridFilterMRUItems>(this)) {
  mruItems_->SetCapacityLimit(mruItemsListCount_ + 1);
  // The visible recent filters follow the filter (after whoever listened before).
  if (TcxCustomDataController* dc = TableView()->DataController()) {
    previousFilterChanged_ = dc->Filter()->OnChanged;
    dc->Filter()->OnChanged = [this](TObject* sender) {
      if (previousFilterChanged_) previousFilterChanged_(sender);
      FilterChanged();
    };
  }
}

// The installed handler captures this object, so the previous handler is put back before the
// object goes; otherwise the next filter change would call into freed memory.
TcxCustomGridTableFiltering::~TcxCustomGridTableFiltering() {
  if (TcxCustomDataController* dc = TableView()->DataController()) dc->Filter()->OnChanged = previousFilterChanged_;
}

void TcxCustomGridTableFiltering::AssignFrom(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomGridTableFiltering*>(source);
  if (!s) {
    TcxCustomGridOptions::AssignFrom(source);
    return;
  }
  // Copying goes through the setters, so limits are passed on to the lists and only real
  // differences raise a change. The row count of the recent filters' drop-down is held by the
  // filter box and is not copied here.
  SetItemMRUItemsList(s->itemMRUItemsList_);
  SetItemMRUItemsListCount(s->itemMRUItemsListCount_);
  SetItemPopupDropDownWidth(s->itemPopupDropDownWidth_);
  SetItemPopupMaxDropDownItemCount(s->itemPopupMaxDropDownItemCount_);
  SetMRUItemsList(s->mruItemsList_);
  SetMRUItemsListCount(s->mruItemsListCount_);
}

void TcxCustomGridTableFiltering::SetItemMRUItemsList(bool v) {
  if (v == itemMRUItemsList_) return;
  itemMRUItemsList_ = v;
  Changed(0);
}

// A negative count becomes 0. The limit is handed to the bindings that exist now; ApplyEntry sets
// it again before it adds a value, which covers a binding that came later.
void TcxCustomGridTableFiltering::SetItemMRUItemsListCount(Integer v) {
  v = std::max(v, 0);
  if (v == itemMRUItemsListCount_) return;
  itemMRUItemsListCount_ = v;
  TcxCustomGridTableView* view = TableView();
  for (Integer i = 0; i < view->ItemCount(); ++i)
    if (TcxGridItemDataBinding* binding = view->Items(i)->DataBinding())
      binding->FilterMRUValueItems()->SetCapacityLimit(v);
  Changed(0);
}

void TcxCustomGridTableFiltering::SetItemPopupDropDownWidth(Integer v) {
  v = std::max(v, 0);
  if (v == itemPopupDropDownWidth_) return;
  itemPopupDropDownWidth_ = v;
  Changed(0);
}

void TcxCustomGridTableFiltering::SetItemPopupMaxDropDownItemCount(Integer v) {
  v = std::max(v, 0);
  if (v == itemPopupMaxDropDownItemCount_) return;
  itemPopupMaxDropDownItemCount_ = v;
  Changed(0);
}

void TcxCustomGridTableFiltering::SetMRUItemsList(bool v) {
  if (v == mruItemsList_) return;
  mruItemsList_ = v;
  Changed(2);
}

// One extra place is kept for the current filter, which takes up an entry but is not shown: a
// count of 5 gives a limit of 6, so five others can still be offered. A count of 0 gives a limit
// of 0, with no extra place, so nothing is kept. Negative input counts as 0.
void TcxCustomGridTableFiltering::SetMRUItemsListCount(Integer v) {
  v = std::max(v, 0);
  if (v == mruItemsListCount_) return;
  mruItemsListCount_ = v;
  // The current filter is normally at the top of the list but not shown.
  mruItems_->SetCapacityLimit(v > 0 ? v + 1 : 0);
  mruItems_->RefreshVisibleItems();
  Changed(0);
}

Integer TcxCustomGridTableFiltering::MRUItemsListDropDownCount() const {
  return TableView()->FilterBox()->MRUItemsListDropDownCount();
}

void TcxCustomGridTableFiltering::SetMRUItemsListDropDownCount(Integer v) {
  TableView()->FilterBox()->SetMRUItemsListDropDownCount(v);
}

// Null stands for the view's current filter, so callers that have just changed it can call this
// without an argument.
void TcxCustomGridTableFiltering::AddToMRU(TcxFilterCriteria* criteria) {
  if (!criteria) criteria = TableView()->DataController()->Filter();
  mruItems_->Add(criteria);
}

void TcxCustomGridTableFiltering::FilterChanged() { mruItems_->RefreshVisibleItems(); }

bool TcxCustomGridTableFiltering::IsMRUItemsListAvailable() { return mruItemsList_ && mruItems_->VisibleCount() > 0; }

void TcxCustomGridTableFiltering::MRUVisibleCountChanged(Integer oldCount, Integer newCount) {
  // Only a move to or from zero matters, because IsMRUItemsListAvailable tests just for more than
  // none. Going from 3 to 2 raises nothing, while 1 to 0 or 0 to 1 does, and with the list
  // switched off no move does.
  if (mruItemsList_ && (oldCount == 0 || newCount == 0)) Changed(2);
}

// Tries the ways to edit the filter in order: the view's OnFilterDialogShow, the dialog for one
// item, OnFilterCustomization, then the full builder. A handler that reports done ends the search.
// The item dialog needs an item and a filter simple enough for it, so a null item or a complex
// filter falls through to the last two.
void TcxCustomGridTableFiltering::CustomizeFilter(TcxCustomGridTableItem* item) {
  TcxCustomGridTableView* view = TableView();
  if (view->DoFilterDialogShow(item)) return;
  TcxDataFilterCriteria* filter = view->DataController()->Filter();
  mruItems_->BeginUpdate();
  Finally endRecent{[this] { mruItems_->EndUpdate(); }};
  TcxCustomGrid* grid = view->Control();
  TFont* font = grid ? grid->Font() : nullptr;
  TcxLookAndFeel* lookAndFeel = grid ? grid->LookAndFeelObject() : nullptr;
  if (item && !IsFilterTooComplexForDialog(filter)) {
    TcxGridItemDataBinding* binding = item->DataBinding();
    if (ShowFilterDialog(filter, item, item->GetProperties(), item->Caption(),
                         binding ? binding->GetValueTypeClass() : nullptr, font, lookAndFeel)) {
      filter->SetActive(true);
      AddToMRU();
    }
    // Returns whether the dialog was accepted or cancelled, so that cancelling doesn't go on to
    // open the builder.
    return;
  }
  if (view->DoFilterCustomization()) return;
  TcxGridViewFilterLink link(view);
  ExecuteFilterControlDialog(
      &link, lookAndFeel, clDefault,
      [&] {
        filter->SetActive(true);
        AddToMRU();
      },
      view->OnFilterControlDialogShow, String(), font);
}

void TcxCustomGridTableFiltering::DefineProperties(TFiler* filer) {
  // The names below are accepted when a form is read but not written back, as each has no writer
  // and reports no data. Four of them now belong to the filter box and two to the item drop-down,
  // and the readers pass them to the setters there.
  TcxCustomGridOptions::DefineProperties(filer);
  TcxGridFilterBox* box = TableView()->FilterBox();
  filer->DefineProperty(
      "CustomizeDialog", [box](TReader& r) { box->SetCustomizeDialog(r.ReadBoolean()); }, nullptr, false);
  filer->DefineProperty(
      "DropDownWidth", [this](TReader& r) { SetItemPopupDropDownWidth(r.ReadInteger()); }, nullptr, false);
  filer->DefineProperty(
      "MaxDropDownCount", [this](TReader& r) { SetItemPopupMaxDropDownItemCount(r.ReadInteger()); }, nullptr,
      false);
  filer->DefineProperty(
      "MRUItemsListDropDownCount", [box](TReader& r) { box->SetMRUItemsListDropDownCount(r.ReadInteger()); },
      nullptr, false);
  filer->DefineProperty(
      "Position",
      [box](TReader& r) {
        box->SetPosition(TcxGridFilterPosition(ReadEnumIdent(r, GridFilterPositionTypeInfo(), "Position")));
      },
      nullptr, false);
  filer->DefineProperty(
      "Visible",
      [box](TReader& r) {
        box->SetVisible(TcxGridFilterVisible(ReadEnumIdent(r, GridFilterVisibleTypeInfo(), "Visible")));
      },
      nullptr, false);
}

// ---- the view, its items and their bindings ---------------------------------------------------------

TcxCustomGridTableFiltering* TcxCustomGridTableView::Filtering() const {
  // Made on first use from the class the view names, which must derive from
  // TcxCustomGridTableFiltering for the cast to hold. Its constructor hooks the filter's
  // OnChanged, so the recent list follows the filter only from this point on.
  if (!filtering_) {
    auto* self = const_cast<TcxCustomGridTableView*>(this);
    filtering_ = static_cast<TcxCustomGridTableFiltering*>(self->GetFilteringClass()->Create(self));
  }
  return filtering_;
}

void TcxCustomGridTableView::SetFiltering(TcxCustomGridTableFiltering* v) { Filtering()->AssignFrom(v); }

bool TcxCustomGridTableView::HasFilterMRUItems() { return Filtering()->IsMRUItemsListAvailable(); }

void TcxCustomGridTableView::ShowFilterMRUItemsPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(Controller());
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
  if (!controller || !info || !info->FilterViewInfo()) return;
  // Made first, so the button's GetPopup finds it and owns it while it shows.
  controller->FilterMRUItemsPopup();
  info->FilterViewInfo()->ButtonsViewInfo()->DropDownButton()->ShowPopup();
}

void TcxCustomGridTableView::ShowFilterCustomizeDialog() { Filtering()->CustomizeFilter(nullptr); }

TClass TcxCustomGridTableView::GetFilteringClass() { return TcxCustomGridTableFiltering::StaticClass(); }

// The result stays false without a handler, or when the handler leaves the flag alone, and
// CustomizeFilter then goes on with its own dialogs.
bool TcxCustomGridTableView::DoFilterDialogShow(TcxCustomGridTableItem* item) {
  bool done = false;
  if (OnFilterDialogShow) OnFilterDialogShow(this, item, done);
  return done;
}

bool TcxCustomGridTableView::DoFilterCustomization() {
  bool done = false;
  if (OnFilterCustomization) OnFilterCustomization(this, done);
  return done;
}

bool TcxCustomGridTableItem::CanFilterMRUValueItems() {
  TcxCustomGridTableView* view = GridView();
  return view && view->Filtering()->ItemMRUItemsList() && Options()->FilteringMRUItemsList();
}

// An empty display text is replaced by the value's text, or stays empty for a null value, and the
// item's event may then change it; the value itself is untouched. With replaceExisting the item's
// old conditions are removed before the new one is added, since the other order would remove the
// new one too. A null parent means the root list.
TcxFilterCriteriaItem* TcxGridItemDataBinding::AddToFilter(TcxFilterCriteriaItemList* parent,
                                                          TcxFilterOperatorKind kind, bool replaceExisting,
                                                          const String& displayText, const Variant& value) {
  String text = displayText;
  if (text.empty()) text = value.IsNull() ? String() : VarToStr(value);
  Item()->DoGetFilterDisplayText(value, text);
  TcxDataFilterCriteria* filter = GetDataController()->Filter();
  if (replaceExisting) SetFiltered(false);
  return filter->AddItem(parent ? parent : filter->Root(), Item(), kind, value, text);
}

// The loaded values come first, then the item's event may change the list, and recent values are
// added last. The event therefore doesn't see the recent ones.
void TcxGridItemDataBinding::GetFilterValues(TcxDataFilterValueList* valueList) {
  valueList->Load(Item()->Index());
  Item()->DoGetFilterValues(valueList);
  if (!Item()->CanFilterMRUValueItems()) return;
  for (Integer i = 0; i < FilterMRUValueItems()->ItemCount(); ++i) {
    TcxGridFilterMRUValueItem* recent = FilterMRUValueItems()->Item(i);
    valueList->AddValue(fviMRU, recent->Value, recent->DisplayText);
  }
}

// Adds exactly one string per value entry, in the same order, so a row index is also an index into
// the value list; PaintItem and ApplyEntry depend on that. The event changes only a copy of the
// text, so each entry keeps its own display text.
void TcxGridItemDataBinding::GetFilterStrings(TStrings* strings, TcxDataFilterValueList* valueList) {
  GetFilterValues(valueList);
  strings->BeginUpdate();
  Finally end{[strings] { strings->EndUpdate(); }};
  strings->Clear();
  for (Integer i = 0; i < valueList->ValueCount(); ++i) {
    TcxFilterValueItem* entry = valueList->ValueItemAt(i);
    String text = entry->DisplayText;
    Item()->DoGetFilterDisplayText(entry->Value, text);
    strings->Add(text);
  }
}

bool TcxGridItemDataBinding::Filtered() const {
  TcxCustomDataController* dc = GetDataController();
  return dc && dc->Filter()->ItemByItemLink(Item()) != nullptr;
}

void TcxGridItemDataBinding::SetFiltered(bool value) {
  // Passing true does nothing, because a condition needs an operator and a value; those come in
  // through AddToFilter.
  if (value) return;
  TcxCustomDataController* dc = GetDataController();
  if (!dc) return;
  if (TcxCustomDataField* field = dc->FieldOfItem(Item()->Index())) dc->Filter()->RemoveField(field);
}

// ---- the view as the filter builder's link ------------------------------------------------------------

String TcxGridViewFilterLink::GetCaption(Integer index) { return view_->Items(index)->Caption(); }
Integer TcxGridViewFilterLink::GetCount() { return view_->ItemCount(); }
// This is the view's live filter and not a copy, so what the builder applies reaches the view
// directly.
TcxFilterCriteria* TcxGridViewFilterLink::GetCriteria() { return view_->DataController()->Filter(); }
TObject* TcxGridViewFilterLink::GetItemLink(Integer index) { return view_->Items(index); }
String TcxGridViewFilterLink::GetItemLinkName(Integer index) { return view_->Items(index)->Name(); }

String TcxGridViewFilterLink::GetFieldName(Integer index) {
  TcxGridItemDataBinding* binding = view_->Items(index)->DataBinding();
  return binding ? binding->GetFilterFieldName() : String();
}

TcxCustomEditProperties* TcxGridViewFilterLink::GetProperties(Integer index) {
  return view_->Items(index)->GetProperties();
}

TcxValueTypeClass TcxGridViewFilterLink::GetValueType(Integer index) {
  TcxGridItemDataBinding* binding = view_->Items(index)->DataBinding();
  return binding ? binding->GetValueTypeClass() : nullptr;
}

// ---- the item filter drop-down ----------------------------------------------------------------------

void TcxGridFilterPopupListBox::PaintItem(TcxCanvas* canvas, Integer index, const TRect& rect,
                                          TOwnerDrawState state) {
  auto* popup = dynamic_cast<TcxGridFilterPopup*>(Popup());
  TcxDataFilterValueList* list = popup ? popup->ValueList() : nullptr;
  // Only separator rows are drawn here. A row beyond the value list, or one painted before the
  // list exists, falls back to the normal drawing.
  if (!list || index >= list->ValueCount() || list->ValueItemAt(index)->Kind != fviMRUSeparator) {
    TcxGridPopupListBox::PaintItem(canvas, index, rect, state);
    return;
  }
  canvas->FillRectColor(rect, clWindow);
  // Centres a group three pixels high: line, gap, line. For a row from 20 to 40, y is (60 - 3) / 2
  // = 28, so the lines lie at 28 and 30.
  const Integer y = (rect.Top + rect.Bottom - 3) / 2;
  canvas->FillRectColor(TRect(rect.Left, y, rect.Right, y + 1), clBtnShadow);
  canvas->FillRectColor(TRect(rect.Left, y + 2, rect.Right, y + 3), clBtnShadow);
}

TcxGridFilterPopup::TcxGridFilterPopup(TcxCustomGridView* gridView)
    : TcxCustomGridPopup(gridView), strings_(MakeOwned<TStringList>(*this)) {
  // Opens leftwards from the filter button: the right edges line up.
  SetHorzAlignment(2);
  listBox_ = new TcxGridFilterPopupListBox(this);
  listBox_->OnItemClick = [this](TcxGridPopupListBox*, Integer index) { ApplyEntry(index); };
}

TcxGridFilterPopup::~TcxGridFilterPopup() = default;

// The order matters: the item has to be known before its values are loaded, the strings must exist
// before the box is sized to them, and the rows must be in place before one is selected. Loading
// values can take a while, hence the hourglass, which is taken back even when loading fails.
void TcxGridFilterPopup::InitPopup() {
  if (auto* provider = dynamic_cast<IcxGridFilterItemProvider*>(PopupOwner())) item_ = provider->GetFilterItem();
  PushHourglassCursor();
  Finally pop{[] { PopHourglassCursor(); }};
  TcxCustomGridPopup::InitPopup();
  FillStrings();
  InitListBox();
  listBox_->Items()->Assign(strings_.get());
  listBox_->SetItemIndex(GetCurrentEntryIndex());
}

void TcxGridFilterPopup::FillStrings() {
  valueList_.reset(TableView()->DataController()->Filter()->CreateValueList());
  if (item_ && item_->DataBinding()) item_->DataBinding()->GetFilterStrings(strings_.get(), valueList_.get());
  else strings_->Clear();
}

void TcxGridFilterPopup::InitListBox() {
  TcxCustomGridTableFiltering* filtering = TableView()->Filtering();
  listBox_->MaxVisibleItemCount = filtering->ItemPopupMaxDropDownItemCount();
  listBox_->MaxWidth = filtering->ItemPopupDropDownWidth();
  listBox_->AdjustSize(strings_.get());
}

Integer TcxGridFilterPopup::GetCurrentEntryIndex() {
  if (!item_ || !valueList_) return -1;
  TcxFilterCriteriaItem* condition = TableView()->DataController()->Filter()->ItemByItemLink(item_);
  return valueList_->IndexOfCondition(condition);
}

void TcxGridFilterPopup::ApplyEntry(Integer index) {
  if (index < 0 || !item_ || !valueList_ || index >= valueList_->ValueCount()) return;
  // Copied by value, so the choice stays intact even if a dialog or event handler below causes the
  // value list to be rebuilt.
  const TcxFilterValueItem entry = *valueList_->ValueItemAt(index);
  TcxCustomGridTableView* view = TableView();
  TcxGridItemDataBinding* binding = item_->DataBinding();
  TcxDataFilterCriteria* filter = view->DataController()->Filter();
  if (entry.Kind == fviCustom) {
    // The dialogs run outside the filter's lock: what they apply is seen at once.
    view->Filtering()->CustomizeFilter(item_);
    return;
  }
  TcxGridFilterMRUItems* recent = view->Filtering()->MRUItems();
  // Each change to the filter refreshes the visible recent filters through OnChanged. The bracket
  // holds back reports of passing counts until both the new condition and the new recent entry are
  // in place.
  recent->BeginUpdate();
  Finally endRecent{[recent] { recent->EndUpdate(); }};
  {
    // The bracket closes also on failure; the recent filters then stay as they were.
    filter->LockChanges();
    Finally unlock{[filter] { filter->UnlockChanges(); }};
    // Relies on the order of the entry kinds: those declared after fviCustom also switch the
    // filter on, the others leave its active state alone. A new kind must be placed with this in
    // mind.
    if (entry.Kind > fviCustom) filter->SetActive(true);
    switch (entry.Kind) {
      case fviAll: binding->SetFiltered(false); break;
      case fviBlanks:
      case fviNonBlanks:
        // Blanks become "equals null" and non-blanks "not equal to null", both shown with the same
        // resource text; the operator tells them apart.
        binding->AddToFilter(nullptr, entry.Kind == fviBlanks ? foEqual : foNotEqual, true,
                             LoadReplaceableResString(scxGridFilterBlankDisplayText), Null());
        break;
      case fviUser: item_->DoUserFiltering(entry.Value, entry.DisplayText); break;
      case fviValue:
      case fviMRU:
        binding->AddToFilter(nullptr, foEqual, true, entry.DisplayText, entry.Value);
        binding->FilterMRUValueItems()->SetCapacityLimit(view->Filtering()->ItemMRUItemsListCount());
        binding->FilterMRUValueItems()->Add(entry.Value, entry.DisplayText);
        break;
      default: break;
    }
  }
  // Runs after the switch so that the copy holds the new conditions, and still inside the recent
  // list's bracket. If choosing "all" leaves the filter empty, Add ignores it. User entries are
  // left out, as their effect is up to the item's handler.
  if (entry.Kind != fviUser) view->Filtering()->AddToMRU();
}

void TcxGridFilterPopup::FireClosed() {
  // The rows are filled afresh at each opening, so none need to be kept while closed. The value
  // list itself stays until the next FillStrings.
  listBox_->ClearItems();
  TcxCustomGridPopup::FireClosed();
}

// ---- the drop-down of recent filters ------------------------------------------------------------------

TcxGridFilterMRUItemsPopup::TcxGridFilterMRUItemsPopup(TcxCustomGridView* gridView) : TcxCustomGridPopup(gridView) {
  listBox_ = new TcxGridPopupListBox(this);
  listBox_->OnItemClick = [this](TcxGridPopupListBox*, Integer index) { ApplyItem(index); };
}

void TcxGridFilterMRUItemsPopup::InitPopup() {
  TcxCustomGridPopup::InitPopup();
  listBox_->TextOffsetVert = 2;
  listBox_->MaxVisibleItemCount = TableView()->Filtering()->MRUItemsListDropDownCount();
  FillList(listBox_->Items());
  // Sized last, because this call is given no strings and works from the rows already in the box.
  listBox_->AdjustSize();
}

void TcxGridFilterMRUItemsPopup::FillList(TStrings* strings) {
  TcxGridFilterMRUItems* items = TableView()->Filtering()->MRUItems();
  // Refreshing first keeps the current filter out of the rows. Row i then stands for visible entry
  // i, which is how ApplyItem finds the chosen filter.
  items->RefreshVisibleItems();
  strings->BeginUpdate();
  Finally end{[strings] { strings->EndUpdate(); }};
  strings->Clear();
  for (Integer i = 0; i < items->VisibleCount(); ++i) strings->Add(items->VisibleItems(i)->Caption());
}

void TcxGridFilterMRUItemsPopup::ApplyItem(Integer index) {
  TcxGridFilterMRUItems* items = TableView()->Filtering()->MRUItems();
  if (index < 0 || index >= items->VisibleCount()) return;
  TcxDataFilterCriteria* filter = TableView()->DataController()->Filter();
  // Assigning the conditions changes the current filter, which can rebuild the visible list and
  // shift its indexes. The entry is therefore looked up once, before the assignment, and not again
  // by index. Adding the current filter afterwards puts the chosen one at the top.
  items->BeginUpdate();
  Finally endRecent{[items] { items->EndUpdate(); }};
  // The item may be trimmed away by the addition: its stream is taken first.
  filter->AssignItems(items->VisibleItems(index)->Filter());
  TableView()->Filtering()->AddToMRU();
}

// ---- the table controller's drop-downs ---------------------------------------------------------------

TClass TcxCustomGridTableController::GetFilterPopupClass() { return TcxGridFilterPopup::StaticClass(); }
TClass TcxCustomGridTableController::GetFilterMRUItemsPopupClass() { return TcxGridFilterMRUItemsPopup::StaticClass(); }
TClass TcxCustomGridTableController::GetItemsCustomizationPopupClass() {
  return TcxCustomGridItemsCustomizationPopup::StaticClass();
}

TcxGridFilterPopup* TcxCustomGridTableController::FilterPopup() {
  // One drop-down is made on first use and then reused. The class comes from GetFilterPopupClass,
  // and whatever it returns must derive from TcxGridFilterPopup, as the cast is unchecked.
  if (!filterPopup_) filterPopup_ = static_cast<TcxGridFilterPopup*>(GetFilterPopupClass()->Create(GridView()));
  return filterPopup_;
}

TcxGridFilterMRUItemsPopup* TcxCustomGridTableController::FilterMRUItemsPopup() {
  if (!filterMRUItemsPopup_)
    filterMRUItemsPopup_ = static_cast<TcxGridFilterMRUItemsPopup*>(GetFilterMRUItemsPopupClass()->Create(GridView()));
  return filterMRUItemsPopup_;
}

TcxCustomGridItemsCustomizationPopup* TcxCustomGridTableController::ItemsCustomizationPopup() {
  if (!itemsCustomizationPopup_)
    itemsCustomizationPopup_ =
        static_cast<TcxCustomGridItemsCustomizationPopup*>(GetItemsCustomizationPopupClass()->Create(GridView()));
  return itemsCustomizationPopup_;
}

// The pointers are cleared as well as freed, so a later call to one of the getters makes a new
// drop-down instead of returning a dead one. Pointers obtained earlier from the getters are
// invalid after this.
void TcxCustomGridTableController::FreePopups() {
  FreeAndNil(filterPopup_);
  FreeAndNil(filterMRUItemsPopup_);
  FreeAndNil(itemsCustomizationPopup_);
}

}  // namespace korvan
