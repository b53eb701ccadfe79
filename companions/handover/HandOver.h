// The hand-over between the program and its companions (the previewer Lumbrey
// and the renamer Corvatch). The program never talks to a companion; it writes
// the path of the item to work on into the file "path.txt" in its private
// temporary folder and launches the companion with that folder:
//
//   Lumbrey --handover FOLDER --owner PID        (Corvatch likewise)
//
// FOLDER is the program's temporary folder (FS_TempFolder), PID the
// program's own process: a companion ends with the program, whether it quit
// (it removes the folder) or was ended otherwise (QuitWhenProgramGoes.h).
// A companion acts
// on it only when IsPrivateFolder says it is ours alone: a real folder, not a
// symbolic link, owned by the companion's own user, mode 0700. A companion
// launched with no "path.txt" in the folder (the program starts both ahead of
// time) has no work yet and waits.
//
// "path.txt" holds one line, ended by LF: the path, absolute, with every byte
// outside printable ASCII ("!" to "~"), the blank and "%" itself written as
// "%" and two upper-case hex digits. So CR, LF, blanks, quotes, backslashes
// and bytes that are not UTF-8 all come back exactly, and the line never
// holds a control character. A second line, written the same way, may
// follow: the name the program shows the item by (a preview file's own name
// is the program's, not the found file's), which the companion shows. The file is written to a
// temporary file in the folder and renamed into place, so a reader sees either the old line or the
// new one, never half of one.
//
// Plain C++ and POSIX, so that the program and both companions link it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace handover {

inline constexpr std::string_view kFileName = "path.txt";
inline constexpr std::string_view kFolderOption = "--handover";
inline constexpr std::string_view kOwnerOption = "--owner";
// The previewer serves the folder on this socket in it; a line "show" there
// makes it read "path.txt" again and show that file.
inline constexpr std::string_view kPreviewerSocket = "Lumbrey.socket";
inline constexpr std::string_view kShowWord = "show\n";

// What goes wrong beyond the system's own errors (which pass through as they
// are: a missing "path.txt" reads as std::errc::no_such_file_or_directory).
enum class Error {
  FolderNotPrivate = 1,  // not a real folder of ours with mode 0700
  NotAbsolutePath,       // the writer is given an empty or relative path, or one holding NUL
  MalformedLine,         // "path.txt" is not one or two lines in the escaped form
};
const std::error_category& ErrorCategory();
std::error_code make_error_code(Error error);

// The escaped form of a path (or a name), without the line end.
std::string EncodePath(std::string_view path);
// The text that an escaped line stands for; nullopt when the line is not in
// the escaped form or decodes to a NUL byte.
std::optional<std::string> DecodeLine(std::string_view line);
// The same, and nullopt too when the text is not an absolute path.
std::optional<std::string> DecodePath(std::string_view line);

// What the hand-over names: the item, and the name to show it by ("" when
// the program gave none: the item's own name then serves).
struct Item {
  std::string path;
  std::string shownName;
};

// Whether the folder is ours alone; the error says why not.
std::error_code CheckPrivateFolder(const std::filesystem::path& folder);

// Writes "path.txt" in the folder, the path and the name to show it by
// (none when empty), replacing any earlier hand-over. The folder must be
// private; nothing is written otherwise.
std::error_code WritePath(const std::filesystem::path& folder, std::string_view path,
                          std::string_view shownName = {});

// What "path.txt" in the folder hands over; nullopt with the error when the
// folder is not private, the file is missing or cannot be read, or its
// content is not one or two escaped lines.
std::optional<Item> ReadItem(const std::filesystem::path& folder, std::error_code& error);
// Only its path.
std::optional<std::string> ReadPath(const std::filesystem::path& folder, std::error_code& error);

// Says "show" to the previewer that serves the folder, without waiting;
// false when none takes the call (the previewer then has to be launched).
bool NudgePreviewer(const std::filesystem::path& folder);

// The arguments that tell a companion the folder and the program that
// launches it ("--handover", FOLDER, "--owner", this process's id).
std::vector<std::string> LaunchArguments(const std::filesystem::path& folder);
// The folder named on a companion's command line; nullopt when none is named.
std::optional<std::filesystem::path> FolderFromArguments(int argc, const char* const* argv);
// The owner's process id named on the command line; nullopt when none is
// named or it is not a process id.
std::optional<int> OwnerFromArguments(int argc, const char* const* argv);

}  // namespace handover

template <>
struct std::is_error_code_enum<handover::Error> : std::true_type {};
