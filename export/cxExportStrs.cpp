/*
 * Defines the message and display texts of the export library as constant records, each pairing an
 * identifier with its default English text. Nothing is looked up or formatted here. The header's
 * extern declarations give these constants external linkage, so a new text needs a line in both
 * places.
 */
#include "export/cxExportStrs.h"

namespace korvan {

// The identifier is made from the variable's own name: scxIllegalWidth becomes {"scxIllegalWidth",
// "Illegal width of the column"}. Renaming a variable therefore renames its resource too.
#define CX_RES(Name, Text) const TcxResourceStringRec Name{#Name, Text}

CX_RES(scxUnsupportedExport, "Unsupported export type: %1");
CX_RES(scxStyleManagerKill,
       "The Style Manager is currently being used elsewhere and can not be released at this stage");
CX_RES(scxInvalidColumnRowCount, "Invalid column or row count");
CX_RES(scxIllegalWidth, "Illegal width of the column");
CX_RES(scxIllegalHeight, "Illegal height of the row");
CX_RES(scxInvalidColumnIndex, "The column index %d out of bounds");
CX_RES(scxInvalidRowIndex, "The row index %d out of bounds");
CX_RES(scxInvalidStyleIndex, "Invalid style index %d");
CX_RES(scxExportToExcel, "Export to MS Excel (*.xls)");
CX_RES(scxExportToHtml, "Export to Web page (*.html)");
CX_RES(scxExportToXml, "Export to XML document (*.xml)");
CX_RES(scxExportToText, "Export to text format (*.txt)");
CX_RES(scxWorkbookWrite, "Error write XLS file");
CX_RES(scxInvalidCellDimension, "Invalid cell dimension");
// The numbers are, in order, the limit, the rows written, the total and the rest, for example 100,
// 100, 120 and 20. A replacement text has to keep that order.
CX_RES(scxXLSRowsLeftOut, "A sheet holds at most %d rows: the first %d of %d rows were written; rows left out: %d.");
CX_RES(scxXLSColumnsLeftOut,
       "A sheet holds at most %d columns: the first %d of %d columns were written; columns left out: %d.");
CX_RES(scxActiveGridLevelDoesNotExist, "Active grid level does not exist");
CX_RES(scxGridViewDoesNotExist, "Grid view does not exist");
CX_RES(scxCantCreateExportOutputFile, "Can't create the export output file");
// An event handler freed or changed what the export was writing: it stopped and wrote nothing.
CX_RES(scxExportedGridFreed, "The grid being exported was freed during the export");
CX_RES(scxExportedDataChanged, "The records or columns being exported changed during the export");

}  // namespace korvan
