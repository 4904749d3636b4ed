/*
 * Connects the program to an optional visual-style library and passes calls on to it. Installing a
 * library records it, and binding accepts it if its system version is high enough, then notes
 * which entry names it offers. Each forwarder looks up its entry by name and calls the library, or
 * returns a neutral failure value when the entry is not bound. Installing also restarts the theme
 * manager, in an order that closes old handles through the library that issued them.
 */
#include "foundation/dxUxTheme.h"

#include <algorithm>
#include <set>

#include "foundation/cxClasses.h"
#include "foundation/dxThemeManager.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {
// Survives unbinding, so a later BindThemeLibrary can pick the same library up again. It is not
// owned here and must outlive its use.
TdxThemeLibrary* installed = nullptr;  // what "loading the library" finds
TdxThemeLibrary* bound = nullptr;      // the loaded library
// Filled once per binding. A library whose HasEntry answers change later has to be bound again
// before that shows.
std::set<String> boundEntries;
// Set by BindThemeLibrary and left alone by unbinding, so it can be true while no library is
// loaded.
bool xpOrLater = false;

// The gate for the forwarders: null means that either no library is bound or it lacks this entry.
// The name must match the list below exactly, including case.
TdxThemeLibrary* Entry(const char* name) {
  if (!bound || !boundEntries.count(name)) return nullptr;
  return bound;
}
}  // namespace

// Some of these names, such as DrawThemeIcon, have no method in TdxThemeLibrary; ThemeEntryBound
// can answer for them, but there is nothing to forward to.
const std::vector<const char*>& ThemeLibraryEntryNames() {
  static const std::vector<const char*> names = {
      "CloseThemeData", "DrawThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "DrawThemeParentBackground",
      "DrawThemeText", "DrawThemeTextEx", "EnableThemeDialogTexture", "GetCurrentThemeName",
      "GetThemeAppProperties", "GetThemeBackgroundContentRect", "GetThemeBackgroundRegion",
      "GetThemeBackgroundExtent", "GetThemeBool", "GetThemeColor", "GetThemeDocumentationProperty",
      "GetThemeEnumValue", "GetThemeFilename", "GetThemeFont", "GetThemeInt", "GetThemeIntList",
      "GetThemeMargins", "GetThemeMetric", "GetThemePartSize", "GetThemePosition", "GetThemePropertyOrigin",
      "GetThemeRect", "GetThemeString", "GetThemeSysBool", "GetThemeSysColor", "GetThemeSysColorBrush",
      "GetThemeSysFont", "GetThemeSysInt", "GetThemeSysSize", "GetThemeSysString", "GetThemeTextExtent",
      "GetThemeTextMetrics", "GetWindowTheme", "HitTestThemeBackground", "IsAppThemed", "IsThemeActive",
      "IsThemePartDefined", "IsThemeBackgroundPartiallyTransparent", "IsThemeDialogTextureEnabled",
      "OpenThemeData", "SetThemeAppProperties", "SetWindowTheme"};
  return names;
}

void BindThemeLibrary() {
  // Drops the entries of the previous binding, which would otherwise be counted as present in the
  // new library.
  UnbindThemeLibrary();
  int major = 0, minor = 0;
  if (installed) installed->OSVersion(major, minor);
  // Without an installed library the version stays 0.0 and the test fails. Version 5.0 fails too,
  // while 5.1 and 6.0 pass.
  xpOrLater = major > 5 || (major == 5 && minor > 0);
  if (!installed || !xpOrLater) return;
  bound = installed;
  for (const char* name : ThemeLibraryEntryNames())
    if (bound->HasEntry(name)) boundEntries.insert(name);
}

void UnbindThemeLibrary() {
  bound = nullptr;
  boundEntries.clear();
}

bool ThemeLibraryLoaded() { return bound != nullptr; }
bool RunningOnXPOrLater() { return xpOrLater; }
bool ThemeEntryBound(const char* name) { return Entry(name) != nullptr; }

// The order matters. Initializing first keeps a later first initialization from running over this
// installation; stopping comes next, while the old library is still bound, so that its handles go
// back to it. Only then is the pointer exchanged, the new library bound and the manager started
// with an empty notificator list.
void InstallThemeLibrary(TdxThemeLibrary* library) {
  InitializeDxThemeManager();
  StopThemeManager();
  installed = library;
  BindThemeLibrary();
  StartThemeManager();
}

TdxThemeLibrary* InstalledThemeLibrary() { return installed; }

// ---- forwarders ----------------------------------------------------------------------------

HTHEME UxOpenThemeData(HWND window, const String& classList) {
  auto* l = Entry("OpenThemeData");
  return l ? l->OpenThemeData(window, classList) : 0;
}

// E_NOTIMPL is negative as a signed 32-bit value, so FAILED() is true for it as for any library
// error.
HRESULT UxCloseThemeData(HTHEME theme) {
  auto* l = Entry("CloseThemeData");
  return l ? l->CloseThemeData(theme) : E_NOTIMPL;
}

// The clip is required here and its address is passed on; a caller without one uses
// UxDrawThemeBackgroundAlt, which accepts null.
HRESULT UxDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& r, const TRect& clip) {
  auto* l = Entry("DrawThemeBackground");
  return l ? l->DrawThemeBackground(theme, dc, part, state, r, &clip) : E_NOTIMPL;
}

HRESULT UxDrawThemeBackgroundAlt(HTHEME theme, HDC dc, int part, int state, const TRect& r, const TRect* clip) {
  auto* l = Entry("DrawThemeBackground");
  return l ? l->DrawThemeBackground(theme, dc, part, state, r, clip) : E_NOTIMPL;
}

// charCount and both flag words go through unchanged, so their meaning is the library's.
HRESULT UxDrawThemeText(HTHEME theme, HDC dc, int part, int state, const String& text, int charCount, DWORD flags,
                        DWORD flags2, const TRect& r) {
  auto* l = Entry("DrawThemeText");
  return l ? l->DrawThemeText(theme, dc, part, state, text, charCount, flags, flags2, r) : E_NOTIMPL;
}

HRESULT UxDrawThemeTextAnsi(HTHEME theme, HDC dc, int part, int state, const String& text, int charCount,
                            DWORD flags, DWORD flags2, const TRect& r) {
  // Texts are UTF-8 throughout, so the "wide" conversion keeps the text as it is.
  return UxDrawThemeText(theme, dc, part, state, text, charCount, flags, flags2, r);
}

HRESULT UxGetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const TRect& bounds,
                                        TRect& content) {
  auto* l = Entry("GetThemeBackgroundContentRect");
  return l ? l->GetThemeBackgroundContentRect(theme, dc, part, state, bounds, content) : E_NOTIMPL;
}

// Shares its entry with UxGetThemePartSizeNoRect, which passes null for the rectangle. On failure
// of the lookup size is left as the caller set it.
HRESULT UxGetThemePartSize(HTHEME theme, HDC dc, int part, int state, const TRect& r, THEMESIZE kind, TSize& size) {
  auto* l = Entry("GetThemePartSize");
  return l ? l->GetThemePartSize(theme, dc, part, state, &r, kind, size) : E_NOTIMPL;
}

HRESULT UxGetThemePartSizeNoRect(HTHEME theme, HDC dc, int part, int state, THEMESIZE kind, TSize& size) {
  auto* l = Entry("GetThemePartSize");
  return l ? l->GetThemePartSize(theme, dc, part, state, nullptr, kind, size) : E_NOTIMPL;
}

// On success the region is a GDI object that the caller has to delete.
HRESULT UxGetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const TRect& r, HRGN& region) {
  auto* l = Entry("GetThemeBackgroundRegion");
  return l ? l->GetThemeBackgroundRegion(theme, dc, part, state, r, region) : E_NOTIMPL;
}

HRESULT UxDrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const TRect& dest, UINT edge, UINT flags,
                        TRect* content) {
  auto* l = Entry("DrawThemeEdge");
  return l ? l->DrawThemeEdge(theme, dc, part, state, dest, edge, flags, content) : E_NOTIMPL;
}

// A missing entry counts as opaque, as a bool leaves no room for an error.
bool UxIsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) {
  auto* l = Entry("IsThemeBackgroundPartiallyTransparent");
  return l ? l->IsThemeBackgroundPartiallyTransparent(theme, part, state) : false;
}

HRESULT UxDrawThemeParentBackground(HWND window, HDC dc, const TRect* r) {
  auto* l = Entry("DrawThemeParentBackground");
  if (!l) return E_NOTIMPL;
  // The call may leave another font selected in the DC, so the current one is remembered and
  // selected again whatever the result was.
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  HRESULT result = l->DrawThemeParentBackground(window, dc, r);
  if (font) SelectObject(dc, font);
  return result;
}

// Color is untouched when the entry is missing, so the result must be tested before it is used.
HRESULT UxGetThemeColor(HTHEME theme, int part, int state, int propId, COLORREF& color) {
  auto* l = Entry("GetThemeColor");
  return l ? l->GetThemeColor(theme, part, state, propId, color) : E_NOTIMPL;
}

// False for a missing entry, which makes the theme manager treat themes as switched off.
bool UxIsThemeActive() {
  auto* l = Entry("IsThemeActive");
  return l ? l->IsThemeActive() : false;
}

HRESULT UxGetCurrentThemeName(String& fileName, int fileMax, String& colorName, int colorMax, String& sizeName,
                              int sizeMax) {
  auto* l = Entry("GetCurrentThemeName");
  if (!l) return E_NOTIMPL;
  HRESULT r = l->GetCurrentThemeName(fileName, colorName, sizeName);
  // Counts characters, not bytes, so a UTF-8 sequence is not split. With max 3, "éàx" keeps two
  // characters: i goes 0, 2, 4 and the text becomes "éà".
  auto cut = [](String& s, int max) {
    // A buffer of max characters holds max - 1 of them and the terminator.
    if (max <= 0) {
      s.clear();
      return;
    }
    Integer chars = 0;
    size_t i = 0;
    while (i < s.size() && chars < max - 1) {
      // CharByteLengthAt takes a position counted from 1, hence i + 1. The minimum of 1 guarantees
      // that the loop moves forward.
      i += size_t(std::max<Integer>(1, CharByteLengthAt(s, Integer(i) + 1)));
      ++chars;
    }
    // A sequence cut short at the end of the text could carry i past the size, and resize would
    // then lengthen the string.
    s.resize(std::min(i, s.size()));
  };
  // The names are cut whatever r is, so they respect the limits even after a failure.
  cut(fileName, fileMax);
  cut(colorName, colorMax);
  cut(sizeName, sizeMax);
  return r;
}

}  // namespace korvan
