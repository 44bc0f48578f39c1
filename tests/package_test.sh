#!/usr/bin/env bash
# Builds the Debian package from a release build and checks it as Debian would: lintian reports
# nothing (the one override carries its reason), the documents are where Debian wants them, and
# the binary's headers show a hardened, stripped executable.
#   package_test.sh BUILD_DIR CONFIG
# Exits 77 (skipped) when lintian is not installed or the build is no release build.
set -euo pipefail

build_dir=$1
config=$2

if [ "$config" != Release ]; then
  echo "the package is checked from a release build; this one is $config"
  exit 77
fi
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed"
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
for file in usr/bin/morvane usr/share/man/man1/morvane.1.gz usr/share/doc/morvane/copyright \
  usr/share/doc/morvane/changelog.gz usr/share/lintian/overrides/morvane; do
  test -f "$work/root/$file" || fail "not in the package: /$file"
done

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
# Fortification leaves no trace in a binary whose calls the compiler proved safe or could not
# check, so it is read from the build's compile commands.
grep -q -- '-D_FORTIFY_SOURCE=[23] ' "$build_dir/compile_commands.json" ||
  fail "not compiled with -D_FORTIFY_SOURCE"

test "$failed" -eq 0 && echo "package: lintian reports nothing; the binary is hardened and stripped"
exit "$failed"
