// Custom formats: the encrypted custom-format file, read as the program
// writes it; files found by their start and end identifiers under every
// category; names kept as the program stores them; and defective entries,
// which are left out with a message while the good ones stay.
#include "ScanRun.h"
#include "Samples.h"

#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "plugins/Aes.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mennick_test;

namespace {

// A 32-character key other than the program's own; a custom-format file encrypted with it must be
// refused.
const std::string kOtherKey = "abcdefghijklmnopqrstuvwxyz012345";

// "NOTE" at 0 and "VE" at 8 start it; "END!" and two more bytes end it.
const std::string kNotebook =
    "filetype:\rname:Notebook\rext:nbk\rmax:1\rapp:Tovrin\r"
    "idtype: idfrom:0 id:4E4F5445\ridtype: idfrom:8 id:5645\r"
    "idlast: idextra:2\r\t\tidto:-1\r\t\tid:454E4421\r\r";

// Builds a file the kNotebook entry matches: "NOTE", four filler bytes so that "VE" falls at
// offset 8, bodyLength filler bytes, then "END!" and the two extra bytes idextra:2 asks for; its
// length is bodyLength + 16, so notebookFile(5000) is 5016 bytes.
std::string notebookFile(size_t bodyLength) {
  return "NOTE" + std::string("\x01\x02\x03\x04", 4) + "VE" + std::string(bodyLength, 'n') +
         "END!" + "\r\n";
}

// Encrypts the text as the program's custom-format file, under the program's key unless another is
// given, and writes it as HalvickTypes in a fresh temporary folder, returning its path.
std::string encryptedFile(const std::string& text, std::string_view key = halvicktypes::kKeyText) {
  const std::optional<std::string> bytes = AESEncode(text, key);
  // A failed encryption marks the test failed, yet an empty file is still written so the run goes
  // on.
  EXPECT_TRUE(bytes);
  std::string path = MakeTempFolder() + "/HalvickTypes";
  WriteFile(path, bytes.value_or(""));
  return path;
}

// Puts 64 KiB of random bytes on each side of the file, so the file starts at offset 65536 in the
// image.
std::string imageWith(const std::string& file) {
  std::string path = MakeTempFolder() + "/custom.img";
  WriteFile(path, RandomBytes(65536, 31) + file + RandomBytes(65536, 32));
  return path;
}

// Runs the scanner in list mode with no source and returns the format names it lists; the "//"
// ends the path as the program's option lines require.
std::vector<std::string> listed(const std::string& mask, const std::string& customFile,
                                const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> names;
  for (const FoundLine& f :
       RunScanner("-z -x " + mask + " -e disk -c " + customFile + "//", "", env).found)
    names.push_back(f.format);
  return names;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(MennickCustomFormats, AFileIsFoundByItsStartAndEndIdentifiersUnderEveryCategory) {
  const std::string file = notebookFile(5000);
  const std::string image = imageWith(file), custom = encryptedFile(kNotebook);
  // Each mask, the six-digit one too, must find the single notebook, whatever categories it
  // chooses.
  for (const char* mask : {"11111", "01000", "00001", "111111"}) {
    SCOPED_TRACE(mask);
    RunResult run =
        RunScanner("-v -o 0 -x " + std::string(mask) + " -e disk -c " + custom + "//", image);
    EXPECT_TRUE(run.errors.empty()) << run.errors[0];
    ASSERT_EQ(run.found.size(), 1u);
    EXPECT_EQ(run.found[0].start, 65536u);
    // The length covers the two bytes after the end identifier, 5016 in all.
    EXPECT_EQ(run.found[0].length, file.size());
    EXPECT_EQ(run.found[0].extension, "nbk");
    EXPECT_EQ(run.found[0].format, "Notebook");
  }
  // In list mode the custom format shows under every single category, and under none when no
  // category is chosen.
  for (const char* mask : {"11111", "01000", "00100", "00010", "00001"})
    EXPECT_TRUE(has(listed(mask, custom), "Notebook")) << mask;
  EXPECT_FALSE(has(listed("00000", custom), "Notebook"));
}

TEST(MennickCustomFormats, AFileWithoutItsEndIdentifierWithinItsLargestSizeIsNotFound) {
  // max:1 (MiB); the end lies just beyond it, and just within it
  const std::string custom = encryptedFile(kNotebook);
  // A body of 1 MiB makes the file 1048592 bytes, its end identifier starting at 1048586, past the
  // 1 MiB limit that max:1 gives.
  RunResult run =
      RunScanner("-v -o 0 -x 11111 -e disk -c " + custom + "//", imageWith(notebookFile(1 << 20)));
  EXPECT_TRUE(run.found.empty());
  // A body of 1048560 bytes makes a file of exactly 1048576 bytes, end identifier included.
  const std::string within = notebookFile((1 << 20) - 16);
  run = RunScanner("-v -o 0 -x 11111 -e disk -c " + custom + "//", imageWith(within));
  ASSERT_EQ(run.found.size(), 1u);
  EXPECT_EQ(run.found[0].length, within.size());
}

TEST(MennickCustomFormats, AFileUnderAnotherKeyIsRefusedAndTheBuiltInFormatsStay) {
  const std::string custom = encryptedFile(kNotebook, kOtherKey);
  // The environment cannot change the key: sudo would drop it anyway.
  RunResult run = RunScanner("-z -x 11111 -e disk -c " + custom + "//", "",
                             {{"TOVRIN_HALVICK_KEY", kOtherKey}});
  // Exactly one message, for the file that does not decode under the program's key.
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find("does not decode"), std::string::npos) << run.errors[0];
  // The refused file adds nothing, and the built-in formats are still listed.
  EXPECT_FALSE(has(listed("11111", custom), "Notebook"));
  EXPECT_TRUE(has(listed("11111", custom), "JPEG"));
}

TEST(MennickCustomFormats, NamesAreKeptAsTheProgramStoresThemAndAnUnusableExtensionIsDropped) {
  const std::string definition = "idtype: idfrom:0 id:4E4F5445\r";
  // Four entries: a name ending in a blank; one starting with a blank, holding a comma, a slash
  // and a backslash, with an extension containing a dot; one with a two-byte UTF-8 character; and
  // an empty name.
  const std::string text = "filetype:\rname:Viewer \r" + definition + "\r" +
                           "filetype:\rname: two, a/b\\c\r" + definition + "ext:tar.gz\r\r" +
                           "filetype:\rname:Caf\xC3\xA9\r" + definition + "\r" +
                           "filetype:\rname:\r" + definition + "\r";
  RunResult run = RunScanner("-z -x 11111 -e disk -c " + encryptedFile(text) + "//", "");
  ASSERT_EQ(run.errors.size(), 1u);
  // Two blanks: one after "format", one that begins the stored name; the comma and the slash
  // became '-', the backslash stayed.
  EXPECT_NE(run.errors[0].find("custom format  two- a-b\\c: its extension"), std::string::npos)
      << run.errors[0];
  std::vector<std::string> names;
  for (const FoundLine& f : run.found) names.push_back(f.format);
  // The UTF-8 character is stored as "..", one dot per byte, the empty name as "Unknown", and the
  // entry whose extension was dropped is still listed.
  for (const std::string name : {"Viewer ", " two- a-b\\c", "Caf..", "Unknown"})
    EXPECT_TRUE(has(names, name)) << name;
}

TEST(MennickCustomFormats, DefectiveEntriesAreLeftOutWithAMessageAndTheRestStay) {
  struct Case {
    std::string definition, message;
  } cases[] = {
      {"ext:nbk\r", "no start identifier"},
      {"idtype: idfrom:0 id:4E4G\r", "hexadecimal"},
      {"idtype: idfrom:0 id:4E\r", "hexadecimal"},  // one byte is too short to search for
      {"idtype: idfrom:5000 id:4E4F\r", "idfrom"},
      {"idtype: idfrom:0 id:4E4F\rmax:99999999999\r", "max"},
      // The program writes the marked sizes: "from 1.0 MB to 64.00 GB".
      {"idtype: idfrom:0 id:4E4F\rmax:65537\r",
       "max is not a size from {1048576 bytes} to {68719476736 bytes}"},
      {"idtype: idfrom:0 id:4E4F\r\t\tid:4545\r", "continued line"},
      {"idtype: idfrom:0 id:4E4F\ridlast: idextra:-1\r", "idextra"},
      {"idtype: idfrom:0 id:4E4F\rsurprise:1\r", "unknown item"},
      {"idtype: idfrom:0 id:4E4F" + std::string(200000, 'F') + "\r", "hexadecimal"},
  };
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i)
    text += "filetype:\rname:Bad" + std::to_string(i) + "\r" + cases[i].definition + "\r";
  // A good entry follows the defective ones, then one named jpeg, which differs from the built-in
  // JPEG only in case.
  text += kNotebook + "filetype:\rname:jpeg\ridtype: idfrom:0 id:FFD8\r\r";
  RunResult run = RunScanner("-z -x 11111 -e disk -c " + encryptedFile(text) + "//", "");
  // One message per defective case, in file order, and one more for the jpeg entry.
  ASSERT_EQ(run.errors.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NE(run.errors[i].find("custom format Bad" + std::to_string(i) + " left out"),
              std::string::npos)
        << run.errors[i];
    EXPECT_NE(run.errors[i].find(cases[i].message), std::string::npos) << run.errors[i];
  }
  // The last message, for the jpeg entry, says its name is taken.
  EXPECT_NE(run.errors.back().find("taken"), std::string::npos) << run.errors.back();
  std::vector<std::string> names;
  for (const FoundLine& f : run.found) names.push_back(f.format);
  EXPECT_TRUE(has(names, "Notebook"));
  EXPECT_FALSE(has(names, "Bad0"));
}

TEST(MennickCustomFormats, AFileReachedThroughALinkOrTooLargeIsRefused) {
  const std::string custom = encryptedFile(kNotebook);
  const std::string link = MakeTempFolder() + "/link";
  // A link to a good custom-format file, which the run must refuse to open.
  ASSERT_EQ(::symlink(custom.c_str(), link.c_str()), 0);
  const std::string large = MakeTempFolder() + "/HalvickTypes";
  // The good file followed by kMaxFileSize zero bytes, so it is larger than kMaxFileSize by the
  // encrypted file's size.
  WriteFile(large, ReadWholeFile(custom) + std::string(halvicktypes::kMaxFileSize, '\0'));
  struct Case {
    std::string path, message;
  } cases[] = {
      {link, "cannot open the custom-format file"},
      // Its limit marked for the program to write: "at most 1.0 MB".
      {large, "not a readable regular file of at most {1048576 bytes}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RunResult run = RunScanner("-z -x 11111 -e disk -c " + c.path + "//", "");
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_NE(run.errors[0].find(c.message), std::string::npos) << run.errors[0];
    std::vector<std::string> names;
    for (const FoundLine& f : run.found) names.push_back(f.format);
    EXPECT_FALSE(has(names, "Notebook"));
  }
}

// The runs of one session share what was read of the definitions, yet each
// sees the custom-format file as it is when it starts, and each reports the
// entries left out of it.
TEST(MennickCustomFormats, EachRunOfASessionReadsTheCustomFormatFileAsItIsThen) {
  const std::string defective = "filetype:\rname:Bad\rext:nbk\r\r";
  // The file holds the good notebook and an entry with no start identifier, which each run must
  // report.
  const std::string custom = encryptedFile(kNotebook + defective);
  const std::string prompt = "Dastrel,prompt:";
  MennickProcess scanner;
  ASSERT_EQ(scanner.next(), prompt);
  // One list run in the session, giving the count of Notebook lines, the count of Diary lines, and
  // whether the defective entry was reported.
  auto listRun = [&] {
    scanner.send("-z -x 11111 -e disk -c " + custom + "// -a " + TypesFolder() + "//");
    const std::vector<std::string> lines = scanner.until(prompt);
    auto count = [&lines](const std::string& line) {
      return std::count(lines.begin(), lines.end(), line);
    };
    const bool reported = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Dastrel,Error,custom format Bad left out", 0) == 0;
    });
    return std::tuple(count("Dastrel,0,FileType,Notebook"), count("Dastrel,0,FileType,Diary"),
                      reported);
  };
  EXPECT_EQ(listRun(), std::tuple(1, 0, true));
  // A second run reads the same file and reports the defective entry again, not only the first
  // time.
  EXPECT_EQ(listRun(), std::tuple(1, 0, true));
  std::string diary = kNotebook;
  // Renames the format by replacing its eight-letter name; the rewritten file has no defective
  // entry.
  diary.replace(diary.find("Notebook"), 8, "Diary");
  WriteFile(custom, AESEncode(diary, halvicktypes::kKeyText).value_or(""));
  // The third run sees the rewritten file: Diary instead of Notebook, and nothing left out to
  // report.
  EXPECT_EQ(listRun(), std::tuple(0, 1, false));
  scanner.send("q");
  scanner.rest();
}

// A custom format with no end identifier, its limit 1 MiB as the learner
// gives for small examples: a file of it ends where the next one begins, or
// at the limit; nothing checks its bytes, so a JPEG inside its span is found
// and written all the same.
TEST(MennickContainment, ACustomFormatsCarveHidesNoFileInItsSpan) {
  const std::string ledger =
      "filetype:\rname:Ledger\rext:ldg\rmax:1\rapp:Tovrin\ridtype: idfrom:0 id:4C454447\r\r";
  const std::string custom = encryptedFile(ledger);
  const std::string jpeg = ReadWholeFile(SamplePath("JPEG"));
  // The first ledger at 65536, the JPEG 64 KiB after it at 131072, the second ledger at 327680.
  const uint64_t first = 65536, jpegAt = first + 65536, second = first + 256 * 1024;
  std::string image = RandomBytes(4 << 20, 33);
  image.replace(first, 4, "LEDG");
  image.replace(jpegAt, jpeg.size(), jpeg);
  image.replace(second, 4, "LEDG");
  const std::string path = MakeTempFolder() + "/ledger.img";
  WriteFile(path, image);
  const std::set<Find> found =
      AsFinds(RunScanner("-v -o 0 -x 11111 -e disk -c " + custom + "//", path).found);
  // The first ledger runs to where the second begins, 262144 bytes; the second, with no ledger
  // after it, takes the whole 1 MiB limit, which the 4 MiB image holds.
  const std::set<Find> expected = {{first, second - first, "Ledger"},
                                   {jpegAt, jpeg.size(), "JPEG"},
                                   {second, 1 << 20, "Ledger"}};
  EXPECT_TRUE(found == expected) << Difference(found, expected);
  const std::string out = MakeTempFolder();
  // The same scan in write mode must write the JPEG once, though it lies inside the first ledger's
  // span.
  RunScanner("-1 -o 0 -x 11111 -e disk -c " + custom + "// -p " + out + "//", path);
  EXPECT_EQ(WrittenFiles(out).count("JPEG:" + jpeg), 1u);
}
