/*
 * Hands files to the previewer and the renamer through "path.txt" in the program's temporary
 * folder, then launches them with that folder as their argument. It also clears that folder of
 * preview, hand-over and set-aside files. Each entry point first looks up the temporary folder and
 * does nothing, or returns false, when the folder is missing. Filesystem calls report errors
 * through error_code arguments; a hand-over that fails to be written is logged.
 */
#include "formats/SalvageHandOver.h"

#include <ctime>

#include "HandOver.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LogModule.h"

namespace PellmarFunctions {

namespace {

namespace fs = std::filesystem;
namespace globals = gVarnholtGlobals1;

// A "path.txt" that could not be deleted is renamed to this prefix, the hour,
// day of the year, second and minute, and a number that makes it unique.
constexpr std::string_view kSetAsidePrefix = "path.txt.";

std::optional<fs::path> temporaryFolder() {
  const globals::MaybeItem folder = globals::FS_TempFolder();
  // A folder that is known but no longer exists counts as none.
  if (!folder || !folder->Exists()) return std::nullopt;
  return folder->Path();
}

bool launch(std::string_view bundle) {
  const std::optional<fs::path> folder = temporaryFolder();
  // Without a temporary folder the companion is launched with no arguments.
  return globals::FS_LaunchVarnApp(std::string(bundle), folder ? handover::LaunchArguments(*folder)
                                                               : std::vector<std::string>());
}

// Writes the hand-over into the folder; true when written.
bool writeHandOver(const fs::path& folder, const fw::FolderItem& item, std::string_view bundle,
                   std::string_view shownName = {}) {
  // The error text is logged with the bundle's name.
  if (std::error_code error = handover::WritePath(folder, item.POSIXPath(), shownName)) {
    LogModule::Application_Log("Hand-over to " + std::string(bundle) +
                               " not written: " + error.message());
    return false;
  }
  return true;
}

std::string setAsideName(const fs::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The fields are joined without separators or padding: 9 h, day 5, 7 s and 3 min give
  // "path.txt.9573". Different times can produce the same stamp, which the loop below resolves.
  const std::string stamp = std::string(kSetAsidePrefix) + std::to_string(local.tm_hour) +
                            std::to_string(local.tm_yday + 1) + std::to_string(local.tm_sec) +
                            std::to_string(local.tm_min);
  std::string name = stamp;
  std::error_code ignored;
  // Appends -1, -2 and so on until no entry of that name exists; symlink_status also counts a
  // dangling link.
  for (int n = 1; fs::exists(fs::symlink_status(folder / name, ignored)); ++n)
    name = stamp + "-" + std::to_string(n);
  return name;
}

// A prefix match also covers set-aside names that carry a "-n" counter.
bool isOurs(const std::string& name) {
  return name.starts_with(kPreviewFilePrefix) || name == handover::kFileName ||
         name.starts_with(kSetAsidePrefix);
}

}  // namespace

void Salvage_ShowPreview(const fw::FolderItem& file, const std::string& shownName) {
  const std::optional<fs::path> folder = temporaryFolder();
  if (!folder || !writeHandOver(*folder, file, kPreviewerBundle, shownName)) return;
  // The previewer is launched only when the running one could not be nudged.
  if (!handover::NudgePreviewer(*folder)) launch(kPreviewerBundle);
}

bool Salvage_RenameFiles(const fw::FolderItem& folder) {
  const std::optional<fs::path> temp = temporaryFolder();
  // The renamer is launched only after the hand-over was written.
  return temp && writeHandOver(*temp, folder, kRenamerBundle) && launch(kRenamerBundle);
}

bool Salvage_LaunchPreview() { return launch(kPreviewerBundle); }

bool Salvage_LaunchRenamer() { return launch(kRenamerBundle); }

void Salvage_PrelaunchVarnApps() {
  if (const std::optional<fs::path> folder = temporaryFolder()) {
    const fs::path handOverFile = *folder / handover::kFileName;
    std::error_code error;
    // A missing file makes remove return false with no error, so only a file that failed to be
    // removed and still exists is set aside.
    if (!fs::remove(handOverFile, error) && error &&
        fs::exists(fs::symlink_status(handOverFile, error)))
      fs::rename(handOverFile, *folder / setAsideName(*folder), error);
  }
  // The companions show no window until they are handed work, so the
  // program stays in front without being stepped back.
  Salvage_LaunchPreview();
  // Both companions are launched whatever happened to the old hand-over, and the launch results
  // are ignored.
  Salvage_LaunchRenamer();
}

void Salvage_RemovePreview() {
  const std::optional<fs::path> folder = temporaryFolder();
  if (!folder) return;
  std::error_code error;
  // If the folder cannot be read, the iterator starts at its end and nothing is removed.
  for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code ignored;
    // remove_all also removes a folder bearing one of these names, along with its contents.
    if (isOurs(name)) fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace PellmarFunctions
