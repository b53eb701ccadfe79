// AVI in two pieces: the walk of its chunks (AviChunks.h) breaks at the
// first chunk header the first piece does not hold; the first piece ends
// past the last header that read right and at most within the one that
// did not. A gap fits where a chunk header follows past it, and is kept
// where the pieces joined walk whole to the RIFF's end. Where the first
// piece may end at several sector boundaries inside one chunk's data,
// nothing tells them apart: the last of them is taken (so the data of that
// chunk may come out wrong, never its length), and the file is never a
// checked one. A try walks the whole file again, which reads about as many
// bytes as the file has: the search gives up where its budget has fewer left.
#include "ParserList.h"
#include "AviChunks.h"
#include "GapSearch.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <map>
#include <optional>
#include <string_view>

namespace mennick {
namespace avi_gap {
namespace {

constexpr uint64_t kAviMaxGap = 64ull << 20;   // the most bytes between two pieces
constexpr uint64_t kAviMaxGapTries = 1 << 12;  // joins checked, at the most

// Whether a chunk header lies at `at`.
bool chunkHeaderAt(Source& source, uint64_t at) {
  char header[8];
  return source.read(at, header, sizeof header) == sizeof header &&
         IsRiffChunkId(std::string_view(header, 4));
}

}  // namespace
}  // namespace avi_gap

Found CarveAviAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  Cursor c(source, start, maxLength);
  const AviWalk first = WalkAvi(c);
  if (first.end || !first.brokeAt) return {};
  const uint64_t brokeAt = start + first.brokeAt;
  uint8_t riff[8];
  if (source.read(start, riff, sizeof riff) != sizeof riff) return {};
  const uint64_t riffBytes = 8 + le32(riff + 4);
  // every end up to the header that broke joins the same bytes at each
  // header: the walk of the pieces joined is the same for them all
  std::map<uint64_t, Found> walked;  // per gap length
  auto walkJoined = [&](Source& joined) {
    Cursor pieces(joined, 0, std::min(maxLength, joined.size()));
    const AviWalk walk = WalkAvi(pieces);
    return walk.end ? Found{walk.end, "AVI", false} : Found{};
  };
  auto headerFollows = [&](Source& cached, uint64_t length) {
    return avi_gap::chunkHeaderAt(cached, brokeAt + length);
  };
  auto walksWhole = [&](Source& joined, uint64_t at, uint64_t length) -> std::optional<Found> {
    if (gap.searched + riffBytes > gap.budget) return std::nullopt;
    if (at > brokeAt) return walkJoined(joined);
    const auto known = walked.find(length);
    if (known != walked.end()) return known->second;
    return walked.emplace(length, walkJoined(joined)).first->second;
  };
  const GapSearch search{start, start + first.checkedTo - 1, brokeAt + 7, avi_gap::kAviMaxGap,
                         avi_gap::kAviMaxGapTries};
  return SearchGap(source, search, headerFollows, walksWhole, gap);
}

}  // namespace mennick
