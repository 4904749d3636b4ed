#!/usr/bin/env bash
# Runs the desktop checks of one test program (its Sdl*.DISABLED_* cases) on a virtual display
# of its own, and always ends that display:
#   tests/support/desktop/run-desktop-checks.sh [--window-manager] build/tests/test_app [gtest options...]
# With --window-manager it runs the checks made for a window manager (SdlManaged*.DISABLED_*)
# with openbox on the display, once openbox has announced itself; without, the others on the
# bare display.
# A --gtest_filter given after the program narrows the checks (it replaces the default one);
# GTEST_FILTER in the environment narrows them to those both filters name (scripts/mutate.py).
# Needs Xvfb and xdotool, and openbox and xprop for a window manager (scripts/deps.sh installs
# them). Exits 77 (skipped) when the program has no desktop checks of the kind.
set -uo pipefail
managed=""
if [ "${1:-}" = "--window-manager" ]; then
  managed=1
  shift
fi
program=${1:?usage: run-desktop-checks.sh [--window-manager] <test program> [gtest options...]}
shift
filter='Sdl*.DISABLED_*:*.DISABLED_Sdl*-SdlManaged*.*'
tools=(Xvfb xdotool)
if [ -n "$managed" ]; then
  filter='SdlManaged*.DISABLED_*'
  tools+=(openbox xprop)
fi
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop checks: $tool is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
done
if [ -n "${GTEST_FILTER:-}" ]; then
  # The full names of the tests a filter names ("Suite.Name"), one a line.
  named() {
    "$program" --gtest_also_run_disabled_tests --gtest_filter="$1" --gtest_list_tests |
      awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' | sort
  }
  filter=$(comm -12 <(named "$filter") <(named "$GTEST_FILTER") | paste -sd: -)
  if [ -z "$filter" ]; then
    echo "desktop checks: none in $program that GTEST_FILTER names"
    exit 77
  fi
fi
listed=$("$program" --gtest_also_run_disabled_tests --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
if [ "$listed" -eq 0 ]; then
  echo "desktop checks: none in $program"
  exit 77
fi

work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  if [ -n "$wm" ]; then
    # (Going on first: a check that ended while it held the window manager stopped left it so.)
    kill -CONT "$wm" 2>/dev/null
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
source "$(dirname "$0")/../../../scripts/virtual-display.sh"
if ! start_virtual_display "$work" -noreset; then
  echo "desktop checks: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":$display_number"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
if [ -n "$managed" ]; then
  # Ready once openbox has put up what a window manager announces on the root window: the
  # window that names it and the list of what it supports. xprop reports the root window's
  # properties, then each change, a line each (all of them: it cannot watch a property whose
  # name the display does not know yet).
  openbox >"$work/wm.log" 2>&1 </dev/null &
  wm=$!
  coproc SPY { exec stdbuf -oL xprop -root -spy 2>&1; }
  check="" supported=""
  while [ -z "$check" ] || [ -z "$supported" ]; do
    if ! read -r -t 30 -u "${SPY[0]}" line; then
      echo "desktop checks: the window manager did not start" >&2
      cat "$work/wm.log" >&2
      kill "$SPY_PID" 2>/dev/null
      exit 1
    fi
    case $line in
      "_NET_SUPPORTING_WM_CHECK(WINDOW)"*) check=1 ;;
      "_NET_SUPPORTED(ATOM)"*) supported=1 ;;
    esac
  done
  kill "$SPY_PID" 2>/dev/null
  wait "$SPY_PID" 2>/dev/null
fi
"$program" --gtest_also_run_disabled_tests --gtest_filter="$filter" "$@"
