#include "toolruns/DatedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>

#include <cerrno>
#include <system_error>

#include "base/UniqueFd.h"

namespace toolruns {

namespace {

std::string systemError() { return std::generic_category().message(errno); }

}  // namespace

std::string DatedFolderName(const std::string& caption, const QDate& date) {
  std::string text = QLocale::system().toString(date, QLocale::LongFormat).toStdString();
  for (char& c : text)
    if (c == '/' || c == ':') c = '_';
  return caption + " " + text;
}

MadeFolder MakeDatedFolder(const std::string& chosenPath, const std::string& name) {
  MadeFolder made{chosenPath + "/" + name, {}};
  if (chosenPath.empty() || chosenPath.front() != '/' || name.empty() || name == "." ||
      name == ".." || name.find('/') != std::string::npos) {
    made.error = "it is not a folder name";
    return made;
  }
  const tovrin::UniqueFd chosen(
      ::open(chosenPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!chosen.isOpen() || ::mkdirat(chosen.get(), name.c_str(), 0777) != 0) {
    made.error = systemError();
    return made;
  }
  struct stat info {};
  if (::fstatat(chosen.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    made.error = systemError();
  else if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    made.error = "it was replaced by something else than our folder";
  return made;
}

}  // namespace toolruns
