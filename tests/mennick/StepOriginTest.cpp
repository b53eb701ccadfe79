// Where the scanner's positions lie when a run begins off a sector
// boundary: a resumed whole-device scan may begin anywhere, and must still
// test every sector boundary after it; an extraction begins at its file.
#include "MennickProcess.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mennick_test;

namespace {

// An image of random bytes with one sample file at `at`.
std::string imageWith(const std::string& folder, const std::string& file, uint64_t at) {
  std::string bytes = RandomBytes(at + file.size() + 8192, 21);
  bytes.replace(at, file.size(), file);
  const std::string path = folder + "/image.bin";
  WriteFile(path, bytes);
  return path;
}

}  // namespace

TEST(ExploreScanScannerStep, ARunFromAnOddOffsetTestsTheSectorBoundariesAfterIt) {
  const std::string folder = MakeTempFolder();
  const std::string wav = ReadWholeFile(SamplePath("WAV"));
  const std::string image = imageWith(folder, wav, 8192);
  const std::set<Find> expected = {{8192, wav.size(), "WAV"}};
  for (const char* offset : {"7000", "8191", "8192", "1"}) {
    SCOPED_TRACE(offset);
    const RunResult run = RunScanner(std::string("-v -o ") + offset + " -x 11111 -e disk", image);
    EXPECT_EQ(AsFinds(run.found), expected) << Difference(AsFinds(run.found), expected);
  }
  // Past the file's start nothing is found.
  EXPECT_TRUE(RunScanner("-v -o 8193 -x 11111 -e disk", image).found.empty());
  std::filesystem::remove_all(folder);
}

TEST(ExploreScanScannerStep, AnExtractionStartsAtItsFileWhereverItLies) {
  const std::string folder = MakeTempFolder();
  const std::string wav = ReadWholeFile(SamplePath("WAV"));
  const std::string image = imageWith(folder, wav, 5003);  // as a byte-by-byte scan finds it
  const std::string out = folder + "/out";
  std::filesystem::create_directory(out);
  const RunResult run = RunScanner("-o 5003 -l " + std::to_string(wav.size()) +
                                       " -h WAV// -x 11111 -e disk -w -s -p " + out + "/file//",
                                   image);
  ASSERT_EQ(run.found.size(), 1u);
  EXPECT_EQ(run.found[0].start, 5003u);
  EXPECT_EQ(ReadWholeFile(out + "/file"), wav);
  std::filesystem::remove_all(folder);
}
