#!/usr/bin/env python3
"""Checks scripts/build-settings.sh: each build's directory and the compiler and warning options of
its first configure, and tools_in_huge_pages: the tools the build and test scripts start get
glibc's allocator in huge pages, added to the tunables the user already set, and a user's own
choice of it stays."""
import os
import subprocess
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# (GLIBC_TUNABLES before, or None when unset; after)
CASES = [
    (None, "glibc.malloc.hugetlb=1"),
    ("", "glibc.malloc.hugetlb=1"),
    ("glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"),
    ("glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"),
    ("glibc.malloc.check=3:glibc.malloc.hugetlb=0", "glibc.malloc.check=3:glibc.malloc.hugetlb=0"),
]


# (the settings in the environment; the build directory; options that must be among the first
# configure's; options that must not). Warnings are errors only when asked; scripts/gcc-check.sh's
# GCC build is kept for its warnings; the quick build compiles with clang (installed here, as the
# checked build needs it) unless a compiler is asked for.
SETTINGS = [
    ({}, "build", ["-DCMAKE_CXX_COMPILER=clang++"],
     ["-DKORVAN_WERROR=ON", "-DKORVAN_WERROR=OFF", "-DKORVAN_GCC_WARNINGS=ON"]),
    # A compiler asked for is the quick build's; a developer's build (the benchmarks') keeps the default.
    ({"CC": "gcc", "CXX": "g++"}, "build", [], ["-DCMAKE_CXX_COMPILER=clang++"]),
    ({"KORVAN_DEV": "1"}, "build-dev", [], ["-DKORVAN_SANITIZE=ON", "-DCMAKE_CXX_COMPILER=clang++"]),
    ({"KORVAN_SANITIZE": "1"}, "build-asan", ["-DCMAKE_CXX_COMPILER=clang++", "-DKORVAN_SANITIZE=ON"], []),
    ({"KORVAN_WERROR": "1"}, "build", ["-DKORVAN_WERROR=ON"], ["-DKORVAN_WERROR=OFF"]),
    ({"KORVAN_WERROR": "0", "KORVAN_SANITIZE": "1"}, "build-asan", ["-DKORVAN_WERROR=OFF"], ["-DKORVAN_WERROR=ON"]),
    ({"KORVAN_GCC_WARNINGS": "1", "BUILD_DIR": "build-gcc", "CC": "gcc", "CXX": "g++"}, "build-gcc",
     ["-DKORVAN_GCC_WARNINGS=ON"], ["-DCMAKE_CXX_COMPILER=clang++"]),
]
SETTING_NAMES = ["CC", "CXX", "BUILD_DIR", "KORVAN_DEV", "KORVAN_SANITIZE", "KORVAN_WERROR",
                 "KORVAN_GCC_WARNINGS", "KORVAN_BENCH"]


class BuildOptions(unittest.TestCase):
    def test_each_builds_directory_and_options(self):
        for settings, directory, present, absent in SETTINGS:
            with self.subTest(settings=settings):
                env = {k: v for k, v in os.environ.items() if k not in SETTING_NAMES}
                env.update(settings)
                run = subprocess.run(
                    ["bash", "-c", 'set -eu; source scripts/build-settings.sh; echo "$build"; '
                     'printf "%s\\n" "${options[@]}"'],
                    cwd=ROOT, env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = run.stdout.splitlines()
                self.assertEqual(lines[0], directory)
                for option in present:
                    self.assertIn(option, lines[1:])
                for option in absent:
                    self.assertNotIn(option, lines[1:])


class ToolsInHugePages(unittest.TestCase):
    def test_the_tunable_joins_the_users_own(self):
        for before, after in CASES:
            with self.subTest(before=before):
                env = {k: v for k, v in os.environ.items() if k != "GLIBC_TUNABLES"}
                if before is not None:
                    env["GLIBC_TUNABLES"] = before
                # What a program started after it sees.
                run = subprocess.run(
                    ["bash", "-c", "set -eu; source scripts/build-settings.sh; tools_in_huge_pages; "
                     "env | sed -n 's/^GLIBC_TUNABLES=//p'"],
                    cwd=ROOT, env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.strip(), after)


if __name__ == "__main__":
    unittest.main()
