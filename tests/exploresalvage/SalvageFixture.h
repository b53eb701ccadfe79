// What the salvage tests share: the made-up machine, a dialog seam that
// stands in for the user, a temporary output folder, and a salvage whose
// tool side, renamer and free-space reading the test plays.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/DialogSeam.h"
#include "privileged/AuthenticatedShell.h"
#include "explore/ExploreSalvage.h"
#include "tests/support/FakeSystem.h"

class ScriptedSalvage : public explore::ExploreSalvage {
 public:
  using ExploreSalvage::ExploreSalvage;
  std::vector<std::string> written;
  std::vector<std::string> started;
  int ends = 0;
  int renames = 0;
  bool renameSucceeds = true;
  std::optional<uint64_t> freeBytes = uint64_t{1} << 40;

 protected:
  void Shell_Start(const std::string& commandLine) override { started.push_back(commandLine); }
  void Shell_WriteLine(const std::string& text) override { written.push_back(text); }
  void Shell_End() override { ++ends; }
  bool Renamer_Take(const fw::FolderItem&) override {
    ++renames;
    return renameSucceeds;
  }
  std::optional<uint64_t> FreeBytes(const std::string&) override { return freeBytes; }
};

class SalvageFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers the folder dialog with `folder` and presses the button.
  bool start(ScriptedSalvage& job, const std::filesystem::path& folder,
             std::vector<explore::FoundFile> chosen, const std::string& blockSize = "512");
  // The messages shown, in order.
  std::vector<std::string> messages() const;
  // The one dated folder inside `folder` ("" when there is none or several).
  static std::filesystem::path datedFolder(const std::filesystem::path& folder);

  FakeSystem system_;
  std::unique_ptr<fw::DialogSeam> seam_;
  std::filesystem::path output_;
  gAuthenticatedShell shell_;
};
