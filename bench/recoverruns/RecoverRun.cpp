// The Recover run of the quick-recovery window over one device, as the user
// starts it: the window's own privileged shell, sudo, the block-map tool and
// the scanner. The window's shell signs in as the window opens, and Start is
// pressed once the sign-in is over, as a user's press comes after the window
// has shown.
// Prints the seconds from Start to the moment the window knows the scanner
// has finished (its completion then waits its fixed half second before it
// speaks), and the files the run wrote.
//
//   recover_run_bench DEVICE_NODE OUTPUT_FOLDER     (as root; DEVICE_NODE "/dev/loop3")
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "framework/Application.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"

namespace fs = std::filesystem;

namespace {

// The drive record the device list would hold for the device; its name.
std::string addDriveRecord(const std::string& node) {
  const auto device = platform::FindByKernelName(platform::SystemPaths{}, fs::path(node).filename().string());
  if (!device) return "";
  auto record = std::make_shared<gDriveTypeValueClass>(device->bsdName);
  record->SetProperty("Size", std::to_string(device->sizeBytes));
  record->SetProperty("Preferred Block Size", "512");
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  gDriveFunctions::gDrives->AddItem(record);
  return device->bsdName;
}

// Runs the event loop until `done` holds, checking every millisecond.
void runUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  loop.exec();
}

size_t filesBelow(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: recover_run_bench DEVICE_NODE OUTPUT_FOLDER\n");
    return 2;
  }
  fw::Application application(argc, argv);
  gVarnholtGlobals1::SetExecutableFile(fs::path(TOVRIN_BENCH_BUNDLE_DIR) / "MacOS" / "Tovrin");
  gVarnholtGlobals1::gCDBuild = false;
  Globals::Application_SetCLIPaths();
  gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
  quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};

  const std::string device = addDriveRecord(argv[1]);
  if (device.empty()) {
    std::fprintf(stderr, "recover_run_bench: %s is no block device here\n", argv[1]);
    return 1;
  }
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::SelectFolder, std::string(argv[2]));
  PellmarUndeleteWindow window(device, gVarnholtLanguageStrings::kCaption_Undelete());
  window.Show();
  // Signed in, and the sign-in's last command (sudo forgetting its ticket) over.
  const gAuthenticatedShell& shell = window.gAuthenticatedShell1;
  runUntil([&] { return (shell.SignedInIdle() && shell.Tools().empty()) || !shell.IsRunning(); });

  const auto began = std::chrono::steady_clock::now();
  window.PushButton1_Action();
  runUntil([&] {
    return !window.myprogress || window.Timer_CompletedScanning.Mode() != fw::TimerMode::Off;
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const bool finished = window.Timer_CompletedScanning.Mode() != fw::TimerMode::Off;
  // The completion's message and the folder's opening go to the seam.
  runUntil([&] { return !window.isVisible() || !window.myprogress; });
  for (const auto& asked : seam.asked)
    if (asked.kind == fw::DialogKind::Message) std::fprintf(stderr, "%s\n", asked.text.c_str());
  if (!finished) {
    std::fprintf(stderr, "recover_run_bench: the run did not finish\n");
    return 1;
  }
  std::printf("%.3f %zu\n", seconds, filesBelow(argv[2]));
  return 0;
}
