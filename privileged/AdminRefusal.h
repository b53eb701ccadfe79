// sudo's answers for an account that may not run the program's commands as
// administrator, and what the user is told then.
#pragma once

#include <string_view>

namespace privileged {

inline constexpr std::string_view kNoAdminAccessMessage =
    "This operation requires admin access. You are currently logged into this computer using an "
    "account with no "
    "admin privileges. Please use a different account or contact your administrator.";

// "... is not in the sudoers file" or "... is not allowed to execute ..."
// anywhere in the line.
bool IsNoAdminRefusal(std::string_view line);

}  // namespace privileged
