#include "shared/LogModule.h"

#include <QDateTime>
#include <QLocale>

#include <fstream>

#include "shared/ProgramState.h"

namespace LogModule {

void Application_Log(std::string_view message) {
  const std::filesystem::path& file = gVarnholtGlobals1::logfilestream;
  if (file.empty()) return;
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  const std::string stamp = locale.toString(now.date(), QLocale::LongFormat).toStdString() + " " +
                            locale.toString(now.time(), QLocale::LongFormat).toStdString();
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << stamp << " - " << message << '\n';
}

}  // namespace LogModule
