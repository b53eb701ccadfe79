// Deleted files of an ext2 volume of 1 KiB blocks: a file written in one go
// lies in order with its indirect blocks among its data (after its 12th
// block, and from its 269th on a doubly indirect block and again an
// indirect one). Each format's walk breaks there; write mode leaves the
// indirect blocks out and writes every file whole.
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

void run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

struct Ext2File {
  std::string format, bytes;
  bool deleted;
};

// An ext2 volume of 1 KiB blocks holding `files` written one after another,
// the deleted ones removed again after all were written.
std::string ext2Volume(const std::vector<Ext2File>& files) {
  const std::string folder = MakeTempFolder(), image = folder + "/ext2.img";
  run("mke2fs -q -t ext2 -b 1024 -F '" + image + "' 8192");
  std::string writes, removals;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = "f" + std::to_string(i);
    WriteFile(folder + "/" + name, files[i].bytes);
    writes += "write " + folder + "/" + name + " " + name + "\n";
    if (files[i].deleted) removals += "rm " + name + "\n";
  }
  WriteFile(folder + "/commands", writes + removals);
  run("debugfs -w -f '" + folder + "/commands' '" + image + "'");
  return ReadWholeFile(image);
}

// Random bytes of `n`, compressed by gzip: a stream checked to its end.
std::string gzipped(size_t n) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/data", RandomBytes(n, 90));
  run("gzip -n '" + folder + "/data'");
  return ReadWholeFile(folder + "/data.gz");
}

}  // namespace

TEST(MennickIndirectBlocks, DeletedFilesOfAnExt2VolumeAreWrittenWholePastTheirIndirectBlocks) {
  const std::vector<Ext2File> files = {
      {"JPEG", ReadWholeFile(SamplePath("JPEG")), true},
      {"PNG", SampleLongerThan("PNG", 100 * 1024), true},
      {"TIFF", ReadWholeFile(SamplePath("TIFF")), false},  // live, between deleted files
      {"DOCX", SampleLongerThan("DOCX", 16 * 1024), true},
      {"GZIP", gzipped(600 * 1024), true},  // past the doubly indirect block
      {"PDF", SampleLongerThan("PDF", 13 * 1024), true},
  };
  for (const Ext2File& file : files)
    ASSERT_GT(file.bytes.size(), 13 * 1024u) << file.format << ": no sample past its 12th block";
  const std::multiset<std::string> written = WrittenFromImage(ext2Volume(files));
  for (const Ext2File& file : files)
    EXPECT_EQ(written.count(file.format + ":" + file.bytes), 1u)
        << file.format << "\n" << WrittenDifference(written, {file.format + ":" + file.bytes});
}
