"""Runs the analysis steps of bench_analysis and of the peers (pandas, DuckDB and Polars, one
thread each), each step in a fresh process pinned to one core, prints the comparison table and
checks the project's grid groups and pivot cells against DuckDB's. Called by run.sh:
python3 compare.py [--check | --ab BASE_BENCH BASE_LABEL [--ab ...]] CORE BENCH PEERS_DIR DATA_FILE...

First the machine: its CPU, load and the cost of a fresh 4 KiB page. The table: CPU time of the
step's first run in its process and the median of five warm runs, and the fresh pages (minor page
faults) of each; ratios are project / peer (first / warm). With --ab, the project's steps of
older builds (each BASE_BENCH) and BENCH instead, alternated run by run, and no peers. Exit status 1 when
a check fails or a step fails."""
import csv
import json
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = ("pandas", "duckdb", "polars")
# Peers left out of a run (SKIP_PEERS="pandas polars": their columns read "–").
SKIP_PEERS = set(os.environ.get("SKIP_PEERS", "").split())
PEER_NAMES = {"pandas": "pandas", "duckdb": "DuckDB", "polars": "Polars"}

# Rows of the table: key, text, project benchmark, peer step, whether the peers' warm time is
# the comparison for both columns (the step repeats work the peer would run again), target
# (peer, peer step, largest ratio) where the step has one. A step that takes back what an earlier
# identical step kept says "(cache hit)".
STEPS = [
    ("read", "read and parse the CSV", "Read", "read", False, ("polars", "read", 1.0)),
    ("read_top", "the same with SELECT TOP n, n above the file's records", "ReadTopAll", "read", False,
     ("polars", "read", 1.0)),
    ("read_top100", "SELECT TOP 100 (the program's preview)", "ReadTop100", None, False, None),
    ("load", "read + load into a data controller (vs the peers' read)", "Load", "read", False, ("polars", "read", 1.3)),
    ("range", "range filter (amount between two values)", "RangeFilter", "range", False, ("duckdb", "range_count", 0.5)),
    ("like", "LIKE '%...%' filter", "LikeFilter", "like", False, None),
    ("group", "first grouping by two texts + group sum, to the first screen of rows", "Group", "group", False,
     ("duckdb", "group", 0.6)),
    ("regroup", "regroup by the same keys, to the first screen (cache hit)", "Regroup", "group", True,
     ("duckdb", "group", 0.3)),
    ("fsort", "float sort (the peers: the row ids in the amount's order)", "FloatSort", "fsort", False,
     ("duckdb", "fsort_rowid", 0.5)),
    ("gsort", "first float sort after the grouping, within the groups, to the first screen (the peers: the row ids "
     "in the order of category, subcategory, amount)", "GroupedFloatSort", "gsort", False, ("duckdb", "gsort", 0.5)),
    ("positions", "the row of every record of the expanded grouping, after the rows moved", "Positions", None, False,
     None),
    ("select_all", "every row of the expanded grouping selected", "SelectAll", None, False, None),
    ("selected_sort", "that float sort with every row selected (the selection follows its rows)", "SelectedSort",
     "gsort", False, None),
    ("selected_unsort", "that sort cleared with every row selected", "SelectedUnsort", None, False, None),
    ("selected_ungroup", "the grouping cleared with every row selected", "SelectedUngroup", None, False, None),
    ("tsort", "text sort", "TextSort", "tsort", False, None),
    ("round_gsort", "second round on one controller: the float sort after its grouping by two texts, to the first "
     "screen", "RoundFloatSort", None, False, None),
    ("round_ngroup", "second round: the grouping by an integer column, to the first screen", "RoundNumberGroup", None,
     False, None),
    ("round_tsort", "second round: the text sort after its groupings, to the first screen", "RoundTextSort", None,
     False, None),
    ("pivot", "pivot's first full calculation, unbound grid (3 row x 2 column levels, Sum, every total)",
     "PivotUnbound", "pivot", False, ("duckdb", "pivot", 0.6)),
    ("pivot_query", "the same from the open CSV query", "PivotQuery", "pivot", False, ("duckdb", "pivot", 0.6)),
    ("rebuild", "pivot rebuild after one record edited, every cell and total read", "PivotRebuild", "pivot", True,
     ("duckdb", "pivot", 0.6)),
    ("unchanged", "pivot after a data report with no value changed, to the first screen", "PivotUnchanged", "pivot",
     True, None),
    ("relayout", "pivot re-layout (a field moved), to the first screen (cache hit)", "PivotRelayout", "relayout", True,
     ("duckdb", "relayout", 0.4)),
]
MEMORY_TARGET = 2.0
# DuckDB's steps run beside another row's step, shown in that row's DuckDB cell: the range
# filter's count(*), and the float sort's row ids into a new temporary table of their own.
EXTRA_DUCKDB = {"range": ("range_count", "its count(*)"), "fsort": ("fsort_rowid", "its row ids into a new table")}
CHECK_STEPS = ("group", "pivot", "pivot_query")


# A step's process that runs longer than this (STEP_TIMEOUT seconds) is stopped and counts as
# failed: an older tree's step whose time grows with the square of the records.
STEP_TIMEOUT = float(os.environ.get("STEP_TIMEOUT", "900"))


def run(cmd, env=None):
    """Runs one step; answers its JSON, or None (and says why) when it failed."""
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, env={**os.environ, **(env or {})},
                           timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"stopped after {STEP_TIMEOUT:.0f} s: {' '.join(cmd)}", file=sys.stderr)
        return None
    if p.returncode != 0:
        print(f"failed ({p.returncode}): {' '.join(cmd)}\n{p.stderr[-2000:]}", file=sys.stderr)
        return None
    return json.loads(p.stdout)


class Size:
    """The runs of one data file."""

    def __init__(self, core, bench, peers, data, steps, work):
        self.core, self.bench, self.peers, self.data, self.steps = core, bench, peers, data, steps
        self.dump = tempfile.mkdtemp(dir=work)
        for d in ("project", "duckdb"):
            os.mkdir(f"{self.dump}/{d}")
        self.records = sum(1 for _ in open(data, "rb")) - 1
        self.project, self.peer = {}, {p: {} for p in PEERS}
        self.failed = False

    def pin(self):
        return ["taskset", "-c", str(self.core)]

    def run_project(self, name, bench=None):
        """The counters of one benchmark of `bench` (this size's by default); None when it failed
        or the program has no such benchmark (then it says so)."""
        out = run(self.pin() + [bench or self.bench, f"--benchmark_filter=^BM_{name}/", "--benchmark_format=json"],
                  {"KORVAN_ANALYSIS_CSV": self.data, "KORVAN_ANALYSIS_DUMP": f"{self.dump}/project"})
        b = out["benchmarks"][0] if out and out.get("benchmarks") else None
        if b is None or b.get("error_occurred"):
            print(f"{bench or self.bench} BM_{name}: {b.get('error_message') if b else 'no result'}", file=sys.stderr)
            self.failed = True
            return None
        return b

    def run_peer(self, peer, step, *extra):
        if peer == "pandas":
            cmd = ["env", "OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1", "/usr/bin/python3", f"{HERE}/peer_pandas.py"]
        else:
            cmd = ["env", "POLARS_MAX_THREADS=1", "node", f"{self.peers}/peer_{peer}.mjs"]
        out = run(self.pin() + cmd + [self.data, step, *extra])
        if out is None:
            self.failed = True
        return out

    def measure(self):
        keys = [s for s in STEPS if s[0] in self.steps]
        for key, _, name, _, _, _ in keys:
            print(f"  {self.records:,} records: project {key} ...", file=sys.stderr)
            self.project[key] = self.run_project(name)
        if "memory" in self.steps:
            print(f"  {self.records:,} records: project memory ...", file=sys.stderr)
            self.project["memory"] = self.run_project("Memory")
        peer_steps = sorted({s[3] for s in keys if s[3]} | ({"memory"} if "memory" in self.steps else set()))
        extra = [EXTRA_DUCKDB[k][0] for k in EXTRA_DUCKDB if k in self.steps]
        peer_steps += extra
        for peer in PEERS:
            for step in peer_steps:
                if (step in extra and peer != "duckdb") or peer in SKIP_PEERS:
                    continue
                print(f"  {self.records:,} records: {PEER_NAMES[peer]} {step} ...", file=sys.stderr)
                self.peer[peer][step] = self.run_peer(peer, step)

    def check(self):
        """Compares the dumps with DuckDB's; answers the lines to print and whether all held."""
        ours, theirs = f"{self.dump}/project", f"{self.dump}/duckdb"
        if self.run_peer("duckdb", "dump", theirs) is None:
            return ["checks: DuckDB's dump failed"], False
        lines, ok = [], True
        duck_groups = read_rows(f"{theirs}/groups.csv", 2)
        if "group" in self.steps and self.project.get("group"):
            bad = compare_lists(read_rows(f"{ours}/groups.csv", 2), duck_groups)
            ok &= not bad
            lines.append(f"grid groups (keys, order, sums) against DuckDB: {len(duck_groups):,} lines, " + (bad or "equal"))
        duck_pivot = dict(read_rows(f"{theirs}/pivot.csv", 5))
        for key, file in (("pivot", "pivot.csv"), ("pivot_query", "pivot_query.csv")):
            if key in self.steps and self.project.get(key):
                bad = compare_maps(dict(read_rows(f"{ours}/{file}", 5)), duck_pivot)
                ok &= not bad
                lines.append(f"pivot cells and every total ({key}) against DuckDB: {len(duck_pivot):,} cells, " + (bad or "equal"))
        for peer in ("pandas", "polars"):
            for step in ("pivot", "relayout"):
                a, b = self.peer[peer].get(step), self.peer["duckdb"].get(step)
                if a and b and a.get("cells") != b.get("cells"):
                    ok = False
                    lines.append(f"{PEER_NAMES[peer]}'s {step} made {a.get('cells')} cells, DuckDB's {b.get('cells')}")
        return lines, ok


def read_rows(path, keys):
    """Lines of keys and a sum: [(keys tuple, sum)]."""
    out = []
    with open(path, newline="") as f:
        for r in csv.reader(f):
            out.append((tuple(normal_key(k) for k in r[:keys]), float(r[keys])))
    return out


def normal_key(k):
    # Integral keys print as "2021" or "2021.0" depending on the writer.
    try:
        x = float(k)
        return str(int(x)) if x == int(x) else k
    except ValueError:
        return k


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-6)


def compare_lists(ours, theirs):
    if len(ours) != len(theirs):
        return f"DIFFER: {len(ours):,} lines against {len(theirs):,}"
    for i, ((k1, s1), (k2, s2)) in enumerate(zip(ours, theirs)):
        if k1 != k2:
            return f"DIFFER at line {i + 1}: keys {k1} against {k2}"
        if not close(s1, s2):
            return f"DIFFER at line {i + 1} {k1}: sum {s1!r} against {s2!r}"
    return ""


def compare_maps(ours, theirs):
    missing, extra = theirs.keys() - ours.keys(), ours.keys() - theirs.keys()
    if missing or extra:
        return f"DIFFER: {len(missing)} cells missing (e.g. {sorted(missing)[:2]}), {len(extra)} extra (e.g. {sorted(extra)[:2]})"
    bad = [k for k in theirs if not close(ours[k], theirs[k])]
    return f"DIFFER: {len(bad)} sums, e.g. {bad[0]}: {ours[bad[0]]!r} against {theirs[bad[0]]!r}" if bad else ""


def fmt(x, digits=2):
    return "–" if x is None else f"{x:.{digits}f}" if x < 100 else f"{x:.0f}"


def pair(a, b, digits=2):
    return f"{fmt(a, digits)} / {fmt(b, digits)}"


def pages(m):
    """A step's fresh pages, first / warm."""
    if not m or m.get("first_faults") is None:
        return "–"
    return f"{int(m['first_faults']):,} / {int(m['warm_faults']):,}"


def ratios(ours, theirs, warm_only):
    if not ours or not theirs:
        return None, None
    first = theirs["warm_ms"] if warm_only else theirs["first_ms"]
    return ours["first_ms"] / first, ours["warm_ms"] / theirs["warm_ms"]


def table(size):
    """The table of one size, as markdown lines."""
    lines = [f"### {size.records:,} records ({os.path.getsize(size.data) / 1e6:.0f} MB)", "",
             "CPU time in ms and fresh pages (minor page faults), first run in a fresh process / median of 5 warm runs; "
             "ratios project / peer.", "",
             "| step | project ms | project fresh pages | vs pandas | vs DuckDB, 1 thread | vs Polars, 1 thread | target |",
             "|---|---|---|---|---|---|---|"]
    for key, text, _, peer_step, warm_only, target in STEPS:
        if key not in size.steps:
            continue
        ours = size.project.get(key)
        cells = [text, pair(ours["first_ms"], ours["warm_ms"], 1) if ours else "failed", pages(ours)]
        for peer in PEERS:
            if peer_step is None:
                cells.append("")
                continue
            cell = pair(*ratios(ours, size.peer[peer].get(peer_step), warm_only))
            if key in EXTRA_DUCKDB and peer == "duckdb":
                step, what = EXTRA_DUCKDB[key]
                cell += f" ({what}: {pair(*ratios(ours, size.peer[peer].get(step), False))})"
            cells.append(cell)
        if target:
            peer, step, limit = target
            r = ratios(ours, size.peer[peer].get(step), warm_only)
            held = r[0] is not None and max(r) <= limit
            what = {"range_count": "count(*)", "fsort_rowid": "row ids into a new table"}.get(step, "")
            cells.append(f"≤ {limit}x {PEER_NAMES[peer]} {what}".rstrip() + (": held" if held else ": **NOT held**"))
        else:
            cells.append("")
        lines.append("| " + " | ".join(cells) + " |")
    if "memory" in size.steps:
        ours = size.project.get("memory")
        cells = ["peak memory after read + load, x the file size (the peers: after their read)",
                 fmt(ours["x_file"]) if ours else "failed", ""]
        for peer in PEERS:
            m = size.peer[peer].get("memory")
            cells.append(f"{fmt(m['x_file'])} (ratio {fmt(ours['x_file'] / m['x_file'])})" if m and ours else "–")
        held = ours is not None and ours["x_file"] <= MEMORY_TARGET
        cells.append(f"≤ {MEMORY_TARGET}x the file" + (": held" if held else ": **NOT held**"))
        lines.append("| " + " | ".join(cells) + " |")
    lines += ["", "The peers' own CPU times in ms and fresh pages (first / warm; every step in its own process, "
                  "counted around the step):", "",
              "| step | pandas | DuckDB | Polars |", "|---|---|---|---|"]
    for step in sorted({s[3] for s in STEPS if s[0] in size.steps and s[3]}, key=[s[3] for s in STEPS].index) + \
            [EXTRA_DUCKDB[k][0] for k in EXTRA_DUCKDB if k in size.steps]:
        cells = [step]
        for peer in PEERS:
            m = size.peer[peer].get(step)
            cells.append(f"{pair(m['first_ms'], m['warm_ms'], 1)} ms, {pages(m)} pages" if m else "–")
        lines.append("| " + " | ".join(cells) + " |")
    threads = (size.peer["polars"].get("group") or size.peer["polars"].get("read") or {}).get("threads")
    if threads:
        lines += ["", "Polars' threads during its group-by: " + ", ".join(f"{n} {k}" for k, n in sorted(threads.items()))]
    return lines


def machine():
    """The CPU's model and its CPUs, cores and threads per core, from lscpu."""
    info = {}
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        key, _, value = line.partition(":")
        info[key.strip()] = value.strip()
    cores = int(info.get("Core(s) per socket", 0) or 0) * int(info.get("Socket(s)", 0) or 0)
    return (f"{info.get('Model name', '?')}, {info.get('CPU(s)', '?')} CPUs ({cores} cores, "
            f"{info.get('Thread(s) per core', '?')} thread(s) per core)")


def loadavg():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def huge_pages():
    """The transparent huge pages' mode: always, madvise or never."""
    try:
        text = open("/sys/kernel/mm/transparent_hugepage/enabled").read()
    except OSError:
        return "unknown"
    return text[text.find("[") + 1:text.find("]")] if "[" in text else text.strip()


def fresh_page_cost(core, bench):
    """What a fresh 4 KiB page costs on the core, measured by bench_analysis."""
    m = run(["taskset", "-c", str(core), bench, "--fresh-page-cost"])
    return f"{m['us_per_page_cpu']:.1f} us of CPU ({m['us_per_page_wall']:.1f} us of wall time)" if m else "not measured"


def start_lines(core, bench):
    """The machine, its load and its cost of a fresh page, printed before the steps run."""
    print(f"Machine: {machine()}; every process pinned to CPU {core} (taskset); load average {loadavg()} at the start.")
    print(f"A fresh 4 KiB page (a new mapping's page written once, the median of five passes over 64 MB; transparent "
          f"huge pages: {huge_pages()}) costs {fresh_page_cost(core, bench)} at the start.", flush=True)


def end_line(core, bench):
    return f"At the end: load average {loadavg()}; a fresh page costs {fresh_page_cost(core, bench)}."


def median_of(runs, key):
    v = sorted(r[key] for r in runs if key in r)
    return v[len(v) // 2] if v else None


def ab(bases, core, bench, peers, files, steps):
    """The project's steps of several builds (`bases`: (program, label) of each older tree, then
    this one), each step AB_RUNS times (3) per build in fresh processes, the builds alternated
    in an order drawn anew for each run; the medians of the runs' first and warm figures. A
    step is slower when a median of this build passes an older one's by more than AB_TOLERANCE
    (0.05)."""
    runs = int(os.environ.get("AB_RUNS", "3"))
    tolerance = float(os.environ.get("AB_TOLERANCE", "0.05"))
    head_label = os.environ.get("AB_LABEL", "this tree")
    programs = [(b, label) for b, label in bases] + [(bench, head_label)]
    keys = [(k, text.replace(" (vs the peers' read)", ""), name) for k, text, name, _, _, _ in STEPS if k in steps]
    if "memory" in steps:
        keys.append(("memory", "peak memory after read + load, x the file size", "Memory"))
    out, ok, worse = [], True, []
    work = tempfile.TemporaryDirectory(prefix="korvan-ab-")
    labels = [label for _, label in programs]
    for data in files:
        s = Size(core, bench, peers, data, steps, work.name)
        out += [f"### {s.records:,} records ({os.path.getsize(data) / 1e6:.0f} MB)", "",
                f"CPU time in ms and fresh pages (minor page faults), first run in a fresh process / median of 5 warm "
                f"runs, each the median of {runs} processes; {', '.join(labels)} alternated in a new order each run; ratios "
                f"{head_label} / each older tree.", "",
                "| step | " + " | ".join(f"{l} ms" for l in labels) + " | " +
                " | ".join(f"ratio to {l}" for l in labels[:-1]) + " | " +
                " | ".join(f"{l} fresh pages" for l in labels) + " | no slower, no more pages |",
                "|---" * (3 * len(labels)) + "|---|"]
        for key, text, name in keys:
            got = [[] for _ in programs]
            # A new order each run, drawn (with a fixed seed) so that no tree always follows the
            # same one: a process's first run can depend on the memory the one before it left
            # (whether the kernel has free large pages at hand).
            shuffle = random.Random(f"{key} {s.records}")
            for i in range(runs):
                order = list(range(len(programs)))
                shuffle.shuffle(order)
                for k in order:
                    print(f"  {s.records:,} records: {labels[k]} {key} ({i + 1}/{runs}) ...", file=sys.stderr)
                    m = s.run_project(name, programs[k][0])
                    if m:
                        got[k].append(m)
            head = got[-1]
            if not head:
                ok = False
            if key == "memory":
                x = [median_of(g, "x_file") for g in got]
                h = x[-1]
                bad = [labels[k] for k in range(len(bases)) if x[k] is not None and h is not None and h > x[k] * (1 + tolerance)]
                verdict = "n/a" if h is None else ("**more memory** than " + ", ".join(bad) if bad else "held")
                if bad:
                    worse.append(f"{key} at {s.records:,}")
                out.append(f"| {text} | " + " | ".join(fmt(v) for v in x) + " | " +
                           " | ".join(fmt(h / v) if h and v else "–" for v in x[:-1]) + " | " +
                           " | ".join("" for _ in x) + f" | {verdict} |")
                continue
            # A program from before a step or its counters has no figures for it.
            figures = []
            for g in got:
                g = [m for m in g if "first_ms" in m]
                figures.append([median_of(g, k) for k in ("first_ms", "warm_ms", "first_faults", "warm_faults")]
                               if g else None)
            h = figures[-1]
            times = [pair(f[0], f[1], 1) if f else "n/a" for f in figures]
            ratio_cells, page_cells, verdicts = [], [], []
            for k in range(len(bases)):
                b = figures[k]
                if b is None or h is None:
                    ratio_cells.append("–")
                    continue
                ratio_cells.append(pair(h[0] / b[0], h[1] / b[1]))
                slower = h[0] > b[0] * (1 + tolerance) or h[1] > b[1] * (1 + tolerance)
                more = h[2] > b[2] * (1 + tolerance) + 16 or h[3] > b[3] * (1 + tolerance) + 16
                what = " and ".join(w for w, bad in (("**slower**", slower), ("**more fresh pages**", more)) if bad)
                if what:
                    verdicts.append(f"{what} than {labels[k]}")
            for f in figures:
                page_cells.append(pages(dict(first_faults=f[2], warm_faults=f[3])) if f else "n/a")
            if h is None:
                verdict = "failed"
            else:
                verdict = "; ".join(verdicts) or "held"
            if verdicts:
                worse.append(f"{key} at {s.records:,}")
            out.append(f"| {text} | " + " | ".join(times + ratio_cells + page_cells) + f" | {verdict} |")
        out.append("")
    print("\n".join(out))
    print(end_line(core, bench))
    print("Slower or with more fresh pages: " + (", ".join(worse) if worse else "none") +
          f" (tolerance {tolerance:.0%}, and 16 pages; n/a: a tree without the step, or one stopped after "
          f"{STEP_TIMEOUT:.0f} s).")
    return 0 if ok else 1


def main(argv):
    bases = []
    while argv[0] == "--ab":
        bases.append((argv[1], argv[2]))
        argv = argv[3:]
    check_only = argv[0] == "--check"
    if check_only:
        argv = argv[1:]
    core, bench, peers, files = argv[0], argv[1], argv[2], argv[3:]
    steps = os.environ.get("STEPS", "").split() or [s[0] for s in STEPS] + ["memory"]
    if check_only:
        steps = list(CHECK_STEPS)
    start_lines(core, bench)
    print()
    if bases:
        return ab(bases, core, bench, peers, files, steps)
    ok, out = True, []
    work = tempfile.TemporaryDirectory(prefix="korvan-peers-")
    for data in files:
        s = Size(core, bench, peers, data, steps, work.name)
        if check_only:
            for key, _, name, _, _, _ in STEPS:
                if key in steps:
                    print(f"  {s.records:,} records: project {key} ...", file=sys.stderr)
                    s.project[key] = s.run_project(name)
        else:
            s.measure()
        lines, held = s.check() if any(k in steps for k in CHECK_STEPS) else (["none: no checked step ran"], True)
        ok &= held and not s.failed
        if not check_only:
            out += table(s) + [""]
        out += [f"Checks at {s.records:,} records:"] + [f"- {l}" for l in lines] + [""]
    print("\n".join(out))
    print(end_line(core, bench))
    if not ok:
        print("A check or a step FAILED.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
