#pragma once

#include <cstdint>
#include <string>

namespace ombrin {

// The lines the tool prints on standard output, each ended by a line feed
// and handed on at once (standard output is line-buffered).
namespace out {

void makeLineBuffered();
void prompt(int number);                                        // "#,N"
void sourceNotOpened(int openResult, const std::string& path);  // "!,1,R,PATH"
void bufferNotAllocated();                                      // "!,0"
void outputNotOpened(const std::string& path);                  // "!,2,PATH"
void rangeNotRead();  // "!,3": the range answer was not two numbers that fit
void sourceGone();    // "!,4": the source is no longer there; nothing more is read from it
void chunkWritten(std::int64_t written, std::int64_t offset);   // "#,5,N,OFFSET"
// "#,7,N,OFFSET": N bytes from OFFSET could not be read; they stand as zeros
// in the output and the range goes on after them.
void stretchUnreadable(std::int64_t length, std::int64_t offset);
void exiting(int command);

}  // namespace out

// The prompts by number.
enum Prompt {
  kAskCommand = 0,
  kAskSourcePath = 1,
  kAskBlockSize = 2,
  kAskOutputPath = 3,
  kAskRange = 4,
  kRangeEnded = 6,  // the source gives no byte at the offset: the range ends early
};

}  // namespace ombrin
