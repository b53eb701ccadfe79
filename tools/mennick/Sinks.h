// What a run does with each file it finds: report it (-v), write it into
// the output folder (-1), or write the one file asked for (-h with -p).
#pragma once

#include "Console.h"
#include "Progress.h"
#include "Scanner.h"
#include "Source.h"

#include "base/UniqueFd.h"

#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

namespace mennick {

// The found-file line: start, length, extension, format name and source.
std::string FoundFileLine(const FoundFile& file, uint64_t number, const std::string& source);
// The name of the run's file `number` of `format` ("File3.jpg").
std::string NumberedName(const Format& format, uint64_t number);

class FileSink {
 public:
  virtual ~FileSink() = default;
  // false ends the run.
  virtual bool take(const FoundFile& file) = 0;
};

// Lists each file found (-v); one cut short also gets the CutFile line a
// write would give it (see FolderSink), with its length and the name it
// would be written under.
class ReportSink final : public FileSink {
 public:
  ReportSink(Console& console, Progress& progress, std::string source)
      : console_(console), progress_(progress), source_(std::move(source)) {}
  bool take(const FoundFile& file) override;

 private:
  Console& console_;
  Progress& progress_;
  std::string source_;
};

// What copying a found file did.
struct Copied {
  int error = 0;            // 0, or the errno of the failed write
  uint64_t written = 0;     // bytes written
  uint64_t unreadable = 0;  // of them, bytes of blocks that could not be read (zeros)
};
// Copies the first `length` bytes of a found file into fd; unreadable blocks
// become zeros, and the bytes after them are copied on. Where the source
// fails as a whole (it has gone) the copy ends, short of `length`.
Copied CopyFoundFile(Source& source, const FoundFile& file, uint64_t length, int fd);

// Where a held file was written (FoundFile::held), for writing it again.
struct HeldWrite {
  std::string whole, name;    // its own name, and the one it has
  std::vector<Range> pieces;  // on the source, as it was written
  uint64_t bytes = 0;
  bool partial = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// What the write runs of one scanner session share: the numbering of the
// files, and the bound on what they write: a file whose bytes its walk did
// not check (a carve by a length field, a cut file) is cut where the output
// would hold more bytes than the ranges given so far (and 1 MiB), however
// such finds overlap. Checked files are whole files and never overlap one
// another. And where the held files were written, by their start: a file
// found in one free range may turn out to lie in other pieces in a later
// one.
struct WriteTally {
  uint64_t nextNumber = 1;
  uint64_t allowed = 0;  // bytes of the ranges given to the write runs
  uint64_t written = 0;
  std::map<uint64_t, HeldWrite> held;
};

// Writes each file into a folder of its format in the -p folder, as
// "File<n>.<ext>"; a file that comes out cut short is named so
// ("File<n> (cut).<ext>"). Each file is written under its cut name and given
// its own only when it is whole: a scanner ended while it writes (Stop, a
// closed window, a lost terminal, even SIGKILL) leaves the bytes it wrote
// under a name that says they are not all. Besides the progress counts it
// says, by the file's path in the -p folder:
//   "Dastrel,<start>,CutFile,<bytes written>,<path>" for a file cut short,
//   "Dastrel,<start>,PartialFile,<unreadable bytes>,<bytes>,<path>" for one
//     with blocks that could not be read (written as zeros),
//   "Dastrel,<start>,LeftOut,<bytes>,<path>" for one that was not written:
//     it does not fit on the output disk, whose room is looked at before
//     each file, so that the smaller ones after it are still written (a
//     file that runs out of room while it is written is removed again and
//     left out too).
// Once nothing fits any more the run ends with "DiskFull".
// A held file found later to lie in other pieces is written again over
// what was written of it from the first byte that moved, under its cut name
// meanwhile: as many bytes, or where its walk now checks it or takes it
// whole after it was written cut, as many as it has.
class FolderSink final : public FileSink {
 public:
  // folderFd: the -p folder.
  FolderSink(Console& console, Progress& progress, Source& source, int folderFd, WriteTally& tally)
      : console_(console),
        progress_(progress),
        source_(source),
        folderFd_(folderFd),
        tally_(tally) {}
  bool take(const FoundFile& file) override;

 private:
  int formatFolder(const Format& format);
  // A new file of `format` in `folder` under the cut name of the next free
  // number (`whole` is its name once whole), with its descriptor; -1 and
  // errno set when none could be made.
  int createNumbered(int folder, const Format& format, std::string& whole);
  // Whether the output disk has room for `length` bytes more, and whether
  // it has room for anything at all.
  struct Room {
    bool forFile = true, forAny = true;
  };
  Room roomFor(int folder, uint64_t length) const;
  bool failed(int error, const std::string& what);
  // Removes the file `name` in `folder` when it is still the one written.
  static bool removeWritten(int folder, const std::string& name, const struct stat& written);
  // The CutFile and PartialFile lines of a file written, where they apply.
  void reportWritten(const FoundFile& file, bool cut, const Copied& copied,
                     const std::string& path);
  // The LeftOut line of a file not written, named as it would have been.
  void reportLeftOut(const FoundFile& file, const std::string& name);
  // Writes a held file again in its new pieces.
  bool rewrite(const FoundFile& file);

  Console& console_;
  Progress& progress_;
  Source& source_;
  int folderFd_;
  WriteTally& tally_;
  std::map<std::string, tovrin::UniqueFd> formatFolders_;  // by format name
};

class OneFileSink final : public FileSink {
 public:
  OneFileSink(Console& console, Progress& progress, Source& source, std::string path,
              std::string sourceText)
      : console_(console),
        progress_(progress),
        source_(source),
        path_(std::move(path)),
        sourceText_(std::move(sourceText)) {}
  bool take(const FoundFile& file) override;

 private:
  Console& console_;
  Progress& progress_;
  Source& source_;
  std::string path_;
  std::string sourceText_;
};

// Messages, the full-disk line, and the line that says the source has gone
// ("Dastrel,<bytes>,DeviceGone", before the fatal read error).
void ReportError(Console& console, const std::string& message);
void ReportDiskFull(Console& console, Progress& progress);
void ReportDeviceGone(Console& console, Progress& progress);

}  // namespace mennick
