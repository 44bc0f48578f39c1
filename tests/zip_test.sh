#!/usr/bin/env bash
# Makes the Windows zip, unpacks it into a scratch folder, runs the packed morvane.exe under wine
# on the example listing and compares its report byte for byte with the golden one.
#   zip_test.sh BUILD_DIR SOURCE_DIR WINE_RUN
set -euo pipefail

build_dir=$1
source_dir=$2
wine_run=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build_dir/CPackConfig.cmake" -G ZIP -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
zip=$(ls "$work"/package/*.zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/*/)
for file in morvane.exe README.md; do
  test -f "$top/$file" || { echo "not in the zip: $file"; exit 1; }
done
test -f "$top/morvane.html" || test -f "$top/morvane.1" || { echo "no manual in the zip"; exit 1; }

mkdir "$work/run"
cp "$source_dir/examples/PRIMES.LST" "$work/run/"
# The build's own wine prefix: a new one would take seconds to make.
(cd "$work/run" && WINEPREFIX="$build_dir/wine-prefix" "$wine_run" "$top/morvane.exe" primes) \
  >"$work/console.txt" </dev/null
cmp "$source_dir/tests/golden/PRIMES.REF" "$work/run/PRIMES.REF"
cmp "$source_dir/examples/PRIMES.LST" "$work/run/PRIMES.LST"
echo "zipped tool: report matches tests/golden/PRIMES.REF"
