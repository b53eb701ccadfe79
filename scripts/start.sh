#!/usr/bin/env bash
# Builds the program and its tools (no tests) and starts it. Without a
# display it runs under Xvfb (a virtual screen), and says so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh" tovrin_program
program="$top/build/Tovrin.app/Contents/MacOS/Tovrin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start: no display found; running Tovrin under Xvfb (a virtual screen)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program"
fi
exec "$program"
