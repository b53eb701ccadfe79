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
// piece after the first or before it, and joined only where the joint is
// proved; else the part of its first piece that is surely its own comes out
// cut (CarveJpegAcrossGap).
#include "ParserList.h"
#include "GapSearch.h"
#include "JpegBreaks.h"
#include "JpegJoint.h"
#include "JpegScan.h"
#include "JpegScanOnThreads.h"
#include "ScanDataEnds.h"
#include "../Bytes.h"
#include "../PassedStretch.h"
#include "../Source.h"

#include <algorithm>
#include <functional>

namespace mennick {
namespace jpeg {
namespace {

// The search for the second piece of a picture split around other data.
constexpr uint64_t kJpegMaxGap = 8ull << 20;  // the most bytes between the pieces
constexpr uint64_t kBreakReach = 8192;     // how far past the split the data may still decode
constexpr uint64_t kReadAhead = 2;         // a decoding reads at most two bytes past where it stands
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
constexpr uint64_t kSector = 512;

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

// Where a baseline scan broke off: the scan, and for each sector boundary
// of the source before the break, the state at the start of the last MCU
// that starts before it (in order).
struct Break {
  bool found = false;
  uint64_t scanFrom = 0;  // where its entropy-coded data begins, from the picture's start
  ScanPlan plan;
  JpegTables tables;  // the plan points into these
  std::vector<ScanState> before;
  ScanState at;
  // the DC value of the first component's last block in each MCU decoded
  std::vector<int32_t> luma;
  // where its data ends at the latest, from the picture's start (ScanDataEnds)
  uint64_t dataEnd = 0;
};

// The plan's tables are the walk's copy; point them at the break's own.
void retarget(Break& b, const JpegTables& from) {
  for (ScanPlan::Block& block : b.plan.blocks) {
    block.dc = &b.tables.dc[static_cast<size_t>(block.dc - from.dc.data())];
    block.ac = &b.tables.ac[static_cast<size_t>(block.ac - from.ac.data())];
  }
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
    // a plain walk needs no stop at every MCU: it decodes faster without,
    // and a long scan on several threads
    std::function<bool(const ScanState&)> keep;
    std::vector<ScanState> before;
    std::vector<int32_t> luma;
    // where the data ends at the latest: no picture's coded data holds a
    // sector of zeros or text, and a decoding that runs on through them
    // (zeros decode as the shortest codes of many tables) says nothing
    const uint64_t dataEnd =
        broken ? ScanDataEnds(source, ZerosCodeFlatBlocks(plan))
                         .firstEnd((start + scanFrom + kSector - 1) / kSector * kSector,
                                   start + maxLength) -
                     start
               : 0;
    // the next sector boundary of the source, from the picture's start
    uint64_t boundary = (start + scanFrom) / kSector * kSector + kSector - start;
    ScanState last = state;
    if (broken)
      keep = [&](const ScanState& s) {
        if (s.mcu) luma.push_back(s.dc[0]);
        if (s.bytePos > dataEnd) return false;
        if (s.bytePos > boundary) {
          before.push_back(last);
          boundary = (start + s.bytePos - 1) / kSector * kSector + kSector - start;
        }
        last = s;
        return true;
      };
    uint64_t reached = 0;
    const ScanEnd end =
        broken ? DecodeScan(c, plan, state, keep, true) : CheckWholeScan(c, plan, scanFrom, reached);
    if (end == ScanEnd::Complete) continue;
    if (!broken && scanGoesOnPastHoles(c, plan, scanFrom, reached)) continue;
    if (broken && state.mcu >= kLeastFirstPiece) {
      broken->found = true;
      broken->scanFrom = scanFrom;
      broken->tables = tables;
      broken->plan = plan;
      before.push_back(last);
      broken->before = std::move(before);
      broken->at = state;
      broken->luma = std::move(luma);
      broken->dataEnd = dataEnd;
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

// Whether the sector at `at` of the source holds nothing but zeros.
bool zeroSector(Source& source, uint64_t at) {
  uint8_t sector[kSector];
  return source.read(at, sector, kSector) == kSector &&
         std::all_of(sector, sector + kSector, [](uint8_t b) { return b == 0; });
}

// How well the picture runs on across the joint of a try that decoded to
// its end from `from` (the last MCU that starts before the joint, as the
// first piece's decoding left it; `joined` reads the pieces, up to
// `limit`): the DC values of the rows around it, decoded again, are put to
// JointFit. `trusted`: the MCUs of the first piece that are surely its own.
std::optional<double> fitAcross(Source& joined, uint64_t limit, const Break& broken,
                                ScanState from, uint64_t trusted) {
  JointRows rows;
  rows.joint = from.mcu;
  rows.trusted = std::min(trusted, from.mcu);
  rows.perRow = broken.plan.mcusPerRow;
  rows.dc.assign(broken.luma.begin(), broken.luma.begin() + static_cast<ptrdiff_t>(from.mcu));
  const uint64_t until = from.mcu + JointRowsNeeded(rows.perRow);
  Cursor c(joined, 0, limit);
  const ScanEnd end = DecodeScan(
      c, broken.plan, from,
      [&](const ScanState& s) {
        if (s.mcu > rows.joint) rows.dc.push_back(s.dc[0]);
        return s.mcu < until;
      },
      true);
  if (end == ScanEnd::Complete) rows.dc.push_back(from.dc[0]);
  return JointFit(rows);
}

}  // namespace
}  // namespace jpeg

Found ParseJpeg(Source& source, uint64_t start, uint64_t maxLength) {
  return jpeg::walkJpeg(source, start, maxLength, nullptr);
}

// A picture split in two around other data: its scan broke off past the
// end of its first piece. Each sector boundary shortly before the break is
// tried as that end, with each gap the source allows; the decoding goes on
// from the last MCU before the boundary over the bytes after the gap, and a
// join is kept when the scan then decodes to its last MCU, the whole
// picture walks to its end, and its rows run on across the joint
// (JpegJoint) better than across any joint that moves both ends alike
// (GapSearch). A second piece whose data ends (at a marker, text or zeros)
// before the rest of the scan could fit in it, even were every code the
// shortest, is ruled out undecoded. The ends the picture's data tells are
// tried first, ahead and then before the picture's start, then every end
// ahead and before it; a search that used up its budget of decoded bytes
// ends as one that found no join. Where none is found, the part of the
// first piece that is surely the picture's comes out, cut (Gap::firstPiece).
Found CarveJpegAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  jpeg::Break broken;
  if (walkJpeg(source, start, maxLength, &broken).length || !broken.found || broken.before.empty())
    return {};
  const uint64_t breakAt = start + broken.at.bytePos;
  auto mcuAt = [&](uint64_t mcu) {  // on the source, about
    const auto state =
        std::lower_bound(broken.before.begin(), broken.before.end(), mcu,
                         [](const ScanState& s, uint64_t m) { return s.mcu < m; });
    return start + (state == broken.before.end() ? broken.at.bytePos : state->bytePos);
  };
  // The first piece ends a little before the break, where the data past it
  // broke the decoding soon: not where the scan decoded on to its last MCU,
  // nor where it ran into a picture's end marker inside a sector (another
  // picture's data coded with the same tables decodes on to its end,
  // however long), nor where zeros decode as flat blocks. (A piece that
  // ends where the next begins with a marker breaks on the boundary itself.)
  const uint64_t dataEnd = start + broken.dataEnd;
  const bool zerosAreData = ZerosCodeFlatBlocks(broken.plan);
  uint8_t marker[2] = {0, 0};
  const bool atEndMarker = breakAt + jpeg::kReadAhead >= dataEnd &&
                           source.read(dataEnd, marker, 2) == 2 && marker[0] == 0xFF &&
                           marker[1] == 0xD9;
  const bool breakTells = broken.at.mcu < broken.plan.mcus &&
                          !(atEndMarker && dataEnd % kPieceStep != 0);
  const uint64_t lowest = breakAt > jpeg::kBreakReach ? breakAt - jpeg::kBreakReach : 0;
  GapSearch search{start, lowest, breakAt, jpeg::kJpegMaxGap, jpeg::kJpegMaxGapTries};
  // It is told where its data broke off at a sector boundary, where a
  // marker, text or zeros begin; where zeros are flat blocks, where they
  // begin; and about where its rows stopped being the picture's own, within
  // a row either side (another picture's data whose codes this picture's
  // tables take for long leaves the break far past; and those rows tell it
  // a row late at times: two rows before are surely the picture's). The
  // rows of a picture that codes flat blocks as zeros are not asked: zeros
  // decode as rows as flat as its own.
  std::vector<uint64_t> toldByData, toldByRows;
  if (dataEnd % kPieceStep == 0 && breakAt + jpeg::kReadAhead >= dataEnd)
    toldByData.push_back(dataEnd);
  const uint64_t zerosFrom =
      zerosAreData ? ScanDataEnds(source, false)
                         .firstEnd((start + broken.scanFrom) / kPieceStep * kPieceStep + kPieceStep,
                                   breakAt)
                   : breakAt;
  if (zerosFrom < breakAt) toldByData.push_back(zerosFrom);
  const uint64_t perRow = broken.plan.mcusPerRow;
  const uint64_t ownMcus = zerosAreData ? broken.luma.size() : OwnMcus(broken.luma, perRow);
  const bool rowsEnd = ownMcus < broken.luma.size();
  const uint64_t surelyOwn = rowsEnd ? ownMcus - std::min(ownMcus, 2 * perRow) : ownMcus;
  if (rowsEnd)
    for (uint64_t at = mcuAt(ownMcus - std::min(ownMcus, perRow)) / kPieceStep * kPieceStep,
                  to = std::min(mcuAt(ownMcus + perRow) + kPieceStep, lowest);
         at <= to; at += kPieceStep)
      if (at > start) toldByRows.push_back(at);
  search.toldEnds = toldByData;
  search.toldEnds.insert(search.toldEnds.end(), toldByRows.begin(), toldByRows.end());
  // What surely is the picture's: while its rows are its own, and up to the
  // earliest end a try gives the first piece where the break tells (else,
  // for a picture that codes flat blocks as zeros, up to where they begin);
  // never past where zeros begin.
  const uint64_t surely =
      std::min({breakTells     ? (std::max(lowest, start) / kPieceStep + 1) * kPieceStep
                : zerosAreData ? zerosFrom
                : rowsEnd      ? breakAt
                               : start,
                mcuAt(surelyOwn) / kPieceStep * kPieceStep, zerosFrom});
  gap.firstPiece = surely > start && surely <= breakAt ? surely - start : 0;
  // the run's budget for the search, and the picture's own for each way it looks
  const uint64_t runBudget = gap.budget;
  const uint64_t ownBudget = jpeg::gapSearchBudget(broken.at.bytePos - broken.scanFrom,
                                                   broken.at.mcu, broken.plan.mcus);
  JpegBreaks breaks(broken.plan);
  // the MCUs before the earliest end a try may give the first piece are its own
  const auto firstTried =
      std::lower_bound(broken.before.begin(), broken.before.end(),
                       std::max(search.lowest, start) - start,
                       [](const ScanState& s, uint64_t offset) { return s.bytePos < offset; });
  const uint64_t trusted =
      std::min(surelyOwn, firstTried == broken.before.end() ? broken.at.mcu : firstTried->mcu);
  // (where the picture codes flat stretches as zeros, a sector of zeros may
  // be its own or any other's: no joint is taken next to one)
  ScanDataEnds dataEnds(source, zerosAreData);
  const uint64_t leastMcuBits = LeastMcuBits(broken.plan);
  // Where the data of the second piece at `from` on the source ends at the
  // latest (a try decodes no further), up to `until`. What it reads counts
  // as the search's work.
  auto dataUntil = [&](uint64_t from, uint64_t until) {
    const uint64_t readBefore = dataEnds.bytesRead();
    const uint64_t end = dataEnds.firstEnd(from, until);
    gap.searched += dataEnds.bytesRead() - readBefore;
    return end;
  };
  // Whether data that ends at `end`, from `from` on, has room for the rest
  // of the scan, decoded from `state` with `firstBytes` of the first piece left.
  auto roomFor = [&](const ScanState& state, uint64_t firstBytes, uint64_t from, uint64_t end) {
    const uint64_t needed = (broken.plan.mcus - state.mcu) * leastMcuBits;
    const uint64_t inFirst = 8 * firstBytes + static_cast<uint64_t>(state.bitCount);
    return needed <= inFirst || end - from >= (needed - inFirst + 7) / 8;
  };
  // `second`: where the second piece begins on the source
  auto scanDecodes = [&](Source& joined, uint64_t at, uint64_t second) -> std::optional<Found> {
    // the last MCU that starts before the boundary, with all its bytes before it
    const auto after =
        std::upper_bound(broken.before.begin(), broken.before.end(), at - start,
                         [](uint64_t offset, const ScanState& s) { return offset < s.bytePos; });
    if (after == broken.before.begin()) return Found{};
    ScanState state = *(after - 1);
    const uint64_t from = state.bytePos;
    // bytes of the second piece lie this far from where the joined source
    // has them (modulo 2^64: back, where the piece lies before the first)
    const uint64_t shift = second - (at - start);
    // (past the end of its data the picture's end marker at the most)
    const uint64_t limit =
        std::min({gap.mostBytes, joined.size(),
                  dataUntil(second, std::min(gap.mostBytes, joined.size()) + shift) +
                      jpeg::kReadAhead - shift});
    if (!roomFor(state, at - start - from, second, limit - jpeg::kReadAhead + shift))
      return Found{};
    Cursor c(joined, 0, limit);
    if (zerosAreData &&
        (jpeg::zeroSector(source, at - kPieceStep) || jpeg::zeroSector(source, second)))
      return Found{};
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
    const Found whole = jpeg::walkJpeg(joined, 0, limit, nullptr);
    if (!whole.length) return whole;
    const std::optional<double> fit = jpeg::fitAcross(joined, limit, broken, *(after - 1), trusted);
    if (!fit) return Found{};
    gap.fitted = true;
    gap.fit = *fit;
    return whole;
  };
  // The ends the data tells first, ahead and behind, then those the rows
  // tell (a picture's own edge across its width may tell a wrong one, whose
  // tries decode far through the picture's own data), then every end ahead
  // and behind: each way has the picture's budget, from what the run's has left.
  uint64_t spent[2] = {0, 0};  // ahead, behind
  auto look = [&](bool back, const GapSearch& tried) {
    const uint64_t before = gap.searched;
    const uint64_t runLeft = runBudget > before ? runBudget - before : 0;
    gap.budget = before + std::min(runLeft, ownBudget - std::min(ownBudget, spent[back]));
    const Found found =
        back ? SearchGapBehind(source, tried, scanDecodes, gap)
             : SearchGap(
                   source, tried, [](Source&, uint64_t) { return true; },
                   [&](Source& joined, uint64_t at, uint64_t length) {
                     return scanDecodes(joined, at, at + length);
                   },
                   gap);
    spent[back] += gap.searched - before;
    return found;
  };
  auto toldOnly = [&](const std::vector<uint64_t>& ends) {
    GapSearch told = search;
    told.toldEnds = ends;
    told.toldEndsOnly = true;
    return told;
  };
  const GapSearch byData = toldOnly(toldByData), byRows = toldOnly(toldByRows);
  const std::pair<bool, const GapSearch*> looks[] = {{false, &byData}, {true, &byData},
                                                     {false, &byRows}, {true, &byRows},
                                                     {false, &search}, {true, &search}};
  const PassedStretch* passed = source.passed();
  const bool mayLieBehind = passed && passed->from() < start;
  for (const auto& [back, tried] : looks) {
    if (gap.searched >= runBudget) break;
    if (back && !mayLieBehind) continue;
    if (const Found found = look(back, *tried); found.length) return found;
  }
  return {};
}

}  // namespace mennick
