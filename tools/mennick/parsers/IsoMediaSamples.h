// The samples of a movie's H.264 and H.265 tracks, where its sample tables
// place them in the file, and how each one's NAL units are walked: every
// unit begins with a big-endian length field of the size the track's
// decoder configuration ("avcC", "hvcC") gives, and the units of a sample
// fill it exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mennick {

class Source;

struct NalSample {
  uint64_t offset = 0;  // from the file's start
  uint32_t size = 0;
  uint8_t lengthSize = 4;  // the bytes of each unit's length field
  uint64_t end() const { return offset + size; }
};

// The samples of every H.264 and H.265 track of the movie box whose body
// (past its header) is `movie`, in file order; empty where there is no such
// track or the tables of one disagree with each other (or list too many
// samples to hold).
std::vector<NalSample> NalSamples(std::span<const uint8_t> movie);

// Where the walk of a sample's units, read at `base` plus its offset, came
// to no unit that fits (the offset of that unit's length field, from the
// file's start); kNalsAddUp where the units fill the sample exactly.
// `checked` is moved past each length field, and the unit header byte after
// it, that read right. A unit fits where its length is not 0, it ends
// within the sample, and its header's forbidden bit is clear.
constexpr uint64_t kNalsAddUp = UINT64_MAX;
// The walk may begin at a unit's length field past the sample's first.
uint64_t WalkNals(Source& source, uint64_t base, const NalSample& sample, uint64_t& checked);
uint64_t WalkNalsFrom(Source& source, uint64_t base, const NalSample& sample, uint64_t from,
                      uint64_t& checked);

// Where the payload of the unit ends whose length field and header byte
// end at `checked` (as WalkNals leaves it), read at `base` plus the offsets.
uint64_t UnitEnd(Source& source, uint64_t base, const NalSample& sample, uint64_t checked);

// Where a unit's payload breaks the rule that keeps a start code out of it
// (00 00 00, 00 00 01 or 00 00 02): the offsets of each such code's last
// byte from `from` up to `to`, read at `base` plus the offsets.
std::vector<uint64_t> StartCodeEnds(Source& source, uint64_t base, uint64_t from, uint64_t to);

}  // namespace mennick
