// Tovrin: recovers lost files from disks, partitions and disk images.
#include <QMainWindow>

#include "framework/Application.h"

int main(int argc, char** argv) {
  fw::Application application(argc, argv);
  fw::Application::setApplicationName("Tovrin");
  QMainWindow window;
  window.setWindowTitle("Tovrin");
  window.resize(640, 420);
  window.show();
  return fw::Application::exec();
}
