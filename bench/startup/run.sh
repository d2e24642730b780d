#!/usr/bin/env bash
# Start-up benchmark: whole-process time of the program's start (everything but the fixed one-second
# splash pause: VELLUMIX_BENCH_STARTUP=1 skips it, answers no question and ends right after the
# start-up service action) against a bare Qt window (bench-bare-window), on the same machine.
# Usage: bench/startup/run.sh [BUILD_DIR] [RUNS]   Target: median ratio <= 1.5.
set -euo pipefail
build=${1:-build}
runs=${2:-20}
program="$build/program/vellumix"
bare="$build/bench/startup/bench-bare-window"
for f in "$program" "$bare"; do
  [ -x "$f" ] || { echo "missing $f: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/WorkSpace" "$work/program/GlobalOrders"
cp "$program" "$work/program/vellumix-bench"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" VELLUMIX_BENCH_STARTUP=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Milliseconds of one whole run of the command.
time_once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Warm-up: the first start writes the file type and settings; caches fill.
time_once "$work/program/vellumix-bench" >/dev/null
time_once "$bare" >/dev/null

prog_times=() bare_times=()
for ((i = 0; i < runs; i++)); do
  # Interleaved, so a change of machine load hits both alike.
  prog_times+=("$(time_once "$work/program/vellumix-bench")")
  bare_times+=("$(time_once "$bare")")
done
prog=$(printf '%s\n' "${prog_times[@]}" | median)
ref=$(printf '%s\n' "${bare_times[@]}" | median)
ratio=$(awk -v p="$prog" -v r="$ref" 'BEGIN {printf "%.2f", p / r}')
echo "platform: $QT_QPA_PLATFORM, runs: $runs"
echo "vellumix start-up (median): ${prog} ms   [$(printf '%s ' "${prog_times[@]}")]"
echo "bare Qt window    (median): ${ref} ms   [$(printf '%s ' "${bare_times[@]}")]"
echo "ratio: $ratio (target <= 1.5)"
awk -v r="$ratio" 'BEGIN {exit !(r <= 1.5)}'
