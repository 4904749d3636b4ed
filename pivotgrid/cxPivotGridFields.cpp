// Pivot fields, their sub-objects, area positions and field groups.
#include <algorithm>

#include "pivotgrid/cxCustomPivotGridInternal.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridController.h"
#include "pivotgrid/internal/cxPivotGridDragDrop.h"
#include "rtl/Finally.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- published properties -------------------------------------------------------------------------

namespace {

// Stores a setting the grouping or the summaries depend on; true when it changed (the caller
// then rebuilds).
template <class T>
bool StoreIfChanged(T& member, T v) {
  // Testing before storing means that writing the present value back costs no rebuild.
  if (member == v) return false;
  member = v;
  return true;
}
using TField_ = TcxPivotGridField;
// One type record, built on first use, serves the area of fields and of groups and is the element
// type of the AllowedAreas set.
PTypeInfo AreaType() {
  static PTypeInfo t = EnumTypeInfo("TcxPivotGridFieldArea", {"faColumn", "faRow", "faFilter", "faData"});
  return t;
}
PTypeInfo SummaryTypeType() {
  static PTypeInfo t = EnumTypeInfo("TcxPivotGridSummaryType",
                                    {"stCount", "stSum", "stMin", "stMax", "stAverage", "stStdDev", "stStdDevP",
                                     "stVariance", "stVarianceP", "stCustom"});
  return t;
}
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridFieldOptions) {
  using O = TcxPivotGridFieldOptions;
  p.Bool("Filtering", &O::Filtering, &O::SetFiltering).Default(true);
  p.Bool("Moving", &O::Moving, &O::SetMoving).Default(true);
  p.Bool("Sizing", &O::Sizing, &O::SetSizing).Default(true);
  p.Bool("Sorting", &O::Sorting, &O::SetSorting).Default(true);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridCustomTotal) {
  using C = TcxPivotGridCustomTotal;
  p.Str("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat);
  p.Enum("SummaryType", &C::SummaryType, &C::SetSummaryType, SummaryTypeType()).Default(stSum);
}

KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomTotalCollection)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridSortBySummaryInfo) {
  using S = TcxPivotGridSortBySummaryInfo;
  p.Object("Field", &S::Field, &S::SetField, TcxPivotGridField::StaticClass());
  p.Enum("SummaryType", &S::SummaryType, &S::SetSummaryType, SummaryTypeType()).Default(stSum);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridFieldDataBinding) {
  using B = TcxPivotGridFieldDataBinding;
  p.Str("ValueType", &B::ValueType, &B::SetValueType).Stored(&B::IsValueTypeStored);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridField) {
  static PTypeInfo areas = SetTypeInfo("TcxPivotGridFieldAreas", AreaType());
  static PTypeInfo alignment = AlignmentTypeInfo();
  static PTypeInfo interval = EnumTypeInfo(
      "TcxPivotGridGroupInterval",
      {"giDefault", "giDate", "giDateDay", "giDateDayOfWeek", "giDateDayOfYear", "giDateWeekOfMonth",
       "giDateWeekOfYear", "giDateMonth", "giDateQuarter", "giDateYear", "giYearAge", "giMonthAge", "giWeekAge",
       "giDayAge", "giAlphabetical", "giNumeric", "giCustom"});
  static PTypeInfo sortOrder = EnumTypeInfo("TcxDataSortOrder", {"soNone", "soAscending", "soDescending"});
  static PTypeInfo variation = EnumTypeInfo("TcxPivotGridSummaryVariation", {"svNone", "svAbsolute", "svPercent"});
  static PTypeInfo totals = EnumTypeInfo("TcxPivotGridTotalsVisibility", {"tvAutomatic", "tvCustom", "tvNone"});
  p.Enum("Area", &TField_::Area, &TField_::SetArea, AreaType()).Default(faFilter);
  p.Int("AreaIndex", &TField_::AreaIndex, &TField_::SetAreaIndex).Default(-1);
  p.Set("AllowedAreas", &TField_::AllowedAreas, &TField_::SetAllowedAreas, areas)
      .Stored(&TField_::IsAllowedAreasStored);
  p.Bool("IsCaptionAssigned", &TField_::IsCaptionAssigned, &TField_::SetIsCaptionAssigned).Default(false);
  // GetCaption is not const while the getter is handed a const field, hence the cast in the
  // lambda.
  p.Str("Caption", [](const TField_* f) { return const_cast<TField_*>(f)->GetCaption(); }, &TField_::SetCaption)
      .Stored(&TField_::IsCaptionStored);
  p.Object("CustomTotals", &TField_::CustomTotals, &TField_::SetCustomTotals,
           TcxPivotGridCustomTotalCollection::StaticClass())
      .Stored(&TField_::IsCustomTotalsStored);
  p.Object("DataBinding", &TField_::DataBinding, &TField_::SetDataBinding,
           TcxPivotGridFieldDataBinding::StaticClass());
  p.Str("DisplayFormat", &TField_::DisplayFormat, &TField_::SetDisplayFormat);
  p.Object("Options", &TField_::Options, &TField_::SetOptions, TcxPivotGridFieldOptions::StaticClass());
  p.Enum("ImageAlign", &TField_::ImageAlign, &TField_::SetImageAlign, alignment).Default(taLeftJustify);
  p.Int("ImageIndex", &TField_::ImageIndex, &TField_::SetImageIndex).Default(-1);
  // Listed after Area and AreaIndex: a field that has joined a group without being its first
  // member ignores both of those setters.
  p.Int("GroupIndex", &TField_::GroupIndex, &TField_::SetGroupIndex).Default(-1);
  // Publishes the field's own flag. GroupExpanded() also looks at the next field of the group, so
  // the last member of a group would read as collapsed although its flag is true.
  p.Bool("GroupExpanded", &TField_::StoredGroupExpanded, &TField_::SetGroupExpanded).Default(true);
  p.Enum("GroupInterval", &TField_::GroupInterval, &TField_::SetGroupInterval, interval).Default(giDefault);
  p.Int("GroupIntervalRange", &TField_::GroupIntervalRange, &TField_::SetGroupIntervalRange).Default(10);
  p.Bool("Hidden", &TField_::Hidden, &TField_::SetHidden).Default(false);
  p.Int("MinWidth", &TField_::MinWidth, &TField_::SetMinWidth).Default(20);
  p.Enum("SummaryType", &TField_::SummaryType, &TField_::SetSummaryType, SummaryTypeType()).Default(stSum);
  p.Object("SortBySummaryInfo", &TField_::SortBySummaryInfo, &TField_::SetSortBySummaryInfo,
           TcxPivotGridSortBySummaryInfo::StaticClass());
  p.Enum("SortOrder", &TField_::SortOrder, &TField_::SetSortOrder, sortOrder).Default(soNone);
  p.Enum("SummaryVariation", &TField_::SummaryVariation, &TField_::SetSummaryVariation, variation)
      .Default(svNone);
  p.Enum("TotalsVisibility", &TField_::TotalsVisibility, &TField_::SetTotalsVisibility, totals)
      .Default(tvAutomatic);
  p.Int("TopValueCount", &TField_::TopValueCount, &TField_::SetTopValueCount).Default(0);
  p.Bool("TopValueShowOthers", &TField_::TopValueShowOthers, &TField_::SetTopValueShowOthers).Default(false);
  p.Bool("Visible", &TField_::Visible, &TField_::SetVisible).Default(false);
  // A width of 0 means that none was set; GetActualWidth then uses 105.
  p.Int("Width", &TField_::Width, &TField_::SetWidth).Default(0);
}

// Groups store every value (none has a default); the caption only when assigned, since the
// composed caption read back would count as assigned.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridFieldGroup) {
  using G = TcxPivotGridFieldGroup;
  p.Enum("Area", &G::Area, &G::SetArea, AreaType()).NoDefault();
  p.Int("AreaIndex", &G::AreaIndex, &G::SetAreaIndex).NoDefault();
  p.Bool("IsCaptionAssigned", &G::IsCaptionAssigned, &G::SetIsCaptionAssigned).NoDefault();
  p.Str("Caption", &G::Caption, &G::SetCaption).Stored(&G::IsCaptionAssigned);
  p.Bool("Visible", &G::Visible, &G::SetVisible).NoDefault();
}

KORVAN_IMPLEMENT_CLASS(TcxPivotGridFieldGroupCollection)

// ---- field options, custom totals, sort-by-summary, data binding ---------------------------------

void TcxPivotGridFieldOptions::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridFieldOptions*>(source)) {
    // Going through SetFlag notifies the field just for the flags that differ.
    for (int i = 0; i < 4; ++i) SetFlag(i, o->flags_[i]);
  } else {
    TPersistent::Assign(source);
  }
}

void TcxPivotGridFieldOptions::SetFlag(int i, bool v) {
  if (flags_[i] == v) return;
  flags_[i] = v;
  field_->Changed();
}

// Needs the grid-wide option and the field's own one together. A data field is never filtered, and
// a field of no grid answers false.
bool TcxPivotGridFieldOptions::CanFilter() const {
  TcxCustomPivotGrid* g = field_->PivotGrid();
  return g && g->OptionsCustomize()->Filtering() && Filtering() && field_->Area() != faData;
}

// Sorting orders the groups of a row or column field, so fields in the filter and data areas
// answer false whatever their options say.
bool TcxPivotGridFieldOptions::CanSort() const {
  TcxCustomPivotGrid* g = field_->PivotGrid();
  return g && g->OptionsCustomize()->Sorting() && Sorting() &&
         (field_->Area() == faColumn || field_->Area() == faRow);
}

// The setters compare first, so assigning an equal total sends no notice.
void TcxPivotGridCustomTotal::Assign(TPersistent* source) {
  if (auto* t = dynamic_cast<TcxPivotGridCustomTotal*>(source)) {
    SetSummaryType(t->summaryType_);
    SetDisplayFormat(t->displayFormat_);
  } else {
    TCollectionItem::Assign(source);
  }
}

void TcxPivotGridCustomTotal::SetSummaryType(TcxPivotGridSummaryType v) {
  if (summaryType_ == v) return;
  summaryType_ = v;
  Changed(true);
}

void TcxPivotGridCustomTotal::SetDisplayFormat(const String& v) {
  if (displayFormat_ == v) return;
  displayFormat_ = v;
  Changed(true);
}

TcxPivotGridCustomTotalCollection::TcxPivotGridCustomTotalCollection(TcxPivotGridField* field)
    : TCollection(TcxPivotGridCustomTotal::StaticClass()), field_(field) {}

TPersistent* TcxPivotGridCustomTotalCollection::GetOwner() const { return field_; }

// A change of a custom total arrives here through the collection and asks for a layout by way of
// the field, not for a rebuild of the data.
void TcxPivotGridCustomTotalCollection::Update(TCollectionItem*) { field_->Changed(); }

// Unlike SetField and SetSummaryType this sends no notice: both callers, SetSortBySummaryInfo and
// the field's Assign, call DataChanged themselves afterwards.
void TcxPivotGridSortBySummaryInfo::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxPivotGridSortBySummaryInfo*>(source)) {
    field_ = s->field_;
    // Marks the target so that it looks for sorters when it goes away (LeaveGroupAndSortLinks).
    // The mark is not taken back when this object turns to another field; that costs the old
    // target one needless scan at most.
    if (field_) field_->sortedBy_ = true;
    summaryType_ = s->summaryType_;
  } else {
    TPersistent::Assign(source);
  }
}

void TcxPivotGridSortBySummaryInfo::SetField(TcxPivotGridField* v) {
  if (field_ == v) return;
  field_ = v;
  if (v) v->sortedBy_ = true;
  Changed();
}

void TcxPivotGridSortBySummaryInfo::SetSummaryType(TcxPivotGridSummaryType v) {
  if (summaryType_ == v) return;
  summaryType_ = v;
  Changed();
}

// The chosen field is remembered while it lies outside the data area, and sorting by it takes
// effect again once it returns there.
bool TcxPivotGridSortBySummaryInfo::IsActive() const { return field_ && field_->Area() == faData; }

void TcxPivotGridSortBySummaryInfo::Changed() { owner_->DataChanged(); }

void TcxPivotGridFieldDataBinding::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TcxPivotGridFieldDataBinding*>(source)) {
    // Just a type that was set explicitly is carried over; one that merely came from the source's
    // data item is left behind.
    if (b->valueTypeStored_) SetValueType(b->ValueType());
  } else {
    TPersistent::Assign(source);
  }
}

// A field of no grid, or one freed while its grid was in use (out of the data controller's
// items, held whole), has no item: its value type is none and is not set.
String TcxPivotGridFieldDataBinding::ValueType() const {
  const int item = field_->ItemIndex();
  TcxValueTypeClass c = item >= 0 ? field_->PivotGrid()->DataController()->ItemValueTypeClass(item) : nullptr;
  return c ? c->Caption() : String();
}

void TcxPivotGridFieldDataBinding::SetValueType(const String& caption) {
  valueTypeStored_ = true;
  const int item = field_->ItemIndex();
  if (item >= 0)
    field_->PivotGrid()->DataController()->ChangeValueTypeClass(item, GetValueTypeClassList().ItemByCaption(caption));
}

// ---- field ------------------------------------------------------------------------------------------

TcxPivotGridField::TcxPivotGridField(TComponent* owner) : TComponent(owner) { CreateSubClasses(); }

// Each sub-object is handed this field as its owner and reports its changes through it, so they
// have to exist before the first setter or Assign touches them.
void TcxPivotGridField::CreateSubClasses() {
  dataBinding_.reset(CreateDataBinding());
  customTotals_ = MakeOwned<TcxPivotGridCustomTotalCollection>(this);
  filter_ = MakeOwned<TcxPivotGridFieldFilter>(this);
  options_ = MakeOwned<TcxPivotGridFieldOptions>(this);
  sortBySummaryInfo_ = MakeOwned<TcxPivotGridSortBySummaryInfo>(this);
}

TcxPivotGridFieldDataBinding* TcxPivotGridField::CreateDataBinding() { return new TcxPivotGridFieldDataBinding(this); }

// The links are dropped while the object is still whole, and the order matters:
// LeaveGroupAndSortLinks walks the fields of the grid to find the ones sorting by this field,
// which it could not do after SetPivotGrid(nullptr).
void TcxPivotGridField::BeforeDestruction() {
  LeaveGroupAndSortLinks();
  if (pivotGrid_) SetPivotGrid(nullptr);
  TComponent::BeforeDestruction();
}

// Leaves the group first, then clears the sort links pointing here. The scan over the grid's
// fields is skipped unless some field has named this one as its sort target, as sortedBy_ tells.
void TcxPivotGridField::LeaveGroupAndSortLinks() {
  if (group_) group_->RemoveField(this);
  if (!pivotGrid_ || !sortedBy_) return;
  sortedBy_ = false;
  // Other fields sorting by this one's summaries forget it.
  for (int i = 0; i < pivotGrid_->FieldCount(); ++i) {
    TcxPivotGridSortBySummaryInfo* s = pivotGrid_->Fields(i)->SortBySummaryInfo();
    // Cleared directly and not through SetField, so the scan raises no change notice for each
    // field it touches.
    if (s->field_ == this) s->field_ = nullptr;
  }
}

void TcxPivotGridField::Withdraw() {
  TComponent::Withdraw();
  if (pivotGrid_) pivotGrid_->WithdrawField(this);
}

// Catches links that are still there at this point; after BeforeDestruction has run, both tests
// normally find nothing.
TcxPivotGridField::~TcxPivotGridField() {
  if (group_) group_->RemoveField(this);
  if (pivotGrid_) SetPivotGrid(nullptr);
}

// Moves the field between grids: out of the old one, then into the new one. Passing the present
// grid does nothing, and null just takes the field out.
void TcxPivotGridField::SetPivotGrid(TcxCustomPivotGrid* grid) {
  if (pivotGrid_ == grid) return;
  if (pivotGrid_) {
    TcxCustomPivotGrid* old = pivotGrid_;
    // Cleared before the old grid is told, so that a nested SetPivotGrid(nullptr) returns at its
    // first test and the removal does not run twice.
    pivotGrid_ = nullptr;
    old->RemoveField(this);
  }
  pivotGrid_ = grid;
  if (grid) grid->AddField(this);
}

TComponent* TcxPivotGridField::GetParentComponent() const { return pivotGrid_; }

void TcxPivotGridField::SetParentComponent(TComponent* c) {
  // A parent of another class is ignored and the field keeps the grid it has.
  if (auto* g = dynamic_cast<TcxCustomPivotGrid*>(c)) SetPivotGrid(g);
}

int TcxPivotGridField::Index() const { return pivotGrid_ ? pivotGrid_->IndexOfField(this) : -1; }

// The position among the data controller's items, found with the field itself as the key; it need
// not equal Index(), the position in the grid's own list. Gives -1 with no grid, no data
// controller or no item.
int TcxPivotGridField::ItemIndex() const {
  if (!pivotGrid_ || !pivotGrid_->DataController()) return -1;
  TcxCustomDataField* item =
      pivotGrid_->DataController()->Fields()->FieldByItem(const_cast<TcxPivotGridField*>(this));
  return item ? item->Index() : -1;
}

// A field also counts as loading while its grid does. SetAreaIndex then stores positions as they
// are read instead of moving other fields around.
bool TcxPivotGridField::IsLoading() const {
  return ComponentState().Contains(csLoading) || (pivotGrid_ && pivotGrid_->ComponentState().Contains(csLoading));
}

// Copies settings, not membership: the group, the Visible flag and the filter stay as they were. A
// source that is not a pivot field is ignored without an error. Several steps depend on their
// order: the allowed areas come before the area, since SetArea refuses an area outside them; the
// area comes before the index, since SetArea sends the field to the end; the minimum width comes
// before the width, which is clamped to it.
void TcxPivotGridField::Assign(TPersistent* source) {
  auto* f = dynamic_cast<TcxPivotGridField*>(source);
  if (!f) return;
  allowedAreas_ = f->allowedAreas_;
  SetArea(f->area_);
  SetAreaIndex(f->areaIndex_);
  // The source's effective caption is taken. An uncaptioned source named Sales thus gives this
  // field the assigned caption Sales, unless that is what it shows already.
  SetCaption(f->GetCaption());
  customTotals_->Assign(f->customTotals_.get());
  dataBinding_->Assign(f->dataBinding_.get());
  SetDisplayFormat(f->displayFormat_);
  SetGroupExpanded(f->groupExpanded_);
  SetGroupInterval(f->groupInterval_);
  SetGroupIntervalRange(f->groupIntervalRange_);
  SetHidden(f->hidden_);
  SetMinWidth(f->minWidth_);
  SetImageAlign(f->imageAlign_);
  SetImageIndex(f->imageIndex_);
  options_->Assign(f->options_.get());
  sortBySummaryInfo_->Assign(f->sortBySummaryInfo_.get());
  // Needed because the sort-by-summary copy above stores its values silently.
  DataChanged();
  SetSortOrder(f->sortOrder_);
  SetSummaryType(f->summaryType_);
  SetSummaryVariation(f->summaryVariation_);
  SetTopValueCount(f->topValueCount_);
  SetTopValueShowOthers(f->topValueShowOthers_);
  SetTotalsVisibility(f->totalsVisibility_);
  SetWidth(f->width_);
}

bool TcxPivotGridField::CanMove() { return options_->Moving() && pivotGrid_ && pivotGrid_->OptionsCustomize()->Moving(); }

bool TcxPivotGridField::CanResize() { return options_->Sizing() && pivotGrid_ && pivotGrid_->OptionsCustomize()->Sizing(); }

// For settings that affect drawing and sizes. Settings that affect grouping or summaries go
// through DataChanged instead. Without a grid neither does anything.
void TcxPivotGridField::Changed() {
  if (pivotGrid_) pivotGrid_->LayoutChanged();
}

void TcxPivotGridField::DataChanged() {
  if (pivotGrid_) pivotGrid_->DataChanged();
}

// A field's handlers are raised through its grid (RaiseEvent); a freed field raises none. The
// handler is tested first: these run per cell or per record, nearly always with none.
void TcxPivotGridField::DoCalculateCustomSummary(TcxPivotGridCrossCellSummary* summary) {
  if (OnCalculateCustomSummary && !IsFreed() && pivotGrid_)
    pivotGrid_->RaiseEvent(OnCalculateCustomSummary, this, summary);
}

void TcxPivotGridField::DoGetGroupValue(const Variant& value, int recordIndex, Variant& result) {
  // The raw value is put in first, so it stands when there is no handler or the handler leaves the
  // result alone.
  result = value;
  if (OnGetGroupValue && !IsFreed() && pivotGrid_)
    pivotGrid_->RaiseEvent(OnGetGroupValue, this, recordIndex, result);
}

void TcxPivotGridField::DoGetGroupValueDisplayText(const Variant& value, String& text) {
  text = VarToStr(value);
  if (OnGetGroupValueDisplayText && !IsFreed() && pivotGrid_)
    pivotGrid_->RaiseEvent(OnGetGroupValueDisplayText, this, value, text);
}

bool TcxPivotGridField::IsCurrencyValueType(TcxValueTypeClass c) {
  return c == TcxCurrencyValueType::Class() || c == TcxFMTBcdValueType::Class();
}

String TcxPivotGridField::GetDisplayFormat() { return displayFormat_; }

// An unassigned caption follows the component's name, so renaming the component changes it.
TSharedString TcxPivotGridField::GetCaption() { return isCaptionAssigned_ ? caption_ : TSharedString(Name()); }

// Remembers collapsed groups by their value, not by a pointer to the item, so the record does not
// depend on the item's lifetime. An item without expanded children counts as collapsed; expanding
// it takes its value out again, and AddUnique keeps repeated collapsing from storing it twice.
// Nothing is recorded while SaveExpanding is off.
void TcxPivotGridField::ItemExpandingChanged(TcxPivotGridGroupItem* item) {
  if (!pivotGrid_ || !pivotGrid_->OptionsData()->SaveExpanding()) return;
  if (item->HasExpandedChildren())
    collapsedValues_.Remove(item->Value());
  else
    collapsedValues_.AddUnique(item->Value());
}

bool TcxPivotGridField::GetStoredProperties(std::vector<String>& list) {
  for (const char* n : {"SortOrder", "GroupExpanded", "Visible", "Width", "Area", "AreaIndex"}) list.push_back(n);
  return true;
}

Variant TcxPivotGridField::GetStoredPropertyValue(const String&) {
  throw EcxPivotGrid(cxPivotGridResText("Not implemented yet!"));
}

void TcxPivotGridField::SetStoredPropertyValue(const String&, const Variant&) {
  throw EcxPivotGrid(cxPivotGridResText("Not implemented yet!"));
}

// Falls back on the class name and the index, for instance TcxPivotGridField3 for an unnamed field
// at index 3.
String TcxPivotGridField::GetObjectName() {
  if (!Name().empty()) return Name();
  return String(ClassType()->ClassName()) + std::to_string(Index());
}

// With width 0 and minimum 20 the result is 105, with width 0 and minimum 120 it is 120, and with
// width 60 and minimum 20 it is 60.
int TcxPivotGridField::GetActualWidth() { return std::max(minWidth_, width_ == 0 ? 105 : width_); }

void TcxPivotGridField::HeaderClick() {
  // Only a click that started on the header (still pressed) sorts.
  if (GetHeaderViewInfo()->State != cxbsPressed) return;
  // The press is over even when nothing is sorted, so the header has to be put back from its
  // pressed state here.
  if (!options_->CanSort() || (pivotGrid_ && pivotGrid_->InDesignMode())) {
    SetHeaderState(cxbsNormal);
    return;
  }
  PushHourglassCursor();
  Finally pop{[] { PopHourglassCursor(); }};
  // An unsorted or ascending field becomes descending and a descending one ascending; a click
  // never brings back soNone.
  SetSortOrder(sortOrder_ == soDescending ? soAscending : soDescending);
}

// The header cell is made on first request and then kept, so its pressed or normal state lasts
// from one call to the next.
TcxPivotGridFieldHeaderCellViewInfo* TcxPivotGridField::GetHeaderViewInfo() {
  if (!headerCell_) headerCell_ = MakeOwned<TcxPivotGridFieldHeaderCellViewInfo>(this);
  return headerCell_.get();
}

void TcxPivotGridField::SetHeaderState(TcxButtonState state) { GetHeaderViewInfo()->SetState(state, pivotGrid_); }

int TcxPivotGridField::GetGroupImageIndex(TcxPivotGridViewDataItem* item, TAlignment& alignHorz,
                                          TcxAlignmentVert& alignVert) {
  // On this early return the alignments are left as the caller passed them; the defaults are set
  // just before a handler runs.
  if (!pivotGrid_ || !pivotGrid_->GroupHeaderImages() || !OnGetGroupImageIndex || IsFreed()) return -1;
  alignHorz = taLeftJustify;
  alignVert = vaTop;
  int index = -1;
  pivotGrid_->RaiseEvent(OnGetGroupImageIndex, this, item, index, alignHorz, alignVert);
  // The handler may have freed the image list (or the field).
  TCustomImageList* images = pivotGrid_ ? pivotGrid_->GroupHeaderImages() : nullptr;
  // An index the present list cannot serve becomes -1: with four images, 0 to 3 pass and 4 does
  // not.
  if (!images || index < 0 || index >= images->Count()) index = -1;
  return index;
}

// ---- setters -----------------------------------------------------------------------------------------

void TcxPivotGridField::SetCaption(const String& v) {
  // Compared with the effective caption: setting a text equal to the component's name on an
  // uncaptioned field leaves it unassigned, and it goes on following the name.
  if (v == GetCaption()) return;
  caption_ = v;
  isCaptionAssigned_ = true;
  Changed();
}

void TcxPivotGridField::SetDisplayFormat(const String& v) {
  if (displayFormat_ == v) return;
  displayFormat_ = v;
  Changed();
}

void TcxPivotGridField::SetGroupExpanded(bool v) {
  if (groupExpanded_ == v) return;
  groupExpanded_ = v;
  DataChanged();
}

// Outside a group this is the plain flag. Within one, the field counts as expanded only if a
// visible field follows it directly, so the last member answers false.
bool TcxPivotGridField::GroupExpanded() const {
  if (!group_) return groupExpanded_;
  TcxPivotGridField* next = group_->NextField(this);
  return groupExpanded_ && next && next->Visible();
}

void TcxPivotGridField::SetGroupInterval(TcxPivotGridGroupInterval v) {
  if (groupInterval_ == v) return;
  groupInterval_ = v;
  // The interval decides which values the records fall into, so unique values collected under the
  // old one no longer hold.
  uniqueValuesValid_ = false;
  DataChanged();
}

void TcxPivotGridField::SetGroupIntervalRange(int v) {
  // Zero and negative ranges become 1, so the stored range is always positive.
  v = std::max(1, v);
  if (groupIntervalRange_ == v) return;
  groupIntervalRange_ = v;
  uniqueValuesValid_ = false;
  DataChanged();
}

void TcxPivotGridField::SetHidden(bool v) {
  if (hidden_ == v) return;
  hidden_ = v;
  Changed();
}

void TcxPivotGridField::SetImageAlign(TAlignment v) {
  if (imageAlign_ == v) return;
  imageAlign_ = v;
  Changed();
}

bool TcxPivotGridField::IsAllowedAreasStored() const {
  return allowedAreas_ != TcxPivotGridFieldAreas{faColumn, faRow, faFilter, faData};
}

bool TcxPivotGridField::IsCustomTotalsStored() const { return customTotals_->Count() > 0; }

void TcxPivotGridField::SetCustomTotals(TcxPivotGridCustomTotalCollection* v) { customTotals_->Assign(v); }

void TcxPivotGridField::SetDataBinding(TcxPivotGridFieldDataBinding* v) { dataBinding_->Assign(v); }

void TcxPivotGridField::SetOptions(TcxPivotGridFieldOptions* v) { options_->Assign(v); }

void TcxPivotGridField::SetSortBySummaryInfo(TcxPivotGridSortBySummaryInfo* v) {
  sortBySummaryInfo_->Assign(v);
  DataChanged();
}

void TcxPivotGridField::SetImageIndex(int v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  Changed();
}

void TcxPivotGridField::SetMinWidth(int v) {
  v = std::max(0, v);
  if (minWidth_ == v) return;
  minWidth_ = v;
  // Applies the new minimum to the stored width: a width of 50 becomes 80 when the minimum rises
  // to 80. A width of 0 stays 0, and lowering the minimum later does not bring the 50 back.
  SetWidth(width_);
  Changed();
}

void TcxPivotGridField::SetWidth(int v) {
  // Zero is let through unclamped because it stands for "no width set".
  if (v != 0) v = std::max(v, minWidth_);
  if (width_ == v) return;
  width_ = v;
  Changed();
}

void TcxPivotGridField::SetSortOrder(TcxDataSortOrder v) {
  if (StoreIfChanged(sortOrder_, v)) DataChanged();
}

void TcxPivotGridField::SetSummaryType(TcxPivotGridSummaryType v) {
  if (StoreIfChanged(summaryType_, v)) DataChanged();
}

void TcxPivotGridField::SetSummaryVariation(TcxPivotGridSummaryVariation v) {
  if (StoreIfChanged(summaryVariation_, v)) DataChanged();
}

void TcxPivotGridField::SetTotalsVisibility(TcxPivotGridTotalsVisibility v) {
  if (StoreIfChanged(totalsVisibility_, v)) DataChanged();
}

void TcxPivotGridField::SetTopValueCount(int v) {
  if (StoreIfChanged(topValueCount_, v)) DataChanged();
}

void TcxPivotGridField::SetTopValueShowOthers(bool v) {
  if (StoreIfChanged(topValueShowOthers_, v)) DataChanged();
}

void TcxPivotGridField::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  // An index of -1 means the field has no place yet, so it asks for the largest index, the end of
  // its area.
  if (areaIndex_ == -1) SetAreaIndex(cxPivotGridMaxIndex);
  DataChanged();
}

// ---- positions ---------------------------------------------------------------------------------------

bool TcxPivotGridField::IsGroupLeader() const {
  // Also true for a field in no group, which leads itself. It is false without a grid, so SetArea
  // and SetAreaIndex do nothing on a field of no grid or on a later member of a group.
  return pivotGrid_ && (!group_ || group_->Fields(0) == this);
}

bool TcxPivotGridField::IsShownInView() const {
  return visible_ && (!group_ || group_->IsFieldVisibleInGroup(this));
}

void TcxPivotGridField::SetArea(TcxPivotGridFieldArea v) {
  // An area that is not allowed is replaced by the present one, so the next test returns without a
  // change.
  if (!allowedAreas_.Contains(v)) v = area_;
  if (!IsGroupLeader() || area_ == v) return;
  // Stored before SetAreaIndex, which places the field in area_. The other members follow the
  // leader at once, and the old index, which meant a place in the old area, gives way to the end
  // of the new one.
  area_ = v;
  if (group_) group_->SetFieldsArea(v);
  SetAreaIndex(cxPivotGridMaxIndex);
  DataChanged();
}

void TcxPivotGridField::SetAreaIndex(int v) {
  v = std::max(-1, v);
  if (!IsGroupLeader()) return;
  // A group moving towards the end has its own other headers counted in v, and they move along
  // with it. With three visible members at header position 1 and v = 5, the target is 5 - 2 = 3.
  if (group_ && headerAreaIndex_ >= 0 && headerAreaIndex_ < v)
    v = std::max(0, v - (group_->VisibleCount() - 1));
  // While loading, the neighbours may not have been read yet, so the index is kept as it is;
  // Loaded() of the group collection later puts grouped fields in order.
  if (IsLoading()) {
    areaIndex_ = v;
  } else if (v == -1) {
    areaIndex_ = -1;
  } else {
    int index = v;
    if (!pivotGrid_->ChangeFieldPosition(this, area_, index)) areaIndex_ = index;
  }
  // Remembered collapsed groups belong to the old arrangement and are dropped with each accepted
  // call, including one for -1.
  collapsedValues_.Clear();
  DataChanged();
}

void TcxPivotGridField::SetAreaPosition(TcxPivotGridFieldArea area, int index) {
  // Read before visible_ is set below, since a hidden field took up no header place and needs no
  // correction.
  bool wasVisible = visible_;
  // Moving further along within the same area, the field first leaves its old place and what
  // follows shifts down by one: from header position 1 to a drop at 4 gives 3.
  if (area == area_ && headerAreaIndex_ >= 0 && headerAreaIndex_ < index && index > 0 && wasVisible) --index;
  InGridUpdate(pivotGrid_, [&] {
    visible_ = true;
    // A later member passes the move on to the first field. That field's index is the group's own
    // index, so the forwarded call does not forward again.
    if (group_ && group_->AreaIndex() != areaIndex_) {
      group_->Fields(0)->SetAreaPosition(area, index);
    } else if (group_) {
      if ((area != group_->Area() || !wasVisible) && headerAreaIndex_ >= 0 && headerAreaIndex_ < index)
        index += group_->VisibleCount() - 1;
      // The area goes first because the group's SetAreaIndex places the group in Area(), which is
      // the area of its first field.
      group_->SetFieldsArea(area);
      group_->SetAreaIndex(index);
    } else {
      area_ = area;
      SetAreaIndex(index);
    }
    if (pivotGrid_) pivotGrid_->DataChanged();
  });
}

int TcxPivotGridField::GroupIndex() const { return group_ ? group_->Index() : -1; }

void TcxPivotGridField::SetGroupIndex(int v) {
  if (!pivotGrid_) return;
  // Any index below zero means no group, and one that is too large means the last group: with two
  // groups, 9 becomes 1. With no groups both bounds are -1, so the field simply leaves its group.
  v = std::clamp(v, -1, pivotGrid_->Groups()->Count() - 1);
  SetGroup(v < 0 ? nullptr : pivotGrid_->Groups()->Items(v));
}

void TcxPivotGridField::SetGroup(TcxPivotGridFieldGroup* g) {
  if (group_ == g) return;
  InGridUpdate(pivotGrid_, [&] {
    // The old group is left before the new one is joined, so the field does not stand in the lists
    // of two groups. The grid update around both steps joins their notices.
    if (group_) group_->RemoveField(this);
    group_ = g;
    if (g) g->AddField(this);
    Changed();
  });
}

// ---- field groups --------------------------------------------------------------------------------------

TcxPivotGridFieldGroup::~TcxPivotGridFieldGroup() {
  auto* c = dynamic_cast<TcxPivotGridFieldGroupCollection*>(Collection());
  // Taking the fields out one by one moves them and notifies the grid, which makes sense only
  // while the collection and the grid live on. During teardown the fields just lose their pointer
  // to this group.
  if (c && !c->Destroying() && c->PivotGrid() && !c->PivotGrid()->IsDestroying())
    Clear();
  else
    for (auto* f : fields_) f->StoreGroup(nullptr);
}

TcxCustomPivotGrid* TcxPivotGridFieldGroup::PivotGrid() const {
  auto* c = dynamic_cast<TcxPivotGridFieldGroupCollection*>(Collection());
  return c ? c->PivotGrid() : nullptr;
}

void TcxPivotGridFieldGroup::Changed() {
  TCollectionItem::Changed(true);
  if (PivotGrid()) PivotGrid()->DataChanged();
}

int TcxPivotGridFieldGroup::IndexOf(const TcxPivotGridField* f) const {
  auto it = std::find(fields_.begin(), fields_.end(), f);
  return it == fields_.end() ? -1 : int(it - fields_.begin());
}

// Adding a member again does nothing. The first field gives the group its area; later ones take
// over the group's area, whatever their own was.
void TcxPivotGridFieldGroup::AddField(TcxPivotGridField* field) {
  if (IndexOf(field) >= 0) return;
  InGridUpdate(PivotGrid(), [&] {
    TcxPivotGridFieldArea area = fields_.empty() ? field->Area() : Area();
    fields_.push_back(field);
    field->StoreGroup(this);
    field->StoreArea(area);
    // A group without a place (-1) goes to 0. While loading, the positions are left to Loaded(),
    // which sorts the members by the indexes read.
    if (!field->IsLoading()) SetAreaIndex(std::max(0, AreaIndex()));
    Changed();
  });
}

// The start and count are taken before the list changes, since AreaIndex() reads the first field.
// The group pointer is cleared first as well, because SetAreaIndex ignores a field that is a later
// member of a group.
void TcxPivotGridFieldGroup::RemoveField(TcxPivotGridField* field) {
  int i = IndexOf(field);
  if (i < 0) return;
  InGridUpdate(PivotGrid(), [&] {
    int start = AreaIndex();
    int count = FieldCount();
    field->StoreGroup(nullptr);
    fields_.erase(fields_.begin() + i);
    // Only a field from the middle leaves a gap. Taking the second of four fields at indexes 2 to
    // 5 sends it to 2 + 4 - 1 = 5, and the remaining three get 2, 3 and 4. Without the first or
    // the last field the rest is still contiguous.
    if (i > 0 && i < count - 1 && field->PivotGrid() && !field->PivotGrid()->IsDestroying()) {
      field->SetAreaIndex(start + count - 1);
      for (int k = i; k < FieldCount(); ++k) fields_[std::size_t(k)]->StoreAreaIndex(start + k);
    }
    Changed();
  });
}

void TcxPivotGridFieldGroup::Clear() {
  // Taken from the back, no field is ever a middle one, so RemoveField has no positions to mend.
  InGridUpdate(PivotGrid(), [&] {
    while (!fields_.empty()) RemoveField(fields_.back());
  });
}

TcxPivotGridFieldArea TcxPivotGridFieldGroup::Area() const { return fields_.empty() ? faFilter : fields_[0]->Area(); }

void TcxPivotGridFieldGroup::SetArea(TcxPivotGridFieldArea v) {
  // The first field's SetArea checks the allowed areas and hands the new area on to the other
  // members.
  if (!fields_.empty() && fields_[0]->Area() != v) fields_[0]->SetArea(v);
}

int TcxPivotGridFieldGroup::AreaIndex() const { return fields_.empty() ? -1 : fields_[0]->AreaIndex(); }

void TcxPivotGridFieldGroup::SetAreaIndex(int v) {
  if (fields_.empty()) return;
  TcxCustomPivotGrid* g = PivotGrid();
  if (!g || fields_[0]->IsLoading()) {
    // Without a grid, or while loading, the members are just numbered in a row: v = 3 gives three
    // fields 3, 4 and 5.
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->StoreAreaIndex(v + int(i));
    return;
  }
  int index = v;
  g->ChangeFieldPosition(fields_[0], Area(), index);
  // As for a single field, remembered collapsed groups do not survive a move, here for each
  // member.
  for (auto* f : fields_) f->collapsedValues_.Clear();
  g->DataChanged();
}

// Sends no notice of its own; the callers, SetArea and SetAreaPosition of the field, call
// DataChanged afterwards.
void TcxPivotGridFieldGroup::SetFieldsArea(TcxPivotGridFieldArea v) {
  for (auto* f : fields_) f->StoreArea(v);
}

void TcxPivotGridFieldGroup::AssignAreaIndexes(int& start) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->StoreArea(Area());
    fields_[i]->StoreAreaIndex(start + int(i));
  }
  // Leaves start at the last index used, not the one after: from 2, three fields get 2, 3 and 4
  // and start ends at 4. An empty group leaves it one lower than it was.
  start += FieldCount() - 1;
}

bool TcxPivotGridFieldGroup::Visible() const { return !fields_.empty() && fields_[0]->Visible(); }

void TcxPivotGridFieldGroup::SetVisible(bool v) {
  if (fields_.empty() || Visible() == v) return;
  fields_[0]->SetVisible(v);
  Changed();
}

String TcxPivotGridFieldGroup::Caption() const {
  if (isCaptionAssigned_) return caption_;
  String s;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // The first field is named even when hidden, later ones only when visible: Year, a hidden
    // Quarter and Month give Year-Month.
    if (i > 0 && !fields_[i]->Visible()) continue;
    if (!s.empty() || i > 0) s += "-";
    s += fields_[i]->Caption();
  }
  return s;
}

void TcxPivotGridFieldGroup::SetCaption(const String& v) {
  // Unlike a field's caption, a text equal to the composed one is still stored and marked as
  // assigned, so it no longer follows the members.
  if (caption_ == v && isCaptionAssigned_) return;
  caption_ = v;
  isCaptionAssigned_ = true;
  Changed();
}

// A member shows if the fields before it are visible and expanded and it is visible itself. With
// the first field expanded and the second collapsed, the second still shows and the third does
// not. A field that is no member gives false.
bool TcxPivotGridFieldGroup::IsFieldVisibleInGroup(const TcxPivotGridField* field) const {
  for (auto* f : fields_) {
    if (!f->Visible()) return false;
    if (f == field) return true;
    if (!f->groupExpanded_) return false;
  }
  return false;
}

int TcxPivotGridFieldGroup::VisibleCount() const {
  int n = 0;
  for (auto* f : fields_) {
    // The visible members form an unbroken run from the start: once one is cut off, so are those
    // after it, and counting can stop.
    if (!IsFieldVisibleInGroup(f)) break;
    ++n;
  }
  return n;
}

TcxPivotGridField* TcxPivotGridFieldGroup::NextField(const TcxPivotGridField* field) const {
  // The last member and a field that is no member both give null.
  int i = IndexOf(field);
  return i >= 0 && i + 1 < FieldCount() ? fields_[std::size_t(i + 1)] : nullptr;
}

bool TcxPivotGridFieldGroup::HasNoVisibleFieldAfter(const TcxPivotGridField* field) const {
  int i = IndexOf(field);
  // Goes by the Visible flags alone, so a visible field hidden behind a collapsed one still counts
  // as following. A field that is no member has nothing after it.
  if (i < 0) return true;
  for (int k = i + 1; k < FieldCount(); ++k)
    if (fields_[std::size_t(k)]->Visible()) return false;
  return true;
}

TcxPivotGridFieldGroupCollection::TcxPivotGridFieldGroupCollection(TcxCustomPivotGrid* grid)
    : TCollection(TcxPivotGridFieldGroup::StaticClass()), grid_(grid) {}

TcxPivotGridFieldGroupCollection::~TcxPivotGridFieldGroupCollection() {
  // Set before Clear so that the groups being freed merely detach their fields and Update does not
  // notify the grid.
  destroying_ = true;
  Clear();
}

TPersistent* TcxPivotGridFieldGroupCollection::GetOwner() const { return grid_; }

void TcxPivotGridFieldGroupCollection::Update(TCollectionItem* item) {
  TCollection::Update(item);
  if (grid_ && !destroying_) grid_->DataChanged();
}

bool TcxPivotGridFieldGroupCollection::AllowsPosition() {
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->AllowsPosition()) return false;
  return true;
}

void TcxPivotGridFieldGroupCollection::Loaded() {
  for (int i = 0; i < Count(); ++i) {
    TcxPivotGridFieldGroup* g = Items(i);
    // The sort is stable, so members read with equal indexes keep the order in which they joined.
    std::stable_sort(g->fields_.begin(), g->fields_.end(),
                     [](TcxPivotGridField* a, TcxPivotGridField* b) { return a->AreaIndex() < b->AreaIndex(); });
    // Read after the sort, since the group's index is that of its first field, now the smallest.
    // Members read with 7, 2 and 2 end up at 2, 3 and 4, the one that had 7 last.
    int start = g->AreaIndex();
    g->AssignAreaIndexes(start);
  }
}

}  // namespace korvan
