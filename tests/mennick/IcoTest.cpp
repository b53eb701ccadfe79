// Icons and cursors: real shapes (bitmaps of a few depths, a PNG picture, a
// cursor) are found whole; directories that only look like one (the shapes
// random bytes and other files' data once passed as an 8.5 MB icon) are not.
#include "ByteFields.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

struct Entry {
  uint8_t width, height;
  uint16_t planes, bits;
  uint32_t size, offset;
};

std::string directory(uint16_t type, const std::vector<Entry>& entries) {
  std::string out = le16(0) + le16(type) + le16(static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries)
    out += std::string{char(e.width), char(e.height), 0, 0} + le16(e.planes) + le16(e.bits) +
           le32(e.size) + le32(e.offset);
  return out;
}

// A bitmap picture as icons store it: header (its height counts the mask's
// rows), palette, pixel rows, mask rows.
std::string bitmap(uint32_t side, uint16_t bits) {
  const uint32_t width = side;
  const uint32_t palette = bits <= 8 ? 4u << bits : 0;
  const uint32_t rows = ((width * bits + 31) / 32 * 4 + (width + 31) / 32 * 4) * side;
  return le32(40) + le32(width) + le32(2 * side) + le16(1) + le16(bits) + le32(0) + le32(0) +
         le32(0) + le32(0) + le32(0) + le32(0) + RandomBytes(palette + rows, bits);
}

// An icon (type 1) or cursor (type 2) of `pictures` laid out one after
// another behind the directory, with `planes` and `bits` in every entry.
std::string icon(uint16_t type, const std::vector<std::pair<uint32_t, std::string>>& pictures,
                 uint16_t planes = 1, uint16_t bits = 32) {
  std::vector<Entry> entries;
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
  std::string data;
  for (const auto& [side, picture] : pictures) {
    const auto size = static_cast<uint32_t>(picture.size());
    entries.push_back({uint8_t(side), uint8_t(side), planes, bits, size, offset});
    offset += size, data += picture;
  }
  return directory(type, entries) + data;
}

}  // namespace

TEST(MennickIco, RealShapesAreFoundAndLookalikesAreNot) {
  const std::string png = ReadWholeFile(SamplePath("PNG"));
  ASSERT_TRUE(png.substr(16, 3) == std::string(3, '\0') &&
              png.substr(20, 3) == std::string(3, '\0'))
      << "a PNG sample under 256 pixels a side";
  const auto width = static_cast<uint8_t>(png[19]), height = static_cast<uint8_t>(png[23]);
  const auto pngSize = static_cast<uint32_t>(png.size());
  struct Case {
    const char* what;
    std::string bytes;
    std::string format;  // what is found at the start, "" for nothing
    uint64_t innerPng;   // where a PNG inside is found of its own, 0 for none
  };
  const Case cases[] = {
      {"icon of 4-, 8- and 32-bit bitmaps",
       icon(1, {{16, bitmap(16, 4)}, {32, bitmap(32, 8)}, {48, bitmap(48, 32)}}, 0, 0), "ICO", 0},
      {"icon of a PNG picture", directory(1, {{width, height, 1, 32, pngSize, 22}}) + png, "ICO",
       0},
      {"cursor, its hot spot in the planes and bits fields", icon(2, {{32, bitmap(32, 1)}}, 7, 19),
       "CUR", 0},
      // the shape that passed: sides of 0 (256 or more) take any large
      // number, so a 40 and a plane count of 1 were all a header needed
      {"bitmap header of no real bit count",
       directory(1, {{0, 0, 1, 32, 1 << 20, 22}}) + le32(40) + RandomBytes(8, 3) + le16(1) +
           le16(0x3A7C) + RandomBytes((1 << 20) - 16, 4),
       "", 0},
      {"bitmap rows longer than the picture's size",
       directory(1, {{0, 0, 1, 32, 2000, 22}}) + bitmap(256, 32).substr(0, 2000), "", 0},
      {"picture size of 8.5 MB",
       directory(1, {{0, 0, 1, 32, 8912896, 22}}) + bitmap(256, 32) +
           RandomBytes(8912896 - 270376, 5),
       "", 0},
      {"icon planes and bits out of range", icon(1, {{32, bitmap(32, 32)}}, 7, 19), "", 0},
      {"two pictures sharing bytes",
       directory(1, {{32, 32, 1, 32, 4264, 38}, {32, 32, 1, 32, 4264, 38}}) + bitmap(32, 32), "",
       0},
      {"PNG cut short by its size", directory(1, {{width, height, 1, 32, pngSize - 13, 22}}) + png,
       "", 22},
  };
  for (const Case& c : cases) {
    const std::string path = MakeTempFolder() + "/icon.img";
    const std::string before = RandomBytes(65536, 61), after = "\x01" + RandomBytes(65536, 62);
    WriteFile(path, before + c.bytes + after);
    std::set<Find> expected;
    if (!c.format.empty()) expected.insert({before.size(), c.bytes.size(), c.format});
    if (c.innerPng) expected.insert({before.size() + c.innerPng, png.size(), "PNG"});
    const std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", path).found);
    EXPECT_TRUE(found == expected) << c.what << "\n" << Difference(found, expected);
  }
}
