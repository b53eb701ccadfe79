// The scanner over the failing card, writing what it finds as a Salvage run
// does: every picture whose header can be read is written whole, every
// readable byte as it is on the disk, only the sectors that cannot be read
// as zeros; its partial-file lines count exactly those bytes, and its
// bad-block count (in blocks of 512 bytes) is the number of sectors that fail.
#include "PictureCard.h"

#include "MennickProcess.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

TEST(FailingSectors, ScannerKeepsEveryReadableSectorAndCountsTheOthersInSectors) {
  ScratchFolder folder("failing-scan");
  PictureCard card(folder.path());
  if (!card.disk().failure().empty()) GTEST_SKIP() << card.disk().failure();
  const fs::path out = folder.path() / "out";
  fs::create_directories(out);
  const std::string size = std::to_string(fs::file_size(card.image()));

  mennick_test::MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -o 0 -l " + size + " -t " + size + " -b 512 -x 11111 -e disk -a " +
               mennick_test::TypesFolder() + "// -p " + out.string() + "//");
  ASSERT_EQ(scanner.until("Dastrel,SourceFile,prompt:").back(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + card.disk().loop() + "//");
  const std::vector<std::string> lines = scanner.until("Dastrel,prompt:");
  scanner.send("q");
  scanner.rest();
  ASSERT_EQ(lines.back(), "Dastrel,prompt:");

  std::string badBlocks = "none";
  std::map<uint64_t, uint64_t> partial;  // start: unreadable bytes
  for (const std::string& line : lines) {
    if (line.rfind("Dastrel,BadBlock,", 0) == 0) badBlocks = line.substr(17);
    const auto mark = line.find(",PartialFile,");
    if (mark != std::string::npos)
      partial[std::stoull(line.substr(8, mark - 8))] = std::stoull(line.substr(mark + 13));
  }
  EXPECT_EQ(badBlocks, std::to_string(card.badSectors()));

  std::map<uint64_t, std::string> written;  // size: bytes
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) {
      std::string bytes = ReadWholeFile(entry.path());
      written[bytes.size()] = std::move(bytes);
    }
  for (const PlacedPicture& file : card.files()) {
    SCOPED_TRACE(file.name);
    if (card.readable(file).compare(0, PictureCard::kSector, file.bytes, 0, PictureCard::kSector))
      continue;  // its header cannot be read: nothing tells that it is there
    ASSERT_EQ(written.count(file.bytes.size()), 1u) << "the picture is written";
    EXPECT_TRUE(written[file.bytes.size()] == card.readable(file)) << "it differs from the disk";
    const uint64_t unreadable = card.unreadableBytes(file);
    if (unreadable > 0)
      EXPECT_EQ(partial[file.start], unreadable);
    else
      EXPECT_EQ(partial.count(file.start), 0u);
  }
}
