/*
 * Test helpers for the privileged-execution tests. FakeSudo keeps one temporary folder holding a
 * copy of the fake sudo script and puts it first on the shell PATH. Each test writes its mode and
 * password into that folder, then reads back the files the script leaves there. CapturedLog points
 * the program's log global at a temporary file. ModalHand answers modal windows from a timer.
 */
#include "Support.h"

#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

#include "framework/ShellEnvironment.h"
#include "privileged/AuthenticateWindow.h"
#include "shared/DialogWindow.h"
#include "shared/ProgramState.h"
#include "tests/support/WholeFile.h"

namespace privileged_test {

namespace {

// The stream opens in truncating mode, so any earlier text is replaced.
void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// mkdtemp rewrites the trailing XXXXXX of the buffer in place and creates the folder, which is why
// the name is returned only after the call.
std::filesystem::path newTemporaryFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "tovrin-privileged-XXXXXX").string();
  if (!mkdtemp(name.data())) throw std::runtime_error("no temporary folder");
  return name;
}

}  // namespace

FakeSudo::FakeSudo() : folder_(newTemporaryFolder()) {
  std::filesystem::copy_file(
      std::filesystem::path(TOVRIN_SOURCE_DIR) / "tests/privileged/fake-sudo.sh", folder_ / "sudo");
  fw::ShellEnvironment::prependPath(folder_.string());
}

// The error_code overload keeps the destructor from throwing, even when the folder is already
// gone.
FakeSudo::~FakeSudo() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// A function-local static is built on first use and destroyed at program exit, so all tests share
// one folder.
FakeSudo& FakeSudo::instance() {
  static FakeSudo fake;
  return fake;
}

// Removing the result files forgets what an earlier test left behind; a missing file is not an
// error here.
void FakeSudo::use(const std::string& mode, const std::string& password) {
  writeFile(folder_ / "mode", mode);
  writeFile(folder_ / "password", password);
  std::filesystem::remove(folder_ / "received");
  std::filesystem::remove(folder_ / "prompted");
  std::filesystem::remove(folder_ / "waiting");
}

// use() also resets the password to kRight.
void FakeSudo::refuseOne(const std::string& program) {
  use("refuseone");
  writeFile(folder_ / "refused", program);
}

std::vector<std::string> FakeSudo::received() const {
  std::vector<std::string> answers;
  std::istringstream lines(ReadWholeFile(folder_ / "received"));
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  return answers;
}

bool FakeSudo::prompted() const { return std::filesystem::exists(folder_ / "prompted"); }

bool FakeSudo::waiting() const { return std::filesystem::exists(folder_ / "waiting"); }

// Only the name is needed, so the descriptor mkstemp opened is closed at once.
CapturedLog::CapturedLog() {
  std::string name = (std::filesystem::temp_directory_path() / "tovrin-log-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd >= 0) close(fd);
  file_ = name;
  gVarnholtGlobals1::logfilestream = file_;
}

// The global is cleared before the file is removed, so the program no longer points its log there.
CapturedLog::~CapturedLog() {
  gVarnholtGlobals1::logfilestream.clear();
  std::filesystem::remove(file_);
}

std::string CapturedLog::text() const { return ReadWholeFile(file_); }

// A 10 ms timer answers windows from inside whatever event loop the modal window runs.
ModalHand::ModalHand() {
  QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
  poll_.start(10);
}

void ModalHand::look() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  if (auto* message = dynamic_cast<gDialogWindow*>(modal)) {
    messages.push_back(message->StaticText1->Text());
    message->PushButton3[1]->click();
    return;
  }
  auto* window = dynamic_cast<gAuthenticateWindow*>(modal);
  if (!window) return;
  // QPointer becomes null when a window is destroyed, so a new window is counted even at a reused
  // address.
  if (lastPasswordWindow_ != window) {
    lastPasswordWindow_ = window;
    ++passwordWindows;
  }
  // While OK is disabled the window is not ready, so no answer is used and the next poll tries
  // again.
  if (!window->pb[1]->isEnabled()) return;
  if (next_ >= answers_.size()) {
    if (cancelWhenOutOfAnswers) window->pb[0]->click();
    return;
  }
  // next_ advances before acting, so a Meanwhile answer runs once and the next poll gives the
  // following answer.
  const Answer& answer = answers_[next_++];
  switch (answer.action) {
    case Action::TypeAndOk:
      typed.push_back(answer.password);
      QTest::keyClicks(window->efield[1], QString::fromStdString(answer.password));
      window->pb[1]->click();
      break;
    case Action::Cancel:
      window->pb[0]->click();
      break;
    case Action::CloseBox:
      window->close();
      break;
    case Action::Meanwhile:
      answer.meanwhile();
      break;
  }
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

void resetProgramState() {
  using namespace gVarnholtGlobals1;
  gSudo = "sudo -p Password: ";
  gSudoKill = ";sudo -k";
  gCDBuild = false;
  gDoQuit = false;
  gRootPass = std::string(kNoPasswordMarker);
}

}  // namespace privileged_test
