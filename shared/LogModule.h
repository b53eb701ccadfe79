// LogModule: the program's one log writer. A line is the long date, " ", the
// long time, " - " and the message. Lines go to the log file that the user
// chose (gVarnholtGlobals1::logfilestream); when none is chosen nothing is
// written. A line that cannot be written is dropped without a message.
#pragma once

#include <string_view>

namespace LogModule {

void Application_Log(std::string_view message);

}  // namespace LogModule
