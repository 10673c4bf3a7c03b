#!/usr/bin/env bash
# The terminal scanner given a drive letter on Linux: a removable NTFS stick (label WARDEN)
# holding a hidden, system autorun.inf. The letter is the program's own, so what it prints
# names the stick by its label and mount folder and the entry by its real path, never "D:\".
# Usage: letter_stick_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) with the reason when root
# or the mounts cannot be had here.
set -uo pipefail
here=$(dirname "$0")
. "$here/../qt/private_mounts.sh"
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d /tmp/dw-letter-XXXXXX)
. "$here/../qt/removable_stick.sh"
cleanup() {
  stick_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

make_stick
insert_stick
mnt=$(cd "$work/mnt" && pwd -P)
letter=$(HOME=$work "$program" --list | awk -F'\t' -v m="$mnt" '$3 == m { print $2 }')
[ -n "$letter" ] || fail "the stick is not in the list: $(HOME=$work "$program" --list)"

out=$(printf 'n\n' | HOME=$work XDG_DATA_HOME=$work/data "$program" --details "$letter" 2>&1)
echo "$out"
grep -qF "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?" <<<"$out" ||
  fail "no question about autorun.inf"
grep -qF "Path: $mnt/autorun.inf" <<<"$out" || fail "the details do not give the real path"
grep -qF "No Threats Found on WARDEN ($mnt)" <<<"$out" ||
  grep -qF "WARDEN ($mnt)" <<<"$out" || fail "the drive is not named by its label and folder"
if grep -qF "$letter\\" <<<"$out"; then fail "the letter path shows"; fi
echo "PASSED"
