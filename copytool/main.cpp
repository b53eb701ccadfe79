// Ombrin: copies byte ranges of a device into files, driven line by line on
// standard input and output (see ProtocolOutput.h for the lines it prints).

#include "OutputFile.h"
#include "ProtocolInput.h"
#include "ProtocolOutput.h"
#include "RangeCopier.h"
#include "SourceWindow.h"

#include <cstdio>

namespace ombrin {
namespace {

constexpr std::size_t kMaxSourcePathChars = 1022;
constexpr std::size_t kMaxOutputPathChars = 4094;

enum class Next { Continue, End };

Next endOnInputEnd(AnswerStatus status) {
  return status == AnswerStatus::EndOfInput ? Next::End : Next::Continue;
}

// Command 1: set the source and its block size. Any earlier source is gone
// first, so a failure leaves no source set.
Next setSource(ProtocolInput& input, SourceWindow& source) {
  source.close();
  out::prompt(kAskSourcePath);
  const auto path = input.readPathLine(kMaxSourcePathChars);
  if (!path.ok()) return Next::End;

  const int opened = path.value.usable() ? source.open(path.value.text) : -1;
  if (opened < 0) {
    out::sourceNotOpened(-1, path.value.text);
    return Next::Continue;
  }

  out::prompt(kAskBlockSize);
  const auto blockSize = input.readInt64();
  if (blockSize.status == AnswerStatus::EndOfInput) return Next::End;
  if (!blockSize.ok() || !source.prepare(blockSize.value)) {
    source.close();
    out::bufferNotAllocated();
  }
  return Next::Continue;
}

// Command 2: copy one range of the source into one output file.
Next copyOneRange(ProtocolInput& input, SourceWindow& source, OutputFile& output) {
  out::prompt(kAskOutputPath);
  const auto path = input.readPathLine(kMaxOutputPathChars);
  if (!path.ok()) return Next::End;
  if (!path.value.usable() || !output.open(path.value.text)) {
    out::outputNotOpened(path.value.text);
    return Next::Continue;
  }

  out::prompt(kAskRange);
  const auto range = input.readOffsetAndLength();
  if (range.ok())
    copyRange(source, output, range.value.offset, range.value.length);
  else if (range.status == AnswerStatus::Malformed)
    out::rangeNotRead();
  output.close();
  return endOnInputEnd(range.status);
}

int run() {
  out::makeLineBuffered();
  ProtocolInput input(stdin);
  SourceWindow source;
  OutputFile output;

  Next next = Next::Continue;
  while (next == Next::Continue) {
    out::prompt(kAskCommand);
    const auto command = input.readInt32();
    if (!command.ok()) {
      next = endOnInputEnd(command.status);
      continue;
    }
    switch (command.value) {
      case 0:
        next = Next::End;
        break;
      case 1:
        next = setSource(input, source);
        break;
      case 2:
        if (source.isReady()) next = copyOneRange(input, source, output);
        break;
      default:
        break;
    }
  }

  source.close();
  output.close();
  out::exiting(0);
  return 0;
}

}  // namespace
}  // namespace ombrin

int main() { return ombrin::run(); }
