// Damaged input: every structure parser of the catalogue, family by family,
// called on truncated, zero-filled, bit-flipped and overwritten copies of its
// samples (a table of damage), then on a seeded loop of random mutations
// with a fixed number of rounds. Built with AddressSanitizer and UBSan, so a
// read outside a buffer or undefined arithmetic fails the test; every answer
// must lie within the bytes given. The damage the scanner once met (a walk
// that loops, a huge allocation, a quadratic search) has cases of its own.
#include "ByteFields.h"
#include "Catalog.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "Source.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string_view>

using namespace mennick_test;

namespace {

constexpr int kMutationRounds = 200;

struct Family {
  std::vector<const mennick::Format*> formats;
  std::vector<std::string> samples;
};

const mennick::Catalog& catalog() {
  static const mennick::Catalog loaded = [] {
    mennick::Catalog c;
    std::string error;
    if (!c.load(TypesFolder(), error)) throw std::runtime_error(error);
    return c;
  }();
  return loaded;
}

std::vector<std::string> familyNames() {
  std::set<std::string> names;
  for (const mennick::Format& format : catalog().formats()) names.insert(format.parserName);
  return {names.begin(), names.end()};
}

Family family(const std::string& parser) {
  Family f;
  std::set<std::string> names;
  for (const mennick::Format& format : catalog().formats())
    if (format.parserName == parser) f.formats.push_back(&format), names.insert(format.name);
  for (const auto& [file, format] : SampleList())
    if (names.count(format)) f.samples.push_back(ReadWholeFile(Samples().samples + "/" + file));
  return f;
}

// Whether a signature of the family matches `bytes` at `at`.
bool signatureAt(const Family& family, std::string_view bytes, size_t at) {
  for (const mennick::Format* format : family.formats)
    for (const mennick::Signature& sig : format->signatures) {
      const size_t from = at + sig.offset;
      if (from > bytes.size() || bytes.size() - from < sig.bytes.size()) continue;
      bool same = true;
      for (size_t i = 0; i < sig.bytes.size() && same; ++i)
        same =
            (static_cast<uint8_t>(bytes[from + i]) & sig.mask[i]) == (sig.bytes[i] & sig.mask[i]);
      if (same) return true;
    }
  return false;
}

// Calls the family's parser on `bytes` from their start, and from their last
// sector where a trailer the family knows lies there (a disk image's footer),
// and its search for a file split around other data where it has one; the
// bytes found must lie within them.
void parse(const Family& family, std::string_view bytes, const std::string& what) {
  const size_t size = bytes.size();
  const bool trailer = size > 512 && signatureAt(family, bytes, size - 512);
  MemoryDevice device(MemoryDevice::InPlace{}, bytes);
  mennick::Source source(device, 64 * 1024);
  const mennick::Format& format = *family.formats.front();
  const uint64_t maxLength = std::min<uint64_t>(format.maxSize, device.size());
  for (uint64_t at : {uint64_t{0}, trailer ? uint64_t{size - 512} : uint64_t{0}}) {
    mennick::Found found =
        format.parser(source, at, std::min<uint64_t>(format.maxSize, device.size() - at));
    EXPECT_LE(found.before, at) << what;
    EXPECT_LE(found.length, device.size() - at + found.before) << what;
    if (!trailer) break;
  }
  if (!format.gapCarver) return;
  mennick::Gap gap;
  const mennick::Found found = format.gapCarver(source, 0, maxLength, gap);
  EXPECT_LE(found.length + gap.length + gap.laterLength, device.size()) << what << " in pieces";
}

// The damage table: calls f(name, damaged bytes) for each case, on one copy
// that is mended again after each (a cut is a prefix of the sample itself).
template <class F>
void forEachDamage(const std::string& sample, F&& f) {
  const size_t size = sample.size();
  for (size_t cut :
       {size_t{1}, size_t{2}, size_t{7}, size_t{16}, size_t{100}, size / 3, size / 2, size - 1})
    if (cut < size) f("cut at " + std::to_string(cut), std::string_view(sample).substr(0, cut));
  std::string copy = sample;
  auto changed = [&](const std::string& name, size_t at, const std::string& with) {
    if (at >= size) return;
    const size_t n = std::min(with.size(), size - at);
    copy.replace(at, n, with, 0, n);
    f(name + " at " + std::to_string(at), copy);
    copy.replace(at, n, sample, at, n);
  };
  for (size_t at = 0; at < 256; at += 4) {
    changed("zeros", at, std::string(16, '\0'));
    changed("largest number", at, std::string(4, '\xFF'));
    changed("sign bit", at, std::string("\x80\x00\x00\x00", 4));
    changed("bit flip", at,
            std::string(1, static_cast<char>(sample[at % size] ^ (1 << (at / 4 % 8)))));
  }
  for (size_t part = 1; part < 8; ++part) {
    changed("zero sector", size * part / 8, std::string(512, '\0'));
    changed("bit flip", size * part / 8,
            std::string(1, static_cast<char>(sample[size * part / 8] ^ 0x10)));
  }
  changed("zeroed second half", size / 2, std::string(size - size / 2, '\0'));
}

// One random change: a flipped bit, a byte or number set to an edge value,
// a cut, a zeroed or repeated stretch.
void mutate(std::string& bytes, std::mt19937& rng) {
  if (bytes.empty()) return;
  auto at = [&] { return rng() % bytes.size(); };
  switch (rng() % 6) {
    case 0:
      bytes[at()] ^= static_cast<char>(1 << rng() % 8);
      break;
    case 1:
      bytes[at()] = static_cast<char>(rng() % 2 ? 0xFF : 0x00);
      break;
    case 2: {
      size_t p = at();
      const uint32_t edge[] = {0,          1,          0x7FFFFFFF,
                               0x80000000, 0xFFFFFFFF, static_cast<uint32_t>(bytes.size())};
      uint32_t v = edge[rng() % 6];
      bytes.replace(p, std::min<size_t>(4, bytes.size() - p), reinterpret_cast<const char*>(&v),
                    std::min<size_t>(4, bytes.size() - p));
      break;
    }
    case 3:
      bytes.resize(at());
      break;
    case 4: {
      size_t p = at(), n = std::min<size_t>(rng() % 4096, bytes.size() - p);
      std::fill_n(bytes.begin() + static_cast<long>(p), n, '\0');
      break;
    }
    default: {
      size_t p = at(), n = std::min<size_t>(rng() % 2048, bytes.size() - p);
      bytes.insert(at(), bytes.substr(p, n));
      break;
    }
  }
}

}  // namespace

class EachParser : public ::testing::TestWithParam<std::string> {};

TEST_P(EachParser, TakesEveryDamageOfTheTableWithinItsBytes) {
  const Family f = family(GetParam());
  ASSERT_FALSE(f.samples.empty());
  for (const std::string& sample : f.samples) {
    parse(f, sample, "the whole sample");
    forEachDamage(sample,
                  [&](const std::string& name, std::string_view bytes) { parse(f, bytes, name); });
  }
}

TEST_P(EachParser, TakesRandomMutationsWithinItsBytes) {
  const Family f = family(GetParam());
  ASSERT_FALSE(f.samples.empty());
  std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>()(GetParam())));
  std::string bytes;  // one buffer for every round, refilled from a sample
  for (int round = 0; round < kMutationRounds; ++round) {
    bytes = f.samples[rng() % f.samples.size()];
    for (int changes = 1 + static_cast<int>(rng() % 4); changes > 0; --changes) mutate(bytes, rng);
    parse(f, bytes, "round " + std::to_string(round));
  }
}

INSTANTIATE_TEST_SUITE_P(MennickDamaged, EachParser, ::testing::ValuesIn(familyNames()),
                         [](const auto& info) { return "P" + info.param; });

namespace {

// A stored one-entry ZIP up to its central directory.
std::string zipWithoutEnd() {
  const std::string name = "a.txt", data = "lost";
  std::string local = "PK\x03\x04" + le16(20) + le16(0) + le16(0) + le32(0) + le32(0) + le32(4) +
                      le32(4) + le16(static_cast<uint16_t>(name.size())) + le16(0) + name + data;
  std::string central = "PK\x01\x02" + le16(20) + le16(20) + le16(0) + le16(0) + le32(0) + le32(0) +
                        le32(4) + le32(4) + le16(static_cast<uint16_t>(name.size())) + le16(0) +
                        le16(0) + le16(0) + le16(0) + le32(0) + le32(0) + name;
  return local + central;
}

mennick::Found parseAlone(const std::string& formatName, MemoryDevice& device) {
  mennick::Source source(device, 64 * 1024);
  const mennick::Format& format = *catalog().find(formatName);
  return format.parser(source, 0, std::min<uint64_t>(format.maxSize, device.size()));
}

}  // namespace

// The walk stops at the record and keeps only the member that chained to the
// central directory, as a cut file: nothing past the source is read or counted.
TEST(MennickDamaged, AZipRecordThatRunsPastTheSourceEndsTheWalk) {
  const std::string cases[] = {
      zipWithoutEnd() + "PK\x05\x05" + le16(0xFFFF) + std::string(30, 'x'),  // a signature record
      zipWithoutEnd() + "PK\x06\x07" + std::string(18, 'x'),                 // a zip64 locator
  };
  const uint64_t firstMember = 30 + 5 + 4;  // its local record, name and data
  for (const std::string& bytes : cases) {
    MemoryDevice device(bytes);
    const mennick::Found found = parseAlone("ZIP", device);
    EXPECT_EQ(found.length, firstMember);
    EXPECT_TRUE(found.cutShort);
    EXPECT_FALSE(found.verified);
  }
}

TEST(MennickDamaged, TiffDirectoriesSharingOneHugeArrayAreReadOnce) {
  // 64 directories, each naming the same array of a million sub-directories
  constexpr uint32_t kDirectories = 64, kArray = 1 << 20;
  const uint32_t arrayAt = 8 + kDirectories * 18;
  std::string tiff = "II*" + std::string(1, '\0') + le32(8);
  for (uint32_t i = 0; i < kDirectories; ++i) {
    const uint32_t next = i + 1 < kDirectories ? 8 + (i + 1) * 18 : 0;
    tiff += le16(1) + le16(330) + le16(4) + le32(kArray) + le32(arrayAt) + le32(next);
  }
  for (uint32_t i = 0; i < kArray; ++i) tiff += le32(8 + (i % kDirectories) * 18);
  MemoryDevice device(tiff);
  parseAlone("TIFF", device);
  EXPECT_LE(device.bytesRead, 4 * tiff.size());
}

TEST(MennickDamaged, FlacFramesAreReadOnceWhenTheLargestFrameIsNotGiven) {
  for (const auto& [file, format] : SampleList()) {
    if (format != "FLAC") continue;
    std::string flac = ReadWholeFile(Samples().samples + "/" + file);
    flac.replace(4 + 4 + 7, 3,
                 std::string(3, '\0'));  // the stream information's largest frame: not known
    MemoryDevice device(flac);
    EXPECT_EQ(parseAlone("FLAC", device).length, flac.size()) << file;
    EXPECT_LE(device.bytesRead, 3 * flac.size()) << file;
  }
}

namespace {

// A QCOW2 image of 512-byte clusters: header, refcount table, refcount block
// (every cluster in use), L1 table and L2 tables; `l2For(i)` gives the
// cluster that L1 entry i names.
std::string qcow2(uint32_t l1Entries, uint32_t clusters, uint64_t (*l2For)(uint32_t)) {
  constexpr uint64_t kCluster = 512;
  std::string header = "QFI\xFB" + be32(3) + be64(0) + be32(0) + be32(9) + be64(1 << 20) + be32(0) +
                       be32(l1Entries) + be64(3 * kCluster) + be64(kCluster) + be32(1) + be32(0) +
                       be64(0) + be64(0) + be64(0) + be64(0) + be32(4) + be32(104);
  std::string refcountTable = be64(2 * kCluster), refcounts, l1;
  for (uint32_t i = 0; i < clusters; ++i) refcounts += std::string("\0\1", 2);
  for (uint32_t i = 0; i < l1Entries; ++i) l1 += be64(l2For(i) * kCluster);
  auto cluster = [](std::string bytes) { return bytes.append(kCluster - bytes.size(), '\0'); };
  std::string image = cluster(header) + cluster(refcountTable) + cluster(refcounts) + cluster(l1);
  return image.append((clusters - 4) * kCluster, '\0');
}

}  // namespace

TEST(MennickDamaged, Qcow2TablesNamedOverAndOverAreRefusedNotReadOverAndOver) {
  constexpr uint32_t kTables = 60, kClusters = 4 + kTables;
  MemoryDevice sound(qcow2(kTables, kClusters, [](uint32_t i) { return uint64_t{4 + i}; }));
  EXPECT_EQ(parseAlone("QCOW2", sound).length, kClusters * 512u);
  // every entry names the one table there is
  MemoryDevice looping(qcow2(kTables, 5, [](uint32_t) { return uint64_t{4}; }));
  EXPECT_EQ(parseAlone("QCOW2", looping).length, 0u);
}
