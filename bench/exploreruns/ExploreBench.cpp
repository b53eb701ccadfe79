#include "ExploreBench.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "devices/DriveState.h"
#include "platform/BlockDevices.h"
#include "explore/ExploreJobHost.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/ProgramState.h"
#include "toolruns/ToolLines.h"

namespace explore_bench {

double SecondsSince(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

bool RunEventsUntil(const std::function<bool()>& done, double limitSeconds) {
  const Clock::time_point began = Clock::now();
  // The loop sleeps until an event comes, as the program's own loop does (a
  // loop that polled would take the processor from the tools it is timed
  // beside); the timer wakes it each millisecond for what changes without an
  // event (a file that appears).
  QTimer wake;
  wake.start(1);
  while (!done()) {
    if (SecondsSince(began) > limitSeconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::optional<explore::ExploreDevice> SetUpExploreDevice(const std::string& kernelName) {
  gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                       "Tovrin");
  gVarnholtGlobals1::gCDBuild = false;
  Globals::Application_SetCLIPaths();
  gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);

  const auto device = platform::FindByKernelName(platform::SystemPaths{}, kernelName);
  if (!device) {
    std::fprintf(stderr, "explore bench: no device %s\n", kernelName.c_str());
    return std::nullopt;
  }
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  auto record = std::make_shared<gTypeValueClass>(device->bsdName);
  record->SetProperty("Size", std::to_string(device->sizeBytes));
  record->SetProperty("Preferred Block Size", "512");
  record->SetProperty("Drive Title", "Bench Disk");
  gDriveFunctions::gDrives->AddItem(record);
  std::string refusal;
  std::optional<explore::ExploreDevice> explored =
      explore::ReadExploreDevice(device->bsdName, refusal);
  const platform::ToolDevice node =
      explored ? explore::ExploreToolDevice(*explored) : platform::ToolDevice{};
  if (!explored || !node.usable()) {
    std::fprintf(stderr, "explore bench: %s%s\n", refusal.c_str(), node.refusal.c_str());
    return std::nullopt;
  }
  return explored;
}

std::unique_ptr<explore::PellmarWindow> OpenForEntireDeviceScan(
    const explore::ExploreDevice& device, fw::DialogSeam& seam, bool& finished) {
  auto window = std::make_unique<explore::PellmarWindow>(device);
  window->RadioButton1[1]->SetValue(true);  // the entire device
  finished = false;
  explore::PellmarWindow* scanning = window.get();
  window->gAuthenticatedShell1.OnGotLine([scanning, &finished](const std::string& line) {
    scanning->scan.gAuthenticatedShell1_GotLine(line);
    if (toolruns::ClassifyToolLine(line) == toolruns::ToolLineKind::Finished) finished = true;
  });
  seam.Queue(fw::DialogKind::Message, "Cancel");  // the offer to save
  window->scan.Ready();
  RunEventsUntil([] { return false; }, 1.0);
  return window;
}

}  // namespace explore_bench
