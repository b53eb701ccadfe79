#!/usr/bin/env python3
"""Runs Quorrel + Mennick's write mode and PhotoRec on the same images and
scores what each wrote against the deleted files.

    compare.py --bundle RESOURCES --work DIR

1. DIR/fat.img from make_image.py: free-space recovery (Quorrel's free
   ranges, one write run per range, as the quick-recovery window sends
   them; PhotoRec's free-space search), then the same volume whole space.
2. Debian's forensics-samples images (vfat, ntfs, exfat, ext2), whole space.

A recovered file is exact when it is byte for byte a deleted file, partial
when it is a deleted file whole with bytes after it (padded to a cluster),
and a false find when it is neither a deleted nor a live file of the volume,
whole or padded. Times are wall seconds, memory the peak resident size.
"""
import argparse
import hashlib
import lzma
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "mennick"))
sys.dont_write_bytecode = True
import vfat_recovery as tools  # noqa: E402

SAMPLES = "/usr/share/forensics-samples"
PARTITION_START = 2048 * 512


def measured(command, **kw):
    """Runs command under /usr/bin/time; returns (seconds, peak KiB)."""
    stats = os.path.join(os.path.dirname(kw.get("cwd", "/tmp") + "/"), ".time-%d" % os.getpid())
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", stats] + command, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    seconds, kib = open(stats).read().split()[-2:]
    os.remove(stats)
    return float(seconds), int(kib)


def recovered(folder):
    out = []
    for root, _, names in os.walk(folder):
        for name in names:
            if name in ("report.xml", "photorec.log"):
                continue
            out.append(open(os.path.join(root, name), "rb").read())
    return out


def score(found, deleted, live, fragmented):
    """deleted, live: {digest: bytes}; fragmented: digests of fragmented deleted files.
    The score's "got" holds the digests of the fragmented files recovered exact."""
    exact, partial, false = set(), set(), 0
    by_prefix = {}
    for key, data in list(deleted.items()) + list(live.items()):
        by_prefix.setdefault(data[:4096], []).append((key, data))
    for data in found:
        key = hashlib.sha256(data).hexdigest()
        if key in deleted:
            exact.add(key)
            continue
        if key in live:
            continue
        whole = [k for k, d in by_prefix.get(data[:4096], []) if len(data) > len(d) and data.startswith(d)]
        if any(k in deleted for k in whole):
            partial.update(k for k in whole if k in deleted)
        elif not whole:
            false += 1
    partial -= exact
    missed = len(deleted) - len(exact) - len(partial)
    return {"exact": len(exact), "partial": len(partial), "missed": missed, "false": false,
            "fragmented": len(exact & fragmented), "got": exact & fragmented}


def run_mennick_ranges(resources, volume, out):
    ranges = tools.free_ranges(os.path.join(resources, "Quorrel"), volume)
    os.makedirs(out)
    script = "".join("-1 -o %d -l %d -x 11111 -e disk -a %s/MennickTypes// -p %s//\n-d %s//\n" % (
        s, n, resources, out, volume) for s, n in ranges) + "q\n"
    path = out + ".lines"
    open(path, "w").write(script)
    quorrel = measured([os.path.join(resources, "Quorrel"), volume])
    seconds, kib = measured(["sh", "-c", '"$0" < "$1"', os.path.join(resources, "Mennick"), path])
    return seconds + quorrel[0], max(kib, quorrel[1])


def run_mennick_whole(resources, image, out):
    os.makedirs(out)
    path = out + ".lines"
    open(path, "w").write("-1 -o 0 -x 11111 -e disk -a %s/MennickTypes// -p %s//\n-d %s//\nq\n" % (
        resources, out, image))
    return measured(["sh", "-c", '"$0" < "$1"', os.path.join(resources, "Mennick"), path])


def run_photorec(image, out, search):
    os.makedirs(out)
    result = measured(["photorec", "/log", "/d", os.path.join(out, "r"), "/cmd", image, search], cwd=out)
    return result


# PhotoRec's searches: of a volume's free space, and of a whole image sector by sector.
FREE_SPACE = "options,paranoid,fileopt,everything,enable,freespace,search"
WHOLE_SPACE = "partition_none,blocksize,512,options,paranoid,fileopt,everything,enable,wholespace,search"


def row(name, s, seconds, kib):
    print("%-22s %6d %8d %7d %6d %11s %8.2f %9d" % (name, s["exact"], s["partial"], s["missed"], s["false"],
                                                   s.get("fragmented", "-"), seconds, kib // 1024))


HEADER = "%-22s %6s %8s %7s %6s %11s %8s %9s" % ("tool", "exact", "partial", "missed", "false", "fragmented",
                                                "seconds", "peak MiB")


def fat_image(resources, work):
    volume = os.path.join(work, "fat.img")
    deleted, fragmented, layout = {}, set(), {}
    for line in open(os.path.join(work, "truth.tsv")):
        name, _, pieces, gap = line.rstrip("\n").split("\t")
        data = open(os.path.join(work, "truth", name), "rb").read()
        key = hashlib.sha256(data).hexdigest()
        deleted[key] = data
        if int(pieces) > 1:
            fragmented.add(key)
            layout[key] = "%s: %s pieces, %s data between" % (name, pieces, gap)
    live = {}
    listing = subprocess.run(["fls", "-r", "-p", volume], check=True, capture_output=True, text=True).stdout
    for m in re.finditer(r"^r/r (\d+):\t(.*)$", listing, re.M):
        data = subprocess.run(["icat", volume, m.group(1)], check=True, capture_output=True).stdout
        live[hashlib.sha256(data).hexdigest()] = data
    print("\nFAT32 volume from this machine's files: %d deleted files, %d of them fragmented" % (
        len(deleted), len(fragmented)))
    searches = (
        ("", "Quorrel + Mennick -1", lambda out: run_mennick_ranges(resources, volume, out),
         "PhotoRec free space", lambda out: run_photorec(volume, out, FREE_SPACE)),
        ("\nThe same FAT32 volume, whole space (the live files too, counted neither way)",
         "Mennick -1", lambda out: run_mennick_whole(resources, volume, out),
         "PhotoRec whole space", lambda out: run_photorec(volume, out, WHOLE_SPACE)))
    for index, (title, our_name, ours, their_name, theirs) in enumerate(searches):
        if title:
            print(title)
        print(HEADER)
        ours = scored_row(our_name, ours, os.path.join(work, "mennick-fat-%d" % index),
                          deleted, live, fragmented)
        theirs = scored_row(their_name, theirs, os.path.join(work, "photorec-fat-%d" % index),
                            deleted, live, fragmented)
        print("fragmented files recovered exact (M: Mennick, P: PhotoRec):")
        for key in sorted(layout, key=layout.get):
            print("  %s%s %s" % ("M" if key in ours["got"] else "-", "P" if key in theirs["got"] else "-",
                                 layout[key]))


def scored_row(name, run, out, deleted, live, fragmented):
    """Runs run(out), prints its row and returns its score."""
    seconds, kib = run(out)
    scored = score(recovered(out), deleted, live, fragmented)
    row(name, scored, seconds, kib)
    return scored


def forensics_image(resources, work, kind, known_deleted):
    packed = os.path.join(SAMPLES, "fs.%s.xz" % kind)
    if not os.path.exists(packed):
        print("\n%s: skipped (package forensics-samples-%s is not installed)" % (kind, kind))
        return
    folder = os.path.join(work, kind)
    os.makedirs(folder)
    image = os.path.join(folder, "disk.img")
    with lzma.open(packed) as src, open(image, "wb") as out:
        shutil.copyfileobj(src, out)
    deleted, live = {}, {}
    listing = subprocess.run(["fls", "-r", "-p", "-o", "2048", image], capture_output=True, text=True).stdout
    for m in re.finditer(r"^(?:r/r|-/r) (\*?)\s*([\d-]+):\t(.*)$", listing, re.M):
        data = subprocess.run(["icat", "-o", "2048", image, m.group(2)], capture_output=True).stdout
        if data:
            (deleted if m.group(1) else live)[hashlib.sha256(data).hexdigest()] = data
    for key in list(deleted):
        if key in live:
            del deleted[key]
    note = ""
    if not deleted:  # ext2 forgets where a deleted file lay: the samples hold the same files
        deleted = {k: d for k, d in known_deleted.items() if k not in live}
        note = " (their contents taken from the other samples)"
    known_deleted.update(deleted)
    print("\n%s forensics sample, whole space: %d deleted files%s" % (kind, len(deleted), note))
    print(HEADER)
    scored_row("Mennick -1", lambda out: run_mennick_whole(resources, image, out),
               os.path.join(folder, "mennick"), deleted, live, set())
    scored_row("PhotoRec whole space", lambda out: run_photorec(image, out, WHOLE_SPACE),
               os.path.join(folder, "photorec"), deleted, live, set())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    fat_image(args.bundle, args.work)
    known_deleted = {}
    for kind in ("vfat", "ntfs", "exfat", "ext2"):
        forensics_image(args.bundle, args.work, kind, known_deleted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
