# Sourced by the scripts: installs the Debian packages that are missing, as root or through sudo.
dw_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# What building the Linux program and the core needs.
DW_BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-svg-dev libudev-dev libssl-dev nlohmann-json3-dev
  libblkid-dev libsystemd-dev)
# What the Windows cross build and its tests under Wine need.
DW_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64)
# What the tests on real file systems and screens need.
DW_TEST_PACKAGES=(locales-all ntfs-3g fuse3 systemd xvfb xauth xdotool x11-utils imagemagick fonts-liberation
  dbus-x11 qt6-qpa-plugins dbus-daemon python3-dbus python3-gi trayer openbox)
# What making and checking the Debian package and the Windows ZIP needs.
DW_PACKAGING_PACKAGES=(dpkg-dev file man-db desktop-file-utils appstream unzip)
# What the VM tests on real vfat and exfat drivers need; the kernels they boot are Debian 12's own
# packages, fetched with apt-get download from the bookworm and bookworm-security sources.
DW_TEST_PACKAGES+=(qemu-system-x86 busybox-static dosfstools mtools exfatprogs cpio xz-utils)
# What the fuzz targets need: clang with libFuzzer and the sanitizer runtimes.
DW_TEST_PACKAGES+=(clang-14 libclang-rt-14-dev)
# Loop devices, ext4 images and mounts for the tests on real file systems.
DW_TEST_PACKAGES+=(mount util-linux e2fsprogs)
