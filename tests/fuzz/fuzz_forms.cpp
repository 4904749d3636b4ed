// Form descriptions that create the library's components: the grid (levels, table, banded,
// card and chart views, columns), the pivot grid and its fields, the page control, the
// editors and the docking controls, read into a form of the headless session, shown, painted
// and freed. A read error or a loaded form, never a crash, hang or overflow.
#include <cstddef>
#include <cstdint>

#include "FuzzSession.h"
#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"
#include "editors-extra/cxCalc.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxHyperLinkEdit.h"
#include "editors-extra/cxImage.h"
#include "editors-extra/cxImageComboBox.h"
#include "editors-extra/cxMRUEdit.h"
#include "editors-extra/cxMemo.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors-extra/cxTimeEdit.h"
#include "editors-extra/cxBlobEdit.h"
#include "editors-extra/cxFilterControl.h"
#include "db/ADODB.h"
#include "editors/cxButtonEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxCheckListBox.h"
#include "editors/cxComboBox.h"
#include "editors/cxGroupBox.h"
#include "editors/cxListBox.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/cxTextEdit.h"
#include "foundation/cxButtons.h"
#include "foundation/cxStyles.h"
#include "grid/cxGrid.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridDBTableView.h"
#include "gridviews/cxGridTableView.h"
#include "pagecontrol/cxPC.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

// Makes the component classes known by name before a description is read. It runs through the
// Initialize functions of the units first, then registers the docking classes one at a time. A
// component added to the fuzzed set needs its own entry here.
void RegisterEverything() {
  InitializeExtCtrls();
  InitializeComCtrls();
  InitializeStdCtrls();
  InitializeMenus();
  InitializeCxButtons();
  InitializeCxStyles();
  InitializeCxPC();
  InitializeCxGrid();
  InitializeCxGridTableView();
  InitializeCxGridDBTableView();
  InitializeCxGridBandedTableView();
  InitializeCxGridCardView();
  InitializeCxGridChartView();
  InitializeCxCustomPivotGrid();
  InitializeCxDBPivotGrid();
  InitializeCxTextEdit();
  InitializeCxMaskEdit();
  InitializeCxButtonEdit();
  InitializeCxCheckBox();
  InitializeCxCheckListBox();
  InitializeCxComboBox();
  InitializeCxGroupBox();
  InitializeCxListBox();
  InitializeCxRadioGroup();
  InitializeCxBlobEdit();
  InitializeCxCalc();
  InitializeCxCalendar();
  InitializeCxCurrencyEdit();
  InitializeCxHyperLinkEdit();
  InitializeCxImage();
  InitializeCxImageComboBox();
  InitializeCxMRUEdit();
  InitializeCxMemo();
  InitializeCxSpinEdit();
  InitializeCxTimeEdit();
  InitializeCxFilterControl();
  InitializeADODB();
  // The docking classes have no Initialize call in this list, so each class reference is passed to
  // RegisterClass directly.
  for (TClass c : {TdxDockSite::StaticClass(), TdxDockingManager::StaticClass(), TdxDockPanel::StaticClass(),
                   TdxLayoutDockSite::StaticClass(), TdxTabContainerDockSite::StaticClass(),
                   TdxVertContainerDockSite::StaticClass(), TdxHorizContainerDockSite::StaticClass()})
    RegisterClass(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly 65536 bytes still runs; one byte more returns before the session is started or a form
  // exists.
  if (size > 65536) return 0;
  StartFuzzSession();
  // The comma expression calls the void function and yields true for the static, so registration
  // happens once per process, on the first input within the size limit and after the session has
  // started.
  static bool registered = (RegisterEverything(), true);
  (void)registered;
  // Created outside the try so that the pointer is still in scope for the Free below, whether
  // reading succeeds or throws.
  auto* form = new TForm(Application);
  try {
    // The explicit size keeps zero bytes inside the text and needs no terminator after the data. A
    // throw here skips showing and painting.
    ReadComponentFromText(form, String(reinterpret_cast<const char*>(data), size));
    form->Show();
    FuzzPump();
    // RDW_UPDATENOW paints during this call instead of waiting for a later paint message, and
    // RDW_ALLCHILDREN takes in the child windows.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    FuzzPump();
  } catch (const Exception& e) {
    // Exceptions from showing, pumping and painting land here too. Only types derived from
    // Exception are absorbed; another type leaves the function and ends the run.
    if (std::getenv("FUZZ_TRACE")) std::fprintf(stderr, "read error: %s\n", e.Message().c_str());
  }
  // Reached on both paths, so a partly read form is freed as well and forms do not pile up under
  // Application from input to input.
  form->Free();
  FuzzEndInput();
  return 0;
}
