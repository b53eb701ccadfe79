// The scanner's dialogue: ask for an option line, ask for the run's source,
// do the run, and again, until "q" or the end of input; then say "Finished"
// once (the callers end their scan at the first one).
#pragma once

#include "CandidateTable.h"
#include "Catalog.h"
#include "Console.h"
#include "OpenFiles.h"
#include "OptionLine.h"
#include "Progress.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace mennick {

class Session {
 public:
  explicit Session(Console& console) : console_(console), progress_(console) {}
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
  };

  // One run; false when the input ended at the source prompt.
  bool perform(const Options& options);
  void listFormats(const Options& options, const Catalog& catalog);
  // The formats of the run, every fault in their definitions reported;
  // nullptr when the definitions cannot be read.
  const Formats* formatsFor(const Options& options);
  // Adds the formats of a custom-format file's text; every entry left out is
  // noted in `problems`.
  static void addCustomFormats(const std::string& text, Catalog& catalog,
                               std::vector<std::string>& problems);
  void scan(const Options& options, const Formats& formats, int outputFolder);
  // Writes the files still open from the write runs before, cut where
  // their ranges end.
  void writeCutFiles();

  Console& console_;
  Progress progress_;
  uint64_t nextFileNumber_ = 1;
  OpenFiles openFiles_;
  // Of every write run of the session; a benchmark turns the searches off
  // to measure what they cost.
  SplitBudget splitBudget_{std::getenv("MENNICK_NO_SPLIT_SEARCHES") == nullptr};
  AroundRecovered aroundRecovered_;  // of the write runs over one source's ranges
  std::string openFilesFolder_;  // the -p folder of the write run that left them open
  std::string openFilesCategories_;
  uint64_t openFilesBlockSize_ = 512;
  std::unique_ptr<Formats> formats_;
};

}  // namespace mennick
