#!/usr/bin/env python3
"""Checks cmake/syntax-only.sh, the launcher of the check of each test file on its own: the
precompiled header the checks share may hold project headers, and a file gets it only when its
own includes reach each of them, so the shared header never supplies what a file forgot."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "cmake", "syntax-only.sh")

# The project: lib/Shared.h is what the shared header holds; lib/Wrapper.h includes it.
HEADERS = {
    "lib/Shared.h": "#pragma once\ninline int Shared() { return 1; }\n",
    "lib/Wrapper.h": '#pragma once\n#include "lib/Shared.h"\ninline int Wrapper() { return Shared(); }\n',
    "lib/Other.h": "#pragma once\ninline int Other() { return 2; }\n",
}
USE = "int Use() { return Shared(); }\n"

# (the test file's includes, passes): the file uses Shared() in every case.
CASES = [
    (['"lib/Shared.h"'], True),        # direct, by its path from the include root
    (['"Shared.h"'], True),            # direct, beside the file (tests/Shared.h below)
    (['"lib/Wrapper.h"'], True),       # reached through another header
    (['"lib/Other.h"'], False),        # forgotten: the shared header must not stand in for it
    ([], False),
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
            os.makedirs(os.path.join(tmp, "tests"))
            with open(os.path.join(tmp, "tests", "Shared.h"), "w", encoding="utf-8") as f:
                f.write('#pragma once\n#include "lib/Shared.h"\n')
            pch = os.path.join(tmp, "pch.hxx")
            with open(pch, "w", encoding="utf-8") as f:
                f.write(f'#include "{os.path.join(tmp, "lib", "Shared.h")}"\n')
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
                for includes, passes in CASES:
                    with self.subTest(compiler=cc, includes=includes):
                        src = os.path.join(tmp, "tests", "FileTest.cpp")
                        with open(src, "w", encoding="utf-8") as f:
                            f.write("".join(f"#include {i}\n" for i in includes) + USE)
                        out = os.path.join(tmp, "FileTest.o")
                        run = subprocess.run([SCRIPT, f"--compiler={cc}", cc, "-std=c++20",
                                              f"-I{tmp}", "-Winvalid-pch", "-include", pch,
                                              "-o", out, "-c", src],
                                             capture_output=True, text=True)
                        self.assertEqual(run.returncode == 0, passes, run.stderr)
                        self.assertEqual(os.path.exists(out), passes)
                        if os.path.exists(out):
                            os.remove(out)
                os.remove(gch)


if __name__ == "__main__":
    unittest.main()
