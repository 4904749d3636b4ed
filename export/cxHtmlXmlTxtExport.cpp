/*
 * Holds a grid of cells in memory and writes it as an HTML page, as XML with an XSLT stylesheet,
 * or as plain text. A caller sizes the grid with SetRange, fills in data, styles and merges by
 * column and row, then calls Commit. Values are kept as raw bytes with a type tag and become text
 * only on output. Cells name their styles by index in a style manager, so the HTML and XML writers
 * register the extra styles they need before listing the styles, and write the cells last. A cell
 * can also hold another cache, which writes itself into the same stream at that cell's place.
 */
#include "export/cxHtmlXmlTxtExport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "rtl/Finally.h"
#include "vcl/Graphics.h"

namespace korvan {

namespace {

constexpr std::string_view CRLF = "\r\n";

// The longest Int64 takes 20 characters with its sign, so 24 bytes always suffice. to_chars writes
// no terminating zero, which is why the length comes from the end pointer it returns.
void AppendInt(String& out, Int64 value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  out.append(buf, size_t(r.ptr - buf));
}

// The lowest byte is red, then green, then blue: 0x336699 gives "rgb(153,102,51)". Bits above the
// lowest 24 are dropped by the masks.
void AppendRGB(String& out, Integer color) {
  out += "rgb(";
  AppendInt(out, color & 0xFF);
  out += ',';
  AppendInt(out, (color >> 8) & 0xFF);
  out += ',';
  AppendInt(out, (color >> 16) & 0xFF);
  out += ')';
}

// "<", ">", "&" and the double quote as entities; with `lineBreaks`, CR LF and a lone LF as
// "<BR>" (a lone CR stays).
void AppendHtmlText(String& out, std::string_view s, bool lineBreaks) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (lineBreaks && i + 1 < s.size() && s[i + 1] == '\n') {
          out += "<BR>";
          // Steps over the LF of the pair, which would otherwise add a second "<BR>" on the next
          // pass: "a", CR, LF, "b" becomes "a<BR>b".
          ++i;
        } else {
          out += c;
        }
        break;
      case '\n':
        if (lineBreaks) out += "<BR>";
        else out += c;
        break;
      default: out += c;
    }
  }
}

// An alignment outside the three known values gives an empty string, so the attribute is still
// written but names nothing.
const char* HtmlAlign(Byte align) {
  switch (align) {
    case catLeft: return "LEFT";
    case catCenter: return "CENTER";
    case catRight: return "RIGHT";
    default: return "";
  }
}

// The bytes are copied out because the string buffer need not be aligned for a double. The copy is
// limited to the bytes present, and where the data is shorter the rest of the value stays zero.
double ItemDouble(const TcxCacheItem& item) {
  double v = 0;
  std::memcpy(&v, item.Data.data(), std::min(sizeof(v), item.Data.size()));
  return v;
}

Integer ItemInteger(const TcxCacheItem& item) {
  Integer v = 0;
  std::memcpy(&v, item.Data.data(), std::min(sizeof(v), item.Data.size()));
  return v;
}

// Two bytes make one UTF-16 unit, so an odd last byte is dropped: 5 bytes give 2 units. This
// reverses SetCellDataWideString, which stores twice as many bytes as the text has units.
String ItemWideText(const TcxCacheItem& item) {
  WideString w(item.Data.size() / 2, u'\0');
  std::memcpy(w.data(), item.Data.data(), w.size() * 2);
  return UTF8Encode(w);
}

}  // namespace

// Reads the raw bytes according to the type tag, so the tag must match what SetCellData stored.
// Pictures and cells without data give an empty string; the writers deal with those themselves.
String CacheItemText(const TcxCacheItem& item) {
  switch (item.DataType) {
    case cdtString: return item.Data;
    case cdtWideString: return ItemWideText(item);
    case cdtDouble: return FloatToStr(ItemDouble(item));
    case cdtInteger: return IntToStr(ItemInteger(item));
    default: return {};
  }
}

// ---------------------------------------------------------------------------------------------
// The cell cache

TcxCustomHtmlXmlTXTExportProvider::TcxCustomHtmlXmlTXTExportProvider(const String& fileName)
    : TcxCustomExportProvider(fileName), defaultStyle_(DefaultCellStyle()) {
  // Fetched by export file name and given back with Release in the destructor. The style indexes
  // kept in the cells have meaning only within this manager.
  styleManager_ = TcxExportStyleManager::GetInstance(fileName);
  cxExportTextProviderCreated();
}

TcxCustomHtmlXmlTXTExportProvider::~TcxCustomHtmlXmlTXTExportProvider() {
  // The cells and nested caches go first, while this provider still holds its style manager;
  // Release comes last.
  ClearCache();
  cxExportTextProviderDestroyed();
  styleManager_->Release();
}

// shrink_to_fit gives the cell memory back, which clear alone does not do. With both counts at
// zero CheckCell rejects every position, so SetRange has to be called before cells are used again.
void TcxCustomHtmlXmlTXTExportProvider::ClearCache() {
  cells_.clear();
  cells_.shrink_to_fit();
  nestedCaches_.clear();
  widths_.clear();
  heights_.clear();
  colCount_ = rowCount_ = 0;
}

// Guards the methods that take a cell position, and runs before Item is used to reach the cell.
// Valid positions run from 0 to the count less one.
void TcxCustomHtmlXmlTXTExportProvider::CheckCell(Integer col, Integer row) const {
  if (col < 0 || col >= colCount_) cxExportError(scxInvalidColumnIndex, col);
  if (row < 0 || row >= rowCount_) cxExportError(scxInvalidRowIndex, row);
}

// Only the upper end is checked, because a negative index is allowed and stands for the default
// style.
void TcxCustomHtmlXmlTXTExportProvider::CheckStyleIndex(Integer styleIndex) const {
  if (styleIndex >= styleManager_->GetStyleCount()) cxExportError(scxInvalidStyleIndex, styleIndex);
}

// Gives null for a cell without a nested cache and also for a slot that RemoveCellCache has
// emptied, so callers test the pointer and not just CacheIndex.
IcxCellInternalCache* TcxCustomHtmlXmlTXTExportProvider::CellCache(const TcxCacheItem& item) const {
  if (item.CacheIndex < 0 || size_t(item.CacheIndex) >= nestedCaches_.size()) return nullptr;
  return nestedCaches_[size_t(item.CacheIndex)].get();
}

// The default style lives in this provider and not in the style manager, so it has no index of its
// own; a negative StyleIndex selects it.
const TcxCacheCellStyle& TcxCustomHtmlXmlTXTExportProvider::CellStyle(const TcxCacheItem& item) const {
  return item.StyleIndex < 0 ? defaultStyle_ : *styleManager_->GetStyle(item.StyleIndex);
}

// Starts a new grid: earlier cells, nested caches, column widths and row heights are all
// discarded, so this comes before any cell is filled. Styles already registered stay in the
// manager.
void TcxCustomHtmlXmlTXTExportProvider::SetRange(Integer colCount, Integer rowCount, bool visibleGrid) {
  if (colCount < 1 || rowCount < 1) cxExportError(scxInvalidColumnRowCount);
  // The factors are widened before they are multiplied, so a large grid does not overflow Integer.
  cells_.assign(size_t(colCount) * size_t(rowCount), TcxCacheItem{});
  nestedCaches_.clear();
  colCount_ = colCount;
  rowCount_ = rowCount;
  widths_.assign(size_t(colCount), 0);
  heights_.assign(size_t(rowCount), 0);
  // The grid lines are the borders of the default style, so they show only on cells that use it.
  // Calling SetDefaultStyle afterwards replaces these widths along with the rest of the style.
  for (TcxCellBorders& b : defaultStyle_.Borders) b.Width = visibleGrid ? 1 : 0;
}

void TcxCustomHtmlXmlTXTExportProvider::SetColumnWidth(Integer col, Integer width) {
  if (col < 0 || col >= colCount_) cxExportError(scxInvalidColumnIndex, col);
  if (width < 0) cxExportError(scxIllegalWidth);
  widths_[size_t(col)] = width;
}

void TcxCustomHtmlXmlTXTExportProvider::SetRowHeight(Integer row, Integer height) {
  if (row < 0 || row >= rowCount_) cxExportError(scxInvalidRowIndex, row);
  if (height < 0) cxExportError(scxIllegalHeight);
  heights_[size_t(row)] = height;
}

Integer TcxCustomHtmlXmlTXTExportProvider::GetColumnWidth(Integer col) const {
  if (col < 0 || col >= colCount_) cxExportError(scxInvalidColumnIndex, col);
  return widths_[size_t(col)];
}

Integer TcxCustomHtmlXmlTXTExportProvider::GetRowHeight(Integer row) const {
  if (row < 0 || row >= rowCount_) cxExportError(scxInvalidRowIndex, row);
  return heights_[size_t(row)];
}

// A merged cell is as wide as the columns it spans. With widths 50, 80 and 20, a cell at column 1
// spanning two columns gives 80 + 20 = 100. A column whose width was not set counts as 0.
Integer TcxCustomHtmlXmlTXTExportProvider::GetCellWidth(Integer col, Integer row) const {
  CheckCell(col, row);
  const TcxCacheItem& item = Item(col, row);
  if (!item.IsUnion) return widths_[size_t(col)];
  Integer sum = 0;
  for (Integer c = col; c < col + item.UnionColumnCount && c < colCount_; ++c) sum += widths_[size_t(c)];
  return sum;
}

TcxCacheItem TcxCustomHtmlXmlTXTExportProvider::GetCacheItem(Integer col, Integer row) const {
  CheckCell(col, row);
  return Item(col, row);
}

// Hands out the bytes as stored, not display text: a number comes back in its binary form. The
// result is false when the cell has no bytes, and data is then empty.
bool TcxCustomHtmlXmlTXTExportProvider::GetCellData(Integer col, Integer row, String& data) const {
  CheckCell(col, row);
  data = Item(col, row).Data;
  return !data.empty();
}

void TcxCustomHtmlXmlTXTExportProvider::SetDefaultStyle(const TcxCacheCellStyle& style) { defaultStyle_ = style; }

Integer TcxCustomHtmlXmlTXTExportProvider::RegisterStyle(const TcxCacheCellStyle& style) {
  // The manager is handed a copy, so whatever it does with its argument leaves the caller's style
  // as it was.
  TcxCacheCellStyle copy = style;
  return styleManager_->RegisterStyle(copy);
}

const TcxCacheCellStyle* TcxCustomHtmlXmlTXTExportProvider::GetStyle(Integer styleIndex) {
  if (styleIndex < 0) return &defaultStyle_;
  return styleManager_->GetStyle(styleIndex);
}

const TcxCacheCellStyle* TcxCustomHtmlXmlTXTExportProvider::GetCellStyle(Integer col, Integer row) {
  CheckCell(col, row);
  return &CellStyle(Item(col, row));
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellStyle(Integer col, Integer row, Integer styleIndex) {
  CheckCell(col, row);
  CheckStyleIndex(styleIndex);
  // Negative indexes are all stored as -1, the single mark for the default style.
  Item(col, row).StyleIndex = styleIndex < 0 ? -1 : styleIndex;
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellStyle(Integer col, Integer row, Integer exampleCol, Integer exampleRow) {
  CheckCell(col, row);
  CheckCell(exampleCol, exampleRow);
  // Both cells end up naming the same style. The index was accepted when it was stored, so only
  // the two positions need checking.
  Item(col, row).StyleIndex = Item(exampleCol, exampleRow).StyleIndex;
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellStyle(Integer col, Integer row, const TcxCacheCellStyle& style) {
  CheckCell(col, row);
  Item(col, row).StyleIndex = RegisterStyle(style);
}

// The style goes to the top left cell only. It is set first, so an invalid style index is reported
// before any cell is merged.
void TcxCustomHtmlXmlTXTExportProvider::SetCellStyleEx(Integer col, Integer row, Integer height, Integer width,
                                                       Integer styleIndex) {
  SetCellStyle(col, row, styleIndex);
  SetCellUnion(col, row, height, width);
}

// Merges to the right and downwards from the given cell. The origin keeps its data and carries the
// span, while the other cells in the range are marked Hidden; their data stays stored, but the
// writers leave it out.
void TcxCustomHtmlXmlTXTExportProvider::SetCellUnion(Integer col, Integer row, Integer height, Integer width) {
  CheckCell(col, row);
  // Cuts the span at the grid's edge and keeps it at 1 or more. In a grid of 4 columns, a width of
  // 5 from column 2 becomes 2, and a width of 0 becomes 1. The text writer divides by this count,
  // so it must not be zero.
  Integer w = std::max(1, std::min(width, colCount_ - col));
  Integer h = std::max(1, std::min(height, rowCount_ - row));
  for (Integer r = row; r < row + h; ++r)
    for (Integer c = col; c < col + w; ++c)
      if (r != row || c != col) Item(c, r).Hidden = true;
  TcxCacheItem& origin = Item(col, row);
  origin.IsUnion = true;
  origin.UnionColumnCount = w;
  origin.UnionRowCount = h;
}

// The typed setters all end here. The size is explicit because the bytes may include zeros, as
// those of numbers do. Style, merge and nested cache are left alone, and in HTML and XML output a
// nested cache takes precedence over this data.
void TcxCustomHtmlXmlTXTExportProvider::SetCellData(Integer col, Integer row, TcxCellDataType type, const void* data,
                                                    size_t size) {
  CheckCell(col, row);
  TcxCacheItem& item = Item(col, row);
  item.Data.assign(static_cast<const char*>(data), size);
  item.DataType = type;
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellDataString(Integer col, Integer row, const String& value) {
  SetCellData(col, row, cdtString, value.data(), value.size());
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellDataWideString(Integer col, Integer row, const WideString& value) {
  SetCellData(col, row, cdtWideString, value.data(), value.size() * 2);
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellDataDouble(Integer col, Integer row, double value) {
  SetCellData(col, row, cdtDouble, &value, sizeof(value));
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellDataInteger(Integer col, Integer row, Integer value) {
  SetCellData(col, row, cdtInteger, &value, sizeof(value));
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellValue(Integer col, Integer row, const Variant& value) {
  CheckCell(col, row);
  // Time stamps arrive as dates and BCD values as doubles: both take the plain text forms.
  String text = VarType(value) == varCurrency ? FormatCurr(CurrencyFormat(), value.AsCurrency()) : VarToStr(value);
  SetCellDataString(col, row, text);
}

void TcxCustomHtmlXmlTXTExportProvider::SetCellGraphic(Integer col, Integer row, TGraphic*& graphic) {
  CheckCell(col, row);
  if (graphic == nullptr) {
    // A null graphic empties the cell. Its style and any merge remain.
    SetCellData(col, row, cdtNone, nullptr, 0);
    return;
  }
  // Packs the picture into the cell's bytes. WritePictureFile unpacks them into a file name and
  // contents with DataToGraphic when the grid is written.
  String data = GraphicToData(FileName(), graphic);
  SetCellData(col, row, cdtGraphic, data.data(), data.size());
}

// Gives styled cells without text a copy of their style with font size 1, so that the text height
// of an empty cell does not stretch its row. The style writers recognise size 1 and set the
// padding to zero. This can register new styles, so it has to run before styles are listed.
void TcxCustomHtmlXmlTXTExportProvider::PrepareEmptyCellStyles() {
  static thread_local std::vector<const void*> preparing;  // guards against a cache nested in itself
  // If cache A holds B and B holds A, the second visit to A returns here instead of recursing
  // without end. Calls finish in reverse order, so removing the last entry always removes the
  // right one.
  if (std::find(preparing.begin(), preparing.end(), this) != preparing.end()) return;
  preparing.push_back(this);
  Finally pop{[] { preparing.pop_back(); }};
  std::vector<Integer> copies;  // style index -> index of its font-size-1 copy, -1 not yet known
  for (TcxCacheItem& item : cells_) {
    if (item.CacheIndex >= 0)
      if (auto* nested = dynamic_cast<TcxCustomHtmlXmlTXTExportProvider*>(CellCache(item)))
        nested->PrepareEmptyCellStyles();
    // Cells on the default style are left as they are, and so are pictures and numbers. Only an
    // empty string or no data counts as empty here.
    if (item.StyleIndex < 0 || !item.Data.empty() || (item.DataType != cdtNone && item.DataType != cdtString))
      continue;
    // Sized when first needed and again when a cell names a style beyond the end, since
    // registering copies raises the style count. Within one call, a source style is registered
    // once however many empty cells share it.
    if (size_t(item.StyleIndex) >= copies.size()) copies.resize(size_t(styleManager_->GetStyleCount()), -1);
    Integer& copy = copies[size_t(item.StyleIndex)];
    if (copy < 0) {
      // Works on a copy because cells with text still use the original style and must keep its
      // font size.
      TcxCacheCellStyle style = *styleManager_->GetStyle(item.StyleIndex);
      style.FontSize = 1;
      copy = styleManager_->RegisterStyle(style);
    }
    item.StyleIndex = copy;
  }
}

// ---------------------------------------------------------------------------------------------
// Nested caches

void TcxCustomExportProviderSupportedCellInternalChache::SetCellCache(Integer col, Integer row,
                                                                      const IcxCellInternalCachePtr& cache) {
  if (!cache) {
    DeleteCacheFromCell(col, row);
    return;
  }
  CheckCell(col, row);
  TcxCacheItem& item = Item(col, row);
  // Drops the cell's previous cache before the new one is added. The new cache goes into a fresh
  // slot at the end, so the index is the new size less one; emptied slots are not reused until
  // SetRange or ClearCache clears the list.
  RemoveCellCache(item);
  nestedCaches_.push_back(cache);
  item.CacheIndex = Integer(nestedCaches_.size()) - 1;
}

void TcxCustomExportProviderSupportedCellInternalChache::DeleteCacheFromCell(Integer col, Integer row) {
  CheckCell(col, row);
  RemoveCellCache(Item(col, row));
}

void TcxCustomExportProviderSupportedCellInternalChache::RemoveCellCache(TcxCacheItem& item) {
  if (item.CacheIndex < 0) return;
  // The slot stays (empty), so that the indexes other cells hold keep naming their caches.
  nestedCaches_[size_t(item.CacheIndex)].reset();
  item.CacheIndex = -1;
}

// Writes the picture to its own file and returns the name to use in the page. Names are made
// relative to the export folder, so the output can be moved as a whole: with the export in
// C:\Out\, C:\Out\img\a.bmp becomes "img/a.bmp". A picture outside that folder keeps its full
// path.
String TcxCustomExportProviderSupportedCellInternalChache::WritePictureFile(const TcxCacheItem& item) const {
  String name, bytes;
  DataToGraphic(item.Data, name, bytes);
  String folder = ExtractFileDir(name);
  if (!folder.empty() && !DirectoryExists(folder)) CreateDir(folder);
  {
    // The inner block closes the file before its name is handed back.
    TFileStreamEx file(name, fmCreate);
    file.WriteBuffer(bytes.data(), Int64(bytes.size()));
  }
  String exportFolder = ExtractFilePath(FileName());
  if (!exportFolder.empty() && name.compare(0, exportFolder.size(), exportFolder) == 0)
    name.erase(0, exportFolder.size());
  // Page references use forward slashes, whatever separator the file name came with.
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// ---------------------------------------------------------------------------------------------
// HTML

void TcxHTMLExportProvider::Commit() {
  TFileStreamEx file(FileName(), fmCreate);
  // Declared after the file it writes to, so it is destroyed first, while the file is still open.
  TcxBufferedStream out(&file);
  String head = "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n<TITLE>";
  AppendHtmlText(head, FileName(), false);
  head += "</TITLE>\r\n<STYLE TYPE=\"text/css\"><!--\r\n";
  out.Put(head);
  // Comes before the cells for two reasons: the rules belong in the page head, and preparing the
  // empty cells here changes the style indexes that the cells then write as class names.
  CommitStyle(&out);
  out.Put("--></STYLE>\r\n</HEAD>\r\n<BODY>\r\n");
  CommitCache(&out, 0);
  out.Put("</BODY>\r\n</HTML>");
  out.Flush();
}

void TcxHTMLExportProvider::CommitStyle(TStream* stream) {
  // Must run before the loop below, so that the font-size-1 copies are in the list being written.
  PrepareEmptyCellStyles();
  // The position in these tables is the index into Borders: left, top, right, bottom. CommitStyle
  // of the XML writer relies on the same order.
  static const char* const widthNames[4] = {" border-left-width: ", " border-top-width: ", " border-right-width: ",
                                            " border-bottom-width: "};
  static const char* const colorNames[4] = {" border-left-color: ", " border-top-color: ", " border-right-color: ",
                                            " border-bottom-color: "};
  String rules;
  TcxExportStyleManager* manager = StyleManager();
  for (Integer n = 0; n < manager->GetStyleCount(); ++n) {
    const TcxCacheCellStyle& s = *manager->GetStyle(n);
    // The number in the rule's name is the style's index in the manager. CommitCache writes the
    // same number in CLASS, and that is what ties a cell to its rule.
    rules += ".Style";
    AppendInt(rules, n);
    rules += " { border-style: solid;";
    rules += s.FontSize == 1 ? "padding:0px;" : " padding: 3;";
    for (int b = 0; b < 4; ++b) {
      rules += widthNames[b];
      // A default border is written with width 0 and, below, in black, whatever width and colour
      // it has stored.
      AppendInt(rules, s.Borders[b].IsDefault ? 0 : s.Borders[b].Width);
      rules += ';';
    }
    for (int b = 0; b < 4; ++b) {
      rules += colorNames[b];
      AppendRGB(rules, s.Borders[b].IsDefault ? 0 : s.Borders[b].Color);
      rules += ';';
    }
    rules += " font-family: '";
    rules += cxStyleFontName(s);
    rules += "'; mso-font-charset: ";
    AppendInt(rules, s.FontCharset);
    rules += ';';
    if (s.FontStyle & cfsBold) rules += " font-weight: bold;";
    if (s.FontStyle & cfsItalic) rules += " font-style: italic;";
    if (s.FontStyle & cfsUnderline) rules += " text-decoration: underline;";
    if (s.FontStyle & cfsStrikeOut) rules += " text-decoration: line-through;";
    rules += " font-size: ";
    AppendInt(rules, s.FontSize);
    rules += "pt; color: ";
    AppendRGB(rules, s.FontColor);
    rules += "; background-color: ";
    AppendRGB(rules, s.BrushBkColor);
    rules += "}\r\n\r\n";
  }
  cxWriteText(stream, rules);
}

String TcxHTMLExportProvider::WritePicture(const TcxCacheItem& item) const {
  String tag = "<img src=\"";
  AppendHtmlText(tag, WritePictureFile(item), false);
  tag += "\"></img>";
  return tag;
}

// Writes one complete table, which lets it serve both as the page body and as the content of a
// cell when this cache is nested in another.
void TcxHTMLExportProvider::CommitCache(TStream* stream, Integer param) {
  // A nested cache can be entered here without a CommitStyle call of its own, so the empty cells
  // are prepared here too.
  PrepareEmptyCellStyles();
  const Integer cols = GetColumnCount(), rows = GetRowCount();
  String out = "<TABLE BORDER=0 CELLSPACING=0 WIDTH=";
  // The sum is kept in 64 bits so that many wide columns cannot overflow it.
  Int64 total = 0;
  for (Integer c = 0; c < cols; ++c) total += GetColumnWidth(c);
  AppendInt(out, total);
  out += ">\r\n<TR>\r\n";
  // The first row has no height and no content. It fixes the column widths, so the data cells
  // below need no width of their own, even when merged.
  for (Integer c = 0; c < cols; ++c) {
    out += "<TD  WIDTH=";
    AppendInt(out, GetColumnWidth(c));
    out += " HEIGHT=0></TD>\r\n";
  }
  out += "</TR>\r\n";
  cxWriteText(stream, out);
  for (Integer r = 0; r < rows; ++r) {
    out = "<TR>\r\n";
    const Integer height = GetRowHeight(r);
    for (Integer c = 0; c < cols; ++c) {
      const TcxCacheItem& item = Item(c, r);
      // Covered cells must be left out: the origin's COLSPAN and ROWSPAN already take their place,
      // and writing them would push the rest of the row to the right.
      if (item.Hidden) continue;
      out += "<TD";
      if (item.IsUnion) {
        if (item.UnionColumnCount > 1) {
          out += " COLSPAN=";
          AppendInt(out, item.UnionColumnCount);
        }
        if (item.UnionRowCount > 1) {
          out += " ROWSPAN=";
          AppendInt(out, item.UnionRowCount);
        }
      }
      out += " NOWRAP ALIGN=";
      out += HtmlAlign(CellStyle(item).AlignText);
      out += " CLASS=Style";
      AppendInt(out, item.StyleIndex);
      out += " HEIGHT=";
      AppendInt(out, height);
      out += "px>";
      // Marks where the cell's content begins, so that a cell that adds nothing can be recognised
      // after the switch and given a space.
      size_t contentStart = out.size();
      if (IcxCellInternalCache* nested = CellCache(item)) {
        // The nested cache writes straight to the stream, so the opening tag collected so far has
        // to go out first. Afterwards both the buffer and the mark are at zero, so "&nbsp" follows
        // a nested table as well.
        cxWriteText(stream, out);
        out.clear();
        contentStart = 0;
        nested->CommitCache(stream, param);
      } else {
        switch (item.DataType) {
          case cdtGraphic: out += WritePicture(item); break;
          case cdtString: AppendHtmlText(out, item.Data, true); break;
          case cdtInteger: AppendInt(out, ItemInteger(item)); break;
          case cdtWideString:
          case cdtDouble: AppendHtmlText(out, CacheItemText(item), true); break;
          case cdtNone: break;
        }
      }
      if (out.size() == contentStart) out += "&nbsp";
      out += "</TD>\r\n";
    }
    out += "</TR>\r\n";
    cxWriteText(stream, out);
  }
  cxWriteText(stream, "</TABLE>\r\n");
}

// ---------------------------------------------------------------------------------------------
// XML

namespace {

// A code point XML 1.0 allows, also as a character reference.
bool IsXmlChar(char32_t c) {
  // What falls outside these ranges is the other control characters below 0x20, the surrogates
  // 0xD800 to 0xDFFF, 0xFFFE and 0xFFFF, and values above 0x10FFFF.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

const char* XmlAlignText(Byte align) {
  switch (align) {
    case catLeft: return "Left";
    case catCenter: return "Center";
    case catRight: return "Right";
    default: return "";
  }
}

// Lower case because the stylesheet copies this value straight into the align attribute of the
// HTML cell. The capitalised forms above go into a STYLE attribute that the stylesheet does not
// read.
const char* XmlCellAlign(Byte align) {
  switch (align) {
    case catLeft: return "left";
    case catCenter: return "center";
    case catRight: return "right";
    default: return "";
  }
}

// The stylesheet compares with 'True' exactly, so the spelling and the capital matter.
const char* XmlBool(bool value) { return value ? "True" : "False"; }

// ` name="value"` for an integer value.
void AppendIntAttr(String& out, const char* name, Int64 value) {
  // The name brings its own lead-in, either a space as in " RowSpan" or a tag start as in "<STYLE
  // Id"; nothing is added here.
  out += name;
  out += "=\"";
  AppendInt(out, value);
  out += '"';
}

void AppendRGBAttr(String& out, const char* name, Integer color) {
  out += name;
  out += "=\"";
  AppendRGB(out, color);
  out += '"';
}

// The cell is written with the text "." that stands for a picture or for no data.
bool IsDotCell(const TcxCacheItem& item) {
  // Used twice with the same meaning: Prepare gives these cells a style that hides the text, and
  // CommitCache writes the dot. Numbers are not dot cells, since they have text to show.
  switch (item.DataType) {
    case cdtNone:
    case cdtGraphic: return true;
    case cdtString:
    case cdtWideString: return item.Data.empty();
    default: return false;
  }
}

// A relative URI of the name: every byte of its UTF-8 form but the unreserved ASCII characters
// as "%" and two hex digits. (XSLT processors do not expand character references in the
// stylesheet instruction, so a name written as references would not be found.)
void AppendUriText(String& out, std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : name) {
    // Without the cast a byte above 0x7F could be negative where char is signed, and the digit
    // lookup below would index outside the table. A space becomes "%20", and the bytes C3 A9
    // become "%C3%A9". A slash is encoded too, so only a bare file name should be passed.
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

}  // namespace

void AppendXmlText(String& out, std::string_view s, bool all) {
  String text(s);
  // Text is either copied whole or encoded whole. Once one character calls for encoding, or the
  // caller asks for it, every character becomes a decimal reference: "A<" gives "&#65;&#60;".
  if (!all && !NeedsEncoding(text, true)) {
    out += text;
    return;
  }
  // A surrogate pair is one reference to its code point: references to the halves are not
  // characters XML allows.
  WideString w = UTF8Decode(text);
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      // Each half carries ten bits. For D83D DE00, 0x3D shifted left by 10 is 0xF400, the second
      // half adds 0x200, and with 0x10000 the sum is 0x1F600, written as "&#128512;".
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(w[i + 1]) - 0xDC00);
      ++i;
    }
    // A surrogate without its partner, or a control character XML forbids, is written as the
    // replacement character. Even a reference to such a character would make the document
    // ill-formed.
    if (!IsXmlChar(c)) c = 0xFFFD;
    out += "&#";
    AppendInt(out, Int64(c));
    out += ';';
  }
}

// Turns the exported XML into an HTML page much like the one the HTML writer makes. The element
// and attribute names it selects must match those written by CommitStyle and CommitCache. A cell
// shows its nested LINES if it has one, else its IMAGE, else its text, so the "." written after an
// image does not appear on the page.
String XmlExportStyleSheet() {
  static const char* const kStyleSheet =
      "<?xml version=\"1.0\"?>\r\n"
      "\r\n"
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\r\n"
      "<xsl:template match=\"/\">\r\n"
      "<xsl:apply-templates select=\"CACHE\" />\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"CACHE\">\r\n"
      "<html>\r\n"
      "<head>\r\n"
      "<xsl:apply-templates select=\"TITLE\" />\r\n"
      "<xsl:apply-templates select=\"STYLES\" />\r\n"
      "</head>\r\n"
      "<body>\r\n"
      "<xsl:apply-templates select=\"LINES\" />\r\n"
      "</body>\r\n"
      "</html>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"TITLE\">\r\n"
      "<title>\r\n"
      "<xsl:value-of select=\".\" />\r\n"
      "</title>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"STYLES\">\r\n"
      "<style type=\"text/css\">\r\n"
      "<xsl:apply-templates select=\"STYLE\" />\r\n"
      "</style>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"STYLE\">\r\n"
      ".Style<xsl:value-of select=\"@Id\" />\r\n"
      "{ border-style: solid;\r\n"
      "  padding: <xsl:value-of select=\"@CellPadding\" />;\r\n"
      "  font-family: <xsl:value-of select=\"@FontName\" />;\r\n"
      "  mso-font-charset: <xsl:value-of select=\"@FontCharset\" />;\r\n"
      "  font-size: <xsl:value-of select=\"@FontSize\" />pt;\r\n"
      "  color: <xsl:value-of select=\"@FontColor\" />;\r\n"
      "  background-color: <xsl:value-of select=\"@BrushBkColor\" />;\r\n"
      "<xsl:if test=\"@Bold='True'\">\r\n"
      "  font-weight: bold;\r\n"
      "</xsl:if>\r\n"
      "<xsl:if test=\"@Italic='True'\">\r\n"
      "  font-style: italic;\r\n"
      "</xsl:if>\r\n"
      "<xsl:if test=\"@Underline='True'\">\r\n"
      "  text-decoration: underline;\r\n"
      "</xsl:if>\r\n"
      "<xsl:if test=\"@StrikeOut='True'\">\r\n"
      "  text-decoration: line-through;\r\n"
      "</xsl:if>\r\n"
      "<xsl:apply-templates select=\"BORDER_LEFT\" />\r\n"
      "<xsl:apply-templates select=\"BORDER_UP\" />\r\n"
      "<xsl:apply-templates select=\"BORDER_RIGHT\" />\r\n"
      "<xsl:apply-templates select=\"BORDER_DOWN\" />\r\n"
      "}\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"BORDER_LEFT\">\r\n"
      "border-left-width: <xsl:value-of select=\"@Width\" />;\r\n"
      "border-left-color: <xsl:value-of select=\"@Color\" />;\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"BORDER_UP\">\r\n"
      "border-top-width: <xsl:value-of select=\"@Width\" />;\r\n"
      "border-top-color: <xsl:value-of select=\"@Color\" />;\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"BORDER_RIGHT\">\r\n"
      "border-right-width: <xsl:value-of select=\"@Width\" />;\r\n"
      "border-right-color: <xsl:value-of select=\"@Color\" />;\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"BORDER_DOWN\">\r\n"
      "border-bottom-width: <xsl:value-of select=\"@Width\" />;\r\n"
      "border-bottom-color: <xsl:value-of select=\"@Color\" />;\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"LINES\">\r\n"
      "<table border=\"0\" cellspacing=\"0\">\r\n"
      "<xsl:apply-templates select=\"LINE\" />\r\n"
      "</table>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"LINE\">\r\n"
      "<tr>\r\n"
      "<xsl:apply-templates select=\"CELL\" />\r\n"
      "</tr>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"CELL\">\r\n"
      "<td>\r\n"
      "<xsl:attribute name=\"nowrap\"></xsl:attribute>\r\n"
      "<xsl:attribute name=\"width\"><xsl:value-of select=\"@Width\" /></xsl:attribute>\r\n"
      "<xsl:attribute name=\"height\"><xsl:value-of select=\"@Height\" /></xsl:attribute>\r\n"
      "<xsl:attribute name=\"align\"><xsl:value-of select=\"@Align\" /></xsl:attribute>\r\n"
      "<xsl:attribute name=\"colspan\"><xsl:value-of select=\"@ColSpan\" /></xsl:attribute>\r\n"
      "<xsl:attribute name=\"rowspan\"><xsl:value-of select=\"@RowSpan\" /></xsl:attribute>\r\n"
      "<xsl:attribute name=\"class\">Style<xsl:value-of select=\"@StyleClass\" /></xsl:attribute>\r\n"
      "<xsl:choose>\r\n"
      "<xsl:when test=\"LINES\">\r\n"
      "<xsl:apply-templates select=\"LINES\" />\r\n"
      "</xsl:when>\r\n"
      "<xsl:when test=\"IMAGE\">\r\n"
      "<xsl:apply-templates select=\"IMAGE\" />\r\n"
      "</xsl:when>\r\n"
      "<xsl:otherwise>\r\n"
      "<xsl:value-of select=\".\" />\r\n"
      "</xsl:otherwise>\r\n"
      "</xsl:choose>\r\n"
      "</td>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "<xsl:template match=\"IMAGE\">\r\n"
      "<img>\r\n"
      "<xsl:attribute name=\"src\"><xsl:value-of select=\"@Src\" /></xsl:attribute>\r\n"
      "</img>\r\n"
      "</xsl:template>\r\n"
      "\r\n"
      "</xsl:stylesheet>\r\n";
  return kStyleSheet;
}

void TcxXMLExportProvider::Commit() {
  styleSheetFileName_ = ChangeFileExt(FileName(), ".xsl");
  TFileStreamEx packetFile(FileName(), fmCreate);
  TFileStreamEx styleSheetFile(styleSheetFileName_, fmCreate);
  TcxBufferedStream out(&packetFile);
  String head = "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"";
  // Only the file name is referenced, without its folder, because the stylesheet is written next
  // to the XML file.
  AppendUriText(head, ExtractFileName(styleSheetFileName_));
  head += "\"?>\r\n<CACHE>\r\n<TITLE>";
  AppendXmlText(head, ChangeFileExt(ExtractFileName(FileName()), ""), true);
  head += "</TITLE>\r\n";
  out.Put(head);
  // With no stream this only prepares the grid. It has to come before CommitStyle, because it
  // registers the styles that hide the dots, and those must be in the list before it is written.
  CommitCache(nullptr, 0);
  CommitStyle(&out);
  CommitCache(&out, 0);
  out.Put("</CACHE>");
  out.Flush();
  cxWriteText(&styleSheetFile, XmlExportStyleSheet());
}

// Gives cells that will show a "." a style whose text has the background's colour, so the dot is
// there but cannot be seen. Nested XML caches are prepared on the way, so that their styles are
// registered in time as well.
void TcxXMLExportProvider::Prepare() {
  static thread_local std::vector<const void*> preparing;  // guards against a cache nested in itself
  // Once done, later calls return at once. Otherwise a second run would start from the hidden
  // styles and make copies of copies.
  if (!preparePending_ || std::find(preparing.begin(), preparing.end(), this) != preparing.end()) return;
  preparing.push_back(this);
  Finally pop{[] { preparing.pop_back(); }};
  // Runs first, so a hidden style made for an empty cell starts from the font-size-1 copy and
  // keeps that size.
  PrepareEmptyCellStyles();
  // A map and not a vector, because the key may be -1 for the default style. Cells using that
  // style get a registered copy here, so from then on they have an index of their own.
  std::unordered_map<Integer, Integer> copies;  // style index -> its copy with the hidden text
  const Integer cols = GetColumnCount(), rows = GetRowCount();
  for (Integer r = 0; r < rows; ++r)
    for (Integer c = 0; c < cols; ++c) {
      TcxCacheItem& item = Item(c, r);
      if (IcxCellInternalCache* nested = CellCache(item)) {
        if (auto* xml = dynamic_cast<TcxXMLExportProvider*>(nested)) xml->Prepare();
        continue;
      }
      // A real "." text keeps its style: only the "." that stands for no text is hidden. Cells
      // inside a merged range are not written.
      if (item.Hidden || item.CacheIndex >= 0 || !IsDotCell(item)) continue;
      auto [it, added] = copies.try_emplace(item.StyleIndex, -1);
      if (added) {
        TcxCacheCellStyle style = CellStyle(item);
        style.FontColor = style.BrushBkColor;
        it->second = StyleManager()->RegisterStyle(style);
      }
      item.StyleIndex = it->second;
    }
  preparePending_ = false;
}

void TcxXMLExportProvider::CommitStyle(TStream* stream) {
  PrepareEmptyCellStyles();
  static const char* const borderNames[4] = {"<BORDER_LEFT", "<BORDER_UP", "<BORDER_RIGHT", "<BORDER_DOWN"};
  String out = "<STYLES>\r\n";
  TcxExportStyleManager* manager = StyleManager();
  for (Integer n = 0; n < manager->GetStyleCount(); ++n) {
    const TcxCacheCellStyle& s = *manager->GetStyle(n);
    AppendIntAttr(out, "<STYLE Id", n);
    out += " AlignText=\"";
    out += XmlAlignText(s.AlignText);
    // Font size 1 marks the style of an empty cell, as set by PrepareEmptyCellStyles, and takes no
    // padding.
    out += s.FontSize == 1 ? "\" CellPadding=\"0px\"" : "\" CellPadding=\" 3\"";
    out += " FontName=\"";
    AppendXmlText(out, cxStyleFontName(s), false);
    out += '"';
    AppendIntAttr(out, " FontCharset", s.FontCharset);
    out += " Bold=\"";
    out += XmlBool(s.FontStyle & cfsBold);
    out += "\" Italic=\"";
    out += XmlBool(s.FontStyle & cfsItalic);
    out += "\" Underline=\"";
    out += XmlBool(s.FontStyle & cfsUnderline);
    out += "\" StrikeOut=\"";
    out += XmlBool(s.FontStyle & cfsStrikeOut);
    out += '"';
    AppendRGBAttr(out, " FontColor", s.FontColor);
    AppendIntAttr(out, " FontSize", s.FontSize);
    out += " BrushStyle=\"";
    // A brush style other than these two is written as an empty value.
    out += s.BrushStyle == cbsClear ? "Clear" : s.BrushStyle == cbsSolid ? "Solid" : "";
    out += '"';
    AppendRGBAttr(out, " BrushBkColor", s.BrushBkColor);
    AppendRGBAttr(out, " BrushFgColor", s.BrushFgColor);
    out += ">\r\n";
    for (int b = 0; b < 4; ++b) {
      out += borderNames[b];
      out += " IsDefault=\"";
      // Width and colour are written as stored even for a default border, with the flag beside
      // them; the HTML writer zeroes them instead.
      out += XmlBool(s.Borders[b].IsDefault != 0);
      out += '"';
      AppendIntAttr(out, " Width", s.Borders[b].Width);
      AppendRGBAttr(out, " Color", s.Borders[b].Color);
      out += "/>\r\n";
    }
    out += "</STYLE>\r\n";
    // Passes the text on after roughly 32 KB, so that a long style list is not built up whole in
    // memory. The check comes after a closing tag, so only complete STYLE elements are written.
    if (out.size() >= 1 << 15) {
      cxWriteText(stream, out);
      out.clear();
    }
  }
  out += "</STYLES>\r\n";
  cxWriteText(stream, out);
}

void TcxXMLExportProvider::CommitCache(TStream* stream, Integer param) {
  // A null stream asks for the preparing pass only. The writing pass does not call Prepare itself,
  // so the null call must have come first for the dots to be hidden.
  if (!stream) {
    Prepare();
    return;
  }
  PrepareEmptyCellStyles();
  const Integer cols = GetColumnCount(), rows = GetRowCount();
  String out;
  AppendIntAttr(out, "<LINES ColCount", cols);
  AppendIntAttr(out, " RowCount", rows);
  out += ">\r\n<LINE>\r\n";
  // As in the HTML table, an opening line of height 0 carries the column widths.
  for (Integer c = 0; c < cols; ++c) {
    AppendIntAttr(out, "<CELL Width", GetColumnWidth(c));
    out += " Height=\"0\">\r\n</CELL>\r\n";
  }
  out += "</LINE>\r\n";
  cxWriteText(stream, out);
  for (Integer r = 0; r < rows; ++r) {
    out = "<LINE>\r\n";
    for (Integer c = 0; c < cols; ++c) {
      const TcxCacheItem& item = Item(c, r);
      if (item.Hidden) continue;
      out += "<CELL";
      // For a merged cell this is the sum of its columns. A width of zero is left out instead of
      // being written as 0.
      if (Integer width = GetCellWidth(c, r); width > 0) AppendIntAttr(out, " Width", width);
      out += " Align=\"";
      out += XmlCellAlign(CellStyle(item).AlignText);
      out += '"';
      if (item.IsUnion) {
        if (item.UnionColumnCount > 1) AppendIntAttr(out, " ColSpan", item.UnionColumnCount);
        if (item.UnionRowCount > 1) AppendIntAttr(out, " RowSpan", item.UnionRowCount);
      }
      AppendIntAttr(out, " StyleClass", item.StyleIndex);
      out += '>';
      if (IcxCellInternalCache* nested = CellCache(item)) {
        // The opening tag must reach the stream before the nested cache writes its LINES element,
        // which then becomes a child of this CELL. The stylesheet looks for it there.
        cxWriteText(stream, out);
        out.clear();
        nested->CommitCache(stream, param);
      } else if (item.DataType == cdtGraphic) {
        out += "<IMAGE Src=\"";
        AppendXmlText(out, WritePictureFile(item), false);
        out += "\"></IMAGE>.";
      } else if (IsDotCell(item)) {
        out += '.';
      } else {
        AppendXmlText(out, CacheItemText(item), false);
      }
      out += "</CELL>\r\n";
    }
    out += "</LINE>";
    cxWriteText(stream, out);
  }
  cxWriteText(stream, "</LINES>");
}

// ---------------------------------------------------------------------------------------------
// Text

void TcxTXTExportProvider::AddSeparator(const String& s) {
  // The meaning depends on the order of the calls: first the separator, then the text put before a
  // value, then the text put after it. Passing a comma and then a double quote twice gives
  // "a","b". Further calls are ignored.
  switch (separatorCount_++) {
    case 0: separator_ = s; break;
    case 1: beginString_ = s; break;
    case 2: endString_ = s; break;
    default: break;
  }
}

// Covered cells and cells with a nested cache have no text here. They still take up their column,
// so the fields of a row stay in place.
String TcxTXTExportProvider::CellText(const TcxCacheItem& item) const {
  if (item.Hidden || item.CacheIndex >= 0) return {};
  return CacheItemText(item);
}

void TcxTXTExportProvider::Commit() {
  TFileStreamEx file(FileName(), fmCreate);
  TcxBufferedStream out(&file);
  CommitCache(&out, 0);
  out.Flush();
}

// Goes over the grid twice: first to find the width of the widest text in each column, then to
// write the lines. The widths matter only when there is no separator and the columns are lined up
// with spaces.
void TcxTXTExportProvider::CommitCache(TStream* stream, Integer param) {
  const Integer cols = GetColumnCount(), rows = GetRowCount();
  std::vector<Integer> widths(size_t(cols), 0);
  for (Integer r = 0; r < rows; ++r)
    for (Integer c = 0; c < cols; ++c) {
      const TcxCacheItem& item = Item(c, r);
      Integer w = TextDisplayWidth(CellText(item));
      if (!item.IsUnion) {
        widths[size_t(c)] = std::max(widths[size_t(c)], w);
        continue;
      }
      // A merged cell's text counts equally toward each of its columns.
      Integer share = w / item.UnionColumnCount;
      for (Integer k = c; k < c + item.UnionColumnCount && k < cols; ++k)
        widths[size_t(k)] = std::max(widths[size_t(k)], share);
    }
  String line;
  for (Integer r = 0; r < rows; ++r) {
    line.clear();
    for (Integer c = 0; c < cols; ++c) {
      String text = CellText(Item(c, r));
      line += beginString_;
      line += text;
      line += endString_;
      // Goes between columns only, so a line does not end with a separator.
      if (c < cols - 1) line += separator_;
      // Pads to the column's width plus two spaces. In a column 4 wide, "ab" gets 4 spaces and
      // "abcd" gets 2. A merged text can be wider than its first column; the difference is then
      // negative, and the max keeps it from turning into a huge count. Display width is used, not
      // the number of bytes, so that columns line up for the reader.
      if (separator_.empty()) line.append(size_t(2 + std::max(0, widths[size_t(c)] - TextDisplayWidth(text))), ' ');
    }
    line += CRLF;
    cxWriteText(stream, line);
  }
}

// ---------------------------------------------------------------------------------------------

void InitializeCxHtmlXmlTxtExport() {
  // The base export unit is initialised before the three providers are registered with TcxExport.
  InitUnit("cxHtmlXmlTxtExport", [] {
    InitializeCxExport();
    TcxExport::RegisterProviderClass(TcxHTMLExportProvider::Class());
    TcxExport::RegisterProviderClass(TcxXMLExportProvider::Class());
    TcxExport::RegisterProviderClass(TcxTXTExportProvider::Class());
  });
}

}  // namespace korvan
