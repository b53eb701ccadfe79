// The result archive's bytes and its reader: the worked example, a round
// trip, a cut at every byte, lengths no archive holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "explore/ResultArchive.h"
#include "shared/Records.h"
#include "tests/framework/TempFolder.h"

using explore::FoundFile;
using explore::ArchiveReader;
using Step = ArchiveReader::Step;

namespace {

// 1048576 is 0x100000 and 20480 is 0x5000, the two numbers written out in the golden bytes.
const FoundFile kExample{"jpg", "JPEG", 1048576, 20480, "/dev/rdisk2"};

// Two lowercase digits per byte, high half first; the byte is read as unsigned so values above
// 0x7f index correctly.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) (text += digits[byte >> 4]) += digits[byte & 15];
  return text;
}

class ResultArchive : public TempFolder {
 protected:
  // Each call with the default name overwrites the same file, which CutAtEveryByte relies on.
  std::filesystem::path write(const std::string& bytes, const std::string& name = "results.dat") {
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // Every file the reader gives, and the step it ended with.
  static std::pair<std::vector<FoundFile>, Step> readAll(const std::filesystem::path& file) {
    ArchiveReader reader(file);
    std::vector<FoundFile> files;
    FoundFile next;
    Step step;
    while ((step = reader.Next(next)) == Step::File) files.push_back(next);
    return {files, step};
  }
};

TEST_F(ResultArchive, WorkedExampleIsTheGoldenFile) {
  // Each record is a 4-byte big-endian key length and the key, then a 4-byte value length and the
  // value. Numbers are 8-byte big-endian. The size works out as keys 15+10+11+12+12 = 60, values
  // 3+4+8+8+11 = 34, and ten length fields × 4 = 40, for 134 in all.
  const std::string golden = "0000000f" + hex("array_extension") + "00000003" + hex("jpg") +
                             "0000000a" + hex("array_type") + "00000004" + hex("JPEG") +
                             "0000000b" + hex("array_start") + "00000008" + "0000000000100000" +
                             "0000000c" + hex("array_length") + "00000008" + "0000000000005000" +
                             "0000000c" + hex("array_source") + "0000000b" + hex("/dev/rdisk2");
  const std::string bytes = explore::ArchiveRecords(kExample);
  EXPECT_EQ(bytes.size(), 134u);
  EXPECT_EQ(hex(bytes), golden);
}

TEST_F(ResultArchive, RoundTrip) {
  const std::vector<FoundFile> files = {
      kExample, {"none", "TIFF", 0, 1, "/dev/sdb"}, {"pdf", "PDF", UINT64_MAX, UINT64_MAX, ""}};
  std::string bytes;
  for (const FoundFile& file : files) bytes += explore::ArchiveRecords(file);
  const auto [read, step] = readAll(write(bytes));
  EXPECT_EQ(step, Step::End);
  ASSERT_EQ(read.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(read[i].extension, files[i].extension);
    EXPECT_EQ(read[i].type, files[i].type);
    EXPECT_EQ(read[i].start, files[i].start);
    EXPECT_EQ(read[i].length, files[i].length);
    EXPECT_EQ(read[i].source, files[i].source);
  }
}

TEST_F(ResultArchive, KeysInCapitalsAndUnknownKeysAndMissingRecords) {
  using gVarnholtGlobals1::Prefs_MakeLine;
  // Keys are matched without regard to case, and an unknown key is skipped. A repeated
  // array_source begins a second file, which still has type GIF because type is not given again.
  const std::string bytes =
      Prefs_MakeLine("ARRAY_TYPE", "GIF") + Prefs_MakeLine("comment", "skipped") +
      Prefs_MakeLine("Array_Start", gVarnholtGlobals1::Str_MakeLong(7)) +
      Prefs_MakeLine("array_source", "x") +
      Prefs_MakeLine("array_source", "y");  // a group of one record: values carry over
  const auto [read, step] = readAll(write(bytes));
  EXPECT_EQ(step, Step::End);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].type, "GIF");
  EXPECT_EQ(read[0].start, 7u);
  EXPECT_EQ(read[1].type, "GIF");
}

TEST_F(ResultArchive, CutAtEveryByte) {
  const std::string first = explore::ArchiveRecords(kExample);
  const std::string whole = first + explore::ArchiveRecords({"png", "PNG", 2, 3, "/dev/sdb"});
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::filesystem::path file = write(whole.substr(0, cut));
    const auto [read, step] = readAll(file);
    // Files count only when all their bytes are present. A cut that falls exactly on a file
    // boundary (0, the end of the first file or the end of both) ends cleanly, and any other cut
    // reports Cut.
    const size_t complete = cut == whole.size() ? 2 : cut >= first.size() ? 1 : 0;
    const bool clean = cut == 0 || cut == first.size() || cut == whole.size();
    EXPECT_EQ(read.size(), complete) << "cut at " << cut;
    EXPECT_EQ(step, clean ? Step::End : Step::Cut) << "cut at " << cut;
    // Every prefix, the empty file included, still counts as an archive.
    EXPECT_TRUE(ArchiveReader(file).LooksLikeArchive()) << "cut at " << cut;
  }
}

TEST_F(ResultArchive, ForeignFilesAreNotArchives) {
  // Covers plain text, a key length of 15 whose key is one letter off array_extension, a length of
  // 0xffffffff, and a length of 3 with nothing after it.
  for (const std::string& bytes :
       {std::string("%PDF-1.4 some document"),
        std::string("\0\0\0\x0f"
                    "array_extensiom",
                    19),
        std::string("\xff\xff\xff\xff", 4), std::string("\0\0\0\x03", 4)}) {
    EXPECT_FALSE(ArchiveReader(write(bytes)).LooksLikeArchive()) << hex(bytes);
  }
  ArchiveReader missing(folder / "nothing.dat");
  EXPECT_TRUE(missing.OpenError());
  // A missing path and a folder both fail to open.
  EXPECT_TRUE(ArchiveReader(folder).OpenError());  // a folder is no archive file
}

TEST_F(ResultArchive, HugeLengthsAreRefusedWithoutAllocating) {
  // This program runs with ASan's allocation limit well below these lengths,
  // so an allocation of any of them would end it.
  using gVarnholtGlobals1::Str_MakeLong;
  const std::string key = Str_MakeLong(10) + "array_type";
  // A value length of 0xFFFFFFF0 in a file of a few dozen bytes is taken as a cut, not allocated.
  const std::string withinSmallFile = key + Str_MakeLong(0xFFFFFFF0u) + "JPEG";
  EXPECT_EQ(readAll(write(withinSmallFile)).second, Step::Cut);

  const std::string keyTooLong = Str_MakeLong(0x7FFFFFFFu) + "array_type";
  // The key length alone is far beyond the file, so it too reads as a cut.
  EXPECT_EQ(readAll(write(keyTooLong)).second, Step::Cut);

  // A file that really is that long (sparse): the length is still refused.
  const std::filesystem::path sparse = write(key + Str_MakeLong(0x80000000u));
  // resize_file pads the file with zeros up to the claimed length plus 64 bytes. The bytes exist,
  // so the result is Damaged rather than Cut, and no file is returned.
  std::filesystem::resize_file(sparse, 0x80000000ull + 64);
  const auto [read, step] = readAll(sparse);
  EXPECT_EQ(step, Step::Damaged);
  EXPECT_TRUE(read.empty());
}

}  // namespace
