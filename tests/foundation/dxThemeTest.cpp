// The theme layer without a library and with the scripted engine; the Office11 colours.
#include <gtest/gtest.h>

#include "foundation/cxGraphics.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxThemeScript.h"
#include "tests/foundation/cxGraphicsTestUtil.h"
#include "tests/support/HeadlessFixture.h"

using namespace korvan;

using cxtest::Rgb;
using cxtest::TPaintTarget;

namespace {
// Installs a scripted library for the test and removes it afterwards.
class ThemeTest : public testing_support::THeadlessFixture {
 protected:
  // The fixture installs no library itself: a test first sets the fields of lib it needs and then
  // calls InstallThemeLibrary, so that the manager starts from that state.
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeDxThemeManager();
  }
  // Uninstalls while lib is still alive. The member is destroyed only after TearDown, so the
  // manager is not left with a pointer to a dead library for the next test.
  void TearDown() override {
    InstallThemeLibrary(nullptr);
    THeadlessFixture::TearDown();
  }
  // GoogleTest builds a new fixture object for each test, so the log, open count and failing
  // classes never carry over from one test to another.
  TdxScriptedThemeLibrary lib;
};
}  // namespace

TEST_F(ThemeTest, WithoutALibraryNothingIsAvailable) {
  InstallThemeLibrary(nullptr);
  EXPECT_FALSE(ThemeLibraryLoaded());
  EXPECT_FALSE(AreThemesAvailable());
  for (int c = 0; c < dxThemeClassCount; ++c) EXPECT_EQ(OpenThemeCached(TdxThemeClass(c)), 0u);
  // Closing answers 1 here because there is no library; with one loaded, a class that was never
  // opened answers 0 (see HandlesAreCachedByClassList).
  EXPECT_EQ(CloseThemeClass(tcButton), 1);
  EXPECT_FALSE(UsesLunaOrRoyaleTheme());
  EXPECT_EQ(ThemeChangedReceiverWindow(), nullptr);
  // Forwarders answer failures.
  COLORREF c = 0;
  EXPECT_TRUE(FAILED(UxGetThemeColor(1, 1, 1, 3801, c)));
  EXPECT_EQ(UxOpenThemeData(nullptr, "Button"), 0u);
  // A notificator made now is told nothing and frees cleanly.
  TdxThemeChangedNotificator n(nullptr);
}

TEST_F(ThemeTest, OlderSystemOrInactiveThemesLeaveThemesUnavailable) {
  lib.OSMinor = 0;  // version 5.0
  InstallThemeLibrary(&lib);
  EXPECT_FALSE(RunningOnXPOrLater());
  EXPECT_FALSE(ThemeLibraryLoaded());
  lib.OSMinor = 1;
  lib.Active = false;
  // Installed again after the fields changed. The library now counts as loaded, but inactive
  // themes still make AreThemesAvailable false: the two conditions are separate.
  InstallThemeLibrary(&lib);
  EXPECT_TRUE(ThemeLibraryLoaded());
  EXPECT_FALSE(ThemesActive());
  EXPECT_FALSE(AreThemesAvailable());
  EXPECT_EQ(OpenThemeCached(tcHeader), 0u);
  // An inactive theme is refused before the library is asked, so not even a failed open is
  // counted.
  EXPECT_EQ(lib.OpenCount, 0);
}

TEST_F(ThemeTest, HandlesAreCachedByClassList) {
  InstallThemeLibrary(&lib);
  ASSERT_TRUE(AreThemesAvailable());
  HTHEME h = OpenThemeCached(tcButton);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(lib.ClassListOf(h), "Button");
  EXPECT_EQ(OpenThemeCached(tcButton), h);
  EXPECT_EQ(OpenThemeCached(tcButton, "button"), h);  // case ignored
  // Three requests, one open: the later two were answered from the cache.
  EXPECT_EQ(lib.OpenCount, 1);
  // A class has one cache entry, holding one handle and the list it was opened with. Asking for
  // another list closes the old handle, so h must not be used after this call.
  HTHEME other = OpenThemeCached(tcButton, "Explorer::Button");
  EXPECT_NE(other, h);
  EXPECT_FALSE(lib.IsOpen(h));
  EXPECT_EQ(ThemeCacheEntry(tcButton).ClassList, "Explorer::Button");
  // A nil list now reopens nothing: the handle is reused with its list.
  EXPECT_EQ(OpenThemeCached(tcButton), other);

  // A class that cannot be opened stays empty and is tried again next time.
  lib.FailingClasses.insert("EDIT");
  EXPECT_EQ(OpenThemeCached(tcEdit), 0u);
  EXPECT_EQ(ThemeCacheEntry(tcEdit).ClassList, "");
  // The failure was not remembered as a result: once the class can be opened, the next request
  // succeeds without a new install or a theme change.
  lib.FailingClasses.clear();
  EXPECT_NE(OpenThemeCached(tcEdit), 0u);

  EXPECT_EQ(CloseThemeClass(tcTab), 0);  // never opened
  EXPECT_EQ(CloseThemeClass(tcEdit), S_OK);
  EXPECT_EQ(ThemeCacheEntry(tcEdit).Handle, 0u);
}

TEST_F(ThemeTest, AvailabilityOfClassSetsStopsAtTheFirstFailure) {
  InstallThemeLibrary(&lib);
  lib.FailingClasses.insert("HEADER");
  // Drops whatever was logged before, so that the log holds just the opens made by the next call.
  lib.Log.clear();
  EXPECT_FALSE(AreThemesAvailable(TdxThemeClasses{tcButton, tcHeader, tcWindow}));
  // Window is missing from the log: Header failed, so the rest of the set was not tried.
  EXPECT_EQ(lib.Log, (std::vector<String>{"Open Button", "Open Header"}));
  EXPECT_TRUE(AreThemesAvailable(TdxThemeClasses{tcButton, tcWindow}));
  EXPECT_FALSE(IsThemeClassAvailable(tcHeader));
  EXPECT_TRUE(IsThemeClassAvailable(tcWindow));
}

TEST_F(ThemeTest, ThemeChangeTellsNotificatorsInOrderAndReopensWithTheListsUsed) {
  InstallThemeLibrary(&lib);
  // A list other than the default "Button", so that the reopening at the end can show which list
  // was used.
  HTHEME h = OpenThemeCached(tcButton, "Explorer::Button");
  std::vector<int> calls;
  // On the heap because it deletes itself in its own handler; the other two live on the stack and
  // stay registered until the test ends.
  auto* first = new TdxThemeChangedNotificator(nullptr);
  TdxThemeChangedNotificator second(nullptr), third(nullptr);
  // The first frees itself while it is told: the second is not skipped.
  first->OnThemeChanged = [&] {
    calls.push_back(1);
    delete first;
  };
  second.OnThemeChanged = [&] { calls.push_back(2); };
  third.OnThemeChanged = [&] { calls.push_back(3); };
  lib.Active = false;
  // Active was changed without a new install, so this message is what makes the manager read the
  // theme state again. SendMessage returns after the window has handled it, so the results can be
  // checked at once.
  SendMessage(ThemeChangedReceiverWindow(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(ThemesActive());
  EXPECT_FALSE(lib.IsOpen(h));
  EXPECT_EQ(ThemeCacheEntry(tcButton).Handle, 0u);
  // The handle is dropped but its list is kept. That is why the later OpenThemeCached(tcButton),
  // which names no list, opens "Explorer::Button" again.
  EXPECT_EQ(ThemeCacheEntry(tcButton).ClassList, "Explorer::Button");
  lib.Active = true;
  calls.clear();
  BroadcastSystemChange(WM_THEMECHANGED, 0, 0);
  // The broadcast reaches the same receiver; 1 is absent because the first notificator is gone.
  EXPECT_EQ(calls, (std::vector<int>{2, 3}));
  HTHEME again = OpenThemeCached(tcButton);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, h);
  EXPECT_EQ(lib.ClassListOf(again), "Explorer::Button");
}

TEST_F(ThemeTest, ThemeNamesAndMissingEntries) {
  struct Case {
    String file, color;
    bool lunaOrRoyale;
    Byte scheme;
  };
  // The theme is recognised by the last part of the path, with either kind of slash and in any
  // case. The colour name then picks the scheme: "Ocean" is unknown and gives 0 although the theme
  // is Luna, while Aero gives 0 even with "NormalColor".
  const Case cases[] = {
      {"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", "NormalColor", true, 1},
      {"C:\\Themes\\ROYALE.MSSTYLES", "NormalColor", true, 1},
      {"/themes/luna.msstyles", "homestead", true, 2},
      {"Luna.msstyles", "Metallic", true, 3},
      {"Luna.msstyles", "Ocean", true, 0},
      {"C:\\Themes\\Aero.msstyles", "NormalColor", false, 0},
  };
  for (const Case& c : cases) {
    lib.FileName = c.file;
    lib.ColorName = c.color;
    // Installed again on each round so that the names just set are the ones in effect.
    InstallThemeLibrary(&lib);
    EXPECT_EQ(UsesLunaOrRoyaleTheme(), c.lunaOrRoyale) << c.file;
    EXPECT_EQ(DetectOffice11Scheme(), c.scheme) << c.file << " " << c.color;
  }
  lib.ThemeNameResult = E_FAIL;
  InstallThemeLibrary(&lib);
  EXPECT_FALSE(UsesLunaOrRoyaleTheme());
  EXPECT_EQ(DetectOffice11Scheme(), 0);

  // An older library without an entry: its forwarder fails, nothing else does.
  lib.ThemeNameResult = S_OK;
  // Set before the install, which binds the entries.
  lib.MissingEntries = {"GetThemeColor", "DrawThemeParentBackground"};
  InstallThemeLibrary(&lib);
  HTHEME h = OpenThemeCached(tcComboBox);
  ASSERT_NE(h, 0u);
  // The library does have this colour, so the E_NOTIMPL below comes from the unbound forwarder and
  // not from a missing value.
  lib.SetColor("ComboBox", 1, 1, 3801, RGB(1, 2, 3));
  COLORREF c = 0;
  EXPECT_EQ(UxGetThemeColor(h, 1, 1, 3801, c), E_NOTIMPL);
  TPaintTarget t(10, 10);
  EXPECT_EQ(UxDrawThemeParentBackground(nullptr, t.canvas->DeviceContext(), nullptr), E_NOTIMPL);
  EXPECT_FALSE(ThemeEntryBound("GetThemeColor"));
  EXPECT_TRUE(ThemeEntryBound("OpenThemeData"));
  // Names are cut to the buffer.
  lib.FileName = "Luna.msstyles";
  String file, color, size;
  // The sizes count the terminator: 5 leaves room for the four letters of "Luna", and 1 leaves
  // room for none, so size comes back empty.
  UxGetCurrentThemeName(file, 5, color, 1024, size, 1);
  EXPECT_EQ(file, "Luna");
  EXPECT_EQ(size, "");
}

TEST_F(ThemeTest, ScriptedEngineDrawsThroughTheForwarders) {
  InstallThemeLibrary(&lib);
  HTHEME h = OpenThemeCached(tcButton);
  TPaintTarget t(20, 20, clWhite);
  HDC dc = t.canvas->DeviceContext();
  EXPECT_EQ(UxDrawThemeBackground(h, dc, 1, 2, TRect(0, 0, 10, 10), TRect(0, 0, 5, 5)), S_OK);
  // The part was asked for at 10 x 10 but clipped to 5 x 5, and only the clipped area may differ
  // from the white background.
  EXPECT_EQ(t.InkBounds(0xFFFFFF), TRect(0, 0, 5, 5));
  EXPECT_EQ(t.Px(0, 0), TdxScriptedThemeLibrary::BackgroundColor("Button", 1, 2));
  TRect content;
  EXPECT_EQ(UxGetThemeBackgroundContentRect(h, dc, 1, 1, TRect(0, 0, 20, 10), content), S_OK);
  // The scripted engine takes 2 pixels off each side: 20 x 10 becomes 2..18 by 2..8.
  EXPECT_EQ(content, TRect(2, 2, 18, 8));
  lib.SetPartSize("Button", 3, 1, TSize(15, 14));
  TSize sz;
  EXPECT_EQ(UxGetThemePartSizeNoRect(h, dc, 3, 1, TS_TRUE, sz), S_OK);
  EXPECT_EQ(sz, TSize(15, 14));
  // The DC's font is selected again after a parent background.
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  EXPECT_EQ(UxDrawThemeParentBackground(nullptr, dc, nullptr), S_OK);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
}

// ---- Office11 colours -------------------------------------------------------------------

TEST_F(ThemeTest, Office11ColoursFollowTheSchemeOrTheSystemColours) {
  InstallThemeLibrary(&lib);  // Luna, NormalColor
  AcquireOffice11Colors();
  RebuildOffice11Colors();  // the set may be held already, computed before the library came
  EXPECT_EQ(Office11SchemeIndex(), 1);
  EXPECT_TRUE(Office11SchemeColorsInUse());
  EXPECT_EQ(COLORREF(Office11LightFaceColor), RGB(221, 236, 254));
  EXPECT_EQ(COLORREF(Office11HighlightFrameColor), RGB(0, 0, 128));
  EXPECT_EQ(COLORREF(Office11GroupLineColor), RGB(123, 164, 224));
  EXPECT_EQ(COLORREF(Office11ShadowFaceColor), COLORREF(Office11FilterBoxColor));
  EXPECT_EQ(COLORREF(Office11GroupByBoxColor), RGB(62, 109, 185));  // half of entries 4 and 11
  lib.ColorName = "Metallic";
  // A rebuild asks for the colour name again, so changing the scheme needs no new install.
  RebuildOffice11Colors();
  EXPECT_EQ(COLORREF(Office11DarkFaceColor), RGB(153, 151, 181));

  InstallThemeLibrary(nullptr);
  // With no library the scheme index falls to 0 and the colours are derived from the system
  // colours instead of the scheme table.
  RebuildOffice11Colors();
  EXPECT_EQ(Office11SchemeIndex(), 0);
  EXPECT_FALSE(Office11SchemeColorsInUse());
  EXPECT_EQ(COLORREF(Office11FaceColor), Rgb(clBtnFace));
  // The percentage is the share of the first colour: 22 parts button face to 78 parts window.
  EXPECT_EQ(Office11LightFaceColor, MixColorsByPercent(clBtnFace, clWindow, 22));
  EXPECT_EQ(Office11DarkFaceAltColor, Office11DarkFaceColor);
  EXPECT_EQ(COLORREF(Office11HeaderLightLineColor), RGB(255, 255, 255));
  EXPECT_EQ(Office11HotFaceDarkColor, Office11HotFaceColor);
  EXPECT_EQ(COLORREF(Office11HotFaceColor), COLORREF(HotTrackBlendColor()));
  ReleaseOffice11ColorSet();
}

TEST_F(ThemeTest, ColourSetLivesWhileHeld) {
  // The set is shared by the whole process and may already be held, so the counts are compared
  // with this starting value and not with 0.
  Integer base = Office11ColorSetUseCount();
  AcquireOffice11Colors();
  AcquireOffice11Colors();
  ASSERT_NE(Office11GripDotBrush(), nullptr);
  ASSERT_NE(Office11ExpandedGlyph(), nullptr);
  // Rebuilding replaces the contents without touching the use count: two releases still bring it
  // back to base.
  RebuildOffice11Colors();
  EXPECT_NE(Office11HighlightFrameBrush(), nullptr);
  ReleaseOffice11ColorSet();
  EXPECT_NE(Office11GripDotBrush(), nullptr);
  ReleaseOffice11ColorSet();
  EXPECT_EQ(Office11ColorSetUseCount(), base);
  // The brushes and glyphs are freed with the last holder, which can be seen only if nobody held
  // the set before this test.
  if (base == 0) {
    EXPECT_EQ(Office11GripDotBrush(), nullptr);
    EXPECT_EQ(Office11ExpandedGlyph(), nullptr);
    ReleaseOffice11ColorSet();  // more releases than acquires change nothing
    EXPECT_EQ(Office11ColorSetUseCount(), 0);
  }
}

TEST(dxOffice11, ColourArithmetic) {
  // Results are rounded, not cut: 25 percent of 255 is 63.75, giving 64.
  EXPECT_EQ(COLORREF(MixColorsByPercent(clWhite, clBlack, 25)), RGB(64, 64, 64));
  EXPECT_EQ(COLORREF(MixColorsByPercent(TColor(RGB(200, 0, 100)), TColor(RGB(0, 200, 50)), 50)), RGB(100, 100, 75));
  EXPECT_EQ(COLORREF(MixColorsByPercent(clRed, clBlue, 100)), Rgb(clRed));
  // Halves go up: 101 becomes 50.5 and then 51, 3 becomes 1.5 and then 2.
  EXPECT_EQ(COLORREF(ScaleColorByPercent(TColor(RGB(200, 101, 3)), 50)), RGB(100, 51, 2));
  EXPECT_EQ(COLORREF(ScaleColorByPercent(clWhite, 0)), 0u);
}

TEST(dxOffice11, GradientBands) {
  struct Case {
    TRect r;
    bool horizontal;
    int bands;
  };
  // The number of bands is the length along the gradient, at most 256: 600 pixels give 256 bands,
  // 10 pixels give 10.
  const Case cases[] = {
      {TRect(0, 0, 600, 2), true, 256},
      {TRect(0, 0, 10, 3), true, 10},
      {TRect(0, 0, 3, 300), false, 256},
      {TRect(0, 0, 3, 7), false, 7},
  };
  // Red runs 0..255, so every band has a colour of its own.
  const COLORREF c1 = RGB(0, 200, 30), c2 = RGB(255, 0, 130);
  for (const Case& c : cases) {
    TPaintTarget t(c.r.Right, c.r.Bottom, clWhite);
    FillGradientRect(t.canvas->DeviceContext(), c.r, TColor(c1), TColor(c2), c.horizontal);
    int n = c.horizontal ? c.r.Width() : c.r.Height();
    int runs = 0;
    // No pixel has this value, so the first band is counted as a run too.
    COLORREF last = 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) {
      COLORREF p = c.horizontal ? t.Px(i, 1) : t.Px(1, i);
      if (p != last) ++runs;
      last = p;
    }
    EXPECT_EQ(runs, c.bands) << n;
    EXPECT_EQ(c.horizontal ? t.Px(0, 0) : t.Px(0, 0), c1);
    // The last band must have exactly the second colour, however many bands there are.
    EXPECT_EQ(c.horizontal ? t.Px(n - 1, 0) : t.Px(0, n - 1), c2);
  }
  // One pixel high, vertical: the first colour; an empty rect: nothing.
  TPaintTarget t(5, 3, clWhite);
  FillGradientRect(t.canvas->DeviceContext(), TRect(0, 0, 5, 1), TColor(c1), TColor(c2), false);
  EXPECT_EQ(t.Px(4, 0), c1);
  // Left equals right, so the width is 0; the ink found below is still the single row of the
  // previous call.
  FillGradientRect(t.canvas->DeviceContext(), TRect(0, 1, 0, 3), TColor(c1), TColor(c2), true);
  EXPECT_EQ(t.InkBounds(0xFFFFFF), TRect(0, 0, 5, 1));
}

TEST_F(ThemeTest, HighlightFrameGripDotsAndExpandGlyphs) {
  AcquireOffice11Colors();
  TPaintTarget t(40, 40, clWhite);
  HDC dc = t.canvas->DeviceContext();
  FrameOffice11HighlightRect(dc, TRect(0, 0, 10, 10));
  EXPECT_EQ(t.Px(0, 5), COLORREF(Office11HighlightFrameColor));
  const int idx[] = {COLOR_BTNFACE};
  const COLORREF black[] = {0};
  // A black button face makes the frame switch to the highlight text colour. The same rectangle is
  // framed again, so the new colour has to cover the old one.
  SetSysColors(1, idx, black);
  EXPECT_TRUE(ButtonFaceIsBlack());
  FrameOffice11HighlightRect(dc, TRect(0, 0, 10, 10));
  EXPECT_EQ(t.Px(0, 5), Rgb(clHighlightText));
  // System colours are shared state; without this, later checks and tests would see a black button
  // face.
  ResetSysColors();

  // Dots: rows of 3, 2 and 1 in the bottom-right corner; each dot a 2 x 2 dark square with
  // its highlight one pixel right and below.
  const COLORREF bg = RGB(1, 2, 3);
  // The background must differ from both dot colours, since InkBounds(bg) has to find the
  // highlights as well as the dark squares.
  TPaintTarget g(40, 40, TColor(bg));
  DrawGripDots(g.canvas->DeviceContext(), TRect(0, 0, 40, 40));
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (g.Px(x, y) == COLORREF(Office11GripDotColor)) ++dark;
  EXPECT_EQ(dark, 6 * 4);  // six dots; the dark square is drawn over its highlight
  EXPECT_EQ(g.Px(28, 37), COLORREF(Office11GripDotColor));
  EXPECT_EQ(g.Px(29, 38), COLORREF(Office11GripDotColor));
  EXPECT_EQ(g.Px(30, 39), COLORREF(Office11GripDotHighlightColor));
  EXPECT_EQ(g.Px(36, 29), COLORREF(Office11GripDotColor));
  // The leftmost dot starts at x 28 and the top one at y 29. A dot with its highlight spans 3
  // pixels, so the dots starting at x 36 and y 37 end at 39 and 40.
  EXPECT_EQ(g.InkBounds(bg), TRect(28, 29, 39, 40));

  // The glyphs belong to the colour set, so they are only borrowed here and must not be used after
  // the release at the end.
  TBitmap* minus = Office11ExpandedGlyph();
  TBitmap* plus = Office11CollapsedGlyph();
  ASSERT_EQ(minus->Width(), 11);
  // Reads the row as 32-bit pixels, converts to COLORREF order and masks off the top byte so that
  // it compares with RGB values.
  auto px = [](TBitmap* b, int x, int y) { return PixelToColorRef(static_cast<uint32_t*>(b->ScanLine(y))[x]) & 0xFFFFFF; };
  // The glyph is 11 pixels wide, so its centre is 5 and the sign's strokes run from 3 to 7: across
  // in the minus, down in the plus.
  for (int i = 3; i <= 7; ++i) {
    EXPECT_EQ(px(minus, i, 5), RGB(48, 72, 96));
    EXPECT_EQ(px(plus, 5, i), RGB(48, 72, 96));
  }
  // Above the centre the minus has no stroke, which is what tells it from the plus.
  EXPECT_NE(px(minus, 5, 3), RGB(48, 72, 96));
  // (The corner pixels belong to the painter, which blends them into what lies below.)
  EXPECT_EQ(px(minus, 10, 5), RGB(48, 72, 96));
  EXPECT_EQ(px(plus, 5, 10), RGB(48, 72, 96));
  EXPECT_EQ(GetBValue(px(minus, 0, 5)), 192);
  EXPECT_EQ(px(minus, 1, 1), RGB(255, 255, 255));
  ReleaseOffice11ColorSet();
}
