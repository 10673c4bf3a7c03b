# Sourced by the tests that hand the whole program a real stick (root only): an NTFS image on a
# loop device holding a hidden, system autorun.inf (attribute value 39). The stick is prepared
# while its disk does not read as removable, so it raises nothing; insert_stick then flags the
# disk removable and mounts it, as a stick arriving does. Needs `skip`, `fail` and `work` from
# the caller; the caller's exit trap calls stick_cleanup.
stick_device= stick_flag= stick_mounted=

stick_cleanup() {
  [ -n "$stick_mounted" ] && umount "$work/mnt" 2>/dev/null
  [ -n "$stick_flag" ] && umount "$stick_flag" 2>/dev/null
  [ -n "$stick_device" ] && losetup -d "$stick_device" 2>/dev/null
  stick_mounted= stick_flag= stick_device=
}

# Skips the test, naming what is missing, where a stick cannot be had here.
make_stick() {
  local tool
  [ "$(id -u)" -eq 0 ] || skip "needs root to attach a loop device and mount it"
  for tool in losetup mkntfs ntfs-3g python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -e /dev/fuse ] || skip "no /dev/fuse: FUSE is not available here"
  [ -e /dev/loop-control ] || skip "no /dev/loop-control: loop devices are not available"
  truncate -s 16M "$work/stick.img" && mkntfs -q -F -f -L WARDEN "$work/stick.img" >/dev/null 2>&1 ||
    skip "mkntfs could not make the image"
  stick_device=$(losetup -f --show "$work/stick.img" 2>/dev/null) ||
    skip "losetup could not attach the image"
  mkdir -p "$work/mnt"
  ntfs-3g "$stick_device" "$work/mnt" 2>/dev/null || skip "ntfs-3g could not mount the image"
  printf '[autorun]\r\nopen=worm.exe\r\n' >"$work/mnt/autorun.inf"
  python3 -c "import os,sys; os.setxattr(sys.argv[1], 'system.ntfs_attrib_be', (39).to_bytes(4, 'big'))" \
    "$work/mnt/autorun.inf" || fail "cannot set the NTFS attributes"
  umount "$work/mnt"
}

# Waits up to 10 s until the program PID watches the mount table: it holds its mountinfo open.
# The program reads the table once when it opens it, before its window comes up; a mount after
# both is seen as an arrival.
wait_watching_drives() {
  local fd
  for _ in $(seq 100); do
    for fd in /proc/"$1"/fd/*; do
      case "$(readlink "$fd" 2>/dev/null)" in */mountinfo) return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# The stick arrives: removable flag, then the mount.
insert_stick() {
  local flag=/sys/block/$(basename "$stick_device")/removable
  echo 1 >"$work/removable"
  mount --bind "$work/removable" "$flag" || skip "cannot bind-mount over $flag"
  stick_flag=$flag
  ntfs-3g "$stick_device" "$work/mnt" || fail "ntfs-3g could not mount the stick"
  stick_mounted=1
}
