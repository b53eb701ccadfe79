// A made-up machine with a picture card, for tests that drive the explore
// window's jobs through the window with the real tools: the card disk6
// (sdc) is a FAT volume of six pictures of known bytes, every other one
// deleted (MakePictureCard), listed in the drive list. The program runs from
// its bundle (ExploreBundle) on data and runtime folders of the test's own,
// through the fake sudo, which runs every command and asks nothing; a dialog
// seam stands in for the user. The explore window a test opens is closed at
// its end, its results let go.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "explore/PellmarWindow.h"
#include "framework/DialogSeam.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SamplePictures.h"

class PictureCardMachine : public TempFolder {
 protected:
  static constexpr const char* kCard = "disk6";
  static constexpr uint64_t kCardBytes = 16u << 20;

  // Skipped where mkfs.vfat or mtools is missing.
  void SetUp() override;
  void TearDown() override;

  // A drive record of the drive list: a card reader's disk of `size` bytes.
  static void addRecord(const std::string& name, uint64_t size);
  // An explore window of the device; the files it would preview go to `shown`.
  explore::PellmarWindow& open(const char* device);
  // The card's pictures in the window's store, as a scan would have found them.
  void storePictures(explore::PellmarWindow& w) const;
  // The list row of the file that starts at `start`, with its group expanded.
  static int fileRow(explore::PellmarWindow& w, uint64_t start);
  // The texts of the message boxes shown, in order.
  std::vector<std::string> messages() const;

  FakeSystem system;
  std::vector<CardPicture> pictures;
  std::unique_ptr<fw::DialogSeam> seam;
  QPointer<explore::PellmarWindow> window;
  std::vector<std::string> shown;  // files handed to the previewer

 private:
  std::vector<std::pair<std::string, std::string>> savedEnvironment_;
};
