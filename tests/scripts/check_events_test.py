#!/usr/bin/env python3
"""What the compiler cannot see of the library's events, read by scripts/check-events.py as the
compiler compiles the library. Publishing or raising an event through the library's helpers takes
only a TEvent, and a raise refuses a sender or an argument whose objects it cannot find
(tests/compile-checks); but a handler slot raised by a plain call is any callable the code holds,
a raise handed `this` as a plain TObject* cannot tell what class it came from, and a part made
standing alone cannot be told from one made with its owner. So every callable the library holds
is a TEvent, or one of the callbacks NOT_EVENTS lists with the reason it is no event (a new one is
either made a TEvent or added there); every object that holds or raises an event answers what
encloses it, and a part whose events its owner hooks is made with that owner, but for what
STANDING_ALONE lists with its reason.

The library is read as the build whose compile_commands.json KORVAN_COMPILE_COMMANDS names (CTest
sets it) compiles it, else a build found under the root."""
import functools
import importlib.util
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from check_namespace_test import LIBRARY_DIRS, ROOT  # noqa: E402

spec = importlib.util.spec_from_file_location("check_events", os.path.join(ROOT, "scripts", "check-events.py"))
check_events = importlib.util.module_from_spec(spec)
sys.modules["check_events"] = check_events  # (its processes find their work by the module's name)
spec.loader.exec_module(check_events)
SLOT, SENDER, ENCLOSURE = check_events.SLOT, check_events.SENDER, check_events.ENCLOSURE

# Callables the library holds that no program assigns as a handler, by fully qualified name.
NOT_EVENTS = {
    "korvan::TClassInfo::factory_": "a class descriptor's constructor",
    "korvan::TClassInfo::publisher_": "a class descriptor's table of properties",
    "korvan::TEvent::Block::invoke": "an event's own call of its handler",
    "korvan::TEvent::Block::destroy": "an event's own end of its handler",
    "korvan::TPropInfo::GetOrd": "a published property's accessor",
    "korvan::TPropInfo::SetOrd": "a published property's accessor",
    "korvan::TPropInfo::GetFloat": "a published property's accessor",
    "korvan::TPropInfo::SetFloat": "a published property's accessor",
    "korvan::TPropInfo::GetStr": "a published property's accessor",
    "korvan::TPropInfo::SetStr": "a published property's accessor",
    "korvan::TPropInfo::GetObj": "a published property's accessor",
    "korvan::TPropInfo::SetObj": "a published property's accessor",
    "korvan::TPropInfo::GetVar": "a published property's accessor",
    "korvan::TPropInfo::SetVar": "a published property's accessor",
    "korvan::TPropInfo::GetMethod": "a published property's accessor",
    "korvan::TPropInfo::SetMethod": "a published property's accessor",
    "korvan::TPropInfo::Stored": "a published property's accessor",
    "korvan::TPublishedNames::TNames::fields": "a form's published fields, set as the form is read",
    "korvan::Finally::f": "the end step of a scope, run as it ends",
    "korvan::(anonymous)::UnitEntry::fini": "a unit's end step, run at FinalizeUnits",
    "korvan::(anonymous)::GlobalFinders::finders": "the functions that find a component by name",
    "korvan::HDC__::bindSurface": "a deferred surface's binding",
    "korvan::WNDCLASS::lpfnWndProc": "a window class's procedure",
    "korvan::HWND__::proc": "a window's procedure",
    "korvan::HWND__::handler": "a window's procedure",
    "korvan::HHOOK__::proc": "a message hook's procedure",
    "korvan::(anonymous)::TTimer::proc": "a timer's procedure, called with its window",
    "korvan::(anonymous)::gSwallowing": "the window procedures a popup's closing puts back",
    "korvan::(anonymous)::previousHandler": "the X error handler in place before the library's",
    "korvan::(anonymous)::JpegError::mgr": "the JPEG library's error exits",
    "korvan::(anonymous)::JpegErrorExit::mgr": "the JPEG library's error exits",
    "korvan::THeadlessBackend::idle_": "work the headless backend queued for its next idle turn",
    "korvan::TMetafile::records_": "a recorded metafile's drawing steps",
    "korvan::TControl::WindowProc": "a control's message procedure, called by its window",
    "korvan::TApplication::messageBoxHook_": "the message box a test puts in place",
    "korvan::(anonymous)::g_showHook": "the dialog a test shows in place of the modal loop",
    "korvan::(anonymous)::g_messageHook": "the message dialog a test answers",
    "korvan::(anonymous)::g_fileHook": "the file dialog a test answers",
    "korvan::(anonymous)::Hook::hook": "the opener a test puts in place of the desktop's",
    "korvan::(anonymous)::CsvReadHook::hook": "a test's look at a file as it is read",
    "korvan::TCsvReadSystem::Read": "the system's read a test plays a file with",
    "korvan::WindowOwnerResolver": "the container unit's answer of what window owns a popup",
    "korvan::(anonymous)::filterTextHook": "the program's translation of the filter's captions",
    "korvan::(anonymous)::TcxExportState::getResString": "the program's translation of export texts",
    "korvan::(anonymous)::TcxExportState::colorToRGB": "the program's colour mapping for export",
    "korvan::TcxControl::dragOperationClass_": "the drag object's factory",
    "korvan::(anonymous)::bandMovingClass": "a drag object's factory",
    "korvan::(anonymous)::bandSizingClass": "a drag object's factory",
    "korvan::(anonymous)::columnVertSizingClass": "a drag object's factory",
    "korvan::TcxGridColumnHeaderHitTest::MovingObjectClass": "a drag object's factory",
    "korvan::TcxGridColumnHeaderHorzSizingEdgeHitTest::SizingObjectClass": "a drag object's factory",
    "korvan::TcxGridRowSizingEdgeHitTest::SizingObjectClass": "a drag object's factory",
    "korvan::(anonymous)::MaskEditModeFactories::factories": "the mask modes' factories by class",
    "korvan::(anonymous)::RecordsPainterFactories::factories": "the record painters' factories by class",
    "korvan::(anonymous)::PainterFactories::factories": "the cell painters' factories by class",
    "korvan::TcxCustomTextEditViewInfo::OwnerDraw": "a list item's painting, set by its combo box",
    "korvan::TcxPopupCalendar::PopupShown": "the calendar's question to its editor",
    "korvan::TcxPopupCalendar::OwnerDate": "the calendar's question to its editor",
    "korvan::TcxNavigatorControlButtons::GetNavigator": "the navigator's question to its owner",
    "korvan::TcxGridTableOptionsView::MinDataRowHeight": "the view's question to its styles",
    "korvan::TcxGridTableOptionsView::MinGroupRowHeight": "the view's question to its styles",
    # Interfaces by which the library's own objects tell one another, each in a pass the lifetime
    # rule covers (the listeners through a cursor of their list).
    "korvan::IcxStyleListener::StyleModified": "a style tells the objects that use it",
    "korvan::IcxStyleListener::StyleDetached": "a style tells the objects that use it",
    "korvan::IcxLookAndFeelListener::LookAndFeelSourceChanged": "a look and feel tells the ones that follow it",
    "korvan::IcxLookAndFeelListener::LookAndFeelSourceDestroying": "a look and feel tells the ones that follow it",
    "korvan::IcxFontListener::FontChanged": "a control tells its inner controls of its font",
    "korvan::IcxEditItemListener::ItemPropertiesChanged": "a repository item tells the editors that use it",
    "korvan::IcxEditItemListener::ItemRemoved": "a repository item tells the editors that use it",
    "korvan::IcxEditControl::ClearEditData": "a data binding tells its editor",
    "korvan::IcxCustomInnerEdit::SetParentControl": "a text editor hands its inner control its parent",
    "korvan::IcxCustomGridPopup::SetPopupOwner": "a grid cell hands its popup its owner",
}

# What answers no enclosing object, or stands alone, though it holds, raises or is hooked for an
# event, by fully qualified name.
STANDING_ALONE = {
    "korvan::TCanvas::font_": "the canvas's own bookkeeping: only the canvas hears its font change, "
                              "and painting after a handler freed the control is stopped by the painter",
    "korvan::TCanvas::pen_": "the canvas's own bookkeeping, as its font",
    "korvan::TCanvas::brush_": "the canvas's own bookkeeping, as its font",
    "korvan::TcxCustomEditViewInfo": "made for one paint or measure of an editor: its events are raised "
                                     "only while it paints, and painting stops for a freed editor",
    "korvan::TcxCustomEditPopupWindowViewInfo": "made for one paint of a popup, as an editor's view info",
}

# Each form in a namespace of its own, read as one unit: (code, what the check reports of it, by
# name within the form's namespace). The findings are taken through NOT_EVENTS, as the library's.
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
    ("class TC { public: std::packaged_task<void(TObject*)> OnDone; };", [(SLOT, "TC::OnDone")]),
    ("using std::function;\nclass TC { public: function<void(TObject*)> OnClick; };", [(SLOT, "TC::OnClick")]),
    ("class TC { public: void (*OnPress)(TObject* sender) = nullptr; void (TC::*OnRelease)(TObject*); };",
     [(SLOT, "TC::OnPress"), (SLOT, "TC::OnRelease")]),
    ("class TC { public: static std::function<void()> OnIdle; };", [(SLOT, "TC::OnIdle")]),
    ("class TC { public: struct TLink { std::function<void()> changed; }; };", [(SLOT, "TC::TLink::changed")]),
    # A class derived from a callable is one, whether or not a member holds it.
    ("struct TClick : std::function<void(TObject*)> {};\nclass TC { public: TClick OnClick; };",
     [(SLOT, "TClick"), (SLOT, "TC::OnClick")]),
    ("class TClickHandler : public std::function<void(TObject*)> { public: using function::function; };",
     [(SLOT, "TClickHandler")]),
    ("struct TClick : TNotifyEvent {};\nclass TC { public: TClick OnClick; };",
     [(SLOT, "TClick"), (SLOT, "TC::OnClick")]),
    # A lambda, a class whose call runs a callable it holds, a class whose call is virtual.
    ("inline auto kClick = [](TObject*) {};\nclass TC { decltype(kClick) onClick_; };",
     [(SLOT, "kClick"), (SLOT, "TC::onClick_")]),
    ("class TFunctionRef {\n void* object_ = nullptr; void (*call_)(void*, TObject*) = nullptr;\n public:\n"
     "  void operator()(TObject* sender) const { call_(object_, sender); }\n};\n"
     "class TC { public: TFunctionRef OnClick; };", [(SLOT, "TFunctionRef::call_"), (SLOT, "TC::OnClick")]),
    ("struct THandler { virtual ~THandler() = default; virtual void operator()(TObject*) = 0; };\n"
     "class TC { THandler* onClick_ = nullptr; };", [(SLOT, "TC::onClick_")]),
    # A class local to a function, an inline one's included.
    ("inline void Make() { struct TLink { std::function<void()> changed; }; TLink link; (void)link; }",
     [(SLOT, "Make::TLink::changed")]),
    ("class TC { public: void Make() { struct TLink { void (*changed)(); } link{}; (void)link; } };",
     [(SLOT, "TC::Make::TLink::changed")]),
    # A class template: its own spelling, and the instantiations the code makes of it (as a base,
    # in a function's body) where the slot's type is its parameter.
    ("template <class T>\nclass TC { public: std::function<void(T)> OnChange; };", [(SLOT, "TC::OnChange")]),
    ("template <class F>\nclass TSlot { public: F OnClick; };\n"
     "class TButton : public TSlot<std::function<void(TObject*)>> {};\n"
     "template <class T>\nclass TUnused { public: T value; };", [(SLOT, "TSlot::OnClick")]),
    ("template <class F>\nstruct THolder { F held; };\n"
     "inline void Use() { THolder<void (*)(TObject*)> h{}; (void)h; THolder<int> plain{}; (void)plain; }",
     [(SLOT, "THolder::held")]),
    # Objects at namespace scope (a header's, a file's own) and static ones in a function.
    ("inline std::function<void(TObject*)> gOnIdle;\nnamespace { void (*gOnQuit)(TObject*) = nullptr; }\n"
     "inline void Hook() { static std::function<void()> hook; (void)hook; }",
     [(SLOT, "gOnIdle"), (SLOT, "(anonymous)::gOnQuit"), (SLOT, "Hook::hook")]),
    # A struct of a header outside the library's folders, held by value or as a base (one only
    # pointed to is the other library's).
    ("class TC { vendor::TCallbacks callbacks_; vendor::THooks hooks_; vendor::TPlain plain_;\n"
     "  vendor::TCallbacks* borrowed_ = nullptr; };\nclass TD : public vendor::TCallbacks {};",
     [(SLOT, "TC::callbacks_"), (SLOT, "TC::hooks_"), (SLOT, "TD")]),
    # An interface whose method is the handler, called with `this`.
    ("class IChangeHandler {\n public:\n  virtual ~IChangeHandler() = default;\n"
     "  virtual void Changed(TObject* sender) = 0;\n};\n"
     "class TPart : public TSubObject<TPersistent> {\n public:\n  using TSubObject::TSubObject;\n"
     "  IChangeHandler* Handler = nullptr;\n  void Change() { if (Handler) Handler->Changed(this); }\n};",
     [(SLOT, "IChangeHandler::Changed")]),
    # A listed callback's name in another namespace is no listed callback.
    ("class TClassInfo { std::function<void()> factory_; };", [(SLOT, "TClassInfo::factory_")]),
    # What holds no callable but events, a function for a call's time, fixed code or another
    # library's table.
    ("class TC { public: TNotifyEvent OnClick; TEvent<void(TObject*, int)> OnIndex;\n"
     "  std::vector<TNotifyEvent> more_; TObject* sender_ = nullptr; int (*count_)[4] = nullptr;\n"
     "  void Each(const std::function<void(int)>& f) { std::function<void(int)> g = f; g(0); }\n"
     "  using TStep = std::function<void()>; void Run(TStep step); };\n"
     "struct TLess { bool operator()(int a, int b) const { return a < b; } };\n"
     "struct TFree { void operator()(int* p) const { delete p; } };\n"
     "class TD { std::map<int, int, TLess> byKey_; std::unique_ptr<int, TFree> kept_; vendor::TCallbacks* table_; };\n"
     "inline const std::function<int(int)> kTwice = [](int v) { return 2 * v; };\n"
     "inline void (*const kSteps[])() = {nullptr};\n"
     "class TNotice { public: virtual ~TNotice() = default; virtual void Seen(TObject*) = 0; };\n"
     "class TPart : public TSubObject<TPersistent> {\n public:\n  using TSubObject::TSubObject;\n"
     "  TNotice* notice_ = nullptr; TPersistent* next_ = nullptr;\n"
     "  void Tell() { notice_->Seen(nullptr); next_->Assign(this); }\n};", []),
    # An object that holds an event answers what encloses it, so that its raise can tell; one that
    # raises with `this` answers something other than nullptr.
    ("class TForgetfulPart : public TPersistent {\n public:\n  TNotifyEvent OnChange;\n"
     "  void Changed() { if (OnChange) OnChange(static_cast<TObject*>(this)); }\n};",
     [(SENDER, "TForgetfulPart")]),
    ("class TForgetfulPart : public TObject { public: std::vector<TNotifyEvent> handlers; };",
     [(SENDER, "TForgetfulPart")]),
    ("class TForgetfulBase : public TPersistent {};\n"
     "class TForgetfulPart : public TForgetfulBase { public: TNotifyEvent OnChange; };",
     [(SENDER, "TForgetfulPart")]),
    ("template <class T>\nclass TForgetfulPart : public TPersistent {\n public:\n"
     "  TEvent<void(TObject*, T)> OnChange;\n"
     "  void Changed(T v) { if (OnChange) OnChange(static_cast<TObject*>(this), v); }\n};",
     [(SENDER, "TForgetfulPart")]),
    ("template <class TBase>\nclass TForgetfulOf : public TBase { public: TNotifyEvent OnChange; };\n"
     "inline void Use() { TForgetfulOf<TPersistent> part; (void)part; }", [(SENDER, "TForgetfulOf")]),
    ("namespace {\nclass TLocalPart : public TPersistent { public: TNotifyEvent OnChange; };\n}",
     [(SENDER, "(anonymous)::TLocalPart")]),
    ("class TNullPart : public TPersistent {\n public:\n"
     "  TObject* EnclosingObject() const override { return nullptr; }\n  TNotifyEvent OnChange;\n"
     "  void Changed() { if (OnChange) OnChange(this); }\n};", [(SENDER, "TNullPart")]),
    # Raised with `this` after a null first object, plain or cast, by classes that hold no event.
    ("class TRelay : public TPersistent {\n public:\n"
     "  void Relay(TEvent<void(TObject*, TObject*)>& event) { event(nullptr, static_cast<TObject*>(this)); }\n};\n"
     "class TCastRelay : public TPersistent {\n public:\n"
     "  void Relay(TEvent<void(TObject*, TObject*)>* event) { (*event)(static_cast<TObject*>(nullptr), this); }\n};",
     [(SENDER, "TRelay"), (SENDER, "TCastRelay")]),
    ("class TPart : public TSubObject<TPersistent> {\n public:\n  using TSubObject::TSubObject;\n"
     "  TNotifyEvent OnChange;\n  void Changed() { if (OnChange) OnChange(static_cast<TObject*>(this)); }\n};\n"
     "class TPartOfPart : public TPart { public: using TPart::TPart; TNotifyEvent OnMore; };\n"
     "class TOwned : public TComponent { public: using TComponent::TComponent; TNotifyEvent OnChange; };\n"
     "class TItem : public TCollectionItem {\n public:\n  using TCollectionItem::TCollectionItem;\n"
     "  TNotifyEvent OnChange;\n};\n"
     "class TTopLevel : public TPersistent {\n public:\n"
     "  TObject* EnclosingObject() const override { return nullptr; }\n  TNotifyEvent OnChange;\n"
     "  TEvent<void(TObject*, TObject*)> OnPair;\n"
     "  void Changed(TComponent* owner) { if (OnPair) OnPair(owner, this); }\n};\n"
     "struct TLink { TNotifyEvent OnChange; };", []),
    # A part whose events its owner hooks with its `this` is made with `*this`, and answers it.
    ("class TOwner : public TComponent {\n public:\n"
     "  explicit TOwner(TComponent* o) : TComponent(o), list_(MakeOwned<TStringList>(kStandalone)) {\n"
     "    list_->OnChange = [this](TObject*) { Changed(); };\n  }\n"
     "  void Changed() {}\n  TOwnedPtr<TStringList> list_;\n};", [(ENCLOSURE, "TOwner::list_")]),
    ("class TOwner : public TComponent {\n public:\n  using TComponent::TComponent;\n"
     "  void Make(TComponent& other) { list_.reset(new TStringList(other)); }\n"
     "  void Hook() { list_.get()->OnChange = [=](TObject*) { Changed(); }; }\n"
     "  void Changed() {}\n  TOwnedPtr<TStringList> list_;\n};", [(ENCLOSURE, "TOwner::list_")]),
    ("class TOwner : public TComponent {\n public:\n  using TComponent::TComponent;\n"
     "  void Keep() {\n    auto b = MakeOwned<TStringList>(kStandalone);\n"
     "    b->OnChange = [self = this](TObject*) { self->Changed(); };\n    kept_ = std::move(b);\n  }\n"
     "  void Changed() {}\n  TOwnedPtr<TStringList> kept_;\n};", [(ENCLOSURE, "TOwner::Keep::b")]),
    ("class TOwner : public TComponent {\n public:\n  using TComponent::TComponent;\n"
     "  void Add() {\n    lists_.push_back(MakeOwned<TStringList>(kStandalone));\n"
     "    lists_.back()->OnChange = [this](TObject*) { Changed(); };\n  }\n"
     "  void Changed() {}\n  std::vector<TOwnedPtr<TStringList>> lists_;\n};", [(ENCLOSURE, "TOwner::lists_")]),
    ("class TOwner : public TComponent {\n public:\n"
     "  explicit TOwner(TComponent* o) : TComponent(o) { list_.OnChange = [this](TObject*) { Changed(); }; }\n"
     "  void Changed() {}\n  TStringList list_{kStandalone};\n};", [(ENCLOSURE, "TOwner::list_")]),
    ("class TOwner : public TComponent {\n public:\n  using TComponent::TComponent;\n"
     "  virtual TStringList* MakeList() { return new TStringList(*this); }\n"
     "  void Hook() { list_.reset(MakeList()); list_->OnChange = [this](TObject*) { Changed(); }; }\n"
     "  void Changed() {}\n  TOwnedPtr<TStringList> list_;\n};\n"
     "class TOtherOwner : public TOwner {\n public:\n  using TOwner::TOwner;\n"
     "  TStringList* MakeList() override { return new TStringList(kStandalone); }\n};",
     [(ENCLOSURE, "TOwner::list_")]),
    ("class TNullPart : public TSubObject<TPersistent> {\n public:\n  using TSubObject::TSubObject;\n"
     "  TObject* EnclosingObject() const override { return nullptr; }\n  TNotifyEvent OnChange;\n};\n"
     "class TOwner : public TComponent {\n public:\n"
     "  explicit TOwner(TComponent* o) : TComponent(o), part_(MakeOwned<TNullPart>(*this)) {\n"
     "    part_->OnChange = [this](TObject*) { Changed(); };\n  }\n"
     "  void Changed() {}\n  TOwnedPtr<TNullPart> part_;\n};", [(ENCLOSURE, "TOwner::part_")]),
    ("class TOwner : public TComponent {\n public:\n"
     "  explicit TOwner(TComponent* o) : TComponent(o), list_(new TStringList(*this)), value_(*this) {\n"
     "    list_->OnChange = [this](TObject*) { Changed(); };\n"
     "    value_.OnChange = [this](TObject*) { Changed(); };\n"
     "    auto made = MakeOwned<TStringList>(*this);\n    made->OnChange = [this](TObject*) { Changed(); };\n"
     "    alone_.OnChange = [](TObject*) {};\n  }\n"
     "  void Changed() {}\n  void Other(TOwner* o) { o->list_->OnChange = [this](TObject*) { Changed(); }; }\n"
     "  TStringList* MakeList() { return new TStringList(*this); }\n"
     "  void Remake() { list_.reset(MakeList()); list_->OnChange = [this](TObject*) { Changed(); }; }\n"
     "  TOwnedPtr<TStringList> list_;\n  TStringList value_;\n  TStringList alone_{kStandalone};\n};\n"
     "struct TCache {\n  TStringList list{kStandalone};\n"
     "  TCache() { list.OnChange = [this](TObject*) { Flush(); }; }\n  void Flush() {}\n};", []),
]
FORMS_HEADER = "#include <functional>\n#include <future>\n#include <map>\n#include <memory>\n#include <optional>\n" \
               '#include <vector>\n#include "rtl/Classes.h"\n#include "vendor/hooks.h"\n'
VENDOR_HEADER = "namespace vendor {\nstruct TCallbacks { void (*changed)(void* data); void* data; };\n" \
                "struct THooks { std::function<void()> changed; };\nstruct TPlain { int x; };\n}\n"


def unit_of_forms():
    """The forms as one unit, and the line each form's namespace starts on."""
    text, starts = FORMS_HEADER, []
    for i, (code, _) in enumerate(FORMS):
        starts.append(text.count("\n") + 1)
        text += f"namespace korvan::form{i} {{\n{code}\n}}\n"
    return text, starts


def compile_commands():
    commands = os.environ.get("KORVAN_COMPILE_COMMANDS")
    if not commands:
        for build in ("build-asan", "build", "build-dev"):
            path = os.path.join(ROOT, build, "compile_commands.json")
            if os.path.exists(path):
                commands = path
                break
    if not commands:
        raise unittest.SkipTest("no build's compile_commands.json: set KORVAN_COMPILE_COMMANDS")
    return commands


@functools.lru_cache(maxsize=None)
def library():
    """The library's build, read once (its precompiled header kept for the file reads below)."""
    build = check_events.LibraryBuild(compile_commands(), ROOT, LIBRARY_DIRS).__enter__()
    unittest.addModuleCleanup(build.__exit__)
    return build, tuple(build.read(jobs=int(os.environ.get("KORVAN_EVENTS_JOBS", "0")) or None))


def relative(f):
    return f"{os.path.relpath(f.path, ROOT)}:{f.line}"


class EventsAsTheCompilerReadsThem(unittest.TestCase):
    def test_the_check_finds_every_form_of_slot_forgetful_sender_and_part_made_alone(self):
        text, starts = unit_of_forms()
        source = os.path.join(ROOT, "tests", "scripts", "event-forms.cpp")
        vendor = os.path.join(ROOT, "tests", "scripts", "vendor")
        facts = check_events.read(
            source, ["-std=c++20", f"-I{ROOT}", f"-I{os.path.join(ROOT, 'platform')}", f"-I{os.path.dirname(vendor)}"],
            lambda p: p == source, unsaved={source: text, os.path.join(vendor, "hooks.h"): VENDOR_HEADER})
        found = check_events.unlisted(check_events.judge([facts]), {**NOT_EVENTS, **STANDING_ALONE})
        by_form = {i: [] for i in range(len(FORMS))}
        for f in found:
            form = max(i for i, start in enumerate(starts) if start <= f.line)
            prefix = f"korvan::form{form}::"
            self.assertTrue(f.name.startswith(prefix), f)
            by_form[form].append((f.kind, f.name[len(prefix):]))
        for i, (code, expected) in enumerate(FORMS):
            with self.subTest(code=code):
                self.assertEqual(sorted(set(by_form[i])), sorted(expected))

    def test_every_unit_of_the_build_is_read_once_its_headers_with_it(self):
        self.maxDiff = None
        # A library of a header, a unity unit of two files and a file compiled alone (which
        # declares a name that one of the library's headers declares too, so that it cannot be
        # read after all the headers at once), beside a program's file and a header outside.
        with tempfile.TemporaryDirectory() as tmp:
            files = {
                "lib/Part.h": '#pragma once\n#include <functional>\n#include "rtl/Classes.h"\n'
                              '#include "outside/vendor.h"\nnamespace korvan {\n'
                              "inline void Each() { struct TStep { std::function<void()> run; }; }\n"
                              "inline std::function<void()> gOnQuit;\n"
                              "class TOwner : public TComponent {\n public:\n  using TComponent::TComponent;\n"
                              "  void Make();\n  void Changed() {}\n  TOwnedPtr<TStringList> list_;\n"
                              "  vendor::TTable table_;\n};\n}\n",
                "lib/Clock.h": "#pragma once\nnamespace korvan { struct TTick { int at; }; }\n",
                "lib/Part.cpp": '#include "lib/Part.h"\nnamespace korvan {\nnamespace {\n'
                                "struct TLink { std::function<void()> changed; };\n"
                                "class TLocalPart : public TPersistent {\n public:\n  TNotifyEvent OnChange;\n"
                                "  void Changed() { if (OnChange) OnChange(static_cast<TObject*>(this)); }\n};\n}\n"
                                "void TOwner::Make() {\n  list_ = MakeOwned<TStringList>(kStandalone);\n"
                                "  list_->OnChange = [this](TObject*) { Changed(); };\n}\n}\n",
                "lib/Other.cpp": '#include <functional>\n#include "lib/Part.h"\n'
                                 "namespace korvan { std::function<void()> gOnIdle; }\n",
                "lib/Alone.cpp": '#include "lib/Part.h"\nnamespace korvan {\nnamespace {\n'
                                 "struct TTick { void (*tick)(); };\n}\n"
                                 "void Tick() { TTick t{}; t.tick(); }\n}\n",
                "lib/tools/Tool.cpp": '#include <functional>\nnamespace korvan { std::function<void()> gTool; }\n'
                                      "int main() { return 0; }\n",
                "outside/vendor.h": "#pragma once\nnamespace vendor { struct TTable { void (*call)(); }; }\n",
            }
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
            os.makedirs(os.path.join(tmp, "build"))
            unity = os.path.join(tmp, "build", "unity_0_cxx.cxx")
            with open(unity, "w", encoding="utf-8") as f:
                f.write(f'#include "{tmp}/lib/Part.cpp"\n#include "{tmp}/lib/Other.cpp"\n')
            flags = f"-I{tmp} -I{ROOT} -I{ROOT}/platform -O0 -fsanitize=address -std=c++20"
            entries = [{"directory": os.path.join(tmp, "build"), "file": path,
                        "command": f"clang++ {flags} -o x.o -c {path}"}
                       for path in (unity, os.path.join(tmp, "lib", "Alone.cpp"),
                                    os.path.join(tmp, "lib", "tools", "Tool.cpp"))]
            commands = os.path.join(tmp, "build", "compile_commands.json")
            with open(commands, "w", encoding="utf-8") as f:
                json.dump(entries, f)
            found = check_events.read_build(commands, tmp, ["lib"], jobs=2)
            self.assertEqual(sorted((f.kind, f.name, f"{os.path.relpath(f.path, tmp)}:{f.line}") for f in found), [
                (ENCLOSURE, "korvan::TOwner::list_", "lib/Part.cpp:12"),
                (SENDER, "korvan::(anonymous)::TLocalPart", "lib/Part.cpp:5"),
                (SLOT, "korvan::(anonymous)::TLink::changed", "lib/Part.cpp:4"),
                (SLOT, "korvan::(anonymous)::TTick::tick", "lib/Alone.cpp:4"),
                (SLOT, "korvan::Each::TStep::run", "lib/Part.h:6"),
                (SLOT, "korvan::TOwner::table_", "lib/Part.h:14"),
                (SLOT, "korvan::gOnIdle", "lib/Other.cpp:3"),
                (SLOT, "korvan::gOnQuit", "lib/Part.h:7"),
            ])

    def test_a_part_made_standing_alone_where_its_owner_hooks_it_is_found(self):
        # The library's own sites (the library's test finds none as they are), each with
        # kStandalone in place of `*this`.
        sites = [
            ("grid/cxGridCustomView.cpp", "b = MakeOwned<TBitmap>(*this);",
             "korvan::TcxCustomGridBackgroundBitmaps::OwnBitmap::b"),
            ("editors-extra/cxImage.cpp", "picture_ = MakeOwned<TPicture>(*this);", "korvan::TcxCustomImage::picture_"),
            ("docking/dxDockControlController.cpp", "font_ = MakeOwned<TFont>(*this);",
             "korvan::TdxDockingManager::font_"),
        ]
        build, _ = library()
        for path, made, name in sites:
            with self.subTest(path=path):
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    text = f.read()
                self.assertEqual(text.count(made), 1)
                alone = text.replace(made, made.replace("*this", "kStandalone"))
                self.assertEqual([(ENCLOSURE, name)], [(f.kind, f.name) for f in build.read_file(
                    os.path.join(ROOT, path), alone) if f.name == name])

    def test_every_callable_the_library_holds_is_an_event_or_a_known_callback(self):
        _, findings = library()
        slots = [f for f in findings if f.kind == SLOT]
        bad = [f"{relative(f)}: {f.name} holds or calls a callable outside TEvent {f.why}: make it a TEvent, "
               "or say in NOT_EVENTS why it is none" for f in check_events.unlisted(slots, NOT_EVENTS)]
        self.assertEqual(bad, [], "\n" + "\n".join(bad))
        self.assertEqual(sorted(set(NOT_EVENTS) - {f.name for f in slots}), [], "callbacks listed here that are gone")

    def test_every_library_object_with_events_answers_what_encloses_it(self):
        _, findings = library()
        others = [f for f in findings if f.kind != SLOT]
        advice = {SENDER: "derive it from TSubObject, made with what encloses it", ENCLOSURE: "make it with *this"}
        bad = [f"{relative(f)}: {f.name}: {f.why}: {advice[f.kind]}, or say in STANDING_ALONE why it stands alone"
               for f in check_events.unlisted(others, STANDING_ALONE)]
        self.assertEqual(bad, [], "\n" + "\n".join(bad))
        self.assertEqual(sorted(set(STANDING_ALONE) - {f.name for f in others}), [], "listed here and gone")


if __name__ == "__main__":
    unittest.main()
