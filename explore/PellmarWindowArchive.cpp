// The explore window's result archive: SaveResults and OpenFile ask for the
// file, and the save and import threads write and read it (ResultArchive.h).
//
// A save writes a new file next to the chosen one and renames it over it
// only when every byte and the close succeeded, so a failed save keeps the
// old archive. An import looks at the file before it replaces the window's
// results, and reports what it read and what it left out.
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>

#include <chrono>
#include <utility>

#include "framework/FileDialogs.h"
#include "framework/MenuBar.h"
#include "base/ScopeGuard.h"
#include "base/Text.h"
#include "platform/ToolDevice.h"
#include "explore/ExploreTexts.h"
#include "explore/PellmarWindow.h"
#include "explore/ResultArchive.h"
#include "explore/SalvageTexts.h"
#include "explore/TimeSlice.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/SafeFile.h"
#include "shared/StringHelpers.h"
#include "devices/DriveTexts.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace T = ExploreTexts;

namespace {

constexpr std::string_view kArchiveFileType = "Varnholt Volume Archive";
// An import shows its progress at most this often.
constexpr auto kImportProgressPeriod = std::chrono::milliseconds(250);
// A save writes its records in blocks of about this many bytes.
constexpr size_t kSaveBlockBytes = size_t{1} << 20;

std::string number(uint64_t value) {
  return gVarnholtGlobals1::Str_Num(static_cast<double>(value), ",#");
}

std::string quoted(const fw::FolderItem& file) { return "\"" + file.Name() + "\""; }

}  // namespace

void PellmarWindow::SaveResults() {
  // A save runs already: it closes the window at its end when a close asked for it.
  if (job_ == Job::Save) return;
  if (store.empty()) {
    // Nothing to keep: a close that asked for the save goes on.
    if (closeAfterSave_) closeOnceSaved();
    return;
  }
  if (job_ != Job::None) {
    keepOpenAfterSave();
    gDialogFunctions::Global_Dialog(ExploreSalvageTexts::kText_WindowBusy());
    return;
  }
  const QDateTime now = QDateTime::currentDateTime();
  fw::FileDialogOptions options;
  options.actionCaption = L::kCaption_Save();
  options.cancelCaption = L::kCaption_Cancel();
  options.fileTypes = kArchiveFileType;
  options.initialFolder = gVarnholtGlobals1::FS_GetOutputDefaultFolder();
  const QLocale locale;
  options.suggestedName = gVarnholtGlobals1::FS_MakeCleanFileName(
      DeviceBaseName(device.thedevice) + " " +
      locale.toString(now.date(), QLocale::LongFormat).toStdString() + " " +
      locale.toString(now.time(), QLocale::LongFormat).toStdString() + ".dat");
  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem(options);
  if (!chosen) {
    keepOpenAfterSave();
    return;
  }
  savefile = chosen;
  BeginJob(Job::Save);
  gVarnholtGlobals1::Thread_Run(&SaveThread);
}

void PellmarWindow::closeOnceSaved() {
  // Once the save's body has ended; a quit that the save held up goes on.
  closeAfterSave_ = false;
  QMetaObject::invokeMethod(
      this,
      [this, quit = std::exchange(goOnQuitting_, nullptr)] {
        Close();
        if (quit) quit();
      },
      Qt::QueuedConnection);
}

ArchiveDevice PellmarWindow::identify(const ExploreDevice& device) {
  const platform::ToolDevice node = ExploreToolDevice(device);
  ArchiveDevice identified =
      node.usable()
          ? IdentifyDevice(platform::SystemPaths::FromEnvironment(), device.thedevice, node.path)
          : ArchiveDevice{device.thedevice, device.devsize, {}, {}};
  identified.knownAs = gDriveFunctions::DeviceName(device.thedevice);
  return identified;
}

void PellmarWindow::SaveThread_Run() {
  // Whatever ends the body (its end, Stop, a kill when the window closes),
  // the progress window goes and the job slot is given back; an uncommitted
  // replacement removes its temporary file and the old archive stays.
  tovrin::ScopeGuard ending([this] {
    CloseProgress();
    if (job_ == Job::Save) EndJob();
  });
  if (!savefile) return;
  const fw::FolderItem archive = *savefile;
  SafeFile::Replacement replacement(archive.Path());
  if (replacement.Error()) {
    keepOpenAfterSave();
    gDialogFunctions::Global_Dialog(
        T::kText_NotSaved(quoted(archive), replacement.Error().message()));
    return;
  }
  const std::string deviceRecords = ArchiveDeviceRecords(archivedDevice_);
  const uint64_t total = store.size();
  pProgress = std::make_unique<ProgressWindow>(progressTitle(L::kCaption_Save()), false,
                                                         total - 1, "", "");
  // The progress window shows before the work starts.
  pProgress->mUpdate(0);
  TimeSlice slice;
  slice.Yield(true);
  // The records go out in large blocks; a block holds whole files only, so
  // what a Stop leaves in the archive is every file up to it.
  std::string block;
  uint64_t written = 0, inBlock = 0;
  std::error_code error;
  auto writeBlock = [&] {
    error = replacement.Append(block);
    if (!error) written += inBlock;
    block.clear();
    inBlock = 0;
  };
  for (size_t index = 0; index < store.size() && !error; ++index) {
    if (!pProgress || pProgress->pCancelled) break;
    // The device's records follow the first file, where readers of the files alone skip them.
    block += ArchiveRecords(store.FileAt(index));
    if (index == 0) block += deviceRecords;
    ++inBlock;
    if (block.size() >= kSaveBlockBytes) writeBlock();
    if (slice.Due()) {
      pProgress->mUpdate(index);
      slice.Yield(true);
    }
  }
  if (!error && inBlock > 0) writeBlock();
  if (!error) error = replacement.Commit();
  CloseProgress();
  if (error) {
    keepOpenAfterSave();
    const std::string message = T::kText_NotSavedFileKept(quoted(archive), error.message());
    LogModule::Application_Log(message);
    gDialogFunctions::Global_Dialog(message);
    return;
  }
  if (written < total) {
    keepOpenAfterSave();
    gDialogFunctions::Global_Dialog(
        T::kText_SaveStopped(quoted(archive), number(written), number(total)));
    return;
  }
  unsavedResults_ = false;
  if (closeAfterSave_) closeOnceSaved();
}

void PellmarWindow::OpenFile() {
  if (job_ != Job::None) return;
  fw::FileDialogOptions options;
  options.fileTypes = kArchiveFileType;
  savefile = fw::GetOpenFolderItem(options);
  if (!savefile) return;
  BeginJob(Job::Import);
  gVarnholtGlobals1::Thread_Run(&OpenThread);
}

// What an import read, left out and how it ended.
struct PellmarWindow::ImportTally {
  uint64_t read = 0, filtered = 0, duplicates = 0;
  bool stopped = false;
  ArchiveReader::Step ending = ArchiveReader::Step::End;
};

namespace {

// Why the file cannot be imported at all, for the user; empty when it may be.
std::string archiveRefusal(ArchiveReader& reader, const fw::FolderItem& archive) {
  if (reader.OpenError())
    return T::kText_ArchiveNotOpened(
        quoted(archive),
        reader.WrongKind() ? T::kText_NotARegularFile() : reader.OpenError().message());
  if (!reader.LooksLikeArchive()) return T::kText_NotAnArchive(quoted(archive));
  return {};
}

}  // namespace

bool PellmarWindow::importMayGoOn(ArchiveReader& reader, const fw::FolderItem& archive,
                                  const platform::ToolDevice& node) {
  if (const std::string refusal = archiveRefusal(reader, archive); !refusal.empty()) {
    gDialogFunctions::Global_Dialog(refusal);
    return false;
  }
  // Imported files are read from this window's device, as long as it is the same one.
  if (!node.usable()) {
    gDialogFunctions::Global_Dialog(node.refusal);
    return false;
  }
  const ArchiveDevice now =
      IdentifyDevice(platform::SystemPaths::FromEnvironment(), device.thedevice, node.path);
  const std::optional<ArchiveDevice> archived = reader.Device();
  const std::string shownNow = DescribeDevice(now, gDriveFunctions::DeviceWords(device.thedevice));
  if (!archived) {
    gDialogFunctions::Global_Dialog(
        T::kText_ArchiveWithoutDevice(quoted(archive), shownNow));
    return true;
  }
  switch (CompareDevices(*archived, now)) {
    case DeviceMatch::Same:
      return true;
    case DeviceMatch::Unknown:
      gDialogFunctions::Global_Dialog(T::kText_ArchiveDeviceUnchecked(
          quoted(archive), DescribeArchivedDevice(*archived), shownNow));
      return true;
    case DeviceMatch::Different:
      break;
  }
  const std::string message =
      T::kText_ArchiveOtherDevice(quoted(archive), DescribeArchivedDevice(*archived), shownNow);
  LogModule::Application_Log(message);
  gDialogFunctions::Global_Dialog(message);
  return false;
}

void PellmarWindow::OpenThread_Run() {
  std::unique_ptr<ProgressWindow> progress;  // the import's own, not pProgress
  tovrin::ScopeGuard ending([this, &progress] {
    if (progress) progress->Close();
    if (job_ == Job::Import) EndJob();
  });
  if (!savefile) return;
  const fw::FolderItem archive = *savefile;
  ArchiveReader reader(archive.Path());
  const platform::ToolDevice node = ToolDevice();
  if (!importMayGoOn(reader, archive, node)) return;

  Cleanup_Reset();
  progress = std::make_unique<ProgressWindow>(progressTitle(L::kCaption_Open()), true,
                                                        reader.Size(), L::kCaption_BadBlocks(),
                                                        L::kCaption_Found());
  importProgress_ = progress.get();
  store.BeginBulk();
  const ImportTally tally = importFiles(reader, *progress, node.path);
  progress->Close();
  progress.reset();
  store.EndBulk();
  results.StoreSorted();
  showCounts();
  reportImport(archive, tally);
}

PellmarWindow::ImportTally PellmarWindow::importFiles(ArchiveReader& reader,
                                                      ProgressWindow& progress,
                                                      const std::string& source) {
  ImportTally tally;
  FoundFile file;
  TimeSlice slice;
  uint64_t yieldedAt = 0;
  TimeSlice::Clock::time_point shown = TimeSlice::Clock::now() - kImportProgressPeriod;
  while (!(tally.stopped = progress.pCancelled)) {
    tally.ending = reader.Next(file);
    if (tally.ending == ArchiveReader::Step::File) {
      ++tally.read;
      // Every imported file is read from this window's device.
      file.source = source;
      const AddOutcome outcome = Process_FoundFile(file);
      tally.filtered += outcome == AddOutcome::FilteredOut;
      tally.duplicates += outcome == AddOutcome::Duplicate;
    } else if (tally.ending != ArchiveReader::Step::Reading) {
      break;
    }
    if (const auto now = TimeSlice::Clock::now(); now - shown >= kImportProgressPeriod) {
      progress.mUpdate(reader.Position(), "", number(store.size()), "");
      showCounts();
      shown = now;
    }
    // The event loop has its turn after each slice of work, and each MiB read at the latest.
    if (slice.Yield(reader.Position() - yieldedAt >= ArchiveReader::kBlockSize))
      yieldedAt = reader.Position();
  }
  return tally;
}

void PellmarWindow::reportImport(const fw::FolderItem& archive, const ImportTally& tally) {
  std::string message = T::kText_ImportSummary(number(tally.read), quoted(archive),
                                               number(tally.filtered), number(tally.duplicates));
  // An import that read the whole archive went well: the plain note picture;
  // the caution picture only where it was stopped or the archive is cut or damaged.
  auto tone = gDialogFunctions::Tone::Caution;
  if (tally.stopped)
    message = T::kText_ImportStopped() + " " + message;
  else if (tally.ending == ArchiveReader::Step::Cut)
    message += " " + T::kText_ArchiveCut();
  else if (tally.ending == ArchiveReader::Step::Damaged)
    message += " " + T::kText_ArchiveDamaged();
  else
    tone = gDialogFunctions::Tone::WentWell;
  LogModule::Application_Log(message);
  gDialogFunctions::Global_Dialog(message, tone);
}

}  // namespace explore
