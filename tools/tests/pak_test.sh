#!/usr/bin/env bash
# End-to-end tests of the console host on real files: pak_test.sh SECTION.
# PAK is the program, PAK_RUNNER what runs it (wine for pak.exe, empty
# natively). Every path given to pak is relative, so that the same tests run
# under Wine. Exit 77 marks a section that does not apply (a skip).
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-console-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A relative path whose full path, as pak makes it, has $1 characters:
# folders of 40 characters, then the rest.
long_path() {
  local rest=$(($1 - ${#PWD} - 1)) path=""
  native || rest=$((rest - 2))  # Z:
  while [ "$rest" -gt 41 ]; do
    path+=dddddddddddddddddddddddddddddddddddddddd/
    rest=$((rest - 41))
  done
  printf '%s' "$path"
  printf 'e%.0s' $(seq "$rest")
}

# The listing of an archive as "size path" lines.
listing() {
  run list "$1"
  [ "$status" -eq 0 ] || fail "list $1: status $status"
  awk '{ print $1, $2 }' out
}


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
  run add "$1" -C tree bin docs readme.txt --quiet
  [ "$status" -eq 0 ] || fail "making $1: status $status"
}


test_usage() {
  # Each case: the expected status, then the arguments.
  local cases=(
    "2"
    "2|frobnicate a.pak"
    "2|list"
    "2|add a.pak"
    "2|delete a.pak"
    "2|list a.pak --into docs"
    "2|add a.pak x --json"
    "2|extract a.pak --bogus"
    "2|extract a.pak -C"
    "2|add a.pak x --yes --no"
    "2|list a.pak --safe"
    "2|extract a.pak --safe"
    "2|extract a.pak --overwrite --skip-existing"
    "2|add a.pak x --overwrite"
    "2|add a.pak x -C tree"
    "2|cat a.pak"
    "2|cat a.pak x y"
    "2|check a.pak x"
    "2|delete a.pak x --json"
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
  # The help writes masks in the quotes of the shell pak runs in: cmd keeps
  # single quotes as part of the argument.
  local quoted="'M1;M2'"
  native || quoted='"M1;M2"'
  for args in --help "help extract"; do
    # shellcheck disable=SC2086
    run $args
    expect_out "--masks $quoted" "pak $args"
  done

  run --version
  expect_status 0 "pak --version"
  grep -q '^pak [0-9]' out || fail "pak --version: $(cat out)"

  # A missing archive is reported, and no empty file is left behind.
  for command in "list nope.pak" "extract nope.pak -C nope_out" "delete nope.pak x" "cat nope.pak x" \
    "check nope.pak"; do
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
  expect_err "pak: plain.pak: isn't pak file" "list of a non-PAK file"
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
  run add a.pak --into SRC -C src readme.txt
  expect_status 0 "replacing src/readme.txt"
  run add a.pak --into Notes/Sub -C more UPPER.TXT
  expect_status 0 "add --into"
  listing a.pak >list.txt
  printf '%s\n' "256 src/bin/all_bytes.bin" "3000 src/docs/a.txt" "0 src/docs/deep/zero.dat" \
    "8 src/readme.txt" "1 notes/sub/upper.txt" >expected.txt
  diff expected.txt list.txt >/dev/null || fail "listing after the second add: $(cat list.txt)"

  # The archive inside the directory being added is left out.
  mkdir -p self && printf 'y' >self/one.txt
  run add self/s.pak -C self one.txt
  run add self/s.pak self
  expect_status 0 "adding the folder that holds the archive"
  expect_err "it is the archive itself" "adding the folder that holds the archive"
  [ "$(listing self/s.pak)" = "$(printf '1 one.txt\n1 self/one.txt')" ] ||
    fail "archive added into itself: $(listing self/s.pak)"

  if [ -z "${PAK_RUNNER:-}" ]; then
    # Names are UTF-8 on disk and Windows-1252 inside the archive; JSON gets
    # them as \u escapes, a quote and a control character escaped.
    mkdir -p latin && printf 'e' >"latin/caf$(printf '\303\251').txt"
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

  # A target folder that extract makes takes the place of its temporary
  # folder, and nothing stays beside it; an existing one keeps its identity
  # and receives the items.
  [ -z "$(find . -maxdepth 1 -name '*.pak-*')" ] || fail "left beside the targets: $(find . -maxdepth 1 -name '*.pak-*')"
  mkdir existing
  local identity
  identity=$(stat -c %i existing)
  run extract a.pak -C existing docs/a.txt readme.txt
  expect_status 0 "extract into an existing folder"
  [ "$(stat -c %i existing)" = "$identity" ] || fail "the existing target folder was replaced"
  [ "$(ls -A existing | tr '\n' ' ')" = "a.txt readme.txt " ] || fail "extract into an existing folder: $(ls -A existing)"

  run extract a.pak -C t1 docs
  expect_err "extracting: docs/a.txt" "progress lines of extract"
  run extract a.pak -C t2 docs --quiet
  expect_no_err "extracting:" "extract --quiet"

  # Names that are not in the archive: nothing is extracted, and the target
  # directory is not made.
  for path in nope.txt docs/a docs/deep/zero; do
    run extract a.pak -C missing readme.txt "$path"
    expect_status 1 "extract of $path"
    expect_err "$path: not in the archive" "extract of $path"
    [ ! -e missing ] || fail "extract of $path made its target: $(ls missing)"
  done
  # A failed extraction leaves no directory it made, however deep.
  printf 'not an archive' >plain.pak
  run extract plain.pak -C made/deeper
  expect_status 1 "extract of a non-PAK file"
  [ ! -e made ] || fail "a failed extract left its target directory"
}

# Files that are already in the target: refused by default, replaced with
# --overwrite or --yes, kept with --skip-existing; no temporary directory is
# ever left in the target.
test_existing() {
  make_archive a.pak
  # Each case: the options, the expected status, what stderr must say, and
  # the contents of readme.txt and docs/a.txt afterwards ("mine" is ours).
  local cases=(
    "readme.txt|1|pak: readme.txt: cannot create target file (it exists)|mine mine"
    "docs|1|pak: docs/a.txt: cannot create target file (it exists)|mine mine"
    "|1|pak: readme.txt: cannot create target file (it exists)|mine mine"
    "docs --no|1|pak: docs/a.txt: cannot create target file (it exists)|mine mine"
    "readme.txt docs --skip-existing|0|pak: docs/a.txt: kept the file that is already in busy|mine mine"
    "readme.txt docs --overwrite|0||hello aaaa"
    "--yes|0||hello aaaa"
  )
  local entry options expected said contents
  for entry in "${cases[@]}"; do
    IFS='|' read -r options expected said contents <<<"$entry"
    rm -rf busy && mkdir -p busy/docs && printf 'mine' >busy/readme.txt && printf 'mine' >busy/docs/a.txt
    # shellcheck disable=SC2086
    run extract a.pak -C busy $options
    expect_status "$expected" "extract $options over existing files"
    [ -z "$said" ] || expect_err "$said" "extract $options over existing files"
    local now
    now="$(cat busy/readme.txt) $(head -c 4 busy/docs/a.txt)"
    [ "$now" = "$contents" ] || fail "extract $options over existing files: the files hold '$now'"
    [ -z "$(ls busy | grep -i '^wox')" ] || fail "extract $options left $(ls busy | grep -i '^wox')"
    # Whatever was not in the way arrived.
    case "$options" in
      readme.txt*) ;;
      *) [ -f busy/docs/deep/zero.dat ] || fail "extract $options did not bring docs/deep/zero.dat" ;;
    esac
  done
  # A read-only file is replaced by --overwrite or a yes, and each such file
  # is named; one that is kept keeps its mark.
  local answers
  for answers in --overwrite --yes --skip-existing; do
    rm -rf busy && mkdir -p busy && printf 'mine' >busy/readme.txt && chmod 444 busy/readme.txt
    run extract a.pak -C busy readme.txt "$answers"
    expect_status 0 "extract $answers over a read-only file"
    if [ "$answers" = --skip-existing ]; then
      [ "$(cat busy/readme.txt)" = mine ] || fail "extract $answers replaced a read-only file"
      expect_no_err "read-only" "extract $answers over a read-only file"
    else
      [ "$(cat busy/readme.txt)" = hello ] || fail "extract $answers over a read-only file: $(cat busy/readme.txt)"
      expect_err "pak: readme.txt: replacing the read-only file in busy" "extract $answers over a read-only file"
    fi
  done
  chmod -R u+w busy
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
  expect_err "deleting: docs/a.txt" "progress lines name the entry by its whole path"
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
  # A no stops the whole add: the long name and the file kept out are named
  # and counted, and the hint says what --yes and --no do.
  local cases=(
    "|1|--yes leaves out every name too long and adds the rest, --no adds nothing|"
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
    if [ "$expected" -ne 0 ]; then
      expect_err "q${sep}short.txt: not added: the add stopped at the name too long q${sep}$long (answered no)" \
        "long name with '$option'"
      expect_err "0 files added, 2 skipped (1 name too long, 1 not added)" "long name with '$option'"
    fi
    if [ -z "$listed" ]; then
      # Nothing was added to an archive that did not exist: none is left behind.
      [ ! -e "q$n.pak" ] || fail "'$option' left q$n.pak behind"
    else
      [ "$(listing "q$n.pak")" = "$listed" ] || fail "listing after '$option': $(listing "q$n.pak")"
    fi
  done
}

# A signal in the middle of a long command: interrupted_run SIGNAL PATTERN
# ARGS... sends SIGNAL once a line of stderr holds PATTERN. pak's stderr is a
# pipe that the test stops reading there, so pak cannot finish before the
# signal: 2000 progress lines do not fit the pipe.
interrupted_run() {
  local signal=$1 pattern=$2 line
  shift 2
  rm -f progress && mkfifo progress
  ${PAK_RUNNER:-} "$PAK" "$@" 2>progress </dev/null &
  local pid=$!
  exec 3<progress
  : >err
  while read -r line <&3; do
    printf '%s\n' "$line" >>err
    case "$line" in *"$pattern"*) break ;; esac
  done
  kill "-$signal" "$pid"
  cat <&3 >>err
  exec 3<&-
  wait "$pid"
  status=$?
  : >out
}

# The plug-in calls that pak made, from its --verbose trace.

test_interrupt() {
  [ -z "${PAK_RUNNER:-}" ] || exit 77  # no Ctrl-C can be sent to a program under Wine here
  mkdir -p many other
  local i
  for i in $(seq 1000 2999); do printf '%s' "$i" >"many/entry_${i}_padding_padding_padding_.txt"; done
  printf 'o' >other/other.txt
  run add big.pak many other/other.txt --quiet
  expect_status 0 "making the big archive"

  interrupted_run INT extracting: extract big.pak -C stopped many other/other.txt --verbose
  expect_status 130 "extract stopped by Ctrl-C"
  expect_err "user break" "extract stopped by Ctrl-C"
  expect_err "pak: nothing was extracted" "extract stopped by Ctrl-C"
  [ "$(calls_made PAKUnpackArchive)" -eq 1 ] || fail "extract made another call after the stop"
  [ ! -e stopped ] || fail "a stopped extraction left $(ls -A stopped | head -3)"

  # A stop is a stop: what comes after the PATH being worked on stays.
  local signal
  for signal in INT TERM; do
    cp big.pak stop.pak
    interrupted_run "$signal" deleting: delete stop.pak many other/other.txt --verbose
    expect_status 130 "delete stopped by SIG$signal"
    expect_err "answered yes: Ctrl-C asked to stop" "delete stopped by SIG$signal"
    expect_err "user break" "delete stopped by SIG$signal"
    [ "$(calls_made PAKDeleteFromArchive)" -le 1 ] || fail "delete made another call after SIG$signal"
    listing stop.pak | grep -q ' other/other.txt$' || fail "other.txt was deleted after SIG$signal"
  done
  local left
  left=$(listing stop.pak | grep -c ' many/')
  [ "$left" -gt 0 ] && [ "$left" -lt 2000 ] || fail "entries left after the stop: $left"
  run extract stop.pak -C rest
  expect_status 0 "extract after the stop"
  [ "$(ls rest/many | wc -l)" -eq "$left" ] || fail "not every entry left can be extracted"
  local f differing=0
  for f in rest/many/*; do cmp -s "$f" "many/${f##*/}" || differing=$((differing + 1)); done
  [ "$differing" -eq 0 ] || fail "$differing entries left after the stop have other contents"

  # PATHs stored from two folders (one climbs out with ..) are two calls of
  # the plug-in; after the stop in the first, the second is not made.
  mkdir -p late && printf 'l' >late/late.txt
  interrupted_run INT adding: add added.pak many "../${work##*/}/late/late.txt" --verbose
  expect_status 130 "add stopped by Ctrl-C"
  expect_err "user break" "add stopped by Ctrl-C"
  [ "$(calls_made PAKPackToArchive)" -eq 1 ] || fail "add made another call after the stop"
  ! listing added.pak | grep -q 'late.txt' || fail "late.txt was added after the stop"
}

# PATHs inside the archive: the exact name first, else the one name equal
# regardless of case; several such names are a usage error that lists them.
test_names() {
  mkdir -p m/maps && printf 'x' >m/maps/DM0.bsp && printf 'y' >m/maps/e1m1.bsp
  run add work.pak -C m maps --quiet
  run delete work.pak maps/DM0.bsp
  expect_status 0 "delete of a name in another case"
  [ "$(listing work.pak)" = "1 maps/e1m1.bsp" ] || fail "after delete maps/DM0.bsp: $(listing work.pak)"
  run extract work.pak -C ci MAPS/E1M1.BSP
  expect_status 0 "extract of a name in another case"
  [ "$(cat ci/e1m1.bsp)" = "y" ] || fail "extract MAPS/E1M1.BSP wrote $(ls -R ci)"

  make_pak two.pak Maps/a=1 maps/b=2 Readme=3
  # Each case: the PATH, the expected status, what stderr says, what is left.
  local cases=(
    "MAPS|2|MAPS: names several entries that differ only in letter case: Maps, maps|1 Maps/a 1 maps/b 1 Readme"
    "maps|0||1 Maps/a 1 Readme"
    "README|0||1 Maps/a 1 maps/b"
    "maps/A|0||1 maps/b 1 Readme"
  )
  local entry path expected said left
  for entry in "${cases[@]}"; do
    IFS='|' read -r path expected said left <<<"$entry"
    cp two.pak t.pak
    run delete t.pak "$path"
    expect_status "$expected" "delete $path"
    [ -z "$said" ] || expect_err "$said" "delete $path"
    [ "$(listing t.pak | tr '\n' ' ')" = "$left " ] || fail "after delete $path: $(listing t.pak)"
  done
}

# What add stores: each PATH under its own name, the contents of a folder
# named with "." at the top, and with -C the PATHs below that folder with
# their paths; a summary line at the end; no archive when nothing went in.
test_add() {
  mkdir -p mod/maps mod/sound/set00 mod/nothing/empty
  printf 'm' >mod/maps/e1m1.bsp && printf 's' >mod/sound/set00/a.wav && printf 'r' >mod/readme.txt
  local whole="1 maps/e1m1.bsp 1 readme.txt 1 sound/set00/a.wav "
  # Each case: the folder pak runs in, its arguments, the expected status and
  # listing.
  local cases=(
    "mod|add ../p.pak .|0|$whole"
    ".|add p.pak mod/.|0|$whole"
    ".|add p.pak -C mod .|0|$whole"
    ".|add p.pak -C mod maps sound/set00|0|1 maps/e1m1.bsp 1 sound/set00/a.wav "
    ".|add p.pak -C mod/sound ./set00/../set00|0|1 set00/a.wav "
    ".|add p.pak mod/maps mod/sound/set00|0|1 mod/maps/e1m1.bsp 1 mod/sound/set00/a.wav "
    "mod/maps|add ../../p.pak -C .. readme.txt|0|1 readme.txt "
    ".|add p.pak -C mod ../mod/maps|1|"
  )
  local entry folder args expected listed
  for entry in "${cases[@]}"; do
    IFS='|' read -r folder args expected listed <<<"$entry"
    rm -f p.pak
    # shellcheck disable=SC2086
    (cd "$folder" && ${PAK_RUNNER:-} "$PAK" $args --quiet >"$work/out.raw" 2>"$work/err.raw" </dev/null)
    status=$?
    tr -d '\r' <out.raw >out
    tr -d '\r' <err.raw >err
    expect_status "$expected" "in $folder: pak $args"
    if [ -n "$listed" ]; then
      [ "$(listing p.pak | tr '\n' ' ')" = "$listed" ] || fail "in $folder: pak $args: $(listing p.pak)"
    else
      [ ! -e p.pak ] || fail "in $folder: pak $args left p.pak"
    fi
  done

  # The summary: added, replacing, skipped with the reasons; the names under
  # --verbose.
  local long=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcdefghij.txt
  mkdir -p s && printf 'A' >s/A.txt && printf 'a' >s/a.txt && printf 'l' >"s/$long"
  run add sum.pak s --yes --verbose
  expect_status 0 "add with skipped names"
  expect_err "pak: 1 file added, 2 skipped (1 name too long, 1 duplicate)" "summary of add"
  expect_err "pak: s${sep}$long: skipped: name too long" "long name under --verbose"
  expect_err "pak: s${sep}a.txt: skipped: duplicate name" "duplicate under --verbose"
  printf 'B' >s/A.txt
  run add sum.pak -C . s/A.txt
  expect_err "pak: 1 file added (1 replacing an entry), 0 skipped" "summary of a replacing add"

  # Nothing to add: a new archive is not left behind, an existing one stays.
  run add none.pak mod/nothing
  expect_status 0 "add of empty folders"
  [ ! -e none.pak ] || fail "an add of nothing left none.pak"
  run add sum.pak mod/nothing
  [ -e sum.pak ] || fail "an add of nothing removed an existing archive"

  # What is neither a file nor a folder is named and left out; a link to a
  # file adds that file.
  if native; then
    mkdir -p odd/sub && printf 'f' >odd/sub/f.txt && printf 'y' >odd/file.txt
    ln -s sub odd/dirlink && ln -s file.txt odd/filelink && ln -s missing odd/broken && mkfifo odd/fifo
    run add odd.pak odd
    expect_status 0 "add of links and a pipe"
    expect_err "pak: odd/broken: skipped: not a file or directory" "a broken link"
    expect_err "pak: odd/dirlink: skipped: a link to a directory" "a link to a folder"
    expect_err "pak: odd/fifo: skipped: not a file or directory" "a pipe"
    expect_err "3 files added, 3 skipped (3 not regular files)" "the summary with odd sources"
    [ "$(listing odd.pak | tr '\n' ' ')" = "1 odd/file.txt 1 odd/filelink 1 odd/sub/f.txt " ] ||
      fail "odd sources: $(listing odd.pak)"
  else
    # Wine lists Unix names that Windows cannot hold; by such a name the
    # file does not open (or another does): each is left out by name.
    mkdir -p wn && printf 'y' >wn/ok.txt
    local odd
    for odd in "a:b.txt" "q?.txt" "con.txt" "trail."; do printf 'x' >"wn/$odd"; done
    run add wn.pak wn
    expect_status 1 "add of names Windows cannot hold"
    for odd in "a:b.txt|it holds ':'" "q?.txt|it holds '?'" "con.txt|it is the name of a device" \
      "trail.|it ends in a dot"; do
      expect_err "pak: wn${sep}${odd%%|*}: left out: Windows cannot open a file of this name (${odd#*|})" \
        "add of ${odd%%|*}"
    done
    [ "$(listing wn.pak)" = "1 wn/ok.txt" ] || fail "add of names Windows cannot hold: $(listing wn.pak)"
  fi

  # A source that another program holds when its turn comes is left out;
  # the files behind it still go in.
  if native && command -v flock >/dev/null; then
    mkdir -p held && printf 'a' >held/a.txt && printf 'b' >held/b.txt && printf 'c' >held/c.txt
    exec 8<held/b.txt
    flock -x 8
    run add held.pak held 8<&-
    exec 8<&-
    expect_status 1 "add with a held source"
    expect_err "pak: held/b.txt: cannot open source file (another program has it open); left out" "a held source"
    [ "$(listing held.pak | tr '\n' ' ')" = "1 held/a.txt 1 held/c.txt " ] || fail "after a held source: $(listing held.pak)"
  fi
}

# Names beyond ASCII: on disk and on the command line they are UTF-8, inside
# the archive Windows-1252. Both builds store the same bytes for a tree of
# accented names, and a name that Windows-1252 cannot hold is refused before
# anything changes.
test_accents() {
  # Wine reads the file system's names as UTF-8 only under a UTF-8 locale.
  export LC_ALL=C.UTF-8
  mkdir -p "acc/naïve" && printf '1' >"acc/Café Été.wav" && printf '22' >"acc/naïve/ü.txt" &&
    printf '333' >"acc/€uro.txt"
  run add acc.pak acc
  expect_status 0 "add of accented names"
  # Lower case by Windows-1252, in the byte order of the names.
  make_pak expected.pak "$(printf 'acc/caf\351 \351t\351.wav')=1" "$(printf 'acc/na\357ve/\374.txt')=22" \
    "$(printf 'acc/\200uro.txt')=333"
  cmp -s acc.pak expected.pak || fail "the archive of accented names: $(od -c acc.pak | tail -8)"
  # Shown in the terminal's form: natively UTF-8, on Windows the code page.
  local shown="acc/café été.wav"
  [ -z "${PAK_RUNNER:-}" ] || shown=$(printf 'acc/caf\351 \351t\351.wav')
  run list acc.pak
  grep -qF "$shown" out || fail "list of accented names: $(od -c out | head -5)"
  run list acc.pak --json
  expect_status 0 "list --json of accented names"
  grep -qF '"acc/caf\u00e9 \u00e9t\u00e9.wav"' out && grep -qF '"acc/\u20acuro.txt"' out ||
    fail "JSON of accented names: $(cat out)"
  run extract acc.pak -C back
  expect_status 0 "extract of accented names"
  [ "$(cat "back/acc/café été.wav")$(cat "back/acc/naïve/ü.txt")$(cat "back/acc/€uro.txt")" = "122333" ] ||
    fail "extracted accented names: $(find back -type f)"
  run cat acc.pak "ACC/CAFÉ ÉTÉ.WAV"
  expect_status 0 "cat of an accented name in another case"
  [ "$(cat out)" = "1" ] || fail "cat of ACC/CAFÉ ÉTÉ.WAV: $(cat out)"

  # A name that the code page cannot hold is left out by name; the rest go in.
  mkdir -p acc2 && printf 'j' >"acc2/日本.txt" && printf 'k' >acc2/k.txt
  run add acc2.pak acc2
  expect_status 1 "add of a name outside Windows-1252"
  local japanese="acc2${sep}日本.txt"
  [ -z "${PAK_RUNNER:-}" ] || japanese="acc2${sep}??.txt"
  expect_err "pak: $japanese: left out: code page 1252 cannot hold the name" "add of 日本.txt"
  expect_err "1 file added, 1 skipped (1 name not in the code page)" "add of 日本.txt"
  [ "$(listing acc2.pak)" = "1 acc2/k.txt" ] || fail "add of 日本.txt: $(listing acc2.pak)"
  run list "日本.pak"
  expect_status 1 "an argument outside Windows-1252"
  expect_err ": code page 1252 cannot hold the name" "an argument outside Windows-1252"
}

# Under another ANSI code page (Wine in a Russian locale: 1251; in a
# Japanese one: 932), pak.exe converts names with that code page, as the
# plug-in does, and names it.
test_codepage() {
  [ -n "${PAK_CODE_PAGE:-}" ] || exit 77
  export LC_ALL=C.UTF-8
  local cp=$PAK_CODE_PAGE
  mkdir -p acc && printf '1' >"acc/café.txt" && printf '2' >"acc/€uro.txt" && printf '3' >"acc/Привет.txt"
  run add wru.pak -C acc .
  expect_status 1 "add under code page $cp"
  expect_err "caf?.txt: left out: code page $cp cannot hold the name" "add of café.txt"
  if [ "$cp" = 1251 ]; then
    expect_err "2 files added, 1 skipped (1 name not in the code page)" "add under code page $cp"
    # Stored in code page 1251, in lower case by it, in the byte order.
    make_pak expected.pak "$(printf '\210uro.txt')=2" "$(printf '\357\360\350\342\345\362.txt')=3"
    cmp -s wru.pak expected.pak || fail "the archive under code page $cp: $(od -c wru.pak | tail -6)"
  fi
  run list "日本.pak"
  [ "$cp" = 932 ] || expect_err ": code page $cp cannot hold the name" "an argument outside code page $cp"
  # An archive written on a system of code page 1252: its bytes are shown in
  # this system's code page; --json gives them as Windows-1252 reads them.
  make_pak w1252.pak "$(printf 'caf\351.txt')=1"
  run list w1252.pak
  LC_ALL=C grep -q "$(printf 'caf\351.txt')" out || fail "list of a 1252 archive: $(od -c out | head -3)"
  run list w1252.pak --json
  expect_out '"caf\u00e9.txt"' "list --json of a 1252 archive"
  # Extracted, the bytes are a name in this code page; where they are none
  # (0xE9 starts a two-byte character in 932), pak says what Windows made.
  run extract w1252.pak -C x
  expect_status 0 "extract of a 1252 archive under code page $cp"
  if [ "$cp" = 932 ]; then
    expect_err "(code page 932 reads its bytes as another name)" "extract of caf\351.txt under 932"
    LC_ALL=C grep -q "$(printf 'written as caf\201Etxt')" err || fail "extract under 932: $(od -c err | head -8)"
  else
    expect_no_err "written as" "extract of a 1252 archive under code page $cp"
  fi
}

# The questions on a terminal: pak runs on a pseudo-terminal (script), and the
# answers are typed in advance.
on_terminal() {
  local answers=$1
  shift
  printf '%s' "$answers" | script -qec "$(printf '%q ' "$PAK" "$@")" /dev/null >terminal.out 2>&1
  status=$?
  tr -d '\r' <terminal.out >err
}

test_terminal() {
  [ -z "${PAK_RUNNER:-}" ] || exit 77  # Wine's console is no pseudo-terminal
  make_archive a.pak
  # Each case: the answers, the expected status, how many questions, and
  # bin/all_bytes.bin, docs/a.txt and readme.txt afterwards ("mine" is ours);
  # they are asked about in that order.
  local cases=(
    "n
a
|1|2|mine aaaa hello"
    "o
|1|1|mine mine mine"
    "y
yes
Y
|0|3|bin aaaa hello"
  )
  local entry answers expected asked contents
  for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' answers expected asked contents <<<"$entry" || true
    contents=${contents%$'\n'}
    rm -rf busy && mkdir -p busy/docs busy/bin
    printf 'mine' >busy/readme.txt && printf 'mine' >busy/docs/a.txt && printf 'mine' >busy/bin/all_bytes.bin
    on_terminal "$answers" extract a.pak -C busy --quiet
    expect_status "$expected" "answers $(echo $answers) about existing files"
    [ "$(grep -c 'replace it?' err)" -eq "$asked" ] ||
      fail "answers $(echo $answers): $(grep -c 'replace it?' err) questions, expected $asked"
    local now
    now="$(cmp -s busy/bin/all_bytes.bin tree/bin/all_bytes.bin && echo bin || cat busy/bin/all_bytes.bin)"
    now+=" $(head -c 4 busy/docs/a.txt) $(cat busy/readme.txt)"
    [ "$now" = "$contents" ] || fail "answers $(echo $answers): the files hold '$now'"
  done

  # The long-name question: "a" skips this and every later long name.
  local long=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcdefghij
  mkdir -p q && printf 'short' >q/short.txt && printf 'l' >"q/${long}1.txt" && printf 'l' >"q/${long}2.txt"
  on_terminal "a
" add q.pak q --quiet
  expect_status 0 "long names answered all"
  [ "$(grep -o 'every later long name' err | wc -l)" -eq 1 ] ||
    fail "long names answered all: asked $(grep -o 'every later long name' err | wc -l) times"
  expect_err "1 file added, 2 skipped (2 names too long)" "long names answered all"
  [ "$(listing q.pak)" = "5 q/short.txt" ] || fail "long names answered all: $(listing q.pak)"
}

# Short forms of the commands, cat, and check.
test_commands() {
  make_archive a.pak
  run l a.pak
  expect_status 0 "pak l"
  [ "$(awk '{ print $2 }' out | tr '\n' ' ')" = "bin/all_bytes.bin docs/a.txt docs/deep/zero.dat readme.txt " ] ||
    fail "pak l: $(cat out)"
  run x a.pak -C xs docs/a.txt
  expect_status 0 "pak x"
  [ -f xs/a.txt ] || fail "pak x wrote $(ls -R xs)"
  mkdir -p more && printf 'm' >more/m.txt
  run a a.pak -C more m.txt
  expect_status 0 "pak a"
  run d a.pak M.TXT
  expect_status 0 "pak d"
  [ "$(listing a.pak | wc -l)" -eq 4 ] || fail "after pak a and pak d: $(listing a.pak)"

  # cat: the entry's bytes and nothing else on stdout; natively, its temporary
  # directory is gone afterwards.
  mkdir -p own_tmp
  TMPDIR=$work/own_tmp run cat a.pak bin/all_bytes.bin
  expect_status 0 "cat"
  cmp -s out.raw tree/bin/all_bytes.bin || fail "cat of bin/all_bytes.bin: $(od -c out.raw | head -3)"
  run cat a.pak DOCS/DEEP/ZERO.DAT
  expect_status 0 "cat of an empty entry named in another case"
  [ ! -s out.raw ] || fail "cat of an empty entry wrote $(wc -c <out.raw) bytes"
  for path in docs nope; do
    run cat a.pak "$path"
    expect_status 1 "cat $path"
    [ ! -s out.raw ] || fail "cat $path wrote to stdout"
  done
  [ -n "${PAK_RUNNER:-}" ] || [ -z "$(ls -A own_tmp)" ] ||
    fail "cat left $(ls -A own_tmp) in its temporary directory"

  # check: each case is an archive and the fault it must report ("" for none);
  # with status 0, the warning it must report.
  make_pak good.pak a=aaaa b=bb
  cp good.pak overlap.pak && patch_pak overlap.pak --record 1:offset=14
  cp good.pak outside.pak && patch_pak outside.pak --record 0:size=1000
  cp good.pak partial.pak && patch_pak partial.pak --header dirLength=70
  cp good.pak gap.pak && patch_pak gap.pak --record 0:size=2
  cp good.pak inside.pak && patch_pak inside.pak --record 1:size=0 --record 1:offset=13
  cp good.pak beyond.pak && patch_pak beyond.pak --record 1:size=0 --record 1:offset=4294967295
  cp good.pak wide.pak && patch_pak wide.pak --header dirLength=5000
  make_pak inheader.pak && patch_pak inheader.pak --header dirOffset=0
  make_pak unterminated.pak "$(printf 'n%.0s' $(seq 56))=x"
  make_pak twice.pak a=1 b=2 a=3
  make_pak case.pak README.TXT=1 readme.txt=2
  make_pak backslash.pak 'maps\e1m1.bsp=x'
  printf 'nothing like a PAK archive' >plain.pak
  local cases=(
    "good.pak|0|"
    "a.pak|0|"
    "gap.pak|0|"
    "overlap.pak|1|overlap"
    "outside.pak|1|data-outside"
    "inside.pak|0|empty-inside-data"
    "beyond.pak|0|empty-outside-file"
    "partial.pak|0|"
    "wide.pak|1|directory-outside"
    "inheader.pak|1|directory-in-header"
    "unterminated.pak|0|"
    "twice.pak|1|duplicate-name"
    "case.pak|1|case-duplicate-name"
    "backslash.pak|0|"
    "plain.pak|1|no-header"
  )
  printf 'file(READ "${FILE}" json)\nstring(JSON sound GET "${json}" sound)\nstring(JSON faults LENGTH "${json}" faults)\nmessage("${sound} ${faults}")\n' >check.cmake
  local entry file expected kind
  for entry in "${cases[@]}"; do
    IFS='|' read -r file expected kind <<<"$entry"
    run check "$file"
    expect_status "$expected" "check $file"
    if [ "$expected" = 0 ]; then
      grep -q "^$file: no faults$" out || fail "check $file: $(cat out)"
      [ -z "$kind" ] || grep -q "^warning: " out || fail "check $file: no warning line: $(cat out)"
    else
      grep -q "^fault: " out || fail "check $file: no fault line: $(cat out)"
    fi
    run check "$file" --json
    expect_status "$expected" "check $file --json"
    [ -z "$kind" ] || grep -qF "\"kind\": \"$kind\"" out || fail "check $file --json: no $kind: $(cat out)"
    local parsed
    parsed=$("$CMAKE_COMMAND" -DFILE=out -P check.cmake 2>&1)
    case "$expected:$parsed" in
      "0:ON 0" | 1:OFF*) ;;
      *) fail "check $file --json: the JSON reads as '$parsed'" ;;
    esac
  done
  run check tree
  expect_status 1 "check of a folder"
  expect_err "pak: tree: cannot open pak file (it is a folder)" "check of a folder"
  run check gap.pak
  grep -q "^free space: 2 bytes in 1 range " out || fail "check gap.pak: $(cat out)"
  # check reads only: the archive keeps every byte.
  cp overlap.pak before.pak
  run check overlap.pak
  cmp -s overlap.pak before.pak || fail "check changed overlap.pak"
}

# Messages name what they concern, and stdout holds only what list and cat
# give.
test_messages() {
  # Every line goes to stderr when it happens, also into a file: while the
  # listing waits for stdout's reader, the line of its call is there already.
  # shellcheck disable=SC2046 # one NAME=DATA per entry
  make_pak many.pak $(seq -f 'dir/entry_number_%05g.txt=x' 1 4000)
  rm -f stream.err stream.seen
  ${PAK_RUNNER:-} "$PAK" list many.pak --verbose 2>stream.err </dev/null | {
    for _ in $(seq 1 100); do
      grep -q '^pak: call' stream.err && { : >stream.seen; break; }
      sleep 0.1
    done
    cat >/dev/null
  }
  [ -e stream.seen ] || fail "stderr into a file held its line back until the end: $(head -2 stream.err)"

  # A path longer than the plug-in's buffers is named before any call: the
  # archive, the target, and each file to add or entry to extract.
  local name48=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcd
  make_pak l.pak short.txt=s "$name48.txt=l" d/s.txt=ds "d/$name48.txt=dl"
  mkdir -p "$(long_path 250)" && printf 'a' >"$(long_path 250)/a.txt" && printf 'b' >"$(long_path 250)/bcdefghij.txt"
  mkdir -p "$(long_path 240)" && cp l.pak "$(long_path 240)/l.pak"
  local too_long="the path is longer than the 259 characters the plug-in can take" shown250
  shown250=$(long_path 250)
  shown250=${shown250//\//$sep}
  # Each case: the expected status, what stderr must say, the arguments.
  local cases=(
    "1|$(long_path 260): $too_long|list $(long_path 260)"
    "1|$(long_path 260): $too_long|add $(long_path 260) l.pak"
    "1|$(long_path 260): $too_long|extract l.pak -C $(long_path 260)"
    "1|$(long_path 240)/l.pak: the copy beside it for --safe: $too_long|delete $(long_path 240)/l.pak short.txt --safe"
    "1|$(long_path 246): with the temporary folder that the plug-in makes inside it, $too_long|extract l.pak -C $(long_path 246)"
    "1|$shown250${sep}bcdefghij.txt: left out: $too_long|add long.pak -C $(long_path 250) ."
    "1|$name48.txt: not extracted: $too_long|extract l.pak -C $(long_path 200)"
    "1|d/$name48.txt: not extracted: $too_long|extract l.pak -C $(long_path 201) d"
  )
  local said
  for entry in "${cases[@]}"; do
    IFS='|' read -r expected said args <<<"$entry"
    # shellcheck disable=SC2086
    run $args
    expect_status "$expected" "pak ${args:0:30}..."
    expect_err "$said" "pak ${args:0:30}..."
    # An entry too long is named before the plug-in is handed the others.
    expect_no_err "cannot create target file" "pak ${args:0:30}..."
  done
  [ ! -e "$(long_path 260)" ] || fail "a path too long was made"
  cmp -s l.pak "$(long_path 240)/l.pak" || fail "delete --safe beside a path too long changed the archive"
  [ "$(listing long.pak)" = "1 a.txt" ] || fail "add of a path too long: $(listing long.pak)"
  [ "$(files_of "$(long_path 200)" | awk '{ print $1 }' | tr '\n' ' ')" = "./d/s.txt ./short.txt " ] ||
    fail "extract beside entries too long: $(files_of "$(long_path 200)")"
  [ "$(files_of "$(long_path 201)" | awk '{ print $1 }' | tr '\n' ' ')" = "./d/s.txt " ] ||
    fail "extract of a folder beside an entry too long: $(files_of "$(long_path 201)")"
  run extract l.pak -C "$(long_path 200)" --yes
  expect_err "pak: 2 entries not extracted" "the entries too long are counted"

  make_pak twice.pak a=1 a=2
  run extract twice.pak -C t
  expect_status 1 "extract of a name stored twice"
  expect_err "pak: a: cannot create target file (it exists: the archive holds this name twice)" \
    "the writer's failure names the entry"
  [ "$(cat t/a)" = "1" ] || fail "the first entry of the name did not arrive"
  make_archive a.pak
  run list a.pak
  [ "$(grep -cv '^ *[0-9][0-9]*  [a-z]' out)" -eq 0 ] || fail "list wrote more than the listing: $(cat out)"
  run extract a.pak -C o docs
  [ ! -s out ] || fail "extract wrote to stdout: $(cat out)"
  mkdir -p o2 && printf 'mine' >o2/readme.txt
  run extract a.pak -C o2 readme.txt
  expect_err "pak: readme.txt: cannot create target file (it exists)" "extract over a file names it"
  run delete a.pak docs nope/x
  expect_err "pak: nope/x: not in the archive" "a missing PATH is named"

  # A source that cannot be opened is named by its path on disk, also when
  # the plug-in refuses it before copying anything (the add replaces an
  # entry). Natively, as root, through another user that may not read it.
  if [ -z "${PAK_RUNNER:-}" ] && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    mkdir -p src && printf 'a' >src/a.txt && printf 'b' >src/b.txt
    run add src.pak src --quiet
    printf 'A' >src/a.txt && chmod 000 src/b.txt && chmod 777 "$work" && chmod 666 src.pak
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" add src.pak src >out 2>err </dev/null
    status=$?
    expect_status 1 "add of a file that cannot be opened"
    expect_err "pak: src${sep}b.txt: cannot open source file" "the source that cannot be opened is named"
  fi
}

# The plug-in calls of each command, counted from the --verbose trace: one for
# PATHs in one folder, or with add -C; one per folder where stored names keep
# their own names.
test_calls() {
  mkdir -p mod/maps mod/sound/set00 && printf 'm' >mod/maps/e1m1.bsp && printf 's' >mod/sound/set00/a.wav
  # Each case: the arguments, the plug-in function, how many calls.
  local cases=(
    "add c.pak -C mod maps sound/set00 maps/e1m1.bsp|PAKPackToArchive|1"
    "add c.pak mod/maps mod/sound|PAKPackToArchive|1"
    "add c.pak mod/maps ../${work##*/}/mod/sound/set00|PAKPackToArchive|2"
    "extract c.pak -C e1 maps/e1m1.bsp sound/set00|PAKUnpackArchive|2"
    "extract c.pak -C e2 maps sound|PAKUnpackArchive|1"
    "delete c.pak maps/e1m1.bsp sound|PAKDeleteFromArchive|1"
  )
  local entry args function expected
  for entry in "${cases[@]}"; do
    IFS='|' read -r args function expected <<<"$entry"
    # shellcheck disable=SC2086
    run $args --verbose --yes
    expect_status 0 "pak $args"
    [ "$(calls_made "$function")" -eq "$expected" ] ||
      fail "pak $args: $(calls_made "$function") calls of $function, expected $expected"
  done

  # A delete of PATHs in 100 folders, files and directories at several depths,
  # is one call: one pass over the archive.
  local d paths=()
  for d in $(seq 100 199); do
    mkdir -p "many/d$d/sub" && printf 'a' >"many/d$d/a.bin" && printf 'b' >"many/d$d/sub/b.bin"
    paths+=("many/d$d/$([ $((d % 2)) -eq 0 ] && echo a.bin || echo sub)")
  done
  run add spread.pak many --quiet
  run delete spread.pak "${paths[@]}" --verbose
  expect_status 0 "delete in 100 folders"
  [ "$(calls_made PAKDeleteFromArchive)" -eq 1 ] || fail "delete in 100 folders: $(calls_made PAKDeleteFromArchive) calls"
  local left
  left=$(listing spread.pak | awk '{ print $2 }')
  [ "$(echo "$left" | wc -l)" -eq 100 ] || fail "delete in 100 folders left $(echo "$left" | wc -l) entries"
  ! echo "$left" | grep -q 'd1[0-9][02468]/a.bin\|d1[0-9][13579]/sub/' || fail "a selected entry is left"

  # A ".." inside a name can only be selected from its own folder: a call of
  # its own.
  make_pak up.pak a/../f=1 b/c=2 top=3
  run delete up.pak a/__\$UPDIR/f b/c --verbose
  expect_status 0 "delete of a name with .. inside"
  [ "$(calls_made PAKDeleteFromArchive)" -eq 2 ] || fail "delete with .. inside: $(calls_made PAKDeleteFromArchive) calls"
  [ "$(listing up.pak)" = "1 top" ] || fail "after delete with .. inside: $(listing up.pak)"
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
  # A change through a copy (--safe, compact) of a read-only archive does
  # what the change in place does: refused with the same reason, the archive
  # unchanged; or, for root, who may write any file (also under Wine), done,
  # and the archive stays read-only (Windows shows a file without write
  # permission as read-only). Natively also as another user.
  local users=("")
  native && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
    users+=("setpriv --reuid=nobody --regid=nogroup --clear-groups") && chmod 777 "$work"
  local as_user in_place_status changes=(
    "delete ro.pak docs --safe"
    "add ro.pak --safe tree/readme.txt"
    "compact ro.pak"
  )
  for as_user in "${users[@]}"; do
    for args in "delete ro.pak docs" "${changes[@]}"; do
      # Four bytes that no entry uses, for compact to reclaim.
      rm -f ro.pak && make_pak ro.pak docs/a.txt=aaaaa readme.txt=r
      patch_pak ro.pak --record 0:size=1
      chmod 444 ro.pak && cp ro.pak ro.before
      # shellcheck disable=SC2086
      $as_user ${PAK_RUNNER:-} "$PAK" $args >out.raw 2>err.raw </dev/null
      status=$?
      tr -d '\r' <err.raw >err
      [ "$args" = "delete ro.pak docs" ] && in_place_status=$status
      local who="$args of a read-only archive${as_user:+ as another user}"
      expect_status "$in_place_status" "$who, as in place"
      if [ "$status" -ne 0 ]; then
        expect_err "pak: ro.pak: cannot open pak file (the file is read-only)" "$who"
        cmp -s ro.pak ro.before || fail "$who changed it"
      fi
      [ "$(stat -c %a ro.pak)" = 444 ] || fail "$who made it $(stat -c %a ro.pak)"
      [ "$(safe_copies ro.pak)" -eq 0 ] || fail "$who left a copy"
    done
  done
  rm -f ro.pak ro.before
  if ! native; then
    # The copy takes on the archive's attributes.
    cp a.pak hidden.pak && $PAK_RUNNER cmd /c attrib +h hidden.pak >/dev/null 2>&1
    for args in "delete hidden.pak readme.txt --safe" "compact hidden.pak"; do
      # shellcheck disable=SC2086
      run $args
      expect_status 0 "$args"
      $PAK_RUNNER cmd /c attrib hidden.pak 2>/dev/null | grep -q '^A *H ' ||
        fail "$args: the archive lost its attributes: $($PAK_RUNNER cmd /c attrib hidden.pak 2>&1)"
      # The old archive, moved aside for the swap, is gone with the copy.
      [ -z "$(find . -maxdepth 1 -name '.hidden.pak.*')" ] || fail "$args left $(find . -maxdepth 1 -name '.hidden.pak.*')"
    done
    [ "$(listing hidden.pak | grep -c readme.txt)" -eq 0 ] || fail "delete --safe of a hidden archive: $(listing hidden.pak)"
  fi
  run add new.pak -C tree docs --safe --quiet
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
# from start.pak again, killed with SIGKILL once its copy is there and then
# after fractions of the first run's time. After each kill k.pak is the old or
# the new archive, byte for byte, with at most one copy beside it, which the
# next run removes and names.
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
  for percent in 0 10 25 45 70; do
    cp start.pak k.pak && sync k.pak
    "$PAK" "$@" >/dev/null 2>&1 </dev/null &
    pid=$!
    while [ "$(safe_copies k.pak)" -eq 0 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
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
  # 12 entries of 4 MiB, each of one letter.
  mkdir -p big
  local letter
  for letter in a b c d e f g h i j k l; do
    head -c 4194304 /dev/zero | tr '\0' "$letter" >"big/$letter.bin"
  done
  run add start.pak big --quiet
  expect_status 0 "making the 48 MiB archive"
  rm -rf big
  head -c 25165824 /dev/zero | tr '\0' 'z' >extra.bin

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
  usage | roundtrip | extract | existing | delete | names | accents | add | commands | messages | calls | \
    questions | terminal | codepage | \
    interrupt | safe | safe_kill) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
