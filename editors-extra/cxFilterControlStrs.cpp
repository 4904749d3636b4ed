/*
 * Defines the texts of the filter control and its dialogs as named records, which the code using
 * them passes to LoadReplaceableResString when it needs the text. An ampersand makes the next
 * letter the access key.
 */
#include "editors-extra/internal/cxFilterControlStrs.h"

namespace korvan {

// The identifier doubles as the record's name, so renaming a constant also renames its resource. A
// namespace-scope const is private to its source file unless a declaration seen earlier, as in the
// header, makes it extern.
#define CX_RES(Name, Text) const TcxResourceStringRec Name{#Name, Text}

CX_RES(cxSFilterBoolOperatorAnd, "AND");
CX_RES(cxSFilterBoolOperatorOr, "OR");
CX_RES(cxSFilterBoolOperatorNotAnd, "NOT AND");
CX_RES(cxSFilterBoolOperatorNotOr, "NOT OR");
CX_RES(cxSFilterRootButtonCaption, "Filter");
CX_RES(cxSFilterAddCondition, "Add &Condition");
CX_RES(cxSFilterAddGroup, "Add &Group");
CX_RES(cxSFilterRemoveRow, "&Remove Row");
CX_RES(cxSFilterClearAll, "Clear &All");
CX_RES(cxSFilterFooterAddCondition, "press the button to add a new condition");
CX_RES(cxSFilterGroupCaption, "applies to the following conditions");
CX_RES(cxSFilterRootGroupCaption, "<root>");
CX_RES(cxSFilterControlNullString, "<empty>");
CX_RES(cxSFilterErrorBuilding, "Can't build filter from source");
CX_RES(cxSFilterDialogCaption, "Custom Filter");
CX_RES(cxSFilterDialogRows, "Show rows where:");
CX_RES(cxSFilterDialogInvalidValue, "Invalid value");
CX_RES(cxSFilterDialogUse, "Use");
CX_RES(cxSFilterDialogSingleCharacter, "to represent any single character");
CX_RES(cxSFilterDialogCharactersSeries, "to represent any series of characters");
CX_RES(cxSFilterDialogOperationAnd, "AND");
CX_RES(cxSFilterDialogOperationOr, "OR");
CX_RES(cxSFilterControlDialogCaption, "Filter builder");
// Ends in the extension defined below as cxSFilterControlDialogFileExt; change both together with
// the pattern in the file filter.
CX_RES(cxSFilterControlDialogNewFile, "untitled.flt");
CX_RES(cxSFilterControlDialogOpenDialogCaption, "Open an existing filter");
CX_RES(cxSFilterControlDialogSaveDialogCaption, "Save the active filter to file");
CX_RES(cxSFilterControlDialogActionSaveCaption, "&Save As...");
CX_RES(cxSFilterControlDialogActionOpenCaption, "&Open...");
CX_RES(cxSFilterControlDialogActionApplyCaption, "&Apply");
CX_RES(cxSFilterControlDialogActionOkCaption, "OK");
CX_RES(cxSFilterControlDialogActionCancelCaption, "Cancel");
CX_RES(cxSFilterControlDialogFileExt, "flt");
// The description comes before the bar, the pattern used for matching after it.
CX_RES(cxSFilterControlDialogFileFilter, "Filters (*.flt)|*.flt");

}  // namespace korvan
