// sudo's answers for an account that may not run the program's commands as
// administrator (the user is then told gVarnholtLanguageStrings::kText_NoAdminAccess).
#pragma once

#include <string_view>

namespace privileged {

// "... is not in the sudoers file" or "... is not allowed to execute ..."
// anywhere in the line.
bool IsNoAdminRefusal(std::string_view line);

}  // namespace privileged
