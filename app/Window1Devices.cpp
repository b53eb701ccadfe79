// Window1: following the devices. The builder's events show the search in
// the status line and the bar; a completed build readies the window and
// refills the three device lists from one copy of the drive list's values;
// File > Rescan and File > Attach Disk Image.
#include "app/Window1.h"

#include <QTimer>

#include "app/AttachedImages.h"
#include "app/DeviceRowPaint.h"
#include "app/Window1Texts.h"
#include "devices/DriveState.h"
#include "framework/FileDialogs.h"
#include "framework/FolderItem.h"
#include "framework/Shell.h"
#include "platform/BlockDevices.h"
#include "platform/MediaFacts.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "explore/ExploreDevice.h"
#include "explore/PellmarWindow.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/VolumeHelpers.h"

namespace texts = gVarnholtLanguageStrings;
namespace globals = gVarnholtGlobals1;

namespace {

// Whatever ends the refill, the bar stops showing it as busy.
struct EndBusyBar {
  fw::ProgressBar* bar;
  ~EndBusyBar() { bar->SetMaximum(100); }
};

}  // namespace

void Window1::DriveArbiter_BuildDriveList() { gDriveBuildDriveListClass1.Run(); }

void Window1::gDriveBuildDriveListClass1_Start() {
  gDriveBuildDriveListClass1.minsize = 0;
  gDriveBuildDriveListClass1.maxsize = 0;
  status->SetText(texts::kCaption_Searching());
  progress->SetMaximum(0);
}

void Window1::gDriveBuildDriveListClass1_GotQuantity(int32_t count) {
  status->SetText(texts::kCaption_Searching());
  progress->SetMaximum(count);
}

void Window1::gDriveBuildDriveListClass1_GotDevice(int32_t step) {
  status->SetText(texts::kCaption_Searching());
  progress->SetValue(step);
}

void Window1::gDriveBuildDriveListClass1_Complete() { UpdateData(); }

void Window1::UpdateData() {
  for (size_t i = 0; i < 3; ++i) {
    rad[i]->setEnabled(true);
    buttons[i]->Disable(false);
    PopupMenu1[i]->setEnabled(true);
    desc[i]->setEnabled(true);
  }
  status->SetText("");
  progress->SetValue(0);
  progress->SetMaximum(100);
  Setup_Pops();
}

void Window1::Setup_Pops() {
  // A build that completes while a refill runs gets its refill when that one ends.
  if (Thread1.State() != fw::ThreadState::NotRunning) {
    refillRequested_ = true;
    return;
  }
  Thread1.Run();
}

void Window1::Thread1_Run() {
  do {
    refillRequested_ = false;
    refillOnce();
  } while (refillRequested_);
}

void Window1::ExploreOpener_Run() {
  // A press while a window opens adds to the list: the loop takes it too.
  while (!exploreOpenings_.empty()) {
    const std::string name = exploreOpenings_.front();
    exploreOpenings_.erase(exploreOpenings_.begin());
    std::string refusal;
    const std::optional<explore::ExploreDevice> device = explore::ReadExploreDevice(name, refusal);
    // The window is built on the plain event loop: it is no part of this body.
    QTimer::singleShot(0, this, [device, refusal] { explore::PellmarWindow::Open(device, refusal); });
  }
}

void Window1::refillOnce() {
  progress->SetMaximum(0);
  const EndBusyBar endBusy{progress};
  if (!gDriveFunctions::gDrives) return;
  // The queries below ask about the devices again: one listing, one probe each.
  const platform::OneListingOfTheDevices oneListing;
  const platform::OneLookAtTheMedia oneLook;
  // Values, not records: a build may change the list while the queries below yield.
  std::vector<DeviceLists::DriveValues> drives = DeviceLists::Snapshot(*gDriveFunctions::gDrives);
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  DeviceLists::AskVolumeFormats(
      drives, [](const std::string& name) { return globals::FS_GetVolumeFormat(name); },
      [&paths](const std::string& name) {
        const std::vector<platform::BlockDevice> devices = platform::ListBlockDevices(paths);
        const platform::BlockDevice* device = platform::FindIn(devices, name);
        return device && platform::MountedFileSystemHidden(paths, *device, devices);
      });
  volumesLeftOut_ = DeviceLists::WhyVolumesLeftOut(drives);
  fw::Shell mount;
  mount.Execute("mount");
  // Counted first: the lists' notes then say why a list is empty, not that a search runs.
  ++completedRefills_;
  applyLists(DeviceLists::Build(drives, mount.Result()));
}

void Window1::applyLists(const DeviceLists::Lists& lists) {
  for (size_t k = 0; k < lists.size(); ++k) {
    fw::ListBox* list = PopupMenu1[k];
    std::vector<std::string>& names = DriveNames(static_cast<int>(k));
    const int selectedRow = list->ListIndex();
    const std::string selectedName =
        selectedRow >= 0 && selectedRow < static_cast<int>(names.size())
            ? names[static_cast<size_t>(selectedRow)]
            : "";
    // A list that shows the same rows is left as it is: it keeps its
    // selection and scroll position, and is not drawn again.
    bool unchanged = names.size() == lists[k].size();
    for (size_t r = 0; unchanged && r < names.size(); ++r)
      unchanged = names[r] == lists[k][r].bsdName &&
                  list->Cell(static_cast<int>(r), 0) == lists[k][r].text;
    if (unchanged) {
      showWhyEmpty(static_cast<int>(k));
      continue;
    }
    list->DeleteAllRows();
    names.clear();
    for (const DeviceLists::Row& row : lists[k]) {
      list->AddRow(row.text);
      names.push_back(row.bsdName);
    }
    // The selection follows its device, not its row number; a device that
    // has gone leaves no selection.
    const int row = DeviceLists::RowOf(lists[k], selectedName);
    list->SetListIndex(row);
    PushB[k]->setEnabled(row >= 0);
    showWhyEmpty(static_cast<int>(k));
  }
}

void Window1::showWhyEmpty(int index) {
  const std::string why[] = {Window1Texts::kText_NoRecoverDevice(),
                             Window1Texts::kText_NoSalvageDevice(),
                             Window1Texts::kText_NoExploreDevice()};
  fw::StaticText* note = emptyListNotes[static_cast<size_t>(index)];
  const bool empty = PopupMenu1[static_cast<size_t>(index)]->ListCount() == 0;
  // Before the first build has completed the lists are empty for want of a search.
  std::string text = completedRefills_ > 0 ? why[index] : texts::kCaption_Searching() + " ...";
  if (completedRefills_ > 0 && index == 0 && !volumesLeftOut_.empty())
    text += "\r\r" + volumesLeftOut_;
  note->SetText(text);
  note->setVisible(empty);
}

bool Window1::PopupMenu1_CellTextPaint(int index, fw::Graphics& g, int row) {
  if (gDriveFunctions::gDrives)
    DeviceRowPaint::PaintContent(
        DeviceRowPaint::Decide(DriveNames(index), row, *gDriveFunctions::gDrives), g);
  return true;
}

bool Window1::PopupMenu1_CellBackgroundPaint(int index, fw::Graphics& g, int row) {
  if (gDriveFunctions::gDrives)
    DeviceRowPaint::PaintBackground(
        DeviceRowPaint::Decide(DriveNames(index), row, *gDriveFunctions::gDrives), g);
  return false;
}

void Window1::PushB_Action(int index) {
  const std::vector<std::string>& names = DriveNames(index);
  const int row = PopupMenu1[static_cast<size_t>(index)]->ListIndex();
  if (row < 0 || row >= static_cast<int>(names.size())) return;
  const std::string& name = names[static_cast<size_t>(row)];
  if (!gDriveFunctions::gDrives || !gDriveFunctions::gDrives->GetItem(name)) {
    PushB[static_cast<size_t>(index)]->setEnabled(false);
    _FileRescan_Action();
    gDialogFunctions::Global_Dialog(Window1Texts::kText_DeviceGone());
    return;
  }
  // Each press opens a new window; the window owns itself from here on.
  switch (index) {
    case 0:
      PellmarUndeleteWindow::Open(name, texts::kCaption_Undelete());
      break;
    case 1:
      PellmarUndeleteWindow::Open(name, texts::kCaption_Salvage());
      break;
    case 2:
      // Opened off the event loop; a press while one opens waits its turn.
      exploreOpenings_.push_back(name);
      ExploreOpener.Run();
      break;
    default:
      break;
  }
}

bool Window1::_FileRescan_Action() {
  if (globals::gCDBuild) mountEveryDiskOnTheBootCd();
  gDriveFunctions::gDriveOldDeviceCount = -1;
  gDriveFunctions::gDriveOldDriveCount = -1;
  DriveArbiter.SetPeriod(1);
  return true;
}

bool Window1::_FileAttachDiskImage_Action() {
  if (globals::gCDBuild) {
    gDialogFunctions::Global_Dialog(texts::kCaption_NotAvailableOnCD());
    return true;
  }
  fw::FileDialogOptions options;
  options.prompt = texts::kCaption_AttachDiskImage();
  options.fileTypes = "special/any";
  const std::optional<fw::FolderItem> image = fw::GetOpenFolderItem(options);
  if (!image || !image->Exists()) return true;
  const AttachedImages::Outcome outcome = AttachedImages::Attach(*image);
  // The watcher's next tick lists an attached image, also while a message is open.
  if (outcome.attached) gDriveFunctions::gDriveOldDriveCount = 0;
  if (!outcome.message.empty()) gDialogFunctions::Global_Dialog(outcome.message);
  return true;
}
