// The scripted visual-style engine that tests install in place of a library: class lists that
// open or fail as scripted, scripted colours and part sizes, solid-fill backgrounds and a log
// of every call.
#pragma once

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/dxUxTheme.h"
#include "rtl/Types.h"

namespace korvan {

// A theme library driven by a script: which class lists open, whether themes are active,
// the current theme's names, colours, part sizes and content margins. Backgrounds are
// painted as solid fills in a colour derived from (class, part, state), edges with DrawEdge,
// texts with DrawText. Every call is logged ("Open Button", "Close 3", "Background Button 1 2"...).
class TdxScriptedThemeLibrary : public TdxThemeLibrary {
 public:
  TdxScriptedThemeLibrary();

  // Script
  bool Active = true;
  int OSMajor = 5, OSMinor = 1;
  String FileName = "C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
  String ColorName = "NormalColor";
  String SizeName = "NormalSize";
  HRESULT ThemeNameResult = S_OK;
  // Class names (upper case) that fail to open; an empty class list always fails.
  std::set<String> FailingClasses;
  // Entries reported missing by HasEntry.
  std::set<String> MissingEntries;
  // Colour answers by (class name upper case, part, state, property); others fail.
  void SetColor(const String& className, int part, int state, int propId, COLORREF color);
  // Part sizes by (class, part, state); others answer 13 x 13.
  void SetPartSize(const String& className, int part, int state, TSize size);
  // Content rect = bounds shrunk by this margin (default 2 on every side).
  TRect ContentMargins = TRect(2, 2, 2, 2);
  bool PartiallyTransparent = false;
  // The fill colour of a themed background.
  static COLORREF BackgroundColor(const String& className, int part, int state);

  // What happened
  std::vector<String> Log;
  int OpenCount = 0, CloseCount = 0;
  // The class list a handle was opened with ("" for an unknown handle).
  String ClassListOf(HTHEME theme) const;
  bool IsOpen(HTHEME theme) const { return open_.count(theme) != 0; }

  bool HasEntry(const char* name) const override;
  void OSVersion(int& major, int& minor) const override { major = OSMajor; minor = OSMinor; }
  HTHEME OpenThemeData(HWND window, const String& classList) override;
  HRESULT CloseThemeData(HTHEME theme) override;
  HRESULT DrawThemeBackground(HTHEME, HDC, int part, int state, const TRect& r, const TRect* clip) override;
  HRESULT DrawThemeText(HTHEME, HDC, int part, int state, const String& text, int charCount, DWORD flags,
                        DWORD flags2, const TRect& r) override;
  HRESULT GetThemeBackgroundContentRect(HTHEME, HDC, int part, int state, const TRect& bounds, TRect& content) override;
  HRESULT GetThemePartSize(HTHEME, HDC, int part, int state, const TRect* r, THEMESIZE kind, TSize& size) override;
  HRESULT GetThemeBackgroundRegion(HTHEME, HDC, int part, int state, const TRect& r, HRGN& region) override;
  HRESULT DrawThemeEdge(HTHEME, HDC, int part, int state, const TRect& dest, UINT edge, UINT flags, TRect* content) override;
  bool IsThemeBackgroundPartiallyTransparent(HTHEME, int part, int state) override;
  HRESULT DrawThemeParentBackground(HWND window, HDC dc, const TRect* r) override;
  HRESULT GetThemeColor(HTHEME, int part, int state, int propId, COLORREF& color) override;
  bool IsThemeActive() override { return Active; }
  HRESULT GetCurrentThemeName(String& fileName, String& colorName, String& sizeName) override;

 private:
  String ClassOf(HTHEME theme) const;
  std::map<HTHEME, String> open_;
  HTHEME next_ = 1;
  std::map<std::tuple<String, int, int, int>, COLORREF> colors_;
  std::map<std::tuple<String, int, int>, TSize> sizes_;
};

}  // namespace korvan
