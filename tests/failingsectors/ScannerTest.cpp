// The scanner over failing cards, writing what it finds as a Salvage run
// does. Every file whose first sector can be read is written at its full
// length: every readable byte as it is on the disk, only the sectors that
// cannot be read as zeros. Its partial-file lines count exactly those
// bytes, and its bad-block count (in blocks of 512 bytes) is the number of
// sectors that fail.
#include "Cards.h"

#include "MennickProcess.h"

#include "base/CutName.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

// What a scanner run over a whole disk wrote and said.
struct ScanRun {
  std::string badBlocks = "none";          // its last bad-block count
  std::map<uint64_t, uint64_t> partial;    // by start: the unreadable bytes its lines name
  std::map<uint64_t, std::string> cut;     // by start: the path its cut-file lines name
  std::map<std::string, std::string> written;  // by path: the bytes
};

ScanRun scanAndWrite(const FailingCard& card, FailingDisk& disk, const fs::path& out) {
  fs::create_directories(out);
  const std::string size = std::to_string(fs::file_size(card.image));
  mennick_test::MennickProcess scanner;
  ScanRun run;
  EXPECT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -o 0 -l " + size + " -t " + size + " -b 512 -x 11111 -e disk -a " +
               mennick_test::TypesFolder() + "// -p " + out.string() + "//");
  EXPECT_EQ(scanner.until("Dastrel,SourceFile,prompt:").back(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + disk.loop() + "//");
  const std::vector<std::string> lines = scanner.until("Dastrel,prompt:");
  scanner.send("q");
  scanner.rest();
  EXPECT_EQ(lines.back(), "Dastrel,prompt:");
  for (const std::string& line : lines) {
    if (line.rfind("Dastrel,BadBlock,", 0) == 0) run.badBlocks = line.substr(17);
    const auto start = [&](size_t mark) { return std::stoull(line.substr(8, mark - 8)); };
    if (const auto mark = line.find(",PartialFile,"); mark != std::string::npos)
      run.partial[start(mark)] = std::stoull(line.substr(mark + 13));
    if (const auto mark = line.find(",CutFile,"); mark != std::string::npos)
      run.cut[start(mark)] = line.substr(line.find(',', mark + 9) + 1);
  }
  run.written = FilesByPath(out);
  return run;
}

}  // namespace

TEST_F(FailingSectors, ScannerKeepsEveryReadableSectorAndCountsTheOthersInSectors) {
  ScratchFolder folder("failing-scan");
  serve(folder.path(), PictureCardTable(),
        [](const FailingCard& card) { return StretchesOf(PictureCardStretches(card)); });
  if (!disk) return;
  const ScanRun run = scanAndWrite(card, *disk, folder.path() / "out");
  EXPECT_EQ(run.badBlocks, std::to_string(BadSectors(stretches)));

  for (const CardFile& file : card.files) {
    SCOPED_TRACE(file.name);
    if (!Findable(file, stretches)) continue;  // its header cannot be read: nothing tells it is there
    const std::string path = WrittenFileOf(file, run.written);
    ASSERT_NE(path, "") << "the picture is written";
    EXPECT_TRUE(run.written.at(path) == ReadableBytes(file, stretches))
        << "it differs from the disk";
    const uint64_t unreadable = UnreadableBytes(file.start, file.bytes.size(), stretches);
    const auto partial = run.partial.find(file.start);
    if (unreadable > 0) {
      ASSERT_NE(partial, run.partial.end()) << "named partial";
      EXPECT_EQ(partial->second, unreadable);
    } else {
      EXPECT_EQ(partial, run.partial.end());
    }
  }
}

// A worn card: one unreadable sector in the middle of each file (4 KiB in a
// large photo) is a hole in it, not its end. Each file's walk finds its
// place again past the hole: the file is written at its full length, every
// readable byte in its place, the hole as zeros, and named partial with the
// bytes that could not be read, never cut.
TEST_F(FailingSectors, AWornCardGivesUpEveryReadableByteOfEveryFamily) {
  ScratchFolder folder("failing-worn");
  serve(folder.path(), WornCardTable(), WornCardHoles);
  if (!disk) return;
  const Stretches& holes = stretches;
  const ScanRun run = scanAndWrite(card, *disk, folder.path() / "out");
  EXPECT_EQ(run.badBlocks, std::to_string(BadSectors(holes)));

  std::string problems;
  for (const CardFile& file : card.files) {
    ASSERT_TRUE(Findable(file, holes)) << file.name;
    const std::string path = WrittenFileOf(file, run.written);
    if (path.empty()) {
      problems += file.name + " is not written\n";
      continue;
    }
    const std::string& bytes = run.written.at(path);
    const std::string at = file.name + " (" + path + "): ";
    if (bytes.size() != file.bytes.size())
      problems += at + std::to_string(bytes.size()) + " bytes written of its " +
                  std::to_string(file.bytes.size()) + "\n";
    else if (bytes != ReadableBytes(file, holes))
      problems += at + "differs from the bytes the disk can read\n";
    const uint64_t unreadable = UnreadableBytes(file.start, file.bytes.size(), holes);
    const auto partial = run.partial.find(file.start);
    if (partial == run.partial.end() || partial->second != unreadable)
      problems += at + "not named partial with its " + std::to_string(unreadable) +
                  " unreadable bytes\n";
    if (tovrin::IsCutName(path) || run.cut.count(file.start))
      problems += at + "named cut, though its walk goes on past the hole\n";
  }
  EXPECT_EQ(problems, "");
}
