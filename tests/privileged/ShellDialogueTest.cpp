// The administrator shell's dialogue with a real bash on a terminal and a
// fake sudo: what it writes, which lines reach its owner, which events it
// raises, and that the password never shows up where it must not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "privileged/AdminRefusal.h"
#include "shared/LanguageStrings.h"
#include "privileged/AuthenticatedShell.h"
#include "shared/ProgramState.h"
#include "tests/support/Processes.h"

using namespace privileged_test;
using Action = ModalHand::Action;

namespace {

// Records every byte the shell writes of its own dialogue.
class RecordingShell : public gAuthenticatedShell {
 public:
  std::vector<std::string> sent;

 protected:
  bool Send(std::string_view bytes) override {
    sent.emplace_back(bytes);
    return gAuthenticatedShell::Send(bytes);
  }
};

// An owner: what it receives, in order.
struct Owner {
  explicit Owner(gAuthenticatedShell& shell) {
    shell.OnGotLine([this](const std::string& line) {
      lines.push_back(line);
      events.push_back("GotLine " + line);
    });
    shell.OnDone([this] { events.push_back("Done"); });
    shell.OnReadyToStart([this] { events.push_back("ReadyToStart"); });
    shell.OnRefused([this](const std::string& line) {
      refusals.push_back(line);
      events.push_back("Refused");
    });
  }
  int count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  std::vector<std::string> lines;
  std::vector<std::string> events;
  std::vector<std::string> refusals;
};

enum class Until { AllDone, Ended, Ready };

struct Case {
  const char* name;
  const char* mode;                       // of the fake sudo
  std::string stored;                     // gRootPass before Initialise
  std::vector<std::string> commands;      // queued
  std::vector<ModalHand::Answer> window;  // answers to the password window
  Until until;
  // What the shell writes; tokens: EXPORT, PROBE, RIGHT, WRONG, TOOL, CLOSE.
  std::vector<std::string> sent;
  std::vector<std::string> received;  // answers the fake sudo read, window's included
  std::vector<std::string> lines;     // reach GotLine in this order (others may come between)
  int passwordWindows;
  bool quits;
  std::string message;  // the message box's text, when one is shown
  int refusals;         // commands sudo's rules refused after the sign-in (Refused)
};

const std::string kTool = "sudo -p Password: echo tool-output";

std::string expand(const std::string& token) {
  const std::map<std::string, std::string> tokens = {
      {"EXPORT", "export PS1=\"\"\n"},    {"PROBE", gAuthenticatedShell::ProbeLine() + "\n"},
      {"RIGHT", kRight + "\n"},           {"WRONG", kWrong + "\n"},
      {"TOOL", kTool + ";echo DONEXT\n"}, {"CLOSE", "echo ALLDONE;sudo -k\n"}};
  const auto found = tokens.find(token);
  return found == tokens.end() ? token : found->second;
}

const std::string kMarker(gVarnholtGlobals1::kNoPasswordMarker);
const std::string kNoAdmin = gVarnholtLanguageStrings::kText_NoAdminAccess();

const Case kCases[] = {
    {"no password needed",
     "nopassword",
     kRight,
     {kTool},
     {},
     Until::AllDone,
     {"EXPORT", "PROBE", "TOOL", "CLOSE"},
     {},
     {"AUTHENTIKILL", "PROCESSEDAUTHENTICATION", "tool-output", "ALLDONE"},
     0,
     false,
     "",
     0},
    {"right password stored",
     "password",
     kRight,
     {kTool},
     {},
     Until::AllDone,
     {"EXPORT", "PROBE", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kRight, kRight},
     {"tool-output", "ALLDONE"},
     0,
     false,
     "",
     0},
    {"prompt split across reads",
     "split",
     kRight,
     {kTool},
     {},
     Until::AllDone,
     {"EXPORT", "PROBE", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kRight, kRight},
     {"tool-output", "ALLDONE"},
     0,
     false,
     "",
     0},
    {"wrong password stored: the window proves the right one",
     "password",
     kWrong,
     {kTool},
     {{Action::TypeAndOk, kRight}},
     Until::AllDone,
     {"EXPORT", "PROBE", "WRONG", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kWrong, kRight, kRight, kRight},
     {"tool-output", "ALLDONE"},
     1,
     false,
     "",
     0},
    {"window refuses a wrong try, then proves the right one",
     "password",
     kWrong,
     {kTool},
     {{Action::TypeAndOk, kWrong}, {Action::TypeAndOk, kRight}},
     Until::AllDone,
     {"EXPORT", "PROBE", "WRONG", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kWrong, kWrong, kRight, kRight, kRight},
     {"tool-output", "ALLDONE"},
     1,
     false,
     "",
     0},
    {"no password known: the window is asked, not sudo",
     "password",
     kMarker,
     {kTool},
     {{Action::TypeAndOk, kRight}},
     Until::AllDone,
     {"EXPORT", "PROBE", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kRight, kRight, kRight},
     {"tool-output", "ALLDONE"},
     1,
     false,
     "",
     0},
    {"no password known, window cancelled",
     "password",
     kMarker,
     {kTool},
     {{Action::Cancel, ""}},
     Until::Ended,
     {"EXPORT", "PROBE"},
     {},
     {},
     1,
     true,
     "",
     0},
    // The close box gives up the shell but does not quit the program.
    {"no password known, window closed by its close box",
     "password",
     kMarker,
     {kTool},
     {{Action::CloseBox, ""}},
     Until::Ended,
     {"EXPORT", "PROBE"},
     {},
     {},
     1,
     false,
     "",
     0},
    {"wrong password stored, window cancelled",
     "password",
     kWrong,
     {kTool},
     {{Action::Cancel, ""}},
     Until::Ended,
     {"EXPORT", "PROBE", "WRONG"},
     {kWrong},
     {},
     1,
     true,
     "",
     0},
    {"sudo gives up at once: the proved password goes to a new probe",
     "giveup",
     kWrong,
     {kTool},
     {{Action::TypeAndOk, kRight}},
     Until::AllDone,
     {"EXPORT", "PROBE", "WRONG", "PROBE", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kWrong, kRight, kRight, kRight},
     {"tool-output", "ALLDONE"},
     1,
     false,
     "",
     0},
    {"not in the sudoers file",
     "notinsudoers",
     kRight,
     {kTool},
     {},
     Until::Ended,
     {"EXPORT", "PROBE", "RIGHT"},
     {kRight},
     {},
     0,
     true,
     kNoAdmin,
     0},
    {"not allowed to execute",
     "notallowed",
     kRight,
     {kTool},
     {},
     Until::Ended,
     {"EXPORT", "PROBE", "RIGHT"},
     {kRight},
     {},
     0,
     true,
     kNoAdmin,
     0},
    {"nothing queued: ready to start",
     "password",
     kRight,
     {},
     {},
     Until::Ready,
     {"EXPORT", "PROBE", "RIGHT"},
     {kRight},
     {},
     0,
     false,
     "",
     0},
    // Rules that allow the sign-in but not the tool: sudo ends that command
    // and says so; the shell goes on with the next, and no one quits.
    {"a command the rules refuse after the sign-in ends that command only",
     "onlytrue",
     kRight,
     {kTool, kTool},
     {},
     Until::AllDone,
     {"EXPORT", "PROBE", "RIGHT", "TOOL", "RIGHT", "TOOL", "RIGHT", "CLOSE"},
     {kRight, kRight, kRight},
     {"AUTHENTIKILL", "PROCESSEDAUTHENTICATION", "ALLDONE"},
     0,
     false,
     "",
     2},
};

class ShellDialogue : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { resetProgramState(); }
};

bool reached(Until until, const gAuthenticatedShell& shell, const Owner& owner) {
  switch (until) {
    case Until::AllDone:
      return contains(owner.lines, "ALLDONE");
    case Until::Ended:
      return !shell.IsRunning() && owner.count("Done") > 0;
    case Until::Ready:
      return owner.count("ReadyToStart") > 0;
  }
  return false;
}

// Whether `expected` appears in `lines` in this order, lines matched whole.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  auto at = lines.begin();
  for (const auto& line : expected) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

}  // namespace

TEST_P(ShellDialogue, WritesAnswersAndRaises) {
  const Case& c = GetParam();
  FakeSudo::instance().use(c.mode);
  CapturedLog log;
  ModalHand hand;
  for (const auto& answer : c.window) hand.answerPasswordWindow(answer);
  gVarnholtGlobals1::gRootPass = c.stored;

  RecordingShell shell;
  shell.KillWhenDone = true;
  shell.commandslist = c.commands;
  Owner owner(shell);
  shell.Initialise();
  ASSERT_TRUE(runEventsUntil([&] { return reached(c.until, shell, owner); }))
      << testing::PrintToString(owner.events);

  std::vector<std::string> sent;
  for (const auto& token : c.sent) sent.push_back(expand(token));
  EXPECT_EQ(shell.sent, sent);
  EXPECT_EQ(FakeSudo::instance().received(), c.received);
  EXPECT_TRUE(inOrder(owner.lines, c.lines)) << testing::PrintToString(owner.lines);
  EXPECT_EQ(hand.passwordWindows, c.passwordWindows);
  EXPECT_EQ(gVarnholtGlobals1::gDoQuit, c.quits);
  EXPECT_EQ(hand.messages,
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  if (c.quits || c.until == Until::Ended) {
    EXPECT_FALSE(shell.IsRunning());
  }
  if (c.until == Until::AllDone) {
    EXPECT_EQ(owner.count("Done"), 1);
  }
  EXPECT_EQ(owner.count("ReadyToStart"), c.until == Until::Ready ? 1 : 0);
  // A refusal reaches the owner in sudo's words, which name the command, and as nothing else.
  EXPECT_EQ(owner.refusals.size(), static_cast<size_t>(c.refusals));
  for (const std::string& refusal : owner.refusals)
    EXPECT_NE(refusal.find("not allowed to execute 'echo tool-output'"), std::string::npos)
        << refusal;
  EXPECT_FALSE(contains(owner.lines, "not allowed")) << testing::PrintToString(owner.lines);

  // The passwords never reach the owner or the log, and bash never ran one.
  for (const std::string& password : {kRight, kWrong}) {
    EXPECT_FALSE(contains(owner.lines, password)) << password;
    EXPECT_EQ(log.text().find(password), std::string::npos) << password;
  }
  EXPECT_FALSE(contains(owner.lines, "command not found")) << testing::PrintToString(owner.lines);
  EXPECT_FALSE(contains(owner.lines, kMarker));
  EXPECT_NE(log.text().find("### "), std::string::npos);  // the lines were logged
  shell.KillYourself("Test");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellDialogue, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

namespace {

class ShellRuns : public testing::Test {
 protected:
  void SetUp() override { resetProgramState(); }
  void TearDown() override { shell.KillYourself("Test"); }
  void start(const std::string& mode, std::vector<std::string> commands) {
    FakeSudo::instance().use(mode);
    shell.commandslist = std::move(commands);
    shell.Initialise();
  }
  CapturedLog log;
  ModalHand hand;
  RecordingShell shell;
  Owner owner{shell};
};

}  // namespace

TEST_F(ShellRuns, BootCdRunProbesWithoutSudoAndClosesWithoutDroppingATicket) {
  gVarnholtGlobals1::gCDBuild = true;
  gVarnholtGlobals1::gSudo.clear();
  gVarnholtGlobals1::gSudoKill.clear();
  shell.KillWhenDone = true;
  start("password", {"echo cd-tool"});
  ASSERT_TRUE(runEventsUntil([&] { return contains(owner.lines, "ALLDONE"); }));
  EXPECT_EQ(shell.sent,
            (std::vector<std::string>{
                "export PS1=\"\"\n",
                "echo AUTHENTICATED ; echo AUTHENTIKILL ; echo PROCESSEDAUTHENTICATION\n",
                "echo cd-tool;echo DONEXT\n", "echo ALLDONE\n"}));
  EXPECT_TRUE(
      inOrder(owner.lines, {"AUTHENTIKILL", "PROCESSEDAUTHENTICATION", "cd-tool", "ALLDONE"}));
  EXPECT_FALSE(FakeSudo::instance().prompted());
}

// Signed in ahead with nothing queued, the shell waits; a queue started then
// runs at once on the same bash, with no second probe. A queue started while
// the sign-in still waits for a slow sudo runs on that bash as soon as sudo
// accepts, again with no second probe (written then, it would reach sudo as
// the answer to its prompt), and no ReadyToStart. A line written to it (a
// command of the owner's own) or a kill ends the idle state.
TEST_F(ShellRuns, ASignedInIdleShellRunsItsQueueAtOnceWithoutProbingAgain) {
  const struct {
    const char* name;
    const char* mode;
    bool signedInFirst;  // the queue comes once ReadyToStart was raised
  } cases[] = {{"signed in and idle", "nopassword", true},
               {"still signing in", "slow", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.events.clear();
    owner.lines.clear();
    shell.sent.clear();
    start(c.mode, {});
    if (c.signedInFirst) {
      ASSERT_TRUE(runEventsUntil([&] { return owner.count("ReadyToStart") == 1; }));
      EXPECT_TRUE(shell.SignedInIdle());
    } else {
      ASSERT_TRUE(runEventsUntil([] { return FakeSudo::instance().waiting(); }));
      EXPECT_TRUE(shell.SigningIn());
      EXPECT_FALSE(shell.SignedInIdle());
    }
    const pid_t bash = shell.PID();
    const size_t probed = shell.sent.size();

    shell.commandslist = {"echo first run"};
    shell.Initialise();
    EXPECT_FALSE(shell.SignedInIdle());
    ASSERT_TRUE(runEventsUntil([&] { return contains(owner.lines, "ALLDONE"); }));
    EXPECT_EQ(shell.PID(), bash);
    EXPECT_TRUE(contains(owner.lines, "first run"));
    ASSERT_GT(shell.sent.size(), probed);
    EXPECT_EQ(shell.sent[probed], "echo first run;echo DONEXT\n") << "no probe before it";
    EXPECT_EQ(std::count(shell.sent.begin(), shell.sent.end(), expand("PROBE")), 1);
    EXPECT_EQ(shell.sent, (std::vector<std::string>{expand("EXPORT"), expand("PROBE"),
                                                     "echo first run;echo DONEXT\n",
                                                     "echo ALLDONE\n"}));
    EXPECT_EQ(owner.count("ReadyToStart"), c.signedInFirst ? 1 : 0);
    EXPECT_FALSE(shell.SigningIn());
    shell.KillYourself("Test");
  }

  owner.events.clear();
  start("nopassword", {});
  ASSERT_TRUE(runEventsUntil([&] { return owner.count("ReadyToStart") == 1; }));
  EXPECT_TRUE(shell.SignedInIdle());
  shell.WriteLine("echo the owner's own");
  EXPECT_FALSE(shell.SignedInIdle());
  shell.KillYourself("Test");
  EXPECT_FALSE(shell.SignedInIdle());
}

TEST_F(ShellRuns, APromptItDoesNotKnowIsNeverAnswered) {
  gVarnholtGlobals1::gRootPass = kRight;
  start("debian", {kTool});  // ignores -p and asks "[sudo] password for USER: "
  ASSERT_TRUE(runEventsUntil([] { return FakeSudo::instance().prompted(); }));
  QTest::qWait(300);  // time for the prompt to reach the shell
  EXPECT_EQ(shell.sent, (std::vector<std::string>{expand("EXPORT"), expand("PROBE")}));
  EXPECT_TRUE(FakeSudo::instance().received().empty());
  EXPECT_TRUE(owner.events.empty());
  shell.KillYourself("Test");
  EXPECT_EQ(owner.events, std::vector<std::string>{"Done"});
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_NE(log.text().find("Trying to kill Test"), std::string::npos);
}

TEST_F(ShellRuns, BashEndingByItselfGivesALastPassThenDone) {
  start("nopassword", {"echo last words; exit"});
  ASSERT_TRUE(runEventsUntil([&] { return owner.count("Done") == 1; }));
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_TRUE(contains(owner.lines, "last words"));
  EXPECT_FALSE(contains(owner.lines, "ALLDONE"));  // bash had gone before the queue ran out
}

namespace {

bool runsSleep(pid_t group) {
  for (const pid_t member : RunningInGroup(group)) {
    std::ifstream name("/proc/" + std::to_string(member) + "/comm");
    std::string command;
    if (std::getline(name, command) && command == "sleep") return true;
  }
  return false;
}

}  // namespace

// The window closes, or the program quits, while a tool runs or while the
// sign-in still waits for a slow sudo: sudo and everything it started end
// with the shell.
TEST_F(ShellRuns, KillYourselfStopsTheRunningToolBySignalsAndAllowsANewStart) {
  const struct {
    const char* name;
    const char* mode;
    std::vector<std::string> commands;
  } cases[] = {{"a tool runs", "nopassword", {"sudo -p Password: sleep 60"}},
               {"sudo is slow to sign in", "slow", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.events.clear();
    owner.lines.clear();
    start(c.mode, c.commands);
    const pid_t bash = shell.PID();
    // The terminal's foreground job, no longer bash, sleeps: the tool runs,
    // or the slow sudo waits.
    ASSERT_TRUE(runEventsUntil([&] {
      return shell.ForegroundProcessGroup() > 0 && shell.ForegroundProcessGroup() != bash &&
             runsSleep(shell.ForegroundProcessGroup());
    }));
    const pid_t tool = shell.ForegroundProcessGroup();
    shell.KillYourself("Scan Shell");
    EXPECT_FALSE(shell.IsRunning());
    EXPECT_FALSE(shell.SigningIn());
    EXPECT_EQ(owner.count("Done"), 1);
    EXPECT_TRUE(runEventsUntil([&] { return RunningInGroup(tool).empty(); }))
        << "the tool survived: " << testing::PrintToString(RunningInGroup(tool));
    EXPECT_NE(log.text().find("Trying to kill Scan Shell"), std::string::npos);

    owner.lines.clear();
    FakeSudo::instance().use("nopassword");
    shell.commandslist = {"echo again"};
    shell.Initialise();  // a new bash on the same object
    ASSERT_TRUE(runEventsUntil([&] { return contains(owner.lines, "ALLDONE"); }));
    EXPECT_NE(shell.PID(), bash);
    EXPECT_TRUE(contains(owner.lines, "again"));
    shell.KillYourself("Test");
  }
}

// The sign-in waits for sudo through the event loop's notice of its output,
// never in a call: while a slow sudo takes its second, the loop keeps turning.
TEST_F(ShellRuns, TheEventLoopTurnsOnWhileTheSignInWaitsForASlowSudo) {
  constexpr int kPeriod = 10;  // milliseconds
  QElapsedTimer signIn;
  signIn.start();
  const LoopPauses pauses(kPeriod);
  start("slow", {});
  ASSERT_TRUE(runEventsUntil([&] { return owner.count("ReadyToStart") == 1; }));
  const double took = static_cast<double>(signIn.elapsed());
  EXPECT_GE(took, 1000) << "sudo's wait was not part of the sign-in";
  // The loop stood still for at most a tenth of the sign-in at a time.
  EXPECT_LT(pauses.largestInPeriods() * kPeriod * 10, took)
      << "the loop stood still for " << pauses.largestInPeriods() * kPeriod << " ms of "
      << took << " ms";
}

// The program ends the shell, or deletes it (its window closes in a quit),
// while the password window is open, asked at sudo's first prompt or after
// sudo refused the stored password: the window closes as by its close box
// (no quit), the shell's dialogue goes no further, and neither bash nor sudo
// is left.
TEST_F(ShellRuns, EndedOrDeletedWhileThePasswordWindowIsOpenClosesItAndLeavesNothing) {
  const struct {
    const char* name;
    std::string stored;
    bool deleted;  // else KillYourself
  } cases[] = {{"no password known, shell killed", kMarker, false},
               {"no password known, shell deleted", kMarker, true},
               {"wrong password refused, shell killed", kWrong, false},
               {"wrong password refused, shell deleted", kWrong, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    FakeSudo::instance().use("password");
    gVarnholtGlobals1::gRootPass = c.stored;
    auto ended = std::make_unique<RecordingShell>();
    Owner endedOwner(*ended);
    pid_t bash = 0, sudo = 0;
    size_t eventsBefore = 0;
    const int windowsBefore = hand.passwordWindows;
    hand.answerPasswordWindow({Action::Meanwhile, "", [&] {
                                 bash = ended->PID();
                                 sudo = ended->ForegroundProcessGroup();
                                 eventsBefore = endedOwner.events.size();
                                 if (c.deleted)
                                   ended.reset();
                                 else
                                   ended->KillYourself("Test");
                               }});
    ended->commandslist = {kTool};
    ended->Initialise();
    ASSERT_TRUE(runEventsUntil([&] {
      return hand.passwordWindows == windowsBefore + 1 && !QApplication::activeModalWidget() &&
             sudo > 0 && RunningInGroup(sudo).empty() && !processAlive(bash);
    })) << "sudo's group: " << testing::PrintToString(RunningInGroup(sudo));
    EXPECT_NE(sudo, bash) << "sudo was not the terminal's job";
    EXPECT_FALSE(gVarnholtGlobals1::gDoQuit);
    EXPECT_EQ(FakeSudo::instance().received().size(), c.stored == kWrong ? 1u : 0u);
    // Since the window opened: Done once when killed, nothing when deleted.
    EXPECT_EQ(std::vector<std::string>(endedOwner.events.begin() + eventsBefore,
                                       endedOwner.events.end()),
              c.deleted ? std::vector<std::string>{} : std::vector<std::string>{"Done"});
    if (ended) {
      EXPECT_FALSE(ended->IsRunning());
    }
  }
}

TEST(CheckLine, FindsTheMarkerOnlyAtTheLinesFirstOrSecondByte) {
  const struct {
    const char* line;
    const char* marker;
    bool found;
  } cases[] = {
      {"AUTHENTICATED", "AUTHENTICATED", true},
      {"\nAUTHENTICATED", "AUTHENTICATED", true},  // after the line feed of CR LF
      {"\n\nAUTHENTICATED", "AUTHENTICATED", false},
      {"echo AUTHENTICATED ; sudo -k", "AUTHENTICATED", false},  // a command that mentions it
      {"xAUTHENTICATED AUTHENTICATED", "AUTHENTICATED", true},
      {"yx AUTHENTICATED", "AUTHENTICATED", false},
      {"authenticated", "AUTHENTICATED", false},  // bytes, not letters
      {"", "DONEXT", false},
      {"DONE", "DONEXT", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gAuthenticatedShell::CheckLine(c.line, c.marker), c.found) << c.line;
}
