// The pivot grid's view: the laid-out cells (field headers, group-value headers, data cells,
// area backgrounds), the view info that lays them out, the painter and the export controller.
// Sources: cxPivotGridCellViewInfo.cpp, cxPivotGridViewInfo.cpp, cxPivotGridPainter.cpp,
// cxPivotGridExport.cpp.
#pragma once

#include <unordered_map>
#include <vector>

#include "pivotgrid/cxCustomPivotGrid.h"
#include "rtl/StdParts.h"

namespace korvan {

// ---- cell view infos ------------------------------------------------------------------------------

// One visible element of the grid: its rectangle, resolved style, text and parts; the parts
// are placed on the first paint or hit test (CheckCalculated).
class TcxPivotGridCustomCellViewInfo {
 public:
  TcxPivotGridCustomCellViewInfo() = default;
  TcxPivotGridCustomCellViewInfo(TcxCustomLookAndFeelPainterClass painter, const TcxStyleParams& params,
                                 const TRect& clipRect, const TRect& bounds);
  virtual ~TcxPivotGridCustomCellViewInfo() = default;

  virtual void AfterCustomDraw(TcxCanvas* canvas);
  virtual void BeforeCustomDraw(TcxCanvas* canvas);
  virtual void Calculate() {}
  virtual void Paint();
  virtual bool ExcludeFromClipping(TcxCanvas* canvas);
  virtual bool GetHitTest(TcxPivotGridHitTest* hitTest);
  virtual bool IsTextTruncated(const TPoint&) { return false; }
  virtual bool UpdateHotTrackState(const TPoint&) { return false; }
  void Draw(TcxCanvas* canvas);
  void CheckCalculated();
  void SetBounds(const TRect& bounds, const TRect& clipRect);
  static TRect ContentRect(const TRect& r, const TcxBorders& borders);
  void MarkClipped(bool flag) { Clipped = Clipped || flag; }
  // The objects the cell carries, kept whole for a handler it is handed (TEvent).
  virtual void HandedObjects(const TMarkHanded& mark) const;

  TcxBorders Borders;
  TRect Bounds{0, 0, 0, 0};
  TcxCanvas* Canvas = nullptr;
  TRect VisibleBounds{0, 0, 0, 0};
  TSharedString DisplayText;
  bool Clipped = false;
  TcxCustomLookAndFeelPainterClass Painter = nullptr;
  TcxStyleParams ViewParams;
  bool Visible = false;
  bool Calculated = false;
};

// A row or column group-value header.
class TcxPivotGridHeaderCellViewInfo : public TcxPivotGridCustomCellViewInfo {
 public:
  using TcxPivotGridCustomCellViewInfo::TcxPivotGridCustomCellViewInfo;
  void Calculate() override;
  void Paint() override;
  bool GetHitTest(TcxPivotGridHitTest* hitTest) override;
  bool IsTextTruncated(const TPoint& p) override;
  virtual void CalculateImageBounds();
  virtual void CalculateSortMarkBounds();
  virtual void CheckResizeEdge(TcxPivotGridHitTest* hitTest);
  virtual bool DrawBackgroundBitmap(TcxCanvas* canvas, const TRect& r);
  virtual bool IsFieldHeader() { return false; }
  int TextWidth();
  void HandedObjects(const TMarkHanded& mark) const override;

  TAlignment AlignHorz = taLeftJustify;
  TcxAlignmentVert AlignVert = vaTop;
  TRect ExpandButtonRect{0, 0, 0, 0};
  TcxPivotGridViewDataItem* Data = nullptr;
  bool Expanded = false;
  bool HasExpandButton = false;
  TCustomImageList* Images = nullptr;
  TAlignment ImageAlignHorz = taLeftJustify;
  TcxAlignmentVert ImageAlignVert = vaTop;
  int ImageIndex = -1;
  TRect ImageRect{0, 0, 0, 0};
  bool MultiLine = false;
  TcxNeighbors Neighbors;
  IcxPivotGridSizableObject* SizableObject = nullptr;
  bool ShowEndEllipsis = false;
  int SortMark = 0;  // 0 none, 1 ascending, 2 descending
  TRect SortMarkRect{0, 0, 0, 0};
  TcxButtonState State = cxbsNormal;
  TRect TextRect{0, 0, 0, 0};
};

using TcxPivotGridFieldHeaderCustomDraw =
    std::function<void(TcxCanvas*, TcxPivotGridFieldHeaderCellViewInfo*, bool&)>;

// The header of a field or of the "Data" pseudo field; owned by it and reused by every layout.
class TcxPivotGridFieldHeaderCellViewInfo : public TcxPivotGridHeaderCellViewInfo {
 public:
  explicit TcxPivotGridFieldHeaderCellViewInfo(TObject* owner);
  void CalculateSortMarkBounds() override;
  void Paint() override;
  bool ExcludeFromClipping(TcxCanvas* canvas) override;
  bool GetHitTest(TcxPivotGridHitTest* hitTest) override;
  bool IsTextTruncated(const TPoint& p) override;
  bool UpdateHotTrackState(const TPoint& p) override;
  bool IsFieldHeader() override { return true; }
  void HandedObjects(const TMarkHanded& mark) const override;
  void InitFieldHeader(TcxCanvas* canvas, TcxCustomLookAndFeelPainterClass painter, const TcxStyleParams& params);
  int BestWidth();
  int RequiredHeight();
  void PaintTo(TcxCanvas* canvas, const TRect& r, const TcxPivotGridFieldHeaderCustomDraw& customDraw,
               TcxButtonState state);
  // The field (nullptr for the "Data" header) and the interface of the owner.
  TcxPivotGridField* Field() const;
  IcxPivotGridField* FieldIntf() const;
  bool HasFilterButton() const { return FilterState != cxbsDisabled; }
  // Stores the state and invalidates the header on the grid.
  void SetState(TcxButtonState state, TcxCustomPivotGrid* grid);
  TRect ConnectorRect() const;

  int AreaIndex = -1;
  TcxPivotGridFieldArea Area = faFilter;
  bool FilterActive = false;
  TRect FilterButtonRect{0, 0, 0, 0};
  TcxButtonState FilterState = cxbsDisabled;
  TcxPivotGridFieldGroup* Group = nullptr;
  TObject* Owner;
};

class TcxPivotGridDataCellViewInfo : public TcxPivotGridCustomCellViewInfo {
 public:
  // A temporary cell for the text of a cell (clipboard, best fit).
  TcxPivotGridDataCellViewInfo(TcxPivotGridViewDataItem* row, TcxPivotGridViewDataItem* column,
                               TcxPivotGridField* dataField);
  TcxPivotGridDataCellViewInfo(TcxCustomLookAndFeelPainterClass painter, const TcxStyleParams& params,
                               const TRect& clipRect, const TRect& bounds);
  void Init(TcxPivotGridViewDataItem* row, TcxPivotGridViewDataItem* column, TcxPivotGridField* dataField);
  void Calculate() override;
  void Paint() override;
  bool GetHitTest(TcxPivotGridHitTest* hitTest) override;
  bool IsTextTruncated(const TPoint& p) override;
  int BestWidth();
  String GetDisplayFormat();
  void HandedObjects(const TMarkHanded& mark) const override;

  TcxPivotGridViewDataItem* RowItem() const { return row_; }
  TcxPivotGridViewDataItem* ColumnItem() const { return column_; }
  TcxPivotGridField* DataField() const { return dataField_; }
  TcxPivotGridCrossCell* CrossCell() const { return crossCell_; }
  TcxPivotGridCrossCellSummary* Summary() const { return summary_; }
  TcxPivotGridSummaryType SummaryType() const { return summaryType_; }
  TcxPivotGridCustomTotal* CustomTotal() const { return customTotal_; }
  bool IsTotal() const { return isTotal_; }
  const Variant& Value() const { return value_; }

  TColor GridLineColor = clBtnShadow;
  int FocusMark = 0;  // 0 none, 1 focus frame, 2 inverted frame
  bool MarkNarrow = false;
  bool Selected = false;
  TRect TextRect{0, 0, 0, 0};
  int ColumnIndex = 0, RowIndex = 0;

 private:
  TcxPivotGridViewDataItem* row_ = nullptr;
  TcxPivotGridViewDataItem* column_ = nullptr;
  TcxPivotGridField* dataField_ = nullptr;
  TcxPivotGridCrossCell* crossCell_ = nullptr;
  TcxPivotGridCrossCellSummary* summary_ = nullptr;
  TcxPivotGridSummaryType summaryType_ = stSum;
  TcxPivotGridCustomTotal* customTotal_ = nullptr;
  bool isTotal_ = false;
  Variant value_;
};

// The background of a header area, with its hint ("Drop Row Fields Here").
class TcxPivotGridHeaderBackgroundCellViewInfo : public TcxPivotGridCustomCellViewInfo {
 public:
  using TcxPivotGridCustomCellViewInfo::TcxPivotGridCustomCellViewInfo;
  void Paint() override;
  bool GetHitTest(TcxPivotGridHitTest* hitTest) override;
  TcxPivotGridFieldArea Area = faFilter;
  bool ShowText = false;
};

// The line under the filter area.
class TcxPivotGridFilterSeparatorCellViewInfo : public TcxPivotGridCustomCellViewInfo {
 public:
  using TcxPivotGridCustomCellViewInfo::TcxPivotGridCustomCellViewInfo;
  void Paint() override;
  int EndWidth = 2;
};

// A list of laid-out cells of one kind; the owning lists free their cells when cleared.
class TcxPivotGridCells {
 public:
  using TCustomDraw = std::function<void(TcxCanvas*, TcxPivotGridCustomCellViewInfo*, bool&)>;
  explicit TcxPivotGridCells(bool owns = true) : owns_(owns) {}
  ~TcxPivotGridCells() { Clear(); }
  TcxPivotGridCells(const TcxPivotGridCells&) = delete;
  TcxPivotGridCells& operator=(const TcxPivotGridCells&) = delete;
  void Add(TcxPivotGridCustomCellViewInfo* cell) { items_.push_back(cell); }
  void Clear();
  int Count() const { return int(items_.size()); }
  TcxPivotGridCustomCellViewInfo* CellAt(int i) const { return items_.at(std::size_t(i)); }
  TcxPivotGridCustomCellViewInfo* operator[](int i) const { return items_[std::size_t(i)]; }
  void CheckCalculated();
  bool GetHitTest(TcxPivotGridHitTest* hitTest);
  void ExcludeFromClipping(TcxCanvas* canvas);
  virtual void PaintWithCustomDraw(TcxCanvas* canvas, const TCustomDraw& customDraw);
  std::vector<TcxPivotGridCustomCellViewInfo*>& List() { return items_; }

 private:
  bool owns_;
  std::vector<TcxPivotGridCustomCellViewInfo*> items_;
};

// A zone of a header area that accepts a dragged field and the mark of the insert position.
struct TcxPivotGridDragDropAreaInfo {
  TcxPivotGridFieldArea Area = faFilter;
  int AreaIndex = 0;
  TRect Bounds{0, 0, 0, 0};
  TRect MarkBounds{0, 0, 0, 0};
  TObject* Field = nullptr;
};

TcxBorders BordersExcept(bool noTop, bool noLeft, bool noBottom, bool noRight);

// ---- the view info ---------------------------------------------------------------------------------

class TcxPivotGridViewInfo {
 public:
  explicit TcxPivotGridViewInfo(TcxCustomPivotGrid* grid);
  virtual ~TcxPivotGridViewInfo();

  virtual void AfterPaint() {}
  // Places the parts of every laid-out cell that has not been yet. A data cell then asks for
  // its cross cell, whose summaries are computed on that first demand: the painter calls this
  // first, so the first paint after a build is usually where the grid's sums are calculated (a
  // hit test that reaches the data cells places them as well).
  virtual void CalculateVisibleCells();
  virtual int GetFirstColumnIndex();
  virtual int GetFirstRowIndex();
  virtual void UpdateCellSelection(TcxPivotGridDataCellViewInfo* cell);
  virtual void Calculate();
  virtual void CalculateHeaderHeight();
  virtual void AddDropAreas(const TRect& areaBounds, int firstHeader, TcxPivotGridFieldArea area);
  virtual void Recalculate();
  virtual bool GetHitTest(TcxPivotGridHitTest* hitTest);

  void SelectionChanged() { UpdateSelection(); }
  // Drops every cell (the view items they show are being freed).
  void ClearCells();
  TcxPivotGridField* GetDataFieldForItem(TcxPivotGridViewDataItem* item);
  void UpdateSelection();
  int GetRowFieldOffset(int level, IcxPivotGridSizableObject*& field);
  // The position of the "Data" header among the headers of its band, -1 when not shown.
  int DataFieldHeaderPosition(bool checkVisibility = true);
  int ColumnFieldHeaderCount();
  int RowFieldHeaderCount();
  bool HasDataLevelInRows();
  bool HasDataLevelInColumns();
  TcxPivotGridFieldHeaderCellViewInfo* DataHeader();
  // Drops every reference to an image list that is being freed.
  void ReleaseImages(TCustomImageList* images);
  IcxPivotGridBaseStyles* Styles() const { return styles_; }
  void SetStyles(IcxPivotGridBaseStyles* v) { styles_ = v; }
  TcxCustomPivotGrid* PivotGrid() const { return grid_; }
  int RowHeight() const { return RowHeight_; }

  TRect Bounds{0, 0, 0, 0};
  TcxCanvas* Canvas = nullptr;
  TcxCustomLookAndFeelPainterClass Painter = nullptr;
  TcxPivotGridCells FieldHeaders{false};
  TcxPivotGridCells ColumnHeaders, RowHeaders, Parts, DataCells;
  std::vector<TOwnedPtr<TcxPivotGridDragDropAreaInfo>> DropAreas;
  std::vector<TcxPivotGridViewDataItem*> ColumnItems, RowItems;
  std::vector<int> RowFieldOffsets;
  int HeaderHeight = 19, RowHeight_ = 19, FilterAreaHeight = 0, ColumnLevelCount = 1, ColumnHeadersHeight = 0,
      RowHeadersWidth = 0, DataFieldsWidth = 0;
  TRect DataBounds{0, 0, 0, 0}, ColumnHeadersBounds{0, 0, 0, 0}, RowHeadersBounds{0, 0, 0, 0};
  TRect SelectionRect{0, 0, 0, 0};
  TcxStyleParams BackgroundParams;
  bool ExportMode = false, HeadersOverlap = false, CloseGridAtEnd = true, ShowExpandButtons = true;
  int RecalculateCount = 0;

 protected:
  void CalculateHeaders();
  void CalculateFilterArea();
  void CalculateDataFieldHeaders();
  void CalculateColumnFieldHeaders();
  void CalculateRowFieldHeaders();
  // Lists the visible leaves of one axis between start and end; false when the space left
  // after them needs a filler.
  bool CalculateAxis(bool rows, int start, int end, int& dataEnd);
  void CalculateColumns();
  void CalculateRows();
  void CalculateDataCells();
  int FillVisibleItems(std::vector<TcxPivotGridViewDataItem*>& list, TcxPivotGridViewDataItem* first, int& firstIndex,
                       int extent, bool rows);
  void ColumnHeaderChain(TcxPivotGridViewDataItem* leaf, int left);
  void RowHeaderChain(TcxPivotGridViewDataItem* leaf, int top);
  void AddColumnHeader(const TRect& r, TcxPivotGridViewDataItem* item);
  void AddRowHeader(const TRect& r, TcxPivotGridViewDataItem* item, IcxPivotGridSizableObject* field);
  void InitHeaderCell(TcxPivotGridHeaderCellViewInfo* cell, TcxPivotGridViewDataItem* item);
  void AddDataCell(TcxPivotGridViewDataItem* row, TcxPivotGridViewDataItem* column, int top, int left, int rowIndex,
                   int columnIndex);
  void InitCellSelection(TcxPivotGridDataCellViewInfo* cell);
  void AddFiller(const TRect& r);
  TcxPivotGridHeaderBackgroundCellViewInfo* AddAreaBackground(const TRect& r, TcxPivotGridFieldArea area,
                                                              const char* hint, bool showText);
  void PlaceFieldHeader(const TRect& r, TcxPivotGridField* field, int index, TcxPivotGridFieldArea area);
  void PrepareFieldHeader(TcxPivotGridFieldHeaderCellViewInfo* cell, TcxPivotGridField* field);
  TcxPivotGridFieldHeaderCellViewInfo* BandHeader(TcxPivotGridFieldArea area, int i);
  std::vector<TcxPivotGridField*> AreaFields(TcxPivotGridFieldArea area);

  TcxCustomPivotGrid* grid_;
  IcxPivotGridBaseStyles* styles_ = nullptr;
  std::unordered_map<TcxPivotGridViewDataItem*, TRect> placed_;
};

// ---- the painter -------------------------------------------------------------------------------------

class TcxPivotGridPainter {
 public:
  explicit TcxPivotGridPainter(TcxCustomPivotGrid* grid) : PivotGrid(grid) {}
  virtual ~TcxPivotGridPainter() = default;
  virtual void DoPaint();
  void Paint(TcxCanvas* canvas);
  TcxCanvas* Canvas = nullptr;
  TcxCustomPivotGrid* PivotGrid;
  TcxPivotGridViewInfo* ViewInfo = nullptr;
};

// ---- export controller ---------------------------------------------------------------------------------

// Puts the grid into an export state for its lifetime: every group counts as expanded, the
// grid stays locked, and the options, styles and display flags come back when it is freed.
class TcxPivotGridExportController {
 public:
  explicit TcxPivotGridExportController(TcxCustomPivotGrid* grid);
  virtual ~TcxPivotGridExportController();
  virtual void RestoreState();
  virtual void SaveState();
  void ExpandColumns(bool value);
  void ExpandRows(bool value);
  void ReplaceStyles(IcxPivotGridBaseStyles* styles);
  TcxPivotGridOptionsView* OptionsView();
  TcxPivotGridViewInfo* ViewInfo();
  TcxPivotGridViewInfo* CalculateViewInfo();
  TcxCustomPivotGrid* PivotGrid() const { return grid_; }

 private:
  TcxCustomPivotGrid* grid_;
  bool savedFlags_[2] = {true, true};
  TOwnedPtr<TcxPivotGridOptionsView> savedOptionsView_;
  TOwnedPtr<TcxPivotGridStyles> savedStyles_;
};

}  // namespace korvan
