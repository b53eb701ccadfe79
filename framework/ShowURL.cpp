/*
 * Returns the seam's recorded answer when takeLaunch gives one; otherwise QDesktopServices opens
 * the address.
 */
#include "framework/ShowURL.h"

#include <QDesktopServices>
#include <QUrl>

#include "framework/DialogSeam.h"

namespace fw {

bool ShowURL(const std::string& url) {
  if (const std::optional<bool> launched = DialogSeam::takeLaunch(url)) return *launched;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace fw
