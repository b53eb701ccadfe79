#include "JpegScan.h"

#include "../Bytes.h"

#include <algorithm>

namespace mennick {

bool JpegTables::defineHuffman(const uint8_t* p, size_t n) {
  for (size_t at = 0; at < n;) {
    if (n - at < 17) return false;
    const uint8_t kind = p[at] >> 4, id = p[at] & 15;
    if (kind > 1 || id > 3) return false;
    Huffman& table = kind == 0 ? dc[id] : ac[id];
    const uint8_t* counts = p + at + 1;
    size_t total = 0;
    for (int length = 0; length < 16; ++length) total += counts[length];
    if (total > 256 || n - at - 17 < total) return false;
    std::copy_n(p + at + 17, total, table.values.begin());
    int32_t code = 0, index = 0;
    for (int length = 1; length <= 16; ++length) {
      const int count = counts[length - 1];
      table.valueIndex[length] = index;
      table.minCode[length] = code;
      code += count;
      index += count;
      table.maxCode[length] = count ? code - 1 : -1;
      if (code > (1 << length)) return false;  // more codes than the length allows
      code <<= 1;
    }
    table.maxCode[17] = INT32_MAX;
    table.defined = true;
    at += 17 + total;
  }
  return true;
}

bool JpegTables::defineFrame(const uint8_t* p, size_t n, bool sequentialHuffman) {
  if (n < 6) return false;
  height = be16(p + 1);
  width = be16(p + 3);
  const uint8_t count = p[5];
  if (n < 6u + 3u * count || count == 0 || count > 4) return false;
  components.clear();
  for (uint8_t i = 0; i < count; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    const uint8_t h = c[1] >> 4, v = c[1] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4) return false;
    components.push_back({c[0], h, v});
  }
  baseline = sequentialHuffman && p[0] == 8 && width > 0 && height > 0;
  return true;
}

bool PlanScan(const JpegTables& tables, const uint8_t* sos, size_t n, ScanPlan& plan) {
  if (!tables.baseline || n < 1) return false;
  const uint8_t count = sos[0];
  if (count == 0 || count > 4 || n < 1u + 2u * count + 3u) return false;
  const uint8_t* tail = sos + 1 + 2 * count;
  if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return false;
  uint32_t hMax = 1, vMax = 1;
  for (const auto& c : tables.components)
    hMax = std::max<uint32_t>(hMax, c.h), vMax = std::max<uint32_t>(vMax, c.v);
  plan = {};
  plan.restartInterval = tables.restartInterval;
  for (uint8_t i = 0; i < count; ++i) {
    const uint8_t id = sos[1 + 2 * i], selectors = sos[2 + 2 * i];
    auto component = std::find_if(tables.components.begin(), tables.components.end(),
                                  [id](const JpegTables::Component& c) { return c.id == id; });
    if (component == tables.components.end() || (selectors >> 4) > 3 || (selectors & 15) > 3)
      return false;
    const JpegTables::Huffman& dc = tables.dc[selectors >> 4];
    const JpegTables::Huffman& ac = tables.ac[selectors & 15];
    if (!dc.defined || !ac.defined) return false;
    if (count == 1) {  // not interleaved: one block per MCU, over the component's own size
      const uint64_t columns = (uint64_t(tables.width) * component->h + hMax * 8 - 1) / (hMax * 8);
      const uint64_t rows = (uint64_t(tables.height) * component->v + vMax * 8 - 1) / (vMax * 8);
      plan.blocks.push_back({&dc, &ac});
      plan.mcus = columns * rows;
      return true;
    }
    for (int k = 0; k < component->h * component->v; ++k) plan.blocks.push_back({&dc, &ac});
  }
  plan.mcus = uint64_t((tables.width + hMax * 8 - 1) / (hMax * 8)) *
              ((tables.height + vMax * 8 - 1) / (vMax * 8));
  return plan.blocks.size() <= 10;
}

namespace {

class ScanReader {
 public:
  ScanReader(Cursor& c, ScanState& s) : c_(c), s_(s) {}

  // One bit; false when the data ends (a marker, or the end of the source).
  bool bit(uint32_t& out) {
    if (s_.bitCount == 0 && !fill()) return false;
    --s_.bitCount;
    out = (s_.bits >> s_.bitCount) & 1;
    return true;
  }
  bool bits(int n, uint32_t& out) {
    out = 0;
    for (uint32_t b = 0; n-- > 0; out = out << 1 | b)
      if (!bit(b)) return false;
    return true;
  }
  bool decode(const JpegTables::Huffman& table, uint8_t& value) {
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
      uint32_t b = 0;
      if (!bit(b)) return false;
      code = code << 1 | static_cast<int32_t>(b);
      if (code <= table.maxCode[length]) {
        const int32_t index = table.valueIndex[length] + code - table.minCode[length];
        if (index < 0 || index > 255) return false;
        value = table.values[static_cast<size_t>(index)];
        return true;
      }
    }
    return false;  // no such code
  }
  void dropBits() { s_.bitCount = 0, s_.bits = 0; }

 private:
  bool fill() {
    const uint8_t* p = c_.peek(2);
    if (!p) {
      p = c_.peek(1);
      if (!p || *p == 0xFF) return false;
    } else if (p[0] == 0xFF) {
      if (p[1] != 0x00) return false;  // a marker: the data ends here
      c_.skip(1);                      // a stuffed zero
    }
    s_.bits = (s_.bits << 8 | *p) & 0xFFFF;
    s_.bitCount = 8;
    c_.skip(1);
    s_.bytePos = c_.pos();
    return true;
  }

  Cursor& c_;
  ScanState& s_;
};

bool decodeBlock(ScanReader& r, const ScanPlan::Block& block) {
  uint8_t size = 0;
  uint32_t ignored = 0;
  if (!r.decode(*block.dc, size) || size > 11 || !r.bits(size, ignored)) return false;
  for (int k = 1; k < 64;) {
    uint8_t symbol = 0;
    if (!r.decode(*block.ac, symbol)) return false;
    const int run = symbol >> 4, bits = symbol & 15;
    if (bits == 0) {
      if (run != 15) return true;  // end of block
      k += 16;
      continue;
    }
    k += run;
    if (k > 63 || bits > 10 || !r.bits(bits, ignored)) return false;
    ++k;
  }
  return true;
}

}  // namespace

ScanEnd DecodeScan(Cursor& c, const ScanPlan& plan, ScanState& state,
                   const std::function<bool(const ScanState&)>& onMcu) {
  if (!c.seek(state.bytePos)) return ScanEnd::Broken;
  ScanReader r(c, state);
  for (; state.mcu < plan.mcus; ++state.mcu) {
    if (plan.restartInterval && state.mcu > 0 && state.mcu % plan.restartInterval == 0) {
      r.dropBits();  // the padding before the marker
      const uint8_t* marker = c.peek(2);
      if (!marker || marker[0] != 0xFF || marker[1] != 0xD0 + state.nextRestart)
        return ScanEnd::Broken;
      c.skip(2);
      state.bytePos = c.pos();
      state.nextRestart = (state.nextRestart + 1) & 7;
    }
    if (onMcu && !onMcu(state)) return ScanEnd::Broken;
    for (const ScanPlan::Block& block : plan.blocks)
      if (!decodeBlock(r, block)) return ScanEnd::Broken;
  }
  r.dropBits();
  const uint8_t* marker = c.peek(2);
  return marker && marker[0] == 0xFF && marker[1] != 0x00 ? ScanEnd::Complete : ScanEnd::Broken;
}

}  // namespace mennick
