#!/bin/sh
# drivewarden-scan.exe under Wine keeps a copy of what it removes from a removable drive, lists,
# restores (to the drive, and into a chosen folder) and forgets it.
# Usage: kept_exe_test.sh SCAN_EXE WORK_FOLDER   (WINEPREFIX names the prefix)
set -u
exe=$1 work=$2
. "$(dirname "$0")/wine_session.sh"

rm -rf "$work"
mkdir -p "$work/app" "$work/rescued"
# A store of its own, so no other test's kept items show here.
store=$(store_of "$work/localappdata")
cp "$exe" "$work/app/drivewarden-scan.exe" || fail "cannot copy $exe"
map_removable_drive W "$work/drive"
rm -rf "$work/drive"/* 2>/dev/null
printf '[autorun]\r\nopen=worm.exe\r\n' >"$work/drive/autorun.inf"
mkdir -p "$work/drive/Recycler/S-1-5-21"
printf 'MZ inside' > "$work/drive/Recycler/S-1-5-21/inside.exe"
printf '' > "$work/drive/Recycler/empty"
printf 'song' > "$work/drive/song.mp3"
scan() { (cd "$work/app" && store_batch "$work/localappdata" drivewarden-scan.exe "$@" &&
  timeout 120 wine cmd /c "$BATCH" </dev/null >"$work/out" 2>"$work/err"); }
out() { tr -d '\r' <"$work/out"; }
err() { tr -d '\r' <"$work/err"; }

# One by one, so the Yes reaches the autorun file, which the review would leave unticked.
scan --each --assume-yes W:
[ $? -eq 1 ] || fail "scan exit status; $(out) $(err)"
[ -e "$work/drive/Recycler" ] && fail "Recycler is still there"
[ -e "$work/drive/autorun.inf" ] && fail "autorun.inf is still there"
[ -f "$work/drive/song.mp3" ] || fail "song.mp3 was touched"
[ -f "$store/1/manifest.json" ] || fail "no kept entry in $store"
grep -rq "MZ inside" "$store" && fail "the store holds the bytes as they were"

scan --kept
[ $? -eq 0 ] || fail "--kept: $(err)"
listed=$(out)
printf '%s\n' "$listed" | grep -q "^1	.*	W:	W:\\\\Recycler	Removed by the rules	9 bytes$" || fail "--kept: $listed"
printf '%s\n' "$listed" | grep -q "^2	.*	W:	W:\\\\autorun.inf	Removed by the rules	26 bytes$" || fail "--kept: $listed"

scan --restore 1
[ $? -eq 0 ] || fail "--restore 1: $(out) $(err)"
[ "$(cat "$work/drive/Recycler/S-1-5-21/inside.exe")" = "MZ inside" ] || fail "Recycler not restored"
[ -f "$work/drive/Recycler/empty" ] || fail "the empty file was not restored"
scan --restore 1
[ $? -eq 2 ] || fail "a taken name must give exit status 2"
err | grep -q -- "--to FOLDER" || fail "no hint at --to: $(err)"
scan --restore 2 --to "$(windows_path "$work/rescued")"
[ $? -eq 0 ] || fail "--restore 2 --to: $(err)"
printf '[autorun]\r\nopen=worm.exe\r\n' >"$work/expected.inf"
cmp -s "$work/expected.inf" "$work/rescued/autorun.inf" || fail "autorun.inf not restored into the folder"

scan --forget 1 && scan --forget 2 || fail "--forget: $(err)"
scan --kept
[ "$(out)" = "No items are kept." ] || fail "after --forget: $(out)"
scan --forget 2
[ $? -eq 2 ] || fail "forgetting an unknown id must give exit status 2"
echo "kept items test passed"
