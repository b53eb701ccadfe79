/*
 * Formats each message once with the current locale's long date and time, then sends it to
 * whichever of the screen log and the log file are enabled.
 */
#include "shared/LogModule.h"

#include <QDateTime>
#include <QLocale>

#include <fstream>

#include "shared/LogWindow.h"
#include "shared/ProgramState.h"

namespace LogModule {

void Application_Log(std::string_view message) {
  const std::filesystem::path& file = gVarnholtGlobals1::logfilestream;
  // Returning before the clock is read means a disabled log costs nothing.
  if (!gVarnholtGlobals1::gLogToScreen && file.empty()) return;
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  std::string line = locale.toString(now.date(), QLocale::LongFormat).toStdString() + " " +
                     locale.toString(now.time(), QLocale::LongFormat).toStdString() + " - ";
  line += message;
  if (gVarnholtGlobals1::gLogToScreen) LogWindow::Instance().Append(line + "\r");
  if (file.empty()) return;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << line << '\n';
}

}  // namespace LogModule
