// Every format of the catalogue, read from the scanner's own definitions so
// that no format can be left untested: each sample found alone with its
// exact start and length, sector by sector and byte by byte at an odd
// offset; and the end of the formats that end at a closing mark.
#include "ByteFields.h"
#include "Samples.h"
#include "ScanRun.h"

#include <gtest/gtest.h>

#include <map>

using namespace mennick_test;

namespace {

std::vector<std::string> catalogueNames() {
  std::vector<std::string> names;
  for (const CatalogueFormat& format : CatalogueFormats()) names.push_back(format.name);
  return names;
}

std::string sampleBytes(const std::string& file) {
  return ReadFile(Samples().samples + "/" + file);
}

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
  for (const std::string& name : catalogueNames()) expected[name] = 2;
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
    const std::string sample = sampleBytes(file);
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

INSTANTIATE_TEST_SUITE_P(Mennick, EachFormat, ::testing::ValuesIn(catalogueNames()),
                         [](const auto& info) { return "F" + info.param; });

// A file that ends at a closing mark takes one line end after it, and no
// more, when more text follows: a line-end byte of what follows on the disk
// is not the file's. (For PDF and RTF a NUL byte follows as well: their
// grammar allows one line end, whatever follows.)
TEST(MennickFileEnd, ALineEndOfTheBytesThatFollowIsNotTakenIntoTheFile) {
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (format != "PDF" && format != "HTML" && format != "XML" && format != "RTF") continue;
    const std::string sample = sampleBytes(file);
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

// Formats whose end is found by a rule rather than a length (a walk that
// stops at the first implausible record, a trailer, the farthest part a
// header names, the fill after a trailer) come out exact when zeros, the rest
// of a cluster, follow them, as they do before random bytes.
TEST(MennickFileEnd, FilesEndedByARuleComeOutExactBeforeZeros) {
  const std::set<std::string> formats = {"PCAP",    "PCAPNG", "CPIO", "FITS", "DWG", "DMG", "SWF",
                                         "TORRENT", "BLEND",  "JP2",  "CAF",  "WV",  "RM"};
  int samples = 0;
  for (const auto& [file, format] : SampleList()) {
    if (!formats.count(format)) continue;
    ++samples;
    SCOPED_TRACE(file);
    const std::string sample = sampleBytes(file);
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
    const std::string sample = sampleBytes(file);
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
