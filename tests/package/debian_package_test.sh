#!/bin/sh
# The Debian package as a user meets it: cpack makes it from the release build, apt-get installs
# it into this machine, the programs, manual pages, desktop entry and metainfo are where the
# system looks for them and pass its validators, and a purge leaves none of its files behind.
# Usage: debian_package_test.sh BUILD_FOLDER   (as root: it installs into the machine)
set -u
build=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg-deb dpkg-shlibdeps man desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/deps.sh lists its package)"
done
# Another apt-get or dpkg may hold the lock for a while.
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }

rm -rf "$build/package"
(cd "$build" && cpack --config CPackConfig.cmake -G DEB) >"$build/cpack-deb.log" 2>&1 ||
  fail "cpack: $(tail -20 "$build/cpack-deb.log")"
deb=$(ls "$build"/package/drivewarden_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package in $build/package"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/drivewarden ./usr/bin/drivewarden-scan \
  ./usr/share/applications/drivewarden.desktop \
  ./usr/share/metainfo/example.quillane.drivewarden.metainfo.xml \
  ./usr/share/icons/hicolor/32x32/apps/drivewarden.png \
  ./usr/share/icons/hicolor/48x48/apps/drivewarden.png \
  ./usr/share/icons/hicolor/128x128/apps/drivewarden.png \
  ./usr/share/icons/hicolor/256x256/apps/drivewarden.png \
  ./usr/share/icons/hicolor/scalable/apps/drivewarden.svg \
  ./usr/share/man/man1/drivewarden.1.gz ./usr/share/man/man1/drivewarden-scan.1.gz \
  ./usr/lib/systemd/user/drivewarden-scan.service; do
  printf '%s\n' "$contents" | grep -qx "$path" || fail "the package lacks $path; it holds: $contents"
done
# dpkg-shlibdeps found the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libsystemd0; do
  printf '%s\n' "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/drivewarden-scan >"$build/package/scan.bin"
file "$build/package/scan.bin" | grep -q ", stripped" || fail "drivewarden-scan is not stripped"

# A leftover from an interrupted run would hide what this install does.
dpkg -s drivewarden >/dev/null 2>&1 && apt purge drivewarden >/dev/null
trap 'dpkg -s drivewarden >/dev/null 2>&1 && apt purge drivewarden >/dev/null 2>&1' EXIT
apt install "$deb" >"$build/apt-install.log" 2>&1 || fail "apt-get install: $(tail -20 "$build/apt-install.log")"
files=$(dpkg -L drivewarden | while read -r f; do [ -d "$f" ] || echo "$f"; done)

/usr/bin/drivewarden-scan --help | grep -q "^Usage: drivewarden-scan" || fail "drivewarden-scan --help"
[ "$(man -w drivewarden-scan)" = /usr/share/man/man1/drivewarden-scan.1.gz ] ||
  fail "man -w drivewarden-scan: $(man -w drivewarden-scan 2>&1)"
[ "$(man -w drivewarden)" = /usr/share/man/man1/drivewarden.1.gz ] || fail "man -w drivewarden"
# The pages render without a complaint from groff.
for page in drivewarden drivewarden-scan; do
  warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
desktop-file-validate /usr/share/applications/drivewarden.desktop || fail "desktop-file-validate"
# The station's user unit runs the installed program as a watch that cleans and logs, and is
# installed disabled: no account runs it until it is turned on.
unit=/usr/lib/systemd/user/drivewarden-scan.service
grep -qx 'ExecStart=/usr/bin/drivewarden-scan --watch --assume-yes --journal' "$unit" ||
  fail "the unit's ExecStart: $(grep ExecStart "$unit")"
[ -z "$(find /etc/systemd/user -name drivewarden-scan.service 2>/dev/null)" ] ||
  fail "the station's unit is enabled after the install"
# Its syntax, its program and its manual page, checked as a unit file (a user manager, which
# --user would need, does not run here).
if command -v systemd-analyze >/dev/null 2>&1; then
  verified=$(systemd-analyze verify "$unit" 2>&1) || fail "systemd-analyze verify: $verified"
fi
appstreamcli validate --no-net /usr/share/metainfo/example.quillane.drivewarden.metainfo.xml ||
  fail "appstreamcli validate"

apt purge drivewarden >"$build/apt-purge.log" 2>&1 || fail "apt-get purge: $(tail -20 "$build/apt-purge.log")"
dpkg -s drivewarden >/dev/null 2>&1 && fail "drivewarden is still installed after the purge"
left=$(printf '%s\n' "$files" | while read -r f; do [ -e "$f" ] && echo "$f"; done)
[ -z "$left" ] || fail "left after the purge: $left"
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Debian package test passed"
