#!/usr/bin/env bash
# Installs the package of a build into a fresh prefix and builds the example program against the
# installed tree only, twice: with find_package(Korvan) (examples/CMakeLists.txt) and with the
# flags of korvan.pc; runs each with SDL's dummy video driver (no display needed). Then compiles
# every installed header followed by <X11/Xlib.h>, in the order README gives.
#   check-installed-package.sh <build dir> <C++ compiler>
set -euo pipefail
build=$(cd "$1" && pwd)
cxx=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/package-check
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
# The installed package names no file of the source or build tree.
if grep -rlF "$root" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  echo "the installed package configuration names the source or build tree" >&2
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

echo "== find_package(Korvan)"
cmake -S "$root/examples" -B "$work/cmake" "${gen[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache} >"$work/configure.log"
cmake --build "$work/cmake"
"$work/cmake/grid_and_pivot" --check

echo "== pkg-config korvan"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
read -ra cflags <<<"$(pkg-config --cflags korvan)"
read -ra libs <<<"$(pkg-config --libs korvan)"
"${launcher[@]}" "$cxx" -std=c++20 "${cflags[@]}" -DEXAMPLE_CSV="\"$root/examples/orders.csv\"" \
  -c "$root/examples/GridAndPivot.cpp" -o "$work/grid_and_pivot.o"
"$cxx" "$work/grid_and_pivot.o" -o "$work/grid_and_pivot" "${libs[@]}"
"$work/grid_and_pivot" --check

# The order README gives for a unit that also uses Xlib: the library's headers first, Xlib's
# after them (its macros KeyPress, DisplayWidth, Status, Bool ... would otherwise rewrite names
# in the library's headers). Every installed header, then Xlib's, and names of both.
echo "== the installed headers, then <X11/Xlib.h>"
consumer=$work/headers_then_xlib.cpp
{
  (cd "$prefix/include/korvan" && find . -name '*.h' | LC_ALL=C sort | sed 's|^\./\(.*\)$|#include "\1"|')
  cat <<'EOF'
#include <X11/Xlib.h>

int main() {
  Display* display = nullptr;
  Window window = None;
  korvan::String title = "Window";
  korvan::TRect bounds;
  return display == nullptr && window == None && !title.empty() && bounds.IsEmpty() ? 0 : 1;
}
EOF
} >"$consumer"
"$cxx" -std=c++20 "${cflags[@]}" -fsyntax-only "$consumer"
echo "the installed package builds and runs the example; its headers compile before Xlib's"
