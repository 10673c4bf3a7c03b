#!/bin/busybox sh
# The first process of a test VM: loads the modules the host unpacked, in their order, runs the
# test's own /case.sh and powers the machine off. Every line meant for the host starts with "@@".
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp /media /home/user
# The ordinary user a desktop session runs as.
echo 'root:x:0:0:root:/root:/bin/sh' >/etc/passwd
echo 'user:x:1000:1000:user:/home/user:/bin/sh' >>/etc/passwd
printf 'root:x:0:\nuser:x:1000:\n' >/etc/group
chown 1000:1000 /home/user
for m in $(cat /etc/module-order); do
  insmod "/lib/modules/$m.ko" || echo "@@ insmod $m failed"
done
echo "@@ booted $(cut -d' ' -f1 /proc/uptime) $(uname -r)"
# The disk given with serial NAME, as the host named it.
disk() {
  for d in /sys/block/vd*; do
    [ "$(cat "$d/serial" 2>/dev/null)" = "$1" ] && { echo "/dev/${d##*/}"; return 0; }
  done
  echo "@@ no disk $1" >&2
  return 1
}
. /case.sh
echo "@@ finished $(cut -d' ' -f1 /proc/uptime)"
sync
poweroff -f
