// The format manager as a user reaches it: Expert, the explore window's
// formats button. The account has two custom formats saved. The manager
// lists the scanner's built-in formats and the saved custom ones; a category
// click and Save make the next scan find files of that category only; a key
// in the custom list, and the learner run on ten example files opened with
// File > Open, keep the saved formats in the file; and the scan after that
// finds the card's file of the learned format, byte-exact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HalvickSamples.h"
#include "plugins/halvicktypes/HalvickTypesCodec.h"
#include "platform/ProcessRunner.h"
#include "tests/endtoend/Cards.h"
#include "tests/endtoend/EndToEndFixture.h"
#include "tests/endtoend/FormatManager.h"
#include "tests/endtoend/RecoveredFiles.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

// The explore window's entire-device choice.
constexpr Place kEntireDevice = {60, 98 + kMenuBar};
// The format manager's places.
constexpr Place kCustomListFirstRow = {600, 40 + kMenuBar};
constexpr Place kSaveButton = {390, 553 + kMenuBar};
Place categoryCell(int cell) { return {65 + 100 * cell, 460 + kMenuBar}; }

const std::vector<std::pair<std::string, std::string>> kSavedFormats = {
    {"Alpha", "ext:alp\rmax:2048\ridtype: idfrom:0 id:414C5048\r"},
    {"Beta", "ext:bet\rmax:2048\ridtype: idfrom:0 id:42455441\r"}};

std::string run(const std::string& command) {
  return platform::RunProgram("/bin/bash", {"-c", command}).output;
}

// The formats of a category, as the scanner's definitions give them.
std::set<std::string> formatsOfCategory(const std::string& category) {
  std::set<std::string> names;
  for (const auto& entry :
       fs::directory_iterator(std::string(TOVRIN_SOURCE_DIR) + "/tools/mennick/MennickTypes")) {
    std::ifstream definition(entry.path());
    for (std::string line; std::getline(definition, line);)
      if (line == "category " + category) names.insert(entry.path().stem().string());
  }
  return names;
}

// The format folders that files were salvaged into.
std::set<std::string> formatFolders(const std::string& salvage) {
  std::set<std::string> folders;
  for (const auto& [name, bytes] : FilesBelow(salvage))
    folders.insert(fs::path(name).parent_path().string());
  return folders;
}

// The card: files of three categories, and one of the format the learner is
// taught; what it holds, by name.
struct FormatsCard {
  std::string image;
  std::map<std::string, std::string> files;
  std::string learnedBytes;
};

FormatsCard makeCard(const std::string& folder) {
  FormatsCard card{folder + "/formats-card.img", {}, {}};
  run("mkfs.vfat -C '" + card.image + "' 16384 >/dev/null");
  const std::string samples = TheCards().folder + "/samples/";
  for (const char* sample : {"PDF-0.pdf", "RTF-0.rtf", "JPEG-0.jpg", "PNG-0.png", "MP3-0.mp3"}) {
    run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card.image + "' '" + samples + sample + "' ::/");
    card.files[sample] = ReadWholeFile(samples + sample);
  }
  const std::string learned = folder + "/LEARNED.TVR";
  halvick_test::WriteFile(learned, halvick_test::SampleOfFormat(3001, 4242));
  run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card.image + "' '" + learned + "' ::/");
  card.learnedBytes = ReadWholeFile(learned);
  card.files["LEARNED.TVR"] = card.learnedBytes;
  return card;
}

// The account's custom-format file with the two saved formats, the
// account's own, as the program wrote it in an earlier run; its path.
std::string saveCustomFormats(const ThrowawayAccount& account) {
  std::string text;
  for (const auto& [name, definition] : kSavedFormats)
    text += std::string(halvicktypes::kEntrySeparator) + name + "\r" + definition + "\r";
  halvicktypes::EncodeRefusal refusal{};
  const std::optional<std::string> bytes = halvicktypes::EncodeText(text, refusal);
  EXPECT_TRUE(bytes) << "refused: " << static_cast<int>(refusal);
  const std::string file = CustomFormatsFile(account);
  const std::string folder = fs::path(file).parent_path().string();
  fs::create_directories(folder);
  std::ofstream(file, std::ios::binary) << bytes.value_or("");
  run("chown -R " + account.name() + ": '" + account.home() + "/.local' && chmod 700 '" + folder +
      "'");
  return file;
}

// A category cell of the manager, clicked; the built-in list refills.
void chooseCategory(EndToEnd& flow, const std::string& manager, int cell) {
  flow.desktop().focus(manager);
  const Place place = categoryCell(cell);
  flow.desktop().click(manager, place.x, place.y);
  flow.desktop().waitUntilStill(manager, kBuiltInFormats);
}

// Save, pressed until the manager takes it (it does once its list is
// whole) and closes.
void save(EndToEnd& flow, const std::string& manager) {
  EXPECT_TRUE(waitFor(
      [&] {
        flow.desktop().focus(manager);
        flow.desktop().click(manager, kSaveButton.x, kSaveButton.y);
        return flow.desktop().waitUntilGone(kFormatManager, std::chrono::seconds(2));
      },
      std::chrono::seconds(60)))
      << "Save did not close the format manager";
}

// An entire-device scan, every file chosen and salvaged into a new folder
// `output` on the output disk; the salvage's own folder.
std::string scanAndSalvageAll(EndToEnd& flow, const std::string& main, const std::string& explore,
                              const std::string& output) {
  flow.desktop().focus(explore);
  flow.desktop().click(explore, kEntireDevice.x, kEntireDevice.y);
  if (!flow.scanInExploreWindow(main, explore)) return "";
  flow.desktop().focus(explore);
  flow.desktop().key("ctrl+a");
  return flow.salvageInto(main, explore, output);
}

}  // namespace

TEST_F(EndToEnd, ExpertFormatsButtonCategoriesSetTheScanAndTheLearnerAddsAFormat) {
  begin();
  std::string work = (fs::temp_directory_path() / "tovrin-formats-card-XXXXXX").string();
  ASSERT_NE(mkdtemp(work.data()), nullptr);
  const FormatsCard card = makeCard(work);
  session_->insertCard(card.image, CardName());
  const std::string customFile = saveCustomFormats(session_->account());
  const std::string examples = session_->outputFolder("Examples");
  const std::vector<std::string> paths = halvick_test::WriteSamples(examples, 10);
  fs::remove_all(work);

  const std::string main = startAndSignIn();
  ASSERT_FALSE(main.empty());
  const std::string explore =
      openWorkWindow(main, 2, CardName(), "Salvage - " + CardName(), kExploreWindow);
  ASSERT_FALSE(explore.empty());

  // The office category, saved: the scan finds office files only.
  std::string manager = OpenFormatManager(*this, explore);
  ASSERT_FALSE(manager.empty());
  desktop().screenshot("format-manager");
  chooseCategory(*this, manager, 3);
  desktop().screenshot("office-formats");
  save(*this, manager);
  const std::string office = scanAndSalvageAll(*this, main, explore, "Office");
  ASSERT_FALSE(office.empty());
  const std::set<std::string> found = formatFolders(office);
  const std::set<std::string> officeFormats = formatsOfCategory("office");
  EXPECT_TRUE(found.count("PDF")) << "the card's PDF was not found";
  for (const std::string& format : found)
    EXPECT_TRUE(officeFormats.count(format)) << format << " is no office format";
  EXPECT_EQ(UnknownIn(office, card.files), std::vector<std::string>{});

  // All categories; a key in the custom list; a format learned from ten examples.
  manager = OpenFormatManager(*this, explore);
  ASSERT_FALSE(manager.empty());
  chooseCategory(*this, manager, 0);
  desktop().focus(manager);
  desktop().click(manager, kCustomListFirstRow.x, kCustomListFirstRow.y);
  desktop().key("x");
  ASSERT_TRUE(OfferExamples(*this, manager, paths));
  std::vector<std::string> names;
  StartLearning(
      *this, manager, [&] { return (names = SavedFormatNames(customFile)).size() == 3; },
      std::chrono::seconds(120));
  ASSERT_EQ(names.size(), 3u) << "no format was learned";
  EXPECT_EQ(names[0], "Alpha") << "the saved formats are kept";
  EXPECT_EQ(names[1], "Beta");
  desktop().waitUntilStill(manager, kFormatManagerWindow);
  desktop().screenshot("format-learned");
  save(*this, manager);
  EXPECT_EQ(SavedFormatNames(customFile), names);

  // The next scan finds the card's file of the learned format.
  const std::string all = scanAndSalvageAll(*this, main, explore, "All");
  ASSERT_FALSE(all.empty());
  const std::map<std::string, std::string> salvaged = FilesBelow(all);
  bool learnedFound = false;
  for (const auto& [name, bytes] : salvaged)
    learnedFound |= fs::path(name).parent_path() == names[2] && bytes == card.learnedBytes;
  EXPECT_TRUE(learnedFound) << "no file of the learned format \"" << names[2] << "\" in " << all;

  // The results saved, so that the quit asks nothing more.
  const std::string archive = session_->outputFolder("Archives") + "/Formats.dat";
  desktop().focus(explore);
  desktop().key("ctrl+s");
  ASSERT_TRUE(nameInFileDialog(kSaveDialog, archive, "save-results"));
  EXPECT_TRUE(waitFor([&] { return fs::exists(archive); }, std::chrono::seconds(30)));
  desktop().waitUntilStill(explore, kExploreWindow);
  quitAndCheck(main);
}
