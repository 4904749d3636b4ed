# Sourced by the scripts that need a virtual display (scripts/run.sh, the desktop checks):
#   start_virtual_display <work folder> [Xvfb options...]
# starts Xvfb on a free display (Xvfb picks it and writes its number once it accepts clients),
# sets `xvfb` to its process and `display_number` to its number, and fails, with Xvfb's log
# on stderr, when it does not start within 30 s. The caller ends it (kill "$xvfb").
start_virtual_display() {
  local work=$1
  shift
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  exec 4<>"$work/display"
  if ! read -r -t 30 -u 4 display_number; then
    exec 4<&-
    cat "$work/xvfb.log" >&2
    return 1
  fi
  exec 4<&-
}
