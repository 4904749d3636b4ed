#!/usr/bin/env python3
"""Every name the documents give in backquotes exists: a file or folder they name is in the tree,
a code name (a class, a function, a test, a macro of the project's) is a word of the code. A
renamed function leaves its old name in a README otherwise, and the next reader looks for it.

Checked: the project's Markdown files (README.md, docs/, each directory's README). Not checked:
what docs/names.md lists as a caller's name (its second column, by definition absent), names of
the system and its libraries (upper-case macros other than KORVAN_..., environment variables),
and names inside a pattern (`Sdl*`, `...ViewInfo`)."""
import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# A code name of the project: a word with a capital after its first letter and a lower-case
# letter somewhere (TcxGrid, cxGridTableView, OnClick, RebuildViews, DoExport), or a macro of the
# project's own (KORVAN_CLASS).
CODE_NAME = re.compile(r"^(?:(?=.*[a-z])[A-Za-z][A-Za-z0-9]*[A-Z][A-Za-z0-9_]*|KORVAN_[A-Z0-9_]+)$")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
FILE_NAME = re.compile(r"[\w+-]*\.?[\w+-]+")
PATH = re.compile(r"^[\w.+-]+(?:/[\w.+-]*)+$|^[\w+-]+\.(?:h|cpp|cmake|py|sh|md|txt|mjs|dfm|ini|csv|supp)$")
EXTENSIONS = ("", ".h", ".cpp", ".py", ".sh")
CODE_EXTENSIONS = (".h", ".cpp", ".c", ".py", ".sh", ".cmake", ".txt", ".mjs", ".dfm", ".in",
                   ".supp", ".json")


def tracked_files():
    out = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True)
    return [f for f in out.stdout.split("\n") if f]


def code_words(files):
    """Every word of the tracked files that are not documents, with their file names' stems, and
    every file name the code writes out (what the build makes: `FuzzTargets.h`)."""
    words, names = set(), set()
    for f in files:
        if f.endswith(".md"):
            continue
        words.update(WORD.findall(os.path.splitext(os.path.basename(f))[0]))
        if not f.endswith(CODE_EXTENSIONS) and "/" in f and not f.startswith(("scripts/", ".ci/")):
            continue  # data, pictures and fixtures hold no names
        path = os.path.join(ROOT, f)
        try:
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
        except (IsADirectoryError, FileNotFoundError):
            continue
        words.update(WORD.findall(text))
        words.update(WORD.findall(text.replace("DISABLED_", " ")))  # a desktop check's name too
        names.update(FILE_NAME.findall(text))
    return words, names


def caller_names():
    """docs/names.md: its table's first two columns hold the names callers use, which other
    documents may use too; the third holds the code's."""
    names = set()
    with open(os.path.join(ROOT, "docs", "names.md"), encoding="utf-8") as fh:
        for line in fh:
            cells = line.split("|")
            if len(cells) >= 5:
                for cell in cells[1:3]:
                    for token in re.findall(r"`([^`]+)`", cell):
                        names.update(WORD.findall(token))
    return names


def path_exists(token, paths, made):
    """A path names a tracked file or folder, whole or by its last parts (`cxGridRows.h`,
    `grid/cxGridFilterBox` for the unit's pair, `bench/bench_csv` for the program of
    bench_csv.cpp, `Korvan.h/.cpp`)."""
    token = token.rstrip("/").split("/.")[0]
    if token.split("/")[0].startswith("build") or token.startswith(("~", "/", "$")):
        return True  # a built file or one a run writes is no name of the tree
    return any(token + ext in paths for ext in EXTENSIONS) or token.split("/")[-1] in made


def missing_names(root_files=None):
    files = root_files if root_files is not None else tracked_files()
    paths = set()
    for f in files:  # every tail of every tracked path, and the folders
        parts = f.split("/")
        for i in range(len(parts)):
            for j in range(i + 1, len(parts) + 1):
                paths.add("/".join(parts[i:j]))
    words, made = code_words(files)
    callers = caller_names() if "docs/names.md" in files else set()
    missing = []
    for doc in (f for f in files if f.endswith(".md") and not f.startswith("tests/fuzz/")):
        with open(os.path.join(ROOT, doc), encoding="utf-8") as fh:
            text = fh.read()
        text = re.sub(r"```.*?```", "", text, flags=re.S)  # code blocks are examples
        for m in re.finditer(r"`([^`\n]+)`", text):
            token = m.group(1).strip()
            if "*" in token or "..." in token or "<" in token and ">" in token:
                continue
            if PATH.match(token):
                if not path_exists(token, paths, made):
                    missing.append((doc, token))
                continue
            for name in WORD.findall(re.sub(r"(^|\s)-D", r"\1", token)):
                if CODE_NAME.match(name) and name not in words and name not in callers:
                    missing.append((doc, name))
    return missing


class DocumentNamesTest(unittest.TestCase):
    def test_every_name_in_the_documents_exists(self):
        missing = missing_names()
        self.assertEqual(missing, [], "names the documents give that the tree lacks:\n" +
                         "\n".join(f"{doc}: `{name}`" for doc, name in missing))

    def test_a_name_or_path_that_left_the_code_is_found(self):
        # The checker itself: a document naming a function and a file that do not exist.
        global ROOT
        import tempfile
        saved = ROOT
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "lib"))
            with open(os.path.join(tmp, "lib", "unit.cpp"), "w") as fh:
                fh.write("void ShowQuery() {}\nclass TcxGrid;\n")
            os.makedirs(os.path.join(tmp, "docs"))
            with open(os.path.join(tmp, "docs", "names.md"), "w") as fh:
                fh.write("| service | named by its users | name in the code |\n"
                         "|---|---|---|\n"
                         "| the query | `ReloadQuery` | `ShowQuery` |\n"
                         "| the grid | `GridOf` | `TcxGridOf` |\n")
            with open(os.path.join(tmp, "README.md"), "w") as fh:
                fh.write("`ShowQuery` and `TcxGrid` in `lib/unit.cpp`; `RebuildViews` in "
                         "`lib/gone.cpp`; `make -j2`, `Sdl*`, `PATH`, `ReloadQuery`.\n"
                         "```\nRebuildLater();\n```\n")
            ROOT = tmp
            try:
                found = missing_names(["lib/unit.cpp", "docs/names.md", "README.md"])
            finally:
                ROOT = saved
        self.assertEqual(found, [("docs/names.md", "TcxGridOf"), ("README.md", "RebuildViews"),
                                 ("README.md", "lib/gone.cpp")])


if __name__ == "__main__":
    sys.exit(unittest.main())
