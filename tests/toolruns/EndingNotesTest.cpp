// What both work windows' endings say of partial files: the count in the form
// the number takes, each file's unreadable bytes against its size, and a long
// list cut after its first names.
#include <gtest/gtest.h>

#include "toolruns/EndingNotes.h"

using toolruns::OutputFileNote;

TEST(EndingNotes, PartialFilesAreCountedAndNamedWithTheirUnreadableBytes) {
  const struct {
    const char* what;
    std::vector<OutputFileNote> files;
    std::string note;
  } cases[] = {
      {"none", {}, ""},
      {"one",
       {{10240, 4096, "JPEG/File3.jpg"}},
       "1 file is partial, with blocks that could not be read written as zeros: JPEG/File3.jpg "
       "(4.0 KB of 10.0 KB unreadable)."},
      {"two",
       {{3 << 20, 512, "MP4/File1.mp4"}, {100, 100, "File2"}},
       "2 files are partial, with blocks that could not be read written as zeros: MP4/File1.mp4 "
       "(512 Bytes of 3.0 MB unreadable), File2 (100 Bytes of 100 Bytes unreadable)."},
  };
  for (const auto& c : cases) EXPECT_EQ(toolruns::PartialFilesNote(c.files), c.note) << c.what;
}

TEST(EndingNotes, ALongListNamesItsFirstTenAndCountsTheRest) {
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("F" + std::to_string(i));
  EXPECT_EQ(toolruns::NameList(names), "F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, and 2 more");
  names.resize(10);
  EXPECT_EQ(toolruns::NameList(names), "F1, F2, F3, F4, F5, F6, F7, F8, F9, F10");
}
