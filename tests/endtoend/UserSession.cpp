/*
 * Builds a root-run test session from a temporary work folder, a throwaway account with its sudo
 * rules, a virtual desktop, and a 128 MiB ext4 output disk. Card and disk images are copied into
 * the work folder, attached through loop devices and mounted. Each folder, account, process, loop
 * device and mount is handed to the cleanup guard as it is made, and the destructor undoes the
 * guard last. A card copy is hashed when it is made, so cardHashNow can show whether anything
 * wrote to it. The program itself is started as the account and watched through its pid.
 */
#include "tests/endtoend/UserSession.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ProcessRunner.h"
#include "tests/endtoend/Cards.h"
#include "tests/endtoend/Processes.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;

namespace endtoend {

namespace {

// The program's bundle folder, fixed when the tests are built; the tools account and startProgram
// use paths below it.
const std::string kBundle = TOVRIN_BUNDLE_DIR;

// A mount point is a space-delimited field of the mount table, so matching it with spaces around
// keeps a longer path that starts with it from matching.
bool mounted(const std::string& mountPoint) {
  const std::string table = ReadWholeFile("/proc/self/mountinfo");
  return table.find(" " + mountPoint + " ") != std::string::npos;
}

// Strips trailing newlines and spaces, so a tool's output such as losetup's device name can be
// used as a path.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string UserSession::WhyNot() {
  // Returns the first reason a session cannot be built, or empty when it can; root comes first
  // because nothing below works without it.
  if (geteuid() != 0) return "needs root: a throwaway account, loop devices and mounts";
  for (const char* tool : {"xdotool", "Xvfb", "xauth", "fusefat", "losetup", "mkfs.ext4", "debugfs",
                           "sudo", "useradd", "visudo", "sha256sum", "fls", "mcopy", "mkfs.vfat"})
    if (!platform::FindSystemProgram(tool))
      return std::string("needs ") + tool +
             " (scripts/packages/test-fixtures.txt lists its package)";
  if (!fs::exists("/dev/fuse")) return "needs /dev/fuse to mount the card read-only";
  return "";
}

// An account whose root commands are these few programs and the bundle's Resources folder; the pid
// in its name keeps test processes that run at once apart.
SessionAccount ToolsAccount() {
  return {"tovrine2e" + std::to_string(getpid()),
          {"/usr/bin/true", "/usr/bin/ls", "/usr/bin/nice", kBundle + "/Resources/"}};
}

UserSession::UserSession(const std::string& screenshots, const SessionAccount& account)
    : guard_(std::make_unique<CleanupGuard>()) {
  // mkdtemp replaces the trailing XXXXXX in place, which is why it writes into the string's own
  // buffer and work_ is taken from it afterwards.
  std::string pattern = (fs::temp_directory_path() / "tovrin-endtoend-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no work folder");
  work_ = pattern;
  guard_->folder(work_);
  // The account reaches the card's mount point and its own folders below it.
  fs::permissions(work_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

  // The account and its sudoers file are given to the guard before the account is made, so the
  // guard knows of them even when making it fails part way.
  guard_->account(account.name);
  guard_->sudoersFile("/etc/sudoers.d/" + account.name);
  account_ = std::make_unique<ThrowawayAccount>(account.name, account.rootCommands);
  if (!account_->failure().empty())
    throw std::runtime_error("no throwaway account: " + account_->failure());

  desktop_ = std::make_unique<VirtualDesktop>(work_, screenshots);
  if (!desktop_->failure().empty()) throw std::runtime_error(desktop_->failure());
  // The display server's process goes to the guard as well.
  guard_->process(desktop_->serverPid());
  desktop_->shareCookieWith(account_->uid(), account_->gid());

  // The output disk: 128 MiB of ext4, the account's own.
  const std::string disk = work_ + "/output.img";
  // A 128 MiB file; mkfs.ext4 -m 0 reserves no blocks for root, so all of the disk is the
  // account's to fill.
  run("/usr/bin/truncate", {"-s", "128M", disk});
  run("/usr/sbin/mkfs.ext4", {"-q", "-m", "0", disk});
  outputDisk_ = work_ + "/OutputDisk";
  // attach registers the loop device; the mount is read-write (flags 0), and its root is then
  // given to the account.
  mountExt4(attach(disk, {}), outputDisk_, 0);
  if (chown(outputDisk_.c_str(), account_->uid(), account_->gid()) != 0)
    throw std::runtime_error("cannot hand the output disk to the account");
}

UserSession::~UserSession() {
  // The program first, so that it can end its tools itself; then the screen,
  // whose connection is closed while it still answers; then the guard. A
  // held disk answers first: a reader waiting there ends only then.
  ReleaseDisks();
  endProgram();
  desktop_.reset();
  guard_->Undo();
}

std::string UserSession::run(const std::string& program,
                             const std::vector<std::string>& arguments) {
  const auto result = platform::RunProgram(program, arguments);
  // Any nonzero exit throws with the program's error output, so each setup step either succeeds or
  // ends the constructor.
  if (result.exitCode != 0) throw std::runtime_error(program + " failed: " + result.errors);
  return trimmed(result.output);
}

std::string UserSession::attach(const std::string& image, const std::vector<std::string>& options) {
  // -f takes the first free loop device and --show prints its name, which run returns trimmed, for
  // example /dev/loop7.
  std::vector<std::string> arguments{"-f", "--show"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(image);
  const std::string loop = run("/usr/sbin/losetup", arguments);
  guard_->loopDevice(loop);
  return loop;
}

std::string UserSession::copyOf(const std::string& image, const std::string& volumeName) {
  // Named after the volume, so that its row in the device lists (a disk
  // image's row names its file) tells it from every other attached image.
  const std::string copy = work_ + "/" + volumeName + fs::path(image).extension().string();
  fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
  return copy;
}

void UserSession::copyCard(const std::string& image, const std::string& volumeName) {
  cardCopy_ = copyOf(image, volumeName);
  // This hash is the baseline that cardHashNow is later compared with.
  cardHash_ = Sha256Of(cardCopy_);
}

std::string UserSession::insertCard(const std::string& image, const std::string& volumeName) {
  copyCard(image, volumeName);
  // -r attaches read-only, and -P scans the partition table so that a partition node such as
  // /dev/loop7p1 can appear.
  return mountCard(attach(cardCopy_, {"-r", "-P"}), volumeName);
}

std::string UserSession::attachHeld(const std::string& image, std::pair<uint64_t, uint64_t> held,
                                    std::string& whyNot) {
  // Each served from a folder of its own.
  const fs::path folder = fs::path(image).replace_extension(".served");
  heldDisks_.push_back(
      std::make_unique<FailingDisk>(image, std::vector<FailingDisk::Stretch>{}, folder, held));
  // An empty failure means the disk stands; otherwise the reason goes back through whyNot, and the
  // empty return tells callers to stop.
  whyNot = heldDisks_.back()->failure();
  if (!whyNot.empty()) return "";
  guard_->loopDevice(heldDisks_.back()->loop());
  return heldDisks_.back()->loop();
}

std::string UserSession::insertHeldCard(const std::string& image, const std::string& volumeName,
                                        std::pair<uint64_t, uint64_t> held, std::string& whyNot) {
  copyCard(image, volumeName);
  const std::string loop = attachHeld(cardCopy_, held, whyNot);
  return loop.empty() ? "" : mountCard(loop, volumeName);
}

std::string UserSession::insertHeldDisk(const std::string& image, const std::string& volumeName,
                                        std::pair<uint64_t, uint64_t> held, std::string& whyNot) {
  // Unlike a card, this copy is not hashed and is mounted read-only with the kernel's ext4 driver
  // rather than through FUSE.
  const std::string loop = attachHeld(copyOf(image, volumeName), held, whyNot);
  if (loop.empty()) return "";
  const std::string mountPoint = work_ + "/" + volumeName;
  mountExt4(loop, mountPoint, MS_RDONLY);
  return mountPoint;
}

void UserSession::mountExt4(const std::string& loop, const std::string& mountPoint,
                            unsigned long flags) {
  // The mount point goes to the guard before the mount, so the guard knows of it even when
  // mounting fails.
  fs::create_directory(mountPoint);
  guard_->mount(mountPoint);
  if (::mount(loop.c_str(), mountPoint.c_str(), "ext4", flags, nullptr) != 0)
    throw std::runtime_error("cannot mount " + loop + " at " + mountPoint);
}

void UserSession::HoldDisks() {
  for (const std::unique_ptr<FailingDisk>& disk : heldDisks_) disk->Hold();
}

void UserSession::ReleaseDisks() {
  for (const std::unique_ptr<FailingDisk>& disk : heldDisks_) disk->Release();
}

std::string UserSession::mountCard(const std::string& loop, const std::string& volumeName) {
  // The volume: the first partition where the image has a partition table.
  std::string volume = loop;
  // Waits up to two seconds for the partition node, which may appear after losetup returns; an
  // image with no partition table times out, and the whole loop device is the volume.
  waitFor([&] { return fs::exists(loop + "p1"); }, std::chrono::seconds(2));
  if (fs::exists(loop + "p1")) volume = loop + "p1";
  // The desktop hands a disk image it attaches to the user who asked (udisks
  // owns the loop device to them): the program reads the card's format so.
  for (const std::string& node : {loop, loop + "p1"})
    if (fs::exists(node) && chown(node.c_str(), account_->uid(), account_->gid()) != 0)
      throw std::runtime_error("cannot hand the card to the account");

  const std::string mountPoint = work_ + "/" + volumeName;
  fs::create_directory(mountPoint);
  guard_->mount(mountPoint);
  // The kernel here may have no FAT driver: FUSE's, read-only, seen by every account.
  const pid_t driver = Spawn({{*platform::FindSystemProgram("fusefat"), "-f", "-o",
                               "ro,allow_other,fsname=" + volume, volume, mountPoint},
                              {},
                              work_ + "/fusefat.log",
                              "",
                              std::nullopt});
  guard_->process(driver);
  // Polls the mount table for up to 20 seconds; on a time out, the driver's log becomes the error.
  if (!waitFor([&] { return mounted(mountPoint); }, std::chrono::seconds(20)))
    throw std::runtime_error("the card was not mounted: " + ReadWholeFile(work_ + "/fusefat.log"));
  // Returns the loop device, not the mount point, which lies in the work folder under the volume
  // name.
  return loop;
}

// Hashes the card copy again; a result that differs from cardHash_ means something wrote to it.
std::string UserSession::cardHashNow() const { return Sha256Of(cardCopy_); }

std::string UserSession::outputFolder(const std::string& name) {
  const std::string folder = outputDisk_ + "/" + name;
  // create_directory leaves an existing folder alone, so asking twice for the same name gives the
  // same folder.
  fs::create_directory(folder);
  if (chown(folder.c_str(), account_->uid(), account_->gid()) != 0)
    throw std::runtime_error("cannot hand the output folder to the account");
  return folder;
}

void UserSession::startProgram() {
  const std::string runtime = work_ + "/runtime";
  fs::create_directory(runtime);
  // XDG_RUNTIME_DIR must be private to its user, so it gets owner-only permissions before it is
  // handed to the account.
  fs::permissions(runtime, fs::perms::owner_all);
  if (chown(runtime.c_str(), account_->uid(), account_->gid()) != 0)
    throw std::runtime_error("cannot hand the runtime folder to the account");
  const ThrowawayAccount& a = *account_;
  // Runs as the account with a small environment that points at the virtual display and its
  // cookie, with the account's home as its working folder and its output in program.log.
  program_ = Spawn({{kBundle + "/MacOS/Tovrin"},
                    {"HOME=" + a.home(), "USER=" + a.name(), "LOGNAME=" + a.name(),
                     "SHELL=/bin/bash", "PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                     "DISPLAY=" + desktop_->display(), "XAUTHORITY=" + desktop_->cookieFile(),
                     "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=xcb"},
                    work_ + "/program.log",
                    a.home(),
                    Launch::Account{a.name(), a.uid(), a.gid()}});
  // A negative pid means the start failed; a program that did start goes to the guard as well.
  if (program_ < 0) throw std::runtime_error("the program could not be started");
  guard_->process(program_);
}

void UserSession::endProgram() {
  // A program_ of -1 marks that no program is running, so a second call, or a call after
  // programEnded, does nothing.
  if (program_ > 0) Stop(program_);
  program_ = -1;
}

bool UserSession::programEnded(std::chrono::milliseconds limit) {
  if (program_ < 0) return true;
  // Only a confirmed exit clears program_; a time out leaves it set, so endProgram can still stop
  // the program.
  if (!WaitForExit(program_, limit)) return false;
  program_ = -1;
  return true;
}

std::string UserSession::programOutput() const { return ReadWholeFile(work_ + "/program.log"); }

}  // namespace endtoend
