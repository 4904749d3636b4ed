// The grid export link and the table view exporter.
#include "export/cxExportGrid4Link.h"

#include <algorithm>
#include <memory>

#include "data/cxDBData.h"
#include "editors-extra/cxCalc.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxCurrencyEdit.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors-extra/cxTimeEdit.h"
#include "editors/cxEdit.h"
#include "export/internal/cxExportGridBanded.h"
#include "export/cxExportGridCardChart.h"
#include "export/cxExportPivotGridLink.h"
#include "export/cxHtmlXmlTxtExport.h"
#include "grid/cxGrid.h"
#include "grid/cxGridDBDataDefinitions.h"
#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridCardView.h"
#include "gridviews/cxGridChartView.h"
#include "gridviews/cxGridRows.h"
#include "rtl/Finally.h"
#include "vcl/Graphics.h"

namespace korvan {

// Writes a grid view, as the user sees it, into a cell-sheet provider: header, group rows,
// records, previews, nested details and footers become cells with registered styles.
// ExportGridToFile picks the exporter for the focused view and runs its DoExport, which fills the
// sheet through ExportContent and then commits it. For a table view, rows are expanded first, then
// header widths become a column map, selected rows are collected, the row count is computed and
// ExportRows writes from top to bottom. A detail view goes through an exporter of its own that
// runs ExportContent without a commit, and its result is hung into a cell of the master sheet.
// Event handlers may free or change the view at many points, so the content is noted at the start
// and checked again after calls that can run them.
KORVAN_IMPLEMENT_CLASS(TcxGridExportTableMapLine)
KORVAN_IMPLEMENT_CLASS(TcxGridExportTableMap)
KORVAN_IMPLEMENT_CLASS(TcxGridCustomExport)
KORVAN_IMPLEMENT_CLASS(TcxGridTableViewExport)

namespace {

// Pixels per grouping level. AddIndentBoundaries cuts the column map at multiples of it, so that
// with two levels there are boundaries at 16 and 32.
constexpr Integer cxGroupIndentWidth = 16;
// ExportExpandSign sets this width on the sign's column, replacing the one ExportCells took from
// the map.
constexpr Integer cxExpandSignWidth = 17;
// Kinds of cached styles besides the line kinds.
constexpr Integer skIndent = 10, skSign = 11, skGroup = 12;

// The alignment stays centred, as in the default style, unless the caller sets another one.
TcxCacheCellStyle ButtonFaceStyle() {
  TcxCacheCellStyle style = DefaultCellStyle();
  style.BrushBkColor = ExportColor(clBtnFace);
  return style;
}

// Without top and bottom lines the indent cells of successive rows join into one unbroken strip
// beside the group's rows.
TcxCacheCellStyle IndentStyle() {
  TcxCacheCellStyle style = ButtonFaceStyle();
  style.Borders[1].Width = 0;
  style.Borders[3].Width = 0;
  return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The column map

void TcxGridExportTableMapLine::AddItem(Integer col, Integer colCount, Integer lineCount, Integer itemIndex,
                                        const String& text) {
  // The item's fields stand in another order than the parameters: line count, item index, column,
  // text, column span.
  items_.push_back(TcxGridExportTableMapItem{lineCount, itemIndex, col, text, colCount});
}

// Makes `pos` a column edge by splitting the column it falls into, or by adding a column when it
// lies beyond the last edge. The total width is unchanged by a split: widths 100, 80 with a
// boundary at 16 become 16, 84, 80. An edge that exists already, and 0 or less, change nothing.
void TcxGridExportTableMap::AddBoundary(Integer pos) {
  pos = std::max<Integer>(pos, 0);
  Integer sum = 0;
  for (size_t i = 0; i < widths_.size(); ++i) {
    if (sum == pos) return;
    Integer next = sum + widths_[i];
    if (next > pos) {
      // The left part goes in before the old column, which therefore moves to i + 1 and keeps the
      // remainder.
      widths_.insert(widths_.begin() + Integer(i), pos - sum);
      widths_[i + 1] = next - pos;
      return;
    }
    sum = next;
  }
  if (pos > sum) widths_.push_back(pos - sum);
}

// Answers the column that starts at `pos`. With widths 16, 84, 80, position 16 gives 1 and 100
// gives 2; the right edge 180 gives 3, one past the last column, which is what a span's end needs.
// A position inside a column counts as that column's right edge.
Integer TcxGridExportTableMap::ColumnIndexAt(Integer pos) const {
  if (pos <= 0) return 0;
  Integer sum = 0;
  for (size_t i = 0; i < widths_.size(); ++i) {
    sum += widths_[i];
    if (sum >= pos) return Integer(i) + 1;
  }
  return ColumnCount() - 1;
}

// Turns a pixel position and width, in place, into a column index and span. With widths 16, 84, 80
// an item at 0 of width 100 becomes column 0, span 2, and one at 100 of width 80 becomes column 2,
// span 1.
void TcxGridExportTableMap::PositionToColumns(Integer& left, Integer& width) const {
  // The pixel position is still needed for the right edge after `left` has become an index.
  Integer oldLeft = left;
  left = ColumnIndexAt(oldLeft);
  width = ColumnIndexAt(oldLeft + width) - left;
}

void TcxGridExportTableMap::AddItem(Integer left, Integer line, Integer width, Integer lineCount, Integer itemIndex,
                                    const String& text) {
  // Indexes are worked out now and not corrected later, so the boundaries must all be in the map
  // before the first item is added; a later split would leave the items to its right one column
  // off.
  PositionToColumns(left, width);
  while (LineCount() <= line) lines_.push_back(MakeOwned<TcxGridExportTableMapLine>());
  lines_[size_t(line)]->AddItem(left, width, lineCount, itemIndex, text);
}

// ---------------------------------------------------------------------------------------------
// The base exporter

TcxGridCustomExport::TcxGridCustomExport(const String& fileName, Integer exportType, TcxCustomGridView* gridView,
                                         TcxCustomGrid* grid, TcxCustomGridTableViewInfo* viewInfo)
    : inUse_(std::make_unique<TcxGridViewInUse>(gridView)),
      gridView_(gridView),
      grid_(grid),
      viewInfo_(viewInfo),
      fileName_(fileName),
      exportType_(exportType),
      itemsOf_(dynamic_cast<TcxCustomGridTableView*>(gridView)),
      seriesOf_(dynamic_cast<TcxGridChartView*>(gridView)) {
  // Only a failure to create the file is turned into the grid's own error; an export type nobody
  // registered still raises EcxExportData from the registry. A provider class that lacks the
  // cell-sheet contract leaves provider_ null.
  try {
    provider_ = std::dynamic_pointer_cast<IcxExportProvider>(TcxExport::Provider(exportType, fileName));
  } catch (const EFCreateError&) {
    throw EcxGridExport(cxGetResString(scxCantCreateExportOutputFile));
  }
}

TcxGridCustomExport::~TcxGridCustomExport() = default;

// These four are the steps a view's exporter supplies. The base class is also what
// CreateGridViewExport answers for a view of unknown kind, so exporting such a view ends in
// DoExport's exception here.
void TcxGridCustomExport::InitializeDefaultStyle() { throw EAbstractError("Abstract Error"); }
Integer TcxGridCustomExport::CalculateRowCount() { throw EAbstractError("Abstract Error"); }
void TcxGridCustomExport::ExportCells() { throw EAbstractError("Abstract Error"); }
void TcxGridCustomExport::DoExport() { throw EAbstractError("Abstract Error"); }

// Derived exporters call this first: it takes the note that later CheckContent calls compare with,
// and passes the separators on before cells are written. A provider without separators ignores
// them.
void TcxGridCustomExport::ExportContent() {
  NoteContent();
  if (auto* target = dynamic_cast<IcxExportSeparators*>(provider_.get()))
    for (const String& s : Separators) target->AddSeparator(s);
}

void TcxGridCustomExport::RunChecked(const std::function<void()>& step) {
  cxRunExportChecked(step, [this] { CheckContent(); });
}

void TcxGridCustomExport::AddRecordToExport(Integer rowIndex, bool detailsWhole) {
  records_.emplace_back(rowIndex, detailsWhole);
}

TcxExportedContent TcxGridCustomExport::ContentNow() const {
  // A freed item leaves its view at once (its data stays until it is destroyed).
  Integer items = itemsOf_ ? itemsOf_->ItemCount() : seriesOf_ ? seriesOf_->GetSeriesCount() : 0;
  return cxExportedContent(gridView_->DataController(), items);
}

// To be called again after a change the export makes to the data itself, since CheckContent would
// otherwise report that change as one made by a handler.
void TcxGridCustomExport::NoteContent() {
  // Must come first, because ContentNow reads through the view.
  CheckFreed();
  content_ = ContentNow();
  contentNoted_ = true;
}

void TcxGridCustomExport::CheckFreed() const {
  if (gridView_->IsFreed()) throw EcxGridExport(cxGetResString(scxExportedGridFreed));
}

void TcxGridCustomExport::CheckItem(const TComponent* item) const {
  if (item->ComponentState().Contains(csDestroying)) throw EcxGridExport(cxGetResString(scxExportedDataChanged));
}

// Call it after anything that may have run an event handler and before the view or the item is
// used again. It raises when the object is freed or when the content differs from the note; before
// the first NoteContent only the freed test applies.
void TcxGridCustomExport::CheckContent(const TObject* item) {
  // An item's test takes in its view and what encloses that (the grid, the form).
  if (item ? item->IsFreed() : gridView_->IsFreed()) {
    // When the view itself is gone this raises the more exact message; otherwise just the item was
    // freed, which counts as changed data.
    CheckFreed();
    throw EcxGridExport(cxGetResString(scxExportedDataChanged));
  }
  if (contentNoted_ && ContentNow() != content_) throw EcxGridExport(cxGetResString(scxExportedDataChanged));
}

Byte TcxGridCustomExport::MapAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return catRight;
    case taCenter: return catCenter;
    default: return catLeft;
  }
}

// Tells the editors whose raw value goes into the cell in native format; the others export their
// display text. Null properties answer False, since a dynamic_cast of a null pointer gives null.
bool TcxGridCustomExport::IsNativeValueProperties(TcxCustomEditProperties* properties) {
  return dynamic_cast<TcxDateEditProperties*>(properties) || dynamic_cast<TcxCurrencyEditProperties*>(properties) ||
         dynamic_cast<TcxSpinEditProperties*>(properties) || dynamic_cast<TcxCalcEditProperties*>(properties) ||
         dynamic_cast<TcxTimeEditProperties*>(properties);
}

void TcxGridCustomExport::ViewParamsToStyle(const TcxStyleParams& params, TcxCacheCellStyle& style) {
  cxViewParamsToStyle(params, style);
}

// Reads an item's properties once and keeps the result for the rest of this exporter's life, so
// the alignment and the choice of text source stay the same for the whole column.
const TcxGridCustomExport::TItemProperties& TcxGridCustomExport::ItemProperties(TcxCustomGridTableItem* item) {
  auto it = properties_.find(item);
  if (it != properties_.end()) return it->second;
  // Asking the item attaches its field's defaults to the properties, which items of one field
  // type share: what depends on them is read now, before another item attaches its own.
  TItemProperties read;
  read.Properties = item->GetProperties();
  // Checked before the properties are looked into and before the result is stored, because
  // GetProperties may run a handler that frees the item.
  CheckContent(item);
  if (read.Properties) {
    read.Alignment = read.Properties->Alignment()->Horz();
    read.FieldDisplayText = read.Properties->UsesFieldDisplayText(false);
  }
  return properties_.emplace(item, read).first->second;
}

// Gives the text as the view shows it: from the record or from the item's properties, then offered
// to the item's display-text event, which may replace it. The check after each stage comes before
// the item is used again.
String TcxGridCustomExport::GetCellText(TcxCustomGridRecord* record, TcxCustomGridTableItem* item) {
  // The properties' own text needs the item's field defaults (its display format) attached:
  // asking the item again attaches them.
  String text = ItemProperties(item).FieldDisplayText
                    ? record->GetDisplayText(item->Index())
                    : item->GetProperties()->ValueToDisplayText(record->GetValue(item->Index()), true, true);
  CheckContent(item);
  item->DoGetDisplayText(record, text);
  CheckContent(item);
  return text;
}

// The key for finding a style already registered for the same kind, owner and look. The font goes
// in by name, size, style and character set and not by address, so a font object that a handler
// alters between two cells leads to a different key. The flag keeps "no font" apart from a font
// with empty values.
TcxGridCustomExport::TStyleKey TcxGridCustomExport::StyleKey(Integer kind, const void* owner,
                                                             const TcxStyleParams& params, Integer extra) {
  TFont* font = params.Font;
  return TStyleKey{kind, owner, extra, params.Color, params.TextColor, font != nullptr, font ? font->Name() : String(),
                   font ? font->Size() : 0, font ? Byte(font->Style().ToMask()) : Byte(0),
                   font ? Integer(font->Charset()) : 0};
}

// ---------------------------------------------------------------------------------------------
// The table view exporter

TcxGridTableView* TcxGridTableViewExport::View() const { return static_cast<TcxGridTableView*>(gridView_); }

// A detail view is exported with a layout made for it and passed to the constructor; the top view
// has none passed and uses its own.
TcxGridTableViewInfo* TcxGridTableViewExport::TableViewInfo() const {
  return viewInfo_ ? static_cast<TcxGridTableViewInfo*>(viewInfo_) : View()->GetViewInfo();
}

void TcxGridTableViewExport::InitializeDefaultStyle() { provider_->SetDefaultStyle(DefaultCellStyle()); }

// Borders run left, top, right, bottom, so vertical lines set 0 and 2 and horizontal ones 1 and 3.
// With glHorizontal the widths become 0, 1, 0, 1. It overwrites the widths, so it has to come
// before any step that sets a border of its own.
void TcxGridTableViewExport::ApplyGridLines(TcxCacheCellStyle& style) const {
  TcxGridLines lines = View()->GetOptionsView()->GridLines();
  Integer horz = lines == glBoth || lines == glHorizontal ? 1 : 0;
  Integer vert = lines == glBoth || lines == glVertical ? 1 : 0;
  style.Borders[0].Width = style.Borders[2].Width = vert;
  style.Borders[1].Width = style.Borders[3].Width = horz;
}

// Decides whether the sheet has an expand-sign column between the group indents and the data. The
// column map and the first cell of record and footer lines both rely on this answer, so it must
// not change during an export.
bool TcxGridTableViewExport::HasDetails() const {
  TcxCustomDataController* dc = View()->DataController();
  return dc->HasRelations() && dc->RelationList()->RelationCount() > 0 && View()->Level() &&
         View()->Level()->VisibleCount() > 0;
}

bool TcxGridTableViewExport::PreviewVisible() const { return View()->Preview()->Active(); }

void TcxGridTableViewExport::ExpandRows() {
  TcxGridViewData* data = View()->GetViewData();
  View()->BeginUpdate();
  {
    // Ends the update on an exception too, which keeps the view from staying locked when an
    // expansion fails.
    Finally end{[&] { View()->EndUpdate(); }};
    if (SaveAll) {
      data->ExpandAll(true);
    } else {
      for (Integer i = 0; i < data->GetRowCount(); ++i) {
        TcxCustomGridRow* row = data->GetRow(i);
        if (!row->Selected() || !row->GetExpandable() || row->GetExpanded()) continue;
        Integer before = data->GetRowCount();
        row->ExpandRecord(true);
        // Steps over the rows the expansion inserted. If row 3 opens and four rows appear, i
        // becomes 7 and the loop goes on with row 8, the old row 4; the new rows are not expanded
        // in turn.
        i += data->GetRowCount() - before;
      }
    }
  }
  CheckContent();
}

// Works in two passes because items store column indexes: first the header edges and the indent
// edges go into the map, then the items are placed. Headers of 100 and 80 pixels with one grouping
// level and no details give columns of 16, 84 and 80; the first header spans two of them, the
// second one.
void TcxGridTableViewExport::BuildColumnMap() {
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  Integer count = header->GetItemViewInfoCount();
  std::vector<Integer> widths;
  Integer sum = 0;
  for (Integer i = 0; i < count; ++i) {
    TRect b = header->GetItemViewInfo(i)->Bounds;
    widths.push_back(b.Right - b.Left);
    sum += widths.back();
    map_.AddBoundary(sum);
  }
  if (View()->GetVisibleColumnCount() > 0) AddIndentBoundaries();
  Integer left = 0;
  for (Integer i = 0; i < count; ++i) {
    TcxGridColumn* column = header->GetItemViewInfo(i)->Column();
    map_.AddItem(left, 0, widths[size_t(i)], 1, column->Index(), column->Caption());
    left += widths[size_t(i)];
  }
}

void TcxGridTableViewExport::AddIndentBoundaries() {
  Integer indent = 0;
  for (int i = 0; i < View()->DataController()->Groups()->GroupingLevelCount(); ++i) {
    indent += cxGroupIndentWidth;
    map_.AddBoundary(indent);
  }
  // The sign column follows the last indent, so records on the deepest level find it at the index
  // equal to their level.
  if (HasDetails()) map_.AddBoundary(indent + GetExpandColumnWidth());
}

// Puts the selected rows of a grid-mode view on the export list by way of their record numbers,
// and leaves grid mode off; ExportGridToFile puts the mode back at the end. Rows are listed in the
// order of the selection, and a record number with no matching row is left out.
void TcxGridTableViewExport::CollectGridModeSelection() {
  // The cast relies on CollectSelectedRecords having tested the controller's class.
  auto* dc = static_cast<TcxGridDBDataController*>(View()->DataController());
  TDataSet* dataSet = dc->BoundDataSet();
  // The data set's record numbers of the selected rows: grid-mode record indexes point into
  // the grid-mode window and mean nothing once every record is loaded.
  std::vector<Integer> recNos;
  TBookmarkStr saved = dataSet->Bookmark();
  {
    // The data set's events may free it: kept whole, and left alone when freed.
    TInUse use(dataSet);
    // Declared after `use`, so it runs while the data set is still held and IsFreed can be asked.
    // An empty bookmark means there is no position to return to.
    Finally restore{[&] {
      if (!saved.empty() && !dataSet->IsFreed()) dataSet->SetBookmark(saved);
    }};
    std::vector<int> selected;
    for (int i = 0; i < dc->CountSelectedRows(); ++i) selected.push_back(i);
    for (int i : selected)
      if (dc->FocusSelectedRow(i)) recNos.push_back(dataSet->RecNo());
  }
  // The data set's events ran meanwhile; grid mode off loads the records anew.
  CheckFreed();
  dc->DataModeController()->SetGridMode(false);
  // Leaving grid mode changed the loaded records, so the note is taken anew; with the old one the
  // next check would report changed data.
  NoteContent();
  // Every record loaded in data set order: record index = record number - 1.
  TcxGridViewData* data = View()->GetViewData();
  for (Integer recNo : recNos)
    for (Integer i = 0; i < data->GetRowCount(); ++i)
      if (data->GetRow(i)->IsDataRecord() && data->GetRow(i)->RecordIndex() == recNo - 1) {
        // Record numbers count from 1 and record indexes from 0: record number 5 is looked up as
        // index 4.
        AddRecordToExport(i, true);
        break;
      }
}

namespace {

// A detail view shows selected rows (recursively through its expanded master rows).
bool DetailHasSelectedRows(TcxCustomGridView* view) {
  // Views other than table views answer False, and so does a null pointer, so a master row without
  // an active detail view needs no test of its own.
  auto* table = dynamic_cast<TcxGridTableView*>(view);
  if (!table) return false;
  TcxGridViewData* data = table->GetViewData();
  for (Integer i = 0; i < data->GetRowCount(); ++i) {
    TcxCustomGridRow* row = data->GetRow(i);
    if (row->Selected()) return true;
    auto* master = dynamic_cast<TcxGridMasterDataRow*>(row);
    if (master && master->GetExpanded() && DetailHasSelectedRows(master->GetActiveDetailGridView())) return true;
  }
  return false;
}

}  // namespace

// Lists the rows to export in view order: the selected rows, everything below them, and the group
// rows above them so that the result keeps its headings. An expanded master row that is not
// selected itself joins when its detail view has selected rows.
void TcxGridTableViewExport::CollectSelectedRecords() {
  if (View()->DataController()->IsGridMode() &&
      dynamic_cast<TcxGridDBDataController*>(View()->DataController())) {
    CollectGridModeSelection();
    return;
  }
  TcxGridViewData* data = View()->GetViewData();
  // While above 0, rows of at least this level belong to the last selected row and are taken with
  // it. A selected group on level 0 sets it to 1, so rows of level 1 and deeper follow until the
  // next row on level 0.
  Integer threshold = 0;
  std::vector<bool> added(size_t(data->GetRowCount()), false);
  auto add = [&](Integer i, bool detailsWhole) {
    // Several selected rows can share a parent group; the flag keeps that group from being listed
    // twice.
    if (added[size_t(i)]) return;
    added[size_t(i)] = true;
    AddRecordToExport(i, detailsWhole);
  };
  // The parent group rows of row a, outermost first.
  auto addParents = [&](Integer a) {
    std::vector<Integer> parents;
    Integer level = data->GetRow(a)->Level();
    // Walks upwards and takes the nearest row of a lower level, then looks for one lower still,
    // until level 0 is reached. From a record on level 2 this finds its level 1 group and then the
    // level 0 group.
    for (Integer i = a - 1; i >= 0 && level > 0; --i) {
      TcxCustomGridRow* row = data->GetRow(i);
      if (row->Level() < level) {
        parents.push_back(i);
        level = row->Level();
      }
    }
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) add(*it, true);
  };
  for (Integer i = 0; i < data->GetRowCount(); ++i) {
    TcxCustomGridRow* row = data->GetRow(i);
    if (threshold > 0) {
      if (row->Level() >= threshold) {
        add(i, true);
        continue;
      }
      // The selected row's branch has ended; the present row is still to be tested for itself
      // below.
      threshold = 0;
    }
    if (row->Selected()) {
      addParents(i);
      add(i, true);
      threshold = row->Level() + 1;
    } else if (auto* master = dynamic_cast<TcxGridMasterDataRow*>(row);
               master && master->GetExpanded() && DetailHasSelectedRows(master->GetActiveDetailGridView())) {
      addParents(i);
      // False makes the detail exporter run with SaveAll off, so just the selected rows of the
      // detail are exported.
      add(i, false);
    }
  }
}

Integer TcxGridTableViewExport::ExportedRowCount() const {
  return SaveAll ? View()->GetViewData()->GetRowCount() : RecordToExportCount();
}

Integer TcxGridTableViewExport::ExportedRowIndex(Integer i) const { return SaveAll ? i : RecordToExport(i); }

bool TcxGridTableViewExport::ExportedDetailsWhole(Integer i) const { return SaveAll || RecordDetailsWhole(i); }

// Must agree with what ExportRows writes, because the range is set from this number before the
// first row is written. A change to the lines of one method needs the same change in the other.
// With one line per record and no preview, a header, an expanded group with footer, three records
// and a view footer give 1 + 2 + 3 + 1 = 7.
Integer TcxGridTableViewExport::CalculateRowCount() {
  TcxGridTableOptionsView* options = View()->GetOptionsView();
  Integer count = options->Header() ? GetRecordLineCount() : 0;
  TcxGridViewData* data = View()->GetViewData();
  Integer preview = PreviewVisible() ? 1 : 0;
  for (Integer i = 0; i < ExportedRowCount(); ++i) {
    TcxCustomGridRow* row = data->GetRow(ExportedRowIndex(i));
    if (dynamic_cast<TcxGridGroupRow*>(row)) {
      ++count;
      // Group footers and the view's footer are left out of a selection, as in ExportRows.
      if (SaveAll && (options->GroupFooters() == gfAlwaysVisible ||
                      (options->GroupFooters() == gfVisibleWhenExpanded && row->GetExpanded())))
        count += GetRecordLineCount();
    } else if (dynamic_cast<TcxGridMasterDataRow*>(row)) {
      // An expanded master row takes one more sheet row, the one that holds its detail.
      count += GetRecordLineCount() + preview + (row->GetExpanded() ? 1 : 0);
    } else {
      count += GetRecordLineCount() + preview;
    }
  }
  if (SaveAll && options->Footer()) count += GetRecordLineCount();
  return count;
}

// The order matters: the selection decides the row count, the row count the range, and the
// provider wants its range before widths and cells. With no visible column, or an empty selection
// without header and footer, it returns with no range set.
void TcxGridTableViewExport::ExportCells() {
  InitializeDefaultStyle();
  if (!SaveAll) CollectSelectedRecords();
  if (View()->GetVisibleColumnCount() == 0) return;
  TcxGridTableOptionsView* options = View()->GetOptionsView();
  if (!SaveAll && RecordToExportCount() == 0 && !options->Header() && !options->Footer()) return;
  ColCount = map_.ColumnCount();
  RowCount = CalculateRowCount();
  if (ColCount > 0 && RowCount > 0) provider_->SetRange(ColCount, RowCount, false);
  for (Integer i = 0; i < ColCount; ++i) provider_->SetColumnWidth(i, map_.ColumnWidths(i));
  View()->HoldDataChanges([&] { ExportRows(0); });
}

// Expanding comes first so that the rows it opens are collected and counted. A detail exporter is
// run through this method and not through DoExport, as its cells go into the master's sheet.
void TcxGridTableViewExport::ExportContent() {
  TcxGridCustomExport::ExportContent();
  if (Expand) ExpandRows();
  BuildColumnMap();
  ExportCells();
}

// The top-level run: the content, then the sheet's right edge, then the commit, which comes last
// because it finishes the output.
void TcxGridTableViewExport::DoExport() {
  ExportContent();
  TcxGridLines lines = View()->GetOptionsView()->GridLines();
  // Cells in the last column may have been written without a right line; with vertical lines on
  // they get one here, so the sheet is closed on the right.
  if ((lines == glBoth || lines == glVertical) && ColCount > 0)
    for (Integer r = 0; r < RowCount; ++r) {
      const TcxCacheCellStyle* current = provider_->GetCellStyle(ColCount - 1, r);
      if (!current) continue;
      // The style record is shared by the cells that use its index, so a copy is changed and
      // registered as a style of its own.
      TcxCacheCellStyle style = *current;
      style.Borders[2].Width = 1;
      provider_->SetCellStyle(ColCount - 1, r, provider_->RegisterStyle(style));
    }
  // What the view reported when its records were no longer held may have run handlers too.
  CheckContent();
  provider_->Commit();
}

namespace {

// A view info of the view's own class laid out downwards from the first record in the bounds;
// with `guardCreation` a failure while creating it gives nullptr too, else only a failure
// while calculating it does.
TcxCustomGridTableViewInfo* MakeDetailViewInfo(TcxCustomGridView* view, const TRect& bounds, bool guardCreation) {
  // Owns the new object until its class is known; ownership then passes to `info`, so the object
  // is freed on each way out that gives nullptr.
  std::unique_ptr<TObject> made;
  try {
    made.reset(view->GetViewInfoClass()->Create(view));
  } catch (const Exception&) {
    if (!guardCreation) throw;
    return nullptr;
  }
  // A view info of another kind is freed with `made`.
  auto* typed = dynamic_cast<TcxCustomGridTableViewInfo*>(made.get());
  if (!typed) return nullptr;
  made.release();
  std::unique_ptr<TcxCustomGridTableViewInfo> info(typed);
  try {
    // These settings have to be in place before Calculate, which lays the view out from them.
    info->FirstRecordIndexOverride = 0;
    info->SetInternal(true);
    info->SetClientBounds(bounds);
    info->CreatePartViewInfos();
    info->Calculate();
  } catch (const Exception&) {
    return nullptr;
  }
  return info.release();
}

}  // namespace

TcxCustomGridTableViewInfo* TcxGridTableViewExport::CreateDetailViewInfo(TcxCustomGridView* view,
                                                                         const TRect& bounds) {
  // A chart has no table layout; ExportDetailLine goes on without one in that case.
  if (!view || dynamic_cast<TcxGridChartView*>(view)) return nullptr;
  return MakeDetailViewInfo(view, bounds, true);
}

TcxCustomGridTableViewInfo* TcxGridTableViewExport::CreateCardDetailViewInfo(TcxCustomGridView* view,
                                                                             const TRect& bounds) {
  if (!view) return nullptr;
  return MakeDetailViewInfo(view, bounds, false);
}

// Builds the style in layers: default look, grid lines, the editor's alignment, and the view
// parameters last so that colours and fonts from events and styles win over the defaults.
void TcxGridTableViewExport::GetContentStyle(TcxCustomGridRow* record, TcxGridColumn* column,
                                             TcxCacheCellStyle& style) {
  style = DefaultCellStyle();
  ApplyGridLines(style);
  const TItemProperties& properties = ItemProperties(column);
  if (properties.Properties) style.AlignText = MapAlignment(properties.Alignment);
  TcxStyleParams params;
  column->GetStyles()->GetContentParams(record, params);
  CheckContent();
  ViewParamsToStyle(params, style);
}

// With a preview column the parameters and the alignment come from that column; without one the
// view's preview style applies, aligned left. The blue font is a starting value that the
// parameters are applied over.
void TcxGridTableViewExport::GetPreviewStyle(TcxCustomGridRow* record, TcxCacheCellStyle& style) {
  style = DefaultCellStyle();
  style.FontColor = ExportColor(clBlue);
  ApplyGridLines(style);
  TcxGridColumn* column = View()->Preview()->Column();
  style.AlignText = column ? MapAlignment(ItemProperties(column).Alignment) : Byte(catLeft);
  TcxStyleParams params;
  if (column)
    View()->GetStyles()->GetContentParams(record, column, params);
  else
    View()->GetStyles()->GetPreviewParams(record, nullptr, params);
  CheckContent();
  ViewParamsToStyle(params, style);
}

void TcxGridTableViewExport::ExportIndents(Integer row, Integer count) {
  TcxGridLines lines = View()->GetOptionsView()->GridLines();
  bool horz = lines == glBoth || lines == glHorizontal;
  for (Integer col = 0; col < count; ++col) {
    TcxStyleParams params;
    View()->GetStyles()->GetGroupParams(nullptr, col, params);
    CheckContent();
    // The column number is passed as the key's owner pointer and is never followed; it merely
    // gives each indent level its own cached styles.
    provider_->SetCellStyle(col, row, CachedStyle(skIndent, reinterpret_cast<const void*>(intptr_t(col)), params, [&] {
      TcxCacheCellStyle style = IndentStyle();
      if (!horz) style.Borders[0].Width = style.Borders[2].Width = 0;
      ViewParamsToStyle(params, style);
      return style;
    }));
  }
}

void TcxGridTableViewExport::ExportExpandSign(Integer col, Integer row, bool expanded) {
  // The sign's look depends on nothing but the kind, so empty parameters and no owner are enough
  // as a key.
  provider_->SetCellStyle(col, row, CachedStyle(skSign, nullptr, TcxStyleParams(), [] {
    TcxCacheCellStyle sign = ButtonFaceStyle();
    sign.AlignText = catCenter;
    return sign;
  }));
  provider_->SetCellDataString(col, row, expanded ? "-" : "+");
  provider_->SetColumnWidth(col, cxExpandSignWidth);
}

// Fills the value in native format and the text otherwise, leaving the other one empty. A column
// without a footer summary leaves both empty, which ExportLineCell reads as an empty footer cell.
void TcxGridTableViewExport::GetFooterTextAndValue(TcxGridColumn* column, String& text, Variant& value) {
  text.clear();
  value = Variant();
  TcxDataSummary* summary = View()->DataController()->Summary();
  const int i = summary->FooterSummaryItems()->IndexOfItemLink(column);
  if (i < 0) return;
  if (UseNativeFormat)
    value = summary->FooterSummaryValueAt(i);
  else
    text = summary->FooterSummaryDisplayText(i);
}

void TcxGridTableViewExport::GetGroupFooterTextAndValue(TcxGridColumn* column, Integer rowIndex, Integer level,
                                                        String& text, Variant& value) {
  text.clear();
  value = Variant();
  TcxDataSummary* summary = View()->DataController()->Summary();
  int index = summary->IndexOfGroupFooterItem(level, column);
  if (index < 0) {
    // Null marks a column without a summary. ExportLineCell tests group footers for Null alone, so
    // an unassigned value, as left in text mode, does not count as missing.
    value = Null();
    return;
  }
  if (UseNativeFormat)
    value = summary->GroupSummaryValueAt(rowIndex, level, index);
  else
    text = summary->GroupSummaryDisplayTextAt(rowIndex, level, index);
}

// Writes one header, record or footer line from the first line of the column map. Header and view
// footer use the items' own columns and spans; for records and group footers the first cell is
// moved right to make room for indents and the expand sign.
void TcxGridTableViewExport::ExportRecordLines(Integer row, Integer rowIndex, Integer level, Integer kind) {
  TcxGridTableOptionsView* options = View()->GetOptionsView();
  TcxCustomGridRow* record = kind == lkRecord || kind == lkGroupFooter ? View()->GetViewData()->GetRow(rowIndex)
                                                                       : nullptr;
  Integer details = HasDetails() ? 1 : 0;
  Integer groups = View()->DataController()->Groups()->GroupingLevelCount();
  bool office11 = options->GroupRowStyle() == grsOffice11;
  // The first cell's column and span and the indents before it.
  Integer firstCol = 0, firstSpan = 0, indents = 0;
  if (kind == lkRecord) {
    // With one grouping level and details, a record on level 1 has its indent in column 0, the
    // sign in column 1 and its first cell in column 2.
    firstCol = level + details;
    firstSpan = 1;
    if (office11 && level > 0) {
      // In this style the first cell starts one column earlier and is one wider, so its right edge
      // stays where it was: column 2 with span 1 becomes column 1 with span 2.
      --firstCol;
      firstSpan = 2;
    }
    indents = level;
  } else if (kind == lkGroupFooter) {
    if (options->GroupFooters() == gfVisibleWhenExpanded) {
      // The footer starts beside its group's indent and ends at the right edge of the first data
      // column. With two grouping levels and no details, level 0 gives column 1 with span 2, and
      // level 1 gives column 2 with span 1.
      firstCol = level + 1;
      firstSpan = groups - level;
      if (office11 && level + 1 == groups) {
        firstCol = level;
        ++firstSpan;
      }
      indents = level + 1;
    } else {
      // Here the footer starts on the group's own level: with two grouping levels and no details,
      // level 0 gives column 0 with span 3.
      firstCol = level;
      firstSpan = groups - level + 1;
      indents = level;
    }
    firstSpan += details;
  }
  // Indents are written before the cells, because in the Office 11 style the first cell begins on
  // the last indent column and has to replace it.
  ExportIndents(row, indents);
  TcxGridExportTableMapLine* line = map_.Lines(0);
  for (Integer j = 0; j < line->Count(); ++j) {
    TcxGridExportTableMapItem item = line->GetItem(j);
    Integer col = item.Col, span = item.ColCount;
    if (kind == lkRecord || kind == lkGroupFooter) {
      // The first item's header covers the indent columns as well; the items after it need a
      // single column.
      span = 1;
      if (j == 0) {
        col = firstCol;
        span = firstSpan;
      }
    }
    ExportLineCell(col, row, 1, span, kind, View()->GetColumn(item.ItemIndex), item.Text, record, rowIndex, level);
  }
}

TcxCacheCellStyle TcxGridTableViewExport::ButtonFaceCellStyle() { return ButtonFaceStyle(); }

// Writes one cell of a header, record or footer line: it finds the style and the content by kind,
// then sets the style with its span before the data. `record` is null for the header and the
// view's footer, and `caption` is used by the header alone.
void TcxGridTableViewExport::ExportLineCell(Integer col, Integer row, Integer lines, Integer span, Integer kind,
                                            TcxGridColumn* column, const String& caption, TcxCustomGridRow* record,
                                            Integer rowIndex, Integer level) {
  // A handler may have freed the column while another cell was written (the view was checked
  // after that handler).
  CheckItem(column);
  TcxCacheCellStyle style;
  Integer styleIndex = -1;
  String text;
  Variant value;
  switch (kind) {
    case lkHeader: {
      style = ButtonFaceStyle();
      style.AlignText = MapAlignment(column->HeaderAlignmentHorz());
      TcxStyleParams params;
      View()->GetStyles()->GetHeaderParams(column, params);
      CheckContent(column);
      ViewParamsToStyle(params, style);
      text = caption;
      break;
    }
    case lkRecord: {
      // The column's parameters for this record (its event, its style, then the view's), as
      // the grid paints the cell: they key the cache, so a record given another style by an
      // event gets a style of its own.
      TcxStyleParams params;
      column->GetStyles()->GetContentParams(record, params);
      CheckContent(column);
      // The full style is built just when the key is new. The index that comes back is registered
      // already, so the registration after the switch is skipped.
      styleIndex = CachedStyle(lkRecord, column, params, [&] {
        GetContentStyle(record, column, style);
        return style;
      });
      if (!UseNativeFormat)
        text = GetCellText(record, column);
      else if (IsNativeValueProperties(ItemProperties(column).Properties))
        value = record->GetValue(column->Index());
      else
        value = Variant(GetCellText(record, column));
      break;
    }
    default: {
      if (kind == lkFooter)
        GetFooterTextAndValue(column, text, value);
      else
        GetGroupFooterTextAndValue(column, rowIndex, level, text, value);
      CheckContent(column);
      // A missing summary takes the view's footer style, while a cell with content takes the
      // column's style and footer alignment. In the view's footer an unassigned value also counts
      // as missing.
      bool empty = text.empty() && (kind == lkFooter ? VarIsEmpty(value) || VarIsNull(value) : VarIsNull(value));
      style = ButtonFaceStyle();
      TcxStyleParams params;
      if (empty) {
        View()->GetStyles()->GetFooterParams(record, nullptr, level, params);
      } else {
        style.AlignText = MapAlignment(column->GetFooterAlignmentHorz());
        column->GetStyles()->GetFooterParams(record, level, params);
      }
      CheckContent(column);
      ViewParamsToStyle(params, style);
      break;
    }
  }
  if (styleIndex < 0) styleIndex = provider_->RegisterStyle(style);
  provider_->SetCellStyleEx(col, row, lines, span, styleIndex);
  // Headers have no value, so they are written as text in native format too.
  if (kind != lkHeader && UseNativeFormat)
    provider_->SetCellValue(col, row, value);
  else
    provider_->SetCellDataString(col, row, text);
}

// Writes the preview across the rest of the row and moves `row` on by one; with the preview off it
// does neither. This matches the one row per record that CalculateRowCount adds.
void TcxGridTableViewExport::ExportPreviewLine(Integer& row, TcxCustomGridRow* record, bool master) {
  if (!PreviewVisible()) return;
  Integer level = record->Level();
  bool office11 = View()->GetOptionsView()->GroupRowStyle() == grsOffice11 && level > 0;
  // A master's preview starts one column further right, past the sign column. For level 1 that is
  // column 2 against column 1 for a plain record; the Office 11 style takes one off both.
  Integer col = (master ? level + 1 : level) - (office11 ? 1 : 0);
  TcxCacheCellStyle style;
  GetPreviewStyle(record, style);
  if (master && col > 0) {
    // The column just left of a master's preview, where the record line has its sign, gets the
    // record's content look, and the indents stop before it.
    ExportIndents(row, col - 1);
    TcxCacheCellStyle content = DefaultCellStyle();
    ApplyGridLines(content);
    TcxStyleParams params;
    View()->GetStyles()->GetContentParams(record, nullptr, params);
    CheckContent();
    ViewParamsToStyle(params, content);
    provider_->SetCellStyle(col - 1, row, provider_->RegisterStyle(content));
  } else if (!master) {
    ExportIndents(row, col);
  }
  if (col < ColCount) {
    provider_->SetCellStyleEx(col, row, 1, ColCount - col, provider_->RegisterStyle(style));
    provider_->SetCellDataString(col, row, GetCellText(record, View()->Preview()->Column()));
  }
  ++row;
}

// Writes the row below an expanded master: indents, a cell under the sign, and one wide cell that
// takes the detail view's sheet. The styles are set first, so the row still looks right when the
// detail can't be added.
void TcxGridTableViewExport::ExportDetailLine(Integer row, Integer rowIndex, Integer column, bool detailsWhole) {
  auto* master = static_cast<TcxGridMasterDataRow*>(View()->GetViewData()->GetRow(rowIndex));
  ExportIndents(row, column);
  TcxCacheCellStyle content = DefaultCellStyle();
  ApplyGridLines(content);
  TcxStyleParams params;
  View()->GetStyles()->GetContentParams(master, nullptr, params);
  CheckContent();
  ViewParamsToStyle(params, content);
  Integer contentIndex = provider_->RegisterStyle(content);
  provider_->SetCellStyle(column, row, contentIndex);
  if (column + 1 >= ColCount) return;
  provider_->SetCellStyleEx(column + 1, row, 1, ColCount - column - 1, contentIndex);
  // A provider that can't hold a sheet inside a cell gets the styled empty row and no detail.
  auto* cache = dynamic_cast<IcxCellInternalCache*>(provider_.get());
  if (!cache) return;
  TcxCustomGridView* detail = master->GetActiveDetailGridView();
  if (!detail) return;
  try {
    // The detail is laid out within the master's client area.
    TRect bounds = TableViewInfo()->ClientBounds();
    std::unique_ptr<TcxCustomGridTableViewInfo> info(dynamic_cast<TcxGridCardView*>(detail)
                                                         ? CreateCardDetailViewInfo(detail, bounds)
                                                         : CreateDetailViewInfo(detail, bounds));
    // A chart is exported without a layout of its own.
    if (!info && !dynamic_cast<TcxGridChartView*>(detail)) return;
    // Made with the master's file name, so both share one style manager while they live. It is
    // declared after `info` and thus destroyed before the layout it uses.
    std::unique_ptr<TcxGridCustomExport> exporter =
        CreateGridViewExport(detail, fileName_, exportType_, grid_, info.get());
    // Takes the detail whole, or just its selected rows when the master was listed for their sake.
    exporter->SaveAll = detailsWhole;
    exporter->Expand = Expand;
    exporter->UseNativeFormat = UseNativeFormat;
    exporter->RunChecked([&] { exporter->ExportContent(); });
    if (auto detailCache = std::dynamic_pointer_cast<IcxCellInternalCache>(exporter->ProviderRef()))
      cache->SetCellCache(column + 1, row, detailCache);
  } catch (const EcxExportData&) {
  } catch (const EcxGridExport&) {
  }
  // The detail's handlers may have freed or changed this view too.
  CheckContent();
}

// Writes the sheet from `row` downwards. Group footers have to wait until the rows of their group
// are written, so they are kept on a stack and written when a group of the same or a higher rank
// begins, or at the end.
void TcxGridTableViewExport::ExportRows(Integer row) {
  Integer first = row;
  TcxGridTableOptionsView* options = View()->GetOptionsView();
  if (options->Header()) {
    ExportRecordLines(row, 0, 0, lkHeader);
    row += GetRecordLineCount();
  }
  // Pending group footers as {level, row index}, innermost on top.
  std::vector<std::pair<Integer, Integer>> footers;
  auto flush = [&](size_t count) {
    for (; count > 0 && !footers.empty(); --count) {
      auto [level, index] = footers.back();
      footers.pop_back();
      ExportRecordLines(row, index, level, lkGroupFooter);
      row += GetRecordLineCount();
    }
  };
  TcxGridViewData* data = View()->GetViewData();
  bool alwaysExpanded = View()->DataController()->GetOptions().Contains(dcoGroupsAlwaysExpanded);
  bool office11 = options->GroupRowStyle() == grsOffice11;
  for (Integer i = 0; i < ExportedRowCount(); ++i) {
    Integer rowIndex = ExportedRowIndex(i);
    TcxCustomGridRow* record = data->GetRow(rowIndex);
    Integer level = record->Level();
    if (auto* group = dynamic_cast<TcxGridGroupRow*>(record)) {
      // The stack holds at most one footer for each open level, so a new group on level n closes
      // those beyond the first n. With footers of levels 0 and 1 waiting, a group on level 1
      // writes one of them and a group on level 0 writes both, the inner one first.
      if (SaveAll && Integer(footers.size()) > level) flush(footers.size() - size_t(level));
      bool expanded = group->GetExpanded();
      ExportExpandSign(level, row, expanded);
      ExportIndents(row, level);
      TcxStyleParams params;
      View()->GetStyles()->GetGroupParams(group, level, params);
      CheckContent();
      Integer style = CachedStyle(skGroup, reinterpret_cast<const void*>(intptr_t(level)), params, [&] {
        TcxCacheCellStyle s = ButtonFaceStyle();
        s.AlignText = catLeft;
        ApplyGridLines(s);
        ViewParamsToStyle(params, s);
        return s;
      });
      // With groups always expanded no sign is needed, so the text cell starts on the sign's
      // column and replaces what was written there.
      Integer col = alwaysExpanded ? level : level + 1;
      if (col < ColCount) {
        provider_->SetCellStyleEx(col, row, 1, ColCount - col, style);
        String text = group->GetGroupText();
        CheckContent();
        if (TcxGridColumn* grouped = group->GetGroupedColumn()) {
          grouped->DoGetDisplayText(group, text);
          CheckContent(grouped);
        }
        provider_->SetCellDataString(col, row, text);
      }
      ++row;
      if (SaveAll && (options->GroupFooters() == gfAlwaysVisible ||
                      (options->GroupFooters() == gfVisibleWhenExpanded && expanded)))
        footers.emplace_back(level, rowIndex);
    } else if (auto* master = dynamic_cast<TcxGridMasterDataRow*>(record)) {
      bool expanded = master->GetExpanded();
      if (View()->Preview()->Place() == ppTop) ExportPreviewLine(row, record, true);
      ExportRecordLines(row, rowIndex, level, lkRecord);
      // One column to the left in the Office 11 style, in step with the first cell
      // ExportRecordLines places.
      Integer sign = level - (office11 && level > 0 ? 1 : 0);
      // Has to follow the record line: in the Office 11 style that line's indents also cover this
      // column and would overwrite the sign.
      ExportExpandSign(sign, row, expanded);
      ExportIndents(row, sign);
      row += GetRecordLineCount();
      // The record line may have remade the rows: read the row again.
      record = data->GetRow(rowIndex);
      if (View()->Preview()->Place() == ppBottom) ExportPreviewLine(row, record, true);
      if (expanded) {
        ExportDetailLine(row, rowIndex, sign, ExportedDetailsWhole(i));
        ++row;
      }
    } else {
      if (View()->Preview()->Place() == ppTop) ExportPreviewLine(row, record, false);
      ExportRecordLines(row, rowIndex, level, lkRecord);
      row += GetRecordLineCount();
      // The record line may have remade the rows: read the row again.
      record = data->GetRow(rowIndex);
      if (View()->Preview()->Place() == ppBottom) ExportPreviewLine(row, record, false);
    }
  }
  // The groups still open after the last row get their footers here, before the view's own footer.
  flush(footers.size());
  if (SaveAll && options->Footer()) {
    ExportRecordLines(row, 0, 0, lkFooter);
    row += GetRecordLineCount();
  }
  // The bottom frame of the last row.
  if (row > first) {
    Integer last = row - 1;
    for (Integer i = 0; i < map_.Lines(0)->Count(); ++i) {
      const TcxCacheCellStyle* current = provider_->GetCellStyle(i, last);
      if (!current) continue;
      if (current->Borders[3].Width != 0) break;
      TcxCacheCellStyle style = *current;
      // The record behind `current` is shared by other cells, so the bottom line goes into a copy
      // with its own index.
      style.Borders[3].Width = 1;
      provider_->SetCellStyle(i, last, provider_->RegisterStyle(style));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Entry points

namespace {

// The view to export: the grid's focused view on its active level.
TcxCustomGridView* ExportedView(TcxCustomGrid* grid) {
  if (!grid->ActiveLevel()) throw EcxGridExport(cxGetResString(scxActiveGridLevelDoesNotExist));
  TcxCustomGridView* view = grid->FocusedView();
  if (!view) throw EcxGridExport(cxGetResString(scxGridViewDoesNotExist));
  return view;
}

}  // namespace

// Picks the exporter by the view's class. The exporter keeps the layout as a plain pointer, so the
// caller must keep `viewInfo` alive as long as the exporter; null means the view's own layout.
std::unique_ptr<TcxGridCustomExport> CreateGridViewExport(TcxCustomGridView* view, const String& fileName,
                                                          Integer exportType, TcxCustomGrid* grid,
                                                          TcxCustomGridTableViewInfo* viewInfo) {
  // The banded view derives from the table view: asked first.
  if (dynamic_cast<TcxGridBandedTableView*>(view))
    return std::make_unique<TcxGridBandedTableViewExport>(fileName, exportType, view, grid, viewInfo);
  if (dynamic_cast<TcxGridTableView*>(view))
    return std::make_unique<TcxGridTableViewExport>(fileName, exportType, view, grid, viewInfo);
  if (dynamic_cast<TcxGridCardView*>(view))
    return std::make_unique<TcxGridCardViewExport>(fileName, exportType, view, grid, viewInfo);
  if (dynamic_cast<TcxGridChartView*>(view))
    return std::make_unique<TcxGridChartViewExport>(fileName, exportType, view, grid, viewInfo);
  return std::make_unique<TcxGridCustomExport>(fileName, exportType, view, grid, viewInfo);
}

// Exports the grid's focused view. A null grid ends it silently, while a grid without an active
// level or a focused view raises EcxGridExport. `fileExt` is given without its dot: "htm" turns
// "a.html" into "a.htm".
void ExportGridToFile(String fileName, Integer exportType, TcxCustomGrid* grid, bool expand, bool saveAll,
                      bool useNativeFormat, const String& separator, const String& beginString,
                      const String& endString, const String& fileExt) {
  InitializeCxExportGrid4Link();
  if (!grid) return;
  if (!fileExt.empty()) fileName = ChangeFileExt(fileName, "." + fileExt);
  TcxCustomGridView* view = ExportedView(grid);
  std::unique_ptr<TcxGridCustomExport> exporter = CreateGridViewExport(view, fileName, exportType, grid, nullptr);
  exporter->Expand = expand;
  exporter->SaveAll = saveAll;
  exporter->UseNativeFormat = useNativeFormat;
  exporter->Separators = {separator, beginString, endString};
  // The text writers create their file when they commit.
  auto run = [&] {
    try {
      exporter->RunChecked([&] { exporter->DoExport(); });
    } catch (const EFCreateError&) {
      throw EcxGridExport(cxGetResString(scxCantCreateExportOutputFile));
    }
  };
  if (auto* dc = dynamic_cast<TcxGridDBDataController*>(view->DataController())) {
    TcxDBDataModeController* mode = dc->DataModeController();
    // Kept before anything switches the mode, because both the lines below and
    // CollectGridModeSelection may turn it off.
    bool gridMode = mode->GridMode();
    {
      // A view freed by a handler during the export is left alone.
      Finally restore{[&] {
        if (!view->IsFreed()) mode->SetGridMode(gridMode);
      }};
      // Grid mode loads a window of the records, so saving everything needs it off before the rows
      // are expanded and counted. For a selection it stays on until CollectGridModeSelection has
      // read the record numbers.
      if (!gridMode || saveAll) mode->SetGridMode(false);
      run();
    }
  } else {
    run();
  }
}

// Exports display texts rather than native values and passes empty separators, which play no part
// in HTML.
void ExportGridToHtml(const String& fileName, TcxCustomGrid* grid, bool expand, bool saveAll, const String& fileExt) {
  ExportGridToFile(fileName, cxExportToHtml, grid, expand, saveAll, false, "", "", "", fileExt);
}

void InitializeCxExportGrid4Link() { InitializeCxExportPivotGridLink(); }

}  // namespace korvan
