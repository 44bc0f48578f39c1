#!/usr/bin/env bash
# Unpacks the page's zip into a scratch folder and compares it, file by file and byte for byte,
# with the page's folder in the build: one folder morvane-VERSION-web holding the page.
#   web_zip_test.sh BUILD_DIR VERSION
set -euo pipefail

build_dir=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$build_dir/morvane-$version-web.zip")
if [[ "$(ls "$work")" != "morvane-$version-web" ]]; then
  echo "the zip holds $(ls "$work"), not the one folder morvane-$version-web"
  exit 1
fi
diff -r "$build_dir/web" "$work/morvane-$version-web"
for file in index.html page.css page.js morvane-worker.js; do
  [[ -s "$work/morvane-$version-web/$file" ]] || { echo "the zip has no $file"; exit 1; }
done
