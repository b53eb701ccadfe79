// What the root-only tests of real tool runs share: the skip when not root
// (or when the image tools are missing), a work folder, the program's tool
// paths set to the built bundle with no stored password, and loop devices
// and mounts that are undone however the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A command line run by bash; standard output and error together.
std::string RunCommand(const std::string& command);

class RootRunFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches an image to a free loop device; its node ("/dev/loop3"). With
  // `partitions`, the partitions of its table get nodes too ("/dev/loop3p1").
  std::string attachLoop(const std::filesystem::path& image, bool readOnly,
                         bool partitions = false);
  // Mounts a loop device on a new folder in the work folder.
  std::filesystem::path mountLoop(const std::string& loop, const std::string& type, bool readOnly);
  // Mounts a memory disk of `size` ("1m") on a new folder in the work folder.
  std::filesystem::path mountTmpfs(const std::string& size);

  std::filesystem::path work_;
  std::vector<std::string> loops_;  // attached, newest last

 private:
  std::filesystem::path mountOn(const std::string& source, const std::string& type,
                                unsigned long flags, const char* options);

  std::vector<std::filesystem::path> mounts_;
};
