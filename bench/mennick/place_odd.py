#!/usr/bin/env python3
"""Builds an image of random filler with every sample of SAMPLEDIR/manifest.tsv
at an odd byte offset, spread over the whole image.

    place_odd.py SAMPLEDIR IMAGE SIZE

Writes IMAGE and IMAGE.tsv ("offset<TAB>length<TAB>format<TAB>sample").
"""
import os
import random
import sys


def write_random(out, count, rng):
    while count > 0:
        piece = min(count, 8 << 20)
        out.write(rng.randbytes(piece))
        count -= piece


def main():
    folder, image, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(9)
    rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(folder, "manifest.tsv")) if line.strip()]
    samples = [(file, fmt, open(os.path.join(folder, file), "rb").read()) for file, fmt in rows]
    spare = size - sum(len(d) for _, _, d in samples)
    if spare < 2 * len(samples):
        sys.exit("image too small for the samples")
    step = spare // len(samples)
    at = 0
    with open(image, "wb") as out, open(image + ".tsv", "w") as listing:
        for file, fmt, data in samples:
            gap = rng.randint(step // 2, step) | 1
            write_random(out, gap, rng)
            at += gap
            out.write(data)
            listing.write("%d\t%d\t%s\t%s\n" % (at, len(data), fmt, file))
            at += len(data)
        write_random(out, size - at, rng)


if __name__ == "__main__":
    sys.exit(main())
