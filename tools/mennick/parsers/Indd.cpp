// InDesign documents (INDD): two master pages of 4096 bytes, each opened by
// the format's class identifier and "DOCUMENT"; the one with the higher
// sequence number is current and counts the file's pages. After the pages
// come the contiguous objects (the document's XMP packet among them), each
// between a header and a trailer that carry the same identifier and length;
// the file ends after the last of them.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace indd {
namespace {

constexpr uint64_t kPage = 4096;
constexpr uint8_t kMasterGuid[16] = {0x06, 0x06, 0xED, 0xF5, 0xD8, 0x1D, 0x46, 0xE5,
                                     0xBD, 0x31, 0xEF, 0xE7, 0xFE, 0x74, 0xB7, 0x1D};
constexpr uint8_t kObjectHeader[16] = {0xDE, 0x39, 0x39, 0x79, 0x51, 0x88, 0x4B, 0x6C,
                                       0x8E, 0x63, 0xEE, 0xF8, 0xAE, 0xE0, 0xDD, 0x38};
constexpr uint8_t kObjectTrailer[16] = {0xFD, 0xCE, 0xDB, 0x70, 0xF7, 0x86, 0x4B, 0x4F,
                                        0xA4, 0xD3, 0xC7, 0x28, 0xB3, 0x41, 0x71, 0x06};
constexpr size_t kObjectMark = 32;
constexpr int kMaxObjects = 65536;

struct Master {
  bool valid = false, little = false;
  uint64_t sequence = 0;
  uint32_t pages = 0;
};

Master master(Cursor& c, uint64_t at) {
  Master m;
  const uint8_t* p = c.seek(at) ? c.peek(284) : nullptr;
  if (!p || std::memcmp(p, kMasterGuid, 16) != 0 || std::memcmp(p + 16, "DOCUMENT", 8) != 0 ||
      (p[24] != 1 && p[24] != 2))
    return m;
  m.little = p[24] == 1;
  m.sequence = m.little ? le64(p + 264) : be64(p + 264);
  m.pages = m.little ? le32(p + 280) : be32(p + 280);
  m.valid = m.pages >= 2;
  return m;
}

}  // namespace
}  // namespace indd

Found ParseIndd(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const indd::Master first = indd::master(c, 0), second = indd::master(c, indd::kPage);
  if (!first.valid) return {};
  const indd::Master& current = second.valid && second.sequence > first.sequence ? second : first;
  uint64_t end = current.pages * indd::kPage;
  if (!c.holds(end)) return {};
  for (int objects = 0; objects < indd::kMaxObjects; ++objects) {
    const uint8_t* h = c.seek(end) ? c.peek(indd::kObjectMark) : nullptr;
    if (!h || std::memcmp(h, indd::kObjectHeader, 16) != 0) break;
    uint8_t header[indd::kObjectMark];
    std::memcpy(header, h, indd::kObjectMark);
    const uint64_t length = le32(header + 24);
    const uint8_t* t = c.skip(indd::kObjectMark + length) ? c.peek(indd::kObjectMark) : nullptr;
    // the trailer repeats the object's identifier, class and length
    if (!t || std::memcmp(t, indd::kObjectTrailer, 16) != 0 ||
        std::memcmp(t + 16, header + 16, 12) != 0)
      break;
    end += 2 * indd::kObjectMark + length;
  }
  return {end, "INDD", false};
}

}  // namespace mennick
