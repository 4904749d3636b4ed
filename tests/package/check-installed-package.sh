#!/usr/bin/env bash
# Installs the package of a build into a fresh prefix and checks it as a program of its own uses
# it, against the installed tree only:
# - the archive defines no strong symbol twice (a unit compiled into two libraries): with the
#   system's default linker that stops a program's link, whatever the order of its references;
# - the example program (examples/) and a small program for each part (grid views, pivot grid,
#   export, docking, editors: tests/package/consumers/, linked there as one program whose
#   argument names the part) are built with find_package(Korvan), both directories in one
#   configured project (tests/package/find-package/), and linked by GNU ld, or by the linker
#   --find-package-linker names; each part runs with SDL's dummy video driver or the headless
#   backend (no display needed);
# - the same programs compile with the flags of korvan.pc as README gives them, one file a
#   program; the docking program links with its libraries by GNU ld, always (the order of
#   README's line is what GNU ld resolves an archive by), and runs. It pulls in every member of
#   the archive (the check says so), and the package is one archive with every system library
#   after it, so it resolves all that any part's program or the example could: they are not
#   linked a second time (a sanitized link by GNU ld takes about 12 CPU-seconds and 900 MB; each
#   program that starts the components takes all members but one or all);
# - every installed header compiles followed by <X11/Xlib.h>, in the order README gives;
# - README.md, docs/ARCHITECTURE.md and the READMEs they link to are installed in share/doc/korvan
#   as the tree has them, and every relative link of an installed document reaches a file there.
#   check-installed-package.sh <build dir> <C++ compiler> [--find-package-linker=NAME] [link flags...]
# --find-package-linker=lld: the find_package programs link by lld (-fuse-ld=lld), the checked
# build's own linker (about a sixth of GNU ld's time on its sanitized archive); scripts/gcc-check.sh
# links them by GNU ld, on the archive a user installs.
# Link flags: what a program linking the build's archive needs besides (the sanitizer flags of a
# sanitized build).
set -euo pipefail
build=$(cd "$1" && pwd)
cxx=$2
shift 2
find_package_linker=bfd
case ${1:-} in
  --find-package-linker=*)
    find_package_linker=${1#*=}
    shift
    ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/package-check
prefix=$work/prefix
jobs=${JOBS:-2}
rm -rf "$work"
mkdir -p "$work"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
# The installed package names no file of the source or build tree.
if grep -rlF "$root" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  echo "the installed package configuration names the source or build tree" >&2
  exit 1
fi

# The documents come along, as the tree has them, and every relative link in them reaches an
# installed file.
docs=$prefix/share/doc/korvan
for doc in README.md docs/ARCHITECTURE.md; do
  if ! cmp -s "$root/$doc" "$docs/$doc"; then
    echo "the package does not install $doc as share/doc/korvan/$doc" >&2
    exit 1
  fi
done
broken=$(cd "$docs" && find . -name '*.md' | while read -r doc; do
  { grep -o '\]([^)#]*' "$doc" || true; } | sed 's/^](//' | { grep -v -e '^[a-z]*:' -e '^$' || true; } |
    while read -r link; do
      [ -e "$(dirname "$doc")/$link" ] || echo "${doc#./} -> $link"
    done
done)
if [ -n "$broken" ]; then
  echo "installed documents link to files the package does not install:" >&2
  echo "$broken" >&2
  exit 1
fi

echo "== strong symbols defined once in libkorvan.a"
# Defined symbols of every member (code, data, read-only, small and common data); weak and
# unique ones (inline functions, templates) may come from several members.
twice=$(nm --defined-only "$prefix/lib/libkorvan.a" 2>/dev/null |
  awk 'NF == 3 && $2 ~ /^[TDBRGSC]$/ { print $3 }' | LC_ALL=C sort | uniq -d)
if [ -n "$twice" ]; then
  echo "libkorvan.a defines $(wc -l <<<"$twice") strong symbols in more than one member, for example:" >&2
  head -5 <<<"$twice" | c++filt >&2
  exit 1
fi

# Compiled files are shared with other builds through the compiler cache, as the build's are.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(ccache)
fi
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
export SDL_VIDEODRIVER=dummy
# The system's default linker, named: a program's build does not use lld unless it asks.
link=(-fuse-ld=bfd "$@")
find_package_link=(-fuse-ld="$find_package_linker" "$@")
consumers=(GridViews PivotGrid Export Docking Editors)

# Each program is removed once it ran: a sanitized one is about 150 MB, and the disk a check
# runs on may be short.
run_once() { "$@" && rm -f "$1"; }

echo "== find_package(Korvan), linked by ${find_package_linker/bfd/GNU ld}"
# examples/ and tests/package/consumers/ as subdirectories of one project (configured once).
dir=$work/cmake
cmake -S "$root/tests/package/find-package" -B "$dir" "${gen[@]}" -DKORVAN_SOURCE="$root" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  "-DCMAKE_EXE_LINKER_FLAGS=${find_package_link[*]}" ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >"$dir.configure.log"
cmake --build "$dir" -j "$jobs" >"$dir.build.log" || { cat "$dir.build.log" >&2; exit 1; }
# A bare file name is read from the working folder.
(cd "$root/examples" && "$dir/examples/grid_and_pivot" --check orders.csv)
run_once "$dir/examples/grid_and_pivot" --check
for c in "${consumers[@]}"; do "$dir/consumers/Parts" "$c"; done
rm -f "$dir/consumers/Parts"

echo "== pkg-config korvan, linked by GNU ld"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
read -ra cflags <<<"$(pkg-config --cflags korvan)"
read -ra libs <<<"$(pkg-config --libs korvan)"
# README's line, c++ -std=c++20 $(pkg-config --cflags korvan) main.cpp $(pkg-config --libs korvan),
# in its two steps so that the compiler cache keeps the compile.
# The program that pulls in every member of the archive is linked and run.
linked=(Docking)
build_one() {  # name source [flags...]
  local name=$1 source=$2
  shift 2
  "${launcher[@]}" "$cxx" -std=c++20 "${cflags[@]}" "$@" -c "$source" -o "$work/$name.o" || { touch "$work/failed"; return; }
  [[ " ${linked[*]} " == *" $name "* ]] || return 0
  { "$cxx" "${link[@]}" "-Wl,-Map=$work/$name.map" "$work/$name.o" -o "$work/$name" "${libs[@]}" &&
    run_once "$work/$name"; } || touch "$work/failed"
}
build_one grid_and_pivot "$root/examples/GridAndPivot.cpp" -DEXAMPLE_CSV="\"$root/examples/orders.csv\"" &
for c in "${consumers[@]}"; do
  # At most `jobs` at once.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  build_one "$c" "$root/tests/package/consumers/$c.cpp" &
done
wait
[ ! -e "$work/failed" ] || exit 1
# The members a link took from the archive, as GNU ld's map lists them in its first part (the
# rest of the map, every section and symbol, is not read).
members=$(ar t "$prefix/lib/libkorvan.a" | wc -l)
took=$(awk '/^Archive member included/ { f = 1 } /^Memory Configuration/ { exit }
  f && /^[^ ]*libkorvan\.a\(/ { n++ } END { print n + 0 }' "$work/Docking.map")
if [ "$took" -ne "$members" ]; then
  echo "the docking program took $took of the archive's $members members: link through pkg-config a part's program that takes the rest" >&2
  exit 1
fi

# The order README gives for a unit that also uses Xlib: the library's headers first, Xlib's
# after them (its macros KeyPress, DisplayWidth, Status, Bool ... would otherwise rewrite names
# in the library's headers). Every installed header, then Xlib's, and names of both.
echo "== the installed headers, then <X11/Xlib.h>"
consumer=$work/headers_then_xlib.cpp
{
  (cd "$prefix/include/korvan" && find . -name '*.h' | LC_ALL=C sort | sed 's|^\./\(.*\)$|#include "\1"|')
  cat <<'EOT'
#include <X11/Xlib.h>

int main() {
  Display* display = nullptr;
  Window window = None;
  korvan::String title = "Window";
  korvan::TRect bounds;
  return display == nullptr && window == None && !title.empty() && bounds.IsEmpty() ? 0 : 1;
}
EOT
} >"$consumer"
"$cxx" -std=c++20 "${cflags[@]}" -fsyntax-only "$consumer"
# What the check made is kept only where it failed (the prefix alone holds the whole archive).
rm -rf "$work"
echo "the installed package defines each symbol once; the example and a program of each part link with ${find_package_linker/bfd/GNU ld} and run; README's pkg-config line compiles them and links every member; its headers compile before Xlib's"
