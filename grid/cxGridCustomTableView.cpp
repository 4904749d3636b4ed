/*
 * Keeps a record-based view's items in step with its data controller and turns rows into clipboard
 * text. An item joins through AddItem, which lists it, registers it with the data controller and
 * then has SetGridView build its binding; TakeItemOut undoes the listing, and RemoveItem goes on
 * to cut the item's tie to the view. Bindings reach their field by the item's index, so they
 * answer null or do nothing while the item is unlisted. The data controller at the end stores its
 * records as a length-prefixed stream and holds loaded bytes back until its pending notifications
 * run.
 */
#include "grid/cxGridCustomTableView.h"

#include <algorithm>
#include <memory>

#include "grid/cxGridFilterBox.h"
#include "grid/internal/cxGridDataControllerProperties.h"
#include "grid/cxGridFilterPopup.h"
#include "grid/cxGridCustomTableController.h"
#include "editors/cxEdit.h"
#include "rtl/TypInfo.h"

#include "data/cxDataConsts.h"
#include "data/cxVariants.h"
#include "editors/cxEdit.h"
#include "foundation/cxControls.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"

namespace korvan {

// The value type is written out when it differs from the binding's default class, so a plain text
// field adds nothing to the form description.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridItemDataBinding) {
  using B = TcxGridItemDataBinding;
  p.Str("ValueType", &B::ValueType, &B::SetValueType).Stored(&B::IsValueTypeStored);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableItem) {
  using I = TcxCustomGridTableItem;
  p.Str("Caption", &I::Caption, &I::SetCaption).Stored(&I::IsCaptionAssigned);
  p.Object("DataBinding", &I::DataBinding, &I::SetDataBinding, TcxGridItemDataBinding::StaticClass());
  p.Str("PropertiesClassName", &I::PropertiesClassName, &I::SetPropertiesClassName);
  p.Object("Properties", &I::Properties, &I::SetProperties, TPersistent::StaticClass());
  p.Object("RepositoryItem", &I::RepositoryItem, &I::SetRepositoryItem, TComponent::StaticClass());
  p.Bool("Visible", &I::Visible, &I::SetVisible);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableView) {
  using V = TcxCustomGridTableView;
  p.Object("FilterBox", &V::FilterBox, &V::SetFilterBox, TcxGridFilterBox::StaticClass());
  p.Object("NavigatorButtons", &V::NavigatorButtons, &V::SetNavigatorButtons,
           TcxNavigatorControlButtons::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableOptionsBehavior) {
  // The declared default has to match the field's initial value in the class, here true; change
  // the two together.
  p.Bool("CopyCaptionsToClipboard", &TcxCustomGridTableOptionsBehavior::CopyCaptionsToClipboard,
         &TcxCustomGridTableOptionsBehavior::SetCopyCaptionsToClipboard)
      .Default(true);
  p.Bool("NavigatorHints", &TcxCustomGridTableOptionsBehavior::NavigatorHints,
         &TcxCustomGridTableOptionsBehavior::SetNavigatorHints)
      .Default(false);
}

// ---- recent filter values -----------------------------------------------------------------

bool TcxGridFilterMRUValueItem::IsEqual(const TcxMRUItem* item) const {
  // The cast also gives null for a null argument or another kind of item, and both then compare as
  // unequal.
  auto* other = dynamic_cast<const TcxGridFilterMRUValueItem*>(item);
  return other && VariantsCompareEqual(Value, other->Value);
}

// ---- providers ----------------------------------------------------------------------------

bool GridItemDisplayFormatDefined(TPersistent* owner, bool isInplace) {
  auto* binding = dynamic_cast<TcxGridItemDataBinding*>(owner);
  if (!binding) return false;
  TcxCustomGridTableItem* item = binding->Item();
  TcxCustomDataController* dc = binding->GetDataController();
  // The index test comes first because an unlisted item has index -1. The flag is inverted on the
  // way: the caller says whether the editor is in place, the controller is asked the opposite.
  if (item->Index() >= 0 && dc && dc->IsItemTextStored(item->Index(), !isInplace)) return true;
  // A handler can replace the shown text, so its mere presence counts as a display format.
  return bool(item->OnGetDataText);
}

// ---- data binding -------------------------------------------------------------------------

TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* item) : item_(item) {
  // The view is read through the item, so the item's view must be set before its binding is made;
  // SetGridView keeps that order. Without services the plain provider class is used.
  IcxGridDataControllerServices* services = GetGridView() ? GetGridView()->DataControllerServices() : nullptr;
  TClass providerClass = services ? services->GetItemDefaultValuesProviderClass()
                                  : GridDefaultValuesProviderClass();
  provider_ = static_cast<TPersistent*>(providerClass->Create(this));
  mruItems_ = new TcxGridFilterMRUValueItems;
  // The per-item count of the view's filtering options joins with them; 5 is its default.
  mruItems_->SetCapacityLimit(5);
}

TcxGridItemDataBinding::~TcxGridItemDataBinding() {
  delete mruItems_;
  delete provider_;
}

TPersistent* TcxGridItemDataBinding::GetOwner() const { return item_; }

void TcxGridItemDataBinding::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridItemDataBinding*>(source)) {
    AssignFrom(s);
    return;
  }
  TPersistent::Assign(source);
}

// Data goes first, then the value type. A source that is unlisted or has no data controller hands
// on a null class.
void TcxGridItemDataBinding::AssignFrom(TcxGridItemDataBinding* source) {
  SetData(source->Data());
  ChangeValueTypeClass(source->GetValueTypeClass());
}

// The pointer is stored and compared as it is; the destructor leaves the object alone, so its
// lifetime is the business of whoever set it.
void TcxGridItemDataBinding::SetData(TObject* value) {
  if (data_ == value) return;
  data_ = value;
  item_->Changed(0);
}

TcxCustomGridTableView* TcxGridItemDataBinding::GetGridView() const { return item_->GridView(); }

TcxCustomDataController* TcxGridItemDataBinding::GetDataController() const {
  return GetGridView() ? GetGridView()->DataController() : nullptr;
}

TcxValueTypeClass TcxGridItemDataBinding::GetValueTypeClass() const {
  TcxCustomDataController* dc = GetDataController();
  return dc && item_->Index() >= 0 ? dc->ItemValueTypeClass(item_->Index()) : nullptr;
}

// Does nothing without a data controller or for an unlisted item; the class is not remembered for
// later. AddItem therefore calls this after the item has its index and its view.
void TcxGridItemDataBinding::ChangeValueTypeClass(TcxValueTypeClass value) {
  TcxCustomDataController* dc = GetDataController();
  if (dc && item_->Index() >= 0) dc->ChangeValueTypeClass(item_->Index(), value);
}

String TcxGridItemDataBinding::ValueType() const {
  TcxValueTypeClass c = GetValueTypeClass();
  return c ? c->Caption() : String();
}

// Without a value type class the current caption is empty, so setting an empty caption then
// changes nothing.
void TcxGridItemDataBinding::SetValueType(const String& caption) {
  if (ValueType() == caption) return;
  // A caption that names no registered class gives no class.
  ChangeValueTypeClass(GetValueTypeClassList().ItemByCaption(caption));
}

bool TcxGridItemDataBinding::IsValueTypeStored() const {
  return GetValueTypeClass() != GetDefaultValueTypeClass();
}

// The default editor follows the value type, which is why ValueTypeClassChanged refreshes the
// current properties.
TcxEditRepositoryItem* TcxGridItemDataBinding::GetDefaultRepositoryItem() {
  return GridDefaultRepositoryItemForValueType(GetValueTypeClass());
}

// ---- items --------------------------------------------------------------------------------

TcxCustomGridTableItem::TcxCustomGridTableItem(TComponent* owner) : TcxComponent(owner) {}

// Runs while the descendant's part still exists, so LeavingView reaches its override; from the
// base destructor it would not. After Withdraw this calls LeavingView a second time, so overrides
// must bear being repeated.
void TcxCustomGridTableItem::BeforeDestruction() {
  TcxComponent::BeforeDestruction();
  LeavingView();
  if (gridView_) gridView_->RemoveItem(this);
}

void TcxCustomGridTableItem::Withdraw() {
  TcxComponent::Withdraw();
  // Out of the view's lists at once; the item keeps its view and binding for the code under
  // way and lets go of them in BeforeDestruction.
  LeavingView();
  if (gridView_) gridView_->TakeItemOut(this);
}

TcxCustomGridTableItem::~TcxCustomGridTableItem() {
  SetRepositoryItem(nullptr);
  // Usually the view is already null here, since RemoveItem cleared it during BeforeDestruction;
  // this covers an item that still has one.
  if (gridView_) gridView_->RemoveItem(this);
  FreeSubObjects();
  delete dataBinding_;
  delete EditData;
}

// Needs the view to be set; SetGridView calls it under that condition.
TcxGridItemDataBinding* TcxCustomGridTableItem::CreateDataBinding() {
  return static_cast<TcxGridItemDataBinding*>(gridView_->GetItemDataBindingClass()->Create(this));
}

// The new view is stored first because the binding's constructor reads it. Pointers to the old
// properties are dropped before the old binding goes, and the refresh comes last so that it works
// from the new binding. A null view leaves the item without a binding.
void TcxCustomGridTableItem::SetGridView(TcxCustomGridTableView* value) {
  gridView_ = value;
  ClearDefaultRepositoryItem();
  currentProperties_ = nullptr;
  delete dataBinding_;
  dataBinding_ = nullptr;
  if (gridView_) dataBinding_ = CreateDataBinding();
  RefreshCurrentProperties();
}

void TcxCustomGridTableItem::Changed(Integer kind) {
  if (gridView_) gridView_->Changed(kind);
}

// An item made in code inside a view that is still loading counts as loading too.
bool TcxCustomGridTableItem::IsItemLoading() const {
  return ComponentState().Contains(csLoading) ||
         (gridView_ && gridView_->ComponentState().Contains(csLoading));
}

TSharedString TcxCustomGridTableItem::SharedCaption() const {
  // The flag decides, not the text: an assigned empty caption stays empty instead of falling back
  // to the default.
  return isCaptionAssigned_ ? caption_ : GetDefaultCaption();
}

void TcxCustomGridTableItem::SetCaption(const String& value) {
  // The flag is tested as well as the text. On a new item SetCaption("") equals the stored empty
  // text, yet must go through so that the caption counts as assigned.
  if (isCaptionAssigned_ && caption_ == value) return;
  caption_ = value;
  isCaptionAssigned_ = true;
  Changed(visible_ ? 1 : 0);
}

// The field changes before the view is told, so a view that reads the item back sees the new
// state.
void TcxCustomGridTableItem::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  if (gridView_) gridView_->ItemVisibilityChanged(this, value);
}

Integer TcxCustomGridTableItem::MinWidth() const { return HasFixedWidth() ? Width() : minWidth_; }

// With the default minimum 20 and width 64, a minimum of 80 goes through SetWidth, which stores 80
// and reports the change once; a minimum of 30 leaves the width and reports the change here. While
// loading, the minimum is stored and the width is left as it is.
void TcxCustomGridTableItem::SetMinWidth(Integer value) {
  if (value < 0) value = 0;
  if (value == minWidth_) return;  // a handler that sets it while the view paints lays nothing out
  minWidth_ = value;
  if (IsItemLoading()) return;
  if (Width() < minWidth_)
    SetWidth(minWidth_);
  else
    Changed(2);
}

Integer TcxCustomGridTableItem::Width() const { return isWidthAssigned_ ? width_ : GetDefaultWidth(); }

void TcxCustomGridTableItem::SetWidth(Integer value) {
  // The clamp uses the minimum in force at this moment: with 20, a width of 5 becomes 20. For a
  // fixed-width item the floor is 0, because its MinWidth is its own width.
  Integer minimum = HasFixedWidth() ? 0 : minWidth_;
  if (value < minimum) value = minimum;
  // An equal width that is still the default goes on, so that it becomes an assigned one and stops
  // following the default.
  if (!IsItemLoading() && isWidthAssigned_ && width_ == value) return;
  width_ = value;
  isWidthAssigned_ = true;
  Changed(2);
}

void TcxCustomGridTableItem::ValueTypeClassChanged() {
  // The recent values were collected under the former value type, so they go before the editor
  // properties are chosen again.
  if (dataBinding_) dataBinding_->FilterMRUValueItems()->RemoveAll();
  RefreshCurrentProperties();
  Changed(2);
}

TComponent* TcxCustomGridTableItem::GetParentComponent() const { return gridView_; }

// Takes the item into the view by way of AddItem; a parent of another kind, or null, is ignored.
void TcxCustomGridTableItem::SetParentComponent(TComponent* value) {
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(value)) view->AddItem(this);
}

void TcxCustomGridTableItem::DefineProperties(TFiler* filer) {
  TcxComponent::DefineProperties(filer);
  // Reading sets the flag directly and reports no change. A caption with text needs no entry of
  // its own, since SetCaption raises the flag when it is read.
  filer->DefineProperty(
      "IsCaptionAssigned", [this](TReader& r) { isCaptionAssigned_ = r.ReadBoolean(); },
      [this](TWriter& w) { w.WriteBoolean(isCaptionAssigned_); }, isCaptionAssigned_ && caption_.empty());
}

// Must choose between ID and name by the same test as FindItemByStoredName, or a saved layout
// would not find its items again.
String TcxCustomGridTableItem::GetStoredName() {
  return gridView_ && !gridView_->GetStoringName().empty() ? IntToStr(id_) : Name();
}

// ---- the view -----------------------------------------------------------------------------

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByStoredName(const String& name) {
  if (GetStoringName().empty()) return FindItemByName(name);
  // An empty name is answered with null here, before StrToInt would raise on it.
  if (name.empty()) return nullptr;
  return FindItemByID(StrToInt(name));
}

// Appends to the list without clearing it. The flag is unused here: the same items are copied for
// all rows and for selected ones.
void TcxCustomGridTableView::GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, bool) {
  list.insert(list.end(), visibleItems_.begin(), visibleItems_.end());
}

// Two items A and B with one row 1, 2 give "A\tB\r\n1\t2" with captions on. When no row is
// visited, the caption line alone remains.
String TcxCustomGridTableView::GetTextForCopy(bool copyAll) {
  std::vector<TcxCustomGridTableItem*> items;
  GetItemsForCopy(items, copyAll);
  std::vector<String> lines;
  if (TableOptionsBehavior()->CopyCaptionsToClipboard()) {
    String captions;
    for (size_t i = 0; i < items.size(); ++i) captions += (i ? "\t" : "") + items[i]->Caption();
    lines.push_back(captions);
  }
  TcxCustomDataController* dc = DataController();
  // Rows whose level lies below this count are group rows. With one grouping level, level 0 is a
  // group row and stops after its first cell, while level 1 is a data row and fills them all.
  const int groupingLevels = dc->Groups()->GroupingLevelCount();
  dc->ForEachRow(!copyAll, [&](int, const TcxRowInfo& info) {
    String line;
    for (size_t i = 0; i < items.size(); ++i) {
      int itemIndex = items[i]->Index();
      line += (i ? "\t" : "") + dc->RowDisplayText(info, itemIndex);
      // A group row shows its group value once.
      if (info.Level < groupingLevels) break;
    }
    lines.push_back(line);
  });
  // Exactly one line break between rows, whatever their length, and none after the last.
  String text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

void TcxCustomGridTableView::CopyToClipboard(bool copyAll) { Clipboard()->SetAsText(GetTextForCopy(copyAll)); }

TcxCustomGridTableView::~TcxCustomGridTableView() { ClearItems(); }

// The filtering object goes first and its pointer becomes null, so removing the items skips the
// cleanup of recent filters. The items go before the base class's handlers because TakeItemOut
// still talks to the controller and the data controller.
void TcxCustomGridTableView::DestroyHandlers() {
  FreeAndNil(filtering_);  // its recent filters belong to the data controller
  ClearItems();
  FreeAndNil(navigatorButtons_);
  TcxCustomGridView::DestroyHandlers();
  FreeAndNil(navigatorNotifier_);
}

IcxGridDataControllerServices* TcxCustomGridTableView::DataControllerServices() const {
  TcxCustomDataController* dc = DataController();
  // Both cached pointers start as null, so a view without a data controller gets null services
  // without a cast.
  if (dc != servicesCastFrom_) {
    servicesCastFrom_ = dc;
    services_ = dynamic_cast<IcxGridDataControllerServices*>(dc);
  }
  return services_;
}

IcxGridDataControllerViewLink* TcxCustomGridTableView::DataControllerViewLink() const {
  return dynamic_cast<IcxGridDataControllerViewLink*>(DataController());
}

TClass TcxCustomGridTableView::GetItemDataBindingClass() {
  IcxGridDataControllerServices* services = DataControllerServices();
  return services ? services->GetItemDataBindingClass() : TcxGridItemDataBinding::StaticClass();
}

TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem() {
  auto* item = static_cast<TcxCustomGridTableItem*>(GetItemClass()->Create(Owner()));
  AddItem(item);
  return item;
}

// Items before the given place keep their numbers; appending one item therefore renumbers just
// that one.
void TcxCustomGridTableView::RenumberItems(size_t from) {
  places_.Number(items_, from, &TcxCustomGridTableItem::numberedIndex_);
}

// The item's stored number may be out of date after removals, and the places table turns it into
// the present place. With A, B, C numbered 0, 1, 2 and A taken out, C may still carry 2 while its
// index is 1.
Integer TcxCustomGridTableView::ListedIndexOf(const TcxCustomGridTableItem* item) const {
  return Integer(places_.PlaceIn(items_, item, item->numberedIndex_));
}

Integer TcxCustomGridTableView::VisibleIndexOf(const TcxCustomGridTableItem* item) const {
  return Integer(visiblePlaces_.PlaceIn(visibleItems_, item, item->visibleIndex_));
}

Integer TcxCustomGridTableItem::VisibleIndex() const {
  return gridView_ && visibleIndex_ >= 0 ? gridView_->VisibleIndexOf(this) : -1;
}

Integer TcxCustomGridTableItem::Index() const {
  // An unlisted item carries -1 and gets that back. While AddItem runs and the view is not yet
  // set, the number just given is the answer.
  return gridView_ && numberedIndex_ >= 0 ? gridView_->ListedIndexOf(this) : numberedIndex_;
}

// The order matters: number and ID are set before the data controller is told, since it may ask
// for them, and the view is set before the value type, since the binding reaches its field through
// view and index.
void TcxCustomGridTableView::AddItem(TcxCustomGridTableItem* item) {
  items_.push_back(item);
  RenumberItems(items_.size() - 1);
  item->id_ = nextID_++;
  // Forces the bindings to be taken again at the next data change even if the key is unchanged,
  // because the new item has not taken its field.
  itemBindingsKnown_ = false;
  if (DataController()) DataController()->AddItem(item);
  item->SetGridView(this);
  // A field of the view's own records starts with the binding's default value type.
  TcxGridItemDataBinding* binding = item->DataBinding();
  if (TcxValueTypeClass d = binding->GetDefaultValueTypeClass(); d && !binding->GetValueTypeClass())
    binding->ChangeValueTypeClass(d);
  // Items start hidden, so this is a real change and the view hears of it.
  item->SetVisible(true);
}

void TcxCustomGridTableView::RemoveItem(TcxCustomGridTableItem* item) {
  // Taking the item out runs handlers (the focus leaves it), which may free the view.
  TInUse use(this);
  // Noted before the call below, which unlists the item; it tells an item removed directly from
  // one withdrawn earlier.
  const bool listed = ListedIndexOf(item) >= 0;
  TakeItemOut(item);
  // A handler may have finished the removal already or given the item another view; then nothing
  // here applies any more.
  if (item->gridView_ != this) return;
  // Taken out earlier, the item may have been handed to the controller since (a handler run
  // while it was shown focused it): the controller lets go of it before it is freed.
  if (!listed)
    if (auto* controller = dynamic_cast<TcxCustomGridTableController*>(Controller())) controller->ItemRemoved(item);
  // This also deletes the item's binding, so nothing after it may use the binding.
  item->SetGridView(nullptr);
  // Taken out while the view was in use, the item may still have cells in the layout made
  // then: the view lays out anew now that it ends, unless it did since (n items ending
  // together lay out once).
  if (!listed && !IsDestroying() && itemListHold_.LayoutMayName()) Changed(1);
  // Recent filters that held only conditions on the item are gone with it.
  if (filtering_ && !IsDestroying()) filtering_->MRUItems()->DeleteEmptyItems();
}

void TcxCustomGridTableView::TakeItemOut(TcxCustomGridTableItem* item) {
  // Makes a second call harmless: Withdraw takes the item out, and RemoveItem calls this again
  // later.
  if (ListedIndexOf(item) < 0) return;
  BeginUpdate();
  {
    // The layout without the item waits for the next paint or read of the layout, so that n
    // items freed one by one lay out once.
    Finally ending{[&] { EndUpdateDeferred(); }};
    // Hidden while still listed, so that the handlers this runs find the item with a valid index.
    item->SetVisible(false);
    if (auto* controller = dynamic_cast<TcxCustomGridTableController*>(Controller())) controller->ItemRemoved(item);
    // Hiding it and taking the focus from it run handlers, which may free other items: its
    // place is found again.
    if (const Integer i = ListedIndexOf(item); i >= 0)
      places_.TakeOut(items_, size_t(i), item, &TcxCustomGridTableItem::numberedIndex_);
    else
      item->numberedIndex_ = -1;
    itemListHold_.TakenOut();
    if (DataController()) DataController()->RemoveItem(item);
    // Recent filters left empty by the item's conditions going are dropped.
    if (filtering_) filtering_->MRUItems()->DeleteEmptyItems();
    TakeOutVisibleItem(item);
  }
  // Gives back the highest number alone. With IDs 0, 1, 2 and next 3, removing 2 makes the next ID
  // 2, while removing 1 leaves it at 3, because 2 is still in use.
  if (item->id_ == nextID_ - 1) --nextID_;
}

void TcxCustomGridTableView::ClearItems() {
  if (items_.empty()) {
    nextID_ = 0;
    return;
  }
  // One bracket around all the removals, so the view settles once at its end and not after each
  // item.
  BeginUpdate();
  {
    Finally end{[&] { EndUpdate(); }};
    // By index from the end: a handler run as an item goes may free others.
    for (std::size_t i = items_.size(); i-- > 0;)
      if (i < items_.size()) items_[i]->Free();
  }
  // Numbering restarts when the list is really empty; an item still listed keeps its ID, which a
  // restart could give out twice.
  if (items_.empty()) nextID_ = 0;
}

// Searches item by item and gives null for an unknown ID.
TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByID(Integer id) const {
  for (TcxCustomGridTableItem* item : items_)
    if (item->ID() == id) return item;
  return nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByName(const String& name) const {
  for (TcxCustomGridTableItem* item : items_)
    if (item->Name() == name) return item;
  return nullptr;
}

// Hands on just the items owned by the given root; an item with another owner is left out.
void TcxCustomGridTableView::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TcxCustomGridView::GetChildren(proc, root);
  for (TcxCustomGridTableItem* item : items_)
    if (item->Owner() == root) proc(item);
}

// ---- the data controller with records of its own ---------------------------------------

PTypeInfo GridDataControllerOptionsTypeInfo() {
  // Built once, on the first call. The names stand for the options by position, 0 for dcoAnsiSort
  // to 9 for dcoInsertOnNewItemRowFocusing, so their order must follow the option set's.
  static PTypeInfo t = SetTypeInfo(
      "TcxDataControllerOptions",
      EnumTypeInfo("TcxDataControllerOption",
                   {"dcoAnsiSort", "dcoCaseInsensitive", "dcoAssignGroupingValues", "dcoAssignMasterDetailKeys",
                    "dcoSaveExpanding", "dcoSortByDisplayText", "dcoFocusTopRowAfterSorting",
                    "dcoGroupsAlwaysExpanded", "dcoImmediatePost", "dcoInsertOnNewItemRowFocusing"}));
  return t;
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridDataController) { PublishGridDataControllerProperties(p); }

// Loaded records that were never applied are still held here and go with the controller.
TcxGridDataController::~TcxGridDataController() { delete heldData_; }

TcxCustomGridView* TcxGridDataController::GetGridView() { return dynamic_cast<TcxCustomGridView*>(Owner()); }

// Copies by writing the source's records to memory and reading them back. The position is reset in
// between because writing leaves it at the end.
void TcxGridDataController::CopyDataFrom(TcxCustomDataController* source) {
  TMemoryStream stream;
  source->WriteDataToStream(stream);
  stream.SetPosition(0);
  ReadDataFromStream(stream);
}

void TcxGridDataController::DoPendingNotifications() {
  TcxGridDataControllerOverrides::DoPendingNotifications();
  if (!heldData_) return;
  // Applied once; the stream goes also when the records do not fit the value definitions.
  std::unique_ptr<TMemoryStream> data(heldData_);
  // Cleared before reading: a notification raised by the read may come back here and must find
  // nothing held, and the destructor must not delete the stream a second time if the read fails.
  heldData_ = nullptr;
  ReadDataFromStream(*data);
}

void TcxGridDataController::DefineProperties(TFiler* filer) {
  TcxGridDataControllerOverrides::DefineProperties(filer);
  // The records are written when there are any. Reading ends in ReadData, which keeps the bytes
  // and leaves the records unchanged for now.
  filer->DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, GetRecordCount() > 0);
}

// The property's bytes: a 4-byte little-endian length N, then N bytes of the records' stream.
void TcxGridDataController::WriteData(TStream& stream) {
  TMemoryStream data;
  WriteDataToStream(data);
  const Int64 size = data.Size();
  // A records' stream of 300 bytes begins with 2C 01 00 00. An empty one is the four zero bytes
  // alone.
  StreamWriteInt32(stream, Integer(size));
  if (size > 0) stream.WriteBuffer(data.Memory(), size);
}

void TcxGridDataController::ReadData(TStream& stream) {
  const Int64 size = StreamReadInt32(stream);
  // The length is checked before anything is copied: a negative one, or 300 with 200 bytes left,
  // is reported as an invalid format.
  if (size < 0 || size > stream.Size() - stream.Position()) cxDataControllerError(cxSDataInvalidStreamFormat);
  // Owned locally until complete, so a failing copy frees the partial stream and leaves the one
  // held before untouched.
  auto held = std::make_unique<TMemoryStream>();
  if (size > 0) held->CopyFrom(&stream, size);
  held->SetPosition(0);
  // A second block replaces the first. Here the new bytes are complete, so the old ones can go.
  delete heldData_;
  heldData_ = held.release();
}

}  // namespace korvan
