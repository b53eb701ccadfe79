#!/usr/bin/env bash
# The program's runs beside the tools' own work, each as one ratio measured in
# one run on images this script builds:
#   explore-scan ratio R   the explore window's scan of a device with 230,000
#                          finds over the scanner alone on it (goal: at most 1.2)
#   save-results ratio R   saving those results to an archive over a rescan
#                          (goal: at most 0.25); the archive's import time is
#                          printed beside it
#
#   bash bench/runs/run.sh [ROUNDS]     (as root: loop devices and the real sudo; default 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-3}
[ "$(id -u)" = 0 ] || { echo "bench: run as root (loop devices and the real sudo)"; exit 1; }

bash "$top/scripts/build.sh" >/dev/null
cmake --build "$top/build" --target explore_runs_bench >/dev/null

work=$(mktemp -d "${TMPDIR:-/var/tmp}/runs-bench.XXXXXX")
loops=()
cleanup() {
  for loop in "${loops[@]}"; do losetup -d "$loop" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The explore window: its scan, and the save and import of its results.
explore_runs() {
  python3 "$top/bench/exploreruns/finds_image.py" "$work/finds.img" 230000
  local loop
  loop=$(losetup -f --show -r "$work/finds.img")
  loops+=("$loop")
  cat "$work/finds.img" >/dev/null
  QT_QPA_PLATFORM=offscreen "$top/build/bench/exploreruns/explore_runs_bench" \
    "${loop#/dev/}" "$work" "$rounds"
}

explore_runs
