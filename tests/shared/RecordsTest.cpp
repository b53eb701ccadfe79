/*
 * Checks the record encoding the preferences file uses. A record is a 4-byte big-endian key
 * length, the key, a 4-byte value length and then the value. Numbers are written big-endian in 4
 * or 8 bytes and read back only from 1, 2, 4 or 8 bytes. Booleans are the words true and false,
 * read without regard to case but otherwise exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared/Records.h"

namespace {

using namespace gVarnholtGlobals1;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

TEST(Records, MakeLine) {
  EXPECT_EQ(Prefs_MakeLine("", ""), std::string(8, '\0'));
  EXPECT_EQ(Prefs_MakeLine("abc", "true"),
            bytes({0, 0, 0, 3, 0x61, 0x62, 0x63, 0, 0, 0, 4, 0x74, 0x72, 0x75, 0x65}));
  const std::string version = Prefs_MakeLine("gPrefs_LastVersion", "7.0.1");
  // Key length 18 plus value length 5 plus two 4-byte lengths gives 31 bytes. The value length
  // starts at byte 4+18 = 22.
  ASSERT_EQ(version.size(), 31u);
  EXPECT_EQ(version.substr(0, 4), bytes({0, 0, 0, 0x12}));
  EXPECT_EQ(version.substr(22), bytes({0, 0, 0, 5}) + "7.0.1");
  // Lengths count bytes: three two-byte letters are 6 bytes.
  EXPECT_EQ(Prefs_MakeLine("\xC3\xA9\xC3\xA9\xC3\xA9", "").substr(0, 4), bytes({0, 0, 0, 6}));
}

TEST(Records, MakeNumbers) {
  EXPECT_EQ(Str_MakeLong(1), bytes({0, 0, 0, 1}));
  EXPECT_EQ(Str_MakeLong(0xFFFFFFFFu), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Str_MakeLong(0x01020304u), bytes({1, 2, 3, 4}));
  EXPECT_EQ(Str_MakeLongLong(uint64_t{1} << 32), bytes({0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Str_MakeLongLong(0x0102030405060708u), bytes({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Records, ReturnLongReadsByLength) {
  struct Case {
    std::string data;
    uint64_t expected;
  };
  const Case cases[] = {
      {bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFFFFFFu},
      {bytes({0xFF}), 255},
      {bytes({0, 1}), 1},
      {bytes({0x12, 0x34}), 0x1234},
      {bytes({0xFF, 0, 0, 0, 0, 0, 0, 1}), 0xFF00000000000001u},
      {"", 0},
      {bytes({1, 2, 3}), 0},
      {bytes({1, 2, 3, 4, 5}), 0},
      {bytes({1, 2, 3, 4, 5, 6}), 0},
      {bytes({1, 2, 3, 4, 5, 6, 7}), 0},
      {bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str_ReturnLong(c.data), c.expected) << c.data.size() << " bytes";
  EXPECT_EQ(Str_ReturnLong(Str_MakeLongLong(0xFEDCBA9876543210u)), 0xFEDCBA9876543210u);
}

TEST(Records, Booleans) {
  EXPECT_EQ(Str_MakeBoolean(true), "true");
  EXPECT_EQ(Str_MakeBoolean(false), "false");
  for (const char* yes : {"true", "TRUE", "True", "tRuE"})
    EXPECT_TRUE(Str_ReturnBoolean(yes)) << yes;
  for (const char* no : {"false", "", "yes", "1", " true", "true ", "truex"})
    EXPECT_FALSE(Str_ReturnBoolean(no)) << no;
  for (bool value : {true, false}) EXPECT_EQ(Str_ReturnBoolean(Str_MakeBoolean(value)), value);
}

}  // namespace
