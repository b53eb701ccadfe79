// LogModule: the program's one log writer. A line is the long date, " ", the
// long time, " - " and the message, stamped once for both sinks:
// - when gVarnholtGlobals1::gLogToScreen is set, it is added to the log
//   window (opened when none is), ended by a carriage return;
// - when a log file is chosen (gVarnholtGlobals1::logfilestream), it is
//   appended to that file as one line; the file is opened for each line.
// With neither set nothing is written. A line that cannot be written to the
// file is dropped without a message, and the next line tries again.
#pragma once

#include <string_view>

namespace LogModule {

void Application_Log(std::string_view message);

}  // namespace LogModule
