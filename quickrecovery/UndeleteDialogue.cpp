// The quick-recovery window's dialogue with the block-map tool and the
// scanner: every line the shell hands over, the answers to the scanner's
// prompts, and the walk over the free ranges.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ToolDevice.h"
#include "privileged/TerminalLine.h"
#include "quickrecovery/RunTexts.h"
#include "toolruns/ToolLines.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace L = gVarnholtLanguageStrings;
using toolruns::ToolLineKind;

namespace {

int32_t toInt32(double value) {
  if (!(value > 0)) return 0;  // also NaN
  return value >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(value);
}

}  // namespace

void PellmarUndeleteWindow::gAuthenticatedShell1_GotLine(const std::string& line) {
  // The sign-in's own lines, on a shell signed in before any run.
  if (!executing && Shell_SignedInAhead()) return;
  // No run to serve (stopped, ended, or the sheet gone): the shell goes.
  if (!myprogress || myprogress->cancelled) {
    stopTools();
    Progress_Close();
    return;
  }
  const ToolLineKind kind = toolruns::ClassifyToolLine(line);
  if (work.TakeMapLine(kind, line)) return;
  switch (kind) {
    case ToolLineKind::OptionPrompt:
      answerOptionPrompt();
      break;
    case ToolLineKind::SourcePrompt:
      if (const std::string answer = Process_WriteName(); !answer.empty()) Shell_WriteLine(answer);
      break;
    case ToolLineKind::ScannerError:
      endRun(QuickRecoveryTexts::kText_ScannerError(toolruns::ReadErrorText(line)));
      break;
    case ToolLineKind::Progress:
      takeCounts(line);
      break;
    case ToolLineKind::BadBlocks:
      BadBlocks = toInt32(static_cast<double>(toolruns::ReadBadBlockCount(line)));
      break;
    case ToolLineKind::DiskFull:
      // Nothing more can be written: the tools go now, the message follows
      // and says how far the scan got.
      searchedAtDiskFull_ = static_cast<double>(toolruns::ReadProgressBytes(line));
      executing = false;
      stopTools();
      Timer_RanOutOfSpace.SetMode(fw::TimerMode::Single);
      break;
    case ToolLineKind::CutFile:
      cutFiles_.push_back(toolruns::ReadOutputFileNote(line, kind));
      break;
    case ToolLineKind::PartialFile:
      partialFiles_.push_back(toolruns::ReadOutputFileNote(line, kind));
      break;
    case ToolLineKind::LeftOut:
      leftOut_.push_back(toolruns::ReadOutputFileNote(line, kind));
      break;
    case ToolLineKind::Finished:
      sawFinished_ = true;
      if (executing) Timer_CompletedScanning.SetMode(fw::TimerMode::Single);
      break;
    case ToolLineKind::Question:
      Shell_WriteLine("0");
      break;
    case ToolLineKind::DeviceGone:
      endRun(QuickRecoveryTexts::kText_DeviceRemoved());
      break;
    case ToolLineKind::FatalDiskError:
      fataldiskerror = true;
      fatalReason_ = toolruns::ReadErrorText(line);
      break;
    case ToolLineKind::MapError:
      endRun(QuickRecoveryTexts::kText_FreeSpaceUnreadable(toolruns::ReadErrorText(line)));
      break;
    case ToolLineKind::MapCompleted:
      // The first range goes at the scanner's first prompt, never before:
      // until the scanner reads, bash would take the line as a command.
      sawMapCompleted_ = true;
      myprogress->SetProgressMaximum(100);
      myprogress->SetProgressValue(0);
      break;
    default:
      break;
  }
}

void PellmarUndeleteWindow::answerOptionPrompt() {
  if (UndeleteMode() && !sawMapCompleted_) {
    // The block-map tool ended without a map (missing, crashed): there are
    // no free ranges to scan, and "nothing found" would be a wrong answer.
    endRun(QuickRecoveryTexts::kText_FreeSpaceUnreadable(
        QuickRecoveryTexts::kText_ToolEndedUnfinished()));
    return;
  }
  if (fataldiskerror) work.StopRanges();
  // As many free ranges as one line of the terminal holds: each prompt and
  // its source answer cost a round through sudo and the scanner.
  Shell_WriteLine(work.NextBlockAnswer(
      [this](const std::vector<toolruns::FreeRange>& ranges) { return rangeOptionLine(ranges); },
      privileged::kMaxTerminalLine));
}

std::string PellmarUndeleteWindow::Process_WriteName() {
  // Looked up once a run, and again only when the node no longer is that device.
  const platform::ToolDevice device = runDevice_.Node();
  if (!device.usable()) {
    endRun(device.refusal);
    return "";
  }
  return toolruns::SourceLine(device.path);
}

void PellmarUndeleteWindow::takeCounts(const std::string& line) {
  const uint64_t scanned = toolruns::ReadProgressBytes(line);
  blocksread = static_cast<double>(scanned);
  scanskipped = static_cast<double>(work.SkippedBefore(scanned));
  filecounter = toInt32(static_cast<double>(toolruns::ReadNumberField(line, 4)));
  if (devsize > 0 && devsize < blocksread) blocksread = devsize;
  myprogress->SetBadBlockCount(BadBlocks);
  myprogress->SetStatus(L::kCaption_Processing());
  myprogress->SetByteCount(blocksread + scanskipped);
  myprogress->SetFileCount(filecounter);
  myprogress->SetProgressMaximum(100);
  // A device of unknown size (0) has no percentage.
  if (devsize > 0)
    myprogress->SetProgressValue(toInt32((blocksread + scanskipped) / devsize * 100));
}
