// The byte-by-byte search's databases compiled ahead: taken only where they
// were compiled from the literals a run searches for, for this machine, and
// whole; a search with them names what a search that compiles its own names.
#include "Catalog.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "PatternDatabase.h"
#include "PatternScan.h"
#include "SearchedLiterals.h"
#include "Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace mennick;

namespace {

class MennickPatternDatabase : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(catalog.load(mennick_test::TypesFolder(), error)) << error;
    literals = ChooseSearchedLiterals(catalog.formats());
    ASSERT_TRUE(SerializeLiterals(literals, serialized, error)) << error;
  }
  Catalog catalog;
  std::vector<SearchedLiteral> literals;
  SerializedPatterns serialized;
};

// A custom format's signature, which no built-in literal covers.
Format customFormat() {
  Format format;
  format.name = "NOTEBOOK";
  Signature signature;
  EXPECT_TRUE(ParseSignatureBytes("4E4F5445??5645", signature));
  format.signatures.push_back(signature);
  return format;
}

}  // namespace

TEST_F(MennickPatternDatabase, IsTakenOnlyForItsLiteralsOnThisMachineAndWhole) {
  std::vector<SearchedLiteral> more = literals;
  more.push_back({"NOTE", {4}});
  std::vector<SearchedLiteral> reordered(literals.rbegin(), literals.rend());
  const std::string& databases = serialized.databases;
  uint64_t firstLength = 0;  // the first database's, after its length
  std::memcpy(&firstLength, databases.data(), sizeof firstLength);
  ASSERT_LT(sizeof firstLength + firstLength, databases.size()) << "one database only";
  const std::string firstOnly = databases.substr(0, sizeof firstLength + firstLength);
  std::string damaged = databases;
  damaged[databases.size() - 100] ^= 0x5A;
  std::string otherVersion = databases;
  otherVersion[sizeof firstLength + 4] ^= 0x01;  // its header's version, after the magic
  const PrebuiltPatterns fits = serialized.view();
  struct Case {
    const char* why;
    PrebuiltPatterns prebuilt;
    const std::vector<SearchedLiteral>& searched;
    bool taken;
  } cases[] = {
      {"compiled from the literals searched for, here", fits, literals, true},
      {"a literal more (a custom format)", fits, more, false},
      {"the same literals under other ids", fits, reordered, false},
      {"another processor",
       {fits.literals, databases, fits.cpuFeatures ^ 1, fits.tune},
       literals,
       false},
      {"tuned for another processor",
       {fits.literals, databases, fits.cpuFeatures, fits.tune + 1},
       literals,
       false},
      {"a database left out",
       {fits.literals, firstOnly, fits.cpuFeatures, fits.tune},
       literals,
       false},
      {"cut short",
       {fits.literals, databases.substr(0, databases.size() - 1), fits.cpuFeatures, fits.tune},
       literals,
       false},
      {"a byte changed", {fits.literals, damaged, fits.cpuFeatures, fits.tune}, literals, false},
      {"of another Hyperscan",
       {fits.literals, otherVersion, fits.cpuFeatures, fits.tune},
       literals,
       false},
      {"none (a machine that could not compile them)", {}, literals, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrebuiltDatabases(c.prebuilt, c.searched).size(), c.taken ? 2u : 0u) << c.why;
}

// The positions of a window of random bytes with a signature of every
// format and a custom one in it, named by a search with the database
// compiled ahead and by one that compiles its own, for the built-in formats
// and for them with the custom format (where the one compiled ahead does
// not serve).
TEST_F(MennickPatternDatabase, ASearchWithItNamesWhatItsOwnCompileNames) {
  std::vector<Format> withCustom = catalog.formats();
  withCustom.push_back(customFormat());
  std::string image = mennick_test::RandomBytes(1 << 20, 21);
  size_t at = 512;
  for (const Format& format : withCustom)
    for (const Signature& signature : format.signatures) {
      for (size_t i = 0; i < signature.bytes.size(); ++i)
        if (signature.mask[i]) image[at + signature.offset + i] = signature.bytes[i];
      at += 4096 + 7;
    }
  const uint64_t custom = at - (4096 + 7);
  ASSERT_LT(at + 40000, image.size());
  const std::vector<Format>* searched[] = {&catalog.formats(), &withCustom};
  for (const std::vector<Format>* formats : searched) {
    std::vector<uint64_t> starts[2];
    for (bool ahead : {false, true}) {
      const PrebuiltPatterns prebuilt = serialized.view();
      PatternScan search(*formats, ahead ? &prebuilt : nullptr);
      ASSERT_TRUE(search.ready()) << search.error();
      mennick_test::MemoryDevice device(image);
      Source source(device, image.size());
      size_t available = 0;
      ASSERT_TRUE(search.window(source, 0, 1, image.size(), available, starts[ahead]));
    }
    EXPECT_EQ(starts[1], starts[0]);
    EXPECT_EQ(std::count(starts[1].begin(), starts[1].end(), custom), formats == &withCustom);
  }
}
