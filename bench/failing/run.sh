#!/usr/bin/env bash
# What the copy tool and the scanner keep of a failing card: a FAT volume of
# real files (JPEG photos, PNG, WAV, ZIP) served through the tests' failing
# disk (a FUSE file whose chosen stretches fail every read, on a read-only
# loop device), with one unreadable stretch of each kind of the table: one
# sector, eight sectors, 64 KiB, 1 MiB, a file's last sector, and a stretch
# across two files. The copy tool copies every file, as the explore window
# drives it; the scanner writes what it finds on the whole device, as a
# Salvage run does. Prints, for the files the stretches touch:
#   readable-bytes-lost N   bytes that read with direct I/O but were written
#                           as zeros (goal 0)
#   files-dropped N         files that left no output (goal 0)
#
#   bash bench/failing/run.sh     (as root: a FUSE mount and a loop device)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "run as root: the failing disk needs FUSE and a loop device" >&2; exit 2; }

[ -f "$top/build/CMakeCache.txt" ] || cmake -S "$top" -B "$top/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target Ombrin Mennick MennickTypes failing_sectors_fs >/dev/null
resources="$top/build/Tovrin.app/Contents/Resources"
failing_fs="$top/build/tests/support/failing_sectors_fs"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/failing-bench.XXXXXX")
loop="" server=""
cleanup() {
  [ -z "$loop" ] || losetup -d "$loop"
  mountpoint -q "$work/mnt" && umount -l "$work/mnt"
  [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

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
python3 "$top/bench/failing/place_stretches.py" "$card" "$files"/* >"$work/table"

stretches=$(awk '$1 == "stretch" { printf "%s:%s ", $2, $3 }' "$work/table")
mkdir "$work/mnt"
# shellcheck disable=SC2086  # one argument per stretch
"$failing_fs" "$card" "$work/mnt" $stretches &
server=$!
for _ in $(seq 100); do [ -e "$work/mnt/disk" ] && break; sleep 0.1; done
loop=$(losetup -f --show -r "$work/mnt/disk")
awk '$1 == "file" { name[$3] = $2; end[$3] = $3 + $4 }
     $1 == "stretch" {
       touched = ""
       for (start in name) if (start + 0 < $2 + $3 && $2 < end[start]) touched = touched " " name[start]
       printf "unreadable: %s at byte %s, %s bytes, in%s\n", $4, $2, $3, touched
     }' "$work/table"

echo "copying every file with the copy tool"
mkdir "$work/copy"
{
  printf '1\n%s\n512\n' "$loop"
  while read -r kind name start length; do
    [ "$kind" = file ] || continue
    : >"$work/copy/$name"  # the explore window makes each output file first
    printf '2\n%s\n%d,%d\n' "$work/copy/$name" "$start" "$length"
  done <"$work/table"
  printf '0\n'
} >"$work/answers"
"$resources/Ombrin" <"$work/answers" >"$work/copy.log"

echo "scanning the whole card with the scanner, writing what it finds"
mkdir "$work/scan"
size=$(blockdev --getsize64 "$loop")
printf '%s\n-d %s//\nq\n' \
  "-1 -o 0 -l $size -t $size -b 512 -x 11111 -e disk -a $resources/MennickTypes// -p $work/scan//" \
  "$loop" | "$resources/Mennick" >"$work/scan.log"
grep -h '^Dastrel,BadBlock,' "$work/scan.log" | tail -1 | sed 's/^Dastrel,BadBlock,/scanner bad blocks (512 bytes): /'

python3 "$top/bench/failing/measure.py" "$work/table" "$loop" "$work/copy" "$work/scan"
