// The lines Halvick prints, each "Halvick," then its kind:
//   Halvick,progress,<percent>
//   Halvick,Error,<message>                      an example left out, and why
//   Halvick,Examples,<used>,<given>
//   Halvick,SOFIdentifier,<n>,<offset>,<length>,<hex bytes>
//   Halvick,EOFIdentifier,<n>,<extra>,<length>,<hex bytes>
//   Halvick,Failed,<reason>                      no pattern was learned
//   Halvick,Finished
#pragma once

#include "Learner.h"

#include <string>

namespace halvick {

std::string HexBytes(const std::vector<uint8_t>& bytes);  // "FFD8", upper case, no blanks
std::string ProgressLine(int percent);
std::string ErrorLine(const std::string& message);
std::string ExamplesLine(size_t used, size_t given);
// The identifier lines, or the failure line, of a learned result.
std::string ResultLines(const Learned& learned);
std::string FinishedLine();

}  // namespace halvick
