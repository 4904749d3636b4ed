#!/usr/bin/env python3
"""Every header and source of the libraries declares its names inside namespace korvan: nothing
but preprocessor lines, comments and what must stay global (std:: specialisations, extern "C",
forward declarations of a system library's types, the C library's variables) stands outside it. Programs (a file with a
main, the tools/ folders) are not library code."""
import os
import re
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LIBRARY_DIRS = [
    "platform/rtl", "platform/gdi", "platform/user", "platform/backend", "platform/vcl",
    "platform/db", "foundation", "data", "editors", "pagecontrol", "grid", "gridviews",
    "pivotgrid", "export", "editors-extra", "docking", "korvan", "app",
]
PROGRAM_DIRS = {"tools"}

# What may stand at file level outside the namespace.
GLOBAL_ALLOWED = re.compile(
    r'(namespace\s+std\b|template\s*<\s*>\s*(struct|class)\s+std::|extern\s+"(C)?"'
    r'|(struct|class|union)\s+(SDL_|FT_|_?Fc|pixman|_?X[A-Z_]|png_|jpeg_|icu)\w*\s*;'
    r'|extern\s+(const\s+)?(char|int|long|unsigned)\b[^;(]*;)')


HEX_DIGITS = "0123456789abcdefABCDEF"


def strip(text):
    """The code without comments, string and character literals, and preprocessor lines."""
    text = re.sub(r'R"([^(\s]*)\((?:.|\n)*?\)\1"', '""', text)
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif text[i] in "\"'" and not (text[i] == "'" and i and text[i - 1] in HEX_DIGITS):
            # (a quote after a digit separates digits: 1'000)
            q = text[i]
            i += 1
            while i < n and text[i] != q:
                i += 2 if text[i] == "\\" else 1
            i += 1
            out.append('""')
        else:
            out.append(text[i])
            i += 1
    lines = []
    continued = False
    for line in "".join(out).split("\n"):
        if continued or line.lstrip().startswith("#"):
            continued = line.rstrip().endswith("\\")
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines)


def outside(text):
    """The first code found outside namespace korvan at file level, or None."""
    code = strip(text)
    stack = []  # the braces open inside namespace korvan, its own first
    i, n = 0, len(code)
    while i < n:
        if not stack:
            m = re.match(r"[\s;]+", code[i:])
            if m:
                i += m.end()
                continue
            m = re.match(r"namespace\s+korvan\s*\{", code[i:])
            if m:
                stack.append(True)
                i += m.end()
                continue
            m = GLOBAL_ALLOWED.match(code[i:])
            if m:
                # skip the statement: through its braces or its semicolon
                depth, j = 0, i
                while j < n:
                    if code[j] == "{":
                        depth += 1
                    elif code[j] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    elif code[j] == ";" and depth == 0:
                        break
                    j += 1
                i = j + 1
                continue
            return code[i:i + 60].split("\n")[0]
        if code[i] == "{":
            stack.append(True)
        elif code[i] == "}":
            stack.pop()
        i += 1
    return None


def library_files():
    for d in LIBRARY_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, d)):
            rel = os.path.relpath(dirpath, os.path.join(ROOT, d))
            if set(rel.split(os.sep)) & PROGRAM_DIRS:
                continue
            for f in sorted(filenames):
                if f.endswith((".h", ".cpp")):
                    yield os.path.join(dirpath, f)


# (what the file holds, passes)
CASES = [
    ('#pragma once\n#include "rtl/System.h"\n\nnamespace korvan {\nclass TX {};\n}  // namespace korvan\n', True),
    # A class, a function or an anonymous namespace before, after or instead of the namespace.
    ('#pragma once\nclass TX {};\n', False),
    ('namespace korvan {\nint F();\n}  // namespace korvan\nint G() { return 1; }\n', False),
    ('namespace {\nint kHidden = 1;\n}\nnamespace korvan {\n}  // namespace korvan\n', False),
    # Nested namespaces, braces in strings, comments and macros do not end it early.
    ('namespace korvan {\nnamespace wm {\nint F() { return "}"[0]; }\n}  // namespace wm\n'
     '// }\n#define X }\nint G();\n}  // namespace korvan\n', True),
    # What must stay global.
    ('struct SDL_Window;\nnamespace korvan {\nvoid F(SDL_Window* w);\n}  // namespace korvan\n', True),
    ('namespace korvan {\nstruct TKey {};\n}  // namespace korvan\n'
     'template <> struct std::hash<korvan::TKey> {\n  size_t operator()(korvan::TKey) const { return 0; }\n};\n', True),
    ('extern "C" int CCallback(int);\nnamespace korvan {\n}  // namespace korvan\n', True),
    # The C library's variables are global; a library variable is not.
    ('extern char** environ;\nnamespace korvan {\n}  // namespace korvan\n', True),
    ('extern TFormatSettings FormatSettings;\nnamespace korvan {\n}  // namespace korvan\n', False),
]


class NamespaceTest(unittest.TestCase):
    def test_the_check_finds_code_outside(self):
        for text, passes in CASES:
            with self.subTest(text=text):
                self.assertEqual(outside(text) is None, passes, outside(text))

    def test_every_library_file_is_inside(self):
        stray = []
        for path in library_files():
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if re.search(r"^int main\s*\(", text, re.M):
                continue
            found = outside(text)
            if found is not None:
                stray.append(f"{os.path.relpath(path, ROOT)}: {found}")
        self.assertEqual(stray, [], "code outside namespace korvan (docs/ARCHITECTURE.md, "
                         "'One namespace')")

    def test_every_library_directory_is_listed(self):
        listed = set(LIBRARY_DIRS)
        for d in sorted(os.listdir(ROOT)):
            cmake = os.path.join(ROOT, d, "CMakeLists.txt")
            if d in ("tests", "bench", "examples", "platform") or not os.path.exists(cmake):
                continue
            with open(cmake, encoding="utf-8") as f:
                if "korvan_library(" in f.read():
                    with self.subTest(directory=d):
                        self.assertIn(d, listed)


if __name__ == "__main__":
    unittest.main()
