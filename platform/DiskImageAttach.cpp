#include "platform/DiskImageAttach.h"

#include "platform/BlockDevices.h"
#include "platform/FileReading.h"
#include "platform/MediaFacts.h"
#include "platform/ProcessRunner.h"

#include "base/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

namespace {

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

bool isLoopName(const std::string& name) {
  return name.size() > 4 && name.rfind("loop", 0) == 0 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

bool hasPartitions(const SystemPaths& paths, const std::string& kernelName) {
  for (const std::string& entry : ListFolder(paths.sysfsRoot + "/block/" + kernelName))
    if (PathExists(paths.sysfsRoot + "/block/" + kernelName + "/" + entry + "/partition"))
      return true;
  return false;
}

std::string failure(const std::string& what, const ProcessResult& result) {
  const std::string detail = fw::Trim(result.errors.empty() ? result.output : result.errors);
  return what + (detail.empty() ? "" : ": " + detail);
}

// The loop node as root: losetup, then partx where no partition appeared.
AttachResult attachAsRoot(const SystemPaths& paths, const std::string& image,
                          std::string& kernelName) {
  const auto losetup = FindSystemProgram("losetup");
  if (!losetup) return {false, "", "losetup is not installed (package util-linux)"};
  const ProcessResult attached = RunProgram(*losetup, {"-r", "-f", "-P", "--show", image});
  if (attached.exitCode != 0)
    return {false, "", failure("losetup could not attach the image", attached)};
  const std::string node = fw::Trim(attached.output);
  kernelName = node.substr(node.rfind('/') + 1);
  if (isLoopName(kernelName) && !hasPartitions(paths, kernelName)) {
    if (const auto partx = FindSystemProgram("partx"))
      RunProgram(*partx, {"-a", node});  // no table: nothing to add
  }
  return {true, "", ""};
}

// The loop node as an ordinary user, through udisks. Its answer is
// "Mapped file IMAGE as /dev/loopN."; the image path may hold anything, so
// the node is taken from the end.
AttachResult attachThroughUdisks(const std::string& image, std::string& kernelName) {
  const auto udisksctl = FindSystemProgram("udisksctl");
  if (!udisksctl)
    return {false, "",
            "attaching a disk image needs administrator rights or the udisks service (udisksctl, "
            "package "
            "udisks2), and neither is available"};
  const ProcessResult attached =
      RunProgram(*udisksctl, {"loop-setup", "-r", "-f", image, "--no-user-interaction"});
  if (attached.exitCode != 0)
    return {false, "", failure("udisks could not attach the image", attached)};
  std::string node = fw::Trim(attached.output);
  if (!node.empty() && node.back() == '.') node.pop_back();
  kernelName = node.substr(node.rfind('/') + 1);
  return {true, "", ""};
}

}  // namespace

std::string FormatAttachedListing(const SystemPaths& paths, const std::string& loopKernelName) {
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  std::string out;
  for (const BlockDevice& device : devices) {
    if (device.diskKernelName != loopKernelName) continue;
    const MediaFacts facts = DescribeMedia(paths, device, devices);
    out += padded("/dev/" + device.bsdName, 20) + "\t" + padded(facts.content, 31) + "\t\n";
  }
  return out;
}

std::vector<std::string> DisksOfImage(const SystemPaths& paths, const std::string& imagePath) {
  char resolved[PATH_MAX];
  if (!realpath(imagePath.c_str(), resolved)) return {};
  std::vector<std::string> disks;
  for (const BlockDevice& device : ListBlockDevices(paths))
    if (device.isWhole() && device.isDiskImage() && device.loopBackingFile == resolved)
      disks.push_back(device.bsdName);
  return disks;
}

DetachResult DetachDiskImage(const SystemPaths& paths, const std::string& bsdName) {
  const std::optional<BlockDevice> disk = FindByBsdName(paths, bsdName);
  if (!disk || !disk->isWhole() || !disk->isDiskImage())
    return {false, bsdName + " is not an attached disk image"};
  const std::string node = DeviceNodePath(paths, *disk);
  if (geteuid() == 0) {
    const auto losetup = FindSystemProgram("losetup");
    if (!losetup) return {false, "losetup is not installed (package util-linux)"};
    const ProcessResult detached = RunProgram(*losetup, {"-d", node});
    if (detached.exitCode != 0)
      return {false, failure("losetup could not detach " + node, detached)};
    return {true, ""};
  }
  const auto udisksctl = FindSystemProgram("udisksctl");
  if (!udisksctl)
    return {false, "detaching " + node + " needs the udisks service (udisksctl, package udisks2)"};
  const ProcessResult detached =
      RunProgram(*udisksctl, {"loop-delete", "-b", node, "--no-user-interaction"});
  if (detached.exitCode != 0) return {false, failure("udisks could not detach " + node, detached)};
  return {true, ""};
}

AttachResult AttachDiskImage(const SystemPaths& paths, const std::string& imagePath) {
  char resolved[PATH_MAX];
  struct stat info;
  if (!realpath(imagePath.c_str(), resolved) || stat(resolved, &info) != 0)
    return {false, "", imagePath + ": no such file"};
  if (!S_ISREG(info.st_mode)) return {false, "", imagePath + ": not a disk image file"};

  std::string kernelName;
  AttachResult result = geteuid() == 0 ? attachAsRoot(paths, resolved, kernelName)
                                       : attachThroughUdisks(resolved, kernelName);
  if (!result.attached) return result;
  if (!isLoopName(kernelName))
    return {false, "", "the image was attached as an unexpected device: " + kernelName};
  result.listing = FormatAttachedListing(paths, kernelName);
  if (result.listing.empty())
    return {false, "",
            "the image was attached as " + kernelName + ", but the system lists no disk for it"};
  return result;
}

}  // namespace platform
