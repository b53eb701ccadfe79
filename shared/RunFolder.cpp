/*
 * Chooses and makes each run's private folder. Parent uses the runtime folder only when it passes
 * isPrivateFolder, and the temporary folder otherwise. Make first clears folders whose process is
 * gone, reading each one's process id with OwnerOf, and then makes its own folder with mkdtemp.
 */
#include "shared/RunFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace RunFolder {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "Tovrin-";

// A folder of ours alone: a real folder (not a link), owned by us, mode 0700.
bool isPrivateFolder(const fs::path& folder) {
  struct stat status {};
  // lstat looks at the path itself, so a link to a folder is refused.
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
    return false;
  // If group or other bits are set they are taken away, and the folder is refused only when that
  // chmod fails.
  return (status.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

// Signal 0 only checks the process: EPERM means it exists but belongs to another user.
bool processExists(int pid) { return kill(pid, 0) == 0 || errno == EPERM; }

void removeFoldersOfEndedRuns(const fs::path& parent) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    const std::optional<int> owner = OwnerOf(entry.path());
    if (owner && !processExists(*owner)) fs::remove_all(entry.path(), error);
  }
}

}  // namespace

std::optional<fs::path> Parent() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && isPrivateFolder(runtime)) {
    const fs::path folder = fs::path(runtime) / "Tovrin";
    // mkdir fails when the folder already exists, which is fine: the check that follows decides.
    mkdir(folder.c_str(), 0700);
    if (isPrivateFolder(folder)) return folder;
  }
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);  // fails when $TMPDIR names no folder
  if (error) return std::nullopt;
  return temporary;
}

std::optional<fs::path> Make(const fs::path& parent) {
  removeFoldersOfEndedRuns(parent);
  std::string pattern =
      (parent / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp writes over the six X's in the buffer, so afterwards pattern holds the name of the
  // folder it made.
  if (!mkdtemp(pattern.data())) return std::nullopt;
  return fs::path(pattern);
}

std::optional<int> OwnerOf(const fs::path& folder) {
  const std::string name = folder.filename().string();
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = std::string_view(name).substr(kPrefix.size());
  int pid = 0;
  // For a name of kPrefix + "1234-a1b2c3", the number stops at the dash and leaves "-a1b2c3",
  // which is seven characters.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  // mkdtemp's six letters follow the process id.
  if (error != std::errc() || pid <= 0 ||
      std::string_view(end, rest.data() + rest.size()).size() != 7 || *end != '-')
    return std::nullopt;
  if (!isPrivateFolder(folder)) return std::nullopt;
  return pid;
}

}  // namespace RunFolder
