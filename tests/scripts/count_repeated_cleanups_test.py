#!/usr/bin/env python3
"""Checks scripts/count-repeated-cleanups.py: literals with quotes, digit separators and raw
strings must not hide the code after them."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "count-repeated-cleanups.py")
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "cleanups")

spec = importlib.util.spec_from_file_location("count_repeated_cleanups", SCRIPT)
counter = importlib.util.module_from_spec(spec)
spec.loader.exec_module(counter)

# A repeated clean-up that must be found after a line holding the literal.
REPEATED = """
void F(T* t) {
  t->Lock();
  try {
    t->Run();
  } catch (...) {
    t->Unlock();
    throw;
  }
  t->Unlock();
}
"""

LITERALS = [
    "U'*'", "u'*'", "L'*'", "u8'*'", "'*'", "'\\''", "'\"'", "'{'",
    "1'000", "0xFF'FF", "0b1'0", "1'000.5",
    'R"(\')"', 'u8R"(\'"})"', 'LR"d(\')d"', '"\'"', 'u8"\'"',
]


class LiteralsTest(unittest.TestCase):
    def test_code_after_each_literal_is_scanned(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "unit.cpp")
            for literal in LITERALS:
                with self.subTest(literal=literal):
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(f"auto v = {literal};\n" + REPEATED)
                    found = counter.scan(path)
                    self.assertEqual([(line, repeated) for line, _, repeated in found],
                                     [(7, True)])

    def test_fixture_counts_the_repeated_block_only(self):
        out = subprocess.run([sys.executable, SCRIPT, "-v", FIXTURE], check=True,
                             capture_output=True, text=True).stdout
        self.assertEqual(out.splitlines(), [
            "lib/literals.cpp:12: s->EndUpdate();",
            "lib              1",
            "catch (...) blocks that clean up and rethrow: 2",
            "repeated clean-ups: 1",
        ])


if __name__ == "__main__":
    unittest.main()
