/*
 * Checks how mount-table text is read. Octal escapes are decoded for a space (\040) and a
 * backslash (\134). Tab, line feed, carriage return and an escape cut short stay escaped. Each
 * mountinfo line's optional fields before the "-" separator are skipped, and a line without that
 * separator is dropped.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MountTable, EscapesAreDecodedButLineEndsStayEscaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"/media/user/MY\\040DISK", "/media/user/MY DISK"},
      {"/a\\134b", "/a\\b"},
      {"/tab\\011here", "/tab\\011here"},
      {"/evil\\012/dev/disk1 on /x", "/evil\\012/dev/disk1 on /x"},
      {"/cr\\015", "/cr\\015"},
      {"/short\\04", "/short\\04"},
      {"/plain", "/plain"},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(DecodeMountEscapes(raw), decoded) << raw;
}

TEST(MountTable, ParsesOptionalFieldsAndSkipsBrokenLines) {
  const auto entries = ParseMountInfo(
      "40 27 8:17 / /media/user/MY\\040DISK rw,nosuid shared:5 master:2 - vfat /dev/sdb1 "
      "rw,fmask=0022\n"
      "garbage line\n"
      "41 27 0:50 / /mnt rw - tmpfs tmpfs\n"
      "\n");
  // Two entries remain, because the "garbage line" has no separator and the final empty line gives
  // none.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].major, 8u);
  EXPECT_EQ(entries[0].minor, 17u);
  EXPECT_EQ(entries[0].mountPoint, "/media/user/MY DISK");
  EXPECT_EQ(entries[0].mountOptions, "rw,nosuid");
  EXPECT_EQ(entries[0].fsType, "vfat");
  EXPECT_EQ(entries[0].source, "/dev/sdb1");
  EXPECT_EQ(entries[0].superOptions, "rw,fmask=0022");
  EXPECT_EQ(entries[1].mountPoint, "/mnt");
  EXPECT_EQ(entries[1].superOptions, "");
}
