#!/bin/sh
# Runs one Windows test program under Wine on a private X server.
# Usage: run_with_display.sh PROGRAM.exe   (WINEPREFIX names the prefix)
set -u
. "$(dirname "$0")/wine_session.sh"
start_xvfb
timeout 300 wine "$1"
