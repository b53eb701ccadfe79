// ETPhoneHomeModule: the web version check. Once per start, unless the user
// switched it off, the program asks the maker's web server for the current
// version one second after start-up, and opens the "New Version" window when
// the answer names a newer one. Every failure is silent.
//
// The server is the setting TOVRIN_VERSION_SERVER ("host" or "host:port",
// port 80 by default); without it the host is "tovrin.example", a reserved
// name that never resolves, so no one is contacted.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/Timer.h"
#include "shared/VersionReply.h"

class ETPhoneHomeWindow;
class ETPhoneHomeSocket;

// The one-shot timer that starts a check's connection.
class DelayedConnector : public fw::Timer {
 public:
  explicit DelayedConnector(ETPhoneHomeSocket& socket);
  ETPhoneHomeSocket* myparent;  // not owned: the socket owns this timer

 protected:
  void Event_Action() override;
};

// One check's connection. Owned by the application object (deleted with it at
// the latest).
class ETPhoneHomeSocket : public QObject {
 public:
  // With a network connection: the server's address and port, and a connect
  // one second from now. Without one: nothing, and the check never sends.
  ETPhoneHomeSocket();

  std::string Address;
  uint16_t Port = 0;
  std::unique_ptr<DelayedConnector> Delayed;

  // Starts the connection unless one is under way; nothing without an address.
  void Connect();
  // The "New Version" window this socket opened; once opened it is not opened
  // again by this socket, until ForgetWindow.
  ETPhoneHomeWindow* ETPhoneHome() const;
  bool HasOpenedWindow() const { return windowOpened_; }
  void ForgetWindow();

 private:
  void Event_Connected();
  void Event_DataAvailable();
  void Event_Disconnected();
  void judge();

  QTcpSocket socket_;
  ETPhoneHomeModule::VersionReply reply_;
  QPointer<ETPhoneHomeWindow> window_;
  bool windowOpened_ = false;
};

namespace ETPhoneHomeModule {

struct Server {
  std::string host;
  uint16_t port = 80;
};
Server VersionServer();
// The Host header's value: the host, with ":port" when the port is not 80.
std::string HostHeader(const Server& server);
// The exact request: request line, Host line and an empty line, each ending CR LF.
std::string RequestLine();
std::string HostLine(const Server& server);
// The product page: "http://" + the host + the upgrade path.
std::string ProductPageURL();

// Whether the machine has a network connection (an interface that is up and
// not the loopback). Tests give their own answer.
bool NetworkIsConnected();
void SetNetworkCheck(std::function<bool()> check);

// The socket of the check that runs now; nothing before the first check.
ETPhoneHomeSocket* ETPhoneHomeCaller();
// A new, constructed socket stored as the caller, releasing the earlier one.
ETPhoneHomeSocket& StartNewCaller();

// The start-up step: with checks off, only the menu item says "Enable Web
// Check"; with checks on, a new caller (it connects by itself one second
// later) and the item says "Disable Web Check".
void Global_CheckET();

}  // namespace ETPhoneHomeModule
