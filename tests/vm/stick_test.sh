#!/usr/bin/env bash
# Scans worm-infected sticks on a real kernel's vfat and exfat drivers: FAT16 and FAT32 images
# are made with mkfs.vfat and filled with mtools, exFAT images are made with mkfs.exfat and filled
# inside the guest. Each stick is mounted as a desktop automounter mounts it for an ordinary user
# and scanned by that user with every question answered Yes (or, where a stick says so, No).
# Afterwards the images are read back on the host with mtools and checked by fsck. The sticks of
# today's shortcut worms are written by WRITER (write_worm_stick) from the tests' own families,
# and what a Yes removed is restored from the user's kept items in the guest and compared.
#   stick_test.sh KERNEL_CACHE SERIES SCANNER WORKDIR WRITER     (SERIES: 6.1 or 6.12)
set -euo pipefail
cache=$1 series=$2 scanner=$3 work=$4 writer=$5
# Names on the sticks are UTF-8; mtools turns them into FAT long names by the locale.
export LC_ALL=C.UTF-8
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

# Sticks: NAME FILE-SYSTEM LAYOUT [ANSWER]. Names are disk serials and mount folders in the
# guest; ANSWER is yes unless given.
sticks=(
  "W16 fat16 worm" "C16 fat16 cases" "D16 fat16 lower"
  "W32 fat32 worm" "C32 fat32 cases" "D32 fat32 lower"
  "WEX exfat worm" "CEX exfat cases" "DEX exfat lower"
  "V32 fat32 vbs" "V32N fat32 vbs no" "G32 fat32 gamarue" "G32N fat32 gamarue no"
  "K32 fat32 clones"
)
# The layouts write_worm_stick makes; each is written once into $work/gen-LAYOUT.
generated_layouts="vbs gamarue clones"
generated() { case " $generated_layouts " in *" $1 "*) return 0 ;; esac; return 1; }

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

# A written worm stick on a FAT32 image: every entry with its bytes, then every attribute value.
make_generated_stick() {
  local image=$1 layout=$2 label=$3 gen=$work/gen-$2 kind value path
  truncate -s 40M "$image" && mkfs.vfat -F 32 -n "$label" "$image" >/dev/null
  while read -r kind value path; do
    if [ "$kind" = d ]; then
      mmd -D s -i "$image" "::/$path" </dev/null
    else
      mcopy -D s -i "$image" "$gen/files/$path" "::/$path" </dev/null
    fi
  done <"$gen/layout"
  while read -r kind value path; do
    # shellcheck disable=SC2046
    mattrib -i "$image" $(mattrib_flags "$value") "::/$path" </dev/null
  done <"$gen/layout"
}

# Every entry of a FAT image as "path value" lines, sorted.
fat_tree() {
  mattrib -/ -i "$1" '::/' | while IFS= read -r line; do
    local letters=${line%%::/*} path=${line#*::/} value=0
    [ -n "$path" ] || continue
    case $letters in *A*) value=$((value + 32)) ;; esac
    case $letters in *S*) value=$((value + 4)) ;; esac
    case $letters in *H*) value=$((value + 2)) ;; esac
    case $letters in *R*) value=$((value + 1)) ;; esac
    echo "$path $value"
  done | sort
}

# What a restore of the removed entries must bring back: "d PATH" and "f MD5 PATH", sorted.
removed_entries() {
  local gen=$work/gen-$1 kind path
  while read -r kind path; do
    if [ "$kind" = d ]; then
      echo "d $path"
    else
      echo "f $(md5sum <"$gen/files/$path" | cut -d' ' -f1) $path"
    fi
  done <"$gen/worm" | sort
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
    read -r name fs layout answer <<<"$stick"
    echo "scan_stick $name $fs $layout $(mount_options "$fs") ${answer:-yes}"
    if generated "$layout" && [ "${answer:-yes}" = yes ]; then echo "restore_kept $name"; fi
  done
} >"$work/case.sh"

for layout in $generated_layouts; do
  "$writer" "$layout" "$work/gen-$layout"
done
disks=()
for stick in "${sticks[@]}"; do
  read -r name fs layout answer <<<"$stick"
  image="$work/$name.img"
  if generated "$layout"; then
    make_generated_stick "$image" "$layout" "$name"
  else
    case $fs in
      exfat) truncate -s 16M "$image" && mkfs.exfat -L "$name" "$image" >/dev/null ;;
      *) make_fat_stick "$image" "$fs" "$layout" "$name" ;;
    esac
  fi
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

# A written worm stick after its scan: every entry's attribute value and bytes as expected for
# the answer, and (after a Yes) everything removed back from the kept items, byte for byte.
check_generated_stick() {
  local name=$1 layout=$2 answer=$3 image=$4 gen=$work/gen-$2
  fat_tree "$image" >"$work/$name.tree"
  sort "$gen/tree-$answer" >"$work/$name.tree.expected"
  diff -u "$work/$name.tree.expected" "$work/$name.tree" >"$work/$name.treediff" ||
    { fail "$name: names or attribute values differ"; cat "$work/$name.treediff"; }
  rm -rf "$work/$name.copy" && mkdir "$work/$name.copy"
  mcopy -s -n -i "$image" '::/*' "$work/$name.copy/" </dev/null
  local bytes=after
  [ "$answer" = yes ] || bytes=files
  diff -r "$gen/$bytes" "$work/$name.copy" >"$work/$name.bytesdiff" ||
    { fail "$name: the bytes left differ"; cat "$work/$name.bytesdiff"; }
  if [ "$answer" = yes ]; then
    sed -n "s/^@@ $name restored //p" "$work/console.txt" | sort >"$work/$name.restored"
    removed_entries "$layout" >"$work/$name.restored.expected"
    grep "^@@ $name restore .* failed" "$work/console.txt" && fail "$name: a restore failed"
    diff -u "$work/$name.restored.expected" "$work/$name.restored" >"$work/$name.restorediff" ||
      { fail "$name: the kept items do not restore what was removed"; cat "$work/$name.restorediff"; }
  fi
  fsck.vfat -n "$image" >"$work/$name.fsck" 2>&1 || { fail "$name: fsck.vfat found damage"; cat "$work/$name.fsck"; }
}

for stick in "${sticks[@]}"; do
  read -r name fs layout answer <<<"$stick"
  answer=${answer:-yes}
  image="$work/$name.img"
  sed -n "s/^@@ $name| //p" "$work/console.txt" >"$work/$name.out"
  echo "--- $name ($fs, $layout, answering $answer): scanner output"
  cat "$work/$name.out"
  rc=$(sed -n "s/^@@ $name rc=//p" "$work/console.txt")
  known=yes
  [ "$fs" = exfat ] && [ "$exfat_attributes" != served ] && known=no

  # The questions asked, with the paths of malicious files cut to their names.
  sed -n -e 's/^\(RAV EVAVO REDOVER\|VIRUS FILE REMOVER\) : \(.*\) found .*/\2/p' \
    -e 's/^HIDDEN FILE RESTORER : \(.*\) ? \[Y\/n\] [yn]$/\1/p' "$work/$name.out" |
    sed 's|^Malicious file .*/|Malicious file |' | sort >"$work/$name.asked"
  expected_questions_$layout "$known" "$fs" | sort >"$work/$name.asked.expected"
  diff -u "$work/$name.asked.expected" "$work/$name.asked" >"$work/$name.diff" ||
    { fail "$name: questions differ"; cat "$work/$name.diff"; }

  # Offers to delete; those to make visible are no threats.
  offered=$(grep -vc -e 'was hidden by a worm' -e '^A hidden folder with a blank name' \
    "$work/$name.asked.expected" || true)
  removals=$offered
  [ "$answer" = yes ] || removals=0
  expected_caption "$removals" "$offered" "/media/user/$name" >"$work/$name.caption"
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
  # 0 nothing found; 1 all of it dealt with after Yes; 3 something left after No.
  expected_rc=1
  [ "$answer" = yes ] || expected_rc=3
  [ -s "$work/$name.asked.expected" ] || expected_rc=0
  [ "$rc" = "$expected_rc" ] || fail "$name: exit status $rc, expected $expected_rc"

  # What is left, read back by independent tools.
  if generated "$layout"; then
    check_generated_stick "$name" "$layout" "$answer" "$image"
    continue
  elif [ "$fs" = exfat ]; then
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
