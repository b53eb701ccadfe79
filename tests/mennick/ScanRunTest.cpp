// The run helper itself: it gives the scanner its source whenever the
// scanner asks for one, whatever the option line holds. Temporary folders
// are named at random, and one whose name holds "-z" (the list option) once
// made the helper take a write run for a list run: no source was sent and
// the run waited two minutes for a prompt that could not come.
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mennick_test;

TEST(MennickScanRunHelper, SendsTheSourceWhenAPathInTheOptionsHoldsTheListOption) {
  const auto [file, format] = SampleList().front();
  const std::string sample = ReadWholeFile(Samples().samples + "/" + file);
  const std::string folder = MakeTempFolder(), out = folder + "/out-z";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  const std::string image = folder + "/one.img";
  WriteFile(image, RandomBytes(65536, 41) + sample + RandomBytes(4096, 42));

  RunResult run = RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", image);
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  const std::multiset<std::string> written = WrittenFiles(out), expected = {format + ":" + sample};
  EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}
