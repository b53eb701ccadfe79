// Tovrin: recovers lost files from disks, partitions and disk images.
#include <cstdio>
#include <cstdlib>

#include "app/FileTypes.h"
#include "app/MyApp.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt aborts with its own message when no display can be reached; say what is
// needed instead. A platform chosen by name is Qt's to check.
bool displayAvailable() {
  return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!displayAvailable()) {
    std::fputs("Tovrin needs a desktop session (or QT_QPA_PLATFORM=offscreen) to run.\n", stderr);
    return 1;
  }
  FileTypes::_Initialize();
  MyApp application(argc, argv);
  application.OpenWhenTheLoopRuns();
  return MyApp::exec();
}
