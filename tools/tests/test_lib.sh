# What the console tests share, sourced by each of them from its work folder:
# running pak, the checks, and archives made by pak_fixture on the tests' one
# archive builder. PAK is the program, PAK_RUNNER what runs it (wine for
# pak.exe, empty natively), PAK_FIXTURE the archive maker.
failures=0
native() { [ -z "${PAK_RUNNER:-}" ]; }
# The separator of the paths pak shows: the system's own.
sep=/
native || sep='\'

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
  echo "--- stdout:"; head -40 out 2>/dev/null
  echo "--- stderr:"; head -40 err 2>/dev/null
  failures=$((failures + 1))
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1"; }
expect_err() { grep -qF -- "$1" err || fail "$2: stderr lacks '$1'"; }
expect_no_err() { ! grep -qF -- "$1" err || fail "$2: stderr has '$1'"; }
expect_out() { grep -qF -- "$1" out || fail "$2: stdout lacks '$1'"; }

# Every regular file below a directory, with a checksum of its bytes.
files_of() { (cd "$1" && find . -type f -exec cksum {} + | awk '{ print $3, $1, $2 }' | sort); }

# How many plug-in calls named $1 the last run made (with --verbose).
calls_made() { grep -c "^pak: call $1" err; }

# make_pak FILE NAME=DATA...: an archive as other tools write it, names kept as
# given: the data one after another, then the directory.
make_pak() {
  local file=$1
  shift
  [ $# -eq 0 ] || printf '%s\n' "$@" >"$file.list"
  : >>"$file.list"
  ${PAK_RUNNER:-} "$PAK_FIXTURE" "$file" <"$file.list" || fail "making $file"
  rm -f "$file.list"
}

# patch_pak FILE [--header FIELD=VALUE | --record N:FIELD=VALUE]...: patches
# fields of FILE by name (magic, dirOffset, dirLength; offset, size).
patch_pak() { ${PAK_RUNNER:-} "$PAK_FIXTURE" "$@" || fail "patching $1"; }
