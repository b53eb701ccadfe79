// The explore window's found-file store: every file that a scan reported or
// an imported result archive held, one entry per file with one index per
// file, ordered by start (files with equal starts in the order they came).
//
// A file's store index moves up whenever a file with a smaller start comes
// in, so anything that must keep pointing at one file (a row of the results
// list) holds its FoundFileRef, which stays valid until the next Reset.
//
// The add applies the duplicate rule (same start, format name and source,
// letter case aside), and makes the format name and the extension one safe
// path component each (SafeNameComponent), since the salvage makes folders
// and files of them. The format filter is the window's: what it leaves out
// never comes here.
// Files are counted per format ("group"): groups stand in the order their
// first file came, each named as that first file named it. Each group keeps
// its files in store order, so the files of a range of its ordinals are
// found without walking the store.
//
// A file goes in at its place by start; a scan reports files in ascending
// order, so that place is nearly always the end. An import, whose archive
// may hold them in any order, adds in bulk: between BeginBulk and EndBulk
// the files are appended as they come (the duplicate rule still holds), and
// EndBulk sorts them into their places once.
//
// A scan finds hundreds of thousands of files named by a few dozen format
// names, extensions and sources: each file holds numbers for its names, and
// every name is kept once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolruns/ToolLines.h"

namespace explore {

// A stored file's extension is "none" for a file without one.
using toolruns::FoundFile;

struct FoundFileRef {
  uint64_t generation = 0;  // the store's generation: a Reset ends every older reference
  uint64_t serial = 0;      // the file's number in order of arrival
  bool operator==(const FoundFileRef&) const = default;
};

class FoundFileStore {
 public:
  struct AddResult {
    bool duplicate = false;  // a duplicate of a stored file: not added
    size_t index = 0;        // where the file went
    size_t group = 0;        // its group
    bool newGroup = false;
  };
  struct Group {
    std::string name;  // as the group's first file named it
    size_t count = 0;
  };

  // The extension word for a file without one, and the range of a range row.
  static constexpr std::string_view kNoExtension = "none";

  AddResult Add(FoundFile file);
  // Empties the store.
  void Reset();

  // Adds from now on append, in the order they come; EndBulk puts every file
  // appended since in its place. Until then the store is in start order up
  // to the files appended, which follow in the order they came.
  void BeginBulk();
  void EndBulk();
  bool InBulk() const { return bulk_.has_value(); }

  size_t size() const { return files_.size(); }
  bool empty() const { return files_.empty(); }

  // The file at `index` (below size()).
  FoundFile FileAt(size_t index) const;
  const std::string& ExtensionAt(size_t index) const { return names_[files_[index].extension]; }
  const std::string& TypeAt(size_t index) const { return names_[files_[index].type]; }
  const std::string& SourceAt(size_t index) const { return names_[files_[index].source]; }
  uint64_t StartAt(size_t index) const { return files_[index].start; }
  uint64_t LengthAt(size_t index) const { return files_[index].length; }

  FoundFileRef RefAt(size_t index) const { return {generation_, files_[index].serial}; }
  // The file's index now; nothing when the reference is from before a Reset.
  std::optional<size_t> IndexOf(const FoundFileRef& ref) const;

  const std::vector<Group>& groups() const { return groups_; }
  std::optional<size_t> GroupNamed(std::string_view type) const;
  // Store indexes of the group's files whose ordinals (position among the
  // group's files in store order, from 1) lie in [first, last]; each is
  // found in O(log n).
  std::vector<size_t> FilesOfGroup(size_t group, size_t first, size_t last) const;

 private:
  struct Bulk {
    size_t sortedFiles = 0;    // the files before BeginBulk, in start order
    uint64_t firstSerial = 0;  // the first file appended
    std::unordered_multimap<uint64_t, size_t> appendedByStart;  // start -> index
  };
  // A name's number in names_, the name taken in when it is new.
  using NameId = uint32_t;
  // One stored file: its names by number, and its number in order of arrival.
  struct Entry {
    uint64_t start = 0;
    uint64_t length = 0;
    uint32_t serial = 0;
    NameId extension = 0;
    NameId type = 0;
    NameId source = 0;
  };
  NameId nameId(std::string&& name);
  bool isDuplicate(size_t from, size_t to, const FoundFile& file) const;
  // The first index of [0, sortedEnd) whose file starts after `start`.
  size_t firstAfter(uint64_t start, size_t sortedEnd) const;

  std::vector<std::string> names_;
  std::unordered_map<std::string, NameId> idOfName_;
  std::vector<Entry> files_;
  std::vector<uint64_t> startOfSerial_;  // by serial: where to look the file up
  std::vector<Group> groups_;
  std::vector<std::vector<uint64_t>> groupSerials_;  // by group: its files' serials, store order
  std::optional<Bulk> bulk_;
  std::unordered_map<std::string, size_t> groupByFoldedName_;
  uint64_t generation_ = 0;
  mutable size_t lastGroup_ = 0;
};

// A format name or extension made one safe path component: the name rule of
// format names, and `whenEmpty` where nothing is left of it. Names files and
// folders alike.
std::string SafeNameComponent(std::string_view text, std::string_view whenEmpty);
// A found file's name: `stem`, then "." and the extension as one safe path
// component, unless the extension is empty or "none" (in any letter case).
std::string FoundFileName(std::string_view stem, std::string_view extension);
// The file label of a file row: the found file's name with the stem "File".
std::string FileLabel(std::string_view extension);

}  // namespace explore
