#!/usr/bin/env bash
# The start command (scripts/start.sh) as a user meets it:
#   first start builds N steps   what a first start on a fresh clone builds:
#                                the commands of the program's own targets
#                                (tovrin_program); the test command's whole
#                                build beside it
#   second start N s             from the start command to the program's
#                                first window (its password window; as root,
#                                who is asked no password, its main window),
#                                with nothing changed since the last start;
#                                the median of RUNS starts
# Goal: the second start within 3 s. Each program started is ended again.
# Needs Xvfb, xdotool and a build folder made for Ninja (as scripts/build.sh makes it).
#
#   bash bench/start/run.sh [RUNS]     (default 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
for tool in Xvfb xdotool ninja bc; do
  command -v "$tool" >/dev/null || { echo "start bench: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/var/tmp}/start-bench.XXXXXX")
server=
program=
cleanup() {
  [ -n "$program" ] && kill -KILL "$program" 2>/dev/null || true
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Whatever the tree needs, built before the clock runs: the starts measured
# find nothing changed.
bash "$top/scripts/build.sh" tovrin_program >/dev/null

# The steps of a first start: every command the target needs from nothing.
steps() { ninja -C "$top/build" -t commands "$@" | wc -l; }
echo "first start builds $(steps tovrin_program) steps (the test command's build: $(steps) steps)"

# A screen of the bench's own, and a home of its own for the program's files.
# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "start bench: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$(cat "$work/display") HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

times=()
for run in $(seq 1 "$runs"); do
  start=$(date +%s.%N)
  bash "$top/scripts/start.sh" >"$work/start-$run.log" 2>&1 &
  program=$!  # start.sh execs the program in its place
  shown=
  for _ in $(seq 1 1200); do
    if xdotool search --onlyvisible --name '^(Authenticate|Tovrin 7)$' >/dev/null 2>&1; then
      shown=$(date +%s.%N)
      break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.02
  done
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  if [ -z "$shown" ]; then
    echo "start bench: start $run showed no window" >&2
    cat "$work/start-$run.log" >&2
    exit 1
  fi
  times+=("$(echo "$shown - $start" | bc -l)")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
printf 'second start %.2f s (each: %s)\n' "$median" "$(printf '%.2f ' "${times[@]}")"
