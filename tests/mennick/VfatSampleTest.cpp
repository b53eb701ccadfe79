// Debian's vfat forensics sample: every file deleted from it is recovered
// byte-exact from the volume's free ranges (Quorrel's map, Mennick's write
// mode). The comparison with PhotoRec is bench/mennick/bytewise.sh.
#include "MennickProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

TEST(MennickVfatSample, EveryDeletedFileIsRecoveredByteExact) {
  struct stat info {};
  if (::stat("/usr/share/forensics-samples/fs.vfat.xz", &info) != 0)
    GTEST_SKIP() << "package forensics-samples-vfat is not installed";
  const std::string command = std::string("python3 '") + TOVRIN_SOURCE_DIR +
                              "/bench/mennick/vfat_recovery.py' --bundle '" + TOVRIN_BUNDLE_DIR +
                              "/Resources' 2>&1";
  const std::string output = mennick_test::CommandOutput(command);
  int exact = -1, deleted = -1;
  ASSERT_EQ(std::sscanf(output.c_str(), "Mennick %d of %d", &exact, &deleted), 2) << output;
  EXPECT_GE(deleted, 16);
  EXPECT_EQ(exact, deleted);
}
