/*
 * Helpers and a fixture for the format manager's tests, built on a temporary folder. SetUp points
 * XDG_DATA_HOME at that folder, resets program state, takes the tool paths and pictures from the
 * built bundle, turns on the fake sudo and empties the global salvage lists; TearDown undoes it in
 * reverse. writeCustomFormats reads and then writes through the program's own calls. open builds
 * and shows a window, then runs the event loop until its first query is idle. The seam records
 * every dialog, and messages() reads it back.
 */
#include "ManagerFixture.h"

#include <sys/stat.h>

#include <QTest>
#include <fstream>

#include "ScanRun.h"
#include "formats/CustomTypesFile.h"
#include "formats/SalvageState.h"
#include "framework/Picture.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"
#include "tests/support/EventLoop.h"

namespace format_test {

namespace fs = std::filesystem;

// Runs the real scanner with -z, the filter and disk mode. When a custom file is given, it adds -c
// with that path and a doubled slash. It returns the format of each found line, in the scanner's
// order.
std::vector<std::string> ScannerList(const std::string& filter, const std::string& customFile) {
  std::string options = "-z -x " + filter + " -e disk";
  if (!customFile.empty()) options += " -c " + customFile + "//";
  const mennick_test::RunResult run = mennick_test::RunScanner(options, "");
  std::vector<std::string> names;
  for (const mennick_test::FoundLine& line : run.found) names.push_back(line.format);
  return names;
}

std::vector<std::string> Rows(const fw::ListBox& list, int column) {
  std::vector<std::string> rows;
  // Reads one column of every row, whether selected or not.
  for (int row = 0; row < list.ListCount(); ++row) rows.push_back(list.Cell(row, column));
  return rows;
}

std::vector<std::string> SelectedRows(const fw::ListBox& list) {
  std::vector<std::string> rows;
  // Only column 0 is read for selected rows, whatever column the caller uses elsewhere.
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.Selected(row)) rows.push_back(list.Cell(row, 0));
  return rows;
}

std::string Definition(const std::string& extension) {
  // Lines end in carriage returns and the ext line comes first, the layout DefinitionExtension
  // reads.
  return "ext:" + extension + "\rmax:2048\rapp:Tovrin\ridtype: idfrom:0 id:5456524E\r";
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search restarts after the end of each match, so matches never overlap: "aa" occurs once in
  // "aaa". A line holding the part twice counts twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

void ManagerTest::SetUp() {
  TempFolder::SetUp();
  // The last argument, 1, replaces any value inherited from the surrounding environment; TearDown
  // unsets it again.
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  privileged_test::resetProgramState();
  gVarnholtGlobals1::SetExecutableFile(fs::path(TOVRIN_BUNDLE_DIR) / "MacOS" / "Tovrin");
  Globals::Application_SetCLIPaths();
  fw::PictureStore::setFolder(QString::fromStdString(resources()));
  privileged_test::FakeSudo::instance().use("nopassword");
  // These are globals shared by every test. Each test therefore starts with all categories in the
  // filter and with no formats or custom types left from an earlier test.
  PellmarFunctions::gPrefs_SalvageFilter = std::string(PellmarFunctions::kAllCategories);
  PellmarFunctions::salvageformats.clear();
  PellmarFunctions::Salvage_CustomTypesName.clear();
  PellmarFunctions::Salvage_CustomTypesData.clear();
  // A fresh log and dialog seam for each test, so messages() sees only this test's dialogs.
  log = std::make_unique<privileged_test::CapturedLog>();
  seam = std::make_unique<fw::DialogSeam>();
}

void ManagerTest::TearDown() {
  // The window goes first, while the seam and log it was made alongside still exist.
  window.reset();
  seam.reset();
  log.reset();
  unsetenv("XDG_DATA_HOME");
  TempFolder::TearDown();
}

std::string ManagerTest::resources() const {
  // The trailing slash matters: the option line puts MennickTypes straight after this folder.
  return (fs::path(TOVRIN_BUNDLE_DIR) / "Resources").string() + "/";
}

void ManagerTest::writeCustomFormats(
    const std::vector<std::pair<std::string, std::string>>& formats) {
  // Read first, as the program does: the writer replaces only what it read.
  PellmarFunctions::Salvage_GetCustomTypesData();
  // Cleared after the read so that only the given formats go to the writer.
  PellmarFunctions::Salvage_CustomTypesName.clear();
  PellmarFunctions::Salvage_CustomTypesData.clear();
  for (const auto& [name, definition] : formats) {
    PellmarFunctions::Salvage_CustomTypesName.push_back(name);
    PellmarFunctions::Salvage_CustomTypesData.push_back(definition);
  }
  // ASSERT in a void function ends this helper on failure; the calling test then keeps running.
  ASSERT_TRUE(PellmarFunctions::Salvage_PutCustomTypesData());
}

PellmarFormatsWindow& ManagerTest::open(bool waitForList) {
  window = std::make_unique<PellmarFormatsWindow>();
  window->Constructor();
  window->Show();
  if (waitForList) {
    // EXPECT rather than ASSERT, so the window is still returned when the wait fails.
    EXPECT_TRUE(waitForWholeList()) << "the first query never delivered its list";
  }
  return *window;
}

bool ManagerTest::waitForWholeList() {
  return runEventsUntil([this] {
    // The list counts as whole only once no query is running and PushButton1 is enabled again.
    return window->queryState() == PellmarFormatsWindow::QueryState::Idle &&
           window->PushButton1->isEnabled();
  });
}

void ManagerTest::useFakeScanner(const std::string& script) {
  const fs::path fake = folder / "fake";
  fs::create_directories(fake);
  // The script gets a bash shebang line and is saved under the scanner's file name.
  std::ofstream(fake / "Mennick") << "#!/bin/bash\n" << script;
  fs::permissions(fake / "Mennick", fs::perms::owner_all);
  // The root is wrapped in single quotes and ends in a slash, so the scanner's path stays one word
  // even if the folder has spaces.
  gVarnholtGlobals1::gCLIRoot = "'" + fake.string() + "/'";
}

void ManagerTest::clickCategory(int column) {
  QTest::mouseClick(window->ListBox4->viewport(), Qt::LeftButton, {},
                    QPoint(column * 100 + 50, 50));
}

std::vector<std::string> ManagerTest::messages() const {
  std::vector<std::string> texts;
  for (const fw::DialogSeam::Asked& asked : seam->asked)
    if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
  return texts;
}

}  // namespace format_test
