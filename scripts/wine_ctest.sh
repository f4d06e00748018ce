#!/usr/bin/env bash
# Runs ctest in a Win32 build directory under Wine, with a throwaway prefix of
# its own, and stops the Wine server at the end.
# Usage: scripts/wine_ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
source "$(dirname "$0")/wine_env.sh"
trap wine_stop EXIT
wine_start "$build"
cd "$build"
ctest "$@"
