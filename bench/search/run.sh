#!/usr/bin/env bash
# Word index benchmarks against a plain SQLite FTS5 table (unicode61 tokenizer) over the same
# record texts, whole process against whole process:
#   search   vellumix-tool search CATALOG PHRASE   vs  sqlite3 DB "... MATCH '"PHRASE"' ..."
#            (target: ratio <= 1.5; the front vellumix-tool answers it without loading Qt)
#   rebuild  vellumix-tool reindex CATALOG         vs  sqlite3 DB building the plain FTS5 table
#            (target: ratio <= 1.5; the front hands it to vellumix-tool-full)
# then the in-process figures of search-bench (search, build, re-indexing one posted record in
# 1,000 against 100,000 records). Runs alternate A B A B; each ratio is the median of the
# per-pair ratios, so a drift of the machine's speed does not move it.
#
# usage: bench/search/run.sh [BUILD_DIR] [RECORDS] [RUNS]
#   defaults: build 100000 15. Needs bash 5 (EPOCHREALTIME) and the sqlite3 shell.

set -euo pipefail

build=${1:-build}
records=${2:-100000}
runs=${3:-15}
tool=$build/src/tool/vellumix-tool
gen=$build/bench/search/search-bench-data
bench=$build/bench/search/search-bench

for f in "$tool" "$gen"; do
    [[ -x $f ]] || { echo "missing $f: build the project first" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
catalog=$work/catalog
plain=$work/plain.edb

echo "generating $records records in $work"
"$gen" "$catalog" "$records"
"$tool" reindex "$catalog"
cp "$catalog/Data/database.edb" "$plain"

build_sql="BEGIN; DROP TABLE IF EXISTS plain; CREATE VIRTUAL TABLE plain USING fts5(x);
INSERT INTO plain(rowid, x) SELECT ID, coalesce(Name, '') || ' ' || coalesce(Description, '') || ' ' ||
coalesce(Color, '') || ' ' || coalesce(Price, '') FROM tblCurrent ORDER BY ID; COMMIT;"
sqlite3 "$plain" "$build_sql"

now() { echo "${EPOCHREALTIME/[.,]/}"; } # microseconds, no process started

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL RUNS -- A... -- B...: prints the medians of A and B (ms) and of the ratios A/B.
compare() {
    local label=$1 n=$2
    shift 2
    [[ $1 == -- ]] && shift
    local a=() b=()
    while [[ $1 != -- ]]; do a+=("$1"); shift; done
    shift
    b=("$@")
    "${a[@]}" >/dev/null 2>&1 || true # warm-up, not counted
    "${b[@]}" >/dev/null 2>&1 || true
    local ta=() tb=() ratios=() i s m e
    for ((i = 0; i < n; i++)); do
        s=$(now); "${a[@]}" >/dev/null 2>&1 || true; m=$(now)
        "${b[@]}" >/dev/null 2>&1 || true; e=$(now)
        ta+=($((m - s))); tb+=($((e - m)))
        ratios+=("$(awk -v x=$((m - s)) -v y=$((e - m)) 'BEGIN { printf "%.4f", x / y }')")
    done
    local ma mb mr
    ma=$(printf '%s\n' "${ta[@]}" | median)
    mb=$(printf '%s\n' "${tb[@]}" | median)
    mr=$(printf '%s\n' "${ratios[@]}" | median)
    printf '%-28s ours %8.2f ms   plain %8.2f ms   ratio %5.2f\n' "$label" "$(awk -v v="$ma" 'BEGIN { print v / 1000 }')" \
        "$(awk -v v="$mb" 'BEGIN { print v / 1000 }')" "$mr"
}

echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if command -v ldd >/dev/null; then
    echo "Qt libraries the front loads: $(ldd "$tool" | grep -c 'libQt' || true)"
fi
echo "== whole process, median of $runs pairs =="
compare "start-up only (help/select 1)" "$runs" -- "$tool" help -- sqlite3 "$plain" "SELECT 1"
while IFS=$'\t' read -r label phrase; do
    quoted=${phrase//\"/\"\"}
    quoted=${quoted//\'/\'\'}
    found=$( ("$tool" search "$catalog" "$phrase" || true) | wc -l)
    expect=$(sqlite3 "$plain" "SELECT count(*) FROM plain WHERE plain MATCH '\"$quoted\"'")
    [[ $found == "$expect" ]] || echo "note: $label: ours found $found, plain $expect"
    compare "search $label ($found)" "$runs" -- "$tool" search "$catalog" "$phrase" -- \
        sqlite3 "$plain" "SELECT rowid FROM plain WHERE plain MATCH '\"$quoted\"' ORDER BY rowid"
done <"$catalog/queries.txt"
compare "rebuild" 5 -- "$tool" reindex "$catalog" -- sqlite3 "$plain" "$build_sql"

if [[ -x $bench ]]; then
    echo
    echo "== in process (search-bench), medians of 5 repetitions =="
    # No random interleaving: the CSV reporter stops when a run it meets first lacks a counter
    # ("found") that later runs have.
    "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null |
        awk -F, '
            $1 ~ /_median"?$/ {
                name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/iterations:[0-9]+/, "", name)
                t[name] = $3; unit[name] = $5; gsub(/"/, "", unit[name])
                printf "%-28s %10.1f %s\n", name, $3, unit[name]
            }
            END {
                print ""
                for (q = 0; q < 4; q++)
                    if (("Search/ours/" q) in t)
                        printf "ratio search %d ours/plain      %5.2f\n", q, t["Search/ours/" q] / t["Search/plain/" q]
                printf "ratio build ours/plain         %5.2f\n", t["Build/ours"] / t["Build/plain"]
                printf "ratio build dataset/plain      %5.2f\n", t["Build/dataset"] / t["Build/plain"]
                printf "ratio post 100000/1000         %5.2f\n", t["Post/100000"] / t["Post/1000"]
                printf "ratio reindex durable 100000/1000 %5.2f\n", t["Reindex/durable/100000"] / t["Reindex/durable/1000"]
                printf "ratio reindex batched 100000/1000 %5.2f\n", t["Reindex/batched/100000"] / t["Reindex/batched/1000"]
            }'
fi
