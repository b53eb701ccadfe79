// The program at rest: its main window open, the device lists filled, and
// nothing happening. For 30 s it may take at most 0.5 % of one processor
// (every thread's time, from the kernel's count), start no process (the
// device watcher keeps ticking every 3 s) and draw nothing on the screen.
// The rest is taken on a device page after a mode was chosen, then on the
// mode page the window opens on.
//
// The program reads a made-up machine (a sysfs tree, udev records and a
// mount table in a folder of the test's): disks that other tests attach and
// detach meanwhile would give the program real work to do. The machine holds
// sixteen disk images besides its disks, as a user's machine can.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/SystemPaths.h"
#include "tests/endtoend/EndToEndFixture.h"
#include "tests/endtoend/ProcessStarts.h"
#include "tests/endtoend/Processes.h"
#include "tests/endtoend/VirtualDesktop.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

using namespace endtoend;
using namespace std::chrono_literals;

namespace {

constexpr double kMostOfOneProcessor = 0.005;
constexpr auto kDevicePageRest = 10s;
constexpr auto kModePageRest = 20s;
constexpr VirtualDesktop::Area kWholeWindow = {0, 0, 900, 645 + kMenuBar};
constexpr Place kPrevButton = {500, 520 + kMenuBar + 15};
// The buttons across the foot of the pages: Start on the mode page, Prev and
// the mode's button on a device page. The modes' texts above them change when
// the first search for devices ends, and are no turn of the page.
constexpr VirtualDesktop::Area kPageButtons = {370, 520 + kMenuBar, 510, 30};
constexpr int kSalvage = 1;

// The processor time the process has taken, all its threads together.
double ProcessorSeconds(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the name (which may hold blanks) start with the state,
  // field 3; utime and stime are fields 14 and 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The standard machine and sixteen read-only disk images, each a FAT
// volume in a partition of its own.
void BuildMachineWithImages(FakeSystem& machine) {
  FakeSystem::BuildStandardMachine(machine);
  for (unsigned i = 0; i < 16; ++i) {
    const std::string loop = "loop" + std::to_string(i + 2);
    const std::string minor = std::to_string(i + 2);
    machine.addDisk(loop, 20 + i, "7:" + minor, 65536, false, true);
    machine.write("sys/block/" + loop + "/loop/backing_file",
                  "/home/user/Images/card" + std::to_string(i) + ".img\n");
    machine.addUdev("7:" + minor, {"ID_PART_TABLE_TYPE=dos"});
    machine.addPartition(loop, loop + "p1", 1, "259:" + std::to_string(10 + i), 2048, 63488);
    machine.addUdev("259:" + std::to_string(10 + i),
                    {"ID_FS_TYPE=vfat", "ID_FS_VERSION=FAT16",
                     "ID_FS_LABEL=CARD" + std::to_string(i), "ID_PART_ENTRY_SCHEME=dos",
                     "ID_PART_ENTRY_TYPE=0x6", "ID_PART_ENTRY_NUMBER=1"});
  }
}

class AtRest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "the kernel reports process starts to root only; run the tests as root";
    BuildMachineWithImages(machine_);
    desktop_ = std::make_unique<VirtualDesktop>(
        folder_.path().string(),
        std::string(TOVRIN_BINARY_DIR) + "/tests/endtoend/screenshots/AtRest");
    if (!desktop_->failure().empty()) GTEST_SKIP() << desktop_->failure();
  }

  void TearDown() override {
    if (program_ > 0) {
      if (HasFailure()) desktop_->screenshot("at-the-failure");
      Stop(program_);
    }
    if (HasFailure())
      std::cerr << "The program's output:\n" << ReadWholeFile(log()) << "\n";
  }

  std::string log() const { return folder_.path().string() + "/program.log"; }

  // The program as root, on the made-up machine; its main window.
  std::string startProgram() {
    const std::string home = folder_.path().string();
    const platform::SystemPaths system = machine_.paths();
    program_ = Spawn({{std::string(TOVRIN_BUNDLE_DIR) + "/MacOS/Tovrin"},
                      {"HOME=" + home, "USER=root", "LOGNAME=root", "SHELL=/bin/bash",
                       "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
                       "LANG=C.UTF-8", "DISPLAY=" + desktop_->display(),
                       "XAUTHORITY=" + desktop_->cookieFile(), "XDG_RUNTIME_DIR=" + home,
                       "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                       "QT_QPA_PLATFORM=xcb", "TOVRIN_SYSFS_ROOT=" + system.sysfsRoot,
                       "TOVRIN_DEV_ROOT=" + system.devRoot, "TOVRIN_MOUNTINFO=" + system.mountInfo,
                       "TOVRIN_UDEV_DB=" + system.udevData},
                      log(),
                      home,
                      std::nullopt});
    if (program_ < 0) return "";
    // The splash window shows under the same title for a while: the main
    // window is the one of its size.
    std::string main;
    waitFor(
        [&] {
          const std::string first = desktop_->waitForWindow(kMainWindow, 1s);
          for (const std::string& window :
               {first, desktop_->waitForWindow(kMainWindow, 1s, first)})
            if (!window.empty() && desktop_->height(window) == kWholeWindow.height) main = window;
          return !main.empty();
        },
        60s);
    return main;
  }

  // Presses at `place` until the window's pages turn, then waits for the
  // window to settle; false when either did not happen.
  bool turnPage(const std::string& main, Place place) {
    desktop_->focus(main);
    const auto press = [&] { desktop_->click(main, place.x, place.y); };
    const bool turned =
        waitFor([&] { return desktop_->changesAfter(main, kPageButtons, press, 2s); }, 60s);
    // Settled: the first search and the lists' refill have ended, and the
    // window has held still for longer than a tick of the watcher.
    return turned && waitFor([&] { return !desktop_->changesAfter(main, kWholeWindow, [] {}, 4s); },
                             60s);
  }

  // Leaves the program alone for `length`: the processor time it took meanwhile,
  // the processes it started and whether its window changed on the screen.
  void expectRest(const std::string& main, std::chrono::seconds length, const std::string& state) {
    SCOPED_TRACE(state);
    desktop_->screenshot(state);
    const ProcessStarts starts(program_);
    if (!starts.failure().empty()) GTEST_SKIP() << starts.failure();
    const double before = ProcessorSeconds(program_);
    // Looked at until the end, whatever changed meanwhile.
    bool drew = false;
    for (const auto end = std::chrono::steady_clock::now() + length;
         std::chrono::steady_clock::now() < end;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (desktop_->changesAfter(main, kWholeWindow, [] {}, left)) {
        drew = true;
        desktop_->screenshot(state + "-drawn");
      }
    }
    const double taken = ProcessorSeconds(program_) - before;
    const double share = taken / static_cast<double>(length.count());
    std::cout << state << ": " << taken << " s of processor time in " << length.count()
              << " s (" << share * 100 << " % of one processor), " << starts.count()
              << " processes started\n";
    EXPECT_LE(share, kMostOfOneProcessor)
        << taken << " s of processor time in " << length.count() << " s";
    EXPECT_EQ(starts.count(), 0) << "processes started at rest";
    EXPECT_EQ(starts.lost(), 0) << "the kernel lost reports of forks: a start may be among them";
    EXPECT_FALSE(drew) << "the window changed on the screen at rest";
  }

  FakeSystem machine_;
  ScratchFolder folder_{"tovrin-at-rest"};
  std::unique_ptr<VirtualDesktop> desktop_;
  pid_t program_ = -1;
};

TEST_F(AtRest, TheMainWindowTakesNoProcessorStartsNoProcessAndDrawsNothing) {
  const std::string main = startProgram();
  ASSERT_FALSE(main.empty()) << "the main window did not open";
  // A device page shows once the first search for devices has ended and filled the lists.
  ASSERT_TRUE(turnPage(main, kModeRadio[kSalvage])) << "the Salvage page did not open";
  expectRest(main, kDevicePageRest, "device-page");
  ASSERT_TRUE(turnPage(main, kPrevButton)) << "Prev did not turn back to the modes";
  expectRest(main, kModePageRest, "mode-page");
}

}  // namespace
