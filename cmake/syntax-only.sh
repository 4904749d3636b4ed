#!/bin/sh
# Compiler launcher of the files compiled on their own (korvan_alone in cmake/BuildSpeed.cmake):
# runs the compile command syntax only, then creates its empty object file so that the build
# tool counts the step as done.
out=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : >"$out"
