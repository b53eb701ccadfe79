/*
 * Runs the web version check. StartNewCaller replaces the shared caller socket. Its constructor
 * finds out whether there is a network, and only with one does it record the server and arm a
 * one-second DelayedConnector, whose firing calls Connect. Once connected, the socket writes the
 * request and feeds each arriving piece to a VersionReply. It judges the text when the reply is
 * complete or when the server closes the connection, and opens the New Version window at most once
 * per socket, only for a newer version.
 */
#include "shared/ETPhoneHome.h"

#include <QCoreApplication>
#include <QNetworkInterface>

#include <cstdlib>

#include "base/Text.h"
#include "shared/ETPhoneHomeWindow.h"
#include "shared/MenuItems.h"
#include "shared/ProgramState.h"
#include "shared/VarnAppGlobals.h"

DelayedConnector::DelayedConnector(ETPhoneHomeSocket& socket) : myparent(&socket) {
  // With a period of 1000 ms in single mode, the timer fires once, one second after the socket is
  // made.
  SetPeriod(1000);
  SetMode(fw::TimerMode::Single);
}

void DelayedConnector::Event_Action() { myparent->Connect(); }

ETPhoneHomeSocket::ETPhoneHomeSocket() : QObject(QCoreApplication::instance()) {
  connect(&socket_, &QTcpSocket::connected, this, [this] { Event_Connected(); });
  connect(&socket_, &QTcpSocket::readyRead, this, [this] { Event_DataAvailable(); });
  connect(&socket_, &QTcpSocket::disconnected, this, [this] { Event_Disconnected(); });
  // Errors (host not found, refused, dropped) are ignored: the check is silent.
  if (!ETPhoneHomeModule::NetworkIsConnected()) return;
  const ETPhoneHomeModule::Server server = ETPhoneHomeModule::VersionServer();
  Address = server.host;
  Port = server.port;
  Delayed = std::make_unique<DelayedConnector>(*this);
}

void ETPhoneHomeSocket::Connect() {
  // A second connect is refused while one is under way or open. The reply is cleared so that bytes
  // left from an earlier attempt are not mixed into the new one.
  if (Address.empty() || socket_.state() != QAbstractSocket::UnconnectedState) return;
  reply_.Clear();
  socket_.connectToHost(QString::fromStdString(Address), Port);
}

ETPhoneHomeWindow* ETPhoneHomeSocket::ETPhoneHome() const { return window_; }

void ETPhoneHomeSocket::ForgetWindow() {
  window_ = nullptr;
  windowOpened_ = false;
}

void ETPhoneHomeSocket::Event_Connected() {
  const ETPhoneHomeModule::Server server{Address, Port};
  // Rebuilds the server from Address and Port so the Host line names the host actually connected
  // to. The empty CR LF ends the header block.
  for (const std::string& line :
       {ETPhoneHomeModule::RequestLine(), ETPhoneHomeModule::HostLine(server), std::string("\r\n")})
    socket_.write(line.data(), static_cast<qint64>(line.size()));
}

void ETPhoneHomeSocket::Event_DataAvailable() {
  const QByteArray piece = socket_.readAll();
  switch (reply_.Append(std::string_view(piece.constData(), static_cast<size_t>(piece.size())))) {
    case ETPhoneHomeModule::VersionReply::State::Collecting:
      return;
    case ETPhoneHomeModule::VersionReply::State::TooLarge:
      // A reply past VersionReply's limit drops the connection without being judged.
      socket_.abort();
      return;
    case ETPhoneHomeModule::VersionReply::State::Complete:
      judge();
      return;
  }
}

void ETPhoneHomeSocket::Event_Disconnected() {
  // A reply without a length is whole when the server closes.
  if (!reply_.Empty()) judge();
}

void ETPhoneHomeSocket::judge() {
  const std::optional<std::string> version = ETPhoneHomeModule::ServerVersionText(reply_.Text());
  // Cleared before anything else, so a disconnect that follows a complete reply finds it empty and
  // does not judge it a second time.
  reply_.Clear();
  if (!version ||
      !ETPhoneHomeModule::IsNewerVersion(VarnAppGlobals::kApplication_Version, *version))
    return;
  // The flag stays set after the window closes; only ForgetWindow lets this socket open another
  // one.
  if (windowOpened_) return;
  windowOpened_ = true;
  window_ = new ETPhoneHomeWindow;
}

namespace ETPhoneHomeModule {

namespace {

// Function-local statics, made on first use, hold the test's network check and the current caller.
std::function<bool()>& networkCheck() {
  static std::function<bool()> check;
  return check;
}

QPointer<ETPhoneHomeSocket>& caller() {
  static QPointer<ETPhoneHomeSocket> socket;
  return socket;
}

}  // namespace

Server VersionServer() {
  Server server{"tovrin.example", 80};
  const char* setting = std::getenv("TOVRIN_VERSION_SERVER");
  if (!setting || !*setting) return server;
  const std::string text = setting;
  // The last colon splits host from port, so "host:8080" gives host "host" and port 8080. A port
  // value outside 1 to 65535 keeps port 80, but the host part is still used.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    server.host = text;
    return server;
  }
  const double port = tovrin::Val(text.substr(colon + 1));
  server.host = text.substr(0, colon);
  if (port >= 1 && port <= 65535) server.port = static_cast<uint16_t>(port);
  return server;
}

std::string HostHeader(const Server& server) {
  // Port 8080 gives "host:8080"; port 80 gives the host alone.
  return server.port == 80 ? server.host : server.host + ":" + std::to_string(server.port);
}

std::string RequestLine() {
  return "GET " + VarnAppGlobals::kApplication_URLforVersion() + " HTTP/1.1\r\n";
}

std::string HostLine(const Server& server) { return "Host: " + HostHeader(server) + "\r\n"; }

std::string ProductPageURL() {
  return "http://" + HostHeader(VersionServer()) + VarnAppGlobals::kApplication_URLforUpgrade();
}

bool NetworkIsConnected() {
  // A check set by a test replaces the scan of the interfaces.
  if (networkCheck()) return networkCheck()();
  for (const QNetworkInterface& device : QNetworkInterface::allInterfaces()) {
    const auto flags = device.flags();
    if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
        !flags.testFlag(QNetworkInterface::IsLoopBack))
      return true;
  }
  return false;
}

void SetNetworkCheck(std::function<bool()> check) { networkCheck() = std::move(check); }

ETPhoneHomeSocket* ETPhoneHomeCaller() { return caller(); }

ETPhoneHomeSocket& StartNewCaller() {
  // The earlier socket is deleted by the event loop, not at once, so it may still finish handling
  // an event it has already received.
  if (caller()) caller()->deleteLater();
  caller() = new ETPhoneHomeSocket;
  return *caller();
}

void Global_CheckET() {
  // The menu item is updated whether or not a check starts.
  if (!gVarnholtGlobals1::gPrefsDisableFutureVersionChecks) StartNewCaller();
  MenuItems::ShowWebCheckState();
}

}  // namespace ETPhoneHomeModule
