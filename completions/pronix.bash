# bash completion for pronix                                 -*- shell-script -*-

_pronix() {
  # Option names and their descriptions, as `pronix -h` shows them, and
  # the help request, which the usage text does not list.
  local -a table=(
    '-d' 'number of digits after prefix'
    '-h' 'Print usage and exit'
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
  # Only a listing of the matches shows their descriptions. Whatever bash
  # puts into the line gets the bare names: with TAB it inserts the common
  # beginning, with menu-complete or insert-completions whole candidates.
  local listing=
  case ${COMP_TYPE:-} in
    63 | 33 | 64) ((${#names[@]} > 1)) && listing=1 ;; # '?', '!', '@'
  esac
  for i in "${!names[@]}"; do
    if [[ $listing ]]; then
      COMPREPLY+=("$(printf '%-4s (%s)' "${names[i]}" "${texts[i]}")")
    else
      COMPREPLY+=("${names[i]} ")
    fi
  done
  return 0
} &&
  complete -o nospace -F _pronix pronix
