# bash completion for pronix                                 -*- shell-script -*-

_pronix() {
  # Option names and their descriptions, as `pronix -h` shows them.
  local -a table=(
    '-d' 'number of digits after prefix'
    '-p' 'number of letters starting the word'
    '-r' 'repeat generating words until interrupted with ctrl+c'
    '-v' 'Print version and exit'
    '-vv' 'Print version with details and exit'
  )
  COMPREPLY=()

  # The line is split on blanks only: bash's own words break at "=", which
  # would turn -p=4 into three words.
  local line=${COMP_LINE:0:COMP_POINT} cur=
  local -a words
  read -ra words <<<"$line"
  if [[ $line != *[[:blank:]] ]]; then
    cur=${words[-1]}
    unset 'words[-1]'
  fi
  [[ $cur == *=* ]] && return 0

  # Options end at the first word that is not one, at "--" and at a lone
  # "-"; -p and -d take the next word as their number, whatever it is.
  local i
  for ((i = 1; i < ${#words[@]}; i++)); do
    case ${words[i]} in
      -p | --p | -d | --d)
        ((i + 1 == ${#words[@]})) && return 0
        ((i++))
        ;;
      -- | - | [!-]*) return 0 ;;
    esac
  done

  local -a names=() texts=()
  for ((i = 0; i < ${#table[@]}; i += 2)); do
    if [[ ${table[i]} == "$cur"* ]]; then
      names+=("${table[i]}")
      texts+=("${table[i + 1]}")
    fi
  done
  # Several matches are listed with their descriptions; bash inserts only
  # their common beginning, which ends inside the option names.
  if ((${#names[@]} == 1)); then
    COMPREPLY=("${names[0]} ")
  else
    for i in "${!names[@]}"; do
      COMPREPLY+=("$(printf '%-4s (%s)' "${names[i]}" "${texts[i]}")")
    done
  fi
  return 0
} &&
  complete -o nospace -F _pronix pronix
