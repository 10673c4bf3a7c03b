#!/bin/sh
# Runs a Windows test program under Wine in the build folder's own prefix.
: "${WINEPREFIX:=${DW_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
