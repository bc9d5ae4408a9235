# Completion of ostrune-cli's commands, options and file arguments in bash. The commands and
# options are read from the tool's own help texts, so they are always the tool's.
_ostrune_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  local tool=${COMP_WORDS[0]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    local commands
    commands=$("$tool" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  local command=${COMP_WORDS[1]} word
  # After "--" every argument is a map name.
  for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
    [[ $word == -- ]] && { mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return; }
  done
  case $prev in
    --appdir | --install-dir | --map-dir | --install)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return ;;
    --out)
      if [[ $command == stock-lists ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      return ;;
    --map-list | --include-list)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    --level)
      mapfile -t COMPREPLY < <(compgen -W "0 1 2 3 4 5 6 7 8 9" -- "$cur")
      return ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$("$tool" "$command" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  if [[ $command == sample-install ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  elif [[ $command == check ]]; then
    # The archive to check: a zip or a self-extracting program, in any letter case, or a folder
    # on the way to one.
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[zZ][iI][pP]' -- "$cur"
                             compgen -f -X '!*.[eE][xX][eE]' -- "$cur"
                             compgen -d -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _ostrune_cli ostrune-cli
