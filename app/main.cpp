// Tovrin: recovers lost files from disks, partitions and disk images.
#include "app/FileTypes.h"
#include "app/MyApp.h"

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  MyApp application(argc, argv);
  application.OpenWhenTheLoopRuns();
  return MyApp::exec();
}
