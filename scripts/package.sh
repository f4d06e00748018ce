#!/usr/bin/env bash
# Installs the native build into a scratch prefix and makes both packages,
# then checks what they hold: the Debian package of pak with its compressed
# man page, copyright file, changelog and bash completion, passed by lintian
# without errors; the Windows zip with pak.dll, pak.exe and a user's README
# (not the developers' one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pak-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
problem() { echo "package: $*"; exit 1; }

cmake --install "$root/build/native" --prefix "$scratch/prefix" --strip >/dev/null
for f in bin/pak share/man/man1/pak.1.gz share/bash-completion/completions/pak \
  share/doc/pak/copyright share/doc/pak/changelog.gz; do
  [ -f "$scratch/prefix/$f" ] || problem "install lacks $f"
done
"$scratch/prefix/bin/pak" --help >/dev/null
gzip -t "$scratch/prefix/share/man/man1/pak.1.gz" || problem "the man page is no gzip file"
bash -n "$scratch/prefix/share/bash-completion/completions/pak" || problem "the completion does not parse"

rm -rf "$root/build/native/packages" "$root/build/win32/packages"
(cd "$root/build/native" && cpack >/dev/null)
(cd "$root/build/win32" && cpack >/dev/null)
deb=$(ls "$root"/build/native/packages/pak_*.deb)
zip=$(ls "$root"/build/win32/packages/pak-*-win32.zip)
dpkg-deb -c "$deb" >"$scratch/deb.txt"
for f in ./usr/bin/pak ./usr/share/man/man1/pak.1.gz ./usr/share/doc/pak/copyright \
  ./usr/share/doc/pak/changelog.gz ./usr/share/bash-completion/completions/pak; do
  grep -q " $f\$" "$scratch/deb.txt" || problem "$deb lacks $f"
done
! grep -q "README.md\$" "$scratch/deb.txt" || problem "$deb carries the developers' README"
# A pak that mounts (built with libfuse 3) needs the library and fusermount3.
if ldd "$scratch/prefix/bin/pak" | grep -q libfuse3; then
  for p in libfuse3-3 fuse3; do
    dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n' | grep -qx "$p" || problem "$deb does not depend on $p (pak mount)"
  done
fi
command -v lintian >/dev/null || problem "lintian is missing (bash scripts/setup.sh installs it)"
# Errors fail the check (exit status 1 or more of lintian's own); warnings
# are shown.
lintian --fail-on error --allow-root "$deb" || problem "lintian reports errors on $deb"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pak/copyright | grep -q "^License: Expat" ||
  problem "$deb does not state the MIT (Expat) licence"

unzip -Z1 "$zip" >"$scratch/zip.txt"
for f in pak.dll pak.exe README.txt pak.md plugin.md LICENSE.txt; do
  grep -q "/$f\$" "$scratch/zip.txt" || problem "$zip lacks $f"
done
! grep -q "README.md\$" "$scratch/zip.txt" || problem "$zip carries the developers' README"
unzip -p "$zip" '*/README.txt' >"$scratch/README.txt"
grep -q "Installing the plug-in" "$scratch/README.txt" || problem "the zip's README does not tell how to install"
! grep -qi "cmake\|mingw" "$scratch/README.txt" || problem "the zip's README holds build steps"
echo "package: $deb and $zip"
