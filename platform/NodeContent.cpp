#include "platform/NodeContent.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/Crc32.h"
#include "base/OpenChecked.h"
#include "base/ReadAt.h"

namespace platform {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;

// A hash of the node's first bytes, for content neither udev nor libblkid
// can name.
std::string headIdentity(const std::string& node) {
  const tovrin::CheckedOpen device =
      tovrin::OpenChecked(AT_FDCWD, node, O_RDONLY, tovrin::kBlockDevice | tovrin::kRegularFile);
  if (!device.ok()) return {};
  const off_t size = ::lseek(device.fd.get(), 0, SEEK_END);
  if (size <= 0) return {};
  std::string head(std::min<size_t>(static_cast<size_t>(size), kHeadBytes), '\0');
  if (tovrin::ReadAt(device.fd.get(), head.data(), head.size(), 0) != head.size()) return {};
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", CRC_32OfStrMBS(head));
  return "head:" + std::string(hex);
}

}  // namespace

NodeContent ReadNodeContent(const std::string& node) {
  NodeContent content{ProbeFileSystem(node), ReadPartitionTable(node), ProbeIdentity(node)};
  if (content.identity.empty()) content.identity = headIdentity(node);
  return content;
}

namespace {

// Keys name the media: the node, then after a separator no node name holds
// its disk's sequence number; the reader is given the node alone.
ProbedContent probe(const std::string& node, const std::string& diskNode, uint64_t diskSequence,
                    bool wait) {
  using std::chrono::milliseconds;
  static tovrin::BoundedProbes<NodeContent> probes(
      [](const std::string& key) { return ReadNodeContent(key.substr(0, key.rfind('\n'))); },
      {milliseconds(250), milliseconds(3000), milliseconds(1000)});
  const std::string media = "\n" + std::to_string(diskSequence);
  auto probed = wait ? probes.Ask(node + media, diskNode + media)
                     : probes.AskWithoutWaiting(node + media, diskNode + media);
  return {std::move(probed.answer), probed.source};
}

}  // namespace

ProbedContent ProbeNodeContent(const std::string& node, const std::string& diskNode,
                               uint64_t diskSequence) {
  return probe(node, diskNode, diskSequence, /*wait=*/true);
}

ProbedContent ProbeNodeContentWithoutWaiting(const std::string& node, const std::string& diskNode,
                                             uint64_t diskSequence) {
  return probe(node, diskNode, diskSequence, /*wait=*/false);
}

}  // namespace platform
