// The custom-format file: what the program writes it reads back as the
// lists say, the real scanner lists the same names, a file the program
// cannot read is never overwritten, and a text the scanner would refuse is
// never written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "plugins/halvicktypes/HalvickTypesCodec.h"
#include "ScanRun.h"
#include "formats/CustomTypesFile.h"
#include "formats/SalvageState.h"
#include "plugins/Aes.h"
#include "shared/ProgramState.h"
#include "tests/framework/TempFolder.h"
#include "tests/shared/DialogCatcher.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;
using namespace PellmarFunctions;
using namespace std::string_literals;
using Lists = std::pair<std::vector<std::string>, std::vector<std::string>>;

// The data text of a minimal entry, ending in '\r', the separator between lines that the cases
// below join entries with.
const std::string kStart = "idtype: idfrom:0 id:4E4F5445\r";

// XDG_DATA_HOME points at the test folder, so the file the program reads and writes is
// folder/Tovrin/HalvickTypes.
class CatalogueStateFile : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // Cleared so that the file is used in the data folder; the test at 838 sets it to check that
    // no file is made.
    gVarnholtGlobals1::gCDBuild = false;
    // The writer replaces only a file this run has read: this run read that
    // there is none (the reading makes it, empty, and it goes again).
    Salvage_GetCustomTypesData();
    // Removing the Tovrin folder as well lets the test at 838 see it made again with its
    // permissions.
    fs::remove_all(dataFile().parent_path());
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    TempFolder::TearDown();
  }
  fs::path dataFile() const { return folder / "Tovrin" / "HalvickTypes"; }
  // The two lists are parallel: the name at index i goes with the data text at index i.
  static void setLists(const Lists& lists) {
    Salvage_CustomTypesName = lists.first;
    Salvage_CustomTypesData = lists.second;
  }
  static Lists lists() { return {Salvage_CustomTypesName, Salvage_CustomTypesData}; }
  void writeText(const std::string& text) {
    fs::create_directories(dataFile().parent_path());
    // Writes text straight under the format's key, without Salvage_PutCustomTypesData, to put text
    // the program did not write in front of it; value() throws if encoding gave no result.
    std::ofstream(dataFile(), std::ios::binary) << AESEncode(text, halvicktypes::kKeyText).value();
  }
  // The names that `Mennick -z -c` lists, and the messages it printed.
  std::set<std::string> scannerNames(std::vector<std::string>* messages = nullptr) const {
    // When no messages vector is passed, errors must be empty; front() in the message is only
    // reached when that check fails, so only when errors has an element.
    const mennick_test::RunResult run =
        mennick_test::RunScanner("-z -x 11111 -e disk -c " + dataFile().string() + "//", "");
    if (messages)
      *messages = run.errors;
    else
      EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    std::set<std::string> names;
    // Names go into a set, so their order and any repeats are dropped.
    for (const mennick_test::FoundLine& line : run.found) names.insert(line.format);
    return names;
  }
};

// Each case writes its lists, puts "stale" in their place and reads the file back, so whatever the
// lists hold afterwards came from the file.
TEST_F(CatalogueStateFile, WrittenListsReadBackAsTheRulesSay) {
  struct Case {
    const char* what;
    // In the expected lists an empty name reads back as "Unknown", each byte over 127 as '.',
    // characters such as '/', ',' and '\x01' as '-' or '.', runs of '\r' fold into one and NULs
    // drop out.
    Lists written, read;
  } cases[] = {
      {"empty lists", {{}, {}}, {{}, {}}},
      {"empty name", {{""}, {kStart}}, {{"Unknown"}, {kStart}}},
      {"bytes over 127", {{"Caf\xC3\xA9"}, {kStart}}, {{"Caf.."}, {kStart}}},
      {"unsafe name",
       {{"a/b,c\x01", ".."}, {kStart, "ext:x\r" + kStart}},
       {{"a-b-c.", "--"}, {kStart, "ext:x\r" + kStart}}},
      {"blanks kept", {{" Viewer "}, {kStart}}, {{" Viewer "}, {kStart}}},
      {"duplicates differing in case",
       {{"First", "Second", "Third"},
        {"ext:abc\r" + kStart, "ext:def\r" + kStart, "EXT:ABC\r" + kStart}},
       {{"Second", "Third"}, {"ext:def\r" + kStart, "EXT:ABC\r" + kStart}}},
      {"empty lines and NULs",
       {{"Gaps"},
        {"ext:g\r\r\r\rmax:2048\r\0id"s + "type: idfrom:0 id:4E\0"
                                          "4F\r\r"s}},
       {{"Gaps"}, {"ext:g\rmax:2048\ridtype: idfrom:0 id:4E4F\r"}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    setLists(test.written);
    ASSERT_TRUE(Salvage_PutCustomTypesData());
    setLists({{"stale"}, {"stale"}});
    Salvage_GetCustomTypesData();
    EXPECT_EQ(lists(), test.read);
  }
  setLists({{}, {}});
  ASSERT_TRUE(Salvage_PutCustomTypesData());
  // Decoding the file written for two empty lists must give the empty text, not a text with empty
  // entries.
  EXPECT_EQ(halvicktypes::DecodeFile(ReadWholeFile(dataFile())), "")
      << "two empty lists store the empty text";
}

TEST_F(CatalogueStateFile, TextBeforeTheFirstEntryIsIgnored) {
  // The first line holds "filetype:" and "name:" in the middle but yields no entry; only the entry
  // after the line "filetype:" is expected to be read.
  writeText("garbage filetype: name:\rfiletype:\rname:Only\r" + kStart + "\r");
  Salvage_GetCustomTypesData();
  EXPECT_EQ(lists(), Lists({"Only"}, {kStart}));
}

TEST_F(CatalogueStateFile, FileIsReplacedWholeInAPrivateFolderAndNeverCreatedFromTheBootCD) {
  gVarnholtGlobals1::gCDBuild = true;
  // With gCDBuild set, the item is returned but its file must not exist, so nothing is made on the
  // boot CD.
  const gVarnholtGlobals1::MaybeItem onCD = FS_GetPatternTypes();
  ASSERT_TRUE(onCD);
  EXPECT_FALSE(onCD->Exists());
  gVarnholtGlobals1::gCDBuild = false;
  // Without gCDBuild the same call makes the file, empty, in a folder that only the owner may
  // enter.
  ASSERT_TRUE(FS_GetPatternTypes()->Exists());
  EXPECT_EQ(fs::file_size(dataFile()), 0u) << "created empty";
  EXPECT_EQ(fs::status(dataFile().parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);
  setLists({{"One"}, {kStart}});
  ASSERT_TRUE(Salvage_PutCustomTypesData());
  EXPECT_EQ(fs::status(dataFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Only the data file remains in the folder, so the replacement left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dataFile().parent_path()), {}), 1)
      << "no temporary file left";
}

// A file written under another key. With `paddingFits`, one whose garbage
// still ends in valid padding under the file format's key, as about one in
// 256 such files do.
std::string UnderAnotherKey(bool paddingFits) {
  const std::string text = "filetype:\rname:X\r" + kStart + "\r";
  // Tries keys in turn until decoding under the format's key fails or succeeds as paddingFits
  // asks; the loop ends only once such a key is found.
  for (int attempt = 0;; ++attempt) {
    std::string key = "abcdefghijklmnopqrstuvwxyz" + std::to_string(100000 + attempt);
    std::string bytes = AESEncode(text, key).value();
    // has_value() being true means the decode under the format's key got through its padding check
    // even though the key was wrong.
    if (AESDecode(bytes, halvicktypes::kKeyText).has_value() == paddingFits) return bytes;
  }
}

TEST_F(CatalogueStateFile, FileTheProgramCannotReadStaysUntouchedAndTheUserIsToldOncePerFault) {
  DialogCatcher dialogs;
  // Four faults in the content: too large by one byte, not ciphertext at all, and two kinds of
  // text under another key.
  const std::pair<const char*, std::string> unreadable[] = {
      {"larger than 1 MiB", std::string(halvicktypes::kMaxFileSize + 1, 'x')},
      {"does not decode", std::string(64, 'x')},
      {"under another key", UnderAnotherKey(false)},
      {"under another key, padding fits", UnderAnotherKey(true)},
  };
  fs::create_directories(dataFile().parent_path());
  for (const auto& [what, bytes] : unreadable) {
    SCOPED_TRACE(what);
    std::ofstream(dataFile(), std::ios::binary) << bytes;
    setLists({{"stale"}, {"stale"}});
    // After a read that fails, both lists are expected to be empty rather than "stale".
    Salvage_GetCustomTypesData();
    EXPECT_EQ(lists(), Lists());
    setLists({{"New"}, {kStart}});
    // Because the file was not read well, the write is refused and the file is left with its
    // bytes.
    EXPECT_FALSE(Salvage_PutCustomTypesData());
    EXPECT_EQ(ReadWholeFile(dataFile()), bytes);
  }
  fs::remove(dataFile());
  // A folder in the file's place gives a fault in the write itself, not in the content.
  fs::create_directory(dataFile());  // cannot be read as a file
  EXPECT_FALSE(Salvage_PutCustomTypesData());
  EXPECT_TRUE(fs::is_directory(dataFile()));
  // Five faults in a row give a single message: the user is told once until a read succeeds again.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("is left as it is"), std::string::npos) << dialogs.messages[0];

  fs::remove(dataFile());
  // An empty file reads as no formats, and that counts as a good read, so the write after it is
  // allowed.
  std::ofstream(dataFile(), std::ios::binary).flush();  // an empty file: no formats, free to write
  Salvage_GetCustomTypesData();
  EXPECT_EQ(lists(), Lists());
  setLists({{"New"}, {kStart}});
  EXPECT_TRUE(Salvage_PutCustomTypesData());

  // read well in between: a new fault is told again
  std::ofstream(dataFile(), std::ios::binary) << std::string(64, 'x');
  // After the good read in between, this new fault gives a second message.
  Salvage_GetCustomTypesData();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_NE(dialogs.messages[1].find("is left as it is"), std::string::npos) << dialogs.messages[1];
}

// A FIFO in the file's place would hold the program in open() for ever:
// it is refused at once, the user is told why, and the FIFO is left as it is.
TEST_F(CatalogueStateFile, AFifoInThePlaceOfTheFileIsRefusedAtOnce) {
  DialogCatcher dialogs;
  fs::create_directories(dataFile().parent_path());
  // A FIFO with nobody at the other end in the file's place.
  ASSERT_EQ(mkfifo(dataFile().c_str(), 0600), 0);
  setLists({{"stale"}, {"stale"}});
  Salvage_GetCustomTypesData();
  EXPECT_EQ(lists(), Lists());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("cannot be read: it is not a regular file"), std::string::npos)
      << dialogs.messages[0];
  setLists({{"New"}, {kStart}});
  // The write is refused as well, so the FIFO is not replaced by a regular file.
  EXPECT_FALSE(Salvage_PutCustomTypesData());
  struct stat info {};
  // lstat looks at the path itself, confirming it is still the FIFO.
  ASSERT_EQ(lstat(dataFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(CatalogueStateFile, TextTheScannerWouldRefuseIsNotWritten) {
  DialogCatcher dialogs;
  setLists({{"Kept"}, {kStart}});
  ASSERT_TRUE(Salvage_PutCustomTypesData());
  const std::string before = ReadWholeFile(dataFile());
  // One name more than kMaxEntries, with a data text for each, so the lists stay parallel.
  setLists({std::vector<std::string>(halvicktypes::kMaxEntries + 1, "Many"), {}});
  for (size_t i = 0; i <= halvicktypes::kMaxEntries; ++i)
    Salvage_CustomTypesData.push_back("ext:e" + std::to_string(i) + "\r");
  EXPECT_FALSE(Salvage_PutCustomTypesData());
  // A single data text of kMaxFileSize bytes, which the test expects to be refused as over the
  // size limit.
  setLists({{"Huge"}, {std::string(halvicktypes::kMaxFileSize, 'h')}});
  EXPECT_FALSE(Salvage_PutCustomTypesData());
  // Neither refused write touched the file written at 930.
  EXPECT_EQ(ReadWholeFile(dataFile()), before);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_NE(dialogs.messages[0].find("more than 256"), std::string::npos) << dialogs.messages[0];
  EXPECT_NE(dialogs.messages[1].find("more than 1.0 MB"), std::string::npos) << dialogs.messages[1];
}

// Whatever the caller did with the lists, the file is replaced only by lists
// read from it in this run, while it still holds what was read.
TEST_F(CatalogueStateFile, ListsNotReadFromTheFileNeverReplaceIt) {
  // Writes the file this run then keeps as "saved", the content each case starts from.
  setLists({{"Saved", "Other"}, {kStart, "ext:oth\r" + kStart}});
  ASSERT_TRUE(Salvage_PutCustomTypesData());
  const std::string saved = ReadWholeFile(dataFile());
  const fs::path elsewhere = folder / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> before;  // what happened since the file was read
    bool written;
  } cases[] = {
      {"the lists were read from another file (another data folder)",
       [&] {
         // The read goes to another data folder, so the lists came from a file other than the one
         // about to be written.
         setenv("XDG_DATA_HOME", elsewhere.c_str(), 1);
         Salvage_GetCustomTypesData();
         setenv("XDG_DATA_HOME", folder.c_str(), 1);
       },
       false},
      {"another program changed the file after it was read",
       [&] {
         Salvage_GetCustomTypesData();
         // The file changes after the read, so it no longer holds what was read.
         writeText("filetype:\rname:Theirs\r" + kStart + "\r");
       },
       false},
      {"the file could not be read, then became readable",
       [&] {
         std::ofstream(dataFile(), std::ios::binary) << std::string(64, 'x');
         Salvage_GetCustomTypesData();
         // The bytes are the same as before, but the last read of the file failed, so the write
         // must still be refused.
         std::ofstream(dataFile(), std::ios::binary) << saved;
       },
       false},
      {"read from this file, nothing changed since", [] { Salvage_GetCustomTypesData(); }, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case starts from the saved content, whatever the case before it left.
    std::ofstream(dataFile(), std::ios::binary) << saved;
    DialogCatcher dialogs;
    test.before();
    // Messages from before(), such as the fault told in the third case, are cleared so that only
    // the write's own message is counted.
    dialogs.messages.clear();
    const std::string present = ReadWholeFile(dataFile());
    setLists({{"Only the new one"}, {"ext:new\r" + kStart}});
    EXPECT_EQ(Salvage_PutCustomTypesData(), test.written);
    if (test.written) {
      EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
      continue;
    }
    EXPECT_EQ(ReadWholeFile(dataFile()), present) << "the file was replaced";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("The formats saved before are kept"), std::string::npos)
        << dialogs.messages[0];
  }
}

TEST_F(CatalogueStateFile, TheScannerListsTheFormatsTheProgramWroteUnderTheirStoredNames) {
  // The names cover a plain name, one with blanks, an empty one and one with bytes over 127, a
  // comma and a slash.
  setLists({{"Notebook", " Viewer ", "", "Caf\xC3\xA9, two/three"},
            {"ext:nbk\r" + kStart, "ext:vw\ridtype: idfrom:0 id:56494557\r",
             "idtype: idfrom:0 id:554E4B4E\r", "ext:tar.gz\ridtype: idfrom:0 id:43414645\r"}});
  ASSERT_TRUE(Salvage_PutCustomTypesData());
  // Reading back after the write turns the names into their stored forms, such as "Unknown" for
  // the empty one.
  Salvage_GetCustomTypesData();
  std::vector<std::string> messages;
  const std::set<std::string> listed = scannerNames(&messages);
  ASSERT_EQ(messages.size(), 1u);
  // The scanner gives exactly one message, about that entry's extension "tar.gz", and still lists
  // the other names.
  EXPECT_NE(messages[0].find("Caf..- two-three: its extension is not"), std::string::npos)
      << messages[0];
  for (const std::string& name : Salvage_CustomTypesName) {
    EXPECT_TRUE(listed.contains(name)) << "\"" << name << "\"";
    // Only this name is enabled; find gives the scanner's own spelling of the name, which must be
    // enabled too.
    salvageformats = {name};
    EXPECT_TRUE(Salvage_FormatEnabled(*listed.find(name)));
  }
  salvageformats.clear();
  EXPECT_EQ(Salvage_CustomTypesName,
            std::vector<std::string>({"Notebook", " Viewer ", "Unknown", "Caf..- two-three"}));
}

TEST_F(CatalogueStateFile, TheProgramReadsAFileTheScannerTestsWrote) {
  fs::create_directories(dataFile().parent_path());
  // A file from the source tree, not written by this program, is read the same way.
  fs::copy_file(fs::path(TOVRIN_SOURCE_DIR) / "tests/catalogue/HalvickTypes.scanner", dataFile());
  Salvage_GetCustomTypesData();
  EXPECT_EQ(Salvage_CustomTypesName, std::vector<std::string>({"Notebook", "Ledger"}));
  ASSERT_EQ(Salvage_CustomTypesData.size(), 2u);
  // The whole data text of the second entry, its lines in their order, each ending in '\r'.
  EXPECT_EQ(Salvage_CustomTypesData[1],
            "ext:ldg\rmax:2048\rapp:Tovrin\ridtype: idfrom:0 id:4C454447\r");
  EXPECT_TRUE(scannerNames().contains("Ledger"));
}

TEST(CatalogueStateCipher, DecodesWhatWasEncodedAndRefusesOtherKeysAndGarbage) {
  const std::string key(halvicktypes::kKeyText);
  const std::optional<std::string> bytes = AESEncode("formats", key);
  ASSERT_TRUE(bytes);
  // Two encodings of the same text differ, so the result does not depend on the text and key
  // alone.
  EXPECT_NE(AESEncode("formats", key), bytes) << "a fresh IV each time";
  EXPECT_EQ(AESDecode(*bytes, key), "formats");
  EXPECT_EQ(AESDecode(*bytes, "abcdefghijklmnopqrstuvwxyz012345"), std::nullopt);
  EXPECT_EQ(AESDecode(std::string(100, 'Z'), key), std::nullopt);
  // 31 bytes cut from the start of a valid result are not accepted.
  EXPECT_EQ(AESDecode(bytes->substr(0, 31), key), std::nullopt);
  // A key that is too short gives no result at all rather than ciphertext.
  EXPECT_EQ(AESEncode("formats", "short"), std::nullopt);
  // The empty text still encodes to 32 bytes, consistent with a 16-byte IV followed by one full
  // block of padding.
  EXPECT_EQ(AESEncode("", key)->size(), 32u);
}

}  // namespace
