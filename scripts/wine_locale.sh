#!/usr/bin/env bash
# Runs a Win32 program under Wine in a Unix locale of its own, from which Wine
# takes the program's ANSI code page (ja_JP: code page 932). The locale is
# compiled once into BUILD_DIR/locales with localedef, from the system's
# locale sources (Debian's package locales).
# Usage: scripts/wine_locale.sh LOCALE BUILD_DIR PROGRAM [ARGUMENTS...]
set -euo pipefail
locale=$1
locales="$2/locales"
shift 2
if [ ! -f "$locales/$locale.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$locales"
  localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" ||
    [ -f "$locales/$locale.UTF-8/LC_CTYPE" ] ||
    { echo "wine_locale: cannot make the locale $locale.UTF-8" >&2; exit 1; }
fi
export LOCPATH="$locales" LANG="$locale.UTF-8" LC_ALL="$locale.UTF-8"
exec wine "$@"
