/*
 * Checks the text helpers. Comparisons and searches ignore ASCII case only, positions count from
 * 1, fields split on a separator, and Val, Chr and Asc work on single bytes.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

using namespace tovrin;

TEST(Text, EqualityAndSearchIgnoreAsciiCaseOnly) {
  EXPECT_TRUE(eqNoCase("BlankKeyMarkerZeds", "BlankkeyMarkerZeds"));
  EXPECT_FALSE(eqNoCase("abc", "abcd"));
  // The two strings differ only in the case of a non-ASCII letter, so equality must fail.
  EXPECT_FALSE(eqNoCase("\xc3\xa9", "\xc3\x89"));  // bytes above ASCII compare exactly
  EXPECT_TRUE(startsWithNoCase("Password: ", "PASSWORD:"));
  EXPECT_TRUE(endsWithNoCase("user$ AUTHENTICATED", "authenticated"));

  struct Case {
    const char* hay;
    const char* needle;
    size_t start;
    size_t expected;
  };
  // InStr returns a 1-based position, or 0 when nothing is found. "Current " is 8 bytes, so
  // "version" is found at 9. Starting at 2 skips the first "abc" and finds the second at 4. An
  // empty needle returns the start. A start past the end returns 0.
  const Case cases[] = {
      {"Current Version: 2", "version", 1, 9},
      {"abcabc", "ABC", 2, 4},
      {"abc", "x", 1, 0},
      {"abc", "", 2, 2},
      {"abc", "c", 9, 0},
      {"", "a", 1, 0},
      {"x,y,,z", ",,", 1, 4},
      {"a-x-B", "-b", 1, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InStr(c.start, c.hay, c.needle), c.expected) << c.hay << " / " << c.needle;
  // InStrB matches case exactly, so "b" is not found in "aBc".
  EXPECT_EQ(InStrB(1, "aBc", "b"), 0u);
  EXPECT_EQ(InStrB(1, "aBc", "B"), 2u);
}

TEST(Text, FieldsCountFromOneAndMissingFieldsAreEmpty) {
  struct Case {
    const char* text;
    const char* sep;
    int count;
    int n;
    const char* field;
  };
  // CountFields counts separators plus one, and gives 0 for empty text. For example, "disk2s1"
  // split on "s" gives "di", "k2" and "1". A field beyond the count, or field 0, is empty.
  const Case cases[] = {
      {"disk2", "s", 2, 1, "di"},
      {"disk2", "s", 2, 2, "k2"},
      {"disk2s1", "s", 3, 3, "1"},
      {"disk2S1", "s", 3, 3, "1"},  // the separator ignores case
      {"a,,b", ",", 3, 2, ""},
      {"a,b,", ",", 3, 3, ""},
      {"a,b", ",", 2, 5, ""},
      {"", ",", 0, 1, ""},
      {"abc", ",", 1, 1, "abc"},
      {"x Current Version: 3.1\r", "Current Version:", 2, 2, " 3.1\r"},
      {"a--b--c", "--", 3, 3, "c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountFields(c.text, c.sep), c.count) << c.text;
    EXPECT_EQ(NthField(c.text, c.sep, c.n), c.field) << c.text << " field " << c.n;
  }
  EXPECT_EQ(NthField("a,b", ",", 0), "");
  // Split keeps the empty field that follows a trailing separator.
  EXPECT_EQ(Split("a\rb\r", "\r"), (std::vector<std::string>{"a", "b", ""}));
}

TEST(Text, TrimReplaceAndByteSlices) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  // Replacement is one left-to-right pass with no rescan. "   " loses only its first two spaces,
  // which leaves "b  c".
  EXPECT_EQ(ReplaceAll("a  b   c", "  ", " "), "a b  c");
  EXPECT_EQ(ReplaceAll("Xx-xX", "x", "y"), "yy-yy");
  // ReplaceAllB matches case exactly, so the two capital X's remain.
  EXPECT_EQ(ReplaceAllB("Xx-xX", "x", "y"), "Xy-yX");
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");

  // Positions and lengths count bytes, not characters. Each é is two bytes, so 't' is byte 3.
  const std::string accented = "\xc3\xa9t\xc3\xa9";  // five bytes
  EXPECT_EQ(Mid(accented, 3, 1), "t");
  EXPECT_EQ(Mid("abcdef", 3), "cdef");
  EXPECT_EQ(Mid("abc", 4, 2), "");
  // A start of 0 reads from the first byte; a negative length gives an empty string.
  EXPECT_EQ(Mid("abc", 0, 2), "ab");
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Right(accented, 2), "\xc3\xa9");
  EXPECT_EQ(Right("abc", 0), "");
}

TEST(Text, ValReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Val reads a leading sign, digits, a point and an exponent, and stops at the first byte that
  // cannot continue the number. "1e" reads as 1, "12,345" as 12, and text with no number as 0.
  const Case cases[] = {
      {"42", 42}, {"  -7abc", -7}, {"3.25 GB", 3.25},
      {"+8", 8},  {"1e3", 1000},   {"1e", 1},
      {"abc", 0}, {"", 0},         {".5", 0.5},
      {"-", 0},   {"12,345", 12},  {"18446744073709551616", 18446744073709551616.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
}

TEST(Text, ChrAndAscAreSingleBytes) {
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(255).size(), 1u);
  EXPECT_EQ(Asc("\xff"), 255);
  EXPECT_EQ(Asc("A"), 65);
  // An empty string has no first byte, so Asc returns -1.
  EXPECT_EQ(Asc(""), -1);
}
