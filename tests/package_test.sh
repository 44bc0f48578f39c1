#!/usr/bin/env bash
# Builds the Debian package from a release build and checks it as Debian would: lintian reports
# nothing (each override carries its reason), the package holds its files and documents where
# Debian wants them, its C library dependency covers what the binary needs, and the binary's
# headers show a hardened, stripped executable.
#   package_test.sh BUILD_DIR CONFIG SOURCE_DIR
# Exits 77 (skipped) when lintian is not installed or the build is no release build.
set -euo pipefail

build_dir=$1
config=$2
source_dir=$3

if [ "$config" != Release ]; then
  echo "skipped: the package is checked from a release build; this one is $config"
  exit 77
fi
if ! command -v lintian >/dev/null; then
  echo "skipped: lintian is not installed (apt-get install lintian)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(echo "$work"/package/*.deb)
failed=0
fail() {
  echo "$*"
  failed=1
}

# Every tag counts, information and pedantic ones included; lintian's own remark on running as
# root (CI runs as root) is no tag.
lintian --display-info --pedantic "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" >"$work/tags.txt" || true
if [ -s "$work/tags.txt" ]; then
  echo "lintian:"
  cat "$work/tags.txt"
  failed=1
fi

dpkg-deb -x "$deb" "$work/root"
# The tool, its manual, the README and the example listing, and the Debian files: the licence as
# the copyright file and CHANGELOG.md as the Debian change log.
doc=usr/share/doc/morvane
expected_files=$(printf '%s\n' usr/bin/morvane usr/share/man/man1/morvane.1.gz \
  usr/share/bash-completion/completions/morvane "$doc/README.md" \
  "$doc/examples/PRIMES.LST" "$doc/copyright" "$doc/changelog.gz" usr/share/lintian/overrides/morvane |
  sort)
packaged_files=$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort)
if [ "$packaged_files" != "$expected_files" ]; then
  fail "the package's files differ from the expected ones:"
  diff <(echo "$expected_files") <(echo "$packaged_files") || true
fi
for file in README.md examples/PRIMES.LST; do
  cmp "$source_dir/$file" "$work/root/$doc/$file" || fail "not as in the source tree: /$doc/$file"
done

# The Debian change log holds every release of CHANGELOG.md, the package's own version first.
releases=$(sed -n 's/^## \([0-9][^ ]*\) (.*)$/\1/p' "$source_dir/CHANGELOG.md")
logged=$(zcat "$work/root/$doc/changelog.gz" | sed -n 's/^morvane (\(.*\)) .*/\1/p')
test "$logged" = "$releases" || fail "the Debian change log has $(echo $logged), CHANGELOG.md $(echo $releases)"
version=$(dpkg-deb -f "$deb" Version)
test "$(echo "$logged" | head -1)" = "$version" ||
  fail "the change log's latest release is not the package's version $version"

tool=$work/root/usr/bin/morvane
header=$(readelf -hW "$tool")
segments=$(readelf -lW "$tool")
dynamic=$(readelf -dW "$tool")
sections=$(readelf -SW "$tool")
symbols=$(readelf --dyn-syms -W "$tool")
grep -Eq 'Type: +DYN' <<<"$header" || fail "not a position-independent executable"
grep -q GNU_RELRO <<<"$segments" || fail "no read-only relocations (GNU_RELRO)"
grep -Eq 'FLAGS.*\bNOW\b' <<<"$dynamic" || fail "relocations not bound at start-up (BIND_NOW)"
grep -q '\.comment' <<<"$sections" && fail "the .comment section is still there"
grep -q '\.symtab' <<<"$sections" && fail "not stripped: a symbol table is left"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
# The declared C library is no older than the newest symbol version the binary needs, or the
# package installs where the tool cannot start.
depends=$(dpkg-deb -f "$deb" Depends)
declared=$(sed -n 's/^libc6 (>= \([0-9.]*\))$/\1/p' <<<"$depends")
needed=$(readelf --version-info -W "$tool" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' |
  sort -V | tail -1)
if [ -z "$declared" ]; then
  fail "Depends is not the C library alone: $depends"
elif [ -z "$needed" ]; then
  fail "the binary names no GLIBC symbol version"
elif ! dpkg --compare-versions "$declared" ge "$needed"; then
  fail "Depends: $depends, but the binary needs GLIBC_$needed"
fi
# Fortification leaves no trace in a binary whose calls the compiler proved safe or could not
# check, so it is read from the build's compile commands.
grep -q -- '-D_FORTIFY_SOURCE=[23] ' "$build_dir/compile_commands.json" ||
  fail "not compiled with -D_FORTIFY_SOURCE"

test "$failed" -eq 0 &&
  echo "package: lintian reports nothing; Depends: $depends (needs GLIBC_$needed); hardened and stripped"
exit "$failed"
