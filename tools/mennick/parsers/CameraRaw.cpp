/*
 * Names the format of a TIFF-structured file from its header and its first directory. TiffFlavour
 * settles CR2, ORF and RW2 from the header alone, and only then has cameraOf walk the first
 * directory. cameraOf gathers the DNG version tag and the ASCII make and model, and the maker
 * prefixes in those strings decide among the raw formats, with "TIFF" for anything left over.
 */
#include "CameraRaw.h"

#include "../Bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace mennick {
namespace camera_raw {
namespace {

constexpr uint16_t kTiff = 42, kOlympus = 0x4F52, kOlympusS = 0x5352, kPanasonic = 0x55;
constexpr uint16_t kMakeTag = 271, kModelTag = 272, kDngVersionTag = 50706, kAsciiType = 2;
constexpr uint16_t kMaxEntries = 4096;
constexpr uint32_t kMaxName = 64;

struct Camera {
  std::string make, model;  // "NIKON CORPORATION", "COOLPIX P7000"
  bool dng = false;
};

// What the first directory says of the camera.
Camera cameraOf(Cursor& c, bool little, uint32_t ifd) {
  Camera camera;
  const uint8_t* p = c.seek(ifd) ? c.peek(2) : nullptr;
  if (!p) return camera;
  const uint16_t count = little ? le16(p) : be16(p);
  // A count of zero or above kMaxEntries gives an empty Camera, which TiffFlavour reports as
  // "TIFF".
  if (count == 0 || count > kMaxEntries) return camera;
  // The entries are copied out, 12 bytes each, so the seeks for longer strings cannot disturb
  // them; 5 entries read 60 bytes.
  std::vector<uint8_t> entries(12u * count);
  if (!c.skip(2) || !c.read(entries.data(), entries.size())) return camera;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = &entries[12u * i];
    const uint16_t tag = little ? le16(e) : be16(e), type = little ? le16(e + 2) : be16(e + 2);
    const uint32_t length = little ? le32(e + 4) : be32(e + 4);
    camera.dng |= tag == kDngVersionTag;
    if ((tag != kMakeTag && tag != kModelTag) || type != kAsciiType || length == 0 ||
        length > kMaxName)
      continue;
    const uint8_t* text = e + 8;
    // Strings of up to 4 bytes lie in the entry itself, and longer ones at the offset it gives.
    if (length > 4) text = c.seek(little ? le32(e + 8) : be32(e + 8)) ? c.peek(length) : nullptr;
    if (text)
      (tag == kMakeTag ? camera.make : camera.model)
          .assign(reinterpret_cast<const char*>(text),
                  strnlen(reinterpret_cast<const char*>(text), length));
  }
  return camera;
}

}  // namespace
}  // namespace camera_raw

bool IsTiffMagic(uint16_t magic) {
  return magic == camera_raw::kTiff || magic == camera_raw::kOlympus ||
         magic == camera_raw::kOlympusS || magic == camera_raw::kPanasonic;
}

std::string_view TiffFlavour(Cursor& c, const uint8_t* header, bool little, uint32_t firstIfd) {
  const uint16_t magic = little ? le16(header + 2) : be16(header + 2);
  if (magic == camera_raw::kPanasonic) return "RW2";
  if (magic != camera_raw::kTiff) return "ORF";
  // A little-endian file with "CR" and 2 at bytes 8 to 10 is CR2, whatever its directory says.
  if (little && header[8] == 'C' && header[9] == 'R' && header[10] == 2) return "CR2";
  const camera_raw::Camera camera = camera_raw::cameraOf(c, little, firstIfd);
  if (camera.dng) return "DNG";
  // Nikon's compact cameras write their raw files as NRW, the others as NEF
  if (camera.make.starts_with("NIKON")) return camera.model.starts_with("COOLPIX") ? "NRW" : "NEF";
  if (camera.make.starts_with("SONY")) return "ARW";
  if (camera.make.starts_with("OLYMPUS")) return "ORF";
  if (camera.make.starts_with("PENTAX") || camera.make.starts_with("RICOH IMAGING")) return "PEF";
  if (camera.make.starts_with("SAMSUNG")) return "SRW";
  return "TIFF";
}

}  // namespace mennick
