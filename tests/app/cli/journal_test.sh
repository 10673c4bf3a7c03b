#!/usr/bin/env bash
# --journal read back from a real systemd-journald: one started for this test in a mount
# namespace of its own, with /run and /var/log on fresh tmpfs, so neither the host's journal nor
# any other test's entries are touched. A scan that removes two entries logs each removal and
# then the scan, with its fixed message ids and fields.
# Usage: journal_test.sh DRIVEWARDEN-SCAN. Exit 77 (skipped) with the reason where root,
# a mount namespace or journald cannot be had.
set -uo pipefail
program=${1:?program}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

if [ -z "${DW_OWN_JOURNAL:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "needs root to start a journald of its own"
  command -v unshare >/dev/null || skip "unshare is not installed"
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace can be had"
  DW_OWN_JOURNAL=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
journald=/lib/systemd/systemd-journald
[ -x "$journald" ] || skip "$journald is not installed"
command -v journalctl >/dev/null || skip "journalctl is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"

work=$(mktemp -d /tmp/dw-journal-XXXXXX)
jpid=
cleanup() {
  [ -n "$jpid" ] && kill "$jpid" 2>/dev/null && wait "$jpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mount -t tmpfs tmpfs /run || skip "cannot mount a tmpfs on /run"
mount -t tmpfs tmpfs /var/log || skip "cannot mount a tmpfs on /var/log"
mkdir -p /run/systemd/journal
"$journald" 2>"$work/journald.err" &
jpid=$!
for _ in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.1; done
[ -S /run/systemd/journal/socket ] || skip "journald did not start: $(cat "$work/journald.err")"

stick=$work/stick
mkdir -p "$stick/Recycler"
printf 'MZ' >"$stick/Recycler/worm.exe"
printf '[autorun]\r\nopen=Recycler\\worm.exe\r\n' >"$stick/autorun.inf"
printf 'music' >"$stick/song.mp3"

# One by one, so the Yes reaches the autorun file too, which the list would leave as it is.
HOME=$work XDG_DATA_HOME=$work/data "$program" --journal --each --assume-yes "$stick" \
  >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1: $(cat "$work/out" "$work/err")"
[ -s "$work/err" ] && fail "something went to standard error: $(cat "$work/err")"

# journald writes what it was sent before it answers a flush.
journalctl --flush >/dev/null 2>&1 || true
for _ in $(seq 50); do
  journalctl -o json --no-pager SYSLOG_IDENTIFIER=drivewarden-scan >"$work/entries" 2>/dev/null
  [ "$(wc -l <"$work/entries")" -ge 3 ] && break
  sleep 0.1
done
python3 - "$work/entries" "$stick" <<'PY' || fail "the journal entries are not right: $(cat "$work/entries")"
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1])]
stick = sys.argv[2]
removed = [e for e in entries if e["MESSAGE_ID"] == "16f01fe06caa43b9840d312b3ae2e932"]
scans = [e for e in entries if e["MESSAGE_ID"] == "aac1303999e84524be7543723f7968cf"]
assert [e["PATH"] for e in removed] == [stick + "/Recycler", stick + "/autorun.inf"], removed
assert len(scans) == 1, scans
scan = scans[0]
expected = {"DRIVE": stick, "LABEL": "", "FOUND": "2", "REMOVED": "2", "SHOWN": "0", "LEFT": "0",
            "FAILED": "0", "EXIT_STATUS": "1", "PRIORITY": "5",
            "KEPT_IDS": " ".join(e["KEPT_ID"] for e in removed)}
for name, value in expected.items():
    assert scan.get(name) == value, (name, scan.get(name), value)
assert scan["MESSAGE"].startswith("USB was scanned on "), scan
assert scan["KEPT_IDS"] == "1 2", scan
print(json.dumps({k: v for k, v in scan.items() if not k.startswith("_")}, indent=1))
PY
echo "PASSED"
