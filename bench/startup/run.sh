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
# Both get the same private runtime folder (the program's one-copy lock lives there). A desktop
# session keeps it in memory (/run/user/ID), so it goes to /dev/shm when there is one.
runtime=$(mktemp -d "$( [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "$work")/vellumix-bench.XXXXXX")
trap 'rm -rf "$work" "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# One whole run of the command: "wall_ms cpu_ms" (cpu = user + system, all threads).
time_once() {
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $* (exit $?)" >&2; exit 1; }
  awk '{printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000}' <<<"$t"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Warm-up: the first start writes the file type and settings; caches fill.
time_once "$work/program/vellumix-bench" >/dev/null
time_once "$bare" >/dev/null

prog_wall=() prog_cpu=() bare_wall=() bare_cpu=()
for ((i = 0; i < runs; i++)); do
  # Interleaved, so a change of machine load hits both alike.
  read -r w c < <(time_once "$work/program/vellumix-bench"); prog_wall+=("$w"); prog_cpu+=("$c")
  read -r w c < <(time_once "$bare"); bare_wall+=("$w"); bare_cpu+=("$c")
done
pw=$(printf '%s\n' "${prog_wall[@]}" | median); pc=$(printf '%s\n' "${prog_cpu[@]}" | median)
bw=$(printf '%s\n' "${bare_wall[@]}" | median); bc=$(printf '%s\n' "${bare_cpu[@]}" | median)
ratio=$(awk -v p="$pw" -v r="$bw" 'BEGIN {printf "%.2f", p / r}')
cpu_ratio=$(awk -v p="$pc" -v r="$bc" 'BEGIN {printf "%.2f", p / r}')
echo "platform: $QT_QPA_PLATFORM, runs: $runs, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vellumix start-up  wall median ${pw} ms, cpu median ${pc} ms   wall: $(printf '%s ' "${prog_wall[@]}")"
echo "bare Qt window     wall median ${bw} ms, cpu median ${bc} ms   wall: $(printf '%s ' "${bare_wall[@]}")"
echo "ratio: wall $ratio, cpu $cpu_ratio (target <= 1.5)"
awk -v r="$ratio" 'BEGIN {exit !(r <= 1.5)}'
