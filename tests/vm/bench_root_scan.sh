#!/usr/bin/env bash
# Measures, inside a VM on Debian 12's 6.1 kernel, the scan of a FAT32 stick whose root holds
# 10,000 files against the floor of the same work there (one listing plus one attribute ioctl per
# entry), and prints both times and their ratio. The floor is timed inside its program, the scan as
# a whole run; so the floor is also timed as a run (started, listing, exiting) like the scan, which
# is the least any scanning program pays. A measurement, not a test: nothing is asserted.
#   bench_root_scan.sh KERNEL_CACHE SCANNER WORKDIR [SERIES]
set -euo pipefail
cache=$1 scanner=$2 work=$3 series=${4:-6.1}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/vm_lib.sh"
release=$(grep -E "^${series//./\\.}[.-]" "$cache/kernels" | head -n1)
kernel="$cache/$release"
rm -rf "$work"
mkdir -p "$work/files"

# 10,000 plain files, one in a thousand hidden and system as a worm leaves it.
for i in $(seq -w 1 10000); do : >"$work/files/P$i.JPG"; done
truncate -s 64M "$work/bench.img"
mkfs.vfat -F 32 -n BENCH "$work/bench.img" >/dev/null
mcopy -i "$work/bench.img" "$work/files/"* ::/
for i in $(seq -w 1000 1000 10000); do mattrib -i "$work/bench.img" +h +s "::/P$i.JPG"; done
rm -rf "$work/files"

g++ -std=c++20 -O2 -Wall -Wextra -static-libstdc++ -static-libgcc -o "$work/attribute_floor" \
  "$here/attribute_floor.cpp"

cat >"$work/case.sh" <<'GUEST'
mkdir -p /media/user/BENCH
mount -t vfat -o uid=1000,gid=1000,shortname=mixed,utf8,showexec,flush "$(disk BENCH)" /media/user/BENCH
# The first pass finds every name by a search of the folder (vfat keeps no index), which is the
# cold cost; the rounds after it run with every entry in the kernel's caches.
echo "@@ cold $(su user -c '/bin/attribute_floor /media/user/BENCH')"
for round in 1 2 3; do
  echo "@@ $(su user -c '/bin/attribute_floor /media/user/BENCH')"
  echo "@@ floor-run $(su user -c '/bin/attribute_floor --time /bin/attribute_floor /media/user/BENCH' | tail -n1)"
  echo "@@ scan $(su user -c '/bin/attribute_floor --time /bin/drivewarden-scan --assume-no /media/user/BENCH' </dev/null | tail -n1)"
done
umount /media/user/BENCH
GUEST
vm_initramfs "$work/initramfs.cpio" "$kernel" "$work/case.sh" "$scanner" "$work/attribute_floor"
vm_boot "$kernel" "$work/initramfs.cpio" "$work/console.log" 600 "BENCH=$work/bench.img" || {
  tail -n 40 "$work/console.log"
  exit 1
}
tr -d '\r' <"$work/console.log" | grep '^@@ ' >"$work/figures"
floor=$(sed -n 's/^@@ floor \([0-9.]*\) ms.*/\1/p' "$work/figures" | sort -n | head -n1)
floor_run=$(sed -n 's/^@@ floor-run run \([0-9.]*\) ms.*/\1/p' "$work/figures" | sort -n | head -n1)
scan=$(sed -n 's/^@@ scan run \([0-9.]*\) ms.*/\1/p' "$work/figures" | sort -n | head -n1)
grep -m1 '^@@ floor [0-9]' "$work/figures" | sed 's/^@@ floor [0-9.]* ms, /stick: /'
echo "kernel: $release (TCG); best of 3 runs each with the entries cached"
echo "first floor pass, nothing cached:                $(sed -n 's/^@@ cold floor \([0-9.]*\) ms.*/\1/p' "$work/figures") ms"
echo "floor (listing + one attribute ioctl per entry): $floor ms"
echo "floor timed as a whole run, like the scan:       $floor_run ms"
echo "drivewarden-scan --assume-no:                    $scan ms"
awk -v s="$scan" -v f="$floor" 'BEGIN { printf "ratio scan / floor: %.2f\n", s / f }'
awk -v s="$scan" -v f="$floor_run" 'BEGIN { printf "ratio scan / floor as a run: %.2f\n", s / f }'
