#!/usr/bin/env bash
# Installs the build into a scratch root, lets bash-completion load morvane's completion from
# there as it loads any command's, and drives the completion function in a bash process on a
# folder of listings and other files: what it offers for each word typed.
#   completion_test.sh BUILD_DIR
# Exits 77 (skipped) when bash-completion is not installed.
set -euo pipefail

build_dir=$1
bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -f $bash_completion ]]; then
  echo "skipped: bash-completion is not installed (apt-get install bash-completion)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi

mkdir -p "$work/run/sub/inner" "$work/run/lists.LST"
cd "$work/run"
touch PRIMES.LST PRIMES.REF foo.lst Bar.Lst my.prog.LST .LST notes.txt 'two words.lst' sub/X.LST

# Each case: the words after "morvane", the last one being completed; then what is offered, in
# order, separated by "|". A folder is offered by its name: bash adds the "/".
cases=(
  "@Bar|PRIMES|foo|lists.LST|sub|two words"
  "f@foo"
  "P@PRIMES"
  "PRIMES.L@PRIMES"
  "sub/@sub/X|sub/inner"
  "sub/i@sub/inner"
  "n@"
  "foo @"
)

offers=$(XDG_DATA_DIRS="$work/root/usr/share" bash --norc --noprofile -c '
  set -u
  source "$1"
  shift
  __load_completion morvane || { echo "bash-completion finds no completion of morvane"; exit 1; }
  complete -p morvane
  for case in "$@"; do
    typed=${case%%@*}
    read -ra COMP_WORDS <<<"morvane $typed"
    [[ $typed == "" || $typed == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="morvane $typed"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _morvane morvane "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    offered=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd "|")
    echo "$typed@$offered"
  done
' completion "$bash_completion" "${cases[@]}" 2>"$work/errors.txt")
# Outside a real completion compopt has nothing to set; any other complaint is a fault.
if grep -v 'compopt: not currently executing completion function' "$work/errors.txt"; then
  exit 1
fi

expected=$(printf '%s\n' "complete -F _morvane morvane" "${cases[@]}")
if [[ $offers != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$offers") || true
  exit 1
fi
echo "completion: the listings' stems and the folders are offered"
