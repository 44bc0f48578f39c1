#!/usr/bin/env bash
# The manual page has no mistakes: mandoc reports nothing above style and groff prints nothing.
#   manual_page_test.sh MANUAL_PAGE
# Exits 77 (skipped) when neither checker is installed.
set -uo pipefail

page=$1
checked=0
failed=0

if command -v mandoc >/dev/null; then
  checked=1
  out=$(mandoc -Tlint -W warning "$page" 2>&1) || failed=1
  if [ -n "$out" ]; then
    echo "mandoc -Tlint -W warning:"
    echo "$out"
    failed=1
  fi
fi

if command -v groff >/dev/null; then
  checked=1
  out=$(groff -ww -z -man "$page" 2>&1) || failed=1
  if [ -n "$out" ]; then
    echo "groff -ww:"
    echo "$out"
    failed=1
  fi
fi

if [ "$checked" -eq 0 ]; then
  echo "skipped: neither mandoc nor groff is installed (apt-get install mandoc)"
  exit 77
fi
exit "$failed"
