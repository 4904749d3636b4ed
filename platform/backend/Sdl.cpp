#include "backend/Sdl.h"
#include "backend/internal/XErrors.h"
#include "backend/internal/XWindowManager.h"

#include <SDL2/SDL.h>
#include <memory>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/System.h"
#include "user/WinInternal.h"

namespace korvan {

namespace {

int VirtualKeyOf(const SDL_Keysym& k) {
  SDL_Scancode s = k.scancode;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  if (s == SDL_SCANCODE_0) return '0';
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return VK_F1 + (s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursorOf(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

struct TSdlBackend::TImpl {
  std::map<Uint32, HWND> byId;
  std::map<HWND, SDL_Window*> windows;
  std::map<unsigned long, HWND> byXWindow;  // each window's X window (X11)
  // Windows whose X window another client destroyed. SDL is not called for them any more (it
  // would wait for an event about the window: its showing, say) until the window manager lets
  // go of them.
  std::set<HWND> gone;
  // Of those, the windows already gone when the library made them (another client destroyed
  // the X window between the library's requests): the library filled their data from the
  // display's error answers (their visual among them, which drawing into them reads). The
  // window manager is told when it shows them.
  std::set<HWND> goneAtMaking;
  // The active window was gone: the keyboard it held went nowhere, and goes to the window
  // activated next.
  bool keyboardAdrift = false;
  // A popup holds the keyboard: the program grabs the whole of it, so that a window manager's own
  // keys come to the program. Through the window that has the keyboard, else the active one.
  // SDL lets go of any keyboard grab whenever it updates a window's grabs (while it reads the
  // display's events: a focus change, the pointer entering a window, a press or a release; and
  // when the mouse is captured or let go), so the grab is taken again after each reading while
  // the hold lasts (taken again through the same window, it changes nothing). Only while the
  // program is active: once another program has the keyboard (it was clicked, or took the
  // keyboard, or the window manager gave it), the keys are that program's and the window
  // manager's, whatever the program still has open.
  bool keyboardHeld = false;
  bool keyboardGrabbed = false;  // a grab taken, not let go of since
  void GrabKeyboard() {
    if (!keyboardHeld) return;
    if (!GetActiveWindow()) {
      UngrabKeyboard();
      return;
    }
    SDL_Window* through = SDL_GetKeyboardFocus();
    if (!through) through = Live(GetActiveWindow());
    if (through && GrabXKeyboard(through)) keyboardGrabbed = true;
  }
  void UngrabKeyboard() {
    if (!keyboardGrabbed) return;
    keyboardGrabbed = false;
    for (auto& w : windows)
      if (!gone.count(w.first)) {
        UngrabXKeyboard(w.second);
        break;
      }
  }
  // The windows the window system is told are modal (while shown; marked before each showing).
  std::set<HWND> modal;
  Uint8 sysWmEventsBefore = SDL_DISABLE;  // whether SDL reported the window system's events before
  // Where each window is: set when we move it (the window system does not report moves
  // that the program made) and when the window system reports a move of its own.
  std::map<HWND, POINT> knownPos;
  std::map<HWND, SIZE> knownSize;  // likewise, its size
  // Whether a window manager runs that moves, sizes and maximizes windows on request (then it
  // does so for the program: caption drags, frame sizing, maximize and restore), and the
  // windows it shows maximized.
  bool managed = false;
  std::map<HWND, bool> shownMaximized;  // (only true values)
  // Windows the program showed that the display has not mapped yet, with when the map was last
  // asked for. A window manager that starts while a window is mapped may read the request while
  // it starts and act on it only when its next request comes, which may be never: the map is
  // asked for again until the display maps the window (MapAgainWhenUnmapped).
  std::map<HWND, Uint64> awaitingMap;
  static constexpr Uint64 kMapAgainMs = 250;
  // Asks again for the map of each window shown that is not mapped yet, once its last request is
  // kMapAgainMs old; forgets the windows mapped meanwhile.
  void MapAgainWhenUnmapped() {
    const Uint64 now = SDL_GetTicks64();
    for (auto it = awaitingMap.begin(); it != awaitingMap.end();) {
      SDL_Window* window = Live(it->first);
      if (!window || XWindowMapped(window)) {
        it = awaitingMap.erase(it);
        continue;
      }
      if (now - it->second >= kMapAgainMs) {
        MapXWindowAgain(window);
        it->second = now;
      }
      ++it;
    }
  }
  // How long a wait may last before the next request for a map is due (-1: no limit).
  int WaitBeforeMapAgain(int timeoutMs) const {
    if (awaitingMap.empty()) return timeoutMs;
    Uint64 due = ~Uint64(0);
    for (const auto& [w, asked] : awaitingMap) due = std::min(due, asked + kMapAgainMs);
    const Uint64 now = SDL_GetTicks64();
    const int slice = due > now ? int(due - now) : 0;
    return timeoutMs < 0 ? slice : std::min(timeoutMs, slice);
  }
  std::map<HCURSOR, SDL_Cursor*> cursors;
  // The window surface each window was last presented into: SDL makes a new, blank one
  // after a resize, which then needs the whole store, not only the changed part.
  std::map<HWND, SDL_Surface*> lastSurface;
  bool pendingDeactivate = false;
  // A window that the window manager gave the keyboard for a click on it (the press comes
  // next): the press activates it, as a click does without a window manager (the window
  // clicked decides, and what closes on the activation sees the press that causes it); then
  // it is activated if the press did not.
  Uint32 activatedForPress = 0;
  // What the backend set in SDL and in Xlib, put back when it goes (see TSdlBackend()).
  std::vector<std::pair<const char*, const char*>> hintsSet;  // name, value
  bool errorFilter = false;
  bool textInputBefore = false;
  Uint8 dropFilesBefore = SDL_ENABLE;

  // Sets a hint the backend needs where neither the program nor the environment set it.
  void NeedHint(const char* name, const char* value) {
    if (SDL_GetHint(name) != nullptr || !SDL_SetHint(name, value)) return;
    hintsSet.emplace_back(name, value);
  }
  // Unsets the hints set by NeedHint that still hold the backend's value.
  void ResetHints() {
    for (const auto& [name, value] : hintsSet) {
      const char* now = SDL_GetHint(name);
      if (now != nullptr && std::string_view(now) == value) SDL_ResetHint(name);
    }
    hintsSet.clear();
  }

  HWND WindowOf(Uint32 id) {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : wm::Valid(it->second);
  }
  // Destroys SDL's window of a window. SDL hides it first, and for a window gone that SDL takes
  // for shown it would wait for a report of its unmapping that came already.
  void DestroySdlWindow(HWND w, SDL_Window* window) {
    ForgetProgramWindow(window);
    if (gone.count(w) && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) QueueUnmapOfGoneWindow(window);
    SDL_DestroyWindow(window);
  }
  // SDL's window of a window whose X window is there (as far as is known); null otherwise.
  SDL_Window* Live(HWND w) {
    auto it = windows.find(w);
    return it == windows.end() || gone.count(w) ? nullptr : it->second;
  }
  // Tells the window manager, once, that the window's X window is gone: it lets go of the
  // native window (maybe at once: `w` must not be used after this) and closes the window.
  void WindowGone(HWND w) {
    if (!gone.insert(w).second && !goneAtMaking.erase(w)) return;
    if (GetActiveWindow() == w) keyboardAdrift = true;
    InputNativeDestroyed(w);
  }
  // Whether the window's X window is gone, asking the display: before a call for which SDL
  // waits for an event about the window. Told to the window manager as WindowGone does.
  bool FoundGone(HWND w, SDL_Window* window) {
    if (XWindowExists(window)) return false;
    WindowGone(w);
    return true;
  }
  // A point of an event: window coordinates plus where the window was when the event
  // happened (the window may have moved since, while being dragged by its caption).
  POINT ScreenPoint(Uint32 id, int x, int y) {
    HWND w = WindowOf(id);
    auto it = w ? knownPos.find(w) : knownPos.end();
    if (it == knownPos.end()) {
      int gx, gy;
      SDL_GetGlobalMouseState(&gx, &gy);
      return {gx, gy};
    }
    return {it->second.X + x, it->second.Y + y};
  }
  // A move reported by the window system (a window manager placing or moving a window).
  void Moved(HWND w, POINT p) {
    auto it = knownPos.find(w);
    if (it != knownPos.end() && it->second == p) return;
    knownPos[w] = p;
    InputNativeMoved(w, p);
  }
  // Whether the X keyboard is with one of the program's windows or with none (not with another
  // program's), as the display has it now.
  bool KeyboardOursOrNowhere(Uint32 id) {
    const unsigned long to = XKeyboardWindow(SDL_GetWindowFromID(id));
    return !to || byXWindow.count(to);
  }
  // Gives the keyboard to the active window (other than `lost`): without a window manager a
  // keyboard that a drop-down, a hidden or a destroyed window held goes nowhere.
  void KeyboardBackToActive(HWND lost) {
    HWND active = GetActiveWindow();
    if (SDL_Window* window = active && active != lost ? Live(active) : nullptr) SDL_SetWindowInputFocus(window);
  }
  Uint32 lastMotionWindow = 0;  // the window of the last motion reported
  POINT lastMotionPoint{0, 0};  // where it put the pointer, in that window's coordinates
  POINT lastMotionOrigin{0, 0};  // where that window was then
  POINT Origin(Uint32 id) {
    HWND w = WindowOf(id);
    auto it = w ? knownPos.find(w) : knownPos.end();
    return it == knownPos.end() ? POINT{0, 0} : it->second;
  }
  void TakeMotion(Uint32 id, POINT at) {
    lastMotionWindow = id;
    lastMotionPoint = at;
    lastMotionOrigin = Origin(id);
    InputMouseMove(ScreenPoint(id, at.X, at.Y));
  }
  // Where a press or the wheel acts: where the last motion left the pointer (the event's own
  // coordinates are stale once the window moved, dragged by its caption). But the motion of
  // the pointer coming back into a window that SDL still holds the pointer for (one that shrank
  // away from it while a button was down) is not reported: in a window that the pointer is not
  // known to be over the input comes at the event's own place. Nor is the pointer coming to the
  // same point of a window that moved since its last motion there (maximized or restored under
  // it, say: nothing changed in the window's coordinates, the event comes with the old ones
  // too): the display tells where it is.
  POINT PointerOfInput(Uint32 id, POINT inWindow) {
    POINT p;
    GetCursorPos(&p);
    HWND w = WindowOf(id);
    RECT r;
    if (w && GetWindowRect(w, &r) && !PtInRect(&r, p)) {
      p = ScreenPoint(id, inWindow.X, inWindow.Y);
      InputMouseMove(p);
    } else if (w && id == lastMotionWindow && Origin(id) != lastMotionOrigin) {
      int gx, gy;
      SDL_GetGlobalMouseState(&gx, &gy);
      const POINT origin = Origin(id);
      TakeMotion(id, {gx - origin.X, gy - origin.Y});
      GetCursorPos(&p);
    }
    return p;
  }
  // Whether a point of a window lies on its outermost pixels (where motions are clamped).
  bool OnEdge(Uint32 id, POINT p) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return p.X <= 0 || p.Y <= 0 || p.X >= w - 1 || p.Y >= h - 1;
  }
  // Whether a press of a mouse button on the window waits among SDL2's events.
  static bool PressWaits(Uint32 windowId) {
    SDL_Event waiting[16];
    const int n = SDL_PeepEvents(waiting, 16, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN);
    for (int i = 0; i < n; ++i)
      if (waiting[i].button.windowID == windowId) return true;
    return false;
  }
  void ActivateForPress() {
    const Uint32 id = activatedForPress;
    activatedForPress = 0;
    HWND w = id ? WindowOf(id) : nullptr;
    if (w && !gone.count(w)) InputNativeActivate(w);
  }
  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
        // A motion without relative movement within the window of the last motion is that
        // window moving under a still pointer (dragged by its caption, in coordinates of the
        // old place) or a grab starting or ending: not a move. In another window it is the
        // pointer entering there (the first report in a window comes without movement), at
        // the point it reports, so a click right after lands where aimed. (The window
        // system's screen position of the pointer may lag behind its motions.)
        if (e.motion.xrel == 0 && e.motion.yrel == 0) {
          if (e.motion.windowID == lastMotionWindow) break;
          TakeMotion(e.motion.windowID, {e.motion.x, e.motion.y});
          break;
        }
        {
          // A motion past the edge of the window that has the pointer (on its way to
          // something not ours) comes clamped to that edge; its movement is not clamped.
          POINT at{e.motion.x, e.motion.y};
          if (e.motion.windowID == lastMotionWindow && OnEdge(e.motion.windowID, at))
            at = {lastMotionPoint.X + e.motion.xrel, lastMotionPoint.Y + e.motion.yrel};
          TakeMotion(e.motion.windowID, at);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? kMouseLeft
                : e.button.button == SDL_BUTTON_RIGHT ? kMouseRight
                : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle : -1;
        if (b < 0) break;
        POINT p;
        GetCursorPos(&p);
        if (e.type == SDL_MOUSEBUTTONDOWN) p = PointerOfInput(e.button.windowID, {e.button.x, e.button.y});
        InputMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p);
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == activatedForPress) ActivateForPress();
        break;
      }
      case SDL_MOUSEWHEEL: {
        // The wheel acts under the pointer, as a press would.
        const POINT p = PointerOfInput(e.wheel.windowID, {e.wheel.mouseX, e.wheel.mouseY});
        int dy = e.wheel.y, dx = e.wheel.x;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy, dx = -dx;
        if (dy) InputMouseWheel(dy * WHEEL_DELTA, p, false);
        if (dx) InputMouseWheel(dx * WHEEL_DELTA, p, true);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int vk = VirtualKeyOf(e.key.keysym);
        if (vk) InputKey(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
      }
      case SDL_TEXTINPUT:
        InputText(e.text.text);
        break;
      case SDL_TEXTEDITING:
        // The input method's text being composed (empty once it is committed or dropped).
        InputComposition(e.edit.text);
        break;
      case SDL_SYSWMEVENT: {
        // Another client destroyed a window (the program's own destroying comes after the
        // window left the list).
        auto destroyed = byXWindow.find(DestroyedXWindow(e.syswm.msg));
        if (destroyed != byXWindow.end() && wm::Valid(destroyed->second)) WindowGone(destroyed->second);
        auto mapped = byXWindow.find(MappedXWindow(e.syswm.msg));
        if (mapped != byXWindow.end()) awaitingMap.erase(mapped->second);
        break;
      }
      case SDL_WINDOWEVENT: {
        HWND w = WindowOf(e.window.windowID);
        if (!w || gone.count(w)) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: InputNativeClose(w); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            pendingDeactivate = false;
            if (!wm::CanActivate(w) || !(w->style & WS_VISIBLE)) {
              // A window that must not activate, or one hidden since (the report came late), hands
              // the keyboard back to the active one; one disabled behind a modal window first has
              // the modal window activated. (Not when another program took the keyboard since.)
              InputNativeActivate(w);
              if (KeyboardOursOrNowhere(e.window.windowID)) KeyboardBackToActive(nullptr);
              break;
            }
            ActivateForPress();  // another window's, still waiting for its press
            if (PressWaits(e.window.windowID)) {
              activatedForPress = e.window.windowID;
              break;
            }
            InputNativeActivate(w);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!wm::CanActivate(w) || !(w->style & WS_VISIBLE)) {
              // A drop-down or a window just hidden lost the keyboard. Gone nowhere (without a
              // window manager), it goes back to the active window, which stays active; taken by
              // another program (clicked, or taking it itself), it stays there and the program
              // is no longer active, as when its active window loses it.
              if (KeyboardOursOrNowhere(e.window.windowID)) KeyboardBackToActive(w);
              else pendingDeactivate = true;
              break;
            }
            pendingDeactivate = true;
            break;
          // The window system may have dropped what was shown before the window was
          // mapped or while it was covered or minimised: show the whole store again.
          case SDL_WINDOWEVENT_SHOWN:
            // Mapped after the program hid it: a window manager maps a window when it gets to
            // it, and SDL2's hiding before that unmapped nothing (it unmaps only a window mapped
            // by then), so the window would stay on the screen; or the display's report of an
            // earlier showing, read after the hiding, made SDL2 take the window for shown, and
            // the next showing would map nothing. Hidden again, for the display and for SDL2
            // (unless another client destroyed it: SDL2 would wait for its unmapping for good).
            if (!(w->style & WS_VISIBLE)) {
              SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
              if (!FoundGone(w, window)) SDL_HideWindow(window);
              break;
            }
            // Mapped again by another client (without a window manager, which would give it the
            // keyboard): a window that can be active takes back the keyboard that went nowhere
            // when it was unmapped, and so becomes active again.
            if (!managed && wm::CanActivate(w) && !GetActiveWindow() && !XKeyboardWindow(SDL_GetWindowFromID(e.window.windowID)))
              SDL_SetWindowInputFocus(SDL_GetWindowFromID(e.window.windowID));
            InputNativeExposed(w);
            break;
          case SDL_WINDOWEVENT_EXPOSED: InputNativeExposed(w); break;
          // A window manager (its task bar, say) minimized a window or brought it back.
          // (SDL takes every unmapping for one: a window destroyed by another client is
          // unmapped first, and nothing is minimized then. Nor is a window shown and not mapped
          // yet: SDL2 takes a window for hidden when it reads a change of its state,
          // _NET_WM_STATE, before the window manager maps it.)
          case SDL_WINDOWEVENT_MINIMIZED:
            if (awaitingMap.count(w)) break;
            if (!FoundGone(w, SDL_GetWindowFromID(e.window.windowID))) InputNativeMinimized(w, true);
            break;
          // Maximized or restored by the window manager (its own keys, or as the program
          // asked): what it shows is the truth, read from the window (SDL2's restored also
          // stands for a window coming back from being minimized).
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (managed && ShownMaximized(SDL_GetWindowFromID(e.window.windowID))) {
              shownMaximized[w] = true;
              InputNativeMaximized(w, true);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
            InputNativeMinimized(w, false);
            if (wm::Valid(w) && shownMaximized.count(w) && !ShownMaximized(SDL_GetWindowFromID(e.window.windowID))) {
              shownMaximized.erase(w);
              InputNativeMaximized(w, false);
            }
            if (wm::Valid(w)) InputNativeExposed(w);
            break;
          case SDL_WINDOWEVENT_MOVED: Moved(w, {e.window.data1, e.window.data2}); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sized by a window manager, the window may have moved too, unreported (before the
            // size is known: the move must not send the old size back).
            if (managed) {
              POINT at;
              if (ScreenPosition(SDL_GetWindowFromID(e.window.windowID), at)) Moved(w, at);
              if (!wm::Valid(w)) break;
            }
            // A new size means a new, blank window surface.
            knownSize[w] = {e.window.data1, e.window.data2};
            InputNativeResized(w, {e.window.data1, e.window.data2});
            if (wm::Valid(w)) InputNativeExposed(w);
            break;
          case SDL_WINDOWEVENT_LEAVE: {
            // The mouse went to something that is not ours: tracking hears it as a move away.
            // The window system's screen position of the pointer may lag behind its motions:
            // a position already outside the window left is kept.
            int gx, gy;
            SDL_GetGlobalMouseState(&gx, &gy);
            POINT p{gx, gy}, known{0, 0};
            RECT left{};
            if (GetWindowRect(w, &left) && GetCursorPos(&known) && !PtInRect(&left, known)) p = known;
            InputMouseMove(p);
            break;
          }
        }
        break;
      }
      case SDL_DISPLAYEVENT:
        InputDisplayChanged();
        break;
    }
  }
  void Drain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    GrabKeyboard();
    ActivateForPress();
    // Losing the focus to another window of ours comes as lost-then-gained; only a loss
    // without a gain means that another program became active.
    if (pendingDeactivate) {
      pendingDeactivate = false;
      InputNativeActivate(nullptr);
    }
  }
};

// The backend is a guest in the program's SDL: it starts the subsystems it uses (video and
// events; SDL counts each start) and quits those it started, no others; it sets the hints it
// needs only where the program (or the environment) set none, and unsets them when it goes; the
// text input and dropped-file events it changes go back as they were.
TSdlBackend::TSdlBackend() : impl_(std::make_unique<TImpl>()) {
  // Windows show their pixels without a compositor's detour, and a click that activates one
  // reaches it too.
  impl_->NeedHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  impl_->NeedHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Termination signals end the program as usual; closing windows is the program's business.
  impl_->NeedHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  impl_->NeedHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Before the video starts (XErrors.cpp tells why); without effect for other drivers.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    IgnoreErrorsAboutGoneWindows();
    impl_->errorFilter = true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const String error = SDL_GetError();
    if (impl_->errorFilter) PutBackXErrorHandler();
    impl_->ResetHints();
    throw EOSError("Cannot open the display: " + error);
  }
  // On X11 a window shows its pixels through the X server itself. Through an OpenGL texture
  // instead, SDL replaces a window's X window by a new one on its first present: input that
  // the X server delivered to the first one meanwhile (a click on a hint that just appeared)
  // is dropped, and an event SDL sends to wake a wait may meet a window gone.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
    impl_->NeedHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  impl_->textInputBefore = SDL_IsTextInputActive();
  SDL_StartTextInput();
  impl_->dropFilesBefore = SDL_EventState(SDL_DROPFILE, SDL_QUERY);
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  // The window system's own events: a window destroyed by another client is seen in them.
  impl_->sysWmEventsBefore = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Before the first window (internal/XWindowManager.h tells why).
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") NameNoFrameHint();
  // Typed characters come as text events of their own.
  wm::SetSynthesizeCharsFromKeys(false);
}

TSdlBackend::~TSdlBackend() {
  if (Backend() == this) SetBackend(nullptr);
  for (auto& c : impl_->cursors) SDL_FreeCursor(c.second);
  for (auto& w : impl_->windows) impl_->DestroySdlWindow(w.first, w.second);
  if (!impl_->textInputBefore) SDL_StopTextInput();
  SDL_EventState(SDL_DROPFILE, impl_->dropFilesBefore);
  SDL_EventState(SDL_SYSWMEVENT, impl_->sysWmEventsBefore);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // After SDL's quit: SDL closes its connections to the display while it quits, and reads the
  // errors they hold then.
  if (impl_->errorFilter) PutBackXErrorHandler();
  impl_->ResetHints();
  wm::SetSynthesizeCharsFromKeys(true);
}

void TSdlBackend::CreateNativeWindow(HWND wnd, const TNativeWindowParams& p) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (!p.activates) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
  if (p.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // The frame is drawn by the program; a window manager only learns what the window can do.
  // Without this its size is fixed for the window manager (which then offers neither Resize
  // nor Maximize).
  if (p.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* win = SDL_CreateWindow(p.title.c_str(), p.bounds.Left, p.bounds.Top,
                                     std::max(p.bounds.Width(), 1), std::max(p.bounds.Height(), 1), flags);
  if (!win) return;
  // Not smaller than the sizing frame allows (nor than the window is: SDL would grow it).
  if (p.resizable)
    SDL_SetWindowMinimumSize(win, std::max(1, std::min(p.bounds.Width(), GetSystemMetrics(SM_CXMINTRACK))),
                             std::max(1, std::min(p.bounds.Height(), GetSystemMetrics(SM_CYMINTRACK))));
  impl_->windows[wnd] = win;
  impl_->byId[SDL_GetWindowID(win)] = wnd;
  if (const unsigned long x = XWindowOf(win)) impl_->byXWindow[x] = wnd;
  NoteProgramWindow(win);
  if (!XWindowExists(win)) {
    impl_->gone.insert(wnd);
    impl_->goneAtMaking.insert(wnd);
    return;
  }
  auto owner = p.owner ? impl_->windows.find(p.owner) : impl_->windows.end();
  if (owner != impl_->windows.end()) SetXTransientFor(win, owner->second);
  if (p.modal) impl_->modal.insert(wnd);
  impl_->knownPos[wnd] = {p.bounds.Left, p.bounds.Top};
  impl_->knownSize[wnd] = {std::max(p.bounds.Width(), 1), std::max(p.bounds.Height(), 1)};
  impl_->managed = WindowManagerRuns(win);
  if (p.maximized && impl_->managed) SetNativeMaximized(wnd, true);
}

void TSdlBackend::DestroyNativeWindow(HWND wnd) {
  auto it = impl_->windows.find(wnd);
  if (it == impl_->windows.end()) return;
  impl_->byId.erase(SDL_GetWindowID(it->second));
  impl_->byXWindow.erase(XWindowOf(it->second));
  // A closed dialog that held the keyboard: its focus-lost report comes after the window is
  // gone and names no window of ours, so the keyboard is handed back here.
  const bool hadKeyboard = SDL_GetKeyboardFocus() == it->second;
  impl_->DestroySdlWindow(wnd, it->second);
  impl_->windows.erase(it);
  impl_->knownPos.erase(wnd);
  impl_->knownSize.erase(wnd);
  impl_->shownMaximized.erase(wnd);
  impl_->lastSurface.erase(wnd);
  impl_->gone.erase(wnd);
  impl_->goneAtMaking.erase(wnd);
  impl_->modal.erase(wnd);
  impl_->awaitingMap.erase(wnd);
  if (hadKeyboard) impl_->KeyboardBackToActive(wnd);
}

void TSdlBackend::SetNativeBounds(HWND wnd, const RECT& b) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win) return;
  // Compared with where the window is known to be (as set, or as the window system reported
  // it): a move and a size reported together come one after the other, and the first one must
  // not send the other part back as it was.
  POINT& pos = impl_->knownPos[wnd];
  SIZE& size = impl_->knownSize[wnd];
  const POINT newPos{b.Left, b.Top};
  const SIZE newSize{std::max(b.Width(), 1), std::max(b.Height(), 1)};
  // A window manager places the windows it maximizes.
  const bool placed = impl_->managed && wm::Valid(wnd) && wnd->maximized;
  if (!placed && pos != newPos) SDL_SetWindowPosition(win, newPos.X, newPos.Y);
  if (!placed && (size.cx != newSize.cx || size.cy != newSize.cy))
    SDL_SetWindowSize(win, newSize.cx, newSize.cy);
  pos = newPos;
  size = newSize;
}

void TSdlBackend::ShowNativeWindow(HWND wnd, bool show, bool activate) {
  if (show && impl_->goneAtMaking.count(wnd)) {
    impl_->WindowGone(wnd);
    return;
  }
  SDL_Window* win = impl_->Live(wnd);
  if (!win) return;
  if (show) {
    // SDL waits for the window to be mapped, which a window gone never is: a window known gone
    // is not shown, and SDL finds the report it waits for in front (a window destroyed from
    // now on would make it wait for good).
    const bool mapping = !(SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN);
    if (mapping) {
      if (impl_->FoundGone(wnd, win)) return;
      // (A window manager reads the state when it maps the window.)
      SetXModal(win, impl_->modal.count(wnd) != 0);
      QueueMapOfWindow(win);
    }
    // For this window only: the program's own setting (or none) goes back at once.
    const char* programs = SDL_GetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN);
    const String before = programs ? programs : "";
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, activate ? "0" : "1");
    SDL_ShowWindow(win);
    if (programs)
      SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, before.c_str());
    else
      SDL_ResetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN);
    if (activate) SDL_RaiseWindow(win);
    if (mapping && !XWindowMapped(win)) impl_->awaitingMap[wnd] = SDL_GetTicks64();
  } else {
    impl_->awaitingMap.erase(wnd);
    SDL_HideWindow(win);
  }
}

void TSdlBackend::SetNativeTitle(HWND wnd, const String& title) {
  if (SDL_Window* win = impl_->Live(wnd)) SDL_SetWindowTitle(win, title.c_str());
}

void TSdlBackend::RaiseNativeWindow(HWND wnd) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win || !wm::Valid(wnd)) return;
  SDL_SetWindowAlwaysOnTop(win, (wnd->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
  // Raising through SDL also activates, which a popup that must not activate cannot have.
  if ((SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN) && wm::CanActivate(wnd)) {
    SDL_RaiseWindow(win);
    // The window activated takes the keyboard where no window manager gives it (after another
    // client took it away, say, the click that activates the window does not bring it back),
    // and a keyboard adrift: not a window raised before that.
    if (GetActiveWindow() == wnd) {
      if ((impl_->keyboardAdrift || !impl_->managed) && SDL_GetKeyboardFocus() != win) SDL_SetWindowInputFocus(win);
      impl_->keyboardAdrift = false;
    }
  }
}

void TSdlBackend::StackNativeWindowInFront(HWND wnd) {
  if (SDL_Window* win = impl_->Live(wnd)) RaiseXWindow(win);
}

void TSdlBackend::SetNativeMinimized(HWND wnd, bool minimized) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win) return;
  if (minimized) {
    impl_->awaitingMap.erase(wnd);
    SDL_MinimizeWindow(win);
  } else if (impl_->FoundGone(wnd, win)) {
    // (SDL waits for the window to be mapped again.)
  } else if (impl_->managed && wm::Valid(wnd) && wnd->maximized) {
    // Restoring would also take the window manager's maximized state away: shown again only.
    if (SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED) QueueMapOfWindow(win);
    SDL_ShowWindow(win);
    SDL_RaiseWindow(win);
  } else {
    if (SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED) QueueMapOfWindow(win);
    SDL_RestoreWindow(win);
  }
}

void TSdlBackend::SetNativeMaximized(HWND wnd, bool maximized) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win) return;
  // Without a window manager the program's own bounds are all there is.
  impl_->managed = WindowManagerRuns(win);
  if (!impl_->managed || AskToMaximize(win, maximized)) return;
  // Not shown yet: the window manager takes the state when it shows the window.
  if (maximized) {
    SDL_MaximizeWindow(win);
    impl_->shownMaximized[wnd] = true;
  } else if (!impl_->FoundGone(wnd, win)) {  // (SDL waits for the window to be mapped again)
    SDL_RestoreWindow(win);
    impl_->shownMaximized.erase(wnd);
  }
}

bool TSdlBackend::NativeMovesAndSizes(HWND wnd) {
  SDL_Window* win = impl_->Live(wnd);
  if (win) impl_->managed = WindowManagerRuns(win);
  return win && impl_->managed;
}

bool TSdlBackend::BeginNativeMoveSize(HWND wnd, LRESULT hit, POINT screen) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win) return false;
  return AskToMoveOrSize(win, hit, screen);
}

void TSdlBackend::Present(HWND wnd, const TSurface& pixels, const RECT& source, const RECT& dirty) {
  SDL_Window* win = impl_->Live(wnd);
  if (!win || source.IsEmpty()) return;
  SDL_Surface* target = SDL_GetWindowSurface(win);
  if (!target) return;
  const uint32_t* origin = pixels.Row(source.Top) + source.Left;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(origin), source.Width(),
                                                        source.Height(), 32, pixels.Stride() * 4,
                                                        SDL_PIXELFORMAT_RGB888);
  if (!src) return;
  SDL_Rect r{dirty.Left, dirty.Top, dirty.Width(), dirty.Height()};
  SDL_Surface*& last = impl_->lastSurface[wnd];
  if (last != target) {
    last = target;
    r = SDL_Rect{0, 0, source.Width(), source.Height()};
  }
  SDL_Rect d = r;
  SDL_BlitSurface(src, &r, target, &d);
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurfaceRects(win, &r, 1);
}

void TSdlBackend::WaitForEvents(int timeoutMs) {
  SDL_Event e;
  const Uint64 start = SDL_GetTicks64();
  for (;;) {
    // A window shown and not mapped yet asks again for its map while the wait lasts.
    impl_->MapAgainWhenUnmapped();
    int left = timeoutMs;
    if (timeoutMs >= 0) left = int(std::max<Sint64>(0, Sint64(timeoutMs) - Sint64(SDL_GetTicks64() - start)));
    const int slice = impl_->WaitBeforeMapAgain(left);
    SDL_ClearError();
    const Uint64 sliceStart = SDL_GetTicks64();
    const int got = slice < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, slice);
    if (got) {
      impl_->Handle(e);
      break;
    }
    if (*SDL_GetError() && (slice < 0 || SDL_GetTicks64() - sliceStart + 5 < Uint64(slice))) {
      // Waiting failed instead of timing out: the display is gone. Going on would spin.
      throw EOSError(String("Lost the display: ") + SDL_GetError());
    }
    if (slice == left) break;  // the wait's own timeout
  }
  impl_->Drain();
}

void TSdlBackend::PollEvents() { impl_->Drain(); }

void TSdlBackend::SetCursorImage(HCURSOR cursor) {
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  auto it = impl_->cursors.find(cursor);
  SDL_Cursor* c = it == impl_->cursors.end() ? nullptr : it->second;
  if (!c) {
    int w, h;
    const uint32_t* px;
    POINT hot;
    if (wm::CursorImage(cursor, &w, &h, &px, &hot)) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px), w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        c = SDL_CreateColorCursor(s, hot.X, hot.Y);
        SDL_FreeSurface(s);
      }
    } else {
      c = SDL_CreateSystemCursor(SystemCursorOf(GetCursorStandardId(cursor)));
    }
    if (!c) return;
    impl_->cursors[cursor] = c;
  }
  SDL_SetCursor(c);
}

void TSdlBackend::SetMouseCapture(bool captured) {
  SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
  impl_->GrabKeyboard();
}

void TSdlBackend::WarpMouse(POINT p) { SDL_WarpMouseGlobal(p.X, p.Y); }

bool TSdlBackend::GetClipboardText(String& utf8) {
  if (!SDL_HasClipboardText()) {
    utf8.clear();
    return false;
  }
  char* t = SDL_GetClipboardText();
  if (!t) return false;
  utf8 = t;
  SDL_free(t);
  return true;
}

void TSdlBackend::SetClipboardText(const String& utf8) { SDL_SetClipboardText(utf8.c_str()); }

std::vector<TMonitorInfo> TSdlBackend::Monitors() {
  std::vector<TMonitorInfo> v;
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b, u;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    v.push_back({RECT{b.x, b.y, b.x + b.w, b.y + b.h}, RECT{u.x, u.y, u.x + u.w, u.y + u.h}});
  }
  return v;
}

void TSdlBackend::HoldNativeKeyboard(bool hold) {
  impl_->keyboardHeld = hold;
  if (hold) impl_->GrabKeyboard();
  else impl_->UngrabKeyboard();
}

void TSdlBackend::SetNativeModal(HWND wnd, bool modal) {
  if (modal) impl_->modal.insert(wnd);
  else impl_->modal.erase(wnd);
  SDL_Window* win = impl_->Live(wnd);
  if (win && (SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN)) SetXModal(win, modal);
}

unsigned long TSdlBackend::NativeWindowId(HWND wnd) const {
  SDL_Window* win = impl_->Live(wnd);
  return win ? XWindowOf(win) : 0;
}

}  // namespace korvan
