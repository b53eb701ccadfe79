// Tovrin: recovers lost files from disks, partitions and disk images.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tovrin");
  QMainWindow window;
  window.setWindowTitle("Tovrin");
  window.resize(640, 420);
  window.show();
  return QApplication::exec();
}
