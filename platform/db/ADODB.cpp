/*
 * Serves delimited text files as read-only datasets behind an ADO-like interface. On opening,
 * TCustomADODataSet::InternalOpen asks the derived class through GetCommand for a file name and a
 * record limit, takes the folder from the connection string, reads the file with ReadCsvFile and
 * hands the columns to TMemDataSet. TADOQuery gets the name by parsing a small SELECT statement,
 * TADOTable from its TableName. All records are held in memory while the dataset is open and
 * dropped when it closes.
 */
#include "db/ADODB.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "db/CsvReader.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TCustomADODataSet) {
  p.Str("ConnectionString", &TCustomADODataSet::ConnectionString, &TCustomADODataSet::SetConnectionString);
  p.Enum("CursorType", &TCustomADODataSet::CursorType, &TCustomADODataSet::SetCursorType,
         EnumTypeInfo("TCursorType", {"ctUnspecified", "ctOpenForwardOnly", "ctKeyset", "ctDynamic", "ctStatic"}))
      .Default(ctUnspecified);
  p.Enum("LockType", &TCustomADODataSet::LockType, &TCustomADODataSet::SetLockType,
         EnumTypeInfo("TADOLockType", {"ltUnspecified", "ltReadOnly", "ltPessimistic", "ltOptimistic", "ltBatchOptimistic"}))
      .Default(ltUnspecified);
  p.Int("MaxRecords", &TCustomADODataSet::MaxRecords, &TCustomADODataSet::SetMaxRecords).Default(0);
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TADOQuery) {
  p.Object("SQL", &TADOQuery::SQL, nullptr, TStrings::StaticClass());
}
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TADOTable) {
  p.Str("TableName", &TADOTable::TableName, &TADOTable::SetTableName);
}

void InitializeADODB() {
  InitUnit("ADODB", [] {
    InitializeDB();
    RegisterClass(TMemDataSet::StaticClass());
    RegisterClass(TMemQuery::StaticClass());
    RegisterClass(TADOQuery::StaticClass());
    RegisterClass(TADOTable::StaticClass());
  });
}

namespace {

// Splits "key=value;key2=value2" where a value may be quoted ("..." or '...', the quote doubled
// inside) or braced ({...}, which may hold ';').
std::vector<std::pair<String, String>> SplitConnectionString(const String& s) {
  // Pairs keep their order and duplicates. Quotes are taken off a value, while braces stay in it:
  // a="x;y";b={p;q} gives a = x;y and b = {p;q}.
  std::vector<std::pair<String, String>> result;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    while (i < n && (s[i] == ';' || std::isspace(static_cast<unsigned char>(s[i])))) ++i;
    if (i >= n) break;
    std::size_t eq = s.find('=', i);
    std::size_t semi = s.find(';', i);
    // In "abc;DBQ=/d" the first ';' is at 3 and the first '=' at 7, so "abc" has no value and the
    // scan goes on at 4.
    if (eq == String::npos || (semi != String::npos && semi < eq)) {
      // A part without "=": skipped.
      i = semi == String::npos ? n : semi + 1;
      continue;
    }
    String key = Trim(s.substr(i, eq - i));
    i = eq + 1;
    while (i < n && s[i] == ' ') ++i;
    String value;
    if (i < n && (s[i] == '"' || s[i] == '\'')) {
      char q = s[i++];
      while (i < n) {
        // A doubled quote stands for one character of the value, a single one ends it. Without a
        // closing quote the value runs to the end of the string; text between a closing quote and
        // the next ';' is dropped.
        if (s[i] == q) {
          if (i + 1 < n && s[i + 1] == q) {
            value += q;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += s[i++];
      }
      while (i < n && s[i] != ';') ++i;
    } else {
      std::size_t st = i;
      int depth = 0;
      // A ';' ends the value only outside braces. An unclosed '{' therefore takes in the rest of
      // the string, and a stray '}' does not bring the depth below zero.
      while (i < n && (s[i] != ';' || depth > 0)) {
        if (s[i] == '{') ++depth;
        else if (s[i] == '}' && depth > 0) --depth;
        ++i;
      }
      value = Trim(s.substr(st, i - st));
    }
    result.emplace_back(key, value);
  }
  return result;
}

String StripBrackets(String name) {
  name = Trim(name);
  // The size test keeps a lone quote character from counting as both ends of a pair. Blanks inside
  // the pair stay part of the name.
  if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"') ||
                           (name.front() == '`' && name.back() == '`')))
    name = name.substr(1, name.size() - 2);
  return name;
}

// The table that the end of a statement names: blanks and final semicolons dropped, then one
// pair of brackets, quotes or back quotes around it.
String TableNameIn(String text) {
  text = Trim(text);
  while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back())))) text.pop_back();
  return StripBrackets(text);
}

// Matches a whole word at i, ignoring case, and moves i past it and the blanks after it; without a
// match i stays put. A '*' may follow directly, so "SELECT*" matches and "SELECTED" does not.
// Needs i <= s.size(), as the subtraction is unsigned.
bool StartsWithWord(const String& s, std::size_t& i, const char* word) {
  std::size_t n = std::strlen(word);
  if (s.size() - i < n || !SameText(s.substr(i, n), word)) return false;
  if (i + n < s.size() && !std::isspace(static_cast<unsigned char>(s[i + n])) && s[i + n] != '*') return false;
  i += n;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return true;
}

}  // namespace

String ConnectionStringFolder(const String& connectionString) {
  String folder;
  for (const auto& [key, value] : SplitConnectionString(connectionString)) {
    // The value is a connection string of its own, so the function calls itself on it. The
    // recursion ends because the value is shorter than the string that holds it.
    if (SameText(key, "Extended Properties")) {
      String inner = ConnectionStringFolder(value);
      if (!inner.empty()) folder = inner;
    } else if (SameText(key, "DBQ") || (SameText(key, "DefaultDir") && folder.empty())) {
      folder = value;
    }
  }
  return folder;
}

String QuoteConnectionStringValue(const String& value) {
  // The cast keeps bytes above 127, as in UTF-8 names, from being negative and passing for blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // Quotes just the values that SplitConnectionString would otherwise trim, cut or unquote: a;b
  // becomes "a;b" and x"y becomes "x""y", and both read back as they were.
  if (value.empty() ||
      (!blank(value.front()) && !blank(value.back()) && value.find_first_of(";\"'{}") == String::npos))
    return value;
  String quoted = "\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  return quoted + "\"";
}

// Brackets are added only when TableNameIn would change the name: "a b.csv" stays as it is, while
// "x;" becomes "[x;]", from which TableNameIn gives "x;" again.
String QuoteTableName(const String& name) { return TableNameIn(name) == name ? name : "[" + name + "]"; }

// ---------------------------------------------------------------------------------------------

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TMemDataSet(owner) { SetReadOnly(true); }

void TCustomADODataSet::SetConnectionString(const String& v) {
  // The loaded records came from the old folder, so an open dataset is closed first.
  if (Active()) Close();
  connectionString_ = v;
}

void TCustomADODataSet::SetMaxRecords(Integer v) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
  // Zero means no limit of its own, and negative values are stored as that.
  maxRecords_ = v < 0 ? 0 : v;
}

void TCustomADODataSet::InternalOpen() {
  String table;
  Int64 top = -1;
  GetCommand(table, top);
  String folder = ConnectionStringFolder(connectionString_);
  if (folder.empty()) throw EADOError("The connection string names no folder (DBQ=...): " + connectionString_);
  if (table.empty()) throw EADOError("No file to read: the statement names no table");
  // The folder's own file: a name holds no '/' (a backslash is a character of names here).
  if (table.find('/') != String::npos || table == "." || table == "..")
    throw EADOError("'" + table + "' is not a file name of the folder '" + folder + "'");
  // By the end of the name, so that a file named only ".csv" is read too.
  const String lower = LowerCase(table);
  if (!lower.ends_with(".csv") && !lower.ends_with(".txt") && !lower.ends_with(".tab") && !lower.ends_with(".asc"))
    throw EADOError("Cannot read '" + table + "': only files ending in .csv, .txt, .tab or .asc can be read");

  TCsvOptions options;
  Int64 limit = top;
  // The smaller limit wins, and a negative one means none: TOP 10 with MaxRecords 5 reads 5, TOP 3
  // with 5 reads 3, no TOP with 5 reads 5. TOP 0 stays 0.
  if (maxRecords_ > 0 && (limit < 0 || limit > maxRecords_)) limit = maxRecords_;
  options.MaxRecords = limit;
  // Date settings are taken afresh at each opening, so a later change to FormatSettings does not
  // touch records already loaded.
  options.Locale.ShortDateFormat = FormatSettings.ShortDateFormat;
  options.Locale.DateSeparator = FormatSettings.DateSeparator;
  options.Locale.TwoDigitYearCenturyWindow = FormatSettings.TwoDigitYearCenturyWindow;
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  options.Locale.CurrentYear = y;

  String path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += table;
  TCsvTable csv;
  try {
    csv = ReadCsvFile(path, options);
  } catch (const ECsvError& e) {
    throw EADOError(e.Message());
  }
  encoding_ = csv.Encoding;
  std::vector<TColumnDef> defs;
  for (std::size_t c = 0; c < csv.Names.size(); ++c) {
    TFieldType type = ftString;
    Integer size = 0;
    switch (csv.Types[c]) {
      case TCsvColumnType::Integer: type = ftInteger; break;
      case TCsvColumnType::Float: type = ftFloat; break;
      case TCsvColumnType::DateTime: type = ftDateTime; break;
      case TCsvColumnType::String: type = ftString; size = MaxCsvStringSize; break;
      case TCsvColumnType::Memo: type = ftMemo; break;
    }
    defs.push_back({std::move(csv.Names[c]), type, size});
  }
  // The columns are loaded before the base class opens on them; InternalClose goes the other way
  // round.
  LoadColumns(std::move(defs), std::move(csv.Columns), csv.RecordCount);
  TMemDataSet::InternalOpen();
}

void TCustomADODataSet::InternalClose() {
  TMemDataSet::InternalClose();
  // The records belong to the file; they go with the cursor.
  LoadColumns({}, {}, 0);
}

// ---------------------------------------------------------------------------------------------

TADOQuery::TADOQuery(TComponent* owner) : TCustomADODataSet(owner), sql_(MakeOwned<TStringList>(*this)) {}
TADOQuery::~TADOQuery() {
  // Closes while the members of this class still exist. Exceptions are swallowed because one
  // leaving a destructor would end the program.
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

// Turns "select top 10 * from [a b.csv];" into the name "a b.csv" and top 10; without TOP, top is
// -1. Line breaks in the SQL text count as blanks.
void TADOQuery::GetCommand(String& tableName, Int64& top) const {
  String text = Trim(sql_->Text());
  while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back())))) text.pop_back();
  std::size_t i = 0;
  auto bad = [&]() -> void { throw EADOError("Unsupported statement (only SELECT [TOP n] * FROM file): " + text); };
  if (!StartsWithWord(text, i, "SELECT")) bad();
  top = -1;
  if (StartsWithWord(text, i, "TOP")) {
    std::size_t st = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // At least one digit is needed, and 18 at most, so that std::stoll cannot overflow Int64.
    if (st == i || i - st > 18) bad();
    top = std::stoll(text.substr(st, i - st));
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  }
  if (i >= text.size() || text[i] != '*') bad();
  ++i;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (!StartsWithWord(text, i, "FROM")) bad();
  // Everything after FROM is taken as the name. "a.csv WHERE x=1" thus passes here and is refused
  // by the ending test in InternalOpen, and a missing name comes out empty and is refused there
  // too.
  tableName = TableNameIn(text.substr(i));
}

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner) {}

void TADOTable::SetTableName(const String& v) {
  if (Active()) Close();
  tableName_ = v;
}

void TADOTable::GetCommand(String& tableName, Int64& top) const {
  // The property keeps the name as it was set; brackets come off only here. Unlike in a query, a
  // final semicolon stays part of the name.
  tableName = StripBrackets(tableName_);
  top = -1;
}

}  // namespace korvan
