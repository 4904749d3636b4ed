#!/usr/bin/env python3
"""Plants faults one at a time and says whether the tests of their road catch them: the faults
of tests/mutations/*.plants, or faults the machine makes from the lines a change touched.

    scripts/mutate.py                  every plant of the lists
    scripts/mutate.py NAME|AREA ...    the plants of those names, or of those lists (db, lifetime)
    scripts/mutate.py --since REV [PATH ...]
                                       plants made from the lines of C++ library and program
                                       source changed since the commit REV, in those paths
                                       (uncommitted changes included; scripts/mutants.py says
                                       which faults a line gets)
    scripts/mutate.py ... --list       the plants, without building

A plant names a file, a text that occurs exactly once in it and its replacement, the CTest
entries that must catch it (a ctest -R regex) and, optionally, a gtest filter that narrows their
run (tests/README.md, "Checks run by hand", gives the format). A plant made from a change takes
the entries of its road from the build: first those of the test program of the file's library
(tests/data for data/), then, with --road all, the other entries whose programs link that
library; --tests and --filter name others.

The plants go into scratch trees, never into this one: git worktrees of this repository
(build-mutate/tree/, and tree-2/... with --parallel) that hold this tree's files as they are,
uncommitted changes included, each with a checked build of its own (build-asan/ there, as
scripts/test.sh makes it; ccache's keys do not depend on the folder, so a first build takes what
this tree's builds left in the cache). Before the plants, their entries run once on the tree as
it is: a plant whose entries fail without it proves nothing, and their time sets the plants'
time limit. Then each tree takes one plant at a time: the file is changed, the objects that
compile it are built past the cache (a plant's objects would crowd the shared cache) and
compared with the tree's own, the test programs of its entries are built, the entries run as
scripts/test.sh runs them, a test program ending at its first failure, and the file is put back.

Each plant ends CAUGHT (an entry failed, or its run outlasted the time limit), SURVIVED (every
entry passed), EQUIVALENT (every object that compiles the file came out the same, so no test
can see it), UNBUILT (the tree with it did not build), BROKEN (its text does not occur exactly
once, or its regex names no entry) or UNSURE (its entries fail without it). The exit status is
0 when every plant of the lists was caught and no plant made from a change survived. The logs
of each run are in build-mutate/logs/.
"""

import argparse
import contextlib
import hashlib
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

# scripts/mutants.py, beside this script; no compiled copy left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import mutants  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
KEYS = ("plant", "file", "find", "replace", "tests", "filter", "why")
REQUIRED = ("plant", "file", "find", "replace", "tests", "why")
OUTCOMES = ("CAUGHT", "SURVIVED", "EQUIVALENT", "UNBUILT", "BROKEN", "UNSURE")


class PlantError(Exception):
    pass


@dataclass
class Stage:
    """One run of CTest entries: a regex, a gtest filter, the entries' names and commands."""
    regex: str
    filter: str = ""
    entries: list = field(default_factory=list)
    targets: list = field(default_factory=list)
    timeout: float = 0  # seconds, 0: none but CTest's own limits
    cpu_limit: float = 0  # CPU seconds, 0: none


@dataclass
class Plant:
    name: str
    area: str
    file: str
    find: str
    replace: str
    tests: str
    filter: str
    why: str
    where: str  # the list file and line, or the file and line a change touched, for messages
    made: bool = False  # made from a change's line
    stages: list = field(default_factory=list)  # the runs of its road, each only when the last passed
    objects: list = field(default_factory=list)  # the build's objects that compile its file


def unescape(text):
    """A plant's text as the file holds it: \\n is a line break, \\\\ a backslash."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def parse_plants(path):
    """The plants of one list: blocks of `key: value` lines, separated by blank lines; lines
    starting with # are comments."""
    plants, block, start = [], {}, 0

    def finish():
        if not block:
            return
        where = f"{path.relative_to(ROOT) if path.is_relative_to(ROOT) else path}:{start}"
        missing = [k for k in REQUIRED if k not in block]
        if missing:
            raise PlantError(f"{where}: the plant lacks {', '.join(missing)}")
        plants.append(Plant(name=block["plant"], area=path.stem, file=block["file"], find=unescape(block["find"]),
                            replace=unescape(block["replace"]), tests=block["tests"],
                            filter=block.get("filter", ""), why=block["why"], where=where))

    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip():
            finish()
            block = {}
            continue
        if line.startswith("#"):
            continue
        key, colon, value = line.partition(":")
        if not colon or key not in KEYS:
            raise PlantError(f"{path}:{number}: not a line of a plant ({', '.join(KEYS)}): {line}")
        if key in block:
            raise PlantError(f"{path}:{number}: {key} given twice")
        if not block:
            start = number
        block[key] = value[1:] if value.startswith(" ") else value
    finish()
    return plants


def read_all_plants():
    plants = []
    for path in sorted((ROOT / "tests" / "mutations").glob("*.plants")):
        plants.extend(parse_plants(path))
    seen = {}
    for p in plants:
        if p.name in seen:
            raise PlantError(f"{p.where}: the name {p.name} is taken ({seen[p.name]})")
        seen[p.name] = p.where
    return plants


def git(*args, cwd=ROOT, text=True):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True, text=text).stdout


def tree_files(tree):
    """The files of a tree as git sees them: tracked ones that exist and untracked ones that are
    not ignored."""
    out = git("ls-files", "-z", "--cached", "--others", "--exclude-standard", cwd=tree, text=False)
    names = sorted({n.decode() for n in out.split(b"\0") if n})
    return [n for n in names if os.path.lexists(tree / n)]


def same_file(a, b):
    if os.path.islink(a) or os.path.islink(b):
        return os.path.islink(a) and os.path.islink(b) and os.readlink(a) == os.readlink(b)
    if not b.exists():
        return False
    sa, sb = a.stat(), b.stat()
    if sa.st_size != sb.st_size or (sa.st_mode & 0o111) != (sb.st_mode & 0o111):
        return False
    return a.read_bytes() == b.read_bytes()


def prepare_scratch(scratch):
    """The scratch worktree, made on first use, holding this tree's files as they are now. Files
    that are the same are left alone, so the build there compiles only what changed since."""
    head = git("rev-parse", "HEAD").strip()
    if not (scratch / ".git").exists():
        if scratch.exists() and any(scratch.iterdir()):
            raise PlantError(f"{scratch} exists and is no worktree: name another with --scratch")
        print(f"mutate: making the scratch worktree {scratch}", flush=True)
        git("worktree", "add", "--detach", str(scratch), head)
    # Its index as this tree's commit (git ls-files there answers what it answers here); the
    # files are written below.
    git("reset", "--quiet", "--mixed", head, cwd=scratch)
    wanted = tree_files(ROOT)
    copied = 0
    for name in wanted:
        src, dst = ROOT / name, scratch / name
        if same_file(src, dst):
            continue
        if os.path.lexists(dst) and (dst.is_dir() and not dst.is_symlink()):
            shutil.rmtree(dst)
        elif os.path.lexists(dst):
            dst.unlink()
        dst.parent.mkdir(parents=True, exist_ok=True)
        if src.is_symlink():
            os.symlink(os.readlink(src), dst)
        else:
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
        copied += 1
    kept = set(wanted)
    removed = 0
    for name in tree_files(scratch):
        if name not in kept:
            (scratch / name).unlink()
            removed += 1
    print(f"mutate: scratch tree up to date ({copied} files written, {removed} removed)", flush=True)


class BuildGraph:
    """What the scratch build's files tell of it: the sources each target compiles (through its
    unity units), the archives each program links, the objects each file goes into (the
    build's record of included files, once built) and each CTest entry's command."""

    def __init__(self, build_dir):
        self.build_dir = build_dir = build_dir.resolve()
        self.sources = {}  # target -> source files, from the top of the tree
        self.objects = {}  # target -> its objects, from the build directory
        self.archives = {}  # archive (from the build directory) -> its target
        self.programs = {}  # program (absolute path) -> (target, archives it links)
        text = (build_dir / "build.ninja").read_text()
        for m in re.finditer(r"^build (\S+): CXX_COMPILER__(\S+)_[A-Za-z]+ (\S+)", text, re.M):
            obj, target, source = m.groups()
            self.objects.setdefault(target, []).append(obj)
            names = [source]
            if "/Unity/" in source and Path(source).is_file():
                names = re.findall(r'^#include "([^"]+)"', Path(source).read_text(), re.M)
            for name in names:
                rel = self.relative(name)
                if rel:
                    self.sources.setdefault(target, []).append(rel)
        for m in re.finditer(r"^build (\S+): CXX_STATIC_LIBRARY_LINKER__(\S+)_[A-Za-z]+ ", text, re.M):
            self.archives[m.group(1)] = m.group(2)
        for m in re.finditer(r"^build (\S+): CXX_EXECUTABLE_LINKER__(\S+)_[A-Za-z]+ ([^\n]*)", text, re.M):
            inputs = m.group(3).split(" || ")[0].replace(" | ", " ").split()
            self.programs[str(build_dir / m.group(1))] = (m.group(2), [a for a in inputs if a in self.archives])
        self.commands = {}
        for testfile in build_dir.rglob("CTestTestfile.cmake"):
            for m in re.finditer(r"^add_test\((?:\[=\[(.*?)\]=\]|(\S+)) (.*)\)$", testfile.read_text(), re.M):
                self.commands[m.group(1) or m.group(2)] = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(3))
        self.includers = None

    def relative(self, name):
        """A source's path from the top of the tree, None when it lies outside."""
        path = Path(os.path.normpath(self.build_dir / name))
        top = self.build_dir.parent
        return str(path.relative_to(top)) if path.is_relative_to(top) else None

    def programs_of(self, entry):
        return [p for p in self.commands.get(entry, []) if p in self.programs]

    def links(self, program):
        """The targets whose objects a program holds: its own and those of its archives."""
        target, archives = self.programs[program]
        return {target} | {self.archives[a] for a in archives}

    def library_of(self, path):
        """The library target that compiles the file; for a header, the one that compiles the
        source of its name, else the one with the most sources in its folder or the nearest
        above it; None for none."""
        libraries = [t for t in self.sources if t in set(self.archives.values())]
        source = str(Path(path).with_suffix(".cpp"))
        for target in libraries:
            if path in self.sources[target] or source in self.sources[target]:
                return target
        folder = Path(path).parent
        while True:
            there = {t: sum(Path(s).parent == folder for s in self.sources[t]) for t in libraries}
            if any(there.values()):
                return max(libraries, key=lambda t: there[t])
            if folder == folder.parent:
                return None
            folder = folder.parent

    def road(self, library, entries):
        """The entries of a library's road, near and far. Near: those of its own test programs
        (tests in tests/<its folder> or below), the one that links the fewest of the libraries
        where there are several (foundation/ holds two libraries; tests/foundation/classes tests
        the smaller); where there is none, those of the programs that link it and the fewest
        other libraries. Far: those of the other programs that link it."""
        folders = {str(Path(s).parent) for s in self.sources.get(library, [])}
        runs = {e: self.programs_of(e) for e in entries}
        linking = {p for ps in runs.values() for p in ps if library in self.links(p)}

        def own(program):
            tests = {str(Path(s).parent) for s in self.sources.get(self.programs[program][0], [])}
            return any(t == "tests/" + f or t.startswith("tests/" + f + "/") for t in tests for f in folders)

        pool = [p for p in linking if own(p)] or list(linking)
        fewest = min((len(self.links(p)) for p in pool), default=0)
        closest = {p for p in pool if len(self.links(p)) == fewest}
        near = [e for e, ps in runs.items() if any(p in closest for p in ps)]
        far = [e for e, ps in runs.items() if e not in near and any(p in linking for p in ps)]
        return near, far

    def objects_of(self, path, programs):
        """The objects of the programs that compile the file, by the build's record of what each
        object included (the sources of the syntax-only checks left out)."""
        if self.includers is None:
            out = subprocess.run(["ninja", "-C", str(self.build_dir), "-t", "deps"], check=True,
                                 capture_output=True, text=True).stdout
            self.includers, obj = {}, None
            for line in out.splitlines():
                if line and not line[0].isspace():
                    obj = line.split(":")[0]
                elif obj and line.strip():
                    rel = self.relative(line.strip())
                    if rel:
                        self.includers.setdefault(rel, set()).add(obj)
        wanted = {o for p in programs for t in self.links(p) for o in self.objects.get(t, [])}
        return sorted(self.includers.get(path, set()) & wanted)


class Interrupted(Exception):
    pass


class Runner:
    """Runs commands in one scratch tree, each in a process group of its own that is ended when
    it runs too long or the run is interrupted."""

    def __init__(self, scratch, logs, jobs):
        self.scratch = scratch
        self.jobs = jobs
        self.logs = logs
        self.logs.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ)
        for k in ("BUILD_DIR", "KORVAN_DEV", "KORVAN_BENCH", "GTEST_FILTER"):
            env.pop(k, None)
        env["KORVAN_SANITIZE"] = "1"
        env["JOBS"] = str(jobs)
        self.env = env
        self.build_dir = scratch / "build-asan"
        self.graph = None
        self.hashes = {}  # object -> hash, as the tree without plants compiles it past the cache
        self.proc = None
        self.stopped = False
        self.cpu = 0.0  # CPU seconds of the commands run so far

    def run(self, command, log, env=None, timeout=None, cpu_limit=None):
        """Runs `command`, its output into `log`; answers (exit status, over a limit: its wall
        seconds or the CPU seconds of it and what it started)."""
        with open(log, "wb") as out:
            if self.stopped:
                raise Interrupted()
            proc = self.proc = subprocess.Popen(command, cwd=self.scratch, env=env or self.env, stdout=out,
                                                stderr=subprocess.STDOUT, start_new_session=True)
            try:
                return self.reap(proc, timeout, cpu_limit), False
            except subprocess.TimeoutExpired:
                self.end(proc)
                return None, True
            except BaseException:
                self.end(proc)
                raise
            finally:
                self.proc = None

    def reap(self, proc, timeout, cpu_limit=None):
        """Waits for the process as Popen.wait does, adding the CPU seconds it took (with what it
        waited for: the compilers of a build, the test programs of a CTest run) to self.cpu."""
        deadline = None if timeout is None else time.monotonic() + timeout
        next_look = time.monotonic() + 1
        while True:
            try:
                pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            except ChildProcessError:  # reaped by stop(), which ended it
                return proc.returncode if proc.returncode is not None else -1
            if pid:
                proc.returncode = os.waitstatus_to_exitcode(status)
                self.cpu += usage.ru_utime + usage.ru_stime
                return proc.returncode
            if deadline is not None and time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(proc.args, timeout)
            if cpu_limit and time.monotonic() > next_look:
                next_look = time.monotonic() + 1
                if session_cpu(proc.pid) > cpu_limit:
                    raise subprocess.TimeoutExpired(proc.args, cpu_limit)
            time.sleep(0.05)

    def stop(self):
        """Ends what runs now and refuses what would run next (from another thread)."""
        self.stopped = True
        if self.proc:
            self.end(self.proc)

    @staticmethod
    def end(proc):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                return
            try:
                proc.wait(timeout=10)
                return
            except subprocess.TimeoutExpired:
                continue

    def build(self, targets, log, cache=True):
        """Builds the targets named (none: nothing, where scripts/build.sh would build all);
        cache=False compiles past ccache."""
        if not targets:
            log.write_text("nothing to build\n")
            return True
        env = dict(self.env, CCACHE_DISABLE="1") if not cache else None
        status, _ = self.run(["scripts/build.sh", *targets], log, env=env)
        if self.stopped:
            raise Interrupted()
        return status == 0

    def configure(self):
        """Configures the build when needed and reads it."""
        log = self.logs / f"configure-{self.scratch.name}.log"
        if not self.build(["help"], log):
            raise PlantError(f"the scratch build does not configure: {log}")
        self.graph = BuildGraph(self.build_dir)

    def entries(self, regex):
        """The CTest entries the regex names."""
        out = subprocess.run(["ctest", "--show-only=json-v1", "-R", regex], cwd=self.build_dir, env=self.env,
                             check=True, capture_output=True, text=True).stdout
        return [t["name"] for t in json.loads(out).get("tests", [])]

    def digest(self, objects):
        return {o: hashlib.sha256((self.build_dir / o).read_bytes()).hexdigest() for o in objects
                if (self.build_dir / o).is_file()}

    def ctest(self, regex, gtest_filter, log, timeout, cpu_limit=0):
        """Runs the entries as scripts/test.sh runs them, each test program ending at its first
        failure and CTest starting no entry after a failure; answers (passed, what failed)."""
        env = dict(self.env, GTEST_FAIL_FAST="1")
        if gtest_filter:
            env["GTEST_FILTER"] = gtest_filter
        script = ('source scripts/build-settings.sh && sanitizer_environment "$0" && tools_in_huge_pages && '
                  'cd "$1" && exec ctest --output-on-failure --no-tests=error --stop-on-failure -j "$2" -R "$3"')
        command = ["bash", "-c", script, str(self.build_dir / "tests" / "test_rtl"), str(self.build_dir),
                   str(self.jobs), regex]
        t0 = time.monotonic()
        status, over = self.run(command, log, env=env, timeout=timeout or None, cpu_limit=cpu_limit or None)
        if self.stopped:
            raise Interrupted()
        if over:
            if timeout and time.monotonic() - t0 >= timeout:
                return False, [f"did not end within {timeout:.0f} s"]
            return False, [f"took more than {cpu_limit:.0f} CPU seconds"]
        return status == 0, failures(log.read_text(errors="replace"))


def session_cpu(sid):
    """The CPU seconds of the processes of a session and of those they waited for (a process's
    own and its waited-for children's times, /proc/PID/stat)."""
    ticks = 0
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            with open(f"/proc/{entry.name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == sid:  # the session, after state, parent and group
            ticks += sum(int(x) for x in fields[11:15])  # utime, stime, cutime, cstime
    return ticks / os.sysconf("SC_CLK_TCK")


def failures(output):
    """What failed, as a ctest run's output tells it: the entries, and each test or abort named."""
    failed = []
    entries = re.findall(r"^\s*\d+ - (\S+) \([^)]*\)", output, re.M)
    tests = re.findall(r"^\[  FAILED  \] ([^\s,]+\.[^\s,]+)", output, re.M)
    tests += re.findall(r"aborted in test (\S+)", output)
    if not tests:
        # A program that ended before it named the test (a sanitizer's report): where it failed.
        tests = [Path(f).name + ":" + line for f, line in re.findall(r"^(\S+\.\w+):(\d+): Failure$", output, re.M)]
    for e in entries + tests:
        if e not in failed:
            failed.append(e)
    return failed


def default_jobs(parallel=1):
    """Compile jobs and CTest entries at once in each scratch tree: JOBS, else the CPUs this
    process may run on (its CPU set, which taskset narrows), shared among the trees."""
    total = int(os.environ["JOBS"]) if os.environ.get("JOBS") else len(os.sched_getaffinity(0))
    return max(1, total // parallel)


def per_path(values, path):
    """The value of `[PATH=]VALUE` options for a file: the longest PATH that begins its path,
    else one given without a path; None for none."""
    best, best_len = None, -1
    for v in values or []:
        prefix, eq, rest = v.partition("=")
        if eq and re.match(r"^[\w./+-]+$", prefix):
            if path.startswith(prefix) and len(prefix) > best_len:
                best, best_len = rest, len(prefix)
        elif best_len < 0:
            best, best_len = v, 0
    return best


def made_plants(since, paths, most, seed):
    """Plants of the faults of the lines of C++ library and program source changed since
    `since` (scripts/mutants.py), at most `most` a line (0: all)."""
    taken = {p.name for p in read_all_plants()}
    plants = []
    for path, lines in sorted(mutants.changed_lines(ROOT, since, paths).items()):
        text = (ROOT / path).read_text(encoding="utf-8")
        for m in mutants.sample(mutants.mutants_of(text, path, lines), most, seed):
            name = unique_name(f"{Path(path).stem}-{m.line}-{m.op}", taken)
            plants.append(Plant(name=name, area="since", file=path, find=m.find, replace=m.replace, tests="",
                                filter="", why=m.what, where=f"{path}:{m.line}:{m.column}", made=True))
    return plants


def unique_name(name, taken):
    n, k = name, 1
    while n in taken:
        k += 1
        n = f"{name}-{k}"
    taken.add(n)
    return n


def entries_regex(entries):
    return "^(" + "|".join(re.escape(e) for e in entries) + ")$"


def plan_stages(plants, runner, args, results):
    """Each plant's runs: a listed plant's entries; a made plant's road (or what --tests and
    --filter name for its path)."""
    graph = runner.graph
    every = runner.entries(".")
    named = {}  # regex -> entries

    def stage(regex, gtest_filter):
        if regex not in named:
            named[regex] = runner.entries(regex)
        s = Stage(regex, gtest_filter, named[regex])
        for e in s.entries:
            for program in graph.programs_of(e):
                if graph.programs[program][0] not in s.targets:
                    s.targets.append(graph.programs[program][0])
        return s

    roads = {}
    for p in plants:
        if p.name in results:
            continue
        if not p.made:
            p.stages = [stage(p.tests, p.filter)]
        else:
            gtest_filter = per_path(args.filter, p.file) or ""
            regex = per_path(args.tests, p.file)
            if regex:
                p.stages = [stage(regex, gtest_filter)]
            else:
                library = graph.library_of(p.file)
                if library is None:
                    results[p.name] = ("BROKEN", "no library of the build compiles the file", {})
                    continue
                if library not in roads:
                    near, far = graph.road(library, every)
                    roads[library] = [near or far] + ([far] if args.road == "all" and near and far else [])
                    say(f"mutate: the road of {library}: " + "; then ".join(", ".join(r) for r in roads[library]))
                p.stages = [stage(entries_regex(r), gtest_filter) for r in roads[library] if r]
            p.tests = p.stages[0].regex if p.stages else ""
        if not p.stages or not all(s.entries for s in p.stages):
            results[p.name] = ("BROKEN", f"no CTest entry matches {p.tests}", {})


def baseline(plants, runner, results, timeout):
    """Runs each stage's entries once without plants: a plant whose entries fail anyway proves
    nothing; four times the CPU seconds they take is a plant's limit (a loop that never ends;
    a test that waits for ever meets CTest's own limit). CPU seconds, not seconds: on a busy
    machine the wall time of a run grows without bound."""
    runs = {}
    for p in plants:
        if p.name not in results:
            for s in p.stages:
                runs.setdefault((s.regex, s.filter), []).append((p, s))
    for i, ((regex, gtest_filter), group) in enumerate(runs.items()):
        t0, c0 = time.monotonic(), runner.cpu
        ok, failed = runner.ctest(regex, gtest_filter, runner.logs / f"baseline-{i}.log", 0)
        took, cpu = time.monotonic() - t0, runner.cpu - c0
        state = "pass" if ok else "FAIL: " + ", ".join(failed)
        say(f"mutate: without plants, {regex}{' [' + gtest_filter + ']' if gtest_filter else ''}: "
            f"{state} ({took:.0f} s, {cpu:.0f} CPU-s)")
        for p, s in group:
            s.timeout = timeout
            s.cpu_limit = max(60.0, 4 * cpu)
            if not ok:
                results[p.name] = ("UNSURE", "its entries fail without it: " + ", ".join(failed), {})


@contextlib.contextmanager
def step(times, name, runner):
    """Adds a step's seconds and CPU seconds to times[name]."""
    t0, c0 = time.monotonic(), runner.cpu
    try:
        yield
    finally:
        wall, cpu = times.get(name, (0.0, 0.0))
        times[name] = (wall + time.monotonic() - t0, cpu + runner.cpu - c0)


def cost(times):
    """A plant's seconds and CPU seconds, in all and by step."""
    wall, cpu = times["total"]
    parts = "; ".join(f"{k} {w:.0f}/{c:.0f}" for k, (w, c) in times.items() if k != "total")
    return f"{wall:.0f} s, {cpu:.0f} CPU-s" + (f": {parts}" if parts else "")


def plant_once(runner, p):
    """Plants one fault in the runner's tree, builds and runs its road; answers (outcome, detail,
    times, stage that caught it)."""
    path = runner.scratch / p.file
    original = path.read_text(encoding="utf-8")
    if original.count(p.find) != 1:
        return "BROKEN", f"its text occurs {original.count(p.find)} times in the scratch copy", {}, None
    times = {}
    log = runner.logs / p.name
    try:
        path.write_text(original.replace(p.find, p.replace, 1), encoding="utf-8")
        if p.objects:
            with step(times, "compile", runner):
                built = runner.build(p.objects, Path(f"{log}.compile.log"), cache=False)
            if not built:
                return "UNBUILT", f"the tree with it does not build: {log}.compile.log", times, None
            if runner.digest(p.objects) == {o: runner.hashes.get(o) for o in p.objects}:
                return "EQUIVALENT", "its objects are the same as without it", times, None
        elif p.made:
            return "EQUIVALENT", "no program of its road compiles the file", times, None
        ran = []
        for k, s in enumerate(p.stages):
            with step(times, "link", runner):
                built = runner.build(s.targets, Path(f"{log}.build.log"))
            if not built:
                return "UNBUILT", f"the tree with it does not build: {log}.build.log", times, None
            with step(times, "tests", runner):
                ok, failed = runner.ctest(s.regex, s.filter, Path(f"{log}.log" if k == 0 else f"{log}.{k + 1}.log"),
                                          s.timeout, s.cpu_limit)
            ran += s.entries
            if not ok:
                return "CAUGHT", ", ".join(failed) or f"failed (log: {log}.log)", times, (s, failed)
        return "SURVIVED", "every entry passed: " + ", ".join(ran), times, None
    finally:
        path.write_text(original, encoding="utf-8")


PRINT = threading.Lock()


def say(text):
    with PRINT:
        print(text, flush=True)


def label(p):
    return f"{p.where} {p.why}" if p.made else p.name


def prepare_tree(runner, plants, targets):
    """Builds the programs of the plants' roads in the runner's tree; then the objects a plant
    compiles again, past the cache as a plant's are, and keeps their hashes (an object the cache
    gave may come from another tree, whose paths it holds)."""
    if not runner.build(targets, runner.logs / f"build-{runner.scratch.name}.log"):
        raise PlantError(f"the scratch tree does not build without a plant: "
                         f"{runner.logs / f'build-{runner.scratch.name}.log'}")
    objects = sorted({o for p in plants for o in p.objects})
    for o in objects:
        (runner.build_dir / o).unlink(missing_ok=True)
    log = runner.logs / f"objects-{runner.scratch.name}.log"
    if not runner.build(objects, log, cache=False):
        raise PlantError(f"the scratch tree's objects do not build without a plant: {log}")
    runner.hashes = runner.digest(objects)


def work(runner, todo, results, caught_by):
    """One tree's worker: plants the plants of the queue one at a time."""
    while not runner.stopped:
        try:
            p = todo.get_nowait()
        except queue.Empty:
            return
        times = {}
        try:
            with step(times, "total", runner):
                outcome, detail, times_, caught = plant_once(runner, p)
        except Interrupted:
            return
        except (PlantError, OSError, subprocess.CalledProcessError) as e:
            outcome, detail, times_, caught = "BROKEN", str(e), {}, None
        times = dict(times_, total=times["total"])
        results[p.name] = (outcome, detail, times)
        if caught:
            caught_by[p.name] = caught
        say(f"{outcome:10} {label(p)} ({cost(times)}): {detail}")


def keep(plants, results, caught_by, path):
    """Appends the caught plants made from a change to a plant list, each narrowed to the tests
    that caught it."""
    taken = {p.name for p in read_all_plants()}
    if path.exists():
        taken |= {p.name for p in parse_plants(path)}
    blocks = []
    for p in plants:
        if not p.made or results[p.name][0] != "CAUGHT":
            continue
        stage, failed = caught_by[p.name]
        tests = [f for f in failed if re.match(r"^[\w/]+\.[\w/]+$", f) and f not in stage.entries]
        name = p.name if p.name not in taken else unique_name(p.name, taken)
        taken.add(name)
        lines = [f"plant: {name}", f"file: {p.file}", f"find: {mutants.escape(p.find)}",
                 f"replace: {mutants.escape(p.replace)}", f"tests: {stage.regex}"]
        if tests or stage.filter:
            lines.append(f"filter: {':'.join(tests) if tests else stage.filter}")
        lines.append(f"why: {p.why} ({p.where})")
        blocks.append("\n".join(lines) + "\n")
    if blocks:
        text = path.read_text(encoding="utf-8") if path.exists() else ""
        sep = "" if not text else ("\n" if text.endswith("\n") else "\n\n")
        path.write_text(text + sep + "\n".join(blocks), encoding="utf-8")
    return len(blocks)


def interrupted(signum, frame):
    raise KeyboardInterrupt


def start(target, *args):
    """Starts a thread; answers an event set when it ends. The main thread waits for that, not
    for Thread.join: a signal that arrives within a join can leave a running thread taken for
    ended, whose planted file would then not go back."""
    ended = threading.Event()

    def run():
        try:
            target(*args)
        finally:
            ended.set()
    threading.Thread(target=run).start()
    return ended


def wait(ended):
    while not all(e.is_set() for e in ended):
        time.sleep(0.2)


def summary(plants, results, started, trees):
    counts = {o: sum(results[p.name][0] == o for p in plants) for o in OUTCOMES}
    say(f"\nmutate: {len(plants)} plants in {time.monotonic() - started:.0f} s ({trees} "
        f"{'tree' if trees == 1 else 'trees'}): " + ", ".join(f"{n} {o}" for o, n in counts.items() if n))
    for o in ("CAUGHT", "SURVIVED", "EQUIVALENT", "UNBUILT"):
        timed = [results[p.name][2] for p in plants if results[p.name][0] == o and "total" in results[p.name][2]]
        if timed:
            mean = {k: tuple(sum(t.get(k, (0, 0))[i] for t in timed) / len(timed) for i in (0, 1))
                    for k in ("compile", "link", "tests", "total") if any(k in t for t in timed)}
            say(f"  {o}, the mean of {len(timed)} (seconds/CPU seconds): {cost(mean)}")
    for o in ("SURVIVED", "UNSURE", "BROKEN") + (("UNBUILT", "EQUIVALENT") if not any(p.made for p in plants) else ()):
        rows = [p for p in plants if results[p.name][0] == o]
        if rows:
            say(f"{o}:")
            for p in rows:
                entries = ", ".join(e for s in p.stages for e in s.entries)
                say(f"  {label(p)}: {results[p.name][1] if o != 'SURVIVED' else entries}")


def main():
    # Ended from outside as by Ctrl+C: the scratch files go back, the run's processes end.
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("names", nargs="*", help="plants or areas (a list's file name without .plants); "
                        "with --since, the paths whose changes make plants")
    parser.add_argument("--list", action="store_true", help="list the plants and end")
    parser.add_argument("--since", metavar="REV", help="make plants from the lines changed since this commit")
    parser.add_argument("--max-per-line", type=int, default=0, metavar="N",
                        help="with --since, at most N plants a line, chosen at random by --seed (default 0: all)")
    parser.add_argument("--seed", type=int, default=1, help="the seed of --max-per-line's choice (default 1)")
    parser.add_argument("--road", choices=("near", "all"), default="near",
                        help="with --since: near runs the entries of the test program of the file's library "
                             "(where it has none, every entry whose program links it); all runs those that link "
                             "it too, for the plants the first did not catch (default near)")
    parser.add_argument("--tests", action="append", metavar="[PATH=]REGEX",
                        help="with --since, the CTest entries of the plants of files under PATH (all without "
                             "PATH) instead of their road; may be given again")
    parser.add_argument("--filter", action="append", metavar="[PATH=]FILTER",
                        help="with --since, a gtest filter that narrows the entries of the plants of files "
                             "under PATH (all without PATH); may be given again")
    parser.add_argument("--keep", type=Path, metavar="FILE",
                        help="with --since, append the caught plants to this plant list (e.g. "
                             "tests/mutations/data.plants), each narrowed to the tests that caught it")
    parser.add_argument("--parallel", type=int, default=1, metavar="N",
                        help="scratch trees that plant side by side (default 1)")
    parser.add_argument("--scratch", type=Path, default=ROOT / "build-mutate",
                        help="the folder of the scratch worktrees (tree/, tree-2/...) and the logs (logs/); "
                             "default build-mutate/")
    parser.add_argument("--jobs", type=int,
                        help="compile jobs and CTest entries at once in each scratch tree (default: JOBS, else "
                             "the CPUs this process may run on, shared among the trees)")
    parser.add_argument("--timeout", type=int, default=0,
                        help="seconds a plant's entries may run, longer counts as caught (default: no limit but "
                             "CTest's own and four times the CPU seconds they took without plants, at least 60)")
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip the run of the entries without the plants")
    args = parser.parse_args()
    jobs = args.jobs or default_jobs(args.parallel)

    try:
        if args.since:
            plants = made_plants(args.since, args.names, args.max_per_line, args.seed)
        else:
            plants = read_all_plants()
    except (PlantError, subprocess.CalledProcessError) as e:
        print(f"mutate: {getattr(e, 'stderr', None) or e}", file=sys.stderr)
        return 2
    if args.names and not args.since:
        chosen = [p for p in plants if p.name in args.names or p.area in args.names]
        unknown = [n for n in args.names if not any(n in (p.name, p.area) for p in plants)]
        if unknown:
            print(f"mutate: no plant or area named {', '.join(unknown)}", file=sys.stderr)
            return 2
        plants = chosen
    if args.list:
        for p in plants:
            if p.made:
                print(f"{p.where} {p.why}\n  find:    {mutants.escape(p.find)}\n  replace: {mutants.escape(p.replace)}")
            else:
                narrowed = f" [{p.filter}]" if p.filter else ""
                print(f"{p.name}\n  {p.file}; {p.tests}{narrowed}\n  {p.why}")
        if args.since:
            lines = {p.where.rsplit(":", 1)[0] for p in plants}
            print(f"mutate: {len(plants)} plants from {len(lines)} lines of {len({p.file for p in plants})} files")
        return 0

    results = {}  # name -> (outcome, detail, times)
    caught_by = {}  # name -> (stage, what failed)
    # The text of each plant occurs exactly once in this tree's file.
    for p in plants:
        path = ROOT / p.file
        if not path.is_file():
            results[p.name] = ("BROKEN", f"{p.file} does not exist", {})
            continue
        count = path.read_text(encoding="utf-8").count(p.find)
        if count != 1:
            results[p.name] = ("BROKEN", f"its text occurs {count} times in {p.file}", {})

    started = time.monotonic()
    # The worktrees one level down: the tree's documents are found one level below its top
    # (cmake/Package.cmake), where they would find the worktree's own.
    trees = [args.scratch.resolve() / ("tree" if k == 0 else f"tree-{k + 1}") for k in range(max(1, args.parallel))]
    logs = args.scratch.resolve() / "logs"
    runners, threads = [], []
    try:
        if any(p.name not in results for p in plants):
            subprocess.run(["scripts/deps.sh"], cwd=ROOT, check=True)
            for tree in trees:
                prepare_scratch(tree)
            runners = [Runner(tree, logs, jobs) for tree in trees]
            first = runners[0]
            first.configure()
            plan_stages(plants, first, args, results)
            live = [p for p in plants if p.name not in results]
            targets = sorted({t for p in live for s in p.stages for t in s.targets})
            say(f"mutate: building {len(targets)} test programs in {len(trees)} "
                f"{'tree' if len(trees) == 1 else 'trees'}, {jobs} jobs each")
            if not first.build(targets, logs / "build-tree.log"):
                raise PlantError(f"the scratch tree does not build without a plant: {logs / 'build-tree.log'}")
            for p in live:
                programs = {prog for s in p.stages for e in s.entries for prog in first.graph.programs_of(e)}
                p.objects = first.graph.objects_of(p.file, programs) if p.file.endswith(mutants.SOURCE_SUFFIXES) \
                    else []
            prepare_tree(first, live, targets)
            # The other trees build while the first runs the entries without plants.
            errors = []

            def setup(runner):
                try:
                    runner.configure()
                    prepare_tree(runner, live, targets)
                except Interrupted:
                    pass
                except (PlantError, subprocess.CalledProcessError) as e:
                    errors.append(e)
                    runner.stopped = True

            setups = [start(setup, r) for r in runners[1:]]
            threads += setups
            if not args.no_baseline:
                baseline(live, first, results, args.timeout)
            else:
                for p in live:
                    for s in p.stages:
                        s.timeout = args.timeout
            wait(setups)
            if errors:
                raise errors[0]
            todo = queue.Queue()
            for p in plants:
                if p.name not in results:
                    todo.put(p)
            workers = [start(work, r, todo, results, caught_by) for r in runners]
            threads += workers
            wait(workers)
    except KeyboardInterrupt:
        # The files go back before anything else: a second Ctrl+C would leave a plant in place.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, signal.SIG_IGN)
        for r in runners:
            r.stop()
        wait(threads)
        print("\nmutate: interrupted", file=sys.stderr)
        return 130
    except (PlantError, subprocess.CalledProcessError) as e:
        for r in runners:
            r.stop()
        wait(threads)
        print(f"mutate: {e}", file=sys.stderr)
        return 2

    summary(plants, results, started, len(runners) or 1)
    if args.keep and args.since:
        say(f"mutate: {keep(plants, results, caught_by, args.keep)} caught plants appended to {args.keep}")
    good = lambda p: results[p.name][0] in (("CAUGHT", "EQUIVALENT", "UNBUILT") if p.made else ("CAUGHT",))
    return 0 if all(good(p) for p in plants) else 1


if __name__ == "__main__":
    sys.exit(main())
