// JPEG: a marker walk from SOI to EOI. Segments are skipped by their length,
// so an Exif thumbnail inside APP1 is part of its picture, not a file of its
// own. The entropy-coded data of a baseline scan is decoded far enough to
// check it (see JpegScan; a long one on several threads, JpegScanOnThreads);
// that of other scans runs to the next marker that is neither a stuffed zero
// nor a restart marker, and holds no sector's worth of plain ASCII text
// (coded data all but never does; a web page in a progressive picture's
// gap would). Checked: the chain of segments, and the scan data, decoded or
// held to the stuffing rule byte by byte. Unreadable sectors in the coded
// data are a hole in it: the decoding goes on at the first restart marker
// past them, or the data runs to its end marker. In write mode a JPEG
// whose scan breaks off is tried as two pieces around other data, its second
// piece after the first or before it.
#include "ParserList.h"
#include "GapSearch.h"
#include "JpegBreaks.h"
#include "JpegScan.h"
#include "JpegScanOnThreads.h"
#include "ScanDataEnds.h"
#include "../Bytes.h"
#include "../Source.h"

#include <algorithm>
#include <deque>
#include <functional>

namespace mennick {
namespace jpeg {
namespace {

// The search for the second piece of a picture split around other data.
constexpr uint64_t kJpegMaxGap = 8ull << 20;  // the most bytes between the pieces
constexpr uint64_t kBreakReach = 8192;     // how far past the split the data may still decode
constexpr uint64_t kLeastFirstPiece = 16;  // MCUs decoded before a break worth carving
constexpr uint64_t kJpegMaxGapTries = 1 << 18;
// The bytes one search may decode over all its tries. Tries that land in
// the picture's own data or in another JPEG's decode far before they fail,
// and with many sectors' worth of gap lengths they would go on for hours on
// a volume whose files are split many times over (an ext2 volume's indirect
// blocks). The right join decodes the rest of the scan once, whose size the
// first piece tells (its bytes per MCU times the MCUs left); a search gets
// that many times over, so that a picture joins however far wrong tries run
// first (the joins seen use up to a third of it), with a floor for pictures
// that broke off early and a cap that keeps one search to well under a
// second. A search that finds no join spends all of it, and on a volume
// whose pictures lie in many pieces most do.
constexpr uint64_t kScansBudgeted = 16;
constexpr uint64_t kLeastBudget = 16ull << 20;
constexpr uint64_t kMostBudget = 64ull << 20;
// How far past the gap a second piece is looked through for where its data
// ends before it is decoded.
constexpr uint64_t kMostLookedThrough = 256 * 1024;

// Plain ASCII text this long in a scan's coded data is another file's.
constexpr uint64_t kForeignText = 512;

bool isFrameMarker(uint8_t m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Whether [from, to) of the source holds kForeignText bytes of plain ASCII
// text in a row.
bool holdsText(Source& source, uint64_t from, uint64_t to) {
  uint8_t piece[4096];
  uint64_t run = 0;
  for (uint64_t at = from; at < to;) {
    const size_t n =
        source.read(at, piece, static_cast<size_t>(std::min<uint64_t>(sizeof piece, to - at)));
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = piece[i];
      const bool text = (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
      run = text ? run + 1 : 0;
      if (run >= kForeignText) return true;
    }
    at += n;
  }
  return false;
}

// Moves the cursor past the entropy-coded data of one scan, onto the 0xFF of
// the marker that ends it; false where it ends first or holds text.
bool skipEntropyData(Cursor& c) {
  for (;;) {
    const uint64_t from = c.pos();
    if (!c.findByte(0xFF)) return false;
    // (text holds no 0xFF: only a long stretch without one may be text)
    if (c.pos() - from >= kForeignText &&
        holdsText(c.source(), c.origin() + from, c.origin() + c.pos()))
      return false;
    const uint8_t* p = c.peek(2);
    if (!p) return false;
    uint8_t next = p[1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      c.skip(2);
    } else if (next == 0xFF) {
      c.skip(1);  // fill byte before a marker
    } else {
      return true;
    }
  }
}

// How far past where a scan's data stopped making sense its last MCU may
// have read: unreadable sectors there broke it.
constexpr uint64_t kHoleReach = 4096;

// Counts the restart markers of a scan's data in [from, to) into `count`;
// false where the data ends (at another marker) first.
bool countRestarts(Cursor& c, uint64_t from, uint64_t to, uint64_t& count) {
  if (!c.seek(from)) return false;
  while (c.findByte(0xFF) && c.pos() < to) {
    const uint8_t* p = c.peek(2);
    if (!p) return false;
    const uint8_t marker = p[1];
    if (marker >= 0xD0 && marker <= 0xD7)
      ++count;
    else if (marker != 0x00 && marker != 0xFF)
      return false;
    c.skip(marker == 0xFF ? 1 : 2);
  }
  return true;
}

// The restart marker a scan's data goes on at past unreadable sectors that
// began in its restart interval `interval`: the first one from `past` on,
// before the interval that its number names first after `interval`;
// `state` then stands on it. False where the data ends first, or the
// interval is none of the scan's.
bool restartPast(Cursor& c, uint64_t past, const ScanPlan& plan, uint64_t interval,
                 ScanState& state) {
  if (!c.seek(past)) return false;
  while (c.findByte(0xFF)) {
    const uint8_t* p = c.peek(2);
    if (!p) return false;
    const uint8_t marker = p[1];
    if (marker == 0x00 || marker == 0xFF) {
      c.skip(marker == 0xFF ? 1 : 2);
      continue;
    }
    if (marker < 0xD0 || marker > 0xD7) return false;
    const uint8_t number = marker - 0xD0;  // the marker before interval k is number (k - 1) % 8
    uint64_t next = interval + 1;
    while ((next - 1) % 8 != number) ++next;
    if (next * plan.restartInterval >= plan.mcus) return false;
    state = {};
    state.bytePos = c.pos();
    state.mcu = next * plan.restartInterval;
    state.nextRestart = number;
    return true;
  }
  return false;
}

// A baseline scan whose data stopped making sense at `brokeAt` (from the
// picture's start) over unreadable sectors goes on past them: decoded again
// from the first restart marker after them, or else run to the marker that
// ends its data at a readable place. Leaves the cursor on the marker after
// the scan; false where no unreadable sector broke it, or nothing past them
// holds its place.
bool scanGoesOnPastHoles(Cursor& c, const ScanPlan& plan, uint64_t scanFrom, uint64_t brokeAt) {
  uint64_t hole = c.holeIn(scanFrom, brokeAt + kHoleReach);
  if (hole == Cursor::kNoHole) return false;
  uint64_t from = scanFrom, restarts = 0;  // where the data was last in step; markers before it
  for (;;) {
    const uint64_t past = c.holeEnd(hole);
    ScanState state;
    if (!plan.restartInterval || !countRestarts(c, from, hole, restarts) ||
        !restartPast(c, past, plan, restarts, state))
      return c.seek(past) && skipEntropyData(c);
    from = state.bytePos;
    restarts = state.mcu / plan.restartInterval - 1;
    if (DecodeScan(c, plan, state) == ScanEnd::Complete) return true;
    hole = c.holeIn(from, state.bytePos + kHoleReach);
    if (hole == Cursor::kNoHole) return c.seek(from) && skipEntropyData(c);
  }
}

// Where a baseline scan broke off: the scan, and the states at the starts of
// the MCUs shortly before the break.
struct Break {
  bool found = false;
  uint64_t scanFrom = 0;  // where its entropy-coded data begins, from the picture's start
  ScanPlan plan;
  JpegTables tables;  // the plan points into these
  std::deque<ScanState> before;
  ScanState at;
};

// The plan's tables are the walk's copy; point them at the break's own.
void retarget(Break& b, const JpegTables& from) {
  for (ScanPlan::Block& block : b.plan.blocks) {
    block.dc = &b.tables.dc[static_cast<size_t>(block.dc - from.dc.data())];
    block.ac = &b.tables.ac[static_cast<size_t>(block.ac - from.ac.data())];
  }
}

// Whether the MCU at `mcu`, followed by the one at `next`, is the last that
// starts before one of `joints` (on the source; the picture starts at `start`).
bool startsLastBefore(const std::vector<uint64_t>& joints, uint64_t start, const ScanState& mcu,
                      const ScanState& next) {
  return std::any_of(joints.begin(), joints.end(), [&](uint64_t joint) {
    return joint >= start + mcu.bytePos && joint < start + next.bytePos;
  });
}

Found walkJpeg(Source& source, uint64_t start, uint64_t maxLength, Break* broken) {
  Cursor c(source, start, maxLength);
  const uint8_t* head = c.peek(3);
  if (!head || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) return {};
  c.skip(2);
  JpegTables tables;
  bool sawFrame = false, sawScan = false;
  for (;;) {
    uint8_t b = 0, marker = 0;
    if (!c.u8(b) || b != 0xFF) return {};
    do {
      if (!c.u8(marker)) return {};
    } while (marker == 0xFF);
    if (marker == 0xD9) return sawScan ? Found{c.pos(), "JPEG", true} : Found{};
    if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD8)) return {};
    uint16_t length = 0;
    if (!c.be16(length) || length < 2) return {};
    const uint8_t* payload = c.peek(length - 2u);
    if (!payload) {
      c.skip(length - 2u);  // notes a segment that runs past the source's end
      return {};
    }
    if (isFrameMarker(marker)) {
      if (length < 8) return {};
      sawFrame = true;
      tables.defineFrame(payload, length - 2u, marker == 0xC0 || marker == 0xC1);
    } else if (marker == 0xC4 && !tables.defineHuffman(payload, length - 2u)) {
      return {};
    } else if (marker == 0xDD && length >= 4) {
      tables.restartInterval = be16(payload);
    }
    ScanPlan plan;
    const bool decodable = marker == 0xDA && PlanScan(tables, payload, length - 2u, plan);
    c.skip(length - 2u);
    if (marker != 0xDA) continue;
    if (!sawFrame) return {};
    sawScan = true;
    if (!decodable) {
      if (!skipEntropyData(c)) return {};
      continue;
    }
    ScanState state;
    const uint64_t scanFrom = c.pos();
    state.bytePos = scanFrom;
    std::deque<ScanState> recent, atJoints;  // atJoints: the last MCU that starts before a joint
    // a plain walk needs no stop at every MCU: it decodes faster without,
    // and a long scan on several threads
    std::function<bool(const ScanState&)> keep;
    if (broken)
      keep = [&](const ScanState& s) {
        recent.push_back(s);
        while (recent.size() > 1 && recent.front().bytePos + 2 * kBreakReach < s.bytePos) {
          if (startsLastBefore(source.joints(), start, recent[0], recent[1]))
            atJoints.push_back(recent.front());
          recent.pop_front();
        }
        return true;
      };
    uint64_t reached = 0;
    const ScanEnd end =
        broken ? DecodeScan(c, plan, state, keep) : CheckWholeScan(c, plan, scanFrom, reached);
    if (end == ScanEnd::Complete) continue;
    if (!broken && scanGoesOnPastHoles(c, plan, scanFrom, reached)) continue;
    if (broken && state.mcu >= kLeastFirstPiece) {
      broken->found = true;
      broken->scanFrom = scanFrom;
      broken->tables = tables;
      broken->plan = plan;
      recent.insert(recent.begin(), atJoints.begin(), atJoints.end());
      broken->before = std::move(recent);
      broken->at = state;
      retarget(*broken, tables);
    }
    return {};
  }
}

// The most bytes a gap search decodes, for a picture whose first piece held
// `firstBytes` of entropy-coded data for `firstMcus` of its `mcus` MCUs.
uint64_t gapSearchBudget(uint64_t firstBytes, uint64_t firstMcus, uint64_t mcus) {
  const uint64_t wholeScan = firstMcus ? firstBytes * (mcus / firstMcus + 1) : firstBytes;
  return std::clamp(kScansBudgeted * wholeScan, kLeastBudget, kMostBudget);
}

}  // namespace
}  // namespace jpeg

Found ParseJpeg(Source& source, uint64_t start, uint64_t maxLength) {
  return jpeg::walkJpeg(source, start, maxLength, nullptr);
}

// A picture split in two around other data: its scan broke off a little past
// the end of its first piece. Each sector boundary shortly before the break
// is tried as that end, with each gap the source allows; the decoding goes
// on from the last MCU before the boundary over the bytes after the gap, and
// a join is kept when the scan then decodes to its last MCU and the whole
// picture walks to its end. A second piece whose data ends (at a marker)
// before the rest of the scan could fit in it, even were every code the
// shortest, is ruled out undecoded. A search that used up its budget of
// decoded bytes ends as one that found no join. Where no second piece lies
// ahead, the same tries look for one before the picture's start.
Found CarveJpegAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  jpeg::Break broken;
  if (walkJpeg(source, start, maxLength, &broken).length || !broken.found || broken.before.empty())
    return {};
  const uint64_t breakAt = start + broken.at.bytePos;
  // a piece that ends where the next begins with a marker breaks on the boundary itself
  const GapSearch search{start, breakAt > jpeg::kBreakReach ? breakAt - jpeg::kBreakReach : 0,
                         breakAt, jpeg::kJpegMaxGap, jpeg::kJpegMaxGapTries};
  gap.budget = std::min(gap.budget, jpeg::gapSearchBudget(broken.at.bytePos - broken.scanFrom,
                                                          broken.at.mcu, broken.plan.mcus));
  JpegBreaks breaks(broken.plan);
  ScanDataEnds dataEnds(source);
  const uint64_t leastMcuBits = LeastMcuBits(broken.plan);
  // Whether the second piece at `from` on the source has room for the rest
  // of the scan, decoded from `state` with `firstBytes` of the first piece
  // left; `until`: where the decoding may read to, on the source. What it
  // reads counts as the search's work.
  auto roomFor = [&](const ScanState& state, uint64_t firstBytes, uint64_t from, uint64_t until) {
    const uint64_t needed = (broken.plan.mcus - state.mcu) * leastMcuBits;
    const uint64_t inFirst = 8 * firstBytes + static_cast<uint64_t>(state.bitCount);
    if (needed <= inFirst) return true;
    const uint64_t reach = from + std::min((needed - inFirst + 7) / 8, jpeg::kMostLookedThrough);
    const uint64_t readBefore = dataEnds.bytesRead();
    const uint64_t end = dataEnds.firstEnd(from, std::min(reach, until));
    gap.searched += dataEnds.bytesRead() - readBefore;
    return end >= reach;
  };
  // `second`: where the second piece begins on the source
  auto scanDecodes = [&](Source& joined, uint64_t at, uint64_t second) -> std::optional<Found> {
    // the last MCU that starts before the boundary, with all its bytes before it
    const auto after =
        std::upper_bound(broken.before.begin(), broken.before.end(), at - start,
                         [](uint64_t offset, const ScanState& s) { return offset < s.bytePos; });
    if (after == broken.before.begin()) return Found{};
    const uint64_t limit = std::min(gap.mostBytes, joined.size());
    Cursor c(joined, 0, limit);
    ScanState state = *(after - 1);
    const uint64_t from = state.bytePos;
    // bytes of the second piece lie this far from where the joined source
    // has them (modulo 2^64: back, where the piece lies before the first)
    const uint64_t shift = second - (at - start);
    if (!roomFor(state, at - start - from, second, limit + shift)) return Found{};
    breaks.beginTry(at - start, shift, limit + shift);
    bool spent = false;
    auto onMcu = [&](const ScanState& s) {
      if (gap.searched + (s.bytePos - from) > gap.budget) {
        spent = true;
        return false;
      }
      const uint8_t* next = s.bytePos < at - start ? nullptr : c.peek(2);
      return breaks.goesOn(s, next && next[0] == 0xFF && next[1] != 0x00);
    };
    const ScanEnd end = DecodeScan(c, broken.plan, state, onMcu);
    if (spent) return std::nullopt;
    if (end != ScanEnd::Complete) {
      breaks.broke(state);
      return Found{};
    }
    return jpeg::walkJpeg(joined, 0, limit, nullptr);
  };
  const Found ahead = SearchGap(
      source, search, [](Source&, uint64_t) { return true; },
      [&](Source& joined, uint64_t at, uint64_t length) {
        return scanDecodes(joined, at, at + length);
      },
      gap);
  if (ahead.length || gap.searched >= gap.budget) return ahead;
  return SearchGapBehind(source, search, scanDecodes, gap);
}

}  // namespace mennick
