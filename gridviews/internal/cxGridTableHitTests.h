// The table view's hit tests: the group-by box, column headers with their sizing edges and
// filter buttons, footers and group footers, the indicator, row sizing edges and level indents;
// and the banded table view's: bands, band headers and their sizing edges, and the vertical
// sizing edges of banded column headers.
#pragma once

#include "grid/cxGridCustomTableView.h"
#include "gridviews/cxGridTableView.h"

namespace korvan {

class TcxGridBand;

class TcxGridGroupByBoxHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridGroupByBoxHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 201; }
};

// A hit test on a column: its column and the kind of container that shows it.
class TcxCustomGridColumnHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxCustomGridColumnHitTest, TcxCustomGridViewHitTest)

 public:
  TcxGridColumn* Column = nullptr;
  Integer ColumnContainerKind = 0;
};

class TcxGridColumnHeaderHitTest : public TcxCustomGridColumnHitTest {
  KORVAN_CLASS(TcxGridColumnHeaderHitTest, TcxCustomGridColumnHitTest)

 public:
  Integer GetHitTestCode() override { return 202; }
  // The column moves when it can be moved (the moving object comes with column moving).
  TcxDragAndDropObjectClass DragAndDropObjectClass() override;
  static TcxDragAndDropObjectClass MovingObjectClass;
};

class TcxGridColumnHeaderHorzSizingEdgeHitTest : public TcxCustomGridColumnHitTest {
  KORVAN_CLASS(TcxGridColumnHeaderHorzSizingEdgeHitTest, TcxCustomGridColumnHitTest)

 public:
  Integer GetHitTestCode() override { return 203; }
  TCursor GetCursor() override { return crcxHorzSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override { return SizingObjectClass; }
  static TcxDragAndDropObjectClass SizingObjectClass;
};

class TcxGridColumnHeaderFilterButtonHitTest : public TcxCustomGridColumnHitTest {
  KORVAN_CLASS(TcxGridColumnHeaderFilterButtonHitTest, TcxCustomGridColumnHitTest)

 public:
  Integer GetHitTestCode() override { return 204; }
};

class TcxGridFooterHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridFooterHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 205; }
};

class TcxGridFooterCellHitTest : public TcxCustomGridColumnHitTest {
  KORVAN_CLASS(TcxGridFooterCellHitTest, TcxCustomGridColumnHitTest)

 public:
  Integer GetHitTestCode() override { return 206; }
};

class TcxGridGroupFooterHitTest : public TcxGridFooterHitTest {
  KORVAN_CLASS(TcxGridGroupFooterHitTest, TcxGridFooterHitTest)

 public:
  Integer GetHitTestCode() override { return 207; }
};

class TcxGridGroupFooterCellHitTest : public TcxGridFooterCellHitTest {
  KORVAN_CLASS(TcxGridGroupFooterCellHitTest, TcxGridFooterCellHitTest)

 public:
  Integer GetHitTestCode() override { return 208; }
};

class TcxGridRowIndicatorHitTest : public TcxGridRecordHitTest {
  KORVAN_CLASS(TcxGridRowIndicatorHitTest, TcxGridRecordHitTest)

 public:
  Integer GetHitTestCode() override { return 213; }
  TCursor GetCursor() override { return MultiSelect ? crcxGridSelectRow : crDefault; }
  bool MultiSelect = false;
};

class TcxGridRowSizingEdgeHitTest : public TcxGridRecordHitTest {
  KORVAN_CLASS(TcxGridRowSizingEdgeHitTest, TcxGridRecordHitTest)

 public:
  Integer GetHitTestCode() override { return 214; }
  TCursor GetCursor() override { return crcxVertSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override { return SizingObjectClass; }
  static TcxDragAndDropObjectClass SizingObjectClass;
};

class TcxGridIndicatorHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridIndicatorHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 215; }
};

class TcxGridRowLevelIndentHitTest : public TcxGridRecordHitTest {
  KORVAN_CLASS(TcxGridRowLevelIndentHitTest, TcxGridRecordHitTest)

 public:
  Integer GetHitTestCode() override { return 216; }
  // A click on a row's level indent neither focuses nor selects the row.
  bool CanClick() override { return false; }
};

class TcxGridHeaderHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridHeaderHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 217; }
};

// ---- the banded table view's -----------------------------------------------------------------

class TcxGridColumnHeaderVertSizingEdgeHitTest : public TcxCustomGridColumnHitTest {
  KORVAN_CLASS(TcxGridColumnHeaderVertSizingEdgeHitTest, TcxCustomGridColumnHitTest)

 public:
  Integer GetHitTestCode() override { return 251; }
  TCursor GetCursor() override { return crcxVertSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override;
};

// A band: its band, where it is shown (0 header, 1 customization form) and the band row under
// the point (-1 none; the row count below the last row).
class TcxGridBandHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TcxGridBandHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 252; }
  TcxGridBand* Band = nullptr;
  Integer BandContainerKind = 0;
  Integer VisibleRowIndex = -1;
};

class TcxGridBandHeaderHitTest : public TcxGridBandHitTest {
  KORVAN_CLASS(TcxGridBandHeaderHitTest, TcxGridBandHitTest)

 public:
  Integer GetHitTestCode() override { return 253; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override;
};

class TcxGridBandHeaderSizingEdgeHitTest : public TcxGridBandHitTest {
  KORVAN_CLASS(TcxGridBandHeaderSizingEdgeHitTest, TcxGridBandHitTest)

 public:
  Integer GetHitTestCode() override { return 254; }
  TCursor GetCursor() override { return crcxHorzSize; }
  TcxDragAndDropObjectClass DragAndDropObjectClass() override;
};

}  // namespace korvan
