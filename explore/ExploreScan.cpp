#include "explore/ExploreScan.h"

#include <algorithm>

#include "base/Text.h"
#include "devices/DriveQueries.h"
#include "framework/ClosedShellEnding.h"
#include "formats/SalvageState.h"
#include "explore/ExploreOptionLines.h"
#include "explore/ExploreTexts.h"
#include "privileged/RefusalTexts.h"
#include "toolruns/EndingNotes.h"
#include "toolruns/ToolCommands.h"
#include "shared/DialogFunctions.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "devices/DriveTexts.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace T = ExploreTexts;
namespace G = gVarnholtGlobals1;

namespace {

constexpr const char* kScanShell = "Scan Shell";
// How many of the last files found a resumed scan looks at again: the
// scanner may have stopped inside the file after them.
constexpr size_t kResumeBack = 3;

}  // namespace

ExploreScan::ExploreScan(ExploreJobHost& host, JobShell& shell)
    : host_(host), shell_(shell) {
  Timer_CompletedScanning.SetPeriod(kCompletionDelayMs);
  Timer_CompletedScanning.OnAction([this] { Timer_CompletedScanning_Action(); });
  disp_updatetimer.SetPeriod(kDisplayPeriodMs);
  disp_updatetimer.OnAction([this] { disp_updatetimer_Action(); });
  offerTimer_.SetPeriod(0);
  offerTimer_.OnAction([this] { PushButton3_Action(Mode::EntireDevice, byteByByte_); });
}

ExploreScan::~ExploreScan() { Abandon(); }

void ExploreScan::PushButton3_Action(Mode mode, bool byteByByte) {
  Globals::Database_AddChronology(L::kCaption_Salvage(), L::kCaption_ButtonPressed(),
                                  L::kCaption_Start());
  LogModule::Application_Log(L::kCaption_Salvage());
  // Whether anything runs is asked first: a press during a scan changes nothing of it.
  if (running_ || host_.Executing()) return;
  LogModule::Application_Log("About to scan");
  Setup_StartFullScan(mode, byteByByte);
}

void ExploreScan::Ready() {
  if (!running_) shell_.SignIn();
}

bool ExploreScan::Setup_StartFullScan(Mode mode, bool byteByByte) {
  const ExploreDevice& device = host_.Device();
  device_.Forget();
  const platform::ToolDevice node = device_.Node();
  if (!node.usable()) {
    gDialogFunctions::Global_Dialog(node.refusal);
    return false;
  }
  const ExploreLineParts parts = ExploreLineParts::Current(device);
  if (!parts.customFile.empty() && !PlainArgument(parts.customFile)) {
    gDialogFunctions::Global_Dialog(T::kText_LineNotSendable(parts.customFile));
    return false;
  }
  // Only a stopped entire-device scan is resumed; a scan that covered the
  // device to its end leaves its files to be found again.
  const uint64_t resume = mode == Mode::EntireDevice ? resumeAt_.value_or(0) : 0;
  const bool resuming = mode == Mode::EntireDevice && resumeAt_.has_value();
  resumeAt_.reset();
  if (!resuming && device.devsize > 0 && scanCovered >= device.devsize) {
    host_.Cleanup_Reset();
    scanCovered = 0;
  }

  // Nothing of an earlier job may reach this one; a shell signed in ahead,
  // or still signing in, has run nothing yet: the scan waits for its sign-in.
  if (!shell_.ReadyForAJob()) shell_.End(kScanShell);
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  work.Reset();
  mode_ = mode;
  byteByByte_ = byteByByte;
  mask_ = PellmarFunctions::gPrefs_SalvageFilter + (byteByByte ? "1" : "");
  report = {};
  blockBytes_ = static_cast<uint64_t>(tovrin::Val(device.dablocksizeyo));
  scancompleted = scanlast = 0;
  awaitingSource_ = sawFinished_ = mapCompleted_ = false;
  foundStarts_.clear();
  disp_blocksread = done_ = 0;
  disp_badblocks.clear();
  disp_count.clear();

  if (mode == Mode::FreeSpace) {
    LogModule::Application_Log("About to scan freespace");
    // Progress is the place on the device that the walk has reached.
    total_ = device.devsize;
    scanskipped = 0;
    shell_.Queue(toolruns::BlockMapCommand(node.path, device.dablocksizeyo));
    shell_.Queue("echo COMPLETED\\,Setup");
  } else {
    offset_ = std::min(resume, device.devsize);
    scanskipped = offset_;
    total_ = device.devsize - offset_;
    const std::string line = WholeDeviceOptionLine(parts, offset_, total_, mask_);
    LogModule::Application_Log(" Command " + line);
    work.DastrelLines1.push_back(line);
    LogModule::Application_Log("About to scan the entire drive");
  }
  shell_.Queue(toolruns::ScannerCommand(true));
  scanCovered = mode == Mode::FreeSpace ? 0 : offset_;

  running_ = true;
  host_.SetExecuting(true);
  ProgressWindow& progress =
      host_.OpenProgress(T::kCaption_ScanTitle(gDriveFunctions::DeviceWords(device.thedevice)), total_);
  progress.onStop = [this] { Stop(); };
  disp_updatetimer.SetMode(fw::TimerMode::Multiple);
  shell_.Start();
  return true;
}

void ExploreScan::gAuthenticatedShell1_GotLine(const std::string& line) {
  if (!running_) return;  // after an ending: the tools are going
  const toolruns::ToolLineKind kind = toolruns::ClassifyToolLine(line);
  if (report.Take(kind, line) || work.TakeMapLine(kind, line)) return;
  switch (kind) {
    case toolruns::ToolLineKind::OptionPrompt:
      answerOptionPrompt();
      break;
    case toolruns::ToolLineKind::SourcePrompt: {
      awaitingSource_ = false;
      // Checked at every run: the device may have gone since the last.
      const platform::ToolDevice node = device_.Node();
      if (!node.usable()) return endEarly(node.refusal);
      shell_.WriteLine(toolruns::SourceLine(node.path));
      break;
    }
    case toolruns::ToolLineKind::Question:
      shell_.WriteLine("0");
      break;
    case toolruns::ToolLineKind::SetupCompleted:
      mUpdate();
      // Quorrel has ended: without its whole map there is nothing to walk.
      if (mode_ == Mode::FreeSpace && !(mapCompleted_ && work.Mapped()))
        failBlockMap(report.lastError.empty() ? T::kText_ToolEndedUnfinished() : report.lastError);
      break;
    case toolruns::ToolLineKind::Progress:
      takeProgress(line);
      break;
    case toolruns::ToolLineKind::FoundFile:
      takeFoundFile(line);
      break;
    case toolruns::ToolLineKind::Finished:
      sawFinished_ = true;
      Timer_CompletedScanning.SetMode(fw::TimerMode::Single);
      break;
    case toolruns::ToolLineKind::DeviceGone:
      endEarly(T::kText_DeviceRemoved());
      break;
    case toolruns::ToolLineKind::MapError:
      failBlockMap(toolruns::ReadErrorText(line));
      break;
    case toolruns::ToolLineKind::MapCompleted:
      mapCompleted_ = true;
      break;
    default:
      break;
  }
}

void ExploreScan::answerOptionPrompt() {
  // The scanner asks for options again without having asked for the
  // source of the line it was given: it refused that line.
  if (awaitingSource_) return endEarly(T::kText_ScannerRefused(report.lastError));
  if (report.fataldiskerror) work.StopRanges();
  const std::string answer = work.NextAnswer(
      [this](const toolruns::FreeRange& range, uint64_t) { return Setup_NewSegment(range); });
  LogModule::Application_Log(answer);
  awaitingSource_ = answer != "q";
  shell_.WriteLine(answer);
}

std::string ExploreScan::Setup_NewSegment(const toolruns::FreeRange& range) {
  LogModule::Application_Log("SCANNING FROM THE START OF SEGMENT " +
                             std::to_string(work.rangesindex - 1));
  scanskipped = range.start;
  scancompleted += scanlast;
  scanlast = range.length;
  return FreeRangeOptionLine(ExploreLineParts::Current(host_.Device()), range.start, range.length,
                             mask_);
}

void ExploreScan::takeProgress(const std::string& line) {
  // The scanner counts its bytes across its runs; the runs before this one
  // covered `scancompleted` of them (or less, where a range ran past the end).
  const uint64_t scanned = toolruns::ReadProgressBytes(line);
  const uint64_t size = host_.Device().devsize;
  if (mode_ == Mode::FreeSpace) {
    const uint64_t inRange = scanned > scancompleted ? scanned - scancompleted : 0;
    done_ = std::min(size, scanskipped + std::min(inRange, size));
    scanCovered = done_;
  } else {
    done_ = std::min(scanned, total_);
    scanCovered = offset_ + done_;
  }
  mUpdate();
}

void ExploreScan::takeFoundFile(const std::string& line) {
  const FoundFile file = toolruns::ReadFoundFile(line);
  foundStarts_.push_back(file.start);
  host_.Process_FoundFile(file);
}

void ExploreScan::mUpdate() {
  disp_blocksread = done_;
  disp_badblocks = G::Str_FormatByteCount(static_cast<double>(report.BadBlocks * blockBytes_));
}

void ExploreScan::disp_updatetimer_Action() {
  ProgressWindow* progress = host_.Progress();
  if (!running_ || !progress) return;
  // The found count as the window shows it now, not as it was at the last
  // progress line: the progress window and the window agree.
  host_.ShowFoundCount();
  disp_count = G::Str_Format(static_cast<double>(host_.FoundFileCount()), ",#");
  progress->mUpdate(disp_blocksread, disp_badblocks, disp_count, "");
}

void ExploreScan::Timer_CompletedScanning_Action() {
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  if (!running_ || endedByQuit()) return;
  if (report.fataldiskerror) return endEarly(T::kText_DeviceUnreadable(report.fatalReason));
  finish("Scan Thread");
  mUpdate();  // the bad blocks' bytes, with the last count
  Globals::Application_Completed(
      L::kCaption_Salvage(), gDriveFunctions::Str_NoteDevice(host_.Device().thedevice),
      report.BadBlocks ? T::kText_BadBlocksUnread(report.BadBlocks, disp_badblocks) : "");
  host_.MakeSalvageDefault();
  if (gDialogFunctions::Global_Dialog(L::kText_SalvageSaveResults(), L::kCaption_OK(),
                                      L::kCaption_Cancel()))
    host_.SaveResults();
}

void ExploreScan::gAuthenticatedShell1_Done() {
  // Bash ended, or ran its last command, without the scanner's "Finished";
  // a Done of our own end is none of these.
  if (!running_ || shell_.Ending() || sawFinished_) return;
  endEarly(T::kText_ToolEndedUnfinished());
}

void ExploreScan::gAuthenticatedShell1_Refused() {
  if (!running_) return;
  // The block-map tool runs first on the free space and makes its map;
  // once the map is made, the tool refused is the scanner.
  if (mode_ == Mode::FreeSpace && !mapCompleted_)
    return failBlockMap(RefusalTexts::kText_ToolRefused("Quorrel"));
  endEarly(RefusalTexts::kText_ToolRefused("Mennick"));
}

void ExploreScan::Stop() {
  if (!running_) return;
  if (mode_ == Mode::EntireDevice) resumeAt_ = resumePoint();
  // A tool that a device holds in a read cannot end until the device
  // answers: one still running once the shell's ending is over is said to wait.
  const std::vector<pid_t> tools = shell_.Tools();
  finish();
  const bool toolsEnded = fw::ProcessesEnd(tools, fw::kClosedShellEnding);
  gDialogFunctions::Global_Dialog(
      (toolsEnded ? T::kText_ScanStopped()
                  : T::kText_ScanStopped() + " " + toolruns::ScannerWaitsNote()) +
      "\r\r" + T::kText_KeptFiles(host_.FoundFileCount()));
}

uint64_t ExploreScan::resumePoint() const {
  if (foundStarts_.empty()) return offset_;
  std::vector<uint64_t> starts = foundStarts_;
  std::sort(starts.begin(), starts.end());
  return starts[starts.size() > kResumeBack ? starts.size() - kResumeBack : 0];
}

void ExploreScan::Abandon() {
  offerTimer_.SetMode(fw::TimerMode::Off);
  if (running_) finish();
}

void ExploreScan::StoreEmptied() {
  resumeAt_.reset();
  scanCovered = 0;
}

void ExploreScan::finish(const char* reason) {
  running_ = false;
  Timer_CompletedScanning.SetMode(fw::TimerMode::Off);
  disp_updatetimer.SetMode(fw::TimerMode::Off);
  shell_.End(reason);
  if (ProgressWindow* progress = host_.Progress()) progress->onStop = nullptr;
  host_.CloseProgress();
  host_.SetExecuting(false);
}

bool ExploreScan::endedByQuit() {
  if (!G::gQuitting) return false;
  // No word while the program quits: the files found stay, and the window's
  // close offers to save them.
  finish();
  return true;
}

void ExploreScan::endEarly(const std::string& why) {
  if (endedByQuit()) return;
  finish();
  gDialogFunctions::Global_Dialog(T::kText_ScanEndedEarly(why) + "\r\r" +
                                  T::kText_KeptFiles(host_.FoundFileCount()));
}

void ExploreScan::failBlockMap(const std::string& reason) {
  if (endedByQuit()) return;
  finish();
  const std::string message =
      T::kText_FreeSpaceUnreadable(reason) + "\r\r" + T::kText_OfferEntireDevice();
  if (gDialogFunctions::Global_Dialog(message, L::kCaption_OK(), L::kCaption_Cancel()))
    offerTimer_.SetMode(fw::TimerMode::Single);
}

}  // namespace explore
