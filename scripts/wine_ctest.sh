#!/usr/bin/env bash
# Runs ctest in a Win32 build directory under Wine, with a throwaway prefix of
# its own: the server is started first (so that tests do not wait for it),
# the prefix is booted once, serially, and the server is stopped at the end.
# Usage: scripts/wine_ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The server must not inherit our output: whoever reads it would wait for it.
start_server() { wineserver -p </dev/null >/dev/null 2>&1; }
start_server
# Booting starts the prefix's background services, which live as long as the
# server and keep whatever output they inherit: give them none.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
else
  wineboot </dev/null >/dev/null 2>&1 || true
fi
cd "$build"
ctest "$@"
