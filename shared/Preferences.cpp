/*
 * Loads and saves the preferences file in the user's config folder, applying each record to the
 * globals or passing unknown keys to the application's hooks. Global_CheckPrefs calls defaultPrefs
 * first. It then resets to defaults when the file is missing or unreadable, and otherwise applies
 * the file's records. It runs the upgrade hook when the stored version differs, and always sets
 * the password to the no-password marker. Global_WritePrefs rebuilds the whole body from the
 * globals and the writePrefs hook, encodes it with a new key and replaces the file. Failures are
 * logged and passed to the optional reporter.
 */
#include "shared/Preferences.h"

#include <cerrno>

#include "base/Text.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/PreferencesTexts.h"
#include "shared/PrefsFormat.h"
#include "shared/ProgramState.h"
#include "shared/Records.h"
#include "shared/SafeFile.h"
#include "shared/UserFolders.h"
#include "shared/VarnAppGlobals.h"

namespace PreferencesModule1 {

namespace globals = gVarnholtGlobals1;
namespace fs = std::filesystem;

namespace {

// Far more than the program's three records; a larger file is not ours.
constexpr size_t kLargestPrefsFile = 1 << 20;

FailureReporter& failureReporter() {
  static FailureReporter reporter;
  return reporter;
}

bool exists(const std::optional<fs::path>& file) {
  std::error_code ignored;
  return file && fs::exists(*file, ignored);
}

void applyRecord(const Record& record, const Hooks& hooks) {
  const auto& [key, value] = record;
  // Keys are matched without regard to case, so "GROOTPASS" is dropped as well.
  if (tovrin::eqNoCase(key, "gRootPass")) return;  // the password never comes from the file
  if (tovrin::eqNoCase(key, "gPrefs_LastVersion"))
    globals::gPrefs_LastVersion = value;
  else if (tovrin::eqNoCase(key, "gPrefsDisableFutureVersionChecks"))
    globals::gPrefsDisableFutureVersionChecks = globals::Str_ReturnBoolean(value);
  else
    hooks.checkPrefs(key, value);
}

void report(const std::string& message) {
  if (const FailureReporter& reporter = failureReporter()) reporter(message);
}

// The settings of a readable file applied; false when there is nothing to
// apply from. A file that cannot be read at all (another kind of file, too
// large, no access) is reported; one that reads but does not decode is the
// old format's damage, and only logged.
bool applyFile(const fs::path& file, const Hooks& hooks) {
  std::error_code error;
  const std::optional<std::string> bytes = SafeFile::ReadWholeFile(file, kLargestPrefsFile, error);
  // A failed read leaves error set. A read that succeeds but does not decode leaves error clear,
  // which is why the log then says "too short" and no report is made.
  const std::optional<std::string> body = bytes ? Prefs_DecodeFile(*bytes) : std::nullopt;
  if (!body) {
    LogModule::Application_Log("Preferences file unreadable: " + file.string() +
                               (error ? ": " + error.message() : std::string(": too short")));
    if (error) report(PreferencesTexts::kText_NotRead(file.string(), error.message()));
    return false;
  }
  for (const Record& record : Prefs_ReadRecords(*body)) applyRecord(record, hooks);
  return true;
}

std::string buildBody(const Hooks& hooks) {
  // The password record always holds the no-password marker, never the password kept in memory.
  return globals::Prefs_MakeLine("gRootPass", globals::kNoPasswordMarker) +
         globals::Prefs_MakeLine("gPrefs_LastVersion", kPrefsVersion) +
         globals::Prefs_MakeLine(
             "gPrefsDisableFutureVersionChecks",
             globals::Str_MakeBoolean(globals::gPrefsDisableFutureVersionChecks)) +
         hooks.writePrefs();
}

WriteResult failure(WriteResult::Status status, std::string message) {
  LogModule::Application_Log("Preferences not saved: " + message);
  report(message);
  return {status, std::move(message)};
}

WriteResult writeFailure(const fs::path& file, std::error_code error) {
  // Quota exhaustion (EDQUOT) is treated as a full disk, so the user sees the same disk-full
  // message.
  if (error == std::errc::no_space_on_device || error.value() == EDQUOT)
    return failure(WriteResult::Status::DiskFull, gVarnholtLanguageStrings::kText_DiskFull());
  return failure(WriteResult::Status::Failed,
                 PreferencesTexts::kText_NotSaved(file.string(), error.message()));
}

}  // namespace

Hooks ApplicationHooks() {
  return {Globals::Application_DefaultPrefs, Globals::Application_CheckPrefs,
          Globals::Application_WritePrefs, Globals::Application_UpgradePrefs};
}

std::optional<fs::path> Global_GetPrefsFile() {
  const std::optional<fs::path> folder = globals::UserConfigFolder();
  if (!folder) return std::nullopt;
  return *folder / (VarnAppGlobals::kApplication_Name() + " Prefs");
}

void Global_CheckPrefs() { Global_CheckPrefs(ApplicationHooks()); }

void Global_CheckPrefs(const Hooks& hooks) {
  // Called before the file is looked at, so the application's defaults are in place for any keys
  // the file lacks; the default path calls it a second time.
  hooks.defaultPrefs();
  const std::optional<fs::path> file = Global_GetPrefsFile();
  if (!exists(file)) {
    Global_DefaultPrefs(hooks);
    return;
  }
  // After a failed read Global_DefaultPrefs has already set the version to kPrefsVersion, so the
  // upgrade hook below is skipped.
  if (!applyFile(*file, hooks)) Global_DefaultPrefs(hooks);
  // For example, a file written with an older version string holds a different value, so the
  // version is brought up to date and upgradePrefs runs once.
  if (globals::gPrefs_LastVersion != kPrefsVersion) {
    globals::gPrefs_LastVersion = kPrefsVersion;
    hooks.upgradePrefs();
  }
  // Whatever the file held: the shell asks for the password before using one.
  globals::gRootPass = globals::kNoPasswordMarker;
}

void Global_DefaultPrefs() { Global_DefaultPrefs(ApplicationHooks()); }

void Global_DefaultPrefs(const Hooks& hooks) {
  LogModule::Application_Log("Resetting Password from the Default Prefs");
  globals::gRootPass = globals::kNoPasswordMarker;
  globals::gPrefs_LastVersion = kPrefsVersion;
  hooks.defaultPrefs();
}

WriteResult Global_WritePrefs() { return Global_WritePrefs(ApplicationHooks()); }

WriteResult Global_WritePrefs(const Hooks& hooks) {
  const std::optional<fs::path> file = Global_GetPrefsFile();
  if (!file)
    return failure(WriteResult::Status::NoPreferencesFolder,
                   PreferencesTexts::kText_NoConfigFolder());
  // The config folder is created first, because a first run may have none; an error there is
  // reported in the same way as a write error.
  if (std::error_code error = globals::MakeUserFolder(file->parent_path()))
    return writeFailure(*file, error);
  const std::string bytes = Prefs_EncodeFile(buildBody(hooks), Prefs_NewFileKey());
  // The whole encoded file is handed over at once; on failure the settings in memory are unchanged
  // and the caller gets the status.
  if (std::error_code error = SafeFile::ReplaceFile(*file, bytes))
    return writeFailure(*file, error);
  // The default-constructed result is what a successful save returns.
  return {};
}

void SetFailureReporter(FailureReporter reporter) { failureReporter() = std::move(reporter); }

}  // namespace PreferencesModule1
