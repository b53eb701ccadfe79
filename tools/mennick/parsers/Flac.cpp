// FLAC: the metadata blocks, then the audio frames, which carry no length:
// each frame is walked bit by bit through its subframes (constant,
// verbatim, fixed and LPC prediction with Rice-coded residuals) to its end,
// where its CRC-16 must hold. The stream ends after the frame that
// completes the sample count of the stream information, or, when that count
// is not given, after the last frame that parses. Checked: every frame, by
// its subframes and its CRC-16. Past unreadable sectors the walk goes on at
// the first frame that holds so whose number puts it past the frames read.
#include "ParserList.h"
#include "BitReader.h"
#include "PastHoles.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace mennick {
namespace flac {
namespace {

constexpr uint32_t kMaxMetadataBlocks = 1024;
constexpr uint32_t kMaxFrameBytes = 16 * 1024 * 1024;
constexpr uint32_t kFrameGuess = 1024 * 1024;  // when the stream information gives no maximum

struct StreamInfo {
  uint32_t maxBlock = 0;  // samples
  uint32_t maxFrame = 0;
  uint32_t bitsPerSample = 0;
  uint64_t totalSamples = 0;  // 0: not known
};

uint8_t crc8(const uint8_t* p, size_t n) {
  uint8_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = static_cast<uint8_t>(crc & 0x80 ? crc << 1 ^ 0x07 : crc << 1);
  }
  return crc;
}

uint16_t crc16(const uint8_t* p, size_t n) {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(i << 8);
      for (int k = 0; k < 8; ++k) c = static_cast<uint16_t>(c & 0x8000 ? c << 1 ^ 0x8005 : c << 1);
      t[i] = c;
    }
    return t;
  }();
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>(crc << 8 ^ table[(crc >> 8) ^ p[i]]);
  return crc;
}

bool skipResidual(BitReader& r, uint32_t blockSize, uint32_t order) {
  uint32_t method = r.bits(2);
  if (method > 1) return false;
  const unsigned paramBits = method == 0 ? 4 : 5;
  const uint32_t escape = method == 0 ? 15 : 31;
  const uint32_t partitionOrder = r.bits(4);
  const uint32_t partitions = 1u << partitionOrder;
  if ((blockSize >> partitionOrder) < order || (blockSize & (partitions - 1))) return false;
  for (uint32_t p = 0; p < partitions && !r.overrun(); ++p) {
    uint32_t samples = (blockSize >> partitionOrder) - (p == 0 ? order : 0);
    uint32_t param = r.bits(paramBits);
    if (param == escape) {
      r.skip(uint64_t(r.bits(5)) * samples);
      continue;
    }
    for (uint32_t i = 0; i < samples && !r.overrun(); ++i) {
      r.unary();
      r.skip(param);
    }
  }
  return !r.overrun();
}

bool skipSubframe(BitReader& r, uint32_t blockSize, uint32_t bits) {
  if (r.bits(1)) return false;  // padding bit
  const uint32_t type = r.bits(6);
  if (r.bits(1)) bits -= std::min(bits, r.unary() + 1);  // wasted bits
  if (bits == 0) return false;
  if (type == 0) return r.skip(bits), true;
  if (type == 1) return r.skip(uint64_t(bits) * blockSize), true;
  if (type >= 8 && type <= 12) {
    uint32_t order = type - 8;
    r.skip(uint64_t(order) * bits);
    return skipResidual(r, blockSize, order);
  }
  if (type >= 32) {
    uint32_t order = type - 31;
    r.skip(uint64_t(order) * bits);
    uint32_t precision = r.bits(4) + 1;
    if (precision == 16) return false;
    r.skip(5 + uint64_t(order) * precision);
    return skipResidual(r, blockSize, order);
  }
  return false;
}

// What a frame's header tells: its block size, and where it stands in the
// stream (its frame number, or with a variable block size its first sample).
struct Frame {
  uint32_t samples = 0;
  uint64_t number = 0;
  bool variable = false;
  // Its first sample, where the frames before it hold `blockSize` each.
  uint64_t firstSample(uint32_t blockSize) const { return variable ? number : number * blockSize; }
};

// Parses the frame at the start of `frame`; its length, or 0 when it is not a
// valid frame. `header` receives what its header tells.
size_t parseFrame(const uint8_t* frame, size_t available, const StreamInfo& info, Frame& header) {
  uint32_t& samples = header.samples;
  if (available < 16 || frame[0] != 0xFF || (frame[1] & 0xFE) != 0xF8) return 0;
  const uint32_t sizeCode = frame[2] >> 4, rateCode = frame[2] & 15;
  const uint32_t channelCode = frame[3] >> 4, depthCode = (frame[3] >> 1) & 7;
  if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (frame[3] & 1))
    return 0;
  size_t at = 4;
  // the frame or sample number, coded like UTF-8
  int extra = frame[at] < 0x80    ? 0
              : frame[at] < 0xC0  ? -1
              : frame[at] < 0xE0  ? 1
              : frame[at] < 0xF0  ? 2
              : frame[at] < 0xF8  ? 3
              : frame[at] < 0xFC  ? 4
              : frame[at] < 0xFE  ? 5
              : frame[at] == 0xFE ? 6
                                  : -1;
  if (extra < 0) return 0;
  header.variable = frame[1] & 1;
  header.number = extra ? frame[at] & (0x3F >> extra) : frame[at];
  for (int i = 1; i <= extra; ++i) header.number = header.number << 6 | (frame[at + i] & 0x3F);
  at += 1 + extra;
  static const uint32_t kSizes[] = {0,   192, 576,  1152, 2304, 4608, 0,     0,
                                    256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
  samples = kSizes[sizeCode];
  if (sizeCode == 6) samples = frame[at++] + 1u;
  if (sizeCode == 7) samples = be16(frame + at) + 1u, at += 2;
  at += rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
  if (at >= available || crc8(frame, at) != frame[at]) return 0;
  ++at;
  static const uint32_t kDepths[] = {0, 8, 12, 0, 16, 20, 24, 32};
  const uint32_t bits = depthCode ? kDepths[depthCode] : info.bitsPerSample;
  const uint32_t channels = channelCode < 8 ? channelCode + 1 : 2;
  BitReader r(frame + at, available - at);
  for (uint32_t ch = 0; ch < channels; ++ch) {
    // the side channel of a stereo decorrelation carries one bit more
    bool side = (channelCode == 8 || channelCode == 10) ? ch == 1 : channelCode == 9 && ch == 0;
    if (!skipSubframe(r, samples, bits + side)) return 0;
  }
  r.alignToByte();
  size_t length = at + static_cast<size_t>(r.bytePos()) + 2;
  if (r.overrun() || length > available || crc16(frame, length) != 0) return 0;
  return length;
}

bool readMetadata(Cursor& c, StreamInfo& info) {
  for (uint32_t blocks = 0; blocks < kMaxMetadataBlocks; ++blocks) {
    const uint8_t* h = c.peek(4);
    if (!h) return false;
    const bool last = h[0] & 0x80;
    const uint32_t type = h[0] & 0x7F, length = be32(h) & 0xFFFFFF;
    if (type == 127 || (blocks == 0) != (type == 0)) return false;
    if (type == 0) {
      const uint8_t* s = c.peek(4 + 34);
      if (length != 34 || !s) return false;
      info.maxBlock = be16(s + 4 + 2);
      info.maxFrame = be32(s + 4 + 7) >> 8;
      info.bitsPerSample = ((s[4 + 12] & 1) << 4 | s[4 + 13] >> 4) + 1;
      info.totalSamples = (uint64_t(s[4 + 13] & 15) << 32) | be32(s + 4 + 14);
    }
    if (!c.skip(4 + uint64_t(length))) return false;
    if (last) return true;
  }
  return false;
}

}  // namespace
}  // namespace flac

Found ParseFlac(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* magic = c.peek(4);
  flac::StreamInfo info;
  if (!magic || std::memcmp(magic, "fLaC", 4) != 0 || !c.skip(4) || !readMetadata(c, info))
    return {};
  // Frames are parsed in a buffer of twice the largest frame, refilled only
  // when fewer than one largest frame remain in it: each byte is read about
  // once, however small the frames.
  const size_t window =
      std::min(info.maxFrame ? info.maxFrame + 16u : flac::kFrameGuess, flac::kMaxFrameBytes);
  std::vector<uint8_t> buffer(2 * window);
  size_t at = 0, have = 0;  // the frame's place in the buffer, and the bytes read into it
  const auto fill = [&] {
    if (have - at >= window || c.pos() >= c.limit()) return true;
    std::memmove(buffer.data(), buffer.data() + at, have - at);
    have -= at;
    at = 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size() - have, c.limit() - c.pos()));
    if (!c.read(buffer.data() + have, n)) return false;
    have += n;
    return true;
  };
  uint64_t samples = 0, end = c.pos(), frames = 0;
  flac::Frame last;  // the last frame read (the stream information's block size before one)
  last.samples = info.maxBlock;
  while ((!info.totalSamples || samples < info.totalSamples) && fill()) {
    flac::Frame frame;
    const size_t length = parseFrame(buffer.data() + at, std::min(have - at, window), info, frame);
    if (!length) {
      // past unreadable sectors: the first frame within a frame's length
      // whose number puts it past the frames read
      const uint64_t past = PastHole(c, end, end + std::min(have - at, window));
      if (past == Cursor::kNoHole || !c.seek(past)) break;
      at = have = 0;
      if (!fill()) break;
      const auto following = [&](size_t i) {
        return parseFrame(buffer.data() + i, std::min(have - i, window), info, frame) &&
               (!frames || frame.variable == last.variable) &&
               (frame.variable || frame.samples <= last.samples) &&
               frame.firstSample(last.samples) >= samples &&
               (!info.totalSamples ||
                frame.firstSample(last.samples) + frame.samples <= info.totalSamples);
      };
      size_t i = 0;
      while (i < std::min(have, window) && !following(i)) ++i;
      if (i == std::min(have, window)) break;
      at = i;
      end = past + i;
      samples = frame.firstSample(last.samples);
      continue;
    }
    last = frame;
    samples += frame.samples;
    ++frames;
    at += length;
    end += length;
  }
  if (info.totalSamples ? samples != info.totalSamples : frames == 0) return {};
  return {end, "FLAC", true};
}

}  // namespace mennick
