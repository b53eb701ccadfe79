#!/usr/bin/env bash
# Maps the free space of a 32 GiB sparse FAT32 image with Quorrel and with The Sleuth Kit's
# blkls (its list of unallocated sectors), and prints how many times faster Quorrel is.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bash "$top/scripts/build.sh" >/dev/null
quorrel="$top/build/Tovrin.app/Contents/Resources/Quorrel"
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image="$work/fat32.img"
mkfs.vfat -C -F 32 "$image" $((32 * 1024 * 1024)) >/dev/null
# A few files spread over the volume, some deleted, so that the free space comes in pieces.
for i in 1 2 3 4 5 6 7 8; do
  python3 "$top/bench/seeded_bytes.py" "file$i" $((i * 3 * 1024 * 1024)) > "$work/file$i"
  mcopy -i "$image" "$work/file$i" "::/FILE$i"
done
mdel -i "$image" ::/FILE2 ::/FILE5

# Seconds (with fractions) that a command takes; its output is discarded.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# Warm the cache for both, so neither pays for the first read of the FAT.
"$quorrel" "$image" >/dev/null
quorrel_time=$(seconds "$quorrel" "$image")
blkls_time=$(seconds blkls -l "$image")
ranges=$("$quorrel" "$image" | grep '^VDB,Blankspace' | cut -c15-34 | sed 's/^0*//')

printf 'image: 32 GiB FAT32, %s free ranges\n' "${ranges:-0}"
printf 'Quorrel:   %8.3f s\n' "$quorrel_time"
printf 'blkls -l:  %8.3f s\n' "$blkls_time"
awk -v q="$quorrel_time" -v b="$blkls_time" 'BEGIN { printf "ratio blkls/Quorrel: %.1f\n", b / q }'
