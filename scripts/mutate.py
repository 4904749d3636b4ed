#!/usr/bin/env python3
"""Plants each fault of tests/mutations/*.plants alone and says whether the tests of its road
catch it.

    scripts/mutate.py                 every plant
    scripts/mutate.py NAME|AREA ...   the plants of those names, or of those files (db, lifetime)
    scripts/mutate.py --list          the plants, without building

A plant names a file, a text that occurs exactly once in it and its replacement, the CTest
entries that must catch it (a ctest -R regex) and, optionally, a gtest filter that narrows their
run (tests/README.md, "Checks run by hand", gives the format). The plants go into a scratch
tree, never into this one: a git worktree of this repository (build-mutate/tree/ by default)
that holds this tree's files as they are, uncommitted changes included, with a checked build of
its own (build-asan/ there, as scripts/test.sh makes it; ccache's keys do not depend on the folder, so the
first build takes what this tree's builds left in the cache). One plant at a time: the file is
changed, the test programs of its entries are built (only what the change touches is compiled
again), the entries run, the file is put back. Before the plants, their entries run once on the
tree as it is: a plant whose entries fail without it proves nothing.

Each plant ends CAUGHT (an entry failed, or its run did not end within --timeout), PASSED (every
entry passed), BROKEN (its text does not occur exactly once, or its regex names no entry),
UNBUILT (the tree with it did not build) or UNSURE (its entries fail without it). The exit
status is 0 when every plant was caught. The logs of each run are in build-mutate/logs/.
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
KEYS = ("plant", "file", "find", "replace", "tests", "filter", "why")
REQUIRED = ("plant", "file", "find", "replace", "tests", "why")


class PlantError(Exception):
    pass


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
    where: str  # the list file and line, for messages
    entries: list = field(default_factory=list)
    targets: list = field(default_factory=list)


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


class Runner:
    """Runs commands in the scratch tree, each in a process group of its own that is ended when
    it runs too long or the run is interrupted."""

    def __init__(self, scratch, logs, jobs, timeout):
        self.scratch = scratch
        self.jobs = jobs
        self.timeout = timeout
        self.logs = logs
        self.logs.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ)
        for k in ("BUILD_DIR", "KORVAN_DEV", "KORVAN_BENCH", "GTEST_FILTER"):
            env.pop(k, None)
        env["KORVAN_SANITIZE"] = "1"
        env["JOBS"] = str(jobs)
        self.env = env
        self.build_dir = scratch / "build-asan"

    def run(self, command, log, env=None, timeout=None):
        """Runs `command`, its output into `log`; answers (exit status, timed out)."""
        with open(log, "wb") as out:
            proc = subprocess.Popen(command, cwd=self.scratch, env=env or self.env, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
            try:
                return proc.wait(timeout=timeout), False
            except subprocess.TimeoutExpired:
                self.end(proc)
                return None, True
            except BaseException:
                self.end(proc)
                raise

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

    def build(self, targets, log):
        """Builds the targets named (none: nothing, where scripts/build.sh would build all)."""
        if not targets:
            log.write_text("nothing to build\n")
            return True
        status, _ = self.run(["scripts/build.sh", *targets], log)
        return status == 0

    def targets(self):
        """Configures the build when needed and answers the names of its targets."""
        log = self.logs / "configure.log"
        if not self.build(["help"], log):
            raise PlantError(f"the scratch build does not configure: {log}")
        names = set()
        for line in log.read_text(errors="replace").splitlines():
            m = re.match(r"^(?:\.\.\. )?([A-Za-z0-9_.+-]+)(?::| |$)", line.strip())
            if m:
                names.add(m.group(1))
        return names

    def entries(self, regex):
        """The CTest entries the regex names, each with its command (as the build's test files
        write it: CTest leaves out the command of a program not built yet)."""
        out = subprocess.run(["ctest", "--show-only=json-v1", "-R", regex], cwd=self.build_dir, env=self.env,
                             check=True, capture_output=True, text=True).stdout
        commands = {}
        for testfile in self.build_dir.rglob("CTestTestfile.cmake"):
            for m in re.finditer(r"^add_test\((?:\[=\[(.*?)\]=\]|(\S+)) (.*)\)$", testfile.read_text(), re.M):
                commands[m.group(1) or m.group(2)] = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(3))
        return [(t["name"], commands.get(t["name"], [])) for t in json.loads(out).get("tests", [])]

    def ctest(self, regex, gtest_filter, log):
        """Runs the entries as scripts/test.sh runs them; answers (passed, what failed)."""
        env = dict(self.env)
        if gtest_filter:
            env["GTEST_FILTER"] = gtest_filter
        script = ('source scripts/build-settings.sh && sanitizer_environment "$0" && tools_in_huge_pages && '
                  'cd "$1" && exec ctest --output-on-failure --no-tests=error -j "$2" -R "$3"')
        command = ["bash", "-c", script, str(self.build_dir / "tests" / "test_rtl"), str(self.build_dir),
                   str(self.jobs), regex]
        status, timed_out = self.run(command, log, env=env, timeout=self.timeout)
        if timed_out:
            return False, [f"did not end within {self.timeout} s"]
        return status == 0, failures(log.read_text(errors="replace"))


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


def interrupted(signum, frame):
    raise KeyboardInterrupt


def main():
    # Ended from outside as by Ctrl+C: the scratch file goes back, the run's processes end.
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("names", nargs="*", help="plants, or areas (a list's file name without .plants)")
    parser.add_argument("--list", action="store_true", help="list the plants and end")
    parser.add_argument("--scratch", type=Path, default=ROOT / "build-mutate",
                        help="the folder of the scratch worktree (tree/) and the logs (logs/); "
                             "default build-mutate/")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", os.cpu_count() or 2)),
                        help="compile jobs and CTest entries at once (default: JOBS, else every core)")
    parser.add_argument("--timeout", type=int, default=900,
                        help="seconds a plant's entries may run; longer counts as caught (default 900)")
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip the run of the entries without the plants")
    args = parser.parse_args()

    try:
        plants = read_all_plants()
    except PlantError as e:
        print(f"mutate: {e}", file=sys.stderr)
        return 2
    if args.names:
        chosen = [p for p in plants if p.name in args.names or p.area in args.names]
        unknown = [n for n in args.names if not any(n in (p.name, p.area) for p in plants)]
        if unknown:
            print(f"mutate: no plant or area named {', '.join(unknown)}", file=sys.stderr)
            return 2
        plants = chosen
    if args.list:
        for p in plants:
            narrowed = f" [{p.filter}]" if p.filter else ""
            print(f"{p.name}\n  {p.file}; {p.tests}{narrowed}\n  {p.why}")
        return 0

    results = {}  # name -> (outcome, detail)
    # The text of each plant occurs exactly once in this tree's file.
    for p in plants:
        path = ROOT / p.file
        if not path.is_file():
            results[p.name] = ("BROKEN", f"{p.file} does not exist")
            continue
        count = path.read_text(encoding="utf-8").count(p.find)
        if count != 1:
            results[p.name] = ("BROKEN", f"its text occurs {count} times in {p.file}")

    started = time.monotonic()
    # The worktree one level down: the tree's documents are found one level below its top
    # (cmake/Package.cmake), where they would find the worktree's own.
    scratch = args.scratch.resolve() / "tree"
    runner = None
    current = None  # (path, original text) of the file planted now
    try:
        if any(p.name not in results for p in plants):
            subprocess.run(["scripts/deps.sh"], cwd=ROOT, check=True)
            prepare_scratch(scratch)
            runner = Runner(scratch, args.scratch.resolve() / "logs", args.jobs, args.timeout)
            targets = runner.targets()
            for p in plants:
                if p.name in results:
                    continue
                p.entries = runner.entries(p.tests)
                if not p.entries:
                    results[p.name] = ("BROKEN", f"no CTest entry matches {p.tests}")
                    continue
                build = str(runner.build_dir) + "/"
                for _, command in p.entries:
                    for arg in command:
                        if arg.startswith(build) and Path(arg).name in targets and Path(arg).name not in p.targets:
                            p.targets.append(Path(arg).name)
            live = [p for p in plants if p.name not in results]
            everything = sorted({t for p in live for t in p.targets})
            print(f"mutate: building {len(everything)} test programs in {runner.build_dir}", flush=True)
            if not runner.build(everything, runner.logs / "build.log"):
                raise PlantError(f"the scratch tree does not build without a plant: {runner.logs / 'build.log'}")
            if not args.no_baseline:
                runs = {}
                for p in live:
                    runs.setdefault((p.tests, p.filter), []).append(p)
                for i, ((regex, gtest_filter), group) in enumerate(runs.items()):
                    t0 = time.monotonic()
                    ok, failed = runner.ctest(regex, gtest_filter, runner.logs / f"baseline-{i}.log")
                    state = "pass" if ok else "FAIL: " + ", ".join(failed)
                    print(f"mutate: without plants, {regex}{' [' + gtest_filter + ']' if gtest_filter else ''}: "
                          f"{state} ({time.monotonic() - t0:.0f} s)", flush=True)
                    if not ok:
                        for p in group:
                            results[p.name] = ("UNSURE", "its entries fail without it: " + ", ".join(failed))
            for p in plants:
                if p.name in results:
                    continue
                t0 = time.monotonic()
                path = scratch / p.file
                original = path.read_text(encoding="utf-8")
                if original.count(p.find) != 1:
                    results[p.name] = ("BROKEN", f"its text occurs {original.count(p.find)} times in the scratch copy")
                    continue
                current = (path, original)
                path.write_text(original.replace(p.find, p.replace, 1), encoding="utf-8")
                log = runner.logs / f"{p.name}.log"
                if not runner.build(p.targets, runner.logs / f"{p.name}.build.log"):
                    results[p.name] = ("UNBUILT", f"the tree with it does not build: {runner.logs / (p.name + '.build.log')}")
                else:
                    ok, failed = runner.ctest(p.tests, p.filter, log)
                    if ok:
                        results[p.name] = ("PASSED", "every entry passed: " + ", ".join(e for e, _ in p.entries))
                    else:
                        results[p.name] = ("CAUGHT", ", ".join(failed) or f"failed (log: {log})")
                path.write_text(original, encoding="utf-8")
                current = None
                outcome, detail = results[p.name]
                print(f"{outcome:8} {p.name} ({time.monotonic() - t0:.0f} s): {detail}", flush=True)
    except KeyboardInterrupt:
        print("\nmutate: interrupted", file=sys.stderr)
        return 130
    except (PlantError, subprocess.CalledProcessError) as e:
        print(f"mutate: {e}", file=sys.stderr)
        return 2
    finally:
        # The scratch file goes back as it was, whatever ended the run.
        if current:
            current[0].write_text(current[1], encoding="utf-8")

    print(f"\nmutate: {len(plants)} plants in {time.monotonic() - started:.0f} s")
    for p in plants:
        outcome, detail = results[p.name]
        print(f"{outcome:8} {p.name}: {detail}")
    return 0 if all(results[p.name][0] == "CAUGHT" for p in plants) else 1


if __name__ == "__main__":
    sys.exit(main())
