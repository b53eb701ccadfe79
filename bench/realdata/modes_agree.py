#!/usr/bin/env python3
"""Whether write mode writes every file the listing scan lists, on a volume
of real files (make_image.py's): over the whole volume and over its free
ranges (Quorrel's map, one run per range), each file listed is looked for
among the files written of its format, by its first 4 KiB from where it was
listed (all of it where shorter): write mode may have joined it around other
data past its first cluster.

    modes_agree.py --bundle RESOURCES --volume fat.img --work DIR

Prints "listed N, unwritten M" for each, and the unwritten ones.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mennick"))
import vfat_recovery as tools  # noqa: E402

HEAD = 4096


def run_lines(resources, volume, lines):
    script = "".join("%s -x 11111 -e disk -a %s/MennickTypes//\n-d %s//\n" % (line, resources, volume)
                     for line in lines) + "q\n"
    return subprocess.run([os.path.join(resources, "Mennick")], input=script, capture_output=True,
                          text=True, check=True).stdout


def listed(resources, volume, spans):
    out = run_lines(resources, volume, ["-v -o %d -l %d" % span for span in spans])
    finds = set()
    for line in out.splitlines():
        fields = line.split(",")
        if len(fields) > 5 and fields[2] == "filefound":
            finds.add((int(fields[1]), int(fields[3]), fields[5]))
    return finds


def written(resources, volume, spans, folder):
    os.makedirs(folder)
    run_lines(resources, volume, ["-1 -o %d -l %d -p %s//" % (s, n, folder) for s, n in spans])
    files = {}
    for fmt in os.listdir(folder):
        for name in os.listdir(os.path.join(folder, fmt)):
            with open(os.path.join(folder, fmt, name), "rb") as f:
                files.setdefault(fmt, []).append(f.read())
    return files


def unwritten(image, finds, files):
    missing = []
    for start, length, fmt in sorted(finds):
        image.seek(start)
        head = image.read(min(length, HEAD))
        if not any(data.startswith(head) for data in files.get(fmt, [])):
            missing.append((start, length, fmt))
    return missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--volume", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    size = os.path.getsize(args.volume)
    ranges = tools.free_ranges(os.path.join(args.bundle, "Quorrel"), args.volume)
    with open(args.volume, "rb") as image:
        for name, spans in (("whole", [(0, size)]), ("free ranges", ranges)):
            finds = listed(args.bundle, args.volume, spans)
            files = written(args.bundle, args.volume, spans, os.path.join(args.work, name.replace(" ", "-")))
            missing = unwritten(image, finds, files)
            print("%s: listed %d, unwritten %d" % (name, len(finds), len(missing)))
            for start, length, fmt in missing:
                print("  %s at %d, %d bytes" % (fmt, start, length))


if __name__ == "__main__":
    main()
