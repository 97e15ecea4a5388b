# bash completion for quilltool. The commands, their options and the values
# an option takes are read from the tool's own --help, so the completion
# always fits the tool that is installed.

_quilltool_help() {
  "${1}" ${2:+"$2"} --help 2>/dev/null
}

# Files with the extensions given, in lower or upper case, and folders.
_quilltool_files() {
  local IFS=$'\n' pattern="$1|${1^^}"
  if declare -F _filedir >/dev/null; then
    _filedir "@($pattern)"
    return
  fi
  local extglob
  extglob=$(shopt -p extglob)
  shopt -s extglob
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.@($pattern)" -- "$cur"))
  eval "$extglob"
}

_quilltool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local tool=${COMP_WORDS[0]} command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$(_quilltool_help "$tool" | awk '
        /^[A-Za-z]+:$/ { on = ($0 == "Subcommands:"); next }
        on && /^  [a-z]/ { print $1 }')" -- "$cur"))
    fi
    return
  fi

  local help
  help=$(_quilltool_help "$tool" "$command")
  if [[ $prev == -* ]]; then
    # The option's line: "  --format TEXT:{csv,aiken}" or "  -o,--output TEXT".
    local line
    line=$(printf '%s\n' "$help" | grep -E "^ +(-[a-z],)?${prev}( |,|$)" | head -n 1)
    if [[ $line == *"{"*"}"* ]]; then
      local values=${line#*\{}
      values=${values%%\}*}
      COMPREPLY=($(compgen -W "${values//,/ }" -- "$cur"))
      return
    fi
    case $prev in
      -o | --output) [[ $command == report ]] && _quilltool_files 'html' || _quilltool_files 'tst'; return ;;
    esac
    [[ $line =~ ^\ +(-[a-z],)?--?[a-z-]+\ +[A-Z] ]] && return  # takes a value we cannot guess
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(printf '%s\n' "$help" | grep -oE '^ +(-[a-zA-Z],)?--?[a-zA-Z][a-zA-Z-]*' | tr ',' '\n' |
      tr -d ' ')" -- "$cur"))
    return
  fi
  case $command in
    import) _quilltool_files 'csv|tsv|txt|aiken|gift' ;;
    check) _quilltool_files 'tst|scr|ans' ;;
    scores) _quilltool_files 'scr' ;;
    history | review | retry) _quilltool_files 'ans' ;;
    stats) _quilltool_files 'tst|ans' ;;
    new-log | report | collect) COMPREPLY=($(compgen -d -- "$cur")) ;;
    *) _quilltool_files 'tst' ;;
  esac
}

complete -F _quilltool quilltool
