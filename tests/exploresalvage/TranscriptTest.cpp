// The salvage's dialogue with the copy tool, played line by line: each step
// gives a tool line (or an event) and what the salvage wrote back; each
// script then says which output files remain and what the user was told.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QPushButton>

#include "base/CutName.h"
#include "base/Text.h"
#include "toolruns/EndingNotes.h"
#include "explore/ProgressWindow.h"
#include "explore/SalvageTexts.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "tests/exploresalvage/SalvageFixture.h"
#include "tests/support/EventLoop.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = ExploreSalvageTexts;
using explore::FoundFile;

namespace {

// Events that are no tool line.
const std::string kStop = "<stop>";       // the progress window's Stop, and nothing from the tool
const std::string kShellDone = "<done>";  // the Harvest Shell ends
const std::string kTimers = "<timers>";   // the armed one-shot timer fires
// kFull sets freeBytes to 0, so later free-space readings find the output volume full.
const std::string kFull = "<disk full>";  // the output volume has no space left from here on

// A step's writes must equal exactly what the job wrote in answer to that step, since written is
// cleared before each step.
struct Step {
  std::string in;
  std::vector<std::string> writes;  // "<dated>" stands for the dated folder's path
};

struct Script {
  const char* name;
  std::vector<FoundFile> chosen;
  std::vector<Step> steps;
  // The output files at the end, relative to the dated folder: no other is there.
  std::vector<std::string> kept;
  // message and mentions are matched against the first message shown; an empty message demands
  // that none was shown at all.
  std::string message;                // the start of the last message ("" none)
  std::vector<std::string> mentions;  // texts the last message holds
  // running marks scripts that stop mid-dialogue, where the job must still run and hold its
  // progress window.
  bool running = false;               // still running at the end
  std::string blockSize = "512";
};

const std::string kA = "/dev/fake-a";
const std::string kB = "/dev/fake-b";

// A JPEG record from source kA unless another source is given.
FoundFile jpg(uint64_t start, uint64_t length, const std::string& source = kA) {
  return {"jpg", "JPEG", start, length, source};
}

// The path a file is named to the tool with: its cut name until it is whole.
std::string named(const std::string& path) { return "<dated>/" + tovrin::CutName(path); }

// One whole file of the copy: "#,0" 2, the path, the range, one chunk.
std::vector<Step> copyOne(const std::string& path, uint64_t start, uint64_t length) {
  // On "#,0" the job answers 2 to begin a file, "#,3" gets the cut path, "#,4" the start and
  // length, and a "#,5" chunk, count first and then position, covering the whole length gets no
  // answer.
  return {{"#,0", {"2"}},
          {"#,3", {named(path)}},
          {"#,4", {std::to_string(start) + "," + std::to_string(length)}},
          {"#,5," + std::to_string(length) + "," + std::to_string(start), {}}};
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// Opening a source: "#,0" is answered 1, "#,1" with the source path, "#,2" with the block size.
std::vector<Step> openSource(const std::string& source, const std::string& blockSize = "512") {
  return {{"#,0", {"1"}}, {"#,1", {source}}, {"#,2", {blockSize}}};
}

class ExploreSalvageTranscript : public SalvageFixture {};

}  // namespace

// Each script starts a job on its chosen files, plays its steps in order, then checks the running
// state, the files under the dated folder, that no empty folder remains after an ending, and the
// first message. Output files number in the order begun: when kA cannot be opened, kB's file is
// File1. A file whose last chunk arrived still has its cut name when no prompt follows, so scripts
// ending while running list "(cut)" names.
TEST_F(ExploreSalvageTranscript, EveryLineKindAndEveryEnding) {
  // A stop after 30 of 50 bytes from 100 reports ReadFailed(130) and keeps 30 of 50; an unreadable
  // 512 between reads of 412 and 4076 still totals the 5000-byte length, so that file counts as
  // copied but partial; a stretch covering all 1024 bytes leaves no file, while 512 unreadable
  // plus 512 read from 4096 fails at 5120 and keeps 1024 of 2048. Start 2^53 + 1 has no exact
  // double, so its decimal answer tests exact integer formatting.
  const Script scripts[] = {
      {"three files of one source: jpg, jpg, pdf",
       {jpg(100, 50), jpg(4096, 10), {"pdf", "PDF", 9000, 20, kA}},
       join({openSource(kA),
             copyOne("JPEG/File1.jpg", 100, 50),
             copyOne("JPEG/File2.jpg", 4096, 10),
             copyOne("PDF/File3.pdf", 9000, 20),
             {{"#,0", {"0"}},
              {"****---- EXITING ----***** 0", {}},
              {kShellDone, {}},
              {kTimers, {}}}}),
       {"JPEG/File1.jpg", "JPEG/File2.jpg", "PDF/File3.pdf"},
       "3 of 3 files were copied",
       {}},
      {"a source that cannot be opened fails its files, the next source goes on",
       {jpg(0, 5, kA), jpg(10, 5, kA), jpg(20, 5, kB)},
       join({{{"#,0", {"1"}}, {"#,1", {kA}}, {"!,1,-1," + kA, {}}},
             openSource(kB),
             copyOne("JPEG/File1.jpg", 20, 5),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File1.jpg"},
       "1 of 3 files were copied",
       {T::kText_FailedHeading(), "JPEG file at byte 0: " + T::kText_SourceNotOpened(kA),
        "JPEG file at byte 10: " + T::kText_SourceNotOpened(kA)}},
      {"no read buffer for a source: the same",
       {jpg(0, 5, kA), jpg(20, 5, kB)},
       join({{{"#,0", {"1"}}, {"#,1", {kA}}, {"#,2", {"512"}}, {"!,0", {}}},
             openSource(kB),
             copyOne("JPEG/File1.jpg", 20, 5),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File1.jpg"},
       "1 of 2 files were copied",
       {T::kText_SourceNotPrepared(kA)}},
      {"an output file the tool cannot open fails alone and leaves no file",
       {jpg(0, 5), jpg(20, 5)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"!,2," + named("JPEG/File1.jpg"), {}}},
             copyOne("JPEG/File2.jpg", 20, 5),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File2.jpg"},
       "1 of 2 files were copied",
       {"File1.jpg (JPEG file at byte 0): " + T::kText_OutputNotCreated() + "\r"}},
      {"the source ending early fails the file, its part is kept cut, the next file goes on",
       {jpg(100, 50), jpg(4096, 10)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,50"}},
              {"#,5,30,100", {}},
              {"#,6", {}}},
             copyOne("JPEG/File2.jpg", 4096, 10),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File1 (cut).jpg", "JPEG/File2.jpg"},
       "1 of 2 files were copied",
       {"File1 (cut).jpg (JPEG file at byte 100): " + T::kText_ReadFailed(130) + "; " +
        T::kText_KeptCut(30, 50)}},
      {"a failed write with space left fails the file and goes on",
       {jpg(100, 50), jpg(4096, 10)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,50"}},
              {"#,5,-1,100", {}}},
             copyOne("JPEG/File2.jpg", 4096, 10),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File2.jpg"},
       "1 of 2 files were copied",
       {"File1.jpg (JPEG file at byte 100): " + T::kText_WriteFailed() + "\r"}},
      {"a full output disk: 0 at the next prompt, the message, what was copied stays",
       {jpg(100, 50), jpg(4096, 10), jpg(9000, 10)},
       join({openSource(kA),
             copyOne("JPEG/File1.jpg", 100, 50),
             {{kFull, {}},
              {"#,0", {"2"}},
              {"#,3", {named("JPEG/File2.jpg")}},
              {"#,4", {"4096,10"}},
              {"#,5,-1,4096", {}},
              {"#,0", {"0"}},
              {"#,0", {}},
              {kTimers, {}}}}),
       {"JPEG/File1.jpg"},
       L::kText_InsufficientSpaceOnThisDisk(),
       {"1 of 3 files were copied",
        "File2.jpg (JPEG file at byte 4096): " + T::kText_OutputDiskFull() + "\r",
        "JPEG file at byte 9000: " + T::kText_NotCopied()}},
      {"the shell ends before 0 was answered: a failed end, the file in hand kept",
       {jpg(100, 50), jpg(4096, 10)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,50"}},
              {"#,5,20,100", {}},
              {kShellDone, {}},
              {"#,0", {}}}}),
       {"JPEG/File1 (cut).jpg"},
       T::kText_ToolEndedEarly(),
       {"0 of 2 files were copied",
        "File1 (cut).jpg (JPEG file at byte 100): " + T::kText_CutShort() + "; " +
            T::kText_KeptCut(20, 50)}},
      {"Stop acts while the tool is silent; the file it had read nothing of goes",
       {jpg(100, 50)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,50"}},
              {kStop, {}},
              {"#,5,50,100", {}},
              {"#,0", {}}}}),
       {},
       T::kText_Stopped(),
       {"0 of 1 file was copied", "File1.jpg (JPEG file at byte 100): " + T::kText_CutShort()}},
      {"sources that differ only in letter case are two sources",
       {jpg(0, 5, "/dev/a.img"), jpg(10, 5, "/dev/A.img")},
       join({openSource("/dev/a.img"),
             copyOne("JPEG/File1.jpg", 0, 5),
             openSource("/dev/A.img"),
             copyOne("JPEG/File2.jpg", 10, 5),
             {{"#,0", {"0"}}}}),
       {"JPEG/File1.jpg", "JPEG/File2.jpg"},
       "",
       {},
       true},
      {"an empty block size is answered 512",
       {jpg(0, 5)},
       join({openSource(kA, "512"), copyOne("JPEG/File1.jpg", 0, 5)}),
       {"JPEG/File1 (cut).jpg"},
       "",
       {},
       true,
       ""},
      {"a block size of 4096 is answered as it is",
       {jpg(0, 5)},
       openSource(kA, "4096"),
       {},
       "",
       {},
       true,
       "4096"},
      {"a tool that passes over the copy command: the file fails, the source is set up again",
       {jpg(0, 5), jpg(10, 5)},
       join({openSource(kA),
             {{"#,0", {"2"}}},
             openSource(kA),
             copyOne("JPEG/File1.jpg", 10, 5),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File1.jpg"},
       "1 of 2 files were copied",
       {T::kText_SourceNotPrepared(kA)}},
      {"no file chosen: 0 at once, and a summary without the rename offer",
       {},
       {{"#,0", {"0"}}, {kTimers, {}}},
       {},
       "0 of 0 files were copied",
       {}},
      {"starts and lengths go to the tool as exact integers; a range it cannot read fails",
       {jpg((uint64_t{1} << 53) + 1, 10), jpg(UINT64_MAX, 10)},
       join({openSource(kA),
             copyOne("JPEG/File1.jpg", (uint64_t{1} << 53) + 1, 10),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File2.jpg")}},
              {"#,4", {"18446744073709551615,10"}},
              {"!,3", {}},
              {"#,0", {"0"}},
              {kTimers, {}}}}),
       {"JPEG/File1.jpg"},
       "1 of 2 files were copied",
       {"File2.jpg (JPEG file at byte 18446744073709551615): " + T::kText_RangeNotTaken()}},
      {"lines that are no prompt are ignored",
       {jpg(0, 5)},
       join({{{"", {}}, {"AUTHENTICATED", {}}, {"#,7", {}}, {"!,3,x", {}}},
             openSource(kA),
             copyOne("JPEG/File1.jpg", 0, 5)}),
       {"JPEG/File1 (cut).jpg"},
       "",
       {},
       true},
      {"an unreadable stretch: the file is copied whole, counted and named partial",
       {jpg(100, 5000), jpg(8000, 10)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,5000"}},
              {"#,5,412,100", {}},
              {"#,7,512,512", {}},
              {"#,5,4076,1024", {}}},
             copyOne("JPEG/File2.jpg", 8000, 10),
             {{"#,0", {"0"}}, {kTimers, {}}}}),
       {"JPEG/File1.jpg", "JPEG/File2.jpg"},
       "2 of 2 files were copied",
       {toolruns::PartialFilesNote({{5000, 512, "JPEG/File1.jpg"}})}},
      {"a file of which nothing could be read leaves no file; one cut after a stretch is kept",
       {jpg(100, 1024), jpg(4096, 2048)},
       join({openSource(kA),
             {{"#,0", {"2"}},
              {"#,3", {named("JPEG/File1.jpg")}},
              {"#,4", {"100,1024"}},
              {"#,7,1024,100", {}},
              {"#,0", {"2"}},
              {"#,3", {named("JPEG/File2.jpg")}},
              {"#,4", {"4096,2048"}},
              {"#,7,512,4096", {}},
              {"#,5,512,4608", {}},
              {"#,6", {}},
              {"#,0", {"0"}},
              {kTimers, {}}}}),
       {"JPEG/File2 (cut).jpg"},
       "0 of 2 files were copied",
       {"File1.jpg (JPEG file at byte 100): " + T::kText_NothingRead() + "\r",
        "File2 (cut).jpg (JPEG file at byte 4096): " + T::kText_ReadFailed(5120) + "; " +
            T::kText_KeptCut(1024, 2048)}},
  };
  // Scripts share the fixture, each in a folder named by its index, with the asked messages
  // cleared so only its own are checked.
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    const fs::path folder = output_ / std::to_string(&script - scripts);
    fs::create_directory(folder);
    seam_->asked.clear();
    ScriptedSalvage job(shell_);
    ASSERT_TRUE(start(job, folder, script.chosen, script.blockSize));
    // Every start launches exactly one shell with this fixed command line before any tool line is
    // played.
    ASSERT_EQ(job.started,
              std::vector<std::string>{"sudo -p Password: nice -n -10 /bundle/Ombrin;sudo -k"});
    const fs::path dated = datedFolder(folder);
    ASSERT_FALSE(dated.empty());
    // Steps other than the four events are fed as tool lines with "<dated>" replaced by the real
    // path.
    for (const Step& step : script.steps) {
      SCOPED_TRACE(step.in);
      job.written.clear();
      if (step.in == kStop) {
        ASSERT_NE(job.pProgress, nullptr);
        // Stop is pressed on the progress window's own button, and the job must have stopped
        // before any further tool line arrives.
        job.pProgress->stopButton()->click();
        ASSERT_FALSE(job.Running()) << "Stop acts at once";
      } else if (step.in == kShellDone) {
        job.ShellDone();
      } else if (step.in == kTimers) {
        // Both one-shot timers are fired; a script does not say which of them its ending armed.
        job.Timer_CompletedSalvage_Action();
        job.Timer_RanOutOfSpace_Action();
      } else if (step.in == kFull) {
        job.freeBytes = 0;
      } else {
        job.GotLine(tovrin::ReplaceAllB(step.in, "<dated>", dated.string()));
      }
      std::vector<std::string> expected;
      for (const std::string& text : step.writes)
        expected.push_back(tovrin::ReplaceAllB(text, "<dated>", dated.string()));
      EXPECT_EQ(job.written, expected);
    }
    EXPECT_EQ(job.Running(), script.running);
    // The progress window exists exactly while the job runs.
    EXPECT_EQ(job.pProgress != nullptr, script.running);
    if (!script.running) {
      EXPECT_GE(job.ends, 1) << "the Harvest Shell is ended";
    }
    // An ending leaves no empty folder: the dated folder stays only with a file in it.
    if (!script.running) {
      EXPECT_EQ(fs::exists(dated), !script.kept.empty());
    }
    std::vector<std::string> there;
    std::vector<std::string> folders;
    std::error_code error;
    // With an error_code the walk yields no entries, instead of throwing, when the dated folder is
    // gone.
    for (fs::recursive_directory_iterator entry(dated, error), end; !error && entry != end;
         entry.increment(error))
      (entry->is_regular_file() ? there : folders)
          .push_back(entry->path().lexically_relative(dated).string());
    // kept is written in sorted order, so the found files are sorted before comparing.
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, script.kept);
    if (!script.running) {
      for (const std::string& folder : folders) {
        EXPECT_TRUE(std::ranges::any_of(script.kept, [&](const std::string& kept) {
          return kept.starts_with(folder + "/");
        })) << "an empty folder stays: " << folder;
      }
    }
    const std::vector<std::string> shown = messages();
    // A script with no expected message requires that nothing was shown, and the message checks
    // are skipped.
    if (script.message.empty()) {
      EXPECT_TRUE(shown.empty()) << shown.front();
      continue;
    }
    ASSERT_FALSE(shown.empty());
    // The first message must begin with the expected text; mentions may stand anywhere in it.
    EXPECT_EQ(shown.front().rfind(script.message, 0), 0u) << shown.front();
    // The folder is named where it is still there, and never once it is gone.
    EXPECT_EQ(shown.front().find(dated.string()) != std::string::npos, fs::exists(dated))
        << "names the folder only while it is there: " << shown.front();
    for (const std::string& text : script.mentions)
      EXPECT_NE(shown.front().find(text), std::string::npos) << text << "\nin: " << shown.front();
  }
}

// The first file's two chunks, 33554432 at 0 and 6445568 at 33554432, add to its 40000000 bytes,
// and the second file's 100 make blocksread 40000100; both files count as salvaged and numbered,
// though no "#,0" follows the second.
TEST_F(ExploreSalvageTranscript, ChunksAddUpInTheProgressCounts) {
  ScriptedSalvage job(shell_);
  ASSERT_TRUE(start(job, output_, {jpg(0, 40000000), jpg(50000000, 100)}));
  for (const char* line : {"#,0", "#,1", "#,2", "#,0", "#,3", "#,4", "#,5,33554432,0",
                           "#,5,6445568,33554432", "#,0", "#,3", "#,4", "#,5,100,50000000"})
    job.GotLine(line);
  EXPECT_EQ(job.blocksread, 40000100u);
  EXPECT_EQ(job.pSalvagedFiles, 2);
  EXPECT_EQ(job.filecounter, 2);
  // The progress window has them as they come, not at the display's next
  // turn: never "0 Bytes" while files are written.
  ASSERT_TRUE(job.pProgress);
  const explore::ProgressInfoPane& pane = job.pProgress->pane();
  // Pane value 0 must already equal the formatted 40000100 bytes right after these lines, without
  // the display's next turn.
  EXPECT_EQ(pane.value(0), gVarnholtGlobals1::Str_FormatByteCount(40000100.0));
  EXPECT_EQ(pane.value(5), "2") << "the files begun";
  EXPECT_EQ(pane.value(3).rfind("0 Bytes", 0), std::string::npos) << "a rate: " << pane.value(3);
}
