/*
 * Imitates a visual-style library with answers set in advance, so that theme code can run and be
 * checked without a real one. Opening hands out numbered handles and remembers the class list of
 * each; drawing and measuring calls first check that the handle is open, then find the class
 * through it. Colours and sizes are looked up by class, part and state, with class names in upper
 * case on both sides. Openings, closings and successful drawing are written to a log in call
 * order.
 */
#include "foundation/dxUxThemeScript.h"

#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"

namespace korvan {

TdxScriptedThemeLibrary::TdxScriptedThemeLibrary() = default;

// The class name is stored in upper case because ClassOf returns it so. Setting the same key again
// replaces the colour.
void TdxScriptedThemeLibrary::SetColor(const String& className, int part, int state, int propId, COLORREF color) {
  colors_[{UpperCase(className), part, state, propId}] = color;
}

// The key has no size kind, so minimum, true and draw size get the same answer.
void TdxScriptedThemeLibrary::SetPartSize(const String& className, int part, int state, TSize size) {
  sizes_[{UpperCase(className), part, state}] = size;
}

// An FNV-1a style hash: the class name goes in byte by byte, part and state as whole numbers, with
// unsigned wrap-around. The result is the same in every run, so a test can compute the expected
// pixel colour. Upper-casing makes "Button" and "BUTTON" agree, and the mask keeps the 24 colour
// bits.
COLORREF TdxScriptedThemeLibrary::BackgroundColor(const String& className, int part, int state) {
  uint32_t h = 2166136261u;
  for (char c : UpperCase(className)) h = (h ^ Byte(c)) * 16777619u;
  h = (h ^ uint32_t(part)) * 16777619u;
  h = (h ^ uint32_t(state)) * 16777619u;
  return h & 0xFFFFFF;
}

String TdxScriptedThemeLibrary::ClassListOf(HTHEME theme) const {
  auto it = open_.find(theme);
  return it == open_.end() ? String() : it->second;
}

// Lookups use the first name alone, so a handle opened with "Button;Edit" finds what was set for
// "Button". An unknown handle gives an empty name.
String TdxScriptedThemeLibrary::ClassOf(HTHEME theme) const {
  // The first name of the class list ("Button;Edit" -> "BUTTON").
  String list = ClassListOf(theme);
  size_t semi = list.find(';');
  return UpperCase(semi == String::npos ? list : list.substr(0, semi));
}

// Asked during binding, so MissingEntries must be filled before the library is installed. Names
// are compared with their case.
bool TdxScriptedThemeLibrary::HasEntry(const char* name) const { return !MissingEntries.count(name); }

HTHEME TdxScriptedThemeLibrary::OpenThemeData(HWND, const String& classList) {
  // Logged before the failure test, so a refused opening appears in Log but not in OpenCount.
  Log.push_back("Open " + classList);
  // Without a semicolon find returns npos and substr takes the whole list. Only this first name
  // can make the opening fail: with "BUTTON" set to fail, "Edit;Button" still opens.
  String first = classList.substr(0, classList.find(';'));
  if (classList.empty() || FailingClasses.count(UpperCase(first))) return 0;
  ++OpenCount;
  // Numbers start at 1 and are not reused, so 0 keeps meaning "no theme" and a closed handle
  // cannot pass for a newer one.
  HTHEME h = next_++;
  open_[h] = classList;
  return h;
}

HRESULT TdxScriptedThemeLibrary::CloseThemeData(HTHEME theme) {
  Log.push_back("Close " + IntToStr(Integer(theme)));
  // Closing a handle twice, or one that was never opened, fails and is not counted, though it is
  // logged. Equal OpenCount and CloseCount thus mean that nothing is left open.
  if (!open_.erase(theme)) return E_FAIL;
  ++CloseCount;
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& r,
                                                     const TRect* clip) {
  // A closed or unknown handle fails before anything is logged or painted.
  if (!IsOpen(theme)) return E_FAIL;
  String cls = ClassOf(theme);
  Log.push_back("Background " + cls + " " + IntToStr(part) + " " + IntToStr(state));
  TRect area = r;
  // If r and clip do not meet, IntersectRect makes area empty and FillRect paints nothing, yet the
  // call is logged and succeeds.
  if (clip) IntersectRect(&area, &r, clip);
  HBRUSH b = CreateSolidBrush(BackgroundColor(cls, part, state));
  FillRect(dc, &area, b);
  // The brush is made for this call and must be deleted here, or each background would leak a GDI
  // object.
  DeleteObject(b);
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::DrawThemeText(HTHEME theme, HDC dc, int part, int state, const String& text,
                                               int charCount, DWORD flags, DWORD, const TRect& r) {
  if (!IsOpen(theme)) return E_FAIL;
  // Logs the full text, even when charCount limits what is drawn.
  Log.push_back("Text " + ClassOf(theme) + " " + IntToStr(part) + " " + IntToStr(state) + " " + text);
  // DrawText may change its rectangle, for instance when measuring, so it works on a copy and the
  // caller gets no size back.
  TRect rr = r;
  int old = SetBkMode(dc, TRANSPARENT);
  // A negative charCount means the whole text, counted in bytes.
  DrawText(dc, text.data(), charCount < 0 ? int(text.size()) : charCount, &rr, flags);
  SetBkMode(dc, old);
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::GetThemeBackgroundContentRect(HTHEME theme, HDC, int, int, const TRect& bounds,
                                                               TRect& content) {
  if (!IsOpen(theme)) return E_FAIL;
  // With the default margins, bounds (0, 0, 100, 20) give (2, 2, 98, 18).
  content = TRect(bounds.Left + ContentMargins.Left, bounds.Top + ContentMargins.Top,
                  bounds.Right - ContentMargins.Right, bounds.Bottom - ContentMargins.Bottom);
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::GetThemePartSize(HTHEME theme, HDC, int part, int state, const TRect*, THEMESIZE,
                                                  TSize& size) {
  if (!IsOpen(theme)) return E_FAIL;
  auto it = sizes_.find({ClassOf(theme), part, state});
  // A class, part and state without a set size still succeeds, with 13 x 13; the rectangle and
  // kind are ignored.
  size = it == sizes_.end() ? TSize(13, 13) : it->second;
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::GetThemeBackgroundRegion(HTHEME theme, HDC, int, int, const TRect& r,
                                                          HRGN& region) {
  if (!IsOpen(theme)) return E_FAIL;
  // The background counts as a full rectangle for all parts. Each call creates a new region, which
  // passes to the caller.
  region = CreateRectRgnIndirect(&r);
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const TRect& dest,
                                               UINT edge, UINT flags, TRect* content) {
  if (!IsOpen(theme)) return E_FAIL;
  Log.push_back("Edge " + ClassOf(theme) + " " + IntToStr(part) + " " + IntToStr(state));
  TRect r = dest;
  // BF_ADJUST makes DrawEdge shrink r to the area inside the edge, which is what content receives
  // if the caller wants it.
  DrawEdge(dc, &r, edge, flags | BF_ADJUST);
  if (content) *content = r;
  return S_OK;
}

bool TdxScriptedThemeLibrary::IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return PartiallyTransparent; }

// Paints nothing and needs no handle; the log entry is the whole effect.
HRESULT TdxScriptedThemeLibrary::DrawThemeParentBackground(HWND, HDC, const TRect*) {
  Log.push_back("ParentBackground");
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::GetThemeColor(HTHEME theme, int part, int state, int propId, COLORREF& color) {
  if (!IsOpen(theme)) return E_FAIL;
  auto it = colors_.find({ClassOf(theme), part, state, propId});
  // Unlike part sizes, a colour that was not set is a failure and leaves color unchanged, so
  // callers' fallback colours can be tested. There is no fallback to another state of the part.
  if (it == colors_.end()) return E_FAIL;
  color = it->second;
  return S_OK;
}

HRESULT TdxScriptedThemeLibrary::GetCurrentThemeName(String& fileName, String& colorName, String& sizeName) {
  // A scripted failure is returned before the names are assigned, so the caller's strings keep
  // their contents.
  if (FAILED(ThemeNameResult)) return ThemeNameResult;
  fileName = FileName;
  colorName = ColorName;
  sizeName = SizeName;
  return S_OK;
}

}  // namespace korvan
