/*
 * Makes a widget take drops of local files whose names end with an accepted extension, by
 * filtering the widget's drag and drop events. AcceptFileDrop gathers extensions from declared
 * file types; a type with no extensions sets a flag that accepts every local file. The event
 * filter runs acceptedPaths on drag enter, drag move and drop, and passes a drop's accepted paths
 * to DropObject.
 */
#include "framework/FileDrops.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

#include "framework/FileType.h"
#include "base/Text.h"

namespace fw {

// Parenting to the target ties this object's lifetime to it. The filter sees the target's events
// before the target does.
FileDrops::FileDrops(QWidget* target) : QObject(target) {
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

void FileDrops::AcceptFileDrop(std::string_view fileTypeName) {
  try {
    const FileType& type = FileTypeNamed(std::string(fileTypeName));
    const std::vector<std::string> extensions = type.extensionList();
    // Once set, anyFile_ is never cleared, so later types cannot narrow it.
    if (extensions.empty()) anyFile_ = true;
    extensions_.insert(extensions_.end(), extensions.begin(), extensions.end());
  } catch (const std::out_of_range&) {
  }
}

std::vector<std::string> FileDrops::acceptedPaths(const QMimeData& data) const {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    // The file system's own bytes, whatever the locale makes of them.
    std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    // Case-insensitive suffix match: "/x/Disk.DSK" matches ".dsk". Non-local URLs were skipped
    // above.
    const bool wanted = anyFile_ || std::any_of(extensions_.begin(), extensions_.end(),
                                                [&](const std::string& extension) {
                                                  return tovrin::endsWithNoCase(path, extension);
                                                });
    if (wanted) paths.push_back(std::move(path));
  }
  return paths;
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (acceptedPaths(*drag->mimeData()).empty())
        drag->ignore();
      else
        drag->acceptProposedAction();
      // Returning true keeps the target itself from handling the drag.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> paths = acceptedPaths(*drop->mimeData());
      if (paths.empty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // The drop is accepted even when no DropObject is set.
      if (DropObject) DropObject(paths);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace fw
