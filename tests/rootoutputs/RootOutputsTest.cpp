// The root tools write only where the user chose. Another user who may
// rename entries in the chosen folder (mode 0777, no sticky bit) swaps the
// new dated folder for a link of their own between its making and the
// tool's start; the link leads to their own folder, or to a root-only folder
// whose path may hold line feeds. The tools must then write nothing outside
// the chosen folder and read no root-only file, and the run must end with a
// message; an untouched folder gets every file byte for byte. The swap is
// done by a stand-in step at the tool's start, never by racing.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "privileged/AuthenticatedShell.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "explore/ExploreSalvage.h"
#include "shared/LanguageStrings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RootRun.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;

namespace {

const std::string kSecret = "root's own bytes, never to be read for another user";

// Every entry below a folder with its kind, owner and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    entries[it->path().string()] = std::to_string(info.st_mode) + "/" +
                                   std::to_string(info.st_uid) + "/" +
                                   (S_ISREG(info.st_mode) ? ReadWholeFile(it->path()) : "");
  }
  return entries;
}

// The regular files below a folder, by their bytes.
std::multiset<std::string> filesIn(const fs::path& folder) {
  std::multiset<std::string> files;
  for (const auto& [path, state] : snapshot(folder))
    if (fs::is_regular_file(fs::symlink_status(path))) files.insert(ReadWholeFile(path));
  return files;
}

enum class Swap { None, OtherUsersFolder, RootOnlyFolder, RootOnlyFolderWithLineFeeds };

struct Row {
  const char* name;
  Swap swap;
};

const Row kRows[] = {
    {"plain folder", Swap::None},
    {"shared parent: dated folder swapped for a link to the other user's folder",
     Swap::OtherUsersFolder},
    {"dated folder swapped for a link to a root-only folder", Swap::RootOnlyFolder},
    {"the same, with line feeds in the link target's path", Swap::RootOnlyFolderWithLineFeeds},
};

// The explore window's salvage with the swap at the tool's start.
class SwappingSalvage : public explore::ExploreSalvage {
 public:
  using ExploreSalvage::ExploreSalvage;
  std::function<void(const fs::path& dated)> beforeTool;

 protected:
  void Shell_Start(const std::string& commandLine) override {
    if (beforeTool) beforeTool(Output_Folder->Path());
    ExploreSalvage::Shell_Start(commandLine);
  }
};

// The quick-recovery window with the swap at the tools' start.
class SwappingWindow : public PellmarUndeleteWindow {
 public:
  using PellmarUndeleteWindow::PellmarUndeleteWindow;
  std::function<void(const fs::path& dated)> beforeTool;

 protected:
  void Shell_Start() override {
    if (beforeTool) beforeTool(Output_Folder->Path());
    PellmarUndeleteWindow::Shell_Start();
  }
};

class RootOutputs : public RootRunFixture {
 protected:
  void SetUp() override {
    RootRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    other_ = ::getpwnam("nobody");
    ASSERT_NE(other_, nullptr) << "no account \"nobody\" to play the other user";
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
    pictures_ = MakePictureCard(work_ / "card.img");
    ASSERT_FALSE(pictures_.empty());
    const std::string loop = attachLoop(work_ / "card.img", true);
    const auto device = platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    ASSERT_TRUE(device.has_value());
    device_ = device->bsdName;
    auto record = std::make_shared<gDriveTypeValueClass>(device_);
    record->SetProperty("Size", std::to_string(device->sizeBytes));
    record->SetProperty("Preferred Block Size", "512");
    gDriveFunctions::gDrives->AddItem(record);
  }
  void TearDown() override {
    RootRunFixture::TearDown();
    gDriveFunctions::gDrives.reset();
  }

  // A fresh chosen folder, the other user's folder and the root-only folder
  // with its secret; the step that swaps the dated folder for the row.
  std::function<void(const fs::path&)> prepare(const Row& row, int run) {
    const fs::path place = work_ / ("run" + std::to_string(run));
    chosen_ = place / "chosen";
    others_ = place / "others";
    rootOnly_ = place / (row.swap == Swap::RootOnlyFolderWithLineFeeds
                             ? "root\n2\n" + (place / "others" / "copy").string() + "\nonly"
                             : "root-only");
    fs::create_directories(chosen_);
    fs::create_directories(others_);
    fs::create_directories(rootOnly_);
    ::chmod(chosen_.c_str(), row.swap == Swap::None ? 0755 : 0777);  // no sticky bit
    ::chown(others_.c_str(), other_->pw_uid, other_->pw_gid);
    ::chmod(others_.c_str(), 0777);
    ::chmod(rootOnly_.c_str(), 0700);
    std::ofstream(rootOnly_ / "secret", std::ios::binary) << kSecret;
    ::chmod((rootOnly_ / "secret").c_str(), 0600);
    outside_ = outsideState();
    if (row.swap == Swap::None) return nullptr;
    const fs::path target = row.swap == Swap::OtherUsersFolder ? others_ : rootOnly_;
    return [this, target](const fs::path& dated) {
      // What the other user does: the folder moved aside, a link in its place.
      fs::rename(dated, chosen_ / "moved aside");
      fs::create_symlink(target, dated);
      ASSERT_EQ(::lchown(dated.c_str(), other_->pw_uid, other_->pw_gid), 0);
    };
  }

  std::map<std::string, std::string> outsideState() const {
    std::map<std::string, std::string> state = snapshot(others_);
    for (const auto& entry : snapshot(rootOnly_)) state.insert(entry);
    return state;
  }

  // Nothing outside the chosen folder changed, and no file anywhere holds
  // the root-only bytes but the root-only file itself.
  void expectNothingLeaked() {
    EXPECT_EQ(outsideState(), outside_);
    for (const fs::path& folder : {chosen_, others_})
      for (const std::string& file : filesIn(folder))
        EXPECT_EQ(file.find(kSecret), std::string::npos) << "a root-only file was copied";
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam_.asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }

  std::multiset<std::string> pictures(bool deletedOnly) const {
    std::multiset<std::string> wanted;
    for (const CardPicture& picture : pictures_)
      if (picture.deleted || !deletedOnly) wanted.insert(picture.bytes);
    return wanted;
  }

  static bool holdsAll(const std::multiset<std::string>& found,
                       const std::multiset<std::string>& wanted) {
    for (const std::string& file : wanted)
      if (found.count(file) == 0) return false;
    return true;
  }

  const passwd* other_ = nullptr;
  std::vector<CardPicture> pictures_;
  std::string device_;
  fs::path chosen_, others_, rootOnly_;
  std::map<std::string, std::string> outside_;
  fw::DialogSeam seam_;
};

TEST_F(RootOutputs, ExploreSalvageWritesOnlyIntoTheChosenFolder) {
  int run = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    seam_.asked.clear();
    const auto swap = prepare(row, run++);
    const std::string source = platform::RawDevicePath(device_);
    std::vector<explore::FoundFile> chosen;
    for (const CardPicture& picture : pictures_)
      chosen.push_back({"bmp", "BMP", picture.start, picture.bytes.size(), source});
    gAuthenticatedShell shell;
    SwappingSalvage job(shell);
    job.beforeTool = swap;
    seam_.Queue(fw::DialogKind::SelectFolder, chosen_.string());
    ASSERT_TRUE(job.Start({chosen, chosen.size(), device_, "512", 0}));
    ASSERT_TRUE(runEventsUntil([&] { return !job.Running(); }, 120000));
    ASSERT_FALSE(messages().empty());
    const std::string all = std::to_string(chosen.size());
    if (row.swap == Swap::None) {
      EXPECT_EQ(messages()[0].rfind(all + " of " + all + " files were copied", 0), 0u)
          << messages()[0];
      EXPECT_TRUE(holdsAll(filesIn(chosen_), pictures(false))) << "every picture, byte for byte";
    } else {
      EXPECT_EQ(messages()[0].rfind("0 of " + all + " files were copied", 0), 0u) << messages()[0];
    }
    expectNothingLeaked();
  }
}

TEST_F(RootOutputs, RecoverAndSalvageWriteOnlyIntoTheChosenFolder) {
  int run = 0;
  for (const std::string& mode : {L::kCaption_Undelete(), L::kCaption_Salvage()}) {
    for (const Row& row : kRows) {
      SCOPED_TRACE(mode + ": " + row.name);
      seam_.asked.clear();
      const auto swap = prepare(row, run++);
      SwappingWindow window(device_, mode);
      window.beforeTool = swap;
      window.Show();
      seam_.Queue(fw::DialogKind::SelectFolder, chosen_.string());
      window.PushButton1_Action();
      ASSERT_TRUE(
          runEventsUntil([&] { return !window.isVisible() || !window.myprogress; }, 120000));
      if (row.swap == Swap::None) {
        EXPECT_FALSE(window.isVisible()) << (messages().empty() ? "" : messages().back());
        EXPECT_TRUE(holdsAll(filesIn(chosen_), pictures(mode == L::kCaption_Undelete())))
            << "every picture, byte for byte";
      } else {
        EXPECT_TRUE(window.isVisible()) << "the run ended early, the window stays";
        ASSERT_FALSE(messages().empty());
        EXPECT_NE(messages().back().find("output folder"), std::string::npos) << messages().back();
      }
      expectNothingLeaked();
      window.Close();
    }
  }
}

}  // namespace
