#!/usr/bin/env bash
# Scans worm-infected sticks on a real kernel's vfat and exfat drivers: FAT16 and FAT32 images
# are made with mkfs.vfat and filled with mtools, exFAT images are made with mkfs.exfat and filled
# inside the guest. Each stick is mounted as a desktop automounter mounts it for an ordinary user
# and scanned by that user with every question answered Yes. Afterwards the images are read back
# on the host with mtools and checked by fsck.
#   stick_test.sh KERNEL_CACHE SERIES SCANNER WORKDIR     (SERIES: 6.1 or 6.12)
set -euo pipefail
cache=$1 series=$2 scanner=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/vm_lib.sh"
. "$here/stick_layouts.sh"

release=$(grep -E "^${series//./\\.}[.-]" "$cache/kernels" | head -n1 || true)
[ -n "$release" ] || { echo "no $series kernel in $cache/kernels"; exit 1; }
kernel="$cache/$release"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Sticks: NAME FILE-SYSTEM LAYOUT. Names are disk serials and mount folders in the guest.
sticks=(
  "W16 fat16 worm" "C16 fat16 cases" "D16 fat16 lower"
  "W32 fat32 worm" "C32 fat32 cases" "D32 fat32 lower"
  "WEX exfat worm" "CEX exfat cases" "DEX exfat lower"
)

# mattrib flags for an attribute value: +x for each bit that is set, -x for each that is not.
mattrib_flags() {
  local v=$1 flags=()
  (((v & 1) != 0)) && flags+=(+r) || flags+=(-r)
  (((v & 2) != 0)) && flags+=(+h) || flags+=(-h)
  (((v & 4) != 0)) && flags+=(+s) || flags+=(-s)
  (((v & 32) != 0)) && flags+=(+a) || flags+=(-a)
  echo "${flags[@]}"
}

make_fat_stick() {
  local image=$1 fs=$2 layout=$3 label=$4 kind path value
  case $fs in
    fat16) truncate -s 16M "$image" && mkfs.vfat -F 16 -n "$label" "$image" >/dev/null ;;
    fat32) truncate -s 40M "$image" && mkfs.vfat -F 32 -n "$label" "$image" >/dev/null ;;
  esac
  while read -r kind path value; do
    [ -n "$kind" ] || continue
    if [ "$kind" = d ]; then
      mmd -D s -i "$image" "::/$path" </dev/null
    else
      printf '%s\r\n' "${path##*/} of the $layout stick" >"$work/content"
      [ "${path##*/}" = AUTORUN.INF ] && printf '[autorun]\r\nopen=Purger.exe\r\n' >"$work/content"
      mcopy -D s -i "$image" "$work/content" "::/$path" </dev/null
    fi
    # shellcheck disable=SC2046
    mattrib -i "$image" $(mattrib_flags "$value") "::/$path"
  done < <(layout_$layout)
}

# The root of a FAT image as "name value" lines, sorted, read with mtools: mattrib prints the
# letters A, S, H and R of each entry before its "::/" path.
fat_root() {
  mattrib -i "$1" '::/*' | while IFS= read -r line; do
    local flags=${line%%::/*} value=0
    case $flags in *A*) value=$((value + 32)) ;; esac
    case $flags in *S*) value=$((value + 4)) ;; esac
    case $flags in *H*) value=$((value + 2)) ;; esac
    case $flags in *R*) value=$((value + 1)) ;; esac
    echo "${line#*::/} $value"
  done | sort
}

mount_options() {
  case $1 in
    exfat) echo "uid=1000,gid=1000,iocharset=utf8,errors=remount-ro" ;;
    *) echo "uid=1000,gid=1000,shortname=mixed,utf8,showexec,flush" ;;
  esac
}

# The guest's script: mounts each stick for user 1000, fills the exFAT ones, scans as that user.
{
  echo 'mkdir -p /media/user'
  declare -f layout_worm layout_cases layout_lower
  cat "$here/guest_sticks.sh"
  for stick in "${sticks[@]}"; do
    read -r name fs layout <<<"$stick"
    echo "scan_stick $name $fs $layout $(mount_options "$fs")"
  done
} >"$work/case.sh"

disks=()
for stick in "${sticks[@]}"; do
  read -r name fs layout <<<"$stick"
  image="$work/$name.img"
  case $fs in
    exfat) truncate -s 16M "$image" && mkfs.exfat -L "$name" "$image" >/dev/null ;;
    *) make_fat_stick "$image" "$fs" "$layout" "$name" ;;
  esac
  disks+=("$name=$image")
done

vm_initramfs "$work/initramfs.cpio" "$kernel" "$work/case.sh" "$scanner"
if ! vm_boot "$kernel" "$work/initramfs.cpio" "$work/console.log" 300 "${disks[@]}"; then
  tr -d '\r' <"$work/console.log" | tail -n 60
  exit 1
fi
tr -d '\r' <"$work/console.log" >"$work/console.txt"
echo "kernel $release: modules loaded after $(vm_booted_after "$work/console.txt")s of guest time," \
  "whole run ${vm_boot_seconds}s"
grep '^@@ insmod' "$work/console.txt" && fail "a module did not load"

exfat_attributes=$(sed -n 's/^@@ exfat-attributes //p' "$work/console.txt" | head -n1)
echo "kernel $release: FAT attribute ioctls on exfat: ${exfat_attributes:-not seen}"
if [ "$series" = 6.1 ]; then
  [ "$exfat_attributes" = unserved ] || fail "6.1 was expected not to serve attributes on exfat"
fi

for stick in "${sticks[@]}"; do
  read -r name fs layout <<<"$stick"
  image="$work/$name.img"
  sed -n "s/^@@ $name| //p" "$work/console.txt" >"$work/$name.out"
  echo "--- $name ($fs, $layout): scanner output"
  cat "$work/$name.out"
  rc=$(sed -n "s/^@@ $name rc=//p" "$work/console.txt")
  known=yes
  [ "$fs" = exfat ] && [ "$exfat_attributes" != served ] && known=no

  # The questions asked, with the paths of malicious files cut to their names.
  sed -n 's/^\(RAV EVAVO REDOVER\|VIRUS FILE REMOVER\) : \(.*\) found .*/\2/p' "$work/$name.out" |
    sed 's|^Malicious file .*/|Malicious file |' | sort >"$work/$name.asked"
  expected_questions_$layout "$known" "$fs" | sort >"$work/$name.asked.expected"
  diff -u "$work/$name.asked.expected" "$work/$name.asked" >"$work/$name.diff" ||
    { fail "$name: questions differ"; cat "$work/$name.diff"; }

  expected_caption "$(grep -c . "$work/$name.asked.expected" || true)" "/media/user/$name" \
    >"$work/$name.caption"
  grep -qxF "$(cat "$work/$name.caption")" "$work/$name.out" ||
    fail "$name: caption '$(cat "$work/$name.caption")' not shown"
  notes=$(grep -c '^Attributes could not be read on this drive' "$work/$name.out" || true)
  if [ "$known" = yes ]; then
    [ "$notes" -eq 0 ] || fail "$name: says attributes could not be read"
  else
    [ "$notes" -eq 1 ] || fail "$name: says $notes times that attributes could not be read"
  fi
  # Each question's evidence gives the attribute value, or says plainly that it is unknown.
  { grep '^    Attributes: ' "$work/$name.out" || true; } | sort -u >"$work/$name.attributes"
  if [ -s "$work/$name.asked.expected" ]; then
    if [ "$known" = yes ]; then
      grep -q 'unknown' "$work/$name.attributes" && fail "$name: attributes shown as unknown"
    else
      [ "$(cat "$work/$name.attributes")" = "    Attributes: unknown" ] ||
        fail "$name: the details claim attribute values: $(tr '\n' ' ' <"$work/$name.attributes")"
    fi
    [ -s "$work/$name.attributes" ] || fail "$name: no attributes in the details"
  fi
  grep -q '^Application Error' "$work/$name.out" && fail "$name: failure reports shown"
  expected_rc=1
  [ -s "$work/$name.asked.expected" ] || expected_rc=0
  [ "$rc" = "$expected_rc" ] || fail "$name: exit status $rc, expected $expected_rc"

  # What is left, read back by independent tools.
  if [ "$fs" = exfat ]; then
    sed -n "s/^@@ $name left //p" "$work/console.txt" | sort >"$work/$name.left"
    fsck.exfat -n "$image" >"$work/$name.fsck" 2>&1 || { fail "$name: fsck.exfat found damage"; cat "$work/$name.fsck"; }
  else
    fat_root "$image" >"$work/$name.left"
    fsck.vfat -n "$image" >"$work/$name.fsck" 2>&1 || { fail "$name: fsck.vfat found damage"; cat "$work/$name.fsck"; }
  fi
  expected_left_$layout "$known" "$fs" | sort >"$work/$name.left.expected"
  diff -u "$work/$name.left.expected" "$work/$name.left" >"$work/$name.leftdiff" ||
    { fail "$name: the stick holds something else than expected"; cat "$work/$name.leftdiff"; }
done

if [ $failures -ne 0 ]; then
  echo "$failures failures; the guest's console is in $work/console.txt"
  exit 1
fi
echo "all sticks passed on $release"
