#!/usr/bin/env python3
"""Checks scripts/mutate.py's reading of the plant lists and of a CTest run, and the desktop
checks' runner narrowed by GTEST_FILTER, as a plant's filter narrows a desktop entry's run, and
ending its window manager."""
import importlib.util
import os
import shutil
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
spec = importlib.util.spec_from_file_location("mutate", ROOT / "scripts" / "mutate.py")
mutate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mutate)


def parse(text):
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "area.plants"
        path.write_text(text, encoding="utf-8")
        return mutate.parse_plants(path)


BLOCK = """plant: {name}
file: a.cpp
find: {find}
replace: {replace}
tests: ^test_x$
why: it breaks
"""


class ListTest(unittest.TestCase):
    def test_texts_keep_their_spaces_and_escapes(self):
        cases = [
            # as written, as planted
            ("  if (x)\\n    y();", "  if (x)\n    y();"),
            ('Print("\\\\n");', 'Print("\\n");'),  # a backslash and an n, as in a C++ literal
            ("a \\t b", "a \\t b"),  # other escapes stay as written
            ("ends with a backslash \\", "ends with a backslash \\"),
        ]
        for written, planted in cases:
            with self.subTest(written=written):
                (p,) = parse(BLOCK.format(name="p", find=written, replace=written))
                self.assertEqual(p.find, planted)
                self.assertEqual(p.replace, planted)

    def test_blocks_comments_and_an_empty_replacement(self):
        text = "# a comment\n\n" + BLOCK.format(name="a", find="x", replace="") + "\n\n" + \
            BLOCK.format(name="b", find="y", replace="z").replace("why:", "filter: A.*\nwhy:")
        a, b = parse(text)
        self.assertEqual((a.name, a.replace, a.filter, a.area), ("a", "", "", "area"))
        self.assertEqual((b.name, b.replace, b.filter), ("b", "z", "A.*"))

    def test_a_malformed_plant_is_refused_with_its_line(self):
        cases = [
            (BLOCK.format(name="p", find="x", replace="y").replace("tests: ^test_x$\n", ""), r"area.plants:1: .*lacks tests"),
            (BLOCK.format(name="p", find="x", replace="y").replace("why:", "reason:"), r"area.plants:6: not a line"),
            (BLOCK.format(name="p", find="x", replace="y") + "find: again\n", r"area.plants:7: find given twice"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(mutate.PlantError, message):
                    parse(text)


class CTestOutputTest(unittest.TestCase):
    def test_the_failed_entries_and_tests_are_named_once(self):
        output = """
1/2 Test #5: test_vcl .........................***Failed    3.21 sec
[  FAILED  ] ModalTest.AWindowAskedToCloseByTheWindowSystemClosesAlone (12 ms)
[  FAILED  ] ModalTest.AWindowAskedToCloseByTheWindowSystemClosesAlone
aborted in test PartsHandlerFreesTest.ThePartsOfAFreedControlRaiseNoEvent

The following tests FAILED:
\t  5 - test_vcl (Failed)
\t  9 - test_user (Subprocess aborted)
"""
        self.assertEqual(mutate.failures(output), [
            "test_vcl", "test_user", "ModalTest.AWindowAskedToCloseByTheWindowSystemClosesAlone",
            "PartsHandlerFreesTest.ThePartsOfAFreedControlRaiseNoEvent"])
        # A program ended by a sanitizer before it named the test: where its checks failed.
        output = """/work/tree/tests/platform/rtl/LifetimeTest.cpp:488: Failure
Value of: LifeDestroyed("Form")
The following tests FAILED:
	  1 - test_rtl (Subprocess aborted)
"""
        self.assertEqual(mutate.failures(output), ["test_rtl", "LifetimeTest.cpp:488"])


# A stand-in for a test program: lists its tests as GoogleTest does (those its filter names, by
# the shell's patterns: enough for these filters; an empty filter names all), and otherwise
# prints its arguments; with FAKE_STOPS_THE_WINDOW_MANAGER it fails instead, leaving the window
# manager stopped (a check that ended while it held it so).
FAKE_PROGRAM = r"""#!/usr/bin/env bash
filter=""; list=""
for a in "$@"; do
  case $a in --gtest_filter=*) filter=${a#--gtest_filter=} ;; --gtest_list_tests) list=1 ;; esac
done
if [ -z "$list" ]; then
  if [ -n "${FAKE_STOPS_THE_WINDOW_MANAGER:-}" ]; then
    kill -STOP "$(xprop -root _OPENBOX_PID | awk '{print $3}')"
    exit 1
  fi
  echo "ran with: $*"; exit 0
fi
last=""
for t in Sdl.DISABLED_Menu Sdl.DISABLED_Dialog Plain.Menu SdlManaged.DISABLED_Menu; do
  suite=${t%%.*}; name=${t#*.}; hit=""
  positive=${filter%%-*}
  IFS=: read -ra patterns <<<"${positive:-*}"
  for p in "${patterns[@]}"; do [[ $t == $p ]] && hit=1; done
  [[ $filter == *-* ]] && IFS=: read -ra negative <<<"${filter#*-}" && for p in "${negative[@]}"; do [[ $t == $p ]] && hit=""; done
  [ -z "$hit" ] && continue
  [ "$suite" != "$last" ] && echo "$suite." && last=$suite
  echo "  $name"
done
"""


def fake_program(folder):
    program = Path(folder) / "test_fake"
    program.write_text(FAKE_PROGRAM)
    program.chmod(0o755)
    return program


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "the desktop checks' tools are missing")
class DesktopFilterTest(unittest.TestCase):
    """GTEST_FILTER narrows the desktop checks' runner to the checks both filters name, as a
    plant's filter narrows a desktop entry's run."""

    def run_checks(self, gtest_filter):
        with tempfile.TemporaryDirectory() as folder:
            program = fake_program(folder)
            env = dict(os.environ, GTEST_FILTER=gtest_filter)
            return subprocess.run([str(ROOT / "tests/support/desktop/run-desktop-checks.sh"), str(program)],
                                  env=env, capture_output=True, text=True, timeout=60)

    def test_the_checks_both_filters_name_run(self):
        cases = [
            # GTEST_FILTER, what runs (None: none, skipped)
            ("*Menu*", "Sdl.DISABLED_Menu"),
            ("*Menu*:*Dialog*", "Sdl.DISABLED_Dialog:Sdl.DISABLED_Menu"),
            ("Plain.*", None),  # a test that is no desktop check
        ]
        for gtest_filter, runs in cases:
            with self.subTest(filter=gtest_filter):
                out = self.run_checks(gtest_filter)
                if runs is None:
                    self.assertEqual(out.returncode, 77, out.stdout + out.stderr)
                else:
                    self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                    self.assertIn(f"--gtest_filter={runs}", out.stdout)


@unittest.skipUnless(all(shutil.which(t) for t in ("Xvfb", "xdotool", "openbox", "xprop")),
                     "the desktop checks' tools are missing")
class DesktopWindowManagerEndTest(unittest.TestCase):
    """The runner ends its window manager also when a check ended while it held the window manager
    stopped (which takes no signal to end until it goes on), and then ends itself."""

    def test_a_window_manager_left_stopped_is_ended(self):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, FAKE_STOPS_THE_WINDOW_MANAGER="1")
            env.pop("GTEST_FILTER", None)
            run = subprocess.Popen([str(ROOT / "tests/support/desktop/run-desktop-checks.sh"), "--window-manager",
                                    str(fake_program(folder))], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, start_new_session=True)
            try:
                out, _ = run.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                run.communicate()
                self.fail("the runner waits for the window manager left stopped")
            self.assertEqual(run.returncode, 1, out)


if __name__ == "__main__":
    unittest.main()
