"""Finds where each file lies in the card image (a fresh FAT volume keeps a
file in one run of clusters) and chooses the unreadable stretches of one
of the bench's rows:

    kinds: one sector inside a PNG, eight sectors inside a ZIP, 64 KiB
           inside a JPEG, 1 MiB inside a WAV, a JPEG's last sector, and a
           stretch across the end of one file and the start of the file
           right after it, each touching files of its own;
    worn:  one sector every 2 MiB, as a card wears out.

Usage: place_stretches.py ROW IMAGE FILE... > table
Prints one line per file ("file NAME START LENGTH") and one per stretch
("stretch START LENGTH WHAT"), in bytes.
"""
import sys

SECTOR = 512


WORN_EVERY = 2 << 20


def main():
    row, image_path, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    image = open(image_path, "rb").read()
    placed = []
    for path in paths:
        data = open(path, "rb").read()
        start = image.find(data)
        if start < 0 or start % SECTOR:
            sys.exit(f"{path} is not whole, on a sector boundary, in the image")
        placed.append((start, len(data), path.rsplit("/", 1)[-1]))
    placed.sort()
    for start, length, name in placed:
        print(f"file {name} {start} {length}")
    rows = {"kinds": kinds, "worn": worn}
    if row not in rows:
        sys.exit(f"no row {row}: one of {', '.join(rows)}")
    for at, length, what in rows[row](placed, len(image)):
        print(f"stretch {at} {length} {what}")


def worn(placed, size):
    """A sector in the middle of every 2 MiB, off a page boundary."""
    return [(at, SECTOR, "worn") for at in range(WORN_EVERY // 2 + 3 * SECTOR, size, WORN_EVERY)]


def kinds(placed, size):
    used = set()

    def inside(minimum, extension):
        """The first file of that extension not used yet that is longer
        than `minimum`."""
        for index, (start, length, name) in enumerate(placed):
            if index not in used and name.lower().endswith(extension) and length > minimum + 8 * SECTOR:
                used.add(index)
                return start, length
        sys.exit(f"no {extension} file left longer than {minimum} bytes")

    stretches = []
    for length, what, extension in ((SECTOR, "one-sector", ".png"), (8 * SECTOR, "eight-sectors", ".zip"),
                                    (64 << 10, "64KiB", ".jpg"), (1 << 20, "1MiB", ".wav")):
        start, file_length = inside(length, extension)
        # in the file's middle, off a page boundary
        at = start + (file_length - length) // 2 // SECTOR * SECTOR
        at += SECTOR if at % 4096 == 0 else 0
        stretches.append((at, length, what))
    start, length = inside(0, ".jpg")
    stretches.append(((start + length - 1) // SECTOR * SECTOR, SECTOR, "last-sector"))
    for index in range(len(placed) - 1):
        (start, length, _), (next_start, _, _) = placed[index], placed[index + 1]
        end_sector = (start + length - 1) // SECTOR * SECTOR
        if index not in used and index + 1 not in used and next_start - end_sector <= 4096:
            used.update((index, index + 1))
            stretches.append((end_sector, next_start - end_sector + SECTOR, "across-two-files"))
            return stretches
    sys.exit("no two files lie back to back")


main()
