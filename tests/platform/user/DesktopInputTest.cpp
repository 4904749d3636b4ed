// The desktop checks' input reader: the xdotool command lines the checks send read into the
// steps xdotool itself would send (their order and pauses; Shift for a capital is added at
// sending time), and every line it cannot send the same way left to xdotool whole.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/desktop/XTestInput.h"

namespace desktopcheck {
// A step as a failing comparison shows it.
void PrintTo(const TInputStep& s, std::ostream* os) {
  static const char* const kinds[] = {"move", "button", "key", "pause"};
  *os << kinds[s.kind] << "(" << s.x << "," << s.y << " button " << s.number << " keysym 0x" << std::hex << s.keysym
      << std::dec << (s.down ? " down" : " up") << " " << s.ms << " ms)";
}
}  // namespace desktopcheck

using desktopcheck::ReadInputCommand;
using desktopcheck::TInputStep;

namespace {

// Short names for the table.
constexpr auto Move = &TInputStep::MoveTo;
constexpr auto Button = &TInputStep::ButtonEvent;
constexpr auto Key = &TInputStep::KeyEvent;
constexpr auto Pause = &TInputStep::PauseFor;

struct TReadCase {
  const char* line;
  bool clearModifiers;
  std::vector<TInputStep> steps;
};

TEST(DesktopInput, ReadsTheCommandsIntoXdotoolsSteps) {
  const TReadCase cases[] = {
      {"mousemove --sync 10 20 mousemove --sync 7 17 click 1",
       false,
       {Move(10, 20), Move(7, 17), Button(1, true), Pause(12), Button(1, false)}},
      {"mousemove 4 5 mousedown 1 mousemove 9 9 mouseup 1",
       false,
       {Move(4, 5), Button(1, true), Move(9, 9), Button(1, false)}},
      {"click --repeat 2 --delay 40 1",
       false,
       {Button(1, true), Pause(12), Button(1, false), Pause(40), Button(1, true), Pause(12), Button(1, false)}},
      {"click --repeat 2 5",
       false,
       {Button(5, true), Pause(12), Button(5, false), Pause(100), Button(5, true), Pause(12), Button(5, false)}},
      // A key sequence presses its keys in turn and lets them go the other way round.
      {"key --clearmodifiers ctrl+a",
       true,
       {Key(XK_Control_L, true), Pause(6), Key(XK_a, true), Pause(6), Key(XK_a, false), Pause(6),
        Key(XK_Control_L, false), Pause(6)}},
      {"key Down Return",
       false,
       {Key(XK_Down, true), Pause(6), Key(XK_Down, false), Pause(6), Key(XK_Return, true), Pause(6),
        Key(XK_Return, false), Pause(6)}},
      // Keys end at the next command.
      {"mousemove 3 3 keydown shift click 1 keyup shift",
       false,
       {Move(3, 3), Key(XK_Shift_L, true), Pause(6), Button(1, true), Pause(12), Button(1, false),
        Key(XK_Shift_L, false), Pause(6)}},
      {"type --delay 10 'C%'",
       false,
       {Key(XK_C, true), Pause(5), Key(XK_C, false), Pause(5), Key(XK_percent, true), Pause(5), Key(XK_percent, false),
        Pause(5)}},
      {"type --delay 1 -- 'a b'",
       false,
       {Key(XK_a, true), Key(XK_a, false), Key(XK_space, true), Key(XK_space, false), Key(XK_b, true),
        Key(XK_b, false)}},
      {"type x", false, {Key(XK_x, true), Pause(6), Key(XK_x, false), Pause(6)}},
  };
  for (const TReadCase& c : cases) {
    const auto plan = ReadInputCommand(c.line);
    ASSERT_TRUE(plan) << c.line;
    EXPECT_EQ(plan->clearModifiers, c.clearModifiers) << c.line;
    EXPECT_EQ(plan->steps, c.steps) << c.line;
  }
}

TEST(DesktopInput, LeavesToXdotoolWhatItDoesNotSendTheSameWay) {
  const char* const lines[] = {
      "windowclose 4194305",                        // another client's window command
      "search --name Korvan",                       //
      "mousemove --sync 400 300 windowactivate 5",  // a chain with one such command: whole
      "mousemove -5 3",                             // off the screen: xdotool's reading of the sign
      "mousemove --sync 12",                        // a point without its y
      "mousemove --window 5 1 2",                   // an option not read here
      "click 6",                                    // no such button
      "click --repeat 2",                           // no button
      "key",                                        // no key
      "key NoSuchKeyName",                          //
      "key ctrl+",                                  //
      "key --delay x Return",                       //
      "type a b",                                   // xdotool types both words
      "type 'caf\xc3\xa9'",                         // beyond ASCII: xdotool maps a key of its own for it
      "type \"$HOME\"",                             // the shell would expand it
      "type 'unclosed",                             //
      "",                                           //
  };
  for (const char* line : lines) EXPECT_FALSE(ReadInputCommand(line)) << line;
}

}  // namespace
