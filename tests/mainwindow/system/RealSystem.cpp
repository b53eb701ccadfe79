/*
 * Sets up what the tests on the real system need: a main window shown active in front, block
 * devices as listed now, system programs run with trimmed output, and a FAT image loop-mounted
 * read-only. MountedFatImage's constructor makes the image, attaches it read-only, then mounts it,
 * each step only if the one before succeeded. Its destructor undoes them in reverse, after
 * detaching the window's attached images.
 */
#include "tests/mainwindow/system/RealSystem.h"

#include <unistd.h>

#include <QDir>
#include <QScreen>
#include <QTest>

#include "app/AttachedImages.h"
#include "app/Window1.h"
#include "base/Text.h"
#include "platform/FileReading.h"
#include "platform/ProcessRunner.h"
#include "shared/ProgramState.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/support/FakeSystem.h"

Window1* ShowMainWindowInFront() {
  PrepareForTheMainWindow();
  gVarnholtGlobals1::gApplication_IsFront = true;
  auto* window = new Window1;
  window->Show();
  window->activateWindow();
  // In front, as the user has it: a menu item chosen goes to the window in front.
  if (QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window)) return window;
  // A window that never became both exposed and active is deleted here, so the caller only ever
  // owns a shown window.
  delete window;
  return nullptr;
}

std::optional<platform::BlockDevice> DeviceNow(const std::string& name) {
  for (platform::BlockDevice& device :
       platform::ReadBlockDevices(platform::SystemPaths::FromEnvironment()))
    if (device.bsdName == name || device.kernelName == name) return std::move(device);
  return std::nullopt;
}

std::string RunSystemProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
  // Trimming drops the newline, so "losetup --show" yields just the device path.
  return tovrin::Trim(platform::RunProgram(*platform::FindSystemProgram(program), arguments).output);
}

std::string WhyNoLoopDevices() {
  if (geteuid() != 0)
    return "loop devices and mounting need root; run the tests as root to cover them";
  if (!platform::PathExists("/dev/loop-control") || !platform::FindSystemProgram("losetup"))
    return "no loop devices on this system (/dev/loop-control or losetup missing)";
  // wc -l counts one line per program found, so "2\n" means both exist.
  if (RunBash("command -v mkfs.vfat mcopy | wc -l") != "2\n")
    return "dosfstools and mtools are needed";
  return "";
}

MountedFatImage::MountedFatImage(const QString& folder)
    : image((folder + "/photos.img").toStdString()) {
  mountPoint = (folder + "/mounted").toStdString();
  QDir().mkpath(QString::fromStdString(mountPoint));
  // The trailing "&& echo made" sets made only when the script exits with success.
  made =
      RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh' fat16 '" +
              image + "' && echo made") == "made\n";
  if (!made) return;
  // -r attaches read-only, -f takes the first free device, and --show prints its name; empty
  // output means it failed, and no mount is tried.
  loop = RunSystemProgram("losetup", {"-r", "-f", "--show", image});
  if (loop.empty()) return;
  mounted = MountFatReadOnly(loop, mountPoint);
}

bool MountFatReadOnly(const std::string& loop, const std::string& mountPoint) {
  // The kernel's FAT driver where there is one, else FAT through FUSE, named
  // after the loop device so that the mount table shows which disk it is.
  return platform::RunProgram(*platform::FindSystemProgram("mount"),
                              {"-o", "ro", "-t", "vfat", loop, mountPoint})
                 .exitCode == 0 ||
         RunBash("fusefat -o ro,fsname='" + loop + "' '" + loop + "' '" + mountPoint +
                 "' >/dev/null 2>&1 && echo ok") == "ok\n";
}

MountedFatImage::~MountedFatImage() {
  AttachedImages::DetachAll();
  // The loop device is freed only after the unmount, since the mount still uses it.
  if (mounted) RunSystemProgram("umount", {mountPoint});
  if (!loop.empty()) RunSystemProgram("losetup", {"-d", loop});
}

bool Photograph(QWidget& window, const QString& folder, const QString& name) {
  const QString path = QString(TOVRIN_BINARY_DIR) + "/screenshots/mainwindow/" + folder;
  QDir().mkpath(path);
  QTest::qWait(50);  // the latest paints reach the screen
  return window.screen()->grabWindow(window.winId()).save(path + "/" + name + ".png");
}
