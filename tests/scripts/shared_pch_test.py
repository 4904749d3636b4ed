#!/usr/bin/env python3
"""Checks the shared precompiled headers of a clang build (KORVAN_PCH, cmake/BuildSpeed.cmake): a
header they hold warns as when a unit includes it, so that a warning in a header still fails the
checked build. Each case puts a header with a fault into the generated header, after whatever it
begins with, and compiles it with the build's own command for that header."""
import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest

# (what the planted header holds, the warning that must fail the command; None: it compiles)
CASES = [
    ("inline int Planted(int x) { return x; }\n", None),
    ("inline int Planted(int x) { int r = 0; { int x = 2; r = x; } return r + x; }\n", "-Wshadow"),
    ("template <class T> int Planted(T) { int unused = 1; return 0; }\n", "-Wunused-variable"),
    ("struct PlantedBase { virtual void F(int); };\n"
     "struct PlantedDerived : PlantedBase { virtual void F(double); };\n", "-Woverloaded-virtual"),
]


def compile_commands():
    """The build's commands: CTest names its build's compile_commands.json."""
    commands = os.environ.get("KORVAN_COMPILE_COMMANDS")
    if not commands:
        raise unittest.SkipTest("no build's compile_commands.json: set KORVAN_COMPILE_COMMANDS")
    with open(commands, encoding="utf-8") as f:
        return json.load(f)


def pch_commands():
    """The build's commands that make a shared precompiled header, as argument lists with the
    header they include."""
    found = []
    for entry in compile_commands():
        words = entry.get("arguments") or shlex.split(entry["command"])
        if "-emit-pch" not in words:
            continue
        header = next(words[i + 2] for i in range(len(words) - 2)
                      if words[i] == "-include" and words[i + 1] == "-Xclang")
        found.append((entry["directory"], words, header))
    if not found:
        raise unittest.SkipTest("this build makes no shared precompiled header")
    return found


class SharedPchTest(unittest.TestCase):
    def test_a_header_in_a_shared_pch_warns_as_when_included(self):
        for directory, words, header in pch_commands():
            with open(header, encoding="utf-8") as f:
                # What the generated header says before its includes (a pragma, a guard).
                prologue = "".join(line for line in f if not line.startswith("#include"))
            for planted, warning in CASES:
                with self.subTest(header=header, warning=warning), \
                        tempfile.TemporaryDirectory() as tmp:
                    with open(os.path.join(tmp, "Planted.h"), "w", encoding="utf-8") as f:
                        f.write("#pragma once\n" + planted)
                    copy = os.path.join(tmp, "pch.hxx")
                    with open(copy, "w", encoding="utf-8") as f:
                        f.write(re.sub(r"(#ifdef __cplusplus\n)",
                                       r'\1#include "' + tmp + '/Planted.h"\n', prologue))
                    args = [copy if w == header else w for w in words]
                    args[args.index("-o") + 1] = os.path.join(tmp, "pch.hxx.pch")
                    run = subprocess.run(args, cwd=directory, capture_output=True, text=True)
                    if warning is None:
                        self.assertEqual(run.returncode, 0, run.stderr)
                    elif "-Werror" in words:
                        self.assertNotEqual(run.returncode, 0, "no warning for " + planted)
                        self.assertIn(f"[-Werror,{warning}]", run.stderr)
                    else:
                        self.assertIn(f"[{warning}]", run.stderr)


if __name__ == "__main__":
    unittest.main()
