// The image kind: picture values per graphic class (with and without the header), the graphic
// class list, proportional fitting and the picture layouts, the context menu by state, by right
// click and by the context key, the clipboard between two image editors, pictures loaded and
// saved through the file dialogs, metafile files, bad input, and a PNG sheet of picture cells.
#include <gtest/gtest.h>
#include <memory>

#include <filesystem>
#include <fstream>

#include "backend/Headless.h"
#include "editors-extra/cxImage.h"
#include "editors/cxEditPaintUtils.h"
#include "gdi/Gdi.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// A small picture with a red left half and a blue right half.
std::unique_ptr<TBitmap> TwoColourBitmap(Integer w, Integer h) {
  auto b = std::make_unique<TBitmap>(kStandalone);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(clRed);
  // The halves meet at w / 2, rounded down. With an odd width the blue half is one pixel wider: 7
  // gives 3 red and 4 blue columns.
  b->Canvas()->FillRect(TRect(0, 0, w / 2, h));
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect(TRect(w / 2, 0, w, h));
  return b;
}

// These are the bytes the graphic itself writes, without a header. The tests use them both as edit
// values and as the result they expect back.
String BytesOf(TGraphic* g) {
  TStringStream s;
  g->SaveToStream(&s);
  return s.DataString();
}

String WithHeader(const String& bytes, uint32_t size) {
  // The header is eight bytes: the 16-bit numbers 1 and 0x100, low byte first, then the 32-bit
  // size of the data. The size is a parameter of its own so that a test can pass one that does not
  // fit the bytes.
  String h(8, '\0');
  h[0] = 1;
  h[3] = 1;  // 0x100
  memcpy(h.data() + 4, &size, 4);
  return h + bytes;
}

// An enhanced metafile file of the given frame (0.01 mm): the header record only.
String EmfBytes(int32_t frame_w, int32_t frame_h) {
  // The string starts as zeros, so the frame's left and top at offsets 24 and 28 stay 0. Its right
  // and bottom, written at 32 and 36, are then the width and the height.
  String b(88, '\0');
  auto put = [&](size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); };
  put(0, 1);
  put(4, 88);
  put(32, uint32_t(frame_w));
  put(36, uint32_t(frame_h));
  put(40, 0x464D4520);
  return b;
}

// Every graphic class of the list, with the bytes of a 20 x 10 picture in it.
struct ClassCase {
  TGraphicClass Class;
  String Bytes;
};
// All four pictures come out 20 x 10, so the tests can check one size for every class. The bitmap
// comes first, and a later test relies on that by taking entry 0.
std::vector<ClassCase> ClassCases() {
  auto bmp = TwoColourBitmap(20, 10);
  TJPEGImage jpeg{kStandalone};
  jpeg.Bitmap()->Assign(bmp.get());
  TIcon icon{kStandalone};
  icon.SetBitmap(bmp.get());
  // The metafile's frame is in hundredths of a millimetre, 2540 to the inch. 529 * 96 / 2540 is
  // 19.99 and 265 * 96 / 2540 is 10.02, which round to 20 and 10 pixels.
  return {{TBitmap::StaticClass(), BytesOf(bmp.get())},
          {TJPEGImage::StaticClass(), BytesOf(&jpeg)},
          {TIcon::StaticClass(), BytesOf(&icon)},
          {TMetafile::StaticClass(), EmfBytes(529, 265)}};  // 20 x 10 pixels at 96 DPI
}

TEST(ImageValues, PicturesOfEachClassWithAndWithoutTheHeader) {
  for (const ClassCase& c : ClassCases()) {
    const String name = c.Class->ClassName();
    struct Value {
      Variant V;
      bool Loads;
      const char* What;
    };
    // Each value is tried with every class. "1234567" has seven bytes, one fewer than a header
    // needs, so a reader must check the length before it looks for one.
    const Value values[] = {
        {Variant(c.Bytes), true, "plain"},
        {Variant(WithHeader(c.Bytes, uint32_t(c.Bytes.size()))), true, "header"},
        // A header whose size does not match is part of the data: no picture of the class.
        {Variant(WithHeader(c.Bytes, uint32_t(c.Bytes.size() + 1))), false, "wrong header"},
        {Variant(String("1234567")), false, "short"},
        {Variant(String()), false, "empty"},
        {Null(), false, "null"},
        {Variant(42), false, "number"},
        {Variant(String("this is not a picture at all")), false, "garbage"},
    };
    for (const Value& v : values) {
      TPicture p{kStandalone};
      // A value that is no picture must leave the picture empty and must not raise: nothing here
      // catches an exception, so one would fail the test.
      LoadPictureFromValue(&p, c.Class, v.V);
      EXPECT_EQ(!PictureHasNoImage(&p), v.Loads) << name << " " << v.What;
      // The checks below use the loaded graphic, so they make sense only for values that give one.
      if (!v.Loads) continue;
      EXPECT_EQ(p.Graphic()->ClassType(), c.Class) << name;
      EXPECT_EQ(p.Width(), 20) << name << " " << v.What;
      EXPECT_EQ(p.Height(), 10) << name << " " << v.What;
      // Saving writes the graphic's bytes without a header.
      const String saved = SavePictureToString(&p);
      // JPEG compression loses detail, so a picture written again need not repeat the bytes it was
      // read from. Its bytes are not compared.
      if (c.Class != TJPEGImage::StaticClass()) {
        EXPECT_EQ(saved, c.Bytes) << name;
      }
      // The length 4 is given because the text contains zero bytes. Without it the string would
      // end after the first character.
      EXPECT_FALSE(saved.substr(0, 4) == String("\x01\x00\x00\x01", 4)) << name;
    }
  }
  // Without a class the bytes go into the picture's bitmap.
  TPicture p{kStandalone};
  LoadPictureFromValue(&p, nullptr, Variant(ClassCases()[0].Bytes));
  EXPECT_EQ(p.Graphic()->ClassType(), TBitmap::StaticClass());
  p.Assign(nullptr);
  EXPECT_EQ(SavePictureToString(&p), "");
}

TEST(ImageValues, GraphicClassListNamesAndFilters) {
  const std::vector<TGraphicClass> expected = {TBitmap::StaticClass(), TIcon::StaticClass(),
                                               TMetafile::StaticClass(), TJPEGImage::StaticClass()};
  // The comparison runs over the four expected classes only and would not notice a fifth. The size
  // check after registering the bitmap class a second time covers that, and shows that no
  // duplicate is added.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), GraphicClassList().begin()));
  RegisterGraphicClass(TBitmap::StaticClass());
  EXPECT_EQ(GraphicClassList().size(), 4u);
  EXPECT_EQ(FindGraphicClassByName("tjpegimage"), TJPEGImage::StaticClass());
  EXPECT_EQ(FindGraphicClassByName("TGif"), nullptr);

  TcxImageProperties p(nullptr);
  EXPECT_EQ(p.GraphicClass(), TBitmap::StaticClass());
  EXPECT_EQ(TcxCustomImageProperties::DefaultGraphicClass(), TBitmap::StaticClass());
  int changes = 0;
  p.PropertiesChangedHandler = [&](TObject*) { ++changes; };
  p.SetGraphicClassName("tjpegimage");
  // The name was set in lower case. What comes back is the class's own spelling, so the property
  // keeps the class and not the text.
  EXPECT_EQ(p.GraphicClassName(), "TJPEGImage");
  p.SetGraphicClassName("TNoSuchGraphic");  // an unknown name changes nothing
  EXPECT_EQ(p.GraphicClass(), TJPEGImage::StaticClass());
  // Two names were set but only the first changed the class, so one change is reported.
  EXPECT_EQ(changes, 1);
  p.SetGraphicClassName("");
  EXPECT_EQ(p.GraphicClass(), nullptr);
  // No class: a bitmap when pasting, else none, which the event may change.
  EXPECT_EQ(p.GetGraphicClass(nullptr, -1, true), TBitmap::StaticClass());
  EXPECT_EQ(p.GetGraphicClass(nullptr, -1, false), nullptr);
  // The event gets the class by reference and replaces the missing one with its own choice.
  p.OnGetGraphicClass = [](TObject*, Integer, bool, TGraphicClass& c) { c = TIcon::StaticClass(); };
  EXPECT_EQ(p.GetGraphicClass(nullptr, -1, false), TIcon::StaticClass());

  // An entry for all extensions together comes first, then one entry for each extension.
  EXPECT_EQ(GraphicFilter(TJPEGImage::StaticClass()),
            "All (*.jpeg;*.jpg)|*.jpeg;*.jpg|JPEG image file (*.jpeg)|*.jpeg|JPEG image file (*.jpg)|*.jpg");
  EXPECT_EQ(GraphicExtension(TIcon::StaticClass()), "ico");
  EXPECT_EQ(GraphicFilter(nullptr), "");
  TOpenPictureDialog open(nullptr);
  EXPECT_EQ(open.FilterPairs().size(), 8u);  // All, then seven extensions
}

TEST(ImageLayout, FitRectProportionallyStretchAndCenter) {
  struct Fit {
    TRect R;
    Integer W, H;
    TRect Fitted;
  };
  // The smaller scale decides. 100 x 50 in 60 x 60 becomes 60 x 30, and 20 x 10 grows to fill 200
  // x 100. 7 x 3 in a width of 30 gives 30 * 3 / 7 = 12.86, cut down to 12. The result stays at
  // the rectangle's top-left corner, as the second case shows with 10, 10.
  const Fit fits[] = {
      {TRect(0, 0, 60, 60), 100, 50, TRect(0, 0, 60, 30)},
      {TRect(10, 10, 70, 70), 50, 100, TRect(10, 10, 40, 70)},
      {TRect(0, 0, 200, 100), 20, 10, TRect(0, 0, 200, 100)},
      {TRect(0, 0, 30, 90), 7, 3, TRect(0, 0, 30, 12)},
  };
  for (const Fit& f : fits) EXPECT_EQ(FitRectProportionally(f.R, f.W, f.H), f.Fitted) << f.W << "x" << f.H;

  auto bmp = TwoColourBitmap(100, 50);
  TPicture picture{kStandalone};
  picture.SetGraphic(bmp.get());
  TcxImageViewInfo vi;
  // The view info only points to the picture, which therefore has to stay alive while the
  // rectangles are calculated.
  vi.Picture = &picture;
  struct Layout {
    bool Stretch, Center;
    TPoint Offset;
    TRect Expected;
  };
  // The area is 60 x 60 and the picture 100 x 50. Stretched and centred it is 60 x 30 with its top
  // at (60 - 30) / 2 = 15. Centred at full size it starts at (60 - 100) / 2 = -20 and (60 - 50) /
  // 2 = 5. An offset moves the picture the other way, so 8, 16 puts it at -8, -16.
  const Layout layouts[] = {
      {true, false, {}, TRect(0, 0, 60, 30)},
      {true, true, {}, TRect(0, 15, 60, 45)},
      {false, true, {}, TRect(-20, 5, 80, 55)},
      {false, false, {}, TRect(0, 0, 100, 50)},
      {false, false, TPoint(8, 16), TRect(-8, -16, 92, 34)},
  };
  for (const Layout& l : layouts) {
    vi.Stretch = l.Stretch;
    vi.Center = l.Center;
    vi.Offset = l.Offset;
    EXPECT_EQ(vi.PictureRect(TRect(0, 0, 60, 60)), l.Expected) << l.Stretch << l.Center;
  }
}

// A graphic whose transparency cannot be set.
class TStubbornGraphic : public TBitmap {
  KORVAN_CLASS(TStubbornGraphic, TBitmap)

 public:
  using TBitmap::TBitmap;
  // Raises on every call, so that forcing transparency breaks off in the middle of its work.
  void SetTransparent(bool) override { throw EInvalidGraphic("no transparency"); }
};
KORVAN_IMPLEMENT_CLASS(TStubbornGraphic)

TEST(ImageValues, ForcedTransparencyRestoresTheChangeHandlerWhenTheGraphicRaises) {
  TPicture picture{kStandalone};
  TStubbornGraphic graphic{kStandalone};
  graphic.SetSize(4, 4);
  picture.SetGraphic(&graphic);
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  // The exception has to reach the caller, and the change handler has to be in place again by
  // then. Otherwise the picture would silently stop reporting changes, which the resize below
  // would reveal.
  EXPECT_THROW(ApplyGraphicTransparency(&picture, gtTransparent), EInvalidGraphic);
  ASSERT_TRUE(picture.OnChange);
  picture.Bitmap()->SetSize(5, 5);
  EXPECT_GT(changes, 0);
}

TEST(ImageLayout, CellSizesAndTexts) {
  TcxImageProperties p(nullptr);
  TcxEditStyle style(nullptr, false);
  TBitmap canvas_bitmap{kStandalone};
  // The canvas only serves to measure text. Nothing is painted on it, so its size does not matter.
  canvas_bitmap.SetSize(10, 10);
  TcxCanvas canvas(canvas_bitmap.Canvas());
  std::unique_ptr<TcxCustomEditViewData> data(p.CreateViewData(&style, true));
  TSize size;
  data->GetEditContentSize(&canvas, Null(), {-1, 0, 0}, size);
  EXPECT_EQ(size, TSize(0, 15));  // an empty cell without caption
  const Variant value(BytesOf(TwoColourBitmap(100, 50).get()));
  data->GetEditContentSize(&canvas, value, {-1, 0, 0}, size);
  EXPECT_EQ(size, TSize(100, 50));
  p.SetStretch(true);
  // The last number gives a width and the first a height, with -1 for one that is not given. A
  // stretched 100 x 50 picture in a width of 30 needs 30 * 50 / 100 = 15 pixels of height, and at
  // a height of 25 it takes 25 * 100 / 50 = 50 of width.
  data->GetEditContentSize(&canvas, value, {-1, 0, 30}, size);
  EXPECT_EQ(size, TSize(30, 15));
  data->GetEditContentSize(&canvas, value, {25, 0, -1}, size);
  EXPECT_EQ(size, TSize(50, 25));
  p.SetCaption("No picture");
  data->GetEditContentSize(&canvas, Null(), {-1, 0, 0}, size);
  EXPECT_GT(size.cx, 20);
  EXPECT_EQ(p.ValueToDisplayText(Null(), false, true), "");
  EXPECT_EQ(p.ValueToDisplayText(value, false, true), "No picture");
}

TEST(ImageMetafile, AFileKeepsItsBytesAndSizeAndDrawsAFrame) {
  // 2540 hundredths of a millimetre are one inch and 1270 half an inch, so at 96 DPI the picture
  // is 96 x 48.
  const String emf = EmfBytes(2540, 1270);
  TMetafile m{kStandalone};
  TStringStream in(emf);
  m.LoadFromStream(&in);
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
  EXPECT_FALSE(m.Empty());
  EXPECT_EQ(BytesOf(&m), emf);
  // A placeable metafile (WMF): the box in units per inch.
  String wmf(22, '\0');
  const uint32_t key = 0x9AC6CDD7;
  memcpy(wmf.data(), &key, 4);
  // The box is 1440 x 720 units at 1440 units to the inch, so again one inch by half an inch: 96 x
  // 48 pixels. The box goes to offset 6 and the units per inch to offset 14 of the 22-byte header.
  const int16_t box[] = {0, 0, 1440, 720};
  memcpy(wmf.data() + 6, box, 8);
  const uint16_t inch = 1440;
  memcpy(wmf.data() + 14, &inch, 2);
  TStringStream win(wmf);
  m.LoadFromStream(&win);
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
  TStringStream bad(String("not a metafile"));
  EXPECT_THROW(m.LoadFromStream(&bad), EInvalidGraphic);

  TBitmap b{kStandalone};
  b.SetSize(40, 20);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect(0, 0, 40, 20));
  // The failed load just above does not keep the metafile from drawing. What appears is a grey
  // frame at the edge, here column 0, with the background left as it was inside.
  b.Canvas()->StretchDraw(TRect(0, 0, 40, 20), &m);
  EXPECT_EQ(b.Canvas()->Pixels(0, 10), TColor(RGB(128, 128, 128)));  // the frame
  EXPECT_EQ(b.Canvas()->Pixels(20, 3), clWhite);
}

// ---- the control ---------------------------------------------------------------------------------

class ImageTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 640, 420);
    a_ = MakeImage(10, 10);
    b_ = MakeImage(200, 10);
    form_->Show();
    Pump();
    // The clipboard is shared by all tests, so whatever an earlier one left there is removed
    // before a test looks at the Paste command or at the formats.
    Clipboard()->Clear();
  }
  void TearDown() override {
    // The hook a test sets refers to that test's local variables, which are gone by now. It is
    // removed before anything could call it again.
    SetFileDialogHook(nullptr);
    if (form_) form_->Free();
    THeadlessFixture::TearDown();
  }
  TcxImage* MakeImage(Integer x, Integer y) {
    auto* i = new TcxImage(form_);
    i->SetBounds(x, y, 160, 120);
    i->SetParent(form_);
    return i;
  }
  void SetBitmap(TcxImage* i, Integer w = 40, Integer h = 20) {
    // The value goes in as bytes, so the editor reads it with its current graphic class. The class
    // has to be one that reads bitmap data at the time of this call.
    i->SetEditValue(Variant(BytesOf(TwoColourBitmap(w, h).get())));
  }
  // The enabled state of the menu items 0..8 after preparing the menu.
  std::vector<bool> Enabled(TcxImage* i) {
    // The items' states are brought up to date by this call, so reading them without it would give
    // the state of an earlier menu.
    i->PreparePopupMenu();
    std::vector<bool> r;
    // Item 4 is the separator above Load and is skipped. The six results stand for Cut, Copy,
    // Paste, Delete, Load and Save.
    for (Integer k : {0, 1, 2, 3, 5, 6}) r.push_back(i->ContextMenu()->Items()->Items(k)->Enabled());
    return r;
  }
  TForm* form_ = nullptr;
  TcxImage* a_ = nullptr;
  TcxImage* b_ = nullptr;
};

TEST_F(ImageTest, NewControlValueAndEmptyPicture) {
  TcxImage* fresh = new TcxImage(form_);
  EXPECT_EQ(fresh->Width(), 140);
  EXPECT_EQ(fresh->Height(), 100);
  fresh->Free();
  EXPECT_TRUE(VarIsNull(a_->EditValue()));
  SetBitmap(a_);
  EXPECT_EQ(a_->Picture()->Width(), 40);
  // A value set from code does not count as an edit, unlike the pasted and loaded pictures in the
  // tests below.
  EXPECT_FALSE(a_->ModifiedFlag());
  EXPECT_EQ(VarToStr(a_->EditValue()), BytesOf(a_->Picture()->Graphic()));
  a_->SetEditValue(Variant(String("no picture")));  // bytes that are no picture clear it
  EXPECT_TRUE(PictureHasNoImage(a_->Picture()));
  EXPECT_TRUE(VarIsNull(a_->EditValue()));
}

TEST_F(ImageTest, MenuItemsByStateAndReadOnly) {
  struct Case {
    bool Picture, ReadOnly, Icon, BitmapOnClipboard;
    std::vector<bool> Cut_Copy_Paste_Delete_Load_Save;
  };
  // Read-only takes away the commands that would change the picture and leaves Copy and Save. With
  // an icon class Cut, Copy and Paste are all disabled, even while a bitmap is on the clipboard.
  const Case cases[] = {
      {false, false, false, false, {false, false, false, false, true, false}},
      {true, false, false, false, {true, true, false, true, true, true}},
      {true, false, false, true, {true, true, true, true, true, true}},
      {true, true, false, true, {false, true, false, false, false, true}},
      {true, false, true, true, {false, false, false, true, true, true}},  // an icon class
  };
  for (const Case& c : cases) {
    // Read-only and the class are set before the value, because the value's bytes are read by the
    // class that is set at that moment.
    a_->Properties()->SetReadOnly(c.ReadOnly);
    a_->Properties()->SetGraphicClass(c.Icon ? TIcon::StaticClass() : TBitmap::StaticClass());
    if (c.Icon) {
      TIcon icon{kStandalone};
      icon.SetBitmap(TwoColourBitmap(16, 16).get());
      a_->SetEditValue(Variant(BytesOf(&icon)));
    } else if (c.Picture) {
      SetBitmap(a_);
    } else {
      a_->SetEditValue(Null());
    }
    // Cleared in every round, since the bitmap of an earlier case would otherwise keep Paste
    // enabled.
    Clipboard()->Clear();
    if (c.BitmapOnClipboard) Clipboard()->Assign(TwoColourBitmap(4, 4).get());
    EXPECT_EQ(Enabled(a_), c.Cut_Copy_Paste_Delete_Load_Save)
        << c.Picture << c.ReadOnly << c.Icon << c.BitmapOnClipboard;
  }
  // Visibility follows the layout; the separator above Load stays with Load alone.
  a_->Properties()->PopupMenuLayout()->SetMenuItems({pmiLoad});
  a_->PreparePopupMenu();
  EXPECT_EQ(a_->ContextMenu()->Images(), MenuImages());
  EXPECT_EQ(MenuImages()->Count(), 6);
  TMenuItem* items = a_->ContextMenu()->Items();
  // Only items 4 and 5 remain: the separator and Load itself.
  const bool visible[] = {false, false, false, false, true, true, false, false, false};
  for (Integer k = 0; k < 9; ++k) EXPECT_EQ(items->Items(k)->Visible(), visible[k]) << k;
  a_->Properties()->PopupMenuLayout()->SetMenuItems({pmiCustom});
  a_->Properties()->PopupMenuLayout()->SetCustomMenuItemCaption("Rotate");
  int custom = 0;
  // The sum grows only if the event names the editor as its sender, so a click reported by the
  // menu item would leave it at 0.
  a_->Properties()->OnCustomClick = [&](TObject* s) { custom += s == a_; };
  a_->PreparePopupMenu();
  // Item 7 is the separator in front of the custom command, which is item 8.
  EXPECT_TRUE(items->Items(7)->Visible());
  EXPECT_EQ(items->Items(8)->Caption(), "Rotate");
  items->Items(8)->Click();
  EXPECT_EQ(custom, 1);
}

TEST_F(ImageTest, ContextMenuByRightClickAndByTheContextKey) {
  SetBitmap(a_);
  int opened = 0;
  auto watch = [&] {
    a_->ContextMenu()->OnPopup = [&](TObject*) { ++opened; };
  };
  // The menu is prepared first so that there is a menu for the counter to attach to.
  a_->PreparePopupMenu();
  watch();
  // The callback is set before the click because it has to be waiting when the menu opens. It
  // takes the picture of the menu window and closes the menu, so that the test can go on.
  S().Backend().OnIdle([&] {
    S().Snapshot(a_->ContextMenu()->MenuWindows()[0]->Handle(), "editors_extra_image_menu.png");
    a_->ContextMenu()->CloseMenu();
  });
  S().Click(a_->Handle(), {30, 30}, kMouseRight);
  Pump();
  EXPECT_EQ(opened, 1);
  // The context key goes to the focused control, so the editor needs the focus here. The right
  // click above reaches it through its window handle.
  a_->SetFocus();
  Pump();
  S().Backend().OnIdle([&] { a_->ContextMenu()->CloseMenu(); });
  S().PressKey(VK_APPS);
  Pump();
  EXPECT_EQ(opened, 2);
  // With no items the menu does not appear.
  a_->Properties()->PopupMenuLayout()->SetMenuItems({});
  // No callback is set to close a menu here, since none should open and the count has to stay at
  // 2.
  S().Click(a_->Handle(), {30, 30}, kMouseRight);
  Pump();
  EXPECT_EQ(opened, 2);
}

// The custom command shows the layout's glyph in the open menu, its background colour left out.
TEST_F(ImageTest, ContextMenuDrawsTheCustomItemsGlyph) {
  SetBitmap(a_);
  auto glyph = std::make_unique<TBitmap>(kStandalone);
  glyph->SetSize(16, 16);
  glyph->Canvas()->Brush()->SetColor(clFuchsia);  // the bottom-left pixel: the transparent colour
  glyph->Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph->Canvas()->Brush()->SetColor(clLime);
  // The square from 4 to 12 is 8 x 8 pixels. That is the 64 lime pixels counted in the menu's
  // window below.
  glyph->Canvas()->FillRect(TRect(4, 4, 12, 12));
  TcxPopupMenuLayout* layout = a_->Properties()->PopupMenuLayout();
  layout->SetMenuItems({pmiCopy, pmiCustom});
  layout->SetCustomMenuItemCaption("Rotate");
  layout->SetCustomMenuItemGlyph(glyph.get());
  // Both counts start at -1 and are set to 0 only once the window's pixels have been read. If the
  // callback never ran, or the copy failed, the check for 0 fuchsia pixels would fail too and not
  // pass by accident.
  Integer lime = -1, fuchsia = -1;
  a_->PreparePopupMenu();
  S().Backend().OnIdle([&] {
    TSurface px;
    if (THeadlessBackend::CopyWindowPixels(a_->ContextMenu()->MenuWindows()[0]->Handle(), px, true)) {
      lime = fuchsia = 0;
      for (Integer y = 0; y < px.Height(); ++y)
        for (Integer x = 0; x < px.Width(); ++x) {
          // The top byte is masked off first, so that only the colour takes part in the
          // comparison.
          const COLORREF c = PixelToColorRef(px.At(x, y) & 0xFFFFFF);
          lime += c == ColorToRGB(clLime);
          fuchsia += c == ColorToRGB(clFuchsia);
        }
    }
    a_->ContextMenu()->CloseMenu();
  });
  S().Click(a_->Handle(), {30, 30}, kMouseRight);
  Pump();
  EXPECT_TRUE(a_->ContextMenu()->Items()->Items(8)->HasBitmap());
  EXPECT_EQ(lime, 64);
  EXPECT_EQ(fuchsia, 0);
  // Without a glyph the item has no picture.
  layout->SetCustomMenuItemGlyph(nullptr);
  // The menu item takes over the layout's glyph when the menu is prepared, so the removal shows
  // only after this call.
  a_->PreparePopupMenu();
  EXPECT_FALSE(a_->ContextMenu()->Items()->Items(8)->HasBitmap());
}

TEST_F(ImageTest, CutCopyAndPasteBetweenTwoEditors) {
  SetBitmap(a_, 30, 12);
  const String bytes = VarToStr(a_->EditValue());
  a_->SetFocus();
  Pump();
  S().PressKey(VK_INSERT, false, true);  // Ctrl+Insert copies
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  // Copying puts the picture there in two forms: as a bitmap and in a picture format of its own.
  EXPECT_TRUE(Clipboard()->HasFormat(CF_PICTURE()));
  b_->SetFocus();
  Pump();
  S().PressKey(VK_INSERT, true, false);  // Shift+Insert pastes
  EXPECT_EQ(VarToStr(b_->EditValue()), bytes);
  EXPECT_TRUE(b_->ChangedSinceEnter());
  // The target is emptied again, so the second paste below has to bring the bytes from the cut and
  // cannot pass on those of the first paste.
  b_->SetEditValue(Null());
  a_->SetFocus();
  Pump();
  S().PressKey(VK_DELETE, true, false);  // Shift+Delete cuts
  EXPECT_TRUE(VarIsNull(a_->EditValue()));
  b_->SetFocus();
  Pump();
  S().PressKey('V', false, true);
  EXPECT_EQ(VarToStr(b_->EditValue()), bytes);
  // Pasting into a JPEG editor compresses the clipboard's bitmap.
  a_->Properties()->SetGraphicClass(TJPEGImage::StaticClass());
  // Command 2 is Paste. The clipboard still holds the bitmap cut above, and the 30 pixels of width
  // show that it is this picture in its new class.
  a_->ExecuteMenuCommand(2);
  EXPECT_EQ(a_->Picture()->Graphic()->ClassType(), TJPEGImage::StaticClass());
  EXPECT_EQ(a_->Picture()->Width(), 30);
  // The clipboard holds every picture as a bitmap too: the editor's graphic class decides
  // which format is pasted, so a metafile or a picture of another class stays what it was.
  TMetafile metafile{kStandalone};
  metafile.LoadFromBytes(EmfBytes(529, 265));
  TJPEGImage jpeg{kStandalone};
  jpeg.Bitmap()->Assign(TwoColourBitmap(20, 10).get());
  struct PasteCase {
    TGraphic* Copied;
    TGraphicClass Target;  // the editor's graphic class (none: the event answers none)
    TGraphicClass Pasted;
  };
  // A class that is set decides the result, so the metafile becomes a bitmap in the last case.
  // With no class the copied picture's own class is kept.
  const PasteCase pastes[] = {{&metafile, TMetafile::StaticClass(), TMetafile::StaticClass()},
                              {&metafile, nullptr, TMetafile::StaticClass()},
                              {&jpeg, nullptr, TJPEGImage::StaticClass()},
                              {&metafile, TBitmap::StaticClass(), TBitmap::StaticClass()}};
  for (const PasteCase& c : pastes) {
    Clipboard()->Assign(c.Copied);
    b_->Properties()->SetGraphicClass(c.Target);
    // When pasting without a class the properties propose a bitmap. The event turns that proposal
    // back into none, so that the class of the copied picture decides. The line below takes the
    // event away again where a class is set.
    b_->OnGetGraphicClass = [](TObject*, bool, TGraphicClass& g) {
      if (g == TBitmap::StaticClass()) g = nullptr;
    };
    if (c.Target) b_->OnGetGraphicClass = nullptr;
    b_->SetEditValue(Null());
    b_->ExecuteMenuCommand(2);
    ASSERT_FALSE(PictureHasNoImage(b_->Picture())) << c.Pasted->ClassName();
    EXPECT_EQ(b_->Picture()->Graphic()->ClassType(), c.Pasted) << c.Copied->ClassName();
    if (c.Pasted == TMetafile::StaticClass()) {
      // Equal file bytes show that the metafile itself was pasted and not a drawing of it.
      EXPECT_EQ(static_cast<TMetafile*>(b_->Picture()->Graphic())->FileBytes(), metafile.FileBytes());
    }
  }
  b_->OnGetGraphicClass = nullptr;
  b_->Properties()->SetGraphicClass(TBitmap::StaticClass());
  // Text on the clipboard does not paste; a read-only editor takes nothing.
  Clipboard()->SetAsText("text");
  b_->SetEditValue(Null());
  b_->ExecuteMenuCommand(2);
  EXPECT_TRUE(VarIsNull(b_->EditValue()));
  // The clipboard now holds a picture that could be pasted, so it is the read-only setting alone
  // that keeps the value null.
  Clipboard()->Assign(a_->Picture());
  b_->Properties()->SetReadOnly(true);
  b_->ExecuteMenuCommand(2);
  EXPECT_TRUE(VarIsNull(b_->EditValue()));
}

TEST_F(ImageTest, LoadAndSaveThroughThePictureDialogs) {
  const auto dir = std::filesystem::temp_directory_path() / "korvan_image_dialogs";
  std::filesystem::create_directories(dir);
  String chosen;
  std::vector<String> filters;
  // The hook answers in place of the user. It records the filter and default extension of each
  // dialog, enters the chosen name, and reports a cancelled dialog when that name is empty. It
  // reads the name by reference, so setting the variable before a command is enough.
  SetFileDialogHook([&](TOpenDialog* d) {
    filters.push_back(d->Filter() + " ext=" + d->DefaultExt());
    d->SetFileName(chosen);
    return !chosen.empty();
  });
  struct Case {
    const char* File;
    TGraphicClass Class;
  };
  const Case cases[] = {{"pic.bmp", TBitmap::StaticClass()},
                        {"pic.jpg", TJPEGImage::StaticClass()},
                        {"pic.ico", TIcon::StaticClass()}};
  for (const Case& c : cases) {
    const String path = (dir / c.File).string();
    std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(c.Class->Create()));
    auto bmp = TwoColourBitmap(24, 16);
    // Each class takes the bitmap in its own way: a JPEG through its inner bitmap, an icon through
    // SetBitmap, and a plain bitmap by Assign.
    if (auto* j = dynamic_cast<TJPEGImage*>(g.get())) j->Bitmap()->Assign(bmp.get());
    else if (auto* i = dynamic_cast<TIcon*>(g.get())) i->SetBitmap(bmp.get());
    else g->Assign(bmp.get());
    a_->Picture()->SetGraphic(g.get());
    // Emptied before each command that is checked, so that entry 0 is the dialog opened by that
    // command.
    filters.clear();
    chosen = path;
    // The command numbers leave out the menu's separator. Load is command 4 and Save command 5,
    // although they are items 5 and 6 of the menu.
    a_->ExecuteMenuCommand(5);  // Save As
    ASSERT_TRUE(std::filesystem::exists(path)) << c.File;
    EXPECT_NE(filters[0].find("ext=" + GraphicExtension(c.Class)), String::npos) << filters[0];
    b_->SetEditValue(Null());
    // With no class set, the editor has to find the class from the chosen file, so the class
    // checked below comes from the file and not from a setting.
    b_->Properties()->SetGraphicClass(nullptr);
    b_->ExecuteMenuCommand(4);  // Load
    EXPECT_EQ(b_->Picture()->Graphic()->ClassType(), c.Class) << c.File;
    EXPECT_EQ(b_->Picture()->Width(), 24) << c.File;
    EXPECT_TRUE(b_->ChangedSinceEnter());
  }
  // A custom filter wins; a cancelled dialog changes nothing.
  b_->Properties()->SetCustomFilter("Bitmaps only|*.bmp");
  chosen.clear();
  filters.clear();
  b_->ExecuteMenuCommand(4);
  EXPECT_EQ(filters[0], "Bitmaps only|*.bmp ext=");
  EXPECT_EQ(b_->Picture()->Width(), 24);
  // A file of an unknown format, or of a known extension with other content, raises.
  const String odd = (dir / "pic.xyz").string();
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before Load opens it.
  std::ofstream(odd) << "data";
  chosen = odd;
  EXPECT_THROW(b_->ExecuteMenuCommand(4), EInvalidGraphic);
  const String fake = (dir / "fake.bmp").string();
  std::ofstream(fake) << "not a bitmap";
  chosen = fake;
  EXPECT_THROW(b_->ExecuteMenuCommand(4), EInvalidGraphic);
  // Both failed loads leave the earlier picture in place, still 24 pixels wide.
  EXPECT_EQ(b_->Picture()->Width(), 24);
  // Read-only: Load offers nothing.
  b_->Properties()->SetReadOnly(true);
  filters.clear();
  // The record of filters stays empty, so the dialog is not even opened and the command does more
  // than refuse the file afterwards.
  b_->ExecuteMenuCommand(4);
  EXPECT_TRUE(filters.empty());
  std::filesystem::remove_all(dir);
}

TEST_F(ImageTest, ScrollBarsForAnUncentredPictureLargerThanTheControl) {
  struct Case {
    bool Center, Stretch;
    Integer Width, Height;
    bool HBar, VBar;
  };
  // The control is 160 x 120. A picture of 400 x 300 is too large both ways, 400 x 50 only in
  // width, and 100 x 80 fits. Centring or stretching takes the bars away even from the largest
  // picture.
  const Case cases[] = {{false, false, 400, 300, true, true}, {false, false, 400, 50, true, false},
                        {false, false, 100, 80, false, false}, {true, false, 400, 300, false, false},
                        {false, true, 400, 300, false, false}};
  for (const Case& c : cases) {
    a_->Properties()->SetCenter(c.Center);
    a_->Properties()->SetStretch(c.Stretch);
    SetBitmap(a_, c.Width, c.Height);
    Pump();
    EXPECT_EQ(a_->IsHScrollBarShown(), c.HBar) << c.Center << c.Stretch << c.Width << "x" << c.Height;
    EXPECT_EQ(a_->IsVScrollBarShown(), c.VBar) << c.Center << c.Stretch << c.Width << "x" << c.Height;
  }
  // A line is 8 pixels; the position stops where the picture's far edge shows.
  a_->Properties()->SetCenter(false);
  a_->Properties()->SetStretch(false);
  SetBitmap(a_, 400, 300);
  Pump();
  auto* vi = static_cast<TcxImageViewInfo*>(a_->GetEditViewInfo());
  TRect content;
  a_->ContentBounds(content);
  EXPECT_EQ(vi->ClientArea, content);
  // The positions run from 0 to 399, one for each column of the 400-pixel picture. A page is as
  // wide as the visible area, so the last useful position is 400 less that width.
  EXPECT_EQ(a_->HorizontalBar()->Max(), 399);
  EXPECT_EQ(a_->HorizontalBar()->PageSize(), content.Width());
  Integer position = a_->HorizontalBar()->Position();
  // The position is passed by reference: the call takes the requested place and gives back the one
  // that was really reached.
  a_->PanScroll(sbHorizontal, scLineDown, position);
  EXPECT_EQ(position, 8);
  EXPECT_EQ(vi->Offset, TPoint(8, 0));
  // 1000 lies far beyond the end and is brought back to the last useful position. With a visible
  // width of 140, for example, that would be 260.
  position = 1000;
  a_->PanScroll(sbHorizontal, scTrack, position);
  EXPECT_EQ(position, 400 - content.Width());
  EXPECT_EQ(vi->PictureRect(vi->ClientArea).Right, vi->ClientArea.Right);
  // The wheel scrolls the vertical bar.
  S().Wheel(a_->Handle(), {40, 40}, -WHEEL_DELTA);
  // The exact distance of a wheel step is left open. What has to hold is that the bar moves and
  // that the picture's offset follows it.
  EXPECT_GT(a_->VerticalBar()->Position(), 0);
  EXPECT_EQ(vi->Offset.Y, a_->VerticalBar()->Position());
  S().Snapshot(a_->Handle(), "editors_extra_image_scrolled.png");
  // A new picture starts at the top-left again.
  SetBitmap(a_, 300, 300);
  EXPECT_EQ(vi->Offset, TPoint(0, 0));
  EXPECT_EQ(a_->HorizontalBar()->Position(), 0);
}

TEST_F(ImageTest, SheetOfPictureCells) {
  TBitmap sheet{kStandalone};
  sheet.SetPixelFormat(pf32bit);
  sheet.SetSize(520, 150);
  TcxCanvas canvas(sheet.Canvas());
  FillRectWithColor(&canvas, TRect(0, 0, 520, 150), clBtnFace);
  TcxImageProperties p(nullptr);
  TcxEditStyle style(nullptr, false);
  style.SetColor(clWindow);
  const Variant wide(BytesOf(TwoColourBitmap(100, 50).get()));
  auto transparent = TwoColourBitmap(60, 60);
  transparent->Canvas()->Brush()->SetColor(clLime);
  transparent->Canvas()->Ellipse(10, 10, 50, 50);
  TIcon icon{kStandalone};
  icon.SetBitmap(transparent.get());
  struct Cell {
    bool Stretch, Center;
    TcxImageTransparency Transparency;
    Variant Value;
    String Caption;
  };
  const Cell cells[] = {{true, false, gtDefault, wide, ""},
                        {true, true, gtDefault, wide, ""},
                        {false, true, gtDefault, wide, ""},
                        {false, false, gtDefault, wide, ""},
                        {true, true, gtTransparent, Variant(BytesOf(transparent.get())), ""},
                        {false, true, gtDefault, Null(), "(no picture)"}};
  // A cell is 78 pixels wide and the next one starts 84 further on, which leaves a gap of 6. The
  // six cells end at 504, inside the sheet's 520.
  Integer x = 6;
  for (const Cell& c : cells) {
    p.SetStretch(c.Stretch);
    p.SetCenter(c.Center);
    p.SetGraphicTransparency(c.Transparency);
    p.SetCaption(c.Caption);
    // Made anew for every cell, after the properties are set, so that no layout or text is carried
    // over from the cell before.
    std::unique_ptr<TcxCustomEditViewData> data(p.CreateViewData(&style, true));
    std::unique_ptr<TcxCustomEditViewInfo> vi(p.CreateViewInfo());
    data->FillDisplayText(&canvas, c.Value, vi.get());
    data->CalculateViewInfo(&canvas, TRect(x, 10, x + 78, 88), TPoint(-1, -1), 0, {}, vi.get(), false);
    vi->PaintTo(&canvas);
    x += 84;
  }
  // Stretched and not centred: the picture at the cell's top-left, the rest in the background.
  EXPECT_EQ(sheet.Canvas()->Pixels(8, 12), clRed);
  // clWindow names a system colour, so it has to be turned into a real one before it can be
  // compared with a pixel.
  EXPECT_EQ(sheet.Canvas()->Pixels(80, 80), ColorToRGB(clWindow));
  sheet.SaveToPngFile(testing_support::SheetPath("editors_extra_image_cells.png"));
}

}  // namespace
