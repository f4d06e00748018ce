#!/usr/bin/env bash
# End-to-end tests of the console host on real files: pak_test.sh SECTION.
# PAK is the program, PAK_RUNNER what runs it (wine for pak.exe, empty
# natively). Every path given to pak is relative, so that the same tests run
# under Wine. Exit 77 marks a section that does not apply (a skip).
set -u
section=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-console-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# Runs pak; stdout and stderr land in `out` and `err` without carriage
# returns, the exit status in $status. Standard input is never a terminal.
run() {
  ${PAK_RUNNER:-} "$PAK" "$@" >out.raw 2>err.raw </dev/null
  status=$?
  tr -d '\r' <out.raw >out
  tr -d '\r' <err.raw >err
}

fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; cat out
  echo "--- stderr:"; cat err
  failures=$((failures + 1))
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1"; }
expect_err() { grep -qF -- "$1" err || fail "$2: stderr lacks '$1'"; }
expect_no_err() { ! grep -qF -- "$1" err || fail "$2: stderr has '$1'"; }

# The listing of an archive as "size path" lines.
listing() {
  run list "$1"
  [ "$status" -eq 0 ] || fail "list $1: status $status"
  awk '{ print $1, $2 }' out
}

# Every regular file below a directory, with a checksum of its bytes.
files_of() { (cd "$1" && find . -type f -exec cksum {} + | awk '{ print $3, $1, $2 }' | sort); }

# The sample tree: lower-case names (the plug-in stores names in lower case),
# a file of every byte value, an empty file, an empty directory.
make_tree() {
  mkdir -p "$1/docs/deep" "$1/bin" "$1/empty_dir"
  printf 'hello\n' >"$1/readme.txt"
  head -c 3000 /dev/zero | tr '\0' 'a' >"$1/docs/a.txt"
  : >"$1/docs/deep/zero.dat"
  printf "$(printf '\\%03o' $(seq 0 255))" >"$1/bin/all_bytes.bin"
}

# An archive of the sample tree at its top level: bin/..., docs/..., readme.txt.
make_archive() {
  [ -d tree ] || make_tree tree
  rm -f "$1"
  run add "$1" tree/bin tree/docs tree/readme.txt --quiet
  [ "$status" -eq 0 ] || fail "making $1: status $status"
}

test_usage() {
  # Each case: the expected status, then the arguments.
  local cases=(
    "2"
    "2|frobnicate a.pak"
    "2|list"
    "2|list a.pak extra"
    "2|add a.pak"
    "2|delete a.pak"
    "2|extract a.pak readme.txt --masks *.txt"
    "2|list a.pak --into docs"
    "2|add a.pak x --json"
    "2|extract a.pak --bogus"
    "2|extract a.pak -C"
    "2|add a.pak x --yes --no"
    "2|list a.pak --safe"
    "2|extract a.pak --safe"
    "0|--help"
    "0|extract --help"
    "0|help"
  )
  local entry expected args
  for entry in "${cases[@]}"; do
    expected=${entry%%|*}
    args=""
    [ "$entry" != "$expected" ] && args=${entry#*|}
    # shellcheck disable=SC2086 # the arguments are split on purpose
    set -f; run $args; set +f
    expect_status "$expected" "pak $args"
    if [ "$expected" -eq 2 ]; then expect_err "Try 'pak --help'." "pak $args"; fi
    if [ "$expected" -eq 0 ]; then grep -q '^Usage: pak' out || fail "pak $args: no usage text"; fi
  done
  [ ! -e a.pak ] || fail "a usage error made an archive"

  # A missing archive is reported, and no empty file is left behind.
  for command in "list nope.pak" "extract nope.pak -C nope_out" "delete nope.pak x"; do
    # shellcheck disable=SC2086
    run $command
    expect_status 1 "$command"
    expect_err "no such archive" "$command"
    [ ! -e nope.pak ] && [ ! -e nope_out ] || fail "$command created nope.pak or nope_out"
  done

  # A file that is no PAK archive: the plug-in's own message, status 1.
  printf 'not an archive at all' >plain.pak
  run list plain.pak
  expect_status 1 "list of a non-PAK file"
  expect_err "PAK Archive: Isn't pak file" "list of a non-PAK file"
}

test_roundtrip() {
  make_tree src
  run add a.pak src
  expect_status 0 "add src"
  expect_err "adding: src" "progress lines of add"
  listing a.pak >list.txt
  printf '%s\n' "256 src/bin/all_bytes.bin" "3000 src/docs/a.txt" "0 src/docs/deep/zero.dat" \
    "6 src/readme.txt" >expected.txt
  diff expected.txt list.txt >/dev/null || fail "listing after add: $(cat list.txt)"

  run list a.pak --json
  expect_status 0 "list --json"
  cp out list.json
  "$CMAKE_COMMAND" -DFILE=list.json -DOUT=json.txt -P "$PAK_JSON_SCRIPT" ||
    fail "the JSON listing does not parse: $(cat list.json)"
  diff list.txt json.txt >/dev/null || fail "JSON listing differs from the text one: $(cat json.txt)"

  run extract a.pak -C out_dir
  expect_status 0 "extract everything"
  [ "$(files_of src)" = "$(files_of out_dir/src)" ] || fail "round trip: files differ"
  [ -z "$(ls out_dir | grep -v '^src$')" ] || fail "extraction left more than src: $(ls out_dir)"

  # Adding again replaces an entry regardless of case; --into puts files
  # under a directory, in lower case.
  printf 'changed\n' >src/readme.txt
  mkdir -p more && printf 'x' >more/UPPER.TXT
  run add a.pak --into SRC src/readme.txt
  expect_status 0 "replacing src/readme.txt"
  run add a.pak --into Notes/Sub more/UPPER.TXT
  expect_status 0 "add --into"
  listing a.pak >list.txt
  printf '%s\n' "256 src/bin/all_bytes.bin" "3000 src/docs/a.txt" "0 src/docs/deep/zero.dat" \
    "8 src/readme.txt" "1 notes/sub/upper.txt" >expected.txt
  diff expected.txt list.txt >/dev/null || fail "listing after the second add: $(cat list.txt)"

  # The archive inside the directory being added is left out.
  mkdir -p self && printf 'y' >self/one.txt
  run add self/s.pak self/one.txt
  run add self/s.pak self
  expect_status 0 "adding the folder that holds the archive"
  expect_err "it is the archive itself" "adding the folder that holds the archive"
  [ "$(listing self/s.pak)" = "$(printf '1 one.txt\n1 self/one.txt')" ] ||
    fail "archive added into itself: $(listing self/s.pak)"

  if [ -z "${PAK_RUNNER:-}" ]; then
    # Names are Windows-1252 text; JSON gets them as \u escapes, a quote and
    # a control character escaped.
    mkdir -p latin && printf 'e' >"latin/caf$(printf '\351').txt"
    printf 'q' >'latin/say"hi".txt' && printf 't' >"latin/tab$(printf '\t').txt"
    run add l.pak latin
    run list l.pak --json
    cp out l.json
    "$CMAKE_COMMAND" -DFILE=l.json -DOUT=l.txt -P "$PAK_JSON_SCRIPT" ||
      fail "the JSON listing of escaped names does not parse: $(cat l.json)"
    local escaped
    for escaped in 'latin/caf\u00e9.txt' 'latin/say\"hi\".txt' 'latin/tab\u0009.txt'; do
      grep -qF "\"$escaped\"" out || fail "JSON lacks $escaped: $(cat out)"
    done
  fi
}

test_extract() {
  make_archive a.pak
  # Each case: the PATHs (or options), then the files expected in the target,
  # each as "target file=source file" of the sample tree.
  local cases=(
    "readme.txt|readme.txt=readme.txt"
    "docs/deep/zero.dat|zero.dat=docs/deep/zero.dat"
    "docs|docs/a.txt=docs/a.txt docs/deep/zero.dat=docs/deep/zero.dat"
    'docs\deep readme.txt|deep/zero.dat=docs/deep/zero.dat readme.txt=readme.txt'
    "docs/a.txt bin/all_bytes.bin|a.txt=docs/a.txt all_bytes.bin=bin/all_bytes.bin"
    "docs/ docs|docs/a.txt=docs/a.txt docs/deep/zero.dat=docs/deep/zero.dat"
    "--masks *.txt|docs/a.txt=docs/a.txt readme.txt=readme.txt"
    "--masks docs/*;*.BIN|bin/all_bytes.bin=bin/all_bytes.bin docs/a.txt=docs/a.txt docs/deep/zero.dat=docs/deep/zero.dat"
    "|bin/all_bytes.bin=bin/all_bytes.bin docs/a.txt=docs/a.txt docs/deep/zero.dat=docs/deep/zero.dat readme.txt=readme.txt"
  )
  local n=0 entry args pair expected
  for entry in "${cases[@]}"; do
    n=$((n + 1))
    args=${entry%%|*}
    # shellcheck disable=SC2086
    set -f; run extract a.pak -C "t$n" $args; set +f
    expect_status 0 "extract $args"
    expected=""
    for pair in ${entry#*|}; do
      expected+="./${pair%%=*} $(cksum <"tree/${pair#*=}" | awk '{ print $1, $2 }')"$'\n'
    done
    [ "$(files_of "t$n")" = "$(printf '%s' "$expected" | sort)" ] ||
      fail "extract $args: got $(files_of "t$n")"
  done

  run extract a.pak -C t1 docs
  expect_err "extracting: docs/a.txt" "progress lines of extract"
  run extract a.pak -C t2 docs --quiet
  expect_no_err "extracting:" "extract --quiet"

  # Names that are not in the archive: nothing is extracted.
  for path in nope.txt README.TXT docs/a; do
    run extract a.pak -C missing readme.txt "$path"
    expect_status 1 "extract of $path"
    expect_err "$path: not in the archive" "extract of $path"
    [ -z "$(ls missing)" ] || fail "extract of $path wrote $(ls missing)"
  done

  # Existing files are never overwritten.
  mkdir -p busy/docs && printf 'mine' >busy/readme.txt && printf 'mine' >busy/docs/a.txt
  run extract a.pak -C busy readme.txt
  expect_status 1 "extract over an existing file"
  expect_err "Cannot create target file" "extract over an existing file"
  run extract a.pak -C busy docs
  expect_status 1 "extract of a directory over an existing file"
  expect_err "not overwritten, already in" "extract of a directory over an existing file"
  [ "$(cat busy/readme.txt)$(cat busy/docs/a.txt)" = "minemine" ] || fail "an existing file was overwritten"
  [ -f busy/docs/deep/zero.dat ] || fail "the merge did not bring docs/deep/zero.dat"
}

test_delete() {
  make_archive a.pak
  run delete a.pak docs/deep readme.txt
  expect_status 0 "delete docs/deep readme.txt"
  expect_err "deleting: readme.txt" "progress lines of delete"
  [ "$(listing a.pak)" = "$(printf '256 bin/all_bytes.bin\n3000 docs/a.txt')" ] ||
    fail "listing after delete: $(listing a.pak)"

  run delete a.pak docs/a.txt
  expect_status 0 "delete docs/a.txt"
  expect_err "deleting: a.txt" "the name behind the current path"
  run extract a.pak -C rest
  [ "$(files_of rest)" = "$(cd tree && files_of . | grep all_bytes)" ] ||
    fail "what is left after delete: $(files_of rest)"

  local before
  before=$(listing a.pak)
  run delete a.pak bin/all_bytes.bin nope
  expect_status 1 "delete of a missing name"
  expect_err "nope: not in the archive" "delete of a missing name"
  [ "$(listing a.pak)" = "$before" ] || fail "a failed delete changed the archive"
}

test_questions() {
  local long=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcdefghij.txt
  mkdir -p q && printf 'short' >q/short.txt && printf 'long' >"q/$long"
  # Each case: the answer option, the expected status, what stderr must say,
  # and the listing afterwards.
  local cases=(
    "|1|no terminal to ask: answered no|"
    "--no|1|answered no: --no|"
    "--yes|0|answered yes: --yes|5 q/short.txt"
  )
  local n=0 entry option expected said listed
  for entry in "${cases[@]}"; do
    n=$((n + 1))
    IFS='|' read -r option expected said listed <<<"$entry"
    # shellcheck disable=SC2086
    run add "q$n.pak" q $option
    expect_status "$expected" "long name with '$option'"
    expect_err "Only 50 chars is alowed" "long name with '$option'"
    expect_err "$said" "long name with '$option'"
    [ "$(listing "q$n.pak")" = "$listed" ] || fail "listing after '$option': $(listing "q$n.pak")"
  done
}

# A Ctrl-C in the middle of a long deletion or extraction. pak's stderr is a
# pipe that the test stops reading after the first line, so pak cannot finish
# before the signal: 2000 progress lines do not fit the pipe.
interrupted_run() {
  rm -f progress && mkfifo progress
  ${PAK_RUNNER:-} "$PAK" "$@" 2>progress </dev/null &
  local pid=$!
  exec 3<progress
  read -r _ <&3
  kill -INT "$pid"
  cat <&3 >err
  exec 3<&-
  wait "$pid"
  status=$?
  : >out
}

test_interrupt() {
  [ -z "${PAK_RUNNER:-}" ] || exit 77  # no Ctrl-C can be sent to a program under Wine here
  mkdir -p many
  local i
  for i in $(seq 1000 2999); do printf '%s' "$i" >"many/entry_${i}_padding_padding_padding_.txt"; done
  run add big.pak many --quiet
  expect_status 0 "making the big archive"

  interrupted_run extract big.pak -C stopped many
  expect_status 130 "extract stopped by Ctrl-C"
  expect_err "User break" "extract stopped by Ctrl-C"
  [ -z "$(ls -A stopped)" ] || fail "a stopped extraction left $(ls -A stopped | head -3)"

  interrupted_run delete big.pak many
  expect_status 130 "delete stopped by Ctrl-C"
  expect_err "answered yes: Ctrl-C asked to stop" "delete stopped by Ctrl-C"
  expect_err "User break" "delete stopped by Ctrl-C"
  local left
  left=$(listing big.pak | wc -l)
  [ "$left" -gt 0 ] && [ "$left" -lt 2000 ] || fail "entries left after the stop: $left"
  run extract big.pak -C rest
  expect_status 0 "extract after the stop"
  [ "$(ls rest/many | wc -l)" -eq "$left" ] || fail "not every entry left can be extracted"
  local f differing=0
  for f in rest/many/*; do cmp -s "$f" "many/${f##*/}" || differing=$((differing + 1)); done
  [ "$differing" -eq 0 ] || fail "$differing entries left after the stop have other contents"
}

# The number of copies of the archive $1 that --safe runs keep beside it.
safe_copies() { ls -A | grep -c "^\.$1\.pak-safe-"; }

test_safe() {
  make_archive a.pak
  # Each case: the command and its arguments. With --safe the archive comes
  # out the same, byte for byte, as changed in place, and no copy stays.
  local cases=(
    "delete|docs/deep readme.txt"
    "delete|bin"
    "add|tree/readme.txt"
    "add|--into docs tree/bin"
  )
  local entry command args
  for entry in "${cases[@]}"; do
    IFS='|' read -r command args <<<"$entry"
    cp a.pak in_place.pak && cp a.pak safe.pak
    # shellcheck disable=SC2086
    set -f; run "$command" in_place.pak $args --quiet; run "$command" safe.pak $args --safe; set +f
    expect_status 0 "$command --safe $args"
    cmp -s in_place.pak safe.pak || fail "$command --safe $args differs from the change in place"
    [ "$(safe_copies safe.pak)" -eq 0 ] || fail "$command --safe $args left a copy"
  done
  if [ -z "${PAK_RUNNER:-}" ]; then
    # The copy keeps the archive's permissions; through a link, the file
    # changes and the link stays a link.
    cp a.pak linked.pak && chmod 640 linked.pak && ln -s linked.pak link.pak
    run delete link.pak readme.txt --safe
    expect_status 0 "delete --safe through a link"
    [ -L link.pak ] || fail "delete --safe replaced the link"
    [ "$(stat -c %a linked.pak)" = 640 ] || fail "delete --safe changed the permissions"
    [ "$(listing linked.pak | grep -c readme.txt)" -eq 0 ] || fail "delete --safe through a link"
  fi
  run add new.pak tree/docs --safe --quiet
  expect_status 0 "add --safe to a new archive"
  [ "$(listing new.pak)" = "$(printf '3000 docs/a.txt\n0 docs/deep/zero.dat')" ] ||
    fail "add --safe to a new archive: $(listing new.pak)"

  # Only copies of this archive in the exact form are removed, by any add or
  # delete, also one that fails, and each is named.
  local removed=".a.pak.pak-safe-abc123 .a.pak.pak-safe-0z9y8x"
  local kept=".a.pak.pak-safe-abc12 .a.pak.pak-safe-abc1234 .a.pak.pak-safe-ABC123
    .a.pak.pak-safe-abc-12 .b.pak.pak-safe-abc123 a.pak.pak-safe-abc123 .a.pak.pak-safe-"
  local name
  # shellcheck disable=SC2086
  touch $removed $kept
  run delete a.pak nope
  expect_status 1 "delete of a missing name beside leftover copies"
  for name in $removed; do
    [ ! -e "$name" ] || fail "the leftover copy $name stays"
    expect_err "$name, left behind by a --safe run that was stopped" "removing $name"
  done
  for name in $kept; do [ -e "$name" ] || fail "$name was taken for a leftover copy"; done
  # shellcheck disable=SC2086
  rm -f $kept

  # A --safe change that fails leaves the archive as it was, and no copy.
  local long=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcdefghij.txt
  mkdir -p q && printf 'short' >q/short.txt && printf 'long' >"q/$long"
  cp a.pak before.pak
  run add a.pak q --safe --no
  expect_status 1 "add --safe answered no"
  expect_err "the archive stays as it was (--safe)" "add --safe answered no"
  cmp -s a.pak before.pak || fail "a failed add --safe changed the archive"
  [ "$(safe_copies a.pak)" -eq 0 ] || fail "a failed add --safe left a copy"

  # No room for a second copy: refused before anything changes.
  if truncate -s 1T huge.pak 2>/dev/null; then
    run add huge.pak tree/readme.txt --safe
    expect_status 1 "add --safe to an archive larger than the free space"
    expect_err "not enough free space" "add --safe to an archive larger than the free space"
    [ "$(stat -c %s huge.pak)" = 1099511627776 ] || fail "the refused add --safe changed huge.pak"
    [ "$(safe_copies huge.pak)" -eq 0 ] || fail "the refused add --safe left a copy"
  fi
}

# Nanoseconds since the epoch.
now_ns() { date +%s%N; }

# Runs `pak "$@"`, a --safe change of k.pak, from start.pak to the end, then
# from start.pak again, killed with SIGKILL at fractions of that run's time.
# After each kill k.pak is the old or the new archive, byte for byte, with
# at most one copy beside it, which the next run removes and names.
kill_at_moments() {
  local what=$1
  shift
  cp start.pak k.pak && sync k.pak
  local t0 t1
  t0=$(now_ns)
  run "$@"
  t1=$(now_ns)
  expect_status 0 "$what to the end"
  cp k.pak new.pak
  local percent pid copies outcome left=0
  for percent in 5 20 35 50 65 80 95; do
    cp start.pak k.pak && sync k.pak
    "$PAK" "$@" >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep "$(awk -v t=$((t1 - t0)) -v p="$percent" 'BEGIN { printf "%.3f", t * p / 100 / 1e9 }')"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    outcome=damaged
    if cmp -s k.pak start.pak; then outcome=old; elif cmp -s k.pak new.pak; then outcome=new; fi
    [ "$outcome" != damaged ] || fail "$what killed at $percent%: neither the old nor the new archive"
    copies=$(safe_copies k.pak)
    [ "$copies" -le 1 ] || fail "$what killed at $percent%: $copies copies beside the archive"
    run delete k.pak no/such/entry
    if [ "$copies" -eq 1 ]; then
      left=$((left + 1))
      expect_err "left behind by a --safe run that was stopped" "the run after $what killed at $percent%"
    fi
    [ "$(safe_copies k.pak)" -eq 0 ] || fail "a copy stays after the run after $what killed at $percent%"
    echo "$what killed at $percent%: $outcome archive, $copies copy"
  done
  # The kills are to land while the change goes on.
  [ "$left" -gt 0 ] || fail "$what: no kill came while the copy was there"
}

test_safe_kill() {
  [ -z "${PAK_RUNNER:-}" ] || exit 77  # SIGKILL and flock are tested natively
  # 16 entries of 4 MiB, each of one letter.
  mkdir -p big
  local letter
  for letter in a b c d e f g h i j k l m n o p; do
    head -c 4194304 /dev/zero | tr '\0' "$letter" >"big/$letter.bin"
  done
  run add start.pak big --quiet
  expect_status 0 "making the 64 MiB archive"
  rm -rf big
  head -c 33554432 /dev/zero | tr '\0' 'z' >extra.bin

  kill_at_moments "delete --safe" delete k.pak big/a.bin --safe --quiet
  kill_at_moments "add --safe" add k.pak extra.bin --safe --quiet
  rm -f k.pak new.pak start.pak extra.bin

  # A run that is still changing the archive keeps its copy, and keeps other
  # writers out. Its progress goes to a pipe that is read no further after
  # the first line, so that it waits in the middle of the deletion.
  mkdir -p many
  local i
  for i in $(seq 1000 2999); do printf '%s' "$i" >"many/entry_${i}_padding_padding_padding_.txt"; done
  run add live.pak many --quiet
  rm -f progress && mkfifo progress
  "$PAK" delete live.pak many --safe 2>progress </dev/null &
  local pid=$!
  exec 3<progress
  read -r _ <&3
  [ "$(safe_copies live.pak)" -eq 1 ] || fail "no copy while the --safe delete goes on"
  run add live.pak many/entry_1000_padding_padding_padding_.txt --safe
  expect_status 1 "add --safe during a --safe delete"
  expect_err "another program has it open" "add --safe during a --safe delete"
  run delete live.pak many/entry_1000_padding_padding_padding_.txt
  expect_status 1 "delete in place during a --safe delete"
  [ "$(safe_copies live.pak)" -eq 1 ] || fail "another run removed the copy of a --safe run"
  cat <&3 >/dev/null
  exec 3<&-
  wait "$pid"
  status=$?
  expect_status 0 "the --safe delete after the others"
  [ -z "$(listing live.pak)" ] || fail "the --safe delete did not delete everything"
  [ "$(safe_copies live.pak)" -eq 0 ] || fail "the --safe delete left its copy"
}

case "$section" in
  usage | roundtrip | extract | delete | questions | interrupt | safe | safe_kill) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
