// The Huffman-coded data of a baseline JPEG scan, decoded far enough to
// check it: every code must be in its table, no block may hold more than 64
// coefficients, restart markers must come in order after their interval,
// and the scan must end after exactly the frame's count of MCUs. Pixels are
// not reconstructed. A scan that breaks off tells where: a JPEG fragmented
// around other data breaks where its first piece ends.
#pragma once

#include "../Cursor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace mennick {

struct JpegTables {
  struct Huffman {
    bool defined = false;
    std::array<int32_t, 18> maxCode{};  // per code length 1-16; -1: no code of that length
    std::array<int32_t, 17> valueIndex{};
    std::array<int32_t, 17> minCode{};
    std::array<uint8_t, 256> values{};
    // By the next kLookupBits bits of the data: the length of the code they
    // begin with in bits 8-11 and its value in bits 0-7; 0 when that code is
    // longer (or there is none).
    static constexpr int kLookupBits = 9;
    std::array<uint16_t, 1 << kLookupBits> lookup{};
    // For AC codes: where the next kLookupBits bits hold a coefficient's
    // code and all its value bits (1 to 10 of them), the bits of both in
    // bits 0-3 and the run of zeros before it in bits 4-7; else 0.
    std::array<uint8_t, 1 << kLookupBits> coefficient{};
    // For AC tables: by the next kGroupBits bits, the run of whole
    // coefficients (codes with their value bits) they hold, up to and with
    // an end of block: the bits in bits 0-3, the positions they advance in
    // bits 4-10, bit 11 set where the block ends; 0 when not even one.
    // Empty until a scan has decoded some hundred MCUs with the table: a
    // small picture decodes in less time than the building takes.
    static constexpr int kGroupBits = 12;
    mutable std::vector<uint16_t> groups;
  };
  struct Component {
    uint8_t id = 0, h = 1, v = 1;
  };
  std::array<Huffman, 4> dc, ac;
  std::vector<Component> components;
  uint32_t width = 0, height = 0;
  bool baseline = false;  // a sequential Huffman frame (SOF0, SOF1)
  uint32_t restartInterval = 0;

  bool defineHuffman(const uint8_t* p, size_t n);
  bool defineFrame(const uint8_t* p, size_t n, bool sequentialHuffman);
};

// What one scan decodes: the blocks of one MCU, in order, and the MCU count.
struct ScanPlan {
  struct Block {
    const JpegTables::Huffman* dc;
    const JpegTables::Huffman* ac;
    uint8_t component;  // its place in the scan's list of components
  };
  std::vector<Block> blocks;
  uint64_t mcus = 0;
  uint64_t mcusPerRow = 0;  // across the picture
  uint32_t restartInterval = 0;
};
// False when the scan is not one this decoder checks (progressive, lossless,
// arithmetic coding, tables missing).
bool PlanScan(const JpegTables& tables, const uint8_t* sos, size_t n, ScanPlan& plan);
// The fewest bits an MCU of the plan takes: per block, its table's shortest
// DC code and shortest AC code (every block holds at least one AC code).
uint64_t LeastMcuBits(const ScanPlan& plan);
// Whether bits of zeros decode as flat blocks (a DC value unchanged and an
// end of block): the shortest code of each of the plan's tables, which is
// all zeros, stands for them. Such a picture codes a flat stretch as bytes
// of zeros.
bool ZerosCodeFlatBlocks(const ScanPlan& plan);

// Builds the groups of the plan's AC tables (see Huffman::groups) where
// they have none yet, as a long scan's decoding does: before decodings on
// several threads share the tables.
void BuildGroups(const ScanPlan& plan);

// Where a decoding stands at the start of an MCU; positions are the cursor's.
struct ScanState {
  uint64_t bytePos = 0;  // the next byte to read
  uint32_t bits = 0;     // bits read from earlier bytes and not yet used
  int bitCount = 0;
  uint64_t mcu = 0;
  uint8_t nextRestart = 0;
  // Where a decoding follows the DC values: per component of the scan, the
  // DC value of its last block decoded.
  std::array<int32_t, 4> dc{};
};

enum class ScanEnd { Complete, Broken };

// Decodes from `state` (the cursor is moved to state.bytePos) to the end of
// the scan; Complete leaves the cursor on the marker after it. onMcu, when
// given, sees the state at the start of every MCU and may end the decoding
// there as Broken by returning false. On Broken, `state` is where the data
// stopped making sense. An unreadable sector among the bytes it decoded is
// noted as met on the cursor's source (see Source::noteUnreadableMet).
// With `followDc`, the DC values are decoded into state.dc as it goes (a
// plain check skips their bits).
ScanEnd DecodeScan(Cursor& c, const ScanPlan& plan, ScanState& state,
                   const std::function<bool(const ScanState&)>& onMcu = nullptr,
                   bool followDc = false);

}  // namespace mennick
