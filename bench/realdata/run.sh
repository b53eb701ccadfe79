#!/usr/bin/env bash
# Recovery of real files against PhotoRec: a FAT32 volume built from files
# already on this machine, with deleted and fragmented files (free-space
# recovery: Quorrel's free ranges and Mennick's write mode, one run per
# range, against PhotoRec's free-space search; then the whole volume), then Debian's
# forensics-samples images (whole space). Prints, per tool, the deleted
# files recovered exact, partial (whole but padded), missed, the false
# finds, the fragmented files recovered exact, time and peak memory.
#
#   bash bench/realdata/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bash "$top/scripts/build.sh" >/dev/null
for tool in photorec fls icat mcopy mkfs.vfat convert sox flac oggenc sqlite3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (see scripts/packages/mennick.txt)"; exit 1; }
done
work=$(mktemp -d /tmp/realdata-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "bench: building the FAT32 volume in $work"
python3 "$top/bench/realdata/make_image.py" "$work"
python3 -B "$top/bench/realdata/compare.py" --bundle "$top/build/Tovrin.app/Contents/Resources" --work "$work"
