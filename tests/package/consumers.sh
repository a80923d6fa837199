#!/bin/sh
# Builds against a gauss installed under PREFIX as its users do, each project setting no C++
# standard and no flag of its own: examples/ and tests/package/consumer (a user's own store::,
# solver::, platform::, report::, driver:: and arith::), each by CMake (find_package) and by
# pkg-config, and runs what they built. CXX and CXXFLAGS pick the compiler and its flags (a
# sanitizer's, say).
# usage: consumers.sh PREFIX LIBDIR VERSION   (LIBDIR: lib, or lib/<multiarch> as Debian has it)
set -eu
prefix=$1
libdir=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
cxx=${CXX:-c++}
fail() {
  echo "FAILED: $*"
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Prints "ok" where the user's names and the library's both did their work.
run_own_names() {
  out=$(timeout 60 "$1") || fail "$1 ended with status $? (124: still running after 60 s): $out"
  [ "$out" = ok ] || fail "$1 printed: $out"
  echo "ok: $1 links and runs beside the library"
}

for project in "$source_dir/examples" "$here/consumer"; do
  build=$work/$(basename "$project")
  cmake -S "$project" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cmake does not configure $project against $prefix"; }
  cmake --build "$build" >"$work/log" 2>&1 || { cat "$work/log"; fail "cmake does not build $project"; }
done
python3 "$source_dir/tests/examples/solve3_check.py" "$version" "$work/examples/solve3"
run_own_names "$work/consumer/own_names"

PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
[ "$(pkg-config --modversion gauss)" = "$version" ] ||
  fail "gauss.pc gives version $(pkg-config --modversion gauss), not $version"
flags=$(pkg-config --cflags --libs gauss)
# shellcheck disable=SC2086
$cxx ${CXXFLAGS:-} "$source_dir/examples/solve3.cc" $flags -o "$work/solve3-pkg-config" ||
  fail "$cxx does not build examples/solve3.cc with $flags"
python3 "$source_dir/tests/examples/solve3_check.py" "$version" "$work/solve3-pkg-config"
# shellcheck disable=SC2086
$cxx ${CXXFLAGS:-} "$here/consumer/own_names.cc" $flags -o "$work/own_names-pkg-config" ||
  fail "$cxx does not build own_names.cc with $flags"
run_own_names "$work/own_names-pkg-config"

echo "ok: the library under $prefix builds its users by CMake and by pkg-config, with no standard set"
