#!/usr/bin/env python3
"""Checks scripts/mutate.py's reading of the plant lists and of a CTest run, the plants it makes
from a change's lines (scripts/mutants.py) and a whole run of them on a stand-in project, and
the desktop checks' runner narrowed by GTEST_FILTER, as a plant's filter narrows a desktop
entry's run, and ending its window manager."""
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
spec = importlib.util.spec_from_file_location("mutate", ROOT / "scripts" / "mutate.py")
mutate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mutate)
mutants = mutate.mutants


def parse_file(path):
    return mutate.parse_plants(path)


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


def made(lines, at):
    """The plants made from line `at` (1-based) of a snippet: (what, the replacement of the
    plant's text, which is that line when the line is unique), without blanks."""
    text = "\n".join(lines) + "\n"
    return [(m.op, without_blanks(m.replace)) for m in mutants.mutants_of(text, "a.cpp", {at})]


def without_blanks(text):
    """The text without its blanks: a padded replacement is compared by its tokens."""
    return text.replace(" ", "")


class MadePlantsTest(unittest.TestCase):
    def test_the_faults_of_a_line(self):
        cases = [
            # the lines, the changed line, the plants made of it (op, replacement)
            (["void F() {", "  if (n < size) return;", "}"], 2, [
                ("condition-negated", "  if (!(n < size)) return;"),
                ("guard-removed", ""),
                ("lt-le", "  if (n <= size) return;"),
                ("lt-ge", "  if (n >= size) return;")]),
            # A loop's bound and its only statement, which leaves an empty block.
            (["void F() {", "  for (int i = 0; i <= n; ++i) Use(i);", "}"], 2, [
                ("plus-one", "  for (int i = 1; i <= n; ++i) Use(i);"),
                ("le-lt", "  for (int i = 0; i < n; ++i) Use(i);"),
                ("le-gt", "  for (int i = 0; i > n; ++i) Use(i);"),
                ("statement-removed", "  for (int i = 0; i <= n; ++i) {}")]),
            # `!` dropped from a lone `!x` condition is its negation, made once.
            (["void F() {", "  if (!held) return;", "}"], 2, [
                ("condition-negated", "  if (held) return;"), ("guard-removed", "")]),
            (["void F() {", "  ok = a == b && !c;", "}"], 2, [
                ("statement-removed", ""),
                ("eq-ne", "  ok = a != b && !c;"),
                ("and-or", "  ok = a == b || !c;"),
                ("not-dropped", "  ok = a == b && c;")]),
            # A chain of one operator: the swapped one's operands in brackets.
            (["void F() {", "  if (a || b || c) Go();", "}"], 2, [
                ("condition-negated", "  if (!(a || b || c)) Go();"),
                ("or-and", "  if ((a && b) || c) Go();"),
                ("or-and-2", "  if (a || (b && c)) Go();"),
                ("statement-removed", "  if (a || b || c) {}")]),
            (["bool F() {", "  return a && b && c;", "}"], 2, [
                ("return-default", "  return {};"),
                ("and-or", "  return (a) || (b && c);"),
                ("and-or-2", "  return (a && b) || (c);")]),
            # Conversions to arithmetic and date types; a returned value.
            (["void F() {", "  x = static_cast<int>(d) + std::size_t(k) - (long)m;", "}"], 2, [
                ("statement-removed", ""),
                ("cast-dropped", "  x = (d) + std::size_t(k) - (long)m;"),
                ("cast-dropped-2", "  x = static_cast<int>(d) + (k) - (long)m;"),
                ("cast-dropped-3", "  x = static_cast<int>(d) + std::size_t(k) - m;")]),
            # A lambda that deduces its return type takes no `return {};`; one that names it does.
            (["void F() {", "  auto less = [&](int a) { if (a) { return a < b; } return false; };", "}"], 2, [
                ("condition-negated", "  auto less = [&](int a) { if (!(a)) { return a < b; } return false; };"),
                ("guard-removed", "  auto less = [&](int a) { return false; };"),
                ("lt-le", "  auto less = [&](int a) { if (a) { return a <= b; } return false; };"),
                ("lt-ge", "  auto less = [&](int a) { if (a) { return a >= b; } return false; };"),
                ("false-true", "  auto less = [&](int a) { if (a) { return a < b; } return true; };")]),
            (["void F() {", "  auto f = [&]() -> int { return n + 1; };", "}"], 2, [
                ("return-default", "  auto f = [&]() -> int { return {}; };"),
                ("plus-one", "  auto f = [&]() -> int { return n + 2; };"),
                ("minus-one", "  auto f = [&]() -> int { return n + 0; };")]),
            (["Variant F() {", "  return VarAsType(v, varDate);", "}"], 2, [
                ("return-default", "  return {};"),
                ("conversion-dropped", "  return (v);")]),
            # Literals: a base and a suffix kept, 0 only up; true and false.
            (["void F() {", "  n += 0x10 + 7u - 0;", "}"], 2, [
                ("statement-removed", ""),
                ("plus-one", "  n += 0x11 + 7u - 0;"),
                ("minus-one", "  n += 0xF + 7u - 0;"),
                ("plus-one-2", "  n += 0x10 + 8u - 0;"),
                ("minus-one-2", "  n += 0x10 + 6u - 0;"),
                ("plus-one-3", "  n += 0x10 + 7u - 1;")]),
            (["void F() {", "  Show(true);", "}"], 2, [("statement-removed", ""), ("true-false", "  Show(false);")]),
            (["void F() {", "  ++count; *at = 2;", "}"], 2, [
                ("statement-removed", "   *at = 2;"), ("statement-removed-2", "  ++count; "),
                ("plus-one", "  ++count; *at = 3;"), ("minus-one", "  ++count; *at = 1;")]),
            # A case's statement; its label's value is left (two equal labels do not compile).
            (["void F(int k) {", "  switch (k) {", "    case 1: Go(); break;", "  }", "}"], 3, [
                ("statement-removed", "    case 1:  break;")]),
            # Template brackets, references and declarations are no operators and no statements.
            (["void F() {", "  std::vector<std::pair<int, int>> v = Make<Foo>(n > 0);", "}"], 2, [
                ("gt-ge", "  std::vector<std::pair<int, int>> v = Make<Foo>(n >= 0);"),
                ("gt-le", "  std::vector<std::pair<int, int>> v = Make<Foo>(n <= 0);"),
                ("plus-one", "  std::vector<std::pair<int, int>> v = Make<Foo>(n > 1);")]),
            (["void F() {", "  auto&& r = Pick(p && q);", "}"], 2, [("and-or", "  auto&& r = Pick(p || q);")]),
            (["void F(TList&& list, int&& n);"], 1, []),
            # A condition that declares has no negation; a do-while's is left (it may never end).
            (["void F() {", "  if (auto* p = Find()) Use(p);", "}"], 2, [("statement-removed", "  if (auto* p = Find()) {}")]),
            (["void F() {", "  do {", "    Step();", "  } while (More());", "}"], 4, []),
            # A guard of several lines goes whole; its lines keep their breaks.
            (["void F() {", "  if (done) {", "    return x;", "  }", "  Go();", "}"], 2, [
                ("condition-negated", "  if (!(done)) {"),
                ("guard-removed", "\n\n")]),
            # Comments, strings, characters and directives are left alone.
            (["void F() {", '  Log("a < b", \'<\', R"(x < 1)"); // c < d', "}"], 2, [("statement-removed", "   // c < d")]),
            (["/* if (a < b)", "   return 1; */"], 1, []),
            (["#define LIMIT(a) (a < 10 && a > 0)"], 1, []),
            (["// if (a < b) return 1;"], 1, []),
        ]
        for lines, at, expected in cases:
            with self.subTest(line=lines[at - 1]):
                self.assertEqual(made(lines, at), [(op, without_blanks(r)) for op, r in expected])

    def test_a_shorter_replacement_keeps_the_columns_after_it(self):
        cases = [
            ("  x = static_cast<int>(d) + 1;", "cast-dropped", "  x =                 (d) + 1;"),
            ("  ok = !a && b;", "not-dropped", "  ok =  a && b;"),
            ("  if (!a) Go();", "condition-negated", "  if (a ) Go();"),
            ("  Use(a); Go();", "statement-removed", "          Go();"),
            ("  if (a >= 10) Go();", "ge-gt", "  if (a >  10) Go();"),
            ("  if (a >= 10) Go();", "minus-one", "  if (a >= 9 ) Go();"),
        ]
        for line, op, replaced in cases:
            with self.subTest(line=line, op=op):
                plants = mutants.mutants_of("void F() {\n" + line + "\n}\n", "a.cpp", {2})
                self.assertIn(replaced, [m.replace for m in plants if m.op == op])

    def test_a_plants_text_is_widened_until_it_occurs_once(self):
        text = "void A() {\n  x = 1;\n  Use(x);\n}\nvoid B() {\n  x = 1;\n  Use(y);\n}\n"
        plants = mutants.mutants_of(text, "a.cpp", {6})
        self.assertEqual([(m.op, m.find, m.replace) for m in plants], [
            ("statement-removed", "void B() {\n  x = 1;", "void B() {\n"),
            ("plus-one", "void B() {\n  x = 1;", "void B() {\n  x = 2;"),
            ("minus-one", "void B() {\n  x = 1;", "void B() {\n  x = 0;")])
        for m in plants:
            self.assertEqual(text.count(m.find), 1)
        # Written to a list and read back, a text with line breaks and backslashes is the same.
        m = mutants.mutants_of('void F() {\n  Print("\\n");\n  Print("\\n");\n}\n', "a.cpp", {3})[0]
        (p,) = parse(BLOCK.format(name="p", find=mutants.escape(m.find), replace=mutants.escape(m.replace)))
        self.assertEqual((p.find, p.replace), (m.find, m.replace))

    def test_a_seeded_sample_keeps_each_lines_choice(self):
        text = "void F() {\n  if (a < b) x = 1;\n  if (c > d) y = 2;\n}\n"
        every = mutants.mutants_of(text, "a.cpp", {2, 3})
        one = mutants.sample(every, 1, seed=7)
        self.assertEqual(sorted(m.line for m in one), [2, 3])
        self.assertEqual([m.op for m in one], [m.op for m in mutants.sample(every, 1, seed=7)])
        only_line_3 = mutants.sample(mutants.mutants_of(text, "a.cpp", {3}), 1, seed=7)
        self.assertEqual([m.op for m in only_line_3], [m.op for m in one if m.line == 3])
        self.assertEqual(mutants.sample(every, 0, seed=7), every)

    def test_the_lines_a_change_touched(self):
        with tempfile.TemporaryDirectory() as folder:
            top = Path(folder)
            def run(*command):
                subprocess.run(command, cwd=top, check=True, capture_output=True)
            run("git", "init", "-q")
            (top / "lib").mkdir()
            (top / "tests").mkdir()
            (top / "lib" / "a.cpp").write_text("one\ntwo\nthree\nfour\n")
            (top / "lib" / "gone.cpp").write_text("x\n")
            (top / "tests" / "t.cpp").write_text("t\n")
            run("git", "add", ".")
            run("git", "-c", "user.name=n", "-c", "user.email=e", "commit", "-qm", "c")
            (top / "lib" / "a.cpp").write_text("one\nTWO\nthree\nfour\nfive\nsix\n")
            (top / "lib" / "gone.cpp").unlink()
            (top / "lib" / "new.h").write_text("a\nb\n")
            (top / "lib" / "notes.py").write_text("p\n")
            (top / "tests" / "t.cpp").write_text("T\n")
            self.assertEqual(mutants.changed_lines(top, "HEAD"), {"lib/a.cpp": {2, 5, 6}, "lib/new.h": {1, 2, 3}})
            self.assertEqual(mutants.changed_lines(top, "HEAD", ["lib/new.h"]), {"lib/new.h": {1, 2, 3}})


def fake_build(folder, libraries, programs):
    """A build directory as the build's files describe it: `libraries` {target: sources},
    `programs` {target: (sources, libraries linked, CTest entries)}; each target one unity unit."""
    build = Path(folder) / "build"
    lines = []
    for target, sources in list(libraries.items()) + [(t, p[0]) for t, p in programs.items()]:
        unity = build / f"CMakeFiles/{target}.dir/Unity/unity_0_cxx.cxx"
        unity.parent.mkdir(parents=True, exist_ok=True)
        unity.write_text("".join(f'#include "{Path(folder) / s}"\n' for s in sources))
        lines.append(f"build CMakeFiles/{target}.dir/Unity/unity_0_cxx.cxx.o: CXX_COMPILER__{target}_Release {unity}")
    for target in libraries:
        lines.append(f"build lib{target}.a: CXX_STATIC_LIBRARY_LINKER__{target}_Release "
                     f"CMakeFiles/{target}.dir/Unity/unity_0_cxx.cxx.o")
    tests = []
    for target, (_, linked, entries) in programs.items():
        lines.append(f"build {target}: CXX_EXECUTABLE_LINKER__{target}_Release CMakeFiles/{target}.dir/Unity/"
                     f"unity_0_cxx.cxx.o | {' '.join(f'lib{l}.a' for l in linked)} || x")
        for entry, runner in entries:
            command = [runner, str(build / target)] if runner else [str(build / target)]
            tests.append(f"add_test([=[{entry}]=] " + " ".join(f'"{c}"' for c in command) + ")")
    (build / "build.ninja").write_text("\n".join(lines) + "\n")
    (build / "CTestTestfile.cmake").write_text("\n".join(tests) + "\n")
    return mutate.BuildGraph(build)


class RoadTest(unittest.TestCase):
    def test_a_files_library_and_the_entries_of_its_road(self):
        with tempfile.TemporaryDirectory() as folder:
            graph = fake_build(folder, {
                "classes": ["base/Kinds.cpp"],  # a second library in the folder
                "base": ["base/Base.cpp", "base/Classes.cpp"],
                "data": ["data/Data.cpp", "data/Sort.cpp"],
                "backend": ["backend/Sdl.cpp"],  # no tests of its own
                "gui": ["gui/Gui.cpp"],
            }, {
                "test_base": (["tests/base/BaseTest.cpp"], ["base", "classes"], [("test_base", "")]),
                "test_kinds": (["tests/base/kinds/KindsTest.cpp"], ["classes"], [("test_kinds", "")]),
                "test_data": (["tests/data/DataTest.cpp"], ["data", "base", "classes"], [("test_data", "")]),
                "test_app": (["tests/app/AppTest.cpp"], ["data", "base", "classes", "backend"],
                             [("test_app", ""), ("test_app_desktop", "run-desktop-checks.sh")]),
                "test_user": (["tests/user/UserTest.cpp"], ["backend", "classes"], [("test_user", "")]),
                "test_gui": (["tests/gui/GuiTest.cpp"], ["gui", "data", "base"], [("test_gui", "")]),
                # Links the fewest libraries, but it is no test of gui/.
                "test_tool": (["tests/tool/ToolTest.cpp"], ["gui"], [("test_tool", "")]),
            })
            entries = ["test_base", "test_kinds", "test_data", "test_app", "test_app_desktop", "test_user", "test_gui",
                       "test_tool", "script_x"]
            cases = [
                # file, its library, near entries, far entries
                ("data/Sort.cpp", "data", ["test_data"], ["test_app", "test_app_desktop", "test_gui"]),
                ("data/internal/Keys.h", "data", ["test_data"], ["test_app", "test_app_desktop", "test_gui"]),
                ("gui/Gui.h", "gui", ["test_gui"], ["test_tool"]),
                ("base/Kinds.h", "classes", ["test_kinds"], ["test_base", "test_data", "test_app",
                                                              "test_app_desktop", "test_user"]),
                ("base/Other.h", "base", ["test_base"], ["test_data", "test_app", "test_app_desktop", "test_gui"]),
                ("backend/Sdl.cpp", "backend", ["test_user"], ["test_app", "test_app_desktop"]),
                ("docs/x.h", None, None, None),
            ]
            for path, library, near, far in cases:
                with self.subTest(path=path):
                    self.assertEqual(graph.library_of(path), library)
                    if library:
                        self.assertEqual(graph.road(library, entries), (near, far))


class KeepTest(unittest.TestCase):
    def test_the_caught_made_plants_are_appended_narrowed_to_what_caught_them(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "area.plants"
            path.write_text(BLOCK.format(name="a-3-lt-le", find="x", replace="y"))
            stage = mutate.Stage("^(test_a)$", "", ["test_a"])

            def plant(name, made=True):
                return mutate.Plant(name=name, area="since", file="a.cpp", find="  if (a < b)\n    Go();",
                                    replace="  if (a <= b)\n    Go();", tests="", filter="", why="`<` made `<=`",
                                    where="a.cpp:3", made=made)
            plants = [plant("a-3-lt-le"), plant("a-4-plus-one"), plant("a-5-eq-ne"), plant("listed", made=False)]
            results = {"a-3-lt-le": ("CAUGHT", "", {}), "a-4-plus-one": ("CAUGHT", "", {}),
                       "a-5-eq-ne": ("SURVIVED", "", {}), "listed": ("CAUGHT", "", {})}
            caught_by = {"a-3-lt-le": (stage, ["test_a", "Suite.Name", "Cases/Param.Name/3", "ATest.cpp:12"]),
                         "a-4-plus-one": (stage, ["test_a", "did not end within 120 s"]),
                         "listed": (stage, ["test_a"])}
            self.assertEqual(mutate.keep(plants, results, caught_by, path), 2)
            first, second, third = mutate.parse_plants(path)
            self.assertEqual(first.name, "a-3-lt-le")
            self.assertEqual((second.name, second.filter, second.tests), ("a-3-lt-le-2", "Suite.Name:Cases/Param.Name/3",
                                                                          "^(test_a)$"))
            self.assertEqual((second.find, second.replace, second.why),
                             (plants[0].find, plants[0].replace, "`<` made `<=` (a.cpp:3)"))
            self.assertEqual((third.name, third.filter), ("a-4-plus-one", ""))


class LimitTest(unittest.TestCase):
    def test_a_plants_limit_counts_cpu_seconds_not_seconds(self):
        # A loop that never ends passes the limit; a wait as long does not (a busy machine's
        # slow run is no catch); the CPU seconds of what a command waited for count.
        spin = "import time\nt = time.process_time()\nwhile time.process_time() - t < {}: pass\n"
        cases = [
            # command, CPU limit, over it
            ([sys.executable, "-c", spin.format(1e9)], 0.5, True),
            (["sleep", "1.5"], 0.5, False),
            # Two that each stay under the limit, one after the other, pass it together.
            (["bash", "-c", f"for i in 1 2; do {sys.executable} -c '{spin.format(0.4)}'; done; sleep 1.5"], 0.5, True),
        ]
        with tempfile.TemporaryDirectory() as folder:
            runner = mutate.Runner(Path(folder), Path(folder) / "logs", 1)
            for command, limit, over in cases:
                with self.subTest(command=command[-1][:40]):
                    status, stopped = runner.run(command, Path(folder) / "log", cpu_limit=limit)
                    self.assertEqual(stopped, over)
                    if not over:
                        self.assertEqual(status, 0)


class JobsTest(unittest.TestCase):
    def test_the_default_is_the_cpu_set_shared_among_the_trees(self):
        env = dict(os.environ)
        env.pop("JOBS", None)
        cases = [
            # CPUs this process may use, JOBS, trees, jobs in each
            ({0, 1, 2}, None, 1, 3),
            ({4, 5, 6, 7}, None, 2, 2),
            ({3}, None, 2, 1),
            ({0, 1}, "6", 2, 3),
        ]
        for cpus, jobs, trees, expected in cases:
            with self.subTest(cpus=cpus, jobs=jobs, trees=trees):
                env_case = dict(env, **({"JOBS": jobs} if jobs else {}))
                with mock.patch.dict(os.environ, env_case, clear=True), \
                        mock.patch.object(os, "sched_getaffinity", return_value=cpus):
                    self.assertEqual(mutate.default_jobs(trees), expected)


# A stand-in project for a whole run of plants made from a change: a library (lib/) and the test
# program of its folder (tests/lib), built by CMake and Ninja through scripts/build.sh as this
# repository's is (the checked build's folder, build-asan/), its test an entry of CTest.
STAND_IN = {
    ".gitignore": "/build*/\n",
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.20)
project(StandIn CXX)
set(CMAKE_BUILD_TYPE Release)
add_library(calc STATIC lib/calc.cpp)
target_include_directories(calc PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(test_calc tests/lib/CalcTest.cpp)
target_link_libraries(test_calc calc)
add_executable(test_app tests/app/AppTest.cpp)
target_link_libraries(test_app calc)
enable_testing()
add_test(NAME test_calc COMMAND test_calc)
add_test(NAME test_app COMMAND test_app)
""",
    "scripts/deps.sh": "#!/usr/bin/env bash\n",
    "scripts/build-settings.sh": "sanitizer_environment() { :; }\ntools_in_huge_pages() { :; }\n",
    "scripts/build.sh": """#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$KORVAN_SANITIZE" = 1 ] && build=build-asan || build=build
[ -f $build/build.ninja ] || cmake -S . -B $build -G Ninja >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build $build -j "$JOBS" "${targets[@]}"
""",
    "lib/calc.h": "enum class Kind { A, B };\nint Clamp(int v, int hi);\nKind ToKind(int n);\nint Twice(int v);\n"
                  "inline int Unused() { return 7; }\n",
    "lib/calc.cpp": """#include "lib/calc.h"
int Clamp(int v, int hi) {
  return v + 1;
}
Kind ToKind(int n) { return Kind::A; }
int Twice(int v) { return 0; }
""",
    "tests/lib/CalcTest.cpp": """#include "lib/calc.h"
int main() { return Clamp(5, 3) == 3 && Clamp(2, 4) == 3 && ToKind(1) == Kind::B ? 0 : 1; }
""",
    "tests/app/AppTest.cpp": """#include "lib/calc.h"
int main() { return Clamp(3, 3) == 4 ? 0 : 1; }
""",
}
# The change: a guard whose bound only the test of another program sees (`>` made `>=` is caught
# on the far road), a conversion whose drop does not compile, a function no test calls (its
# returned value dropped survives) and a line of a header no object compiles.
CHANGED = {
    "lib/calc.cpp": """#include "lib/calc.h"
int Clamp(int v, int hi) {
  if (v > hi) return hi;
  return v + 1;
}
Kind ToKind(int n) { return static_cast<Kind>(n); }
int Twice(int v) { return v + v; }
""",
    "lib/calc.h": STAND_IN["lib/calc.h"].replace("return 7;", "return 8;"),
}


def make_stand_in(folder, files=STAND_IN):
    """The stand-in project, committed, with the change made and not committed."""
    top = Path(folder)
    for name, text in files.items():
        (top / name).parent.mkdir(parents=True, exist_ok=True)
        (top / name).write_text(text)
        if name.endswith(".sh"):
            (top / name).chmod(0o755)
    for name in ("mutate.py", "mutants.py"):
        shutil.copy(ROOT / "scripts" / name, top / "scripts" / name)
    for command in (["init", "-q"], ["add", "."], ["-c", "user.name=n", "-c", "user.email=e", "commit", "-qm", "x"]):
        subprocess.run(["git", *command], cwd=top, check=True, capture_output=True)
    for name, text in CHANGED.items():
        (top / name).write_text(text)
    return top


def stand_in_environment():
    return {k: v for k, v in os.environ.items() if not k.startswith(("JOBS", "GTEST", "CCACHE"))}


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja") and shutil.which("c++"),
                     "CMake, Ninja or a C++ compiler is missing")
class MadePlantsRunTest(unittest.TestCase):
    """scripts/mutate.py --since on the stand-in: each plant ends as it must, in two trees side by
    side, the far road's entries running for what the near ones let through, and the caught ones
    are kept in a list that reads back."""

    def test_a_change_is_planted_line_by_line(self):
        with tempfile.TemporaryDirectory() as folder:
            top = make_stand_in(folder)
            env = stand_in_environment()
            kept = top / "kept.plants"
            run = subprocess.run([sys.executable, "scripts/mutate.py", "--since", "HEAD", "--parallel", "2",
                                  "--jobs", "1", "--road", "all", "--keep", str(kept)], cwd=top, env=env, capture_output=True,
                                 text=True, timeout=300)
            out = run.stdout + run.stderr
            outcomes = {what: outcome for outcome, what in re.findall(r"^(\w+) +(lib/calc\.\w+:\d+:\d+ .*?) \(\d+ s",
                                                                         out, re.M)}
            self.assertEqual(outcomes, {
                "lib/calc.cpp:3:7 `v > hi` negated": "CAUGHT",
                "lib/calc.cpp:3:3 `if (v > hi) return hi;` removed": "CAUGHT",
                "lib/calc.cpp:3:9 `>` made `>=`": "CAUGHT",
                "lib/calc.cpp:3:9 `>` made `<=`": "CAUGHT",
                "lib/calc.cpp:3:22 `return hi;` made `return {};`": "CAUGHT",
                "lib/calc.cpp:6:29 `return static_cast<Kind>(n);` made `return {};`": "CAUGHT",
                "lib/calc.cpp:6:29 `static_cast<Kind>(n)` made `(n)`": "UNBUILT",
                "lib/calc.cpp:7:27 `return v + v;` made `return {};`": "SURVIVED",
                "lib/calc.h:5:30 `8` made `9`": "EQUIVALENT",
                "lib/calc.h:5:30 `8` made `7`": "EQUIVALENT",
                "lib/calc.h:5:30 `return 8;` made `return {};`": "EQUIVALENT",
            }, out)
            self.assertEqual(run.returncode, 1, out)
            self.assertIn("SURVIVED:\n  lib/calc.cpp:7:27 `return v + v;` made `return {};`: test_calc, test_app\n", out)
            self.assertIn("6 CAUGHT, 1 SURVIVED, 3 EQUIVALENT, 1 UNBUILT", out)
            plants = parse_file(kept)
            self.assertEqual(len(plants), 6)
            for p in plants:
                self.assertEqual(p.tests, "^(test_app)$" if "`>=`" in p.why else "^(test_calc)$", p.why)
                self.assertEqual((top / p.file).read_text().count(p.find), 1)
            # The scratch trees hold the tree's files again.
            for tree in ("tree", "tree-2"):
                self.assertEqual((top / "build-mutate" / tree / "lib/calc.cpp").read_text(), CHANGED["lib/calc.cpp"])


    def test_an_interrupted_run_puts_the_files_back_and_ends_its_programs(self):
        # The test program waits: the run is ended while both trees run it, each with a plant.
        files = dict(STAND_IN, **{"tests/lib/CalcTest.cpp": "#include <unistd.h>\nint main() { sleep(60); }\n"})
        with tempfile.TemporaryDirectory() as folder:
            top = make_stand_in(folder, files)
            run = subprocess.Popen([sys.executable, "scripts/mutate.py", "--since", "HEAD", "--parallel", "2", "--jobs",
                                    "1", "--no-baseline"], cwd=top, env=stand_in_environment(), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, start_new_session=True)
            logs = top / "build-mutate" / "logs"
            try:
                deadline = time.monotonic() + 120
                while len([f for f in logs.glob("calc-*.log") if not f.name.endswith(("compile.log", "build.log"))]) < 2:
                    self.assertLess(time.monotonic(), deadline, "the trees did not start their plants' tests")
                    self.assertIsNone(run.poll(), run.stdout.read() if run.poll() is not None else "")
                    time.sleep(0.1)
                run.send_signal(signal.SIGTERM)
                out, _ = run.communicate(timeout=60)
            finally:
                if run.poll() is None:
                    os.killpg(run.pid, signal.SIGKILL)
            self.assertEqual(run.returncode, 130, out)
            for tree in ("tree", "tree-2"):
                for name in CHANGED:
                    self.assertEqual((top / "build-mutate" / tree / name).read_text(), CHANGED[name], f"{tree}/{name}")
            left = subprocess.run(["pgrep", "-f", str(top / "build-mutate")], capture_output=True, text=True).stdout
            self.assertEqual(left, "", "programs of the run left running")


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
