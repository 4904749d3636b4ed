/*
 * Implements the grid's table view: its columns with their options, styles and summaries, the
 * view's own options, preview and styles, and the publishing of these properties for form files. A
 * column finds its view through GridView(), which can be null, while grouping and summaries live
 * in the view's data controller, so columns read and write them there. Setters typically store a
 * value and report a change only when it differed, and larger operations are bracketed by
 * BeginUpdate and EndUpdate. Header and footer drawing parameters go from the column's styles to
 * the view's styles and end at the look-and-feel painter. The preview takes one column out of the
 * visible set, so the column's visibility answers depend on it. InitializeCxGridTableView
 * registers the classes and has to run before they are looked up by name.
 */
#include "gridviews/cxGridTableView.h"

#include <algorithm>

#include "data/cxVariants.h"
#include "editors/cxEdit.h"
#include "foundation/dxOffice11.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableController.h"
#include "gridviews/cxGridTableViewInfo.h"
#include "gridviews/internal/cxGridTableHitTests.h"
#include "gridviews/internal/cxGridTableViewDragDrop.h"
#include "gridviews/internal/cxGridViewPropertyUtils.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

namespace {

const TcxResourceStringRec scxGridNewItemRowInfoText{"scxGridNewItemRowInfoText", "Click here to add a new row"};
const TcxResourceStringRec scxGridColumnsCustomization{"scxGridColumnsCustomization", "Columns customization"};

using cxgridviews_internal::AlignmentVertType;
using cxgridviews_internal::SortOrderType;
// Shared by the footer, group footer and group kinds of TcxGridColumnSummary, so the three read
// and write the same names. The names stand in ordinal order, starting with skNone, and have to
// follow the enum when it changes.
PTypeInfo SummaryKindType() {
  return EnumTypeInfo("TcxSummaryKind", {"skNone", "skSum", "skMin", "skMax", "skCount", "skAverage"});
}

}  // namespace

// ---- published properties ---------------------------------------------------------------------

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridColumnOptions) {
  using O = TcxGridColumnOptions;
  // A default tells the form writer which value it can leave out; it does not set the member. It
  // must equal the value a new object starts with, otherwise a form saved with that value would
  // load with a different one. This holds for the property lists that follow too.
  p.Bool("CellMerging", &O::CellMerging, &O::SetCellMerging).Default(false);
  p.Bool("Grouping", &O::Grouping, &O::SetGrouping).Default(true);
  p.Bool("HorzSizing", &O::HorzSizing, &O::SetHorzSizing).Default(true);
  p.Bool("Moving", &O::Moving, &O::SetMoving).Default(true);
  p.Enum("SortByDisplayText", &O::SortByDisplayText, &O::SetSortByDisplayText,
         EnumTypeInfo("TcxGridItemSortByDisplayText", {"isbtDefault", "isbtOn", "isbtOff"}))
      .Default(isbtDefault);
  p.Bool("Sorting", &O::Sorting, &O::SetSorting).Default(true);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridColumnStyles) {
  using S = TcxGridColumnStyles;
  p.Object("Footer", &S::Footer, &S::SetFooter, TcxStyle::StaticClass());
  p.Object("Header", &S::Header, &S::SetHeader, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridColumnSummary) {
  using S = TcxGridColumnSummary;
  p.Str("FooterFormat", &S::FooterFormat, &S::SetFooterFormat);
  p.Enum("FooterKind", &S::FooterKind, &S::SetFooterKind, SummaryKindType()).Default(skNone);
  p.Str("GroupFooterFormat", &S::GroupFooterFormat, &S::SetGroupFooterFormat);
  p.Enum("GroupFooterKind", &S::GroupFooterKind, &S::SetGroupFooterKind, SummaryKindType()).Default(skNone);
  p.Str("GroupFormat", &S::GroupFormat, &S::SetGroupFormat);
  p.Enum("GroupKind", &S::GroupKind, &S::SetGroupKind, SummaryKindType()).Default(skNone);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridColumn) {
  using C = TcxGridColumn;
  // The neutral value is not a constant here: an unassigned alignment comes from the column's data
  // binding. A method therefore decides whether the value is written, in place of a fixed default.
  p.Enum("FooterAlignmentHorz", &C::GetFooterAlignmentHorz, &C::SetFooterAlignmentHorz, AlignmentTypeInfo())
      .Stored(&C::IsFooterAlignmentHorzStored);
  p.Object("HeaderGlyph", &C::HeaderGlyph, &C::SetHeaderGlyph, TBitmap::StaticClass());
  p.Enum("HeaderGlyphAlignmentHorz", &C::HeaderGlyphAlignmentHorz, &C::SetHeaderGlyphAlignmentHorz, AlignmentTypeInfo())
      .Default(taLeftJustify);
  p.Enum("HeaderGlyphAlignmentVert", &C::HeaderGlyphAlignmentVert, &C::SetHeaderGlyphAlignmentVert,
         AlignmentVertType())
      .Default(vaCenter);
  p.Object("Options", &C::OptionsObject, &C::SetOptionsObject, TcxGridColumnOptions::StaticClass());
  p.Object("Styles", &C::StylesObject, &C::SetStylesObject, TcxGridColumnStyles::StaticClass());
  // The column's summary settings are items of the data controller's summary, which is stored.
  p.Object("Summary", &C::SummaryObject, &C::SetSummary, TcxGridColumnSummary::StaticClass()).Stored(false);
  p.Int("BestFitMaxWidth", &C::BestFitMaxWidth, &C::SetBestFitMaxWidth).Default(0);
  // An index of -1 stands for a column that is not grouped, the same value that ChangeGroupIndex
  // takes as a request to ungroup.
  p.Int("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(-1);
  p.Enum("HeaderAlignmentHorz", &C::HeaderAlignmentHorz, &C::SetHeaderAlignmentHorz, AlignmentTypeInfo())
      .Stored(&C::IsHeaderAlignmentHorzAssigned);
  p.Enum("HeaderAlignmentVert", &C::HeaderAlignmentVert, &C::SetHeaderAlignmentVert, AlignmentVertType())
      .Stored(&C::IsHeaderAlignmentVertAssigned);
  p.Bool("Hidden", &C::Hidden, &C::SetHidden).Stored(&C::IsHiddenStored);
  p.Int("MinWidth", &C::MinWidth, &C::SetMinWidth).Default(20);
  p.Int("SortIndex", &C::SortIndex, &C::SetSortIndex).Default(-1);
  p.Enum("SortOrder", &C::SortOrder, &C::SetSortOrder, SortOrderType()).Stored(&C::IsSortOrderStored);
  p.Bool("Visible", &C::Visible, &C::SetVisible).Stored(&C::IsVisibleStored);
  p.Int("Width", &C::Width, &C::SetWidth).Stored(&C::IsWidthAssigned);
}
// A summary item and a group's item link name their column in the form text.
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableSummaryItem) {
  using I = TcxGridTableSummaryItem;
  p.Object("Column", &I::Column, &I::SetColumn, TcxGridColumn::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableSummaryGroupItemLink) {
  using L = TcxGridTableSummaryGroupItemLink;
  p.Object("Column", &L::Column, &L::SetColumn, TcxGridColumn::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableFiltering) {
  using F = TcxGridTableFiltering;
  p.Bool("ColumnMRUItemsList", &F::ColumnMRUItemsList, &F::SetColumnMRUItemsList).Default(true);
  p.Int("ColumnMRUItemsListCount", &F::ColumnMRUItemsListCount, &F::SetColumnMRUItemsListCount).Default(5);
  p.Int("ColumnPopupDropDownWidth", &F::ColumnPopupDropDownWidth, &F::SetColumnPopupDropDownWidth).Default(0);
  p.Int("ColumnPopupMaxDropDownItemCount", &F::ColumnPopupMaxDropDownItemCount,
        &F::SetColumnPopupMaxDropDownItemCount)
      .Default(15);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableOptionsBehavior) {
  using O = TcxGridTableOptionsBehavior;
  p.Int("BestFitMaxRecordCount", &O::BestFitMaxRecordCount, &O::SetBestFitMaxRecordCount).Default(0);
  p.Bool("ColumnHeaderHints", &O::ColumnHeaderHints, &O::SetColumnHeaderHints).Default(true);
  p.Bool("CopyPreviewToClipboard", &O::CopyPreviewToClipboard, &O::SetCopyPreviewToClipboard).Default(true);
  p.Bool("ExpandMasterRowOnDblClick", &O::ExpandMasterRowOnDblClick, &O::SetExpandMasterRowOnDblClick).Default(true);
  p.Bool("FocusCellOnCycle", &O::FocusCellOnCycle, &O::SetFocusCellOnCycle).Default(false);
  p.Bool("PullFocusing", &O::PullFocusing, &O::SetPullFocusing).Default(false);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableOptionsCustomize) {
  using O = TcxGridTableOptionsCustomize;
  // The published names speak of columns while several members behind them speak of items. Form
  // files hold the published name, so that is the one that must not change; the member can be
  // renamed freely.
  p.Bool("ColumnFiltering", &O::ItemFiltering, &O::SetItemFiltering).Default(true);
  p.Bool("ColumnGrouping", &O::ItemGrouping, &O::SetItemGrouping).Default(true);
  p.Bool("ColumnHiding", &O::ItemHiding, &O::SetItemHiding).Default(false);
  p.Bool("ColumnHidingOnGrouping", &O::ColumnHidingOnGrouping, &O::SetColumnHidingOnGrouping).Default(true);
  p.Bool("ColumnHorzSizing", &O::ColumnHorzSizing, &O::SetColumnHorzSizing).Default(true);
  p.Bool("ColumnMoving", &O::ItemMoving, &O::SetItemMoving).Default(true);
  p.Bool("ColumnSorting", &O::ItemSorting, &O::SetItemSorting).Default(true);
  p.Bool("ColumnsQuickCustomization", &O::ItemsQuickCustomization, &O::SetItemsQuickCustomization).Default(false);
  p.Int("ColumnsQuickCustomizationMaxDropDownCount", &O::ItemsQuickCustomizationMaxDropDownCount,
        &O::SetItemsQuickCustomizationMaxDropDownCount)
      .Default(0);
  p.Bool("DataRowSizing", &O::DataRowSizing, &O::SetDataRowSizing).Default(false);
  p.Bool("GroupBySorting", &O::GroupBySorting, &O::SetGroupBySorting).Default(false);
  p.Bool("GroupRowSizing", &O::GroupRowSizing, &O::SetGroupRowSizing).Default(false);
}
KORVAN_IMPLEMENT_CLASS(TcxGridTableOptionsData)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableOptionsSelection) {
  using O = TcxGridTableOptionsSelection;
  p.Bool("CellMultiSelect", &O::CellMultiSelect, &O::SetCellMultiSelect).Default(false);
  p.Bool("CellSelect", &O::CellSelect, &O::SetCellSelect).Stored(&O::IsCellSelectStored);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableOptionsView) {
  using O = TcxGridTableOptionsView;
  p.Bool("CellAutoHeight", &O::CellAutoHeight, &O::SetCellAutoHeight).Default(false);
  p.Int("CellTextMaxLineCount", &O::CellTextMaxLineCount, &O::SetCellTextMaxLineCount).Default(0);
  p.Bool("ColumnAutoWidth", &O::ColumnAutoWidth, &O::SetColumnAutoWidth).Default(false);
  p.Int("DataRowHeight", &O::DataRowHeight, &O::SetDataRowHeight).Default(0);
  p.Bool("ExpandButtonsForEmptyDetails", &O::ExpandButtonsForEmptyDetails, &O::SetExpandButtonsForEmptyDetails)
      .Default(true);
  p.Bool("Footer", &O::Footer, &O::SetFooter).Default(false);
  p.Bool("FooterAutoHeight", &O::FooterAutoHeight, &O::SetFooterAutoHeight).Default(false);
  // The property publishes the raw setting, so clDefault is kept as such. GetGridLineColor turns
  // it into the painter's color only when the color is needed, and the two separator colors below
  // work the same way.
  p.Int("GridLineColor", &O::GridLineColor, &O::SetGridLineColor).Default(clDefault);
  p.Enum("GridLines", &O::GridLines, &O::SetGridLines,
         EnumTypeInfo("TcxGridLines", {"glBoth", "glNone", "glVertical", "glHorizontal"}))
      .Default(glBoth);
  p.Bool("GroupByBox", &O::GroupByBox, &O::SetGroupByBox).Default(true);
  p.Enum("GroupFooters", &O::GroupFooters, &O::SetGroupFooters,
         EnumTypeInfo("TcxGridGroupFootersMode", {"gfInvisible", "gfVisibleWhenExpanded", "gfAlwaysVisible"}))
      .Default(gfInvisible);
  p.Int("GroupRowHeight", &O::GroupRowHeight, &O::SetGroupRowHeight).Default(0);
  p.Enum("GroupRowStyle", &O::GroupRowStyle, &O::SetGroupRowStyle,
         EnumTypeInfo("TcxGridGroupRowStyle", {"grsStandard", "grsOffice11"}))
      .Default(grsStandard);
  p.Bool("Header", &O::Header, &O::SetHeader).Default(true);
  p.Bool("HeaderAutoHeight", &O::HeaderAutoHeight, &O::SetHeaderAutoHeight).Default(false);
  p.Bool("HeaderEndEllipsis", &O::HeaderEndEllipsis, &O::SetHeaderEndEllipsis).Default(false);
  p.Int("HeaderHeight", &O::HeaderHeight, &O::SetHeaderHeight).Default(0);
  p.Bool("Indicator", &O::Indicator, &O::SetIndicator).Default(false);
  p.Int("IndicatorWidth", &O::IndicatorWidth, &O::SetIndicatorWidth).Default(12);
  p.Bool("NewItemRow", &O::NewItemRow, &O::SetNewItemRow).Default(false);
  p.Str("NewItemRowInfoText", &O::NewItemRowInfoText, &O::SetNewItemRowInfoText)
      .Stored(&O::IsNewItemRowInfoTextStored);
  p.Int("NewItemRowSeparatorColor", &O::NewItemRowSeparatorColor, &O::SetNewItemRowSeparatorColor).Default(clDefault);
  p.Int("NewItemRowSeparatorWidth", &O::NewItemRowSeparatorWidth, &O::SetNewItemRowSeparatorWidth).Default(6);
  p.Int("RowSeparatorColor", &O::RowSeparatorColor, &O::SetRowSeparatorColor).Default(clDefault);
  p.Int("RowSeparatorWidth", &O::RowSeparatorWidth, &O::SetRowSeparatorWidth).Default(0);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridPreview) {
  using P = TcxGridPreview;
  p.Bool("AutoHeight", &P::AutoHeight, &P::SetAutoHeight).Default(true);
  p.Object("Column", &P::Column, &P::SetColumn, TcxGridColumn::StaticClass());
  p.Int("LeftIndent", &P::LeftIndent, &P::SetLeftIndent).Default(20);
  p.Int("MaxLineCount", &P::MaxLineCount, &P::SetMaxLineCount).Default(3);
  p.Enum("Place", &P::Place, &P::SetPlace, EnumTypeInfo("TcxGridPreviewPlace", {"ppBottom", "ppTop"}))
      .Default(ppBottom);
  p.Int("RightIndent", &P::RightIndent, &P::SetRightIndent).Default(5);
  p.Bool("Visible", &P::Visible, &P::SetVisible).Default(false);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableBackgroundBitmaps) {
  using B = TcxGridTableBackgroundBitmaps;
  p.Object("Footer", &B::Footer, &B::SetFooter, TBitmap::StaticClass());
  p.Object("Header", &B::Header, &B::SetHeader, TBitmap::StaticClass());
  p.Object("Group", &B::Group, &B::SetGroup, TBitmap::StaticClass());
  p.Object("GroupByBox", &B::GroupByBox, &B::SetGroupByBox, TBitmap::StaticClass());
  p.Object("Indicator", &B::Indicator, &B::SetIndicator, TBitmap::StaticClass());
  p.Object("Preview", &B::Preview, &B::SetPreview, TBitmap::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableViewStyles) {
  using S = TcxGridTableViewStyles;
  p.Object("StyleSheet", &S::GetStyleSheet, &S::SetStyleSheet, TcxCustomStyleSheet::StaticClass());
  p.Object("Footer", &S::Footer, &S::SetFooter, TcxStyle::StaticClass());
  p.Object("Group", &S::Group, &S::SetGroup, TcxStyle::StaticClass());
  p.Object("GroupByBox", &S::GroupByBox, &S::SetGroupByBox, TcxStyle::StaticClass());
  p.Object("Header", &S::Header, &S::SetHeader, TcxStyle::StaticClass());
  p.Object("NewItemRowInfoText", &S::NewItemRowInfoText, &S::SetNewItemRowInfoText, TcxStyle::StaticClass());
  p.Object("Indicator", &S::Indicator, &S::SetIndicator, TcxStyle::StaticClass());
  p.Object("Preview", &S::Preview, &S::SetPreview, TcxStyle::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableViewStyleSheet) {
  using S = TcxGridTableViewStyleSheet;
  p.Object("Styles", &S::Styles, &S::SetStyles, TcxGridTableViewStyles::StaticClass());
}
KORVAN_IMPLEMENT_CLASS(TcxGridTableController)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxGridTableView) {
  using V = TcxGridTableView;
  p.Object("BackgroundBitmaps", &V::GetBackgroundBitmaps, &V::SetBackgroundBitmapsObject,
           TcxGridTableBackgroundBitmaps::StaticClass());
  p.Object("DataController", &V::GetDataController, &V::SetDataControllerObject,
           TcxGridDataController::StaticClass());
  p.Object("Filtering", &V::GetFiltering, &V::SetFilteringObject, TcxGridTableFiltering::StaticClass());
  p.Object("OptionsBehavior", &V::GetOptionsBehavior, &V::SetOptionsBehaviorObject,
           TcxGridTableOptionsBehavior::StaticClass());
  p.Object("OptionsCustomize", &V::GetOptionsCustomize, &V::SetOptionsCustomizeObject,
           TcxGridTableOptionsCustomize::StaticClass());
  p.Object("OptionsData", &V::GetOptionsData, &V::SetOptionsDataObject, TcxGridTableOptionsData::StaticClass());
  p.Object("OptionsSelection", &V::GetOptionsSelection, &V::SetOptionsSelectionObject,
           TcxGridTableOptionsSelection::StaticClass());
  p.Object("OptionsView", &V::GetOptionsView, &V::SetOptionsViewObject, TcxGridTableOptionsView::StaticClass());
  p.Object("Preview", &V::Preview, &V::SetPreview, TcxGridPreview::StaticClass());
  p.Object("Styles", &V::GetStyles, &V::SetStylesObject, TcxGridTableViewStyles::StaticClass());
  p.Event("OnColumnHeaderClick", &V::OnColumnHeaderClick, "TcxGridColumnEvent");
  p.Event("OnColumnPosChanged", &V::OnColumnPosChanged, "TcxGridColumnEvent");
  p.Event("OnColumnSizeChanged", &V::OnColumnSizeChanged, "TcxGridColumnEvent");
  p.Event("OnLeftPosChanged", &V::OnLeftPosChanged);
}

KORVAN_IMPLEMENT_CLASS(TcxGridGroupByBoxHitTest)
KORVAN_IMPLEMENT_CLASS(TcxCustomGridColumnHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderHorzSizingEdgeHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridColumnHeaderFilterButtonHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFooterHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridFooterCellHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupFooterHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridGroupFooterCellHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridRowIndicatorHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridRowSizingEdgeHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridIndicatorHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridRowLevelIndentHitTest)
KORVAN_IMPLEMENT_CLASS(TcxGridHeaderHitTest)

TcxDragAndDropObjectClass TcxGridColumnHeaderHitTest::MovingObjectClass;
TcxDragAndDropObjectClass TcxGridColumnHeaderHorzSizingEdgeHitTest::SizingObjectClass;
TcxDragAndDropObjectClass TcxGridRowSizingEdgeHitTest::SizingObjectClass;

// Answers null if there is no column or the column may not be moved. Otherwise the view's
// controller names the class, which lets a descendant controller bring its own drag object. The
// static MovingObjectClass is the fallback for a column whose view has no table controller.
TcxDragAndDropObjectClass TcxGridColumnHeaderHitTest::DragAndDropObjectClass() {
  if (!Column || !Column->CanMove()) return nullptr;
  TcxGridTableView* view = Column->GridView();
  auto* controller = view ? dynamic_cast<TcxGridTableController*>(view->Controller()) : nullptr;
  return controller ? controller->GetColumnHeaderMovingObjectClass() : MovingObjectClass;
}

// ---- column options and styles ------------------------------------------------------------------

void TcxGridColumnOptions::SetCellMerging(bool v) {
  // GridStoreOption answers whether the value differed from the stored one, so setting an option
  // to its present value sends no change notice. The other option setters build on the same
  // pattern.
  if (GridStoreOption(cellMerging_, v)) Changed(1);
}

void TcxGridColumnOptions::SetHorzSizing(bool v) {
  if (GridStoreOption(horzSizing_, v)) Changed(1);
}

// A source of another class skips the column part but still reaches the base, which has to decide
// what to do with it. The setters are used rather than the fields so that each real difference is
// reported.
void TcxGridColumnOptions::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridColumnOptions*>(source)) {
    SetCellMerging(s->cellMerging_);
    SetHorzSizing(s->horzSizing_);
  }
  TcxCustomGridTableItemOptions::AssignFrom(source);
}

TcxGridColumn* TcxGridColumnStyles::Column() const { return static_cast<TcxGridColumn*>(Item()); }

// Fills in what the column's own styles leave open. Footer and header requests go on to the view's
// styles, any other index to the base. For a footer, data may carry the row and level wrapped in a
// TcxGridFooterCellPos; without it the view is asked with a null row and level -1.
void TcxGridColumnStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  // The content index, looked up per cell, needs no view of its own here.
  auto* view = index == isFooter || index == isHeader ? dynamic_cast<TcxGridTableView*>(GridView()) : nullptr;
  if (view && index == isFooter) {
    auto* pos = dynamic_cast<TcxGridFooterCellPos*>(data);
    view->GetStyles()->GetFooterParams(pos ? pos->Row : nullptr, Column(), pos ? pos->Level : -1, params);
  } else if (view && index == isHeader) {
    view->GetStyles()->GetHeaderParams(Column(), params);
  } else {
    TcxCustomGridTableItemStyles::DefaultViewParams(index, data, params);
  }
}

// Both events work on the same style variable, so OnGetFooterStyleEx, called second, has the last
// word over OnGetFooterStyle. The pos object carries row and level through ResolveViewParams to
// DefaultViewParams, which unpacks them for the view's footer events. It lives on the stack, so
// its address must not be kept after the call.
void TcxGridColumnStyles::GetFooterParams(TcxCustomGridRow* row, Integer level, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  auto* view = dynamic_cast<TcxGridTableView*>(GridView());
  if (OnGetFooterStyle) OnGetFooterStyle(view, row, Column(), style);
  if (OnGetFooterStyleEx) OnGetFooterStyleEx(view, row, Column(), level, style);
  TcxGridFooterCellPos pos(row, level);
  ResolveViewParams(isFooter, &pos, style, params);
}

void TcxGridColumnStyles::GetHeaderParams(TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetHeaderStyle) OnGetHeaderStyle(dynamic_cast<TcxGridTableView*>(GridView()), Column(), style);
  ResolveViewParams(isHeader, nullptr, style, params);
}

// The handlers are copied along with the styles. Both columns then call the same code, which can
// tell them apart by the column passed to it.
void TcxGridColumnStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridTableItemStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridColumnStyles*>(source)) {
    SetFooter(s->Footer());
    SetHeader(s->Header());
    OnGetFooterStyle = s->OnGetFooterStyle;
    OnGetFooterStyleEx = s->OnGetFooterStyleEx;
    OnGetHeaderStyle = s->OnGetHeaderStyle;
  }
}

// ---- column summary ---------------------------------------------------------------------------

TcxDataSummaryItems* TcxGridColumnSummary::SummaryItems(Integer index) const {
  // The column's summary stores nothing itself; it is a window on the data controller's summary
  // items. The footer has its own list, while group footers and group rows share the default group
  // list. The result is null without a view or data controller, or while the column has no place
  // in the view (index below 0). Getters then answer skNone or an empty text, and setters drop the
  // value.
  TcxCustomGridTableView* view = GridView();
  if (!view || !view->DataController() || Item()->Index() < 0) return nullptr;
  TcxDataSummary* summary = view->DataController()->Summary();
  if (index == sFooter) return summary->FooterSummaryItems();
  return summary->DefaultGroupSummaryItems();
}

namespace {
// Group footer and group row items lie in one list, so the position is what keeps them apart:
// sGroup gives spGroup, any other index spFooter. Using the wrong position would make one setting
// overwrite the other.
TcxSummaryPosition SummaryPositionOf(Integer index) {
  return index == TcxGridColumnSummary::sGroup ? spGroup : spFooter;
}
}  // namespace

TcxSummaryKind TcxGridColumnSummary::Kind(Integer index) const {
  TcxDataSummaryItems* items = SummaryItems(index);
  return items ? items->GetKindOf(Item()->Index(), SummaryPositionOf(index)) : skNone;
}

void TcxGridColumnSummary::SetKind(Integer index, TcxSummaryKind value) {
  if (TcxDataSummaryItems* items = SummaryItems(index)) items->SetKindOf(Item()->Index(), SummaryPositionOf(index), value);
}

String TcxGridColumnSummary::Format(Integer index) const {
  TcxDataSummaryItems* items = SummaryItems(index);
  return items ? items->GetFormatOf(Item()->Index(), SummaryPositionOf(index)) : String();
}

void TcxGridColumnSummary::SetFormat(Integer index, const String& value) {
  if (TcxDataSummaryItems* items = SummaryItems(index))
    items->SetFormatOf(Item()->Index(), SummaryPositionOf(index), value);
}

void TcxGridColumnSummary::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridColumnSummary*>(source)) {
    // The loop needs the summary indexes to be consecutive from sFooter to sGroup. Reads go to the
    // source column's data controller and writes to this column's, so nothing arrives if this
    // column is not yet in a view.
    for (Integer i = sFooter; i <= sGroup; ++i) {
      SetFormat(i, s->Format(i));
      SetKind(i, s->Kind(i));
    }
  }
  TcxCustomGridTableItemCustomOptions::AssignFrom(source);
}

// ---- columns ----------------------------------------------------------------------------------

TcxGridColumn::TcxGridColumn(TComponent* owner) : TcxCustomGridTableItem(owner), headerGlyph_(new TBitmap(*this)) {
  // The column owns the glyph and watches it, so a change made inside the bitmap, for example by
  // Assign, is reported just like a change of a plain option.
  headerGlyph_->OnChange = [this](TObject*) { Changed(1); };
}

// The preview holds a bare pointer to its column, so it has to be told before the column goes away
// or it would point to freed memory. The preview can be gone already, because the view's
// DestroyOptions frees it and clears the pointer; hence the second test.
void TcxGridColumn::LeavingView() {
  if (TcxGridTableView* view = GridView())
    if (view->Preview()) view->Preview()->ColumnFreed(this);
}

TcxGridColumn::~TcxGridColumn() {
  LeavingView();  // a column ended without Free() leaves here
  // The field is cleared directly, because SetSelected would send a change notice from a column
  // that is already being destroyed.
  selected_ = false;
  if (summary_) summary_->Free();
  headerGlyph_->Free();
}

// Null if the column is in no view or in a view that is not a table view, so the result needs a
// test wherever nothing else guarantees the view.
TcxGridTableView* TcxGridColumn::GridView() const {
  return dynamic_cast<TcxGridTableView*>(TcxCustomGridTableItem::GridView());
}

// The summary object is created on first use, through GetSummaryClass so that a descendant column
// can supply its own class. The column owns it and frees it in the destructor, which is why that
// one tests for null.
TcxGridColumnSummary* TcxGridColumn::Summary() {
  if (!summary_) summary_ = static_cast<TcxGridColumnSummary*>(GetSummaryClass()->Create(this));
  return summary_;
}

// An assigned value wins; otherwise the default values provider of the data binding decides;
// without a binding or provider the footer is left aligned.
TAlignment TcxGridColumn::GetFooterAlignmentHorz() const {
  if (footerAlignmentHorzAssigned_) return footerAlignmentHorz_;
  IcxEditDefaultValuesProvider* provider = DataBinding() ? DataBinding()->GetDefaultValuesProviderIntf() : nullptr;
  return provider ? provider->DefaultAlignment() : taLeftJustify;
}

void TcxGridColumn::SetFooterAlignmentHorz(TAlignment value) {
  // Setting the value that already applies does not count as an assignment, so the column goes on
  // following its data binding. During loading it does count: the binding's default can still
  // change later, and a value read from the form must then hold even if it matched at that moment.
  if (value == GetFooterAlignmentHorz() && !IsItemLoading()) return;
  footerAlignmentHorz_ = value;
  footerAlignmentHorzAssigned_ = true;
  Changed(1);
}

// An assigned value is written only if it differs from what the binding would give now. With a
// binding that defaults to taRightJustify, an assigned taRightJustify is left out and an assigned
// taLeftJustify is written.
bool TcxGridColumn::IsFooterAlignmentHorzStored() const {
  if (!footerAlignmentHorzAssigned_) return false;
  IcxEditDefaultValuesProvider* provider = DataBinding() ? DataBinding()->GetDefaultValuesProviderIntf() : nullptr;
  return footerAlignmentHorz_ != (provider ? provider->DefaultAlignment() : taLeftJustify);
}

void TcxGridColumn::SetHeaderGlyphAlignmentHorz(TAlignment value) {
  if (GridStoreOption(headerGlyphAlignmentHorz_, value)) Changed(1);
}

void TcxGridColumn::SetHeaderGlyphAlignmentVert(TcxAlignmentVert value) {
  if (GridStoreOption(headerGlyphAlignmentVert_, value)) Changed(1);
}

bool TcxGridColumn::IsPreview() const {
  TcxGridTableView* view = GridView();
  return view && view->Preview() && view->Preview()->Column() == this;
}

// The preview has room for one column, so setting true here displaces the former preview column.
// Setting false acts only if this column is the preview; on any other column it leaves the preview
// as it is.
void TcxGridColumn::SetIsPreview(bool value) {
  TcxGridTableView* view = GridView();
  if (!view) return;
  if (value)
    view->Preview()->SetColumn(this);
  else if (IsPreview())
    view->Preview()->SetColumn(nullptr);
}

void TcxGridColumn::SetSelected(bool value) {
  // The controller keeps the list of selected columns once it exists; the flag is the cell
  // painting's answer.
  if (!GridStoreOption(selected_, value)) return;
  Changed(0);
}

// Moves the column selection along with the focus: the old selection is cleared, this column is
// selected and becomes the anchor from which a range extends. It is skipped for a column that
// already has the focus, so that focusing it again keeps an existing range. The test has to come
// before the base call, which changes the focus, and the bracket joins the steps into one update.
void TcxGridColumn::Focus() {
  auto* view = dynamic_cast<TcxGridTableView*>(GridView());
  TcxGridTableController* controller = view ? dynamic_cast<TcxGridTableController*>(view->Controller()) : nullptr;
  if (controller && !Focused()) {
    view->BeginUpdate();
    Finally end{[view] { view->EndUpdate(); }};
    controller->ClearColumnSelection();
    SetSelected(true);
    controller->SetCellSelectionAnchor(this);
  }
  TcxCustomGridTableItem::Focus();
}

// The footer alignment is copied together with its assigned flag, so a column that follows its
// data binding goes on doing so in the copy. The glyph's content is copied into this column's own
// bitmap, and the two columns never share one. Calling Summary() creates the summary objects on
// either side where they do not exist yet.
void TcxGridColumn::AssignFrom(TcxCustomGridTableItem* source) {
  if (auto* s = dynamic_cast<TcxGridColumn*>(source)) {
    footerAlignmentHorz_ = s->footerAlignmentHorz_;
    footerAlignmentHorzAssigned_ = s->footerAlignmentHorzAssigned_;
    headerGlyph_->Assign(s->headerGlyph_);
    SetHeaderGlyphAlignmentHorz(s->headerGlyphAlignmentHorz_);
    SetHeaderGlyphAlignmentVert(s->headerGlyphAlignmentVert_);
    Summary()->AssignFrom(s->Summary());
    OnCompareRowValuesForCellMerging = s->OnCompareRowValuesForCellMerging;
    OnCompareValuesForCellMerging = s->OnCompareValuesForCellMerging;
    OnCustomDrawFooterCell = s->OnCustomDrawFooterCell;
    OnCustomDrawHeader = s->OnCustomDrawHeader;
    OnHeaderClick = s->OnHeaderClick;
  }
  TcxCustomGridTableItem::AssignFrom(source);
}

// The preview column counts as not visible and, in GetHidden below, as hidden, whatever its own
// settings say. Those settings stay untouched, so the column returns to its former state once it
// stops being the preview.
bool TcxGridColumn::GetVisible() const { return TcxCustomGridTableItem::GetVisible() && !IsPreview(); }

bool TcxGridColumn::GetHidden() const { return TcxCustomGridTableItem::GetHidden() || IsPreview(); }

// A column whose horizontal sizing is switched off also keeps its width in auto width mode, by way
// of KeepsWidthInAutoWidth.
bool TcxGridColumn::HasFixedWidth() const { return !OptionsObject()->HorzSizing(); }

// Three conditions have to hold: the base allows it, the column is in a table view, and that view
// permits column sizing as a whole.
bool TcxGridColumn::CanHorzSize() {
  TcxGridTableView* view = GridView();
  return TcxCustomGridTableItem::CanHorzSize() && view && view->GetOptionsCustomize()->ColumnHorzSizing();
}

bool TcxGridColumn::HidesOnGrouping() {
  TcxGridTableView* view = GridView();
  return view && view->GetOptionsCustomize()->ColumnHidingOnGrouping();
}

// The column's option alone is not enough: the view refuses merging while its preview is active or
// rows are separated, as TcxGridTableView::CanCellMerging tells.
bool TcxGridColumn::CanCellMerging() {
  TcxGridTableView* view = GridView();
  return GetOptions()->CellMerging() && view && view->CanCellMerging();
}

// Answers false and changes nothing if the column may not be grouped. A value of -1 ungroups, and
// the column is then shown only if the caller asks for it and it was visible before grouping, so a
// column hidden earlier stays hidden. Any other value groups and hides the column if the view
// wants that and the column can be hidden. A visible column moved to index 0 thus disappears from
// the header and returns with -1 and showOnUngroup.
bool TcxGridColumn::ChangeGroupIndex(Integer value, bool showOnUngroup) {
  if (!CanGroup()) return false;
  GridView()->BeginUpdate();
  {
    Finally end{[&] { GridView()->EndUpdate(); }};
    SetGroupIndex(value);
    if (value == -1) {
      if (showOnUngroup && CanShowOnUngrouping() && WasVisibleBeforeGrouping()) SetVisible(true);
    } else if (HidesOnGrouping() && CanHide()) {
      SetVisible(false);
    }
  }
  return true;
}

bool TcxGridColumn::DoCompareValuesForCellMerging(TcxCustomGridRow* row1, TcxCustomEditProperties* properties1,
                                                  const Variant& value1, TcxCustomGridRow* row2,
                                                  TcxCustomEditProperties* properties2, const Variant& value2) {
  // Two cells can match only if they share the very same properties object and it is not null;
  // equal settings in two objects do not suffice. The handlers then get this answer and can
  // overrule it. The one with the rows runs last, so its verdict stands over the other's.
  bool equal = properties1 == properties2 && properties1 && properties1->DisplayValuesEqual(value1, value2);
  if (OnCompareValuesForCellMerging) OnCompareValuesForCellMerging(this, properties1, value1, properties2, value2, equal);
  if (OnCompareRowValuesForCellMerging)
    OnCompareRowValuesForCellMerging(this, row1, properties1, value1, row2, properties2, value2, equal);
  return equal;
}

void TcxGridColumn::DoCustomDrawFooterCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done) {
  if (OnCustomDrawFooterCell) OnCustomDrawFooterCell(GridView(), canvas, viewInfo, done);
}

void TcxGridColumn::DoCustomDrawHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done) {
  if (OnCustomDrawHeader) OnCustomDrawHeader(GridView(), canvas, viewInfo, done);
}

// Finds the width that fits the widest text of the column, in stages: the data cells first, then
// footers and group footers, then the header, keeping the maximum. It can stop early: a column
// that is not visible gets the content width alone, and with the header switched off the caption
// does not count. Without a view there is nothing to measure and the present width is returned.
Integer TcxGridColumn::CalculateBestFitWidth() {
  TcxGridTableView* view = GridView();
  if (!view) return Width();
  TcxGridTableViewInfo* info = view->GetViewInfo();
  TcxCanvas* canvas = GridTableMeasuringCanvas(info);
  TcxStyleParams params;
  // The content style is asked without a record, so fonts that event handlers give to single
  // records are not taken into account.
  GetStyles()->GetContentParams(nullptr, params);
  if (params.Font) canvas->ApplyFont(params.Font);
  TcxCustomDataController* dc = view->DataController();
  Integer content = 0;
  if (dc) {
    // All rows, or at most BestFitMaxRecordCount rows from the top record on.
    const int rows = dc->RowCount();
    // A limit of 0 means that all rows are measured. With 1000 rows, a limit of 50 and top record
    // 200, rows 200 to 249 are measured; near the end the range is cut at the row count, and a
    // negative top index counts as 0.
    const int maxCount = int(view->GetOptionsBehavior()->BestFitMaxRecordCount());
    const int first = maxCount == 0 ? 0 : std::max(0, int(view->GetController()->TopRecordIndex()));
    const int last = maxCount == 0 ? rows : std::min(rows, first + maxCount);
    const int dataLevel = dc->Groups()->GroupingLevelCount();
    // The text the cells show: the record's display text, or the properties' text of its value.
    TcxCustomEditProperties* props = GetProperties();
    const bool byText = !props || (props->IsDisplayTextKind() && props->UsesFieldDisplayText(false));
    for (int i = first; i < last; ++i) {
      TcxRowInfo row = dc->RowInfoAt(i);
      // Group rows are skipped. Data rows sit at a level equal to the number of grouping levels,
      // so with two grouped columns levels 0 and 1 are group rows and level 2 holds the records.
      if (row.Level != dataLevel) continue;
      const String text = byText ? dc->GetDisplayText(row.RecordIndex, Index())
                                 : props->ValueToDisplayText(dc->GetValue(row.RecordIndex, Index()), false, true);
      content = std::max(content, canvas->MeasureTextWidth(text));
    }
  }
  // Room for the cell's inner spacing is added to the text, then the grid lines the cell draws. A
  // widest text of 50 gives 54 and then 56; with one border on the right and a line width of 1 the
  // result is 57.
  Integer result = content + 4;
  if (result != 0) result += 2;
  if (info) {
    const TcxBorders borders = info->GetCellBorders(IsRightmostInView());
    if (borders.Contains(bLeft)) result += info->GetGridLineWidth();
    if (borders.Contains(bRight)) result += info->GetGridLineWidth();
  }
  if (!Visible() || !view->Level() || view->IsDestroying()) return result;
  // The footer's and the built group footers' summaries of the column must fit too.
  if (info && info->FooterViewInfo() && VisibleIndex() < info->FooterViewInfo()->GetItemViewInfoCount()) {
    // The indent is the part of the column's area that Width does not include, so it is taken off
    // each measured footer cell before comparing. Leaving it in would make such a column too wide
    // by the indent. The index tests around this guard against a layout that does not cover the
    // column yet.
    const Integer indent = info->FooterViewInfo()->GetColumnIndent(this);
    if (info->FooterViewInfo()->Visible)
      result = std::max(result, info->FooterViewInfo()->GetCellNaturalWidth(VisibleIndex()) - indent);
    if (TcxCustomGridRecordsViewInfo* rows = info->RecordsViewInfo())
      for (Integer i = 0; i < rows->Count(); ++i)
        if (auto* row = dynamic_cast<TcxCustomGridRowViewInfo*>(rows->Items(i)); row && row->RowFooters())
          result = std::max(result, row->RowFooters()->GetMaxCellWidth(VisibleIndex()) - indent);
  }
  if (!view->GetOptionsView()->Header()) return result;
  if (info && info->HeaderViewInfo() && VisibleIndex() < info->HeaderViewInfo()->GetItemViewInfoCount()) {
    // Once the header has been laid out, its own view info knows the preferred width best, and the
    // estimate further down is not needed.
    TcxGridColumnHeaderViewInfo* header = info->HeaderViewInfo()->GetItemViewInfo(VisibleIndex());
    return std::max(result, header->GetPreferredWidth() - info->HeaderViewInfo()->GetColumnIndent(this));
  }
  // Not laid out yet: the header's natural width from its caption, frame and right areas.
  TcxCustomLookAndFeelPainterClass painter = view->ViewInfo()->GetLookAndFeelPainter();
  // The canvas still holds the content font at this point, so the header's font has to be applied
  // before the caption is measured.
  TcxStyleParams headerParams;
  GetStyles()->GetHeaderParams(headerParams);
  if (headerParams.Font) canvas->ApplyFont(headerParams.Font);
  Integer header = canvas->MeasureTextWidth(Caption()) + 4 + 2 * painter->HeaderFrameWidth();
  // The filter button and sort mark count only if the column shows them, and the extra 2 only if
  // at least one does. A caption of 60 with a frame width of 2 needs 60 + 4 + 4 = 68; a button of
  // 16 and a mark of 14 add 30 + 2, which makes 100.
  Integer areas = 0;
  if (CanFilter(true)) areas += painter->FilterDropDownButtonExtent().X;
  if (SortOrder() != soNone) areas += painter->SortMarkAreaSize().X;
  if (areas != 0) header += areas + 2;
  return std::max(result, header);
}

// Tells the auto width calculation which columns it must not stretch or shrink. Besides fixed
// columns, these are the ones left of the column being resized, so the space a resize gives or
// takes is settled by the columns to its right. SizingColumn is set by ChangeWidthByUser for the
// duration of the change.
bool TcxGridColumn::KeepsWidthInAutoWidth() const {
  if (HasFixedWidth()) return true;
  TcxGridTableView* view = const_cast<TcxGridColumn*>(this)->GridView();
  auto* controller = view ? dynamic_cast<TcxGridTableController*>(view->Controller()) : nullptr;
  return controller && controller->SizingColumn && controller->IsColumnLeftOfSizing(this);
}

// In auto width mode the widths on screen are calculated and can differ from the stored ones. This
// writes the shown widths back into the columns, so that the next change starts from what the user
// sees. Without auto width there is nothing to do.
void TcxGridColumn::FreezeAutoWidths() {
  TcxGridTableView* view = GridView();
  if (!view || !view->GetOptionsView()->ColumnAutoWidth()) return;
  // The headers show current widths only outside an update bracket (no layout is pending).
  if (view->IsUpdateLocked()) return;
  TcxGridTableViewInfo* info = view->GetViewInfo();
  TcxGridHeaderViewInfo* header = info ? info->HeaderViewInfo() : nullptr;
  // A header whose cell count differs from the visible columns comes from an outdated layout, and
  // its widths would be wrong for the present columns.
  if (!header || header->GetItemViewInfoCount() != view->GetVisibleColumnCount()) return;
  // The bracket holds back a new layout until all widths are written. Otherwise the first SetWidth
  // could replace the header cells that the loop is still reading.
  view->BeginUpdate();
  Finally end{[view] { view->EndUpdate(); }};
  for (Integer i = 0; i < header->GetItemViewInfoCount(); ++i) {
    TcxGridColumnHeaderViewInfo* cell = header->GetItemViewInfo(i);
    // The header cell covers the column's indent as well, while Width does not, so it is
    // subtracted: a cell of 120 with an indent of 20 stores 100.
    cell->Column()->SetWidth(cell->CalculateWidth() - header->GetColumnIndent(cell->Column()));
  }
}

// The order matters in auto width mode. The first freeze makes the shown widths the starting
// point, the new width is then set while SizingColumn protects the columns to the left, and the
// second freeze stores the widths that result. The inner block ends before the second freeze, so
// SizingColumn is cleared by then, even if SetWidth throws.
void TcxGridColumn::ChangeWidthByUser(Integer value) {
  TcxGridTableView* view = GridView();
  auto* controller = view ? dynamic_cast<TcxGridTableController*>(view->Controller()) : nullptr;
  FreezeAutoWidths();
  {
    // While the width is set, this column and the ones left of it keep their widths.
    if (controller) controller->SizingColumn = this;
    Finally clear{[controller] {
      if (controller) controller->SizingColumn = nullptr;
    }};
    SetWidth(value);
  }
  FreezeAutoWidths();
  Changed(2);
}

// With checkCanSize false, code can fit a column that the user may not size. The width goes
// through ChangeWidthByUser, so neighbors react in auto width mode just as they do after a drag.
// The event is fired last, when the new width is in place and the cursor restored.
void TcxGridColumn::ApplyBestFit(bool checkCanSize, bool fireEvents) {
  TcxGridTableView* view = GridView();
  if (!view || view->IsPattern()) return;
  if (checkCanSize && !CanHorzSize()) return;
  PushHourglassCursor();
  {
    Finally pop{[] { PopHourglassCursor(); }};
    Integer w = CalculateBestFitWidth();
    // A maximum of 0 means no limit. With a maximum of 200, a calculated width of 300 becomes 200
    // and one of 150 stays.
    if (BestFitMaxWidth() != 0) w = std::min(w, BestFitMaxWidth());
    ChangeWidthByUser(w);
  }
  if (fireEvents) view->DoColumnSizeChanged(this);
}

// The column's own handler runs before the view's, so a view handler already sees what the column
// handler changed.
void TcxGridColumn::DoHeaderClick() {
  if (OnHeaderClick) OnHeaderClick(this);
  if (TcxGridTableView* view = GridView()) view->DoColumnHeaderClick(this);
}

// Names listed here must be known to both GetStoredPropertyValue and SetStoredPropertyValue; a
// name that is missing there falls through to the base. A new stored property therefore needs an
// entry in all three methods.
void TcxGridColumn::GetStoredProperties(TStrings* list) {
  list->Add("GroupIndex");
  list->Add("Width");
  TcxCustomGridTableItem::GetStoredProperties(list);
}

void TcxGridColumn::GetStoredPropertyValue(const String& name, Variant& value) {
  if (name == "GroupIndex")
    value = Variant(GroupIndex());
  else if (name == "Width")
    value = Variant(Width());
  else
    TcxCustomGridTableItem::GetStoredPropertyValue(name, value);
}

void TcxGridColumn::SetStoredPropertyValue(const String& name, const Variant& value) {
  if (name == "GroupIndex")
    SetGroupIndex(value.AsInteger());
  else if (name == "Width")
    SetWidth(value.AsInteger());
  else
    TcxCustomGridTableItem::SetStoredPropertyValue(name, value);
}

// ---- summary items ----------------------------------------------------------------------------

String TcxGridSummaryItemStoring::GetStoredColumnName(TObject* linkedItem) {
  auto* column = dynamic_cast<TcxGridColumn*>(linkedItem);
  return column ? column->GetStoredName() : String();
}

// Resolves a saved name within the view that owns the data controller. The answer is null without
// a controller, if its owner is not a table view, or if no column bears the name.
TcxGridColumn* TcxGridSummaryItemStoring::FindStoredColumn(TcxCustomDataController* dc, const String& name) {
  auto* view = dc ? dynamic_cast<TcxCustomGridTableView*>(dc->Owner()) : nullptr;
  return view ? dynamic_cast<TcxGridColumn*>(view->FindItemByStoredName(name)) : nullptr;
}

// Hands the answer back unchanged, so that a caller can add the column's name to its list and
// return its own result in a single expression.
bool TcxGridSummaryItemStoring::ListProperties(TStrings* properties, bool answer) {
  properties->Add("Column");
  return answer;
}

void TcxGridSummaryItemStoring::GetValue(TObject* linkedItem, const String& name, Variant& value) {
  if (name == "Column") value = Variant(GetStoredColumnName(linkedItem));
}

// Passing the column to a callback lets different kinds of summary objects share this lookup. An
// unknown column name calls link with null, which means the item ends up with no column rather
// than keeping the old one. Properties other than Column are ignored.
void TcxGridSummaryItemStoring::SetValue(TcxCustomDataController* dc, const String& name, const Variant& value,
                                         const std::function<void(TcxGridColumn*)>& link) {
  if (name == "Column") link(FindStoredColumn(dc, value.AsString()));
}

void TcxGridTableSummaryGroupItemLink::SetPropertyValue(const String& name, const Variant& value) {
  // A link does not know its data controller, so it is reached by way of the collection, the group
  // and the summary. Without such a collection null is passed on, and FindStoredColumn answers
  // that with no column.
  auto* links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(Collection());
  TcxGridSummaryItemStoring::SetValue(links ? links->Group()->Summary()->DataController() : nullptr, name, value,
                                      [this](TcxGridColumn* c) { SetColumn(c); });
}

// ---- view options -------------------------------------------------------------------------------

void TcxGridTableOptionsBehavior::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridTableOptionsBehavior*>(source)) {
    SetColumnHeaderHints(s->columnHeaderHints_);
    SetCopyPreviewToClipboard(s->copyPreviewToClipboard_);
    SetExpandMasterRowOnDblClick(s->expandMasterRowOnDblClick_);
  }
  TcxCustomGridTableOptionsBehavior::AssignFrom(source);
}

TcxGridTableView* TcxGridTableOptionsCustomize::GridView() const {
  return static_cast<TcxGridTableView*>(TcxCustomGridOptions::GridView());
}

void TcxGridTableOptionsCustomize::SetGroupBySorting(bool v) {
  if (!GridStoreOption(groupBySorting_, v)) return;
  TcxGridTableView* view = GridView();
  view->BeginUpdate();
  {
    Finally end{[&] { view->EndUpdate(); }};
    // Every grouped column is shown and ungrouped, then all sorting goes.
    for (Integer i = view->GetGroupedColumnCount() - 1; i >= 0; --i) {
      // The columns are shown while the grouping still exists, because GetGroupedColumn takes them
      // from the data controller's groups. After ClearGrouping there would be no list left to
      // walk.
      TcxGridColumn* column = view->GetGroupedColumn(i);
      column->SetVisible(true);
    }
    if (TcxCustomDataController* dc = view->DataController()) {
      dc->Groups()->ClearGrouping();
      dc->ClearSorting(false);
    }
  }
  Changed(0);
}

void TcxGridTableOptionsCustomize::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridTableOptionsCustomize*>(source)) {
    SetColumnHidingOnGrouping(s->columnHidingOnGrouping_);
    SetColumnHorzSizing(s->columnHorzSizing_);
    SetDataRowSizing(s->dataRowSizing_);
    SetGroupBySorting(s->groupBySorting_);
    SetGroupRowSizing(s->groupRowSizing_);
  }
  TcxCustomGridTableOptionsCustomize::AssignFrom(source);
}

void TcxGridTableOptionsSelection::SetCellMultiSelect(bool v) {
  // The flag is stored before the three setters run, because they test it. Switching on gives cell
  // selection and multiple selection without inverted rows, and the guards below then hold that
  // combination. Switching off lifts the guards first, then sets inverted selection on and
  // multiple selection off; the settings from before CellMultiSelect was switched on are not
  // brought back, and cell selection stays on.
  if (!GridStoreOption(cellMultiSelect_, v)) return;
  SetCellSelect(true);
  SetInvertSelect(!v);
  SetMultiSelect(v);
  Changed(0);
}

void TcxGridTableOptionsSelection::SetCellSelect(bool v) {
  // Selecting several cells makes no sense without cell selection, so a request to switch it off
  // is silently dropped while CellMultiSelect is on. A caller has to switch CellMultiSelect off
  // first.
  if (cellMultiSelect_ && !v) return;
  TcxCustomGridTableOptionsSelection::SetCellSelect(v);
}

void TcxGridTableOptionsSelection::SetInvertSelect(bool v) {
  // The same kind of guard: inverted selection stays off, and in SetMultiSelect multiple selection
  // stays on, as long as CellMultiSelect is set.
  if (cellMultiSelect_ && v) return;
  TcxCustomGridTableOptionsSelection::SetInvertSelect(v);
}

void TcxGridTableOptionsSelection::SetMultiSelect(bool v) {
  if (cellMultiSelect_ && !v) return;
  TcxCustomGridTableOptionsSelection::SetMultiSelect(v);
}

void TcxGridTableOptionsSelection::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridTableOptionsSelection*>(source)) SetCellMultiSelect(s->cellMultiSelect_);
  TcxCustomGridTableOptionsSelection::AssignFrom(source);
}

// The hint text is taken from the resource once, when the options are created.
// IsNewItemRowInfoTextStored compares it with the resource again, so an untouched text is not
// written to the form.
TcxGridTableOptionsView::TcxGridTableOptionsView(TcxCustomGridView* v)
    : TcxCustomGridTableOptionsView(v), newItemRowInfoText_(LoadReplaceableResString(scxGridNewItemRowInfoText)) {}

TcxGridTableView* TcxGridTableOptionsView::GridView() const {
  return static_cast<TcxGridTableView*>(TcxCustomGridOptions::GridView());
}

Integer TcxGridTableOptionsView::CorrectRowHeight(Integer value, bool group) const {
  // Zero and negative values stand for the default height and are stored as 0. A positive height
  // is never less than what the row needs: with a minimum of 17, a request for 5 becomes 17 and
  // one for 30 stays.
  if (value <= 0) return 0;
  // The view supplies both callbacks in CreateOptions. Either can be empty, or answer -1 while
  // there is no view info; both cases lead to the estimate from the font.
  const std::function<Integer()>& minimum = group ? MinGroupRowHeight : MinDataRowHeight;
  Integer least = minimum ? minimum() : -1;
  if (least < 0) {
    // The content font's text height plus the cell text indents, until the rows' layout
    // measures the cells of the visible columns.
    TcxStyleParams params;
    GridView()->GetStyles()->GetContentParams(nullptr, nullptr, params);
    TcxCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    least = viewInfo ? viewInfo->GetFontHeight(params.Font) : 0;
    // A font's Height is negative when it gives the character height without leading, hence the
    // absolute value. Without a font the minimum comes down to the indents alone.
    if (least == 0 && params.Font) least = std::abs(params.Font->Height());
    AddCellTextIndents(least);
  }
  return std::max(value, least);
}

// The value is corrected before it is compared, so asking for too small a height when the row
// already has its minimum causes no change notice.
void TcxGridTableOptionsView::SetDataRowHeight(Integer v) {
  if (GridStoreOption(dataRowHeight_, CorrectRowHeight(v, false))) Changed(2);
}

void TcxGridTableOptionsView::SetGroupRowHeight(Integer v) {
  if (GridStoreOption(groupRowHeight_, CorrectRowHeight(v, true))) Changed(2);
}

// Colors and the hint text in these options report a change with 1, whereas heights, widths, grid
// lines and display modes, which affect the layout, report 2.
void TcxGridTableOptionsView::SetGridLineColor(TColor v) {
  if (GridStoreOption(gridLineColor_, v)) Changed(1);
}

void TcxGridTableOptionsView::SetGridLines(TcxGridLines v) {
  if (GridStoreOption(gridLines_, v)) Changed(2);
}

// Written without GridStoreOption because the outgoing mode has to be kept in prevGroupFooters_
// before it is overwritten. Setting the same mode again returns early, which keeps the remembered
// mode from being replaced by the current one.
void TcxGridTableOptionsView::SetGroupFooters(TcxGridGroupFootersMode v) {
  if (groupFooters_ == v) return;
  prevGroupFooters_ = groupFooters_;
  groupFooters_ = v;
  Changed(2);
}

void TcxGridTableOptionsView::SetGroupRowStyle(TcxGridGroupRowStyle v) {
  if (GridStoreOption(groupRowStyle_, v)) Changed(2);
}

void TcxGridTableOptionsView::SetHeaderHeight(Integer v) {
  if (GridStoreOption(headerHeight_, std::max(v, Integer(0)))) Changed(2);
}

void TcxGridTableOptionsView::SetIndicatorWidth(Integer v) {
  if (GridStoreOption(indicatorWidth_, std::max(v, Integer(0)))) Changed(2);
}

// The option has to be stored first, since CheckNewItemRecord takes no argument and can learn the
// new state only from there. The data controller is told afterwards, so that editing uses the row
// exactly when it is shown. Both can be absent at this point and are then skipped.
void TcxGridTableOptionsView::SetNewItemRow(bool v) {
  if (!GridStoreOption(newItemRow_, v)) return;
  TcxGridTableView* view = GridView();
  if (TcxCustomGridTableViewData* data = view->TableViewData()) data->CheckNewItemRecord();
  if (TcxCustomDataController* dc = view->DataController()) dc->SetUseNewItemRowForEditing(v);
  Changed(2);
}

void TcxGridTableOptionsView::SetNewItemRowInfoText(const String& v) {
  if (GridStoreOption(newItemRowInfoText_, v)) Changed(1);
}

// Compares with the resource as it is now. A text that was never changed is left out of the form,
// which lets each user see it in the language of the running program.
bool TcxGridTableOptionsView::IsNewItemRowInfoTextStored() const {
  return newItemRowInfoText_ != LoadReplaceableResString(scxGridNewItemRowInfoText);
}

void TcxGridTableOptionsView::SetNewItemRowSeparatorColor(TColor v) {
  if (GridStoreOption(newItemRowSeparatorColor_, v)) Changed(1);
}

// This separator keeps a width of at least 2, so 0 becomes 2; the other widths and the header
// height here may go down to 0.
void TcxGridTableOptionsView::SetNewItemRowSeparatorWidth(Integer v) {
  if (GridStoreOption(newItemRowSeparatorWidth_, std::max(v, Integer(2)))) Changed(2);
}

void TcxGridTableOptionsView::SetRowSeparatorColor(TColor v) {
  if (GridStoreOption(rowSeparatorColor_, v)) Changed(1);
}

void TcxGridTableOptionsView::SetRowSeparatorWidth(Integer v) {
  if (GridStoreOption(rowSeparatorWidth_, std::max(v, Integer(0)))) Changed(2);
}

namespace {
// A view without a grid gets the standard painter, so callers can use the result without testing
// it.
TcxCustomLookAndFeelPainterClass TablePainterOf(TcxCustomGridView* view) {
  TcxCustomGrid* grid = view ? view->Control() : nullptr;
  return grid ? grid->CurrentPainter() : TcxStandardLookAndFeelPainter::Class();
}
}  // namespace

TcxCustomLookAndFeelPainterClass GridTableViewPainter(TcxCustomGridView* view) { return TablePainterOf(view); }

// The color is resolved at each call rather than stored, so a change of look and feel shows up
// without touching the option. The new item row separator falls back on the header color, not on a
// color of its own.
TColor TcxGridTableOptionsView::GetGridLineColor() const {
  return gridLineColor_ != clDefault ? gridLineColor_ : TablePainterOf(GridView())->GridLineColor();
}

TColor TcxGridTableOptionsView::GetNewItemRowSeparatorColor() const {
  return newItemRowSeparatorColor_ != clDefault ? newItemRowSeparatorColor_ : TablePainterOf(GridView())->HeaderColor();
}

TColor TcxGridTableOptionsView::GetRowSeparatorColor() const {
  return rowSeparatorColor_ != clDefault ? rowSeparatorColor_ : TablePainterOf(GridView())->RowSeparatorColor();
}

void TcxGridTableOptionsView::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridTableOptionsView*>(source)) {
    SetColumnAutoWidth(s->columnAutoWidth_);
    SetDataRowHeight(s->dataRowHeight_);
    SetExpandButtonsForEmptyDetails(s->expandButtonsForEmptyDetails_);
    SetFooter(s->footer_);
    SetFooterAutoHeight(s->footerAutoHeight_);
    SetGridLineColor(s->gridLineColor_);
    SetGridLines(s->gridLines_);
    SetGroupByBox(s->groupByBox_);
    SetGroupFooters(s->groupFooters_);
    // SetGroupFooters has just put this view's former mode into prevGroupFooters_. It is replaced
    // by the source's so that the pair matches the source, and the order of the two lines must not
    // be swapped.
    prevGroupFooters_ = s->prevGroupFooters_;
    SetGroupRowHeight(s->groupRowHeight_);
    SetGroupRowStyle(s->groupRowStyle_);
    SetHeader(s->header_);
    SetHeaderHeight(s->headerHeight_);
    SetIndicator(s->indicator_);
    SetIndicatorWidth(s->indicatorWidth_);
    SetNewItemRow(s->newItemRow_);
    SetNewItemRowInfoText(s->newItemRowInfoText_);
    SetNewItemRowSeparatorColor(s->newItemRowSeparatorColor_);
    SetNewItemRowSeparatorWidth(s->newItemRowSeparatorWidth_);
    SetRowSeparatorColor(s->rowSeparatorColor_);
    SetRowSeparatorWidth(s->rowSeparatorWidth_);
  }
  TcxCustomGridTableOptionsView::AssignFrom(source);
}

// ---- preview ----------------------------------------------------------------------------------------

TcxGridTableView* TcxGridPreview::GridView() const {
  return static_cast<TcxGridTableView*>(TcxCustomGridOptions::GridView());
}

void TcxGridPreview::SetAutoHeight(bool v) {
  if (GridStoreOption(autoHeight_, v)) PropertyChanged();
}

// Negative indents and line counts are stored as 0, so -5 and 0 mean the same thing.
void TcxGridPreview::SetLeftIndent(Integer v) {
  if (GridStoreOption(leftIndent_, std::max(v, Integer(0)))) PropertyChanged();
}

void TcxGridPreview::SetMaxLineCount(Integer v) {
  if (GridStoreOption(maxLineCount_, std::max(v, Integer(0)))) PropertyChanged();
}

void TcxGridPreview::SetPlace(TcxGridPreviewPlace v) {
  if (GridStoreOption(place_, v)) PropertyChanged();
}

void TcxGridPreview::SetRightIndent(Integer v) {
  if (GridStoreOption(rightIndent_, std::max(v, Integer(0)))) PropertyChanged();
}

void TcxGridPreview::SetVisible(bool v) {
  if (GridStoreOption(visible_, v)) Changed(2);
}

void TcxGridPreview::SetColumn(TcxGridColumn* v) {
  // A column of another view stands for none.
  if (v && v->GridView() != GridView()) v = nullptr;
  if (column_ == v) return;
  TcxGridTableView* view = GridView();
  TcxGridColumn* old = column_;
  view->BeginUpdate();
  {
    Finally end{[&] { view->EndUpdate(); }};
    // The new column is stored before the notices go out, because the old column's Visible()
    // answers false as long as it is the preview. Only now does its own visibility come through.
    // The new column is reported as not visible whatever its own setting says, since as the
    // preview it leaves the normal cells.
    column_ = v;
    if (old) view->ItemVisibilityChanged(old, old->Visible());
    if (v) view->ItemVisibilityChanged(v, false);
  }
}

void TcxGridPreview::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridPreview*>(source)) {
    // The source's column maps to the column of the same ID in this view.
    TcxGridColumn* column = nullptr;
    // If no column here has that ID, the preview ends up with none. The columns of this view must
    // therefore exist before the preview is assigned, an order that TcxGridTableView::DoAssign
    // keeps.
    if (s->Column()) column = dynamic_cast<TcxGridColumn*>(GridView()->FindItemByID(s->Column()->ID()));
    SetAutoHeight(s->autoHeight_);
    SetColumn(column);
    SetLeftIndent(s->leftIndent_);
    SetMaxLineCount(s->maxLineCount_);
    SetPlace(s->place_);
    SetRightIndent(s->rightIndent_);
    SetVisible(s->visible_);
  }
  TcxCustomGridOptions::AssignFrom(source);
}

// ---- background bitmaps -------------------------------------------------------------------------

Integer TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  // Ties each bitmap to the style of the same area, and leaves the other indexes to the base. A
  // new bitmap needs a case here and an index between bbFooter and bbPreview, the range that
  // AssignFrom copies.
  switch (index) {
    case bbFooter:
      return TcxGridTableViewStyles::vsFooter;
    case bbHeader:
      return TcxGridTableViewStyles::vsHeader;
    case bbGroup:
      return TcxGridTableViewStyles::vsGroup;
    case bbGroupByBox:
      return TcxGridTableViewStyles::vsGroupByBox;
    case bbIndicator:
      return TcxGridTableViewStyles::vsIndicator;
    case bbPreview:
      return TcxGridTableViewStyles::vsPreview;
    default:
      return TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(index);
  }
}

void TcxGridTableBackgroundBitmaps::AssignFrom(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxGridTableBackgroundBitmaps*>(source)) {
    // Copies the content of each bitmap into this object's own one, so that later edits on either
    // side stay separate.
    for (Integer i = bbFooter; i <= bbPreview; ++i) OwnBitmap(i)->Assign(s->OwnBitmap(i));
  }
  TcxCustomGridTableBackgroundBitmaps::AssignFrom(source);
}

// ---- view styles ------------------------------------------------------------------------------------

// A class check rather than a cast: the content lookup of every cell asks for the view.
TcxGridTableView* TcxGridTableViewStyles::TableView() const {
  TcxCustomGridView* view = GridView();
  return view && view->InheritsFrom(TcxGridTableView::StaticClass()) ? static_cast<TcxGridTableView*>(view) : nullptr;
}

// The base fills the parameters first and each case overwrites only what it names, so a font or
// color that a case does not mention keeps its earlier value.
void TcxGridTableViewStyles::DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) {
  TcxCustomGridTableViewStyles::DefaultViewParams(index, data, params);
  TcxCustomLookAndFeelPainterClass painter = LookAndFeelPainter();
  // Only the group, new item row and preview styles read the record.
  auto record = [data] { return dynamic_cast<TcxCustomGridRecord*>(data); };
  switch (index) {
    case vsFooter:
      params.Color = painter->FooterColor();
      params.TextColor = painter->FooterTextColor();
      break;
    case vsGroup: {
      // The font and any value not named here come from the record's content.
      TcxCustomGridTableViewStyles::GetContentParams(record(), nullptr, params);
      const bool office11 = TableView() && TableView()->GetOptionsView()->GroupRowStyle() == grsOffice11;
      // There are three looks. The standard style takes both colors from the painter. The Office
      // 11 style with a record draws colored text on the window background. Without a record it
      // sets the row color only, and the text color from the content stays.
      if (!office11) {
        params.Color = painter->GroupColor();
        params.TextColor = painter->GroupTextColor();
      } else if (record()) {
        params.Color = clWindow;
        params.TextColor = Office11GroupLineColor;
      } else {
        params.Color = Office11GroupRowColor;
      }
      break;
    }
    case vsGroupByBox:
      params.Color = painter->GroupByBoxColor();
      params.TextColor = painter->GroupByBoxTextColor();
      break;
    case vsHeader:
    case vsIndicator:
      params.Color = painter->HeaderColor();
      params.TextColor = painter->HeaderTextColor();
      break;
    case vsNewItemRowInfoText:
      // The hint looks like the content of its record, but with gray text, so the text color has
      // to be set after the content parameters.
      GetRecordContentParams(record(), nullptr, params);
      params.TextColor = clGrayText;
      break;
    case vsPreview: {
      TcxGridColumn* previewColumn = TableView() ? TableView()->Preview()->Column() : nullptr;
      // The base version is called by its full name on purpose. The override below sends the
      // preview column to GetPreviewParams, which asks for vsPreview again and would lead straight
      // back here.
      TcxCustomGridTableViewStyles::GetContentParams(record(), previewColumn, params);
      params.TextColor = painter->PreviewTextColor();
      break;
    }
    default:
      break;
  }
}

void TcxGridTableViewStyles::GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                              TcxStyleParams& params) {
  // Cells of the preview column get the preview style, with its own event, while all other cells
  // take the normal content route. Callers need not know which column is the preview.
  TcxGridTableView* view = TableView();
  if (item && view && item == view->Preview()->Column())
    GetPreviewParams(record, item, params);
  else
    TcxCustomGridTableViewStyles::GetContentParams(record, item, params);
}

// Group rows take the group style in place of the content style. The -1 is only a placeholder,
// since GetGroupParams reads the level from the record itself.
void TcxGridTableViewStyles::GetRecordContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                                    TcxStyleParams& params) {
  // A row with cells is never a group row: data rows, the common case, skip the cast.
  if (record && !record->HasCells() && dynamic_cast<TcxGridGroupRow*>(record))
    GetGroupParams(record, -1, params);
  else
    TcxCustomGridTableViewStyles::GetRecordContentParams(record, item, params);
}

// The column's footer styles end up here when they need the view's values. The second event sees
// the first one's choice and can replace it, as in TcxGridColumnStyles. No row position goes on to
// ResolveViewParams, because the footer defaults come from the painter alone.
void TcxGridTableViewStyles::GetFooterParams(TcxCustomGridRow* row, TcxGridColumn* column, Integer level,
                                             TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetFooterStyle) OnGetFooterStyle(TableView(), row, column, style);
  if (OnGetFooterStyleEx) OnGetFooterStyleEx(TableView(), row, column, level, style);
  ResolveViewParams(vsFooter, nullptr, style, params);
}

void TcxGridTableViewStyles::GetGroupParams(TcxCustomGridRecord* record, Integer level, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetGroupStyle) {
    // The level argument counts only when there is no record; a record's own level takes
    // precedence, so the two cannot contradict each other in the handler.
    if (record) level = record->Level();
    OnGetGroupStyle(TableView(), record, level, style);
  }
  ResolveViewParams(vsGroup, record, style, params);
}

void TcxGridTableViewStyles::GetHeaderParams(TcxGridColumn* column, TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetHeaderStyle) OnGetHeaderStyle(TableView(), column, style);
  ResolveViewParams(vsHeader, nullptr, style, params);
}

void TcxGridTableViewStyles::GetPreviewParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                              TcxStyleParams& params) {
  TcxStyle* style = nullptr;
  if (OnGetPreviewStyle) OnGetPreviewStyle(TableView(), record, item, style);
  ResolveViewParams(vsPreview, record, style, params);
}

void TcxGridTableViewStyles::AssignFrom(TPersistent* source) {
  TcxCustomGridTableViewStyles::AssignFrom(source);
  if (auto* s = dynamic_cast<TcxGridTableViewStyles*>(source)) {
    // The indexes are listed one by one, so a style added to this class is copied only once it is
    // entered here as well.
    for (Integer i : {vsFooter, vsGroup, vsGroupByBox, vsHeader, vsIndicator, vsNewItemRowInfoText, vsPreview})
      SetIndexedStyle(i, s->GetIndexedStyle(i));
    OnGetFooterStyle = s->OnGetFooterStyle;
    OnGetFooterStyleEx = s->OnGetFooterStyleEx;
    OnGetGroupStyle = s->OnGetGroupStyle;
    OnGetHeaderStyle = s->OnGetHeaderStyle;
    OnGetPreviewStyle = s->OnGetPreviewStyle;
  }
}

// ---- the table view ---------------------------------------------------------------------------------

TcxGridTableView::~TcxGridTableView() = default;

TClass TcxGridTableView::GetViewDataClass() { return TcxGridViewData::StaticClass(); }

// The unchecked cast relies on GetControllerClass: a descendant view has to name a class derived
// from TcxGridTableController. GetViewInfo and GetViewData depend on their class methods in the
// same way.
TcxGridTableController* TcxGridTableView::GetController() const {
  return static_cast<TcxGridTableController*>(Controller());
}
TClass TcxGridTableView::GetControllerClass() { return TcxGridTableController::StaticClass(); }
TClass TcxGridTableView::GetPainterClass() { return TcxGridTablePainter::StaticClass(); }

TClass TcxGridTableView::GetViewInfoClass() { return TcxGridTableViewInfo::StaticClass(); }

TcxGridTableViewInfo* TcxGridTableView::GetViewInfo() const { return static_cast<TcxGridTableViewInfo*>(ViewInfo()); }

TcxGridViewData* TcxGridTableView::GetViewData() const { return static_cast<TcxGridViewData*>(ViewData()); }

// The base has to run first, because the callbacks below are attached to the view options object,
// which must exist by then.
void TcxGridTableView::CreateOptions() {
  TcxCustomGridTableView::CreateOptions();
  preview_ = static_cast<TcxGridPreview*>(GetPreviewClass()->Create(this));
  // The smallest positive row heights are the rows' default heights.
  GetOptionsView()->MinDataRowHeight = [this] {
    // A temporary rows view info does the measuring, so the minimum is known even if no rows are
    // laid out. Answering -1 without a view info makes CorrectRowHeight use its estimate from the
    // font.
    TcxGridTableViewInfo* info = GetViewInfo();
    return info ? TcxGridRowsViewInfo(info).CalculateDefaultDataRowHeight() : -1;
  };
  GetOptionsView()->MinGroupRowHeight = [this] {
    TcxGridTableViewInfo* info = GetViewInfo();
    return info ? TcxGridRowsViewInfo(info).CalculateGroupDefaultRowHeight(true) : -1;
  };
}

// The pointer is cleared as well as freed, since columns destroyed later ask the view for its
// preview in LeavingView and must find null there.
void TcxGridTableView::DestroyOptions() {
  FreeAndNil(preview_);
  TcxCustomGridTableView::DestroyOptions();
}

// An index outside the list raises the list's index error before the item is touched.
// GetVisibleColumn and GetGroupedColumn check against their own counts.
TcxGridColumn* TcxGridTableView::GetColumn(Integer index) const {
  if (index < 0 || index >= ItemCount()) TList::Error("List index out of bounds (%d)", index);
  return static_cast<TcxGridColumn*>(Items(index));
}

TcxGridColumn* TcxGridTableView::GetVisibleColumn(Integer index) const {
  if (index < 0 || index >= VisibleItemCount()) TList::Error("List index out of bounds (%d)", index);
  return static_cast<TcxGridColumn*>(VisibleItems(index));
}

Integer TcxGridTableView::GetGroupedColumnCount() const {
  return DataController() ? DataController()->Groups()->GroupingLevelCount() : 0;
}

TcxGridColumn* TcxGridTableView::GetGroupedColumn(Integer index) const {
  if (index < 0 || index >= GetGroupedColumnCount()) TList::Error("List index out of bounds (%d)", index);
  // The groups keep item indexes, not columns, so the grouping level is first turned into an item
  // index and then into the column. Level 0 is the outermost group.
  return static_cast<TcxGridColumn*>(Items(DataController()->Groups()->ItemIndexOfLevel(index)));
}

bool TcxGridTableView::HasCellMergingColumns() const {
  for (Integer i = 0; i < VisibleItemCount(); ++i)
    if (GetVisibleColumn(i)->CanCellMerging()) return true;
  return false;
}

// Merged cells must touch from row to row. An active preview or a row separator lies between the
// rows, so merging is off for the whole view in either case.
bool TcxGridTableView::CanCellMerging() const {
  return !preview_->Active() && GetOptionsView()->RowSeparatorWidth() == 0;
}

// Horizontal offsetting is refused while the grid is locked, and in a master view that has grouped
// columns.
bool TcxGridTableView::CanOffsetHorz() {
  TcxCustomGrid* grid = Control();
  if (grid && grid->IsLocked()) return false;
  return !(IsMasterView() && GetGroupedColumnCount() > 0);
}

bool TcxGridTableView::HidesExpandButtonsForEmptyDetails() const {
  return !GetOptionsView()->ExpandButtonsForEmptyDetails();
}

// A change of width needs a new layout if columns share the width automatically, if a preview is
// active, or if the view shows details; otherwise the base decides.
bool TcxGridTableView::IsLayoutWidthDependent() {
  return TcxCustomGridTableView::IsLayoutWidthDependent() || GetOptionsView()->ColumnAutoWidth() ||
         preview_->Active() || IsMasterView();
}

// If buttons are hidden for empty details, a detail that gains its first or loses its last record
// changes what the master row shows. The layout is only queued, so several such changes can be
// handled together.
void TcxGridTableView::DetailDataChanged(TcxCustomGridView* detail) {
  TcxCustomGridTableView::DetailDataChanged(detail);
  if (HidesExpandButtonsForEmptyDetails()) QueueLayoutChange();
}

// A preview that adapts its height to the text makes rows differ in height, so a common height
// cannot be assumed then.
bool TcxGridTableView::HasVariableRecordHeights() const { return preview_->Active() && preview_->AutoHeight(); }

void TcxGridTableView::GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, bool copyAll) {
  if (!copyAll && GetOptionsSelection()->CellMultiSelect()) {
    // The selected columns in the range-selection order.
    std::vector<TcxGridColumn*> columns;
    // Columns are taken from the visible order rather than from the order of selection, so the
    // copied text has its columns as they stand on screen. Unselected ones within the range are
    // left out.
    GetItemsForRangeSelection(columns);
    for (TcxGridColumn* column : columns)
      if (column->Selected()) list.push_back(column);
  } else {
    TcxCustomGridTableView::GetItemsForCopy(list, copyAll);
  }
  // The preview column is not a visible column, so the selection above does not contain it. It is
  // added at the end, and only if the preview is active.
  if (GetOptionsBehavior()->CopyPreviewToClipboard() && preview_->Active()) list.push_back(preview_->Column());
}

void TcxGridTableView::GetItemsForRangeSelection(std::vector<TcxGridColumn*>& list) {
  for (Integer i = 0; i < GetVisibleColumnCount(); ++i) list.push_back(GetVisibleColumn(i));
}

String TcxGridTableView::GetCustomizationCaption() { return LoadReplaceableResString(scxGridColumnsCustomization); }

void TcxGridTableView::GetStoredProperties(TStrings* properties) {
  // These names have to match the branches of the two methods below, which read and write the
  // values. Anything else is left to the base.
  for (const char* name : {"Footer", "GroupByBox", "GroupFooters", "NewItemRow"}) properties->Add(name);
  TcxCustomGridTableView::GetStoredProperties(properties);
}

void TcxGridTableView::GetStoredPropertyValue(const String& name, Variant& value) {
  TcxGridTableOptionsView* options = GetOptionsView();
  if (name == "Footer")
    value = Variant(options->Footer());
  else if (name == "GroupByBox")
    value = Variant(options->GroupByBox());
  else if (name == "GroupFooters")
    value = Variant(Integer(options->GroupFooters()));
  else if (name == "NewItemRow")
    value = Variant(options->NewItemRow());
  else
    TcxCustomGridTableView::GetStoredPropertyValue(name, value);
}

void TcxGridTableView::SetStoredPropertyValue(const String& name, const Variant& value) {
  // A group footers value that arrives as text is read as a Boolean: true gives
  // gfVisibleWhenExpanded, false gfInvisible. A number is limited to the range of the enum before
  // the cast, so -1 becomes 0 and anything above gfAlwaysVisible becomes gfAlwaysVisible.
  TcxGridTableOptionsView* options = GetOptionsView();
  if (name == "Footer") {
    options->SetFooter(value.AsBoolean());
  } else if (name == "GroupByBox") {
    options->SetGroupByBox(value.AsBoolean());
  } else if (name == "GroupFooters") {
    // Older layouts stored a Boolean.
    if (value.IsString())
      options->SetGroupFooters(value.AsBoolean() ? gfVisibleWhenExpanded : gfInvisible);
    else
      options->SetGroupFooters(TcxGridGroupFootersMode(std::clamp(value.AsInteger(), 0, Integer(gfAlwaysVisible))));
  } else if (name == "NewItemRow") {
    options->SetNewItemRow(value.AsBoolean());
  } else {
    TcxCustomGridTableView::SetStoredPropertyValue(name, value);
  }
}

// Takes over the row heights, footers and group-by box from an edited view, on top of what the
// base applies. A source of another view class stops after the base part.
void TcxGridTableView::ApplyEditedLayout(TcxCustomGridView* source) {
  TcxCustomGridTableView::ApplyEditedLayout(source);
  auto* s = dynamic_cast<TcxGridTableView*>(source);
  if (!s) return;
  TcxGridTableOptionsView* from = s->GetOptionsView();
  TcxGridTableOptionsView* to = GetOptionsView();
  to->SetDataRowHeight(from->DataRowHeight());
  to->SetFooter(from->Footer());
  to->SetGroupByBox(from->GroupByBox());
  to->SetGroupFooters(from->GroupFooters());
  to->SetGroupRowHeight(from->GroupRowHeight());
}

void TcxGridTableView::DoAssign(TcxCustomGridView* source) {
  auto* s = dynamic_cast<TcxGridTableView*>(source);
  if (s) {
    OnColumnHeaderClick = s->OnColumnHeaderClick;
    OnColumnPosChanged = s->OnColumnPosChanged;
    OnColumnSizeChanged = s->OnColumnSizeChanged;
    OnCustomDrawColumnHeader = s->OnCustomDrawColumnHeader;
    OnCustomDrawFooterCell = s->OnCustomDrawFooterCell;
    OnCustomDrawGroupCell = s->OnCustomDrawGroupCell;
    OnCustomDrawIndicatorCell = s->OnCustomDrawIndicatorCell;
    OnLeftPosChanged = s->OnLeftPosChanged;
  }
  // The preview is assigned after the base, because TcxGridPreview::AssignFrom looks up its column
  // by ID among this view's items. Done earlier, the lookup could miss the column and leave the
  // preview empty.
  TcxCustomGridTableView::DoAssign(source);
  if (s) preview_->AssignFrom(s->preview_);
}

// Like the other Do methods here, it passes the view as sender and does nothing without a handler.
void TcxGridTableView::DoColumnHeaderClick(TcxGridColumn* column) {
  if (OnColumnHeaderClick) OnColumnHeaderClick(this, column);
}

void TcxGridTableView::DoColumnPosChanged(TcxGridColumn* column) {
  if (OnColumnPosChanged) OnColumnPosChanged(this, column);
}

void TcxGridTableView::DoColumnSizeChanged(TcxGridColumn* column) {
  if (OnColumnSizeChanged) OnColumnSizeChanged(this, column);
}

void TcxGridTableView::DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done) {
  if (OnCustomDrawColumnHeader) OnCustomDrawColumnHeader(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawFooterCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done) {
  if (OnCustomDrawFooterCell) OnCustomDrawFooterCell(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawGroupCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done) {
  if (OnCustomDrawGroupCell) OnCustomDrawGroupCell(this, canvas, viewInfo, done);
}

void TcxGridTableView::DoCustomDrawIndicatorCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo,
                                                 bool& done) {
  if (OnCustomDrawIndicatorCell) OnCustomDrawIndicatorCell(this, canvas, viewInfo, done);
}

// With an item, only that column is fitted. Without one, all visible columns are fitted inside one
// bracket. FreezeAutoWidths does nothing while updates are locked, so in that case the fitted
// widths are set without first storing the shown ones.
void TcxGridTableView::ApplyBestFit(TcxCustomGridTableItem* item, bool checkCanSize, bool fireEvents) {
  if (item) {
    static_cast<TcxGridColumn*>(item)->ApplyBestFit(checkCanSize, fireEvents);
    return;
  }
  BeginUpdate();
  Finally end{[this] { EndUpdate(); }};
  for (Integer i = 0; i < GetVisibleColumnCount(); ++i) GetVisibleColumn(i)->ApplyBestFit(checkCanSize, fireEvents);
}

void TcxGridTableView::DoLeftPosChanged() {
  if (OnLeftPosChanged) OnLeftPosChanged(this);
}

// ---- unit start -------------------------------------------------------------------------------------

void InitializeCxGridTableView() {
  // The flag is set before anything else runs, so repeated calls, and calls that come back here
  // during the setup, return at once and nothing is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  // The grid's own start-up comes first, since the view is entered in the grid's list of
  // registered views right after it.
  InitializeCxGrid();
  GridRegisteredViews()->Register(TcxGridTableView::StaticClass(), "Table");
  // Registering the classes lets a form reader create columns, style sheets and views from the
  // class names it finds in the form.
  RegisterClass(TcxGridColumn::StaticClass());
  RegisterClass(TcxGridTableViewStyleSheet::StaticClass());
  RegisterClass(TcxGridTableView::StaticClass());
  RegisterGridTableViewInfoPainters();
  RegisterGridRowPainters();
  RegisterGridTableViewDragObjects();
}

}  // namespace korvan
