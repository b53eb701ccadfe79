#!/usr/bin/env bash
# The program's start with 16 disk images attached (small FAT volumes on
# read-only loop devices), then the program at rest. Prints the time from the
# program's start to its main window and to its device lists holding every
# image, the processes it started on the way, then its share of one CPU, its
# repaints and the processes it started over REST seconds at rest:
#   main window N s
#   device list N s
#   device list after the main window N s
#   process starts N          (then each program started, with its count;
#                              the sign-in alone starts 7: the administrator
#                              shell bash, its sudo true, sudo ls and two
#                              sudo -k, and true and ls under them)
#   cpu at rest N %
#   repaints at rest N
#   process starts at rest N
# The times come from an untraced run; the process starts from a second run
# whose execve calls are traced.
# Goal: the device list at most 1 s after the main window, no process
# started for a device query, and nothing at rest. The images, their loop
# devices and every process the program left are removed however the run
# ends; a program that does not list every image within LIMIT seconds is
# stopped and the run fails.
# Needs root (losetup), strace, Xvfb (xvfb-run) and dosfstools and mtools.
#
#   bash bench/startup/run.sh [IMAGES] [REST] [LIMIT]     (default 16, 30, 120)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
images=${1:-16}
rest=${2:-30}
limit=${3:-120}
if [ "$(id -u)" != 0 ]; then
  echo "startup bench: attaching images needs root" >&2
  exit 1
fi

bash "$top/scripts/build.sh" >/dev/null
cmake --build "$top/build" --target startup_bench -j4 >/dev/null

work=$(mktemp -d "${TMPDIR:-/var/tmp}/startup-bench.XXXXXX")
loops=()
cleanup() {
  # Whatever the program started and left running: the processes with this
  # run's home folder, and those the trace saw; then the loop devices and
  # the images.
  local pids=()
  for environ in /proc/[0-9]*/environ; do
    tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "HOME=$work/home" &&
      pids+=("$(basename "$(dirname "$environ")")")
  done
  [ -f "$work/starts.log" ] && pids+=($(awk '{print $1}' "$work/starts.log" | sort -un))
  for pid in "${pids[@]}"; do
    [ "$pid" != $$ ] && kill -KILL "$pid" 2>/dev/null || true
  done
  for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

disks=()
for i in $(seq 1 "$images"); do
  image="$work/card $i.img"
  bash "$top/tests/fixtures/make_fat_image.sh" fat12 "$image" >/dev/null
  loop=$(losetup -r -f --show "$image")
  loops+=("$loop")
  disks+=("disk$(cat "/sys/block/${loop#/dev/}/diskseq")")
done

# The program's preferences and logs go to folders of this run.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
# Runs the program with REST seconds at rest into FILE (with "trace", only
# its starts of programs are traced, with a seccomp filter, into starts.log);
# fails when it does not list every image within the limit.
run_program() {
  local out=$1 rest_seconds=$2 trace=${3:-}
  local tracer=()
  [ -n "$trace" ] && tracer=(strace -f --seccomp-bpf -qq -ttt -e trace=execve -o "$work/starts.log")
  timeout -k 5 $((limit + rest_seconds + 10)) xvfb-run -a -s "-screen 0 1280x1024x24" \
    "${tracer[@]}" "$top/build/bench/startup/startup_bench" "$rest_seconds" "${disks[@]}" \
    >"$out" 2>"$work/errors.txt" &
  local program=$!
  for _ in $(seq 1 $((limit * 10))); do
    grep -q '^listed at' "$out" && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^listed at' "$out"; then
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" || true
    grep -v '^listed at' "$out" || true
    echo "startup bench: the device lists did not hold all $images images within $limit s" >&2
    echo "  (a device whose reads hang, such as another run's failing disk, holds up every probe):" >&2
    losetup -l -O NAME,BACK-FILE | sed 's/^/  /' >&2
    exit 1
  fi
  wait "$program"
}

# The times untraced (tracing slows every thread the program starts), then
# the process starts in a second, traced run.
run_program "$work/out.txt" "$rest"
grep -v -e '^listed at' -e '^at rest from' "$work/out.txt"
run_program "$work/traced.txt" "$rest" trace

# Process starts: every execve after the program's own (a failed one is a
# search along PATH, not a start).
starts() {
  awk -v from="$1" -v to="$2" '/execve\(/ && !/= -1 / && $2 >= from && $2 < to' "$work/starts.log"
}
listed=$(awk '/^listed at/ {print $3}' "$work/traced.txt")
echo "process starts $(($(starts 0 "$listed" | wc -l) - 1))"
starts 0 "$listed" | sed 1d | sed -E 's/.*execve\("([^"]*)".*/  \1/' | sort | uniq -c | sort -rn
rest_from=$(awk '/^at rest from/ {print $4}' "$work/traced.txt")
rest_to=$(awk '/^at rest from/ {print $6}' "$work/traced.txt")
echo "process starts at rest $(starts "$rest_from" "$rest_to" | wc -l)"
