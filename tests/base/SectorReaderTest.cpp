// The device reader over a disk whose cached reads fail in whole pages
// around a bad sector, as the kernel's do, while its direct reads fail only
// at the bad sectors themselves: every readable byte comes back, only the
// bad sectors are zeros and listed.
#include "base/SectorReader.h"

#include "base/UnreadableMap.h"
#include "tests/support/MemoryDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using tovrin::ByteStretch;

constexpr uint64_t kPage = 4096;

std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i * 7 % 251);
  return bytes;
}

// The source's bytes with the listed stretches as zeros.
std::string expected(const std::string& source, uint64_t offset, size_t count,
                     const std::vector<ByteStretch>& zeros) {
  std::string bytes = source.substr(offset, count);
  for (const ByteStretch& zero : zeros)
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(zero.start - offset), zero.length,
                '\0');
  return bytes;
}

}  // namespace

TEST(SectorReader, OnlyTheSectorsThatFailAreZeros) {
  const std::string source = patterned(1 << 20);
  struct Case {
    const char* why;
    std::set<uint64_t> bad;
    uint64_t offset;
    size_t count;
    std::vector<ByteStretch> unreadable;
  } cases[] = {
      {"every sector readable", {}, 1000, 300000, {}},
      {"one sector", {300}, 0, 1 << 20, {{300 * 512, 512}}},
      {"eight sectors over a page boundary",
       {1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027},
       4096,
       600000,
       {{1020 * 512, 8 * 512}}},
      {"a sector cut by the request's start",
       {100},
       100 * 512 + 17,
       5000,
       {{100 * 512 + 17, 512 - 17}}},
      {"a sector cut by the request's end", {100}, 90 * 512, 10 * 512 + 3, {{100 * 512, 3}}},
      {"two stretches apart", {10, 11, 1500}, 0, 1 << 20, {{10 * 512, 1024}, {1500 * 512, 512}}},
      {"the source's last sector", {2047}, 1000 * 512, 1048 * 512, {{2047 * 512, 512}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryDisk disk(source);
    disk.bad = c.bad;
    MemoryDiskReader reader(disk);
    std::string bytes(c.count, 'x');
    const tovrin::SectorRead read = reader.read(c.offset, bytes.data(), c.count);
    EXPECT_EQ(read.bytes, c.count);
    EXPECT_FALSE(read.gone);
    EXPECT_EQ(read.unreadable, c.unreadable);
    EXPECT_TRUE(bytes == expected(source, c.offset, c.count, c.unreadable));
  }
}

TEST(SectorReader, AWideStretchIsReadSectorBySectorOnlyWhereAChunkFails) {
  const std::string source = patterned(8 << 20);
  MemoryDisk disk(source);
  for (uint64_t s = 4096; s < 4096 + 2048; ++s) disk.bad.insert(s);  // 1 MiB from 2 MiB on
  MemoryDiskReader reader(disk);
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{2 << 20, 1 << 20}}));
  EXPECT_TRUE(bytes == expected(source, 0, bytes.size(), read.unreadable));
  // the page the cached read stopped at, then each chunk the stretch fails,
  // are read sector by sector: the stretch's sectors and the readable ones
  // of the chunk it ends in, and nothing else
  size_t sectorReads = 0;
  for (const auto& [offset, count] : disk.directReads()) sectorReads += count == 512;
  EXPECT_EQ(sectorReads, 2048u + 8u);
  EXPECT_LE(disk.mostFailedReadsOfASector().second, 2u);
}

TEST(SectorReader, PastWhatIsNeededAFailedReadEndsTheRead) {
  const std::string source = patterned(1 << 20);
  MemoryDisk disk(source);
  disk.bad = {1000};
  MemoryDiskReader reader(disk);
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size(), 100 * 512);
  EXPECT_EQ(read.bytes, 1000u * 512 / kPage * kPage);  // the pages before the bad one
  EXPECT_TRUE(read.unreadable.empty());
  EXPECT_TRUE(disk.directReads().empty());
}

// The source goes at the start, or after the read went on past a bad
// sector: the read ends where it went, or before, with the bytes before it
// as they are; and every read after it says at once that it has gone.
TEST(SectorReader, ASourceThatGoesEndsTheReadAndEveryReadAfterIt) {
  const std::string source = patterned(1 << 20);
  for (const uint64_t gone : {uint64_t{0}, uint64_t{300 * 512}}) {
    SCOPED_TRACE(gone);
    MemoryDisk disk(source);
    disk.bad = {200};
    disk.goneFrom = gone;
    MemoryDiskReader reader(disk);
    std::string bytes(source.size(), 'x');
    const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
    EXPECT_TRUE(read.gone);
    EXPECT_LE(read.bytes, gone);
    if (gone) {
      EXPECT_GT(read.bytes, 201u * 512) << "it read on past the bad sector";
    }
    EXPECT_TRUE(bytes.substr(0, read.bytes) == expected(source, 0, read.bytes, read.unreadable));

    const uint64_t failed = disk.failedReads, readBytes = disk.bytesRead;
    const tovrin::SectorRead again = reader.read(0, bytes.data(), 4096);
    EXPECT_TRUE(again.gone);
    EXPECT_EQ(again.bytes, 0u);
    EXPECT_EQ(disk.failedReads, failed);
    EXPECT_EQ(disk.bytesRead, readBytes);
  }
}

TEST(SectorReader, ASourceThatEndsEarlyGivesWhatItHas) {
  const std::string source = patterned(10000);
  MemoryDisk disk(source);
  disk.bad = {5};
  MemoryDiskReader reader(disk);
  std::string bytes(20000, 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.bytes, source.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{5 * 512, 512}}));
  EXPECT_TRUE(bytes.substr(0, read.bytes) == expected(source, 0, read.bytes, read.unreadable));
}

TEST(SectorReader, ADeviceOfLargerSectorsFailsInItsOwnSectors) {
  const std::string source = patterned(1 << 20);
  MemoryDisk disk(source, 4096);
  disk.bad = {10};
  MemoryDiskReader reader(disk);
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{10 * 4096, 4096}}));
  EXPECT_TRUE(bytes == expected(source, 0, bytes.size(), read.unreadable));
}

// Reads of a disk with bad sectors in each pattern, whole, in windows, and
// again over the same bytes by readers that share one map of the
// unreadable stretches: every byte comes back as it reads, and no bad
// sector is read more than twice, once in a large read that fails there
// and once alone.
TEST(SectorReader, EachBadSectorIsReadAtMostTwice) {
  constexpr uint64_t kSize = 4 << 20;
  const std::string source = patterned(kSize);
  std::set<uint64_t> stretch, scattered, pagesApart;
  for (uint64_t s = 3000; s < 3000 + 128; ++s) stretch.insert(s);  // 64 KiB off the pages
  for (uint64_t s = 17; s < kSize / 512; s += 257) scattered.insert(s);
  for (uint64_t s = 1024; s < 1024 + 64; s += 9) pagesApart.insert(s);  // one in each page
  const struct {
    const char* why;
    std::set<uint64_t> bad;
  } patterns[] = {{"a 64 KiB stretch", stretch},
                  {"scattered sectors", scattered},
                  {"a sector in each of eight pages in a row", pagesApart},
                  {"the first and the last sector", {0, kSize / 512 - 1}}};
  const struct {
    const char* how;
    uint64_t window;  // bytes each read asks for
    uint64_t step;    // from one read to the next
  } reads[] = {{"whole", kSize, kSize},
               {"in windows of 1 MiB", 1 << 20, 1 << 20},
               {"in small reads that overlap", 24 * 1024, 16 * 1024},
               {"in reads of 3000 bytes off the sectors", 3000, 2999}};
  for (const auto& pattern : patterns)
    for (const auto& how : reads) {
      SCOPED_TRACE(std::string(pattern.why) + ", " + how.how);
      MemoryDisk disk(source);
      disk.bad = pattern.bad;
      tovrin::UnreadableMap map;
      std::string bytes(how.window, 'x');
      for (int reader = 0; reader < 2; ++reader) {  // the second goes over what the first read
        MemoryDiskReader sectors(disk, &map);
        for (uint64_t at = 0; at < kSize; at += how.step) {
          const size_t count = static_cast<size_t>(std::min(how.window, kSize - at));
          const tovrin::SectorRead read = sectors.read(at, bytes.data(), count);
          ASSERT_EQ(read.bytes, count);
          std::vector<ByteStretch> zeros;
          for (const uint64_t bad : pattern.bad)
            if (bad * 512 + 512 > at && bad * 512 < at + count)
              tovrin::AppendJoined(
                  zeros, {std::max(at, bad * 512),
                          std::min(at + count, bad * 512 + 512) - std::max(at, bad * 512)});
          ASSERT_EQ(read.unreadable, zeros) << "at " << at;
          ASSERT_TRUE(bytes.substr(0, count) == expected(source, at, count, zeros)) << "at " << at;
        }
      }
      const auto [sector, reads] = disk.mostFailedReadsOfASector();
      EXPECT_LE(reads, 2u) << "sector " << sector;
    }
}
