/*
 * Checks the string helpers: padding, byte-count and number formatting, ASCII replacement, shell
 * escaping and hyphen joining. The formatting tests run under a US English default locale, which
 * the fixture sets and then restores, so grouping and decimal marks are fixed. One test switches
 * to German to show that grouping follows the locale. The escaping test runs bash to confirm that
 * every byte survives a round trip.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>

#include <string>

#include "shared/StringHelpers.h"

namespace {

using namespace gVarnholtGlobals1;

class EnglishLocale : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(previous_); }

 private:
  // QLocale's default constructor captures the current default locale, before SetUp changes it.
  QLocale previous_;
};

TEST(StrPad, CutsOrPadsToExactlyTheLength) {
  struct Case {
    std::string text;
    int32_t length;
    int32_t pad;
    std::string expected;
  };
  // The pad is a character code: 48 pads with '0' and 32 with spaces. A negative length gives an
  // empty string.
  const Case cases[] = {
      {"abc", 0, 48, ""},    {"abcdef", 3, 48, "abc"}, {"abc", 3, 48, "abc"},
      {"1", 5, 48, "10000"}, {"", 2, 48, "00"},        {"ab", 37, 32, "ab" + std::string(35, ' ')},
      {"abc", -4, 48, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str_Pad(c.text, c.length, c.pad), c.expected) << c.text << " " << c.length;
}

using StrFormatByteCount = EnglishLocale;

TEST_F(StrFormatByteCount, UnitFollowsTheMagnitude) {
  struct Case {
    double bytes;
    const char* expected;
  };
  // Below 1024 the count shows as grouped plain bytes. KB and MB take one decimal and GB takes
  // two. The step is exactly 1024, so 1,048,575 bytes is still 1,024.0 KB.
  const Case cases[] = {
      {0, "0 Bytes"},
      {1023, "1,023 Bytes"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1,024.0 KB"},
      {1048576, "1.0 MB"},
      {1073741823, "1,024.0 MB"},
      {1073741824, "1.00 GB"},
      {5497558138880.0, "5,120.00 GB"},
      {-2048, "-2.0 KB"},
      {-1023, "-1,023 Bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_FormatByteCount(c.bytes), c.expected) << c.bytes;
}

TEST_F(StrFormatByteCount, GroupingFollowsTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Str_FormatByteCount(1048575), "1.024,0 KB");
}

using NumberWrappers = EnglishLocale;

TEST_F(NumberWrappers, PlainAndPatterned) {
  EXPECT_EQ(Str_Num(uint64_t{0}), "0");
  EXPECT_EQ(Str_Num(uint64_t{1234567}), "1234567");
  // Exact to the last digit where a double would round: numbers for the tools.
  EXPECT_EQ(Str_Num((uint64_t{1} << 53) + 1), "9007199254740993");
  EXPECT_EQ(Str_Num((uint64_t{1} << 63) - 1), "9223372036854775807");
  EXPECT_EQ(Str_Num(UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(Str_Num(1234567.0, ",#"), "1,234,567");
  EXPECT_EQ(Str_Format(511.6), "512");
  EXPECT_EQ(Str_Format(1234.5678, ",#.###"), "1,234.568");
}

TEST(StrAsciify, ReplacesBytesOutside32To127) {
  EXPECT_EQ(Str_Asciify(""), "");
  EXPECT_EQ(Str_Asciify("a\tb\rc"), "a.b.c");
  EXPECT_EQ(Str_Asciify("caf\xC3\xA9"), "caf..");
  // 0x7F counts as inside the range and stays, while 0x1F and NUL become dots.
  EXPECT_EQ(Str_Asciify(std::string("\x7F \x1F\0", 4)), "\x7F ..");
}

TEST(StrEscapeChars, Examples) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Every character except '/' becomes an octal escape inside bash's $'…' quoting, so 0x07 becomes
  // \7 and 0xFF becomes \377.
  const Case cases[] = {
      {"", "$''"},
      {"/", "$'/'"},
      {" ", "$'\\40'"},
      {"\xC3\xA9", "$'\\303\\251'"},
      {"/tmp/a b", "$'/\\164\\155\\160/\\141\\40\\142'"},
      {"\x07\xFF", "$'\\7\\377'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_EscapeChars(c.text), c.expected) << c.text;
}

// What bash prints for `printf %s ` followed by the given words.
QByteArray bashPrints(const std::string& words) {
  QProcess bash;
  bash.start("bash", {"-c", QString::fromLatin1("printf %s " + words)});
  EXPECT_TRUE(bash.waitForFinished(30000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
  // The output is compared byte for byte, so any byte bash changes shows up as a mismatch.
  return bash.readAllStandardOutput();
}

TEST(StrEscapeChars, BashReadsBackEveryByte) {
  std::string everyByte;
  // Starts at 1 because a NUL byte cannot be part of a command-line argument.
  for (int code = 1; code <= 255; ++code) everyByte += static_cast<char>(code);
  const std::string escaped = Str_EscapeChars(everyByte);
  EXPECT_EQ(bashPrints(escaped).toStdString(), everyByte);
  // Callers append unquoted text right after the closing quote.
  EXPECT_EQ(bashPrints(escaped + "/name.txt").toStdString(), everyByte + "/name.txt");
}

TEST(StrHyphenate, JoinsWhatIsNotEmpty) {
  EXPECT_EQ(Str_Hyphenate("a", ""), "a");
  EXPECT_EQ(Str_Hyphenate("", "b"), "b");
  EXPECT_EQ(Str_Hyphenate("a", "b"), "a - b");
  // Joins with " - " only when both parts are non-empty.
  EXPECT_EQ(Str_Hyphenate("", ""), "");
}

}  // namespace
