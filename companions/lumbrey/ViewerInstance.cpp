#include "ViewerInstance.h"

#include <QFile>
#include <QLocalSocket>

#include <cstdio>

#include "HandOver.h"
#include "QuitWhenProgramGoes.h"

namespace lumbrey {

namespace {

constexpr int kConnectMilliseconds = 2000;

}  // namespace

ViewerInstance::ViewerInstance(std::filesystem::path folder, std::optional<int> owner)
    : folder_(std::move(folder)),
      owner_(owner),
      socketPath_(QFile::decodeName((folder_ / handover::kPreviewerSocket).c_str())) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* caller = server_.nextPendingConnection()) {
      caller->disconnectFromServer();
      caller->deleteLater();
    }
    ShowHandOver();
  });
}

bool ViewerInstance::Start() {
  QLocalSocket running;
  running.connectToServer(socketPath_);
  if (running.waitForConnected(kConnectMilliseconds)) {
    running.write(handover::kShowWord.data(), static_cast<qint64>(handover::kShowWord.size()));
    running.waitForBytesWritten(kConnectMilliseconds);
    running.disconnectFromServer();
    return false;
  }
  // Watched before the socket appears: whoever sees the socket may remove the folder.
  handover::QuitWhenProgramGoes(folder_, owner_, window_);
  QLocalServer::removeServer(socketPath_);  // a socket left by an instance that crashed
  if (!server_.listen(socketPath_))
    std::fprintf(stderr, "Lumbrey: a second launch cannot reach this one: %s\n",
                 qPrintable(server_.errorString()));
  ShowHandOver();
  return true;
}

void ViewerInstance::ShowHandOver() {
  std::error_code error;
  const std::optional<handover::Item> item = handover::ReadItem(folder_, error);
  if (error == std::errc::no_such_file_or_directory) return;  // no work yet
  if (!item) {
    window_.ShowProblem("The file to show could not be taken over: " +
                        QString::fromLocal8Bit(error.message()) + ".");
  } else {
    window_.ShowFile(Summarise(QByteArray::fromStdString(item->path)),
                     QString::fromStdString(item->shownName));
  }
  window_.show();
  window_.raise();
  window_.activateWindow();
}

}  // namespace lumbrey
