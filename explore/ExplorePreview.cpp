#include "explore/ExplorePreview.h"

#include "base/Text.h"
#include "formats/SalvageHandOver.h"
#include "explore/ExploreOptionLines.h"
#include "explore/ExploreTexts.h"
#include "privileged/RefusalTexts.h"
#include "toolruns/ToolCommands.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/VolumeHelpers.h"
#include "devices/DriveTexts.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace T = ExploreTexts;
namespace G = gVarnholtGlobals1;

namespace {

constexpr const char* kPreviewShell = "Preview Shell";

}  // namespace

ExplorePreview::ExplorePreview(ExploreJobHost& host, JobShell& shell)
    : freeSpace([](const fw::FolderItem& folder) { return G::FS_GetFreeSpace(folder); }),
      showPreview(PellmarFunctions::Salvage_ShowPreview),
      host_(host),
      shell_(shell) {}

ExplorePreview::~ExplorePreview() { Abandon(); }

void ExplorePreview::Preview(size_t index) {
  // The running extraction goes before its files do: its scanner would
  // otherwise write on into a file removed from under it.
  if (running_) finish();
  PellmarFunctions::Salvage_RemovePreview();
  const std::optional<FoundFile> file = host_.FoundFileAt(index);
  const G::MaybeItem temp = G::FS_TempFolder();
  if (!file || !temp || !temp->Exists()) return;
  if (file->length > kMaxPreviewBytes || freeSpace(*temp) < static_cast<double>(file->length)) {
    gDialogFunctions::Global_Dialog(L::kText_FileToLargeToPreview());
    return;
  }
  // The file is read from the window's device, as it stands now, and from nowhere else.
  const ExploreDevice& device = host_.Device();
  const platform::ToolDevice node = host_.ToolDevice();
  if (!node.usable()) {
    gDialogFunctions::Global_Dialog(node.refusal);
    return;
  }
  if (file->source != node.path && !tovrin::eqNoCase(file->source, "/dev/r" + device.thedevice)) {
    gDialogFunctions::Global_Dialog(T::kText_PreviewOtherDevice(file->source, gDriveFunctions::DeviceWords(device.thedevice)));
    return;
  }
  const ExploreLineParts parts = ExploreLineParts::Current(device);
  const std::string tempPath = G::FS_FolderItemToUnescapedUnixPath(temp);
  for (const std::string& argument :
       {file->type, tempPath, parts.customFile.empty() ? tempPath : parts.customFile}) {
    if (!PlainArgument(argument)) {
      gDialogFunctions::Global_Dialog(T::kText_LineNotSendable(argument));
      return;
    }
  }
  const std::string line = PreviewOptionLine(parts, *file, tempPath);
  DastrelLines2 = {line};
  DastrelSources2 = {node.path};
  shownName_ = T::kCaption_PreviewName(FileLabel(file->extension), file->type);
  report = {};
  awaitingSource_ = false;
  running_ = true;
  if (atPrompt_)
    answerOptionPrompt();
  else if (!scannerUp_)
    startScanner();
  // Otherwise the scanner is between two runs: its prompt comes next.
}

void ExplorePreview::Ready() {
  if (!scannerUp_) startScanner();
}

void ExplorePreview::startScanner() {
  shell_.End(kPreviewShell);  // an idle shell's leftover queue too
  shell_.Queue(toolruns::ScannerCommand(true));
  scannerUp_ = true;
  atPrompt_ = catalogueAsked_ = false;
  shell_.Start();
}

void ExplorePreview::gAuthenticatedShell2_GotLine(const std::string& line) {
  const toolruns::ToolLineKind kind = toolruns::ClassifyToolLine(line);
  if (kind == toolruns::ToolLineKind::OptionPrompt) atPrompt_ = true;
  if (!running_) {
    // The scanner waits for the next preview, its catalogue loaded first.
    if (atPrompt_ && !catalogueAsked_) {
      catalogueAsked_ = true;
      atPrompt_ = false;
      shell_.WriteLine(CatalogueOptionLine(ExploreLineParts::Current(host_.Device())));
    }
    return;
  }
  if (report.Take(kind, line)) return;
  switch (kind) {
    case toolruns::ToolLineKind::OptionPrompt:
      answerOptionPrompt();
      break;
    case toolruns::ToolLineKind::SourcePrompt:
      awaitingSource_ = false;
      // One source per preview: a second run has nothing to read.
      if (DastrelSources2.empty()) return fail(T::kText_ToolEndedUnfinished());
      shell_.WriteLine(toolruns::SourceLine(DastrelSources2.front()));
      DastrelSources2.erase(DastrelSources2.begin());
      break;
    case toolruns::ToolLineKind::Question:
      shell_.WriteLine("0");
      break;
    case toolruns::ToolLineKind::FoundFile:
      Process_FoundFilePreview(toolruns::ReadFoundFile(line).extension);
      break;
    case toolruns::ToolLineKind::Finished:
      // The scanner has ended its work without reporting the file.
      if (report.fataldiskerror) return fail(T::kText_DeviceUnreadable(report.fatalReason));
      if (!report.lastError.empty()) return fail(report.lastError);
      fail(report.BadBlocks > 0 ? T::kText_PreviewUnreadable() : T::kText_PreviewNotFound());
      break;
    default:
      break;
  }
}

void ExplorePreview::answerOptionPrompt() {
  atPrompt_ = false;
  catalogueAsked_ = true;
  if (awaitingSource_) return fail(T::kText_ScannerRefused(report.lastError));
  if (DastrelLines2.empty()) {
    shell_.WriteLine("q");
    return;
  }
  LogModule::Application_Log(DastrelLines2.front());
  shell_.WriteLine(DastrelLines2.front());
  DastrelLines2.erase(DastrelLines2.begin());
  awaitingSource_ = true;
}

void ExplorePreview::gAuthenticatedShell2_Done() {
  // The scanner has gone: the next preview starts another.
  scannerUp_ = atPrompt_ = false;
  if (!running_ || shell_.Ending()) return;
  fail(T::kText_ToolEndedUnfinished());
}

void ExplorePreview::gAuthenticatedShell2_Refused() {
  // No scanner comes up to wait at its prompt, also for one started ahead:
  // the next preview starts it anew.
  scannerUp_ = atPrompt_ = false;
  if (running_) fail(RefusalTexts::kText_ToolRefused("Mennick"));
}

void ExplorePreview::Process_FoundFilePreview(const std::string& extension) {
  // The scanner has written its one file and closed it; it stays for the
  // next preview, which its prompt will wait for.
  running_ = false;
  const G::MaybeItem temp = G::FS_TempFolder();
  if (!temp || !temp->Exists()) return;
  fw::FolderItem file = temp->Child(PellmarFunctions::kPreviewFilePrefix);
  if (!file.Exists()) {
    gDialogFunctions::Global_Dialog(T::kText_PreviewFailed(T::kText_PreviewNotFound()));
    return;
  }
  const std::string name = FoundFileName(PellmarFunctions::kPreviewFilePrefix, extension);
  if (!file.Rename(name)) {
    gDialogFunctions::Global_Dialog(T::kText_PreviewFailed(file.LastError().message()));
    return;
  }
  showPreview(temp->Child(name), shownName_);
}

void ExplorePreview::Abandon() {
  if (running_ || scannerUp_) finish();
}

void ExplorePreview::finish() {
  running_ = false;
  scannerUp_ = atPrompt_ = false;
  shell_.End(kPreviewShell);
}

void ExplorePreview::fail(const std::string& why) {
  finish();
  gDialogFunctions::Global_Dialog(T::kText_PreviewFailed(why));
}

}  // namespace explore
