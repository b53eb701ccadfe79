// The device reader over a source whose cached reads fail in whole pages
// around a bad sector, as the kernel's do, while its direct reads fail only
// at the bad sectors themselves: every readable byte comes back, only the
// bad sectors are zeros and listed.
#include "base/SectorReader.h"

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

class FakeSource final : public tovrin::SectorReader {
 public:
  FakeSource(std::string bytes, std::set<uint64_t> badSectors, size_t sectorSize = 512)
      : SectorReader(sectorSize), bytes_(std::move(bytes)), bad_(std::move(badSectors)) {}
  uint64_t goneFrom = UINT64_MAX;  // every read from here on fails as a device pulled out
  mutable std::vector<std::pair<uint64_t, size_t>> directReads;

 protected:
  ssize_t readCached(uint64_t offset, void* into, size_t count) const override {
    // whole pages, up to the first that holds a bad sector
    const uint64_t end = std::min<uint64_t>(offset + count, bytes_.size());
    uint64_t good = offset;
    while (good < end && !pageBad(good)) good = std::min(good - good % kPage + kPage, end);
    if (good == offset && offset < end) return fail(offset);
    return copy(offset, into, good - offset);
  }
  ssize_t readDirect(uint64_t offset, void* into, size_t count) const override {
    EXPECT_EQ(offset % sectorSize(), 0u);
    EXPECT_EQ(count % sectorSize(), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(into) % sectorSize(), 0u);
    directReads.emplace_back(offset, count);
    for (uint64_t at = offset; at < offset + count && at < bytes_.size(); at += sectorSize())
      if (bad_.count(at / sectorSize()) || at >= goneFrom) return fail(at);
    return copy(
        offset, into,
        std::min<uint64_t>(count, bytes_.size() - std::min<uint64_t>(offset, bytes_.size())));
  }
  bool isGone(int error) const override { return error == ENODEV; }

 private:
  bool pageBad(uint64_t at) const {
    const uint64_t page = at - at % kPage;
    if (page + kPage > goneFrom) return true;
    auto first = bad_.lower_bound(page / sectorSize());
    return first != bad_.end() && *first * sectorSize() < page + kPage;
  }
  ssize_t fail(uint64_t at) const {
    errno = at >= goneFrom ? ENODEV : EIO;
    return -1;
  }
  ssize_t copy(uint64_t offset, void* into, uint64_t count) const {
    std::memcpy(into, bytes_.data() + offset, count);
    return static_cast<ssize_t>(count);
  }
  std::string bytes_;
  std::set<uint64_t> bad_;
};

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
    FakeSource reader(source, c.bad);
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
  std::set<uint64_t> bad;
  for (uint64_t s = 4096; s < 4096 + 2048; ++s) bad.insert(s);  // 1 MiB from 2 MiB on
  FakeSource reader(source, bad);
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{2 << 20, 1 << 20}}));
  EXPECT_TRUE(bytes == expected(source, 0, bytes.size(), read.unreadable));
  // one direct read per chunk of the bad stretch and one per sector of it,
  // and cached reads again once a chunk after it reads whole
  EXPECT_EQ(reader.directReads.size(), 16u + 2048u + 1u);
}

TEST(SectorReader, PastWhatIsNeededAFailedReadEndsTheRead) {
  const std::string source = patterned(1 << 20);
  FakeSource reader(source, {1000});
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size(), 100 * 512);
  EXPECT_EQ(read.bytes, 1000u * 512 / kPage * kPage);  // the pages before the bad one
  EXPECT_TRUE(read.unreadable.empty());
  EXPECT_TRUE(reader.directReads.empty());
}

TEST(SectorReader, ASourceThatGoesEndsTheReadWhereItWent) {
  const std::string source = patterned(1 << 20);
  for (const uint64_t gone : {uint64_t{0}, uint64_t{300 * 512}}) {
    SCOPED_TRACE(gone);
    FakeSource reader(source, {200});
    reader.goneFrom = gone;
    std::string bytes(source.size(), 'x');
    const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
    EXPECT_TRUE(read.gone);
    EXPECT_EQ(read.bytes, gone);
    EXPECT_TRUE(bytes.substr(0, read.bytes) == expected(source, 0, read.bytes, read.unreadable));
  }
}

TEST(SectorReader, ASourceThatEndsEarlyGivesWhatItHas) {
  const std::string source = patterned(10000);
  FakeSource reader(source, {5});
  std::string bytes(20000, 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.bytes, source.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{5 * 512, 512}}));
  EXPECT_TRUE(bytes.substr(0, read.bytes) == expected(source, 0, read.bytes, read.unreadable));
}

TEST(SectorReader, ADeviceOfLargerSectorsFailsInItsOwnSectors) {
  const std::string source = patterned(1 << 20);
  FakeSource reader(source, {10}, 4096);
  std::string bytes(source.size(), 'x');
  const tovrin::SectorRead read = reader.read(0, bytes.data(), bytes.size());
  EXPECT_EQ(read.unreadable, (std::vector<ByteStretch>{{10 * 4096, 4096}}));
  EXPECT_TRUE(bytes == expected(source, 0, bytes.size(), read.unreadable));
}
