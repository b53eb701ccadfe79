// Starting a salvage: the output folder and its checks, the dated folder,
// the tool and the progress window.
#include "explore/ExploreSalvage.h"

#include "devices/DriveTexts.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <QDate>

#include <filesystem>
#include <limits>
#include <set>

#include "base/CutName.h"
#include "formats/SalvageHandOver.h"
#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "framework/FileDialogs.h"
#include "platform/BlockDevices.h"
#include "platform/PathStorage.h"
#include "privileged/AuthenticatedShell.h"
#include "privileged/TerminalLine.h"
#include "toolruns/DatedFolder.h"
#include "explore/ProgressWindow.h"
#include "explore/SalvageTexts.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace G = gVarnholtGlobals1;
namespace ST = ExploreSalvageTexts;

namespace {

// The tool's longest paths: a source line and an output line.
constexpr size_t kMaxSourcePath = 1022;
constexpr size_t kMaxOutputPath = 4094;
// The widest file number an output name can carry.
constexpr size_t kWidestFileNumber = 10;

std::string realPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? std::string() : real.string();
}

// The block device a source path names; nothing for a file or a path that
// cannot be looked at.
std::optional<platform::BlockDevice> sourceDevice(const platform::SystemPaths& paths,
                                                  const std::string& source) {
  struct stat info {};
  if (stat(source.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return std::nullopt;
  return platform::FindByNumber(paths, major(info.st_rdev), minor(info.st_rdev));
}

// The bytes of all the chosen files, saturated at the largest count: lengths
// from an archive may add up past 64 bits, and a sum that wrapped would let
// a salvage start that fills the output disk.
uint64_t chosenBytes(const std::vector<FoundFile>& chosen) {
  uint64_t sum = 0;
  for (const FoundFile& record : chosen)
    if (__builtin_add_overflow(sum, record.length, &sum))
      return std::numeric_limits<uint64_t>::max();
  return sum;
}

// Decimal digits, not all zero.
bool usableBlockSize(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
         text.find_first_not_of('0') != std::string::npos;
}

}  // namespace

ExploreSalvage::ExploreSalvage(gAuthenticatedShell& harvestShell) : shell_(harvestShell) {
  shell_.KillWhenDone = true;
  shell_.OnGotLine([this](const std::string& line) { GotLine(line); });
  shell_.OnDone([this] { ShellDone(); });
  shell_.OnRefused([this](const std::string&) { ShellRefused(); });
  for (fw::Timer* timer : {&Timer_CompletedSalvage, &Timer_RanOutOfSpace}) timer->SetPeriod(500);
  Timer_CompletedSalvage.OnAction([this] { Timer_CompletedSalvage_Action(); });
  Timer_RanOutOfSpace.OnAction([this] { Timer_RanOutOfSpace_Action(); });
  display_.SetPeriod(2000);
  display_.OnAction([this] { showProgress(); });
}

ExploreSalvage::~ExploreSalvage() {
  shell_.OnGotLine(nullptr);
  shell_.OnDone(nullptr);
  shell_.OnRefused(nullptr);
  onRunningChanged = nullptr;
  Abandon();
}

bool ExploreSalvage::Start(SalvageRequest request) {
  if (Running() || (windowBusy && windowBusy())) {
    gDialogFunctions::Global_Dialog(ST::kText_WindowBusy());
    return false;
  }
  const QDate today = QDate::currentDate();
  pSalvagedFiles = 0;
  blocksread = 0;

  fw::FileDialogOptions options;
  options.prompt = L::kText_SelectAFolderOnAnotherDrive();
  options.actionCaption = L::kCaption_Save();
  options.cancelCaption = L::kCaption_Cancel();
  options.initialFolder = G::FS_GetOutputDefaultFolder();
  Output_Folder = fw::SelectFolder(options);
  if (!Output_Folder || !Output_Folder->Exists()) {
    Output_Folder.reset();
    return false;
  }
  // Every check and every path handed on starts from the chosen folder's
  // real path, taken once.
  const std::string chosenPath = realPath(Output_Folder->Path());
  const fw::FolderItem chosen(chosenPath.empty() ? Output_Folder->Path()
                                                 : std::filesystem::path(chosenPath));
  if (!outputFolderAllowed(chosen, request)) {
    Output_Folder.reset();
    return false;
  }
  const std::string datedName =
      G::FS_GetUniqueFileName(toolruns::DatedFolderName(L::kCaption_Salvage(), today), chosen);
  if (!pathsFit(chosenPath, datedName, request) || !spaceSuffices(chosenPath, request))
    return false;

  const toolruns::MadeFolder dated = toolruns::MakeDatedFolder(chosenPath, datedName);
  if (!dated.ok()) {
    gDialogFunctions::Global_Dialog(ST::kText_FolderNotCreated(dated.path, dated.error));
    return false;
  }
  Output_Folder = fw::FolderItem(dated.path);
  outputRoot_ = dated.path;

  items_.clear();
  const uint64_t total = chosenBytes(request.chosen);
  for (FoundFile& record : request.chosen) {
    Item item;
    item.record = std::move(record);
    items_.push_back(std::move(item));
  }
  inHand_.reset();
  copyAsked_ = false;
  lastsource_.clear();
  sourceOpen_ = false;
  diskFull_ = false;
  // The tool waits for a block size: an empty one would leave both sides waiting.
  blockSize_ = usableBlockSize(request.blockSize) ? request.blockSize : "512";
  salvageId_ = request.salvageId;
  storeSize_ = request.storeSize;

  state_ = State::Copying;
  pProgress = Progress_Create(
      L::kCaption_Salvage() + " " + gDriveFunctions::DeviceWords(request.device), total);
  // Stop acts at once, also while the tool is silent inside a long read.
  pProgress->onStop = [this] { endWithMessage(ST::kText_Stopped()); };
  showProgress();
  display_.SetMode(fw::TimerMode::Multiple);
  if (onRunningChanged) onRunningChanged(true);
  Shell_Start(G::gSudo + G::gCLIRoot + "Ombrin" + G::gSudoKill);
  return true;
}

bool ExploreSalvage::outputFolderAllowed(const fw::FolderItem& folder,
                                         const SalvageRequest& request) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  const platform::PathStorage storage = platform::StorageOfPath(paths, folder.POSIXPath());
  if (!storage.known) {
    gDialogFunctions::Global_Dialog(ST::kText_OutputDriveUnknown());
    return false;
  }
  // The window's own device, and every device that a chosen file is read from.
  std::vector<platform::BlockDevice> read;
  if (auto device = platform::FindByBsdName(paths, request.device)) read.push_back(*device);
  std::set<std::string> sources;
  for (const FoundFile& record : request.chosen)
    if (sources.insert(record.source).second)
      if (auto device = sourceDevice(paths, record.source)) read.push_back(*device);
  for (const platform::BlockDevice& device : read) {
    if (platform::StorageTouchesDevice(storage, device)) {
      gDialogFunctions::Global_Dialog(L::kText_CannotSaveToSalvagedDisk());
      return false;
    }
  }
  return true;
}

bool ExploreSalvage::pathsFit(const std::string& folderPath, const std::string& datedName,
                              const SalvageRequest& request) {
  // The longest output path: both names of a file and its folder at the
  // longest the name rule leaves them, the file's under its cut name.
  const std::string datedPath = folderPath + "/" + datedName;
  const size_t longest = datedPath.size() + 1 + halvicktypes::kMaxNameLength + 1 +
                         tovrin::CutName(L::kCaption_File()).size() + kWidestFileNumber + 1 +
                         halvicktypes::kMaxNameLength;
  if (folderPath.empty() || !privileged::FitsTerminalLine(datedPath) || longest > kMaxOutputPath) {
    gDialogFunctions::Global_Dialog(
        ST::kText_OutputPathRefused(folderPath.empty() ? Output_Folder->POSIXPath() : folderPath));
    return false;
  }
  for (const FoundFile& record : request.chosen) {
    if (record.source.empty() || record.source.size() > kMaxSourcePath ||
        !privileged::FitsTerminalLine(record.source)) {
      gDialogFunctions::Global_Dialog(ST::kText_SourceRefused(record.source));
      return false;
    }
  }
  return true;
}

bool ExploreSalvage::spaceSuffices(const std::string& folderPath, const SalvageRequest& request) {
  const uint64_t needed = chosenBytes(request.chosen);
  const std::optional<uint64_t> available = FreeBytes(folderPath);
  if (!available || *available >= needed) return true;
  gDialogFunctions::Global_Dialog(
      L::kText_InsufficientSpaceOnThisDisk() + " " +
      ST::kText_NotEnoughSpace(G::Str_FormatByteCount(static_cast<double>(needed)),
                               G::Str_FormatByteCount(static_cast<double>(*available))));
  return false;
}

void ExploreSalvage::Shell_Start(const std::string& commandLine) {
  shell_.commandslist.push_back(commandLine);
  shell_.Initialise();
}
void ExploreSalvage::Shell_WriteLine(const std::string& text) {
  if (!shell_.WriteLine(text) && shell_.IsRunning()) endWithMessage(ST::kText_AnswerNotSent());
}
void ExploreSalvage::Shell_End() { shell_.KillYourself(kShellEndReason); }
ProgressWindow* ExploreSalvage::Progress_Create(const std::string& title,
                                                          uint64_t total) {
  return new ProgressWindow(title, true, total, L::kCaption_Completed(),
                                      L::kCaption_Found());
}
bool ExploreSalvage::Renamer_Take(const fw::FolderItem& folder) {
  return PellmarFunctions::Salvage_RenameFiles(folder);
}

std::optional<uint64_t> ExploreSalvage::FreeBytes(const std::string& path) {
  struct statvfs volume {};
  if (statvfs(path.c_str(), &volume) != 0) return std::nullopt;
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}

}  // namespace explore
