#include "tests/support/desktop/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

namespace desktopcheck {

namespace {

// The shell's words of the command line, for the quoting the checks use: bare words, '...' and
// "..." without anything the shell would expand. Nothing for anything else.
std::optional<std::vector<std::string>> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = line.find(c, i + 1);
      if (end == std::string::npos) return std::nullopt;
      const std::string quoted = line.substr(i + 1, end - i - 1);
      if (c == '"' && quoted.find_first_of("$`\\!") != std::string::npos) return std::nullopt;
      word += quoted;
      inWord = true;
      i = end;
    } else if (std::string_view("\\$`|;&<>()*?[]{}~#!\n").find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// xdotool's commands: a key list ends at the next of them.
bool IsCommandName(const std::string& word) {
  static const std::set<std::string> names = {"mousemove",
                                              "mousemove_relative",
                                              "click",
                                              "mousedown",
                                              "mouseup",
                                              "getmouselocation",
                                              "key",
                                              "keydown",
                                              "keyup",
                                              "type",
                                              "search",
                                              "selectwindow",
                                              "behave",
                                              "behave_screen_edge",
                                              "windowsize",
                                              "windowmove",
                                              "windowfocus",
                                              "windowmap",
                                              "windowminimize",
                                              "windowraise",
                                              "windowreparent",
                                              "windowkill",
                                              "windowunmap",
                                              "windowclose",
                                              "windowactivate",
                                              "set_window",
                                              "get_desktop",
                                              "set_desktop",
                                              "getactivewindow",
                                              "getwindowfocus",
                                              "getwindowname",
                                              "getwindowpid",
                                              "getwindowgeometry",
                                              "set_num_desktops",
                                              "get_num_desktops",
                                              "set_desktop_for_window",
                                              "get_desktop_for_window",
                                              "set_desktop_viewport",
                                              "get_desktop_viewport",
                                              "sleep",
                                              "exec"};
  return names.count(word) != 0;
}

std::optional<int> Number(const std::string& word) {
  if (word.empty() || word.size() > 6) return std::nullopt;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::atoi(word.c_str());
}

// A key name as xdotool reads it: its short names for the modifiers, else the keysym's name.
unsigned long KeysymNamed(const std::string& name) {
  static const std::pair<const char*, const char*> aliases[] = {{"alt", "Alt_L"},         {"ctrl", "Control_L"},
                                                                {"control", "Control_L"}, {"meta", "Meta_L"},
                                                                {"super", "Super_L"},     {"shift", "Shift_L"}};
  for (const auto& [alias, keysym] : aliases)
    if (strcasecmp(name.c_str(), alias) == 0) return XStringToKeysym(keysym);
  const KeySym keysym = XStringToKeysym(name.c_str());
  return keysym == NoSymbol ? 0 : keysym;
}

// The keysym of a typed character: printable ASCII is its own keysym; a line break is Return, a
// tab Tab (as xdotool types them).
unsigned long KeysymTyped(char c) {
  if (c == '\n') return XK_Return;
  if (c == '\t') return XK_Tab;
  if (c >= 0x20 && c <= 0x7e) return static_cast<unsigned char>(c);
  return 0;
}

// xdotool's pause after each key event: half the delay between keystrokes (12 ms by default).
void AddKeyEvent(TInputPlan& plan, unsigned long keysym, bool down, int delay) {
  plan.steps.push_back(TInputStep::KeyEvent(keysym, down));
  if (delay / 2 > 0) plan.steps.push_back(TInputStep::PauseFor(delay / 2));
}

}  // namespace

std::optional<TInputPlan> ReadInputCommand(const std::string& args) {
  const auto words = Words(args);
  if (!words || words->empty()) return std::nullopt;
  const std::vector<std::string>& w = *words;
  TInputPlan plan;
  std::size_t i = 0;
  auto more = [&] { return i < w.size(); };
  // An option's number ("--delay 40"); false when the option has none.
  auto optionNumber = [&](int& value) {
    const auto number = i + 1 < w.size() ? Number(w[i + 1]) : std::nullopt;
    if (!number) return false;
    value = *number;
    i += 2;
    return true;
  };
  while (more()) {
    const std::string command = w[i++];
    if (command == "mousemove") {
      if (more() && w[i] == "--sync") ++i;  // each step here ends synchronised
      if (i + 2 > w.size()) return std::nullopt;
      const auto x = Number(w[i]), y = Number(w[i + 1]);
      if (!x || !y) return std::nullopt;
      i += 2;
      plan.steps.push_back(TInputStep::MoveTo(*x, *y));
    } else if (command == "click") {
      int repeat = 1, delay = 100;  // xdotool's pause between repeated clicks
      while (more() && w[i].rfind("--", 0) == 0) {
        if (!(w[i] == "--repeat" ? optionNumber(repeat) : w[i] == "--delay" && optionNumber(delay)))
          return std::nullopt;
      }
      const auto button = more() ? Number(w[i]) : std::nullopt;
      if (!button || *button < 1 || *button > 5 || repeat < 1) return std::nullopt;
      ++i;
      for (int r = 0; r < repeat; ++r) {
        if (r > 0) plan.steps.push_back(TInputStep::PauseFor(delay));
        plan.steps.push_back(TInputStep::ButtonEvent(unsigned(*button), true));
        plan.steps.push_back(TInputStep::PauseFor(12));  // xdotool's gap between a click's press and release
        plan.steps.push_back(TInputStep::ButtonEvent(unsigned(*button), false));
      }
    } else if (command == "mousedown" || command == "mouseup") {
      const auto button = more() ? Number(w[i]) : std::nullopt;
      if (!button || *button < 1 || *button > 5) return std::nullopt;
      ++i;
      plan.steps.push_back(TInputStep::ButtonEvent(unsigned(*button), command == "mousedown"));
    } else if (command == "key" || command == "keydown" || command == "keyup") {
      int delay = 12;
      while (more() && w[i].rfind("--", 0) == 0) {
        if (w[i] == "--clearmodifiers") {
          plan.clearModifiers = true;
          ++i;
        } else if (!(w[i] == "--delay" && optionNumber(delay))) {
          return std::nullopt;
        }
      }
      // The key sequences up to the next command: "ctrl+a" presses each key in turn and
      // releases them the other way round.
      const std::size_t first = i;
      for (; more() && !IsCommandName(w[i]); ++i) {
        std::vector<unsigned long> keys;
        std::size_t from = 0;
        for (;;) {
          const std::size_t plus = w[i].find('+', from);
          const unsigned long keysym = KeysymNamed(w[i].substr(from, plus == std::string::npos ? plus : plus - from));
          if (!keysym) return std::nullopt;
          keys.push_back(keysym);
          if (plus == std::string::npos) break;
          from = plus + 1;
        }
        if (command != "keyup")
          for (unsigned long k : keys) AddKeyEvent(plan, k, true, delay);
        if (command != "keydown")
          for (auto k = keys.rbegin(); k != keys.rend(); ++k) AddKeyEvent(plan, *k, false, delay);
      }
      if (i == first) return std::nullopt;
    } else if (command == "type") {
      int delay = 12;
      while (more() && w[i].rfind("--", 0) == 0) {
        if (w[i] == "--") {
          ++i;
          break;
        }
        if (!(w[i] == "--delay" && optionNumber(delay))) return std::nullopt;
      }
      // One text, the command's last: xdotool would take what follows as more text.
      if (i + 1 != w.size()) return std::nullopt;
      for (char c : w[i++]) {
        const unsigned long keysym = KeysymTyped(c);
        if (!keysym) return std::nullopt;
        AddKeyEvent(plan, keysym, true, delay);
        AddKeyEvent(plan, keysym, false, delay);
      }
    } else {
      return std::nullopt;
    }
  }
  return plan;
}

namespace {

// The connection the input goes through, opened on first use; null when there is no display or
// it has no XTest. Used from the input thread and the checks' own thread, one at a time.
std::mutex connectionLock;
Display* Connection() {
  static Display* display = [] {
    Display* d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      d = nullptr;
    }
    return d;
  }();
  return display;
}

struct TKeyCode {
  KeyCode code = 0;
  bool shifted = false;  // the keysym is on the key's second level
};

std::optional<TKeyCode> KeyCodeOf(Display* d, unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (!code) return std::nullopt;
  if (XkbKeycodeToKeysym(d, code, 0, 0) == keysym) return TKeyCode{code, false};
  if (XkbKeycodeToKeysym(d, code, 0, 1) == keysym) return TKeyCode{code, true};
  return std::nullopt;
}

}  // namespace

bool SendThroughXTest(const TInputPlan& plan) {
  std::lock_guard<std::mutex> lock(connectionLock);
  Display* d = Connection();
  if (!d) return false;
  // Every key's code before anything is sent: a plan is sent whole or not at all.
  std::vector<TKeyCode> codes;
  for (const TInputStep& s : plan.steps) {
    if (s.kind != TInputStep::Key) continue;
    const auto code = KeyCodeOf(d, s.keysym);
    if (!code) return false;
    codes.push_back(*code);
  }
  if (plan.clearModifiers) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask);
    if (mask & (ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask))
      return false;
  }
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  std::size_t key = 0;
  for (const TInputStep& s : plan.steps) {
    switch (s.kind) {
      case TInputStep::Move:
        XTestFakeMotionEvent(d, DefaultScreen(d), s.x, s.y, CurrentTime);
        break;
      case TInputStep::Button:
        XTestFakeButtonEvent(d, s.number, s.down, CurrentTime);
        break;
      case TInputStep::Key: {
        // A keysym on a key's second level is typed with Shift held around it, as xdotool does.
        const TKeyCode code = codes[key++];
        if (code.shifted && s.down) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code.code, s.down, CurrentTime);
        if (code.shifted && !s.down) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        break;
      }
      case TInputStep::Pause:
        usleep(useconds_t(s.ms) * 1000);
        break;
    }
    XSync(d, False);
  }
  return true;
}

}  // namespace desktopcheck
