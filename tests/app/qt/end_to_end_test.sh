#!/usr/bin/env bash
# The program on a real X server: a removable NTFS stick holding a hidden, system autorun.inf
# (attribute value 39) is mounted while the window runs; the automatic scan must put it in its
# review, the tick and Clean typed through the X server must remove it, and the history and the
# remembered drive must follow. Screenshots of the window and of the review go to OUT_DIR.
# Usage: end_to_end_test.sh DRIVEWARDEN OUT_DIR. Exit 77 (skipped) with the reason when the
# X server, root or the mounts cannot be had here.
set -uo pipefail
. "$(dirname "$0")/private_mounts.sh"
program=${1:?program}
out=${2:?output folder}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d /tmp/dw-e2e-XXXXXX)
xvfb_pid= app_pid=
. "$(dirname "$0")/removable_stick.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null
  stick_cleanup
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The stick, prepared before the program watches.
make_stick
mkdir -p "$work/app"

# A private X server and a private home for the settings and the history.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
cp "$program" "$work/app/drivewarden"
"$work/app/drivewarden" >"$work/app.log" 2>&1 &
app_pid=$!

main=$(timeout 30 xdotool search --sync --onlyvisible --name "^Corvantis Drive Warden Kit$" | head -1)
[ -n "$main" ] || { cat "$work/app.log"; fail "the main window did not appear"; }
wait_watching_drives "$app_pid" || fail "the program does not watch the mount table"
import -window "$main" "$out/end-to-end-main-window.png" || fail "no screenshot of the window"

insert_stick

question=$(timeout 30 xdotool search --sync --onlyvisible --name "^Suspicious entries on " | head -1)
[ -n "$question" ] || { cat "$work/app.log"; fail "no review titled 'Suspicious entries on ...'"; }
sleep 1
import -window "$question" "$out/end-to-end-question.png" || fail "no screenshot of the review"
# The autorun file's row starts unticked (it is no program) and is current: Space ticks it, and
# Return presses Clean, the default button.
xdotool windowfocus --sync "$question" && xdotool key --clearmodifiers space Return

for _ in $(seq 100); do [ -e "$work/mnt/autorun.inf" ] || break; sleep 0.1; done
[ -e "$work/mnt/autorun.inf" ] && fail "autorun.inf is still on the stick"
for _ in $(seq 100); do grep -q "USB was scanned on" "$work/app/scan.log" 2>/dev/null && break; sleep 0.1; done
# The answer was Yes: the one line is the removal summary, never the no-threat one.
grep -qx "USB was scanned on .* and viruses were found and removed\." <(tr -d '\r' <"$work/app/scan.log") ||
  fail "scan.log has no removal summary: $(tr -d '\r' <"$work/app/scan.log" 2>/dev/null)"
# A copy was kept: one more box says where to restore it, and Return closes it.
note=
for _ in $(seq 100); do
  note=$(xdotool search --onlyvisible --classname "drivewarden" 2>/dev/null |
    grep -vx "$main" | head -1) || true
  [ -n "$note" ] && break
  sleep 0.1
done
[ -n "$note" ] || fail "no box says where the kept copy can be restored"
import -window "$note" "$out/end-to-end-kept-note.png" || fail "no screenshot of the note"
xdotool windowfocus --sync "$note" && xdotool key --clearmodifiers Return
settings="$XDG_CONFIG_HOME/Quillane/Corvantis Drive Warden Kit.ini"
# The stick's own label, from udev or, with no udev daemon, read from the stick itself, with its
# mount folder: no drive letter, which is only this program's name for it.
listed="WARDEN ($work/mnt)"
for _ in $(seq 50); do grep -qxF "FlashDrive=$listed" "$settings" 2>/dev/null && break; sleep 0.1; done
grep -qxF "FlashDrive=$listed" "$settings" ||
  { cat "$settings"; fail "the new drive is not the selected one, listed as $listed"; }
import -window "$main" "$out/end-to-end-after-scan.png" || true
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "scan.log: $(tr -d '\r' <"$work/app/scan.log")"
echo "selected: $(grep '^FlashDrive=' "$settings")"
exit 0
