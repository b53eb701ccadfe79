#!/usr/bin/env bash
# A format learned by Halvick from ten examples, used by Mennick -c on a
# large image of random data (a seeded stream) that holds one more example in
# its middle: the example must be the only find, at its place and whole.
# Prints the scan's speed. The format-learner tests do the same on 64 MiB.
#
#   bash bench/formats/run.sh [IMAGE_MIB]     (default 1024 MiB)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
size_mib=${1:-1024}
bash "$top/scripts/build.sh" >/dev/null
resources="$top/build/Tovrin.app/Contents/Resources"
work=$(mktemp -d /tmp/formats-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Examples of a made-up format: "TVRN" 01 00, two random bytes, "DATA", a
# random body, "ENDMARK!" and two more bytes.
stream() {  # SEED: an endless seeded stream of random bytes
  openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$1" </dev/zero 2>/dev/null || true
}
example() {  # PATH BODY_BYTES SEED
  { printf 'TVRN\x01\x00'; stream "$3" | head -c 2
    printf 'DATA'; stream "body$3" | head -c "$2"
    printf 'ENDMARK!\r\n'; } >"$1"
}
input=""
for i in $(seq 0 9); do
  example "$work/sample$i.tvr" $((3000 + 311 * i)) "$i"
  input+="-f $work/sample$i.tvr"$'\n'
done
"$resources/Halvick" <<<"$input//" >"$work/learned.txt" || { cat "$work/learned.txt"; exit 1; }

# The record as the program writes it, encrypted as the custom-format file is
# (AES-256-CBC, the key text's 32 bytes as the key, a random IV in front).
record=$(awk -F, 'BEGIN { printf "filetype:\rname:Bench tvr\rext:tvr\rmax:2048\rapp:Tovrin\r" }
  $2 == "SOFIdentifier" { printf "idtype: idfrom:%d id:%s\r", $4, $6 }
  $2 == "EOFIdentifier" { printf "idlast: idextra:%d\r\t\tidto:-1\r\t\tid:%s\r", $4, $6 }
  END { printf "\r" }' "$work/learned.txt")
key=$(printf '%s' 73918264050718293645102938475610 | od -An -tx1 | tr -d ' \n')
iv=$(openssl rand -hex 16)
{ printf '%s' "$iv" | xxd -r -p; printf '%s' "$record" | openssl enc -aes-256-cbc -K "$key" -iv "$iv"; } >"$work/HalvickTypes"

echo "bench: a $size_mib MiB image of random data with one 3 MiB example at its middle"
stream tovrin-random | head -c $((size_mib << 20)) >"$work/random.img"
example "$work/eleventh.tvr" $((3 << 20)) 11
middle=$(((size_mib << 20) / 2))
dd if="$work/eleventh.tvr" of="$work/random.img" bs=1M seek=$((middle >> 20)) conv=notrunc status=none
cat "$work/random.img" >/dev/null

start=$(date +%s.%N)
printf -- '-v -o 0 -x 11111 -e disk -a %s// -c %s//\n-d %s//\nq\n' "$resources/MennickTypes" "$work/HalvickTypes" \
  "$work/random.img" | "$resources/Mennick" >"$work/scan.txt"
end=$(date +%s.%N)
python3 - "$start" "$end" "$size_mib" "$middle" "$(stat -c %s "$work/eleventh.tvr")" "$work/scan.txt" <<'PY'
import sys
start, end, mib, middle, length, scan = sys.argv[1:]
seconds = float(end) - float(start)
finds = [l.split(",") for l in open(scan, errors="replace").read().splitlines() if l.split(",")[2:3] == ["filefound"]]
exact = len(finds) == 1 and finds[0][1] == middle and finds[0][3] == length and finds[0][5] == "Bench tvr"
print(f"bench: {len(finds)} find(s); expected one Bench tvr at {middle} of {length} bytes: {'exact' if exact else 'WRONG'}")
print(f"bench: scan of {mib} MiB took {seconds:.2f} s ({int(mib) / seconds:.0f} MiB/s)")
PY
grep 'Dastrel,Error' "$work/scan.txt" || true
