// The banded table view exporter.
#include "export/internal/cxExportGridBanded.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "gridviews/cxGridBandedTableView.h"
#include "gridviews/cxGridBandedTableViewInfo.h"
#include "gridviews/cxGridRows.h"

namespace korvan {

// Lays out a banded table view on a sheet and writes its band headers, backgrounds and record
// lines. BuildColumnMap must come first: it turns the pixel widths of bands and column headers
// into sheet columns and fills map_, bandColumns_ and bandMap_, which the other methods read.
// ExportCells then fixes ColCount and RowCount, writes the band headers and the background below
// them, and hands over to ExportRows. ExportRecordLines writes one block of lines (header, record,
// group footer or footer) by painting a background, placing the cells over it and drawing borders
// last.
KORVAN_IMPLEMENT_CLASS(TcxGridExportBandMap)
KORVAN_IMPLEMENT_CLASS(TcxGridBandedTableViewExport)

namespace {

// Pixels reserved per grouping level when deciding whether the first band has room for the group
// indents.
constexpr Integer kBandedGroupIndentWidth = 16;
// Kinds of cached styles besides the line kinds.
constexpr Integer skBandContent = 20, skBandFooter = 21, skBandBackground = 22;

// Works on its by-value copy, so the style passed in stays as it was. Backgrounds start without
// borders because ExportRecordLines later switches on just the sides that a cell needs.
TcxCacheCellStyle NoBorderStyle(TcxCacheCellStyle style) {
  for (TcxCellBorders& border : style.Borders) border.Width = 0;
  return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The band map

void TcxGridExportBandMap::AddItem(Integer col, Integer row, Integer colCount, Integer rowCount, const String& text,
                                   TcxGridBand* band) {
  // Skipping a null band before either push keeps items_ and bands_ the same length, so one index
  // serves both.
  if (!band) return;
  items_.push_back(TcxGridExportBandMapItem{col, row, colCount, rowCount, text});
  bands_.push_back(band);
}

// Returns -1 for a band not added yet; BuildColumnMap uses that to tell which parents and children
// are still to come.
Integer TcxGridExportBandMap::IndexOfBand(const TcxGridBand* band) const {
  auto it = std::find(bands_.begin(), bands_.end(), band);
  return it == bands_.end() ? -1 : Integer(it - bands_.begin());
}

void TcxGridExportBandMap::Clear() {
  items_.clear();
  bands_.clear();
}

// ---------------------------------------------------------------------------------------------
// The exporter

TcxGridBandedTableView* TcxGridBandedTableViewExport::BandedView() const {
  return static_cast<TcxGridBandedTableView*>(gridView_);
}

TcxGridBandsViewInfo* TcxGridBandedTableViewExport::BandsViewInfo() const {
  // The cast is unchecked: it relies on the table view info of a banded view holding a banded
  // header.
  return static_cast<TcxGridBandedHeaderViewInfo*>(TableViewInfo()->HeaderViewInfo())->GetBandsViewInfo();
}

Integer TcxGridBandedTableViewExport::BandHeaderRowCount() const { return BandsViewInfo()->GetBandHeaderRowCount(); }

Integer TcxGridBandedTableViewExport::GetRecordLineCount() {
  return static_cast<TcxGridBandedHeaderViewInfo*>(TableViewInfo()->HeaderViewInfo())->GetLineCount();
}

// Layout code must take widths from here rather than from the band, since the first band may have
// been widened for indents. A negative firstBandWidth_ means no override.
Integer TcxGridBandedTableViewExport::BandExportWidth(Integer bottomIndex) const {
  if (bottomIndex == 0 && firstBandWidth_ >= 0) return firstBandWidth_;
  return BandsViewInfo()->GetBottomBandViewInfo(bottomIndex)->GetContentWidth();
}

// Runs in passes because positions can be turned into columns only once the boundaries are in the
// map. bandColumns_ is appended to without being reset, so it is expected to be empty on entry.
void TcxGridBandedTableViewExport::BuildColumnMap() {
  TcxGridBandsViewInfo* bands = BandsViewInfo();
  Integer count = bands->GetBottomBandViewInfoCount();
  Integer groups = View()->DataController()->Groups()->GroupingLevelCount();
  // The headers of a band in their band rows, each with its row and width.
  auto walkHeaders = [&](TcxGridBandViewInfo* band, Integer left, auto&& visit) {
    // Holds one running x position per visible band row, so headers in the same row follow each
    // other while each row starts again at the band's left edge. The minimum of one entry keeps
    // the clamp below valid for a band without visible rows.
    std::vector<Integer> positions(size_t(std::max<Integer>(band->GetBand()->Rows()->VisibleCount(), 1)), left);
    for (Integer h = 0; h < band->GetColumnHeaderViewInfoCount(); ++h) {
      TcxGridBandedColumnHeaderViewInfo* header = band->GetColumnHeaderViewInfo(h);
      auto* column = static_cast<TcxGridBandedColumn*>(header->Column());
      Integer row = std::clamp<Integer>(column->Position()->GetVisibleRowIndex(), 0, Integer(positions.size()) - 1);
      Integer width = header->Bounds.Right - header->Bounds.Left;
      visit(column, row, positions[size_t(row)], width);
      positions[size_t(row)] += width;
    }
  };
  // 1. Column boundaries.
  Integer left = 0;
  for (Integer i = 0; i < count; ++i) {
    TcxGridBandViewInfo* band = bands->GetBottomBandViewInfo(i);
    walkHeaders(band, left, [&](TcxGridBandedColumn*, Integer, Integer pos, Integer width) {
      map_.AddBoundary(pos + width);
    });
    // Widens a first band that the indents would fill completely. With 3 grouping levels and a
    // content width of 40, 48 >= 40 holds, so the width becomes 64 with details or 49 without; the
    // extra leaves a column beyond the group indents.
    if (i == 0 && kBandedGroupIndentWidth * groups >= band->GetContentWidth())
      firstBandWidth_ = kBandedGroupIndentWidth * groups + (HasDetails() ? kBandedGroupIndentWidth : 1);
    left += BandExportWidth(i);
    // The band's own right edge is added as well, since its headers may end before it.
    map_.AddBoundary(left);
  }
  if (count > 0 && View()->GetVisibleColumnCount() > 0) AddIndentBoundaries();
  // 2. Column header lines (map line R: band row R of every band) and the band line.
  left = 0;
  Integer headerRows = BandHeaderRowCount();
  std::vector<Integer> spans;
  for (Integer i = 0; i < count; ++i) {
    TcxGridBandViewInfo* band = bands->GetBottomBandViewInfo(i);
    walkHeaders(band, left, [&](TcxGridBandedColumn* column, Integer row, Integer pos, Integer width) {
      map_.AddItem(pos, row, width, column->Position()->LineCount(), column->Index(), column->Caption());
    });
    Integer bandLeft = left, bandWidth = BandExportWidth(i);
    left += bandWidth;
    // Rewrites both arguments in place, from a pixel position and width to a first column and
    // column count. That is why left is advanced beforehand from the untouched width.
    map_.PositionToColumns(bandLeft, bandWidth);
    bandColumns_.emplace_back(bandLeft, bandWidth);
    // A bottom band reaches down to the last band row, however shallow it is. With 3 header rows,
    // a level 0 band spans 3 rows and a level 2 band spans 1.
    spans.push_back(std::max<Integer>(headerRows - band->GetBand()->GetLevel(), 1));
  }
  // 3. The band map: the bottom bands, then each parent once all its children are in.
  bandMap_.Clear();
  for (Integer i = 0; i < count; ++i) {
    TcxGridBand* band = bands->GetBottomBandViewInfo(i)->GetBand();
    // Row counts upwards from the lowest band row and names the top row of the item, hence the
    // span minus one.
    bandMap_.AddItem(bandColumns_[size_t(i)].first, spans[size_t(i)] - 1, bandColumns_[size_t(i)].second,
                     spans[size_t(i)], band->Caption(), band);
  }
  for (Integer i = 0; i < count; ++i) {
    for (TcxGridBand* parent = bands->GetBottomBandViewInfo(i)->GetBand()->ParentBand(); parent;
         parent = parent->ParentBand()) {
      // A parent already in the map was added from another child, and the walk that added it has
      // also tried its ancestors.
      if (bandMap_.IndexOfBand(parent) >= 0 || parent->GetVisibleChildBandCount() == 0) break;
      Integer colCount = 0;
      bool complete = true;
      for (Integer c = 0; c < parent->GetVisibleChildBandCount() && complete; ++c) {
        Integer index = bandMap_.IndexOfBand(parent->GetVisibleChildBand(c));
        // One missing child stops the climb; the parent is tried again from a later bottom band,
        // when its column count can be summed in full.
        complete = index >= 0;
        if (complete) colCount += bandMap_.GetItem(index).ColCount;
      }
      if (!complete) break;
      const TcxGridExportBandMapItem& first = bandMap_.GetItem(bandMap_.IndexOfBand(parent->GetVisibleChildBand(0)));
      // The parent sits one row above its first child and is as wide as its children together. The
      // numbers are passed by value, so the growth of the item list inside AddItem does not affect
      // them.
      bandMap_.AddItem(first.Col, first.Row + 1, colCount, 1, parent->Caption(), parent);
    }
  }
}

// A negative cachedRowCount_ means not counted yet. Once stored, the total is returned unchanged,
// even if the band header option changes later.
Integer TcxGridBandedTableViewExport::CalculateRowCount() {
  if (cachedRowCount_ < 0)
    cachedRowCount_ = (BandedView()->GetOptionsView()->BandHeaders() ? BandHeaderRowCount() : 0) +
                      TcxGridTableViewExport::CalculateRowCount();
  return cachedRowCount_;
}

// Ranges are half-open: a band stored as (3, 2) owns columns 3 and 4. Callers must handle null for
// a column outside the bottom bands.
TcxGridBand* TcxGridBandedTableViewExport::BandOfColumn(Integer col) const {
  for (size_t i = 0; i < bandColumns_.size(); ++i)
    if (col >= bandColumns_[i].first && col < bandColumns_[i].first + bandColumns_[i].second)
      return BandsViewInfo()->GetBottomBandViewInfo(Integer(i))->GetBand();
  return nullptr;
}

// Gives the last column of a band wherever another band or bandless space follows. Bands (0, 3)
// and (3, 2) yield just column 2; the sheet's last column is not included. The list is built once
// from ColCount, so the first call must come after ColCount is set.
const std::vector<Integer>& TcxGridBandedTableViewExport::BandEdges() {
  if (bandEdgesDone_) return bandEdges_;
  bandEdgesDone_ = true;
  auto bandIndex = [&](Integer col) {
    for (size_t i = 0; i < bandColumns_.size(); ++i)
      if (col >= bandColumns_[i].first && col < bandColumns_[i].first + bandColumns_[i].second) return Integer(i);
    // Columns outside the bands rank after the last band, so that band's right side counts as an
    // edge when such columns follow it.
    return Integer(bandColumns_.size());
  };
  for (Integer c = 1; c < ColCount; ++c)
    if (bandIndex(c - 1) < bandIndex(c)) bandEdges_.push_back(c - 1);
  return bandEdges_;
}

void TcxGridBandedTableViewExport::ExportBandHeaders(Integer rows) {
  for (Integer i = 0; i < bandMap_.Count(); ++i) {
    const TcxGridExportBandMapItem& item = bandMap_.GetItem(i);
    TcxGridBand* band = bandMap_.GetBand(i);
    TcxCacheCellStyle style = ButtonFaceCellStyle();
    style.AlignText = MapAlignment(band->HeaderAlignmentHorz());
    TcxStyleParams params;
    band->Styles()->GetHeaderParams(params);
    CheckContent(band);
    ViewParamsToStyle(params, style);
    // Turns the bottom-up row into a sheet row. With 3 band rows, an item with Row 1 and a span of
    // 2 starts at sheet row 1 and covers rows 1 and 2.
    Integer row = rows - item.Row - 1;
    provider_->SetCellStyleEx(item.Col, row, item.RowCount, item.ColCount, provider_->RegisterStyle(style));
    provider_->SetCellDataString(item.Col, row, item.Text);
  }
}

void TcxGridBandedTableViewExport::ExportColumnHeaderBackground(Integer row) {
  for (Integer col = 0; col < ColCount; ++col) {
    TcxGridBand* band = BandOfColumn(col);
    if (!band) continue;
    TcxStyleParams params;
    band->Styles()->GetBackgroundParams(params);
    CheckContent(band);
    Integer style = CachedStyle(skBandBackground, band, params, [&] {
      TcxCacheCellStyle s = NoBorderStyle(ButtonFaceCellStyle());
      ViewParamsToStyle(params, s);
      // Background cells carry no text, so dropping the font style keeps it from making otherwise
      // equal styles differ.
      s.FontStyle = 0;
      return s;
    });
    for (Integer r = row; r < row + GetRecordLineCount(); ++r) provider_->SetCellStyle(col, r, style);
  }
}

void TcxGridBandedTableViewExport::ExportCells() {
  InitializeDefaultStyle();
  if (!SaveAll) CollectSelectedRecords();
  TcxGridBandedTableOptionsView* options = BandedView()->GetOptionsView();
  if (BandedView()->Bands()->GetBottomBandCount() == 0 || bandColumns_.empty()) return;
  // An empty selection still produces a sheet if the column headers or the footer are shown.
  if (!SaveAll && RecordToExportCount() == 0 && !options->Header() && !options->Footer()) return;
  ColCount = map_.ColumnCount();
  bool items = View()->GetVisibleColumnCount() > 0;
  RowCount = items ? CalculateRowCount() : 1;
  if (ColCount > 0 && RowCount > 0) provider_->SetRange(ColCount, RowCount, false);
  for (Integer i = 0; i < ColCount; ++i) provider_->SetColumnWidth(i, map_.ColumnWidths(i));
  Integer row = 0;
  if (options->BandHeaders()) {
    row = BandHeaderRowCount();
    ExportBandHeaders(row);
  }
  if (!items) return;
  // Under the column headers each band shows its background where it has no header.
  if (options->Header()) ExportColumnHeaderBackground(row);
  // Called for its side effect: the edges are computed now that ColCount is final, before the rows
  // are written.
  BandEdges();
  View()->HoldDataChanges([&] { ExportRows(row); });
}

// row is the first sheet row of the block and rowIndex the grid row it belongs to. For the header
// and footer kinds record stays null, so the style lookups get no row.
void TcxGridBandedTableViewExport::ExportRecordLines(Integer row, Integer rowIndex, Integer level, Integer kind) {
  TcxGridTableOptionsView* options = View()->GetOptionsView();
  TcxCustomGridRow* record = kind == lkRecord || kind == lkGroupFooter ? View()->GetViewData()->GetRow(rowIndex)
                                                                       : nullptr;
  Integer lines = GetRecordLineCount();
  Integer details = HasDetails() ? 1 : 0;
  Integer groups = View()->DataController()->Groups()->GroupingLevelCount();
  bool office11 = options->GroupRowStyle() == grsOffice11;
  bool whenExpanded = options->GroupFooters() == gfVisibleWhenExpanded;
  TcxGridBand* firstBand = BandsViewInfo()->GetBottomBandViewInfo(0)->GetBand();

  // 1. Background of the block.
  if (kind != lkHeader)
    for (Integer col = 0; col < ColCount; ++col) {
      TcxGridBand* band = BandOfColumn(col);
      TcxStyleParams params;
      Integer style;
      if (kind == lkRecord) {
        // Record blocks leave columns without a band unpainted, whereas footer blocks paint the
        // full width.
        if (!band) continue;
        band->Styles()->GetContentParams(record, nullptr, params);
        CheckContent(band);
        style = CachedStyle(skBandContent, band, params, [&] {
          TcxCacheCellStyle s = NoBorderStyle(DefaultCellStyle());
          ViewParamsToStyle(params, s);
          s.FontStyle = 0;
          return s;
        });
      } else {
        View()->GetStyles()->GetFooterParams(record, nullptr, level, params);
        CheckContent();
        style = CachedStyle(skBandFooter, nullptr, params, [&] {
          TcxCacheCellStyle s = NoBorderStyle(ButtonFaceCellStyle());
          ViewParamsToStyle(params, s);
          s.FontStyle = 0;
          return s;
        });
      }
      for (Integer r = row; r < row + lines; ++r) provider_->SetCellStyle(col, r, style);
    }

  // 2. The cells, line by line; each band stacks its lines below the ones it used already.
  std::map<TcxGridBand*, Integer> used;
  Integer indents = 0;
  for (Integer l = 0; l < map_.LineCount(); ++l) {
    TcxGridExportTableMapLine* line = map_.Lines(l);
    TcxGridBand* previous = nullptr;
    Integer start = row;
    for (Integer j = 0; j < line->Count(); ++j) {
      TcxGridExportTableMapItem item = line->GetItem(j);
      TcxGridBand* band = BandOfColumn(item.Col);
      // The start is taken once per band and map line, so neighbouring cells stay aligned although
      // used grows between them. If two cells of a band take 1 and 2 lines, both start at the same
      // row and the band's next map line starts 2 rows lower.
      if (j == 0 || band != previous) start = row + used[band];
      previous = band;
      // Clips a cell to the block: with 2 lines and a start one row down, a cell of 3 lines gets
      // 1. A cell starting below the block is skipped.
      Integer lineCount = std::min(item.LineCount, row + lines - start);
      if (lineCount <= 0) continue;
      Integer col = item.Col, span = item.ColCount, itemIndents = -1;
      bool first = j == 0 && band == firstBand;
      if (first && kind == lkRecord) {
        // The leading cell makes room for its indents. At level 2 with details it starts in column
        // 3 with 2 indents; the Office 11 style moves it back to column 2 with 1 indent.
        col = level + details;
        itemIndents = level;
        if (office11 && level > 0) {
          --col;
          --itemIndents;
        }
      } else if (first && kind == lkGroupFooter) {
        col = level;
        itemIndents = level;
        if (whenExpanded) {
          // Footers shown when expanded sit one column further in, except at the deepest grouping
          // level in the Office 11 style, where they stay at their level.
          col = itemIndents = level + 1;
          if (office11 && level + 1 == groups) col = itemIndents = level;
        }
      }
      if (itemIndents >= 0) {
        // Keeps the cell's right edge where the map put it: an item over columns 0 to 4 moved to
        // column 2 spans 3. At least one column remains.
        span = std::max<Integer>(item.Col + item.ColCount - col, 1);
        for (Integer r = start; r < start + lineCount; ++r) ExportIndents(r, itemIndents);
        indents = std::max(indents, itemIndents);
      }
      ExportLineCell(col, start, lineCount, span, kind, View()->GetColumn(item.ItemIndex), item.Text, record,
                     rowIndex, level);
      used[band] = std::max(used[band], start - row + lineCount);
    }
  }

  // 3. Borders: band edges with vertical grid lines, the block's top and bottom.
  if (kind == lkHeader) return;
  TcxGridLines gridLines = options->GridLines();
  bool vert = kind == lkRecord && (gridLines == glBoth || gridLines == glVertical);
  bool horz = kind != lkRecord || gridLines == glBoth || gridLines == glHorizontal;
  // For records the borders start after the widest indent written above, leaving the indent cells
  // as ExportIndents made them.
  Integer from = kind == lkFooter ? 0 : kind == lkGroupFooter ? (whenExpanded ? level + 1 : level) : indents;
  const std::vector<Integer>& edges = BandEdges();
  auto isEdge = [&](Integer c) { return std::find(edges.begin(), edges.end(), c) != edges.end(); };
  for (Integer col = from; col < ColCount; ++col)
    for (Integer r = row; r < row + lines; ++r) {
      const TcxCacheCellStyle* current = provider_->GetCellStyle(col, r);
      if (!current) continue;
      // Edits a copy, because a registered style can be shared by many cells.
      TcxCacheCellStyle style = *current;
      // Both neighbours of a band edge draw the line: for an edge at column 2, column 2 gets a
      // right border and column 3 a left one.
      if (vert && isEdge(col)) style.Borders[2].Width = 1;
      if (vert && isEdge(col - 1)) style.Borders[0].Width = 1;
      if (horz && r == row) style.Borders[1].Width = 1;
      if (horz && r == row + lines - 1) style.Borders[3].Width = 1;
      // Registers a style only for cells whose borders really changed.
      if (std::memcmp(&style, current, sizeof(style)) != 0)
        provider_->SetCellStyle(col, r, provider_->RegisterStyle(style));
    }
}

}  // namespace korvan
