// The explore window's scan of its device ("Start a new scan").
//
// Free space: the block-map tool Quorrel reports the volume's free ranges,
// then one scanner run scans each range. Entire device: one scanner run over
// the device from 0, or, after a stopped entire-device scan, from a little
// before the last files that scan found. Every found file goes to the
// window's store; progress shows in the window's progress window.
//
// The tools run on the window's Scan Shell, one command after another:
//   free space:    Quorrel DEVICE; echo COMPLETED\,Setup; Mennick
//   entire device: Mennick
// The scanner is answered only at its prompts: an option line (a range, or
// the whole-device line) or "q" at "Dastrel,prompt:", the device at
// "Dastrel,SourceFile,prompt:", "0" at "Continue?".
//
// A scan ends in one of these ways, each with its word to the user: it
// completes ("Finished" with nothing amiss: the completion notice and the
// offer to save the results); the user stops it (at once, even while the
// tools are silent; a tool that the device holds in a read cannot end until
// the device answers, and the word then says it still waits); or it ends
// early and says why (the device could not be read further, the block map
// failed, the scanner refused its work or ended without finishing, sudo's
// rules refused a tool). The found files stay in every case. A scan that ends
// while the program quits says nothing: its window's close offers to save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/Timer.h"
#include "explore/ExploreJobHost.h"
#include "explore/JobShell.h"
#include "toolruns/ScannerWork.h"

namespace explore {

class ExploreScan {
 public:
  enum class Mode { FreeSpace, EntireDevice };
  static constexpr int kCompletionDelayMs = 500;
  static constexpr int kDisplayPeriodMs = 2000;

  ExploreScan(ExploreJobHost& host, JobShell& shell);
  ~ExploreScan();
  ExploreScan(const ExploreScan&) = delete;
  ExploreScan& operator=(const ExploreScan&) = delete;

  // "Start a new scan": starts nothing while the window runs a job.
  void PushButton3_Action(Mode mode, bool byteByByte);
  // Signs the Scan Shell in ahead of the scan (the window opens), so that
  // the scan's tools start at once; nothing while a scan runs. A scan
  // started while the sign-in still waits for sudo runs once it is signed in.
  void Ready();
  // The Scan Shell's events.
  void gAuthenticatedShell1_GotLine(const std::string& line);
  void gAuthenticatedShell1_Done();
  // sudo's rules refused the tool that was to run (Refused): the scan ends
  // and names it, as it ends early for any other reason.
  void gAuthenticatedShell1_Refused();
  // The progress window's Stop (and its close box).
  void Stop();
  // The window closes: the tools end, the progress window closes, no word.
  void Abandon();
  // The window emptied its store for another reason than a scan (an
  // import): nothing of the earlier scans counts for the next one.
  void StoreEmptied();

  bool Running() const { return running_; }
  // Where the next entire-device scan begins: 0, or near where a stopped one ended.
  uint64_t Setup_GetOffset() const { return resumeAt_.value_or(0); }

  // What the scan has done so far, as the tests and the window read it.
  const toolruns::ScannerWork& Work() const { return work; }
  const toolruns::ScannerReport& Report() const { return report; }
  uint64_t Covered() const { return scanCovered; }
  uint64_t ShownBlocksRead() const { return disp_blocksread; }
  const std::string& ShownBadBlocks() const { return disp_badblocks; }

  fw::Timer Timer_CompletedScanning;  // once, 500 ms after "Finished"
  fw::Timer disp_updatetimer;         // every 2000 ms while the scan runs
  void Timer_CompletedScanning_Action();
  void disp_updatetimer_Action();

 private:
  bool Setup_StartFullScan(Mode mode, bool byteByByte);
  void answerOptionPrompt();
  std::string Setup_NewSegment(const toolruns::FreeRange& range);
  void takeProgress(const std::string& line);
  void takeFoundFile(const std::string& line);
  void mUpdate();
  // Ends the running scan: tools, timers, progress window and job flag.
  void finish(const char* reason = "Scan Shell");
  // While the program quits, ends the scan without a word (true).
  bool endedByQuit();
  void endEarly(const std::string& why);
  void failBlockMap(const std::string& reason);
  uint64_t resumePoint() const;

  // The scan's state, as its dialogue keeps it.
  toolruns::ScannerWork work;
  uint64_t scanskipped = 0;        // where the current run began on the device
  uint64_t scancompleted = 0;      // the lengths of the free ranges before it
  uint64_t scanlast = 0;           // the current free range's length
  uint64_t scanCovered = 0;        // how far on the device the last scan came
  toolruns::ScannerReport report;  // bad blocks, errors and a fatal read error of this scan
  uint64_t blockBytes_ = 512;      // the device's block size, in which bad blocks are counted
  // The latest progress values, handed to the progress window by
  // disp_updatetimer; the found count is taken as it hands them.
  uint64_t disp_blocksread = 0;
  std::string disp_badblocks, disp_count;

  ExploreJobHost& host_;
  JobShell& shell_;
  platform::RunDevice device_{[this] { return host_.ToolDevice(); }};  // once a scan
  bool running_ = false;
  Mode mode_ = Mode::FreeSpace;
  bool byteByByte_ = false;
  std::string mask_;             // the category mask, taken at Start
  uint64_t offset_ = 0;          // where an entire-device scan began
  uint64_t total_ = 0;           // the progress window's total
  uint64_t done_ = 0;            // bytes of it covered
  bool awaitingSource_ = false;  // an option line was sent and its source not asked for
  bool sawFinished_ = false;
  bool mapCompleted_ = false;
  std::vector<uint64_t> foundStarts_;  // the files this scan reported
  std::optional<uint64_t> resumeAt_;   // set by a stopped entire-device scan
  fw::Timer offerTimer_;               // starts the entire-device scan the user accepted
};

}  // namespace explore
