// The check of a whole baseline scan without restart markers, on several
// threads where its data is long: a photo's scan is most of the time a
// volume of photos takes to scan, and one thread decodes it at a few
// hundred megabytes a second.
//
// The scan's entropy-coded data is read into memory up to the marker that
// ends it and cut into segments. Each further thread decodes one segment
// from its first byte as though an MCU began there. Huffman-coded data
// falls into step: a decoding begun at a wrong bit soon reaches an MCU start
// at the very bit where the true decoding has one (a few hundred bytes on
// real photos), and from there both decode alike, because where an MCU
// starts is all that its decoding depends on in a scan without restart
// markers. A guess that breaks first is tried again from the byte after
// the break. The true decoding runs from the scan's start through the first
// segment and on until it meets an MCU start that the next segment's
// decoding noted; it then takes that decoding over, with its count of MCUs,
// and so on to the end. Where it meets none it decodes on by itself. So the
// check accepts and refuses exactly what DecodeScan does, whatever the
// data.
#pragma once

#include "JpegScan.h"

#include <cstdint>

namespace mennick {

struct ScanThreads {
  unsigned threads = 1;       // at most this many
  uint64_t leastSegment = 0;  // bytes of data each thread decodes at least
};
// As many threads as the machine runs at once, up to 8, and segments of 512 KiB or more.
ScanThreads MachineScanThreads();

// Decodes a whole scan whose data begins at `from` on the cursor, as
// DecodeScan does from MCU 0 without onMcu: Complete leaves the cursor on
// the marker after the scan. `reached` tells how far the decoding went (on
// Broken, where the data stopped making sense), and an unreadable sector up
// to there, and no further, is noted as met. Data that is short,
// restart-coded, or not ended by a marker within 64 MiB is decoded on this
// thread alone.
ScanEnd CheckWholeScan(Cursor& c, const ScanPlan& plan, uint64_t from, uint64_t& reached,
                       const ScanThreads& threads = MachineScanThreads());

}  // namespace mennick
