/*
 * Makes baseline JPEG pictures of several sampling layouts from random coefficients and gathers
 * them with the JPEG samples. Each picture then has its Huffman tables, frame and first scan plan
 * read from its markers. makePicture writes a DHT of its own, turns it back into code maps with
 * readCodes, and Huffman-codes random blocks with them through a bit Writer. pictures() reads the
 * headers only once the vector is complete, and damaged alters bytes between the scan's start and
 * the last end-of-image marker.
 */
#include "JpegPictures.h"

#include "MennickProcess.h"
#include "Samples.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

using mennick::JpegTables;
using mennick::ScanPlan;

namespace mennick_test {
namespace {

// The tables of one DHT segment (one the scanner accepts).
void readCodes(const uint8_t* p, size_t n, std::array<std::array<Codes, 4>, 2>& codes) {
  // Each table is a class/id byte and 16 counts, then its values; a tail shorter than 17 bytes is
  // ignored. Codes are canonical: they count up within a length and shift left between lengths.
  // With the DC counts below, length 2 gets code 0, length 3 gets codes 2 to 6, and length 4 gets
  // code 14.
  for (size_t at = 0; at + 17 <= n;) {
    // Bit 4 of the first byte picks DC (0) or AC (1), and its low two bits pick table 0 to 3.
    Codes& table = codes[p[at] >> 4 & 1][p[at] & 3];
    table.clear();
    const uint8_t* values = p + at + 17;
    uint32_t code = 0;
    size_t index = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
      for (int i = 0; i < p[at + length]; ++i, ++code) table[{length, code}] = values[index++];
    at += 17 + index;
  }
}

// A picture's tables and its first scan, read from its markers.

bool readHeaders(Picture& p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p.bytes.data());
  // Starts after the two SOI bytes. A segment's length field counts itself, so its payload is
  // length - 2 bytes.
  for (size_t at = 2; at + 4 <= p.bytes.size();) {
    const uint8_t marker = b[at + 1];
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    const uint8_t* payload = b + at + 4;
    if (marker == 0xC0) {
      p.frameAt = at;
      // Only SOF0, the baseline frame, is read; frameAt keeps its marker's offset.
      p.tables.defineFrame(payload, length - 2, true);
    }
    if (marker == 0xC4) {
      if (!p.tables.defineHuffman(payload, length - 2)) return false;
      readCodes(payload, length - 2, p.codes);
    }
    if (marker == 0xDD) p.tables.restartInterval = size_t(payload[0]) << 8 | payload[1];
    // Stops at the first SOS: scanFrom is the first byte of entropy-coded data after its header.
    if (marker == 0xDA) {
      p.scanFrom = at + 2 + length;
      return mennick::PlanScan(p.tables, payload, length - 2, p.plan);
    }
    at += 2 + length;
  }
  // Reaching the end without an SOS gives false.
  return false;
}

// A scan's bits, with a zero stuffed after each 0xFF.
class Writer {
 public:
  // Writes the low n bits of value, most significant first.
  void bits(uint32_t value, int n) {
    while (n-- > 0) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> n) & 1));
      if (++count_ == 8) flush();
    }
  }
  // Fills the last byte with 1 bits, as JPEG pads before a marker.
  void pad() {
    while (count_ != 0) bits(1, 1);
  }
  std::string out;

 private:
  void flush() {
    out += static_cast<char>(byte_);
    // A zero after 0xFF keeps data from reading as a marker.
    if (byte_ == 0xFF) out += '\0';
    count_ = 0;
  }
  uint8_t byte_ = 0;
  int count_ = 0;
};

std::string segment(uint8_t marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

}  // namespace

std::string makePicture(const Layout& layout, uint32_t seed) {
  // counts per code length 1-16, then the values in code order
  const std::string dcCounts("\0\1\5\1\1\1\1\1\1\0\0\0\0\0\0\0", 16);
  // The DC counts sum to 12 values (sizes 0-11). The AC counts sum to 162 values: EOB, ZRL and 16
  // runs × 10 sizes.
  const std::string acCounts("\0\2\1\3\3\2\4\3\5\5\4\4\0\0\1\x7D", 16);
  std::string dcValues, acValues = {'\0', '\xF0'};
  for (int size = 0; size <= 11; ++size) dcValues += static_cast<char>(size);
  for (int run = 0; run < 16; ++run)
    for (int size = 1; size <= 10; ++size) acValues += static_cast<char>(run << 4 | size);
  // 0x00 marks the DC table 0 and 0x10 the AC table 0.
  const std::string dht = std::string(1, '\0') + dcCounts + dcValues + '\x10' + acCounts + acValues;
  std::array<std::array<Codes, 4>, 2> codes;
  readCodes(reinterpret_cast<const uint8_t*>(dht.data()), dht.size(), codes);
  // Looks up the value's code in table 0 of the kind; a value absent from the table writes
  // nothing.
  auto put = [&codes](Writer& w, int kind, uint8_t value) {
    for (const auto& [code, coded] : codes[static_cast<size_t>(kind)][0])
      if (coded == value) return w.bits(code.second, code.first);
  };

  // Precision 8, height, width and component count. Each component adds its id, its sampling and
  // quantization table 0.
  std::string frame = {8,
                       static_cast<char>(layout.height >> 8),
                       static_cast<char>(layout.height & 0xFF),
                       static_cast<char>(layout.width >> 8),
                       static_cast<char>(layout.width & 0xFF),
                       static_cast<char>(layout.sampling.size())};
  std::string scan(1, static_cast<char>(layout.sampling.size()));
  uint8_t hMax = 1, vMax = 1;
  int blocksPerMcu = 0;
  for (size_t i = 0; i < layout.sampling.size(); ++i) {
    const auto [h, v] = layout.sampling[i];
    frame += {static_cast<char>(i + 1), static_cast<char>(h << 4 | v), 0};
    scan += {static_cast<char>(i + 1), 0};
    hMax = std::max(hMax, h), vMax = std::max(vMax, v);
    blocksPerMcu += h * v;
  }
  // Spectral selection 0-63 and approximation 0, as a baseline scan has.
  scan += std::string("\0\x3F\0", 3);
  // MCUs per row times MCU rows. For 4:2:0 at 323×237, an MCU is 16 pixels square: 21 × 15 = 315
  // MCUs.
  const uint64_t mcus = uint64_t((layout.width + hMax * 8 - 1) / (hMax * 8)) *
                        ((layout.height + vMax * 8 - 1) / (vMax * 8));

  std::mt19937 random(seed);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  Writer w;
  for (uint64_t mcu = 0; mcu < mcus; ++mcu) {
    // Markers cycle through RST0-RST7. With an interval of 5, MCU 5 is preceded by 0xD0 and MCU 45
    // by 0xD0 again.
    if (layout.restartInterval && mcu > 0 && mcu % layout.restartInterval == 0) {
      w.pad();
      w.out += {'\xFF', static_cast<char>(0xD0 + (mcu / layout.restartInterval - 1) % 8)};
    }
    for (int block = 0; block < blocksPerMcu; ++block) {
      // The DC size 0-11 is coded, then that many raw bits.
      const uint8_t size = static_cast<uint8_t>(below(12));
      put(w, 0, size);
      w.bits(random(), size);
      // At each coefficient position an EOB comes with chance 1/6. A run of sixteen zeros comes
      // only where it fits, and a run is at most 63 - k, so k never passes 64.
      for (int k = 1; k < 64;) {
        if (below(6) == 0) {
          put(w, 1, 0x00);  // end of block
          break;
        }
        if (k + 16 <= 64 && below(10) == 0) {
          put(w, 1, 0xF0);  // sixteen zeros
          k += 16;
          continue;
        }
        const uint8_t run = static_cast<uint8_t>(below(std::min(16, 64 - k)));
        const uint8_t size = static_cast<uint8_t>(1 + below(10));
        put(w, 1, static_cast<uint8_t>(run << 4 | size));
        w.bits(random(), size);
        k += run + 1;
      }
    }
  }
  w.pad();
  std::string dri;
  if (layout.restartInterval)
    dri = segment(0xDD, {static_cast<char>(layout.restartInterval >> 8),
                         static_cast<char>(layout.restartInterval & 0xFF)});
  // Laid out as SOI, frame, DHT, the optional DRI, scan header, data and EOI.
  return std::string("\xFF\xD8", 2) + segment(0xC0, frame) + segment(0xC4, dht) + dri +
         segment(0xDA, scan) + w.out + "\xFF\xD9";
}


std::vector<Picture> pictures() {
  const std::vector<Layout> layouts = {
      {"grayscale", {{1, 1}}, 97, 61, 0},
      {"4:4:4", {{1, 1}, {1, 1}, {1, 1}}, 160, 100, 0},
      {"4:2:0", {{2, 2}, {1, 1}, {1, 1}}, 323, 237, 0},
      {"4:2:2", {{2, 1}, {1, 1}, {1, 1}}, 200, 120, 0},
      {"4:2:0, a restart marker after every MCU", {{2, 2}, {1, 1}, {1, 1}}, 123, 77, 1},
      {"4:4:4, a restart marker after every 5 MCUs", {{1, 1}, {1, 1}, {1, 1}}, 64, 40, 5},
  };
  std::vector<Picture> out;
  auto add = [&out](const std::string& name, const std::string& bytes) {
    out.emplace_back();
    out.back().name = name;
    out.back().bytes = bytes;
  };
  for (size_t i = 0; i < layouts.size(); ++i)
    add(layouts[i].name, makePicture(layouts[i], static_cast<uint32_t>(i + 1)));
  for (const auto& [file, format] : SampleList())
    if (format == "JPEG") add(file, ReadWholeFile(Samples().samples + "/" + file));
  // (the plans point into the tables: read once the pictures stay where they are)
  for (Picture& p : out) EXPECT_TRUE(readHeaders(p)) << p.name << ": no baseline scan";
  return out;
}

std::string damaged(const Picture& p, int kind, std::mt19937& random) {
  std::string bytes = p.bytes;
  const size_t scanEnd = bytes.rfind("\xFF\xD9");
  // at falls in [scanFrom, scanEnd), so damage never touches the headers or the final EOI.
  const size_t at = p.scanFrom + random() % (scanEnd - p.scanFrom);
  switch (kind) {
    case 0:  // a bit flipped
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << random() % 8));
      break;
    case 1:  // a sector of zeros
      // The zeroed stretch is cut short at scanEnd.
      bytes.replace(at, std::min<size_t>(512, scanEnd - at), std::min<size_t>(512, scanEnd - at),
                    '\0');
      break;
    case 2:  // 0xFF where data was: a marker, or a stuffed byte
      bytes[at] = '\xFF';
      break;
    case 3:  // a byte too many
      bytes.insert(at, 1, static_cast<char>(random()));
      break;
    default:  // a byte too few
      bytes.erase(at, 1);
  }
  return bytes;
}

}  // namespace mennick_test
