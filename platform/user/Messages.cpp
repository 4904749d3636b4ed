// The message queue: sending, posting, retrieving and dispatching messages, and the default
// window procedure.
#include <algorithm>
#include <cstring>
#include <map>

#include "rtl/Clock.h"
#include "rtl/Finally.h"
#include "rtl/System.h"
#include "user/WinInternal.h"

namespace korvan {

namespace {

// One raw input event waiting to be taken. The key or button change travels with its message and
// reaches ApplySyncKey only when the entry leaves the queue, whether it is delivered, discarded by
// a hook or dropped with its window. Code that erases an entry must keep to this, or a key could
// stay down for ever.
struct TInputEntry {
  MSG msg;
  int vk = -1;  // key or mouse button whose state this message changes
  bool down = false;
  // Also carries the composition or result text of a WM_IME_COMPOSITION entry.
  String text;  // characters that belong to a key-down message
  // Mouse input: how it was aimed and the key flags of the time it came in.
  wm::TMouseAim aim = wm::TMouseAim::kUnderPointer;
  WPARAM keys = 0;
};

// Posted messages and input are kept apart because PeekInternal serves them by rank, not by age: a
// posted message overtakes input that was queued before it.
struct TQueue {
  std::deque<MSG> posted;
  std::deque<TInputEntry> input;
  // A flag and not a queued message, so that WM_QUIT comes out only after the posted messages that
  // match.
  bool quitPending = false;
  int quitCode = 0;
  // Number of wm::Send calls now nested; InSendMessage reads it.
  int sendDepth = 0;
  // Time and cursor position of the message last removed; a peek that leaves its message in place
  // does not change them.
  DWORD lastTime = 0;
  POINT lastPos;
  // The key-down message last retrieved and its text, for TranslateMessage.
  MSG lastKey;
  String lastKeyText;
  bool synthesizeChars = true;
  // Message ids by name. The next id is derived from the size of the map, so an entry must never
  // be erased: a later name would get an id already in use.
  std::map<String, UINT> registered;
  // Input-method composition: whether one is open (as queued), and the texts of the
  // WM_IME_COMPOSITION message last retrieved.
  bool composing = false;
  String compositionText, resultText;
};

// Built on first use and shared by the whole program; there is no queue per thread.
TQueue& Q() {
  static TQueue q;
  return q;
}

bool IsMouseMsg(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
bool IsKeyMsg(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
// Wider than IsKeyMsg: input-method messages also follow the focus, but they do not go through the
// keyboard hook, which tests IsKeyMsg.
bool IsKeyboardInput(UINT m) {
  return IsKeyMsg(m) || m == WM_IME_STARTCOMPOSITION || m == WM_IME_COMPOSITION || m == WM_IME_ENDCOMPOSITION;
}

// Keyboard input goes to the window that has the focus when the input is taken (else the
// active window): keys typed ahead follow a focus that the keys before them moved (a first
// character that opens an editor). False when no window is there to take it.
bool TargetKeyboardInput(MSG& m) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  // With neither a focus nor an active window the message keeps the window it was queued for, and
  // is taken only if that one still exists.
  if (target) m.hwnd = target;
  return wm::Valid(m.hwnd) != nullptr;
}

// Limits of 0 and 0 let every message number through. A filter of -1 selects messages without a
// window, null selects all, and a window selects only its own messages, not those of its children.
bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if ((min || max) && (m.message < min || m.message > max)) return false;
  if (filter == reinterpret_cast<HWND>(intptr_t(-1))) return m.hwnd == nullptr;
  if (filter) return m.hwnd == filter;
  return true;
}

// Code points of a UTF-8 string; invalid or cut sequences become U+FFFD, one per byte.
std::vector<uint32_t> CodePoints(const String& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces, or -1 if it cannot start a
    // sequence. For C3 A9, n is 1, the lead gives C3 & 1F = 3, and the loop makes (3 << 6) | 29 =
    // E9 (hexadecimal).
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // i + n is the index of the sequence's last byte. E2 82 at the end of the string needs index 2
    // of 2 bytes, so it fails here and each of the two bytes becomes U+FFFD.
    bool ok = n >= 0 && i + size_t(n) < s.size();
    uint32_t cp = ok ? (n == 0 ? c : uint32_t(c & (0x3F >> n))) : 0;
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips one byte, not the announced length, so that a good character after a broken lead
      // byte survives: C3 followed by "A" gives U+FFFD and "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(n) + 1;
  }
  return out;
}

// Finds the first input entry that passes the filter, running the mouse and keyboard hooks on it.
// Even a peek with remove false changes the queue: entries are aimed anew in place, and those that
// no window can take are dropped.
bool TakeInput(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  auto& q = Q();
  // There is no step in the loop head: after an erase the next entry already stands at i, so only
  // an entry that stays in the queue moves i on.
  for (size_t i = 0; i < q.input.size();) {
    TInputEntry& e = q.input[i];
    // Aiming comes before the filter, since it can change the window that the filter compares.
    if ((IsKeyboardInput(e.msg.message) && !TargetKeyboardInput(e.msg)) ||
        (IsMouseMsg(e.msg.message) && !wm::AimMouseInput(e.msg, e.aim, e.keys))) {
      // Nothing to take it: its key transition still counts.
      TInputEntry gone = e;
      // The entry was copied first because erasing ends the life of what e refers to.
      q.input.erase(q.input.begin() + long(i));
      if (gone.vk >= 0) wm::ApplySyncKey(gone.vk, gone.down);
      continue;
    }
    if (!Matches(e.msg, filter, min, max)) {
      ++i;
      continue;
    }
    // Worked on as a copy: a hook can run code that adds or removes entries, after which e must
    // not be used.
    MSG m = e.msg;
    // A hook's handlers may destroy the target window, which takes its input with it.
    auto taken = [&] {
      // The entry is known again by its place, window, message and time. If something else stands
      // at i now, the loop looks at that place afresh without moving on.
      return i >= q.input.size() || q.input[i].msg.hwnd != m.hwnd || q.input[i].msg.message != m.message ||
             q.input[i].msg.time != m.time;
    };
    if (IsMouseMsg(m.message) && wm::HasHooks(WH_MOUSE)) {
      MOUSEHOOKSTRUCT mh;
      mh.pt = m.pt;
      mh.hwnd = m.hwnd;
      // Non-client mouse messages are numbered below WM_MOUSEFIRST and carry their hit code in
      // wParam; the others are in the client area by definition.
      mh.wHitTestCode = UINT(m.message >= WM_MOUSEFIRST ? HTCLIENT : m.wParam);
      LRESULT r = wm::CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m.message,
                                reinterpret_cast<LPARAM>(&mh));
      if (taken()) continue;
      // A hook's refusal counts only when the message is being removed; a mere peek still reports
      // it.
      if (r && remove) {
        // The hook discards the message; its button state still counts.
        TInputEntry gone = q.input[i];
        q.input.erase(q.input.begin() + long(i));
        if (gone.vk >= 0) wm::ApplySyncKey(gone.vk, gone.down);
        continue;
      }
    }
    if (IsKeyMsg(m.message) && wm::HasHooks(WH_KEYBOARD)) {
      LRESULT r = wm::CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam);
      if (taken()) continue;
      if (r && remove) {
        TInputEntry gone = q.input[i];
        q.input.erase(q.input.begin() + long(i));
        if (gone.vk >= 0) wm::ApplySyncKey(gone.vk, gone.down);
        continue;
      }
    }
    *out = m;
    // The key state is applied only now, after the hooks, so that it advances in step with the
    // messages the program takes and not with the arrival of the input.
    if (remove) {
      TInputEntry e2 = q.input[i];
      q.input.erase(q.input.begin() + long(i));
      if (e2.vk >= 0) wm::ApplySyncKey(e2.vk, e2.down);
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        // Kept so that TranslateMessage can find the text again: an MSG has no room for it.
        q.lastKey = m;
        q.lastKeyText = e2.text;
      }
      if (m.message == WM_IME_COMPOSITION) {
        // A part whose flag is missing is emptied, so that text from an earlier message cannot be
        // read as belonging to this one.
        q.compositionText = (m.lParam & GCS_COMPSTR) ? e2.text : String();
        q.resultText = (m.lParam & GCS_RESULTSTR) ? e2.text : String();
      }
    }
    return true;
  }
  return false;
}

// Looks for one message in a fixed order: posted, quit, input, paint, timer. The backend is polled
// first, so input that has just arrived takes part. Each later source is asked only if those
// before it had nothing that matches.
bool PeekInternal(MSG* msg, HWND filter, UINT min, UINT max, UINT flags) {
  auto& q = Q();
  bool remove = (flags & PM_REMOVE) != 0;
  if (Backend()) Backend()->PollEvents();
  wm::RefreshStaleMouse();
  wm::CaretBlinkTick(Clock().TickCount());
  MSG m;
  bool found = false;
  for (size_t i = 0; i < q.posted.size(); ++i) {
    if (Matches(q.posted[i], filter, min, max)) {
      m = q.posted[i];
      if (remove) q.posted.erase(q.posted.begin() + long(i));
      found = true;
      break;
    }
  }
  // The filter is not applied to WM_QUIT: a loop that retrieves only certain messages still learns
  // that the program ends.
  if (!found && q.quitPending) {
    m = MSG{};
    m.message = WM_QUIT;
    m.wParam = WPARAM(q.quitCode);
    m.time = DWORD(Clock().TickCount());
    if (remove) q.quitPending = false;
    found = true;
  }
  if (!found) found = TakeInput(&m, filter, min, max, remove);
  // WM_PAINT is made up from the state of the windows and is not stored, so there is nothing to
  // remove. It returns on each call until the window has been painted or DispatchMessage clears
  // its paint state. The filter -1 rules it out because a paint always has a window.
  if (!found && (!(min || max) || (WM_PAINT >= min && WM_PAINT <= max)) &&
      filter != reinterpret_cast<HWND>(intptr_t(-1))) {
    HWND w = wm::FindWindowToPaint(filter);
    if (w) {
      m = MSG{};
      m.hwnd = w;
      m.message = WM_PAINT;
      m.time = DWORD(Clock().TickCount());
      found = true;
    }
  }
  if (!found) found = wm::TakeTimerMessage(&m, filter, min, max, remove);
  if (!found) return false;
  // The hook gets the local message before it is copied out, so changes it makes reach the caller,
  // and also the time and position recorded below.
  if (wm::HasHooks(WH_GETMESSAGE))
    wm::CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE,
                  reinterpret_cast<LPARAM>(&m));
  if (remove) {
    q.lastTime = m.time;
    q.lastPos = m.pt;
  }
  *msg = m;
  return true;
}

// Does not check the window; callers do that where it matters.
void PostRaw(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m;
  m.hwnd = w;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = DWORD(Clock().TickCount());
  GetCursorPos(&m.pt);
  Q().posted.push_back(m);
}

}  // namespace

namespace wm {

// When off, TranslateMessage makes no characters from plain letter, digit, space and numpad keys
// that came without text. System keys and control characters are not affected.
void SetSynthesizeCharsFromKeys(bool on) { Q().synthesizeChars = on; }

DWORD MessageTime() { return DWORD(Clock().TickCount()); }

// Queues one input event. Its window is provisional: TakeInput aims the entry again when it is
// taken.
void PostInput(const MSG& msg, int vk, bool down, TMouseAim aim) {
  auto& q = Q();
  // Consecutive moves to the same window merge into the latest one.
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    if (!q.input.empty()) {
      TInputEntry& last = q.input.back();
      // Only the newest entry can be replaced, so a move never jumps over a click: move, button
      // down, move stays three entries.
      if (last.msg.message == msg.message && last.msg.hwnd == msg.hwnd && last.vk < 0 && last.aim == aim) {
        last.msg = msg;
        last.keys = MouseKeyFlags();
        return;
      }
    }
  }
  TInputEntry e;
  e.msg = msg;
  e.vk = vk;
  e.down = down;
  if (IsMouseMsg(msg.message)) {
    e.aim = aim;
    // Recorded now because the keys may have changed by the time the entry is taken.
    e.keys = MouseKeyFlags();
  }
  q.input.push_back(std::move(e));
}

// True while a button release is queued but not yet taken.
bool ReleaseWaits() {
  for (const TInputEntry& e : Q().input)
    if (IsMouseMsg(e.msg.message) && e.vk >= 0 && !e.down) return true;
  return false;
}

void RemoveMessagesFor(HWND w) {
  auto& q = Q();
  // Posted messages carry no key state, so they can simply go.
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                [w](const MSG& m) { return m.hwnd == w; }),
                 q.posted.end());
  // Input keeps its key transitions: they are applied when the entry is dropped. Keyboard
  // input stays: it goes to the focus of the time it is taken.
  for (auto it = q.input.begin(); it != q.input.end();) {
    if (it->msg.hwnd == w && !IsKeyboardInput(it->msg.message)) {
      if (it->vk >= 0) ApplySyncKey(it->vk, it->down);
      it = q.input.erase(it);
    } else {
      ++it;
    }
  }
}

LRESULT CallProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window without a procedure gets the default handling.
  WNDPROC proc = w->proc ? w->proc : DefWindowProc;
  // A message being handled is work under way: what its handlers free stays whole until the
  // program is back in its message loop.
  TFreeHold hold;
  return proc(w, msg, wParam, lParam);
}

// Runs the window procedure at once, between the two kinds of hooks. An invalid window gives 0,
// which a caller cannot tell from a handler that returned 0.
LRESULT Send(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Valid(w)) return 0;
  auto& q = Q();
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp;
    cwp.lParam = lParam;
    cwp.wParam = wParam;
    cwp.message = msg;
    cwp.hwnd = w;
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
    // The hook may have destroyed the window.
    if (!Valid(w)) return 0;
  }
  ++q.sendDepth;
  LRESULT r;
  {
    // Lowers the depth even if the procedure throws. The inner block ends before the return hooks
    // run, so this call no longer counts for them.
    Finally restore{[&] { --q.sendDepth; }};
    r = CallProc(w, msg, wParam, lParam);
  }
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret;
    ret.lResult = r;
    ret.lParam = lParam;
    ret.wParam = wParam;
    ret.message = msg;
    ret.hwnd = w;
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&ret));
  }
  return r;
}

}  // namespace wm

// ---- sending and posting -------------------------------------------------------------------

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wnd == HWND_BROADCAST) {
    // There is no single result to return for many windows, so a broadcast gives 0.
    BroadcastSystemChange(msg, wParam, lParam);
    return 0;
  }
  return wm::Send(wnd, msg, wParam, lParam);
}

// Works synchronously, as SendMessage does; the return value tells only whether there was a window
// to send to, not what it answered.
BOOL SendNotifyMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wnd != HWND_BROADCAST && !wm::Valid(wnd)) return FALSE;
  SendMessage(wnd, msg, wParam, lParam);
  return TRUE;
}

BOOL PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wnd == HWND_BROADCAST) {
    // Reaches the desktop's direct children, not the windows inside them.
    for (HWND w : wm::Desktop()->children) PostRaw(w, msg, wParam, lParam);
    return TRUE;
  }
  // A null window is allowed: the message is queued without one, and the filter -1 finds it.
  if (wnd && !wm::Valid(wnd)) return FALSE;
  PostRaw(wnd, msg, wParam, lParam);
  return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The thread id is ignored, as one queue serves the program.
  PostRaw(nullptr, msg, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Queues nothing; a second call before the quit is retrieved just replaces the exit code.
  Q().quitPending = true;
  Q().quitCode = exitCode;
}

void BroadcastSystemChange(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A copy, since the handlers may create or destroy top-level windows during the loop; for the
  // same reason each window is checked just before its turn.
  std::vector<HWND> tops = wm::Desktop()->children;
  for (HWND w : tops)
    if (wm::Valid(w)) wm::Send(w, msg, wParam, lParam);
}

// ---- retrieving ----------------------------------------------------------------------------

BOOL PeekMessage(MSG* msg, HWND wnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // Taking the next message is the return to the message loop: what was freed while the last
  // one was handled goes now (unless this loop runs inside work under way).
  if (removeFlags & PM_REMOVE) ReleaseHeldObjects();
  if (wnd && wnd != reinterpret_cast<HWND>(intptr_t(-1)) && !wm::Valid(wnd)) return FALSE;
  if (PeekInternal(msg, wnd, filterMin, filterMax, removeFlags)) return TRUE;
  // Reached only when nothing matched, so a run of waiting messages is worked off first.
  wm::PresentPending();
  return FALSE;
}

// Has three results: TRUE for a message, FALSE for WM_QUIT and -1 for a null msg or a window that
// is not valid. A loop that tests only for nonzero takes -1 for a message.
BOOL GetMessage(MSG* msg, HWND wnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  ReleaseHeldObjects();
  for (;;) {
    // Checked in every round, because the window can be destroyed while this waits; no message for
    // it would ever come then.
    if (wnd && wnd != reinterpret_cast<HWND>(intptr_t(-1)) && !wm::Valid(wnd)) return -1;
    if (PeekInternal(msg, wnd, filterMin, filterMax, PM_REMOVE))
      return msg->message == WM_QUIT ? FALSE : TRUE;
    wm::PresentPending();
    // Worked out anew before each wait, so that timers set or stopped in the meantime count.
    int timeout = wm::NextTimerDue(Clock().TickCount());
    if (!Backend())
      throw EInvalidOperation("GetMessage: no backend to wait for input with");
    Backend()->WaitForEvents(timeout);
  }
}

// Waits at most once and returns TRUE even if the wait brought no message, so the caller has to
// peek again. The peek removes nothing.
BOOL WaitMessage() {
  MSG m;
  if (PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  wm::PresentPending();
  if (!Backend()) return FALSE;
  Backend()->WaitForEvents(wm::NextTimerDue(Clock().TickCount()));
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  auto& q = Q();
  DWORD s = 0;
  if (!q.posted.empty() || q.quitPending) s |= QS_POSTMESSAGE;
  for (auto& e : q.input) {
    if (IsKeyMsg(e.msg.message)) s |= QS_KEY;
    else if (e.msg.message == WM_MOUSEMOVE || e.msg.message == WM_NCMOUSEMOVE) s |= QS_MOUSEMOVE;
    else if (IsMouseMsg(e.msg.message)) s |= QS_MOUSEBUTTON;
  }
  if (wm::FindWindowToPaint(nullptr)) s |= QS_PAINT;
  MSG m;
  // Asks without removing, so a due timer is still there for the next retrieval.
  if (wm::TakeTimerMessage(&m, nullptr, 0, 0, false)) s |= QS_TIMER;
  return s & flags;
}

DWORD GetMessagePos() {
  // Each coordinate is cut to 16 bits, so it has to be read back as signed: an X of -5 is stored
  // as FFFB hexadecimal.
  return MAKELONG(WORD(Q().lastPos.X), WORD(Q().lastPos.Y));
}

LONG GetMessageTime() { return LONG(Q().lastTime); }

// True inside any wm::Send, also one the program made itself. A message that only came through
// DispatchMessage does not count, as that calls CallProc directly.
BOOL InSendMessage() { return Q().sendDepth > 0; }

DWORD GetCurrentThreadId() { return 1; }

DWORD GetTickCount() { return DWORD(Clock().TickCount()); }

UINT RegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  auto& reg = Q().registered;
  auto it = reg.find(name);
  if (it != reg.end()) return it->second;
  // The size is read before the name is inserted: the first name gets C000 hexadecimal, the second
  // C001.
  UINT id = UINT(0xC000 + reg.size());
  reg[name] = id;
  return id;
}

// ---- translating and dispatching -----------------------------------------------------------

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  auto& q = Q();
  bool sys = msg->message == WM_SYSKEYDOWN;
  UINT charMsg = sys ? WM_SYSCHAR : WM_CHAR;
  String text;
  // The stored text is used only if this is the very message last removed. For any other, such as
  // one the program made up, the characters are derived from the key code below.
  if (q.lastKey.message == msg->message && q.lastKey.wParam == msg->wParam &&
      q.lastKey.time == msg->time && q.lastKey.hwnd == msg->hwnd)
    text = q.lastKeyText;
  std::vector<uint32_t> chars;
  if (!text.empty()) {
    chars = CodePoints(text);
  } else {
    int vk = int(msg->wParam);
    // Without text, some keys give fixed control characters. Ctrl and C, for instance, gives 67 -
    // 65 + 1 = 3, and Enter gives 13, or 10 with Ctrl.
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (vk == VK_BACK) chars.push_back(8);
    else if (vk == VK_TAB) chars.push_back(9);
    else if (vk == VK_RETURN) chars.push_back(ctrl ? 10 : 13);
    else if (vk == VK_ESCAPE) chars.push_back(27);
    else if (vk >= 'A' && vk <= 'Z' && ctrl && !alt) chars.push_back(uint32_t(vk - 'A' + 1));
    else if (sys || q.synthesizeChars) {
      // Letter key codes are the capital letters, so adding 32 gives the small one: 65 becomes 97.
      // A digit with Shift yields nothing here.
      if (vk >= 'A' && vk <= 'Z') chars.push_back(uint32_t(shift ? vk : vk + 32));
      else if (vk >= '0' && vk <= '9' && !shift) chars.push_back(uint32_t(vk));
      else if (vk == VK_SPACE) chars.push_back(' ');
      else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) chars.push_back(uint32_t('0' + vk - VK_NUMPAD0));
    }
  }
  if (chars.empty()) return FALSE;
  // Posted, not queued as input: PeekInternal takes posted messages first, so the characters
  // arrive before the next key that is already waiting. A code point above FFFF hexadecimal stays
  // whole in one message.
  for (uint32_t c : chars) PostRaw(msg->hwnd, charMsg, WPARAM(c), msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure, so its window is not checked. CallProc
  // is not involved, which is why the hold is taken here as well.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    TFreeHold hold;
    proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), GetTickCount());
    return 0;
  }
  HWND w = wm::Valid(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_PAINT) {
    LRESULT r = wm::CallProc(w, WM_PAINT, msg->wParam, msg->lParam);
    // A procedure that painted nothing must not make WM_PAINT come back for ever.
    if (wm::Valid(w) && wm::NeedsPaint(w) && !w->inPaint) {
      // The region belongs to the window: it is deleted and its pointer cleared together, so that
      // no dead handle is left behind.
      if (w->update) {
        DeleteObject(w->update);
        w->update = nullptr;
      }
      w->internalPaint = false;
      w->erasePending = false;
      w->ncPaintPending = false;
    }
    return r;
  }
  return wm::CallProc(w, msg->message, msg->wParam, msg->lParam);
}

// ---- input entries from the backends (text) ------------------------------------------------

namespace {

// Queues an input-method message for the focused window.
void QueueImeMessage(UINT message, LPARAM flags, const String& text) {
  // Only a first target; TakeInput chooses again by the focus when the message is taken. With no
  // window at all the message is dropped here.
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return;
  MSG m{};
  m.hwnd = target;
  m.message = message;
  m.lParam = flags;
  m.time = GetTickCount();
  GetCursorPos(&m.pt);
  TInputEntry e;
  e.msg = m;
  e.text = text;
  Q().input.push_back(e);
}

}  // namespace

// Turns the backend's current composition text into a start, update and end sequence. "k", "ka"
// and then an empty text queue a start, two updates, an update without flags and an end. That
// update without flags makes TakeInput empty both stored texts.
void InputComposition(const String& utf8) {
  auto& q = Q();
  if (utf8.empty()) {
    if (!q.composing) return;
    q.composing = false;
    QueueImeMessage(WM_IME_COMPOSITION, 0, String());  // the composition text is gone
    QueueImeMessage(WM_IME_ENDCOMPOSITION, 0, String());
    return;
  }
  if (!q.composing) {
    q.composing = true;
    QueueImeMessage(WM_IME_STARTCOMPOSITION, 0, String());
  }
  QueueImeMessage(WM_IME_COMPOSITION, GCS_COMPSTR, utf8);
}

// Gives the text of the composition message last removed from the queue, so a handler must read it
// before the next one is retrieved.
String ImmGetCompositionString(LPARAM index) {
  if (index == GCS_COMPSTR) return Q().compositionText;
  if (index == GCS_RESULTSTR) return Q().resultText;
  return String();
}

// Text takes one of three ways: it commits an open composition, joins the key-down message at the
// end of the queue, or is queued as WM_CHAR messages of its own.
void InputText(const String& utf8) {
  if (utf8.empty()) return;
  auto& q = Q();
  if (q.composing) {
    // Committed by the input method: the result, then the end of the composition.
    q.composing = false;
    QueueImeMessage(WM_IME_COMPOSITION, GCS_RESULTSTR, utf8);
    QueueImeMessage(WM_IME_ENDCOMPOSITION, 0, String());
    return;
  }
  if (!q.input.empty()) {
    TInputEntry& last = q.input.back();
    // The text goes with its key. A system key's only when it is the key's own letter or digit
    // (Alt and a letter: a system character, not a character for whatever has the focus when it
    // is taken); other text with a system key is a character the layout makes with the right
    // Alt key (AltGr and Q: "@"), typed as any other.
    auto ownCharacter = [&] {
      const WPARAM vk = last.msg.wParam;
      if (utf8.size() != 1) return false;
      const char c = utf8[0];
      // Either case counts as the key's own letter: for Q (81) both 81 and 113 are accepted, so
      // Shift and Caps Lock make no difference.
      if (vk >= 'A' && vk <= 'Z') return c == char(vk) || c == char(vk + 32);
      return vk >= '0' && vk <= '9' && c == char(vk);
    };
    if ((last.msg.message == WM_KEYDOWN || (last.msg.message == WM_SYSKEYDOWN && ownCharacter())) &&
        last.text.empty()) {
      // Only a key without text takes it; a second text before that key is retrieved goes on as
      // separate characters instead of replacing the first.
      last.text = utf8;
      return;
    }
  }
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return;
  // These go into the input queue and not the posted one, so they stay behind keys typed earlier
  // that are still waiting.
  for (uint32_t c : CodePoints(utf8)) {
    MSG m;
    m.hwnd = target;
    m.message = WM_CHAR;
    m.wParam = WPARAM(c);
    m.lParam = 1;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    TInputEntry e;
    e.msg = m;
    q.input.push_back(e);
  }
}

// ---- the default window procedure ----------------------------------------------------------

namespace {

// Only the flags of wp are used; size and position are read from the window itself. WM_MOVE
// reports the client area's corner: a window at 100 with a client offset of 4 gives 104.
void SendSizeAndMove(HWND w, const WINDOWPOS* wp) {
  if (!(wp->flags & SWP_NOSIZE)) {
    WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    wm::Send(w, WM_SIZE, kind, MAKELPARAM(WORD(w->client.Width()), WORD(w->client.Height())));
    // The WM_SIZE handler may have destroyed the window.
    if (!wm::Valid(w)) return;
  }
  if (!(wp->flags & SWP_NOMOVE))
    wm::Send(w, WM_MOVE, 0,
             MAKELPARAM(WORD(w->rect.Left + w->client.Left), WORD(w->rect.Top + w->client.Top)));
}

HCURSOR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursor(nullptr, IDC_SIZENESW);
  }
  return LoadCursor(nullptr, IDC_ARROW);
}

// A window directly on the desktop does not count as a child even with WS_CHILD, so messages
// passed up to a parent never end at the desktop.
bool IsChildStyle(HWND w) { return (w->style & WS_CHILD) && w->parent && !w->parent->isDesktop; }

void PrintWindowTo(HWND w, HDC dc, LPARAM flags) {
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(w)) return;
  int saved = SaveDC(dc);
  if (flags & PRF_NONCLIENT) {
    // The frame in window coordinates; the DC's origin is the window's top-left.
    HDC wdc = dc;
    wm::DrawDefaultFrame(w, wdc);
  }
  POINT org;
  GetWindowOrgEx(dc, &org);
  int ox = (flags & PRF_NONCLIENT) ? w->client.Left : 0;
  int oy = (flags & PRF_NONCLIENT) ? w->client.Top : 0;
  // Lowering the origin moves the drawing right and down: with an origin of 0 and a client offset
  // of 4 it becomes -4, so client point 0 lands at 4, inside the frame.
  SetWindowOrgEx(dc, org.X - ox, org.Y - oy, nullptr);
  IntersectClipRect(dc, 0, 0, w->client.Width(), w->client.Height());
  if (flags & PRF_ERASEBKGND) wm::Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (!wm::Valid(w)) return;
  if (flags & PRF_CLIENT) wm::Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  if (!wm::Valid(w)) return;
  if (flags & PRF_CHILDREN) {
    // Copied because printing a child runs its handlers, which may change the list. It is walked
    // from the back, so children earlier in the list are drawn over later ones.
    std::vector<HWND> kids = w->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      HWND c = *it;
      if (!wm::Valid(c) || !(c->style & WS_VISIBLE)) continue;
      int s2 = SaveDC(dc);
      POINT o2;
      GetWindowOrgEx(dc, &o2);
      SetWindowOrgEx(dc, o2.X - c->rect.Left, o2.Y - c->rect.Top, nullptr);
      // Clipping only ever narrows, so a child cannot draw outside its parent's client area;
      // RestoreDC then widens it again for the next child.
      IntersectClipRect(dc, 0, 0, c->rect.Width(), c->rect.Height());
      // The frame flag is always added: a child prints its own frame even when the parent was
      // asked for its client area only.
      wm::Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
      RestoreDC(dc, s2);
    }
  }
  RestoreDC(dc, saved);
}

}  // namespace

// Handles what a window procedure leaves over, and serves windows that have none. Several cases
// send further messages whose handlers may destroy w, so w has to be checked again before it is
// used after such a call.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND w = wm::Valid(wnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      // On entry the window's rectangle, on return its client area: the frame is taken off, then
      // the scroll bars at the right and bottom.
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      if (w->isDesktop) return 0;
      RECT in = wm::FrameInsets(w->style, w->exStyle, true);
      r->Left += in.Left;
      r->Top += in.Top;
      r->Right -= in.Right;
      r->Bottom -= in.Bottom;
      if (w->style & WS_VSCROLL) r->Right -= GetSystemMetrics(SM_CXVSCROLL);
      if (w->style & WS_HSCROLL) r->Bottom -= GetSystemMetrics(SM_CYHSCROLL);
      // A window too small for its frame gets an empty client area, not a negative one: 0 to 10
      // with insets of 4 and a bar of 17 gives 4 to -11, which becomes 4 to 4.
      if (r->Right < r->Left) r->Right = r->Left;
      if (r->Bottom < r->Top) r->Bottom = r->Top;
      return 0;
    }
    case WM_NCHITTEST:
      return wm::NcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      wm::NcPaint(w);
      return 0;
    case WM_NCACTIVATE:
      if (wm::HasCaption(w)) {
        // The caption shows the state it is told, then the frame is redrawn.
        w->ncActive = wParam != 0;
        if (w->style & WS_VISIBLE) wm::NcPaint(w);
      }
      return TRUE;
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls ? w->cls->wc.hbrBackground : nullptr;
      // Without a class brush nothing is erased, and 0 tells the sender so.
      if (!br) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClipBox(dc, &r);
      FillRect(dc, &r, br);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing, but the pair marks the window as painted, so WM_PAINT does not return.
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_PRINT:
      PrintWindowTo(w, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      w->text = t ? t : "";
      if (w->hasNative && Backend()) Backend()->SetNativeTitle(w, w->text);
      if (wm::HasCaption(w) && (w->style & WS_VISIBLE)) wm::NcPaint(w);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      int size = int(wParam);
      if (!buf || size <= 0) return 0;
      // Never cut a UTF-8 sequence in two.
      size_t n = std::min(w->text.size(), size_t(size - 1));
      while (n > 0 && n < w->text.size() && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80) --n;
      // With "é" (C3 A9) and a buffer of 2, n starts at 1, finds a continuation byte there and
      // falls to 0, so the result is an empty string. The returned length leaves out the closing
      // zero.
      memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      // Counted in bytes, without the closing zero that a buffer for WM_GETTEXT also needs.
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of the command and are masked off.
      switch (wParam & 0xFFF0) {
        // Sent, not carried out here, so a window can handle WM_CLOSE itself and stay open; only
        // the default handling of that message destroys it.
        case SC_CLOSE: wm::Send(w, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(w, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(w, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(w, SW_RESTORE); return 0;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      wm::NcMouseDown(w, LRESULT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption maximizes a window that can be, or restores it.
      if (wParam == WPARAM(HTCAPTION) && wm::IsTopLevel(w) && (w->style & WS_MAXIMIZEBOX))
        wm::Send(w, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
      return 0;
    case WM_SETCURSOR: {
      // The parents are asked first, from the outermost inwards when they too use this default; a
      // nonzero answer means the cursor is settled.
      if (IsChildStyle(w) && wm::Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (!wm::Valid(w)) return TRUE;
      // The cast restores the sign: HTERROR is -2, which LOWORD alone would give as 65534.
      LRESULT hit = SHORT(LOWORD(lParam));
      if (hit == HTERROR) {
        WORD m = HIWORD(lParam);
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) MessageBeep(0);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      if (hit == HTCLIENT) {
        HCURSOR c = w->cls ? w->cls->wc.hCursor : nullptr;
        if (!c) return FALSE;
        SetCursor(c);
        return TRUE;
      }
      SetCursor(CursorForHit(hit));
      return TRUE;
    }
    case WM_MOUSEACTIVATE:
      if (IsChildStyle(w)) {
        // A nonzero answer from the parent decides; otherwise the window is activated.
        LRESULT r = wm::Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEHWHEEL:
      // Sideways by the window's horizontal scroll bar, else by a window it lies in.
      if (wm::ScrollSideways(w, GET_WHEEL_DELTA_WPARAM(wParam))) return 0;
      // Scrolling may run handlers that destroy the window.
      if (!wm::Valid(w)) return 0;
      [[fallthrough]];
    case WM_MOUSEWHEEL:
      if (IsChildStyle(w)) return wm::Send(w->parent, msg, wParam, lParam);
      return 0;
    case WM_CONTEXTMENU:
      if (IsChildStyle(w)) return wm::Send(w->parent, msg, wParam, lParam);
      return 0;
    case WM_KEYUP:
      // The context-menu key asks for the menu at no mouse point.
      if (wParam == WPARAM(VK_APPS)) wm::Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w), MAKELPARAM(0xFFFF, 0xFFFF));
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The mouse message has client coordinates, while WM_CONTEXTMENU takes screen coordinates.
      ClientToScreen(w, &p);
      wm::Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w), MAKELPARAM(WORD(p.X), WORD(p.Y)));
      return 0;
    }
    case WM_ACTIVATE:
      // A minimized window is activated without taking the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) SetFocus(w);
      return 0;
    case WM_WINDOWPOSCHANGED:
      SendSizeAndMove(w, reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == WPARAM(VK_F4) && (GetKeyState(VK_MENU) & 0x8000)) {
        // A popup holding the keyboard closes instead, and nothing else.
        HWND top = wm::TopLevelOf(w);
        if (!wm::CloseHolderInstead(nullptr) && top) wm::Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_IME_CHAR:
      // Lets a window that handles only WM_CHAR receive input-method text too.
      return wm::Send(w, WM_CHAR, wParam, lParam);
    case WM_IME_COMPOSITION:
      // Committed text is typed character by character.
      if (lParam & GCS_RESULTSTR)
        for (uint32_t c : CodePoints(ImmGetCompositionString(GCS_RESULTSTR))) wm::Send(w, WM_IME_CHAR, WPARAM(c), 1);
      return 0;
    case WM_SETREDRAW:
      // Turning redraw off makes the window invisible to painting until it is turned on.
      if (wParam) {
        // Visibility is given back only if this message took it away; a window that was hidden
        // anyway stays hidden.
        if (w->redrawOff) w->style |= WS_VISIBLE;
        w->redrawOff = false;
      } else if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        w->redrawOff = true;
      }
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == w) ReleaseCapture();
      return 0;
    case WM_NATIVECLOSE:
      // (Hidden since, it has nothing to close; gone and shown again since, it has a native
      // window of its own again.)
      if ((w->style & WS_VISIBLE) && (wParam != NATIVECLOSE_GONE || !w->hasNative))
        wm::Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE));
    }
    case WM_GETMINMAXINFO: {
      MINMAXINFO* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!mm) return 0;
      RECT s = wm::ScreenRect();
      mm->ptMaxSize = {s.Width(), s.Height()};
      mm->ptMaxPosition = {0, 0};
      mm->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      mm->ptMaxTrackSize = {s.Width() + 8, s.Height() + 8};
      return 0;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
  }
  return 0;
}

// Calls the procedure directly: no hooks, no check of the window and no count in the send depth,
// unlike wm::Send.
LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(wnd, msg, wParam, lParam);
}

}  // namespace korvan
