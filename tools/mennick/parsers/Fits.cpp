// FITS astronomy data: header-data units of 2880-byte blocks. Each header is
// 80-character cards up to "END"; its BITPIX, NAXISn, PCOUNT and GCOUNT give
// the size of the data, padded to whole blocks. A unit follows another while
// the next block opens with an "XTENSION" card; the file ends after the last.
#include "ParserList.h"
#include "../Cursor.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mennick {
namespace fits {
namespace {

constexpr uint64_t kFitsBlock = 2880;
constexpr size_t kCard = 80;
constexpr int kMostAxes = 999;
constexpr uint64_t kLargestUnit = uint64_t(1) << 44;

struct Unit {
  long bitpix = 0;
  long axes = -1;
  uint64_t elements = 1;
  bool firstAxisZero = false;  // random groups: the first axis does not count
  uint64_t parameters = 0, groups = 1;
};

bool keyIs(const uint8_t* card, std::string_view key) {
  if (std::memcmp(card, key.data(), key.size()) != 0) return false;
  for (size_t i = key.size(); i < 8; ++i)
    if (card[i] != ' ') return false;
  return card[8] == '=';
}

// The integer value of a card; false where there is none.
bool integer(const uint8_t* card, long& value) {
  char text[kCard - 9] = {};
  std::memcpy(text, card + 10, sizeof text - 1);
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && (*end == ' ' || *end == '/' || *end == 0);
}

// Reads one header from the cursor, up to its END card; false when a card is
// not as the format says.
bool readHeader(Cursor& c, bool primary, Unit& unit) {
  for (uint64_t cards = 0;; ++cards) {
    uint8_t card[kCard];  // read out: a peek would live only until the next cursor call
    if (!c.read(card, kCard)) return false;
    if (cards == 0 && !(primary ? keyIs(card, "SIMPLE") : keyIs(card, "XTENSION"))) return false;
    if (std::memcmp(card, "END     ", 8) == 0) break;
    for (size_t i = 0; i < kCard; ++i)
      if (card[i] < 0x20 || card[i] > 0x7E) return false;
    long value = 0;
    if (keyIs(card, "BITPIX") && integer(card, value)) {
      unit.bitpix = value;
    } else if (keyIs(card, "NAXIS") && integer(card, value)) {
      if (value < 0 || value > kMostAxes) return false;
      unit.axes = value;
    } else if (std::memcmp(card, "NAXIS", 5) == 0 && card[5] >= '1' && card[5] <= '9' &&
               integer(card, value)) {
      if (value < 0 || (value > 0 && unit.elements > kLargestUnit / uint64_t(value))) return false;
      if (std::memcmp(card + 5, "1       ", 3) == 0 && value == 0)
        unit.firstAxisZero = true;
      else
        unit.elements *= uint64_t(value);
    } else if (keyIs(card, "PCOUNT") && integer(card, value)) {
      if (value < 0 || uint64_t(value) > kLargestUnit) return false;
      unit.parameters = uint64_t(value);
    } else if (keyIs(card, "GCOUNT") && integer(card, value)) {
      if (value < 0 || uint64_t(value) > kLargestUnit) return false;
      unit.groups = uint64_t(value);
    }
  }
  const long bytes = unit.bitpix < 0 ? -unit.bitpix : unit.bitpix;
  return (bytes == 8 || bytes == 16 || bytes == 32 || bytes == 64) && unit.axes >= 0;
}

uint64_t blocks(uint64_t bytes) { return (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock; }

}  // namespace
}  // namespace fits

Found ParseFits(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint64_t end = 0;
  for (bool primary = true;; primary = false) {
    fits::Unit unit;
    if (!c.seek(end) || !readHeader(c, primary, unit)) break;
    uint64_t data = 0;
    if (unit.axes > 0 && !(unit.firstAxisZero && unit.axes == 1)) {
      data = unit.elements;
      if (unit.parameters > fits::kLargestUnit - data) break;
      data = (data + unit.parameters) * unit.groups;
      if (unit.groups && data / unit.groups != unit.elements + unit.parameters) break;
      data *= uint64_t(unit.bitpix < 0 ? -unit.bitpix : unit.bitpix) / 8;
    }
    const uint64_t unitEnd = fits::blocks(c.pos()) + fits::blocks(data);
    if (!c.holds(unitEnd)) break;
    end = unitEnd;
  }
  return end ? Found{end, "FITS", false} : Found{};
}

}  // namespace mennick
