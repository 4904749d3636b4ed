// The chart view's model: data binding, categories, series, palette, titles, legends,
// diagrams with their axes, values and styles, the data controller, view data, options and the
// view itself.
#include "grid/cxGrid.h"
#include "gridviews/cxGridChartView.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/cxLookAndFeelPainters.h"
#include "gridviews/internal/cxGridChartViewInfo.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxGridChartItemDataBinding)
KORVAN_IMPLEMENT_CLASS(TcxGridChartCategories)
KORVAN_IMPLEMENT_CLASS(TcxGridChartSeriesStyles)
KORVAN_IMPLEMENT_CLASS(TcxGridChartSeries)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartTitle)
KORVAN_IMPLEMENT_CLASS(TcxGridChartTitle)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramAxisTitle)
KORVAN_IMPLEMENT_CLASS(TcxGridChartLegend)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagramStyles)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramStyles)
KORVAN_IMPLEMENT_CLASS(TcxGridChartDiagram)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridChartDiagramOptions)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramAxis)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramAxisCategory)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramAxisValue)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagramValues)
KORVAN_IMPLEMENT_CLASS(TcxGridChartColumnDiagram)
KORVAN_IMPLEMENT_CLASS(TcxGridChartBarDiagram)
KORVAN_IMPLEMENT_CLASS(TcxGridChartViewData)
KORVAN_IMPLEMENT_CLASS(TcxGridChartOptionsBehavior)
KORVAN_IMPLEMENT_CLASS(TcxGridChartViewStyles)
KORVAN_IMPLEMENT_CLASS(TcxGridChartController)
KORVAN_IMPLEMENT_CLASS(TcxGridChartPainter)
KORVAN_IMPLEMENT_CLASS(TcxGridChartView)

namespace {

// Numeric values: integers of any width and single, double, currency (Booleans are not).
bool IsNumericValue(const Variant& v) { return VarIsFloat(v) || (VarIsOrdinal(v) && !VarIsType(v, varBoolean)); }

// The same for the values a value type holds (a sample value of the type's variant code).
Variant SampleOfType(TVarType t) {
  // An unassigned variant is neither ordinal nor floating, so a type code without a definite type
  // counts as not numeric in both tests below.
  if (t == varVariant) return Variant();
  try {
    return VarAsType(Variant(0), t);
  } catch (const Exception&) {
    // A type that zero cannot be converted to gets the same unassigned sample and so counts as not
    // numeric, instead of passing the exception on to the caller.
    return Variant();
  }
}
// Booleans are ordinal as variants, so they are ruled out by their type code before the sample is
// tested.
bool IsIntegerVarType(TVarType t) { return t != varBoolean && VarIsOrdinal(SampleOfType(t)); }
bool IsNumericVarType(TVarType t) { return IsNumericValue(SampleOfType(t)); }

// A view that is null or sits in no grid gets the standard painter, so the style code can ask for
// colours without testing for a grid first.
TcxCustomLookAndFeelPainterClass ChartPainterOf(TcxCustomGridView* view) {
  TcxCustomGrid* grid = view ? view->Control() : nullptr;
  return grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
}

}  // namespace

// The index wraps in both directions, so any integer picks an entry: 25 gives entry 1. For -1 the
// remainder is -1 in C++, and adding 24 before the second remainder gives 23.
TColor GridChartPaletteColor(Integer k) {
  static const Byte rgb[24][3] = {
      {255, 193, 96}, {92, 131, 180}, {165, 88, 124}, {108, 124, 101}, {230, 121, 99}, {91, 160, 154},
      {207, 93, 96},  {70, 136, 106}, {245, 163, 97}, {158, 153, 88},  {255, 140, 90}, {122, 151, 173},
      {84, 142, 128}, {185, 201, 149}, {165, 99, 103}, {77, 140, 172}, {251, 228, 128}, {73, 99, 149},
      {192, 80, 77},  {139, 180, 103}, {132, 165, 214}, {221, 216, 115}, {77, 103, 137}, {165, 181, 156}};
  Integer i = ((k % 24) + 24) % 24;
  return TColor(rgb[i][0] | (rgb[i][1] << 8) | (rgb[i][2] << 16));
}

// ---- data binding ------------------------------------------------------------------------------------

TcxGridChartItemDataBinding::TcxGridChartItemDataBinding(TcxGridChartView* view, bool isSeries,
                                                         TcxValueTypeClass defaultValueTypeClass)
    : view_(view), isSeries_(isSeries), defaultValueTypeClass_(defaultValueTypeClass) {}

TcxGridChartItemDataBinding::~TcxGridChartItemDataBinding() = default;

Integer TcxGridChartItemDataBinding::ItemIndex() const {
  if (!field_) return -1;
  // The field's own index is a search over all fields; a view's series ask for theirs once
  // per series in every assignment and sort, so the last answer is kept while it holds.
  TcxCustomDataController* dc = view_->DataController();
  if (!dc) return field_->Index();
  // The kept index is checked against its field on each use rather than reset when items come or
  // go. The range test has to come before FieldOfItem, since the item count may have shrunk since
  // the index was kept.
  if (indexHint_ < 0 || indexHint_ >= dc->GetItemCount() || dc->FieldOfItem(indexHint_) != field_)
    indexHint_ = field_->Index();
  return indexHint_;
}

// The default class stands in when the binding is not linked, when there is no data controller and
// when the controller names no class for the item.
TcxValueTypeClass TcxGridChartItemDataBinding::ValueTypeClass() const {
  if (!field_ || !view_->DataController()) return defaultValueTypeClass_;
  TcxValueTypeClass cls = view_->DataController()->ItemValueTypeClass(ItemIndex());
  return cls ? cls : defaultValueTypeClass_;
}

String TcxGridChartItemDataBinding::ValueType() const {
  TcxValueTypeClass cls = ValueTypeClass();
  return cls ? cls->Caption() : String();
}

// Does nothing, and reports nothing, for a caption that names no known type, a type that a series
// cannot hold or a binding without a field. Callers that need to know have to read ValueType back.
void TcxGridChartItemDataBinding::SetValueType(const String& caption) {
  if (caption == ValueType()) return;
  TcxValueTypeClass cls = GetValueTypeClassList().ItemByCaption(caption);
  if (!cls || !IsValueTypeClassValid(cls) || !field_) return;
  view_->DataController()->ChangeValueTypeClass(ItemIndex(), cls);
}

// Categories take any value type. A series takes only those whose sample value is numeric, as its
// values are read as numbers.
bool TcxGridChartItemDataBinding::IsValueTypeClassValid(TcxValueTypeClass cls) const {
  return !isSeries_ || (cls && IsNumericVarType(cls->VariantTypeCode()));
}

bool TcxGridChartItemDataBinding::IsValueTypeInteger() const {
  TcxValueTypeClass cls = ValueTypeClass();
  return cls && IsIntegerVarType(cls->VariantTypeCode());
}

TcxDataSortOrder TcxGridChartItemDataBinding::SortOrder() const {
  return field_ ? view_->DataController()->ItemSortOrder(ItemIndex()) : soNone;
}

// Sorting by an item that was not sorted clears the sorting of the others first, so it becomes the
// only sort key. Turning an item that is already sorted from ascending to descending keeps the
// other keys. Both steps lie in one update of the view.
void TcxGridChartItemDataBinding::SetSortOrder(TcxDataSortOrder v) {
  if (!field_ || v == SortOrder()) return;
  view_->BeginUpdate();
  Finally end{[this] { view_->EndUpdate(); }};
  TcxCustomDataController* dc = view_->DataController();
  if (dc->ItemSortOrder(ItemIndex()) == soNone) dc->ClearSorting(false);
  dc->ChangeItemSortOrder(ItemIndex(), v);
}

// Copies the value type only. The sort order is copied by the owning categories or series, and the
// ID by the view's DoAssign and AssignSeries.
void TcxGridChartItemDataBinding::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxGridChartItemDataBinding*>(source);
  if (!s) return TPersistent::Assign(source);
  // A type is changed only on a linked binding, and only to one that this binding may hold; so a
  // source with a type that is not numeric leaves a series as it was.
  if (field_ && s->ValueTypeClass() != ValueTypeClass() && IsValueTypeClassValid(s->ValueTypeClass()))
    view_->DataController()->ChangeValueTypeClass(ItemIndex(), s->ValueTypeClass());
}

// The field has to be stored before the type is set, because ItemIndex answers -1 as long as
// field_ is null. The ID is drawn from the view's counter; AssignSeries replaces it afterwards
// with the source's.
void TcxGridChartItemDataBinding::Link(TObject* item) {
  TcxCustomDataController* dc = view_->DataController();
  field_ = dc->AddItem(item);
  id_ = view_->GetNextID();
  dc->ChangeValueTypeClass(ItemIndex(), defaultValueTypeClass_);
}

// A second call finds no field and returns, so the paths that take out and free a series may both
// come here. The field is cleared before the item is removed, so code that runs during the removal
// sees the binding as unlinked.
void TcxGridChartItemDataBinding::Unlink(TObject* item) {
  if (!field_) return;
  view_->ReleaseID(id_);
  id_ = -1;
  field_ = nullptr;
  if (TcxCustomDataController* dc = view_->DataController()) dc->RemoveItem(item);
}

// ---- categories ----------------------------------------------------------------------------------------

TcxGridChartCategories::TcxGridChartCategories(TcxCustomGridView* view)
    : TcxCustomGridOptions(view),
      binding_(MakeOwned<TcxGridChartItemDataBinding>(static_cast<TcxGridChartView*>(view), false,
                                                             TcxStringValueType::Class())) {}

TcxGridChartCategories::~TcxGridChartCategories() = default;

TcxGridChartView* TcxGridChartCategories::ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }

String TcxGridChartCategories::GetValue(Integer index) const { return ChartView()->GetViewData()->GetCategory(index); }

Integer TcxGridChartCategories::GetValueCount() const { return ChartView()->GetViewData()->GetValueCount(); }

void TcxGridChartCategories::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridChartCategories*>(source)) {
    binding_->Assign(s->binding_.get());
    SetSortOrder(s->SortOrder());
  }
}

// ---- series styles ------------------------------------------------------------------------------------

TcxGridChartSeriesStyles::TcxGridChartSeriesStyles(TPersistent* owner) : TcxCustomGridStyles(owner) {}

TcxGridChartSeries* TcxGridChartSeriesStyles::Series() const { return dynamic_cast<TcxGridChartSeries*>(Owner()); }

TcxCustomGridView* TcxGridChartSeriesStyles::GridView() const {
  TcxGridChartSeries* s = Series();
  return s ? s->GridView() : nullptr;
}

// The value style's default colour follows the value index when one is given and the series index
// otherwise. The third series, index 2, gets palette entry 2; with colours varying by category,
// its value 5 gets entry 5.
void TcxGridChartSeriesStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomGridStyles::DefaultViewParams(index, data, params);
  if (index != sValues) return;
  auto* valueData = dynamic_cast<TcxGridChartDiagramValueData*>(data);
  Integer valueIndex = valueData ? valueData->ValueIndex : -1;
  TcxGridChartSeries* series = Series();
  params.Color = GridChartPaletteColor(valueIndex >= 0 ? valueIndex : (series ? series->Index() : 0));
}

void TcxGridChartSeriesStyles::GetValueParams(Integer valueIndex, bool varyByCategory, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  // A layout that goes on over the values of a series a handler freed asks no more handlers.
  if (valueIndex != -1 && OnGetValueStyle && !Series()->IsFreed()) OnGetValueStyle(Series(), valueIndex, style);
  // The value index is handed on only when colours vary by category; otherwise -1 makes
  // DefaultViewParams fall back to the series index, so that all values of the series share one
  // colour.
  TcxGridChartDiagramValueData data(-1, varyByCategory ? valueIndex : -1);
  ResolveViewParams(sValues, &data, style, params);
}

// ---- series ------------------------------------------------------------------------------------------------

TcxGridChartSeries::TcxGridChartSeries(TComponent* owner) : TcxComponent(owner) {}

// The series leaves its view while it is still a whole object. RemoveSeries clears view_, so the
// same call in the destructor then has nothing left to do.
void TcxGridChartSeries::BeforeDestruction() {
  TcxComponent::BeforeDestruction();
  if (view_) view_->RemoveSeries(this);
}

void TcxGridChartSeries::Withdraw() {
  TcxComponent::Withdraw();
  // Out of the view's lists at once; the series keeps its view for the code under way.
  if (view_) view_->TakeSeriesOut(this);
}

TcxGridChartSeries::~TcxGridChartSeries() {
  if (view_) view_->RemoveSeries(this);
  styles_.reset();
  binding_.reset();
}

// The binding needs a view, so it is made here and not in the constructor. Until a series first
// joins a view, its binding and styles are null, which Assign tests for.
void TcxGridChartSeries::JoinView(TcxGridChartView* view) {
  view_ = view;
  if (view && !binding_) {
    binding_ = MakeOwned<TcxGridChartItemDataBinding>(view, true, GetDefaultValueTypeClass());
    styles_ = MakeOwned<TcxGridChartSeriesStyles>(this);
  }
}

Integer TcxGridChartSeries::Index() const { return view_ ? view_->IndexOfSeries(this) : -1; }

// A series outside a view has nothing to notify, so its setters then change the stored value only.
void TcxGridChartSeries::Changed(Integer kind) {
  if (view_) view_->Changed(kind);
}

void TcxGridChartSeries::SetDisplayText(const String& v) {
  if (v == displayText_) return;
  displayText_ = v;
  Changed(1);
}

void TcxGridChartSeries::SetTag(NativeInt v) {
  if (v == Tag()) return;
  TComponent::SetTag(v);
  Changed(0);
}

void TcxGridChartSeries::SetValueCaptionFormat(const String& v) {
  if (v == valueCaptionFormat_) return;
  valueCaptionFormat_ = v;
  Changed(1);
}

void TcxGridChartSeries::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // The visible list is rebuilt before the change is announced, so a layout that follows finds the
  // list and the visible indexes up to date, unless the list is being held.
  if (view_) view_->RefreshVisibleSeriesList();
  Changed(1);
}

String TcxGridChartSeries::GetDisplayName() const { return Name().empty() ? String("<no display text>") : Name(); }

TcxValueTypeClass TcxGridChartSeries::GetDefaultValueTypeClass() const { return TcxFloatValueType::Class(); }

bool TcxGridChartSeries::DoCustomDrawValue(TcxCanvas* canvas, TcxGridChartDiagramValueViewInfo* viewInfo) {
  bool done = false;
  if (HasCustomDrawValue()) OnCustomDrawValue(this, canvas, viewInfo, done);
  return done;
}

// The text falls back from the display text to the component name, and from there to a fixed
// placeholder, so the result is never empty.
String TcxGridChartSeries::GetDisplayText() const { return displayText_.empty() ? GetDisplayName() : displayText_; }

// A series that was taken out but still has its view has index -1, for which the view data answers
// 0 like for any index out of range.
Variant TcxGridChartSeries::GetValue(Integer valueIndex) const {
  if (!view_) return Variant(0);
  return view_->GetViewData()->GetValue(Index(), valueIndex);
}

// Missing or non-numeric data has already become 0 in GetValue, so it is shown as a zero: with the
// format "0.00" an empty cell reads 0.00.
String TcxGridChartSeries::GetValueDisplayText(Integer valueIndex) const {
  Variant v = GetValue(valueIndex);
  if (!valueCaptionFormat_.empty()) return FormatFloat(valueCaptionFormat_, v.AsDouble());
  return VarToStr(v);
}

void TcxGridChartSeries::SetName(String v) {
  TcxComponent::SetName(std::move(v));
  Changed(1);
}

TComponent* TcxGridChartSeries::GetParentComponent() const { return view_; }

// Giving the series a chart view as its parent is what adds it to that view. Parents of other
// types are ignored.
void TcxGridChartSeries::SetParentComponent(TComponent* value) {
  if (auto* view = dynamic_cast<TcxGridChartView*>(value)) view->AddSeries(this);
}

void TcxGridChartSeries::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxGridChartSeries*>(source);
  if (!s) return TcxComponent::Assign(source);
  // The value type is copied before the sort order, so sorting is set on a field that already has
  // its new type. The component's name is not copied.
  if (binding_ && s->binding_) binding_->Assign(s->binding_.get());
  SetDisplayText(s->displayText_);
  SetSortOrder(s->SortOrder());
  if (styles_ && s->styles_) {
    styles_->AssignFrom(s->styles_.get());
    styles_->OnGetValueStyle = s->styles_->OnGetValueStyle;
  }
  SetTag(s->Tag());
  SetValueCaptionFormat(s->valueCaptionFormat_);
  SetVisible(s->visible_);
  OnCustomDrawValue = s->OnCustomDrawValue;
}

// ---- titles ------------------------------------------------------------------------------------------

void TcxCustomGridChartTitle::SetAlignment(TcxGridChartPartAlignment v) {
  // Setting the value it already has returns before Changed, as in the other setters here, so
  // assigning from an equal source announces nothing.
  if (v == alignment_) return;
  alignment_ = v;
  Changed(1);
}

void TcxCustomGridChartTitle::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  Changed(1);
}

// An empty text overrides any position and gives cppNone. Only a title with text has its default
// resolved, through DefaultPosition.
TcxGridChartPartPosition TcxCustomGridChartTitle::GetPosition() const {
  if (text_.empty()) return cppNone;
  TcxGridChartPartPosition p = OwnPosition();
  return p == cppDefault ? DefaultPosition() : p;
}

TcxGridChartPartOrientation TcxCustomGridChartTitle::GetOrientation() const {
  TcxGridChartPartPosition p = GetPosition();
  return p == cppTop || p == cppBottom ? cpoHorizontal : cpoVertical;
}

void TcxCustomGridChartTitle::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCustomGridChartTitle*>(source)) {
    SetAlignment(s->alignment_);
    SetText(s->text_);
  }
}

void TcxGridChartTitle::SetPosition(TcxGridChartPartPosition v) {
  if (v == position_) return;
  position_ = v;
  Changed(1);
}

void TcxGridChartTitle::AssignFrom(TPersistent* source) {
  TcxCustomGridChartTitle::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridChartTitle*>(source)) SetPosition(s->position_);
}

// The title goes where its axis goes, so when the category axis options swap the side of the value
// axis, a title left at its default follows.
TcxGridChartPartPosition TcxGridChartColumnDiagramAxisTitle::DefaultPosition() const { return axis_->GetPosition(); }

// ---- legend --------------------------------------------------------------------------------------------

TcxGridChartPartAlignment TcxGridChartLegend::GetAlignment() const {
  // The legend getters share one rule: the own setting, then the parent's answer, then a fixed
  // value. A diagram's legend has the view's as its parent, so when both are left at default the
  // position is cppRight and the alignment cpaCenter.
  if (alignment_ != cpaDefault) return alignment_;
  return parent_ ? parent_->GetAlignment() : cpaCenter;
}

TcxGridChartLegendBorder TcxGridChartLegend::GetBorder() const {
  if (border_ != lbDefault) return border_;
  return parent_ ? parent_->GetBorder() : lbNone;
}

TcxGridChartLegendBorder TcxGridChartLegend::GetKeyBorder() const {
  if (keyBorder_ != lbDefault) return keyBorder_;
  return parent_ ? parent_->GetKeyBorder() : lbSingle;
}

TcxGridChartPartPosition TcxGridChartLegend::GetPosition() const {
  if (position_ != cppDefault) return position_;
  return parent_ ? parent_->GetPosition() : cppRight;
}

// The position is passed up unchanged, so the parent decides by where this legend is placed, not
// by its own position. A diagram legend at the top is horizontal even if the view's legend is at
// the right, as long as both orientations are default.
TcxGridChartPartOrientation TcxGridChartLegend::GetOrientationFor(TcxGridChartPartPosition position) const {
  if (orientation_ != cpoDefault) return orientation_;
  if (parent_) return parent_->GetOrientationFor(position);
  return position == cppTop || position == cppBottom ? cpoHorizontal : cpoVertical;
}

void TcxGridChartLegend::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridChartLegend*>(source)) {
    // The raw settings are copied, not the resolved ones, so a default stays a default and goes on
    // following this legend's own parent.
    SetAlignment(s->alignment_);
    SetBorder(s->border_);
    SetKeyBorder(s->keyBorder_);
    SetOrientation(s->orientation_);
    SetPosition(s->position_);
  }
}

// ---- diagram styles ----------------------------------------------------------------------------------------

TcxGridChartDiagramStyles::TcxGridChartDiagramStyles(TPersistent* owner) : TcxCustomGridStyles(owner) {}

TcxGridChartDiagram* TcxGridChartDiagramStyles::Diagram() const { return dynamic_cast<TcxGridChartDiagram*>(Owner()); }

TcxCustomGridView* TcxGridChartDiagramStyles::GridView() const {
  TcxGridChartDiagram* d = Diagram();
  return d ? d->GridView() : nullptr;
}

void TcxGridChartDiagramStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxGridChartDiagram* diagram = Diagram();
  TcxGridChartView* view = diagram ? diagram->GridView() : nullptr;
  switch (index) {
    case dsLegend:
      // A diagram's legend takes its defaults from the view's legend style, so a style set on the
      // view reaches the legends of its diagrams.
      view->GetStyles()->GetParams(TcxGridChartViewStyles::vsLegend, params);
      return;
    case dsValueCaptions:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
      params.TextColor = ChartPainterOf(view)->ChartValueCaptionTextColor();
      return;
    case dsValues: {
      auto* valueData = dynamic_cast<TcxGridChartDiagramValueData*>(data);
      Integer s = valueData ? valueData->VisibleSeriesIndex : -1;
      Integer v = valueData ? valueData->ValueIndex : -1;
      // Without a valid visible series the colour comes from the value index alone, with -1 raised
      // to 0. The test also covers an index that is out of date because fewer series are visible
      // now.
      if (s < 0 || s >= view->GetVisibleSeriesCount()) {
        TcxCustomGridStyles::DefaultViewParams(index, data, params);
        params.Color = GridChartPaletteColor(std::max<Integer>(v, 0));
      } else {
        view->GetVisibleSeries(s)->Styles()->GetValueParams(v, diagram->IsCategoriesColored(), params);
      }
      // Set after both branches, so the painter's text colour replaces the one that the series
      // style gave.
      params.TextColor = ChartPainterOf(view)->ChartValueTextColor();
      return;
    }
    default:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
  }
}

void TcxGridChartDiagramStyles::GetValueParams(Integer visibleSeriesIndex, Integer valueIndex, TcxStyleParams& params) {
  TcxGridChartDiagramValueData data(visibleSeriesIndex, valueIndex);
  ResolveViewParams(dsValues, &data, nullptr, params);
}

void TcxGridChartColumnDiagramStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomLookAndFeelPainterClass painter = ChartPainterOf(GridView());
  // The styles for a single axis, axis title or set of grid lines resolve through the shared style
  // of their kind, and only that one asks the painter. So a style set on dsAxis serves both axes
  // unless one has its own.
  switch (index) {
    case dsAxis:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
      params.Color = painter->ChartAxisColor();
      params.TextColor = painter->ContentTextColor();
      return;
    case dsCategoryAxis: case dsValueAxis:
      ResolveViewParams(dsAxis, data, nullptr, params);
      return;
    case dsAxisTitle:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
      params.TextColor = painter->ContentTextColor();
      return;
    case dsCategoryAxisTitle: case dsValueAxisTitle:
      ResolveViewParams(dsAxisTitle, data, nullptr, params);
      return;
    case dsGridLines:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
      params.Color = painter->ChartGridLinesColor();
      return;
    case dsCategoryGridLines: case dsValueGridLines:
      ResolveViewParams(dsGridLines, data, nullptr, params);
      return;
    case dsPlot:
      TcxCustomGridStyles::DefaultViewParams(index, data, params);
      params.Color = painter->ChartPlotColor();
      return;
    default:
      TcxGridChartDiagramStyles::DefaultViewParams(index, data, params);
  }
}

// ---- diagrams ----------------------------------------------------------------------------------------------

TcxGridChartDiagram::TcxGridChartDiagram(TcxGridChartView* view) : TSubObject(*view), view_(view) {}

TcxGridChartDiagram::~TcxGridChartDiagram() = default;

// Has to be called once after construction, as CreateHandlers does. The styles class is asked of
// the finished diagram, since a virtual call from the base constructor would not reach a derived
// class. The view's legend has to exist by then, as it becomes the parent.
void TcxGridChartDiagram::CreateSubobjects() {
  legend_ = MakeOwned<TcxGridChartLegend>(view_, view_->Legend());
  styles_.reset(static_cast<TcxGridChartDiagramStyles*>(GetStylesClass()->Create(this)));
}

bool TcxGridChartDiagram::Active() const { return view_->ActiveDiagram() == this; }

// False is ignored: a diagram stops being active when another one is made active or when it is
// disabled.
void TcxGridChartDiagram::SetActive(bool v) {
  if (v) view_->SetActiveDiagram(this);
}

void TcxGridChartDiagram::SetEnabled(bool v) {
  if (v == enabled_) return;
  // The flag has to change before the view is called, as SetActiveDiagram refuses a disabled
  // diagram and searches by this flag. When the active column diagram is disabled, null makes the
  // view take the first diagram still enabled, the bar diagram for instance, or none.
  enabled_ = v;
  if (v) {
    if (!view_->ActiveDiagram()) view_->SetActiveDiagram(this);
  } else if (Active()) {
    view_->SetActiveDiagram(nullptr);
  }
  Changed(1);
}

void TcxGridChartDiagram::Changed(Integer kind) { view_->Changed(kind); }

String TcxGridChartDiagram::GetDisplayText() const {
  String name = ClassType()->ClassName();
  // The first 12 characters are the common class prefix: TcxGridChartColumnDiagram leaves
  // "ColumnDiagram", which is split into "Column Diagram". A rest that lacks "Diagram" or begins
  // with it is returned unsplit.
  String s = name.size() > 12 ? name.substr(12) : String();
  size_t p = s.find("Diagram");
  if (p == String::npos || p == 0) return s;
  return s.substr(0, p) + " " + s.substr(p);
}

bool TcxGridChartDiagram::DoCustomDrawLegend(TcxCanvas* canvas, TcxGridChartLegendViewInfo* viewInfo) {
  // The result tells the caller whether the handler did the drawing. It stays false when there is
  // no handler or the handler leaves it alone. The other custom draw methods work the same way.
  bool done = false;
  if (OnCustomDrawLegend) OnCustomDrawLegend(this, canvas, viewInfo, done);
  return done;
}

bool TcxGridChartDiagram::DoCustomDrawLegendItem(TcxCanvas* canvas, TcxGridChartLegendItemViewInfo* viewInfo) {
  bool done = false;
  if (OnCustomDrawLegendItem) OnCustomDrawLegendItem(this, canvas, viewInfo, done);
  return done;
}

bool TcxGridChartDiagram::DoCustomDrawValue(TcxCanvas* canvas, TcxGridChartDiagramValueViewInfo* viewInfo) {
  bool done = false;
  if (OnCustomDrawValue) OnCustomDrawValue(this, canvas, viewInfo, done);
  return done;
}

void TcxGridChartDiagram::GetValueDisplayText(TcxGridChartSeries* series, Integer valueIndex, String& text) {
  text = series->GetValueDisplayText(valueIndex);
}

void TcxGridChartDiagram::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxGridChartDiagram*>(source);
  if (!s) return TPersistent::Assign(source);
  // Enabling comes first, because the view refuses to activate a disabled diagram. A source that
  // is not active does not deactivate this one; that happens when the diagram matching the active
  // source is assigned.
  SetEnabled(s->enabled_);
  if (s->Active()) SetActive(true);
  legend_->AssignFrom(s->legend_.get());
  styles_->AssignFrom(s->styles_.get());
  OnCustomDrawLegend = s->OnCustomDrawLegend;
  OnCustomDrawLegendItem = s->OnCustomDrawLegendItem;
  OnCustomDrawValue = s->OnCustomDrawValue;
}

void TcxCustomGridChartDiagramOptions::Changed(Integer kind) { diagram_->Changed(kind); }

TcxGridChartColumnDiagramAxis::TcxGridChartColumnDiagramAxis(TcxGridChartColumnDiagram* diagram)
    : TcxCustomGridChartDiagramOptions(diagram),
      title_(MakeOwned<TcxGridChartColumnDiagramAxisTitle>(diagram->GridView(), this)) {}

TcxGridChartColumnDiagramAxis::~TcxGridChartColumnDiagramAxis() = default;

void TcxGridChartColumnDiagramAxis::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxGridChartColumnDiagramAxis*>(source);
  if (!s) return TPersistent::Assign(source);
  SetGridLines(s->gridLines_);
  SetTickMarkKind(s->tickMarkKind_);
  SetTickMarkLabels(s->tickMarkLabels_);
  title_->AssignFrom(s->title_.get());
  SetVisible(s->visible_);
}

TcxGridChartPartPosition TcxGridChartColumnDiagramAxisCategory::GetPosition() const {
  return Diagram()->GetCategoryAxisPosition();
}

void TcxGridChartColumnDiagramAxisCategory::Assign(TPersistent* source) {
  TcxGridChartColumnDiagramAxis::Assign(source);
  if (auto* s = dynamic_cast<TcxGridChartColumnDiagramAxisCategory*>(source)) {
    SetCategoriesInReverseOrder(s->categoriesInReverseOrder_);
    SetValueAxisAtMaxCategory(s->valueAxisAtMaxCategory_);
    SetValueAxisBetweenCategories(s->valueAxisBetweenCategories_);
  }
}

TcxGridChartPartPosition TcxGridChartColumnDiagramAxisValue::GetPosition() const {
  return Diagram()->GetValueAxisPosition();
}

// Without a format of its own the axis borrows the one that all visible series share. Two series
// with "0.0" give "0.0"; "0.0" and "0" disagree and give an empty string, and the label is then
// written by FloatToStr.
String TcxGridChartColumnDiagramAxisValue::GetTickMarkLabelFormat() const {
  if (!tickMarkLabelFormat_.empty()) return tickMarkLabelFormat_;
  TcxGridChartView* view = Diagram()->GridView();
  if (view->GetVisibleSeriesCount() == 0) return String();
  String format = view->GetVisibleSeries(0)->ValueCaptionFormat();
  for (Integer i = 1; i < view->GetVisibleSeriesCount(); ++i)
    if (view->GetVisibleSeries(i)->ValueCaptionFormat() != format) return String();
  return format;
}

String TcxGridChartColumnDiagramAxisValue::GetTickMarkLabelText(double value) const {
  String format = GetTickMarkLabelFormat();
  if (!format.empty()) return FormatFloat(format, value);
  return FloatToStr(value);
}

void TcxGridChartColumnDiagramAxisValue::Assign(TPersistent* source) {
  TcxGridChartColumnDiagramAxis::Assign(source);
  if (auto* s = dynamic_cast<TcxGridChartColumnDiagramAxisValue*>(source)) SetTickMarkLabelFormat(s->tickMarkLabelFormat_);
}

void TcxGridChartColumnDiagramValues::SetBorderWidth(Integer v) {
  // Clamped before the comparison, so setting -5 when the width is 0 is no change and announces
  // nothing.
  v = std::max<Integer>(v, 0);
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Changed(1);
}

void TcxGridChartColumnDiagramValues::SetCaptionPosition(TcxGridChartColumnDiagramValueCaptionPosition v) {
  if (v == captionPosition_) return;
  captionPosition_ = v;
  Changed(1);
}

void TcxGridChartColumnDiagramValues::SetVaryColorsByCategory(bool v) {
  if (v == varyColorsByCategory_) return;
  varyColorsByCategory_ = v;
  Changed(1);
}

void TcxGridChartColumnDiagramValues::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxGridChartColumnDiagramValues*>(source);
  if (!s) return TPersistent::Assign(source);
  SetBorderWidth(s->borderWidth_);
  SetCaptionPosition(s->captionPosition_);
  SetVaryColorsByCategory(s->varyColorsByCategory_);
}

TcxGridChartColumnDiagram::TcxGridChartColumnDiagram(TcxGridChartView* view)
    : TcxGridChartDiagram(view),
      axisCategory_(MakeOwned<TcxGridChartColumnDiagramAxisCategory>(this)),
      axisValue_(MakeOwned<TcxGridChartColumnDiagramAxisValue>(this)),
      values_(MakeOwned<TcxGridChartColumnDiagramValues>(this)) {}

TcxGridChartColumnDiagram::~TcxGridChartColumnDiagram() = default;

bool TcxGridChartColumnDiagram::DoCustomDrawPlot(TcxCanvas* canvas, TcxGridChartColumnDiagramViewInfo* viewInfo,
                                                 const TRect& r) {
  bool done = false;
  if (HasCustomDrawPlot()) OnCustomDrawPlot(this, canvas, viewInfo, r, done);
  return done;
}

// The axis stands left when both flags are equal and right when just one is set. Moving it to the
// last category puts it right, and reversing the categories as well brings it back to the left.
TcxGridChartPartPosition TcxGridChartColumnDiagram::GetValueAxisPosition() const {
  return axisCategory_->ValueAxisAtMaxCategory() == axisCategory_->CategoriesInReverseOrder() ? cppLeft : cppRight;
}

// The same rule for horizontal bars, whose categories run vertically: bottom when both flags are
// equal, top when just one is set.
TcxGridChartPartPosition TcxGridChartBarDiagram::GetValueAxisPosition() const {
  return AxisCategory()->ValueAxisAtMaxCategory() == AxisCategory()->CategoriesInReverseOrder() ? cppBottom : cppTop;
}

// Colours vary by category only with exactly one visible series. With more, each series keeps one
// colour, so that it can be told from the others.
bool TcxGridChartColumnDiagram::IsCategoriesColored() const {
  return GridView()->GetVisibleSeriesCount() == 1 && values_->VaryColorsByCategory();
}

void TcxGridChartColumnDiagram::Assign(TPersistent* source) {
  TcxGridChartDiagram::Assign(source);
  if (auto* s = dynamic_cast<TcxGridChartColumnDiagram*>(source)) {
    axisCategory_->Assign(s->axisCategory_.get());
    axisValue_->Assign(s->axisValue_.get());
    values_->Assign(s->values_.get());
    OnCustomDrawPlot = s->OnCustomDrawPlot;
  }
}

// ---- data controller and view data ----------------------------------------------------------------------

TcxGridChartDataController::TcxGridChartDataController(TComponent* owner) : TcxDataController(owner) {}

TcxGridChartView* TcxGridChartDataController::GridView() const { return dynamic_cast<TcxGridChartView*>(GetOwner()); }

// Items that are neither categories nor series have no ID and give -1.
int TcxGridChartDataController::GetItemID(TObject* item) {
  if (auto* c = dynamic_cast<TcxGridChartCategories*>(item)) return c->DataBinding()->ID();
  if (auto* s = dynamic_cast<TcxGridChartSeries*>(item)) return s->ID();
  return -1;
}

// Item 0 is the categories object and item n is series n - 1. With three series the valid indexes
// are 0 to 3, and 4 gives null. Code that turns item indexes into series has to keep this shift by
// one.
TObject* TcxGridChartDataController::GetItem(int index) {
  TcxGridChartView* view = GridView();
  if (!view) return TcxDataController::GetItem(index);
  if (index == 0) return view->Categories();
  if (index >= 1 && index <= view->GetSeriesCount()) return view->GetSeries(index - 1);
  return nullptr;
}

// The view is locked first and, in EndUpdate, released last. Whatever the data controller
// announces while ending its own update thus still falls within the view's update.
void TcxGridChartDataController::BeginUpdate() {
  if (TcxGridChartView* view = GridView()) view->BeginUpdate();
  TcxDataController::BeginUpdate();
}

void TcxGridChartDataController::EndUpdate() {
  TcxDataController::EndUpdate();
  if (TcxGridChartView* view = GridView()) view->EndUpdate();
}

TcxGridChartView* TcxGridChartViewData::ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }

Integer TcxGridChartViewData::GetValueCount() const { return DataController()->RowCount(); }

// A value index counts the data controller's rows, which need not be in the order of the records.
// Reading data takes this translation first; -1 stands for an index out of range.
Integer TcxGridChartViewData::GetRecordIndex(Integer valueIndex) const {
  if (valueIndex < 0 || valueIndex >= DataController()->RowCount()) return -1;
  return DataController()->RowInfoAt(valueIndex).RecordIndex;
}

String TcxGridChartViewData::GetCategory(Integer valueIndex) const {
  Integer record = GetRecordIndex(valueIndex);
  TcxGridChartItemDataBinding* b = ChartView()->Categories()->DataBinding();
  if (record < 0 || b->ItemIndex() < 0) return String();
  Variant v = DataController()->GetValue(record, b->ItemIndex());
  // Null and unassigned cells become an empty text, the same answer as for a bad index or unlinked
  // categories.
  return VarIsNull(v) || VarIsEmpty(v) ? String() : VarToStr(v);
}

Variant TcxGridChartViewData::GetValue(Integer seriesIndex, Integer valueIndex) const {
  Integer record = GetRecordIndex(valueIndex);
  TcxGridChartView* view = ChartView();
  if (record < 0 || seriesIndex < 0 || seriesIndex >= view->GetSeriesCount()) return Variant(0);
  Integer item = view->GetSeries(seriesIndex)->DataBinding()->ItemIndex();
  if (item < 0) return Variant(0);
  Variant v = DataController()->GetValue(record, item);
  // The series index counts all series, hidden ones too. Null, text and Boolean cells give 0 like
  // a bad index, so callers always get a number but cannot tell a missing value from a real zero.
  if (!IsNumericValue(v)) return Variant(0);
  return v;
}

// ---- options and styles ----------------------------------------------------------------------------------

void TcxGridChartOptionsBehavior::SetValueHints(bool v) {
  if (v == valueHints_) return;
  valueHints_ = v;
  Changed(0);
}

void TcxGridChartOptionsBehavior::AssignFrom(TPersistent* source) {
  TcxCustomGridOptionsBehavior::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridChartOptionsBehavior*>(source)) SetValueHints(s->valueHints_);
}

void TcxGridChartViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomGridViewStyles::DefaultViewParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = ChartPainterOf(GridView());
  // The painter's colours overwrite those from the base class, so this has to follow the base
  // call. The title takes only a text colour from the painter, the legend also a background.
  if (index == vsTitle) {
    params.TextColor = painter->ContentTextColor();
  } else if (index == vsLegend) {
    params.Color = painter->ContentColor();
    params.TextColor = painter->ContentTextColor();
  }
}

// ---- controller --------------------------------------------------------------------------------------------

TcxGridChartView* TcxGridChartController::ChartView() const { return static_cast<TcxGridChartView*>(GridView()); }

bool TcxGridChartController::HandlesDesignTimeMouse(TcxCustomGridHitTest* hitTest) {
  if (TcxCustomGridController::HandlesDesignTimeMouse(hitTest)) return true;
  Integer code = hitTest ? hitTest->GetHitTestCode() : -1;
  return code == 53 || code == 54;
}

TObject* TcxGridChartController::GetPatternObject(TObject* object) {
  if (auto* s = dynamic_cast<TcxGridChartSeries*>(object)) {
    // The series of the pattern view is found by ID, since its position there may differ. This
    // works because AssignSeries gives the copies the IDs of their source series.
    auto* pattern = static_cast<TcxGridChartView*>(GridView()->PatternOrSelf());
    return pattern->FindSeriesByID(s->ID());
  }
  return TcxCustomGridController::GetPatternObject(object);
}

void TcxGridChartController::GetValueHintText(TcxGridChartSeries* series, Integer valueIndex, String& text) {
  text = Format(ReplaceResourceText("%s for %s is %s"),
                {series->GetDisplayText(), ChartView()->GetViewData()->GetCategory(valueIndex),
                 series->GetValueDisplayText(valueIndex)});
  // The standard text is built first and passed by reference, so a handler can keep, extend or
  // replace it.
  ChartView()->DoGetValueHint(series, valueIndex, text);
}

// ---- the view ------------------------------------------------------------------------------------------------

TcxGridChartView::TcxGridChartView(TComponent* owner) : TcxCustomGridView(owner) {}

TcxGridChartView::~TcxGridChartView() = default;

void TcxGridChartView::CreateOptions() {
  TcxCustomGridView::CreateOptions();
  // Each diagram's legend takes this one as its parent, so it has to exist before the diagrams are
  // made and remain until they are gone.
  legend_ = new TcxGridChartLegend(this);
  title_ = new TcxGridChartTitle(this);
}

void TcxGridChartView::DestroyOptions() {
  FreeAndNil(title_);
  FreeAndNil(legend_);
  TcxCustomGridView::DestroyOptions();
}

void TcxGridChartView::CreateHandlers() {
  categories_ = new TcxGridChartCategories(this);
  diagramColumn_ = new TcxGridChartColumnDiagram(this);
  diagramColumn_->CreateSubobjects();
  // The column diagram is added first, so if it is enabled it becomes the active one; adding the
  // bar diagram then leaves that choice alone.
  AddDiagram(diagramColumn_);
  diagramBar_ = new TcxGridChartBarDiagram(this);
  diagramBar_->CreateSubobjects();
  AddDiagram(diagramBar_);
  TcxCustomGridView::CreateHandlers();
  // Linking needs the data controller, so it waits for the base class's handlers. The categories
  // are linked before any series is added, which matches their place as item 0.
  categories_->DataBinding()->Link(categories_);
}

void TcxGridChartView::DestroyHandlers() {
  // Cleared before the loop, so nothing that runs during the deletions gets a deleted diagram from
  // ActiveDiagram. The loop over the series further down ends because each freed series takes
  // itself out of series_.
  activeDiagram_ = nullptr;
  for (TcxGridChartDiagram* d : diagrams_) delete d;
  diagrams_.clear();
  diagramColumn_ = nullptr;
  diagramBar_ = nullptr;
  while (!series_.empty()) series_.back()->Free();
  // The binding gives up its item before the base class takes down its handlers. The categories
  // object itself is freed last, since the data controller hands it out as item 0 for as long as
  // it is used.
  if (categories_) categories_->DataBinding()->Unlink(categories_);
  TcxCustomGridView::DestroyHandlers();
  visibleSeries_.clear();
  FreeAndNil(categories_);
}

TcxGridChartViewInfo* TcxGridChartView::GetViewInfo() const {
  return reinterpret_cast<TcxGridChartViewInfo*>(ViewInfo());
}

void TcxGridChartView::SetName(String newName) {
  String old = Name();
  TcxCustomGridView::SetName(std::move(newName));
  // Series names are adjusted only if the view's name really changed. Just the series with the
  // same owner as the view are collected, and the callback then finds them by position in this
  // separate list.
  if (old == Name() || !Owner()) return;
  std::vector<TcxGridChartSeries*> own;
  for (TcxGridChartSeries* s : series_)
    if (s->Owner() == Owner()) own.push_back(s);
  RenameChildrenByPrefix(this, Owner(), Name(), old, Integer(own.size()),
                         [own](TComponent*, int i) -> TComponent* { return own[size_t(i)]; });
}

void TcxGridChartView::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TcxCustomGridView::GetChildren(proc, root);
  for (TcxGridChartSeries* s : series_)
    if (s->Owner() == root) proc(s);
}

void TcxGridChartView::UpdateControl(TcxUpdateControlInfo* info) {
  // A mere change of the focused row goes to the base class without marking the chart as changed.
  // Data and layout changes also bring the view in line with its pattern; during loading and
  // destruction both steps are left out.
  if (!IsDestroying() && !BeingLoaded() && !dynamic_cast<TcxFocusedRowChangedInfo*>(info)) {
    Changed(1);
    if (dynamic_cast<TcxDataChangedInfo*>(info) || dynamic_cast<TcxLayoutChangedInfo*>(info))
      SynchronizeWithPattern(true);
  }
  TcxCustomGridView::UpdateControl(info);
}

// Diagrams.

TcxGridChartDiagram* TcxGridChartView::FirstEnabledDiagram() const {
  for (TcxGridChartDiagram* d : diagrams_)
    if (d->Enabled()) return d;
  return nullptr;
}

void TcxGridChartView::AddDiagram(TcxGridChartDiagram* diagram) {
  diagrams_.push_back(diagram);
  // Null asks for the first enabled diagram, so adding a disabled one leaves the view without an
  // active diagram.
  if (!activeDiagram_) SetActiveDiagram(nullptr);
}

// Only takes the diagram off the list; it is not deleted here. The active pointer is cleared
// before a new choice is made, so if no enabled diagram is left it stays null, and no change is
// announced for it.
void TcxGridChartView::RemoveDiagram(TcxGridChartDiagram* diagram) {
  auto it = std::find(diagrams_.begin(), diagrams_.end(), diagram);
  if (it == diagrams_.end()) return;
  diagrams_.erase(it);
  if (diagram == diagramColumn_) diagramColumn_ = nullptr;
  if (diagram == diagramBar_) diagramBar_ = nullptr;
  if (diagram == activeDiagram_) {
    activeDiagram_ = nullptr;
    SetActiveDiagram(nullptr);
  }
}

// Null means the first enabled diagram, not none; the view has none only if no diagram is enabled.
// A disabled diagram is refused without notice, so callers have to check whether the change took
// place.
void TcxGridChartView::SetActiveDiagram(TcxGridChartDiagram* diagram) {
  if (!diagram) diagram = FirstEnabledDiagram();
  if (diagram == activeDiagram_ || (diagram && !diagram->Enabled())) return;
  activeDiagram_ = diagram;
  Changed(1);
  DoActiveDiagramChanged(diagram);
}

String TcxGridChartView::GetPresentationCaption(Integer i) const { return Diagrams(i)->GetDisplayText(); }

void TcxGridChartView::ExecutePresentation(Integer i) {
  TcxGridChartDiagram* d = Diagrams(i);
  if (d->Active()) return;
  d->SetActive(true);
  // Tested again, because a disabled diagram refuses to become active, and the designer is not to
  // be told of a change that did not happen.
  if (Control() && d->Active()) Control()->NotifyDesignerModified();
  if (Level() && Level()->IsTop()) Level()->SetActive(true);
}

// Series.

TcxGridChartSeries* TcxGridChartView::CreateSeries() {
  // The new series belongs to the view's owner, not to the view. That is why the view frees its
  // series itself in DestroyHandlers and ClearSeries.
  auto* series = new TcxGridChartSeries(Owner());
  AddSeries(series);
  return series;
}

// The order matters: the series gets its place and number first, JoinView then makes it count as a
// member and creates its binding, and only after that can the binding be linked to the data
// controller. Adding a series that is already listed does nothing.
void TcxGridChartView::AddSeries(TcxGridChartSeries* series) {
  if (IndexOfSeries(series) >= 0) return;
  series_.push_back(series);
  RenumberSeries(series_.size() - 1);
  series->JoinView(this);
  RefreshVisibleSeriesList();
  series->DataBinding()->Link(series);
  Changed(1);
}

void TcxGridChartView::RemoveSeries(TcxGridChartSeries* series) {
  // Noted before the series is taken out. A series withdrawn earlier is no longer listed but still
  // knows its view, and this call cuts that last tie. For a listed one, TakeSeriesOut has already
  // announced the change.
  const bool listed = IndexOfSeries(series) >= 0;
  TakeSeriesOut(series);
  if (series->view_ != this) return;
  series->view_ = nullptr;
  // Taken out while the view was in use, the series may still have values in the layout made
  // then: the view lays out anew now that it ends, unless it did since.
  if (!listed && !IsDestroying() && itemListHold_.LayoutMayName()) Changed(1);
}

// Removes the series from the list and the data controller but leaves its view_ set, so code still
// working with it can reach the view. Only RemoveSeries clears that. A second call finds no place
// and returns.
void TcxGridChartView::TakeSeriesOut(TcxGridChartSeries* series) {
  const Integer at = IndexOfSeries(series);
  if (at < 0) return;
  series->DataBinding()->Unlink(series);
  places_.TakeOut(series_, size_t(at), series, &TcxGridChartSeries::numberedIndex_);
  itemListHold_.TakenOut();
  RefreshVisibleSeriesList();
  if (!IsDestroying()) Changed(1);
}

void TcxGridChartView::ClearSeries() {
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  // Every series goes: the visible list is emptied first (it never points at a freed one) and
  // made once at the end, not once per series freed; while the view lays out or paints, it
  // stays as it is until that is over.
  if (!itemListHold_.Held()) visibleSeries_.clear();
  // The release sits in an inner block, so the visible list is rebuilt before the outer EndUpdate,
  // when the view may act on the changes. The loop ends because freeing a series removes it from
  // series_.
  HoldItemLists(true);
  {
    Finally release{[this] { HoldItemLists(false); }};
    while (!series_.empty()) series_.back()->Free();
  }
}

void TcxGridChartView::ChangeSeriesIndex(TcxGridChartSeries* series, Integer index) {
  const Integer at = IndexOfSeries(series);
  if (at < 0) return;
  // The index is the place after the move: moving A to 2 in A, B, C, D removes it first and gives
  // B, C, A, D. With four series 9 becomes 3 and -2 becomes 0. The range is never empty, as the
  // series itself was found above.
  index = std::clamp<Integer>(index, 0, GetSeriesCount() - 1);
  if (at == index) return;
  series_.erase(series_.begin() + at);
  series_.insert(series_.begin() + index, series);
  // Entries before the smaller of the two places have not moved, so their numbers stay valid.
  RenumberSeries(size_t(std::min(at, index)));
  RefreshVisibleSeriesList();
  Changed(1);
}

TcxGridChartSeries* TcxGridChartView::FindSeriesByID(Integer id) const {
  for (TcxGridChartSeries* s : series_)
    if (s->ID() == id) return s;
  return nullptr;
}

// A series of another view is turned away by its view_ before any lookup. The recorded number goes
// along to the lookup, so code that changes the order of series_ has to renumber from the first
// entry that moved.
Integer TcxGridChartView::IndexOfSeries(const TcxGridChartSeries* series) const {
  if (series->view_ != this) return -1;
  return Integer(places_.PlaceIn(series_, series, series->numberedIndex_));
}

void TcxGridChartView::RenumberSeries(size_t from) { places_.Number(series_, from, &TcxGridChartSeries::numberedIndex_); }

void TcxGridChartView::HoldItemLists(bool hold) {
  if (hold) {
    itemListHold_.Hold();
  } else if (itemListHold_.Release()) {
    // A copy is needed because the refresh overwrites the list. Only the addresses are compared,
    // so an entry for a series freed meanwhile is not followed.
    const std::vector<TcxGridChartSeries*> before = visibleSeries_;
    RefreshVisibleSeriesList();
    // A layout made while the list was held is made anew with the list as it is now.
    if (visibleSeries_ != before && !IsDestroying()) Changed(1);
  }
}

// While the list is held, it and the visible indexes stay as they are, even if series_ changes.
// With A and C visible and B hidden, A gets 0, B gets -1 and C gets 1.
void TcxGridChartView::RefreshVisibleSeriesList() {
  if (!itemListHold_.MayRefresh()) return;
  visibleSeries_.clear();
  for (TcxGridChartSeries* s : series_) {
    s->visibleIndex_ = s->Visible() ? Integer(visibleSeries_.size()) : -1;
    if (s->Visible()) visibleSeries_.push_back(s);
  }
}

// Zero stands for no explicit width. The grid's width is next, and 700 is used when there is no
// grid or its width is 0.
Integer TcxGridChartView::GetDefaultWidth(Integer width) const {
  if (width != 0) return width;
  Integer w = Control() ? Control()->Width() : 0;
  return w != 0 ? w : 700;
}

Integer TcxGridChartView::GetDefaultHeight(Integer height) const {
  if (height != 0) return height;
  // A detail view takes the height limit of its parent level before the height of the grid, as
  // long as that limit is not 0.
  if (Level() && Level()->Parent() && Level()->Parent()->MaxDetailHeight() != 0)
    return Level()->Parent()->MaxDetailHeight();
  Integer h = Control() ? Control()->Height() : 0;
  return h != 0 ? h : 500;
}

// Events.

void TcxGridChartView::DoActiveDiagramChanged(TcxGridChartDiagram* diagram) {
  if (diagram && OnActiveDiagramChanged) OnActiveDiagramChanged(this, diagram);
}

bool TcxGridChartView::DoCustomDrawLegend(TcxCanvas* canvas, TcxGridChartLegendViewInfo* viewInfo) {
  bool done = false;
  if (OnCustomDrawLegend) OnCustomDrawLegend(this, canvas, viewInfo, done);
  return done;
}

bool TcxGridChartView::DoCustomDrawLegendItem(TcxCanvas* canvas, TcxGridChartLegendItemViewInfo* viewInfo) {
  bool done = false;
  if (OnCustomDrawLegendItem) OnCustomDrawLegendItem(this, canvas, viewInfo, done);
  return done;
}

void TcxGridChartView::DoGetValueHint(TcxGridChartSeries* series, Integer valueIndex, String& text) {
  if (OnGetValueHint) OnGetValueHint(this, series, valueIndex, text);
}

void TcxGridChartView::AssignSeries(TcxGridChartView* source) {
  // A series of the source's ID is kept, else one is made; they take the source's order; the
  // rest are freed. Every step is done once for all series (the visible list too), so that
  // the whole is linear in the series.
  std::unordered_map<Integer, TcxGridChartSeries*> byID;
  byID.reserve(series_.size());
  for (TcxGridChartSeries* own : series_) byID.emplace(own->ID(), own);
  std::vector<TcxGridChartSeries*> order;
  order.reserve(source->series_.size());
  for (TcxGridChartSeries* from : source->series_) {
    auto it = byID.find(from->ID());
    TcxGridChartSeries* to = nullptr;
    if (it != byID.end()) {
      to = it->second;
      // A matched series is taken off the map, so each of the view's series serves one source
      // series at most; a second source series with the same ID gets a new one.
      byID.erase(it);
    } else {
      to = new TcxGridChartSeries(Owner());
      series_.push_back(to);
      RenumberSeries(series_.size() - 1);
      to->JoinView(this);
      to->DataBinding()->Link(to);
      // Linking drew a fresh ID from this view's counter. It is replaced by the source's, so that
      // later assignments and the pattern lookup find the series again.
      to->DataBinding()->SetID(from->ID());
    }
    order.push_back(to);
  }
  std::unordered_set<TcxGridChartSeries*> kept(order.begin(), order.end());
  std::vector<TcxGridChartSeries*> rest;
  for (TcxGridChartSeries* own : series_)
    if (!kept.count(own)) rest.push_back(own);
  // From here on the series stand in the source's order and the ones to be freed are no longer
  // listed. The copying loop below relies on both views having matching series at the same index.
  series_ = std::move(order);
  RenumberSeries();
  // Freed last first, as their IDs are given back.
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
    TcxGridChartSeries* gone = *it;
    // Detached by hand: with view_ null the destructor does not call RemoveSeries, so freeing many
    // series rebuilds no list and announces no change for each.
    gone->DataBinding()->Unlink(gone);
    gone->view_ = nullptr;
    gone->numberedIndex_ = -1;
    gone->Free();
  }
  // Assigning the visible flag would rebuild the visible list for each series. The hold blocks
  // that, and the one refresh after the release takes in all the flags at once.
  itemListHold_.Hold();
  {
    Finally release{[this] { itemListHold_.Release(); }};
    for (size_t i = 0; i < series_.size(); ++i) series_[i]->Assign(source->series_[i]);
  }
  RefreshVisibleSeriesList();
  Changed(1);
}

void TcxGridChartView::DoAssign(TcxCustomGridView* source) {
  if (auto* s = dynamic_cast<TcxGridChartView*>(source)) {
    // One bracket of the view and one of its data controller: the series' fields made,
    // retyped and resorted are taken in once at the end.
    BeginUpdate();
    TcxCustomDataController* dc = DataController();
    dc->BeginUpdate();
    Finally end{[this, dc] {
      dc->EndUpdate();
      EndUpdate();
    }};
    categories_->AssignFrom(s->categories_);
    categories_->DataBinding()->SetID(s->categories_->DataBinding()->ID());
    AssignSeries(s);
    // Copied after the series, because linking new ones draws from this view's counter. New IDs
    // then continue where the source's would.
    nextID_ = s->nextID_;
    diagramBar_->Assign(s->diagramBar_);
    diagramColumn_->Assign(s->diagramColumn_);
    legend_->AssignFrom(s->legend_);
    title_->AssignFrom(s->title_);
    OnActiveDiagramChanged = s->OnActiveDiagramChanged;
    OnCustomDrawLegend = s->OnCustomDrawLegend;
    OnCustomDrawLegendItem = s->OnCustomDrawLegendItem;
    OnGetValueHint = s->OnGetValueHint;
  }
  // Runs for every source, also one that is not a chart view, and after the update bracket above
  // has closed.
  TcxCustomGridView::DoAssign(source);
}

}  // namespace korvan
