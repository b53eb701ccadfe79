#!/usr/bin/env bash
# Builds everything (the program, its tools and every test program) and runs
# every test; exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
cd "$top/build"
# One suite more than processors: the end-to-end suite spends most of its
# time waiting on the program's windows, and the processors work meanwhile.
ctest --output-on-failure -j"$(($(nproc) + 1))" "$@"
