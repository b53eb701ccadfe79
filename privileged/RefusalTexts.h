// What the user is told when this computer's sudo rules refuse the account
// one program after it has signed in (privileged/AdminRefusal.h): that
// program alone did not run, and it is named, so that an administrator can
// allow it. Localisable as the program's other texts are ("RefusalTexts."
// and the function's name).
#pragma once

#include <string>
#include <string_view>

namespace RefusalTexts {

// "the sudo rules of this computer do not allow your account to run
// /usr/sbin/losetup as administrator", to stand inside a sentence.
std::string kText_RulesRefuse(const std::string& program);

// Why a run of one of the program's own tools (`tool`: its name in the tool
// folder, ShellModule::ToolPath) ended: the rules' refusal, naming the
// tool's path, and what the user can do about it. It follows a colon and
// ends with a full stop, as the work windows' reasons do.
std::string kText_ToolRefused(std::string_view tool);

}  // namespace RefusalTexts
