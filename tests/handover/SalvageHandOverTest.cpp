// The program's side of the hand-over: what it writes for the previewer and
// the renamer, what it launches them with, what it reports, and what its
// clean-up removes from the temporary folder. The companions are stand-in
// scripts that note their arguments and what the folder held at launch.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "HandOver.h"
#include "base/UniqueFd.h"
#include "formats/SalvageHandOver.h"
#include "shared/FileSystemHelpers.h"
#include "tests/framework/TempFolder.h"
#include "tests/shared/DialogCatcher.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StandInCompanions.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;
using namespace PellmarFunctions;

class HandOverProgram : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    resources = folder / "Tovrin.app" / "Contents" / "Resources";
    fs::create_directories(folder / "Tovrin.app" / "Contents" / "MacOS");
    fs::create_directories(resources);
    gVarnholtGlobals1::SetExecutableFile(folder / "Tovrin.app" / "Contents" / "MacOS" / "Tovrin");
    const gVarnholtGlobals1::MaybeItem temporary = gVarnholtGlobals1::FS_TempFolder();
    ASSERT_TRUE(temporary);
    temp = temporary->Path();
  }
  void TearDown() override {
    Salvage_RemovePreview();
    TempFolder::TearDown();
  }
  // A companion that writes its arguments and the folder's listing next to itself.
  fs::path addCompanion(const std::string& name) {
    return WriteStandInCompanion(
        resources, name,
        "ls \"$2\" > \"$0.seen\"\nprintf '%s\\n' \"$@\" > \"$0.args.new\"\n"
        "mv \"$0.args.new\" \"$0.args\"");
  }
  // What a companion is launched with: the folder, and this program as its owner.
  std::string launchArguments() const {
    return "--handover\n" + temp.string() + "\n--owner\n" + std::to_string(getpid()) + "\n";
  }
  static std::string launchedWith(const fs::path& companion) {
    EXPECT_TRUE(runEventsUntil([&] { return fs::exists(companion.string() + ".args"); }));
    return ReadWholeFile(companion.string() + ".args");
  }
  std::string handedOver() const {
    std::error_code error;
    return handover::ReadPath(temp, error).value_or("(" + error.message() + ")");
  }

  fs::path resources, temp;
};

TEST_F(HandOverProgram, RenamerGetsTheFolderAndTheCallerTheRealOutcome) {
  DialogCatcher dialogs;
  const fw::FolderItem output(folder / "Recovered 2024-05-01" / "");
  EXPECT_FALSE(Salvage_RenameFiles(output)) << "no renamer to start";
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], "Critical Error: Corvatch.app could not be located");

  const fs::path renamer = addCompanion("Corvatch");
  EXPECT_TRUE(Salvage_RenameFiles(output));
  EXPECT_EQ(launchedWith(renamer), launchArguments());
  EXPECT_EQ(handedOver(), output.POSIXPath());

  fs::remove(temp / handover::kFileName);
  fs::create_directories(temp / handover::kFileName / "blocked");  // path.txt cannot be replaced
  fs::remove(renamer.string() + ".args");
  EXPECT_FALSE(Salvage_RenameFiles(output));
  EXPECT_FALSE(fs::exists(renamer.string() + ".args")) << "nothing launched without a hand-over";
}

TEST_F(HandOverProgram, EachPreviewReplacesTheHandOverWithItsFileAndName) {
  const fs::path previewer = addCompanion("Lumbrey");
  Salvage_ShowPreview(fw::FolderItem(temp / "789012347891.jpg"), "File.jpg (JPEG)");
  EXPECT_EQ(launchedWith(previewer), launchArguments());
  const fs::path hostile = temp / "789012347891 it's \"a\"\r\nline\\\xFF.txt";
  Salvage_ShowPreview(fw::FolderItem(hostile), "File.txt\r\n(Text)");
  std::error_code error;
  const std::optional<handover::Item> item = handover::ReadItem(temp, error);
  ASSERT_TRUE(item) << error.message();
  EXPECT_EQ(item->path, hostile.string());
  EXPECT_EQ(item->shownName, "File.txt\r\n(Text)");
  const std::string written = ReadWholeFile(temp / handover::kFileName);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << "the path and the name";
}

// A previewer that listens in the folder is told "show" on its socket and
// none is launched; a socket that nobody listens on any more (a previewer
// that ended) leaves the launch to start one.
TEST_F(HandOverProgram, ARunningPreviewerIsToldToShowAndNoneIsLaunched) {
  const fs::path previewer = addCompanion("Lumbrey");
  const std::string socketPath = (temp / handover::kPreviewerSocket).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  tovrin::UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening.get(), 4), 0);

  Salvage_ShowPreview(fw::FolderItem(temp / "789012347891.jpg"), "File.jpg (JPEG)");
  const tovrin::UniqueFd caller(::accept(listening.get(), nullptr, nullptr));
  ASSERT_TRUE(caller.isOpen());
  char said[16] = {};
  EXPECT_EQ(::recv(caller.get(), said, sizeof said - 1, MSG_WAITALL), 5);
  EXPECT_EQ(std::string(said), "show\n");
  EXPECT_EQ(handedOver(), (temp / "789012347891.jpg").string());
  runEventsUntil([] { return false; }, 300);
  EXPECT_FALSE(fs::exists(previewer.string() + ".args")) << "a previewer was launched";

  listening.reset();  // the previewer ended; its socket stays
  Salvage_ShowPreview(fw::FolderItem(temp / "789012347891.png"), "File.png (PNG)");
  EXPECT_EQ(launchedWith(previewer), launchArguments());
  EXPECT_EQ(handedOver(), (temp / "789012347891.png").string());
}

TEST_F(HandOverProgram, PrelaunchStartsBothWithoutAHandOverInPlace) {
  const fs::path previewer = addCompanion("Lumbrey"), renamer = addCompanion("Corvatch");
  std::ofstream(temp / handover::kFileName) << "/old\n";
  Salvage_PrelaunchVarnApps();
  for (const fs::path& companion : {previewer, renamer}) {
    EXPECT_EQ(launchedWith(companion), launchArguments());
    EXPECT_EQ(ReadWholeFile(companion.string() + ".seen").find("path.txt"), std::string::npos);
  }
  // One that cannot be deleted is set aside under a name of its own, twice over.
  for (int round = 0; round < 2; ++round) {
    fs::create_directories(temp / handover::kFileName / "blocked");
    Salvage_PrelaunchVarnApps();
    EXPECT_FALSE(fs::exists(temp / handover::kFileName));
  }
  int setAside = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp))
    setAside += entry.path().filename().string().starts_with("path.txt.");
  EXPECT_EQ(setAside, 2);
  Salvage_RemovePreview();
  for (const fs::directory_entry& entry : fs::directory_iterator(temp))
    EXPECT_FALSE(entry.path().filename().string().starts_with("path.txt")) << entry.path();
}

TEST_F(HandOverProgram, CleanUpRemovesPreviewFilesAndHandOversOnly) {
  for (const char* name : {"789012347891", "789012347891.jpg", "path.txt", "path.txt.93457",
                           "other.txt", "Lumbrey.socket"})
    std::ofstream(temp / name) << "x";
  Salvage_RemovePreview();
  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>({"other.txt", "Lumbrey.socket"}));
  fs::remove(temp / "other.txt");
  fs::remove(temp / "Lumbrey.socket");
}

}  // namespace
