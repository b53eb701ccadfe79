// gVarnholtGlobals1: the file-system operations that the windows, the
// drive-list builder and the start-up code share. A missing item (nullopt)
// is allowed where stated. Folder paths end with "/"; shell-quoted paths use
// Str_EscapeChars, with the folder's "/" after the closing quote so that
// callers can append a file name or a wildcard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Thread.h"

namespace gVarnholtGlobals1 {

using MaybeItem = std::optional<fw::FolderItem>;

// The program's executable, in the bundle's Contents/MacOS folder. Tests
// set another one; by default it is the running program's.
std::filesystem::path ExecutableFile();
void SetExecutableFile(std::filesystem::path executable);

// The bundle's Resources folder (the executable's folder's parent's child
// "Resources"). When it is missing the user is told, on every call, and the
// item is returned all the same.
fw::FolderItem FS_GetResourcesFolder();

// This run's private temporary folder (see shared/RunFolder.h), made at the
// first call and removed when the run ends; nullopt when it cannot be made.
MaybeItem FS_TempFolder();

bool FS_GetMountAbilityStatus();  // "/bin/mount" exists
// Where output choosers open: "/Volumes/" when nothing can be mounted, else
// nullopt (the chooser's own default).
MaybeItem FS_GetOutputDefaultFolder();

// The volume root (mount point) that holds the item; nullopt for nullopt.
MaybeItem FS_GetRoot(const MaybeItem& item);
// The same from the mount table as last read (IsKeptMountPoint): for painting.
MaybeItem FS_GetKeptRoot(const MaybeItem& item);

// The plain path: ".app" kept for bundles, "/" after folders; "" for nullopt.
std::string FS_FolderItemToUnescapedUnixPath(const MaybeItem& item);
// The shell-quoted path; a volume root is replaced by its mount point as the
// `mount` command lists it. "" for nullopt.
std::string FS_FolderItemToEscapedUnixPath(const MaybeItem& item);
// The mount point of the line of `mount` output whose device is exactly
// "/dev/" + bsdName ("device on mount point (options)"), if any.
std::optional<std::string> MountPointInMountOutput(std::string_view output,
                                                   std::string_view bsdName);

// The name when it is free in the folder, else "base N.extension" with the
// first free N from 1. Logs the name and every candidate tried.
std::string FS_GetUniqueFileName(const std::string& name, const fw::FolderItem& folder);

std::string FS_GetExtension(const MaybeItem& item);       // after the last "."; "" when none
std::string FS_MakeCleanFileName(std::string_view text);  // ":" and "/" become "-"

// Flags of the item: 16384 hidden (name begins with "."), 32768 alias
// (symbolic link), 4096 locked (immutable); 0 for a missing item.
double FS_FinderFlags(const MaybeItem& item);
int32_t FS_UserID(const MaybeItem& item);   // 0 for a missing item
int32_t FS_GroupID(const MaybeItem& item);  // 0 for a missing item

// The bundle's Contents/Info.plist CFBundleGetInfoString, "" when absent or unreadable.
std::string FS_GetAppVersion(const fw::FolderItem& bundle);

// Starts the application bundle of that name from the Resources folder, on
// its own, with the arguments given. False, after telling the user, when it
// is missing or cannot be started; when the first launch fails, the desktop's
// own opening of it is tried (without the arguments), and its outcome is the result.
bool FS_LaunchVarnApp(const std::string& name, const std::vector<std::string>& arguments = {});

// Opens an "http://" address in the browser, or the help page of that name
// from Resources/HelpFiles; nothing when the page is missing or the program quits.
// Gives back the help page that is there but that nothing on this computer
// opened (no browser is set), so that the caller can say where it is.
std::optional<fw::FolderItem> FS_ShowHelp(const std::string& page);

// Restarts the thread from its start at priority 10 (killing it first when active).
void Thread_Run(fw::Thread* thread);

fw::FolderItem FS_FileFromUnixPath(const std::string& path);

}  // namespace gVarnholtGlobals1
