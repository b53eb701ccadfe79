#!/usr/bin/env python3
"""Recovery of the deleted files of Debian's forensics-samples-vfat image.

The image (a FAT32 volume in one partition at sector 2048) is unpacked, the
deleted files' true contents are taken with sleuthkit (fls, icat: the files
were written to a fresh volume, so each lies in one piece), and then:
  - Quorrel maps the volume's free ranges and Mennick writes every file it
    finds in them (write mode, one run per range);
  - with --photorec, PhotoRec does the same on the volume's free space.
A recovered file counts when it is byte-exact equal to a deleted file.

    vfat_recovery.py --bundle RESOURCES [--photorec] [--work DIR]

Prints "<tool> <exact> of <deleted>" per tool and exits 0.
"""
import argparse
import hashlib
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile

IMAGE = "/usr/share/forensics-samples/fs.vfat.xz"
SECTOR = 512
PARTITION_START = 2048


def digest(data):
    return hashlib.sha256(data).hexdigest()


def deleted_file_contents(volume):
    """{sha256: (path, contents)} of every deleted file of the volume."""
    listing = subprocess.run(["fls", "-r", "-d", "-p", volume], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in listing.splitlines():
        m = re.match(r"r/r \* (\d+):\s+(.*)$", line)
        if not m or "$OrphanFiles" in m.group(2):
            continue
        data = subprocess.run(["icat", volume, m.group(1)], check=True, capture_output=True).stdout
        if data:
            found[digest(data)] = (m.group(2), data)
    return found


def deleted_files(volume):
    return {key: path for key, (path, _) in deleted_file_contents(volume).items()}


def free_ranges(quorrel, volume):
    out = subprocess.run([quorrel, volume], check=True, capture_output=True, text=True).stdout
    line = next(l for l in out.splitlines() if l.startswith("VDB,Blankspace"))
    count = int(line[14:34])
    ranges = []
    for k in range(count):
        record = line[34 + 40 * k:74 + 40 * k]
        ranges.append((int(record[:20]) * SECTOR, int(record[20:]) * SECTOR))
    return ranges


def files_below(folder):
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                yield f.read()


def mennick_recover(resources, volume, ranges, out):
    os.makedirs(out)
    script = ""
    for start, length in ranges:
        script += "-1 -o %d -l %d -x 11111 -e disk -a %s/MennickTypes// -p %s//\n-d %s//\n" % (
            start, length, resources, out, volume)
    subprocess.run([os.path.join(resources, "Mennick")], input=script + "q\n", check=True, capture_output=True,
                   text=True)
    return list(files_below(out))


def photorec_recover(volume, work):
    out = os.path.join(work, "photorec")
    subprocess.run(["photorec", "/log", "/d", out, "/cmd", volume,
                    "options,paranoid,fileopt,everything,enable,freespace,search"],
                   cwd=work, check=True, capture_output=True)
    return [data for folder in os.listdir(work) if folder.startswith("photorec.")
            for data in files_below(os.path.join(work, folder))]


def exact(recovered, truth):
    return len({digest(d) for d in recovered} & set(truth))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True, help="the Resources folder holding Quorrel and Mennick")
    parser.add_argument("--photorec", action="store_true")
    parser.add_argument("--work")
    args = parser.parse_args()
    if not os.path.exists(IMAGE):
        print("skip: %s is missing (package forensics-samples-vfat)" % IMAGE)
        return 0
    work = args.work or tempfile.mkdtemp(prefix="vfat-recovery-")
    os.makedirs(work, exist_ok=True)
    volume = os.path.join(work, "volume.img")
    with lzma.open(IMAGE) as packed, open(volume, "wb") as out:
        packed.seek(PARTITION_START * SECTOR)
        shutil.copyfileobj(packed, out)
    truth = deleted_files(volume)
    ranges = free_ranges(os.path.join(args.bundle, "Quorrel"), volume)
    ours = mennick_recover(args.bundle, volume, ranges, os.path.join(work, "mennick"))
    print("Mennick %d of %d" % (exact(ours, truth), len(truth)))
    if args.photorec:
        print("PhotoRec %d of %d" % (exact(photorec_recover(volume, work), truth), len(truth)))
    if not args.work:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
