#include "ScanDataEnds.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace scan_data_ends {
namespace {
bool endsData(uint8_t next) { return next != 0x00 && (next < 0xD0 || next > 0xD7); }
// Huffman-coded data sets the high bit of about every other byte.
constexpr uint64_t kLeastHighBytes = 512 / 16;
uint64_t highBytes(const uint8_t* p, uint64_t n) {
  uint64_t count = 0;
  for (uint64_t i = 0; i < n; ++i) count += p[i] >> 7;
  return count;
}
// Text: most of its bytes are printable, where a flat stretch's codes are zeros.
bool mostlyText(const uint8_t* p, uint64_t n) {
  uint64_t printable = 0;
  for (uint64_t i = 0; i < n; ++i) printable += (p[i] >= 0x20 && p[i] < 0x7F) || p[i] == '\n';
  return 2 * printable > n;
}
}  // namespace
}  // namespace scan_data_ends

const ScanDataEnds::Chunk& ScanDataEnds::chunk(uint64_t number) {
  auto [known, added] = chunks_.try_emplace(number);
  Chunk& ends = known->second;
  if (!added) return ends;
  const uint64_t from = number * kChunkSectors * kSector;
  // one byte more: a 0xFF at the end has its next byte past it (the
  // source's end is the caller's bound; bytes that cannot be read end nothing)
  std::vector<uint8_t> bytes(kChunkSectors * kSector + 1);
  const uint64_t got = source_.read(from, bytes.data(), bytes.size());
  bytesRead_ += got;
  for (uint64_t sector = 0; sector < kChunkSectors; ++sector) {
    const uint64_t begin = sector * kSector, end = std::min(begin + kSector, got);
    ends[sector] = static_cast<uint16_t>(kSector);
    for (uint64_t at = begin; at < end; ++at) {
      const auto* ff = static_cast<const uint8_t*>(memchr(&bytes[at], 0xFF, end - at));
      if (!ff) break;
      at = static_cast<uint64_t>(ff - bytes.data());
      if (at + 1 < got && scan_data_ends::endsData(bytes[at + 1])) {
        ends[sector] = static_cast<uint16_t>(at - begin);
        break;
      }
    }
    if (ends[sector] == kSector && end == begin + kSector &&
        scan_data_ends::highBytes(&bytes[begin], kSector) < scan_data_ends::kLeastHighBytes &&
        (!zerosAreData_ || scan_data_ends::mostlyText(&bytes[begin], kSector)))
      ends[sector] = 0;
  }
  return ends;
}

uint64_t ScanDataEnds::firstEnd(uint64_t from, uint64_t until) {
  until = std::min(until, source_.size());
  for (uint64_t sector = from / kSector; sector * kSector < until; ++sector) {
    const uint16_t end = chunk(sector / kChunkSectors)[sector % kChunkSectors];
    if (end != kSector) return std::min(until, sector * kSector + end);
  }
  return until;
}

}  // namespace mennick
