#!/usr/bin/env python3
# An image of COUNT small BMP pictures, one at the start of each 512-byte
# sector, each of random pixels: a scan of it finds COUNT files.
#
#   finds_image.py IMAGE COUNT
import random
import struct
import sys

SECTOR = 512
WIDTH = HEIGHT = 8
ROW = ((WIDTH * 24 + 31) // 32) * 4
PIXELS = ROW * HEIGHT
SIZE = 54 + PIXELS


def picture(rng):
    header = b"BM" + struct.pack("<IHHI", SIZE, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, PIXELS, 2835, 2835, 0, 0)
    return header + info + rng.randbytes(PIXELS)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(5)
    with open(path, "wb") as out:
        for _ in range(count):
            out.write(picture(rng).ljust(SECTOR, b"\0"))


main()
