/*
 * Attaches an image file read-only as a loop device, lists the new disk, and detaches loop disks
 * again. Both attach paths follow one order. First checkImage resolves the path and opens it with
 * this account's rights. Then losetup (as root or through the caller's AdminRun) or udisksctl
 * makes the node. Last, listAttached reads the devices anew and detaches the node when it is not a
 * listed loop disk, appending any detach error to the reason.
 */
#include "platform/DiskImageAttach.h"

#include "platform/BlockDevices.h"
#include "base/FolderNames.h"
#include "platform/FileReading.h"
#include "platform/MediaFacts.h"
#include "platform/ProcessRunner.h"

#include "base/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr off_t kSectorSize = 512;

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// True only for "loop" followed by one or more digits: "loop3" passes, "loop" and "loop3p1" do
// not.
bool isLoopName(const std::string& name) {
  return name.size() > 4 && name.rfind("loop", 0) == 0 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

bool hasPartitions(const SystemPaths& paths, const std::string& kernelName) {
  // A child entry of the disk's sysfs folder that holds a "partition" file is a partition the
  // kernel has read.
  for (const std::string& entry : tovrin::ListFolder(paths.sysfsRoot + "/block/" + kernelName))
    if (PathExists(paths.sysfsRoot + "/block/" + kernelName + "/" + entry + "/partition"))
      return true;
  return false;
}

// What a system program said, without its own name in front ("losetup: ").
std::string saidBy(const ProcessResult& result) {
  std::string said = tovrin::Trim(result.errors.empty() ? result.output : result.errors);
  const size_t colon = said.find(": ");
  // Errors are preferred over output, and the text before ": " is dropped only when it has no
  // space or slash. "losetup: failed" gives "failed", while "/dev/loop0: busy" is kept whole.
  if (colon != std::string::npos && said.find_first_of(" /", 0) >= colon)
    said = said.substr(colon + 2);
  return said;
}

AttachResult failed(AttachFailure failure, std::string reason) {
  return {failure, "", std::move(reason)};
}

AttachResult systemFailed(const std::string& what, const ProcessResult& result) {
  const std::string said = saidBy(result);
  return failed(AttachFailure::SystemFailed, what + (said.empty() ? "" : " (" + said + ")"));
}

std::string notAllowedWithoutUdisks() {
  return "that needs administrator rights or the desktop's disk service (package udisks2), "
         "and neither is available";
}

// The loop node as administrator: losetup, then partx where no partition appeared.
AttachResult attachThroughLosetup(const SystemPaths& paths, const std::string& image,
                                  const AdminRun& admin, std::string& node) {
  const auto losetup = FindSystemProgram("losetup");
  if (!losetup)
    return failed(AttachFailure::SystemFailed, "losetup is not installed (package util-linux)");
  const ProcessResult attached = admin(*losetup, {"-r", "-f", "-P", "--show", image});
  // A refusal reports the program's path as the reason, as AttachResult describes for Refused.
  if (attached.refused) return failed(AttachFailure::Refused, *losetup);
  if (attached.exitCode != 0)
    return systemFailed("the system could not set up a loop device for it", attached);
  // The node is its last line: a terminal may have shown something before it.
  const std::vector<std::string> lines = tovrin::Split(tovrin::Trim(attached.output), "\n");
  node = lines.empty() ? "" : tovrin::Trim(lines.back());
  // For a node without '/', rfind gives npos and npos + 1 wraps to 0, so the whole text is taken
  // as the kernel name.
  const std::string kernelName = node.substr(node.rfind('/') + 1);
  // When no partition appeared on a loop node, partx -a is run as well, and its result is not
  // checked.
  if (isLoopName(kernelName) && !hasPartitions(paths, kernelName)) {
    if (const auto partx = FindSystemProgram("partx"))
      admin(*partx, {"-a", node});  // no table: nothing to add
  }
  return {};
}

// The loop node as an ordinary user, through udisks. Its answer is
// "Mapped file IMAGE as /dev/loopN."; the image path may hold anything, so
// the node is taken from the end.
AttachResult attachThroughUdisks(const std::string& image, std::string& node) {
  const auto udisksctl = FindSystemProgram("udisksctl");
  if (!udisksctl) return failed(AttachFailure::NotAllowed, notAllowedWithoutUdisks());
  const ProcessResult attached =
      RunProgram(*udisksctl, {"loop-setup", "-r", "-f", image, "--no-user-interaction"});
  if (attached.exitCode != 0) {
    const std::string said = tovrin::Trim(attached.errors + attached.output);
    // A NotAuthorized answer from the disk service becomes NotAllowed rather than a system
    // failure, so hdid ends with 3, not 4.
    if (said.find("NotAuthorized") != std::string::npos)
      return failed(AttachFailure::NotAllowed,
                    "the desktop's disk service does not allow it in this session");
    return systemFailed("the desktop's disk service could not attach it", attached);
  }
  // From "Mapped file /a b.img as /dev/loop2." the trailing dot is dropped and the text after the
  // last space is taken: "/dev/loop2".
  node = tovrin::Trim(attached.output);
  if (!node.empty() && node.back() == '.') node.pop_back();
  node = node.substr(node.rfind(' ') + 1);
  return {};
}

// Detaches a loop node: losetup through `admin` or as root, else udisks.
// "" when done, else why not.
std::string detachNode(const std::string& node, const AdminRun& admin) {
  // losetup is used when an AdminRun is given or the process is root. As root with no AdminRun, it
  // runs directly through RunProgram.
  if (admin || geteuid() == 0) {
    const auto losetup = FindSystemProgram("losetup");
    if (!losetup) return "losetup is not installed (package util-linux)";
    const ProcessResult detached = (admin ? admin : AdminRun(RunProgram))(*losetup, {"-d", node});
    return detached.exitCode == 0 ? "" : "could not detach " + node + " (" + saidBy(detached) + ")";
  }
  const auto udisksctl = FindSystemProgram("udisksctl");
  if (!udisksctl)
    return "detaching " + node + " needs the desktop's disk service (package udisks2)";
  const ProcessResult detached =
      RunProgram(*udisksctl, {"loop-delete", "-b", node, "--no-user-interaction"});
  return detached.exitCode == 0 ? "" : "could not detach " + node + " (" + saidBy(detached) + ")";
}

// Why a file cannot hold a disk image; "" when it may.
std::string whyNoImage(const struct stat& info) {
  // Folders and devices are rejected first, then empty files and files under one 512-byte sector:
  // a 511-byte file gets the sector reason.
  if (!S_ISREG(info.st_mode)) return "it is a folder or a device, not a file";
  if (info.st_size == 0) return "it is empty";
  if (info.st_size < kSectorSize) return "it is shorter than one disk sector (512 bytes)";
  return "";
}

// The file resolved, when it may hold an image and this account can read it.
AttachResult checkImage(const std::string& imagePath, std::string& resolved) {
  char path[PATH_MAX];
  struct stat info;
  // A path that cannot be resolved and a file that cannot be found give the same NoImage reason.
  if (!realpath(imagePath.c_str(), path) || stat(path, &info) != 0)
    return failed(AttachFailure::NoImage, "it cannot be found");
  if (const std::string why = whyNoImage(info); !why.empty())
    return failed(AttachFailure::NoImage, why);
  // Opened with this account's own rights first: whoever attaches it for
  // the account reads what the account could not.
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(AttachFailure::Unreadable, std::strerror(errno));
  close(fd);
  resolved = path;
  return {};
}

// The listing of the attached loop node; a node that does not become a
// listed disk is of no use and is detached again.
AttachResult listAttached(const SystemPaths& paths, const std::string& node,
                          const AdminRun& admin) {
  const std::string kernelName = node.substr(node.rfind('/') + 1);
  AttachResult result;
  // The node must name a loop device, and FormatAttachedListing must list at least one device for
  // it; an empty listing counts as a failure.
  if (!isLoopName(kernelName))
    result = failed(AttachFailure::SystemFailed, "the system attached it as an unexpected device");
  else if ((result.listing = FormatAttachedListing(paths, kernelName)).empty())
    result = failed(AttachFailure::SystemFailed, "the system lists no disk for it");
  // On any failure with a known node, the node is detached, and a detach error is appended to the
  // reason after "; ".
  if (!result.attached() && !node.empty()) {
    if (const std::string why = detachNode(node, admin); !why.empty()) result.reason += "; " + why;
  }
  return result;
}

}  // namespace

std::string FormatAttachedListing(const SystemPaths& paths, const std::string& loopKernelName) {
  const std::vector<BlockDevice> devices = ReadBlockDevices(paths);
  std::string out;
  for (const BlockDevice& device : devices) {
    // The whole loop disk and its partitions share diskKernelName, so each gets a line, with the
    // name padded to 20 and the content to 31.
    if (device.diskKernelName != loopKernelName) continue;
    const MediaFacts facts = DescribeMedia(paths, device, devices);
    out += padded("/dev/" + device.bsdName, 20) + "\t" + padded(facts.content, 31) + "\t\n";
  }
  return out;
}

std::vector<std::string> DisksOfImage(const SystemPaths& paths, const std::string& imagePath) {
  char resolved[PATH_MAX];
  // Paths are compared after resolving, so a relative or linked path to the same file still
  // matches; a path that cannot be resolved gives no disks.
  if (!realpath(imagePath.c_str(), resolved)) return {};
  std::vector<std::string> disks;
  for (const BlockDevice& device : ReadBlockDevices(paths))
    if (device.isWhole() && device.isDiskImage() && device.loopBackingFile == resolved)
      disks.push_back(device.bsdName);
  return disks;
}

std::optional<bool> HoldsVolume(const SystemPaths& paths, const std::string& bsdName) {
  const std::vector<BlockDevice> devices = ReadBlockDevices(paths);
  const BlockDevice* disk = FindIn(devices, bsdName);
  if (!disk) return std::nullopt;
  // Any partition means a volume; without one, a content or file-system type from DescribeMedia
  // does.
  if (!PartitionsOf(devices, *disk).empty()) return true;
  const MediaFacts facts = DescribeMedia(paths, *disk, devices);
  if (!facts.content.empty() || !facts.fsType.empty()) return true;
  // With nothing found, the answer is false only when the disk did answer and its content is known
  // to the account; otherwise it cannot be told.
  if (facts.unanswered) return std::nullopt;
  return ContentKnownToAccount(paths, *disk) ? std::optional<bool>(false) : std::nullopt;
}

DetachResult DetachDiskImage(const SystemPaths& paths, const std::string& bsdName,
                             const AdminRun& admin) {
  // Read now: a listing kept meanwhile may predate the attach.
  const std::vector<BlockDevice> devices = ReadBlockDevices(paths);
  const BlockDevice* disk = FindIn(devices, bsdName);
  // Only a whole loop disk backed by an image is detached; a partition name or any other disk
  // gives an error without running anything.
  if (!disk || !disk->isWhole() || !disk->isDiskImage())
    return {false, bsdName + " is not an attached disk image"};
  const std::string error = detachNode(DeviceNodePath(paths, *disk), admin);
  return {error.empty(), error};
}

AttachResult AttachAsAdministrator(const SystemPaths& paths, const std::string& imagePath,
                                   const AdminRun& admin) {
  std::string image, node;
  // Each step stops at its first failure; node is set only by a successful losetup.
  if (AttachResult checked = checkImage(imagePath, image); !checked.attached()) return checked;
  if (AttachResult attached = attachThroughLosetup(paths, image, admin, node); !attached.attached())
    return attached;
  return listAttached(paths, node, admin);
}

AttachResult AttachDiskImage(const SystemPaths& paths, const std::string& imagePath) {
  // As root, the losetup path runs through RunProgram. Otherwise udisks is used and listAttached
  // gets no AdminRun, so any detach it needs also goes through udisks.
  if (geteuid() == 0) return AttachAsAdministrator(paths, imagePath, RunProgram);
  std::string image, node;
  if (AttachResult checked = checkImage(imagePath, image); !checked.attached()) return checked;
  if (AttachResult attached = attachThroughUdisks(image, node); !attached.attached())
    return attached;
  return listAttached(paths, node, {});
}

}  // namespace platform
