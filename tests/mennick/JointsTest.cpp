// A photograph split in two on a card of 32 KiB clusters is joined only
// where its joint is proved, in every layout a card leaves: a gap that
// holds another photograph's last clusters and zeros, its second piece
// before its first (FAT puts a file's later clusters where space was freed
// before it) with zeros, another photograph or the card's end after the
// first, and the same photograph after an unrelated photograph's head.
// Every file written that begins like a photograph is that photograph
// under its own name, or a part of it from its start named cut; and what
// comes out of a photograph that joins alone comes out the same after any
// head. The proof itself: the rows of a picture's DC values run on across
// a right joint and stand apart across a wrong one.
#include "MennickProcess.h"
#include "Samples.h"
#include "ScanRun.h"
#include "parsers/JpegJoint.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace mennick_test;

namespace joints_test {
namespace {

constexpr uint64_t kCluster = 32 * 1024;

std::string photograph(int number) {
  return ReadWholeFile(CameraPictures() + "/camera-" + std::to_string(number) + ".jpg");
}

// `bytes` and random slack up to the next cluster.
std::string clusters(const std::string& bytes, uint32_t seed) {
  return bytes + RandomBytes((kCluster - bytes.size() % kCluster) % kCluster, seed);
}

std::string zeros(uint64_t clusterCount) { return std::string(clusterCount * kCluster, '\0'); }

struct Written {
  std::string name, bytes;
};

std::vector<Written> recovered(const std::string& image) {
  const std::string out = RecoverFromImage(image);
  std::vector<Written> files;
  for (const std::string& name : WrittenNames(out))
    files.push_back({name, ReadWholeFile(out + "/" + name)});
  return files;
}

bool namedCut(const Written& file) { return file.name.find(" (cut)") != std::string::npos; }

// The files written that begin like `picture` (its first sector: the Exif
// block tells photographs of one camera apart there).
std::vector<Written> outOf(const std::vector<Written>& files, const std::string& picture) {
  std::vector<Written> out;
  for (const Written& file : files)
    if (file.bytes.compare(0, 512, picture, 0, 512) == 0) out.push_back(file);
  return out;
}

// Each of them is the picture under its own name or a part of it from its
// start named cut; how many are the picture.
size_t expectThePictureOrItsPart(const std::vector<Written>& files, const std::string& picture) {
  size_t whole = 0;
  for (const Written& file : outOf(files, picture)) {
    if (file.bytes == picture) {
      ++whole;
      EXPECT_FALSE(namedCut(file)) << file.name << " is whole";
    } else {
      EXPECT_TRUE(picture.starts_with(file.bytes))
          << file.name << " (" << file.bytes.size() << " bytes) begins like the picture ("
          << picture.size() << ") and is neither it nor a part of it";
      EXPECT_TRUE(namedCut(file)) << file.name << " is a part, not named cut";
    }
  }
  return whole;
}

}  // namespace

TEST(MennickJoints, APhotographIsJoinedOnlyWhereItsJointIsProved) {
  const std::string one = photograph(1), two = photograph(2), three = photograph(3);
  for (const std::string* other : {&two, &three})
    ASSERT_NE(one.compare(0, 512, *other, 0, 512), 0) << "photographs told apart by their first sector";
  const std::string lead = RandomBytes(4 * kCluster, 201), tail = RandomBytes(4 * kCluster, 202);
  // another photograph's last 271 KiB, as its clusters left them, and 17 KiB of zeros
  const std::string otherTail = clusters(one.substr(one.size() - 271 * 1024), 203);
  const uint64_t half = two.size() / 2 / kCluster * kCluster, late = 11 * kCluster;
  auto split = [](const std::string& picture, uint64_t at) {
    return std::pair{picture.substr(0, at), clusters(picture.substr(at), 204)};
  };
  const auto [twoHead, twoRest] = split(two, half);
  const auto [lateHead, lateRest] = split(two, late);
  const struct {
    std::string name, image;
    std::vector<const std::string*> whole;  // the photographs that come out whole
  } layouts[] = {
      {"its gap another photograph's last clusters and zeros",
       lead + lateHead + otherTail + clusters(std::string(17 * 1024, '\0'), 205) + lateRest + tail,
       {&two}},
      {"its second piece first, zeros after the first",
       lead + twoRest + RandomBytes(2 * kCluster, 206) + twoHead + zeros(4), {&two}},
      {"its second piece first, another photograph after the first",
       lead + twoRest + RandomBytes(2 * kCluster, 207) + twoHead + clusters(three, 208) + tail,
       {&two, &three}},
      {"its second piece first, the first at the card's end",
       lead + twoRest + RandomBytes(2 * kCluster, 209) + twoHead, {&two}},
      {"its second piece first, zeros around both",
       zeros(4) + twoRest + zeros(2) + twoHead + zeros(4), {&two}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<Written> files = recovered(layout.image);
    for (const std::string* picture : {&one, &two, &three}) {
      const bool whole = std::count(layout.whole.begin(), layout.whole.end(), picture) > 0;
      EXPECT_EQ(expectThePictureOrItsPart(files, *picture), whole ? 1u : 0u);
    }
  }
}

// An unrelated photograph's head (its first cluster, its rest nowhere) before
// a photograph that joins alone: the head's search for its rest, found or not,
// leaves the photograph its own, on its own in a card's stretch and with
// zeros around.
TEST(MennickJoints, APhotographThatJoinsAloneComesOutTheSameAfterAnUnrelatedHead) {
  const std::string two = photograph(2), three = photograph(3);
  const uint64_t half = two.size() / 2 / kCluster * kCluster;
  const std::string head = two.substr(0, half), rest = clusters(two.substr(half), 211);
  const struct {
    std::string name, alone;
  } layouts[] = {
      {"other data in its gap", head + RandomBytes(3 * kCluster, 212) + rest + RandomBytes(kCluster, 213)},
      {"zeros in its gap", head + zeros(3) + rest + zeros(4)},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<Written> alone = recovered(layout.alone),
                               afterHead = recovered(three.substr(0, kCluster) + layout.alone);
    EXPECT_EQ(expectThePictureOrItsPart(alone, two), 1u);
    EXPECT_EQ(expectThePictureOrItsPart(afterHead, two), 1u);
    EXPECT_EQ(expectThePictureOrItsPart(afterHead, three), 0u) << "the head's rest lies nowhere";
    std::vector<std::string> fromAlone, fromAfter;
    for (const Written& file : outOf(alone, two)) fromAlone.push_back(file.bytes);
    for (const Written& file : outOf(afterHead, two)) fromAfter.push_back(file.bytes);
    EXPECT_EQ(fromAfter, fromAlone);
  }
}

namespace {

constexpr uint64_t kPerRow = 64;

// DC values of a smooth picture: a slope down the rows and across them, and
// a little noise.
std::vector<int32_t> smoothRows(uint64_t rows, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> noise(-3, 3);
  std::vector<int32_t> dc;
  for (uint64_t i = 0; i < rows * kPerRow; ++i)
    dc.push_back(200 + static_cast<int32_t>(i / kPerRow) * 2 +
                 static_cast<int32_t>(i % kPerRow) + noise(random));
  return dc;
}

// `count` MCUs decoded from other data from `from` on: the DC values wander
// from the last one, as differences decoded from wrong bits do.
void wrongFrom(std::vector<int32_t>& dc, uint64_t from, uint64_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> step(-60, 60);
  for (uint64_t i = from; i < from + count && i < dc.size(); ++i)
    dc[i] = (i ? dc[i - 1] : 0) + step(random);
}

}  // namespace

// A right joint fits; a wrong one that leaves every later MCU off by what
// its wrong differences summed to is refused; one that leaves them right
// after a few wrong MCUs fits worse than the right one by far; a picture
// of noise tells nothing.
TEST(MennickJoints, RowsRunOnAcrossARightJointAndStandApartAcrossAWrongOne) {
  const uint64_t joint = 20 * kPerRow + 17;
  auto fit = [&](const std::vector<int32_t>& dc) {
    return mennick::JointFit({dc, joint, joint - 3 * kPerRow, kPerRow});
  };
  const std::vector<int32_t> right = smoothRows(30, 221);
  std::vector<int32_t> offset = right, fewWrong = right, noise;
  for (uint64_t i = joint; i < offset.size(); ++i) offset[i] += 40;
  wrongFrom(fewWrong, joint, 12, 222);
  std::mt19937 random(223);
  for (uint64_t i = 0; i < right.size(); ++i) noise.push_back(static_cast<int32_t>(random() % 2048));
  ASSERT_TRUE(fit(right).has_value());
  EXPECT_FALSE(fit(offset).has_value());
  ASSERT_TRUE(fit(fewWrong).has_value());
  EXPECT_GT(*fit(fewWrong), 1.5 * *fit(right) + 0.5) << "too close to tell from the right one";
  EXPECT_EQ(fit(noise), mennick::kUntoldFit);
}

// Where a decoding ran on past its picture into other data, the rows stop
// being the picture's about there: two rows before that are its own.
TEST(MennickJoints, ThePicturesOwnRowsEndAboutWhereOtherDataBegins) {
  for (const uint64_t wrongAt : {12 * kPerRow + 5, 17 * kPerRow + 40}) {
    SCOPED_TRACE(wrongAt);
    std::vector<int32_t> dc = smoothRows(30, 231);
    wrongFrom(dc, wrongAt, dc.size() - wrongAt, 232);
    const uint64_t own = mennick::OwnMcus(dc, kPerRow);
    EXPECT_LE(own, wrongAt + kPerRow);
    EXPECT_GE(own, wrongAt - kPerRow);
  }
  const std::vector<int32_t> smooth = smoothRows(30, 233);
  EXPECT_EQ(mennick::OwnMcus(smooth, kPerRow), smooth.size());
}

}  // namespace joints_test
