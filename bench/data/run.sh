#!/usr/bin/env bash
# Master table benchmarks on a catalog of 100,000 rows x 20 columns (8 text, 4 number, 2 date,
# 1 check box, 1 picture key, and ID, GUID, TS, Wizard), made by "vellumix-tool bench-data generate".
#
#  1. Load, whole process against whole process: "vellumix-tool bench-data load" (open the catalog,
#     read tblCurrent whole into the in-memory table, exit) against the sqlite3 shell printing the
#     same rows to /dev/null. Runs interleaved; medians. Target: ratio <= 1.5.
#  2. Save of every row (each row changed), timed inside the tool; as a yardstick, the sqlite3 shell
#     updating one column of every row in one transaction (whole process).
#  3. Save of one changed row in the 100,000-row table against the 1,000-row table, timed inside
#     the tool (median of many saves). Target: ratio <= 2. Each save commits with synchronous FULL,
#     so disk flushes dominate; WORK=/dev/shm/... takes the disk out and shows the program's own part.
#
# Usage: bench/data/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
tool="$build/src/tool/vellumix-tool"
[ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (apt-get install sqlite3)" >&2; exit 2; }

work=$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/vellumix-bench-data.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$tool" bench-data generate "$work/big" 100000 >/dev/null
"$tool" bench-data generate "$work/small" 1000 >/dev/null
db="$work/big/Data/database.edb"

# Milliseconds of one whole run of the command.
time_once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
shell_select() { sqlite3 "$db" "SELECT * FROM tblCurrent" >/dev/null; }

echo "== load 100,000 x 20, whole process, $runs runs each"
time_once "$tool" bench-data load "$work/big" >/dev/null
time_once shell_select >/dev/null
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(time_once "$tool" bench-data load "$work/big")")
  theirs+=("$(time_once shell_select)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "vellumix-tool bench-data load: median $a ms"
echo "sqlite3 SELECT * (to /dev/null): median $b ms"
awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio %.2f (target <= 1.5)\n", a / b}'
echo "in-process:"
"$tool" bench-data load "$work/big" 5 | tail -1

echo "== save of every row, 100,000 x 20"
"$tool" bench-data save-all "$work/big" 3 | tail -1
cp "$db" "$work/copy.edb"
shell_update() { sqlite3 "$work/copy.edb" "PRAGMA synchronous = FULL; UPDATE tblCurrent SET tblCurrent9 = tblCurrent9 + 1"; }
up=()
for ((i = 0; i < 3; i++)); do up+=("$(time_once shell_update)"); done
echo "sqlite3 UPDATE of every row (whole process): median $(printf '%s\n' "${up[@]}" | median) ms"

echo "== save of one changed row"
big=$("$tool" bench-data save-one "$work/big" 100 | tail -1)
small=$("$tool" bench-data save-one "$work/small" 100 | tail -1)
echo "100,000 rows: $big"
echo "  1,000 rows: $small"
med() { awk '{for (i = 1; i < NF; i++) if ($i == "median") print $(i + 1)}'; }
awk -v a="$(echo "$big" | med)" -v b="$(echo "$small" | med)" \
  'BEGIN {printf "ratio of medians %.2f (target <= 2)\n", a / b}'
