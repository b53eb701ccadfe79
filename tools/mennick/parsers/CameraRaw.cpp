#include "CameraRaw.h"

#include "../Bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace mennick {
namespace {

constexpr uint16_t kTiff = 42, kOlympus = 0x4F52, kOlympusS = 0x5352;
constexpr uint16_t kMakeTag = 271, kDngVersionTag = 50706, kAsciiType = 2;
constexpr uint16_t kMaxEntries = 4096;
constexpr uint32_t kMaxMake = 64;

// The maker named in the first directory ("NIKON CORPORATION", "SONY"), or empty.
std::string makeOf(Cursor& c, bool little, uint32_t ifd, bool& dng) {
  dng = false;
  const uint8_t* p = c.seek(ifd) ? c.peek(2) : nullptr;
  if (!p) return {};
  const uint16_t count = little ? le16(p) : be16(p);
  if (count == 0 || count > kMaxEntries) return {};
  std::vector<uint8_t> entries(12u * count);
  if (!c.skip(2) || !c.read(entries.data(), entries.size())) return {};
  std::string make;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = &entries[12u * i];
    const uint16_t tag = little ? le16(e) : be16(e), type = little ? le16(e + 2) : be16(e + 2);
    const uint32_t length = little ? le32(e + 4) : be32(e + 4);
    dng |= tag == kDngVersionTag;
    if (tag != kMakeTag || type != kAsciiType || length == 0 || length > kMaxMake) continue;
    const uint8_t* text = e + 8;
    if (length > 4) text = c.seek(little ? le32(e + 8) : be32(e + 8)) ? c.peek(length) : nullptr;
    if (text)
      make.assign(reinterpret_cast<const char*>(text),
                  strnlen(reinterpret_cast<const char*>(text), length));
  }
  return make;
}

}  // namespace

bool IsTiffMagic(uint16_t magic) {
  return magic == kTiff || magic == kOlympus || magic == kOlympusS;
}

std::string_view TiffFlavour(Cursor& c, const uint8_t* header, bool little, uint32_t firstIfd) {
  const uint16_t magic = little ? le16(header + 2) : be16(header + 2);
  if (magic != kTiff) return "ORF";
  if (little && header[8] == 'C' && header[9] == 'R' && header[10] == 2) return "CR2";
  bool dng = false;
  const std::string make = makeOf(c, little, firstIfd, dng);
  if (dng) return "DNG";
  if (make.starts_with("NIKON")) return "NEF";
  if (make.starts_with("SONY")) return "ARW";
  if (make.starts_with("OLYMPUS")) return "ORF";
  return "TIFF";
}

}  // namespace mennick
