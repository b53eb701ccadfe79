/*
 * Finds the display name of the default desktop application for a file from the freedesktop MIME
 * association files. DefaultApplicationName tries the file's MIME type, then its ancestors, then
 * application/octet-stream. For each type, applicationFor walks the mimeapps.list files and then
 * mimeinfo.cache. It returns the first listed desktop id whose .desktop file exists in an
 * applications folder. The Name entry of that file is the answer.
 */
#include "plugins/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>

namespace plugins {

namespace {

// The values of `key` in the [group] of an ini-style desktop file.
QString iniValue(const QString& file, const QString& group, const QString& key) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream lines(&in);
  bool inGroup = false;
  while (!lines.atEnd()) {
    const QString line = lines.readLine().trimmed();
    // Any header line switches groups; keys are compared trimmed, the first matching line in the
    // group wins, and the value is everything after the first '='.
    if (line.startsWith('['))
      inGroup = line == "[" + group + "]";
    else if (inGroup && line.section('=', 0, 0).trimmed() == key)
      return line.section('=', 1).trimmed();
  }
  return {};
}

QStringList applicationFolders() {
  return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// The .desktop file of a desktop id, where the search order finds it first.
QString desktopFile(const QString& id) {
  for (const QString& folder : applicationFolders()) {
    const QString file = QDir(folder).filePath(id);
    if (QFile::exists(file)) return file;
  }
  return {};
}

// The lists that name default applications, most important first.
QStringList defaultLists() {
  QStringList lists;
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    lists << QDir(folder).filePath("mimeapps.list");
  for (const QString& folder : applicationFolders())
    lists << QDir(folder).filePath("mimeapps.list");
  for (const QString& folder : applicationFolders())
    lists << QDir(folder).filePath("mimeinfo.cache");
  return lists;
}

QString applicationFor(const QString& mimeType) {
  for (const QString& list : defaultLists()) {
    // mimeinfo.cache files keep their entries under "MIME Cache", while mimeapps.list files use
    // "Default Applications".
    const QString group = list.endsWith("mimeinfo.cache") ? "MIME Cache" : "Default Applications";
    // Values are semicolon-separated desktop ids, so for "a.desktop;b.desktop;" the first one that
    // has a file is returned.
    for (const QString& id : iniValue(list, group, mimeType).split(';', Qt::SkipEmptyParts)) {
      const QString file = desktopFile(id.trimmed());
      if (!file.isEmpty()) return file;
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> DefaultApplicationName(const std::string& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  QStringList types;
  // The file's own type comes before its ancestors, so the most specific association is tried
  // first.
  if (type.isValid()) types << type.name() << type.allAncestors();
  // Every file is at least a stream of bytes.
  if (!types.contains("application/octet-stream")) types << "application/octet-stream";
  for (const QString& mimeType : types) {
    const QString file = applicationFor(mimeType);
    if (file.isEmpty()) continue;
    // An application whose file has no Name is skipped, and the search goes on with the next type.
    const QString name = iniValue(file, "Desktop Entry", "Name");
    if (!name.isEmpty()) return name.toStdString();
  }
  return std::nullopt;
}

}  // namespace plugins
