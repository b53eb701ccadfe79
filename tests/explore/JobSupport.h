// What the explore jobs' tests share: a stand-in for the explore window
// (its device, store, progress window and job flag), a scripted tool that
// fails the test on any line written away from its prompt, and the dialogs
// answered by a seam.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/DialogSeam.h"
#include "explore/ExploreJobHost.h"
#include "explore/JobShell.h"

namespace explore_test {

// A window's device of `size` bytes, with 512-byte blocks and the media word "disk ".
explore::ExploreDevice JobDevice(const std::string& name, uint64_t size);

// The window: a store kept in order of start without duplicates, one progress window.
class TestHost : public explore::ExploreJobHost {
 public:
  explore::ExploreDevice device = JobDevice("disk5s1", 1048576);
  platform::ToolDevice node{"/dev/sdb1", ""};
  std::vector<explore::FoundFile> store;
  bool executing = false;
  int salvageDefaults = 0, saves = 0, resets = 0, countsShown = 0;
  std::vector<uint64_t> progressTotals;  // of every progress window opened

  const explore::ExploreDevice& Device() const override { return device; }
  platform::ToolDevice ToolDevice() override { return node; }
  explore::AddOutcome Process_FoundFile(const explore::FoundFile& file) override;
  size_t FoundFileCount() const override { return store.size(); }
  void ShowFoundCount() override { ++countsShown; }
  std::optional<explore::FoundFile> FoundFileAt(size_t index) const override;
  void Cleanup_Reset() override;
  explore::ProgressWindow& OpenProgress(const std::string& title, uint64_t total) override;
  explore::ProgressWindow* Progress() override { return progress_.get(); }
  void CloseProgress() override;
  bool Executing() const override { return executing; }
  void SetExecuting(bool value) override { executing = value; }
  void MakeSalvageDefault() override { ++salvageDefaults; }
  void SaveResults() override { ++saves; }

 private:
  std::unique_ptr<explore::ProgressWindow> progress_;
};

// The tool side of a shell, played by the test: a line written while no
// prompt of the tool waits fails the test (bash would run it).
class ScriptedTool : public explore::JobShell {
 public:
  std::vector<std::string> queued;   // commands, as queued
  std::vector<std::string> written;  // answers, in order
  bool started = false;
  int ends = 0;
  int signIns = 0;         // shells signed in ahead
  bool signedIn = false;   // signed in and idle
  bool signingIn = false;  // a sign-in ahead still waits for sudo
  // The test's choice: a sign-in ahead is still going when the job starts.
  bool slowSignIn = false;

  // A line of the tool reaches the job: prompts open a waiting answer.
  void toolSays(const std::string& line);

  void Queue(const std::string& command) override { queued.push_back(command); }
  void Start() override {
    started = true;
    signedIn = signingIn = false;
  }
  void SignIn() override;
  bool ReadyForAJob() const override { return signedIn || signingIn; }
  void WriteLine(const std::string& text) override;
  void End(const std::string& reason) override;
  bool Ending() const override { return ending_; }
  // Raised by End, as the privileged shell's Done.
  std::function<void()> onDone;

 private:
  bool promptWaiting_ = false;
  bool ending_ = false;
};

// A free-range line of the block-map tool: ranges in 512-byte units.
std::string FreeRangeLine(const std::vector<std::pair<uint64_t, uint64_t>>& ranges);

// A found-file line of the scanner.
std::string FoundLine(uint64_t start, uint64_t length, const std::string& source,
                      const std::string& format = "JPEG", const std::string& extension = "jpg");

// A written line matches when equal, or, for an expectation ending "*", when it begins so.
bool Matches(const std::string& written, const std::string& expected);

// Every test: the program's dialogs answered by a seam, the data folder and
// the temporary folder private to the test, the tool paths fixed.
class JobFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> messages() const;
  // One step of a transcript: `act` plays it; then what it wrote to the tool
  // matches `writes` and the messages it showed begin with `message` (none
  // when empty).
  void playStep(const std::vector<std::string>& written, const std::function<void()>& act,
                const std::vector<std::string>& writes, const std::string& message);
  // The -c piece: the custom-format file in the test's data folder.
  std::string customPiece() const { return " -c " + home_ + "/data/Tovrin/HalvickTypes//"; }

  std::string home_;  // XDG_DATA_HOME and XDG_RUNTIME_DIR live here
  std::unique_ptr<fw::DialogSeam> seam_;
};

}  // namespace explore_test
