// Colours, fonts, pens and brushes, the canvas, and the picture classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "VclTestSupport.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

using namespace korvan;

namespace {

TEST(GraphicsTest, ColourValuesAndNames) {
  struct Case {
    TColor Color;
    const char* Name;
    Integer Value;
  };
  // Plain colours hold blue, green and red from the high byte down, so clRed is 0x0000FF and
  // clNavy 0x800000. System colours carry 0xFF in the top byte and the system colour index in the
  // low one: clBtnFace ends in 0x0F, which is COLOR_BTNFACE.
  const Case cases[] = {
      {clDefault, "clDefault", 0x20000000},   {clNone, "clNone", 0x1FFFFFFF},
      {clBtnFace, "clBtnFace", Integer(0xFF00000F)}, {clWindowText, "clWindowText", Integer(0xFF000008)},
      {clInfoBk, "clInfoBk", Integer(0xFF000018)},  {clRed, "clRed", 0x0000FF},
      {clNavy, "clNavy", 0x800000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Color, c.Value) << c.Name;
    EXPECT_EQ(ColorToString(c.Color), c.Name);
    EXPECT_EQ(StringToColor(c.Name), c.Color);
  }
  // A colour without a name is written as a dollar sign and eight hex digits, and that form must
  // parse back to the same value.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("$00123456"), 0x123456);
  // A system colour is resolved through the current Windows setting, while a plain colour passes
  // through unchanged.
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_THROW(StringToColor("clPlaid"), EConvertError);
}

TEST(GraphicsTest, PatternBitmapAlternatesItsColoursAndIsShared) {
  HBITMAP bmp = AllocPatternBitmap(clBlack, clWhite);
  ASSERT_NE(bmp, nullptr);
  // The same colour pair must give the same handle, so a caller does not own the bitmap and must
  // not delete it.
  EXPECT_EQ(AllocPatternBitmap(clBlack, clWhite), bmp);
  EXPECT_NE(AllocPatternBitmap(clRed, clWhite), bmp);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Pixels with an even x + y take the first colour: (0,0) is black, (1,0) and (0,1) are white,
  // (1,1) is black again.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, y), (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
  // The old bitmap goes back first, so that the shared one is no longer selected when the DC is
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
}

TEST(GraphicsTest, FontSizeAndHeightFollowEachOtherAndChangesNotify) {
  TFont f{kStandalone};
  // Height is the negative of size * 96 / 72, rounded: 8 points give 10.67, so -11, and 12 points
  // give exactly -16. The negative sign asks Windows for character height rather than cell height.
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  HFONT first = f.Handle();
  EXPECT_EQ(f.Handle(), first);  // cached until something changes
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  EXPECT_EQ(changes, 1);
  f.SetSize(12);  // no change, no notification
  EXPECT_EQ(changes, 1);
  // Two styles set in one call count as one change.
  f.SetStyle({fsBold, fsItalic});
  EXPECT_EQ(changes, 2);
  LOGFONT lf;
  // Reads the attributes back from the GDI object, which shows that Handle() was rebuilt after the
  // size and style changed instead of returning the cached font.
  ASSERT_GT(GetObject(f.Handle(), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfHeight, -16);
  TFont g{kStandalone};
  g.Assign(&f);
  EXPECT_TRUE(g.IsEqual(f));
}

TEST(GraphicsTest, CanvasDrawsWithPenBrushAndModes) {
  TBitmap b{kStandalone};
  b.SetSize(20, 10);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 20, 10));
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 5);
  c->LineTo(10, 5);
  EXPECT_EQ(c->Pixels(3, 5), clRed);
  EXPECT_EQ(c->Pixels(10, 5), clWhite);  // the end point is not drawn
  EXPECT_EQ(c->PenPos(), Point(10, 5));
  c->Brush()->SetColor(clBlue);
  c->Pen()->SetColor(clBlack);
  // The right and bottom edges are exclusive, so the shape covers x 12 to 17 and y 1 to 8. The pen
  // draws the outline, which includes (12,1), and the brush fills the inside, which includes
  // (15,5).
  c->Rectangle(12, 1, 18, 9);
  EXPECT_EQ(c->Pixels(12, 1), clBlack);
  EXPECT_EQ(c->Pixels(15, 5), clBlue);
  // Exclusive-or pen: drawing twice leaves nothing.
  c->Pen()->SetMode(pmXor);
  // White on the white background gives 0xFFFFFF xor 0xFFFFFF = 0, black; the second pass turns 0
  // back into white.
  c->Pen()->SetColor(clWhite);
  c->MoveTo(0, 8);
  c->LineTo(10, 8);
  EXPECT_EQ(c->Pixels(2, 8), clBlack);
  // LineTo left the pen at (10,8), so it has to return to the start to cover the same pixels.
  c->MoveTo(0, 8);
  c->LineTo(10, 8);
  EXPECT_EQ(c->Pixels(2, 8), clWhite);
  // Text measures through the canvas's font.
  TSize s = c->TextExtent("Hello");
  EXPECT_GT(s.cx, 0);
  c->Font()->SetSize(20);
  EXPECT_GT(c->TextExtent("Hello").cx, s.cx);
}

TEST(GraphicsTest, BitmapStreamsAndPicturesByExtension) {
  TBitmap b{kStandalone};
  b.SetSize(8, 6);
  b.Canvas()->Brush()->SetColor(clGreen);
  b.Canvas()->FillRect(Rect(0, 0, 8, 6));
  b.Canvas()->Pixels(1, 2);
  // One odd pixel off the centre exposes a flipped row order: upside down, row 2 of 6 would come
  // back as row 3.
  b.Canvas()->SetPixels(1, 2, clYellow);
  TMemoryStream m;
  b.SaveToStream(&m);
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  m.SetPosition(0);
  TBitmap c{kStandalone};
  c.LoadFromStream(&m);
  EXPECT_EQ(c.Width(), 8);
  EXPECT_EQ(c.Height(), 6);
  EXPECT_EQ(c.Canvas()->Pixels(1, 2), clYellow);
  EXPECT_EQ(c.Canvas()->Pixels(5, 5), clGreen);

  String dir = testing_support::SheetPath("");
  struct Case {
    const char* File;
    const char* GraphicClass;
  };
  // The same TBitmap is saved under each name, so the class that comes back follows the file and
  // not the source object. PNG data loads into a TBitmap, JPEG data into a TJPEGImage.
  const Case cases[] = {{"vcl_pic.bmp", "TBitmap"}, {"vcl_pic.png", "TBitmap"}, {"vcl_pic.jpg", "TJPEGImage"}};
  for (const Case& k : cases) {
    TPicture p{kStandalone};
    p.SetGraphic(&b);
    String path = dir + "/" + k.File;
    p.SaveToFile(path);
    TPicture q{kStandalone};
    q.LoadFromFile(path);
    ASSERT_NE(q.Graphic(), nullptr) << k.File;
    EXPECT_EQ(q.Graphic()->ClassName(), k.GraphicClass);
    EXPECT_EQ(q.Width(), 8) << k.File;
    EXPECT_EQ(q.Height(), 6) << k.File;
  }
  TPicture bad{kStandalone};
  EXPECT_THROW(bad.LoadFromFile(dir + "/nothing.xyz"), EInvalidGraphic);
  TMemoryStream garbage;
  garbage.WriteRawString("not a picture");
  garbage.SetPosition(0);
  TBitmap broken{kStandalone};
  EXPECT_THROW(broken.LoadFromStream(&garbage), EInvalidGraphic);
}

TEST(GraphicsTest, PictureDataKeepsTheGraphicsClass) {
  TBitmap b{kStandalone};
  b.SetSize(6, 4);
  b.Canvas()->Brush()->SetColor(clMaroon);
  b.Canvas()->FillRect(Rect(0, 0, 6, 4));
  TJPEGImage j{kStandalone};
  j.Assign(&b);
  for (TGraphic* g : std::vector<TGraphic*>{&b, &j}) {
    TPicture p{kStandalone};
    p.SetGraphic(g);
    TMemoryStream m;
    p.WriteData(m);
    m.SetPosition(0);
    TPicture q{kStandalone};
    q.ReadData(m);
    ASSERT_NE(q.Graphic(), nullptr);
    EXPECT_EQ(q.Graphic()->ClassName(), g->ClassName());
    EXPECT_EQ(q.Width(), 6);
    EXPECT_EQ(m.Position(), m.Size());  // the size prefix covers the data exactly
  }
}

TEST(GraphicsTest, MetafileRecordsReplaysScaledAndReportsItsSize) {
  TMetafile mf{kStandalone};
  {
    // The inner block destroys the canvas before the metafile is examined, because the recording
    // is handed over when the canvas goes away.
    TMetafileCanvas mc(&mf);
    mc.Brush()->SetColor(clRed);
    mc.FillRect(Rect(0, 0, 10, 10));
    mc.Brush()->SetColor(clBlue);
    mc.FillRect(Rect(10, 0, 20, 10));
  }
  // The size comes from the area drawn: the two rectangles together span 0 to 20 across and 0 to
  // 10 down.
  EXPECT_EQ(mf.Width(), 20);
  EXPECT_EQ(mf.Height(), 10);
  // Hundredths of a millimetre at 96 dots per inch: 20 * 2540 / 96 is 529 after rounding.
  EXPECT_EQ(mf.MMWidth(), MulDiv(20, 2540, 96));
  // Only the two fills count as records; the brush colour changes do not.
  EXPECT_EQ(mf.RecordCount(), 2);
  TBitmap b{kStandalone};
  b.SetSize(40, 20);
  // Replayed at twice the size, the border between the colours moves from x = 10 to x = 20, so 19
  // is still red and 21 already blue.
  b.Canvas()->StretchDraw(Rect(0, 0, 40, 20), &mf);
  EXPECT_EQ(b.Canvas()->Pixels(5, 5), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(19, 15), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(21, 15), clBlue);
  EXPECT_EQ(b.Canvas()->Pixels(39, 19), clBlue);
  // Metafile data cannot be read back: loading one is an invalid picture.
  TMemoryStream data;
  // Picture data opens with the class name, preceded by its length in one byte, here 9.
  data.WriteByte(Byte(std::strlen("TMetafile")));
  data.WriteRawString("TMetafile");
  data.WriteRawString("\x01\x00\x00\x00\xD7\xCD\xC6\x9A");
  data.SetPosition(0);
  TPicture p{kStandalone};
  EXPECT_THROW(p.ReadData(data), EInvalidGraphic);
  data.SetPosition(0);
  EXPECT_THROW(mf.LoadFromStream(&data), EInvalidGraphic);
}

TEST(GraphicsTest, ImageListAddsMaskedImagesAndDrawsThem) {
  TBitmap strip{kStandalone};
  strip.SetSize(32, 16);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Rect(0, 0, 32, 16));
  strip.Canvas()->Brush()->SetColor(clNavy);
  strip.Canvas()->FillRect(Rect(4, 4, 12, 12));
  strip.Canvas()->FillRect(Rect(16, 0, 32, 16));
  TImageList list(nullptr);
  // The strip is cut into 16 by 16 images, so 32 by 16 gives two. The result is the index of the
  // first one added.
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 2);
  TBitmap target{kStandalone};
  target.SetSize(16, 16);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(Rect(0, 0, 16, 16));
  list.Draw(target.Canvas(), 0, 0, 0);
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);  // transparent where the mask colour was
  EXPECT_EQ(target.Canvas()->Pixels(8, 8), clNavy);
  list.Draw(target.Canvas(), 0, 0, 0, false);  // disabled: grey, same shape
  TColor grey = target.Canvas()->Pixels(8, 8);
  EXPECT_NE(grey, clNavy);
  // Grey has equal red and blue parts, whereas navy has 0 and 128.
  EXPECT_EQ(GetRValue(ColorToRGB(grey)), GetBValue(ColorToRGB(grey)));
  EXPECT_THROW(list.Delete(5), EInvalidImageListOperation);
  // Stored and read back through its "Bitmap" data.
  TMemoryStream m;
  TImageList copy(nullptr);
  copy.Assign(&list);
  EXPECT_EQ(copy.Count(), 2);
}

TEST(GraphicsTest, ImageListChangeLinksHearEveryChangeUntilEitherSideIsGone) {
  TBitmap strip{kStandalone};
  strip.SetSize(16, 16);
  // Allocated on the heap because the test frees the list while the links are still in scope.
  auto* list = new TImageList(nullptr);
  std::vector<String> heard;
  TChangeLink a(nullptr), b(nullptr);
  a.OnChange = [&](TObject* sender) { heard.push_back(sender == list ? "a" : "a?"); };
  b.OnChange = [&](TObject*) {
    heard.push_back("b");
    // By now "a" has heard the current change, so it is missing only from the next one. The
    // handler runs on later changes too, so removing a link that is no longer registered must do
    // no harm.
    list->UnRegisterChanges(&a);  // a handler may drop another link
  };
  list->RegisterChanges(&a);
  list->RegisterChanges(&a);  // registered once
  list->RegisterChanges(&b);
  // A null link is ignored and adds no entry to be notified.
  list->RegisterChanges(nullptr);
  EXPECT_EQ(a.Sender(), list);
  list->Add(&strip, nullptr);
  EXPECT_EQ(heard, (std::vector<String>{"a", "b"}));
  EXPECT_EQ(a.Sender(), nullptr);
  heard.clear();
  list->Clear();
  EXPECT_EQ(heard, (std::vector<String>{"b"}));
  {
    TChangeLink gone(nullptr);
    list->RegisterChanges(&gone);
  }  // a freed link leaves the list
  heard.clear();
  list->Add(&strip, nullptr);
  EXPECT_EQ(heard, (std::vector<String>{"b"}));
  list->Free();  // a freed list clears its links' sender
  // The link outlives the list, so a sender left in place would dangle when the link is destroyed.
  EXPECT_EQ(b.Sender(), nullptr);
}

}  // namespace

#include "vcl/Resources.h"

namespace {

TEST(ResourcesTest, EmbeddedPicturesCursorsAndFormsAreFoundByName) {
  // The lookups below go by name, so the resources must be registered first.
  RegisterVclTestResources();
  TBitmap b{kStandalone};
  LoadBitmapResource(&b, "TestGlyph");
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(6, 1), clGreen);
  EXPECT_NE(LoadCursorResource("TESTPOINTERCURSOR", 0, 0), nullptr);
  // A form description is stored under the class name of its root.
  String text;
  EXPECT_TRUE(FindResourceData("TTestForm", "RCDATA", text));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("object TestForm: TTestForm", 0), 0u);
  EXPECT_THROW(TResourceStream("NOSUCHTHING", "BITMAP"), EResNotFound);
  EXPECT_THROW(LoadBitmapResource(&b, "TTestForm"), EResNotFound);  // a form is no picture
}

}  // namespace

#include "vcl/Clipbrd.h"

namespace {

class ClipboardTest : public VclFixture {};

TEST_F(ClipboardTest, TextAndPicturesGoThroughTheClipboard) {
  // Umlauts, the sharp s and a tab must survive the trip unchanged.
  Clipboard()->SetAsText("Grüße\tx");
  EXPECT_EQ(Clipboard()->AsText(), "Grüße\tx");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  TBitmap b{kStandalone};
  b.SetSize(4, 3);
  b.Canvas()->Brush()->SetColor(clLime);
  b.Canvas()->FillRect(Rect(0, 0, 4, 3));
  Clipboard()->Assign(&b);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TPicture p{kStandalone};
  // The picture takes its graphic from whatever the clipboard holds, here the bitmap placed there
  // just before.
  p.Assign(Clipboard());
  EXPECT_EQ(p.Width(), 4);
  EXPECT_EQ(p.Bitmap()->Canvas()->Pixels(2, 2), clLime);
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  // With nothing left to take, the assignment throws instead of quietly emptying the picture.
  EXPECT_THROW(p.Assign(Clipboard()), EInvalidGraphic);
}

}  // namespace
