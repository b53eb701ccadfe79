// What a device node holds: its file system, its partition table and an
// identity read from its content. Read through libblkid and from the node's
// first bytes on a thread of its own, and waited for a bounded time
// (BoundedProbes.h): a node busy with another run's reads, or one that hangs,
// keeps no caller waiting. A quarter of a second where the node answered
// before (its last answer then stands in), three seconds for a node never
// read; an answer read within the last second is given again unread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/BoundedProbes.h"
#include "platform/DiskProbe.h"

namespace platform {

struct NodeContent {
  std::optional<FileSystemKind> fileSystem;
  std::optional<PartitionTable> table;  // of whatever the node holds, a whole disk's or none
  // The UUID of its file system as "uuid:...", else that of its partition
  // table as "ptuuid:...", else a hash of its first 64 KiB as "head:..."; ""
  // when the node cannot be read.
  std::string identity;
};

// Reads it now, however long the device takes.
NodeContent ReadNodeContent(const std::string& node);

struct ProbedContent {
  NodeContent content;
  tovrin::ProbeSource source;
};

// Within the bounds above. `diskNode` is the node of the whole disk that
// `node` lies on (the node itself for a whole disk): while one node of a
// disk keeps a read waiting, the disk's other nodes are not read either.
// `diskSequence` is the disk's sequence number, new whenever a node's name
// is given to other media (a loop device attached again): no answer of the
// media before stands in for the media now.
ProbedContent ProbeNodeContent(const std::string& node, const std::string& diskNode,
                               uint64_t diskSequence);
// The same at once (BoundedProbes::AskWithoutWaiting): for looking again at
// a node that did not answer.
ProbedContent ProbeNodeContentWithoutWaiting(const std::string& node, const std::string& diskNode,
                                             uint64_t diskSequence);

}  // namespace platform
