#!/usr/bin/env bash
# How long the caller waits for one program start in a small process and in
# one holding MIB mebibytes of written memory, plain and under AddressSanitizer
# (the tests' build of the program). Goal: large/small near 1, a start's cost
# does not grow with the process.
#
#   bash bench/processstart/run.sh [MIB] [STARTS]        (default 1024, 40)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bash "$top/scripts/build.sh" >/dev/null
cmake --build "$top/build" --target process_start_bench process_start_bench_asan -j4 >/dev/null
for variant in process_start_bench process_start_bench_asan; do
  echo "== $variant"
  "$top/build/bench/processstart/$variant" "${1:-1024}" "${2:-40}"
done
