/*
 * Stands between an export link and the text providers' cell cache: most overrides hand the call
 * to the base class, which stores it, and then append a line of text to the log. Tests read
 * results back from the cache (cell texts, nested recorders), from the log, or from both, as the
 * sheet dump does. Recorders reach the link through a class info object that must be registered
 * first. The list of created recorders and the picture switch are shared by the whole process, so
 * they carry over from one test to the next unless reset.
 */
#include "tests/support/export/ExportRecorder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "vcl/Graphics.h"

using namespace korvan;

namespace {
// The list shares ownership, so a recorder lives on until ClearCreated even when the link has
// dropped it. Being a function-local static, it is built at first use, whatever the order of
// static initialisation.
std::vector<std::shared_ptr<TcxRecordingExportProvider>>& CreatedList() {
  static std::vector<std::shared_ptr<TcxRecordingExportProvider>> list;
  return list;
}

// Column first, then row, as in the call arguments; Sheet relies on this order when it reads union
// lines back.
String Cell(Integer col, Integer row) { return IntToStr(col) + " " + IntToStr(row); }

// Returned by reference so that SetSupportsPictures can write through it.
bool& SupportsPictures() {
  static bool supports = true;
  return supports;
}

// The recorder behind every creation through the registry.
class TcxRecorderClass final : public TcxExportProviderClassInfo {
 public:
  Integer ExportType() const override { return TcxRecordingExportProvider::ExportType(); }
  String ExportName() const override { return TcxRecordingExportProvider::ExportName(); }
  std::shared_ptr<TcxCustomExportProvider> Create(const String& fileName) const override {
    auto p = std::make_shared<TcxRecordingExportProvider>(fileName);
    // Only recorders made here enter the list; one constructed directly by a test does not appear
    // in Created.
    CreatedList().push_back(p);
    return p;
  }
};
}  // namespace

// The switch is copied at construction, so changing it later leaves existing recorders as they
// were.
TcxRecordingExportProvider::TcxRecordingExportProvider(const String& fileName)
    : TcxCustomExportProviderSupportedCellInternalChache(fileName), supportsPictures_(SupportsPictures()) {}

void TcxRecordingExportProvider::SetSupportsPictures(bool supports) { SupportsPictures() = supports; }

// Compares whole lines: "SetCellStyle 0 1 #2" is not found by a logged "SetCellStyle 0 1 #20".
bool TcxRecordingExportProvider::Logged(const String& line) const {
  return std::find(log_.begin(), log_.end(), line) != log_.end();
}

String TcxRecordingExportProvider::Sheet() const {
  // Width of each union, keyed by the column and row it was set on. A later union on the same cell
  // replaces the earlier one.
  std::map<std::pair<Integer, Integer>, Integer> spans;
  for (const String& line : log_) {
    Integer c = 0, row = 0, h = 0, w = 0;
    // Other log lines fail on the literal word and give fewer than four numbers. Height comes
    // before width: "SetCellUnion 1 0 2 3" stores 3 for column 1, row 0, and the height 2 is not
    // shown in the dump.
    if (std::sscanf(line.c_str(), "SetCellUnion %d %d %d %d", &c, &row, &h, &w) == 4) spans[{c, row}] = w;
  }
  String out;
  for (Integer row = 0; row < GetRowCount(); ++row) {
    String line;
    for (Integer c = 0; c < GetColumnCount(); ++c) {
      String text = CellText(c, row);
      auto it = spans.find({c, row});
      Integer span = it == spans.end() ? 1 : it->second;
      // An empty cell is still listed when it spans columns, so text "abc" with width 3 at column
      // 1 gives "1:abc/3" and no text gives "1:/3".
      if (text.empty() && span == 1) continue;
      if (!line.empty()) line += " ";
      line += IntToStr(c) + ":" + text + (span > 1 ? "/" + IntToStr(span) : String());
    }
    // Added for empty rows too, so the position of a line in the result is the row number.
    out += line + "\n";
  }
  return out;
}

void TcxRecordingExportProvider::Register() {
  // Static because the registry is given its address; repeated calls pass the same object.
  static const TcxRecorderClass info;
  InitializeCxHtmlXmlTxtExport();
  TcxExport::RegisterProviderClass(&info);
}

const std::vector<std::shared_ptr<TcxRecordingExportProvider>>& TcxRecordingExportProvider::Created() {
  return CreatedList();
}

void TcxRecordingExportProvider::ClearCreated() { CreatedList().clear(); }

String TcxRecordingExportProvider::CellText(Integer col, Integer row) const {
  TcxCacheItem item = GetCacheItem(col, row);
  return item.Hidden ? String() : CacheItemText(item);
}

// The cast gives nullptr both for a cell without a cache and for a cache of another class. The
// pointer does not own the recorder.
TcxRecordingExportProvider* TcxRecordingExportProvider::NestedRecorder(Integer col, Integer row) const {
  TcxCacheItem item = GetCacheItem(col, row);
  return dynamic_cast<TcxRecordingExportProvider*>(CellCache(item));
}

// The base Commit is not called; the call is only counted and logged.
void TcxRecordingExportProvider::Commit() {
  ++commitCount_;
  Add("Commit");
}

Integer TcxRecordingExportProvider::RegisterStyle(const TcxCacheCellStyle& style) {
  Integer index = TcxCustomExportProviderSupportedCellInternalChache::RegisterStyle(style);
  Add("RegisterStyle #" + IntToStr(index));
  return index;
}

// The base call comes first here and in most setters below, so a call that throws leaves no line
// in the log.
void TcxRecordingExportProvider::SetCellDataDouble(Integer col, Integer row, double value) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellDataDouble(col, row, value);
  Add("SetCellDataDouble " + Cell(col, row) + " " + FloatToStr(value));
}

void TcxRecordingExportProvider::SetCellDataInteger(Integer col, Integer row, Integer value) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellDataInteger(col, row, value);
  Add("SetCellDataInteger " + Cell(col, row) + " " + IntToStr(value));
}

void TcxRecordingExportProvider::SetCellDataString(Integer col, Integer row, const String& value) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellDataString(col, row, value);
  Add("SetCellDataString " + Cell(col, row) + " " + value);
}

void TcxRecordingExportProvider::SetCellDataWideString(Integer col, Integer row, const WideString& value) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellDataWideString(col, row, value);
  Add("SetCellDataWideString " + Cell(col, row) + " " + UTF8Encode(value));
}

void TcxRecordingExportProvider::SetCellStyle(Integer col, Integer row, Integer styleIndex) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellStyle(col, row, styleIndex);
  Add("SetCellStyle " + Cell(col, row) + " #" + IntToStr(styleIndex));
}

void TcxRecordingExportProvider::SetCellStyle(Integer col, Integer row, Integer exampleCol, Integer exampleRow) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellStyle(col, row, exampleCol, exampleRow);
  Add("SetCellStyle " + Cell(col, row) + " like " + Cell(exampleCol, exampleRow));
}

void TcxRecordingExportProvider::SetCellStyle(Integer col, Integer row, const TcxCacheCellStyle& style) {
  // The base registers through the virtual RegisterStyle, which logs the index.
  TcxCustomExportProviderSupportedCellInternalChache::SetCellStyle(col, row, style);
  // The base overload returns nothing, so the index is read back from the cell. The log then holds
  // "RegisterStyle #2" followed by "SetCellStyle 0 1 #2".
  Add("SetCellStyle " + Cell(col, row) + " #" + IntToStr(GetCacheItem(col, row).StyleIndex));
}

void TcxRecordingExportProvider::SetCellUnion(Integer col, Integer row, Integer height, Integer width) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellUnion(col, row, height, width);
  Add("SetCellUnion " + Cell(col, row) + " " + IntToStr(height) + " " + IntToStr(width));
}

void TcxRecordingExportProvider::SetCellValue(Integer col, Integer row, const Variant& value) {
  // The base stores through SetCellDataString, which logs the text; the value's type is noted.
  Add("SetCellValue " + Cell(col, row) + " type " + IntToStr(VarType(value)));
  TcxCustomExportProviderSupportedCellInternalChache::SetCellValue(col, row, value);
}

void TcxRecordingExportProvider::SetColumnWidth(Integer col, Integer width) {
  TcxCustomExportProviderSupportedCellInternalChache::SetColumnWidth(col, width);
  Add("SetColumnWidth " + IntToStr(col) + " " + IntToStr(width));
}

void TcxRecordingExportProvider::SetDefaultStyle(const TcxCacheCellStyle& style) {
  TcxCustomExportProviderSupportedCellInternalChache::SetDefaultStyle(style);
  Add("SetDefaultStyle");
}

void TcxRecordingExportProvider::SetRange(Integer colCount, Integer rowCount, bool visibleGrid) {
  TcxCustomExportProviderSupportedCellInternalChache::SetRange(colCount, rowCount, visibleGrid);
  // RangeSet looks for lines beginning with "SetRange", so the wording here must keep that start.
  Add("SetRange " + IntToStr(colCount) + " " + IntToStr(rowCount) + " " + (visibleGrid ? "1" : "0"));
}

void TcxRecordingExportProvider::SetRowHeight(Integer row, Integer height) {
  TcxCustomExportProviderSupportedCellInternalChache::SetRowHeight(row, height);
  Add("SetRowHeight " + IntToStr(row) + " " + IntToStr(height));
}

// The caller's pointer is left unchanged, and a null one is logged as "SetCellGraphic 0 0 nil".
void TcxRecordingExportProvider::SetCellGraphic(Integer col, Integer row, TGraphic*& graphic) {
  // Pictures are not written: the cell keeps no data, the log names the call.
  CheckCell(col, row);
  Add("SetCellGraphic " + Cell(col, row) +
      (graphic ? " " + graphic->ClassName() + " " + IntToStr(graphic->Width()) + "x" + IntToStr(graphic->Height())
               : String(" nil")));
}

void TcxRecordingExportProvider::SetCellCache(Integer col, Integer row, const IcxCellInternalCachePtr& cache) {
  TcxCustomExportProviderSupportedCellInternalChache::SetCellCache(col, row, cache);
  // A null cache is passed on to the base but leaves no line.
  if (cache) Add("SetCellCache " + Cell(col, row));
}

void TcxRecordingExportProvider::DeleteCacheFromCell(Integer col, Integer row) {
  TcxCustomExportProviderSupportedCellInternalChache::DeleteCacheFromCell(col, row);
  Add("DeleteCacheFromCell " + Cell(col, row));
}
