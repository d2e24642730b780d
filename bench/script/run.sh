#!/usr/bin/env bash
# Times each benchmark program in the script engine (vellumix-tool script) and in Lua 5.4, whole
# process, RUNS times each (default 5), and prints the medians and the ratio engine/Lua. With GNU
# time installed it also gives the CPU time (user + system), steadier on a busy machine.
# Usage: bench/script/run.sh [path/to/vellumix-tool] ; RUNS=7 bench/script/run.sh ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-${BUILD_DIR:-$here/../../build}/src/tool/vellumix-tool}
lua=${LUA:-lua5.4}
runs=${RUNS:-5}
[ -x "$tool" ] || { echo "no vellumix-tool at $tool" >&2; exit 2; }
command -v "$lua" >/dev/null || { echo "no $lua on PATH" >&2; exit 2; }

gnutime=/usr/bin/time
[ -x "$gnutime" ] || gnutime=
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.e" "$tmp.l"' EXIT

# one run: prints "WALL_MS CPU_MS" (CPU "-" without GNU time)
timed() {
  local t0 t1 c=-
  t0=$(date +%s%N)
  if [ -n "$gnutime" ]; then
    "$gnutime" -f '%U %S' -o "$tmp" "$@" >/dev/null
    c=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$tmp")
  else
    "$@" >/dev/null
  fi
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $c"
}

mid() { # median of the numbers on stdin
  sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
}

printf '%-10s %10s %10s %8s   %12s %12s %8s\n' program engine_ms lua_ms ratio engine_cpu_ms lua_cpu_ms ratio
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
  # The two run in turns, so a change of the machine's load falls on both.
  : >"$tmp.e"
  : >"$tmp.l"
  for ((r = 0; r < runs; r++)); do
    timed "$tool" script "$pas" --steps 1000000000000 >>"$tmp.e"
    timed "$lua" "$luafile" >>"$tmp.l"
  done
  e=$(cut -d' ' -f1 "$tmp.e" | mid)
  ec=$(cut -d' ' -f2 "$tmp.e" | grep -v -- - | mid)
  l=$(cut -d' ' -f1 "$tmp.l" | mid)
  lc=$(cut -d' ' -f2 "$tmp.l" | grep -v -- - | mid)
  ratio=$(awk -v e="$e" -v l="$l" 'BEGIN { printf "%.2f", (l > 0 ? e / l : 0) }')
  cratio=$(awk -v e="$ec" -v l="$lc" 'BEGIN { if (e == "-" || l <= 0) print "-"; else printf "%.2f", e / l }')
  printf '%-10s %10s %10s %8s   %12s %12s %8s\n' "$name" "$e" "$l" "$ratio" "$ec" "$lc" "$cratio"
done
exit $status
