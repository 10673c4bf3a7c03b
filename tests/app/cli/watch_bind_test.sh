#!/usr/bin/env bash
# A station under --watch --assume-yes with a bind mount of a stick's folder: when the stick's
# own mount goes, the bind mount (the owner's folder shown as a root) is no new drive and nothing
# in it is touched; the stick mounted again as a whole is one, and is cleaned.
# Usage: watch_bind_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) with the reason when root or
# the mounts cannot be had here.
set -uo pipefail
here=$(dirname "$0")
. "$here/../qt/private_mounts.sh"
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -f "$work/err" ] && sed 's/^/  err: /' "$work/err";
  [ -f "$work/out" ] && sed 's/^/  out: /' "$work/out"; exit 1; }

work=$(mktemp -d /tmp/dw-watch-bind-XXXXXX)
. "$here/../qt/removable_stick.sh"
pid= bound=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$bound" ] && umount "$work/bind" 2>/dev/null
  stick_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq 300); do grep -Eq "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

make_stick
insert_stick
# The owner's folder holds what a worm's root would: a hidden, system autorun.inf.
mkdir "$work/mnt/Work"
printf '[autorun]\r\nopen=build.bat\r\n' >"$work/mnt/Work/autorun.inf"
python3 -c "import os,sys; os.setxattr(sys.argv[1], 'system.ntfs_attrib_be', (39).to_bytes(4, 'big'))" \
  "$work/mnt/Work/autorun.inf" || fail "cannot set the NTFS attributes"
mkdir -p "$work/bind"
mount --bind "$work/mnt/Work" "$work/bind" || skip "cannot bind-mount a folder of the stick"
bound=1

# One by one, so the Yes reaches the autorun file, which the review would leave unticked.
HOME=$work XDG_DATA_HOME=$work/data "$program" --watch --each --assume-yes </dev/null \
  >"$work/out" 2>"$work/err" &
pid=$!
wait_watching_drives "$pid" || fail "the program does not watch the mount table"
wait_for "$work/err" "^Waiting for removable drives" || fail "no word that it waits"

umount "$work/mnt" || fail "cannot unmount the stick's own mount"
stick_mounted=
sleep 2
[ -e "$work/bind/autorun.inf" ] || fail "the bind mount was scanned as a drive: Work/autorun.inf is gone"
grep -q "autorun" "$work/out" "$work/err" && fail "the bind mount was scanned as a drive"

# The stick as a whole arrives again: that is a drive, and the watch still runs. ntfs-3g lets
# the volume go only once the bind mount, its last, is gone.
umount "$work/bind" || fail "cannot unmount the bind mount"
bound=
for _ in $(seq 100); do
  ntfs-3g "$stick_device" "$work/mnt" 2>/dev/null && stick_mounted=1 && break
  sleep 0.1
done
[ -n "$stick_mounted" ] || fail "ntfs-3g could not mount the stick again"
wait_for "$work/out" "Autorun Worm <Autorun.Inf> found" || fail "the stick mounted again was not scanned"
for _ in $(seq 100); do [ -e "$work/mnt/autorun.inf" ] || break; sleep 0.1; done
[ -e "$work/mnt/autorun.inf" ] && fail "the stick's own autorun.inf stayed"
[ -e "$work/mnt/Work/autorun.inf" ] || fail "the owner's Work/autorun.inf went"
kill -TERM "$pid"
wait "$pid"
pid=
echo "PASSED"
