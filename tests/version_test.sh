#!/usr/bin/env bash
# Every place in the tree that carries the version carries the project's: the README's examples
# (the banner, the packages' and zips' names), the package.json files (the page's tests' and
# its lockfile, the npm package's), and the newest release of the change log.
#   version_test.sh SOURCE_DIR VERSION
set -euo pipefail

source_dir=$1
version=$2

# Each place, as "file: what it names", whose version differs.
cd "$source_dir"
stale=$({
  grep -EHo 'release [0-9]+\.[0-9]+\.[0-9]+|morvane[-_][0-9]+\.[0-9]+\.[0-9]+' README.md
  grep -EHm1 '^  "version": ' package.json package-lock.json packaging/npm/package.json
  grep -EHm1 '^## [0-9]' CHANGELOG.md
} | grep -Fv -e " $version" -e "_$version" -e "-$version" -e "\"$version\"" | sort -u || true)
if [[ -n $stale ]]; then
  echo "not version $version:"
  echo "$stale"
  exit 1
fi
