// What OpenChecked gives for each kind of path it can meet: only the kinds
// asked for are kept, nothing waits in open(), and a kept descriptor blocks
// again for its reads and writes.

#include "base/OpenChecked.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace {

// Each test gets its own folder holding "file", a regular file of five bytes, and "fifo", a FIFO
// that nobody has open, so a FIFO case meets no peer unless the test opens one itself.
class OpenCheckedTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    std::ofstream(folder / "file") << "bytes";
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  }
};

// One row of the table: opened, wrongKind and error are what the test expects from ok(), wrongKind
// and error, with error 0 where no system error is expected.
struct Case {
  const char* name;
  const char* path;  // below the test's folder, or absolute
  int flags;
  bool opened;
  bool wrongKind;
  int error;
};

TEST_F(OpenCheckedTest, KeepsOnlyRegularFilesAndBlockDevicesAndNeverWaits) {
  // The two FIFO rows differ because opening a FIFO with O_NONBLOCK succeeds at once for reading,
  // so the kind check sees it and refuses it, while opening it for writing with no reader fails in
  // open() with ENXIO before any check.
  const Case cases[] = {
      {"regular file for reading", "file", O_RDONLY, true, false, 0},
      {"regular file for writing", "file", O_WRONLY, true, false, 0},
      {"FIFO for reading, no writer", "fifo", O_RDONLY, false, true, 0},
      {"FIFO for writing, no reader", "fifo", O_WRONLY, false, false, ENXIO},
      {"folder", ".", O_RDONLY, false, true, 0},
      {"character device", "/dev/null", O_RDONLY, false, true, 0},
      {"missing", "missing", O_RDONLY, false, false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A path starting with '/' is used as it stands and any other is joined to the folder, so "."
    // names the folder itself.
    const std::string path = c.path[0] == '/' ? c.path : (folder / c.path).string();
    const tovrin::CheckedOpen result =
        tovrin::OpenChecked(AT_FDCWD, path, c.flags, tovrin::kRegularFile | tovrin::kBlockDevice);
    EXPECT_EQ(result.ok(), c.opened);
    EXPECT_EQ(result.wrongKind, c.wrongKind);
    EXPECT_EQ(result.error, c.error);
    if (result.ok()) {
      // The descriptor was opened without O_NONBLOCK in the flags, so a kept one must have it
      // cleared again, and it must carry FD_CLOEXEC even though the flags did not ask for it.
      EXPECT_EQ(::fcntl(result.fd.get(), F_GETFL) & O_NONBLOCK, 0);
      EXPECT_NE(::fcntl(result.fd.get(), F_GETFD) & FD_CLOEXEC, 0);
    }
  }
}

TEST_F(OpenCheckedTest, RefusesAFifoEvenWithAPeerAtTheOtherEnd) {
  const std::string fifo = (folder / "fifo").string();
  // The reader opens with O_NONBLOCK so this open does not wait for a writer; once it is there, a
  // write open of the FIFO would succeed, so only the kind check can refuse it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const tovrin::CheckedOpen result =
      tovrin::OpenChecked(AT_FDCWD, fifo, O_WRONLY, tovrin::kRegularFile);
  ::close(reader);
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.wrongKind);
  EXPECT_EQ(result.reason(), "not a regular file or block device");
}

TEST_F(OpenCheckedTest, CreatesRelativeToTheFolderGiven) {
  // An O_PATH directory descriptor is enough to serve as the folder that "new" is made in.
  const int at = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(at, 0);
  const tovrin::CheckedOpen result =
      tovrin::OpenChecked(at, "new", O_WRONLY | O_CREAT | O_EXCL, tovrin::kRegularFile, 0600);
  ::close(at);
  ASSERT_TRUE(result.ok()) << result.reason();
  struct stat info {};
  ASSERT_EQ(::stat((folder / "new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(OpenCheckedTest, TakesABlockDeviceWhereOneIsAllowed) {
  const char* device = "/dev/loop0";
  struct stat info {};
  if (::stat(device, &info) != 0 || !S_ISBLK(info.st_mode) || ::access(device, R_OK) != 0)
    GTEST_SKIP() << "no readable block device node here (needs root and /dev/loop0)";
  EXPECT_TRUE(
      tovrin::OpenChecked(AT_FDCWD, device, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice)
          .ok());
  // The same device with only kRegularFile allowed opens but is flagged as the wrong kind.
  const tovrin::CheckedOpen fileOnly =
      tovrin::OpenChecked(AT_FDCWD, device, O_RDONLY, tovrin::kRegularFile);
  EXPECT_TRUE(fileOnly.wrongKind);
}

}  // namespace
