// A small view of the tests' own: its view info lays out a row of cells (each with a text, an
// alignment and optional borders), its painter paints them and leaves the rest to the
// background, its controller records the input it gets and leaves the grid on Tab.
#pragma once

#include <string>
#include <vector>

#include "data/cxCustomData.h"
#include "grid/cxGrid.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace gridtest {

// What a hit on a test cell yields. Draggable is static, so it holds for the cells of all test
// views until it is set back; a test that turns it on has to turn it off again.
class TTestCellHitTest : public TcxCustomGridViewHitTest {
  KORVAN_CLASS(TTestCellHitTest, TcxCustomGridViewHitTest)

 public:
  Integer GetHitTestCode() override { return 1000; }
  TCursor GetCursor() override { return crcxGridSelectRow; }
  // While set, cells can be dragged (an internal drag of the site).
  static bool Draggable;
  TcxDragAndDropObjectClass DragAndDropObjectClass() override {
    // A null class means that no drag starts from the cell.
    if (!Draggable) return nullptr;
    return [](TcxControl* control) { return new TcxDragAndDropObject(control); };
  }
};

class TTestViewInfo;

// A cell that answers the base class's questions from public fields, so a test shapes it by
// setting them. The view info keeps its cells while their count holds, so these settings outlive a
// new layout, except for the text.
class TTestCell : public TcxCustomGridViewCellViewInfo {
  KORVAN_CLASS(TTestCell, TcxCustomGridViewCellViewInfo)

 public:
  explicit TTestCell(TcxCustomGridViewInfo* viewInfo) : TcxCustomGridViewCellViewInfo(viewInfo) {}
  TClass GetHitTestClass() override { return TTestCellHitTest::StaticClass(); }
  TSharedString GetText() override { return CellText; }
  TAlignment GetAlignmentHorz() override { return Horz; }
  TcxAlignmentVert GetAlignmentVert() override { return Vert; }
  TcxBorders GetBorders() override { return CellBorders; }
  // Applies to whichever borders CellBorders names; without any, the width has no side to act on.
  Integer GetBorderWidth(TcxBorder) override { return 1; }
  TColor GetBorderColor(TcxBorder) override { return clBtnShadow; }
  void GetViewParams(TcxStyleParams& params) override;
  bool IsHotTrackable() override { return HotTrack; }
  bool HasHint() override { return true; }
  bool CaptureMouseOnPress() override { return true; }
  IcxCustomGridPopup* GetPopup() override { return Popup; }
  bool HasCustomDraw() override { return bool(OnCustomDraw); }
  // Calls the hook unchecked, and an empty std::function throws when called, so HasCustomDraw has
  // to be asked first.
  bool CustomDraw(TcxCanvas* canvas) override { return OnCustomDraw(this, canvas); }
  void Click() override { ++Clicks; }
  bool HasFocusRect() override { return FocusRect; }
  TcxCustomGridCellPainterClass GetPainterClass() override;
  // A width of 0 counts as fixed; just negative values fall back to the base's calculation.
  Integer CalculateWidth() override { return FixedWidth >= 0 ? FixedWidth : TcxCustomGridViewCellViewInfo::CalculateWidth(); }

  // Overwritten by each Calculate from the view's Cells, so a lasting change of text is made
  // there.
  String CellText;
  TAlignment Horz = taLeftJustify;
  TcxAlignmentVert Vert = vaCenter;
  TcxBorders CellBorders;
  bool HotTrack = true;
  bool FocusRect = false;
  IcxCustomGridPopup* Popup = nullptr;
  std::function<bool(TTestCell*, TcxCanvas*)> OnCustomDraw;
  Integer Clicks = 0;
  // Selects the painter class through GetPainterClass; that painter needs the factory set up by
  // RegisterTestViewClasses.
  bool AsButton = false;  // painted as a look-and-feel button
  Integer FixedWidth = -1;
};

// Paints a cell as a button of the control's look and feel.
class TTestButtonCellPainter : public TcxCustomGridCellPainter {
  KORVAN_CLASS(TTestButtonCellPainter, TcxCustomGridCellPainter)

 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
  void DrawContent() override;
};

class TTestView;

// Owns the cells and lays them out in one row.
class TTestViewInfo : public TcxCustomGridViewInfo {
  KORVAN_CLASS(TTestViewInfo, TcxCustomGridViewInfo)

 public:
  explicit TTestViewInfo(TcxCustomGridView* v) : TcxCustomGridViewInfo(v) {}
  // Frees the cells while this object's members are all still alive, since each cell was
  // constructed with this view info.
  ~TTestViewInfo() override { Cells.clear(); }
  void Calculate() override;
  TcxCustomGridHitTest* GetContentHitTest(const TPoint& p) override;
  TTestView* View() const;
  // The height the view needs in a details site (-1: all it is given).
  void GetHeight(const TPoint& maxSize, Integer& height, bool& fullyVisible) override {
    if (ContentHeight < 0) return TcxCustomGridViewInfo::GetHeight(maxSize, height, fullyVisible);
    // An exact fit counts as fully visible. A ContentHeight of 120 with 80 available gives height
    // 80 and false; with 200 available it gives 120 and true.
    fullyVisible = ContentHeight <= maxSize.Y;
    height = std::min(ContentHeight, maxSize.Y);
  }
  Integer ContentHeight = -1;
  // Owns the cells, which are also added to the base by plain pointer. Left to right order, with
  // the index matching the view's text of the same index.
  std::vector<TFreePtr<TTestCell>> Cells;
  Integer CalculateCount = 0;
  // Runs at the start of Calculate, after the count is raised but before the cells are touched, so
  // it still sees the previous layout.
  std::function<void()> OnCalculate;
};

class TTestPainter : public TcxCustomGridPainter {
  KORVAN_CLASS(TTestPainter, TcxCustomGridPainter)

 public:
  explicit TTestPainter(TcxCustomGridView* v) : TcxCustomGridPainter(v) {}
  void PaintViewContent() override;
  Integer PaintCount = 0;
};

// Logs input in order of arrival. The mouse methods log first and then call the base, so anything
// the base triggers is logged after its cause. The remaining logging methods stop at the log and
// leave out the base's behaviour.
class TTestController : public TcxCustomGridController {
  KORVAN_CLASS(TTestController, TcxCustomGridController)

 public:
  explicit TTestController(TcxCustomGridView* v) : TcxCustomGridController(v) {}
  void HandleKeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override { Log.push_back("KeyPress"); }
  void MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Log.push_back("MouseDown");
    TcxCustomGridController::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Log.push_back("MouseUp");
    TcxCustomGridController::MouseUp(b, s, x, y);
  }
  void FocusDetail(TcxCustomGridView*) override { Log.push_back("FocusDetail"); }
  void EndDragAndDrop(bool) override { Log.push_back("EndDragAndDrop"); }
  // With AcceptedChar at its initial 0, no character other than code 0 is accepted.
  bool ProcessDetailDialogChar(TcxCustomGridView*, Word c) override { return c == AcceptedChar; }
  // Grows until a test clears it. Key presses down carry their code, as in "KeyDown 9" for Tab,
  // while the other entries are bare names.
  std::vector<std::string> Log;
  Word AcceptedChar = 0;
};

class TTestViewData : public TcxCustomGridViewData {
  KORVAN_CLASS(TTestViewData, TcxCustomGridViewData)

 public:
  explicit TTestViewData(TcxCustomGridView* v) : TcxCustomGridViewData(v) {}
};

class TTestOptionsView : public TcxCustomGridOptionsView {
  KORVAN_CLASS(TTestOptionsView, TcxCustomGridOptionsView)

 public:
  explicit TTestOptionsView(TcxCustomGridView* v) : TcxCustomGridOptionsView(v) {}
  Integer CellCount() const { return cellCount_; }
  void SetCellCount(Integer v) {
    // Setting the same count is silent, so assigning equal options causes no new layout.
    if (v == cellCount_) return;
    // Stored before Changed, because the layout that follows reads the count back.
    cellCount_ = v;
    Changed(1);
  }
  void AssignFrom(TPersistent* source) override;

 private:
  Integer cellCount_ = 3;
};

// Ties the test classes together: the class getters name the helpers to be created, and the typed
// accessors below cast to those same classes. A descendant that returns another class has to
// derive it from the one named here, as the casts are unchecked.
class TTestView : public TcxCustomGridView {
  KORVAN_CLASS(TTestView, TcxCustomGridView)

 public:
  explicit TTestView(TComponent* owner) : TcxCustomGridView(owner) {}
  TClass GetControllerClass() override { return TTestController::StaticClass(); }
  TcxDataControllerClass GetDataControllerClass() override { return DataControllerClassOf<TcxDataController>(); }
  TClass GetPainterClass() override { return TTestPainter::StaticClass(); }
  TClass GetViewDataClass() override { return TTestViewData::StaticClass(); }
  TClass GetViewInfoClass() override { return TTestViewInfo::StaticClass(); }
  TClass GetOptionsViewClass() override { return TTestOptionsView::StaticClass(); }
  void FocusChanged(bool focused) override;
  void DoChanged(Integer kind) override {
    // The base goes first, so a kind is recorded once its effects, such as a new layout, have been
    // carried out.
    TcxCustomGridView::DoChanged(kind);
    ChangedKinds.push_back(kind);
  }
  TTestController* TestController() const { return static_cast<TTestController*>(Controller()); }
  TTestViewInfo* TestViewInfo() const { return static_cast<TTestViewInfo*>(ViewInfo()); }
  TTestOptionsView* TestOptionsView() const { return static_cast<TTestOptionsView*>(OptionsView()); }
  TTestOptionsView* OptionsViewObject() const { return TestOptionsView(); }
  std::vector<Integer> ChangedKinds;
  // Texts by cell index. They do not set the number of cells, which is CellCount's job: with 4
  // cells and these 3 texts the fourth is blank, and surplus texts go unused. Changing the list
  // does not itself call Changed.
  std::vector<std::string> Cells{"One", "Two", "Three"};
  // While set, FocusChanged(false) throws before reaching the base; gaining the focus still works.
  bool FailFocusLoss = false;
  std::function<void(bool)> OnFocusChangedHook;
};

// A view info with no cells, for views other than TTestView.
class TPlainViewInfo : public TcxCustomGridViewInfo {
  KORVAN_CLASS(TPlainViewInfo, TcxCustomGridViewInfo)
 public:
  explicit TPlainViewInfo(TcxCustomGridView* v) : TcxCustomGridViewInfo(v) {}
};

// Registers the test classes for form descriptions.
void RegisterTestViewClasses();

// A form with a grid on the headless backend.
class GridFixture : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A view on a new level under `parent` (the root level when null).
  TTestView* AddView(TcxGridLevel* parent = nullptr, const String& name = String());
  // SetUp leaves the form hidden, so tests that need a visible or focused window call this first.
  void ShowForm();
  // Freed by TearDown unless null, so a test that frees the form itself has to clear this pointer.
  TForm* form_ = nullptr;
  // Owned by form_ and freed with it.
  TcxGrid* grid_ = nullptr;
};

}  // namespace gridtest
