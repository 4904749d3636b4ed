"""Plants made by the machine from the lines of C++ source a change touched (scripts/mutate.py
--since): for each such line, the small faults a test of that code should see, each written as
a plant of tests/mutations (a text that occurs exactly once in the file and its replacement).

The code is read as tokens, so comments, string and character literals and preprocessor lines
are left alone. The faults of a line:
  comparisons     < <= > >= made strict or non-strict and negated, == and != swapped
  logic           && and || swapped, a `!` dropped, an if's or while's condition negated
  constants       integer literals moved by one (0 only up), true and false swapped
  statements      an expression statement removed, a guard (`if (...) return|continue|break|throw`)
                  removed, a returned value replaced by its default (`return {};`)
  conversions     static_cast<T>(x), T(x) and (T)x of an arithmetic or date type, VarAsType(x, t)
                  and VarFromDateTime(x) dropped to (x)
Angle brackets of templates and `&&` of references are told from operators by what surrounds
them; a guess that is wrong makes a plant that does not compile (scripts/mutate.py: UNBUILT).
"""

import bisect
import random
import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".h", ".hpp")
# Test and benchmark code: its plants would test the tests.
NOT_SOURCE = ("tests/", "bench/")


@dataclass
class Token:
    kind: str  # name, number, string, char, punct
    text: str
    start: int  # offsets in the file's text
    end: int
    line: int  # 1-based, of the start


@dataclass
class Mutant:
    file: str  # from the repository's top
    line: int
    column: int  # 1-based, of the span's start
    op: str  # short name: lt-le, guard-removed...
    what: str  # the mutation as a reader sees it
    start: int  # the span of the file's text replaced
    end: int
    text: str  # its replacement
    find: str = ""  # the plant: whole lines, widened until they occur once in the file
    replace: str = ""


PUNCTS = sorted("""<=> <<= >>= ... ->* :: -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= .*
    { } [ ] ( ) ; : , . ? ~ ! + - * / % ^ & | = < > #""".split(), key=len, reverse=True)
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.]|'(?=[0-9A-Za-z]))*")
NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
STRING_PREFIX = re.compile(r"(?:u8|u|U|L)?R?$")


def tokenize(text):
    """The tokens of C++ source, without comments and preprocessor lines."""
    line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
    tokens, i, n = [], 0, len(text)
    line_start = True  # only blanks since the line began: a # starts a directive

    def add(kind, start, end):
        tokens.append(Token(kind, text[start:end], start, end, bisect.bisect_right(line_starts, start)))

    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        if c == "#" and line_start:
            # A directive runs to the end of the line, continued lines included.
            while i < n and text[i] != "\n":
                if text.startswith("\\\n", i):
                    i += 2
                elif text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    i = n if end < 0 else end + 2
                else:
                    i += 1
            continue
        line_start = False
        m = NAME.match(text, i)
        if m:
            end = m.end()
            if end < n and text[end] in "\"'" and STRING_PREFIX.match(m.group()):
                quote_end = literal_end(text, end, raw=m.group().endswith("R") and text[end] == '"')
                add("string" if text[end] == '"' else "char", i, quote_end)
                i = quote_end
            else:
                add("name", i, end)
                i = end
            continue
        m = NUMBER.match(text, i)
        if m:
            add("number", i, m.end())
            i = m.end()
            continue
        if c in "\"'":
            end = literal_end(text, i, raw=False)
            add("string" if c == '"' else "char", i, end)
            i = end
            continue
        for p in PUNCTS:
            if text.startswith(p, i):
                add("punct", i, i + len(p))
                i += len(p)
                break
        else:
            add("punct", i, i + 1)
            i += 1
    return tokens


def literal_end(text, quote, raw):
    """The end of a string or character literal whose quote is at `quote`."""
    if raw:
        open_paren = text.find("(", quote)
        delimiter = text[quote + 1:open_paren]
        end = text.find(")" + delimiter + '"', open_paren)
        return len(text) if end < 0 else end + len(delimiter) + 2
    q, i = text[quote], quote + 1
    while i < len(text) and text[i] != q and text[i] != "\n":
        i += 2 if text[i] == "\\" else 1
    return min(i + 1, len(text))


# Names of arithmetic and date types a conversion may name (the language's and platform/rtl's).
CONVERSION_TYPES = set("""int unsigned long short char bool double float size_t ptrdiff_t intptr_t uintptr_t
    int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t Integer Cardinal LongInt LongWord
    ShortInt SmallInt Byte Word Int64 UInt64 NativeInt NativeUInt Extended Single Double Boolean TDateTime
    TDate TTime""".split())
TYPE_WORDS = CONVERSION_TYPES | {"auto", "const", "void", "signed", "volatile", "constexpr", "static"}
# Statements that are no expression a plant may remove.
NOT_EXPRESSION = {"return", "break", "continue", "throw", "if", "else", "for", "while", "do", "switch", "case",
                  "default", "goto", "using", "typedef", "namespace", "template", "class", "struct", "union",
                  "enum", "static_assert", "public", "private", "protected", "friend", "co_return", "extern",
                  "inline", "virtual", "explicit", "operator", "try", "catch", "typename"} | TYPE_WORDS
EXITS = {"return", "continue", "break", "throw"}
# What ends an operand list at its own level.
BOUNDARIES = {";", ",", "?", ":", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "return",
              "throw", "co_return"}
TRIVIAL_RETURNS = {"{}", "0", "false", "nullptr", "0.0", "String()", '""'}
ROR = {"<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"], "==": ["!="], "!=": ["=="]}
OP_NAMES = {"<": "lt", "<=": "le", ">": "gt", ">=": "ge", "==": "eq", "!=": "ne"}
# Tokens a template's argument list may hold.
# Brackets are stepped over whole; a closing one met means the list was no template's.
TEMPLATE_ARGUMENT = {"::", ",", "*", "&", "(", "[", "...", "<", ">", ">>"}


class Source:
    """A file's text, its tokens and what joins them: matching brackets and template brackets."""

    def __init__(self, text):
        self.text = text
        self.tokens = tokenize(text)
        self.match = {}
        self.enclosing = []  # the bracket each token stands in, -1 at the top
        stack = []
        for i, t in enumerate(self.tokens):
            if t.kind == "punct" and t.text in ")]}" and stack and \
                    self.tokens[stack[-1]].text == {")": "(", "]": "[", "}": "{"}[t.text]:
                j = stack.pop()
                self.match[i], self.match[j] = j, i
            self.enclosing.append(stack[-1] if stack else -1)
            if t.kind == "punct" and t.text in ("(", "[", "{"):
                stack.append(i)
        self.template_open, self.template_close = set(), set()
        for i, t in enumerate(self.tokens):
            if t.text == "<" and i not in self.template_open:
                self.angle(i)
        self.by_line = {}
        for i, t in enumerate(self.tokens):
            self.by_line.setdefault(t.line, []).append(i)

    def tok(self, i):
        return self.tokens[i] if 0 <= i < len(self.tokens) else Token("", "", 0, 0, 0)

    def angle(self, i):
        """Takes the `<` at i for a template's when a name precedes it and a `>` closes it over
        tokens a type or constant list holds."""
        before = self.tok(i - 1)
        if before.kind != "name" or before.text == "operator":
            return
        depth, j = 1, i + 1
        opens = [i]
        while j < len(self.tokens) and j - i < 64:
            t = self.tokens[j]
            if t.kind == "punct" and t.text not in TEMPLATE_ARGUMENT:
                return
            if t.text in ("(", "["):
                j = self.match.get(j, j)
            elif t.text == "<":
                depth += 1
                opens.append(j)
            elif t.text in (">", ">>"):
                depth -= len(t.text)
                if depth <= 0:
                    self.template_open.update(opens)
                    self.template_close.add(j)
                    return
            j += 1

    def is_comparison(self, i):
        t = self.tokens[i]
        if t.text not in ROR or self.tok(i - 1).text == "operator":
            return False
        if t.text in ("<", ">") and (i in self.template_open or i in self.template_close):
            return False
        return True

    def is_logical_and(self, i):
        """`&&` between two operands, not a reference's."""
        before, after = self.tok(i - 1), self.tok(i + 1)
        if after.text in (")", ",", ">", "=", "...", ";", "{") or before.text == "operator":
            return False
        if before.text in TYPE_WORDS or (i - 1) in self.template_close:
            return False
        return not re.match(r"^T[A-Z]\w*$", before.text)

    def statement_start(self, i):
        """Whether token i begins a statement: at the top or in braces, after ; { } or a
        label's colon."""
        if self.enclosing[i] >= 0 and self.tokens[self.enclosing[i]].text != "{":
            return False
        before = self.tok(i - 1)
        if i == 0 or before.text in (";", "{", "}"):
            return True
        if before.text == ":":
            k = i - 2
            while k >= 0 and self.tokens[k].text not in (";", "{", "}", "?"):
                if self.tokens[k].text in ("case", "default"):
                    return True
                k -= 1
            return self.tok(i - 2).kind == "name" and self.tok(i - 3).text in (";", "{", "}")
        return False

    def body_start(self, i):
        """Whether token i begins the one statement of an if, a loop or an else, unbraced."""
        before = self.tok(i - 1)
        if before.text == "else":
            return True
        if before.text != ")" or i - 1 not in self.match:
            return False
        return self.tok(self.match[i - 1] - 1).text in ("if", "for", "while")

    def statement_end(self, i):
        """The `;` that ends the statement starting at i, None when a block or a brace at its
        level comes first."""
        j = i
        while j < len(self.tokens):
            t = self.tokens[j]
            if t.text in ("(", "["):
                if j not in self.match:
                    return None
                j = self.match[j]
            elif t.text in ("{", "}"):
                return None
            elif t.text == ";":
                return j
            j += 1
        return None

    def is_declaration(self, i, end):
        """A statement that declares (type then name), told from an expression by its first
        tokens: its removal would not compile."""
        if self.tokens[i].text == "delete" or self.tokens[i].kind == "punct":
            return False
        prev = None
        j = i
        while j < end:
            t = self.tokens[j]
            if j in self.template_open:
                k = j
                while k < end and k not in self.template_close:
                    k += 1
                j = k
                prev = self.tokens[j]
                j += 1
                continue
            if t.kind == "punct" and t.text not in ("::", "*", "&", "&&"):
                return False
            if t.kind == "name" and prev is not None and (prev.kind == "name" or prev.text in (">", ">>", "*", "&", "&&")):
                return True
            if t.kind != "name" and t.kind != "punct":
                return False
            prev = t
            j += 1
        return False

    def in_deduced_lambda(self, i):
        """Whether token i stands in a lambda whose return type is deduced from its returns
        (`return {};` there does not compile)."""
        b = self.enclosing[i]
        while b >= 0:
            if self.tokens[b].text == "{":
                before = self.tok(b - 1)
                if before.text in ("]", "mutable"):
                    return True
                if before.text == ")" and b - 1 in self.match:
                    keyword = self.tok(self.match[b - 1] - 1).text
                    if keyword == "]":
                        return True
                    if keyword not in ("if", "for", "while", "switch", "catch"):
                        return False  # a function's body
                elif before.text not in ("else", "do", "try", "{", "}", ";", ":"):
                    return False  # a body after const, noexcept, a trailing return type...
            b = self.enclosing[b]
        return False

    def segment(self, i):
        """The tokens (first, last) of the operand list token i stands in: up to the brackets
        around it, a comma, an assignment, a ternary's parts or the statement's ends."""
        a = i - 1
        while a >= 0:
            t = self.tokens[a]
            if t.text in (")", "]", "}") and a in self.match:
                a = self.match[a] - 1
                continue
            if t.text in ("(", "[", "{") or t.text in BOUNDARIES:
                break
            a -= 1
        b = i + 1
        while b < len(self.tokens):
            t = self.tokens[b]
            if t.text in ("(", "[", "{") and b in self.match:
                b = self.match[b] + 1
                continue
            if t.text in (")", "]", "}") or t.text in BOUNDARIES:
                break
            b += 1
        return a + 1, b - 1

    def swapped_logic(self, i):
        """The span and text that swap the `&&` or `||` at i. In a chain of the same operator the
        parts of the new one are bracketed, as the compiler asks of && within ||:
        `a || (b && c) || d` for the second of `a || b || c || d`, `(a && b) || (c && d)` for
        the second of `a && b && c && d`."""
        op = self.tokens[i].text
        other = "||" if op == "&&" else "&&"
        first, last = self.segment(i)
        ops, j = [], first
        while j <= last:
            if self.tokens[j].text in ("(", "[", "{") and j in self.match:
                j = self.match[j]
            elif self.tokens[j].text == op:
                ops.append(j)
            j += 1
        if len(ops) < 2:
            return self.tokens[i].start, self.tokens[i].end, other
        k = ops.index(i)
        if op == "||":
            a = ops[k - 1] + 1 if k > 0 else first
            b = ops[k + 1] - 1 if k + 1 < len(ops) else last
            return (self.tokens[a].start, self.tokens[b].end,
                    f"({self.span_text(a, i - 1)} && {self.span_text(i + 1, b)})")
        return (self.tokens[first].start, self.tokens[last].end,
                f"({self.span_text(first, i - 1)}) || ({self.span_text(i + 1, last)})")

    def span_text(self, a, b):
        """The text of tokens a..b (inclusive), as the file holds it."""
        return self.text[self.tokens[a].start:self.tokens[b].end]


def negation(source, a, b):
    """The negation of the condition in tokens a..b: `x` for `!x` when x is one operand,
    `!(cond)` otherwise."""
    text = source.span_text(a, b)
    if source.tokens[a].text == "!" and a < b:
        j, simple = a + 1, True
        while j <= b:
            t = source.tokens[j]
            if t.text in ("(", "["):
                j = source.match.get(j, b)
            elif t.kind == "punct" and t.text not in (".", "->", "::") and j not in source.template_open \
                    and j not in source.template_close:
                simple = False
                break
            j += 1
        if simple:
            return source.span_text(a + 1, b)
    return "!(" + text + ")"


def line_mutants(source, path, line):
    """The mutants of one line: those whose first token stands on it."""
    out = []
    toks = source.tokens
    seen_ops = {}

    def add(op, what, start, end, text):
        k = seen_ops.get(op, 0) + 1
        seen_ops[op] = k
        column = start - source.text.rfind("\n", 0, start)
        out.append(Mutant(path, line, column, op if k == 1 else f"{op}-{k}", what, start, end, text))

    for i in source.by_line.get(line, []):
        t = toks[i]
        if t.kind == "punct" and source.is_comparison(i):
            for other in ROR[t.text]:
                add(f"{OP_NAMES[t.text]}-{OP_NAMES[other]}", f"`{t.text}` made `{other}`", t.start, t.end, other)
        elif t.text in ("&&", "||") and (t.text == "||" or source.is_logical_and(i)):
            other = "||" if t.text == "&&" else "&&"
            start, end, text = source.swapped_logic(i)
            add("and-or" if t.text == "&&" else "or-and", f"`{t.text}` made `{other}`", start, end, text)
        elif t.text == "!" and source.tok(i - 1).text != "operator":
            add("not-dropped", "`!` dropped", t.start, t.end, "")
        elif t.kind == "number":
            value = integer_value(t.text)
            if value is None or source.tok(i - 1).text == "case":
                continue
            for delta in (1, -1):
                if value + delta < 0:
                    continue
                moved = integer_text(t.text, value + delta)
                add("plus-one" if delta > 0 else "minus-one", f"`{t.text}` made `{moved}`", t.start, t.end, moved)
        elif t.text in ("true", "false"):
            other = "false" if t.text == "true" else "true"
            add(f"{t.text}-{other}", f"`{t.text}` made `{other}`", t.start, t.end, other)
        elif t.text in ("if", "while") and t.kind == "name":
            condition_mutants(source, i, add)
        elif t.text == "return":
            end = source.statement_end(i)
            if end is None or end == i + 1 or source.in_deduced_lambda(i):
                continue
            value = source.span_text(i + 1, end - 1)
            if " ".join(value.split()) not in TRIVIAL_RETURNS:
                add("return-default", f"`return {short(value)};` made `return {{}};`",
                    toks[i + 1].start, toks[end - 1].end, "{}")
        elif (t.kind == "name" and t.text not in NOT_EXPRESSION or t.text in ("++", "--", "*")) and \
                (source.statement_start(i) or source.body_start(i)):
            end = source.statement_end(i)
            if end is not None and not source.is_declaration(i, end):
                # The only statement of an if, a loop or an else leaves an empty block.
                add("statement-removed", f"`{short(source.span_text(i, end))}` removed", t.start, toks[end].end,
                    "" if source.statement_start(i) else "{}")
        if t.kind == "name":
            conversion_mutants(source, i, add)
    return out


def condition_mutants(source, i, add):
    """An if's or while's condition negated; a guard (an if whose only statement leaves)
    removed."""
    toks = source.tokens
    keyword = toks[i]
    if keyword.text == "while" and source.tok(i - 1).text == "}":
        # do { } while (...): negated, it may never end.
        opening = source.match.get(i - 1)
        if opening is not None and source.tok(opening - 1).text == "do":
            return
    open_paren = i + 1
    if source.tok(open_paren).text != "(" or open_paren not in source.match:
        return  # if constexpr, or no condition
    close = source.match[open_paren]
    a, b = open_paren + 1, close - 1
    if a > b:
        return
    # An init-statement: the condition follows its `;`.
    for j in range(a, close):
        if toks[j].text == ";":
            a = j + 1
    # A declaration in the condition (`if (auto* p = f())`) has no negation to write.
    declares = any(toks[j].text == "=" for j in range(a, b + 1))
    if not declares and a <= b:
        add("condition-negated", f"`{short(source.span_text(a, b))}` negated", toks[a].start, toks[b].end,
            negation(source, a, b))
    if keyword.text != "if" or not source.statement_start(i):
        return
    body = close + 1
    braced = source.tok(body).text == "{"
    first = body + 1 if braced else body
    if source.tok(first).text not in EXITS:
        return
    end = source.statement_end(first)
    if end is None:
        return
    last = end
    if braced:
        if source.tok(end + 1).text != "}":
            return
        last = end + 1
    if source.tok(last + 1).text == "else":
        return
    add("guard-removed", f"`{short(source.span_text(i, last))}` removed", keyword.start, toks[last].end, "")


def conversion_mutants(source, i, add):
    """A conversion to an arithmetic or date type dropped, its operand kept in brackets."""
    toks = source.tokens
    t = toks[i]
    before = source.tok(i - 1)
    if t.text == "static_cast" and i + 1 in source.template_open:
        j = i + 1
        while j < len(toks) and j not in source.template_close:
            j += 1
        if source.tok(j + 1).text == "(" and j + 1 in source.match:
            close = source.match[j + 1]
            add("cast-dropped", f"`{short(source.span_text(i, close))}` made `{short(source.span_text(j + 1, close))}`",
                t.start, toks[j].end, "")
        return
    if t.text in ("VarAsType", "VarFromDateTime") and source.tok(i + 1).text == "(" and i + 1 in source.match:
        close = source.match[i + 1]
        j = i + 2  # the first argument ends at a comma outside brackets
        while j < close and toks[j].text != ",":
            j = source.match.get(j, j) + 1 if toks[j].text in ("(", "[", "{") else j + 1
        if j == i + 2:
            return
        operand = source.span_text(i + 2, j - 1)
        add("conversion-dropped", f"`{short(source.span_text(i, close))}` made `({short(operand)})`",
            t.start, toks[close].end, f"({operand})")
        return
    if t.text not in CONVERSION_TYPES:
        return
    # T(x): the type's first token (std:: or the name) after an operator, a bracket or return.
    first = i - 2 if before.text == "::" and source.tok(i - 2).text == "std" else i
    lead = source.tok(first - 1)
    if source.tok(i + 1).text == "(" and source.match.get(i + 1, i + 2) > i + 2:
        angle = first - 1 in source.template_open or first - 1 in source.template_close
        if lead.text == "return" or (lead.kind == "punct" and not angle and
                                     lead.text not in (")", "]", "::", ".", "->", ";", "{", "}")):
            close = source.match[i + 1]
            add("cast-dropped", f"`{short(source.span_text(first, close))}` made `{short(source.span_text(i + 1, close))}`",
                toks[first].start, t.end, "")
        return
    # (T)x: a C cast of one type name before an operand.
    if lead.text == "(" and source.tok(i + 1).text == ")" and first - 1 in source.match:
        before_cast = source.tok(first - 2)
        after = source.tok(i + 2)
        if before_cast.kind != "name" or before_cast.text == "return":
            if after.kind in ("name", "number") or after.text in ("(", "-", "!", "~", "*", "&"):
                add("cast-dropped", f"`({t.text})` dropped", lead.start, toks[i + 1].end, "")


def integer_value(text):
    """The value of an integer literal (digit separators and suffixes allowed), None for
    others."""
    m = re.match(r"^(0[xX][0-9A-Fa-f']+|0[bB][01']+|[0-9][0-9']*)([uUlLzZ]*)$", text)
    if not m:
        return None
    digits = m.group(1).replace("'", "")
    if digits[:2] in ("0x", "0X"):
        return int(digits, 16)
    if digits[:2] in ("0b", "0B"):
        return int(digits, 2)
    if len(digits) > 1 and digits.startswith("0"):
        return int(digits, 8)
    return int(digits)


def integer_text(text, value):
    """`value` written as the literal `text` is: its base and suffix."""
    suffix = re.search(r"[uUlLzZ]*$", text).group()
    if text[:2] in ("0x", "0X"):
        return f"{text[:2]}{value:X}{suffix}"
    if text[:2] in ("0b", "0B"):
        return f"{text[:2]}{value:b}{suffix}"
    if len(text) > 1 and text.startswith("0") and text[1].isdigit():
        return f"0{value:o}{suffix}"
    return f"{value}{suffix}"


def short(text, limit=60):
    text = " ".join(text.split())
    return text if len(text) <= limit else text[:limit - 3] + "..."


def blank_emptied_lines(old, new):
    """Lines a removal left holding only their indentation become empty."""
    old_lines, new_lines = old.split("\n"), new.split("\n")
    if len(old_lines) != len(new_lines):
        return new
    return "\n".join("" if n.strip() == "" and o.strip() != "" else n for o, n in zip(old_lines, new_lines))


def widen(text, m):
    """Sets the mutant's plant: the whole lines its span stands on, with lines before and after
    added in turn until the text occurs exactly once in the file."""
    first = text.rfind("\n", 0, m.start) + 1
    last = text.find("\n", m.end)
    last = len(text) if last < 0 else last
    # A removal keeps the span's line breaks, so the lines after keep their numbers.
    # A shorter replacement is padded with blanks: the code after it keeps its lines and columns,
    # which the sanitizers' checks write into the object, so an object that comes out the same
    # says the plant changed nothing.
    span = text[m.start:m.end]
    if m.text == "":
        m.text = re.sub(r"[^\n]", " ", span)
    elif "\n" not in span:
        m.text = m.text.ljust(len(span))
    replacement = m.text
    grow_back = True
    while True:
        find = text[first:last]
        if text.count(find) == 1 or (first == 0 and last == len(text)):
            break
        if (grow_back and first > 0) or last == len(text):
            first = text.rfind("\n", 0, first - 1) + 1
        else:
            nxt = text.find("\n", last + 1)
            last = len(text) if nxt < 0 else nxt
        grow_back = not grow_back
    m.find = find
    m.replace = blank_emptied_lines(find, text[first:m.start] + replacement + text[m.end:last])
    return m


def mutants_of(text, path, lines):
    """Every mutant of the given lines of one file's text, each with its plant text; mutants
    that would write the same code (blanks aside) are made once."""
    source = Source(text)
    out, results = [], set()
    for line in sorted(lines):
        for m in line_mutants(source, path, line):
            widen(text, m)
            result = "".join(text.replace(m.find, m.replace, 1).split())
            if m.find == m.replace or result in results:
                continue
            results.add(result)
            out.append(m)
    return out


def sample(mutants, most, seed):
    """At most `most` mutants of each line, chosen at random by the seed, the file and the line
    (a line's choice does not depend on the others); 0 keeps all."""
    if not most:
        return mutants
    by_line = {}
    for m in mutants:
        by_line.setdefault((m.file, m.line), []).append(m)
    kept = []
    for (path, line), group in by_line.items():
        if len(group) > most:
            chosen = set(random.Random(f"{seed}:{path}:{line}").sample(range(len(group)), most))
            group = [m for k, m in enumerate(group) if k in chosen]
        kept.extend(group)
    return kept


def is_source(path):
    return path.endswith(SOURCE_SUFFIXES) and not path.startswith(NOT_SOURCE)


def changed_lines(root, since, paths=()):
    """The lines of C++ library and program source that the tree (uncommitted changes and new
    files included) adds or changes since the commit `since`: {path: set of line numbers}."""
    out = subprocess.run(["git", "diff", "-U0", "--no-color", "--no-ext-diff", "--diff-filter=AMR", since, "--",
                          *paths], cwd=root, check=True, capture_output=True, text=True).stdout
    lines, path = {}, None
    for row in out.splitlines():
        if row.startswith("+++ "):
            path = row[6:] if row.startswith("+++ b/") else None
        elif row.startswith("@@") and path and is_source(path):
            m = re.match(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", row)
            first, count = int(m.group(1)), int(m.group(2) or 1)
            lines.setdefault(path, set()).update(range(first, first + count))
    new = subprocess.run(["git", "ls-files", "--others", "--exclude-standard", "--", *paths], cwd=root,
                         check=True, capture_output=True, text=True).stdout
    for name in new.splitlines():
        if is_source(name):
            count = (Path(root) / name).read_text(encoding="utf-8", errors="replace").count("\n") + 1
            lines[name] = set(range(1, count + 1))
    return {p: ls for p, ls in lines.items() if ls}


def escape(text):
    """A text as a plant list writes it (\\n a line break, \\\\ a backslash)."""
    return text.replace("\\", "\\\\").replace("\n", "\\n")
