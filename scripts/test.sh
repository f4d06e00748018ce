#!/usr/bin/env bash
# Sets everything up and runs every test: the native suite, the Win32 suite
# under Wine against the real pak.dll, and the sanitizer and fuzzing runs.
# With --quick: builds build/native only and runs the native suite (for
# development; CI runs everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${PAK_JOBS:-$(nproc)}

if [ "${1:-}" = "--quick" ]; then
  cmake --preset native >/dev/null
  cmake --build build/native -j "$jobs"
  (cd build/native && ctest --output-on-failure -j "$jobs")
  exit 0
fi

# What git does not ignore before the run; the run may add nothing to it.
untracked_before=$(git -C "$root" status --porcelain --untracked-files=all 2>/dev/null || true)
bash scripts/setup.sh
bash scripts/build.sh

echo "== native suite =="
rm -rf build/native/mount-marks
(cd build/native && ctest --output-on-failure -j "$jobs")
# The mount tests mount for real; each that could leaves a mark. A machine
# where every one of them was skipped has not tested pak mount.
if [ -z "$(ls -A build/native/mount-marks 2>/dev/null)" ]; then
  echo "every mount test was skipped: pak mount was not tested (see the skipped tests' reasons above)"
  exit 1
fi

echo "== Win32 suite under Wine (build/win32/pak.dll) =="
bash scripts/wine_ctest.sh build/win32 --output-on-failure -j "$jobs"

echo "== packages =="
bash scripts/package.sh

echo "== scripts/sanitize.sh =="
bash scripts/sanitize.sh
echo "== scripts/fuzz.sh =="
bash scripts/fuzz.sh
echo "== scripts/fuzz.sh --coverage =="
bash scripts/fuzz.sh --coverage
echo "== the source tree =="
untracked_after=$(git -C "$root" status --porcelain --untracked-files=all 2>/dev/null || true)
left=$(comm -13 <(printf '%s\n' "$untracked_before" | sort) <(printf '%s\n' "$untracked_after" | sort) | grep . || true)
if [ -n "$left" ]; then
  echo "the build or the tests left files in the source tree (they belong under build/ or the temporary folder):"
  printf '%s\n' "$left" | head -n 20
  exit 1
fi
echo "== all tests passed =="
