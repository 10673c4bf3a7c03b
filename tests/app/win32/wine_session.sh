# Sourced by the window and terminal-scanner tests under Wine. Needs WINEPREFIX; with
# DW_OWN_WINEPREFIX the test runs in a copy of that prefix made there, and may then run beside
# any other Wine test.
# Provides: skip REASON, map_removable_drive LETTER FOLDER, start_xvfb, end_session (on exit).
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
XVFB_PID=
APP_PID=

fail() { echo "FAILED: $*" >&2; exit 1; }

if [ -n "${DW_OWN_WINEPREFIX:-}" ]; then
  . "$(dirname "$0")/../../wine_prefix_copy.sh"
  copy_wine_prefix "$WINEPREFIX" "$DW_OWN_WINEPREFIX" ||
    fail "cannot copy the Wine prefix $WINEPREFIX to $DW_OWN_WINEPREFIX"
  WINEPREFIX=$DW_OWN_WINEPREFIX
fi
# CTest counts exit status 77 as skipped (SKIP_RETURN_CODE).
skip() { echo "SKIPPED: $*"; exit 77; }

end_session() {
  status=$?
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  # Whatever the program left running in this prefix ends with its server.
  wineserver -k 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  # A copy made for this test goes with it; the links in it cost nothing, the rest little.
  [ -n "${DW_OWN_WINEPREFIX:-}" ] && wineserver -w 2>/dev/null && rm -rf "$DW_OWN_WINEPREFIX"
  exit $status
}
trap end_session EXIT INT TERM

# A drive letter that Wine reports as removable, mapped to FOLDER.
map_removable_drive() {
  letter=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
  mkdir -p "$2"
  ln -sfn "$2" "$WINEPREFIX/dosdevices/$letter:"
  wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d floppy /f >/dev/null 2>&1 ||
    fail "cannot mark $letter: as removable"
  # Drive types are read when the server starts.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

# Starts a private X server (DW_SCREEN, else 1024x768x24) and exports DISPLAY, or skips the test
# when there is none. The
# server picks a free display itself, so tests starting at the same moment never share one,
# and -noreset keeps it from restarting between one Wine program leaving and the next one
# connecting.
start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (Debian package xvfb)"
  local display_file
  display_file=$(mktemp /tmp/dw-wine-display-XXXXXX)
  Xvfb -displayfd 7 -screen 0 "${DW_SCREEN:-1024x768x24}" -nolisten tcp -noreset 7>"$display_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do
    if [ -s "$display_file" ]; then
      export DISPLAY=":$(head -1 "$display_file")"
      rm -f "$display_file"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$display_file"
  skip "no X display could be started with Xvfb"
}

# The Unix path of a Windows path, asked again likewise; for the prefix's C: drive its own layout
# answers when winepath does not. Usage: unix_path PATH
unix_path() {
  for _ in 1 2 3 4 5; do
    path=$(winepath -u "$1" 2>/dev/null | tr -d '\r')
    [ -n "$path" ] && { printf '%s\n' "$path"; return 0; }
    sleep 1
  done
  case $1 in
    [Cc]:\\*)
      printf '%s/drive_c/%s\n' "${WINEPREFIX:-$HOME/.wine}" "$(printf '%s' "${1#??\\}" | tr '\\' /)"
      ;;
    *) return 1 ;;
  esac
}

# The Windows path of a Unix path; winepath is asked again when a loaded wineserver fails it.
# Usage: windows_path PATH
windows_path() {
  for _ in 1 2 3 4 5; do
    win=$(winepath -w "$1" 2>/dev/null | tr -d '\r')
    [ -n "$win" ] && { printf '%s\n' "$win"; return 0; }
    sleep 1
  done
  return 1
}

# Writes FOLDER.bat, which starts PROGRAM (found in the current folder) with ARGs and
# %LOCALAPPDATA% at FOLDER, so that a test's kept items live in a store of its own; sets BATCH to
# its Windows path, to run as `wine cmd /c "$BATCH"`. Wine sets that variable from the prefix's
# profile for any program started from Unix, so the batch sets it and the program inherits it;
# the batch waits for the program and ends with its exit status. No ARG may hold a double quote.
# Usage: store_batch FOLDER PROGRAM [ARG...]
store_batch() {
  mkdir -p "$1" || fail "cannot create $1"
  batch_file=$1.bat
  {
    printf '@set LOCALAPPDATA=%s\r\n' "$(windows_path "$1")"
    shift
    printf '@%s' "$1"
    shift
    for arg in "$@"; do printf ' "%s"' "$arg"; done
    printf '\r\n'
  } >"$batch_file"
  BATCH=$(windows_path "$batch_file") || fail "no Windows path for $batch_file"
}

# The store of kept items a program run by store_batch FOLDER uses.
store_of() { echo "$1/Quillane/Corvantis Drive Warden Kit/Kept"; }
