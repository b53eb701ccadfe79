// The volume of real files (bench/realdata/make_image.py) is built from
// whatever a machine holds: here a machine planted in a folder, whose only
// text is far longer than one command-line argument may be and which has
// none of most kinds of file. The volume is built all the same, says which
// kinds it lacks, and a second build yields the same bytes.
#include "MennickProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A machine with one XML text of 4000 quoted lines (about 290 KiB) and one
// PNG picture, nothing else.
std::string PlantedMachine() {
  const std::string root = mennick_test::MakeTempFolder();
  std::string text = "<?xml version=\"1.0\"?>\n<manual>\n";
  for (int line = 0; line < 4000; ++line)
    text += "<p n=\"" + std::to_string(line) + "\">it's line " + std::to_string(line) +
            " of the manual, long enough that all of them pass 128 KiB</p>\n";
  text += "</manual>\n";
  std::filesystem::create_directories(root + "/usr/share/doc/manual");
  std::filesystem::create_directories(root + "/usr/share/pixmaps");
  mennick_test::WriteFile(root + "/usr/share/doc/manual/manual.xml", text);
  mennick_test::CommandOutput("convert -seed 1 -size 200x200 xc: +noise Random '" + root +
                              "/usr/share/pixmaps/noise.png'");
  return root;
}

// Builds the volume from `root` into `work`/first and `work`/second at once;
// first.txt and second.txt beside them hold what each build said, and
// "built" at its end.
void BuildTwice(const std::string& root, const std::string& work) {
  std::string command;
  for (const char* folder : {"first", "second"})
    command += std::string("(python3 '") + TOVRIN_SOURCE_DIR + "/bench/realdata/make_image.py' '" +
               work + "/" + folder + "' --root '" + root + "' && echo built) >'" + work + "/" +
               folder + ".txt' 2>&1 & ";
  mennick_test::CommandOutput(command + "wait");
}

}  // namespace

TEST(MennickModesAgree, VolumeIsBuiltFromAnyMachineTheSameEachTime) {
  const std::string root = PlantedMachine();
  const std::string work = mennick_test::MakeTempFolder();
  BuildTwice(root, work);
  const std::string first = ReadWholeFile(work + "/first.txt");
  ASSERT_NE(first.find("built\n"), std::string::npos) << first;
  EXPECT_NE(first.find("no program file"), std::string::npos) << first;
  EXPECT_NE(first.find("no .jpg file"), std::string::npos) << first;
  EXPECT_EQ(first.find("no XML"), std::string::npos) << first;
  EXPECT_EQ(first.find("no PNG"), std::string::npos) << first;
  EXPECT_EQ(ReadWholeFile(work + "/second.txt"), first);

  // The database made from the long text and a photograph made from the
  // picture are on the volume, deleted or not (a deleted entry keeps the
  // first 13 letters of its long name).
  const std::string listing = mennick_test::CommandOutput("fls '" + work + "/first/fat.img'");
  for (const char* made : {"_notes.db", "_photo0.", "_manual."})
    EXPECT_NE(listing.find(made), std::string::npos) << made << "\n" << listing;

  EXPECT_EQ(
      mennick_test::CommandOutput("cd '" + work + "' && cmp first/fat.img second/fat.img && " +
                                  "diff -r first/truth second/truth && " +
                                  "cmp first/truth.tsv second/truth.tsv && echo same"),
      "same\n");
}
