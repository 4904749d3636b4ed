// The desktop checks' input sent from within the test program through the display's XTest
// extension, on a connection of its own: the xdotool commands the checks use most (pointer
// moves, clicks, presses, keys, typed ASCII text) read into steps and sent as the same real
// input xdotool sends, without starting a process for each command (a tenth of a second each
// under the sanitizers, and xdotool's --sync waits by polling). A command with anything else in
// it (a window command, an option not read here, a key the keymap lacks) is left to xdotool.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktopcheck {

// One step of input. Keys are keysyms; their key codes are found at sending time.
struct TInputStep {
  enum TKind { Move, Button, Key, Pause };
  TKind kind = Pause;
  int x = 0, y = 0;          // Move: screen point
  unsigned number = 0;       // Button: 1 left, 2 middle, 3 right, 4 and 5 the wheel
  unsigned long keysym = 0;  // Key
  bool down = false;         // Button, Key: pressed or released
  int ms = 0;                // Pause
  bool operator==(const TInputStep&) const = default;

  static TInputStep MoveTo(int x, int y) { return {Move, x, y}; }
  static TInputStep ButtonEvent(unsigned number, bool down) { return {Button, 0, 0, number, 0, down}; }
  static TInputStep KeyEvent(unsigned long keysym, bool down) { return {Key, 0, 0, 0, keysym, down}; }
  static TInputStep PauseFor(int ms) { return {Pause, 0, 0, 0, 0, false, ms}; }
};

struct TInputPlan {
  std::vector<TInputStep> steps;
  // xdotool's --clearmodifiers: held modifiers are let go for the keys. Sent here only when
  // none is held.
  bool clearModifiers = false;
};

// The steps of an xdotool command line (its arguments, quoted as for the shell); nothing when
// it holds a command or an option not read here.
std::optional<TInputPlan> ReadInputCommand(const std::string& args);

// Sends the steps (synchronised with the display after each: its input has then happened);
// false, with nothing sent, when they cannot be sent as xdotool would (no display or no XTest,
// a key without a key code of level one or two, a modifier held where --clearmodifiers asks
// for none).
bool SendThroughXTest(const TInputPlan& plan);

}  // namespace desktopcheck
