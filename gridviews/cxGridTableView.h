// The table view: records as rows under a line of column headers, with a group-by box,
// footers, an indicator, a preview line per row and a new item row. Its columns with their
// options, styles and summary; the view's option sets, preview, background bitmaps, styles and
// style sheet; the summary items linked to columns. The controller is in
// cxGridTableController.h; layout, painting and hit tests are the library's own.
#pragma once

#include "grid/cxGridCustomTableView.h"
#include "grid/cxGridTableFiltering.h"
#include "rtl/StdParts.h"

namespace korvan {

// This header defines TcxGridColumn, TcxGridTableView and TcxGridPreview further down but not the
// other classes named here. Inline code in this header may therefore pass pointers to those others
// around, but must not dereference them or cast down to them.
class TcxGridColumn;
class TcxGridTableView;
class TcxCustomGridRow;
class TcxGridViewData;
class TcxGridPreview;
class TcxGridTablePainter;
class TcxGridTableViewInfo;
// The table controller (gridviews/cxGridTableController.h).
class TcxGridTableController;

// The Byte base fixes these enums at one byte. The first name of each has the value 0, so a zeroed
// value reads as gfInvisible, grsStandard or ppBottom, the same as the field defaults in
// TcxGridTableOptionsView and TcxGridPreview.
enum TcxGridGroupFootersMode : Byte { gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible };
enum TcxGridGroupRowStyle : Byte { grsStandard, grsOffice11 };
enum TcxGridPreviewPlace : Byte { ppBottom, ppTop };

using TcxGridColumnEvent = TEvent<void(TcxGridTableView* sender, TcxGridColumn* column)>;
using TcxGridColumnCustomDrawHeaderEvent =
    TEvent<void(TcxGridTableView* sender, TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done)>;
using TcxGridTableCellCustomDrawEvent = TcxGridColumnCustomDrawHeaderEvent;
using TcxGridIndicatorCellCustomDrawEvent = TcxGridColumnCustomDrawHeaderEvent;
using TcxGridGetFooterStyleExEvent = TEvent<void(TcxGridTableView* sender, TcxCustomGridRow* row,
                                                        TcxGridColumn* column, Integer footerGroupLevel, TcxStyle*& style)>;
using TcxGridGetHeaderStyleEvent = TEvent<void(TcxGridTableView* sender, TcxGridColumn* column, TcxStyle*& style)>;
using TcxGridGetGroupStyleEvent =
    TEvent<void(TcxGridTableView* sender, TcxCustomGridRecord* record, Integer level, TcxStyle*& style)>;
using TcxGridColumnCompareValuesEvent =
    TEvent<void(TcxGridColumn* sender, TcxCustomEditProperties* properties1, const Variant& value1,
                       TcxCustomEditProperties* properties2, const Variant& value2, bool& areEqual)>;
using TcxGridColumnCompareRowValuesEvent = TEvent<void(
    TcxGridColumn* sender, TcxCustomGridRow* row1, TcxCustomEditProperties* properties1, const Variant& value1,
    TcxCustomGridRow* row2, TcxCustomEditProperties* properties2, const Variant& value2, bool& areEqual)>;

// ---- columns ----------------------------------------------------------------------------------

class TcxGridColumnOptions : public TcxCustomGridTableItemOptions {
  KORVAN_CLASS(TcxGridColumnOptions, TcxCustomGridTableItemOptions)

 public:
  explicit TcxGridColumnOptions(TcxCustomGridTableItem* item) : TcxCustomGridTableItemOptions(item) {}
  bool CellMerging() const { return cellMerging_; }
  void SetCellMerging(bool v);
  bool HorzSizing() const { return horzSizing_; }
  void SetHorzSizing(bool v);
  void AssignFrom(TPersistent* source) override;

 private:
  // Merging has to be switched on column by column, while sizing is allowed until it is switched
  // off. The view has its own sizing switch, ColumnHorzSizing in the customize options, which also
  // starts as true.
  bool cellMerging_ = false, horzSizing_ = true;
};

// The data of a footer style query: the row and the footer's group level.
class TcxGridFooterCellPos : public TObject {
 public:
  // Deriving from TObject lets the pair travel through the single TObject* data argument of
  // DefaultViewParams. The row is borrowed: there is no destructor, so the object has to be gone
  // before the row is.
  TcxGridFooterCellPos(TcxCustomGridRow* row, Integer level) : Row(row), Level(level) {}
  TcxCustomGridRow* Row;
  Integer Level;
};

class TcxGridColumnStyles : public TcxCustomGridTableItemStyles {
  KORVAN_CLASS(TcxGridColumnStyles, TcxCustomGridTableItemStyles)

 public:
  // Slot numbers in the indexed style store that this class shares with its base. Footer and
  // Header pass them to GetIndexedStyle and SetIndexedStyle, so a new slot must not reuse a number
  // that the base class already takes.
  static constexpr Integer isFooter = 1, isHeader = 2;
  explicit TcxGridColumnStyles(TPersistent* owner) : TcxCustomGridTableItemStyles(owner) {}
  TcxGridColumn* Column() const;
  // GetIndexedStyle is called through a non-const pointer so that the getter itself can stay
  // const. Header does the same with slot 2.
  TcxStyle* Footer() const { return const_cast<TcxGridColumnStyles*>(this)->GetIndexedStyle(isFooter); }
  void SetFooter(TcxStyle* v) { SetIndexedStyle(isFooter, v); }
  TcxStyle* Header() const { return const_cast<TcxGridColumnStyles*>(this)->GetIndexedStyle(isHeader); }
  void SetHeader(TcxStyle* v) { SetIndexedStyle(isHeader, v); }
  // OnGetFooterStyleEx is the wider of the two footer events: its handler also gets the footer's
  // group level and works on a row, so it can style the footers of different group levels
  // differently. It gives its answer through the style reference.
  TcxGridGetCellStyleEvent OnGetFooterStyle;
  TcxGridGetFooterStyleExEvent OnGetFooterStyleEx;
  TcxGridGetHeaderStyleEvent OnGetHeaderStyle;

  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  // The column's events and styles first, then the view's (whose defaults end at the painter).
  void GetFooterParams(TcxCustomGridRow* row, Integer level, TcxStyleParams& params);
  // Takes neither row nor level, unlike GetFooterParams, because a column has one header while its
  // footers repeat for the groups.
  void GetHeaderParams(TcxStyleParams& params);
  void AssignFrom(TPersistent* source) override;
};

// The column's summaries: summary items of the view's data controller for the column's field.
class TcxGridColumnSummary : public TcxCustomGridTableItemCustomOptions {
  KORVAN_CLASS(TcxGridColumnSummary, TcxCustomGridTableItemCustomOptions)

 public:
  // 0 footer, 1 group footer, 2 group row.
  static constexpr Integer sFooter = 0, sGroupFooter = 1, sGroup = 2;
  explicit TcxGridColumnSummary(TcxCustomGridTableItem* item) : TcxCustomGridTableItemCustomOptions(item) {}
  // The index is one of sFooter, sGroupFooter and sGroup, and picks which list of summary items is
  // asked. This class adds no fields for kinds or formats, so there is no second copy here to keep
  // in step with the data controller.
  TcxSummaryKind Kind(Integer index) const;
  void SetKind(Integer index, TcxSummaryKind value);
  String Format(Integer index) const;
  void SetFormat(Integer index, const String& value);
  // The named accessors from here on just fix the index. SetGroupFooterKind(v), for example,
  // becomes SetKind(1, v), and GroupFormat() becomes Format(2). A rule about kinds or formats
  // therefore belongs in the indexed methods, where the three pairs pick it up.
  TcxSummaryKind FooterKind() const { return Kind(sFooter); }
  void SetFooterKind(TcxSummaryKind v) { SetKind(sFooter, v); }
  String FooterFormat() const { return Format(sFooter); }
  void SetFooterFormat(const String& v) { SetFormat(sFooter, v); }
  TcxSummaryKind GroupFooterKind() const { return Kind(sGroupFooter); }
  void SetGroupFooterKind(TcxSummaryKind v) { SetKind(sGroupFooter, v); }
  String GroupFooterFormat() const { return Format(sGroupFooter); }
  void SetGroupFooterFormat(const String& v) { SetFormat(sGroupFooter, v); }
  TcxSummaryKind GroupKind() const { return Kind(sGroup); }
  void SetGroupKind(TcxSummaryKind v) { SetKind(sGroup, v); }
  String GroupFormat() const { return Format(sGroup); }
  void SetGroupFormat(const String& v) { SetFormat(sGroup, v); }
  void AssignFrom(TPersistent* source) override;

 private:
  // Turns the index into the list that holds the summaries of that place. The result belongs to
  // the data controller's summary, not to the column, so it must not be freed here.
  TcxDataSummaryItems* SummaryItems(Integer index) const;
};

class TcxGridColumn : public TcxCustomGridTableItem {
  KORVAN_CLASS(TcxGridColumn, TcxCustomGridTableItem)

 public:
  explicit TcxGridColumn(TComponent* owner);
  ~TcxGridColumn() override;
  void LeavingView() override;

  TcxGridTableView* GridView() const;
  // The static_cast is unchecked. It holds because GetOptionsClass and GetStylesClass below name
  // the table's own classes.
  TcxGridColumnOptions* GetOptions() { return static_cast<TcxGridColumnOptions*>(Options()); }
  TcxGridColumnStyles* GetStyles() { return static_cast<TcxGridColumnStyles*>(Styles()); }
  TcxGridColumnSummary* Summary();
  // Copies the settings into the column's own summary object. The pointer passed in is not kept,
  // so the caller goes on owning it, and pointers to the column's summary taken earlier stay
  // valid.
  void SetSummary(TcxGridColumnSummary* value) { Summary()->AssignFrom(value); }
  // The Object accessors give const callers the same objects as GetOptions, GetStyles and Summary.
  // Their setters copy with AssignFrom and do not swap the object.
  TcxGridColumnOptions* OptionsObject() const { return const_cast<TcxGridColumn*>(this)->GetOptions(); }
  void SetOptionsObject(TcxGridColumnOptions* value) { GetOptions()->AssignFrom(value); }
  TcxGridColumnStyles* StylesObject() const { return const_cast<TcxGridColumn*>(this)->GetStyles(); }
  void SetStylesObject(TcxGridColumnStyles* value) { GetStyles()->AssignFrom(value); }
  TcxGridColumnSummary* SummaryObject() const { return const_cast<TcxGridColumn*>(this)->Summary(); }

  // The assigned footer alignment, else the binding's default alignment.
  TAlignment GetFooterAlignmentHorz() const;
  // The value alone cannot show that an alignment was chosen, since taLeftJustify is both the
  // field's initial value and a legal choice. The footerAlignmentHorzAssigned_ flag carries that
  // fact, and GetFooterAlignmentHorz needs it to decide whether to fall back to the binding's
  // alignment.
  void SetFooterAlignmentHorz(TAlignment value);
  bool IsFooterAlignmentHorzStored() const;
  TBitmap* HeaderGlyph() const { return headerGlyph_; }
  // Copies the picture into the column's own bitmap, so the caller keeps its bitmap. headerGlyph_
  // is dereferenced without a test and therefore has to exist before a glyph is set.
  void SetHeaderGlyph(TBitmap* value) { headerGlyph_->Assign(value); }
  TAlignment HeaderGlyphAlignmentHorz() const { return headerGlyphAlignmentHorz_; }
  void SetHeaderGlyphAlignmentHorz(TAlignment value);
  TcxAlignmentVert HeaderGlyphAlignmentVert() const { return headerGlyphAlignmentVert_; }
  void SetHeaderGlyphAlignmentVert(TcxAlignmentVert value);

  // The preview column shows as each row's preview line, not as a visible column.
  bool IsPreview() const;
  // The column has no field for this. The preview column is recorded in TcxGridPreview's column_,
  // one pointer per view, so making another column the preview takes the role away from the former
  // one.
  void SetIsPreview(bool value);
  // The cell-selection flag (column cell multi-selection).
  bool Selected() const { return selected_; }
  void SetSelected(bool value);
  // A column taking the focus is the only selected column and the cell-selection anchor.
  void Focus() override;
  // Groups (Value >= 0) or ungroups the column, hiding it on grouping and showing it again on
  // ungrouping as the options say; false when the column cannot be grouped.
  bool ChangeGroupIndex(Integer value, bool showOnUngroup = true);
  // Both rows are passed beside the values because the two events differ:
  // OnCompareRowValuesForCellMerging hands the rows to its handler, OnCompareValuesForCellMerging
  // gives it just the properties and values. Either handler reports through areEqual.
  bool DoCompareValuesForCellMerging(TcxCustomGridRow* row1, TcxCustomEditProperties* properties1,
                                     const Variant& value1, TcxCustomGridRow* row2,
                                     TcxCustomEditProperties* properties2, const Variant& value2);
  // Answers for this one column. TcxGridTableView::CanCellMerging answers for the view as a whole,
  // so a merging column still shows separate cells while the view has a preview or row separators.
  virtual bool CanCellMerging();
  bool HidesOnGrouping();
  // Where the column sits among the others: decides the header and cell borders drawn.
  virtual bool IsBottommost() { return true; }
  // Tests the place among the visible columns, not the index in the view: if column 0 is hidden,
  // column 1 has visible index 0 and is the leftmost. The InView variants call the plain ones, so
  // overriding IsLeftmost changes IsLeftmostInView too.
  virtual bool IsLeftmost() { return VisibleIndex() == 0; }
  virtual bool IsBottommostInView() { return IsBottommost(); }
  virtual bool IsLeftmostInView() { return IsLeftmost(); }
  virtual bool IsRightmostInView() { return IsRightmost(); }
  virtual bool IsRightmost() { return IsLast(); }
  // Constantly true, like IsBottommost, because the headers form a single line and no column lies
  // above or below another. A derived column that is laid out in several lines has to override
  // both.
  virtual bool IsTopmost() { return true; }
  // Has the same parameters as the view's method of this name, so one done flag can go through the
  // column's handler and the view's. It is passed by reference: a handler that has drawn the cell
  // itself reports so through it.
  void DoCustomDrawFooterCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoCustomDrawHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoHeaderClick();
  // The widest content of the column's data rows (display texts in its content font), its
  // grid lines, and the header's natural width when the header is shown.
  Integer CalculateBestFitWidth();
  // Sizes the column to its best fit width (capped by BestFitMaxWidth).
  void ApplyBestFit(bool checkCanSize = false, bool fireEvents = false);

  void AssignFrom(TcxCustomGridTableItem* source) override;
  bool GetVisible() const override;
  bool GetHidden() const override;
  // For the preview column neither Hidden nor Visible is stored. Its absence from the visible
  // columns comes from being the preview, and storing it would turn that into a setting that
  // outlives the role.
  bool IsHiddenStored() const { return !IsPreview() && Hidden(); }
  bool IsVisibleStored() const { return !IsPreview(); }
  bool HasFixedWidth() const override;
  // The column keeps its width when the others share the client width: a fixed width, or
  // while a column is sized by the user, that column and the ones left of it.
  bool KeepsWidthInAutoWidth() const;
  // A width the user gave: under auto width the other columns keep the widths they show.
  void ChangeWidthByUser(Integer value);
  // Under auto width, every visible column takes the width its header shows.
  virtual void FreezeAutoWidths();
  bool CanHorzSize() override;
  // An override has to name a class derived from the one returned here, because GetOptions and
  // GetStyles cast without a check. With an unrelated class those casts would give a pointer of
  // the wrong type.
  TClass GetOptionsClass() override { return TcxGridColumnOptions::StaticClass(); }
  TClass GetStylesClass() override { return TcxGridColumnStyles::StaticClass(); }
  virtual TClass GetSummaryClass() { return TcxGridColumnSummary::StaticClass(); }
  // These three methods form one contract. A name put in the list needs a branch in both
  // GetStoredPropertyValue and SetStoredPropertyValue, or the property is saved without a value or
  // is not restored.
  void GetStoredProperties(TStrings* list) override;
  void GetStoredPropertyValue(const String& name, Variant& value) override;
  void SetStoredPropertyValue(const String& name, const Variant& value) override;

  // Handlers answer in areEqual. Calling two different values equal joins their cells into one,
  // which is how a handler merges by its own rule, for example by month for dates.
  TcxGridColumnCompareRowValuesEvent OnCompareRowValuesForCellMerging;
  TcxGridColumnCompareValuesEvent OnCompareValuesForCellMerging;
  TcxGridColumnCustomDrawHeaderEvent OnCustomDrawFooterCell;
  TcxGridColumnCustomDrawHeaderEvent OnCustomDrawHeader;
  TNotifyEvent OnHeaderClick;

 private:
  // Both pointers start as null and are filled in after the field initialisers have run, so code
  // reached earlier in construction must not use them.
  TcxGridColumnSummary* summary_ = nullptr;
  TBitmap* headerGlyph_ = nullptr;
  TAlignment footerAlignmentHorz_ = taLeftJustify;
  bool footerAlignmentHorzAssigned_ = false;
  TAlignment headerGlyphAlignmentHorz_ = taLeftJustify;
  TcxAlignmentVert headerGlyphAlignmentVert_ = vaCenter;
  // Separate from the focus: several columns can carry this flag at once under cell
  // multi-selection, while Focus reduces the selection to the one column that takes the focus.
  bool selected_ = false;
};

// ---- summary items linked to columns ------------------------------------------------------------

// The layout storage's view of a summary item: one stored property, "Column", the linked
// column's stored name.
class TcxGridSummaryItemStoring {
 public:
  static String GetStoredColumnName(TObject* linkedItem);
  // Looks for the column by its stored name among the columns of dc at the moment of the call.
  // Columns therefore have to be restored before the summary items that refer to them.
  static TcxGridColumn* FindStoredColumn(TcxCustomDataController* dc, const String& name);
  // The contract's answers for an item linked to `linkedItem` of the data controller `dc`.
  static bool ListProperties(TStrings* properties, bool answer);
  static void GetValue(TObject* linkedItem, const String& name, Variant& value);
  // Does not link the item itself but hands the column to the callback. The two kinds of item that
  // use it, summary items and group links, have different base classes, and the callback lets each
  // of them call its own ChangeLinkedItem.
  static void SetValue(TcxCustomDataController* dc, const String& name, const Variant& value,
                       const std::function<void(TcxGridColumn*)>& link);
};

// A summary item of the data controller (TBase) linked to a column of the class TColumn, with
// the stored-object contract.
template <class TBase, class TColumn>
class TcxGridColumnSummaryItem : public TBase {
 public:
  explicit TcxGridColumnSummaryItem(TCollection* collection) : TBase(collection) {}
  // Gives null both for an item without a link and for one linked to something that is not a
  // TColumn, so callers must test the result. The this-> is required: TBase is a template
  // parameter, and without it the compiler would not look for LinkedItem there.
  TColumn* Column() const { return dynamic_cast<TColumn*>(this->LinkedItem()); }
  void SetColumn(TColumn* value) { this->ChangeLinkedItem(value); }
  String GetObjectName() const { return String(); }
  // Passes false as the contract's answer, while TcxGridTableSummaryGroupItemLink passes true.
  // Otherwise both offer the same property list, so the argument is the difference to keep when
  // either one is edited.
  bool GetProperties(TStrings* properties) { return TcxGridSummaryItemStoring::ListProperties(properties, false); }
  void GetPropertyValue(const String& name, Variant& value) {
    TcxGridSummaryItemStoring::GetValue(this->LinkedItem(), name, value);
  }
  // The item finds the data controller through the summary it belongs to, so it has to sit in its
  // collection before a stored value is applied. The lambda captures this and is meant to be
  // called within SetValue, not kept for later.
  void SetPropertyValue(const String& name, const Variant& value) {
    TcxGridSummaryItemStoring::SetValue(this->Summary()->DataController(), name, value,
                                        [this](TcxGridColumn* c) { this->ChangeLinkedItem(c); });
  }
};

// The class macro names TcxDataSummaryItem as the parent although the C++ base is the template in
// between. The template is not registered as a class of its own, so class information goes
// straight from this class to the data controller's item.
class TcxGridTableSummaryItem : public TcxGridColumnSummaryItem<TcxDataSummaryItem, TcxGridColumn> {
  KORVAN_CLASS(TcxGridTableSummaryItem, TcxDataSummaryItem)

 public:
  using TcxGridColumnSummaryItem::TcxGridColumnSummaryItem;
};

// Repeats the stored-object methods of TcxGridColumnSummaryItem on its own base class and does not
// inherit them. A change to the contract in the template has to be made here as well.
class TcxGridTableSummaryGroupItemLink : public TcxDataSummaryGroupItemLink {
  KORVAN_CLASS(TcxGridTableSummaryGroupItemLink, TcxDataSummaryGroupItemLink)

 public:
  explicit TcxGridTableSummaryGroupItemLink(TCollection* collection) : TcxDataSummaryGroupItemLink(collection) {}
  TcxGridColumn* Column() const { return dynamic_cast<TcxGridColumn*>(LinkedItem()); }
  void SetColumn(TcxGridColumn* value) { ChangeLinkedItem(value); }
  String GetObjectName() const { return String(); }
  bool GetProperties(TStrings* properties) { return TcxGridSummaryItemStoring::ListProperties(properties, true); }
  void GetPropertyValue(const String& name, Variant& value) {
    TcxGridSummaryItemStoring::GetValue(LinkedItem(), name, value);
  }
  // Defined outside the class, unlike its counterpart in the template. It too has to supply a data
  // controller and a link callback to TcxGridSummaryItemStoring::SetValue.
  void SetPropertyValue(const String& name, const Variant& value);
};

// ---- view options -------------------------------------------------------------------------------

// The table view's filtering settings: the item filter settings under column names.
class TcxGridTableFiltering : public TcxCustomGridTableFiltering {
  KORVAN_CLASS(TcxGridTableFiltering, TcxCustomGridTableFiltering)

 public:
  explicit TcxGridTableFiltering(TcxCustomGridView* v) : TcxCustomGridTableFiltering(v) {}
  // The Column names are a second name for the base's Item settings: both read and write one
  // value. This class adds no fields, which is why it has no AssignFrom of its own.
  bool ColumnMRUItemsList() const { return ItemMRUItemsList(); }
  void SetColumnMRUItemsList(bool v) { SetItemMRUItemsList(v); }
  Integer ColumnMRUItemsListCount() const { return ItemMRUItemsListCount(); }
  void SetColumnMRUItemsListCount(Integer v) { SetItemMRUItemsListCount(v); }
  Integer ColumnPopupDropDownWidth() const { return ItemPopupDropDownWidth(); }
  void SetColumnPopupDropDownWidth(Integer v) { SetItemPopupDropDownWidth(v); }
  Integer ColumnPopupMaxDropDownItemCount() const { return ItemPopupMaxDropDownItemCount(); }
  void SetColumnPopupMaxDropDownItemCount(Integer v) { SetItemPopupMaxDropDownItemCount(v); }
};

class TcxGridTableOptionsBehavior : public TcxCustomGridTableOptionsBehavior {
  KORVAN_CLASS(TcxGridTableOptionsBehavior, TcxCustomGridTableOptionsBehavior)

 public:
  explicit TcxGridTableOptionsBehavior(TcxCustomGridView* v) : TcxCustomGridTableOptionsBehavior(v) {}
  bool ColumnHeaderHints() const { return columnHeaderHints_; }
  // SetFlag receives the field itself and does the writing. The setters contain no assignment of
  // their own, so a notification or a test for an unchanged value belongs in SetFlag.
  void SetColumnHeaderHints(bool v) { SetFlag(columnHeaderHints_, v); }
  bool CopyPreviewToClipboard() const { return copyPreviewToClipboard_; }
  void SetCopyPreviewToClipboard(bool v) { SetFlag(copyPreviewToClipboard_, v); }
  bool ExpandMasterRowOnDblClick() const { return expandMasterRowOnDblClick_; }
  void SetExpandMasterRowOnDblClick(bool v) { SetFlag(expandMasterRowOnDblClick_, v); }
  void AssignFrom(TPersistent* source) override;

 private:
  bool columnHeaderHints_ = true, copyPreviewToClipboard_ = true, expandMasterRowOnDblClick_ = true;
};

class TcxGridTableOptionsCustomize : public TcxCustomGridTableOptionsCustomize {
  KORVAN_CLASS(TcxGridTableOptionsCustomize, TcxCustomGridTableOptionsCustomize)

 public:
  explicit TcxGridTableOptionsCustomize(TcxCustomGridView* v) : TcxCustomGridTableOptionsCustomize(v) {}
  TcxGridTableView* GridView() const;
  bool ColumnHidingOnGrouping() const { return columnHidingOnGrouping_; }
  // The last argument tells the view what sort of change took place. Here ColumnHorzSizing passes
  // 1 and the other flags set inline pass 0, so a new flag needs the argument chosen on purpose
  // and not copied from the line above.
  void SetColumnHidingOnGrouping(bool v) { SetFlag(columnHidingOnGrouping_, v, 0); }
  bool ColumnHorzSizing() const { return columnHorzSizing_; }
  void SetColumnHorzSizing(bool v) { SetFlag(columnHorzSizing_, v, 1); }
  bool DataRowSizing() const { return dataRowSizing_; }
  void SetDataRowSizing(bool v) { SetFlag(dataRowSizing_, v, 0); }
  bool GroupRowSizing() const { return groupRowSizing_; }
  void SetGroupRowSizing(bool v) { SetFlag(groupRowSizing_, v, 0); }
  // Switching ungroups every column (showing the grouped ones) and clears all sorting.
  bool GroupBySorting() const { return groupBySorting_; }
  // Not a plain flag setter like its neighbours: it also changes the grouping and sorting of the
  // columns. Code that copies or restores options should therefore set this before it restores
  // groups and sort orders, or they are lost again.
  void SetGroupBySorting(bool v);
  void AssignFrom(TPersistent* source) override;

 private:
  bool columnHidingOnGrouping_ = true, columnHorzSizing_ = true, dataRowSizing_ = false;
  bool groupBySorting_ = false, groupRowSizing_ = false;
};

class TcxGridTableOptionsData : public TcxCustomGridTableOptionsData {
  KORVAN_CLASS(TcxGridTableOptionsData, TcxCustomGridTableOptionsData)

 public:
  // Adds nothing to the base. The class gives the table view its own type to return from
  // GetOptionsDataClass and GetOptionsData, so table settings can be added later without changing
  // the view's interface.
  explicit TcxGridTableOptionsData(TcxCustomGridView* v) : TcxCustomGridTableOptionsData(v) {}
};

// CellMultiSelect forces CellSelect on, InvertSelect off and MultiSelect on while it is set.
class TcxGridTableOptionsSelection : public TcxCustomGridTableOptionsSelection {
  KORVAN_CLASS(TcxGridTableOptionsSelection, TcxCustomGridTableOptionsSelection)

 public:
  explicit TcxGridTableOptionsSelection(TcxCustomGridView* v) : TcxCustomGridTableOptionsSelection(v) {}
  bool CellMultiSelect() const { return cellMultiSelect_; }
  void SetCellMultiSelect(bool v);
  // This setter and the next two override the base's, so a write through a base class pointer also
  // meets the CellMultiSelect rule. Without the overrides, such a write could break the
  // combination that cell multi-selection depends on.
  void SetCellSelect(bool v) override;
  void SetInvertSelect(bool v) override;
  void SetMultiSelect(bool v) override;
  // While CellMultiSelect is set, the three options it forces are not stored, since they follow
  // from it. With it off, CellSelect is stored when false, its non-default value. With it on,
  // MultiSelect is true and yet IsMultiSelectStored returns false.
  bool IsCellSelectStored() const { return !cellMultiSelect_ && !CellSelect(); }
  bool IsInvertSelectStored() const override {
    return !cellMultiSelect_ && TcxCustomGridTableOptionsSelection::IsInvertSelectStored();
  }
  bool IsMultiSelectStored() const override {
    return !cellMultiSelect_ && TcxCustomGridTableOptionsSelection::IsMultiSelectStored();
  }
  void AssignFrom(TPersistent* source) override;

 private:
  bool cellMultiSelect_ = false;
};

class TcxGridTableOptionsView : public TcxCustomGridTableOptionsView {
  KORVAN_CLASS(TcxGridTableOptionsView, TcxCustomGridTableOptionsView)

 public:
  explicit TcxGridTableOptionsView(TcxCustomGridView* v);
  TcxGridTableView* GridView() const;
  bool ColumnAutoWidth() const { return columnAutoWidth_; }
  // Passes 2 as the change kind, as do the switches for the header, footer, indicator and group-by
  // box. ExpandButtonsForEmptyDetails passes 1, so the two groups are not reported to the view in
  // the same way.
  void SetColumnAutoWidth(bool v) { SetFlag(columnAutoWidth_, v, 2); }
  Integer DataRowHeight() const { return dataRowHeight_; }
  void SetDataRowHeight(Integer v);
  bool ExpandButtonsForEmptyDetails() const { return expandButtonsForEmptyDetails_; }
  void SetExpandButtonsForEmptyDetails(bool v) { SetFlag(expandButtonsForEmptyDetails_, v, 1); }
  bool Footer() const { return footer_; }
  void SetFooter(bool v) { SetFlag(footer_, v, 2); }
  bool FooterAutoHeight() const { return footerAutoHeight_; }
  void SetFooterAutoHeight(bool v) { SetFlag(footerAutoHeight_, v, 2); }
  // Returns the assigned value as it is, which may be clDefault. Drawing code needs
  // GetGridLineColor instead, which resolves clDefault through the painter. Keeping clDefault in
  // the field lets the colour follow a change of look and feel.
  TColor GridLineColor() const { return gridLineColor_; }
  void SetGridLineColor(TColor v);
  TcxGridLines GridLines() const { return gridLines_; }
  void SetGridLines(TcxGridLines v);
  bool GroupByBox() const { return groupByBox_; }
  void SetGroupByBox(bool v) { SetFlag(groupByBox_, v, 2); }
  TcxGridGroupFootersMode GroupFooters() const { return groupFooters_; }
  void SetGroupFooters(TcxGridGroupFootersMode v);
  // Lets a command that switches the group footers back on return to a visible mode. It starts as
  // gfVisibleWhenExpanded, so there is one to return to even before a mode has been set.
  TcxGridGroupFootersMode PrevGroupFooters() const { return prevGroupFooters_; }
  Integer GroupRowHeight() const { return groupRowHeight_; }
  void SetGroupRowHeight(Integer v);
  TcxGridGroupRowStyle GroupRowStyle() const { return groupRowStyle_; }
  void SetGroupRowStyle(TcxGridGroupRowStyle v);
  bool Header() const { return header_; }
  void SetHeader(bool v) { SetFlag(header_, v, 2); }
  // The header settings for auto height and end ellipsis live in the base class as item caption
  // settings. There is no second field here, so a change through either name is seen through the
  // other.
  bool HeaderAutoHeight() const { return ItemCaptionAutoHeight(); }
  void SetHeaderAutoHeight(bool v) { SetItemCaptionAutoHeight(v); }
  bool HeaderEndEllipsis() const { return ItemCaptionEndEllipsis(); }
  void SetHeaderEndEllipsis(bool v) { SetItemCaptionEndEllipsis(v); }
  Integer HeaderHeight() const { return headerHeight_; }
  void SetHeaderHeight(Integer v);
  bool Indicator() const { return indicator_; }
  void SetIndicator(bool v) { SetFlag(indicator_, v, 2); }
  Integer IndicatorWidth() const { return indicatorWidth_; }
  void SetIndicatorWidth(Integer v);
  bool NewItemRow() const { return newItemRow_; }
  void SetNewItemRow(bool v);
  String NewItemRowInfoText() const { return newItemRowInfoText_; }
  void SetNewItemRowInfoText(const String& v);
  bool IsNewItemRowInfoTextStored() const;
  TColor NewItemRowSeparatorColor() const { return newItemRowSeparatorColor_; }
  void SetNewItemRowSeparatorColor(TColor v);
  Integer NewItemRowSeparatorWidth() const { return newItemRowSeparatorWidth_; }
  void SetNewItemRowSeparatorWidth(Integer v);
  TColor RowSeparatorColor() const { return rowSeparatorColor_; }
  void SetRowSeparatorColor(TColor v);
  Integer RowSeparatorWidth() const { return rowSeparatorWidth_; }
  void SetRowSeparatorWidth(Integer v);
  // Effective colours: the assigned one, else the look-and-feel painter's.
  TColor GetGridLineColor() const;
  TColor GetNewItemRowSeparatorColor() const;
  TColor GetRowSeparatorColor() const;
  void AssignFrom(TPersistent* source) override;

  // The smallest positive row heights (until the rows' layout measures them: one line of the
  // content font plus the cell text indents for data rows, the group style's for group rows).
  std::function<Integer()> MinDataRowHeight;
  // Like MinDataRowHeight, this is an empty std::function until someone assigns it. Calling an
  // empty one throws std::bad_function_call, so test it before the call.
  std::function<Integer()> MinGroupRowHeight;

 protected:
  // Supplies the change kind for HeaderAutoHeight. That setting is stored in the base class, so
  // its setter here has no SetFlag call in which to pass the number.
  Integer ItemCaptionAutoHeightChangeKind() override { return 1; }

 private:
  // The group flag tells a group row height from a data row height, matching the two callbacks
  // above. Zero, the default of both heights, lies outside the positive values that the minimums
  // bound.
  Integer CorrectRowHeight(Integer value, bool group) const;
  bool columnAutoWidth_ = false, expandButtonsForEmptyDetails_ = true, footer_ = false, footerAutoHeight_ = false;
  bool groupByBox_ = true, header_ = true, indicator_ = false, newItemRow_ = false;
  // Sizes keep their value while the part they belong to is off: indicatorWidth_ is 12 although
  // indicator_ is false, so switching the indicator on is enough to get a strip 12 wide.
  Integer dataRowHeight_ = 0, groupRowHeight_ = 0, headerHeight_ = 0, indicatorWidth_ = 12;
  // The two separators differ by default: the new item row gets 6, ordinary rows get 0. The 0
  // matters beyond looks, because cells merge only without row separators.
  Integer newItemRowSeparatorWidth_ = 6, rowSeparatorWidth_ = 0;
  TColor gridLineColor_ = clDefault, newItemRowSeparatorColor_ = clDefault, rowSeparatorColor_ = clDefault;
  TcxGridLines gridLines_ = glBoth;
  TcxGridGroupFootersMode groupFooters_ = gfInvisible, prevGroupFooters_ = gfVisibleWhenExpanded;
  TcxGridGroupRowStyle groupRowStyle_ = grsStandard;
  String newItemRowInfoText_;
};

// The preview line of each row: the text of one column, drawn under (or above) the cells.
class TcxGridPreview : public TcxCustomGridOptions {
  KORVAN_CLASS(TcxGridPreview, TcxCustomGridOptions)

 public:
  explicit TcxGridPreview(TcxCustomGridView* v) : TcxCustomGridOptions(v) {}
  TcxGridTableView* GridView() const;
  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool v);
  TcxGridColumn* Column() const { return column_; }
  void SetColumn(TcxGridColumn* v);
  Integer LeftIndent() const { return leftIndent_; }
  void SetLeftIndent(Integer v);
  Integer MaxLineCount() const { return maxLineCount_; }
  void SetMaxLineCount(Integer v);
  TcxGridPreviewPlace Place() const { return place_; }
  void SetPlace(TcxGridPreviewPlace v);
  Integer RightIndent() const { return rightIndent_; }
  void SetRightIndent(Integer v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Visible with a column.
  bool Active() const { return visible_ && column_ != nullptr; }
  // The preview column is going away.
  void ColumnFreed(TcxGridColumn* column) {
    // Compares first, so the removal of some other column leaves the preview alone. The pointer is
    // cleared directly and not through SetColumn, which means no change is reported from here
    // while the column is being destroyed. Active() is false from then on.
    if (column_ == column) column_ = nullptr;
  }
  void AssignFrom(TPersistent* source) override;

 private:
  // Reports kind 2 while the preview is visible and kind 0 while it is hidden, when a new indent
  // or line count has nothing to show. The test reads visible_ alone, so a visible preview without
  // a column still reports 2.
  void PropertyChanged() { Changed(visible_ ? 2 : 0); }
  // visible_ starts as false and column_ as null, and Active() needs both changed. Choosing a
  // column is therefore not enough to get preview lines, nor is switching the preview on without
  // one.
  bool autoHeight_ = true, visible_ = false;
  // A borrowed pointer: the column belongs to the view's items. ColumnFreed must be called before
  // the column is gone, otherwise this would point to freed memory.
  TcxGridColumn* column_ = nullptr;
  Integer leftIndent_ = 20, maxLineCount_ = 3, rightIndent_ = 5;
  TcxGridPreviewPlace place_ = ppBottom;
};

class TcxGridTableBackgroundBitmaps : public TcxCustomGridTableBackgroundBitmaps {
  KORVAN_CLASS(TcxGridTableBackgroundBitmaps, TcxCustomGridTableBackgroundBitmaps)

 public:
  // The numbers continue the base class's bitmap slots and are passed to OwnBitmap. They are not
  // style numbers, so a bb constant must not be used where a vs constant is expected.
  static constexpr Integer bbFooter = 3, bbHeader = 4, bbGroup = 5, bbGroupByBox = 6, bbIndicator = 7, bbPreview = 8;
  explicit TcxGridTableBackgroundBitmaps(TcxCustomGridView* v) : TcxCustomGridTableBackgroundBitmaps(v) {}
  // Bitmap and style numbers do not run in parallel: the footer is 3 here and 8 in
  // TcxGridTableViewStyles, the header 4 and 11, the group 5 and 9. The differences are 5, 7 and
  // 4, so the mapping has to go case by case and cannot add a fixed offset.
  Integer GetBitmapStyleIndex(Integer index) override;
#define KORVAN_TABLE_BITMAP(Name, Index)                                                                      \
  TBitmap* Name() const { return const_cast<TcxGridTableBackgroundBitmaps*>(this)->OwnBitmap(Index); } \
  void Set##Name(TBitmap* v) { OwnBitmap(Index)->Assign(v); }
  // This line expands to Footer(), which returns the bitmap of slot 3, and SetFooter(v), which
  // copies v into that bitmap. The caller keeps its own bitmap in each case below.
  KORVAN_TABLE_BITMAP(Footer, bbFooter)
  KORVAN_TABLE_BITMAP(Header, bbHeader)
  KORVAN_TABLE_BITMAP(Group, bbGroup)
  KORVAN_TABLE_BITMAP(GroupByBox, bbGroupByBox)
  KORVAN_TABLE_BITMAP(Indicator, bbIndicator)
  KORVAN_TABLE_BITMAP(Preview, bbPreview)
#undef KORVAN_TABLE_BITMAP
  void AssignFrom(TPersistent* source) override;
};

class TcxGridTableViewStyles : public TcxCustomGridTableViewStyles {
  KORVAN_CLASS(TcxGridTableViewStyles, TcxCustomGridTableViewStyles)

 public:
  // Slots 8 to 14 follow one another and must stay clear of the numbers used by
  // TcxCustomGridTableViewStyles. DefaultViewParams receives the same numbers, so a new slot also
  // needs its default there.
  static constexpr Integer vsFooter = 8, vsGroup = 9, vsGroupByBox = 10, vsHeader = 11, vsNewItemRowInfoText = 12,
                           vsIndicator = 13, vsPreview = 14;
  explicit TcxGridTableViewStyles(TPersistent* owner) : TcxCustomGridTableViewStyles(owner) {}
  TcxGridTableView* TableView() const;
#define KORVAN_TABLE_STYLE(Name, Index)                                                               \
  TcxStyle* Name() const { return const_cast<TcxGridTableViewStyles*>(this)->GetIndexedStyle(Index); } \
  void Set##Name(TcxStyle* v) { SetIndexedStyle(Index, v); }
  KORVAN_TABLE_STYLE(Footer, vsFooter)
  KORVAN_TABLE_STYLE(Group, vsGroup)
  KORVAN_TABLE_STYLE(GroupByBox, vsGroupByBox)
  KORVAN_TABLE_STYLE(Header, vsHeader)
  KORVAN_TABLE_STYLE(NewItemRowInfoText, vsNewItemRowInfoText)
  KORVAN_TABLE_STYLE(Indicator, vsIndicator)
  KORVAN_TABLE_STYLE(Preview, vsPreview)
#undef KORVAN_TABLE_STYLE
  TcxCustomStyleSheet* GetStyleSheet() const { return StyleSheet(); }
  // These are the view's handlers. For a footer or a header the column's own handlers and styles
  // come first, so these decide just where the column has left the matter open.
  TcxGridGetCellStyleEvent OnGetFooterStyle;
  TcxGridGetFooterStyleExEvent OnGetFooterStyleEx;
  TcxGridGetGroupStyleEvent OnGetGroupStyle;
  TcxGridGetHeaderStyleEvent OnGetHeaderStyle;
  TcxGridGetCellStyleEvent OnGetPreviewStyle;

  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  void GetContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item, TcxStyleParams& params) override;
  void GetRecordContentParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                              TcxStyleParams& params) override;
  // Starts at the view's level. For a cell that has a column, TcxGridColumnStyles::GetFooterParams
  // is the entry to use, since a direct call here passes over the column's own events and styles.
  // The same holds for GetHeaderParams.
  void GetFooterParams(TcxCustomGridRow* row, TcxGridColumn* column, Integer level, TcxStyleParams& params);
  void GetGroupParams(TcxCustomGridRecord* record, Integer level, TcxStyleParams& params);
  void GetHeaderParams(TcxGridColumn* column, TcxStyleParams& params);
  void GetPreviewParams(TcxCustomGridRecord* record, TcxCustomGridTableItem* item, TcxStyleParams& params);
  void AssignFrom(TPersistent* source) override;
};

class TcxGridTableViewStyleSheet : public TcxCustomStyleSheet {
  KORVAN_CLASS(TcxGridTableViewStyleSheet, TcxCustomStyleSheet)

 public:
  using TcxCustomStyleSheet::TcxCustomStyleSheet;
  // Decides the class of the styles the sheet holds. Styles() casts to TcxGridTableViewStyles
  // without a check, so a derived sheet may return a subclass of it but nothing else.
  TClass StylesClass() override { return TcxGridTableViewStyles::StaticClass(); }
  TcxGridTableViewStyles* Styles() const {
    return static_cast<TcxGridTableViewStyles*>(const_cast<TcxGridTableViewStyleSheet*>(this)->OwnedStyles());
  }
  void SetStyles(TcxGridTableViewStyles* v) { AssignStyles(v); }
};

// ---- companions still to come ---------------------------------------------------------------

// ---- the table view ----------------------------------------------------------------------------

class TcxGridTableView : public TcxCustomGridTableView {
  KORVAN_CLASS(TcxGridTableView, TcxCustomGridTableView)

 public:
  // Leaves the option objects alone. preview_ is still null when the constructor ends, so
  // Preview() returns null and SetPreview must not be called until the options have been created.
  explicit TcxGridTableView(TComponent* owner) : TcxCustomGridTableView(owner) {}
  ~TcxGridTableView() override;

  // Getters (the export link and the application read these).
  TcxGridColumn* GetColumn(Integer index) const;
  // Counts hidden columns too, and GetColumn takes an index in this range. GetVisibleColumn has a
  // numbering of its own: of three columns with the middle one hidden, column 2 is visible column
  // 1, and the counts are 3 and 2.
  Integer GetColumnCount() const { return ItemCount(); }
  TcxGridColumn* GetVisibleColumn(Integer index) const;
  Integer GetVisibleColumnCount() const { return VisibleItemCount(); }
  TcxGridColumn* GetGroupedColumn(Integer index) const;
  Integer GetGroupedColumnCount() const;
  TcxGridTableController* GetController() const;
  // A checked cast, unlike the option getters below: the result is null when the view's data
  // controller is of another class.
  TcxGridDataController* GetDataController() const { return dynamic_cast<TcxGridDataController*>(DataController()); }
  TcxGridViewData* GetViewData() const;
  TcxGridTableViewInfo* GetViewInfo() const;
  TcxGridTableBackgroundBitmaps* GetBackgroundBitmaps() const {
    return static_cast<TcxGridTableBackgroundBitmaps*>(BackgroundBitmaps());
  }
  TcxGridTableOptionsBehavior* GetOptionsBehavior() const {
    return static_cast<TcxGridTableOptionsBehavior*>(OptionsBehavior());
  }
  TcxGridTableOptionsCustomize* GetOptionsCustomize() const {
    return static_cast<TcxGridTableOptionsCustomize*>(OptionsCustomize());
  }
  TcxGridTableOptionsData* GetOptionsData() const { return static_cast<TcxGridTableOptionsData*>(OptionsData()); }
  TcxGridTableOptionsSelection* GetOptionsSelection() const {
    return static_cast<TcxGridTableOptionsSelection*>(OptionsSelection());
  }
  TcxGridTableOptionsView* GetOptionsView() const { return static_cast<TcxGridTableOptionsView*>(OptionsView()); }
  TcxGridTableViewStyles* GetStyles() const { return static_cast<TcxGridTableViewStyles*>(Styles()); }
  TcxGridPreview* Preview() const { return preview_; }
  void SetPreview(TcxGridPreview* v) { preview_->AssignFrom(v); }
  // The four tests look at the view's events alone. A column can have its own OnCustomDrawHeader
  // or OnCustomDrawFooterCell while the matching test here returns false.
  bool HasCustomDrawColumnHeader() const { return bool(OnCustomDrawColumnHeader); }
  bool HasCustomDrawFooterCell() const { return bool(OnCustomDrawFooterCell); }
  bool HasCustomDrawGroupCell() const { return bool(OnCustomDrawGroupCell); }
  bool HasCustomDrawIndicatorCell() const { return bool(OnCustomDrawIndicatorCell); }
  bool HasCellMergingColumns() const;

  // Setters of the published objects copy into the owned ones.
  void SetBackgroundBitmapsObject(TcxGridTableBackgroundBitmaps* v) { GetBackgroundBitmaps()->AssignFrom(v); }
  // Null and the view's own controller are ignored. Otherwise the contents are copied with Assign
  // and the view keeps its controller object, so links to that object stay intact.
  void SetDataControllerObject(TcxGridDataController* v) {
    if (v && v != GetDataController()) GetDataController()->Assign(v);
  }
  void SetOptionsBehaviorObject(TcxGridTableOptionsBehavior* v) { GetOptionsBehavior()->AssignFrom(v); }
  TcxGridTableFiltering* GetFiltering() const { return static_cast<TcxGridTableFiltering*>(Filtering()); }
  void SetFilteringObject(TcxGridTableFiltering* v) { SetFiltering(v); }
  void SetOptionsCustomizeObject(TcxGridTableOptionsCustomize* v) { GetOptionsCustomize()->AssignFrom(v); }
  void SetOptionsDataObject(TcxGridTableOptionsData* v) { GetOptionsData()->AssignFrom(v); }
  void SetOptionsSelectionObject(TcxGridTableOptionsSelection* v) { GetOptionsSelection()->AssignFrom(v); }
  void SetOptionsViewObject(TcxGridTableOptionsView* v) { GetOptionsView()->AssignFrom(v); }
  void SetStylesObject(TcxGridTableViewStyles* v) { GetStyles()->AssignFrom(v); }

  TcxGridColumnEvent OnColumnHeaderClick;
  TcxGridColumnEvent OnColumnPosChanged;
  TcxGridColumnEvent OnColumnSizeChanged;
  TcxGridColumnCustomDrawHeaderEvent OnCustomDrawColumnHeader;
  TcxGridColumnCustomDrawHeaderEvent OnCustomDrawFooterCell;
  TcxGridTableCellCustomDrawEvent OnCustomDrawGroupCell;
  TcxGridIndicatorCellCustomDrawEvent OnCustomDrawIndicatorCell;
  TNotifyEvent OnLeftPosChanged;

  // Stored layout: "Footer", "GroupByBox", "GroupFooters" and "NewItemRow" before the base's.
  void GetStoredProperties(TStrings* properties) override;
  // Answers for the four names listed by this class; the remaining names belong to the base. The
  // set method has to know the same four, or a value would be saved and then lost on loading.
  void GetStoredPropertyValue(const String& name, Variant& value) override;
  void SetStoredPropertyValue(const String& name, const Variant& value) override;
  void ApplyEditedLayout(TcxCustomGridView* source) override;
  String GetCustomizationCaption() override;
  void DoAssign(TcxCustomGridView* source) override;
  bool IsLayoutWidthDependent() override;
  // A detail's data decides whether its master row shows an expand button.
  void DetailDataChanged(TcxCustomGridView* detail) override;
  // Fills the caller's vector with the columns to copy. The copyAll flag widens the choice beyond
  // the current selection.
  void GetItemsForCopy(std::vector<TcxCustomGridTableItem*>& list, bool copyAll) override;
  // The columns a column range selection walks, in their order (the visible columns).
  virtual void GetItemsForRangeSelection(std::vector<TcxGridColumn*>& list);
  bool HasVariableRecordHeights() const;
  // Best-fits the item, or every visible column (in one update bracket) without one.
  virtual void ApplyBestFit(TcxCustomGridTableItem* item = nullptr, bool checkCanSize = false, bool fireEvents = false);

  // Defined outside the header because StaticClass needs the complete class, and this header just
  // declares TcxGridTableController. The same goes for the painter, view data and view info
  // classes below.
  TClass GetControllerClass() override;
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxGridDataController>(); }
  TClass GetPainterClass() override;
  TClass GetViewDataClass() override;
  TClass GetViewInfoClass() override;
  // The getters for bitmaps, options and styles cast without a check to the classes named in these
  // overrides. A derived view that replaces one of them must return a subclass.
  TClass GetBackgroundBitmapsClass() override { return TcxGridTableBackgroundBitmaps::StaticClass(); }
  TClass GetOptionsBehaviorClass() override { return TcxGridTableOptionsBehavior::StaticClass(); }
  TClass GetFilteringClass() override { return TcxGridTableFiltering::StaticClass(); }
  TClass GetOptionsDataClass() override { return TcxGridTableOptionsData::StaticClass(); }
  TClass GetOptionsSelectionClass() override { return TcxGridTableOptionsSelection::StaticClass(); }
  TClass GetOptionsViewClass() override { return TcxGridTableOptionsView::StaticClass(); }
  TClass GetStylesClass() override { return TcxGridTableViewStyles::StaticClass(); }
  TClass GetItemClass() override { return TcxGridColumn::StaticClass(); }
  TClass GetOptionsCustomizeClass() override { return TcxGridTableOptionsCustomize::StaticClass(); }
  TClass GetSummaryItemClass() override { return TcxGridTableSummaryItem::StaticClass(); }
  TClass GetSummaryGroupItemLinkClass() override { return TcxGridTableSummaryGroupItemLink::StaticClass(); }
  // Introduced as virtual here, not overridden, because the preview is this class's own addition.
  // A derived view can supply a subclass of TcxGridPreview without replacing CreateOptions.
  virtual TClass GetPreviewClass() { return TcxGridPreview::StaticClass(); }

  // Cells merge only without a preview and without row separators.
  bool CanCellMerging() const;
  virtual bool CanOffsetHorz();
  bool HidesExpandButtonsForEmptyDetails() const;
  // A header click has two events. This one tells the view's handler which column was clicked; the
  // column's OnHeaderClick, a plain notification, belongs to TcxGridColumn::DoHeaderClick.
  void DoColumnHeaderClick(TcxGridColumn* column);
  void DoColumnPosChanged(TcxGridColumn* column);
  void DoColumnSizeChanged(TcxGridColumn* column);
  void DoCustomDrawColumnHeader(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoCustomDrawFooterCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoCustomDrawGroupCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoCustomDrawIndicatorCell(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo, bool& done);
  void DoLeftPosChanged();

 protected:
  // While a base constructor runs, virtual calls do not yet reach this class, so this override
  // takes effect only when it is called after construction has finished.
  void CreateOptions() override;
  // Virtual calls made from a base destructor no longer reach this class. The options added at
  // this level therefore have to be released before this class's destructor has ended.
  void DestroyOptions() override;

 private:
  // The initialiser runs after the base constructor has returned, so the pointer is null at that
  // point in each new view.
  TcxGridPreview* preview_ = nullptr;
};

// The look-and-feel painter of a view's grid (the standard one without a grid).
TcxCustomLookAndFeelPainterClass GridTableViewPainter(TcxCustomGridView* view);

// Unit start: registers the table view ("Table"), its column and its style sheet.
void InitializeCxGridTableView();

}  // namespace korvan
