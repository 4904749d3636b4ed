#!/usr/bin/env python3
"""Reads the library's headers as the compiler does (libclang, with the build's include
directories) and reports what the compiler itself cannot refuse of the library's events:

  - a data member of a library class that holds a function and is no TEvent: a std::function in
    any spelling (a typedef, an alias or alias template, a `using std::function`, a class derived
    from it, one inside a container, an optional or any other template), or a pointer or
    reference to a function or member function. Such a slot runs its handler by a plain call,
    without the lifetime rule.
  - a class derived from TObject that holds an event and answers no enclosing object (neither it
    nor a base but TObject declares EnclosingObject): its events are raised inside it, where
    `this` handed as a plain TObject* is all the raise sees, so the raise cannot tell that what
    encloses the object was freed.

Usage: check-events.py COMPILE_COMMANDS_JSON HEADER... (prints one line a finding, exits 1 when
there is one). tests/scripts/check_events_test.py runs it over every library header."""
import json
import os
import shlex
import sys
from dataclasses import dataclass

try:
    import clang.cindex as ci
except ImportError:  # Debian's binding (python3-clang-14) serves any Python 3 interpreter
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as ci

K = ci.CursorKind
T = ci.TypeKind
CLASS_KINDS = {K.CLASS_DECL.value, K.STRUCT_DECL.value, K.UNION_DECL.value, K.CLASS_TEMPLATE.value,
               K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION.value}
SCOPE_KINDS = CLASS_KINDS | {K.NAMESPACE.value, K.LINKAGE_SPEC.value}
FUNCTION_TYPES = {T.FUNCTIONPROTO, T.FUNCTIONNOPROTO}
ARRAY_TYPES = {T.CONSTANTARRAY, T.INCOMPLETEARRAY, T.VARIABLEARRAY, T.DEPENDENTSIZEDARRAY}
FUNCTION, EVENT = "function", "event"


@dataclass(frozen=True)
class Finding:
    path: str    # the header, as the compiler named it
    line: int
    kind: str    # "slot" or "sender"
    name: str    # Class::member or Class


def compile_flags(compile_commands):
    """The include directories and language standard of the build's commands, in their order."""
    flags, seen = [], set()
    with open(compile_commands, encoding="utf-8") as f:
        entries = json.load(f)
    for entry in entries:
        words = entry.get("arguments") or shlex.split(entry["command"])
        i = 0
        while i < len(words):
            w, pair = words[i], None
            if w in ("-I", "-isystem", "-iquote") and i + 1 < len(words):
                pair = (w, words[i + 1])
                i += 1
            elif w.startswith(("-I", "-isystem", "-iquote", "-std=")):
                pair = (w,)
            if pair and pair not in seen:
                seen.add(pair)
                flags.extend(pair)
            i += 1
    return flags


def _kind(cursor):
    return cursor._kind_id  # (CursorKind raises on kinds this binding does not name)


def _scope_names(decl):
    names, c = [], decl.semantic_parent
    while c is not None and _kind(c) != K.TRANSLATION_UNIT.value:
        names.append(c.spelling)
        c = c.semantic_parent
    return names[::-1]


def _is(decl, namespace, name):
    scopes = _scope_names(decl)
    return decl.spelling == name and bool(scopes) and scopes[0] == namespace and all(
        _kind(p) == K.NAMESPACE.value for p in _parents(decl))


def _parents(decl):
    c = decl.semantic_parent
    while c is not None and _kind(c) != K.TRANSLATION_UNIT.value:
        yield c
        c = c.semantic_parent


def _pattern(decl):
    """The declaration whose members and bases are written down: an implicit instantiation of a
    class template shows none of its own, so its template stands in for it."""
    if next(iter(decl.get_children()), None) is None:
        template = ci.conf.lib.clang_getSpecializedCursorTemplate(decl)
        if template is not None and not template.kind.is_invalid():
            return template
    definition = decl.get_definition()
    return definition if definition is not None else decl


def _bases(record_type):
    """The canonical types of the direct bases of a class type, template parameters of an
    instantiation replaced by its arguments."""
    decl = record_type.get_declaration()
    pattern = _pattern(decl)
    params = [c.spelling for c in pattern.get_children() if _kind(c) == K.TEMPLATE_TYPE_PARAMETER.value]
    for c in pattern.get_children():
        if _kind(c) != K.CXX_BASE_SPECIFIER.value:
            continue
        base = c.type.get_canonical()
        written = c.type.spelling.replace("const ", "")
        if base.kind == T.UNEXPOSED and written in params and pattern != decl:
            base = record_type.get_template_argument_type(params.index(written)).get_canonical()
        yield base


class Reader:
    def __init__(self):
        self.kinds = {}        # canonical type spelling -> set of FUNCTION / EVENT it holds
        self.answers = {}      # canonical class spelling -> whether it answers what encloses it
        self.objects = {}      # canonical class spelling -> whether it derives from TObject

    def holds(self, t):
        """What a value of type t holds: FUNCTION (a function that is no event), EVENT, both or
        neither."""
        t = t.get_canonical()
        key = t.spelling
        if key in self.kinds:
            return self.kinds[key]
        self.kinds[key] = set()  # (a type that holds itself holds nothing more)
        found = set()
        if t.kind in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.MEMBERPOINTER):
            target = t.get_pointee().get_canonical()
            found = {FUNCTION} if target.kind in FUNCTION_TYPES else self.holds(target)
        elif t.kind in ARRAY_TYPES:
            found = self.holds(t.element_type)
        elif t.kind in (T.RECORD, T.UNEXPOSED):
            decl = t.get_declaration()
            if _kind(decl) == K.NO_DECL_FOUND.value:
                found = set()
            elif _is(decl, "korvan", "TEvent"):
                found = {EVENT}
            elif _is(decl, "std", "function"):
                found = {FUNCTION}
            else:
                for i in range(max(t.get_num_template_arguments(), 0)):
                    argument = t.get_template_argument_type(i)
                    if argument.kind != T.INVALID:
                        found |= self.holds(argument)
                for base in _bases(t) if t.kind == T.RECORD else ():
                    # A class derived from a function or from an event is a function, and no
                    # event to the library's helpers.
                    found |= {FUNCTION} if self.is_function(base) else self.holds(base)
        self.kinds[key] = found
        return found

    def is_function(self, t):
        """Whether class type t is a std::function or a TEvent, or derives from one."""
        decl = t.get_declaration()
        if _kind(decl) == K.NO_DECL_FOUND.value:
            return False
        if _is(decl, "korvan", "TEvent") or _is(decl, "std", "function"):
            return True
        return any(self.is_function(b) for b in _bases(t) if b.kind == T.RECORD)

    def _class_walk(self, record_type, cache, own, answer_of_object):
        key = record_type.spelling
        if key not in cache:
            cache[key] = False
            decl = record_type.get_declaration()
            if _is(decl, "korvan", "TObject"):
                cache[key] = answer_of_object
            else:
                cache[key] = own(_pattern(decl)) or any(
                    self._class_walk(b, cache, own, answer_of_object) for b in _bases(record_type)
                    if b.kind == T.RECORD)
        return cache[key]

    def derives_from_object(self, record_type):
        return self._class_walk(record_type.get_canonical(), self.objects, lambda d: False, True)

    def answers_enclosing(self, record_type):
        def declares(d):
            return any(_kind(c) == K.CXX_METHOD.value and c.spelling == "EnclosingObject"
                       for c in d.get_children())
        return self._class_walk(record_type.get_canonical(), self.answers, declares, False)


def read(source, args, is_library_file, unsaved=None):
    """The findings of the translation unit `source` (a path; its text in `unsaved` when given)
    for the classes written in files that is_library_file(path) accepts. Raises when the unit
    does not compile."""
    tu = ci.Index.create().parse(source, args=["-x", "c++", *args],
                                 unsaved_files=[(source, unsaved)] if unsaved is not None else None,
                                 options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        raise RuntimeError("the headers do not compile:\n" + "\n".join(errors[:20]))
    reader, found, mine = Reader(), [], {}

    def library(cursor):
        f = cursor.location.file
        if f is None:
            return False
        if f.name not in mine:
            mine[f.name] = is_library_file(f.name)
        return mine[f.name]

    def visit(scope, qualified):
        for c in scope.get_children():
            kind = _kind(c)
            if not library(c):
                continue
            if kind in (K.FIELD_DECL.value, K.VAR_DECL.value) and _kind(scope) in CLASS_KINDS:
                held = reader.holds(c.type)
                if FUNCTION in held:
                    found.append(Finding(c.location.file.name, c.location.line, "slot",
                                         f"{qualified}::{c.spelling}"))
                if EVENT in held:
                    holders.add(scope.hash)
            elif kind in SCOPE_KINDS:
                name = c.spelling if kind in CLASS_KINDS else ""
                inner = "::".join(p for p in (qualified, name) if p) if kind in CLASS_KINDS else qualified
                visit(c, inner)
                # (A class template's bases are known once it is instantiated, where it is used.)
                if kind in (K.CLASS_DECL.value, K.STRUCT_DECL.value) and c.hash in holders and \
                        c.is_definition() and reader.derives_from_object(c.type) and \
                        not reader.answers_enclosing(c.type):
                    found.append(Finding(c.location.file.name, c.location.line, "sender", inner))

    holders = set()
    visit(tu.cursor, "")
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    headers = [os.path.abspath(h) for h in argv[2:]]
    roots = {os.path.dirname(h) for h in headers}
    unit = "".join(f'#include "{h}"\n' for h in headers)
    findings = read("korvan-headers.cpp", compile_flags(argv[1]), lambda p: os.path.dirname(os.path.abspath(p)) in roots,
                    unsaved=unit)
    for f in findings:
        print(f"{f.path}:{f.line}: {f.kind}: {f.name}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
