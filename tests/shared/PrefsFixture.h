// A private XDG config folder per test, the settings at their start values,
// and hooks that count how often the preferences module calls them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shared/Preferences.h"
#include "shared/PrefsFormat.h"
#include "shared/ProgramState.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WholeFile.h"

class PrefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tovrin-prefs-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the path of the folder it
    // created.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    config_ = pattern;
    environment_.set("XDG_CONFIG_HOME", pattern);
    // Unset so that each test starts with the built-in file key.
    environment_.unset("TOVRIN_PREFS_KEY");
    gVarnholtGlobals1::gRootPass.clear();
    gVarnholtGlobals1::gPrefs_LastVersion.clear();
    gVarnholtGlobals1::gPrefsDisableFutureVersionChecks = false;
    hooks_.defaultPrefs = [this] { ++defaultHookCalls_; };
    hooks_.upgradePrefs = [this] { ++upgradeHookCalls_; };
    // Keeps the key-value pairs handed to the check hook, in order, for tests to compare.
    hooks_.checkPrefs = [this](const std::string& key, const std::string& value) {
      otherRecords_.emplace_back(key, value);
    };
    // Whatever a test puts in extraRecords_ is appended to the body on each write.
    hooks_.writePrefs = [this] { return extraRecords_; };
  }

  void TearDown() override {
    PreferencesModule1::SetFailureReporter({});
    std::error_code ignored;
    // Gives the owner full permissions first so remove_all can enter every folder. Errors are
    // ignored so cleanup never fails a test.
    std::filesystem::permissions(config_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(config_, ignored);
  }

  std::filesystem::path prefsFile() const { return config_ / "Tovrin" / "Tovrin 7 Prefs"; }

  void writeRawFile(const std::string& bytes) const {
    std::filesystem::create_directories(prefsFile().parent_path());
    std::ofstream(prefsFile(), std::ios::binary) << bytes;
  }

  // A file as another run would have written it, holding the given body.
  void writeFileWithBody(const std::string& body) const {
    // Encodes under one fixed key, whereas Global_WritePrefs picks a new key on each write.
    writeRawFile(PreferencesModule1::Prefs_EncodeFile(body, "ABCDEFGHIJKLMNOP"));
  }

  std::string rawFile() const { return ReadWholeFile(prefsFile()); }

  void checkPrefs() { PreferencesModule1::Global_CheckPrefs(hooks_); }

  ScopedEnvironment environment_;
  std::filesystem::path config_;
  PreferencesModule1::Hooks hooks_;
  int defaultHookCalls_ = 0;
  int upgradeHookCalls_ = 0;
  std::vector<std::pair<std::string, std::string>> otherRecords_;
  std::string extraRecords_;
};
