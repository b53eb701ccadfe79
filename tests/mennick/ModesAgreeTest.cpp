// On a FAT32 volume of real files, some deleted and fragmented
// (bench/realdata/make_image.py), write mode writes every file the listing
// scan lists over the same ranges: over the whole volume, and over its free
// ranges one run each as a recovery sends them. A file found inside another
// one's span is written too, and the outer one never hides it.
#include "MennickProcess.h"
#include "Samples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(MennickModesAgree, WriteModeWritesEveryFileTheListingLists) {
  const std::string volume = mennick_test::RealDataVolume() + "/fat.img";
  const std::string work = mennick_test::MakeTempFolder();
  const std::string command = std::string("python3 '") + TOVRIN_SOURCE_DIR +
                              "/bench/realdata/modes_agree.py' --bundle '" + TOVRIN_BUNDLE_DIR +
                              "/Resources' --volume '" + volume + "' --work '" + work + "' 2>&1";
  const std::string output = mennick_test::CommandOutput(command);
  for (const char* spans : {"whole", "free ranges"}) {
    SCOPED_TRACE(spans);
    const size_t at = output.find(std::string(spans) + ": listed ");
    ASSERT_NE(at, std::string::npos) << output;
    int listed = -1, unwritten = -1;
    ASSERT_EQ(std::sscanf(output.c_str() + at + std::string(spans).size(),
                          ": listed %d, unwritten %d", &listed, &unwritten),
              2)
        << output;
    EXPECT_GT(listed, 20);
    EXPECT_EQ(unwritten, 0) << output;
  }
}
