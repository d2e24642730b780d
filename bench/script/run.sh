#!/usr/bin/env bash
# Times each benchmark program in the script engine (vellumix-tool script) and in Lua 5.4, whole
# process, RUNS times each (default 5), and prints the medians and the ratio engine/Lua.
# Usage: bench/script/run.sh [path/to/vellumix-tool] ; RUNS=7 bench/script/run.sh ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-${BUILD_DIR:-$here/../../build}/src/tool/vellumix-tool}
lua=${LUA:-lua5.4}
runs=${RUNS:-5}
[ -x "$tool" ] || { echo "no vellumix-tool at $tool" >&2; exit 2; }
command -v "$lua" >/dev/null || { echo "no $lua on PATH" >&2; exit 2; }

# median of the wall-clock seconds of $runs runs of a command
median() {
  local times=()
  for ((r = 0; r < runs; r++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

printf '%-10s %10s %10s %8s\n' program engine_ms lua_ms ratio
status=0
for pas in "$here"/*.pas; do
  name=$(basename "$pas" .pas)
  luafile="$here/$name.lua"
  [ -f "$luafile" ] || continue
  a=$("$tool" script "$pas" --steps 1000000000000)
  b=$("$lua" "$luafile")
  if [ "$a" != "$b" ]; then
    echo "$name: outputs differ: engine '$a', lua '$b'" >&2
    status=1
  fi
  e=$(median "$tool" script "$pas" --steps 1000000000000)
  l=$(median "$lua" "$luafile")
  ratio=$(awk -v e="$e" -v l="$l" 'BEGIN { printf "%.2f", (l > 0 ? e / l : 0) }')
  printf '%-10s %10s %10s %8s\n' "$name" "$e" "$l" "$ratio"
done
exit $status
