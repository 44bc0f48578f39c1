#!/usr/bin/env bash
# Installs the built tool into a scratch root as a package would place it, runs the installed
# binary on the example listing and compares its report byte for byte with the golden one.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

build_dir=$1
source_dir=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi
tool=$work/root/usr/bin/morvane
test -x "$tool" || { echo "not installed: /usr/bin/morvane"; exit 1; }
test -f "$work/root/usr/share/man/man1/morvane.1.gz" || { echo "not installed: morvane.1.gz"; exit 1; }

mkdir "$work/run"
cp "$source_dir/examples/PRIMES.LST" "$work/run/"
status=0
# A cross-built tool runs through the emulator named in MORVANE_EMULATOR.
(cd "$work/run" && ${MORVANE_EMULATOR:-} "$tool" primes) >"$work/console.txt" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status, console:"
  cat "$work/console.txt"
  exit 1
fi

printf '%s\n' \
  "MORVANE.EXE - a cross referencer for The Pellock Assembler." \
  "" \
  "Morvane release $version" \
  "Written by the Morvane developers." \
  "" \
  "Counting labels, 68 labels found" \
  "Reading label definitions" \
  "Reading label references" >"$work/expected_console.txt"
diff -u "$work/expected_console.txt" "$work/console.txt"

cmp "$source_dir/tests/golden/PRIMES.REF" "$work/run/PRIMES.REF"
cmp "$source_dir/examples/PRIMES.LST" "$work/run/PRIMES.LST"
test "$(ls "$work/run")" = "$(printf 'PRIMES.LST\nPRIMES.REF')" || {
  echo "files left behind:"
  ls -la "$work/run"
  exit 1
}
echo "installed tool: report matches tests/golden/PRIMES.REF"
