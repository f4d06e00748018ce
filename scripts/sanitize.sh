#!/usr/bin/env bash
# Builds the native suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build/asan and runs all of it, the fault sweep included. Any finding
# (memory error, leak, undefined behaviour) stops its test and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/asan"
jobs=${PAK_JOBS:-$(nproc)}

(cd "$root" && cmake --preset asan >/dev/null)
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log"; echo "sanitize: the build failed"; exit 1; }

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
cd "$build"
ctest --output-on-failure -j "$jobs"
