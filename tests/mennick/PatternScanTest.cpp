// The byte-by-byte scan's candidate search: which bytes of each signature it
// looks for, that a window read and searched in slices on several threads
// names every position a whole signature matches, however the slices cut
// it, and that it holds what a window read on one thread holds.
#include "Catalog.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "PatternScan.h"
#include "SearchedLiterals.h"
#include "Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace mennick;

namespace {

Format formatOf(std::vector<std::pair<uint32_t, std::string>> signatures) {
  Format format;
  format.name = "TEST";
  for (const auto& [offset, hex] : signatures) {
    Signature signature;
    signature.offset = offset;
    EXPECT_TRUE(ParseSignatureBytes(hex, signature)) << hex;
    format.signatures.push_back(signature);
  }
  return format;
}

bool matchesAt(const Signature& signature, std::string_view data, size_t at) {
  if (at + signature.offset + signature.bytes.size() > data.size()) return false;
  for (size_t i = 0; i < signature.bytes.size(); ++i)
    if ((static_cast<uint8_t>(data[at + signature.offset + i]) & signature.mask[i]) !=
        signature.bytes[i])
      return false;
  return true;
}

// The search of the catalogue's signatures.
class MennickPatternScan : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(catalog.load(mennick_test::TypesFolder(), error)) << error;
    search = std::make_unique<PatternScan>(catalog.formats());
    ASSERT_TRUE(search->ready()) << search->error();
  }
  Catalog catalog;
  std::unique_ptr<PatternScan> search;
};

}  // namespace

TEST_F(MennickPatternScan, LiteralsAreSixBytesOfTheLongestRunWithTheMostDifferentValues) {
  struct Case {
    const char* why;
    std::vector<std::pair<uint32_t, std::string>> signatures;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> literals;  // hex, reaches
  } cases[] = {
      {"a short run is searched whole", {{0, "FFFB"}}, {{"FFFB", {2}}}},
      {"the longest run, past a gap and the offset", {{4, "4142??434445"}}, {{"434445", {4 + 6}}}},
      {"a long run is cut to its six bytes with the most different values",
       {{0, "000000000000000041424344"}},
       {{"000041424344", {12}}}},
      {"of equal windows the first", {{0, "4142434445464748"}}, {{"414243444546", {6}}}},
      {"signatures that share a literal share its entry, each with its reach",
       {{0, "424C454E4445525F"}, {0, "424C454E4445522D"}, {8, "424C454E44"}},
       {{"424C454E44", {8 + 5}}, {"424C454E4445", {6}}}},
  };
  for (const Case& c : cases) {
    const std::vector<SearchedLiteral> chosen = ChooseSearchedLiterals({formatOf(c.signatures)});
    std::vector<std::pair<std::string, std::vector<uint32_t>>> got;
    for (const SearchedLiteral& literal : chosen) {
      std::string hex;
      for (unsigned char byte : literal.bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
      }
      got.emplace_back(hex, literal.reaches);
    }
    std::sort(got.begin(), got.end());
    auto expected = c.literals;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << c.why;
  }
}

// Every signature of the catalogue placed so that its bytes straddle where a
// window of 512 KiB is cut into 2, 3 or 4 slices: each position where a whole
// signature matches must come back as a candidate, whatever the number of
// threads the machine gives the search.
TEST_F(MennickPatternScan, SlicedSearchFindsSignaturesAcrossEveryCut) {
  constexpr size_t kLength = 512 * 1024;       // four slices of the least size
  constexpr uint64_t kBase = 7 * kLength + 3;  // positions are the source's, not the window's
  std::vector<size_t> cuts;
  for (size_t slices = 2; slices <= 4; ++slices)
    for (size_t i = 1; i < slices; ++i) cuts.push_back(kLength * i / slices);
  const std::string random = mennick_test::RandomBytes(kLength, 11);
  std::string image(kBase, '\0');
  image += random;
  std::vector<uint64_t> starts;
  size_t placed = 0;
  for (const Format& format : catalog.formats())
    for (const Signature& signature : format.signatures)
      for (size_t into = 1; into < signature.bytes.size(); ++into) {
        image.replace(kBase, kLength, random);
        std::string_view data(image.data() + kBase, kLength);
        std::vector<size_t> at;
        for (size_t cut : cuts) {
          // the signature's byte `into` is the first after the cut
          const size_t start = cut - signature.offset - into;
          for (size_t i = 0; i < signature.bytes.size(); ++i)
            if (signature.mask[i]) image[kBase + start + signature.offset + i] = signature.bytes[i];
          at.push_back(start);
        }
        mennick_test::MemoryDevice device(mennick_test::MemoryDevice::InPlace{}, image);
        device.onThreads = true;
        Source source(device, kLength);
        size_t available = 0;
        ASSERT_TRUE(search->window(source, kBase, 1, image.size(), available, starts));
        ASSERT_EQ(available, kLength);
        ASSERT_TRUE(std::is_sorted(starts.begin(), starts.end()));
        ASSERT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end());
        for (size_t start : at) {
          ASSERT_TRUE(matchesAt(signature, data, start));
          EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), kBase + start))
              << format.name << " at " << start << ", byte " << into << " after the cut";
          ++placed;
        }
      }
  EXPECT_GT(placed, 1000u);
}

// A signature at every slice's first byte (and in every slice) is named
// once, by the source's position, and nothing before the window.
TEST_F(MennickPatternScan, NamesEachPositionOnceByItsPlaceOnTheSource) {
  constexpr uint64_t kPos = 100;
  std::string image(kPos + (1 << 20), '\0');
  std::vector<uint64_t> expected;
  for (size_t at = 0; at + 2 <= image.size(); at += 4096) {
    image.replace(at, 2, "BM");
    if (at >= kPos) expected.push_back(at);
  }
  image.replace(kPos, 2, "BM");
  expected.insert(expected.begin(), kPos);
  mennick_test::MemoryDevice device(image);
  device.onThreads = true;
  Source source(device, 1 << 20);
  size_t available = 0;
  std::vector<uint64_t> starts;
  ASSERT_TRUE(search->window(source, kPos, 1, image.size(), available, starts));
  EXPECT_EQ(starts, expected);
}

// A window read in slices on several threads holds the bytes, names the
// positions and counts the bad blocks a window read on one thread does, and
// fails where it fails: where the source was cut short, where the device
// went away.
TEST_F(MennickPatternScan, AWindowReadInSlicesHoldsWhatOneReadHolds) {
  constexpr size_t kWindow = 1 << 20;  // four slices
  constexpr uint64_t kPos = 3 * 512 + 5;
  const std::string image = mennick_test::RandomBytes(kPos + kWindow + 4096, 12);
  std::string withBadSectors = image.substr(kPos, kWindow);
  for (uint64_t sector : {5, 1048, 1049})
    withBadSectors.replace(sector * 512 - kPos, 512, 512, '\0');
  struct Case {
    const char* why;
    std::set<uint64_t> bad;  // sectors of the image
    uint64_t cut;
    uint64_t goneFrom;  // reads that reach it fail as those of a device pulled out
    std::string bytes;  // of the window, where it is read
    std::vector<uint64_t> badBlocks;
    std::string fatal;
  } cases[] = {
      {"every byte readable", {}, image.size(), UINT64_MAX, image.substr(kPos, kWindow), {}, ""},
      {"unreadable sectors in the first and the third slice (blocks of 8)",
       {5, 1048, 1049},
       image.size(),
       UINT64_MAX,
       withBadSectors,
       {1, 2},
       ""},
      {"the source cut short in the third slice",
       {},
       kPos + kWindow / 2 + 7001,
       UINT64_MAX,
       "",
       {},
       "the source ended at byte " + std::to_string(kPos + kWindow / 2 + 7001)},
      {"the device gone in the second slice",
       {},
       image.size(),
       1000 * 512,
       "",
       {},
       Source::kGoneReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint64_t> starts[2];
    for (bool onThreads : {false, true}) {
      SCOPED_TRACE(onThreads ? "on threads" : "on one thread");
      std::vector<uint64_t> badBlocks;
      tovrin::UnreadableMap unreadable(4096, [&](uint64_t total) { badBlocks.push_back(total); });
      mennick_test::MemoryDevice device(image, &unreadable);
      device.bad = c.bad;
      device.cut = c.cut;
      device.goneFrom = c.goneFrom;
      device.onThreads = onThreads;
      Source source(device, kWindow);
      size_t available = 0;
      const uint8_t* window =
          search->window(source, kPos, 1, image.size(), available, starts[onThreads]);
      EXPECT_EQ(window ? std::string(reinterpret_cast<const char*>(window), available) : "",
                c.bytes);
      EXPECT_EQ(badBlocks, c.badBlocks);
      EXPECT_EQ(source.fatalReason().substr(0, c.fatal.size()), c.fatal);
      EXPECT_EQ(source.fatal(), !c.fatal.empty());
    }
    EXPECT_EQ(starts[1], starts[0]);
    EXPECT_EQ(starts[0].empty(), !c.fatal.empty());
  }
}
