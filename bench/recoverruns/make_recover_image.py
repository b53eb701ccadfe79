#!/usr/bin/env python3
"""A FAT32 volume whose free space lies in many small ranges between kept files.

    make_recover_image.py IMAGE [--mib 512] [--deleted 5120]

Writes 24-bit BMP pictures of 8 to 56 KiB into folders of the volume (mkfs.vfat and
mtools, no mounting), one after the other, then deletes them in runs of two and
three with one kept picture after each run: every run becomes one free range, so
5,120 deleted pictures leave about 2,050 of them. Prints the number of deleted
pictures.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import tempfile

FILES_PER_FOLDER = 448  # a multiple of 7: each folder holds whole pairs of runs


def bmp(width, height, rng):
    row = (width * 3 + 3) // 4 * 4
    pixels = rng.randbytes(row * height)
    size = 54 + len(pixels)
    header = b"BM" + struct.pack("<IIIIiiHHIIiiII", size, 0, 54, 40, width, height, 1, 24, 0,
                                  len(pixels), 2835, 2835, 0, 0)
    return header + pixels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("image")
    parser.add_argument("--mib", type=int, default=512)
    parser.add_argument("--deleted", type=int, default=5120)
    args = parser.parse_args()
    rng = random.Random(52)
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", LC_ALL="C")
    subprocess.run(["mkfs.vfat", "-C", "-F", "32", "-s", "8", args.image, str(args.mib * 1024)],
                   check=True, stdout=subprocess.DEVNULL)
    # Runs of 2 and 3 deleted pictures in turn, each followed by one kept.
    pattern = [True, True, False, True, True, True, False]
    total = (args.deleted + 4) // 5 * 7
    work = tempfile.mkdtemp(prefix="recover-image-")
    try:
        doomed, deleted = [], 0
        for first in range(0, total, FILES_PER_FOLDER):
            folder = "D%03d" % (first // FILES_PER_FOLDER)
            subprocess.run(["mmd", "-i", args.image, "::/" + folder], check=True, env=env)
            paths = []
            for n in range(first, min(total, first + FILES_PER_FOLDER)):
                name = "P%05d.BMP" % n
                path = os.path.join(work, name)
                with open(path, "wb") as out:
                    out.write(bmp(rng.randrange(48, 136), rng.randrange(56, 136), rng))
                paths.append(path)
                if pattern[n % 7] and deleted < args.deleted:
                    doomed.append("::/%s/%s" % (folder, name))
                    deleted += 1
            subprocess.run(["mcopy", "-i", args.image] + paths + ["::/" + folder + "/"], check=True,
                           env=env)
            for path in paths:
                os.remove(path)
        for at in range(0, len(doomed), 500):
            subprocess.run(["mdel", "-i", args.image] + doomed[at:at + 500], check=True, env=env)
        print(deleted)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
