#!/usr/bin/env python3
"""Reads every translation unit of the library as the compiler compiles it (libclang, with the
flags of the build's compile_commands.json: each unity unit and each file compiled alone once,
function bodies included, after the library's headers, read once and saved as a precompiled
header) and reports what the compiler itself cannot refuse of the library's events:

  slot       a callable held outside TEvent: a std::function or another standard wrapper
             (std::packaged_task, std::move_only_function, a bound call), a function or member
             function pointer, a lambda, a class that is no TObject whose call operator is
             virtual or runs a callable it holds, or a struct of a header outside the library
             that holds one by value; in any spelling (an alias, a container, an optional, an
             array, a base). Held by a member of a library class (a class of a .cpp, a class
             local to a function, a class template as written and in each instantiation the
             code names), by a namespace-scope or static object that is no constant, or as a
             library class's base; and a virtual method of an interface (pure virtual methods,
             no data, no TObject) called with `this`. Such a slot runs its handler by a plain
             call, without the lifetime rule.
  sender     a class derived from TObject that holds an event and answers no enclosing object
             (neither it nor a base but TObject declares EnclosingObject); and an event raised
             with `this` as its sender from a class that answers no enclosing object or answers
             nullptr. The raise sees only the static type, and `this` handed as a plain TObject*
             shows no class.
  enclosure  a part (a TSubObject) whose event an object hooks with a handler that uses its
             `this`, made other than with `*this` where its member or local is made (kStandalone,
             nullptr, another object), or whose class answers no enclosing object or nullptr:
             freed while in use, the owner would still hear the part's events.

Usage: check-events.py COMPILE_COMMANDS_JSON ROOT LIBRARY_DIR... (prints one line a finding,
exits 1 when there is one). tests/scripts/check_events_test.py runs it over the checked build and
lists the findings that are callbacks or parts standing alone on purpose, with their reasons."""
import concurrent.futures
import ctypes
import json
import os
import re
import shlex
import sys
import tempfile
from dataclasses import dataclass, field

try:
    import clang.cindex as ci
except ImportError:  # Debian's binding (python3-clang-14) serves any Python 3 interpreter
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as ci

K = ci.CursorKind
T = ci.TypeKind
CLASS_KINDS = {K.CLASS_DECL.value, K.STRUCT_DECL.value, K.UNION_DECL.value, K.CLASS_TEMPLATE.value,
               K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION.value}
FUNCTION_KINDS = {K.FUNCTION_DECL.value, K.CXX_METHOD.value, K.CONSTRUCTOR.value, K.DESTRUCTOR.value,
                  K.CONVERSION_FUNCTION.value, K.FUNCTION_TEMPLATE.value}
FUNCTION_TYPES = {T.FUNCTIONPROTO, T.FUNCTIONNOPROTO}
ARRAY_TYPES = {T.CONSTANTARRAY, T.INCOMPLETEARRAY, T.VARIABLEARRAY, T.DEPENDENTSIZEDARRAY}
POINTER_TYPES = {T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.MEMBERPOINTER}
# The standard library's classes that hold a callable of any kind.
STD_CALLABLES = {"function", "move_only_function", "copyable_function", "function_ref", "packaged_task",
                 "_Bind", "_Bind_result", "_Bind_front", "_Bind_back"}
STANDARD_INCLUDE = re.compile(r"^#include <([a-z_]+)>", re.M)
FUNCTION, EVENT = "function", "event"
SLOT, SENDER, ENCLOSURE = "slot", "sender", "enclosure"
# How a part was made: with the `this` of the code that made it, standing alone, or with another
# object.
WITH_THIS, STANDALONE, WITH_NULL, OTHER = "with *this", "kStandalone", "with nullptr", "with another object"
BY = "by "  # and the USR of the function of the same object that makes and returns it


@dataclass(frozen=True)
class Finding:
    path: str    # the file, as the compiler named it
    line: int
    kind: str    # SLOT, SENDER or ENCLOSURE
    name: str    # the fully qualified member, object or class
    why: str = ""


@dataclass
class Facts:
    """What one unit shows. A class's EnclosingObject, a part's making and its hook may stand in
    different units, so these are judged once every unit is read (judge)."""
    findings: list = field(default_factory=list)
    raises: list = field(default_factory=list)      # (answer, class name, path, line)
    null_answers: set = field(default_factory=set)  # EnclosingObject definitions that return nullptr
    hooks: list = field(default_factory=list)       # (key, name, answer, path, line)
    makings: list = field(default_factory=list)     # (key, how, path, line)
    returns: list = field(default_factory=list)     # (function's USR, how, path, line): a factory's part


def _kind(cursor):
    return cursor._kind_id  # (CursorKind raises on kinds this binding does not name)


# Cursors by one call into libclang a level or a subtree (the binding's get_children costs three
# times as much).
class _Into:
    __slots__ = ("tu", "items", "mode", "node", "error")


def _collect(child, _parent, into):
    child._tu = into.tu
    into.items.append(child)
    return into.mode


def _scan(child, _parent, into):
    try:
        child._tu = into.tu
        return into.node(child)
    except BaseException as e:  # (an exception cannot cross libclang: it is raised after the visit)
        into.error = e
        return 0


def _first(child, _parent, into):
    into.items.append(child)
    return 0


_COLLECT = ci.callbacks["cursor_visit"](_collect)
_SCAN = ci.callbacks["cursor_visit"](_scan)
_FIRST = ci.callbacks["cursor_visit"](_first)
CONTINUE, RECURSE = 1, 2


def children(cursor, mode=CONTINUE):
    """The children of a cursor (RECURSE: every cursor under it, in order)."""
    into = _Into()
    into.tu, into.items, into.mode = cursor._tu, [], mode
    ci.conf.lib.clang_visitChildren(cursor, _COLLECT, into)
    return into.items


def descendants(cursor):
    return children(cursor, RECURSE)


def visit(cursor, node):
    """Calls node(c) for each cursor under `cursor` in order; node answers RECURSE to go into c,
    CONTINUE to pass it by."""
    into = _Into()
    into.tu, into.node, into.error = cursor._tu, node, None
    ci.conf.lib.clang_visitChildren(cursor, _SCAN, into)
    if into.error is not None:
        raise into.error


def _has_children(cursor):
    into = _Into()
    into.items = []
    ci.conf.lib.clang_visitChildren(cursor, _FIRST, into)
    return bool(into.items)


def _parents(decl):
    c = decl.semantic_parent
    while c is not None and _kind(c) != K.TRANSLATION_UNIT.value:
        yield c
        c = c.semantic_parent


def _is_in(decl, namespace):
    """Whether decl is declared in `namespace` (inline namespaces of it included)."""
    outer = None
    for p in _parents(decl):
        if _kind(p) != K.NAMESPACE.value:
            return False
        outer = p
    return outer is not None and outer.spelling == namespace


def _is(decl, namespace, name):
    return decl.spelling == name and _is_in(decl, namespace)


def qualified(decl):
    """The fully qualified name of a declaration: its namespaces ("(anonymous)" for an unnamed one),
    classes (a template's name for its specialisations) and, for what is local to a function, the
    function's name."""
    names = [decl.spelling]
    for p in _parents(decl):
        k = _kind(p)
        if k == K.LINKAGE_SPEC.value:
            continue
        names.append(p.spelling or ("(anonymous)" if k == K.NAMESPACE.value else "?"))
    return "::".join(reversed(names))


def _template_of(decl):
    template = ci.conf.lib.clang_getSpecializedCursorTemplate(decl)
    if template is not None and not template.kind.is_invalid():
        return template
    return None


def _pattern(decl):
    """The declaration whose members and bases are written down: an implicit instantiation of a
    class template shows none of its own, so its template stands in for it."""
    if not _has_children(decl):
        template = _template_of(decl)
        if template is not None:
            return template
    definition = decl.get_definition()
    return definition if definition is not None else decl


def _strip(expr):
    """The expression under implicit conversions, casts and parentheses."""
    while _kind(expr) in STRIPPED:
        inner = [c for c in children(expr) if _kind(c) != K.TYPE_REF.value]
        if len(inner) != 1:
            return expr
        expr = inner[0]
    return expr


STRIPPED = {K.UNEXPOSED_EXPR.value, K.PAREN_EXPR.value, K.CXX_STATIC_CAST_EXPR.value, K.CSTYLE_CAST_EXPR.value,
            K.CXX_CONST_CAST_EXPR.value, K.CXX_REINTERPRET_CAST_EXPR.value, K.CXX_DYNAMIC_CAST_EXPR.value,
            K.CXX_FUNCTIONAL_CAST_EXPR.value}
NAMES_OF_TYPES = {K.TYPE_REF.value, K.TEMPLATE_REF.value, K.NAMESPACE_REF.value}


def _this_of(expr):
    """The CXX_THIS_EXPR an argument hands (`this`, `*this`, either cast), or None."""
    e = _strip(expr)
    if _kind(e) == K.UNARY_OPERATOR.value:
        inner = children(e)
        if len(inner) == 1:
            e = _strip(inner[0])
    return e if _kind(e) == K.CXX_THIS_EXPR.value else None


def _overridden(method):
    """The methods a method overrides, and those they override."""
    get = ci.conf.lib.clang_getOverriddenCursors
    get.argtypes = [ci.Cursor, ctypes.POINTER(ctypes.POINTER(ci.Cursor)), ctypes.POINTER(ctypes.c_uint)]
    get.restype = None
    found = ctypes.POINTER(ci.Cursor)()
    count = ctypes.c_uint()
    get(method, ctypes.byref(found), ctypes.byref(count))
    direct = [ci.Cursor.from_buffer_copy(found[i]) for i in range(count.value)]
    if count.value:
        ci.conf.lib.clang_disposeOverriddenCursors(found)
    for m in direct:
        m._tu = method._tu
    return [f for m in direct for f in (m, *_overridden(m))]


def _is_constant(t):
    """Whether an object of type t is a constant (an array's elements are)."""
    t = t.get_canonical()
    while t.kind in ARRAY_TYPES and not t.is_const_qualified():
        t = t.get_array_element_type().get_canonical()
    return t.is_const_qualified()


def _object_class(t):
    """The class an argument of type t hands (by pointer or by reference), or None."""
    t = t.get_canonical()
    if t.kind in POINTER_TYPES:
        t = t.get_pointee().get_canonical()
    return t if t.kind == T.RECORD else None


def _per_type(default):
    """A Reader's question about a type, answered once a unit for each canonical type (and the
    question's other arguments); `default` stands while the answer is worked out, for a type
    that reaches itself."""
    def wrap(method):
        def answer(self, t, *rest):
            t = t.get_canonical()
            answers = self.answers.setdefault(method.__name__, {})
            key = (t.spelling, *rest)
            if key not in answers:
                answers[key] = default
                answers[key] = method(self, t, *rest)
            return answers[key]
        return answer
    return wrap


class Reader:
    """What the types of one unit hold and answer."""

    def __init__(self, is_library_file):
        self.library = is_library_file
        self.answers = {}

    def decl_is_library(self, decl):
        f = decl.location.file
        return f is not None and self.library(f.name)

    @_per_type(())
    def bases(self, t):
        """The canonical types of the direct bases of a class type, template parameters of an
        instantiation replaced by its arguments."""
        decl = t.get_declaration()
        pattern = _pattern(decl)
        found, params = [], []
        for c in children(pattern):
            k = _kind(c)
            if k == K.TEMPLATE_TYPE_PARAMETER.value:
                params.append(c.spelling)
            elif k == K.CXX_BASE_SPECIFIER.value:
                base = c.type.get_canonical()
                written = c.type.spelling.replace("const ", "")
                if base.kind == T.UNEXPOSED and written in params and pattern != decl:
                    base = t.get_template_argument_type(params.index(written)).get_canonical()
                found.append(base)
        return found

    @_per_type(frozenset())
    def holds(self, t, by_value=True):
        """What a value of type t holds: FUNCTION (a callable that is no event), EVENT, both or
        neither. A struct from outside the library is looked into when held by value."""
        found = set()
        if t.kind in POINTER_TYPES:
            target = t.get_pointee().get_canonical()
            found = {FUNCTION} if target.kind in FUNCTION_TYPES else self.holds(target, False)
        elif t.kind in ARRAY_TYPES:
            found = self.holds(t.element_type, by_value)
        elif t.kind in (T.RECORD, T.UNEXPOSED):
            decl = t.get_declaration()
            if _kind(decl) == K.NO_DECL_FOUND.value:
                found = set()
            elif _is(decl, "korvan", "TEvent"):
                found = {EVENT}
            elif self.is_callable(t):
                found = {FUNCTION}
            else:
                for i in range(max(t.get_num_template_arguments(), 0)):
                    argument = t.get_template_argument_type(i)
                    if argument.kind != T.INVALID:
                        found |= self.holds(argument, by_value)
                for base in self.bases(t) if t.kind == T.RECORD else ():
                    # A class derived from a function or from an event is a function, and no
                    # event to the library's helpers.
                    found |= {FUNCTION} if self.is_function(base) else self.holds(base, by_value)
                if by_value and t.kind == T.RECORD and not self.decl_is_library(decl) and \
                        not _is_in(decl, "std") and not _is_in(decl, "__gnu_cxx"):
                    for f in t.get_fields():
                        found |= self.holds(f.type, True)
        return frozenset(found)

    @_per_type(False)
    def is_callable(self, t):
        """Whether class type t is itself a callable that is no event: a standard wrapper or bound
        call, a lambda, or a class that is no TObject with a call operator that is virtual or runs
        a callable the class holds."""
        decl = t.get_declaration()
        if decl.spelling in STD_CALLABLES and _is_in(decl, "std"):
            return True
        if "(lambda at " in t.spelling:
            return True
        if t.kind != T.RECORD or _is_in(decl, "std"):
            return False
        calls = [c for c in children(_pattern(decl)) if c.spelling == "operator()"]
        if not calls or self.derives_from_object(t):
            return False
        if any(c.is_virtual_method() for c in calls if _kind(c) == K.CXX_METHOD.value):
            return True
        return any(FUNCTION in self.holds(f.type) for f in t.get_fields())

    @_per_type(False)
    def is_function(self, t):
        """Whether class type t is a callable or a TEvent, or derives from one."""
        decl = t.get_declaration()
        if _kind(decl) == K.NO_DECL_FOUND.value:
            return False
        if _is(decl, "korvan", "TEvent") or self.is_callable(t):
            return True
        return any(self.is_function(b) for b in self.bases(t) if b.kind == T.RECORD)

    @_per_type(False)
    def derives_from_object(self, t):
        return _is(t.get_declaration(), "korvan", "TObject") or any(
            self.derives_from_object(b) for b in self.bases(t) if b.kind == T.RECORD)

    @_per_type(None)
    def answer(self, t):
        """The USR of the EnclosingObject that objects of a class derived from TObject answer (the
        class's own or its nearest base's, TObject's own excluded), or None."""
        decl = t.get_declaration()
        if _is(decl, "korvan", "TObject"):
            return None
        own = [c for c in children(_pattern(decl))
               if _kind(c) == K.CXX_METHOD.value and c.spelling == "EnclosingObject"]
        if own:
            return own[0].get_usr()
        for b in self.bases(t):
            if b.kind == T.RECORD and self.derives_from_object(b) and self.answer(b) is not None:
                return self.answer(b)
        return None

    @_per_type(False)
    def is_interface(self, t):
        """Whether a class is an interface: no TObject, no data, a pure virtual method, and bases
        that are interfaces."""
        if t.kind != T.RECORD or self.derives_from_object(t) or list(t.get_fields()):
            return False
        methods = [c for c in children(_pattern(t.get_declaration())) if _kind(c) == K.CXX_METHOD.value]
        return any(m.is_pure_virtual_method() for m in methods) and all(
            self.is_interface(b) for b in self.bases(t))

    @_per_type(False)
    def is_part(self, t):
        """Whether a class is a part made with what encloses it: it derives from TSubObject."""
        decl = t.get_declaration()
        if _kind(decl) == K.NO_DECL_FOUND.value:
            return False
        template = _template_of(decl)
        return (template is not None and _is(template, "korvan", "TSubObject")) or any(
            self.is_part(b) for b in self.bases(t) if b.kind == T.RECORD)


class Walker:
    """Reads the library's code of one unit into Facts: the code of the files `to_read` accepts
    (a library's unit leaves its headers to the unit of headers), in the library that
    is_library_file says."""

    def __init__(self, is_library_file, to_read=None):
        self.to_read = to_read or is_library_file
        self.reader = Reader(is_library_file)
        self.facts = Facts()
        self.specialisations = {}   # canonical spelling -> an instantiated library class template
        self.noted = set()
        self.factories = {}         # function -> whether it returns a part
        self.files = {}

    def reads(self, cursor):
        """Whether the cursor stands in a file whose code this walk reads."""
        f = cursor.location.file
        if f is None:
            return False
        name = f.name
        if name not in self.files:
            self.files[name] = self.to_read(name)
        return self.files[name]

    def find(self, cursor, kind, name, why=""):
        self.facts.findings.append(Finding(cursor.location.file.name, cursor.location.line, kind, name, why))

    def note(self, t):
        """A type the code names: the instantiations of the library's class templates among it."""
        t = t.get_canonical()
        k = t.kind
        if k in POINTER_TYPES:
            self.note(t.get_pointee())
        elif k in ARRAY_TYPES:
            self.note(t.element_type)
        elif k == T.RECORD:
            n = t.get_num_template_arguments()
            if n <= 0:
                return
            key = t.spelling
            if key in self.noted:
                return
            self.noted.add(key)
            for i in range(n):
                a = t.get_template_argument_type(i)
                if a.kind != T.INVALID:
                    self.note(a)
            template = _template_of(t.get_declaration())
            if template is not None and self.reader.decl_is_library(template):
                self.specialisations[key] = t

    # Declarations.
    def unit(self, tu):
        for c in children(tu.cursor):
            if self.reads(c):
                self.declaration(c, None)
        for t in list(self.specialisations.values()):
            self.instantiation(t)
        return self.facts

    def declaration(self, c, function):
        k = _kind(c)
        if k in (K.NAMESPACE.value, K.LINKAGE_SPEC.value):
            for d in children(c):
                self.declaration(d, function)
        elif k in CLASS_KINDS:
            if c.is_definition():
                self.record(c, function)
        elif k in FUNCTION_KINDS:
            self.function(c)
        elif k == K.VAR_DECL.value:
            self.variable(c, function)
            for init in children(c):
                if _kind(init) not in NAMES_OF_TYPES:
                    self.expression(init, function)

    def record(self, c, function):
        name = qualified(c)
        holds_event, own_answer, bases = False, False, []
        for d in children(c):
            dk = _kind(d)
            if dk == K.FIELD_DECL.value:
                self.note(d.type)
                held = self.reader.holds(d.type)
                if FUNCTION in held:
                    self.find(d, SLOT, f"{name}::{d.spelling}")
                holds_event |= EVENT in held
                for init in children(d):  # a default member initialiser makes the member
                    if _kind(init) not in NAMES_OF_TYPES:
                        self.making(d.get_usr(), init)
                        self.expression(init, None)
            elif dk == K.CXX_BASE_SPECIFIER.value:
                self.note(d.type)
                base = d.type.get_canonical()
                bases.append(base)
                if base.kind == T.RECORD and (self.reader.is_function(base) or (
                        not self.reader.decl_is_library(base.get_declaration()) and
                        FUNCTION in self.reader.holds(base))):
                    self.find(c, SLOT, name, "derives from a callable")
            elif dk == K.VAR_DECL.value:
                self.variable(d, function)
            elif dk in CLASS_KINDS:
                if d.is_definition():
                    self.record(d, function)
            elif dk in FUNCTION_KINDS:
                own_answer |= d.spelling == "EnclosingObject" and dk == K.CXX_METHOD.value
                self.function(d)
        # The sender. A class template's bases that name its parameters are known for each
        # instantiation (instantiation); the others here.
        if holds_event and not own_answer and all(b.kind == T.RECORD for b in bases) and \
                any(self.reader.derives_from_object(b) for b in bases) and \
                all(self.reader.answer(b) is None for b in bases if self.reader.derives_from_object(b)):
            self.find(c, SENDER, name, "holds an event and answers no enclosing object")

    def instantiation(self, t):
        template = _template_of(t.get_declaration())
        name = qualified(template)
        holds_event = False
        for f in t.get_fields():
            held = self.reader.holds(f.type)
            if FUNCTION in held:
                self.find(f, SLOT, f"{name}::{f.spelling}", f"in {t.spelling}")
            holds_event |= EVENT in held
        if any(self.reader.is_function(b) for b in self.reader.bases(t) if b.kind == T.RECORD):
            self.find(template, SLOT, name, f"{t.spelling} derives from a callable")
        if holds_event and self.reader.derives_from_object(t) and self.reader.answer(t) is None:
            self.find(template, SENDER, name, f"{t.spelling} holds an event and answers no enclosing object")

    def variable(self, c, function):
        """A namespace-scope, static member or static local object holds no callable (but for a
        constant's, fixed where it is defined: no handler is ever assigned to it); a local's
        initialiser may make a part."""
        self.note(c.type)
        if function is None or c.storage_class == ci.StorageClass.STATIC:
            if FUNCTION in self.reader.holds(c.type) and not _is_constant(c.type):
                self.find(c, SLOT, qualified(c))
        if function is not None:
            for init in children(c):
                if _kind(init) not in NAMES_OF_TYPES:
                    self.making(c.get_usr(), init)

    def function(self, c):
        body, member = None, None
        for d in children(c):
            dk = _kind(d)
            if dk == K.COMPOUND_STMT.value:
                body = d
            elif dk == K.MEMBER_REF.value:
                member = d.referenced
            elif member is not None and dk not in NAMES_OF_TYPES:
                # A constructor's initialiser of a member.
                self.making(member.get_usr(), d)
                self.expression(d, c)
                member = None
            elif dk == K.CALL_EXPR.value:  # a base's or a delegated constructor
                self.expression(d, c)
        if body is None:
            return
        if c.spelling == "EnclosingObject" and self._returns_nullptr(body):
            self.facts.null_answers.add(c.get_usr())
        self.body(body, c)

    @staticmethod
    def _returns_nullptr(body):
        statements = children(body)
        if len(statements) != 1 or _kind(statements[0]) != K.RETURN_STMT.value:
            return False
        values = children(statements[0])
        return len(values) == 1 and _kind(_strip(values[0])) == K.CXX_NULL_PTR_LITERAL_EXPR.value

    # Function bodies: each cursor once, a local class through record.
    def expression(self, c, function):
        if self.node(c, function) == RECURSE:
            self.body(c, function)

    def body(self, c, function):
        visit(c, lambda d: self.node(d, function))

    def node(self, d, function):
        k = _kind(d)
        if k in CLASS_KINDS:
            if d.is_definition():
                self.record(d, function)
            return CONTINUE
        if k == K.CALL_EXPR.value:
            self.call(d, function)
        elif k == K.BINARY_OPERATOR.value:
            self.assignment(d)
        elif k == K.CXX_NEW_EXPR.value:
            self.note(d.type)
        elif k == K.VAR_DECL.value:
            self.variable(d, function)
        elif k == K.RETURN_STMT.value and function is not None:
            self.returned(d, function)
        elif k in FUNCTION_KINDS:
            return CONTINUE  # (a local function declaration)
        return RECURSE

    def call(self, c, function):
        self.note(c.type)
        callee = c.referenced
        if callee is None:
            return
        name = c.spelling
        if name in ("operator=", "operator()", "reset", "push_back", "emplace_back", "insert", "emplace"):
            parent = callee.semantic_parent
            on_event = parent is not None and parent.spelling == "TEvent" and _is_in(parent, "korvan")
            parts = children(c)
            if name == "operator()" and on_event:
                self.raise_(c, parts)
            elif name == "operator=" and on_event and len(parts) >= 3:
                self.hook(c, parts[0], parts[-1], function)
            elif len(parts) >= 2:
                target = self._variable_of(parts[0])
                if target is not None:
                    self.making(target.get_usr(), parts[-1])
        elif _kind(callee) == K.CXX_METHOD.value and callee.is_virtual_method():
            interface = callee.semantic_parent
            if interface is not None and self.reader.is_interface(interface.type) and \
                    any(_this_of(a) is not None for a in children(c)[1:]):
                self.find(c, SLOT, qualified(callee), "an interface's method called with `this`, as a handler")

    def assignment(self, c):
        parts = children(c)
        if len(parts) == 2:
            target = self._variable_of(parts[0])
            if target is not None:
                self.making(target.get_usr(), parts[1])

    @staticmethod
    def _variable_of(expr):
        """The member or local variable an expression names (through `->`, `*`, `.get()`, a member
        function's object, an element of a container, conversions), or None."""
        e = _strip(expr)
        while True:
            k = _kind(e)
            if k in (K.MEMBER_REF_EXPR.value, K.DECL_REF_EXPR.value):
                target = e.referenced
                if target is not None and _kind(target) in (K.FIELD_DECL.value, K.VAR_DECL.value):
                    return target
                if k == K.MEMBER_REF_EXPR.value:  # a member function: its object
                    inner = children(e)
                    if len(inner) == 1:
                        e = _strip(inner[0])
                        continue
                return None
            if k == K.CALL_EXPR.value and e.spelling in ("operator->", "operator*", "get", "operator[]", "at",
                                                         "front", "back"):
                inner = children(e)
                if not inner:
                    return None
                e = _strip(inner[0])
                continue
            return None

    def making(self, key, expr):
        """How a part made for a member or a local (or put into one) is given its enclosing
        object (nothing when the expression makes no part: a transfer, a copy, a null)."""
        how = self._how_made(expr)
        if how is None:
            # A part made by a function of the same object that returns it (a class's factory).
            call = _strip(expr)
            while _kind(call) in (K.CALL_EXPR.value, K.MEMBER_REF_EXPR.value) and call.spelling in (
                    "reset", "TOwnedPtr", "unique_ptr") and len(children(call)) == 1:
                call = _strip(children(call)[0])
            if _kind(call) == K.CALL_EXPR.value and call.referenced is not None:
                target = children(call)[:1]
                member = _strip(target[0]) if target else None
                if member is not None and _kind(member) == K.MEMBER_REF_EXPR.value and (
                        not _has_children(member) or _kind(_strip(children(member)[0])) == K.CXX_THIS_EXPR.value):
                    how = BY + call.referenced.get_usr()
        if how is not None:
            self.facts.makings.append((key, how, expr.location.file.name, expr.location.line))

    def _how_made(self, expr):
        """How an expression that makes a part gives it its enclosing object: by `new`, MakeOwned
        and the like, its constructor, or its class's Create; None when it makes none."""
        seen, made = set(), False
        for e in [expr, *descendants(expr)]:
            k = _kind(e)
            if (k == K.DECL_REF_EXPR.value and e.spelling == "kStandalone") or \
                    (k == K.CALL_EXPR.value and e.spelling == "OrStandalone"):
                seen.add(STANDALONE)
            elif k == K.CXX_THIS_EXPR.value:
                seen.add(WITH_THIS)
            elif k == K.CXX_NULL_PTR_LITERAL_EXPR.value:
                seen.add(WITH_NULL)
            elif k == K.CXX_NEW_EXPR.value:
                made = True
            elif k == K.CALL_EXPR.value and not made:
                if e.spelling in ("MakeOwned", "make_unique", "make_shared"):
                    made = True
                else:
                    callee = e.referenced
                    made = callee is not None and (
                        (_kind(callee) == K.CONSTRUCTOR.value and self.reader.is_part(e.type)) or
                        (e.spelling == "Create" and callee.semantic_parent is not None and
                         callee.semantic_parent.spelling == "TClassInfo"))
        if not made and STANDALONE not in seen:
            return None
        return next((h for h in (STANDALONE, WITH_THIS, WITH_NULL) if h in seen), OTHER)

    def returned(self, c, function):
        """What a function that returns a part (a class's factory of one) returns."""
        key = function.hash
        if key not in self.factories:
            result = _object_class(function.result_type)
            self.factories[key] = result is not None and self.reader.is_part(result)
        if self.factories[key]:
            for value in children(c)[:1]:
                how = self._how_made(value)
                if how is not None:
                    # Under the function and each method it overrides, where a call may reach it.
                    for f in [function, *_overridden(function)]:
                        self.facts.returns.append((f.get_usr(), how, value.location.file.name, value.location.line))

    def hook(self, c, event, handler, function):
        """A handler that uses `this` of an object assigned to an event of a part."""
        event = _strip(event)
        if _kind(event) != K.MEMBER_REF_EXPR.value or function is None:
            return
        owner = function.semantic_parent
        if owner is None or _kind(owner) not in CLASS_KINDS or not self.reader.derives_from_object(owner.type):
            return
        holder = children(event)
        if len(holder) != 1 or not self._uses_this(handler):
            return
        target = self._variable_of(holder[0])
        part = _object_class(_strip(holder[0]).type)
        if target is None or part is None or not self.reader.is_part(part):
            return
        self.facts.hooks.append((target.get_usr(), qualified(target), self.reader.answer(part),
                                 c.location.file.name, c.location.line))

    @staticmethod
    def _uses_this(handler):
        for e in [handler, *descendants(handler)]:
            k = _kind(e)
            if k == K.CXX_THIS_EXPR.value:
                return True
            # A member named without an object inside a lambda: `this` captured.
            if k == K.MEMBER_REF_EXPR.value and not _has_children(e):
                return True
            # `this` in a lambda's captures, under a name of its own (`[self = this]`).
            if k == K.LAMBDA_EXPR.value:
                depth = 0
                for token in e.get_tokens():
                    depth += {"[": 1, "]": -1}.get(token.spelling, 0)
                    if token.spelling == "this":
                        return True
                    if depth == 0:
                        break
        return False

    def raise_(self, c, parts):
        """An event raised with `this` as its sender (the first object it is handed): the answer of
        its class, judged once every unit is read."""
        for a in parts[2:]:
            if _kind(_strip(a)) == K.CXX_NULL_PTR_LITERAL_EXPR.value:
                continue
            this = _this_of(a)
            if this is not None:
                cls = this.type.get_pointee().get_canonical()
                if self.reader.derives_from_object(cls):
                    self.facts.raises.append((self.reader.answer(cls), qualified(cls.get_declaration()),
                                              c.location.file.name, c.location.line))
                return
            if _object_class(a.type) is not None:
                return  # the sender is another object


def judge(all_facts):
    """The findings of every unit: each one once, the joined ones (a raise and the class's answer,
    a part's hook and its makings) judged here."""
    findings, null_answers, makings, returns = [], set(), {}, {}
    for facts in all_facts:
        findings += facts.findings
        null_answers |= facts.null_answers
        for key, how, path, line in facts.makings:
            makings.setdefault(key, set()).add((how, path, line))
        for name, how, path, line in facts.returns:
            returns.setdefault(name, set()).add((how, path, line))
    for facts in all_facts:
        for answer, name, path, line in facts.raises:
            if answer is None:
                findings.append(Finding(path, line, SENDER, name,
                                        "raises an event with `this` and answers no enclosing object"))
            elif answer in null_answers:
                findings.append(Finding(path, line, SENDER, name, "raises an event with `this` and answers nullptr"))
        for key, name, answer, path, line in facts.hooks:
            if answer is None or answer in null_answers:
                findings.append(Finding(path, line, ENCLOSURE, name,
                                        f"hooked with `this` here, and its class answers "
                                        f"{'no enclosing object' if answer is None else 'nullptr'}"))
            made = set()
            for how, mpath, mline in makings.get(key, ()):
                made |= returns.get(how[len(BY):], set()) if how.startswith(BY) else {(how, mpath, mline)}
            for how, mpath, mline in sorted(made):
                if how != WITH_THIS:
                    findings.append(Finding(mpath, mline, ENCLOSURE, name,
                                            f"made {how}, hooked with `this` at {path}:{line}"))
    seen, unique = set(), []
    for f in findings:
        if (f.kind, f.name, f.why if f.kind == ENCLOSURE else "") not in seen:
            seen.add((f.kind, f.name, f.why if f.kind == ENCLOSURE else ""))
            unique.append(f)
    return unique


def unlisted(findings, allowed):
    """The findings whose fully qualified name `allowed` does not list."""
    return [f for f in findings if f.name not in allowed]


# ---------------------------------------------------------------------------------------------
# Reading the build.

def _arguments(entry):
    return entry.get("arguments") or shlex.split(entry["command"])


def _path(entry):
    return os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))


def unit_flags(entries):
    """What every unit is read with: the include directories, macros and language standard of the
    build's commands, in their order (one set for all, so that one precompiled header serves
    them; the optimisation and sanitizer flags change nothing the check reads)."""
    flags, seen = [], set()
    for entry in entries:
        words = _arguments(entry)
        i = 0
        while i < len(words):
            w, pair = words[i], None
            if w in ("-I", "-isystem", "-iquote", "-D") and i + 1 < len(words):
                pair = (w, words[i + 1])
                i += 1
            elif w.startswith(("-I", "-isystem", "-iquote", "-std=", "-D")):
                pair = (w,)
            if pair and pair not in seen:
                seen.add(pair)
                flags.extend(pair)
            i += 1
    return flags


def _is_program(path):
    return f"{os.sep}tools{os.sep}" in path or os.path.basename(path) == "main.cpp"


def _included(path):
    """The files a unity unit includes by their paths."""
    try:
        with open(path, encoding="utf-8") as f:
            return [line.split('"')[1] for line in f if line.startswith('#include "')]
    except OSError:
        return []


def library_units(entries, root, library_dirs):
    """The build's units of the library: its files compiled alone and the unity units whose files
    are all the library's, not a program's (a main.cpp, a tools/ folder)."""
    library = is_library_file_of(root, library_dirs)
    units = []
    for entry in entries:
        path = _path(entry)
        if _is_program(path):
            continue
        included = _included(path) if not library(path) else []
        if library(path) or (included and all(library(p) for p in included)):
            units.append(path)
    return units


def library_headers(root, library_dirs):
    """The library's headers, and the standard C++ headers its files include (their names have
    neither a dot nor a folder), which no unit then reads again."""
    headers, standard = [], set()
    for d in library_dirs:
        for base, _, files in os.walk(os.path.join(root, d)):
            for f in sorted(files):
                if f.endswith(".h"):
                    headers.append(os.path.join(base, f))
                if f.endswith((".h", ".cpp")):
                    with open(os.path.join(base, f), encoding="utf-8", errors="replace") as text:
                        standard.update(m.group(1) for m in STANDARD_INCLUDE.finditer(text.read()))
    return [f'"{h}"' for h in headers] + [f"<{h}>" for h in sorted(standard)]


def is_library_file_of(root, library_dirs):
    roots = tuple(os.path.join(root, d) + os.sep for d in library_dirs)
    return lambda p: p.startswith(roots) and not _is_program(p)


def parse(source, args, unsaved=None, pch=None, of_pch=False, header=False):
    """The translation unit `source` as libclang reads it; `unsaved` maps a path to the text read
    in place of the file's. With `pch` the unit is read after the headers it holds, whose code
    the unit's cursors show only with of_pch. Raises when the unit does not compile."""
    index = ci.Index.create(excludeDecls=pch is not None and not of_pch)
    extra = ["-include-pch", pch] if pch else []
    # Incomplete: the templates that function bodies use are not instantiated at the unit's end
    # (half of the time); a class template is instantiated where it is used, and read there.
    tu = index.parse(source, args=["-x", "c++-header" if header else "c++", *args, *extra],
                     unsaved_files=list((unsaved or {}).items()), options=ci.TranslationUnit.PARSE_INCOMPLETE)
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        raise RuntimeError(f"{source} does not compile:\n" + "\n".join(errors[:20]))
    return tu


def read(source, args, is_library_file, unsaved=None, pch=None, headers_read=False):
    """The facts of the translation unit `source` (see parse) for the code in files that
    is_library_file(path) accepts; headers_read: but for the library's headers, read in a unit of
    their own."""
    tu = parse(source, args, unsaved, pch)
    to_read = (lambda p: is_library_file(p) and not p.endswith(".h")) if headers_read else None
    return Walker(is_library_file, to_read).unit(tu)


def _read_unit(job):
    source, args, root, library_dirs, unsaved, pch = job
    library = is_library_file_of(root, library_dirs)
    try:
        return read(source, args, library, unsaved=unsaved, pch=pch, headers_read=True)
    except RuntimeError:
        if pch is None:
            raise
        # All the headers at once may make a file-local name of the unit ambiguous (a constant
        # of a header it does not include): the unit alone, as the compiler reads it.
        return read(source, args, library, unsaved=unsaved, headers_read=True)


class LibraryBuild:
    """The library as a build compiles it (its compile_commands.json): its headers in one unit,
    read once and saved as a precompiled header that each of its units is read with, each unit
    once. A context: the header lives in a folder of its own until the end."""

    def __init__(self, compile_commands, root, library_dirs):
        with open(compile_commands, encoding="utf-8") as f:
            entries = json.load(f)
        self.root, self.library_dirs = root, list(library_dirs)
        self.units = library_units(entries, root, library_dirs)
        self.args = unit_flags([e for e in entries if _path(e) in self.units])
        self.headers = "".join(f"#include {h}\n" for h in library_headers(root, library_dirs))

    def __enter__(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="korvan-events-")
        source = os.path.join(self.tmp.name, "headers.h")
        tu = parse(source, self.args, {source: self.headers}, header=True)
        self.pch = os.path.join(self.tmp.name, "headers.pch")
        try:
            tu.save(self.pch)
        except ci.TranslationUnitSaveError:
            self.pch = None  # (each unit then reads the headers itself)
        self.header_facts = Walker(is_library_file_of(self.root, self.library_dirs)).unit(tu)
        return self

    def __exit__(self, *_):
        self.tmp.cleanup()

    def _job(self, unit, unsaved=None):
        return unit, self.args, self.root, self.library_dirs, unsaved, self.pch

    def read(self, jobs=None):
        """The findings of the whole library, its units read in `jobs` processes at once (the
        largest first, so that the last to end is a small one), or in this one (jobs=1: the least
        time in all)."""
        work = [self._job(u) for u in sorted(self.units, key=lambda u: -_size(u))]
        jobs = jobs or min(4, os.cpu_count() or 1)
        if jobs == 1:
            facts = [_read_unit(job) for job in work]
        else:
            with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
                facts = list(pool.map(_read_unit, work))
        return judge([self.header_facts, *facts])

    def read_file(self, path, text):
        """The findings of one file of the library read alone with `text` in place of its own, as
        the developer's build compiles it, and of the headers."""
        return judge([self.header_facts, _read_unit(self._job(path, {path: text}))])


def read_build(compile_commands, root, library_dirs, jobs=None):
    with LibraryBuild(compile_commands, root, library_dirs) as build:
        return build.read(jobs)


def _size(unit):
    return sum(os.path.getsize(p) for p in _included(unit) if os.path.exists(p)) or os.path.getsize(unit)


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    findings = read_build(argv[1], os.path.abspath(argv[2]), argv[3:])
    for f in findings:
        print(f"{f.path}:{f.line}: {f.kind}: {f.name}" + (f" ({f.why})" if f.why else ""))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
