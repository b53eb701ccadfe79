#pragma once
#include "FreeRanges.h"

#include <cstdio>
#include <string>

namespace quorrel {

// The lines the program reads from this tool. Each line is flushed as soon as it is complete.
//   VDB,blockSize,<allocation block size in bytes>
//   VDB,embedded_start,<start of the mapped volume on the device, 512-byte units>
//   VDB,totalBlocks,<allocation blocks of the volume>
//   VDB,Blankspace<count><start 0><length 0><start 1>...   (each number zero-padded to 20
//                                                            characters, 512-byte units)
//   Quorrel,ERROR,<reason>        instead of the VDB lines when the volume cannot be mapped
//   Quorrel,DeviceGone            instead of them when the device went while it was read
//   Quorrel,COMPLETED             always last
class MapOutput {
 public:
  explicit MapOutput(std::FILE* out) : out_(out) {}

  // Walks the free ranges twice: once to count them, once to print them. Throws
  // VolumeError (after ending the line) when the second walk fails or finds another count.
  void printMap(const VolumeMap& map);
  void printError(const std::string& reason);
  void printDeviceGone();
  void printCompleted();

 private:
  void printLine(const std::string& line);
  void endLine();
  void printField(std::uint64_t value);

  std::FILE* out_;
};

}  // namespace quorrel
