#!/bin/sh
# Compiler launcher of the files compiled on their own (korvan_alone in cmake/BuildSpeed.cmake):
# runs the compile command syntax only, then creates its empty object file so that the build
# tool counts the step as done. The precompiled header they share (its output ends in .gch or
# .pch) is compiled as it is.
out=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
case $out in
  *.gch | *.pch) exec "$@" ;;
esac
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
