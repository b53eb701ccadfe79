#!/usr/bin/env bash
# Imports a result archive of 100,000 found files saved in ascending and in
# descending order of their starts, as the explore window's import reads and
# stores them, and prints both times and their ratio.
#
#   bash bench/archiveimport/run.sh [FILES]     (default 100000)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
files=${1:-100000}

bash "$top/scripts/setup.sh" >/dev/null
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target archive_import_bench -j"$(nproc)" >/dev/null

work=$(mktemp -d "${TMPDIR:-/var/tmp}/archive-import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$top/build/bench/archiveimport/archive_import_bench" "$work" "$files"
