#!/usr/bin/env python3
"""Checks scripts/build-settings.sh's tools_in_huge_pages: the tools the build and test scripts
start get glibc's allocator in huge pages, added to the tunables the user already set, and a
user's own choice of it stays."""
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
