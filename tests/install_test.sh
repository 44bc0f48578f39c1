#!/usr/bin/env bash
# Installs the built tool into a scratch root as a package would place it, checks that exactly
# the tool, its manual and the plain documents are installed, runs the installed binary on the
# installed example listing as the manual's EXAMPLES do and compares its report byte for byte
# with the golden one.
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
# The tool, its manual, the plain documents and the example listing; no file of the Debian
# package's own (its copyright and change log formats, the lintian override).
doc=usr/share/doc/morvane
expected_files=$(printf '%s\n' usr/bin/morvane usr/share/man/man1/morvane.1.gz \
  usr/share/bash-completion/completions/morvane "$doc/CHANGELOG.md" \
  "$doc/LICENSE" "$doc/README.md" "$doc/examples/PRIMES.LST" | sort)
installed_files=$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort)
if [ "$installed_files" != "$expected_files" ]; then
  echo "installed files differ from the expected ones:"
  diff <(echo "$expected_files") <(echo "$installed_files") || true
  exit 1
fi
for file in README.md LICENSE CHANGELOG.md; do
  cmp "$source_dir/$file" "$work/root/$doc/$file"
done
tool=$work/root/usr/bin/morvane
test -x "$tool" || { echo "not executable: /usr/bin/morvane"; exit 1; }

# The manual's example, run on the installed example listing.
mkdir "$work/run"
cp -r "$work/root/$doc/examples" "$work/run/"
status=0
# A cross-built tool runs through the emulator named in MORVANE_EMULATOR.
(cd "$work/run" && ${MORVANE_EMULATOR:-} "$tool" examples/primes) >"$work/console.txt" </dev/null || status=$?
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

cmp "$source_dir/tests/golden/PRIMES.REF" "$work/run/examples/PRIMES.REF"
cmp "$source_dir/examples/PRIMES.LST" "$work/run/examples/PRIMES.LST"
test "$(ls "$work/run/examples")" = "$(printf 'PRIMES.LST\nPRIMES.REF')" || {
  echo "files left behind:"
  ls -la "$work/run/examples"
  exit 1
}
echo "installed tool: report matches tests/golden/PRIMES.REF"
