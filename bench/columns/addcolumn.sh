#!/usr/bin/env bash
# Adding a text column to a catalog table of ROWS rows (100,000 by default):
#   vellumix  the column editor's operation in the process that has the catalog open (the table
#             restructured, the field entry written into "table.xml", the master table saved)
#   sqlite3   the sqlite3 shell adding the same column to a copy of the same file
#             (ALTER TABLE ... ADD COLUMN), timed as a whole process
# Each run starts from a fresh copy of the file. Prints the median and the best of RUNS runs.
#   bench/columns/addcolumn.sh [BUILD_DIR]   (ROWS=100000 RUNS=15 by default)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/../.."
build=${1:-${BUILD_DIR:-build}}
rows=${ROWS:-100000}
runs=${RUNS:-15}
bench=$build/bench/columns/bench_columns_addcolumn
[ -x "$bench" ] || { echo "missing $bench: build the project first" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" make "$work/pristine.edb" "$rows"
printf 'catalog: %d master rows, %d detail rows, %s\n' "$rows" "$rows" "$(du -h "$work/pristine.edb" | cut -f1)"

now() { date +%s%N; }
stats() { sort -g | awk '{ v[NR] = $1 } END { printf "median %8.2f ms   best %8.2f ms", v[int((NR + 1) / 2)], v[1] }'; }

for level in master details; do
  if [ "$level" = master ]; then table=tblCurrent; else table=tblDetails; fi
  : >"$work/ours" >"$work/load" >"$work/shell" >"$work/shell_stmt"
  for _ in $(seq 1 "$runs"); do
    cp "$work/pristine.edb" "$work/a.edb"
    sync "$work/a.edb" # the copy on disk first, or the first commit pays for writing it out
    read -r load_ms add_ms name < <("$bench" add "$work/a.edb" "$level")
    echo "$add_ms" >>"$work/ours"
    echo "$load_ms" >>"$work/load"

    cp "$work/pristine.edb" "$work/b.edb"
    sync "$work/b.edb"
    start=$(now)
    sqlite3 "$work/b.edb" "ALTER TABLE $table ADD COLUMN \"$name\" VARCHAR(512);"
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e6 }' >>"$work/shell"
  done
  # Both files end with the new column.
  sqlite3 "$work/a.edb" "SELECT count(*) FROM pragma_table_info('$table') WHERE name = '$name';" | grep -qx 1
  sqlite3 "$work/b.edb" "SELECT count(*) FROM pragma_table_info('$table') WHERE name = '$name';" | grep -qx 1
  ours=$(stats <"$work/ours")
  shell=$(stats <"$work/shell")
  printf '%-8s %s (%d runs)\n' "$level" "$table" "$runs"
  printf '  vellumix add column (restructure + schema + save): %s\n' "$ours"
  printf '  sqlite3 shell ALTER TABLE ADD COLUMN (process):    %s\n' "$shell"
  printf '  (loading the table when the catalog opens, not part of the above: %s)\n' "$(stats <"$work/load")"
  om=$(sort -g "$work/ours" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  sm=$(sort -g "$work/shell" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v o="$om" -v s="$sm" 'BEGIN { printf "  ratio of medians: %.2f (target: at most 3)\n", o / s }'
done
