// What the privileged-execution tests share: the fake sudo, the log file the
// program writes during a test, and a hand that answers modal windows.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/EventLoop.h"

class gAuthenticateWindow;
class gDialogWindow;

namespace privileged_test {

inline const std::string kRight = "s3cr3t-Right";
inline const std::string kWrong = "n0t-Th1s-One";

// A fake sudo first on the PATH of every shell this test program starts (the
// program-wide PATH prefix). Its mode and password are set per test.
class FakeSudo {
 public:
  static FakeSudo& instance();
  void use(const std::string& mode, const std::string& password = kRight);
  // Asks nothing and runs every command but one that runs `program` (a name
  // such as "Mennick"), which sudo's rules refuse.
  void refuseOne(const std::string& program);
  // The answers it read, in order.
  std::vector<std::string> received() const;
  bool prompted() const;
  // A slow one has begun to wait.
  bool waiting() const;

 private:
  FakeSudo();
  ~FakeSudo();  // its folder goes when the test program ends
  std::filesystem::path folder_;
};

// The program's log goes to a file of its own during the test.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  std::string text() const;

 private:
  std::filesystem::path file_;
};

// Answers the modal windows as they open: the password window with the next
// scripted answer (a password typed and OK, or Cancel, or its close box, or
// something the program does meanwhile, which leaves the window open), the
// message box with its default button.
class ModalHand {
 public:
  enum class Action { TypeAndOk, Cancel, CloseBox, Meanwhile };
  struct Answer {
    Action action;
    std::string password;
    std::function<void()> meanwhile = {};  // for Action::Meanwhile
  };
  ModalHand();
  void answerPasswordWindow(Answer answer) { answers_.push_back(std::move(answer)); }

  // A password window that finds no answer left is cancelled, so that a test
  // never waits on it.
  bool cancelWhenOutOfAnswers = true;
  int passwordWindows = 0;            // password windows seen
  std::vector<std::string> messages;  // texts of the message boxes answered
  std::vector<std::string> typed;     // what was typed into password windows

 private:
  void look();
  QTimer poll_;
  std::vector<Answer> answers_;
  size_t next_ = 0;
  QPointer<QWidget> lastPasswordWindow_;
};

bool contains(const std::vector<std::string>& lines, const std::string& part);
// The run's standard values of the tool-path globals, and nothing stored yet.
void resetProgramState();

}  // namespace privileged_test
