#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, makes the seed corpus and runs
# each target for PAK_FUZZ_SECONDS seconds (default 60). Fails on any finding;
# the input that found it is kept in build/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [TARGET...]   (default: every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
seconds=${PAK_FUZZ_SECONDS:-60}
jobs=${PAK_JOBS:-$(nproc)}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(list_fuzzer extract_fuzzer delete_fuzzer pack_fuzzer console_reader_fuzzer)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAK_TESTS=OFF -DPAK_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log"; echo "fuzz: the build failed"; exit 1; }

# The targets and the corpus maker refuse what they do not know, as every program does.
programs=("$build/fuzz/make_corpus" "$build"/fuzz/*_fuzzer)
bash "$root/tests/program_arguments_test.sh" "${programs[@]}"

rm -rf "$build/seeds"
"$build/fuzz/make_corpus" "$build/seeds"

# The targets write their archives into a scratch directory of their own;
# in memory where the machine has it, as the file system work dominates.
scratch="$build/scratch"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch="/dev/shm/pak-fuzz-$$"; fi
rm -rf "$scratch" && mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"        # grows from run to run on this machine
  findings="$build/findings/$target"
  committed="$root/fuzz/corpus/$target"  # inputs that once found something
  mkdir -p "$corpus" "$findings"
  seeds="$build/seeds/$target"
  # The console host's reader takes the archives that the listing takes.
  [ "$target" = console_reader_fuzzer ] && seeds="$build/seeds/list_fuzzer"
  dirs=("$corpus" "$seeds")
  [ -d "$committed" ] && dirs+=("$committed")
  log="$build/$target.log"
  start=$(date +%s)
  set +e
  TMPDIR="$scratch" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1
  result=$?
  set -e
  elapsed=$(( $(date +%s) - start ))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  echo "fuzz: $target: ${elapsed} s, ${executions:-?} executions (${rate:-?}/s), corpus $(ls "$corpus" | wc -l) inputs"
  if [ $result -ne 0 ]; then
    echo "fuzz: $target FOUND A FAULT (exit $result); the log:"
    grep -v '^#[0-9]' "$log" | tail -n 60
    echo "fuzz: the input is in $findings/; replay it with: $build/fuzz/$target FILE"
    status=1
  fi
done
exit $status
