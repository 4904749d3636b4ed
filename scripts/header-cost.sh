#!/usr/bin/env bash
# Lists the public headers with the CPU time (user + system seconds) of a syntax-only compile of
# each alone, heaviest first: what a program pays for including one.
#   scripts/header-cost.sh [--ref DIR] [--top N] [header...]
#   --ref DIR  also times gridviews/cxGridDBTableView.h of another tree (an older checkout) in
#              the same run, first and last, and prints each header's cost against that time
#   --top N    prints only the N heaviest
#   header...  times these (paths from the top of the tree) instead of every public header
#   JOBS=n     headers timed side by side (default 1; more is quicker but noisier)
#   RUNS=n     compiles of each header, the quickest counts (default 3: a virtual machine's
#              single runs vary by a fifth)
# Public headers are those the package installs: a library folder's own *.h but *Internal.h.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
ref=""
top=0
while [ $# -gt 0 ]; do
  case $1 in
    --ref) ref=$(cd "$2" && pwd); shift 2 ;;
    --top) top=$2; shift 2 ;;
    *) break ;;
  esac
done
flags=$(pkg-config --cflags freetype2 fontconfig pixman-1 sdl2)
cost() {  # cost <tree> <header>: prints the seconds, the least of RUNS compiles
  local t i
  t=$(mktemp)
  for ((i = 0; i < ${RUNS:-3}; i++)); do
    (cd "$1" && /usr/bin/time -f "%U %S" -a -o "$t" \
      g++ -std=c++20 -fsyntax-only -I. -Iplatform $flags -x c++ "$2" >/dev/null 2>&1) || true
  done
  awk '{ s = $1 + $2; if (NR == 1 || s < m) m = s } END { printf "%.2f", m }' "$t"
  rm -f "$t"
}
export -f cost
export flags
if [ $# -gt 0 ]; then
  headers=("$@")
else
  headers=()
  for d in data docking editors editors-extra export foundation grid gridviews korvan \
           pagecontrol pivotgrid platform/backend platform/db platform/gdi platform/rtl \
           platform/user platform/vcl; do
    for h in "$d"/*.h; do
      case $h in *Internal.h) continue ;; esac
      headers+=("$h")
    done
  done
fi
base=""
[ -z "$ref" ] || base=$(cost "$ref" gridviews/cxGridDBTableView.h)
table=$(printf '%s\n' "${headers[@]}" |
  xargs -P "${JOBS:-1}" -I{} bash -c 'printf "%s %s\n" "$(cost "$0" {})" {}' "$root" |
  sort -rn)
if [ -n "$ref" ]; then
  # The reference again after the list, since the machine's load may have changed meanwhile.
  again=$(cost "$ref" gridviews/cxGridDBTableView.h)
  base=$(awk -v a="$base" -v b="$again" 'BEGIN { printf "%.2f", (a + b) / 2 }')
  echo "reference: $ref gridviews/cxGridDBTableView.h $base s (mean of first and last)"
  table=$(awk -v b="$base" '{ printf "%s %.2f %s\n", $1, $1 / b, $2 }' <<<"$table")
fi
[ "$top" -gt 0 ] && table=$(head -n "$top" <<<"$table")
echo "$table"
