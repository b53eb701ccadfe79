/*
 * Finds where the samples of a movie's H.264 and H.265 tracks lie in the file, using each track's
 * sample tables, and walks the length-prefixed NAL units inside a sample read from a Source.
 * NalSamples goes down trak, mdia, minf and stbl with child. It takes each track's length field
 * size from the track's first sample description, then expands its size, chunk offset and
 * sample-to-chunk tables into one shared list, which it sorts and checks for overlap. WalkNals,
 * WalkNalsFrom and UnitEnd all read a length field and its header byte through unitAt;
 * StartCodeEnds scans a byte range by itself.
 */
#include "IsoMediaSamples.h"

#include "../Bytes.h"
#include "../Source.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mennick {
namespace iso_media_samples {
namespace {

using Bytes = std::span<const uint8_t>;

// 2,097,152 entries; this caps the count in each size or offset table and also the total over all
// tracks.
constexpr size_t kMaxSamples = size_t{1} << 21;  // 32 MiB of samples, at the most
// An 8-byte box header plus 78 bytes of fixed visual fields, so the avcC or hvcC child is looked
// for from offset 86 of the entry.
constexpr size_t kVisualEntry = 8 + 78;          // a visual sample entry before its children

std::string_view typeOf(const uint8_t* header) {
  return {reinterpret_cast<const char*>(header + 4), 4};
}

// The body of the first child box of `type` among those that fill `body`
// from `from` on; empty where there is none (or the boxes do not fit).
Bytes child(Bytes body, std::string_view type, size_t from = 0) {
  // A size of 1 means a 64-bit size follows the type. A size of 0 fails the size < header test, so
  // a box running to the end is not followed.
  for (size_t at = from; at + 8 <= body.size();) {
    uint64_t size = be32(body.data() + at);
    size_t header = 8;
    if (size == 1) {
      if (at + 16 > body.size()) return {};
      size = be64(body.data() + at + 8);
      header = 16;
    }
    // Written as size > body.size() - at, which cannot wrap because at + 8 <= body.size() already
    // holds.
    if (size < header || size > body.size() - at) return {};
    if (typeOf(body.data() + at) == type) return body.subspan(at + header, size - header);
    at += size;
  }
  return {};
}

// Every child box of `type` in `body`.
std::vector<Bytes> children(Bytes body, std::string_view type) {
  std::vector<Bytes> found;
  for (size_t at = 0; at + 8 <= body.size();) {
    const Bytes box = child(body, type, at);
    if (box.empty()) break;
    found.push_back(box);
    // The next search starts where the found box ends, so boxes of other types in between are
    // skipped by child.
    at = static_cast<size_t>(box.data() + box.size() - body.data());
  }
  return found;
}

// The length field size of a track's first sample description, where that
// is H.264 or H.265; 0 otherwise.
uint8_t lengthSizeOf(Bytes descriptions) {
  // The sample description body starts with 4 bytes of version and flags and 4 bytes of entry
  // count, so the first entry is at 8.
  if (descriptions.size() < 8 + kVisualEntry) return 0;
  const Bytes entry = descriptions.subspan(8);
  const uint64_t size = be32(entry.data());
  if (size < kVisualEntry || size > entry.size()) return 0;
  const std::string_view format = typeOf(entry.data());
  const Bytes inside = entry.first(size);
  uint8_t lengthSize = 0;
  if (format == "avc1" || format == "avc3") {
    const Bytes config = child(inside, "avcC", kVisualEntry);
    // The low two bits hold the length size minus one; for example config[4] = 0xFF gives 4.
    if (config.size() >= 5) lengthSize = (config[4] & 3) + 1;
  } else if (format == "hvc1" || format == "hev1") {
    const Bytes config = child(inside, "hvcC", kVisualEntry);
    if (config.size() >= 22) lengthSize = (config[21] & 3) + 1;
  }
  // A value of 3 would mean 3-byte length fields, which are not taken; 0 leaves the track out.
  return lengthSize == 3 ? 0 : lengthSize;
}

// The sizes a "stsz" or "stz2" table lists; false where it does not fit.
bool sampleSizes(Bytes table, bool compact, std::vector<uint32_t>& sizes) {
  if (table.size() < 12) return false;
  const uint64_t count = be32(table.data() + 8);
  if (count > kMaxSamples) return false;
  // A fixed size at bytes 4 to 7 of stsz means no per-sample fields follow (bits 0). stz2 keeps
  // its field width in byte 7 instead.
  const uint32_t fixed = compact ? 0 : be32(table.data() + 4);
  const unsigned bits = compact ? table[7] : fixed ? 0 : 32;
  if (compact && bits != 4 && bits != 8 && bits != 16) return false;
  // This is the field bytes rounded up; for example 3 samples of 4 bits need 2 bytes.
  if (table.size() - 12 < (count * bits + 7) / 8) return false;
  sizes.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* field = table.data() + 12 + i * bits / 8;
    // With 4-bit fields, even samples take the high nibble: i = 3 reads the low nibble of byte 12
    // + 1.
    sizes[i] = bits == 0    ? fixed
               : bits == 4  ? (i % 2 ? field[0] & 0xF : field[0] >> 4)
               : bits == 8  ? field[0]
               : bits == 16 ? be16(field)
                            : be32(field);
  }
  return true;
}

// The chunk offsets a "stco" or "co64" table lists.
bool chunkOffsets(Bytes table, bool wide, std::vector<uint64_t>& offsets) {
  if (table.size() < 8) return false;
  const uint64_t count = be32(table.data() + 4), width = wide ? 8 : 4;
  if (count > kMaxSamples || table.size() - 8 < count * width) return false;
  offsets.resize(count);
  for (uint64_t i = 0; i < count; ++i) offsets[i] = beN(table.data() + 8 + i * width, width);
  return true;
}

// A track's samples by its tables; false where they disagree.
bool trackSamples(Bytes sampleTable, uint8_t lengthSize, std::vector<NalSample>& samples) {
  std::vector<uint32_t> sizes;
  std::vector<uint64_t> offsets;
  const Bytes stsz = child(sampleTable, "stsz"), stz2 = child(sampleTable, "stz2");
  const Bytes stco = child(sampleTable, "stco"), co64 = child(sampleTable, "co64");
  const Bytes stsc = child(sampleTable, "stsc");
  if (!sampleSizes(stsz.empty() ? stz2 : stsz, stsz.empty(), sizes) ||
      !chunkOffsets(stco.empty() ? co64 : stco, stco.empty(), offsets) || stsc.size() < 8)
    return false;
  // Each sample-to-chunk entry is 12 bytes: first chunk (1-based), samples per chunk, and a
  // description index that is not used here.
  const uint64_t runs = be32(stsc.data() + 4);
  if (stsc.size() - 8 < runs * 12 || samples.size() + sizes.size() > kMaxSamples) return false;
  size_t next = 0;  // the next sample of the track
  for (uint64_t run = 0; run < runs; ++run) {
    const uint8_t* entry = stsc.data() + 8 + run * 12;
    const uint64_t first = be32(entry), perChunk = be32(entry + 4);
    // A run covers chunks up to the next run's first chunk, and the last run covers up to the
    // final chunk. For example, first 1 with next 3 covers chunks 1 and 2.
    const uint64_t last = run + 1 < runs ? be32(entry + 12) : offsets.size() + 1;
    if (first == 0 || last <= first || last > offsets.size() + 1) return false;
    for (uint64_t chunk = first; chunk < last; ++chunk) {
      uint64_t at = offsets[chunk - 1];
      for (uint64_t i = 0; i < perChunk; ++i, ++next) {
        // A table that places more samples than the size table lists fails here, and fewer fails
        // at the return.
        if (next == sizes.size()) return false;
        samples.push_back({at, sizes[next], lengthSize});
        at += sizes[next];
      }
    }
  }
  return next == sizes.size();
}

}  // namespace
}  // namespace iso_media_samples

std::vector<NalSample> NalSamples(std::span<const uint8_t> movie) {
  std::vector<NalSample> samples;
  for (const iso_media_samples::Bytes track : iso_media_samples::children(movie, "trak")) {
    const iso_media_samples::Bytes sampleTable = iso_media_samples::child(
        iso_media_samples::child(iso_media_samples::child(track, "mdia"), "minf"), "stbl");
    const uint8_t lengthSize =
        iso_media_samples::lengthSizeOf(iso_media_samples::child(sampleTable, "stsd"));
    // Tracks of other formats have length size 0 and are skipped; one failing H.264 or H.265 track
    // empties the whole result.
    if (lengthSize && !iso_media_samples::trackSamples(sampleTable, lengthSize, samples)) return {};
  }
  std::sort(samples.begin(), samples.end(),
            [](const NalSample& a, const NalSample& b) { return a.offset < b.offset; });
  // Once sorted by offset, any sample that starts before the previous one ends is an overlap and
  // rejects the movie.
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i].offset < samples[i - 1].end()) return {};
  return samples;
}

namespace iso_media_samples {
namespace {

// Reads the unit at `at` (its length field and header byte): its length,
// or 0 where it does not fit in the sample.
uint64_t unitAt(Source& source, uint64_t base, const NalSample& sample, uint64_t at) {
  // The array has room for the largest 4-byte field plus the header byte.
  std::array<uint8_t, 5> field{};
  const size_t n = sample.lengthSize + 1u;
  if (source.read(base + at, field.data(), n) != n) return 0;
  const uint64_t length = beN(field.data(), sample.lengthSize);
  // Callers ensure more than lengthSize bytes remain, so this subtraction does not wrap. Bit 0x80
  // is the header's forbidden bit in both codecs.
  const bool fits = length && length <= sample.end() - at - sample.lengthSize &&
                    !(field[sample.lengthSize] & 0x80);
  return fits ? length : 0;
}

}  // namespace
}  // namespace iso_media_samples

uint64_t WalkNalsFrom(Source& source, uint64_t base, const NalSample& sample, uint64_t from,
                      uint64_t& checked) {
  for (uint64_t at = from; at != sample.end();) {
    // There is no room for a length field and a header byte.
    if (sample.end() - at <= sample.lengthSize) return at;
    const uint64_t length = iso_media_samples::unitAt(source, base, sample, at);
    if (!length) return at;
    // For example, a sample at 100 of size 20 with 4-byte fields and a first length of 16 gives
    // checked 105, then at 120 ends the walk.
    checked = at + sample.lengthSize + 1;
    at += sample.lengthSize + length;
  }
  return kNalsAddUp;
}

uint64_t WalkNals(Source& source, uint64_t base, const NalSample& sample, uint64_t& checked) {
  return WalkNalsFrom(source, base, sample, sample.offset, checked);
}

uint64_t UnitEnd(Source& source, uint64_t base, const NalSample& sample, uint64_t checked) {
  // checked - 1 - lengthSize goes back to the length field. Tracing checked 105 from that example
  // gives 104 + 16 = 120; a unit that does not fit gives checked - 1.
  return checked - 1 +
         iso_media_samples::unitAt(source, base, sample, checked - 1 - sample.lengthSize);
}

std::vector<uint64_t> StartCodeEnds(Source& source, uint64_t base, uint64_t from, uint64_t to) {
  std::vector<uint64_t> ends;
  std::array<uint8_t, 4096> bytes{};
  // This is carried across reads, so a code split over two 4096-byte reads is still found.
  unsigned zeros = 0;  // the zero bytes just before
  for (uint64_t at = from; at < to;) {
    const size_t n =
        source.read(base + at, bytes.data(), std::min<uint64_t>(bytes.size(), to - at));
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      // A byte of 0, 1 or 2 after at least two zeros ends a code. A run 00 00 00 00 reports its
      // third and fourth bytes. Offsets are relative to base.
      if (zeros >= 2 && bytes[i] <= 2) ends.push_back(at + i);
      zeros = bytes[i] ? 0 : zeros + 1;
    }
    at += n;
  }
  return ends;
}

}  // namespace mennick
