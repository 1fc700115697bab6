# Bash completion for qvx. The subcommands and options come from the tool's
# own help (`qvx --help`, `qvx SUBCOMMAND --help`), so they follow the tool
# as it grows; an option shown with choices (`--on-duplicate error|first|last`)
# completes to those choices, and file arguments complete to file names.

# Prints the first words of the entries of one section of a help text
# ("Options", "Subcommands"), or with `values OPTION` the choices of OPTION.
_qvx_help() {
  local qvx=$1 subcommand=$2 section=$3 option=${4:-}
  "$qvx" ${subcommand:+"$subcommand"} --help 2>/dev/null | awk -v section="$section" -v option="$option" '
    /^[^ ].*:$/ { inside = ($0 == section ":"); next }
    !inside || !/^  +-?[^ ]/ { next }
    option == "" { n = split($1, names, ","); for (i = 1; i <= n; ++i) print names[i]; next }
    { n = split($1, names, ",")
      for (i = 1; i <= n; ++i)
        if (names[i] == option && $2 ~ /\|/) { gsub(/\|/, " ", $2); print $2 } }'
}

_qvx() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local qvx=${COMP_WORDS[0]} subcommand="" i
  for ((i = 1; i < COMP_CWORD; ++i)); do
    case ${COMP_WORDS[i]} in
      --index) ((++i)) ;;
      -*) ;;
      *) subcommand=${COMP_WORDS[i]}; break ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    --index)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    --*)
      local choices
      choices=$(_qvx_help "$qvx" "$subcommand" Options "$prev")
      [ -n "$choices" ] || choices=$(_qvx_help "$qvx" "" Options "$prev")
      if [ -n "$choices" ]; then
        mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur")
        return
      fi ;;
  esac
  if [[ $cur == -* ]]; then
    # The tool's own options stand before or after a subcommand.
    local options
    options="$(_qvx_help "$qvx" "" Options)"
    [ -z "$subcommand" ] || options+=" $(_qvx_help "$qvx" "$subcommand" Options)"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur" | sort -u)
  elif [ -z "$subcommand" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_qvx_help "$qvx" "" Subcommands)" -- "$cur")
  elif [ "$subcommand" = build ]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _qvx qvx
