// Monkey's Audio (APE, version 3.98 and later): the descriptor gives the
// sizes of every part of the file (itself, the header, the seek table, the
// stored WAV header, the frame data and the WAV trailer), whose sum is the
// file's length; an APEv2 tag with its header and an ID3v1 tag may follow.
// The frame data is not checked, so the scan goes on inside.
#include "ParserList.h"
#include "AudioTags.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace ape {
namespace {

constexpr uint16_t kFirstDescriptorVersion = 3980;
constexpr uint32_t kMaxPartSize = 1u << 30;

}  // namespace
}  // namespace ape

Found ParseApe(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* d = c.peek(52);
  if (!d || std::memcmp(d, "MAC ", 4) != 0 || le16(d + 4) < ape::kFirstDescriptorVersion) return {};
  const uint32_t descriptor = le32(d + 8), header = le32(d + 12), seekTable = le32(d + 16),
                 wavHeader = le32(d + 20), terminating = le32(d + 32);
  const uint64_t frames = uint64_t{le32(d + 28)} << 32 | le32(d + 24);
  if (descriptor < 52 || descriptor > 1024 || header < 24 || header > 1024 ||
      seekTable > ape::kMaxPartSize || wavHeader > ape::kMaxPartSize ||
      terminating > ape::kMaxPartSize || frames == 0 || frames > (1ull << 42))
    return {};
  const uint8_t* h = c.seek(descriptor) ? c.peek(24) : nullptr;
  const uint16_t level = h ? le16(h) : 0;
  if (level == 0 || level % 1000 != 0 || level > 5000 || le16(h + 18) == 0) return {};
  const uint64_t length =
      uint64_t{descriptor} + header + seekTable + wavHeader + frames + terminating;
  if (!c.seek(length)) return {};
  SkipAudioTags(c);
  return {c.pos(), "APE", false};
}

}  // namespace mennick
