# Sourced by the runners with $case_dir set: makes it absolute, and makes the run's directory
# $tmp/run, removed on exit, with the case's system file and what its setup script makes there.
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
