#!/usr/bin/env bash
# The set-up steps and Wine helpers that the other tools share: one line per step instead of its
# full output, and the stopping of the Wine servers a command started. Not a command: a tool
# sources it from the checkout's top folder.
# Usage: source tools/steps.sh   (in a script in tools/)
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  source "$(dirname "$0")/usage.sh"
  case "${1-}" in
    -h | --help) usage; exit 0 ;;
    "") usage >&2; exit 2 ;;
    *) unknown_option steps.sh "$1" ;;
  esac
fi

# step "what is done" command...: prints the line, keeps the command's output in build/logs/,
# and shows the end of that output only when the command fails. A long step that ran before
# says how long it took then, and every 20 s how far it is (a build, by its count of steps
# done), so that a quiet minute is not taken for a hang.
step() {
  local what=$1 start=$SECONDS status=0
  shift
  mkdir -p build/logs
  local log
  log=build/logs/$(tr -cs 'A-Za-z0-9' '-' <<<"$what" | cut -c1-60 | sed 's/-$//').log
  local took=$log.seconds
  printf '%s ... ' "$what"
  local before=0
  [ ! -s "$took" ] || before=$(cat "$took")
  [ "$before" -lt 10 ] || printf '(%s s last time) ' "$before"
  step_progress "$log" &
  local progress=$!
  "$@" >"$log" 2>&1 || status=$?
  kill "$progress" 2>/dev/null || true
  wait "$progress" 2>/dev/null || true
  if [ "$status" -eq 0 ]; then
    echo "done ($((SECONDS - start)) s)"
    echo "$((SECONDS - start))" >"$took"
  else
    echo "FAILED"
    tail -n 40 "$log" | sed 's/^/  | /'
    echo "  (all of it: $log)"
  fi
  return "$status"
}

# Every 20 s of a step: its time so far, and a build's last "[done/all]" from its log.
step_progress() {
  local since=$SECONDS shown=0 count
  while sleep 1; do
    [ $((SECONDS - since)) -ge $((shown + 20)) ] || continue
    shown=$((SECONDS - since))
    count=$(grep -o '^\[[0-9]*/[0-9]*\]' "$1" 2>/dev/null | tail -1) || true
    printf '%s s%s ... ' "$shown" "${count:+ $count}"
  done
}

# The prefixes of this checkout's build trees, also those of the release's copies that
# tests/release/reproducible builds below build/: the only ones whose servers a tool stops.
wine_prefixes() {
  [ -d build ] || return 0
  find "$PWD/build" -maxdepth 8 -type d -path '*/wine/prefix' -prune -print 2>/dev/null | sort
}

# The folder a Wine server of the prefix works in, named after the prefix's device and inode:
# below /tmp/.wine-<uid>, or, in Debian's Wine, below the private folder of /tmp that the
# prefix's file "wineserver" names.
wine_server_folder() {
  local dev ino parent=/tmp/.wine-$(id -u)
  read -r dev ino < <(stat -c '%D %i' "$1") || return 1
  if [ -f "$1/wineserver" ]; then
    parent=$(cat "$1/wineserver") || return 1
    [[ $parent =~ ^[A-Za-z0-9._-]+$ && $parent != .* ]] || return 1
    parent=/tmp/$parent
  fi
  printf '%s/server-%s-%x\n' "$parent" "$dev" "$ino"
}

# Removes the folder an ended server of the prefix left, with its lock, and Debian's private
# parent folder when that is empty then: a prefix removed later (the release's copies are) would
# leave them in /tmp for good. A running server's folder stays.
remove_wine_server_folder() {
  local folder
  folder=$(wine_server_folder "$1") || return 0
  [ -d "$folder" ] && ! wine_server_runs "$1" || return 0
  rm -f "$folder/lock"
  rmdir "$folder" 2>/dev/null || return 0
  [ ! -f "$1/wineserver" ] || rmdir "$(dirname "$folder")" 2>/dev/null || true
}

# Whether a Wine server runs for the prefix.
wine_server_runs() {
  local pid name folder
  folder=$(wine_server_folder "$1") || return 1
  folder=${folder##*/}
  # /proc rather than pgrep: a minimal Debian has no procps.
  for pid in /proc/[0-9]*; do
    { read -r name <"$pid/comm"; } 2>/dev/null || continue
    [[ $name == wineserver* ]] || continue
    [ "$(basename "$(readlink "$pid/cwd" 2>/dev/null)")" = "$folder" ] && return 0
  done
  return 1
}

# When the tool ends, on failure too, stops the servers of the build's prefixes and their helper
# processes, which would otherwise stay for as long as the machine runs. A server that ran
# before the tool started serves someone else's Wine programs and is left alone.
stop_wine_servers_at_exit() {
  orv_servers_before=""
  local prefix
  while read -r prefix; do
    if wine_server_runs "$prefix"; then orv_servers_before+="$prefix"$'\n'; fi
  done < <(wine_prefixes)
  trap stop_wine_servers EXIT
}

# Stops the servers of the build's prefixes, but those that ran before the tool started, and
# removes the folders of those that ended.
stop_wine_servers() {
  local prefix stopped=()
  while read -r prefix; do
    if ! grep -Fxq -- "$prefix" <<<"$orv_servers_before" && wine_server_runs "$prefix"; then
      WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
      WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
      stopped+=("${prefix#"$PWD"/}")
    fi
    remove_wine_server_folder "$prefix"
  done < <(wine_prefixes)
  [ ${#stopped[@]} -eq 0 ] || echo "stopped the Wine servers of ${stopped[*]}"
  return 0
}
