/*
 * File-system helpers used across the program. They locate the executable, its Resources folder
 * and a per-run temporary folder, and turn items into Unix paths. They find the volume root
 * holding an item, choose unused file names, read owner and flag bits with statx, and launch
 * companion bundles and help pages. ExecutableFile anchors FS_GetResourcesFolder, which
 * FS_LaunchVarnApp and FS_ShowHelp use; SetExecutableFile replaces it for the rest of the run. The
 * two root lookups share rootOf and differ only in their mount-point test.
 */
#include "shared/FileSystemHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "framework/Shell.h"
#include "base/Text.h"
#include "platform/ProcessRunner.h"
#include "framework/TextStreams.h"
#include "base/LocalizedString.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/MountedVolumes.h"
#include "shared/ProgramState.h"
#include "shared/RunFolder.h"
#include "shared/StringHelpers.h"

namespace gVarnholtGlobals1 {

namespace fs = std::filesystem;

namespace {

fs::path& executableOverride() {
  // Empty means no override is set.
  static fs::path executable;
  return executable;
}

std::optional<struct statx> statusOf(const fw::FolderItem& item) {
  struct statx status {};
  // AT_SYMLINK_NOFOLLOW makes a link report its own owner. On failure the result is nullopt, and
  // the ID getters then return 0.
  if (statx(AT_FDCWD, item.Path().c_str(), AT_SYMLINK_NOFOLLOW, STATX_UID | STATX_GID | STATX_TYPE,
            &status) != 0)
    return std::nullopt;
  return status;
}

// This run's folder, with everything in it, goes when the run ends.
struct ThisRunsFolder {
  std::optional<fs::path> path;
  ~ThisRunsFolder() {
    std::error_code ignored;
    // The error_code form keeps remove_all from throwing out of a destructor that runs at program
    // exit.
    if (path) fs::remove_all(*path, ignored);
  }
};

bool endsWithApp(std::string_view text) {
  return text.size() >= 4 && tovrin::eqNoCase(text.substr(text.size() - 4), ".app");
}

// "/" after a folder's path that does not end with one.
std::string withFolderSlash(const fw::FolderItem& item, std::string path) {
  // An empty path for a folder becomes "/".
  if (item.Directory() && (path.empty() || path.back() != '/')) path += '/';
  return path;
}

void criticalError(const std::string& what) {
  gDialogFunctions::Global_Dialog(
      Localization::FillPlaceholders(gVarnholtLanguageStrings::kText_CriticalError(), {what}));
}

// The executable of an application bundle: Contents/MacOS/<name without ".app">.
fs::path bundleExecutable(const fw::FolderItem& bundle) {
  std::string name = bundle.Name();
  // E.g. "Tool.app" gives Contents/MacOS/Tool; a name without ".app" is used whole.
  if (endsWithApp(name)) name.resize(name.size() - 4);
  return bundle.Path() / "Contents" / "MacOS" / name;
}

// The volume root that holds the item, mount points told by `isMountPoint`.
MaybeItem rootOf(const MaybeItem& item, bool (*isMountPoint)(const fs::path&)) {
  if (!item) return std::nullopt;
  // The volume is the file system the item really lies on: links on the way
  // are resolved first, and the climb stops at a mount point or below the
  // first folder on another device.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(item->Path(), error);
  // If canonicalising fails, the climb starts from the path as given.
  fw::FolderItem current = error ? *item : fw::FolderItem(real);
  struct stat here {};
  // If the start cannot be stat'ed, the device comparison is skipped, and the climb stops only at
  // a mount point or at the top.
  const bool deviceKnown = ::stat(current.Path().c_str(), &here) == 0;
  while (!isMountPoint(current.Path())) {
    std::optional<fw::FolderItem> parent = current.Parent();
    if (!parent) break;
    struct stat above {};
    // Stops at the last folder still on the starting device, even when the mount test does not
    // know that boundary.
    if (deviceKnown && ::stat(parent->Path().c_str(), &above) == 0 && above.st_dev != here.st_dev)
      break;
    current = *parent;
    // Yields to other threads on each step of a long climb.
    fw::Thread::Yield();
  }
  // nullopt only for a nullopt input; otherwise an item, at worst the top, where Parent() is
  // empty.
  return current;
}

}  // namespace

fs::path ExecutableFile() {
  if (!executableOverride().empty()) return executableOverride();
  return QCoreApplication::applicationFilePath().toStdString();
}

void SetExecutableFile(fs::path executable) { executableOverride() = std::move(executable); }

fw::FolderItem FS_GetResourcesFolder() {
  const fw::FolderItem resources =
      fw::FolderItem(ExecutableFile().parent_path().parent_path()).Child("Resources");
  // The dialog is shown, but the missing folder is still returned; callers check Exists
  // themselves.
  if (!resources.Exists())
    gDialogFunctions::Global_Dialog(gVarnholtLanguageStrings::kText_ResourcesFolderNotFound());
  return resources;
}

MaybeItem FS_TempFolder() {
  static ThisRunsFolder made;
  // The folder is made again when none exists yet or RunFolder::OwnerOf fails for it. With no
  // parent available the result is nullopt, and the next call tries again.
  if (!made.path || !RunFolder::OwnerOf(*made.path)) {
    const std::optional<fs::path> parent = RunFolder::Parent();
    made.path = parent ? RunFolder::Make(*parent) : std::nullopt;
  }
  if (!made.path) return std::nullopt;
  return fw::FolderItem(*made.path);
}

bool FS_GetMountAbilityStatus() { return fw::FolderItem("/bin/mount").Exists(); }

MaybeItem FS_GetOutputDefaultFolder() {
  // nullopt whenever /bin/mount exists; "/Volumes/" only when it does not.
  if (FS_GetMountAbilityStatus()) return std::nullopt;
  return fw::FolderItem("/Volumes/");
}

MaybeItem FS_GetRoot(const MaybeItem& item) { return rootOf(item, IsMountPoint); }

MaybeItem FS_GetKeptRoot(const MaybeItem& item) { return rootOf(item, IsKeptMountPoint); }

std::string FS_FolderItemToUnescapedUnixPath(const MaybeItem& item) {
  if (!item) return {};
  std::string path = item->POSIXPath();
  // Adds ".app" when the name has it but the POSIX path does not, then the folder slash.
  if (endsWithApp(item->Name()) && !endsWithApp(path)) path += ".app";
  return withFolderSlash(*item, path);
}

std::optional<std::string> MountPointInMountOutput(std::string_view output,
                                                   std::string_view bsdName) {
  // The device field must be the whole device name: "/dev/disk1s1" is not "/dev/disk1s10".
  const std::string device = "/dev/" + std::string(bsdName) + " on ";
  // Lines are split on "\r" only.
  for (const std::string& line : tovrin::Split(output, "\r")) {
    fw::Thread::Yield();
    if (!line.starts_with(device)) continue;
    // "device on mount point (options)": the mount point may hold blanks,
    // " on " and parentheses; the option list is the last parenthesis.
    const size_t options = line.rfind(" (");
    // A malformed matching line ends the search with nullopt instead of checking later lines.
    if (options == std::string::npos || options < device.size()) return std::nullopt;
    return line.substr(device.size(), options - device.size());
  }
  return std::nullopt;
}

std::string FS_FolderItemToEscapedUnixPath(const MaybeItem& item) {
  if (!item) return {};
  std::string result = Str_EscapeChars(item->POSIXPath());
  // Only a root by the live mount table is rewritten. `mount` runs on every such call, and the
  // escaped mount point from its output replaces the path.
  if (FS_GetRoot(item)->Path() == item->Path()) {
    const std::string device = VolumeBsdName(item->Path());
    if (!device.empty()) {
      fw::Shell shell;
      shell.Execute("mount");
      if (auto mountPoint = MountPointInMountOutput(shell.Result(), device))
        result = Str_EscapeChars(*mountPoint);
    }
  }
  return withFolderSlash(*item, result);
}

std::string FS_GetUniqueFileName(const std::string& name, const fw::FolderItem& folder) {
  LogModule::Application_Log("FS_GetUniqueFileName " + name + " " + folder.POSIXPath());
  std::string base = name, extension;
  // E.g. "a.tar.gz" splits into base "a.tar" and extension "gz", and the first candidate tried is
  // "a.tar 1.gz".
  if (tovrin::CountFields(name, ".") > 1) {
    extension = tovrin::NthField(name, ".", tovrin::CountFields(name, "."));
    base = name.substr(0, name.size() - extension.size() - 1);
  }
  std::string candidate = name;
  // A missing folder, or an unused name, returns the name unchanged.
  if (!folder.Exists() || !folder.Child(candidate).Exists()) return candidate;
  // The counter rises until a name is free, yielding after each try.
  for (uint64_t counter = 1; folder.Child(candidate).Exists(); ++counter) {
    candidate = base + " " + std::to_string(counter) + (extension.empty() ? "" : "." + extension);
    LogModule::Application_Log("FS_GetUniqueFileName(loop)_" + candidate);
    fw::Thread::Yield();
  }
  return candidate;
}

std::string FS_GetExtension(const MaybeItem& item) {
  const std::string name = item ? item->Name() : std::string();
  const int fields = tovrin::CountFields(name, ".");
  return fields > 1 ? tovrin::NthField(name, ".", fields) : std::string();
}

std::string FS_MakeCleanFileName(std::string_view text) {
  // Both ':' and '/' become '-', e.g. "a/b:c" gives "a-b-c".
  return tovrin::ReplaceAll(tovrin::ReplaceAll(text, ":", "-"), "/", "-");
}

double FS_FinderFlags(const MaybeItem& item) {
  if (!item || !item->Exists()) return 0;
  struct statx status {};
  // The result of statx is not read. The zeroed status then gives neither the link bit nor the
  // immutable bit.
  statx(AT_FDCWD, item->Path().c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status);
  double flags = 0;
  // Each bit is added on its own, e.g. a hidden symlink gives 16384 + 32768 = 49152.
  if (item->Name().starts_with(".")) flags += 16384;
  if (S_ISLNK(status.stx_mode)) flags += 32768;
  if (status.stx_attributes & STATX_ATTR_IMMUTABLE) flags += 4096;
  return flags;
}

int32_t FS_UserID(const MaybeItem& item) {
  const auto status = item ? statusOf(*item) : std::nullopt;
  return status ? static_cast<int32_t>(status->stx_uid) : 0;
}

int32_t FS_GroupID(const MaybeItem& item) {
  const auto status = item ? statusOf(*item) : std::nullopt;
  return status ? static_cast<int32_t>(status->stx_gid) : 0;
}

std::string FS_GetAppVersion(const fw::FolderItem& bundle) {
  const auto stream =
      fw::TextInputStream::Open(bundle.Child("Contents").Child("Info.plist").Path());
  if (!stream) return {};
  std::string version;
  while (!stream->EndOfFile()) {
    // The line after the key is taken as its value. The loop runs to the end of the file, so the
    // last match wins.
    if (tovrin::findNoCase(stream->ReadLine(), "<key>CFBundleGetInfoString</key>") == std::string::npos)
      continue;
    const std::string value =
        tovrin::ReplaceAll(tovrin::ReplaceAll(stream->ReadLine(), "<string>", ""), "</string>", "");
    version = tovrin::Trim(value);
  }
  return version;
}

bool FS_LaunchVarnApp(const std::string& name, const std::vector<std::string>& arguments) {
  const fw::FolderItem resources = FS_GetResourcesFolder();
  if (!resources.Exists()) {
    criticalError(gVarnholtLanguageStrings::kText_ResourcesFolderMissing());
    return false;
  }
  const fw::FolderItem app = resources.Child(name);
  if (!app.Exists()) {
    criticalError(Localization::FillPlaceholders(
        gVarnholtLanguageStrings::kText_CompanionNotLocated(), {name}));
    return false;
  }
  const fs::path executable = bundleExecutable(app);
  // The executable's own folder is its working directory.
  if (platform::StartDetached(executable.string(), arguments, executable.parent_path().string()))
    return true;
  criticalError(Localization::FillPlaceholders(
      gVarnholtLanguageStrings::kText_CompanionNotLaunched(), {name}));
  // Showing the bundle's folder lets the user look, but starts nothing.
  app.Launch(true);
  return false;
}

std::optional<fw::FolderItem> FS_ShowHelp(const std::string& page) {
  if (tovrin::startsWithNoCase(page, "http://")) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(page)));
    return std::nullopt;
  }
  const fw::FolderItem resources = FS_GetResourcesFolder();
  if (!resources.Exists()) return std::nullopt;
  const fw::FolderItem help = resources.Child("HelpFiles");
  if (!help.Exists()) return std::nullopt;
  const fw::FolderItem file = help.Child(page);
  // The file is returned only when it exists, the program is not quitting and Launch fails.
  if (!file.Exists() || gDoQuit || file.Launch(true)) return std::nullopt;
  return file;
}

void Thread_Run(fw::Thread* thread) {
  if (!thread) return;
  // A thread that is running is killed first, so it starts again from the beginning.
  if (thread->State() != fw::ThreadState::NotRunning) thread->Kill();
  thread->SetPriority(10);
  // It runs only if the kill actually left it not running.
  if (thread->State() == fw::ThreadState::NotRunning) thread->Run();
}

fw::FolderItem FS_FileFromUnixPath(const std::string& path) { return fw::FolderItem(path); }

}  // namespace gVarnholtGlobals1
