#!/bin/bash
# Compiler launcher that runs another compiler with the build compiler's arguments:
#   clang-compile.sh --compiler=PATH <build compiler> <arguments...>
# Used for the benchmarks of a GCC quick build (bench/CMakeLists.txt), so that their groups
# share clang's precompiled headers, which load lazily (GCC's load about as slowly as their
# headers parse), and by cmake/syntax-only.sh for the checks of test files alone. When PATH is
# clang: GCC's local shadow check becomes clang's -Wshadow, as in a clang build, and a
# precompiled header keeps the template instantiations its headers need, made once rather than
# in every file. Another PATH runs with the arguments as they are.
set -u
cc=${1#--compiler=}
shift 2
clang=0
case $cc in *clang*) clang=1 ;; esac
args=()
out=""
prev=""
for a in "$@"; do
  case $a in
    -Wshadow=local) [ $clang = 0 ] || a=-Wshadow ;;
  esac
  [ "$prev" = "-o" ] && out=$a
  args+=("$a")
  prev=$a
done
if [ $clang = 1 ]; then
  case $out in
    # The command includes the header being precompiled; clang would take the old precompiled
    # form beside it as a prefix of the new one, so that goes first.
    *.gch | *.pch) rm -f "$out"; exec "$cc" "${args[@]}" -fpch-instantiate-templates ;;
  esac
fi
exec "$cc" "${args[@]}"
