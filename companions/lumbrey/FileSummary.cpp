/*
 * Summarise opens the file once, without following a link or blocking, checks with fstat that it
 * is a regular file, and reads its first kShownBytes through a QFile that takes over the
 * descriptor. The type is guessed from the name and those bytes, viewFor picks the view, and a PDF
 * or package no longer than kLargestDocument is read on into `document`. Each failure returns
 * early with the reason in `type` and the view left Refused.
 */
#include "FileSummary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <cerrno>
#include <cstring>

#include "base/UniqueFd.h"

namespace lumbrey {

namespace {

bool isPackage(const QMimeType& type) {
  return type.name().startsWith("application/vnd.oasis.opendocument.") ||
         type.name().startsWith("application/vnd.openxmlformats-officedocument.");
}

// The first match wins, so a PDF or a package is never taken for a picture, and a picture is never
// taken for media or text.
View viewFor(const QString& path, const QMimeType& type) {
  if (type.inherits("application/pdf")) return View::Pdf;
  if (isPackage(type)) return View::Package;
  if (QImageReader(path).canRead()) return View::Picture;
  if (type.name().startsWith("audio/") || type.name().startsWith("video/")) return View::Media;
  if (type.inherits("text/plain")) return View::Text;
  return View::Bytes;
}

}  // namespace

FileSummary Summarise(const QByteArray& localPath) {
  FileSummary summary;
  summary.path = QFile::decodeName(localPath);
  summary.name = QFileInfo(summary.path).fileName();
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  tovrin::UniqueFd descriptor(
      ::open(localPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // errno is still the one left by the failed open.
  if (!descriptor.isOpen()) {
    summary.type =
        QString("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return summary;
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    summary.type = "not a regular file";
    return summary;
  }
  summary.size = status.st_size;
  QFile file;
  if (!file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    summary.type = "cannot be read: " + file.errorString();
    return summary;
  }
  // With AutoCloseHandle the QFile closes the descriptor, so releasing it here keeps it from being
  // closed twice.
  descriptor.release();  // the file closes it now
  summary.head = file.read(kShownBytes);
  // A 5 MiB file gives a 4 MiB head, so cut is true.
  summary.cut = summary.size > summary.head.size();
  const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(summary.path, summary.head);
  summary.type = type.comment().isEmpty() ? type.name() : type.comment();
  summary.view = viewFor(summary.path, type);
  if ((summary.view == View::Pdf || summary.view == View::Package) &&
      summary.size <= kLargestDocument)
    summary.document = summary.head + file.read(kLargestDocument - summary.head.size());
  return summary;
}

}  // namespace lumbrey
