#!/usr/bin/env bash
# Configures and builds both targets: build/native (Linux) and build/win32
# (pak.dll and the Win32 tests). Extra CMake arguments go to both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PAK_JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build/native" -j "$jobs"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "$@" >/dev/null
cmake --build "$root/build/win32" -j "$jobs"
echo "built: $root/build/win32/pak.dll and $root/build/native"
