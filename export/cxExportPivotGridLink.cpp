// The pivot grid export link: the export layout of the grid becomes a sheet whose columns and
// rows lie between the distinct edges of the exported cells.
#include "export/cxExportPivotGridLink.h"

#include <algorithm>
#include <memory>

#include "data/cxCustomData.h"
#include "export/cxHtmlXmlTxtExport.h"
#include "export/cxXLSExport.h"
#include "pivotgrid/cxCustomPivotGrid.h"
#include "pivotgrid/cxPivotGridDataBuilder.h"
#include "pivotgrid/cxPivotGridViewData.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "rtl/Finally.h"
#include "vcl/Graphics.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxPivotGridExportCell)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridExportHelper)
KORVAN_IMPLEMENT_CLASS(TcxPivotGridMapsInfo)

namespace {

// The default style with the font and colours of resolved view parameters.
TcxCacheCellStyle StyleOfParams(const TcxStyleParams& params) {
  // Starts from the default style, so whatever the view parameters leave alone keeps its default.
  TcxCacheCellStyle style = DefaultCellStyle();
  cxViewParamsToStyle(params, style);
  style.BrushStyle = cbsSolid;
  // Has to follow cxViewParamsToStyle, which sets BrushBkColor; copied earlier, the foreground
  // would keep the default style's colour instead of the cell's.
  style.BrushFgColor = style.BrushBkColor;
  return style;
}

// The value of one cell side. Without a line it is {1, 0, 0}, the same that the helper's
// constructor gives every side of the default style, and the colour is dropped.
TcxCellBorders Border(bool line, Integer color) {
  return line ? TcxCellBorders{0, 1, color} : TcxCellBorders{1, 0, 0};
}

}  // namespace

void cxViewParamsToStyle(const TcxStyleParams& params, TcxCacheCellStyle& style) {
  // Without a font the name, style, size and charset already in the style stay; the two colours
  // are set either way.
  if (TFont* font = params.Font) {
    cxSetStyleFontName(style, font->Name());
    TFontStyles fs = font->Style();
    // The flags are built anew, not added to the old ones: a bold italic font gives cfsBold |
    // cfsItalic and clears an underline set before.
    style.FontStyle = Byte((fs.Contains(fsBold) ? cfsBold : 0) | (fs.Contains(fsItalic) ? cfsItalic : 0) |
                           (fs.Contains(fsUnderline) ? cfsUnderline : 0) | (fs.Contains(fsStrikeOut) ? cfsStrikeOut : 0));
    style.FontSize = font->Size();
    style.FontCharset = Integer(font->Charset());
  }
  style.FontColor = ExportColor(params.TextColor);
  style.BrushBkColor = ExportColor(params.Color);
}

TcxExportedContent cxExportedContent(TcxCustomDataController* dc, Integer items) {
  TcxExportedContent c;
  c.Items = items;
  // Without a data controller both counts stay 0, so two such results differ only by their number
  // of items.
  if (!dc) return c;
  if (TcxDataStorage* storage = dc->Storage()) c.Stamp = storage->ChangeStamp();
  c.Generation = dc->DataGeneration();
  return c;
}

// The check runs only when the work raised. If the check raises too, its error leaves in place of
// the first one; if it returns, the bare throw passes on the original exception with its own type.
// Work that succeeds is not checked here, which is why DoExport checks for itself before it
// commits.
void cxRunExportChecked(const std::function<void()>& work, const std::function<void()>& check) {
  try {
    work();
  } catch (...) {
    check();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// The helper

TcxPivotGridExportHelper::TcxPivotGridExportHelper(TcxCustomPivotGrid* pivotGrid, const String& fileName,
                                                   Integer exportType)
    : inUse_(pivotGrid, TInUse::kWithContents), pivotGrid_(pivotGrid) {
  provider_ = std::dynamic_pointer_cast<IcxExportProvider>(TcxExport::Provider(exportType, fileName));
  TcxStyleParams params;
  pivotGrid_->Styles()->GetBackgroundParams(params);
  TcxCacheCellStyle style = StyleOfParams(params);
  // The default style is the grid's background without borders; lines come only from the cell
  // styles made in CellStyle.
  for (TcxCellBorders& b : style.Borders) b = TcxCellBorders{1, 0, 0};
  provider_->SetDefaultStyle(style);
}

TcxPivotGridExportHelper::~TcxPivotGridExportHelper() = default;

TcxPivotGridMapsInfo* TcxPivotGridExportHelper::CreateMapsInfo(TcxPivotGridExportController* controller) {
  return new TcxPivotGridMapsInfo(this, controller);
}

void TcxPivotGridExportHelper::NoteContent() {
  // On the first call this tests only for a freed grid. On a later call it also compares with the
  // earlier note, so a change made in between raises instead of becoming the new reference.
  CheckContent();
  content_ = cxExportedContent(pivotGrid_->DataController(), pivotGrid_->FieldCount());
  noted_ = true;
}

void TcxPivotGridExportHelper::CheckContent() const {
  // Tested first, because the comparison below reads the grid's data controller and fields.
  if (pivotGrid_->IsFreed()) throw EcxExportData(cxGetResString(scxExportedGridFreed));
  // Before NoteContent: only whether the grid is there.
  if (!noted_) return;
  // A freed field leaves the grid's list at once (WithdrawField): the count tells.
  if (cxExportedContent(pivotGrid_->DataController(), pivotGrid_->FieldCount()) != content_)
    throw EcxExportData(cxGetResString(scxExportedDataChanged));
}

void TcxPivotGridExportHelper::DoExport() {
  // Declared first, freed last: the maps go before the controller restores the grid.
  auto controller = std::make_unique<TcxPivotGridExportController>(pivotGrid_);
  // Saving the state carried out pending changes (a build, with its handlers).
  NoteContent();
  // Expanding has to come before CreateMapsInfo: the maps' constructor calculates the layout, and
  // groups expanded after that would be missing from it.
  controller->ExpandColumns(Expand);
  controller->ExpandRows(Expand);
  std::unique_ptr<TcxPivotGridMapsInfo> maps(CreateMapsInfo(controller.get()));
  // Declared after the maps, so it runs before they are freed, also when a step raises: MapsInfo()
  // never answers a freed object.
  Finally forget{[&] { mapsInfo_ = nullptr; }};
  mapsInfo_ = maps.get();
  maps->BuildMaps();
  maps->WriteMaps();
  // The last check inside WriteMaps follows a data cell's calculation; this one catches a change
  // made after it, while nothing is committed yet.
  CheckContent();
  provider_->Commit();
}

// ---------------------------------------------------------------------------------------------
// The maps

TcxPivotGridMapsInfo::TcxPivotGridMapsInfo(TcxPivotGridExportHelper* helper, TcxPivotGridExportController* controller)
    : helper_(helper), controller_(controller) {
  // The maps keep pointers to the cells of this layout and do not own them, so the controller has
  // to outlive the maps.
  viewInfo_ = controller_->CalculateViewInfo();
  // The layout ran the fields' handlers.
  helper_->CheckContent();
  gridLines_ = helper_->PivotGrid()->OptionsView()->GridLines();
}

std::vector<TcxPivotGridCells*> TcxPivotGridMapsInfo::ExportedLists() const {
  return {&viewInfo_->ColumnHeaders, &viewInfo_->FieldHeaders, &viewInfo_->RowHeaders, &viewInfo_->DataCells};
}

bool TcxPivotGridMapsInfo::IsExported(const TcxPivotGridCustomCellViewInfo* cell) {
  // A cell without area would be written over its neighbour's cell.
  return cell->Bounds.Right > cell->Bounds.Left && cell->Bounds.Bottom > cell->Bounds.Top;
}

// Each exported cell gives two x and two y edges, and neighbours share theirs. Cells from 0 to 50
// and from 50 to 120 give 0, 50, 50, 120, which becomes 0, 50, 120: three edges, two sheet
// columns. Old contents of xs and ys are dropped.
void TcxPivotGridMapsInfo::CollectEdges(const std::vector<TcxPivotGridCells*>& lists, std::vector<Integer>& xs,
                                        std::vector<Integer>& ys) {
  xs.clear();
  ys.clear();
  size_t count = 0;
  for (TcxPivotGridCells* list : lists) count += size_t(list->Count());
  xs.reserve(2 * count);
  ys.reserve(2 * count);
  for (TcxPivotGridCells* list : lists)
    for (TcxPivotGridCustomCellViewInfo* cell : list->List()) {
      if (!IsExported(cell)) continue;
      xs.push_back(cell->Bounds.Left);
      xs.push_back(cell->Bounds.Right);
      ys.push_back(cell->Bounds.Top);
      ys.push_back(cell->Bounds.Bottom);
    }
  // One sort of all the edges instead of a search of the list for each.
  for (std::vector<Integer>* edges : {&xs, &ys}) {
    // std::unique removes only equal neighbours, so the sort has to come first; EdgeIndex needs
    // the sorted order as well.
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
}

Integer TcxPivotGridMapsInfo::EdgeIndex(const std::vector<Integer>& edges, Integer value) {
  // A binary search: in {0, 50, 120} the edge 50 gives 1 and 120 gives 2. A value that is not in
  // the list would give the index of the next larger edge without any error, so callers pass only
  // collected edges.
  return Integer(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
}

// Header cells keep their own horizontal alignment, with left for anything but right and centre;
// all other cells are right-aligned. Borders come from the grid-line setting alone, not from the
// cell.
TcxCacheCellStyle TcxPivotGridMapsInfo::CellStyle(TcxPivotGridCustomCellViewInfo* cell) const {
  TcxCacheCellStyle style = StyleOfParams(cell->ViewParams);
  if (auto* header = dynamic_cast<TcxPivotGridHeaderCellViewInfo*>(cell)) {
    switch (header->AlignHorz) {
      case taRightJustify: style.AlignText = catRight; break;
      case taCenter: style.AlignText = catCenter; break;
      default: style.AlignText = catLeft; break;
    }
  } else {
    style.AlignText = catRight;
  }
  bool vert = gridLines_ == pglVert || gridLines_ == pglBoth;
  bool horz = gridLines_ == pglHorz || gridLines_ == pglBoth;
  // Sides 0 and 2 follow the vertical lines, sides 1 and 3 the horizontal ones; with pglVert only
  // 0 and 2 get a line.
  style.Borders[0] = style.Borders[2] = Border(vert, BorderColor);
  style.Borders[1] = style.Borders[3] = Border(horz, BorderColor);
  return style;
}

void TcxPivotGridMapsInfo::BuildMaps() {
  std::vector<TcxPivotGridCells*> lists = ExportedLists();
  // All edges have to be collected before the first index is taken, since an edge inserted later
  // would shift the indexes behind it.
  CollectEdges(lists, xs_, ys_);
  IcxExportProvider* provider = helper_->Provider();
  for (TcxPivotGridCells* list : lists)
    for (TcxPivotGridCustomCellViewInfo* cell : list->List()) {
      // The same test as in CollectEdges, so every edge looked up below is in the lists.
      if (!IsExported(cell)) continue;
      auto* exportCell = new TcxPivotGridExportCell;
      // Added to the owning list before it is filled, so the cell is freed with the maps if
      // registering its style raises.
      cells_.Add(exportCell);
      exportCell->ViewInfo = cell;
      exportCell->StyleIndex = provider->RegisterStyle(CellStyle(cell));
      exportCell->Left = EdgeIndex(xs_, cell->Bounds.Left);
      exportCell->Right = EdgeIndex(xs_, cell->Bounds.Right);
      exportCell->Top = EdgeIndex(ys_, cell->Bounds.Top);
      exportCell->Bottom = EdgeIndex(ys_, cell->Bounds.Bottom);
    }
}

void TcxPivotGridMapsInfo::WriteMaps() {
  if (xs_.empty() || ys_.empty()) return;
  IcxExportProvider* provider = helper_->Provider();
  // One column or row fewer than edges, as each lies between two neighbouring edges. With x edges
  // 0, 50, 120 there are two columns, 50 and 70 wide. A gap between cells gets its own column or
  // row too.
  provider->SetRange(Integer(xs_.size()) - 1, Integer(ys_.size()) - 1, false);
  for (size_t i = 0; i + 1 < xs_.size(); ++i) provider->SetColumnWidth(Integer(i), xs_[i + 1] - xs_[i]);
  for (size_t i = 0; i + 1 < ys_.size(); ++i) provider->SetRowHeight(Integer(i), ys_[i + 1] - ys_[i]);
  for (int i = 0; i < cells_.Count(); ++i) {
    TcxPivotGridExportCell* c = cells_[i];
    if (auto* data = dynamic_cast<TcxPivotGridDataCellViewInfo*>(c->ViewInfo)) {
      // The value and text of a data cell are computed when it is first shown.
      if (!data->Calculated) {
        data->Calculate();
        // Its summaries' and display-text handlers ran: the cells are read only as they were.
        helper_->CheckContent();
        // Set only after the check, so a calculation that stopped the export does not leave the
        // cell marked as done.
        data->Calculated = true;
      }
      if (helper_->UseNativeFormat)
        provider->SetCellValue(c->Left, c->Top, data->Value());
      else
        provider->SetCellDataString(c->Left, c->Top, data->DisplayText);
    } else {
      provider->SetCellDataString(c->Left, c->Top, c->ViewInfo->DisplayText);
    }
    // The value or text went to the top left sheet cell only; the style covers the whole range,
    // with the height before the width. A cell with Left 0, Right 2, Top 1 and Bottom 2 passes 1
    // row and 2 columns.
    provider->SetCellStyleEx(c->Left, c->Top, c->Bottom - c->Top, c->Right - c->Left, c->StyleIndex);
  }
}

// ---------------------------------------------------------------------------------------------
// Entry points

void ExportPivotGridToFile(String fileName, TcxCustomPivotGrid* pivotGrid, Integer exportType, bool expand,
                           bool useNativeFormat, const std::vector<String>& separators, const String& fileExt) {
  // Comes before the helper is made, because its constructor already asks the engine for a
  // provider of the export type.
  InitializeCxExportPivotGridLink();
  if (!pivotGrid) return;
  // The extension is given without its dot: "htm" turns "report.html" into "report.htm". An empty
  // one leaves the file name as it is.
  if (!fileExt.empty()) fileName = ChangeFileExt(fileName, "." + fileExt);
  TcxPivotGridExportHelper helper(pivotGrid, fileName, exportType);
  helper.Expand = expand;
  helper.UseNativeFormat = useNativeFormat;
  // A provider without IcxExportSeparators ignores the separators silently.
  if (auto* target = dynamic_cast<IcxExportSeparators*>(helper.Provider()))
    for (const String& s : separators) target->AddSeparator(s);
  // The helper is declared outside both functions, so it still holds the grid when the check runs
  // after a failure.
  cxRunExportChecked([&] { helper.DoExport(); }, [&] { helper.CheckContent(); });
}

void ExportPivotGridToHtml(const String& fileName, TcxCustomPivotGrid* pivotGrid, bool expand, const String& fileExt) {
  ExportPivotGridToFile(fileName, pivotGrid, cxExportToHtml, expand, false, {}, fileExt);
}

void InitializeCxExportPivotGridLink() {
  InitUnit("cxExportPivotGridLink", [] {
    InitializeCxHtmlXmlTxtExport();
    InitializeCxXLSExport();
    // ColorToRGB resolves system colour constants to plain RGB values, which a file needs because
    // it has no system colours to look up.
    cxExportInit(&LoadReplaceableResString, [](Integer color) { return Integer(ColorToRGB(TColor(color))); }, true);
  });
}

}  // namespace korvan
