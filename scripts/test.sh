#!/usr/bin/env bash
# Sets everything up and runs every test: the native suite, the Win32 suite
# under Wine against the real pak.dll, and the sanitizer and fuzzing runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh

echo "== native suite =="
(cd build/native && ctest --output-on-failure -j "${PAK_JOBS:-$(nproc)}")

echo "== Win32 suite under Wine (build/win32/pak.dll) =="
bash scripts/wine_ctest.sh build/win32 --output-on-failure -j "${PAK_JOBS:-$(nproc)}"

for step in scripts/sanitize.sh scripts/fuzz.sh; do
  if [ -f "$step" ]; then
    echo "== $step =="
    bash "$step"
  fi
done
echo "== all tests passed =="
