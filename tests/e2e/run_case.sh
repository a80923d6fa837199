#!/bin/sh
# Runs one end-to-end case against the program and compares its whole standard output, byte for
# byte, and its exit status with the case's expectations.
#
# usage: run_case.sh [--crlf] CASE_DIR COMMAND [ARG...]
#   CASE_DIR holds stdin, stdout and status, and optionally system (copied into the run's
#   directory) and setup (a sh script run there first). COMMAND is the program, or an emulator
#   followed by the program. --crlf expects each line feed of stdout after a carriage return,
#   for a program built for Windows.
set -u

crlf=0
if [ "${1:-}" = --crlf ]; then
  crlf=1
  shift
fi
case_dir=$1
shift
. "$(dirname "$0")/run_dir.sh"

# The file-size limit (512-byte blocks) stops a program that prompts forever from filling the disk.
(cd "$tmp/run" && ulimit -f 20000 && exec "$@" <"$case_dir/stdin" >"$tmp/actual")
status=$?
expected=$case_dir/stdout
if [ "$crlf" = 1 ]; then
  expected=$tmp/expected
  perl -pe 's/\n/\r\n/g' "$case_dir/stdout" >"$expected" || exit 1
fi
expected_status=$(cat "$case_dir/status")

failed=0
if ! cmp -s "$expected" "$tmp/actual"; then
  failed=1
  echo "standard output differs: $(cmp "$expected" "$tmp/actual" 2>&1)"
  echo "expected $(wc -c <"$expected") bytes, got $(wc -c <"$tmp/actual") bytes"
  # First differing byte, counted from 1; when one output is a prefix of the other, the byte just
  # past the shorter one.
  first=$(cmp "$expected" "$tmp/actual" 2>/dev/null | sed -n 's/.* byte \([0-9]*\),.*/\1/p')
  if [ -z "$first" ]; then
    first=$(cmp "$expected" "$tmp/actual" 2>&1 | sed -n 's/.* after byte \([0-9]*\).*/\1/p')
    first=$((${first:-0} + 1))
  fi
  start=$((first > 49 ? first - 49 : 0))
  echo "--- expected, from offset $start (decimal):"
  od -A d -c -j "$start" -N 128 "$expected"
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
