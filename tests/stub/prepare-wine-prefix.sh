#!/usr/bin/env bash
# Makes the Wine prefix that the stub's end-to-end tests run in, once per build folder: a 32-bit
# prefix without the Mono and Gecko installers, which would ask questions on a display.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  wineboot --init >/dev/null 2>&1
fi
# Wait until the prefix's server has written everything and gone.
wineserver --wait
test -f "$prefix/system.reg"
# Wine links the user's Desktop, Documents and the like to the home folder of this machine; the
# tests extract onto the desktop, so they get folders of their own inside the prefix.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir "$link"
  fi
done
