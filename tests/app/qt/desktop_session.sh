# Sourced by the tests of the program on a real desktop: a private X server (Xvfb) with a window
# manager (openbox), a private session bus, a private home, and helpers to watch the window.
# The caller sets `out` (where screenshots go) and calls start_desktop; everything started here
# ends with the caller's shell. Exit 77 (skipped) names what this machine lacks.
. "$(dirname "${BASH_SOURCE[0]}")/private_mounts.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -s "$work/app.log" ] && sed 's/^/app: /' "$work/app.log"; exit 1; }

work=$(mktemp -d /tmp/dw-desktop-XXXXXX)
desktop_pids=()
desktop_cleanup() {
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  # A stick goes once no copy of the program holds it open.
  if declare -F stick_cleanup >/dev/null; then stick_cleanup; fi
  rm -rf "$work"
}
trap desktop_cleanup EXIT

# Starts a background command and remembers it for the clean-up.
start_bg() {
  "$@" &
  desktop_pids+=($!)
}

# True once a window manager runs on the display: the root names its check window. xprop says
# "no such atom on any window." before that, so the match is on the window id. grep reads all
# of xprop's output: `grep -q` could end first, and the pipe's failure would count under
# pipefail.
wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep "window id #" >/dev/null
}

start_desktop() {
  local tool
  for tool in Xvfb openbox dbus-daemon xdotool import xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  exec 5>"$work/display"
  # -noreset: the server never restarts itself when its last client leaves, which would turn
  # away a client connecting at that moment.
  start_bg Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$work/xvfb.log"
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || skip "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  exec 6>"$work/bus"
  start_bg dbus-daemon --session --nofork --print-address=6 2>"$work/bus.log"
  for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
  [ -s "$work/bus" ] || skip "dbus-daemon did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_RUNTIME_DIR=$work/run XDG_CURRENT_DESKTOP=
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
  # The window manager is started again should it fail to reach the new server at once.
  local attempt wm
  for attempt in 1 2 3; do
    openbox --sm-disable 2>>"$work/openbox.log" &
    wm=$!
    desktop_pids+=("$wm")
    for _ in $(seq 50); do
      wm_running && break 2
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
  done
  wm_running || { cat "$work/openbox.log"; fail "openbox did not start"; }
  mkdir -p "$work/app"
}

# Stores a setting before the program starts.
store_setting() {
  mkdir -p "$XDG_CONFIG_HOME/Quillane"
  printf '[General]\n%s=%s\n' "$1" "$2" >>"$XDG_CONFIG_HOME/Quillane/Corvantis Drive Warden Kit.ini"
}

# The main window's id once it is mapped; empty after 20 seconds.
visible_main_window() {
  timeout "${1:-20}" xdotool search --sync --onlyvisible --name "^Corvantis Drive Warden Kit$" 2>/dev/null | head -1
}

# True once the main window is not mapped (hidden into the tray), within 10 seconds.
wait_main_window_hidden() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^Corvantis Drive Warden Kit$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

screenshot() {
  import -window root "$out/$1" || fail "no screenshot $1"
  echo "screenshot: $out/$1"
}
