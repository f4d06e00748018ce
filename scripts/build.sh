#!/usr/bin/env bash
# Configures and builds both targets: build/native (Linux) and build/win32
# (pak.dll and the Win32 tests). Extra CMake arguments go to both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${PAK_JOBS:-$(nproc)}
cmake --preset native "$@" >/dev/null
cmake --build build/native -j "$jobs"
cmake --preset win32 "$@" >/dev/null
cmake --build build/win32 -j "$jobs"
echo "built: $root/build/win32/pak.dll and $root/build/native"
