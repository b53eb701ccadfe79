/*
 * Formats the date in the system locale's long form, turns each '/' and ':' into '_', then puts
 * the caption and a blank before it.
 */
#include "salvage/DatedFolder.h"

#include <QLocale>

namespace salvage {

std::string DatedFolderName(const std::string& caption, const QDate& date) {
  std::string text = QLocale::system().toString(date, QLocale::LongFormat).toStdString();
  for (char& c : text)
    if (c == '/' || c == ':') c = '_';
  return caption + " " + text;
}

}  // namespace salvage
