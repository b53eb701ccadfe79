// The preview's dialogue with the scanner, played line by line: each step is
// a tool line or a new selection, the answers written back, and what the
// preview did. The scripted tool fails the test on any answer written while
// none of its prompts waits.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "devices/DriveTexts.h"
#include "explore/ExplorePreview.h"
#include "explore/ExploreScan.h"
#include "explore/ExploreTexts.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LanguageStrings.h"
#include "tests/explore/JobSupport.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = ExploreTexts;
using explore::ExplorePreview;
using namespace explore_test;

namespace {

// The host and tool are declared before the preview, so they are built first and the preview can
// be given references to them.
struct PreviewRig {
  TestHost host;
  ScriptedTool tool;
  ExplorePreview preview{host, tool};
  std::vector<std::string> shown;  // files handed to the previewer, and the names to show them by
  double free = 1e12;
  PreviewRig() {
    // Ending the scripted tool calls the preview's done handler, as the shell would.
    tool.onDone = [this] { preview.gAuthenticatedShell2_Done(); };
    // Free space and the previewer are replaced by the rig's value and the `shown` list.
    preview.freeSpace = [this](const fw::FolderItem&) { return free; };
    preview.showPreview = [this](const fw::FolderItem& file, const std::string& name) {
      shown.push_back(file.Name() + " as " + name);
    };
    // Indices the scripts use: 0 is a 2048-byte JPEG at 4096; 1 is an MP3 whose extension is
    // "Mp3"; 2 is exactly the preview limit and 3 is one byte over it; 4 was found on /dev/sdc9; 5
    // records the raw path /dev/rdisk5s1.
    host.store = {{"jpg", "JPEG", 4096, 2048, "/dev/sdb1"},
                  {"Mp3", "MP3", 8192, 1000, "/dev/sdb1"},
                  {"jpg", "JPEG", 16384, ExplorePreview::kMaxPreviewBytes, "/dev/sdb1"},
                  {"jpg", "JPEG", 32768, ExplorePreview::kMaxPreviewBytes + 1, "/dev/sdb1"},
                  {"jpg", "JPEG", 65536, 100, "/dev/sdc9"},
                  {"none", "TXT", 70000, 300, "/dev/rdisk5s1"}};
  }
};

struct PreviewStep {
  // a tool line, <preview N>, <ready> (the window gets the scanner ready), or
  // <file> (the scanner writes its file)
  std::string in;
  std::vector<std::string> writes;
  // What Running() must report after the step.
  bool running;
  std::string message = {};
  std::function<void(PreviewRig&)> check = {};
  // The scanner runs on the shell: while a preview runs, and after one that
  // handed its file over, waiting for the next.
  std::optional<bool> scannerUp = {};
};

class ExplorePreviewTranscript : public JobFixture {
 protected:
  // This run's private folder, in the fixture's runtime folder.
  fs::path temp() const { return gVarnholtGlobals1::FS_TempFolder()->Path(); }
  // Each step goes through playStep, so its writes and messages are checked before Running(), the
  // scanner's state and the step's own check.
  void play(PreviewRig& rig, const std::vector<PreviewStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const PreviewStep& step = steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + ": " + step.in.substr(0, 50));
      playStep(
          rig.tool.written,
          [&] {
            if (step.in.rfind("<preview ", 0) == 0) {
              // Nine characters skip "<preview ", so "<preview 3>" previews index 3. stoul stops
              // at the ">".
              rig.preview.Preview(std::stoul(step.in.substr(9)));
            } else if (step.in == "<ready>") {
              rig.preview.Ready();
            } else if (step.in == "<scanner ends>") {
              // The tool is marked stopped and the done handler is called directly, without End,
              // so `ends` does not grow: the scanner ended by itself.
              rig.tool.started = false;
              rig.preview.gAuthenticatedShell2_Done();
            } else if (step.in == "<file>") {
              fs::create_directories(temp());
              // The file takes the name that the `out` option gives the scanner's output folder.
              std::ofstream(temp() / "789012347891") << "picture";
            } else {
              // The tool hears the line first, so a prompt is open by the time the preview answers
              // it.
              rig.tool.toolSays(step.in);
              rig.preview.gAuthenticatedShell2_GotLine(step.in);
            }
          },
          step.writes, step.message);
      EXPECT_EQ(rig.preview.Running(), step.running);
      // Without its own value, the scanner is expected up exactly while a preview runs.
      EXPECT_EQ(rig.tool.started, step.scannerUp.value_or(step.running));
      if (step.check) step.check(rig);
    }
  }
};

}  // namespace

TEST_F(ExplorePreviewTranscript, TranscriptTable) {
  const std::string custom = customPiece();
  // The tail of every full option line: the output folder in this run's temporary folder.
  const std::string out = " -w -s -p " + temp().string() + "/789012347891//";
  const std::string source = "-d /dev/sdb1//";
  // Builds a step check that the previewer was handed exactly `names`.
  auto handed = [](std::vector<std::string> names) {
    return [names](PreviewRig& r) { EXPECT_EQ(r.shown, names); };
  };
  struct Script {
    const char* name;
    std::vector<PreviewStep> steps;
  };
  const Script scripts[] = {
      {"one file extracted, named by its extension and handed over",
       {{"<preview 0>",
         {},
         true,
         {},
         [](PreviewRig& r) {
           // The command is the fixture's sudo prefix, tool root, scanner name and sudo ending,
           // joined.
           EXPECT_EQ(r.tool.queued, std::vector<std::string>{
                                        "sudo -p Password: nice -n -10 /bundle/Mennick;sudo -k"});
         }},
        {"Dastrel,prompt:",
         {"-o 4096 -b 512 -l 2048 -h JPEG// -t 1048576  -x 11111 -e disk  -a "
          "/bundle/MennickTypes//" +
          custom + out},
         true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,BadBlock,2",
         {},
         true,
         {},
         [](PreviewRig& r) { EXPECT_EQ(r.preview.report.BadBlocks, 2u); }},
        {"<file>", {}, true},
        {FoundLine(4096, 2048, "/dev/sdb1"),
         {},
         false,
         {},
         handed({"789012347891.jpg as File.jpg (JPEG)"}),
         true},
        {FoundLine(9000, 2048, "/dev/sdb1"),
         {},
         false,
         {},
         handed({"789012347891.jpg as File.jpg (JPEG)"}),
         true},
        // The scanner waits at its prompt; the next preview's line goes to it
        // at once, with no new scanner and the first file removed.
        {"Dastrel,prompt:", {}, false, {}, {}, true},
        {"<preview 1>",
         {"-o 8192 *"},
         true,
         {},
         [this](PreviewRig& r) {
           EXPECT_EQ(r.tool.ends, 1) << "the scanner of the first preview stays";
           EXPECT_TRUE(r.tool.queued.size() == 1u) << "one scanner command";
           EXPECT_FALSE(fs::exists(temp() / "789012347891.jpg"));
         }},
        {"Dastrel,SourceFile,prompt:", {source}, true}}},
      {"a scanner made ready loads its catalogue and waits for the first preview",
       {{"<ready>",
         {},
         false,
         {},
         [](PreviewRig& r) {
           EXPECT_EQ(r.tool.queued, std::vector<std::string>{
                                        "sudo -p Password: nice -n -10 /bundle/Mennick;sudo -k"});
         },
         true},
        // Its first prompt has it load its catalogue, as the preview will name it.
        {"Dastrel,prompt:",
         {"-z -x 11111 -e disk  -a /bundle/MennickTypes//" + custom},
         false,
         {},
         {},
         true},
        {"Dastrel,0,TypesList,Start", {}, false, {}, {}, true},
        {"Dastrel,prompt:", {}, false, {}, {}, true},
        {"<ready>", {}, false, {}, [](PreviewRig& r) { EXPECT_EQ(r.tool.ends, 1); }, true},
        {"<preview 0>", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true}}},
      {"a preview asked for between two runs of the scanner waits for its prompt",
       {{"<ready>", {}, false, {}, {}, true},
        {"<preview 0>", {}, true, {}, [](PreviewRig& r) { EXPECT_EQ(r.tool.ends, 1); }},
        {"Dastrel,prompt:", {"-o 4096 *"}, true}}},
      {"a waiting scanner that ends says nothing, and the next preview starts another",
       {{"<ready>", {}, false, {}, {}, true},
        {"Dastrel,prompt:", {"-z *"}, false, {}, {}, true},
        {"Dastrel,prompt:", {}, false, {}, {}, true},
        {"<scanner ends>", {}, false},
        {"<preview 0>",
         {},
         true,
         {},
         [](PreviewRig& r) { EXPECT_EQ(r.tool.queued.size(), 1u) << "a new scanner"; }},
        {"Dastrel,prompt:", {"-o 4096 *"}, true}}},
      {"an mp3 file, in any letter case, gets -u",
       {{"<preview 1>", {}, true},
        {"Dastrel,prompt:",
         {"-o 8192 -b 512 -l 1000 -h MP3// -t 1048576  -x 11111 -e disk  -a "
          "/bundle/MennickTypes//" +
          custom + " -u " + out},
         true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"<file>", {}, true},
        {FoundLine(8192, 1000, "/dev/sdb1", "MP3", "Mp3"),
         {},
         false,
         {},
         handed({"789012347891.Mp3 as File.Mp3 (MP3)"}),
         true}}},
      {"exactly 10 MiB is previewed, one byte more is not",
       {{"<preview 2>", {}, true},
        {"<preview 3>",
         {},
         false,
         L::kText_FileToLargeToPreview(),
         [](PreviewRig& r) { EXPECT_EQ(r.tool.ends, 2) << "the running preview ended first"; }}}},
      {"the file's own recorded raw path of this device",
       {{"<preview 5>", {}, true},
        {"Dastrel,prompt:", {"-o 70000 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true}}},
      {"a file found on another device",
       // the window's device is on no machine here: it is said to be gone
       {{"<preview 4>",
         {},
         false,
         T::kText_PreviewOtherDevice("/dev/sdc9", gDriveFunctions::kText_DeviceNotFound())}}},
      {"the scanner does not find it",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,0,Finished",
         {},
         false,
         T::kText_PreviewFailed(T::kText_PreviewNotFound()),
         handed({})}}},
      {"blocks that cannot be read are said, not a file not found",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,BadBlock,1", {}, true},
        {"Dastrel,BadBlock,2", {}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,0,Finished",
         {},
         false,
         T::kText_PreviewFailed(T::kText_PreviewUnreadable()),
         handed({})}}},
      {"a fatal disk error stays with the preview and is reported",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"FATALDISKERROR:the device is gone", {}, true},
        {"Dastrel,prompt:", {"q"}, true},
        {"Dastrel,0,Finished",
         {},
         false,
         T::kText_PreviewFailed(T::kText_DeviceUnreadable("the device is gone"))}}},
      {"a refused line",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,Error,unknown format JPEG", {}, true},
        {"Dastrel,prompt:",
         {},
         false,
         T::kText_PreviewFailed(T::kText_ScannerRefused("unknown format JPEG"))}}},
      {"a second source prompt finds the queue empty and is not read",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"Dastrel,SourceFile,prompt:",
         {},
         false,
         T::kText_PreviewFailed(T::kText_ToolEndedUnfinished())}}},
      {"the scanner ends without a word",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"ALLDONE", {}, true}}},
      {"a preview during a preview ends the running one before removing its files",
       {{"<preview 0>", {}, true},
        {"Dastrel,prompt:", {"-o 4096 *"}, true},
        {"Dastrel,SourceFile,prompt:", {source}, true},
        {"<file>", {}, true},
        {"<preview 1>",
         {},
         true,
         {},
         [this](PreviewRig& r) {
           EXPECT_EQ(r.tool.ends, 3);
           EXPECT_FALSE(fs::exists(temp() / "789012347891")) << "the half-written file goes";
           EXPECT_EQ(r.tool.queued.size(), 1u) << "one scanner command";
           EXPECT_EQ(r.preview.DastrelLines2.size(), 1u);
         }},
        {"Dastrel,prompt:", {"-o 8192 *"}, true}}},
  };
  // Each script gets a fresh rig. The temporary folder is shared within the test, so it is emptied
  // after each script, for example of 789012347891.jpg.
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    PreviewRig rig;
    play(rig, script.steps);
    // Abandon stops whatever the script left running before the next rig is built.
    rig.preview.Abandon();
    for (const auto& entry : fs::directory_iterator(temp())) fs::remove_all(entry.path());
  }
}

TEST_F(ExplorePreviewTranscript, FreeSpaceAndDeviceChecksComeBeforeAnythingRuns) {
  PreviewRig rig;
  // Free space equal to store[0]'s length of 2048 is enough.
  rig.free = 2048;
  rig.preview.Preview(0);
  EXPECT_TRUE(rig.preview.Running()) << "free space equal to the length";
  // One byte less is refused with the too-large message, and nothing runs.
  rig.free = 2047;
  rig.preview.Preview(0);
  EXPECT_FALSE(rig.preview.Running());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L::kText_FileToLargeToPreview());
  rig.free = 1e12;
  // An empty path with a refusal: the refusal text itself is the message shown.
  rig.host.node = {"", "The device disk5s1 is no longer attached."};
  rig.preview.Preview(0);
  EXPECT_FALSE(rig.preview.Running());
  EXPECT_EQ(messages().back(), rig.host.node.refusal);
}

// The scan and the preview share one host but each has its own tool, so a fatal disk error on the
// preview's shell must not mark the scan's report.
TEST_F(ExplorePreviewTranscript, APreviewsDiskErrorLeavesARunningScanAlone) {
  PreviewRig rig;
  ScriptedTool scanTool;
  explore::ExploreScan scan(rig.host, scanTool);
  scan.PushButton3_Action(explore::ExploreScan::Mode::FreeSpace, false);
  // A block size of 512, then free ranges of 50 units at 100 and 20 units at 300, then the setup
  // ends.
  for (const std::string& line :
       {std::string("VDB,blockSize,512"), FreeRangeLine({{100, 50}, {300, 20}}),
        std::string("Quorrel,COMPLETED"), std::string("COMPLETED,Setup")})
    scan.gAuthenticatedShell1_GotLine(line);
  rig.preview.Preview(0);
  for (const std::string line :
       {"Dastrel,prompt:", "Dastrel,SourceFile,prompt:", "FATALDISKERROR:gone"}) {
    rig.tool.toolSays(line);
    rig.preview.gAuthenticatedShell2_GotLine(line);
  }
  EXPECT_FALSE(scan.Report().fataldiskerror);
  scanTool.toolSays("Dastrel,prompt:");
  scan.gAuthenticatedShell1_GotLine("Dastrel,prompt:");
  ASSERT_FALSE(scanTool.written.empty());
  // The scan goes on to the first free range: 100 units × 512 bytes gives offset 51200.
  EXPECT_TRUE(Matches(scanTool.written.back(), "-v -o 51200 *")) << scanTool.written.back();
  scan.Abandon();
}
