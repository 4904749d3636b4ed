#!/usr/bin/env python3
"""Every event of the libraries is a TEvent: a handler slot (a member named On...) declared as a
raw std::function would run its handler without the lifetime rule (the objects it is handed are
not kept whole for the code that raised it, a withdrawn sender still raises it)."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from check_namespace_test import LIBRARY_DIRS, ROOT, strip  # noqa: E402

# A member `std::function<...> OnName;` (or `onName_`), the template's brackets balanced.
RAW_EVENT = re.compile(r"std::function\s*<")
NAME_AFTER = re.compile(r"\s*(On[A-Z]\w*|on[A-Z]\w*_)\s*(;|=|\{)")


def raw_events(text):
    """(line, name) of each event slot declared as a raw std::function in the code."""
    found = []
    for m in RAW_EVENT.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"<": 1, ">": -1}.get(text[i], 0)
            i += 1
        name = NAME_AFTER.match(text, i)
        if name:
            found.append((text.count("\n", 0, m.start()) + 1, name.group(1)))
    return found


class EventsAreTEvents(unittest.TestCase):
    def test_the_check_finds_a_raw_event(self):
        code = "class T {\n  std::function<void(TObject*, std::pair<int, int>)> OnChange;\n  TEvent<void()> OnOk;\n};"
        self.assertEqual(raw_events(code), [(2, "OnChange")])

    def test_no_library_event_is_a_raw_function(self):
        bad = []
        for d in LIBRARY_DIRS:
            for base, _, files in os.walk(os.path.join(ROOT, d)):
                for f in files:
                    if not f.endswith((".h", ".cpp")):
                        continue
                    path = os.path.join(base, f)
                    with open(path, encoding="utf-8") as fh:
                        code = strip(fh.read())
                    for line, name in raw_events(code):
                        bad.append(f"{os.path.relpath(path, ROOT)}:{line}: {name} is a std::function, not a TEvent")
        self.assertEqual(bad, [], "\n" + "\n".join(bad))


if __name__ == "__main__":
    unittest.main()
