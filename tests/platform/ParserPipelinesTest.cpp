// The program's own command lines and parsing, run through real bash over
// the stand-ins' output for the fake machine, find the blocks and values
// they look for. The command texts here are the program's, byte for byte.
#include "tests/support/FakeSystem.h"

#include "platform/ShellSetup.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using tovrin::NthField;
using tovrin::ReplaceAllB;
using tovrin::Trim;

// The synchronous shell delivers output lines ending in carriage returns.
std::string Shell(const std::string& commandLine) {
  // Every helper below splits on "\r", so real bash output is brought into that form first; a
  // trailing newline becomes a trailing "\r".
  return ReplaceAllB(RunBash(commandLine), "\n", "\r");
}

const std::string kBullet = "\xE2\x80\xA2";

// The drive-list builder's clean-up of the registry text, step by step.
std::string CleanPropertyText(std::string text) {
  // The order matters: grep's "--" group lines go first, then pipes and spaces around "=". Runs of
  // blanks shrink to one so the single-space patterns " \"" and " {\r" can match, and only then
  // does each " }" become kBullet.
  text = ReplaceAllB(text, "--\r", "\r");
  text = ReplaceAllB(text, "|", "");
  text = ReplaceAllB(text, " = ", "=");
  while (text.find("  ") != std::string::npos) text = ReplaceAllB(text, "  ", " ");
  text = ReplaceAllB(text, " \"", "");
  text = ReplaceAllB(text, " {\r", "");
  text = ReplaceAllB(text, "\"", "");
  return ReplaceAllB(text, " }", kBullet);
}

using Block = std::map<std::string, std::string>;

// Property blocks by the name after "BSD Name=", each key=value line stored.
std::vector<std::pair<std::string, Block>> PropertyBlocks() {
  // The greps keep lines near a "BSD Name", then only lines within 30 of a "| {" opener and of a
  // "| }" closer, and drop the "+-o" node lines, leaving the bodies of the property blocks.
  const std::string text =
      CleanPropertyText(Shell("ioreg -c IOMedia -w 0 |grep BSD\\ Name -A 20 -B 20 | grep \\|\\ \\{ "
                              "-A 30|grep \\|\\ \\} -B 30|grep -v +-o"));
  std::vector<std::pair<std::string, Block>> blocks;
  for (const std::string& piece : tovrin::Split(text, kBullet)) {
    const size_t at = piece.find("BSD Name=");
    if (at == std::string::npos) continue;
    // 9 is the length of "BSD Name="; the block's name runs from there to the next "\r", or to the
    // end when none follows.
    const size_t start = at + 9;
    Block block;
    for (const std::string& line : tovrin::Split(piece, "\r")) {
      // Lines without "=" are skipped; the key is trimmed, the value kept as it stands, and a
      // repeated key keeps its last value.
      const size_t equals = line.find('=');
      if (equals != std::string::npos)
        block[Trim(line.substr(0, equals))] = line.substr(equals + 1);
    }
    blocks.emplace_back(piece.substr(start, piece.find('\r', start) - start), block);
  }
  return blocks;
}

// Quotes are dropped, then the value runs from after "IOBundleResourceFile=" (21 characters) up to
// the first "}" and then the first ",", which leaves a bare file name such as Internal.icns.
std::string IconFileName(std::string value) {
  value = ReplaceAllB(value, "\"", "");
  value = value.substr(value.find("IOBundleResourceFile=") + 21);
  value = value.substr(0, value.find('}'));
  return value.substr(0, value.find(','));
}

// The registry name of a whole disk, less " Media": its drive title.
std::string DriveTitle(const std::string& disk) {
  // Keeps the "+-o ... <class" node lines that open property blocks in the 20 lines before the
  // disk's "BSD Name" line; an unlisted disk leaves no such line and gets "".
  const std::string out = Shell("ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"" + disk +
                                "\\\" -B 20 | grep \\|\\ { -B 1 | grep \\<class");
  const size_t start = out.find("+-o ");
  if (start == std::string::npos) return "";
  const std::string name = Trim(out.substr(start + 4, out.find("<class ", start) - start - 4));
  // The title is the trimmed text between "+-o " and "<class " less its last six characters, "
  // Media", so "ACME Flash Drive Media" gives "ACME Flash Drive"; min keeps a shorter name from
  // underflowing.
  return name.substr(0, name.size() - std::min<size_t>(6, name.size()));
}

std::string SerialOf(const std::string& title) {
  // Field 4 of a line split on quotes is the value in "key" = "value". When the ATA query finds no
  // serial, the AHCI driver's "Serial Number" is tried, and a drive found by neither, such as a
  // disk image, gets "".
  std::string serial = Trim(NthField(
      Shell("ioreg -c ATADeviceNub|grep -A10 -B10 \"" + title + "\"|grep \"device serial\""), "\"",
      4));
  if (serial.empty())
    serial = Trim(NthField(Shell("ioreg -c AppleAHCIDiskDriver|grep -A10 -B10 \"" + title +
                                 "\"|grep \"Serial Number\""),
                           "\"", 4));
  return serial;
}

struct VolumeFormat {
  std::string leafLine, contentHint, kind;
};

VolumeFormat VolumeFormatOf(const std::string& name) {
  VolumeFormat result;
  result.leafLine = NthField(Shell("ioreg -w 0 -c IOMedia |grep -A 25 -B 25 " + name +
                                   "|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep Leaf"),
                             "\r", 1);
  // Media whose Leaf line lacks "Yes", such as the partitioned disk5 and disk12, stop here with an
  // empty hint and kind.
  if (result.leafLine.find("Yes") == std::string::npos) return result;
  // -m 1 limits the context to the first line naming the volume; the hint is the text after " = "
  // with quotes and outer blanks removed.
  result.contentHint = Trim(
      ReplaceAllB(NthField(Shell("ioreg -w 0 -c IOMedia |grep -A 25 -B 25 -m 1 " + name +
                                 "|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep Content\\ Hint"),
                           " = ", 2),
                  "\"", ""));
  // An Apple_HFS hint, given by name or by its partition-type identifier, decides the kind without
  // asking diskutil; any other hint, DOS_FAT_32 for one, falls through to diskutil's "File System"
  // line.
  if (tovrin::eqNoCase(result.contentHint, "Apple_HFS") ||
      tovrin::eqNoCase(result.contentHint, "48465300-0000-11AA-AA11-00306543ECAC")) {
    result.kind = "applehfs";
    return result;
  }
  const std::string fileSystem = Shell("diskutil info " + name + "|grep File\\ System\\:");
  // The first match wins, in the order MS-DOS, NTFS, HFS+; any other file system, such as disk1's
  // ext4, leaves the kind empty.
  result.kind = tovrin::InStr(fileSystem, "MS-DOS") ? "msdos"
                : tovrin::InStr(fileSystem, "NTFS") ? "ntfs"
                : tovrin::InStr(fileSystem, "HFS+") ? "applehfs"
                                                : "";
  return result;
}

// The mount point of a volume from the "mount" listing, as the file helpers cut it.
std::string MountPointOf(const std::string& name) {
  for (const std::string& line : tovrin::Split(Shell("mount"), "\r")) {
    if (!tovrin::InStr(line, "/dev/" + name)) continue;
    const int fields = tovrin::CountFields(line, "(");
    // The text from the last "(" on, with the blank before it, is cut off so that blanks inside
    // the mount point survive. For "/dev/disk5s1 on /media/user/MY DISK (msdos, local)", 15
    // characters go, and field 2 on " on " is "/media/user/MY DISK".
    const std::string cut = line.substr(0, line.size() - (NthField(line, "(", fields).size() + 2));
    return NthField(cut, " on ", 2);
  }
  return "";
}

class ParserPipelines : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSystem::BuildStandardMachine(system_);
    system_.exportEnvironment();
  }
  FakeSystem system_;
};

TEST_F(ParserPipelines, BuilderFindsOneWholeBlockPerMediumWithItsValues) {
  const auto blocks = PropertyBlocks();
  std::vector<std::string> names;
  for (const auto& [name, block] : blocks) {
    names.push_back(name);
    // The first and the last property of every block survive the greps.
    EXPECT_EQ(block.count("Content Hint"), 1u) << name;
    EXPECT_EQ(block.count("IOBusyInterest"), 1u) << name;
  }
  // Block order follows the registry listing, with each whole disk before its partitions.
  ASSERT_EQ(names, (std::vector<std::string>{"disk1", "disk5", "disk5s1", "disk5s2", "disk12",
                                             "disk12s1"}));

  struct Expect {
    size_t block;
    const char* key;
    const char* value;
  };
  const Expect expectations[] = {
      {0, "Leaf", "Yes"},
      {0, "Whole", "Yes"},
      {0, "Content", ""},
      {0, "Size", "1000204886016"},
      {1, "Content", "FDisk_partition_scheme"},
      {1, "Leaf", "No"},
      {1, "Preferred Block Size", "512"},
      {1, "Writable", "Yes"},
      {2, "Content", "DOS_FAT_32"},
      {2, "Whole", "No"},
      {2, "Size", "2147483648"},
      {3, "Content Hint", "DOS_FAT_16"},
      {4, "Content", "GUID_partition_scheme"},
      {4, "Writable", "No"},
      {5, "Content", "48465300-0000-11AA-AA11-00306543ECAC"},
      {5, "UUID", "5F3C9A2E-1B7D-4E8A-9C21-0D4F6B8A7E31"},
  };
  // at() throws on a missing key, which the test reports as a failure instead of comparing an
  // empty value.
  for (const Expect& e : expectations)
    EXPECT_EQ(blocks[e.block].second.at(e.key), e.value) << names[e.block] << " " << e.key;

  EXPECT_EQ(IconFileName(blocks[0].second.at("IOMediaIcon")), "Internal.icns");
  EXPECT_EQ(IconFileName(blocks[1].second.at("IOMediaIcon")), "Removable.icns");
  EXPECT_EQ(blocks[2].second.count("UUID"), 0u);  // MBR partitions have none
}

TEST_F(ParserPipelines, DriveTitlesAndSerialNumbersComeFromTheRegistryQueries) {
  EXPECT_EQ(DriveTitle("disk1"), "WDC WD10EZEX-08WN4A0");
  EXPECT_EQ(DriveTitle("disk5"), "ACME Flash Drive");
  EXPECT_EQ(DriveTitle("disk12").substr(0, 10), "Apple UDIF");  // a disk image
  EXPECT_EQ(DriveTitle("disk99"), "");

  EXPECT_EQ(SerialOf("WDC WD10EZEX-08WN4A0"), "WD-WCC6Y0ABCDEF");
  EXPECT_EQ(SerialOf("ACME Flash Drive"), "AC0012345");
  EXPECT_EQ(SerialOf(DriveTitle("disk12")), "");
}

TEST_F(ParserPipelines, VolumeFormatReadsLeafContentHintAndFileSystem) {
  struct Case {
    const char* name;
    const char* leaf;
    const char* hint;
    const char* kind;
  };
  const Case cases[] = {
      {"disk1", "Yes", "", ""},  // ext4 on a whole disk
      {"disk5", "No", "", ""},
      {"disk5s1", "Yes", "DOS_FAT_32", "msdos"},
      {"disk5s2", "Yes", "DOS_FAT_16", "msdos"},
      {"disk12", "No", "", ""},
      {"disk12s1", "Yes", "48465300-0000-11AA-AA11-00306543ECAC", "applehfs"},
  };
  for (const Case& c : cases) {
    const VolumeFormat format = VolumeFormatOf(c.name);
    // leafLine is the whole grep line, so only the presence of Yes or No in it is checked.
    EXPECT_NE(format.leafLine.find(c.leaf), std::string::npos) << c.name << ": " << format.leafLine;
    EXPECT_EQ(format.contentHint, c.hint) << c.name;
    EXPECT_EQ(format.kind, c.kind) << c.name;
  }
}

TEST_F(ParserPipelines, MountListingGivesTheMountPointWithItsBlanks) {
  EXPECT_EQ(MountPointOf("disk5s1"), "/media/user/MY DISK");
  EXPECT_EQ(MountPointOf("disk1"), "/");
  EXPECT_EQ(MountPointOf("disk5s2"), "");
}

TEST(ShellSetup, DfCountsInHalfKilobyteBlocksWithTheShellVariables) {
  std::string assignments;
  for (const auto& [name, value] : platform::ShellVariables())
    assignments += name + "=" + value + " ";
  // The total size of "/" does not change while the test runs; its use may.
  const std::string listing = Shell(assignments + "df /");
  // df -B 512 gives the reference count, and the first listing's header must also read
  // 512B-blocks.
  const std::string reference = Shell("df -B 512 /");
  EXPECT_NE(NthField(listing, "\r", 1).find("512B-blocks"), std::string::npos);
  const auto totalBlocks = [](const std::string& output) {
    // The second output line is the row for "/". Once its blanks shrink to one, field 2 is the
    // total block count, after the file system's name in field 1.
    std::string line = NthField(output, "\r", 2);
    while (line.find("  ") != std::string::npos) line = ReplaceAllB(line, "  ", " ");
    return NthField(line, " ", 2);
  };
  EXPECT_FALSE(totalBlocks(listing).empty());
  EXPECT_EQ(totalBlocks(listing), totalBlocks(reference));

  EXPECT_EQ(platform::PlatformBinFolder("/opt/Tovrin.app/Contents/"),
            "/opt/Tovrin.app/Contents/Platform/bin");
}

}  // namespace
