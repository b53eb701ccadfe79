// Partition tables and file systems read from image files made by the
// system's own tools (no root needed: the files are read like nodes).
#include "tests/support/FakeSystem.h"

#include "platform/DiskProbe.h"
#include "platform/NodeContent.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// "dos | 1 0xc | 2 0x83": the scheme, then each entry's number, type and identifier.
std::string Describe(const std::optional<PartitionTable>& table) {
  if (!table) return "no table";
  std::string text = table->scheme;
  for (const PartitionEntry& entry : table->entries)
    text += " | " + std::to_string(entry.number) + " " + entry.type +
            (entry.uuid.empty() ? "" : " " + entry.uuid);
  return text;
}

class DiskProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunBash("command -v sfdisk mkfs.vfat mkfs.ext4 | wc -l") != "3\n")
      GTEST_SKIP()
          << "sfdisk, mkfs.vfat and mkfs.ext4 are needed (packages fdisk, dosfstools, e2fsprogs)";
    system_.write("images/.keep", "");
    folder_ = system_.root() + "/images/";
  }
  std::string make(const std::string& name, const std::string& commands) {
    const std::string path = folder_ + name;
    const std::string out =
        RunBash("set -e; cd '" + folder_ + "'; truncate -s 40M " + name + "; " + commands);
    EXPECT_TRUE(std::filesystem::exists(path)) << out;
    return path;
  }
  FakeSystem system_;
  std::string folder_;
};

TEST_F(DiskProbe, ReadsMbrTypesAndLeavesTheFileSystemToThePartition) {
  const std::string image =
      make("mbr.img",
           "printf 'label: dos\\nstart=2048, size=32768, type=c\\nstart=34816, type=83\\n' | "
           "sfdisk -q mbr.img; mkfs.vfat -F 32 --offset 2048 mbr.img 16384 >/dev/null");
  EXPECT_EQ(Describe(ReadPartitionTable(image)), "dos | 1 0xc | 2 0x83");
  EXPECT_FALSE(ProbeFileSystem(image));  // the whole disk holds a table, not a volume
}

TEST_F(DiskProbe, ReadsGptTypesAndIdentifiers) {
  const std::string image = make(
      "gpt.img",
      "printf 'label: gpt\\nstart=2048, size=20480, type=48465300-0000-11AA-AA11-00306543ECAC, "
      "uuid=5F3C9A2E-1B7D-4E8A-9C21-0D4F6B8A7E31\\nstart=22528, "
      "type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\\n' | "
      "sfdisk -q gpt.img");
  const std::string described =
      Describe(ReadPartitionTable(image));  // the second identifier is random
  EXPECT_TRUE(described.starts_with(
      "gpt | 1 48465300-0000-11aa-aa11-00306543ecac 5f3c9a2e-1b7d-4e8a-9c21-0d4f6b8a7e31"
      " | 2 ebd0a0a2-b9e5-4433-87c0-68b6b72699c7 "))
      << described;
}

TEST_F(DiskProbe, TellsFileSystemKindsOnUnpartitionedVolumes) {
  struct Case {
    const char* name;
    const char* command;
    const char* type;
    const char* version;
    const char* label;
  };
  const Case cases[] = {
      {"fat12.img", "truncate -s 1M fat12.img; mkfs.vfat -F 12 -n FLOPPY fat12.img >/dev/null",
       "vfat", "FAT12", "FLOPPY"},
      {"fat16.img", "mkfs.vfat -F 16 fat16.img >/dev/null", "vfat", "FAT16", ""},
      {"fat32.img", "mkfs.vfat -F 32 -n 'MY CARD' fat32.img >/dev/null", "vfat", "FAT32",
       "MY CARD"},
      // Fewer clusters than a FAT16 volume may have: the FAT32 layout still makes it FAT32.
      {"fat32few.img", "mkfs.vfat -F 32 -s 8 fat32few.img >/dev/null 2>&1", "vfat", "FAT32", ""},
      {"ext4.img", "mkfs.ext4 -q -F -L holiday ext4.img", "ext4", "1.0", "holiday"},
      {"ext2.img", "mkfs.ext4 -q -F -t ext2 ext2.img", "ext2", "1.0", ""},
  };
  for (const Case& c : cases) {
    const auto kind = ProbeFileSystem(make(c.name, c.command));
    ASSERT_TRUE(kind) << c.name;
    EXPECT_EQ(kind->type, c.type) << c.name;
    EXPECT_EQ(kind->version, c.version) << c.name;
    EXPECT_EQ(kind->label, c.label) << c.name;
    EXPECT_EQ(Describe(ReadPartitionTable(folder_ + c.name)), "no table")
        << c.name;  // a FAT boot sector is no table
  }
  EXPECT_FALSE(ProbeFileSystem(make("zero.img", "")));

  // An HFS+ volume header at 1024 (signature, version 4, 4096-byte blocks).
  std::string header(8192, '\0');
  header.replace(1024, 4, std::string("H+\0\x04", 4));
  header.replace(1024 + 40, 4, std::string("\0\0\x10\0", 4));
  system_.write("images/hfsplus.img", header);
  const auto hfs = ProbeFileSystem(folder_ + "hfsplus.img");
  ASSERT_TRUE(hfs);
  EXPECT_EQ(hfs->type, "hfsplus");
  EXPECT_FALSE(ProbeFileSystem(folder_ + "missing.img"));
}

// A node's name given to other media (a loop device detached and attached
// again to another image) is read afresh at once: what the media before held
// never stands in, even within the second an answer is kept.
TEST_F(DiskProbe, ANodeGivenToOtherMediaIsReadAfresh) {
  const std::string node = make("node.img", "mkfs.vfat -F 32 -n BEFORE node.img >/dev/null");
  const auto before = ProbeNodeContent(node, node, 41);
  ASSERT_TRUE(before.content.fileSystem);
  EXPECT_EQ(before.content.fileSystem->label, "BEFORE");

  make("node.img", "dd if=/dev/zero of=node.img bs=1M count=40 status=none");
  const auto now = ProbeNodeContent(node, node, 42);
  EXPECT_EQ(now.source, tovrin::ProbeSource::Read);
  EXPECT_FALSE(now.content.fileSystem);
  EXPECT_NE(now.content.identity, before.content.identity);
}

}  // namespace
