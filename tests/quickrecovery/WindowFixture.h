// What the quick-recovery tests share: a made-up machine whose drive list
// holds the USB stick disk5 and its partition disk5s1, the program's
// pictures, a dialog seam that stands in for the user, and companions that
// launch nothing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "framework/DialogSeam.h"
#include "tests/support/FakeSystem.h"

class QuickRecoveryFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A drive record in the program's drive list.
  static void addDriveRecord(const std::string& name,
                             const std::map<std::string, std::string>& properties);
  // The messages the program showed, in order.
  std::vector<std::string> messages() const;

  FakeSystem system_;
  std::unique_ptr<fw::DialogSeam> seam_;
  int renames_ = 0;
  bool renameSucceeds_ = true;
};
