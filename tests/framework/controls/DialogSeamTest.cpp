/*
 * Checks that DialogSeam stands in for real dialogs. Each dialog call takes the next answer queued
 * for its own kind. A queued nullopt, or an empty queue, counts as Cancel. Every question is
 * recorded in asked, and launches are recorded in launched. Only one seam may exist at a time.
 */
#include "framework/DialogSeam.h"
#include "framework/FileDialogs.h"
#include "framework/FileType.h"
#include "shared/DialogFunctions.h"

#include <gtest/gtest.h>

using fw::DialogKind;

TEST(FrameworkControlsDialogs, EachKindTakesItsOwnQueuedAnswer) {
  fw::DialogSeam seam;
  // The answers are queued out of call order on purpose: SelectFolder comes first but is asked
  // fourth.
  seam.Queue(DialogKind::SelectFolder, "/media/out");
  seam.Queue(DialogKind::OpenFile, "/data/disk.dmg");
  seam.Queue(DialogKind::SaveAs, "/data/results.dat");
  seam.Queue(DialogKind::OpenFile, std::nullopt);

  fw::FileDialogOptions options;
  options.fileTypes = "diskimage";
  options.prompt = "Attach";
  const auto opened = fw::GetOpenFolderItem(options);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->POSIXPath(), "/data/disk.dmg");
  // The second OpenFile answer is the queued nullopt; the third call finds the queue empty.
  EXPECT_FALSE(fw::GetOpenFolderItem(options)) << "a queued Cancel";
  EXPECT_FALSE(fw::GetOpenFolderItem(options)) << "nothing queued counts as Cancel";
  options.prompt = "Please select an output folder.";
  const auto folder = fw::SelectFolder(options);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->POSIXPath(), "/media/out");
  options.prompt = "Save";
  options.suggestedName = "results.dat";
  EXPECT_EQ(fw::GetSaveFolderItem(options)->POSIXPath(), "/data/results.dat");

  // There are three opens, one folder selection and one save. asked[1] counts as answered because
  // a Cancel was queued, while asked[2] found nothing queued.
  ASSERT_EQ(seam.asked.size(), 5u);
  EXPECT_EQ(seam.asked[0].text, "Attach");
  EXPECT_TRUE(seam.asked[1].answered);
  EXPECT_FALSE(seam.asked[2].answered);
  EXPECT_EQ(seam.asked[3].kind, DialogKind::SelectFolder);
  EXPECT_EQ(seam.asked[3].text, "Please select an output folder.");
}

TEST(FrameworkControlsDialogs, TheMessageBoxTakesTheCaptionOfTheButtonToPress) {
  fw::DialogSeam seam;
  const struct {
    std::optional<std::string> answer;
    bool result;
  } cases[] = {{"Save", true}, {"save", true}, {"Don't Save", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    seam.Queue(DialogKind::Message, c.answer);
    EXPECT_EQ(gDialogFunctions::Global_Dialog("Save the results?", "Save", "Don't Save"), c.result)
        << c.answer.value_or("(cancel)");
  }
  seam.Queue(DialogKind::Message, "OK");
  // When both buttons share a caption, the answer matches the first one, which gives true.
  EXPECT_TRUE(gDialogFunctions::Global_Dialog("Notice", "OK", "OK"));
  ASSERT_EQ(seam.asked.size(), 5u);
  EXPECT_EQ(seam.asked.back().text, "Notice");
  EXPECT_EQ(seam.asked.back().kind, DialogKind::Message);
}

TEST(FrameworkControlsDialogs, LaunchesAreRecordedNotOpened) {
  fw::DialogSeam seam;
  EXPECT_TRUE(fw::FolderItem("/media/out/Undelete 1").Launch(true));
  EXPECT_EQ(seam.launched, std::vector<std::string>{"/media/out/Undelete 1"});
  // Constructing a second seam while the first exists throws.
  EXPECT_THROW(fw::DialogSeam second, std::logic_error) << "one seam at a time";
}
