/*
 * Checks the shared UI texts: their English defaults, their lookup keys in the translation table,
 * placeholder replacement, count forms and concatenate. The list of texts comes from the same
 * include file the module uses, expanded through a macro into a table of function, name and
 * default. That way every listed text is checked without being named here. Tests that install a
 * translation table rely on the fixture to clear it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "base/LocalizedString.h"
#include "shared/VarnAppGlobals.h"

namespace {

namespace T = gVarnholtLanguageStrings;

// One listed text: the function that returns it, its name as written in the list, and its English
// default.
struct Text {
  std::string (*constant)();
  std::string key;
  std::string english;
};

// Every shared text, as the module lists it: its function, its name and its English default.
const std::vector<Text>& sharedTexts() {
// Each TOVRIN_TEXT(name, text) entry in the include becomes one initializer here, and the
// stringized name serves as the key. The macro is undefined right after, so it does not reach
// later code.
#define TOVRIN_TEXT(name, text) {T::name, #name, text},
  // Built once, on the first call, and shared by every test.
  static const std::vector<Text> texts = {
#include "shared/LanguageStrings.inc"
  };
#undef TOVRIN_TEXT
  return texts;
}

class LanguageStrings : public ::testing::Test {
 protected:
  // Clears any table a test installed, so the next test starts with English defaults.
  void TearDown() override { Localization::SetTranslationTable({}); }
};

TEST_F(LanguageStrings, EveryTextHasItsEnglishDefault) {
  std::set<std::string> keys;
  for (const Text& text : sharedTexts()) {
    EXPECT_EQ(text.constant(), text.english) << text.key;
    EXPECT_FALSE(text.english.empty()) << text.key;
    // insert returns false for a key already seen, which flags a name listed twice.
    EXPECT_TRUE(keys.insert(text.key).second) << text.key;
  }
}

// Texts whose exact bytes matter: the buttons every window shows, the
// questions that end a run, and texts broken into paragraphs by "\r".
TEST_F(LanguageStrings, TextsThatWindowsDependOn) {
  const std::vector<std::pair<std::string (*)(), std::string>> texts = {
      {T::kCaption_Cancel, "Cancel"},
      {T::kCaption_OK, "OK"},
      {T::kCaption_Stop, "Stop"},
      {T::kCaption_About, "About #kApplication_Name"},
      {T::kText_SelectAFolderOnAnotherDrive,
       "Please select an output folder. This folder must be on a different drive."},
      {T::kText_SalvageWantToRename,
       "The salvage process is completed and the files have been saved to your selected "
       "destination. \r\rWould you like this software to attempt to rebuild filenames based on the "
       "content of these files ? This step is optional and does not affect the number of files "
       "that have been recovered, it may also be stopped at any time without the loss of data."},
      {T::kText_SalvageInstructions,
       "The salvage function is a multi-stage process. \r\rUse the scan button to search for files "
       "that can be recovered. The scan will create a list of files categorized by file type. "
       "\rOnce the scan is complete you can select a file or a group of files to salvage."},
  };
  for (const auto& [constant, english] : texts) EXPECT_EQ(constant(), english);
}

TEST_F(LanguageStrings, EveryTextIsLookedUpUnderItsModuleAndName) {
  // The table echoes every key back, so each result shows exactly which key was looked up.
  Localization::SetTranslationTable([](std::string_view key) -> std::optional<std::string> {
    return "translated " + std::string(key);
  });
  for (const Text& text : sharedTexts())
    EXPECT_EQ(text.constant(), "translated gVarnholtLanguageStrings." + text.key);
  EXPECT_EQ(T::KCaption_PerMinute(), "translated gVarnholtLanguageStrings.KCaption_PerMinute");
  // Texts of other modules use their own module name as the prefix.
  EXPECT_EQ(VarnAppGlobals::kApplication_Name(), "translated VarnAppGlobals.kApplication_Name");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforVersion(),
            "translated VarnAppGlobals.kApplication_URLforVersion");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforUpgrade(),
            "translated VarnAppGlobals.kApplication_URLforUpgrade");
  EXPECT_EQ(Globals::kApplication_MainWindowText(),
            "translated Globals.kApplication_MainWindowText");
}

TEST_F(LanguageStrings, KeysWithoutTranslationKeepTheirDefault) {
  // std::less<> lets find take the string_view key without building a std::string.
  const std::map<std::string, std::string, std::less<>> german = {
      {"gVarnholtLanguageStrings.kCaption_Cancel", "Abbrechen"}};
  Localization::SetTranslationTable([&german](std::string_view key) -> std::optional<std::string> {
    auto found = german.find(key);
    // Returning nullopt makes a text fall back to its English default, as Previous and FileResult
    // show below.
    if (found == german.end()) return std::nullopt;
    return found->second;
  });
  EXPECT_EQ(T::kCaption_Cancel(), "Abbrechen");
  EXPECT_EQ(T::kCaption_Previous(), "Prev");
  EXPECT_EQ(T::kCaption_FileResult(), "File");
}

TEST_F(LanguageStrings, ApplicationConstants) {
  EXPECT_EQ(VarnAppGlobals::kApplication_Name(), "Tovrin 7");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforVersion(), "/TovrinVersion.txt");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforUpgrade(),
            "/OSX_Software/Undelete/Data_Recovery/Tovrin");
  // Only the beginning and the final period are checked, not the text in between.
  const std::string intro = Globals::kApplication_MainWindowText();
  EXPECT_TRUE(intro.starts_with(
      "#kApplication_Name is your ultimate tool for recovering files from your digital "
      "media.\r\rThere are three "
      "modes of operation available. Each can be selected from the buttons on the right side of "
      "this window. Please "
      "take the time to read about each one and make sure you have selected the right device from "
      "the popup menu "
      "before proceeding.\r\rOnline support is available by sending an email to "));
  EXPECT_TRUE(intro.ends_with("."));
}

TEST_F(LanguageStrings, PlaceholdersAsCallersReplaceThem) {
  // The defaults hold markers that callers replace: "#kApplication_Name", "88", "0", "ZZ" and
  // "XXX".
  EXPECT_EQ(tovrin::ReplaceAll(T::kCaption_About(), "#kApplication_Name",
                           VarnAppGlobals::kApplication_Name()),
            "About Tovrin 7");
  EXPECT_EQ(tovrin::ReplaceAll(T::kText_88MoreFilesNeeded(), "88", "7"), "7 more files needed");
  EXPECT_EQ(tovrin::ReplaceAll(T::kText_FilesFound(), "0", "1,200"), "Number of files found: 1,200");
  EXPECT_EQ(tovrin::ReplaceAll(T::KCaption_PerMinute(), "ZZ", "1.5 KB"), "1.5 KB per minute");
  EXPECT_EQ(tovrin::ReplaceAll(T::kText_AndXXXOthers(), "XXX", "12"), "- And 12 Others");
}

// A text that names a count takes the form of its number: "1 more file
// needed", "No more files needed"; each form is a text of its own to translate.
TEST_F(LanguageStrings, CountTextsTakeTheFormOfTheirNumber) {
  const struct {
    int64_t count;
    std::string needed, preparing, others;
  } cases[] = {
      {0, "No more files needed", "Preparing to process 0 items.", "- And 0 Others"},
      {1, "1 more file needed", "Preparing to process 1 item.", "- And 1 Other"},
      {2, "2 more files needed", "Preparing to process 2 items.", "- And 2 Others"},
      {10, "10 more files needed", "Preparing to process 10 items.", "- And 10 Others"},
  };
  for (const auto& c : cases) {
    // Puts the count into any failure message inside the loop.
    SCOPED_TRACE(c.count);
    EXPECT_EQ(T::kText_88MoreFilesNeeded(c.count), c.needed);
    EXPECT_EQ(T::kCaption_PreparingToProcess88Items(c.count), c.preparing);
    EXPECT_EQ(T::kText_AndXXXOthers(c.count), c.others);
  }
  // For count 1 the translation is looked up under the key plus ".one"; other counts use the plain
  // key. "88" is then replaced by the count, so 3 turns "noch 88 Dateien" into "noch 3 Dateien".
  Localization::SetTranslationTable([](std::string_view key) -> std::optional<std::string> {
    if (key == "gVarnholtLanguageStrings.kText_88MoreFilesNeeded.one") return "noch 88 Datei";
    if (key == "gVarnholtLanguageStrings.kText_88MoreFilesNeeded") return "noch 88 Dateien";
    return std::nullopt;
  });
  EXPECT_EQ(T::kText_88MoreFilesNeeded(1), "noch 1 Datei");
  EXPECT_EQ(T::kText_88MoreFilesNeeded(3), "noch 3 Dateien");
  EXPECT_EQ(T::kText_88MoreFilesNeeded(0), "No more files needed") << "no translation: English";
}

TEST_F(LanguageStrings, ConcatenateJoinsBytesInOrder) {
  // Empty parts add nothing, so any number of empty parts gives an empty result.
  EXPECT_EQ(T::concatenate("", ""), "");
  EXPECT_EQ(T::concatenate("", "", "", "", ""), "");
  EXPECT_EQ(T::concatenate("a", "", "b"), "ab");
  EXPECT_EQ(T::concatenate("Size", " : ", "12", "\r"), "Size : 12\r");
  // The parts are joined byte for byte, with no encoding check, and the embedded NUL is kept: 2 +
  // 2 + 1 + 1 + 1 bytes give 7. The expected literal is split after "\xFF" so that "de" is not
  // read as part of the hex escape.
  EXPECT_EQ(T::concatenate("\xC3\xA9", std::string("\0x", 2), "\xFF", "d", "e"),
            std::string("\xC3\xA9\0x\xFF"
                        "de",
                        7));
}

}  // namespace
