// The web version check against a server of our own on the loopback, and
// the version comparison.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "tests/support/UrlCatcher.h"
#include "shared/ETPhoneHome.h"
#include "shared/ETPhoneHomeWindow.h"
#include "shared/MenuItems.h"
#include "shared/ProgramState.h"

namespace globals = gVarnholtGlobals1;

namespace {

// Answers each request with the given pieces, a moment apart so that each
// arrives as a read of its own, then closes the connection unless told not to.
class VersionServer {
 public:
  explicit VersionServer(std::vector<std::string> pieces, bool close = true)
      : pieces_(std::move(pieces)), close_(close) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    setenv("TOVRIN_VERSION_SERVER", ("127.0.0.1:" + std::to_string(server_.serverPort())).c_str(),
           1);
  }
  std::string request;
  bool answered = false;
  int connections = 0;

 private:
  void accept() {
    QTcpSocket* peer = server_.nextPendingConnection();
    ++connections;
    QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] {
      request += peer->readAll().toStdString();
      if (request.ends_with("\r\n\r\n")) send(peer, 0);
    });
  }
  void send(QTcpSocket* peer, size_t next) {
    if (next == pieces_.size()) {
      if (close_) peer->disconnectFromHost();
      answered = true;
      return;
    }
    peer->write(pieces_[next].data(), static_cast<qint64>(pieces_[next].size()));
    peer->flush();
    QTimer::singleShot(50, peer, [this, peer, next] { send(peer, next + 1); });
  }

  QTcpServer server_;
  std::vector<std::string> pieces_;
  bool close_;
};

std::string httpReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Lets a reply that must open nothing settle: the server has answered and the
// client has had its turns at the answer.
void settle(const VersionServer& server) {
  ASSERT_TRUE(runEventsUntil([&] { return server.answered; }));
  QTest::qWait(200);
}

}  // namespace

// The exact request, one second after the check was made, at the configured server.
TEST(VersionCheck, SendsTheExactRequest) {
  resetProgramState();
  VersionServer server({httpReply("Current Version: 7.0.1\n")});
  ETPhoneHomeModule::Global_CheckET();
  ASSERT_TRUE(runEventsUntil([&] { return server.request.ends_with("\r\n\r\n"); }));
  const std::string host = "127.0.0.1:" + std::string(getenv("TOVRIN_VERSION_SERVER")).substr(10);
  EXPECT_EQ(server.request, "GET /TovrinVersion.txt HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
  EXPECT_EQ(ETPhoneHomeModule::HostLine({"tovrin.example", 80}), "Host: tovrin.example\r\n");
  EXPECT_EQ(ETPhoneHomeModule::VersionServer().host, "127.0.0.1");
}

TEST(VersionCheck, RepliesThatOpenTheWindowAndRepliesThatDoNot) {
  const std::string body8 = "Current Version: 8.0\r\n";
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    bool close;
    bool opens;
  } cases[] = {
      {"newer, with a length", {httpReply("Current Version: 7.1\r\n")}, false, true},
      {"newer, the marker split over two reads",
       {"HTTP/1.1 200 OK\r\n\r\nCurrent Ver", "sion: 8.0\r\n"},
       true,
       true},
      {"newer, the body split after the header",
       {"HTTP/1.1 200 OK\r\nContent-Length: 22\r\n\r\nCurrent", " Version: 8.0\r\n"},
       false,
       true},
      {"the same version", {httpReply("Current Version: 7.0.1\r\n")}, false, false},
      {"only a third part differs", {httpReply("Current Version: 7.0.2\r\n")}, false, false},
      {"a beta of any version", {httpReply("Current Version: 6.0b2\r\n")}, false, true},
      {"no marker", {httpReply("Not Found\r\n")}, false, false},
      {"the marker twice",
       {httpReply("Current Version: 8.0\r\nCurrent Version: 9.0\r\n")},
       false,
       false},
      {"the marker beyond the size limit", {std::string(70 * 1024, 'x'), body8}, true, false},
      {"a dropped connection", {"HTTP/1.1 200 OK\r\n"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetProgramState();
    VersionServer server(c.pieces, c.close);
    ETPhoneHomeSocket& socket = ETPhoneHomeModule::StartNewCaller();
    socket.Connect();
    if (c.opens) {
      ASSERT_TRUE(runEventsUntil([&] { return visibleWindows<ETPhoneHomeWindow>() == 1; }));
      EXPECT_NE(socket.ETPhoneHome(), nullptr);
    } else {
      settle(server);
      EXPECT_EQ(visibleWindows<ETPhoneHomeWindow>(), 0);
    }
  }
  resetProgramState();
}

// A check opens the window once, also when the server says it again; its
// delayed connect while the first connection stands adds no second one.
TEST(VersionCheck, OneCheckOpensTheWindowOnce) {
  resetProgramState();
  const std::string reply = httpReply("Current Version: 7.5\r\n");
  VersionServer server({reply, reply}, false);
  ETPhoneHomeSocket& socket = ETPhoneHomeModule::StartNewCaller();
  socket.Connect();
  settle(server);
  EXPECT_EQ(visibleWindows<ETPhoneHomeWindow>(), 1);
  ASSERT_NE(socket.Delayed, nullptr);
  ASSERT_TRUE(runEventsUntil([&] { return socket.Delayed->Mode() == fw::TimerMode::Off; }));
  QTest::qWait(100);
  EXPECT_EQ(server.connections, 1);
  EXPECT_EQ(visibleWindows<ETPhoneHomeWindow>(), 1);
  resetProgramState();
}

TEST(VersionCheck, NoNetworkMeansNoAddressAndNoRequest) {
  resetProgramState();
  ETPhoneHomeModule::SetNetworkCheck([] { return false; });
  ETPhoneHomeModule::Global_CheckET();
  ETPhoneHomeSocket* socket = ETPhoneHomeModule::ETPhoneHomeCaller();
  ASSERT_NE(socket, nullptr);
  EXPECT_TRUE(socket->Address.empty());
  EXPECT_EQ(socket->Delayed, nullptr);
  EXPECT_EQ(MenuItems::FileWebCheck()->text(), "Disable Web Check");
}

TEST(VersionCheck, ComparisonOfVersionTexts) {
  const struct {
    const char* build;
    const char* server;
    bool newer;
  } cases[] = {
      {"7.0.1", " 7.1\r\n", true},  {"7.0.1", " 8\r\n", true},      {"7.0.1", "7.0.1", false},
      {"7.0.1", "7.0.1", false},    {"7.0.1", " 7.0.2\r\n", false}, {"7.9", "7.10", false},
      {"7.0.1", " 6.9\r\n", false}, {"2.0b3", "1.0b4", true},       {"7.0.1", " 5.0b1", true},
      {"7.0.1", " 7.0 beta", true}, {"7.0.1", "\r\n7.5", true},     {"7.0b2", "7.0b2", false},
      {"7.0b2", "7.0b1", false},    {"7.0.1", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ETPhoneHomeModule::IsNewerVersion(c.build, c.server), c.newer)
        << c.build << " vs " << c.server;
  EXPECT_EQ(ETPhoneHomeModule::ServerVersionText("x current version: 9"), " 9")
      << "the marker ignores case";
  EXPECT_FALSE(ETPhoneHomeModule::ServerVersionText("Current Version: 1 Current Version: 2"));
}

// The window's box switches checks off and on, writing the choice at once;
// closing the window names the next action in the menu; OK opens the product
// page on the same server and closes the window.
TEST(NewVersionWindow, BoxButtonAndClosing) {
  resetProgramState();
  auto* window = new ETPhoneHomeWindow;
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "New Version");
  for (bool disabled : {true, false, true}) {
    window->CheckBox1->click();
    EXPECT_EQ(globals::gPrefsDisableFutureVersionChecks, disabled);
    EXPECT_EQ(storedChecksDisabled(), disabled);
  }
  EXPECT_EQ(MenuItems::FileWebCheck()->text(), "Web Check")
      << "the menu changes when the window closes";
  window->Close();
  EXPECT_EQ(MenuItems::FileWebCheck()->text(), "Enable Web Check");

  UrlCatcher http("http");
  window = new ETPhoneHomeWindow;
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EQ(http.opened.size(), 1u);
  EXPECT_EQ(http.opened[0], "http://127.0.0.1:1/OSX_Software/Undelete/Data_Recovery/Tovrin");
  EXPECT_FALSE(window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
