// The pivot grid's options objects.
#include <algorithm>

#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

// ---- published properties -------------------------------------------------------------------------

namespace {
using TBehavior = TcxPivotGridOptionsBehavior;
using TCustomize = TcxPivotGridOptionsCustomize;
using TView = TcxPivotGridOptionsView;
using TData = TcxPivotGridOptionsData;
using TSelection = TcxPivotGridOptionsSelection;
using TDataField = TcxPivotGridOptionsDataField;
}  // namespace

KORVAN_IMPLEMENT_CLASS(TcxPivotGridCustomOptions)

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsBehavior) {
  // Default() has to agree with the value a new object starts with. In this style of form
  // streaming a property standing at its default is left out of the stream, so after loading it
  // has whatever the fresh object held. Change both together, here and in the blocks below.
  p.Bool("CellHints", &TBehavior::CellHints, &TBehavior::SetCellHints).Default(false);
  p.Bool("FieldHeaderHints", &TBehavior::FieldHeaderHints, &TBehavior::SetFieldHeaderHints).Default(true);
  p.Bool("GroupHeaderHints", &TBehavior::GroupHeaderHints, &TBehavior::SetGroupHeaderHints).Default(true);
}

// These seven flags are the ones Assign() copies by index from v_.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsCustomize) {
  p.Bool("Filtering", &TCustomize::Filtering, &TCustomize::SetFiltering).Default(true);
  p.Bool("Hiding", &TCustomize::Hiding, &TCustomize::SetHiding).Default(true);
  p.Bool("Moving", &TCustomize::Moving, &TCustomize::SetMoving).Default(true);
  p.Bool("QuickCustomization", &TCustomize::QuickCustomization, &TCustomize::SetQuickCustomization)
      .Default(true);
  p.Bool("Sizing", &TCustomize::Sizing, &TCustomize::SetSizing).Default(true);
  p.Bool("Sorting", &TCustomize::Sorting, &TCustomize::SetSorting).Default(true);
  p.Bool("FilterResizable", &TCustomize::FilterResizable, &TCustomize::SetFilterResizable).Default(true);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsView) {
  // The enum descriptions are function statics, so they are built on the first run and the same
  // pointers serve from then on.
  static PTypeInfo lines = EnumTypeInfo("TcxPivotGridLines", {"pglNone", "pglHorz", "pglVert", "pglBoth"});
  static PTypeInfo scrollStyle =
      EnumTypeInfo("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  static PTypeInfo location = EnumTypeInfo("TcxPivotGridTotalsLocation", {"tlFar", "tlNear"});
  p.Bool("ColumnFields", &TView::ColumnFields, &TView::SetColumnFields).Default(true);
  p.Bool("ColumnGrandTotals", &TView::ColumnGrandTotals, &TView::SetColumnGrandTotals).Default(true);
  p.Bool("ColumnTotals", &TView::ColumnTotals, &TView::SetColumnTotals).Default(true);
  p.Bool("DataFields", &TView::DataFields, &TView::SetDataFields).Default(true);
  p.Int("DropArrowColor", &TView::DropArrowColor, &TView::SetDropArrowColor).Default(65280);
  p.Int("FilterDropDownMaxItemCount", &TView::FilterDropDownMaxItemCount, &TView::SetFilterDropDownMaxItemCount)
      .Default(15);
  p.Int("FilterDropDownWidth", &TView::FilterDropDownWidth, &TView::SetFilterDropDownWidth).Default(0);
  p.Bool("FilterFields", &TView::FilterFields, &TView::SetFilterFields).Default(true);
  p.Bool("FilterSeparator", &TView::FilterSeparator, &TView::SetFilterSeparator).Default(true);
  p.Int("GrandTotalWidth", &TView::GrandTotalWidth, &TView::SetGrandTotalWidth).Default(0);
  p.Bool("GrandTotalsForSingleValues", &TView::GrandTotalsForSingleValues, &TView::SetGrandTotalsForSingleValues)
      .Default(false);
  p.Enum("GridLines", &TView::GridLines, &TView::SetGridLines, lines).Default(pglBoth);
  p.Bool("MarkNarrowCells", &TView::MarkNarrowCells, &TView::SetMarkNarrowCells).Default(false);
  p.Bool("RowFields", &TView::RowFields, &TView::SetRowFields).Default(true);
  p.Bool("RowGrandTotals", &TView::RowGrandTotals, &TView::SetRowGrandTotals).Default(true);
  p.Bool("RowTotals", &TView::RowTotals, &TView::SetRowTotals).Default(true);
  // Unlike its neighbours this value is not kept in the options object: getter and setter both go
  // to the grid.
  p.Enum("ScrollBars", &TView::ScrollBars, &TView::SetScrollBars, scrollStyle).Default(ssBoth);
  p.Bool("TotalsForSingleValues", &TView::TotalsForSingleValues, &TView::SetTotalsForSingleValues)
      .Default(false);
  p.Enum("TotalsLocation", &TView::TotalsLocation, &TView::SetTotalsLocation, location).Default(tlFar);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsData) {
  p.Bool("AnsiSort", &TData::AnsiSort, &TData::SetAnsiSort).Default(false);
  p.Bool("SaveExpanding", &TData::SaveExpanding, &TData::SetSaveExpanding).Default(true);
  p.Bool("SummaryNullIgnore", &TData::SummaryNullIgnore, &TData::SetSummaryNullIgnore).Default(false);
  p.Bool("VariationNullIgnore", &TData::VariationNullIgnore, &TData::SetVariationNullIgnore).Default(true);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsSelection) {
  p.Bool("HideFocusRect", &TSelection::HideFocusRect, &TSelection::SetHideFocusRect).Default(false);
  p.Bool("HideSelection", &TSelection::HideSelection, &TSelection::SetHideSelection).Default(false);
  p.Bool("MultiSelect", &TSelection::MultiSelect, &TSelection::SetMultiSelect).Default(false);
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxPivotGridOptionsDataField) {
  static PTypeInfo area = EnumTypeInfo("TcxPivotGridDataFieldArea", {"dfaNone", "dfaColumn", "dfaRow"});
  p.Enum("Area", &TDataField::Area, &TDataField::SetArea, area).Default(dfaNone);
  // -1 means that no position has been given. SetAreaIndex() raises anything lower to it.
  p.Int("AreaIndex", &TDataField::AreaIndex, &TDataField::SetAreaIndex).Default(-1);
  p.Bool("IsCaptionAssigned", &TDataField::IsCaptionAssigned, &TDataField::SetIsCaptionAssigned).Default(false);
  // The default caption follows the resource text: only an assigned one is stored.
  p.Str("Caption", &TDataField::Caption, &TDataField::SetCaption).Stored(&TDataField::IsCaptionAssigned);
  p.Bool("Moving", &TDataField::Moving, &TDataField::SetMoving).Default(true);
  // SetWidth() clamps to the minimum in force, so MinWidth has to be applied before Width. With a
  // stored MinWidth of 10 and Width of 15, the reverse order would first raise 15 to the initial
  // minimum of 20, and lowering the minimum afterwards would not bring 15 back.
  p.Int("MinWidth", &TDataField::MinWidth, &TDataField::SetMinWidth).Default(20);
  p.Int("Width", &TDataField::Width, &TDataField::SetWidth).Default(105);
}

// The grid is dereferenced for the base class, so it must not be null. The options keep a plain
// pointer to it and use it in nearly every setter.
TcxPivotGridCustomOptions::TcxPivotGridCustomOptions(TcxCustomPivotGrid* grid) : TSubObject(*grid), pivotGrid_(grid) {}

// The mildest reaction to a change, a new layout. The view and data options have their own
// Changed() that calls DataChanged() instead, as their settings bear on more than the drawing.
void TcxPivotGridCustomOptions::Changed() { pivotGrid_->LayoutChanged(); }

TPersistent* TcxPivotGridCustomOptions::GetOwner() const { return pivotGrid_; }

// The derived Assign() methods end up here when the source is not of their own class. Another kind
// of options object is ignored without copying anything; a null or foreign source goes on to
// TPersistent::Assign().
void TcxPivotGridCustomOptions::Assign(TPersistent* source) {
  if (!dynamic_cast<TcxPivotGridCustomOptions*>(source)) TPersistent::Assign(source);
}

void TcxPivotGridOptionsBehavior::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridOptionsBehavior*>(source)) {
    // The fields are written directly, so copying the hint flags does not call Changed().
    cellHints_ = o->cellHints_;
    fieldHeaderHints_ = o->fieldHeaderHints_;
    groupHeaderHints_ = o->groupHeaderHints_;
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

void TcxPivotGridOptionsCustomize::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridOptionsCustomize*>(source)) {
    // The bound is the number of customize flags. A flag added to v_ needs it raised, or Assign()
    // will leave the new one behind.
    for (int i = 0; i < 7; ++i) SetOption(i, o->v_[i]);
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

// ---- view options ---------------------------------------------------------------------------------

void TcxPivotGridOptionsView::Changed() { pivotGrid_->DataChanged(); }

TScrollStyle TcxPivotGridOptionsView::ScrollBars() const { return pivotGrid_->ScrollBarsSetting(); }

void TcxPivotGridOptionsView::SetScrollBars(TScrollStyle v) { pivotGrid_->ChangeScrollBarsSetting(v); }

void TcxPivotGridOptionsView::Assign(TPersistent* source) {
  auto* o = dynamic_cast<TcxPivotGridOptionsView*>(source);
  if (!o) {
    TcxPivotGridCustomOptions::Assign(source);
    return;
  }
  // Many of the setters below report a change of their own. The update lock holds these together
  // until the end, and Finally releases it even if a setter throws, so the grid cannot stay
  // locked.
  pivotGrid_->BeginUpdate();
  {
    Finally end{[&] { pivotGrid_->EndUpdate(); }};
    SetColumnFields(o->ColumnFields_);
    SetColumnGrandTotals(o->ColumnGrandTotals_);
    SetColumnTotals(o->ColumnTotals_);
    SetDataFields(o->DataFields_);
    // The three drop-down settings bypass their setters. For the width this matters: its setter
    // would turn a source value of 0 into 150, and the copy would no longer stand at the default.
    // The filter popup reads the width and item count each time it opens, so they need no rebuild
    // to take effect.
    dropArrowColor_ = o->dropArrowColor_;
    filterDropDownMaxItemCount_ = o->filterDropDownMaxItemCount_;
    filterDropDownWidth_ = o->filterDropDownWidth_;
    SetFilterFields(o->FilterFields_);
    SetFilterSeparator(o->FilterSeparator_);
    SetGrandTotalWidth(o->grandTotalWidth_);
    SetGrandTotalsForSingleValues(o->GrandTotalsForSingleValues_);
    SetGridLines(o->gridLines_);
    SetMarkNarrowCells(o->MarkNarrowCells_);
    SetRowFields(o->RowFields_);
    SetRowGrandTotals(o->RowGrandTotals_);
    SetRowTotals(o->RowTotals_);
    SetTotalsForSingleValues(o->TotalsForSingleValues_);
    SetTotalsLocation(o->totalsLocation_);
    // Read through the getter, because the value lives in the source's grid and there is no field
    // to copy.
    SetScrollBars(o->ScrollBars());
  }
}

void TcxPivotGridOptionsView::SetFilterDropDownMaxItemCount(int v) {
  // At least one row has to fit, since the popup takes its list height from this count.
  v = std::max(1, v);
  if (filterDropDownMaxItemCount_ == v) return;
  filterDropDownMaxItemCount_ = v;
  Changed();
}

void TcxPivotGridOptionsView::SetFilterDropDownWidth(int v) {
  // The setter can never store 0, though that is the published default: 0 becomes 150, and 200
  // stays. The popup applies the same floor of 150, so an untouched 0 and a set 150 open equally
  // wide.
  v = std::max(150, v);
  if (filterDropDownWidth_ == v) return;
  filterDropDownWidth_ = v;
  Changed();
}

void TcxPivotGridOptionsView::SetGrandTotalWidth(int v) {
  // 0 stands for the automatic width and negative values fall back to it. Positive values start at
  // 20: -5 gives 0, 8 gives 20 and 60 stays 60.
  v = v < 0 ? 0 : (v > 0 ? std::max(20, v) : 0);
  if (grandTotalWidth_ == v) return;
  grandTotalWidth_ = v;
  Changed();
}

void TcxPivotGridOptionsView::SetGridLines(TcxPivotGridLines v) {
  if (gridLines_ == v) return;
  gridLines_ = v;
  Changed();
}

void TcxPivotGridOptionsView::SetTotalsLocation(TcxPivotGridTotalsLocation v) {
  if (totalsLocation_ == v) return;
  totalsLocation_ = v;
  Changed();
}

bool TcxPivotGridOptionsView::CanResize() { return pivotGrid_->OptionsCustomize()->Sizing(); }

int TcxPivotGridOptionsView::GetActualWidth() {
  // An automatic width comes out as 105. The floor of 20 repeats the setter's, so the result holds
  // for any stored value.
  return grandTotalWidth_ == 0 ? 105 : std::max(20, grandTotalWidth_);
}

// ---- data options ---------------------------------------------------------------------------------

void TcxPivotGridOptionsData::Changed() { pivotGrid_->DataChanged(); }

void TcxPivotGridOptionsData::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridOptionsData*>(source)) {
    pivotGrid_->BeginUpdate();
    SetAnsiSort(o->ansiSort_);
    // Copied without its setter, while the other three go through theirs inside the update lock.
    saveExpanding_ = o->saveExpanding_;
    SetSummaryNullIgnore(o->summaryNullIgnore_);
    SetVariationNullIgnore(o->variationNullIgnore_);
    pivotGrid_->EndUpdate();
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

int TcxPivotGridOptionsData::CompareValues(const Variant& v1, const Variant& v2) const {
  // Both values are compared as text, so numbers sort by their digits: 10 comes before 9, because
  // "1" is less than "9". Without AnsiSort the variants are compared as values.
  if (ansiSort_) return AnsiCompareStr(VarToStr(v1), VarToStr(v2));
  return CompareVariantValues(v1, v2);
}

void TcxPivotGridOptionsSelection::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridOptionsSelection*>(source)) {
    SetHideFocusRect(o->hideFocusRect_);
    SetHideSelection(o->hideSelection_);
    SetMultiSelect(o->multiSelect_);
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

// ---- the "Data" pseudo field ------------------------------------------------------------------------

void TcxPivotGridOptionsDataField::Assign(TPersistent* source) {
  if (auto* o = dynamic_cast<TcxPivotGridOptionsDataField*>(source)) {
    // Raw copies, followed by a single Changed(). The setters would interfere with each other
    // here: SetWidth() would clamp to this object's old minimum, and SetAreaIndex() would already
    // move the field in the grid.
    area_ = o->area_;
    areaIndex_ = o->areaIndex_;
    caption_ = o->caption_;
    isCaptionAssigned_ = o->isCaptionAssigned_;
    minWidth_ = o->minWidth_;
    moving_ = o->moving_;
    width_ = o->width_;
    Changed();
  } else {
    TcxPivotGridCustomOptions::Assign(source);
  }
}

void TcxPivotGridOptionsDataField::SetArea(TcxPivotGridDataFieldArea v) {
  if (area_ == v) return;
  area_ = v;
  Changed();
}

void TcxPivotGridOptionsDataField::SetAreaIndex(int v) {
  // The clamp comes before the comparison, so -5 on an index of -1 counts as no change.
  v = std::max(-1, v);
  if (areaIndex_ == v) return;
  areaIndex_ = v;
  // While the form is read the index is stored as it stands; the first build renumbers.
  if (v != -1 && area_ != dfaNone && !pivotGrid_->ComponentState().Contains(csLoading)) {
    int index = v;
    // The null field stands for this data field. The row or column side is taken from area_, so
    // the area must be set before the index. With dfaNone the index is only remembered.
    if (!pivotGrid_->ChangeFieldPosition(nullptr, area_ == dfaRow ? faRow : faColumn, index)) areaIndex_ = index;
  }
  Changed();
}

String TcxPivotGridOptionsDataField::Caption() const {
  return isCaptionAssigned_ ? caption_ : cxPivotGridResText("Data");
}

void TcxPivotGridOptionsDataField::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  // Setting the default text counts as not assigned, so Caption() goes on following the resource
  // and the text is not stored.
  isCaptionAssigned_ = v != cxPivotGridResText("Data");
  Changed();
}

void TcxPivotGridOptionsDataField::SetMinWidth(int v) {
  v = std::max(0, v);
  if (minWidth_ == v) return;
  minWidth_ = v;
  // Pushes the width up to the new minimum: with a width of 105, a minimum of 120 makes it 120,
  // while a minimum of 50 leaves 105 alone.
  SetWidth(width_);
  Changed();
}

void TcxPivotGridOptionsDataField::SetWidth(int v) {
  v = std::max(minWidth_, v);
  if (width_ == v) return;
  width_ = v;
  Changed();
}

bool TcxPivotGridOptionsDataField::IsInArea(TcxPivotGridFieldArea a) const {
  return (area_ == dfaColumn && a == faColumn) || (area_ == dfaRow && a == faRow);
}

bool TcxPivotGridOptionsDataField::CanResize() { return pivotGrid_->OptionsCustomize()->Sizing(); }

TcxPivotGridOptionsDataField::~TcxPivotGridOptionsDataField() = default;

int TcxPivotGridOptionsDataField::GetActualWidth() {
  // A width of 0 asks for the header's best width. SetWidth() lets 0 through only when the minimum
  // is 0 as well. Either way the result is at least 20, so a stored 10 is shown as 20.
  return std::max(20, width_ != 0 ? width_ : GetHeaderViewInfo()->BestWidth());
}

void TcxPivotGridOptionsDataField::HeaderClick() { SetHeaderState(cxbsNormal); }

// The header cell is made on first request and then kept, so its state lasts between calls. This
// object owns it; callers must not free the pointer.
TcxPivotGridFieldHeaderCellViewInfo* TcxPivotGridOptionsDataField::GetHeaderViewInfo() {
  if (!headerCell_) headerCell_ = MakeOwned<TcxPivotGridFieldHeaderCellViewInfo>(this);
  return headerCell_.get();
}

void TcxPivotGridOptionsDataField::SetHeaderState(TcxButtonState state) { GetHeaderViewInfo()->SetState(state, pivotGrid_); }

// Both the field's own flag and the grid-wide one must allow the move.
bool TcxPivotGridOptionsDataField::CanMove() { return moving_ && pivotGrid_->OptionsCustomize()->Moving(); }

void TcxPivotGridOptionsDataField::SetAreaPosition(TcxPivotGridFieldArea area, int index) {
  // The data field can stand only among the columns or rows; other areas are ignored, with no
  // notification.
  if (area != faColumn && area != faRow) return;
  pivotGrid_->BeginUpdate();
  {
    Finally end{[&] { pivotGrid_->EndUpdate(); }};
    TcxPivotGridDataFieldArea newArea = area == faRow ? dfaRow : dfaColumn;
    // The index counts positions with the field still in its old place. Moving right within the
    // same area, its removal shifts the later ones down by one: from 1 to 3 becomes 2. Moves to
    // the left or to the other area need no correction.
    if (newArea == area_ && areaIndex_ >= 0 && areaIndex_ < index) --index;
    SetArea(newArea);
    // SetAreaIndex() never gets below -1, so -2 differs from whatever it compares, and its early
    // return cannot skip the move even if the number stays the same.
    areaIndex_ = -2;  // forces the renumbering below
    SetAreaIndex(index);
  }
  // Sent after the lock is released, so handlers run outside this update. Null again means the
  // data field.
  pivotGrid_->DoFieldPosChanged(nullptr);
}

}  // namespace korvan
