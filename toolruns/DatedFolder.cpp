#include "toolruns/DatedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>

#include <cerrno>
#include <filesystem>
#include <vector>
#include <system_error>

#include "base/UniqueFd.h"

namespace toolruns {

namespace {

std::string systemError() { return std::generic_category().message(errno); }

// Removes the empty folders in `folder` and below, deepest first, then
// `folder` itself when it is left empty; whether it is still there.
bool removeEmptyIn(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> inside;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->is_directory(error) && !it->is_symlink(error)) inside.push_back(it->path());
  for (const std::filesystem::path& child : inside) removeEmptyIn(child);
  if (std::filesystem::is_empty(folder, error) && !error) std::filesystem::remove(folder, error);
  return std::filesystem::exists(std::filesystem::symlink_status(folder, error));
}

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
  if (!chosen.isOpen() || ::mkdirat(chosen.get(), name.c_str(), kDatedFolderMode) != 0) {
    made.error = systemError();
    return made;
  }
  // Opened without following a link: what is checked and closed to others is the folder made.
  const tovrin::UniqueFd folder(
      ::openat(chosen.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.isOpen())
    made.error = errno == ELOOP || errno == ENOTDIR
                     ? "it was replaced by something else than our folder"
                     : systemError();
  else if (::fstat(folder.get(), &info) != 0)
    made.error = systemError();
  else if (info.st_uid != ::geteuid())
    made.error = "it was replaced by something else than our folder";
  // The mask of the process may have taken bits; the folder is the user's alone all the same.
  else if (::fchmod(folder.get(), kDatedFolderMode) != 0)
    made.error = systemError();
  return made;
}

bool RemoveEmptyFolders(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::is_directory(status) ? removeEmptyIn(path)
                                               : std::filesystem::exists(status);
}

}  // namespace toolruns
