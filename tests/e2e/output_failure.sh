#!/bin/sh
# Standard output that cannot be written, on every build (emulated ones too): a full device and a
# closed stream each end the run with status 3 and one line on standard error naming the cause in
# the host's words; a closed standard input reads as empty (status 2).
#
# usage: output_failure.sh CASE_DIR COMMAND [ARG...]
#   CASE_DIR holds the stdin (and system and setup) of a run that completes.
set -u

case_dir=$1
shift
. "$(dirname "$0")/run_dir.sh"

failed=0
# expect WHAT STATUS WANT_STATUS: a run's status, and with status 3 its standard error.
expect() {
  if [ "$2" != "$3" ]; then
    echo "$1: exit status $2, expected $3"
    failed=1
  elif [ "$3" = 3 ] && ! { [ "$(wc -l <"$tmp/err")" -eq 1 ] &&
    grep -q '^gauss: cannot write standard output: [^ ]' "$tmp/err"; }; then
    echo "$1: standard error is not the one line that says why:"
    cat "$tmp/err"
    failed=1
  else
    echo "ok: $1"
  fi
}

# On one thread and on every processor (GAUSS_THREADS empty is the default).
for threads in 1 ''; do
  export GAUSS_THREADS="$threads"
  (cd "$tmp/run" && exec "$@" <"$case_dir/stdin" >/dev/full 2>"$tmp/err")
  expect "full device, threads '$threads'" $? 3
  (cd "$tmp/run" && exec "$@" <"$case_dir/stdin" >&- 2>"$tmp/err")
  expect "closed standard output, threads '$threads'" $? 3
  (cd "$tmp/run" && exec "$@" <&- >/dev/null 2>"$tmp/err")
  expect "closed standard input, threads '$threads'" $? 2
done
exit "$failed"
