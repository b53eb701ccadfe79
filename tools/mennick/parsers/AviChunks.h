// The chunks of an AVI, walked down through its lists: the RIFF of form
// "AVI " and the "AVIX" RIFFs that go on after it. Its header list comes
// first, its main header first in it, a stream's header first in each
// stream list; the chunks of the movie list are the streams' data (two
// hexadecimal digits and two letters: "00dc", "01wb"), their index chunks
// ("ix00"), padding or "rec " lists; the old index holds 16-byte entries
// named like the chunks they place. Each list is filled exactly by its
// chunks, and a chunk whose bytes nothing checks (a frame, a sound's data)
// holds at most 32 MiB. The data is not checked, so a file so walked is no
// checked one; but its length is what the chain of chunk headers proves.
// A list other than the movie list holds at most 256 chunks, and at most 64
// "AVIX" RIFFs follow the first (of 1 GiB each at most, they reach the
// largest size an AVI may have); a movie list's walk that comes to a chunk
// an earlier walk read right ends as that one did (WalkedChains.h), so a
// disk of heads that each lead into one long chain stays linear to scan.
#pragma once

#include <cstdint>
#include <string_view>

namespace mennick {

class Cursor;

// Whether `id` (four bytes) names a RIFF chunk: printable letters.
bool IsRiffChunkId(std::string_view id);

struct AviWalk {
  uint64_t end = 0;  // past the last RIFF walked whole (0: the first broke)
  // Where the first RIFF's walk broke, from the file's start: the chunk
  // header that did not read right, and the end of the last one before it
  // that did (the bytes between are a chunk's data).
  uint64_t brokeAt = 0, checkedTo = 0;
  // Its header list read right and its movie list began before the break.
  bool movieBegun = false;
};

// Walks the AVI that starts at the cursor's start.
AviWalk WalkAvi(Cursor& c);

}  // namespace mennick
