#!/usr/bin/env python3
"""Every event of the libraries is a TEvent: a handler slot (a member named On...) declared as a
raw std::function would run its handler without the lifetime rule (the objects it is handed are
not kept whole for the code that raised it, a withdrawn sender still raises it). A structure an
event hands that carries objects (a member pointing to a T... class) lists them in
HandedObjects, so that they are kept whole too."""
import functools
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


EVENT_SIGNATURE = re.compile(r"TEvent\s*<([^;]*?)>\s*(?:;|\w)")
STRUCT = re.compile(r"\bstruct\s+(T\w+)\s*\{")
OBJECT_MEMBER = re.compile(r"^\s*(?:const\s+)?T\w+\s*\*\s*\w+\s*(?:=[^;]*)?;", re.M)


def struct_bodies(text):
    """{name: body} of each structure defined in the code."""
    bodies = {}
    for m in STRUCT.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        bodies[m.group(1)] = text[m.end():i - 1]
    return bodies


def structures_missing_handed_objects(codes):
    """Structures handed by an event whose object members are not listed for the event."""
    handed, bodies = set(), {}
    for code in codes:
        for m in EVENT_SIGNATURE.finditer(code):
            handed.update(re.findall(r"\b(T\w+)\s*[&*]", m.group(1)))
        bodies.update(struct_bodies(code))
    return sorted(name for name in handed & bodies.keys()
                  if OBJECT_MEMBER.search(bodies[name]) and "HandedObjects" not in bodies[name])


@functools.lru_cache(maxsize=None)
def library_codes():
    """(path, code without comments and literals) of every library file."""
    found = []
    for d in LIBRARY_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                if f.endswith((".h", ".cpp")):
                    path = os.path.join(base, f)
                    with open(path, encoding="utf-8") as fh:
                        found.append((path, strip(fh.read())))
    return tuple(found)


class EventsAreTEvents(unittest.TestCase):
    def test_the_check_finds_a_structure_that_hides_objects(self):
        code = ("struct TArgs {\n  int Index;\n  TItem* Item;\n};\nstruct TPlain {\n  int A;\n};\n"
                "using TE = TEvent<void(TObject* sender, TArgs& args, const TPlain& plain)>;\n")
        self.assertEqual(structures_missing_handed_objects([code]), ["TArgs"])

    def test_every_handed_structure_lists_its_objects(self):
        self.assertEqual(structures_missing_handed_objects(code for _, code in library_codes()), [])

    def test_the_check_finds_a_raw_event(self):
        code = "class T {\n  std::function<void(TObject*, std::pair<int, int>)> OnChange;\n  TEvent<void()> OnOk;\n};"
        self.assertEqual(raw_events(code), [(2, "OnChange")])

    def test_no_library_event_is_a_raw_function(self):
        bad = []
        for path, code in library_codes():
            for line, name in raw_events(code):
                bad.append(f"{os.path.relpath(path, ROOT)}:{line}: {name} is a std::function, not a TEvent")
        self.assertEqual(bad, [], "\n" + "\n".join(bad))


if __name__ == "__main__":
    unittest.main()
