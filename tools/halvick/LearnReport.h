// The lines Halvick prints, each "Halvick," then its kind:
//   Halvick,progress,<percent>
//   Halvick,Error,<message>                      an example left out, and why
//   Halvick,TooLarge,<limit in bytes>,<path>     an example left out: larger than the limit
//   Halvick,Examples,<used>,<given>
//   Halvick,SOFIdentifier,<n>,<offset>,<length>,<hex bytes>
//   Halvick,EOFIdentifier,<n>,<extra>,<length>,<hex bytes>
//   Halvick,SizeLimit,<MiB>,<largest example's bytes>
//                                                where no end identifier was learned: the
//                                                largest file of the format the scanner
//                                                takes, twice the largest example
//   Halvick,Failed,<reason>                      no pattern was learned
//   Halvick,Finished
#pragma once

#include "Learner.h"

#include <string>

namespace halvick {

std::string HexBytes(const std::vector<uint8_t>& bytes);  // "FFD8", upper case, no blanks
std::string ProgressLine(int percent);
std::string ErrorLine(const std::string& message);
std::string TooLargeLine(const std::string& path);
std::string ExamplesLine(size_t used, size_t given);
// The identifier lines, or the failure line, of a learned result.
std::string ResultLines(const Learned& learned);
// The size limit of a format whose largest example has `largest` bytes.
std::string SizeLimitLine(uint64_t largest);
std::string FinishedLine();

}  // namespace halvick
