// The explore window's scan of a device with many finds, and the save and the
// import of its results, each timed beside what it is measured against in
// the same run:
//   explore-scan  the window's entire-device scan, through the real sudo and
//                 the Scan Shell (signed in as the window's opening signs it
//                 in), from "Start a new scan" until every find is
//                 in the store and the scanner's "Finished" was taken (the
//                 window's fixed pause before its completion notice aside),
//                 over the scanner run alone as the window runs it: the same
//                 answers to its prompts, through sudo, its lines on a
//                 terminal that `script` reads. A terminal carries each line
//                 at a cost of its own, so the scanner alone is timed writing
//                 to a pipe as well, and that ratio is printed beside it. The
//                 program's own processor time during its scan is printed
//                 too: on a loaded machine it is what competes with the
//                 scanner;
//   save-results  the save of those results to an archive, over that scan
//                 (a rescan);
//   open-results  the import of the archive, in seconds.
// Each is measured `rounds` times, alternating, and the medians are taken.
//
//   explore_runs_bench KERNEL_NAME FOLDER [ROUNDS]     (as root; KERNEL_NAME: "loop3")
#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ExploreBench.h"
#include "formats/SalvageState.h"
#include "framework/DialogSeam.h"
#include "explore/ExploreOptionLines.h"
#include "explore/PellmarWindow.h"
#include "shared/ShellModule.h"
#include "toolruns/ToolCommands.h"
#include "toolruns/ToolLines.h"

namespace {

using explore_bench::Clock;
using explore_bench::Median;
using explore_bench::RunEventsUntil;
using explore_bench::SecondsSince;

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
  return SecondsSince(began);
}

// The processor time of this process, all its threads, in seconds.
double ownProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
  const std::optional<explore::ExploreDevice> explored = explore_bench::SetUpExploreDevice(argv[1]);
  if (!explored) return 1;
  const std::string optionLine = explore::WholeDeviceOptionLine(
      explore::ExploreLineParts::Current(*explored), 0, explored->devsize,
      std::string(PellmarFunctions::kAllCategories));

  const std::filesystem::path answers = folder / "answers.txt";
  std::ofstream(answers) << optionLine << "\n" << toolruns::SourceLine(explore::ExploreToolDevice(*explored).path) << "\nq\n";

  fw::DialogSeam seam;
  std::vector<double> onPipe, alone, scans, scanProcessor, saves, opens;
  size_t finds = 0, stored = 0;
  for (int round = 0; round < rounds; ++round) {
    onPipe.push_back(scannerAlone(answers, false, finds));
    alone.push_back(scannerAlone(answers, true, finds));

    bool finished = false;
    auto window = explore_bench::OpenForEntireDeviceScan(*explored, seam, finished);
    Clock::time_point began = Clock::now();
    const double processorBefore = ownProcessorSeconds();
    window->PushButton3_Action();
    if (!RunEventsUntil([&] { return finished && window->store.size() >= finds; })) {
      std::fprintf(stderr, "explore_runs_bench: the scan did not finish\n");
      return 1;
    }
    scans.push_back(SecondsSince(began));
    scanProcessor.push_back(ownProcessorSeconds() - processorBefore);
    RunEventsUntil([&] { return !window->scan.Running(); });
    stored = window->store.size();

    const std::filesystem::path archive = folder / "results.dat";
    seam.Queue(fw::DialogKind::SaveAs, archive.string());
    began = Clock::now();
    window->SaveResults();
    RunEventsUntil([&] { return window->RunningJob() == explore::PellmarWindow::Job::None; });
    saves.push_back(SecondsSince(began));

    seam.Queue(fw::DialogKind::OpenFile, archive.string());
    seam.Queue(fw::DialogKind::Message, "OK");  // the import's summary
    began = Clock::now();
    window->OpenFile();
    RunEventsUntil([&] { return window->RunningJob() == explore::PellmarWindow::Job::None; });
    opens.push_back(SecondsSince(began));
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
      "%.2f s on a pipe; the window %.2f s, of which its own processor time %.2f s\n",
      finds, stored, Median(alone), Median(onPipe), Median(scans), Median(scanProcessor));
  std::printf("save: %.2f s, open: %.2f s\n", Median(saves), Median(opens));
  std::printf("explore-scan ratio %.2f\n", Median(scans) / Median(alone));
  std::printf("(over the scanner writing to a pipe: %.2f)\n", Median(scans) / Median(onPipe));
  std::printf("save-results ratio %.2f\n", Median(saves) / Median(scans));
  return 0;
}
