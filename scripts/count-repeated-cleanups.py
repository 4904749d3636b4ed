#!/usr/bin/env python3
"""Counts `catch (...)` blocks that run clean-up, rethrow, and repeat that clean-up after the
block: the hand-written try/finally that `Finally` (rtl/Finally.h) replaces.

A block counts when one of the statements it runs before its `throw;` appears again among the
statements that follow the try statement in the enclosing blocks of the same function. A block
whose clean-up runs only on failure (a rollback) does not count.

Scans library and program code (every top-level directory but tests/, bench/ and the build
directories). Prints each block found with -v, then the count per directory and the total.
Usage: scripts/count-repeated-cleanups.py [-v] [source root]
"""
import os
import re
import sys
from collections import Counter

SKIP_DIRS = {"tests", "bench", "build", "cmake", "docs", "scripts", "samples"}


def token_start(text, i):
    """Where the identifier or number that ends just before `i` begins (a number's digit
    separators and dot included)."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'."):
        j -= 1
    return j


def in_number(text, i):
    """Whether the quote at `i` is a digit separator: it stands inside a number (1'000),
    not after an encoding prefix (U'*', u8'a', L'x') or on its own ('a')."""
    j = token_start(text, i)
    return j < i and text[j].isdigit()


def literal_prefix(text, i):
    """Whether the `R` at `i` opens a raw string: it starts a token or follows an encoding
    prefix (u8R, uR, UR, LR)."""
    return text[token_start(text, i):i] in ("", "u8", "u", "U", "L")


def mask_source(text):
    """Returns (code, mask): comments blanked in both; string and character literal contents
    also blanked in `mask`, so that braces and semicolons in `mask` are structure."""
    code = list(text)
    mask = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                code[k] = mask[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if text[k] != "\n":
                    code[k] = mask[k] = " "
            i = j
        elif c == 'R' and text.startswith('R"', i) and literal_prefix(text, i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            for k in range(i + 2, end - 1):
                mask[k] = "_"
            i = end
        elif c in "\"'":
            if c == "'" and in_number(text, i):
                i += 1   # a digit separator (1'000, 0xFF'FF)
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                mask[k] = "_"
            i = j + 1
        else:
            i += 1
    return "".join(code), "".join(mask)


def match_braces(mask):
    pairs, stack = {}, []
    for i, c in enumerate(mask):
        if c == "{":
            stack.append(i)
        elif c == "}" and stack:
            pairs[stack.pop()] = i
    return pairs


CONTROL = re.compile(r"(if|for|while|switch|try|do|else)\b")
CONTINUES = re.compile(r"\s*(else|catch|while)\b")


def statements(mask, code, start, end):
    """The top-level statements of mask[start:end] as (begin, end, normalised text)."""
    out = []
    i = start
    while i < end:
        while i < end and mask[i].isspace():
            i += 1
        if i >= end:
            break
        begin, depth, j = i, 0, i
        head = mask[begin:begin + 8]
        compound = head.startswith("{") or CONTROL.match(head) is not None
        while j < end:
            c = mask[j]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                depth -= 1
                if depth == 0 and c == "}" and compound and not CONTINUES.match(mask, j + 1):
                    j += 1
                    break
            elif c == ";" and depth == 0:
                j += 1
                break
            j += 1
        out.append((begin, j, " ".join(code[begin:j].split())))
        i = j
    return out


GUARD = re.compile(r"if\s*\(\s*[\w.>-]+\s*\)\s*(?!.*\belse\b)")
CATCH_ALL = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)\s*\{")


def enclosing_blocks(pairs, pos):
    """Blocks around `pos`, innermost first, as (open, close)."""
    return sorted(((o, c) for o, c in pairs.items() if o < pos < c), key=lambda b: -b[0])


def try_statement_end(mask, pairs, close):
    """Skips further handlers after a handler's closing brace."""
    while True:
        m = re.compile(r"\s*catch\s*\([^)]*\)\s*\{").match(mask, close + 1)
        if not m:
            return close + 1
        close = pairs[m.end() - 1]


def scan(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    code, mask = mask_source(text)
    pairs = match_braces(mask)
    found = []
    for m in CATCH_ALL.finditer(mask):
        open_ = m.end() - 1
        close = pairs.get(open_)
        if close is None:
            continue
        body = statements(mask, code, open_ + 1, close)
        if not body or body[-1][2] != "throw;":
            continue
        cleanup = [s for _, _, s in body[:-1]]
        if not cleanup:
            continue
        # A step guarded in the handler (`if (self) EndUpdate();`, the object may be gone) is
        # the same clean-up as the unguarded one after the block.
        steps = []
        for b, e, s in body[:-1]:
            steps.append(s)
            g = GUARD.match(mask, b, e)
            if g:
                inner = g.end()
                if mask[inner] == "{":
                    steps += [t for _, _, t in statements(mask, code, inner + 1, pairs[inner])]
                else:
                    steps.append(" ".join(code[inner:e].split()))
        after = try_statement_end(mask, pairs, close)
        later = []
        # The statements after the try statement in its block, then after that block in the
        # blocks around it, up to the function's body (a block that follows a parameter list).
        for o, c in enclosing_blocks(pairs, open_):
            if o == open_:
                continue
            later += [s for _, _, s in statements(mask, code, max(after, o + 1), c)]
            after = c + 1
            before = mask[:o].rstrip()
            if before.endswith(")") or before.endswith("const") or before.endswith("override"):
                if not re.search(r"\b(if|for|while|switch|catch)\s*\([^;{}]*\)$", before[-400:]):
                    break
        repeated = [s for s in steps if s in later]
        line = text.count("\n", 0, m.start()) + 1
        found.append((line, cleanup, bool(repeated)))
    return found


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    per_dir, rethrows = Counter(), 0
    for top in sorted(os.listdir(root)):
        if top in SKIP_DIRS or top.startswith(("build", ".")) or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                for line, cleanup, repeated in scan(path):
                    rethrows += 1
                    if repeated:
                        per_dir[top] += 1
                        if verbose:
                            print(f"{os.path.relpath(path, root)}:{line}: {' '.join(cleanup)[:100]}")
    for top, n in per_dir.most_common():
        print(f"{top:16} {n}")
    print(f"catch (...) blocks that clean up and rethrow: {rethrows}")
    print(f"repeated clean-ups: {sum(per_dir.values())}")


if __name__ == "__main__":
    main()
