// How a salvage ends: completed, out of space, stopped, with the tool's
// early end, or with the window's closing. Every ending but the last tells
// the user how many of the chosen files were copied and which failed, and
// why.
#include "explore/ExploreSalvage.h"

#include "framework/ClosedShellEnding.h"
#include "privileged/AuthenticatedShell.h"
#include "privileged/RefusalTexts.h"
#include "toolruns/DatedFolder.h"
#include "toolruns/EndingNotes.h"
#include "toolruns/OutputFolderShown.h"
#include "explore/ProgressWindow.h"
#include "explore/SalvageTexts.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"

#include <filesystem>
#include <utility>

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace ST = ExploreSalvageTexts;

namespace {

// Failed files named one by one before the rest are only counted.
constexpr int64_t kFailuresListed = 10;

}  // namespace

void ExploreSalvage::Timer_CompletedSalvage_Action() {
  if (state_ != State::Completing) return;
  leave();
  const int64_t copied = copiedCount();
  if (copied == 0 || !Output_Folder) {
    // Nothing to rename and nothing to look at: the summary says why.
    gDialogFunctions::Global_Dialog(summary());
    return;
  }
  // Caution where some could not be copied or hold zeros for unreadable blocks.
  const auto tone = copied == static_cast<int64_t>(items_.size()) && partialFiles().empty()
                        ? gDialogFunctions::Tone::WentWell
                        : gDialogFunctions::Tone::Caution;
  if (!gDialogFunctions::Global_Dialog(summary() + "\r\r" + L::kText_SalvageWantToRename(),
                                       L::kCaption_OK(), L::kCaption_Cancel(), tone)) {
    toolruns::ShowOutputFolder(*Output_Folder);
    return;
  }
  if (Renamer_Take(*Output_Folder)) return;
  gDialogFunctions::Global_Dialog(ST::kText_RenamerNotStarted());
  toolruns::ShowOutputFolder(*Output_Folder);
}

void ExploreSalvage::Timer_RanOutOfSpace_Action() {
  if (state_ != State::OutOfSpace) return;
  leave();
  gDialogFunctions::Global_Dialog(L::kText_InsufficientSpaceOnThisDisk() + "\r\r" + summary());
}

void ExploreSalvage::ShellDone() {
  // The tool ended, or the shell gave up, before the salvage was answered "0".
  if (state_ == State::Copying) endWithMessage(ST::kText_ToolEndedEarly());
}

void ExploreSalvage::ShellRefused() {
  if (state_ == State::Copying)
    endWithMessage(ST::kText_ToolNotRun(RefusalTexts::kText_ToolRefused("Ombrin")));
}

void ExploreSalvage::Abandon() {
  if (Running()) leave();
}

void ExploreSalvage::StopForQuit() {
  if (!Running()) return;
  leave();
  LogModule::Application_Log(ST::kText_Stopped() + "\r\r" + summary());
  // Said in the question that follows, which it must leave readable: what
  // was kept, without the files that were not.
  quitNote_ = ST::kText_Stopped() + "\r\r" + copiedText();
  for (const Item& item : items_)
    if (item.status == Status::Failed && item.kept) quitNote_ += "\r" + failedLine(item);
}

std::string ExploreSalvage::TakeQuitNote() { return std::exchange(quitNote_, {}); }

void ExploreSalvage::endWithMessage(const std::string& cause) {
  if (!Running()) return;
  // A tool that a device holds in a read cannot end until the device
  // answers: one still running once the shell's ending is over is said to wait.
  const std::vector<pid_t> tools = shell_.Tools();
  leave();
  const bool toolEnded = fw::ProcessesEnd(tools, fw::kClosedShellEnding);
  gDialogFunctions::Global_Dialog(
      (toolEnded ? cause : cause + " " + toolruns::CopyToolWaitsNote()) + "\r\r" + summary());
}

// Back to idle: the tool, the timers and the progress window go; a file the
// tool had written whole counts as copied, the one it was writing as cut
// short (and kept), and every file not reached as not copied. The folders
// left empty go.
void ExploreSalvage::leave() {
  state_ = State::Idle;
  for (fw::Timer* timer : {&Timer_CompletedSalvage, &Timer_RanOutOfSpace, &display_})
    timer->SetMode(fw::TimerMode::Off);
  if (pProgress) {
    ProgressWindow* progress = pProgress;
    pProgress = nullptr;
    progress->Close();
    progress->deleteLater();
  }
  Shell_End();
  for (Item& item : items_) {
    if (item.status == Status::Named && item.written == item.record.length)
      item.status = Status::Copied;
    if (item.status == Status::Named) {
      item.status = Status::Failed;
      item.reason = ST::kText_CutShort();
    } else if (item.status == Status::Pending) {
      item.status = Status::Failed;
      item.reason = ST::kText_NotCopied();
    }
  }
  // The file the tool was at: every earlier one was settled when it was done.
  if (inHand_) settleOutput(items_[*inHand_]);
  inHand_.reset();
  // No empty folder stays: a format's folder whose file went (or did not
  // fit), and the dated folder when nothing is left in it.
  toolruns::RemoveEmptyFolders(outputRoot_);
  if (onRunningChanged) onRunningChanged(false);
}

int64_t ExploreSalvage::copiedCount() const {
  int64_t copied = 0;
  for (const Item& item : items_)
    if (item.status == Status::Copied) ++copied;
  return copied;
}

std::vector<toolruns::OutputFileNote> ExploreSalvage::partialFiles() const {
  std::vector<toolruns::OutputFileNote> partial;
  for (const Item& item : items_)
    if (item.status == Status::Copied && item.unreadable > 0)
      partial.push_back({item.written, item.unreadable, item.folderName + "/" + item.outputName});
  return partial;
}

std::string ExploreSalvage::copiedText() const {
  // A salvage that kept nothing leaves no folder behind: none is named.
  std::error_code error;
  const std::string folder = Output_Folder && std::filesystem::exists(Output_Folder->Path(), error)
                                 ? Output_Folder->POSIXPath()
                                 : std::string();
  std::string text = ST::kText_CopiedOf(copiedCount(), static_cast<int64_t>(items_.size()), folder);
  const std::vector<toolruns::OutputFileNote> partial = partialFiles();
  if (!partial.empty()) text += "\r" + toolruns::PartialFilesNote(partial);
  return text;
}

std::string ExploreSalvage::failedLine(const Item& item) const {
  std::string line = ST::kText_FailedFile(item.kept ? item.outputName : item.wholeName,
                                          item.record.type, item.record.start, item.reason);
  // The file is there with what was written, under its cut name.
  if (item.kept) line += "; " + ST::kText_KeptCut(item.written, item.record.length);
  return line;
}

std::string ExploreSalvage::summary() const {
  std::string text = copiedText();
  int64_t failed = 0;
  for (const Item& item : items_) {
    if (item.status != Status::Failed) continue;
    if (failed == 0) text += "\r\r" + ST::kText_FailedHeading();
    if (failed < kFailuresListed) text += "\r" + failedLine(item);
    ++failed;
  }
  if (failed > kFailuresListed) text += "\r" + ST::kText_MoreFailed(failed - kFailuresListed);
  return text;
}

}  // namespace explore
