// The quick recovery's ending texts name their counts in the form the number
// takes: "1 file was saved", "2 files were left out".
#include <gtest/gtest.h>

#include "quickrecovery/RunTexts.h"

namespace T = QuickRecoveryTexts;

// Each row pairs a count with the five ending texts expected for it; 1 selects the singular
// wording and 2 the plural, and the names string appears unchanged at the end of the three texts
// that list files.
TEST(QuickRecoveryTexts, EndingCountsTakeTheFormOfTheirNumber) {
  const struct {
    int64_t count;
    std::string names, saved, badBlocks, cut, cutAtUnreadable, leftOut;
  } cases[] = {
      {1, "a.jpg", "1 file was saved in \"/out\".", "1 bad block could not be read.",
       "1 file was cut short (the rest of it was not found or could not be written): a.jpg.",
       "1 file was cut short at sectors that could not be read, as nothing past them could be "
       "placed: a.jpg.",
       "1 file was left out, as it did not fit on the output disk: a.jpg."},
      {2, "a.jpg, b.jpg", "2 files were saved in \"/out\".", "2 bad blocks could not be read.",
       "2 files were cut short (the rest of each was not found or could not be written): a.jpg, "
       "b.jpg.",
       "2 files were cut short at sectors that could not be read, as nothing past them could be "
       "placed: a.jpg, b.jpg.",
       "2 files were left out, as they did not fit on the output disk: a.jpg, b.jpg."},
  };
  for (const auto& c : cases) {
    // A failing expectation then reports the row's count, which shows whether the singular or the
    // plural wording broke.
    SCOPED_TRACE(c.count);
    // The folder comes back inside quotation marks, as "/out" does in the expected texts.
    EXPECT_EQ(T::kText_FilesSaved(c.count, "/out"), c.saved);
    EXPECT_EQ(T::kText_BadBlocks(c.count), c.badBlocks);
    EXPECT_EQ(T::kText_CutFiles(c.count, c.names), c.cut);
    EXPECT_EQ(T::kText_CutAtUnreadable(c.count, c.names), c.cutAtUnreadable);
    EXPECT_EQ(T::kText_LeftOutFiles(c.count, c.names), c.leftOut);
  }
}
