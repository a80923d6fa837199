#!/bin/sh
# The Debian packages that cpack made in BUILD_DIR: their names and contents, then installed into
# this machine (dpkg -i, as root), the installed program run on a whole-run case and by name, its
# manual page read with man -l, the library built against with pkg-config and CMake, lintian's
# report (clean), the maintainer both name, and both removed again (dpkg -P), leaving nothing
# behind.
# usage: deb_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
arch=$(dpkg --print-architecture)
program=$build/gauss_${version}_${arch}.deb
dev=$build/gauss-dev_${version}_${arch}.deb
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
fail() {
  echo "FAILED: $*"
  exit 1
}
for deb in "$program" "$dev"; do
  [ -f "$deb" ] || fail "no $deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: version $(dpkg-deb -f "$deb" Version)"
done
if dpkg -s gauss >/dev/null 2>&1 || dpkg -s gauss-dev >/dev/null 2>&1; then
  fail "gauss or gauss-dev is installed already: this test installs and removes them"
fi

# The files of each package, and nothing else.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort; }
expected_program="usr/bin/gauss
usr/share/doc/gauss/changelog.gz
usr/share/doc/gauss/copyright
usr/share/man/man1/gauss.1.gz"
[ "$(files "$program")" = "$expected_program" ] || fail "gauss holds: $(files "$program")"
expected_dev=$( (cd "$source_dir/include" && for h in gauss/*.h; do echo "usr/include/$h"; done
  for f in cmake/gauss/gaussConfig.cmake cmake/gauss/gaussConfigVersion.cmake \
    cmake/gauss/gaussTargets-release.cmake cmake/gauss/gaussTargets.cmake libgauss.a \
    pkgconfig/gauss.pc; do echo "usr/lib/$multiarch/$f"; done
  echo usr/share/doc/gauss-dev/changelog.gz
  echo usr/share/doc/gauss-dev/copyright) | sort)
[ "$(files "$dev")" = "$expected_dev" ] || fail "gauss-dev holds: $(files "$dev")"
# The page as Debian keeps it: gzip with neither name nor time stamp.
dpkg-deb --fsys-tarfile "$program" | tar -xO ./usr/share/man/man1/gauss.1.gz >"$build/page.gz"
gzip -t "$build/page.gz" || fail "the manual page is not gzip"
gzip -dc "$build/page.gz" | cmp -s - "$source_dir/doc/gauss.1" || fail "the page differs from doc/gauss.1"
[ "$(od -An -tu1 -j4 -N4 "$build/page.gz" | tr -d ' ')" = 0000 ] || fail "the page has a time stamp"
echo "ok: the packages hold what they should"
# Both signed by the maintainer the build was configured with, in the control file and changelog.
maintainer=$(sed -n 's/^GAUSS_DEBIAN_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ -n "$maintainer" ] || fail "no GAUSS_DEBIAN_MAINTAINER in $build/CMakeCache.txt"
for deb in "$program" "$dev"; do
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "$deb: Maintainer $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
  package=$(dpkg-deb -f "$deb" Package)
  signature=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$package/changelog.gz" |
    gzip -dc | sed -n 's/^ -- \(.*>\)  .*/\1/p')
  [ "$signature" = "$maintainer" ] || fail "$deb: the changelog is signed $signature, not $maintainer"
done
echo "ok: both packages name $maintainer"

echo "== lintian"
if command -v lintian >/dev/null; then
  # Every tag lintian shows by default, errors and warnings, fails.
  lintian "$program" "$dev" >"$build/lintian.txt" 2>&1 || true
  cat "$build/lintian.txt"
  if grep -q '^[EW]:' "$build/lintian.txt"; then fail "lintian reports errors or warnings"; fi
else
  echo "lintian is not installed"
fi

dpkg -i "$program" "$dev"
removed=no
cleanup() { [ "$removed" = yes ] || dpkg -P gauss gauss-dev >/dev/null 2>&1 || true; }
trap cleanup EXIT
[ "$(command -v gauss)" = /usr/bin/gauss ] || fail "gauss is not /usr/bin/gauss"
# Each run bounded: a hang fails with its status 124.
said=$(timeout 60 /usr/bin/gauss --version | head -n 1) || fail "gauss --version: status $?"
[ "$said" = "gauss $version" ] || fail "--version says $said"
timeout 120 sh "$source_dir/tests/e2e/run_case.sh" "$source_dir/tests/e2e/cases/general_four_equations" \
  /usr/bin/gauss || fail "the whole-run case: status $?"
work=$(mktemp -d)
cp "$source_dir/tests/e2e/cases/general_four_equations/system" "$work/system"
(cd "$work" && timeout 60 /usr/bin/gauss system </dev/null >"$work/out") || fail "gauss FILE: status $?"
cmp "$work/out" "$source_dir/tests/e2e/cases/general_four_equations/stdout" || fail "gauss FILE differs"
page=$(MANWIDTH=80 man -l /usr/share/man/man1/gauss.1.gz 2>"$work/man-messages")
if [ -s "$work/man-messages" ] || ! echo "$page" | grep -q 'GAUSS(1)'; then
  cat "$work/man-messages"
  fail "the installed manual page does not render cleanly"
fi
echo "ok: man -l renders the installed page"
man -w gauss >/dev/null 2>&1 || echo "note: man -w gauss finds no page (man-db's index)"
rm -rf "$work"
# The library as gauss-dev's users build against it, and its archive as shipped.
sh "$here/consumers.sh" /usr "lib/$multiarch" "$version"
python3 "$here/archive_symbols.py" nm c++filt "/usr/lib/$multiarch/libgauss.a"

dpkg -P gauss gauss-dev
removed=yes
for f in /usr/bin/gauss /usr/share/man/man1/gauss.1.gz /usr/share/doc/gauss /usr/share/doc/gauss-dev \
  /usr/include/gauss "/usr/lib/$multiarch/libgauss.a" "/usr/lib/$multiarch/cmake/gauss" \
  "/usr/lib/$multiarch/pkgconfig/gauss.pc"; do
  [ ! -e "$f" ] || fail "$f is still there after dpkg -P"
done
if dpkg -s gauss >/dev/null 2>&1 || dpkg -s gauss-dev >/dev/null 2>&1; then fail "still known to dpkg"; fi
echo "ok: installed, run and removed cleanly"
