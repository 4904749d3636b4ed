#!/usr/bin/env python3
"""Checks cmake/syntax-only.sh, the launcher of the check of each test file on its own: the
precompiled header the checks share may hold project headers, and a file gets it only when its
own includes surely reach each of them (an include under #if does not count), so the shared
header never supplies what a file forgot. And GCC's check of the test files in a clang build
(korvan_gcc_check): GCC gets the clang build's flags as a GCC build names them, and its own
warnings fail the check."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "cmake", "syntax-only.sh")

# The project: lib/Shared.h is what the shared header holds; the others reach it, or seem to.
HEADERS = {
    "lib/Shared.h": "#pragma once\ninline int Shared() { return 1; }\n",
    "lib/Wrapper.h": '#pragma once\n#include "lib/Shared.h"\ninline int Wrapper() { return Shared(); }\n',
    "lib/Outer.h": '#pragma once\n#include "lib/Wrapper.h"\n',
    "lib/Near.h": '#pragma once\n#include "Shared.h"\n',  # beside itself, not the file
    "lib/Guarded.h": '#ifndef GUARDED_H\n#define GUARDED_H\n#include "lib/Shared.h"\n#endif\n',
    "lib/Other.h": "#pragma once\ninline int Other() { return 2; }\n",
    "lib/Maybe.h": '#pragma once\n#ifdef WANT_SHARED\n#include "lib/Shared.h"\n#endif\n',
    "lib/Commented.h": '#pragma once\n/* once:\n#include "lib/Shared.h"\n*/\n',
    # Reaches it in fact, but under #if: the scan is not sure, so the file goes without it.
    "lib/Defined.h": '#pragma once\n#define WITH_SHARED 1\n#if WITH_SHARED\n#include "lib/Shared.h"\n#endif\n',
    "tests/Shared.h": '#pragma once\n#include "lib/Shared.h"\n',
}
USE = "int Use() { return Shared(); }\n"
# A file that compiles says whether it got the shared header (which defines FROM_SHARED_HEADER).
SAYS_IF_SHARED = """#ifdef FROM_SHARED_HEADER
static_assert(WITH);
#else
static_assert(!WITH);
#endif
"""
SHARED, PLAIN, FAILS = "shared header", "without it", "fails"

# (the test file's includes, outcome): the file uses Shared() in every case.
CASES = [
    (['"lib/Shared.h"'], SHARED),      # direct, by its path from the include root
    (['"Shared.h"'], SHARED),          # direct, beside the file (tests/Shared.h)
    (['"lib/Wrapper.h"'], SHARED),     # through another header
    (['"lib/Other.h"', '"lib/Outer.h"'], SHARED),  # through two
    (['"lib/Near.h"'], SHARED),        # through one that finds it beside itself
    (['"lib/Guarded.h"'], SHARED),     # inside an include guard
    (['"lib/Defined.h"'], PLAIN),
    # Forgotten: the shared header must not stand in for it.
    (['"lib/Other.h"'], FAILS),
    ([], FAILS),
    (['"lib/Maybe.h"'], FAILS),
    (['"lib/Commented.h"'], FAILS),
]


class SyntaxOnlyLauncherTest(unittest.TestCase):
    def test_shared_header_only_for_files_that_reach_its_headers(self):
        compilers = [c for c in ("c++", "clang++") if shutil.which(c)]
        self.assertTrue(compilers)
        with tempfile.TemporaryDirectory() as tmp:
            for path, text in HEADERS.items():
                os.makedirs(os.path.join(tmp, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(tmp, path), "w", encoding="utf-8") as f:
                    f.write(text)
            pch = os.path.join(tmp, "pch.hxx")
            with open(pch, "w", encoding="utf-8") as f:
                f.write(f'#include "{os.path.join(tmp, "lib", "Shared.h")}"\n'
                        "#define FROM_SHARED_HEADER\n")
            for cc in compilers:
                # Its precompiled form, made by the launcher as the build makes it: twice, as a
                # later build remakes it over the old one (the command includes the header).
                gch = pch + ".gch"
                for _ in range(2):
                    made = subprocess.run([SCRIPT, f"--compiler={cc}", cc, "-std=c++20",
                                           f"-I{tmp}", "-x", "c++-header", "-include", pch,
                                           "-o", gch, "-c", pch],
                                          capture_output=True, text=True)
                    self.assertEqual(made.returncode, 0, made.stderr)
                for includes, outcome in CASES:
                    with self.subTest(compiler=cc, includes=includes):
                        src = os.path.join(tmp, "tests", "FileTest.cpp")
                        with open(src, "w", encoding="utf-8") as f:
                            f.write("".join(f"#include {i}\n" for i in includes) + USE)
                            if outcome != FAILS:
                                f.write(SAYS_IF_SHARED.replace("WITH", str(outcome == SHARED).lower()))
                        out = os.path.join(tmp, "FileTest.o")
                        run = subprocess.run([SCRIPT, f"--compiler={cc}", cc, "-std=c++20",
                                              f"-I{tmp}", "-Winvalid-pch", "-include", pch,
                                              "-o", out, "-c", src],
                                             capture_output=True, text=True)
                        passes = outcome != FAILS
                        self.assertEqual(run.returncode == 0, passes, run.stderr)
                        self.assertEqual(os.path.exists(out), passes)
                        if os.path.exists(out):
                            os.remove(out)
                os.remove(gch)


# GCC's check in a clang build whose warnings are errors, as CI's: (the file, whether it passes; a
# warning fails it). A test macro that hides an if and an else warns in GCC alone; a scoped
# enumerator named like a type is no local shadow (GCC's full -Wshadow would say it is).
MACRO = "#define EXPECT(c) if (c) ; else Fail()\nvoid Fail();\n"
GCC_CASES = [
    (MACRO + "void F(bool a, bool b) { if (a) { EXPECT(b); } }\n", True),
    (MACRO + "void F(bool a, bool b) { if (a) EXPECT(b); }\n", False),
    ("using Integer = int;\nenum class TKind { Integer };\nint F(int v) { return v; }\n", True),
    ("int F(int v) { int r = 0; { int v = 1; r = v; } return r + v; }\n", False),
]
CLANG_FLAGS = ["-std=c++20", "-Wall", "-Wextra", "-Wshadow", "-Werror", "-fsanitize=address,undefined",
               "-fsanitize-trap=undefined", "-fno-sanitize-trap=vptr"]


# Clang's check of the test files in a GCC build whose warnings are errors (the quick build's
# precompiled header road): clang gets GCC's flags as a clang build names them, and none it
# would call unused (GCC's collector settings), which would fail every file.
CLANG_CASES = [
    ("int F(int v) { return v; }\n", True),
    ("int F(int v) { int r = 0; { int v = 1; r = v; } return r + v; }\n", False),
]
GCC_FLAGS = ["-std=c++20", "-Wall", "-Wextra", "-Wshadow=local", "-Werror", "--param=ggc-min-expand=400",
             "--param=ggc-min-heapsize=1048576"]


class OtherCompilersCheckTest(unittest.TestCase):
    def check(self, compiler, build_compiler, flags, cases):
        checker, builder = shutil.which(compiler), shutil.which(build_compiler)
        if not checker or not builder:
            self.skipTest(f"needs {compiler} and {build_compiler}")
        with tempfile.TemporaryDirectory() as tmp:
            src, out = os.path.join(tmp, "FileTest.cpp"), os.path.join(tmp, "FileTest.o")
            for code, passes in cases:
                with self.subTest(code=code):
                    with open(src, "w", encoding="utf-8") as f:
                        f.write(code)
                    run = subprocess.run([SCRIPT, f"--compiler={checker}", builder, *flags, "-o", out, "-c", src],
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode == 0, passes, run.stderr)
                    self.assertEqual(os.path.exists(out), passes)
                    if os.path.exists(out):
                        os.remove(out)

    def test_gcc_reads_the_clang_build_and_fails_on_its_own_warnings(self):
        self.check("g++", "clang++", CLANG_FLAGS, GCC_CASES)

    def test_clang_reads_the_gcc_build_without_its_collector_settings(self):
        self.check("clang++", "g++", GCC_FLAGS, CLANG_CASES)


if __name__ == "__main__":
    unittest.main()
