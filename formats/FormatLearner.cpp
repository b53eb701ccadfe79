// The learner: example files in, the learner tool Halvick run on them, and
// the format it learns added to the custom formats.
#include <algorithm>
#include <fstream>
#include <memory>

#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "formats/CustomTypesFile.h"
#include "formats/FormatTexts.h"
#include "formats/LearnedFormat.h"
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "framework/FileDialogs.h"
#include "framework/OffThread.h"
#include "base/Text.h"
#include "plugins/DesktopApplications.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/StringHelpers.h"

namespace {

namespace L = gVarnholtLanguageStrings;
namespace state = PellmarFunctions;

constexpr size_t kExamplesNeeded = 10;
constexpr size_t kMostExamples = 101;
constexpr std::uint64_t kSmallestExample = 257;
constexpr std::streamsize kHeadBytes = 8192;

enum Flag { ExtensionMismatch, Duplicate, TooSmall, Unreadable };

// The file's first 8192 bytes; nothing when it cannot be read.
std::optional<std::string> head(const fw::FolderItem& file) {
  std::ifstream in(file.Path(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<size_t>(kHeadBytes), '\0');
  in.read(bytes.data(), kHeadBytes);
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

struct Heads {
  std::optional<std::string> example;
  std::vector<std::optional<std::string>> listed;  // when the example's was read
};

// Read off the event loop's thread: a slow or failing disk keeps only the
// body that offers the examples waiting.
Heads readHeads(const fw::FolderItem& example, const std::vector<fw::FolderItem>& listed) {
  const auto heads = std::make_shared<Heads>();
  fw::WaitOffThread([heads, example, listed] {
    heads->example = head(example);
    if (!heads->example) return;
    for (const fw::FolderItem& item : listed) heads->listed.push_back(head(item));
  });
  return *heads;
}

// A path reaches the tool as one line on its terminal, where control bytes
// would edit the line or signal the tool.
bool passableOnALine(const std::string& path) {
  return std::none_of(path.begin(), path.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
  });
}

}  // namespace

void PellmarFormatsWindow::buildLearnerControls() {
  StaticText3 = new fw::StaticText;
  StaticText3->SetText(L::kText_AddFilesToCreateTypeEntry());
  place(StaticText3, 540, 215, 235, 65, LockLeft | LockTop, GroupBox1);

  ListBox3 = new fw::ListBox;
  ListBox3->SetHasHeading(false);
  ListBox3->KeyDown = [this](int key) { return ListBox3_KeyDown(key); };
  place(ListBox3, 540, 290, 235, 110, LockLeft | LockTop, GroupBox1);

  StaticText1 = new fw::StaticText;
  StaticText1->setAlignment(Qt::AlignCenter);
  place(StaticText1, 540, 405, 235, 20, LockLeft | LockTop, GroupBox1);

  StaticText2 = new fw::StaticText;
  StaticText2->setAlignment(Qt::AlignCenter);
  StaticText2->SetText(L::kText_Need10MoreFiles());
  place(StaticText2, 540, 420, 235, 20, LockLeft | LockTop, GroupBox1);

  ProgressBar1 = new fw::ProgressBar;
  ProgressBar1->SetMaximum(static_cast<int>(kExamplesNeeded));
  ProgressBar1->SetValue(0);
  place(ProgressBar1, 540, 445, 235, 20, LockLeft | LockTop, GroupBox1);

  PushButton2 = new fw::PushButton(L::kCaption_ProcessFiles());
  PushButton2->setEnabled(false);
  PushButton2->Action = [this] { PushButton2_Action(); };
  place(PushButton2, 540, 475, 235, 30, LockLeft | LockTop, GroupBox1);

  ExamplesThread.OnRun([this] { offerQueuedExamples(); });
  Shell1.OnDataAvailable([this] { Shell1_DataAvailable(); });
  Shell1.OnCompleted([this] { Shell1_Completed(); });
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
}

void PellmarFormatsWindow::Event_DropObject(const std::vector<std::string>& paths) {
  std::vector<fw::FolderItem> items;
  for (const std::string& path : paths) items.emplace_back(path);
  offerExamples(items);
}

// Handled here, so that no other Open of the program follows.
bool PellmarFormatsWindow::_FileOpen_Action() {
  fw::FileDialogOptions options;
  options.fileTypes = "any";
  // Many examples are needed: the dialog takes them all at once.
  offerExamples(fw::GetOpenFolderItems(options));
  return true;
}

// Queued for the body that offers them; items offered while it runs join
// its queue and its one report.
void PellmarFormatsWindow::offerExamples(const std::vector<fw::FolderItem>& items) {
  if (!addingExamples()) std::fill(std::begin(cond), std::end(cond), false);
  offeredExamples_.insert(offeredExamples_.end(), items.begin(), items.end());
  ExamplesThread.Run();
}

bool PellmarFormatsWindow::addingExamples() const {
  return ExamplesThread.State() != fw::ThreadState::NotRunning;
}

// Offers the queued items in order, up to a folder (refused with its message,
// the rest of the queue dropped), and then reports what was refused.
void PellmarFormatsWindow::offerQueuedExamples() {
  while (!offeredExamples_.empty()) {
    const fw::FolderItem item = offeredExamples_.front();
    offeredExamples_.pop_front();
    if (!offerFolderOrFile(item)) offeredExamples_.clear();
  }
  ReportStatus();
}

// False for a folder, which is refused with its message.
bool PellmarFormatsWindow::offerFolderOrFile(const fw::FolderItem& item) {
  if (item.Directory()) {
    gDialogFunctions::Global_Dialog(L::kText_SalvageFilesNotBundles());
    return false;
  }
  if (item.Exists()) AddFile(item);
  return true;
}

void PellmarFormatsWindow::AddFile(const std::optional<fw::FolderItem>& file) {
  if (FileDropped.size() >= kMostExamples) return;
  if (file && file->Exists()) {
    if (file->Length() < kSmallestExample) return void(cond[TooSmall] = true);
    if (!passableOnALine(file->POSIXPath())) return void(cond[Unreadable] = true);
    // The listed examples share one extension.
    const std::string extension = gVarnholtGlobals1::FS_GetExtension(*file);
    if (!FileDropped.empty() &&
        !tovrin::eqNoCase(gVarnholtGlobals1::FS_GetExtension(FileDropped.front()), extension))
      return void(cond[ExtensionMismatch] = true);
    // Compared with the examples listed when the read began; the list may change meanwhile.
    const std::vector<fw::FolderItem> listed = FileDropped;
    const Heads heads = readHeads(*file, listed);
    if (!heads.example) return void(cond[Unreadable] = true);
    if (std::find(heads.listed.begin(), heads.listed.end(), heads.example) != heads.listed.end())
      return void(cond[Duplicate] = true);
    FileDropped.push_back(*file);
  }
  refreshExamples();
}

void PellmarFormatsWindow::refreshExamples() {
  ListBox3->DeleteAllRows();
  for (const fw::FolderItem& example : FileDropped) ListBox3->AddRow(example.Name());
  const size_t count = FileDropped.size();
  const size_t counted = std::min(count, kExamplesNeeded);
  StaticText1->SetText(L::kCaption_PreparingToProcess88Items(static_cast<int64_t>(count)));
  StaticText2->SetText(L::kText_88MoreFilesNeeded(static_cast<int64_t>(kExamplesNeeded - counted)));
  if (!learning_) {
    ProgressBar1->SetMaximum(static_cast<int>(kExamplesNeeded));
    ProgressBar1->SetValue(static_cast<int>(counted));
  }
  updateProcessButton();
}

void PellmarFormatsWindow::updateProcessButton() {
  PushButton2->setEnabled(FileDropped.size() >= kExamplesNeeded && !learning_);
}

void PellmarFormatsWindow::ReportStatus() {
  ListBox3->setFocus();
  const std::string texts[] = {L::kText_CannotAddExtentionsMismatch(),
                               L::kText_CannotAddDuplicates(), L::kText_CannotAddSmallFiles(),
                               L::kText_CannotAddUnreadableFiles()};
  for (size_t flag = 0; flag < std::size(texts); ++flag)
    if (cond[flag]) gDialogFunctions::Global_Dialog(texts[flag]);
}

bool PellmarFormatsWindow::ListBox3_KeyDown(int key) {
  if (key == 'a' || key == 'A') {
    ListBox3->SelectAll();
  } else if (key == fw::kBackspace) {
    for (int row = ListBox3->ListCount() - 1; row >= 0; --row) {
      if (!ListBox3->Selected(row)) continue;
      FileDropped.erase(FileDropped.begin() + row);
    }
    AddFile(std::nullopt);
  }
  return false;
}

void PellmarFormatsWindow::PushButton2_Action() {
  if (learning_ || FileDropped.size() < kExamplesNeeded) return;
  learning_ = true;
  runExamples_ = FileDropped;  // the run learns from these, whatever the list does meanwhile
  updateProcessButton();
  ProgressBar1->SetMaximum(100);
  ProgressBar1->SetValue(0);
  halvickOutput_ = std::make_unique<state::HalvickOutput>();
  halvickOutput_->OnLine = [](const std::string& line) { LogModule::Application_Log(line); };
  halvickOutput_->OnProgress = [this](int percent) {
    ProgressBar1->SetValue(std::clamp(percent, 0, 100));
  };
  shellExecute();
}

void PellmarFormatsWindow::shellExecute() {
  const std::string tool = gVarnholtGlobals1::FS_FolderItemToEscapedUnixPath(
      gVarnholtGlobals1::FS_GetResourcesFolder().Child("Halvick"));
  if (!Shell1.IsRunning() && !Shell1.Execute(tool)) {
    learning_ = false;
    refreshExamples();
    gDialogFunctions::Global_Dialog(FormatTexts::kText_LearnerNotStarted());
    return;
  }
  std::string input;
  for (const fw::FolderItem& example : runExamples_) input += "-f " + example.POSIXPath() + "\r";
  input += "//\r";
  LogModule::Application_Log(input);
  Shell1.WriteLine(input);
}

void PellmarFormatsWindow::Shell1_DataAvailable() {
  if (halvickOutput_) halvickOutput_->Append(Shell1.ReadAll());
}

void PellmarFormatsWindow::Shell1_Completed() {
  if (!halvickOutput_) return;
  halvickOutput_->Append(Shell1.ReadAll());
  halvickOutput_->Finish();
  const size_t formatsBefore = state::Salvage_CustomTypesName.size();
  addtodb();
  const bool added = state::Salvage_CustomTypesName.size() > formatsBefore;
  const std::optional<int> sizeLimit = state::LearnedSizeLimitMiB(halvickOutput_->report());
  learning_ = false;
  halvickOutput_.reset();
  runExamples_.clear();
  refreshExamples();
  // a format whose files end at a size limit says it
  if (added && sizeLimit)
    StaticText2->SetText(FormatTexts::kText_LearnedSizeLimit(
        gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(*sizeLimit) * 1024 * 1024)));
  SaveData();
}

std::string PellmarFormatsWindow::getnewoutput() {
  const state::HalvickReport& report = halvickOutput_->report();
  const fw::FolderItem& first = runExamples_.front();
  const std::string extension = gVarnholtGlobals1::FS_GetExtension(first);
  std::string why;
  const std::optional<std::string> definition =
      state::LearnedDefinition(state::LearnedExtension(extension), report, why);
  if (!definition) {
    gDialogFunctions::Global_Dialog(state::LearnFailureMessage(report, why));
    return {};
  }
  const std::string name = state::LearnedFormatName(
      plugins::DefaultApplicationName(first.POSIXPath()), extension,
      [this](std::string_view candidate) { return nameTaken(candidate, -1); });
  // The examples have served; those of a run that learned nothing stay for another try.
  FileDropped.clear();
  return std::string(halvicktypes::kEntrySeparator) + name + "\r" + *definition + "\r";
}

void PellmarFormatsWindow::addtodb() {
  const std::string record = getnewoutput();
  if (record.empty()) return;
  const std::string entry = record.substr(halvicktypes::kEntrySeparator.size());
  const size_t lineEnd = entry.find('\r');
  state::Salvage_CustomTypesData.push_back(
      tovrin::ReplaceAllB(entry.substr(lineEnd + 1), "\r\r", "\r"));
  state::Salvage_CustomTypesName.push_back(
      gVarnholtGlobals1::Str_MakeUTF(entry.substr(0, lineEnd)));
}
