// The scanner's dialogue: ask for an option line, ask for the run's source,
// do the run, and again, until "q" or the end of input; then say "Finished"
// once (the callers end their scan at the first one).
#pragma once

#include "Catalog.h"
#include "Console.h"
#include "OpenFiles.h"
#include "OptionLine.h"
#include "Progress.h"

namespace mennick {

class Session {
 public:
  explicit Session(Console& console) : console_(console), progress_(console) {}
  void run();

 private:
  // One run; false when the input ended at the source prompt.
  bool perform(const Options& options);
  void listFormats(const Options& options, const Catalog& catalog);
  // Adds the formats of the custom-format file; every entry left out is reported.
  void addCustomFormats(const std::string& path, Catalog& catalog);
  void scan(const Options& options, const Catalog& catalog, int outputFolder);
  // Writes the files still open from the write runs before, cut where
  // their ranges end.
  void writeCutFiles();

  Console& console_;
  Progress progress_;
  uint64_t nextFileNumber_ = 1;
  OpenFiles openFiles_;
  std::string openFilesFolder_;  // the -p folder of the write run that left them open
  std::string openFilesCategories_;
  uint64_t openFilesBlockSize_ = 512;
};

}  // namespace mennick
