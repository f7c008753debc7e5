# Sourced by the tools run from the checkout's top folder: one line per set-up step instead of
# its full output, and the stopping of the Wine servers a command started.

# step "what is done" command...: prints the line, keeps the command's output in build/logs/,
# and shows the end of that output only when the command fails.
step() {
  local what=$1 start=$SECONDS status=0
  shift
  mkdir -p build/logs
  local log
  log=build/logs/$(tr -cs 'A-Za-z0-9' '-' <<<"$what" | cut -c1-60 | sed 's/-$//').log
  printf '%s ... ' "$what"
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "done ($((SECONDS - start)) s)"
  else
    echo "FAILED"
    tail -n 40 "$log" | sed 's/^/  | /'
    echo "  (all of it: $log)"
  fi
  return "$status"
}

# The prefixes of this checkout's build trees: the only ones whose servers a tool stops.
wine_prefixes() {
  local prefix
  for prefix in "$PWD"/build/*/wine/prefix; do
    [ -d "$prefix" ] && echo "$prefix"
  done
  return 0
}

# Whether a Wine server runs for the prefix: a server works in a folder named after the prefix's
# device and inode.
wine_server_runs() {
  local dev ino pid name
  read -r dev ino < <(stat -c '%D %i' "$1") || return 1
  local folder
  folder=$(printf 'server-%s-%x' "$dev" "$ino")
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

stop_wine_servers() {
  local prefix stopped=()
  while read -r prefix; do
    grep -Fxq -- "$prefix" <<<"$orv_servers_before" && continue
    if wine_server_runs "$prefix"; then
      WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
      WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
      stopped+=("${prefix#"$PWD"/}")
    fi
  done < <(wine_prefixes)
  [ ${#stopped[@]} -eq 0 ] || echo "stopped the Wine servers of ${stopped[*]}"
}
