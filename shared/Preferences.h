// PreferencesModule1: the settings kept between runs, in one encoded file
// "<application name> Prefs" in the XDG config folder
// ($XDG_CONFIG_HOME or ~/.config, subfolder "Tovrin").
//
// Records, in this order: "gRootPass" (always the no-password marker: the
// administrator password is never stored), "gPrefs_LastVersion" ("7.0.1"),
// "gPrefsDisableFutureVersionChecks" ("true"/"false"), then the application
// hook's own records.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/VarnAppGlobals.h"

namespace PreferencesModule1 {

inline constexpr std::string_view kPrefsVersion = VarnAppGlobals::kApplication_Version;

// The per-application hooks the module calls. The one-argument-less
// operations below use Globals::Application_*; tests pass their own.
struct Hooks {
  std::function<void()> defaultPrefs;
  std::function<void(const std::string& key, const std::string& value)> checkPrefs;
  std::function<std::string()> writePrefs;
  std::function<void()> upgradePrefs;
};
Hooks ApplicationHooks();

// The file's path, whether or not it exists; nothing when no config folder can be found.
std::optional<std::filesystem::path> Global_GetPrefsFile();

// Reads the file once at start-up into gVarnholtGlobals1's settings. A missing
// file, or one that cannot be read or is too short to hold its key, gives the
// defaults; one that cannot be read at all (a FIFO, a folder, no access) is
// also reported. Afterwards gPrefs_LastVersion is "7.0.1"; when the file held
// another version (or none), the upgrade hook has run.
void Global_CheckPrefs();
void Global_CheckPrefs(const Hooks& hooks);

// gRootPass = the no-password marker, gPrefs_LastVersion = "7.0.1", then the hook.
void Global_DefaultPrefs();
void Global_DefaultPrefs(const Hooks& hooks);

struct WriteResult {
  enum class Status { Written, NoPreferencesFolder, DiskFull, Failed };
  Status status = Status::Written;
  std::string message;  // what the user is told when it failed
  explicit operator bool() const { return status == Status::Written; }
};

// Rewrites the file whole through a temporary file renamed over the old one,
// so a failed write keeps the old file. A failure is passed to the reporter
// (SetFailureReporter) and returned.
WriteResult Global_WritePrefs();
WriteResult Global_WritePrefs(const Hooks& hooks);

// Where a file that could not be read (at start-up) and a failed write are
// reported to the user (the message dialog). Until one is set, failures are
// only logged.
using FailureReporter = std::function<void(const std::string& message)>;
void SetFailureReporter(FailureReporter reporter);

}  // namespace PreferencesModule1
