/*
 * Tests fw::Format's patterns. "#" gives a whole number, "," adds grouping, ".0" or ".00" keeps
 * that many decimals, and ".###" keeps up to three, dropping trailing zeros.
 */
#include "framework/NumberFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

using fw::Format;

TEST(NumberFormat, PatternsInAnEnglishLocale) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  };
  // Halves round away from zero (2.5 to 3, -2.5 to -3), -0.2 prints without a minus sign, and
  // 1023.99 carries into the whole part as 1,024.0.
  const Case cases[] = {
      {0, "#", "0"},
      {0, ",#", "0"},
      {1023, ",#", "1,023"},
      {1234567, ",#", "1,234,567"},
      {1234567, "#", "1234567"},
      {2.5, "#", "3"},
      {-2.5, "#", "-3"},
      {-0.2, "#", "0"},
      {1.5, ",#.0", "1.5"},
      {1023.99, ",#.0", "1,024.0"},
      {5120, ",#.00", "5,120.00"},
      {1.0, ",#.###", "1"},
      {1234.5678, ",#.###", "1,234.568"},
      {0.25, ",#.###", "0.25"},
      {-2048, ",#", "-2,048"},
      {18446744073709551615.0, "#", "18446744073709551616"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern, english), c.expected) << c.value << " " << c.pattern;
}

TEST(NumberFormat, PlainPatternIgnoresTheLocale) {
  const QLocale german(QLocale::German, QLocale::Germany);
  // With no grouping or decimals the locale has no effect, while the German locale groups with
  // dots and uses a decimal comma.
  EXPECT_EQ(Format(1234567, "#", german), "1234567");
  EXPECT_EQ(Format(1234567, ",#", german), "1.234.567");
  EXPECT_EQ(Format(1536.0 / 1024, ",#.0", german), "1,5");
}
