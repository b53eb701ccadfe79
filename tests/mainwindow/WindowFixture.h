// A main window on a drive list the test fills itself, and a `mount` that
// holds the window's refill in its wait until the test lets it end.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "app/Window1.h"

// What the start-up sequence gives the main window: the pictures, the menu
// bar, the text separators and an empty drive list.
void PrepareForTheMainWindow();

// Puts a drive record into gDrives: "disk<N>" is a whole disk, "disk<N>s<M>"
// a partition; neither is mounted unless the properties say so.
void addDrive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& properties = {});
// Replaces every record of gDrives by unmounted devices of those names.
void setDrives(const std::vector<std::string>& names);

struct MainWindowFixture : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
  // What a completed drive-list build does; returns once the refill it starts has ended.
  void completeBuild();
  // The device name of the list's selected row, or "" when none is selected.
  std::string selectedName(int list) const;

  Window1* window = nullptr;
};

// While it lives, the shells the program starts find a `mount` first on
// PATH that prints nothing and ends only once Open() was called.
class HeldMount {
 public:
  HeldMount();
  ~HeldMount();
  void Open() const;

 private:
  QTemporaryDir folder_;
  QByteArray savedPath_;
};
