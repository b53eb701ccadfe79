// Files inside other finds: a carve whose length field spans bytes nothing
// checks (a WAV's samples) hides no file that starts on a sector boundary in
// its span; a file its container accounts for (a member stored in a ZIP, a
// thumbnail in a JPEG's Exif block, an EPS's preview, a font table summed)
// stays no find of its own.
#include "ByteFields.h"
#include "EbmlElements.h"
#include "IsoBoxes.h"
#include "RiffChunks.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace mennick_test;

namespace {

// A WAV whose header claims `claimed` bytes of samples while only `real` follow.
std::string wavClaiming(uint32_t claimed, size_t real) {
  std::string fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  return "RIFF" + le32(4 + 8 + 16 + 8 + claimed) + "WAVEfmt " + le32(16) + fmt + "data" +
         le32(claimed) + RandomBytes(real, 51);
}

// A ZIP holding `member` stored (not compressed), its data on a sector boundary.
std::string zipStoring(const std::string& member) {
  const std::string name = std::string(512 - 30 - 4, 'a') + ".bin";
  const auto size = static_cast<uint32_t>(member.size());
  const auto nameLength = static_cast<uint16_t>(name.size());
  std::string local = "PK\x03\x04" + le16(10) + le16(0) + le16(0) + le32(0) + le32(0) + le32(size) +
                      le32(size) + le16(nameLength) + le16(0) + name + member;
  std::string central = "PK\x01\x02" + le16(10) + le16(10) + le16(0) + le16(0) + le32(0) + le32(0) +
                        le32(size) + le32(size) + le16(nameLength) + le16(0) + le16(0) + le16(0) +
                        le16(0) + le32(0) + le32(0) + name;
  std::string end = "PK\x05\x06" + le16(0) + le16(0) + le16(1) + le16(1) +
                    le32(static_cast<uint32_t>(central.size())) +
                    le32(static_cast<uint32_t>(local.size())) + le16(0);
  return local + central + end;
}

// The smallest JPEG the marker walk takes: a frame, a scan and its end.
const std::string kTinyJpeg = std::string(
    "\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00"
    "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\x34\xFF\xD9",
    29);

// A JPEG whose Exif block holds the tiny JPEG on a sector boundary of the file.
std::string jpegWithAlignedThumbnail(const std::string& main) {
  std::string exif = "Exif" + std::string(2, '\0') + std::string(512 - 6 - 6, 'e') + kTinyJpeg;
  return main.substr(0, 2) + "\xFF\xE1" +
         std::string(1, static_cast<char>((exif.size() + 2) >> 8)) +
         std::string(1, static_cast<char>((exif.size() + 2) & 0xFF)) + exif + main.substr(2);
}

// An EPS whose binary header names its PostScript and a TIFF preview that
// begins on a sector boundary of the file.
std::string epsWithAlignedPreview(const std::string& postScript, const std::string& tiff) {
  constexpr uint32_t kHeader = 30;
  const std::string padded =
      postScript + std::string((512 - (kHeader + postScript.size()) % 512) % 512, '\n');
  const auto length = static_cast<uint32_t>(padded.size());
  return "\xC5\xD0\xD3\xC6" + le32(kHeader) + le32(length) + le32(0) + le32(0) +
         le32(kHeader + length) + le32(static_cast<uint32_t>(tiff.size())) + le16(0xFFFF) + padded +
         tiff;
}

// A PDF whose one stream holds `inner` from a sector boundary of the file on,
// its cross reference named by "startxref" where it lies, or a sector short.
std::string pdfAround(const std::string& inner, bool pointerRight) {
  const std::string version = "%PDF-1.4\n", object = "1 0 obj\n<< /Length " +
                                                     std::to_string(inner.size()) + " >>\nstream\n";
  const std::string comment =
      "%" + std::string(512 - version.size() - object.size() - 2, 'c') + "\n";
  const std::string body = version + comment + object + inner + "\nendstream\nendobj\n";
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", version.size() + comment.size());
  return body + "xref\n0 2\n0000000000 65535 f \n" + entry +
         "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(pointerRight ? body.size() : body.size() - 512) + "\n%%EOF\n";
}

// An F4V whose second top-level box begins on a sector boundary of the file
// (a free box after its file type box): a box of one ISO media file is no
// QuickTime movie of its own.
std::string f4vWithAlignedBox(const std::string& f4v) {
  const uint32_t typeBox = static_cast<uint8_t>(f4v[3]);  // a file type box is short
  const uint32_t freeBox = 512 - typeBox;
  return f4v.substr(0, typeBox) + be32(freeBox) + "free" + std::string(freeBox - 8, '\0') +
         f4v.substr(typeBox);
}

// A TrueType font whose largest table holds `inner` from a sector boundary
// of the file on, the table's sum in the directory made right again.
std::string fontHolding(std::string font, const std::string& inner) {
  auto be = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(font[at + i]);
    return v;
  };
  const size_t tables = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
  size_t largest = 12;
  for (size_t record = 12; record < 12 + 16 * tables; record += 16)
    if (be(record + 12) > be(largest + 12)) largest = record;
  const size_t offset = be(largest + 8), length = be(largest + 12);
  const size_t at = (offset + 511) / 512 * 512;
  if (at + inner.size() > offset + length) return {};
  font.replace(at, inner.size(), inner);
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < length ? static_cast<uint8_t>(font[offset + i + k]) : 0);
    sum += word;
  }
  return font.replace(largest + 4, 4, be32(sum));
}

std::string imageOf(const std::string& bytes) {
  std::string path = MakeTempFolder() + "/inside.img";
  WriteFile(path, bytes);
  return path;
}

}  // namespace

TEST(MennickContainment, FilesInsideACarveOfUncheckedSamplesAreFoundAndWritten) {
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  // a fragmented WAV: its header claims 1 MiB, its own samples stop after
  // 40 KiB, and other files lie in the rest of the span
  std::string image = RandomBytes(65536, 52) + wavClaiming(1 << 20, 40000);
  image += RandomBytes(128 * 1024 - image.size() % 512, 53);
  const uint64_t jpegAt = image.size();
  image += jpeg + RandomBytes(4096 - jpeg.size() % 512, 54);
  const uint64_t pngAt = image.size();
  image += png + RandomBytes(2 << 20, 55);
  const std::set<Find> expected = {
      {65536, (1u << 20) + 44, "WAV"}, {jpegAt, jpeg.size(), "JPEG"}, {pngAt, png.size(), "PNG"}};
  const std::string path = imageOf(image);
  for (const char* mask : {"11111", "111111"}) {
    SCOPED_TRACE(mask);
    std::set<Find> found =
        AsFinds(RunScanner("-v -o 0 -x " + std::string(mask) + " -e disk", path).found);
    EXPECT_TRUE(found == expected) << Difference(found, expected);
  }
  std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
  const std::multiset<std::string> written = WrittenFiles(out);
  EXPECT_EQ(written.count("JPEG:" + jpeg), 1u);
  EXPECT_EQ(written.count("PNG:" + png), 1u);
  EXPECT_EQ(written.size(), 3u);
}

TEST(MennickContainment, FilesTheirContainerAccountsForAreNoFindsOfTheirOwn) {
  const std::string png = ReadWholeFile(SamplePath("PNG"));
  const struct {
    std::string name, file, format;
  } cases[] = {
      {"a PNG stored in a ZIP", zipStoring(png), "ZIP"},
      {"a thumbnail in a JPEG", jpegWithAlignedThumbnail(ReadWholeFile(SamplePath("JPEG"))),
       "JPEG"},
      {"a TIFF preview in an EPS",
       epsWithAlignedPreview(ReadWholeFile(SamplePath("EPS")), ReadWholeFile(SamplePath("TIFF"))),
       "EPS"},
      {"a PNG in a PDF whose cross reference lies where it says", pdfAround(png, true), "PDF"},
      {"a box of an F4V", f4vWithAlignedBox(ReadWholeFile(SamplePath("F4V"))), "F4V"},
      {"a PNG in a font table whose sum holds", fontHolding(ReadWholeFile(SamplePath("TTF")), png),
       "TTF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    const std::string path = imageOf(RandomBytes(65536, 56) + c.file + RandomBytes(65536, 57));
    std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", path).found);
    EXPECT_EQ(found, (std::set<Find>{{65536, c.file.size(), c.format}}));
  }
}

// A byte-by-byte scan finds files off the disk's sectors; inside a file it
// could not check, it looks on that file's own sectors: a raw photo's
// preview that falls on a disk sector by chance is no find of its own, a
// file a wrong length covers on the container's sectors is.
TEST(MennickContainment, AByteByByteScanLooksInsideAFileOnItsOwnSectors) {
  const std::string orf = ReadWholeFile(SamplePath("ORF"));
  const size_t preview = orf.find("\xFF\xD8\xFF", 1);
  ASSERT_NE(preview, std::string::npos);
  ASSERT_NE(preview % 512, 0u);
  const uint64_t orfAt = 65536 + 512 - preview % 512;
  std::string image =
      RandomBytes(orfAt, 70) + orf + RandomBytes(65536 - orf.size() % 512 + 333, 71);
  const uint64_t wavAt = image.size();
  image += wavClaiming(1 << 20, 40000);
  image += RandomBytes(wavAt + 128 * 1024 - image.size(), 72);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  const uint64_t jpegAt = image.size();
  image += jpeg + RandomBytes(2 << 20, 73);
  const std::set<Find> expected = {
      {orfAt, orf.size(), "ORF"}, {wavAt, (1u << 20) + 44, "WAV"}, {jpegAt, jpeg.size(), "JPEG"}};
  std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", imageOf(image)).found);
  EXPECT_TRUE(found == expected) << Difference(found, expected);
}

// A PDF whose cross reference table begins where "startxref" says and runs
// on past a sector boundary: the table's entries must read.
std::string pdfWithTableAcrossASector(const std::string& inner) {
  std::string pdf = pdfAround(inner, true);
  const size_t table = pdf.find("xref\n0 2"), pointer = pdf.rfind("startxref\n");
  const size_t pad = (512 - (table + 2 + 8) % 512) % 512;  // "xref" 8 bytes before a boundary
  const std::string comment = "%" + std::string(pad, 'p') + "\n";
  std::string moved = pdf.substr(0, table) + comment + pdf.substr(table, pointer - table);
  return moved + "startxref\n" + std::to_string(table + comment.size()) + "\n%%EOF\n";
}

// A PDF's end is found by its last end marker, and nothing checks the bytes
// before it but its cross reference: where "startxref" names another place,
// or the table there runs into other data, the PDF may be pieces of one with
// other files between them.
TEST(MennickContainment, APdfWhoseCrossReferenceLiesElsewhereHidesNoFileInItsSpan) {
  const std::string png = ReadWholeFile(SamplePath("PNG")), pdf = pdfAround(png, false);
  const std::string path = imageOf(RandomBytes(65536, 58) + pdf + RandomBytes(65536, 59));
  std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", path).found);
  const std::set<Find> expected = {{65536, pdf.size(), "PDF"}, {65536 + 512, png.size(), "PNG"}};
  EXPECT_TRUE(found == expected) << Difference(found, expected);

  // the rest of the table, and the end after it, lie past a file in the way
  const std::string whole = pdfWithTableAcrossASector(RandomBytes(100, 66));
  const size_t split = whole.find("xref\n0 2") + 8;  // the table's first entry on
  ASSERT_EQ(split % 512, 0u);
  const std::string between = png + RandomBytes(512 - png.size() % 512, 67);
  const std::string pieces = whole.substr(0, split) + between + whole.substr(split);
  found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk",
                             imageOf(RandomBytes(65536, 68) + pieces + RandomBytes(65536, 69)))
                      .found);
  EXPECT_EQ(found.count({65536 + split, png.size(), "PNG"}), 1u) << Difference(found, {});
}

// An MP3's frames are checked each by the header that follows it, its last
// one only by a tag: an MP3 cut inside a frame, another file after the cut,
// claims that file's first bytes. The file is found all the same.
TEST(MennickContainment, AFileAfterAnMp3CutInsideAFrameIsFound) {
  const std::string mp3 = ReadWholeFile(SamplePath("MP3")), png = ReadWholeFile(SamplePath("PNG"));
  const uint64_t cut = mp3.size() / 2 / 512 * 512;
  ASSERT_NE(static_cast<uint8_t>(mp3[cut]), 0xFF) << "the cut falls between frames";
  const uint64_t pngAt = 65536 + cut;
  const std::string image =
      RandomBytes(65536, 60) + mp3.substr(0, cut) + png + RandomBytes(65536, 61);
  const std::string path = imageOf(image);
  const std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 11111 -e disk", path).found);
  EXPECT_EQ(found.count({pngAt, png.size(), "PNG"}), 1u) << Difference(found, {});
  const std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
  EXPECT_EQ(WrittenFiles(out).count("PNG:" + png), 1u);
}

namespace {

uint64_t leAt(const std::string& bytes, size_t at, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// A 64-bit ELF whose section header table gives its read-only data section
// (loaded, in a segment of a few bytes) `size` bytes: the entries disagree.
std::string elfWithSectionOf(std::string elf, uint64_t size) {
  const uint64_t table = leAt(elf, 40, 8), count = leAt(elf, 60, 2);
  const uint64_t names = leAt(elf, table + 64 * leAt(elf, 62, 2) + 24, 8);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t entry = table + 64 * i;
    const size_t name = names + leAt(elf, entry, 4);
    if (elf.compare(name, 8, std::string(".rodata\0", 8)) == 0)
      elf.replace(entry + 32, 8, le32(static_cast<uint32_t>(size)) + le32(0));
  }
  return elf;
}

}  // namespace

// A carve whose length nothing checks, or that ends where its headers
// disagree, hides no file in its span: an ELF whose second piece (with its
// section header table) lies elsewhere, one whose section header table
// names a section far beyond the segments that load it, and a bitmap whose
// header claims more bytes than its first piece holds. Each is followed by
// ordinary files; every one of them is found and written, and the ELF comes
// out no longer than its program headers place it.
TEST(MennickContainment, FilesInTheSpanOfAFragmentedElfOrBitmapAreFound) {
  const std::string elf = ReadWholeFile(SamplePath("ELF")),
                    bmp = SampleLongerThan("BMP", 64 * 1024);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_EQ(elf.compare(0, 5,
                        "\x7F"
                        "ELF\x02"),
            0)
      << "a 64-bit sample";
  const struct {
    std::string name, format, firstPiece;
  } cases[] = {
      {"an ELF in pieces", "ELF", elf.substr(0, 8192)},
      {"an ELF whose sections disagree", "ELF", elfWithSectionOf(elf, 4 << 20)},
      {"a bitmap in pieces", "BMP", bmp.substr(0, 32 * 1024)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = RandomBytes(65536, 62) + c.firstPiece;
    image += RandomBytes(4096 - image.size() % 4096, 63);
    const uint64_t jpegAt = image.size();
    image += jpeg + RandomBytes(4096 - jpeg.size() % 4096, 64);
    const uint64_t pngAt = image.size();
    image += png + RandomBytes(8 << 20, 65);
    const std::string path = imageOf(image);
    const std::vector<FoundLine> found = RunScanner("-v -o 0 -x 11111 -e disk", path).found;
    const std::set<Find> finds = AsFinds(found);
    EXPECT_EQ(finds.count({jpegAt, jpeg.size(), "JPEG"}), 1u) << Difference(finds, {});
    EXPECT_EQ(finds.count({pngAt, png.size(), "PNG"}), 1u) << Difference(finds, {});
    for (const FoundLine& line : found) {
      if (line.format == "ELF" && line.start == 65536) {
        EXPECT_LE(line.length, elf.size());
      }
    }
    const std::string out = MakeTempFolder();
    RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_EQ(written.count("JPEG:" + jpeg), 1u);
    EXPECT_EQ(written.count("PNG:" + png), 1u);
  }
}

// A movie box whose header reads right, its claimed span holding other
// files, a movie whose media data claims such a span, an AVI whose header
// or movie list claims it, a Matroska segment or cluster that does, and a
// sound whose samples do: none hides a file
// whose head lies in the span (a movie of its own family among them),
// whichever sector the scan starts at, listed or written.
TEST(MennickContainment, FilesInTheSpanOfAMovieAreFoundWhereverTheScanStarts) {
  constexpr uint64_t kHeadAt = 65536, kSpan = 2 << 20;
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    mp4 = ReadWholeFile(SamplePath("MP4")), png = ReadWholeFile(SamplePath("PNG"));
  const std::string avi = ReadWholeFile(SamplePath("AVI")),
                    webm = ReadWholeFile(SamplePath("WebM"));
  const std::string fileType = IsoBox("ftyp", "isom" + be32(0) + "isom");
  const std::string movie = fileType + IsoBox("moov", MovieHeader(0) + EmptyTrack());
  const std::string riff = "RIFF" + le32(kSpan) + "AVI ";
  const std::string aviWithAFrame =
      riff + AviHeaderList() + "LIST" +
      le32(static_cast<uint32_t>(kSpan - 12 - AviHeaderList().size())) + "movi" +
      RiffChunk("00dc", RandomBytes(1000, 85));
  const struct {
    std::string name, head, format;
    uint64_t found;  // the head's own find, 0 where it is none
  } cases[] = {
      {"a bare movie box", be32(kSpan) + "moov" + MovieHeader(0), "MP4", 0},
      {"a movie whose media data claims the span", movie + be32(kSpan) + "mdat", "MP4",
       movie.size() + kSpan},
      {"an AVI whose header list claims the span",
       riff + "LIST" + le32(kSpan - 12) + "hdrl" + RiffChunk("avih", std::string(56, '\0')), "AVI",
       0},
      {"an AVI whose movie list claims the span", aviWithAFrame, "AVI", aviWithAFrame.size()},
      {"a Matroska segment claiming the span, its info first",
       EbmlHeader("matroska") + SegmentHead(kSpan) +
           EbmlElement("\x15\x49\xA9\x66", EbmlElement("\x2A\xD7\xB1", be32(1000000))),
       "MKV", 0},
      {"a Matroska cluster claiming the span",
       EbmlHeader("matroska") + SegmentHead(kSpan) + EbmlElement("\x1F\x43\xB6\x75", kSpan - 12) +
           EbmlElement("\xE7", "\x01"),
       "MKV", 0},
      {"a Matroska block that spans it",
       EbmlHeader("matroska") + SegmentHead(kSpan) + EbmlElement("\x1F\x43\xB6\x75", kSpan - 12) +
           EbmlElement("\xE7", "\x01") + EbmlElement("\xA3", kSpan - 31),
       "MKV", EbmlHeader("matroska").size() + 12 + kSpan},
      {"a sound whose samples claim the span", wavClaiming(kSpan, 0), "WAV", kSpan + 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = RandomBytes(kHeadAt, 80) + c.head;
    const uint64_t jpegAt = kHeadAt + 256 * 1024, mp4At = kHeadAt + 512 * 1024,
                   pngAt = kHeadAt + 768 * 1024, aviAt = kHeadAt + 1024 * 1024,
                   webmAt = kHeadAt + 1280 * 1024;
    image += RandomBytes(jpegAt - image.size(), 81) + jpeg;
    image += RandomBytes(mp4At - image.size(), 82) + mp4;
    image += RandomBytes(pngAt - image.size(), 83) + png;
    image += RandomBytes(aviAt - image.size(), 86) + avi;
    image += RandomBytes(webmAt - image.size(), 87) + webm;
    image += RandomBytes(4 * kSpan - image.size(), 84);
    const std::string path = imageOf(image);
    const std::set<Find> planted = {{jpegAt, jpeg.size(), "JPEG"},
                                    {mp4At, mp4.size(), "MP4"},
                                    {pngAt, png.size(), "PNG"},
                                    {aviAt, avi.size(), "AVI"},
                                    {webmAt, webm.size(), "WebM"}};
    for (const uint64_t start : {uint64_t{0}, kHeadAt, kHeadAt + 512, jpegAt, mp4At}) {
      SCOPED_TRACE("from " + std::to_string(start));
      const std::string from = " -o " + std::to_string(start) + " -x 11111 -e disk";
      const std::set<Find> found = AsFinds(RunScanner("-v" + from, path).found);
      for (const Find& file : planted) {
        if (std::get<0>(file) >= start) {
          EXPECT_EQ(found.count(file), 1u) << Difference(found, {file});
        }
      }
      const bool headScanned = start <= kHeadAt;
      EXPECT_EQ(found.count({kHeadAt, c.found, c.format}), c.found && headScanned ? 1u : 0u)
          << Difference(found, {});
      const std::string out = MakeTempFolder();
      RunScanner("-1" + from + " -p " + out + "//", path);
      const std::multiset<std::string> written = WrittenFiles(out);
      EXPECT_EQ(written.count("MP4:" + mp4), start <= mp4At ? 1u : 0u);
      EXPECT_EQ(written.count("JPEG:" + jpeg), start <= jpegAt ? 1u : 0u);
      EXPECT_EQ(written.count("PNG:" + png), 1u);
      EXPECT_EQ(written.count("AVI:" + avi), 1u);
      EXPECT_EQ(written.count("WebM:" + webm), 1u);
    }
  }
}
