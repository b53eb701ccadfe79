// The scan's dialogue with the tools, played line by line: each step is a
// tool line (or an action of the user or a timer), the answers the scan
// wrote back, and the state it leaves. The scripted tool fails the test on
// any answer written while none of its prompts waits.
#include <QPushButton>
#include <QTest>

#include <functional>

#include "base/ScopeGuard.h"
#include "framework/Sound.h"
#include "platform/BlockDevices.h"
#include "explore/ExploreScan.h"
#include "explore/ExploreTexts.h"
#include "shared/ProgramState.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "tests/explore/JobSupport.h"
#include "tests/support/FakeSystem.h"

namespace L = gVarnholtLanguageStrings;
namespace T = ExploreTexts;
using explore::ExploreScan;
using namespace explore_test;

namespace {

using Mode = ExploreScan::Mode;

// Couples a scripted tool to a scan on a test host. line() first tells the tool which line it
// printed, so the tool knows which prompt waits before the scan answers. In the other order, the
// scan's answers would count as unprompted and fail the test. The tool's end is routed into the
// scan's shell-done handler.
struct ScanRig {
  TestHost host;
  ScriptedTool tool;
  ExploreScan scan{host, tool};
  ScanRig() {
    tool.onDone = [this] { scan.gAuthenticatedShell1_Done(); };
  }
  void line(const std::string& text) {
    tool.toolSays(text);
    scan.gAuthenticatedShell1_GotLine(text);
  }
};

// One step of a transcript: the input, the exact answers expected from it, and whether the scan is
// running afterwards. An empty writes list asserts that the scan stayed silent on that input.
struct ScanStep {
  std::string
      in;  // a tool line, or <free>, <whole>, <slow-whole>, <stop>, <done>, <completion>, <busy>
  std::vector<std::string> writes;
  bool running;
  std::string message = {};                  // the start of a message shown at this step
  std::function<void(ScanRig&)> check = {};  // more to look at after the step
};

class ExploreScanTranscript : public JobFixture {
 protected:
  // Plays the steps in order on one rig. playStep performs each action and checks the answers
  // written and any message against the step. The trace gives the step's index and up to 50
  // characters of its input, so a failure points at its line.
  void play(ScanRig& rig, const std::vector<ScanStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const ScanStep& step = steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + ": " + step.in.substr(0, 50));
      playStep(
          rig.tool.written,
          [&] {
            // Bracketed inputs are actions and anything else is a tool line. <stop> clicks the
            // progress window's real Stop button, and <completion> fires the completion timer by
            // hand.
            if (step.in == "<free>")
              rig.scan.PushButton3_Action(Mode::FreeSpace, false);
            else if (step.in == "<whole>")
              rig.scan.PushButton3_Action(Mode::EntireDevice, false);
            else if (step.in == "<slow-whole>")
              rig.scan.PushButton3_Action(Mode::EntireDevice, true);
            else if (step.in == "<stop>")
              QTest::mouseClick(rig.host.Progress()->stopButton(), Qt::LeftButton);
            else if (step.in == "<done>")
              rig.scan.gAuthenticatedShell1_Done();
            else if (step.in == "<completion>")
              rig.scan.Timer_CompletedScanning_Action();
            else
              rig.line(step.in);
          },
          step.writes, step.message);
      // Running, the host's executing flag and the progress window's presence must agree after
      // every step. A scan that ends has to clear the flag and close its window in the same step.
      EXPECT_EQ(rig.scan.Running(), step.running);
      EXPECT_EQ(rig.host.executing, step.running);
      EXPECT_EQ(rig.host.Progress() != nullptr, step.running);
      if (step.check) step.check(rig);
    }
  }
};

// The file-types option that an entire-device option line carries before the custom piece.
const std::string kTypes = " -a /bundle/MennickTypes//";

}  // namespace

TEST_F(ExploreScanTranscript, TranscriptTable) {
  // Three free ranges, each a start and a length in blocks. With -b 512 the first becomes -o 51200
  // (100 × 512) and -l 25600 (50 × 512), the second -o 153600 and -l 10240, and the third -o
  // 512000 and -l 5120.
  const std::string ranges = FreeRangeLine({{100, 50}, {300, 20}, {1000, 10}});
  const std::string source = "-d /dev/sdb1//";
  // Builds a check that the tool was started with exactly these commands queued, in this order.
  auto queued = [](std::vector<std::string> commands) {
    return [commands](ScanRig& rig) {
      ASSERT_EQ(rig.tool.queued.size(), commands.size());
      for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(rig.tool.queued[i], commands[i]);
      EXPECT_TRUE(rig.tool.started);
    };
  };
  // The scanner's command as queued: through sudo with a fixed prompt at raised priority, followed
  // by sudo -k.
  const std::string scanner = "sudo -p Password: nice -n -10 /bundle/Mennick;sudo -k";
  // The device path as the block-map command writes it.
  const std::string escaped = gVarnholtGlobals1::Str_EscapeChars("/dev/sdb1");
  // Ends each full option line expected below.
  const std::string custom = customPiece();
  // A free-space scan up to its first range's run, then `rest`.
  auto firstRange = [&](std::vector<ScanStep> rest) {
    std::vector<ScanStep> steps = {{"<free>", {}, true},
                                   {"VDB,blockSize,512", {}, true},
                                   {ranges, {}, true},
                                   {"Quorrel,COMPLETED", {}, true},
                                   {"COMPLETED,Setup", {}, true},
                                   {"Dastrel,prompt:", {"-v -o 51200 *"}, true},
                                   {"Dastrel,SourceFile,prompt:", {source}, true}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
  };
  struct Script {
    const char* name;
    std::vector<ScanStep> steps;
  };
  // In the free-space script, progress counts run on across ranges: the second run's 30720 is
  // 25600 + 5120, so the scan shows that run's offset 153600 plus 5120. After the last range the
  // prompt is answered q.
  const Script scripts[] = {
      {"free space: ranges only at the scanner's prompts, one scanner command",
       {{"<free>",
         {},
         true,
         {},
         queued({"sudo -p Password: nice -n -10 /bundle/Quorrel " + escaped + " 512",
                 "echo COMPLETED\\,Setup", scanner})},
        {"VDB,blockSize,4096", {}, true},
        {"VDB,totalBlocks,2048", {}, true},
        {ranges, {}, true},
        {"Quorrel,COMPLETED", {}, true},
        {"COMPLETED,Setup", {}, true},
        {"Dastrel,prompt:",
         {"-v -o 51200 -b 512 -l 25600 -x 11111 -e disk  -t 1048576  -a /bundle/MennickTypes//" +
          custom},
         true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,25600,FilesCreated,0",
         {},
         true,
         {},
         [](ScanRig& r) { EXPECT_EQ(r.scan.ShownBlocksRead(), 51200u + 25600); }},
        {"Dastrel,prompt:", {"-v -o 153600 -b 512 -l 10240 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,30720,FilesCreated,1",
         {},
         true,
         {},
         [](ScanRig& r) { EXPECT_EQ(r.scan.ShownBlocksRead(), 153600u + 5120); }},
        {"Dastrel,prompt:", {"-v -o 512000 -b 512 -l 5120 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {FoundLine(513024, 10, "/dev/sdb1"),
         {},
         true,
         {},
         [](ScanRig& r) {
           // The find at block 513024 lies in the third range (512000 to 517120) and is stored
           // with the device it came from.
           ASSERT_EQ(r.host.store.size(), 1u);
           EXPECT_EQ(r.host.store[0].source, "/dev/sdb1");
         }},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,40960,Finished",
         {},
         true,
         {},
         [](ScanRig& r) {
           // Finished only arms the completion as a single shot; the completion itself comes at
           // <completion>.
           EXPECT_EQ(r.scan.Timer_CompletedScanning.Mode(), fw::TimerMode::Single);
         }},
        {"ALLDONE", {}, true},
        {"<done>", {}, true},
        {"<completion>",
         {},
         false,
         L::kCaption_Completed(),
         [](ScanRig& r) {
           EXPECT_EQ(r.host.salvageDefaults, 1);
           EXPECT_EQ(r.tool.ends, 2) << "ended at the start and at the completion";
           EXPECT_EQ(r.host.progressTotals, std::vector<uint64_t>{1048576})
               << "a free-space scan's total is the device";
         }}}},
      {"entire device: one line, then q; progress never above the total; the ending says how "
       "much could not be read",
       {{"<whole>", {}, true, {}, queued({scanner})},
        {"Dastrel,prompt:",
         {"-v -o 0 -l 1048576 -t 1048576 -b 512 -x 11111 -e disk " + kTypes + custom},
         true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,BadBlock,3", {}, true},
        {"Dastrel,2000000,FilesCreated,0",
         {},
         true,
         {},
         [](ScanRig& r) {
           // The progress line's 2000000 is clamped to the device's 1048576 blocks. Three bad
           // blocks of 512 bytes show as 1.5 KB, which the completion message repeats after a
           // blank line.
           EXPECT_EQ(r.scan.ShownBlocksRead(), 1048576u);
           EXPECT_EQ(r.scan.ShownBadBlocks(), "1.5 KB");
         }},
        {"Dastrel,123,Continue?", {"0"}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,1048576,Finished", {}, true},
        {"ALLDONE", {}, true},
        {"<done>", {}, true},
        {"<completion>", {}, false,
         L::kCaption_Completed() + "\r\r" + T::kText_BadBlocksUnread(3, "1.5 KB")}}},
      {"the byte-by-byte scan adds a sixth 1 to the mask",
       {{"<slow-whole>", {}, true},
        {"Dastrel,prompt:",
         {"-v -o 0 -l 1048576 -t 1048576 -b 512 -x 111111 -e disk " + kTypes + custom},
         true}}},
      {"a failed block map ends the scan early and offers the entire device",
       {{"<free>", {}, true},
        {"Quorrel,ERROR,not a FAT or HFS+ volume",
         {},
         false,
         T::kText_FreeSpaceUnreadable("not a FAT or HFS+ volume"),
         [](ScanRig& r) { EXPECT_TRUE(r.tool.queued.empty()) << "the rest of the queue goes"; }},
        {"COMPLETED,Setup", {}, false},
        {"Dastrel,prompt:", {}, false}}},
      {"a device gone while its free space is mapped ends the scan early as removed",
       {{"<free>", {}, true},
        {"Quorrel,DeviceGone",
         {},
         false,
         T::kText_ScanEndedEarly(T::kText_DeviceRemoved())},
        {"Quorrel,COMPLETED", {}, false},
        {"COMPLETED,Setup", {}, false}}},
      {"a block-map tool that printed nothing",
       {{"<free>", {}, true},
        {"COMPLETED,Setup",
         {},
         false,
         T::kText_FreeSpaceUnreadable(T::kText_ToolEndedUnfinished())}}},
      {"a fatal disk error ends the walk and the scan early, not Completed",
       firstRange({{"FATALDISKERROR:read error at 51712", {}, true},
                   {"Dastrel,prompt:", {"q"}, true},
                   {"Dastrel,512,Finished", {}, true},
                   {"<completion>",
                    {},
                    false,
                    T::kText_ScanEndedEarly(T::kText_DeviceUnreadable("read error at 51712")),
                    [](ScanRig& r) { EXPECT_EQ(r.host.saves + r.host.salvageDefaults, 0); }}})},
      {"a refused option line ends the scan early with the scanner's word",
       {{"<whole>", {}, true},
        {"Dastrel,prompt:", {"-v *"}, true},
        {"Dastrel,Error,unknown option -y", {}, true},
        {"Dastrel,prompt:",
         {},
         false,
         T::kText_ScanEndedEarly(T::kText_ScannerRefused("unknown option -y"))}}},
      {"a scanner that ends without Finished",
       {{"<whole>", {}, true},
        {"Dastrel,prompt:", {"-v *"}, true},
        {"ALLDONE", {}, true},
        {"<done>", {}, false, T::kText_ScanEndedEarly(T::kText_ToolEndedUnfinished())}}},
      {"Stop acts at once while the tools are silent; later lines are ignored",
       {{"<whole>", {}, true},
        {"Dastrel,prompt:", {"-v *"}, true},
        {"<stop>", {}, false, T::kText_ScanStopped()},
        {"Dastrel,prompt:", {}, false},
        {"Dastrel,5,Finished", {}, false}}},
      {"Start during a scan changes nothing of it",
       firstRange({{"<free>",
                    {},
                    true,
                    {},
                    [](ScanRig& r) {
                      // A second Start leaves the running scan at its second range and does not
                      // end the shell again, so the next prompt gets the second range's offset,
                      // 153600.
                      EXPECT_EQ(r.scan.Work().rangesindex, 1u);
                      EXPECT_EQ(r.tool.ends, 1);
                    }},
                   {"Dastrel,prompt:", {"-v -o 153600 *"}, true}})},
  };
  // Each script runs on a fresh rig, so no state carries from one to the next.
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    ScanRig rig;
    play(rig, script.steps);
  }
}

// While the program quits (its question open, or answered Quit), a scan
// that ends in any way says nothing: no completion, no offer to save, no
// reason. The files it found stay, for the window's close to offer.
TEST_F(ExploreScanTranscript, AScanThatEndsWhileTheProgramQuitsSaysNothing) {
  // A scan that ends while quitting keeps its one find and offers neither a save nor the salvage
  // defaults.
  const auto keptTheFile = [](ScanRig& r) {
    EXPECT_EQ(r.host.store.size(), 1u);
    EXPECT_EQ(r.host.saves + r.host.salvageDefaults, 0);
  };
  // Opens an entire-device scan that stores one find; it is played before the quit flag is raised.
  const std::vector<ScanStep> found = {{"<whole>", {}, true},
                                       {"Dastrel,prompt:", {"-v *"}, true},
                                       {"Dastrel,SourceFile,prompt:", {"-d /dev/sdb1//"}, true},
                                       {FoundLine(4096, 10, "/dev/sdb1"), {}, true}};
  struct Script {
    const char* name;
    std::vector<ScanStep> ending;
  };
  const Script scripts[] = {
      {"it completes",
       {{"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,1048576,Finished", {}, true},
        {"<completion>", {}, false, {}, keptTheFile}}},
      {"the device could not be read further",
       {{"FATALDISKERROR:read error at 8192", {}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,8192,Finished", {}, true},
        {"<completion>", {}, false, {}, keptTheFile}}},
      {"the scanner ended without finishing",
       {{"ALLDONE", {}, true}, {"<done>", {}, false, {}, keptTheFile}}},
  };
  // Raises the global quit flag only for the ending steps. The guard lowers it on any exit from
  // the lambda, including a failed ASSERT, so later scripts and tests do not run as quitting.
  const auto whileQuitting = [this](ScanRig& rig, const std::vector<ScanStep>& steps) {
    gVarnholtGlobals1::gQuitting = true;
    const tovrin::ScopeGuard quitEnds([] { gVarnholtGlobals1::gQuitting = false; });
    play(rig, steps);
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    ScanRig rig;
    play(rig, found);
    whileQuitting(rig, script.ending);
  }
  // A block-map failure ends a scan that found nothing, and while quitting it still shows no
  // reason.
  SCOPED_TRACE("the block map failed");
  ScanRig rig;
  play(rig, {{"<free>", {}, true}});
  whileQuitting(rig, {{"Quorrel,ERROR,not a FAT or HFS+ volume", {}, false}});
}

// The progress window's Found is the count the window shows when the
// display hands it over, not the count of the last progress line: files
// found since then are in it.
TEST_F(ExploreScanTranscript, TheProgressWindowCountsTheFilesFoundUpToItsDisplay) {
  ScanRig rig;
  play(rig, {{"<whole>", {}, true},
             {"Dastrel,prompt:", {"-v *"}, true},
             {"Dastrel,SourceFile,prompt:", {"-d /dev/sdb1//"}, true},
             {"Dastrel,4096,FilesCreated,0,0,0,0", {}, true},
             {FoundLine(4096, 10, "/dev/sdb1"), {}, true},
             {FoundLine(8192, 10, "/dev/sdb1"), {}, true},
             {FoundLine(16384, 10, "/dev/sdb1"), {}, true}});
  const int shownBefore = rig.host.countsShown;
  // The display timer hands the count over: the window shows 3, the files found so far, not the 0
  // from the last progress line.
  rig.scan.disp_updatetimer_Action();
  EXPECT_EQ(rig.host.countsShown, shownBefore + 1) << "the window shows its count as it is handed over";
  ASSERT_TRUE(rig.host.Progress());
  EXPECT_EQ(rig.host.Progress()->pane().value(6), "3");
}

TEST_F(ExploreScanTranscript, AnEntireDeviceScanResumesOnlyAfterItWasStopped) {
  ScanRig rig;
  // Starts an entire-device scan, answers both prompts, and reports each given find with a length
  // of 100.
  auto runWhole = [&](const std::vector<uint64_t>& finds) {
    rig.scan.PushButton3_Action(Mode::EntireDevice, false);
    rig.line("Dastrel,prompt:");
    rig.line("Dastrel,SourceFile,prompt:");
    for (uint64_t start : finds) rig.line(FoundLine(start, 100, "/dev/sdb1"));
  };
  // The option line is the answer before last, because the source answer follows it.
  auto lastOffset = [&] { return rig.tool.written[rig.tool.written.size() - 2]; };
  // Stopped with ten files found: the next scan begins at the eighth, and runs to the end.
  std::vector<uint64_t> ten;
  // Ten finds at 4096 + i × 1024. The resume lands on the eighth, 4096 + 7 × 1024 = 11264, and the
  // resumed run covers the remaining 1048576 − 11264 = 1037312 blocks.
  for (uint64_t i = 0; i < 10; ++i) ten.push_back(4096 + i * 1024);
  runWhole(ten);
  rig.scan.Stop();
  runWhole({});
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 11264 -l 1037312 -t 1048576 *")) << lastOffset();
  EXPECT_EQ(rig.host.progressTotals.back(), 1048576u - 11264);
  // A progress count past the end is clamped to the shortened total.
  rig.line("Dastrel,9999999,FilesCreated,0");
  EXPECT_EQ(rig.scan.ShownBlocksRead(), 1048576u - 11264) << "never above the total";
  // Stopped again with nothing found since: it begins where that scan began.
  rig.scan.Stop();
  runWhole({});
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 11264 *")) << lastOffset();
  // Two found: the first of them.
  rig.scan.Stop();
  // With only two finds the resume lands on the first of them, 20480.
  runWhole({20480, 30720});
  rig.scan.Stop();
  runWhole({});
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 20480 *")) << lastOffset();
  // A free-space scan in between, an import, or a completed scan: from 0.
  rig.scan.Stop();
  // A free-space scan started and stopped in between drops the resume point.
  rig.scan.PushButton3_Action(Mode::FreeSpace, false);
  rig.scan.Stop();
  runWhole({});
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 0 -l 1048576 *")) << lastOffset();
  rig.scan.Stop();
  // Emptying the store drops it as well.
  rig.scan.StoreEmptied();
  runWhole({});
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 0 *")) << lastOffset();
  EXPECT_EQ(rig.host.resets, 0) << "nothing covered the device yet";
  // This one reaches the device's end and completes: the next scan starts with an empty store.
  rig.line("Dastrel,1048576,FilesCreated,1");
  EXPECT_EQ(rig.scan.Covered(), 1048576u);
  rig.line("Dastrel,prompt:");
  rig.line("Dastrel,1048576,Finished");
  rig.scan.Timer_CompletedScanning_Action();
  EXPECT_FALSE(rig.host.store.empty());
  runWhole({});
  EXPECT_EQ(rig.host.resets, 1);
  EXPECT_TRUE(Matches(lastOffset(), "-v -o 0 *")) << lastOffset();
}

// A separate suite name for the sound checks on the same fixture.
class Sounds : public ExploreScanTranscript {};

// A scan that completes sounds the end of the run as it says "Completed";
// one that is stopped does not.
TEST_F(Sounds, ACompletedScanSoundsTheGong) {
  fw::SoundSeam sounds;
  ScanRig rig;
  rig.scan.PushButton3_Action(Mode::EntireDevice, false);
  rig.line("Dastrel,prompt:");
  rig.line("Dastrel,SourceFile,prompt:");
  // Stopped right after the prompts; played must stay empty.
  rig.scan.Stop();
  EXPECT_TRUE(sounds.played.empty()) << "a stop is no end of a run";
  rig.scan.PushButton3_Action(Mode::EntireDevice, false);
  rig.line("Dastrel,prompt:");
  rig.line("Dastrel,SourceFile,prompt:");
  rig.line("Dastrel,prompt:");
  rig.line("Dastrel,1048576,Finished");
  EXPECT_TRUE(sounds.played.empty()) << "the gong comes with the completion, not the line";
  rig.scan.Timer_CompletedScanning_Action();
  EXPECT_EQ(sounds.played, std::vector<std::string>{"EndGong.au"});
}

// The window's opening signs the Scan Shell in; the scan then runs on that
// shell without ending it first, also while the sign-in still waits for sudo
// (the shell runs the queue once it is signed in). A shell not signed in is
// ended first, as before, and Ready during a scan signs nothing in.
TEST_F(ExploreScanTranscript, AScanRunsOnTheShellSignedInAhead) {
  // Runs once with the sign-in already done and once with it still waiting for sudo (slowSignIn).
  for (const bool stillSigningIn : {false, true}) {
    SCOPED_TRACE(stillSigningIn ? "still signing in" : "signed in");
    ScanRig rig;
    rig.tool.slowSignIn = stillSigningIn;
    // Ready signs the shell in once; a second Ready during the scan does not sign in again.
    rig.scan.Ready();
    EXPECT_EQ(rig.tool.signIns, 1);
    rig.scan.PushButton3_Action(Mode::EntireDevice, false);
    ASSERT_TRUE(rig.scan.Running());
    EXPECT_EQ(rig.tool.ends, 0) << "the signed-in shell was ended";
    EXPECT_TRUE(rig.tool.started);
    EXPECT_EQ(rig.tool.queued.size(), 1u);
    rig.scan.Ready();
    EXPECT_EQ(rig.tool.signIns, 1);
    rig.line("Dastrel,prompt:");
    ASSERT_EQ(rig.tool.written.size(), 1u);
    EXPECT_TRUE(Matches(rig.tool.written[0], "-v -o 0 *")) << rig.tool.written[0];
    // Abandon ends the shell, which is then no longer signed in, so the next start ends it once
    // more before queueing.
    rig.scan.Abandon();
    EXPECT_EQ(rig.tool.ends, 1);

    rig.scan.PushButton3_Action(Mode::EntireDevice, false);
    EXPECT_EQ(rig.tool.ends, 2) << "a shell not signed in is ended before the scan";
    rig.scan.Abandon();
  }
}

TEST_F(ExploreScanTranscript, ADeviceThatCannotBeUsedRefusesTheScan) {
  ScanRig rig;
  // An empty path with a refusal text marks a device that cannot be used. Starting then shows
  // exactly that text and never starts the tool.
  rig.host.node = {"",
                   "The device disk5s1 is no longer attached. Connect it again, then start over."};
  rig.scan.PushButton3_Action(Mode::FreeSpace, false);
  EXPECT_FALSE(rig.scan.Running());
  EXPECT_FALSE(rig.tool.started);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], rig.host.node.refusal);
  // Gone between two runs: the source prompt ends the scan with the reason.
  rig.host.node = {"/dev/sdb1", ""};
  rig.scan.PushButton3_Action(Mode::EntireDevice, false);
  rig.line("Dastrel,prompt:");
  // The device becomes unusable after the first prompt, so the source prompt ends the scan with
  // "gone" as its reason.
  rig.host.node = {"", "gone"};
  rig.line("Dastrel,SourceFile,prompt:");
  EXPECT_FALSE(rig.scan.Running());
  EXPECT_EQ(messages().back().rfind(T::kText_ScanEndedEarly("gone"), 0), 0u) << messages().back();
}

TEST_F(ExploreScanTranscript, TheToolsReadTheWindowsDeviceOnlyWhileItIsTheSameDevice) {
  // A fake machine whose disk5s1 has a known size. The tool device resolves to that partition's
  // raw path while the recorded size matches.
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  system.exportEnvironment();
  const auto partition = platform::FindByBsdName(system.paths(), "disk5s1");
  ASSERT_TRUE(partition);
  explore::ExploreDevice device = JobDevice("disk5s1", partition->sizeBytes);
  const platform::ToolDevice same = explore::ExploreToolDevice(device);
  EXPECT_TRUE(same.usable()) << same.refusal;
  EXPECT_EQ(same.path, platform::RawDevicePath(system.paths(), "disk5s1"));
  // Any size other than the recorded one makes the device count as changed.
  device.devsize += 512;  // another disk under the name, or a rewritten partition table
  // named as the user knows it: its node, the device having no row
  EXPECT_EQ(explore::ExploreToolDevice(device).refusal, T::kText_DeviceChanged("/dev/sdb1"));
  // A name the machine does not know gives no usable device either.
  device.thedevice = "disk77";
  EXPECT_FALSE(explore::ExploreToolDevice(device).usable());
}
