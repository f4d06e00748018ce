#!/usr/bin/env bash
# Installs what the project needs on Debian 12 and skips what is present:
# CMake, the native tool chain, clang for fuzzing (and llvm for the fuzz
# corpus's coverage report), the i686 mingw-w64 cross
# compiler, GoogleTest sources, unzip (to check the Windows zip), 32-bit
# Wine (with the i386 architecture), lintian (to check the Debian package),
# the locale sources (a test runs under Wine with code page 932) and libfuse 3
# with its mount helper (pak mount, and its tests, which mount for real).
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in cmake g++ make unzip lintian clang libclang-rt-14-dev llvm googletest g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 locales libfuse3-dev fuse3; do
  have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -eq 0 ]; then
  echo "setup: everything is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi
echo "setup: installing ${need[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
echo "setup: done"
