// Window classes, creation and destruction, the window tree, positions and coordinates.
#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_set>

#include "user/WinInternal.h"

namespace korvan {

namespace {

// Keeps the window classes and the tree of windows, and creates, shows, moves, stacks, finds and
// destroys them. One state object holds the live handles, the classes and two lazily made roots,
// one for the desktop and one for message-only windows. CreateWindowEx links a window into its
// parent's child list, which runs front to back; SetWindowPos then applies changes of place, size,
// order and visibility, with ShowWindow and MoveWindow built on it, and DestroyWindow takes the
// tree apart. A message handler may destroy the window being worked on, so the code checks
// validity again after sending before it goes on.
struct TWindowState {
  // Looked up by pointer value. FreeWindow moves a window from here to the graveyard, so the two
  // do not overlap and the destructor deletes it once.
  std::unordered_set<HWND> live;
  // Held by unique_ptr so that the pointers windows keep in cls stay good while the vector grows.
  std::vector<std::unique_ptr<TWindowClass>> classes;
  std::deque<HWND> graveyard;  // destroyed windows, kept a while so stale handles stay harmless
  // The roots are made on first request and stay in the live set until the state goes, since
  // DestroyWindow refuses them.
  HWND desktop = nullptr;
  HWND messageRoot = nullptr;
  // Number of windows placed by CW_USEDEFAULT so far; CreateWindowEx takes it modulo 8.
  int cascade = 0;
  // At the program's end the window objects go with the state (graphics objects are left
  // to the graphics layer, which may already be gone).
  ~TWindowState() {
    for (HWND w : graveyard) delete w;
    for (HWND w : live) delete w;
  }
};

TWindowState& St() {
  static TWindowState s;
  return s;
}

// Window procedure behind AllocateHWnd. Until the handler is set, and again once DeallocateHWnd
// has cleared it, messages take the default processing.
LRESULT UtilWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (w->handler) {
    TWindowHandler h = w->handler;  // the handler may deallocate the window
    return h(w, msg, wp, lp);
  }
  return DefWindowProc(w, msg, wp, lp);
}

// Compares names without regard to case; a null name finds nothing. The result stays valid until
// UnregisterClass removes the class.
TWindowClass* FindClass(const char* name) {
  if (!name) return nullptr;
  for (auto& c : St().classes)
    if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
  return nullptr;
}

// Has to run before a lookup that may name one of these classes. One WNDCLASS serves for the three
// registrations because RegisterClass copies both the struct and the name.
void EnsureBuiltinClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "#32769";
  RegisterClass(&wc);
  wc.lpfnWndProc = UtilWindowProc;
  wc.lpszClassName = "KorvanUtilWindow";
  RegisterClass(&wc);
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Message";
  RegisterClass(&wc);
}

// Builds a root directly, with no parent and no creation messages. The desktop covers the screen;
// the message root gets no rectangle and is marked message-only.
HWND MakeRoot(const char* cls, bool desktop) {
  EnsureBuiltinClasses();
  HWND w = new HWND__;
  w->cls = FindClass(cls);
  w->proc = DefWindowProc;
  w->style = WS_VISIBLE | WS_CLIPCHILDREN;
  w->isDesktop = desktop;
  w->messageOnly = !desktop;
  if (desktop) {
    RECT r = wm::ScreenRect();
    w->rect = r;
    w->client = {0, 0, r.Width(), r.Height()};
  }
  St().live.insert(w);
  return w;
}

// Index in a sibling list where a window of the given topmost state goes to be frontmost.
size_t FrontIndex(HWND parent, bool topmost) {
  // Under the desktop the topmost windows form a group at the start of the list. With children
  // [T1, T2, A], T1 and T2 being topmost, a topmost window goes to 0 and a plain one to 2. Under
  // other parents the style has no effect on the order.
  if (topmost || !parent->isDesktop) return 0;
  size_t i = 0;
  while (i < parent->children.size() && (parent->children[i]->exStyle & WS_EX_TOPMOST)) ++i;
  return i;
}

// Takes w out of the list but leaves w->parent set; PlaceInZOrder puts it back into the same list
// and SetParent assigns the new parent.
void Unlink(HWND w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Places w in its parent's list after `after` (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling).
void PlaceInZOrder(HWND w, HWND after) {
  HWND parent = w->parent;
  if (!parent) return;
  // The style bit changes first because the group the window belongs to is read from it below.
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  // Removed before the index is computed, so that positions count the list without w. For [w, A,
  // B] and `after` A the index is 1, giving [A, w, B]; counted with w still in, it would be 2 and
  // w would end up behind B.
  Unlink(w);
  auto& v = parent->children;
  bool topmost = parent->isDesktop && (w->exStyle & WS_EX_TOPMOST);
  size_t idx;
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    idx = FrontIndex(parent, topmost);
  } else if (after == HWND_BOTTOM) {
    // The bottom for a topmost window is the end of the topmost group, not the end of the list.
    idx = v.size();
    if (topmost) idx = FrontIndex(parent, false);
  } else {
    auto it = std::find(v.begin(), v.end(), after);
    // A handle that is not a sibling is treated like HWND_TOP.
    idx = it == v.end() ? FrontIndex(parent, topmost) : size_t(it - v.begin()) + 1;
    // Topmost windows stay in front of the others.
    if (parent->isDesktop) {
      // With [T1, T2, A] a plain window asked to go behind T1 gets index 1 and is pushed to 2; a
      // topmost one asked to go behind A gets 3 and is pulled back to 2.
      size_t firstPlain = FrontIndex(parent, false);
      if (topmost && idx > firstPlain) idx = firstPlain;
      if (!topmost && idx < firstPlain) idx = firstPlain;
    }
  }
  v.insert(v.begin() + std::min(idx, v.size()), w);
  // Owned windows stay in front of their owner.
  if (parent->isDesktop && (after == HWND_TOP || after == HWND_TOPMOST)) {
    // Collected first, because the nested calls rearrange v. The recursion also brings along
    // windows owned by the owned ones.
    std::vector<HWND> owned;
    for (HWND c : v)
      if (c != w && c->owner == w) owned.push_back(c);
    for (HWND o : owned) PlaceInZOrder(o, HWND_TOP);
  }
}

// Follows the owner chain upwards, so indirect ownership counts; w does not count as owned by
// itself. The chain must not form a loop, or the walk would not end.
bool OwnedBy(HWND w, HWND owner) {
  for (HWND o = w->owner; o; o = o->owner)
    if (o == owner) return true;
  return false;
}

// Last step of destruction: releases what the window holds and retires the object. The caller must
// have unlinked the window and dealt with its children, as clearing the list here drops just the
// pointers.
void FreeWindow(HWND w) {
  auto& s = St();
  // Out of the live set first, so that Valid rejects the handle during the rest of the cleanup.
  s.live.erase(w);
  w->magic = 0;
  if (w->update) DeleteObject(w->update), w->update = nullptr;
  if (w->windowRgn) DeleteObject(w->windowRgn), w->windowRgn = nullptr;
  // A DC still painting it (its window freed by a handler meanwhile) draws nothing from here on.
  wm::SurfaceReplaced(w, true);
  w->surface.reset();
  w->systemMenu.reset();
  w->handler = nullptr;
  w->children.clear();
  // While the object waits here its address cannot be reused for a new window, so an old handle
  // does not suddenly mean a different one. Past 4096 entries the oldest are deleted.
  s.graveyard.push_back(w);
  while (s.graveyard.size() > 4096) {
    delete s.graveyard.front();
    s.graveyard.pop_front();
  }
}

// WM_DESTROY goes from the parent down and WM_NCDESTROY from the children up, so a parent still
// has its children while handling the first and has lost them by the second. Each send may run a
// handler that finishes the destruction itself, hence the repeated checks.
void DestroyTree(HWND w) {
  if (!wm::Valid(w)) return;
  w->destroying = true;
  wm::Send(w, WM_DESTROY, 0, 0);
  if (!wm::Valid(w)) return;
  // A copy, because each destroyed child removes itself from w->children. A child that a handler
  // destroyed meanwhile is caught by the check at the top of the call.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) DestroyTree(c);
  if (!wm::Valid(w)) return;
  wm::Send(w, WM_NCDESTROY, 0, 0);
  if (!wm::Valid(w)) return;
  wm::KillTimersOf(w);
  wm::RemoveMessagesFor(w);
  wm::CaretOnDestroy(w);
  if (w->hasNative && Backend()) Backend()->DestroyNativeWindow(w);
  w->hasNative = false;
  Unlink(w);
  FreeWindow(w);
}

// Negative sizes become zero, so right and bottom do not fall before left and top: RectOf(10, 10,
// -5, 20) gives {10, 10, 10, 30}.
RECT RectOf(int x, int y, int cx, int cy) { return {x, y, x + std::max(cx, 0), y + std::max(cy, 0)}; }

// The client rectangle for a window rectangle (parent coordinates), by WM_NCCALCSIZE.
RECT CalcClient(HWND w, const RECT& windowRect, WINDOWPOS* pos) {
  // With `pos` the message is sent with TRUE, without it with FALSE; in both cases the answer is
  // read from rgrc[0]. The handler may destroy the window, so callers check it afterwards.
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = windowRect;
  p.rgrc[1] = windowRect;
  p.rgrc[2] = windowRect;
  p.lppos = pos;
  wm::Send(w, WM_NCCALCSIZE, pos ? TRUE : FALSE, reinterpret_cast<LPARAM>(&p));
  RECT c = p.rgrc[0];
  // Forces the answer into the window rectangle. The right side is clamped against the already
  // clamped left one, and bottom against top, so an inverted answer becomes an empty rectangle.
  c.Left = std::clamp(c.Left, windowRect.Left, windowRect.Right);
  c.Right = std::clamp(c.Right, c.Left, windowRect.Right);
  c.Top = std::clamp(c.Top, windowRect.Top, windowRect.Bottom);
  c.Bottom = std::clamp(c.Bottom, c.Top, windowRect.Bottom);
  // Stored relative to the window, so a plain move leaves it unchanged. A window {100, 100, 300,
  // 200} whose handler answers {104, 123, 296, 196} gets the client {4, 23, 196, 96}.
  return {c.Left - windowRect.Left, c.Top - windowRect.Top, c.Right - windowRect.Left,
          c.Bottom - windowRect.Top};
}

// Invalidates, in the parent, the area a child covered (old rectangle, parent coordinates).
void ExposeInParent(HWND w, const RECT& rectInParent) {
  HWND p = w->parent;
  // Windows directly under a root have no parent surface to repaint.
  if (!p || p->isDesktop || p->messageOnly || !wm::Valid(p)) return;
  RECT cr = wm::ClientRectInWindow(p);
  RECT r = rectInParent;
  // A child's rectangle counts from the parent's client area, the invalidated region from the
  // parent's window corner; the client offset makes up the difference.
  OffsetRect(&r, cr.Left, cr.Top);
  HRGN rgn = wm::RectRgn(r);
  wm::InvalidateWindowRegion(p, rgn, true, false, true, true);
  DeleteObject(rgn);
}

}  // namespace

namespace wm {

HWND Valid(HWND wnd) {
  if (!wnd) return nullptr;
  // The set is searched by pointer value before anything is read through the pointer, as a stale
  // handle may point to freed memory. The magic value is looked at after that.
  auto& live = St().live;
  if (live.find(wnd) == live.end()) return nullptr;
  return wnd->magic == kWindowMagic ? wnd : nullptr;
}

HWND Desktop() {
  auto& s = St();
  if (!s.desktop) s.desktop = MakeRoot("#32769", true);
  return s.desktop;
}

HWND MessageRoot() {
  auto& s = St();
  if (!s.messageRoot) s.messageRoot = MakeRoot("Message", false);
  return s.messageRoot;
}

bool IsTopLevel(HWND w) { return w && w->parent && w->parent->isDesktop; }

// Raises the native window and then restacks the visible windows it owns, directly or through
// others, so that they do not end up behind it.
void RaiseNative(HWND top) {
  if (!top->hasNative || !Backend()) return;
  Backend()->RaiseNativeWindow(top);
  // Back to front, as the window manager orders them.
  std::vector<HWND> tops = Desktop()->children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (Valid(*it) && (*it)->hasNative && ((*it)->style & WS_VISIBLE) && OwnedBy(*it, top))
      Backend()->StackNativeWindowInFront(*it);
}

// Climbs until the parent is one of the two roots. A window without a parent, such as a root
// itself, is returned as it is.
HWND TopLevelOf(HWND w) {
  while (w && w->parent && !w->parent->isDesktop && !(w->parent == St().messageRoot)) w = w->parent;
  return w;
}

// Visible means that the window and its ancestors up to the desktop have WS_VISIBLE. Under the
// message root, or in a chain that does not reach the desktop, the answer is false.
bool IsVisibleDeep(HWND w) {
  for (HWND p = w; p; p = p->parent) {
    if (p->isDesktop) return true;
    if (p->messageOnly && p == St().messageRoot) return false;
    if (!(p->style & WS_VISIBLE)) return false;
  }
  return false;
}

bool IsEnabledDeep(HWND w) {
  for (HWND p = w; p && !p->isDesktop; p = p->parent) {
    if (p->style & WS_DISABLED) return false;
    // A window without WS_CHILD ends the climb: a popup does not depend on the enabled state of
    // what lies above it.
    if (!(p->style & WS_CHILD)) break;
  }
  return true;
}

// Offset of w's corner from the corner of its top-level window. Each level adds the child's
// position and the parent's client offset: a child at Left 10 in a top-level window whose client
// starts at 4 gives X = 14.
POINT OriginInTop(HWND w) {
  POINT o{0, 0};
  for (HWND p = w; p && p->parent && !p->parent->isDesktop && p->parent != St().messageRoot;
       p = p->parent) {
    o.X += p->rect.Left + p->parent->client.Left;
    o.Y += p->rect.Top + p->parent->client.Top;
  }
  return o;
}

// The offset within the top-level window plus that window's own position, whose rectangle is
// already in screen coordinates. Null and the desktop give {0, 0}.
POINT WindowOriginScreen(HWND w) {
  if (!w) return {0, 0};
  if (w->isDesktop) return {0, 0};
  HWND top = TopLevelOf(w);
  POINT o = OriginInTop(w);
  return {o.X + top->rect.Left, o.Y + top->rect.Top};
}

POINT ClientOriginScreen(HWND w) {
  POINT o = WindowOriginScreen(w);
  return {o.X + w->client.Left, o.Y + w->client.Top};
}

RECT ClientRectInWindow(HWND w) { return w->client; }

// Widths of the frame on the four sides; the first matching border style wins and the edge styles
// add to it. With a frame of 4, a client edge of 2 and a caption of 19 the result is {6, 25, 6,
// 6}.
RECT FrameInsets(DWORD style, DWORD exStyle, bool) {
  int border = 0;
  if (style & WS_THICKFRAME)
    border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) ||
           (exStyle & WS_EX_DLGMODALFRAME))
    border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    border = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
  int caption = 0;
  if ((style & WS_CAPTION) == WS_CAPTION)
    caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return {border, border + caption, border, border};
}

// WS_CAPTION consists of two bits, WS_BORDER among them, so the whole mask is compared; a plain
// test for nonzero would take a bordered window for a captioned one.
bool HasCaption(HWND w) { return (w->style & WS_CAPTION) == WS_CAPTION; }

}  // namespace wm

// ---- classes -------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // A name already taken, in whatever case, is refused with 0; the existing class stays as it was.
  if (FindClass(wc->lpszClassName)) return 0;
  auto c = std::make_unique<TWindowClass>();
  c->name = wc->lpszClassName;
  c->wc = *wc;
  // The caller's string may not outlive the call. The name lives on in c->name, and GetClassInfo
  // fills the pointer in from there.
  c->wc.lpszClassName = nullptr;
  St().classes.push_back(std::move(c));
  return ATOM(0xC000 + St().classes.size());
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) { return RegisterClass(wc); }

BOOL UnregisterClass(const char* className, HINSTANCE) {
  TWindowClass* c = FindClass(className);
  if (!c) return FALSE;
  // Live windows point to their class through cls, so removing it under them would leave that
  // pointer dangling.
  for (HWND w : St().live)
    if (w->cls == c) return FALSE;  // windows of the class still exist
  auto& v = St().classes;
  v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* wc) {
  EnsureBuiltinClasses();
  TWindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = c->wc;
  // Points into the registered class, so it is good for as long as the class stays registered.
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

// Returns the number of characters copied without the terminator, cutting the name to fit:
// "Message" into a buffer of 5 gives "Mess" and 4.
int GetClassName(HWND wnd, char* buffer, int size) {
  HWND w = wm::Valid(wnd);
  if (!w || !buffer || size <= 0 || !w->cls) return 0;
  int n = std::min<int>(size - 1, int(w->cls->name.size()));
  memcpy(buffer, w->cls->name.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtr(HWND wnd, int index) {
  HWND w = wm::Valid(wnd);
  if (!w || !w->cls) return 0;
  const WNDCLASS& c = w->cls->wc;
  switch (index) {
    case GCLP_HCURSOR: return ULONG_PTR(c.hCursor);
    case GCLP_HBRBACKGROUND: return ULONG_PTR(c.hbrBackground);
    case GCLP_HICON: return ULONG_PTR(c.hIcon);
    case GCLP_WNDPROC: return ULONG_PTR(c.lpfnWndProc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return ULONG_PTR(c.cbWndExtra);
  }
  return 0;
}

// Changes the class itself, which its windows share. A new GCLP_WNDPROC reaches windows created
// later, as CreateWindowEx copied the procedure into the existing ones. An unsupported index
// changes nothing and returns 0.
ULONG_PTR SetClassLongPtr(HWND wnd, int index, LONG_PTR value) {
  HWND w = wm::Valid(wnd);
  if (!w || !w->cls) return 0;
  WNDCLASS& c = w->cls->wc;
  ULONG_PTR old = GetClassLongPtr(wnd, index);
  switch (index) {
    case GCLP_HCURSOR: c.hCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: c.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HICON: c.hIcon = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.lpfnWndProc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = UINT(value); break;
    default: return 0;
  }
  return old;
}

// ---- creation and destruction --------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                    HINSTANCE instance, void* param) {
  EnsureBuiltinClasses();
  TWindowClass* cls = FindClass(className);
  if (!cls) return nullptr;
  HWND parentWnd = nullptr;
  HWND owner = nullptr;
  bool messageOnly = false;
  if (parent == HWND_MESSAGE) {
    parentWnd = wm::MessageRoot();
    messageOnly = true;
  } else if (parent) {
    HWND p = wm::Valid(parent);
    if (!p) return nullptr;
    if (style & WS_CHILD) {
      parentWnd = p;
    } else {
      // Without WS_CHILD the given parent becomes the owner: the window sits under the desktop and
      // is owned by the top-level window of `parent`, even if `parent` is a control deep inside
      // it.
      parentWnd = wm::Desktop();
      owner = p->messageOnly ? nullptr : wm::TopLevelOf(p);
      if (owner && owner->isDesktop) owner = nullptr;
    }
  } else {
    parentWnd = wm::Desktop();
  }
  // A default x replaces y as well. Positions step by 24 and start over after eight windows: the
  // third gets 40 + 24 * 2 = 88, the ninth is back at 40.
  if (x == CW_USEDEFAULT) {
    int n = St().cascade++ % 8;
    x = 40 + 24 * n;
    y = 40 + 24 * n;
  }
  // A default width replaces the height too, whatever was passed for it.
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  HWND w = new HWND__;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->text = windowName ? windowName : "";
  // Kept invisible during creation; the ShowWindow at the end sets the bit, so that showing runs
  // its full course of messages and native window creation.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parentWnd;
  w->owner = owner;
  w->messageOnly = messageOnly;
  w->instance = instance;
  // For a child the menu argument carries the control's id.
  w->id = (style & WS_CHILD) ? LONG_PTR(reinterpret_cast<intptr_t>(menuOrId)) : 0;
  // Zeroed bytes for the caller's own use, reached through GetWindowLongPtr and SetWindowLongPtr
  // with an index from 0 up.
  w->extra.assign(size_t(std::max(cls->wc.cbWndExtra, 0)), 0);
  w->rect = RectOf(x, y, width, height);
  // Stands in until WM_NCCALCSIZE can be asked, which happens after WM_NCCREATE has been accepted.
  w->client = {0, 0, w->rect.Width(), w->rect.Height()};
  // Registered and linked before the first message, since handlers receiving the handle call
  // functions that check it with Valid.
  St().live.insert(w);
  PlaceInZOrder(w, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent == HWND_MESSAGE ? nullptr : parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // Refusing here takes the window apart at once by DestroyTree; a refusal in WM_CREATE goes
  // through the full DestroyWindow.
  if (!wm::Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (wm::Valid(w)) DestroyTree(w);
    return nullptr;
  }
  if (!wm::Valid(w)) return nullptr;
  w->client = CalcClient(w, w->rect, nullptr);
  if (wm::Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (wm::Valid(w)) DestroyWindow(w);
    return nullptr;
  }
  if (!wm::Valid(w)) return nullptr;
  // The parent is checked again because WM_NCCREATE or WM_CREATE may have destroyed it.
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && wm::Valid(parentWnd))
    wm::Send(parentWnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)),
             reinterpret_cast<LPARAM>(w));
  if (!wm::Valid(w)) return nullptr;
  wm::Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(w->client.Width()), WORD(w->client.Height())));
  if (!wm::Valid(w)) return nullptr;
  // Coordinates travel as 16-bit halves, so a negative position wraps: -8 is sent as 65528, and
  // the receiver has to sign-extend it.
  wm::Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.Left + w->client.Left), WORD(w->rect.Top + w->client.Top)));
  if (!wm::Valid(w)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  // Showing may have destroyed the window, in which case the caller gets null instead of a dead
  // handle.
  return wm::Valid(w);
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                  void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                        instance, param);
}

// Hides the window and destroys the ones it owns before the tree itself is taken down. TRUE also
// covers the case that a handler finished the job in between.
BOOL DestroyWindow(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (!w || w->isDesktop || w == St().messageRoot) return FALSE;
  // A handler calling DestroyWindow again for a window already on its way out gets TRUE and starts
  // no second round.
  if (w->destroying) return TRUE;
  w->destroying = true;
  // Owned windows go first.
  if (wm::IsTopLevel(w)) {
    // Collected before destroying, as each destruction changes the desktop's list.
    std::vector<HWND> owned;
    for (HWND c : wm::Desktop()->children)
      if (c->owner == w) owned.push_back(c);
    for (HWND o : owned)
      if (wm::Valid(o)) DestroyWindow(o);
    // An owned window can survive the loop, for example if it was already being destroyed further
    // up the stack; its owner pointer must not refer to a freed window.
    for (HWND c : wm::Desktop()->children)
      if (c->owner == w) c->owner = nullptr;
  }
  if (!wm::Valid(w)) return TRUE;
  // Hiding goes through SetWindowPos, which exposes the area in the parent or hides the native
  // window while everything is still in place.
  if (w->style & WS_VISIBLE)
    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!wm::Valid(w)) return TRUE;
  wm::OnWindowDestroyed(w);
  if (!wm::Valid(w)) return TRUE;
  if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && wm::Valid(w->parent))
    wm::Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)),
             reinterpret_cast<LPARAM>(w));
  DestroyTree(w);
  return TRUE;
}

BOOL IsWindow(HWND wnd) { return wm::Valid(wnd) != nullptr; }

BOOL IsWindowVisible(HWND wnd) {
  HWND w = wm::Valid(wnd);
  return w && wm::IsVisibleDeep(w);
}

BOOL IsWindowEnabled(HWND wnd) {
  HWND w = wm::Valid(wnd);
  return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before, not whether the call worked. If the state is
// already as asked, no message is sent.
BOOL EnableWindow(HWND wnd, BOOL enable) {
  HWND w = wm::Valid(wnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (!enable) {
    // A window being disabled is told to cancel what it is doing (a capture, a drag).
    wm::Send(w, WM_CANCELMODE, 0, 0);
    if (!wm::Valid(w)) return FALSE;
    // Set before the focus is taken away, so handlers that run because of the change already see
    // the window as disabled.
    w->style |= WS_DISABLED;
    // A disabled window loses the keyboard focus and the mouse capture.
    HWND f = GetFocus();
    // IsChild does not count the window itself, hence the separate comparison.
    if (f && (f == w || IsChild(w, f))) SetFocus(nullptr);
    HWND c = GetCapture();
    if (c && (c == w || IsChild(w, c))) ReleaseCapture();
  } else {
    w->style &= ~WS_DISABLED;
  }
  // The windows it owns are modal while it is disabled (a dialog shown with ShowModal).
  if (wm::IsTopLevel(w)) wm::TellNativeModality();
  if (wm::Valid(w)) wm::Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsIconic(HWND wnd) {
  HWND w = wm::Valid(wnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND wnd) {
  HWND w = wm::Valid(wnd);
  return w && w->maximized;
}

// Climbs through WS_CHILD windows, so a popup owned by `parent` is not its child, and neither is
// `parent` itself.
BOOL IsChild(HWND parent, HWND wnd) {
  HWND p = wm::Valid(parent);
  HWND w = wm::Valid(wnd);
  if (!p || !w) return FALSE;
  while (w && (w->style & WS_CHILD) && w->parent) {
    w = w->parent;
    if (w == p) return TRUE;
  }
  return FALSE;
}

// For a child the parent, with null in place of the desktop or the message root; for other windows
// the owner.
HWND GetParent(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return (w->parent && !w->parent->isDesktop && !w->messageOnly) ? w->parent : nullptr;
  return w->owner;
}

HWND SetParent(HWND wnd, HWND newParent) {
  HWND w = wm::Valid(wnd);
  if (!w || w->isDesktop) return nullptr;
  // Null stands for the desktop, while a handle that is not valid makes the call fail.
  HWND np = newParent ? wm::Valid(newParent) : wm::Desktop();
  if (!np) return nullptr;
  // Putting a window under itself or one of its descendants would close a loop in the tree, and
  // the climbing functions would not end.
  if (np == w || IsChild(w, np)) return nullptr;
  HWND old = w->parent;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(w, SW_HIDE);
  if (!wm::Valid(w)) return nullptr;
  RECT oldRect = w->rect;
  // Taken while w still hangs in the old tree, because the computation walks its old parents.
  POINT screen = wm::WindowOriginScreen(w);
  Unlink(w);
  // Inside another window it draws into that top-level window's surface, so its own native window
  // and surface go. In the other direction the native window is made by SetWindowPos at the next
  // showing.
  if (w->hasNative && !np->isDesktop && Backend()) {
    Backend()->DestroyNativeWindow(w);
    w->hasNative = false;
    w->surface.reset();
    wm::SurfaceReplaced(w, false);
  }
  w->parent = np;
  w->messageOnly = false;
  PlaceInZOrder(w, HWND_TOP);
  // Into the desktop the window keeps its place on the screen; into another window it keeps
  // its coordinates, now relative to the new parent.
  if (np->isDesktop)
    w->rect = {screen.X, screen.Y, screen.X + oldRect.Width(), screen.Y + oldRect.Height()};
  else
    w->rect = oldRect;
  if (wasVisible) ShowWindow(w, SW_SHOWNA);
  return (old && !old->isDesktop) ? old : wm::Desktop();
}

// GA_PARENT gives the desktop for a top-level window, where GetParent would give the owner or
// null. GA_ROOTOWNER climbs to the top-level window and then along the owners to the last one.
HWND GetAncestor(HWND wnd, UINT flags) {
  HWND w = wm::Valid(wnd);
  if (!w || w->isDesktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return wm::TopLevelOf(w);
    case GA_ROOTOWNER: {
      HWND r = wm::TopLevelOf(w);
      while (r && r->owner) r = r->owner;
      return r;
    }
  }
  return nullptr;
}

// Siblings are listed front to back, so GW_HWNDNEXT is the window just behind and GW_HWNDPREV the
// one just in front; past either end the result is null.
HWND GetWindow(HWND wnd, UINT cmd) {
  HWND w = wm::Valid(wnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND c : wm::Desktop()->children)
      if (c->owner == w && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) return c;
    return nullptr;
  }
  if (!w->parent) return nullptr;
  auto& v = w->parent->children;
  auto it = std::find(v.begin(), v.end(), w);
  if (it == v.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return v.front();
    case GW_HWNDLAST: return v.back();
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == v.begin() ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND wnd) {
  HWND w = wnd ? wm::Valid(wnd) : wm::Desktop();
  if (!w || w->children.empty()) return nullptr;
  return w->children.front();
}

HWND GetNextWindow(HWND wnd, UINT cmd) { return GetWindow(wnd, cmd); }

HWND GetDesktopWindow() { return wm::Desktop(); }

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  // A copy, since the callback may create, destroy or reorder windows. Entries destroyed meanwhile
  // are skipped, and a callback returning zero ends the run.
  std::vector<HWND> v = wm::Desktop()->children;
  for (HWND w : v)
    if (wm::Valid(w) && !proc(w, param)) return FALSE;
  return TRUE;
}

namespace {
// Reports a window before its descendants. False means the callback asked to stop and is passed up
// through the levels; the check after the callback keeps it from descending into a child just
// destroyed.
bool EnumChildrenDeep(HWND w, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> v = w->children;
  for (HWND c : v) {
    if (!wm::Valid(c)) continue;
    if (!proc(c, param)) return false;
    if (wm::Valid(c) && !EnumChildrenDeep(c, proc, param)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  HWND p = parent ? wm::Valid(parent) : wm::Desktop();
  if (!p || !proc) return FALSE;
  return EnumChildrenDeep(p, proc, param) ? TRUE : FALSE;
}

// Looks at direct children, front to back; with duplicate ids the frontmost wins.
HWND GetDlgItem(HWND dlg, int id) {
  HWND d = wm::Valid(dlg);
  if (!d) return nullptr;
  for (HWND c : d->children)
    if (c->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND wnd) {
  HWND w = wm::Valid(wnd);
  return w ? int(w->id) : 0;
}

// ---- window data ---------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND wnd, int index) {
  HWND w = wm::Valid(wnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA: return w->userData;
  }
  // The whole value must fit into the extra bytes: with 16 of them and an 8-byte LONG_PTR, index 8
  // is the last that works. memcpy allows indexes that are not aligned.
  if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return 0;
}

// Returns the previous value. A 0 can mean that the value was zero, that the handle is not valid
// or that the index is out of range.
LONG_PTR SetWindowLongPtr(HWND wnd, int index, LONG_PTR value) {
  HWND w = wm::Valid(wnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(wnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_ID: w->id = value; return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWLP_HWNDPARENT:
      // For a child the call changes nothing; SetParent is the way to move it. A handle that is
      // not valid clears the owner.
      if (!(w->style & WS_CHILD)) w->owner = wm::Valid(reinterpret_cast<HWND>(value));
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handler of WM_STYLECHANGING gets a pointer to this and may alter styleNew; what it
      // leaves there is what gets stored.
      struct STYLESTRUCT {
        DWORD styleOld, styleNew;
      } ss{DWORD(old), DWORD(value)};
      WPARAM which = WPARAM(index == GWL_STYLE ? -16 : -20);
      wm::Send(w, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
      if (!wm::Valid(w)) return old;
      if (index == GWL_STYLE) {
        // The visibility bit changes without messages, as on the platform.
        w->style = ss.styleNew;
      } else {
        w->exStyle = ss.styleNew;
      }
      wm::Send(w, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
      return old;
    }
  }
  if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return 0;
}

LONG GetWindowLong(HWND wnd, int index) { return LONG(GetWindowLongPtr(wnd, index)); }
LONG SetWindowLong(HWND wnd, int index, LONG value) {
  // Styles are bit masks: widening them as unsigned keeps a set top bit, as in WS_POPUP, from
  // spreading into the upper half.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return LONG(SetWindowLongPtr(wnd, index, LONG_PTR(DWORD(value))));
  return LONG(SetWindowLongPtr(wnd, index, value));
}

// Names are matched without regard to case, and setting an existing one replaces its handle. The
// handle is just stored; releasing what it stands for stays with the caller.
BOOL SetProp(HWND wnd, const char* name, HANDLE data) {
  HWND w = wm::Valid(wnd);
  if (!w || !name) return FALSE;
  for (auto& p : w->props)
    if (strcasecmp(p.first.c_str(), name) == 0) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(name, data);
  return TRUE;
}

HANDLE GetProp(HWND wnd, const char* name) {
  HWND w = wm::Valid(wnd);
  if (!w || !name) return nullptr;
  for (auto& p : w->props)
    if (strcasecmp(p.first.c_str(), name) == 0) return p.second;
  return nullptr;
}

HANDLE RemoveProp(HWND wnd, const char* name) {
  HWND w = wm::Valid(wnd);
  if (!w || !name) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (strcasecmp(it->first.c_str(), name) == 0) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

// Asks the window by message instead of reading w->text, so a procedure that keeps its text
// elsewhere can answer.
int GetWindowText(HWND wnd, char* buffer, int size) {
  if (!wm::Valid(wnd) || !buffer || size <= 0) return 0;
  return int(wm::Send(wnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND wnd) {
  if (!wm::Valid(wnd)) return 0;
  return int(wm::Send(wnd, WM_GETTEXTLENGTH, 0, 0));
}

String GetWindowTextString(HWND wnd) {
  int n = GetWindowTextLength(wnd);
  if (n <= 0) return String();
  // One place more for the terminator. The string is then cut to the count actually copied, which
  // may differ from the announced length as the two come from separate messages.
  String s(size_t(n) + 1, '\0');
  int got = GetWindowText(wnd, s.data(), n + 1);
  s.resize(size_t(std::max(got, 0)));
  return s;
}

BOOL SetWindowText(HWND wnd, const char* text) {
  if (!wm::Valid(wnd)) return FALSE;
  return wm::Send(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// ---- position, size, visibility ------------------------------------------------------------

BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND w = wm::Valid(wnd);
  if (!w || w->isDesktop) return FALSE;
  WINDOWPOS wp;
  wp.hwnd = w;
  wp.hwndInsertAfter = insertAfter;
  // SWP_NOMOVE and SWP_NOSIZE fill in the current values, so the steps below compare rectangles
  // and need not look at these flags again.
  wp.x = (flags & SWP_NOMOVE) ? w->rect.Left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.Top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->rect.Width() : cx;
  wp.cy = (flags & SWP_NOSIZE) ? w->rect.Height() : cy;
  wp.flags = flags;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // Showing what is visible or hiding what is hidden is dropped, so the steps below run for real
  // changes of visibility.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSENDCHANGING)) {
    wm::Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!wm::Valid(w)) return FALSE;
  }
  // Read back because the WM_WINDOWPOSCHANGING handler may have changed the flags, just as it may
  // have changed the position, size and order in wp.
  flags = wp.flags;
  RECT oldRect = w->rect;
  RECT newRect = RectOf(wp.x, wp.y, wp.cx, wp.cy);
  bool moved = newRect.Left != oldRect.Left || newRect.Top != oldRect.Top;
  bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  bool frame = (flags & SWP_FRAMECHANGED) != 0;
  bool show = (flags & SWP_SHOWWINDOW) != 0;
  bool hide = (flags & SWP_HIDEWINDOW) != 0;
  bool top = wm::IsTopLevel(w);

  if (sized || frame || moved) {
    RECT newClient = w->client;
    // The client rectangle is relative to the window, so a pure move keeps it; a new size or a
    // changed frame has to be asked for.
    if (sized || frame) {
      newClient = CalcClient(w, newRect, &wp);
      if (!wm::Valid(w)) return FALSE;
    }
    // A visible child leaves a hole at its old place that the parent has to repaint.
    if (wasVisible && !(flags & SWP_NOREDRAW) && !top) ExposeInParent(w, oldRect);
    w->rect = newRect;
    w->client = newClient;
  }
  if (!(flags & SWP_NOZORDER) && w->parent) {
    // A sibling handle that is no longer valid counts as HWND_TOP.
    HWND after = wp.hwndInsertAfter;
    if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST &&
        after != HWND_NOTOPMOST && !wm::Valid(after))
      after = HWND_TOP;
    PlaceInZOrder(w, after);
    if (top && (after == HWND_TOP || after == HWND_TOPMOST)) wm::RaiseNative(w);
  }
  if (show) w->style |= WS_VISIBLE;
  if (hide) {
    if (!top && !(flags & SWP_NOREDRAW)) ExposeInParent(w, w->rect);
    w->style &= ~WS_VISIBLE;
  }
  // Remembered because everShown is set at once, while the flags of the closing message depend on
  // it.
  bool firstShow = show && !w->everShown;
  if (show) w->everShown = true;

  if (top && !w->messageOnly) {
    if ((sized || frame) && w->surface) {
      // The pixels kept in both sizes stay; without memory for the new size the window has no
      // surface until it is drawn into again.
      RECT box = wm::SurfaceBox(w);
      auto fresh = std::make_unique<TSurface>();
      if (fresh->Resize(box.Width(), box.Height())) {
        // Going from 100x50 to 80x60 copies 80 pixels of 50 rows, at 4 bytes each. Rows are copied
        // one by one because the widths may differ.
        int cw = std::min(fresh->Width(), w->surface->Width());
        int ch = std::min(fresh->Height(), w->surface->Height());
        for (int yy = 0; yy < ch; ++yy) memcpy(fresh->Row(yy), w->surface->Row(yy), size_t(cw) * 4);
        w->surface = std::move(fresh);
      } else {
        w->surface.reset();
      }
      wm::SurfaceReplaced(w, false);
    }
    if (Backend()) {
      // The native window is made at the first showing, so a window that stays hidden has none.
      // Later moves and resizes are passed on to it.
      if (show && !w->hasNative) {
        TNativeWindowParams np;
        np.bounds = w->rect;
        np.title = w->text;
        np.framed = wm::HasCaption(w) || (w->style & WS_THICKFRAME);
        np.activates = wm::CanActivate(w);
        np.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        np.resizable = (w->style & WS_THICKFRAME) != 0;
        np.maximized = w->maximized;
        np.owner = wm::Valid(w->owner);
        np.modal = w->nativeModal = wm::IsModal(w);
        Backend()->CreateNativeWindow(w, np);
        w->hasNative = true;
      } else if (w->hasNative && (moved || sized)) {
        Backend()->SetNativeBounds(w, w->rect);
      }
    }
  }
  bool visibleNow = (w->style & WS_VISIBLE) != 0;
  // A moved child needs repainting because it is drawn into its top-level window's surface; a
  // moved top-level window takes its surface along.
  if (visibleNow && !(flags & SWP_NOREDRAW) && (show || sized || frame || (moved && !top))) {
    wm::EnsureSurface(wm::TopLevelOf(w));
    RECT all{0, 0, w->rect.Width(), w->rect.Height()};
    HRGN rgn = wm::RectRgn(all);
    wm::InvalidateWindowRegion(w, rgn, true, true, true);
    DeleteObject(rgn);
  }
  if (show && top && w->hasNative && Backend()) {
    // (A dialog shown again may be modal now, or no longer.)
    wm::TellNativeModality();
    Backend()->ShowNativeWindow(w, true, !(flags & SWP_NOACTIVATE) && wm::CanActivate(w));
  }
  if (hide && top && w->hasNative && Backend()) Backend()->ShowNativeWindow(w, false, false);

  // Activation runs handlers, so it comes after the native window is shown and the window is
  // checked again afterwards.
  if (show && top && !(flags & SWP_NOACTIVATE) && wm::CanActivate(w)) {
    wm::ActivateWindow(w, WA_ACTIVE);
    if (!wm::Valid(w)) return FALSE;
  }
  // SWP_DEFERERASE leaves out this immediate painting; the invalidation above still stands.
  if (show && !(flags & SWP_DEFERERASE)) {
    wm::PaintNcAndErase(w, true);
    if (!wm::Valid(w)) return FALSE;
  }
  if (hide) {
    wm::OnWindowHidden(w);
    if (!wm::Valid(w)) return FALSE;
  }
  if (top && (show || hide || moved)) wm::RecomposeScreen();
  if ((show || hide || moved || sized) && (visibleNow || hide)) wm::MarkMouseStale();
  // Reports what was really applied: the size, for instance, after RectOf turned negative values
  // into zero.
  wp.x = w->rect.Left;
  wp.y = w->rect.Top;
  wp.cx = w->rect.Width();
  wp.cy = w->rect.Height();
  wp.flags = flags;
  // The flags tell the receiver what changed. The first showing is reported as both moved and
  // sized, even if the rectangle is the same as at creation.
  if (!moved && !firstShow) wp.flags |= SWP_NOMOVE;
  if (!sized && !firstShow) wp.flags |= SWP_NOSIZE;
  if (firstShow) wp.flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
  wm::Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

namespace wm {

// Returns false if the window was destroyed while handling WM_SIZE, and callers then stop. Without
// tellBackend the state and the message change but the backend is not called.
bool SetMinimized(HWND w, bool minimized, bool tellBackend) {
  if (w->minimized == minimized) return true;
  w->minimized = minimized;
  if (tellBackend && w->hasNative && Backend()) Backend()->SetNativeMinimized(w, minimized);
  // A window coming back from minimized may still be maximized underneath, and WM_SIZE says so.
  const WPARAM kind = minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  Send(w, WM_SIZE, kind, MAKELPARAM(WORD(w->client.Width()), WORD(w->client.Height())));
  return Valid(w) != nullptr;
}

}  // namespace wm

// Returns whether the window was visible before, not whether the call worked. Minimizing,
// maximizing and restoring come first; a hidden window is shown at the end.
BOOL ShowWindow(HWND wnd, int cmd) {
  HWND w = wm::Valid(wnd);
  if (!w || w->isDesktop) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool top = wm::IsTopLevel(w);
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    wm::Send(w, WM_SHOWWINDOW, FALSE, 0);
    if (!wm::Valid(w)) return TRUE;
    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  bool activate = top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                  cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  if (cmd == SW_MAXIMIZE && top && !w->maximized) {
    // Fills the work area of its monitor; restoring brings back the bounds it had.
    if (!wm::SetMinimized(w, false)) return FALSE;
    // Saved before SetWindowPos overwrites the rectangle; restoring reads it back.
    w->restoreRect = w->rect;
    w->maximized = true;
    if (w->hasNative && Backend()) Backend()->SetNativeMaximized(w, true);
    MONITORINFO mi;
    RECT wa = GetMonitorInfo(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi) ? mi.rcWork : wm::WorkArea();
    SetWindowPos(w, nullptr, wa.Left, wa.Top, wa.Width(), wa.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (!wm::Valid(w)) return FALSE;
    if (wasVisible) wm::NcPaint(w);
  } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
    // Restore takes a minimized window back to where it was (maximized or not); then a
    // maximized one to its bounds from before.
    const bool unminimize = w->minimized;
    // Clears the flag, which is why its old value was saved just above.
    if (!wm::SetMinimized(w, false)) return FALSE;
    // For a window maximized and then minimized, SW_RESTORE brings back the maximized state and a
    // second SW_RESTORE the old bounds; SW_SHOWNORMAL does both at once.
    if (w->maximized && top && (cmd == SW_SHOWNORMAL || !unminimize)) {
      w->maximized = false;
      if (w->hasNative && Backend()) Backend()->SetNativeMaximized(w, false);
      const RECT r = w->restoreRect;
      SetWindowPos(w, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      if (!wm::Valid(w)) return FALSE;
      if (wasVisible) wm::NcPaint(w);
    }
  } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
    if (!wm::SetMinimized(w, true)) return FALSE;
  }
  // Already visible: nothing is left to show, at most the window is activated.
  if (wasVisible) {
    if (activate && wm::CanActivate(w)) SetActiveWindow(w);
    return TRUE;
  }
  wm::Send(w, WM_SHOWWINDOW, TRUE, 0);
  if (!wm::Valid(w)) return FALSE;
  UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
  // Showing without activation keeps the place in the order, and so does showing a child;
  // otherwise the window comes to the front.
  if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  if (!top) flags |= SWP_NOZORDER;
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, flags);
  return FALSE;
}

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(wnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND wnd) {
  return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND wnd, RECT* r) {
  HWND w = wnd ? wm::Valid(wnd) : nullptr;
  if (!w || !r) return FALSE;
  if (w->isDesktop) {
    *r = wm::ScreenRect();
    return TRUE;
  }
  // w->rect is relative to the parent for a child, so the corner is computed through the tree and
  // just the size is taken from it.
  POINT o = wm::WindowOriginScreen(w);
  *r = {o.X, o.Y, o.X + w->rect.Width(), o.Y + w->rect.Height()};
  return TRUE;
}

// The client area in its own coordinates, so left and top are 0; ClientToScreen gives the place on
// the screen.
BOOL GetClientRect(HWND wnd, RECT* r) {
  HWND w = wm::Valid(wnd);
  if (!w || !r) return FALSE;
  if (w->isDesktop) {
    RECT s = wm::ScreenRect();
    *r = {0, 0, s.Width(), s.Height()};
    return TRUE;
  }
  *r = {0, 0, w->client.Width(), w->client.Height()};
  return TRUE;
}

// Grows a wanted client rectangle to the window rectangle around it, with the same insets as
// FrameInsets.
BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL, DWORD exStyle) {
  if (!r) return FALSE;
  RECT in = wm::FrameInsets(style, exStyle, false);
  r->Left -= in.Left;
  r->Top -= in.Top;
  r->Right += in.Right;
  r->Bottom += in.Bottom;
  return TRUE;
}

BOOL ClientToScreen(HWND wnd, POINT* p) {
  HWND w = wm::Valid(wnd);
  if (!w || !p) return FALSE;
  POINT o = wm::ClientOriginScreen(w);
  p->X += o.X;
  p->Y += o.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND wnd, POINT* p) {
  HWND w = wm::Valid(wnd);
  if (!w || !p) return FALSE;
  POINT o = wm::ClientOriginScreen(w);
  p->X -= o.X;
  p->Y -= o.Y;
  return TRUE;
}

// Null on either side stands for the screen. From a client area at (100, 80) to one at (30, 20)
// the shift is (70, 60), so the point (5, 5) becomes (75, 65). The shift is also returned, packed
// into two 16-bit halves.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    HWND f = wm::Valid(from);
    if (!f) return 0;
    a = wm::ClientOriginScreen(f);
  }
  if (to) {
    HWND t = wm::Valid(to);
    if (!t) return 0;
    b = wm::ClientOriginScreen(t);
  }
  int dx = a.X - b.X, dy = a.Y - b.Y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].X += dx;
    points[i].Y += dy;
  }
  return int(MAKELONG(WORD(dx), WORD(dy)));
}

namespace {
// The caller has to make sure that w is valid. A window region counts from the window's corner, so
// the point is shifted before the test.
bool ContainsScreenPoint(HWND w, POINT screen) {
  RECT r;
  GetWindowRect(w, &r);
  if (!r.Contains(screen)) return false;
  if (w->windowRgn) return PtInRegion(w->windowRgn, screen.X - r.Left, screen.Y - r.Top) != 0;
  return true;
}

// Finds the deepest window at the point that accepts it. Children are tried in front-to-back order
// and only inside the client area; a point on the frame goes straight to w.
HWND HitDeep(HWND w, POINT screen, LRESULT* hit) {
  POINT co = wm::ClientOriginScreen(w);
  RECT client{co.X, co.Y, co.X + w->client.Width(), co.Y + w->client.Height()};
  if (client.Contains(screen)) {
    // A copy, because WM_NCHITTEST handlers may change the tree during the walk.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
      if (!wm::Valid(c) || !(c->style & WS_VISIBLE) || !ContainsScreenPoint(c, screen)) continue;
      if (c->style & WS_DISABLED) break;  // a disabled child leaves the point to its parent
      HWND r = HitDeep(c, screen, hit);
      if (r) return r;
    }
  }
  if (!wm::Valid(w)) return nullptr;
  LRESULT h = wm::Send(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(screen.X), WORD(screen.Y)));
  // Null sends the search on to the next window behind; if no sibling takes the point, the parent
  // is asked.
  if (h == HTTRANSPARENT) return nullptr;
  if (hit) *hit = h;
  return wm::Valid(w);
}
}  // namespace

namespace wm {
HWND HitTestScreen(POINT screen, LRESULT* hit) {
  // Stays like this if no window accepts the point; otherwise the accepting window's answer
  // replaces it.
  if (hit) *hit = HTNOWHERE;
  std::vector<HWND> tops = Desktop()->children;
  for (HWND t : tops) {
    if (!Valid(t) || !(t->style & WS_VISIBLE) || !ContainsScreenPoint(t, screen)) continue;
    HWND r = HitDeep(t, screen, hit);
    if (r) return r;
  }
  return nullptr;
}
}  // namespace wm

HWND WindowFromPoint(POINT screen) { return wm::HitTestScreen(screen, nullptr); }

// Looks one level deep and sends no messages, unlike WindowFromPoint. A point outside the client
// area gives null, one that hits no child gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags) {
  HWND p = wm::Valid(parent);
  if (!p) return nullptr;
  RECT cr{0, 0, p->client.Width(), p->client.Height()};
  if (!cr.Contains(client)) return nullptr;
  for (HWND c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (c->rect.Contains(client)) return c;
  }
  return p;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
  return ChildWindowFromPointEx(parent, client, CWP_ALL);
}

int SetWindowRgn(HWND wnd, HRGN rgn, BOOL redraw) {
  HWND w = wm::Valid(wnd);
  if (!w) return 0;
  if (w->windowRgn) DeleteObject(w->windowRgn);
  // The window owns the region from here on and deletes it when it is replaced or the window is
  // freed, so the caller must not delete it. Null removes the shape.
  w->windowRgn = rgn;
  if (redraw && (w->style & WS_VISIBLE)) {
    if (!wm::IsTopLevel(w)) ExposeInParent(w, w->rect);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return 1;
}

int GetWindowRgn(HWND wnd, HRGN rgn) {
  HWND w = wm::Valid(wnd);
  if (!w || !w->windowRgn || !rgn) return ERROR;
  // Copies into the caller's region, so the window's own handle is not given away.
  return CombineRgn(rgn, w->windowRgn, nullptr, RGN_COPY);
}

HWND AllocateHWnd(TWindowHandler handler) {
  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, "KorvanUtilWindow", "", WS_POPUP, 0, 0, 0, 0,
                          nullptr, nullptr, nullptr, nullptr);
  // Set after creation, so the messages sent by CreateWindowEx do not reach the handler.
  if (w) w->handler = std::move(handler);
  return w;
}

void DeallocateHWnd(HWND wnd) {
  HWND w = wm::Valid(wnd);
  if (!w) return;
  // Cleared first, so the messages of the destruction no longer reach the handler.
  w->handler = nullptr;
  DestroyWindow(w);
}

}  // namespace korvan
