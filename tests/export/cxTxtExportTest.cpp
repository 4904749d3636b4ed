// The text writer: golden lines for fixed widths, separators, begin and end strings and merged
// cells; display columns for full-width text.
#include <functional>
#include <memory>

#include "ExportTestSupport.h"

namespace {

// One sheet and the exact text file it must give.
struct TTextCase {
  const char* name;
  // Passed to AddSeparator in this order: the first goes between cells, the second before and the
  // third after each text.
  std::vector<String> separators;
  // Empty strings are not set at all, so their cells stay without data.
  std::vector<std::vector<String>> rows;
  std::function<void(IcxExportProvider& p)> more;
  String text;
};

// Without a separator each column is as wide as its longest text plus 2: "ab" makes 4, so "x" gets
// three blanks. Begin and end strings count too: "[ab]" makes 6. In the merged case each column
// counts 3 + 2 = 5, as the second line shows.
TEST(cxTxtExport, LinesOfTheSheet) {
  const TTextCase cases[] = {
      {"fixed widths", {}, {{"ab", "c"}, {"x", "yz"}}, nullptr, "ab  c   \r\nx   yz  \r\n"},
      {"separator with begin and end strings", {",", "\"", "\""}, {{"ab", "c"}}, nullptr, "\"ab\",\"c\"\r\n"},
      {"only a separator", {"\t"}, {{"a", "b", ""}, {"c", "", "d"}}, nullptr, "a\tb\t\r\nc\t\td\r\n"},
      {"begin and end strings in fixed columns", {"", "[", "]"}, {{"ab", "c"}, {"x", "yz"}}, nullptr,
       "[ab]  [c]   \r\n[x]   [yz]  \r\n"},
      {"calls after the third are ignored", {";", "<", ">", "!"}, {{"a", "b"}}, nullptr, "<a>;<b>\r\n"},
      // The merged text counts 3 columns toward each of its two columns.
      {"merged cells share their width", {}, {{"abcdef", "hidden"}, {"x", "y"}},
       [](IcxExportProvider& p) { p.SetCellUnion(0, 0, 1, 2); }, "abcdef       \r\nx    y    \r\n"},
      // Full-width characters take two columns, so the columns line up.
      {"display columns", {}, {{"日本", "a"}, {"abcd", "ｶﾅ"}}, nullptr, "日本  a   \r\nabcd  ｶﾅ  \r\n"},
      {"typed values", {"|"}, {{"", ""}},
       [](IcxExportProvider& p) {
         p.SetCellDataDouble(0, 0, 2.5);
         p.SetCellDataWideString(1, 0, u"wide");
       },
       "2.5|wide\r\n"},
  };
  for (const TTextCase& c : cases) {
    TTempFolder dir;
    String file = dir.File("t.txt");
    {
      auto p = MakeProvider(cxExportToText, file);
      auto separators = std::dynamic_pointer_cast<IcxExportSeparators>(p);
      // Stops the test here, as the next line would use a null pointer.
      ASSERT_NE(separators, nullptr);
      for (const String& s : c.separators) separators->AddSeparator(s);
      // The first row gives the column count, so the other rows of a case must not be longer.
      p->SetRange(Integer(c.rows[0].size()), Integer(c.rows.size()), false);
      for (size_t r = 0; r < c.rows.size(); ++r)
        for (size_t col = 0; col < c.rows[r].size(); ++col)
          if (!c.rows[r][col].empty()) p->SetCellDataString(Integer(col), Integer(r), c.rows[r][col]);
      // Runs after the texts are in place, so a merge acts on filled cells.
      if (c.more) c.more(*p);
      EXPECT_FALSE(p->SupportGraphic());
      p->Commit();
    }
    EXPECT_EQ(ReadWholeFile(file), c.text) << c.name;
  }
}

TEST(cxTxtExport, WritesNothingBeforeCommitAndNoStylesOrNestedCaches) {
  TTempFolder dir;
  String file = dir.File("n.txt");
  auto p = MakeProvider(cxExportToText, file);
  p->SetRange(2, 1, false);
  // The writer accepts a style but lets nothing of it reach the file.
  p->SetCellStyle(0, 0, p->RegisterStyle(SampleStyle()));
  auto nested = MakeProvider(cxExportToText, file);
  nested->SetRange(1, 1, false);
  nested->SetCellDataString(0, 0, "detail");
  std::dynamic_pointer_cast<IcxCellInternalCache>(p)->SetCellCache(1, 0, std::dynamic_pointer_cast<IcxCellInternalCache>(nested));
  p->SetCellDataString(1, 0, "under the cache");
  EXPECT_FALSE(FileExists(file));
  p->Commit();
  // The text under the nested cache is dropped together with the cache. Both columns then have
  // width 0 + 2, which makes four blanks.
  EXPECT_EQ(ReadWholeFile(file), "    \r\n");
}

TEST(cxTxtExport, AFileThatCannotBeCreatedRaisesTheStreamError) {
  TTempFolder dir;
  auto p = MakeProvider(cxExportToText, dir.File("missing/x.txt"));
  p->SetRange(1, 1, false);
  EXPECT_THROW(p->Commit(), EFCreateError);
}

}  // namespace
