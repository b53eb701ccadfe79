/*
 * Moves the user's custom formats between the file named by kFileName in the user data folder and
 * the parallel name and definition vectors. Salvage_GetCustomTypesData decodes the file, splits
 * its text into entries and remembers the path and bytes it read in loadedFile.
 * Salvage_PutCustomTypesData encodes the vectors and replaces the file only when this run read
 * that same path and the file still holds the bytes last read or written. A read must therefore
 * come before any write. Failures are logged and shown in a dialog, and toldUnreadable limits the
 * unreadable-file dialog to one until a read succeeds again.
 */
#include "formats/CustomTypesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "plugins/halvicktypes/HalvickTypesCodec.h"
#include "formats/FormatTexts.h"
#include "formats/SalvageState.h"
#include "base/Text.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/SafeFile.h"
#include "shared/StringHelpers.h"
#include "shared/UserFolders.h"

namespace PellmarFunctions {

namespace {

namespace globals = gVarnholtGlobals1;

constexpr std::string_view kFileName = "HalvickTypes";

// The largest file the scanner reads, as the user reads sizes.
std::string fileSizeLimit() {
  return globals::Str_FormatByteCount(static_cast<double>(halvicktypes::kMaxFileSize));
}

// Why the custom formats have no file, for the user.
std::string refusalText(halvicktypes::EncodeRefusal refusal) {
  // CipherFailed, like any value not listed, falls through to the text about the formats not being
  // encrypted.
  switch (refusal) {
    case halvicktypes::EncodeRefusal::TooManyEntries:
      return FormatTexts::kText_TooManyCustomFormats(halvicktypes::kMaxEntries);
    case halvicktypes::EncodeRefusal::TooLarge:
      return FormatTexts::kText_CustomFormatsTooLarge(fileSizeLimit());
    case halvicktypes::EncodeRefusal::CipherFailed:
      break;
  }
  return FormatTexts::kText_CustomFormatsNotEncrypted();
}

// The file's bytes and text, or why it may not be touched.
struct Reading {
  std::string bytes;
  std::optional<std::string> text;
  std::string problem;
};

Reading readFile(const fw::FolderItem& file) {
  std::error_code error;
  std::optional<std::string> bytes =
      SafeFile::ReadWholeFile(file.Path(), halvicktypes::kMaxFileSize, error);
  // A missing file reads as empty text with no problem, so it counts as an empty list. Its empty
  // bytes then match loadedFile when the list is saved.
  if (!bytes && error == std::errc::no_such_file_or_directory) return {{}, std::string(), {}};
  if (!bytes && error == std::errc::file_too_large)
    return {{}, std::nullopt, FormatTexts::kText_FileTooLarge(fileSizeLimit())};
  // For any other read error, the system's message becomes the problem shown to the user.
  if (!bytes) return {{}, std::nullopt, error.message()};
  std::optional<std::string> text = halvicktypes::DecodeFile(*bytes);
  if (!text) return {{}, std::nullopt, FormatTexts::kText_FileDoesNotDecode()};
  return {std::move(*bytes), std::move(text), {}};
}

// The file as this run last read it into the lists, or wrote it from them:
// the writer replaces only that file, and only while it still holds those bytes.
struct Loaded {
  std::filesystem::path path;
  std::string bytes;
};
// Empty until a read succeeds, and reset at the start of every read, so a failed read blocks
// writing.
std::optional<Loaded> loadedFile;

// The user hears once that the file cannot be read, and again only after it
// was read well in between: a new fault is news, the same one is not.
bool toldUnreadable = false;

// Each unreadable read is logged, but the dialog appears only the first time.
void tellFileKept(const fw::FolderItem& file, const std::string& problem) {
  LogModule::Application_Log("Custom formats unreadable, file kept: " + file.POSIXPath() + ": " +
                             problem);
  if (toldUnreadable) return;
  toldUnreadable = true;
  gDialogFunctions::Global_Dialog(
      FormatTexts::kText_CustomFormatsUnreadable(file.POSIXPath(), problem));
}

bool notSaved(const std::string& reason) {
  LogModule::Application_Log("Custom formats not saved: " + reason);
  gDialogFunctions::Global_Dialog(FormatTexts::kText_CustomFormatsNotSaved(reason));
  return false;
}

// Each entry is written as the separator, the name, '\r', the definition and '\r'. Only pairs
// present in both vectors are written, and an empty name is replaced by the Unknown caption.
std::string plainText() {
  std::string text;
  const size_t count = std::min(Salvage_CustomTypesName.size(), Salvage_CustomTypesData.size());
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = Salvage_CustomTypesName[i];
    text += halvicktypes::kEntrySeparator;
    text += halvicktypes::SafeFormatName(name.empty() ? gVarnholtLanguageStrings::kCaption_Unknown()
                                                      : name);
    text += '\r' + Salvage_CustomTypesData[i] + '\r';
  }
  return text;
}

// The entry's name and definition from one piece of the text after a separator.
void appendEntry(std::string piece) {
  // Zero bytes are dropped before the piece is split.
  piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
  const size_t lineEnd = piece.find('\r');
  const std::string name = piece.substr(0, lineEnd);
  // A piece with no '\r' is all name, with an empty definition.
  std::string definition = lineEnd == std::string::npos ? std::string() : piece.substr(lineEnd + 1);
  // A single replace turns "\r\r\r" into "\r\r", so the loop repeats until no doubled break is
  // left. For example, "FFD8\r\r\r" ends as "FFD8\r".
  while (definition.find("\r\r") != std::string::npos)
    definition = tovrin::ReplaceAllB(definition, "\r\r", "\r");
  // An earlier entry whose definition is equal, ignoring letter case, is removed, so the last
  // duplicate in the file wins.
  for (size_t i = 0; i < Salvage_CustomTypesData.size();) {
    if (tovrin::eqNoCase(Salvage_CustomTypesData[i], definition)) {
      Salvage_CustomTypesData.erase(Salvage_CustomTypesData.begin() +
                                    static_cast<std::ptrdiff_t>(i));
      Salvage_CustomTypesName.erase(Salvage_CustomTypesName.begin() +
                                    static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  Salvage_CustomTypesData.push_back(std::move(definition));
  // The name is converted to ASCII and then made safe with SafeFormatName.
  Salvage_CustomTypesName.push_back(halvicktypes::SafeFormatName(globals::Str_Asciify(name)));
}

}  // namespace

// Without a user data folder there is no file.
globals::MaybeItem FS_GetPatternTypes() {
  LogModule::Application_Log("Getting Pattern Types");
  const std::optional<std::filesystem::path> folder = globals::UserDataFolder();
  if (!folder) return std::nullopt;
  const fw::FolderItem file(*folder / kFileName);
  // MakeUserFolder returns an error code, so the empty file is created only when the folder was
  // made without error. O_EXCL never overwrites a file that appeared in the meantime, and a failed
  // open still returns the item.
  if (!globals::gCDBuild && !file.Exists() && !globals::MakeUserFolder(*folder)) {
    const int created = ::open(file.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0) ::close(created);
  }
  return file;
}

void Salvage_GetCustomTypesData() {
  // Everything is cleared first, so an unreadable file leaves empty lists and no loadedFile.
  Salvage_CustomTypesName.clear();
  Salvage_CustomTypesData.clear();
  loadedFile.reset();
  const globals::MaybeItem file = FS_GetPatternTypes();
  if (!file) return;
  const Reading reading = readFile(*file);
  if (!reading.text) return tellFileKept(*file, reading.problem);
  // A good read allows the unreadable-file dialog to appear again for the next failure.
  toldUnreadable = false;
  loadedFile = Loaded{file->Path(), reading.bytes};
  const std::vector<std::string> pieces = tovrin::Split(*reading.text, halvicktypes::kEntrySeparator);
  // The text before the first separator is no entry.
  for (size_t i = 1; i < pieces.size(); ++i) appendEntry(pieces[i]);
}

// Encoding comes first, so a refused encoding leaves the file untouched.
bool Salvage_PutCustomTypesData() {
  halvicktypes::EncodeRefusal refusal{};
  const std::optional<std::string> bytes = halvicktypes::EncodeText(plainText(), refusal);
  if (!bytes) return notSaved(refusalText(refusal));
  const globals::MaybeItem file = FS_GetPatternTypes();
  if (!file) return notSaved(FormatTexts::kText_NoDataFolder());
  const Reading present = readFile(*file);
  // An unreadable file is kept as it is rather than overwritten with the lists.
  if (!present.text) {
    tellFileKept(*file, present.problem);
    return false;
  }
  // Without a successful read of this same path in this run, the lists could replace entries that
  // were never loaded.
  if (!loadedFile || loadedFile->path != file->Path())
    return notSaved(FormatTexts::kText_ListsNotRead(file->POSIXPath()));
  // The file was changed since it was read or written here, so writing would lose that change.
  if (loadedFile->bytes != present.bytes)
    return notSaved(FormatTexts::kText_FileChangedSinceRead(file->POSIXPath()));
  if (std::error_code failure = globals::MakeUserFolder(file->Path().parent_path()))
    return notSaved(file->POSIXPath() + ": " + failure.message());
  if (std::error_code failure = SafeFile::ReplaceFile(file->Path(), *bytes))
    return notSaved(file->POSIXPath() + ": " + failure.message());
  // The written bytes become the new reference, so the next save compares the file against them.
  loadedFile->bytes = *bytes;
  return true;
}

}  // namespace PellmarFunctions
