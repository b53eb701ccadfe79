// The check of a baseline JPEG scan reads its bytes in bulk and decodes
// Huffman codes by table lookup. It must take and refuse exactly what a plain
// decoder taking one bit at a time takes and refuses, stop at the same byte,
// report the same state at every MCU and note the source's end alike: where
// it stops is where a picture ends, or where a split one broke off. Both run
// here on pictures of every baseline layout, whole, resumed from inside the
// scan, and damaged.
#include "JpegPictures.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"
#include "Source.h"
#include "parsers/JpegScan.h"
#include "parsers/ParserList.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

using namespace mennick_test;
using mennick::Cursor;
using mennick::JpegTables;
using mennick::ScanEnd;
using mennick::ScanPlan;
using mennick::ScanState;

namespace {

// The plain decoder: one byte taken when its first bit is needed, codes
// looked up one bit longer at a time.
class BitAtATime {
 public:
  BitAtATime(Cursor& c, ScanState& s, const Picture& p) : c_(c), s_(s), p_(p) {}

  // The next byte of the data: a 0xFF with a zero after it counts (both
  // are taken); any other 0xFF, or the end of what may be read, ends it.
  bool nextByte(uint8_t& out) {
    const uint8_t* pair = c_.peek(2);
    const uint8_t* one = pair ? pair : c_.peek(1);
    if (!one) return false;
    if (one[0] != 0xFF) {
      out = one[0];
      return c_.skip(1);
    }
    if (!pair || pair[1] != 0x00) return false;
    out = 0xFF;
    return c_.skip(2);
  }
  bool bit(uint32_t& out) {
    if (s_.bitCount == 0) {
      uint8_t byte = 0;
      if (!nextByte(byte)) return false;
      s_.bits = byte;
      s_.bitCount = 8;
      s_.bytePos = c_.pos();
    }
    out = (s_.bits >> --s_.bitCount) & 1;
    return true;
  }
  bool skip(int n) {
    for (uint32_t b = 0; n-- > 0;)
      if (!bit(b)) return false;
    return true;
  }
  bool symbol(const Codes& codes, uint8_t& value) {
    uint32_t code = 0, b = 0;
    for (int length = 1; length <= 16; ++length) {
      if (!bit(b)) return false;
      code = code << 1 | b;
      if (const auto found = codes.find({length, code}); found != codes.end()) {
        value = found->second;
        return true;
      }
    }
    return false;
  }
  // Coefficients 1 to 63 as runs of zeros and values; at most 10 bits a value.
  bool block(const ScanPlan::Block& b) {
    uint8_t dcBits = 0;
    if (!symbol(codesOf(0, b.dc), dcBits) || dcBits > 11 || !skip(dcBits)) return false;
    int coefficients = 1;
    while (coefficients < 64) {
      uint8_t runAndBits = 0;
      if (!symbol(codesOf(1, b.ac), runAndBits)) return false;
      const int zeros = runAndBits >> 4, valueBits = runAndBits & 15;
      if (runAndBits == 0xF0) {
        coefficients += 16;
        continue;
      }
      if (valueBits == 0) return true;  // the rest are zeros
      if (coefficients + zeros > 63 || valueBits > 10 || !skip(valueBits)) return false;
      coefficients += zeros + 1;
    }
    return true;
  }
  bool marker(bool (*accepts)(uint8_t, uint8_t, uint8_t)) {
    s_.bitCount = 0;
    const uint8_t* m = c_.peek(2);
    return m && accepts(m[0], m[1], s_.nextRestart);
  }

 private:
  const Codes& codesOf(int kind, const JpegTables::Huffman* table) const {
    const JpegTables::Huffman* first = kind == 0 ? p_.tables.dc.data() : p_.tables.ac.data();
    return p_.codes[static_cast<size_t>(kind)][static_cast<size_t>(table - first)];
  }

  Cursor& c_;
  ScanState& s_;
  const Picture& p_;
};

ScanEnd decodeBitAtATime(Cursor& c, const Picture& p, ScanState& s,
                         const std::function<bool(const ScanState&)>& onMcu) {
  if (!c.seek(s.bytePos)) return ScanEnd::Broken;
  BitAtATime r(c, s, p);
  const ScanPlan& plan = p.plan;
  for (; s.mcu < plan.mcus; ++s.mcu) {
    if (plan.restartInterval && s.mcu > 0 && s.mcu % plan.restartInterval == 0) {
      if (!r.marker([](uint8_t a, uint8_t b, uint8_t n) { return a == 0xFF && b == 0xD0 + n; }))
        return ScanEnd::Broken;
      c.skip(2);
      s.bytePos = c.pos();
      s.nextRestart = (s.nextRestart + 1) & 7;
    }
    if (!onMcu(s)) return ScanEnd::Broken;
    for (const ScanPlan::Block& b : plan.blocks)
      if (!r.block(b)) return ScanEnd::Broken;
  }
  return r.marker([](uint8_t a, uint8_t b, uint8_t) { return a == 0xFF && b != 0x00; })
             ? ScanEnd::Complete
             : ScanEnd::Broken;
}

// What a decoding shows: the states at the MCUs it began, with where the
// cursor stood then, how it ended and where, and whether it noted the
// source's end.
using Seen = std::tuple<uint64_t, int, uint32_t, uint64_t, uint8_t, uint64_t>;
struct Decoding {
  std::vector<Seen> mcus;
  ScanEnd end = ScanEnd::Broken;
  Seen last;
  uint64_t cursorAtEnd = 0;
  bool ranOut = false;
  bool operator==(const Decoding&) const = default;
};

Seen seen(const ScanState& s, uint64_t cursor) {
  const uint32_t pending = s.bits & ((1u << s.bitCount) - 1);
  return {s.bytePos, s.bitCount, pending, s.mcu, s.nextRestart, cursor};
}

enum class Decoder { Fast, BitAtATime };

// Decodes `bytes` (the picture, whole or damaged) from `from`, the cursor
// reading at most `limit` bytes of it.
Decoding decode(Decoder which, const std::string& bytes, const Picture& p, ScanState from,
                uint64_t limit) {
  MemoryDevice device(bytes);
  mennick::Source source(device, 1 << 16);
  Cursor c(source, 0, limit);
  Decoding d;
  auto onMcu = [&](const ScanState& s) {
    d.mcus.push_back(seen(s, c.pos()));
    return true;
  };
  d.end = which == Decoder::Fast ? mennick::DecodeScan(c, p.plan, from, onMcu)
                                 : decodeBitAtATime(c, p, from, onMcu);
  d.last = seen(from, 0);
  d.cursorAtEnd = d.end == ScanEnd::Complete ? c.pos() : 0;
  d.ranOut = source.takeRanOut();
  return d;
}

void expectAgreement(const std::string& what, const Picture& p, const std::string& bytes,
                     const ScanState& from, uint64_t limit) {
  const Decoding fast = decode(Decoder::Fast, bytes, p, from, limit);
  const Decoding plain = decode(Decoder::BitAtATime, bytes, p, from, limit);
  EXPECT_TRUE(fast == plain) << what << ": fast decoding ended "
                             << (fast.end == ScanEnd::Complete ? "complete" : "broken") << " at "
                             << std::get<0>(fast.last) << " after " << fast.mcus.size()
                             << " MCUs, the plain one "
                             << (plain.end == ScanEnd::Complete ? "complete" : "broken") << " at "
                             << std::get<0>(plain.last) << " after " << plain.mcus.size();
}

ScanState stateOf(const Seen& s) {
  const auto [bytePos, bitCount, pending, mcu, nextRestart, cursor] = s;
  return {bytePos, pending, bitCount, mcu, nextRestart};
}

}  // namespace

TEST(MennickJpegScan, EveryBaselineLayoutWalksToItsEnd) {
  for (const Picture& p : pictures()) {
    const std::string after = RandomBytes(4096, 5);
    std::string progressive = p.bytes;
    progressive[p.frameAt + 1] =
        '\xC2';  // the same data under a frame that is walked marker to marker
    for (const std::string& bytes : {p.bytes, progressive}) {
      MemoryDevice device(bytes + after);
      mennick::Source source(device, 1 << 16);
      EXPECT_EQ(mennick::ParseJpeg(source, 0, device.size()).length, bytes.size()) << p.name;
    }
  }
}

TEST(MennickJpegScan, TheFastDecodingAgreesWithTheBitByBitOne) {
  for (const Picture& p : pictures()) {
    ScanState start;
    start.bytePos = p.scanFrom;
    const uint64_t size = p.bytes.size();
    expectAgreement(p.name + ", whole", p, p.bytes, start, size);

    // read up to a limit inside the scan, and on a source that ends there
    for (uint64_t cut : {p.scanFrom + 1, (p.scanFrom + size) / 2, size - 3, size - 2, size - 1}) {
      const std::string where = " at " + std::to_string(cut);
      expectAgreement(p.name + ", read up to a limit" + where, p, p.bytes, start, cut);
      expectAgreement(p.name + ", the source cut" + where, p, p.bytes.substr(0, cut), start, cut);
    }

    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round)
      expectAgreement(p.name + ", damaged, round " + std::to_string(round), p,
                      damaged(p, round % 5, random), start, size);
    if (const size_t restart = p.bytes.find("\xFF\xD0", p.scanFrom); restart != std::string::npos) {
      std::string swapped = p.bytes;
      swapped[restart + 1] = '\xD1';
      expectAgreement(p.name + ", a restart marker out of turn", p, swapped, start, size);
    }

    // resumed from the starts of MCUs inside the scan, with the bits pending there
    const Decoding whole = decode(Decoder::BitAtATime, p.bytes, p, start, size);
    ASSERT_EQ(whole.end, ScanEnd::Complete) << p.name;
    for (size_t i = 1; i < whole.mcus.size(); i += 7) {
      const ScanState from = stateOf(whole.mcus[i]);
      const std::string name = p.name + ", resumed at MCU " + std::to_string(from.mcu);
      expectAgreement(name, p, p.bytes, from, size);
      expectAgreement(name + ", damaged", p, damaged(p, 0, random), from, size);
    }
  }
}
