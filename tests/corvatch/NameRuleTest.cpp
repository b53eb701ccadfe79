// The safe-name rule: text from a file's content becomes one name that every
// output drive accepts, with the extension kept and " (n)" for clashes.
#include "SafeName.h"
#include "Samples.h"

#include <gtest/gtest.h>

using namespace corvatch;

// Separators become "_", blanks and control characters collapse, leading and trailing dots go, and
// reserved device names gain "_". For example, "../../etc/passwd" becomes ".._.._etc_passwd" and
// then loses its leading dots.
TEST(CorvatchNameRule, HostileTextBecomesOneSafeStem) {
  const struct {
    std::string text, stem;
  } cases[] = {
      {"Canon EOS 80D", "Canon EOS 80D"},
      {"AC/DC", "AC_DC"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", ""},
      {".hidden", "hidden"},
      {"  spaced   out \t\n name  ", "spaced out name"},
      {"ends with dots...", "ends with dots"},
      {std::string("nul\0inside", 10), "nul inside"},
      {"bell\x07 and\x1b escape", "bell and escape"},
      {"a:b?c*d<e>f|g\"h\\i", "a_b_c_d_e_f_g_h_i"},
      {"caf\xe9 latin-1", "caf latin-1"},
      {"\xed\xa0\x80surrogate", "surrogate"},
      {"\xe2\x80\xaegpj.exe", "gpj.exe"},  // right-to-left override
      {"zero\xe2\x80\x8bwidth", "zerowidth"},
      {"CON", "CON_"},
      {"lpt1", "lpt1_"},
      {"COM10", "COM10"},
      {"Cafe\xcc\x81", "Caf\xc3\xa9"},  // decomposed é comes out composed
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"", ""},
      {" . ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeStem(c.text), c.stem) << "text: " << c.text;
}

// Clash number 1 adds no suffix, and later ones add " (n)" before the extension. A 10000-byte stem
// of two-byte characters is cut to fit kMaxNameBytes; if the cut lands inside a character, that
// character is dropped whole, so one byte may go unused.
TEST(CorvatchNameRule, CandidatesKeepTheExtensionAndFitTwoHundredBytes) {
  EXPECT_EQ(CandidateName("Song", "mp3", 1), "Song.mp3");
  EXPECT_EQ(CandidateName("Song", "mp3", 2), "Song (2).mp3");
  EXPECT_EQ(CandidateName("Notes", "", 3), "Notes (3)");
  std::string accents;
  for (int i = 0; i < 5000; ++i) accents += "\xc3\xa9";  // 10 kB of "é"
  for (unsigned n : {1u, 2u, 123u}) {
    const std::string name = CandidateName(SafeStem(accents), "jpeg", n);
    SCOPED_TRACE(n);
    EXPECT_LE(name.size(), kMaxNameBytes);
    EXPECT_GE(name.size(), kMaxNameBytes - 1) << "only a split character may be left out";
    EXPECT_EQ(corvatch_test::NameFault(name), "");
    EXPECT_TRUE(name.ends_with(n == 1 ? "\xc3\xa9.jpeg" : " (" + std::to_string(n) + ").jpeg"));
  }
  // a cut that ends on a blank or a dot drops it as well
  const std::string stem = std::string(195, 'x') + " . tail";
  EXPECT_EQ(CandidateName(stem, "mp3", 1), std::string(195, 'x') + ".mp3");
}

// IsCandidateName must accept every name CandidateName makes, including a cut 300-byte stem. It
// must reject another extension case, "(1)", a non-number, a leading zero, a doubled blank and a
// missing extension.
TEST(CorvatchNameRule, ANameIsRecognisedAsTheContentsOwn) {
  const std::string longStem(300, 'y');
  for (unsigned n : {1u, 2u, 17u}) {
    EXPECT_TRUE(IsCandidateName(CandidateName("Song", "mp3", n), "Song", "mp3")) << n;
    EXPECT_TRUE(IsCandidateName(CandidateName(longStem, "mp3", n), longStem, "mp3")) << n;
  }
  EXPECT_TRUE(IsCandidateName("Notes (4)", "Notes", ""));
  for (const char* other : {"Song.MP3", "Song (1).mp3", "Song (x).mp3", "Song (02).mp3",
                            "Song  (2).mp3", "Other.mp3", "Song (2)", ""})
    EXPECT_FALSE(IsCandidateName(other, "Song", "mp3")) << other;
}

// Case is folded for letters outside ASCII too, but a clash suffix still keeps two names apart.
TEST(CorvatchNameRule, NamesThatDifferInCaseOnlyClash) {
  EXPECT_EQ(CaseKey("THE BAND - LOST SONG.MP3"), CaseKey("The Band - Lost Song.mp3"));
  EXPECT_EQ(CaseKey("\xc3\x89T\xc3\x89.txt"), CaseKey("\xc3\xa9t\xc3\xa9.TXT"));  // ÉTÉ, été
  EXPECT_NE(CaseKey("Song (2).mp3"), CaseKey("Song.mp3"));
}

// Only the part after the last dot is the extension, and a name whose only dot comes first has
// none; an empty extension is keepable.
TEST(CorvatchNameRule, ExtensionsAreSplitAndKeptOnlyWhenSafe) {
  EXPECT_EQ(SplitExtension("File12.jpg").stem, "File12");
  EXPECT_EQ(SplitExtension("File12.jpg").extension, "jpg");
  EXPECT_EQ(SplitExtension("archive.tar.gz").extension, "gz");
  EXPECT_EQ(SplitExtension("README").extension, "");
  EXPECT_EQ(SplitExtension(".profile").extension, "");
  EXPECT_TRUE(IsKeepableExtension("jpg"));
  EXPECT_TRUE(IsKeepableExtension(""));
  for (const char* bad : {"j:g", "jpg ", "aux", "averyveryverylongextension"})
    EXPECT_FALSE(IsKeepableExtension(bad)) << bad;
}
