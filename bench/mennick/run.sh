#!/usr/bin/env bash
# Mennick against PhotoRec and foremost on one image of random filler with
# known files of every format at sector-aligned offsets. Prints, for
# each tool, the placed files recovered byte-exact, the other files it wrote,
# its time and its peak memory, then Mennick's figures as ratios.
#
#   bash bench/mennick/run.sh [IMAGE_MIB] [VARIANTS]     (default 2048 MiB, 15 of each format)
#
# The image is read once before the runs, so every tool meets a warm cache.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
size_mib=${1:-2048}
variants=${2:-15}
bash "$top/scripts/build.sh" >/dev/null
for tool in photorec foremost; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (Debian packages testdisk, foremost)"; exit 1; }
done
mennick="$top/build/Tovrin.app/Contents/Resources/Mennick"
types="$top/build/Tovrin.app/Contents/Resources/MennickTypes"
work=$(mktemp -d /tmp/mennick-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "bench: building $variants samples of each format and a $size_mib MiB image in $work"
python3 "$top/tests/fixtures/mennick/make_samples.py" "$types" "$work/samples" --variants "$variants" --seed 3
python3 "$top/tests/fixtures/mennick/make_images.py" "$work/samples" "$work" --size $((size_mib * 1024 * 1024)) --no-fat
image="$work/raw.img"
placed=$(wc -l < "$image.tsv")
cat "$image" > /dev/null

# measure NAME COMMAND...: seconds and peak KiB into $work/NAME.time
measure() {
  local name=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" > "$work/$name.out" 2>&1 || true
}

mennick_run() {  # MODE-LINE: one run of the scanner over the whole image, its walks' account on
  printf '%s\n-d %s//\nq\n' "$1" "$image" | MENNICK_WALK_ACCOUNT=1 "$mennick"
}
export -f mennick_run; export mennick image

measure mennick_scan bash -c "mennick_run '-v -o 0 -b 512 -x 11111 -e disk -a $types//'"
mkdir "$work/mennick_out"
measure mennick_write bash -c "mennick_run '-1 -o 0 -b 512 -x 11111 -e disk -a $types// -p $work/mennick_out///'"
(cd "$work" && measure photorec photorec /log /d "$work/photorec_out" /cmd "$image" \
  partition_none,blocksize,512,options,paranoid,fileopt,everything,enable,wholespace,search)
measure foremost foremost -Q -q -i "$image" -o "$work/foremost_out"

# exact finds of the scan mode: found-file lines whose start, length and format match a placed file
scan_exact=$(python3 - "$image.tsv" "$work/mennick_scan.out" <<'PY'
import sys
placed = set()
for line in open(sys.argv[1]):
    start, length, fmt = line.split("\t")[:3]
    placed.add((start, length, fmt))
exact = other = 0
for line in open(sys.argv[2]):
    f = line.strip().split(",")
    if len(f) > 6 and f[2] == "filefound":
        if (f[1], f[3], f[5]) in placed: exact += 1
        else: other += 1
print(exact, other)
PY
)
read -r ms_exact ms_other <<< "$scan_exact"
read -r mw_exact mw_other <<< "$(python3 "$top/bench/mennick/score.py" "$work/samples" "$image.tsv" "$work/mennick_out")"
read -r pr_exact pr_other <<< "$(python3 "$top/bench/mennick/score.py" "$work/samples" "$image.tsv" "$work"/photorec_out*)"
read -r fm_exact fm_other <<< "$(python3 "$top/bench/mennick/score.py" "$work/samples" "$image.tsv" "$work/foremost_out")"
read -r ms_time ms_mem < "$work/mennick_scan.time"
read -r mw_time mw_mem < "$work/mennick_write.time"
read -r pr_time pr_mem < "$work/photorec.time"
read -r fm_time fm_mem < "$work/foremost.time"

echo
echo "image: $size_mib MiB, $placed placed files"
printf '%-16s %8s %8s %9s %10s\n' tool exact other seconds "peak MiB"
row() { printf '%-16s %8s %8s %9s %10s\n' "$1" "$2" "$3" "$4" "$(( $5 / 1024 ))"; }
row "mennick -v" "$ms_exact" "$ms_other" "$ms_time" "$ms_mem"
row "mennick -1" "$mw_exact" "$mw_other" "$mw_time" "$mw_mem"
row "photorec" "$pr_exact" "$pr_other" "$pr_time" "$pr_mem"
row "foremost -q" "$fm_exact" "$fm_other" "$fm_time" "$fm_mem"
echo
ratio() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print('%.2f' % (a / b) if b else 'n/a')" "$1" "$2"; }
echo "exact recoveries, mennick -1 / photorec:  $(ratio "$mw_exact" "$pr_exact")   (aim >= 1)"
echo "exact recoveries, mennick -1 / foremost:  $(ratio "$mw_exact" "$fm_exact")"
echo "time, mennick -1 / photorec:              $(ratio "$mw_time" "$pr_time")   (aim <= 0.5)"
echo "time, mennick -v / photorec:              $(ratio "$ms_time" "$pr_time")"
echo "time, mennick -1 / foremost:              $(ratio "$mw_time" "$fm_time")"
echo "other files, mennick -1 vs photorec:      $mw_other vs $pr_other   (aim: no more)"
echo "peak memory, mennick -1:                  $(( mw_mem / 1024 )) MiB   (aim < 256)"
echo
# The structure walks' account of the write run (see the scanner's README, "Linear time"):
# what each format's walks read, read again against its share, and the bounded walks.
python3 - "$work/mennick_write.out" <<'PY'
import sys
scanned, rows = 0, []
for line in open(sys.argv[1], errors="replace"):
    f = line.split()
    if len(f) == 3 and f[:2] == ["walks", "scanned"]:
        scanned = int(f[2])
    elif len(f) == 8 and f[0] == "walks":
        rows.append((f[1],) + tuple(int(x) for x in f[2:]))
if not rows:
    sys.exit()
share = rows[0][6]
print("walks of mennick -1: %d MiB scanned, each format's share %d MiB" % (scanned >> 20, share >> 20))
print("%-10s %8s %8s %12s %12s %12s" % ("format", "walks", "bounded", "read", "again", "over itself"))
for name, walks, bounded, read, again, itself, _ in sorted(rows, key=lambda r: -r[3])[:12]:
    print("%-10s %8d %8d %12d %12d %12d" % (name, walks, bounded, read, again, itself))
total = sum(r[3] for r in rows)
print("all formats: %d walks, %d bounded, read %.2f times the bytes scanned, most again %.4f of the share"
      % (sum(r[1] for r in rows), sum(r[2] for r in rows), total / max(scanned, 1),
         max(r[4] for r in rows) / share))
PY
