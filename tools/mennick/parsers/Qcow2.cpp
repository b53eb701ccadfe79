// QCOW2 (QEMU disk images): the header, then the refcount table and its
// blocks, which count the users of every cluster of the file. The image ends
// after the last cluster in use; where that cluster holds compressed data,
// the image ends with the sector that holds the compressed data's last
// byte, found from the L2 tables. Every table must lie within the clusters
// in use. The disk's contents are not checked, so the scan goes on inside.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>

namespace mennick {
namespace qcow2 {
namespace {

constexpr uint32_t kQcowMagic = 0x514649FB;
constexpr uint64_t kOffsetBits = 0x00FFFFFFFFFFFE00ull;
constexpr uint64_t kCompressed = 1ull << 62;
constexpr uint32_t kMaxL1Entries = 1u << 25, kMaxRefcountClusters = 1u << 16;

struct QcowHeader {
  unsigned clusterBits = 0, refcountBits = 16;
  uint64_t clusterSize = 0, l1At = 0, refcountTableAt = 0;
  uint32_t l1Entries = 0, refcountClusters = 0;
};

bool readQcowHeader(Cursor& c, QcowHeader& h) {
  const uint8_t* p = c.peek(104);
  if (!p || be32(p) != kQcowMagic) return false;
  const uint32_t version = be32(p + 4);
  h.clusterBits = be32(p + 20);
  h.l1Entries = be32(p + 36);
  h.l1At = be64(p + 40);
  h.refcountTableAt = be64(p + 48);
  h.refcountClusters = be32(p + 56);
  if (version == 3) {
    const uint32_t order = be32(p + 96);
    if (order > 6 || be32(p + 100) < 104) return false;
    h.refcountBits = 1u << order;
  }
  if ((version != 2 && version != 3) || h.clusterBits < 9 || h.clusterBits > 21 ||
      h.l1Entries > kMaxL1Entries || h.refcountClusters == 0 ||
      h.refcountClusters > kMaxRefcountClusters)
    return false;
  h.clusterSize = 1ull << h.clusterBits;
  return h.l1At % h.clusterSize == 0 && h.refcountTableAt % h.clusterSize == 0 && h.l1At &&
         h.refcountTableAt;
}

constexpr size_t kPiece = 64 * 1024;

// Calls f(bytes, n, done) for [at, at + length) piece by piece, `done` bytes
// into the range; false when the range cannot be read.
template <class F>
bool forEachPiece(Cursor& c, uint64_t at, uint64_t length, F&& f) {
  if (!c.seek(at)) return false;
  for (uint64_t done = 0; done < length;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length - done, kPiece));
    const uint8_t* p = c.peek(n);
    if (!p) return false;
    f(p, n, done);
    c.skip(n);
    done += n;
  }
  return true;
}

uint64_t readBe64(Cursor& c, uint64_t at) {
  const uint8_t* p = c.seek(at) ? c.peek(8) : nullptr;
  return p ? be64(p) : 0;
}

// The number of clusters up to the last one in use, by the refcounts; 0 when
// a refcount block cannot be read.
uint64_t clustersInUse(Cursor& c, const QcowHeader& h) {
  const uint64_t perBlock = h.clusterSize * 8 / h.refcountBits;
  const uint64_t entries = uint64_t{h.refcountClusters} * h.clusterSize / 8;
  const unsigned bits = h.refcountBits;
  uint64_t used = 0, blocksRead = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    if (!c.holds(h.refcountTableAt + 8 * i, 8)) return 0;
    const uint64_t block = readBe64(c, h.refcountTableAt + 8 * i) & kOffsetBits;
    if (!block) continue;
    // blocks of a sound image are distinct clusters of the file: more is a loop
    if ((blocksRead += h.clusterSize) > c.limit()) return 0;
    bool read =
        forEachPiece(c, block, h.clusterSize, [&](const uint8_t* p, size_t n, uint64_t done) {
          for (uint64_t k = 0; k < n * 8 / bits; ++k) {
            const uint64_t bit = k * bits;
            bool inUse = false;
            if (bits >= 8) {
              for (unsigned b = 0; b < bits / 8; ++b) inUse |= p[bit / 8 + b] != 0;
            } else {
              inUse = (p[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1)) != 0;
            }
            if (inUse) used = i * perBlock + done * 8 / bits + k + 1;
          }
        });
    if (!read) return 0;
  }
  return used;
}

// Walks the L1 and L2 tables: false when one lies past `end`; `compressedEnd`
// gets the end of the last sector that holds compressed data.
bool walkTables(Cursor& c, const QcowHeader& h, uint64_t end, uint64_t& compressedEnd) {
  const unsigned sizeShift = 62 - (h.clusterBits - 8);
  if (h.l1At + 8ull * h.l1Entries > end) return false;
  uint64_t tablesRead = 0;
  for (uint32_t i = 0; i < h.l1Entries; ++i) {
    const uint64_t l2 = readBe64(c, h.l1At + 8ull * i) & kOffsetBits;
    if (!l2) continue;
    if (l2 + h.clusterSize > end || (tablesRead += h.clusterSize) > end) return false;
    bool read = forEachPiece(c, l2, h.clusterSize, [&](const uint8_t* p, size_t n, uint64_t) {
      for (size_t k = 0; k + 8 <= n; k += 8) {
        const uint64_t entry = be64(p + k);
        if (!(entry & kCompressed)) continue;
        const uint64_t at = entry & ((1ull << sizeShift) - 1);
        const uint64_t sectors = (entry >> sizeShift & ((1ull << (h.clusterBits - 8)) - 1)) + 1;
        compressedEnd = std::max(compressedEnd, (at & ~uint64_t{511}) + sectors * 512);
      }
    });
    if (!read) return false;
  }
  return true;
}

}  // namespace
}  // namespace qcow2

Found ParseQcow2(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  qcow2::QcowHeader h;
  if (!readQcowHeader(c, h)) return {};
  const uint64_t clusters = clustersInUse(c, h);
  if (clusters == 0 || clusters > uint64_t{1} << (63 - h.clusterBits)) return {};
  uint64_t end = clusters << h.clusterBits, compressedEnd = 0;
  if (h.refcountTableAt + uint64_t{h.refcountClusters} * h.clusterSize > end ||
      !walkTables(c, h, end, compressedEnd) || compressedEnd > end)
    return {};
  if (compressedEnd > end - h.clusterSize) end = compressedEnd;
  return c.holds(end) ? Found{end, "QCOW2", false} : Found{};
}

}  // namespace mennick
