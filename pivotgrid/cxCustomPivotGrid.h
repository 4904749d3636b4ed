// The pivot grid as its user sees it: the control with its change machine, the fields in four
// areas with dense positions and field groups, the options objects, value lists and filters,
// the styles and the events. The engine and the view have headers of their own:
// cxPivotGridDataBuilder.h (group trees, cross cells, summaries), cxPivotGridViewData.h (the
// trees flattened into header rows and columns), cxPivotGridViewInfo.h (laid-out cells, painter,
// export controller), cxPivotGridController.h (hit test, input) and cxPivotGridDragDrop.h.
//
// The grid's own methods live in the sources named after it: cxCustomPivotGrid.cpp
// (construction, companions, change run, fields, clipboard), cxCustomPivotGridInput.cpp (mouse,
// keyboard, cursor, scrolling), cxCustomPivotGridPaint.cpp (paint and custom draw) and
// cxCustomPivotGridBestFit.cpp. The other classes' sources are named cxPivotGrid<theme>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/cxControls.h"
#include "foundation/cxStyles.h"
#include "rtl/Classes.h"
#include "rtl/Finally.h"
#include "rtl/SharedString.h"
#include "rtl/StdParts.h"
#include "rtl/Variants.h"

namespace korvan {

class TcxCustomPivotGrid;
class TcxPivotGridField;
class TcxPivotGridFieldGroup;
class TcxPivotGridGroupItem;
class TcxPivotGridRowItem;
class TcxPivotGridColumnItem;
class TcxPivotGridCrossCell;
class TcxPivotGridCrossCellSummary;
class TcxPivotGridDataBuilder;
class TcxPivotGridViewData;
class TcxPivotGridViewDataItem;
class TcxPivotGridDataCellViewInfo;
class TcxPivotGridOptionsDataField;
class TcxPivotGridCustomTotal;
class TcxPivotGridFieldHeaderCellViewInfo;
class TcxPivotGridHitTest;
class TcxPivotGridPainter;
class TcxPivotGridCustomCellViewInfo;
class TcxPivotGridHeaderCellViewInfo;
class TcxPivotGridViewInfo;
class TcxPivotGridController;

// What the grid names of the data layer (data/cxCustomData.h, data/cxDataStorage.h), declared
// here so that a user of the grid does not parse the data layer; the compiler checks these
// declarations against the data layer's wherever both are seen (every source of the grid). A
// program that calls the data controller or names a sort order (soAscending) includes
// data/cxCustomData.h.
class TcxCustomDataController;
class TcxCustomDataField;
class TcxUpdateControlInfo;
class TcxValueType;
using TcxValueTypeClass = const TcxValueType*;
enum TcxDataSortOrder : Byte;

KORVAN_EXCEPTION(EcxPivotGrid, Exception);

// The event types of the fields, the styles and the grid.
using TcxPivotGridCalculateCustomSummaryEvent = TEvent<void(TcxPivotGridField*, TcxPivotGridCrossCellSummary*)>;
using TcxPivotGridGetDisplayTextEvent =
    TEvent<void(TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&)>;
using TcxPivotGridGetGroupValueEvent = TEvent<void(TcxPivotGridField*, int, Variant&)>;
using TcxPivotGridGetGroupValueDisplayTextEvent = TEvent<void(TcxPivotGridField*, const Variant&, String&)>;
using TcxPivotGridFieldGetGroupImageIndex =
    TEvent<void(TcxPivotGridField*, TcxPivotGridViewDataItem*, int&, TAlignment&, TcxAlignmentVert&)>;
using TcxPivotGridGetHeaderItemStyleEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxPivotGridViewDataItem*, TcxStyle*&)>;
using TcxPivotGridGetContentStyleEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxPivotGridDataCellViewInfo*, TcxStyle*&)>;
using TcxPivotGridGetFieldHeaderStyleEvent = TEvent<void(TcxCustomPivotGrid*, TcxPivotGridField*, TcxStyle*&)>;
using TcxPivotGridCompareEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxPivotGridField*, const Variant&, const Variant&, int&)>;
// The field is null for the "Data" header.
using TcxPivotGridFieldPosChangedEvent = TEvent<void(TcxCustomPivotGrid*, TcxPivotGridField*)>;
using TcxPivotGridCustomDrawFieldHeaderEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*, bool&)>;
using TcxPivotGridCustomDrawGroupHeaderEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridHeaderCellViewInfo*, bool&)>;
using TcxPivotGridCustomDrawCellEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&)>;
using TcxPivotGridCustomDrawPartEvent =
    TEvent<void(TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&)>;

enum TcxPivotGridFieldArea : Byte { faColumn, faRow, faFilter, faData };
using TcxPivotGridFieldAreas = TSet<TcxPivotGridFieldArea>;
enum TcxPivotGridSummaryType : Byte {
  stCount, stSum, stMin, stMax, stAverage, stStdDev, stStdDevP, stVariance, stVarianceP, stCustom
};
enum TcxPivotGridSummaryVariation : Byte { svNone, svAbsolute, svPercent };
enum TcxPivotGridTotalsVisibility : Byte { tvAutomatic, tvCustom, tvNone };
enum TcxPivotGridGroupInterval : Byte {
  giDefault, giDate, giDateDay, giDateDayOfWeek, giDateDayOfYear, giDateWeekOfMonth,
  giDateWeekOfYear, giDateMonth, giDateQuarter, giDateYear, giYearAge, giMonthAge, giWeekAge,
  giDayAge, giAlphabetical, giNumeric, giCustom
};
enum TcxPivotGridDataFieldArea : Byte { dfaNone, dfaColumn, dfaRow };
enum TcxPivotGridTotalsLocation : Byte { tlFar, tlNear };
enum TcxPivotGridLines : Byte { pglNone, pglHorz, pglVert, pglBoth };

// The bits of the changes the grid has still to carry out (TcxCustomPivotGrid::ChangeFlags):
// new data rebuilds the trees and then lays out, a layout makes the view data again and then
// relays out the view info, which a view change does alone.
enum TcxPivotGridChange : Byte { pgchLayout = 1, pgchData = 2, pgchView = 4 };

// The slot of a summary that holds the variation against the previous cell.
constexpr int cxPivotGridVariationSlot = 10;
constexpr int cxPivotGridMaxIndex = 2147483647;

// ---- value list, filter ---------------------------------------------------------------------

// A list of variants ordered by the variant comparison on demand (filters, distinct values,
// saved expanding).
class TcxPivotGridVariantList {
 public:
  TEvent<void(TcxPivotGridVariantList*)> OnChange;

  int Add(const Variant& value);
  void AddUnique(const Variant& value);
  void Clear();
  void Delete(int index);
  int IndexOf(const Variant& value);
  void MakeUnique();
  int Remove(const Variant& value);
  void Sort();
  int Count() const { return int(items_.size()); }
  const Variant& Values(int index) const { return items_.at(std::size_t(index)); }
  bool Sorted() const { return sorted_; }

 private:
  void Changed();
  bool sorted_ = false;
  std::vector<Variant> items_;
};
KORVAN_HANDS_NO_OBJECTS(TcxPivotGridVariantList);

class TcxPivotGridFieldFilter : public TPersistent {
 public:
  explicit TcxPivotGridFieldFilter(TcxPivotGridField* field);
  void Assign(TPersistent* source) override;
  virtual void Changed();
  virtual void ValuesChanged() { Changed(); }
  virtual void Clear();
  bool IsActive() const { return values_.Count() > 0; }
  bool PassValue(const Variant& value);
  bool IncludeMode() const { return includeMode_; }
  void SetIncludeMode(bool v) { includeMode_ = v; }
  TcxPivotGridVariantList* Values() { return &values_; }
  TcxPivotGridField* Field() const { return field_; }
  // The size the filter drop-down had when it last closed (0 x 0: none yet).
  int DropDownWidth = 0, DropDownHeight = 0;

 private:
  TcxPivotGridField* field_;
  bool includeMode_ = false;
  TcxPivotGridVariantList values_;
};

// Formats a data cell value: an empty format gives "0.00%" for percents, the currency format
// for currency values, "0.00" for floating values and "0" for ordinal values. A format that
// the number formatting rejects shows the value as with no format.
void cxPivotGridFormatValue(const Variant& value, const String& displayFormat, bool isPercent, String& text);

// A non-owning list of fields.
class TcxPivotGridFields {
 public:
  int Count() const { return int(items_.size()); }
  TcxPivotGridField* operator[](int i) const { return items_[std::size_t(i)]; }
  TcxPivotGridField* Items(int i) const { return items_.at(std::size_t(i)); }
  void Add(TcxPivotGridField* f);
  void Clear() { items_.clear(); }
  int IndexOf(const TcxPivotGridField* f) const;
  // Orders the fields by area, then area index (-1 last), then position in the grid.
  void Sort();
  std::vector<TcxPivotGridField*>& List() { return items_; }

 private:
  std::vector<TcxPivotGridField*> items_;
};

// ---- sizable objects and fields ---------------------------------------------------------------

class IcxPivotGridSizableObject {
 public:
  virtual ~IcxPivotGridSizableObject() = default;
  virtual void ApplyBestFit() = 0;
  virtual bool CanResize() = 0;
  virtual int GetActualWidth() = 0;
  virtual int GetMinWidth() = 0;
  virtual void SetWidth(int value) = 0;
};

class IcxPivotGridField : public IcxPivotGridSizableObject {
 public:
  virtual bool CanMove() = 0;
  virtual bool IsAreaAllowed(TcxPivotGridFieldArea area) = 0;
  virtual bool CanHide() = 0;
  virtual void ToggleGroupExpanded() = 0;
  virtual void HeaderClick() = 0;
  virtual void SetAreaPosition(TcxPivotGridFieldArea area, int index) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool value) = 0;
  virtual TcxPivotGridFieldHeaderCellViewInfo* GetHeaderViewInfo() = 0;
  // Stores the state in the header and invalidates it.
  virtual void SetHeaderState(TcxButtonState state) = 0;
};

class TcxPivotGridFieldOptions : public TPersistent {
  KORVAN_CLASS(TcxPivotGridFieldOptions, TPersistent)
 public:
  explicit TcxPivotGridFieldOptions(TcxPivotGridField* field) : field_(field) {}
  void Assign(TPersistent* source) override;
  bool Filtering() const { return flags_[0]; }
  bool Moving() const { return flags_[1]; }
  bool Sizing() const { return flags_[2]; }
  bool Sorting() const { return flags_[3]; }
  void SetFiltering(bool v) { SetFlag(0, v); }
  void SetMoving(bool v) { SetFlag(1, v); }
  void SetSizing(bool v) { SetFlag(2, v); }
  void SetSorting(bool v) { SetFlag(3, v); }
  bool CanFilter() const;
  bool CanSort() const;

 private:
  void SetFlag(int i, bool v);
  TcxPivotGridField* field_;
  bool flags_[4] = {true, true, true, true};
};

class TcxPivotGridCustomTotal : public TCollectionItem {
  KORVAN_CLASS(TcxPivotGridCustomTotal, TCollectionItem)
 public:
  explicit TcxPivotGridCustomTotal(TCollection* collection) : TCollectionItem(collection) {}
  void Assign(TPersistent* source) override;
  TcxPivotGridSummaryType SummaryType() const { return summaryType_; }
  void SetSummaryType(TcxPivotGridSummaryType v);
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& v);

 private:
  TcxPivotGridSummaryType summaryType_ = stSum;
  String displayFormat_;
};

class TcxPivotGridCustomTotalCollection : public TCollection {
  KORVAN_CLASS(TcxPivotGridCustomTotalCollection, TCollection)
 public:
  explicit TcxPivotGridCustomTotalCollection(TcxPivotGridField* field);
  TcxPivotGridCustomTotal* Add() { return static_cast<TcxPivotGridCustomTotal*>(TCollection::Add()); }
  TcxPivotGridCustomTotal* Items(int i) const { return static_cast<TcxPivotGridCustomTotal*>(TCollection::Items(i)); }
  TcxPivotGridField* Field() const { return field_; }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

 private:
  TcxPivotGridField* field_;
};

class TcxPivotGridSortBySummaryInfo : public TPersistent {
  KORVAN_CLASS(TcxPivotGridSortBySummaryInfo, TPersistent)
 public:
  explicit TcxPivotGridSortBySummaryInfo(TcxPivotGridField* owner) : owner_(owner) {}
  void Assign(TPersistent* source) override;
  TcxPivotGridField* Field() const { return field_; }
  void SetField(TcxPivotGridField* v);
  TcxPivotGridSummaryType SummaryType() const { return summaryType_; }
  void SetSummaryType(TcxPivotGridSummaryType v);
  bool IsActive() const;
  void Changed();

 private:
  friend class TcxPivotGridField;
  TcxPivotGridField* owner_;
  TcxPivotGridField* field_ = nullptr;
  TcxPivotGridSummaryType summaryType_ = stSum;
};

class TcxPivotGridFieldDataBinding : public TPersistent {
  KORVAN_CLASS(TcxPivotGridFieldDataBinding, TPersistent)
 public:
  explicit TcxPivotGridFieldDataBinding(TcxPivotGridField* field) : field_(field) {}
  void Assign(TPersistent* source) override;
  String ValueType() const;
  void SetValueType(const String& caption);
  bool IsValueTypeStored() const { return valueTypeStored_; }
  TcxPivotGridField* Field() const { return field_; }

 private:
  TcxPivotGridField* field_;
  bool valueTypeStored_ = false;
};

class TcxPivotGridField : public TComponent, public IcxPivotGridField {
  KORVAN_CLASS(TcxPivotGridField, TComponent)

 protected:
  // Reacts to no other component's removal, and no heir can come to (ReactsToRemovals): a
  // handler that frees thousands of these tells only the components that listen.
  bool ReactsToRemovals() const final { return false; }
  void Notification(TComponent* c, TOperation operation) final { TComponent::Notification(c, operation); }
 public:
  explicit TcxPivotGridField(TComponent* owner);
  ~TcxPivotGridField() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* source) override;

  // Attaching.
  TcxCustomPivotGrid* PivotGrid() const { return pivotGrid_; }
  void SetPivotGrid(TcxCustomPivotGrid* grid);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* c) override;
  // The place in the grid's Fields (-1 once freed).
  int Index() const;
  // The field's item in the grid's data controller, which its values are read through: its
  // Index(), except for a field freed while the grid was in use, whose item stays until the
  // field ends (code under way may still read its values).
  int ItemIndex() const;

  // Virtual operations.
  bool CanMove() override;
  bool IsAreaAllowed(TcxPivotGridFieldArea area) override { return allowedAreas_.Contains(area); }
  bool CanHide() override { return true; }
  virtual void Changed();
  virtual void DataChanged();
  virtual void DoCalculateCustomSummary(TcxPivotGridCrossCellSummary* summary);
  virtual void DoGetDisplayText(TcxPivotGridDataCellViewInfo* cell);
  virtual void DoGetGroupValue(const Variant& value, int recordIndex, Variant& result);
  virtual void DoGetGroupValueDisplayText(const Variant& value, String& text);
  void SetAreaPosition(TcxPivotGridFieldArea area, int index) override;
  virtual bool IsCurrencyValueType(TcxValueTypeClass valueTypeClass);
  virtual String GetDisplayFormat();
  virtual TcxPivotGridFieldDataBinding* CreateDataBinding();
  virtual void ItemExpandingChanged(TcxPivotGridGroupItem* item);
  // The caption, shared with its source: a data-set field's name (which may be megabytes long)
  // is not copied.
  virtual TSharedString GetCaption();
  virtual TcxPivotGridDataBuilder* GetDataBuilder() { return nullptr; }
  virtual bool GetStoredProperties(std::vector<String>& list);
  virtual Variant GetStoredPropertyValue(const String& name);
  virtual void SetStoredPropertyValue(const String& name, const Variant& value);
  String GetObjectName();

  // IcxPivotGridField.
  void ApplyBestFit() override;
  bool CanResize() override;
  int GetActualWidth() override;
  int GetMinWidth() override { return minWidth_; }
  void ToggleGroupExpanded() override { SetGroupExpanded(!groupExpanded_); }
  void HeaderClick() override;
  bool GetVisible() override { return visible_; }
  TcxPivotGridFieldHeaderCellViewInfo* GetHeaderViewInfo() override;
  void SetHeaderState(TcxButtonState state) override;
  // The image of a group value header (-1 for none), with its alignments.
  int GetGroupImageIndex(TcxPivotGridViewDataItem* item, TAlignment& alignHorz, TcxAlignmentVert& alignVert);

  // Group values, filter, texts.
  void GetRecordValue(int recordIndex, Variant& value);
  void GetGroupValue(int recordIndex, Variant& value);
  void GetGroupValueDisplayText(const Variant& value, String& text);
  bool PassesFilter(int recordIndex);
  TcxPivotGridVariantList* GetUniqueValues();

  // Positions and groups.
  bool IsGroupLeader() const;
  bool IsShownInView() const;

  // Properties.
  TcxPivotGridFieldAreas AllowedAreas() const { return allowedAreas_; }
  void SetAllowedAreas(TcxPivotGridFieldAreas v) { allowedAreas_ = v; }
  TcxPivotGridFieldArea Area() const { return area_; }
  void SetArea(TcxPivotGridFieldArea v);
  int AreaIndex() const { return areaIndex_; }
  void SetAreaIndex(int v);
  TSharedString Caption() { return GetCaption(); }
  void SetCaption(const String& v);
  bool IsCaptionAssigned() const { return isCaptionAssigned_; }
  void SetIsCaptionAssigned(bool v) { isCaptionAssigned_ = v; }
  TcxPivotGridCustomTotalCollection* CustomTotals() const { return customTotals_.get(); }
  void SetCustomTotals(TcxPivotGridCustomTotalCollection* v);
  TcxPivotGridFieldDataBinding* DataBinding() const { return dataBinding_.get(); }
  void SetDataBinding(TcxPivotGridFieldDataBinding* v);
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& v);
  TcxPivotGridVariantList* CollapsedValues() { return &collapsedValues_; }
  TcxPivotGridFieldFilter* Filter() const { return filter_.get(); }
  TcxPivotGridFieldGroup* Group() const { return group_; }
  void SetGroup(TcxPivotGridFieldGroup* g);
  int GroupIndex() const;
  void SetGroupIndex(int v);
  bool GroupExpanded() const;
  void SetGroupExpanded(bool v);
  TcxPivotGridGroupInterval GroupInterval() const { return groupInterval_; }
  void SetGroupInterval(TcxPivotGridGroupInterval v);
  int GroupIntervalRange() const { return groupIntervalRange_; }
  void SetGroupIntervalRange(int v);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v);
  TAlignment ImageAlign() const { return imageAlign_; }
  void SetImageAlign(TAlignment v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v);
  TcxPivotGridFieldOptions* Options() const { return options_.get(); }
  void SetOptions(TcxPivotGridFieldOptions* v);
  TcxDataSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(TcxDataSortOrder v);
  TcxPivotGridSortBySummaryInfo* SortBySummaryInfo() const { return sortBySummaryInfo_.get(); }
  void SetSortBySummaryInfo(TcxPivotGridSortBySummaryInfo* v);
  int SummaryIndex() const { return summaryIndex_; }
  void SetSummaryIndex(int v) { summaryIndex_ = v; }
  TcxPivotGridSummaryType SummaryType() const { return summaryType_; }
  void SetSummaryType(TcxPivotGridSummaryType v);
  TcxPivotGridSummaryVariation SummaryVariation() const { return summaryVariation_; }
  void SetSummaryVariation(TcxPivotGridSummaryVariation v);
  TcxPivotGridTotalsVisibility TotalsVisibility() const { return totalsVisibility_; }
  void SetTotalsVisibility(TcxPivotGridTotalsVisibility v);
  int TopValueCount() const { return topValueCount_; }
  void SetTopValueCount(int v);
  bool TopValueShowOthers() const { return topValueShowOthers_; }
  void SetTopValueShowOthers(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v) override;
  int Width() const { return width_; }
  void SetWidth(int v) override;
  // The header position laid out by the view (-1 when not placed).
  int HeaderAreaIndex() const { return headerAreaIndex_; }
  void SetHeaderAreaIndex(int v) { headerAreaIndex_ = v; }
  // What form text stores: the own expanding flag (the getter also asks the group), the caption
  // only when assigned, the allowed areas and custom totals only when not the defaults.
  bool StoredGroupExpanded() const { return groupExpanded_; }
  bool IsCaptionStored() const { return isCaptionAssigned_; }
  bool IsAllowedAreasStored() const;
  bool IsCustomTotalsStored() const;

  // Events.
  TcxPivotGridCalculateCustomSummaryEvent OnCalculateCustomSummary;
  TcxPivotGridGetDisplayTextEvent OnGetDisplayText;
  TcxPivotGridGetGroupValueEvent OnGetGroupValue;
  TcxPivotGridGetGroupValueDisplayTextEvent OnGetGroupValueDisplayText;
  TcxPivotGridFieldGetGroupImageIndex OnGetGroupImageIndex;

 protected:
  // Direct stores used by the renumbering (no notification).
  friend class TcxCustomPivotGrid;
  friend class TcxPivotGridFieldGroup;
  friend class TcxPivotGridDataBuilder;
  friend class TcxPivotGridSortBySummaryInfo;
  void StoreAreaIndex(int v) { areaIndex_ = v; }
  void StoreArea(TcxPivotGridFieldArea a) { area_ = a; }
  void StoreVisible(bool v) { visible_ = v; }
  void StoreGroup(TcxPivotGridFieldGroup* g) { group_ = g; }
  bool IsLoading() const;
  void CreateSubClasses();
  // Freed while the grid is in use (it builds, lays out or paints, or a handler of its runs):
  // the field leaves the grid's list, the data controller's items, its group and its name at
  // once; its stored values and the trees and cells that name it stay for the code under way
  // until the field ends, and the grid builds without it in its next round.
  void Withdraw() override;
  // The links of the other fields and of the group to this one go.
  void LeaveGroupAndSortLinks();

  TcxCustomPivotGrid* pivotGrid_ = nullptr;
  TcxPivotGridFieldAreas allowedAreas_{faColumn, faRow, faFilter, faData};
  TcxPivotGridFieldArea area_ = faFilter;
  int areaIndex_ = -1;
  TSharedString caption_;
  bool isCaptionAssigned_ = false;
  TOwnedPtr<TcxPivotGridCustomTotalCollection> customTotals_;
  TOwnedPtr<TcxPivotGridFieldDataBinding> dataBinding_;
  String displayFormat_;
  TcxPivotGridVariantList collapsedValues_;
  TOwnedPtr<TcxPivotGridFieldFilter> filter_;
  TcxPivotGridFieldGroup* group_ = nullptr;
  // Another field's summary sort named this one since its links were last dropped: only then
  // does its leaving look through the other fields (n fields freed at once stay linear).
  bool sortedBy_ = false;
  bool groupExpanded_ = true;
  TcxPivotGridVariantList uniqueValues_;
  bool uniqueValuesValid_ = false;
  TcxPivotGridGroupInterval groupInterval_ = giDefault;
  int groupIntervalRange_ = 10;
  bool hidden_ = false;
  TAlignment imageAlign_ = taLeftJustify;
  int imageIndex_ = -1;
  int minWidth_ = 20;
  TOwnedPtr<TcxPivotGridFieldOptions> options_;
  TcxDataSortOrder sortOrder_{};  // soNone
  TOwnedPtr<TcxPivotGridSortBySummaryInfo> sortBySummaryInfo_;
  int summaryIndex_ = -1;
  TcxPivotGridSummaryType summaryType_ = stSum;
  TcxPivotGridSummaryVariation summaryVariation_ = svNone;
  TcxPivotGridTotalsVisibility totalsVisibility_ = tvAutomatic;
  int topValueCount_ = 0;
  bool topValueShowOthers_ = false;
  bool visible_ = false;
  int width_ = 0;
  int headerAreaIndex_ = -1;
  TOwnedPtr<TcxPivotGridFieldHeaderCellViewInfo> headerCell_;
};

// ---- field groups ------------------------------------------------------------------------------

class TcxPivotGridFieldGroup : public TCollectionItem {
  KORVAN_CLASS(TcxPivotGridFieldGroup, TCollectionItem)
 public:
  explicit TcxPivotGridFieldGroup(TCollection* collection) : TCollectionItem(collection) {}
  ~TcxPivotGridFieldGroup() override;

  virtual bool AllowsPosition() { return true; }
  virtual void Changed();

  void AddField(TcxPivotGridField* field);
  void RemoveField(TcxPivotGridField* field);
  void Clear();
  int FieldCount() const { return int(fields_.size()); }
  TcxPivotGridField* Fields(int i) const { return fields_.at(std::size_t(i)); }
  int IndexOf(const TcxPivotGridField* f) const;
  TcxPivotGridFieldArea Area() const;
  void SetArea(TcxPivotGridFieldArea v);
  int AreaIndex() const;
  void SetAreaIndex(int v);
  void SetFieldsArea(TcxPivotGridFieldArea v);
  void AssignAreaIndexes(int& start);
  bool Visible() const;
  void SetVisible(bool v);
  String Caption() const;
  void SetCaption(const String& v);
  bool IsCaptionAssigned() const { return isCaptionAssigned_; }
  void SetIsCaptionAssigned(bool v) { isCaptionAssigned_ = v; }
  bool IsFieldVisibleInGroup(const TcxPivotGridField* field) const;
  int VisibleCount() const;
  TcxPivotGridField* NextField(const TcxPivotGridField* field) const;
  bool HasNoVisibleFieldAfter(const TcxPivotGridField* field) const;
  int LastAreaIndex() const { return AreaIndex() + FieldCount() - 1; }
  TcxCustomPivotGrid* PivotGrid() const;

 private:
  friend class TcxPivotGridFieldGroupCollection;
  String caption_;
  bool isCaptionAssigned_ = false;
  std::vector<TcxPivotGridField*> fields_;
};

class TcxPivotGridFieldGroupCollection : public TCollection {
  KORVAN_CLASS(TcxPivotGridFieldGroupCollection, TCollection)
 public:
  explicit TcxPivotGridFieldGroupCollection(TcxCustomPivotGrid* grid);
  ~TcxPivotGridFieldGroupCollection() override;
  TcxPivotGridFieldGroup* Add() { return static_cast<TcxPivotGridFieldGroup*>(TCollection::Add()); }
  TcxPivotGridFieldGroup* Items(int i) const { return static_cast<TcxPivotGridFieldGroup*>(TCollection::Items(i)); }
  virtual bool AllowsPosition();
  virtual void Loaded();
  TcxCustomPivotGrid* PivotGrid() const { return grid_; }
  bool Destroying() const { return destroying_; }
  void SetDestroying() { destroying_ = true; }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

 private:
  TcxCustomPivotGrid* grid_;
  bool destroying_ = false;
};

// ---- options -----------------------------------------------------------------------------------

// The pivot grid encloses its options.
class TcxPivotGridCustomOptions : public TSubObject<TPersistent> {
  KORVAN_CLASS(TcxPivotGridCustomOptions, TPersistent)
 public:
  explicit TcxPivotGridCustomOptions(TcxCustomPivotGrid* grid);
  virtual void Changed();
  TcxCustomPivotGrid* PivotGrid() const { return pivotGrid_; }
  void Assign(TPersistent* source) override;

 protected:
  TPersistent* GetOwner() const override;
  void SetBool(bool& target, bool v) {
    if (target != v) {
      target = v;
      Changed();
    }
  }
  TcxCustomPivotGrid* pivotGrid_;
};

class TcxPivotGridOptionsBehavior : public TcxPivotGridCustomOptions {
  KORVAN_CLASS(TcxPivotGridOptionsBehavior, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Assign(TPersistent* source) override;
  // Read by the hints; no change run.
  bool CellHints() const { return cellHints_; }
  void SetCellHints(bool v) { cellHints_ = v; }
  bool FieldHeaderHints() const { return fieldHeaderHints_; }
  void SetFieldHeaderHints(bool v) { fieldHeaderHints_ = v; }
  bool GroupHeaderHints() const { return groupHeaderHints_; }
  void SetGroupHeaderHints(bool v) { groupHeaderHints_ = v; }

 private:
  bool cellHints_ = false;
  bool fieldHeaderHints_ = true;
  bool groupHeaderHints_ = true;
};

class TcxPivotGridOptionsCustomize : public TcxPivotGridCustomOptions {
  KORVAN_CLASS(TcxPivotGridOptionsCustomize, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Assign(TPersistent* source) override;
  bool Filtering() const { return v_[0]; }
  bool Hiding() const { return v_[1]; }
  bool Moving() const { return v_[2]; }
  bool QuickCustomization() const { return v_[3]; }
  bool Sizing() const { return v_[4]; }
  bool Sorting() const { return v_[5]; }
  bool FilterResizable() const { return v_[6]; }
  void SetOption(int index, bool v) { SetBool(v_[std::size_t(index)], v); }
  void SetFiltering(bool v) { SetOption(0, v); }
  void SetHiding(bool v) { SetOption(1, v); }
  void SetMoving(bool v) { SetOption(2, v); }
  void SetQuickCustomization(bool v) { SetOption(3, v); }
  void SetSizing(bool v) { SetOption(4, v); }
  void SetSorting(bool v) { SetOption(5, v); }
  void SetFilterResizable(bool v) { SetOption(6, v); }

 private:
  bool v_[7] = {true, true, true, true, true, true, true};
};

class TcxPivotGridOptionsView : public TcxPivotGridCustomOptions, public IcxPivotGridSizableObject {
  KORVAN_CLASS(TcxPivotGridOptionsView, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Changed() override;
  void Assign(TPersistent* source) override;
  bool ColumnFields() const { return ColumnFields_; }
  void SetColumnFields(bool v) { SetBool(ColumnFields_, v); }
  bool ColumnGrandTotals() const { return ColumnGrandTotals_; }
  void SetColumnGrandTotals(bool v) { SetBool(ColumnGrandTotals_, v); }
  bool ColumnTotals() const { return ColumnTotals_; }
  void SetColumnTotals(bool v) { SetBool(ColumnTotals_, v); }
  bool DataFields() const { return DataFields_; }
  void SetDataFields(bool v) { SetBool(DataFields_, v); }
  bool FilterFields() const { return FilterFields_; }
  void SetFilterFields(bool v) { SetBool(FilterFields_, v); }
  bool FilterSeparator() const { return FilterSeparator_; }
  void SetFilterSeparator(bool v) { SetBool(FilterSeparator_, v); }
  bool GrandTotalsForSingleValues() const { return GrandTotalsForSingleValues_; }
  void SetGrandTotalsForSingleValues(bool v) { SetBool(GrandTotalsForSingleValues_, v); }
  bool MarkNarrowCells() const { return MarkNarrowCells_; }
  void SetMarkNarrowCells(bool v) { SetBool(MarkNarrowCells_, v); }
  bool RowFields() const { return RowFields_; }
  void SetRowFields(bool v) { SetBool(RowFields_, v); }
  bool RowGrandTotals() const { return RowGrandTotals_; }
  void SetRowGrandTotals(bool v) { SetBool(RowGrandTotals_, v); }
  bool RowTotals() const { return RowTotals_; }
  void SetRowTotals(bool v) { SetBool(RowTotals_, v); }
  bool TotalsForSingleValues() const { return TotalsForSingleValues_; }
  void SetTotalsForSingleValues(bool v) { SetBool(TotalsForSingleValues_, v); }
  int FilterDropDownMaxItemCount() const { return filterDropDownMaxItemCount_; }
  void SetFilterDropDownMaxItemCount(int v);
  int FilterDropDownWidth() const { return filterDropDownWidth_; }
  void SetFilterDropDownWidth(int v);
  int GrandTotalWidth() const { return grandTotalWidth_; }
  void SetGrandTotalWidth(int v);
  TcxPivotGridLines GridLines() const { return gridLines_; }
  void SetGridLines(TcxPivotGridLines v);
  TcxPivotGridTotalsLocation TotalsLocation() const { return totalsLocation_; }
  void SetTotalsLocation(TcxPivotGridTotalsLocation v);
  // The fill of the drop arrows; no change run.
  TColor DropArrowColor() const { return dropArrowColor_; }
  void SetDropArrowColor(TColor v) { dropArrowColor_ = v; }
  // The grid's scroll-bar setting.
  TScrollStyle ScrollBars() const;
  void SetScrollBars(TScrollStyle v);

  // IcxPivotGridSizableObject (the grand-total width).
  void ApplyBestFit() override {}
  bool CanResize() override;
  int GetActualWidth() override;
  int GetMinWidth() override { return 20; }
  void SetWidth(int v) override { SetGrandTotalWidth(v); }

 private:
  bool ColumnFields_ = true, ColumnGrandTotals_ = true, ColumnTotals_ = true, DataFields_ = true,
       FilterFields_ = true, FilterSeparator_ = true, GrandTotalsForSingleValues_ = false,
       MarkNarrowCells_ = false, RowFields_ = true, RowGrandTotals_ = true, RowTotals_ = true,
       TotalsForSingleValues_ = false;
  int filterDropDownMaxItemCount_ = 15;
  int filterDropDownWidth_ = 0;
  int grandTotalWidth_ = 0;
  TcxPivotGridLines gridLines_ = pglBoth;
  TcxPivotGridTotalsLocation totalsLocation_ = tlFar;
  TColor dropArrowColor_ = 65280;
};

class TcxPivotGridOptionsData : public TcxPivotGridCustomOptions {
  KORVAN_CLASS(TcxPivotGridOptionsData, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Changed() override;
  void Assign(TPersistent* source) override;
  bool AnsiSort() const { return ansiSort_; }
  void SetAnsiSort(bool v) { SetBool(ansiSort_, v); }
  bool SaveExpanding() const { return saveExpanding_; }
  void SetSaveExpanding(bool v) { saveExpanding_ = v; }
  bool SummaryNullIgnore() const { return summaryNullIgnore_; }
  void SetSummaryNullIgnore(bool v) { SetBool(summaryNullIgnore_, v); }
  bool VariationNullIgnore() const { return variationNullIgnore_; }
  void SetVariationNullIgnore(bool v) { SetBool(variationNullIgnore_, v); }
  int CompareValues(const Variant& v1, const Variant& v2) const;

 private:
  bool ansiSort_ = false;
  bool summaryNullIgnore_ = false;
  bool variationNullIgnore_ = true;
  bool saveExpanding_ = true;
};

class TcxPivotGridOptionsSelection : public TcxPivotGridCustomOptions {
  KORVAN_CLASS(TcxPivotGridOptionsSelection, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Assign(TPersistent* source) override;
  bool HideFocusRect() const { return hideFocusRect_; }
  void SetHideFocusRect(bool v) { SetBool(hideFocusRect_, v); }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { SetBool(hideSelection_, v); }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { SetBool(multiSelect_, v); }

 private:
  bool hideFocusRect_ = false, hideSelection_ = false, multiSelect_ = false;
};

class TcxPivotGridOptionsDataField : public TcxPivotGridCustomOptions, public IcxPivotGridField {
  KORVAN_CLASS(TcxPivotGridOptionsDataField, TcxPivotGridCustomOptions)
 public:
  using TcxPivotGridCustomOptions::TcxPivotGridCustomOptions;
  void Assign(TPersistent* source) override;
  TcxPivotGridDataFieldArea Area() const { return area_; }
  void SetArea(TcxPivotGridDataFieldArea v);
  int AreaIndex() const { return areaIndex_; }
  void SetAreaIndex(int v);
  void StoreAreaIndex(int v) { areaIndex_ = v; }
  String Caption() const;
  void SetCaption(const String& v);
  bool IsCaptionAssigned() const { return isCaptionAssigned_; }
  void SetIsCaptionAssigned(bool v) { isCaptionAssigned_ = v; }
  bool Moving() const { return moving_; }
  void SetMoving(bool v) { moving_ = v; }
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v);
  int Width() const { return width_; }
  bool IsInArea(TcxPivotGridFieldArea area) const;

  ~TcxPivotGridOptionsDataField() override;
  // IcxPivotGridField.
  void ApplyBestFit() override;
  bool CanResize() override;
  int GetActualWidth() override;
  int GetMinWidth() override { return minWidth_; }
  void SetWidth(int v) override;
  bool CanMove() override;
  bool IsAreaAllowed(TcxPivotGridFieldArea a) override { return a == faColumn || a == faRow; }
  bool CanHide() override { return false; }
  void ToggleGroupExpanded() override {}
  void HeaderClick() override;
  void SetAreaPosition(TcxPivotGridFieldArea area, int index) override;
  bool GetVisible() override { return area_ != dfaNone; }
  void SetVisible(bool) override {}
  TcxPivotGridFieldHeaderCellViewInfo* GetHeaderViewInfo() override;
  void SetHeaderState(TcxButtonState state) override;

 private:
  TcxPivotGridDataFieldArea area_ = dfaNone;
  int areaIndex_ = -1;
  String caption_;
  bool isCaptionAssigned_ = false;
  bool moving_ = true;
  int minWidth_ = 20;
  int width_ = 105;
  TOwnedPtr<TcxPivotGridFieldHeaderCellViewInfo> headerCell_;
};

// ---- styles ---------------------------------------------------------------------------------------

// How the view info asks for the view params of its cells (the grid's styles, or a provider
// that the export link puts in their place).
class IcxPivotGridBaseStyles {
 public:
  virtual ~IcxPivotGridBaseStyles() = default;
  virtual void GetColumnHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) = 0;
  virtual void GetContentParams(TcxPivotGridDataCellViewInfo* cell, TcxStyleParams& params) = 0;
  virtual void GetFieldHeaderParams(TcxPivotGridField* field, TcxStyleParams& params) = 0;
  virtual void GetHeaderAreaParams(TcxPivotGridFieldArea area, TcxStyleParams& params) = 0;
  virtual void GetRowHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) = 0;
};

// The grid's styles: fourteen published styles by index and the style sheet. A change of a
// style relayouts the grid; what no style assigns comes from the look-and-feel painter.
class TcxPivotGridStyles : public TcxStyles, public IcxPivotGridBaseStyles {
  KORVAN_CLASS(TcxPivotGridStyles, TcxStyles)
 public:
  explicit TcxPivotGridStyles(TPersistent* owner) : TcxStyles(owner) { SetWantsBitmap(true); }
  void AssignFromSource(TPersistent* source) override;
  void IndexChanged(Integer index) override;
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  TcxStyle* Style(int index) const { return const_cast<TcxPivotGridStyles*>(this)->GetIndexedStyle(index); }
  // The published styles by index.
  static constexpr int StyleCount = 14;
  enum { psBackground, psColumnHeader, psColumnHeaderArea, psContent, psDataHeaderArea, psFieldHeader,
         psFilterHeaderArea, psFilterSeparator, psHeaderBackground, psInactive, psRowHeader, psRowHeaderArea,
         psSelected, psTotal };
  TcxStyle* Background() const { return Style(psBackground); }
  void SetBackground(TcxStyle* v) { SetIndexedStyle(psBackground, v); }
  TcxStyle* ColumnHeader() const { return Style(psColumnHeader); }
  void SetColumnHeader(TcxStyle* v) { SetIndexedStyle(psColumnHeader, v); }
  TcxStyle* ColumnHeaderArea() const { return Style(psColumnHeaderArea); }
  void SetColumnHeaderArea(TcxStyle* v) { SetIndexedStyle(psColumnHeaderArea, v); }
  TcxStyle* Content() const { return Style(psContent); }
  void SetContent(TcxStyle* v) { SetIndexedStyle(psContent, v); }
  TcxStyle* DataHeaderArea() const { return Style(psDataHeaderArea); }
  void SetDataHeaderArea(TcxStyle* v) { SetIndexedStyle(psDataHeaderArea, v); }
  TcxStyle* FieldHeader() const { return Style(psFieldHeader); }
  void SetFieldHeader(TcxStyle* v) { SetIndexedStyle(psFieldHeader, v); }
  TcxStyle* FilterHeaderArea() const { return Style(psFilterHeaderArea); }
  void SetFilterHeaderArea(TcxStyle* v) { SetIndexedStyle(psFilterHeaderArea, v); }
  TcxStyle* FilterSeparator() const { return Style(psFilterSeparator); }
  void SetFilterSeparator(TcxStyle* v) { SetIndexedStyle(psFilterSeparator, v); }
  TcxStyle* HeaderBackground() const { return Style(psHeaderBackground); }
  void SetHeaderBackground(TcxStyle* v) { SetIndexedStyle(psHeaderBackground, v); }
  TcxStyle* Inactive() const { return Style(psInactive); }
  void SetInactive(TcxStyle* v) { SetIndexedStyle(psInactive, v); }
  TcxStyle* RowHeader() const { return Style(psRowHeader); }
  void SetRowHeader(TcxStyle* v) { SetIndexedStyle(psRowHeader, v); }
  TcxStyle* RowHeaderArea() const { return Style(psRowHeaderArea); }
  void SetRowHeaderArea(TcxStyle* v) { SetIndexedStyle(psRowHeaderArea, v); }
  TcxStyle* Selected() const { return Style(psSelected); }
  void SetSelected(TcxStyle* v) { SetIndexedStyle(psSelected, v); }
  TcxStyle* Total() const { return Style(psTotal); }
  void SetTotal(TcxStyle* v) { SetIndexedStyle(psTotal, v); }

  // IcxPivotGridBaseStyles.
  void GetColumnHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) override;
  void GetContentParams(TcxPivotGridDataCellViewInfo* cell, TcxStyleParams& params) override;
  void GetFieldHeaderParams(TcxPivotGridField* field, TcxStyleParams& params) override;
  void GetHeaderAreaParams(TcxPivotGridFieldArea area, TcxStyleParams& params) override;
  void GetRowHeaderParams(TcxPivotGridViewDataItem* item, TcxStyleParams& params) override;
  void GetBackgroundParams(TcxStyleParams& params) { ResolveViewParams(psBackground, nullptr, nullptr, params); }
  void GetFilterSeparatorParams(TcxStyleParams& params) { ResolveViewParams(psFilterSeparator, nullptr, nullptr, params); }
  void GetSelectionParams(TcxStyleParams& params);

  TcxPivotGridGetHeaderItemStyleEvent OnGetColumnHeaderStyle;
  TcxPivotGridGetContentStyleEvent OnGetContentStyle;
  TcxPivotGridGetFieldHeaderStyleEvent OnGetFieldHeaderStyle;
  TcxPivotGridGetHeaderItemStyleEvent OnGetRowHeaderStyle;

 private:
  TcxCustomPivotGrid* Grid() const;
};

// The style sheet whose styles are the pivot grid's.
class TcxPivotGridStyleSheet : public TcxCustomStyleSheet {
  KORVAN_CLASS(TcxPivotGridStyleSheet, TcxCustomStyleSheet)
 public:
  using TcxCustomStyleSheet::TcxCustomStyleSheet;
  TClass StylesClass() override { return TcxPivotGridStyles::StaticClass(); }
  TcxPivotGridStyles* Styles() const {
    return static_cast<TcxPivotGridStyles*>(const_cast<TcxPivotGridStyleSheet*>(this)->OwnedStyles());
  }
  void SetStyles(TcxPivotGridStyles* v) { AssignStyles(v); }
};

// The field list holder and the context menus (cxPivotGridCustomization.h, cxPivotGridPopupMenus.h).
class TcxPivotGridCustomization;
class TcxPivotGridPopupMenus;

// ---- the pivot grid --------------------------------------------------------------------------------

class TcxCustomPivotGrid : public TcxControl {
  KORVAN_CLASS(TcxCustomPivotGrid, TcxControl)
 public:
  explicit TcxCustomPivotGrid(TComponent* owner);
  ~TcxCustomPivotGrid() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // Virtual operations.
  virtual void ResetFieldCaches();
  virtual void CreateSubClasses();
  virtual void DestroySubClasses();
  virtual void DataChanged();
  virtual TClass GetFieldClass();
  virtual TcxCustomDataController* CreateDataController();
  virtual TcxPivotGridDataBuilder* CreateDataBuilder();
  virtual TcxPivotGridViewData* CreateViewData();
  virtual TcxPivotGridViewInfo* CreateViewInfo();
  virtual TcxPivotGridController* CreateController();
  virtual TcxPivotGridHitTest* CreateHitTest();
  virtual TcxPivotGridPainter* CreatePainter();
  virtual TcxPivotGridOptionsView* CreateOptionsView();
  virtual TcxPivotGridStyles* CreateStyles();
  virtual void DoCustomDrawFieldHeader(TcxCanvas* canvas, TcxPivotGridFieldHeaderCellViewInfo* cell, bool& done);
  virtual void DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done);
  virtual void DoCustomDrawPart(TcxCanvas* canvas, TcxPivotGridCustomCellViewInfo* cell, bool& done);
  virtual void DoCustomDrawRowHeader(TcxCanvas* canvas, TcxPivotGridHeaderCellViewInfo* cell, bool& done);
  virtual void DoCustomDrawCell(TcxCanvas* canvas, TcxPivotGridDataCellViewInfo* cell, bool& done);
  virtual void DoCustomization();
  virtual void DoCompare(TcxPivotGridField* field, const Variant& v1, const Variant& v2, int& compare);
  virtual void DoFieldPosChanged(TcxPivotGridField* field);
  virtual void DoLayoutChanged();
  virtual void DoSelectionChanged();
  // Raises an event of the grid, its fields, styles or menus (when assigned) with the grid and
  // its fields in use: what the handler frees goes out of every list at once and stays whole for
  // the code that raised it. A freed grid raises none.
  template <class E, class... A>
  void RaiseEvent(const E& event, A&&... args) {
    static_assert(kIsEvent<E>, "the raised event is not a TEvent: declare its handler slot as a TEvent");
    if (!event || IsFreed()) return;
    TInUse use(this, TInUse::kWithContents);
    event(std::forward<A>(args)...);
  }
  virtual bool CanEditData() { return false; }
  virtual void DataControllerUpdated(TcxUpdateControlInfo* info);
  virtual void DataControllerEditingUpdated();
  virtual void DataControllerItemsUpdated();
  virtual bool CanRetrieveFields(bool& isActive);
  virtual void CreateAllFields() {}
  virtual TcxPivotGridField* CreateStoredObject(const String& name, const String& className);
  virtual void GetStoredChildren(std::vector<TObject*>& list);
  virtual void CopyToClipboard(bool all);
  virtual TcxPivotGridField* CreateField();
  // The clipboard text (`CopyToClipboard` puts it on the clipboard).
  String ClipboardText(bool all);

  // Update bracket and change entry points.
  void BeginUpdate();
  void EndUpdate();
  bool IsLocked() const;
  bool IsDestroying() const { return destroying_; }
  void LayoutChanged();
  void ViewChanged();
  void SelectionChanged();
  void ApplyBestFit();
  void DeleteAllFields();
  // Carries out the changes asked for (the TcxPivotGridChange bits of ChangeFlags) unless the
  // grid is locked.
  void CheckChanges();
  // Asks for a build (the records changed) and carries it out unless the grid is locked; the
  // build keeps the trees when the records stay as they were (see TcxPivotGridDataBuilder::Build).
  // DataChanged also makes the trees anew.
  void RequestBuild();
  Byte ChangeFlags() const { return changeFlags_; }
  void SetChangeFlags(Byte v) { changeFlags_ = v; }
  // The data cell widths measured once for a whole best-fit run (nullptr outside of one).
  std::unordered_map<TcxPivotGridField*, int>* BestFitWidths() const { return bestFitWidths_; }
  // The widest a best fit makes the row area: half the grid's width (no limit while the grid
  // has no width), so that a long row value cannot push every data cell out of reach.
  int RowAreaBestFitLimit();

  // Fields.
  int FieldCount() const { return int(fields_.size()); }
  TcxPivotGridField* Fields(int i) const { return fields_.at(std::size_t(i)); }
  int IndexOfField(const TcxPivotGridField* f) const;
  void AddField(TcxPivotGridField* field);
  // The field leaves the grid: its data item goes, and the trees and cells go with it (they
  // may name it). Also for a field withdrawn before, when it ends.
  void RemoveField(TcxPivotGridField* field);
  // A field freed while the grid is in use (TcxPivotGridField::Withdraw): it leaves the list,
  // its group, every link and the data controller's items at once, and the next round builds
  // without it; its data field with its stored values, the trees and the cells stay for the
  // code under way (RemoveField when the field ends).
  void WithdrawField(TcxPivotGridField* field);
  bool ChangeFieldPosition(TObject* object, TcxPivotGridFieldArea area, int& index);
  TcxPivotGridFields& SummaryFields() { return summaryFields_; }
  bool HasVariationFields() const { return hasVariationFields_; }
  void SetHasVariationFields(bool v) { hasVariationFields_ = v; }
  bool OnCompareAssigned() const { return onCompareAssigned_; }
  TDateTime Today() const { return today_; }
  void SetToday(TDateTime v) { today_ = v; }

  // Companions.
  TcxPivotGridController* Controller() const { return controller_.get(); }
  TcxPivotGridDataBuilder* DataBuilder() const { return dataBuilder_.get(); }
  TcxCustomDataController* DataController() const { return dataController_.get(); }
  TcxPivotGridFieldGroupCollection* Groups() const { return groups_.get(); }
  TcxPivotGridViewData* ViewData() const { return viewData_.get(); }
  TcxPivotGridViewInfo* ViewInfo() const { return viewInfo_.get(); }
  TcxPivotGridHitTest* HitTest() const { return hitTest_.get(); }
  TcxPivotGridPainter* Painter() const { return painter_.get(); }
  TcxPivotGridCustomization* Customization() const { return customization_.get(); }
  TcxPivotGridPopupMenus* PopupMenus() const { return popupMenus_.get(); }
  void SetPopupMenus(TcxPivotGridPopupMenus* v);
  TCustomImageList* FieldHeaderImages() const { return fieldHeaderImages_; }
  void SetFieldHeaderImages(TCustomImageList* v);
  TCustomImageList* GroupHeaderImages() const { return groupHeaderImages_; }
  void SetGroupHeaderImages(TCustomImageList* v);
  // The records stay as loaded while a round or a paint runs (the trees and cells name them): a
  // data-set change made meanwhile (by a handler) reloads them when it is over, which asks for
  // a rebuild. The data controller asks before it reloads (ClearData).
  bool HoldsRecords() const { return recordsHeld_ > 0; }
  void NoteRecordsOutdated() { recordsOutdated_ = true; }
  // Runs work that raises handlers while its caller keeps trees and cells (a cell's summaries
  // computed when first asked for, outside a round or a paint): the rebuild that what the
  // handlers change asks for waits for the next round (the next paint). A template: it runs
  // for every cell whose summaries are first asked for.
  template <class F>
  void HoldTrees(F&& work) {
    {
      // Records a data-set change dropped meanwhile are loaded again at the end (the data
      // set's next events find them as they are), the grid still locked: the rebuild waits too.
      ++lockCount_;
      Finally unlock{[this] { --lockCount_; }};
      HoldRecords(work);
    }
    if (changeFlags_ != 0) TreesReleased();
  }
  // The export controller runs a layout while the grid is locked.
  int LockCount() const { return lockCount_; }
  void SetLockCount(int v) { lockCount_ = v; }
  // The painter currently in use (the look and feel's).
  TcxCustomLookAndFeelPainterClass ViewPainter() { return CurrentPainter(); }
  // A field is being freed: the controller, a running drag, the menus, the filter drop-down
  // and the field list forget it (the cells that show it go with the next layout, or with
  // RemoveField).
  void FieldRemoving(TcxPivotGridField* field);
  // Whether the grid paints as focused (the input focus, or its filter drop-down has it); not
  // while it is told it loses the focus (the platform moves the focus only afterwards).
  bool IsFocused() { return !losingFocus_ && HasFocus(); }
  void InvalidateRect(const TRect& r);
  TcxPivotGridOptionsBehavior* OptionsBehavior() const { return optionsBehavior_.get(); }
  TcxPivotGridOptionsCustomize* OptionsCustomize() const { return optionsCustomize_.get(); }
  TcxPivotGridOptionsData* OptionsData() const { return optionsData_.get(); }
  TcxPivotGridOptionsDataField* OptionsDataField() const { return optionsDataField_.get(); }
  TcxPivotGridOptionsSelection* OptionsSelection() const { return optionsSelection_.get(); }
  TcxPivotGridOptionsView* OptionsView() const { return optionsView_.get(); }
  // The object-valued setters copy with Assign.
  void SetGroups(TcxPivotGridFieldGroupCollection* v);
  void SetOptionsBehavior(TcxPivotGridOptionsBehavior* v);
  void SetOptionsCustomize(TcxPivotGridOptionsCustomize* v);
  void SetOptionsData(TcxPivotGridOptionsData* v);
  void SetOptionsDataField(TcxPivotGridOptionsDataField* v);
  void SetOptionsSelection(TcxPivotGridOptionsSelection* v);
  void SetOptionsView(TcxPivotGridOptionsView* v);
  TcxPivotGridStyles* Styles() const { return styles_.get(); }
  void SetStyles(TcxPivotGridStyles* v);
  // Form text: the grid's children are the inherited ones and its fields owned by the root.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  // Events.
  TcxPivotGridCompareEvent OnCompare;
  TcxPivotGridFieldPosChangedEvent OnFieldPosChanged;
  TNotifyEvent OnLayoutChanged;
  TNotifyEvent OnSelectionChanged;
  TNotifyEvent OnCustomization;
  TcxPivotGridCustomDrawFieldHeaderEvent OnCustomDrawFieldHeader;
  TcxPivotGridCustomDrawGroupHeaderEvent OnCustomDrawColumnHeader;
  TcxPivotGridCustomDrawGroupHeaderEvent OnCustomDrawRowHeader;
  TcxPivotGridCustomDrawPartEvent OnCustomDrawPart;
  TcxPivotGridCustomDrawCellEvent OnCustomDrawCell;

  // Control hooks.
  void Paint() override;
  // The field drag's picture and arrows lie on the screen over the grid: they are put away
  // before the grid paints and drawn again once its new pixels are out, after the message.
  void WMPaint(TMessage& m) override;
  void ComputeScrollBarData() override;
  void PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) override;
  TCursor GetCursorAt(Integer x, Integer y) override;
  TcxDragAndDropObjectClass DragObjectClass() override;
  bool CanStartDragAndDrop(const TPoint& p) override;
  void WndProc(TMessage& m) override;
  void NotifyFocusChanged() override;
  void HandleFontChange() override;
  void HandleBoundsChange() override;
  void LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) override;
  void KeyPress(char32_t& key) override;
  void DblClick() override;
  void CMMouseLeave(TMessage& m) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  // The built-in menus first, then the grid's own popup menu.
  void DoContextPopup(TPoint mousePos, bool& handled) override;

 protected:
  friend class TcxDBPivotGrid;
  void Notification(TComponent* c, TOperation op) override;
  void ImagesChanged(TObject*);
  void FitRowBandToDataHeaders();
  void LimitRowAreaAfterBestFit();
  void ReplaceImages(TCustomImageList*& slot, TCustomImageList* v);
  // One round of CheckChanges: the changes of `flags`, the grid locked while they run.
  void ApplyChanges(Byte flags);
  // The trees go, and the header items and cells made from them: they may name a field or
  // records that are gone. The next data round makes them anew.
  void DropTrees();
  // Holds the records (HoldsRecords) for the scope's work; the outermost hold reloads what a
  // data-set change left outdated meanwhile.
  template <class F>
  void HoldRecords(F&& work) {
    ++recordsHeld_;
    {
      Finally release{[this] { --recordsHeld_; }};
      work();
    }
    if (recordsOutdated_) RecordsReleased();
  }
  // The ends of the holds above: the outdated records reloaded, the grid repainted for what a
  // handler changed. A hold tests first whether there is anything to do: the cells take one each
  // as they are calculated, and nearly always nothing changed meanwhile.
  void RecordsReleased();
  void TreesReleased();
  TOwnedPtr<TcxPivotGridHitTest> hitTest_;
  TOwnedPtr<TcxPivotGridPainter> painter_;
  TOwnedPtr<TChangeLink> imagesChangeLink_;
  TCustomImageList* fieldHeaderImages_ = nullptr;
  TCustomImageList* groupHeaderImages_ = nullptr;
  std::unordered_map<TcxPivotGridField*, int>* bestFitWidths_ = nullptr;
  TGapList<TcxPivotGridField*> fields_;  // n fields freed in any order move no others
  TOwnedPtr<TcxPivotGridFieldGroupCollection> groups_;
  TOwnedPtr<TcxPivotGridOptionsView> optionsView_;
  TOwnedPtr<TcxPivotGridController> controller_;
  TFreePtr<TcxCustomDataController> dataController_;
  TOwnedPtr<TcxPivotGridDataBuilder> dataBuilder_;
  TOwnedPtr<TcxPivotGridViewInfo> viewInfo_;
  TOwnedPtr<TcxPivotGridViewData> viewData_;
  TOwnedPtr<TcxPivotGridOptionsCustomize> optionsCustomize_;
  TOwnedPtr<TcxPivotGridOptionsBehavior> optionsBehavior_;
  TOwnedPtr<TcxPivotGridOptionsData> optionsData_;
  TOwnedPtr<TcxPivotGridOptionsDataField> optionsDataField_;
  TOwnedPtr<TcxPivotGridOptionsSelection> optionsSelection_;
  TOwnedPtr<TcxPivotGridStyles> styles_;
  TOwnedPtr<TcxPivotGridCustomization> customization_;
  TOwnedPtr<TcxPivotGridPopupMenus> popupMenus_;
  TcxPivotGridFields summaryFields_;
  // The data fields of withdrawn fields, taken out of the data controller (WithdrawField) and
  // deleted when their field ends.
  std::unordered_map<const TcxPivotGridField*, TcxCustomDataField*> takenItems_;
  // Whether the trees and cells made last may still name a withdrawn field: when one ends, they
  // are dropped and made anew only then (n fields ending together rebuild once).
  TcxHeldList fieldsTaken_;
  Byte changeFlags_ = 0;
  int lockCount_ = 0;
  bool onCompareAssigned_ = false;
  bool hasVariationFields_ = false;
  bool destroying_ = false;
  bool subClassesCreated_ = false;
  bool losingFocus_ = false;  // while WM_KILLFOCUS is handled
  int recordsHeld_ = 0;
  bool recordsOutdated_ = false;
  TDateTime today_ = 0;
};

// Unit start: the control services the grid uses (the screen, the cursors).
void InitializeCxCustomPivotGrid();

// Resource texts of the pivot grid (passed through ReplaceResourceText at use).
String cxPivotGridResText(const char* text);

}  // namespace korvan
