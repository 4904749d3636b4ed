/*
 * Brings up and shuts down the whole component library for a host program. InitializeKorvan
 * registers one root unit whose start routine calls the start of the listed units in turn, from
 * forms and actions through data, editors, grid views and pivot grid to the export writers.
 * FinalizeKorvan frees what the application object owns and then lets the unit registry run its
 * ends. The two share no state of their own here: what has been started is held by the unit
 * mechanism behind InitUnit and FinalizeUnits.
 */
#include "korvan/Korvan.h"

#include "data/cxDataStorage.h"
#include "db/ADODB.h"
#include "editors-extra/cxBlobEdit.h"
#include "editors-extra/cxCalc.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxDBLookupComboBox.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors-extra/cxFilterControl.h"
#include "editors-extra/cxFilterControlDialog.h"
#include "editors-extra/cxFilterDialog.h"
#include "editors-extra/cxHyperLinkEdit.h"
#include "editors-extra/cxImage.h"
#include "editors-extra/cxImageComboBox.h"
#include "editors-extra/cxLookupGrid.h"
#include "editors-extra/cxMRUEdit.h"
#include "editors-extra/cxMemo.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors-extra/cxTimeEdit.h"
#include "editors/cxButtonEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxCheckListBox.h"
#include "editors/cxEditRegisteredRepositoryItems.h"
#include "editors/cxGroupBox.h"
#include "editors/cxListBox.h"
#include "editors/cxRadioGroup.h"
#include "export/cxExportGrid4Link.h"
#include "export/cxHtmlXmlTxtExport.h"
#include "export/cxXLSExport.h"
#include "foundation/cxButtons.h"
#include "foundation/dxOffice11.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridDBTableView.h"
#include "pagecontrol/cxPC.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridCustomization.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

namespace korvan {

// Each unit's start first starts the units it uses, so the list names the units nothing else
// here starts; the order only keeps the layers readable (platform, foundation, editors, grid,
// pivot grid, export).
void InitializeKorvan() {
  // The calls sit inside a routine handed to InitUnit, which makes the library itself a unit with
  // a name. A unit added to the library needs its start called here unless another listed unit
  // already starts it.
  InitUnit("Korvan", [] {
    InitializeForms();
    InitializeActnList();
    InitializeADODB();
    InitializeCxDataStorage();
    InitializeCxButtons();
    InitializeDxOffice11();
    InitializeCxPC();
    InitializeCxButtonEdit();
    InitializeCxCheckBox();
    InitializeCxCheckListBox();
    InitializeCxGroupBox();
    InitializeCxListBox();
    InitializeCxRadioGroup();
    InitializeCxEditRegisteredRepositoryItems();
    InitializeCxBlobEdit();
    InitializeCxCalc();
    InitializeCxCalendar();
    InitializeCxCurrencyEdit();
    InitializeCxDBLookupComboBox();
    InitializeCxEditDBRegisteredRepositoryItems();
    InitializeCxFilterControl();
    InitializeCxFilterControlDialog();
    InitializeCxFilterDialog();
    InitializeCxHyperLinkEdit();
    InitializeCxImage();
    InitializeCxImageComboBox();
    InitializeCxLookupGrid();
    InitializeCxMRUEdit();
    InitializeCxMemo();
    InitializeCxSpinEdit();
    InitializeCxTimeEdit();
    InitializeCxGridDBTableView();
    InitializeCxGridBandedTableView();
    InitializeCxGridCardView();
    InitializeCxGridChartView();
    InitializeCxDBPivotGrid();
    InitializeCxPivotGridCustomizationForm();
    InitializeCxExportGrid4Link();
    InitializeCxHtmlXmlTxtExport();
    InitializeCxXLSExport();
  });
}

// The components go first, while the units whose classes and shared objects they use are still
// running. With the order reversed, destructors would run against units that have already ended. A
// null Application skips that step and the units are still ended.
void FinalizeKorvan() {
  if (Application) Application->DestroyComponents();
  FinalizeUnits();
}

}  // namespace korvan
