// How a run of the quick-recovery window ends: completed, out of space,
// stopped, failed, or with the window's closing. Every ending that is not
// a success says why, and what was saved.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <algorithm>
#include <filesystem>

#include "framework/ClosedShellEnding.h"
#include "framework/Sound.h"
#include "privileged/RefusalTexts.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/RunTexts.h"
#include "toolruns/DatedFolder.h"
#include "toolruns/EndingNotes.h"
#include "toolruns/OutputFolderShown.h"
#include "shared/DialogFunctions.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "base/CutName.h"
#include "base/Text.h"

namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;
namespace G = gVarnholtGlobals1;

void PellmarUndeleteWindow::Timer_CompletedScanning_Action() { Cleanup_StopScanning(); }

void PellmarUndeleteWindow::Cleanup_StopScanning() {
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  if (fataldiskerror) {
    endRun(T::kText_DeviceReadFailed(fatalReason_));
    return;
  }
  if (!leftOut_.empty()) {  // what did not fit is named as a full disk is
    Timer_RanOutOfSpace_Action();
    return;
  }
  executing = false;
  Progress_Close();
  stopTools();
  removeEmptyFolders();
  if (savedFiles().count == 0 || !Output_Folder) {
    gDialogFunctions::Global_Dialog(T::kText_NothingFound());
    Close();
    return;
  }
  const std::string message = savedSummary() + "\r\r" + L::kText_SalvageWantToRename();
  const bool whole = BadBlocks == 0 && cutFiles_.empty() && partialFiles_.empty();
  const auto tone = whole ? gDialogFunctions::Tone::WentWell : gDialogFunctions::Tone::Caution;
  if (gDialogFunctions::Global_Dialog(message, L::kCaption_OK(), L::kCaption_Cancel(), tone)) {
    const auto& rename = quickrecovery::Companions().renameFiles;
    if (rename && rename(*Output_Folder)) {
      Close();
      return;
    }
    gDialogFunctions::Global_Dialog(L::kText_UnableToContinueDueToAnUnexpectedError());
  }
  toolruns::ShowOutputFolder(*Output_Folder);
  Close();
}

void PellmarUndeleteWindow::Timer_RanOutOfSpace_Action() {
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  executing = false;
  Progress_Close();
  stopTools();
  fw::PlaySound(Globals::kEndGongSound);
  std::string message = L::kText_InsufficientSpaceOnThisDisk();
  if (searchedAtDiskFull_) message += "\r\r" + searchedPart(*searchedAtDiskFull_);
  message += "\r\r" + savedSummary();
  removeEmptyFolders();
  if (gDialogFunctions::Global_Dialog(message, T::kCaption_OpenFolder(), L::kCaption_Cancel()) &&
      Output_Folder)
    toolruns::ShowOutputFolder(*Output_Folder);
}

std::string PellmarUndeleteWindow::searchedPart(double scannerBytes) const {
  // The scanner's count is of the bytes it was given: the whole device, or
  // the free ranges one after another.
  const double total = UndeleteMode() ? static_cast<double>(work.FreeBytes()) : devsize;
  const double searched = std::min(std::max(scannerBytes, blocksread), total);
  const auto percent = static_cast<int64_t>(total > 0 ? searched * 100 / total : 0);
  const std::string searchedText = G::Str_FormatByteCount(searched),
                    totalText = G::Str_FormatByteCount(total);
  return UndeleteMode() ? T::kText_SearchedOfFreeSpace(searchedText, totalText, percent)
                        : T::kText_SearchedOfDevice(searchedText, totalText, percent);
}

void PellmarUndeleteWindow::Progress_Stop() { endRun(T::kText_RunStopped()); }

void PellmarUndeleteWindow::gAuthenticatedShell1_Done() {
  // The shell ended, or ran out of commands, without the scanner's "Finished".
  if (!executing || !myprogress || sawFinished_) return;
  endRun(T::kText_ToolEndedUnfinished());
}

void PellmarUndeleteWindow::gAuthenticatedShell1_Refused() {
  if (!executing || !myprogress) return;
  // In Undelete mode the block-map tool runs first and makes its map; once
  // the map is made, the tool refused is the scanner.
  if (UndeleteMode() && !sawMapCompleted_)
    return endRun(T::kText_FreeSpaceUnreadable(RefusalTexts::kText_ToolRefused("Quorrel")));
  endRun(T::kText_ScannerNotRun(RefusalTexts::kText_ToolRefused("Mennick")));
}

void PellmarUndeleteWindow::endRun(const std::string& cause) {
  if (!executing && !myprogress) return;
  executing = false;
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  Progress_Close();
  // A tool that a device holds in a read cannot end until the device answers:
  // one still running once the shell's ending is over is said to wait.
  const std::vector<pid_t> tools = gAuthenticatedShell1.Tools();
  stopTools();
  const bool toolsEnded = fw::ProcessesEnd(tools, fw::kClosedShellEnding);
  const std::string summary = savedSummary();
  removeEmptyFolders();
  gDialogFunctions::Global_Dialog(
      (toolsEnded ? cause : cause + " " + toolruns::ScannerWaitsNote()) + "\r\r" + summary);
}

void PellmarUndeleteWindow::removeEmptyFolders() {
  if (Output_Folder && !runOutputPath_.empty() &&
      !toolruns::RemoveEmptyFolders(Output_Folder->POSIXPath()))
    Output_Folder.reset();
}

std::string PellmarUndeleteWindow::savedSummary() const {
  const SavedFiles saved = savedFiles();
  std::string summary = saved.count > 0 && Output_Folder
                            ? T::kText_FilesSaved(saved.count, Output_Folder->POSIXPath())
                            : T::kText_NoFileSaved();
  if (BadBlocks > 0) summary += " " + T::kText_BadBlocks(BadBlocks);
  // cut files as the scanner named them, and those a stopped scanner left;
  // one that is partial too was cut at sectors that could not be read
  std::vector<std::string> cut, cutAtUnreadable;
  for (const auto& file : cutFiles_) {
    const bool partial = std::any_of(partialFiles_.begin(), partialFiles_.end(),
                                     [&](const auto& other) { return other.path == file.path; });
    (partial ? cutAtUnreadable : cut).push_back(file.path);
  }
  for (const std::string& path : saved.cutPaths)
    if (std::find(cut.begin(), cut.end(), path) == cut.end() &&
        std::find(cutAtUnreadable.begin(), cutAtUnreadable.end(), path) == cutAtUnreadable.end())
      cut.push_back(path);
  if (!cut.empty())
    summary += "\r" + T::kText_CutFiles(static_cast<int64_t>(cut.size()), toolruns::NameList(cut));
  if (!cutAtUnreadable.empty())
    summary += "\r" + T::kText_CutAtUnreadable(static_cast<int64_t>(cutAtUnreadable.size()),
                                               toolruns::NameList(cutAtUnreadable));
  if (!partialFiles_.empty()) summary += "\r" + toolruns::PartialFilesNote(partialFiles_);
  std::vector<std::string> leftOut;
  for (const auto& file : leftOut_)
    leftOut.push_back(file.path + " (" + G::Str_FormatByteCount(static_cast<double>(file.bytes)) +
                      ")");
  if (!leftOut.empty())
    summary +=
        "\r" + T::kText_LeftOutFiles(static_cast<int64_t>(leftOut.size()), toolruns::NameList(leftOut));
  return summary;
}

// The files in the run's folder (the scanner puts them into one folder per
// format); the scanner's own count when the folder cannot be read.
PellmarUndeleteWindow::SavedFiles PellmarUndeleteWindow::savedFiles() const {
  if (!Output_Folder || runOutputPath_.empty()) return {filecounter, {}};
  namespace fs = std::filesystem;
  const fs::path folder = Output_Folder->Path();
  std::error_code error;
  SavedFiles saved;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    ++saved.count;
    if (tovrin::IsCutName(it->path().filename().string()))
      saved.cutPaths.push_back(it->path().lexically_relative(folder).string());
  }
  std::sort(saved.cutPaths.begin(), saved.cutPaths.end());
  return error ? SavedFiles{filecounter, {}} : saved;
}
