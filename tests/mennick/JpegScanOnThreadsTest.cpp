// The check of a whole scan on several threads, with segments small enough
// that each of these pictures is cut into several: it must take and refuse
// what the decoding on one thread does, and leave the cursor where it does,
// however the data is damaged and whatever count of MCUs the frame gives.
// The test runs in the plain test program and again under ThreadSanitizer,
// which is some twenty times slower: there it takes the first ten damaged
// rounds only (each kind of damage twice), since the races it looks for show
// on any picture cut into segments, and the plain run compares every case.
#include "JpegPictures.h"
#include "MemoryDevice.h"
#include "Source.h"
#include "parsers/JpegScan.h"
#include "parsers/JpegScanOnThreads.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace mennick_test;
using mennick::Cursor;
using mennick::ScanEnd;
using mennick::ScanPlan;
using mennick::ScanState;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kDamagedRounds = 10;
#else
constexpr int kDamagedRounds = 100;
#endif

}  // namespace

TEST(MennickJpegScan, TheCheckOnThreadsAgreesWithTheOneThread) {
  for (const Picture& p : pictures()) {
    if (p.plan.restartInterval) continue;  // always decoded on one thread
    auto agree = [&](const std::string& what, const std::string& bytes, uint64_t limit,
                     const ScanPlan& plan) {
      MemoryDevice device(bytes);
      mennick::Source source(device, 1 << 16);
      Cursor one(source, 0, limit);
      ScanState start;
      start.bytePos = p.scanFrom;
      const ScanEnd alone = mennick::DecodeScan(one, plan, start);
      for (unsigned threads : {2u, 3u, 8u}) {
        Cursor many(source, 0, limit);
        uint64_t reached = 0;
        const ScanEnd shared =
            mennick::CheckWholeScan(many, plan, p.scanFrom, reached, {threads, 64});
        EXPECT_EQ(shared, alone) << what << ", " << threads << " threads";
        if (shared == ScanEnd::Complete && alone == ScanEnd::Complete) {
          EXPECT_EQ(many.pos(), one.pos()) << what << ", " << threads << " threads";
        } else if (shared == ScanEnd::Broken && alone == ScanEnd::Broken) {
          EXPECT_EQ(reached, start.bytePos)
              << what << ", " << threads << " threads: where the data stopped making sense";
        }
      }
    };
    agree(p.name + ", whole", p.bytes, p.bytes.size(), p.plan);
    for (const int64_t change : {int64_t{-1}, int64_t{1}, -static_cast<int64_t>(p.plan.mcus / 2)}) {
      ScanPlan other = p.plan;
      other.mcus = static_cast<uint64_t>(static_cast<int64_t>(p.plan.mcus) + change);
      agree(p.name + ", a frame of " + std::to_string(other.mcus) + " MCUs", p.bytes,
            p.bytes.size(), other);
    }
    const uint64_t middle = (p.scanFrom + p.bytes.size()) / 2;
    agree(p.name + ", read up to the middle of the scan", p.bytes, middle, p.plan);
    std::mt19937 random(12);
    for (int round = 0; round < kDamagedRounds; ++round)
      agree(p.name + ", damaged, round " + std::to_string(round), damaged(p, round % 5, random),
            p.bytes.size(), p.plan);
  }
}
