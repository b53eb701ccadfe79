// The device queries the program answers without starting a process, held
// against what bash prints running the same command lines through the
// stand-in programs, grep and df: on the fake standard machine, and on this
// machine with a card image on a loop device (as root).
#include "tests/support/FakeSystem.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceQueries.h"
#include "platform/ProcessRunner.h"
#include "platform/ShellSetup.h"
#include "shared/ProgramShells.h"

#include "framework/Shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kStandIns = platform::PlatformBinFolder(TOVRIN_BUNDLE_DIR);

struct Run {
  std::string output;
  int exitCode = 0;
  bool operator==(const Run&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Run& run) {
  return out << "exit " << run.exitCode << ":\n" << run.output;
}

// The command line as the program's shell runs it: answered by the program
// when `inProgram`, else by bash. The answer is nullopt when the program
// left the line to bash.
std::optional<Run> runAs(const std::string& line, bool inProgram) {
  bool answered = false;
  if (inProgram)
    fw::Shell::setCommandInterceptor(
        [&, answer = Globals::DeviceQueryInterceptor(kStandIns)](
            std::string_view command, const fw::ShellEnvironment& environment) {
          auto result = answer(command, environment);
          answered = result.has_value();
          return result;
        });
  fw::Shell shell;
  for (const auto& [name, value] : platform::ShellVariables()) shell.Environment().Set(name, value);
  shell.Execute(line);
  fw::Shell::setCommandInterceptor({});
  if (inProgram && !answered) return std::nullopt;
  return Run{shell.Result(), shell.ErrorCode()};
}

// The program's answer equals bash's. On the real machine other programs may
// attach a device between the two runs: a difference must last to count.
void expectAnsweredAlike(const std::string& line, int tries = 1) {
  std::optional<Run> answer, bash;
  for (int attempt = 0; attempt < tries; ++attempt) {
    answer = runAs(line, true);
    bash = runAs(line, false);
    if (!answer || *answer == *bash) break;
  }
  ASSERT_TRUE(answer) << "left to bash: " << line;
  EXPECT_EQ(*answer, *bash) << line;
}

void expectLeftToBash(const std::string& line) {
  EXPECT_FALSE(runAs(line, true)) << line;
}

// The builder's registry properties.
const std::string kPropertyLine =
    "ioreg -c IOMedia -w 0 |grep BSD\\ Name -A 20 -B 20 | grep \\|\\ \\{ -A 30|grep \\|\\ \\} -B "
    "30|grep -v +-o";

// The lines the device builder, the watcher, the main window and the work
// windows run, with the names of the fake machine's devices. (The device-node
// listings, "ls /dev/disk*" and its kin, are answered in the program's names,
// which no node of this system has: DeviceListingTest holds them.)
const std::string kProgramLines[] = {
    kPropertyLine,
    // the builder's media-type filter
    "ioreg -w 0 -c IOMedia|grep $'\\162\\145\\141\\144\\055\\157\\156\\154\\171' -A 16|grep \\} -B "
    "20|grep BSD\\ Name",
    // a disk's registry name and serial number
    "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk5'\\\" -B 20 | grep \\|\\ { -B 1 | "
    "grep \\<class",
    "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk12'\\\" -B 20 | grep \\|\\ { -B 1 "
    "| grep \\<class",
    "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk77'\\\" -B 20 | grep \\|\\ { -B 1 "
    "| grep \\<class",
    "ioreg -c ATADeviceNub",
    "ioreg -c AppleAHCIDiskDriver",
    // a volume's encoding, the mount table
    "disktool -g 'disk5s1'",
    "disktool -g 'disk5s2'",
    "disktool -g 'disk77'",
    "mount",
    // a volume's format (the work windows): leaf, content hint, file system
    "ioreg -w 0 -c IOMedia |grep -A 25 -B 25 -F -e "
    "$'\\042\\102\\123\\104\\040\\116\\141\\155\\145\\042\\040\\075\\040\\042\\144\\151\\163\\153"
    "\\065\\163\\061\\042'|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep Leaf",
    "ioreg -w 0 -c IOMedia |grep -A 25 -B 25 -m 1 -F -e "
    "$'\\042\\102\\123\\104\\040\\116\\141\\155\\145\\042\\040\\075\\040\\042\\144\\151\\163\\153"
    "\\061\\062\\163\\061\\042'|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep Content\\ Hint",
    "diskutil info $'\\144\\151\\163\\153\\065\\163\\061'|grep File\\ System\\:",
    "diskutil info $'\\144\\151\\163\\153\\061'|grep File\\ System\\:",
    // a volume's usage, as the program escapes the folder: /proc and /sys
    // (others than these change while the test runs)
    "df $'/\\160\\162\\157\\143'",
    "df $'/\\163\\171\\163'",
};

class DeviceQueriesInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSystem::BuildStandardMachine(system_);
    system_.exportEnvironment();
  }
  FakeSystem system_;
};

TEST_F(DeviceQueriesInProcess, EveryLineOfTheProgramIsAnsweredAsBashAnswersIt) {
  for (const std::string& line : kProgramLines) expectAnsweredAlike(line);
}

// grep's options, quoting and exit codes beyond the program's own lines.
TEST_F(DeviceQueriesInProcess, GrepOptionsQuotingAndExitCodesMeanWhatTheyMeanToBash) {
  const char* const lines[] = {
      "ioreg -c IOMedia | grep -v Size",
      "ioreg -c IOMedia | grep nothing-like-this",  // exit 1, no output
      "ioreg -c IOMedia | grep -m 2 -A 3 BSD",      // trailing context after the last
      "ioreg -c IOMedia | grep -A0 'BSD Name'",     // groups apart: "--" between
      "ioreg -c IOMedia | grep -C 1 -B 0 Leaf",
      "ioreg -c IOMedia | grep -vF -e Size -e Leaf",
      "ioreg -c IOMedia | grep -e $'Whole\\nLeaf'",
      "ioreg -c IOMedia | grep -m0 Leaf",
      "ioreg -c IOMedia | grep -B3 -- -o",
      "ioreg -c IOMedia | grep \"BSD Name\"",
      "ioreg -cIOMedia -w0|grep 'Content Hint'",
      "ioreg -l",  // the usage message, exit 1
      "diskutil info disk77",
      "diskutil list",
      "disktool -m disk5",
  };
  for (const char* line : lines) expectAnsweredAlike(line);
}

TEST_F(DeviceQueriesInProcess, LinesWhoseMeaningItCannotBeSureOfAreLeftToBash) {
  const char* const lines[] = {
      "ioreg -c IOMedia | grep -E 'a|b'",           // extended expressions
      "ioreg -c IOMedia | grep BSD.Name",           // a pattern that is no plain text
      "ioreg -c IOMedia | grep -i leaf",            // an option not taken
      "ioreg -c IOMedia | grep --count Leaf",       // long options
      "ioreg -c IOMedia | grep Leaf /etc/passwd",   // a file to read
      "ioreg -c IOMedia | sort",                    // another filter
      "ioreg -c IOMedia > /tmp/registry",           // redirections
      "ioreg -c IOMedia; id",                       // lists
      "ioreg -c IOMedia && id",
      "ioreg -c $(id -u)",                          // expansions
      "ioreg -c \"$HOME\"",
      "ioreg -c IOMedia | grep ~",
      "ioreg -c IOMedia | grep [BSD]",              // globs
      "ioreg -c IOMedia | grep {Leaf,Size}",        // brace expansion
      "ioreg -c IOMedia |",                         // incomplete
      "ioreg -c 'IOMedia",
      "ioreg -l | grep x",                          // a message beside the filter
      "mount -t vfat",                              // the system's mount
      "df -h /",                                    // df's options
      "df / /tmp",
      "df /no/such/folder",
      "df /dev/null",                               // a device node
      "diskutil info disk5s1 | grep -i file",
      "X=1 mount",
      "echo ioreg",
  };
  for (const char* line : lines) expectLeftToBash(line);
}

// What changes what bash would run is noticed in the shell's environment.
TEST_F(DeviceQueriesInProcess, AnEnvironmentThatChangesTheAnswerLeavesItToBash) {
  struct Case {
    const char* variable;
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {"PATH", "/usr/bin:/bin", "ioreg -c IOMedia"},  // no stand-in on PATH
      {"BASH_ENV", "/etc/profile", "mount"},
      {"POSIXLY_CORRECT", "1", "ioreg -c IOMedia | grep Leaf"},
      {"GREP_OPTIONS", "-i", "ioreg -c IOMedia | grep Leaf"},
      {"BLOCK_SIZE", "1K", "df /"},
      {"DF_BLOCK_SIZE", "512", "df /"},
      {"LC_ALL", "de_DE.UTF-8", "df /"},
  };
  for (const Case& c : cases) {
    fw::ShellEnvironment environment;
    environment.Set(c.variable, c.value);
    EXPECT_FALSE(platform::AnswerDeviceQuery(c.line, environment.Variables(), kStandIns))
        << c.variable << "=" << c.value << " " << c.line;
  }
  // The fake machine's paths come from the shell's environment, as the stand-ins read them.
  fw::ShellEnvironment elsewhere;
  elsewhere.Set("TOVRIN_SYSFS_ROOT", "/nonexistent");
  const auto none = platform::AnswerDeviceQuery("ioreg -c IOMedia", elsewhere.Variables(), kStandIns);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->output, "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n");
}

// This machine as it is, with a card image on a loop device, its volume
// mounted on a folder with a blank in its name (where the kernel reads FAT):
// the real registry, mount table and df.
TEST(DeviceQueriesInProcessOnThisMachine, TheProgramsLinesAreAnsweredAsBashAnswersThem) {
  if (geteuid() != 0 || !platform::FindSystemProgram("losetup"))
    GTEST_SKIP() << "loop devices and mounting need root and losetup";
  if (RunBash("command -v sfdisk mkfs.vfat | wc -l") != "2\n")
    GTEST_SKIP() << "sfdisk and mkfs.vfat are needed (packages fdisk, dosfstools)";
  for (const char* name : {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO", "TOVRIN_UDEV_DB"})
    unsetenv(name);
  setenv("PATH", (kStandIns + ":/usr/sbin:/usr/bin:/sbin:/bin").c_str(), 1);

  char folderTemplate[] = "/tmp/tovrin-queries-XXXXXX";
  ASSERT_TRUE(mkdtemp(folderTemplate));
  const std::string folder = folderTemplate, image = folder + "/card.img",
                    mountPoint = folder + "/a mounted folder";
  std::filesystem::create_directory(mountPoint);
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_card_image.sh' '" +
                    image + "' QUERIES && echo made"),
            "made\n");
  std::string loop = RunBash("losetup -r -f -P --show '" + image + "'");
  if (!loop.empty()) loop.pop_back();  // the line end
  // Where the kernel does not scan the partitions itself.
  if (!std::filesystem::exists(loop + "p1")) RunBash("partx -a '" + loop + "' 2>&1");
  // Kernels without FAT get a memory file system there instead.
  const bool mounted = RunBash("{ mount -r -t vfat '" + loop + "p1' '" + mountPoint +
                               "' || mount -t tmpfs -o size=1m tovrin '" + mountPoint +
                               "'; } 2>/dev/null && echo ok") == "ok\n";
  const auto device =
      platform::FindByKernelName(platform::SystemPaths{}, loop.substr(loop.rfind('/') + 1));
  if (device) {
    const std::string disk = device->bsdName, partition = disk + "s1";
    const std::vector<std::string> lines = {
         kPropertyLine, "ioreg -c ATADeviceNub", "ioreg -c AppleAHCIDiskDriver",
          "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'" + disk +
              "'\\\" -B 20 | grep \\|\\ { -B 1 | grep \\<class",
          "disktool -g '" + partition + "'",
          "diskutil info '" + partition + "'|grep File\\ System\\:", "diskutil info " + disk,
          "ioreg -w 0 -c IOMedia |grep -A 25 -B 25 -m 1 -F -e '\"BSD Name\" = \"" + partition +
              "\"'|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep Content\\ Hint",
          "mount", "df '" + mountPoint + "'"};
    for (const std::string& line : lines) expectAnsweredAlike(line, 5);
  }
  if (mounted) RunBash("umount '" + mountPoint + "'");
  RunBash("losetup -d " + loop);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(device) << "no loop device for the image: " << loop;
  EXPECT_TRUE(mounted);
}

}  // namespace
