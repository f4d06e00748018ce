#!/usr/bin/env bash
# Installs the native build into a scratch prefix and makes both packages,
# then checks what they hold: the Debian package of pak with its man page,
# the Windows zip with pak.dll, pak.exe and the README.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pak-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --install "$root/build/native" --prefix "$scratch/prefix" --strip >/dev/null
for f in bin/pak share/man/man1/pak.1; do
  [ -f "$scratch/prefix/$f" ] || { echo "package: install lacks $f"; exit 1; }
done
"$scratch/prefix/bin/pak" --help >/dev/null

(cd "$root/build/native" && cpack >/dev/null)
(cd "$root/build/win32" && cpack >/dev/null)
deb=$(ls "$root"/build/native/packages/pak_*.deb)
zip=$(ls "$root"/build/win32/packages/pak-*-win32.zip)
dpkg-deb -c "$deb" >"$scratch/deb.txt"
for f in ./usr/bin/pak ./usr/share/man/man1/pak.1; do
  grep -q " $f\$" "$scratch/deb.txt" || { echo "package: $deb lacks $f"; exit 1; }
done
unzip -Z1 "$zip" >"$scratch/zip.txt"
for f in pak.dll pak.exe README.md; do
  grep -q "/$f\$" "$scratch/zip.txt" || { echo "package: $zip lacks $f"; exit 1; }
done
echo "package: $deb and $zip"
