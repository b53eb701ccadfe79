// Every format of the catalogue, read from the scanner's own definitions so
// that no format can be left untested: each sample found alone with its
// exact start and length, sector by sector and byte by byte at an odd
// offset; and the end of the formats that end at a closing mark.
#include "ByteFields.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <map>

using namespace mennick_test;

namespace {

std::string writeTemp(const std::string& name, const std::string& bytes) {
  std::string path = MakeTempFolder() + "/" + name;
  WriteFile(path, bytes);
  return path;
}

}  // namespace

TEST(MennickCatalogue, EveryFormatHasTwoSamples) {
  std::map<std::string, int> samples;
  for (const auto& [file, format] : SampleList()) ++samples[format];
  std::map<std::string, int> expected;
  for (const std::string& name : CatalogueNames()) expected[name] = 2;
  EXPECT_EQ(samples, expected);
}

class EachFormat : public ::testing::TestWithParam<std::string> {};

TEST_P(EachFormat, IsFoundWithItsExactStartAndLengthInBothScans) {
  const std::string format = GetParam();
  int samples = 0;
  for (const auto& [file, name] : SampleList()) {
    if (name != format) continue;
    ++samples;
    SCOPED_TRACE(file);
    const std::string sample = SampleBytes(file);
    struct Case {
      const char* mask;
      uint64_t offset;
    } cases[] = {{"11111", 65536}, {"111111", 65536 + 333}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.mask);
      std::string image = RandomBytes(c.offset, 11) + sample + RandomBytes(65536, 12);
      auto found =
          RunScanner("-v -o 0 -x " + std::string(c.mask) + " -e disk", writeTemp("one.img", image))
              .found;
      EXPECT_EQ(AsFinds(found), (std::set<Find>{{c.offset, sample.size(), format}}));
    }
  }
  EXPECT_EQ(samples, 2);
}

INSTANTIATE_TEST_SUITE_P(Mennick, EachFormat, ::testing::ValuesIn(CatalogueNames()),
                         [](const auto& info) { return "F" + info.param; });

// A file that ends at a closing mark takes one line end after it, and no
// more, when more text follows: a line-end byte of what follows on the disk
// is not the file's. (For PDF and RTF a NUL byte follows as well: their
// grammar allows one line end, whatever follows.)
TEST(MennickFileEnd, ALineEndOfTheBytesThatFollowIsNotTakenIntoTheFile) {
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (format != "PDF" && format != "HTML" && format != "XML" && format != "RTF") continue;
    const std::string sample = SampleBytes(file);
    ASSERT_EQ(sample.back(), '\n') << file;
    ++samples;
    const struct {
      const char *bytes, *name;
    } nexts[] = {{"\n", "LF"}, {"\r", "CR"}, {"\r\n", "CR LF"}, {"\n\n", "LF LF"}};
    const std::string after = format == "PDF" || format == "RTF" ? std::string(1, '\0') : "x";
    for (const auto& next : nexts) {
      SCOPED_TRACE(file + " followed by " + next.name);
      std::string image =
          RandomBytes(65536, 13) + sample + next.bytes + after + RandomBytes(65536, 14);
      auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
      EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, sample.size(), format}}));
    }
  }
  EXPECT_EQ(samples, 8);
}

// Text files end where their grammar ends them, and come out exact whether
// zeros (the rest of a cluster) or random bytes follow: a closing tag spelt
// across lines, blank lines and a comment after the root, a script without
// its last line end.
TEST(MennickFileEnd, TextFilesComeOutExactBeforeZerosAndBeforeRandomBytes) {
  const std::string page = "<!DOCTYPE html>\n<html><body>\n<p>lost</p>\n</body>\n";
  const std::string list = "<?xml version=\"1.0\"?>\n<list>\n  <item>1</item>\n";
  const std::string script = "#!/bin/sh\necho one\necho two\n";
  const std::string mail = "Return-Path: <a@example.org>\nFrom: a@example.org\nSubject: lost\n";
  const std::string parts =
      "Content-Type: multipart/mixed;\n boundary=\"b1\"\n\n--b1\n\none\n--b1\n\ntwo\n";
  const std::string postScript =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n";
  const struct {
    std::string name, bytes, format;
    bool beforeZerosOnly;  // an end no rule can tell from random text that follows
  } cases[] = {
      {"end tag across lines", page + "</HTML\n>\n", "HTML", false},
      {"end tag with blanks", page + "</html \t>\n", "HTML", false},
      {"no line end", page + "</html>", "HTML", false},
      {"CR LF", page + "</html>\r\n", "HTML", false},
      {"blank lines after", page + "</html>\n\n\n", "HTML", true},
      {"comment after", page + "</html>\n<!-- made at night -->\n", "HTML", false},
      {"XML end tag across lines", list + "</list\n>\n", "XML", false},
      {"XML blank line after", list + "</list>\r\n\r\n", "XML", true},
      {"script without its last line end", script + "exit 0", "SH", true},
      {"script", script + "exit 0\n", "SH", false},
      {"mail of one part", mail + "\nline one\nline two\n", "EML", false},
      {"mail of one part without its last line end", mail + "\nline one\nline two", "EML", true},
      {"mail of several parts", mail + parts + "--b1--\r\n", "EML", false},
      {"mail whose parts hold a line like the closing one", mail + parts + "--b12--\n--b1--\n",
       "EML", false},
      {"SVG end tag across lines", "<svg width=\"4\">\n<rect/>\n</svg\n>\n", "SVG", false},
      {"EPS holding a document of its own",
       postScript + "%%BeginDocument: a.eps\n" + postScript + "%%EOF\n%%EndDocument\n%%EOF\r\n",
       "EPS", false},
      {"Latin-1 script after \"#! \"",
       "#! /usr/bin/env python3\n# J\xFCrgen wrote this\nprint(1)\n", "SH", false},
  };
  for (const auto& c : cases) {
    for (bool zeros : {true, false}) {
      if (!zeros && c.beforeZerosOnly) continue;
      SCOPED_TRACE(c.name + (zeros ? " before zeros" : " before random bytes"));
      // random bytes that begin with text that is no line end and no blank
      const std::string after =
          zeros ? std::string(4096, '\0') : std::string("x").append(RandomBytes(4096, 15));
      std::string image = RandomBytes(65536, 16) + c.bytes + after + RandomBytes(65536, 17);
      auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
      EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, c.bytes.size(), c.format}}));
    }
  }
}

// A lone "\r" just after a file's last "\n" is the first byte of what
// follows, not a line end of the file: in random bytes it comes once in 256.
TEST(MennickFileEnd, AReturnAfterTheLastNewlineIsNotTheFiles) {
  const std::string page = "<!DOCTYPE html>\n<html><body>\n<p>lost</p>\n</body>\n";
  const struct {
    std::string name, bytes;
  } cases[] = {
      {"LF", page + "</html>\n"},
      {"CR LF", page + "</html>\r\n"},
      {"blank line, LF", page + "</html>\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = RandomBytes(65536, 16) + c.bytes + "\r\x0e" + RandomBytes(65536, 17);
    auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
    EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, c.bytes.size(), "HTML"}}));
  }
}

// Formats whose end is found by a rule rather than a length (a walk that
// stops at the first implausible record, a trailer, the farthest part a
// header names, the fill after a trailer) come out exact when zeros, the rest
// of a cluster, follow them, as they do before random bytes.
TEST(MennickFileEnd, FilesEndedByARuleComeOutExactBeforeZeros) {
  const std::set<std::string> formats = {"PCAP", "PCAPNG",  "CPIO",  "FITS", "DWG",       "DMG",
                                         "SWF",  "TORRENT", "BLEND", "LZIP", "LZ4LEGACY", "BPLIST",
                                         "JP2",  "CAF",     "WV",    "RM",    "XCF"};
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (!formats.count(format)) continue;
    ++samples;
    SCOPED_TRACE(file);
    const std::string sample = SampleBytes(file);
    std::string image =
        RandomBytes(65536, 18) + sample + std::string(8192, '\0') + RandomBytes(65536, 19);
    auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
    EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, sample.size(), format}}));
  }
  EXPECT_EQ(samples, 2 * static_cast<int>(formats.size()));
}

// A sound file whose data chunk was never given its length (-1: it runs to
// the end of the file) ends where the sector of zeros after it begins,
// without the zeros that fill its last sector.
TEST(MennickFileEnd, SoundDataOfNoLengthEndsBeforeASectorOfZeros) {
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (format != "CAF") continue;
    const std::string sample = SampleBytes(file);
    const size_t data = sample.find("data");
    uint64_t size = 0;
    for (size_t i = 0; data != std::string::npos && i < 8; ++i)
      size = size << 8 | static_cast<uint8_t>(sample[data + 4 + i]);
    if (data == std::string::npos || data + 12 + size != sample.size()) continue;  // not last
    ++samples;
    std::string open = sample;
    open.replace(data + 4, 8, std::string(8, '\xFF'));
    const struct {
      const char* name;
      std::string bytes;
    } cases[] = {
        {"ending within a sector", open},
        {"ending on a sector boundary", open.substr(0, open.size() / 512 * 512)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(file + " " + c.name);
      std::string image =
          RandomBytes(65536, 23) + c.bytes + std::string(8192, '\0') + RandomBytes(65536, 24);
      auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
      EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, c.bytes.size(), "CAF"}}));
    }
  }
  EXPECT_EQ(samples, 1);
}

namespace {

// A disk image whose data fork is stored as it stands (no compressed chunk
// marks its start): data, property list, and the trailer naming both.
std::string storedDiskImage(size_t dataBytes, uint64_t namedPlistAt) {
  const std::string data = RandomBytes(dataBytes, 20);
  const std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n";
  std::string trailer = "koly" + be32(4) + be32(512) + be32(1) + be64(0) + be64(0) +
                        be64(data.size()) + be64(0) + be64(0);
  trailer.resize(216, '\0');
  trailer += be64(namedPlistAt) + be64(plist.size());
  trailer.resize(512, '\0');
  return data + plist + trailer;
}

}  // namespace

// A disk image that only its trailer marks is found from the trailer, which
// must name where the property list lies; the image starts where the
// trailer's parts begin.
TEST(MennickFileEnd, ADiskImageIsFoundFromItsTrailer) {
  const size_t plistBytes = storedDiskImage(0, 0).size() - 512;
  // data whose length puts the trailer on a sector boundary
  const size_t dataBytes = 8 * 512 - plistBytes;
  const struct {
    const char* name;
    std::string image;
    bool found;
  } cases[] = {
      {"trailer naming its parts", storedDiskImage(dataBytes, dataBytes), true},
      {"trailer naming the wrong place", storedDiskImage(dataBytes, dataBytes - 512), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = RandomBytes(65536, 21) + c.image + RandomBytes(65536, 22);
    auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
    std::set<Find> expected;
    if (c.found) expected.insert({65536, c.image.size(), "DMG"});
    EXPECT_EQ(AsFinds(found), expected);
  }
}

namespace {

// Finds in an image of random bytes, `bytes` and what follows them (zeros,
// the rest of a cluster, or random bytes).
std::set<Find> findsBefore(const std::string& bytes, bool zeros) {
  const std::string after = zeros ? std::string(4096, '\0') : RandomBytes(4096, 23);
  std::string image = RandomBytes(65536, 24) + bytes + after + RandomBytes(65536, 25);
  return AsFinds(RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found);
}

std::string lz4LegacyBlock(const std::string& compressed) {
  return le32(static_cast<uint32_t>(compressed.size())) + compressed;
}

// An LZ4 block that decodes to the full 8 MiB: a literal, a match that
// repeats it, and the five literals a block ends with.
std::string fullLz4Block() {
  std::string block =
      "\x1F"
      "a" +
      le16(1);
  uint64_t extension = (8u << 20) - 1 - 5 - 4 - 15;
  for (; extension >= 255; extension -= 255) block += '\xFF';
  block += static_cast<char>(extension);
  return lz4LegacyBlock(block +
                        "\x50"
                        "bcdef");
}

// An LZ4 block of literals alone (fewer than 15).
std::string literalLz4Block(const std::string& text) {
  return lz4LegacyBlock(static_cast<char>(text.size() << 4) + text);
}

}  // namespace

// An LZ4 legacy frame has no end mark: it ends after a block that decodes to
// less than 8 MiB, or after a full block where no block that decodes
// follows; every block is decoded to check it. A frame of the other kind
// that follows is another file.
TEST(MennickFileEnd, AnLz4LegacyFrameEndsAtItsShortBlockOrWhereNoBlockFollows) {
  const std::string magic = le32(0x184C2102);
  const std::string full = fullLz4Block(), last = literalLz4Block("lost notes\n");
  const struct {
    const char* name;
    std::string bytes;
    size_t length;  // 0: no find
  } cases[] = {
      {"full block, then a short one", magic + full + last,
       magic.size() + full.size() + last.size()},
      {"full block, then the next frame", magic + full + magic + last,
       2 * magic.size() + full.size() + last.size()},
      {"full block alone", magic + full, magic.size() + full.size()},
      {"short block, then another block", magic + last + literalLz4Block("more"),
       magic.size() + last.size()},
      {"full block, then a match reaching before its block",
       magic + full +
           lz4LegacyBlock("\x10"
                          "a" +
                          le16(2) +
                          "\x50"
                          "bcdef"),
       magic.size() + full.size()},
      {"a first block that does not close with literals",
       magic + lz4LegacyBlock("\x40"
                              "abcd" +
                              le16(4)),
       0},
  };
  for (const auto& c : cases) {
    for (bool zeros : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (zeros ? " before zeros" : " before random bytes"));
      std::set<Find> expected;
      if (c.length) expected.insert({65536, c.length, "LZ4LEGACY"});
      EXPECT_EQ(findsBefore(c.bytes, zeros), expected);
    }
  }
  // an LZ4 frame that a legacy frame follows directly: two files (the scan
  // byte by byte finds the second wherever the first ends)
  const std::string frame = ReadWholeFile(SamplePath("LZ4"));
  const std::string image = RandomBytes(65536, 26) + frame + magic + last + RandomBytes(65536, 27);
  EXPECT_EQ(AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", writeTemp("one.img", image)).found),
            (std::set<Find>{{65536, frame.size(), "LZ4"},
                            {65536 + frame.size(), magic.size() + last.size(), "LZ4LEGACY"}}));
}

// LZIP members are decoded to their checked end: a member whose compressed
// bytes or trailer were changed ends the file after the member before it.
TEST(MennickFileEnd, LzipFilesEndAfterTheirLastSoundMember) {
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (format != "LZIP") continue;
    const std::string sample = SampleBytes(file);
    uint64_t lastMember = 0;
    for (int i = 7; i >= 0; --i)
      lastMember = lastMember << 8 | static_cast<uint8_t>(sample[sample.size() - 8 + i]);
    if (lastMember >= sample.size()) continue;  // one member only
    ++samples;
    const size_t first = sample.size() - lastMember;
    std::string flipped = sample, resized = sample;
    flipped[first + lastMember / 2] ^= 0x20;
    resized[sample.size() - 8] ^= 0x01;
    const struct {
      const char* name;
      const std::string& bytes;
      size_t length;
    } cases[] = {
        {"both members", sample, sample.size()},
        {"a bit of the second member's data flipped", flipped, first},
        {"the second member's size changed", resized, first},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(findsBefore(c.bytes, true), (std::set<Find>{{65536, c.length, "LZIP"}}));
    }
  }
  EXPECT_EQ(samples, 1);
}

namespace {

// A binary property list of an array holding false and 1, its offset table
// (of 1-byte entries) at 14 and the trailer that names it.
std::string smallPropertyList(const std::string& table, uint64_t namedTableAt) {
  return std::string("bplist00\xA2\x01\x02\x08\x10\x01", 14) + table + std::string(6, '\0') +
         "\x01\x01" + be64(3) + be64(0) + be64(namedTableAt);
}

}  // namespace

// A binary property list ends right after the trailer that names the table
// following the objects walked: a false object (whose marker reads like the
// table's first entry) is no table, and a trailer or table that does not fit
// the objects is no list.
TEST(MennickFileEnd, ABinaryPropertyListEndsAtTheTrailerThatNamesItsTable) {
  const std::string sound = smallPropertyList("\x08\x0B\x0C", 14);
  const struct {
    const char* name;
    std::string bytes;
    bool found;
  } cases[] = {
      {"a false object before the table", sound, true},
      {"a trailer naming another place for the table", smallPropertyList("\x08\x0B\x0C", 13),
       false},
      {"a table entry past the objects", smallPropertyList("\x08\x0B\x0E", 14), false},
  };
  for (const auto& c : cases) {
    for (bool zeros : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (zeros ? " before zeros" : " before random bytes"));
      std::set<Find> expected;
      if (c.found) expected.insert({65536, c.bytes.size(), "BPLIST"});
      EXPECT_EQ(findsBefore(c.bytes, zeros), expected);
    }
  }
}
