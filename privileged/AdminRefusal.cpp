/*
 * Recognises sudo's refusals by searching one line of output for either of two phrases.
 */
#include "privileged/AdminRefusal.h"

#include "base/Text.h"

namespace privileged {

bool IsSudoRefusal(std::string_view line) {
  return tovrin::findNoCase(line, "is not in the sudoers file") != std::string_view::npos ||
         tovrin::findNoCase(line, "is not allowed to execute") != std::string_view::npos;
}

}  // namespace privileged
