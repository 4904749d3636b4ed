#!/bin/bash
# Compiler launcher of the files compiled on their own (korvan_alone in cmake/BuildSpeed.cmake):
# runs the compile command syntax only, then creates its empty object file so that the build
# tool counts the step as done. The precompiled header they share (its output ends in .gch or
# .pch) is compiled as it is.
#
# --compiler=PATH (first argument): run PATH instead of the build's compiler, through
# cmake/clang-compile.sh (clang in a GCC build: its precompiled header also holds the template
# instantiations its headers need, which GCC makes again in every file).
# --preload=PATH (after --compiler, when given): the compiler runs with the library PATH preloaded
# (cmake/clang-compile.sh).
#
# The shared header may hold project headers besides the test framework's. A file uses it only
# when its own includes reach each of them anyway (directly, or through the headers it
# includes); otherwise the file is checked without it, so the header never supplies what a file
# forgot to include.
set -u
cc=""
preload=()
case ${1-} in
  --compiler=*) cc=${1#--compiler=}; shift ;;
esac
case ${1-} in
  --preload=*) preload=("$1"); shift ;;
esac
[ -n "$cc" ] || cc=$1
build_cc=$1
shift
run=("$(dirname "$0")/clang-compile.sh" "--compiler=$cc" ${preload[@]+"${preload[@]}"} "$build_cc")
args=()
out=""
src=""
pch=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  [ "$prev" = "-c" ] && src=$a
  [ "$prev" = "-include" ] && pch=$a
  args+=("$a")
  prev=$a
done
case $out in
  *.gch | *.pch) exec "${run[@]}" "${args[@]}" ;;
esac

# Whether the file's includes reach every project header the shared header holds (its
# '#include "/abs/path.h"' lines): one pass over the file and the headers its quoted includes
# name, each looked up as the compiler does (beside the including file, then along `search`; a
# name found nowhere is left out). Only what is sure counts: an include under #if, #ifdef or
# #ifndef is not followed, except inside a header's include guard (#ifndef X, then #define X,
# first in the file), and neither is the rest of a file whose conditionals do not pair up; block
# comments are skipped. Exits 0 when every header is reached.
reach='
function norm(p,  n, a, i, k, part, out) {
  if (p !~ /^\//) p = pwd "/" p
  n = split(p, a, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (a[i] == "" || a[i] == ".") continue
    if (a[i] == "..") { if (k > 0) k--; continue }
    part[++k] = a[i]
  }
  out = ""
  for (i = 1; i <= k; i++) out = out "/" part[i]
  return out
}
function found(path,  line, r) {
  r = (getline line < path)
  if (r < 0) return 0
  close(path)
  return 1
}
function follow(name, here,  i, path, key) {
  path = ""
  if (name ~ /^\//) { if (found(name)) path = name }
  else if (found(here "/" name)) path = here "/" name
  else for (i = 1; i <= nsearch && path == ""; i++)
    if (search_[i] != "" && found(search_[i] "/" name)) path = search_[i] "/" name
  if (path == "") return
  key = norm(path)
  if (key in seen) return
  seen[key] = 1
  queue[++nqueue] = path
  if (key in want) { delete want[key]; left-- }
}
function scan(file,  here, line, i, rest, kw, arg, lvl, guard, cond, code, gstate, gname) {
  here = file
  if (!sub(/\/[^\/]*$/, "", here)) here = "."
  comment = 0; lvl = 0; cond = 0; code = 0; gstate = 0
  while ((getline line < file) > 0) {
    if (comment) {
      if ((i = index(line, "*/")) == 0) continue
      line = substr(line, i + 2)
      comment = 0
    }
    while ((i = index(line, "/*")) > 0) {
      rest = substr(line, i + 2)
      if (index(rest, "*/") == 0) { line = substr(line, 1, i - 1); comment = 1; break }
      line = substr(line, 1, i - 1) " " substr(rest, index(rest, "*/") + 2)
    }
    if (line !~ /^[ \t]*#/) {
      if (line ~ /[^ \t]/ && line !~ /^[ \t]*\/\//) {
        code = 1
        if (gstate == 1) { gstate = 2; guard[1] = 0; cond++ }
      }
      continue
    }
    sub(/^[ \t]*#[ \t]*/, "", line)
    kw = line
    sub(/[^a-z_].*$/, "", kw)
    arg = substr(line, length(kw) + 1)
    sub(/^[ \t]+/, "", arg)
    if (gstate == 1) {
      gstate = 2
      if (kw == "define" && (arg == gname || index(arg, gname) == 1 && substr(arg, length(gname) + 1) ~ /^[ \t(\/]/)) continue
      guard[1] = 0; cond++
    }
    if (kw == "if" || kw == "ifdef" || kw == "ifndef") {
      lvl++
      guard[lvl] = 0
      if (kw == "ifndef" && !code && lvl == 1 && gstate == 0) {
        guard[lvl] = 1; gstate = 1; gname = arg; sub(/[^A-Za-z0-9_].*$/, "", gname)
      } else cond++
    } else if (kw ~ /^(elif|elifdef|elifndef|else)$/) {
      if (lvl == 0) break
      if (guard[lvl]) { guard[lvl] = 0; cond++ }
    } else if (kw == "endif") {
      if (lvl == 0) break
      if (!guard[lvl]) cond--
      lvl--
    } else if (kw == "include" && cond == 0 && match(arg, /^"[^"]*"/)) {
      follow(substr(arg, 2, RLENGTH - 2), here)
      if (left == 0) break
    }
    code = 1
  }
  close(file)
}
BEGIN {
  while ((getline line < pch) > 0)
    if (match(line, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/)) {
      sub(/^[^"]*"/, "", line)
      sub(/".*$/, "", line)
      if (!(norm(line) in want)) { want[norm(line)] = 1; left++ }
    }
  close(pch)
  nsearch = split(search, search_, "\n")
  seen[norm(src)] = 1
  queue[nqueue = 1] = src
  for (q = 1; q <= nqueue && left > 0; q++) scan(queue[q])
  exit (left > 0)
}'
use_pch=1
if [ -n "$pch" ] && [ -f "$pch" ]; then
  # The folders a quoted include is looked up in after the including file's own, in the
  # compiler's order: -iquote, then -I.
  quote=()
  dirs=()
  prev=""
  for a in "${args[@]}"; do
    case $prev in
      -iquote) quote+=("$a") ;;
      -I) dirs+=("$a") ;;
    esac
    case $a in
      -iquote?*) quote+=("${a#-iquote}") ;;
      -I?*) dirs+=("${a#-I}") ;;
    esac
    prev=$a
  done
  printf -v search '%s\n' ${quote[@]+"${quote[@]}"} ${dirs[@]+"${dirs[@]}"}
  awk -v src="$src" -v pch="$pch" -v search="$search" -v pwd="$PWD" "$reach" || use_pch=0
fi
if [ $use_pch = 0 ]; then
  # Without the shared header: drop "-include <it>" and the check that it was usable.
  kept=()
  skip=""
  for a in "${args[@]}"; do
    if [ -n "$skip" ]; then skip=""; continue; fi
    case $a in
      -include) skip=1; continue ;;
      -Winvalid-pch) continue ;;
    esac
    kept+=("$a")
  done
  args=("${kept[@]}")
fi
"${run[@]}" "${args[@]}" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
