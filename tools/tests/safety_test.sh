#!/usr/bin/env bash
# End-to-end tests of what pak must never do: let a signal damage an archive,
# leave files behind, drop an entry without a word, or store a name other than
# the one meant. safety_test.sh SECTION; PAK, PAK_RUNNER and PAK_FIXTURE as for
# pak_test.sh (wine for pak.exe, empty natively). Exit 77 marks a section
# that does not apply.
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-safety-XXXXXX")
mounted=""
trap '[ -z "$mounted" ] || umount "$mounted" 2>/dev/null; chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
# The entries of ARCHIVE, extracted into a fresh folder, against the tree
# SOURCE: every file of SOURCE but those named after it must be there with
# its bytes, and nothing else; the archive must pass pak check.
holds_its_bytes() {
  local archive=$1 source=$2 what=$3
  shift 3
  rm -rf held
  run check "$archive"
  expect_status 0 "$what: pak check"
  run extract "$archive" -C held --quiet
  expect_status 0 "$what: extract afterwards"
  [ -f "$source.sums" ] || sums_of "$source" >"$source.sums"
  sums_of held >held.sums
  local name missing differing
  printf '%s\n' "$@" >excluded
  missing=$(awk 'NR == FNR { skip["./" $0] = 1; next } FILENAME == ARGV[2] { got[$1] = $2; next }
                 !($1 in skip) && !($1 in got) { n++ } END { print n + 0 }' excluded held.sums "$source.sums")
  differing=$(awk 'NR == FNR { want[$1] = $2; next } $1 in want && want[$1] != $2 { n++ } END { print n + 0 }' \
    "$source.sums" held.sums)
  [ "$missing" -eq 0 ] || fail "$what: $missing entries lost"
  [ "$differing" -eq 0 ] || fail "$what: $differing entries hold other bytes"
}

# Every file below a folder and a checksum of its bytes.
sums_of() { (cd "$1" && find . -type f -exec cksum {} + | awk '{ print $3, $1 "-" $2 }'); }

# Two SIGINTs at several moments of a change in place, sent by hand 70 ms
# apart (more than signals that count as one) and by `timeout`, which
# signals pak and then its process group. The 5 KiB entry comes first in the
# data, so that deleting it moves everything behind it.
test_signals() {
  native || exit 77  # signals cannot be sent to a program under Wine here
  mkdir -p src/small
  head -c 5120 /dev/urandom >src/0first.bin
  head -c $((256 << 20)) /dev/urandom >src/big.bin
  local i
  for i in $(seq 1000 2199); do head -c $((1000 + i)) /dev/urandom >"src/small/f$i.bin"; done
  run add base.pak -C src . --quiet
  expect_status 0 "making the archive"

  local delay
  for delay in 0.01 0.05 0.2; do
    cp base.pak d.pak
    "$PAK" delete d.pak 0first.bin --quiet 2>err </dev/null &
    local pid=$!
    sleep "$delay"; kill -INT "$pid" 2>/dev/null; sleep 0.07; kill -INT "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    case "$status" in 0 | 130) ;; *) fail "delete, ^C^C after ${delay}s: status $status" ;; esac
    [ "$(grep -c 'finishing the step' err)" -le 1 ] || fail "delete, ^C^C after ${delay}s: said more than once"
    holds_its_bytes d.pak src "delete, ^C^C after ${delay}s" 0first.bin
  done
  for delay in 0.02 0.1; do
    cp base.pak d.pak
    timeout -s INT "$delay" "$PAK" delete d.pak small --quiet 2>err </dev/null
    holds_its_bytes d.pak src "delete, timeout -s INT $delay" $(cd src && find small -type f)
  done
  # A replacing add: every entry is replaced by a file of the same bytes, so
  # after any stop every one must still be there and hold them.
  for delay in 0.02 0.1 0.4; do
    cp base.pak r.pak
    timeout -s INT "$delay" "$PAK" add r.pak -C src . --quiet 2>err </dev/null
    holds_its_bytes r.pak src "replacing add, timeout -s INT $delay"
    cp base.pak r.pak
    "$PAK" add r.pak -C src . --quiet 2>err </dev/null &
    local pid=$!
    sleep "$delay"; kill -INT "$pid" 2>/dev/null; sleep 0.07; kill -TERM "$pid" 2>/dev/null
    sleep 0.07; kill -HUP "$pid" 2>/dev/null
    wait "$pid"
    holds_its_bytes r.pak src "replacing add, SIGINT, SIGTERM, SIGHUP after ${delay}s"
  done

  # Outside a change the second signal ends pak at once, and what it made
  # goes with it: the temporary folder and the target it made.
  local stopped=0
  for delay in 0.05 0.1 0.2; do
    "$PAK" extract base.pak -C gone/deeper 2>err </dev/null &
    local pid=$!
    sleep "$delay"; kill -INT "$pid" 2>/dev/null; sleep 0.06; kill -INT "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    if [ "$status" -eq 130 ]; then
      stopped=$((stopped + 1))
      [ ! -e gone ] || fail "extract ended by ^C^C after ${delay}s left $(find gone | head -3)"
    fi
    rm -rf gone
  done
  [ "$stopped" -gt 0 ] || fail "no extraction was stopped"
}

# pak cat reads the entry from the archive: nothing is left in the
# temporary folder however it ends, and a reader that goes away ends it
# without a message.
test_cat() {
  mkdir -p tmp
  export TMPDIR=$work/tmp TMP=$work/tmp TEMP=$work/tmp
  head -c $((8 << 20)) /dev/urandom >big.bin
  run add c.pak big.bin --quiet
  ${PAK_RUNNER:-} "$PAK" cat c.pak big.bin 2>err | head -c 1 >/dev/null
  [ ! -s err ] || fail "cat into a closed pipe said $(cat err)"
  ${PAK_RUNNER:-} "$PAK" cat c.pak big.bin 2>err | cmp -s - big.bin || fail "cat gave other bytes"
  # Wine keeps its own files there.
  [ -z "$(ls -A tmp | grep -v '^wine-')" ] || fail "cat left $(ls -A tmp) in the temporary folder"
  # Data beyond the end of the file: named, nothing written.
  make_pak bad.pak a=12345678
  printf '\377' | dd of=bad.pak bs=1 seek=$((20 + 63)) conv=notrunc status=none
  run cat bad.pak a
  [ "$status" -eq 1 ] && [ ! -s out ] || fail "cat of data outside the file: status $status, $(wc -c <out) bytes"
}

# Every entry that does not arrive is named with its reason, and the rest
# arrive: the extraction goes on past an entry that cannot be written.
test_extract() {
  mkdir -p mod/docs mod/maps
  printf 'g' >mod/docs/guide.txt && printf 'm' >mod/maps/e1m1.bsp && printf 'r' >mod/readme.txt
  run add a.pak -C mod . --quiet
  # A file where a folder goes, a folder where a file goes.
  mkdir -p ob/readme.txt && printf 'mine' >ob/docs
  run extract a.pak -C ob
  expect_status 1 "extract with things in the way"
  expect_err "pak: docs/guide.txt: not extracted:" "a file in the way of a folder"
  expect_err "pak: readme.txt: not extracted: a folder is in the way" "a folder in the way of a file"
  expect_err "2 entries not extracted" "extract with things in the way"
  [ "$(cat ob/maps/e1m1.bsp)" = m ] && [ "$(cat ob/docs)" = mine ] || fail "what was not in the way"

  # The entries behind one that cannot be written are asked for again in
  # their folder below the target, also a folder named ".." stored with '\'.
  make_pak up.pak 'con.txt=1' '..\up=2'
  run extract up.pak -C upout
  expect_status 1 "extract of a .. folder behind an entry that cannot be written"
  [ "$(cat "upout/__\$UPDIR/up" 2>/dev/null)" = 2 ] || fail "..\\up did not land in upout/__\$UPDIR: $(find . -name up)"
  [ ! -e up ] || fail "..\\up was written outside the target"

  # Names stored twice and, under Wine, names Windows cannot hold: each named,
  # every later entry extracted, by masks and by a selection.
  local cases=("a=1" "b=2" "a=3" "docs/x=4" "docs/x=5" "docs/y=6" "z=7")
  native || cases=("a=1" "q?x.bsp=2" "b=3" "star*.bsp=4" "docs/c:d=5" "docs/y=6" "z=7")
  make_pak d.pak "${cases[@]}"
  local how
  for how in "" "--masks *" "docs z"; do
    rm -rf o
    # shellcheck disable=SC2086
    set -f; run extract d.pak -C o $how; set +f
    expect_status 1 "extract $how of unwritable names"
    expect_err "not extracted" "extract $how of unwritable names"
    [ "$(cat o/z)" = 7 ] && [ "$(cat o/docs/y 2>/dev/null || cat o/y)" = 6 ] ||
      fail "extract $how: later entries are missing: $(find o -type f | tr '\n' ' ')"
  done
  if native; then
    [ "$(cat o/docs/x 2>/dev/null)" = 4 ] || fail "the first docs/x did not arrive"
    expect_err "pak: docs/x: cannot create target file (it exists: the archive holds this name twice)" \
      "a name stored twice"
  else
    expect_err "pak: docs/c:d: cannot create target file (Windows cannot hold the name 'c:d': it holds ':')" "docs/c:d"
    # A component that Windows cannot hold is refused wherever it stands, for
    # the same reason; a trailing dot or space is dropped, and that is said.
    # Each case: the entry, what its line says.
    local windows=(
      "con/x.txt|Windows cannot hold the name 'con': it is the name of a device"
      "con/y.txt|Windows cannot hold the name 'con': it is the name of a device"
      "C:/cdrive.txt|Windows cannot hold the name 'C:': it holds ':'"
      "C:/users/x.txt|Windows cannot hold the name 'C:': it holds ':'"
      "sub/aux.txt|Windows cannot hold the name 'aux.txt': it is the name of a device"
      "sub/trail.|written as sub/trail (Windows drops a trailing dot or space)"
      "sub/trails |written as sub/trails (Windows drops a trailing dot or space)"
    )
    local entries=() said
    for entry in "${windows[@]}"; do entries+=("${entry%%|*}=${#entries[@]}"); done
    make_pak w.pak "${entries[@]}" ok.txt=ok
    run extract w.pak -C wout
    expect_status 1 "extract of names Windows cannot hold"
    for entry in "${windows[@]}"; do
      IFS='|' read -r name said <<<"$entry"
      grep -F "pak: $name: " err | grep -qF "$said" || fail "extract of $name: no line says '$said'"
    done
    expect_err "5 entries not extracted" "extract of names Windows cannot hold"
    [ "$(cd wout && find . -type f | sort | tr '\n' ' ')" = "./ok.txt ./sub/trail ./sub/trails " ] ||
      fail "extract of names Windows cannot hold wrote $(cd wout && find . | tr '\n' ' ')"
  fi

  # A folder whose name ends in a space: Windows writes it without, and pak
  # asks for its entries from inside it and says so; natively it is kept.
  # Every entry arrives, by masks and by a selection.
  make_pak sp.pak a=1 'sp ace /x.txt=2' 'sp ace /y.txt=3' b=4 'z/w.txt=5'
  local words folder='sp ace '
  native || folder='sp ace'
  for how in "" "--masks '*'" "'sp ace ' b z"; do
    rm -rf sp
    eval "words=($how)"
    run extract sp.pak -C sp "${words[@]}"
    expect_status 0 "extract $how of a folder that ends in a space"
    native || expect_err "pak: sp ace /x.txt: written as sp ace/x.txt" "extract $how of a folder that ends in a space"
    local got
    got=$(cat "sp/$folder/x.txt" "sp/$folder/y.txt" sp/b 2>/dev/null || cat sp/x.txt sp/y.txt sp/b)
    [ "$got$(cat sp/z/w.txt 2>/dev/null || cat sp/w.txt)" = 2345 ] || fail "extract $how: $(find sp | tr '\n' ' ')"
  done

  # What extraction reads is never written over, nor a --safe copy of it,
  # and two selected entries never land on one path unsaid, whatever is
  # answered. Each case: the folder pak runs in, the arguments, the entries
  # named as not extracted; the archive and its copy keep their bytes.
  mkdir -p own/d000 own/d001 keep && printf 'A' >own/d000/f.txt && printf 'B' >own/d001/f.txt &&
    printf 'self' >own/self.pak && printf 'copy' >own/.self.pak.pak-safe-abc123
  run add own.pak -C own . --quiet
  local copy
  for copy in self.pak .self.pak.pak-safe-abc123; do cp own.pak "own/$copy" && cp own.pak "keep/$copy"; done
  mkdir -p own/o && printf 'mine' >own/o/f.txt
  local clashes=(
    "own|extract self.pak --overwrite|.self.pak.pak-safe-abc123 self.pak"
    "own|extract self.pak self.pak --yes|self.pak"
    ".|extract own.pak -C own/o d000/f.txt d001/f.txt --overwrite|d001/f.txt"
    ".|extract own.pak -C own/o2 d000/f.txt d001/f.txt|d001/f.txt"
  )
  local folder args entry names
  for entry in "${clashes[@]}"; do
    IFS='|' read -r folder args names <<<"$entry"
    # shellcheck disable=SC2086
    (cd "$folder" && ${PAK_RUNNER:-} "$PAK" $args >"$work/out.raw" 2>"$work/err.raw" </dev/null)
    status=$?
    tr -d '\r' <err.raw >err
    expect_status 1 "in $folder: $args"
    for name in $names; do expect_err "pak: $name: not extracted: " "in $folder: $args"; done
    set -- $names
    expect_err "$# $([ $# -eq 1 ] && echo entry || echo entries) not extracted" "in $folder: $args"
    for copy in self.pak .self.pak.pak-safe-abc123; do
      cmp -s "own/$copy" "keep/$copy" || fail "in $folder: $args wrote over $copy"
    done
  done
  [ "$(cat own/o/f.txt)$(cat own/o2/f.txt)" = AA ] || fail "the first of two selected entries of a name: $(cat own/o/f.txt own/o2/f.txt)"

  # Masks that match nothing: said, status 1, no folder made.
  for how in "nomatch*" ""; do
    run extract a.pak -C none --masks "$how"
    expect_status 1 "--masks '$how'"
    expect_err "pak: a.pak: no entry matches the masks \"$how\"" "--masks '$how'"
    [ ! -e none ] || fail "--masks '$how' made its target"
  done
}

# The names that add stores, the notes it gives, the warnings of check.
test_names() {
  # Wine reads the file system's names as UTF-8 only under a UTF-8 locale;
  # pak.exe shows names in the code page, pak in UTF-8.
  export LC_ALL=C.UTF-8
  local cafe=café
  native || cafe=$(printf 'caf\351')
  mkdir -p mod/docs
  printf 'v1' >"mod/docs/café.txt" && printf 'r' >mod/readme.txt
  # Each case: the folder pak runs in, the arguments, the status, the listing.
  local cases=(
    ".|-C mod . --into ./x//y|0|2 x/y/docs/$cafe.txt 1 x/y/readme.txt"
    ".|-C mod readme.txt --into .|0|1 readme.txt"
    ".|-C mod readme.txt --into ../up|2|"
    ".|mod/docs|0|2 mod/docs/$cafe.txt"
    "mod|docs/café.txt readme.txt|0|2 docs/$cafe.txt 1 readme.txt"
    "mod/docs|../readme.txt|0|1 readme.txt"
  )
  local entry folder args expected listed
  for entry in "${cases[@]}"; do
    IFS='|' read -r folder args expected listed <<<"$entry"
    rm -f "$work/p.pak"
    # shellcheck disable=SC2086
    (cd "$folder" && ${PAK_RUNNER:-} "$PAK" add "$(realpath --relative-to=. "$work")/p.pak" $args \
      >"$work/out.raw" 2>"$work/err.raw" </dev/null)
    status=$?
    tr -d '\r' <err.raw >err
    expect_status "$expected" "in $folder: add $args"
    [ -z "$listed" ] && continue
    run list p.pak
    [ "$(awk '{ print $1, $2 }' out | tr '\n' ' ')" = "$listed " ] || fail "in $folder: add $args: $(cat out)"
  done
  # A relative PATH replaces the entry of its name; the progress lines show
  # clean paths; a PATH that climbs out is stored without its leading part.
  run add b.pak -C mod .
  expect_err "adding: mod$sep""docs$sep$cafe.txt" "progress of add -C mod ."
  printf 'v2' >"mod/docs/café.txt"
  (cd mod && ${PAK_RUNNER:-} "$PAK" add ../b.pak docs/café.txt >/dev/null 2>&1 </dev/null)
  run list b.pak
  [ "$(grep -c "$cafe" out)" -eq 1 ] || fail "a relative PATH did not replace its entry: $(cat out)"
  (cd mod/docs && ${PAK_RUNNER:-} "$PAK" add ../../b.pak ../readme.txt >"$work/out.raw" 2>"$work/err.raw" </dev/null)
  tr -d '\r' <err.raw >err
  expect_err "removing leading '..$( native && echo / || echo '\')' from the names stored" "a PATH climbing out"

  if native; then
    # Names Windows cannot hold: said once per name, stored as they are.
    mkdir -p w/aux && printf 'q' >'w/q?x.txt' && printf 'a' >'w/a:b.txt' && printf 'f' >w/aux/f.txt &&
      printf 'g' >w/aux/g.txt && printf 'd' >'w/dot.'
    run add w.pak w
    expect_status 0 "add of names Windows cannot hold"
    local name
    for name in 'w/q?x.txt' 'w/a:b.txt' 'w/aux' 'w/dot.'; do
      [ "$(grep -c "^pak: $name: Windows cannot hold this name" err)" -eq 1 ] || fail "$name is not named once"
    done
  fi
  # check: such names, and '..', '.' and empty components, are warnings only.
  make_pak warn.pak 'q?x.bsp=1' 'a/../b=2' './c=3' 'd//e=4' 'con.txt=5' 'fine.txt=6'
  run check warn.pak
  expect_status 0 "check of names that only warn"
  [ "$(grep -c '^warning: ' out)" -eq 5 ] || fail "check warnings: $(cat out)"
  run check warn.pak --json
  for kind in windows-name updir-component dot-component empty-component; do
    grep -qF "\"kind\": \"$kind\"" out || fail "check --json lacks $kind"
  done
}

# An unreadable source is named and left out; the others go in, those behind
# it too, whether the files are new to the archive or replace its entries.
test_unreadable() {
  native && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null || exit 77
  mkdir -p src && for f in a b c d e; do printf '%s' "$f" >"src/$f.txt"; done
  chmod 000 src/b.txt src/d.txt && chmod 777 "$work"
  local round summary
  for round in new replacing; do
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" add u.pak src >out 2>err </dev/null
    status=$?
    expect_status 1 "add ($round) with unreadable sources"
    expect_err "pak: src/b.txt: cannot open source file (permission denied); left out" "the first unreadable source ($round)"
    expect_err "pak: src/d.txt: cannot open source file (permission denied); left out" "the second unreadable source ($round)"
    summary="3 files added, 2 skipped (2 unreadable)"
    [ "$round" = replacing ] && summary="3 files added (3 replacing an entry), 2 skipped (2 unreadable)"
    expect_err "$summary" "the summary ($round)"
    [ "$(grep -c 'left out' err)" -eq 2 ] || fail "each unreadable source is named once ($round): $(cat err)"
    run list u.pak
    [ "$(awk '{ print $2 }' out | tr '\n' ' ')" = "src/a.txt src/c.txt src/e.txt " ] || fail "after the add ($round): $(cat out)"
  done
  # With --safe the copy holds the others as the change in place does, and
  # takes the archive's place.
  chmod 777 . && rm -f u.pak
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" add u.pak src --safe >out 2>err </dev/null
  status=$?
  expect_status 1 "add --safe with unreadable sources"
  expect_no_err "the archive stays as it was" "add --safe with unreadable sources"
  run list u.pak
  [ "$(awk '{ print $2 }' out | tr '\n' ' ')" = "src/a.txt src/c.txt src/e.txt " ] || fail "after the add --safe: $(cat out)"
  [ -z "$(ls -A | grep 'pak-safe-')" ] || fail "add --safe with unreadable sources left its copy"
  # A file said to be a duplicate of an unreadable one stays out, as said.
  mkdir dup && printf 'D' >dup/DUP.TXT && printf 'd' >dup/dup.txt && chmod 000 dup/DUP.TXT
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" add -q d.pak dup >out 2>err </dev/null
  status=$?
  expect_status 1 "add of an unreadable file and its duplicate"
  expect_err "0 files added, 2 skipped (1 duplicate, 1 unreadable)" "the summary with a duplicate"
  [ ! -e d.pak ] || fail "the duplicate of an unreadable file went in: $(cat err)"
}

# What a change leaves in the archive: what it was asked to remove is gone,
# and nothing else; a second update of an unchanged tree changes nothing.
test_kept() {
  # Each case: how the archive x.pak and the tree t come about, the command,
  # its status, what stderr must say, and every entry afterwards as
  # NAME=BYTES in directory order.
  local cases=(
    # Case twins: the first of the name is kept, the second said as a duplicate.
    "mkdir -p t/M t/m && printf U >t/M/A.bsp && printf l >t/m/a.bsp && run add x.pak -C t .|add x.pak -C t . --update|0|t/m/a.bsp: file with the same name|m/a.bsp=U"
    # An unusable name is no missing file: the gone one is deleted all the same.
    "mkdir -p t/a && printf 1 >t/a/one && printf 2 >t/a/two && run add x.pak -C t . && rm t/a/two && printf B >'t/a/x\\y'|add x.pak -C t . --update --delete-missing|1|1 deleted, 1 skipped (1 name holding '\\')|a/one=1"
    # A name stored twice: a delete of it removes both.
    "make_pak x.pak a=1 b=2 a=3|delete x.pak a|0|deleting: a|b=2"
    "make_pak x.pak A=1 b=2 a=3|delete x.pak --masks a|0|deleting: a|b=2"
  )
  native || cases=("${cases[@]:2}")  # Windows names hold no '\'; a name differs from its twin there in case only
  local entry prepare args expected said entries got name
  for entry in "${cases[@]}"; do
    IFS='|' read -r prepare args expected said entries <<<"$entry"
    rm -rf t x.pak held
    eval "$prepare"
    cp x.pak before.pak
    # shellcheck disable=SC2086
    run $args
    expect_status "$expected" "$args after $prepare"
    expect_err "$said" "$args after $prepare"
    got=""
    run list x.pak
    for name in $(awk '{ print $2 }' out); do
      got+="$name=$(${PAK_RUNNER:-} "$PAK" cat x.pak "$name" 2>/dev/null) "
    done
    [ "$got" = "$entries " ] || fail "$args after $prepare: $got"
  done
  # The update of an unchanged tree with case twins changes no byte.
  mkdir -p t/M t/m && printf U >t/M/A.bsp && printf l >t/m/a.bsp
  run add y.pak -C t . && cp y.pak y0.pak
  run add y.pak -C t . --update
  run add y.pak -C t . --update
  cmp -s y.pak y0.pak || fail "an update of an unchanged tree changed the archive"

  # An unreadable file keeps its entry; the one whose file is gone goes.
  if native && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    rm -rf t && mkdir -p t/a && printf 1 >t/a/one && printf 2 >t/a/two && printf 3 >t/a/three
    run add u.pak -C t .
    rm t/a/two && printf 4 >t/a/three && chmod 000 t/a/three && chmod 777 "$work" && chmod 666 u.pak
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" add u.pak -C t . --update --delete-missing >out 2>err </dev/null
    status=$?
    expect_status 1 "update --delete-missing with an unreadable file"
    expect_err "pak: t/a/three: cannot open source file (permission denied); left out" "the unreadable file"
    expect_err "1 unchanged, 0 replaced, 0 added, 1 deleted, 1 skipped (1 unreadable)" "the summary with an unreadable file"
    run list u.pak
    [ "$(awk '{ print $2 }' out | tr '\n' ' ')" = "a/one a/three " ] || fail "after the update with an unreadable file: $(cat out)"
  fi
}

# A disk that is or becomes full, and an archive whose place the --safe
# copy cannot take: every file that is not added is named and counted, and
# the summary says what the archive holds. Natively, as root, on file
# systems of the test's own.
test_disk() {
  native && [ "$(id -u)" -eq 0 ] && mkdir small && mount -t tmpfs -o size=4m tmpfs small 2>/dev/null || exit 77
  mounted=$work/small
  # 1024 files of 2 KiB below a folder of a long name, so that the progress
  # lines fill the pipe that the test stops reading.
  local long i
  long=$(printf 'd%.0s' $(seq 200))
  mkdir -p "src/$long"
  for i in $(seq 1000 2023); do head -c 2048 /dev/zero >"src/$long/f$i.bin"; done
  # Full before the add: refused before anything changes.
  head -c $((3 << 20)) /dev/zero >small/fill
  run add small/a.pak -C "src/$long" .
  expect_status 1 "add to a full disk"
  expect_err "not enough free space" "add to a full disk"
  expect_err "f1000.bin: not added: not enough free space" "add to a full disk"
  expect_err "0 files added, 1024 skipped (1024 not added)" "add to a full disk"
  [ "$(grep -c ': not added: ' err)" -eq 1024 ] || fail "add to a full disk: $(grep -c ': not added: ' err) files named"
  # Full while the add writes: the space is taken when the archive grows, so
  # every file goes in.
  rm -f small/fill small/a.pak progress && mkfifo progress
  "$PAK" add small/a.pak -C "src/$long" . 2>progress </dev/null &
  local pid=$! line n=0
  exec 3<progress
  while read -r line <&3; do n=$((n + 1)); [ "$n" -lt 100 ] || break; done
  head -c $((4 << 20)) /dev/zero >small/fill 2>/dev/null
  cat <&3 >err
  exec 3<&-
  wait "$pid"
  status=$?
  expect_status 0 "add while the disk fills"
  expect_err "1024 files added, 0 skipped" "add while the disk fills"
  run check small/a.pak
  expect_status 0 "check after the disk filled"
  umount small && mounted=""

  # A disk that fills while the plug-in writes an extraction (small files
  # take a page each): the entry it could not write whole is named and
  # stays out of the target, and every file there holds an entry's bytes.
  mkdir -p full && mount -t tmpfs -o size=64k tmpfs full || exit 77
  mounted=$work/full
  local entries=()
  for i in $(seq 10 49); do entries+=("f$i=$(printf 'x%.0s' $(seq 300))"); done
  make_pak f.pak "${entries[@]}"
  run extract f.pak -C full/out
  expect_status 1 "extract onto a disk that fills"
  expect_err "cannot write in target file (the disk is full)" "extract onto a disk that fills"
  expect_err "f49: not extracted" "extract onto a disk that fills"
  for i in $(ls full/out); do
    [ "$(cat "full/out/$i")" = "$(printf 'x%.0s' $(seq 300))" ] || fail "extract onto a disk that fills: $i is incomplete"
  done
  umount full && mounted=""

  # The copy of --safe cannot take the archive's place (a file mounted on
  # it): the archive stays as it was, and so says the summary.
  mkdir -p s && printf 'a' >s/a.txt
  run add m.pak s --quiet
  cp m.pak other.pak && cp m.pak before.pak && printf 'b' >s/a.txt
  mount --bind other.pak m.pak || exit 77
  mounted=$work/m.pak
  run add m.pak s --safe
  expect_status 1 "add --safe whose copy cannot take the archive's place"
  expect_err "the archive stays as it was" "add --safe whose copy cannot take the archive's place"
  expect_err "pak: 0 files added, 0 skipped" "add --safe whose copy cannot take the archive's place"
  umount m.pak && mounted=""
  cmp -s m.pak before.pak || fail "the archive changed although its copy did not take its place"
}

# An archive larger than 1 GiB (sparse): listed, extracted from and deleted
# from; under Wine that needs a large-address-aware pak.exe.
test_large() {
  if ! native && command -v i686-w64-mingw32-objdump >/dev/null; then
    i686-w64-mingw32-objdump -p "$PAK" | grep -qi 'large address aware' || fail "pak.exe is not large-address-aware"
  fi
  # The directory first, then a hole of 1.1 GiB that big.bin names, then tail.txt.
  local big=$((1100 << 20))
  make_pak l.pak 'big.bin=' 'tail.txt='
  patch_pak l.pak --record 0:offset=140 --record 0:size=$big --record 1:offset=$((140 + big)) --record 1:size=5
  truncate -s $((140 + big)) l.pak || exit 77
  printf 'tail!' >>l.pak
  run list l.pak
  expect_status 0 "list of a 1.1 GiB archive"
  grep -q 'tail.txt' out || fail "list of a 1.1 GiB archive: $(cat out)"
  run extract l.pak -C lo tail.txt
  expect_status 0 "extract from a 1.1 GiB archive"
  [ "$(cat lo/tail.txt 2>/dev/null)" = "tail!" ] || fail "extract from a 1.1 GiB archive"
  # Deleting the large entry moves only tail.txt.
  run delete l.pak big.bin
  expect_status 0 "delete from a 1.1 GiB archive"
  run list l.pak
  [ "$(awk '{ print $2 }' out)" = tail.txt ] || fail "after the delete: $(cat out)"
  run check l.pak
  expect_status 0 "check after the delete"
}

case "$section" in
  signals | cat | extract | names | unreadable | kept | disk | large) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
