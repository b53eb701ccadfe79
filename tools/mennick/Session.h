// The scanner's dialogue: ask for an option line, ask for the run's source,
// do the run, and again, until "q" or the end of input; then say "Finished"
// once (the callers end their scan at the first one).
#pragma once

#include "CandidateTable.h"
#include "Catalog.h"
#include "Console.h"
#include "Device.h"
#include "OpenFiles.h"
#include "OptionLine.h"
#include "PassedStretch.h"
#include "PatternScan.h"
#include "Progress.h"
#include "Sinks.h"

#include "base/UnreadableMap.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mennick {

class Session {
 public:
  // Opens a run's source, read through `unreadable`, the map of its
  // unreadable stretches; nullptr with `reason` where it cannot.
  using DeviceOpener = std::function<std::unique_ptr<Device>(
      const std::string& path, tovrin::UnreadableMap& unreadable, std::string& reason)>;
  // A disk, a partition or an image file (FileDevice).
  static std::unique_ptr<Device> OpenFile(const std::string& path,
                                          tovrin::UnreadableMap& unreadable, std::string& reason);

  // prebuilt: the pattern database compiled with the program, for the
  // byte-by-byte scan of its built-in formats (see PatternDatabase).
  explicit Session(Console& console, const PrebuiltPatterns* prebuilt = nullptr,
                   DeviceOpener open = OpenFile)
      : console_(console), progress_(console), prebuilt_(prebuilt), open_(std::move(open)) {}
  void run();

 private:
  // The catalogue of a run and its candidate table, kept for the runs after
  // it while their definitions stay the same: building them anew for every
  // free range of a quick recovery costs more than scanning the small ones.
  struct Formats {
    std::string typesFolder, customFile, customText, customError;
    Catalog catalog;
    std::vector<std::string> problems;  // custom formats left out, reported on every run
    std::unique_ptr<CandidateTable> table;
    // The byte-by-byte scan's search, made at its first run: compiling it
    // costs more than scanning a small free range.
    std::unique_ptr<PatternScan> patterns;
  };

  // One run; false when the input ended at the source prompt.
  bool perform(const Options& options);
  void listFormats(const Options& options, const Catalog& catalog);
  // The formats of the run, every fault in their definitions reported;
  // nullptr when the definitions cannot be read.
  Formats* formatsFor(const Options& options);
  // Adds the formats of a custom-format file's text; every entry left out is
  // noted in `problems`.
  static void addCustomFormats(const std::string& text, Catalog& catalog,
                               std::vector<std::string>& problems);
  // One run over the range of the option line: the source opened, the files
  // left open by the write runs before taken up, then the scan. False when
  // the device cannot be read further or the files found can no longer be
  // taken (the output disk is full).
  bool scan(const Options& options, Formats& formats, int outputFolder);
  // Whether the run takes files of `format` (its categories, or the one
  // format of an extraction).
  static bool wanted(const Options& options, const Format& format);
  // What the run does with the files it finds.
  std::unique_ptr<FileSink> sinkFor(const Options& options, Source& source, int outputFolder);
  // Joins the range [start, end) of the device to the ranges before and
  // closes the files that now close; where the scan of the range may begin.
  // Nothing when writing them ended the run.
  std::optional<OpenFiles::Resume> resumeOpenFiles(const Options& options, const Formats& formats,
                                                   Device& device, uint64_t start, uint64_t end,
                                                   int outputFolder);
  // Forgets where the files no longer held were written.
  void forgetSettledWrites();
  // The map of the source's unreadable stretches for a run, counting its
  // bad blocks: the one the runs before it kept where it goes on from
  // them (`continues`) over the same source, else a new one.
  tovrin::UnreadableMap& unreadableFor(const Options& options, bool continues);
  // Writes the files still open from the write runs before, cut where
  // their structure walk says, else where their ranges end.
  void writeCutFiles();

  Console& console_;
  Progress progress_;
  const PrebuiltPatterns* prebuilt_;
  DeviceOpener open_;
  WriteTally tally_;
  OpenFiles openFiles_;
  // Of every write run of the session; a benchmark turns the searches off
  // to measure what they cost.
  SplitBudget splitBudget_{std::getenv("MENNICK_NO_SPLIT_SEARCHES") == nullptr};
  AroundRecovered aroundRecovered_;  // of the write runs over one source's ranges
  PassedStretch passed_;             // the same
  // What the structure walks of the runs over one source read (the bound
  // on them holds over all of them), and that source.
  WalkAccounts walks_;
  std::string walksSource_;
  std::string openFilesFolder_;  // the -p folder of the write run that left them open
  std::string openFilesCategories_;
  uint64_t openFilesBlockSize_ = 512;
  std::unique_ptr<Formats> formats_;
  // Of the runs over one source, shared by every reader of it: a sector
  // found unreadable is not read again, nor its block counted again.
  std::unique_ptr<tovrin::UnreadableMap> unreadable_;
  std::string unreadableSource_;
  uint64_t unreadableBlockSize_ = 0;
};

}  // namespace mennick
