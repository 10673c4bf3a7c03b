# Sourced by the VM tests: builds a guest's initramfs and boots it under QEMU (TCG, no KVM).
# A kernel folder is one made by fetch_kernels.sh.

vm_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# vm_initramfs OUT KERNEL_DIR CASE_SCRIPT PROGRAM...: an initramfs with busybox, the modules of
# the kernel, the programs (each at /bin/<name>) with the shared libraries ldd names, and the
# test's guest script as /case.sh.
vm_initramfs() {
  local out=$1 kernel=$2 case_script=$3
  shift 3
  local stage
  stage=$(mktemp -d)
  chmod 755 "$stage"
  mkdir -p "$stage/bin" "$stage/etc" "$stage/lib/modules" "$stage/proc" "$stage/sys" "$stage/dev"
  cp /bin/busybox "$stage/bin/busybox"
  cp "$kernel"/modules/*.ko "$stage/lib/modules/"
  cp "$kernel/module-order" "$stage/etc/module-order"
  cp "$vm_lib_dir/guest_init.sh" "$stage/init"
  cp "$case_script" "$stage/case.sh"
  chmod 755 "$stage/init"
  local program lib
  for program in "$@"; do
    cp "$program" "$stage/bin/"
    for lib in $(ldd "$program" 2>/dev/null | grep -o '/[^ ]*'); do
      mkdir -p "$stage$(dirname "$lib")"
      cp -L "$lib" "$stage$lib"
    done
  done
  (cd "$stage" && find . | cpio -o -H newc --quiet) >"$out"
  rm -rf "$stage"
}

# vm_boot KERNEL_DIR INITRAMFS LOG SECONDS DISK...: boots until the guest powers off, at most
# SECONDS. Each DISK is NAME=IMAGE, a raw image given as a virtio disk with serial NAME. The serial
# console goes to LOG. Fails when the guest did not finish its script in time.
vm_boot() {
  local kernel=$1 initramfs=$2 log=$3 seconds=$4
  shift 4
  local args=() disk n=0
  for disk in "$@"; do
    args+=(-drive "file=${disk#*=},format=raw,if=none,id=d$n,cache=unsafe"
      -device "virtio-blk-pci,drive=d$n,serial=${disk%%=*}")
    n=$((n + 1))
  done
  local start end status=0
  start=$(date +%s.%N)
  timeout --kill-after=5 "$seconds" qemu-system-x86_64 -accel tcg -m 512 -smp 1 -nodefaults \
    -no-user-config -display none -no-reboot -serial "file:$log" \
    -kernel "$kernel/vmlinuz" -initrd "$initramfs" \
    -append "console=ttyS0 panic=-1 quiet loglevel=3 mitigations=off" "${args[@]}" || status=$?
  end=$(date +%s.%N)
  vm_boot_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  if [ $status -ne 0 ]; then
    echo "vm_boot: QEMU ended with status $status after ${vm_boot_seconds}s (124: time limit)" >&2
    return 1
  fi
  if ! grep -q '^@@ finished' "$log"; then
    echo "vm_boot: the guest did not finish its script" >&2
    return 1
  fi
}

# The guest's uptime when its modules were loaded, from a boot log.
vm_booted_after() {
  sed -n 's/^@@ booted \([0-9.]*\) .*/\1/p' "$1" | tr -d '\r'
}
