// FolderItem::Launch: through the desktop's own opening of files and folders.
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "framework/DialogSeam.h"
#include "framework/FolderItem.h"

namespace fw {

bool FolderItem::Launch(bool /*activate: the desktop brings what it opens to the front*/) const {
  if (const std::optional<bool> launched = DialogSeam::takeLaunch(POSIXPath())) return *launched;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(POSIXPath().c_str())));
}

}  // namespace fw
