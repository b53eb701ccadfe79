// What the format manager's tests share: the program's tool paths pointing
// at the built bundle, a fake sudo that runs the command it is given, the
// custom-format file in a folder of the test's own, and a window opened as
// the explore window opens it.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/PellmarFormatsWindow.h"
#include "framework/DialogSeam.h"
#include "tests/framework/TempFolder.h"
#include "tests/privileged/Support.h"

namespace format_test {

// The names the real scanner lists for the filter, in its own order; with
// `customFile` also its custom formats.
std::vector<std::string> ScannerList(const std::string& filter, const std::string& customFile = {});
std::vector<std::string> Rows(const fw::ListBox& list, int column = 0);
std::vector<std::string> SelectedRows(const fw::ListBox& list);
// A custom format's definition that the scanner takes: the start bytes
// "TVRN" and the extension.
std::string Definition(const std::string& extension);
// Lines of the log text that hold `part`.
size_t CountOf(const std::string& text, const std::string& part);

class ManagerTest : public TempFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path customFile() const { return folder / "Tovrin" / "HalvickTypes"; }
  std::string resources() const;
  // Writes these custom formats through the program's writer.
  void writeCustomFormats(const std::vector<std::pair<std::string, std::string>>& formats);
  // A new window, set up and shown; `waitForList` waits until its first query ended.
  PellmarFormatsWindow& open(bool waitForList = true);
  bool waitForWholeList();
  // Points the scanner's start line at a script standing in for the scanner.
  void useFakeScanner(const std::string& script);
  void clickCategory(int column);
  std::vector<std::string> messages() const;

  std::unique_ptr<PellmarFormatsWindow> window;
  std::unique_ptr<fw::DialogSeam> seam;
  std::unique_ptr<privileged_test::CapturedLog> log;
};

}  // namespace format_test
