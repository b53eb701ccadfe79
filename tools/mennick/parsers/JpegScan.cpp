#include "JpegScan.h"

#include "../Bytes.h"

#include <algorithm>
#include <cstring>

namespace mennick {

namespace jpeg_scan {
namespace {

uint8_t valueOf(const JpegTables::Huffman& table, int length, int32_t code) {
  return table.values[static_cast<size_t>(table.valueIndex[length] + code - table.minCode[length])];
}

// The code that the `count` bits of `bits` begin with: its length, with its
// value; 0 when none of at most that many bits is in the table.
int codeAt(const JpegTables::Huffman& table, uint32_t bits, int count, uint8_t& value) {
  for (int length = 1; length <= std::min(count, 16); ++length) {
    const auto code = static_cast<int32_t>(bits >> (count - length) & ((1u << length) - 1));
    if (code <= table.maxCode[length]) {
      value = valueOf(table, length, code);
      return length;
    }
  }
  return 0;
}

// Moves `k` past what the AC code `code` stands for in a block: a run of
// zeros and a coefficient (whose value bits, code & 15, follow it), sixteen
// zeros, or the end of the block (`ends`). False where the block cannot hold
// it, or its value would take more than 10 bits.
bool passCode(uint8_t code, int& k, bool& ends) {
  const int run = code >> 4, valueBits = code & 15;
  ends = valueBits == 0 && run != 15;
  if (valueBits == 0) {
    if (!ends) k += 16;
    return true;
  }
  k += run + 1;
  return k <= 64 && valueBits <= 10;
}

// The MCUs a scan decodes before its AC tables get their groups.
constexpr uint64_t kGroupsFromMcu = 256;

void fillGroups(const JpegTables::Huffman& table) {
  constexpr int kBits = JpegTables::Huffman::kGroupBits;
  table.groups.assign(1u << kBits, 0);
  for (uint32_t prefix = 0; prefix < table.groups.size(); ++prefix) {
    int used = 0, advance = 0;
    bool ends = false;
    while (used < kBits) {
      uint8_t value = 0;
      const int length = codeAt(table, prefix, kBits - used, value);
      const int run = value >> 4, valueBits = value & 15;
      if (!length || (valueBits == 0 && run == 15)) break;  // a run of 16 zeros goes alone
      if (valueBits == 0) {                                 // end of block
        used += length;
        ends = true;
        break;
      }
      if (valueBits > 10 || used + length + valueBits > kBits) break;
      used += length + valueBits;
      advance += run + 1;
    }
    if (advance || ends)
      table.groups[prefix] = static_cast<uint16_t>(used | advance << 4 | (ends ? 1 << 11 : 0));
  }
}

}  // namespace
}  // namespace jpeg_scan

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
    table.lookup.fill(0);
    for (int length = 1; length <= Huffman::kLookupBits; ++length) {
      const int spread = Huffman::kLookupBits - length;
      for (int32_t c = table.minCode[length]; c <= table.maxCode[length]; ++c) {
        const auto entry = static_cast<uint16_t>(
            length << 8 |
            table
                .values[static_cast<size_t>(table.valueIndex[length] + c - table.minCode[length])]);
        std::fill_n(table.lookup.begin() + (c << spread), 1 << spread, entry);
      }
    }
    for (size_t prefix = 0; prefix < table.lookup.size(); ++prefix) {
      const int length = table.lookup[prefix] >> 8, run = table.lookup[prefix] >> 4 & 15,
                valueBits = table.lookup[prefix] & 15;
      const int both = length + valueBits;
      table.coefficient[prefix] = length && valueBits && both <= Huffman::kLookupBits
                                      ? static_cast<uint8_t>(run << 4 | both)
                                      : 0;
    }
    table.groups.clear();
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
      plan.blocks.push_back({&dc, &ac, 0});
      plan.mcusPerRow = columns;
      plan.mcus = columns * rows;
      return true;
    }
    for (int k = 0; k < component->h * component->v; ++k) plan.blocks.push_back({&dc, &ac, i});
  }
  plan.mcusPerRow = (tables.width + hMax * 8 - 1) / (hMax * 8);
  plan.mcus = plan.mcusPerRow * ((tables.height + vMax * 8 - 1) / (vMax * 8));
  return plan.blocks.size() <= 10;
}

namespace jpeg_scan {
namespace {

// Reads the entropy-coded data through a 64-bit accumulator filled a byte at
// a time straight from the cursor's buffer, and decodes Huffman codes by a
// table lookup on the next bits. It keeps the account of a reader that takes
// one byte only when it needs its first bit: the state it reports (the byte
// position after the last byte begun, the bits of it not yet used) and every
// read near the end of the data (a marker, the end of what the cursor may
// read) are that reader's, so decodings stop in the same place and tell the
// same.
class ScanReader {
 public:
  ScanReader(Cursor& c, ScanState& s) : c_(c), s_(s) { start(); }

  // The state at the start of an MCU, with the cursor on its byte position.
  void store() {
    const int pending = accBits_ % 8;
    s_.bytePos = bytePos();
    s_.bitCount = pending;
    s_.bits =
        pending ? static_cast<uint32_t>(acc_ >> (accBits_ - pending)) & ((1u << pending) - 1) : 0;
  }
  // After the cursor was used by others: its buffer may have moved.
  void resume() {
    rawEnd_ = raw();
    p_ = end_ = nullptr;
  }

  bool symbol(const JpegTables::Huffman& table, uint8_t& value) {
    if (accBits_ < 16) refill();
    if (accBits_ < 16) return symbolBitByBit(table, value);
    const auto ahead = static_cast<uint32_t>(acc_ >> (accBits_ - 16)) & 0xFFFF;
    const uint16_t entry = table.lookup[ahead >> (16 - JpegTables::Huffman::kLookupBits)];
    if (entry) {
      accBits_ -= entry >> 8;
      value = static_cast<uint8_t>(entry);
      return true;
    }
    for (int length = JpegTables::Huffman::kLookupBits + 1; length <= 16; ++length) {
      const auto code = static_cast<int32_t>(ahead >> (16 - length));
      if (code <= table.maxCode[length]) {
        accBits_ -= length;
        value = valueOf(table, length, code);
        return true;
      }
    }
    accBits_ -= 16;
    return false;  // no such code
  }
  // A coefficient whose code and value bits come next and fit the lookup,
  // when it lies within the block: taken, and `k` moved past it.
  bool coefficient(const JpegTables::Huffman& table, int& k) {
    if (accBits_ < 16) refill();
    if (accBits_ < 16) return false;
    const uint8_t entry =
        table
            .coefficient[static_cast<size_t>(acc_ >> (accBits_ - JpegTables::Huffman::kLookupBits) &
                                             ((1u << JpegTables::Huffman::kLookupBits) - 1))];
    if (!entry || k + (entry >> 4) > 63) return false;
    accBits_ -= entry & 15;
    k += (entry >> 4) + 1;
    return true;
  }
  // The AC codes of one block, up to its end. While the accumulator holds
  // enough bits for any code with its value bits, they are decoded from a
  // copy of it in registers; near the end of the data, code by code through
  // the reads above, which see the marker.
  bool acCodes(const JpegTables::Huffman& table) {
    constexpr int kLongest = 16 + 10;  // a code and the value bits it may call for
    constexpr int kLookup = JpegTables::Huffman::kLookupBits;
    constexpr int kGroup = JpegTables::Huffman::kGroupBits;
    uint64_t acc = acc_, stuffed = stuffed_;
    int bits = accBits_;
    const uint8_t* p = p_;
    auto save = [&] { acc_ = acc, stuffed_ = stuffed, accBits_ = bits, p_ = p; };
    auto load = [&] { acc = acc_, stuffed = stuffed_, bits = accBits_, p = p_; };
    for (int k = 1; k < 64;) {
      if (end_ - p >= 8) topUp(acc, stuffed, bits, p);
      if (bits < kLongest) {
        save();
        refill();
        load();
        if (bits < kLongest) return acCodesOneByOne(table, k);
      }
      if (!table.groups.empty()) {
        const uint16_t group =
            table.groups[static_cast<size_t>(acc >> (bits - kGroup) & ((1u << kGroup) - 1))];
        // (a block whose last coefficient fills it has no end of block)
        if (group && k + (group >> 4 & 127) + (group >> 11) <= 64) {
          bits -= group & 15;
          k += group >> 4 & 127;
          if (group >> 11) break;  // end of block
          continue;
        }
      }
      const auto prefix = static_cast<size_t>(acc >> (bits - kLookup) & ((1u << kLookup) - 1));
      const uint8_t both = table.coefficient[prefix];
      if (both && k + (both >> 4) <= 63) {
        bits -= both & 15;
        k += (both >> 4) + 1;
        continue;
      }
      uint8_t code = 0;
      if (const uint16_t entry = table.lookup[prefix]) {
        bits -= entry >> 8;
        code = static_cast<uint8_t>(entry);
      } else {
        save();
        if (!symbol(table, code)) return false;
        load();
      }
      bool ends = false;
      if (!passCode(code, k, ends)) {
        save();
        return false;
      }
      if (ends) break;
      bits -= code & 15;
    }
    save();
    return true;
  }

  bool skipBits(int n) {
    if (accBits_ < n) refill();
    if (accBits_ >= n) {
      accBits_ -= n;
      return true;
    }
    uint32_t ignored = 0;
    return bitByBit(n, ignored);
  }
  // The next n bits (up to 16), the first of them highest.
  bool take(int n, uint32_t& value) {
    if (accBits_ < n) refill();
    if (accBits_ >= n) {
      accBits_ -= n;
      value = static_cast<uint32_t>(acc_ >> accBits_) & ((1u << n) - 1);
      return true;
    }
    return bitByBit(n, value);
  }

  // Drops the padding bits of the byte begun; true when the cursor then
  // stands on two bytes that `isMarker` accepts (and stays there).
  template <class IsMarker>
  bool atMarker(IsMarker isMarker) {
    accBits_ -= accBits_ % 8;
    store();
    if (accBits_ > 0) return false;  // data bytes where the marker should be
    c_.seek(raw());
    const uint8_t* marker = c_.peek(2);
    return marker && isMarker(marker[0], marker[1]);
  }
  // Past the restart marker the cursor stands on.
  void passMarker() {
    c_.skip(2);
    s_.bytePos = c_.pos();
    start();
  }

 private:
  // The rest of a block from coefficient k on, code by code.
  bool acCodesOneByOne(const JpegTables::Huffman& table, int k) {
    while (k < 64) {
      if (coefficient(table, k)) continue;
      uint8_t code = 0;
      bool ends = false;
      if (!symbol(table, code) || !passCode(code, k, ends)) return false;
      if (ends) return true;
      if (!skipBits(code & 15)) return false;
    }
    return true;
  }

  void start() {
    acc_ = s_.bits & ((1u << s_.bitCount) - 1);
    accBits_ = s_.bitCount;
    stuffed_ = 0;
    rawEnd_ = s_.bytePos;
    p_ = end_ = nullptr;
  }

  // Where the next byte lies, as a cursor position.
  uint64_t raw() const { return rawEnd_ - static_cast<uint64_t>(end_ - p_); }
  // The position after the last byte whose bits were begun: the bytes
  // taken and not begun lie just before where the next byte lies, each with
  // the zero stuffed after it where it is 0xFF.
  uint64_t bytePos() const {
    const int notBegun = accBits_ / 8;
    const uint64_t lanes = notBegun == 8 ? ~0ull : (1ull << (8 * notBegun)) - 1;
    return raw() - static_cast<uint64_t>(notBegun) -
           static_cast<uint64_t>(__builtin_popcountll(stuffed_ & lanes));
  }
  void push(uint8_t byte, bool stuffed) {
    acc_ = acc_ << 8 | byte;
    accBits_ += 8;
    stuffed_ = stuffed_ << 8 | (stuffed ? 1u : 0u);
  }
  // Fills the accumulator to 57 bits or more from the eight bytes at p,
  // where none of them is 0xFF (no stuffed zero, no marker); else takes
  // none. Without a branch on how many bytes it takes.
  static void topUp(uint64_t& acc, uint64_t& stuffed, int& bits, const uint8_t*& p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    const uint64_t inverted = ~word;  // a zero byte where word has 0xFF
    if ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) return;
    word = __builtin_bswap64(word);    // the first byte highest
    const int take = (63 - bits) / 8;  // 0 to 7
    acc = acc << (8 * take) | word >> (63 - 8 * take) >> 1;
    stuffed <<= 8 * take;
    bits += 8 * take;
    p += take;
  }

  // Takes bytes while two of them can be seen without reading past what the
  // cursor may read, up to a marker.
  void refill() {
    while (accBits_ <= 56) {
      if (end_ - p_ >= 8) {
        const int before = accBits_;
        topUp(acc_, stuffed_, accBits_, p_);
        if (accBits_ != before) return;
      }
      if (end_ - p_ < 2 && !moreBytes()) return;
      const uint8_t byte = *p_;
      const bool stuffed = byte == 0xFF;
      if (stuffed) {
        if (p_[1] != 0x00) return;  // a marker: the data ends here
        p_ += 2;                    // a stuffed zero
      } else {
        ++p_;
      }
      push(byte, stuffed);
    }
  }
  bool moreBytes() {
    const uint64_t at = raw();
    size_t available = 0;
    p_ = end_ = nullptr;
    rawEnd_ = at;
    if (!c_.seek(at)) return false;
    const uint8_t* bytes = c_.span(2, available);
    if (!bytes) return false;
    p_ = bytes;
    end_ = bytes + available;
    rawEnd_ = at + available;
    return true;
  }
  // One byte where fewer than two can be seen: the last before the limit
  // counts unless it is 0xFF.
  bool lastByte() {
    c_.seek(raw());
    const uint8_t* p = c_.peek(2);
    if (!p) {
      p = c_.peek(1);
      if (!p || *p == 0xFF) return false;
    } else if (p[0] == 0xFF && p[1] != 0x00) {
      return false;
    }
    const uint8_t byte = *p;
    c_.skip(byte == 0xFF ? 2 : 1);  // with its stuffed zero
    p_ = end_ = nullptr;
    rawEnd_ = c_.pos();
    push(byte, byte == 0xFF);  // a 0xFF here had its stuffed zero skipped
    return true;
  }

  bool bitByBit(int n, uint32_t& value) {
    value = 0;
    for (uint32_t b = 0; n-- > 0; value = value << 1 | b)
      if (!bit(b)) return false;
    return true;
  }
  bool bit(uint32_t& out) {
    if (accBits_ == 0) refill();
    if (accBits_ == 0 && !lastByte()) return false;
    --accBits_;
    out = static_cast<uint32_t>(acc_ >> accBits_) & 1;
    return true;
  }
  bool symbolBitByBit(const JpegTables::Huffman& table, uint8_t& value) {
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
      uint32_t b = 0;
      if (!bit(b)) return false;
      code = code << 1 | static_cast<int32_t>(b);
      if (code <= table.maxCode[length]) {
        value = valueOf(table, length, code);
        return true;
      }
    }
    return false;  // no such code
  }

  Cursor& c_;
  ScanState& s_;
  uint64_t acc_ = 0;  // the low accBits_ bits are unused data, the first of them highest
  int accBits_ = 0;
  const uint8_t* p_ = nullptr;  // the cursor's buffer, up to end_, which lies at rawEnd_
  const uint8_t* end_ = nullptr;
  uint64_t rawEnd_ = 0;
  // per byte in the accumulator, its lowest bit: set where a zero was stuffed after it
  uint64_t stuffed_ = 0;
};

// The DC values a decoding follows: the last of each component of the
// scan, and the components whose next value is coded whole (a bit each:
// the first block past a restart marker has no predictor).
struct DcValues {
  std::array<int32_t, 4>& last;
  unsigned whole = 0;
};

// A block; where `dc` is given, its DC value is decoded into it, else its
// bits are skipped.
bool decodeBlock(ScanReader& r, const ScanPlan::Block& block, DcValues* dc) {
  uint8_t size = 0;
  if (!r.symbol(*block.dc, size) || size > 11) return false;
  if (!dc) {
    if (!r.skipBits(size)) return false;
  } else {
    uint32_t bits = 0;
    if (!r.take(size, bits)) return false;
    // the difference from the last DC value: bits with a clear first bit stand for negatives
    const auto difference = static_cast<int32_t>(bits);
    const unsigned component = 1u << block.component;
    int32_t& value = dc->last[block.component];
    if (dc->whole & component) value = 0;
    dc->whole &= ~component;
    value += size && difference < (1 << (size - 1)) ? difference - (1 << size) + 1 : difference;
  }
  return r.acCodes(*block.ac);
}

}  // namespace
}  // namespace jpeg_scan

uint64_t LeastMcuBits(const ScanPlan& plan) {
  auto shortestCode = [](const JpegTables::Huffman& table) -> uint64_t {
    for (int length = 1; length <= 16; ++length)
      if (table.maxCode[length] >= 0) return static_cast<uint64_t>(length);
    return 0;  // a table without codes: nothing is decoded with it
  };
  uint64_t bits = 0;
  for (const ScanPlan::Block& block : plan.blocks)
    bits += shortestCode(*block.dc) + shortestCode(*block.ac);
  return bits;
}

bool ZerosCodeFlatBlocks(const ScanPlan& plan) {
  // (canonical codes begin at zero: the all-zero one is the first value)
  return std::all_of(plan.blocks.begin(), plan.blocks.end(), [](const ScanPlan::Block& block) {
    return block.dc->values[0] == 0 && block.ac->values[0] == 0;
  });
}

void BuildGroups(const ScanPlan& plan) {
  for (const ScanPlan::Block& block : plan.blocks)
    if (block.ac->groups.empty()) jpeg_scan::fillGroups(*block.ac);
}

namespace jpeg_scan {
namespace {

ScanEnd decode(Cursor& c, const ScanPlan& plan, ScanState& state,
               const std::function<bool(const ScanState&)>& onMcu, bool followDc) {
  if (!c.seek(state.bytePos)) return ScanEnd::Broken;
  ScanReader r(c, state);
  DcValues values{state.dc};
  DcValues* dc = followDc ? &values : nullptr;
  bool grouped = false;
  for (; state.mcu < plan.mcus; ++state.mcu) {
    if (!grouped && state.mcu >= kGroupsFromMcu) {
      BuildGroups(plan);
      grouped = true;
    }
    if (plan.restartInterval && state.mcu > 0 && state.mcu % plan.restartInterval == 0) {
      const uint8_t expected = 0xD0 + state.nextRestart;
      if (!r.atMarker([expected](uint8_t a, uint8_t b) { return a == 0xFF && b == expected; }))
        return ScanEnd::Broken;
      r.passMarker();
      state.nextRestart = (state.nextRestart + 1) & 7;
      values.whole = 0xF;  // each interval codes its first DC values whole
    }
    if (onMcu) {
      r.store();
      c.seek(state.bytePos);
      if (!onMcu(state)) return ScanEnd::Broken;
      r.resume();
    }
    for (const ScanPlan::Block& block : plan.blocks) {
      if (!decodeBlock(r, block, dc)) {
        r.store();
        return ScanEnd::Broken;
      }
    }
  }
  return r.atMarker([](uint8_t a, uint8_t b) { return a == 0xFF && b != 0x00; }) ? ScanEnd::Complete
                                                                                 : ScanEnd::Broken;
}

}  // namespace
}  // namespace jpeg_scan

ScanEnd DecodeScan(Cursor& c, const ScanPlan& plan, ScanState& state,
                   const std::function<bool(const ScanState&)>& onMcu, bool followDc) {
  const uint64_t from = state.bytePos;
  const ScanEnd end = jpeg_scan::decode(c, plan, state, onMcu, followDc);
  // the decoding takes its bytes in place, past what it asks the cursor for
  c.wentThrough(from, state.bytePos);
  return end;
}

}  // namespace mennick
