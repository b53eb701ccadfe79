// Sigma's raw pictures (X3F): the header, the sections (properties, image
// data, camera data), then the directory "SECd" that names each section by
// offset and length, and last the offset of the directory in the file's
// final four bytes. The directory is the first one after the header whose
// sections all lie before it and begin with their own marks, and whose
// offset follows it: the file ends with that offset.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <cstring>

namespace mennick {
namespace x3f {
namespace {

constexpr uint64_t kHeader = 40;
constexpr uint32_t kX3fMaxEntries = 1024;
constexpr int kMaxDirectoryTries = 64;

// Whether the directory at `at` (from the file's start) is the file's; its
// end when it is, 0 when not.
uint64_t directoryEnd(Cursor& c, uint64_t at) {
  const uint8_t* d = c.seek(at) ? c.peek(12) : nullptr;
  if (!d) return 0;
  const uint32_t entries = le32(d + 8);
  if (entries == 0 || entries > kX3fMaxEntries || !c.skip(12)) return 0;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = c.peek(12);
    if (!e) return 0;
    const uint64_t offset = le32(e), length = le32(e + 4);
    const uint64_t next = c.pos() + 12;
    uint8_t mark[4];
    if (offset < kHeader || length < 4 || offset + length > at || !c.seek(offset) ||
        !c.read(mark, 4) || std::memcmp(mark, "SEC", 3) != 0 || !c.seek(next))
      return 0;
  }
  const uint8_t* pointer = c.peek(4);
  return pointer && le32(pointer) == at ? c.pos() + 4 : 0;
}

}  // namespace
}  // namespace x3f

Found ParseX3f(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, std::min<uint64_t>(maxLength, 0xFFFFFFFFull));
  const uint8_t* h = c.peek(x3f::kHeader);
  if (!h || std::memcmp(h, "FOVb", 4) != 0) return {};
  ForwardSearch& directories = source.search("SECd");
  uint64_t from = start + x3f::kHeader;
  for (int tries = 0; tries < x3f::kMaxDirectoryTries; ++tries) {
    const uint64_t at = directories.next(from, start + c.limit());
    if (at == ForwardSearch::kNone) return {};
    if (const uint64_t end = x3f::directoryEnd(c, at - start)) return {end, "X3F"};
    from = at + 1;
  }
  return {};
}

}  // namespace mennick
