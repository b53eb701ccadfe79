/*
 * Runs Corvatch as one windowed instance per hand-over folder. RunWindowMode checks the folder,
 * then either passes the launch to an instance already listening on the folder's socket and exits,
 * or becomes that instance. The instance listens on the socket, and each message it receives makes
 * it read the path from the hand-over again and rename that folder in its one RenameWindow. The
 * first path is taken the same way at start. The window owns the server, and a stop signal closes
 * the window and ends the application.
 */
#include "WindowMode.h"

#include "HandOver.h"
#include "QuitWhenProgramGoes.h"
#include "RenameWindow.h"
#include "framework/StopSignals.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace corvatch {
namespace {

constexpr int kConnectWaitMs = 2000;

// A stop signal closes the window (which stops the run after the file in
// hand) and ends the program.
void closeOnSignals(RenameWindow& window) {
  fw::OnStopSignals(window, [&window] {
    window.close();
    QApplication::quit();
  });
}

QString socketName(const std::filesystem::path& handoverFolder) {
  return QString::fromStdString(InstanceSocket(handoverFolder).string());
}

}  // namespace

std::filesystem::path InstanceSocket(const std::filesystem::path& handoverFolder) {
  return handoverFolder / "Corvatch.socket";
}

void TakeHandOver(const std::filesystem::path& handoverFolder, RenameWindow& window) {
  std::error_code error;
  const std::optional<std::string> path = handover::ReadPath(handoverFolder, error);
  // A missing hand-over file means there is nothing to rename and shows nothing; any other read
  // error is shown in the window.
  if (!path) {
    if (error != std::errc::no_such_file_or_directory)
      window.ShowProblem("The folder to rename could not be read from the hand-over: " +
                         QString::fromStdString(error.message()) + ".");
    return;
  }
  struct stat status {};
  // lstat does not follow a link, so a link to a folder is refused here as well as when the run
  // opens the folder.
  if (lstat(path->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    window.ShowProblem("\"" + QString::fromStdString(*path) +
                       "\" is not a folder. Corvatch renames the recovered files in a folder.");
    return;
  }
  window.Rename(*path);
}

bool NotifyRunningInstance(const std::filesystem::path& handoverFolder) {
  QLocalSocket socket;
  socket.connectToServer(socketName(handoverFolder));
  // No server within kConnectWaitMs means no instance is running, so this process becomes it.
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  // The receiver discards the message; only its arrival matters, since the path travels through
  // the hand-over folder.
  socket.write("hand-over\n");
  socket.waitForBytesWritten(kConnectWaitMs);
  socket.disconnectFromServer();
  return true;
}

bool ListenForLaunches(const std::filesystem::path& handoverFolder, RenameWindow& window) {
  auto* server = new QLocalServer(&window);
  // UserAccessOption limits connections to the same user.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // Without this removal, listen would fail on the leftover socket.
  QLocalServer::removeServer(socketName(handoverFolder));  // left by an instance that was killed
  if (!server->listen(socketName(handoverFolder))) return false;
  QObject::connect(
      server, &QLocalServer::newConnection, &window, [server, handoverFolder, &window] {
        // Takes every pending connection, since one newConnection signal may stand for several.
        while (QLocalSocket* launch = server->nextPendingConnection()) {
          QObject::connect(launch, &QLocalSocket::disconnected, launch, &QObject::deleteLater);
          QObject::connect(launch, &QLocalSocket::readyRead, &window,
                           [launch, handoverFolder, &window] {
                             // The bytes are dropped, and each readyRead counts as one hand-over.
                             // A folder that arrives during a run waits in the window.
                             launch->readAll();
                             TakeHandOver(handoverFolder, window);
                           });
        }
      });
  return true;
}

int RunWindowMode(int argc, char** argv) {
  const std::optional<std::filesystem::path> folder = handover::FolderFromArguments(argc, argv);
  if (!folder) {
    std::fprintf(
        stderr,
        "Usage: Corvatch --rename FOLDER, or Corvatch --handover FOLDER as Tovrin starts it\n");
    return 2;
  }
  if (const std::error_code error = handover::CheckPrivateFolder(*folder)) {
    std::fprintf(stderr, "Corvatch: %s: %s\n", folder->c_str(), error.message().c_str());
    return 1;
  }
  QApplication application(argc, argv);
  // QApplication is created before the socket is used. A true result means the running instance
  // takes the hand-over, and this process ends.
  if (NotifyRunningInstance(*folder)) return 0;
  RenameWindow window;
  // Watched before the socket appears: whoever sees the socket may remove the folder.
  handover::QuitWhenProgramGoes(*folder, handover::OwnerFromArguments(argc, argv), window);
  if (!ListenForLaunches(*folder, window)) {
    std::fprintf(stderr, "Corvatch: cannot listen on %s\n", InstanceSocket(*folder).c_str());
    return 1;
  }
  closeOnSignals(window);
  // Takes the path that this launch itself was started with.
  TakeHandOver(*folder, window);
  return application.exec();
}

}  // namespace corvatch
