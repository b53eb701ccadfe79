#include "explore/PellmarWindow.h"

#include <QApplication>

#include <utility>

#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageHandOver.h"
#include "formats/SalvageState.h"
#include "framework/Graphics.h"
#include "base/Text.h"
#include "shared/DialogFunctions.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "explore/ExploreTexts.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"
#include "devices/DriveTexts.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;

namespace {

constexpr int kFrontDelay = 3000;
constexpr int kKeyUp = 30, kKeyDown = 31;
constexpr int kCountsPeriodMs = 100;
// The row of a scan's and an import's progress window that counts the found files.
constexpr int kFoundRow = 6;

}  // namespace

PellmarWindow* PellmarWindow::Open(const std::string& bsdName) {
  std::string refusal;
  const std::optional<ExploreDevice> device = ReadExploreDevice(bsdName, refusal);
  return Open(device, refusal);
}

PellmarWindow* PellmarWindow::Open(const std::optional<ExploreDevice>& device,
                                   const std::string& refusal) {
  if (!device) {
    LogModule::Application_Log(refusal);
    gDialogFunctions::Global_Dialog(refusal);
    return nullptr;
  }
  auto* window = new PellmarWindow(*device);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Show();
  return window;
}

PellmarWindow::PellmarWindow(const ExploreDevice& device)
    : device(device),
      SalvageID(Globals::Database_AddSalvage(DescribeForRecord(device.thedevice))),
      archivedDevice_(identify(device)) {
  setWindowTitle(
      fw::ToQString(gVarnholtGlobals1::Str_Hyphenate(L::kCaption_Salvage(), device.driveTitle)));
  setContentSize(kWidth, kHeight);
  setMinimumContentSize(kWidth, kHeight);
  CreateControls();
  RadioButton1[0]->setEnabled(device.freeSpaceScan);
  RadioButton1[1]->setEnabled(device.freeSpaceScan);
  RadioButton1[device.freeSpaceScan ? 0 : 1]->SetValue(true);
  AddMenuHandlers();
  PellmarFunctions::gPrefs_SalvageFilter = PellmarFunctions::kAllCategories;
  updateFoundCount();

  for (gAuthenticatedShell* shell :
       {&gAuthenticatedShell1, &gAuthenticatedShell2, &gAuthenticatedShell3})
    shell->KillWhenDone = true;
  // The Harvest Shell's events go to the salvage, which binds them itself.
  gAuthenticatedShell1.OnGotLine(
      [this](const std::string& line) { scan.gAuthenticatedShell1_GotLine(line); });
  gAuthenticatedShell1.OnDone([this] { scan.gAuthenticatedShell1_Done(); });
  gAuthenticatedShell1.OnRefused(
      [this](const std::string&) { scan.gAuthenticatedShell1_Refused(); });
  gAuthenticatedShell2.OnGotLine(
      [this](const std::string& line) { preview.gAuthenticatedShell2_GotLine(line); });
  gAuthenticatedShell2.OnDone([this] { preview.gAuthenticatedShell2_Done(); });
  gAuthenticatedShell2.OnRefused(
      [this](const std::string&) { preview.gAuthenticatedShell2_Refused(); });
  // A salvage holds the job slot while it runs.
  harvest.windowBusy = [this] { return job_ != Job::None; };
  harvest.onRunningChanged = [this](bool running) {
    if (running)
      BeginJob(Job::Salvage);
    else if (job_ == Job::Salvage)
      EndJob();
  };
  Timer1.OnAction([this] { Timer1_Action(); });
  Timer1.SetPeriod(kFrontDelay);
  Timer1.SetMode(fw::TimerMode::Single);
  countsTimer_.OnAction([this] { showCounts(); });
  countsTimer_.SetPeriod(kCountsPeriodMs);
  SaveThread.OnRun([this] { SaveThread_Run(); });
  OpenThread.OnRun([this] { OpenThread_Run(); });
  SelectionThread.OnRun([this] { SelectionThread_Run(); });
}

PellmarWindow::~PellmarWindow() {
  // The shells outlive the jobs they would call back into.
  for (gAuthenticatedShell* shell : {&gAuthenticatedShell1, &gAuthenticatedShell2}) {
    shell->OnGotLine(nullptr);
    shell->OnDone(nullptr);
    shell->OnRefused(nullptr);
  }
  harvest.onRunningChanged = nullptr;
}

void PellmarWindow::CreateControls() {
  const QFont small = fw::Graphics::fontNamed("SmallSystem", 0);
  QFont bold = small;
  bold.setBold(true);

  GroupBox2 = new fw::GroupBox(L::kCaption_Options());
  GroupBox2->setFont(bold);
  place(GroupBox2, 5, 5, 245, 110);
  PushButton2 = new fw::PushButton(L::kCaption_SupportFileFormats());
  PushButton2->setToolTip(fw::ToQString(L::kText_ButtonFileFormats()));
  PushButton2->Action = [this] { PushButton2_Action(); };
  place(PushButton2, 15, 30, 225, 30, LockLeft | LockTop, GroupBox2);
  RadioButton1[0] = new fw::RadioButton(L::kCaption_FreeSpaceOnly());
  place(RadioButton1[0], 15, 68, 225, 20, LockLeft | LockTop, GroupBox2);
  RadioButton1[1] = new fw::RadioButton(L::kCaption_EntireDeviceAllFiles());
  place(RadioButton1[1], 15, 88, 225, 20, LockLeft | LockTop, GroupBox2);

  GroupBox1 = new fw::GroupBox(L::kCaption_Speed());
  GroupBox1->setFont(bold);
  place(GroupBox1, 5, 120, 245, 65);
  RadioButton2[0] = new fw::RadioButton(L::kCaption_FastScanBlockByBlock());
  RadioButton2[0]->SetValue(true);
  place(RadioButton2[0], 15, 140, 225, 20, LockLeft | LockTop, GroupBox1);
  RadioButton2[1] = new fw::RadioButton(L::kCaption_SlowScanByteByByte());
  place(RadioButton2[1], 15, 160, 225, 20, LockLeft | LockTop, GroupBox1);
  for (fw::RadioButton* radio :
       {RadioButton1[0], RadioButton1[1], RadioButton2[0], RadioButton2[1]})
    radio->setFont(small);

  StaticText2 = new fw::StaticText;
  // 14 points of a layout drawn at 72 dots per inch: 14 pixels here.
  QFont instructions = small;
  instructions.setPixelSize(14);
  StaticText2->setFont(instructions);
  StaticText2->SetText(L::kText_SalvageInstructions());
  place(StaticText2, 260, 12, 530, 138, LockLeft | LockTop | LockRight);

  PushButton4 = new fw::PushButton(L::kCaption_ImportPriorScan());
  PushButton4->setToolTip(fw::ToQString(L::kText_ButtonImportScan()));
  PushButton4->Action = [this] { PushButton4_Action(); };
  place(PushButton4, 260, 155, 170, 30);
  PushButton3 = new fw::PushButton(L::kCaption_StartNewScan());
  PushButton3->setToolTip(fw::ToQString(L::kText_ButtonStartScan()));
  PushButton3->Action = [this] { PushButton3_Action(); };
  PushButton3->SetDefault(true);
  setDefaultButton(PushButton3);
  place(PushButton3, 442, 155, 170, 30, LockLeft | LockTop | LockRight);
  // Enabled while rows are selected.
  PushButton1 = new fw::PushButton(L::kCaption_SalvageSelectedFiles());
  PushButton1->setToolTip(fw::ToQString(L::kText_ButtonSalvageSelected()));
  PushButton1->Action = [this] { PushButton1_Action(); };
  PushButton1->setEnabled(false);
  place(PushButton1, 620, 155, 170, 30, LockTop | LockRight);
  for (fw::PushButton* button : {PushButton2, PushButton4, PushButton3, PushButton1})
    button->setFont(small);

  ListBox1->setFont(small);
  results.Configure();
  // A file row can be clicked once its group is open: the preview's scanner
  // starts then, to wait at its prompt for the click.
  ListBox1->ExpandRow = [this](int row) {
    results.ExpandRow(row);
    preview.Ready();
  };
  ListBox1->MouseDown = [this](int x, int y) { return ListBox1_MouseDown(x, y); };
  ListBox1->Change = [this] { ListBox1_Change(); };
  place(ListBox1, 0, 195, 800, 275, LockLeft | LockTop | LockRight | LockBottom);

  StaticText1 = new fw::StaticText;
  StaticText1->setFont(small);
  place(StaticText1, 0, 475, 800, 20, LockLeft | LockRight | LockBottom);
}

void PellmarWindow::AddMenuHandlers() {
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
  AddMenuHandler("FileSave", [this] { return _FileSave_Action(); });
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
}

void PellmarWindow::Event_Open() {
  PellmarFunctions::Salvage_PrelaunchVarnApps();
  scan.Ready();
  PellmarFunctions::gPrefs_SalvageFilter = PellmarFunctions::kAllCategories;
  // The mounts were read as the device was read for this window.
  if (const gVarnholtGlobals1::MaybeItem volume =
          gVarnholtGlobals1::FS_FindKeptVolume(device.thedevice))
    setWindowTitle(
        fw::ToQString(gVarnholtGlobals1::Str_Hyphenate(L::kCaption_Salvage(), volume->Name())));
  Globals::Database_AddChronology(L::kCaption_Salvage(), L::kCaption_WindowOpened(), "");
  Globals::Menu_SetWindows();
}

bool PellmarWindow::Event_CancelClose() {
  // What a copy that the quit stopped kept is said now: in the question
  // about the results, or on its own before the window goes.
  const std::string stoppedCopy = harvest.TakeQuitNote();
  // A quit that a stop signal asked asks nothing.
  if (gVarnholtGlobals1::gQuitFromSignal) return false;
  // The save an earlier question asked for closes the window once it has finished.
  if (closeAfterSave_) return true;
  if (!unsavedResults_ && job_ != Job::Scan) {
    if (!stoppedCopy.empty()) gDialogFunctions::Global_Dialog(stoppedCopy);
    return false;
  }
  const std::string question =
      (stoppedCopy.empty() ? "" : stoppedCopy + "\r\r") +
      (job_ == Job::Scan ? ExploreTexts::kText_CloseDuringScan()
                         : ExploreTexts::kText_CloseWithUnsavedResults());
  // A program that must end (its sign-in was given up) offers no Cancel.
  const int answer =
      gVarnholtGlobals1::gDoQuit
          ? (gDialogFunctions::Global_Dialog(question, L::kCaption_Save(),
                                             ExploreTexts::kCaption_DontSave())
                 ? 1
                 : 3)
          : gDialogFunctions::Global_Dialog(question, L::kCaption_Save(), L::kCaption_Cancel(),
                                            ExploreTexts::kCaption_DontSave());
  if (answer == 3) return false;  // Don't Save
  if (answer == 2) return true;   // Cancel
  scan.Abandon();                 // the files found so far are saved
  closeAfterSave_ = true;
  SaveResults();
  return true;  // the save closes the window when it has finished
}

bool PellmarWindow::CloseForQuit(std::function<void()> goOnQuitting) {
  goOnQuitting_ = std::move(goOnQuitting);
  if (close()) return true;
  // Unless a save carries the quit on, or has it carried on already.
  if (!closeAfterSave_) goOnQuitting_ = nullptr;
  return false;
}

void PellmarWindow::StopCopyForQuit() {
  // Files still being gathered for a copy are never handed to it.
  SelectionThread.Kill();
  harvest.StopForQuit();
}

void PellmarWindow::keepOpenAfterSave() {
  closeAfterSave_ = false;
  goOnQuitting_ = nullptr;
}

void PellmarWindow::Event_Close() {
  // The jobs end without a word: their tools, their timers, their progress windows.
  scan.Abandon();
  preview.Abandon();
  harvest.Abandon();
  CloseProgress();
  if (formatsWindow_) formatsWindow_->Close();
  PellmarFunctions::Salvage_RemovePreview();
  Timer1.SetMode(fw::TimerMode::Off);
  countsTimer_.SetMode(fw::TimerMode::Off);
  // Each body ends its own work in scope guards as it unwinds.
  for (fw::Thread* thread : {&OpenThread, &SaveThread, &SelectionThread}) thread->Kill();
  gAuthenticatedShell1.KillYourself("Scan Shell");
  gAuthenticatedShell2.KillYourself("Preview Shell");
  gAuthenticatedShell3.KillYourself("Harvest Shell");
  CloseProgress();  // a guard may not have closed it before its thread ended
  Globals::Database_AddChronology(L::kCaption_Salvage(), L::kCaption_WindowClosed(), "");
}

bool PellmarWindow::BeginJob(Job job) {
  if (job_ != Job::None) {
    LogModule::Application_Log("Salvage: another job is running; the new one was not started");
    return false;
  }
  job_ = job;
  updateJobControls();
  return true;
}

void PellmarWindow::EndJob() {
  // The counts as the job left them.
  ShowFoundCount();
  job_ = Job::None;
  updateJobControls();
}

void PellmarWindow::updateJobControls() {
  // Departs from the old behaviour of leaving these enabled: one job at a time.
  const bool idle = job_ == Job::None;
  PushButton3->setEnabled(idle);
  PushButton4->setEnabled(idle);
  PushButton1->setEnabled(idle && ListBox1->SelCount() > 0);
}

void PellmarWindow::CloseProgress() {
  if (!pProgress) return;
  pProgress->Close();
  pProgress.release()->deleteLater();
}

ProgressWindow& PellmarWindow::OpenProgress(const std::string& title, uint64_t total) {
  CloseProgress();
  pProgress = std::make_unique<ProgressWindow>(
      title, true, total, L::kCaption_BadBlocks(), L::kCaption_Found());
  return *pProgress;
}

void PellmarWindow::SetExecuting(bool running) {
  // The scan holds the job slot while it runs; Executing() kept it from starting otherwise.
  if (running)
    BeginJob(Job::Scan);
  else if (job_ == Job::Scan)
    EndJob();
}

void PellmarWindow::MakeSalvageDefault() {
  PushButton3->SetDefault(false);
  PushButton1->SetDefault(true);
  setDefaultButton(PushButton1);
}

void PellmarWindow::updateFoundCount() {
  const std::string count = gVarnholtGlobals1::Str_Num(static_cast<double>(store.size()), ",#");
  StaticText1->SetText(tovrin::ReplaceAll(L::kText_FilesFound(), "0", count));
  // The progress window of the job that finds them says the same, at the same moment.
  ProgressWindow* finding =
      job_ == Job::Scan ? pProgress.get() : job_ == Job::Import ? importProgress_.data() : nullptr;
  if (finding) finding->pane().ShowRowText(kFoundRow, count);
}

void PellmarWindow::ShowFoundCount() {
  if (countsTimer_.Mode() == fw::TimerMode::Off) return;
  countsTimer_.SetMode(fw::TimerMode::Off);
  showCounts();
}

bool PellmarWindow::Process_ValidType(const std::string& type) const {
  return PellmarFunctions::Salvage_FormatEnabled(type);
}

AddOutcome PellmarWindow::Process_FoundFile(const FoundFile& file) {
  if (!Process_ValidType(file.type)) return AddOutcome::FilteredOut;
  const FoundFileStore::AddResult added = store.Add(file);
  if (added.duplicate) return AddOutcome::Duplicate;
  if (job_ == Job::Scan) unsavedResults_ = true;
  Globals::Database_AddSalvageResult(SalvageID, store.TypeAt(added.index),
                                     static_cast<double>(file.start),
                                     static_cast<double>(file.length), file.source,
                                     L::kCaption_Found());
  // A scan or an import adds thousands a second: a file after the others
  // shows in the counts at the next refresh; a new group's row, and the
  // Index cells of the files it moved up, show at once.
  const bool last = added.index + 1 == store.size();
  if ((job_ == Job::Scan || store.InBulk()) && last && !added.newGroup) {
    showCountsSoon();
    return AddOutcome::Added;
  }
  updateFoundCount();
  results.FileAdded(added);
  return AddOutcome::Added;
}

void PellmarWindow::showCountsSoon() {
  if (countsTimer_.Mode() == fw::TimerMode::Off) countsTimer_.SetMode(fw::TimerMode::Single);
}

void PellmarWindow::showCounts() {
  updateFoundCount();
  results.ShowGroupCounts();
}

std::optional<FoundFile> PellmarWindow::FoundFileAt(size_t index) const {
  if (index >= store.size()) return std::nullopt;
  return store.FileAt(index);
}

void PellmarWindow::Cleanup_Reset() {
  store.Reset();
  CloseProgress();
  results.Clear();
  unsavedResults_ = false;
  // Nothing of the earlier scans counts for the next one.
  scan.StoreEmptied();
}

bool PellmarWindow::ListBox1_MouseDown(int, int) {
  const int position = ListBox1->ScrollPosition();
  ListBox1->SetScrollPosition(999999);
  ListBox1->SetScrollPosition(position);
  return false;
}

void PellmarWindow::ListBox1_Change() {
  updateJobControls();
  // One file row alone is previewed; a group or range row, or several rows, are not.
  if (ListBox1->SelCount() != 1) return;
  if (const std::optional<size_t> index = results.FileIndexOfRow(ListBox1->ListIndex()))
    preview.Preview(*index);
}

void PellmarWindow::PushButton3_Action() {
  scan.PushButton3_Action(
      RadioButton1[0]->Value() ? ExploreScan::Mode::FreeSpace : ExploreScan::Mode::EntireDevice,
      RadioButton2[1]->Value());
}

bool PellmarWindow::Event_KeyDown(int key) {
  const int selected = ListBox1->ListIndex();
  if (key == kKeyUp && selected > 0)
    ListBox1->SetListIndex(selected - 1);
  else if (key == kKeyDown && selected < 0 && ListBox1->ListCount() > 0)
    ListBox1->SetListIndex(0);
  else if (key == kKeyDown && selected >= 0 && selected < ListBox1->ListCount() - 1)
    ListBox1->SetListIndex(selected + 1);
  return false;
}

bool PellmarWindow::_EditSelectAll_Action() {
  ListBox1->SelectAll();
  return false;
}

bool PellmarWindow::_FileSave_Action() {
  SaveResults();
  return false;
}

bool PellmarWindow::_FileOpen_Action() {
  OpenFile();
  return false;
}

bool PellmarWindow::_FileClose_Action() {
  Close();
  return false;
}

void PellmarWindow::PushButton2_Action() {
  if (gVarnholtGlobals1::gCDBuild) {
    gDialogFunctions::Global_Dialog(L::kCaption_NotAvailableOnCD());
    return;
  }
  // Set up before it shows, then modal over this window: the built-in list
  // from the scanner, the custom list from its file, drops and the category bar.
  PellmarFormatsWindow formats;
  formatsWindow_ = &formats;
  formats.Constructor();
  formats.ShowModal();
}

void PellmarWindow::PushButton4_Action() { OpenFile(); }

void PellmarWindow::Timer1_Action() {
  // The program comes to the front; what this window owns stays in front of
  // it, and so does a question open meanwhile (a quit's, a save's): one put
  // behind this window would wait for an answer no one can give.
  raise();
  activateWindow();
  std::vector<QWidget*> front = ownedWindows();
  if (QWidget* question = QApplication::activeModalWidget()) front.push_back(question);
  for (QWidget* window : front) {
    window->raise();
    window->activateWindow();
  }
}

std::vector<QWidget*> PellmarWindow::ownedWindows() const {
  std::vector<QWidget*> windows;
  for (QWidget* window : std::initializer_list<QWidget*>{
           pProgress.get(), harvest.pProgress, importProgress_.data(), formatsWindow_.data()})
    if (window && window->isVisible()) windows.push_back(window);
  return windows;
}

std::string PellmarWindow::progressTitle(const std::string& job) const {
  return gVarnholtGlobals1::Str_Hyphenate(job, gDriveFunctions::DeviceWords(device.thedevice));
}

}  // namespace explore
