/*
 * Builds and takes apart the picture-card machine in a fixed order. SetUp skips early when the FAT
 * tools are missing, then builds the fake machine with the card disk, writes the card image into
 * its device folder, points the data and runtime folders at the test's own, fills the drive list
 * and creates the dialog seam last. TearDown undoes this in reverse, closing the window while the
 * seam still exists. The helpers work on a window from open(): storePictures fills its store,
 * fileRow finds a file's row through the store index, and messages reads back what the seam was
 * asked.
 */
#include "tests/explorewindow/PictureCardMachine.h"

#include <stdlib.h>

#include <filesystem>

#include "devices/DriveState.h"
#include "formats/SalvageState.h"
#include "platform/ToolDevice.h"
#include "shared/ProgramState.h"
#include "tests/explorewindow/ExploreBundle.h"
#include "tests/explorewindow/LetResultsGo.h"
#include "tests/privileged/Support.h"

namespace fs = std::filesystem;

void PictureCardMachine::SetUp() {
  TempFolder::SetUp();
  // `command -v` prints one line per tool it finds, so the count is "2\n" only when both mkfs.vfat
  // and mcopy are present.
  if (RunBash("command -v mkfs.vfat mcopy | wc -l") != "2\n")
    GTEST_SKIP() << "needs mkfs.vfat and mtools";
  FakeSystem::BuildStandardMachine(system);
  system.addDisk("sdc", 6, "8:32", kCardBytes / 512, true, false);
  system.addUdev("8:32", {"ID_BUS=usb", "ID_FS_TYPE=vfat", "ID_FS_VERSION=FAT16"});
  system.exportEnvironment();
  const fs::path devices = system.paths().devRoot;
  fs::create_directories(devices);
  pictures = MakePictureCard(devices / "sdc");
  ASSERT_FALSE(pictures.empty()) << "the FAT image could not be made";

  // Values are saved before they are overwritten, so TearDown can put them back; a variable that
  // was unset before stays unset, because TearDown unsets both and restores only the saved ones.
  for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    if (const char* value = getenv(name)) savedEnvironment_.emplace_back(name, value);
  fs::create_directories(folder / "data");
  fs::create_directory(folder / "run");
  // The runtime folder is limited to its owner (mode 0700), as the XDG base directory spec
  // requires of XDG_RUNTIME_DIR.
  fs::permissions(folder / "run", fs::perms::owner_all);
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);

  UseExploreBundle(folder / "bundle");
  gVarnholtGlobals1::gCDBuild = false;
  gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
  privileged_test::FakeSudo::instance().use("nopassword");
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  addRecord(kCard, kCardBytes);
  PellmarFunctions::salvageformats.clear();
  // The seam is created last, and TearDown needs it to answer the unsaved-results question on
  // close.
  seam = std::make_unique<fw::DialogSeam>();
}

void PictureCardMachine::TearDown() {
  // The window closes first, because closing it queues the answer on the seam; the seam is
  // released only afterwards.
  CloseLettingResultsGo(window, *seam);
  seam.reset();
  gDriveFunctions::gDrives.reset();
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  for (const auto& [name, value] : savedEnvironment_) setenv(name.c_str(), value.c_str(), 1);
  TempFolder::TearDown();
}

void PictureCardMachine::addRecord(const std::string& name, uint64_t size) {
  auto record = std::make_shared<gTypeValueClass>(name);
  record->SetProperty("Size", std::to_string(size));
  record->SetProperty("Preferred Block Size", "512");
  record->SetProperty("Drive Title", "Card Reader");
  gDriveFunctions::gDrives->AddItem(record);
}

explore::PellmarWindow& PictureCardMachine::open(const char* device) {
  window = explore::PellmarWindow::Open(device);
  EXPECT_TRUE(window);
  // Previews are recorded in `shown` instead of being displayed; only the file's path is kept.
  window->preview.showPreview = [this](const fw::FolderItem& file, const std::string&) {
    shown.push_back(file.POSIXPath());
  };
  return *window;
}

void PictureCardMachine::storePictures(explore::PellmarWindow& w) const {
  const std::string source = platform::ToolDevicePath(kCard).path;
  // Each picture goes in as one BMP file at the picture's start, with the picture's byte count as
  // its length, through the window's own found-file path.
  for (const CardPicture& picture : pictures)
    w.Process_FoundFile({"bmp", "BMP", picture.start, picture.bytes.size(), source});
}

// Only row 0 is expanded: all stored pictures share the one BMP group, so that group is the first
// row. Returns -1 when no shown row maps to a file with that start.
int PictureCardMachine::fileRow(explore::PellmarWindow& w, uint64_t start) {
  w.ListBox1->SetExpanded(0, true);
  for (int row = 0; row < w.ListBox1->ListCount(); ++row) {
    const std::optional<size_t> index = w.results.FileIndexOfRow(row);
    if (index && w.store.StartAt(*index) == start) return row;
  }
  return -1;
}

std::vector<std::string> PictureCardMachine::messages() const {
  std::vector<std::string> texts;
  // Only message dialogs are collected; any other kind the seam answered is skipped.
  for (const auto& asked : seam->asked)
    if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
  return texts;
}
