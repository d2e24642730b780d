#!/usr/bin/env bash
# Opening the demo fabrics catalog grown to ROWS records (100,000 by default), whole process
# against whole process: "bench_opening open" (the access password checked at the stored digest
# iterations, value lists, "table.xml" and the parameters, the columns of both views and cards,
# the master table loaded whole into memory, the cursor returned to the remembered record) against
# the sqlite3 shell printing the same rows to /dev/null. Runs interleaved; medians. Target: <= 2.
#   bench/opening/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
export LC_ALL=C QT_QPA_PLATFORM=offscreen
build=${1:-build}
runs=${2:-11}
rows=${ROWS:-100000}
bench="$build/bench/opening/bench_opening"
tool="$build/src/tool/vellumix-tool"
src=$(cd "$(dirname "$0")/../.." && pwd)
for f in "$bench" "$tool"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 2; }; done
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (apt-get install sqlite3)" >&2; exit 2; }

work=$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/vellumix-bench-opening.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program's settings, registry and file association stay inside the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_RUNTIME_DIR="$work/home/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$tool" demo "$src/templates" "$work/program" >/dev/null
catalog="$work/program/WorkSpace/Ткани/"
"$bench" grow "$catalog" "$rows" "пароль"
db="$catalog/Data/database.edb"
echo "catalog: $(du -h "$db" | cut -f1), $(sqlite3 "$db" "SELECT count(*) FROM pragma_table_info('tblCurrent')") master fields"

time_once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
shell_select() { sqlite3 "$db" "SELECT * FROM tblCurrent" >/dev/null; }
ours_once() { "$bench" open "$catalog" "пароль"; }

ours_once >/dev/null
shell_select
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(time_once ours_once)")
  theirs+=("$(time_once shell_select)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "bench_opening open (whole process): median $a ms"
echo "sqlite3 SELECT * FROM tblCurrent (to /dev/null): median $b ms"
awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio %.2f (target <= 2)\n", a / b}'
echo "in-process, $runs openings:"
"$bench" open "$catalog" "пароль" "$runs"
