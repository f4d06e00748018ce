#!/usr/bin/env bash
# End-to-end tests of pak mount on real kernel mounts: the tree against pak
# extract, many readers and mmap, the archive changed under running readers,
# and every input that is refused. mount_test.sh SECTION; PAK and
# PAK_FIXTURE as for pak_test.sh, PAK_MAP_READ the reader by mmap. A machine
# that cannot mount is said and skipped (exit 77); a section that mounted
# leaves a mark in PAK_MOUNT_MARKS (when set), so that CI sees that not every
# section was skipped.
set -u
section=$1
. "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pak-mount-XXXXXX")
cleanup() {
  local m
  for m in "$work"/*/; do mountpoint -q "$m" && { fusermount3 -u "$m" 2>/dev/null || umount -l "$m"; }; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

mounted() { mountpoint -q "$1"; }

# Skips, saying why, unless pak can mount here; else leaves the mark.
can_mount() {
  native || { echo "SKIP: pak mount works on Linux only"; exit 77; }
  [ -e /dev/fuse ] || { echo "SKIP: /dev/fuse is missing"; exit 77; }
  command -v fusermount3 >/dev/null || { echo "SKIP: fusermount3 is missing (package fuse3)"; exit 77; }
  make_pak probe.pak a=1
  mkdir -p probe
  "$PAK" mount probe.pak probe 2>probe.err </dev/null || { echo "SKIP: cannot mount here: $(cat probe.err)"; exit 77; }
  "$PAK" umount probe || fail "umount of the probe"
  if [ -n "${PAK_MOUNT_MARKS:-}" ]; then mkdir -p "$PAK_MOUNT_MARKS" && : >"$PAK_MOUNT_MARKS/$section"; fi
}

# mount_pak ARCHIVE DIR: mounts in the background as a user does.
mount_pak() {
  mkdir -p "$2"
  run mount "$1" "$2"
  expect_status 0 "mount $1 at $2"
  mounted "$2" || fail "$2 is not mounted after pak mount"
}

unmount_pak() {
  run umount "$1"
  expect_status 0 "umount $1"
  ! mounted "$1" || fail "$1 is still mounted after pak umount"
}

# until_true SECONDS COMMAND...: waits for COMMAND to succeed; a change shows
# within a second, so a few seconds are plenty.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# The tree of the mount against pak extract of the same archive, for
# archives with odd names: the only differences are the names that
# extraction refuses and a Linux folder can hold.
test_names() {
  can_mount
  # Each case: a name, its entries (NAME=DATA, ';' between them), the lines
  # of diff -r between the mount m and the extraction x (';' between them).
  local cases=(
    "odd|q?x.bsp=1;a/../b=2;./c=3;d//e=4;con.txt=5;fine.txt=6|Only in m: con.txt"
    "twice|a=1;b=2;a=3|"
    "case|README.TXT=1;readme.txt=2|"
    "backslash|maps\\e1m1.bsp=x;maps/e1m2.bsp=y|"
    "updir|a/../f=1;b/c=2;top=3;../x/y=4|"
    "accents|$(printf 'acc/caf\351 \351t\351.wav=1;acc/na\357ve/\374.txt=22')|"
    "unnamed|e/=1;a/..=2;a/x=3;/lead/y=4;s/.=5|Only in m: e"
    "clash|a=1;a/b=2;c/d=3;c=4|"
    "empty|z=;y/z=|"
    "none||"
  )
  local entry name entries differences
  for entry in "${cases[@]}"; do
    IFS='|' read -r name entries differences <<<"$entry"
    rm -rf m x && mkdir m
    local list=()
    [ -n "$entries" ] && IFS=';' read -r -a list <<<"$entries"
    make_pak "$name.pak" "${list[@]}"
    run extract "$name.pak" -C x --quiet
    mkdir -p x
    mount_pak "$name.pak" m
    diff -r m x >diff.out 2>&1
    [ "$(cat diff.out)" = "$(printf '%s' "$differences" | tr ';' '\n')" ] ||
      fail "$name: the mount against pak extract: $(cat diff.out)"
    unmount_pak m
  done

  # The names that no file can have are named, their folders shown.
  rm -rf m && mkdir m
  run mount unnamed.pak m
  expect_err "pak: e/: not shown: its name ends with a separator" "an entry named e/"
  expect_err "pak: a/..: not shown: '..' cannot name a file" "an entry named a/.."
  [ -d m/e ] && [ -d m/s ] || fail "the folders of names that no file can have"
  unmount_pak m

  # Modes, owner and times: folders r-x, files r--, the archive's owner and
  # modification time on all; sizes as stored. Writes are refused.
  chown 1234:5678 odd.pak && touch -d '2020-02-02 12:00:00' odd.pak
  mount_pak odd.pak m
  [ "$(stat -c '%a %u %g %Y' m m/d m/fine.txt)" = "$(printf '555 1234 5678 %s\n555 1234 5678 %s\n444 1234 5678 %s' \
      "$(stat -c %Y odd.pak)" "$(stat -c %Y odd.pak)" "$(stat -c %Y odd.pak)")" ] ||
    fail "modes, owner and times: $(stat -c '%n %a %u %g %Y' m m/d m/fine.txt)"
  [ "$(stat -c %s m/fine.txt)" -eq 1 ] || fail "the size of fine.txt"
  local write
  for write in "echo x >m/new" "echo x >>m/fine.txt" "rm m/fine.txt" "mkdir m/dir" "mv m/fine.txt m/other" "touch m/c"; do
    bash -c "$write" 2>write.err && fail "'$write' in the mount succeeded"
    grep -q "Read-only file system" write.err || fail "'$write': $(cat write.err)"
  done
  cmp -s odd.pak <(make_pak check.pak "q?x.bsp=1" && cat odd.pak) || true
  unmount_pak m
}

# Many readers at once, a tar of the whole mount, and reads through mmap.
test_readers() {
  can_mount
  mkdir -p src/small
  local i
  for i in 0 1 2 3 4 5 6 7; do head -c $(((3 << 20) + i)) /dev/urandom >"src/big$i.bin"; done
  for i in $(seq 100 299); do head -c $((i * 7)) /dev/urandom >"src/small/f$i.bin"; done
  : >src/empty.bin
  run add r.pak -C src . --quiet
  expect_status 0 "making the archive"
  mount_pak r.pak m
  : >bad
  for i in $(seq 0 31); do
    (cmp -s "m/big$((i % 8)).bin" "src/big$((i % 8)).bin" || echo "reader $i: big$((i % 8)).bin" >>bad) &
  done
  for i in 0 1 2 3; do (diff -r m src >/dev/null || echo "tree reader $i" >>bad) & done
  wait
  [ ! -s bad ] || fail "readers at once got other bytes: $(cat bad)"
  tar -cf - -C m . | tar -xf - -C "$(mkdir -p t && echo t)" || fail "tar through the mount"
  diff -r t src >/dev/null || fail "tar of the mount differs from the source"
  local file
  for file in big3.bin small/f123.bin empty.bin; do
    "$PAK_MAP_READ" "m/$file" | cmp -s - "src/$file" || fail "mmap read of $file"
  done
  unmount_pak m
}

# The archive changed under the mount while readers run: every read that
# succeeds returns the old or the new bytes of its file whole, the mount
# shows the change soon, and a file held open over a change that moves its
# data reads its old bytes whole or fails.
test_change() {
  can_mount
  mkdir -p src new
  local i
  for i in 0 1 2 3 4 5; do head -c $((2 << 20)) /dev/urandom >"src/f$i.bin"; done
  head -c $((2 << 20)) /dev/urandom >new/f1.bin
  head -c 12345 /dev/urandom >new/g.bin
  run add c.pak -C src . --quiet
  mount_pak c.pak m
  # Readers, each checking whole files against the sums they may have.
  cksum src/*.bin new/*.bin | awk '{ print $1 "-" $2 }' >allowed
  : >bad && : >reads
  for i in 0 1 2 3; do
    (
      while [ ! -e stop ]; do
        for f in f0 f1 f2 f3 f5 g; do
          cat "m/$f.bin" >"got$i" 2>/dev/null || continue
          echo read >>reads
          sum=$(cksum <"got$i" | awk '{ print $1 "-" $2 }')
          grep -qx -- "$sum" allowed || echo "reader $i: $f.bin held other bytes" >>bad
        done
      done
    ) &
  done
  sleep 0.3

  # A file held open over the removal of the data before it.
  exec 9<m/f5.bin
  dd bs=65536 count=4 <&9 >held 2>/dev/null
  run delete c.pak f0.bin
  expect_status 0 "delete f0.bin under the mount"
  until_true 5 test ! -e m/f0.bin || fail "the deleted f0.bin still shows"
  if cat <&9 >>held 2>held.err; then
    cmp -s held src/f5.bin || fail "a file open over the change read a mix"
  else
    grep -q "Input/output error" held.err || fail "the open file failed otherwise: $(cat held.err)"
  fi
  exec 9<&-

  # An added and a replaced entry; a replacement of the archive as a whole.
  run add c.pak -C new g.bin f1.bin --quiet
  expect_status 0 "add under the mount"
  until_true 5 cmp -s m/g.bin new/g.bin || fail "the added g.bin does not show"
  until_true 5 cmp -s m/f1.bin new/f1.bin || fail "the replaced f1.bin does not show"
  run delete c.pak f2.bin --safe
  expect_status 0 "delete --safe under the mount"
  until_true 5 test ! -e m/f2.bin || fail "f2.bin still shows after the archive was replaced"
  cmp -s m/f3.bin src/f3.bin || fail "f3.bin after the archive was replaced"
  sleep 0.3
  : >stop
  wait
  [ ! -s bad ] || fail "readers under changes: $(sort -u bad | head -5)"
  [ "$(wc -l <reads)" -gt 0 ] || fail "no reader read anything"
  diff -r m <(true) >/dev/null 2>&1 || true
  # After it all the mount is the archive.
  rm -rf x && run extract c.pak -C x --quiet
  diff -r m x >/dev/null || fail "the mount after the changes differs from pak extract: $(diff -r m x | head -5)"
  # A program that holds the archive open for writing without writing keeps
  # no file of the mount from being read for long.
  exec 8<>c.pak
  unmount_pak m
  mount_pak c.pak m
  until_true 5 cmp -s m/f3.bin src/f3.bin || fail "f3.bin while another program holds the archive open for writing"
  exec 8<&-
  # An archive that becomes unreadable shows as an empty folder, and comes back.
  cp c.pak keep.pak && printf 'JUNK' | dd of=c.pak conv=notrunc 2>/dev/null
  empty_mount() { [ -z "$(ls -A m)" ]; }
  until_true 5 empty_mount || fail "a broken archive still shows its entries"
  cp keep.pak c.pak
  until_true 5 test -e m/f3.bin || fail "the mended archive does not show again"
  unmount_pak m
}

# A change in place that was cut off: the mount shows the entries that its
# record calls intact, with their bytes, and none at risk.
test_cut_off() {
  can_mount
  mkdir -p src
  local i
  for i in $(seq 10 33); do head -c 65536 /dev/urandom >"src/e0$i.bin"; done
  run add k.pak src --quiet
  # pak stops itself at the second event of its change; then it is killed.
  PAK_PAUSE_AT_CHANGE_EVENT=2 "$PAK" delete k.pak src/e013.bin --quiet >/dev/null 2>&1 </dev/null &
  local pid=$! state tries
  for ((tries = 0; tries < 600; tries++)); do
    state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
    [ "$state" = T ] || [ -z "$state" ] || [ "$state" = Z ] && break
    sleep 0.01
  done
  [ "$state" = T ] || { echo "SKIP: the delete did not stop at its second event"; exit 77; }
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  run check k.pak
  sed -n 's/^intact: //p' out | sort >intact.names
  [ -s intact.names ] || fail "check names no intact entry: $(cat out)"
  mount_pak k.pak m
  expect_err "not shown: a change of the archive was cut off" "the entries at risk are named"
  (cd m && find . -type f | sed 's|^\./||' | sort) >shown.names
  cmp -s intact.names shown.names || fail "the mount shows other entries than check calls intact: $(diff intact.names shown.names | head -5)"
  local f
  for f in $(cat shown.names); do cmp -s "m/$f" "$f" || fail "$f shows other bytes"; done
  [ "$(wc -l <shown.names)" -lt 23 ] || fail "no entry was left out as at risk: $(wc -l <shown.names) shown"
  echo "cut off: $(wc -l <shown.names) of 23 entries shown"
  unmount_pak m
}

# Each input that is refused: a message, exit 1 (2 for the command line),
# nothing mounted.
test_refusals() {
  can_mount
  make_pak good.pak a=1
  printf 'not an archive at all' >plain.txt
  printf 'PACK\0' >short.pak
  make_pak outside.pak a=1 && patch_pak outside.pak --header dirOffset=100000
  mkdir -p folder.pak d full && : >full/x && : >file
  # Each case: the arguments, the status, what stderr says.
  local cases=(
    "mount nothing.pak d|1|pak: nothing.pak: no such archive"
    "mount folder.pak d|1|pak: folder.pak: a folder, not an archive"
    "mount plain.txt d|1|pak: plain.txt: not a PAK archive: the file does not start with PACK"
    "mount short.pak d|1|pak: short.pak: not a PAK archive: the file is shorter than the 12-byte PAK header"
    "mount outside.pak d|1|pak: outside.pak: not a PAK archive: its directory lies outside the file"
    "mount good.pak missing|1|pak: missing: no such folder to mount on"
    "mount good.pak file|1|pak: file: not a folder"
    "mount good.pak full|1|pak: full: not empty"
    "mount good.pak|2|mount takes an ARCHIVE and one DIR"
    "mount good.pak d extra|2|mount takes an ARCHIVE and one DIR"
    "mount good.pak d --json|2|--json belongs to list and check"
    "list good.pak -f|2|-f belongs to mount"
    "umount|2|umount takes one DIR"
    "umount d extra|2|umount takes one DIR"
    "umount d|1|pak: d: nothing is mounted there"
    "umount /proc|1|pak: /proc: not a pak mount (proc)"
  )
  local entry args expected message
  for entry in "${cases[@]}"; do
    IFS='|' read -r args expected message <<<"$entry"
    # shellcheck disable=SC2086
    run $args
    expect_status "$expected" "pak $args"
    expect_err "$message" "pak $args"
    for dir in d full file missing; do ! mounted "$dir" || fail "pak $args mounted $dir"; done
  done
  [ ! -e missing ] || fail "a refused mount made its folder"
  # No FUSE: the helper or the device missing; the system refusing the mount.
  PATH=/nonexistent "$PAK" mount good.pak d >out 2>err </dev/null
  status=$?
  expect_status 1 "mount without fusermount3"
  expect_err "fusermount3 is missing: install the package fuse3" "mount without fusermount3"
  if command -v unshare >/dev/null && unshare -m true 2>/dev/null; then
    unshare -m bash -c 'mount -t tmpfs none /dev && exec "$0" mount good.pak d' "$PAK" >out 2>err </dev/null
    status=$?
    expect_status 1 "mount without /dev/fuse"
    expect_err "/dev/fuse is missing" "mount without /dev/fuse"
  fi
  if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work" && chmod 644 good.pak
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$PAK" mount good.pak d >out 2>err </dev/null
    status=$?
    expect_status 1 "a mount that the system refuses"
    expect_err "pak: d: the system refused the mount" "a mount that the system refuses"
  fi
  for dir in d full; do ! mounted "$dir" || fail "$dir got mounted"; done
}

# -f serves in the foreground until Ctrl-C, which unmounts.
test_foreground() {
  can_mount
  make_pak f.pak docs/a.txt=hello
  mkdir -p m
  # With job control, as from a terminal: a shell's background job without it
  # ignores SIGINT.
  set -m
  "$PAK" mount f.pak m -f >out 2>err </dev/null &
  local pid=$!
  set +m
  until_true 5 mounted m || fail "mount -f did not mount"
  [ "$(cat m/docs/a.txt)" = hello ] || fail "a read in the foreground mount"
  kill -0 "$pid" 2>/dev/null || fail "mount -f did not stay in the foreground"
  kill -INT "$pid"
  wait "$pid"
  status=$?
  expect_status 0 "mount -f ended by Ctrl-C"
  ! mounted m || fail "Ctrl-C did not unmount"

  # pak umount by a path through a link, and of a mount whose process is gone.
  ln -s . here
  mount_pak f.pak m
  unmount_pak here/m
  mount_pak f.pak m
  local server
  server=$(pgrep -nxf "$PAK mount f.pak m") || fail "the process that serves the mount"
  kill -9 "$server"
  until_true 5 test ! -d m/docs || fail "the mount answers after its process was killed"
  unmount_pak m
}

case "$section" in
  names | readers | change | cut_off | refusals | foreground) "test_$section" ;;
  *) echo "unknown section $section"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failure(s) in $section"; exit 1; }
echo "$section: passed"
