// sudo's answers when its rules refuse the account a command as
// administrator. Met while a shell signs in, they mean the account has no
// administrator rights (the user is then told
// gVarnholtLanguageStrings::kText_NoAdminAccess); met later, only that one
// command was refused.
#pragma once

#include <string_view>

namespace privileged {

// "... is not in the sudoers file" or "... is not allowed to execute ..."
// anywhere in the line.
bool IsSudoRefusal(std::string_view line);

}  // namespace privileged
