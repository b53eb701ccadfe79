// The program as its main() starts it, watched from inside: when its main
// window shows, when its device lists hold every disk named on the command
// line, then how much of one CPU it takes at rest and whether it draws.
//
//   startup_bench REST_SECONDS DISK...
//
// Times count from the process's own start (as the kernel recorded it).
// Prints
//   main window N s
//   device list N s
//   device list after the main window N s
//   listed at EPOCH              (for the caller's count of process starts)
//   at rest from EPOCH to EPOCH
//   cpu at rest N %
//   repaints at rest N
#include <sys/resource.h>
#include <unistd.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FileTypes.h"
#include "app/MyApp.h"
#include "app/Window1.h"
#include "shared/FileSystemHelpers.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The wall-clock time at which this process started: its start in clock
// ticks after boot (/proc/self/stat, field 22) plus the boot time (/proc/stat).
double processStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  const double ticksAfterBoot = std::atof(field.c_str());
  std::ifstream system("/proc/stat");
  double bootTime = 0;
  for (std::string word; system >> word;)
    if (word == "btime") system >> bootTime;
  return bootTime + ticksAfterBoot / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Counts the paint events of every widget of the program.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  long paints = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: startup_bench REST_SECONDS DISK...\n", stderr);
    return 2;
  }
  const double start = processStart();
  const int restSeconds = std::atoi(argv[1]);
  const std::vector<std::string> disks(argv + 2, argv + argc);
  int qtArgc = 1;
  FileTypes::_Initialize();
  MyApp application(qtArgc, argv);
  // The program's own bundle: its resources, tools and stand-in programs.
  gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" / "Tovrin");
  application.OpenWhenTheLoopRuns();

  PaintCounter counter;
  application.installEventFilter(&counter);
  double windowShown = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    Window1* window = Window1::Current();
    if (!window) return;
    if (!windowShown && window->isVisible()) {
      windowShown = now();
      std::printf("main window %.2f s\n", windowShown - start);
      std::fflush(stdout);
    }
    if (!windowShown) return;
    for (const std::string& disk : disks)
      if (!holds(window->drive1, disk) || !holds(window->drive2, disk)) return;
    watch.stop();
    const double listed = now();
    std::printf("device list %.2f s\ndevice list after the main window %.2f s\nlisted at %.3f\n",
                listed - start, listed - windowShown, listed);
    std::fflush(stdout);
    // Settled: the last build's refill and paints are over before the rest begins.
    QTimer::singleShot(5000, [&] {
      const double restStart = now(), cpuStart = cpuSeconds();
      const long paintsStart = counter.paints;
      QTimer::singleShot(restSeconds * 1000, [&, restStart, cpuStart, paintsStart] {
        const double restEnd = now();
        std::printf("at rest from %.3f to %.3f\n", restStart, restEnd);
        std::printf("cpu at rest %.2f %%\n", 100 * (cpuSeconds() - cpuStart) / (restEnd - restStart));
        std::printf("repaints at rest %ld\n", counter.paints - paintsStart);
        std::fflush(stdout);
        std::_Exit(0);
      });
    });
  });
  watch.start(10);
  return MyApp::exec();
}
