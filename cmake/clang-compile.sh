#!/bin/bash
# Compiler launcher that runs another compiler with the build compiler's arguments:
#   clang-compile.sh --compiler=PATH [--preload=LIBRARY] <build compiler> <arguments...>
# Used for the benchmarks of a GCC quick build (bench/CMakeLists.txt), so that their groups
# share clang's precompiled headers, which load lazily (GCC's load about as slowly as their
# headers parse), and by cmake/syntax-only.sh for the checks of test files alone and for GCC's
# check of the test files (korvan_gcc_check). When PATH is clang: GCC's local
# shadow check becomes clang's -Wshadow, as in a clang build, GCC's collector settings go, and a
# precompiled header keeps the template instantiations its headers need, made once rather than
# in every file. When PATH is GCC and the build's compiler clang: clang's -Wshadow becomes GCC's
# local one, as in a GCC build, the sanitizer options go (they change no warning), GCC is told,
# as a GCC build tells it, that a unity unit's files may keep their own names in classes, and
# its collector runs less often; its warnings are errors where the build's are (-Werror among
# the build's flags). Another PATH runs with the arguments as they are.
# --preload=LIBRARY: PATH runs with LIBRARY preloaded (cmake/gcc-huge-pages.c for GCC).
set -u
cc=${1#--compiler=}
shift
case ${1-} in
  --preload=*) export LD_PRELOAD=${1#--preload=}${LD_PRELOAD:+:$LD_PRELOAD}; shift ;;
esac
build_cc=$1
shift
clang=0
gcc=0
case $cc in
  *clang*) clang=1 ;;
  *) case $build_cc in *clang*) gcc=1 ;; esac ;;
esac
args=()
out=""
prev=""
for a in "$@"; do
  case $a in
    -Wshadow=local) [ $clang = 0 ] || a=-Wshadow ;;
    -Wshadow) [ $gcc = 0 ] || a=-Wshadow=local ;;
    -fsanitize* | -fno-sanitize*) [ $gcc = 0 ] || continue ;;
    --param=ggc-*) [ $clang = 0 ] || continue ;;   # GCC's collector settings (a GCC quick build's)
  esac
  [ "$prev" = "-o" ] && out=$a
  args+=("$a")
  prev=$a
done
# GCC's collector waits until its heap passes 1 GB (a test directory's unit takes 600 to 900 MB):
# a tenth to a seventh less CPU time, the same warnings.
[ $gcc = 0 ] || args+=(-Wno-subobject-linkage --param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
if [ $clang = 1 ]; then
  case $out in
    # The command includes the header being precompiled; clang would take the old precompiled
    # form beside it as a prefix of the new one, so that goes first.
    *.gch | *.pch) rm -f "$out"; exec "$cc" "${args[@]}" -fpch-instantiate-templates ;;
  esac
fi
exec "$cc" "${args[@]}"
