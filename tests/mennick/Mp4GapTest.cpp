// An H.264 movie split in two inside its media data, with other data
// between the pieces: its sample tables place every sample, and each
// sample's NAL units must fill it by their length fields; the gap after
// which the samples add up again is left out. The movies are made by
// ffmpeg, with the movie box after the media data and before it.
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace mennick_test;

namespace {

struct Packet {
  uint64_t pos = 0, size = 0;
};

struct Movie {
  std::string bytes;
  std::vector<Packet> video;  // the video samples, in file order
};

enum MovieKind { kAtEnd, kFirst, kSoundAtEnd, kSoundFirst, kH265First, kLargeFirst, kKinds };

// Two seconds of a noisy test picture (frames of one to thirty KiB) in
// H.264, alone or with a tone in AAC, with the movie box after the media
// data or before it (and one in H.265, and one of 6 MB): each made by
// ffmpeg once per test program.
const Movie& movie(MovieKind kind) {
  static Movie made[kKinds];
  Movie& movie = made[kind];
  if (!movie.bytes.empty()) return movie;
  const std::string h264 = "-c:v libx264 -preset veryfast -crf 32 -threads 1 -g 25 ";
  const std::string sound = "-f lavfi -i sine=f=440:duration=2 -c:a aac -b:a 32k ";
  const std::string first = "-movflags +faststart ";
  const std::string options[kKinds] = {
      h264,
      h264 + first,
      sound + h264,
      sound + h264 + first,
      "-c:v libx265 -preset ultrafast -crf 24 -g 25 -tag:v hvc1 "
      "-x265-params log-level=error:pools=1:frame-threads=1 " +
          first,
      "-c:v libx264 -preset ultrafast -crf 10 -threads 1 -g 25 " + first};
  const std::string path = MakeTempFolder() + "/movie.mp4";
  const std::string command =
      "ffmpeg -loglevel error -f lavfi -i testsrc=size=320x240:rate=25:duration=2 " +
      options[kind] + "-vf noise=alls=30:allf=t -fflags +bitexact -flags +bitexact " +
      "-map_metadata -1 " + path + " && ffprobe -v error -select_streams v " +
      "-show_entries packet=pos,size -of csv=p=0 " + path + " > " + path + ".packets";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  movie.bytes = ReadWholeFile(path);
  std::ifstream packets(path + ".packets");
  Packet packet;
  char comma = 0;
  while (packets >> packet.size >> comma >> packet.pos) movie.video.push_back(packet);
  return movie;
}

// The sector boundary of the file that lies last inside the video sample
// at `index`: a split there ends the first piece in its last sector.
uint64_t lastSectorOf(const Movie& movie, size_t index) {
  const Packet& packet = movie.video.at(index);
  return (packet.pos + packet.size - 1) / 512 * 512;
}

// A sector boundary halfway through a video sample.
uint64_t insideSample(const Packet& sample) { return (sample.pos + sample.size / 2) / 512 * 512; }

// That of the largest video sample of the movie's second half.
uint64_t insideTheLargestSample(const Movie& movie) {
  Packet largest;
  for (size_t i = movie.video.size() / 2; i < movie.video.size(); ++i)
    if (movie.video[i].size > largest.size) largest = movie.video[i];
  return insideSample(largest);
}

// `movie` at 64 KiB into an image, split at `split` with `between` (padded
// to a sector) after its first piece and `after` past its end.
std::string splitImage(const std::string& movie, uint64_t split, const std::string& between,
                       const std::string& after) {
  std::string image = RandomBytes(65536, 101) + movie.substr(0, split) + between;
  image += RandomBytes((512 - image.size() % 512) % 512, 102);
  return image + movie.substr(split) + after;
}

}  // namespace

TEST(MennickMp4Gap, AMovieSplitInsideItsMediaDataIsJoinedWhereItsSamplesAddUpAgain) {
  const Movie &atEnd = movie(kAtEnd), &first = movie(kFirst);
  const Movie &soundAtEnd = movie(kSoundAtEnd), &soundFirst = movie(kSoundFirst);
  const Movie &h265 = movie(kH265First), &large = movie(kLargeFirst);
  for (const Movie* made : {&atEnd, &first, &soundAtEnd, &soundFirst, &h265, &large})
    ASSERT_GT(made->video.size(), 40u);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG")),
                    png = ReadWholeFile(SamplePath("PNG"));
  const struct {
    std::string name;
    const Movie& movie;
    uint64_t split;
    std::string between, betweenFormat;  // betweenFormat "": nothing to find there
  } cases[] = {
      // random data tells the joint only where it falls in the last sector of a unit
      {"movie box at the end, random data", atEnd, lastSectorOf(atEnd, 30), RandomBytes(5000, 103),
       ""},
      {"movie box first, random data", first, lastSectorOf(first, 30), RandomBytes(70000, 104), ""},
      {"movie box at the end, a JPEG", atEnd, insideTheLargestSample(atEnd), jpeg, "JPEG"},
      {"movie box first, a PNG", first, insideTheLargestSample(first), png, "PNG"},
      {"sound, movie box at the end, a PNG", soundAtEnd, insideTheLargestSample(soundAtEnd), png,
       "PNG"},
      {"sound, movie box first, a JPEG", soundFirst, insideTheLargestSample(soundFirst), jpeg,
       "JPEG"},
      {"H.265, movie box first, a JPEG", h265, insideTheLargestSample(h265), jpeg, "JPEG"},
      // its samples past the split, all checked, hold more bytes than the
      // run's allowance for its searches: each length field is read alone
      {"large, early on the disk, a PNG", large, insideSample(large.video.at(5)), png, "PNG"},
      // in one piece: written whole, not cut at a break
      {"whole, movie box at the end", atEnd, atEnd.bytes.size(), "", ""},
      {"whole, sound, movie box first", soundFirst, soundFirst.bytes.size(), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ", split at " + std::to_string(c.split));
    const std::string image =
        splitImage(c.movie.bytes, c.split, c.between, RandomBytes(65536, 105));
    const std::string out = RecoverFromImage(image);
    std::multiset<std::string> written = WrittenFiles(out), expected = {"MP4:" + c.movie.bytes};
    if (!c.betweenFormat.empty()) expected.insert(c.betweenFormat + ":" + c.between);
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
    for (const std::string& name : WrittenNames(out))
      EXPECT_EQ(name.find(" (cut)"), std::string::npos) << name;
  }
}

// Where no gap makes every sample from the break on add up (the second
// piece is missing, or one of its samples is spoilt), nothing is joined: a
// movie whose movie box comes first is written as it lies, to the end its
// boxes give, and named cut; one whose movie box was in the missing piece
// is no movie.
TEST(MennickMp4Gap, AMovieWhoseSamplesAddUpAcrossNoGapStaysCut) {
  const Movie &atEnd = movie(kAtEnd), &first = movie(kFirst);
  const size_t index = first.video.size() * 3 / 4;
  const uint64_t split = lastSectorOf(first, index), length = first.bytes.size();
  // (the joint is told: the next sample begins where the one split ends)
  ASSERT_EQ(first.video[index].pos + first.video[index].size, first.video[index + 1].pos);
  std::string spoilt = first.bytes;
  spoilt[first.video[index + 5].pos] ^= 1;  // the top byte of a length field
  const std::string noSecond =
      RandomBytes(65536, 106) + first.bytes.substr(0, split) + RandomBytes(300000, 107);
  const std::string spoiltSecond =
      splitImage(spoilt, split, RandomBytes(5000, 108), RandomBytes(65536, 109));
  const struct {
    std::string name, image;
    std::multiset<std::string> expected;
  } cases[] = {
      {"movie box first, no second piece", noSecond, {"MP4:" + noSecond.substr(65536, length)}},
      {"movie box first, a sample of the second piece spoilt",
       spoiltSecond,
       {"MP4:" + spoiltSecond.substr(65536, length)}},
      {"movie box at the end, no second piece",
       RandomBytes(65536, 110) + atEnd.bytes.substr(0, lastSectorOf(atEnd, index)) +
           RandomBytes(300000, 111),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = RecoverFromImage(c.image);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == c.expected) << WrittenDifference(written, c.expected);
    for (const std::string& name : WrittenNames(out))
      EXPECT_NE(name.find(" (cut)"), std::string::npos) << name;
  }
}
