#!/usr/bin/env bash
# What the copy tool and the scanner keep of a failing card, and what its
# bad sectors cost them: a FAT volume of real files (JPEG photos, PNG, WAV,
# ZIP) served through the tests' failing disk (a FUSE file whose chosen
# stretches fail every read, on a read-only loop device). Each row of the
# table below places its own unreadable stretches (place_stretches.py). The
# copy tool copies every file, as the explore window drives it; the scanner
# writes what it finds on the whole device, as a Salvage run does. Prints,
# per row, for the files the stretches touch:
#   readable-bytes-lost N   bytes that read with direct I/O but were written
#                           as zeros, or are missing past the end of an
#                           output cut short (goal 0)
#   files-dropped N         files whose first sector reads that left no
#                           output (goal 0)
#   headers-unreadable N    files whose first sector cannot be read that left
#                           no output, apart: nothing on the disk tells that
#                           they are there
#   failing-reads-per-bad-sector R
#                           the scanner's reads that failed, over the bad
#                           sectors (goal at most 2)
# and, for the rows timed, with each failing read delayed DELAY_MS as a
# drive's own retries take:
#   salvage-over-ddrescue ratio R
#                           the scanner's time over that of GNU ddrescue
#                           (direct reads) to an image followed by PhotoRec
#                           on it (goal at most 1)
#
#   bash bench/failing/run.sh [DELAY_MS]   (as root: a FUSE mount and loop devices; 200 by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
delay=${1:-200}
[ "$(id -u)" = 0 ] || { echo "run as root: the failing disk needs FUSE and a loop device" >&2; exit 2; }
for tool in ddrescue photorec; do
  command -v "$tool" >/dev/null || { echo "bench: no $tool (scripts/packages/benchmarks.txt)" >&2; exit 2; }
done

# The rows: the stretches' name in place_stretches.py, whether the row is
# timed against ddrescue and PhotoRec, and what it holds.
rows=(
  "kinds no one sector, eight sectors, 64 KiB, 1 MiB, a file's last sector, a stretch across two files"
  "worn yes one sector every 2 MiB, as a card wears out"
)

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j3 --target Ombrin Mennick MennickTypes failing_sectors_fs >/dev/null
resources="$top/build/Tovrin.app/Contents/Resources"
failing_fs="$top/build/tests/support/failing_sectors_fs"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/failing-bench.XXXXXX")
loop="" server=""
unserve() {
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true  # (it may have gone with its file)
  mountpoint -q "$work/mnt" && umount -l "$work/mnt"
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  loop="" server=""
}
trap 'unserve; rm -rf "$work"' EXIT

# serve TABLE DELAY_MS LOG: the card with TABLE's stretches, on a loop device
# of its own ($loop), each failing read delayed DELAY_MS and logged to LOG.
serve() {
  local stretches
  stretches=$(awk '$1 == "stretch" { printf "%s:%s ", $2, $3 }' "$1")
  mkdir -p "$work/mnt"
  # shellcheck disable=SC2086  # one argument per stretch
  "$failing_fs" --delay-ms="$2" --log="$3" "$card" "$work/mnt" $stretches &
  server=$!
  for _ in $(seq 100); do [ -e "$work/mnt/disk" ] && break; sleep 0.1; done
  loop=$(losetup -f --show -r "$work/mnt/disk")
}

# The failing reads logged so far.
failed_reads() { wc -l <"$1"; }

# scan OUT: the scanner over the whole device, writing what it finds into OUT.
scan() {
  local size
  size=$(blockdev --getsize64 "$loop")
  rm -rf "$1"; mkdir "$1"
  printf '%s\n-d %s//\nq\n' \
    "-1 -o 0 -l $size -t $size -b 512 -x 11111 -e disk -a $resources/MennickTypes// -p $1//" \
    "$loop" | "$resources/Mennick" >"$1.log"
}

# copy TABLE OUT: the copy tool copying every file of TABLE into OUT.
copy() {
  rm -rf "$2"; mkdir "$2"
  {
    printf '1\n%s\n512\n' "$loop"
    while read -r kind name start length; do
      [ "$kind" = file ] || continue
      : >"$2/$name"  # the explore window makes each output file first
      printf '2\n%s\n%d,%d\n' "$2/$name" "$start" "$length"
    done <"$1"
    printf '0\n'
  } | "$resources/Ombrin" >"$2.log"
}

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

echo "making the files and a 96 MiB FAT32 card of them"
files="$work/files"
mkdir "$files"
for n in 1 2 3 4 5; do
  convert -seed "$n" -size "$((1000 + 200 * n))x$((750 + 150 * n))" plasma:fractal \
    -quality 92 "$files/Photo$n.jpg"
done
convert -seed 7 -size 640x480 plasma:fractal -define png:exclude-chunks=date,time "$files/Picture.png"
sox -R -n -r 44100 -c 2 -b 16 "$files/Tone.wav" synth 9 sine 440 sine 660
sox -R -n -r 22050 -c 1 -b 16 "$files/Noise.wav" synth 4 pinknoise
python3 "$top/bench/seeded_bytes.py" notes 300000 | base64 >"$files/notes.txt"
(cd "$files" && touch -d @1577880000 notes.txt Picture.png && zip -q -X Archive.zip notes.txt Picture.png && rm notes.txt)
card="$work/card.img"
mkfs.vfat -F 32 -s 2 -n FAILING -C "$card" 98304 >/dev/null
mcopy -i "$card" "$files"/* ::

for row in "${rows[@]}"; do
  read -r name timed what <<<"$row"
  echo "== $name: $what"
  table="$work/$name.table"
  python3 "$top/bench/failing/place_stretches.py" "$name" "$card" "$files"/* >"$table"
  bad=$(awk '$1 == "stretch" { n += $3 / 512 } END { print n }' "$table")
  awk '$1 == "file" { name[$3] = $2; end[$3] = $3 + $4 }
       $1 == "stretch" {
         touched = ""
         for (start in name) if (start + 0 < $2 + $3 && $2 < end[start]) touched = touched " " name[start]
         if (touched != "") printf "unreadable: %s at byte %s, %s bytes, in%s\n", $4, $2, $3, touched
       }' "$table"

  log="$work/$name.fails"
  : >"$log"
  serve "$table" 0 "$log"
  copy "$table" "$work/copy"
  copied=$(failed_reads "$log")
  scan "$work/scan"
  scanned=$(($(failed_reads "$log") - copied))
  { grep -h '^Dastrel,BadBlock,' "$work/scan.log" || true; } | tail -1 |
    sed 's/^Dastrel,BadBlock,/scanner bad blocks (512 bytes): /'
  echo "$bad bad sectors; failing reads: the copy tool $copied, the scanner $scanned"
  python3 "$top/bench/failing/measure.py" "$table" "$loop" "$work/copy" "$work/scan"
  awk -v n="$scanned" -v bad="$bad" 'BEGIN { printf "failing-reads-per-bad-sector %.2f\n", n / bad }'
  unserve
  [ "$timed" = yes ] || continue

  echo "timing Salvage, and ddrescue then PhotoRec, each failing read taking $delay ms"
  serve "$table" "$delay" "$work/$name.timed"
  t0=$(date +%s.%N); scan "$work/timed"; t1=$(date +%s.%N)
  unserve
  serve "$table" "$delay" "$work/$name.ddrescue"
  rm -rf "$work/rescued.img" "$work/rescued.map" "$work/photorec"*
  t2=$(date +%s.%N)
  ddrescue -d -q "$loop" "$work/rescued.img" "$work/rescued.map"
  t3=$(date +%s.%N)
  (cd "$work" && photorec /log /d "$work/photorec_out" /cmd "$work/rescued.img" \
    partition_none,blocksize,512,options,paranoid,fileopt,everything,enable,wholespace,search >/dev/null)
  t4=$(date +%s.%N)
  unserve
  echo "Salvage $(seconds "$t0" "$t1") s ($(failed_reads "$work/$name.timed") failing reads);" \
    "ddrescue $(seconds "$t2" "$t3") s ($(failed_reads "$work/$name.ddrescue") failing reads)," \
    "PhotoRec $(seconds "$t3" "$t4") s"
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t4" \
    'BEGIN { printf "salvage-over-ddrescue ratio %.2f\n", (b - a) / (d - c) }'
done
