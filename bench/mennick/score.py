#!/usr/bin/env python3
"""Counts the files a recovery tool wrote that are byte-exact copies of the
files placed in a benchmark image.

    score.py SAMPLEDIR IMAGE.tsv OUTFOLDER...

Prints "exact other": exact = placed files recovered byte-exact (each counted
once), other = written files that are no exact copy of any placed file.
"""
import hashlib
import os
import sys


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            h.update(piece)
    return h.hexdigest()


def main():
    samples, listing, outs = sys.argv[1], sys.argv[2], sys.argv[3:]
    wanted = {}
    with open(listing) as f:
        for line in f:
            sample = line.split("\t")[3]
            key = digest(os.path.join(samples, sample))
            wanted[key] = wanted.get(key, 0) + 1
    exact = other = 0
    for out in outs:
        for folder, _, files in os.walk(out):
            for name in files:
                if name in ("report.xml", "audit.txt", "photorec.log"):
                    continue
                key = digest(os.path.join(folder, name))
                if wanted.get(key, 0) > 0:
                    wanted[key] -= 1
                    exact += 1
                else:
                    other += 1
    print(exact, other)


if __name__ == "__main__":
    main()
