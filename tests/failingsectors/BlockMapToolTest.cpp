// The block-map tool over a FAT volume on the failing disk: a bad sector
// beside the sectors it reads (in the same page of the cache) costs nothing,
// its map is the one of the whole volume; a bad sector among them is an
// error that names that very sector.
#include "Cards.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/TestPaths.h"

#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

uint64_t littleEndian16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) |
         static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

std::string mapOf(const std::string& path) {
  return platform::RunProgram(std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Quorrel", {path}).output;
}

}  // namespace

TEST_F(FailingSectors, BlockMapToolReadsBesideABadSectorAndNamesOneAmongItsSectors) {
  ScratchFolder folder("failing-map");
  const fs::path image = folder.path() / "fat16.img";
  // four reserved sectors: the boot sector and the first FAT each share a
  // page with sectors the tool does not read
  const auto made = platform::RunProgram(
      "/sbin/mkfs.vfat", {"-F", "16", "-R", "4", "-n", "FAILING", "-C", image.string(), "16384"});
  ASSERT_EQ(made.exitCode, 0) << made.output << made.errors;
  std::string boot(512, '\0');
  std::ifstream(image, std::ios::binary).read(boot.data(), 512);
  const uint64_t fatStart = littleEndian16(boot, 14) * 512;
  const uint64_t fatEnd = fatStart + littleEndian16(boot, 22) * 512;
  ASSERT_NE(fatEnd % 4096, 0u) << "the first FAT ends inside a page";
  const std::string whole = mapOf(image.string());
  ASSERT_NE(whole.find("VDB,Blankspace"), std::string::npos) << whole;

  struct Row {
    const char* what;
    uint64_t badSector;  // its first byte
    std::string expected;
  } rows[] = {
      {"beside the boot sector", 512, whole},
      {"beside the first FAT's last sector", fatEnd, whole},
      {"inside the first FAT", fatStart + 512,
       "Quorrel,ERROR,read error at byte " + std::to_string(fatStart + 512)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FailingDisk served(image, {{row.badSector, 512}}, folder.path());
    if (!served.failure().empty()) GTEST_SKIP() << served.failure();
    const std::string map = mapOf(served.loop());
    if (row.expected == whole)
      EXPECT_EQ(map, whole);
    else
      EXPECT_NE(map.find(row.expected), std::string::npos) << map;
  }
}
