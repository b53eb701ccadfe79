#!/usr/bin/env python3
"""Builds a FAT32 image with deleted files, some of them fragmented, from
files already on a Debian machine (and files made from them where a format
has none here: JPEG and TIFF photographs from the machine's pictures, sound
from sox, office documents from its XML, a database from its text).

    make_image.py WORKDIR [--seed S] [--root DIR]

Writes WORKDIR/fat.img and WORKDIR/truth/ (every deleted file that is still
whole on the volume, as it was) and WORKDIR/truth.tsv
("name<TAB>size<TAB>fragments<TAB>gap": fragments > 1 for a fragmented file,
gap "live" or "deleted" for what lies between its pieces).

How the fragments come about: the machine's files are copied, some of them
deleted again to leave holes, the rest of the volume is filled by one live
file, and the files copied then have to take the holes, around the live
files between them; then they are deleted too. Some live files between the
pieces are deleted as well, so that deleted data lies in those gaps.

The volume follows from the seed and the files under DIR (the machine's own,
"/", by default) alone: they are walked in sorted order, each kind within
size bounds, the tools run with fixed times, serials and seeds, and no input
reaches a tool through its command line. A second build from the same files
yields the same bytes. A kind of file the machine holds none of is left out,
and the builder says so on standard error.
"""
import argparse
import io
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures",
                                "mennick"))
from sample_tools import FIXED_TIME, zip_member  # noqa: E402

VOLUME_MIB = 320
SECTOR = 512
OGG_SERIAL = "11"
# The database's rows: the first lines of a text, each line and all of them bounded.
DB_LINES, DB_LINE_CHARS = 3000, 2000

# What is taken from the machine: (folder, suffix, how many, least and most bytes
# of one file, whether the folder's subfolders count). An empty suffix takes
# every file.
KINDS = [("usr/share", ".png", 20, 8000, 3000000, True), ("usr/share", ".jpg", 8, 5000, 5000000, True),
         ("usr/share", ".gif", 6, 2000, 2000000, True), ("usr/share", ".bmp", 2, 2000, 4000000, True),
         ("usr/share/doc", ".pdf", 5, 10000, 8000000, True), ("usr/share/doc", ".html", 10, 3000, 500000, True),
         ("usr/share", ".xml", 8, 3000, 500000, True), ("usr/share/doc", ".gz", 10, 8000, 2000000, True),
         ("usr/share", ".jar", 4, 10000, 5000000, True), ("usr/bin", "", 12, 20000, 3000000, False),
         ("usr/share", ".mp3", 1, 1000, 20000000, True), ("usr/share", ".ttf", 3, 10000, 2000000, True),
         ("usr/share", ".svg", 3, 3000, 500000, True), ("usr/share", ".ico", 3, 1000, 500000, True)]


def tool_environment():
    """mtools dates what it writes at SOURCE_DATE_EPOCH; mkfs.vfat takes fixed values with --invariant."""
    env = dict(os.environ, LC_ALL="C", SOURCE_DATE_EPOCH=str(FIXED_TIME), MTOOLS_SKIP_CHECK="1")
    env.pop("MTOOLSRC", None)
    return env


TOOL_ENV = tool_environment()


def run(*args, input=None, cwd=None):
    return subprocess.run(args, check=True, input=input, cwd=cwd, env=TOOL_ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def say(text):
    print("make_image: " + text, file=sys.stderr)


def regular_files(top, recursive):
    """(path, size) of the regular files under top, in sorted order; no link is followed."""
    found = []
    for folder, subfolders, names in os.walk(top):
        if not recursive:
            subfolders.clear()
        for name in names:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if stat.S_ISREG(info.st_mode):
                found.append((path, info.st_size))
    return sorted(found)


def machine_files(rng, root):
    """(name, bytes) of files on this machine, by kind."""
    walked = {}
    chosen = []
    for folder, suffix, count, low, high, recursive in KINDS:
        top = os.path.join(root, folder)
        if (top, recursive) not in walked:
            walked[(top, recursive)] = regular_files(top, recursive)
        found = [path for path, size in walked[(top, recursive)] if path.endswith(suffix) and low <= size <= high]
        if not found:
            say("no %s file of %d to %d bytes under %s: the volume has none" % (suffix or "program", low, high, top))
        rng.shuffle(found)
        for path in found[:count]:
            with open(path, "rb") as f:
                data = f.read(high + 1)
            if len(data) > high or (not suffix and not data.startswith((b"\x7fELF", b"#!"))):
                continue
            chosen.append((os.path.basename(path), data))
    return chosen


def database_script(text):
    """The statements that make the database of a text's first lines."""
    lines = text.replace("\0", "").splitlines()[:DB_LINES]
    rows = ("insert into t values('%s');\n" % line[:DB_LINE_CHARS].replace("'", "''") for line in lines)
    return ("create table t(line text);\nbegin;\n" + "".join(rows) + "commit;\n").encode()


def made_files(rng, pictures, xml_texts, work):
    """Files of formats the machine holds none of, made from its own files."""
    made = []
    tmp = os.path.join(work, "making")
    os.makedirs(tmp, exist_ok=True)
    if not pictures:
        say("no PNG picture: the volume has no photographs, and its documents no pictures")
    for i, (name, data) in enumerate(pictures[:14]):
        with open(os.path.join(tmp, "in.png"), "wb") as f:
            f.write(data)
        for ext, extra in (("jpg", ["-resize", "400%", "-quality", "92"]), ("tif", ["-compress", "none"])):
            if ext == "tif" and i % 3:
                continue
            try:
                run("convert", "in.png", *extra, "out." + ext, cwd=tmp)
            except subprocess.CalledProcessError:
                continue
            made.append(("photo%d.%s" % (i, ext), read(os.path.join(tmp, "out." + ext))))
    for i in range(3):
        for ext, tool in (("wav", None), ("flac", "flac"), ("ogg", "oggenc")):
            run("sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "s.wav", "synth", str(2 + i), "pluck",
                str(220 + 110 * i), cwd=tmp)
            if tool == "flac":
                run("flac", "-s", "-f", "-o", "s.flac", "s.wav", cwd=tmp)
            elif tool == "oggenc":
                run("oggenc", "-Q", "--serial", OGG_SERIAL, "-o", "s.ogg", "s.wav", cwd=tmp)
            made.append(("sound%d.%s" % (i, ext), read(os.path.join(tmp, "s." + ext))))
    if not xml_texts:
        say("no XML or HTML text: the volume has no office documents and no database")
    for i, text in enumerate(xml_texts[:6]):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            if i % 2:
                z.writestr(zip_member("mimetype", zipfile.ZIP_STORED), "application/vnd.oasis.opendocument.text")
                z.writestr(zip_member("content.xml"), text)
                z.writestr(zip_member("META-INF/manifest.xml"), "<manifest/>")
            else:
                z.writestr(zip_member("[Content_Types].xml"), "<Types/>")
                z.writestr(zip_member("word/document.xml"), text)
            if pictures:
                z.writestr(zip_member("media/picture.png"), pictures[i % len(pictures)][1])
        made.append(("document%d.%s" % (i, "odt" if i % 2 else "docx"), buf.getvalue()))
    if xml_texts:
        run("sqlite3", "notes.db", input=database_script(xml_texts[0]), cwd=tmp)
        made.append(("notes.db", read(os.path.join(tmp, "notes.db"))))
    shutil.rmtree(tmp)
    return made


def read(path):
    with open(path, "rb") as f:
        return f.read()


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
    parser.add_argument("--root", default="/", help="the folder whose usr/share and usr/bin files are taken")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.work, exist_ok=True)
    image = os.path.join(args.work, "fat.img")
    if os.path.exists(image):
        os.remove(image)
    run("mkfs.vfat", "--invariant", "-C", "-F", "32", "-s", "8", image, str(VOLUME_MIB * 1024))

    files = machine_files(rng, args.root)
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
        with open(path, "wb") as f:
            f.write(names[name])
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
            with open(os.path.join(truth, name), "wb") as f:
                f.write(names[name])
            r = runs[name]
            gaps = [m for m in gap_deleted if r and any(a + n <= runs[m][0][0] < b for (a, n), (b, _) in zip(r, r[1:]))]
            listing.write("%s\t%d\t%d\t%s\n" % (name, len(names[name]), len(r), "deleted" if gaps else "live"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
