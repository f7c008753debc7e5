#!/usr/bin/env bash
# The usage helper that the scripts in tools/ share: a script's usage
# is its opening comment, from its second line to the first line that is not a comment, so that
# what a script says of itself is written once.
# Usage: source "$(dirname "$0")/usage.sh"   (in a script in tools/)

usage() { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; }

# unknown_option NAME OPTION: names the option that is not one, shows the usage, and ends the
# script with the code of a wrong call.
unknown_option() {
  echo "$1: unknown option '$2'" >&2
  usage >&2
  exit 2
}

# only_help NAME "$@": the whole command line of a script that takes no arguments: -h or
# --help shows the usage and ends the script, anything else is an unknown option.
only_help() {
  local name=$1
  shift
  case "${1-}" in
    -h | --help) usage; exit 0 ;;
    "") [ $# -le 1 ] || unknown_option "$name" "$*" ;;
    *) unknown_option "$name" "$1" ;;
  esac
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  only_help usage.sh "$@"
  usage >&2
  exit 2
fi
