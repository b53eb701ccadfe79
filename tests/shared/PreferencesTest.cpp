/*
 * Exercises writing and reading the preferences file through the shared fixture, which gives each
 * test its own config folder and counting hooks. A write saves the globals plus whatever the write
 * hook returns. A read puts values back into the globals; it calls the default hook, calls the
 * upgrade hook when the version record is older or missing, and hands unknown keys to the check
 * hook. The tests check that the password stays out of the file, that each write puts a fresh
 * 16-character key ahead of the body, and the file and folder permissions. They also cover the
 * key's environment setting, the order in which records apply, and the failures reported for an
 * unusable folder, no folder, and a full disk.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PrefsFixture.h"
#include "shared/Records.h"

namespace {

namespace globals = gVarnholtGlobals1;
using globals::Prefs_MakeLine;
using PreferencesModule1::WriteResult;

// A password that must appear neither in the raw file nor in the decoded body.
const std::string kPassword = "Hunter2-Sup3r";

using Preferences = PrefsFixture;

TEST_F(Preferences, WriteThenReadKeepsTheSettingsButNotThePassword) {
  globals::gRootPass = kPassword;
  globals::gPrefsDisableFutureVersionChecks = true;
  globals::gPrefs_LastVersion = "6.0";
  // Writing must leave the password in memory untouched.
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  EXPECT_EQ(globals::gRootPass, kPassword) << "the password stays in memory";

  globals::gRootPass.clear();
  globals::gPrefsDisableFutureVersionChecks = false;
  globals::gPrefs_LastVersion.clear();
  checkPrefs();
  // Reading sets the password to the no-password marker, never to anything from the file.
  EXPECT_TRUE(globals::IsNoPasswordMarker(globals::gRootPass));
  EXPECT_TRUE(globals::gPrefsDisableFutureVersionChecks);
  // Reading ends with the current version even though an older one was saved.
  EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
  // With a current-version file the default hook runs once and the upgrade hook not at all.
  // Compare two default calls when no file exists.
  EXPECT_EQ(upgradeHookCalls_, 0);
  EXPECT_EQ(defaultHookCalls_, 1);
  EXPECT_TRUE(otherRecords_.empty());
}

TEST_F(Preferences, ThePasswordNeverReachesTheFile) {
  globals::gRootPass = kPassword;
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  const std::string file = rawFile();
  EXPECT_EQ(file.find(kPassword), std::string::npos);
  const std::optional<std::string> body = PreferencesModule1::Prefs_DecodeFile(file);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->find(kPassword), std::string::npos);
  // The decoded body holds exactly these three records, in this order. The password is replaced by
  // the marker and the version is written as the current one, although the global was empty.
  EXPECT_EQ(*body, Prefs_MakeLine("gRootPass", "BlankKeyMarkerZeds") +
                       Prefs_MakeLine("gPrefs_LastVersion", "7.0.1") +
                       Prefs_MakeLine("gPrefsDisableFutureVersionChecks", "false"));
}

TEST_F(Preferences, HookRecordsAreAppendedAndReadBack) {
  // The value contains a carriage return, which the record format must carry through unchanged.
  extraRecords_ = Prefs_MakeLine("gOwnSetting", "value \r 1");
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  checkPrefs();
  ASSERT_EQ(otherRecords_.size(), 1u);
  EXPECT_EQ(otherRecords_[0],
            std::make_pair(std::string("gOwnSetting"), std::string("value \r 1")));
}

TEST_F(Preferences, EachWriteReplacesThePrivateFileUnderANewKey) {
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  const std::string first = rawFile();
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  const std::string second = rawFile();
  // The first 16 characters are the key of that write. They must differ between writes while the
  // decoded bodies stay equal.
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
  EXPECT_EQ(PreferencesModule1::Prefs_DecodeFile(first),
            PreferencesModule1::Prefs_DecodeFile(second));

  struct stat status {};
  ASSERT_EQ(stat(prefsFile().c_str(), &status), 0);
  // Only the owner may read or write the file, and only the owner may use its folder.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(prefsFile().parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(prefsFile().parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(Preferences, FileKeysAreAtSignOrAToY) {
  for (int i = 0; i < 200; ++i) {
    const std::string key = PreferencesModule1::Prefs_NewFileKey();
    ASSERT_EQ(key.size(), 16u);
    // Each key character must lie between '@' and 'Y' inclusive; 200 keys make a range slip likely
    // to show.
    for (char c : key) EXPECT_TRUE(c >= '@' && c <= 'Y') << key;
  }
}

TEST_F(Preferences, TheFixedKeyIsASetting) {
  // Without the environment variable the built-in key applies. Setting the variable replaces that
  // key for both writing and reading.
  EXPECT_EQ(PreferencesModule1::Prefs_FixedKey(), "MFHGWYTZDKQRVLNB");
  setenv("TOVRIN_PREFS_KEY", "ANOTHERKEY123456", 1);
  EXPECT_EQ(PreferencesModule1::Prefs_FixedKey(), "ANOTHERKEY123456");
  globals::gPrefsDisableFutureVersionChecks = true;
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  globals::gPrefsDisableFutureVersionChecks = false;
  checkPrefs();
  EXPECT_TRUE(globals::gPrefsDisableFutureVersionChecks);

  // Back on the built-in key, the file written under the other key no longer decodes, so the flag
  // keeps its reset value.
  unsetenv("TOVRIN_PREFS_KEY");
  globals::gPrefsDisableFutureVersionChecks = false;
  checkPrefs();
  EXPECT_FALSE(globals::gPrefsDisableFutureVersionChecks)
      << "a file reads only under the key it was written with";
}

TEST_F(Preferences, AMissingFileGivesTheDefaults) {
  globals::gPrefsDisableFutureVersionChecks = true;
  checkPrefs();
  EXPECT_EQ(globals::gRootPass, "BlankKeyMarkerZeds");
  EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
  EXPECT_TRUE(globals::gPrefsDisableFutureVersionChecks)
      << "the defaults leave the web-check switch alone";
  // With no file the default hook runs twice, against once when a file is read.
  EXPECT_EQ(defaultHookCalls_, 2);
  EXPECT_EQ(upgradeHookCalls_, 0);
}

TEST_F(Preferences, RecordsAreAppliedInOrder) {
  struct Case {
    const char* what;
    std::string body;
    bool disableChecks;
    int upgrades;
    std::vector<std::pair<std::string, std::string>> others;
  };
  const std::string current = Prefs_MakeLine("gPrefs_LastVersion", "7.0.1");
  // Each case writes a body and checks the globals after reading. Key names match regardless of
  // case, a repeated key keeps its last value, and unknown keys reach the check hook with their
  // bytes intact, NUL included. An older or absent version record calls the upgrade hook once.
  const Case cases[] = {
      {"empty password", Prefs_MakeLine("gRootPass", "") + current, false, 0, {}},
      {"key in capitals",
       Prefs_MakeLine("GROOTPASS", "x") +
           Prefs_MakeLine("gprefsdisablefutureversionchecks", "TRUE") + current,
       true,
       0,
       {}},
      {"later record wins",
       Prefs_MakeLine("gPrefsDisableFutureVersionChecks", "TRUE") +
           Prefs_MakeLine("gPrefsDisableFutureVersionChecks", "FALSE") + current,
       false,
       0,
       {}},
      {"other key to the hook",
       Prefs_MakeLine("Other", std::string("v\0w", 3)) + current,
       false,
       0,
       {{"Other", std::string("v\0w", 3)}}},
      {"older version", Prefs_MakeLine("gPrefs_LastVersion", "6.2"), false, 1, {}},
      {"no version record", Prefs_MakeLine("gRootPass", "p"), false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's globals and counters, so each one starts from a reset.
    globals::gRootPass.clear();
    globals::gPrefs_LastVersion.clear();
    globals::gPrefsDisableFutureVersionChecks = false;
    upgradeHookCalls_ = 0;
    otherRecords_.clear();
    writeFileWithBody(c.body);
    checkPrefs();
    EXPECT_TRUE(globals::IsNoPasswordMarker(globals::gRootPass))
        << "a password never comes from the file";
    EXPECT_EQ(globals::gPrefsDisableFutureVersionChecks, c.disableChecks);
    EXPECT_EQ(globals::gPrefs_LastVersion, "7.0.1");
    EXPECT_EQ(upgradeHookCalls_, c.upgrades);
    EXPECT_EQ(otherRecords_, c.others);
  }
}

TEST_F(Preferences, AnUnusableFolderIsReportedAndNothingIsWritten) {
  // A regular file placed where the preferences folder belongs makes the folder impossible to
  // create.
  std::ofstream(config_ / "Tovrin") << "a file where the folder belongs";
  std::vector<std::string> reported;
  PreferencesModule1::SetFailureReporter(
      [&](const std::string& message) { reported.push_back(message); });
  const WriteResult result = PreferencesModule1::Global_WritePrefs(hooks_);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.status, WriteResult::Status::Failed);
  ASSERT_EQ(reported.size(), 1u);
  // The reporter gets the same message the result carries, and that message names the preferences
  // file.
  EXPECT_EQ(reported[0], result.message);
  EXPECT_NE(result.message.find("Tovrin 7 Prefs"), std::string::npos) << result.message;
}

TEST_F(Preferences, NoConfigFolderIsReported) {
  // With neither variable set there is nowhere to place the preferences folder.
  environment_.unset("XDG_CONFIG_HOME");
  environment_.unset("HOME");
  int reports = 0;
  PreferencesModule1::SetFailureReporter([&](const std::string&) { ++reports; });
  const WriteResult result = PreferencesModule1::Global_WritePrefs(hooks_);
  EXPECT_EQ(result.status, WriteResult::Status::NoPreferencesFolder);
  EXPECT_EQ(reports, 1);
}

// A full disk: a small tmpfs filled to the brim (needs root to mount).
TEST_F(Preferences, AFullDiskKeepsTheOldFileAndSaysSo) {
  const std::filesystem::path folder = prefsFile().parent_path();
  std::filesystem::create_directories(folder);
  // Mounting needs root. The 64 KB tmpfs is mounted over the preferences folder itself.
  if (geteuid() != 0 || mount("tovrin-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  struct Unmount {
    std::filesystem::path folder;
    // MNT_DETACH unmounts lazily, so the folder is released even if something still holds it open.
    ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};

  globals::gPrefsDisableFutureVersionChecks = true;
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs(hooks_));
  const std::string before = rawFile();
  {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Writes 4 KB blocks until a write fails, leaving the file system with no free space.
    while (filler.write(block.data(), block.size())) {
    }
  }

  std::vector<std::string> reported;
  PreferencesModule1::SetFailureReporter(
      [&](const std::string& message) { reported.push_back(message); });
  globals::gPrefsDisableFutureVersionChecks = false;
  const WriteResult result = PreferencesModule1::Global_WritePrefs(hooks_);
  EXPECT_EQ(result.status, WriteResult::Status::DiskFull);
  EXPECT_EQ(reported, std::vector<std::string>{"The disk is full."});
  // The failed write leaves the earlier file byte for byte.
  EXPECT_EQ(rawFile(), before);
  EXPECT_TRUE(globals::gPrefsDisableFutureVersionChecks == false)
      << "settings in memory are untouched";
  // Only the filler and the preferences file remain, so no partial file was left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "filler" || entry.path() == prefsFile()) << entry.path();
}

}  // namespace
