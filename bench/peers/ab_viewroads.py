#!/usr/bin/env python3
"""The roads of bench_viewroads in this tree against older trees, alternated process by process on
one core:

    python3 bench/peers/ab_viewroads.py [--core N] [--runs 5] [--roads REGEX] [--sizes 2000,8000,...] TREE...

Each TREE is a checkout of an older commit (`git worktree add --detach ../ab-6630 66308345`; reused
when it exists). ab_build.py builds the tree's libraries there and this tree's
bench/bench_viewroads.cpp with the compile and link commands of the tree's bench_withdraw (which
links the same libraries) into ~/.cache/korvan-peers/ab/<tree>/; this tree's own bench_viewroads is
built by scripts/build.sh (KORVAN_DEV=1). Then, for each road and size, RUNS rounds: in each round
every build runs the road once in a fresh process pinned to the core (taskset), the builds in an
order drawn anew for the round. A process gives its first run and the median of its warm runs (up
to five, while its runs so far took under KORVAN_VIEWROADS_BUDGET seconds: 10 here); the table
gives, per build, the median over the rounds of both, CPU ms, and the ratio of this tree's to each
older tree's. With --built the older trees' programs are taken as an earlier run left them in
~/.cache/korvan-peers/ab/ (no build, so several checkouts can measure against one base at once).
A size runs for a build only when its run at the size before, grown as it grew from
the size before that (at least 4x), is expected within LIMIT seconds (60; so 128,000 runs only where
it takes under a minute), and a process running longer than TIMEOUT seconds (600) is stopped; both
show "n/a". A row says "slower" where this tree's median (first or warm) passes the first TREE's by
more than 1.2x. The last column is this tree's growth from the size before (linear is 4x).

The core is the least busy one over two seconds unless --core names one. The machine, its load, and
the cost of a fresh page (build-dev/bench/bench_analysis --fresh-page-cost, when built) come first.
"""
import argparse
import json
import os
import random
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def least_busy_core():
    def busy():
        cores = {}
        for line in open("/proc/stat"):
            m = re.match(r"cpu(\d+) (.*)", line)
            if m:
                v = [int(x) for x in m.group(2).split()]
                cores[int(m.group(1))] = (v[0] + v[1] + v[2] + v[5] + v[6], sum(v))
        return cores
    a = busy()
    time.sleep(2)
    b = busy()
    return min(a, key=lambda c: (b[c][0] - a[c][0]) / max(1, b[c][1] - a[c][1]))


def machine(core):
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"Machine: {model}, {os.cpu_count()} CPUs; every process pinned to CPU {core} (taskset); "
          f"load average {' '.join(open('/proc/loadavg').read().split()[:3])} at the start.")
    analysis = os.path.join(ROOT, "build-dev", "bench", "bench_analysis")
    if os.path.exists(analysis):
        cost = json.loads(subprocess.run(["taskset", "-c", str(core), analysis, "--fresh-page-cost"],
                                         capture_output=True, text=True, check=True).stdout)
        print(f"A fresh 4 KiB page costs {cost['us_per_page_cpu']:.1f} us of CPU "
              f"({cost['us_per_page_wall']:.1f} us of wall time).")


def build(trees, built=False):
    env = {**os.environ, "KORVAN_DEV": "1", "JOBS": os.environ.get("JOBS", "3")}
    subprocess.run(["scripts/build.sh", "bench_viewroads"], cwd=ROOT, env=env, check=True, stdout=sys.stderr)
    programs = {"this": os.path.join(ROOT, "build-dev", "bench", "bench_viewroads")}
    cache = os.path.expanduser("~/.cache/korvan-peers/ab")
    for tree in trees:
        name = subprocess.run(["git", "-C", tree, "rev-parse", "--short=8", "HEAD"], capture_output=True, text=True,
                              check=True).stdout.strip()
        program = os.path.join(cache, os.path.basename(os.path.abspath(tree)), "bench_viewroads")
        if built:
            if not os.path.exists(program):
                sys.exit(f"--built: {program} is not built; run once without --built")
            programs[name] = program
            continue
        out = subprocess.run([sys.executable, os.path.join(HERE, "ab_build.py"), tree,
                              os.path.join(ROOT, "bench", "bench_viewroads.cpp"),
                              os.path.join(cache, os.path.basename(os.path.abspath(tree))), "bench_withdraw"],
                             capture_output=True, text=True, check=True)
        sys.stderr.write(out.stderr[-2000:])
        programs[name] = out.stdout.strip().splitlines()[-1]
    return programs


def run(program, core, road, size, timeout):
    env = {**os.environ, "KORVAN_VIEWROADS_BUDGET": os.environ.get("KORVAN_VIEWROADS_BUDGET", "10")}
    try:
        p = subprocess.run(["taskset", "-c", str(core), program, f"--benchmark_filter=^{road}/{size}/",
                            "--benchmark_format=json"], capture_output=True, text=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return None
    try:
        b = json.loads(p.stdout)["benchmarks"][0]
    except (ValueError, KeyError, IndexError):
        return None
    if b.get("error_occurred"):
        print(f"  {road}/{size}: {program}: {b.get('error_message')}", file=sys.stderr)
        return None
    return b["first_ms"], b["warm_ms"], b["first_pages"], b["warm_pages"]


def figure(v, pages=False):
    if v is None:
        return "n/a"
    return f"{v:,.0f}" if pages or v >= 100 else f"{v:.1f}" if v >= 10 else f"{v:.2f}"


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("trees", nargs="*")
    a.add_argument("--core", type=int)
    a.add_argument("--runs", type=int, default=5)
    a.add_argument("--roads", default=".")
    a.add_argument("--sizes", default="2000,8000,32000,128000")
    a.add_argument("--limit", type=float, default=60)
    a.add_argument("--timeout", type=float, default=600)
    a.add_argument("--built", action="store_true",
                   help="run the older trees' programs as an earlier run built them, building none of them "
                        "(several checkouts measuring against one base at once)")
    args = a.parse_args()
    core = args.core if args.core is not None else least_busy_core()
    programs = build(args.trees, args.built)
    machine(core)
    names = list(programs)
    sizes = [int(s) for s in args.sizes.split(",")]
    listed = subprocess.run([programs["this"], "--benchmark_list_tests"], capture_output=True, text=True,
                            check=True).stdout.split()
    roads = []
    for test in listed:
        road, size = test.split("/")[:2]
        if re.search(args.roads, road) and (road, int(size)) not in roads:
            roads.append((road, int(size)))
    print(f"CPU ms, first run in a fresh process / median of its warm runs, each the median of {args.runs} "
          f"processes; {', '.join(names)} alternated. Ratios: this / each older tree (first, warm).\n")
    header = "| road | records | " + " | ".join(names) + " | " + " | ".join(f"this/{n}" for n in names[1:]) + \
             " | growth |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    seen = {}  # (name, road) -> [(size, first)]
    for road, size in roads:
        if size not in sizes and not road.startswith("1M"):
            continue
        wanted = []
        for n in names:
            past = seen.get((n, road), [])
            if past and past[-1][1] is None:
                continue
            if past:
                grown = max(4.0, past[-1][1] / past[-2][1]) if len(past) > 1 and past[-2][1] else 4.0
                if past[-1][1] * grown * size / past[-1][0] / 4 > args.limit * 1e3:
                    continue
            wanted.append(n)
        results = {n: [] for n in wanted}
        for r in range(args.runs):
            order = wanted[:]
            random.Random(f"{road} {size} {r}").shuffle(order)
            for n in order:
                results[n].append(run(programs[n], core, road, size, args.timeout))
        med = {}
        for n in names:
            got = [x for x in results.get(n, []) if x is not None]
            med[n] = tuple(statistics.median(x[i] for x in got) for i in range(4)) if got else None
            seen.setdefault((n, road), []).append((size, med[n][0] if med[n] else None))
        pages = road.startswith("1M")
        cells = []
        for n in names:
            m = med[n]
            cells.append("n/a" if m is None else f"{figure(m[0])} / {figure(m[1])}" +
                         (f" ({figure(m[2], True)} / {figure(m[3], True)} pages)" if pages else ""))
        ratios, slower = [], False
        for i, n in enumerate(names[1:]):
            t, o = med["this"], med[n]
            if t is None or o is None:
                ratios.append("n/a")
                continue
            ratios.append(f"{t[0] / o[0]:.2f}x / {t[1] / o[1]:.2f}x")
            slower |= i == 0 and (t[0] > 1.2 * o[0] or t[1] > 1.2 * o[1])
        past = seen[("this", road)]
        growth = f"{past[-1][1] / past[-2][1]:.1f}x" if len(past) > 1 and past[-1][1] and past[-2][1] else ""
        print(f"| {road} | {size:,} | " + " | ".join(cells) + " | " + " | ".join(ratios) + f" | {growth}" +
              (" slower" if slower else "") + " |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
