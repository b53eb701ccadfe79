// The category filter that the pickers set and the explore window's test of
// a found type against the enabled formats.
#include <gtest/gtest.h>

#include "formats/SalvageState.h"

namespace {

using namespace PellmarFunctions;

TEST(CatalogueState, PickerCellsSetOneCategoryOrAll) {
  const std::pair<int, std::string> cases[] = {
      {0, "11111"}, {1, "01000"}, {2, "00100"}, {3, "00010"}, {4, "00001"}};
  for (const auto& [cell, filter] : cases) EXPECT_EQ(SalvageFilterForCell(cell), filter) << cell;
}

TEST(CatalogueState, EmptyEnabledListAdmitsEveryTypeAndOneNameAdmitsOnlyItselfInAnyCase) {
  salvageformats.clear();
  EXPECT_TRUE(Salvage_FormatEnabled("JPEG"));
  EXPECT_TRUE(Salvage_FormatEnabled(""));
  salvageformats = {"Viewer "};
  EXPECT_TRUE(Salvage_FormatEnabled("viewer "));
  EXPECT_FALSE(Salvage_FormatEnabled("Viewer"));
  EXPECT_FALSE(Salvage_FormatEnabled("JPEG"));
  salvageformats.clear();
}

}  // namespace
