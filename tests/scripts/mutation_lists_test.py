#!/usr/bin/env python3
"""The plant lists of tests/mutations: each reads, each plant's text stands exactly once in its
file, so a change of the code a plant names fails here until the plant follows it, and
tests/README.md names every list."""
import importlib.util
import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
spec = importlib.util.spec_from_file_location("mutate", ROOT / "scripts" / "mutate.py")
mutate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mutate)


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

    def test_the_readme_names_every_list(self):
        text = (ROOT / "tests" / "README.md").read_text(encoding="utf-8")
        start = text.index("every `tests/mutations/*.plants`")
        lists = text[start:text.index("`script_mutation_lists` checks", start)]
        for path in sorted((ROOT / "tests" / "mutations").glob("*.plants")):
            with self.subTest(list=path.name):
                self.assertIn(f"`{path.stem}`", lists, "say in tests/README.md what the list holds")


if __name__ == "__main__":
    unittest.main()
