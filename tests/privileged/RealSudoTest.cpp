// The administrator shell against the real sudo. Run as root (as CI does), the
// test makes a throwaway account with a password and the right to run `true`
// and `id` as root, runs the RealSudoAccount cases of this program as that
// account, and removes the account again.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Support.h"
#include "framework/InteractiveShell.h"
#include "tests/support/Processes.h"
#include "tests/support/WholeFile.h"
#include "tests/support/ThrowawayAccount.h"
#include "privileged/AdminRefusal.h"
#include "shared/LanguageStrings.h"
#include "privileged/AuthenticatedShell.h"
#include "shared/ProgramState.h"

using namespace privileged_test;

namespace {

constexpr const char* kInnerPassword = "TOVRIN_REAL_SUDO_PASSWORD";

// The processes whose command line holds `marker`.
std::vector<pid_t> processesNaming(const std::string& marker) {
  std::vector<pid_t> found;
  for (const pid_t pid : AllProcesses())
    if (ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline").find(marker) !=
        std::string::npos)
      found.push_back(pid);
  return found;
}

// Inside the account: a shell that runs `id -u` through sudo.
class RealSudoAccount : public testing::Test {
 protected:
  void SetUp() override {
    const char* password = getenv(kInnerPassword);
    if (!password)
      GTEST_SKIP() << "runs as a throwaway account, started by RealSudo.AsAThrowawayAccount";
    password_ = password;
    resetProgramState();
    shell.KillWhenDone = true;
    shell.OnGotLine([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    if (password_.empty()) return;  // skipped
    for (const auto& line : lines)
      EXPECT_EQ(line.find(password_), std::string::npos) << "a line shows the password";
    EXPECT_EQ(log.text().find(password_), std::string::npos) << "the log shows the password";
    EXPECT_FALSE(contains(lines, "command not found"));
    shell.KillYourself("Test");
  }
  void runUntilAllDone() {
    shell.Initialise();
    ASSERT_TRUE(runEventsUntil([&] { return contains(lines, "ALLDONE") || !shell.IsRunning(); }));
  }

  std::string password_;
  CapturedLog log;
  ModalHand hand;
  gAuthenticatedShell shell;
  std::vector<std::string> lines;
};

}  // namespace

TEST(RealSudo, AsAThrowawayAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway account";
  if (!std::filesystem::exists("/usr/bin/sudo")) GTEST_SKIP() << "sudo is not installed";
  if (!std::filesystem::exists("/usr/sbin/useradd")) GTEST_SKIP() << "useradd is not installed";
  ThrowawayAccount account("tovrin" + std::to_string(getpid()), {"/usr/bin/true", "/usr/bin/id"});
  ASSERT_EQ(account.failure(), "");
  for (const char* testCase : {"RightPasswordRunsTheQueuedCommands", "WrongPasswordOpensTheWindow",
                               "ACommandTheRulesRefuseEndsThatCommandOnly"}) {
    const ThrowawayAccount::Run result =
        account.runThisTestProgram(std::string("RealSudoAccount.") + testCase, kInnerPassword);
    EXPECT_EQ(result.status, 0) << testCase << "\n" << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << testCase << "\n"
                                                                            << result.output;
  }
}

// A shell closed while sudo starts its command leaves none of sudo's
// processes behind. (Where sudo runs the command on a terminal of its own, it
// hangs for ever, one process spinning, if its terminal hangs up while it sets
// that one up: the rounds close the shell at different moments of that.)
TEST(RealSudo, AShellClosedWhileSudoStartsLeavesNoSudoBehind) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for whom sudo asks no password";
  if (!std::filesystem::exists("/usr/bin/sudo")) GTEST_SKIP() << "sudo is not installed";
  const std::string marker = "tovrin-closed-shell-" + std::to_string(getpid());
  for (int round = 0; round < 48; ++round) {
    fw::InteractiveShell shell;
    std::string output;
    shell.OnDataAvailable([&] { output += shell.ReadAll(); });
    ASSERT_TRUE(shell.Execute("bash"));
    shell.WriteLine("echo re''ady");
    ASSERT_TRUE(runEventsUntil([&] { return output.find("ready") != std::string::npos; }));
    shell.WriteLine("sudo -p Password: /usr/bin/true " + marker);
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 16 * 2));
    shell.Close();
  }
  std::vector<pid_t> left;
  runEventsUntil([&] { return (left = processesNaming(marker)).empty(); }, 3000);
  for (const pid_t pid : left) kill(pid, SIGKILL);
  EXPECT_TRUE(left.empty()) << left.size() << " of sudo's processes were left running";
}

TEST_F(RealSudoAccount, RightPasswordRunsTheQueuedCommands) {
  gVarnholtGlobals1::gRootPass = password_;
  shell.commandslist = {"sudo -p Password: id -u"};
  runUntilAllDone();
  EXPECT_TRUE(contains(lines, "ALLDONE"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0"), lines.end());  // root's user id
  EXPECT_EQ(hand.passwordWindows, 0);
}

TEST_F(RealSudoAccount, WrongPasswordOpensTheWindow) {
  gVarnholtGlobals1::gRootPass = "not-" + password_;
  hand.answerPasswordWindow({ModalHand::Action::TypeAndOk, password_});
  shell.commandslist = {"sudo -p Password: id -u"};
  runUntilAllDone();
  EXPECT_EQ(hand.passwordWindows, 1);
  EXPECT_EQ(gVarnholtGlobals1::gRootPass, password_);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0"), lines.end());
  EXPECT_TRUE(contains(lines, "ALLDONE"));
}

// The account signed in (`true` is allowed), then a command its rules refuse:
// sudo ends that command, the queue goes on, and the program does not quit.
TEST_F(RealSudoAccount, ACommandTheRulesRefuseEndsThatCommandOnly) {
  gVarnholtGlobals1::gRootPass = password_;
  std::vector<std::string> refusals;
  shell.OnRefused([&](const std::string& words) { refusals.push_back(words); });
  shell.commandslist = {"sudo -p Password: echo not-for-this-account", "sudo -p Password: id -u"};
  runUntilAllDone();
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("not allowed to execute"), std::string::npos) << refusals[0];
  EXPECT_NE(refusals[0].find("echo not-for-this-account"), std::string::npos) << refusals[0];
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0"), lines.end()) << "the next command ran";
  EXPECT_TRUE(contains(lines, "ALLDONE"));
  EXPECT_FALSE(gVarnholtGlobals1::gDoQuit);
  EXPECT_TRUE(hand.messages.empty()) << hand.messages[0];
  EXPECT_EQ(hand.passwordWindows, 0);
}
