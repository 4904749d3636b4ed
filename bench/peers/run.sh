#!/usr/bin/env bash
# Compares the analysis steps of bench_analysis with pandas, DuckDB and Polars (one thread each)
# on one data file per size, every step in a fresh process pinned to one core, and checks that
# the grid's groups and the pivot's cells equal DuckDB's:
#   bench/peers/run.sh [--check | --ab BASE_TREE [--ab BASE_TREE ...]] [core] [records...]
# It prints the machine's cost of a fresh page first, and every step's fresh pages (minor page
# faults) beside its CPU time. Core 2 and 1,000,000 and 10,000,000 records by default; --check
# runs only the checks (at 100,000, 1,000,000 and 10,000,000 records by default). STEPS="group
# pivot" runs only those rows (keys in compare.py; "memory" for the memory row); SKIP_PEERS="pandas
# polars" leaves those peers out. Exits non-zero when a check fails.
# --ab BASE_TREE: an A/B of this tree's steps against older checkouts instead of the peers
# (e.g. `git worktree add ../ab-e09 e09ddc2`; --ab once per tree): ab_build.py builds each tree
# and this tree's bench_analysis.cpp against its libraries, then each step runs AB_RUNS times
# (3) per tree in fresh processes, the trees alternated, and one table compares them.
# Needs a developer's build in build-dev/ (`KORVAN_DEV=1 JOBS=3 scripts/build.sh bench_analysis`;
# or $BUILD_DIR), whose benchmark code is optimised, Debian's python3-pandas and node; DuckDB's
# and Polars' node packages are installed once into $KORVAN_PEERS_DIR (default
# ~/.cache/korvan-peers), where the data files are kept too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
build="${BUILD_DIR:-$root/build-dev}"
bench="$build/bench/bench_analysis"
check=()
base_trees=()
if [ "${1:-}" = --check ]; then
  check=(--check)
  shift
fi
while [ "${1:-}" = --ab ]; do
  base_trees+=("$(cd "${2:?--ab needs the older tree}" && pwd)")
  shift 2
done
core="${1:-2}"
[ $# -gt 0 ] && shift
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
  if [ ${#check[@]} -gt 0 ]; then sizes=(100000 1000000 10000000); else sizes=(1000000 10000000); fi
fi
peers="${KORVAN_PEERS_DIR:-$HOME/.cache/korvan-peers}"
py=/usr/bin/python3

[ -x "$bench" ] || { echo "$bench is missing: KORVAN_DEV=1 JOBS=3 scripts/build.sh bench_analysis" >&2; exit 1; }
data_file() {
  # The name carries the generator's version: a change of the file's shape makes new files.
  local f="$peers/data/sales-v1-$1.csv"
  if [ ! -s "$f" ]; then
    echo "writing $f ..." >&2
    mkdir -p "$peers/data"
    "$bench" --write-csv="$f.tmp" --records="$1" && mv "$f.tmp" "$f"
  fi
  echo "$f"
}
files=()
for n in "${sizes[@]}"; do files+=("$(data_file "$n")"); done
if [ ${#base_trees[@]} -gt 0 ]; then
  ab=()
  for tree in "${base_trees[@]}"; do
    base_bench="$($py "$here/ab_build.py" "$tree" "$root/bench/bench_analysis.cpp" "$peers/ab/$(basename "$tree")")"
    ab+=(--ab "$base_bench" "$(git -C "$tree" rev-parse --short HEAD)")
  done
  head_label="$(git -C "$root" rev-parse --short HEAD)"
  [ -z "$(git -C "$root" status --porcelain)" ] || head_label="$head_label with changes"
  AB_LABEL="$head_label" exec $py "$here/compare.py" "${ab[@]}" "$core" "$bench" "$peers" "${files[@]}"
fi
$py -c "import pandas" 2>/dev/null || { echo "python3-pandas is missing: apt-get install python3-pandas" >&2; exit 1; }
# The native part of Polars is named explicitly: npm leaves the optional package out on this node.
packages=(@duckdb/node-api@1.5.6-r.1 nodejs-polars@0.25.2 nodejs-polars-linux-x64-gnu@0.25.2)
if [ ! -d "$peers/node_modules/@duckdb/node-api" ] || [ ! -d "$peers/node_modules/nodejs-polars-linux-x64-gnu" ]; then
  mkdir -p "$peers"
  (cd "$peers" && npm install --no-audit --no-fund --silent -E "${packages[@]}" >/dev/null)
fi
# Node finds the packages beside the scripts.
cp "$here"/common.mjs "$here"/peer_duckdb.mjs "$here"/peer_polars.mjs "$peers/"

exec $py "$here/compare.py" "${check[@]}" "$core" "$bench" "$peers" "${files[@]}"
