// The copy tool over the failing card: every picture is copied whole, every
// readable byte as it is on the disk, only the sectors that cannot be read
// as zeros, and its "#,7" lines count exactly those bytes.
#include "Cards.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The bytes the "#,7" lines of a run say were unreadable, and whether a line
// ended the range early ("#,6") or said an error ("!,").
struct CopyReport {
  uint64_t unreadable = 0;
  bool endedEarly = false;
};

CopyReport reportOf(const std::string& output) {
  CopyReport report;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#,7,", 0) == 0) report.unreadable += std::stoull(line.substr(4));
    if (line == "#,6" || line.rfind("!,", 0) == 0) report.endedEarly = true;
  }
  return report;
}

}  // namespace

TEST_F(FailingSectors, CopyToolKeepsEveryReadableSectorAndCountsTheOthersInSectors) {
  ScratchFolder folder("failing-copy");
  serve(folder.path(), PictureCardTable(),
        [](const FailingCard& card) { return StretchesOf(PictureCardStretches(card)); });
  if (!disk) return;
  const std::string ombrin = std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Ombrin";
  for (const CardFile& file : card.files) {
    SCOPED_TRACE(file.name);
    const auto out = folder.path() / (file.name + ".copy");
    const std::string output = RunWithInput(ombrin,
                                            "1\n" + disk->loop() + "\n512\n2\n" + out.string() +
                                                "\n" + std::to_string(file.start) + "," +
                                                std::to_string(file.bytes.size()) + "\n0\n",
                                            folder.path());
    const CopyReport report = reportOf(output);
    EXPECT_FALSE(report.endedEarly) << output;
    EXPECT_EQ(report.unreadable, UnreadableBytes(file.start, file.bytes.size(), stretches))
        << output;
    EXPECT_TRUE(ReadWholeFile(out) == ReadableBytes(file, stretches))
        << "the copy differs from the disk";
  }
}
