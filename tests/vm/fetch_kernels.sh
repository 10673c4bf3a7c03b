#!/usr/bin/env bash
# Fetches Debian 12's own kernels and unpacks the parts a test VM boots with: the kernel image and
# the modules for virtio disks, FAT, exFAT and their character sets. Nothing is installed; the
# packages are kept in CACHE so a rerun only unpacks again when a newer package appears.
#   fetch_kernels.sh CACHE   ->  CACHE/<release>/{vmlinuz,modules/*.ko,version} and CACHE/kernels
set -euo pipefail
cache=$1
mkdir -p "$cache/debs"

# The 6.1 kernel that linux-image-amd64 pulls in, and the newest 6.12 kernel built for Debian 12.
# The list is read from the local apt index; `apt-get update` runs only when it knows none.
kernel_packages() {
  local meta six
  meta=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-6\.1\.[^ ]*-amd64\)$/\1/p' | head -n1)
  six=$(apt-cache pkgnames linux-image-6.12. 2>/dev/null |
    grep -E '^linux-image-6\.12\.[0-9]+\+deb12-amd64$' | sort -V | tail -n1)
  [ -n "$meta" ] && echo "$meta"
  [ -n "$six" ] && echo "$six"
}
packages=$(kernel_packages)
if [ "$(echo "$packages" | grep -c .)" -lt 2 ]; then
  apt-get update -qq >/dev/null 2>&1 || true
  packages=$(kernel_packages)
fi
[ -n "$packages" ] || { echo "fetch_kernels: no Debian 12 kernel package is known to apt" >&2; exit 1; }

# Module load order: each after those it needs. Built-in ones are simply absent.
modules="virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci virtio_blk
  nls_ascii nls_cp437 nls_utf8 nls_iso8859-1 fat vfat exfat"

: >"$cache/kernels.new"
for package in $packages; do
  version=$(apt-cache policy "$package" | sed -n 's/^ *Candidate: //p')
  deb="$cache/debs/${package}_${version//:/%3a}_amd64.deb"
  if [ ! -s "$deb" ]; then
    echo "fetch_kernels: downloading $package $version"
    rm -f "$cache/debs/${package}_"*.deb
    (cd "$cache/debs" && apt-get download -q "$package=$version" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    [ -s "$deb" ] || { echo "fetch_kernels: $package was not downloaded" >&2; exit 1; }
  fi
  release=${package#linux-image-}
  out="$cache/$release"
  if [ "$(cat "$out/package" 2>/dev/null)" != "$(basename "$deb")" ]; then
    rm -rf "$out" "$cache/unpack"
    mkdir -p "$cache/unpack" "$out/modules"
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$cache/unpack" --wildcards \
      './boot/vmlinuz-*' './lib/modules/*/kernel/drivers/virtio/*' \
      './lib/modules/*/kernel/drivers/block/virtio_blk.ko*' './lib/modules/*/kernel/fs/fat/*' \
      './lib/modules/*/kernel/fs/exfat/*' './lib/modules/*/kernel/fs/nls/*'
    cp "$cache/unpack/boot/vmlinuz-$release" "$out/vmlinuz"
    order=()
    for m in $modules; do
      file=$(find "$cache/unpack/lib/modules" -name "$m.ko" -o -name "$m.ko.xz" | head -n1)
      [ -n "$file" ] || continue
      # Unpacked here, as busybox's insmod takes plain modules and the guest is slow at it.
      case $file in
        *.xz) xz -dc "$file" >"$out/modules/$m.ko" ;;
        *) cp "$file" "$out/modules/$m.ko" ;;
      esac
      order+=("$m")
    done
    echo "${order[*]}" >"$out/module-order"
    rm -rf "$cache/unpack"
    basename "$deb" >"$out/package"
  fi
  echo "$release" >>"$cache/kernels.new"
done
mv "$cache/kernels.new" "$cache/kernels"
echo "fetch_kernels: ready: $(tr '\n' ' ' <"$cache/kernels")"
