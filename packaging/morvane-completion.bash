# bash completion for morvane, whose one argument is the stem of a listing: STEM reads STEM.LST
# (the extension in any letter case). Offers the stems of the listings in the folder typed so
# far, and its folders for a path; bash-completion's _filedir finds them, quoting, "~" and
# folders included.

_morvane() {
  # shellcheck disable=SC2034 # _init_completion sets them all
  local cur prev words cword
  _init_completion || return
  # One stem: further arguments would be joined to it by blanks.
  ((cword == 1)) || return

  _filedir '[Ll][Ss][Tt]'
  local entry name
  local -a offers=()
  # A folder named like a listing is found twice, as a name and as a folder.
  local -A offered=()
  for entry in "${COMPREPLY[@]}"; do
    if [[ ! -d ${entry/#\~/$HOME} ]]; then
      name=${entry##*/}
      # The tool cuts the name at its first ".": a listing with another dot in its name is no
      # stem's, and one named ".LST" alone is the listing of no stem.
      [[ $name == [!.]*.[Ll][Ss][Tt] && ${name%.*} != *.* ]] || continue
      entry=${entry%.*}
    fi
    [[ ${offered[$entry]-} ]] && continue
    offered[$entry]=1
    offers+=("$entry")
  done
  COMPREPLY=("${offers[@]}")
}
complete -F _morvane morvane
