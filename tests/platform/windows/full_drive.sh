#!/bin/sh
# Runs a Windows test program with Q: mapped to a tiny tmpfs that is full: scan.log fills all
# but ten bytes of its last page and a filler file takes every other page. Everything is undone
# afterwards. Without root the drive is not made and the program's full-drive test says so.
# Usage: full_drive.sh FOLDER PROGRAM [ARGS...]   (WINEPREFIX names the prefix)
set -u
folder=$1
shift
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
disk="$folder/full-disk"
umount "$disk" 2>/dev/null
mkdir -p "$disk"
if mount -t tmpfs -o size=16k dw-full "$disk" 2>/dev/null; then
  head -c 4084 /dev/zero | tr '\0' x > "$disk/scan.log"
  printf '\r\n' >> "$disk/scan.log"
  cat /dev/zero > "$disk/filler" 2>/dev/null
  ln -sfn "$disk" "$WINEPREFIX/dosdevices/q:"
fi
"$(dirname "$0")/../../../cmake/wine-run.sh" "$@"
status=$?
rm -f "$WINEPREFIX/dosdevices/q:"
umount "$disk" 2>/dev/null
exit $status
