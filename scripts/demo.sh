#!/usr/bin/env bash
# The demonstration: the console host on a sample archive it
# makes itself (create, add a directory, list, extract, delete, list again),
# natively with build/native/pak and then with build/win32/pak.exe and the
# real pak.dll under Wine. PAK_NATIVE_BUILD and PAK_WIN32_BUILD choose other
# build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "${PAK_NATIVE_BUILD:-$root/build/native}" && pwd)
win32=$(cd "${PAK_WIN32_BUILD:-$root/build/win32}" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/pak-demo-XXXXXX")
source "$root/scripts/wine_env.sh"
wine_started=false
cleanup() {
  if $wine_started; then wine_stop; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Shows a command, then runs it.
show() {
  echo "\$ $*"
  "$@"
}

# The sample files: a small project directory.
make_sample() {
  mkdir -p "$1/project/docs" "$1/project/src"
  printf 'A sample project for the PAK demonstration.\n' >"$1/project/readme.txt"
  printf 'How to use it.\n' >"$1/project/docs/guide.txt"
  printf 'int main() { return 0; }\n' >"$1/project/src/main.c"
  printf '#pragma once\n' >"$1/project/src/main.h"
}

# The demonstration with one pak program; paths are relative, as Wine wants.
demonstrate() {
  local title=$1
  shift
  local dir="$work/$title"
  mkdir -p "$dir"
  make_sample "$dir"
  (
    cd "$dir"
    echo
    echo "=== $title: $* ==="
    show "$@" add sample.pak project
    show "$@" list sample.pak
    show "$@" extract sample.pak -C out
    show "$@" delete sample.pak project/src project/readme.txt
    show "$@" list sample.pak --json
    echo "--- extracted and compared byte for byte with the originals:"
    diff -r project out/project && find out -type f | sort
  )
}

demonstrate native "$native/pak"

wine_started=true
wine_start "$win32"
demonstrate wine wine "$win32/pak.exe"
echo
echo "demonstration done"
