// The lookup grid: the small drop-down grid of the lookup editors. A header row, one row per
// record of its own data controller, single-row focus, sorting by header clicks, grid lines, a
// vertical scroll bar and popup mouse tracking (the focus follows the mouse; a release over a
// row or Enter asks the owner to close the popup). Layout in TcxLookupGridViewInfo, painting in
// TcxLookupGridPainter.
#pragma once

#include <vector>

#include "data/cxCustomData.h"
#include "editors/cxEdit.h"
#include "foundation/cxControls.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "rtl/StdParts.h"

namespace korvan {

class TcxCustomLookupGrid;
class TcxLookupGridColumn;
class TcxLookupGridColumns;
class TcxEditRepositoryTextItem;

// Whether the grid's data controller stores the texts of the column a provider belongs to
// (False for a provider without a column in a grid).
bool LookupGridColumnTextStored(TPersistent* provider_owner);

// The editor defaults of a column's cells (its owner is the column): the base defaults, and a
// display format counts as defined when the data controller stores the column's texts.
class TcxLookupGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  KORVAN_CLASS(TcxLookupGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)

 public:
  explicit TcxLookupGridDefaultValuesProvider(TPersistent* owner) : TcxCustomEditDefaultValuesProvider(owner) {}
  bool IsDisplayFormatDefined(bool) override { return LookupGridColumnTextStored(GetOwner()); }
};

// A column listens to its repository item: it forgets an item that is freed and reports a
// change when the item's properties change.
class TcxLookupGridColumn : public TCollectionItem, public IcxEditItemListener {
  KORVAN_CLASS(TcxLookupGridColumn, TCollectionItem)

 public:
  explicit TcxLookupGridColumn(TCollection* collection);
  ~TcxLookupGridColumn() override;
  void Assign(TPersistent* source) override;
  void SetIndex(Integer value) override;

  TcxCustomLookupGrid* Grid() const;
  String Caption() const { return captionAssigned_ ? caption_ : GetDefaultCaption(); }
  void SetCaption(const String& v);
  bool IsCaptionStored() const { return captionAssigned_; }
  bool Fixed() const { return fixed_; }
  void SetFixed(bool v);
  TAlignment HeaderAlignment() const { return headerAlignment_; }
  void SetHeaderAlignment(TAlignment v);
  Integer MinWidth() const { return minWidth_; }
  void SetMinWidth(Integer v);
  bool Sorting() const { return sorting_; }
  void SetSorting(bool v) { sorting_ = v; }
  TcxDataSortOrder SortOrder() const;
  void SetSortOrder(TcxDataSortOrder v);
  TcxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
  void SetRepositoryItem(TcxEditRepositoryItem* v);
  Integer Width() const { return CheckWidth(widthAssigned_ ? width_ : CalcDefaultWidth()); }
  void SetWidth(Integer v);
  bool IsWidthStored() const { return widthAssigned_; }

  virtual Integer CheckWidth(Integer v) const { return v < minWidth_ ? minWidth_ : v; }
  // The class of the provider the column's cells take their editor defaults from.
  virtual TClass GetDefaultValuesProviderClass();
  // The column's provider, made of GetDefaultValuesProviderClass on first use.
  TcxCustomEditDefaultValuesProvider* DefaultValuesProvider();
  // The value type of the column's data controller item (nil without a grid).
  virtual TcxValueTypeClass ColumnValueTypeClass() const;
  virtual String GetDefaultCaption() const { return String(); }
  // The registered editor of the column's value type.
  virtual TcxEditRepositoryItem* GetDefaultRepositoryItem();
  virtual Integer CalcDefaultWidth() const { return 64; }
  // The font of the column's cells.
  virtual TFont* GetContentFont() const;
  // GetDefaultRepositoryItem, else a text item of the column's own.
  TcxEditRepositoryItem* GetDefaultOrTextRepositoryItem();
  // RepositoryItem, else GetDefaultOrTextRepositoryItem: the editor the cells are painted by.
  TcxEditRepositoryItem* GetEffectiveRepositoryItem() {
    return repositoryItem_ ? repositoryItem_ : GetDefaultOrTextRepositoryItem();
  }
  bool IsFirstColumn() const { return Index() == 0; }
  bool IsLastColumn() const;
  virtual void ResetColumnDefaults();

  void ItemRemoved(TcxEditRepositoryItem* item) override;
  void ItemPropertiesChanged(TcxEditRepositoryItem* item) override;

 protected:
  void ReportChanged() { Changed(false); }

 private:
  String caption_;
  bool fixed_ = false;
  TAlignment headerAlignment_ = taLeftJustify;
  bool captionAssigned_ = false;
  bool widthAssigned_ = false;
  Integer minWidth_ = 20;
  TcxEditRepositoryItem* repositoryItem_ = nullptr;
  bool sorting_ = true;
  Integer width_ = 64;
  TOwnedPtr<TcxCustomEditDefaultValuesProvider> provider_;
  TFreePtr<TcxEditRepositoryTextItem> textItem_;
};

class TcxLookupGridColumns : public TOwnedCollection {
  KORVAN_CLASS(TcxLookupGridColumns, TOwnedCollection)

 public:
  TcxLookupGridColumns(TcxCustomLookupGrid* grid, TCollectionItemClass itemClass);
  ~TcxLookupGridColumns() override;
  TcxCustomLookupGrid* Grid() const { return grid_; }
  TcxLookupGridColumn* Column(Integer index) const { return static_cast<TcxLookupGridColumn*>(Items(index)); }
  TcxLookupGridColumn* AddColumn() { return static_cast<TcxLookupGridColumn*>(Add()); }
  void BeginUpdate() override;
  void EndUpdate() override;
  void ResetColumnDefaults();

 protected:
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

 private:
  TcxCustomLookupGrid* grid_;
};

// The lookup grid encloses its options.
class TcxLookupGridOptions : public TSubObject<TPersistent> {
  KORVAN_CLASS(TcxLookupGridOptions, TPersistent)

 public:
  explicit TcxLookupGridOptions(TcxCustomLookupGrid* grid);
  void Assign(TPersistent* source) override;
  bool AnsiSort() const;
  void SetAnsiSort(bool v);
  bool CaseInsensitive() const;
  void SetCaseInsensitive(bool v);
  bool ColumnSorting() const { return columnSorting_; }
  void SetColumnSorting(bool v) { columnSorting_ = v; }
  bool FocusRowOnMouseMove() const { return focusRowOnMouseMove_; }
  void SetFocusRowOnMouseMove(bool v) { focusRowOnMouseMove_ = v; }
  TcxGridLines GridLines() const { return gridLines_; }
  void SetGridLines(TcxGridLines v);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v);
  bool ShowHeader() const { return showHeader_; }
  void SetShowHeader(bool v);
  TNotifyEvent OnChanged;

 private:
  void OptionsChanged();
  void SetControllerOption(TcxDataControllerOption option, bool v);
  TcxCustomLookupGrid* grid_;
  bool columnSorting_ = true;
  bool focusRowOnMouseMove_ = true;
  TcxGridLines gridLines_ = glBoth;
  bool rowSelect_ = true;
  bool showHeader_ = true;
};

// Items of the controller are the grid's columns.
class TcxLookupGridDataController : public TcxCustomDataController {
  KORVAN_CLASS(TcxLookupGridDataController, TcxCustomDataController)

 public:
  explicit TcxLookupGridDataController(TComponent* owner) : TcxCustomDataController(owner) {}
  TObject* GetItem(int index) override;
};

class TcxLookupGridViewInfo;

// A list owning its view infos, in layout order.
template <class T>
class TcxLookupGridViewInfoList {
  using Items = std::vector<TOwnedPtr<T>>;

 public:
  template <class It>
  struct Iterator {
    It at;
    T& operator*() const { return **at; }
    T* operator->() const { return at->get(); }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator==(const Iterator& o) const { return at == o.at; }
  };
  T& Add(TOwnedPtr<T> item) {
    items_.push_back(std::move(item));
    return *items_.back();
  }
  void Clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& operator[](size_t i) const { return *items_[i]; }
  T& front() const { return *items_.front(); }
  T& back() const { return *items_.back(); }
  Iterator<typename Items::const_iterator> begin() const { return {items_.begin()}; }
  Iterator<typename Items::const_iterator> end() const { return {items_.end()}; }

 private:
  Items items_;
};

// What a column header and a cell share: the column they show, their bounds and the sides
// that carry a line.
class TcxLookupGridPartViewInfo {
 public:
  TcxLookupGridPartViewInfo(TcxLookupGridViewInfo* grid_view_info, int column_index)
      : ColumnIndex(column_index), gridViewInfo_(grid_view_info) {}
  virtual ~TcxLookupGridPartViewInfo() = default;
  TcxLookupGridViewInfo* GridViewInfo() const { return gridViewInfo_; }
  TcxLookupGridColumn* Column() const;

  int ColumnIndex;
  TRect Bounds;
  TcxBorders Borders;

 private:
  TcxLookupGridViewInfo* gridViewInfo_;
};

// A column header, and the editor style the column's cells are calculated with.
class TcxLookupGridColumnViewInfo : public TcxLookupGridPartViewInfo {
 public:
  using TcxLookupGridPartViewInfo::TcxLookupGridPartViewInfo;
  TRect TextBounds;
  TAlignment Alignment = taLeftJustify;
  TcxNeighbors Neighbors;
  TcxDataSortOrder SortOrder = soNone;
  String Caption;
  TOwnedPtr<TcxEditStyle> Style;
};

// A cell, painted by the editor view info its column's editor properties calculated.
class TcxLookupGridCellViewInfo : public TcxLookupGridPartViewInfo {
 public:
  using TcxLookupGridPartViewInfo::TcxLookupGridPartViewInfo;
  bool Focused = false;
  TRect ContentBounds;
  TOwnedPtr<TcxCustomEditViewInfo> EditViewInfo;
};

class TcxLookupGridColumnsViewInfo : public TcxLookupGridViewInfoList<TcxLookupGridColumnViewInfo> {
 public:
  // The index of the column whose header contains the point; -1.
  int ColumnAt(const TPoint& p) const;
};

// A laid-out row and its cells.
class TcxLookupGridRowViewInfo {
 public:
  int RowIndex = -1, RecordIndex = -1;
  bool Focused = false;
  TRect Bounds, ContentBounds;
  TcxBorders Borders;
  TcxLookupGridViewInfoList<TcxLookupGridCellViewInfo> Cells;
  // The column index of the cell whose horizontal extent holds x; -1.
  int CellColumnAt(Integer x) const;
};

class TcxLookupGridRowsViewInfo : public TcxLookupGridViewInfoList<TcxLookupGridRowViewInfo> {
 public:
  // The laid-out row of a row index; nil when it is not laid out.
  TcxLookupGridRowViewInfo* FindRow(int row_index) const;
  // The first row whose bounds contain the point; nil.
  TcxLookupGridRowViewInfo* RowAt(const TPoint& p) const;
};

class TcxLookupGridViewInfo : public TObject {
 public:
  enum TTopRowMode { trmNone, trmForward, trmBackward };
  explicit TcxLookupGridViewInfo(TcxCustomLookupGrid* grid) : grid_(grid) {}
  virtual ~TcxLookupGridViewInfo() = default;

  virtual Integer GetHeaderHeight();
  virtual void Calculate();
  virtual int FindTopRowIndex(int value);
  virtual TColor GetContentColor();
  virtual TFont* GetContentFont();
  virtual TColor GetContentTextColor();
  virtual TColor GetGridLineColor() { return clBtnFace; }
  virtual Integer GetGridLineWidth() { return 1; }
  virtual TColor GetHeaderColor();
  virtual TFont* GetHeaderFont();
  virtual TColor GetHeaderTextColor();
  virtual TColor GetSelectionColor();
  virtual TColor GetSelectionTextColor();

  // Recomputes the focused flag and the cell contents of one laid-out row.
  void CalculateRowContents(TcxLookupGridRowViewInfo& row);
  Integer RowHeight() const { return rowHeight_; }
  Integer FrameWidth() const { return frameWidth_; }
  TcxCustomLookupGrid* Grid() const { return grid_; }

  TRect ContentBounds, HeaderArea, RowsArea, VisibleRowsArea, RightEmptyArea, BottomEmptyArea;
  int VisibleRowCount = 0, ShownRowCount = 0;
  TcxLookupGridColumnsViewInfo Columns;
  TcxLookupGridRowsViewInfo Rows;

 protected:
  virtual void LayoutHeaderArea();
  virtual void LayoutEmptyAreas();
  virtual void LayoutColumnHeaders();
  virtual void LayoutRows();
  // A new editor style for the column's cells: buttons hidden while inactive, the content font.
  virtual void InitColumnStyle(TcxLookupGridColumnViewInfo& column);
  // A view data of the column's editor properties with the column's style, the column's
  // provider attached to the properties meanwhile; FreeColumnViewData detaches it.
  virtual TcxCustomEditViewData* CreateColumnViewData(TcxLookupGridColumnViewInfo& column);
  virtual void FreeColumnViewData(TcxLookupGridColumnViewInfo& column, TcxCustomEditViewData* data);
  // The height each column's editor needs for an empty value, the highest plus 2.
  Integer CalcRowHeight();
  // Lays out row I at top; returns its bottom.
  Integer LayoutRow(int index, Integer top);

 private:
  TcxCustomLookupGrid* grid_;
  Integer frameWidth_ = 0;
  Integer rowHeight_ = 0;
  TTopRowMode mode_ = trmNone;
  int internalTop_ = 0;
};

class TcxLookupGridPainter : public TObject {
 public:
  explicit TcxLookupGridPainter(TcxCustomLookupGrid* grid) : grid_(grid) {}
  virtual ~TcxLookupGridPainter() = default;
  virtual void PaintControlFrame();
  virtual void PaintCell(const TcxLookupGridCellViewInfo& cell);
  virtual void PaintContent();
  virtual void PaintEmptyAreas();
  virtual void PaintHeaders();
  virtual void PaintRow(const TcxLookupGridRowViewInfo& row);
  virtual void PaintRows();
  void Paint(TcxCanvas* canvas);
  // The look-and-feel painter; the grid's effective one until a change stored another.
  TcxCustomLookAndFeelPainterClass LFPainter() const;
  void SetLFPainter(TcxCustomLookAndFeelPainterClass v) { lfPainter_ = v; }

 private:
  TcxCustomLookupGrid* grid_;
  TcxCanvas* canvas_ = nullptr;
  TcxCustomLookAndFeelPainterClass lfPainter_ = nullptr;
};

// Hit kinds: 0 outside, 1 header, 2 row cell.
struct TcxLookupGridHitInfo {
  int Kind = 0, RowIndex = -1, ColumnIndex = -1;
};

class TcxCustomLookupGrid : public TcxControl {
  KORVAN_CLASS(TcxCustomLookupGrid, TcxControl)

 public:
  using TCloseRequestEvent = TEvent<void(TObject* sender, bool accept)>;
  static constexpr Cardinal kAutoScrollInterval = 50;

  explicit TcxCustomLookupGrid(TComponent* owner);
  ~TcxCustomLookupGrid() override;

  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return lockCount_ > 0; }
  virtual void Changed(int kinds);

  TcxLookupGridColumns* Columns() const { return columns_; }
  TcxLookupGridOptions* Options() const { return options_.get(); }
  TcxCustomDataController* DataController() const { return dataController_.get(); }
  TcxLookupGridViewInfo* ViewInfo() const { return viewInfo_.get(); }
  TcxLookupGridPainter* Painter() const { return painter_.get(); }
  TcxLookupGridColumn* FocusedColumn() const { return focusedColumn_; }
  void SetFocusedColumnIndex(int index);
  bool PopupMode() const { return popupMode_; }
  void SetPopupMode(bool v);

  Integer AlignHeightToRows(Integer height);
  Integer GetHeightForRows(int rowCount);
  bool IsRowAtPoint(const TPoint& p) { return GetHitInfo(p).RowIndex >= 0; }
  TcxLookupGridHitInfo GetHitInfo(const TPoint& p);
  // Remembers the screen cursor position: a mouse move at the same place is ignored.
  static void StoreMousePosition();
  void MakeFocusedRowVisible();
  int FocusedRowIndex() const { return dataController_->FocusedRowIndex(); }
  void SetFocusedRowIndex(int index) { dataController_->ChangeFocusedRowIndex(index); }
  int RowCount() const { return dataController_->RowCount(); }
  int TopRowIndex() const { return topRowIndex_; }
  void SetTopRowIndex(int value);
  int AutoScrollState() const { return scrollingState_; }

  // Handlers the owner sets.
  TNotifyEvent OnSelectionNotify;
  TCloseRequestEvent OnCloseRequest;
  TNotifyEvent OnDataChanged;
  TNotifyEvent OnFurtherNotify;
  // After a change of the columns (the lookup combo box's list columns follow through it).
  TNotifyEvent OnColumnsChanged;

  // Framework overrides.
  Integer FrameWidth() override;
  void ComputeScrollBarData() override;
  void PanScroll(TScrollBarKind kind, TScrollCode code, Integer& position) override;
  bool ProcessesClickWithoutFocus() override { return true; }
  void HandleBoundsChange() override;
  void CancelMouseOperation() override;
  void NotifyFocusChanged() override;
  void HandleFontChange() override;
  void HandleColorChange() override;
  void LookAndFeelUpdated(TcxLookAndFeel* sender, const TcxLookAndFeelValues& changed) override;
  void Loaded() override;

  // ColumnAdded is called by the columns collection; ColumnRemoved by a column's destructor,
  // inside the grid's update bracket while the column is still in the collection.
  virtual void ColumnAdded(TcxLookupGridColumn* column);
  virtual void ColumnRemoved(TcxLookupGridColumn* column);
  // A change of the columns (one joined, left, moved or changed): Changed(1), and once the
  // grid is unlocked and laid out again, OnColumnsChanged.
  void ColumnsChanged();
  bool Destroying() const { return destroying_; }

 protected:
  virtual TClass GetColumnClass();
  virtual void CreateDataController();
  virtual void RowMouseDown(int row, int column, TShiftState shift);
  virtual void HeaderMouseDown(int column, TShiftState shift);
  virtual TcxCustomLookAndFeelPainterClass GetLFPainterClass();
  // One row of scroll range above / below the rows while grid mode has records out of the window.
  virtual int GetTopScrollMargin();
  virtual int GetBottomScrollMargin();
  // Clamps a top row; in grid mode a value outside the window scrolls the data first.
  virtual int CheckTopRowIndex(int value);
  virtual bool IsFocusFollowingMouse() { return popupMode_ && options_->FocusRowOnMouseMove(); }
  virtual void SetScrollingState(int state);
  virtual void InvalidateFocusedRow();
  virtual void InvalidateRow(int rowIndex, bool recalculate);
  virtual void Recalculate();
  virtual void DataChanged();
  virtual void DoCloseRequest(bool accept);
  virtual void FocusedRowChanged(int previous, int current);
  virtual void RefreshLayout();
  virtual void SelectionChanged(TcxSelectionChangedInfo* info);
  virtual void DataControllerChanged(TcxUpdateControlInfo* info);
  virtual void SetFocusedRowSelected(bool value);

  void PaintBorderAndContent() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void KeyDown(Word& key, TShiftState shift) override;

  // Puts another controller in place of the grid's own (the data-set grid's constructor, before
  // any column exists).
  void ReplaceDataController(TcxCustomDataController* controller);
  // Puts another (empty) columns collection in place of the grid's own, the same way.
  void ReplaceColumns(TcxLookupGridColumns* columns);
  void ScrollPageUp();
  void ScrollPageDown();
  // Moves the focused row by one (Up/Down), clamped to the rows, and marks it selected.
  virtual void MoveFocusedRow(int delta);

 private:
  void AutoScrollTick();
  int pendingChanges_ = 0;
  TcxLookupGridColumns* columns_ = nullptr;
  TcxLookupGridColumn* focusedColumn_ = nullptr;
  bool popupMode_ = false;
  int lockCount_ = 0;
  TOwnedPtr<TcxLookupGridOptions> options_;
  TOwnedPtr<TcxLookupGridPainter> painter_;
  bool mousePressed_ = false;
  int scrollingState_ = 0;
  TFreePtr<TcxTimer> autoScrollTimer_;
  int topRowIndex_ = 0;
  TOwnedPtr<TcxLookupGridViewInfo> viewInfo_;
  TFreePtr<TcxCustomDataController> dataController_;
  bool refreshing_ = false;
  bool destroying_ = false;
  bool columnsChanged_ = false;
};

class TcxLookupGrid : public TcxCustomLookupGrid {
  KORVAN_CLASS(TcxLookupGrid, TcxCustomLookupGrid)

 public:
  explicit TcxLookupGrid(TComponent* owner) : TcxCustomLookupGrid(owner) {}
};

// Registers the lookup grid classes (and the units it needs).
void InitializeCxLookupGrid();

}  // namespace korvan
