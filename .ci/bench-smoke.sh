#!/usr/bin/env bash
# Builds the benchmarks and runs each of them for a moment, so that they
# cannot rot.  Times are not judged here; bench/compare does that.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench
cmake --build --preset bench
./build/bench/bench/vel_bench --benchmark_min_time=0.01
for case in $(./build/bench/bench/vel_icount --list | cut -f1); do
  ./build/bench/bench/vel_icount "$case" >/dev/null
done
echo "bench smoke: every benchmark and instruction-count case ran"
