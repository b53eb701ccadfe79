// A tool that this computer's sudo rules refuse the account after it has
// signed in ends only the run that wanted it. Each work window runs with the
// fake sudo refusing one of the tools (the block-map tool, the scanner, the
// copy tool): the run ends at once with one message that names the refused
// tool's path and says what was kept, the found files stay in the explore
// window, the window stays open and usable, and the program does not quit.
// The tools that are allowed run for real over a FAT image that stands for
// a card of a made-up machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "explore/PellmarWindow.h"
#include "formats/PellmarFormatsWindow.h"
#include "privileged/AuthenticatedShell.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"
#include "tests/privileged/Support.h"
#include "tests/support/EventLoop.h"
#include "tests/toolruns/WorkWindowMachine.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
using explore::PellmarWindow;

namespace {

constexpr int kToolLimitMs = 120000;
const char* const kTools[] = {"Quorrel", "Mennick", "Ombrin"};

enum class Work { FreeSpaceScan, EntireDeviceScan, Preview, Copy, Recover, Salvage, FormatList };

struct Row {
  const char* name;
  Work work;
  const char* refused;  // the tool sudo's rules refuse
  const char* opening;  // how the message begins
  const char* kept;     // what it says was kept, "" where nothing is
};

const Row kRows[] = {
    {"Expert free-space scan, block-map tool refused", Work::FreeSpaceScan, "Quorrel",
     "The free space of this volume could not be read: ",
     "Would you like to scan the entire device instead?"},
    {"Expert free-space scan, scanner refused after the map", Work::FreeSpaceScan, "Mennick",
     "The scan ended before it had covered what it was given: ",
     "The files found so far stay in the list (6 in all)"},
    {"Expert entire-device scan, scanner refused", Work::EntireDeviceScan, "Mennick",
     "The scan ended before it had covered what it was given: ",
     "The files found so far stay in the list (6 in all)"},
    {"Expert preview, scanner refused", Work::Preview, "Mennick",
     "The file could not be previewed: ", ""},
    {"Expert copy, copy tool refused", Work::Copy, "Ombrin",
     "The copy tool was not run: ", "0 of 6 files were copied."},
    {"Recover, block-map tool refused", Work::Recover, "Quorrel",
     "The free space of the device could not be read: ", "No file was saved."},
    {"Recover, scanner refused after the map", Work::Recover, "Mennick",
     "The scanner was not run: ", "No file was saved."},
    {"Salvage, scanner refused", Work::Salvage, "Mennick",
     "The scanner was not run: ", "No file was saved."},
    {"format manager's list, scanner refused", Work::FormatList, "Mennick",
     "The list of supported file formats could not be read: ", ""},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class RefusedTool : public WorkWindowMachine, public testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    WorkWindowMachine::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    privileged_test::FakeSudo::instance().refuseOne(GetParam().refused);
  }

  bool waitForMessage() const {
    return runEventsUntil([this] { return !messages().empty(); }, kToolLimitMs);
  }
  // Starts the row's work on its window and waits for its word; checks that
  // the run ended, the window stays and what it kept.
  void runExplorer(const Row& row) {
    PellmarWindow& w = open(kCard);
    storePictures(w);
    if (row.work == Work::FreeSpaceScan || row.work == Work::EntireDeviceScan) {
      w.RadioButton1[row.work == Work::FreeSpaceScan ? 0 : 1]->SetValue(true);
      w.PushButton3->click();
      EXPECT_TRUE(w.scan.Running());
    } else if (row.work == Work::Preview) {
      const int file = fileRow(w, pictures.front().start);
      ASSERT_GT(file, 0);
      w.ListBox1->SetListIndex(file);
      EXPECT_TRUE(w.preview.Running());
    } else {
      w.ListBox1->SetListIndex(0);  // the group row: all its files
      seam->Queue(fw::DialogKind::SelectFolder, (folder / "out").string());
      w.PushButton1->click();  // the files are gathered, then the folder is asked for
    }
    ASSERT_TRUE(waitForMessage()) << "no word of the refusal";
    EXPECT_FALSE(w.scan.Running());
    EXPECT_FALSE(w.preview.Running());
    EXPECT_FALSE(w.harvest.Running());
    EXPECT_EQ(w.RunningJob(), PellmarWindow::Job::None);
    EXPECT_FALSE(w.pProgress);
    EXPECT_TRUE(w.PushButton3->isEnabled()) << "another scan can start";
    // The job's own shell has ended; the others may wait signed in.
    gAuthenticatedShell& shell = row.work == Work::Preview ? w.gAuthenticatedShell2
                                 : row.work == Work::Copy  ? w.gAuthenticatedShell3
                                                           : w.gAuthenticatedShell1;
    EXPECT_TRUE(runEventsUntil([&] { return !shell.IsRunning(); }));
    EXPECT_EQ(w.store.size(), pictures.size()) << "the found files stay";
    EXPECT_TRUE(w.isVisible());
  }

  void runQuickRecovery(const Row& row) {
    PellmarUndeleteWindow window(
        kCard, row.work == Work::Recover ? L::kCaption_Undelete() : L::kCaption_Salvage());
    window.Show();
    seam->Queue(fw::DialogKind::SelectFolder, (folder / "out").string());
    window.PushButton1_Action();
    EXPECT_TRUE(window.executing);
    ASSERT_TRUE(waitForMessage()) << "no word of the refusal";
    EXPECT_FALSE(window.executing);
    EXPECT_FALSE(window.myprogress);
    EXPECT_TRUE(runEventsUntil([&] { return !window.gAuthenticatedShell1.IsRunning(); }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.PushButton1->isEnabled()) << "another run can start";
    EXPECT_TRUE(fs::is_empty(folder / "out")) << "no empty dated folder is left";
  }

  void runFormatList() {
    PellmarFormatsWindow window;
    window.Constructor();
    window.Show();
    ASSERT_TRUE(waitForMessage()) << "no word of the refusal";
    EXPECT_EQ(window.queryState(), PellmarFormatsWindow::QueryState::Idle);
    EXPECT_FALSE(window.PushButton1->isEnabled()) << "no list to save";
    EXPECT_TRUE(runEventsUntil([&] { return !window.gAuthenticatedShell4.IsRunning(); }));
    EXPECT_TRUE(window.isVisible());
  }
};

TEST_P(RefusedTool, EndsThatRunOnlyAndNamesTheTool) {
  const Row& row = GetParam();
  switch (row.work) {
    case Work::Recover:
    case Work::Salvage:
      runQuickRecovery(row);
      break;
    case Work::FormatList:
      runFormatList();
      break;
    default:
      runExplorer(row);
      break;
  }
  if (HasFatalFailure()) return;
  const std::vector<std::string> said = messages();
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
  const std::string& message = said[0];
  EXPECT_EQ(message.rfind(row.opening, 0), 0u) << message;
  const std::string refusal = "the sudo rules of this computer do not allow your account to run " +
                              ShellModule::gCLIPath + row.refused + " as administrator";
  EXPECT_NE(message.find(refusal), std::string::npos) << message;
  for (const char* tool : kTools) {
    if (std::string(tool) == row.refused) continue;
    EXPECT_EQ(message.find(tool), std::string::npos) << "names " << tool << ": " << message;
  }
  EXPECT_NE(message.find(row.kept), std::string::npos) << message;
  EXPECT_FALSE(gVarnholtGlobals1::gDoQuit) << "the program goes on";
}

INSTANTIATE_TEST_SUITE_P(WorkWindows, RefusedTool, testing::ValuesIn(kRows), RowTestName<Row>);

}  // namespace
