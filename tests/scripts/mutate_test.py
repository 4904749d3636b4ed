#!/usr/bin/env python3
"""Checks scripts/mutate.py's reading of the plant lists and of a CTest run, and the lists of the
repository themselves: each plant's text stands exactly once in its file, so a change of the code
a plant names fails here until the plant follows it."""
import importlib.util
import os
import re
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
spec = importlib.util.spec_from_file_location("mutate", ROOT / "scripts" / "mutate.py")
mutate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mutate)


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


class RepositoryPlantsTest(unittest.TestCase):
    def test_every_plant_stands_once_in_its_file_and_changes_it(self):
        plants = mutate.read_all_plants()
        self.assertTrue(plants)
        for p in plants:
            with self.subTest(plant=p.name, where=p.where):
                path = ROOT / p.file
                self.assertTrue(path.is_file(), f"{p.file} does not exist")
                self.assertEqual(path.read_text(encoding="utf-8").count(p.find), 1,
                                 "its text must occur exactly once: follow the code it plants into")
                self.assertNotEqual(p.find, p.replace)
                re.compile(p.tests)
                self.assertTrue(p.why.strip())


if __name__ == "__main__":
    unittest.main()
