#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, makes the seed corpus and runs
# each target for PAK_FUZZ_SECONDS seconds (default 60). Fails on any finding;
# the input that found it is kept in build/fuzz/findings/<target>/.
#
# With --coverage it fuzzes nothing: it builds the targets once more in
# build/fuzz-coverage (no sanitizers, the plug-in's sources with clang's
# coverage mapping), runs each target once over its corpus (what the runs
# here have grown, the seeds and the committed inputs) and prints the lines
# and branches covered per folder of the plug-in, and the uncovered ones per
# file into build/fuzz-coverage/report.txt.
# Usage: scripts/fuzz.sh [--coverage] [TARGET...]   (default: every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
seconds=${PAK_FUZZ_SECONDS:-60}
jobs=${PAK_JOBS:-$(nproc)}
coverage=0
targets=()
for argument in "$@"; do
  case "$argument" in
    --coverage) coverage=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    list_fuzzer|extract_fuzzer|delete_fuzzer|pack_fuzzer|console_reader_fuzzer) targets+=("$argument") ;;
    *) echo "fuzz: unknown target or option: $argument (see --help)" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(list_fuzzer extract_fuzzer delete_fuzzer pack_fuzzer console_reader_fuzzer)

# The corpus of a target: what the runs on this machine have grown, the
# generated seeds and the committed findings.
corpus_dirs() {
  local target=$1
  local seeds="$build/seeds/$target"
  # The console host's reader takes the archives that the listing takes.
  [ "$target" = console_reader_fuzzer ] && seeds="$build/seeds/list_fuzzer"
  dirs=("$build/corpus/$target" "$seeds")
  [ -d "$root/fuzz/corpus/$target" ] && dirs+=("$root/fuzz/corpus/$target")   # inputs that once found something
  return 0
}

if [ $coverage -eq 1 ]; then
  cover="$root/build/fuzz-coverage"
  CC=clang CXX=clang++ cmake -S "$root" -B "$cover" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAK_TESTS=OFF \
    -DPAK_FUZZ=ON -DPAK_FUZZ_COVERAGE=ON >/dev/null
  cmake --build "$cover" -j "$jobs" --target fuzz_all >"$cover/build.log" 2>&1 ||
    { tail -n 60 "$cover/build.log"; echo "fuzz: the coverage build failed"; exit 1; }
  rm -rf "$build/seeds" "$cover/profiles"
  mkdir -p "$build" "$cover/profiles"
  LLVM_PROFILE_FILE="$cover/make_corpus.profraw" "$cover/fuzz/make_corpus" "$build/seeds" >/dev/null
  scratch="$cover/scratch"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch="/dev/shm/pak-fuzz-coverage-$$"; fi
  rm -rf "$scratch" && mkdir -p "$scratch"
  trap 'rm -rf "$scratch"' EXIT
  objects=()
  for target in "${targets[@]}"; do
    corpus_dirs "$target"
    mkdir -p "$build/corpus/$target"
    inputs=$(cat <(for d in "${dirs[@]}"; do ls "$d"; done) | wc -l)
    start=$(date +%s)
    LLVM_PROFILE_FILE="$cover/profiles/$target.profraw" TMPDIR="$scratch" \
      "$cover/fuzz/$target" -runs=0 "${dirs[@]}" >"$cover/$target.log" 2>&1 ||
      { grep -v '^#[0-9]' "$cover/$target.log" | tail -n 40; echo "fuzz: an input of $target failed its oracle"; exit 1; }
    echo "fuzz: coverage: $target ran its $inputs inputs in $(( $(date +%s) - start )) s"
    objects+=(-object "$cover/fuzz/$target")
  done
  llvm-profdata merge -sparse "$cover"/profiles/*.profraw -o "$cover/corpus.profdata"
  folders=(hostapi archive listing extract modify plugin)
  llvm-cov report "${objects[@]:1}" -instr-profile="$cover/corpus.profdata" \
    "${folders[@]/#/$root/}" >"$cover/report.txt" 2>"$cover/report.log"
  # (The targets share the archive library; its inline functions may carry
  # several profiles, which llvm-cov warns about in report.log.)
  # Per folder (modify/ per subfolder), from the rows of the files: lines
  # and branches, all and missed; then archive/, extract/ and modify/ together,
  # the figure the project keeps at 90 % of branches or more.
  echo "fuzz: coverage of the plug-in by the fuzz corpus alone (${targets[*]}):"
  awk -v root="$root/" '
    NF >= 13 && $1 ~ /\.(cpp|h)$/ {
      name = $1; sub("^" root, "", name)
      n = split(name, parts, "/")
      folder = (parts[1] == "modify" && n > 2) ? parts[1] "/" parts[2] : parts[1]
      lines[folder] += $8; missedLines[folder] += $9; branches[folder] += $11; missedBranches[folder] += $12
      if (folder ~ /^(archive|extract|modify)/) { b += $11; m += $12 }
      allLines += $8; allMissedLines += $9; allBranches += $11; allMissedBranches += $12
    }
    function pct(all, missed) { return all == 0 ? "-" : sprintf("%.1f", 100 * (all - missed) / all) }
    END {
      for (f in lines) printf "  %-16s %7d %7s %% %8d %7s %%\n", f, lines[f], pct(lines[f], missedLines[f]), branches[f], pct(branches[f], missedBranches[f]) | "sort"
      close("sort")
      printf "  %-16s %7d %7s %% %8d %7s %%\n", "all", allLines, pct(allLines, allMissedLines), allBranches, pct(allBranches, allMissedBranches)
      if (b) printf "fuzz: coverage: archive/, extract/ and modify/: %s %% of %d branches\n", pct(b, m), b
    }' "$cover/report.txt" | { echo "  folder             lines covered   branches covered"; cat; }
  echo "fuzz: coverage: the report per file is $cover/report.txt"
  exit 0
fi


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
  mkdir -p "$corpus" "$findings"
  corpus_dirs "$target"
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
