"""Measures what the tools kept of the files that unreadable stretches touch.

The truth is read from the failing device itself, sector by sector with
direct I/O: a sector that reads is readable, whatever a cached read of the
pages around it says.

Usage: measure.py TABLE DEVICE COPY_FOLDER SCAN_FOLDER
TABLE is place_stretches.py's output; COPY_FOLDER holds the copy tool's
output, one file per touched file under its own name; SCAN_FOLDER the
scanner's written files (one folder per format).
Prints per tool: readable-bytes-lost (bytes of readable sectors written as
zeros, or missing past the end of an output cut short), files-dropped
(touched files whose first sector reads that left no output) and
headers-unreadable (touched files whose first sector cannot be read that
left no output: nothing on the disk tells that they are there), then the
totals of both tools.
"""
import mmap
import os
import sys

SECTOR = 512


def read_table(path):
    files, stretches = [], []
    for line in open(path):
        kind, *fields = line.split()
        if kind == "file":
            files.append((fields[0], int(fields[1]), int(fields[2])))
        else:
            stretches.append((int(fields[0]), int(fields[1]), fields[2]))
    return files, stretches


def direct_sectors(device, start, length):
    """The file's bytes read sector by sector with O_DIRECT, and for each
    sector whether it could be read."""
    fd = os.open(device, os.O_RDONLY | os.O_DIRECT)
    buffer = mmap.mmap(-1, SECTOR)
    data, readable = bytearray(), []
    first = start - start % SECTOR
    for at in range(first, start + length, SECTOR):
        try:
            got = os.preadv(fd, [buffer], at)
            data += buffer[:got]
            readable.append(got == SECTOR)
        except OSError:
            data += bytes(SECTOR)
            readable.append(False)
    os.close(fd)
    skip = start - first
    return bytes(data[skip:skip + length]), readable, first


def lost_bytes(output, truth, readable, first, start):
    """Bytes of readable sectors that the output holds as zeros, where the
    device gives something else, or that it lacks past its end."""
    lost = 0
    for index in range(len(truth)):
        if readable[(start + index - first) // SECTOR] and (
                index >= len(output) or (output[index] == 0 and truth[index] != 0)):
            lost += 1
    return lost


def main():
    table, device, copy_folder, scan_folder = sys.argv[1:5]
    files, stretches = read_table(table)
    touched = [(name, start, length) for name, start, length in files
               if any(at < start + length and start < at + size for at, size, _ in stretches)]
    scanned = []
    for folder, _, names in os.walk(scan_folder):
        scanned += [open(os.path.join(folder, name), "rb").read() for name in names]
    totals = {"copy tool": [0, 0, 0], "scanner": [0, 0, 0]}  # lost, dropped, headers unreadable
    for name, start, length in touched:
        truth, readable, first = direct_sectors(device, start, length)
        copied_path = os.path.join(copy_folder, name)
        copied = open(copied_path, "rb").read() if os.path.exists(copied_path) else None
        # the scanner's file of it: the one that begins with its first sector
        header = truth[:SECTOR] if readable[0] else None
        found = [data for data in scanned if header and data[:SECTOR] == header]
        for tool, output in (("copy tool", copied), ("scanner", found[0] if found else None)):
            if not output:
                totals[tool][1 if readable[0] else 2] += 1
                print(f"  {tool}: {name} left no output" + ("" if readable[0] else " (its first sector fails)"))
            else:
                lost = lost_bytes(output, truth, readable, first, start)
                totals[tool][0] += lost
                if lost:
                    print(f"  {tool}: {name} lost {lost} readable bytes")
    print(f"{len(touched)} files touched by {len(stretches)} unreadable stretches")
    for tool, (lost, dropped, unreadable) in totals.items():
        print(f"{tool}: readable-bytes-lost {lost} files-dropped {dropped} headers-unreadable {unreadable}")
    print(f"readable-bytes-lost {sum(counts[0] for counts in totals.values())}")
    print(f"files-dropped {sum(counts[1] for counts in totals.values())}")
    print(f"headers-unreadable {sum(counts[2] for counts in totals.values())}")


main()
