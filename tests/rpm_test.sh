#!/usr/bin/env bash
# Builds the RPM package and checks it: its name, rpmlint (nothing but what packaging/rpmlint.toml
# sets aside, each with its reason), its documents and licence, its change log; then installs it
# into a fresh root, checks the files there, that it requires the C library alone and all that
# the binary needs of it, and runs the installed tool on the installed example listing.
#   rpm_test.sh BUILD_DIR CONFIG SOURCE_DIR VERSION ARCHITECTURE
# A cross-built tool runs through the emulator named in MORVANE_EMULATOR.
# Exits 77 (skipped) when rpmbuild or rpmlint is not installed or the build is no release build.
set -euo pipefail

build_dir=$1
config=$2
source_dir=$3
version=$4
architecture=$5

if [[ $config != Release ]]; then
  echo "skipped: the package is checked from a release build; this one is $config"
  exit 77
fi
for command in rpmbuild rpmlint; do
  if ! command -v $command >/dev/null; then
    echo "skipped: $command is not installed (apt-get install rpm rpmlint)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

if ! cpack -G RPM --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
rpm_name=morvane-$version-1.$architecture.rpm
package=$work/package/$rpm_name
[[ -f $package ]] || { echo "no $rpm_name: $(ls "$work/package")"; exit 1; }
# Debian's rpm warns on every call that it is not the system's package manager.
query() { rpm "$@" 2>/dev/null; }

if ! rpmlint -c "$source_dir/packaging/rpmlint.toml" "$package" >"$work/rpmlint.txt" 2>&1 ||
  grep -q ': [EW]: ' "$work/rpmlint.txt"; then
  fail "rpmlint:"
  cat "$work/rpmlint.txt"
fi

doc=/usr/share/doc/morvane
test "$(query -qpd "$package")" = "$(printf '%s\n' "$doc/README.md" "$doc/examples/PRIMES.LST" \
  /usr/share/man/man1/morvane.1.gz)" || fail "documents: $(query -qpd "$package")"
test "$(query -qpL "$package")" = /usr/share/licenses/morvane/LICENSE ||
  fail "licence: $(query -qpL "$package")"

# The RPM's change log holds every release of CHANGELOG.md, the package's own version first.
releases=$(sed -n 's/^## \([0-9][^ ]*\) (.*)$/\1-1/p' "$source_dir/CHANGELOG.md")
logged=$(query -qp --changelog "$package" | sed -n 's/^\* .* - \([^ ]*\)$/\1/p')
[[ $logged == "$releases" ]] ||
  fail "the RPM change log has ${logged//$'\n'/ }, CHANGELOG.md ${releases//$'\n'/ }"
[[ $(head -1 <<<"$logged") == "$version-1" ]] || fail "the change log's latest is not $version-1"

# Installed into a fresh root with a database of its own; a cross build's package is for
# another architecture than this machine's.
root=$work/root
if ! rpm --root "$root" --dbpath /var/lib/rpm -i --nodeps --ignorearch "$package" >"$work/rpm.log" 2>&1; then
  cat "$work/rpm.log"
  exit 1
fi
expected_files=$(printf '%s\n' usr/bin/morvane usr/share/man/man1/morvane.1.gz \
  usr/share/bash-completion/completions/morvane usr/share/licenses/morvane/LICENSE \
  "${doc#/}/README.md" "${doc#/}/examples/PRIMES.LST" | sort)
installed_files=$(cd "$root" && find usr -type f -o -type l | sort)
if [[ $installed_files != "$expected_files" ]]; then
  fail "installed files differ from the expected ones:"
  diff <(echo "$expected_files") <(echo "$installed_files") || true
fi
query --root "$root" --dbpath /var/lib/rpm -q morvane >/dev/null || fail "not in the root's database"
for file in README.md examples/PRIMES.LST; do
  cmp "$source_dir/$file" "$root$doc/$file" || fail "not as in the source tree: $doc/$file"
done
cmp "$source_dir/LICENSE" "$root/usr/share/licenses/morvane/LICENSE" || fail "not the licence"

# What rpmbuild reads from the binary: the C library's own libraries and its loader alone, up
# to the newest symbol version the binary needs.
requires=$(query -qpR "$package")
c_library='^((libc|libm|libdl|libpthread|librt)\.so\.[0-9]|ld-linux[-a-z0-9_]*\.so\.[0-9]'
others=$(grep -Ev "$c_library|^rtld\(GNU_HASH\)|^rpmlib\(" <<<"$requires" || true)
[[ -z $others ]] || fail "requires more than the C library: $others"
needed=$(readelf --version-info -W "$root/usr/bin/morvane" | grep -o 'Name: GLIBC_[0-9.]*' |
  sed 's/.*GLIBC_//' | sort -V | tail -1)
grep -q "^libc\.so\.6(GLIBC_$needed)" <<<"$requires" ||
  fail "no requirement of GLIBC_$needed, which the binary needs: $requires"

mkdir "$work/run"
cp -r "$root$doc/examples" "$work/run/"
status=0
(cd "$work/run" && ${MORVANE_EMULATOR:-} "$root/usr/bin/morvane" examples/primes) \
  >"$work/console.txt" </dev/null || status=$?
[[ $status == 0 ]] || fail "the installed tool ended with $status: $(cat "$work/console.txt")"
cmp "$source_dir/tests/golden/PRIMES.REF" "$work/run/examples/PRIMES.REF" ||
  fail "the installed tool's report is not tests/golden/PRIMES.REF"

test "$failed" -eq 0 && echo "RPM: $rpm_name passes rpmlint, installs and writes the example's report"
exit "$failed"
