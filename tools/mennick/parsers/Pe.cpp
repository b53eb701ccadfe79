// Windows executables (PE): the file ends with the last of the headers, the
// sections' raw data and the certificate table, the one directory that
// gives a file offset. The file characteristics tell a library (DLL).
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace pe {
namespace {

constexpr uint32_t kMaxHeaderOffset = 0x10000;
constexpr uint16_t kMaxSections = 96;
constexpr uint16_t kDllFlag = 0x2000;
constexpr uint32_t kCertificateDirectory = 4;

}  // namespace
}  // namespace pe

Found ParsePe(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* mz = c.peek(64);
  if (!mz || mz[0] != 'M' || mz[1] != 'Z') return {};
  const uint32_t peOffset = le32(mz + 0x3C);
  if (peOffset < 4 || peOffset > pe::kMaxHeaderOffset || !c.seek(peOffset)) return {};
  const uint8_t* coff = c.peek(24);
  if (!coff || std::memcmp(coff, "PE\0\0", 4) != 0) return {};
  const uint16_t sections = le16(coff + 6), optionalSize = le16(coff + 20), flags = le16(coff + 22);
  if (sections == 0 || sections > pe::kMaxSections || optionalSize < 96) return {};
  std::vector<uint8_t> optional(optionalSize);
  c.skip(24);
  if (!c.read(optional.data(), optional.size())) return {};
  const uint16_t magic = le16(optional.data());
  if (magic != 0x10B && magic != 0x20B) return {};
  uint64_t end = le32(&optional[60]);  // the size of all headers
  const size_t directories = magic == 0x10B ? 96 : 112;
  if (directories + 4 > optionalSize) return {};
  const uint32_t directoryCount = le32(&optional[directories - 4]);
  if (directoryCount > pe::kCertificateDirectory &&
      directories + 8 * (pe::kCertificateDirectory + 1) <= optionalSize) {
    const uint8_t* certificates = &optional[directories + 8 * pe::kCertificateDirectory];
    end = std::max<uint64_t>(end, uint64_t(le32(certificates)) + le32(certificates + 4));
  }
  std::vector<uint8_t> table(40u * sections);
  if (!c.read(table.data(), table.size())) return {};
  end = std::max<uint64_t>(end, c.pos());
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* s = &table[40u * i];
    uint32_t rawSize = le32(s + 16), rawOffset = le32(s + 20);
    if (rawSize) end = std::max<uint64_t>(end, uint64_t(rawOffset) + rawSize);
  }
  if (!c.holds(end)) return {};
  return {end, flags & pe::kDllFlag ? "DLL" : "EXE"};
}

}  // namespace mennick
