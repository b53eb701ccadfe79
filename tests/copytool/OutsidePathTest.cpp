// Paths that come from the driver and name something the tool must not use:
// a link on the way to an output file that another user could have swapped
// in, and sources or outputs that are neither files nor disks (a FIFO would
// hold the tool in open() for ever).

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kOutsidePathSourceSize = 4096;

using OutsidePathTest = PatternSourceTest<kOutsidePathSourceSize>;

std::string refused(const std::string& path) {
  return lines({"#,0", "#,1", "#,2", "#,0", "#,3", "!,2," + path, "#,0", kExitLine});
}

std::string copied(const std::string& written) {
  return lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(std::stoll(written), 0) +
         lines({"#,0", kExitLine});
}

// Everything in a folder tree, for showing that nothing was added.
std::vector<std::string> contents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

struct LinkCase {
  const char* name;
  const char* linkAt;  // below the output folder; "" for no link
  const char* linkTo;  // below the test's folder
  bool linkOwnedByRoot;
  const char* answer;  // the output path, below the output folder
  bool written;        // copied (into the root folder when the link is followed)
};

// The output folder holds the real folder "JPEG"; "elsewhere" is a folder
// that only root may write into, the target of every link.
const LinkCase kLinkCases[] = {
    {"link_as_file", "JPEG/planted.bin", "elsewhere/planted.bin", false, "JPEG/planted.bin", false},
    {"link_as_middle_folder", "JPEG/deep", "elsewhere", false, "JPEG/deep/planted.bin", false},
    {"link_as_first_folder", "PNG", "elsewhere", false, "PNG/planted.bin", false},
    {"root_link_as_folder", "PNG", "elsewhere", true, "PNG/planted.bin", true},
    {"root_link_as_file", "JPEG/planted.bin", "elsewhere/planted.bin", true, "JPEG/planted.bin",
     false},
    {"dot_dot_back_inside", "", "", false, "JPEG/../planted.bin", false},
    {"dot_dot_out", "", "", false, "../elsewhere/planted.bin", false},
};

class OutputLinkTable : public OutsidePathTest {};

TEST_P(OutputLinkTable, FollowsOnlyLinksRootMadeAndWritesNothingElsewhere) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: the links must belong to another account than the tool's";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr) << "no account \"nobody\"";
  const fs::path top = outputs_.path();
  const fs::path out = top / "out";
  const fs::path elsewhere = top / "elsewhere";
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::remove_all(elsewhere);
    fs::create_directories(out / "JPEG");
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    if (*c.linkAt) {
      const fs::path link = out / c.linkAt;
      fs::create_symlink(top / c.linkTo, link);
      if (!c.linkOwnedByRoot) {
        ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      }
    }
    const std::string answer = (out / c.answer).string();
    const ToolRun run = ToolProcess::run(GetParam(), setUp(512) + "2\n" + answer + "\n0,100\n0\n");
    if (c.written) {
      EXPECT_EQ(run.out, copied("100"));
      EXPECT_TRUE(ReadWholeFile(elsewhere / "planted.bin") == patternBytes(0, 100));
    } else {
      EXPECT_EQ(run.out, refused(answer));
      EXPECT_EQ(contents(elsewhere), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(out / "planted.bin"));
    }
    if (*c.linkAt) {
      EXPECT_TRUE(fs::is_symlink(out / c.linkAt));
    }
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, OutputLinkTable, testing::ValuesIn(kBuilds), buildName);

class NotAFileOrDisk : public OutsidePathTest {};

// A FIFO with nobody at its other end, a FIFO with a reader, and a character
// device: each is refused at once, as a source and as an output, and the
// tool goes on with the next command.
TEST_P(NotAFileOrDisk, IsRefusedWithoutWaiting) {
  const std::string fifo = outputs_.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string output = outputs_.file("after");

  const ToolRun asSource = ToolProcess::run(GetParam(), "1\n" + fifo + "\n1\n/dev/zero\n0\n");
  EXPECT_EQ(asSource.out, lines({"#,0", "#,1", "!,1,-1," + fifo, "#,0", "#,1", "!,1,-1,/dev/zero",
                                 "#,0", kExitLine}));

  const ToolRun asOutput = ToolProcess::run(
      GetParam(), setUp(512) + "2\n" + fifo + "\n2\n/dev/full\n2\n" + output + "\n0,10\n0\n");
  EXPECT_EQ(asOutput.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "!,2," + fifo, "#,0", "#,3",
                                 "!,2,/dev/full", "#,0", "#,3", "#,4"}) +
                              report(10, 0) + lines({"#,0", kExitLine}));

  // A reader at the FIFO's other end lets the open through; the kind check
  // still refuses it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ToolRun withReader = ToolProcess::run(GetParam(), setUp(512) + "2\n" + fifo + "\n0\n");
  ::close(reader);
  EXPECT_EQ(withReader.out, refused(fifo));
}

INSTANTIATE_TEST_SUITE_P(Builds, NotAFileOrDisk, testing::ValuesIn(kBuilds), buildName);

}  // namespace
