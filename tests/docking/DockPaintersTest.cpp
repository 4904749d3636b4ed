// The docking painters: PNG sheets of the standard, NET and Office views (borders, captions
// with every button state, tabs on both sides with scroll buttons, hide bars on all edges),
// the colour shades, edge lines and metrics as tables, the XP view's theme calls and its
// standard drawing with themes off, and frames painted through the window's frame message.
#include "docking/internal/dxDockControlNETView.h"

#include <memory>

#include "docking/internal/dxDockControlOfficeView.h"
#include "docking/internal/dxDockControlXPView.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxUxTheme.h"
#include "foundation/dxUxThemeScript.h"
#include "tests/docking/DockingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "vcl/ImgList.h"

using namespace korvan;

using namespace docktest;

namespace {

// The fixture adds a docking manager and a fixed tree to the docking fixture: p[0] at the left,
// p[1] at the top, and p[2] and p[3] sharing a tab container at the bottom. Between them these
// give the sheets a horizontal caption, a vertical one and a tab strip. The rectangles in
// DrawSheet are chosen by hand, so the tree supplies painters, captions and images but not
// positions.
class DockPaintersTest : public DockingFixture {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, because form, site and the panels p[] used below come from
    // it.
    DockingFixture::SetUp();
    manager = new TdxDockingManager(form);
    site->SetAlign(alClient);
    p[0]->SetCaption("Panel");
    p[1]->SetCaption("Top");
    p[2]->SetCaption("Files");
    p[3]->SetCaption("Output");
    p[0]->DockTo(site, dtLeft, -1);
    p[1]->DockTo(site, dtTop, -1);  // a vertical caption in the standard view
    p[2]->DockTo(site, dtBottom, -1);
    // Docking as client onto a panel that is already docked puts both panels into a tab container,
    // which the next line fetches as the parent of p[2]. The order matters: p[2] must have a
    // parent dock control before p[3] can be docked onto it.
    p[3]->DockTo(p[2], dtClient, -1);
    tc = dynamic_cast<TdxTabContainerDockSite*>(p[2]->ParentDockControl());
    tc->SetActiveChild(p[3]);
  }
  void UseImages() {
    // Gives the manager two 16 by 16 images, red at index 0 and green at index 1. Any other index
    // is therefore outside the list, which the tests with indexes 2, 7, 99 and -7 rely on.
    images = new TImageList(form);
    images->SetWidth(16);
    images->SetHeight(16);
    for (TColor c : {clRed, clGreen}) {
      TBitmap b{kStandalone};
      b.SetSize(16, 16);
      b.Canvas()->Brush()->SetColor(clWhite);
      b.Canvas()->FillRect(Rect(0, 0, 16, 16));
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect(Rect(3, 3, 13, 13));
      // The right and bottom ends are exclusive, so this is a 10 by 10 square with a 3 pixel white
      // rim. AddMasked takes white as the transparent colour, so the rim lets the background of
      // the tab or button show through.
      images->AddMasked(&b, clWhite);
    }
    manager->SetImages(images);
  }
  // One sheet of a view: rows of borders and captions, tabs and hide bars.
  void DrawSheet(TCanvas* c, bool withVertical) {
    // The whole sheet is filled first, so that a pixel no painter touches has a known colour. The
    // pixel comparison of two sheets depends on this as much as the PNG files do.
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 1000, 640));
    TdxDockControlPainter* h = p[0]->Painter();
    h->DrawBorder(c, Rect(10, 10, 90, 60));
    // Captions: active and inactive; buttons normal, hot, pressed, pressed away, switched.
    struct State {
      bool down, hot, switched;
    } states[] = {{false, false, false}, {false, true, false}, {true, true, false}, {true, false, false},
                  {false, false, true}};
    // Both sizes are asked from the painter because they differ between views: 12 and 16 in the
    // standard view, 12 and 18 in the NET and Office views. The layout below must hold for each of
    // them.
    Integer size = h->GetCaptionButtonSize(), height = h->GetCaptionHeight();
    for (int active = 0; active < 2; ++active) {
      // The inactive row starts at y 10 and the active row at y 40. The step of 30 leaves a gap
      // between the rows for captions 16 to 22 pixels high.
      Integer y = 10 + active * 30;
      TRect caption = Rect(100, y, 420, y + height);
      h->DrawCaption(c, caption, active);
      h->DrawCaptionText(c, Rect(104, y, 180, y + height), active);
      for (int s = 0; s < 5; ++s) {
        // The five states start at x 190, 236, 282, 328 and 374. With a button size of 12 the last
        // maximize button ends at 374 + 28 + 12 = 414, still inside the caption that ends at 420.
        // The buttons are centred in height: a caption of 16 gives (16 - 12) / 2 = 2 pixels above
        // them.
        Integer x = 190 + s * 46, top = y + (height - size) / 2;
        // The close button has no switched form here and gets false each time, so in the fifth
        // column only the hide and maximize buttons differ from the first column.
        h->DrawCaptionCloseButton(c, Rect(x, top, x + size, top + size), active, states[s].down, states[s].hot, false);
        h->DrawCaptionHideButton(c, Rect(x + 14, top, x + 14 + size, top + size), active, states[s].down,
                                 states[s].hot, states[s].switched);
        h->DrawCaptionMaximizeButton(c, Rect(x + 28, top, x + 28 + size, top + size), active, states[s].down,
                                     states[s].hot, states[s].switched);
      }
    }
    if (withVertical) {
      // The painter comes from p[1], which is docked at the top and so has a vertical caption in
      // the standard view. The fixed width of 16 and the buttons of 12 match that view's metrics,
      // which is why the NET and Office sheets leave this part out.
      TdxDockControlPainter* v = p[1]->Painter();
      for (int active = 0; active < 2; ++active) {
        Integer x = 440 + active * 30;
        v->DrawCaption(c, Rect(x, 10, x + 16, 150), active);
        // The text starts at y 60, below the three buttons, which are stacked from y 14 to y 54.
        v->DrawCaptionText(c, Rect(x, 60, x + 16, 146), active);
        v->DrawCaptionCloseButton(c, Rect(x + 2, 14, x + 14, 26), active, false, false, false);
        v->DrawCaptionHideButton(c, Rect(x + 2, 28, x + 14, 40), active, false, true, false);
        v->DrawCaptionMaximizeButton(c, Rect(x + 2, 42, x + 14, 54), active, true, true, false);
      }
    }
    // Tabs on both sides with scroll buttons enabled and disabled.
    TdxDockControlPainter* t = tc->Painter();
    Integer th = t->GetTabsHeight();
    for (int side = 0; side < 2; ++side) {
      auto position = side ? tctpBottom : tctpTop;
      Integer y = 170 + side * (th + 20);
      TRect strip = Rect(10, y, 500, y + th);
      // The tabs keep 2 pixels from the outer edge of the strip and 4 from the edge next to the
      // pages, so the two sides mirror each other. With a strip height of 30 the top strip at y
      // 170 has tabs from 172 to 196, and the bottom strip at y 220 has them from 224 to 248.
      Integer top = y + 2 + (side ? 2 : 0), bottom = y + th - 2 - (side ? 0 : 2);
      TRect active = Rect(80, top, 160, bottom);
      // The strip is drawn before its tabs, since the tabs lie on top of it. It is also given the
      // rectangle of the active tab, so that rectangle must be the same one passed to DrawTab
      // below.
      t->DrawTabs(c, strip, active, position);
      t->DrawTab(c, p[2], Rect(14, top, 80, bottom), false, position);
      t->DrawTab(c, p[3], active, true, position);
      t->DrawTab(c, p[0], Rect(160, top, 230, bottom), false, position);
      // Centres a 16 pixel button in the strip less its 2 pixel margin. A height of 30 gives y + 2
      // + 6, a height of 24 gives y + 2 + 3.
      Integer by = y + 2 + (th - 2 - 16) / 2;
      // The three flags are down, hot and enabled. The left button is disabled on the top strip
      // and enabled on the bottom one; the right button is enabled on both, pressed on the top
      // strip and normal on the bottom one.
      t->DrawTabsScrollLeftButton(c, Rect(440, by, 456, by + 16), false, false, side == 1, position);
      t->DrawTabsScrollRightButton(c, Rect(457, by, 473, by + 16), side == 0, side == 0, true, position);
    }
    // Hide bars on the four edges: a plain button and a tab container's button.
    Integer bw = h->GetHideBarWidth(), bh = h->GetHideBarHeight();
    // The top and bottom bars take their thickness from the hide bar height, the left and right
    // ones from its width. The fixed starting points leave room for the 24 and 28 pixel bars of
    // the views.
    struct Bar {
      TdxAutoHidePosition position;
      TRect bar;
    } bars[] = {{ahpTop, Rect(10, 280, 500, 280 + bh)},
                {ahpBottom, Rect(10, 330, 500, 330 + bh)},
                {ahpLeft, Rect(520, 170, 520 + bw, 620)},
                {ahpRight, Rect(580, 170, 580 + bw, 620)}};
    for (const Bar& b : bars) {
      t->DrawHideBar(c, b.bar, b.position);
      bool vertical = b.position == ahpLeft || b.position == ahpRight;
      // Both buttons sit 2 pixels inside the bar's thickness and run along its length: 80 pixels
      // for the plain panel and 130 for the tab container, which needs more room because it stands
      // for several panels.
      TRect plain = vertical ? Rect(b.bar.Left + 2, b.bar.Top + 4, b.bar.Right - 2, b.bar.Top + 84)
                             : Rect(b.bar.Left + 4, b.bar.Top + 2, b.bar.Left + 84, b.bar.Bottom - 2);
      TRect tab = vertical ? Rect(b.bar.Left + 2, b.bar.Top + 100, b.bar.Right - 2, b.bar.Top + 230)
                           : Rect(b.bar.Left + 100, b.bar.Top + 2, b.bar.Left + 230, b.bar.Bottom - 2);
      // A null region removes the clipping of the device context. Without this, a clipping region
      // still selected from earlier drawing would cut off the buttons of the next bar, which lies
      // elsewhere on the sheet.
      SelectClipRgn(c->Handle(), nullptr);
      t->DrawHideBarButton(c, p[0], plain, b.position);
      t->DrawHideBarButton(c, tc, tab, b.position);
    }
    SelectClipRgn(c->Handle(), nullptr);
  }
  String WriteSheet(const String& name, bool withVertical) {
    // Each sheet gets a bitmap of its own, so nothing drawn in one view can show up in the sheet
    // of the next.
    TBitmap sheet{kStandalone};
    sheet.SetSize(1000, 640);
    DrawSheet(sheet.Canvas(), withVertical);
    String path = testing_support::SheetPath(name);
    sheet.SaveToPngFile(path);
    return path;
  }
  TdxDockingManager* manager = nullptr;
  // Set once in SetUp. The container stays valid as long as p[2] and p[3] remain docked together,
  // and no test here undocks them.
  TdxTabContainerDockSite* tc = nullptr;
  // Stays null until UseImages or the metrics test creates the list. The form is its owner.
  TImageList* images = nullptr;
};

TEST_F(DockPaintersTest, SheetsOfTheViews) {
  WriteSheet("dock_standard.png", true);
  manager->SetViewStyle(vsNET);
  WriteSheet("dock_net.png", false);
  manager->SetViewStyle(vsOffice11);
  WriteSheet("dock_office.png", false);
  // The images come only after the first three sheets, so those show tabs and buttons without
  // them. The list and the indexes then stay in place across the view changes, and the last two
  // sheets use the same ones.
  UseImages();
  p[0]->SetImageIndex(0);
  p[2]->SetImageIndex(1);
  p[3]->SetImageIndex(7);  // outside the list: no image
  manager->SetViewStyle(vsStandard);
  WriteSheet("dock_standard_images.png", true);
  manager->SetViewStyle(vsOffice11);
  WriteSheet("dock_office_images.png", false);
}

// Draws the same panel with several image indexes and compares each bitmap with the one for -1,
// which stands for no image. The list holds indexes 0 and 1, so 2 is the first one past its end,
// and -7 covers negative values other than -1.
TEST_F(DockPaintersTest, ImageIndexesOutsideTheListDrawNoImage) {
  UseImages();
  TdxDockControlPainter* painter = p[0]->Painter();
  auto draw = [&](Integer index) {
    p[0]->SetImageIndex(index);
    auto b = std::make_unique<TBitmap>(kStandalone);
    b->SetSize(120, 30);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(Rect(0, 0, 120, 30));
    // The tab content and the hide bar button content go onto the same bitmap, so one comparison
    // covers the index check of both methods.
    painter->DrawTabContent(b->Canvas(), p[0], Rect(0, 0, 120, 30), true, tctpTop);
    painter->DrawHideBarButtonContent(b->Canvas(), p[0], Rect(0, 0, 120, 30), ahpTop);
    return b;
  };
  auto same = [](TBitmap* a, TBitmap* b) {
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 120; ++x)
        if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) return false;
    return true;
  };
  auto none = draw(-1);
  for (Integer index : {2, 99, -7}) EXPECT_TRUE(same(draw(index).get(), none.get())) << index;
  // The counter-check: a valid index must change the pixels. Otherwise the expectations above
  // would also hold if images were not drawn at all.
  EXPECT_FALSE(same(draw(0).get(), none.get()));
}

TEST_F(DockPaintersTest, ColourShadesAndPaleColours) {
  struct Case {
    TColor color;
    TColor light, lightLight, dark, darkDark, pale;
  };
  const TColor face = TColor(RGB(212, 208, 200));
  // The expected values fit simple steps. Light goes 40% and light-light 80% of the way to white,
  // dark keeps 60% and dark-dark 20% of each channel, with rounding: 212 gives 229, 246, 127 and
  // 42. The pale colour adds 35 to each channel and stops at 255, so 212 gives 247 and white stays
  // white.
  const Case cases[] = {
      {TColor(RGB(255, 255, 255)), TColor(RGB(255, 255, 255)), TColor(RGB(255, 255, 255)), TColor(RGB(153, 153, 153)),
       TColor(RGB(51, 51, 51)), TColor(RGB(255, 255, 255))},
      {face, TColor(RGB(229, 227, 222)), TColor(RGB(246, 246, 244)), TColor(RGB(127, 125, 120)),
       TColor(RGB(42, 42, 40)), TColor(RGB(247, 243, 235))},
      {TColor(RGB(0, 0, 0)), TColor(RGB(102, 102, 102)), TColor(RGB(204, 204, 204)), TColor(RGB(0, 0, 0)),
       TColor(RGB(0, 0, 0)), TColor(RGB(35, 35, 35))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IntToStr(Integer(c.color)));
    EXPECT_EQ(TdxDockControlPainter::LightColor(c.color), c.light);
    EXPECT_EQ(TdxDockControlPainter::LightLightColor(c.color), c.lightLight);
    EXPECT_EQ(TdxDockControlPainter::DarkColor(c.color), c.dark);
    EXPECT_EQ(TdxDockControlPainter::DarkDarkColor(c.color), c.darkDark);
    EXPECT_EQ(TdxDockControlNETPainter::PaleColorOf(c.color), c.pale);
  }
}

TEST_F(DockPaintersTest, EdgeLinesBySidesAndStyle) {
  const TColor face = TColor(RGB(212, 208, 200));
  // One row asks for a set of sides in one style and lists the colour expected on each edge. In
  // the table 1, 2, 4 and 8 are left, top, right and bottom, 16 is left with top, 32 is right with
  // bottom, and 64 is all four.
  struct Case {
    Integer sides, style;
    TColor left, top, right, bottom;  // clWhite where no line
  };
  // Style 0 draws the colour itself and style 1 its dark shade. Styles 2 and 3 are light at the
  // left and top and dark at the right and bottom, with the stronger shades in 3. Styles 4 and 5
  // turn this round: 4 is dark at the left and top, 5 is light-light at the right and bottom.
  const TColor L = TdxDockControlPainter::LightColor(face), D = TdxDockControlPainter::DarkColor(face);
  const TColor LL = TdxDockControlPainter::LightLightColor(face), DD = TdxDockControlPainter::DarkDarkColor(face);
  const Case cases[] = {
      {1, 0, face, clWhite, clWhite, clWhite}, {2, 1, clWhite, D, clWhite, clWhite},
      {4, 2, clWhite, clWhite, D, clWhite},    {8, 3, clWhite, clWhite, clWhite, DD},
      {16, 4, D, D, clWhite, clWhite},         {32, 5, clWhite, clWhite, LL, LL},
      {64, 2, L, L, D, D},                     {64, 3, LL, LL, DD, DD},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(IntToStr(k.sides) + " " + IntToStr(k.style));
    TBitmap b{kStandalone};
    b.SetSize(20, 20);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 20, 20));
    // The rectangle from 2 to 12 has its outermost pixels at 2 and 11. The probes sit at 6 along
    // each edge, away from the corners, where two lines meet and the colour would depend on the
    // drawing order.
    TdxDockControlPainter::DrawColorEdge(b.Canvas(), Rect(2, 2, 12, 12), k.sides, k.style, face);
    EXPECT_EQ(b.Canvas()->Pixels(2, 6), k.left);
    EXPECT_EQ(b.Canvas()->Pixels(6, 2), k.top);
    EXPECT_EQ(b.Canvas()->Pixels(11, 6), k.right);
    EXPECT_EQ(b.Canvas()->Pixels(6, 11), k.bottom);
    EXPECT_EQ(b.Canvas()->Pixels(12, 6), clWhite);  // the right and bottom ends are exclusive
  }
}

TEST_F(DockPaintersTest, MetricsPerViewAndImageList) {
  struct Case {
    TdxDockingViewStyle view;
    bool images;
    Integer tabs, hideBar, caption, button;
  };
  const Case cases[] = {
      {vsStandard, false, 30, 28, 16, 12},
      {vsNET, false, 24, 24, 18, 12},
      {vsOffice11, false, 24, 24, 18, 12},
      {vsXP, false, 30, 28, 16, 12},  // no theme engine: the standard metrics
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IntToStr(c.view));
    manager->SetViewStyle(c.view);
    // The painter is fetched again after each change of view, because the class of the painter
    // depends on the view.
    TdxDockControlPainter* pt = p[0]->Painter();
    EXPECT_EQ(pt->GetTabsHeight(), c.tabs);
    EXPECT_EQ(pt->GetHideBarHeight(), c.hideBar);
    EXPECT_EQ(pt->GetCaptionHeight(), c.caption);
    EXPECT_EQ(pt->GetCaptionButtonSize(), c.button);
  }
  // Back to the standard view, so that the height of 32 below can be set against the 30 it has
  // without images. The list is still empty: its image size alone raises the height, while no
  // index in it is valid.
  manager->SetViewStyle(vsStandard);
  images = new TImageList(form);
  images->SetWidth(20);
  images->SetHeight(20);
  manager->SetImages(images);
  EXPECT_EQ(p[0]->Painter()->GetTabsHeight(), 32);
  EXPECT_EQ(p[0]->Painter()->GetDefaultImageWidth(), 20);
  EXPECT_FALSE(p[0]->Painter()->IsValidImageIndex(0));  // an empty list
  images->Free();  // the manager forgets it
  EXPECT_EQ(manager->Images(), nullptr);
  // With the list gone the default image size falls back to 16, which shows that the painter reads
  // the manager's list at each call and keeps no size of its own.
  EXPECT_EQ(p[0]->Painter()->GetDefaultImageHeight(), 16);
}

TEST_F(DockPaintersTest, OfficeColoursFallBackWithoutAScheme) {
  // Fills the Office11 colour variables read below, and the release at the end pairs with it. The
  // expected values are worked out from the system colours at run time, so the test does not
  // depend on the desktop's colour settings.
  AcquireOffice11Colors();
  EXPECT_EQ(Office11BackColor1, MixColorsByPercent(clBtnFace, clWindow, 22));
  EXPECT_EQ(Office11BackColor2, MixColorsByPercent(clBtnFace, clWindow, 96));
  EXPECT_EQ(Office11CaptionColor, Office11BackColor2);
  EXPECT_EQ(Office11DockColor1, TColor(ColorToRGB(clBtnFace)));
  EXPECT_EQ(Office11DockColor2, MixColorsByPercent(clBtnFace, clWindow, 20));
  EXPECT_EQ(Office11FrameColor, TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(Office11ActiveCaptionColor, Office11FrameColor);
  EXPECT_EQ(Office11SelectedColor, TColor(ColorToRGB(clHighlight)));
  EXPECT_EQ(Office11TabSeparatorColor1, MixColorsByPercent(clBtnShadow, clWindow, 70));
  EXPECT_EQ(Office11TabSeparatorColor2, TColor(RGB(255, 255, 255)));
  EXPECT_EQ(Office11HotColor1, Office11HotColor2);
  EXPECT_EQ(Office11ButtonColor2, Office11PressedColor1);
  ReleaseOffice11ColorSet();
}

// The XP view on the scripted theme engine: the calls it makes, and with themes off the same
// pixels as the standard view.
class XPViewTest : public DockPaintersTest {
 protected:
  // The library is a member of the test, so it must be taken out of use before it is destroyed;
  // otherwise later tests would call through a dangling pointer. It goes before the base TearDown,
  // which takes the form apart.
  void TearDown() override {
    InstallThemeLibrary(nullptr);
    DockPaintersTest::TearDown();
  }
  // Each test installs it for itself, since one of them has to switch Active off first. Log
  // collects the theme calls as text lines.
  TdxScriptedThemeLibrary lib;
};

TEST_F(XPViewTest, ThemeCallsOfEachElement) {
  // Installed before the view is chosen, so the XP painter finds a working theme engine from its
  // first call. The sizes below then come out as 14 and 22 instead of the 12 and 16 it has without
  // themes.
  InstallThemeLibrary(&lib);
  manager->SetViewStyle(vsXP);
  TdxDockControlPainter* x = p[0]->Painter();
  ASSERT_EQ(x->ClassType(), TdxDockControlXPPainter::StaticClass());
  EXPECT_FALSE(x->CanVerticalCaption());
  EXPECT_EQ(x->GetCaptionButtonSize(), 14);
  EXPECT_EQ(x->GetCaptionHeight(), 22);
  TBitmap b{kStandalone};
  b.SetSize(200, 100);
  TCanvas* c = b.Canvas();
  // One row holds a drawing call and the background calls it must lead to, in order. The lambdas
  // share x, c and r, so a row differs from the others just in the method and its flags.
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<String> calls;
  };
  const TRect r = Rect(10, 10, 60, 30);
  // Each line names the theme class, then the part, then the state. The close button shows this:
  // hot gives part 19 in state 2, and pressed gives state 3 although the hot flag is set too, so
  // pressed wins over hot. The switched flag changes the part of the maximize button instead, from
  // 17 to 21.
  const Case cases[] = {
      {"border", [&] { x->DrawBorder(c, r); }, {"Background TOOLBAR 1 2"}},
      {"active caption", [&] { x->DrawCaption(c, r, true); }, {"Background EXPLORERBAR 5 1", "Background BUTTON 4 1"}},
      {"inactive caption", [&] { x->DrawCaption(c, r, false); }, {"Background TAB 10 1", "Background BUTTON 4 1"}},
      {"close hot", [&] { x->DrawCaptionCloseButton(c, r, true, false, true, false); }, {"Background WINDOW 19 2"}},
      {"close pressed", [&] { x->DrawCaptionCloseButton(c, r, true, true, true, false); }, {"Background WINDOW 19 3"}},
      {"maximize", [&] { x->DrawCaptionMaximizeButton(c, r, true, false, false, false); }, {"Background WINDOW 17 1"}},
      {"restore", [&] { x->DrawCaptionMaximizeButton(c, r, true, false, false, true); }, {"Background WINDOW 21 1"}},
      {"pin", [&] { x->DrawCaptionHideButton(c, r, true, true, false, false); }, {"Background EXPLORERBAR 3 1"}},
      {"active tab", [&] { x->DrawTab(c, p[0], r, true, tctpTop); }, {"Background TAB 5 3"}},
      {"inactive tab", [&] { x->DrawTab(c, p[0], r, false, tctpBottom); }, {"Background TAB 5 1"}},
      {"strip", [&] { x->DrawTabs(c, Rect(0, 0, 200, 30), Rect(20, 4, 60, 28), tctpBottom); },
       {"Background TAB 10 1", "Background TAB 9 1", "Background TAB 10 1"}},
      {"right arrow disabled", [&] { x->DrawTabsScrollRightButton(c, r, false, false, false, tctpTop); },
       {"Background SCROLLBAR 1 16"}},
      {"left arrow hot", [&] { x->DrawTabsScrollLeftButton(c, r, false, true, true, tctpTop); },
       {"Background SCROLLBAR 1 10"}},
      {"hide bar button", [&] { x->DrawHideBarButton(c, p[0], Rect(0, 0, 24, 80), ahpLeft); }, {"Background TAB 5 1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Cleared for each row, so calls made by earlier rows or by the checks above are not counted.
    lib.Log.clear();
    k.draw();
    std::vector<String> calls;
    // Keeps just the lines that begin with Background; rfind with position 0 tests the start of
    // the line. Other logged calls are left out, so they do not affect the comparison.
    for (const String& line : lib.Log)
      if (line.rfind("Background", 0) == 0) calls.push_back(line);
    EXPECT_EQ(calls, k.calls);
  }
}

TEST_F(XPViewTest, WithoutThemesTheSamePixelsAsTheStandardView) {
  // Switched off before the library is installed, so the XP view meets an engine that is present
  // but inactive.
  lib.Active = false;
  InstallThemeLibrary(&lib);
  TBitmap standard{kStandalone}, xp{kStandalone};
  standard.SetSize(1000, 640);
  xp.SetSize(1000, 640);
  DrawSheet(standard.Canvas(), true);
  manager->SetViewStyle(vsXP);
  // Makes sure the second sheet really comes from the XP painter. If the view change had left the
  // standard painter in place, the comparison would pass without testing anything.
  ASSERT_EQ(p[0]->Painter()->ClassType(), TdxDockControlXPPainter::StaticClass());
  DrawSheet(xp.Canvas(), true);
  Integer differences = 0;
  for (Integer y = 0; y < 640; ++y) {
    auto* a = static_cast<uint32_t*>(standard.ScanLine(y));
    auto* b = static_cast<uint32_t*>(xp.ScanLine(y));
    // The rows are read as 32-bit pixels and the top byte is masked off, so just the colour
    // counts. Adding up the differences gives one failure with the number of differing pixels
    // instead of one for each pixel.
    for (Integer x = 0; x < 1000; ++x) differences += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(DockPaintersTest, FramesArePaintedThroughTheFrameMessage) {
  form->Show();
  Pump();
  // Gives the snapshot an active caption beside the inactive ones. The Pump calls let the posted
  // and paint messages run before anything is captured or measured.
  p[0]->Activate();
  Pump();
  S().Snapshot(form->Handle(), "dock_form_standard.png");
  // The children align in the client area left inside the frame; the strip is painted.
  EXPECT_EQ(p[3]->BoundsRect(), Rect(0, 0, tc->ClientWidth(), tc->ClientHeight()));
  // The tabs are painted in the frame, outside the client area, so the pixels are read through a
  // window device context, whose origin is the corner of the whole window. It must be given back
  // with ReleaseDC.
  HDC dc = GetWindowDC(tc->Handle());
  // Index 1 is p[3], the second panel of the container, which SetUp made active.
  TRect tab = tc->GetTabRect(1);  // the active tab: filled in the tab colour
  EXPECT_EQ(GetPixel(dc, tab.Left + 2, (tab.Top + tab.Bottom) / 2), COLORREF(ColorToRGB(tc->Color())));
  TRect strip = tc->TabsRect();  // below the tabs: the strip's edge line
  EXPECT_NE(GetPixel(dc, strip.Right - 30, tab.Top), COLORREF(ColorToRGB(clWhite)));
  ReleaseDC(tc->Handle(), dc);
  manager->SetViewStyle(vsOffice11);
  Pump();
  S().Snapshot(form->Handle(), "dock_form_office.png");
}

}  // namespace
