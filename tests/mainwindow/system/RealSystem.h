// What the tests on the real system share: a mounted FAT image, system
// programs, and photographs of windows into the build tree.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "platform/BlockDevices.h"

// A FAT image made in a folder of the test's, on a read-only loop device and
// mounted read-only; unmounted and detached again however the test ends,
// with every image the window attached. Needs root.
struct MountedFatImage {
  explicit MountedFatImage(const QString& folder);
  ~MountedFatImage();
  MountedFatImage(const MountedFatImage&) = delete;
  MountedFatImage& operator=(const MountedFatImage&) = delete;

  std::string image, mountPoint, loop;
  bool made = false, mounted = false;
};

// Mounts the FAT volume of the loop device read-only at the folder; false
// when it could not. Needs root.
bool MountFatReadOnly(const std::string& loop, const std::string& mountPoint);

class Window1;

// A main window as the program opens it, shown in front on the screen, with
// an empty drive list that its watcher's first tick fills; null when it
// never showed. The caller deletes it.
Window1* ShowMainWindowInFront();

// The trimmed output of a system program.
std::string RunSystemProgram(const std::string& program, const std::vector<std::string>& arguments);

// Why a test on loop devices cannot run here; empty when it can.
std::string WhyNoLoopDevices();

// Saves what the screen shows of the window as
// <build>/screenshots/mainwindow/<folder>/<name>.png; false when it could not.
bool Photograph(QWidget& window, const QString& folder, const QString& name);

// The device of that program name ("disk12") or kernel name ("loop3") as the
// system lists it now: a drive-list build that yielded keeps a listing of
// the devices from before a test attached its own (OneListingOfTheDevices).
std::optional<platform::BlockDevice> DeviceNow(const std::string& name);
