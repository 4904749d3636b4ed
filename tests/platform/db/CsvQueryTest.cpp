// The CSV query: files as text, the fields, types and values it gives, and the errors it
// raises for files it cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <mutex>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "db/ADODB.h"
#include "db/CsvReader.h"
#include "db/CsvReaderInternal.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "tests/support/TestSupport.h"

using namespace korvan;

namespace fs = std::filesystem;

namespace {

// A scratch folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("korvan-csv-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  String Path() const { return path_.string(); }
  void Write(const String& name, const String& bytes) const {
    std::ofstream f(path_ / fs::u8path(name), std::ios::binary);
    f << bytes;
  }

 private:
  fs::path path_;
  static inline int counter_ = 0;
};

// Numbers below n from a seed, the same on every run.
struct TSeeded {
  uint32_t seed;
  uint32_t operator()(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

String ConnectionTo(const String& folder) {
  return "Provider=TextProvider;Extended Properties=\"DRIVER={Text Driver (*.txt; *.csv)};DBQ=" + folder + "\"";
}

TFreePtr<TADOQuery> NewQuery(const String& folder, const String& table, int top = 100) {
  auto q = MakeFreePtr<TADOQuery>(nullptr);
  q->SetCursorType(ctStatic);
  q->SetLockType(ltReadOnly);
  q->SetMaxRecords(100);
  q->SetConnectionString(ConnectionTo(folder));
  q->SQL()->SetText("SELECT TOP " + std::to_string(top) + " * FROM " + table);
  return q;
}

String Show(TField* f) {
  if (f->IsNull()) return "NULL";
  switch (f->DataType()) {
    case ftDateTime: return FormatDateTime("yyyy-mm-dd hh:nn:ss", f->AsDateTime());
    case ftFloat: return FloatToStr(f->AsFloat(), TFormatSettings::EnglishUS());
    default: return f->AsString();
  }
}

String FieldList(TDataSet* ds) {
  String s;
  for (Integer i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    if (!s.empty()) s += ",";
    s += f->FieldName() + ":" + FieldTypeName(f->DataType());
  }
  return s;
}

std::vector<std::vector<String>> Rows(TDataSet* ds) {
  std::vector<std::vector<String>> rows;
  ds->First();
  while (!ds->Eof()) {
    std::vector<String> row;
    for (Integer i = 0; i < ds->FieldCount(); ++i) row.push_back(Show(ds->Fields()->Fields(i)));
    rows.push_back(row);
    ds->Next();
  }
  return rows;
}

String Repeat(const String& s, int n) {
  String r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

String Numbered(int n) {
  String r = "n\n";
  for (int i = 1; i <= n; ++i) r += std::to_string(i) + "\n";
  return r;
}

struct CsvCase {
  const char* name;
  String text;
  String fields;
  std::vector<std::vector<String>> rows;
};

const String kLong = Repeat("x", 300);

const CsvCase kCases[] = {
    {"quoted comma", "a,b\n\"x,y\",1\n", "a:String,b:Integer", {{"x,y", "1"}}},
    {"doubled quotes", "a\n\"say \"\"hi\"\"\"\n", "a:String", {{"say \"hi\""}}},
    {"line break inside quotes", "a,b\n\"l1\r\nl2\",2\n", "a:String,b:Integer", {{"l1\r\nl2", "2"}}},
    {"CRLF lines", "a,b\r\n1,2\r\n3,4\r\n", "a:Integer,b:Integer", {{"1", "2"}, {"3", "4"}}},
    {"CR lines", "a\r1\r2\r", "a:Integer", {{"1"}, {"2"}}},
    {"last line without break", "a,b\n1,2", "a:Integer,b:Integer", {{"1", "2"}}},
    {"empty values: unquoted null, quoted empty text", "a,b,c\n,\"\",x\n1,\"\",\n",
     "a:Integer,b:String,c:String", {{"NULL", "", "x"}, {"1", "", "NULL"}}},
    {"ragged rows: values beyond the header get columns of their own", "a,b,c\n1\n1,2,3,4\nx,,,,y\n",
     "a:String,b:Integer,c:Integer,F4:Integer,F5:String",
     {{"1", "NULL", "NULL", "NULL", "NULL"}, {"1", "2", "3", "4", "NULL"}, {"x", "NULL", "NULL", "NULL", "y"}}},
    {"an added column's name stays unique", "F3,b\n1,2,3\n", "F3:Integer,b:Integer,F31:Integer", {{"1", "2", "3"}}},
    {"duplicate and empty names", "a,,A,a, b \n1,2,3,4,5\n", "a:Integer,F2:Integer,A1:Integer,a2:Integer,b:Integer",
     {{"1", "2", "3", "4", "5"}}},
    {"signs and decimals", "i,f\n+5,-1.5\n-7,2.25e2\n", "i:Integer,f:Float", {{"5", "-1.5"}, {"-7", "225"}}},
    {"integers widen to float", "n\n1\n2.5\n", "n:Float", {{"1"}, {"2.5"}}},
    {"beyond 32 bits is float", "n\n2147483647\n2147483648\n", "n:Float", {{"2147483647"}, {"2147483648"}}},
    {"a later text widens to text", "n\n1\nabc\n", "n:String", {{"1"}, {"abc"}}},
    {"late text keeps the earlier texts as written", "a,b\n+1,\"x,\r\ny\"\n\n 2 \n3.0,z\nabc,w\n",
     "a:String,b:String", {{"+1", "x,\r\ny"}, {" 2 ", "NULL"}, {"3.0", "z"}, {"abc", "w"}}},
    {"driver dates", "d\n2024-03-31\n2024/04/01 13:45\n2024-04-02T08:00:30\n", "d:DateTime",
     {{"2024-03-31 00:00:00"}, {"2024-04-01 13:45:00"}, {"2024-04-02 08:00:30"}}},
    {"locale dates", "d\n3/31/2024\n12/1/24 9:05\n", "d:DateTime", {{"2024-03-31 00:00:00"}, {"2024-12-01 09:05:00"}}},
    {"year-first dates with one-digit parts and each separator", "d\n2024-3-5\n2024/12/31\n2024.1.2\n", "d:DateTime",
     {{"2024-03-05 00:00:00"}, {"2024-12-31 00:00:00"}, {"2024-01-02 00:00:00"}}},
    {"year-first dates with mixed separators or a long part are text", "d\n2024-3/5\n2024-003-05\n", "d:String",
     {{"2024-3/5"}, {"2024-003-05"}}},
    {"invalid date is text", "d\n2024-02-30\n", "d:String", {{"2024-02-30"}}},
    {"dates and numbers mixed are text", "d\n2024-03-31\n5\n", "d:String", {{"2024-03-31"}, {"5"}}},
    {"byte-order mark", "\xEF\xBB\xBF" "a,b\n1,x\n", "a:Integer,b:String", {{"1", "x"}}},
    {"UTF-16 with byte-order mark", String("\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0x\0\n\0", 18), "a:Integer,b:String",
     {{"1", "x"}}},
    {"UTF-16 big-endian with byte-order mark", String("\xFE\xFF" "\0a\0,\0b\0\n" "\0" "1\0,\0x\0\n", 18),
     "a:Integer,b:String", {{"1", "x"}}},
    {"Japanese in UTF-8", "名前,都市\n山田,東京\n", "名前:String,都市:String", {{"山田", "東京"}}},
    {"long text is memo", "m,n\n" + kLong + ",1\n", "m:Memo,n:Integer", {{kLong, "1"}}},
    {"blank lines are skipped", "a\n\n1\n\r\n2\n\n", "a:Integer", {{"1"}, {"2"}}},
    {"a few bad sequences in UTF-8 become U+FFFD", "a\ncafé\nnaïve\nbad\xFF\n", "a:String",
     {{"café"}, {"naïve"}, {"bad\uFFFD"}}},
    {"valid UTF-8 outweighs a Shift-JIS reading", "a\n" + Repeat("é\n", 8) + "x\x82\xA0\n", "a:String",
     {{"é"}, {"é"}, {"é"}, {"é"}, {"é"}, {"é"}, {"é"}, {"é"}, {"x\uFFFD\uFFFD"}}},
    {"text after a closing quote is kept", "a\n\"ab\"cd\n", "a:String", {{"abcd"}}},
    {"empty file", "", "", {}},
    {"header only", "a,b\n", "a:String,b:String", {}},
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvCases, FieldsTypesAndValues) {
  const CsvCase& c = GetParam();
  TempFolder dir;
  dir.Write("data.csv", c.text);
  auto q = NewQuery(dir.Path(), "data.csv");
  q->Open();
  EXPECT_EQ(FieldList(q.get()), c.fields);
  EXPECT_EQ(Rows(q.get()), c.rows);
  EXPECT_EQ(q->RecordCount(), Integer(c.rows.size()));
  EXPECT_FALSE(q->CanModify());
}

INSTANTIATE_TEST_SUITE_P(Files, CsvCases, testing::ValuesIn(kCases), [](const auto& p) {
  String n;
  for (char ch : String(p.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

TEST(CsvQuery, ShiftJisFileWithJapaneseColumnNames) {
  auto q = NewQuery(testing_support::FixturePath("csv"), "shift_jis.csv");
  q->Open();
  EXPECT_EQ(q->FileEncoding(), "Shift-JIS");
  EXPECT_EQ(FieldList(q.get()), "名前:String,年齢:Integer,登録日:DateTime");
  EXPECT_EQ(Rows(q.get()), (std::vector<std::vector<String>>{{"山田太郎", "30", "2024-01-15 00:00:00"},
                                                            {"鈴木花子", "25", "2023-12-01 00:00:00"}}));
}

TEST(CsvQuery, TopAndMaxRecordsKeepTheFirstRecordsInFileOrder) {
  TempFolder dir;
  dir.Write("many.csv", Numbered(150));
  struct Limit {
    int top;
    int maxRecords;
    int expected;
  };
  for (Limit l : {Limit{100, 100, 100}, Limit{10, 100, 10}, Limit{200, 0, 150}, Limit{200, 120, 120}, Limit{0, 100, 0}}) {
    auto q = NewQuery(dir.Path(), "many.csv", l.top);
    q->SetMaxRecords(l.maxRecords);
    q->Open();
    EXPECT_EQ(q->RecordCount(), l.expected) << "TOP " << l.top << ", MaxRecords " << l.maxRecords;
    if (l.expected > 0) {
      q->Last();
      EXPECT_EQ(q->FieldByName("n")->AsInteger(), l.expected);
    }
  }
}

// A UTF-8 beginning stays UTF-8 whatever the limit, though a Shift-JIS character follows far
// behind: a limit decodes only its records, and a read of all of them finds the beginning's
// valid sequences outweighing the character's bytes (where they do not, the bytes after the
// beginning make the file Shift-JIS: BytesNotUtf8PastTheSampleDecideBetweenShiftJisAndUtf8).
TEST(CsvQuery, TheEncodingIsTheSameWhateverTheLimit) {
  TempFolder dir;
  String text = "name\néèéèéèéè\n";
  for (int i = 0; text.size() < (3u << 19); ++i) text += "line " + std::to_string(i) + "\n";
  dir.Write("late.csv", text + "\x82\xA0\n");
  for (int top : {1, 1000000}) {
    auto q = NewQuery(dir.Path(), "late.csv", top);
    q->SetMaxRecords(0);
    q->Open();
    EXPECT_EQ(q->FileEncoding(), "UTF-8") << top;
    q->First();
    EXPECT_EQ(q->FieldByName("name")->AsString(), "éèéèéèéè") << top;
    if (top > 1) {
      q->Last();
      EXPECT_EQ(q->FieldByName("name")->AsString(), "\uFFFD\uFFFD");
    }
  }
}

// A Shift-JIS file larger than the 1 MiB beginning that decides the encoding, whatever that
// beginning cuts: the header's length moves its end through a record,
// also to just after a whole double-byte character followed by the first byte of the next.
// Without and with a few records whose bytes are valid UTF-8 too (half-width katakana), which
// must not tip the file to UTF-8 with replacement characters.
TEST(CsvReader, ShiftJisBeyondTheEncodingSampleReadsWhereverTheSampleEnds) {
  struct TName {
    const char* sjis;
    const char* utf8;
  };
  const TName name{"\x8E\x52\x93\x63\x91\xBE\x98\x59", "山田太郎"};
  const TName utf8Alike{"\xC3\xA8", "ﾃｨ"};
  for (bool alike : {false, true}) {
    String sjis, utf8;
    for (int i = 0; sjis.size() < (1u << 20) + 4096; ++i) {
      const TName& n = alike && i % 9973 == 0 ? utf8Alike : name;
      sjis += std::to_string(i) + "," + n.sjis + "\r\n";
      utf8 += std::to_string(i) + "," + n.utf8 + "\r\n";
    }
    // Records near the sample's end are 16 bytes long: as many header lengths move its end
    // through one.
    for (std::size_t letters = 1; letters <= 16; ++letters) {
      SCOPED_TRACE(testing::Message() << "header of " << letters << " letters" << (alike ? ", UTF-8 alike" : ""));
      const String header = "id," + String(letters, 'h') + "\r\n";
      String encoding, text;
      try {
        text = DecodeCsvBytes(header + sjis, "x.csv", &encoding);
      } catch (const ECsvError& e) {
        ADD_FAILURE() << e.Message();
        continue;
      }
      EXPECT_EQ(encoding, "Shift-JIS");
      const String expected = header + utf8;
      if (text != expected) {
        const auto at = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin();
        ADD_FAILURE() << "the text differs from byte " << at << ": " << text.substr(std::size_t(at), 16);
      }
    }
  }
}

// Bytes that are not UTF-8 past a beginning that reads as UTF-8: all the bytes read decide
// between Shift-JIS, when it reads them all and valid UTF-8 sequences are few among them (a few
// half-width katakana early, Japanese text later), and UTF-8 with replacement characters, when
// the valid sequences outweigh the invalid bytes (accented letters and one byte of another
// encoding, though Shift-JIS reads all of it, as half-width katakana and a kanji).
TEST(CsvReader, BytesNotUtf8PastTheSampleDecideBetweenShiftJisAndUtf8) {
  struct Case {
    const char* name;
    String early;  // every 5,000th record of the first MiB and more
    String late;   // the last records
    const char* encoding;
    String first, last;  // their values as read
  } cases[] = {
      {"Japanese text late", "\xC3\xA8", Repeat("1,\x8E\x52\x93\x63\x91\xBE\x98\x59\n", 200), "Shift-JIS", "ﾃｨ", "山田太郎"},
      {"one stray byte late", "\xC3\xA9", "1,caf\x92s\n", "UTF-8", "é", "caf\uFFFDs"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    String text = "n,t\n";
    for (int i = 0; text.size() < (1u << 20) + (1u << 16); ++i) text += std::to_string(i) + "," + (i % 5000 ? "x" : c.early) + "\n";
    dir.Write("late.csv", text + c.late);
    const TCsvTable t = ReadCsvFile(dir.Path() + "/late.csv");
    EXPECT_EQ(t.Encoding, c.encoding) << c.name;
    ASSERT_GT(t.RecordCount, 0u) << c.name;
    EXPECT_EQ(String(t.Columns[1].Text(0)), c.first) << c.name;
    EXPECT_EQ(String(t.Columns[1].Text(t.RecordCount - 1)), c.last) << c.name;
  }
}

// With a record limit only the beginning of a large file is read: what follows the records
// read cannot make the file fail, and records longer than the first read still come whole.
TEST(CsvQuery, LimitedReadsStopAfterTheRecordsRead) {
  TempFolder dir;
  dir.Write("tail.csv", Numbered(100) + String(3 << 20, '\0'));
  auto q = NewQuery(dir.Path(), "tail.csv", 100);
  q->Open();
  EXPECT_EQ(q->RecordCount(), 100);
  auto all = NewQuery(dir.Path(), "tail.csv", 1000000);
  all->SetMaxRecords(0);
  EXPECT_THROW(all->Open(), EDatabaseError);

  // The same for UTF-16: after 100 records, an odd byte that makes the whole file fail.
  String utf16 = "\xFF\xFE";
  for (char ch : Numbered(100) + String(1 << 20, 'x')) utf16 += String(1, ch) + String(1, '\0');
  dir.Write("tail16.csv", utf16 + "!");
  auto q16 = NewQuery(dir.Path(), "tail16.csv", 100);
  q16->Open();
  EXPECT_EQ(q16->RecordCount(), 100);
  EXPECT_EQ(q16->FileEncoding(), "UTF-16LE");
  auto all16 = NewQuery(dir.Path(), "tail16.csv", 1000000);
  all16->SetMaxRecords(0);
  EXPECT_THROW(all16->Open(), EDatabaseError);

  String wide = "id,text\n";
  for (int i = 1; i <= 120; ++i) wide += std::to_string(i) + ",\"" + Repeat("line\n", 4000) + "\"\n";
  dir.Write("wide.csv", wide);
  auto w = NewQuery(dir.Path(), "wide.csv", 100);
  w->Open();
  EXPECT_EQ(w->RecordCount(), 100);
  EXPECT_EQ(FieldList(w.get()), "id:Integer,text:Memo");
  w->Last();
  EXPECT_EQ(w->FieldByName("id")->AsInteger(), 100);
  EXPECT_EQ(w->FieldByName("text")->AsString(), Repeat("line\n", 4000));
}

TEST(CsvQuery, TypesAreGuessedFromTheRecordsReadOnly) {
  TempFolder dir;
  dir.Write("late.csv", "n\n1\n2\nlate text\n");
  auto q = NewQuery(dir.Path(), "late.csv", 2);
  q->Open();
  EXPECT_EQ(FieldList(q.get()), "n:Integer");
}

TEST(CsvQuery, TableNamesWithBlanksJapaneseAndOtherExtensions) {
  TempFolder dir;
  for (const char* name : {"my data.csv", "売上 2024.csv", "plain.txt", "t.TAB", "x.asc"}) {
    dir.Write(name, "a\n1\n");
    for (String sql_name : {String(name), "[" + String(name) + "]"}) {
      auto q = NewQuery(dir.Path(), sql_name);
      ASSERT_NO_THROW(q->Open()) << name;
      EXPECT_EQ(q->FieldByName("a")->AsInteger(), 1) << name;
    }
  }
}

TEST(CsvQuery, DatesInTheLocalesOrderBesideTheDriversForms) {
  TempFolder dir;
  dir.Write("d.csv", "local,driver\n31.03.2024,2024-03-31\n01.12.2023 08:15,2023/12/01\n");
  TFormatSettings saved = FormatSettings;
  FormatSettings.ShortDateFormat = "dd.MM.yyyy";
  FormatSettings.DateSeparator = '.';
  auto q = NewQuery(dir.Path(), "d.csv");
  try {
    q->Open();
  } catch (...) {
    FormatSettings = saved;
    throw;
  }
  FormatSettings = saved;
  EXPECT_EQ(FieldList(q.get()), "local:DateTime,driver:DateTime");
  EXPECT_EQ(Rows(q.get()), (std::vector<std::vector<String>>{{"2024-03-31 00:00:00", "2024-03-31 00:00:00"},
                                                            {"2023-12-01 08:15:00", "2023-12-01 00:00:00"}}));
}

TEST(CsvQuery, SchemaIniBesideTheFileIsIgnored) {
  TempFolder dir;
  dir.Write("Schema.ini", "[data.csv]\nColNameHeader=False\nFormat=TabDelimited\nCol1=x Char Width 10\n");
  dir.Write("data.csv", "a,b\n1,2\n");
  auto q = NewQuery(dir.Path(), "data.csv");
  q->Open();
  EXPECT_EQ(FieldList(q.get()), "a:Integer,b:Integer");
}

TEST(CsvQuery, ConnectionStringFolders) {
  struct Case {
    String text;
    String folder;
  } cases[] = {
      {"Provider=P;Extended Properties=\"DRIVER={A; B};DBQ=/data/x\"", "/data/x"},
      {"DBQ=/tmp/y;Provider=P", "/tmp/y"},
      {"Extended Properties='DefaultDir=/a;DBQ=/b'", "/b"},
      {"Provider=P;Extended Properties=\"DRIVER={x}\"", ""},
      {"dbq = /spaced ", "/spaced"},
      // Quoted values: as they stand inside the quotes, a doubled quote standing for one.
      {"DBQ=\"/a;b\";Provider=P", "/a;b"},
      {"DBQ='/it''s;x'", "/it's;x"},
      {"DBQ=\" /blanks at both ends \"", " /blanks at both ends "},
      {"Provider=P;Extended Properties=\"DRIVER={x; y};DBQ=\"\"/a;\"\"\"\"b\"\"\"", "/a;\"b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConnectionStringFolder(c.text), c.folder) << c.text;
}

// Every name a folder can have reaches the reader as it is through a connection string made
// with quoted values, one level inside the other as the program makes it; a plain name stays
// unquoted.
TEST(CsvQuery, QuotedValuesCarryEveryFolderName) {
  const String names[] = {"dir;semi", "dir;DBQ=elsewhere", "semi;", "q\"uote", "\"lead", "trail\"", "it's",
                          "'lead", "a=b", "{brace", "brace}", "{both}", "with two spaces", " lead", "trail ",
                          "  ", "tab\t", "line\nbreak", "日本語のフォルダ", "back\\slash", "back\\"};
  for (const String& name : names) {
    const String folder = "/data/" + name;
    const String text = "Provider=P;Extended Properties=" +
                        QuoteConnectionStringValue("DRIVER={Text Driver (*.txt; *.csv)};DBQ=" +
                                                   QuoteConnectionStringValue(folder));
    EXPECT_EQ(ConnectionStringFolder(text), folder) << text;
    EXPECT_EQ(ConnectionStringFolder("DBQ=" + QuoteConnectionStringValue(name)), name) << name;
  }
  EXPECT_EQ(QuoteConnectionStringValue("/data/plain folder"), "/data/plain folder");
  EXPECT_EQ(QuoteConnectionStringValue("/a;\"b"), "\"/a;\"\"b\"");
}

// Bad input: a clear exception naming the file, the data set closed and usable again.
TEST(CsvQuery, BadInputRaisesAndLeavesTheQueryClosedAndUsable) {
  TempFolder dir;
  dir.Write("good.csv", "a\n1\n");
  dir.Write("image.csv", String("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  dir.Write("notes.xls", "a\n1\n");
  dir.Write("wide.csv", Repeat("c,", 299) + "c\n");
  dir.Write("latin1.csv", "name\ncaf\xE9\xFF\n");
  dir.Write("nul.csv", String("name\nab\0c\n", 10));
  dir.Write("bom_bad.csv", "\xEF\xBB\xBFname\ncaf\xE9\n");
  dir.Write("odd16.csv", String("\xFF\xFE" "a\0\n", 5));
  dir.Write("open.csv", "a,b\r\n1,2\r\n\r\n3,\"open\n4,5\n");
  fs::create_directory(fs::path(dir.Path()) / "folder.csv");
  ASSERT_EQ(::mkfifo((fs::path(dir.Path()) / "pipe.csv").c_str(), 0600), 0);
  struct Case {
    String sql;
    String connection;
    String message_part;
  } cases[] = {
      {"SELECT TOP 100 * FROM missing.csv", "", "missing.csv"},
      {"SELECT TOP 100 * FROM image.csv", "", "'image.csv' is not a text file"},
      {"SELECT TOP 100 * FROM nul.csv", "", "'nul.csv' is not a text file"},
      {"SELECT TOP 100 * FROM notes.xls", "", "notes.xls"},
      {"SELECT TOP 100 * FROM wide.csv", "", "more than 255 columns"},
      {"SELECT TOP 100 * FROM folder.csv", "", "folder.csv"},
      {"SELECT TOP 100 * FROM pipe.csv", "", "pipe.csv' is not a regular file"},
      {"SELECT TOP 100 * FROM latin1.csv", "", "'latin1.csv' is neither UTF-8 nor Shift-JIS"},
      {"SELECT TOP 100 * FROM bom_bad.csv", "", "'bom_bad.csv' is not valid UTF-8"},
      {"SELECT TOP 100 * FROM odd16.csv", "", "'odd16.csv' is not valid UTF-16LE"},
      {"SELECT TOP 100 * FROM open.csv", "", "'open.csv' has a quoted value without its closing quote, starting on line 4"},
      {"SELECT TOP 100 * FROM ../good.csv", "", "../good.csv"},
      {"DELETE FROM good.csv", "", "Unsupported statement"},
      {"SELECT TOP 100 * FROM good.csv", "Provider=P", "names no folder"},
  };
  for (const Case& c : cases) {
    auto q = MakeFreePtr<TADOQuery>(nullptr);
    q->SetConnectionString(c.connection.empty() ? ConnectionTo(dir.Path()) : c.connection);
    q->SQL()->SetText(c.sql);
    try {
      q->Open();
      ADD_FAILURE() << c.sql << ": no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.message_part), String::npos) << c.sql << ": " << e.Message();
    }
    EXPECT_FALSE(q->Active()) << c.sql;
    EXPECT_EQ(q->FieldCount(), 0) << c.sql;
    // The same query opens a good file afterwards.
    q->SetConnectionString(ConnectionTo(dir.Path()));
    q->SQL()->SetText("SELECT TOP 100 * FROM good.csv");
    ASSERT_NO_THROW(q->Open()) << c.sql;
    EXPECT_EQ(q->FieldByName("a")->AsInteger(), 1);
  }
}

// Hands every open by the calling thread to another thread first (a seccomp filter of the
// kernel that waits for its listener); answers the listener's descriptor, or -errno when the
// kernel has no such filter here.
int HandOpensToAListener() {
#if defined(__x86_64__)
  constexpr uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t arch = AUDIT_ARCH_AARCH64;
#else
  return -ENOSYS;
#endif
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -errno;
  long fd = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  return fd < 0 ? -errno : int(fd);
}

// A pipe put in the file's place between the reader's look at the path and its open (the
// names swapped while the open waits for the listener) is refused: the reader never opens
// it to wait for a writer. A writer comes here, so that a reader waiting there goes on.
TEST(CsvReader, APipePutInTheFilesPlaceJustBeforeItIsOpenedIsRefused) {
  TempFolder dir;
  const fs::path folder = dir.Path();
  const String data = (folder / "data.csv").string(), other = (folder / "other.csv").string(),
               pipe = (folder / "pipe").string();
  dir.Write("data.csv", "file\n1\n");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::link(pipe.c_str(), other.c_str()), 0);
  std::atomic<int> listener{0};
  std::atomic<bool> done{false};
  String outcome;
  std::thread reader([&] {
    listener = HandOpensToAListener();
    listener.notify_one();
    if (listener < 0) return;
    try {
      outcome = "read, column " + ReadCsvFile(data).Names.at(0).Get();
    } catch (const ECsvError& e) {
      outcome = e.Message();
    }
    done = true;
  });
  listener.wait(0);
  if (listener < 0) {
    reader.join();
    GTEST_SKIP() << "no seccomp listener: " << std::strerror(-listener);
  }
  int swaps = 0;
  // Until the reader's thread is gone, which ends the filter.
  for (;;) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno == EINTR) continue;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    seccomp_notif request{};
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) continue;
    const bool theFile = data == reinterpret_cast<const char*>(request.data.args[1]);
    if (theFile && swaps++ == 0) {
      EXPECT_EQ(::renameat2(AT_FDCWD, data.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0) << std::strerror(errno);
    }
    seccomp_notif_resp answer{};
    answer.id = request.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    // A reader that opened the pipe waits for a writer; it then reads the pipe's end.
    while (theFile && !done) {
      int w = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (w >= 0) {
        ::close(w);
        break;
      }
    }
  }
  reader.join();
  ::close(listener);
  EXPECT_EQ(swaps, 1);
  EXPECT_NE(outcome.find("data.csv' is not a regular file"), String::npos) << outcome;
}

TEST(CsvQuery, ReopeningOnAnotherFileReplacesFieldsAndRecords) {
  TempFolder dir;
  dir.Write("one.csv", "a,b\n1,x\n2,y\n");
  dir.Write("two.csv", "c\n2024-01-01\n");
  auto q = NewQuery(dir.Path(), "one.csv");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 2);
  q->Close();
  q->SQL()->SetText("SELECT TOP 100 * FROM two.csv");
  q->Open();
  EXPECT_EQ(FieldList(q.get()), "c:DateTime");
  EXPECT_EQ(q->RecordCount(), 1);
}

// Form descriptions create the query and its data source by class name and set their
// published properties by name.
TEST(CsvQuery, CreatedAndSetUpByNameAsAFormDoes) {
  InitializeADODB();
  TempFolder dir;
  dir.Write("f.csv", "a\n1\n2\n");
  TComponent form(nullptr);
  auto* q = static_cast<TDataSet*>(FindClass("TADOQuery")->Create(&form));
  auto* src = static_cast<TDataSource*>(FindClass("tdatasource")->Create(&form));
  SetEnumProp(q, "CursorType", "ctStatic");
  SetEnumProp(q, "LockType", "ltReadOnly");
  SetOrdProp(q, "MaxRecords", 1);
  SetStrProp(q, "ConnectionString", ConnectionTo(dir.Path()));
  static_cast<TStrings*>(GetObjectProp(q, "SQL"))->SetText("SELECT TOP 100 * FROM f.csv");
  SetObjectProp(src, "DataSet", q);
  q->Open();
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(src->State(), dsBrowse);
  EXPECT_EQ(GetEnumProp(q, "LockType"), "ltReadOnly");
  EXPECT_NE(FindClass("TIntegerField"), nullptr);
  TMemQuery mq(nullptr);
  EXPECT_EQ(GetObjectProp(&mq, "Params"), mq.Params());
}

// Decimals are read to the double nearest their text (what strtod gives), the short ones by
// one exact division, the others by the general conversion.
TEST(CsvReader, DecimalsReadToTheNearestDouble) {
  std::vector<String> texts = {"0.1", "-0.0", "+2.5", "007.50", " 3.25 ", "123456789012345", "1234567890.12345",
                               "0.000000000000001", "9007199254740993", "1234567890123.4567", "5.", ".5", "1e3",
                               "-2.5E-3", "2147483648"};
  TSeeded rnd{11};
  for (int i = 0; i < 3000; ++i) {
    // Up to 17 digits with the point anywhere inside.
    String digits;
    for (uint32_t k = 0, n = 1 + rnd(17); k < n; ++k) digits += char('0' + rnd(10));
    std::size_t point = rnd(uint32_t(digits.size()));
    if (point > 0) digits.insert(point, ".");
    texts.push_back((rnd(2) ? "-" : "") + digits);
  }
  String file = "x\n";
  for (const String& t : texts) file += t + "\n";
  TCsvTable table = ReadCsvBytes(file, {}, "x.csv");
  ASSERT_EQ(table.Types[0], TCsvColumnType::Float);
  ASSERT_EQ(table.RecordCount, texts.size());
  for (std::size_t r = 0; r < texts.size(); ++r) {
    double expected = std::strtod(texts[r].c_str(), nullptr);
    double got = table.Columns[0].Float(r);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << texts[r] << ": " << got << " for " << expected;
  }
}

// Nulls that come only after the first records (past the room the reader reserves after 1,024
// of them) and a column that widens from integers to floats around them.
TEST(CsvReader, NullsAfterManyValuesStayInTheirRecords) {
  const int rows = 3000;
  struct Case {
    const char* name;
    TCsvColumnType type;
    std::function<String(int)> value;  // the value of record r, empty for null
  } cases[] = {
      {"integers", TCsvColumnType::Integer, [](int r) { return r % 997 == 996 ? String() : std::to_string(r); }},
      {"integers then floats", TCsvColumnType::Float,
       [](int r) { return r == 2500 || r == 1200 ? String() : r < 2000 ? std::to_string(r) : std::to_string(r) + ".5"; }},
      {"dates", TCsvColumnType::DateTime,
       [](int r) { return r == 1500 || r == rows - 1 ? String() : "2024-1-" + std::to_string(1 + r % 28); }},
      {"texts", TCsvColumnType::String, [](int r) { return r % 1000 == 999 ? String() : "t" + std::to_string(r % 7); }},
  };
  for (const Case& c : cases) {
    String file = "k,v\n";
    for (int r = 0; r < rows; ++r) file += "k," + c.value(r) + "\n";
    TCsvTable t = ReadCsvBytes(file, {}, "x.csv");
    ASSERT_EQ(t.RecordCount, std::size_t(rows)) << c.name;
    EXPECT_EQ(t.Types[1], c.type) << c.name;
    const TMemColumn& col = t.Columns[1];
    for (int r = 0; r < rows; ++r) {
      String v = c.value(r);
      ASSERT_EQ(col.IsNull(std::size_t(r)), v.empty()) << c.name << " record " << r;
      if (v.empty()) continue;
      if (c.type == TCsvColumnType::String) {
        ASSERT_EQ(String(col.Text(std::size_t(r))), v) << c.name << " record " << r;
      } else if (c.type != TCsvColumnType::DateTime) {
        ASSERT_EQ(col.Kind() == TMemColumnKind::Int ? double(col.Int(std::size_t(r))) : col.Float(std::size_t(r)),
                  std::strtod(v.c_str(), nullptr))
            << c.name << " record " << r;
      }
    }
  }
}

TEST(CsvReader, DateFormsFollowTheLocaleOrder) {
  struct Case {
    const char* text;
    const char* format;
    char sep;
    bool ok;
    const char* expected;
  } cases[] = {
      {"31.03.2024", "dd.MM.yyyy", '.', true, "2024-03-31"},
      {"03/31/2024", "M/d/yyyy", '/', true, "2024-03-31"},
      {"31/03/2024", "M/d/yyyy", '/', false, ""},
      {"2024/03/31", "dd.MM.yyyy", '.', true, "2024-03-31"},
      {"1/2/3", "M/d/yyyy", '/', false, ""},
      {"25:00", "M/d/yyyy", '/', false, ""},
      {"07:30:15.5", "M/d/yyyy", '/', true, "1899-12-30 07:30:15"},
      {"1/2/99", "M/d/yyyy", '/', true, "1999-01-02"},
      {"1/2/30", "M/d/yyyy", '/', true, "2030-01-02"},
  };
  for (const Case& c : cases) {
    TCsvLocale locale;
    locale.ShortDateFormat = c.format;
    locale.DateSeparator = c.sep;
    locale.CurrentYear = 2026;
    double v = 0;
    bool ok = TryParseCsvDateTime(c.text, locale, v);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      String shown = FormatDateTime(String(c.expected).size() > 10 ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd", v);
      EXPECT_EQ(shown, c.expected) << c.text;
    }
  }
}

}  // namespace

namespace {

// Everything a read gives, as text: names, types, sizes, the encoding and every value.
String DumpTable(const TCsvTable& t) {
  String out = t.Encoding + " " + std::to_string(t.RecordCount) + "\n";
  for (std::size_t c = 0; c < t.Names.size(); ++c) {
    const TMemColumn& col = t.Columns[c];
    out += t.Names[c].Get() + ":" + std::to_string(int(t.Types[c])) + ":" + std::to_string(t.Sizes[c]) + "|";
    for (std::size_t r = 0; r < col.Count(); ++r) {
      if (col.IsNull(r)) out += "~";
      else if (col.Kind() == TMemColumnKind::Int) out += std::to_string(col.Int(r));
      else if (col.Kind() == TMemColumnKind::Float) out += FloatToStr(col.Float(r), TFormatSettings::EnglishUS());
      else out += "[" + String(col.Text(r)) + "]";
      out += ",";
    }
    out += "\n";
  }
  return out;
}

// The outcome of reading a file: its table, or the error's message.
String ReadOutcome(const String& path, const TCsvOptions& options) {
  try {
    return DumpTable(ReadCsvFile(path, options));
  } catch (const ECsvError& e) {
    return "error: " + e.Message();
  }
}

// The outcome of reading a text whole, at once.
String WholeOutcome(const String& text, const TCsvOptions& options) {
  try {
    return DumpTable(ReadCsvBytes(text, options, "t.csv"));
  } catch (const ECsvError& e) {
    return "error: " + e.Message();
  }
}

// A file read slice by slice (the road of UTF-8 files, with a record limit or without) gives
// what reading it whole gives, whatever the slices cut: records, quoted values with line
// breaks, characters of several bytes, blank lines, a header longer than a slice, columns that
// turn to text late (their earlier texts read again), a limit reached inside a slice, and the
// errors (the road gives way to the whole-file one).
TEST(CsvReader, SlicesGiveWhatTheWholeFileGives) {
  TempFolder dir;
  std::vector<String> texts;
  for (const CsvCase& c : kCases) texts.push_back(c.text);
  String late = "a,b\n";
  for (int i = 0; i < 300; ++i) late += std::to_string(i) + ",\"q" + std::to_string(i % 7) + "\"\n";
  texts.push_back(late + "x,y\n1,2\n");
  texts.push_back(String(200, 'h') + "," + String(150, 'k') + "\n1,2\n");
  texts.push_back("a,b\n1,\"open\n2,3\n");
  texts.push_back("a\n\xE6\x97\xA5\n\xFF\n");
  TSeeded rnd{5};
  const char alphabet[] = {'"', ',', '\r', '\n', 'a', '1', '-', '.', ' ', '\xE6', '\x97', '\xA5'};
  for (int i = 0; i < 150; ++i) {
    String text;
    for (std::size_t k = 0, n = rnd(80); k < n; ++k) text += alphabet[rnd(sizeof alphabet)];
    texts.push_back(text);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    dir.Write("t.csv", texts[i]);
    const String path = dir.Path() + "/t.csv";
    for (int64_t limit : {int64_t(-1), int64_t(0), int64_t(1), int64_t(2), int64_t(7), int64_t(1) << 30}) {
      TCsvOptions whole;
      whole.MaxRecords = limit;
      whole.Locale.CurrentYear = 2026;
      const String expected = WholeOutcome(texts[i], whole);
      for (std::size_t slice : {std::size_t(1), std::size_t(3), std::size_t(16), std::size_t(0)}) {
        TCsvOptions sliced = whole;
        sliced.ReadSlice = slice;
        ASSERT_EQ(ReadOutcome(path, sliced), expected) << "text " << i << " " << testing::PrintToString(texts[i])
                                                       << " in slices of " << slice << ", limit " << limit;
      }
    }
  }
}

// What a large read gives, briefly: the encoding, the columns, the number of records and the
// texts of the first, the `at`-th and the last record.
String Brief(const TCsvTable& t, std::size_t at) {
  String out = t.Encoding + " " + std::to_string(t.RecordCount);
  for (std::size_t c = 0; c < t.Names.size(); ++c) out += " " + t.Names[c].Get() + ":" + std::to_string(int(t.Types[c]));
  for (std::size_t r : {std::size_t(0), at, t.RecordCount - 1})
    if (r < t.RecordCount) out += " [" + String(t.Columns[1].Text(r)) + "]";
  return out;
}
template <class Read>
String BriefOutcome(const Read& read, std::size_t at) {
  try {
    return Brief(read(), at);
  } catch (const ECsvError& e) {
    return "error: " + e.Message();
  }
}

// A record limit reads its records as a read of a file that ends after them would: what follows
// them, however far and in whatever encoding, changes nothing of them. Files whose records pass
// the first MiB (Shift-JIS records after UTF-8 ones, a stray byte of another encoding, Shift-JIS
// text after a beginning of half-width katakana), limits at and after the records of the first
// kind, through the file's reader and the reader of bytes.
TEST(CsvReader, ARecordLimitDecodesItsRecordsAsAFileEndingAfterThemWould) {
  struct Shape {
    const char* name;
    const char* early;  // the text of the first record, and of every 500th after it
    const char* other;  // the text of the other records of the first MiB
    String late;        // the records after it
  };
  const String sjisName = "\x8E\x52\x93\x63\x91\xBE\x98\x59";  // 山田太郎 in Shift-JIS
  const String padding = "," + String(100, 'p') + "\n";
  const Shape shapes[] = {
      {"a few accented records, then Shift-JIS", "caf\xC3\xA9 au lait", "plain text", Repeat("7," + sjisName + padding, 300)},
      {"accented records, then Shift-JIS", "caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait",
       Repeat("7," + sjisName + padding, 300)},
      {"accented records, then one stray byte", "Jos\xC3\xA9", "plain", "7,caf\x92s" + padding + Repeat("8,more" + padding, 50)},
      {"half-width katakana, then Japanese", "\xC3\xA8", "x", Repeat("7," + sjisName + padding, 300)},
  };
  TempFolder dir;
  for (const Shape& shape : shapes) {
    String text = "n,t,p\n";
    std::size_t first = 0;
    for (; text.size() < (1u << 20) + 100; ++first)
      text += std::to_string(first) + "," + (first % 500 == 0 ? shape.early : shape.other) + padding;
    text += shape.late;
    dir.Write("mixed.csv", text);
    for (int64_t limit : {int64_t(1), int64_t(first), int64_t(first + 1), int64_t(1) << 30}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", limit " << limit);
      // The file cut after the records the limit keeps, read whole.
      std::size_t cut = 0;
      for (int64_t lines = 0; cut < text.size() && lines <= limit; ++lines) cut = text.find('\n', cut) + 1;
      const std::size_t at = first - 1;
      const String expected = BriefOutcome([&] { return ReadCsvBytes(text.substr(0, cut), TCsvOptions{}, "t.csv"); }, at);
      TCsvOptions limited;
      limited.MaxRecords = limit;
      EXPECT_EQ(BriefOutcome([&] { return ReadCsvFile(dir.Path() + "/mixed.csv", limited); }, at), expected);
      EXPECT_EQ(BriefOutcome([&] { return ReadCsvBytes(text, limited, "t.csv"); }, at), expected);
    }
  }
}

// Writes `text` as a new file at `path`. (A file cut to nothing and written again costs a flush
// of the file system when it is closed: the cases below would wait for the disk.)
void WriteNew(const String& path, const String& text) {
  std::remove(path.c_str());
  std::ofstream f(path.c_str(), std::ios::binary);
  f << text;
}

// Saves `text` over the file at `path` in place: written from its start, cut at its end. Its
// modification time is then `time` when given (a save within one tick of a coarse clock, whose
// time reads as before). Otherwise a clock too coarse to tell the save from the time the file
// had (an older system's timestamps) is told with a time a moment later, as a save a tick
// later shows. With `removeName` the file's name is removed first (the program that saves holds
// it open).
void SaveInPlace(const String& path, const String& text, const timespec* time = nullptr, bool removeName = false) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  if (removeName) {
    EXPECT_EQ(std::remove(path.c_str()), 0);
  }
  EXPECT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
  EXPECT_EQ(::ftruncate(fd, off_t(text.size())), 0);
  struct stat after {};
  EXPECT_EQ(::fstat(fd, &after), 0);
  timespec times[2] = {{0, UTIME_OMIT}, after.st_mtim};  // access time, modification time
  if (time) times[1] = *time;
  else if (after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  else times[1].tv_nsec = UTIME_OMIT;
  EXPECT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

// A new file renamed over the file at `path` (as many programs save): a file open stays as it was.
void ReplaceUnderItsName(const String& path, const String& text) {
  const String other = path + ".new";
  WriteNew(other, text);
  // The old name goes first: a rename over it would flush the file system, as a cut to nothing.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
}

// Steps of a fault: a file cut short or saved anew by another program right after the reader's
// first MiB gave records that the file never held, without an error, with a record limit or
// without: the beginning of the record cut by the end taken as a whole record; records begun in
// the old file and ended in the new one. Now the read is refused.
TEST(CsvReader, AFileCutOrSavedAnewAfterTheFirstMiBIsRefused) {
  // Records of about 130 bytes (fewer records read faster), the same size in both versions.
  const String padding = String(100, 'p');
  std::size_t inFirstMiB = 0;
  auto version = [&](const char* word) {
    String text = "id,name,amount\n";
    for (int i = 0; text.size() < (1u << 20) + (1u << 16); ++i) {
      text += std::to_string(i) + "," + word + " version " + padding + "," + std::to_string(i % 1000) + "\n";
      if (text.size() <= (1u << 20)) inFirstMiB = std::size_t(i) + 1;
    }
    return text;
  };
  const String old = version("old"), next = version("new");
  ASSERT_EQ(old.size(), next.size());
  TempFolder dir;
  const String path = dir.Path() + "/changing.csv";
  const struct {
    const char* name;
    String text;  // saved in place of the file
  } cases[] = {{"cut short", old.substr(0, 600000)}, {"saved anew", next}};
  for (const auto& c : cases) {
    for (int64_t limit : {int64_t(-1), int64_t(inFirstMiB + 100)}) {
      SCOPED_TRACE(testing::Message() << c.name << ", limit " << limit);
      WriteNew(path, old);
      SetCsvReadHook([&](const String& at_path, const TCsvReadPoint& at) {
        if (!at.Opening && at.Offset == (1u << 20)) SaveInPlace(at_path, c.text);
      });
      Finally unhook{[] { SetCsvReadHook(nullptr); }};
      TCsvOptions options;
      options.MaxRecords = limit;
      EXPECT_EQ(BriefOutcome([&] { return ReadCsvFile(path, options); }, 0),
                "error: The file 'changing.csv' changed while it was read");
    }
  }
}

// A file changed by another program while it is read gives the file as it was, as it is, or
// the reader's "changed while it was read" error; never a record that the file did not hold.
// The file is changed at each point of the read in turn (before it is opened; after the
// beginning, each slice of the records and each slice of the records read again for columns
// that turned to text late; after the whole-file road's read), with a record limit and
// without: changed before the read, the file as it is; a new file renamed over it, the file as
// it was; any other change, the error, a file grown by appended records included (also with
// the time it had), a file saved
// anew longer with the time it had, a file saved anew at its size with the modification time
// it had (a save in place that sets the time back), also while a link to it is made, and a file
// whose name was removed saved anew longer so, or at its size within the second of its time. A
// file cut short and put back so (its size and time as they were) is refused when a read met
// the cut, and read as it was when none did: every byte read is the file's.
TEST(CsvReader, AFileChangedWhileItIsReadGivesNoRecordItDidNotHold) {
  // Column v turns to text late, read again; a Shift-JIS name in the last record hands the read
  // to the whole-file road.
  auto version = [](const char* word, const String& last) {
    String text = "n,v,w\n";
    for (int i = 0; i < 40; ++i)
      text += std::to_string(i) + "," + (i < 30 ? "" : "t") + std::to_string(i) + "," + word + "\n";
    return text + "40," + last + "," + word + "\n";
  };
  const String sjisName = "\x8E\x52\x93\x63";  // 山田 in Shift-JIS
  const struct {
    const char* name;
    String old, next;
    bool readsAgain;  // in slices, with no limit or one past record 30: the records are read again
  } files[] = {{"UTF-8", version("old", "plain"), version("new", "plain"), true},
               {"Shift-JIS at the end", version("old", sjisName), version("new", sjisName), false}};
  // RefusedAtTheCut: refused when the read after the change meets the cut short file's end,
  // else as it was.
  enum TOutcome { AsItWas, AsItIs, Refused, RefusedAtTheCut };
  const String refused = "error: The file 'changing.csv' changed while it was read";
  TempFolder dir;
  const String path = dir.Path() + "/changing.csv";
  Finally unhook{[] { SetCsvReadHook(nullptr); }};
  for (const auto& file : files) {
    struct stat written {};  // the file before the change
    using TChange = std::function<void()>;
    const std::size_t cutSize = file.old.size() / 2 + 3;
    const TChange cut = [&] { SaveInPlace(path, file.old.substr(0, cutSize)); };
    // A hard link to the file made (a link left by a change before is removed first) or removed.
    const TChange unlink = [&] { std::remove((path + ".link").c_str()); };
    const TChange link = [&] {
      unlink();
      ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
    };
    const struct {
      const char* name;
      TChange change, after;  // after: at the next point
      TOutcome opening, later;  // changed before the file is opened, after a read of it
    } changes[] = {
        {"cut short", cut, nullptr, AsItIs, Refused},
        {"grown", [&] { SaveInPlace(path, file.old + "90,appended,old\n91,appended,old\n"); }, nullptr, AsItIs, Refused},
        // Every byte read is still the file's; the size tells, also where a limit ends the read.
        {"grown, its time kept", [&] { SaveInPlace(path, file.old + "90,appended,old\n", &written.st_mtim); }, nullptr,
         AsItIs, Refused},
        {"saved anew", [&] { SaveInPlace(path, file.next); }, nullptr, AsItIs, Refused},
        {"saved anew, no text", [&] { SaveInPlace(path, String(file.old.size(), '\0')); }, nullptr, AsItIs, Refused},
        // As a copy that keeps the time does (cp -p, touch -r): the size and the change time tell.
        {"saved anew longer, its time kept", [&] { SaveInPlace(path, file.next + "90,added,new\n", &written.st_mtim); },
         nullptr, AsItIs, Refused},
        {"saved anew, its time set back", [&] { SaveInPlace(path, file.next, &written.st_mtim); }, nullptr, AsItIs,
         Refused},
        // The links changed, so did the change time; the bytes read again tell.
        {"saved anew, its time set back, while a link is made",
         [&] {
           link();
           SaveInPlace(path, file.next, &written.st_mtim);
         },
         unlink, AsItIs, Refused},
        // No byte changes: the change time moves with the links alone.
        {"renamed and renamed back",
         [&] {
           ASSERT_EQ(std::rename(path.c_str(), (path + ".old").c_str()), 0);
           ASSERT_EQ(std::rename((path + ".old").c_str(), path.c_str()), 0);
         },
         nullptr, AsItIs, AsItWas},
        {"a link made", link, nullptr, AsItIs, AsItWas},
        {"a link made and removed", link, unlink, AsItIs, AsItWas},
        // Its links changed, so is its change time: the size tells.
        {"its name removed, saved anew longer, its time set back",
         [&] { SaveInPlace(path, file.next + "90,added,new\n", &written.st_mtim, true); }, nullptr, AsItIs, Refused},
        // Its links changed and its size kept, saved within the second of its time: the time's fraction tells.
        {"its name removed, saved anew at its size within its second",
         [&] {
           timespec within = written.st_mtim;
           within.tv_nsec = (within.tv_nsec + 1) % 1000000000;
           SaveInPlace(path, file.next, &within, true);
         },
         nullptr, AsItIs, Refused},
        {"replaced under its name", [&] { ReplaceUnderItsName(path, file.next); }, nullptr, AsItIs, AsItWas},
        {"cut short, put back within a tick", cut, [&] { SaveInPlace(path, file.old, &written.st_mtim); }, Refused,
         RefusedAtTheCut},
    };
    for (int64_t limit : {int64_t(-1), int64_t(20), int64_t(35)}) {
      for (std::size_t slice : {std::size_t(64), std::size_t(0)}) {
        TCsvOptions options;
        options.MaxRecords = limit;
        options.ReadSlice = slice;
        options.Locale.CurrentYear = 2026;
        // The points of a read of the file unchanged.
        WriteNew(path, file.old);
        std::vector<TCsvReadPoint> points;
        SetCsvReadHook([&](const String&, const TCsvReadPoint& at) { points.push_back(at); });
        const String asItWas = ReadOutcome(path, options);
        ASSERT_EQ(asItWas.find("error"), String::npos) << asItWas;
        bool again = false;
        for (std::size_t i = 2; i < points.size(); ++i) again = again || points[i].Offset < points[i - 1].Offset;
        if (file.readsAgain && slice > 0 && limit != 20) {
          EXPECT_TRUE(again) << "limit " << limit;
        }
        for (const auto& change : changes) {
          SetCsvReadHook(nullptr);
          WriteNew(path, file.old);
          change.change();
          const String asItIs = ReadOutcome(path, options);
          for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE(testing::Message() << file.name << ", limit " << limit << ", slices of " << slice << ", "
                                            << change.name << " at point " << k << " of " << points.size());
            WriteNew(path, file.old);
            ASSERT_EQ(::stat(path.c_str(), &written), 0);
            std::size_t seen = 0;
            SetCsvReadHook([&](const String&, const TCsvReadPoint&) {
              if (seen == k) change.change();
              if (seen == k + 1 && change.after) change.after();
              ++seen;
            });
            TOutcome expected = k == 0 ? change.opening : change.later;
            if (expected == RefusedAtTheCut)
              expected = k + 1 < points.size() && points[k + 1].Offset <= cutSize ? AsItWas : Refused;
            EXPECT_EQ(ReadOutcome(path, options), expected == AsItIs ? asItIs : expected == AsItWas ? asItWas : refused);
            EXPECT_GT(seen, k);
          }
        }
      }
    }
  }
}

// The hash by which bytes read are compared with a read of them again (a file whose change
// time moved while it was read): with the processor's vector instructions and without them it
// is the same, and bytes that differ from others of the same size anywhere hash otherwise: a
// byte changed at the start, in the middle, at the end (among the last bytes, fewer than a
// stripe of 64), two stripes swapped within a block of 16 and across blocks (two records of the
// same length exchanged), and a zero byte appended.
TEST(CsvReader, TheReadHashTellsBytesThatDifferAnywhere) {
  String bytes((1u << 20) + 100, '\0');
  uint64_t seed = 7;
  for (char& c : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    c = char(seed >> 56);
  }
  auto hashes = [](const String& s) {
    const uint64_t vector = HashRead(s), plain = HashRead(s, false);
    EXPECT_EQ(vector, plain) << s.size() << " bytes";
    return vector;
  };
  auto swapped = [](String s, std::size_t a, std::size_t b) {
    for (std::size_t i = 0; i < 64; ++i) std::swap(s[64 * a + i], s[64 * b + i]);
    return s;
  };
  for (const std::size_t size : {std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(100), std::size_t(1024),
                                 std::size_t(17 * 64 + 5), std::size_t(1) << 20, bytes.size()}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const String original = bytes.substr(0, size);
    const uint64_t hash = hashes(original);
    std::vector<String> others{original + '\0'};
    for (const std::size_t at : {std::size_t(0), size / 2, size - 1}) {
      others.push_back(original);
      others.back()[at] = char(others.back()[at] + 1);
    }
    if (size >= 2 * 64) others.push_back(swapped(original, 0, 1));
    if (size >= 17 * 64) others.push_back(swapped(original, 0, 16));
    for (const String& other : others) EXPECT_NE(hashes(other), hash);
  }
  hashes(String());
}

// Steps of a fault: files whose size the system gives wrongly, opened through a name ending
// .csv, were read to that size: a file of /proc (size 0) as an empty data set without a field,
// one of /sys (4096 for the few bytes it holds) refused as changed while it was read. They are
// read to the end their reads find, as their bytes read plainly give, with a record limit and
// without; each is read twice, to see that nothing tells the reader of a change.
TEST(CsvReader, FilesTheSystemSizesWronglyAreReadToTheirEnd) {
  TempFolder dir;
  for (const char* source : {"/proc/self/limits", "/sys/devices/system/cpu/online"}) {
    SCOPED_TRACE(source);
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      ADD_FAILURE() << "the system shows no " << source;
      continue;
    }
    const String bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct stat st {};
    ASSERT_EQ(::stat(source, &st), 0);
    ASSERT_NE(uint64_t(st.st_size), bytes.size()) << "the system gives its size rightly";
    const String link = dir.Path() + "/" + fs::path(source).filename().string() + ".csv";
    ASSERT_EQ(::symlink(source, link.c_str()), 0);
    for (int64_t limit : {int64_t(-1), int64_t(3)}) {
      TCsvOptions options;
      options.MaxRecords = limit;
      const String expected = WholeOutcome(bytes, options);
      ASSERT_EQ(expected.find("error"), String::npos) << expected;
      EXPECT_EQ(ReadOutcome(link, options), expected) << "limit " << limit;
      EXPECT_EQ(ReadOutcome(link, options), expected) << "limit " << limit << ", again";
    }
  }
}

// A process of its own whose environment is `strings`, for as long as this stands: the file of
// /proc that shows them (the system sizes it 0) reads as the strings, each ended by a NUL.
class TProcessWithEnvironment {
 public:
  explicit TProcessWithEnvironment(const std::vector<String>& strings) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    input_ = fds[1];
    // `cat` reads the pipe until it is closed; it is started when posix_spawn returns.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    std::vector<char*> env;
    for (const String& s : strings) env.push_back(const_cast<char*>(s.c_str()));
    env.push_back(nullptr);
    char cat[] = "cat";
    char* argv[] = {cat, nullptr};
    EXPECT_EQ(::posix_spawnp(&pid_, "cat", &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
  }
  ~TProcessWithEnvironment() {
    ::close(input_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  String EnvironmentFile() const { return "/proc/" + std::to_string(pid_) + "/environ"; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// Steps of faults: a file of NUL bytes was read whole before it was refused as no text file,
// which its first bytes decide (1 GiB: read into 1 GiB of memory for half a minute), and so was
// a file of records followed by zeros (2 GiB: read whole for five minutes; with a limit beyond
// its records, read until the memory ran out). A file is refused at the first NUL among the
// records it keeps, wherever it lies, having read no further than the MiB that holds it; a NUL
// after the records a limit keeps changes nothing of them. Sparse files, and files of /proc that
// the system sizes 0 and that read on for longer: one whose first byte is a NUL, and another
// process's environment, whose first NUL lies past the first 4 KiB; the bytes read counted
// through the read hook.
TEST(CsvReader, ANulInTheFirstBytesRefusesTheFileBeforeItIsReadWhole) {
  TempFolder dir;
  auto sparse = [&](const char* name, const String& start, uint64_t size = uint64_t(4) << 30) {
    const String path = dir.Path() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, start.data(), start.size()), ssize_t(start.size()));
    EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
    return path;
  };
  const String zeros = sparse("zeros.csv", ""), records = sparse("records.csv", "id,name\n1,a\n2,b\n");
  const String marked = sparse("marked.csv", "\xEF\xBB\xBF" "id,name\n1,a\n");
  // 1.5 MiB of records, then zeros to 64 MiB.
  String many = "id,name\n";
  for (int i = 0; many.size() < (3u << 19); ++i) many += std::to_string(i) + ",name " + std::to_string(i % 97) + "\n";
  const String thenZeros = sparse("then-zeros.csv", many, uint64_t(64) << 20);
  const String pages = dir.Path() + "/pagemap.csv";
  ASSERT_EQ(::symlink("/proc/self/pagemap", pages.c_str()), 0);
  // A text of 8 KiB, then 1.2 MiB of other strings.
  std::vector<String> strings{"id,name\n1," + String(8000, 'a') + "\n2,b"};
  for (int i = 0; i < 12; ++i) strings.push_back(String(100 << 10, 'x'));
  TProcessWithEnvironment process(strings);
  const String environment = dir.Path() + "/environ.csv";
  ASSERT_EQ(::symlink(process.EnvironmentFile().c_str(), environment.c_str()), 0);
  const uint64_t MiB = uint64_t(1) << 20;
  const struct {
    const String& path;
    int64_t limit;
    const char* outcome;  // empty: as the text of the first string of the environment gives it
    uint64_t readsAtMost;  // bytes into the file
  } cases[] = {
      {zeros, -1, "error: The file 'zeros.csv' is not a text file", MiB},
      {zeros, 100, "error: The file 'zeros.csv' is not a text file", MiB},
      {records, -1, "error: The file 'records.csv' is not a text file", MiB},
      {records, 3, "error: The file 'records.csv' is not a text file", MiB},
      {records, 2, "UTF-8 2\nid:0:1|1,2,\nname:3:1|[a],[b],\n", MiB},
      {marked, -1, "error: The file 'marked.csv' is not a text file", MiB},
      {thenZeros, -1, "error: The file 'then-zeros.csv' is not a text file", 2 * MiB},
      {thenZeros, 50000000, "error: The file 'then-zeros.csv' is not a text file", 2 * MiB},
      {thenZeros, 2, "UTF-8 2\nid:0:1|0,1,\nname:3:6|[name 0],[name 1],\n", MiB},
      {pages, -1, "error: The file 'pagemap.csv' is not a text file", MiB},
      {pages, 5, "error: The file 'pagemap.csv' is not a text file", MiB},
      {environment, -1, "error: The file 'environ.csv' is not a text file", MiB},
      {environment, 1, "", MiB},  // the first string's first record
  };
  // A read that goes on past 16 MiB is stopped there (as a read that fails), so a reader that
  // reads on does not fill the memory with the file of /proc.
  uint64_t furthest = 0;
  SetCsvReadHook([&](const String&, const TCsvReadPoint& at) {
    furthest = std::max(furthest, at.Offset);
    if (furthest > (uint64_t(16) << 20)) throw std::runtime_error("read on past 16 MiB");
  });
  Finally unhook{[] { SetCsvReadHook(nullptr); }};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << ", limit " << c.limit);
    furthest = 0;
    TCsvOptions options;
    options.MaxRecords = c.limit;
    String outcome;
    try {
      outcome = ReadOutcome(c.path, options);
    } catch (const std::runtime_error& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, *c.outcome ? String(c.outcome) : WholeOutcome(strings[0], options));
    EXPECT_LE(furthest, c.readsAtMost);
  }
}

// Steps of a fault: a file the system sizes 0 whose reads never end or wait for more (a kernel
// log, a tracing file system's pipe, a user-space file system's stream) hung the import. Such a
// file is read without waiting, within a bound of bytes and of time, and refused past them with
// a message that says so; a record limit ends the read once its records are read, and a NUL
// ends it where it lies. No file of the system plays these on demand: the reader's read stands
// in for them, over an empty file (size 0) on disk, and each read runs under a time limit.
TEST(CsvReader, AFileThatDoesNotEndIsRefused) {
  TempFolder dir;
  dir.Write("endless.csv", "");
  const String path = dir.Path() + "/endless.csv";
  struct stat file {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  const String records = "id,name\n" + Repeat("1,a\n", 1000);
  const uint64_t MiB = uint64_t(1) << 20, endsAt = 64 * MiB;
  enum TStream {
    Endless,     // records without end, as many as each read asks for
    Trickling,   // the same, a byte a read
    Waiting,     // nothing to read: a read waits, or would wait
    NulPastMiB,  // records, a NUL 1.5 MiB in, then records without end
  };
  // The stand-in's streams end at 64 MiB, and when the test gives up on a read; until then a
  // read that waits waits for that.
  std::mutex mutex;
  std::condition_variable changed;
  bool givenUp = false;
  TStream stream = Endless;
  TCsvReadSystem& system = CsvReadSystem();
  const TCsvReadSystem before = system;
  Finally putBack{[&] { system = before; }};
  system.Read = [&](int fd, void* to, std::size_t count) -> ssize_t {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_ino != file.st_ino || st.st_dev != file.st_dev) return ::read(fd, to, count);
    if (stream == Waiting) {
      if (::fcntl(fd, F_GETFL) & O_NONBLOCK) {
        errno = EAGAIN;
        return -1;
      }
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return givenUp; });
      return 0;
    }
    const uint64_t at = uint64_t(::lseek(fd, 0, SEEK_CUR));
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (givenUp || at >= endsAt) return 0;
    }
    std::size_t n = std::min<uint64_t>(stream == Trickling ? 1 : count, endsAt - at);
    char* out = static_cast<char*>(to);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = stream == NulPastMiB && at + i == 3 * MiB / 2 ? '\0' : records[std::size_t((at + i) % records.size())];
    ::lseek(fd, off_t(n), SEEK_CUR);
    return ssize_t(n);
  };
  uint64_t furthest = 0;
  SetCsvReadHook([&](const String&, const TCsvReadPoint& at) { furthest = std::max(furthest, at.Offset); });
  Finally unhook{[] { SetCsvReadHook(nullptr); }};
  const String notText = "error: The file 'endless.csv' is not a text file";
  const struct {
    TStream stream;
    int64_t limit;
    uint64_t mostBytes;
    std::chrono::milliseconds longest;
    String outcome;        // empty: the records the limit keeps
    uint64_t readsAtMost;  // bytes into the file
  } cases[] = {
      {Endless, -1, 8 * MiB, std::chrono::minutes(10), "error: The file 'endless.csv' does not end: its reads went on past 8 MiB",
       16 * MiB},
      {Endless, 3, 8 * MiB, std::chrono::minutes(10), "", MiB},
      {Trickling, -1, 1024 * MiB, std::chrono::milliseconds(200),
       "error: The file 'endless.csv' does not end: its reads went on for more than 0.2 seconds", 8 * MiB},
      {Waiting, -1, 8 * MiB, std::chrono::minutes(10), "error: The file 'endless.csv' does not end: its reads wait for more to come", 0},
      {Waiting, 3, 8 * MiB, std::chrono::minutes(10), "error: The file 'endless.csv' does not end: its reads wait for more to come", 0},
      {NulPastMiB, -1, 8 * MiB, std::chrono::minutes(10), notText, 2 * MiB},
      {NulPastMiB, 3, 8 * MiB, std::chrono::minutes(10), "", MiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stream " << c.stream << ", limit " << c.limit);
    stream = c.stream;
    givenUp = false;
    furthest = 0;
    system.MostBytesToEnd = c.mostBytes;
    system.LongestToEnd = c.longest;
    TCsvOptions options;
    options.MaxRecords = c.limit;
    auto outcome = std::async(std::launch::async, [&] { return ReadOutcome(path, options); });
    if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the read did not end";
      std::lock_guard<std::mutex> lock(mutex);
      givenUp = true;
      changed.notify_all();
    }
    EXPECT_EQ(outcome.get(), c.outcome.empty() ? WholeOutcome(records, options) : c.outcome);
    EXPECT_LE(furthest, c.readsAtMost);
  }
}

// One byte of another encoding far past a beginning of UTF-8 text with an accented letter leaves
// the file UTF-8: the byte reads as U+FFFD, the letters as they were.
TEST(CsvReader, AStrayBytePastTheBeginningLeavesUtf8Text) {
  String text = "n,t\n1,Jos\xC3\xA9\n";
  for (int i = 2; text.size() < (1u << 20) + 4096; ++i) text += std::to_string(i) + ",plain\n";
  for (const String& stray : {String("\x92"), String("\xA0"), String("\xFF")}) {
    SCOPED_TRACE(testing::PrintToString(stray));
    const TCsvTable t = ReadCsvBytes(text + "9,caf" + stray + "s\n", TCsvOptions{}, "x.csv");
    EXPECT_EQ(t.Encoding, "UTF-8");
    ASSERT_GT(t.RecordCount, 1u);
    EXPECT_EQ(String(t.Columns[1].Text(0)), "Jos\xC3\xA9");
    EXPECT_EQ(String(t.Columns[1].Text(t.RecordCount - 1)).substr(0, 3), "caf");
  }
}

// Arbitrary short texts of the characters that matter: every outcome is either a clear error
// or columns that all hold one value per record, and reading again gives the same.
TEST(CsvReader, ArbitraryTextsGiveConsistentColumnsOrAClearError) {
  const char alphabet[] = {'"', '"', ',', ',', '\r', '\n', 'a', '1', '2', '-', '.', '/', ':', ' ', 'e', '\xE6', '\x97', '\xA5'};
  TSeeded rnd{99};
  for (int round = 0; round < 2000; ++round) {
    String text;
    std::size_t len = rnd(60);
    for (std::size_t i = 0; i < len; ++i) text += alphabet[rnd(sizeof alphabet)];
    TCsvOptions options;
    options.MaxRecords = round % 3 == 0 ? int64_t(rnd(4)) : -1;
    options.Locale.CurrentYear = 2026;
    try {
      TCsvTable t = ReadCsvBytes(text, options, "x.csv");
      ASSERT_EQ(t.Columns.size(), t.Names.size());
      ASSERT_EQ(t.Types.size(), t.Names.size());
      for (const TMemColumn& c : t.Columns) ASSERT_EQ(c.Count(), t.RecordCount) << testing::PrintToString(text);
      if (options.MaxRecords >= 0) {
        ASSERT_LE(int64_t(t.RecordCount), options.MaxRecords);
      }
      TCsvTable again = ReadCsvBytes(text, options, "x.csv");
      ASSERT_EQ(again.Names, t.Names);
      ASSERT_EQ(again.RecordCount, t.RecordCount);
    } catch (const ECsvError& e) {
      ASSERT_NE(e.Message().find("'x.csv'"), String::npos) << e.Message();
    }
  }
}

}  // namespace
