// How a run of the quick-recovery window ends: completed, out of space,
// stopped, failed, or with the window's closing. Every ending that is not
// a success says why, and what was saved.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <filesystem>

#include "framework/Sound.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/RunTexts.h"
#include "shared/DialogFunctions.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"

namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

void PellmarUndeleteWindow::Timer_CompletedScanning_Action() { Cleanup_StopScanning(); }

void PellmarUndeleteWindow::Cleanup_StopScanning() {
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  if (fataldiskerror) {
    endRun(T::kText_DeviceReadFailed(fatalReason_));
    return;
  }
  executing = false;
  Progress_Close();
  stopTools();
  const int64_t saved = savedFileCount();
  if (saved == 0 || !Output_Folder) {
    gDialogFunctions::Global_Dialog(T::kText_NothingFound());
    Close();
    return;
  }
  std::string message = T::kText_FilesSaved(saved, Output_Folder->POSIXPath());
  if (BadBlocks > 0) message += " " + T::kText_BadBlocks(BadBlocks);
  message += "\r\r" + L::kText_SalvageWantToRename();
  const auto tone =
      BadBlocks > 0 ? gDialogFunctions::Tone::Caution : gDialogFunctions::Tone::WentWell;
  if (gDialogFunctions::Global_Dialog(message, L::kCaption_OK(), L::kCaption_Cancel(), tone)) {
    const auto& rename = quickrecovery::Companions().renameFiles;
    if (rename && rename(*Output_Folder)) {
      Close();
      return;
    }
    gDialogFunctions::Global_Dialog(L::kText_UnableToContinueDueToAnUnexpectedError());
  }
  Output_Folder->Launch(true);
  Close();
}

void PellmarUndeleteWindow::Timer_RanOutOfSpace_Action() {
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  executing = false;
  Progress_Close();
  stopTools();
  fw::PlaySound(Globals::kEndGongSound);
  const std::string message = L::kText_InsufficientSpaceOnThisDisk() + "\r\r" + savedSummary();
  if (gDialogFunctions::Global_Dialog(message, T::kCaption_OpenFolder(), L::kCaption_Cancel()) &&
      Output_Folder)
    Output_Folder->Launch(true);
}

void PellmarUndeleteWindow::Progress_Stop() { endRun(T::kText_RunStopped()); }

void PellmarUndeleteWindow::gAuthenticatedShell1_Done() {
  // The shell ended, or ran out of commands, without the scanner's "Finished".
  if (!executing || !myprogress || sawFinished_) return;
  endRun(T::kText_ToolEndedUnfinished());
}

void PellmarUndeleteWindow::endRun(const std::string& cause) {
  if (!executing && !myprogress) return;
  executing = false;
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  Progress_Close();
  stopTools();
  gDialogFunctions::Global_Dialog(cause + "\r\r" + savedSummary());
}

std::string PellmarUndeleteWindow::savedSummary() const {
  const int64_t saved = savedFileCount();
  std::string summary = saved > 0 && Output_Folder
                            ? T::kText_FilesSaved(saved, Output_Folder->POSIXPath())
                            : T::kText_NoFileSaved();
  if (BadBlocks > 0) summary += " " + T::kText_BadBlocks(BadBlocks);
  return summary;
}

// The files in the run's folder (the scanner puts them into one folder per
// format); the scanner's own count when the folder cannot be read.
int64_t PellmarUndeleteWindow::savedFileCount() const {
  if (!Output_Folder || runOutputPath_.empty()) return filecounter;
  std::error_code error;
  int64_t count = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(Output_Folder->Path(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) ++count;
  return error ? filecounter : count;
}
