#!/bin/sh
# Maps Wine drive letters to folders of the build tree as removable drives for the backend tests:
#   R: an empty removable drive without a label, the one the tests write to;
#   S: a removable drive labelled DATA;
#   T: a removable drive whose folder is missing, so it is never ready;
#   U: a drive whose "Recycler" is a host symbolic link to BASE/outside, which holds precious.txt
#      (Wine shows a host link as a reparse point and cannot make one itself);
#   V: a removable drive on BASE/v1 whose mapping a test turns to BASE/v2 (another stick taking
#      the letter) while it holds the root open.
# Wine keeps hidden and system attributes in the user.DOSATTRIB xattr, so the folders must be on
# a disk with user xattrs (the build tree, not a tmpfs).
# The letters are mapped in a copy of the shared prefix made at DW_OWN_WINEPREFIX, the prefix the
# backend tests then run in, so restarting its server takes nothing from other Wine tests.
# Usage: prepare_drives.sh BASE_FOLDER   (WINEPREFIX names the shared prefix)
set -eu
base=$1
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
: "${DW_OWN_WINEPREFIX:?DW_OWN_WINEPREFIX must name the backend tests' prefix}"
export WINEDEBUG=-all
. "$(dirname "$0")/../../wine_prefix_copy.sh"
copy_wine_prefix "$WINEPREFIX" "$DW_OWN_WINEPREFIX"
export WINEPREFIX="$DW_OWN_WINEPREFIX"

rm -rf "$base"
mkdir -p "$base/r" "$base/s" "$base/u" "$base/v1" "$base/v2" "$base/outside"
printf 'DATA' > "$base/s/.windows-label"
printf 'keep me' > "$base/outside/precious.txt"
ln -s "$base/outside" "$base/u/Recycler"

for letter in r s t u v; do
  target="$base/$letter"
  [ "$letter" = t ] && target="$base/missing"
  [ "$letter" = v ] && target="$base/v1"
  ln -sfn "$target" "$WINEPREFIX/dosdevices/$letter:"
  # A registry call can fail while the server comes up; it is tried again.
  tries=0
  until wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d floppy /f >/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -ge 5 ]; then
      echo "prepare_drives.sh: could not mark $letter: as a removable drive" >&2
      exit 1
    fi
    sleep 1
  done
done
# Wine reads drive types when its server starts; wait for it to go so the next start sees them.
wineserver -w
