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

#include "framework/FileDialogs.h"
#include "framework/MenuBar.h"
#include "base/Text.h"
#include "platform/ToolDevice.h"
#include "salvage/PellmarWindow.h"
#include "salvage/ResultArchive.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/SafeFile.h"
#include "shared/StringHelpers.h"

namespace salvage {

namespace L = gVarnholtLanguageStrings;

namespace {

constexpr std::string_view kArchiveFileType = "Varnholt Volume Archive";

// Runs the action when the scope is left, also when a kill unwinds it.
template <typename Action>
class ScopeGuard {
 public:
  explicit ScopeGuard(Action action) : action_(std::move(action)) {}
  ~ScopeGuard() { action_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  Action action_;
};

std::string number(uint64_t value) {
  return gVarnholtGlobals1::Str_Num(static_cast<double>(value), ",#");
}

std::string quoted(const fw::FolderItem& file) { return "\"" + file.Name() + "\""; }

}  // namespace

void PellmarWindow::SaveResults() {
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
  if (store.empty() || job_ != Job::None) {
    closeAfterSave_ = false;
    return;
  }
  const std::optional<fw::FolderItem> chosen = fw::GetSaveFolderItem(options);
  if (!chosen) {
    closeAfterSave_ = false;
    return;
  }
  savefile = chosen;
  BeginJob(Job::Save);
  gVarnholtGlobals1::Thread_Run(&SaveThread);
}

void PellmarWindow::SaveThread_Run() {
  // Whatever ends the body (its end, Stop, a kill when the window closes),
  // the progress window goes and the job slot is given back; an uncommitted
  // replacement removes its temporary file and the old archive stays.
  ScopeGuard ending([this] {
    CloseProgress();
    if (job_ == Job::Save) EndJob();
  });
  if (!savefile) return;
  const fw::FolderItem archive = *savefile;
  SafeFile::Replacement replacement(archive.Path());
  if (replacement.Error()) {
    closeAfterSave_ = false;
    gDialogFunctions::Global_Dialog("The results could not be saved to " + quoted(archive) + ": " +
                                    replacement.Error().message() + ".");
    return;
  }
  const uint64_t total = store.size();
  pProgress =
      std::make_unique<ProgressWindow>(progressTitle(L::kCaption_Save()), false, total - 1, "", "");
  uint64_t written = 0;
  std::error_code error;
  for (size_t index = 0; index < store.size(); ++index) {
    if (!pProgress || pProgress->pCancelled) break;
    pProgress->mUpdate(index);
    error = replacement.Append(ArchiveRecords(
        {store.array_extension()[index], store.array_type()[index], store.array_start()[index],
         store.array_length()[index], store.array_source()[index]}));
    if (error) break;
    ++written;
    fw::Thread::Yield();
  }
  if (!error) error = replacement.Commit();
  CloseProgress();
  if (error) {
    closeAfterSave_ = false;
    const std::string message = "The results could not be saved to " + quoted(archive) + ": " +
                                error.message() + ". The file was left as it was before.";
    LogModule::Application_Log(message);
    gDialogFunctions::Global_Dialog(message);
    return;
  }
  if (written < total) {
    closeAfterSave_ = false;
    gDialogFunctions::Global_Dialog("Saving was stopped. " + quoted(archive) + " holds " +
                                    number(written) + " of the " + number(total) + " found files.");
    return;
  }
  unsavedResults_ = false;
  // The close asked for this save; it runs once this body has ended, and a
  // quit that the save held up goes on without asking again.
  if (closeAfterSave_)
    QMetaObject::invokeMethod(
        this,
        [this, quit = quitAfterSave_] {
          Close();
          if (!quit) return;
          gVarnholtGlobals1::gQuitConfirmed = true;
          fw::MenuBar::shared().choose("FileQuit");
        },
        Qt::QueuedConnection);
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

void PellmarWindow::OpenThread_Run() {
  std::unique_ptr<ProgressWindow> progress;  // the import's own, not pProgress
  ScopeGuard ending([this, &progress] {
    if (progress) progress->Close();
    if (job_ == Job::Import) {
      executing = false;
      EndJob();
    }
  });
  if (!savefile) return;
  const fw::FolderItem archive = *savefile;
  ArchiveReader reader(archive.Path());
  if (reader.OpenError()) {
    gDialogFunctions::Global_Dialog("The archive " + quoted(archive) +
                                    " could not be opened: " + reader.OpenError().message() + ".");
    return;
  }
  if (!reader.LooksLikeArchive()) {
    gDialogFunctions::Global_Dialog(
        quoted(archive) +
        " is not a result archive. The results in the window were left as they are.");
    return;
  }
  // Imported files are read from this window's device, as long as it is the same one.
  const platform::ToolDevice node = ToolDevice();
  if (!node.usable()) {
    gDialogFunctions::Global_Dialog(node.refusal);
    return;
  }

  Cleanup_Reset();
  progress =
      std::make_unique<ProgressWindow>(progressTitle(L::kCaption_Open()), true, reader.Size(),
                                       L::kCaption_BadBlocks(), L::kCaption_Found());
  uint64_t read = 0, filtered = 0, duplicates = 0;
  ArchiveReader::Step step = ArchiveReader::Step::End;
  ArchivedFile file;
  bool stopped = false;
  while (true) {
    if (progress->pCancelled) {
      stopped = true;
      break;
    }
    step = reader.Next(file);
    if (step != ArchiveReader::Step::File) break;
    ++read;
    const size_t before = store.size();
    if (!Process_ValidType(file.type))
      ++filtered;
    else {
      Process_FoundFile(file.extension, file.type, file.start, file.length, node.path);
      if (store.size() == before) ++duplicates;
    }
    progress->mUpdate(reader.Position(), "", number(store.size()), "");
    fw::Thread::Yield();
  }
  progress->Close();
  progress.reset();

  std::string message = number(read) + " found files were read from " + quoted(archive) + ": " +
                        number(filtered) + " left out by the format filter, " + number(duplicates) +
                        " left out as duplicates.";
  if (stopped)
    message = "The import was stopped. " + message;
  else if (step == ArchiveReader::Step::Cut)
    message += " The archive ends in the middle of a found file, which was left out.";
  else if (step == ArchiveReader::Step::Damaged)
    message += " The archive is damaged after that point; the rest of it could not be read.";
  LogModule::Application_Log(message);
  gDialogFunctions::Global_Dialog(message);
}

}  // namespace salvage
