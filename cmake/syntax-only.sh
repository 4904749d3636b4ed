#!/bin/bash
# Compiler launcher of the files compiled on their own (korvan_alone in cmake/BuildSpeed.cmake):
# runs the compile command syntax only, then creates its empty object file so that the build
# tool counts the step as done. The precompiled header they share (its output ends in .gch or
# .pch) is compiled as it is.
#
# --compiler=PATH (first argument): run PATH instead of the build's compiler (clang in a GCC
# build: its precompiled header also holds the template instantiations its headers need, which
# GCC makes again in every file). GCC's local shadow check becomes clang's -Wshadow, as in a
# clang build.
#
# The shared header may hold project headers besides the test framework's. A file uses it only
# when its own includes reach each of them anyway (directly, or through the headers it
# includes); otherwise the file is checked without it, so the header never supplies what a file
# forgot to include.
set -u
cc=""
case ${1-} in
  --compiler=*) cc=${1#--compiler=}; shift ;;
esac
[ -n "$cc" ] || cc=$1
shift
args=()
out=""
src=""
pch=""
prev=""
for a in "$@"; do
  case $a in
    -Wshadow=local) [ "$cc" = "${cc%clang*}" ] || a=-Wshadow ;;
  esac
  [ "$prev" = "-o" ] && out=$a
  [ "$prev" = "-c" ] && src=$a
  [ "$prev" = "-include" ] && pch=$a
  args+=("$a")
  prev=$a
done
case $out in
  *.gch | *.pch)
    case $cc in
      # The command includes the header being precompiled; clang would take the old
      # precompiled form beside it as a prefix of the new one, so that goes first.
      *clang*) rm -f "$out"; exec "$cc" "${args[@]}" -fpch-instantiate-templates ;;
      *) exec "$cc" "${args[@]}" ;;
    esac
    ;;
esac

# The project headers the shared header holds ('#include "/abs/path.h"' lines).
needs=()
if [ -n "$pch" ] && [ -f "$pch" ]; then
  while IFS= read -r line; do
    needs+=("$line")
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$pch")
fi
use_pch=1
if [ ${#needs[@]} -gt 0 ]; then
  # Direct includes first (cheap), resolved as the compiler does: beside the file, then along
  # the -I folders; the rest through the file's dependency list.
  dirs=("$(dirname "$src")")
  prev=""
  for a in "${args[@]}"; do
    case $a in
      -I) ;;
      -I*) dirs+=("${a#-I}") ;;
      *) [ "$prev" = "-I" ] && dirs+=("$a") ;;
    esac
    prev=$a
  done
  direct=()
  while IFS= read -r inc; do
    for d in "${dirs[@]}"; do
      if [ -f "$d/$inc" ]; then direct+=("$d/$inc"); break; fi
    done
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src")
  missing=()
  for h in "${needs[@]}"; do
    found=0
    for f in "${direct[@]}"; do
      if [ "$f" -ef "$h" ]; then found=1; break; fi
    done
    [ $found = 1 ] || missing+=("$h")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    plain=()
    skip=""
    for a in "${args[@]}"; do
      if [ -n "$skip" ]; then skip=""; continue; fi
      case $a in
        -include | -o | -MF | -MT | -MQ) skip=1; continue ;;
        -MD | -MMD | -Winvalid-pch) continue ;;
      esac
      plain+=("$a")
    done
    deps=$("$cc" "${plain[@]}" -M -MG 2>/dev/null | tr ' \\' '\n\n')
    for h in "${missing[@]}"; do
      found=0
      while IFS= read -r f; do
        case $f in *.h) [ "$f" -ef "$h" ] && { found=1; break; } ;; esac
      done <<<"$deps"
      [ $found = 1 ] || { use_pch=0; break; }
    done
  fi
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
"$cc" "${args[@]}" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
