#!/bin/sh
# Runs one end-to-end case against the program and compares its whole standard output, byte for
# byte, and its exit status with the case's expectations.
#
# usage: run_case.sh CASE_DIR COMMAND [ARG...]
#   CASE_DIR holds stdin, stdout and status, and optionally system (copied into the run's
#   directory) and setup (a sh script run there first). COMMAND is the program, or an emulator
#   followed by the program.
set -u

case_dir=$1
shift
case $case_dir in
  /*) ;;
  *) case_dir=$(pwd)/$case_dir ;;
esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/gauss-e2e.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$tmp/run" || exit 1

if [ -f "$case_dir/system" ]; then
  cp "$case_dir/system" "$tmp/run/system" || exit 1
fi
if [ -f "$case_dir/setup" ]; then
  (cd "$tmp/run" && sh "$case_dir/setup") || { echo "setup failed"; exit 1; }
fi

# The file-size limit (512-byte blocks) stops a program that prompts forever from filling the disk.
(cd "$tmp/run" && ulimit -f 20000 && exec "$@" <"$case_dir/stdin" >"$tmp/actual")
status=$?
expected_status=$(cat "$case_dir/status")

failed=0
if ! cmp -s "$case_dir/stdout" "$tmp/actual"; then
  failed=1
  echo "standard output differs: $(cmp "$case_dir/stdout" "$tmp/actual" 2>&1)"
  echo "expected $(wc -c <"$case_dir/stdout") bytes, got $(wc -c <"$tmp/actual") bytes"
  # First differing byte, counted from 1; when one output is a prefix of the other, the byte just
  # past the shorter one.
  first=$(cmp "$case_dir/stdout" "$tmp/actual" 2>/dev/null | sed -n 's/.* byte \([0-9]*\),.*/\1/p')
  if [ -z "$first" ]; then
    first=$(cmp "$case_dir/stdout" "$tmp/actual" 2>&1 | sed -n 's/.* after byte \([0-9]*\).*/\1/p')
    first=$((${first:-0} + 1))
  fi
  start=$((first > 49 ? first - 49 : 0))
  echo "--- expected, from offset $start (decimal):"
  od -A d -c -j "$start" -N 128 "$case_dir/stdout"
  echo "--- actual, from offset $start (decimal):"
  od -A d -c -j "$start" -N 128 "$tmp/actual"
fi
if [ "$status" != "$expected_status" ]; then
  failed=1
  echo "exit status $status, expected $expected_status"
fi
if [ "$failed" = 0 ]; then
  echo "ok: $(basename "$case_dir")"
fi
exit "$failed"
