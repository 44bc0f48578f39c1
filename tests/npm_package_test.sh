#!/usr/bin/env bash
# Checks the npm package that the WebAssembly build packs: the tarball holds the command, its
# manual, the README, the licence and package.json, and nothing else; `npm install -g` puts it
# into a fresh prefix with no network, on the Node that runs the tests (which the package's
# engines must take); its command writes the example's report, as the golden one, and ends a
# run that finds no listing as the native tool does.
#   npm_package_test.sh BUILD_DIR SOURCE_DIR VERSION NODE
set -euo pipefail

build_dir=$1
source_dir=$2
version=$3
node=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# npm and the installed command find this Node first.
node_dir=$(dirname "$(command -v "$node")")
export PATH=$node_dir:$PATH

tarball=$build_dir/morvane-$version.tgz
[[ -f $tarball ]] || fail "no $tarball"
expected=$(printf '%s\n' LICENSE README.md morvane.1 morvane.js package.json)
packed=$(tar -tzf "$tarball" | sed 's|^package/||' | LC_ALL=C sort)
[[ $packed == "$expected" ]] || fail "the tarball holds: ${packed//$'\n'/ }"
listed=$(cd "$build_dir/npm-package" && npm pack --dry-run --json --offline 2>/dev/null |
  node -e 'const [pack] = JSON.parse(require("fs").readFileSync(0, "utf8"));
           console.log(pack.files.map((file) => file.path).sort().join("\n"))')
[[ $listed == "$expected" ]] || fail "npm pack --dry-run lists: ${listed//$'\n'/ }"

prefix=$work/prefix
if ! npm install -g --prefix "$prefix" --offline --cache "$work/cache" --engine-strict \
  --no-audit --no-fund "$tarball" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "npm install -g did not install the tarball"
fi
cmp "$source_dir/doc/morvane.1" "$prefix/share/man/man1/morvane.1" || fail "no manual page installed"

mkdir -p "$work/run/examples"
cp "$source_dir/examples/PRIMES.LST" "$work/run/examples/"
status=0
(cd "$work/run" && "$prefix/bin/morvane" examples/primes) >"$work/console.txt" </dev/null || status=$?
[[ $status == 0 ]] || fail "exit status $status: $(cat "$work/console.txt")"
banner=("MORVANE.EXE - a cross referencer for The Pellock Assembler." ""
  "Morvane release $version" "Written by the Morvane developers." "")
diff -u <(printf '%s\n' "${banner[@]}" "Counting labels, 68 labels found" "Reading label definitions" \
  "Reading label references") "$work/console.txt" || fail "console"
cmp "$source_dir/tests/golden/PRIMES.REF" "$work/run/examples/PRIMES.REF" || fail "report"
cmp "$source_dir/examples/PRIMES.LST" "$work/run/examples/PRIMES.LST" || fail "listing changed"
[[ $(ls -A "$work/run/examples") == "$(printf 'PRIMES.LST\nPRIMES.REF')" ]] ||
  fail "files left behind: $(ls -A "$work/run/examples")"

status=0
(cd "$work/run" && "$prefix/bin/morvane" missing) >"$work/console.txt" </dev/null || status=$?
[[ $status == 1 ]] || fail "a missing listing ended with $status"
diff -u <(printf '%s\n' "${banner[@]}" "" "Unable to open MISSING.LST" "") "$work/console.txt" ||
  fail "console of a missing listing"
echo "npm package: morvane-$version.tgz installs and writes tests/golden/PRIMES.REF"
