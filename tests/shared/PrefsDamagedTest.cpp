// Damaged preferences files and bodies: read without going out of bounds and
// without allocating what a length field claims. Built with AddressSanitizer.
#include <gtest/gtest.h>

#include <random>

#include "PrefsFixture.h"
#include "shared/Records.h"

namespace {

namespace globals = gVarnholtGlobals1;
using PreferencesModule1::Prefs_ReadRecords;
using PreferencesModule1::Record;

// Builds a string from byte values so that length fields can be written exactly; {0,0,0,10} is a
// big-endian length of 10.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

TEST(PrefsBody, DamagedBodiesAreWalkedWithinTheirBounds) {
  const std::string good = globals::Prefs_MakeLine("k", "v");
  struct Case {
    const char* what;
    std::string body;
    std::vector<Record> expected;
  };
  // Each case fixes what the walk yields. A length that runs past the end takes what is left: "ab"
  // for a claimed 10. A length of 2^31 or more drops that record and ends the walk. One lone
  // trailing byte adds nothing, while two or three add an empty record. 16 zero bytes are two
  // empty 8-byte records.
  const Case cases[] = {
      {"empty body", "", {}},
      {"one byte", bytes({7}), {}},
      {"record and one trailing byte", good + bytes({0}), {{"k", "v"}}},
      {"record and two trailing bytes", good + bytes({0, 1}), {{"k", "v"}, {"", ""}}},
      {"record and three trailing bytes", good + bytes({0, 0, 1}), {{"k", "v"}, {"", ""}}},
      {"key longer than the body", bytes({0, 0, 0, 10}) + "ab", {{"ab", ""}}},
      {"value longer than the body",
       bytes({0, 0, 0, 1}) + "k" + bytes({0, 0, 0, 100}) + "xyz",
       {{"k", "xyz"}}},
      {"value length cut short", bytes({0, 0, 0, 1}) + "k" + bytes({0, 0}), {{"k", ""}}},
      {"key length just below 2^31", bytes({0x7F, 0xFF, 0xFF, 0xFF}) + "abc", {{"abc", ""}}},
      {"key length 2^31", bytes({0x80, 0, 0, 0}) + "abc", {}},
      {"key length 2^32-1", bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "abc", {}},
      {"value length 2^31 after a good record",
       good + bytes({0, 0, 0, 1}) + "k" + bytes({0x80, 0, 0, 0}) + "x",
       {{"k", "v"}}},
      {"zero-length records", std::string(16, '\0'), {{"", ""}, {"", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Prefs_ReadRecords(c.body), c.expected) << c.what;
}

using DamagedPrefsFile = PrefsFixture;

TEST_F(DamagedPrefsFile, FilesThatCannotBeReadGiveTheDefaults) {
  struct Case {
    const char* what;
    std::string file;
  };
  // Shorter than the 16-character key, empty, or 3 MB long: none of these files can be read.
  const Case cases[] = {
      {"empty file", ""},
      {"one byte", "x"},
      {"fifteen bytes", std::string(15, 'A')},
      {"larger than any preferences file", std::string(3 << 20, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    globals::gRootPass = "in memory";
    globals::gPrefs_LastVersion.clear();
    defaultHookCalls_ = upgradeHookCalls_ = 0;
    writeRawFile(c.file);
    checkPrefs();
    // A file that cannot be read counts as missing. The defaults apply and the default hook runs
    // twice, as it does with no file.
    EXPECT_EQ(globals::gRootPass, "BlankKeyMarkerZeds");
    EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
    EXPECT_EQ(defaultHookCalls_, 2);
    EXPECT_EQ(upgradeHookCalls_, 0);
  }
}

TEST_F(DamagedPrefsFile, AFolderInPlaceOfTheFileGivesTheDefaults) {
  // A folder at the file's path cannot be opened as a file.
  std::filesystem::create_directories(prefsFile());
  checkPrefs();
  EXPECT_EQ(globals::gRootPass, "BlankKeyMarkerZeds");
  EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
}

TEST_F(DamagedPrefsFile, AKeyWithoutBodyAppliesNothing) {
  // Exactly 16 bytes are a key with an empty body. There are no records and so no version, which
  // calls the upgrade hook once.
  writeRawFile(std::string(16, 'A'));
  checkPrefs();
  EXPECT_TRUE(globals::IsNoPasswordMarker(globals::gRootPass));
  EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
  EXPECT_EQ(upgradeHookCalls_, 1);
}

TEST_F(DamagedPrefsFile, DamagedBodiesInAFileAreReadSafely) {
  // huge claims a key length near 2^32 and past claims a value far beyond the bytes that follow.
  // The third body ends in a length cut to two bytes.
  const std::string huge = bytes({0xFF, 0xFF, 0xFF, 0xF0});
  const std::string past = bytes({0x7F, 0, 0, 0});
  for (const std::string& body :
       {huge + "gRootPass", globals::Prefs_MakeLine("gRootPass", "p") + past + "xy",
        globals::Prefs_MakeLine("gRootPass", "p") + bytes({0, 2})}) {
    globals::gRootPass.clear();
    writeFileWithBody(body);
    checkPrefs();
    EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
    EXPECT_TRUE(globals::IsNoPasswordMarker(globals::gRootPass))
        << "never a password from the file";
  }
}

TEST_F(DamagedPrefsFile, RandomBytesNeverReadOutOfBounds) {
  // A fixed seed gives every run the same 200 files of up to 599 random bytes. AddressSanitizer
  // flags any read past a buffer.
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    std::string file(random() % 600, '\0');
    for (char& byte : file) byte = static_cast<char>(random());
    writeRawFile(file);
    checkPrefs();
    EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
  }
}

}  // namespace
