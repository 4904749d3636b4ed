/*
 * Records the messages that test windows receive and lets a test step in before the default
 * handling. Windows of the two log classes share one procedure, which appends to the global log,
 * then tries the handler set for that window, then falls back to DefWindowProc. The creation
 * helpers register those classes on first use, so tests need no setup call. Painting a solid
 * colour is just another handler, and the pixels can be read back from the headless backend.
 */
#include "tests/platform/user/UserTestSupport.h"

#include <map>

using namespace korvan;

namespace usertest {

namespace {
std::map<HWND, THandler>& Handlers() {
  static std::map<HWND, THandler> h;
  return h;
}

LRESULT LogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Logged before the handler runs, so messages sent from within the handler appear after the one
  // that caused them.
  if (Log().recording) Log().entries.push_back({w, msg, wp, lp});
  auto it = Handlers().find(w);
  if (it != Handlers().end()) {
    // A copy, because the handler may replace or remove its own map entry, for instance by
    // destroying the window, while it is still running.
    THandler h = it->second;
    LRESULT r = 0;
    if (h(w, msg, wp, lp, r)) return r;
  }
  // Keeps a later window that gets the same handle value from inheriting this handler. A handler
  // that claims WM_NCDESTROY returns earlier and skips this.
  if (msg == WM_NCDESTROY) Handlers().erase(w);
  return DefWindowProc(w, msg, wp, lp);
}
}  // namespace

TLog& Log() {
  static TLog log;
  return log;
}

std::vector<UINT> TLog::Of(HWND w, bool withPaint) const {
  std::vector<UINT> v;
  for (auto& e : entries)
    if ((!w || e.wnd == w) && (withPaint || (e.msg != WM_PAINT && e.msg != WM_NCPAINT && e.msg != WM_ERASEBKGND)))
      v.push_back(e.msg);
  return v;
}

// Other messages may lie between the wanted ones: a log of 1, 3, 2 contains the sequence 1, 2 but
// not 2, 1. An empty sequence is always found.
bool TLog::HasInOrder(const std::vector<UINT>& seq, HWND w) const {
  size_t k = 0;
  for (auto& e : entries) {
    if (w && e.wnd != w) continue;
    if (k < seq.size() && e.msg == seq[k]) ++k;
  }
  return k == seq.size();
}

int TLog::Count(UINT msg, HWND w) const {
  int n = 0;
  for (auto& e : entries)
    if (e.msg == msg && (!w || e.wnd == w)) ++n;
  return n;
}

void RegisterLogClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.lpfnWndProc = LogProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour is given as its index plus one, so that index 0 is not taken for no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = "LogWnd";
  RegisterClass(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "LogWndDbl";
  RegisterClass(&wc);
}

void SetHandler(HWND w, THandler h) {
  if (h)
    Handlers()[w] = std::move(h);
  else
    Handlers().erase(w);
}

HWND CreateTop(const char* title, RECT b, DWORD style, DWORD exStyle, const char* cls) {
  RegisterLogClasses();
  return CreateWindowEx(exStyle, cls, title, style, b.Left, b.Top, b.Width(), b.Height(), nullptr,
                        nullptr, nullptr, nullptr);
}

HWND CreateChild(HWND parent, RECT b, DWORD style, int id, const char* cls) {
  RegisterLogClasses();
  // For a child window the menu parameter carries its identifier.
  return CreateWindowEx(0, cls, "", style, b.Left, b.Top, b.Width(), b.Height(), parent,
                        reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
}

void PaintSolid(HWND w, COLORREF color) {
  // Claiming the erase keeps the class brush from painting first. The colour is captured by value
  // because the handler outlives this call.
  SetHandler(w, [color](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& r) {
    if (msg == WM_ERASEBKGND) {
      r = 1;
      return true;
    }
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    HBRUSH br = CreateSolidBrush(color);
    FillRect(dc, &c, br);
    DeleteObject(br);
    EndPaint(h, &ps);
    r = 0;
    return true;
  });
}

COLORREF PixelAt(HWND top, int x, int y) {
  TSurface s;
  // CLR_INVALID stands for both a failed copy and a point outside the surface.
  if (!THeadlessBackend::CopyWindowPixels(top, s) || x < 0 || y < 0 || x >= s.Width() || y >= s.Height())
    return CLR_INVALID;
  return PixelToColorRef(s.At(x, y) & 0xFFFFFF);
}

}  // namespace usertest
