// The byte-by-byte scan's candidate search: which bytes of each signature it
// looks for, and that a window searched in slices on several threads names
// every position a whole signature matches, however the slices cut it.
#include "Catalog.h"
#include "MennickProcess.h"
#include "PatternScan.h"
#include "SearchedLiterals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

bool matchesAt(const Signature& signature, const std::string& data, size_t at) {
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
  std::vector<uint64_t> starts;
  size_t placed = 0;
  for (const Format& format : catalog.formats())
    for (const Signature& signature : format.signatures)
      for (size_t into = 1; into < signature.bytes.size(); ++into) {
        std::string data = random;
        std::vector<size_t> at;
        for (size_t cut : cuts) {
          // the signature's byte `into` is the first after the cut
          const size_t start = cut - signature.offset - into;
          for (size_t i = 0; i < signature.bytes.size(); ++i)
            if (signature.mask[i]) data[start + signature.offset + i] = signature.bytes[i];
          at.push_back(start);
        }
        search->candidates(reinterpret_cast<const uint8_t*>(data.data()), data.size(), kBase,
                           kBase + kLength, starts);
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

// Positions the window holds but a later window tests again are left out.
TEST_F(MennickPatternScan, NamesNoPositionAtOrPastTheLastToTest) {
  std::string data(1 << 20, '\0');
  for (size_t at = 0; at + 2 <= data.size(); at += 4096) data.replace(at, 2, "BM");
  std::vector<uint64_t> starts;
  search->candidates(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 100, 100 + 8192,
                     starts);
  EXPECT_EQ(starts, (std::vector<uint64_t>{100, 100 + 4096}));
}
