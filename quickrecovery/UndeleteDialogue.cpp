// The quick-recovery window's dialogue with the block-map tool and the
// scanner: every line the shell hands over, the answers to the scanner's
// prompts, and the walk over the free ranges.
#include "quickrecovery/PellmarUndeleteWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ToolDevice.h"
#include "quickrecovery/RunTexts.h"
#include "salvage/ToolLines.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace L = gVarnholtLanguageStrings;
using salvage::ToolLineKind;

namespace {

constexpr size_t kFreeRangeRecordsAt = 34;  // "VDB,Blankspace" and the 20-character count
constexpr size_t kFreeRangeRecordWidth = 40;

int32_t toInt32(double value) {
  if (!(value > 0)) return 0;  // also NaN
  return value >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(value);
}

}  // namespace

void PellmarUndeleteWindow::gAuthenticatedShell1_GotLine(const std::string& line) {
  // No run to serve (stopped, ended, or the sheet gone): the shell goes.
  if (!myprogress || myprogress->cancelled) {
    stopTools();
    Progress_Close();
    return;
  }
  switch (salvage::ClassifyToolLine(line)) {
    case ToolLineKind::OptionPrompt:
      answerOptionPrompt();
      break;
    case ToolLineKind::SourcePrompt:
      if (const std::string answer = Process_WriteName(); !answer.empty()) Shell_WriteLine(answer);
      break;
    case ToolLineKind::ScannerError:
      endRun(QuickRecoveryTexts::kText_ScannerError(salvage::ReadErrorText(line)));
      break;
    case ToolLineKind::Progress:
      takeCounts(line);
      break;
    case ToolLineKind::BadBlocks:
      BadBlocks = toInt32(static_cast<double>(salvage::ReadBadBlockCount(line)));
      break;
    case ToolLineKind::DiskFull:
      // Nothing more can be written: the tools go now, the message follows.
      executing = false;
      stopTools();
      Timer_RanOutOfSpace.SetMode(fw::TimerMode::Single);
      break;
    case ToolLineKind::Finished:
      sawFinished_ = true;
      if (executing) Timer_CompletedScanning.SetMode(fw::TimerMode::Single);
      break;
    case ToolLineKind::Question:
      Shell_WriteLine("0");
      break;
    case ToolLineKind::FatalDiskError:
      fataldiskerror = true;
      fatalReason_ = salvage::ReadErrorText(line);
      break;
    case ToolLineKind::BlockSize:
      devblockratio = toInt32(static_cast<double>(salvage::ReadBlockRatio(line)));
      break;
    case ToolLineKind::FreeRanges: {
      blankdata = line;
      const uint64_t present =
          line.size() > kFreeRangeRecordsAt ? (line.size() - kFreeRangeRecordsAt) / kFreeRangeRecordWidth : 0;
      rangesmax = static_cast<double>(std::min(salvage::ReadFreeRangeCount(line), present));
      break;
    }
    case ToolLineKind::MapError:
      endRun(QuickRecoveryTexts::kText_FreeSpaceUnreadable(salvage::ReadErrorText(line)));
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
    endRun(QuickRecoveryTexts::kText_FreeSpaceUnreadable(QuickRecoveryTexts::kText_ToolEndedUnfinished()));
    return;
  }
  if (!DastrelLines1.empty()) {
    const std::string next = DastrelLines1.front();
    DastrelLines1.erase(DastrelLines1.begin());
    Shell_WriteLine(next);
  } else if (rangesindex < rangesmax) {
    Setup_NewSegment();
  } else {
    Shell_WriteLine("q");
  }
}

void PellmarUndeleteWindow::Setup_NewSegment() {
  if (fataldiskerror) {
    rangesmax = 0;
    devblockratio = 0;
  }
  std::string line = "q";
  if (devblockratio >= 1 && rangesindex < rangesmax) {
    const salvage::FreeRange range = salvage::ReadFreeRange(blankdata, static_cast<uint64_t>(rangesindex));
    const double start = static_cast<double>(range.start);
    if (rangesindex == 0)
      scanskipped = start;
    else
      scanskipped += start - lastend;
    lastend = start + static_cast<double>(range.length);
    ++rangesindex;
    line = rangeOptionLine(std::to_string(range.start), std::to_string(range.length));
  }
  Shell_WriteLine(line);
}

std::string PellmarUndeleteWindow::Process_WriteName() {
  // Looked up at every prompt: a disk plugged in again may now have another node.
  const platform::ToolDevice device = platform::ToolDevicePath(thedevice);
  if (!device.usable()) {
    endRun(device.refusal);
    return "";
  }
  return salvage::SourceLine(device.path);
}

void PellmarUndeleteWindow::takeCounts(const std::string& line) {
  blocksread = static_cast<double>(salvage::ReadProgressBytes(line));
  filecounter = toInt32(static_cast<double>(salvage::ReadNumberField(line, 4)));
  if (devsize > 0 && devsize < blocksread) blocksread = devsize;
  myprogress->SetBadBlockCount(BadBlocks);
  myprogress->SetStatus(L::kCaption_Processing());
  myprogress->SetByteCount(blocksread + scanskipped);
  myprogress->SetFileCount(filecounter);
  myprogress->SetProgressMaximum(100);
  // A device of unknown size (0) has no percentage.
  if (devsize > 0) myprogress->SetProgressValue(toInt32((blocksread + scanskipped) / devsize * 100));
}
