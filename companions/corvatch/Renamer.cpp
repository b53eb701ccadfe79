/*
 * Renames each file of a folder tree after its content. RenameFolder opens the folder, collects
 * its files and counts them for the total. It then opens each subfolder again and lets a
 * FolderRenamer find a free name for each file and move it with renameat2. Each FolderRenamer
 * keeps its folder's case-folded names in taken_ and updates them as it renames. All of them share
 * one RenameLog at the root and one RenameOutcome, whose done, renamed and problems they advance.
 * SummaryText turns that outcome into the window's sentence.
 */
#include "Renamer.h"

#include "ContentReaders.h"
#include "FolderWalk.h"
#include "RenameLog.h"
#include "SafeName.h"
#include "base/FolderNames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "base/UniqueFd.h"

namespace corvatch {
namespace {

// Enough for every clash a folder of recovered files can hold.
constexpr unsigned kMaxSuffix = 100000;

// The name stem the file's content gives it; "" when it names nothing.
std::string contentStem(int folderFd, const std::string& name, const std::string& extension) {
  // O_NOFOLLOW refuses a link put in the file's place since the listing, and O_NONBLOCK keeps a
  // FIFO from blocking the open. fstat then turns away anything that is not a regular file.
  const tovrin::UniqueFd file(
      openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.isOpen() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return SafeStem(StemFromFacts(ReadFacts(file.get(), extension)));
}

class FolderRenamer {
 public:
  FolderRenamer(int folderFd, const std::string& relative, RenameLog& log, RenameOutcome& outcome)
      : folderFd_(folderFd), relative_(relative), log_(log), outcome_(outcome) {
    // Every entry is marked taken, not only the files to rename, so a new name never lands on a
    // subfolder or hidden file. CaseKey makes "Photo.jpg" and "photo.JPG" one entry.
    for (const std::string& name : tovrin::NamesIn(folderFd)) taken_.insert(CaseKey(name));
  }

  // Gives the file its content's name, when it has one and not yet.
  void Rename(const std::string& name) {
    const SplitName split = SplitExtension(name);
    // A file whose extension could not be kept on every drive is left as it is.
    if (!IsKeepableExtension(split.extension)) return;
    const std::string stem = contentStem(folderFd_, name, split.extension);
    // A file already named after its content keeps its name. For the stem "Trip", both "Trip.pdf"
    // and "Trip (3).pdf" stay.
    if (stem.empty() || IsCandidateName(name, stem, split.extension)) return;
    const std::string ownKey = CaseKey(name);
    for (unsigned n = 1; n <= kMaxSuffix; ++n) {
      const std::string candidate = CandidateName(stem, split.extension, n);
      if (candidate.empty()) return;
      const std::string key = CaseKey(candidate);
      // The file's own key is let through, so the file can take a candidate that differs from its
      // current name only in letter case.
      if (key != ownKey && taken_.contains(key)) continue;
      // RENAME_NOREPLACE fails with EEXIST rather than replace a file made after the listing. No
      // existing file is lost, and the loop goes on to the next number.
      if (renameat2(folderFd_, name.c_str(), folderFd_, candidate.c_str(), RENAME_NOREPLACE) == 0) {
        taken_.erase(ownKey);
        taken_.insert(key);
        ++outcome_.renamed;
        // The log's error is added only while problems is still empty, so a failing log adds at
        // most one entry.
        if (!log_.Add(inFolder(name), inFolder(candidate)) && outcome_.problems.empty())
          outcome_.problems.push_back(log_.error());
        return;
      }
      if (errno != EEXIST) {
        outcome_.problems.push_back("\"" + inFolder(name) + "\": " + std::strerror(errno));
        return;
      }
      taken_.insert(key);  // made since the folder was listed
    }
  }

 private:
  std::string inFolder(const std::string& name) const {
    return relative_.empty() ? name : relative_ + "/" + name;
  }

  int folderFd_;
  // Refers to the FolderFiles entry in RenameFolder, which lives for the whole of the renamer's
  // loop.
  const std::string& relative_;
  RenameLog& log_;
  RenameOutcome& outcome_;
  std::set<std::string> taken_;
};

}  // namespace

RenameOutcome RenameFolder(const std::string& folder, const std::atomic<bool>& stop,
                           const RenameProgress& progress) {
  RenameOutcome outcome;
  const tovrin::UniqueFd root(OpenFolder(folder));
  if (!root.isOpen()) {
    outcome.failure = "The folder \"" + folder + "\" could not be opened: " + std::strerror(errno);
    return outcome;
  }
  const std::vector<FolderFiles> folders = CollectFiles(root.get(), stop);
  // The total is counted before any rename, so the bar's range stays fixed for the run.
  for (const FolderFiles& found : folders) outcome.total += found.files.size();
  RenameLog log(root.get());
  for (const FolderFiles& found : folders) {
    // Each subfolder is opened again from the root in the same way it was walked, so a folder
    // swapped for a link since the listing is refused.
    const tovrin::UniqueFd folderFd(OpenSubfolder(root.get(), found.relative));
    if (!folderFd.isOpen()) {
      outcome.problems.push_back("\"" + found.relative + "\": " + std::strerror(errno));
      // The files of a folder that cannot be opened still count as done, so done can reach total.
      outcome.done += found.files.size();
      continue;
    }
    FolderRenamer renamer(folderFd.get(), found.relative, log, outcome);
    for (const std::string& name : found.files) {
      // Progress is reported before the stop check, with done not yet counting this file.
      if (progress)
        progress(outcome.done, outcome.total,
                 found.relative.empty() ? name : found.relative + "/" + name);
      if (stop) break;
      renamer.Rename(name);
      ++outcome.done;
    }
  }
  // A stop that comes after the last file is not counted as stopped: 10 done of 10 ends as a full
  // run. Only a full run sends the last report with an empty name.
  outcome.stopped = stop && outcome.done < outcome.total;
  if (progress && !outcome.stopped) progress(outcome.done, outcome.total, {});
  return outcome;
}

std::string SummaryText(const RenameOutcome& outcome) {
  if (!outcome.failure.empty()) return outcome.failure;
  const auto count = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
  };
  std::string text;
  if (outcome.stopped)
    text = "Stopped after " + std::to_string(outcome.done) + " of " +
           count(outcome.total, " file", " files") +
           ": every file is under its old or its new name. ";
  // With done 5 and renamed 3, this reads "3 files renamed, 2 kept their names". Files skipped
  // because of a problem count as kept.
  text += count(outcome.renamed, " file renamed, ", " files renamed, ") +
          std::to_string(outcome.kept()) +
          (outcome.kept() == 1 ? " kept its name" : " kept their names");
  if (!outcome.problems.empty()) {
    // Gives, for example, ". 2 problems, the first: " followed by the first problem's text.
    text += ". " + count(outcome.problems.size(), " problem: ", " problems, the first: ") +
            outcome.problems.front();
  }
  return text;
}

}  // namespace corvatch
