/*
 * Moves the cursor past the tags that may close a sound file. An APEv2 tag is skipped only when
 * its header flag is set, its size lies between 32 bytes and 16 MiB, and a footer stands that many
 * bytes on. Then any ID3v1 tag that follows is skipped as well.
 */
#include "AudioTags.h"

#include "../Bytes.h"

#include <cstring>

namespace mennick {
namespace audio_tags {
namespace {

constexpr size_t kTagFooter = 32;
constexpr uint32_t kTagHasHeader = 1u << 31, kMaxTag = 16u << 20;

}  // namespace
}  // namespace audio_tags

void SkipAudioTags(Cursor& c) {
  const uint64_t at = c.pos();
  const uint8_t* t = c.peek(audio_tags::kTagFooter);
  if (t && std::memcmp(t, "APETAGEX", 8) == 0 && le32(t + 20) & audio_tags::kTagHasHeader &&
      le32(t + 12) >= audio_tags::kTagFooter && le32(t + 12) <= audio_tags::kMaxTag) {
    const uint64_t footerAt = at + le32(t + 12);
    const uint8_t* footer = c.seek(footerAt) ? c.peek(audio_tags::kTagFooter) : nullptr;
    // Without the footer the cursor goes back to the tag's start, so a false header moves nothing.
    c.seek(footer && std::memcmp(footer, "APETAGEX", 8) == 0 ? footerAt + audio_tags::kTagFooter
                                                             : at);
  }
  const uint8_t* id3 = c.peek(128);
  if (id3 && std::memcmp(id3, "TAG", 3) == 0) c.skip(128);
}

}  // namespace mennick
