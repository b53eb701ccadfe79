// A scanner ended by SIGTERM or SIGHUP while it writes a recovered file
// keeps that file under its cut name; files it has finished stay as they are. Each case runs in a child
// process that signals itself, so the real handler runs.
#include "WritingFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int signal = 0;  // the signal that ended the child, 0 when it exited
  bool whole = false;  // "File1.jpg" is there
  bool cut = false;    // "File1 (cut).jpg" is there, with the bytes written
};

// The child makes "File1.jpg" in `folder`, writes into it, and raises
// `signal` while the file is marked as being written (or after).
Outcome runChild(const fs::path& folder, int signal, bool stillWriting) {
  const pid_t pid = fork();
  if (pid == 0) {
    mennick::KeepWritingFileOnSignal();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const int fd = ::openat(folderFd, "File1.jpg", O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (folderFd < 0 || fd < 0) _exit(3);
    {
      mennick::WritingFile writing(folderFd, "File1.jpg");
      if (::write(fd, "\xff\xd8\xff", 3) != 3) _exit(4);
      if (stillWriting) ::raise(signal);
      ::close(fd);
    }
    ::raise(signal);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome outcome;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.whole = fs::exists(folder / "File1.jpg");
  outcome.cut = fs::exists(folder / "File1 (cut).jpg") && fs::file_size(folder / "File1 (cut).jpg") == 3;
  return outcome;
}

}  // namespace

TEST(QuickRecoveryRunScannerSignal, TheFileBeingWrittenIsKeptUnderItsCutName) {
  struct Case {
    const char* what;
    int signal;
    bool stillWriting;
    bool whole, cut;
  };
  const Case cases[] = {
      {"SIGTERM while writing", SIGTERM, true, false, true},
      {"SIGHUP while writing", SIGHUP, true, false, true},
      {"SIGTERM after the file was finished", SIGTERM, false, true, false},
      {"SIGHUP after the file was finished", SIGHUP, false, true, false},
  };
  for (const Case& c : cases) {
    std::string pattern = (fs::temp_directory_path() / "tovrin-signal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const Outcome outcome = runChild(pattern, c.signal, c.stillWriting);
    EXPECT_EQ(outcome.signal, c.signal) << c.what << ": the signal still ends the scanner";
    EXPECT_EQ(outcome.whole, c.whole) << c.what;
    EXPECT_EQ(outcome.cut, c.cut) << c.what;
    fs::remove_all(pattern);
  }
}
