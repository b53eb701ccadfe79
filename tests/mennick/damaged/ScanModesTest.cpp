// Every format of the catalogue through the whole scanner, under
// AddressSanitizer and UBSan: its sample at the start of a mebibyte of
// zeros, scanned sector by sector and byte by byte, and written in both
// scans. A structure walk that keeps a view of the cursor's bytes past its
// next call, or reads outside a buffer on any path of a run (the split
// searches of write mode, the patterns of the byte-by-byte scan), fails
// here.
#include "MennickProcess.h"
#include "Samples.h"
#include "SessionInProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr size_t kImageBytes = 1 << 20;

}  // namespace

class ScanModes : public ::testing::TestWithParam<std::string> {};

TEST_P(ScanModes, FindAndWriteTheSampleAtTheStartOfAMebibyte) {
  const std::string format = GetParam();
  const std::string sample = ReadWholeFile(SamplePath(format));
  std::string image = sample;
  image.resize(std::max(kImageBytes, sample.size()), '\0');
  const std::string path = MakeTempFolder() + "/start.img";
  WriteFile(path, image);
  const std::string sectors = " -o 0 -x 11111 -e disk", bytes = " -o 0 -x 111111 -e disk";
  const std::string outSectors = MakeTempFolder(), outBytes = MakeTempFolder();
  const std::vector<std::string> lines = {"-v" + sectors, "-v" + bytes,
                                          "-1" + sectors + " -p " + outSectors + "//",
                                          "-1" + bytes + " -p " + outBytes + "//"};
  const std::vector<RunResult> runs = RunSessionInProcess(lines, path);
  const Find whole{0, sample.size(), format};
  for (size_t run = 0; run < lines.size(); ++run) {
    SCOPED_TRACE(lines[run]);
    EXPECT_TRUE(runs[run].errors.empty()) << runs[run].errors.front();
    if (lines[run].starts_with("-v")) {
      const std::set<Find> found = AsFinds(runs[run].found);
      EXPECT_EQ(found.count(whole), 1u) << Difference(found, {whole});
    }
  }
  for (const std::string& out : {outSectors, outBytes})
    EXPECT_EQ(WrittenFiles(out).count(format + ":" + sample), 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(MennickSanitized, ScanModes, ::testing::ValuesIn(CatalogueNames()),
                         [](const auto& info) { return info.param; });
