// One command refused by sudo's rules costs the user nothing. The account's
// rules let it run every program as root but losetup, and the machine has no
// disk service (udisks), so an image is attached through the administrator
// shell the account signed in to. The user scans the card in Expert and keeps
// the results unsaved, then attaches a disk image from the main window: the
// message names the refused program and says the image was not attached, the
// program and its explore window stay, and Quit offers the results for
// saving; saved, the archive holds them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Window1Texts.h"
#include "base/Text.h"
#include "explore/ExploreTexts.h"
#include "explore/ResultArchive.h"
#include "platform/ProcessRunner.h"
#include "tests/endtoend/Cards.h"
#include "tests/endtoend/EndToEndFixture.h"

namespace fs = std::filesystem;
using namespace endtoend;

namespace {

// Every program as root but losetup, wherever it lies.
SessionAccount refusedLosetup() {
  return {"tovrinrefused" + std::to_string(getpid()),
          {"ALL", "!/usr/sbin/losetup", "!/sbin/losetup"}};
}

// The found files an archive holds; -1 when it is no whole archive.
int filesIn(const std::string& archive) {
  explore::ArchiveReader reader(archive);
  if (reader.OpenError()) return -1;
  int files = 0;
  explore::FoundFile file;
  for (;;) {
    switch (reader.Next(file)) {
      case explore::ArchiveReader::Step::File:
        ++files;
        break;
      case explore::ArchiveReader::Step::Reading:
        break;
      case explore::ArchiveReader::Step::End:
        return files;
      default:
        return -1;
    }
  }
}

}  // namespace

class RefusedCommand : public EndToEnd {};

TEST_F(RefusedCommand, ARefusedAttachEndsThatAttachOnlyAndTheResultsAreOfferedAtQuit) {
  if (platform::FindSystemProgram("udisksctl"))
    GTEST_SKIP() << "the desktop's disk service is installed here: it attaches the image, and "
                    "sudo is not asked";
  begin(refusedLosetup());
  session_->insertCard(TheCards().card, CardName());
  // Another image, the account's own, not attached yet.
  const std::string image = session_->account().home() + "/holiday card.img";
  fs::copy_file(session_->cardImage(), image);
  ASSERT_EQ(chown(image.c_str(), session_->account().uid(), session_->account().gid()), 0);

  const std::string main = startAndSignIn();
  ASSERT_FALSE(main.empty());
  const std::string explore =
      openWorkWindow(main, 2, CardName(), ExploreWindowTitle(), kExploreWindow);
  ASSERT_FALSE(explore.empty());
  ASSERT_TRUE(scanInExploreWindow(main, explore)) << "no results to keep";

  // File > Attach Disk Image in the main window.
  desktop().focus(main);
  desktop().key("ctrl+t");
  ASSERT_TRUE(nameInFileDialog(kAttachDialog, image, "image-chosen"));
  const std::string message =
      waitForQuestion(main, "the attach said nothing", std::chrono::seconds(60), "refused");
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(textOf(message),
            tovrin::ReplaceAll(Window1Texts::kText_AttachCommandRefused(), "#command",
                               *platform::FindSystemProgram("losetup")));
  answer(message, "Return");

  // The program, its windows and their results stay.
  EXPECT_FALSE(session_->programEnded(std::chrono::seconds(2))) << "the program quit";
  ASSERT_TRUE(desktop().hasWindow("^" + ExploreWindowTitle() + "$"))
      << "the explore window went with its results";

  // Quit offers the results for saving; saved, the archive holds them.
  desktop().focus(main);
  desktop().key("ctrl+q");
  const std::string quit =
      waitForQuestion(main, "no quit question", std::chrono::seconds(15), "quit-question");
  ASSERT_FALSE(quit.empty());
  answer(quit, "Return");
  const std::string offer = waitForQuestion(main, "the results were not offered for saving",
                                            std::chrono::seconds(15), "save-offered");
  ASSERT_FALSE(offer.empty());
  EXPECT_EQ(textOf(offer), ExploreTexts::kText_CloseWithUnsavedResults());
  answer(offer, "Return");
  const std::string archive = session_->outputFolder("Archives") + "/Card results.dat";
  ASSERT_TRUE(nameInFileDialog(kSaveDialog, archive, "save-as"));
  EXPECT_TRUE(session_->programEnded(std::chrono::seconds(30))) << "no quit after the save";
  EXPECT_GT(filesIn(archive), 0) << "the saved archive holds no found file";
  expectNothingLeft();
}
