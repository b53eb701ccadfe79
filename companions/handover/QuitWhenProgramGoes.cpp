#include "QuitWhenProgramGoes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "HandOver.h"
#include "base/UniqueFd.h"

namespace handover {

namespace {

// The window closes first: a run in it stops after the file in hand.
void closeAndQuit(QWidget& window) {
  window.close();
  QApplication::quit();
}

void watchFolder(const std::filesystem::path& folder, QWidget& window) {
  auto* watcher = new QFileSystemWatcher(&window);
  // The folder's own removal is told only once nothing holds it open any
  // more; its parent hears of it at once.
  std::filesystem::path own = folder.lexically_normal();
  if (!own.has_filename()) own = own.parent_path();
  watcher->addPaths({QFile::decodeName(own.c_str()), QFile::decodeName(own.parent_path().c_str())});
  QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &window, [folder, &window] {
    if (CheckPrivateFolder(folder)) closeAndQuit(window);
  });
}

// A process descriptor becomes readable when its process ends, however it
// ends. (Called through syscall: this C library's header declares it
// without C linkage.)
void watchOwner(int owner, QWidget& window) {
  // the connection below owns it: it is closed when the watch ends
  const auto process =
      std::make_shared<tovrin::UniqueFd>(static_cast<int>(::syscall(SYS_pidfd_open, owner, 0)));
  if (!process->isOpen()) {
    if (errno == ESRCH)  // gone before we looked
      QTimer::singleShot(0, &window, [&window] { closeAndQuit(window); });
    else
      std::perror("cannot watch the program that started this one");
    return;
  }
  auto* notifier = new QSocketNotifier(process->get(), QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [notifier, process, &window] {
    notifier->setEnabled(false);
    process->reset();
    closeAndQuit(window);
  });
}

}  // namespace

void QuitWhenProgramGoes(const std::filesystem::path& folder, std::optional<int> owner,
                         QWidget& window) {
  watchFolder(folder, window);
  if (owner) watchOwner(*owner, window);
}

}  // namespace handover
