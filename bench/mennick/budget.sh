#!/usr/bin/env bash
# What split searches cost at their worst: a volume whose JPEGs and ZIPs
# all lie in 5 to 9 pieces (scatter.py), written out by Mennick in write
# mode over the whole image, with the searches on and with them off
# (MENNICK_NO_SPLIT_SEARCHES). The run with searches must take at most
# twice the time of the run without, and its peak memory must stay under
# 256 MiB. Prints both runs' time, peak memory and files written whole.
#
#   bash bench/mennick/budget.sh [IMAGE_MIB]     (default 3072 MiB)
#
# The image is read once before the runs, so both meet a warm cache.
set -euo pipefail
size_mib=${1:-3072}
source "$(dirname "$0")/prologue.sh" budget ffmpeg ffmpeg
echo "bench: building a $size_mib MiB volume of scattered JPEGs and ZIPs in $work"
python3 "$top/bench/mennick/scatter.py" "$work" "$size_mib"
image="$work/scattered.img"
cat "$image" > /dev/null

write() {  # NAME [ENV...]: one write run over the whole image into $work/NAME
  local name=$1; shift
  mkdir "$work/$name"
  printf -- '-1 -o 0 -b 512 -x 11111 -e disk -a %s// -p %s//\n-d %s//\nq\n' \
    "$resources/MennickTypes" "$work/$name" "$image" |
    env "$@" /usr/bin/time -f "%e %M" -o "$work/$name.time" "$resources/Mennick" > "$work/$name.out"
}
write searches
write plain MENNICK_NO_SPLIT_SEARCHES=1

python3 - "$work" <<'PY'
import hashlib, os, sys
work = sys.argv[1]
placed = {}
for line in open(os.path.join(work, "files.tsv")):
    digest, kind, _ = line.split("\t")
    placed[digest] = kind
def run(name):
    seconds, kib = open(os.path.join(work, name + ".time")).read().split()
    whole = {"JPEG": 0, "ZIP": 0}
    for folder, _, names in os.walk(os.path.join(work, name)):
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                kind = placed.get(hashlib.sha256(f.read()).hexdigest())
            if kind: whole[kind] += 1
    return float(seconds), int(kib) / 1024, whole
total = {k: list(placed.values()).count(k) for k in ("JPEG", "ZIP")}
on, off = run("searches"), run("plain")
for label, (seconds, mib, whole) in (("split searches on ", on), ("split searches off", off)):
    print("%s %7.2f s  peak %6.1f MiB  whole JPEGs %d of %d, ZIPs %d of %d" % (
        label, seconds, mib, whole["JPEG"], total["JPEG"], whole["ZIP"], total["ZIP"]))
ratio = on[0] / off[0]
print("time with searches / without = %.2f (goal: at most 2), peak memory %.1f MiB (goal: under 256)" % (
    ratio, on[1]))
PY
