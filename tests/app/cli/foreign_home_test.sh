#!/usr/bin/env bash
# Root run with HOME in a folder another user owns, with links planted where the program writes
# (the history, its .moving file, the kept store): the scan refuses with a short plain message
# and writes nothing, through a link or otherwise.
# Usage: foreign_home_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) when not root.
set -uo pipefail
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; echo "$out" | sed 's/^/  out: /'; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root to run with another user's HOME"

work=$(mktemp -d /tmp/dw-foreign-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
printf "root's own secret\n" >"$work/victim"
chmod 600 "$work/victim"
home=$work/home
history=$home/.local/share/Quillane/Corvantis\ Drive\ Warden\ Kit
mkdir -p "$history" "$home/.config" "$work/stick"
ln -s "$work/victim" "$history/scan.log"
ln -s "$work/victim" "$history/scan.log.moving"
ln -s "$work/victim" "$history/Kept"
chown -R -h nobody: "$home"
printf '[autorun]\r\nopen=worm.exe\r\n' >"$work/stick/autorun.inf"
snapshot() { find "$home" -printf '%p %y %T@ %s\n' | sort; }
before=$(snapshot)

out=$(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=$home "$program" --assume-yes "$work/stick" 2>&1 </dev/null)
status=$?
[ "$status" -eq 2 ] || fail "exit status $status, expected 2"
grep -qF "drivewarden-scan: The data folder $home/.local/share is not yours ($home/.local/share belongs to nobody); nothing is written there." <<<"$out" ||
  fail "no plain message naming the folder"
[ "$(cat "$work/victim")" = "root's own secret" ] || fail "the victim was written through a link"
[ -e "$work/stick/autorun.inf" ] || fail "the scan ran all the same"
[ "$(snapshot)" = "$before" ] || fail "something was written in the home"

# The same HOME when it is root's own: the scan runs.
chown -R -h root: "$home"
rm "$history/scan.log" "$history/scan.log.moving" "$history/Kept"
# One by one, so the Yes reaches the autorun file, which the review would leave unticked.
out=$(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=$home "$program" --each --assume-yes "$work/stick" 2>&1 </dev/null)
[ -e "$work/stick/autorun.inf" ] && fail "the scan in root's own HOME did not remove autorun.inf"
echo "PASSED"
