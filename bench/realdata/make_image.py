#!/usr/bin/env python3
"""Builds a FAT32 image with deleted files, some of them fragmented, from
files already on a Debian machine (and files made from them where a format
has none here: JPEG and TIFF photographs from the machine's pictures, sound
from sox, office documents from its XML, a database from its text).

    make_image.py WORKDIR [--seed S]

Writes WORKDIR/fat.img and WORKDIR/truth/ (every deleted file that is still
whole on the volume, as it was) and WORKDIR/truth.tsv
("name<TAB>size<TAB>fragments<TAB>gap": fragments > 1 for a fragmented file,
gap "live" or "deleted" for what lies between its pieces).

How the fragments come about: the machine's files are copied, some of them
deleted again to leave holes, the rest of the volume is filled by one live
file, and the files copied then have to take the holes, around the live
files between them; then they are deleted too. Some live files between the
pieces are deleted as well, so that deleted data lies in those gaps.
"""
import argparse
import glob
import io
import os
import random
import re
import shutil
import subprocess
import sys
import zipfile

VOLUME_MIB = 320
SECTOR = 512


def run(*args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kw).stdout


def pick(rng, pattern, count, low, high):
    found = sorted(p for p in glob.glob(pattern, recursive=True)
                   if os.path.isfile(p) and not os.path.islink(p) and low <= os.path.getsize(p) <= high)
    rng.shuffle(found)
    return found[:count]


def machine_files(rng):
    """(name, bytes) of files on this machine, by kind."""
    chosen = []
    for pattern, count, low, high in [
            ("/usr/share/**/*.png", 20, 8000, 3000000), ("/usr/share/**/*.jpg", 8, 5000, 5000000),
            ("/usr/share/**/*.gif", 6, 2000, 2000000), ("/usr/share/**/*.bmp", 2, 2000, 4000000),
            ("/usr/share/doc/**/*.pdf", 5, 10000, 8000000), ("/usr/share/doc/**/*.html", 10, 3000, 500000),
            ("/usr/share/**/*.xml", 8, 3000, 500000), ("/usr/share/doc/**/*.gz", 10, 8000, 2000000),
            ("/usr/share/**/*.jar", 4, 10000, 5000000), ("/usr/bin/*", 12, 20000, 3000000),
            ("/usr/share/**/*.mp3", 1, 1000, 20000000), ("/usr/share/**/*.ttf", 3, 10000, 2000000),
            ("/usr/share/**/*.svg", 3, 3000, 500000), ("/usr/share/**/*.ico", 3, 1000, 500000)]:
        for path in pick(rng, pattern, count, low, high):
            data = open(path, "rb").read()
            if pattern == "/usr/bin/*" and not (data.startswith(b"\x7fELF") or data.startswith(b"#!")):
                continue
            chosen.append((os.path.basename(path), data))
    return chosen


def made_files(rng, pictures, xml_texts, work):
    """Files of formats the machine holds none of, made from its own files."""
    made = []
    tmp = os.path.join(work, "making")
    os.makedirs(tmp, exist_ok=True)
    for i, (name, data) in enumerate(pictures[:14]):
        src = os.path.join(tmp, "in.png")
        open(src, "wb").write(data)
        for ext, extra in (("jpg", ["-resize", "400%", "-quality", "92"]), ("tif", ["-compress", "none"])):
            if ext == "tif" and i % 3:
                continue
            out = os.path.join(tmp, "out." + ext)
            try:
                run("convert", src, *extra, out)
            except subprocess.CalledProcessError:
                continue
            made.append(("photo%d.%s" % (i, ext), open(out, "rb").read()))
    for i in range(3):
        for ext, tool in (("wav", None), ("flac", "flac"), ("ogg", "oggenc")):
            wav = os.path.join(tmp, "s.wav")
            run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", str(2 + i), "pluck",
                str(220 + 110 * i))
            out = wav if tool is None else os.path.join(tmp, "s." + ext)
            if tool == "flac":
                run("flac", "-s", "-f", "-o", out, wav)
            elif tool == "oggenc":
                run("oggenc", "-Q", "-o", out, wav)
            made.append(("sound%d.%s" % (i, ext), open(out, "rb").read()))
    for i, text in enumerate(xml_texts[:6]):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            if i % 2:
                z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text",
                           compress_type=zipfile.ZIP_STORED)
                z.writestr("content.xml", text)
                z.writestr("META-INF/manifest.xml", "<manifest/>")
            else:
                z.writestr("[Content_Types].xml", "<Types/>")
                z.writestr("word/document.xml", text)
            z.writestr("media/picture.png", pictures[i % len(pictures)][1])
        made.append(("document%d.%s" % (i, "odt" if i % 2 else "docx"), buf.getvalue()))
    db = os.path.join(tmp, "notes.db")
    # (on standard input: as one argument, a long text's lines pass the kernel's bound on one)
    run("sqlite3", db, input=("create table t(line text);" + "".join(
        "insert into t values('%s');" % line.replace("'", "''")
        for line in xml_texts[0].splitlines()[:3000])).encode())
    made.append(("notes.db", open(db, "rb").read()))
    shutil.rmtree(tmp)
    return made


def mtools(image, *args):
    return run(args[0], "-i", image, *args[1:])


def runs_of(image, name):
    """The sector runs of a live file, from The Sleuth Kit."""
    listing = run("fls", image).decode()
    m = re.search(r"r/r (\d+):\t%s$" % re.escape(name), listing, re.M)
    text = run("istat", "-r", image, m.group(1)).decode()
    return [(int(a), int(n)) for a, n in re.findall(r"Starting address: (\d+), length: (\d+)", text)]


def free_bytes(image):
    out = mtools(image, "mdir", "::").decode()
    return int(re.search(r"([\d ]+) bytes free", out).group(1).replace(" ", ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--seed", type=int, default=11)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.work, exist_ok=True)
    image = os.path.join(args.work, "fat.img")
    if os.path.exists(image):
        os.remove(image)
    run("mkfs.vfat", "-C", "-F", "32", "-s", "8", image, str(VOLUME_MIB * 1024))

    files = machine_files(rng)
    pictures = [f for f in files if f[0].endswith(".png")]
    xml_texts = [f[1].decode("utf-8", "replace") for f in files if f[0].endswith((".xml", ".html"))]
    files += made_files(rng, pictures, xml_texts, args.work)
    rng.shuffle(files)
    names = {}
    for i, (name, data) in enumerate(files):
        names["f%03d_%s" % (i, re.sub(r"[^A-Za-z0-9._-]", "_", name))[:60]] = data
    base = list(names)
    # the larger files of fragmentable kinds wait, to be copied into the holes
    late = [n for n in base if len(names[n]) > 64 * 1024 and n.endswith((".jpg", ".pdf", ".docx", ".odt", ".gz", ".png"))]
    late = late[:24]
    early = [n for n in base if n not in late]
    staging = os.path.join(args.work, "staging")
    os.makedirs(staging, exist_ok=True)

    def copy(name):
        path = os.path.join(staging, name)
        open(path, "wb").write(names[name])
        mtools(image, "mcopy", path, "::/" + name)
        os.remove(path)

    runs = {}
    for name in early:
        copy(name)
        runs[name] = runs_of(image, name)
    holes = early[1::3]  # deleted early: their clusters are taken by the late files
    for name in holes:
        mtools(image, "mdel", "::/" + name)
    # one live file fills the rest of the volume, so the late files must take the holes
    filler = os.path.join(staging, "filler.bin")
    with open(filler, "wb") as f:
        cluster = 8 * SECTOR
        left = free_bytes(image) - sum((len(names[n]) + cluster - 1) // cluster * cluster for n in holes)
        while left > 0:
            f.write(rng.randbytes(min(left, 8 << 20)))
            left -= 8 << 20
    mtools(image, "mcopy", filler, "::/filler.bin")
    os.remove(filler)
    for name in late:
        try:
            copy(name)
        except subprocess.CalledProcessError:  # the volume is full
            late = late[:late.index(name)]
            break
        runs[name] = runs_of(image, name)
    # delete the late files, and some live files in their gaps; then half of the rest
    deleted = set(holes) | set(late)
    gap_deleted = set()
    for name in late:
        r = runs[name]
        for (a, n), (b, _) in zip(r, r[1:]):
            between = [m for m in early if m not in deleted and runs[m] and a + n <= runs[m][0][0] < b]
            if between and rng.random() < 0.5:
                gap_deleted.add(between[0])
    deleted |= gap_deleted
    deleted |= set(n for n in early[::3] if n not in deleted)
    for name in sorted(deleted - set(holes)):
        mtools(image, "mdel", "::/" + name)
    shutil.rmtree(staging)

    # a deleted file is whole when no sector of it went to a file copied after it was deleted
    taken = set()
    for name in late:
        for a, n in runs[name]:
            taken.update(range(a, a + n))
    truth = os.path.join(args.work, "truth")
    os.makedirs(truth, exist_ok=True)
    with open(os.path.join(args.work, "truth.tsv"), "w") as listing:
        for name in sorted(deleted):
            if name in holes and any(s in taken for a, n in runs[name] for s in range(a, a + n)):
                continue
            open(os.path.join(truth, name), "wb").write(names[name])
            r = runs[name]
            gaps = [m for m in gap_deleted if r and any(a + n <= runs[m][0][0] < b for (a, n), (b, _) in zip(r, r[1:]))]
            listing.write("%s\t%d\t%d\t%s\n" % (name, len(names[name]), len(r), "deleted" if gaps else "live"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
