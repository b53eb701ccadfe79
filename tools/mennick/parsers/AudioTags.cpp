#include "AudioTags.h"

#include "../Bytes.h"

#include <cstring>

namespace mennick {
namespace {

constexpr size_t kTagFooter = 32;
constexpr uint32_t kTagHasHeader = 1u << 31, kMaxTag = 16u << 20;

}  // namespace

void SkipAudioTags(Cursor& c) {
  const uint64_t at = c.pos();
  const uint8_t* t = c.peek(kTagFooter);
  if (t && std::memcmp(t, "APETAGEX", 8) == 0 && le32(t + 20) & kTagHasHeader &&
      le32(t + 12) >= kTagFooter && le32(t + 12) <= kMaxTag) {
    const uint64_t footerAt = at + le32(t + 12);
    const uint8_t* footer = c.seek(footerAt) ? c.peek(kTagFooter) : nullptr;
    c.seek(footer && std::memcmp(footer, "APETAGEX", 8) == 0 ? footerAt + kTagFooter : at);
  }
  const uint8_t* id3 = c.peek(128);
  if (id3 && std::memcmp(id3, "TAG", 3) == 0) c.skip(128);
}

}  // namespace mennick
