// What the tool does with an output path that already names something: the
// driver always makes the file first, so an existing target is the usual
// case, and the tool runs as root. Only the invoking user's own regular file
// with one link is emptied and written; anything else is refused with
// "!,2,PATH" and left exactly as it was.

#include "Fixtures.h"
#include "ToolProcess.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kExistingTargetSourceSize = 4096;
constexpr uid_t kAnotherUser = 4242;  // neither root nor the invoking user

using OmbrinExistingTargets = PatternSourceTest<kExistingTargetSourceSize>;

struct Target {
  const char* name;
  // Makes the target at `path`; `secret` is a root-only file beside the output folder.
  std::function<void(const fs::path& path, const fs::path& secret, uid_t user)> make;
  bool written;
};

void plainFile(const fs::path& path, uid_t owner) {
  writeFile(path.string(), "the old bytes of this file, longer than the range");
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
}

const Target kTargets[] = {
    {"hard link to a root-only file",
     [](const fs::path& path, const fs::path& secret, uid_t) { fs::create_hard_link(secret, path); },
     false},
    {"file of another user",
     [](const fs::path& path, const fs::path&, uid_t) { plainFile(path, kAnotherUser); }, false},
    {"FIFO", [](const fs::path& path, const fs::path&, uid_t) { ::mkfifo(path.c_str(), 0666); },
     false},
    {"folder", [](const fs::path& path, const fs::path&, uid_t) { fs::create_directory(path); },
     false},
    {"link to a root-only file",
     [](const fs::path& path, const fs::path& secret, uid_t user) {
       fs::create_symlink(secret, path);
       ASSERT_EQ(::lchown(path.c_str(), user, user), 0);
     },
     false},
    {"the user's own file",
     [](const fs::path& path, const fs::path&, uid_t user) { plainFile(path, user); }, true},
    {"no file yet", [](const fs::path&, const fs::path&, uid_t) {}, true},
};

// What stands at a path: its kind, owner, link count and bytes.
std::string state(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  std::string text = std::to_string(info.st_mode) + "/" + std::to_string(info.st_uid) + "/" +
                     std::to_string(info.st_nlink);
  if (S_ISREG(info.st_mode)) text += "/" + ReadWholeFile(path);
  return text;
}

TEST_P(OmbrinExistingTargets, OnlyTheUsersOwnSingleLinkFileIsEmptiedAndWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the targets belong to other users";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr) << "no account \"nobody\"";
  const uid_t user = nobody->pw_uid;
  ToolOptions sudo;
  sudo.extraEnvironment = {"SUDO_UID=" + std::to_string(user),
                           "SUDO_GID=" + std::to_string(nobody->pw_gid)};

  const fs::path secret = outputs_.path() / "secret";
  writeFile(secret.string(), "root's own bytes");
  ::chmod(secret.c_str(), 0600);
  const fs::path out = outputs_.path() / "out";
  fs::create_directory(out);
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    const fs::path path = out / "File1.jpg";
    fs::remove_all(path);
    target.make(path, secret, user);
    const std::string before = state(path), secretBefore = state(secret);

    const ToolRun run =
        ToolProcess::run(GetParam(), setUp(512) + "2\n" + path.string() + "\n0,20\n0\n", sudo);
    if (target.written) {
      EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "#,4"}) + report(20, 0) +
                             lines({"#,0", kExitLine}));
      EXPECT_TRUE(ReadWholeFile(path) == patternBytes(0, 20)) << "emptied, then written";
      struct stat info {};
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, user);
    } else {
      EXPECT_EQ(run.out, lines({"#,0", "#,1", "#,2", "#,0", "#,3", "!,2," + path.string(), "#,0",
                                kExitLine}));
      EXPECT_EQ(state(path), before);
    }
    EXPECT_EQ(state(secret), secretBefore);
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, OmbrinExistingTargets, testing::ValuesIn(kBuilds), buildName);

}  // namespace
