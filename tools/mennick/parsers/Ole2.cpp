// OLE2 compound files: the file holds every sector up to the last one its
// allocation table uses; a table that could not be read whole places no end.
// The directory's stream names tell Word, Excel and PowerPoint documents
// apart from other compound files.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <string>
#include <vector>

namespace mennick {
namespace ole2 {
namespace {

constexpr uint8_t kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxDirectorySectors = 256;

class Compound {
 public:
  Compound(Cursor& c, uint32_t sectorSize) : c_(c), sectorSize_(sectorSize) {}

  bool readSector(uint32_t index, std::vector<uint8_t>& out) {
    out.resize(sectorSize_);
    return c_.seek((uint64_t(index) + 1) * sectorSize_) && c_.read(out.data(), sectorSize_);
  }

  // A sector of the allocation table, or of its chain of further table
  // sectors: one that holds unreadable bytes (read as zeros, which name
  // every sector in use) proves no length, and the walk breaks there.
  bool readTableSector(uint32_t index, std::vector<uint8_t>& out) {
    const uint64_t at = (uint64_t(index) + 1) * sectorSize_;
    return readSector(index, out) && c_.holeIn(at, at + sectorSize_) == Cursor::kNoHole;
  }

  bool loadFat(const uint8_t* header) {
    uint32_t fatSectors = le32(header + 0x2C);
    uint32_t perSector = sectorSize_ / 4;
    if (fatSectors == 0 ||
        uint64_t(fatSectors) * perSector * sectorSize_ > c_.limit() * 2 + sectorSize_ * 128ull)
      return false;
    std::vector<uint32_t> fatList;
    for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i)
      fatList.push_back(le32(header + 0x4C + 4 * i));
    uint32_t difat = le32(header + 0x44);
    std::vector<uint8_t> sector;
    for (uint32_t hops = 0; fatList.size() < fatSectors; ++hops) {
      if (difat >= kEndOfChain - 1 || hops > fatSectors || !readTableSector(difat, sector))
        return false;
      for (uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i)
        fatList.push_back(le32(&sector[4 * i]));
      difat = le32(&sector[sectorSize_ - 4]);
    }
    for (uint32_t index : fatList) {
      if (!readTableSector(index, sector)) return false;
      for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(le32(&sector[4 * i]));
    }
    return true;
  }

  uint64_t length() const {
    for (size_t i = fat_.size(); i > 0; --i)
      if (fat_[i - 1] != kFree) return (uint64_t(i) + 1) * sectorSize_;
    return 0;
  }

  std::string_view kind(uint32_t firstDirectorySector) {
    std::vector<uint8_t> sector;
    uint32_t at = firstDirectorySector;
    for (uint32_t hops = 0; at < fat_.size() && hops < kMaxDirectorySectors; ++hops) {
      if (!readSector(at, sector)) break;
      for (uint32_t entry = 0; entry + 128 <= sectorSize_; entry += 128) {
        std::string name = entryName(&sector[entry]);
        if (name == "WordDocument") return "DOC";
        if (name == "Workbook" || name == "Book") return "XLS";
        if (name == "PowerPoint Document") return "PPT";
      }
      at = fat_[at];
    }
    return "OLE2";
  }

 private:
  static std::string entryName(const uint8_t* entry) {
    uint16_t bytes = le16(entry + 0x40);
    std::string name;
    for (uint16_t i = 0; i + 2 < bytes && i < 64; i += 2) {
      uint16_t ch = le16(entry + i);
      name += ch < 128 ? static_cast<char>(ch) : '?';
    }
    return name;
  }

  Cursor& c_;
  uint32_t sectorSize_;
  std::vector<uint32_t> fat_;
};

}  // namespace
}  // namespace ole2

Found ParseOle2(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  std::vector<uint8_t> header(512);
  if (!c.read(header.data(), header.size()) || std::memcmp(header.data(), ole2::kMagic, 8) != 0)
    return {};
  uint16_t major = le16(&header[0x1A]), order = le16(&header[0x1C]), shift = le16(&header[0x1E]);
  if (order != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12))) return {};
  ole2::Compound file(c, 1u << shift);
  if (!file.loadFat(header.data())) return {};
  uint64_t length = file.length();
  if (length == 0 || !c.holds(length)) return {};
  return {length, file.kind(le32(&header[0x30]))};
}

}  // namespace mennick
