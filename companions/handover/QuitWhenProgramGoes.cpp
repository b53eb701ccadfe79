#include "QuitWhenFolderGoes.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QWidget>

#include "HandOver.h"

namespace handover {

void QuitWhenFolderGoes(const std::filesystem::path& folder, QWidget& window) {
  auto* watcher = new QFileSystemWatcher(&window);
  // The folder's own removal is told only once nothing holds it open any
  // more; its parent hears of it at once.
  std::filesystem::path own = folder.lexically_normal();
  if (!own.has_filename()) own = own.parent_path();
  watcher->addPaths({QFile::decodeName(own.c_str()), QFile::decodeName(own.parent_path().c_str())});
  QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &window, [folder, &window] {
    if (CheckPrivateFolder(folder) && !window.isVisible()) QApplication::quit();
  });
}

}  // namespace handover
