#!/usr/bin/env bash
# Installs what is missing, builds the program (and the libraries it links, nothing else) in the
# quick build (build/: optimised, no sanitizers) and starts it. With no display (DISPLAY and
# WAYLAND_DISPLAY unset) it starts the program on a virtual display (Xvfb) that no one sees, says
# which, and ends that display with the program.
# KORVAN_DEV, BUILD_DIR and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh korvan
source scripts/build-settings.sh
program="$build/app/korvan"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
source scripts/virtual-display.sh
if ! start_virtual_display "$work"; then
  echo "run: no display found, and the virtual display did not start" >&2
  exit 1
fi
echo "run: no display found; the program runs on the virtual display :$display_number, where no one sees" >&2
echo "     it (a screenshot: import -display :$display_number -window root shot.png). Stop it with Ctrl+C." >&2
DISPLAY=":$display_number" "$program" "$@"
