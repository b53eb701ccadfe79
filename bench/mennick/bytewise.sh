#!/usr/bin/env bash
# Mennick's byte-by-byte scan against foremost's full scan (every byte, no
# -q) on one image of random filler holding samples of every format at odd
# byte offsets, then the deleted files of Debian's vfat forensics sample
# recovered by Quorrel and Mennick against PhotoRec on the volume's free space.
# Prints speeds, exact finds and the ratios.
#
#   bash bench/mennick/bytewise.sh [IMAGE_MIB] [VARIANTS]     (default 2048 MiB, 4 of each format)
#
# The image is read once before the runs, so every tool meets a warm cache.
set -euo pipefail
size_mib=${1:-2048}
variants=${2:-4}
source "$(dirname "$0")/prologue.sh" bytewise foremost foremost
echo "bench: building $variants samples of each format and a $size_mib MiB image in $work"
python3 "$top/tests/fixtures/mennick/make_samples.py" "$resources/MennickTypes" "$work/samples" --variants "$variants" --seed 5
python3 "$top/bench/mennick/place_odd.py" "$work/samples" "$work/odd.img" $((size_mib * 1024 * 1024))
image="$work/odd.img"
cat "$image" > /dev/null

seconds() {  # NAME COMMAND...: wall seconds into $work/NAME.time, output into $work/NAME.out
  local name=$1; shift
  /usr/bin/time -f "%e" -o "$work/$name.time" "$@" > "$work/$name.out" 2>&1 || true
}
scan() {  # MASK: one scan-mode run over the whole image
  printf -- '-v -o 0 -b 512 -x %s -e disk -a %s//\n-d %s//\nq\n' "$1" "$resources/MennickTypes" "$image" |
    "$resources/Mennick"
}
export -f scan; export resources image

seconds bytewise bash -c "scan 111111"
seconds sectorwise bash -c "scan 11111"
seconds foremost foremost -Q -i "$image" -o "$work/foremost_out"

python3 - "$image.tsv" "$work" "$size_mib" <<'PY'
import sys
tsv, work, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
placed = {tuple(l.split("\t")[:3]) for l in open(tsv)}
def time(name): return float(open("%s/%s.time" % (work, name)).read().split()[0])
def exact(name):
    hits = other = 0
    for line in open("%s/%s.out" % (work, name)):
        f = line.strip().split(",")
        if len(f) > 6 and f[2] == "filefound":
            if (f[1], f[3], f[5]) in placed: hits += 1
            else: other += 1
    return hits, other
gib = mib / 1024
for name in ("bytewise", "sectorwise"):
    hits, other = exact(name)
    print("Mennick %-10s %6.2f s  %5.2f GB/s  exact %d of %d, other finds %d" % (
        name, time(name), mib * 1048576 / time(name) / 1e9, hits, len(placed), other))
print("foremost full scan  %6.2f s  %5.2f GB/s" % (time("foremost"), mib * 1048576 / time("foremost") / 1e9))
print("ratio: foremost time / Mennick byte-by-byte time = %.1f" % (time("foremost") / time("bytewise")))
PY

echo "bench: deleted files of the vfat forensics sample, recovered byte-exact"
python3 "$top/bench/mennick/vfat_recovery.py" --bundle "$resources" --photorec
