#!/bin/bash
# Compiler launcher of the benchmarks in a GCC quick build (bench/CMakeLists.txt): runs clang
# (--compiler=PATH, first argument) with the build compiler's arguments instead of the build
# compiler (the next argument), so that the benchmarks' groups share clang's precompiled
# headers, which load lazily; GCC's load about as slowly as their headers parse. GCC's local
# shadow check becomes clang's -Wshadow, as in a clang build.
set -u
cc=${1#--compiler=}
shift 2
args=()
out=""
prev=""
for a in "$@"; do
  case $a in
    -Wshadow=local) a=-Wshadow ;;
  esac
  [ "$prev" = "-o" ] && out=$a
  args+=("$a")
  prev=$a
done
case $out in
  # The command includes the header being precompiled; clang would take the old precompiled
  # form beside it as a prefix of the new one, so that goes first. The header keeps the
  # template instantiations its headers need, made once rather than in every benchmark.
  *.gch | *.pch) rm -f "$out"; exec "$cc" "${args[@]}" -fpch-instantiate-templates ;;
esac
exec "$cc" "${args[@]}"
