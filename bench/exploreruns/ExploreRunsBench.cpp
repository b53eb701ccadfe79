// The explore window's scan of a device with many finds, and the save and the
// import of its results, each timed beside what it is measured against in
// the same run:
//   explore-scan  the window's entire-device scan, through the real sudo and
//                 the Scan Shell, from "Start a new scan" until every find is
//                 in the store and the scanner's "Finished" was taken (the
//                 window's fixed pause before its completion notice aside),
//                 over the scanner run alone as the window runs it: the same
//                 answers to its prompts, through sudo, its lines on a
//                 terminal that `script` reads. A terminal carries each line
//                 at a cost of its own, so the scanner alone is timed writing
//                 to a pipe as well, and that ratio is printed beside it;
//   save-results  the save of those results to an archive, over that scan
//                 (a rescan);
//   open-results  the import of the archive, in seconds.
// Each is measured `rounds` times, alternating, and the medians are taken.
//
//   explore_runs_bench KERNEL_NAME FOLDER [ROUNDS]     (as root; KERNEL_NAME: "loop3")
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/DriveState.h"
#include "formats/SalvageState.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "explore/ExploreOptionLines.h"
#include "explore/PellmarWindow.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"
#include "toolruns/ToolCommands.h"
#include "toolruns/ToolLines.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

bool runEventsUntil(const std::function<bool()>& done, double limitSeconds = 600) {
  const Clock::time_point began = Clock::now();
  while (!done()) {
    if (seconds(began) > limitSeconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `text` as one word for the shell.
std::string quoted(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The scanner alone, its answers read from `answers`: on a terminal with the
// window's command line (sudo, nice), or straight to a pipe; its found-file
// lines counted.
double scannerAlone(const std::filesystem::path& answers, bool onTerminal, size_t& finds) {
  const std::string input = " < " + quoted(answers.string());
  const std::string command =
      (onTerminal ? "script -qec " + quoted(toolruns::ScannerCommand(false) + input) +
                        " /dev/null < /dev/null"
                  : quoted(ShellModule::gCLIPath + "Mennick") + input) +
      " | grep -c ,filefound,";
  const Clock::time_point began = Clock::now();
  FILE* pipe = ::popen(command.c_str(), "r");
  char count[32] = {};
  if (!pipe || !std::fgets(count, sizeof count, pipe)) return -1;
  ::pclose(pipe);
  finds = std::strtoull(count, nullptr, 10);
  return seconds(began);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: explore_runs_bench KERNEL_NAME FOLDER [ROUNDS]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const std::filesystem::path folder = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                       "Tovrin");
  gVarnholtGlobals1::gCDBuild = false;
  Globals::Application_SetCLIPaths();
  gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);

  const auto device = platform::FindByKernelName(platform::SystemPaths{}, argv[1]);
  if (!device) {
    std::fprintf(stderr, "explore_runs_bench: no device %s\n", argv[1]);
    return 1;
  }
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
  auto record = std::make_shared<gTypeValueClass>(device->bsdName);
  record->SetProperty("Size", std::to_string(device->sizeBytes));
  record->SetProperty("Preferred Block Size", "512");
  record->SetProperty("Drive Title", "Bench Disk");
  gDriveFunctions::gDrives->AddItem(record);
  std::string refusal;
  const std::optional<explore::ExploreDevice> explored =
      explore::ReadExploreDevice(device->bsdName, refusal);
  const platform::ToolDevice node =
      explored ? explore::ExploreToolDevice(*explored) : platform::ToolDevice{};
  if (!explored || !node.usable()) {
    std::fprintf(stderr, "explore_runs_bench: %s%s\n", refusal.c_str(), node.refusal.c_str());
    return 1;
  }
  const std::string optionLine = explore::WholeDeviceOptionLine(
      explore::ExploreLineParts::Current(*explored), 0, explored->devsize,
      std::string(PellmarFunctions::kAllCategories));

  const std::filesystem::path answers = folder / "answers.txt";
  std::ofstream(answers) << optionLine << "\n" << toolruns::SourceLine(node.path) << "\nq\n";

  fw::DialogSeam seam;
  std::vector<double> onPipe, alone, scans, saves, opens;
  size_t finds = 0, stored = 0;
  for (int round = 0; round < rounds; ++round) {
    onPipe.push_back(scannerAlone(answers, false, finds));
    alone.push_back(scannerAlone(answers, true, finds));

    // The window is never shown: its opening would start the companions.
    auto window = std::make_unique<explore::PellmarWindow>(*explored);
    window->RadioButton1[1]->SetValue(true);  // the entire device
    bool finished = false;
    window->gAuthenticatedShell1.OnGotLine([&](const std::string& line) {
      window->scan.gAuthenticatedShell1_GotLine(line);
      if (toolruns::ClassifyToolLine(line) == toolruns::ToolLineKind::Finished) finished = true;
    });
    seam.Queue(fw::DialogKind::Message, "Cancel");  // the offer to save
    Clock::time_point began = Clock::now();
    window->PushButton3_Action();
    if (!runEventsUntil([&] { return finished && window->store.size() >= finds; })) {
      std::fprintf(stderr, "explore_runs_bench: the scan did not finish\n");
      return 1;
    }
    scans.push_back(seconds(began));
    runEventsUntil([&] { return !window->scan.Running(); });
    stored = window->store.size();

    const std::filesystem::path archive = folder / "results.dat";
    seam.Queue(fw::DialogKind::SaveAs, archive.string());
    began = Clock::now();
    window->SaveResults();
    runEventsUntil([&] { return window->RunningJob() == explore::PellmarWindow::Job::None; });
    saves.push_back(seconds(began));

    seam.Queue(fw::DialogKind::OpenFile, archive.string());
    seam.Queue(fw::DialogKind::Message, "OK");  // the import's summary
    began = Clock::now();
    window->OpenFile();
    runEventsUntil([&] { return window->RunningJob() == explore::PellmarWindow::Job::None; });
    opens.push_back(seconds(began));
    if (window->store.size() != stored) {
      std::fprintf(stderr, "explore_runs_bench: the import held %zu of %zu files\n",
                   window->store.size(), stored);
      return 1;
    }
    seam.Queue(fw::DialogKind::Message, "Don't Save");
    window->Close();
    window.reset();
    std::filesystem::remove(archive);
  }
  std::printf(
      "explore scan: %zu finds, %zu stored; the scanner alone %.2f s through sudo on a terminal, "
      "%.2f s on a pipe; the window %.2f s\n",
      finds, stored, median(alone), median(onPipe), median(scans));
  std::printf("save: %.2f s, open: %.2f s\n", median(saves), median(opens));
  std::printf("explore-scan ratio %.2f\n", median(scans) / median(alone));
  std::printf("(over the scanner writing to a pipe: %.2f)\n", median(scans) / median(onPipe));
  std::printf("save-results ratio %.2f\n", median(saves) / median(scans));
  return 0;
}
