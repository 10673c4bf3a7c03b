#!/usr/bin/env bash
# A station (--assume-yes) whose store of kept items is full: a small tmpfs filled to the brim.
# The question "No copy ... can be kept ... Remove it anyway, for good?" is never answered Yes
# ahead: the entry stays on the stick, and the scan says so. A person at the terminal answering y
# removes it.
# Usage: station_full_store_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) with the reason when root
# or the mounts cannot be had here.
set -uo pipefail
here=$(dirname "$0")
. "$here/../qt/private_mounts.sh"
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; echo "$out" | sed 's/^/  out: /'; exit 1; }

work=$(mktemp -d /tmp/dw-station-XXXXXX)
. "$here/../qt/removable_stick.sh"
out= store=
cleanup() {
  [ -n "$store" ] && umount "$work/data" 2>/dev/null
  stick_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

make_stick
ntfs-3g "$stick_device" "$work/mnt" || fail "ntfs-3g could not mount the stick"
stick_mounted=1
mkdir -p "$work/data"
mount -t tmpfs -o size=256k tmpfs "$work/data" || skip "cannot mount a tmpfs"
store=1
dd if=/dev/zero of="$work/data/filler" bs=4k 2>/dev/null  # till the tmpfs is full

# One by one, so the Yes reaches the autorun file, which the review would leave unticked.
out=$(HOME=$work XDG_DATA_HOME=$work/data "$program" --each --assume-yes "$work/mnt" </dev/null 2>&1)
status=$?
grep -qF "Remove it anyway, for good? [y/N] n (only a person at the terminal removes it for good; it stays on the drive)" <<<"$out" ||
  fail "the question for good was not put, or was answered"
[ -e "$work/mnt/autorun.inf" ] || fail "--assume-yes removed autorun.inf for good"
grep -qF "It was not removed." <<<"$out" || fail "the scan does not say the entry stays"
[ "$status" -ne 0 ] || fail "exit status 0 with a threat left on the drive"

# A person answers: the first question Yes, the one for good Yes.
out=$(printf 'y\ny\n' | HOME=$work XDG_DATA_HOME=$work/data "$program" --each "$work/mnt" 2>&1)
[ -e "$work/mnt/autorun.inf" ] && fail "a person's y did not remove it"
echo "PASSED"
