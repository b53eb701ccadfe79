// Declared file types: a name for a set of file-name extensions and Mac type
// and creator codes. The program declares its types once at start-up; dialogs
// and other code then name a type by its Name.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace fw {

struct FileType {
  std::string Name;
  std::string
      Extensions;       // with their leading dots, separated by ";" (".h;.cpp"); empty for any file
  std::string MacType;  // four characters, or empty
  std::string MacCreator;  // four characters, or empty

  // The extensions one by one, each with its leading dot.
  std::vector<std::string> extensionList() const;
  // A file dialog's name filter: "text/plain (*.asc *.txt)", or "All files (*)"
  // for a type without extensions, whatever its name.
  QString nameFilter() const;
};

// Declares a type; a second declaration of the same name replaces the first.
void DeclareFileType(const FileType& type);
// The declared type of that name (exact name); throws std::out_of_range when
// none is declared.
const FileType& FileTypeNamed(const std::string& name);

}  // namespace fw
