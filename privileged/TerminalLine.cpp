/*
 * Checks the length first, then each byte as unsigned, so bytes above 0x7F pass.
 */
#include "privileged/TerminalLine.h"

#include <algorithm>

namespace privileged {

bool FitsTerminalLine(std::string_view line) {
  return line.size() <= kMaxTerminalLine && std::none_of(line.begin(), line.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
         });
}

}  // namespace privileged
