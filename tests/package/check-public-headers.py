#!/usr/bin/env python3
"""Checks what a program sees when it includes the package's public headers.

  check-public-headers.py <C++ compiler> <generated source> <source root> [compiler flags...]

The generated source (cmake/Package.cmake writes it at configure time from the headers the
package installs) includes every public header, then <X11/Xlib.h>, and then uses names of both.
It must compile without a warning: the library's names are in namespace korvan, so Xlib's
global Time, Screen, Window ... meet none of them. Then the headers alone are preprocessed and
every macro that they define (include guards aside) must be one of the few that declare a
class's or a namespace's members for the user's own classes, which no constant or function can
do.
"""
import os
import re
import subprocess
import sys
import tempfile

# The macros a public header may leave defined: each writes declarations into the user's class
# or beside it.
ALLOWED_MACROS = {
    "KORVAN_EXCEPTION",                  # an exception class of one's own
    "KORVAN_CLASS",                      # the class descriptor's members of a class
    "KORVAN_IMPLEMENT_CLASS",            # and its definition
    "KORVAN_IMPLEMENT_CLASS_PUBLISHED",  # with published properties
    "KORVAN_FREED_BY_FREE",              # a class of one's own that must end through Free()
    "KORVAN_HANDS_NO_OBJECTS",           # a class of one's own an event may hand, carrying no object
    "CX_EXPORT_PROVIDER_CLASS",          # an export provider of one's own
    "CX_FILTER_OPERATOR",                # a filter operator of one's own
}


def project_macros(preprocessed, root):
    """The macros that files under root define and leave defined, from `-E -dD` output (line
    markers name the file each #define comes from)."""
    current = ""
    found = {}
    for line in preprocessed.splitlines():
        m = re.match(r'# \d+ "([^"]*)"', line)
        if m:
            current = m.group(1)
            continue
        m = re.match(r"#undef (\w+)", line)
        if m:
            found.pop(m.group(1), None)
            continue
        m = re.match(r"#define (\w+)(.*)", line)
        if not m or not os.path.isfile(current):
            continue
        if re.search(r"_H_?$|_INCLUDED$", m.group(1)) and not m.group(2).strip():
            continue  # an include guard
        if os.path.abspath(current).startswith(root + os.sep):
            found.setdefault(m.group(1), os.path.relpath(os.path.abspath(current), root))
    return found


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    cxx, source, root, flags = argv[1], argv[2], os.path.abspath(argv[3]), argv[4:]
    base = [cxx, "-std=c++20", f"-I{root}", f"-I{os.path.join(root, 'platform')}"] + flags
    # The build's own warnings (CMakeLists.txt), as errors.
    warnings = ["-Wall", "-Wextra", "-Wno-unused-parameter", "-Wno-missing-field-initializers",
                "-Woverloaded-virtual", "-Werror"]
    compiled = subprocess.run(base + ["-fsyntax-only"] + warnings + [source],
                              capture_output=True, text=True)
    if compiled.returncode != 0:
        print("the public headers followed by <X11/Xlib.h> do not compile:")
        print(compiled.stderr[:20000])
        return 1

    with open(source, encoding="utf-8") as f:
        text = f.read()
    headers = "".join(l + "\n" for l in text.splitlines() if re.match(r'#include "', l))
    with tempfile.TemporaryDirectory() as tmp:
        alone = os.path.join(tmp, "headers.cpp")
        with open(alone, "w", encoding="utf-8") as f:
            f.write(headers)
        pre = subprocess.run(base + ["-E", "-dD", alone], capture_output=True, text=True)
    if pre.returncode != 0:
        print(pre.stderr[:20000])
        return 1
    leaked = {name: where for name, where in project_macros(pre.stdout, root).items()
              if name not in ALLOWED_MACROS}
    if leaked:
        print("public headers define macros a program would see (make them constants, inline "
              "functions, or #undef them after their last use):")
        for name, where in sorted(leaked.items()):
            print(f"  {name} ({where})")
        return 1
    print(f"{headers.count(chr(10))} public headers: compile before <X11/Xlib.h>, no stray macros")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
