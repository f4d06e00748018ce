#!/usr/bin/env bash
# End-to-end tests of a change in place that is cut off: SIGKILL at every
# moment of a delete and of a replacing add, after which pak check must
# name the entries at risk and call nothing sound, and pak salvage must keep
# every other entry with its bytes; then what the other commands do about
# such an archive. cut_off_test.sh SECTION; PAK, PAK_RUNNER and PAK_FIXTURE
# as for pak_test.sh. Exit 77 marks a section that does not apply.
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-cut-off-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A tree of COUNT files of SIZE bytes, src/eNNN.bin, each of bytes of its own.
make_tree() {
  local count=$1 size=$2 i
  mkdir -p src
  for ((i = 0; i < count; i++)); do
    printf -v name 'src/e%03d.bin' "$i"
    head -c "$size" /dev/zero | tr '\0' "$(printf "\\$(printf '%03o' $((65 + i % 26)))")" >"$name"
    printf '%04d' "$i" | dd of="$name" conv=notrunc status=none
  done
}

# Waits until process $1 has stopped itself or ended.
wait_stopped() {
  local state
  for ((tries = 0; tries < 600; tries++)); do
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)
    [ "$state" = T ] && return 0
    [ -z "$state" ] || [ "$state" = Z ] && return 1
    sleep 0.01
  done
  return 1
}

# After a kill: check must fail and call nothing sound; salvage must write
# every entry that check calls intact, with the bytes of ORIGINALS (a tree),
# and none that it calls at risk. $1 what, $2 originals, $3 the most entries
# that may be at risk.
judge_cut_off() {
  local what=$1 originals=$2 most=$3
  run check k.pak
  cp out check.out
  expect_status 1 "$what: check"
  grep -q 'sound' check.out && ! grep -q 'cut off' check.out && fail "$what: check calls it sound"
  grep -q 'pak compact would reclaim' check.out && fail "$what: check advises compact"
  grep -q '^fault: the last change of it' check.out || fail "$what: check names no cut-off change"
  local risk intact
  risk=$(grep -c '^at risk: ' check.out)
  intact=$(grep -c '^intact: ' check.out)
  [ "$risk" -le "$most" ] || fail "$what: $risk entries at risk, more than the $most of a moving run"
  rm -f s.pak && rm -rf salvaged
  run salvage k.pak s.pak
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "$what: salvage status $status"
  [ -f s.pak ] || { fail "$what: salvage wrote nothing"; return; }
  run list s.pak
  [ "$(wc -l <out)" -eq "$intact" ] || fail "$what: salvage kept $(wc -l <out) entries, check called $intact intact"
  sed -n 's/^intact: //p' check.out | sort >intact.names
  awk '{ print $2 }' out | sort >salvaged.names
  cmp -s intact.names salvaged.names || fail "$what: salvage kept other entries than check called intact"
  run extract s.pak -C salvaged --quiet
  local f
  for f in $(cat salvaged.names); do
    cmp -s "salvaged/$f" "$originals/${f#src/}" || fail "$what: $f salvaged with wrong bytes"
  done
}

# Kills `pak ARGS` at each of its change's progress events, 1 to FIRST_DONE,
# where it stops itself (PAK_PAUSE_AT_CHANGE_EVENT), and judges each.
kill_at_events() {
  local what=$1 originals=$2 most=$3
  shift 3
  local event=1 pid killed=0
  while :; do
    rm -f .k.pak.pak-change
    cp start.pak k.pak
    PAK_PAUSE_AT_CHANGE_EVENT=$event "$PAK" "$@" --quiet >/dev/null 2>kill.err </dev/null &
    pid=$!
    if ! wait_stopped "$pid"; then
      wait "$pid"
      break  # the change ended before that event
    fi
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    killed=$((killed + 1))
    judge_cut_off "$what killed at event $event" "$originals" "$most"
    event=$((event + 1))
  done
  [ "$killed" -ge 10 ] || fail "$what: only $killed moments to kill at"
  echo "$what: killed at $killed moments"
  last_event=$killed
}

# Kills at moments in time as well, which land inside the moves.
kill_at_times() {
  local what=$1 originals=$2 most=$3
  shift 3
  local delay landed=0
  for delay in 0.01 0.02 0.04 0.06 0.09 0.13; do
    rm -f .k.pak.pak-change
    cp start.pak k.pak
    "$PAK" "$@" --quiet >/dev/null 2>kill.err </dev/null &
    local pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -e .k.pak.pak-change ] || continue  # not begun, or done
    landed=$((landed + 1))
    judge_cut_off "$what killed after ${delay}s" "$originals" "$most"
  done
  echo "$what: $landed kills in time landed in the change"
}

test_kill_delete() {
  native || exit 77  # SIGKILL and the pause are native
  make_tree 96 1048576
  run add start.pak src --quiet
  expect_status 0 "making the 96 MiB archive"
  # Every eighth entry from the third: seven runs of seven entries move.
  local paths=() i
  for ((i = 3; i < 96; i += 8)); do printf -v p 'src/e%03d.bin' "$i"; paths+=("$p"); done
  kill_at_events "delete" src 7 delete k.pak "${paths[@]}"
  kill_at_times "delete" src 7 delete k.pak "${paths[@]}"
  # Deleting the first entry moves all others as one run: all are at risk
  # while it moves, none is called intact that is not.
  kill_at_times "delete of the first" src 95 delete k.pak src/e000.bin
}

test_kill_add() {
  native || exit 77
  make_tree 96 1048576
  run add start.pak src --quiet
  expect_status 0 "making the 96 MiB archive"
  cp -r src originals
  # New bytes for every sixteenth entry: the replacing add copies them behind
  # the end, then removes the old ones, moving the runs between.
  local i
  mkdir -p new/src
  for ((i = 5; i < 96; i += 16)); do
    printf -v name 'e%03d.bin' "$i"
    head -c 524288 /dev/zero | tr '\0' 'N' >"new/src/$name"
  done
  kill_at_events "replacing add" originals 15 add k.pak -C new src
  kill_at_times "replacing add" originals 15 add k.pak -C new src
  # The last four entries replaced: no kept data move, but the new data then
  # move down over them and the old directory before the new header is
  # written. A kill at every event finds a record, and so does one inside
  # that move, made here by hand behind the last event: the first 1.5 MiB of
  # the new data copied down over the replaced entries.
  mkdir -p tail/src
  for ((i = 92; i < 96; i++)); do
    printf -v name 'e%03d.bin' "$i"
    head -c 700000 /dev/zero | tr '\0' 'T' >"tail/src/$name"
  done
  kill_at_events "replacing add of the last entries" originals 0 add k.pak -C tail src
  rm -f .k.pak.pak-change
  cp start.pak k.pak
  PAK_PAUSE_AT_CHANGE_EVENT=$last_event "$PAK" add k.pak -C tail src --quiet >/dev/null 2>kill.err </dev/null &
  local pid=$!
  wait_stopped "$pid" || fail "the tail add did not stop at its last event"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  dd if=k.pak of=k.pak iflag=skip_bytes,count_bytes oflag=seek_bytes conv=notrunc status=none \
    skip="$(stat -c %s start.pak)" seek=$((12 + 92 * 1048576)) count=$((3 * 1048576 / 2))
  judge_cut_off "replacing add of the last entries, cut off inside the move of its new data" originals 0
}

# What the other commands do once a change was cut off: reading ones warn
# and go on, changing ones refuse until salvage or --force, and a record
# that cannot be read or stands for another file is said as such.
test_commands() {
  native || exit 77
  make_tree 24 65536
  run add start.pak src --quiet
  cp start.pak k.pak
  PAK_PAUSE_AT_CHANGE_EVENT=2 "$PAK" delete k.pak src/e003.bin --quiet >/dev/null 2>&1 </dev/null &
  local pid=$!
  wait_stopped "$pid" || fail "the delete did not stop at its second event"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  cp .k.pak.pak-change record.saved
  local row what
  # command and arguments | status | what stderr must say
  while IFS='|' read -r what args want_status want_err; do
    run $args
    expect_status "$want_status" "$what"
    expect_err "the last change of it (a delete by pak process" "$what"
    expect_err "$want_err" "$what"
  done <<'ROWS'
list warns and goes on|list k.pak|0|warning: going on with the archive as its header stands
extract warns and goes on|extract k.pak -C xo src/e000.bin|0|warning: going on
cat warns and goes on|cat k.pak src/e000.bin|0|warning: going on
delete refuses|delete k.pak src/e001.bin|1|not changed: write its intact entries into a new archive first with pak salvage k.pak NEW.pak
add refuses|add k.pak src/e001.bin|1|not changed: write its intact entries
compact refuses|compact k.pak|1|not changed: write its intact entries
ROWS
  cmp -s .k.pak.pak-change record.saved || fail "a refused or reading command changed the record"
  run check k.pak --json
  expect_status 1 "check --json of a cut-off change"
  expect_out '"kind": "cut-off-change"' "check --json"
  expect_out '"at_risk": [{"name": "src/e004.bin"' "check --json"
  expect_out '"reclaimable_bytes": 0' "check --json"
  # What a salvage that was cut off wrote goes with the next salvage into
  # that target; then the archive may be changed again.
  head -c 777 start.pak >s.pak.pak-salvage-partial
  run salvage k.pak s.pak
  expect_err "s.pak.pak-salvage-partial: removed, left by a salvage that was cut off (777 bytes)" "salvage"
  [ -e s.pak ] && [ ! -e s.pak.pak-salvage-partial ] || fail "salvage over the partial file of a cut-off one"
  
  run delete k.pak src/e001.bin
  expect_status 0 "delete after salvage"
  expect_err "it has been salvaged into a new archive" "delete after salvage"
  # --force goes on over a cut-off change and removes its record.
  cp start.pak k.pak && cp record.saved .k.pak.pak-change
  run delete k.pak src/e001.bin --force
  expect_status 0 "delete --force"
  expect_err "changing it as it stands, as --force asks" "delete --force"
  [ ! -e .k.pak.pak-change ] || fail "delete --force left the old record"
  # A record that cannot be read: every entry may be wrong.
  cp start.pak k.pak && head -c 100 record.saved >.k.pak.pak-change
  run check k.pak
  expect_status 1 "check with a damaged record"
  expect_out "cannot be read" "check with a damaged record"
  run delete k.pak src/e001.bin
  expect_status 1 "delete with a damaged record"
  # The archive replaced by another file: the record is named, and removed by
  # the next change.
  cp record.saved .k.pak.pak-change && cp start.pak k2.pak && mv k2.pak k.pak
  run check k.pak
  expect_status 0 "check of an archive that replaced the one of the record"
  run delete k.pak src/e001.bin
  expect_status 0 "delete of an archive that replaced the one of the record"
  expect_err "removed, a change record left by a file that is no longer k.pak" "the next change"
  [ ! -e .k.pak.pak-change ] || fail "the record of another file stays"
  # What a killed run left beside the archive is named, with its size, by
  # the reading commands and removed by the next change.
  head -c 3000 start.pak >.k.pak.pak-safe-x1y2z3
  head -c 100 record.saved >.k.pak.pak-change.new
  for what in list check; do
    run "$what" k.pak
    expect_err ".k.pak.pak-safe-x1y2z3: (3000 bytes) left behind by a --safe run that was stopped" "$what"
    expect_err ".k.pak.pak-change.new: (100 bytes) a change record that was cut off while it was written" "$what"
  done
  run delete k.pak src/e002.bin
  expect_status 0 "the delete after the leftovers"
  expect_err "removed $PWD/.k.pak.pak-safe-x1y2z3, left behind by a --safe run that was stopped (3000 bytes)" \
    "the delete after the leftovers"
  [ ! -e .k.pak.pak-safe-x1y2z3 ] && [ ! -e .k.pak.pak-change.new ] || fail "the next change left the leftovers"
  # The temporary folder of an extraction that was cut off, marked by its
  # note, goes with the next extraction into that target; a folder of that
  # name without a note is no leftover of pak's.
  mkdir -p xt/WoxAB12.TMP/src xt/WoxCD34.TMP
  head -c 5000 /dev/zero >xt/WoxAB12.TMP/src/e000.bin
  : >xt/.pak-extracting-WoxAB12.TMP
  run extract k.pak -C xt src/e000.bin
  expect_status 0 "the extraction after a cut-off one"
  expect_err "WoxAB12.TMP: removed, the temporary folder of an extraction that was cut off (5000 bytes)" \
    "the extraction after a cut-off one"
  [ ! -e xt/WoxAB12.TMP ] && [ ! -e xt/.pak-extracting-WoxAB12.TMP ] || fail "the leftover extraction stays"
  [ -d xt/WoxCD34.TMP ] || fail "a folder without a note was taken for a leftover"
  [ "$(ls -A xt | grep -c pak-extracting)" -eq 0 ] || fail "the extraction left its note"
  # A record that cannot be written: where the folder refuses it (no room,
  # no permission) the change goes on, said to be unrecorded (a full disk is
  # where a delete frees room); for another reason, or when the archive does
  # not read for the record, it is refused and the archive stays as it was.
  local row fault status_want say entries_want
  for row in "write:1:28|0|warning: the change record cannot be written beside it (No space left on device); changing it unrecorded|23" \
             "write:1:13|0|warning: the change record cannot be written beside it (Permission denied); changing it unrecorded|23" \
             "write:1:5|1|not changed: the change record cannot be written beside it (Input/output error)|24" \
             "read:1:5|1|not changed: it cannot be read for its change record: its header cannot be read (Input/output error)|24"; do
    IFS='|' read -r fault status_want say entries_want <<<"$row"
    cp start.pak w.pak
    PAK_SYSTEM_FAULT=$fault PAK_SYSTEM_FAULT_REPORT="$PWD/fault.report" run delete w.pak src/e003.bin
    expect_status "$status_want" "a delete with $fault failing"
    expect_err "$say" "a delete with $fault failing"
    run list w.pak
    [ "$(wc -l <out)" -eq "$entries_want" ] || fail "$fault: $(wc -l <out) entries after the delete"
    [ -z "$(ls -A | grep -F .w.pak.)" ] || fail "$fault: left beside the archive: $(ls -A | grep -F .w.pak.)"
  done
  # A record that its run could not remove is marked as of a change that
  # completed: no fault, and the next change removes it.
  cp start.pak c.pak
  PAK_SYSTEM_FAULT=unlink:1:13 PAK_SYSTEM_FAULT_REPORT="$PWD/fault.report" run delete c.pak src/e003.bin
  expect_status 1 "a delete whose record cannot be removed"
  expect_err "it is marked as of a change that completed" "a delete whose record cannot be removed"
  [ -e .c.pak.pak-change ] || fail "the record that could not be removed is not there"
  for what in check list; do
    run "$what" c.pak
    expect_status 0 "$what with the record of a completed change"
    expect_err "the change record of a change of c.pak that completed, which could not be removed" "$what"
  done
  run delete c.pak src/e004.bin
  expect_status 0 "the next change over the record of a completed change"
  expect_err "removed, the change record of a change of c.pak that completed" "the next change"
  [ ! -e .c.pak.pak-change ] || fail "the next change left the record of a completed change"
  # A record that can no longer be kept current (its second write fails)
  # stops the change where the archive stays whole: a failure, not a user's
  # stop, that names what it left undone.
  local change
  for change in "delete h.pak src/e003.bin src/e010.bin src/e020.bin|not deleted" \
                "add h.pak -C src e003.bin e010.bin e020.bin|not added"; do
    cp start.pak h.pak
    PAK_SYSTEM_FAULT=write:2:5 PAK_SYSTEM_FAULT_REPORT="$PWD/fault.report" run ${change%%|*}
    expect_status 1 "${change%%|*} with the record's progress unwritable"
    expect_err "cannot keep the change record current (Input/output error)" "${change%%|*}"
    expect_err "e020.bin: ${change#*|}" "${change%%|*} names what it left undone"
    ! grep -qiF "user break" err || fail "${change%%|*}: a failure of pak's called a user break"
    run check h.pak
    expect_status 0 "check after ${change%%|*} was halted"
  done
}

case "$section" in
  kill_delete | kill_add | commands) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
