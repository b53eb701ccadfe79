// The format manager's texts: the option line, typed names, unique names,
// the extension shown for a definition.
#include <gtest/gtest.h>

#include <set>

#include "formats/FormatNames.h"
#include "base/Text.h"

namespace {

using namespace PellmarFunctions;

TEST(FormatManagerNames, OptionLineCarriesTheFilterAndTheFormatFolder) {
  EXPECT_EQ(FormatListOptionLine("00010", "/opt/Tovrin.app/Contents/Resources/"),
            "-x 00010 -e disk -a /opt/Tovrin.app/Contents/Resources/MennickTypes// -z");
}

TEST(FormatManagerNames, TypedNamesLoseRunsOfDotsAndBytesOutsideAscii) {
  const struct {
    std::string typed, expected;
  } cases[] = {
      {"My..Format", "My.Format"},
      {"....", "Unknown"},
      {"Caf\xC3\xA9", "Caf."},  // two bytes of UTF-8, two dots, one dot
      {"", "Previous"},
      {"Tab\there", "Tab.here"},
      {"Plain Name", "Plain Name"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CleanTypedFormatName(c.typed, "Previous"), c.expected) << c.typed;
}

TEST(FormatManagerNames, NamesInUseGetTheFirstFreeNumber) {
  const std::set<std::string> taken = {"jpeg", "viewer jpg", "viewer jpg 1", "unknown",
                                       std::string(64, 'x')};
  auto isTaken = [&](std::string_view name) { return taken.count(tovrin::Lowercase(name)) > 0; };
  const struct {
    std::string name, expected;
  } cases[] = {
      {"JPEG", "JPEG 1"},
      {"Viewer JPG", "Viewer JPG 2"},
      {"", "Unknown 1"},
      {"Fresh", "Fresh"},
      {"a/b,c", "a-b-c"},
      {std::string(70, 'x'),
       std::string(62, 'x') + " 1"},  // cut to the longest name the scanner takes
  };
  for (const auto& c : cases) EXPECT_EQ(UniqueFormatName(c.name, isTaken), c.expected) << c.name;
}

TEST(FormatManagerNames, ExtensionIsTheFirstExtLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"ext:jpg\rmax:2048\r", "jpg"},
      {"max:2048\rEXT:tvr\rext:xyz\r", "tvr"},
      {"max:2048\rapp:Tovrin\r", ""},
      {"max:2048\r\t\text:no\r", ""},
      {"ext:", ""},
  };
  for (const auto& [definition, extension] : cases)
    EXPECT_EQ(DefinitionExtension(definition), extension) << definition;
}

}  // namespace
