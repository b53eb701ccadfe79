// A main window on a drive list the test fills itself, and made-up programs
// for the shells it starts: a `mount` that holds the window's refill in its
// wait until the test lets it end, an `hdid` that answers as told.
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
void addDrive(const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& properties = {});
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

// While it lives, its folder comes first on the PATH of the shells the
// program starts, and the programs written into it stand in for the real ones.
class FakePrograms {
 public:
  FakePrograms();
  ~FakePrograms();
  // A shell script of that name; `body` follows its "#!/bin/sh" line.
  void Add(const QString& name, const QString& body) const;
  QString FilePath(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
  QByteArray savedPath_;
};

// A `mount` that prints nothing and ends only once Open() was called.
class HeldMount {
 public:
  HeldMount();
  ~HeldMount() { Open(); }
  void Open() const;

 private:
  FakePrograms programs_;
};
