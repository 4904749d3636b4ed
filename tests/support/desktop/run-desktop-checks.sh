#!/usr/bin/env bash
# Runs the desktop checks of one test program (its Sdl*.DISABLED_* cases) on a virtual display
# of its own, and always ends that display:
#   tests/support/desktop/run-desktop-checks.sh build/tests/test_app [gtest options...]
# A --gtest_filter given after the program narrows the checks (it replaces the default one).
# Needs Xvfb and xdotool (scripts/deps.sh installs them). Exits 77 (skipped) when the program
# has no desktop checks.
set -uo pipefail
program=${1:?usage: run-desktop-checks.sh <test program> [gtest options...]}
shift
filter='Sdl*.DISABLED_*:*.DISABLED_Sdl*'
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop checks: $tool is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
done
listed=$("$program" --gtest_also_run_disabled_tests --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
if [ "$listed" -eq 0 ]; then
  echo "desktop checks: none in $program"
  exit 77
fi

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Xvfb picks a free display itself and writes its number once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
exec 4<>"$work/display"
if ! read -r -t 30 -u 4 number; then
  echo "desktop checks: the virtual display did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
exec 4<&-
export DISPLAY=":$number"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
"$program" --gtest_also_run_disabled_tests --gtest_filter="$filter" "$@"
