#include "framework/ShowURL.h"

#include <QDesktopServices>
#include <QUrl>

#include "framework/DialogSeam.h"

namespace fw {

bool ShowURL(const std::string& url) {
  if (DialogSeam::takeLaunch(url)) return true;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace fw
