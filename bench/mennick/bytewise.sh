#!/usr/bin/env bash
# Mennick's byte-by-byte scan against its own sector-step scan on an image of
# random data, and against foremost's full scan (every byte, no -q) on one of
# random filler holding samples of every format at odd byte offsets; then the
# deleted files of Debian's vfat forensics sample recovered by Quorrel and
# Mennick against PhotoRec on the volume's free space. Prints speeds, exact
# finds, the byte-by-byte rate over the sector-step rate on each image, the
# scanner's start, and the ratio to foremost.
#
#   bash bench/mennick/bytewise.sh [IMAGE_MIB] [VARIANTS]     (default 2048 MiB, 4 of each format)
#
# Each image is read once before its runs, so every tool meets a warm cache.
# Each Mennick scan runs three times, alternating with the other step, and
# its best time counts: on a shared machine the other load only ever slows a
# run down. The start is a run over the random image's first sector, best of
# five, started as the program starts the scanner: from a shell already
# running, through sudo and nice, its answers waiting, and timed inside that
# shell (so no shell's own start is counted). Run it as root, as the
# program's tools run.
set -euo pipefail
size_mib=${1:-2048}
variants=${2:-4}
[ "$(id -u)" = 0 ] || { echo "bench: run as root (the scanner's start is timed through sudo)"; exit 1; }
source "$(dirname "$0")/prologue.sh" bytewise foremost foremost
echo "bench: building $variants samples of each format and two $size_mib MiB images in $work"
python3 "$top/tests/fixtures/mennick/make_samples.py" "$resources/MennickTypes" "$work/samples" --variants "$variants" --seed 5
python3 "$top/bench/mennick/place_odd.py" "$work/samples" "$work/odd.img" $((size_mib * 1024 * 1024))
python3 "$top/bench/seeded_bytes.py" random $((size_mib * 1024 * 1024)) > "$work/random.img"

seconds() {  # NAME COMMAND...: wall seconds into $work/NAME.time, output into $work/NAME.out
  local name=$1; shift
  /usr/bin/time -f "%e" -o "$work/$name.time" "$@" > "$work/$name.out" 2>&1 || true
}
answers() {  # MASK IMAGE [LENGTH]: the answers of one scan-mode run over the image, or its first LENGTH bytes
  printf -- '-v -o 0 %s-b 512 -x %s -e disk -a %s//\n-d %s//\nq\n' "${3:+-l $3 }" "$1" \
    "$resources/MennickTypes" "$2"
}
scan() {  # MASK IMAGE: one scan-mode run over the image
  answers "$1" "$2" | "$resources/Mennick"
}
export -f answers scan; export resources
started() {  # NAME MASK: seconds of a run over the random image's first sector, started as the program starts it
  answers "$2" "$work/random.img" 512 > "$work/$1.answers"
  local began=$EPOCHREALTIME ended
  sudo -p Password: nice -n -10 "$resources/Mennick" < "$work/$1.answers" > "$work/$1.out" 2>&1 || true
  ended=$EPOCHREALTIME
  awk -v began="$began" -v ended="$ended" 'BEGIN { printf "%.6f\n", ended - began }' > "$work/$1.time"
}

for image in random odd; do
  cat "$work/$image.img" > /dev/null
  for round in 1 2 3; do
    seconds "bytewise-$image.$round" bash -c "scan 111111 $work/$image.img"
    seconds "sectorwise-$image.$round" bash -c "scan 11111 $work/$image.img"
  done
done
for round in 1 2 3 4 5; do
  started "start-bytewise.$round" 111111
  started "start-sectorwise.$round" 11111
done
image="$work/odd.img"
seconds foremost foremost -Q -i "$image" -o "$work/foremost_out"

python3 - "$image.tsv" "$work" "$size_mib" <<'PY'
import sys
tsv, work, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
placed = {tuple(l.split("\t")[:3]) for l in open(tsv)}
def time(name): return float(open("%s/%s.time" % (work, name)).read().split()[0])
def best(name, rounds): return min(time("%s.%d" % (name, r)) for r in range(1, rounds + 1))
def exact(name):
    hits = other = 0
    for line in open("%s/%s-odd.1.out" % (work, name)):
        f = line.strip().split(",")
        if len(f) > 6 and f[2] == "filefound":
            if (f[1], f[3], f[5]) in placed: hits += 1
            else: other += 1
    return hits, other
def rate(name): return mib * 1048576 / best(name, 3) / 1e9
for image, what in (("random", "random data"), ("odd", "samples at odd offsets")):
    print("%s MiB of %s:" % (mib, what))
    for step in ("bytewise", "sectorwise"):
        name = "%s-%s" % (step, image)
        finds = ""
        if image == "odd":
            hits, other = exact(step)
            finds = "  exact %d of %d, other finds %d" % (hits, len(placed), other)
        print("  Mennick %-10s %6.2f s  %5.2f GB/s%s" % (step, best(name, 3), rate(name), finds))
    print("  ratio: byte-by-byte rate / sector-step rate = %.2f%s" % (
        rate("bytewise-" + image) / rate("sectorwise-" + image),
        " (goal: at least 0.5)" if image == "random" else ""))
print("foremost full scan  %6.2f s  %5.2f GB/s" % (time("foremost"), mib * 1048576 / time("foremost") / 1e9))
for step in ("bytewise", "sectorwise"):
    for r in range(1, 6):
        if "Finished" not in open("%s/start-%s.%d.out" % (work, step, r)).read():
            sys.exit("bench: a start run of the scanner did not finish (see start-%s.%d.out)" % (step, r))
start, sector_start = best("start-bytewise", 5), best("start-sectorwise", 5)
print("scanner start, a byte-by-byte run over one sector started as the program starts it "
      "(sudo, nice): %.3f s (goal: under 0.1 s; the same sector-step run %.3f s)" % (start, sector_start))
print("ratio: foremost time / Mennick byte-by-byte time = %.1f" % (time("foremost") / best("bytewise-odd", 3)))
PY

echo "bench: deleted files of the vfat forensics sample, recovered byte-exact"
python3 "$top/bench/mennick/vfat_recovery.py" --bundle "$resources" --photorec
