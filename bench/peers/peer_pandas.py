"""One analysis step with pandas on one core, in a fresh process: python3 peer_pandas.py DATA
STEP. Prints one JSON object: CPU time of the process and the fresh pages it touched (minor page
faults), the first run and the median of five warm runs (or, for "memory", the peak resident
memory of the read less the memory before it, against the file's size)."""
import json
import os
import resource
import statistics
import sys
import time

import pandas as pd

WARM_RUNS = 5


def minor_faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


def measure(step):
    times, faults, result = [], [], None
    for _ in range(WARM_RUNS + 1):
        f0, t0 = minor_faults(), time.process_time()
        result = step()
        times.append((time.process_time() - t0) * 1e3)
        faults.append(minor_faults() - f0)
    warm = times[1:]
    return {"first_ms": times[0], "warm_ms": statistics.median(warm), "min_ms": min(warm), "max_ms": max(warm),
            "first_faults": faults[0], "warm_faults": statistics.median(faults[1:])}, result


def status_bytes(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
    return 0


def pivot(df, rows):
    """The pivot's cells: the finest cells from the records, every total from those cells."""
    d = df.date.dt
    keyed = pd.DataFrame({"category": df.category, "year": d.year, "quarter": d.quarter, "band": df.qty // 100,
                          "weekday": (d.dayofweek + 1) % 7 + 1, "amount": df.amount})
    columns = ["band", "weekday"]
    finest = keyed.groupby(rows + columns, sort=False).amount.sum().reset_index()
    cells = 0
    for r in range(len(rows) + 1):
        for c in range(len(columns) + 1):
            by = rows[:r] + columns[:c]
            cells += len(finest.groupby(by, sort=False).amount.sum()) if by else 1
    return cells


def main(path, step):
    read = lambda: pd.read_csv(path, parse_dates=["date"])
    if step == "memory":
        before = status_bytes("VmRSS")
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")  # resets the peak to the current amount
        read()
        peak, size = status_bytes("VmHWM") - before, os.path.getsize(path)
        print(json.dumps({"peak_MB": peak / 1e6, "file_MB": size / 1e6, "x_file": peak / size}))
        return
    if step == "read":
        print(json.dumps(measure(read)[0]))
        return
    df = read()
    steps = {
        "range": lambda: df[(df.amount >= 1000) & (df.amount <= 2000)],
        "like": lambda: df[df.subcategory.str.contains("Gold", regex=False)],
        "group": lambda: df.groupby(["category", "subcategory"], sort=True).amount.sum(),
        # The sorts give the records' order (their row numbers), as a grid's sort gives its list.
        "fsort": lambda: df.amount.argsort(kind="stable"),
        "gsort": lambda: df[["category", "subcategory", "amount"]].sort_values(
            ["category", "subcategory", "amount"], kind="stable").index,
        "tsort": lambda: df.sort_values("subcategory"),
        "pivot": lambda: pivot(df, ["category", "year", "quarter"]),
        "relayout": lambda: pivot(df, ["year", "category", "quarter"]),
    }
    out, result = measure(steps[step])
    if step in ("pivot", "relayout"):
        out["cells"] = result
    print(json.dumps(out))


if __name__ == "__main__":
    main(*sys.argv[1:])
