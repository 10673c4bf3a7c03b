# Sourced by the Wine test scripts. Provides: copy_wine_prefix SHARED OWN.
#
# A test in a prefix of its own has its own Wine server, drive letters, registry and windows, so
# it may restart that server or take the keyboard focus while other Wine tests run. Wine's own
# program files (system32, syswow64, winsxs: nearly all of a prefix's 700 MB) are hard links,
# as Wine never writes them once the prefix is made; everything Wine or a test may write (the
# registry, win.ini, the user's folders, the drive letters) is a copy.
copy_wine_prefix() {
  _shared=$1 _own=$2
  rm -rf "$_own" && mkdir -p "$_own/drive_c/windows" || return 1
  for _item in "$_shared"/* "$_shared"/.[!.]*; do
    [ -e "$_item" ] || [ -L "$_item" ] || continue
    [ "${_item##*/}" = drive_c ] && continue
    cp -a "$_item" "$_own/" || return 1
  done
  for _item in "$_shared"/drive_c/* "$_shared"/drive_c/.[!.]*; do
    [ -e "$_item" ] || continue
    [ "${_item##*/}" = windows ] && continue
    cp -a "$_item" "$_own/drive_c/" || return 1
  done
  for _item in "$_shared"/drive_c/windows/* "$_shared"/drive_c/windows/.[!.]*; do
    [ -e "$_item" ] || continue
    case ${_item##*/} in
      system32 | syswow64 | winsxs) cp -al "$_item" "$_own/drive_c/windows/" || return 1 ;;
      *) cp -a "$_item" "$_own/drive_c/windows/" || return 1 ;;
    esac
  done
}
