#!/usr/bin/env python3
"""What the compiler cannot see of the library's events, read by scripts/check-events.py as the
compiler reads the headers. Publishing or raising an event through the library's helpers takes
only a TEvent, and a raise refuses a sender or an argument whose objects it cannot find
(tests/compile-checks); but a handler slot raised by a plain call is any member that holds a
function, and a raise handed `this` as a plain TObject* cannot tell what class it came from. So
every data member of a library class that holds a function is a TEvent, or one of the callbacks
below that the library assigns and calls itself (a new one is either made a TEvent or added here
with the reason it is no event), and a class derived from TObject that holds an event answers
what encloses it.

The library's headers are read with the include directories of the build whose
compile_commands.json KORVAN_COMPILE_COMMANDS names (CTest sets it), else those of a build
found under the root."""
import functools
import importlib.util
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from check_namespace_test import LIBRARY_DIRS, ROOT  # noqa: E402

spec = importlib.util.spec_from_file_location("check_events", os.path.join(ROOT, "scripts", "check-events.py"))
check_events = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_events)

# Class::member: callbacks of the library's own, which no program assigns as a handler.
NOT_EVENTS = {
    "TClassInfo::factory_": "a class descriptor's constructor",
    "TClassInfo::publisher_": "a class descriptor's table of properties",
    "TEvent::Block::invoke": "an event's own call of its handler",
    "TEvent::Block::destroy": "an event's own end of its handler",
    "TPropInfo::GetOrd": "a published property's accessor",
    "TPropInfo::SetOrd": "a published property's accessor",
    "TPropInfo::GetFloat": "a published property's accessor",
    "TPropInfo::SetFloat": "a published property's accessor",
    "TPropInfo::GetStr": "a published property's accessor",
    "TPropInfo::SetStr": "a published property's accessor",
    "TPropInfo::GetObj": "a published property's accessor",
    "TPropInfo::SetObj": "a published property's accessor",
    "TPropInfo::GetVar": "a published property's accessor",
    "TPropInfo::SetVar": "a published property's accessor",
    "TPropInfo::GetMethod": "a published property's accessor",
    "TPropInfo::SetMethod": "a published property's accessor",
    "TPropInfo::Stored": "a published property's accessor",
    "HDC__::bindSurface": "a deferred surface's binding",
    "WNDCLASS::lpfnWndProc": "a window class's procedure",
    "HWND__::proc": "a window's procedure",
    "HWND__::handler": "a window's procedure",
    "THeadlessBackend::idle_": "work the headless backend queued for its next idle turn",
    "TMetafile::records_": "a recorded metafile's drawing steps",
    "TControl::WindowProc": "a control's message procedure, called by its window",
    "TApplication::messageBoxHook_": "the message box a test puts in place",
    "TcxControl::dragOperationClass_": "the drag object's factory",
    "TcxCustomTextEditViewInfo::OwnerDraw": "a list item's painting, set by its combo box",
    "TcxPopupCalendar::PopupShown": "the calendar's question to its editor",
    "TcxPopupCalendar::OwnerDate": "the calendar's question to its editor",
    "TcxNavigatorControlButtons::GetNavigator": "the navigator's question to its owner",
    "TcxGridTableOptionsView::MinDataRowHeight": "the view's question to its styles",
    "TcxGridTableOptionsView::MinGroupRowHeight": "the view's question to its styles",
    "TcxGridColumnHeaderHitTest::MovingObjectClass": "a drag object's factory",
    "TcxGridColumnHeaderHorzSizingEdgeHitTest::SizingObjectClass": "a drag object's factory",
    "TcxGridRowSizingEdgeHitTest::SizingObjectClass": "a drag object's factory",
}

# Each form in a namespace of its own, read as one unit: (code, what the check reports of it).
SLOT, SENDER = "slot", "sender"
FORMS = [
    # Handler slots that are no TEvent, in every spelling.
    ("typedef std::function<void(TObject*)> TClick;\n"
     "class TC { public: TClick OnClick; };", [(SLOT, "TC::OnClick")]),
    ("using TClick = std::function<void(TObject*)>;\nusing TAlsoClick = TClick;\n"
     "class TC { public: TAlsoClick OnClick; };", [(SLOT, "TC::OnClick")]),
    ("template <class... A> using TSlot = std::function<void(A...)>;\n"
     "class TC { public: TSlot<TObject*, int> OnClick; };", [(SLOT, "TC::OnClick")]),
    ("class TC { public: std::function<void()> OnEnter, OnLeave; };",
     [(SLOT, "TC::OnEnter"), (SLOT, "TC::OnLeave")]),
    ("class TC { public: TNotifyEvent OnEnter; std::function<void()> OnLeave; };", [(SLOT, "TC::OnLeave")]),
    ("class TC { std::vector<std::function<void(TObject*)>> handlers_; };", [(SLOT, "TC::handlers_")]),
    ("class TC { public: std::optional<std::function<void(TObject*)>> OnClick; };", [(SLOT, "TC::OnClick")]),
    ("class TC { std::map<int, std::pair<int, std::function<void()>>> byKey_; };", [(SLOT, "TC::byKey_")]),
    ("class TC { std::function<void()> steps_[2]; };", [(SLOT, "TC::steps_")]),
    ("struct TClick : std::function<void(TObject*)> {};\nclass TC { public: TClick OnClick; };",
     [(SLOT, "TC::OnClick")]),
    ("struct TClick : TNotifyEvent {};\nclass TC { public: TClick OnClick; };", [(SLOT, "TC::OnClick")]),
    ("using std::function;\nclass TC { public: function<void(TObject*)> OnClick; };", [(SLOT, "TC::OnClick")]),
    ("class TC { public: void (*OnPress)(TObject* sender) = nullptr; void (TC::*OnRelease)(TObject*); };",
     [(SLOT, "TC::OnPress"), (SLOT, "TC::OnRelease")]),
    ("class TC { public: static std::function<void()> OnIdle; };", [(SLOT, "TC::OnIdle")]),
    ("class TC { public: struct TLink { std::function<void()> changed; }; };", [(SLOT, "TC::TLink::changed")]),
    ("template <class T>\nclass TC { public: std::function<void(T)> OnChange; };", [(SLOT, "TC::OnChange")]),
    # What holds no function but events, or a function only for a call's time.
    ("class TC { public: TNotifyEvent OnClick; TEvent<void(TObject*, int)> OnIndex;\n"
     "  std::vector<TNotifyEvent> more_; TObject* sender_ = nullptr; int (*count_)[4] = nullptr;\n"
     "  void Each(const std::function<void(int)>& f) { std::function<void(int)> g = f; }\n"
     "  using TStep = std::function<void()>; void Run(TStep step); };", []),
    # An object that holds an event answers what encloses it, so that its raise can tell.
    ("class TForgetfulPart : public TPersistent {\n public:\n  TNotifyEvent OnChange;\n"
     "  void Changed() { if (OnChange) OnChange(static_cast<TObject*>(this)); }\n};",
     [(SENDER, "TForgetfulPart")]),
    ("class TForgetfulPart : public TObject { public: std::vector<TNotifyEvent> handlers; };",
     [(SENDER, "TForgetfulPart")]),
    ("class TForgetfulBase : public TPersistent {};\n"
     "class TForgetfulPart : public TForgetfulBase { public: TNotifyEvent OnChange; };",
     [(SENDER, "TForgetfulPart")]),
    ("class TPart : public TSubObject<TPersistent> {\n public:\n  using TSubObject::TSubObject;\n"
     "  TNotifyEvent OnChange;\n};\n"
     "class TPartOfPart : public TPart { public: using TPart::TPart; TNotifyEvent OnMore; };\n"
     "class TOwned : public TComponent { public: using TComponent::TComponent; TNotifyEvent OnChange; };\n"
     "class TItem : public TCollectionItem { public: using TCollectionItem::TCollectionItem; TNotifyEvent OnChange; };\n"
     "class TTopLevel : public TPersistent {\n public:\n"
     "  TObject* EnclosingObject() const override { return nullptr; }\n  TNotifyEvent OnChange;\n};\n"
     "struct TLink { TNotifyEvent OnChange; };", []),
]
FORMS_HEADER = "#include <functional>\n#include <map>\n#include <optional>\n#include <vector>\n" \
               '#include "rtl/Classes.h"\n'


def unit_of_forms():
    """The forms as one unit, and the line each form's namespace starts on."""
    text, starts = FORMS_HEADER, []
    for i, (code, _) in enumerate(FORMS):
        starts.append(text.count("\n") + 1)
        text += f"namespace korvan::form{i} {{\n{code}\n}}\n"
    return text, starts


def build_flags():
    commands = os.environ.get("KORVAN_COMPILE_COMMANDS")
    if not commands:
        for build in ("build-asan", "build", "build-dev"):
            path = os.path.join(ROOT, build, "compile_commands.json")
            if os.path.exists(path):
                commands = path
                break
    if not commands:
        raise unittest.SkipTest("no build's compile_commands.json: set KORVAN_COMPILE_COMMANDS")
    return check_events.compile_flags(commands)


@functools.lru_cache(maxsize=None)
def library_findings():
    headers = []
    for d in LIBRARY_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            headers += [os.path.join(base, f) for f in sorted(files) if f.endswith(".h")]
    dirs = {os.path.dirname(h) for h in headers}
    unit = "".join(f'#include "{h}"\n' for h in headers)
    return check_events.read(os.path.join(ROOT, "korvan-headers.cpp"), build_flags(),
                             lambda p: os.path.dirname(os.path.abspath(p)) in dirs, unsaved=unit)


class EventsAsTheCompilerReadsThem(unittest.TestCase):
    def test_the_check_finds_every_form_of_slot_and_of_forgetful_sender(self):
        text, starts = unit_of_forms()
        source = os.path.join(ROOT, "tests", "scripts", "event-forms.cpp")
        found = check_events.read(source, ["-std=c++20", f"-I{ROOT}", f"-I{os.path.join(ROOT, 'platform')}"],
                                  lambda p: p == source, unsaved=text)
        by_form = {i: [] for i in range(len(FORMS))}
        for f in found:
            form = max(i for i, start in enumerate(starts) if start <= f.line)
            by_form[form].append((f.kind, f.name))
        for i, (code, expected) in enumerate(FORMS):
            with self.subTest(code=code):
                self.assertEqual(sorted(by_form[i]), sorted(expected))

    def test_every_function_a_library_class_holds_is_an_event_or_a_known_callback(self):
        bad, seen = [], set()
        for f in library_findings():
            if f.kind != SLOT:
                continue
            seen.add(f.name)
            if f.name not in NOT_EVENTS:
                bad.append(f"{os.path.relpath(f.path, ROOT)}:{f.line}: {f.name} holds a function: "
                           "make it a TEvent, or say in NOT_EVENTS why it is none")
        self.assertEqual(bad, [], "\n" + "\n".join(bad))
        self.assertEqual(sorted(set(NOT_EVENTS) - seen), [], "callbacks listed here that are gone")

    def test_every_library_object_that_holds_an_event_answers_what_encloses_it(self):
        bad = [f"{os.path.relpath(f.path, ROOT)}:{f.line}: {f.name} holds an event and answers no "
               "enclosing object: derive it from TSubObject, made with what encloses it"
               for f in library_findings() if f.kind == SENDER]
        self.assertEqual(bad, [], "\n" + "\n".join(bad))


if __name__ == "__main__":
    unittest.main()
