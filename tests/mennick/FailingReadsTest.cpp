// What a failing disk costs the scanner in reads: whole Salvage and Recover
// runs over 4 MiB of a volume whose deleted files lie in two pieces around
// other files (so that the gap searches and the walks around recovered
// files read the pieces again through their own views of the disk), served
// from memory with unreadable sectors. Every reader of a run shares the
// map of what failed: each bad sector is read at most twice in a run, once
// in a large read that fails there and once alone, whichever path reads it.
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "SessionInProcess.h"

#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace mennick_test;

TEST(MennickFailingReads, EachBadSectorIsReadAtMostTwiceOnEveryReadPath) {
  constexpr uint64_t kSize = 4 << 20;
  const std::string volume = ReadWholeFile(GapVolume() + "/volume.img");
  ASSERT_GE(volume.size(), kSize) << "no gap volume";
  const std::string image = volume.substr(0, kSize);

  auto stretch = [](uint64_t at, uint64_t bytes) {
    std::set<uint64_t> sectors;
    for (uint64_t sector = at / 512; sector < (at + bytes) / 512; ++sector) sectors.insert(sector);
    return sectors;
  };
  std::set<uint64_t> scattered;
  for (uint64_t at = 1024 + 512; at < kSize; at += 96 * 1024) scattered.insert(at / 512);
  const struct {
    const char* what;
    std::set<uint64_t> bad;
  } patterns[] = {
      // (the photograph's second piece lies past the web page it was written around)
      {"a 64 KiB stretch in the second piece of a photograph", stretch(3760128, 64 * 1024)},
      {"a 64 KiB stretch in the first piece of a movie", stretch(2 << 20, 64 * 1024)},
      {"a sector every 96 KiB", scattered},
  };

  const std::string salvage = " -x 11111 -e disk -p ";
  const struct {
    const char* path;
    std::vector<std::string> lines;  // each with the output folder after it
    bool onThreads;
  } paths[] = {
      {"Salvage: the main window, sector by sector, and the walks' views",
       {"-1 -o 0" + salvage},
       false},
      {"Salvage: the byte-by-byte window, in slices on threads",
       {"-1 -o 0 -x 111111 -e disk -p "},
       true},
      {"Recover: free ranges whose files go on from one into the next, joined",
       {"-1 -o 102400 -l 1470464" + salvage, "-1 -o 1572864 -l 1888256" + salvage,
        "-1 -o 3461120 -l 733184" + salvage},
       false},
  };

  for (const auto& pattern : patterns)
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(pattern.what) + "; " + path.path);
      MemoryDisk disk(image);
      disk.bad = pattern.bad;
      const std::string out = MakeTempFolder();
      std::vector<std::string> lines;
      for (const std::string& line : path.lines) lines.push_back(line + out + "//");
      const std::vector<RunResult> runs = RunSessionInProcess(
          lines, "memory-disk",
          [&](const std::string&, tovrin::UnreadableMap& unreadable, std::string&) {
            auto device = std::make_unique<DiskDevice>(disk, &unreadable);
            device->onThreads = path.onThreads;
            return device;
          });
      for (const RunResult& run : runs) EXPECT_TRUE(run.errors.empty()) << run.errors.front();
      EXPECT_GE(WrittenFiles(out).size(), 5u) << "the runs went through the disk";
      EXPECT_GT(disk.failedReads, 0u) << "the bad sectors were read";
      const auto [sector, reads] = disk.mostFailedReadsOfASector();
      EXPECT_LE(reads, 2u) << "sector " << sector << " of " << disk.failedReads << " failed reads";
    }
}
