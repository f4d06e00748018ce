#!/usr/bin/env bash
# Every program of the project meets a bad command line the same way: run in an
# empty folder, with an empty temporary folder, `--no-such-option` exits 2 and
# `--help` exits 0, and neither leaves anything in either folder; a program that
# takes no operand refuses a stray one the same way.
# Usage: program_arguments_test.sh PROGRAM[:no-operands]...   (PAK_RUNNER: wine, say)
set -u
runner=${PAK_RUNNER:-}
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case: arguments and the exit status they must give
check() {
  local program=$1 expected=$2; shift 2
  local here="$work/cwd" temp="$work/tmp"
  rm -rf "$here" "$temp" && mkdir -p "$here" "$temp"
  if [ -n "$runner" ]; then
    # Wine keeps its own server files in TMPDIR; a Windows program's temporary
    # folder is the prefix's, which the suite's throwaway prefix holds.
    (cd "$here" && $runner "$program" "$@" </dev/null >"$work/out" 2>&1)
  else
    (cd "$here" && TMPDIR="$temp" $runner "$program" "$@" </dev/null >"$work/out" 2>&1)
  fi
  local status=$?
  local left
  left=$( (ls -A "$here"; ls -A "$temp") | head -n 3 | tr '\n' ' ')
  if [ "$status" -ne "$expected" ] || [ -n "$left" ]; then
    echo "FAIL: $(basename "$program") $*: exit $status (expected $expected), left: ${left:-nothing}"
    sed 's/^/    /' "$work/out" | head -n 5
    failures=$((failures + 1))
  fi
}

for entry in "$@"; do
  program=${entry%%:*}
  check "$program" 2 --no-such-option
  check "$program" 2 --no-such-option=1
  check "$program" 0 --help
  case "$entry" in *:no-operands) check "$program" 2 stray-operand ;; esac
done
[ "$failures" -eq 0 ] && echo "every program refuses what it does not know: $# programs"
exit $((failures > 0))
