#!/usr/bin/env bash
# Runs the grid benchmarks and compares them with their references: building and painting the
# grid over 100,000 rows against reading them from SQLite (target: within 1.5 times), grouping
# them against the same read (target: below it). Usage: bench/grid/run.sh [build folder]
set -euo pipefail
build=${1:-build}
out=$(QT_QPA_PLATFORM=offscreen "$build/bench/grid/bench_grid" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null)
echo "$out"
ms() { echo "$out" | grep "^\"$1" | cut -d, -f3; }
read_ms=$(ms BM_SqliteReadIntoMemory)
grid_ms=$(ms BM_GridBuildAndPaintFirstScreen)
group_ms=$(ms BM_GroupRows)
awk -v r="$read_ms" -v g="$grid_ms" -v p="$group_ms" 'BEGIN {
  printf "build+paint / read = %.3f (target <= 1.5)\n", g / r
  printf "group / read       = %.3f (target < 1)\n", p / r
  exit !((g / r) <= 1.5 && (p / r) < 1)
}'
