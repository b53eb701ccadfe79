#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
# A new build folder is made for Ninja: when most compiles come from the
# compiler cache, Make's own helper processes (a cmake for each message and
# each target's dependencies) took a third of the build. A folder made
# before keeps the generator it was made with.
generator=()
[ -f "$top/build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$top" -B "$top/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)"
