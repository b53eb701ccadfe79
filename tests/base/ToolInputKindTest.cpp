// The root tools given a path that is neither an image file nor a disk: a
// FIFO with nobody at its other end (which held them in open() for ever) and
// a character device. Each answers with its error at once and carries on.

#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kHangGuardSeconds = 20;  // only ends a tool that waits in open()

struct ToolOutput {
  std::string out;
  bool exited = false;  // false when the guard had to end the tool
};

// Runs a program with `input` on its standard input (small enough for the
// pipe) and collects its standard output.
ToolOutput runTool(const std::vector<std::string>& args, const std::string& input) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::alarm(kHangGuardSeconds);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    ADD_FAILURE() << "cannot give the tool its input";
  ::close(in[1]);
  ToolOutput run;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(out[0], chunk, sizeof chunk)) > 0)
    run.out.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exited = WIFEXITED(status);
  return run;
}

class ToolInputKind : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
  }
  std::string fifo() const { return (folder / "fifo").string(); }
};

TEST_F(ToolInputKind, QuorrelRefusesAFifoAndACharacterDevice) {
  for (const std::string& path : {fifo(), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const ToolOutput run =
        runTool({std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Quorrel", path}, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(
        run.out,
        "Quorrel,ERROR,the path names neither a device nor an image file\nQuorrel,COMPLETED\n");
  }
}

TEST_F(ToolInputKind, MennickRefusesAFifoAndACharacterDeviceAsItsSource) {
  const std::string types = std::string(TOVRIN_BUNDLE_DIR) + "/Resources/MennickTypes";
  for (const std::string& path : {fifo(), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const ToolOutput run = runTool({std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Mennick"},
                                   "-v -a " + types + "//\n-d " + path + "//\nq\n");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(
        run.out,
        "Dastrel,prompt:\nDastrel,SourceFile,prompt:\nFATALDISKERROR:" + path +
            ": not a disk, partition or image file\nDastrel,0,FilesCreated,0,0,0,0\nDastrel,prompt:\n"
            "Dastrel,0,Finished\n");
  }
}

}  // namespace
