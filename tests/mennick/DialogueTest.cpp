// Drives the real scanner through its prompts in every mode, with the
// option lines the program's windows send, and checks every line it answers.
#include "JpegPictures.h"
#include "MennickProcess.h"
#include "Samples.h"
#include "ScanRun.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mennick_test;

namespace {

const std::string kTypes = "-a " + TypesFolder() + "//";

// A 1 MiB image: random bytes with a JPEG at 64 KiB and a WAV at 512 KiB.
struct SmallImage {
  std::string folder = MakeTempFolder();
  std::string path = folder + "/my disk.img";
  std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  std::string wav = ReadWholeFile(SamplePath("WAV"));
  SmallImage() {
    std::string image = RandomBytes(1 << 20, 11);
    image.replace(65536, jpeg.size(), jpeg);
    image.replace(524288, wav.size(), wav);
    WriteFile(path, image);
  }
};

std::vector<std::string> listFormats(const std::string& mask) {
  MennickProcess scanner;
  EXPECT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-x " + mask + " -e disk " + kTypes + " -z");
  EXPECT_EQ(scanner.next(), "Dastrel,0,TypesList,Start");
  std::vector<std::string> names;
  for (std::string line = scanner.next(); line != "Dastrel,0,TypesList,End";
       line = scanner.next()) {
    if (line.rfind("Dastrel,0,FileType,", 0) != 0) {
      ADD_FAILURE() << line;
      break;
    }
    names.push_back(line.substr(19));
  }
  EXPECT_EQ(scanner.next(), "Dastrel,prompt:");  // no source prompt in list mode
  scanner.send("q");
  EXPECT_EQ(scanner.next(), "Dastrel,0,Finished");
  return names;
}

}  // namespace

// Each category lists the formats its definitions name, in name order; a
// few formats are where a user looks for them, and the formats of no
// category (archives, programs) only under all files.
TEST(MennickDialogue, ListModeNamesTheFormatsOfTheChosenCategories) {
  const std::vector<CatalogueFormat> catalogue = CatalogueFormats();
  auto ofCategory = [&](int category) {
    std::vector<std::string> names;
    for (const CatalogueFormat& format : catalogue)
      if (format.category == category) names.push_back(format.name);
    return names;
  };
  auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const struct {
    std::string mask;
    int category;
    std::string oneOfThem;
  } cases[] = {{"01000", 1, "MP3"}, {"00100", 2, "JPEG"}, {"00010", 3, "PDF"}, {"00001", 4, "MP4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    const std::vector<std::string> listed = listFormats(c.mask);
    EXPECT_EQ(listed, ofCategory(c.category));
    EXPECT_TRUE(has(listed, c.oneOfThem));
    EXPECT_FALSE(has(listed, "ZIP"));
  }
  EXPECT_TRUE(listFormats("00000").empty());
  // all files: every format of the catalogue, in name order
  std::vector<std::string> all;
  for (const CatalogueFormat& format : catalogue) all.push_back(format.name);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_TRUE(has(all, "ZIP"));
  EXPECT_EQ(listFormats("11111"), all);
}

TEST(MennickDialogue, ScanRunsReportFoundFilesAndCountBytesAcrossRuns) {
  SmallImage image;
  std::string custom = image.folder + "/HalvickTypes";
  WriteFile(custom, "");
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  // the whole-device line of a scan, resuming at 4096
  scanner.send("-v -o 4096 -l 1044480 -t 1048576 -b 512 -x 11111 -e disk  " + kTypes + " -c " +
               custom + "//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  std::vector<std::string> lines;
  std::string last;
  for (std::string line = scanner.next(); line != "Dastrel,prompt:"; line = scanner.next()) {
    ASSERT_NE(line, "<timeout>");
    if (IsProgressLine(line))
      last = line;
    else
      lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u);
  FoundLine jpeg = ParseFoundLine(lines[0]), wav = ParseFoundLine(lines[1]);
  EXPECT_EQ(jpeg.start, 65536u);
  EXPECT_EQ(jpeg.length, image.jpeg.size());
  EXPECT_EQ(jpeg.extension, "jpg");
  EXPECT_EQ(jpeg.format, "JPEG");
  EXPECT_EQ(jpeg.source, image.path);  // a source with a blank in it, whole
  EXPECT_EQ(wav.start, 524288u);
  EXPECT_EQ(wav.format, "WAV");
  // the run's last line covers its bytes; no file was cut, partial or left out
  EXPECT_EQ(last, "Dastrel,1044480,FilesCreated,2,0,0,0");

  // a second run (a free range): bytes go on from the first run's total
  scanner.send("-v -o 0 -b 512 -l 8192 -x 11111 -e disk  -t 1048576  " + kTypes);
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  auto second = scanner.until("Dastrel,prompt:");
  EXPECT_EQ(second.size(), 1u);
  std::vector<std::string> end = scanner.rest();  // end of input instead of "q"
  EXPECT_EQ(end, std::vector<std::string>{"Dastrel,1052672,Finished"});
  EXPECT_EQ(scanner.wait(), 0);
}

// A file cut short (an archive whose last member runs off the source's
// end, kept up to it) is listed as cut: its found-file line is followed by
// the cut-file line a write would give it, under the name it would be
// written as, and the run counts it cut.
TEST(MennickDialogue, AScanListsAFileCutShortAsCut) {
  const std::string folder = MakeTempFolder(), path = folder + "/cut.img";
  const std::string zip = ReadWholeFile(SamplePath("ZIP"));
  const std::string image = RandomBytes(65536, 13) + zip.substr(0, zip.size() * 9 / 10);
  WriteFile(path, image);
  const std::string size = std::to_string(image.size());
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-v -o 0 -l " + size + " -t " + size + " -b 512 -x 11111 -e disk " + kTypes);
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + path + "//");
  std::vector<std::string> lines;
  std::string last;
  for (std::string line = scanner.next(); line != "Dastrel,prompt:"; line = scanner.next()) {
    ASSERT_NE(line, "<timeout>");
    (IsProgressLine(line) ? last : lines.emplace_back()) = line;
  }
  ASSERT_EQ(lines.size(), 2u);
  const FoundLine found = ParseFoundLine(lines[0]);
  EXPECT_EQ(found.start, 65536u);
  EXPECT_EQ(found.format, "ZIP");
  EXPECT_EQ(lines[1], "Dastrel,65536,CutFile," + std::to_string(found.length) +
                          ",ZIP/File1 (cut).zip");
  EXPECT_EQ(last, "Dastrel," + size + ",FilesCreated,1,1,0,0");
  scanner.send("q");
  scanner.rest();
}

TEST(MennickDialogue, WriteModeRunsWriteEachFileIntoItsFormatFolder) {
  SmallImage image;
  std::string out = image.folder + "/out dir/";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  // two free ranges as the quick-recovery window sends them, then "q"
  for (auto [start, length] : {std::pair{0, 262144}, std::pair{262144, 786432}}) {
    scanner.send("-1 -o " + std::to_string(start) + " -b 512 -l " + std::to_string(length) +
                 " -x 11111 -e disk  -t 1048576  -a " + TypesFolder() + "// -p " + out + "//");
    ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
    scanner.send("-d " + image.path + "//");
    auto lines = scanner.until("Dastrel,prompt:");  // no found-file lines in write mode
    EXPECT_EQ(lines, std::vector<std::string>{"Dastrel,prompt:"});
  }
  scanner.send("q");
  EXPECT_EQ(scanner.rest(), std::vector<std::string>{"Dastrel,1048576,Finished"});
  EXPECT_EQ(ReadWholeFile(out + "JPEG/File1.jpg"), image.jpeg);
  EXPECT_EQ(ReadWholeFile(out + "WAV/File2.wav"), image.wav);  // numbering goes on across runs
}

// Free ranges named on one line ("-r") are scanned in turn as if each had
// come on a line of its own: the same files (one that runs off a range is
// followed into the next), the bytes counted across them, and one source
// prompt for them all.
TEST(MennickDialogue, ABlockOfRangesWritesWhatALineForEachRangeWrites) {
  SmallImage image;
  ASSERT_GT(image.jpeg.size(), 1024u) << "the JPEG must run off the first range";
  const std::vector<std::pair<uint64_t, uint64_t>> ranges = {
      {0, 66560}, {66560, 204800}, {524288, 524288}};
  const auto optionsFor = [&](const std::string& where, const std::string& out) {
    return "-1 " + where + " -b 512 -x 11111 -e disk  -t 1048576  " + kTypes + " -p " + out +
           "//";
  };
  // Sends each line and the source at its prompt; the last line of the run.
  const auto recover = [&](const std::vector<std::string>& lines) {
    MennickProcess scanner;
    EXPECT_EQ(scanner.next(), "Dastrel,prompt:");
    for (const std::string& line : lines) {
      scanner.send(line);
      EXPECT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
      scanner.send("-d " + image.path + "//");
      const std::vector<std::string> said = scanner.until("Dastrel,prompt:");
      EXPECT_EQ(std::count(said.begin(), said.end(), "Dastrel,SourceFile,prompt:"), 0);
    }
    scanner.send("q");
    const std::vector<std::string> end = scanner.rest();
    return end.empty() ? std::string() : end.back();
  };
  const std::string eachOut = image.folder + "/each", blockOut = image.folder + "/block";
  ASSERT_EQ(::mkdir(eachOut.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(blockOut.c_str(), 0755), 0);
  std::vector<std::string> eachLines;
  std::string list;
  for (const auto& [offset, length] : ranges) {
    eachLines.push_back(optionsFor(
        "-o " + std::to_string(offset) + " -l " + std::to_string(length), eachOut));
    list += (list.empty() ? "" : ",") + std::to_string(offset) + ":" + std::to_string(length);
  }
  EXPECT_EQ(recover(eachLines), "Dastrel,795648,Finished");
  EXPECT_EQ(recover({optionsFor("-r " + list, blockOut)}), "Dastrel,795648,Finished");
  EXPECT_EQ(WrittenFiles(blockOut), WrittenFiles(eachOut));
  EXPECT_EQ(ReadWholeFile(blockOut + "/JPEG/File1.jpg"), image.jpeg);
  EXPECT_EQ(ReadWholeFile(blockOut + "/WAV/File2.wav"), image.wav);
}

// A block of many small ranges is one exchange for its reader: its ranges end
// without a progress line each (a line each is a wake-up of the window for
// every range), and the block ends with one that covers them all. Only the
// reporter that speaks every half second while a run goes may add lines.
TEST(MennickDialogue, ABlockOfRangesEndsWithOneProgressLineForThemAll) {
  SmallImage image;
  const std::string out = image.folder + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  constexpr uint64_t kRanges = 64, kRangeBytes = 16384;
  std::string list;
  for (uint64_t k = 0; k < kRanges; ++k)
    list += (list.empty() ? "" : ",") + std::to_string(k * kRangeBytes) + ":" +
            std::to_string(kRangeBytes);
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -r " + list + " -b 512 -x 11111 -e disk  -t 1048576  " + kTypes + " -p " +
               out + "//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  const auto began = std::chrono::steady_clock::now();
  scanner.send("-d " + image.path + "//");
  std::vector<std::string> progress;
  for (std::string line = scanner.next(); line != "Dastrel,prompt:"; line = scanner.next()) {
    ASSERT_NE(line, "<timeout>");
    if (IsProgressLine(line)) progress.push_back(line);
  }
  const auto halfSeconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - began).count() / 500;
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), "Dastrel," + std::to_string(kRanges * kRangeBytes) +
                                 ",FilesCreated,2,0,0,0");
  EXPECT_LE(progress.size(), static_cast<size_t>(1 + halfSeconds))
      << testing::PrintToString(progress);
  scanner.send("q");
  scanner.rest();
}

TEST(MennickDialogue, OneFileModeWritesTheFileAndThenReportsIt) {
  SmallImage image;
  std::string target = image.folder + "/789012347891";
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-o 65536 -b 512 -l " + std::to_string(image.jpeg.size()) +
               " -h JPEG// -t 1048576  -x 11111 -e disk  " + kTypes + " -c " + image.folder +
               "/HalvickTypes// -w -s -p " + target + "//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  auto lines = scanner.until("Dastrel,prompt:");
  ASSERT_EQ(lines.size(), 2u);
  FoundLine found = ParseFoundLine(lines[0]);
  EXPECT_EQ(found.start, 65536u);
  EXPECT_EQ(found.format, "JPEG");
  EXPECT_EQ(ReadWholeFile(target), image.jpeg);  // written and closed before the line

  // an existing file is never replaced
  WriteFile(target + "x", "keep");
  scanner.send("-o 524288 -l 65536 -h wav// -x 11111 -e disk " + kTypes + " -u -w -s -p " + target +
               "x//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  lines = scanner.until("Dastrel,prompt:");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Dastrel,Error,", 0), 0u) << lines[0];
  EXPECT_EQ(ReadWholeFile(target + "x"), "keep");
}

// A preview clicked again and again asks one session for the same photo
// each time: every time it is written whole, however often its bytes were
// walked before.
TEST(MennickDialogue, TheSameFileAskedForAgainAndAgainIsWrittenEachTime) {
  const std::string folder = MakeTempFolder();
  const std::string photo =
      makePicture({"photo", {{2, 2}, {1, 1}, {1, 1}}, 4000, 3000, 0}, 5);
  const uint64_t at = 1 << 20;
  std::string image = RandomBytes(at, 12) + photo;
  image.resize((image.size() + 511) / 512 * 512);
  WriteFile(folder + "/card.img", image);
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  for (int click = 1; click <= 8; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    const std::string target = folder + "/" + std::to_string(click);
    scanner.send("-o " + std::to_string(at) + " -b 512 -l " + std::to_string(photo.size()) +
                 " -h JPEG// -t " + std::to_string(image.size()) + "  -x 11111 -e disk  " +
                 kTypes + " -w -s -p " + target + "//");
    ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
    scanner.send("-d " + folder + "/card.img//");
    const auto lines = scanner.until("Dastrel,prompt:");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ParseFoundLine(lines[0]).start, at) << lines[0];
    EXPECT_TRUE(ReadWholeFile(target) == photo) << "the photo is written whole";
  }
}

TEST(MennickDialogue, RefusedOptionLinesGetAnErrorAndANewPrompt) {
  const std::vector<std::string> refused = {
      "-v -k " + kTypes,
      "-v -o 1 -o 2 " + kTypes,
      "-v -x 0101 " + kTypes,
      "-v -o 12ab " + kTypes,
      "-v -o 99999999999999999999999 " + kTypes,
      "-v -e disk",                      // no format folder
      "-1 " + kTypes,                    // nowhere to write
      "-1 -v " + kTypes + " -p /tmp//",  // two runs at once
      "-v -a /tmp/no/such/folder//",
      "-v -a /tmp",  // a path without its "//"
      "-h NOSUCHFORMAT// " + kTypes + " -p /tmp/x//",
      "-v " + std::string(20000, 'x'),
      "-v -r " + kTypes,                     // no ranges
      "-v -r 0:512,x:512 " + kTypes,         // a start that is no number
      "-v -r 0:512,1024 " + kTypes,          // a range without its length
      "-v -r 0:512 -o 0 " + kTypes,          // ranges and a range of its own
      "-z -r 0:512 -e disk " + kTypes,       // ranges where no scan is asked for
      "-v -r 1:18446744073709551615 " + kTypes,  // past the largest offset
  };
  MennickProcess scanner;
  for (const std::string& line : refused) {
    SCOPED_TRACE(line.substr(0, 60));
    ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
    scanner.send(line);
    std::string answer = scanner.next();
    EXPECT_EQ(answer.rfind("Dastrel,Error,", 0), 0u) << answer;
  }
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("q");
  EXPECT_EQ(scanner.rest(), std::vector<std::string>{"Dastrel,0,Finished"});
}

TEST(MennickDialogue, AnUnreadableSourceIsAFatalDiskError) {
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-v -o 0 -x 11111 -e disk " + kTypes);
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d /dev/no such disk//");
  std::string line = scanner.next();
  EXPECT_EQ(line.rfind("FATALDISKERROR:", 0), 0u) << line;
  EXPECT_EQ(scanner.until("Dastrel,prompt:").back(), "Dastrel,prompt:");
  scanner.send("q");
  EXPECT_EQ(scanner.rest(), std::vector<std::string>{"Dastrel,0,Finished"});
}

TEST(MennickDialogue, WrittenFilesBelongToTheInvokingUser) {
  SmallImage image;
  std::string out = image.folder + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  MennickProcess scanner({{"SUDO_UID", "4321"}, {"SUDO_GID", "4322"}});
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -o 0 -l 1048576 -x 00100 -e disk " + kTypes + " -p " + out + "///");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  scanner.until("Dastrel,prompt:");
  for (std::string path : {out + "/JPEG", out + "/JPEG/File1.jpg"}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, 4321u) << path;
    EXPECT_EQ(st.st_gid, 4322u) << path;
  }
  struct stat st {};
  EXPECT_NE(::stat((out + "/WAV").c_str(), &st), 0);  // music was not asked for
}

TEST(MennickDialogue, AnOutputFolderReachedThroughAUserLinkIsRefused) {
  SmallImage image;
  std::string real = image.folder + "/real", link = image.folder + "/link";
  ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -o 0 -x 11111 -e disk " + kTypes + " -p " + link + "/sub//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  std::string line = scanner.next();
  EXPECT_EQ(line.rfind("Dastrel,Error,", 0), 0u) << line;
  struct stat st {};
  EXPECT_NE(::stat((real + "/JPEG").c_str(), &st), 0);
}

// An output disk with room for the WAV and a little more: the JPEG before it
// does not fit. The JPEG is left out and named, and the WAV after it is
// written all the same; a disk with no room left at all ends the run with
// "DiskFull".
TEST(MennickDialogue, AFileTooLargeForTheOutputDiskIsLeftOutAndNamed) {
  SmallImage image;
  const size_t room = (image.wav.size() / 4096 + 3) * 4096;
  ASSERT_GT(image.jpeg.size(), room);
  std::string out = image.folder + "/small";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, ("size=" + std::to_string(room)).c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{out};
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), "Dastrel,prompt:");
  scanner.send("-1 -o 0 -x 11111 -e disk " + kTypes + " -p " + out + "//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  auto lines = scanner.until("Dastrel,prompt:");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Dastrel,65536,LeftOut," + std::to_string(image.jpeg.size()) +
                           ",JPEG/File1.jpg",
                       "Dastrel,prompt:"}));
  EXPECT_EQ(ReadWholeFile(out + "/WAV/File2.wav"), image.wav);
  EXPECT_TRUE(FilesIn(out + "/JPEG").empty()) << "nothing of the JPEG is written";

  // the disk filled up to its last block: nothing fits any more
  WriteFile(out + "/filler", std::string(room, 'f'));  // as much as it takes
  scanner.send("-1 -o 0 -x 11111 -e disk " + kTypes + " -p " + out + "//");
  ASSERT_EQ(scanner.next(), "Dastrel,SourceFile,prompt:");
  scanner.send("-d " + image.path + "//");
  lines = scanner.until("Dastrel,prompt:");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(",DiskFull"), std::string::npos) << lines.front();
  scanner.send("q");
  scanner.rest();
}
