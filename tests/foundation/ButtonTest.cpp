// The push button: state colours, glyph images and their cache, property rules, drop-down
// kinds, default and cancel keys, hot tracking, and a sheet of buttons in every state.
#include "tests/foundation/ContainerTestSupport.h"

#include <memory>

#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

using namespace containertest;

namespace {

// A glyph strip of n images of 16 x 16, image i filled with colours[i] on an olive ground.
std::unique_ptr<TBitmap> MakeStrip(Integer n, const std::vector<TColor>& colours, Integer w = 16, Integer h = 16) {
  // The strip is one bitmap of w * n by h, the shape from which a glyph later works out how many
  // images it holds. If colours has fewer than n entries, the images past its end stay plain
  // olive.
  auto b = std::make_unique<TBitmap>(kStandalone);
  b->SetSize(w * n, h);
  b->Canvas()->Brush()->SetColor(clOlive);
  b->Canvas()->FillRect(TRect(0, 0, w * n, h));
  for (Integer i = 0; i < n && i < Integer(colours.size()); ++i) {
    b->Canvas()->Brush()->SetColor(colours[size_t(i)]);
    // The fill is inset by 3 pixels on every side. With the default 16 x 16, image 1 is coloured
    // from x 19 up to but not including 29, so its centre shows the colour and its corners keep
    // the ground.
    b->Canvas()->FillRect(TRect(i * w + 3, 3, i * w + w - 3, h - 3));
  }
  return b;
}

// A button whose hot and pressed looks can be set for the sheet.
class TSheetButton : public TcxButton {
 public:
  using TcxButton::TcxButton;
  // Sets the state flag directly, so a hot look can be drawn without any mouse message. The same
  // holds for the pressed flag below.
  void ForceHot() { mouseInControl_ = true; }
  void ForcePressed() { pressed_ = true; }
};

class ButtonTest : public ContainerFixture {
 protected:
  // The form owns the button as well as parenting it, so a test may leave it alive at the end.
  // Loops that reuse the same spot free it themselves.
  TcxButton* MakeButton(Integer x, Integer y, Integer w = 90, Integer h = 26) {
    auto* b = new TcxButton(form_);
    b->SetBounds(x, y, w, h);
    b->SetParent(form_);
    b->SetCaption("Button");
    return b;
  }
};

// Normal and default stand in for each other, and an assigned normal colour also serves hot,
// pressed and disabled. An assigned default colour reaches only normal, and an assigned hot colour
// stays with hot.
TEST_F(ButtonTest, UnassignedColoursFollowNormalOrDefault) {
  struct Case {
    TcxButtonState assigned;
    TColor expected[5];  // default, normal, hot, pressed, disabled
  } cases[] = {
      {cxbsNormal, {clRed, clRed, clRed, clRed, clRed}},
      {cxbsDefault, {clRed, clRed, clDefault, clDefault, clDefault}},
      {cxbsHot, {clDefault, clDefault, clRed, clDefault, clDefault}},
  };
  for (const Case& k : cases) {
    auto* b = MakeButton(10, 10);
    b->Colors()->SetColor(k.assigned, clRed);
    // The loop casts 0 to 4 to TcxButtonState, so the columns of expected must keep the order of
    // that enumeration.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(b->Colors()->ColorOf(TcxButtonState(s)), k.expected[s]) << k.assigned << s;
    // Assigning clNone takes the state out of AssignedColors, which is why the set is empty
    // afterwards.
    b->Colors()->SetColor(k.assigned, clNone);  // back to the painter's colour
    EXPECT_TRUE(b->Colors()->AssignedColors().Empty());
    b->Colors()->SetAssignedColors({cxbsHot});  // ignored at run time
    EXPECT_TRUE(b->Colors()->AssignedColors().Empty());
    b->Free();
  }
}

// A width that is a whole multiple of the height sets the count: 64 / 16 gives 4, and 32 / 16
// gives 2 even though 3 was set before. A width of 50 does not divide and leaves the 2 in place,
// while 80 / 16 would be 5, more than the limit of 4, and ends at 1.
TEST_F(ButtonTest, GlyphImageCountComesFromTheStripShape) {
  struct Case {
    Integer w, h, before, after;
  } cases[] = {{64, 16, 1, 4}, {80, 16, 1, 1}, {50, 16, 2, 2}, {32, 16, 3, 2}};
  for (const Case& k : cases) {
    TcxButtonGlyph g(nullptr);
    // The count is set before the bitmap, so each case shows whether assigning replaces an earlier
    // value.
    g.ChangeNumGlyphs(k.before);
    TBitmap b{kStandalone};
    b.SetSize(k.w, k.h);
    g.AssignGlyph(&b);
    EXPECT_EQ(g.NumGlyphs(), k.after) << k.w << "x" << k.h;
  }
}

TEST_F(ButtonTest, StatesPickTheirImagesFromTheStrip) {
  struct Case {
    Integer numGlyphs;
    TcxButtonState state;
    // The strip order is normal, disabled, pressed. With two images pressed falls back to the
    // first, with three it takes the third (lime), and hot uses the first even when there are
    // four.
    TColor shown;  // colour at the image's centre; clGray: the generated disabled image
  } cases[] = {{2, cxbsPressed, clRed},   {2, cxbsDisabled, clBlue}, {3, cxbsPressed, clLime},
               {4, cxbsHot, clRed},       {1, cxbsPressed, clRed},   {1, cxbsDisabled, clGray}};
  for (const Case& k : cases) {
    TcxButtonGlyph g(nullptr);
    auto strip = MakeStrip(k.numGlyphs, {clRed, clBlue, clLime, clYellow});
    g.AssignGlyph(strip.get());
    // The count was never set by hand here; it comes from the strip, 16 * numGlyphs wide and 16
    // high.
    ASSERT_EQ(g.NumGlyphs(), k.numGlyphs);
    Integer index = g.StateImageIndex(k.state);
    ASSERT_GE(index, 0);
    TBitmap out{kStandalone};
    out.SetSize(16, 16);
    out.Canvas()->Brush()->SetColor(clWhite);
    // A white ground lets the last check tell a transparent corner from one painted olive.
    out.Canvas()->FillRect(TRect(0, 0, 16, 16));
    g.GlyphList()->Draw(out.Canvas(), 0, 0, index, true);
    TColor centre = out.Canvas()->Pixels(8, 8);
    // The generated disabled image has no fixed colour to compare with, so the test only requires
    // that the centre is no longer red.
    if (k.shown == clGray) { EXPECT_NE(ColorToRGB(centre), ColorToRGB(clRed)) << k.numGlyphs << k.state; }
    else EXPECT_EQ(ColorToRGB(centre), ColorToRGB(k.shown)) << k.numGlyphs << k.state;
    EXPECT_EQ(ColorToRGB(out.Canvas()->Pixels(0, 0)), ColorToRGB(clWhite)) << "the olive ground is transparent";
  }
}

// Needs a start with no other glyph holding cached images, since it checks the exact number of
// lists and that the global cache is gone at the end.
TEST_F(ButtonTest, GlyphCacheSharesListsBySizeAndFreesThemWhenUnused) {
  auto g1 = std::make_unique<TcxButtonGlyph>(nullptr);
  auto g2 = std::make_unique<TcxButtonGlyph>(nullptr);
  auto g3 = std::make_unique<TcxButtonGlyph>(nullptr);
  auto a = MakeStrip(1, {clRed});
  auto big = MakeStrip(1, {clRed}, 24, 24);
  g1->AssignGlyph(a.get());
  g2->AssignGlyph(a.get());
  g3->AssignGlyph(big.get());
  g1->StateImageIndex(cxbsNormal);
  g2->StateImageIndex(cxbsNormal);
  g3->StateImageIndex(cxbsNormal);
  ASSERT_TRUE(GlyphCache);
  // One list serves both 16 x 16 glyphs and a second one serves the 24 x 24 glyph.
  EXPECT_EQ(GlyphCache->ListCount(), 2);
  EXPECT_EQ(g1->GlyphList(), g2->GlyphList());
  TcxGlyphList* shared = g1->GlyphList();
  // The slot has to be read before the glyph is cleared in the next step. The list itself outlives
  // that step because g2 still uses it, so the shared pointer stays good for the comparison with
  // g4.
  Integer freedSlot = g1->ImageIndexOfKind(0);
  g1->AssignGlyph(nullptr);  // releases its image; the slot is reused next
  auto g4 = std::make_unique<TcxButtonGlyph>(nullptr);
  g4->AssignGlyph(a.get());
  EXPECT_EQ(g4->StateImageIndex(cxbsNormal), freedSlot);
  EXPECT_EQ(g4->GlyphList(), shared);
  // g3 was the only user of the 24 x 24 list, so the count drops from 2 to 1.
  g3.reset();
  EXPECT_EQ(GlyphCache->ListCount(), 1);
  g1.reset();
  g2.reset();
  g4.reset();
  // The cache deletes itself and clears the global pointer once the last glyph using it is
  // destroyed.
  EXPECT_EQ(GlyphCache, nullptr);
}

// A glyph that counts the state images it is asked for, and a button that draws with it.
class TCountingButtonGlyph : public TcxButtonGlyph {
 public:
  using TcxButtonGlyph::TcxButtonGlyph;
  // A static function, so that its address can be returned as the factory in GlyphClass.
  static TcxButtonGlyph* Create(TObject* button) { return new TCountingButtonGlyph(button); }
  Integer StateImageIndex(TcxButtonState state) override {
    ++Asked;
    // Counts first and then defers to the base, so the drawing is the same as with the ordinary
    // glyph.
    return TcxButtonGlyph::StateImageIndex(state);
  }
  Integer Asked = 0;
};

class TCountingGlyphButton : public TcxButton {
 public:
  using TcxButton::TcxButton;
  // A virtual call made inside the TcxButton constructor would not reach this override, so the
  // button has to ask for its factory after construction for the counting glyph to be used.
  TcxButtonGlyph::TFactory GlyphClass() override { return &TCountingButtonGlyph::Create; }
};

TEST_F(ButtonTest, ADescendantsGlyphClassDrawsItsGlyph) {
  auto* b = new TCountingGlyphButton(form_);
  b->SetBounds(10, 10, 90, 26);
  b->SetParent(form_);
  auto strip = MakeStrip(1, {clRed});
  b->SetGlyph(strip.get());
  form_->Show();
  Pump();
  auto* g = dynamic_cast<TCountingButtonGlyph*>(b->ButtonGlyph());
  ASSERT_TRUE(g);
  // Only a lower bound is checked, because the number of requests depends on how often the button
  // is painted.
  EXPECT_GT(g->Asked, 0);
  EXPECT_EQ(b->Glyph()->Width(), 16);
}

TEST_F(ButtonTest, PropertyRules) {
  auto* b = MakeButton(10, 10);
  // Anything below -1 becomes -1, the value that means centred in the layout test below.
  b->SetMargin(-2);
  EXPECT_EQ(b->Margin(), -1);
  b->SetMargin(5);
  EXPECT_EQ(b->Margin(), 5);
  // A count above 4 is cut to 4 rather than refused.
  b->SetNumGlyphs(7);
  EXPECT_EQ(b->NumGlyphs(), 4);
  TSize s = b->PreferredSize();
  TcxScreenCanvas* c = LazyScreenCanvas();
  // The screen canvas must carry the button's font before measuring, or the widths would not match
  // those behind PreferredSize. The preferred width is the caption plus three times the width of
  // "R".
  c->ApplyFont(b->Font());
  EXPECT_EQ(s.cx, c->MeasureTextWidth("Button") + 3 * c->MeasureTextWidth("R"));
}

TEST_F(ButtonTest, GlyphAndCaptionLayOutInEveryPosition) {
  TcxButtonGlyph g(nullptr);
  auto strip = MakeStrip(1, {clRed});
  g.AssignGlyph(strip.get());
  TBitmap canvasHolder{kStandalone};
  canvasHolder.SetSize(10, 10);
  TCanvas* c = canvasHolder.Canvas();
  // DT_CALCRECT draws nothing and writes the text size back into tr, so the expected positions
  // follow whatever font the canvas has.
  TRect tr(0, 0, 200, 0);
  c->DrawText("Caption", tr, DT_CALCRECT);
  Integer tw = tr.Width(), th = tr.Height();
  // The origin is off zero and differs in x and y, so a layout that forgot to add it, or swapped
  // the axes, would fail.
  TRect client(10, 20, 130, 80);  // 120 x 60
  struct Case {
    TButtonLayout layout;
    // A margin of -1 centres the content, and a spacing of -1 shares out the free space. For
    // blGlyphTop with th = 13, the 60 - 29 = 31 spare pixels are split in three, giving 10: the
    // glyph sits at y 30 and the text at 20 + 20 + 16 = 56. For blGlyphBottom with margin 2, the
    // glyph is at y 62 and the text is centred in the 42 pixels above it, at 62 - 14 - 13 = 35.
    Integer margin, spacing;
    TPoint glyph, text;
  } cases[] = {
      {blGlyphLeft, -1, 4, {10 + (120 - (16 + 4 + tw)) / 2, 20 + 22}, {10 + (120 - (16 + 4 + tw)) / 2 + 20, 20 + (60 - th - 1) / 2}},
      {blGlyphRight, 3, 4, {10 + 120 - 3 - 16, 20 + 22}, {10 + 120 - 3 - 16 - 4 - tw, 20 + (60 - th - 1) / 2}},
      {blGlyphTop, -1, -1, {10 + 52, 20 + (60 - (16 + th)) / 3}, {10 + (120 - tw) / 2, 20 + 2 * ((60 - (16 + th)) / 3) + 16}},
      {blGlyphBottom, 2, -1, {10 + 52, 20 + 60 - 2 - 16}, {10 + (120 - tw) / 2, 20 + 60 - 2 - 16 - ((60 - 18) - th) / 2 - th}},
  };
  for (const Case& k : cases) {
    TPoint glyphPos;
    TRect text;
    g.LayoutContent(c, client, 0, "Caption", k.layout, k.margin, k.spacing, 0, false, glyphPos, text);
    EXPECT_EQ(glyphPos, k.glyph) << k.layout;
    EXPECT_EQ(text.TopLeft(), k.text) << k.layout;
    // The third argument is the shift for a pressed button; 1 moves the glyph one pixel right and
    // down.
    g.LayoutContent(c, client, 1, "Caption", k.layout, k.margin, k.spacing, 0, false, glyphPos, text);
    EXPECT_EQ(glyphPos, TPoint(k.glyph.X + 1, k.glyph.Y + 1)) << "pressed shift";
  }
  // Right-to-left text swaps the left and right layouts.
  TPoint l, r;
  TRect t;
  // With margin 3 both calls put the glyph at x 10 + 120 - 3 - 16 = 111, whereas an unswapped left
  // layout would give 13.
  g.LayoutContent(c, client, 0, "Caption", blGlyphLeft, 3, 4, DT_RIGHT, false, l, t);
  g.LayoutContent(c, client, 0, "Caption", blGlyphRight, 3, 4, 0, false, r, t);
  EXPECT_EQ(l, r);
}

TEST_F(ButtonTest, DefaultAndCancelAnswerEnterAndEsc) {
  auto* edit = new TEdit(form_);
  edit->SetBounds(10, 10, 100, 22);
  edit->SetParent(form_);
  auto* ok = MakeButton(10, 50);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = MakeButton(110, 50);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  form_->Show();
  Pump();
  // Focus goes to the edit so that neither button has it. The keys must then reach the buttons
  // through the form, and the default button shows the default state only because no other button
  // is focused.
  edit->SetFocus();
  Pump();
  EXPECT_EQ(ok->CurrentState(), cxbsDefault);
  EXPECT_EQ(cancel->CurrentState(), cxbsNormal);
  S().PressKey(VK_RETURN);
  Pump();
  EXPECT_EQ(form_->ModalResult(), mrOk);
  // Clears the mrOk left by Enter so that the next result can only come from Esc.
  form_->SetModalResult(mrNone);
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(form_->ModalResult(), mrCancel);
}

TEST_F(ButtonTest, HotAndPressedFacesUseTheirColours) {
  auto* b = MakeButton(10, 10, 100, 30);
  b->Colors()->SetNormal(clAqua);
  b->Colors()->SetHot(clYellow);
  b->Colors()->SetPressed(clFuchsia);
  form_->Show();
  Pump();
  // The point (6, 6) lies inside the frame and away from the centred caption, so it reads the
  // plain face colour.
  EXPECT_EQ(PixelAt(b, 6, 6), ColorToRGB(clAqua));
  S().MoveMouse(b->Handle(), POINT{50, 15});
  Pump();
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(PixelAt(b, 6, 6), ColorToRGB(clYellow));
  S().MouseDown(b->Handle(), POINT{50, 15});
  Pump();
  EXPECT_EQ(b->CurrentState(), cxbsPressed);
  EXPECT_EQ(PixelAt(b, 6, 6), ColorToRGB(clFuchsia));
  S().MouseUp(b->Handle(), POINT{50, 15});
  MoveMouseAway();
  Advance(200);
  EXPECT_FALSE(b->MouseInControl());
}

TEST_F(ButtonTest, DropDownKindsOpenTheirMenuInsteadOfClicking) {
  auto* menu = new TPopupMenu(form_);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Item");
  menu->Items()->Add(item);
  struct Case {
    TcxButtonKind kind;
    // The button is 120 wide, so x = 40 hits the main part and x = 112 the arrow at the right
    // edge. For cxbkDropDownButton the first clicks and the second opens the menu; cxbkDropDown
    // opens it from the main part too.
    POINT at;
    bool opens, clicks;
  } cases[] = {{cxbkStandard, {40, 12}, false, true},
               {cxbkDropDown, {40, 12}, true, false},
               {cxbkDropDownButton, {40, 12}, false, true},
               {cxbkDropDownButton, {112, 12}, true, false}};
  for (const Case& k : cases) {
    auto* b = MakeButton(10, 10, 120, 26);
    b->SetKind(k.kind);
    b->SetDropDownMenu(menu);
    int clicks = 0, opened = 0;
    bool pressedWhileOpen = false;
    b->OnClick = [&](TObject*) { ++clicks; };
    // The handler captures locals of this round, so it is set again for each case. It runs while
    // the menu is opening, the only moment at which the pressed look can be seen from here.
    menu->OnPopup = [&](TObject*) {
      ++opened;
      pressedWhileOpen = b->MenuVisible() && b->CurrentState() == cxbsPressed;
    };
    form_->Show();
    Pump();
    // Registered before the click because an open menu runs its own loop inside it; the idle
    // callback closes the menu and lets the click return.
    S().Backend().OnIdle([&] { menu->CloseMenu(); });
    S().Click(b->Handle(), k.at);
    Pump();
    EXPECT_EQ(opened, k.opens ? 1 : 0) << k.kind << " " << k.at.X;
    EXPECT_EQ(clicks, k.clicks ? 1 : 0) << k.kind << " " << k.at.X;
    if (k.opens) {
      EXPECT_TRUE(pressedWhileOpen);
    }
    EXPECT_FALSE(b->MenuVisible());
    // The menu is shared by all cases but the button is not, so it goes before the next one is
    // placed on the same spot.
    b->Free();
    Pump();
  }
}

// Space opens the menu of a cxbkDropDown button where it would click a standard one; the split
// kind opens with Shift+Down or Alt+Up. None of these may also count as a click.
TEST_F(ButtonTest, KeyboardOpensTheDropDownMenu) {
  auto* menu = new TPopupMenu(form_);
  menu->Items()->Add(new TMenuItem(menu));
  struct Case {
    TcxButtonKind kind;
    int vk;
    bool shift, alt;
  } cases[] = {{cxbkDropDown, VK_SPACE, false, false}, {cxbkDropDownButton, VK_DOWN, true, false},
               {cxbkDropDownButton, VK_UP, false, true}};
  for (const Case& k : cases) {
    auto* b = MakeButton(10, 10, 120, 26);
    b->SetKind(k.kind);
    b->SetDropDownMenu(menu);
    int clicks = 0, opened = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    menu->OnPopup = [&](TObject*) { ++opened; };
    form_->Show();
    Pump();
    // Keys go to the focused control, so the button needs the focus before PressKey.
    b->SetFocus();
    Pump();
    S().Backend().OnIdle([&] { menu->CloseMenu(); });
    S().PressKey(k.vk, k.shift, false, k.alt);
    Pump();
    EXPECT_EQ(opened, 1) << k.kind << " " << k.vk;
    EXPECT_EQ(clicks, 0) << k.kind << " " << k.vk;
    b->Free();
    Pump();
  }
}

TEST_F(ButtonTest, HandledDropDownEventOpensNothing) {
  auto* menu = new TPopupMenu(form_);
  menu->Items()->Add(new TMenuItem(menu));
  auto* b = MakeButton(10, 10, 120, 26);
  b->SetKind(cxbkDropDown);
  b->SetDropDownMenu(menu);
  int opened = 0;
  menu->OnPopup = [&](TObject*) { ++opened; };
  // Setting handled tells the button that the event has dealt with the drop-down, so the assigned
  // menu is not shown and MenuVisible stays false.
  b->OnDropDownMenuPopup = [](TObject*, TPopupMenu*&, bool& handled) { handled = true; };
  form_->Show();
  Pump();
  S().Click(b->Handle(), POINT{40, 12});
  Pump();
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(b->MenuVisible());
}

// Each row is one look and feel and each column one state. The ninth button starts at 8 + 8 * 82 =
// 664 and ends at 740, inside the form's 760; a further column would need a wider form.
TEST_F(ButtonTest, SheetOfButtonsInEveryState) {
  form_->SetBounds(0, 0, 760, 420);
  const TcxLookAndFeelKind kinds[] = {lfStandard, lfFlat, lfUltraFlat, lfOffice11};
  auto glyph = MakeStrip(1, {clRed});
  Integer y = 8;
  for (TcxLookAndFeelKind kind : kinds) {
    Integer x = 8;
    for (int state = 0; state < 9; ++state) {
      auto* b = new TSheetButton(form_);
      b->SetBounds(x, y, 76, 40);
      b->SetParent(form_);
      b->LookAndFeel()->SetKind(kind);
      b->SetCaption("OK");
      switch (state) {
        case 1: b->SetDefault(true); break;
        case 2: b->ForceHot(); break;
        case 3: b->ForcePressed(); break;
        case 4: b->SetEnabled(false); break;
        case 5: b->SetKind(cxbkDropDownButton); break;
        case 6: b->SetGlyph(glyph.get()); break;
        case 7: b->SetGlyph(glyph.get()); b->SetLayout(blGlyphTop); b->SetCaption("Top"); break;
        // The strip has a single image, so this column shows the disabled image generated from it.
        case 8: b->SetGlyph(glyph.get()); b->SetEnabled(false); break;
        default: break;
      }
      x += 82;
    }
    y += 48;
  }
  form_->Show();
  Pump();
  String path = S().Snapshot(form_->Handle(), "buttons.png", true);
  // Only the saving of the picture is checked; its pixels are not compared, so a change in looks
  // has to be judged by eye.
  EXPECT_FALSE(path.empty());
}

}  // namespace
