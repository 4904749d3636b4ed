#!/usr/bin/env python3
"""What the compiler cannot see of the library's events. Publishing or raising an event through
the library's helpers takes only a TEvent, and a raise refuses an argument whose objects it cannot
find (tests/compile-checks); but a handler slot raised by a plain call is any member that holds a
function. So every data member of a library header that holds a function (a std::function, an
alias of one, a function or member function pointer) is a TEvent, or one of the callbacks below
that the library assigns and calls itself: a new one is either made a TEvent or added here with
the reason it is no event."""
import functools
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from check_namespace_test import LIBRARY_DIRS, ROOT, strip  # noqa: E402

# (header, member): callbacks of the library's own, which no program assigns as a handler.
NOT_EVENTS = {
    ("platform/rtl/System.h", "factory_"): "a class descriptor's constructor",
    ("platform/rtl/System.h", "publisher_"): "a class descriptor's table of properties",
    ("platform/rtl/System.h", "invoke"): "an event's own call of its handler",
    ("platform/rtl/TypInfo.h", "GetOrd"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetOrd"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "GetFloat"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetFloat"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "GetStr"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetStr"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "GetObj"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetObj"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "GetVar"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetVar"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "GetMethod"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "SetMethod"): "a published property's accessor",
    ("platform/rtl/TypInfo.h", "Stored"): "a published property's accessor",
    ("platform/gdi/GdiInternal.h", "bindSurface"): "a deferred surface's binding",
    ("platform/user/WinUser.h", "lpfnWndProc"): "a window class's procedure",
    ("platform/user/WinInternal.h", "proc"): "a window's procedure",
    ("platform/user/WinInternal.h", "handler"): "a window's procedure",
    ("platform/vcl/Controls.h", "WindowProc"): "a control's message procedure, called by its window",
    ("platform/vcl/Forms.h", "messageBoxHook_"): "the message box a test puts in place",
    ("foundation/cxControls.h", "dragOperationClass_"): "the drag object's factory",
    ("editors/cxTextEdit.h", "OwnerDraw"): "a list item's painting, set by its combo box",
    ("editors-extra/cxCalendar.h", "PopupShown"): "the calendar's question to its editor",
    ("editors-extra/cxCalendar.h", "OwnerDate"): "the calendar's question to its editor",
    ("grid/cxNavigator.h", "GetNavigator"): "the navigator's question to its owner",
    ("gridviews/cxGridTableView.h", "MinDataRowHeight"): "the view's question to its styles",
    ("gridviews/cxGridTableView.h", "MinGroupRowHeight"): "the view's question to its styles",
    ("gridviews/internal/cxGridTableHitTests.h", "MovingObjectClass"): "a drag object's factory",
    ("gridviews/internal/cxGridTableHitTests.h", "SizingObjectClass"): "a drag object's factory",
}

ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*([^;]*);")
FUNCTION_POINTER = re.compile(r"\(\s*(?:\w+\s*::\s*)?\*\s*\w*\s*\)\s*\(")
MEMBER = re.compile(r"^[ \t]*(?:(?:static|inline|mutable|const|constexpr)\s+)*(std::function\s*<|\w+\b)")
DECLARATOR_END = re.compile(r"\s*(\w+)\s*(?:;|=[^;]*;|\{[^;]*\};)")
FUNCTION_POINTER_MEMBER = re.compile(r"^[ \t]*[\w:<>,*&\s]+\(\s*(?:\w+\s*::\s*)?\*\s*(\w+)\s*\)\s*\([^;{]*\)\s*(?:const\s*)?(?:=[^;]*)?;",
                                     re.M)
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+\w+(?:\s+final)?\s*(?::[^;{]*)?\{")


def function_aliases(codes):
    """Names declared (through `using`, at any depth) as a std::function or a function pointer."""
    found, changed = set(), True
    while changed:
        changed = False
        for code in codes:
            for m in ALIAS.finditer(code):
                name, target = m.group(1), m.group(2).strip()
                head = re.match(r"[\w:]+", target)
                if name not in found and (target.startswith("std::function") or FUNCTION_POINTER.search(target)
                                          or (head and head.group(0) in found)):
                    found.add(name)
                    changed = True
    return found


def class_bodies(code):
    """(start, end) of the body of each class or structure, without the bodies of its functions."""
    spans = []
    for m in CLASS_HEAD.finditer(code):
        depth, i = 1, m.end()
        while i < len(code) and depth:
            depth += {"{": 1, "}": -1}.get(code[i], 0)
            i += 1
        spans.append((m.end(), i - 1))
    return spans


def top_level(body):
    """The body with the bodies of its member functions, nested classes and initialisers blanked."""
    out, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
            out.append(ch if depth == 1 else " ")
        elif ch == "}":
            out.append(ch if depth == 1 else " ")
            depth -= 1
        else:
            out.append(ch if depth == 0 or ch == "\n" else " ")
    return "".join(out)


def function_members(code, aliases):
    """(line, name) of each data member of a class in the code that holds a function."""
    found = []
    for start, end in class_bodies(code):
        body = top_level(code[start:end])
        offset = code.count("\n", 0, start)
        for line_no, line in enumerate(body.split("\n")):
            m = MEMBER.match(line)
            if not m:
                continue
            rest = line[m.end():]
            if m.group(1).startswith("std::function"):
                depth, i = 1, 0
                while i < len(rest) and depth:
                    depth += {"<": 1, ">": -1}.get(rest[i], 0)
                    i += 1
                rest = rest[i:]
            elif m.group(1) not in aliases:
                continue
            d = DECLARATOR_END.match(rest)
            if d:
                found.append((offset + line_no + 1, d.group(1)))
        for m in FUNCTION_POINTER_MEMBER.finditer(body):
            # a declaration of its own, not the last parameter of a function's declaration
            if body[:m.start()].rstrip()[-1:] in ("", ";", "{", "}", ":"):
                found.append((offset + body.count("\n", 0, m.start()) + 1, m.group(1)))
    return sorted(set(found))


@functools.lru_cache(maxsize=None)
def library_headers():
    """(path relative to the root, code without comments and literals) of every library header."""
    found = []
    for d in LIBRARY_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in files:
                if f.endswith(".h"):
                    path = os.path.join(base, f)
                    with open(path, encoding="utf-8") as fh:
                        found.append((os.path.relpath(path, ROOT), strip(fh.read())))
    return tuple(found)


class HandlerSlotsAreEvents(unittest.TestCase):
    def test_the_check_finds_every_kind_of_slot(self):
        code = ("using TClick = std::function<void(TObject*)>;\nusing TAlsoClick = TClick;\n"
                "class TButton : public TControl {\n public:\n  TNotifyEvent OnClick;\n"
                "  std::function<void(TObject*, std::pair<int, int>)> OnChange;\n  TAlsoClick OnDouble;\n"
                "  TClick clickHandler_;\n  void (*OnPress)(TObject* sender) = nullptr;\n"
                "  void (TButton::*OnRelease)(TObject* sender);\n  void Click() { std::function<void()> f; }\n"
                "  void Sort(int a,\n            bool (TButton::*less)(int));\n};\n")
        self.assertEqual([name for _, name in function_members(code, function_aliases([code]))],
                         ["OnChange", "OnDouble", "clickHandler_", "OnPress", "OnRelease"])

    def test_every_function_a_library_class_holds_is_an_event_or_a_known_callback(self):
        headers = library_headers()
        aliases = function_aliases([code for _, code in headers])
        bad, seen = [], set()
        for path, code in headers:
            for line, name in function_members(code, aliases):
                seen.add((path, name))
                if (path, name) not in NOT_EVENTS:
                    bad.append(f"{path}:{line}: {name} holds a function: make it a TEvent, or say here why it is none")
        self.assertEqual(bad, [], "\n" + "\n".join(bad))
        self.assertEqual(sorted(set(NOT_EVENTS) - seen), [], "callbacks listed here that are gone")


if __name__ == "__main__":
    unittest.main()
