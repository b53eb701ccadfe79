// What a run does with each file it finds: report it (-v), write it into
// the output folder (-1), or write the one file asked for (-h with -p).
#pragma once

#include "Console.h"
#include "Progress.h"
#include "Scanner.h"
#include "Source.h"

#include <map>
#include <string>

namespace mennick {

// The found-file line: start, length, extension, format name and source.
std::string FoundFileLine(const FoundFile& file, uint64_t number, const std::string& source);

class FileSink {
 public:
  virtual ~FileSink() = default;
  // false ends the run.
  virtual bool take(const FoundFile& file) = 0;
};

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

// Copies a found file's bytes into fd; unreadable blocks become zeros.
// Returns 0 or the errno of the failed write.
int CopyFoundFile(Source& source, const FoundFile& file, int fd);

class FolderSink final : public FileSink {
 public:
  // folderFd: the -p folder; numbering goes on across runs through `nextNumber`.
  FolderSink(Console& console, Progress& progress, Source& source, int folderFd,
             uint64_t& nextNumber)
      : console_(console),
        progress_(progress),
        source_(source),
        folderFd_(folderFd),
        nextNumber_(nextNumber) {}
  ~FolderSink() override;
  bool take(const FoundFile& file) override;

 private:
  int formatFolder(const Format& format);

  Console& console_;
  Progress& progress_;
  Source& source_;
  int folderFd_;
  uint64_t& nextNumber_;
  std::map<std::string, int> formatFolders_;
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

// Messages and the full-disk line.
void ReportError(Console& console, const std::string& message);
void ReportDiskFull(Console& console, Progress& progress);

}  // namespace mennick
