#!/usr/bin/env bash
# The program's runs beside the tools' own work, each as one ratio measured in
# one run on images this script builds:
#   explore-scan ratio R   the explore window's scan of a device with 230,000
#                          finds over the scanner alone on it (goal: at most 1.15)
#   save-results ratio R   saving those results to an archive over a rescan
#                          (goal: at most 0.25); the archive's import time is
#                          printed beside it
#   preview N s            the explore window's preview of a found 3 MB picture,
#                          from the click on its row to the picture in the
#                          previewer's window, the median of ROUNDS+2 clicks
#                          (goal: at most 0.3 s)
#   recover-ranges ratio R the Recover run of the quick-recovery window over a
#                          FAT32 volume of 512 MiB whose 5,120 deleted pictures
#                          lie in about 2,050 free ranges, over the block-map
#                          tool and the scanner alone, given the same lines and
#                          launched as the window launches them (goal: at most 1.0)
#
#   bash bench/runs/run.sh [ROUNDS]     (as root: loop devices and the real sudo; default 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-3}
[ "$(id -u)" = 0 ] || { echo "bench: run as root (loop devices and the real sudo)"; exit 1; }

bash "$top/scripts/build.sh" >/dev/null
cmake --build "$top/build" --target explore_runs_bench explore_preview_bench recover_run_bench >/dev/null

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

# The explore window's preview of a picture: a click on its row until the
# previewer shows it.
explore_preview() {
  local loop
  QT_QPA_PLATFORM=offscreen "$top/build/bench/exploreruns/explore_preview_bench" --make-image \
    "$work/preview.img" >/dev/null
  loop=$(losetup -f --show -r "$work/preview.img")
  loops+=("$loop")
  QT_QPA_PLATFORM=offscreen "$top/build/bench/exploreruns/explore_preview_bench" \
    "${loop#/dev/}" $((rounds + 2)) 2>/dev/null
}

# The quick-recovery window's Recover run beside Quorrel and Mennick alone,
# given the lines the window gives them: launched as the window launches
# them (sudo, nice), and, for the record, straight from this shell. Each is
# the best of the rounds, taken in turn on the same cached device.
recover_ranges() {
  local resources="$top/build/Tovrin.app/Contents/Resources"
  local deleted loop size round seconds files ranges
  local best_program="" best_tools="" best_bare=""
  deleted=$(python3 "$top/bench/recoverruns/make_recover_image.py" "$work/recover.img")
  loop=$(losetup -f --show -r "$work/recover.img")
  loops+=("$loop")
  size=$(blockdev --getsize64 "$loop")
  # An empty output folder, and the removal of the last round's files
  # written out before the next round is timed.
  recover_fresh_out() {
    rm -rf "$work/out"; mkdir "$work/out"
    sync
    cat "$loop" >/dev/null
  }
  # Seconds of Quorrel and Mennick over the device, each started by "$@".
  recover_tools_alone() {
    local t0 t1
    recover_fresh_out
    t0=$(date +%s.%N)
    "$@" "$resources/Quorrel" "$loop" >"$work/map"
    awk -v device="$loop" -v size="$size" -v tools="$resources" -v out="$work/out" \
      -f "$top/bench/recoverruns/range_lines.awk" "$work/map" | "$@" "$resources/Mennick" >"$work/tools.log"
    t1=$(date +%s.%N)
    files=$(find "$work/out" -type f | wc -l)
    [ "$files" -ge "$deleted" ] || { echo "bench: the tools alone wrote $files files of $deleted" >&2; exit 1; }
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
  }
  recover_least() { awk -v t="$1" -v best="$2" 'BEGIN { print (best == "" || t < best) ? t : best }'; }
  for ((round = 0; round < rounds; round++)); do
    recover_tools_alone sudo nice -n -10 >"$work/seconds"
    best_tools=$(recover_least "$(cat "$work/seconds")" "$best_tools")
    recover_tools_alone env >"$work/seconds"
    best_bare=$(recover_least "$(cat "$work/seconds")" "$best_bare")
    recover_fresh_out
    read -r seconds files < <(QT_QPA_PLATFORM=offscreen \
      "$top/build/bench/recoverruns/recover_run_bench" "$loop" "$work/out" 2>"$work/program.log")
    [ "${files:-0}" -ge "$deleted" ] || { echo "bench: the program wrote ${files:-no} files of $deleted" >&2; cat "$work/program.log" >&2; exit 1; }
    best_program=$(recover_least "$seconds" "$best_program")
  done
  ranges=$(grep '^VDB,Blankspace' "$work/map" | cut -c15-34)
  awk -v p="$best_program" -v t="$best_tools" -v b="$best_bare" -v n="$deleted" -v r="$ranges" \
    -v rounds="$rounds" 'BEGIN {
    printf "Recover, %d deleted pictures in %d free ranges, best of %d:\n", n, r, rounds
    printf "  the program %.2f s; the tools alone %.2f s through sudo and nice, %.2f s started here\n", p, t, b
    printf "  over the tools started here: %.2f\n", p / b
    printf "recover-ranges ratio %.2f\n", p / t
  }'
}

explore_runs
explore_preview
recover_ranges
