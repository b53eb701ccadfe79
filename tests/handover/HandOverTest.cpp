/*
 * Tests the hand-over file through which one program passes a path, and optionally a shown name,
 * to another. Each value is percent-escaped onto a line of its own made only of printable ASCII,
 * so any byte string comes back unchanged, and the reader refuses anything not in that exact form.
 * A write replaces the file whole, leaving no temporary file behind. Writer and reader both refuse
 * a folder that CheckPrivateFolder rejects. WritePath returns an error that is empty on success;
 * ReadPath and ReadItem fill an error_code and return nullopt on failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "HandOver.h"
#include "shared/SafeFile.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/WholeFile.h"

namespace {

using namespace std::string_literals;

// Writes raw bytes with no escaping, so the reader tests can plant malformed contents.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class HandOverFile : public TempFolder {
 protected:
  std::filesystem::path handOverFile() const { return folder / handover::kFileName; }
};

// Paths that a shell, a line reader or a UTF-8 decoder would mangle.
const std::vector<std::string> kHostilePaths = {
    "/home/user/Recovered Files/photo 1.jpg",
    "/tmp/it's \"quoted\".txt",
    "/tmp/line\nbreak",
    "/tmp/carriage\rreturn",
    "/tmp/both\r\nends\n",
    "/tmp/back\\slash\\",
    "/tmp/percent%20not%escaped%",
    "/tmp/latin1-\xE9t\xE9",
    "/tmp/broken-utf8-\xC3\x28\xFF\x80",
    "/tmp/utf8-\xC3\xA9\xE2\x82\xAC",
    "/tmp/tab\there $HOME `id` ;&|*?",
    "/tmp/\x01\x7F control",
    "/",
    "/tmp/" + std::string(4000, 'x'),
};

TEST_F(HandOverFile, HostilePathsComeBackExactlyFromOneLine) {
  for (const std::string& path : kHostilePaths) {
    SCOPED_TRACE(handover::EncodePath(path));
    // WritePath returns an empty error on success.
    ASSERT_FALSE(handover::WritePath(folder, path));
    const std::string written = ReadWholeFile(handOverFile());
    // The only LF is the last byte, however many line breaks the path held, so every break in the
    // path was escaped.
    EXPECT_EQ(written.find('\n'), written.size() - 1) << "exactly one line, ended by LF";
    // Every other byte lies between '!' and '~', so spaces are escaped as well.
    for (const char byte : written.substr(0, written.size() - 1))
      EXPECT_TRUE(byte > ' ' && byte <= '~') << "only printable ASCII on the line";
    std::error_code error;
    EXPECT_EQ(handover::ReadPath(folder, error), path);
    EXPECT_FALSE(error) << error.message();
  }
}

// The name a preview is shown by comes back as exactly as the path, from a
// second line of its own; without one the item has no name to show.
TEST_F(HandOverFile, AShownNameComesBackFromTheSecondLine) {
  for (const std::string& name : kHostilePaths) {
    SCOPED_TRACE(handover::EncodePath(name));
    // substr(1) drops the leading slash, so the shown name is not a path and may hold any bytes at
    // all.
    const std::string shown = name.substr(1) + " (JPEG found at byte 4096)";
    ASSERT_FALSE(handover::WritePath(folder, "/tmp/789012347891.jpg", shown));
    const std::string written = ReadWholeFile(handOverFile());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << "two lines";
    std::error_code error;
    const std::optional<handover::Item> item = handover::ReadItem(folder, error);
    ASSERT_TRUE(item) << error.message();
    EXPECT_EQ(item->path, "/tmp/789012347891.jpg");
    EXPECT_EQ(item->shownName, shown);
    // ReadPath still accepts a two-line file and returns only the path from it.
    EXPECT_EQ(handover::ReadPath(folder, error), "/tmp/789012347891.jpg");
  }
  ASSERT_FALSE(handover::WritePath(folder, "/tmp/plain.txt"));
  std::error_code error;
  // A file written without a name gives an empty shownName.
  EXPECT_EQ(handover::ReadItem(folder, error)->shownName, "");
}

TEST_F(HandOverFile, NewHandOverReplacesTheOldAndLeavesNoTemporaryFile) {
  ASSERT_FALSE(handover::WritePath(folder, "/first/longer/path/name.jpg"));
  ASSERT_FALSE(handover::WritePath(folder, "/second"));
  // After a longer path, the file holds exactly "/second\n", so it was replaced whole and no tail
  // of the old contents is left.
  EXPECT_EQ(ReadWholeFile(handOverFile()), "/second\n");
  // The folder holds exactly one entry, so no temporary file from the replacement remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(HandOverFile, WriterRefusesPathsThatAreNotAbsolute) {
  // The s suffix keeps the embedded NUL in the third string, and that path is refused as not
  // absolute too.
  for (const std::string& path : {""s, "relative/file"s, "/with\0nul"s}) {
    EXPECT_EQ(handover::WritePath(folder, path), handover::Error::NotAbsolutePath);
    // A refused write creates no file.
    EXPECT_FALSE(std::filesystem::exists(handOverFile()));
  }
}

TEST_F(HandOverFile, ReaderRefusesFilesThatAreNotOneOrTwoEscapedLines) {
  const std::vector<std::string> malformed = {
      "",                       // empty file
      "/no/line/end",           // no LF
      "/three\nlines\nhere\n",  // a third line
      "/name\nnot ended",       // the second line without its LF
      "/a\n\n",                 // an empty second line
      "/a\nraw blank\n",        // a second line not in the escaped form
      "/cr/ended\r\n",          // raw CR
      "/raw blank\n",           // raw blank
      "/raw-\xC3\xA9\n",        // raw byte over 127
      "/cut%2\n",               // escape cut short
      "/bad%G1\n",              // not hex
      "/nul%00byte\n",          // decodes to NUL
      "relative%2Fpath\n",      // not absolute
      "%2Fslash-escaped-is-fine-but\n"
      "name\n"
      "/extra\n",
  };
  for (const std::string& contents : malformed) {
    SCOPED_TRACE(handover::EncodePath(contents));
    writeFile(handOverFile(), contents);
    std::error_code error;
    EXPECT_EQ(handover::ReadPath(folder, error), std::nullopt);
    // Every malformed form gives the same MalformedLine error, whatever is wrong with it.
    EXPECT_EQ(error, handover::Error::MalformedLine);
  }
}

TEST(HandOverLine, DecoderTakesEitherLetterCaseOfHexDigits) {
  // Both %c3 and %A9 decode, and %0a becomes an LF.
  EXPECT_EQ(handover::DecodePath("/a%c3%A9%0a"), "/a\xC3\xA9\n");
}

TEST_F(HandOverFile, MissingFileMeansNoWorkYet) {
  std::error_code error;
  EXPECT_EQ(handover::ReadPath(folder, error), std::nullopt);
  // A missing file gives no_such_file_or_directory, which a caller can tell apart from
  // MalformedLine.
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// A FIFO in the hand-over file's place would hold the reader in open() for
// ever: it is refused at once, and the error says why.
TEST_F(HandOverFile, AFifoInItsPlaceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(handOverFile().c_str(), 0600), 0);
  std::error_code error;
  EXPECT_EQ(handover::ReadPath(folder, error), std::nullopt);
  EXPECT_EQ(error, SafeFile::NotARegularFile());
  EXPECT_EQ(error.message(), "it is not a regular file");
}

TEST_F(HandOverFile, FolderThatIsNotOursAloneIsRefusedByWriterAndReader) {
  const std::filesystem::path shared = folder / "shared";
  const std::filesystem::path link = folder / "link";
  const std::filesystem::path plainFile = folder / "file";
  std::filesystem::create_directory(shared);
  // 0755 lets other users read the folder, so it is not private.
  ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
  const std::filesystem::path privateFolder = folder / "private";
  std::filesystem::create_directory(privateFolder);
  ASSERT_EQ(chmod(privateFolder.c_str(), 0700), 0);
  // The link points at a 0700 folder, yet the link itself is refused, and the check after the loop
  // shows that nothing reached its target.
  std::filesystem::create_directory_symlink(privateFolder, link);
  writeFile(plainFile, "");
  for (const auto& candidate : {shared, link, plainFile}) {
    SCOPED_TRACE(candidate.string());
    EXPECT_EQ(handover::CheckPrivateFolder(candidate), handover::Error::FolderNotPrivate);
    EXPECT_EQ(handover::WritePath(candidate, "/x"), handover::Error::FolderNotPrivate);
    std::error_code error;
    EXPECT_EQ(handover::ReadPath(candidate, error), std::nullopt);
    EXPECT_EQ(error, handover::Error::FolderNotPrivate);
  }
  EXPECT_FALSE(std::filesystem::exists(privateFolder / handover::kFileName))
      << "nothing written through the link";
  // A missing folder gives no_such_file_or_directory rather than FolderNotPrivate, and a 0700
  // folder gives no error.
  EXPECT_EQ(handover::CheckPrivateFolder(folder / "missing"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(handover::CheckPrivateFolder(privateFolder));
}

TEST(HandOverArguments, LaunchArgumentsNameTheFolderAndTheProgramForTheCompanion) {
  const std::filesystem::path folder = "/run/user/1000/Tovrin folder";
  const std::vector<std::string> arguments = handover::LaunchArguments(folder);
  // Unrelated options come first, so the parsers have to find their own flags further along argv.
  std::vector<const char*> argv = {"Lumbrey", "-style", "fusion"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  EXPECT_EQ(handover::FolderFromArguments(static_cast<int>(argv.size()), argv.data()), folder);
  // The owner recorded in the arguments is the launching process's own pid.
  EXPECT_EQ(handover::OwnerFromArguments(static_cast<int>(argv.size()), argv.data()), getpid());
  // Empty, 0, 1, a negative number, trailing letters and a value too large for a pid are all
  // rejected.
  for (const char* owner : {"", "0", "1", "-5", "12x", "99999999999999"})
    EXPECT_EQ(handover::OwnerFromArguments(
                  3, std::vector<const char*>{"Lumbrey", "--owner", owner}.data()),
              std::nullopt)
        << owner;
  // --handover with no value after it gives no folder, and neither does an argv with no flag.
  EXPECT_EQ(
      handover::FolderFromArguments(2, std::vector<const char*>{"Lumbrey", "--handover"}.data()),
      std::nullopt);
  EXPECT_EQ(handover::FolderFromArguments(1, std::vector<const char*>{"Lumbrey"}.data()),
            std::nullopt);
}

}  // namespace
