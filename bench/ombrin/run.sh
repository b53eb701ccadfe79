#!/usr/bin/env bash
# Copies ranges totalling 1 GiB out of a disk image with Ombrin, the way the
# explore window drives it, and with one dd per range reading and writing the
# same ranges; prints both times and their ratio, after checking that both
# wrote the same bytes.
#
#   bash bench/ombrin/run.sh [IMAGE_MIB]     (default 1536; at least 1100)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
image_mib=${1:-1536}
[ "$image_mib" -ge 1100 ] || { echo "the image must hold at least 1100 MiB" >&2; exit 2; }

bash "$top/scripts/build.sh" >/dev/null
ombrin="$top/build/Tovrin.app/Contents/Resources/Ombrin"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/ombrin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
image="$work/image.img"
echo "writing a ${image_mib} MiB image of random bytes"
python3 "$top/bench/seeded_bytes.py" image "$((image_mib * 1048576))" >"$image"

# Found files: ascending, sector-aligned starts with gaps between them, sizes
# from 16 KiB to about 6 MiB, together exactly 1 GiB.
awk -v image="$((image_mib * 1048576))" -f "$top/bench/ombrin/ranges.awk" >"$work/ranges"
count=$(wc -l <"$work/ranges")

# The answers the explore window gives: set the source, then one range per file.
{
  printf '1\n%s\n512\n' "$image"
  n=0
  while read -r start length; do
    n=$((n + 1))
    printf '2\n%s/ombrin/File%d\n%d,%d\n' "$work" "$n" "$start" "$length"
  done <"$work/ranges"
  printf '0\n'
} >"$work/answers"

now() { date +%s.%N; }
# Both copiers read the image from the page cache: it is read in full before each run.
warm() { cat "$image" >/dev/null; }

mkdir "$work/ombrin" "$work/dd"
warm
t0=$(now)
"$ombrin" <"$work/answers" >"$work/ombrin.log"
sync "$work"/ombrin/*
t1=$(now)

warm
t2=$(now)
n=0
while read -r start length; do
  n=$((n + 1))
  dd if="$image" of="$work/dd/File$n" bs=1M iflag=skip_bytes,count_bytes \
     skip="$start" count="$length" status=none
done <"$work/ranges"
sync "$work"/dd/*
t3=$(now)

if grep -q '^#,6$\|^!,\|^#,5,-1,' "$work/ombrin.log"; then
  echo "Ombrin reported a failure:" >&2
  grep '^#,6$\|^!,\|^#,5,-1,' "$work/ombrin.log" | head >&2
  exit 1
fi
n=0
while read -r _; do
  n=$((n + 1))
  cmp -s "$work/ombrin/File$n" "$work/dd/File$n" || { echo "File$n differs between Ombrin and dd" >&2; exit 1; }
done <"$work/ranges"

awk -v files="$count" -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" 'BEGIN {
  ombrin = b - a; dd = d - c
  printf "%d ranges, 1024 MiB in all, image read from the page cache, outputs synced\n", files
  printf "Ombrin: %.2f s (%.0f MiB/s)\n", ombrin, 1024 / ombrin
  printf "dd:     %.2f s (%.0f MiB/s), one dd bs=1M per range\n", dd, 1024 / dd
  printf "ratio Ombrin/dd: %.2f (below 1: Ombrin is faster)\n", ombrin / dd
}'
