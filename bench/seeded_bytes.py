#!/usr/bin/env python3
"""Writes COUNT bytes of random-looking data drawn from SEED to standard
output: the same bytes for the same seed on every run and every machine,
where /dev/urandom would give each run data of its own.

    seeded_bytes.py SEED COUNT
"""
import hashlib
import sys

PIECE = 1 << 20


def main():
    seed, count = sys.argv[1].encode(), int(sys.argv[2])
    out = sys.stdout.buffer
    for number in range((count + PIECE - 1) // PIECE):
        out.write(hashlib.shake_256(seed + b":%d" % number).digest(min(PIECE, count - number * PIECE)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
