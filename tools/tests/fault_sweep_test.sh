#!/usr/bin/env bash
# The console host's fault sweep: each system call of a change that pak makes itself
# (through tools/system/system_calls_posix) fails in turn, the Nth call of its kind for
# N = 1, 2, ... until a run reaches no further one, once and from then on, with each
# error a disk gives. After every run the archive must hold what it held or what was
# asked (judged by change_check, the plug-in sweep's oracle), pak check must call it
# sound, no file of pak's may stand beside it (but a change record the run named as not
# removed), a failed run must say the system's reason and a run that exits 0 must have
# made the whole change. An extraction is judged by its target instead: no partial
# file under an entry's name, the files that were there kept or replaced whole, what pak
# leaves named, every entry not delivered named, and a run that exits 0 has delivered
# them all. fault_sweep_test.sh SECTION; PAK, PAK_FIXTURE and CHANGE_CHECK from ctest.
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
native || exit 77
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-faults-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir arc

# The archive before each run: four entries, and free room behind the first one
# (its record says it is shorter than the data it was written with).
make_pak base.pak a=aaaaaaaaaaaa b=bbbbbbbb dir/c=cccccc dir/d=dddddddddd
patch_pak base.pak --record 0:size=4
# What an add takes: a replacement of b and a new entry.
mkdir src && printf 'BBBBBBBBBBBBBBBB' >src/b && printf 'eeeee' >src/e
# What --update --delete-missing takes: a kept, b replaced, dir/c gone, dir/d kept, e new.
mkdir -p tree/dir && printf aaaa >tree/a && printf BBBBBBBBBBBB >tree/b && printf dddddddddd >tree/dir/d &&
  printf eee >tree/e

# The command of each section, the entries it may remove and (+NAME=FILE) add,
# and the calls it must reach. An add into a new archive leaves the making of
# the archive to the plug-in (its own sweep fails those calls): the console
# host only looks for what a killed run left.
reaches=(open lock fsync rename)
fresh=""
target=""
judge=""
case $section in
  # Reading commands: the reader's opens and reads of the archive.
  cat) command=(cat arc/x.pak dir/c); judge=judge_cat; reaches=(open read) ;;
  # Salvage after a delete killed at its first step: the archive's reads and
  # the new archive written, flushed and renamed; it stands whole under its
  # name or not at all.
  salvage) command=(salvage arc/x.pak arc/saved.pak); judge=judge_salvage; reaches=(read write fsync rename) ;;
  # A delete of an archive whose last change was cut off: refused, whatever
  # fails in the look for the change record, and the record stays.
  refuse) command=(delete arc/x.pak b); judge=judge_refusal; reaches=(open lock read) ;;
  # The target holds a file of its own and one of an entry's name, which
  # --skip-existing keeps and --overwrite replaces; or pak makes it, two
  # folders deep. The temporary folder's note is the open, lock and fsync.
  extract_existing) command=(extract arc/x.pak -C arc/out --skip-existing); target=arc/out ;;
  extract_overwrite) command=(extract arc/x.pak -C arc/out --overwrite); target=arc/out ;;
  extract_new) command=(extract arc/x.pak -C arc/new/out); target=arc/new/out ;;
  new) command=(add arc/x.pak -C src b e); fresh=yes; reaches=(open) ;;
  delete) command=(delete arc/x.pak b dir/c); removed=(b dir/c) ;;
  safe_delete) command=(delete arc/x.pak --safe b dir/c); removed=(b dir/c) ;;
  compact) command=(compact arc/x.pak); removed=() ;;
  add) command=(add arc/x.pak -C src b e); removed=(+b=src/b +e=src/e) ;;
  safe_add) command=(add arc/x.pak --safe -C src b e); removed=(+b=src/b +e=src/e) ;;
  update) command=(add arc/x.pak --update --delete-missing -C tree .); removed=(dir/c +b=tree/b +e=tree/e) ;;
  *) echo "no section $section"; exit 2 ;;
esac

# What an extraction takes: folders two deep in the temporary folder.
if [ -n "$target" ]; then
  make_pak base.pak a=aaaa b=bbbbbbbb dir/c=cccccc dir/sub/d=dddddddddd
  reaches=(open lock fsync rename unlink stat mkdir rmdir)
fi

# A delete of arc/x.pak killed at its first step, for salvage; cut.pak is
# the archive as the kill left it.
cut_off() {
  PAK_PAUSE_AT_CHANGE_EVENT=1 "$PAK" delete arc/x.pak a --quiet >/dev/null 2>&1 </dev/null &
  local pid=$! state tries
  for ((tries = 0; tries < 600; tries++)); do
    state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
    [ "$state" = T ] && break
    sleep 0.01
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  cp arc/x.pak cut.pak
  cp arc/.x.pak.pak-change cut.record
}

# The folders before each run: the archive, and the target of an extraction
# with what it holds.
prepare() {
  rm -rf arc && mkdir arc && { [ -n "$fresh" ] || cp base.pak arc/x.pak; }
  [ "$section" != salvage ] && [ "$section" != refuse ] || cut_off
  [ "$target" = arc/out ] || return 0
  mkdir arc/out && printf 'mine' >arc/out/own && printf 'old a' >arc/out/a
  cp -a arc/out before
}

# The archive, or the target, as the command leaves it when no call fails.
rm -rf before && prepare
run "${command[@]}"
want_status=0
[ "$section" != refuse ] || want_status=1
expect_status "$want_status" "${command[*]} with no call failing"
if [ -n "$target" ]; then
  cp -a "$target" want
elif [ "$section" = cat ]; then
  cp out want
elif [ "$section" = salvage ]; then
  cp arc/saved.pak want.pak
else
  cp arc/x.pak want.pak
fi

calls=(open read write copy truncate lock fsync rename unlink mkdir rmdir stat)
# A lock of the change record that keeps failing is taken for a run that
# holds it, which salvage must not outwait: salvage leaves the lock out.
[ "$section" != salvage ] || calls=(open read write fsync rename unlink)
[ "$section" != refuse ] || calls=(open lock read)
# errno and the words the system gives for it: no space, I/O error, permission,
# read-only file system, and (for a lock) the file held by another program.
errors=("28:No space left on device" "5:Input/output error" "13:Permission denied"
        "30:Read-only file system")

# One run of the command with the Nth call of $1 failing with errno $2 ($4: persist);
# false once the run reaches no Nth call.
sweep_one() {
  local call=$1 number=$2 reason=$3 nth=$4 persist=$5 what
  what="${command[*]} with $call #$nth failing ($reason${persist:+, persisting})"
  prepare
  rm -f report
  PAK_SYSTEM_FAULT="$call:$nth:$number$persist" PAK_SYSTEM_FAULT_REPORT="$work/report" run "${command[@]}"
  [ -s report ] || { expect_status "$want_status" "${command[*]} with no call failing"; return 1; }
  if [ -n "$target" ]; then
    judge_extraction "$what" "$reason"
    return 0
  fi
  if [ -n "$judge" ]; then
    "$judge" "$what" "$reason"
    return 0
  fi
  local verdict
  if [ -n "$fresh" ]; then
    # A new archive is there whole or not at all.
    [ ! -e arc/x.pak ] || cmp -s arc/x.pak want.pak || fail "$what: a partial new archive"
  else
    verdict=$("$CHANGE_CHECK" base.pak arc/x.pak "${removed[@]}") || fail "$what: $verdict"
  fi
  # A change record that could not be removed may stay when the run said so;
  # then pak check must call it the record of a completed change, or, where
  # even that mark could not be written, a cut-off change with no entry at risk.
  local others kept=""
  others=$(cd arc && ls -A | grep -vx 'x.pak')
  if [ "$others" = .x.pak.pak-change ] && grep -qF "the change record beside it cannot be removed ($reason)" err; then
    kept=yes
  else
    [ -z "$others" ] || fail "$what: left beside the archive: $others"
  fi
  # The lock of a file pak has just made is refused only when another run
  # holds it: either wording names the real reason.
  if [ "$status" -ne 0 ] && ! grep -qF "$reason" err &&
     ! { [ "$call" = lock ] && grep -qF "Resource temporarily unavailable" err; }; then
    fail "$what: stderr lacks '$reason'"
  fi
  # No one stopped the run: a failure is exit 1, never the 130 of a stop.
  [ "$status" -le 1 ] || fail "$what: exit status $status"
  [ "$status" -ne 0 ] || [ -z "$kept" ] || fail "$what: exit status 0 with the change record left"
  # A run that says it succeeded has made the whole change, as a run with no fault does.
  [ "$status" -ne 0 ] || cmp -s arc/x.pak want.pak || fail "$what: exit status 0, but not the asked change"
  local marked=""
  [ -z "$kept" ] || ! grep -qF "it is marked as of a change that completed" err || marked=yes
  [ -e arc/x.pak ] || return 0
  run check arc/x.pak
  if [ -n "$marked" ]; then
    # Marked so, the record makes no fault of a change that ended whole.
    expect_status 0 "$what: pak check afterwards"
    expect_err "the change record of a change of arc/x.pak that completed" "$what: pak check afterwards"
  elif [ -n "$kept" ]; then
    expect_status 1 "$what: pak check afterwards"
    expect_out "0 entries at risk" "$what: pak check afterwards"
  else
    expect_status 0 "$what: pak check afterwards"
  fi
  return 0
}

# What a failed run must say: the system's reason.
expect_reason() { [ "$status" -eq 0 ] || grep -qF "$2" err || fail "$1: stderr lacks '$2'"; }

# cat ($1 what, $2 the reason): the archive as it was; the entry's bytes
# when the run says it succeeded.
judge_cat() {
  cmp -s arc/x.pak base.pak || fail "$1: the archive changed"
  [ "$status" -ne 0 ] || cmp -s out want || fail "$1: exit status 0, but not the entry's bytes"
  expect_reason "$1" "$2"
}

# salvage: the archive as the kill left it; the new archive whole or not
# there, and nothing else beside.
judge_salvage() {
  cmp -s arc/x.pak cut.pak || fail "$1: the archive changed"
  [ ! -e arc/saved.pak ] || cmp -s arc/saved.pak want.pak || fail "$1: a partial salvaged archive"
  [ "$status" -ne 0 ] || [ -e arc/saved.pak ] || fail "$1: exit status 0, but no salvaged archive"
  local others
  others=$(cd arc && ls -A | grep -vx -e x.pak -e saved.pak -e .x.pak.pak-change)
  [ -z "$others" ] || fail "$1: left beside the archive: $others"
  expect_reason "$1" "$2"
}

# A refused change: the archive and its change record as the kill left them.
judge_refusal() {
  cmp -s arc/x.pak cut.pak || fail "$1: the archive changed"
  cmp -s arc/.x.pak.pak-change cut.record || fail "$1: the change record changed or went"
  [ "$status" -ne 0 ] || fail "$1: exit status 0"
}

# True when stderr names $1 as something that stays.
said_left() { grep -e 'cannot remove' -e 'left with it' err | grep -qF "$1"; }

# An extraction after a run with a failing call ($1 what, $2 the reason).
judge_extraction() {
  local what=$1 reason=$2 path name delivered=0
  cmp -s arc/x.pak base.pak || fail "$what: the archive changed"
  # Each file in the target is an entry's, whole, or one that was there
  # (kept, or replaced whole), or pak's own, named.
  while IFS= read -r path; do
    name=${path#./}
    if [ -f "want/$name" ] && cmp -s "$target/$name" "want/$name"; then
      [ -f "before/$name" ] && cmp -s "before/$name" "want/$name" || delivered=$((delivered + 1))
      continue
    fi
    [ -f "before/$name" ] && cmp -s "$target/$name" "before/$name" && continue
    [ ! -f "want/$name" ] || fail "$what: a partial or wrong $name in the target"
    said_left "${name%%/*}" || fail "$what: $name left in the target, unnamed"
  done < <(cd "$target" 2>/dev/null && find . -type f)
  # Folders: an empty one that the extraction made, and anything beside the
  # target or in the archive's folder, must be named.
  while IFS= read -r path; do
    name=${path#./}
    said_left "${name##*/}" || fail "$what: an empty folder $name left, unnamed"
  done < <(cd arc && find . -mindepth 1 -type d -empty)
  while IFS= read -r name; do
    said_left "$name" || fail "$what: $name left beside the archive, unnamed"
  done < <(cd arc && ls -A | grep -vx -e x.pak -e out -e new)
  # An entry that did not arrive is named, unless the run said it could not
  # even begin.
  while IFS= read -r path; do
    name=${path#./}
    [ -f "$target/$name" ] && cmp -s "$target/$name" "want/$name" && continue
    [ -f "before/$name" ] && cmp -s "$target/$name" "before/$name" && continue
    [ "$delivered" -eq 0 ] && grep -qF "cannot create the directory" err && continue
    grep -qF "$name:" err || fail "$what: $name not extracted and not named"
  done < <(cd want && find . -type f)
  if [ "$status" -eq 0 ]; then
    diff -r "$target" want >/dev/null || fail "$what: exit status 0, but not every entry delivered"
  else
    grep -qF "$reason" err || fail "$what: stderr lacks '$reason'"
  fi
}

# The calls that every section makes, so that a switch that fails nothing fails the sweep.
declare -A reached=()
for call in "${calls[@]}"; do
  kinds=("${errors[@]}")
  [ "$call" != lock ] || kinds+=("11:another program has it open")
  for error in "${kinds[@]}"; do
    for persist in "" ":persist"; do
      for ((nth = 1; ; nth++)); do
        sweep_one "$call" "${error%%:*}" "${error#*:}" "$nth" "$persist" || break
        reached[$call]=yes
      done
    done
  done
done

for call in "${reaches[@]}"; do
  [ -n "${reached[$call]:-}" ] || fail "${command[*]}: no $call call was failed"
done
[ "$failures" -eq 0 ]
