#!/usr/bin/env bash
# Runs of the Windows build under wine that only the Linux side can set up: a Unix symbolic link
# named like the report, which wine shows the program as a plain file, and an interruption by
# SIGINT, which wine hands the program as Ctrl+C.
# Usage: wine_runs_test.sh CASE TOOL EMULATOR...
set -euo pipefail
case_name=$1
tool=$2
shift 2
emulator=("$@")

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

listing_line() { printf '0012 8B C3        %4d %s\r\n' "$1" "$2"; }
summary_line() { printf '    0 Warning(s)   0 Error(s) detected\r\n'; }
fail() {
  echo "FAIL: $*" >&2
  ls -l "$dir" >&2
  exit 1
}

case $case_name in
report_named_by_a_link_to_the_listing)
  { listing_line 1 "START MOV AX,BX"; listing_line 2 "JMP START"; summary_line; } >FOO.LST
  cp FOO.LST expected.lst
  ln -s FOO.LST FOO.REF
  status=0
  "${emulator[@]}" "$tool" foo >console.txt 2>/dev/null || status=$?
  # The old report is the listing itself as the program sees it: never deleted.
  [[ $status == 1 ]] || fail "exit status $status"
  grep -q 'Unable to open FOO.REF' console.txt || fail "console: $(cat console.txt)"
  cmp -s FOO.LST expected.lst || fail "the listing changed"
  [[ -L FOO.REF && $(readlink FOO.REF) == FOO.LST ]] || fail "the link changed"
  ;;
interrupted_renumbering)
  # About 31 MB whose numbers restart, so that writing the scratch file takes a while.
  awk 'BEGIN {
    printf "0012 8B C3           2 START NOP\r\n0012 8B C3           1 JMP START\r\n"
    comment = sprintf("%1000s", ""); gsub(/ /, "x", comment)
    for (k = 3; k < 30003; k++) printf "0012 8B C3        %4d MOV AX,BX ; %s\r\n", k % 9999 + 1, comment
  }' >FOO.LST
  summary_line >>FOO.LST
  cp FOO.LST expected.lst
  # A job of its own: its process group takes the signals, whatever wine starts in it.
  set -m
  "${emulator[@]}" "$tool" foo >console.txt 2>/dev/null &
  job=$!
  set +m
  # The moment: the scratch file is there. The run is stopped then, so it is still writing
  # when the interruption comes.
  until [[ -e TEMP.TXT ]]; do
    kill -0 "$job" 2>/dev/null || fail "the run ended before its scratch file was made"
  done
  kill -STOP -- "-$job"
  [[ -e TEMP.TXT ]] || fail "no scratch file at the moment"
  kill -INT -- "-$job"
  kill -CONT -- "-$job"
  status=0
  wait "$job" || status=$?
  [[ ! -e TEMP.TXT ]] || fail "the scratch file is left behind (exit status $status)"
  # Interrupted before the listing was replaced, or (had it got so far) after.
  cmp -s FOO.LST expected.lst || grep -q 'Reading label definitions' console.txt ||
    fail "the listing changed without being renumbered"
  [[ $status != 0 ]] || grep -q 'Reading label references' console.txt ||
    fail "ended well without its report"
  ;;
*)
  fail "no case $case_name"
  ;;
esac
echo "PASS: $case_name"
