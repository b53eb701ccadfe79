/*
 * Keeps a process-wide registry of declared file types keyed by exact name, and turns a type's
 * extensions into Qt file-dialog name filters. Redeclaring a name replaces the entry. An unknown
 * name throws std::out_of_range, which callers catch to skip it.
 */
#include "framework/FileType.h"

#include <QObject>
#include <QStringList>

#include <map>
#include <stdexcept>

#include "base/Text.h"

namespace fw {

namespace {

std::map<std::string, FileType>& declaredTypes() {
  // A function-local static is built on first use, so declarations made during other static
  // initialisation still find it.
  static std::map<std::string, FileType> types;
  return types;
}

}  // namespace

std::vector<std::string> FileType::extensionList() const {
  std::vector<std::string> extensions;
  if (Extensions.empty()) return extensions;
  for (const std::string& extension : tovrin::Split(Extensions, ";"))
    if (!extension.empty()) extensions.push_back(extension);
  return extensions;
}

QString FileType::nameFilter() const {
  QStringList patterns;
  for (const std::string& extension : extensionList())
    patterns << "*" + QString::fromStdString(extension);
  // With no extensions, the type's name is not shown.
  if (patterns.isEmpty()) return QObject::tr("All files") + " (*)";
  return QString::fromStdString(Name) + " (" + patterns.join(' ') + ")";
}

void DeclareFileType(const FileType& type) { declaredTypes()[type.Name] = type; }

const FileType& FileTypeNamed(const std::string& name) {
  auto found = declaredTypes().find(name);
  if (found == declaredTypes().end())
    throw std::out_of_range("no file type is declared as " + name);
  return found->second;
}

}  // namespace fw
