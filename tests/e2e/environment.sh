#!/bin/sh
# The run's settings from the environment: whether their values are understood or not, standard
# output and the exit status are those of the case, and standard error holds one line for each
# value not understood, naming it and what is used instead, and nothing else.
#
# usage: environment.sh [--crlf] CASE_DIR COMMAND [ARG...]
#   CASE_DIR is a case run_case.sh takes, one that completes in well under a second (so the
#   progress line, even where always asked for, never shows).
set -u

crlf=
if [ "${1:-}" = --crlf ]; then
  crlf=--crlf
  shift
fi
case_dir=$1
shift
here=$(dirname "$0")
err=$(mktemp)
trap 'rm -f "$err"' EXIT

failed=0
# Each row: the settings, then the line standard error must hold (a grep -x pattern), if any.
while IFS='|' read -r settings want; do
  # shellcheck disable=SC2086
  if ! sh "$here/run_case.sh" $crlf "$case_dir" env $settings "$@" >/dev/null 2>"$err"; then
    echo "$settings: standard output or status differs"
    failed=1
    continue
  fi
  got=$(tr -d '\r' <"$err")
  if [ -z "$want" ]; then
    right=$([ -z "$got" ] && echo yes)
  else
    right=$([ "$(printf '%s\n' "$got" | wc -l)" -eq 1 ] && printf '%s\n' "$got" | grep -qx -- "$want" &&
      echo yes)
  fi
  if [ "$right" = yes ]; then
    echo "ok: $settings"
  else
    echo "$settings: standard error is not what it should be:"
    cat "$err"
    failed=1
  fi
done <<'TABLE'
GAUSS_THREADS=3 GAUSS_KERNEL=scalar GAUSS_PROGRESS=never|
GAUSS_THREADS=1 GAUSS_KERNEL=auto GAUSS_PROGRESS=always|
GAUSS_THREADS= GAUSS_KERNEL= GAUSS_PROGRESS=|
GAUSS_PROGRESS=0|
GAUSS_THREADS=4abc|gauss: GAUSS_THREADS='4abc' is not a whole number from 1 to 256; using one thread per processor online
GAUSS_THREADS=+4|gauss: GAUSS_THREADS='+4' is not a whole number from 1 to 256; using one thread per processor online
GAUSS_THREADS=0|gauss: GAUSS_THREADS='0' is not a whole number from 1 to 256; using one thread per processor online
GAUSS_THREADS=1000|gauss: GAUSS_THREADS='1000' is more than 256; using 256
GAUSS_KERNEL=fastest|gauss: GAUSS_KERNEL='fastest' is not one of auto, scalar.*; using auto
GAUSS_PROGRESS=yes|gauss: GAUSS_PROGRESS='yes' is not auto, always, never or 0; using auto
TABLE
exit "$failed"
