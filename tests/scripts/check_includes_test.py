#!/usr/bin/env python3
"""Checks cmake/CheckIncludes.cmake's rules for internal headers: named *Internal.h or kept in an
internal/ folder, they serve their own top-level directory and its tests only, and no public
header of a library may include one (the installed package has public headers only)."""
import os
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "cmake", "CheckIncludes.cmake")

# (file in a folder, its #include, allowed roots or ANY for a test program, owner, passes)
CASES = [
    # An internal header of its own top-level directory: both forms, from a unit and a test.
    ("grid/cxGrid.cpp", "grid/internal/cxGridRows.h", "grid", "grid", True),
    ("grid/cxGrid.cpp", "grid/cxGridInternal.h", "grid", "grid", True),
    ("grid/internal/cxGridRows.h", "grid/internal/cxGridCells.h", "grid", "grid", True),
    ("tests/grid/GridTest.cpp", "grid/internal/cxGridRows.h", "ANY", "grid", True),
    # platform/ is one directory: rtl/internal/ serves vcl/ too.
    ("platform/vcl/Forms.cpp", "rtl/internal/Units.h", "rtl,vcl", "platform", True),
    # Another directory's internal header, from a unit or a test.
    ("gridviews/cxGridTableView.cpp", "grid/internal/cxGridRows.h", "grid,gridviews", "gridviews", False),
    ("gridviews/cxGridTableView.cpp", "grid/cxGridInternal.h", "grid,gridviews", "gridviews", False),
    ("tests/gridviews/ViewTest.cpp", "grid/internal/cxGridRows.h", "ANY", "gridviews", False),
    ("tests/gridviews/ViewTest.cpp", "rtl/internal/Units.h", "ANY", "gridviews", False),
    # A public header including an internal one, even of its own directory or beside it.
    ("grid/cxGrid.h", "grid/internal/cxGridRows.h", "grid", "grid", False),
    ("grid/cxGrid.h", "grid/cxGridInternal.h", "grid", "grid", False),
    ("grid/cxGrid.h", "internal/cxGridRows.h", "grid", "grid", False),
    ("grid/cxGrid.h", "cxGridInternal.h", "grid", "grid", False),
    # A public header including a public one; a test's own support header including an internal one.
    ("grid/cxGrid.h", "grid/cxGridLevel.h", "grid", "grid", True),
    ("tests/grid/GridTestSupport.h", "grid/internal/cxGridRows.h", "ANY", "grid", True),
]


def check(tmp, path, include, allowed, owner):
    file = os.path.join(tmp, path)
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w", encoding="utf-8") as f:
        f.write(f'#include "{include}"\n')
    stamp = os.path.join(tmp, "stamp")
    run = subprocess.run(["cmake", f"-DFILES={file}", f"-DALLOWED={allowed}", f"-DOWNER={owner}",
                          "-DLIB=lib", f"-DSTAMP={stamp}", "-P", SCRIPT],
                         capture_output=True, text=True)
    os.remove(file)
    return run.returncode == 0, run.stderr


class InternalHeadersTest(unittest.TestCase):
    def test_internal_headers_serve_their_own_directory_only(self):
        with tempfile.TemporaryDirectory() as tmp:
            for path, include, allowed, owner, passes in CASES:
                with self.subTest(file=path, include=include):
                    ok, err = check(tmp, path, include, allowed, owner)
                    self.assertEqual(ok, passes, err)


if __name__ == "__main__":
    unittest.main()
