// The record-based view's option sets, styles and background bitmaps; the items' options,
// styles, editor properties, abilities, sorting and grouping; the deferred writes of a
// layout being loaded.
#include <algorithm>

#include "data/cxVariants.h"
#include "editors/cxEdit.h"
#include "editors/cxEditPaintUtils.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "grid/cxGrid.h"
#include "grid/cxGridCustomTableController.h"
#include "grid/cxGridCommon.h"
#include "grid/cxGridCustomTableView.h"
#include "grid/cxGridFilterPopup.h"
#include "grid/cxGridFilterBox.h"
#include "grid/cxGridLevel.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {

// EnumTypeInfo gets only names, so their order in the list stands for the ordinals and has to
// follow the declaration of the enum. This list serves the per-item option, while the next one
// serves the view-wide option of the same property name.
PTypeInfo ShowEditButtonsType() {
  return EnumTypeInfo("TcxGridItemShowEditButtons", {"isebDefault", "isebNever", "isebAlways"});
}
PTypeInfo GridShowEditButtonsType() {
  return EnumTypeInfo("TcxGridShowEditButtons", {"gsebNever", "gsebForFocusedRecord", "gsebAlways"});
}


}  // namespace

// Item options exist on two levels: this base only ties an options object to its item, and the
// class after it holds the flags. Grouping, Moving, SortByDisplayText and Sorting have setters and
// are copied by AssignFrom further down, yet they are not published at this level.
KORVAN_IMPLEMENT_CLASS(TcxCustomGridTableItemCustomOptions)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableItemOptions) {
  using O = TcxCustomGridTableItemOptions;
  p.Bool("Editing", &O::Editing, &O::SetEditing).Default(true);
  p.Bool("Filtering", &O::Filtering, &O::SetFiltering).Default(true);
  p.Bool("FilteringMRUItemsList", &O::FilteringMRUItemsList, &O::SetFilteringMRUItemsList).Default(true);
  p.Bool("Focusing", &O::Focusing, &O::SetFocusing).Default(true);
  p.Bool("IncSearch", &O::IncSearch, &O::SetIncSearch).Default(true);
  p.Enum("ShowEditButtons", &O::ShowEditButtons, &O::SetShowEditButtons, ShowEditButtonsType()).Default(isebDefault);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableItemStyles) {
  using S = TcxCustomGridTableItemStyles;
  p.Object("Content", &S::Content, &S::SetContent, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableOptionsCustomize) {}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableOptionsData) {
  using O = TcxCustomGridTableOptionsData;
  p.Bool("Appending", &O::Appending, &O::SetAppending).Default(false);
  p.Bool("CancelOnExit", &O::CancelOnExit, &O::SetCancelOnExit).Default(true);
  p.Bool("Deleting", &O::Deleting, &O::SetDeleting).Default(true);
  p.Bool("DeletingConfirmation", &O::DeletingConfirmation, &O::SetDeletingConfirmation).Default(true);
  p.Bool("Editing", &O::Editing, &O::SetEditing).Default(true);
  p.Bool("Inserting", &O::Inserting, &O::SetInserting).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableOptionsSelection) {
  using O = TcxCustomGridTableOptionsSelection;
  p.Bool("CellSelect", &O::CellSelect, &O::SetCellSelect).Default(true);
  p.Bool("HideFocusRectOnExit", &O::HideFocusRectOnExit, &O::SetHideFocusRectOnExit).Default(true);
  p.Bool("HideSelection", &O::HideSelection, &O::SetHideSelection).Default(false);
  // Here and for MultiSelect a method decides whether the value is stored, instead of a comparison
  // with a fixed default. MultiSelect has no field of its own to compare: its getter reads the
  // data controller.
  p.Bool("InvertSelect", &O::InvertSelect, &O::SetInvertSelect).Stored(&O::IsInvertSelectStored);
  p.Bool("MultiSelect", &O::MultiSelect, &O::SetMultiSelect).Stored(&O::IsMultiSelectStored);
  p.Bool("UnselectFocusedRecordOnExit", &O::UnselectFocusedRecordOnExit, &O::SetUnselectFocusedRecordOnExit)
      .Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableOptionsView) {
  using O = TcxCustomGridTableOptionsView;
  p.Bool("CellEndEllipsis", &O::CellEndEllipsis, &O::SetCellEndEllipsis).Default(false);
  p.Bool("FocusRect", &O::FocusRect, &O::SetFocusRect).Default(true);
  p.Bool("Navigator", &O::Navigator, &O::SetNavigator).Default(false);
  p.Int("NavigatorOffset", &O::NavigatorOffset, &O::SetNavigatorOffset).Default(50);
  p.Enum("ShowEditButtons", &O::ShowEditButtons, &O::SetShowEditButtons, GridShowEditButtonsType())
      .Default(gsebNever);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableBackgroundBitmaps) {
  using B = TcxCustomGridTableBackgroundBitmaps;
  p.Object("Content", &B::Content, &B::SetContent, TBitmap::StaticClass());
  p.Object("FilterBox", &B::FilterBox, &B::SetFilterBox, TBitmap::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxCustomGridTableViewStyles) {
  using S = TcxCustomGridTableViewStyles;
  p.Object("Content", &S::Content, &S::SetContent, TcxStyle::StaticClass());
  p.Object("ContentEven", &S::ContentEven, &S::SetContentEven, TcxStyle::StaticClass());
  p.Object("ContentOdd", &S::ContentOdd, &S::SetContentOdd, TcxStyle::StaticClass());
  p.Object("FilterBox", &S::FilterBox, &S::SetFilterBox, TcxStyle::StaticClass());
  p.Object("Inactive", &S::Inactive, &S::SetInactive, TcxStyle::StaticClass());
  p.Object("IncSearch", &S::IncSearch, &S::SetIncSearch, TcxStyle::StaticClass());
  p.Object("Selection", &S::Selection, &S::SetSelection, TcxStyle::StaticClass());
}

// ---- item options -------------------------------------------------------------------------

TPersistent* TcxCustomGridTableItemCustomOptions::GetOwner() const { return item_; }

TcxCustomGridTableView* TcxCustomGridTableItemCustomOptions::GridView() const { return item_->GridView(); }

// Option setters of an item report through here, so a change reaches the view by way of the item.
// The kind is passed on unchanged, and each setter picks the kind that suits its option.
void TcxCustomGridTableItemCustomOptions::Changed(Integer kind) { item_->Changed(kind); }

// Ending the item's editing, moving its focus and cancelling its incremental search belong to
// the table controller; these setters report the change.
void TcxCustomGridTableItemOptions::SetEditing(bool v) {
  if (GridStoreOption(editing_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetFiltering(bool v) {
  if (GridStoreOption(filtering_, v)) Changed(1);
}
void TcxCustomGridTableItemOptions::SetFilteringMRUItemsList(bool v) {
  if (GridStoreOption(filteringMRUItemsList_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetFocusing(bool v) {
  if (GridStoreOption(focusing_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetGrouping(bool v) {
  if (GridStoreOption(grouping_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetIncSearch(bool v) {
  if (GridStoreOption(incSearch_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetMoving(bool v) {
  if (GridStoreOption(moving_, v)) Changed(0);
}
void TcxCustomGridTableItemOptions::SetShowEditButtons(TcxGridItemShowEditButtons v) {
  if (GridStoreOption(showEditButtons_, v)) Changed(2);
}
// Unlike its neighbours this setter reports no Changed: the option alters the order of the records
// and not the look of the item, so the data controller is refreshed instead. Without a view or a
// data controller the value is just stored.
void TcxCustomGridTableItemOptions::SetSortByDisplayText(TcxGridItemSortByDisplayText v) {
  if (!GridStoreOption(sortByDisplayText_, v)) return;
  // The data controller sorts anew by the item's new rule.
  if (GridView() && GridView()->DataController()) GridView()->DataController()->Refresh();
}
void TcxCustomGridTableItemOptions::SetSorting(bool v) {
  if (GridStoreOption(sorting_, v)) Changed(0);
}

// Copies through the setters rather than field by field, so an option that already has the
// source's value causes no change report. A source of another type skips the block and is left to
// the base class.
void TcxCustomGridTableItemOptions::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableItemOptions*>(source)) {
    SetEditing(s->editing_);
    SetFiltering(s->filtering_);
    SetFilteringMRUItemsList(s->filteringMRUItemsList_);
    SetFocusing(s->focusing_);
    SetGrouping(s->grouping_);
    SetIncSearch(s->incSearch_);
    SetMoving(s->moving_);
    SetShowEditButtons(s->showEditButtons_);
    SetSortByDisplayText(s->sortByDisplayText_);
    SetSorting(s->sorting_);
  }
  TcxCustomGridTableItemCustomOptions::AssignFrom(source);
}

// ---- item styles --------------------------------------------------------------------------

TcxCustomGridTableItemStyles::TcxCustomGridTableItemStyles(TPersistent* owner)
    : TcxCustomGridStyles(owner), item_(dynamic_cast<TcxCustomGridTableItem*>(owner)) {}

TcxCustomGridView* TcxCustomGridTableItemStyles::GridView() const { return item_ ? item_->GridView() : nullptr; }

void TcxCustomGridTableItemStyles::IndexChanged(Integer index) {
  if (item_) item_->Changed(2);
}

// The item's view is a table view by construction: no cast is needed to reach its styles, which
// matters since a content lookup runs once per exported or painted cell.
void TcxCustomGridTableItemStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  // For any index but isContent, or without an item, view stays null and the base class answers.
  // For content the view's styles take over and the base is not asked at all, which is how an item
  // without a style of its own gets the look of its record.
  TcxCustomGridTableView* view = index == isContent && item_ ? item_->GridView() : nullptr;
  if (view && view->TableStyles()) {
    view->TableStyles()->GetRecordContentParams(dynamic_cast<TcxCustomGridRecord*>(data), item_, params);
    return;
  }
  TcxCustomGridStyles::DefaultViewParams(index, data, params);
}

void TcxCustomGridTableItemStyles::GetContentParams(TcxCustomGridRecord* record, TcxStyleParams& params) {
  // The handler may leave style null. The handler's style and the record then go to
  // ResolveViewParams together, so a style chosen per record and the assigned Content style are
  // weighed in one place.
  TcxStyle* style = nullptr;
  // A layout that goes on over the cells of a view a handler freed asks no more handlers.
  if (record && OnGetContentStyle && !(item_ && item_->IsFreed()))
    OnGetContentStyle(item_ ? item_->GridView() : nullptr, record, item_, style);
  ResolveViewParams(isContent, record, style, params);
}

// The event is copied along with the style, because the handler takes part in each content lookup;
// copying Content alone would give the target different colours for the same record.
void TcxCustomGridTableItemStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxCustomGridTableItemStyles*>(source)) {
    SetContent(s->Content());
    OnGetContentStyle = s->OnGetContentStyle;
  }
}

// ---- items: options, sizes, sorting and grouping --------------------------------------------

TcxCustomGridTableItemOptions* TcxCustomGridTableItem::Options() {
  // Created on first use and not in a constructor, so the virtual GetOptionsClass is asked on the
  // complete object and a descendant's class is the one created. The cast is unchecked: an
  // override has to return a class derived from TcxCustomGridTableItemOptions. Styles() works the
  // same way.
  if (!options_) options_ = static_cast<TcxCustomGridTableItemOptions*>(GetOptionsClass()->Create(this));
  return options_;
}

TcxCustomGridTableItemStyles* TcxCustomGridTableItem::Styles() {
  if (!styles_) styles_ = static_cast<TcxCustomGridTableItemStyles*>(GetStylesClass()->Create(this));
  return styles_;
}

void TcxCustomGridTableItem::SetHeaderAlignmentHorz(TAlignment value) {
  // The assigned flag takes part in the test because setting the value the field already holds
  // still matters the first time: it turns an unassigned alignment into an explicit one. Only a
  // repeated explicit value is ignored. The vertical alignment follows the same rule.
  if (headerAlignmentHorzAssigned_ && headerAlignmentHorz_ == value) return;
  headerAlignmentHorz_ = value;
  headerAlignmentHorzAssigned_ = true;
  Changed(1);
}

void TcxCustomGridTableItem::SetHeaderAlignmentVert(TcxAlignmentVert value) {
  if (headerAlignmentVertAssigned_ && headerAlignmentVert_ == value) return;
  headerAlignmentVert_ = value;
  headerAlignmentVertAssigned_ = true;
  Changed(1);
}

void TcxCustomGridTableItem::SetBestFitMaxWidth(Integer value) {
  // Negative widths are stored as 0, and the clamped value is the one compared: setting -5 on an
  // item that holds 0 changes nothing and reports nothing.
  if (GridStoreOption(bestFitMaxWidth_, value < 0 ? 0 : value)) Changed(0);
}

void TcxCustomGridTableItem::SetHidden(bool value) {
  if (!GridStoreOption(hidden_, value)) return;
  // The flag is stored before the customization form is refreshed, so the form reads the new
  // state. An item that is not in a view yet skips the form.
  if (gridView_ && gridView_->Controller()) gridView_->Controller()->RefreshCustomizationForm();
  Changed(0);
}

bool TcxCustomGridTableItem::IsFirst() const { return VisibleIndex() == 0; }

bool TcxCustomGridTableItem::IsLast() const {
  const Integer at = VisibleIndex();
  // The test for at >= 0 is needed for an item that is not visible. With no visible items the
  // count gives 0 - 1 = -1, which would equal the item's visible index of -1 and make a hidden
  // item the last one.
  return at >= 0 && at == gridView_->VisibleItemCount() - 1;
}

// The item keeps no sort state of its own; the data controller holds it by item index. An item
// without a view or without an index therefore reads as unsorted, and SortIndex and GroupIndex
// answer -1 in the same case.
TcxDataSortOrder TcxCustomGridTableItem::SortOrder() const {
  TcxCustomDataController* dc = gridView_ ? gridView_->DataController() : nullptr;
  return dc && Index() >= 0 ? dc->ItemSortOrder(Index()) : soNone;
}

void TcxCustomGridTableItem::SetSortOrder(TcxDataSortOrder value) {
  // Sort order is written at once even while a layout loads, since it does not depend on other
  // items. Only positions, meaning sort index, group index and item index, are put off until the
  // layout is complete.
  if (SortOrder() == value || !gridView_ || Index() < 0) return;
  gridView_->DataController()->ChangeItemSortOrder(Index(), value);
}

Integer TcxCustomGridTableItem::SortIndex() const {
  TcxCustomDataController* dc = gridView_ ? gridView_->DataController() : nullptr;
  return dc && Index() >= 0 ? dc->ItemSortIndex(Index()) : -1;
}

void TcxCustomGridTableItem::SetSortIndex(Integer value) {
  if (!gridView_ || Index() < 0) return;
  // While a layout loads, the items that belong before this one may not have their places yet, so
  // the position is queued for EndLoadingLayout. The value -1 takes the item out of the sorting
  // and depends on no other item, so it goes straight through.
  if (gridView_->IsLoadingLayout() && value != -1) {
    gridView_->AddPendingSort(this, value);
    return;
  }
  if (SortIndex() != value) gridView_->DataController()->ChangeItemSortIndex(Index(), value);
}

Integer TcxCustomGridTableItem::GroupIndex() const {
  TcxCustomDataController* dc = gridView_ ? gridView_->DataController() : nullptr;
  return dc && Index() >= 0 ? dc->Groups()->LevelOfItem(Index()) : -1;
}

void TcxCustomGridTableItem::SetGroupIndex(Integer value) {
  if (!gridView_ || Index() < 0) return;
  // Same rule as for the sort index: a real level waits in the queue until the layout has been
  // read, while -1 ungroups at once. When EndLoadingLayout calls this method again the view is no
  // longer loading, so the call reaches the groups.
  if (gridView_->IsLoadingLayout() && value != -1) {
    gridView_->AddPendingGroup(this, value);
    return;
  }
  const Integer current = GroupIndex();
  if (current == value) return;
  // Visibility is remembered only on the step from ungrouped to grouped; a move from level 0 to
  // level 1 must not overwrite it. While a queued layout is applied it is left alone too, because
  // a stored layout brings its own WasVisibleBeforeGrouping value.
  if (current == -1 && !gridView_->IsApplyingLayout()) wasVisibleBeforeGrouping_ = Visible();
  gridView_->DataController()->Groups()->ChangeItemGroupIndex(Index(), value);
}

void TcxCustomGridTableItem::SetIndex(Integer value) {
  if (!gridView_) return;
  // Moving items one by one during loading would shift those already placed, so the wanted index
  // is queued. Outside loading the move happens at once, and ChangeItemIndex brings the value into
  // range.
  if (gridView_->IsLoadingLayout()) {
    gridView_->AddPendingIndex(this, value);
    return;
  }
  gridView_->ChangeItemIndex(this, value);
}

// ---- items: editor properties ---------------------------------------------------------------

// Listens to the repository items an item uses (its own and the binding's default one).
class TcxCustomGridTableItemRepositoryLink : public IcxEditItemListener {
 public:
  // The link belongs to the item and holds a plain back pointer, so it must not outlive it. One
  // link serves both the item's own repository item and the default one of the binding;
  // RepositoryItemRemoved tells them apart by comparing pointers.
  explicit TcxCustomGridTableItemRepositoryLink(TcxCustomGridTableItem* item) : item_(item) {}
  void ItemRemoved(TcxEditRepositoryItem* repositoryItem) override { item_->RepositoryItemRemoved(repositoryItem); }
  void ItemPropertiesChanged(TcxEditRepositoryItem*) override { item_->PropertiesValueChanged(); }

 private:
  TcxCustomGridTableItem* item_;
};

void TcxCustomGridTableItem::FreeSubObjects() {
  // Has to come before the link is deleted: the default repository item is shared and lives on,
  // and ClearDefaultRepositoryItem needs the link to take it off the listener list.
  ClearDefaultRepositoryItem();
  // This pointer owns nothing. It refers either to properties_, which is freed below, or to the
  // properties of a repository item, so it is reset and not freed.
  currentProperties_ = nullptr;
  delete repositoryLink_;
  repositoryLink_ = nullptr;
  if (properties_) properties_->Free();
  properties_ = nullptr;
  if (styles_) styles_->Free();
  styles_ = nullptr;
  if (options_) options_->Free();
  options_ = nullptr;
}

String TcxCustomGridTableItem::PropertiesClassName() const {
  return propertiesClass_ ? String(propertiesClass_->ClassName()) : String();
}

void TcxCustomGridTableItem::SetPropertiesClassName(const String& value) {
  // A name that no registered properties class bears removes the own properties.
  SetPropertiesClass(value.empty() ? nullptr : EditPropertiesRegistry()->FindByClassName(value));
}

void TcxCustomGridTableItem::SetPropertiesClass(TClass value) {
  // Only the class is compared, so setting the same class again keeps the existing properties
  // object with its settings. Passing null removes the own properties, and the item falls back to
  // a repository item or to the default of the binding.
  if (propertiesClass_ == value) return;
  propertiesClass_ = value;
  // The old object is kept alive until the end of the switch: the editing controller needs it as
  // the key for the cached editor, and it may still be the current properties. It is freed only
  // when both have let go of it.
  TcxCustomEditProperties* old = properties_;
  properties_ = nullptr;
  if (value) {
    properties_ = dynamic_cast<TcxCustomEditProperties*>(value->Create(this));
    // If the created object is not an editor properties object, the class is reset too, so
    // propertiesClass_ and properties_ are either both set or both null.
    if (!properties_) propertiesClass_ = nullptr;
  }
  if (currentProperties_ == old) currentProperties_ = nullptr;
  // The in-place editor cached for the old properties goes with them.
  if (old && GridView())
    if (auto* c = dynamic_cast<TcxCustomGridTableController*>(GridView()->Controller()))
      c->EditingController()->RemoveEdit(old);
  if (old) old->Free();
  RefreshCurrentProperties();
  PropertiesValueChanged();
}

void TcxCustomGridTableItem::SetProperties(TcxCustomEditProperties* value) {
  // Copies the settings and takes no ownership of value. Without own properties there is nothing
  // to copy into and the call does nothing, so the properties class has to be set first, as
  // AssignFrom does.
  if (properties_ && value) properties_->Assign(value);
}

void TcxCustomGridTableItem::SetRepositoryItem(TcxEditRepositoryItem* value) {
  if (repositoryItem_ == value) return;
  if (!repositoryLink_) repositoryLink_ = new TcxCustomGridTableItemRepositoryLink(this);
  // The link leaves the old repository item before the pointer is replaced; afterwards the old
  // item could no longer be reached and would go on notifying this item.
  if (repositoryItem_) repositoryItem_->RemoveListener(repositoryLink_);
  repositoryItem_ = value;
  if (repositoryItem_) repositoryItem_->AddListener(repositoryLink_);
  RefreshCurrentProperties();
  PropertiesValueChanged();
}

void TcxCustomGridTableItem::RepositoryItemRemoved(TcxEditRepositoryItem* item) {
  if (item == defaultRepositoryItem_) {
    // The pointer is cleared directly, without taking the listener off, because the repository
    // item itself is announcing its removal. The current properties came from that item, so they
    // are dropped before the source is chosen again.
    defaultRepositoryItem_ = nullptr;
    currentProperties_ = nullptr;
    RefreshCurrentProperties();
  } else if (item == repositoryItem_) {
    SetRepositoryItem(nullptr);
  }
}

void TcxCustomGridTableItem::ClearDefaultRepositoryItem() {
  if (defaultRepositoryItem_ && repositoryLink_) defaultRepositoryItem_->RemoveListener(repositoryLink_);
  defaultRepositoryItem_ = nullptr;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties() {
  // The source is chosen again on each call, since the binding's default repository item can
  // change without the item being told. Callers should therefore ask anew rather than keep the
  // pointer, and must expect null when no source applies.
  RefreshCurrentProperties();
  if (currentProperties_) {
    // The binding's defaults (alignment, formats of the field) reach the properties quietly.
    currentProperties_->SuppressChanges(true);
    currentProperties_->AttachDefaultValuesProvider(dataBinding_ ? dataBinding_->GetDefaultValuesProviderIntf()
                                                                 : nullptr);
    // Changes are let through again only after the provider is attached. Properties shared through
    // a repository item report to their listeners, so attaching with reports on could make a mere
    // read of the properties trigger an update of the view.
    currentProperties_->SuppressChanges(false);
  }
  return currentProperties_;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForRecord(TcxCustomGridRecord* record) {
  // The item's current properties are the starting value, and the handler may put others in their
  // place for this record. The result is handed to the caller only; the item's own current
  // properties stay as they were.
  TcxCustomEditProperties* properties = GetProperties();
  // A column freed by a handler while the view lays out asks its handler no more.
  if (OnGetProperties && !IsFreed()) OnGetProperties(this, record, properties);
  return properties;
}

void TcxCustomGridTableView::DoGetDragDropText(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                               String& text) {
  // Without a record or an item the text starts empty, but the handler still runs. A handler
  // therefore has to be ready for a null record or item, and its text has the last word.
  text = record && item ? record->GetDisplayText(item->Index()) : String();
  if (OnGetDragDropText) OnGetDragDropText(this, record, item, text);
}

void TcxCustomGridTableItem::RefreshCurrentProperties() {
  // Chooses one source in a fixed order: a repository item wins over own properties, own
  // properties win over the binding's default, and without a view there are none. An item with
  // both own properties and a repository item thus shows the repository's, and its own return once
  // the repository item is cleared.
  TcxEditRepositoryItem* defaultItem = nullptr;
  TcxCustomEditProperties* found = nullptr;
  if (!gridView_) {
    found = nullptr;
  } else if (properties_ && !repositoryItem_) {
    found = properties_;
  } else if (repositoryItem_) {
    found = repositoryItem_->Properties();
  } else if (!ComponentState().Contains(csDestroying) && dataBinding_) {
    defaultItem = dataBinding_->GetDefaultRepositoryItem();
    if (defaultItem) found = defaultItem->Properties();
  }
  // The item listens to its default repository item; an unchanged one keeps the link as it
  // is (the default item is shared by many items, whose listener list is searched).
  if (defaultItem != defaultRepositoryItem_) {
    ClearDefaultRepositoryItem();
    if (defaultItem) {
      if (!repositoryLink_) repositoryLink_ = new TcxCustomGridTableItemRepositoryLink(this);
      defaultItem->AddListener(repositoryLink_);
    }
    // Assigned after the exchange of listeners, because ClearDefaultRepositoryItem uses the old
    // pointer to unregister and then sets it to null.
    defaultRepositoryItem_ = defaultItem;
  }
  currentProperties_ = found;
}

void TcxCustomGridTableItem::PropertiesValueChanged() {
  // While the view is loading, properties change many times before they are complete, so these
  // changes are not reported one by one.
  if (!gridView_ || gridView_->ComponentState().Contains(csLoading)) return;
  Changed(2);
}

// Gives the operations as a bit mask. An item without properties gets 0, so the abilities below
// that test a bit of it, namely filtering, grouping, sorting and incremental search, are all
// refused.
Word TcxCustomGridTableItem::PropertiesOperations() {
  TcxCustomEditProperties* p = GetProperties();
  return p ? p->GetSupportedOperations() : 0;
}

// ---- items: abilities -----------------------------------------------------------------------

bool TcxCustomGridTableItem::CanFilter(bool checkOptions) {
  if (!(PropertiesOperations() & esoFiltering) || !Options()->Filtering()) return false;
  // checkOptions covers only the view-wide ItemFiltering switch; the item's own Filtering option
  // and the editor's support were required above in either case. An item without a view passes
  // this last test.
  return !checkOptions || !gridView_ || gridView_->OptionsCustomize()->ItemFiltering();
}

bool TcxCustomGridTableItem::CanGroup() {
  // Grouping asks for the sorting bit: the editor properties have no separate test for grouping
  // here, so values that cannot be sorted cannot be grouped either. The view's option and the
  // item's option must both allow it.
  return (PropertiesOperations() & esoSorting) && gridView_ && gridView_->OptionsCustomize()->ItemGrouping() &&
         Options()->Grouping();
}

bool TcxCustomGridTableItem::CanSort() {
  return (PropertiesOperations() & esoSorting) && gridView_ && gridView_->OptionsCustomize()->ItemSorting() &&
         Options()->Sorting();
}

bool TcxCustomGridTableItem::CanMove() {
  return gridView_ && gridView_->OptionsCustomize()->ItemMoving() && Options()->Moving();
}

// An item that is first and last at once is the only visible one, and hiding it would leave the
// view without items. Hiding otherwise follows the right to move; the view's ItemHiding option is
// not consulted here.
bool TcxCustomGridTableItem::CanHide() { return CanMove() && !(IsFirst() && IsLast()); }

bool TcxCustomGridTableItem::CanIncSearch() {
  return (PropertiesOperations() & esoIncSearch) && Options()->IncSearch();
}

bool TcxCustomGridTableItem::SortByDisplayText(bool defaultValue) {
  switch (Options()->SortByDisplayText()) {
    case isbtOn:
      return true;
    case isbtOff:
      return false;
    default:
      // With no explicit choice, an item whose text comes from a handler sorts by that text.
      // Otherwise the caller's default counts, and only if the editor supports sorting by display
      // text: a default of true with that bit missing still gives false.
      if (OnGetDataText) return true;
      return defaultValue && (PropertiesOperations() & esoSortingByDisplayText);
  }
}

// ---- items: assignment ----------------------------------------------------------------------

void TcxCustomGridTableItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TcxCustomGridTableItem*>(source))
    AssignFrom(item);
  else
    TcxComponent::Assign(source);
}

void TcxCustomGridTableItem::AssignFrom(TcxCustomGridTableItem* source) {
  // The order of the steps matters. The properties class is set before the properties are copied,
  // as SetProperties needs an object to copy into, and the sort order goes before the sort index.
  // If the view is loading a layout, as in DoAssign, group and sort positions are queued here and
  // take effect when the loading ends.
  SetBestFitMaxWidth(source->bestFitMaxWidth_);
  if (dataBinding_ && source->dataBinding_) dataBinding_->Assign(source->dataBinding_);
  isCaptionAssigned_ = source->isCaptionAssigned_;
  caption_ = source->caption_;
  SetGroupIndex(source->GroupIndex());
  headerAlignmentHorz_ = source->headerAlignmentHorz_;
  headerAlignmentHorzAssigned_ = source->headerAlignmentHorzAssigned_;
  headerAlignmentVert_ = source->headerAlignmentVert_;
  headerAlignmentVertAssigned_ = source->headerAlignmentVertAssigned_;
  SetHidden(source->hidden_);
  SetMinWidth(source->minWidth_);
  Options()->AssignFrom(source->Options());
  SetPropertiesClass(source->propertiesClass_);
  SetProperties(source->properties_);
  SetRepositoryItem(source->repositoryItem_);
  SetSortOrder(source->SortOrder());
  SetSortIndex(source->SortIndex());
  Styles()->AssignFrom(source->Styles());
  SetTag(source->Tag());
  SetVisible(source->visible_);
  isWidthAssigned_ = source->isWidthAssigned_;
  width_ = source->width_;
  OnGetDataText = source->OnGetDataText;
  OnGetDisplayText = source->OnGetDisplayText;
  OnGetStoredProperties = source->OnGetStoredProperties;
  OnGetStoredPropertyValue = source->OnGetStoredPropertyValue;
  OnSetStoredPropertyValue = source->OnSetStoredPropertyValue;
  // Caption, alignments and width were written straight to their fields without a report, so this
  // one call covers them all.
  Changed(2);
}

void TcxCustomGridTableView::DoAssign(TcxCustomGridView* source) {
  auto* s = dynamic_cast<TcxCustomGridTableView*>(source);
  if (s) {
    // The update lock is the outer one. The cleanup ends the layout loading first and the update
    // second, so the queued groups and sort positions are applied before the view is allowed to
    // refresh, also when copying an item throws.
    BeginUpdate();
    BeginLoadingLayout();
    {
      Finally end{[&] { EndLoadingLayout(); EndUpdate(); }};
      for (Integer i = 0; i < s->ItemCount(); ++i) {
        TcxCustomGridTableItem* from = s->Items(i);
        // Items are matched by ID and not by position, so an item that exists in both views keeps
        // its identity and is only moved and overwritten.
        TcxCustomGridTableItem* item = FindItemByID(from->ID());
        if (!item) {
          item = CreateItem();
          item->id_ = from->ID();
          // Keeps the counter above each ID taken over so far: after an item with ID 7 it is at
          // least 8, so the next CreateItem does not start from an ID already in use. The source's
          // own counter replaces it at the end.
          nextID_ = std::max(nextID_, from->ID() + 1);
        }
        // Calls the view directly because SetIndex would only queue the move during loading.
        // Placing item i at index i on each pass leaves the source's items at the front in their
        // order and pushes this view's surplus items to the end.
        ChangeItemIndex(item, i);
        item->AssignFrom(from);
      }
      // By index from the end: while the view is in use the items stay until the use is over.
      for (std::size_t i = items_.size(); i-- > std::size_t(s->ItemCount());)
        if (i < items_.size()) items_[i]->Free();
      nextID_ = s->nextID_;
      navigatorButtons_->AssignFrom(s->navigatorButtons_);
      optionsCustomize_->AssignFrom(s->optionsCustomize_);
      // The source's fields are tested, so only a filter box or filtering object it already holds
      // is copied. If it has none, the ones of this view stay as they are.
      if (s->filterBox_) FilterBox()->AssignFrom(s->filterBox_);
      if (s->filtering_) Filtering()->AssignFrom(s->filtering_);
    }
  }
  TcxCustomGridView::DoAssign(source);
}

// ---- items: stored layout -------------------------------------------------------------------

void TcxCustomGridTableItem::GetStoredProperties(TStrings* list) {
  // These names form the contract with GetStoredPropertyValue and SetStoredPropertyValue, which
  // have a branch for each of them; a name added here needs one in both. Names added by the
  // handler end up in the last branch of those methods, which passes them to the matching events.
  for (const char* name : {"AlignmentHorz", "Index", "Visible", "SortOrder", "SortIndex", "WasVisibleBeforeGrouping"})
    list->Add(name);
  if (OnGetStoredProperties) OnGetStoredProperties(this, list);
}

void TcxCustomGridTableItem::GetStoredPropertyValue(const String& name, Variant& value) {
  if (name == "AlignmentHorz") {
    TcxCustomEditProperties* p = GetProperties();
    // Enum values are stored as integers, and the setter casts them back the same way, so their
    // ordinals are part of the stored layout. An item without properties stores left alignment.
    value = Variant(Integer(p ? p->GetAlignmentHorz() : taLeftJustify));
  } else if (name == "Index") {
    value = Variant(Index());
  } else if (name == "Visible") {
    value = Variant(GetVisible());
  } else if (name == "SortOrder") {
    value = Variant(Integer(SortOrder()));
  } else if (name == "SortIndex") {
    value = Variant(SortIndex());
  } else if (name == "WasVisibleBeforeGrouping") {
    value = Variant(wasVisibleBeforeGrouping_);
  } else if (OnGetStoredPropertyValue) {
    OnGetStoredPropertyValue(this, name, value);
  }
}

void TcxCustomGridTableItem::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "AlignmentHorz") {
    const auto alignment = TAlignment(value.AsInteger());
    TcxCustomEditProperties* p = GetProperties();
    // An alignment that already applies ends the work here. Otherwise restoring a layout would
    // give own properties to items that are content with the binding's default ones, and cut them
    // off from later changes of that default.
    if (p && p->GetAlignmentHorz() == alignment) return;
    // An item without properties of its own takes own ones of the current class first.
    if (!repositoryItem_ && !properties_ && p) SetPropertiesClass(p->ClassType());
    // Only own properties are written. An item that has just a repository item keeps that
    // alignment, since those properties are shared with others.
    if (properties_) properties_->Alignment()->SetHorz(alignment);
  } else if (name == "Index") {
    SetIndex(value.AsInteger());
  } else if (name == "Visible") {
    SetVisible(value.AsBoolean());
  } else if (name == "SortOrder") {
    SetSortOrder(TcxDataSortOrder(value.AsInteger()));
  } else if (name == "SortIndex") {
    SetSortIndex(value.AsInteger());
  } else if (name == "WasVisibleBeforeGrouping") {
    wasVisibleBeforeGrouping_ = value.AsBoolean();
  } else if (OnSetStoredPropertyValue) {
    OnSetStoredPropertyValue(this, name, value);
  }
}

// ---- view options ---------------------------------------------------------------------------

void TcxCustomGridTableOptionsBehavior::SetFlag(bool& field, bool value, Integer kind) {
  if (GridStoreOption(field, value)) Changed(kind);
}

void TcxCustomGridTableOptionsBehavior::SetCopyCaptionsToClipboard(bool v) { SetFlag(copyCaptionsToClipboard_, v); }
void TcxCustomGridTableOptionsBehavior::SetFocusCellOnCycle(bool v) { SetFlag(focusCellOnCycle_, v); }

// The site asks for the Tab key only while Tab moves between cells; otherwise the form takes it.
void TcxCustomGridTableOptionsBehavior::SetFocusCellOnTab(bool v) {
  // The site's keys are set before the flag is compared, so they are brought into line even when
  // the flag already has this value. Without a view or a site only the flag is stored.
  if (TcxGridSite* site = GridView() ? GridView()->Site() : nullptr) {
    TcxWantedKeys keys = site->WantedKeys();
    if (v)
      keys += wkTab;
    else
      keys -= wkTab;
    site->SetWantedKeys(keys);
  }
  SetFlag(focusCellOnTab_, v);
}
void TcxCustomGridTableOptionsBehavior::SetPullFocusing(bool v) { SetFlag(pullFocusing_, v); }
void TcxCustomGridTableOptionsBehavior::SetBestFitMaxRecordCount(Integer v) {
  if (GridStoreOption(bestFitMaxRecordCount_, v < 0 ? 0 : v)) Changed(0);
}

void TcxCustomGridTableOptionsBehavior::AssignFrom(TPersistent* source) {
  // Each option goes through its setter, which matters most for FocusCellOnTab: its setter also
  // adjusts the keys the target's own site asks for, and a plain field copy would leave them
  // behind.
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsBehavior*>(source)) {
    SetBestFitMaxRecordCount(s->bestFitMaxRecordCount_);
    SetCopyCaptionsToClipboard(s->copyCaptionsToClipboard_);
    SetFocusCellOnCycle(s->focusCellOnCycle_);
    SetPullFocusing(s->pullFocusing_);
    SetAlwaysShowEditor(s->alwaysShowEditor_);
    SetCellHints(s->cellHints_);
    SetFocusCellOnTab(s->focusCellOnTab_);
    SetFocusFirstCellOnNewRecord(s->focusFirstCellOnNewRecord_);
    SetGoToNextCellOnEnter(s->goToNextCellOnEnter_);
    SetNavigatorHints(s->navigatorHints_);
    SetImmediateEditor(s->immediateEditor_);
    SetIncSearch(s->incSearch_);
    SetDragScrolling(s->dragScrolling_);
    SetDragDropText(s->dragDropText_);
    SetDragFocusing(s->dragFocusing_);
    SetDragHighlighting(s->dragHighlighting_);
    SetDragOpening(s->dragOpening_);
  }
  TcxCustomGridOptionsBehavior::AssignFrom(source);
}

void TcxCustomGridTableOptionsCustomize::SetFlag(bool& field, bool value, Integer kind) {
  if (GridStoreOption(field, value)) Changed(kind);
}
void TcxCustomGridTableOptionsCustomize::SetItemFiltering(bool v) { SetFlag(itemFiltering_, v, 2); }
void TcxCustomGridTableOptionsCustomize::SetItemGrouping(bool v) { SetFlag(itemGrouping_, v, 0); }
void TcxCustomGridTableOptionsCustomize::SetItemHiding(bool v) { SetFlag(itemHiding_, v, 0); }
void TcxCustomGridTableOptionsCustomize::SetItemMoving(bool v) { SetFlag(itemMoving_, v, 0); }
void TcxCustomGridTableOptionsCustomize::SetItemSorting(bool v) { SetFlag(itemSorting_, v, 0); }
void TcxCustomGridTableOptionsCustomize::SetItemsQuickCustomization(bool v) {
  SetFlag(itemsQuickCustomization_, v, 2);
}
void TcxCustomGridTableOptionsCustomize::SetItemsQuickCustomizationMaxDropDownCount(Integer v) {
  if (GridStoreOption(quickMaxDropDownCount_, v < 0 ? 0 : v)) Changed(0);
}

void TcxCustomGridTableOptionsCustomize::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsCustomize*>(source)) {
    SetItemFiltering(s->itemFiltering_);
    SetItemGrouping(s->itemGrouping_);
    SetItemHiding(s->itemHiding_);
    SetItemMoving(s->itemMoving_);
    SetItemSorting(s->itemSorting_);
    SetItemsQuickCustomization(s->itemsQuickCustomization_);
    SetItemsQuickCustomizationMaxDropDownCount(s->quickMaxDropDownCount_);
  }
  TcxCustomGridOptions::AssignFrom(source);
}

// Ending the editing follows the table controller; the setters report the change.
void TcxCustomGridTableOptionsData::SetFlag(bool& field, bool value) {
  if (GridStoreOption(field, value)) Changed(0);
}

namespace {

// Deleting, editing and inserting switch navigator buttons: the navigators refresh first.
bool StoreNavigatedFlag(TcxCustomGridTableOptionsData* options, bool& field, bool value) {
  if (!GridStoreOption(field, value)) return false;
  // The new value is already in the field, so the navigators read the new state. The callers
  // report Changed only after this returns true, and a value that did not change touches neither
  // navigators nor view.
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(options->GridView())) view->UpdateNavigatorState();
  return true;
}

}  // namespace

void TcxCustomGridTableOptionsData::SetAppending(bool v) { SetFlag(appending_, v); }
void TcxCustomGridTableOptionsData::SetCancelOnExit(bool v) { SetFlag(cancelOnExit_, v); }
void TcxCustomGridTableOptionsData::SetDeleting(bool v) {
  if (StoreNavigatedFlag(this, deleting_, v)) Changed(0);
}
void TcxCustomGridTableOptionsData::SetDeletingConfirmation(bool v) { SetFlag(deletingConfirmation_, v); }
void TcxCustomGridTableOptionsData::SetEditing(bool v) {
  if (StoreNavigatedFlag(this, editing_, v)) Changed(0);
}
void TcxCustomGridTableOptionsData::SetInserting(bool v) {
  if (StoreNavigatedFlag(this, inserting_, v)) Changed(0);
}

void TcxCustomGridTableOptionsData::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsData*>(source)) {
    SetAppending(s->appending_);
    SetCancelOnExit(s->cancelOnExit_);
    SetDeleting(s->deleting_);
    SetDeletingConfirmation(s->deletingConfirmation_);
    SetEditing(s->editing_);
    SetInserting(s->inserting_);
  }
  TcxCustomGridOptionsData::AssignFrom(source);
}

void TcxCustomGridTableOptionsSelection::SetCellSelect(bool v) {
  if (GridStoreOption(cellSelect_, v)) Changed(0);
}
void TcxCustomGridTableOptionsSelection::SetHideFocusRectOnExit(bool v) {
  if (GridStoreOption(hideFocusRectOnExit_, v)) Changed(1);
}
void TcxCustomGridTableOptionsSelection::SetHideSelection(bool v) {
  if (GridStoreOption(hideSelection_, v)) Changed(1);
}
void TcxCustomGridTableOptionsSelection::SetInvertSelect(bool v) {
  if (GridStoreOption(invertSelect_, v)) Changed(1);
}
bool TcxCustomGridTableOptionsSelection::MultiSelect() const {
  // The data controller owns this option, as it owns the selection; no copy is kept here that
  // could get out of step. Without a data controller it reads as false and the setter does
  // nothing.
  TcxCustomDataController* dc = GridView()->DataController();
  return dc && dc->MultiSelect();
}
void TcxCustomGridTableOptionsSelection::SetMultiSelect(bool v) {
  TcxCustomDataController* dc = GridView()->DataController();
  if (!dc || dc->MultiSelect() == v) return;
  dc->SetMultiSelect(v);
  Changed(0);
}
void TcxCustomGridTableOptionsSelection::SetUnselectFocusedRecordOnExit(bool v) {
  if (GridStoreOption(unselectFocusedRecordOnExit_, v)) Changed(0);
}

void TcxCustomGridTableOptionsSelection::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsSelection*>(source)) {
    SetCellSelect(s->cellSelect_);
    SetHideFocusRectOnExit(s->hideFocusRectOnExit_);
    SetHideSelection(s->hideSelection_);
    SetInvertSelect(s->invertSelect_);
    // Read through the getter and not from a field, because the source keeps the value in its data
    // controller. It is written into the data controller of this view in turn.
    SetMultiSelect(s->MultiSelect());
    SetUnselectFocusedRecordOnExit(s->unselectFocusedRecordOnExit_);
  }
  TcxCustomGridOptionsSelection::AssignFrom(source);
}

void TcxCustomGridTableOptionsView::SetFlag(bool& field, bool value, Integer kind) {
  if (GridStoreOption(field, value)) Changed(kind);
}
void TcxCustomGridTableOptionsView::SetCellAutoHeight(bool v) { SetFlag(cellAutoHeight_, v, 2); }
void TcxCustomGridTableOptionsView::SetCellEndEllipsis(bool v) { SetFlag(cellEndEllipsis_, v, 1); }
void TcxCustomGridTableOptionsView::SetCellTextMaxLineCount(Integer v) {
  if (GridStoreOption(cellTextMaxLineCount_, v < 0 ? 0 : v)) Changed(2);
}
void TcxCustomGridTableOptionsView::SetFocusRect(bool v) { SetFlag(focusRect_, v, 1); }
void TcxCustomGridTableOptionsView::SetItemCaptionAutoHeight(bool v) {
  // The kind of change is asked from a method instead of being fixed like the others, so the
  // view's options class decides how far a new caption height reaches.
  SetFlag(itemCaptionAutoHeight_, v, ItemCaptionAutoHeightChangeKind());
}
void TcxCustomGridTableOptionsView::SetItemCaptionEndEllipsis(bool v) { SetFlag(itemCaptionEndEllipsis_, v, 1); }
void TcxCustomGridTableOptionsView::SetNavigator(bool v) { SetFlag(navigator_, v, 2); }
void TcxCustomGridTableOptionsView::SetNavigatorOffset(Integer v) {
  // A negative offset is stored as 0 before the comparison, the same clamping as for
  // CellTextMaxLineCount.
  if (GridStoreOption(navigatorOffset_, v < 0 ? 0 : v)) Changed(2);
}
void TcxCustomGridTableOptionsView::SetShowEditButtons(TcxGridShowEditButtons v) {
  if (GridStoreOption(showEditButtons_, v)) Changed(2);
}

void TcxCustomGridTableOptionsView::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsView*>(source)) {
    SetCellAutoHeight(s->cellAutoHeight_);
    SetCellEndEllipsis(s->cellEndEllipsis_);
    SetCellTextMaxLineCount(s->cellTextMaxLineCount_);
    SetFocusRect(s->focusRect_);
    SetItemCaptionAutoHeight(s->itemCaptionAutoHeight_);
    SetItemCaptionEndEllipsis(s->itemCaptionEndEllipsis_);
    SetNavigator(s->navigator_);
    SetNavigatorOffset(s->navigatorOffset_);
    SetShowEditButtons(s->showEditButtons_);
  }
  TcxCustomGridOptionsView::AssignFrom(source);
}

// Pairs a background bitmap with the view style that covers the same area, so a bitmap and its
// style are looked up together. A new bitmap index needs its case here, or it goes to the base
// class.
Integer TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  switch (index) {
    case bbContent:
      return TcxCustomGridTableViewStyles::vsContent;
    case bbFilterBox:
      return TcxCustomGridTableViewStyles::vsFilterBox;
    default:
      return TcxCustomGridBackgroundBitmaps::GetBitmapStyleIndex(index);
  }
}

void TcxCustomGridTableBackgroundBitmaps::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(source)) {
    SetContent(s->Content());
    SetFilterBox(s->FilterBox());
  }
  TcxCustomGridBackgroundBitmaps::AssignFrom(source);
}

// ---- view styles ----------------------------------------------------------------------------

TcxCustomLookAndFeelPainterClass TcxCustomGridTableViewStyles::LookAndFeelPainter() const {
  // A view that is not attached to a grid control has no painter of its own to ask, so the
  // standard one is used and the callers need no null check for that case.
  TcxCustomGrid* grid = GridView() ? GridView()->Control() : nullptr;
  return grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
}

void TcxCustomGridTableViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomGridViewStyles::DefaultViewParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  // Only the inactive and selection styles read the record: the content cases, looked up per
  // cell, skip the casts.
  auto record = [data]() -> TcxCustomGridRecord* {
    // data arrives in two shapes: GetContentParams passes a TcxGridCellPos for the even and odd
    // styles and the bare record for the plain content style. Anything else, null included, gives
    // a null record.
    auto* pos = dynamic_cast<TcxGridCellPos*>(data);
    return pos ? pos->Record : dynamic_cast<TcxCustomGridRecord*>(data);
  };
  switch (index) {
    case vsContent:
    case vsContentEven:
    case vsContentOdd:
      params.Color = painter->ContentColor();
      params.TextColor = painter->ContentTextColor();
      break;
    case vsFilterBox:
      params.Color = painter->FilterBoxColor();
      params.TextColor = painter->FilterBoxTextColor();
      break;
    case vsInactive:
      // The record's content look is fetched first and only the two colours are replaced, so the
      // remaining parameters, such as those set by a content style, carry over to the inactive
      // look. Reversing the steps would lose the inactive colours. The selection case works alike.
      GetRecordContentParams(record(), nullptr, params);
      params.Color = painter->InactiveColor();
      params.TextColor = painter->InactiveTextColor();
      break;
    case vsIncSearch:
      params.Color = clDefault;
      params.TextColor = clDefault;
      break;
    case vsSelection:
      GetRecordContentParams(record(), nullptr, params);
      params.Color = painter->SelectionColor();
      params.TextColor = painter->SelectionTextColor();
      break;
    default:
      break;
  }
}

void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                    TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  // The view-wide handler is asked here, with the item passed along, and may leave style null. Its
  // answer is used in both the striped and the plain lookup below.
  if (record && OnGetContentStyle)
    OnGetContentStyle(dynamic_cast<TcxCustomGridTableView*>(GridView()), record, item, style);
  if (record) {
    // Parity follows the zero-based record index, so records 0, 2 and 4 are even and the top
    // record takes ContentEven. The striped style is used only if one is assigned for that parity;
    // with just ContentOdd set, even records fall through to Content.
    const Integer parityIndex = record->Index() % 2 == 0 ? vsContentEven : vsContentOdd;
    if (GetIndexedStyle(parityIndex)) {
      // Lives on the stack and is passed by address, so it is valid only during the lookup; a
      // style handler must not keep the pointer.
      TcxGridCellPos pos(record, item);
      ResolveViewParams(parityIndex, &pos, style, params);
      return;
    }
  }
  ResolveViewParams(vsContent, record, style, params);
}

void TcxCustomGridTableViewStyles::GetCellContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                        TcxStyleParams& params) {
  // A cell without an item, such as an area of the record outside the items, takes the record's
  // look. With an item, its styles are asked first, and their default leads back to the view's
  // styles.
  if (!item)
    GetRecordContentParams(record, nullptr, params);
  else
    item->Styles()->GetContentParams(record, params);
}

void TcxCustomGridTableViewStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridViewStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxCustomGridTableViewStyles*>(source)) {
    // Copies the indexed styles as one run, which relies on vsContent being the lowest and
    // vsSelection the highest index of this class. A style added outside that span would not be
    // copied.
    for (Integer i = vsContent; i <= vsSelection; ++i) SetIndexedStyle(i, s->GetIndexedStyle(i));
    OnGetContentStyle = s->OnGetContentStyle;
  }
}

// ---- the view: visible items, item moves, layout loading --------------------------------------

void TcxCustomGridTableView::CreateOptions() {
  TcxCustomGridView::CreateOptions();
  optionsCustomize_ = static_cast<TcxCustomGridTableOptionsCustomize*>(GetOptionsCustomizeClass()->Create(this));
}

void TcxCustomGridTableView::DestroyOptions() {
  // Frees in the reverse order of creation, own objects before those of the base class. FreeAndNil
  // also clears the pointers, so code that tests them during the rest of the teardown finds null.
  FreeAndNil(optionsCustomize_);
  FreeAndNil(filterBox_);
  TcxCustomGridView::DestroyOptions();
}

void TcxCustomGridTableView::RefreshVisibleItemsList() {
  // While the list is held nothing is rebuilt, and visible indexes keep their old values until
  // EndVisibleItemsUpdate.
  if (!itemListHold_.MayRefresh()) return;
  std::vector<TcxCustomGridTableItem*> list;
  for (TcxCustomGridTableItem* item : items_)
    if (item->GetActuallyVisible()) list.push_back(item);
  SortVisibleItems(list);
  // All items are reset first, so those that have dropped out of the list end with -1. Then the
  // visible ones are numbered in sorted order: of A, B and C with B hidden, A gets 0, B gets -1
  // and C gets 1.
  for (TcxCustomGridTableItem* item : items_) item->visibleIndex_ = -1;
  for (size_t i = 0; i < list.size(); ++i) list[i]->visibleIndex_ = Integer(i);
  visibleItems_ = std::move(list);
  visiblePlaces_.Numbered(visibleItems_.size());
}

void TcxCustomGridTableView::TakeOutVisibleItem(TcxCustomGridTableItem* item) {
  // The stored visible index is given as the place to look at. A result below 0 means the item was
  // not in the list, and then only its index is reset.
  if (!itemListHold_.MayRefresh()) return;
  // The others keep their order: only the item's entry goes.
  if (const long long at = visiblePlaces_.PlaceIn(visibleItems_, item, item->visibleIndex_); at >= 0)
    visiblePlaces_.TakeOut(visibleItems_, size_t(at), item, &TcxCustomGridTableItem::visibleIndex_);
  else
    item->visibleIndex_ = -1;
}

void TcxCustomGridTableView::EndVisibleItemsUpdate() {
  // Nothing is done unless Release returns true. The list is rebuilt before the customization form
  // is refreshed, because the form shows the result.
  if (!itemListHold_.Release()) return;
  RefreshVisibleItemsList();
  if (Controller()) Controller()->RefreshCustomizationForm();
}

void TcxCustomGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* item, bool value) {
  // A shown item takes the focus when no item has it; a hidden one ends its incremental search
  // and passes the focus on.
  auto* controller = IsDestroying() ? nullptr : dynamic_cast<TcxCustomGridTableController*>(Controller());
  if (!value && controller && controller->GetIncSearchedItem() == item) controller->CancelIncSearching();
  // Read before the list changes: an item that leaves it gets the visible index -1, and
  // PassFocusOn needs the place where the item used to stand.
  const Integer wasAt = item->VisibleIndex();
  // The quick removal applies only if the item has really left the view. An item whose flag went
  // off but which still counts as visible, or one being shown, may change the sorted order, so the
  // whole list is rebuilt.
  if (!value && !item->GetActuallyVisible())
    TakeOutVisibleItem(item);
  else
    RefreshVisibleItemsList();
  item->Changed(2);
  if (controller) {
    if (!value)
      item->PassFocusOn(wasAt);
    else if (!controller->FocusedItem())
      item->SetFocused(true);
  }
  if (Controller()) Controller()->RefreshCustomizationForm();
}

void TcxCustomGridTableView::ChangeItemIndex(TcxCustomGridTableItem* item, Integer newIndex) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  // Out-of-range indexes are moved to the nearest end. The upper bound is at least 0 here because
  // the item was just found in the list.
  newIndex = std::clamp(newIndex, Integer(0), ItemCount() - 1);
  if (item->Index() == newIndex) return;
  // The item is taken out before it is put in, so newIndex is its final place. Moving A to 2 in A
  // B C D gives B C D and then B C A D.
  items_.erase(it);
  items_.insert(items_.begin() + newIndex, item);
  // Renumbering comes first, since the visible list and the data controller both work from the
  // items' indexes. A hidden item does not alter the visible list, so that step is skipped for it.
  RenumberItems();
  if (item->Visible()) RefreshVisibleItemsList();
  if (DataController()) DataController()->UpdateItemIndexes();
  Changed(1);
}

void TcxCustomGridTableView::AddPending(TPendingList& list, TcxCustomGridTableItem* item, Integer position) {
  if (position < 0) return;
  // An item keeps one position per list.
  std::replace(list.begin(), list.end(), item, static_cast<TcxCustomGridTableItem*>(nullptr));
  // The list grows to reach the position and fills the gap with null. Queuing A at 2 and then B at
  // 0 gives B, null, A. If two items claim one position, the later one takes it.
  if (Integer(list.size()) <= position) list.resize(size_t(position) + 1, nullptr);
  list[size_t(position)] = item;
}

void TcxCustomGridTableView::ApplyPending(TPendingList& list, void (TcxCustomGridTableItem::*set)(Integer)) {
  // The queue is emptied before any setter runs, so the setters work against a clean list and the
  // loop is not disturbed if something is queued meanwhile.
  TPendingList pending;
  pending.swap(list);
  Integer position = 0;
  for (TcxCustomGridTableItem* item : pending) {
    // Empty positions are skipped: the next item takes the next free place.
    if (item && item->GridView() == this) (item->*set)(position++);
  }
}

void TcxCustomGridTableView::BeginLoadingLayout() {
  // Calls may be nested, and only the outermost one empties the queues. An inner call, for
  // instance an assignment during loading, must keep what the outer one has collected.
  if (loadingLayout_++ > 0) return;
  pendingGroups_.clear();
  pendingSorts_.clear();
  pendingIndexes_.clear();
}

void TcxCustomGridTableView::EndLoadingLayout() {
  // Only the call that closes the outermost level applies the queues; a call without a matching
  // begin is ignored. The counter is already 0 when the setters run below, so they write directly
  // instead of queuing again.
  if (loadingLayout_ == 0 || --loadingLayout_ > 0) return;
  applyingLayout_ = true;
  try {
    Finally restore{[&] { applyingLayout_ = false; }};
    BeginUpdate();
    {
      Finally end{[&] { EndUpdate(); }};
      // Item indexes go first because groups and sorting address items by index in the data
      // controller. All three steps share one update lock, so the view refreshes once.
      ApplyPending(pendingIndexes_, &TcxCustomGridTableItem::SetIndex);
      ApplyPending(pendingGroups_, &TcxCustomGridTableItem::SetGroupIndex);
      ApplyPending(pendingSorts_, &TcxCustomGridTableItem::SetSortIndex);
    }
  } catch (...) {
    // If a setter throws, the queues not yet applied are dropped, so that no item pointers stay
    // behind. The two Finally objects have already ended the update and reset applyingLayout_ by
    // then.
    pendingGroups_.clear();
    pendingSorts_.clear();
    pendingIndexes_.clear();
    throw;
  }
}

void TcxCustomGridTableView::Loading() {
  TcxCustomGridView::Loading();
  BeginLoadingLayout();
}

void TcxCustomGridTableView::Loaded() {
  TcxCustomGridView::Loaded();
  // Applies the positions queued since Loading, once the items have all been read. If Loading
  // never ran, the counter is 0 and this does nothing.
  EndLoadingLayout();
}

Integer TcxCustomGridTableView::GetDefaultActiveRelationIndex() {
  TcxGridLevel* level = Level();
  if (!level) return -1;
  // Picks the first visible child level in level order. With levels 0 hidden and 1 visible the
  // answer is 1; without a level, or with none visible, it is -1.
  for (Integer i = 0; i < level->Count(); ++i)
    if (level->Items(i)->Visible()) return i;
  return -1;
}

}  // namespace korvan
