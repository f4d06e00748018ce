#!/usr/bin/env bash
# End-to-end tests of the console host's filters, compact, name order,
# add --update, the reasons behind messages and the README's walkthrough:
# habits_test.sh SECTION. PAK is the program, PAK_RUNNER what runs it (wine
# for pak.exe, empty natively); README the project's README.md. Paths given
# to pak are relative, so that the same tests run under Wine. Exit 77 marks a
# section that does not apply (a skip).
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-habits-XXXXXX")
mounted=""
cleanup() {
  [ -z "$mounted" ] || umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# The names an archive lists, one line, in directory order.
names_of() {
  run list "$1"
  [ "$status" -eq 0 ] || fail "list $1: status $status"
  awk '{ print $2 }' out | tr '\n' ' '
}

# The plug-in calls that pak made, from its --verbose trace.


# A small tree: two folders, a file at the top.
make_tree() {
  mkdir -p "$1/docs/deep" "$1/sub"
  printf 'hello\n' >"$1/readme.txt"
  printf 'aaaa' >"$1/docs/a.txt"
  printf 'bb' >"$1/docs/b.md"
  printf 'cc' >"$1/docs/deep/c.txt"
  printf 'dd' >"$1/sub/d.md"
}

# Little-endian bytes of a 32-bit number.
u32() {
  local v=$1
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

# make_gapped FILE GAP NAME=DATA...: an archive as other tools write it, with
# GAP bytes of padding before each entry's data and behind the last; an entry
# written NAME=@ is empty and shares the offset of the entry before it.
make_gapped() {
  local LC_ALL=C
  local file=$1 gap=$2 offset=12 last=12 entry name data
  shift 2
  : >"$file.data"
  : >"$file.dir"
  for entry in "$@"; do
    name=${entry%%=*}
    data=${entry#*=}
    if [ "$data" = "@" ]; then
      { printf '%s' "$name"; head -c $((56 - ${#name})) /dev/zero; u32 "$last"; u32 0; } >>"$file.dir"
      continue
    fi
    head -c "$gap" /dev/zero >>"$file.data"
    offset=$((offset + gap))
    printf '%s' "$data" >>"$file.data"
    { printf '%s' "$name"; head -c $((56 - ${#name})) /dev/zero; u32 "$offset"; u32 "${#data}"; } >>"$file.dir"
    last=$offset
    offset=$((offset + ${#data}))
  done
  head -c "$gap" /dev/zero >>"$file.data"
  offset=$((offset + gap))
  { printf 'PACK'; u32 "$offset"; u32 "$(wc -c <"$file.dir")"; cat "$file.data" "$file.dir"; } >"$file"
  rm -f "$file.data" "$file.dir"
}

# Writes a 32-bit number into FILE at OFFSET.
patch_u32() { u32 "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# The number of copies of the archive $1 that a safe change keeps beside it.
safe_copies() { ls -A | grep -c "^\.$1\.pak-safe-"; }

# list and delete choose entries by PATHs (found as extract finds them) or
# by masks (the mask rule of extraction).
test_filters() {
  make_tree t
  run add a.pak -C t . --quiet
  expect_status 0 "making a.pak"
  # Each case: the arguments of list, then the names it must show.
  local cases=(
    "docs|docs/a.txt docs/b.md docs/deep/c.txt "
    "DOCS/A.TXT sub|docs/a.txt sub/d.md "
    'docs\deep readme.txt|docs/deep/c.txt readme.txt '
    "--masks *.md|docs/b.md sub/d.md "
    "--masks docs/*;README.*|docs/a.txt docs/b.md docs/deep/c.txt readme.txt "
    "docs --masks *.txt|docs/a.txt docs/deep/c.txt "
    "docs/deep sub --masks *.md;c.*|docs/deep/c.txt sub/d.md "
  )
  local entry args
  for entry in "${cases[@]}"; do
    args=${entry%%|*}
    # shellcheck disable=SC2086 # the arguments are split on purpose
    set -f; run list a.pak $args; set +f
    expect_status 0 "list $args"
    [ "$(awk '{ print $2 }' out | tr '\n' ' ')" = "${entry#*|}" ] || fail "list $args: $(cat out)"
  done
  run list a.pak docs --json
  expect_status 0 "list docs --json"
  [ "$(grep -c '"path"' out)" -eq 3 ] || fail "list docs --json: $(cat out)"
  run list a.pak nope
  expect_status 1 "list of a PATH that is not there"
  expect_err "nope: not in the archive" "list of a PATH that is not there"
  # Masks that choose nothing, with or without PATHs: one wording, status 1,
  # for every command; nothing is made or changed.
  cp a.pak before.pak
  local command
  for command in "list a.pak" "extract a.pak -C none" "delete a.pak" "list a.pak docs" "extract a.pak -C none docs" \
    "delete a.pak docs"; do
    # shellcheck disable=SC2086
    run $command --masks 'zz*'
    expect_status 1 "$command --masks 'zz*'"
    expect_err 'pak: a.pak: no entry matches the masks "zz*"' "$command --masks 'zz*'"
    [ ! -s out ] && [ ! -e none ] || fail "$command --masks 'zz*' gave $(cat out) $(ls none 2>/dev/null)"
    cmp -s a.pak before.pak || fail "$command --masks 'zz*' changed the archive"
  done
  # extract: masks below a PATH keep the PATH's own name, as the PATH alone would.
  run extract a.pak -C below docs --masks '*.txt'
  expect_status 0 "extract docs --masks"
  [ "$(cd below && find . -type f | sort | tr '\n' ' ')" = "./docs/a.txt ./docs/deep/c.txt " ] ||
    fail "extract docs --masks: $(cd below && find . -type f | tr '\n' ' ')"

  # delete by masks: one call of the plug-in for every entry chosen.
  run delete a.pak --masks '*.md;deep/*' --verbose
  expect_status 0 "delete --masks"
  [ "$(calls_made PAKDeleteFromArchive)" -eq 1 ] || fail "delete --masks: $(calls_made PAKDeleteFromArchive) calls"
  [ "$(names_of a.pak)" = "docs/a.txt docs/deep/c.txt readme.txt " ] || fail "after delete --masks: $(names_of a.pak)"
  run delete a.pak --masks '*/deep/*'
  expect_status 0 "delete --masks with a folder"
  [ "$(names_of a.pak)" = "docs/a.txt readme.txt " ] || fail "after delete --masks '*/deep/*': $(names_of a.pak)"
  cp a.pak before.pak
  run delete a.pak --masks '*.none'
  expect_status 1 "delete --masks that choose nothing"
  expect_err "no entry matches the masks" "delete --masks that choose nothing"
  cmp -s a.pak before.pak || fail "delete --masks that choose nothing changed the archive"
  run delete a.pak docs --masks '*.md'
  expect_status 1 "delete docs --masks that choose nothing below docs"
  run delete a.pak docs readme.txt --masks '*.txt'
  expect_status 0 "delete with PATHs and masks"
  [ -z "$(names_of a.pak)" ] || fail "after delete docs readme.txt --masks '*.txt': $(names_of a.pak)"
}

test_compact() {
  # Padding before every entry and behind the last; two empty entries that
  # share the offset of the entry before them.
  make_gapped g.pak 7 a.txt=AAAA z0=@ b.txt=BB c/d.txt=DDDDD z1=@
  run check g.pak
  expect_status 0 "check of a padded archive"
  expect_out "free space: 28 bytes in 4 ranges" "check of a padded archive"
  expect_out "pak compact would reclaim 28 bytes" "check of a padded archive"
  run extract g.pak -C before
  local names
  names=$(names_of g.pak)
  run compact g.pak
  expect_status 0 "compact"
  expect_err "reclaimed 28 bytes" "compact"
  [ "$(wc -c <g.pak)" -eq $((12 + 11 + 5 * 64)) ] || fail "compact left $(wc -c <g.pak) bytes"
  run check g.pak
  expect_status 0 "check after compact"
  grep -q "^free space" out && fail "compact left free space: $(cat out)"
  [ "$(names_of g.pak)" = "$names" ] || fail "compact changed the directory order: $(names_of g.pak)"
  run extract g.pak -C after
  [ "$(files_of after)" = "$(files_of before)" ] || fail "compact changed the entries' bytes"
  [ "$(safe_copies g.pak)" -eq 0 ] || fail "compact left its copy"

  # Nothing to reclaim: the archive stays as it is; an empty file is an
  # empty archive.
  cp g.pak same.pak
  run compact g.pak
  expect_status 0 "compact of a compact archive"
  expect_err "nothing to reclaim" "compact of a compact archive"
  cmp -s g.pak same.pak || fail "compact of a compact archive changed it"
  : >empty.pak
  run compact empty.pak
  expect_status 0 "compact of an empty file"
  [ ! -s empty.pak ] || fail "compact of an empty file wrote into it"

  # Entries whose data overlap: refused before anything changes.
  make_gapped o.pak 3 a=aaaa b=bbbb
  patch_u32 o.pak $((12 + 3 + 4 + 3 + 4 + 3 + 64 + 56)) 17
  cp o.pak o_before.pak
  run compact o.pak
  expect_status 1 "compact of overlapping entries"
  expect_err "cannot be compacted" "compact of overlapping entries"
  expect_err "share bytes" "compact of overlapping entries"
  cmp -s o.pak o_before.pak || fail "a refused compact changed the archive"
  [ "$(safe_copies o.pak)" -eq 0 ] || fail "a refused compact left a copy"
  run compact nope.pak
  expect_status 1 "compact of a missing archive"
  run compact g.pak extra
  expect_status 2 "compact with a PATH"

  # No room for the copy: refused before anything changes (a small file
  # system of our own, where one can be mounted).
  if native && [ "$(id -u)" -eq 0 ] && mkdir small && mount -t tmpfs -o size=256k tmpfs small 2>/dev/null; then
    mounted=$work/small
    make_gapped big_before.pak 1000 "p=$(head -c 150000 /dev/zero | tr '\0' x)"
    cp big_before.pak small/big.pak
    run compact small/big.pak
    expect_status 1 "compact without room for the copy"
    expect_err "not enough free space" "compact without room for the copy"
    cmp -s small/big.pak big_before.pak || fail "compact without room changed the archive"
    [ -z "$(ls -A small | grep pak-safe)" ] || fail "compact without room left a copy"
  fi
}

# The same tree, made in two orders, gives byte-identical archives, with the
# entries in the byte order of their stored names.
test_order() {
  local name
  mkdir -p one two
  for name in zeta Mike 10 9 sub/b sub/a alpha sub.txt beta; do
    mkdir -p "one/$(dirname "$name")" && printf '%s' "$name" >"one/$name"
  done
  for name in beta sub.txt alpha sub/a sub/b 9 10 Mike zeta; do
    mkdir -p "two/$(dirname "$name")" && printf '%s' "$name" >"two/$name"
  done
  run add one.pak -C one . --quiet
  expect_status 0 "add of the first tree"
  run add two.pak -C two . --quiet
  expect_status 0 "add of the second tree"
  cmp one.pak two.pak || fail "the two trees gave different archives"
  [ "$(names_of one.pak)" = "10 9 alpha beta mike sub.txt sub/a sub/b zeta " ] ||
    fail "not in the byte order of the stored names: $(names_of one.pak)"
  run add both.pak -C one sub alpha --quiet
  [ "$(names_of both.pak)" = "alpha sub/a sub/b " ] || fail "PATHs of one folder: $(names_of both.pak)"
}

test_update() {
  make_tree t
  run add a.pak -C t . --quiet
  cp a.pak first.pak
  run add a.pak -C t . --update
  expect_status 0 "update without changes"
  expect_err "5 unchanged, 0 replaced, 0 added, 0 deleted" "update without changes"
  cmp -s a.pak first.pak || fail "an update without changes changed the archive"

  # One file changed at the same size, one at another, one new, one gone.
  printf 'AAAA' >t/docs/a.txt
  printf 'longer' >t/sub/d.md
  printf 'new' >t/docs/new.txt
  rm t/docs/b.md
  run add a.pak -C t . --update --verbose
  expect_status 0 "update"
  expect_err "2 unchanged, 2 replaced, 1 added, 0 deleted" "update"
  [ "$(calls_made PAKPackToArchive)" -eq 1 ] || fail "update: $(calls_made PAKPackToArchive) calls"
  # Unchanged entries stay where they are; the gone one stays without
  # --delete-missing.
  [ "$(names_of a.pak)" = "docs/b.md docs/deep/c.txt readme.txt docs/a.txt docs/new.txt sub/d.md " ] ||
    fail "after update: $(names_of a.pak)"
  run add a.pak -C t . --update --delete-missing --verbose
  expect_status 0 "update --delete-missing"
  expect_err "5 unchanged, 0 replaced, 0 added, 1 deleted" "update --delete-missing"
  [ "$(calls_made PAKDeleteFromArchive)" -eq 1 ] || fail "update --delete-missing: $(calls_made PAKDeleteFromArchive) deletions"
  run extract a.pak -C back
  [ "$(files_of back)" = "$(files_of t)" ] || fail "after the updates the archive differs from the tree"

  # Only entries below the added folders are deleted; --into is their place.
  run add a.pak --into extra -C t sub --quiet
  rm t/sub/d.md t/readme.txt
  run add a.pak -C t sub --update --delete-missing
  expect_status 0 "update of one folder"
  expect_err "0 unchanged, 0 replaced, 0 added, 1 deleted" "update of one folder"
  [ "$(names_of a.pak)" = "docs/deep/c.txt readme.txt docs/a.txt docs/new.txt extra/sub/d.md " ] ||
    fail "after the update of sub: $(names_of a.pak)"
  run add a.pak --into extra -C t sub --update --delete-missing
  expect_err "1 deleted" "update --into"
  run add a.pak t --update --delete-missing --quiet
  expect_status 0 "update of a new folder"
  run add new.pak t --update
  expect_status 0 "update of a new archive"
  expect_err "0 unchanged, 0 replaced, 3 added, 0 deleted" "update of a new archive"
  run add a.pak t --delete-missing
  expect_status 2 "--delete-missing without --update"
}

# After the plug-in's message, the system's reason; check's counts and an
# empty file; the long-name question once per command.
test_reasons() {
  make_tree t
  run add a.pak -C t . --quiet
  mkdir folder.pak
  run list folder.pak
  expect_status 1 "list of a folder"
  expect_err "cannot open pak file (it is a folder)" "list of a folder"

  # A folder that is no folder, and a missing plug-in: the reason in words.
  # Each case: the arguments (as the shell reads them), the status, what
  # stderr must say.
  printf 'f' >afile
  local cases=(
    "extract a.pak -C afile|1|pak: afile: cannot create the directory (it is a file, not a folder)"
    "extract a.pak -C afile/sub|1|is in the way)"
    "add n.pak -C afile x|1|pak: afile: it is a file, not a folder"
    "add n.pak -C nodir x|1|pak: nodir: no such folder"
    "extract a.pak -C ''|2|pak: -C needs a directory, not an empty name"
    "add n.pak -C '' x|2|pak: -C needs a directory, not an empty name"
  )
  local entry args expected said words
  for entry in "${cases[@]}"; do
    IFS='|' read -r args expected said <<<"$entry"
    eval "words=($args)"
    run "${words[@]}"
    expect_status "$expected" "pak $args"
    expect_err "$said" "pak $args"
  done
  [ ! -e n.pak ] || fail "a refused add made n.pak"
  if ! native; then
    mkdir -p alone && cp "$PAK" alone/
    ${PAK_RUNNER} alone/"$(basename "$PAK")" list a.pak >out 2>err </dev/null
    status=$?
    expect_status 1 "pak.exe without pak.dll"
    expect_err "pak.dll: the file is missing (it belongs beside pak.exe)" "pak.exe without pak.dll"
  fi

  # 2 GiB is the most an archive can hold.
  if truncate -s 2100M huge.bin 2>/dev/null; then
    cp a.pak before.pak
    run add a.pak huge.bin
    expect_status 1 "add beyond 2 GiB"
    expect_err "the archive would reach 2 GiB" "add beyond 2 GiB"
    cmp -s a.pak before.pak || fail "add beyond 2 GiB changed the archive"
    rm -f huge.bin
  fi

  # Held by another program, read-only, no permission: natively, as another
  # user where the test runs as root.
  if native && command -v flock >/dev/null; then
    exec 8<a.pak
    flock -x 8
    run delete a.pak readme.txt 8<&-
    expect_err "cannot open pak file (another program has it open)" "delete of a held archive"
    run add a.pak t/readme.txt 8<&-
    expect_err "pak: t/readme.txt: not added: a.pak: cannot open pak file (another program has it open)" \
      "add to a held archive"
    exec 8<&-
  fi
  if native && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    local as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    chmod 755 "$work"
    cp a.pak ro.pak && chmod 444 ro.pak
    cp a.pak secret.pak && chmod 600 secret.pak
    mkdir -p locked && chmod 555 locked
    # Each case: the arguments, what stderr must say.
    local cases=(
      "delete ro.pak readme.txt|cannot open pak file (the file is read-only)"
      "list secret.pak|cannot open pak file (no permission to read it)"
      "extract ro.pak -C locked readme.txt|cannot obtain temp file name (the folder is not writable)"
      "add locked/new.pak ro.pak|cannot open pak file (the folder is not writable)"
    )
    local entry args
    for entry in "${cases[@]}"; do
      args=${entry%%|*}
      # shellcheck disable=SC2086
      $as_nobody "$PAK" $args >out 2>err </dev/null
      status=$?
      expect_status 1 "$args as another user"
      expect_err "${entry#*|}" "$args as another user"
    done
  fi

  # check: counts in the singular where one; an empty file is an empty
  # archive, with a note.
  make_gapped one.pak 2 a=x
  run check one.pak
  expect_out "one.pak: 1 entry, 81 bytes" "check counts"
  expect_out "free space: 4 bytes in 2 ranges" "check counts"
  make_gapped lone.pak 0 a=x
  printf 'z' >>lone.pak
  patch_u32 lone.pak $((13 + 60)) 2
  run check lone.pak
  expect_status 1 "check of one fault"
  expect_out "lone.pak: 1 fault" "check of one fault"
  : >empty.pak
  run check empty.pak
  expect_status 0 "check of an empty file"
  expect_out "note: an empty file, which the plug-in takes for an empty archive" "check of an empty file"
  expect_out "empty.pak: no faults" "check of an empty file"
  run check empty.pak --json
  expect_status 0 "check --json of an empty file"
  expect_out '"sound": true' "check --json of an empty file"

  # The long-name question comes once; its answer stands for every long name.
  local long=abcdefghij_abcdefghij_abcdefghij_abcdefghij_abcdefghij
  mkdir -p q && printf 's' >q/short.txt && printf 'l' >"q/${long}1.txt" && printf 'l' >"q/${long}2.txt" &&
    printf 'l' >"q/${long}3.txt"
  run add q.pak q --yes --quiet
  expect_status 0 "long names with --yes"
  [ "$(grep -c 'Only 50 chars' err)" -eq 1 ] || fail "long names with --yes: asked $(grep -c 'Only 50 chars' err) times"
  expect_err "1 file added, 3 skipped (3 names too long)" "long names with --yes"
}

# The README's walkthrough, as a user pastes it.
test_readme() {
  [ -f "${README:-}" ] || { echo "README not found"; exit 1; }
  sed -n '/<!-- walkthrough -->/,/<!-- \/walkthrough -->/p' "$README" | sed '/^```/d;/^<!--/d' >walkthrough.sh
  [ -s walkthrough.sh ] || fail "the README has no walkthrough between its markers"
  grep -q 'pak compact' walkthrough.sh || fail "the walkthrough lacks pak compact"
  # pak is the program under test; the walkthrough's own PATH is left as it
  # is. It is pasted twice into one shell in a folder of its own, with the
  # temporary folder inside the test's: it leaves nothing where it is
  # pasted, and ends there.
  {
    printf 'set -e\n'
    printf 'pak() { %s %q "$@"; }\n' "${PAK_RUNNER:-}" "$PAK"
    cat walkthrough.sh walkthrough.sh
    printf 'pwd >"%s/ended_in"\n' "$work"
  } >run.sh
  mkdir -p project tmp
  (cd project && TMPDIR=$work/tmp bash ../run.sh >../out.raw 2>../err.raw </dev/null)
  status=$?
  tr -d '\r' <out.raw >out
  tr -d '\r' <err.raw >err
  expect_status 0 "the README's walkthrough, pasted twice"
  [ -z "$(ls -A project)" ] || fail "the walkthrough left $(ls -A project) where it was pasted"
  [ "$(cat ended_in 2>/dev/null)" = "$work/project" ] || fail "the walkthrough ended in $(cat ended_in 2>/dev/null)"
  # Wine keeps a folder of its own there too.
  [ "$(ls tmp | grep -cv '^wine-')" -eq 2 ] || fail "the walkthrough did not run in a fresh folder each time: $(ls tmp)"
}

# Every command that the README, the user's guide, the man page and the
# Windows README show, run as shown on a small mod: none is refused as a
# usage error but those shown as refused.
test_shown() {
  [ -f "${README:-}" ] && [ -d "${DOCS:-}" ] || { echo "README or DOCS not found"; exit 1; }
  {
    grep -ho '`pak [^`]*`' "$DOCS/pak.md" "$README" | sed 's/^`//; s/`$//'
    sed -n '/^```/,/^```/p' "$README" "$DOCS/pak.md" | grep -E '^ *pak ' | sed 's/  *#.*//; s/^ *//'
    grep -E '^  pak ' "$DOCS/packaging/README-windows.txt" | sed 's/^  //; s/  .*//'
    grep '^\.B pak ' "$DOCS/pak.1" | sed 's/^\.B //; s/\\-/-/g'
  } | grep -v '[A-Z][A-Z][A-Z]' | grep -E '\.pak( |$)|^pak (--help|--version|help )' |
    # A mount (Linux only) stays until it is ended: its own tests run it.
    grep -Ev '^pak u?mount ' | sort -u >shown.txt
  [ "$(wc -l <shown.txt)" -gt 20 ] || fail "few commands found in the texts: $(cat shown.txt)"
  # Shown as refused: the usage error is what the text says.
  local refused=("pak compact a.pak --safe")
  mkdir -p fixture/mod/maps fixture/mod/sound/set00 fixture/mod/docs/sub
  printf 'm' >fixture/mod/maps/e1m1.bsp && printf 'o' >fixture/mod/maps/old.bsp &&
    printf 's' >fixture/mod/sound/set00/door.wav && printf 'r' >fixture/mod/docs/readme.txt &&
    printf 'u' >fixture/mod/docs/sub/s.txt
  local archive
  for archive in a game mod pak0 A; do
    run add "fixture/$archive.pak" -C fixture/mod . --quiet
    expect_status 0 "making $archive.pak"
  done
  local command expected words
  while IFS= read -r command; do
    expected=0
    printf '%s\n' "${refused[@]}" | grep -qxF -- "$command" && expected=2
    rm -rf try && cp -r fixture try
    eval "words=(${command#pak })"
    (cd try && ${PAK_RUNNER:-} "$PAK" "${words[@]}" >"$work/out.raw" 2>"$work/err.raw" </dev/null)
    status=$?
    tr -d '\r' <err.raw >err
    if [ "$expected" -eq 2 ]; then
      expect_status 2 "the shown refusal '$command'"
    elif [ "$status" -eq 2 ]; then
      fail "'$command', as the texts show it, is a usage error"
    fi
  done <shown.txt
}

# The bash completion: commands, options, and the names inside the archive.
test_completion() {
  [ -f "${COMPLETION:-}" ] || { echo "COMPLETION not found"; exit 1; }
  make_tree t
  printf 'w' >"t/docs/with space.txt"
  run add a.pak -C t . --quiet
  pak() { ${PAK_RUNNER:-} "$PAK" "$@"; }
  complete() { :; }  # outside an interactive shell
  compopt() { :; }
  # shellcheck disable=SC1090
  . "$COMPLETION"
  # Each case: the words typed (the last is being completed), then the
  # completions expected: entry names one component at a time, quoted for
  # the shell. A '~' stands for a space inside a word.
  local cases=(
    "pak com|compact"
    "pak list a.pak --mas|--masks"
    "pak extract a.pak |docs/ readme.txt sub/"
    "pak extract a.pak docs/|docs/a.txt docs/b.md docs/deep/ docs/with\\ space.txt"
    "pak delete a.pak -C x su|sub/"
    "pak cat a.pak docs/wi|docs/with\\ space.txt"
    "pak cat a.pak docs/with\\~s|docs/with\\ space.txt"
    "pak cat a.pak 'docs/with~s|docs/with\\ space.txt"
    "pak cat a.pak READ|"
  )
  local entry got
  for entry in "${cases[@]}"; do
    read -ra COMP_WORDS <<<"${entry%%|*}"
    # A word being begun is an empty word of its own.
    [[ ${entry%%|*} == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS=("${COMP_WORDS[@]//\~/ }")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pak
    got="${COMPREPLY[*]}"
    : >out; : >err
    [ "$got" = "${entry#*|}" ] || fail "completion of '${entry%%|*}': '$got'"
  done
}

# pak.exe writes to a console in its Unicode form, redirected in the ANSI
# code page: under Wine, a pseudo-terminal is a console that shows UTF-8.
test_console() {
  [ -n "${PAK_RUNNER:-}" ] && command -v script >/dev/null || exit 77
  mkdir -p l && printf 'e' >"l/caf$(printf '\303\251').txt"
  run add l.pak l --quiet
  expect_status 0 "add of an accented name"
  LANG=C.UTF-8 script -qc "$(printf '%q ' $PAK_RUNNER "$PAK" list l.pak)" /dev/null >console.out 2>&1
  grep -q "l/caf$(printf '\303\251').txt" console.out || fail "the console shows $(od -c console.out | head -3)"
  run list l.pak
  LC_ALL=C grep -q "l/caf$(printf '\351').txt" out || fail "redirected: $(od -c out | head -3)"
}

case "$section" in
  filters | compact | order | update | reasons | readme | shown | completion | console) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
