#!/usr/bin/env python3
"""Builds a volume image whose JPEGs and ZIPs all lie in 5 to 9 pieces.

    scatter.py WORKDIR IMAGE_MIB [--seed S]

Makes the pictures with ffmpeg (noisy test frames of three sizes) and the
archives with zipfile (deflated text and stored random bytes), and splits
each file at 4 KiB cluster boundaries into 5 to 9 pieces (the slack after
its last piece random). Half the files are laid out a few at a time, their
pieces interleaved as files written side by side get them (each file's
pieces in its own order); each of the others has a whole PNG in each of
its gaps, as a file gets fragmented around files written while it lay on
the volume. Random data lies between the groups: the volume's other data.
Writes WORKDIR/scattered.img and WORKDIR/files.tsv ("sha256<TAB>format<TAB>bytes").
"""
import argparse
import glob
import hashlib
import io
import os
import random
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures",
                                "mennick"))
from sample_tools import zip_member  # noqa: E402

CLUSTER = 4096
PICTURE_SIZES = ("800x600", "1280x960", "1600x1200")


def pictures(work, count):
    """`count` distinct JPEGs, a third of each size."""
    folder = os.path.join(work, "pictures")
    os.makedirs(folder, exist_ok=True)
    for n, size in enumerate(PICTURE_SIZES):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=%s:rate=25" % size,
                        "-vf", "noise=alls=%d:allf=t+u" % (20 + 5 * n), "-frames:v", str(count // len(PICTURE_SIZES)),
                        "-q:v", "4", os.path.join(folder, "%d-%%05d.jpg" % n)], check=True)
    for path in sorted(glob.glob(os.path.join(folder, "*.jpg"))):
        with open(path, "rb") as f:
            yield f.read()


def spacers(work, count):
    """`count` small PNGs, the files a fragmented one lies around."""
    folder = os.path.join(work, "spacers")
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
                    "-vf", "noise=alls=20:allf=t+u", "-frames:v", str(count), os.path.join(folder, "%05d.png")],
                   check=True)
    return [open(path, "rb").read() for path in sorted(glob.glob(os.path.join(folder, "*.png")))]


def archive(rng):
    """A ZIP of a few members: deflated lines of text, stored random bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for m in range(rng.randint(2, 6)):
            if rng.random() < 0.3:
                z.writestr(zip_member("data%d.bin" % m, zipfile.ZIP_STORED), rng.randbytes(rng.randint(4096, 200000)))
            else:
                text = "".join("entry %d of the ledger: %f %s\n" % (i, rng.random(), "x" * rng.randint(0, 40))
                               for i in range(rng.randint(2000, 20000)))
                z.writestr(zip_member("notes%d.txt" % m), text)
    return out.getvalue()


def pieces(rng, data):
    """The file cut at cluster boundaries into 5 to 9 pieces, the last one padded."""
    clusters = (len(data) + CLUSTER - 1) // CLUSTER
    count = min(rng.randint(5, 9), clusters)
    cuts = sorted(rng.sample(range(1, clusters), count - 1))
    bounds = [0] + [c * CLUSTER for c in cuts] + [len(data)]
    out = [data[a:b] for a, b in zip(bounds, bounds[1:])]
    out[-1] += rng.randbytes(-len(out[-1]) % CLUSTER)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("mib", type=int)
    parser.add_argument("--seed", type=int, default=39)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    size = args.mib << 20
    # about a fifth of the volume is pictures and archives, half of each
    files = [("JPEG", data) for data in pictures(args.work, max(3, size // 5 // 2 // 400000))]
    files += [("ZIP", archive(rng)) for _ in range(max(1, size // 5 // 2 // 350000))]
    rng.shuffle(files)
    with open(os.path.join(args.work, "files.tsv"), "w") as listing:
        for kind, data in files:
            listing.write("%s\t%s\t%d\n" % (hashlib.sha256(data).hexdigest(), kind, len(data)))
    pngs = [png + rng.randbytes(-len(png) % CLUSTER) for png in spacers(args.work, 40)]
    groups = []
    while files:
        take = rng.randint(2, 4) if len(groups) % 2 else 1
        groups.append(files[:take])
        files = files[take:]
    used = sum(-(-len(data) // CLUSTER) * CLUSTER for group in groups for _, data in group)
    used += sum(len(group) == 1 for group in groups) * 8 * sum(map(len, pngs)) // len(pngs)
    between = max(0, size - used) // CLUSTER // (len(groups) + 1)
    with open(os.path.join(args.work, "scattered.img"), "wb") as image:
        for group in groups:
            image.write(rng.randbytes(rng.randint(0, 2 * between) * CLUSTER))
            queues = [pieces(rng, data) for _, data in group]
            if len(queues) == 1:  # around whole files
                image.write(b"".join(piece + (rng.choice(pngs) if n + 1 < len(queues[0]) else b"")
                                     for n, piece in enumerate(queues[0])))
                continue
            while any(queues):
                queue = rng.choice([q for q in queues if q])
                image.write(queue.pop(0))
        image.write(rng.randbytes(max(0, size - image.tell()) // CLUSTER * CLUSTER))
        image.truncate(max(size, image.tell()))


if __name__ == "__main__":
    sys.exit(main())
