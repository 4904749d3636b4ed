// The XML writer: golden packets and stylesheet, the two files read by xmllint,
// the stylesheet applied by xsltproc and its HTML read back by html5lib, file
// names and errors.
#include <cstdio>
#include <functional>
#include <memory>

#include "ExportTestSupport.h"
#include "vcl/Graphics.h"

using namespace korvan;

namespace {

// The text stops inside the open href attribute, so every use must go on with the stylesheet's
// name and the closing quote and "?>". Line ends in the expected packets are CR LF.
const String kHead = "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"";

// The character references of an ASCII text.
String Refs(const String& s) {
  String out;
  // Works byte by byte: "a<b" gives "&#97;&#60;&#98;". The cast keeps bytes above 127 from turning
  // negative where char is signed, yet a UTF-8 letter would still come out as two references, so
  // expected texts with such letters are spelled out by hand.
  for (char c : s) out += "&#" + IntToStr(Integer(static_cast<unsigned char>(c))) + ";";
  return out;
}

// The sizing line of the given column widths.
String SizingLine(std::initializer_list<Integer> widths) {
  String out = "<LINE>\r\n";
  // The cells have no height and carry nothing but the widths. An empty list gives a LINE without
  // cells, the same text the test of a commit without a range expects.
  for (Integer w : widths) out += "<CELL Width=\"" + IntToStr(w) + "\" Height=\"0\">\r\n</CELL>\r\n";
  return out + "</LINE>\r\n";
}

// Compares the packet in slices: the head up to the styles, parts of the style list, then
// everything from the end of the styles to the end of the file. The sheet holds a merged styled
// text, a real ".", an empty styled cell and a number, so that each way of choosing a StyleClass
// turns up.
TEST(cxXmlExport, GoldenPacket) {
  TTempFolder dir;
  String file = dir.File("data.xml");
  {
    auto p = MakeProvider(cxExportToXml, file);
    p->SetRange(3, 2, true);
    p->SetColumnWidth(0, 10);
    p->SetColumnWidth(1, 20);
    p->SetColumnWidth(2, 30);
    TcxCacheCellStyle s = SampleStyle(10);
    s.AlignText = catRight;
    s.FontStyle = cfsBold | cfsUnderline;
    s.FontColor = 0x0000FF;
    s.FontCharset = 1;
    // Colours keep red in the low byte: 0x102030 must come out as rgb(48,32,16), and the font's
    // 0x0000FF as rgb(255,0,0). Three different bytes here would expose a swapped order.
    s.BrushBkColor = 0x102030;
    s.BrushFgColor = 0x000080;
    // The index gives the side: 0 left, 1 up, 2 right, 3 down. The values are the default flag,
    // the width and the colour. Border 1 has the flag set together with width 5, and the packet
    // must still show that width beside IsDefault="True".
    s.Borders[0] = {0, 2, 0x00FF00};
    s.Borders[1] = {1, 5, 0x00FF00};
    s.Borders[2] = {0, 0, 0xFF0000};
    s.Borders[3] = {0, 1, 0x808080};
    Integer styled = p->RegisterStyle(s);
    // Column and row come first, then height before width: 1, 3 makes one row of three columns,
    // seen below as ColSpan="3" with no RowSpan.
    p->SetCellStyleEx(0, 0, 1, 3, styled);
    p->SetCellDataString(0, 0, "a<b");
    p->SetCellDataString(0, 1, ".");
    // This cell gets a style but no content. The writer puts a "." in it and gives it a derived
    // style, here number 2, whose text has the colour of the background.
    p->SetCellStyle(1, 1, styled);
    p->SetCellDataInteger(2, 1, 42);
    p->Commit();
  }
  const String style0 =
      "<STYLE Id=\"0\" AlignText=\"Right\" CellPadding=\" 3\" "
      "FontName=\"Arial\" FontCharset=\"1\" Bold=\"True\""
      " Italic=\"False\" Underline=\"True\" StrikeOut=\"False\" "
      "FontColor=\"rgb(255,0,0)\" FontSize=\"10\""
      " BrushStyle=\"Solid\" BrushBkColor=\"rgb(48,32,16)\" "
      "BrushFgColor=\"rgb(128,0,0)\">\r\n"
      "<BORDER_LEFT IsDefault=\"False\" Width=\"2\" "
      "Color=\"rgb(0,255,0)\"/>\r\n"
      "<BORDER_UP IsDefault=\"True\" Width=\"5\" Color=\"rgb(0,255,0)\"/>\r\n"
      "<BORDER_RIGHT IsDefault=\"False\" Width=\"0\" "
      "Color=\"rgb(0,0,255)\"/>\r\n"
      "<BORDER_DOWN IsDefault=\"False\" Width=\"1\" "
      "Color=\"rgb(128,128,128)\"/>\r\n"
      "</STYLE>\r\n";
  String packet = ReadWholeFile(file);
  // Style 1 is the empty cell's font-size-1 copy, style 2 that copy with the
  // text in the background colour.
  auto at = [&](const char* from) { return packet.find(from); };
  // Ends the test at this point, with the whole packet in the message, if the third style is
  // missing; the slices cut below would then tell little.
  ASSERT_NE(at("<STYLE Id=\"2\""), String::npos) << packet;
  // The slice begins with the opening tag and leaves out the closing one, which starts the last
  // slice.
  String styles = packet.substr(at("<STYLES>"), at("</STYLES>") - at("<STYLES>"));
  EXPECT_EQ(packet.substr(0, at("<STYLES>")),
            kHead + "data.xsl\"?>\r\n<CACHE>\r\n<TITLE>" + Refs("data") + "</TITLE>\r\n");
  // The 10 is the length of "<STYLES>" plus its line break, 8 + 2, so the comparison covers
  // exactly the opening tag and the first style.
  EXPECT_EQ(styles.substr(0, 10 + style0.size()), "<STYLES>\r\n" + style0);
  EXPECT_NE(styles.find("<STYLE Id=\"1\" AlignText=\"Right\" "
                        "CellPadding=\"0px\" FontName=\"Arial\""),
            String::npos);
  // The font colour equals BrushBkColor, which is what hides the "." of the empty cell. Size 1
  // shows that it was derived from style 1 and not directly from style 0.
  EXPECT_NE(styles.find("FontColor=\"rgb(48,32,16)\" FontSize=\"1\" "
                        "BrushStyle=\"Solid\" BrushBkColor=\"rgb(48,32,16)\""),
            String::npos);
  // The merged cell's width is the sum 10 + 20 + 30 = 60. A class of -1 marks a cell without a
  // style of its own, and the real "." in the first column keeps it. "a<b" is written wholly in
  // references, while "42" stays plain. No line break follows the </LINE> of a data row, unlike
  // that of the sizing line.
  EXPECT_EQ(packet.substr(at("</STYLES>")), "</STYLES>\r\n<LINES ColCount=\"3\" RowCount=\"2\">\r\n" +
                                                SizingLine({10, 20, 30}) +
                                                "<LINE>\r\n<CELL Width=\"60\" Align=\"right\" ColSpan=\"3\" "
                                                "StyleClass=\"0\">" +
                                                Refs("a<b") +
                                                "</CELL>\r\n</LINE>"
                                                "<LINE>\r\n<CELL Width=\"10\" Align=\"center\" "
                                                "StyleClass=\"-1\">.</CELL>\r\n"
                                                "<CELL Width=\"20\" Align=\"right\" StyleClass=\"2\">.</CELL>\r\n"
                                                "<CELL Width=\"30\" Align=\"center\" "
                                                "StyleClass=\"-1\">42</CELL>\r\n</LINE>"
                                                "</LINES></CACHE>");
}

// One style element: black-on-white text, grey borders of the given width.
String StyleElement(Integer id, const char* align, const char* font, Integer size, const char* fontColor,
                    Integer border) {
  // Size 1 is the one case with "0px" padding; other sizes give " 3", with the leading space as
  // part of the expected value.
  String out = "<STYLE Id=\"" + IntToStr(id) + "\" AlignText=\"" + align + "\" CellPadding=\"" +
               (size == 1 ? "0px" : " 3") + "\" FontName=\"" + font +
               "\" FontCharset=\"0\" Bold=\"False\" Italic=\"False\" Underline=\"False\" StrikeOut=\"False\" "
               "FontColor=\"" + fontColor + "\" FontSize=\"" + IntToStr(size) +
               "\" BrushStyle=\"Solid\" BrushBkColor=\"rgb(255,255,255)\" BrushFgColor=\"rgb(0,0,0)\">\r\n";
  // The order is fixed, since the result is compared as one text. It matches indexes 0 to 3 of a
  // style's Borders.
  for (const char* side : {"LEFT", "UP", "RIGHT", "DOWN"})
    out += "<BORDER_" + String(side) + " IsDefault=\"False\" Width=\"" + IntToStr(border) +
           "\" Color=\"rgb(128,128,128)\"/>\r\n";
  return out + "</STYLE>\r\n";
}

// A picture cell beside a nested cache of a text and an empty styled cell, without grid lines:
// the picture's "." hidden in a copy of the borderless sheet default, the nested empty cell in
// the hidden copy of its font-size-1 copy.
TEST(cxXmlExport, GoldenPacketWithAPictureAndANestedCache) {
  TTempFolder dir;
  String file = dir.File("p.xml");
  {
    auto p = MakeProvider(cxExportToXml, file);
    p->SetRange(2, 1, false);
    p->SetColumnWidth(0, 40);
    p->SetColumnWidth(1, 50);
    auto* bitmap = new TBitmap(kStandalone);
    bitmap->SetSize(4, 3);
    TGraphic* g = bitmap;
    // The test deletes its picture right after handing it over and before Commit, so the picture
    // file checked at the end must not depend on the caller's object.
    p->SetCellGraphic(0, 0, g);
    delete g;
    // The nested provider is made for the same file name as the outer one. That puts both under
    // one style numbering: the nested cell's styles appear in the outer packet's STYLES as 1, 2
    // and 4.
    auto nested = MakeProvider(cxExportToXml, file);
    nested->SetRange(1, 2, false);
    nested->SetColumnWidth(0, 33);
    nested->SetCellDataString(0, 0, "inner");
    nested->SetCellStyle(0, 1, nested->RegisterStyle(SampleStyle(11)));
    // SetCellCache belongs to the cache interface, hence the casts on both sides. The nested
    // provider is not committed itself; its lines are written inside cell (1, 0) when the outer
    // one commits.
    dynamic_cast<IcxCellInternalCache*>(p.get())
        ->SetCellCache(1, 0, std::dynamic_pointer_cast<IcxCellInternalCache>(nested));
    p->Commit();
  }
  const char* black = "rgb(0,0,0)";
  const char* white = "rgb(255,255,255)";
  // Style 0 is the sheet default, 1 the registered Arial 11, 2 its size-1 copy, 3 the hidden
  // borderless default and 4 the hidden copy of 2. Only 3 and 4 are named by a cell, but the whole
  // list is written. The nested LINES element has its own counts and its own sizing line.
  EXPECT_EQ(ReadWholeFile(file),
            kHead + "p.xsl\"?>\r\n<CACHE>\r\n<TITLE>" + Refs("p") + "</TITLE>\r\n<STYLES>\r\n" +
                StyleElement(0, "Center", "Tahoma", 8, black, 1) + StyleElement(1, "Left", "Arial", 11, black, 1) +
                StyleElement(2, "Left", "Arial", 1, black, 1) + StyleElement(3, "Center", "Tahoma", 8, white, 0) +
                StyleElement(4, "Left", "Arial", 1, white, 1) +
                "</STYLES>\r\n<LINES ColCount=\"2\" RowCount=\"1\">\r\n" + SizingLine({40, 50}) +
                "<LINE>\r\n<CELL Width=\"40\" Align=\"center\" StyleClass=\"3\"><IMAGE Src=\"p.images/p_0.bmp\">"
                "</IMAGE>.</CELL>\r\n<CELL Width=\"50\" Align=\"center\" StyleClass=\"-1\">"
                "<LINES ColCount=\"1\" RowCount=\"2\">\r\n" +
                SizingLine({33}) +
                "<LINE>\r\n<CELL Width=\"33\" Align=\"center\" StyleClass=\"-1\">inner</CELL>\r\n</LINE>"
                "<LINE>\r\n<CELL Width=\"33\" Align=\"left\" StyleClass=\"4\">.</CELL>\r\n</LINE></LINES></CELL>\r\n"
                "</LINE></LINES></CACHE>");
  EXPECT_TRUE(FileExists(dir.File("p.images/p_0.bmp")));
  if (HaveCommand("xmllint")) {
    // With --noout xmllint prints nothing for a well-formed file, and echo runs only after exit
    // code 0. Error output is joined in, so a message or a failing exit code makes the text differ
    // from "ok\n". The quotes keep file names with blanks or "&" in one piece.
    EXPECT_EQ(CommandOutput("xmllint --noout '" + file + "' 2>&1 && echo ok"), "ok\n");
  }
}

// Nothing in the expected text comes from the sheet, so a 1 by 1 sheet without content is enough.
// The templates have to fit the element and attribute names the packet tests expect.
TEST(cxXmlExport, GoldenStyleSheet) {
  // One entry is one line without its line break. Neighbouring literals with no comma between them
  // join into a single entry, as with the xsl:stylesheet tag and its namespace.
  const String lines[] = {
      "<?xml version=\"1.0\"?>",
      "",
      "<xsl:stylesheet version=\"1.0\" "
      "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
      "<xsl:template match=\"/\">",
      "<xsl:apply-templates select=\"CACHE\" />",
      "</xsl:template>",
      "",
      "<xsl:template match=\"CACHE\">",
      "<html>",
      "<head>",
      "<xsl:apply-templates select=\"TITLE\" />",
      "<xsl:apply-templates select=\"STYLES\" />",
      "</head>",
      "<body>",
      "<xsl:apply-templates select=\"LINES\" />",
      "</body>",
      "</html>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"TITLE\">",
      "<title>",
      "<xsl:value-of select=\".\" />",
      "</title>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"STYLES\">",
      "<style type=\"text/css\">",
      "<xsl:apply-templates select=\"STYLE\" />",
      "</style>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"STYLE\">",
      ".Style<xsl:value-of select=\"@Id\" />",
      "{ border-style: solid;",
      "  padding: <xsl:value-of select=\"@CellPadding\" />;",
      "  font-family: <xsl:value-of select=\"@FontName\" />;",
      "  mso-font-charset: <xsl:value-of select=\"@FontCharset\" />;",
      "  font-size: <xsl:value-of select=\"@FontSize\" />pt;",
      "  color: <xsl:value-of select=\"@FontColor\" />;",
      "  background-color: <xsl:value-of select=\"@BrushBkColor\" />;",
      "<xsl:if test=\"@Bold='True'\">",
      "  font-weight: bold;",
      "</xsl:if>",
      "<xsl:if test=\"@Italic='True'\">",
      "  font-style: italic;",
      "</xsl:if>",
      "<xsl:if test=\"@Underline='True'\">",
      "  text-decoration: underline;",
      "</xsl:if>",
      "<xsl:if test=\"@StrikeOut='True'\">",
      "  text-decoration: line-through;",
      "</xsl:if>",
      "<xsl:apply-templates select=\"BORDER_LEFT\" />",
      "<xsl:apply-templates select=\"BORDER_UP\" />",
      "<xsl:apply-templates select=\"BORDER_RIGHT\" />",
      "<xsl:apply-templates select=\"BORDER_DOWN\" />",
      "}",
      "</xsl:template>",
      "",
      "<xsl:template match=\"BORDER_LEFT\">",
      "border-left-width: <xsl:value-of select=\"@Width\" />;",
      "border-left-color: <xsl:value-of select=\"@Color\" />;",
      "</xsl:template>",
      "",
      "<xsl:template match=\"BORDER_UP\">",
      "border-top-width: <xsl:value-of select=\"@Width\" />;",
      "border-top-color: <xsl:value-of select=\"@Color\" />;",
      "</xsl:template>",
      "",
      "<xsl:template match=\"BORDER_RIGHT\">",
      "border-right-width: <xsl:value-of select=\"@Width\" />;",
      "border-right-color: <xsl:value-of select=\"@Color\" />;",
      "</xsl:template>",
      "",
      "<xsl:template match=\"BORDER_DOWN\">",
      "border-bottom-width: <xsl:value-of select=\"@Width\" />;",
      "border-bottom-color: <xsl:value-of select=\"@Color\" />;",
      "</xsl:template>",
      "",
      "<xsl:template match=\"LINES\">",
      "<table border=\"0\" cellspacing=\"0\">",
      "<xsl:apply-templates select=\"LINE\" />",
      "</table>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"LINE\">",
      "<tr>",
      "<xsl:apply-templates select=\"CELL\" />",
      "</tr>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"CELL\">",
      "<td>",
      "<xsl:attribute name=\"nowrap\"></xsl:attribute>",
      "<xsl:attribute name=\"width\"><xsl:value-of select=\"@Width\" "
      "/></xsl:attribute>",
      "<xsl:attribute name=\"height\"><xsl:value-of select=\"@Height\" "
      "/></xsl:attribute>",
      "<xsl:attribute name=\"align\"><xsl:value-of select=\"@Align\" "
      "/></xsl:attribute>",
      "<xsl:attribute name=\"colspan\"><xsl:value-of select=\"@ColSpan\" "
      "/></xsl:attribute>",
      "<xsl:attribute name=\"rowspan\"><xsl:value-of select=\"@RowSpan\" "
      "/></xsl:attribute>",
      // The cells' class names are those of the rules (".Style" above).
      "<xsl:attribute name=\"class\">Style<xsl:value-of select=\"@StyleClass\" "
      "/></xsl:attribute>",
      "<xsl:choose>",
      "<xsl:when test=\"LINES\">",
      "<xsl:apply-templates select=\"LINES\" />",
      "</xsl:when>",
      "<xsl:when test=\"IMAGE\">",
      "<xsl:apply-templates select=\"IMAGE\" />",
      "</xsl:when>",
      "<xsl:otherwise>",
      "<xsl:value-of select=\".\" />",
      "</xsl:otherwise>",
      "</xsl:choose>",
      "</td>",
      "</xsl:template>",
      "",
      "<xsl:template match=\"IMAGE\">",
      "<img>",
      "<xsl:attribute name=\"src\"><xsl:value-of select=\"@Src\" "
      "/></xsl:attribute>",
      "</img>",
      "</xsl:template>",
      "",
      "</xsl:stylesheet>",
  };
  // Guards the commas of the table: a forgotten one would silently join two lines, and the count
  // would drop to 120.
  static_assert(std::size(lines) == 121);
  String expected;
  for (const String& line : lines) expected += line + "\r\n";
  TTempFolder dir;
  auto p = MakeProvider(cxExportToXml, dir.File("s.xml"));
  p->SetRange(1, 1, false);
  p->Commit();
  // The provider is still alive here, so Commit itself must have finished writing the stylesheet;
  // the destructor cannot be what completes it.
  EXPECT_EQ(ReadWholeFile(dir.File("s.xsl")), expected);
}

// One sheet per case: what the link does, then fragments the packet must hold
// and must not hold.
struct TXmlCase {
  const char* name;
  Integer cols, rows;
  // Fills the sheet after its range is set and before Commit. The file name is passed for the
  // nested case, which needs a second provider of the same file.
  std::function<void(IcxExportProvider& p, const String& file)> fill;
  // Each fragment is searched for on its own anywhere in the packet, so the order between
  // fragments is not checked. Order matters only within one fragment.
  std::vector<String> present;
  std::vector<String> absent;
};

TEST(cxXmlExport, SheetsGiveTheirFragments) {
  const TXmlCase cases[] = {
      {"texts and values",
       4,
       1,
       [](IcxExportProvider& p, const String&) {
         p.SetCellDataString(0, 0, "Plain text, 1.5 (ok)");
         p.SetCellDataDouble(1, 0, 2.25);
         p.SetCellDataInteger(2, 0, -7);
         // One character outside the plain set turns the whole text into references. The "$" does
         // so here, and the digits of "$12.50" are then encoded too.
         p.SetCellValue(3, 0, Variant(Currency(12.5)));
       },
       {">Plain text, 1.5 (ok)</CELL>", ">2.25</CELL>", ">-7</CELL>", ">" + Refs("$12.50") + "</CELL>"},
       {}},
      {"non-ASCII texts are references, a surrogate pair one reference",
       2,
       1,
       [](IcxExportProvider& p, const String&) {
         // The last character is U+1F600, stored in UTF-16 as a surrogate pair. It must become the
         // single reference 128512; 55357, the first half of the pair (0xD83D), may not appear.
         p.SetCellDataWideString(0, 0, u"日本<\U0001F600");
         // XML 1.0 does not allow U+0001 even as a reference, so U+FFFD (65533) takes its place.
         // The tab is allowed and stays as 9.
         p.SetCellDataString(1, 0, "é\x01\t");
       },
       {">&#26085;&#26412;&#60;&#128512;</CELL>", ">&#233;&#65533;&#9;</CELL>"},
       {"&#55357;"}},
      {"font names are encoded like texts",
       1,
       1,
       [](IcxExportProvider& p, const String&) {
         TcxCacheCellStyle s = SampleStyle();
         // A bare quote would end the FontName attribute early. As with cell texts, the whole name
         // is encoded and not just the quote.
         cxSetStyleFontName(s, "MS \"Gothic\"");
         p.SetCellStyle(0, 0, s);
         p.SetCellDataString(0, 0, "x");
       },
       {"FontName=\"" + Refs("MS \"Gothic\"") + "\""},
       {}},
      {"alignment 2 and font size 1, other brush and alignment values",
       2,
       1,
       [](IcxExportProvider& p, const String&) {
         TcxCacheCellStyle s = SampleStyle(1);
         s.AlignText = catRight;
         s.BrushStyle = cbsClear;
         p.SetCellStyle(0, 0, s);
         // The text keeps the cell from counting as empty. An empty cell would be given a hidden
         // copy, and the class would no longer be the 0 expected here.
         p.SetCellDataString(0, 0, "x");
         // Values without a name, 7 for the alignment and 9 for the brush, must give empty
         // attributes, for the alignment both in the style and in the cell. The size of 12 also
         // brings back the " 3" padding.
         s.AlignText = 7;
         s.BrushStyle = 9;
         s.FontSize = 12;
         p.SetCellStyle(1, 0, s);
         p.SetCellDataString(1, 0, "y");
       },
       {"AlignText=\"Right\" CellPadding=\"0px\"", "BrushStyle=\"Clear\"", "AlignText=\"\" CellPadding=\" 3\"",
        "BrushStyle=\"\"", "Align=\"right\" StyleClass=\"0\">x<", "Align=\"\" StyleClass=\"1\">y<"},
       {}},
      {"merged cells: summed width, spans above 1, hidden cells skipped",
       4,
       3,
       [](IcxExportProvider& p, const String&) {
         // Column 0 is left without a width, and its cells are expected to have no Width attribute
         // at all.
         p.SetColumnWidth(1, 10);
         p.SetColumnWidth(2, 20);
         p.SetColumnWidth(3, 30);
         // Height comes before width here too: 1, 3 covers columns 1 to 3, whose widths add up to
         // 60. The union below, 2, 1, covers two rows of column 0.
         p.SetCellUnion(1, 0, 1, 3);
         p.SetCellDataString(1, 0, "m");
         p.SetCellUnion(0, 1, 2, 1);
         p.SetCellDataString(0, 1, "r");
         // This cell lies under the union that starts at (0, 1), so its text must not be written,
         // and the last line begins with the cell of column 1.
         p.SetCellDataString(0, 2, "hidden");
       },
       {"<CELL Width=\"60\" Align=\"center\" ColSpan=\"3\" "
        "StyleClass=\"-1\">m</CELL>",
        "<LINE>\r\n<CELL Align=\"center\" RowSpan=\"2\" "
        "StyleClass=\"-1\">r</CELL>\r\n<CELL Width=\"10\"",
        // Empty default-style cells: the hidden copy of the default style (0),
        // then its font-size-1 copy (1).
        "<LINE>\r\n<CELL Width=\"10\" Align=\"center\" "
        "StyleClass=\"1\">.</CELL>"},
       {"hidden", "ColSpan=\"1\"", "RowSpan=\"1\""}},
      {"a real \".\" keeps its style, an empty cell's is hidden",
       3,
       1,
       [](IcxExportProvider& p, const String&) {
         TcxCacheCellStyle s = SampleStyle();
         s.FontColor = 0x0000FF;
         s.BrushBkColor = 0xFFFFFF;
         Integer id = p.RegisterStyle(s);
         p.SetCellStyle(0, 0, id);
         p.SetCellDataString(0, 0, ".");
         // Same style id as the cell before, but no text. Its size-1 copy becomes style 1 and the
         // hidden copy style 2, while the real "." stays with 0.
         p.SetCellStyle(1, 0, id);
         // A "." given as a wide string must count as text as well. Were it taken for an empty
         // cell, copies of the default style would follow, and the absent style 3 would appear.
         p.SetCellDataWideString(2, 0, u".");
       },
       {"StyleClass=\"0\">.</CELL>", "StyleClass=\"2\">.</CELL>", "StyleClass=\"-1\">.</CELL>\r\n</LINE>",
        "<STYLE Id=\"2\" AlignText=\"Left\" CellPadding=\"0px\" "
        "FontName=\"Arial\" FontCharset=\"0\" Bold=\"False\""
        " Italic=\"False\" Underline=\"False\" StrikeOut=\"False\" "
        "FontColor=\"rgb(255,255,255)\" FontSize=\"1\""},
       {"<STYLE Id=\"3\""}},
      {"a bitmap picture cell",
       1,
       1,
       [](IcxExportProvider& p, const String&) {
         auto* bitmap = new TBitmap(kStandalone);
         bitmap->SetSize(4, 3);
         TGraphic* g = bitmap;
         p.SetCellGraphic(0, 0, g);
         delete g;
       },
       {"StyleClass=\"0\"><IMAGE Src=\"x.images/x_0.bmp\"></IMAGE>.</CELL>",
        "<STYLE Id=\"0\" AlignText=\"Center\" CellPadding=\" 3\" "
        "FontName=\"Tahoma\""},
       {}},
      {"a nested cache inside a cell",
       2,
       1,
       [](IcxExportProvider& p, const String& file) {
         auto nested = MakeProvider(cxExportToXml, file);
         nested->SetRange(1, 2, false);
         nested->SetColumnWidth(0, 33);
         nested->SetCellDataString(0, 0, "inner");
         Integer s = nested->RegisterStyle(SampleStyle(11));
         nested->SetCellStyle(0, 1, s);
         auto* master = dynamic_cast<IcxCellInternalCache*>(&p);
         // The local pointer ends with this function, but the nested lines are written later, in
         // the outer Commit, so the outer provider must still be able to reach the cache then.
         master->SetCellCache(1, 0, std::dynamic_pointer_cast<IcxCellInternalCache>(nested));
         p.SetCellDataString(0, 0, "outer");
       },
       // Style 0 is the default style, registered when the second provider of
       // the file took the manager; 2 the empty detail cell's size-1 copy, 3
       // that copy hidden.
       {"<CELL Align=\"center\" StyleClass=\"-1\">outer</CELL>\r\n<CELL "
        "Align=\"center\" StyleClass=\"-1\">"
        "<LINES ColCount=\"1\" RowCount=\"2\">\r\n" +
            SizingLine({33}) +
            "<LINE>\r\n<CELL Width=\"33\" Align=\"center\" "
            "StyleClass=\"-1\">inner</CELL>\r\n</LINE>"
            "<LINE>\r\n<CELL Width=\"33\" Align=\"left\" "
            "StyleClass=\"3\">.</CELL>\r\n</LINE></LINES></CELL>\r\n"
            "</LINE></LINES></CACHE>",
        "<STYLE Id=\"3\""},
       {"<STYLE Id=\"4\""}},
  };
  for (const TXmlCase& c : cases) {
    // A new folder for each case lets all of them use the name x.xml, which the expected picture
    // path relies on, without reading files left by another case.
    TTempFolder dir;
    String file = dir.File("x.xml");
    {
      auto p = MakeProvider(cxExportToXml, file);
      p->SetRange(c.cols, c.rows, true);
      c.fill(*p, file);
      p->Commit();
    }
    String packet = ReadWholeFile(file);
    for (const String& f : c.present) EXPECT_NE(packet.find(f), String::npos) << c.name << ": " << f << "\n" << packet;
    for (const String& f : c.absent) EXPECT_EQ(packet.find(f), String::npos) << c.name << ": " << f << "\n" << packet;
    // The packet declares no encoding, so characters beyond ASCII must appear as references.
    // Without the cast a signed char above 127 would be negative and pass the test.
    for (char ch : packet) EXPECT_TRUE(static_cast<unsigned char>(ch) < 128) << c.name;
    if (HaveCommand("xmllint")) {
      EXPECT_EQ(CommandOutput("xmllint --noout '" + file + "' 2>&1 && echo ok"), "ok\n") << c.name << "\n" << packet;
    }
  }
  // Placed last, so the fragments are checked even without xmllint. A failure above still counts
  // as a failure; the skip only reports that the validation did not take place.
  if (!HaveCommand("xmllint")) GTEST_SKIP() << "xmllint is missing: the packets were not validated";
}

TEST(cxXmlExport, StyleSheetBesideThePacket) {
  struct Case {
    const char* file;        // inside the test folder
    const char* styleSheet;  // inside the test folder
    // Relative to the packet's folder and percent-encoded from the UTF-8 bytes: "é" gives %C3%A9,
    // a blank %20 and "&" %26.
    const char* href;
    const char* title;
  };
  const Case cases[] = {
      {"data.xml", "data.xsl", "data.xsl", "data"},
      // A name without an extension in a dotted folder: the folder's dot is no
      // extension.
      {"v1.2/out", "v1.2/out.xsl", "out.xsl", "out"},
      {"a.b.xml", "a.b.xsl", "a.b.xsl", "a.b"},
      {"Résumé & co.xml", "Résumé & co.xsl", "R%C3%A9sum%C3%A9%20%26%20co.xsl", "R&#233;sum&#233; &amp; co"},
  };
  for (const Case& c : cases) {
    TTempFolder dir;
    std::filesystem::create_directories(dir.File("v1.2"));
    String file = dir.File(c.file);
    {
      auto p = MakeProvider(cxExportToXml, file);
      // A second pointer to the same provider, needed to ask for the stylesheet's name, which is
      // "_" until Commit replaces it with the full path.
      auto xml = std::dynamic_pointer_cast<TcxXMLExportProvider>(p);
      EXPECT_EQ(xml->StyleSheetFileName(), "_");
      p->SetRange(1, 1, false);
      p->Commit();
      EXPECT_EQ(xml->StyleSheetFileName(), dir.File(c.styleSheet));
    }
    EXPECT_TRUE(FileExists(dir.File(c.styleSheet))) << c.file;
    String packet = ReadWholeFile(file);
    String title = c.title;
    // Refs encodes single bytes, so it cannot give the expected text for a title with "é". That
    // case, picked out by its "&", is written by hand with one reference for each character: 82
    // for "R", 233 for "é", 38 for "&".
    if (String(c.title).find('&') == String::npos)
      title = Refs(title);
    else
      title = "&#82;&#233;&#115;&#117;&#109;&#233;&#32;&#38;&#32;&#99;&#111;";
    EXPECT_EQ(packet.substr(0, packet.find("<STYLES>")),
              kHead + c.href + "\"?>\r\n<CACHE>\r\n<TITLE>" + title + "</TITLE>\r\n")
        << c.file;
    // xsltproc finds the stylesheet through the packet's instruction.
    if (!HaveCommand("xsltproc")) continue;
    String html = CommandOutput("xsltproc '" + file + "' 2>&1");
    // The table tag comes from the stylesheet's LINES template, so finding it shows that the sheet
    // was located through href and applied. Error output is joined in and thus appears in the
    // failure message.
    EXPECT_NE(html.find("<table border=\"0\" cellspacing=\"0\">"), String::npos) << c.file << "\n" << html;
  }
  if (!HaveCommand("xsltproc")) GTEST_SKIP() << "xsltproc is missing: the stylesheets were not applied";
}

// ---------------------------------------------------------------------------------------------
// The packet checked by xmllint, transformed by xsltproc and read back by
// html5lib.

// One line per cell of the outer table after the sizing row:
// text|colspan|rowspan|class|rule, where rule tells whether the style element
// holds the class's rule and, if so, whether its text colour equals its
// background colour ("hidden") or not ("shown").
String ReadTransformedPage(const TTempFolder& dir, const String& page) {
  // iter finds rows at any depth, which is needed because the HTML parser puts a tbody between
  // table and tr. The [1:] drops the sizing row. The look-behind before "color" stops the search
  // from matching "background-color". A class such as Style-1 does not fit the pattern Style\d+,
  // so its rule reads "none". The stylesheet writes colspan and rowspan on every td, so a cell
  // without a span gives an empty field. A "-" closes each row.
  return RunPythonScript(dir,
                         "import re, sys, html5lib\n"
                         "with open(sys.argv[1], 'rb') as f:\n"
                         "    doc = html5lib.parse(f, treebuilder='etree', "
                         "namespaceHTMLElements=False)\n"
                         "print(doc.find('.//title').text)\n"
                         "css = doc.find('.//style').text\n"
                         "rules = dict((m.group(1), m.group(2)) for m in "
                         "re.finditer(r'\\.(Style\\d+)\\s*\\{([^}]*)\\}', css))\n"
                         "def rule(cls):\n"
                         "    if cls not in rules: return 'none'\n"
                         "    color = re.search(r'(?<![-\\w])color: ([^;]*);', "
                         "rules[cls]).group(1)\n"
                         "    back = re.search(r'background-color: ([^;]*);', "
                         "rules[cls]).group(1)\n"
                         "    return 'hidden' if color == back else 'shown'\n"
                         "table = doc.find('.//table')\n"
                         "for tr in [r for r in table.iter('tr')][1:]:\n"
                         "    for td in tr.findall('td'):\n"
                         "        text = ''.join(td.itertext())\n"
                         "        print('%s|%s|%s|%s|%s' % (text, td.get('colspan'), "
                         "td.get('rowspan'), td.get('class'),\n"
                         "                                  rule(td.get('class'))))\n"
                         "    print('-')\n",
                         page);
}

TEST(cxXmlExport, TheStyleSheetRendersThePacket) {
  // Both tools are needed from the first check on, so the skip comes before any work.
  if (!HaveCommand("xmllint") || !HaveCommand("xsltproc")) GTEST_SKIP() << "xmllint or xsltproc is missing";
  TTempFolder dir;
  String file = dir.File("rendered.xml");
  {
    auto p = MakeProvider(cxExportToXml, file);
    // A real "." in the merged cell stays visible; the empty cell's "." is hidden.
    p->SetCellStyle(1, 1, FillParsedSheet(*p, "."));
    p->Commit();
  }
  // Both files are checked in one run, since the stylesheet has to be well-formed XML itself
  // before xsltproc can read it.
  EXPECT_EQ(CommandOutput("xmllint --noout '" + file + "' '" + dir.File("rendered.xsl") + "' 2>&1 && echo ok"), "ok\n");
  String html = dir.File("rendered.html");
  EXPECT_EQ(CommandOutput("xsltproc -o '" + html + "' '" + file + "' 2>&1 && echo ok"), "ok\n");
  // The encoded texts must come back as the original characters. The merged "." spans two columns
  // and two rows, which leaves one cell in the last row: the empty one, whose class Style2 has
  // equal text and background colours.
  EXPECT_EQ(ReadTransformedPage(dir, html),
            "rendered\n"
            "Report <2026> & \"more\"|3||Style0|shown\n"
            "-\n"
            "日本語|||Style-1|none\n"
            ".|2|2|Style0|shown\n"
            "-\n"
            ".|||Style2|hidden\n"
            "-\n");
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(cxXmlExport, FilesThatCannotBeCreatedRaiseTheStreamError) {
  TTempFolder dir;
  // The last name's stylesheet cannot be created: a folder of that name is in the way.
  std::filesystem::create_directories(dir.File("taken.xsl"));
  // In the last case the packet's own name is free and only its stylesheet is blocked, so an error
  // on the second file must also come out of Commit.
  for (const String& name : {dir.File("missing/x.xml"), String(), dir.File("taken.xml")}) {
    auto p = MakeProvider(cxExportToXml, name);
    p->SetRange(1, 1, false);
    // Only Commit stands inside the check. Making the provider and setting the range must not
    // raise, even for a name that cannot be created.
    EXPECT_THROW(p->Commit(), EFCreateError) << name;
  }
}

TEST(cxXmlExport, ACommitWithoutRangeWritesAnEmptyTable) {
  TTempFolder dir;
  String file = dir.File("empty.xml");
  // The provider is a temporary and is gone at the end of the statement, before the file is read.
  MakeProvider(cxExportToXml, file)->Commit();
  String packet = ReadWholeFile(file);
  // Counts of 0 still give a sizing line, here without cells, and no data line after it.
  EXPECT_NE(packet.find("<LINES ColCount=\"0\" "
                        "RowCount=\"0\">\r\n<LINE>\r\n</LINE>\r\n</LINES></CACHE>"),
            String::npos);
  if (!HaveCommand("xmllint")) GTEST_SKIP() << "xmllint is missing";
  EXPECT_EQ(CommandOutput("xmllint --noout '" + file + "' 2>&1 && echo ok"), "ok\n");
}

}  // namespace

namespace {

// Run by hand: writes a sample packet with its stylesheet into <build>/sheets/xml, for a look
// at the page xsltproc (or a browser) makes of it.
TEST(cxXmlExport, DISABLED_WriteSamplePacket) {
  // A fixed folder in place of a TTempFolder, since the result is meant to be opened after the
  // run.
  String dir = testing_support::SheetPath("xml");
  std::filesystem::create_directories(dir);
  auto p = MakeProvider(cxExportToXml, dir + "/sample.xml");
  TcxCacheCellStyle header = SampleStyle(12);
  header.FontStyle = cfsBold;
  header.BrushBkColor = 0xFFE0C0;
  header.Borders[3] = {0, 2, 0x800000};
  // Has to come before the styles below: it fills the sheet, and this test sets no range of its
  // own. The style id it returns is used again for cell (0, 2).
  Integer h = FillParsedSheet(*p, "merged");
  p->SetCellStyle(0, 0, p->RegisterStyle(header));
  TcxCacheCellStyle red = SampleStyle(10);
  // Red, as the low byte holds that part. Together with italic and underline it lets the
  // stylesheet's xsl:if branches be seen on the page.
  red.FontColor = 0x0000FF;
  red.FontStyle = cfsItalic | cfsUnderline;
  p->SetCellStyle(0, 1, p->RegisterStyle(red));
  p->SetCellStyle(0, 2, h);
  for (Integer c = 0; c < 3; ++c) p->SetColumnWidth(c, 120);
  p->Commit();
}

}  // namespace
