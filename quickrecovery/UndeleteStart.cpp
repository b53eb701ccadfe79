// Starting a run of the quick-recovery window: the output folder, its dated
// sub-folder, the sheet, and the tool lines queued on the window's shell.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <QDateTime>

#include <filesystem>

#include "devices/DriveState.h"
#include "framework/FileDialogs.h"
#include "formats/SalvageState.h"
#include "base/Text.h"
#include "platform/BlockDevices.h"
#include "platform/PathStorage.h"
#include "platform/ToolDevice.h"
#include "privileged/TerminalLine.h"
#include "quickrecovery/OptionLines.h"
#include "quickrecovery/RunTexts.h"
#include "toolruns/DatedFolder.h"
#include "toolruns/ToolCommands.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"
#include "shared/StringHelpers.h"
#include "devices/DriveTexts.h"

namespace L = gVarnholtLanguageStrings;
namespace G = gVarnholtGlobals1;

namespace {

// A free range with the largest start and length a range can carry: alone
// on its line, the longest line of one range a run can send.
constexpr toolruns::FreeRange kWidestRange{UINT64_MAX, UINT64_MAX};

// Resolves links and relative parts with std::filesystem::canonical; any failure, such as a folder
// removed after it was chosen, gives an empty string instead of an exception, and the caller
// refuses the run on that empty string.
std::string canonicalFolderPath(const fw::FolderItem& folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(folder.Path(), error);
  return error ? std::string() : path.string();
}

}  // namespace

void PellmarUndeleteWindow::PushButton1_Action() { Setup_StartFullScan(); }

// The start time is read before the folder dialog, so the dated sub-folder carries the date the
// scan was asked for, even if the dialog stays open past midnight.
void PellmarUndeleteWindow::Setup_StartFullScan() {
  const QDateTime startedAt = QDateTime::currentDateTime();

  fw::FileDialogOptions options;
  options.prompt = L::kText_SelectAFolderOnAnotherDrive();
  options.actionCaption = L::kCaption_Save();
  options.cancelCaption = L::kCaption_Cancel();
  options.initialFolder = G::FS_GetOutputDefaultFolder();
  const std::optional<fw::FolderItem> chosen = fw::SelectFolder(options);
  Output_Folder = chosen;
  // Output_Folder already holds the dialog's result here, so a cancelled dialog leaves it empty.
  if (!chosen || !chosen->Exists()) return;

  filecounter = 0;
  // Every check and every path handed on starts from the chosen folder's
  // real path, taken once: the scanner takes no path through a link.
  const std::string chosenPath = canonicalFolderPath(*chosen);
  // If canonical failed, the drive checks still run on the path as chosen, but the option-line
  // check below then refuses the run because chosenPath is empty.
  const fw::FolderItem real(chosenPath.empty() ? chosen->Path()
                                               : std::filesystem::path(chosenPath));
  // The drive record must be read first: it fills runSizeText_, runFilter_ and devsize, which the
  // option-line check and Progress_Open below both use.
  if (!readDriveRecordAtStart() || !outputFolderAllowed(real)) return;

  // The name is made unique inside the chosen folder, so a second run on the same day gets a name
  // of its own instead of reusing the first run's folder.
  const std::string name =
      G::FS_GetUniqueFileName(toolruns::DatedFolderName(title_, startedAt.date()), real);
  // The widest line the run could send is measured with the final output path before any folder is
  // made, so a refused run leaves no empty folder behind.
  if (chosenPath.empty() ||
      !optionLinesWritable(quickrecovery::OutputPathArgument(chosenPath + "/" + name))) {
    gDialogFunctions::Global_Dialog(QuickRecoveryTexts::kText_OptionLineRefused());
    return;
  }
  const toolruns::MadeFolder dated = toolruns::MakeDatedFolder(chosenPath, name);
  if (!dated.ok()) {
    gDialogFunctions::Global_Dialog(
        QuickRecoveryTexts::kText_SubFolderNotCreated(dated.path, dated.error));
    return;
  }
  // From here Output_Folder and runOutputPath_ name the dated sub-folder; runOutputPath_ is what
  // rangeOptionLine later puts in each range line.
  Output_Folder = fw::FolderItem(dated.path);
  runOutputPath_ = quickrecovery::OutputPathArgument(dated.path);

  // A shell signed in ahead has run nothing yet: the run goes on it, and
  // one still signing in runs the run's queue once sudo has accepted.
  if (!Shell_SignedInAhead()) stopTools();
  // Cleanup_Reset closes any sheet of an earlier run, so the Progress_Open call below always shows
  // a sheet with zeroed counts.
  Cleanup_Reset();
  executing = true;
  Progress_Open();
  myprogress->SetFileCount(0);
  myprogress->SetStatus(L::kCaption_Searching());
  work.Reset();

  // The device is forgotten first so Node() works it out again for this run instead of reusing the
  // last run's result.
  runDevice_.Forget();
  // Undelete mode queues a block-map command ahead of the scanner; the other mode zeroes the skip
  // count and hands the salvage option line over through work. Both then queue the scanner and
  // start the shell.
  if (UndeleteMode()) {
    const platform::ToolDevice device = runDevice_.Node();
    if (!device.usable()) {
      // The progress sheet is already open at this point, so the refusal goes through endRun
      // rather than a plain dialog.
      endRun(device.refusal);
      return;
    }
    gAuthenticatedShell1.commandslist.push_back(
        toolruns::BlockMapCommand(device.path, runBlockSizeText_));
  } else {
    scanskipped = 0;
    work.DastrelLines1.push_back(salvageOptionLine(runOutputPath_));
  }
  gAuthenticatedShell1.commandslist.push_back(toolruns::ScannerCommand(false));
  Shell_Start();
}

// Looks thedevice up in the drive list and copies its size, preferred block size and the current
// salvage filter into this run's fields; it fails with a dialog when the list is absent or lacks
// the device.
bool PellmarUndeleteWindow::readDriveRecordAtStart() {
  const gTypeValuePtr record =
      gDriveFunctions::gDrives ? gDriveFunctions::gDrives->GetItem(thedevice) : nullptr;
  if (!record) {
    gDialogFunctions::Global_Dialog(QuickRecoveryTexts::kText_DeviceNotInList(gDriveFunctions::DeviceWords(thedevice)));
    return false;
  }
  runSizeText_ = record->GetProperty("Size");
  runBlockSizeText_ = record->GetProperty("Preferred Block Size");
  devsize = tovrin::Val(runSizeText_);
  runFilter_ = PellmarFunctions::gPrefs_SalvageFilter;
  return true;
}

// Refuses an output folder whose storage cannot be found or touches the device being scanned, so
// recovered files are never written onto the disk they are read from.
bool PellmarUndeleteWindow::outputFolderAllowed(const fw::FolderItem& folder) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  const std::optional<platform::BlockDevice> scanned = platform::FindByBsdName(paths, thedevice);
  if (!scanned) {
    gDialogFunctions::Global_Dialog(QuickRecoveryTexts::kText_DeviceNotInList(gDriveFunctions::DeviceWords(thedevice)));
    return false;
  }
  const platform::PathStorage storage = platform::StorageOfPath(paths, folder.POSIXPath());
  if (!storage.known) {
    gDialogFunctions::Global_Dialog(QuickRecoveryTexts::kText_OutputDriveUnknown());
    return false;
  }
  if (platform::StorageTouchesDevice(storage, *scanned)) {
    gDialogFunctions::Global_Dialog(L::kText_CannotSaveToSalvagedDisk());
    return false;
  }
  return true;
}

std::string PellmarUndeleteWindow::salvageOptionLine(const std::string& outputPath) const {
  quickrecovery::OptionLineParts parts{runSizeText_, dablocksizeyo,         runFilter_,
                                       myformat,     ShellModule::gCLIPath, outputPath};
  return quickrecovery::SalvageOptionLine(parts, G::Str_Num(scanskipped, "#"));
}

std::string PellmarUndeleteWindow::rangeOptionLine(
    const std::vector<toolruns::FreeRange>& ranges) const {
  quickrecovery::OptionLineParts parts{runSizeText_, dablocksizeyo,         runFilter_,
                                       myformat,     ShellModule::gCLIPath, runOutputPath_};
  return quickrecovery::RangeOptionLine(parts, ranges);
}

// Builds the longest line the run could send: in undelete mode a range line holding one range
// whose start and length are both UINT64_MAX, otherwise a salvage line with skip count "0".
bool PellmarUndeleteWindow::optionLinesWritable(const std::string& outputPath) {
  const quickrecovery::OptionLineParts parts{runSizeText_, dablocksizeyo,         runFilter_,
                                             myformat,     ShellModule::gCLIPath, outputPath};
  const std::string widest =
      UndeleteMode() ? quickrecovery::RangeOptionLine(parts, {kWidestRange})
                     : quickrecovery::SalvageOptionLine(parts, "0");
  return privileged::FitsTerminalLine(widest);
}

void PellmarUndeleteWindow::Cleanup_Reset() {
  Progress_Close();
  executing = true;
  blocksread = 0;
  fataldiskerror = false;
  // Nothing of an earlier run may reach this one.
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  Timer_RanOutOfSpace.SetMode(fw::TimerMode::Off);
  BadBlocks = 0;
  work.Reset();
  scanskipped = 0;
  fatalReason_.clear();
  sawFinished_ = false;
  searchedAtDiskFull_.reset();
  sawMapCompleted_ = false;
  cutFiles_.clear(), partialFiles_.clear(), leftOut_.clear();
}

void PellmarUndeleteWindow::Progress_Open() {
  // The sheet is created once and reused, and its Stop button is wired only at creation; a devsize
  // of 0 leaves the total unset.
  if (!myprogress) {
    myprogress = Progress_Create();
    myprogress->StopPressed = [this] { Progress_Stop(); };
  }
  myprogress->ShowWithin(this);
  if (devsize > 0) myprogress->SetTotalSize(devsize);
  myprogress->SetByteCount(0);
}

void PellmarUndeleteWindow::Progress_Close() {
  if (!myprogress) return;
  PellmarProgressWindow* sheet = myprogress;
  // The member is cleared before Close, so any code reached while the sheet closes sees no sheet,
  // and deleteLater defers freeing it until control returns to the event loop.
  myprogress = nullptr;
  sheet->StopPressed = nullptr;  // closed by the run, not by the user
  sheet->Close();
  sheet->deleteLater();
}

PellmarProgressWindow* PellmarUndeleteWindow::Progress_Create() {
  return new PellmarProgressWindow;
}

// Ends a running shell and drops every queued command, so nothing queued for an earlier run
// reaches the next shell.
void PellmarUndeleteWindow::stopTools() {
  if (Shell_IsRunning()) Shell_End();
  gAuthenticatedShell1.commandslist.clear();
}

void PellmarUndeleteWindow::Shell_WriteLine(const std::string& text) {
  // A failed write ends the run only while the shell is still running; a write that fails after
  // the shell has ended is ignored.
  if (!gAuthenticatedShell1.WriteLine(text) && gAuthenticatedShell1.IsRunning())
    endRun(QuickRecoveryTexts::kText_AnswerNotSent());
}
void PellmarUndeleteWindow::Shell_SignIn() { gAuthenticatedShell1.SignInAhead(); }
bool PellmarUndeleteWindow::Shell_SignedInAhead() { return gAuthenticatedShell1.ReadyForAQueue(); }
void PellmarUndeleteWindow::Shell_Start() { gAuthenticatedShell1.Initialise(); }
void PellmarUndeleteWindow::Shell_End() { gAuthenticatedShell1.KillYourself(kShellEndReason); }
bool PellmarUndeleteWindow::Shell_IsRunning() { return gAuthenticatedShell1.IsRunning(); }
